#include "UnitFirmware/Core/Mixing/MixMixer.h"

#include "UnitFirmware/Core/FPGAMixer.h"
#include "UnitFirmware/Core/MIDI/UnitMIDIManager.h"
#include "UnitFirmware/Core/Mixing/MultiPriorityDucker.h"
#include "UnitFirmware/Core/Mixing/StatusRecordHeader.h"

#include "Common/MixerConfiguration.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <algorithm>
#include <cstring>

cMixMixer::cMixMixer(cMixMixerDriver* driver, cNonVolatileStorageManager& storage,
                     cMixerConfigurationBase& configuration, UBYTE mixes, cMultiPriorityDucker* ducker)
    : cProcessingObject("Mix Mixer", NUMBER_OF_PARAMETERS, true),
      mDriver(driver),
      mConfiguration(configuration),
      mDucker(ducker),
      mNumberOfMixes(std::min<UBYTE>(mixes, MAX_MIXES)),
      mCells(&storage, START_SENTINEL, END_SENTINEL, "Mix Mixer")
{
    UBYTE const M = mNumberOfMixes;
    for (UBYTE s = 0; s < M; ++s) {
        mGainCells[s] = mCells.Take(sizeof(sGainXFade) * M);
        mMuteCells[s] = mCells.Take(M);
        mOnCells[s] = mCells.Take(M);
    }
    if (!mCells.Close()) {
        // Every send off, without a fade; mutes and on switches false (the cells are zero).
        sGainXFade const off;
        for (UBYTE s = 0; s < M; ++s)
            for (UBYTE d = 0; d < M; ++d)
                StoreSendGain(s, d, off);
        mCells.Seal();
    }
    for (auto& row : mResult)
        std::fill(std::begin(row), std::end(row), GAIN_OFF);
    CalculateZoneXOverChannelNumberBases();
    CalculateAllGains();
}

cMixMixer::~cMixMixer()
{
    Unregister();
}

// ---------------------------------------------------------------------------------------
// Cells

sGainXFade cMixMixer::GetSendGain(UBYTE source, UBYTE destination) const
{
    sGainXFade gain;
    if (source < mNumberOfMixes && destination < mNumberOfMixes)
        std::memcpy(&gain, mGainCells[source] + sizeof(sGainXFade) * destination, sizeof(gain));
    return gain;
}

void cMixMixer::StoreSendGain(UBYTE source, UBYTE destination, sGainXFade const& gain)
{
    if (source < mNumberOfMixes && destination < mNumberOfMixes)
        std::memcpy(mGainCells[source] + sizeof(sGainXFade) * destination, &gain, sizeof(gain));
}

bool cMixMixer::GetSendMute(UBYTE source, UBYTE destination) const
{
    return source < mNumberOfMixes && destination < mNumberOfMixes && mMuteCells[source][destination] != 0;
}

bool cMixMixer::GetSendOn(UBYTE source, UBYTE destination) const
{
    return source < mNumberOfMixes && destination < mNumberOfMixes && mOnCells[source][destination] != 0;
}

void cMixMixer::StoreSendSwitch(eSendField field, UBYTE source, UBYTE destination, bool on)
{
    if (source >= mNumberOfMixes || destination >= mNumberOfMixes)
        return;
    (field == FIELD_MUTE ? mMuteCells : mOnCells)[source][destination] = BoolToUBYTE(on);
}

GAIN cMixMixer::GetResultGain(UBYTE source, UBYTE destination) const
{
    return source < mNumberOfMixes && destination < mNumberOfMixes ? mResult[source][destination] : GAIN_OFF;
}

bool cMixMixer::IsStereo(UBYTE mix) const
{
    return mix < mNumberOfMixes && mConfiguration.IsZoneStereoPair(mix / 2);
}

bool cMixMixer::IsSecondOfStereoPair(UBYTE mix) const
{
    return (mix & 1) && IsStereo(mix);
}

template <class Apply>
void cMixMixer::ForSendAndPartners(UBYTE source, UBYTE destination, Apply&& apply)
{
    bool const sourcePair = IsStereo(source) && source + 1 < mNumberOfMixes;
    bool const destinationPair = IsStereo(destination) && destination + 1 < mNumberOfMixes;
    apply(source, destination);
    if (destinationPair)
        apply(source, UBYTE(destination + 1));
    if (sourcePair)
        apply(UBYTE(source + 1), destination);
    if (sourcePair && destinationPair)
        apply(UBYTE(source + 1), UBYTE(destination + 1));
}

// ---------------------------------------------------------------------------------------
// Result gains

void cMixMixer::CalculateZoneXOverChannelNumberBases()
{
    std::fill(std::begin(mXOverBase), std::end(mXOverBase), UBYTE(0));
    std::fill(std::begin(mXOverWays), std::end(mXOverWays), UBYTE(0));
    int const zones = std::min<int>(mConfiguration.GetNumberOfZones(), mNumberOfMixes);
    int base = zones;
    for (int z = 0; z < zones; ++z) {
        int const ways = mConfiguration.GetXOverWays(z);
        if (ways == 0)
            continue;
        // Ways that would lie beyond the mixes have no mix to feed.
        if (base < mNumberOfMixes) {
            mXOverBase[z] = UBYTE(base);
            mXOverWays[z] = UBYTE(std::min(ways, mNumberOfMixes - base));
        }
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
    if (!IsStereo(destination)) {
        if (sourceStereo)
            gain = AddGains(gain, STEREO_INTO_MONO_GAIN);
    } else if (sourceStereo && ((source ^ destination) & 1)) {
        // A stereo zone feeds a stereo zone left to left and right to right.
        return GAIN_OFF;
    }
    if (mDucker)
        gain = AddGains(gain, mDucker->GetDuckerDepth(cMultiPriorityDucker::NO_INPUT, destination));
    return gain;
}

GAIN cMixMixer::CalculateGain(UBYTE source, UBYTE destination) const
{
    UBYTE const zones = mConfiguration.GetNumberOfZones();
    if (source >= mNumberOfMixes || destination >= mNumberOfMixes || source >= zones)
        return GAIN_OFF;
    if (destination >= zones)
        return CalculateXOverGains(source, destination);
    return CalculateZoneToZoneGain(source, destination);
}

bool cMixMixer::SetRawGain(UBYTE source, UBYTE destination, GAIN gain)
{
    if (source >= mNumberOfMixes || destination >= mNumberOfMixes || mResult[source][destination] == gain)
        return false;
    mResult[source][destination] = gain;
    if (mDriver)
        mDriver->SetMatrixGain(source, destination, gain);
    InformObjectsOfNewRawGain(source, destination);
    return true;
}

void cMixMixer::CalculateZoneXpointGains(UBYTE destination)
{
    if (destination >= mNumberOfMixes)
        return;
    for (UBYTE s = 0; s < mNumberOfMixes; ++s)
        SetRawGain(s, destination, CalculateGain(s, destination));
}

void cMixMixer::CalculateAllGains()
{
    for (UBYTE s = 0; s < mNumberOfMixes; ++s)
        for (UBYTE d = 0; d < mNumberOfMixes; ++d)
            SetRawGain(s, d, CalculateGain(s, d));
}

void cMixMixer::MixerConfigurationChanged()
{
    CalculateZoneXOverChannelNumberBases();
    CalculateAllGains();
}

void cMixMixer::CopySend(UBYTE fromSource, UBYTE fromDestination, UBYTE toSource, UBYTE toDestination)
{
    StoreSendGain(toSource, toDestination, GetSendGain(fromSource, fromDestination));
    StoreSendSwitch(FIELD_MUTE, toSource, toDestination, GetSendMute(fromSource, fromDestination));
    StoreSendSwitch(FIELD_ON, toSource, toDestination, GetSendOn(fromSource, fromDestination));
}

void cMixMixer::ZoneStereoChanged(UBYTE pair)
{
    UBYTE const left = UBYTE(2 * pair);
    UBYTE const right = UBYTE(left + 1);
    if (pair < MAX_MIXES / 2 && right < mNumberOfMixes && mConfiguration.IsZoneStereoPair(pair)) {
        for (UBYTE m = 0; m < mNumberOfMixes; ++m) {
            CopySend(left, m, right, m);
            CopySend(m, left, m, right);
        }
    }
    CalculateAllGains();
}

// ---------------------------------------------------------------------------------------
// Messages

bool cMixMixer::ApplySend(eSendField field, UBYTE source, UBYTE destination, UWORD value)
{
    if (source >= mNumberOfMixes || destination >= mNumberOfMixes || IsSecondOfStereoPair(source) ||
        IsSecondOfStereoPair(destination))
        return false;
    ForSendAndPartners(source, destination, [&](UBYTE s, UBYTE d) {
        switch (field) {
        case FIELD_GAIN: {
            sGainXFade gain = GetSendGain(s, d);
            gain.mCurrentGain = gain.mTargetGain = UWORDToGain(value);
            StoreSendGain(s, d, gain);
            break;
        }
        case FIELD_FADE_LENGTH: {
            sGainXFade gain = GetSendGain(s, d);
            gain.mFadeLength = value;
            StoreSendGain(s, d, gain);
            return;
        }
        case FIELD_MUTE:
        case FIELD_ON: StoreSendSwitch(field, s, d, value != 0); break;
        }
        SetRawGain(s, d, CalculateGain(s, d));
    });
    return true;
}

bool cMixMixer::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter < SEND_GAIN)
        return false;   // result gains are read-outs
    UWORD const kind = UWORD(parameter & ~UWORD(4095));
    UBYTE const source = UBYTE((parameter >> 6) & 63);
    UBYTE const destination = UBYTE(parameter & 63);
    switch (kind) {
    case SEND_GAIN:
        if (HasWord(message)) {
            UWORD const word = message.GetDataBufferUWORD(0);
            if (ApplySend(FIELD_GAIN, source, destination, word))
                MIDISendGain(source, destination, word);
        }
        return true;
    case SEND_FADE_LENGTH:
        if (HasWord(message))
            ApplySend(FIELD_FADE_LENGTH, source, destination, message.GetDataBufferUWORD(0));
        return true;
    case SEND_MUTE:
        if (HasByte(message)) {
            bool const mute = UBYTEToBool(message.GetDataBufferUBYTE(0));
            if (ApplySend(FIELD_MUTE, source, destination, mute))
                MIDISendMute(source, destination, mute);
        }
        return true;
    case SEND_ON:
        if (HasByte(message))
            ApplySend(FIELD_ON, source, destination, UBYTEToBool(message.GetDataBufferUBYTE(0)));
        return true;
    default: return false;
    }
}

bool cMixMixer::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    UWORD const kind = UWORD(parameter & ~UWORD(4095));
    UBYTE const source = UBYTE((parameter >> 6) & 63);
    UBYTE const destination = UBYTE(parameter & 63);
    if (source >= mNumberOfMixes || destination >= mNumberOfMixes)
        return false;
    switch (kind) {
    case RESULT_GAIN: value.Word(GainToUWORD(mResult[source][destination])); return true;
    case SEND_GAIN: value.Word(GainToUWORD(GetSendGain(source, destination).mCurrentGain)); return true;
    case SEND_FADE_LENGTH: value.Word(GetSendGain(source, destination).mFadeLength); return true;
    case SEND_MUTE: value.Byte(BoolToUBYTE(GetSendMute(source, destination))); return true;
    case SEND_ON: value.Byte(BoolToUBYTE(GetSendOn(source, destination))); return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------
// Crossfades

void cMixMixer::ActionTick()
{
    if (!mRamp.PassDue())
        return;
    bool moved = false;
    for (UBYTE s = 0; s < mNumberOfMixes; ++s)
        for (UBYTE d = 0; d < mNumberOfMixes; ++d) {
            sGainXFade gain = GetSendGain(s, d);
            if (!gain.IsFading())
                continue;
            gain.RampGain();
            StoreSendGain(s, d, gain);
            moved = true;
            SetRawGain(s, d, CalculateGain(s, d));
            InformObjectsOfNewMatrixGain(s, d);
        }
    if (!moved)
        mRamp.Stop();
}

// ---------------------------------------------------------------------------------------
// Status

bool cMixMixer::GetStatusRecord(cRecordWriter& record) const
{
    UBYTE const M = mNumberOfMixes;
    record.Reserve(2 + STATUS_ENTRY_BYTES * M * M);
    record.Byte(STATUS_VERSION);
    record.Byte(M);
    for (UBYTE s = 0; s < M; ++s)
        for (UBYTE d = 0; d < M; ++d) {
            sGainXFade const gain = GetSendGain(s, d);
            record.SignedWord(gain.mCurrentGain);
            record.Word(gain.mFadeLength);
            record.Byte(BoolToUBYTE(GetSendMute(s, d)));
            record.Byte(BoolToUBYTE(GetSendOn(s, d)));
        }
    return true;
}

bool cMixMixer::SetStatus(cTWNetMessage const& message, bool ignoreFilter)
{
    if (!mFilter) {
        TRACE_ERR("No filters set!");
        return true;
    }
    cRecordReader header(message);
    int mixes = MAX_MIXES;
    if (!ReadStatusRecordHeader(header, {&mixes})) {
        TRACE_ERR("Mismatch version numbers");
        return true;
    }
    int const first = header.Offset();
    if (!header.Has(STATUS_ENTRY_BYTES * mixes * mixes)) {
        TRACE_ERR("Mismatch version numbers: a record of %d bytes is too short", int(message.GetLength()));
        return true;
    }

    int const taken = std::min<int>(mixes, mNumberOfMixes);
    UBYTE const zones = mConfiguration.GetNumberOfZones();
    for (int si = 0; si < taken; ++si) {
        UBYTE const s = UBYTE(si);
        if (IsSecondOfStereoPair(s))
            continue;
        sMixSceneSafeRecallFilter const& area = mFilter->mMixes[s];
        for (int di = 0; di < taken; ++di) {
            UBYTE const d = UBYTE(di);
            if (IsSecondOfStereoPair(d))
                continue;
            if (s >= zones || d >= zones)
                continue;
            cRecordReader entry(message, first + STATUS_ENTRY_BYTES * (si * mixes + di));
            GAIN const gain = entry.SignedWord();
            UWORD const fadeLength = entry.Word();
            bool const mute = UBYTEToBool(entry.Byte());
            bool const on = UBYTEToBool(entry.Byte());
            auto open = [&](int flag) { return ignoreFilter || !area.mFlags[flag]; };

            sGainXFade record = GetSendGain(s, d);
            if (record.mFadeLength != fadeLength) {
                record.mFadeLength = fadeLength;
                StoreSendGain(s, d, record);
                InformObjectsOfNewXFadeTime(s, d);
            }
            ForSendAndPartners(s, d, [&](UBYTE ps, UBYTE pd) {
                sGainXFade partner = GetSendGain(ps, pd);
                partner.mFadeLength = fadeLength;
                StoreSendGain(ps, pd, partner);
            });

            if (record.mTargetGain != gain && open(sMixSceneSafeRecallFilter::SEND_TO_ZONE + d)) {
                bool fading = false;
                ForSendAndPartners(s, d, [&](UBYTE ps, UBYTE pd) {
                    sGainXFade partner = GetSendGain(ps, pd);
                    fading |= partner.SetGain(gain, !ignoreFilter);
                    StoreSendGain(ps, pd, partner);
                });
                if (fading)
                    mRamp.Start();
                else
                    InformObjectsOfNewMatrixGain(s, d);
            }
            if (GetSendMute(s, d) != mute && open(sMixSceneSafeRecallFilter::MUTE_IN_ZONE + d)) {
                ForSendAndPartners(s, d, [&](UBYTE ps, UBYTE pd) { StoreSendSwitch(FIELD_MUTE, ps, pd, mute); });
                InformObjectsOfNewMatrixMute(s, d);
            }
            if (GetSendOn(s, d) != on && open(sMixSceneSafeRecallFilter::ON_IN_ZONE + d)) {
                ForSendAndPartners(s, d, [&](UBYTE ps, UBYTE pd) { StoreSendSwitch(FIELD_ON, ps, pd, on); });
                InformObjectsOfNewMatrixOn(s, d);
            }
            ForSendAndPartners(s, d, [&](UBYTE ps, UBYTE pd) { SetRawGain(ps, pd, CalculateGain(ps, pd)); });
        }
    }
    SyncMIDIStashes();
    return true;
}

// ---------------------------------------------------------------------------------------
// Announcements

void cMixMixer::InformObjectsOfNewRawGain(UBYTE source, UBYTE destination)
{
    InformGain(ParameterOf(RESULT_GAIN, source, destination), mResult[source][destination]);
}

void cMixMixer::InformObjectsOfNewMatrixGain(UBYTE source, UBYTE destination)
{
    InformGain(ParameterOf(SEND_GAIN, source, destination), GetSendGain(source, destination).mCurrentGain);
}

void cMixMixer::InformObjectsOfNewMatrixMute(UBYTE source, UBYTE destination)
{
    InformByte(ParameterOf(SEND_MUTE, source, destination), BoolToUBYTE(GetSendMute(source, destination)));
}

void cMixMixer::InformObjectsOfNewMatrixOn(UBYTE source, UBYTE destination)
{
    InformByte(ParameterOf(SEND_ON, source, destination), BoolToUBYTE(GetSendOn(source, destination)));
}

void cMixMixer::InformObjectsOfNewXFadeTime(UBYTE source, UBYTE destination)
{
    InformWord(ParameterOf(SEND_FADE_LENGTH, source, destination), GetSendGain(source, destination).mFadeLength);
}

// ---------------------------------------------------------------------------------------
// MIDI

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
    for (UBYTE s = 0; s < mNumberOfMixes; ++s)
        for (UBYTE d = 0; d < mNumberOfMixes; ++d)
            MIDISyncGain(s, d, GainToUWORD(mResult[s][d]));
}

// MIDI addresses a stereo pair by either of its mixes; the pair's first mix carries it.
void cMixMixer::MIDISetSend(eSendField field, UBYTE source, UBYTE destination, UWORD value)
{
    if (source >= mNumberOfMixes || destination >= mNumberOfMixes)
        return;
    if (IsSecondOfStereoPair(source))
        source = UBYTE(source & ~1);
    if (IsSecondOfStereoPair(destination))
        destination = UBYTE(destination & ~1);
    if (!ApplySend(field, source, destination, value))
        return;
    if (field == FIELD_GAIN)
        InformObjectsOfNewMatrixGain(source, destination);
    else
        InformObjectsOfNewMatrixMute(source, destination);
}

void cMixMixer::MIDISetZoneSendGain(UBYTE source, UBYTE destination, UWORD word)
{
    MIDISetSend(FIELD_GAIN, source, destination, word);
}

void cMixMixer::MIDISetZoneSendMute(UBYTE source, UBYTE destination, bool mute)
{
    MIDISetSend(FIELD_MUTE, source, destination, mute);
}

void cMixMixer::MIDIGetZoneSendGain(UBYTE source, UBYTE destination)
{
    if (source < mNumberOfMixes && destination < mNumberOfMixes)
        MIDISendGain(source, destination, GainToUWORD(GetSendGain(source, destination).mTargetGain));
}

void cMixMixer::MIDIGetZoneSendMute(UBYTE source, UBYTE destination)
{
    if (source < mNumberOfMixes && destination < mNumberOfMixes)
        MIDISendMute(source, destination, GetSendMute(source, destination));
}

// ---------------------------------------------------------------------------------------
// Driver

cMixMixerDriver::cMixMixerDriver(cNonVolatileStorageManager& storage, cFPGAMixer* mixer,
                                 cMixerConfigurationBase& configuration, UBYTE mixes, cMultiPriorityDucker* ducker)
    : mFPGAMixer(mixer)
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

void cMixMixerDriver::ZoneStereoChanged(UBYTE pair)
{
    if (cMixMixer* mixMixer = GetMixMixer())
        mixMixer->ZoneStereoChanged(pair);
}

void cMixMixerDriver::MixerConfigurationChanged()
{
    if (cMixMixer* mixMixer = GetMixMixer())
        mixMixer->MixerConfigurationChanged();
}

void cMixMixerDriver::SetRecallFilters(cUnitSceneSafesOrRecallFilter const& filter)
{
    if (cMixMixer* mixMixer = GetMixMixer())
        mixMixer->SetRecallFilters(&filter);
}

ULONG cMixMixerDriver::CoefficientWord(GAIN gain)
{
    return COEFF_LOOKUP.GetCrosspointWord(gain, MIX_MIX_SEND_SOURCE_INDEX);
}

void cMixMixerDriver::SetMatrixGain(UBYTE source, UBYTE destination, GAIN gain)
{
    if (mFPGAMixer)
        mFPGAMixer->SetMixMixCoefficient(source, destination, CoefficientWord(gain) >> 4,
                                         MIX_MIX_SEND_SOURCE_INDEX);
}
