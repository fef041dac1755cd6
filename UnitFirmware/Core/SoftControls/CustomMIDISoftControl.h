#pragma once
// An External Control key: sends a stored MIDI string (at most 49 bytes) into the unit's MIDI
// manager, which takes it as MIDI from off the unit. A longer string is not kept: the key
// then sends an empty message.
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"

class cCustomMIDISoftControl : public cSoftSwitchControl
{
public:
    static constexpr int MAX_LENGTH = 49;

    cCustomMIDISoftControl(char const* name, bool activationState, UBYTE length, UBYTE const* bytes);
    ~cCustomMIDISoftControl() override;

    void SwitchStateChanged(bool state) override;

    void CreateAssignments(bool remove);
    UBYTE GetLength() const { return mLength; }

private:
    UBYTE mLength = 0;
    UBYTE mBytes[MAX_LENGTH] = {0};
};
