#pragma once
// The limiter at the end of a zone's or a crossover way's chain ("Limiter, %s" with the mix
// channel's name), with its driver, which writes the limiter's four words in the mix
// processor, and its intermediate.
//
// The limiter starts protected from scene recalls: its mix channel hands it its recall filter
// once the chain is built, and until then a recall (14) leaves it alone.
//
// Parameters: 0 (4096) threshold gain word; 1 (4097) attack time word; 2 (4098) release time
// word; 3 (4099) bypass 0/1. Status record (version 1, 8 bytes): version, threshold (SWORD),
// attack word, release word, bypass.
#include "UnitFirmware/Core/Processing/ProcessingBlocks.h"
#include "UnitFirmware/Core/ProcessingIntermediate.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

class cFPGAAudioProc;
class cLimiterDriver;
class cNonVolatileStorageManager;

class cLimiter : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 4;
    static constexpr UWORD SENTINEL_BEGINNING = 43852;   // 0xAB4C
    static constexpr UWORD SENTINEL_END = 5695;          // 0x163F
    static constexpr UBYTE VERSION_1 = 1;
    static constexpr int STATUS_LENGTH = 8;
    static constexpr GAIN DEFAULT_THRESHOLD = 0;       // 0 dB
    static constexpr UWORD DEFAULT_ATTACK = 9545;      // 40 us
    static constexpr UWORD DEFAULT_RELEASE = 27996;    // 50.0 ms
    static constexpr bool DEFAULT_BYPASS = true;

    enum eParameter : UWORD { THRESHOLD = 0, ATTACK = 1, RELEASE = 2, BYPASS = 3 };

    cLimiter(char const* name, cLimiterDriver* driver, cNonVolatileStorageManager& storage, bool forceDefaults);
    ~cLimiter() override;

    // Stores the defaults, writes them and announces them.
    void LoadDefaults();
    // Writes the four words of the stored settings.
    void UpdateLimiter();
    void InformObjectsOfNewSettings();

    // Store and write one setting (no announcement).
    void SetThreshold(GAIN threshold);
    void SetAttack(UWORD word);
    void SetRelease(UWORD word);
    void SetBypassed(bool bypassed);

    GAIN GetThreshold() const;
    UWORD GetAttack() const;
    UWORD GetRelease() const;
    bool IsBypassed() const { return *mBypass != 0; }
    cStoredCells const& Cells() const { return mCells; }

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;
    bool CopyDefaults() override;

private:
    void StoreDefaults();

    cLimiterDriver* mDriver;
    cStoredCells mCells;
    UBYTE* mThreshold;   // 2 bytes
    UBYTE* mAttack;      // 2
    UBYTE* mRelease;     // 2
    UBYTE* mBypass;      // 1
};

class cLimiterDriver : public cProcessingBlock
{
public:
    static constexpr ULONG UNITY = 0x10000000;
    // The threshold is sent 30.04 dB below itself.
    static constexpr SLONG THRESHOLD_LEVEL = -7690;
    // The time constants' divisors, in single precision as the DSP code has them.
    static constexpr float ATTACK_DIVISOR = 24.691f;
    static constexpr float RELEASE_DIVISOR = 15.758f;
    static constexpr double SAMPLE_INTERVAL = 1.0 / 96000.0;

    cLimiterDriver(char const* name, cNonVolatileStorageManager& storage, cFPGAAudioProc* processor,
                   UWORD thresholdAddress, UWORD bypassAddress, UWORD attackAddress, UWORD releaseAddress,
                   bool forceDefaults);
    ~cLimiterDriver() override;

    void ChangeThreshold(GAIN threshold);
    void ChangeAttack(double seconds);
    void ChangeRelease(double seconds);
    void ChangeBypass(bool bypassed);

    // The S3.24 coefficient of the threshold less 30.04 dB, the gain taken in 32 bits and held
    // to the gain range: a threshold near off gives 0 instead of the top of the table.
    static ULONG ThresholdWord(GAIN threshold);
    // trunc((1 - exp(-T / (t / divisor))) × 2^28), at most 1.0 (0x10000000); 1.0 for a time of
    // 0, without dividing by it.
    static ULONG ConvertAttackTimeToCoeff(double seconds);
    static ULONG ConvertReleaseTimeToCoeff(double seconds);

    // The limiter's defaults, written and announced.
    void Reset() override;
    void SetRecallFilter(bool protect) override;

    cLimiter* GetLimiter() const { return mLimiter; }
    cFPGAAudioProc* GetProcessor() const { return mProcessor; }
    UWORD GetThresholdAddress() const { return mThresholdAddress; }
    UWORD GetBypassAddress() const { return mBypassAddress; }
    UWORD GetAttackAddress() const { return mAttackAddress; }
    UWORD GetReleaseAddress() const { return mReleaseAddress; }

private:
    void Write(UWORD address, ULONG word);

    cFPGAAudioProc* mProcessor;
    UWORD mThresholdAddress;
    UWORD mBypassAddress;
    UWORD mAttackAddress;
    UWORD mReleaseAddress;
    cLimiter* mLimiter = nullptr;
};

class cLimiterIntermediate : public cProcessingIntermediate
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 4;

    cLimiterIntermediate(char const* name, char const* channel1, char const* channel2);
    ~cLimiterIntermediate() override;

    UWORD GetThreshold() const { return mThreshold; }
    UWORD GetAttack() const { return mAttack; }
    UWORD GetRelease() const { return mRelease; }
    bool IsBypassed() const { return mBypass; }

protected:
    bool SyncsSecondChannel() const override { return true; }
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;

private:
    UWORD mThreshold = 0;
    UWORD mAttack = cLimiter::DEFAULT_ATTACK;
    UWORD mRelease = cLimiter::DEFAULT_RELEASE;
    bool mBypass = false;
};
