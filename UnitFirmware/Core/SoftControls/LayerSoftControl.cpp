/*
 * Sends a fixed layer number, as one byte, to the key's owner when the switch reaches its
 * activation state. The link that carries it is queued at construction.
 */
#include "UnitFirmware/Core/SoftControls/LayerSoftControl.h"

#include "UnitFirmware/Core/SoftControls/SoftControlLinks.h"

#include <cstring>

cLayerSoftControl::cLayerSoftControl(char const* name, bool activationState, char const* layerOwnerName, UBYTE layer)
    : cSoftSwitchControl(name, 1, activationState, false), mLayer(layer)
{
    // Copies at most 63 characters into a zeroed 64-byte field, so the name stays terminated.
    if (layerOwnerName)
        strncpy(mLayerOwnerName, layerOwnerName, MAX_OWNER_NAME_LENGTH);
    CreateAssignments(false);
}

cLayerSoftControl::~cLayerSoftControl() = default;

void cLayerSoftControl::CreateAssignments(bool remove)
{
    nSoftControlLinks::QueueLink(GetName(), VALUE_METHOD, mLayerOwnerName, nSoftControlLinks::LAYER_METHOD, false,
                                 false, remove, LinkFailedCallback);
}

void cLayerSoftControl::SwitchStateChanged(bool state)
{
    // The opposite edge sends nothing, so a press and its release select the layer once.
    if (state != mActivationState)
        return;
    cTWNetMessage m(1);
    m.SetDataBufferUBYTE(mLayer, 0);
    InformOwnValue(m);
}
