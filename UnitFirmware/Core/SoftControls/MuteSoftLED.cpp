/*
 * Receives mute states from one mixer parameter, picks one of two colours for each and passes it
 * on as the LED value. The chosen colour stays in mColour, so CurrentLEDValue can answer between
 * messages.
 */
#include "UnitFirmware/Core/SoftControls/MuteSoftLED.h"

#include "UnitFirmware/Core/SoftControls/SoftControlLinks.h"

#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

// The colour starts as the unmuted one, which is what CurrentLEDValue gives until the first mute
// state arrives.
cMuteSoftLED::cMuteSoftLED(char const* name, char const* ledOwner, UWORD ledParameter, UBYTE unmutedColour,
                           UBYTE mutedColour, cSoftControlSetting::eSoftControlFunction function, UBYTE firstChannel,
                           UBYTE secondChannel)
    : cSoftLEDControl(name, 2, false, ledOwner, ledParameter), mUnmutedColour(unmutedColour),
      mMutedColour(mutedColour), mColour(unmutedColour), mFunction(function), mFirstChannel(firstChannel),
      mSecondChannel(secondChannel)
{
    CreateAssignments(false);
}

cMuteSoftLED::~cMuteSoftLED() = default;

void cMuteSoftLED::CreateAssignments(bool remove)
{
    nSoftControlLinks::sMixerParameter const p =
        nSoftControlLinks::MuteParameter(mFunction, mFirstChannel, mSecondChannel);
    if (!p.IsValid()) {
        TRACE_ERR("Unknown MuteFunctionType = %d", int(mFunction));
        return;
    }
    // The mixer parameter is the source and the link runs one way, so the LED follows the mute and
    // does not write it.
    nSoftControlLinks::QueueLink(p.object, p.method, GetName(), STATE_METHOD, true, false, remove, LinkFailedCallback);
}

void cMuteSoftLED::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod != STATE_METHOD) {
        cSoftLEDControl::EntrypointMessage(message);
        return;
    }
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("Mute state without data for \"%s\"", GetName());
        return;
    }
    // The colour is sent for each state received, even when it is the same as before.
    mColour = UBYTEToBool(message.GetDataBufferUBYTE(0)) ? mMutedColour : mUnmutedColour;
    InformLEDValue(mColour);
}
