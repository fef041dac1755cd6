/*
 * Holds what the controls share: a position from 0 to 1, the external-control state, the dragging
 * state and the conversion between positions and UWORD ranges. UpdateAndReportPosition lets the
 * subclass store a position through UpdateToPos and emits PositionChanged if it differs. Being
 * connected and being displayed as connected are separate states, since a setting or a touch can
 * change the display alone. GetNewFloatForDelta turns pointer travel into a new position but does
 * not apply it; the caller does that.
 */
#include "QtGUIComponents/Widgets/Controls/UserControl.h"

#include "QtGUIComponents/Common/ThemeColours.h"
#include "QtGUIComponents/Widgets/DrawingUtility.h"
#include "QtGUIComponents/Widgets/UISettings.h"
#include "TWNet/Core/Trace.h"

#include <QGraphicsDropShadowEffect>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Without a settings object nothing is displayed as connected.
bool DisplayAsConnectedEnabled()
{
    cUISettings* settings = cUISettings::Instance();
    return settings != nullptr && settings->enableDisplayAsConnected();
}

// The upper bound is tested first. With an inverted range a value above upper gives upper and any
// other gives lower, so the result is defined in that case too.
int Limit(int v, UWORD lower, UWORD upper)
{
    return v > upper ? upper : std::max<int>(v, lower);
}
} // namespace

// The connected look on touch is kept for controls that cannot be connected; for the others that
// look tells of the real connection. The two requests are connected to show and hide so that
// ThreadSafeShow and ThreadSafeHide, called from another thread, are queued to the widget's
// thread.
cUserControl::cUserControl(QFlags<cControlData::ControlFlags> flags, QWidget* parent)
    : cSingleTouchWidget(parent)
    , mExternallyControllable(flags.testFlag(cControlData::EXTERNALLY_CONTROLLABLE))
    , mDisplayConnectedWhenTouched(!flags.testFlag(cControlData::EXTERNALLY_CONTROLLABLE) &&
                                   flags.testFlag(cControlData::DISPLAY_CONNECTED_WHEN_TOUCHED))
{
    connect(this, &cUserControl::RequestShow, this, &QWidget::show);
    connect(this, &cUserControl::RequestHide, this, &QWidget::hide);
}

cUserControl::~cUserControl()
{
    emit AboutToBeDeleted();
}

void cUserControl::setObjectName(const QString& name)
{
    cSquishableWidget::setObjectName(name);
}

void cUserControl::SetCurrentIntPosSquish(int p)
{
    if (p >= 256) {
        TRACE_ERR("Pos %d is greater than 255", p);
        p = 255;
    } else if (p < 0) {
        TRACE_ERR("Pos %d is negative", p);
        p = 0;
    }
    SetCurrentPos(std::min(std::max(static_cast<float>(p / 255.0), 0.0f), 1.0f));
}

// Rounds to nearest, so a value set through SetCurrentIntPosSquish reads back unchanged: 128 is
// stored as about 0.502 and gives 128 again.
int cUserControl::CurrentPos() const
{
    return static_cast<int>(mPosition.load() * 255.0f + 0.5f);
}

void cUserControl::SetMousePressRedirect(bool)
{
    mMousePressRedirect = false;
}

void cUserControl::SetMouseReleaseRedirect(bool)
{
    mMouseReleaseRedirect = false;
}

// Suspending asks for the disconnection but leaves the connected flag as it is;
// DisconnectedFromExternalControl clears it.
void cUserControl::SetExternalControlSuspended(bool s)
{
    mExternalControlSuspended = s;
    if (s && mConnectedToExternalControl)
        emit DisconnectionRequested();
}

void cUserControl::SetBypassed(bool b)
{
    mBypassed = b;
    VisualUpdate();
}

// A fallback for controls without a text display; callers have to expect null.
cTextDisplay* cUserControl::GetTextDisplay()
{
    TRACE_ERR("GetTextDisplay was not overloaded");
    return nullptr;
}

void cUserControl::EnableExternalControlEffect(bool e)
{
    mExternalControlEffectEnabled = e;
    cDrawingUtility::Update(this);
}

void cUserControl::SignalDeletion()
{
    emit AboutToBeDeleted();
}

void cUserControl::ThreadSafeShow()
{
    emit RequestShow();
}

void cUserControl::ThreadSafeHide()
{
    emit RequestHide();
}

void cUserControl::Repaint()
{
    cDrawingUtility::Update(this);
}

void cUserControl::SetOpaque()
{
    setStyleSheet(QStringLiteral("background-color: rgb(77, 77, 79);"));
    // Qt no longer clears the area before a paint, so the subclass has to fill all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void cUserControl::SetContinuousControlSettings(UWORD lower, UWORD upper, bool levelType)
{
    mLower = lower;
    mUpper = upper;
    mLevelType = levelType;
    mContinuousControlSettingsPresent = true;
    double const span = std::max(static_cast<int>(upper) - static_cast<int>(lower), 0);
    // The step used by LINEAR grows with the range: 0 to 1023 gives 12, and 0 to 20 rounds to 0
    // and is raised to 1. An inverted range counts as 0 and also gets 1; the upper limit is 256.
    int step = static_cast<int>(span * 0.00390625 * 3.0 + 0.5);
    if (step == 0)
        step = 1;
    mGestureStep = static_cast<UWORD>(std::min(step, 256));
}

// Creates the glow the first time it is needed and from then on just switches it on and off, so
// its colour stays the one the theme had at that moment.
void cUserControl::VisualUpdate()
{
    if (mDisplayedAsConnected && mExternalControlEffectEnabled) {
        if (mGlowEffect == nullptr) {
            cThemeColours* theme = cThemeColours::Instance();
            mGlowEffect = new QGraphicsDropShadowEffect();
            mGlowEffect->setColor(theme != nullptr ? theme->tftActiveColour() : QColor(247, 173, 52));
            mGlowEffect->setBlurRadius(20.0);
            mGlowEffect->setOffset(0, 0);
            mGlowEffect->setEnabled(false);
            // A labelled control glows as a whole, label included.
            QWidget* target = parentWidget();
            // Matched by class name, so renaming that class means changing this string too.
            if (target == nullptr || !target->inherits("cLabeledComponent"))
                target = this;
            // The target widget takes ownership of the effect, which is why nothing here deletes
            // it.
            target->setGraphicsEffect(mGlowEffect);
        }
        mGlowEffect->setEnabled(true);
    } else if (mGlowEffect != nullptr) {
        mGlowEffect->setEnabled(false);
    }
    cDrawingUtility::Update(this);
}

// Emits even if the value is unchanged; the callers check for a change first.
void cUserControl::SetDisplayed(bool displayed)
{
    mDisplayedAsConnected = displayed;
    VisualUpdate();
    emit DisplayAsConnected(displayed);
}

// Repeated calls do nothing. The display is updated before ConnectionChanged, so receivers already
// find the new look. The setting matters only for switching the look on; the disconnect below
// removes it even if the setting was turned off in between.
void cUserControl::ConnectedToExternalControl()
{
    if (mConnectedToExternalControl)
        return;
    mConnectedToExternalControl = true;
    if (!mDisplayedAsConnected && DisplayAsConnectedEnabled())
        SetDisplayed(true);
    emit ConnectionChanged(true);
}

void cUserControl::DisconnectedFromExternalControl()
{
    if (!mConnectedToExternalControl)
        return;
    mConnectedToExternalControl = false;
    if (mDisplayedAsConnected)
        SetDisplayed(false);
    emit ConnectionChanged(false);
}

void cUserControl::SetDisplayAsConnectedToExternalControl(bool Connected)
{
    // With the setting off, a request to show the connection clears the look instead.
    bool const shown = Connected && DisplayAsConnectedEnabled();
    if (shown != mDisplayedAsConnected)
        SetDisplayed(shown);
}

void cUserControl::DisplayAsConnectedToExternalControl()
{
    SetDisplayAsConnectedToExternalControl(true);
}

void cUserControl::DisplayAsDisconnectedFromExternalControl()
{
    SetDisplayAsConnectedToExternalControl(false);
}

void cUserControl::PublicToggleConnection()
{
    // mDontToggleConnection still lets a toggle connect the control, but not disconnect it.
    if (mExternallyControllable && !(mDontToggleConnection && mConnectedToExternalControl) &&
        !mExternalControlSuspended)
        emit ToggleConnection();
}

void cUserControl::PublicRequestConnection()
{
    if (mExternallyControllable && !mExternalControlSuspended)
        emit ConnectionRequested();
}

void cUserControl::PublicRequestDisconnection()
{
    // Allowed while external control is suspended, unlike a connection request, so that a
    // suspended control can still be released.
    if (mExternallyControllable)
        emit DisconnectionRequested();
}

void cUserControl::UpdateAndReportPosition(float p)
{
    float const old = mPosition;
    UpdateToPos(p);
    // Compares with what UpdateToPos really stored: pushing a control that limits its position
    // past 1.0 changes nothing and emits nothing.
    if (old != mPosition)
        emit PositionChanged(mPosition);
}

// Forced mouse control overrides a suspension. StopDragging does not look at either flag, so a
// drag can end even if control was suspended during it.
void cUserControl::StartDragging()
{
    if (!mDragging && (mMouseControlForced || !mMouseControlSuspended)) {
        mDragging = true;
        emit DraggingChanged(true);
    }
}

void cUserControl::StopDragging()
{
    if (mDragging) {
        mDragging = false;
        emit DraggingChanged(false);
    }
}

void cUserControl::ShowConnectedForGesture()
{
    if (mDisplayConnectedWhenTouched && !mDisplayedAsConnected && DisplayAsConnectedEnabled())
        SetDisplayed(true);
}

void cUserControl::EndConnectedForGesture()
{
    if (mDisplayConnectedWhenTouched && mDisplayedAsConnected)
        SetDisplayed(false);
}

// ---- value maths --------------------------------------------------------------------------

int cUserControl::CurrentValue(UWORD lower, UWORD upper) const
{
    float const scaled = mPosition.load() * static_cast<float>(upper - lower);
    int const current = static_cast<int>(lower + (scaled + 0.5));
    return Limit(current, lower, upper);
}

UWORD cUserControl::GetUWORDForFloat(float f, UWORD lower, UWORD upper, bool levelType)
{
    float const scaled = static_cast<float>(upper - lower) * f;
    int v = Limit(static_cast<int>(lower + (scaled + 0.5)), lower, upper);
    // In a level-type range the lowest value is written as 0, so position 0 in 10 to 110 gives 0
    // and not 10. GetFloatForUWORD reads that 0 as the lower bound again.
    if (levelType && v == lower)
        v = 0;
    return static_cast<UWORD>(v);
}

float cUserControl::GetFloatForUWORD(UWORD v, UWORD lower, UWORD upper, bool levelType)
{
    UWORD u = (levelType && v == 0) ? lower : v;
    u = ClampValue(u, lower, upper);
    // An empty or inverted range has no fraction to give.
    if (upper <= lower || (levelType && u == 0))
        return 0.0f;
    return static_cast<float>(u - lower) / static_cast<float>(upper - lower);
}

UWORD cUserControl::ClampValue(int v, UWORD lower, UWORD upper)
{
    return static_cast<UWORD>(Limit(v, lower, upper));
}

UWORD cUserControl::EncodeLevelTypeValue(const UWORD& v, UWORD lower, bool levelType)
{
    return (levelType && v == lower) ? 0 : v;
}

UWORD cUserControl::DecodeLevelTypeValue(const UWORD& v, UWORD lower, bool levelType)
{
    return (levelType && v == 0) ? lower : v;
}

// Uses the axis with the larger movement, or deltaY on a tie, at one step per two pixels. Fine
// mode divides the steps and drops the fraction: 20 pixels make 10 steps, and a divisor of 8
// leaves 1. The result may equal the present position, which means nothing is to be moved yet.
float cUserControl::GetNewFloatForDelta(int deltaX, int deltaY, bool fine, float fineDivisor)
{
    int const d = std::abs(deltaX) > std::abs(deltaY) ? deltaX : deltaY;
    int steps = static_cast<int>(std::floor(d * 0.5));
    if (fine && fineDivisor != 0.0f)
        steps = static_cast<int>(static_cast<float>(steps) / fineDivisor);

    switch (mContinuousControllerType) {
    case LINEAR_WITH_DELTA:
    case DELAYED_LINEAR_WITH_DELTA: {
        UWORD const span = static_cast<UWORD>(mUpper - mLower);
        if (span < 2)
            return mPosition;
        SWORD const delta = static_cast<SWORD>(steps);
        if (span >= mLargeSpanThreshold)
            return ApplyDeltaForLargeRange(span, delta, mLower, mUpper, mLevelType);
        return ApplyDeltaForSmallRange(span, delta, mLower, mUpper, mLevelType);
    }
    case LINEAR:
    case NON_LINEAR: {
        int const current = CurrentValue(mLower, mUpper);
        // LINEAR moves by the range-dependent step, NON_LINEAR by single units.
        int const step = mContinuousControllerType == LINEAR ? mGestureStep : 1;
        int v = Limit(current + steps * step, mLower, mUpper);
        if (mLevelType && v == 0)
            v = mLower;
        return GetFloatForUWORD(static_cast<UWORD>(v), mLower, mUpper, mLevelType);
    }
    default:
        TRACE_ERR("Unhandled mContinuousControllerType: %d", static_cast<int>(mContinuousControllerType));
        return mPosition;
    }
}

// Small ranges would move too fast at one unit per step, so steps are collected until k of them
// make a unit. With k at 4, a delta of 3 changes nothing; another 3 makes 6, which moves one unit
// and keeps 2.
float cUserControl::ApplyDeltaForSmallRange(UWORD span, SWORD delta, UWORD lower, UWORD upper, bool levelType)
{
    // A divisor of at least 1 whatever the settings: nothing here divides by zero.
    int const k = std::max(1, std::min<int>(span == 0 ? mDivisorLimit : mLargeSpanThreshold / span, mDivisorLimit));
    mDeltaAccumulator = static_cast<SWORD>(mDeltaAccumulator + delta);
    if (-k < mDeltaAccumulator && mDeltaAccumulator < k)
        return mPosition;
    unsigned int const n = static_cast<unsigned int>(std::abs(mDeltaAccumulator / k));
    float const result = ApplyRawModifierInt(delta, n, lower, upper, levelType);
    // The remainder keeps its sign, so a reversed movement first uses up what was left over.
    mDeltaAccumulator = static_cast<SWORD>(mDeltaAccumulator % k);
    return result;
}

// Speeds up with the size of the delta, because single units would take too long to cross a large
// range. Deltas up to 2 move that many units. Above that, f is the least fraction of the span to
// move: a delta of 8 over 10000 gives 0.02 and so 200 units, while a delta of 3 stays at 3.
float cUserControl::ApplyDeltaForLargeRange(double span, SWORD delta, UWORD lower, UWORD upper, bool levelType)
{
    UWORD const m = static_cast<UWORD>(delta < 0 ? -static_cast<int>(delta) : delta);
    unsigned int n = m;
    if (m > 2 && span > 0.0) {
        double f;
        UBYTE const above12 = static_cast<UBYTE>(m - 12);
        UBYTE const above26 = static_cast<UBYTE>(m - 26);
        switch (m) {
        case 3: f = 0.0001; break;
        case 4: f = 0.00033; break;
        case 5: f = 0.001; break;
        case 6: f = 0.0033; break;
        case 7: f = 0.01; break;
        case 8: f = 0.02; break;
        case 9:
        case 10: f = 0.04; break;
        case 11:
        case 12: f = 0.06; break;
        default:
            // Goes on from the 0.06 of 12 and gets steeper after 26: 30 gives 0.06 + 0.126 + 0.04
            // = 0.226 of the span.
            f = m <= 26 ? 0.06 + 0.007 * above12 : 0.06 + 0.007 * above12 + 0.01 * above26;
            break;
        }
        // A negative delta always loses to f here, so the fraction is positive; the direction is
        // taken from delta in ApplyRawModifierInt.
        double const x = std::max(delta / span, f);
        n = static_cast<unsigned int>(std::abs(static_cast<long long>(x * span + 0.5)));
    }
    return ApplyRawModifierInt(delta, n, lower, upper, levelType);
}

// Moves in whole units from the rounded current value, limits the result to the range and converts
// it back to a position. Only the sign of delta counts here; the distance is in steps.
float cUserControl::ApplyRawModifierInt(SWORD delta, unsigned int steps, UWORD lower, UWORD upper, bool levelType)
{
    int const current = CurrentValue(lower, upper);
    bool const up = delta >= 0;
    int const n = static_cast<int>(std::min(steps, 65535u));
    int v = Limit(up ? current + n : current - n, lower, upper);
    float result = GetFloatForUWORD(static_cast<UWORD>(v), lower, upper, levelType);
    // The second half of the test leaves the ends alone: at the upper bound moving up, or at the
    // lower moving down, an unchanged position is correct.
    if (result == mPosition.load() && (up ? current < upper : current > lower)) {
        // The step was swallowed by rounding: move by one unit of the network value.
        v = Limit(up ? current + 1 : current - 1, lower, upper);
        result = GetFloatForUWORD(static_cast<UWORD>(v), lower, upper, levelType);
    }
    return result;
}
