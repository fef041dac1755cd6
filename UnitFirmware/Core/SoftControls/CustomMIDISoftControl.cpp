/*
 * Holds a short MIDI string and sends it through the control's own value, over a link queued to
 * the MIDI manager, each time the switch enters its activation state.
 */
#include "UnitFirmware/Core/SoftControls/CustomMIDISoftControl.h"

#include "UnitFirmware/Core/SoftControls/SoftControlLinks.h"

#include "TWNet/Core/Trace.h"

#include <cstring>

cCustomMIDISoftControl::cCustomMIDISoftControl(char const* name, bool activationState, UBYTE length,
                                               UBYTE const* bytes)
    : cSoftSwitchControl(name, 1, activationState, false)
{
    // Null bytes are accepted only with length 0. In the refused case mLength keeps its initial 0,
    // so later sends carry no data.
    if (length <= MAX_LENGTH && (bytes || length == 0)) {
        mLength = length;
        if (length)
            memcpy(mBytes, bytes, length);
    } else {
        TRACE_ERR("MIDI string of %d bytes for \"%s\" is too long, sent empty", int(length), GetName());
    }
    CreateAssignments(false);
}

cCustomMIDISoftControl::~cCustomMIDISoftControl() = default;

void cCustomMIDISoftControl::CreateAssignments(bool remove)
{
    nSoftControlLinks::QueueLink(GetName(), VALUE_METHOD, nSoftControlLinks::MIDI_MANAGER, PARAMETER_BASE, false,
                                 false, remove, LinkFailedCallback);
}

void cCustomMIDISoftControl::SwitchStateChanged(bool state)
{
    if (state != mActivationState)
        return;
    // The message is sized to the string, so its length alone tells the receiver how many bytes
    // there are.
    cTWNetMessage m(mLength);
    for (int i = 0; i < mLength; ++i)
        m.SetDataBufferUBYTE(mBytes[i], i);
    InformOwnValue(m);
}
