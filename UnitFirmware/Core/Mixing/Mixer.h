#pragma once
// "Mixer": the zone mixer (crosspoints of every input into every zone) and its driver.
// stand-in: the full zone mixer, which programs the FPGA mixer's crosspoints, replaces it.
#include "UnitFirmware/Core/StandInNetObject.h"

#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetTypes.h"

class cFPGAMixer;
class cFPGAMixProc;
class cMixerConfigurationBase;
class cMultiPriorityDucker;
class cNonVolatileStorageManager;
class cMixerDriver;

class cMixer : public cStandInNetObject
{
public:
    cMixer(cMixerDriver* driver, cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
           UBYTE inputs, UBYTE mixes, cMultiPriorityDucker* ducker);
    ~cMixer() override;

    void InputStereoChanged(UBYTE pair) { (void)pair; }
    void ZoneStereoChanged(UBYTE pair) { (void)pair; }
    void SetRecallFilters(cUnitSceneSafesOrRecallFilter const& filter) { mFilter = &filter; }
    cMixerDriver* GetDriver() const { return mDriver; }
    cMixerConfigurationBase& GetConfiguration() const { return mConfiguration; }
    cMultiPriorityDucker* GetDucker() const { return mDucker; }

private:
    cMixerDriver* mDriver;
    cMixerConfigurationBase& mConfiguration;
    cMultiPriorityDucker* mDucker;
    cUnitSceneSafesOrRecallFilter const* mFilter = nullptr;
};

class cMixerDriver : public cAudioDriver
{
public:
    // Builds the "Mixer" object as well.
    cMixerDriver(cFPGAMixer* mixer, cFPGAMixProc* mixProcessor, cNonVolatileStorageManager& storage,
                 cMixerConfigurationBase& configuration, UBYTE inputs, UBYTE mixes, cMultiPriorityDucker* ducker);
    ~cMixerDriver() override;
    cMixer* GetMixer() const;
    cFPGAMixer* GetFPGAMixer() const { return mFPGAMixer; }
    cFPGAMixProc* GetMixProcessor() const { return mMixProcessor; }

private:
    cFPGAMixer* mFPGAMixer;
    cFPGAMixProc* mMixProcessor;
};
