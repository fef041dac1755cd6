#pragma once
// A mute key: toggles, sets or clears the mute of an input, a zone, a control group, an
// input-to-zone crosspoint or a zone-to-zone send. Its parameter 0x1000 is linked both ways,
// with sync, to the mixer's mute parameter, so it always holds the mute as the mixer has it
// and a press sends the new state straight back.
#include "Common/SoftControlSetting.h"
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"

class cMuteSoftControl : public cSoftSwitchControl
{
public:
    cMuteSoftControl(char const* name, bool activationState, cSoftControlSetting::eSoftControlFunction function,
                     cSoftControlSetting::eMuteType muteType, UBYTE firstChannel, UBYTE secondChannel);
    ~cMuteSoftControl() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void SwitchStateChanged(bool state) override;

    void CreateAssignments(bool remove);
    bool IsMuted() const { return mMuted; }

private:
    cSoftControlSetting::eSoftControlFunction mFunction;
    cSoftControlSetting::eMuteType mMuteType;
    UBYTE mFirstChannel;
    UBYTE mSecondChannel;
    bool mMuted = false;
};
