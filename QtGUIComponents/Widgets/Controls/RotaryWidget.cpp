/*
 * Turns a position from 0 to 1 into a pointer angle and paints the knob from pixmaps prepared
 * ahead. Mouse and touch both run through BeginGesture, UpdateGesture and EndGesture; a movement
 * gives a new position, which SetCurrentPos hands on to UpdateToPos, and that marks the rotated
 * pointer stale and asks for a repaint. paintEvent renders the pointer again when it is stale,
 * then paints in colour or image mode. Colour mode derives the radius and insets from the widget's
 * size, while image mode takes them from the owner's images, so the two must not overwrite each
 * other's values.
 */
#include "QtGUIComponents/Widgets/Controls/RotaryWidget.h"

#include "QtGUIComponents/Widgets/DrawingUtility.h"
#include "TWNet/Core/Trace.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

namespace {
QPen const& ConnectedRingPen()
{
    static QPen const pen(QBrush(QColor(255, 165, 0)), 4.0, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    return pen;
}
} // namespace

// UpdateRadius has to run before the first signal, because the slot behind it draws the knob from
// the radius and insets. The pixmaps are requested by signal here and in the setters, so a request
// from another thread is queued to the widget's own thread, where pixmaps may be painted.
cRotaryWidget::cRotaryWidget(QFlags<cControlData::ControlFlags> flags, QWidget* parent) : cUserControl(flags, parent)
{
    cDrawingUtility::Update(this);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    UpdateRadius();
    connect(this, &cRotaryWidget::RequestPixmapUpdate, this, &cRotaryWidget::CreateRotary);
    emit RequestPixmapUpdate();
}

cRotaryWidget::~cRotaryWidget()
{
    // Emitted while the rotary part still exists. The base destructor emits it once more, so a
    // receiver that stays connected hears it twice. mImages is not deleted below, as it belongs to
    // the owner.
    emit AboutToBeDeleted();
    delete mLightGradient;
    delete mOuterPath;
    delete mInnerPath;
    delete[] mImageLayers;
}

// The position is cut down to a whole step, so the pointer moves in jumps of mDegreesPerStep. With
// the default 135 steps of 2 degrees from 45, position 0.5 gives step 67 and angle 179, and
// position 1 gives 315.
int cRotaryWidget::AngleFor(float position) const
{
    int const step = std::min(std::max(static_cast<int>(mNumberOfSteps * position), 0), static_cast<int>(mNumberOfSteps));
    return std::min(std::max(mStartAngle + mDegreesPerStep * step, mStartAngle), mEndAngle);
}

// Sets the state without emitting PositionChanged; UpdateAndReportPosition adds that. The pointer
// is only marked stale here and rendered at the next paint, so several updates between two paints
// cost one rotation.
void cRotaryWidget::UpdateToPos(float p)
{
    float const limited = std::min(std::max(p, 0.0f), 1.0f);
    mPosition = limited;
    mCurrentAngle = AngleFor(limited);
    mRotatedPointerValid = false;
    cDrawingUtility::Update(this);
}

void cRotaryWidget::SetCurrentPos(float p)
{
    UpdateAndReportPosition(p);
}

void cRotaryWidget::SetColour(QColor c)
{
    mKnobColour = c;
    emit RequestPixmapUpdate();
}

void cRotaryWidget::SetZeroPointColour(QColor c)
{
    mZeroPointColour = c;
    cDrawingUtility::Update(this);
}

void cRotaryWidget::SetZeroPoint(float z)
{
    z = std::min(std::max(z, 0.0f), 1.0f);
    // AngleFor counts clockwise from straight down, the sine and cosine in UpdateZeroLocation
    // clockwise from the right, hence the 90. Image mode counts from 0 instead of 45, so it needs
    // 45 more. The result is at least 90, which lets an angle of 0 mean that no zero point was
    // set.
    mZeroPointAngle = AngleFor(z) + (mImages != nullptr ? 135 : 90);
    UpdateZeroLocation();
    cDrawingUtility::Update(this);
}

// Arc angles follow QPainter: counterclockwise from the right, so 225 is the lower left and 90 the
// top. The centre offset is taken from the sweep at the time of the call, so images with another
// sweep have to be set first.
void cRotaryWidget::SetIndicatorStyle(eRotaryStyle style)
{
    mIndicatorStyle = style;
    switch (style) {
    case NO_INDICATOR:
        mArcShown = false;
        break;
    case INDICATOR_FROM_MIN:
        mArcShown = true;
        mArcStartAngle = 225;
        mArcSpanOffset = 0;
        break;
    case INDICATOR_FROM_CENTRE:
        mArcShown = true;
        mArcStartAngle = 90;
        mArcSpanOffset = mSweep / 2;
        break;
    default:
        break;
    }
    cDrawingUtility::Update(this);
}

// With the default angles, INDICATOR_FROM_MIN runs from 0 at angle 45 to -270 at 315.
// INDICATOR_FROM_CENTRE adds 135 and so runs from 135 through 0 at the top to -135.
int cRotaryWidget::GetArcSpan() const
{
    return mStartAngle - mCurrentAngle + mArcSpanOffset;
}

void cRotaryWidget::SetRadialInset(float inset)
{
    if (inset != mRadialInset) {
        mRadialInset = inset;
        cDrawingUtility::Update(this);
    }
}

void cRotaryWidget::SetBackground(QColor c)
{
    mBackgroundColour = c;
    mBackgroundSet = true;
    // An opaque colour covers the whole widget in paintEvent, so Qt need not clear it first. A
    // translucent one needs the cleared area, or successive paints would add up.
    if (c.alpha() == 255)
        SetOpaque();
    else
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    cDrawingUtility::Update(this);
}

void cRotaryWidget::SetStandardSize(eStandardRotarySizes size)
{
    // Indexed by the enum value, so the order must match eStandardRotarySizes; the check below
    // keeps other values out of the table.
    static int const sides[] = {80, 56, 40, 35, 20};
    if (size < ROTARY_SIZE_80 || size > ROTARY_SIZE_20) {
        TRACE_ERR("SetStandardSize unhandled Size: %d", static_cast<int>(size));
        return;
    }
    MakeRigid(sides[size], sides[size]);
}

void cRotaryWidget::MakeRigid(int w, int h)
{
    setFixedSize(w, h);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Only the pointer is kept, so the images must outlive their use by this widget. Null is ignored
// and leaves the current mode. Angles now start at 0, since the pointer image is rotated from its
// own rest position; 135 steps of 2 degrees give an end angle and sweep of 270.
void cRotaryWidget::SetAffinePotImages(sAffinePotImages* images, bool fixSize)
{
    if (images == nullptr)
        return;
    mImages = images;
    mDegreesPerStep = static_cast<UBYTE>(images->mDegreesPerStep & 0xFF);
    mNumberOfSteps = images->mNumberOfSteps;
    mHorizontalInset = images->mHorizontalInset;
    mVerticalInset = images->mVerticalInset;
    mStartAngle = 0;
    mEndAngle = mNumberOfSteps * mDegreesPerStep;
    mSweep = mEndAngle - mStartAngle;
    if (fixSize) {
        // Leaves exactly the background's size inside the insets: a 60 pixel wide background with
        // an inset of 5 gives a width of 70, and the knob rectangle is 60 wide again, so nothing
        // is scaled.
        setFixedSize(static_cast<int>(2 * mHorizontalInset + images->mNormalBackground.width()),
                     static_cast<int>(2 * mVerticalInset + images->mNormalBackground.height()));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    emit RequestPixmapUpdate();
    // Recomputes the angle for the new steps and marks the old rotated pointer stale, which
    // CreateRotaryFromImages does not do itself.
    UpdateToPos(mPosition);
}

QSize cRotaryWidget::sizeHint() const
{
    return minimumSizeHint();
}

QSize cRotaryWidget::minimumSizeHint() const
{
    return QSize(15, 15);
}

void cRotaryWidget::CreateRotary()
{
    if (mImages != nullptr)
        CreateRotaryFromImages();
    else
        CreateRotaryFromColour();
}

// The knob takes 0.4 of the shorter side as its radius, rounded down, and is centred. A 56 pixel
// square gives radius 22, diameter 44 and insets of 6. The zero line depends on the radius and is
// moved along if one is set.
void cRotaryWidget::UpdateRadius()
{
    mRadius = std::floor(std::min(width(), height()) * 0.4f);
    mDiameter = 2 * mRadius;
    mVerticalInset = (height() / 2) - mRadius;
    mHorizontalInset = (width() / 2) - mRadius;
    if (mZeroPointAngle != 0) {
        UpdateZeroLocation();
        cDrawingUtility::Update(this);
    }
}

// The line starts on the knob's edge and ends on the ellipse that touches the widget's sides, so
// it stays visible outside the knob.
void cRotaryWidget::UpdateZeroLocation()
{
    double const t = mZeroPointAngle / 360.0 * 2 * cDrawingUtility::PI;
    double const cx = width() / 2.0;
    double const cy = height() / 2.0;
    mZeroPointLine = QLineF(cx + mRadius * std::cos(t), cy + mRadius * std::sin(t), cx + cx * std::cos(t),
                            cy + cy * std::sin(t));
}

// Draws the knob once in its unrotated position and rebuilds the paths and gradient that
// paintEvent lays over it. With an arc shown the body turns grey, because the knob colour is then
// used for the arc, and the pointer gets shorter.
void cRotaryWidget::CreateRotaryFromColour()
{
    int const d = static_cast<int>(mDiameter);
    int const r = static_cast<int>(mRadius);
    mKnobRect = QRect(static_cast<int>(mHorizontalInset), static_cast<int>(mVerticalInset),
                      static_cast<int>(width() - 2 * mHorizontalInset), static_cast<int>(height() - 2 * mVerticalInset));
    mPointerLineWidth = std::min(width(), height()) / 10;
    mPointerLength = mArcShown ? static_cast<int>(static_cast<int>(2 * mRadius) * 0.75) : static_cast<int>(2 * mRadius);
    if (d > 0) {
        QPixmap source(d, d);
        source.fill(Qt::transparent);
        QPainter p(&source);
        cDrawingUtility::SetHighQuality(p);
        p.setPen(QPen(Qt::black, 0.5));
        p.setBrush(mArcShown ? QColor(70, 70, 70, 190) : mKnobColour);
        p.drawEllipse(QRectF(0.5, 0.5, d - 1, d - 1));
        // Runs from the centre straight down, which is angle 0. At radius 32 it ends at y 64, the
        // rim, or at 48 when an arc is shown.
        QLineF const pointer(r, r, r, mPointerLength);
        p.setPen(QPen(QColor(0, 0, 0, 128), mPointerLineWidth));
        p.drawLine(pointer);
        p.setPen(QPen(Qt::white, mPointerLineWidth / 2));
        p.drawLine(pointer);
        p.end();
        mKnobSource = source;
    } else {
        mKnobSource = QPixmap();
    }

    // In widget coordinates, like the outer path it fills: the light sits on the knob's upper left.
    int const c = static_cast<int>(mRadius - 5);
    delete mLightGradient;
    // Kept apart from mKnobSource, or the light would turn with the pointer.
    mLightGradient = new QRadialGradient(QPointF(static_cast<int>(mHorizontalInset) + c, static_cast<int>(mVerticalInset) + c), mRadius);
    mLightGradient->setColorAt(0.0, QColor(255, 255, 255, 150));
    mLightGradient->setColorAt(0.1, QColor(255, 255, 255, 140));
    mLightGradient->setColorAt(0.5, QColor(255, 255, 255, 100));
    mLightGradient->setColorAt(0.75, QColor(255, 255, 255, 20));
    mLightGradient->setColorAt(0.95, QColor(32, 32, 32, 90));
    mLightGradient->setColorAt(1.0, QColor(32, 32, 32, 80));

    delete mOuterPath;
    mOuterPath = new QPainterPath();
    mOuterPath->addEllipse(QRectF(0, 0, mDiameter, mDiameter));
    mOuterPath->translate(static_cast<int>(mHorizontalInset), static_cast<int>(mVerticalInset));
    delete mInnerPath;
    mInnerPath = new QPainterPath();
    mInnerPath->addEllipse(QRectF(mHorizontalInset + 2, mVerticalInset + 2, mDiameter - 4, mDiameter - 4));

    mRotatedPointerValid = false;
    cDrawingUtility::Update(this);
}

// Scales the three images to the widget's size, in the order normal, connected, disabled that
// PaintImagedRotary indexes. A missing image leaves a transparent layer, and an empty widget
// leaves null pixmaps that the painting skips.
void cRotaryWidget::CreateRotaryFromImages()
{
    if (mImages == nullptr)
        return;
    mKnobRect = QRect(static_cast<int>(mHorizontalInset), static_cast<int>(mVerticalInset),
                      static_cast<int>(width() - 2 * mHorizontalInset), static_cast<int>(height() - 2 * mVerticalInset));
    QImage const* sources[3] = {&mImages->mNormalBackground, &mImages->mConnectedBackground, &mImages->mDisabledOverlay};
    QPixmap* layers = new QPixmap[3];
    for (int i = 0; i < 3; ++i) {
        if (width() <= 0 || height() <= 0)
            continue;
        layers[i] = QPixmap(size());
        layers[i].fill(Qt::transparent);
        if (sources[i]->isNull())
            continue;
        QPainter p(&layers[i]);
        cDrawingUtility::SetHighQuality(p);
        p.drawImage(mKnobRect, *sources[i], sources[i]->rect());
    }
    delete[] mImageLayers;
    mImageLayers = layers;
    // Here the radius describes the pointer image and not the widget: a 64 pixel wide image gives
    // 32. The rendering is scaled to mKnobRect when painted.
    mRadius = std::floor(mImages->mPointer.width() * 0.5f);
    mDiameter = 2 * mRadius;
    mKnobSource = QPixmap::fromImage(mImages->mPointer);
}

void cRotaryWidget::CalculateRotatedRotary()
{
    int const d = static_cast<int>(mDiameter);
    mRotated = d > 0 ? QPixmap(d, d) : QPixmap();
    if (!mRotated.isNull())
        mRotated.fill(Qt::transparent);
    if (mKnobSource.isNull() || mRotated.isNull())
        return;
    // Set only once there is something to rotate; without a source or a size the next paint tries
    // again.
    mRotatedPointerValid = true;
    QPainter p(&mRotated);
    cDrawingUtility::SetHighQuality(p);
    // Moves the origin to the centre and back so that the knob turns about its middle. Positive
    // angles turn clockwise on screen, so 45 takes a pointer drawn straight down to the lower
    // left.
    p.translate(mRadius, mRadius);
    p.rotate(mCurrentAngle + (mImages != nullptr ? mImages->mRotationOffset : 0));
    p.translate(-mRadius, -mRadius);
    p.drawPixmap(QRect(0, 0, mKnobSource.width(), mKnobSource.height()), mKnobSource);
}

void cRotaryWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (mBackgroundSet)
        painter.fillRect(rect(), mBackgroundColour);
    if (!mRotatedPointerValid)
        CalculateRotatedRotary();
    if (mImages != nullptr)
        PaintImagedRotary(painter);
    else
        PaintColouredRotary(painter);
}

void cRotaryWidget::DrawArc(QPainter& painter, QRectF r)
{
    painter.setPen(QPen(mKnobColour, 3.0));
    painter.setBrush(Qt::NoBrush);
    r.setLeft(r.left() + 0.3);
    // QPainter takes sixteenths of a degree; a full arc of -270 degrees is passed as -4320.
    painter.drawArc(r, mArcStartAngle * 16, GetArcSpan() * 16);
}

// The order is the stacking: zero line, knob, connected ring, light, arc. A disabled knob gets no
// light and so looks flat.
void cRotaryWidget::PaintColouredRotary(QPainter& painter)
{
    cDrawingUtility::SetHighQuality(painter);
    if (mZeroPointAngle != 0) {
        painter.setPen(QPen(mZeroPointColour, 1.0));
        painter.drawLine(mZeroPointLine);
    }
    if (!mRotated.isNull())
        painter.drawPixmap(static_cast<int>(mHorizontalInset), static_cast<int>(mVerticalInset), mRotated);
    if (mDisplayedAsConnected && mInnerPath != nullptr)
        painter.strokePath(*mInnerPath, ConnectedRingPen());
    if (mOuterPath != nullptr && mLightGradient != nullptr && isEnabled())
        painter.fillPath(*mOuterPath, *mLightGradient);
    if (mArcShown)
        DrawArc(painter, QRectF(mHorizontalInset + 0.5, mVerticalInset + 0.5, mDiameter - 1, mDiameter - 1));
}

void cRotaryWidget::PaintImagedRotary(QPainter& painter)
{
    if (mImageLayers == nullptr)
        CreateRotaryFromImages();
    cDrawingUtility::SetHighQuality(painter);
    if (mZeroPointAngle != 0) {
        painter.setPen(QPen(mZeroPointColour, 1.0));
        painter.drawLine(mZeroPointLine);
    }
    auto layer = [&](int i) {
        if (mImageLayers != nullptr && !mImageLayers[i].isNull())
            painter.drawPixmap(rect(), mImageLayers[i], mImageLayers[i].rect());
    };
    // A disabled knob shows the normal background under the overlay, with neither the connected
    // look nor the pointer.
    if (!isEnabled()) {
        layer(0);
        layer(2);
    } else {
        layer(mDisplayedAsConnected ? 1 : 0);
        if (!mRotated.isNull())
            painter.drawPixmap(mKnobRect, mRotated, mRotated.rect());
    }
    if (mArcShown)
        DrawArc(painter, QRectF(mHorizontalInset + mRadialInset, mVerticalInset + mRadialInset,
                                mDiameter - 2 * mRadialInset, mDiameter - 2 * mRadialInset));
}

// UpdateRadius is left out in image mode, as it would replace the insets and radius taken from the
// images.
void cRotaryWidget::resizeEvent(QResizeEvent*)
{
    if (mImages != nullptr) {
        CreateRotaryFromImages();
    } else {
        UpdateRadius();
        CreateRotaryFromColour();
    }
}

// The modifiers are stored before the base class runs, because its touch handling calls
// UpdateGesture, which reads them.
bool cRotaryWidget::event(QEvent* e)
{
    // Control held during a touch turns finely as it does with the mouse.
    if (e->type() == QEvent::TouchBegin || e->type() == QEvent::TouchUpdate)
        mGestureModifiers = static_cast<QTouchEvent*>(e)->modifiers();
    return cUserControl::event(e);
}

void cRotaryWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    mGestureModifiers = e->modifiers();
    emit Pressed();
    BeginGesture(e->localPos().toPoint());
}

void cRotaryWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    EndGesture(e->localPos().toPoint());
}

void cRotaryWidget::mouseMoveEvent(QMouseEvent* e)
{
    // Taken anew with each move, so Control can switch fine turning on or off in the middle of a
    // drag.
    mGestureModifiers = e->modifiers();
    if (e->buttons() & Qt::LeftButton)
        UpdateGesture(e->localPos().toPoint());
}

// Hides the pointer and remembers its place for EndGesture. StartDragging may refuse while mouse
// control is suspended; UpdateGesture then does nothing, but EndGesture still brings the pointer
// back.
void cRotaryWidget::BeginGesture(QPoint p)
{
    mSavedCursorPos = QCursor::pos();
    setCursor(Qt::BlankCursor);
    mCursorHidden = true;
    mLastGesturePoint = p;
    StartDragging();
    if (mExternallyControllable && !(mDontToggleConnection && mConnectedToExternalControl) && !mExternalControlSuspended)
        emit ToggleConnection();
    ShowConnectedForGesture();
}

void cRotaryWidget::UpdateGesture(QPoint p)
{
    if (!mDragging)
        return;
    bool const fine = mGestureModifiers & Qt::ControlModifier;
    int const dx = p.x() - mLastGesturePoint.x();
    int const dy = mLastGesturePoint.y() - p.y();
    float next;
    if (mContinuousControlSettingsPresent) {
        next = GetNewFloatForDelta(dx, dy, fine, 8.0f);
    } else {
        // Movement to the right and upwards both turn the knob up, and a full sweep takes as many
        // pixels as it has degrees. With a sweep of 270, 27 pixels move the position by 0.1, or by
        // 0.0125 with Control.
        float d = mSweep != 0 ? static_cast<float>(dx + dy) / static_cast<float>(mSweep) : 0.0f;
        if (fine)
            d *= 0.125f;
        next = std::min(std::max(mPosition + d, 0.0f), 1.0f);
    }
    // Each call measures from the previous point, so movement beyond an end stop is not saved up
    // and turning back takes effect at once.
    mLastGesturePoint = p;
    if (next != mPosition)
        SetCurrentPos(next);
}

// The flag keeps a second call, or one without a BeginGesture, from moving the pointer to an old
// place.
void cRotaryWidget::EndGesture(QPoint)
{
    if (mCursorHidden) {
        QCursor::setPos(mSavedCursorPos);
        unsetCursor();
        mCursorHidden = false;
    }
    StopDragging();
    EndConnectedForGesture();
}
