#include "UnitFirmware/Core/SoftControls/UnitSoftControlSetting.h"

#include "UnitFirmware/Core/FrontPanel/FrontPanelSoftControlFactory.h"
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"

// The families are being written: until then no record yields an object.
cSoftSwitchControl* cUnitSoftControlSetting::CreateSoftControl(char const* name, bool activationState, char const*,
                                                               cMixerConfigurationBase& mixerConfiguration,
                                                               cFrontPanel* frontPanel,
                                                               cSarnelSceneHeaderGetter* sceneHeaderGetter,
                                                               UBYTE frontPanelSlot) const
{
    if (nFrontPanelSoftControls::IsFrontPanelFunction(GetFunction(), frontPanel))
        return nFrontPanelSoftControls::Create(*this, name, activationState, mixerConfiguration, frontPanel,
                                               sceneHeaderGetter, frontPanelSlot);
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
