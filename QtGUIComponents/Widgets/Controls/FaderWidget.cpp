/*
 * Draws a vertical fader and turns mouse and touch drags into a position from 0.0 to 1.0. Both
 * kinds of input run through BeginGesture, UpdateGesture and FinishGesture, which share the last
 * point, the grab offset and the modifier keys. UpdateToPos places the knob from outside without
 * emitting PositionChanged. Knob and groove are drawn ahead into pixmaps that paintEvent merely
 * copies, so a change in their look needs a rebuild before the repaint.
 */
#include "QtGUIComponents/Widgets/Controls/FaderWidget.h"

#include "QtGUIComponents/Widgets/DrawingUtility.h"
#include "QtGUIComponents/Widgets/ScreenScaling.h"
#include "QtGUIComponents/Widgets/UISettings.h"

#include <QCursor>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTouchEvent>

#include <algorithm>

cFaderImageData::~cFaderImageData() = default;

void cFaderImageData::CreateFader()
{
    if (mOwner == nullptr)
        return;
    int const w = mOwner->width();
    int const h = mOwner->GetFaderKnobHeight();
    // With no area there is nothing to paint on. The null pixmap replaces the old image and makes
    // paintEvent skip the knob.
    if (w <= 0 || h <= 0) {
        mKnobPixmap = QPixmap();
        return;
    }
    QPixmap knob(w, h);
    knob.fill(Qt::transparent);
    QPainter p(&knob);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(1, 1, w - 2, h - 2), 5, 5);
    QLinearGradient gradient(w / 2.0, 2, w / 2.0, h - 2);
    gradient.setColorAt(0.0, QColor(55, 56, 57));
    gradient.setColorAt(0.2, Qt::black);
    gradient.setColorAt(0.8, Qt::black);
    gradient.setColorAt(1.0, QColor(55, 56, 57));
    p.fillPath(outline, gradient);
    p.setPen(QPen(Qt::white, 3.0));
    p.drawLine(QPointF(0, h / 2.0), QPointF(w, h / 2.0));
    p.setPen(QPen(QColor(102, 102, 102), 2.0));
    p.drawPath(outline);
    p.end();
    mKnobPixmap = knob;
}

void cFaderImageData::CreateBackground()
{
    if (mOwner == nullptr)
        return;
    int const w = mOwner->width();
    int const h = mOwner->height();
    if (w <= 0 || h <= 0) {
        mBackgroundPixmap = QPixmap();
        return;
    }
    QPixmap background(w, h);
    background.fill(Qt::transparent);
    QPainter p(&background);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath groove;
    // The groove is 6 pixels wide and centred: a widget 60 wide gets it from x 27 to 33.
    groove.addRoundedRect(QRectF(w * 0.5 - 3, 0.5, 6, h - 1), 3, 3);
    p.fillPath(groove, Qt::black);
    // The connected look is baked into the pixmap as a translucent orange over the black, so it
    // changes only when this method runs again.
    if (mOwner->IsDisplayedAsConnected())
        p.fillPath(groove, QColor(255, 165, 0, 170));
    p.end();
    mBackgroundPixmap = background;
}

// The knob is 40 pixels high at scaling factor 1.0 and 60 at 1.5; the result fits a UBYTE while
// the factor stays below 6.4. Travel and offset hold provisional values until the first resize
// computes them.
cFaderWidget::cFaderWidget(QFlags<cControlData::ControlFlags> flags, QWidget* parent)
    : cUserControl(flags, parent)
    , mImageData(new cFaderImageData(this))
    , mKnobHeight(static_cast<UBYTE>(static_cast<int>(cScreenScaling::GetScalingFactor() * 40.0)))
    , mTravel(mKnobHeight)
    , mKnobOffset(mKnobHeight)
{
    // Without this attribute Qt would deliver touches as synthesized mouse events and touchEvent
    // would not run.
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Going through a signal moves the rebuild to the widget's thread when RequestUpdate is called
    // from another one, as pixmaps belong to the GUI thread.
    connect(this, &cFaderWidget::RequestPixmapUpdate, this, &cFaderWidget::UpdatePixmaps);
    connect(this, &cUserControl::ConnectionChanged, this, &cFaderWidget::RequestPixmapUpdate);
}

cFaderWidget::~cFaderWidget()
{
    // Emitted first, while the image data still exists for the listeners.
    emit AboutToBeDeleted();
    if (mCursorHidden)
        unsetCursor();
    delete mImageData;
}

void cFaderWidget::UpdatePixmaps()
{
    mImageData->CreateFader();
    mImageData->CreateBackground();
    cDrawingUtility::Update(this);
}

void cFaderWidget::RequestUpdate()
{
    emit RequestPixmapUpdate();
}

void cFaderWidget::SetFaderKnobHeight(UBYTE h)
{
    mKnobHeight = h;
    // Travel is the distance the knob can move: a height of 240 with a knob of 40 leaves 200. The
    // knob offset depends on it and is recomputed from the unchanged position.
    mTravel = height() - h;
    UpdateToPos(mPosition);
}

void cFaderWidget::ReScale()
{
    mTravel = height() - mKnobHeight;
    UpdateToPos(mPosition);
}

QRect cFaderWidget::GetFaderBounds() const
{
    return QRect(0, KnobTop(), width(), mKnobHeight);
}

void cFaderWidget::SetBypassed(bool b)
{
    if (b != mBypassed) {
        mBypassed = b;
        emit RequestPixmapUpdate();
    }
}

void cFaderWidget::SetFaderImageData(cFaderImageData* data)
{
    // The widget owns its image data. Passing the current object again must be ignored, or it
    // would be deleted and then used.
    if (data == nullptr || data == mImageData)
        return;
    delete mImageData;
    mImageData = data;
    mImageData->SetOwner(this);
}

void cFaderWidget::SetCurrentPos(float p)
{
    UpdateAndReportPosition(p);
}

void cFaderWidget::UpdateToPos(float p)
{
    mPosition = p;
    int const offset = static_cast<int>(mTravel * p);
    // Only the drawn offset is limited; mPosition keeps p as given. With a travel of 200, 0.25
    // gives 50 and 1.2 gives 240, cut to 200.
    mKnobOffset = mTravel <= 0 ? 0 : std::min(std::max(offset, 0), mTravel);
    cDrawingUtility::Update(this);
}

void cFaderWidget::resizeEvent(QResizeEvent*)
{
    mImageData->CreateScale();
    mImageData->CreateFader();
    mImageData->CreateBackground();
    cDrawingUtility::Update(this);
    mTravel = height() - mKnobHeight;
    UpdateToPos(mPosition);
}

void cFaderWidget::changeEvent(QEvent* e)
{
    cDrawingUtility::Update(this);
    QWidget::changeEvent(e);
}

bool cFaderWidget::event(QEvent* e)
{
    if (!isEnabled())
        return QWidget::event(e);
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return touchEvent(static_cast<QTouchEvent*>(e));
    default:
        return QWidget::event(e);
    }
}

void cFaderWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    cDrawingUtility::SetHighQuality(painter);
    QRect const all = rect();
    if (!mImageData->mScalePixmap.isNull())
        painter.drawPixmap(all, mImageData->mScalePixmap, mImageData->mScalePixmap.rect());
    if (mImageData->mKnobClipsBackground) {
        QPainterPath clip;
        // Under the odd-even rule the knob area, covered by both rectangles, falls outside the
        // clip, so the groove does not show through the knob's transparent corners. Clipping must
        // be off again before the knob is drawn, or it would be cut away too.
        clip.setFillRule(Qt::OddEvenFill);
        clip.addRect(all);
        clip.addRect(GetFaderBounds());
        painter.setClipPath(clip, Qt::ReplaceClip);
    }
    if (!mImageData->mBackgroundPixmap.isNull())
        painter.drawPixmap(all, mImageData->mBackgroundPixmap, mImageData->mBackgroundPixmap.rect());
    if (mImageData->mKnobClipsBackground)
        painter.setClipping(false);
    if (!mImageData->mKnobPixmap.isNull() && (isEnabled() || mShowFaderWhenDisabled))
        painter.drawPixmap(GetFaderBounds(), mImageData->mKnobPixmap, mImageData->mKnobPixmap.rect());
}

void cFaderWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    mGestureModifiers = e->modifiers();
    BeginGesture(e->localPos().toPoint());
}

void cFaderWidget::mouseMoveEvent(QMouseEvent* e)
{
    mGestureModifiers = e->modifiers();
    // A press that started no drag, such as one beside the knob, moves nothing.
    if ((e->buttons() & Qt::LeftButton) && mDragging)
        UpdateGesture(e->localPos().toPoint());
}

void cFaderWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    FinishGesture();
}

void cFaderWidget::FinishGesture()
{
    if (mDragging || mCursorHidden) {
        // The pointer reappears on the knob where it was grabbed.
        QPoint const onKnob = mapToGlobal(QPoint(0, KnobTop() + mGrabOffset));
        // The hidden pointer may have drifted from the knob, for instance in a fine drag. Grabbed
        // at y 110 with the knob top at 100, the offset is 10; with the top now at 40 the pointer
        // returns at y 50.
        QCursor::setPos(mSavedCursorPos.x(), onKnob.y());
        unsetCursor();
        mCursorHidden = false;
    }
    if (mDisplayConnectedWhenTouched && mDisplayedAsConnected)
        SetDisplayed(false);
    mPressed = false;
    StopDragging();
    // Rebuilt after the connected look has been taken back, since the groove pixmap contains it.
    mImageData->CreateFader();
    mImageData->CreateBackground();
    cDrawingUtility::Update(this);
}

void cFaderWidget::BeginGesture(QPoint p)
{
    mPressed = true;
    mLastGesturePoint = p;
    mGrabOffset = p.y() - KnobTop();
    // Forcing overrides a suspension of mouse control. When no drag starts, the gesture still goes
    // on and may ask to attach below.
    if ((mMouseControlForced || !mMouseControlSuspended) && GetFaderBounds().contains(p)) {
        StartDragging();
        mSavedCursorPos = QCursor::pos();
        setCursor(Qt::BlankCursor);
        mCursorHidden = true;
    }
    // A touch only ever asks to attach, never to detach.
    if (!mConnectedToExternalControl && mExternallyControllable && !mExternalControlSuspended)
        emit ToggleConnection();
    ShowConnectedForGesture();
    mImageData->CreateFader();
    mImageData->CreateBackground();
    cDrawingUtility::Update(this);
}

void cFaderWidget::UpdateGesture(QPoint p)
{
    // A fader no taller than its knob has no travel to move along.
    if (mTravel <= 0) {
        mLastGesturePoint = p;
        return;
    }
    // Widget y grows downwards, so moving up gives a positive step: 20 pixels up on a travel of
    // 200 adds 0.1, or 0.0125 with Ctrl held.
    float d = static_cast<float>(mLastGesturePoint.y() - p.y()) / static_cast<float>(mTravel);
    // Advances even when the position is held at an end, so a drag that overshoots responds as
    // soon as it turns back.
    mLastGesturePoint = p;
    if (mGestureModifiers & Qt::ControlModifier)
        d *= 0.125f;
    float const old = mPosition;
    float const now = std::min(std::max(old + d, 0.0f), 1.0f);
    mPosition = now;
    mKnobOffset = static_cast<int>(mTravel * now + 0.5);
    // Dragging on against an end leaves the position unchanged and sends no further signals.
    if (now != old) {
        emit PositionChanged(now);
        cDrawingUtility::Update(this);
    }
}

// Follows one finger by its id. While none is followed every point passes the filter and the last
// in the list is kept: with ids 3 and 4 down at the start, 4 is followed.
bool cFaderWidget::touchEvent(QTouchEvent* e)
{
    if (e->type() == QEvent::TouchBegin)
        mTouchSequenceDone = false;
    mGestureModifiers = e->modifiers();
    QTouchEvent::TouchPoint chosen;
    bool found = false;
    if (!mTouchSequenceDone) {
        for (QTouchEvent::TouchPoint const& point : e->touchPoints()) {
            if (mTouchTracking && point.id() != mTrackedTouchId)
                continue;
            chosen = point;
            mTrackedTouchId = point.id();
            found = true;
        }
    }
    // Saved before the flag is overwritten, because the cancel branch needs to know whether a
    // finger was being followed.
    bool const wasTracking = mTouchTracking;
    mTouchTracking = found;
    if (e->type() == QEvent::TouchCancel) {
        // A cancelled sequence ends like a release.
        if (wasTracking || mPressed)
            FinishGesture();
        mTouchTracking = false;
        return true;
    }
    // Once the followed finger has lifted, the rest of the sequence is swallowed here, so its
    // TouchEnd does not finish the gesture a second time.
    if (!found) {
        e->accept();
        return true;
    }
    QPoint const p = chosen.pos().toPoint();
    switch (e->type()) {
    case QEvent::TouchBegin:
        BeginGesture(p);
        e->accept();
        break;
    case QEvent::TouchUpdate:
        UpdateGesture(p);
        // The followed finger lifted while another stays down ends the gesture here.
        if (chosen.state() == Qt::TouchPointReleased) {
            mTouchTracking = false;
            // Keeps a finger that is still down from being adopted by the next event and moving
            // the fader; the next TouchBegin clears it.
            mTouchSequenceDone = true;
            FinishGesture();
        }
        e->accept();
        break;
    case QEvent::TouchEnd:
        mTouchTracking = false;
        FinishGesture();
        break;
    default:
        break;
    }
    return true;
}
