#pragma once
// A paging key: opens one microphone input to a set of zones by unmuting its crosspoints.
// A short press latches paging on until the next press; a press held longer than 16 action
// ticks (320 ms) talks only while it is held. While paging is on, a crosspoint that someone
// else mutes is opened again at once. The state lives only here: a key made again starts
// off and opens nothing.
#include "Common/SoftControlSetting.h"
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"

class cPagingSoftControl : public cSoftSwitchControl
{
public:
    static constexpr UBYTE HOLD_TICKS = 16;

    cPagingSoftControl(char const* name, bool activationState, UBYTE input, bool const (&zones)[cSoftControlSetting::kZones]);
    ~cPagingSoftControl() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;
    void SwitchStateChanged(bool state) override;

    void CreateAssignments(bool remove);
    // Sends the crosspoint mute of the current state to every linked crosspoint.
    void ControlXPointMutes();

    bool IsActive() const { return mActive; }
    UBYTE GetHoldCount() const { return mHoldCount; }
    // 0 while paging is on, 1 while it is off.
    UBYTE CrosspointMute() const { return mActive ? 0 : 1; }

private:
    UBYTE mInput;
    bool mZones[cSoftControlSetting::kZones];
    bool mActive = false;
    UBYTE mHoldCount = 0;
};
