#include "UnitFirmware/Core/Mixing/ExpanderReturnMixer.h"

#include "UnitFirmware/Core/FPGAMixer.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"

cExpanderReturnMixer::cExpanderReturnMixer(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
                                           UBYTE mixes)
    : cStandInNetObject("Expander Return Mixer", NUMBER_OF_PARAMETERS, true)
{
    (void)configuration;
    // Per return: crosspoint records (8 bytes a mix), mute flags, on flags.
    AllocateCells(storage, {2});
    for (UWORD r = 0; r < RETURNS; ++r)
        AllocateCells(storage, {size_t(8) * mixes, size_t(mixes), size_t(mixes)});
    AllocateCells(storage, {2});
}

cExpanderReturnMixer::~cExpanderReturnMixer() = default;

cExpanderReturnMixerDriver::cExpanderReturnMixerDriver(cNonVolatileStorageManager& storage, cFPGAMixer* mixer,
                                                       cMixerConfigurationBase& configuration, UBYTE mixes)
    : mMixer(mixer)
{
    mAudioObject = new cExpanderReturnMixer(storage, configuration, mixes);
}

cExpanderReturnMixerDriver::~cExpanderReturnMixerDriver()
{
    DestroyAudioObject();
}
