/*
 * Keeps its own copy of a custom IP message and starts a sender for it when the switch enters its
 * activation state.
 */
#include "UnitFirmware/Core/SoftControls/CustomIPMessageSoftSwitch.h"

#include <cstring>

cCustomIPMessageSoftSwitch::cCustomIPMessageSoftSwitch(char const* name, bool activationState,
                                                       sCustomIPMessage const& message)
    : cSoftSwitchControl(name, 0, activationState, false)
{
    std::memcpy(&mMessage, &message, sizeof(mMessage));
    // Ends the address inside its field even when the source filled it.
    mMessage.mAddress[sCustomIPMessage::kAddressLength - 1] = '\0';
}

cCustomIPMessageSoftSwitch::~cCustomIPMessageSoftSwitch() = default;

void cCustomIPMessageSoftSwitch::SwitchStateChanged(bool state)
{
    if (state != mActivationState || mMessage.mLength == 0)
        return;
    mSenders.Start(mMessage);
}
