#include "UnitFirmware/Core/SoftControls/UnitSoftControlSetting.h"

#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"

// The families are being written: until then no record yields an object.
cSoftSwitchControl* cUnitSoftControlSetting::CreateSoftControl(char const*, bool, char const*, cMixerConfigurationBase&,
                                                               cFrontPanel*, cSarnelSceneHeaderGetter*, UBYTE) const
{
    return nullptr;
}

cSoftLEDControl* cUnitSoftControlSetting::CreateSoftLED(char const*, char const*, char const*, UWORD,
                                                        cMixerConfigurationBase&) const
{
    return nullptr;
}

bool cUnitSoftControlSetting::ValidateSoftControl(cMixerConfigurationBase&, UBYTE, UBYTE) const
{
    return true;
}
