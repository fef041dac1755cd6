#pragma once
// The side-chain (key) filter: the copy of a channel's signal that a dynamics processor
// listens to goes through a small filter of its own, normally two bands (a 12 dB high-pass
// and a 12 dB low-pass) or, in band-pass mode, one narrow band-pass section in every band.
//
// cSideChainPEQUnit holds the filter's settings in its stored cells, designs each band's
// biquad and hands the five coefficient words to a cSideChainDriverInterface. The
// compressor owns one and is its own driver; the gate's key filter of each input channel is
// the block cSideChainPEQDriver ("SCF Gate, Input Channel %02d"), whose network object
// cSideChainPEQNetObject carries the filter's parameters. The application edits the gate's
// key filter through cSideChainPEQIntermediate ("... - Intermediate"), which relays to the
// filter of one channel or of both channels of a stereo pair: the first channel designs,
// and answers with full band records or settings packages (words included) that the second
// channel takes as they come.
//
// Parameters (b bands, k = 0..b-1): 4096 bypass, 4097 band-pass, 4098 band-pass frequency
// word, 4099 settings package (bypass, band-pass, frequency word, then one 29-byte band
// record per band), 4100 + k band record, then the single values of every band, kind by
// kind: gain word, frequency word, width word, type, Q type, band bypass (4100 + b.. each).
//
// Switching band-pass on over an active filter first puts every band at 12 kHz and moves to
// the set frequency on the third 20 ms tick, so that the detector does not see the step.
#include "UnitFirmware/Core/Processing/BiquadFunctions.h"
#include "UnitFirmware/Core/Processing/ProcessingBlocks.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"
#include "TWNet/Core/TickWhileBusy.h"

#include <functional>
#include <memory>
#include <vector>

class cFPGAAudioProc;
class cNonVolatileStorageManager;

// Bands of the gate's key filter (and of every side-chain filter of the unit).
constexpr UBYTE GATE_KEY_FILTER_BANDS = 2;

// Where a side-chain filter's coefficient words go: one operation per band.
class cSideChainDriverInterface
{
public:
    virtual ~cSideChainDriverInterface() = default;
    virtual void UpdateCoefficients(UBYTE band, ULONG b0, ULONG b1, ULONG b2, ULONG a1, ULONG a2) = 0;

protected:
    // The band's biquad at base + 5 x band, in the order the DSP takes it (b2, b1, b0, a2,
    // a1); nothing without a processor.
    static void WriteBandBiquad(cFPGAAudioProc* processor, ULONG base, UBYTE band, ULONG b0, ULONG b1, ULONG b2,
                                ULONG a1, ULONG a2);
};

// One band as a band record or a status block carries it.
struct sSideChainBand {
    GAIN mGain = 0;
    UWORD mFrequency = 0;
    UWORD mWidth = 0;
    UBYTE mType = 0;
    UBYTE mQType = 0;
    bool mBypass = false;
    ULONG mWords[5] = {};   // b0, b1, b2, a1, a2
};

class cSideChainPEQUnit
{
public:
    static constexpr UWORD SENTINEL_BEGINNING = 17233;   // 0x4351
    static constexpr UWORD SENTINEL_END = 64114;         // 0xFA72
    static constexpr int TRANSITION_DELAY_IN_MS = 40;
    static constexpr UBYTE NUMBER_OF_FRAMES_FOR_TEMP_TRANSITION = 2;
    static constexpr double LPF_LOWER_FREQ_LIMIT = 40.0;
    static constexpr double DEFAULT_Q = 2.41;
    // Edges of the band-pass section around its frequency f: these times f / 2 (Q 2.9,
    // about a quarter octave either side).
    static constexpr double BAND_PASS_UPPER_EDGE = 2.3743364095947808;
    static constexpr double BAND_PASS_LOWER_EDGE = 1.6846812371809878;
    // Where band-pass bands sit while a transition runs (12 kHz).
    static constexpr UWORD TRANSITION_FREQUENCY_WORD = 53226;
    // 1/Q of the 12 dB Butterworth sections.
    static constexpr double BUTTERWORTH_12_INVERSE_Q = 1.41421356237219;
    // The contour shelves cut by 9 dB.
    static constexpr double CONTOUR_GAIN_DB = -9.0;
    static constexpr int BELL_WIDTH_ROWS = 25;
    static double const BELL_WIDTH_TABLE[BELL_WIDTH_ROWS];

    static constexpr UWORD DEFAULT_BAND_PASS_FREQUENCY = 26007;   // 200 Hz
    static constexpr UWORD DEFAULT_WIDTH = 3328;                  // row 13, Q 2.388
    static constexpr UWORD HIGH_PASS_DEFAULT_FREQUENCY = 16791;   // 50 Hz
    static constexpr UWORD LOW_PASS_DEFAULT_FREQUENCY = 56622;    // 20 kHz

    static constexpr int BAND_RECORD_LENGTH = 29;
    static constexpr int PACKAGE_HEADER_LENGTH = 4;
    static constexpr UBYTE STATUS_VERSION = 1;

    // owner names the cells in traces. The driver is not owned; it is called from the
    // constructor on, so it must be ready to write.
    cSideChainPEQUnit(UBYTE bands, cSideChainDriverInterface* driver, cNonVolatileStorageManager* storage, double S,
                      double T, double fs, ULONG coefficientScale, bool forceDefaults, char const* owner);
    virtual ~cSideChainPEQUnit();
    cSideChainPEQUnit(cSideChainPEQUnit const&) = delete;
    cSideChainPEQUnit& operator=(cSideChainPEQUnit const&) = delete;

    void LoadDefaults();
    // Designs the band's words from its settings and stores them (sends nothing). defaults:
    // bells use Q 2.41 instead of the width row.
    void RefreshBand(UBYTE band, bool defaults);

    // Each returns true when the value changed (SetBandPassFreq only when band-pass is on).
    bool SetBypassed(bool bypassed);
    bool SetBandPass(bool bandPass);
    bool SetBandPassFreq(UWORD frequency);
    bool SetBandGain(UBYTE band, GAIN gain);
    bool SetBandFrequency(UBYTE band, UWORD frequency);
    bool SetBandWidthIndex(UBYTE band, UWORD width);
    bool SetBandType(UBYTE band, ULONG type);
    bool SetBandQType(UBYTE band, UBYTE qType);
    bool SetBandBypass(UBYTE band, bool bypass);
    // Stores a whole band, words included, as it comes; send: the words go to the driver
    // unless a transition runs. False for a band the filter does not have.
    bool SetBandFullData(UBYTE band, sSideChainBand const& data, bool send);
    // The same without sending; true when anything stored changed.
    bool UpdateBandFullData(UBYTE band, sSideChainBand const& data);
    // Stores a band with an explicit Q (the width word becomes 0); designs nothing.
    bool SetBandDataWithQ(UBYTE band, GAIN gain, UWORD frequency, double q, ULONG type, UBYTE qType, bool bypass);
    // Bypass, band-pass and band-pass frequency of a package or status record; true when any
    // changed. Bands are redesigned only where a transition starts: otherwise the caller
    // sends the words that came with the record.
    bool PartialSetParametricData(bool bypassed, bool bandPass, UWORD frequency);
    // The same three, then every band redesigned unless a transition started.
    void CompleteParametricData(bool bypassed, bool bandPass, UWORD frequency);
    void SetTransitionChange(bool on);
    // The 20 ms tick's step of a running transition.
    void TypeChangeTransition();
    // Called whenever a transition starts: the owner ticks the unit until it has ended.
    void SetTransitionStartListener(std::function<void()> listener) { mTransitionStarted = std::move(listener); }
    void SendBandCoeffsToDriver(UBYTE band);
    // Every band's stored words, unless a transition runs.
    void SendAllCoefsToDriver();
    // Every band designed and sent, in order.
    void RefreshAll();

    UBYTE GetBands() const { return mBands; }
    bool IsBypassed() const { return *mBypass != 0; }
    bool IsBandPass() const { return *mBandPass != 0; }
    UWORD GetBandPassFreq() const;
    GAIN GetBandGain(UBYTE band) const;
    UWORD GetBandFrequency(UBYTE band) const;
    UWORD GetBandWidth(UBYTE band) const;
    ULONG GetBandType(UBYTE band) const;
    UBYTE GetBandQType(UBYTE band) const;
    bool GetBandBypass(UBYTE band) const;
    bool HasExplicitQ(UBYTE band) const;
    double GetExplicitQ(UBYTE band) const;
    // b0, b1, b2, a1, a2 as stored.
    sSideChainBand GetBand(UBYTE band) const;
    bool InTransition() const { return mTransition; }
    UBYTE GetTransitionCounter() const { return mTransitionCounter; }
    cStoredCells const& Cells() const { return mCells; }

    // Q of a width word: its high byte is a row of the bell-width table (rows above 24 use
    // row 24); the low byte does not matter.
    static double WidthToQ(UWORD width);

    // Records. A band record carries the gain as a gain word; a status block carries the
    // words first and the gain as it stands.
    void WriteBandRecord(UBYTE band, cRecordWriter& out) const;
    void WriteStatusBand(UBYTE band, cRecordWriter& out) const;
    // Bypass, band-pass, frequency word, then every band's record.
    void WritePackage(cRecordWriter& out) const;
    // Each reads one record at the reader's place; false (reader failed) when it is short.
    static bool ReadBandRecord(cRecordReader& in, sSideChainBand& band);
    static bool ReadStatusBand(cRecordReader& in, sSideChainBand& band);

private:
    bool CheckBand(UBYTE band) const;
    void StartTransition()
    {
        mTransition = true;
        if (mTransitionStarted)
            mTransitionStarted();
    }
    sBiquadCoeffs FlatSection(double f) const;
    sBiquadCoeffs BandPassSection(double f) const;
    void StoreWords(UBYTE band, sBiquadCoeffs const& c);
    void ClearExplicitQ(UBYTE band);
    UBYTE* Word16(UBYTE* base, UBYTE band) const { return base + 2 * size_t(band); }

    UBYTE mBands;
    cSideChainDriverInterface* mDriver;
    double mS;
    double mT;
    double mFs;
    ULONG mCoefficientScale;
    cBiquadFunctions mDesigns;
    bool mTransition = false;
    UBYTE mTransitionCounter = 0;
    std::function<void()> mTransitionStarted;

    cStoredCells mCells;
    UBYTE* mBypass;
    UBYTE* mBandPass;
    UBYTE* mBandPassFreq;
    UBYTE* mGains;
    UBYTE* mFrequencies;
    UBYTE* mWidths;
    UBYTE* mTypes;
    UBYTE* mQTypes;
    UBYTE* mBandBypass;
    UBYTE* mWords;
    UBYTE* mExplicitQFlags;
    UBYTE* mExplicitQs;
};

// The gate key filter's network object: the parameters above over a unit of its own.
class cSideChainPEQNetObject : public cProcessingObject
{
public:
    cSideChainPEQNetObject(char const* name, UBYTE bands, cSideChainDriverInterface* driver,
                           cNonVolatileStorageManager* storage, double S, double T, double fs, ULONG coefficientScale,
                           bool forceDefaults);
    ~cSideChainPEQNetObject() override;

    static constexpr UWORD BYPASS = 0;
    static constexpr UWORD BAND_PASS = 1;
    static constexpr UWORD BAND_PASS_FREQUENCY = 2;
    static constexpr UWORD SETTINGS_PACKAGE = 3;
    static constexpr UWORD FIRST_BAND_PARAMETER = 4;
    // The per-band kinds, in parameter order.
    enum eBandKind : UBYTE { KIND_FULL_DATA = 0, KIND_GAIN, KIND_FREQUENCY, KIND_WIDTH, KIND_TYPE, KIND_Q_TYPE,
                             KIND_BYPASS, NUMBER_OF_KINDS };
    static UWORD NumberOfParameters(UBYTE bands) { return UWORD(NUMBER_OF_KINDS * bands + FIRST_BAND_PARAMETER); }

    void ActionTick() override;

    // Defaults, then the settings package to every linked object.
    void Reset();
    void InformObjectsOfNewSettings();
    void BandFullDataInformObjects(UBYTE band);
    cSideChainPEQUnit& Unit() { return *mUnit; }
    cSideChainPEQUnit const& Unit() const { return *mUnit; }
    // Parameter index of band k of a kind.
    UWORD BandParameter(eBandKind kind, UBYTE band) const
    {
        return UWORD(FIRST_BAND_PARAMETER + kind * mUnit->GetBands() + band);
    }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool CopyDefaults() override;

private:
    bool BandValue(eBandKind kind, UBYTE band, cTWNetMessage const& message);
    std::unique_ptr<cSideChainPEQUnit> mUnit;
    // Ticked only while the unit's transition runs.
    cTickWhileBusy mTicks;
};

class cSideChainPEQDriver : public cProcessingBlock, public cSideChainDriverInterface
{
public:
    cSideChainPEQDriver(char const* name, UBYTE bands, cNonVolatileStorageManager* storage, double S, double T,
                        double fs, ULONG coefficientScale, ULONG coefficientBase, cFPGAAudioProc* processor,
                        bool forceDefaults);
    ~cSideChainPEQDriver() override;

    // One biquad at base + 5 x band, in the order b2, b1, b0, a2, a1; nothing without a
    // processor.
    void UpdateCoefficients(UBYTE band, ULONG b0, ULONG b1, ULONG b2, ULONG a1, ULONG a2) override;
    void Reset() override;
    void SetRecallFilter(bool protect) override;

    cSideChainPEQNetObject* GetNetObject() const { return mNetObject; }

private:
    cFPGAAudioProc* mProcessor;
    ULONG mCoefficientBase;
    cSideChainPEQNetObject* mNetObject = nullptr;
};

// What an intermediate keeps of a side-chain filter: the cached settings, the records and
// single values passing between the application and the channels, and the links of the
// filter's parameters. The filter's parameters start at parameter first, laid out as
// cSideChainPEQNetObject lays them out from 0.
class cSideChainIntermediateBase : public cProcessingObject
{
public:
    bool IsSideChainBypassed() const { return mBypass; }
    bool IsSideChainBandPass() const { return mBandPass; }
    UWORD GetSideChainBandPassFreq() const { return mBandPassFreq; }
    GAIN GetSideChainBandGain(UBYTE band) const { return band < mBands ? mGains[band] : GAIN(0); }
    UWORD GetSideChainBandFrequency(UBYTE band) const { return band < mBands ? mFrequencies[band] : UWORD(0); }

protected:
    cSideChainIntermediateBase(char const* name, UWORD numberOfParameters, UBYTE bands, UWORD first);

    // The filter's links: the records and packages on to channel 2, the edits to channel 1,
    // channel 1's records back.
    void CreateSideChainAssignments(char const* channel1, char const* channel2);
    // A filter parameter's message (parameter first or above); always taken.
    bool SideChainMessage(UWORD parameter, cTWNetMessage const& message);
    // False for records and packages, which are not kept.
    bool SideChainValue(UWORD parameter, cRecordWriter& value) const;

private:
    UWORD BandParameter(UBYTE kind, UBYTE band) const
    {
        return UWORD(mFirst + cSideChainPEQNetObject::FIRST_BAND_PARAMETER + kind * mBands + band);
    }
    // Compares one item with the cache; a different one is stored and passed on as its own
    // parameter (to all but the sender of the record that carried it).
    void Item(cTWNetMessage const& cause, UWORD parameter, QByteArray const& value);
    void BandItems(cTWNetMessage const& cause, UBYTE band, sSideChainBand const& data);
    // A single value from the wire; true when it differs from the cache (it is then stored).
    // A short message is logged and taken as no change.
    bool TakeValue(UWORD parameter, cTWNetMessage const& message);

    UBYTE mBands;
    UWORD mFirst;
    bool mBypass = false;
    bool mBandPass = false;
    UWORD mBandPassFreq = cSideChainPEQUnit::DEFAULT_BAND_PASS_FREQUENCY;
    std::vector<GAIN> mGains;
    std::vector<UWORD> mFrequencies;
    std::vector<UWORD> mWidths;
    std::vector<ULONG> mTypes;
    std::vector<UBYTE> mQTypes;
    std::vector<bool> mBandBypass;
    cTWNetMessage mItem;
};

// The application's side of the gate key filter of a channel or a stereo pair.
class cSideChainPEQIntermediate : public cSideChainIntermediateBase
{
public:
    cSideChainPEQIntermediate(char const* name, UBYTE bands, char const* channel1, char const* channel2);
    ~cSideChainPEQIntermediate() override;

    void CreateAssignments(char const* channel1, char const* channel2)
    {
        CreateSideChainAssignments(channel1, channel2);
    }

    // The cached values.
    bool IsBypassed() const { return IsSideChainBypassed(); }
    bool IsBandPass() const { return IsSideChainBandPass(); }
    UWORD GetBandPassFreq() const { return GetSideChainBandPassFreq(); }
    GAIN GetBandGain(UBYTE band) const { return GetSideChainBandGain(band); }
    UWORD GetBandFrequency(UBYTE band) const { return GetSideChainBandFrequency(band); }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override
    {
        return SideChainMessage(parameter, message);
    }
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override
    {
        return SideChainValue(parameter, value);
    }
};
