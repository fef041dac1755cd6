#pragma once
// The LED of a paging key: follows the crosspoint mute its paging switch sends (synced) and
// is green while paging is on.
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"

class cPagingSoftLED : public cSoftLEDControl
{
public:
    cPagingSoftLED(char const* name, char const* pagingSwitchName, char const* ledOwner, UWORD ledParameter);
    ~cPagingSoftLED() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    UBYTE CurrentLEDValue() const override { return mColour; }

    void CreateAssignments(bool remove);

private:
    static constexpr int MAX_SWITCH_NAME_LENGTH = 63;

    char mPagingSwitch[MAX_SWITCH_NAME_LENGTH + 1] = {0};
    UBYTE mColour = RGB_LED_OFF;
};
