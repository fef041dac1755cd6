#pragma once
// The unit's mixing and processing objects as far as the rest of the unit needs them
// today: each object exists under its name with its parameter count and stored cells,
// keeps and passes on its parameter values, and the intermediates relay between the
// application and one or two channel objects. The DSP side (coefficients, mixing engine
// programs, analysers) comes with the full objects later; until then nothing is written
// to the processors.
#include "UnitFirmware/Core/StandInNetObject.h"

#include "Common/MeteringRepeater.h"
#include "Common/MixerConfiguration.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>

class cAudioCoreDM;
class cChannelMapper;
class cFPGAAudioProc;
class cFPGADelayUnitBase;
class cFPGADynamicsProc;
class cFPGAInputProc;
class cFPGAMixer;
class cFPGAMixProc;
class cFPGAMixProcManager;
class cFPGAMonitorProc;
class cMeteringDriverBase;
class cNonVolatileStorageManager;
class cSPIMasterBase;
class cUnitMIDIManager;
class cMixer;
class cMixMixer;
class cMultiPriorityDucker;

// ---------------------------------------------------------------------------------------
// The channel objects of the processing blocks (one per input channel, zone or crossover
// way), as the channel chains build them: name, parameter count and stored cells.




// ---------------------------------------------------------------------------------------
// "Monitor Manager", "Signal Generator %02d", the analysers and the delay settings.
class cMonitorManagerDriver : public cAudioDriver
{
public:
    cMonitorManagerDriver(cNonVolatileStorageManager& storage, cFPGAInputProc* inputProcessor,
                          cFPGAMixProcManager* mixProcessors, cFPGADynamicsProc* dynamicsProcessor,
                          cFPGAMonitorProc* monitorProcessor, cChannelMapper* mapper);
    ~cMonitorManagerDriver() override;
};

class cSignalGeneratorDriver : public cAudioDriver
{
public:
    cSignalGeneratorDriver(cFPGAMonitorProc* monitorProcessor, cNonVolatileStorageManager& storage, UBYTE generator);
    ~cSignalGeneratorDriver() override;
    UBYTE GetGenerator() const { return mGenerator; }

private:
    UBYTE mGenerator;
};

class cRTAControl
{
public:
    // Sets up the two analysers (nothing to write without the processor).
    static void InitaliseRTA(cFPGAMonitorProc* monitorProcessor);
};

class cDelaySettings : public cStandInNetObject
{
public:
    explicit cDelaySettings(cNonVolatileStorageManager& storage);
    ~cDelaySettings() override;
};

// "Metering Repeater": the unit's own metering repeater with its ballistics in storage.
class cUnitMeteringRepeater : public cMeteringRepeaterBase
{
public:
    static constexpr UWORD START_SENTINEL = 45395;   // 0xB153
    cUnitMeteringRepeater(char const* name, char const* unitName, cNonVolatileStorageManager& storage, UBYTE inputs,
                          UBYTE mixes);
    ~cUnitMeteringRepeater() override;

private:
    QByteArray mFallback;
};

// "Source Select Controller %02d".
class cSourceSelectorController : public cStandInNetObject
{
public:
    cSourceSelectorController(char const* name, cNonVolatileStorageManager& storage, UBYTE zone,
                              cMixerConfigurationBase& configuration);
    ~cSourceSelectorController() override;

    void NewMixerConfiguration() {}
    void MIDISetSource(UBYTE source);
    void MIDIGetSourceSelectorSettings() {}
    void SetMIDIManager(cUnitMIDIManager* manager) { mMIDIManager = manager; }
    void SetRecallFilter(bool protect) { cStandInNetObject::SetRecallFilter(protect); }
    UBYTE GetZone() const { return mZone; }
    cMixerConfigurationBase& GetConfiguration() const { return mConfiguration; }
    cUnitMIDIManager* GetMIDIManager() const { return mMIDIManager; }

private:
    UBYTE mZone;
    cMixerConfigurationBase& mConfiguration;
    cUnitMIDIManager* mMIDIManager = nullptr;
};


// ---------------------------------------------------------------------------------------
// The " - Intermediate" objects: each relays its parameters to one channel object, or to
// both of a stereo pair.
class cParametricEqIntermediate : public cStandInIntermediate
{
public:
    cParametricEqIntermediate(char const* name, UBYTE bands, char const* channel1, char const* channel2, double scale,
                              bool allowFullRange, bool bellWidth, double sampleRate, double samplePeriod,
                              ULONG coefficientScale);
    ~cParametricEqIntermediate() override;
    UBYTE GetBands() const { return mBands; }

private:
    UBYTE mBands;
};

class cSideChainPEQIntermediate : public cStandInIntermediate
{
public:
    cSideChainPEQIntermediate(char const* name, UBYTE bands, char const* channel1, char const* channel2);
    ~cSideChainPEQIntermediate() override;
};

class cGateIntermediate : public cStandInIntermediate
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 7;
    explicit cGateIntermediate(char const* name);
    ~cGateIntermediate() override;
};

class cSideChainSelectIntermediate : public cStandInIntermediate
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 1;
    explicit cSideChainSelectIntermediate(char const* name);
    ~cSideChainSelectIntermediate() override;
};

class cCompressorIntermediate : public cStandInIntermediate
{
public:
    cCompressorIntermediate(char const* name, char const* channel1, char const* channel2);
    ~cCompressorIntermediate() override;
};

class cInsertIntermediate : public cStandInIntermediate
{
public:
    cInsertIntermediate(char const* name, char const* channel1, char const* channel2);
    ~cInsertIntermediate() override;
};

class cDelayIntermediate : public cStandInIntermediate
{
public:
    cDelayIntermediate(char const* name, char const* channel1, char const* channel2);
    ~cDelayIntermediate() override;
};

class cGraphicEqIntermediate : public cStandInIntermediate
{
public:
    cGraphicEqIntermediate(char const* name, char const* channel1, char const* channel2);
    ~cGraphicEqIntermediate() override;

protected:
    int ChannelParameter(UWORD parameter) const override;
};

class cLimiterIntermediate : public cStandInIntermediate
{
public:
    cLimiterIntermediate(char const* name, char const* channel1, char const* channel2);
    ~cLimiterIntermediate() override;
};

class cStereoImageIntermediate : public cStandInIntermediate
{
public:
    cStereoImageIntermediate(char const* name, UBYTE input);
    ~cStereoImageIntermediate() override;
};

// "XOver %02d - Intermediate": three crossover frequencies, six slopes and a bypass of a
// zone's crossover; 21 parameters.
class cXOverIntermediate : public cStandInIntermediate
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 21;
    static constexpr UWORD INITIAL_FREQUENCY = 30615;   // 400 Hz; in memory the bytes 0x97, 0x77
    static constexpr UBYTE INITIAL_SLOPE = 8;

    cXOverIntermediate(char const* name, UBYTE zone, UBYTE ways, bool stereo);
    ~cXOverIntermediate() override;

    // Links the crossover parameters to the zone's way channel objects (remove undoes them).
    void CreateAssignments(bool stereo, bool remove = false);

    UBYTE GetZone() const { return mZone; }
    UBYTE GetWays() const { return mWays; }
    bool IsStereo() const { return mStereo; }
    // The state as it lies in memory: three frequency words (native byte order), six
    // slopes, the bypass.
    QByteArray GetStateBytes() const;
    UWORD GetFrequency(int point) const { return (point >= 0 && point < 3) ? mFrequencies[point] : 0; }
    UBYTE GetSlope(int slope) const { return (slope >= 0 && slope < 6) ? mSlopes[slope] : 0; }
    bool IsBypassed() const { return mBypass != 0; }

protected:
    int ChannelParameter(UWORD parameter) const override { (void)parameter; return -1; }
    void ParameterChanged(UWORD parameter) override;

private:
    UBYTE mZone;
    UBYTE mWays;
    bool mStereo;
    UWORD mFrequencies[3];
    UBYTE mSlopes[6];
    UBYTE mBypass;
};

// ---------------------------------------------------------------------------------------
// "XOver Levels %02d", "Ambient Noise Compensator %02d", "Automatic Mic Mixer", the name and
// colour managers, "Zero dB Mic-Pre", the echo-canceller controller and module, "Chromatic
// Meter" and the input direct outputs' global settings.
class cXOverLevelControl : public cStandInNetObject
{
public:
    cXOverLevelControl(char const* name, cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
                       UBYTE zone);
    ~cXOverLevelControl() override;

    void CreateAssignments(bool remove);
    void NewMixerConfiguration(cMixerConfigurationBase const& configuration) { mConfiguration = configuration; }
    void SetRecallFilter(bool protect) { cStandInNetObject::SetRecallFilter(protect); }

protected:
    // Status (version 2, 13 bytes): per way its level word and polarity flag; version 1
    // (four level words) is taken with every polarity normal.
    void GetStatus(cTWNetMessage const& request) override;
    void TakeStatus(cTWNetMessage const& message) override;

private:
    cMixerConfiguration mConfiguration;
    UBYTE mZone;
};

class cAmbientNoiseCompensator : public cStandInNetObject
{
public:
    cAmbientNoiseCompensator(char const* name, cNonVolatileStorageManager& storage, UBYTE zone,
                             cMixerConfigurationBase& configuration);
    ~cAmbientNoiseCompensator() override;
    void ValidateSettings() {}
    void SetRecallFilter(bool protect) { cStandInNetObject::SetRecallFilter(protect); }
    UBYTE GetZone() const { return mZone; }
    cMixerConfigurationBase& GetConfiguration() const { return mConfiguration; }

private:
    UBYTE mZone;
    cMixerConfigurationBase& mConfiguration;
};

class cAutoMicMixer : public cStandInNetObject
{
public:
    cAutoMicMixer(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration,
                  cFPGAInputProc* inputProcessor, UBYTE inputs, cMeteringDriverBase* meteringDriver);
    ~cAutoMicMixer() override;
    void NewInputStereo(UBYTE pair, bool stereo) { (void)pair; (void)stereo; }
    void TickEvent() {}
    void SetRecallFilter(bool protect) { cStandInNetObject::SetRecallFilter(protect); }
    cMixerConfigurationBase& GetConfiguration() const { return mConfiguration; }
    UBYTE GetNumberOfInputs() const { return mInputs; }

private:
    cMixerConfigurationBase& mConfiguration;
    UBYTE mInputs;
};

class cNameColourManager : public cStandInNetObject
{
public:
    static constexpr UWORD NAME_BYTES = 9;
    cNameColourManager(char const* name, UBYTE channels, UBYTE defaultColour, char const* namePrefix,
                       cNonVolatileStorageManager& storage, UBYTE firstNumber);
    ~cNameColourManager() override;

    // The channel's stored name (NUL-terminated), null for a channel outside the manager.
    char const* GetChannelName(UBYTE channel) const;
    UBYTE GetChannelColour(UBYTE channel) const;
    void SetChannelRecallFilter(UBYTE channel, bool protect);
    UBYTE GetDefaultColour() const { return mDefaultColour; }
    UBYTE GetFirstNumber() const { return mFirstNumber; }

protected:
    void ParameterChanged(UWORD parameter) override;

private:
    UBYTE mChannels;
    UBYTE mDefaultColour;
    QByteArray mPrefix;
    UBYTE mFirstNumber;
    QByteArray mRecallFlags;
};

class cZerodBInput : public cStandInNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 5;
    explicit cZerodBInput(char const* name);
    ~cZerodBInput() override;
    // A change is answered with the fixed value, to every subscriber.
    void EntrypointMessage(cTWNetMessage& message) override;
};

class cAECController
{
public:
    static constexpr int CHANNELS = 12;
    static constexpr int METER_WORDS = 48;
    cAECController(cSPIMasterBase* spi, cNonVolatileStorageManager& storage, char const* channelNameFormat);
    ~cAECController();
    cAECController(cAECController const&) = delete;
    cAECController& operator=(cAECController const&) = delete;

    void TickEvent() {}
    void SetRecallFilter(UBYTE channel, bool protect);
    UWORD* GetMeterDataPointer() { return mMeters; }
    cSPIMasterBase* GetSPIMaster() const { return mSPI; }

private:
    cSPIMasterBase* mSPI;
    cStandInNetObject* mChannels[CHANNELS] = {};
    cStandInNetObject* mGanging = nullptr;
    UWORD mMeters[METER_WORDS] = {};
};

class cTessunModuleDriver
{
public:
    explicit cTessunModuleDriver(cSPIMasterBase* spi);
    ~cTessunModuleDriver();
    void TickEvent() {}
    // No module sensors without the module: 0 °C.
    int GetDeviceCoreTemperature(UBYTE device) const { (void)device; return 0; }
    cSPIMasterBase* GetSPIMaster() const { return mSPI; }

private:
    cSPIMasterBase* mSPI;
};

// "Chromatic Meter": five colour steps (level, colour, intensity mode) in one stored cell.
// Levels that arrive (256) are taken without a colour being sent until the full object
// is part of the unit.
class cChromaticMeter : public cStandInNetObject
{
public:
    static constexpr int STEPS = 5;
    static constexpr int STEP_BYTES = 12;
    cChromaticMeter(char const* name, cNonVolatileStorageManager& storage);
    ~cChromaticMeter() override;

protected:
    void ParameterChanged(UWORD parameter) override;
    void OtherMessage(cTWNetMessage& message) override;
};

class cDirectOutputGlobal : public cStandInNetObject
{
public:
    cDirectOutputGlobal(cNonVolatileStorageManager& storage, UBYTE inputs);
    ~cDirectOutputGlobal() override;
};
