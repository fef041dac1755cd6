#include "UnitFirmware/Core/Mixing/MixMixer.h"

#include <vector>

namespace {
constexpr SLONG SEND_GAIN_OFF = -32767;
} // namespace

cMixMixer::cMixMixer(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration, UBYTE mixes,
                     cMultiPriorityDucker* ducker)
    : cStandInNetObject("Mix Mixer", 20480, true), mConfiguration(configuration), mDucker(ducker)
{
    std::vector<size_t> cells;
    std::vector<sStandInBinding> defaults;
    for (UWORD s = 0; s < mixes; ++s) {
        UWORD const first = static_cast<UWORD>(cells.size());
        cells.push_back(size_t(8) * mixes);
        cells.push_back(mixes);
        cells.push_back(mixes);
        // Every send gain off (current and target); the rest zero.
        defaults.push_back({STANDIN_NO_PARAMETER, first, 0, STANDIN_WORD, UWORD(SEND_GAIN_OFF), mixes, 8});
        defaults.push_back({STANDIN_NO_PARAMETER, first, 2, STANDIN_WORD, UWORD(SEND_GAIN_OFF), mixes, 8});
    }
    BindParameters(defaults);
    AllocateGroup(storage, 47793, cells, 53681, "Mix Mixer");
}

cMixMixer::~cMixMixer() = default;

cMixMixerDriver::cMixMixerDriver(cNonVolatileStorageManager& storage, cFPGAMixer* mixer,
                                 cMixerConfigurationBase& configuration, UBYTE mixes, cMultiPriorityDucker* ducker)
    : mFPGAMixer(mixer)
{
    mAudioObject = new cMixMixer(storage, configuration, mixes, ducker);
}

cMixMixerDriver::~cMixMixerDriver()
{
    DestroyAudioObject();
}

cMixMixer* cMixMixerDriver::GetMixMixer() const
{
    return static_cast<cMixMixer*>(mAudioObject);
}
