#pragma once
// "Expander Return Mixer": 32 expander returns into every mix, and its driver.
// stand-in: the full return mixer, which programs the FPGA mixer's return crosspoints, replaces it.

#include "UnitFirmware/Core/StandInNetObject.h"

#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetTypes.h"

class cFPGAMixer;
class cMixerConfigurationBase;
class cNonVolatileStorageManager;
class cUnitSceneSafesOrRecallFilter;

// "Expander Return Mixer": 32 expander returns into every mix, stored per crosspoint.
class cExpanderReturnMixer : public cStandInNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 10240;
    static constexpr UWORD RETURNS = 32;
    static constexpr UWORD START_SENTINEL = 5162;    // 0x142A
    static constexpr UWORD END_SENTINEL = 47938;     // 0xBB42
    cExpanderReturnMixer(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration, UBYTE mixes);
    ~cExpanderReturnMixer() override;
};

class cExpanderReturnMixerDriver : public cAudioDriver
{
public:
    cExpanderReturnMixerDriver(cNonVolatileStorageManager& storage, cFPGAMixer* mixer,
                               cMixerConfigurationBase& configuration, UBYTE mixes);
    ~cExpanderReturnMixerDriver() override;

    void MixerConfigurationChanged() {}
    void ZoneStereoChanged(UBYTE pair) { (void)pair; }
    void SetRecallFilters(cUnitSceneSafesOrRecallFilter const& filter) { mFilter = &filter; }
    cFPGAMixer* GetFPGAMixer() const { return mMixer; }

private:
    cFPGAMixer* mMixer;
    cUnitSceneSafesOrRecallFilter const* mFilter = nullptr;
};
