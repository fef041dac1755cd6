#pragma once
// The unit's inputs, router and I/O ports as far as the rest of the unit needs them today:
// every object exists under its name with its parameter count and stored cells, keeps
// and passes on its parameter values and does nothing more. Routing into hardware,
// expander links and option cards come with their own objects later; until then these
// keep their tables and settings where those objects will look for them.
#include "UnitFirmware/Core/Mixing/MixingStandIns.h"
#include "UnitFirmware/Core/ProcessorConstantTables.h"
#include "UnitFirmware/Core/StandInNetObject.h"

#include "Common/ChannelMapperDiscovery.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QMutex>
#include <cstdint>

class cAnalogueInput;
class cAudioCoreDM;
class cEthernetSwitchSetup;
class cFPGAAudioProc;
class cFPGADelayUnitBase;
class cFPGAInputProc;
class cFPGAMixer;
class cHWGPIODriverBase;
class cMixerConfigurationBase;
class cNonVolatileStorageManager;
class cSPIMasterBase;
class cChannelMapper;
class cPortBPlusManager;
class cPortBSocketType;
class cInputChannel;
class cMixChannel;

// Expansion module fitted to the unit (the probed module id).
enum eExpansionModuleType : int32_t {
    EXPANSION_MODULE_AEC = 1,
    EXPANSION_MODULE_NONE = 63,
};

// Expander link protocol.
enum eVezirProtocol : int32_t {
    VEZIR_PROTOCOL_FELCORN = 0,
    VEZIR_PROTOCOL_TAVLEX = 1,
    VEZIR_PROTOCOL_PRELLIX = 2,
    VEZIR_PROTOCOL_NONE = 3,
};

namespace RouterStructures {
// One routing slot of the router's channel map.
struct sChannelMap {
    UWORD mCoefficientIndex = 0;
    UBYTE mMute = 1;
    UBYTE mInvert = 0;
    UBYTE mSourcePort = 0;
    UWORD mSourceAddress = 0;
    UBYTE mChanged = 0;
};
// One entry of the router's coefficient RAM.
struct sCoefficient {
    UBYTE mChanged = 0;
    SLONG mCoefficient = 0;
};
} // namespace RouterStructures

// ---------------------------------------------------------------------------------------
// "Output Socket Polarity": one invert switch per local, Mirobus and I/O-port output.
class cOutputPolarity : public cStandInNetObject
{
public:
    static constexpr UWORD LOCAL_OUTPUTS = 12;
    static constexpr UWORD MIROBUS_OUTPUTS = 128;
    static constexpr UWORD PORT_B_OUTPUTS = 128;
    static constexpr UWORD NUMBER_OF_PARAMETERS = LOCAL_OUTPUTS + MIROBUS_OUTPUTS + PORT_B_OUTPUTS;   // 268

    cOutputPolarity(char const* name, cNonVolatileStorageManager& storage, cChannelMapper* mapper);
    ~cOutputPolarity() override;

    bool GetLocalOutputPolarity(UWORD output) const;
    bool GetMirobusPolarity(UWORD output) const;
    bool GetPortBPolarity(UWORD output) const;
    cChannelMapper* GetChannelMapper() const { return mChannelMapper; }

private:
    cChannelMapper* mChannelMapper;
};

// ---------------------------------------------------------------------------------------
// "Channel Mapper": the unit's patch bay. It keeps its nine patch tables in storage,
// passes patch messages on and answers new links with the whole table; the router
// tables (sequence RAM, channel map, coefficient RAM) exist for the router drivers and
// stay at their start values until the full router is part of the unit.
class cChannelMapper : public cChannelMapperBase
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 9;
    static constexpr UWORD SEQUENCE_RAM_SIZE = 3730;
    static constexpr UWORD CHANNEL_MAP_SIZE = 3730;
    static constexpr UWORD COEFFICIENT_RAM_SIZE = 538;
    static constexpr UWORD START_SENTINEL = 14402;   // 0x3842
    static constexpr UWORD END_SENTINEL = 42891;     // 0xA78B
    static constexpr UWORD UNIT_GAIN_INPUTS = 12;

    cChannelMapper(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration, cAudioCoreDM* audioCore,
                   UBYTE inputs, UBYTE mixes, bool mirobus, eExpansionModuleType moduleType, bool sixteenChannel);
    ~cChannelMapper() override;

    void SetInsertAssignments();
    void NewMixerConfiguration();
    void InputsStereoed(UBYTE pair);
    void ZonesStereoed(UBYTE pair);
    void SetRecallFilter(sChannelMapperSceneSafeRecallFilter const& filter);
    // Gain of a unit input in 1/256 dB (-32767 = off), kept as a linear coefficient.
    void SetUnitInputGain(UBYTE input, SWORD gain);
    bool IsNewSourceValid(sAudioSource const& source) const;
    // Whether the entries of a pair form a stereo pair: both no source, the same signal
    // generator, or consecutive channels of one type starting at an even one.
    static bool CheckStereoCompatiblity(sAudioSource const* table, UBYTE pair);
    SLONG GetUnitInputGainCoefficient(UBYTE input) const;
    cOutputPolarity* GetOutputPolarity() const { return mOutputPolarity; }

    // The router tables, for the router drivers (each under its own lock).
    UWORD* GetSequenceRAM() { return mSequenceRAM; }
    RouterStructures::sChannelMap* GetChannelMap() { return mChannelMap; }
    RouterStructures::sCoefficient* GetCoefficientRAM() { return mCoefficientRAM; }
    bool& ChannelMapChanged() { return mChannelMapChanged; }
    bool& CoefficientsChanged() { return mCoefficientsChanged; }
    QMutex& ChannelMapMutex() { return mChannelMapMutex; }
    QMutex& CoefficientMutex() { return mCoefficientMutex; }

    sAudioSource const* GetPatchTable(int type) const { return Table(type); }
    // The input channels and zone mix channels make themselves known here, so that the
    // insert assignments reach them.
    void RegisterInputChannel(UBYTE channel, cInputChannel* inputChannel);
    void RegisterZoneChannel(UBYTE zone, cMixChannel* mixChannel);
    void UnregisterInputChannel(UBYTE channel, cInputChannel* inputChannel);
    void UnregisterZoneChannel(UBYTE zone, cMixChannel* mixChannel);
    bool SentinelsWereCorrect() const { return mSentinelsCorrect; }
    sChannelMapperSceneSafeRecallFilter const& GetRecallFilter() const { return mRecallFilter; }
    cAudioCoreDM* GetAudioCore() const { return mAudioCore; }
    eExpansionModuleType GetExpansionModuleType() const { return mModuleType; }
    bool IsMirobus() const { return mMirobus; }
    bool IsSixteenChannel() const { return mSixteenChannel; }

    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

private:
    void GetStatus(cTWNetMessage const& request);
    // 10 (force) and 14 (sections whose recall-filter byte is set are skipped).
    void SetStatus(cTWNetMessage const& message, bool force);
    // Reads one table from a status record at offset (count entries there); true when an
    // entry changed. The offset moves past the entries.
    bool ReadTableAt(int type, cTWNetMessage const& message, int& offset, int count);
    void InformTable(int type);
    struct sStoredSource {
        ULONG mType;
        UWORD mNumber;
        UWORD mSpare;
    };
    void LoadDefaultMap();
    void ReadTable(int type, cTWNetMessage const& message);
    void WriteTable(int type, cTWNetMessage& message) const;
    void StoreSource(int type, UWORD index, sAudioSource const& source);

    cMixerConfigurationBase& mConfiguration;
    cAudioCoreDM* mAudioCore;
    bool mMirobus;
    bool mSixteenChannel;
    eExpansionModuleType mModuleType;
    UBYTE* mStartSentinel = nullptr;
    UBYTE* mEndSentinel = nullptr;
    sStoredSource* mStored[NUMBER_OF_PATCH_TYPES] = {};
    sAudioSource* mOwnedTables[NUMBER_OF_PATCH_TYPES] = {};
    bool mSentinelsCorrect = false;
    cOutputPolarity* mOutputPolarity = nullptr;
    sChannelMapperSceneSafeRecallFilter mRecallFilter;
    UWORD mSequenceRAM[SEQUENCE_RAM_SIZE] = {};
    RouterStructures::sChannelMap mChannelMap[CHANNEL_MAP_SIZE];
    RouterStructures::sCoefficient mCoefficientRAM[COEFFICIENT_RAM_SIZE];
    bool mChannelMapChanged = false;
    bool mCoefficientsChanged = false;
    SLONG mUnitInputGains[UNIT_GAIN_INPUTS] = {};
    cInputChannel* mInputChannels[64] = {};
    cMixChannel* mZoneChannels[64] = {};
    QMutex mChannelMapMutex{QMutex::Recursive};
    QMutex mCoefficientMutex{QMutex::Recursive};
    cTWNetMessage mPatchMessage;
};

// ---------------------------------------------------------------------------------------
// "Digital Attenuator Input Channel %02d": trim, polarity, mute, pre-amp compensation.
class cDigitalAttenuatorDriver;

class cDigitalAttenuator : public cStandInNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 4;
    static constexpr UWORD START_SENTINEL = 21555;   // 0x5433
    static constexpr UWORD END_SENTINEL = 4386;      // 0x1122

    cDigitalAttenuator(char const* name, cDigitalAttenuatorDriver* driver, cNonVolatileStorageManager& storage, bool reset);
    ~cDigitalAttenuator() override;

    // Trim 0 dB, polarity and mute off (compensation kept); every parameter is announced.
    void LoadDefaults();
    // Trim as a gain word (0x8000 = 0 dB).
    UWORD GetTrim() const { return GetParameterWord(0); }
    void MIDITrim(UWORD word);

protected:
    void ParameterChanged(UWORD parameter) override;
    // Status record (version 1, 7 bytes: version, trim as GAIN, polarity, mute, two zeros).
    void GetStatus(cTWNetMessage const& request) override;
    void TakeStatus(cTWNetMessage const& message) override;
    // Method 12 and the compensation step (256).
    void OtherMessage(cTWNetMessage& message) override;

private:
    cDigitalAttenuatorDriver* mDriver;
    SWORD mRunningTrim = 0;   // the trim before the compensation limit
};

class cDigitalAttenuatorDriver : public cAudioDriver
{
public:
    cDigitalAttenuatorDriver(char const* name, cNonVolatileStorageManager& storage, cFPGAAudioProc* processor,
                             UWORD address, bool reset);
    ~cDigitalAttenuatorDriver() override;

    // Called after the trim was set from the network.
    virtual void NewAttenuation() {}
    virtual void MIDITrim(UWORD word);

    void Reset();
    void SetRecallFilter(bool protect);
    UWORD GetTrim() const;
    cDigitalAttenuator* GetDigitalAttenuator() const { return mAttenuator; }
    cFPGAAudioProc* GetProcessor() const { return mProcessor; }
    UWORD GetAddress() const { return mAddress; }

private:
    cFPGAAudioProc* mProcessor;
    UWORD mAddress;
    cDigitalAttenuator* mAttenuator = nullptr;
};

// ---------------------------------------------------------------------------------------
// One input channel: the channel objects of its twelve blocks, in the order (and with the
// stored cells) of the full chain.
class cInputChannel
{
public:
    enum eBlock {
        BLOCK_DIGITAL_ATTENUATOR = 0,
        BLOCK_STEREO_IMAGE,
        BLOCK_SIDE_CHAIN_GATE_FILTER,
        BLOCK_GATE,
        BLOCK_INSERT_1,
        BLOCK_PARAMETRIC_EQ,
        BLOCK_COMPRESSOR,
        BLOCK_DIRECT_OUTPUT,
        BLOCK_INSERT_2,
        BLOCK_GATE_SIDE_CHAIN,
        BLOCK_COMPRESSOR_SIDE_CHAIN,
        BLOCK_DELAY,
        NUMBER_OF_BLOCKS,
    };

    cInputChannel(cAudioCoreDM* audioCore, UBYTE channel, cNonVolatileStorageManager& storage, bool stereo,
                  cFPGAInputProc* inputProcessor, cFPGADelayUnitBase* delayUnit, cChannelMapper* mapper);
    ~cInputChannel();
    cInputChannel(cInputChannel const&) = delete;
    cInputChannel& operator=(cInputChannel const&) = delete;

    void Reset();
    void SetStereo(bool stereo);
    void RecallFilterChanged(sInputSceneSafeRecallFilter const& filter);
    void RefreshSideChainSources();
    void AssignInsert1(bool assigned);
    void AssignInsert2(bool assigned);
    void MIDITrim(UWORD word);
    UWORD GetTrim() const;
    // Trim of this channel as a gain word for the MIDI manager (0x8000 without attenuator).
    void NewAttenuation();

    UBYTE GetChannel() const { return mChannel; }
    cAudioCoreDM* GetAudioCore() const { return mAudioCore; }
    bool IsStereo() const { return mStereo; }
    bool IsInsert1Assigned() const { return mInsert1Assigned; }
    bool IsInsert2Assigned() const { return mInsert2Assigned; }
    cDigitalAttenuatorDriver* GetDigitalAttenuatorDriver() const { return mAttenuator; }
    cStandInNetObject* GetBlock(eBlock block) const;
    // Names of the blocks' channel objects, by block.
    static char const* BlockNameFormat(eBlock block);
    static eProcessingChannelObject ChannelObjectKind(eBlock block);

private:
    cAudioCoreDM* mAudioCore;
    UBYTE mChannel;
    bool mStereo;
    cChannelMapper* mChannelMapper;
    bool mInsert1Assigned = false;
    bool mInsert2Assigned = false;
    cDigitalAttenuatorDriver* mAttenuator = nullptr;
    cStandInNetObject* mBlocks[NUMBER_OF_BLOCKS] = {};
};

// ---------------------------------------------------------------------------------------
// Expander links ("YK Net Object" on the unit's own port, "Port B Plus Tavlex Option Card"
// through the option card): the link status object; no device is ever found.
class cTavlexDriverBase
{
public:
    static constexpr UWORD STATUS_PARAMETERS = 31;
    static constexpr UWORD START_SENTINEL = 43862;   // 0xAB56
    static constexpr UWORD END_SENTINEL = 6113;      // 0x17E1

    cTavlexDriverBase(cSPIMasterBase* spi, ULONG chipSelect, char const* statusName, cNonVolatileStorageManager& storage);
    virtual ~cTavlexDriverBase();
    cTavlexDriverBase(cTavlexDriverBase const&) = delete;
    cTavlexDriverBase& operator=(cTavlexDriverBase const&) = delete;

    virtual void TickEvent() {}
    virtual bool IsFelcornLinkUp() const { return false; }
    virtual bool IsPrellixLinkUp() const { return false; }
    virtual bool IsAnyLinkUp() const { return false; }
    virtual bool IsRedundantMode() const { return false; }
    virtual bool SendsChannelNames() const { return true; }
    virtual bool IsHubMode() const { return false; }

    // The expander mic-pre record for a gain on a device kind (the unit's constant tables).
    static sMicPreLookup GetMicPreLookup(int deviceKind, SWORD gain, bool onInputCardType7 = false);

    // Input-driver operations; no expander input exists, so reads answer off/false.
    cAnalogueInput* GetAnalogueInput(UWORD) const { return nullptr; }
    void SetAnalogueInputRecallFilter(UWORD input, bool protect);
    void SetDigitalInputRecallFilter(UWORD input, bool protect);
    void MIDISetGain(UWORD input, SWORD gain);
    void MIDISetPad(UWORD input, bool on);
    void MIDISetPhPwr(UWORD input, bool on);
    UWORD MIDIGetGain(UWORD input) const;
    bool MIDIGetPad(UWORD input) const;
    bool MIDIGetPhantomPower(UWORD input) const;

    cStandInNetObject* GetStatusObject() const { return mStatus; }

protected:
    cSPIMasterBase* mSPI;
    ULONG mChipSelect;
    cStandInNetObject* mStatus = nullptr;
};

class cYKDriverBase : public cTavlexDriverBase
{
public:
    cYKDriverBase(cSPIMasterBase* spi, char const* statusName, cNonVolatileStorageManager& storage, uint64_t macAddress);
    ~cYKDriverBase() override;

    bool IsFelcornLinkUp() const override { return mLinkUp && mProtocol == VEZIR_PROTOCOL_FELCORN; }
    bool IsPrellixLinkUp() const override { return mLinkUp && mProtocol == VEZIR_PROTOCOL_PRELLIX; }
    bool IsAnyLinkUp() const override { return mLinkUp; }

    uint64_t GetMacAddress() const { return mMacAddress; }

protected:
    uint64_t mDestinationMac = 0xFFFFFFFFFFFFull;
    uint64_t mMacAddress;
    bool mLinkUp = false;
    eVezirProtocol mProtocol = VEZIR_PROTOCOL_NONE;
};

class cYKDriver : public cYKDriverBase
{
public:
    cYKDriver(cSPIMasterBase* spi, char const* name, cAudioCoreDM* audioCore, cNonVolatileStorageManager& storage,
              cChannelMapper* mapper, uint64_t macAddress, char const* analogueInputFormat,
              char const* digitalInputFormat, char const* digitalOutputFormat);
    ~cYKDriver() override;
    cAudioCoreDM* GetAudioCore() const { return mAudioCore; }
    cChannelMapper* GetChannelMapper() const { return mChannelMapper; }

private:
    cAudioCoreDM* mAudioCore;
    cChannelMapper* mChannelMapper;
};

class cPortBPlusTavlexDriverBase : public cTavlexDriverBase
{
public:
    cPortBPlusTavlexDriverBase(cSPIMasterBase* spi, ULONG chipSelect, char const* statusName,
                               cNonVolatileStorageManager& storage, UBYTE socket);
    ~cPortBPlusTavlexDriverBase() override;
    bool IsAnyLinkUp() const override { return true; }

protected:
    UBYTE mSocket;
};

class cPortBPlusTavlexDriver : public cPortBPlusTavlexDriverBase
{
public:
    cPortBPlusTavlexDriver(cSPIMasterBase* spi, ULONG chipSelect, cNonVolatileStorageManager& storage,
                           cChannelMapper* mapper, cAudioCoreDM* audioCore, UBYTE socket, char const* name,
                           char const* analogueInputFormat, char const* digitalInputFormat,
                           char const* digitalOutputFormat, cPortBPlusManager* slotManager,
                           cPortBSocketType* socketType);
    ~cPortBPlusTavlexDriver() override;
    cAudioCoreDM* GetAudioCore() const { return mAudioCore; }
    cChannelMapper* GetChannelMapper() const { return mChannelMapper; }
    cPortBPlusManager* GetSlotManager() const { return mSlotManager; }
    cPortBSocketType* GetSocketType() const { return mSocketType; }

private:
    cChannelMapper* mChannelMapper;
    cAudioCoreDM* mAudioCore;
    cPortBPlusManager* mSlotManager;
    cPortBSocketType* mSocketType;
};

// ---------------------------------------------------------------------------------------
// "Port B Socket Type": 128 socket types, all 0 (no card reports any).
class cPortBSocketType : public cStandInNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 128;
    explicit cPortBSocketType(char const* name);
    ~cPortBSocketType() override;
};

// The option-card slot: no card is ever found, so there is no card driver, no network
// object and no failure.
class cPortBPlusManager
{
public:
    cPortBPlusManager(cHWGPIODriverBase* gpio, cSPIMasterBase* spi, ULONG backplaneSelect, ULONG cardIdSelect,
                      ULONG cardDataSelect, cPortBSocketType* socketType, cEthernetSwitchSetup* ethernetSwitch);
    ~cPortBPlusManager();
    cPortBPlusManager(cPortBPlusManager const&) = delete;
    cPortBPlusManager& operator=(cPortBPlusManager const&) = delete;

    int GetHardwareFailure() const { return 0; }
    bool IsCardPresent() const { return false; }
    void CreateNetObjects() {}
    void SetRecallFilter(bool protect) { mRecallProtected = protect; }
    void TickEvent() {}

private:
    bool mRecallProtected = false;
};

// ---------------------------------------------------------------------------------------
// "Expander Return Mixer": 32 expander returns into every mix, stored per crosspoint.
class cExpanderReturnMixer : public cStandInNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 10240;
    static constexpr UWORD RETURNS = 32;
    static constexpr UWORD START_SENTINEL = 5162;    // 0x142A
    static constexpr UWORD END_SENTINEL = 47938;     // 0xBB42
    cExpanderReturnMixer(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration, UBYTE mixes);
    ~cExpanderReturnMixer() override;
};

class cExpanderReturnMixerDriver : public cAudioDriver
{
public:
    cExpanderReturnMixerDriver(cNonVolatileStorageManager& storage, cFPGAMixer* mixer,
                               cMixerConfigurationBase& configuration, UBYTE mixes);
    ~cExpanderReturnMixerDriver() override;

    void MixerConfigurationChanged() {}
    void ZoneStereoChanged(UBYTE pair) { (void)pair; }
    void SetRecallFilters(cUnitSceneSafesOrRecallFilter const& filter) { mFilter = &filter; }
    cFPGAMixer* GetFPGAMixer() const { return mMixer; }

private:
    cFPGAMixer* mMixer;
    cUnitSceneSafesOrRecallFilter const* mFilter = nullptr;
};
