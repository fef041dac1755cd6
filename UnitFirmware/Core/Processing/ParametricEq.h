#pragma once
// The parametric EQ block of an input channel, a zone, a zone's graphic-EQ companion
// ("GEQ-PEQ") or a crossover way: the channel object that stores each band's coefficient
// words with the settings they came from and writes them to the DSP, its driver, and the
// intermediate that the PEQ pages talk to, which designs the bands and sends them to the
// channel object of one channel or of both channels of a stereo pair.
//
// cParametricEQ does not design filters for its pages; it is sent ready-made words. It
// designs only its defaults (a flat bell per band, or a crossover way's low and high cuts).
//
// Channel object parameters: 0 (4096) band set, a 29-byte record (band, b0, b1, b2, a1, a2
// as SLONG, gain SWORD, frequency word, Q word, type, band bypass); 1 (4097) all bands, 28
// bytes a band in the same order less the band number, then the PEQ bypass; 2 (4098) PEQ
// bypass. Status (version 1): the version byte, then the all-bands record.
#include "UnitFirmware/Core/Processing/BiquadFunctions.h"
#include "UnitFirmware/Core/Processing/ProcessingBlocks.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>

#include <vector>

class cFPGAAudioProc;
class cNonVolatileStorageManager;
class cParametricEQDriver;

// Every unit PEQ and PEQ intermediate has this many bands.
constexpr UBYTE PEQ_BANDS = 8;

class cParametricEQ : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 3;
    static constexpr UWORD SENTINEL_BEGINNING = 48561;   // 0xBDB1
    static constexpr UWORD SENTINEL_END = 43839;         // 0xAB3F
    static constexpr UBYTE PEQ_VERSION1 = 1;
    static constexpr int BAND_SET_LENGTH = 29;
    static constexpr int BAND_RECORD_LENGTH = 28;
    static constexpr UWORD DEFAULT_Q_WORD = 512;

    enum eParameter : UWORD { BAND_SET = 0, ALL_BANDS = 1, BYPASS = 2 };

    // One band as the object keeps it: the words in cache order b0, b1, b2, a1, a2.
    struct sBand {
        SLONG words[5] = {};
        SWORD gain = 0;
        UWORD frequency = 0;
        UWORD q = 0;
        UBYTE type = 0;
        UBYTE bypass = 0;
    };

    // A band's words between cache order (b0, b1, b2, a1, a2) and sBiquadWords.
    static void ToCacheOrder(sBiquadWords const& words, SLONG out[5]);
    static sBiquadWords FromCacheOrder(SLONG const in[5]);
    // One band's 28 bytes as the band set and all-bands records carry them.
    static void WriteBandRecord(cRecordWriter& record, sBand const& band);
    // The band set record (4096) of one band.
    static QByteArray BandSetRecord(UBYTE band, sBand const& value);

    cParametricEQ(char const* name, UBYTE bands, cParametricEQDriver* driver, cNonVolatileStorageManager& storage,
                  double scale, double samplePeriod, double sampleRate, ULONG scaleWord, bool forceDefaults,
                  bool enabled, bool xover, UBYTE ways, UBYTE way);
    ~cParametricEQ() override;

    // The class defaults (or the crossover way's), written if enabled and announced.
    void LoadDefaults();
    // Clears the recall-filter flag, then the defaults.
    void Reset();
    // A disabled PEQ keeps everything and writes nothing; enabling it writes every band.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return mEnabled; }
    // 4098 with the PEQ bypass, then 4097 with all bands, to the linked objects.
    void InformObjectsOfNewSettings();
    // Writes every band's stored words (if enabled).
    void UpdateParametric();
    // Stores a band's designed coefficients as words, without writing them.
    void UpdateCoeffCache(UBYTE band, sBiquadCoeffs const& coefficients);

    UBYTE GetBands() const { return mBands; }
    sBand GetBand(UBYTE band) const;
    bool IsBypassed() const { return *mBypass != 0; }
    bool IsXOver() const { return mXOver; }
    double GetScale() const { return mScale; }
    double GetSamplePeriod() const { return mSamplePeriod; }
    double GetSampleRate() const { return mSampleRate; }
    cStoredCells const& Cells() const { return mCells; }
    // The all-bands record (4097).
    QByteArray AllBandsRecord() const;

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool CopyDefaults() override;

public:
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

private:
    void LoadXOverDefaults();
    void StoreBand(UBYTE band, sBand const& value);
    void WriteBand(UBYTE band) const;
    void SetBand(cTWNetMessage const& message);
    void SetAllBands(cTWNetMessage const& message);
    void WriteAllBandsRecord(cRecordWriter& record) const;
    SLONG Word(double coefficient) const;
    // A design as words in cache order.
    void CacheWords(sBiquadCoeffs const& coefficients, SLONG words[5]) const;
    void FlatBellWords(double frequency, SLONG words[5]) const;

    UBYTE mBands;
    cParametricEQDriver* mDriver;
    double mScale;
    double mSamplePeriod;
    double mSampleRate;
    ULONG mScaleWord;
    bool mEnabled;
    bool mXOver;
    UBYTE mNumberOfXOverWays;
    UBYTE mXOverBandNumber;
    cStoredCells mCells;
    UBYTE* mWords;       // 20 bytes a band
    UBYTE* mGains;       // 2 a band
    UBYTE* mFrequencies; // 2 a band
    UBYTE* mQs;          // 2 a band
    UBYTE* mTypes;       // 1 a band
    UBYTE* mBandBypass;  // 1 a band
    UBYTE* mBypass;
};

class cParametricEQDriver : public cProcessingBlock
{
public:
    cParametricEQDriver(char const* name, UBYTE bands, cNonVolatileStorageManager& storage, double scale,
                        double samplePeriod, double sampleRate, ULONG scaleWord, UWORD baseAddress,
                        cFPGAAudioProc* processor, bool forceDefaults, bool enabled, bool xover, UBYTE ways,
                        UBYTE way);
    ~cParametricEQDriver() override;

    void Reset() override;
    void SetRecallFilter(bool protect) override;
    // One band's words (b2, b1, b0, a2, a1 in DSP order) at base + 5 x band.
    void UpdateCoefficients(UBYTE band, sBiquadWords const& words);
    // One biquad's words at address, in the DSP's order.
    static void WriteBiquad(cFPGAAudioProc* processor, UWORD address, sBiquadWords const& words);

    cParametricEQ* GetParametricEQ() const { return mEQ; }
    UWORD GetBaseAddress() const { return mBaseAddress; }

private:
    cFPGAAudioProc* mProcessor;
    UWORD mBaseAddress;
    cParametricEQ* mEQ = nullptr;
};

// "... - Intermediate": the PEQ pages' object. Parameters (7 x bands + 6): 0 band set, 1 all
// bands, 2 PEQ bypass (channel side), 3 PEQ bypass (page side), 4 none, 5 allow full
// frequency range, then from 6 per band the gain, frequency, Q, type, band bypass, frequency
// range and Q range parameters, one block of bands each.
class cParametricEqIntermediate : public cProcessingObject
{
public:
    static constexpr UWORD BAND_SET = 0;
    static constexpr UWORD ALL_BANDS = 1;
    static constexpr UWORD CHANNEL_BYPASS = 2;
    static constexpr UWORD PAGE_BYPASS = 3;
    static constexpr UWORD ALLOW_FULL_RANGE = 5;
    static constexpr UWORD FIRST_BAND_PARAMETER = 6;
    static constexpr SWORD MAX_GAIN = 3840;   // +-15 dB
    static constexpr UWORD FULL_RANGE_LOWER = 10699;   // 20 Hz
    static constexpr UWORD FULL_RANGE_UPPER = 56622;   // 20 kHz

    enum eBandParameter : UWORD {
        BAND_GAIN = 0,
        BAND_FREQUENCY,
        BAND_Q,
        BAND_TYPE,
        BAND_BYPASS,
        BAND_FREQUENCY_RANGE,
        BAND_Q_RANGE,
        BAND_PARAMETER_KINDS,
    };

    cParametricEqIntermediate(char const* name, UBYTE bands, char const* channel1, char const* channel2,
                              double scale, bool allowFullRange, bool bellWidth, double sampleRate,
                              double samplePeriod, ULONG scaleWord);
    ~cParametricEqIntermediate() override;

    UBYTE GetBands() const { return mBands; }
    char const* GetChannel1() const { return mChannel1.constData(); }
    char const* GetChannel2() const { return mChannel2.isEmpty() ? nullptr : mChannel2.constData(); }
    bool IsSynced() const { return mSynced; }
    bool IsBypassed() const { return mBypass != 0; }
    bool IsFullRangeAllowed() const { return mAllowFullRange; }
    // The design settings the intermediate was built with; the band designs run at the
    // unit's 96 kHz with scale 1, as every unit intermediate is built.
    double GetScale() const { return mScale; }
    double GetSampleRate() const { return mSampleRate; }
    double GetSamplePeriod() const { return mSamplePeriod; }
    SWORD GetGain(UBYTE band) const { return band < mBands ? mGains[band] : 0; }
    UWORD GetFrequency(UBYTE band) const { return band < mBands ? mFrequencies[band] : 0; }
    UWORD GetQ(UBYTE band) const { return band < mBands ? mQs[band] : 0; }
    UBYTE GetType(UBYTE band) const { return band < mBands ? mSelectSwitchValues[band] : 0; }
    UBYTE GetBandBypass(UBYTE band) const { return band < mBands ? mBandBypass[band] : 0; }
    // Parameter number of one band's parameter of a kind.
    UWORD BandParameter(eBandParameter kind, UBYTE band) const
    {
        return static_cast<UWORD>(FIRST_BAND_PARAMETER + kind * mBands + band);
    }

    // The band's design as it would be sent (flat while the PEQ or the band is bypassed).
    // False for a type without a design: the words are then zero coefficients.
    bool BandWords(UBYTE band, sBiquadWords& words) const;
    // The normal frequency range of a band of a PEQ with this many bands (0, 0 for none).
    static UWORD GetFrequencyRangesLower(UBYTE bands, UBYTE band);
    static UWORD GetFrequencyRangesUpper(UBYTE bands, UBYTE band);

    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool HasStatusRecord() const override { return false; }

private:
    void CreateAssignments(char const* channel1, char const* channel2);
    void NewEQBandSet(cTWNetMessage const& message);
    void NewEQParametricSet(cTWNetMessage const& message);
    void NewBypass(UBYTE bypass);
    void SetAllowFullFreqRange(UBYTE value);
    void SetNormalFrequencyRange(UBYTE band);
    void RefreshBand(UBYTE band);
    void UpdateFrontEnd();
    void SendQRange(UBYTE band);
    void SendRange(UWORD parameter, UWORD lower, UWORD upper);
    // The lowest and highest Q word of a band's type, as sent after a type change.
    void QRange(UBYTE band, UWORD& lower, UWORD& upper) const;
    void FrequencyRange(UBYTE band, UWORD& lower, UWORD& upper) const;

    UBYTE mBands;
    QByteArray mChannel1;
    QByteArray mChannel2;
    double mScale;
    bool mAllowFullRange;
    bool mBellWidth;
    double mSampleRate;
    double mSamplePeriod;
    ULONG mScaleWord;
    std::vector<SWORD> mGains;
    std::vector<UWORD> mFrequencies;
    std::vector<UWORD> mQs;
    std::vector<UBYTE> mSelectSwitchValues;
    std::vector<UBYTE> mBandBypass;
    UBYTE mBypass = 0;
    bool mSynced = false;
};
