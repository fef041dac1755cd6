#pragma once
// "GPIO Manager": GPI 1-2 press and release records, GPO 1-2 LED records.
// stand-in: the full GPIO manager, which reads the GPIs and drives the GPOs, replaces it.

#include "UnitFirmware/Core/SoftControls/SoftControlRecordsStandIn.h"

#include "TWNet/Core/TWNetTypes.h"

class cMixerConfigurationBase;
class cNonVolatileStorageManager;

class cGPIOManager : public cSoftControlRecordsStandIn
{
public:
    static constexpr UWORD SENTINEL_BEGINNING = 5034;
    static constexpr UWORD SENTINEL_END = 5195;

    cGPIOManager(char const* name, cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration);

    // Two switch flags and two LED flags.
    void SetSceneFilters(bool const* switchFlags, bool const* ledFlags);
};
