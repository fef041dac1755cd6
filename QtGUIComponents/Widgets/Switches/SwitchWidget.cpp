/*
 * Runs a switch from gesture to picture: mouse and touch both feed Press, Move and Release, which
 * change the state through SetState. SetState works out the displayed state and emits
 * StateChangedSignal, and the widget's own slot on that signal refreshes the label and asks for a
 * repaint. Painting reads the displayed state, either from a shared image set or, without one, by
 * drawing the switch by hand. The current state is what receivers are told; the displayed one
 * differs from it only when the switch is inverted.
 */
#include "QtGUIComponents/Widgets/Switches/SwitchWidget.h"

#include "QtGUIComponents/Widgets/DrawingUtility.h"
#include "QtGUIComponents/Widgets/Switches/SwitchImageFactory.h"
#include "QtGUIComponents/Widgets/Text/TextDisplay.h"
#include "QtGUIComponents/Widgets/UIUtility.h"
#include "TWNet/Core/Trace.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

// ---- switch control bases -------------------------------------------------------------------

cSwitchControlWidget::cSwitchControlWidget(QWidget* parent)
    : cSingleTouchWidget(parent)
{
}

cSwitchControlWidget::~cSwitchControlWidget() { emit AboutToBeDeleted(); }

void cSwitchControlWidget::SetName(const char* name) { setObjectName(QString::fromLatin1(name ? name : "")); }

void cSwitchControlWidget::SignalDeletion() { emit AboutToBeDeleted(); }

cSwitchControlObject::cSwitchControlObject(QObject* parent)
    : QObject(parent)
{
}

cSwitchControlObject::~cSwitchControlObject() { emit AboutToBeDeleted(); }

void cSwitchControlObject::SetName(const char* name) { setObjectName(QString::fromLatin1(name ? name : "")); }

void cSwitchControlObject::SignalDeletion() { emit AboutToBeDeleted(); }

// ---- cSwitchWidget --------------------------------------------------------------------------

cSwitchWidget::cSwitchWidget(QWidget* parent)
    : cSwitchControlWidget(parent)
{
    // Lets UBYTE arguments travel through queued signal connections, which need the type
    // registered under its name.
    qRegisterMetaType<UBYTE>("UBYTE");
    // 1 x 1 tells SetStyle the widget has not been laid out yet.
    resize(1, 1);
    // SetState itself neither repaints nor touches the label; both hang on this connection, so
    // blocking the widget's signals also stops them.
    connect(this, &cSwitchWidget::StateChangedSignal, this, &cSwitchWidget::StateChangeReceived);
}

// The base destructor emits as well, so a receiver that stays connected can be told twice.
cSwitchWidget::~cSwitchWidget() { emit AboutToBeDeleted(); }

// Keeps the count at one or more, because NextState and SetDisplayState take a remainder by it and
// zero would be a division by zero.
UWORD cSwitchWidget::GuardedNumberOfStates(int n, const char* from)
{
    if (n > 0)
        return static_cast<UWORD>(n);
    TRACE_ERR("%s gives 0 switch states for \"%s\"; the switch keeps one", from, qPrintable(objectName()));
    return 1;
}

void cSwitchWidget::SetNumberOfStates(UWORD n)
{
    // 256 itself is accepted: its states 0 to 255 just fit a UBYTE.
    if (n > 256) {
        TRACE_ERR("NumberOfStates must be less that 256, the maximum number of discrete states a UBYTE can have");
        return;
    }
    if (n == 0) {
        TRACE_ERR("NumberOfStates must be at least 1, keeping %d for \"%s\"", static_cast<int>(mNumberOfStates),
                  qPrintable(objectName()));
        return;
    }
    mNumberOfStates = n;
}

// The sum is made in int before the remainder, so 255 of 256 states wraps to 0, as does 2 of 3.
UBYTE cSwitchWidget::NextState() const { return static_cast<UBYTE>((mCurrentState + 1) % mNumberOfStates); }

void cSwitchWidget::SetDisplayState()
{
    UBYTE const state = mCurrentState;
    // Inverting shows the following state: with two states 0 and 1 trade places, with three states
    // 2 shows as 0. Label and painting read mDisplayedState, so this must run after each change of
    // mCurrentState or mInverted.
    mDisplayedState = mInverted ? static_cast<UBYTE>((state + 1) % mNumberOfStates) : state;
}

void cSwitchWidget::SetInverted(bool b)
{
    mInverted = b;
    SetDisplayState();
    UpdateLabel();
    cDrawingUtility::Update(this);
}

void cSwitchWidget::SetState(UBYTE State)
{
    // Setting the state it already has emits nothing, so receivers may set the switch back without
    // starting a loop.
    if (State == mCurrentState)
        return;
    if (State >= mNumberOfStates) {
        TRACE_ERR("SwitchValue out of range (%d), mNumberOfStates: %d,  mCurrentState: %d", static_cast<int>(State),
                  static_cast<int>(mNumberOfStates), static_cast<int>(mCurrentState));
        TRACE_ERR("For: %s", qPrintable(objectName()));
        return;
    }
    mCurrentState = State;
    // Must come before StateChanged, whose receivers redraw from the displayed state.
    SetDisplayState();
    StateChanged();
}

void cSwitchWidget::StateChanged() { emit StateChangedSignal(mCurrentState); }

void cSwitchWidget::StateChangeReceived()
{
    if (mLabel)
        UpdateLabel();
    cDrawingUtility::Update(this);
}

// ---- gestures -------------------------------------------------------------------------------

bool cSwitchWidget::IsNear(QPoint p) const
{
    return cUIUtility::IsNearBounds(rect(), p, cUIUtility::NEAR_BOUNDS_MARGIN);
}

void cSwitchWidget::Press()
{
    if (!isEnabled())
        return;
    // Set before any SetState, since the label update that follows a state change reads it.
    mPressed = true;
    if (!mMouseControlSuspended) {
        // A momentary switch holds state 1 while pressed, or 0 if it has only one state. Otherwise
        // the order of the conditions matters: a lit radio switch is not switched off by a press,
        // and StartPressAndHold comes last because it starts the timer as it answers. When it
        // answers true, the state change waits for PressAndHoldTimeout.
        if (mMomentary)
            SetState(mNumberOfStates == 1 ? 0 : 1);
        else if (mPressActivated && !(mRadioSwitch && mDisplayedState != 0) && !StartPressAndHold())
            SetState(NextState());
    }
    // Needed even when the state stayed the same, because the pressed look has changed.
    cDrawingUtility::Update(this);
    // A radio switch on hold announces the press when the hold is complete.
    if (mRadioSwitch && StartPressAndHold())
        return;
    emit Pressed();
}

void cSwitchWidget::Release(QPoint p)
{
    // Comes before the enabled test, so a switch disabled during the press does not complete its
    // hold after the release.
    StopPressAndHold();
    if (!isEnabled())
        return;
    mPressed = false;
    bool const near = IsNear(p);
    // A momentary switch falls back to 0 wherever the pointer is let go. A switch that acts on
    // release advances only if the pointer is still near, so dragging away cancels it. Suspended
    // mouse control skips the state change but keeps the signals.
    if (!mMouseControlSuspended) {
        if (mMomentary)
            SetState(0);
        else if (!mPressActivated && near)
            SetState(NextState());
    }
    cDrawingUtility::Update(this);
    if (near)
        emit Released();
}

void cSwitchWidget::Move(QPoint p)
{
    bool const near = IsNear(p);
    // Only crossing the edge does anything: leaving drops the pressed look and the hold, and
    // coming back starts the full hold time again. No state changes here, so dragging in and out
    // does not switch repeatedly.
    if (near && !mPressed) {
        mPressed = true;
        if (mPressAndHoldMode)
            StartPressAndHold();
    } else if (!near && mPressed) {
        mPressed = false;
        StopPressAndHold();
    } else {
        return;
    }
    UpdateLabel();
    cDrawingUtility::Update(this);
}

void cSwitchWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Press();
}

void cSwitchWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Release(event->localPos().toPoint());
}

void cSwitchWidget::mouseMoveEvent(QMouseEvent* event)
{
    // A move event names no single button, so the set of buttons held down is tested instead.
    if (event->buttons() & Qt::LeftButton)
        Move(event->localPos().toPoint());
}

// Touch takes the same path as the mouse. The starting point is not needed, because Press does not
// look at the position.
void cSwitchWidget::BeginGesture(QPoint) { Press(); }
void cSwitchWidget::UpdateGesture(QPoint p) { Move(p); }
void cSwitchWidget::EndGesture(QPoint p) { Release(p); }

void cSwitchWidget::SetPressAndHoldMode(bool on)
{
    mPressAndHoldMode = on;
    // The timer is made once and kept when the mode goes off; as a child it is destroyed with the
    // widget.
    if (on && !mPressAndHoldTimer) {
        mPressAndHoldTimer = new QTimer(this);
        mPressAndHoldTimer->setSingleShot(true);
        mPressAndHoldTimer->setInterval(PRESS_AND_HOLD_MS);
        // Never early: the hold is the whole point.
        mPressAndHoldTimer->setTimerType(Qt::PreciseTimer);
        connect(mPressAndHoldTimer, &QTimer::timeout, this, &cSwitchWidget::PressAndHoldTimeout);
    }
}

bool cSwitchWidget::StartPressAndHold()
{
    if (!mPressAndHoldMode || !mPressAndHoldTimer)
        return false;
    // Starting a running timer begins its interval again, so the second call that Press can make
    // for a radio switch does no harm.
    mPressAndHoldTimer->start();
    return true;
}

void cSwitchWidget::StopPressAndHold()
{
    if (mPressAndHoldTimer && mPressAndHoldTimer->isActive())
        mPressAndHoldTimer->stop();
}

void cSwitchWidget::PressAndHoldTimeout()
{
    // A radio switch only announces the press it held back and leaves its state alone. Other
    // switches had Pressed emitted at the press itself, so here they just advance.
    if (mRadioSwitch) {
        emit Pressed();
        return;
    }
    SetState(NextState());
    cDrawingUtility::Update(this);
}

// ---- style and images -----------------------------------------------------------------------

void cSwitchWidget::SetStyle(QString style, bool labelFollowsPress)
{
    mStyle = std::move(style);
    mLabelFollowsPress = labelFollowsPress;
    // The flag is only ever raised here: a later style without the word leaves the switch
    // momentary.
    if (mStyle.contains(QLatin1String("MOMENTARY_")))
        mMomentary = true;
    mNumberOfStates = GuardedNumberOfStates(cSwitchImageFactory::Instance()->GetDefaultNumberOfSwitchStates(mStyle),
                                            "The switch image factory");
    // Image sets are cached per size, so drawing before the layout would leave an unused 1 x 1 set
    // in the cache. The first resizeEvent creates the images instead.
    if (!parentWidget() || size() == QSize(1, 1))
        mCreateImagesOnResize = true;
    else
        CreateSwitchImages();
}

void cSwitchWidget::CreateSwitchImages()
{
    // A rotated switch asks for the set with its sides swapped, matching the quarter turn in
    // cSwitchImages::Paint: a 20 x 60 widget wants 60 x 20 images. If no set comes back, painting
    // falls to ManuallyPaintSwitch.
    QSize const size = mRotateVertically ? QSize(height(), width()) : QSize(width(), height());
    // The cache owns the set; the previous one stays with it.
    mSwitchImages = cSwitchImageFactory::Instance()->GetSwitchImages(size, mStyle);
}

void cSwitchWidget::ResizeSwitchImages()
{
    // A set given by SetSwitchImages to a switch without a style is kept, and Paint stretches it
    // to the new size.
    if (mSwitchImages && !mStyle.isEmpty())
        CreateSwitchImages();
}

void cSwitchWidget::SetSwitchImages(cSwitchImages* images)
{
    if (!images) {
        TRACE_ERR("SetSwitchImages without a set for \"%s\"; ignored", qPrintable(objectName()));
        return;
    }
    // The set is not owned and must outlive its use here. If the switch also has a style, the next
    // resize replaces it with the factory's set.
    mSwitchImages = images;
    mNumberOfStates = GuardedNumberOfStates(images->GetNumberOfStates(), "The image set");
    cDrawingUtility::Update(this);
}

void cSwitchWidget::resizeEvent(QResizeEvent*)
{
    if (mLabel)
        PlaceLabel();
    // ResizeSwitchImages acts only when a set already exists, so the first creation needs this
    // flag.
    if (mCreateImagesOnResize) {
        CreateSwitchImages();
        mCreateImagesOnResize = false;
    } else {
        ResizeSwitchImages();
    }
}

void cSwitchWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        UpdateLabel();
        cDrawingUtility::Update(this);
    }
}

// The full form goes clockwise from the top, so SetOffsets(4, 2) gives 4 at the sides and 2 at top
// and bottom.
void cSwitchWidget::SetOffsets(int horizontal, int vertical) { SetOffsets(vertical, horizontal, vertical, horizontal); }

void cSwitchWidget::SetOffsets(int top, int right, int bottom, int left)
{
    mTopOffset = top;
    mRightOffset = right;
    mBottomOffset = bottom;
    mLeftOffset = left;
    cDrawingUtility::Update(this);
}

void cSwitchWidget::SetManualOnColour(QColor colour)
{
    // Stored in any case, but read only by ManuallyPaintSwitch, which runs while there is no image
    // set.
    mManualOnColour = colour;
    if (mSwitchImages)
        TRACE_ERR("SetManualOnColour called but mSwitchImages have been set. Manual painting ignored.");
}

// ---- painting -------------------------------------------------------------------------------

void cSwitchWidget::paintEvent(QPaintEvent*)
{
    // Hides only the switch's own drawing; the label is a child widget and paints itself.
    if (mTransparent)
        return;
    if (!mSwitchImages)
        ManuallyPaintSwitch();
    else
        SwitchImagesPaintSwitch();
}

void cSwitchWidget::SwitchImagesPaintSwitch()
{
    // Disabled takes precedence over pressed.
    cSwitchImages::eDisplayState const kind = !isEnabled() ? cSwitchImages::DISPLAY_DISABLED
                                              : mPressed   ? cSwitchImages::DISPLAY_DOWN
                                                           : cSwitchImages::DISPLAY_UP;
    mSwitchImages->Paint(this, mDisplayedState, kind, mTopOffset, mRightOffset, mBottomOffset, mLeftOffset,
                         mRotateVertically);
}

void cSwitchWidget::ManuallyPaintSwitch()
{
    int const W0 = width() - mLeftOffset - mRightOffset, H0 = height() - mTopOffset - mBottomOffset;
    // Two pixels are taken off each side next, so anything smaller would leave no pixmap to draw
    // on.
    if (W0 < 3 || H0 < 3)
        return;
    int const W = W0 - 2, H = H0 - 2;
    QColor const C = mManualOnColour;
    QColor fill;
    QLinearGradient body;
    if (mDisplayedState == 0) {
        fill = Qt::black;
        // darker(450) divides the brightness by 4.5, and the second stop divides it by 5 again
        // while keeping the half-transparent alpha. Any state other than 0 gets the lit body
        // below.
        QColor first = C.darker(450);
        first.setAlpha(128);
        body = QLinearGradient(W / 2, 0, W / 2, H);
        body.setColorAt(0, first);
        body.setColorAt(1, first.darker(500));
    } else {
        fill = QColor(255, 255, 255, 190);
        body = QLinearGradient(0, 0, W, H);
        QColor first = C;
        first.setAlpha(255);
        body.setColorAt(0, first);
        body.setColorAt(1, C.darker(200));
    }
    QPainterPath outline;
    // The inset of 1.5 is half the 3-pixel pen, which keeps the border inside the pixmap.
    outline.addRoundedRect(QRectF(1.5, 1.5, W - 3, H - 3), H / 5, H / 5, Qt::AbsoluteSize);
    // The gradient ends at half height, and its last colour carries on below that.
    QLinearGradient gloss(W / 2, 0, W / 2, H / 2);
    gloss.setColorAt(0, QColor(255, 255, 255, 180));
    gloss.setColorAt(1, QColor(255, 255, 255, 90));

    auto hints = QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::HighQualityAntialiasing;
    QPixmap drawing(W, H);
    drawing.fill(Qt::transparent);
    {
        // The inner block ends this painter before the pixmap is copied or drawn elsewhere.
        QPainter p(&drawing);
        p.setRenderHints(hints);
        p.fillPath(outline, fill);
        p.setPen(QPen(QBrush(Qt::black), 3.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.setBrush(body);
        p.drawPath(outline);
        p.fillPath(outline, gloss);
    }
    QPixmap result = drawing;
    if (!isEnabled()) {
        QPixmap tint = drawing;
        {
            QPainter p(&tint);
            // SourceIn keeps the grey only where the switch has pixels, so laying the tint over
            // the drawing dims the shape and leaves the corners clear.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(tint.rect(), QColor(50, 50, 50, 180));
        }
        QPainter p(&result);
        p.drawPixmap(0, 0, tint);
    } else if (mPressed) {
        // Shrinks the drawing about its centre: 100 x 40 becomes 95 x 38 at (3, 1). It goes onto a
        // fresh clear pixmap, so the full-size drawing does not show around it.
        int const w = qRound(W * 0.95), h = qRound(H * 0.95);
        result = QPixmap(W, H);
        result.fill(Qt::transparent);
        QPainter p(&result);
        p.setRenderHints(hints);
        p.drawPixmap(QRect(W / 2 - w / 2, H / 2 - h / 2, w, h), drawing);
    }
    QPainter painter(this);
    painter.drawPixmap(mLeftOffset, mTopOffset, result);
}

// ---- label ----------------------------------------------------------------------------------

const sFontStyle& cSwitchWidget::CurrentStyle() const
{
    // Being disabled changes only the font style; CurrentText still follows the displayed state.
    if (!isEnabled())
        return mDisabledFontStyle;
    return mDisplayedState != 0 ? mOnFontStyle : mOffFontStyle;
}

QString cSwitchWidget::CurrentText() const { return mDisplayedState != 0 ? mOnLabelText : mOffLabelText; }

QString cSwitchWidget::GetLabelText() const { return CurrentText(); }

void cSwitchWidget::PlaceLabel()
{
    if (mLabel)
        mLabel->setGeometry(mLabelXOffset, 1, width() - 4, height() - 2);
}

void cSwitchWidget::SetLabelXOffset(int x)
{
    mLabelXOffset = x;
    PlaceLabel();
    cDrawingUtility::Update(this);
}

// The disabled style defaults to the off style.
void cSwitchWidget::SetFonts(const sFontStyle& off, const sFontStyle& on) { SetFonts(off, on, off); }

void cSwitchWidget::SetFonts(const sFontStyle& off, const sFontStyle& on, const sFontStyle& disabled)
{
    mOffFontStyle = off;
    mOnFontStyle = on;
    mDisabledFontStyle = disabled;
    if (mLabel) {
        mLabel->SetFontStyle(CurrentStyle());
        return;
    }
    mLabel = new cTextDisplay(CurrentText(), CurrentStyle(), this);
    PlaceLabel();
    // A child added to a parent that is already visible stays hidden until it is shown.
    mLabel->show();
}

void cSwitchWidget::SetLabelText(QString Label) { SetLabelText(Label, Label); }

void cSwitchWidget::SetLabelText(QString off, QString on)
{
    mOffLabelText = off;
    mOnLabelText = on;
    if (!mLabel) {
        TRACE_ERR("Call to SetLabelText() for unconstructed label! (use SetFonts() initially). Using default styles "
                  "for now.");
        sFontStyle const style = sFontStyle::Default();
        SetFonts(style, style, style);
        // SetFonts has made the label by now, so this call goes one level deep and also reaches
        // the naming step below.
        SetLabelText(off, on);
        return;
    }
    mLabel->SetText(CurrentText());
    // A nameless switch takes its name from the cleaned off text; a name already present is kept.
    if (objectName().isEmpty()) {
        QString name = mOffLabelText;
        ClearObjectNameIllegalChars(name);
        setObjectName(name);
    }
}

void cSwitchWidget::UpdateLabel()
{
    if (!mLabel)
        return;
    mLabel->SetFontStyle(CurrentStyle());
    mLabel->SetText(CurrentText());
    // 1 is the resting height PlaceLabel uses, so a pressed label sits one pixel lower.
    if (mLabelFollowsPress)
        mLabel->move(mLabelXOffset, mPressed ? 2 : 1);
}

void cSwitchWidget::SetAlignment(Qt::Alignment alignment)
{
    // The alignment is not stored, so it takes effect only once SetFonts or SetLabelText has made
    // the label.
    if (mLabel)
        mLabel->SetAlignment(alignment);
}

void cSwitchWidget::SetRotateVirticaly(bool rotate)
{
    if (rotate == mRotateVertically)
        return;
    // Must be set before CreateSwitchImages, which reads it to choose the order of the sides.
    mRotateVertically = rotate;
    // A switch without a style keeps its own painter.
    if (!mStyle.isEmpty())
        CreateSwitchImages();
    if (mLabel)
        mLabel->SetTextOrientation(rotate ? Qt::Vertical : Qt::Horizontal);
    cDrawingUtility::Update(this);
}
