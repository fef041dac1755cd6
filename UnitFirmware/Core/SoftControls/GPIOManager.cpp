#include "UnitFirmware/Core/SoftControls/GPIOManager.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/TWNetMessage.h"

#include <cstdio>

cGPIOManager::cGPIOManager(char const* name, cNonVolatileStorageManager& storage,
                           cMixerConfigurationBase& mixerConfiguration)
    : cSoftControlRecordsStandIn(name, {10, SENTINEL_BEGINNING, SENTINEL_END, 2, true, true, 4, false}, storage,
                                 mixerConfiguration)
{
    char gpi[16];
    char gpo[16];
    for (int i = 0; i < 2; ++i) {
        std::snprintf(gpi, sizeof(gpi), "GPI %02d", i + 1);
        QueueLink(gpi, PARAMETER_BASE, GetName(), UWORD(PARAMETER_BASE + i), false);
    }
    for (int i = 0; i < 2; ++i) {
        std::snprintf(gpo, sizeof(gpo), "GPO %02d", i + 1);
        QueueLink(GetName(), UWORD(PARAMETER_BASE + 2 + i), gpo, PARAMETER_BASE, false);
    }
}

void cGPIOManager::SetSceneFilters(bool const* switchFlags, bool const* ledFlags)
{
    for (int i = 0; i < 2; ++i) {
        if (switchFlags)
            SetSwitchRecallSafe(i, switchFlags[i]);
        if (ledFlags)
            SetLEDRecallSafe(i, ledFlags[i]);
    }
}
