/*
 * Computes the gain of each mix-to-mix crosspoint and passes it to the FPGA mixer. Destinations
 * below the configured zone count take their gain from send settings, stereo pairing and ducking;
 * destinations from that count upward are crossover way mixes, fed at a fixed gain by their own
 * zone. The table of ways has to be rebuilt before the gains whenever the configuration changes.
 * Gain and mute settings that are taken also go to the MIDI manager if one is set.
 */
#include "UnitFirmware/Core/Mixing/MixMixer.h"

#include "UnitFirmware/Core/FPGAMixer.h"
#include "UnitFirmware/Core/MIDI/UnitMIDIManager.h"
#include "UnitFirmware/Core/Mixing/MultiPriorityDucker.h"

#include "Common/MixerConfiguration.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/ValueConversions.h"

#include <algorithm>

cMixMixer::cMixMixer(cMixMixerDriver* driver, cNonVolatileStorageManager& storage,
                     cMixerConfigurationBase& configuration, UBYTE mixes, cMultiPriorityDucker* ducker)
    : cCrosspointMatrix("Mix Mixer", driver, storage, START_SENTINEL, END_SENTINEL, configuration, mixes, mixes,
                        MAX_MIXES, true),
      mDucker(ducker)
{
    // The way table comes first, because CalculateGain reads it for crossover destinations.
    CalculateZoneXOverChannelNumberBases();
    CalculateAllGains();
}

cMixMixer::~cMixMixer()
{
    Unregister();
}

// ---------------------------------------------------------------------------------------
// Result gains

void cMixMixer::CalculateZoneXOverChannelNumberBases()
{
    // Cleared so that a zone which has lost its crossover does not go on feeding its former ways.
    std::fill(std::begin(mXOverBase), std::end(mXOverBase), UBYTE(0));
    std::fill(std::begin(mXOverWays), std::end(mXOverWays), UBYTE(0));
    int const mixes = GetNumberOfMixes();
    int const zones = std::min<int>(GetConfiguration().GetNumberOfZones(), mixes);
    // Way mixes follow the zones in zone order. With 4 zones, 2 ways on zone 0 and 3 on zone 2,
    // zone 0 gets base 4 and zone 2 gets base 6.
    int base = zones;
    for (int z = 0; z < zones; ++z) {
        int const ways = GetConfiguration().GetXOverWays(z);
        if (ways == 0)
            continue;
        // Ways that would lie beyond the mixes have no mix to feed.
        if (base < mixes) {
            mXOverBase[z] = UBYTE(base);
            mXOverWays[z] = UBYTE(std::min(ways, mixes - base));
        }
        // Advances by the full count even when the ways were cut. With 8 mixes, base 6 and 3 ways,
        // mixes 6 and 7 are used and the base moves to 9, so later zones get none.
        base += ways;
    }
}

GAIN cMixMixer::CalculateXOverGains(UBYTE source, UBYTE destination) const
{
    UBYTE const ways = GetXOverWays(source);
    UBYTE const base = GetXOverBase(source);
    return ways > 0 && destination >= base && destination < base + ways ? GAIN(0) : GAIN_OFF;
}

GAIN cMixMixer::CalculateZoneToZoneGain(UBYTE source, UBYTE destination) const
{
    if (!GetSendOn(source, destination) || GetSendMute(source, destination))
        return GAIN_OFF;
    GAIN gain = GetSendGain(source, destination).mCurrentGain;
    bool const sourceStereo = IsStereo(source);
    // Both sides of a stereo source add up in a mono zone, so each is lowered; a mono source keeps
    // its gain into either kind of zone. Between stereo zones, 2 feeds 4 but not 5.
    if (!IsStereo(destination)) {
        if (sourceStereo)
            gain = AddGains(gain, STEREO_INTO_MONO_GAIN);
    } else if (sourceStereo && ((source ^ destination) & 1)) {
        // A stereo zone feeds a stereo zone left to left and right to right.
        return GAIN_OFF;
    }
    // NO_INPUT is passed because the source here is a zone, so no input can be named to the
    // ducker.
    if (mDucker)
        gain = AddGains(gain, mDucker->GetDuckerDepth(cMultiPriorityDucker::NO_INPUT, destination));
    return gain;
}

GAIN cMixMixer::CalculateGain(UBYTE source, UBYTE destination) const
{
    UBYTE const zones = GetConfiguration().GetNumberOfZones();
    // A crossover way's mix is refused as a source.
    if (!InMatrix(source, destination) || source >= zones)
        return GAIN_OFF;
    if (destination >= zones)
        return CalculateXOverGains(source, destination);
    return CalculateZoneToZoneGain(source, destination);
}

void cMixMixer::CalculateZoneXpointGains(UBYTE destination)
{
    if (destination >= GetNumberOfMixes())
        return;
    // Runs over every mix, not just the zones, so crosspoints from way mixes are set to off as
    // well.
    for (UBYTE s = 0; s < GetNumberOfMixes(); ++s)
        SetRawGain(s, destination, CalculateGain(s, destination));
}

void cMixMixer::MixerConfigurationChanged()
{
    CalculateZoneXOverChannelNumberBases();
    CalculateAllGains();
}

// ---------------------------------------------------------------------------------------
// Recall and MIDI

bool cMixMixer::IsRecallSafe(eKind kind, UBYTE source, UBYTE destination) const
{
    // A zone's sends are kept safe in the source zone's filter, one flag per destination.
    int const flag = kind == KIND_GAIN ? sMixSceneSafeRecallFilter::SEND_TO_ZONE
                     : kind == KIND_MUTE ? sMixSceneSafeRecallFilter::MUTE_IN_ZONE
                                         : sMixSceneSafeRecallFilter::ON_IN_ZONE;
    // The gain from zone 1 into zone 4 is looked up in mMixes[1] at SEND_TO_ZONE + 4.
    return GetRecallFilters()->mMixes[source].mFlags[flag + destination];
}

void cMixMixer::SettingTaken(eKind kind, UBYTE source, UBYTE destination, UWORD value)
{
    // Fade lengths and on switches are not passed to MIDI.
    if (kind == KIND_GAIN)
        MIDISendGain(source, destination, value);
    else if (kind == KIND_MUTE)
        MIDISendMute(source, destination, value != 0);
}

void cMixMixer::MIDISendGain(UBYTE source, UBYTE destination, UWORD word)
{
    if (mMIDIManager)
        mMIDIManager->SendMixSendGain(source, destination, word);
}

void cMixMixer::MIDISyncGain(UBYTE source, UBYTE destination, UWORD word)
{
    if (mMIDIManager)
        mMIDIManager->SyncMixSendGain(source, destination, word);
}

void cMixMixer::MIDISendMute(UBYTE source, UBYTE destination, bool mute)
{
    if (mMIDIManager)
        mMIDIManager->SendMixSendMute(source, destination, mute);
}

void cMixMixer::SetUnitMIDIManager(cUnitMIDIManager* manager)
{
    mMIDIManager = manager;
    SyncMIDIStashes();
}

void cMixMixer::SyncMIDIStashes()
{
    if (!mMIDIManager)
        return;
    for (UBYTE s = 0; s < GetNumberOfMixes(); ++s)
        for (UBYTE d = 0; d < GetNumberOfMixes(); ++d)
            MIDISyncGain(s, d, GainToUWORD(GetResultGain(s, d)));
}

// MIDI addresses a stereo pair by either of its mixes; the pair's first mix carries it.
void cMixMixer::MIDISetSend(eKind kind, UBYTE source, UBYTE destination, UWORD value)
{
    if (!InMatrix(source, destination))
        return;
    // Clearing the lowest bit leads to the first mix of the pair, so 5 becomes 4.
    if (IsSecondOfStereoPair(source))
        source = UBYTE(source & ~1);
    if (IsSecondOfStereoPair(destination))
        destination = UBYTE(destination & ~1);
    // Other clients have not seen a value that came by MIDI, so it is announced once it has been
    // taken.
    if (TakeSetting(kind, source, destination, value))
        Inform(kind, source, destination);
}

void cMixMixer::MIDISetZoneSendGain(UBYTE source, UBYTE destination, UWORD word)
{
    MIDISetSend(KIND_GAIN, source, destination, word);
}

void cMixMixer::MIDISetZoneSendMute(UBYTE source, UBYTE destination, bool mute)
{
    MIDISetSend(KIND_MUTE, source, destination, mute);
}

void cMixMixer::MIDIGetZoneSendGain(UBYTE source, UBYTE destination)
{
    // The target gain, so a request during a crossfade is answered with the level the fade ends
    // at.
    if (InMatrix(source, destination))
        MIDISendGain(source, destination, GainToUWORD(GetSendGain(source, destination).mTargetGain));
}

void cMixMixer::MIDIGetZoneSendMute(UBYTE source, UBYTE destination)
{
    if (InMatrix(source, destination))
        MIDISendMute(source, destination, GetSendMute(source, destination));
}

// ---------------------------------------------------------------------------------------
// Driver

cMixMixerDriver::cMixMixerDriver(cNonVolatileStorageManager& storage, cFPGAMixer* mixer,
                                 cMixerConfigurationBase& configuration, UBYTE mixes, cMultiPriorityDucker* ducker)
    : cCrosspointMatrixDriver(mixer)
{
    mAudioObject = new cMixMixer(this, storage, configuration, mixes, ducker);
}

cMixMixerDriver::~cMixMixerDriver()
{
    DestroyAudioObject();
}

cMixMixer* cMixMixerDriver::GetMixMixer() const
{
    return static_cast<cMixMixer*>(mAudioObject);
}

ULONG cMixMixerDriver::CoefficientWord(GAIN gain)
{
    return COEFF_LOOKUP.GetCrosspointWord(gain, MIX_MIX_SEND_SOURCE_INDEX);
}

void cMixMixerDriver::SetMatrixGain(UBYTE source, UBYTE destination, GAIN gain)
{
    // The shift removes the low four bits, which hold the send-source index; that index is handed
    // over as its own argument.
    if (GetFPGAMixer())
        GetFPGAMixer()->SetMixMixCoefficient(source, destination, CoefficientWord(gain) >> 4,
                                             MIX_MIX_SEND_SOURCE_INDEX);
}
