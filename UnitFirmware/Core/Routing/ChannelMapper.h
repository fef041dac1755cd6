#pragma once
// "Channel Mapper": the unit's router and patch bay, the one writer of the routing hardware.
//
// The router is a matrix of destination points, each taking one source point through one
// coefficient. The mapper keeps a mirror of it: the sequence RAM (the destinations in
// hardware order), the channel map (source, mute and coefficient index of every destination)
// and the coefficient RAM. It routes the fixed part itself (input channels into the mixer,
// mixer outputs into the zone chains, the delay unit, the expansion module's returns) and
// the patchable part from nine patch tables, which the application sets with the patch
// messages 4096-4104 and which are kept in the store. Every entry that changes is marked;
// the router driver of the unit variant collects the marks on the hardware tick and writes
// the entries, under the map lock and the coefficient lock.
//
// A source the unit cannot take (a type the unit lacks, or a channel beyond what its type
// has here) is stored and routed as no source; the patch message itself still reaches the
// linked objects as it was sent.
#include "UnitFirmware/Core/ExpansionModuleType.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "Common/ChannelMapperDiscovery.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QMutex>
#include <memory>

class cAudioCoreDM;
class cInputChannel;
class cMixChannel;
class cMixerConfigurationBase;
class cNonVolatileStorageManager;
class cOutputPolarity;
class cRecordReader;

// The kind of channel a side chain is routed to or taken from.
enum eAudioChannelType : int32_t {
    AUDIO_CHANNEL_INPUT = 0,
    AUDIO_CHANNEL_ZONE_MIX = 1,
};

namespace RouterStructures {
// One destination of the router's channel map.
struct sChannelMap {
    UWORD mCoefficientIndex = 0;   // the source's coefficient entry, + 1 when inverted
    UBYTE mMute = 1;
    UBYTE mInvert = 0;
    UBYTE mSourcePort = 0;
    UWORD mSourceAddress = 0;
    UBYTE mChanged = 0;            // cleared by the driver once written
};
// One entry of the router's coefficient RAM (S4.27).
struct sCoefficient {
    UBYTE mChanged = 0;
    SLONG mCoefficient = 0;
};
} // namespace RouterStructures

// A block of router sources: a port, its first address and how many elements it has.
struct sRouterPortBlock {
    UWORD mPortNumber;
    UWORD mFirstAddress;
    UWORD mNumberOfElements;
};

class cChannelMapper : public cChannelMapperBase
{
public:
    enum eChannelMapperPorts : UBYTE {
        PORT_MIXER = 0,
        PORT_INPUT_PROCESSOR = 1,
        PORT_MIX_PROCESSOR = 2,
        PORT_DELAY_UNIT = 3,
        PORT_SERIAL_IO = 4,
        PORT_UNIT_INPUTS = 5,
        PORT_IO_MODULE = 6,
        PORT_MIX_PROCESSOR_1 = 7,
        PORT_YK = 9,
        PORT_MONITOR_PROCESSOR = 10,
        PORT_LOCAL_OUTPUTS = 13,
        PORT_EXPANSION_MODULE = 14,
        PORT_FPGA_SIGNAL_GENERATOR = 15,
        PORT_SILENCE = 16,
    };

    static constexpr UWORD NUMBER_OF_PARAMETERS = 9;
    static constexpr UWORD SEQUENCE_RAM_SIZE = 3730;
    static constexpr UWORD CHANNEL_MAP_SIZE = 3730;
    static constexpr UWORD COEFFICIENT_RAM_SIZE = 538;
    static constexpr UWORD START_SENTINEL = 14402;   // 0x3842
    static constexpr UWORD END_SENTINEL = 42891;     // 0xA78B
    static constexpr UWORD MAX_CHANNELS = 64;
    static constexpr UWORD UNIT_GAIN_INPUTS = 12;
    static constexpr UWORD YK_GAIN_INPUTS = 128;
    static constexpr UWORD PORT_B_GAIN_INPUTS = 128;
    static constexpr SLONG UNITY_COEFFICIENT = 0x08000000;                              // +1.0
    static constexpr SLONG MINUS_UNITY_COEFFICIENT = static_cast<SLONG>(0xF8000000u);   // -1.0

    // The destination blocks in hardware order: port, first address, elements, step.
    struct sSequenceRow {
        UWORD mPort;
        UWORD mFirstAddress;
        UWORD mNumberOfElements;
        UWORD mStep;
    };
    static constexpr int SEQUENCE_ROWS = 11;
    static sSequenceRow const mSequenceRAMDefinition[SEQUENCE_ROWS];

    // First channel-map index of each patch table and of the named destinations.
    static constexpr UWORD LOCAL_OUTPUT_MAP_INDEX = 0;
    static constexpr UWORD IMX6_INPUT_MAP_INDEX = 12;
    static constexpr UWORD INPUT_PROCESSOR_MAP_INDEX = 16;
    static constexpr UWORD INPUT_SOURCE_MAP_INDEX = 144;
    static constexpr UWORD INPUT_INSERT_A_MAP_INDEX = 528;
    static constexpr UWORD INPUT_INSERT_B_MAP_INDEX = 912;
    static constexpr UWORD MIXER_INPUT_MAP_INDEX = 1040;
    static constexpr UWORD YK_OUTPUT_MAP_INDEX = 1584;
    static constexpr UWORD IO_PORT_OUTPUT_MAP_INDEX = 1712;
    static constexpr UWORD MIX_PROCESSOR_MAP_INDEX = 1840;
    static constexpr UWORD ZONE_INSERT_MAP_INDEX = 2032;
    static constexpr UWORD DELAY_UNIT_MAP_INDEX = 2224;
    static constexpr UWORD MONITOR_PROCESSOR_MAP_INDEX = 2480;
    static constexpr UWORD EXPANSION_MODULE_MAP_INDEX = 2512;

    static constexpr sRouterPortBlock DEFAULT_SOURCE = {16, 0, 1};
    static constexpr sRouterPortBlock FPGA_SIG_GEN_OUTPUT = {15, 0, 1};
    static constexpr sRouterPortBlock UNIT_INPUTS[2] = {{5, 0, 6}, {5, 8, 6}};
    static constexpr sRouterPortBlock UNIT_INPUTS_DUNMOLE = {5, 0, 8};
    static constexpr sRouterPortBlock DELAY_UNIT = {3, 0, 256};
    static constexpr sRouterPortBlock SERIAL_IO_OUTPUTS = {4, 0, 4};
    static constexpr sRouterPortBlock INPUT_PROCESSOR_DIRECT_OUTS = {1, 512, 64};
    static constexpr sRouterPortBlock INPUT_PROCESSOR_INSERT_SEND1 = {1, 256, 64};
    static constexpr sRouterPortBlock INPUT_PROCESSOR_INSERT_SEND2 = {1, 384, 64};
    static constexpr sRouterPortBlock INPUT_PROCESSOR_DELAY_SEND = {1, 128, 64};
    static constexpr sRouterPortBlock INPUT_PROCESSOR_POST_IP_CHANNEL_OUTPUT = {1, 0, 64};
    static constexpr sRouterPortBlock MIXER_OUTPUTS = {0, 0, 64};
    static constexpr sRouterPortBlock MONITOR_PROCESSOR_SIG_GEN_OUTPUTS = {10, 0, 8};
    static constexpr sRouterPortBlock MONITOR_PROCESSOR_PAFL_OUTPUTS_L = {10, 8, 8};
    static constexpr sRouterPortBlock MONITOR_PROCESSOR_PAFL_OUTPUTS_R = {10, 16, 8};
    static constexpr sRouterPortBlock YK_INPUTS = {9, 0, 128};
    static constexpr sRouterPortBlock IO_MODULE_INPUTS = {6, 0, 128};
    static constexpr sRouterPortBlock EXPANDER_MODULE_OUTPUTS = {14, 0, 256};
    static constexpr sRouterPortBlock MIX_PROCESSOR_OUTPUTS = {2, 640, 64};
    static constexpr sRouterPortBlock MIX_PROCESSOR_OUTPUTS_PRE_LIMITER = {2, 768, 64};
    static constexpr sRouterPortBlock MIX_PROCESSOR_INSERT_SEND = {2, 128, 64};
    static constexpr sRouterPortBlock MIX_PROCESSOR_DELAY_SEND = {2, 0, 64};
    static constexpr sRouterPortBlock INPUT_PROCESSOR_LISTEN_POINTS = {1, 96, 2};
    static constexpr sRouterPortBlock MIX_PROCESSOR_LISTEN_POINTS = {2, 64, 2};
    static constexpr sRouterPortBlock MIX_PROCESSOR_1_LISTEN_POINTS = {7, 64, 2};

    // Counts above 64 are held to 64, the router's channel blocks.
    cChannelMapper(cNonVolatileStorageManager& storage, cMixerConfigurationBase& configuration, cAudioCoreDM* audioCore,
                   UBYTE inputs, UBYTE mixes, bool mirobus, eExpansionModuleType moduleType, bool sixteenChannel);
    ~cChannelMapper() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    // One source into one map entry (offset added to the channel, except for signal
    // generators). False when the channel is beyond what the source type has on this unit:
    // the entry is then routed to silence.
    bool ConfigurePatchBay(sAudioSource const& source, UWORD mapIndex, UBYTE offset, bool invert);
    // Consecutive entries; each one's invert flag from the array when one is given.
    void ConfigurePatchBay(sAudioSource const* sources, UWORD count, UWORD firstMapIndex, bool const* invert);
    // Map index of a port's first sequence row; CHANNEL_MAP_SIZE (logged) for no row.
    UWORD GetChannelMapIndex(UWORD port) const;
    // Sets the routing fields of one entry, marking it when they differ.
    void SetChannelMap(UWORD index, RouterStructures::sChannelMap const& entry);

    // Each re-applies one patch table to its map entries.
    void ConfigureInputPatchBay();
    void ConfigureInputInsertReturn1PatchBay();
    void ConfigureInputInsertReturn2PatchBay();
    void ConfigureZoneInsertReturnPatchBay();
    void ConfigureUnitOutputPatchBay();
    void ConfigureiMX6PatchBay();
    void ConfigureIOModulePatchBay();
    void ConfigureYKPatchBay();
    void ConfigureExpanderModulePatchBay();

    // The routing the mapper makes itself.
    void ConfigureFixedRouting(eExpansionModuleType type);
    void ConfigureMixerInputs(eExpansionModuleType type);
    void ConfigureMixChannelInputs();
    void ConfigureDelaysBrindlet();
    void ConfigureExpanderModuleMixerInputs(eExpansionModuleType type, UWORD& nextMapIndex);

    void SetRecallFilter(sChannelMapperSceneSafeRecallFilter const& filter);
    // Assigns each channel's inserts from its insert-return entries (called once the input
    // channels and zone mix channels exist).
    void SetInsertAssignments();
    bool IsNewSourceValid(sAudioSource const& source) const;
    // Whether a source's channel is within what its type has on this unit (and the mixer
    // configuration for a crossover way).
    bool IsSourceInRange(sAudioSource const& source) const;
    // Queues links that give the mic pre behind an analogue source the zero-dB values once.
    void LinkMicPreToZerodB(sAudioSource const& source, bool remove);
    // Writes a table into the outgoing message and sends it to the linked objects.
    void InformObjectsOfChannelPatch(UWORD method, UWORD count, sAudioSource const* table);
    void FillInMessageData(sAudioSource const* table, UWORD count, int& position);

    // Stereo rules, mixer configuration, monitor inputs, side chains, input gains.
    void InputsStereoed(UBYTE pair);
    void ZonesStereoed(UBYTE pair);
    void ValidateInputChannelSourcesForStereoRules();
    void ValidateZoneChannelSourcesForStereoRules();
    void NewMixerConfiguration();
    // Both no source, the same signal generator, or consecutive channels of one type
    // starting at an even one.
    static bool CheckStereoCompatiblity(sAudioSource const* table, UBYTE pair);
    void MonitorInputsFromSilence();
    void MonitorInputsFromInputProcListens();
    void MonitorInputsFromMixProcListens(bool unused = false);
    bool SetSideChainSelect(bool compressor, eAudioChannelType destinationType, UBYTE destinationChannel,
                            eAudioChannelType sourceType, UBYTE sourceChannel);
    // Digital gain of an input socket in 1/256 dB; -32767 mutes it.
    void SetUnitInputGain(UBYTE input, GAIN gain);
    void SetYKInputGain(UBYTE input, GAIN gain);
    void SetPortBTavlexInputGain(UBYTE input, GAIN gain);
    void NewLocalOutputPolarity(UBYTE output);
    void NewMirobusPolarity(UBYTE output);
    void NewPortBPolarity(UBYTE output);
    bool RemoveChannelFromExpanderModuleSources(sAudioSource const& source);
    sRouterPortBlock GetSourceForXOver(sAudioSource& source) const;

    // The router tables, for the drivers (each under its lock).
    UWORD* GetSequenceRAM() { return mSequenceRAM; }
    RouterStructures::sChannelMap* GetChannelMap() { return mChannelMap; }
    RouterStructures::sCoefficient* GetCoefficientRAM() { return mCoefficientRAM; }
    bool& ChannelMapChanged() { return mChannelMapChanged; }
    bool& CoefficientsChanged() { return mCoefficientsChanged; }
    QMutex& ChannelMapMutex() { return mChannelMapMutex; }
    QMutex& CoefficientMutex() { return mCoefficientMutex; }

    sAudioSource const* GetPatchTable(int type) const { return Table(type); }
    cOutputPolarity* GetOutputPolarity() const { return mOutputPolarity.get(); }
    // The coefficient of a local input's gain (entry 2 + 2n).
    SLONG GetUnitInputGainCoefficient(UBYTE input) const;
    // The input channels and zone mix channels make themselves known here.
    void RegisterInputChannel(UBYTE channel, cInputChannel* inputChannel);
    void RegisterZoneChannel(UBYTE zone, cMixChannel* mixChannel);
    void UnregisterInputChannel(UBYTE channel, cInputChannel* inputChannel);
    void UnregisterZoneChannel(UBYTE zone, cMixChannel* mixChannel);
    bool SentinelsWereCorrect() const { return mCells.WereValid(); }
    sChannelMapperSceneSafeRecallFilter const& GetRecallFilter() const { return mRecallFilter; }
    cAudioCoreDM* GetAudioCore() const { return mAudioCore; }
    eExpansionModuleType GetExpansionModuleType() const { return mModuleType; }
    bool IsMirobus() const { return mMirobus; }
    bool IsSixteenChannel() const { return mSixteenChannel; }

private:
    enum eResolved { ROUTED, SILENCE, OUT_OF_RANGE };
    // The router source of a patch source: port, address and coefficient index.
    eResolved Resolve(sAudioSource const& source, UBYTE offset, UWORD& port, UWORD& address,
                      UWORD& coefficientIndex) const;
    // Compare-then-write of one entry's routing fields under the map lock.
    void WriteEntry(UWORD index, UWORD coefficientIndex, UBYTE mute, UBYTE invert, UWORD port, UWORD address);
    void WriteFixedEntry(UWORD& index, UWORD port, UWORD address, int counter);

    // Reads one table from a message at the reader's position (count records there; the
    // records beyond the table are skipped): each record that differs is stored (as no
    // source when refused) and routed. True when any record differed.
    bool RouterOutputPatch(cRecordReader& reader, int type, UWORD count, UWORD firstMapIndex);
    bool IPChannelInsertReturn1Patch(cRecordReader& reader, UWORD count);
    bool IPChannelInsertReturn2Patch(cRecordReader& reader, UWORD count);
    bool ZoneChannelInsertReturnPatch(cRecordReader& reader, UWORD count);
    void AssignInputInserts(int type);
    void AssignZoneInserts();

    void GetStatus(cTWNetMessage const& request);
    void SetStatus(cTWNetMessage const& message, bool force);

    void ConfigureTable(int type);
    UWORD FirstMapIndex(int type) const;
    bool InvertFlag(int type, UWORD entry) const;
    void InformTable(int type);
    void StoreSource(int type, UWORD entry, sAudioSource const& source);
    void LoadStoredTables();
    void LoadDefaultMap();
    // Stereo-pair check of one insert-return table of input pair `pair`; true when reset.
    bool ResetInsertPairIfInvalid(int type, UBYTE pair, bool& expansionChanged);
    bool ResetZonePairIfInvalid(UBYTE pair);
    void WriteCoefficientPair(UWORD index, SLONG coefficient);
    void WriteMonitorInputs(UWORD leftPort, UWORD leftAddress, UWORD rightPort, UWORD rightAddress, UBYTE mute);
    cInputChannel* InputChannel(UWORD channel) const;
    cMixChannel* ZoneChannel(UWORD zone) const;

    cMixerConfigurationBase& mConfiguration;
    cAudioCoreDM* mAudioCore;
    bool mMirobus;
    bool mSixteenChannel;
    eExpansionModuleType mModuleType;
    sChannelMapperSceneSafeRecallFilter mRecallFilter;

    UWORD mSequenceRAM[SEQUENCE_RAM_SIZE] = {};
    RouterStructures::sChannelMap mChannelMap[CHANNEL_MAP_SIZE];
    RouterStructures::sCoefficient mCoefficientRAM[COEFFICIENT_RAM_SIZE];
    bool mChannelMapChanged = false;
    bool mCoefficientsChanged = false;
    QMutex mChannelMapMutex{QMutex::Recursive};
    QMutex mCoefficientMutex{QMutex::Recursive};

    cStoredCells mCells;
    UBYTE* mStored[NUMBER_OF_PATCH_TYPES] = {};   // 8 bytes an entry: type, channel, 0
    std::unique_ptr<sAudioSource[]> mOwnedTables[NUMBER_OF_PATCH_TYPES];
    std::unique_ptr<cOutputPolarity> mOutputPolarity;

    cInputChannel* mInputChannels[MAX_CHANNELS] = {};
    cMixChannel* mZoneChannels[MAX_CHANNELS] = {};
    cTWNetMessage mPatchMessage;
};
