#pragma once
// "Automatic Mic Mixer": the settings of the unit's automatic mic mixers.
// stand-in: the full automatic mic mixer, which shares the gain among the open inputs, replaces it.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/TWNetTypes.h"

class cFPGAInputProc;
class cMeteringDriverBase;
class cMixerConfigurationBase;
class cNonVolatileStorageManager;

class cAutoMicMixer : public cStandInNetObject
{
public:
    cAutoMicMixer(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
                  cFPGAInputProc* inputProcessor, UBYTE inputs, cMeteringDriverBase* meteringDriver);
    ~cAutoMicMixer() override;
    void NewInputStereo(UBYTE pair, bool stereo) { (void)pair; (void)stereo; }
    void TickEvent() {}
    void SetRecallFilter(bool protect) { cStandInNetObject::SetRecallFilter(protect); }
    cMixerConfigurationBase& GetConfiguration() const { return mConfiguration; }
    UBYTE GetNumberOfInputs() const { return mInputs; }

private:
    cMixerConfigurationBase& mConfiguration;
    UBYTE mInputs;
};
