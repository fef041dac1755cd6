/*
 * Turns incoming level messages into the level and peak that a display driver shows.
 * EntrypointMessage keeps a copy of each complete level message, runs the ballistics or takes the
 * values as they are, calls the driver and then passes the message on. The steps, the hold state
 * and the previous level carry over from one message to the next, so the result depends on how
 * often levels arrive. RepeatLastLevel feeds the kept copy through the same path.
 */
#include "MeterNet.h"

#include "Trace.h"
#include "ValueConversions.h"

// ---------------------------------------------------------------------------------------
// cMeterDisplayDriverBase

cMeterDisplayDriverBase::cMeterDisplayDriverBase(char const* name, SWORD attackStep, SWORD decayStep, bool peakHold,
                                                 UBYTE peakHoldTime)
    : mAttackStep(attackStep), mDecayStep(decayStep)
{
    // The derived driver is not constructed yet at this point; the cMeterNet constructor only
    // stores the pointer and calls nothing on it.
    if (name)
        mAudioObject = new cMeterNet(name, this, attackStep, decayStep, peakHold, peakHoldTime);
}

cMeterDisplayDriverBase::~cMeterDisplayDriverBase() { DestroyAudioObject(); }

cMeterNet* cMeterDisplayDriverBase::GetMeterNet() const { return static_cast<cMeterNet*>(mAudioObject); }

void cMeterDisplayDriverBase::MeterDriverFlag(bool) {}
void cMeterDisplayDriverBase::AttackStepSet(SWORD step) { mAttackStep = step; }
void cMeterDisplayDriverBase::DecayStepSet(SWORD step) { mDecayStep = step; }

// ---------------------------------------------------------------------------------------
// cMeterNet

cMeterNet::cMeterNet(char const* name, cMeterDisplayDriverBase* driver, SWORD attackStep, SWORD decayStep,
                     bool peakHold, UBYTE peakHoldTime)
    : cNetObject(name, 7, false, false), mDriver(driver), mAttackStep(attackStep), mDecayStep(decayStep),
      mPeakHold(peakHold), mPeakHoldTime(peakHoldTime)
{
}

cMeterNet::~cMeterNet() { Unregister(); }

void cMeterNet::CalculateNewMeterValues(SWORD value)
{
    // Set from the start, so the very first level is shown at once instead of climbing from
    // METER_OFF.
    if (mJumpNext) {
        mJumpNext = false;
        mLevel = value;
        mPeak = value;
        return;
    }
    // The sums are made in int, so adding a step cannot overflow a SWORD. The result always lies
    // between the old level and the new value, which makes the cast back lossless. With attack
    // step 512, level -2560 and value 0 the level becomes -2048.
    int current = mLevel;
    int level;
    if (current < value) {
        if (mAttackStep == cMeterDisplayDriverBase::IMMEDIATE_ATTACK)
            level = value;
        else
            level = current + mAttackStep < value ? current + mAttackStep : value;
        // A step of the wrong sign must not drive the level away from the signal (and
        // past the ends of its range).
        if (level < current)
            level = current;
    } else {
        // Decay steps are negative: with -256, level 0 and value -1000 the level falls to -256,
        // and the value is the floor.
        if (mDecayStep == cMeterDisplayDriverBase::IMMEDIATE_DECAY)
            level = value;
        else
            level = current + mDecayStep > value ? current + mDecayStep : value;
        if (level > current)
            level = current;
    }
    mLevel = static_cast<SWORD>(level);

    if (!mPeakHold) {
        mPeak = mLevel;
        return;
    }
    // The peak is compared with the incoming value, not with mLevel, so it jumps up at once while
    // the level is still climbing.
    if (mPeak < value) {
        mPeak = value;
        mPeakHoldCounter = mPeakHoldTime;
    } else if (mPeakHoldCounter != 0) {
        // With a hold time of 3, the third update without a higher value drops the peak to that
        // value and starts the count again. With 0 the counter is never loaded, so this branch is
        // not entered.
        if (--mPeakHoldCounter == 0) {
            mPeak = value;
            mPeakHoldCounter = mPeakHoldTime;
        }
    }
}

void cMeterNet::MeterValueNoBallistics(cTWNetMessage& message)
{
    // The caller has checked for four bytes. A pending jump stays pending; otherwise the next
    // level with ballistics moves on from the level stored here.
    mLevel = message.GetDataBufferSWORD(0);
    mPeak = message.GetDataBufferSWORD(2);
    mDriver->NewMeterValueLog(mLevel, mPeak);
}

bool cMeterNet::CheckLength(cTWNetMessage const& message, int length) const
{
    if (message.HasBytes(0, length))
        return true;
    TRACE_ERR("Meter \"%s\": message 0x%X too short, length %d", GetName(), message.mMethod, message.GetLength());
    return false;
}

bool cMeterNet::RepeatLastLevel()
{
    if (mLastLevelMethod == 0)
        return false;
    cTWNetMessage& again = mRepeat;
    again.mConnectionId = LOCAL_CONNECTION_ID;
    again.mDestination = GetHandle();
    again.mSource = GetHandle();
    again.mMethod = mLastLevelMethod;
    again.SetLength(mLastLevelLength);
    for (UWORD k = 0; k < mLastLevelLength; ++k)
        again.SetDataBufferUBYTE(mLastLevelData[k], k);
    // Takes the full path, so the ballistics advance one more step and the subscribers are
    // informed again. A kept jump flag jumps again.
    EntrypointMessage(again);
    return true;
}

void cMeterNet::EntrypointMessage(cTWNetMessage& message)
{
    // Only a whole level is kept for a repeat: a message too short for its method is refused
    // below, and repeating it would only refuse it again.
    if ((message.mMethod == cMeterDisplayDriverBase::LEVEL_PARAMETER && message.HasBytes(0, 2)) ||
        (message.mMethod == cMeterDisplayDriverBase::LEVEL_NO_BALLISTICS_PARAMETER && message.HasBytes(0, 4))) {
        mLastLevelMethod = message.mMethod;
        mLastLevelLength = 0;
        // The real length is kept, up to four bytes, so a level sent without its jump flag is also
        // repeated without it.
        while (mLastLevelLength < sizeof mLastLevelData && message.HasBytes(mLastLevelLength, 1)) {
            mLastLevelData[mLastLevelLength] = message.GetDataBufferUBYTE(mLastLevelLength);
            ++mLastLevelLength;
        }
    }
    switch (message.mMethod) {
    case cMeterDisplayDriverBase::LEVEL_PARAMETER:
        if (!CheckLength(message, 2))
            return;
        // Must come before the calculation, which consumes the flag. A zero flag does not cancel a
        // jump already pending.
        if (message.HasBytes(2, 1) && message.GetDataBufferUBYTE(2) != 0)
            mJumpNext = true;
        CalculateNewMeterValues(message.GetDataBufferSWORD(0));
        mDriver->NewMeterValueLog(mLevel, mPeak);
        break;
    case cMeterDisplayDriverBase::LEVEL_NO_BALLISTICS_PARAMETER:
        if (!CheckLength(message, 4))
            return;
        MeterValueNoBallistics(message);
        break;
    case cMeterDisplayDriverBase::ATTACK_STEP_PARAMETER:
        if (!CheckLength(message, 2))
            return;
        mAttackStep = UWORDToGain(message.GetDataBufferUWORD(0));
        // The driver holds its own copy of the step, which this call keeps equal to the one used
        // here.
        mDriver->AttackStepSet(mAttackStep);
        break;
    case cMeterDisplayDriverBase::DECAY_STEP_PARAMETER:
        if (!CheckLength(message, 2))
            return;
        mDecayStep = UWORDToGain(message.GetDataBufferUWORD(0));
        mDriver->DecayStepSet(mDecayStep);
        break;
    case cMeterDisplayDriverBase::PEAK_HOLD_TIME_PARAMETER:
        if (!CheckLength(message, 1))
            return;
        // A countdown already running finishes with its old count; the new time counts from the
        // next load.
        mPeakHoldTime = message.GetDataBufferUBYTE(0);
        break;
    case cMeterDisplayDriverBase::PEAK_HOLD_PARAMETER:
        if (!CheckLength(message, 1))
            return;
        mPeakHold = UBYTEToBool(message.GetDataBufferUBYTE(0));
        break;
    case cMeterDisplayDriverBase::DRIVER_FLAG_PARAMETER:
        if (!CheckLength(message, 1))
            return;
        mDriver->MeterDriverFlag(UBYTEToBool(message.GetDataBufferUBYTE(0)));
        break;
    default:
        cNetObject::EntrypointMessage(message);
        return;
    }
    // Passes on the message as received, with the raw level rather than the computed one. Messages
    // that are too short have returned before this.
    InformOtherObjects(message);
}
