/*
 * Turns a stream of meter levels into an on/off LED state with two thresholds and a hold counted
 * in meter updates. The constructor picks the meter and queues the link; each update then passes
 * through EntrypointMessage and the length check to Level, which alone changes the state.
 */
#include "UnitFirmware/Core/SoftControls/LevelSensingSoftLED.h"

#include "UnitFirmware/Core/SoftControls/SoftControlLinks.h"

#include "TWNet/Core/Trace.h"

namespace {

bool IsZoneMeter(eMeterType type) { return type >= METER_TYPE_ZONE_9 && type <= METER_TYPE_ZONE_POST_LIMITER; }

} // namespace

cLevelSensingSoftLED::cLevelSensingSoftLED(char const* name, char const* ledOwner, UWORD ledParameter,
                                           eMeterType meterType, UBYTE meterIndex, SWORD onLevel, SWORD offLevel,
                                           UWORD hold, UBYTE numberOfZones)
    : cSoftLEDControl(name, 2, false, ledOwner, ledParameter), mOnLevel(onLevel), mOffLevel(offLevel), mHold(hold),
      mHoldCount(hold)
{
    // A zone the unit lacks leaves mMeterMethod at 0, which CreateAssignments takes as no meter to
    // link.
    if (IsZoneMeter(meterType) && meterIndex >= numberOfZones)
        TRACE_ERR("Level sensing on zone meter %d of zone %d: the unit has %d zones", int(meterType), int(meterIndex),
                  int(numberOfZones));
    else
        mMeterMethod = GetMeteringParameter(meterType, meterIndex);
    CreateAssignments(false);
}

cLevelSensingSoftLED::~cLevelSensingSoftLED() = default;

void cLevelSensingSoftLED::CreateAssignments(bool remove)
{
    if (mMeterMethod == 0)
        return;
    nSoftControlLinks::QueueLink(nSoftControlLinks::METERING_REPEATER, mMeterMethod, GetName(), STATE_METHOD, false,
                                 false, remove, LinkFailedCallback);
}

void cLevelSensingSoftLED::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod != STATE_METHOD) {
        cSoftLEDControl::EntrypointMessage(message);
        return;
    }
    LevelSensingMeterLevel(message);
}

void cLevelSensingSoftLED::LevelSensingMeterLevel(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, 2)) {
        TRACE_ERR("Meter level of %d bytes for \"%s\" dropped", int(message.GetLength()), GetName());
        return;
    }
    Level(message.GetDataBufferSWORD(0));
}

void cLevelSensingSoftLED::Level(SWORD level)
{
    if (level >= mOnLevel) {
        if (mState != 1) {
            mState = 1;
            InformLEDValue(mState);
        }
        // Each update at or above the on level restarts the whole hold, even when the LED is
        // already lit.
        mHoldCount = mHold;
        mBelowOff = false;
        return;
    }
    // Once set, this lasts until the on level returns, so a later level between the two thresholds
    // still counts the hold down.
    if (level < mOffLevel)
        mBelowOff = true;
    if (!mBelowOff)
        return;
    // With a hold of 2, the first update below the off level takes the count to 1, the second to
    // 0, and the third turns the LED off. A hold of 0 turns it off on the first.
    if (mHoldCount > 0) {
        --mHoldCount;
    } else if (mState == 1) {
        mState = 0;
        InformLEDValue(mState);
    }
}
