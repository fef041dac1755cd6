#pragma once
// "Ambient Noise Compensator %02d": a zone's noise compensator settings.
// stand-in: the full compensator, which follows its sense microphones and sets the zone's gain, replaces it.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cMixerConfigurationBase;
class cNonVolatileStorageManager;

class cAmbientNoiseCompensator : public cStandInNetObject
{
public:
    cAmbientNoiseCompensator(char const* name, cNonVolatileStorageManager& storage, UBYTE zone,
                             cMixerConfigurationBase& configuration);
    ~cAmbientNoiseCompensator() override;
    void ValidateSettings() {}
    void SetRecallFilter(bool protect) { cStandInNetObject::SetRecallFilter(protect); }
    UBYTE GetZone() const { return mZone; }
    cMixerConfigurationBase& GetConfiguration() const { return mConfiguration; }

private:
    UBYTE mZone;
    cMixerConfigurationBase& mConfiguration;
};
