#include "UnitFirmware/Core/SoftControls/LevelSensingSoftSwitches.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"

cLevelSensingSoftSwitches::cLevelSensingSoftSwitches(char const* name, cNonVolatileStorageManager& storage,
                                                     cMixerConfigurationBase& mixerConfiguration)
    : cSoftControlRecordsStandIn(name, {40, SENTINEL_BEGINNING, SENTINEL_END, CHANNELS, true, true, 0, false},
                                 storage, mixerConfiguration)
{
    if (WasFreshStore())
        for (int c = 0; c < CHANNELS; ++c)
            SetRecord(LEDRecord(c), DefaultLEDRecord(c));
}

cSoftControlSetting cLevelSensingSoftSwitches::DefaultLEDRecord(int channel)
{
    cSoftControlSetting::sLevelSensingData data{};
    data.mMeterType = 2;
    data.mChannel = UBYTE(channel);
    data.mOnThreshold = -4608;
    data.mOffThreshold = -7680;
    data.mHold = 50;
    cSoftControlSetting setting;
    setting.SetLevelSensing(data);
    return setting;
}

void cLevelSensingSoftSwitches::SetPresetFilters(bool const* flags)
{
    if (flags == nullptr)
        return;
    for (int c = 0; c < CHANNELS; ++c) {
        SetSwitchRecallSafe(c, flags[c]);
        SetLEDRecallSafe(c, flags[c]);
    }
}
