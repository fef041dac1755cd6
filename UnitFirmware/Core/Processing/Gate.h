#pragma once
// The gate of one input channel ("Gate Input Channel %02d"), working as a gate or as a
// ducker and keyed by its side chain, with its driver, which writes the channel's gate words
// in the input processor, and its intermediate.
//
// The settings and their precomputed DSP values (hold samples, attack and release
// coefficients) are kept in the cells; a status record carries the precomputed values too,
// and a recalled record's values are taken as they come.
//
// Parameters: 0 (4096) type byte (0 gate, 1 ducker); 1 (4097) threshold gain word; 2 (4098)
// attack time word; 3 (4099) hold time word; 4 (4100) depth gain word (attenuation as a
// positive gain); 5 (4101) release time word; 6 (4102) enable 0/1.
// Status record (version 1, 25 bytes): version, type, threshold and depth (SWORD), hold time
// word, hold samples (ULONG), release time word, release coefficient (ULONG), attack time
// word, attack coefficient (ULONG), enable.
#include "UnitFirmware/Core/Processing/ProcessingBlocks.h"
#include "UnitFirmware/Core/ProcessingIntermediate.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

class cFPGAAudioProc;
class cGateDriver;
class cNonVolatileStorageManager;

enum eGateType : int32_t {
    GATE_TYPE_GATE = 0,
    GATE_TYPE_DUCKER = 1,
};

class cGate : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 7;
    static constexpr UWORD SENTINEL_BEGINNING = 17188;   // 0x4324
    static constexpr UWORD SENTINEL_END = 16758;         // 0x4176
    static constexpr UBYTE GATE_VERSION1 = 1;
    static constexpr UBYTE CURRENT_GATE_VERSION = GATE_VERSION1;
    static constexpr int STATUS_LENGTH = 25;
    // The DSP's side-chain sample interval, 1/96,000 s as the DSP code has it: in single
    // precision.
    static constexpr float DSP_SIDECHAIN_SAMPLE_INTERVAL = 1.0f / 96000.0f;
    // The largest hold whose DSP word (samples × 16) fits in 32 bits.
    static constexpr ULONG MAX_HOLD_SAMPLES = 0x0FFFFFFF;

    enum eParameter : UWORD {
        TYPE = 0,
        THRESHOLD = 1,
        ATTACK = 2,
        HOLD = 3,
        DEPTH = 4,
        RELEASE = 5,
        ENABLE = 6,
    };

    // One type's defaults.
    struct sDefaults {
        GAIN mThreshold;
        UWORD mHold;
        UWORD mRelease;
        UWORD mAttack;
    };
    static constexpr GAIN DEFAULT_DEPTH = 5120;   // 20 dB
    static sDefaults const& DefaultsOf(eGateType type);

    cGate(char const* name, cGateDriver* driver, cNonVolatileStorageManager& storage);
    ~cGate() override;

    // The gate's defaults (type gate included), announced and written.
    void LoadDefaults();
    void Reset() { LoadDefaults(); }
    // The defaults of the current type, keeping the type; an unknown type becomes a gate.
    void LoadDefaultsByCurrentType();
    // Writes every DSP word of the stored settings.
    void UpdateGate();
    void InformObjectsOfNewSettings();

    // Samples of a hold time word (at the DSP's sample interval), held to MAX_HOLD_SAMPLES.
    static ULONG ConvertHoldTimeToCoeff(UWORD word);
    // The one-pole coefficient 1 - exp(-T / t) of a time word in 4.28, 1.0 (0x10000000) for
    // a time of 0 or a coefficient of 1 or more.
    static ULONG ConvertTimeToCoeff(UWORD word);

    eGateType GetType() const;
    GAIN GetThreshold() const;
    GAIN GetDepth() const;
    UWORD GetHoldTime() const;
    ULONG GetHoldSamples() const;
    UWORD GetReleaseTime() const;
    ULONG GetReleaseCoefficient() const;
    UWORD GetAttackTime() const;
    ULONG GetAttackCoefficient() const;
    bool GetEnable() const { return *mEnable != 0; }
    cStoredCells const& Cells() const { return mCells; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool CopyDefaults() override;

private:
    void StoreDefaults(eGateType type);
    void StoreType(eGateType type);
    void StoreThreshold(GAIN threshold);
    void StoreDepth(GAIN depth);
    // The three time settings (HOLD, RELEASE, ATTACK) each keep a time word and the DSP
    // value worked out from it: hold samples or a coefficient.
    struct sTimeCells {
        UBYTE* mWord;
        UBYTE* mValue;
    };
    static ULONG ConvertTime(UWORD parameter, UWORD word);
    sTimeCells TimeCells(UWORD parameter) const;
    void StoreTime(UWORD parameter, UWORD word, ULONG value);
    void WriteTime(UWORD parameter);
    // A recalled time setting: the record's DSP value is kept as it comes, and goes to the
    // DSP and the subscribers only when the time word changed.
    void TakeRecalledTime(UWORD parameter, UWORD word, ULONG value);
    void WriteDepth();

    cGateDriver* mDriver;
    cStoredCells mCells;
    UBYTE* mType;                 // 4 bytes
    UBYTE* mThreshold;            // 2
    UBYTE* mDepth;                // 2
    UBYTE* mHoldTime;             // 2
    UBYTE* mHoldSamples;          // 4
    UBYTE* mReleaseTime;          // 2
    UBYTE* mReleaseCoefficient;   // 4
    UBYTE* mAttackTime;           // 2
    UBYTE* mAttackCoefficient;    // 4
    UBYTE* mEnable;               // 2, the first byte used
};

class cGateDriver : public cProcessingBlock
{
public:
    // Offsets of the gate's words from the channel's coefficient block.
    static constexpr UWORD THRESHOLD_OFFSET = 14;
    static constexpr UWORD HOLD_OFFSET = 15;
    static constexpr UWORD SECOND_THRESHOLD_OFFSET = 16;
    static constexpr UWORD ATTACK_OFFSET = 17;
    static constexpr UWORD RELEASE_OFFSET = 18;
    static constexpr UWORD DUCKER_DEPTH_OFFSET = 19;
    static constexpr UWORD GATE_DEPTH_OFFSET = 20;
    static constexpr UWORD ENABLE_OFFSET = 21;
    static constexpr ULONG UNITY = 0x10000000;
    // The two levels the threshold is sent as, below the threshold: 30.04 dB and 33.04 dB.
    static constexpr SLONG THRESHOLD_LEVEL = -7690;
    static constexpr SLONG SECOND_THRESHOLD_LEVEL = -8458;

    cGateDriver(char const* name, cNonVolatileStorageManager& storage, cFPGAAudioProc* processor, UWORD blockAddress);
    ~cGateDriver() override;

    void ChangeThreshold(GAIN threshold);
    void ChangeDepth(eGateType type, GAIN depth);
    void ChangeAttack(ULONG coefficient);
    void ChangeRelease(ULONG coefficient);
    void ChangeHold(ULONG samples);
    void ChangeBypass(bool enable);

    // The threshold words: the S3.24 coefficient of the threshold less the level, the gain
    // taken in 32 bits and held to the gain range, so a threshold near off gives 0 (off)
    // instead of turning round to the top of the table.
    static ULONG ThresholdWord(GAIN threshold, SLONG level);
    // The attenuation word of a depth (the coefficient of -depth; 0 for a depth of 32767).
    static ULONG DepthWord(GAIN depth);

    void Reset() override;
    void SetRecallFilter(bool protect) override;

    cGate* GetGate() const { return mGate; }
    cFPGAAudioProc* GetProcessor() const { return mProcessor; }
    UWORD GetBlockAddress() const { return mBlockAddress; }

private:
    void Write(UWORD offset, ULONG word);

    cFPGAAudioProc* mProcessor;
    UWORD mBlockAddress;
    cGate* mGate = nullptr;
};

class cGateIntermediate : public cProcessingIntermediate
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 7;

    explicit cGateIntermediate(char const* name);
    ~cGateIntermediate() override;

    UBYTE GetType() const { return mType; }
    UWORD GetThreshold() const { return mThreshold; }
    UWORD GetAttack() const { return mAttack; }
    UWORD GetHold() const { return mHold; }
    UWORD GetDepth() const { return mDepth; }
    UWORD GetRelease() const { return mRelease; }
    bool GetEnable() const { return mEnable; }

protected:
    std::vector<UWORD> LinkedParameters() const override;
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;

private:
    UBYTE mType = 0;
    UWORD mThreshold = 0;
    UWORD mAttack = 0;
    UWORD mHold = 0;
    UWORD mDepth = 0;
    UWORD mRelease = 0;
    bool mEnable = false;
};
