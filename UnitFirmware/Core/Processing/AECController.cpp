/*
 * Holds the echo cancellers' settings in non-volatile cells and carries them to the module's
 * processors over SPI. A setting change goes from a channel's net object into the controller's
 * queue, and TickEvent sends a few queued commands to one processor at a time, taking meters from
 * the same transfer. The ganging object watches the channel mapper's patch and gives channels with
 * the same far-end source the same gang letter, so that a ganged change is queued for all of them.
 * One mutex guards the queues and the letters.
 */
#include "UnitFirmware/Core/Processing/AECController.h"

#include "UnitFirmware/Core/StoredCellWords.h"

#include "Common/ChannelMapperDiscovery.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <QMutexLocker>

#include <cstdio>
#include <cstring>

using namespace AECHostCommunication;

// The row number is the parameter number and also fixes the order of the stored cells and of the
// status record, so moving or inserting a row changes both layouts. A row holds the kind, the
// default and the module command; -1 marks a setting that is stored and reported but never queued.
// Gains are in 1/256 dB: -2304 / 256 = -9 dB.
cAECNetObject::sParameter const cAECNetObject::PARAMETERS[NUMBER_OF_PARAMETERS] = {
    {KIND_BOOL, 0, HC_FAR_END_TRIM_AUTO},        // 0x1000 far-end trim automatic
    {KIND_GAIN, 0, HC_FAR_END_TRIM},             // 0x1001 far-end trim
    {KIND_UWORD, 20, HC_PARAMETER_3},            // 0x1002
    {KIND_UWORD, 500, HC_PARAMETER_4},           // 0x1003
    {KIND_UWORD, 6, HC_ADAPTIVE_FILTER_LEVEL},   // 0x1004
    {KIND_UWORD, 40, -1},                        // 0x1005
    {KIND_UWORD, 10, -1},                        // 0x1006
    {KIND_GAIN, -17920, HC_COMFORT_NOISE_LEVEL}, // 0x1007 comfort noise level, -70 dB
    {KIND_BOOL, 1, HC_ADAPTIVE_FILTER_ON},       // 0x1008
    {KIND_BOOL, 1, HC_FAR_ONLY_DUCKER_ON},       // 0x1009
    {KIND_BOOL, 0, -1},                          // 0x100A
    {KIND_GAIN, -2304, -1},                      // 0x100B -9 dB
    {KIND_BOOL, 0, -1},                          // 0x100C
    {KIND_GAIN, -15360, -1},                     // 0x100D -60 dB
    {KIND_GAIN, -7680, -1},                      // 0x100E -30 dB
    {KIND_GAIN, -1536, -1},                      // 0x100F -6 dB
    {KIND_BOOL, 1, -1},                          // 0x1010
    {KIND_BOOL, 1, HC_ECHO_REDUCTION_ON},        // 0x1011
    {KIND_UWORD, 4, HC_ECHO_REDUCTION_LEVEL},    // 0x1012
    {KIND_BOOL, 0, HC_NOISE_REDUCTION_ON},       // 0x1013
    {KIND_UWORD, 4, HC_NOISE_REDUCTION_LEVEL},   // 0x1014
    {KIND_UWORD, 8, -1},                         // 0x1015
    {KIND_UWORD, 0, -1},                         // 0x1016
    {KIND_UWORD, 0, -1},                         // 0x1017
    {KIND_UWORD, 100, -1},                       // 0x1018
    {KIND_UWORD, 5, -1},                         // 0x1019
};

namespace {
// The order in which a channel's settings go to the module at start-up and after a status.
constexpr UWORD QUEUED_AT_START[] = {0x00, 0x01, 0x07, 0x04, 0x08, 0x09, 0x11, 0x12, 0x13, 0x14};
// Row numbers in PARAMETERS; these two are the settings sent again when a channel gets a new
// far-end source.
constexpr UWORD FAR_END_TRIM_AUTO = 0x00;
constexpr UWORD FAR_END_TRIM = 0x01;
} // namespace

// Runs inside the controller's constructor and already queues commands there, so the controller's
// queues must be usable before its channels are made.
cAECNetObject::cAECNetObject(cNonVolatileStorageManager& storage, cAECController* controller, UBYTE channel,
                             char const* name)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS),
      mController(controller),
      mChannel(channel),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName())
{
    SetRecallFilter(true);
    // The cells are handed out in parameter order, and Close may be called only after the last
    // Take.
    for (UWORD p = 0; p < NUMBER_OF_PARAMETERS; ++p)
        mCell[p] = mCells.Take(size_t(Width(p)));
    // Without acceptable stored contents every parameter gets its table default, and Seal then
    // validates the cells.
    if (!mCells.Close()) {
        ResetAllParameters();
        mCells.Seal();
    }
    AddAllParametersToControllerQueue();
}

cAECNetObject::~cAECNetObject() { Unregister(); }

// Words are stored as 16 bits, and the cast restores a gain's sign: 0xBA00 reads as -17920, where
// a plain word would read as 47616.
SLONG cAECNetObject::GetValue(UWORD parameter) const
{
    if (parameter >= NUMBER_OF_PARAMETERS)
        return 0;
    switch (PARAMETERS[parameter].mKind) {
    case KIND_BOOL: return *mCell[parameter] != 0 ? 1 : 0;
    case KIND_GAIN: return SWORD(ReadCellWord(mCell[parameter]));
    default: return ReadCellWord(mCell[parameter]);
    }
}

// Writes the cell and does nothing else; callers check the parameter range, and queue or announce
// the change themselves.
void cAECNetObject::SetValue(UWORD parameter, SLONG value)
{
    if (PARAMETERS[parameter].mKind == KIND_BOOL)
        *mCell[parameter] = BoolToUBYTE(value != 0);
    else
        WriteCellWord(mCell[parameter], UWORD(value));
}

ULONG cAECNetObject::CommandValue(UWORD parameter) const
{
    // A gain goes out sign-extended, the rest as they are.
    return ULONG(GetValue(parameter));
}

// Gives the form a value has in messages, which for gains goes through GainToUWORD. FromMessage is
// its inverse, and the two must be changed together.
UWORD cAECNetObject::MessageValue(UWORD parameter) const
{
    switch (PARAMETERS[parameter].mKind) {
    case KIND_BOOL: return BoolToUBYTE(GetValue(parameter) != 0);
    case KIND_GAIN: return GainToUWORD(GAIN(GetValue(parameter)));
    default: return UWORD(GetValue(parameter));
    }
}

SLONG cAECNetObject::FromMessage(UWORD parameter, UWORD travelling)
{
    switch (PARAMETERS[parameter].mKind) {
    case KIND_BOOL: return UBYTEToBool(UBYTE(travelling)) ? 1 : 0;
    case KIND_GAIN: return UWORDToGain(travelling);
    default: return travelling;
    }
}

void cAECNetObject::ResetAllParameters()
{
    for (UWORD p = 0; p < NUMBER_OF_PARAMETERS; ++p)
        SetValue(p, PARAMETERS[p].mDefault);
}

void cAECNetObject::Queue(UWORD parameter, bool gang)
{
    // Signed, so that -1 can be told from a command number before the conversion to ULONG.
    SLONG const command = PARAMETERS[parameter].mCommand;
    if (command >= 0 && mController)
        mController->AddCommandToQueue(mChannel, ULONG(command), CommandValue(parameter), gang);
}

// Sent without ganging, because each channel has its own stored values; with ganging, one
// channel's trim would replace the trims queued for its partners.
void cAECNetObject::AddAllParametersToControllerQueue()
{
    for (UWORD p : QUEUED_AT_START)
        Queue(p, false);
}

// Puts this channel's trim settings on the channels that share its far-end source. The partners'
// queued commands change, not their stored cells.
void cAECNetObject::SendGangedParameters()
{
    Queue(FAR_END_TRIM_AUTO, true);
    Queue(FAR_END_TRIM, true);
}

bool cAECNetObject::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter >= NUMBER_OF_PARAMETERS)
        return false;
    cRecordReader reader(message);
    // The reader is tested after the read, so a short message never reaches the cell. It still
    // returns true, as the parameter is known, and suppresses the echo of a value that was not
    // taken.
    UWORD const travelling = Width(parameter) == 1 ? reader.Byte() : reader.Word();
    if (reader.Failed()) {
        TRACE_ERR("%s - parameter %d of %d bytes; ignored", GetName(), parameter, message.GetLength());
        DoNotEcho();
        return true;
    }
    SetValue(parameter, FromMessage(parameter, travelling));
    // A change made by a user is ganged, unlike the sends at start-up and after a status.
    Queue(parameter, true);
    return true;
}

bool cAECNetObject::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter >= NUMBER_OF_PARAMETERS)
        return false;
    if (Width(parameter) == 1)
        value.Byte(UBYTE(MessageValue(parameter)));
    else
        value.Word(MessageValue(parameter));
    return true;
}

void cAECNetObject::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    // The method is checked before the base class sees the request, so no connection is made to a
    // parameter this object lacks.
    if (!IsParameterMethod(sourceMethod) || sourceMethod - PARAMETER_BASE >= NUMBER_OF_PARAMETERS) {
        TRACE_ERR("No matching method at this level.");
        return;
    }
    cProcessingObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
}

// Writes the version byte, then the parameters in table order, in the layout SetStatus reads back.
bool cAECNetObject::GetStatusRecord(cRecordWriter& record) const
{
    record.Byte(STATUS_VERSION);
    for (UWORD p = 0; p < NUMBER_OF_PARAMETERS; ++p)
        ParameterValue(p, record);
    if (record.Size() != STATUS_LENGTH)
        TRACE_ERR("Problem with message length");
    return true;
}

bool cAECNetObject::SetStatus(cTWNetMessage const& message, bool)
{
    cRecordReader reader(message);
    UBYTE const version = reader.Byte();
    // Tested before the length, so a record of another version is reported as such and not as a
    // bad length.
    if (!reader.Failed() && version != STATUS_VERSION) {
        TRACE_ERR("Mismatched version numbers");
        return true;
    }
    // A record of another length is refused as a whole: nothing is read past its end, and
    // no part of it is taken.
    if (reader.Failed() || int(message.GetLength()) != STATUS_LENGTH) {
        TRACE_ERR("Problem with message length");
        return true;
    }
    // The version byte is already consumed, so the reader stands at parameter 0. Length and
    // version have been accepted by now, and the values can go straight into the cells.
    for (UWORD p = 0; p < NUMBER_OF_PARAMETERS; ++p)
        SetValue(p, FromMessage(p, Width(p) == 1 ? reader.Byte() : reader.Word()));
    // Runs after the whole record is stored, so neither the module nor the listeners are told a
    // mix of old and new values.
    AddAllParametersToControllerQueue();
    InformObjectsOfNewSettings();
    return true;
}

void cAECNetObject::InformObjectsOfNewSettings()
{
    for (UWORD p = 0; p < NUMBER_OF_PARAMETERS; ++p) {
        if (Width(p) == 1)
            InformByte(p, UBYTE(MessageValue(p)));
        else
            InformWord(p, MessageValue(p));
    }
}

// ---------------------------------------------------------------------------------------

cAECGangingNetObject::cAECGangingNetObject(char const* name, char const* channelMapperName,
                                           cAECController* controller)
    : cNetObject(name, NUMBER_OF_PARAMETERS), mController(controller)
{
    // Asks for the channel mapper's patch parameter to be linked to this object's single
    // parameter, which is how the patch reaches EntrypointMessage.
    if (gSystemBuilder)
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(channelMapperName, M_EXPANSION_MODULE_PATCH,
                                                                      GetName(), PARAMETER_BASE, true),
                                             false);
}

cAECGangingNetObject::~cAECGangingNetObject() { Unregister(); }

void cAECGangingNetObject::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod != PARAMETER_BASE) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    // The length of the whole patch is checked once, so the loop below needs no test for each
    // entry.
    if (!message.HasBytes(0, PATCH_ENTRY_BYTES * PATCH_ENTRIES)) {
        TRACE_ERR("%s - patch of %d bytes, %d expected; ignored", GetName(), message.GetLength(),
                  PATCH_ENTRY_BYTES * PATCH_ENTRIES);
        return;
    }
    if (!mController)
        return;
    // Each echo canceller takes the first of four consecutive module inputs as its
    // far-end reference.
    for (int c = 0; c < cAECController::CHANNELS; ++c) {
        // Canceller 0 uses entry 0, canceller 1 entry 4 and canceller 2 entry 8. An entry begins
        // with a source type byte, followed by a word whose low byte is the source channel.
        int const offset = PATCH_ENTRY_BYTES * 4 * c;
        if (message.GetDataBufferUBYTE(offset) == AUDIO_SOURCE_INPUT_INSERT_SEND_B)
            mController->SetFarEndSourceChannel(UBYTE(c), UBYTE(message.GetDataBufferUWORD(offset + 1) & 0xFF));
    }
}

// ---------------------------------------------------------------------------------------

constexpr char cAECController::INITIAL_GANG_LETTERS[];

cAECController::cAECController(cSPIMasterBase* spi, cNonVolatileStorageManager& storage, char const* channelNameFormat)
    : mSPI(spi)
{
    mConfig.mClockKHz = SPI_CLOCK_KHZ;
    mConfig.mChipSelect = SPI_CS_EXPANSION_MODULE_MESSAGES;
    mConfig.mDeferredRead = false;
    mConfig.mWriteOnly = false;
    // Two channels are ganged when their letters are equal. The letters are set before any object
    // exists that could queue a ganged command.
    for (int c = 0; c < CHANNELS; ++c)
        mGangLetters[c] = UBYTE(INITIAL_GANG_LETTERS[c]);
    mGanging = new cAECGangingNetObject("AEC Ganging", CHANNEL_MAPPER_OBJECT_NAME, this);
    // The format must take one integer. Names count from 1, so channel 0 becomes "AEC Channel 1"
    // by default; snprintf cuts a longer name to fit the buffer.
    char const* format = channelNameFormat ? channelNameFormat : "AEC Channel %d";
    for (int c = 0; c < CHANNELS; ++c) {
        char name[MAX_OBJECT_NAME_LENGTH + 1] = {};
        std::snprintf(name, sizeof(name), format, c + 1);
        mChannels[c] = new cAECNetObject(storage, this, UBYTE(c), name);
    }
}

cAECController::~cAECController()
{
    // The net objects hold a pointer to this controller, so they go first, while its queues and
    // mutex still exist.
    for (cAECNetObject*& channel : mChannels) {
        delete channel;
        channel = nullptr;
    }
    delete mGanging;
    mGanging = nullptr;
}

// Decides which commands may enter a queue: the listed ones and any number above HC_LAST_KNOWN.
// AddCommandToQueue drops the others without a trace.
bool cAECController::IsSentCommand(ULONG command)
{
    switch (command) {
    case HC_FAR_END_TRIM:
    case HC_FAR_END_TRIM_AUTO:
    case HC_COMFORT_NOISE_LEVEL:
    case HC_ADAPTIVE_FILTER_LEVEL:
    case HC_ADAPTIVE_FILTER_ON:
    case HC_FAR_ONLY_DUCKER_ON:
    case HC_ECHO_REDUCTION_ON:
    case HC_ECHO_REDUCTION_LEVEL:
    case HC_NOISE_REDUCTION_ON:
    case HC_NOISE_REDUCTION_LEVEL: return true;
    default: return command > HC_LAST_KNOWN;
    }
}

// Keeps at most one waiting command for a given channel and command number. If a fader sends 3 and
// then 7 before the next transfer, one record with 7 goes out, in the place of the first. Updating
// still works when the queue is full; a new entry is then logged and dropped.
void cAECController::AddCommandToQueue(UBYTE channel, ULONG command, ULONG value, bool gang)
{
    if (channel >= CHANNELS) {
        TRACE_ERR("AEC channel %d out of range; command %u dropped", channel, command);
        return;
    }
    QMutexLocker lock(&mQueueMutex);
    // Just the commands from HC_FAR_END_TRIM to HC_PARAMETER_4 are ganged. The nested call passes
    // false, so copies do not spread further, and it locks mQueueMutex again on the same thread,
    // so the mutex has to be recursive.
    if (gang && command >= HC_FAR_END_TRIM && command <= HC_PARAMETER_4) {
        for (UBYTE other = 0; other < CHANNELS; ++other)
            if (other != channel && mGangLetters[other] == mGangLetters[channel])
                AddCommandToQueue(other, command, value, false);
    }
    if (!IsSentCommand(command))
        return;
    std::deque<sHostCommand>& queue = QueueFor(channel);
    bool found = false;
    for (sHostCommand& queued : queue) {
        if (queued.mChannel == channel && queued.mCommand == command) {
            queued.mValue = value;
            found = true;
        }
    }
    if (found)
        return;
    if (queue.size() >= MAX_QUEUED_COMMANDS) {
        TRACE_ERR("AEC command queue full");
        return;
    }
    queue.push_back({command, channel, value});
}

// Serves one processor per call and then moves on, so a given processor has its turn once in
// PROCESSORS ticks. Commands go out and meters come back in the same buffer.
void cAECController::TickEvent()
{
    // Zeroed first, so record places with no command are sent as zeros.
    UBYTE buffer[TRANSFER_LENGTH] = {};
    buffer[0] = mProcessorIndex;
    buffer[1] = 1;
    {
        // The lock covers just the queue; it is released before the SPI transfer, so callers
        // adding commands do not wait for the bus.
        QMutexLocker lock(&mQueueMutex);
        std::deque<sHostCommand>& queue = mQueues[mProcessorIndex];
        for (int k = 0; k < COMMANDS_PER_TRANSFER && !queue.empty(); ++k) {
            sHostCommand const command = queue.front();
            queue.pop_front();
            // Records are six bytes after a two-byte head: the first starts at byte 2, the second
            // at byte 8. The channel is numbered within its processor, and the value goes high
            // byte first, so 0xFFFFBA00 is sent as FF FF BA 00.
            UBYTE* const record = buffer + 2 + 6 * k;
            record[0] = UBYTE(command.mCommand & 0xFF);
            record[1] = UBYTE(command.mChannel % CHANNELS_PER_PROCESSOR);
            record[2] = UBYTE(command.mValue >> 24);
            record[3] = UBYTE(command.mValue >> 16);
            record[4] = UBYTE(command.mValue >> 8);
            record[5] = UBYTE(command.mValue);
        }
    }
    // Without a master nothing answers: the meters read silence, not the commands just sent.
    if (mSPI)
        mSPI->SPITransaction(mConfig, buffer, mTransferLength);
    else
        std::memset(buffer, 0, sizeof(buffer));
    // Each meter is a 16-bit value in the top of a 24-bit word.
    ULONG* const meters = mMeters + METERS_PER_PROCESSOR * mProcessorIndex;
    for (int i = 0; i < METERS_PER_PROCESSOR; ++i) {
        // Meter 0 is in bytes 2 and 3 of the reply. Bytes 0x12 and 0x34 give 0x123400.
        int const offset = 2 + 2 * i;
        // Meters beyond the transfer length keep their previous values.
        if (offset + 1 >= mTransferLength) {
            TRACE_ERR("ByteOffset %d out of range", offset + 1);
            break;
        }
        meters[i] = ULONG(buffer[offset]) * 65536u + ULONG(buffer[offset + 1]) * 256u;
    }
    mProcessorIndex = UBYTE((mProcessorIndex + 1) % PROCESSORS);
}

ULONG cAECController::GetMeter(UBYTE channel, UBYTE type) const
{
    if (channel >= CHANNELS || type >= METERS_PER_CHANNEL)
        return 0;
    // TickEvent fills the array in blocks by processor, so this index relies on a block holding
    // its channels in order, METERS_PER_CHANNEL apart.
    return mMeters[METERS_PER_CHANNEL * channel + type];
}

void cAECController::SetRecallFilter(UBYTE channel, bool protect)
{
    if (channel < CHANNELS && mChannels[channel])
        mChannels[channel]->SetRecallFilter(protect);
}

void cAECController::SetFarEndSourceChannel(UBYTE channel, UBYTE source)
{
    if (channel >= CHANNELS)
        return;
    // Held to the end, so AddCommandToQueue on another thread cannot compare letters during the
    // change. SendGangedParameters locks it again from this thread.
    QMutexLocker lock(&mQueueMutex);
    if (source > HIGHEST_FAR_END_SOURCE) {
        // Not an input channel: the channel shares its source with no other, and must not
        // fall in with a channel that still holds its own letter.
        mGangLetters[channel] = UBYTE(INITIAL_GANG_LETTERS[channel]);
        return;
    }
    // The new letter must be stored before the trims are sent, because the ganged send looks for
    // its partners by this letter.
    mGangLetters[channel] = source;
    if (mChannels[channel])
        mChannels[channel]->SendGangedParameters();
}

// Queues the start-up settings of all channels again from their cells; a command still waiting
// takes the stored value instead of being doubled.
void cAECController::PushBatteryBackedSettings()
{
    for (cAECNetObject* channel : mChannels)
        if (channel)
            channel->AddAllParametersToControllerQueue();
}

// Returns a copy made under the lock, so the caller can read it while ticks go on emptying the
// real queue. An unknown processor gives an empty queue.
std::deque<cAECController::sHostCommand> cAECController::GetQueue(UBYTE processor) const
{
    QMutexLocker lock(&mQueueMutex);
    return processor < PROCESSORS ? mQueues[processor] : std::deque<sHostCommand>();
}
