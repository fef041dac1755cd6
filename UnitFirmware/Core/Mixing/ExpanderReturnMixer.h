#pragma once
// "Expander Return Mixer": the 32 returns of the expansion module (or of the echo-canceller
// module where one is fitted) mixed into the zone mixes through the FPGA mixing engine's
// return crosspoints. Each crosspoint of return r into mix m keeps a gain with its scene
// crossfade, a fade length, a mute and an on switch; the object stores them, answers the
// application, ramps recalled gains on the action tick and has its driver write the
// coefficient of every applied gain that changed.
//
// Parameters (method 4096 + n, k = 64r + m): applied gains 4096 + k (read-outs), gains
// 6144 + k, fade lengths 8192 + k, mutes 10240 + k, on switches 12288 + k. Status version 2:
// 2, M, then for every return and within it every mix the current gain (SWORD), fade length
// (UWORD), mute and on (a byte each).
#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetTypes.h"
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

class cExpanderReturnMixerDriver;
class cFPGAMixer;
class cMixerConfigurationBase;
class cNonVolatileStorageManager;

class cExpanderReturnMixer : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 10240;
    static constexpr UBYTE RETURNS = 32;
    static constexpr int MAX_MIXES = 64;
    static constexpr UWORD START_SENTINEL = 5162;    // 0x142A
    static constexpr UWORD END_SENTINEL = 47938;     // 0xBB42
    static constexpr UBYTE STATUS_VERSION = 2;
    static constexpr int STATUS_ENTRY_BYTES = 6;
    // Parameter numbers (method less 4096) of crosspoint (0, 0) of each kind.
    enum eParameter : UWORD {
        APPLIED_GAIN = 0,
        MATRIX_GAIN = 2048,
        FADE_LENGTH = 4096,
        MATRIX_MUTE = 6144,
        MATRIX_ON = 8192,
    };
    static UWORD ParameterOf(eParameter kind, UBYTE expanderReturn, UBYTE mix)
    {
        return UWORD(kind + 64 * expanderReturn + mix);
    }

    cExpanderReturnMixer(cExpanderReturnMixerDriver* driver, cNonVolatileStorageManager& storage,
                         cMixerConfigurationBase& configuration, UBYTE mixes);
    ~cExpanderReturnMixer() override;

    void ActionTick() override;

    // A gain, fade length, mute or on switch from the application, with the stereo partner
    // (mix + 1 of a stereo pair's first mix); the applied gains written.
    void SetMatrixGain(UBYTE expanderReturn, UBYTE mix, UWORD word);
    void SetMatrixFadeLength(UBYTE expanderReturn, UBYTE mix, UWORD fadeLength);
    void SetMatrixMute(UBYTE expanderReturn, UBYTE mix, bool mute);
    void SetMatrixOn(UBYTE expanderReturn, UBYTE mix, bool on);
    // The gain the crosspoint should have now: off when muted, not on or at -32768.
    GAIN CalculateGain(UBYTE expanderReturn, UBYTE mix) const;
    // Writes and announces an applied gain that differs from the last one written.
    void SetRawGain(UBYTE expanderReturn, UBYTE mix, GAIN gain);
    void CalculateAllGains();

    void ZoneStereoChanged(UBYTE pair);
    void MixerConfigurationChanged() { CalculateAllGains(); }
    void SetRecallFilters(cUnitSceneSafesOrRecallFilter const* filter) { mFilter = filter; }

    // Settings and state as they stand (outside the matrix: off, false).
    sGainXFade GetGain(UBYTE expanderReturn, UBYTE mix) const;
    bool GetMute(UBYTE expanderReturn, UBYTE mix) const;
    bool GetOn(UBYTE expanderReturn, UBYTE mix) const;
    GAIN GetAppliedGain(UBYTE expanderReturn, UBYTE mix) const;
    bool IsFading() const { return mRamp.IsFading(); }
    UBYTE GetNumberOfMixes() const { return mNumberOfMixes; }
    cStoredCells const& GetStoredCells() const { return mCells; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;

private:
    bool InMatrix(UBYTE expanderReturn, UBYTE mix) const
    {
        return expanderReturn < RETURNS && mix < mNumberOfMixes;
    }
    bool IsStereo(UBYTE mix) const;
    bool IsSecondOfStereoPair(UBYTE mix) const { return (mix & 1) && IsStereo(mix); }
    // The second mix of the pair a first mix leads, or -1.
    int PartnerOf(UBYTE mix) const;
    void StoreGain(UBYTE expanderReturn, UBYTE mix, sGainXFade const& gain);
    void StoreMute(UBYTE expanderReturn, UBYTE mix, bool mute);
    void StoreOn(UBYTE expanderReturn, UBYTE mix, bool on);
    void WriteAppliedGain(UBYTE expanderReturn, UBYTE mix) { SetRawGain(expanderReturn, mix, CalculateGain(expanderReturn, mix)); }

    void InformObjectsOfNewRawGain(UBYTE expanderReturn, UBYTE mix);
    void InformObjectsOfNewMatrixGain(UBYTE expanderReturn, UBYTE mix);
    void InformObjectsOfNewXFadeTime(UWORD method, UWORD value);
    void InformObjectsOfNewMatrixMute(UBYTE expanderReturn, UBYTE mix);
    void InformObjectsOfNewMatrixOn(UBYTE expanderReturn, UBYTE mix);

    cExpanderReturnMixerDriver* mDriver;
    cMixerConfigurationBase& mConfiguration;
    UBYTE mNumberOfMixes;
    cStoredCells mCells;
    UBYTE* mGainCells[RETURNS] = {};   // per return: M crossfade records
    UBYTE* mMuteCells[RETURNS] = {};   // per return: M mutes
    UBYTE* mOnCells[RETURNS] = {};     // per return: M on switches
    GAIN mApplied[RETURNS][MAX_MIXES];
    cRampSchedule mRamp;
    cUnitSceneSafesOrRecallFilter const* mFilter = nullptr;
};

class cExpanderReturnMixerDriver : public cAudioDriver
{
public:
    // Builds the "Expander Return Mixer" object as well; its applied gains are written at once.
    cExpanderReturnMixerDriver(cNonVolatileStorageManager& storage, cFPGAMixer* mixer,
                               cMixerConfigurationBase& configuration, UBYTE mixes);
    ~cExpanderReturnMixerDriver() override;

    void ZoneStereoChanged(UBYTE pair);
    void MixerConfigurationChanged();
    void SetRecallFilters(cUnitSceneSafesOrRecallFilter const& filter);
    // Writes the coefficient of a gain to crosspoint (return, mix), nothing stored or told.
    void SetMatrixGain(UBYTE expanderReturn, UBYTE mix, GAIN gain);
    // The engine's coefficient of a gain: the table 1 (S4.27) coefficient shifted right by 4;
    // 0 for off and below about -103.9 dB.
    static ULONG Coefficient(GAIN gain);

    cExpanderReturnMixer* GetExpanderReturnMixer() const;
    cFPGAMixer* GetFPGAMixer() const { return mFPGAMixer; }

private:
    cFPGAMixer* mFPGAMixer;
};
