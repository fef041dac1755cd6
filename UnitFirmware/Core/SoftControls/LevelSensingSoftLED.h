#pragma once
// An LED that lights while a meter is loud: on at once when a meter update reaches the on
// level; off only after the level has fallen below the off level and then `hold` further
// updates have come without the on level (between the two levels the state is kept). It
// follows one meter of the unit's "Metering Repeater" (not synced: it waits for the next
// update) and sends its state, 0 or 1, only when it changes. The level-sensing manager takes
// every change as a press or a release.
#include "Common/MeteringRepeater.h"
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"

class cLevelSensingSoftLED : public cSoftLEDControl
{
public:
    cLevelSensingSoftLED(char const* name, char const* ledOwner, UWORD ledParameter, eMeterType meterType,
                         UBYTE meterIndex, SWORD onLevel, SWORD offLevel, UWORD hold, UBYTE numberOfZones);
    ~cLevelSensingSoftLED() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    UBYTE CurrentLEDValue() const override { return mState; }

    void CreateAssignments(bool remove);
    void LevelSensingMeterLevel(cTWNetMessage const& message);
    // The meter parameter followed, 0 when the LED follows none.
    UWORD GetMeterMethod() const { return mMeterMethod; }

private:
    void Level(SWORD level);

    UWORD mMeterMethod = 0;
    UBYTE mState = 0;
    SWORD mOnLevel;
    SWORD mOffLevel;
    UWORD mHold;
    UWORD mHoldCount;
    bool mBelowOff = false;
};
