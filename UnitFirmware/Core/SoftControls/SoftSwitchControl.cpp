/*
 * Gives a soft key handlers that do nothing, so a derived key overrides just the events it acts
 * on, and sends a key's own value to whatever is linked to it.
 */
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"

cSoftSwitchControl::cSoftSwitchControl(char const* name, UWORD numberOfParameters, bool activationState, bool scan)
    : cNetObject(name, numberOfParameters, scan), mActivationState(activationState)
{
}

cSoftSwitchControl::~cSoftSwitchControl()
{
    Unregister();
}

void cSoftSwitchControl::SwitchStateChanged(bool) {}

void cSoftSwitchControl::UpSwitchStateChanged(bool) {}

void cSoftSwitchControl::DownSwitchStateChanged(bool) {}

bool cSoftSwitchControl::SelSwitchStateChanged(bool)
{
    // Without an override the key gives the screen back at once.
    return true;
}

bool cSoftSwitchControl::ScreenControl(bool)
{
    return false;
}

void cSoftSwitchControl::NewSceneHeader(UWORD) {}

void cSoftSwitchControl::LinkFailedCallback(sParameterLinkingCommand*) {}

// Overwrites the method, connection and source of the caller's message; its data goes out as
// filled in.
void cSoftSwitchControl::InformOwnValue(cTWNetMessage& message)
{
    message.mMethod = VALUE_METHOD;
    message.mConnectionId = INVALID_CONNECTION_ID;
    message.mSource = GetHandle();
    InformOtherObjects(message);
}
