/*
 * Key edges switch mActive, and the crosspoint mute derived from it goes out over one link per
 * chosen zone. mHoldCount, loaded by the press that turns paging on and run down by ActionTick,
 * decides at the release whether paging latches. Mutes that come back over the same links are
 * answered with a new unmute while paging is on.
 */
#include "UnitFirmware/Core/SoftControls/PagingSoftControl.h"

#include "UnitFirmware/Core/SoftControls/SoftControlLinks.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cstring>

cPagingSoftControl::cPagingSoftControl(char const* name, bool activationState, UBYTE input,
                                       bool const (&zones)[cSoftControlSetting::kZones])
    : cSoftSwitchControl(name, 1, activationState, true), mInput(input)
{
    memcpy(mZones, zones, sizeof(mZones));
    CreateAssignments(false);
}

cPagingSoftControl::~cPagingSoftControl() = default;

void cPagingSoftControl::CreateAssignments(bool remove)
{
    for (int z = 0; z < cSoftControlSetting::kZones; ++z) {
        if (!mZones[z])
            continue;
        nSoftControlLinks::sMixerParameter const p = nSoftControlLinks::CrosspointMuteParameter(mInput, UBYTE(z));
        // An invalid parameter ends the whole loop, so the zones after it are not linked either.
        if (!p.IsValid()) {
            TRACE_ERR("Paging input %d of \"%s\" has no crosspoints", int(mInput), GetName());
            return;
        }
        // The key is the source, yet the link runs both ways so that mutes made elsewhere reach
        // EntrypointMessage.
        nSoftControlLinks::QueueLink(GetName(), VALUE_METHOD, p.object, p.method, false, true, remove,
                                     LinkFailedCallback);
    }
}

// Both edges count here, so mActivationState is not consulted. Released after 5 ticks, the count
// is 16 - 5 = 11 and paging stays on; after 16 ticks it is 0 and the release ends paging. When the
// press itself turned paging off, the release leaves it off in either branch.
void cPagingSoftControl::SwitchStateChanged(bool state)
{
    if (state) {
        if (mActive) {
            mActive = false;
        } else {
            mActive = true;
            mHoldCount = HOLD_TICKS;
        }
    } else if (mHoldCount == 0) {
        mActive = false;
    } else {
        return;   // a short press: paging stays on
    }
    ControlXPointMutes();
}

void cPagingSoftControl::ActionTick()
{
    // Stopping at 0 keeps the unsigned count from wrapping to 255, which would make a long hold
    // look like a short press.
    if (mActive && mHoldCount > 0)
        --mHoldCount;
}

void cPagingSoftControl::ControlXPointMutes()
{
    cTWNetMessage m(1);
    m.SetDataBufferUBYTE(CrosspointMute(), 0);
    InformOwnValue(m);
}

void cPagingSoftControl::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                         UWORD sourceMethod)
{
    if (sourceMethod != VALUE_METHOD) {
        cSoftSwitchControl::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    // Gives a single receiver the current mute, worked out from mActive at this moment, instead of
    // informing all the linked crosspoints.
    mSystemMessage.SetLength(1);
    mSystemMessage.SetDataBufferUBYTE(CrosspointMute(), 0);
    mSystemMessage.mConnectionId = connectionId;
    mSystemMessage.mDestination = handle;
    mSystemMessage.mMethod = destinationMethod;
    mSystemMessage.mSource = GetHandle();
    SyscallSendMessage(mSystemMessage);
}

// A returning unmute (0) triggers nothing, so answering a mute does not set off a further answer.
void cPagingSoftControl::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod != VALUE_METHOD) {
        cSoftSwitchControl::EntrypointMessage(message);
        return;
    }
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("Crosspoint mute without data for \"%s\"", GetName());
        return;
    }
    // Paging keeps its crosspoints open against whatever else mutes them.
    if (mActive && UBYTEToBool(message.GetDataBufferUBYTE(0)))
        ControlXPointMutes();
}
