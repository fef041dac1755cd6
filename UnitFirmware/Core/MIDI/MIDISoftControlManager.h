#pragma once
// "MIDI Soft Control Manager": twenty records pressed by MIDI.
// stand-in: the full manager, which builds the soft controls from the records, replaces it.

#include "UnitFirmware/Core/SoftControls/SoftControlRecordsStandIn.h"

#include "TWNet/Core/TWNetTypes.h"

class cMixerConfigurationBase;
class cNonVolatileStorageManager;

class cMIDISoftControlManager : public cSoftControlRecordsStandIn
{
public:
    static constexpr int SOFT_CONTROLS = 20;
    static constexpr UWORD SENTINEL_BEGINNING = 5034;
    static constexpr UWORD SENTINEL_END = 5195;

    cMIDISoftControlManager(char const* name, cNonVolatileStorageManager& storage,
                            cMixerConfigurationBase& mixerConfiguration);

    void MIDISoftControlRxed(UBYTE number);
};
