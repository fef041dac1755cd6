#pragma once
// "level Sensing Soft Switch Manager": ten channels, each a press, a release and an LED record.
// stand-in: the full manager, which switches on the sensed input levels, replaces it.

#include "UnitFirmware/Core/SoftControls/SoftControlRecordsStandIn.h"

#include "Common/SoftControlSetting.h"
#include "TWNet/Core/TWNetTypes.h"

class cMixerConfigurationBase;
class cNonVolatileStorageManager;

class cLevelSensingSoftSwitches : public cSoftControlRecordsStandIn
{
public:
    static constexpr int CHANNELS = 10;
    static constexpr UWORD SENTINEL_BEGINNING = 9146;
    static constexpr UWORD SENTINEL_END = 13675;
    static constexpr UWORD FIRST_LED_STATE_PARAMETER = 30;   // 4126-4135

    cLevelSensingSoftSwitches(char const* name, cNonVolatileStorageManager& storage,
                              cMixerConfigurationBase& mixerConfiguration);

    void CreateSoftSwitches() {}
    void CreateSoftLEDs() {}
    // Ten recall-safe flags, channel 1 first.
    void SetPresetFilters(bool const* flags);
    // The LED record a new store gives channel c (0-9): level sensing of input c.
    static cSoftControlSetting DefaultLEDRecord(int channel);
};
