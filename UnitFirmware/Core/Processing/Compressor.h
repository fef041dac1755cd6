#pragma once
// The compressor block of a channel (every input channel, zone and crossover way has one):
// the channel object cCompressor ("Compressor Input Channel %02d", "Compressor, %s") with
// its two-band side-chain (key) filter, the driver cCompressorDriver that turns its settings
// into the DSP's coefficient words, and the relay cCompressorIntermediate ("... -
// Intermediate") that the application links to.
//
// Ten compressor types are known, but only manual peak (0) and manual RMS (1) can be
// selected: the modelled types keep their parameters, cells and status fields, which are
// stored, reported and carried in status but never reach the DSP.
//
// Parameters 4096 + n: 0 threshold (gain word), 1 soft knee, 2 ratio index (0-40), 3 attack
// and 4 release (time words), 5 makeup range (read-out: minimum and maximum makeup gain
// words and a zero byte), 6 makeup gain, 7 enable, 8 type, 9-31 the modelled types' values,
// 32 wet gain, 33 dry gain, 34 parallel, 35-52 the side-chain filter (bypass, band-pass,
// band-pass frequency, settings package, then per band of two: band record, gain,
// frequency, width, type, Q type, band bypass). Status record version 1, 116 bytes.
#include "UnitFirmware/Core/Processing/ProcessingBlocks.h"
#include "UnitFirmware/Core/Processing/SideChainPEQ.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

#include <memory>

class cCompressorDriver;
class cFPGAAudioProc;
class cNonVolatileStorageManager;
struct sCompressorParamAddressList;

enum eCompressType : ULONG {
    COMPRESS_MANUAL_PEAK = 0,
    COMPRESS_MANUAL_RMS = 1,
    COMPRESS_TYPE_2 = 2,
    COMPRESS_TYPE_3 = 3,
    COMPRESS_TYPE_4 = 4,
    COMPRESS_TYPE_5 = 5,
    COMPRESS_AMP76 = 6,
    COMPRESS_MIGHTY = 7,
    COMPRESS_LEVELAMP = 8,
    COMPRESS_VEVBUS = 9,
    NUMBER_OF_COMPRESS_TYPES = 10,
};

class cCompressor : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 53;
    static constexpr UWORD SENTINEL_BEGINNING = 9016;   // 0x2338
    static constexpr UWORD SENTINEL_END = 13446;        // 0x3486
    static constexpr UBYTE COMPRESSOR_VERSION1 = 1;
    static constexpr UBYTE CURRENT_COMPRESSOR_VERSION = COMPRESSOR_VERSION1;
    static constexpr int STATUS_LENGTH = 116;
    static constexpr UBYTE SIDE_CHAIN_BANDS = 2;
    static constexpr int SIDE_CHAIN_PACKAGE_LENGTH =
        cSideChainPEQUnit::PACKAGE_HEADER_LENGTH + cSideChainPEQUnit::BAND_RECORD_LENGTH * SIDE_CHAIN_BANDS;
    // What the side-chain filter of every compressor is built with.
    static constexpr double SIDE_CHAIN_S = 1.0;
    static constexpr double SIDE_CHAIN_T = 1.0416666666666666e-5;
    static constexpr double SIDE_CHAIN_FS = 96000.0;
    static constexpr ULONG SIDE_CHAIN_COEFFICIENT_SCALE = 0x10000000;

    enum eParameter : UWORD {
        THRESHOLD = 0,
        KNEE,
        RATIO,
        ATTACK,
        RELEASE,
        MAKEUP_RANGE,
        MAKEUP_GAIN,
        ENABLE,
        COMPRESS_TYPE,
        ATTACK_STATE,
        RECOVERY_STATE,
        BURN_STATE,
        TRANSIENT_STATE,
        DEPTH,
        HOLD,
        AMP76_RATIO_STATE,
        AMP76_ATTACK,
        AMP76_RELEASE,
        AMP76_AB_STATE,
        IN_GAIN,
        OUT_GAIN,
        MIGHTY_DETECTOR,
        MIGHTY_IN_GAIN,
        MIGHTY_RELEASE,
        LEVELAMP_R37,
        LEVELAMP_LIMIT,
        LEVELAMP_PEAK,
        LEVELAMP_GAIN,
        VEVBUS_FEEDBACK_THRESHOLD,
        VEVBUS_ATTACK,
        VEVBUS_RELEASE,
        VEVBUS_RATIO,
        WET_GAIN,
        DRY_GAIN,
        PARALLEL,
        SC_BYPASSED,
        SC_BAND_PASS,
        SC_BAND_PASS_FREQ,
        SC_PARAMETRIC,
        SC_BAND_FULL_DATA,   // two of each per-band kind: band 0, band 1
        SC_BAND_GAIN = SC_BAND_FULL_DATA + 2,
        SC_BAND_FREQUENCY = SC_BAND_GAIN + 2,
        SC_BAND_WIDTH = SC_BAND_FREQUENCY + 2,
        SC_BAND_TYPE = SC_BAND_WIDTH + 2,
        SC_BAND_Q_TYPE = SC_BAND_TYPE + 2,
        SC_BAND_BYPASS = SC_BAND_Q_TYPE + 2,
        NUMBER_OF_VALUE_PARAMETERS = SC_BYPASSED,
    };

    // Defaults.
    static constexpr GAIN DEFAULT_THRESHOLD = -1536;           // -6 dB
    static constexpr UWORD DEFAULT_PEAK_ATTACK = 17471;        // 0.856 ms
    static constexpr UWORD DEFAULT_RMS_ATTACK = 21823;         // 4.60 ms
    static constexpr UWORD DEFAULT_RELEASE = 31374;            // 184 ms
    static constexpr UWORD DEFAULT_RATIO = 20;                 // 3:1
    static constexpr UWORD DEFAULT_HOLD = 31374;
    static constexpr UWORD DEFAULT_AMP76_ATTACK = 47661;
    static constexpr UWORD DEFAULT_AMP76_RELEASE = 33951;
    static constexpr UWORD DEFAULT_MIGHTY_RELEASE = 27996;

    // Without a storage manager the cells are the object's own memory (nothing is kept).
    cCompressor(char const* name, cCompressorDriver* driver, cNonVolatileStorageManager* storage, bool forceDefaults);
    ~cCompressor() override;

    void ActionTick() override;

    // Manual RMS with its defaults.
    void Reset();
    void LoadDefaults();
    // The defaults of the current type, written, sent and reported.
    void LoadDefaultsByCurrentType();
    // Every parameter to the linked objects.
    void UpdateFrontEnd();

    static bool IsCompressorTypeEnabled(ULONG type);
    static GAIN GetMinMakeupGain(ULONG type);
    static GAIN GetMaxMakeupGain(ULONG type);
    static GAIN BoundsCheckMakeupGain(GAIN gain, ULONG type);

    // What the DSP is given (through the driver).
    void SetWetDry();
    void UpdateCompressorDriver();
    void SendAll_ManualPeak_Settings_ToDriver();
    void SendAll_ManualRMS_Settings_ToDriver();

    ULONG GetCompressType() const;
    bool IsType8() const { return mType8; }
    GAIN GetThreshold() const;
    bool GetKnee() const;
    UWORD GetRatio() const;
    UWORD GetAttack() const;
    UWORD GetRelease() const;
    GAIN GetMakeupGain() const;
    bool GetEnable() const;
    GAIN GetWetGain() const;
    GAIN GetDryGain() const;
    bool GetParallel() const;
    // Any value parameter (0-34, not 5) in the form it has in its cell: a GAIN, a word, a
    // byte or 0/1; the type as stored.
    SLONG GetValue(UWORD parameter) const;

    cSideChainPEQUnit& SideChain() { return *mSideChain; }
    cSideChainPEQUnit const& SideChain() const { return *mSideChain; }
    cStoredCells const& Cells() const { return mCells; }

    // Makeup range read-out of a type: both gain words and a zero byte.
    static QByteArray MakeupRange(GAIN minimum, GAIN maximum);

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool CopyDefaults() override;

public:
    // The value parameters' cells and wire forms.
    enum eKind : UBYTE { KIND_GAIN, KIND_WORD, KIND_BYTE, KIND_BOOL };
    struct sValue {
        UWORD mParameter;
        UBYTE mCell;     // data cell number (1 = the first after the start sentinel)
        eKind mKind;
        UWORD mTypes;    // bit t: type t takes the value
    };
    static sValue const* Value(UWORD parameter);

private:
    enum eCell : UBYTE {
        CELL_ENABLE = 1, CELL_THRESHOLD, CELL_RELEASE, CELL_ATTACK, CELL_RATIO, CELL_MAKEUP, CELL_KNEE, CELL_TYPE,
        CELL_WET, CELL_DRY, CELL_PARALLEL, CELL_ATTACK_STATE, CELL_RECOVERY_STATE, CELL_BURN_STATE,
        CELL_TRANSIENT_STATE, CELL_DEPTH, CELL_HOLD, CELL_AMP76_RATIO_STATE, CELL_AMP76_ATTACK, CELL_AMP76_RELEASE,
        CELL_AMP76_AB_STATE, CELL_IN_GAIN, CELL_OUT_GAIN, CELL_MIGHTY_DETECTOR, CELL_MIGHTY_IN_GAIN,
        CELL_MIGHTY_RELEASE, CELL_LEVELAMP_R37, CELL_LEVELAMP_LIMIT, CELL_LEVELAMP_PEAK, CELL_LEVELAMP_GAIN,
        CELL_VEVBUS_FEEDBACK_THRESHOLD, CELL_VEVBUS_ATTACK, CELL_VEVBUS_RELEASE, CELL_VEVBUS_RATIO,
        NUMBER_OF_CELLS
    };

    void SetCellValue(sValue const& value, SLONG v);
    SLONG CellValue(sValue const& value) const;
    void SetType(ULONG type);
    void InformValue(UWORD parameter);
    // Writes the common defaults and, for the manual types, threshold and attack.
    void SetResetValues(ULONG type);
    void SetCommonDefaults();
    // The value parameters' handler: store (as the type allows) and send.
    void SetValueParameter(sValue const& value, SLONG received);
    void SetCompressType(UBYTE type);
    void SendSingleValue(UWORD parameter);
    bool SideChainMessage(UWORD parameter, cTWNetMessage const& message);
    void InformObjectsOfNewSideChainSettings();
    void SideChainBandFullDataInformObjects(UBYTE band);

    cCompressorDriver* mDriver;
    std::unique_ptr<cSideChainPEQUnit> mSideChain;
    // Ticked only while the side chain's transition runs.
    cTickWhileBusy mTicks;
    cStoredCells mCells;
    UBYTE* mCell[NUMBER_OF_CELLS] = {};
    bool mType8 = false;
};

// The DSP side: 17 coefficient addresses of the compressor and two biquads of its side
// chain. Every write is skipped without a processor (the offline unit) or an address list.
class cCompressorDriver : public cProcessingBlock, public cSideChainDriverInterface
{
public:
    enum eEntry : UBYTE {
        ENTRY_HOLD = 0,
        ENTRY_PEAK_HOLD_DECAY,
        ENTRY_DETECTOR_1,
        ENTRY_DETECTOR_2,
        ENTRY_THRESHOLD,
        ENTRY_KNEE_2,
        ENTRY_KNEE_3,
        ENTRY_KNEE_1,
        ENTRY_RATIO,
        ENTRY_GAIN_REDUCTION_LIMIT,
        ENTRY_LINEAR_RELEASE,
        ENTRY_EXPONENTIAL_RELEASE,
        ENTRY_ATTACK,
        ENTRY_MAKEUP_GAIN,
        ENTRY_DRY_GAIN,
        ENTRY_WET_GAIN,
        ENTRY_IN_GAIN,
        NUMBER_OF_ENTRIES,
    };
    static constexpr ULONG GAIN_REDUCTION_LIMIT = 0xF5A36C00;   // 90 dB
    static constexpr ULONG PEAK_HOLD_DECAY = 0x0FF779C0;
    static constexpr ULONG HOLD = 0x00000900;
    static constexpr ULONG PEAK_DETECTOR_1 = 0;
    static constexpr ULONG PEAK_DETECTOR_2 = 0;
    static constexpr ULONG RMS_DETECTOR_1 = 0x000A0000;
    static constexpr ULONG RMS_DETECTOR_2 = 0x00090000;
    static constexpr ULONG SOFT_KNEE_1 = 0x00D783A0;
    static constexpr ULONG SOFT_KNEE_2 = 0x0942CAE0;
    static constexpr ULONG SOFT_KNEE_3 = 0x086C8200;
    static constexpr ULONG HARD_KNEE_1 = 0;
    static constexpr ULONG HARD_KNEE_2 = 0x10000000;
    static constexpr ULONG HARD_KNEE_3 = 0;
    static float const TEN_dB_STEP_IN_FS;

    cCompressorDriver(char const* name, cNonVolatileStorageManager* storage, cFPGAAudioProc* processor,
                      sCompressorParamAddressList const* addresses, ULONG sideChainBase, UWORD channel,
                      bool forceDefaults);
    ~cCompressorDriver() override;

    void ChangeHold(ULONG word);
    void ChangePKHoldDecay(ULONG word);
    void ChangeRMSPk(ULONG word1, ULONG word2);
    void ChangeThreshold(GAIN threshold);
    void ChangeKnee(bool soft);
    void ChangeRatioAndGRLimit(double ratioCoefficient, ULONG limit);
    void ChangeExponentialAttack(double t, double scale);
    void UseExponentialRelease(double t, double scale);
    void UseLinearRelease(double t);
    void SetReleaseCoeffs(ULONG linear, ULONG exponential);
    void ChangeMakeupGain(GAIN gain);
    void ChangeInGain(GAIN gain);
    void ChangeWetDry(GAIN dry, GAIN wet);
    void UpdateCoefficients(UBYTE band, ULONG b0, ULONG b1, ULONG b2, ULONG a1, ULONG a2) override;

    void Reset() override;
    void SetRecallFilter(bool protect) override;

    cCompressor* GetCompressor() const { return mCompressor; }
    UWORD GetChannel() const { return mChannel; }
    // One word at one of the 17 addresses.
    void Write(eEntry entry, ULONG word);

private:
    cFPGAAudioProc* mProcessor;
    ULONG mSideChainBase;
    sCompressorParamAddressList const* mAddresses;
    UWORD mChannel;
    cCompressor* mCompressor = nullptr;
};

// The application's side of a channel's or a stereo pair's compressor: caches every value,
// relays value edits to both compressors and side-chain edits to the first only, whose
// records and packages (words included) it passes to the second.
class cCompressorIntermediate : public cSideChainIntermediateBase
{
public:
    cCompressorIntermediate(char const* name, char const* channel1, char const* channel2);
    ~cCompressorIntermediate() override;

    void CreateAssignments(char const* channel1, char const* channel2);

    // Cached values in the form they arrived (gains as gain words, bools as 0 or 1).
    UWORD GetCachedValue(UWORD parameter) const
    {
        return parameter < cCompressor::NUMBER_OF_VALUE_PARAMETERS ? mValues[parameter] : UWORD(0);
    }

    // The makeup range the intermediate answers for a cached type.
    static QByteArray MakeupRange(UWORD type);

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;

private:
    UWORD mValues[cCompressor::NUMBER_OF_VALUE_PARAMETERS] = {};
};
