#pragma once
// What the zone send matrix and the expander return mixer share: a matrix of crosspoints of
// the FPGA mixing engine, rows (sources) into the unit's mixes (columns), each with a gain
// and its scene crossfade, a fade length, a mute and an on switch. The matrix stores them,
// answers the application, ramps recalled gains on the action tick and has its driver write
// the coefficient of every applied gain that changed; the derived object says what gain a
// crosspoint is to have and which recall filter guards it.
//
// A setting for the first mix of a stereo pair goes to the second too, and the second mix
// takes none of its own; where the rows are mixes as well, a stereo source row likewise.
//
// Parameters (method 4096 + n, k = 64 row + column, S = 64 x the rows the layout has room
// for): applied gains k (read-outs), gains S + k, fade lengths 2S + k, mutes 3S + k, on
// switches 4S + k. Status version 2: 2, M, then for every row and within it every mix the
// gain (SWORD), fade length (UWORD), mute and on (a byte each).
#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetTypes.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

class cCrosspointMatrixDriver;
class cFPGAMixer;
class cMixerConfigurationBase;
class cNonVolatileStorageManager;

class cCrosspointMatrix : public cProcessingObject
{
public:
    static constexpr int MAX_MIXES = 64;
    static constexpr UBYTE STATUS_VERSION = 2;
    static constexpr int STATUS_ENTRY_BYTES = 6;
    // A crosspoint's parameters, in parameter order.
    enum eKind : UBYTE { KIND_APPLIED_GAIN, KIND_GAIN, KIND_FADE_LENGTH, KIND_MUTE, KIND_ON, NUMBER_OF_KINDS };
    // The parameter of crosspoint (row, mix) of the kind whose crosspoint (0, 0) is kindFirst.
    static UWORD ParameterOf(UWORD kindFirst, UBYTE row, UBYTE mix) { return UWORD(kindFirst + 64 * row + mix); }

    void ActionTick() override;

    // The gain a crosspoint should have now.
    virtual GAIN CalculateGain(UBYTE row, UBYTE mix) const = 0;
    // Stores, writes and announces an applied gain that changed; false when it was already so.
    bool SetRawGain(UBYTE row, UBYTE mix, GAIN gain);
    void CalculateAllGains();

    void ZoneStereoChanged(UBYTE pair);
    virtual void MixerConfigurationChanged() { CalculateAllGains(); }
    void SetRecallFilters(cUnitSceneSafesOrRecallFilter const* filter) { mFilter = filter; }

    // Settings and state as they stand (outside the matrix: off, false).
    sGainXFade GetCrosspointGain(UBYTE row, UBYTE mix) const;
    bool GetCrosspointMute(UBYTE row, UBYTE mix) const;
    bool GetCrosspointOn(UBYTE row, UBYTE mix) const;
    GAIN GetAppliedGain(UBYTE row, UBYTE mix) const;
    bool IsFading() const { return mRamp.IsFading(); }
    UBYTE GetNumberOfMixes() const { return mNumberOfMixes; }
    cMixerConfigurationBase& GetConfiguration() const { return mConfiguration; }
    cStoredCells const& GetStoredCells() const { return mCells; }

protected:
    // rows: the rows kept; room: the rows the parameter layout has room for. rowsAreMixes:
    // the rows are the unit's mixes, paired in stereo as the columns are, and a status record
    // carries as many rows as mixes.
    cCrosspointMatrix(char const* name, cCrosspointMatrixDriver* driver, cNonVolatileStorageManager& storage,
                      UWORD startSentinel, UWORD endSentinel, cMixerConfigurationBase& configuration, UBYTE mixes,
                      UBYTE rows, UBYTE room, bool rowsAreMixes);

    bool InMatrix(UBYTE row, UBYTE mix) const { return row < mRows && mix < mNumberOfMixes; }
    bool IsStereo(UBYTE mix) const;
    bool IsSecondOfStereoPair(UBYTE mix) const { return (mix & 1) && IsStereo(mix); }
    UWORD Parameter(eKind kind, UBYTE row, UBYTE mix) const { return ParameterOf(UWORD(kind * mStride), row, mix); }

    // A gain (word), fade length, mute or on switch for a crosspoint and its stereo partners,
    // the applied gains written.
    void ApplySetting(eKind kind, UBYTE row, UBYTE mix, UWORD value);
    // The same, refused (false) for a crosspoint outside the matrix or on a pair's second mix.
    bool TakeSetting(eKind kind, UBYTE row, UBYTE mix, UWORD value);
    // Announces a crosspoint's value of one kind.
    void Inform(eKind kind, UBYTE row, UBYTE mix);

    // Set before any status record is taken.
    cUnitSceneSafesOrRecallFilter const* GetRecallFilters() const { return mFilter; }
    // Whether the recall filter keeps a recalled value of this kind from the crosspoint.
    virtual bool IsRecallSafe(eKind kind, UBYTE row, UBYTE mix) const = 0;
    // A setting a parameter message gave (after it was applied), and a status record taken.
    virtual void SettingTaken(eKind kind, UBYTE row, UBYTE mix, UWORD value) {}
    virtual void StatusTaken() {}

    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;

private:
    // Calls apply(row, mix) for a crosspoint and the partners a stereo pair gives it.
    template <class Apply>
    void ForCrosspointAndPartners(UBYTE row, UBYTE mix, Apply&& apply);
    bool HasPartner(UBYTE mix) const { return !(mix & 1) && IsStereo(mix) && mix + 1 < mNumberOfMixes; }
    void StoreGain(UBYTE row, UBYTE mix, sGainXFade const& gain);
    void StoreSwitch(eKind kind, UBYTE row, UBYTE mix, bool on);
    void CopyCrosspoint(UBYTE fromRow, UBYTE fromMix, UBYTE toRow, UBYTE toMix);
    void WriteAppliedGain(UBYTE row, UBYTE mix) { SetRawGain(row, mix, CalculateGain(row, mix)); }

    cCrosspointMatrixDriver* mDriver;
    cMixerConfigurationBase& mConfiguration;
    UBYTE mNumberOfMixes;
    UBYTE mRows;
    UWORD mStride;
    bool mRowsAreMixes;
    cStoredCells mCells;
    UBYTE* mGainCells[MAX_MIXES] = {};   // per row: M crossfade records
    UBYTE* mMuteCells[MAX_MIXES] = {};   // per row: M mutes
    UBYTE* mOnCells[MAX_MIXES] = {};     // per row: M on switches
    GAIN mApplied[MAX_MIXES][MAX_MIXES];
    cRampSchedule mRamp;
    cUnitSceneSafesOrRecallFilter const* mFilter = nullptr;
};

class cCrosspointMatrixDriver : public cAudioDriver
{
public:
    explicit cCrosspointMatrixDriver(cFPGAMixer* mixer) : mFPGAMixer(mixer) {}

    void ZoneStereoChanged(UBYTE pair);
    void MixerConfigurationChanged();
    void SetRecallFilters(cUnitSceneSafesOrRecallFilter const& filter);
    // Writes the coefficient of an applied gain to crosspoint (row, mix), nothing stored or told.
    virtual void SetMatrixGain(UBYTE row, UBYTE mix, GAIN gain) = 0;

    cFPGAMixer* GetFPGAMixer() const { return mFPGAMixer; }

protected:
    cCrosspointMatrix* GetMatrix() const { return static_cast<cCrosspointMatrix*>(mAudioObject); }

private:
    cFPGAMixer* mFPGAMixer;
};
