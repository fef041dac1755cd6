#include "UnitFirmware/Core/Mixing/Mixer.h"

cMixer::cMixer(cMixerDriver* driver, cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
               UBYTE inputs, UBYTE mixes, cMultiPriorityDucker* ducker)
    : cStandInNetObject("Mixer", 33504, true), mDriver(driver), mConfiguration(configuration), mDucker(ducker)
{
    // Input records, zone records, group gains and mutes, between the two sentinels.
    AllocateCells(storage, {2, size_t(2730) * inputs, size_t(48) * mixes, 256, 32, 2});
}

cMixer::~cMixer() = default;

cMixerDriver::cMixerDriver(cFPGAMixer* mixer, cFPGAMixProc* mixProcessor, cNonVolatileStorageManager& storage,
                           cMixerConfigurationBase& configuration, UBYTE inputs, UBYTE mixes,
                           cMultiPriorityDucker* ducker)
    : mFPGAMixer(mixer), mMixProcessor(mixProcessor)
{
    mAudioObject = new cMixer(this, storage, configuration, inputs, mixes, ducker);
}

cMixerDriver::~cMixerDriver()
{
    DestroyAudioObject();
}

cMixer* cMixerDriver::GetMixer() const
{
    return static_cast<cMixer*>(mAudioObject);
}
