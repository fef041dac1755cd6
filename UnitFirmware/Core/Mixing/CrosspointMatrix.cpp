/*
 * Keeps a matrix of gains, mutes and on switches in stored cells and carries their effect to the
 * driver. Settings arrive by parameter message, status record or stereo change and are stored for
 * a crosspoint and its stereo partners; WriteAppliedGain then asks the derived CalculateGain for
 * the result, which SetRawGain writes and announces only if it differs. Recalled gains may fade:
 * SetStatus starts the ramp, and ActionTick moves the stored records until none is fading. The
 * constructor leaves the applied gains at off, so they follow the stored settings only once
 * CalculateAllGains has run.
 */
#include "UnitFirmware/Core/Mixing/CrosspointMatrix.h"

#include "UnitFirmware/Core/Mixing/StatusRecordHeader.h"

#include "Common/MixerConfiguration.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <algorithm>
#include <cstring>

cCrosspointMatrix::cCrosspointMatrix(char const* name, cCrosspointMatrixDriver* driver,
                                     cNonVolatileStorageManager& storage, UWORD startSentinel, UWORD endSentinel,
                                     cMixerConfigurationBase& configuration, UBYTE mixes, UBYTE rows, UBYTE room,
                                     bool rowsAreMixes)
    : cProcessingObject(name, UWORD(NUMBER_OF_KINDS * 64 * room), true),
      mDriver(driver),
      mConfiguration(configuration),
      mNumberOfMixes(std::min<UBYTE>(mixes, MAX_MIXES)),
      mRows(rowsAreMixes ? mNumberOfMixes : std::min<UBYTE>(rows, MAX_MIXES)),
      mStride(UWORD(64 * room)),
      mRowsAreMixes(rowsAreMixes),
      mCells(&storage, startSentinel, endSentinel, name)
{
    UBYTE const M = mNumberOfMixes;
    for (UBYTE r = 0; r < mRows; ++r) {
        // Each row takes 8 * M bytes of records, then M mutes and M switches: 240 bytes for 24
        // mixes. The cells are plain bytes, so records go in and out by memcpy.
        mGainCells[r] = mCells.Take(sizeof(sGainXFade) * M);
        mMuteCells[r] = mCells.Take(M);
        mOnCells[r] = mCells.Take(M);
    }
    if (!mCells.Close()) {
        // Every crosspoint off without a fade; mutes and on switches false (the cells are zero).
        sGainXFade const off;
        for (UBYTE r = 0; r < mRows; ++r)
            for (UBYTE m = 0; m < M; ++m)
                StoreGain(r, m, off);
        mCells.Seal();
    }
    // Nothing is written yet: crosspoints that are off stay as the engine starts. The
    // derived object works out the gains once it can.
    for (auto& row : mApplied)
        std::fill(std::begin(row), std::end(row), GAIN_OFF);
}

// ---------------------------------------------------------------------------------------
// Cells

sGainXFade cCrosspointMatrix::GetCrosspointGain(UBYTE row, UBYTE mix) const
{
    // A crosspoint outside the matrix gives this default record, off and without a fade. The
    // result is a copy: a change counts only after StoreGain.
    sGainXFade gain;
    if (InMatrix(row, mix))
        std::memcpy(&gain, mGainCells[row] + sizeof(sGainXFade) * mix, sizeof(gain));
    return gain;
}

void cCrosspointMatrix::StoreGain(UBYTE row, UBYTE mix, sGainXFade const& gain)
{
    if (InMatrix(row, mix))
        std::memcpy(mGainCells[row] + sizeof(sGainXFade) * mix, &gain, sizeof(gain));
}

bool cCrosspointMatrix::GetCrosspointMute(UBYTE row, UBYTE mix) const
{
    return InMatrix(row, mix) && mMuteCells[row][mix] != 0;
}

bool cCrosspointMatrix::GetCrosspointOn(UBYTE row, UBYTE mix) const
{
    return InMatrix(row, mix) && mOnCells[row][mix] != 0;
}

void cCrosspointMatrix::StoreSwitch(eKind kind, UBYTE row, UBYTE mix, bool on)
{
    // Any kind but KIND_MUTE lands in the on switches, so callers pass only KIND_MUTE or KIND_ON.
    if (InMatrix(row, mix))
        (kind == KIND_MUTE ? mMuteCells : mOnCells)[row][mix] = BoolToUBYTE(on);
}

GAIN cCrosspointMatrix::GetAppliedGain(UBYTE row, UBYTE mix) const
{
    return InMatrix(row, mix) ? mApplied[row][mix] : GAIN_OFF;
}

bool cCrosspointMatrix::IsStereo(UBYTE mix) const
{
    return mix < mNumberOfMixes && mConfiguration.IsZoneStereoPair(mix / 2);
}

template <class Apply>
void cCrosspointMatrix::ForCrosspointAndPartners(UBYTE row, UBYTE mix, Apply&& apply)
{
    // A pair whose second mix lies beyond the unit's mixes has no partner to keep.
    bool const rowPair = mRowsAreMixes && HasPartner(row);
    // With mixes as rows and both pairs in stereo, row 4 and mix 2 reach (4,2), (4,3), (5,2) and
    // (5,3). An odd row or mix has no partner here and brings in no other.
    bool const mixPair = HasPartner(mix);
    apply(row, mix);
    if (mixPair)
        apply(row, UBYTE(mix + 1));
    if (rowPair)
        apply(UBYTE(row + 1), mix);
    if (rowPair && mixPair)
        apply(UBYTE(row + 1), UBYTE(mix + 1));
}

void cCrosspointMatrix::CopyCrosspoint(UBYTE fromRow, UBYTE fromMix, UBYTE toRow, UBYTE toMix)
{
    // The whole record goes over, step and both gains included, so a fade under way continues
    // alike on the copy.
    StoreGain(toRow, toMix, GetCrosspointGain(fromRow, fromMix));
    StoreSwitch(KIND_MUTE, toRow, toMix, GetCrosspointMute(fromRow, fromMix));
    StoreSwitch(KIND_ON, toRow, toMix, GetCrosspointOn(fromRow, fromMix));
}

// ---------------------------------------------------------------------------------------
// Applied gains

bool cCrosspointMatrix::SetRawGain(UBYTE row, UBYTE mix, GAIN gain)
{
    // Without the comparison each recalculation would rewrite and announce the whole matrix.
    if (!InMatrix(row, mix) || mApplied[row][mix] == gain)
        return false;
    mApplied[row][mix] = gain;
    if (mDriver)
        mDriver->SetMatrixGain(row, mix, gain);
    Inform(KIND_APPLIED_GAIN, row, mix);
    return true;
}

void cCrosspointMatrix::CalculateAllGains()
{
    for (UBYTE r = 0; r < mRows; ++r)
        for (UBYTE m = 0; m < mNumberOfMixes; ++m)
            WriteAppliedGain(r, m);
}

void cCrosspointMatrix::ZoneStereoChanged(UBYTE pair)
{
    UBYTE const left = UBYTE(2 * pair);
    UBYTE const right = UBYTE(left + 1);
    // The bound on pair is needed because left is a UBYTE: pair 130 would wrap to mix 4. Splitting
    // a pair copies nothing; both mixes keep their settings and can differ from then on.
    if (pair < MAX_MIXES / 2 && right < mNumberOfMixes && mConfiguration.IsZoneStereoPair(pair)) {
        for (UBYTE r = 0; r < mRows; ++r) {
            // For pair 2 with mixes as rows, r = 4 fills (5,4) and (4,5) from (4,4), and r = 5
            // then fills (5,5) from those, so all four agree.
            if (mRowsAreMixes)
                CopyCrosspoint(left, r, right, r);
            CopyCrosspoint(r, left, r, right);
        }
    }
    CalculateAllGains();
}

// ---------------------------------------------------------------------------------------
// Messages

void cCrosspointMatrix::ApplySetting(eKind kind, UBYTE row, UBYTE mix, UWORD value)
{
    if (!InMatrix(row, mix))
        return;
    // A return inside leaves only this one call, so the partners still get theirs.
    ForCrosspointAndPartners(row, mix, [&](UBYTE r, UBYTE m) {
        switch (kind) {
        case KIND_GAIN: {
            sGainXFade gain = GetCrosspointGain(r, m);
            // Setting both gains ends a fade under way, as the next pass finds nothing to move
            // here.
            gain.mCurrentGain = gain.mTargetGain = UWORDToGain(value);
            StoreGain(r, m, gain);
            break;
        }
        case KIND_FADE_LENGTH: {
            sGainXFade gain = GetCrosspointGain(r, m);
            // A fade under way keeps its step; the new length counts from the next SetGain, so no
            // applied gain is written.
            gain.mFadeLength = value;
            StoreGain(r, m, gain);
            return;
        }
        case KIND_MUTE:
        case KIND_ON: StoreSwitch(kind, r, m, value != 0); break;
        default: return;
        }
        WriteAppliedGain(r, m);
    });
}

bool cCrosspointMatrix::TakeSetting(eKind kind, UBYTE row, UBYTE mix, UWORD value)
{
    if (!InMatrix(row, mix) || IsSecondOfStereoPair(mix) || (mRowsAreMixes && IsSecondOfStereoPair(row)))
        return false;
    ApplySetting(kind, row, mix, value);
    return true;
}

bool cCrosspointMatrix::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter < mStride)
        return false;   // applied gains are read-outs
    // With room for 64 rows the stride is 4096: parameter 4293 is kind 1, row 67 % 64 = 3, mix 5.
    // The room must not be 0, as these divisions rely on it.
    eKind const kind = eKind(parameter / mStride);
    UBYTE const row = UBYTE((parameter / 64) % (mStride / 64));
    UBYTE const mix = UBYTE(parameter % 64);
    UWORD value = 0;
    switch (kind) {
    case KIND_GAIN:
    case KIND_FADE_LENGTH:
        // A message without its data changes nothing but still returns true: the result tells that
        // the parameter is a setting, not that a value was taken.
        if (!HasWord(message))
            return true;
        value = message.GetDataBufferUWORD(0);
        break;
    case KIND_MUTE:
    case KIND_ON:
        if (!HasByte(message))
            return true;
        value = UBYTEToBool(message.GetDataBufferUBYTE(0));
        break;
    default: return false;
    }
    // Crosspoints beyond the unit's and the second mix of a stereo pair take nothing; the
    // message is still passed on.
    if (TakeSetting(kind, row, mix, value))
        SettingTaken(kind, row, mix, value);
    return true;
}

bool cCrosspointMatrix::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    eKind const kind = eKind(parameter / mStride);
    UBYTE const row = UBYTE((parameter / 64) % (mStride / 64));
    UBYTE const mix = UBYTE(parameter % 64);
    if (!InMatrix(row, mix))
        return false;
    switch (kind) {
    case KIND_APPLIED_GAIN: value.Word(GainToUWORD(mApplied[row][mix])); return true;
    case KIND_GAIN: value.Word(GainToUWORD(GetCrosspointGain(row, mix).mCurrentGain)); return true;
    case KIND_FADE_LENGTH: value.Word(GetCrosspointGain(row, mix).mFadeLength); return true;
    case KIND_MUTE: value.Byte(BoolToUBYTE(GetCrosspointMute(row, mix))); return true;
    case KIND_ON: value.Byte(BoolToUBYTE(GetCrosspointOn(row, mix))); return true;
    default: return false;
    }
}

// ---------------------------------------------------------------------------------------
// Crossfades

void cCrosspointMatrix::ActionTick()
{
    // This has to run on every tick, since PassDue counts them. When nothing was fading before,
    // the first pass comes on the fourth tick after Start.
    if (!mRamp.PassDue())
        return;
    bool moved = false;
    for (UBYTE r = 0; r < mRows; ++r)
        for (UBYTE m = 0; m < mNumberOfMixes; ++m) {
            sGainXFade gain = GetCrosspointGain(r, m);
            if (!gain.IsFading())
                continue;
            gain.RampGain();
            // Stored before the applied gain is worked out, so that a CalculateGain reading the
            // record sees the new gain.
            StoreGain(r, m, gain);
            moved = true;
            WriteAppliedGain(r, m);
            Inform(KIND_GAIN, r, m);
        }
    // The ramp stops one pass after the last fade ended, because the pass that lands on a target
    // still counts as movement.
    if (!moved)
        mRamp.Stop();
}

// ---------------------------------------------------------------------------------------
// Status

bool cCrosspointMatrix::GetStatusRecord(cRecordWriter& record) const
{
    UBYTE const M = mNumberOfMixes;
    // Two header bytes and six per crosspoint: 24 rows by 24 mixes take 3458. A record made during
    // a fade holds the gain reached so far, not the target.
    record.Reserve(2 + STATUS_ENTRY_BYTES * mRows * M);
    record.Byte(STATUS_VERSION);
    record.Byte(M);
    for (UBYTE r = 0; r < mRows; ++r)
        for (UBYTE m = 0; m < M; ++m) {
            sGainXFade const gain = GetCrosspointGain(r, m);
            record.SignedWord(gain.mCurrentGain);
            record.Word(gain.mFadeLength);
            record.Byte(BoolToUBYTE(GetCrosspointMute(r, m)));
            record.Byte(BoolToUBYTE(GetCrosspointOn(r, m)));
        }
    return true;
}

bool cCrosspointMatrix::SetStatus(cTWNetMessage const& message, bool ignoreFilter)
{
    // Each refusal up to the length check traces, returns true and changes nothing; StatusTaken is
    // then not called.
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
    // The record carries its mix count but no row count, so where rows are not mixes it must have
    // as many rows as this matrix.
    int const rowsInRecord = mRowsAreMixes ? mixes : mRows;
    // The whole record is checked before anything is taken from it.
    if (!header.Has(STATUS_ENTRY_BYTES * rowsInRecord * mixes)) {
        TRACE_ERR("Mismatch version numbers: a record of %d bytes is too short", int(message.GetLength()));
        return true;
    }

    // A record with more mixes than this unit gives only its first ones; one with fewer leaves the
    // remaining crosspoints as they are.
    int const taken = std::min<int>(mixes, mNumberOfMixes);
    int const rowsTaken = mRowsAreMixes ? taken : mRows;
    UBYTE const zones = mConfiguration.GetNumberOfZones();
    for (int ri = 0; ri < rowsTaken; ++ri) {
        UBYTE const r = UBYTE(ri);
        if (mRowsAreMixes && (IsSecondOfStereoPair(r) || r >= zones))
            continue;
        for (int mi = 0; mi < taken; ++mi) {
            UBYTE const m = UBYTE(mi);
            // The second mix of a stereo pair follows the first one's record.
            if (IsSecondOfStereoPair(m) || m >= zones)
                continue;
            // Each record is found by its place, so a pair never reads into the next row.
            cRecordReader entry(message, first + STATUS_ENTRY_BYTES * (ri * mixes + mi));
            // Rows are stepped by the record's own mix count: in a 32-mix record crosspoint (2,5)
            // starts 6 * (2 * 32 + 5) = 414 bytes past the header.
            GAIN const gain = entry.SignedWord();
            UWORD const fadeLength = entry.Word();
            bool const mute = UBYTEToBool(entry.Byte());
            bool const on = UBYTEToBool(entry.Byte());
            // ignoreFilter does two things: it passes over the recall filter here, and further
            // down it makes the gain jump instead of fade.
            auto open = [&](eKind kind) { return ignoreFilter || !IsRecallSafe(kind, r, m); };

            sGainXFade record = GetCrosspointGain(r, m);
            // The fade length comes first, and unfiltered, because SetGain works out its step from
            // it.
            if (record.mFadeLength != fadeLength) {
                record.mFadeLength = fadeLength;
                StoreGain(r, m, record);
                Inform(KIND_FADE_LENGTH, r, m);
            }
            ForCrosspointAndPartners(r, m, [&](UBYTE pr, UBYTE pm) {
                sGainXFade partner = GetCrosspointGain(pr, pm);
                partner.mFadeLength = fadeLength;
                StoreGain(pr, pm, partner);
            });

            // Compared with the target, not the current gain, so recalling the gain a fade is
            // heading for leaves that fade running.
            if (record.mTargetGain != gain && open(KIND_GAIN)) {
                bool fading = false;
                ForCrosspointAndPartners(r, m, [&](UBYTE pr, UBYTE pm) {
                    sGainXFade partner = GetCrosspointGain(pr, pm);
                    fading |= partner.SetGain(gain, !ignoreFilter);
                    StoreGain(pr, pm, partner);
                });
                // A jump is announced here at once; a fade is announced by ActionTick with each
                // pass.
                if (fading)
                    mRamp.Start();
                else
                    Inform(KIND_GAIN, r, m);
            }
            if (GetCrosspointMute(r, m) != mute && open(KIND_MUTE)) {
                ForCrosspointAndPartners(r, m, [&](UBYTE pr, UBYTE pm) { StoreSwitch(KIND_MUTE, pr, pm, mute); });
                Inform(KIND_MUTE, r, m);
            }
            if (GetCrosspointOn(r, m) != on && open(KIND_ON)) {
                ForCrosspointAndPartners(r, m, [&](UBYTE pr, UBYTE pm) { StoreSwitch(KIND_ON, pr, pm, on); });
                Inform(KIND_ON, r, m);
            }
            // Done once, after gain, mute and switch are all in place, so no half-recalled mixture
            // reaches the driver.
            ForCrosspointAndPartners(r, m, [&](UBYTE pr, UBYTE pm) { WriteAppliedGain(pr, pm); });
        }
    }
    StatusTaken();
    return true;
}

// ---------------------------------------------------------------------------------------
// Announcements

void cCrosspointMatrix::Inform(eKind kind, UBYTE row, UBYTE mix)
{
    // mApplied is indexed unchecked below, so the crosspoint must lie in the matrix.
    UWORD const parameter = Parameter(kind, row, mix);
    switch (kind) {
    case KIND_APPLIED_GAIN: InformGain(parameter, mApplied[row][mix]); return;
    case KIND_GAIN: InformGain(parameter, GetCrosspointGain(row, mix).mCurrentGain); return;
    case KIND_FADE_LENGTH: InformWord(parameter, GetCrosspointGain(row, mix).mFadeLength); return;
    case KIND_MUTE: InformByte(parameter, BoolToUBYTE(GetCrosspointMute(row, mix))); return;
    case KIND_ON: InformByte(parameter, BoolToUBYTE(GetCrosspointOn(row, mix))); return;
    default: return;
    }
}

// ---------------------------------------------------------------------------------------
// Driver

void cCrosspointMatrixDriver::ZoneStereoChanged(UBYTE pair)
{
    if (cCrosspointMatrix* matrix = GetMatrix())
        matrix->ZoneStereoChanged(pair);
}

void cCrosspointMatrixDriver::MixerConfigurationChanged()
{
    if (cCrosspointMatrix* matrix = GetMatrix())
        matrix->MixerConfigurationChanged();
}

void cCrosspointMatrixDriver::SetRecallFilters(cUnitSceneSafesOrRecallFilter const& filter)
{
    // The matrix keeps this address, so the filter must outlive its use there or be replaced by
    // another call.
    if (cCrosspointMatrix* matrix = GetMatrix())
        matrix->SetRecallFilters(&filter);
}
