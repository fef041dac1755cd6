/*
 * Carries a ranged 16-bit value, a touched flag and, in the derived pair, a signed delta between a
 * driver and linked network objects. Changes on the driver's side are found by polling in
 * ActionTick and sent to the linked objects; changes from the network arrive in EntrypointMessage,
 * are written to the driver and passed on. Both paths share mLastValue, which is refreshed after a
 * write so that the next poll does not report the same change again. Values posted through the
 * driver are sent as messages to the controller itself and so take the network path.
 */
#include "ContinuousController.h"

#include "RegistryRouter.h"
#include "Syscall.h"
#include "Trace.h"

#include <cmath>

namespace {
// EntrypointMessage treats any nonzero byte as on, so the exact value matters just to other
// readers of the range message.
constexpr UBYTE LEVEL_TYPE_ON = 0xFF;

// Takes an int so that an input outside 16 bits is limited before it is narrowed: with the range 0
// to 100, -5 gives 0 and 70000 gives 100.
UWORD Clamp(int value, UWORD lower, UWORD upper)
{
    // Upper first, so that an inverted range gives upper.
    if (value > upper)
        return upper;
    if (value < lower)
        return lower;
    return static_cast<UWORD>(value);
}
} // namespace

// ---------------------------------------------------------------------------------------
// cContinuousControllerDriver

cContinuousControllerDriver::cContinuousControllerDriver(char const* name, UWORD lower, UWORD upper, bool levelType,
                                                         bool createObject)
    : mLower(lower), mUpper(upper), mSpan(upper >= lower ? static_cast<UWORD>(upper - lower) : 0),
      mLevelType(levelType)
{
    // Without a name or with createObject false there is no controller: links and posts are then
    // logged and dropped. A derived driver passes false to create its own kind of object.
    if (name && createObject)
        mAudioObject = new cContinuousController(name, this, 4);
}

// The controller polls through its driver pointer, so it must be gone before the driver's members
// are. After a derived destructor has already deleted it, this call does nothing.
cContinuousControllerDriver::~cContinuousControllerDriver() { DestroyAudioObject(); }

cContinuousController* cContinuousControllerDriver::GetController() const
{
    // The cast is unchecked: a derived driver may put nothing but a cContinuousController, or a
    // class derived from it, into mAudioObject. Null stays null, and callers test for it.
    return static_cast<cContinuousController*>(mAudioObject);
}

// The path is the source and this driver's object the destination; the Reverse variants swap the
// two ends.
void cContinuousControllerDriver::LinkRange(char const* path, UWORD method, UBYTE remove)
{
    if (char const* own = AudioObjectNameForLink("LinkRange"))
        QueueLink(path, method, own, RANGE_PARAMETER, true, remove != 0, false);
}

void cContinuousControllerDriver::Link(char const* path, UWORD method, UBYTE remove, bool bidirect)
{
    if (char const* own = AudioObjectNameForLink("Link"))
        QueueLink(path, method, own, VALUE_PARAMETER, true, remove != 0, bidirect);
}

void cContinuousControllerDriver::ReverseLinkRange(char const* path, UWORD method, UBYTE remove)
{
    if (char const* own = AudioObjectNameForLink("ReverseLinkRange"))
        QueueLink(own, RANGE_PARAMETER, path, method, true, remove != 0, false);
}

void cContinuousControllerDriver::ReverseLink(char const* path, UWORD method, UBYTE remove, bool bidirect)
{
    if (char const* own = AudioObjectNameForLink("ReverseLink"))
        QueueLink(own, VALUE_PARAMETER, path, method, true, remove != 0, bidirect);
}

void cContinuousControllerDriver::WriteControllerRange(UWORD lower, UWORD upper, bool levelType)
{
    mLower = lower;
    mUpper = upper;
    mLevelType = levelType;
    // The span must follow each change of the bounds, because the float conversions divide and
    // scale by it. An inverted range gives 0 here; the plain subtraction would wrap, so that 10 to
    // 5 became 65531.
    mSpan = upper >= lower ? static_cast<UWORD>(upper - lower) : 0;
}

void cContinuousControllerDriver::WriteControllerFaderNULL(bool on) { mFaderNULL = on; }

void cContinuousControllerDriver::PostContinuousControllerValue(UWORD value)
{
    if (cContinuousController* controller = GetController())
        controller->PostContinuousControllerValue(value);
    else
        TRACE_ERR("Audio object not created!");
}

void cContinuousControllerDriver::PostContinuousControllerRangeAndValue(UWORD lower, UWORD upper, UWORD value)
{
    if (cContinuousController* controller = GetController())
        controller->PostContinuousControllerRangeAndValue(lower, upper, value);
    else
        TRACE_ERR("Audio object not created!");
}

void cContinuousControllerDriver::InformObjectsOfNewControllerValue()
{
    // Having no controller is not logged here, unlike in the Post methods.
    if (cContinuousController* controller = GetController())
        controller->InformObjectsOfNewControllerValue();
}

void cContinuousControllerDriver::InformObjectsOfNewControllerTouched()
{
    if (cContinuousController* controller = GetController())
        controller->InformObjectsOfNewControllerTouched();
}

UWORD cContinuousControllerDriver::ClampValue(int value) const { return Clamp(value, mLower, mUpper); }

// In a level-type range the lower bound is represented as 0. With a lower bound of 100, 100
// encodes to 0 and 0 decodes back to 100, while 150 passes unchanged both ways.
UWORD cContinuousControllerDriver::EncodeLevelTypeValue(UWORD const& value) const
{
    return (mLevelType && value == mLower) ? 0 : value;
}

UWORD cContinuousControllerDriver::DecodeLevelTypeValue(UWORD const& value) const
{
    return (mLevelType && value == 0) ? mLower : value;
}

// Gives the position within the range from 0 to 1. In the range 100 to 300, 150 gives 50 / 200 =
// 0.25, and a value of 0 is first clamped to 100 and gives 0.
float cContinuousControllerDriver::GetFloatForUWORD(UWORD value) const
{
    UWORD clamped = ClampValue(value);
    // An empty (or inverted) range has no positions.
    if (mSpan == 0)
        return 0.0f;
    if (mLevelType && clamped == 0)
        return 0.0f;
    return static_cast<float>(clamped - mLower) / static_cast<float>(mSpan);
}

UWORD cContinuousControllerDriver::GetUWORDForFloat(float position) const
{
    if (!(position >= 0.0f))   // also not a number
        position = 0.0f;
    if (position > 1.0f)
        position = 1.0f;
    // Position 0 of a level-type range yields the encoded form 0, not mLower; DecodeLevelTypeValue
    // turns it back into the lower bound.
    if (mLevelType && position == 0.0f)
        return 0;
    // Rounds to the nearest step: in the range 100 to 300, 0.25 gives 100 + 50 = 150. With a span
    // of 0 each position gives mLower, unless the level-type case above has returned.
    return static_cast<UWORD>(mLower + std::lround(static_cast<double>(mSpan) * position));
}

// ---------------------------------------------------------------------------------------
// cContinuousController

cContinuousController::cContinuousController(char const* name, cContinuousControllerDriver* driver,
                                             UWORD numberOfParameters)
    : cNetObject(name, numberOfParameters, driver->RoundsUntilPoll() == 0, false), mDriver(driver),
      mOnDemand(driver->RoundsUntilPoll() != 0), mOwnValue(*this)
{
    // A driver whose RoundsUntilPoll is not 0 has its controller request its ticks from the
    // registry router. This first request starts the chain that ActionTick renews.
    if (mOnDemand && gRegistryRouter) {
        gRegistryRouter->TickObjectOnDemand(this);
        gRegistryRouter->TickObjectSoon(this);
    }
}

void cContinuousController::AskForNextPoll(bool nextRound)
{
    // With RoundsUntilPoll at 5, the next poll is requested 5 rounds ahead, or 1 round ahead when
    // nextRound is set.
    if (mOnDemand && gRegistryRouter)
        gRegistryRouter->TickObjectLater(this, nextRound ? 1 : mDriver->RoundsUntilPoll());
}

// Unregisters while the members are still alive, since a tick or message handled later would use
// them and the driver.
cContinuousController::~cContinuousController() { Unregister(); }

// Takes the driver's present state as the baseline for later comparisons and informs nobody, so
// the starting value does not count as a change.
void cContinuousController::FirstPoll()
{
    mFirstPoll = false;
    mLastValue = mDriver->ReadControllerValue();
    mLastTouched = mDriver->ReadControllerTouched();
}

void cContinuousController::PollValueAndTouched()
{
    if (mFirstPoll) {
        FirstPoll();
        return;
    }
    UWORD value = mDriver->ReadControllerValue();
    UBYTE touched = mDriver->ReadControllerTouched();
    // Compares with the last known state, so a value that changes and returns between two polls
    // goes unnoticed.
    if (value != mLastValue) {
        mLastValue = value;
        mOwnValue.InformWord(cContinuousControllerDriver::VALUE_PARAMETER, value);
    }
    if (touched != mLastTouched) {
        mLastTouched = touched;
        mOwnValue.InformByte(cContinuousControllerDriver::TOUCHED_PARAMETER, touched);
    }
}

void cContinuousController::ActionTick()
{
    PollValueAndTouched();
    // Each tick has to request the next one, or an on-demand controller would no longer be polled.
    AskForNextPoll(false);
}

void cContinuousController::InformObjectsOfNewControllerValue()
{
    // Sends the value remembered from the last poll or message; the driver is not read again.
    mOwnValue.InformWord(cContinuousControllerDriver::VALUE_PARAMETER, mLastValue);
}

void cContinuousController::InformObjectsOfNewControllerTouched()
{
    mOwnValue.InformByte(cContinuousControllerDriver::TOUCHED_PARAMETER, mLastTouched);
}

// Addresses the message to this same object, so a posted change is handled by EntrypointMessage
// just like one from another object. Without a valid handle there is no address, and the message
// is dropped.
void cContinuousController::PostToSelf(cTWNetMessage& message)
{
    if (GetHandle() == INVALID_HANDLE) {
        TRACE_ERR("Controller \"%s\" is not registered; posted value dropped", GetName());
        return;
    }
    message.mConnectionId = LOCAL_CONNECTION_ID;
    message.mDestination = GetHandle();
    message.mSource = GetHandle();
    SyscallSendMessage(message);
}

void cContinuousController::PostContinuousControllerValue(UWORD value)
{
    UWORD lower = mDriver->GetLower();
    UWORD upper = mDriver->GetUpper();
    // EntrypointMessage hands a received value to the driver without clamping it, so a posted
    // value is limited here. With the range 0 to 100, posting 120 is logged and sends 100.
    UWORD clamped = Clamp(value, lower, upper);
    if (clamped != value)
        TRACE_ERR("PostCCValue provided out of range value. Min:%d, Max:%d, Val:%d, \"%s\"", lower, upper, value,
                  GetName());
    cTWNetMessage message(2);
    message.mMethod = cContinuousControllerDriver::VALUE_PARAMETER;
    message.SetDataBufferUWORD(clamped, 0);
    PostToSelf(message);
}

void cContinuousController::PostContinuousControllerRangeAndValue(UWORD lower, UWORD upper, UWORD value)
{
    if (upper < lower) {
        // The range message would be refused on arrival, and the value after it would then
        // land outside the range in force.
        TRACE_ERR("ControllerRangeUpper = %d, is lower than ControllerRangeLower = %d", upper, lower);
        return;
    }
    UWORD clamped = Clamp(value, lower, upper);
    if (clamped != value)
        TRACE_ERR("PostContinuousControllerRangeAndValue provided out of range values. Min:%d, Max:%d, Val:%d",
                  lower, upper, value);
    // Layout: lower bound at byte 0, upper at 2, level-type flag at 4, value at 5. Carrying the
    // value here lets the new range and value take effect together, instead of the old value being
    // clamped into the new range first.
    cTWNetMessage range(7);
    range.mMethod = cContinuousControllerDriver::RANGE_PARAMETER;
    range.SetDataBufferUWORD(lower, 0);
    range.SetDataBufferUWORD(upper, 2);
    range.SetDataBufferUBYTE(mDriver->IsLevelType() ? LEVEL_TYPE_ON : 0, 4);
    range.SetDataBufferUWORD(clamped, 5);
    PostToSelf(range);
    // Handling the range message already updates mLastValue, so the next poll sees no difference.
    // This second message is what announces the value under VALUE_PARAMETER.
    cTWNetMessage message(2);
    message.mMethod = cContinuousControllerDriver::VALUE_PARAMETER;
    message.SetDataBufferUWORD(clamped, 0);
    PostToSelf(message);
}

void cContinuousController::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case cContinuousControllerDriver::VALUE_PARAMETER:
        if (!message.HasBytes(0, 2)) {
            TRACE_ERR("Controller \"%s\": value message too short, length %d", GetName(), message.GetLength());
            return;
        }
        mDriver->WriteControllerValue(message.GetDataBufferUWORD(0));
        // Reads back what the driver really holds, which may differ from what was written.
        // Remembering the sent value instead could make the next poll report a change that nobody
        // made.
        mLastValue = mDriver->ReadControllerValue();
        InformOtherObjects(message);
        return;
    case cContinuousControllerDriver::TOUCHED_PARAMETER:
        TRACE_ERR("M_CONTINUOUS_CONTROLLER_TOUCHED - is read only");
        return;
    case cContinuousControllerDriver::RANGE_PARAMETER: {
        if (!message.HasBytes(0, 5)) {
            TRACE_ERR("Controller \"%s\": range message too short, length %d", GetName(), message.GetLength());
            return;
        }
        UWORD lower = message.GetDataBufferUWORD(0);
        UWORD upper = message.GetDataBufferUWORD(2);
        // Refused before the driver is touched, so the old range and value stay in force.
        if (upper < lower) {
            TRACE_ERR("ControllerRangeUpper = %d, is lower than ControllerRangeLower = %d", upper, lower);
            return;
        }
        // The range goes in before the value, so the driver receives the value with the new bounds
        // already set.
        mDriver->WriteControllerRange(lower, upper, message.GetDataBufferUBYTE(4) != 0);
        // The value is optional. A 5-byte message setting 0 to 50 while mLastValue is 80 writes
        // 50; a 7-byte one carrying 30 writes 30.
        UWORD value = message.HasBytes(5, 2) ? message.GetDataBufferUWORD(5) : mLastValue;
        mDriver->WriteControllerValue(Clamp(value, lower, upper));
        mLastValue = mDriver->ReadControllerValue();
        InformOtherObjects(message);
        return;
    }
    case cContinuousControllerDriver::FADER_NULL_PARAMETER:
        if (!message.HasBytes(0, 1)) {
            TRACE_ERR("Controller \"%s\": fader-null message too short", GetName());
            return;
        }
        mDriver->WriteControllerFaderNULL(message.GetDataBufferUBYTE(0) != 0);
        InformOtherObjects(message);
        return;
    default:
        cNetObject::EntrypointMessage(message);
        return;
    }
}

// Sends the current state to one new subscriber, addressed with the method number on its side of
// the link. Parameters without a case here are left to the base class.
void cContinuousController::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                            UWORD sourceMethod)
{
    switch (sourceMethod) {
    case cContinuousControllerDriver::VALUE_PARAMETER:
    case cContinuousControllerDriver::TOUCHED_PARAMETER:
        // A subscriber that joins before the first tick gets the driver's state, not the
        // placeholder.
        if (mFirstPoll)
            FirstPoll();
        break;
    case cContinuousControllerDriver::RANGE_PARAMETER:
        break;
    default:
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    mSystemMessage.mConnectionId = connectionId;
    mSystemMessage.mDestination = handle;
    mSystemMessage.mMethod = destinationMethod;
    if (sourceMethod == cContinuousControllerDriver::VALUE_PARAMETER) {
        mSystemMessage.SetLength(2);
        mSystemMessage.SetDataBufferUWORD(mLastValue, 0);
    } else if (sourceMethod == cContinuousControllerDriver::TOUCHED_PARAMETER) {
        mSystemMessage.SetLength(1);
        mSystemMessage.SetDataBufferUBYTE(mLastTouched, 0);
    } else {
        // The value is left out of this form. A controller receiving these 5 bytes keeps its own
        // last value, clamped into the new range.
        mSystemMessage.SetLength(5);
        mSystemMessage.SetDataBufferUWORD(mDriver->GetLower(), 0);
        mSystemMessage.SetDataBufferUWORD(mDriver->GetUpper(), 2);
        mSystemMessage.SetDataBufferUBYTE(mDriver->IsLevelType() ? LEVEL_TYPE_ON : 0, 4);
    }
    SyscallSendMessage(mSystemMessage);
}

// ---------------------------------------------------------------------------------------
// cContinuousControllerWithDeltaDriver

cContinuousControllerWithDeltaDriver::cContinuousControllerWithDeltaDriver(char const* name, UWORD lower,
                                                                           UWORD upper, bool levelType,
                                                                           bool createObject)
    : cContinuousControllerDriver(name, lower, upper, levelType, false)
{
    // The base was told not to create an object, as its plain controller would know nothing of
    // deltas. This one has 5 parameters instead of 4.
    if (name && createObject)
        mAudioObject = new cContinuousControllerWithDelta(name, this, 5);
}

// Deletes the controller while the delta part of the driver still exists, because the controller
// also reads and writes through mDeltaDriver.
cContinuousControllerWithDeltaDriver::~cContinuousControllerWithDeltaDriver() { DestroyAudioObject(); }

void cContinuousControllerWithDeltaDriver::UseSlowDeltaGeneration()
{
    if (!mAudioObject) {
        TRACE_ERR("Audio object not created!");
        return;
    }
    static_cast<cContinuousControllerWithDelta*>(mAudioObject)->SetSlowDeltaMode(true);
}

void cContinuousControllerWithDeltaDriver::ReverseLinkDelta(char const* path, UWORD method, UBYTE remove,
                                                            bool bidirect)
{
    // sync is false here, unlike for the value and range links: a delta is a movement, not a state
    // that a new subscriber could be given.
    if (char const* own = AudioObjectNameForLink("ReverseLinkDelta"))
        QueueLink(own, DELTA_PARAMETER, path, method, false, remove != 0, bidirect);
}

// ---------------------------------------------------------------------------------------
// cContinuousControllerWithDelta

cContinuousControllerWithDelta::cContinuousControllerWithDelta(char const* name,
                                                               cContinuousControllerWithDeltaDriver* driver,
                                                               UWORD numberOfParameters)
    : cContinuousController(name, driver, numberOfParameters), mDeltaDriver(driver)
{
}

cContinuousControllerWithDelta::~cContinuousControllerWithDelta() { Unregister(); }

void cContinuousControllerWithDelta::SetSlowDeltaMode(bool on)
{
    // Changing the mode discards a delta still being held, so that it cannot be added to a later,
    // unrelated movement.
    mSlowDelta = on;
    mHolding = false;
    mHeldDelta = 0;
}

// Normally sends each nonzero delta at once. In slow mode it joins the readings of two successive
// ticks into one message: 3 then 4 sends 7, 3 then 0 sends 3, and 3 then -3 sends nothing.
void cContinuousControllerWithDelta::DeltaStep()
{
    SWORD delta = mDeltaDriver->ReadControllerDelta();
    if (!mSlowDelta) {
        if (delta != 0)
            mOwnValue.InformWord(cContinuousControllerDriver::DELTA_PARAMETER, static_cast<UWORD>(delta));
        return;
    }
    if (!mHolding) {
        // A zero reading does not start a hold, so an idle control stays idle and keeps its normal
        // polling interval.
        if (delta != 0) {
            mHeldDelta = delta;
            mHolding = true;
        }
        return;
    }
    // Added as int and then limited to the signed 16-bit range, since a narrowed sum could change
    // sign: 30000 + 10000 gives 32767, not -25536.
    int sum = mHeldDelta + delta;
    if (sum > 32767)
        sum = 32767;
    if (sum < -32768)
        sum = -32768;
    mHolding = false;
    mHeldDelta = 0;
    // The cast to UWORD keeps the bit pattern, so -1 travels as 65535 and GetDataBufferSWORD reads
    // it as -1 again.
    if (sum != 0)
        mOwnValue.InformWord(cContinuousControllerDriver::DELTA_PARAMETER, static_cast<UWORD>(static_cast<SWORD>(sum)));
}

void cContinuousControllerWithDelta::ActionTick()
{
    // The delta step runs first because it sets mHolding, which decides below how soon the next
    // poll comes.
    DeltaStep();
    PollValueAndTouched();
    // A held slow delta goes out with the next round's.
    AskForNextPoll(mHolding);
}

void cContinuousControllerWithDelta::EntrypointMessage(cTWNetMessage& message)
{
    // A delta for an object that does not have this parameter falls through to the base handling.
    if (message.mMethod == cContinuousControllerDriver::DELTA_PARAMETER && IsParameterMethod(message.mMethod)) {
        if (!message.HasBytes(0, 2)) {
            TRACE_ERR("Controller \"%s\": delta message too short, length %d", GetName(), message.GetLength());
            return;
        }
        // Nothing is remembered here, unlike for a value: a received delta goes straight to the
        // driver and leaves a held slow delta untouched.
        mDeltaDriver->WriteControllerDelta(message.GetDataBufferSWORD(0));
        InformOtherObjects(message);
        return;
    }
    cContinuousController::EntrypointMessage(message);
}
