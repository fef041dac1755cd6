#pragma once
// The LED of a layer key: follows its owner's current layer (synced) and is white while that
// layer is its own.
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"

class cLayerSoftLED : public cSoftLEDControl
{
public:
    cLayerSoftLED(char const* name, char const* ledOwner, UWORD ledParameter, char const* layerOwner, UBYTE layer);
    ~cLayerSoftLED() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    UBYTE CurrentLEDValue() const override { return mColour; }

    void CreateAssignments(bool remove);

private:
    static constexpr int MAX_OWNER_NAME_LENGTH = 63;

    char mLayerOwner[MAX_OWNER_NAME_LENGTH + 1] = {0};
    UBYTE mLayer;
    UBYTE mColour = RGB_LED_OFF;
};
