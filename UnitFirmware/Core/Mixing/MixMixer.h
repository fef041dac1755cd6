#pragma once
// "Mix Mixer": the zone send matrix (every mix into every mix) and its driver.
// stand-in: the full send matrix, which programs the FPGA mixer's mix sends, replaces it.
#include "UnitFirmware/Core/StandInNetObject.h"

#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetTypes.h"

class cFPGAMixer;
class cMixerConfigurationBase;
class cMultiPriorityDucker;
class cNonVolatileStorageManager;

class cMixMixer : public cStandInNetObject
{
public:
    cMixMixer(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration, UBYTE mixes,
              cMultiPriorityDucker* ducker);
    ~cMixMixer() override;
    cMixerConfigurationBase& GetConfiguration() const { return mConfiguration; }
    cMultiPriorityDucker* GetDucker() const { return mDucker; }

private:
    cMixerConfigurationBase& mConfiguration;
    cMultiPriorityDucker* mDucker;
};

class cMixMixerDriver : public cAudioDriver
{
public:
    cMixMixerDriver(cNonVolatileStorageManager& storage, cFPGAMixer* mixer, cMixerConfigurationBase& configuration,
                    UBYTE mixes, cMultiPriorityDucker* ducker);
    ~cMixMixerDriver() override;

    void MixerConfigurationChanged() {}
    void ZoneStereoChanged(UBYTE pair) { (void)pair; }
    void SetRecallFilters(cUnitSceneSafesOrRecallFilter const& filter) { mFilter = &filter; }
    cMixMixer* GetMixMixer() const;
    cFPGAMixer* GetFPGAMixer() const { return mFPGAMixer; }

private:
    cFPGAMixer* mFPGAMixer;
    cUnitSceneSafesOrRecallFilter const* mFilter = nullptr;
};
