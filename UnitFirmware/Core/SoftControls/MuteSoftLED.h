#pragma once
// The LED of a mute key: follows the mixer's mute parameter of the same function (synced)
// and shows one colour while muted and another while not.
#include "Common/SoftControlSetting.h"
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"

class cMuteSoftLED : public cSoftLEDControl
{
public:
    cMuteSoftLED(char const* name, char const* ledOwner, UWORD ledParameter, UBYTE unmutedColour, UBYTE mutedColour,
                 cSoftControlSetting::eSoftControlFunction function, UBYTE firstChannel, UBYTE secondChannel);
    ~cMuteSoftLED() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    UBYTE CurrentLEDValue() const override { return mColour; }

    void CreateAssignments(bool remove);

private:
    UBYTE mUnmutedColour;
    UBYTE mMutedColour;
    UBYTE mColour;
    cSoftControlSetting::eSoftControlFunction mFunction;
    UBYTE mFirstChannel;
    UBYTE mSecondChannel;
};
