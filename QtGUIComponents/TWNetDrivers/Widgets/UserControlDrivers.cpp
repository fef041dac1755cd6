/*
 * Translates between a widget's position, a float from 0 to 1, and the word values of a
 * continuous-controller network object. Linear drivers scale the position over lower to upper, the
 * non-linear driver over the indexes of a lookup table. The delta drivers turn signed steps into a
 * change by reading the value, moving it and writing it back through the widget's position. The
 * QObject classes add an interpreter that is fed with the values, and the link to an external
 * controller manager. The delayed network object holds a changed value back until it has settled.
 */
#include "QtGUIComponents/TWNetDrivers/Widgets/UserControlDrivers.h"

#include "QtGUIComponents/Widgets/Controls/UserControl.h"

#include <cmath>
#include <cstdlib>

namespace {
constexpr int ABSOLUTE_VALUE = cExternalControllerManagerBase::ABSOLUTE_VALUE;
constexpr int DELTA_VALUE = cExternalControllerManagerBase::DELTA_VALUE;

void NameAndRange(cUserControl* widget, const char* name, UWORD lower, UWORD upper, bool levelType)
{
    if (!widget)
        return;
    widget->SetContinuousControlSettings(lower, upper, levelType);
    if (name)
        widget->setObjectName(QString::fromLatin1(name));
}
} // namespace

// Rounds by adding 0.5 and truncating, then limits. With lower 100, upper 200 and span 100,
// position 0.256 gives 100 + 25.6 + 0.5 = 126.1, so 126.
UWORD UserControlValueForPosition(float position, UWORD lower, UWORD upper, UWORD span, bool levelType)
{
    float const t = static_cast<float>(span) * position;
    double const v = std::trunc(static_cast<double>(lower) + (static_cast<double>(t) + 0.5));
    // The limits are tested on the double, since converting one outside the UWORD range is
    // undefined.
    UWORD const limited = v > upper ? upper : (v < lower ? lower : static_cast<UWORD>(v));
    // The bottom of a level-type control means off.
    return levelType && limited == lower ? 0 : limited;
}

// The way back: 0 on a level-type control stands for lower and gives position 0.0, which
// UserControlValueForPosition turns into 0 again. With lower 100, upper 200 and span 100, value
// 126 gives 0.26.
float UserControlPositionForValue(UWORD value, UWORD lower, UWORD upper, UWORD span, bool levelType)
{
    UWORD const x = (value == 0 && levelType) ? lower : value;
    UWORD const c = LimitToRange(x, lower, upper);
    // A zero span would otherwise divide by zero below.
    if (span == 0 || (levelType && c == 0))
        return 0.0f;
    return static_cast<float>(c - lower) / static_cast<float>(span);
}

// ---- linear ---------------------------------------------------------------------------------

cUserControlCCDriver::cUserControlCCDriver(cUserControl* widget, const char* name, UWORD lower, UWORD upper,
                                           bool levelType)
    : cContinuousControllerDriver(name, lower, upper, levelType, true)
    , mWidget(widget)
{
    NameAndRange(widget, name, lower, upper, levelType);
}

UBYTE cUserControlCCDriver::ReadControllerTouched() { return mWidget && mWidget->IsDragging() ? 1 : 0; }

UWORD cUserControlCCDriver::ReadControllerValue()
{
    return UserControlValueForPosition(mWidget ? mWidget->GetPosition() : 0.0f, mLower, mUpper, mSpan, mLevelType);
}

void cUserControlCCDriver::WriteControllerValue(UWORD value)
{
    if (mWidget)
        mWidget->UpdateToPos(UserControlPositionForValue(value, mLower, mUpper, mSpan, mLevelType));
}

void cUserControlCCDriver::WriteControllerRange(UWORD lower, UWORD upper, bool levelType)
{
    cContinuousControllerDriver::WriteControllerRange(lower, upper, levelType);
    if (mWidget)
        mWidget->SetContinuousControlSettings(lower, upper, levelType);
}

// ---- linear with steps ----------------------------------------------------------------------

cUserControlCCDeltaDriver::cUserControlCCDeltaDriver(cUserControl* widget, const char* name, UWORD lower,
                                                     UWORD upper, bool levelType, bool createObject)
    : cContinuousControllerWithDeltaDriver(name, lower, upper, levelType, createObject)
    , mWidget(widget)
{
    NameAndRange(widget, name, lower, upper, levelType);
}

UBYTE cUserControlCCDeltaDriver::ReadControllerTouched() { return mWidget && mWidget->IsDragging() ? 1 : 0; }

UWORD cUserControlCCDeltaDriver::ReadControllerValue()
{
    return UserControlValueForPosition(mWidget ? mWidget->GetPosition() : 0.0f, mLower, mUpper, mSpan, mLevelType);
}

void cUserControlCCDeltaDriver::WriteControllerValue(UWORD value)
{
    if (mWidget)
        mWidget->UpdateToPos(UserControlPositionForValue(value, mLower, mUpper, mSpan, mLevelType));
}

void cUserControlCCDeltaDriver::WriteControllerRange(UWORD lower, UWORD upper, bool levelType)
{
    cContinuousControllerWithDeltaDriver::WriteControllerRange(lower, upper, levelType);
    if (mWidget)
        mWidget->SetContinuousControlSettings(lower, upper, levelType);
}

// Turns a step count into value units, in different ways for small and large spans. A span of 0 or
// 1 ignores steps, which also keeps the division by span in ApplyDeltaForSmallRange away from
// zero.
void cUserControlCCDeltaDriver::WriteControllerDelta(SWORD delta)
{
    UWORD const span = static_cast<UWORD>(mUpper - mLower);
    if (span < 2)
        return;
    if (span >= mLargeSpanThreshold)
        ApplyDeltaForLargeRange(span, delta);
    else
        ApplyDeltaForSmallRange(span, delta);
}

// Called with a span below the threshold, so the quotient for k is at least 1.
void cUserControlCCDeltaDriver::ApplyDeltaForSmallRange(UWORD span, SWORD delta)
{
    // A small range needs several steps per unit, or one step would jump too far.
    int const k = std::min<int>(mLargeSpanThreshold / span, mDivisorLimit);
    // Deltas add up until they reach k. With k = 4, deltas of 3 and 3 make 6: one step is taken
    // and 2 stays for the next call.
    mDeltaAccumulator = static_cast<SWORD>(mDeltaAccumulator + delta);
    if (-k < mDeltaAccumulator && mDeltaAccumulator < k)
        return;
    unsigned const steps = static_cast<unsigned>(std::abs(mDeltaAccumulator) / k);
    // What is left over is smaller than k, so only a delta of the accumulator's own sign can reach
    // k. That is why the sign of delta can serve as the direction.
    ApplyRawModifierInt(delta, steps);
    mDeltaAccumulator = static_cast<SWORD>(mDeltaAccumulator % k);
}

// Up to 2, a delta counts as that many units; above that, the fraction f of the span sets the
// least move. For a span of 1000, a delta of 8 has f = 0.02 and gives 20 units, 20 has f = 0.06 +
// 0.007 * 8 = 0.116 and gives 116, and 30 has f = 0.06 + 0.007 * 18 + 0.01 * 4 = 0.226 and gives
// 226.
void cUserControlCCDeltaDriver::ApplyDeltaForLargeRange(double span, SWORD delta)
{
    // Negated as an int, because the magnitude of the lowest SWORD, 32768, does not fit a SWORD.
    UWORD const m = static_cast<UWORD>(delta < 0 ? -static_cast<int>(delta) : delta);
    unsigned steps = m;
    if (m > 2) {
        // A fast turn covers a growing fraction of the span.
        UBYTE const over12 = static_cast<UBYTE>(m - 12);
        UBYTE const over26 = static_cast<UBYTE>(m - 26);
        double f;
        if (m == 3)
            f = 0.0001;
        else if (m == 4)
            f = 0.00033;
        else if (m == 5)
            f = 0.001;
        else if (m == 6)
            f = 0.0033;
        else if (m == 7)
            f = 0.01;
        else if (m == 8)
            f = 0.02;
        else if (m <= 10)
            f = 0.04;
        else if (m <= 12)
            f = 0.06;
        else if (m <= 26)
            f = 0.06 + 0.007 * over12;
        else
            f = 0.06 + 0.007 * over12 + 0.01 * over26;
        // A positive delta never moves less than itself: 3 on a span of 1000 gives 0.003 against f
        // = 0.0001, so 3 units.
        double const x = std::max(static_cast<double>(delta) / span, f);
        steps = static_cast<unsigned>(std::abs(std::trunc(x * span + 0.5)));
    }
    ApplyRawModifierInt(delta, steps);
}

// The target is limited as an int, so a step past the bottom cannot wrap: 3 minus 10 with lower 0
// gives 0. The read and write calls are virtual, so in the QObject classes each attempt also
// reaches the interpreter.
void cUserControlCCDeltaDriver::ApplyRawModifierInt(SWORD delta, unsigned steps)
{
    int const current = ReadControllerValue();
    int const s = static_cast<int>(steps);
    if (delta < 0) {
        WriteControllerValue(static_cast<UWORD>(std::max(current - s, static_cast<int>(mLower))));
        // A step too small to move the position still moves the value by one.
        if (ReadControllerValue() == current && current > mLower)
            WriteControllerValue(static_cast<UWORD>(current - 1));
    } else {
        WriteControllerValue(static_cast<UWORD>(std::min(current + s, static_cast<int>(mUpper))));
        if (ReadControllerValue() == current && current < mUpper)
            WriteControllerValue(static_cast<UWORD>(current + 1));
    }
}

// ---- driver QObjects ------------------------------------------------------------------------

cUserControlCCDriverQObject::cUserControlCCDriverQObject(const cTWCCFormat* format, cUserControl* widget,
                                                         const char* name, UWORD lower, UWORD upper, bool levelType,
                                                         cExternalControllerManagerBase* manager)
    : cTWCCValueInterpreterQObject(lower, format, widget)
    , cUserControlCCDriver(widget, name, lower, upper, levelType)
{
    // The external control is linked by the network object's name, so both a manager and an object
    // are needed. It works with absolute values and is given the range parameter too.
    if (manager && mAudioObject)
        SetExternalControllerParams(widget, mAudioObject->GetName(), manager, VALUE_PARAMETER, RANGE_PARAMETER,
                                    ABSOLUTE_VALUE);
}

// Reading also feeds the interpreter, so a drag on the widget reaches it when the value is next
// read.
UWORD cUserControlCCDriverQObject::ReadControllerValue()
{
    UWORD const value = cUserControlCCDriver::ReadControllerValue();
    EmitInterpretedValue(value);
    return value;
}

void cUserControlCCDriverQObject::WriteControllerValue(UWORD value)
{
    cUserControlCCDriver::WriteControllerValue(value);
    EmitInterpretedValue(value);
}

cUserControlCCDeltaDriverQObject::cUserControlCCDeltaDriverQObject(const cTWCCFormat* format, cUserControl* widget,
                                                                   const char* name, UWORD lower, UWORD upper,
                                                                   bool levelType,
                                                                   cExternalControllerManagerBase* manager)
    : cTWCCValueInterpreterQObject(lower, format, widget)
    , cUserControlCCDeltaDriver(widget, name, lower, upper, levelType, true)
{
    // The external control sends steps here, so the place of the range parameter is filled with 0.
    if (manager && mAudioObject)
        SetExternalControllerParams(widget, mAudioObject->GetName(), manager, DELTA_PARAMETER, 0, DELTA_VALUE);
}

UWORD cUserControlCCDeltaDriverQObject::ReadControllerValue()
{
    UWORD const value = cUserControlCCDeltaDriver::ReadControllerValue();
    EmitInterpretedValue(value);
    return value;
}

void cUserControlCCDeltaDriverQObject::WriteControllerValue(UWORD value)
{
    cUserControlCCDeltaDriver::WriteControllerValue(value);
    EmitInterpretedValue(value);
}

cUserControlDelayedCCDeltaDriverQObject::cUserControlDelayedCCDeltaDriverQObject(
    const cTWCCFormat* format, cUserControl* widget, const char* name, UWORD lower, UWORD upper, bool levelType,
    cExternalControllerManagerBase* manager)
    : cTWCCValueInterpreterQObject(lower, format, widget)
    , cUserControlCCDeltaDriver(widget, name, lower, upper, levelType, false)
{
    // The base was told not to create an object, so the delayed one is made here, once all bases
    // of the driver it points to are built. A null name means no object.
    if (name)
        mAudioObject = new cDelayedContinuousControllerWithDelta(name, this, 5);
    if (manager && mAudioObject)
        SetExternalControllerParams(widget, mAudioObject->GetName(), manager, DELTA_PARAMETER, 0, DELTA_VALUE);
}

UWORD cUserControlDelayedCCDeltaDriverQObject::ReadControllerValue()
{
    UWORD const value = cUserControlCCDeltaDriver::ReadControllerValue();
    EmitInterpretedValue(value);
    return value;
}

void cUserControlDelayedCCDeltaDriverQObject::WriteControllerValue(UWORD value)
{
    cUserControlCCDeltaDriver::WriteControllerValue(value);
    EmitInterpretedValue(value);
}

// ---- the delayed network object -------------------------------------------------------------

cDelayedContinuousControllerWithDelta::cDelayedContinuousControllerWithDelta(
    const char* name, cUserControlDelayedCCDeltaDriverQObject* driver, UWORD numberOfParameters)
    : cContinuousControllerWithDelta(name, driver, numberOfParameters)
{
}

// Unregistering here, not later in a base destructor, happens while ActionTick is still this
// class's version.
cDelayedContinuousControllerWithDelta::~cDelayedContinuousControllerWithDelta() { Unregister(); }

// A change starts the countdown, a further change restarts it, and the value goes out after
// SETTLE_TICKS unchanged ticks. A drag from 10 over 11 to 12 sends only 12 if no stop on the way
// lasts that long. At 0 nothing is waiting, so a resting value is not sent again.
void cDelayedContinuousControllerWithDelta::ActionTick()
{
    DeltaStep();
    if (mFirstPoll) {
        FirstPoll();
        mSettleCountdown = 0;
        return;
    }
    // Only a value the control has rested on for SETTLE_TICKS goes out; the way there does not.
    UWORD const value = mDriver->ReadControllerValue();
    if (value != mLastValue) {
        mLastValue = value;
        mSettleCountdown = SETTLE_TICKS;
    } else if (mSettleCountdown > 0 && --mSettleCountdown == 0) {
        mOwnValue.InformWord(cContinuousControllerDriver::VALUE_PARAMETER, mLastValue);
    }
    // Touch changes are not delayed, so a release can go out before the final value does.
    UBYTE const touched = mDriver->ReadControllerTouched();
    if (touched != mLastTouched) {
        mLastTouched = touched;
        mOwnValue.InformByte(cContinuousControllerDriver::TOUCHED_PARAMETER, touched);
    }
}

// ---- non-linear -----------------------------------------------------------------------------

cUserControlNonLinearCCDriverQObject::cUserControlNonLinearCCDriverQObject(const cTWCCFormat* format,
                                                                           cUserControl* widget, const char* name,
                                                                           const cNonLinearLookup* lookup,
                                                                           cExternalControllerManagerBase* manager)
    : cTWCCValueInterpreterQObject(lookup ? lookup->Table()[0] : 0, format, widget)
    , cNonLinearContCntrDriver(name, lookup)
    , mWidget(widget)
{
    // The widget moves over table indexes, not table values, so it gets the index range and no
    // level-type handling.
    if (widget) {
        widget->SetContinuousControlSettings(mLowerLinear, mUpperLinear, false);
        if (name)
            widget->setObjectName(QString::fromLatin1(name));
    }
    // An external control follows the index and is given the index range.
    if (manager && mAudioObject)
        SetExternalControllerParams(widget, mAudioObject->GetName(), manager, LINEAR_VALUE_PARAMETER,
                                    LINEAR_RANGE_PARAMETER, ABSOLUTE_VALUE);
    // Connected last, so position signals from the setup above do not mark a change.
    if (widget)
        connect(widget, &cUserControl::PositionChanged, this, &cUserControlNonLinearCCDriverQObject::PositionChanged);
}

float cUserControlNonLinearCCDriverQObject::CalculatePosition(UWORD linear)
{
    // A table of one entry has nowhere to move: the bottom, not a division by zero.
    if (mUpperLinear <= mLowerLinear)
        return 0.0f;
    return static_cast<float>(linear - mLowerLinear) / static_cast<float>(mUpperLinear - mLowerLinear);
}

// InternalValueChanged moves the widget to this same calculated position, so an echo of it
// compares equal and is ignored. Other moves only set the flag, and SyncControl acts on it later.
void cUserControlNonLinearCCDriverQObject::PositionChanged(float Position)
{
    if (CalculatePosition(mLinearValue) != Position)
        mPositionChanged = 1;
}

void cUserControlNonLinearCCDriverQObject::InternalValueChanged()
{
    if (mWidget)
        mWidget->UpdateToPos(CalculatePosition(mLinearValue));
    EmitInterpretedValue(mTableValue);
}

void cUserControlNonLinearCCDriverQObject::SyncControl()
{
    // The exchange reads and clears the flag in one step, so a move that arrives afterwards sets
    // it again for the next call and is not lost.
    if (!mPositionChanged.exchange(0) || !mWidget)
        return;
    // Rounds to the nearest index: position 0.6 over indexes 0 to 4 gives 2.4 + 0.5, truncated to
    // 2.
    float const t = static_cast<float>(mUpperLinear - mLowerLinear) * mWidget->GetPosition();
    double const sum = static_cast<double>(mLowerLinear) + std::trunc(static_cast<double>(t) + 0.5);
    UWORD const linear = (sum > 65535.0 || sum < mLowerLinear) ? mLowerLinear
                                                                : LimitToRange(static_cast<long>(sum), mLowerLinear,
                                                                        mUpperLinear);
    // A move that rounds to the same index changes nothing, and the widget stays where it is.
    if (linear == mLinearValue)
        return;
    MoveToLinear(linear);
}
