#include "UnitFirmware/Core/Mixing/ExpanderReturnMixer.h"

#include "UnitFirmware/Core/FPGAMixer.h"
#include "UnitFirmware/Core/Mixing/StatusRecordHeader.h"

#include "Common/MixerConfiguration.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <algorithm>
#include <cstring>

cExpanderReturnMixer::cExpanderReturnMixer(cExpanderReturnMixerDriver* driver, cNonVolatileStorageManager& storage,
                                           cMixerConfigurationBase& configuration, UBYTE mixes)
    : cProcessingObject("Expander Return Mixer", NUMBER_OF_PARAMETERS, true),
      mDriver(driver),
      mConfiguration(configuration),
      mNumberOfMixes(std::min<UBYTE>(mixes, MAX_MIXES)),
      mCells(&storage, START_SENTINEL, END_SENTINEL, "Expander Return Mixer")
{
    UBYTE const M = mNumberOfMixes;
    for (UBYTE r = 0; r < RETURNS; ++r) {
        mGainCells[r] = mCells.Take(sizeof(sGainXFade) * M);
        mMuteCells[r] = mCells.Take(M);
        mOnCells[r] = mCells.Take(M);
    }
    if (!mCells.Close()) {
        // Every crosspoint off without a fade; mutes and on switches false (the cells are zero).
        sGainXFade const off;
        for (UBYTE r = 0; r < RETURNS; ++r)
            for (UBYTE m = 0; m < M; ++m)
                StoreGain(r, m, off);
        mCells.Seal();
    }
    // Nothing is written yet: crosspoints that are off stay as the engine starts.
    for (auto& row : mApplied)
        std::fill(std::begin(row), std::end(row), GAIN_OFF);
    CalculateAllGains();
}

cExpanderReturnMixer::~cExpanderReturnMixer()
{
    Unregister();
}

// ---------------------------------------------------------------------------------------
// Cells

sGainXFade cExpanderReturnMixer::GetGain(UBYTE expanderReturn, UBYTE mix) const
{
    sGainXFade gain;
    if (InMatrix(expanderReturn, mix))
        std::memcpy(&gain, mGainCells[expanderReturn] + sizeof(sGainXFade) * mix, sizeof(gain));
    return gain;
}

void cExpanderReturnMixer::StoreGain(UBYTE expanderReturn, UBYTE mix, sGainXFade const& gain)
{
    if (InMatrix(expanderReturn, mix))
        std::memcpy(mGainCells[expanderReturn] + sizeof(sGainXFade) * mix, &gain, sizeof(gain));
}

bool cExpanderReturnMixer::GetMute(UBYTE expanderReturn, UBYTE mix) const
{
    return InMatrix(expanderReturn, mix) && mMuteCells[expanderReturn][mix] != 0;
}

bool cExpanderReturnMixer::GetOn(UBYTE expanderReturn, UBYTE mix) const
{
    return InMatrix(expanderReturn, mix) && mOnCells[expanderReturn][mix] != 0;
}

void cExpanderReturnMixer::StoreMute(UBYTE expanderReturn, UBYTE mix, bool mute)
{
    if (InMatrix(expanderReturn, mix))
        mMuteCells[expanderReturn][mix] = BoolToUBYTE(mute);
}

void cExpanderReturnMixer::StoreOn(UBYTE expanderReturn, UBYTE mix, bool on)
{
    if (InMatrix(expanderReturn, mix))
        mOnCells[expanderReturn][mix] = BoolToUBYTE(on);
}

GAIN cExpanderReturnMixer::GetAppliedGain(UBYTE expanderReturn, UBYTE mix) const
{
    return InMatrix(expanderReturn, mix) ? mApplied[expanderReturn][mix] : GAIN_OFF;
}

bool cExpanderReturnMixer::IsStereo(UBYTE mix) const
{
    return mix < mNumberOfMixes && mConfiguration.IsZoneStereoPair(mix / 2);
}

int cExpanderReturnMixer::PartnerOf(UBYTE mix) const
{
    // A pair whose second mix lies beyond the unit's mixes has no partner to keep.
    return !(mix & 1) && IsStereo(mix) && mix + 1 < mNumberOfMixes ? mix + 1 : -1;
}

// ---------------------------------------------------------------------------------------
// Applied gains

GAIN cExpanderReturnMixer::CalculateGain(UBYTE expanderReturn, UBYTE mix) const
{
    if (!InMatrix(expanderReturn, mix) || GetMute(expanderReturn, mix) || !GetOn(expanderReturn, mix))
        return GAIN_OFF;
    GAIN const gain = GetGain(expanderReturn, mix).mCurrentGain;
    return gain == GAIN(-32768) ? GAIN_OFF : gain;
}

void cExpanderReturnMixer::SetRawGain(UBYTE expanderReturn, UBYTE mix, GAIN gain)
{
    if (!InMatrix(expanderReturn, mix) || mApplied[expanderReturn][mix] == gain)
        return;
    mApplied[expanderReturn][mix] = gain;
    if (mDriver)
        mDriver->SetMatrixGain(expanderReturn, mix, gain);
    InformObjectsOfNewRawGain(expanderReturn, mix);
}

void cExpanderReturnMixer::CalculateAllGains()
{
    for (UBYTE r = 0; r < RETURNS; ++r)
        for (UBYTE m = 0; m < mNumberOfMixes; ++m)
            WriteAppliedGain(r, m);
}

void cExpanderReturnMixer::ZoneStereoChanged(UBYTE pair)
{
    UBYTE const left = UBYTE(2 * pair);
    UBYTE const right = UBYTE(left + 1);
    if (pair < MAX_MIXES / 2 && right < mNumberOfMixes && mConfiguration.IsZoneStereoPair(pair)) {
        for (UBYTE r = 0; r < RETURNS; ++r) {
            StoreGain(r, right, GetGain(r, left));
            StoreMute(r, right, GetMute(r, left));
            StoreOn(r, right, GetOn(r, left));
        }
    }
    CalculateAllGains();
}

// ---------------------------------------------------------------------------------------
// Messages

void cExpanderReturnMixer::SetMatrixGain(UBYTE expanderReturn, UBYTE mix, UWORD word)
{
    if (!InMatrix(expanderReturn, mix))
        return;
    GAIN const gain = UWORDToGain(word);
    for (int m : {int(mix), PartnerOf(mix)}) {
        if (m < 0)
            continue;
        sGainXFade record = GetGain(expanderReturn, UBYTE(m));
        record.mCurrentGain = record.mTargetGain = gain;
        StoreGain(expanderReturn, UBYTE(m), record);
        WriteAppliedGain(expanderReturn, UBYTE(m));
    }
}

void cExpanderReturnMixer::SetMatrixFadeLength(UBYTE expanderReturn, UBYTE mix, UWORD fadeLength)
{
    if (!InMatrix(expanderReturn, mix))
        return;
    for (int m : {int(mix), PartnerOf(mix)}) {
        if (m < 0)
            continue;
        sGainXFade record = GetGain(expanderReturn, UBYTE(m));
        record.mFadeLength = fadeLength;
        StoreGain(expanderReturn, UBYTE(m), record);
    }
}

void cExpanderReturnMixer::SetMatrixMute(UBYTE expanderReturn, UBYTE mix, bool mute)
{
    if (!InMatrix(expanderReturn, mix))
        return;
    for (int m : {int(mix), PartnerOf(mix)}) {
        if (m < 0)
            continue;
        StoreMute(expanderReturn, UBYTE(m), mute);
        WriteAppliedGain(expanderReturn, UBYTE(m));
    }
}

void cExpanderReturnMixer::SetMatrixOn(UBYTE expanderReturn, UBYTE mix, bool on)
{
    if (!InMatrix(expanderReturn, mix))
        return;
    for (int m : {int(mix), PartnerOf(mix)}) {
        if (m < 0)
            continue;
        StoreOn(expanderReturn, UBYTE(m), on);
        WriteAppliedGain(expanderReturn, UBYTE(m));
    }
}

bool cExpanderReturnMixer::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter < MATRIX_GAIN)
        return false;   // applied gains are read-outs
    UWORD const kind = UWORD(parameter & ~UWORD(2047));
    UBYTE const expanderReturn = UBYTE((parameter >> 6) & 31);
    UBYTE const mix = UBYTE(parameter & 63);
    // Mixes beyond the unit's and the second mix of a stereo pair take nothing; the message
    // is still passed on.
    if (!InMatrix(expanderReturn, mix) || IsSecondOfStereoPair(mix))
        return true;
    switch (kind) {
    case MATRIX_GAIN:
        if (HasWord(message))
            SetMatrixGain(expanderReturn, mix, message.GetDataBufferUWORD(0));
        return true;
    case FADE_LENGTH:
        if (HasWord(message))
            SetMatrixFadeLength(expanderReturn, mix, message.GetDataBufferUWORD(0));
        return true;
    case MATRIX_MUTE:
        if (HasByte(message))
            SetMatrixMute(expanderReturn, mix, UBYTEToBool(message.GetDataBufferUBYTE(0)));
        return true;
    case MATRIX_ON:
        if (HasByte(message))
            SetMatrixOn(expanderReturn, mix, UBYTEToBool(message.GetDataBufferUBYTE(0)));
        return true;
    default: return false;
    }
}

bool cExpanderReturnMixer::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    UWORD const kind = UWORD(parameter & ~UWORD(2047));
    UBYTE const expanderReturn = UBYTE((parameter >> 6) & 31);
    UBYTE const mix = UBYTE(parameter & 63);
    if (!InMatrix(expanderReturn, mix))
        return false;
    switch (kind) {
    case APPLIED_GAIN: value.Word(GainToUWORD(mApplied[expanderReturn][mix])); return true;
    case MATRIX_GAIN: value.Word(GainToUWORD(GetGain(expanderReturn, mix).mCurrentGain)); return true;
    case FADE_LENGTH: value.Word(GetGain(expanderReturn, mix).mFadeLength); return true;
    case MATRIX_MUTE: value.Byte(BoolToUBYTE(GetMute(expanderReturn, mix))); return true;
    case MATRIX_ON: value.Byte(BoolToUBYTE(GetOn(expanderReturn, mix))); return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------
// Crossfades

void cExpanderReturnMixer::ActionTick()
{
    if (!mRamp.PassDue())
        return;
    bool moved = false;
    for (UBYTE r = 0; r < RETURNS; ++r)
        for (UBYTE m = 0; m < mNumberOfMixes; ++m) {
            sGainXFade gain = GetGain(r, m);
            if (!gain.IsFading())
                continue;
            gain.RampGain();
            StoreGain(r, m, gain);
            moved = true;
            WriteAppliedGain(r, m);
            InformObjectsOfNewMatrixGain(r, m);
        }
    if (!moved)
        mRamp.Stop();
}

// ---------------------------------------------------------------------------------------
// Status

bool cExpanderReturnMixer::GetStatusRecord(cRecordWriter& record) const
{
    UBYTE const M = mNumberOfMixes;
    record.Reserve(2 + STATUS_ENTRY_BYTES * RETURNS * M);
    record.Byte(STATUS_VERSION);
    record.Byte(M);
    for (UBYTE r = 0; r < RETURNS; ++r)
        for (UBYTE m = 0; m < M; ++m) {
            sGainXFade const gain = GetGain(r, m);
            record.SignedWord(gain.mCurrentGain);
            record.Word(gain.mFadeLength);
            record.Byte(BoolToUBYTE(GetMute(r, m)));
            record.Byte(BoolToUBYTE(GetOn(r, m)));
        }
    return true;
}

bool cExpanderReturnMixer::SetStatus(cTWNetMessage const& message, bool ignoreFilter)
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
    // The whole record is checked before anything is taken from it.
    if (!header.Has(STATUS_ENTRY_BYTES * RETURNS * mixes)) {
        TRACE_ERR("Mismatch version numbers: a record of %d bytes is too short", int(message.GetLength()));
        return true;
    }

    int const taken = std::min<int>(mixes, mNumberOfMixes);
    UBYTE const zones = mConfiguration.GetNumberOfZones();
    for (UBYTE r = 0; r < RETURNS; ++r) {
        for (int mi = 0; mi < taken; ++mi) {
            UBYTE const m = UBYTE(mi);
            // The second mix of a stereo pair follows the first one's record.
            if (IsSecondOfStereoPair(m) || m >= zones)
                continue;
            // Each record is found by its place, so a pair never reads into the next return.
            cRecordReader entry(message, first + STATUS_ENTRY_BYTES * (r * mixes + mi));
            GAIN const gain = entry.SignedWord();
            UWORD const fadeLength = entry.Word();
            bool const mute = UBYTEToBool(entry.Byte());
            bool const on = UBYTEToBool(entry.Byte());
            sMixSceneSafeRecallFilter const& area = mFilter->mMixes[m];
            auto open = [&](int flag) { return ignoreFilter || !area.mFlags[flag]; };
            int const partner = PartnerOf(m);

            sGainXFade record = GetGain(r, m);
            if (record.mFadeLength != fadeLength) {
                record.mFadeLength = fadeLength;
                StoreGain(r, m, record);
                InformObjectsOfNewXFadeTime(ParameterOf(FADE_LENGTH, r, m), fadeLength);
            }
            if (partner >= 0) {
                sGainXFade p = GetGain(r, UBYTE(partner));
                p.mFadeLength = fadeLength;
                StoreGain(r, UBYTE(partner), p);
            }

            if (record.mTargetGain != gain && open(sMixSceneSafeRecallFilter::SEND_TO_AEC + r)) {
                bool fading = record.SetGain(gain, !ignoreFilter);
                StoreGain(r, m, record);
                if (partner >= 0) {
                    sGainXFade p = GetGain(r, UBYTE(partner));
                    fading |= p.SetGain(gain, !ignoreFilter);
                    StoreGain(r, UBYTE(partner), p);
                }
                if (fading)
                    mRamp.Start();
                else
                    InformObjectsOfNewMatrixGain(r, m);
            }
            if (GetMute(r, m) != mute && open(sMixSceneSafeRecallFilter::MUTE_IN_AEC + r)) {
                StoreMute(r, m, mute);
                if (partner >= 0)
                    StoreMute(r, UBYTE(partner), mute);
                InformObjectsOfNewMatrixMute(r, m);
            }
            if (GetOn(r, m) != on && open(sMixSceneSafeRecallFilter::ON_IN_AEC + r)) {
                StoreOn(r, m, on);
                if (partner >= 0)
                    StoreOn(r, UBYTE(partner), on);
                InformObjectsOfNewMatrixOn(r, m);
            }
            WriteAppliedGain(r, m);
            if (partner >= 0)
                WriteAppliedGain(r, UBYTE(partner));
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Announcements

void cExpanderReturnMixer::InformObjectsOfNewRawGain(UBYTE expanderReturn, UBYTE mix)
{
    InformGain(ParameterOf(APPLIED_GAIN, expanderReturn, mix), mApplied[expanderReturn][mix]);
}

void cExpanderReturnMixer::InformObjectsOfNewMatrixGain(UBYTE expanderReturn, UBYTE mix)
{
    InformGain(ParameterOf(MATRIX_GAIN, expanderReturn, mix), GetGain(expanderReturn, mix).mCurrentGain);
}

void cExpanderReturnMixer::InformObjectsOfNewXFadeTime(UWORD parameter, UWORD value)
{
    InformWord(parameter, value);
}

void cExpanderReturnMixer::InformObjectsOfNewMatrixMute(UBYTE expanderReturn, UBYTE mix)
{
    InformByte(ParameterOf(MATRIX_MUTE, expanderReturn, mix), BoolToUBYTE(GetMute(expanderReturn, mix)));
}

void cExpanderReturnMixer::InformObjectsOfNewMatrixOn(UBYTE expanderReturn, UBYTE mix)
{
    InformByte(ParameterOf(MATRIX_ON, expanderReturn, mix), BoolToUBYTE(GetOn(expanderReturn, mix)));
}

// ---------------------------------------------------------------------------------------
// Driver

cExpanderReturnMixerDriver::cExpanderReturnMixerDriver(cNonVolatileStorageManager& storage, cFPGAMixer* mixer,
                                                       cMixerConfigurationBase& configuration, UBYTE mixes)
    : mFPGAMixer(mixer)
{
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

void cExpanderReturnMixerDriver::ZoneStereoChanged(UBYTE pair)
{
    if (cExpanderReturnMixer* object = GetExpanderReturnMixer())
        object->ZoneStereoChanged(pair);
}

void cExpanderReturnMixerDriver::MixerConfigurationChanged()
{
    if (cExpanderReturnMixer* object = GetExpanderReturnMixer())
        object->MixerConfigurationChanged();
}

void cExpanderReturnMixerDriver::SetRecallFilters(cUnitSceneSafesOrRecallFilter const& filter)
{
    if (cExpanderReturnMixer* object = GetExpanderReturnMixer())
        object->SetRecallFilters(&filter);
}

ULONG cExpanderReturnMixerDriver::Coefficient(GAIN gain)
{
    if (gain < cCoeffLookup::LOWEST_OPEN_GAIN)
        return 0;
    return ULONG(COEFF_LOOKUP.GetCoeffS4d27(gain)) >> 4;
}

void cExpanderReturnMixerDriver::SetMatrixGain(UBYTE expanderReturn, UBYTE mix, GAIN gain)
{
    if (mFPGAMixer)
        mFPGAMixer->SetExpanderReturnMixCoefficient(expanderReturn, mix, Coefficient(gain));
}
