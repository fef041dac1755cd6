#pragma once
// "Signal Generator %02d" (01-08): one of the monitor processor's test-signal generators, a
// sine oscillator and a noise source, each with its own gain, the noise shaped by two
// biquad sections into white, pink or band-pass noise; and its driver, which holds the
// generator's six coefficient addresses.
//
// A change of signal type runs under a mute on the action tick: both gains and both noise
// sections go to zero at once, the new signal is set up on the tenth tick and the gain comes
// back on the nineteenth. Every start begins with such a change. The generator is on the
// action-tick list only while a change runs.
//
// Parameters: 0 (4096) signal type (0 sine, 1 white, 2 pink, 3 band-pass noise); 1 (4097)
// frequency word; 2 (4098) level word, kept as the control value less 7690 (1/256 dB);
// 3 (4099) mute. Status record (version 1, 7 bytes): version, type, frequency word, level
// as kept (SWORD), mute.
//
// Coefficient words take 1.0 as 2^30: trunc(c x 2^30) + 127, held to the word's range.
#include "UnitFirmware/Core/Processing/BiquadFunctions.h"
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetTypes.h"
#include "TWNet/Core/TickWhileBusy.h"

class cFPGAMonitorProc;
class cNonVolatileStorageManager;
class cSignalGeneratorDriver;

class cSignalGeneratorManager : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 4;
    static constexpr UWORD SENTINEL_BEGINNING = 61423;   // 0xEFEF
    static constexpr UWORD SENTINEL_END = 43690;         // 0xAAAA
    static constexpr UBYTE SIGNAL_GENERATOR_VERSION1 = 1;
    static constexpr int STATUS_LENGTH = 7;

    static constexpr UWORD DEFAULT_FREQUENCY = 31249;   // 440.03 Hz
    static constexpr SWORD DEFAULT_LEVEL = -7680;
    // The control value lies this far above the level kept.
    static constexpr SWORD LEVEL_OFFSET = 7690;
    // Ticks of a signal change: set-up on the tenth, gain on the nineteenth.
    static constexpr UWORD SETUP_COUNT = 9;
    static constexpr UWORD GAIN_COUNT = 18;
    // The band-pass noise is designed within these frequencies.
    static constexpr double MIN_BAND_PASS_FREQUENCY = cBiquadFunctions::MIN_FREQUENCY;
    static constexpr double MAX_BAND_PASS_FREQUENCY = cBiquadFunctions::MAX_FREQUENCY;

    enum eParameter : UWORD { SIGNAL_TYPE = 0, FREQUENCY = 1, LEVEL = 2, MUTE = 3 };
    enum eSignalType : ULONG { SINE = 0, WHITE_NOISE = 1, PINK_NOISE = 2, BAND_PASS_NOISE = 3 };

    // The two noise sections, each in the writer's order.
    struct sNoiseSections {
        sBiquadWords mFirst;
        sBiquadWords mSecond;
    };

    cSignalGeneratorManager(char const* name, cSignalGeneratorDriver* driver, cNonVolatileStorageManager& storage);
    ~cSignalGeneratorManager() override;

    void ActionTick() override;

    ULONG GetSignalType() const;
    UWORD GetFrequencyWord() const;
    // The level as kept (control value less 7690), -32767 for off.
    GAIN GetLevel() const;
    bool GetMute() const { return *mMute != 0; }
    bool IsUpdating() const { return mUpdate; }
    UWORD GetTickCounter() const { return mTickCounter; }
    cStoredCells const& Cells() const { return mCells; }

    // Level word of the control to the level kept, and back.
    static GAIN LevelFromWord(UWORD word);
    static UWORD WordFromLevel(GAIN level);

    // trunc(c x 2^30) + 127 held to the word's range; a value that is not a number gives the
    // word of 0.
    static SLONG CoefficientWord(double c);
    // The oscillator's feedback word trunc(2 cos w x 2^30) and start word trunc(sin w x 2^30),
    // w = 2 pi f / 96 kHz.
    static SLONG OscCoef(double frequency);
    static SLONG OscTapInit(double frequency);
    static sNoiseSections FillCoeffsWhiteNoise();
    static sNoiseSections FillCoeffsPinkNoise();
    // A second-order band-pass at f (bilinear transform, centre prewarped) and the gain that
    // keeps its level, f held to the design range.
    static sNoiseSections FillCoeffsBandPassNoise(double frequency);

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;

private:
    void LoadDefaults();
    // Both gains and both noise sections to zero, and a signal change begins.
    void UpdateWhileMuted();
    void OnSignalChange();
    void OnGainChange();
    void ProcessSignalType(cTWNetMessage const& message);
    void ProcessFrequencyControl(cTWNetMessage const& message);
    void ProcessGainControl(cTWNetMessage const& message);
    void ProcessMuteControl(cTWNetMessage const& message);
    void StoreLevel(GAIN level);

    cSignalGeneratorDriver* mDriver;
    cStoredCells mCells;
    UBYTE* mSignalType;
    UBYTE* mFrequency;
    UBYTE* mLevel;
    UBYTE* mMute;
    bool mUpdate = false;
    UWORD mTickCounter = 0;
    cTickWhileBusy mTicks;
};

class cSignalGeneratorDriver : public cAudioDriver
{
public:
    // Roles of the generator's six coefficient addresses.
    enum eAddress {
        OSC_FEEDBACK = 0,
        OSC_START = 1,
        OSC_GAIN = 2,
        NOISE_SECTION_1 = 3,
        NOISE_SECTION_2 = 4,
        NOISE_GAIN = 5,
        NUMBER_OF_ADDRESSES = 6
    };

    cSignalGeneratorDriver(cFPGAMonitorProc* monitorProcessor, cNonVolatileStorageManager& storage, UBYTE generator);
    ~cSignalGeneratorDriver() override;

    // Each writes nothing without a processor or for a generator the processor lacks.
    void NewOscCoeffs(ULONG feedback, ULONG start);
    void NewGainCoeffs(ULONG oscillator, ULONG noise);
    void NewFilterCoeffs(cSignalGeneratorManager::sNoiseSections const& sections);

    UBYTE GetGenerator() const { return mGenerator; }
    bool HasAddresses() const { return mHasAddresses; }
    UWORD GetAddress(eAddress role) const { return mAddresses[role]; }
    cSignalGeneratorManager* GetManager() const { return mManager; }

private:
    bool CanWrite() const { return mMonitorProcessor && mHasAddresses; }

    cFPGAMonitorProc* mMonitorProcessor;
    UBYTE mGenerator;
    bool mHasAddresses = false;
    UWORD mAddresses[NUMBER_OF_ADDRESSES] = {};
    cSignalGeneratorManager* mManager = nullptr;
};
