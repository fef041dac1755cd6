#pragma once
// "Source Select Controller %02d".
// stand-in: the full source selector, which switches the zone's source in the mixer, replaces it.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cMixerConfigurationBase;
class cNonVolatileStorageManager;
class cUnitMIDIManager;

class cSourceSelectorController : public cStandInNetObject
{
public:
    cSourceSelectorController(char const* name, cNonVolatileStorageManager& storage, UBYTE zone,
                              cMixerConfigurationBase& configuration);
    ~cSourceSelectorController() override;

    void NewMixerConfiguration() {}
    void MIDISetSource(UBYTE source);
    void MIDIGetSourceSelectorSettings() {}
    void SetMIDIManager(cUnitMIDIManager* manager) { mMIDIManager = manager; }
    void SetRecallFilter(bool protect) { cStandInNetObject::SetRecallFilter(protect); }
    UBYTE GetZone() const { return mZone; }
    cMixerConfigurationBase& GetConfiguration() const { return mConfiguration; }
    cUnitMIDIManager* GetMIDIManager() const { return mMIDIManager; }

private:
    UBYTE mZone;
    cMixerConfigurationBase& mConfiguration;
    cUnitMIDIManager* mMIDIManager = nullptr;
};
