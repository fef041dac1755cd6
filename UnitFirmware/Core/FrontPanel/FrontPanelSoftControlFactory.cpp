/*
 * Builds the source select and preset select controls from a setting record. IsFrontPanelFunction
 * names the functions handled here and Create has a case for each, so the two must change
 * together. Create returns a new object that nothing here keeps, or null when there is nothing to
 * build.
 */
#include "UnitFirmware/Core/FrontPanel/FrontPanelSoftControlFactory.h"

#include "UnitFirmware/Core/FrontPanel/FrontPanelSceneSelectSwitch.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanelSourceSelectSoftControl.h"

#include "Common/MixerConfiguration.h"
#include "Common/SoftControlSetting.h"
#include "TWNet/Core/Trace.h"

namespace nFrontPanelSoftControls {

bool IsFrontPanelFunction(int function, cFrontPanel const* frontPanel)
{
    (void)frontPanel;
    return function == cSoftControlSetting::ZONE_SOURCE_SELECT || function == cSoftControlSetting::PRESET_SELECT;
}

cSoftSwitchControl* Create(cSoftControlSetting const& setting, char const* name, bool activationState,
                           cMixerConfigurationBase& mixerConfiguration, cFrontPanel* frontPanel,
                           cSarnelSceneHeaderGetter* sceneHeaderGetter, UBYTE frontPanelSlot)
{
    (void)frontPanelSlot;
    switch (setting.GetFunction()) {
    case cSoftControlSetting::ZONE_SOURCE_SELECT: {
        cSoftControlSetting::sZoneControlSourceData const d = setting.GetZoneControlSourceData();
        bool const stereo = mixerConfiguration.IsZoneStereoPair(d.mZone / 2);
        // A stereo pair gets one control, on its even zone. If zones 2 and 3 are a pair, the
        // record for zone 3 yields null and the one for zone 2 is built with stereo set.
        if ((d.mZone % 2 == 1 && stereo) || d.mZone >= mixerConfiguration.GetNumberOfZones())
            return nullptr;
        return new cFrontPanelSourceSelectSoftControl(name, activationState, d.mZone, d.mRangeMinimum, d.mRangeMaximum,
                                                      d.mMinusInfinityMinimum, frontPanel, stereo);
    }
    case cSoftControlSetting::PRESET_SELECT: {
        // The low word is the first scene and the high word the last: 0x00090005 means scenes 5 to
        // 9.
        ULONG const range = setting.GetSceneSelectData();
        return new cFrontPanelSceneSelectSwitch(name, activationState, UWORD(range & 0xFFFF), UWORD(range >> 16),
                                                frontPanel, frontPanel ? sceneHeaderGetter : nullptr);
    }
    default:
        return nullptr;
    }
}

} // namespace nFrontPanelSoftControls
