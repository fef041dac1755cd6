/*
 * Works out the gain of each return-to-mix crosspoint from its stored settings and turns it into a
 * coefficient for the FPGA mixer. The driver creates the matrix object and hands itself over, and
 * the shared base class reaches the rules here through the overrides.
 */
#include "UnitFirmware/Core/Mixing/ExpanderReturnMixer.h"

#include "UnitFirmware/Core/FPGAMixer.h"

#include "Common/SceneSafesOrRecallFilter.h"

cExpanderReturnMixer::cExpanderReturnMixer(cExpanderReturnMixerDriver* driver, cNonVolatileStorageManager& storage,
                                           cMixerConfigurationBase& configuration, UBYTE mixes)
    : cCrosspointMatrix("Expander Return Mixer", driver, storage, START_SENTINEL, END_SENTINEL, configuration, mixes,
                        RETURNS, RETURNS, false)
{
    // Called here because CalculateGain is virtual: during the base constructor this class's
    // override is not yet in place.
    CalculateAllGains();
}

cExpanderReturnMixer::~cExpanderReturnMixer()
{
    Unregister();
}

GAIN cExpanderReturnMixer::CalculateGain(UBYTE expanderReturn, UBYTE mix) const
{
    if (!InMatrix(expanderReturn, mix) || GetMute(expanderReturn, mix) || !GetOn(expanderReturn, mix))
        return GAIN_OFF;
    // The current gain, not the target, so a running crossfade is followed step by step.
    GAIN const gain = GetGain(expanderReturn, mix).mCurrentGain;
    return gain == GAIN(-32768) ? GAIN_OFF : gain;
}

bool cExpanderReturnMixer::IsRecallSafe(eKind kind, UBYTE expanderReturn, UBYTE mix) const
{
    // A return's crosspoints are kept safe in the filter of the mix they feed.
    int const flag = kind == KIND_GAIN ? sMixSceneSafeRecallFilter::SEND_TO_AEC
                     : kind == KIND_MUTE ? sMixSceneSafeRecallFilter::MUTE_IN_AEC
                                         : sMixSceneSafeRecallFilter::ON_IN_AEC;
    // The mute of return 5 in mix 3, for instance, is mMixes[3].mFlags[MUTE_IN_AEC + 5].
    return GetRecallFilters()->mMixes[mix].mFlags[flag + expanderReturn];
}

// ---------------------------------------------------------------------------------------
// Driver

cExpanderReturnMixerDriver::cExpanderReturnMixerDriver(cNonVolatileStorageManager& storage, cFPGAMixer* mixer,
                                                       cMixerConfigurationBase& configuration, UBYTE mixes)
    : cCrosspointMatrixDriver(mixer)
{
    // The base part already holds the mixer pointer, so coefficient writes during the object's
    // construction get through.
    mAudioObject = new cExpanderReturnMixer(this, storage, configuration, mixes);
}

cExpanderReturnMixerDriver::~cExpanderReturnMixerDriver()
{
    DestroyAudioObject();
}

cExpanderReturnMixer* cExpanderReturnMixerDriver::GetExpanderReturnMixer() const
{
    return static_cast<cExpanderReturnMixer*>(mAudioObject);
}

ULONG cExpanderReturnMixerDriver::Coefficient(GAIN gain)
{
    if (gain < cCoeffLookup::LOWEST_OPEN_GAIN)
        return 0;
    // The shift leaves 23 fraction bits: 1.0 goes from 0x08000000 to 0x00800000.
    return ULONG(COEFF_LOOKUP.GetCoeffS4d27(gain)) >> 4;
}

void cExpanderReturnMixerDriver::SetMatrixGain(UBYTE expanderReturn, UBYTE mix, GAIN gain)
{
    if (GetFPGAMixer())
        GetFPGAMixer()->SetExpanderReturnMixCoefficient(expanderReturn, mix, Coefficient(gain));
}
