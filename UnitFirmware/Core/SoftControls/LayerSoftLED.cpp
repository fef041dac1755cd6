/*
 * Shows whether the owner's current layer is the one this LED stands for. The constructor queues a
 * synced link from the owner's layer method to STATE_METHOD, and each layer number arriving there
 * sets the colour and sends it on.
 */
#include "UnitFirmware/Core/SoftControls/LayerSoftLED.h"

#include "UnitFirmware/Core/SoftControls/SoftControlLinks.h"

#include "TWNet/Core/Trace.h"

#include <cstring>

cLayerSoftLED::cLayerSoftLED(char const* name, char const* ledOwner, UWORD ledParameter, char const* layerOwner,
                             UBYTE layer)
    : cSoftLEDControl(name, 2, false, ledOwner, ledParameter), mLayer(layer)
{
    if (layerOwner)
        strncpy(mLayerOwner, layerOwner, MAX_OWNER_NAME_LENGTH);
    CreateAssignments(false);
}

cLayerSoftLED::~cLayerSoftLED() = default;

void cLayerSoftLED::CreateAssignments(bool remove)
{
    nSoftControlLinks::QueueLink(mLayerOwner, nSoftControlLinks::LAYER_METHOD, GetName(), STATE_METHOD, true, false,
                                 remove, LinkFailedCallback);
}

void cLayerSoftLED::EntrypointMessage(cTWNetMessage& message)
{
    // The base class handles the other parameters.
    if (message.mMethod != STATE_METHOD) {
        cSoftLEDControl::EntrypointMessage(message);
        return;
    }
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("Current layer without data for \"%s\"", GetName());
        return;
    }
    // With mLayer 2, an arriving 2 gives white and an arriving 3 gives off; the colour is sent
    // even when unchanged.
    mColour = message.GetDataBufferUBYTE(0) == mLayer ? RGB_LED_WHITE : RGB_LED_OFF;
    InformLEDValue(mColour);
}
