/*
 * Turns the key edge that matches the activation state into a mute value and sends it over the
 * link that the constructor queues to the mixer's mute parameter. Values arriving on that link
 * overwrite the same mMuted flag, so a toggle works from the last state heard or sent.
 */
#include "UnitFirmware/Core/SoftControls/MuteSoftControl.h"

#include "UnitFirmware/Core/SoftControls/SoftControlLinks.h"

#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

cMuteSoftControl::cMuteSoftControl(char const* name, bool activationState,
                                   cSoftControlSetting::eSoftControlFunction function,
                                   cSoftControlSetting::eMuteType muteType, UBYTE firstChannel, UBYTE secondChannel)
    : cSoftSwitchControl(name, 1, activationState, false), mFunction(function), mMuteType(muteType),
      mFirstChannel(firstChannel), mSecondChannel(secondChannel)
{
    CreateAssignments(false);
}

cMuteSoftControl::~cMuteSoftControl() = default;

void cMuteSoftControl::CreateAssignments(bool remove)
{
    nSoftControlLinks::sMixerParameter const p =
        nSoftControlLinks::MuteParameter(mFunction, mFirstChannel, mSecondChannel);
    // A function without a mute parameter leaves the key without this link; the key still exists
    // and still flips mMuted on a press.
    if (!p.IsValid()) {
        TRACE_ERR("Unknown MuteFunctionType = %d", int(mFunction));
        return;
    }
    nSoftControlLinks::QueueLink(p.object, p.method, GetName(), VALUE_METHOD, true, true, remove, LinkFailedCallback);
}

void cMuteSoftControl::SwitchStateChanged(bool state)
{
    // The opposite edge is dropped here; otherwise one press and release would toggle twice and
    // end where it began.
    if (state != mActivationState)
        return;
    switch (mMuteType) {
    case cSoftControlSetting::MUTE_TOGGLE: mMuted = !mMuted; break;
    case cSoftControlSetting::MUTE_SET_ON: mMuted = true; break;
    default: mMuted = false; break;
    }
    cTWNetMessage m(1);
    m.SetDataBufferUBYTE(mMuted ? 1 : 0, 0);
    InformOwnValue(m);
}

void cMuteSoftControl::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod != VALUE_METHOD) {
        cSoftSwitchControl::EntrypointMessage(message);
        return;
    }
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("Mute state without data for \"%s\"", GetName());
        return;
    }
    // The value is only stored: informing from here would send the mixer's own state back to it.
    mMuted = UBYTEToBool(message.GetDataBufferUBYTE(0));
}
