#include "UnitFirmware/Core/MIDI/MIDISoftControlManager.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"

cMIDISoftControlManager::cMIDISoftControlManager(char const* name, cNonVolatileStorageManager& storage,
                                                 cMixerConfigurationBase& mixerConfiguration)
    : cSoftControlRecordsStandIn(name, {20, SENTINEL_BEGINNING, SENTINEL_END, SOFT_CONTROLS, false, false, 0, false},
                                 storage, mixerConfiguration)
{
    // MIDI soft controls have no recall-safe flags: a scene recall sets every record.
    for (int i = 0; i < SOFT_CONTROLS; ++i)
        SetSwitchRecallSafe(i, false);
}

void cMIDISoftControlManager::MIDISoftControlRxed(UBYTE number)
{
    // The soft switches that a record would make are not part of this build.
    (void)number;
}
