#pragma once
// The echo canceller's control side. The expansion module runs twelve echo-cancelling
// channels on two processors, six each; the unit only keeps each channel's settings, turns
// them into host commands (command number, channel, 32-bit value) and hands them to the
// processors over SPI, and it reads back four meters per channel.
//
// cAECController owns the twelve channel objects ("AEC Channel %d", 26 stored parameters),
// the ganging object ("AEC Ganging", which follows the channel mapper's expansion-module
// patch to learn each channel's far-end source), one command queue per processor and the
// meter block. Channels that share a far-end source take each other's far-end trim
// settings. Each hardware tick serves one processor with one 50-byte transfer: up to two
// commands out, its 24 meters back. Without a tick (the offline unit) commands stay queued,
// one per channel and command, and the meters stay 0.
#include "UnitFirmware/Core/ProcessingObject.h"
#include "UnitFirmware/Core/SPIMasterBase.h"
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/TWNetTypes.h"

#include <QRecursiveMutex>

#include <deque>

class cNonVolatileStorageManager;
class cAECController;

namespace AECHostCommunication {
// The processors' host command numbers; only some are sent (see cAECController).
enum eHostCommand : ULONG {
    HC_NONE = 0,
    HC_FAR_END_TRIM = 1,
    HC_FAR_END_TRIM_AUTO = 2,
    HC_PARAMETER_3 = 3,
    HC_PARAMETER_4 = 4,
    HC_COMFORT_NOISE_LEVEL = 5,
    HC_ADAPTIVE_FILTER_LEVEL = 6,
    HC_ADAPTIVE_FILTER_ON = 9,
    HC_FAR_ONLY_DUCKER_ON = 10,
    HC_ECHO_REDUCTION_ON = 18,
    HC_ECHO_REDUCTION_LEVEL = 19,
    HC_NOISE_REDUCTION_ON = 20,
    HC_NOISE_REDUCTION_LEVEL = 21,
    HC_LAST_KNOWN = 26,
};
} // namespace AECHostCommunication

// One echo-cancelling channel's settings. Parameters 0-25 (4096-4121); bools travel as one
// byte, gains as gain words and are kept as 1/256 dB, the rest as UWORDs. Ten of them are
// host commands, queued (ganged where the command is a far-end trim one) as they change.
// Status record (version 1, 45 bytes): the version, then every parameter in its message width.
class cAECNetObject : public cProcessingObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 26;
    static constexpr UWORD SENTINEL_BEGINNING = 5432;   // 0x1538
    static constexpr UWORD SENTINEL_END = 9801;         // 0x2649
    static constexpr UBYTE STATUS_VERSION = 1;
    static constexpr int STATUS_LENGTH = 45;

    enum eKind : UBYTE { KIND_BOOL, KIND_GAIN, KIND_UWORD };
    struct sParameter {
        eKind mKind;
        SLONG mDefault;   // stored form: 0/1, a gain in 1/256 dB, a UWORD
        SLONG mCommand;   // host command, -1 for none
    };
    static sParameter const PARAMETERS[NUMBER_OF_PARAMETERS];
    // Bytes of a parameter in messages and in its cell.
    static int Width(UWORD parameter) { return PARAMETERS[parameter].mKind == KIND_BOOL ? 1 : 2; }

    cAECNetObject(cNonVolatileStorageManager& storage, cAECController* controller, UBYTE channel, char const* name);
    ~cAECNetObject() override;

    // Every parameter with a host command, without ganging.
    void AddAllParametersToControllerQueue();
    // The far-end trim settings (commands 2 and 1), ganged.
    void SendGangedParameters();
    // The defaults into the cells (nothing is queued or announced).
    void ResetAllParameters();

    // The stored value (0/1, a gain, a UWORD) and the host command value made of it.
    SLONG GetValue(UWORD parameter) const;
    ULONG CommandValue(UWORD parameter) const;
    UBYTE GetChannel() const { return mChannel; }
    cStoredCells const& Cells() const { return mCells; }

    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

protected:
    bool ParameterMessage(UWORD parameter, cTWNetMessage const& message) override;
    bool ParameterValue(UWORD parameter, cRecordWriter& value) const override;
    bool GetStatusRecord(cRecordWriter& record) const override;
    bool SetStatus(cTWNetMessage const& message, bool ignoreFilter) override;

private:
    void SetValue(UWORD parameter, SLONG value);
    // The value as it travels (byte or word).
    UWORD MessageValue(UWORD parameter) const;
    // A value as it travels into the stored form.
    static SLONG FromMessage(UWORD parameter, UWORD travelling);
    void Queue(UWORD parameter, bool gang);
    void InformObjectsOfNewSettings();

    cAECController* mController;
    UBYTE mChannel;
    cStoredCells mCells;
    UBYTE* mCell[NUMBER_OF_PARAMETERS] = {};
};

// "AEC Ganging": takes the channel mapper's expansion-module patch (256 sources of 3 bytes)
// and tells the controller the far-end source of each channel whose reference input is an
// input's insert B send.
class cAECGangingNetObject : public cNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 1;
    static constexpr UWORD M_EXPANSION_MODULE_PATCH = 0x1008;   // of the channel mapper
    static constexpr int PATCH_ENTRIES = 256;

    cAECGangingNetObject(char const* name, char const* channelMapperName, cAECController* controller);
    ~cAECGangingNetObject() override;
    void EntrypointMessage(cTWNetMessage& message) override;

private:
    cAECController* mController;
};

class cAECController
{
public:
    static constexpr int CHANNELS = 12;
    static constexpr int PROCESSORS = 2;
    static constexpr int CHANNELS_PER_PROCESSOR = 6;
    static constexpr int METERS_PER_CHANNEL = 4;
    static constexpr int METERS_PER_PROCESSOR = CHANNELS_PER_PROCESSOR * METERS_PER_CHANNEL;
    static constexpr int METER_WORDS = PROCESSORS * METERS_PER_PROCESSOR;
    static constexpr UBYTE TRANSFER_LENGTH = 50;
    static constexpr int COMMANDS_PER_TRANSFER = 2;
    static constexpr size_t MAX_QUEUED_COMMANDS = 257;
    static constexpr UWORD SPI_CLOCK_KHZ = 2000;
    // Above every input channel, all different: no channel is ganged at first.
    static constexpr char INITIAL_GANG_LETTERS[CHANNELS + 1] = "@ABCDEFGHIJK";
    static constexpr UBYTE HIGHEST_FAR_END_SOURCE = 63;

    struct sHostCommand {
        ULONG mCommand;
        UBYTE mChannel;
        ULONG mValue;
    };

    cAECController(cSPIMasterBase* spi, cNonVolatileStorageManager& storage, char const* channelNameFormat);
    ~cAECController();
    cAECController(cAECController const&) = delete;
    cAECController& operator=(cAECController const&) = delete;

    // Queues a host command for a channel (0-11); with gang set, a far-end trim command
    // (1-4) goes to every channel that shares this channel's far-end source as well.
    void AddCommandToQueue(UBYTE channel, ULONG command, ULONG value, bool gang);
    // One transfer with one processor, then the other one next time.
    void TickEvent();

    ULONG GetMeter(UBYTE channel, UBYTE type) const;
    ULONG* GetMeterDataPointer() { return mMeters; }
    ULONG const* GetMeterDataPointer() const { return mMeters; }

    void SetRecallFilter(UBYTE channel, bool protect);
    // The channel's far-end source (an input channel, 0-63) as its gang letter; the channel's
    // far-end trim settings then go to the channels it is ganged with.
    void SetFarEndSourceChannel(UBYTE channel, UBYTE source);
    void PushBatteryBackedSettings();

    // Whether a command number ever reaches the module.
    static bool IsSentCommand(ULONG command);

    cSPIMasterBase* GetSPIMaster() const { return mSPI; }
    cAECNetObject* GetChannel(UBYTE channel) const { return channel < CHANNELS ? mChannels[channel] : nullptr; }
    cAECGangingNetObject* GetGanging() const { return mGanging; }
    UBYTE GetGangLetter(UBYTE channel) const { return channel < CHANNELS ? mGangLetters[channel] : 0; }
    UBYTE GetProcessorIndex() const { return mProcessorIndex; }
    // A copy of a processor's queue, front first.
    std::deque<sHostCommand> GetQueue(UBYTE processor) const;

private:
    std::deque<sHostCommand>& QueueFor(UBYTE channel) { return mQueues[channel / CHANNELS_PER_PROCESSOR]; }

    cSPIMasterBase* mSPI;
    cSPIMasterBase::sSPIConfig mConfig;
    UBYTE mProcessorIndex = 0;
    UBYTE mTransferLength = TRANSFER_LENGTH;
    ULONG mMeters[METER_WORDS] = {};
    std::deque<sHostCommand> mQueues[PROCESSORS];
    mutable QRecursiveMutex mQueueMutex;
    UBYTE mGangLetters[CHANNELS] = {};
    cAECNetObject* mChannels[CHANNELS] = {};
    cAECGangingNetObject* mGanging = nullptr;
};
