#pragma once
// The unit's router ("channel mapper", or patch bay) gives every patch point (input channel,
// insert return, local output, port output, ...) an audio source. The unit publishes its
// nine patch tables as nine parameters of its "Channel Mapper" object; each message is a
// whole table, 3 bytes an entry (source type, channel as a big-endian UWORD).
//
// cChannelMapperDiscovery mirrors those tables in another program: it links itself to the
// nine parameters, keeps a copy of every table, reports each entry that changes through
// SourceChanged, answers which source feeds a patch point (from any thread), and sends a
// whole table back to the unit.
#include "TWNet/Core/NetObject.h"

enum eAudioSourceType : int32_t {
    AUDIO_SOURCE_LOCAL_INPUT = 0,
    AUDIO_SOURCE_NONE = 1,
    AUDIO_SOURCE_MIXER_OUTPUT = 2,
    AUDIO_SOURCE_INPUT_DIRECT_OUTPUT = 3,
    AUDIO_SOURCE_PLAYBACK = 4,
    AUDIO_SOURCE_SIGNAL_GENERATOR = 5,
    AUDIO_SOURCE_AEC_OUTPUT = 6,
    AUDIO_SOURCE_IO_PORT_INPUT = 7,
    AUDIO_SOURCE_MIROBUS_INPUT = 8,
    AUDIO_SOURCE_ZONE_OUTPUT = 9,
    AUDIO_SOURCE_ZONE_XOVER_OUTPUT = 10,   // channel: zone in the high byte, way in the low byte
    AUDIO_SOURCE_MONITOR_OUTPUT = 11,      // channel 0 left, 1 right
    AUDIO_SOURCE_INPUT_INSERT_SEND_A = 12,
    AUDIO_SOURCE_INPUT_INSERT_SEND_B = 13,
    AUDIO_SOURCE_ZONE_INSERT_SEND = 14,
};

struct sAudioSource {
    eAudioSourceType mSourceType = AUDIO_SOURCE_NONE;
    UWORD mSourceNumber = 0;

    sAudioSource() = default;
    sAudioSource(eAudioSourceType type, UWORD number) : mSourceType(type), mSourceNumber(number) {}
    static sAudioSource Empty() { return sAudioSource(); }
    bool operator==(sAudioSource const& other) const
    {
        return mSourceType == other.mSourceType && mSourceNumber == other.mSourceNumber;
    }
    bool operator!=(sAudioSource const& other) const { return !(*this == other); }
};

constexpr char const* CHANNEL_MAPPER_OBJECT_NAME = "Channel Mapper";
constexpr char const* CHANNEL_MAPPER_MANAGER_NAME = "SM Channel Mapper Manager";
constexpr int PATCH_ENTRY_BYTES = 3;

// The common base of the unit's channel mapper and of its mirrors: the net object, the two
// channel counts and the nine tables (left empty here; the subclass that allocates them owns
// them).
class cChannelMapperBase : public cNetObject
{
public:
    enum ePatchType : int {
        INPUT_CHANNEL_PATCH = 0,
        INPUT_INSERT_RETURN_A_PATCH = 1,
        INPUT_INSERT_RETURN_B_PATCH = 2,
        ZONE_INSERT_RETURN_PATCH = 3,
        LOCAL_OUTPUT_PATCH = 4,
        IMX6_INPUT_PATCH = 5,
        MIROBUS_OUTPUT_PATCH = 6,
        IO_PORT_OUTPUT_PATCH = 7,
        AEC_CHANNEL_PATCH = 8,
        NUMBER_OF_PATCH_TYPES = 9,   // the application also uses it for "no patch point"
    };
    static constexpr UWORD LOCAL_OUTPUT_ENTRIES = 12;
    static constexpr UWORD IMX6_INPUT_ENTRIES = 4;
    static constexpr UWORD MIROBUS_OUTPUT_ENTRIES = 128;
    static constexpr UWORD IO_PORT_OUTPUT_ENTRIES = 128;
    static constexpr UWORD AEC_CHANNEL_ENTRIES = 256;

    cChannelMapperBase(char const* name, UWORD parameters, UBYTE inputs, UBYTE zones);
    ~cChannelMapperBase() override;

    // The input-channel table's entry; the empty source for a channel at or above the input
    // count. No lock (its callers run on the message-poll thread).
    sAudioSource GetInputChannelSource(UBYTE channel) const;

    UBYTE GetNumberOfInputs() const { return mNumberOfInputs; }
    UBYTE GetNumberOfZones() const { return mNumberOfZones; }
    // Entries of a patch type's table (0 for a type outside 0..8).
    UWORD GetNumberOfEntries(int type) const;
    // The parameter method that carries a patch type's table (4096 + parameter), 0 for none;
    // types 6 and 7 are carried crossed, by parameters 7 and 6.
    static UWORD MethodForPatchType(int type);
    // The patch type a parameter method carries, or NUMBER_OF_PATCH_TYPES.
    static int PatchTypeForMethod(UWORD method);

protected:
    sAudioSource* Table(int type) const;

    UBYTE mNumberOfInputs;
    UBYTE mNumberOfZones;
    sAudioSource* mTables[NUMBER_OF_PATCH_TYPES] = {};
};

class cChannelMapperDiscovery : public cChannelMapperBase
{
public:
    cChannelMapperDiscovery(char const* name, char const* unitObjectPath, UBYTE inputs, UBYTE zones);
    ~cChannelMapperDiscovery() override;

    void CreateAssignments(char const* unitObjectPath);
    void EntrypointMessage(cTWNetMessage& message) override;

    virtual void NewInputChannelPatch(cTWNetMessage& message);
    virtual void NewInputInsertReturn1Patch(cTWNetMessage& message);
    virtual void NewInputInsertReturn2Patch(cTWNetMessage& message);
    virtual void NewZoneInsertReturnPatch(cTWNetMessage& message);
    virtual void NewLocalOutputPatch(cTWNetMessage& message);
    virtual void NewiMX6Patch(cTWNetMessage& message);
    virtual void NewIOModulePortPatch(cTWNetMessage& message);
    virtual void NewYKOutputPatch(cTWNetMessage& message);
    virtual void NewExpnaderModulePatch(cTWNetMessage& message);
    // One call per entry that changed, on the message-poll thread.
    virtual void SourceChanged(ePatchType type, UWORD index, sAudioSource newSource, sAudioSource oldSource) {}

    // Any thread (takes the message-poll lock).
    sAudioSource GetSourceForPatch(ePatchType type, UWORD index);
    void SendNewPatch(UWORD method, sAudioSource const* table, UWORD entries);

protected:
    // The common body of the nine handlers. False (logged, nothing read or stored) when the
    // message is shorter than the table.
    bool NewPatch(ePatchType type, cTWNetMessage& message, sAudioSource* table, UWORD entries);

private:
    cTWNetMessage mPatchMessage;
};
