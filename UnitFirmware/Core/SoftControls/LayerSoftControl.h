#pragma once
// A layer key: sends its layer to the owner of the key (a controller manager's current-layer
// parameter 0x1005), which switches what its keys and controls do. The owner checks the
// layer against the layers it has.
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"

class cLayerSoftControl : public cSoftSwitchControl
{
public:
    static constexpr int MAX_OWNER_NAME_LENGTH = 63;

    cLayerSoftControl(char const* name, bool activationState, char const* layerOwnerName, UBYTE layer);
    ~cLayerSoftControl() override;

    void SwitchStateChanged(bool state) override;

    void CreateAssignments(bool remove);
    UBYTE GetLayer() const { return mLayer; }
    char const* GetLayerOwnerName() const { return mLayerOwnerName; }

private:
    char mLayerOwnerName[MAX_OWNER_NAME_LENGTH + 1] = {0};
    UBYTE mLayer;
};
