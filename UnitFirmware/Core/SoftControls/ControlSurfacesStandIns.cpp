/*
 * Keeps the settings of soft switches, LEDs and remote targets and answers the network messages
 * that read, change and recall them. The surfaces share one base that stores fixed-size records in
 * non-volatile cells; each supplies a layout, by which the base maps parameter numbers to records.
 * Single changes come in through ParameterMessage, whole sets through StatusMessage, and newly
 * linked objects get current values from UpdateNewObject. Further objects hold a MIDI string, a
 * custom IP message or controller target names, and the first two also send their content when a
 * status record is set.
 */
#include "UnitFirmware/Core/UnitStandInObject.h"
#include "UnitFirmware/Core/SoftControls/ControlSurfacesStandIns.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <QEventLoop>
#include <QHostAddress>
#include <cstdio>
#include <cstring>

namespace {
// Copies the bytes into a local object, so the cell needs no particular alignment. The stored form
// is the raw memory of cSoftControlSetting, so a change to the layout of that class changes how
// existing stores are read.
cSoftControlSetting ReadRecord(UBYTE const* cell)
{
    cSoftControlSetting setting;
    std::memcpy(static_cast<void*>(&setting), cell, sizeof(setting));
    return setting;
}

void WriteRecord(UBYTE* cell, cSoftControlSetting const& setting)
{
    std::memcpy(cell, static_cast<void const*>(&setting), sizeof(setting));
}
} // namespace

// ---------------------------------------------------------------------------------------
// cSoftControlRecordsStandIn

cSoftControlRecordsStandIn::cSoftControlRecordsStandIn(char const* name, sLayout const& layout,
                                                       cNonVolatileStorageManager& storage,
                                                       cMixerConfigurationBase& mixerConfiguration)
    : cUnitStandInObject(name, layout.numberOfParameters, layout.scan), mLayout(layout),
      mMixerConfiguration(mixerConfiguration),
      mNumberOfRecords(layout.slotCount * (1 + (layout.release ? 1 : 0) + (layout.leds ? 1 : 0))),
      mCells(&storage, layout.beginSentinel, layout.endSentinel,
             std::vector<size_t>(size_t(mNumberOfRecords), RECORD_SIZE), name),
      mSwitchRecallSafe(size_t(layout.slotCount), true), mLEDRecallSafe(size_t(layout.slotCount), true)
{
    // A slot has a press record and, where the layout asks for them, a release and an LED record,
    // so 8 slots with both make 24 records. A store that needs defaults gets an unused record in
    // each cell first and its sentinels last. mFreshStore then lets a derived constructor put its
    // own defaults on top.
    if (mCells.NeedsDefaults()) {
        mFreshStore = true;
        cSoftControlSetting const unused;
        for (int k = 0; k < mNumberOfRecords; ++k)
            WriteRecord(mCells.Cell(size_t(k)), unused);
        mCells.WriteSentinels();
    }
}

cSoftControlRecordsStandIn::~cSoftControlRecordsStandIn() = default;

cSoftControlSetting cSoftControlRecordsStandIn::GetRecord(int record) const
{
    // A record number out of range gives a default setting instead of reading past the cells.
    if (record < 0 || record >= mNumberOfRecords)
        return cSoftControlSetting();
    return ReadRecord(mCells.Cell(size_t(record)));
}

bool cSoftControlRecordsStandIn::SetRecord(int record, cSoftControlSetting const& setting)
{
    if (record < 0 || record >= mNumberOfRecords)
        return false;
    // An equal record is not written again, and the false result tells StatusMessage that there is
    // no change to announce.
    if (GetRecord(record) == setting)
        return false;
    WriteRecord(mCells.Cell(size_t(record)), setting);
    return true;
}

// Both kinds of flag start out true, so a scene recall leaves a slot's records alone until its
// flags are cleared. Slots outside the layout are ignored.
void cSoftControlRecordsStandIn::SetSwitchRecallSafe(int slot, bool on)
{
    if (slot >= 0 && slot < mLayout.slotCount)
        mSwitchRecallSafe[size_t(slot)] = on;
}

void cSoftControlRecordsStandIn::SetLEDRecallSafe(int slot, bool on)
{
    if (slot >= 0 && slot < mLayout.slotCount)
        mLEDRecallSafe[size_t(slot)] = on;
}

// A slot out of range counts as not safe.
bool cSoftControlRecordsStandIn::IsSwitchRecallSafe(int slot) const
{
    return slot >= 0 && slot < mLayout.slotCount && mSwitchRecallSafe[size_t(slot)];
}

bool cSoftControlRecordsStandIn::IsLEDRecallSafe(int slot) const
{
    return slot >= 0 && slot < mLayout.slotCount && mLEDRecallSafe[size_t(slot)];
}

// Gives the record numbers in the order they take in a status message, which differs from their
// order in the store. Two slots with release and LED records give press 0, release 0, press 1,
// release 1, LED 0, LED 1. Packing and unpacking both use this list, so a change here alters the
// message format in both directions.
std::vector<int> cSoftControlRecordsStandIn::StatusOrder() const
{
    std::vector<int> order;
    for (int slot = 0; slot < mLayout.slotCount; ++slot) {
        order.push_back(PressRecord(slot));
        if (mLayout.release)
            order.push_back(ReleaseRecord(slot));
    }
    if (mLayout.leds)
        for (int slot = 0; slot < mLayout.slotCount; ++slot)
            order.push_back(LEDRecord(slot));
    return order;
}

bool cSoftControlRecordsStandIn::ParameterMessage(UWORD parameter, cTWNetMessage& message)
{
    // Records take consecutive parameters from firstRecordParameter on. On the front panel, where
    // that is 21, parameter 23 is record 2; parameters 0 to 20 come out negative and go to the
    // base class.
    int const record = int(parameter) - int(mLayout.firstRecordParameter);
    if (record < 0 || record >= mNumberOfRecords)
        return cUnitStandInObject::ParameterMessage(parameter, message);
    cSoftControlSetting setting;
    int offset = 0;
    if (!setting.FromMessage(message, offset)) {
        TRACE_ERR("%s: malformed setting record for parameter %d ignored", GetName(), int(parameter));
        return false;
    }
    // The result is dropped on purpose here: a well-formed setting returns true even when it
    // equals the stored one.
    SetRecord(record, setting);
    return true;
}

void cSoftControlRecordsStandIn::StatusMessage(cTWNetMessage& message)
{
    std::vector<int> const order = StatusOrder();
    // The reply is sized before it is built, because the length is asked of each record
    // separately. It holds one version byte and then the records in StatusOrder, and both loops
    // must visit the same records for the length to fit.
    if (message.mMethod == M_ALL_GET_CURRENT_STORE) {
        int length = 1;
        for (int record : order)
            length += GetRecord(record).GetMessageLength();
        cTWNetMessage reply{UWORD(length)};
        reply.mConnectionId = message.mConnectionId;
        reply.mDestination = message.mSource;
        reply.mSource = GetHandle();
        reply.mMethod = M_REPLY_OK;
        reply.SetDataBufferUBYTE(CURRENT_VERSION, 0);
        int offset = 1;
        for (int record : order)
            GetRecord(record).PackMessage(reply, offset);
        SyscallSendMessage(reply);
        return;
    }
    // Every method other than the read request is handled as a set from here on, and no reply is
    // sent for it.
    if (!message.HasBytes(0, 1) || message.GetDataBufferUBYTE(0) != CURRENT_VERSION) {
        TRACE_ERR("Version number mismatch, Version  = %d", message.HasBytes(0, 1) ? message.GetDataBufferUBYTE(0) : 0);
        return;
    }
    // Read the whole record first: a short or damaged record changes nothing.
    std::vector<cSoftControlSetting> settings;
    int offset = 1;
    for (size_t i = 0; i < order.size(); ++i) {
        cSoftControlSetting setting;
        if (!setting.FromMessage(message, offset)) {
            TRACE_ERR("%s: status record cut short after %d records; nothing changed", GetName(), int(i));
            return;
        }
        settings.push_back(setting);
    }
    // Only this method honours the recall-safe flags; any other set writes all records.
    bool const scene = message.mMethod == M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED;
    int const kindSize = mLayout.slotCount;
    for (size_t i = 0; i < order.size(); ++i) {
        int const record = order[i];
        // The remainder gives the slot because the records of one kind fill a block of slotCount:
        // with 8 slots, record 19 is slot 3 of the third block.
        int const slot = record % kindSize;
        bool const isLED = mLayout.leds && record >= LEDRecord(0);
        if (scene && (isLED ? IsLEDRecallSafe(slot) : IsSwitchRecallSafe(slot)))
            continue;
        // Only records that really changed are announced, each under the method of its own
        // parameter, so a repeated recall causes no traffic.
        if (!SetRecord(record, settings[i]))
            continue;
        cTWNetMessage inform;
        settings[i].SetLengthAndPackMessage(inform);
        inform.mConnectionId = INVALID_CONNECTION_ID;
        inform.mSource = INVALID_HANDLE;
        inform.mMethod = UWORD(PARAMETER_BASE + mLayout.firstRecordParameter + record);
        InformOtherObjects(inform);
    }
}

// Sends the current record to an object that has just been linked to its parameter, so that it
// need not wait for the next change. The message carries the method the receiver asked for, not
// the source method.
void cSoftControlRecordsStandIn::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                                 UWORD sourceMethod)
{
    int const record = int(sourceMethod) - int(PARAMETER_BASE) - int(mLayout.firstRecordParameter);
    if (!IsParameterMethod(sourceMethod) || record < 0 || record >= mNumberOfRecords) {
        cUnitStandInObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    cTWNetMessage m;
    GetRecord(record).SetLengthAndPackMessage(m);
    m.mConnectionId = connectionId;
    m.mDestination = handle;
    m.mSource = GetHandle();
    m.mMethod = destinationMethod;
    SyscallSendMessage(m);
}

// ---------------------------------------------------------------------------------------
// The surfaces

cLevelSensingSoftSwitches::cLevelSensingSoftSwitches(char const* name, cNonVolatileStorageManager& storage,
                                                     cMixerConfigurationBase& mixerConfiguration)
    : cSoftControlRecordsStandIn(name, {40, SENTINEL_BEGINNING, SENTINEL_END, CHANNELS, true, true, 0, false},
                                 storage, mixerConfiguration)
{
    // Runs only when the base class has just filled the store with unused records; otherwise the
    // user's stored LED settings would be lost at each start.
    if (WasFreshStore())
        for (int c = 0; c < CHANNELS; ++c)
            SetRecord(LEDRecord(c), DefaultLEDRecord(c));
}

cSoftControlSetting cLevelSensingSoftSwitches::DefaultLEDRecord(int channel)
{
    // The braces zero the fields that are not set below. The on threshold lies 3072 above the off
    // threshold, so the two switching points are kept apart.
    cSoftControlSetting::sLevelSensingData data{};
    data.mMeterType = 2;
    data.mChannel = UBYTE(channel);
    data.mOnThreshold = -4608;
    data.mOffThreshold = -7680;
    data.mHold = 50;
    cSoftControlSetting setting;
    setting.SetLevelSensing(data);
    return setting;
}

// One flag per channel covers the switch records and the LED record together, and true keeps them
// from being changed by a scene recall. The array must hold CHANNELS entries; a null pointer
// leaves the flags as they are.
void cLevelSensingSoftSwitches::SetPresetFilters(bool const* flags)
{
    if (flags == nullptr)
        return;
    for (int c = 0; c < CHANNELS; ++c) {
        SetSwitchRecallSafe(c, flags[c]);
        SetLEDRecallSafe(c, flags[c]);
    }
}

cGPIOManager::cGPIOManager(char const* name, cNonVolatileStorageManager& storage,
                           cMixerConfigurationBase& mixerConfiguration)
    : cSoftControlRecordsStandIn(name, {10, SENTINEL_BEGINNING, SENTINEL_END, 2, true, true, 4, false}, storage,
                                 mixerConfiguration)
{
    char gpi[16];
    char gpo[16];
    // The inputs feed parameters 0 and 1 and the outputs are fed from parameters 2 and 3: "GPI 02"
    // goes to parameter 1 and parameter 3 goes to "GPO 02". That is why the records of this
    // surface start at parameter 4, and its 2 x 3 records end at 9, the last of its 10 parameters.
    for (int i = 0; i < 2; ++i) {
        std::snprintf(gpi, sizeof(gpi), "GPI %02d", i + 1);
        QueueLink(gpi, PARAMETER_BASE, GetName(), UWORD(PARAMETER_BASE + i), false);
    }
    for (int i = 0; i < 2; ++i) {
        std::snprintf(gpo, sizeof(gpo), "GPO %02d", i + 1);
        QueueLink(GetName(), UWORD(PARAMETER_BASE + 2 + i), gpo, PARAMETER_BASE, false);
    }
}

// Unlike the preset filters of the level sensing switches, switches and LEDs have separate arrays
// here. Either may be null, which leaves that kind unchanged; otherwise it must hold two entries.
void cGPIOManager::SetSceneFilters(bool const* switchFlags, bool const* ledFlags)
{
    for (int i = 0; i < 2; ++i) {
        if (switchFlags)
            SetSwitchRecallSafe(i, switchFlags[i]);
        if (ledFlags)
            SetLEDRecallSafe(i, ledFlags[i]);
    }
}

// The layout has neither release nor LED records, so there is one record per soft control, and the
// first sits at parameter 0.
cMIDISoftControlManager::cMIDISoftControlManager(char const* name, cNonVolatileStorageManager& storage,
                                                 cMixerConfigurationBase& mixerConfiguration)
    : cSoftControlRecordsStandIn(name, {20, SENTINEL_BEGINNING, SENTINEL_END, SOFT_CONTROLS, false, false, 0, false},
                                 storage, mixerConfiguration)
{
    // MIDI soft controls have no recall-safe flags: a scene recall sets every record.
    for (int i = 0; i < SOFT_CONTROLS; ++i)
        SetSwitchRecallSafe(i, false);
}

void cMIDISoftControlManager::MIDISoftControlRxed(UBYTE number)
{
    // The soft switches that a record would make are not part of this build.
    (void)number;
}

cFrontPanelDriver::cFrontPanelDriver(cLinuxMemoryMapper& mapper) : mMapper(mapper) {}

cFrontPanelDriver::~cFrontPanelDriver() = default;

// Eight slots with press, release and LED records make 24 records, which start at parameter 21 and
// so fill the range up to 44, the last of the 45 parameters. The driver is created here and owned
// by this object; the box and the GPIO driver are only kept as pointers.
cFrontPanel::cFrontPanel(cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration,
                         UBYTE numberOfSlots, cAXIToSPIVideoController& videoController, cVBBoxTovemark* box,
                         cHWGPIODriverBase* gpio, cLinuxMemoryMapper& mapper)
    : cSoftControlRecordsStandIn(OBJECT_NAME, {45, SENTINEL_BEGINNING, SENTINEL_END, 8, true, true, 21, true},
                                 storage, mixerConfiguration),
      mVideoController(videoController), mBox(box), mGPIO(gpio), mDriver(new cFrontPanelDriver(mapper))
{
    // The parameters and the status record are laid out for eight slots whatever is given.
    (void)numberOfSlots;
}

// Frees the driver alone; the other objects handed to the constructor stay with their owners.
cFrontPanel::~cFrontPanel() { delete mDriver; }

void cFrontPanel::SetSceneFilters(bool const* switchFlags, bool const* ledFlags)
{
    for (int i = 0; i < 8; ++i) {
        if (switchFlags)
            SetSwitchRecallSafe(i, switchFlags[i]);
        if (ledFlags)
            SetLEDRecallSafe(i, ledFlags[i]);
    }
}

// Only remembers the three values; nothing is sent from here.
void cFrontPanel::SetRGBLED(UBYTE red, UBYTE green, UBYTE blue)
{
    mRGB[0] = red;
    mRGB[1] = green;
    mRGB[2] = blue;
}

// ---------------------------------------------------------------------------------------
// cSceneCustomMIDI

cSceneCustomMIDI::cSceneCustomMIDI(char const* name, char const* midiManagerName) : cUnitStandInObject(name, 1)
{
    // The link carries the string that Inform sends on parameter 0 to the MIDI manager. Without a
    // manager name no link is queued.
    if (midiManagerName)
        QueueLink(GetName(), PARAMETER_BASE, midiManagerName, PARAMETER_BASE, false);
}

// Expects a length byte at the offset and then that many bytes, so 3, 0x90, 0x40, 0x7F is a string
// of three bytes. All checks come before the first change to a member, so a refused message leaves
// the previous string in place.
bool cSceneCustomMIDI::UnpackMessageData(cTWNetMessage const& message, int offset)
{
    if (!message.HasBytes(offset, 1)) {
        TRACE_ERR("%s: message without a length byte ignored", GetName());
        return false;
    }
    int const length = message.GetDataBufferUBYTE(offset);
    if (length > MAX_MIDI_STRING_LENGTH) {
        TRACE_ERR("Length %d greater max allowed MIDI string length", length);
        return false;
    }
    if (!message.HasBytes(offset + 1, length)) {
        TRACE_ERR("%s: MIDI string of %d bytes cut short; ignored", GetName(), length);
        return false;
    }
    mLength = UBYTE(length);
    // Clears the whole buffer, so that a shorter string leaves no tail of the longer one before
    // it.
    std::memset(mBytes, 0, sizeof(mBytes));
    if (length > 0)
        std::memcpy(mBytes, message.GetDataBuffer() + offset + 1, size_t(length));
    return true;
}

void cSceneCustomMIDI::SendMIDIStringMessage()
{
    // An empty string is a valid setting that means nothing is to be sent.
    if (mLength == 0)
        return;
    Inform(0, GetMIDIString());
}

void cSceneCustomMIDI::EntrypointMessage(cTWNetMessage& message)
{
    // Setting the string only stores it. It goes out when a status record is set, as StatusMessage
    // does below.
    if (message.mMethod == SET_STRING) {
        UnpackMessageData(message, 0);
        return;
    }
    cUnitStandInObject::EntrypointMessage(message);
}

void cSceneCustomMIDI::StatusMessage(cTWNetMessage& message)
{
    if (message.mMethod == M_ALL_GET_CURRENT_STORE) {
        // The record is a version byte of 1, the length and the string, which is the layout that
        // the set path below reads back from offset 1.
        QByteArray record;
        record.append(char(1));
        record.append(char(mLength));
        record.append(GetMIDIString());
        SendReply(message, M_REPLY_OK, record);
        return;
    }
    if (!message.HasBytes(0, 1) || message.GetDataBufferUBYTE(0) != 1) {
        TRACE_ERR("Mismatched version numbers: %d", message.HasBytes(0, 1) ? message.GetDataBufferUBYTE(0) : 0);
        return;
    }
    if (UnpackMessageData(message, 1))
        SendMIDIStringMessage();
}

// ---------------------------------------------------------------------------------------
// cCustomIPSend

cCustomIPSend::cCustomIPSend() : cNetObject(OBJECT_NAME, NUMBER_OF_PARAMETERS)
{
    // With the length at 0, a status request that arrives before any message was set packs an
    // empty record and not stray memory.
    std::memset(&mMessage, 0, sizeof(mMessage));
}

cCustomIPSend::~cCustomIPSend()
{
    // Comes before the wait because a message handled meanwhile could start another sender in a
    // slot that WaitForSenders has already emptied.
    Unregister();
    // A sender still running finishes first (its own time-outs bound the wait), so that no
    // thread outlives its owner.
    WaitForSenders();
}

// Blocks until each sender has ended. The wait must come before the delete, as the thread may
// still be using the object, and the cleared pointer marks the slot as free.
void cCustomIPSend::WaitForSenders()
{
    for (auto& sender : mSenders) {
        if (sender == nullptr)
            continue;
        sender->wait();
        delete sender;
        sender = nullptr;
    }
}

bool cCustomIPSend::IsLoopbackAddress(char const* address)
{
    // The text must pass as a dotted address before it is parsed. QHostAddress counts the whole
    // 127 network as loopback, not just a single address.
    if (!cIPMessageSenderForPreset::IsStringADottedIPAddress(address))
        return false;
    return QHostAddress(QString::fromLatin1(address)).isLoopback();
}

// Reads one record in either wire version: send type at 0, address from 1, port at 17 and length
// at 19, then the message bytes. The length takes one byte in version 1 and two in version 2,
// which moves the start of the message. Any version other than 1 is read as version 2, so callers
// check the number first.
bool cCustomIPSend::FromMessage(cTWNetMessage const& message, int offset, int version,
                                sCustomIPMessageForPresets& out)
{
    int const header = version == 1 ? WIRE_HEADER_V1 : WIRE_HEADER_V2;
    if (!message.HasBytes(offset, header)) {
        TRACE_ERR("Custom IP message record cut short (%d bytes)", int(message.GetLength()) - offset);
        return false;
    }
    int const length = version == 1 ? message.GetDataBufferUBYTE(offset + 19) : message.GetDataBufferUWORD(offset + 19);
    int const maximum = version == 1 ? MAX_V1_LENGTH : sCustomIPMessageForPresets::kMaxMessageLength;
    if (length > maximum) {
        TRACE_ERR("Custom IP message of %d bytes refused (at most %d)", length, maximum);
        return false;
    }
    if (!message.HasBytes(offset + header, length)) {
        TRACE_ERR("Custom IP message of %d bytes cut short", length);
        return false;
    }
    // The record is built aside and copied to out only when complete, so a refused message leaves
    // the caller's record untouched. Clearing it first leaves zeros after a short message.
    sCustomIPMessageForPresets record;
    std::memset(&record, 0, sizeof(record));
    record.mSendType = message.GetDataBufferUBYTE(offset);
    // The address is read within its field and always ends inside it.
    std::memcpy(record.mAddress, message.GetDataBuffer() + offset + 1, sCustomIPMessageForPresets::kAddressLength);
    record.mAddress[sCustomIPMessageForPresets::kAddressLength - 1] = '\0';
    record.mPort = message.GetDataBufferUWORD(offset + 17);
    record.mLength = UWORD(length);
    if (length > 0)
        std::memcpy(record.mMessage, message.GetDataBuffer() + offset + header, size_t(length));
    out = record;
    return true;
}

// Writes the version 2 layout whatever version the record came in. Nothing is checked here: the
// caller must have sized the message for offset + WIRE_HEADER_V2 + mLength bytes.
void cCustomIPSend::PackMessage(sCustomIPMessageForPresets const& record, cTWNetMessage& message, int offset)
{
    message.SetDataBufferUBYTE(UBYTE(record.mSendType), offset);
    std::memcpy(message.GetDataBuffer() + offset + 1, record.mAddress, sCustomIPMessageForPresets::kAddressLength);
    message.SetDataBufferUWORD(record.mPort, offset + 17);
    message.SetDataBufferUWORD(record.mLength, offset + 19);
    if (record.mLength > 0)
        std::memcpy(message.GetDataBuffer() + offset + WIRE_HEADER_V2, record.mMessage, record.mLength);
}

void cCustomIPSend::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case SET_MESSAGE:
        // The record starts at offset 0 because this message has no version byte, and it is only
        // stored. The store methods below have the version first, so theirs starts at 1, and they
        // also send it.
        FromMessage(message, 0, CURRENT_VERSION, mMessage);
        return;
    case M_ALL_SET_CURRENT_STORE:
    case M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED: {
        UBYTE const version = message.HasBytes(0, 1) ? message.GetDataBufferUBYTE(0) : 0;
        if (version != 1 && version != 2) {
            TRACE_ERR("Mismatched version numbers: %d", version);
            return;
        }
        if (FromMessage(message, 1, version, mMessage))
            SendMessage();
        return;
    }
    case M_ALL_GET_CURRENT_STORE: {
        // One byte for the version, then the header and text that PackMessage writes from offset
        // 1.
        cTWNetMessage reply(UWORD(1 + WIRE_HEADER_V2 + mMessage.mLength));
        reply.mConnectionId = message.mConnectionId;
        reply.mDestination = message.mSource;
        reply.mSource = GetHandle();
        reply.mMethod = M_REPLY_OK;
        reply.SetDataBufferUBYTE(CURRENT_VERSION, 0);
        PackMessage(mMessage, reply, 1);
        SyscallSendMessage(reply);
        return;
    }
    // Replies are dropped here so that they do not reach the base class.
    case M_REPLY_OK:
    case M_REPLY_FAIL:
        return;
    default:
        cNetObject::EntrypointMessage(message);
    }
}

void cCustomIPSend::DeleteFinishedSenders()
{
    for (auto& sender : mSenders) {
        // Running senders are left alone, so this does not hold up the caller as WaitForSenders
        // can. Even a finished one is waited for, so that its thread has ended completely before
        // the object goes.
        if (sender && sender->IsFinished()) {
            sender->wait();
            delete sender;
            sender = nullptr;
        }
    }
}

// Counts occupied slots, which includes senders that have finished but have not been deleted yet.
int cCustomIPSend::NumberOfSenders() const
{
    int n = 0;
    for (auto* sender : mSenders)
        n += sender ? 1 : 0;
    return n;
}

bool cCustomIPSend::SendMessage()
{
    // Finished senders are removed first, because their slots may be the only ones that can be
    // used below.
    DeleteFinishedSenders();
    if (!IsLoopbackAddress(mMessage.mAddress)) {
        TRACE_ERR("Custom IP message to \"%s\" not sent: this unit sends only to its own host",
                  mMessage.mAddress);
        return false;
    }
    for (auto& sender : mSenders) {
        if (sender == nullptr) {
            // The sender takes the first free slot and belongs to this object from then on. True
            // means that a sender was created, not that the message has arrived.
            sender = new cIPMessageSenderForPreset(mMessage);
            return true;
        }
    }
    TRACE_DIAG("No room for IP Message Sender");
    return false;
}

// ---------------------------------------------------------------------------------------
// cTCPMidiServerThread

cTCPMidiServerThread::cTCPMidiServerThread(bool encrypted, cUserProfileManager* profiles)
    : mEncrypted(encrypted), mProfiles(profiles)
{
}

cTCPMidiServerThread::~cTCPMidiServerThread()
{
    // Ends the event loop started in run and waits for the thread, since a QThread must not be
    // destroyed while it is running.
    quit();
    wait();
}

void cTCPMidiServerThread::run()
{
    // Set from inside the thread, because QThread ignores setPriority while the thread is not
    // running.
    setPriority(QThread::NormalPriority);
    // The MIDI server is not part of this build: nothing listens, the loop only waits to
    // be told to quit.
    exec();
}

// ---------------------------------------------------------------------------------------
// cIPCtlrManagerHolderBase
// Parameters: 0x00-0x0F RP6 targets, 0x10-0x1F RP8, 0x20-0x5F RP1, 0x60-0x67 RPGPIO;
// 0x68-0xCF slot states; 0xD0 inhibit.

namespace {
// Each group starts where the one before it ends, and a slot is added to the start: slot 3 of RP8
// is parameter 0x13. The groups hold 16 + 16 + 64 + 8 = 104 targets, and 0x68 to 0xCF gives as
// many state parameters.
constexpr UWORD TARGETS_RP6 = 0x00;
constexpr UWORD TARGETS_RP8 = 0x10;
constexpr UWORD TARGETS_RP1 = 0x20;
constexpr UWORD TARGETS_RPGPIO = 0x60;
constexpr UWORD STATES_FIRST = 0x68;
} // namespace

cIPCtlrManagerHolderBase::cIPCtlrManagerHolderBase(char const* name, cNonVolatileStorageManager& storage,
                                                   cMixerConfigurationBase& mixerConfiguration,
                                                   nZRXUnitType::eZRXUnitType unitType)
    : cUnitStandInObject(name, NUMBER_OF_PARAMETERS), mMixerConfiguration(mixerConfiguration), mUnitType(unitType)
{
    // The controller managers, which keep the targets in their stored cells, are not part
    // of this build.
    (void)storage;
}

// Tells how many slots of each group a unit type really has. An unlisted type gets the full 16, 16
// and 64, the same numbers that the status record has fields for.
void cIPCtlrManagerHolderBase::SlotsUsed(nZRXUnitType::eZRXUnitType type, int& rp6, int& rp8, int& rp1, int& rpgpio)
{
    rpgpio = 8;
    switch (type) {
    case nZRXUnitType::ZRX_16_DUNMOLE: rp6 = 2; rp8 = 2; rp1 = 8; break;
    case nZRXUnitType::ZRX_32_TOVEMARK: rp6 = 8; rp8 = 8; rp1 = 32; break;
    default: rp6 = 16; rp8 = 16; rp1 = 64; break;
    }
}

// Returns the name without its terminator and cut to TARGET_FIELD - 1 bytes, so that a terminating
// zero still fits into a field.
QByteArray cIPCtlrManagerHolderBase::Target(UWORD parameter) const
{
    QByteArray value = GetParameterValue(parameter);
    int const end = value.indexOf('\0');
    if (end >= 0)
        value.truncate(end);
    return value.left(TARGET_FIELD - 1);
}

bool cIPCtlrManagerHolderBase::ParameterMessage(UWORD parameter, cTWNetMessage& message)
{
    if (parameter == INHIBIT_PARAMETER) {
        if (!message.HasBytes(0, 1)) {
            TRACE_ERR("IP Controller Holder: inhibit without a value ignored");
            return false;
        }
        mInhibited = UBYTEToBool(message.GetDataBufferUBYTE(0));
        return false;   // not passed on
    }
    if (parameter < STATES_FIRST) {
        // The terminator must be confirmed before the data is read as a string, or the read could
        // run past the message.
        if (!message.IsStringTerminated(0)) {
            TRACE_ERR("IP Controller Holder: unterminated target name ignored");
            return false;
        }
        QByteArray name(message.GetDataBufferString(0));
        // The last argument is false because the true result leaves passing the change on to the
        // caller; StatusMessage has no such result and gives true.
        SetParameterValue(parameter, name.left(TARGET_FIELD - 1).append('\0'), false);
        return true;
    }
    // Slot states are reported by the managers, not set.
    return false;
}

void cIPCtlrManagerHolderBase::StatusMessage(cTWNetMessage& message)
{
    struct sGroup {
        UWORD first;
        int used;
    };
    int rp6, rp8, rp1, rpgpio;
    // The record has fields for the largest unit whatever the type, so its size stays the same on
    // all units. The groups below give the fields per group, while used gives the slots this unit
    // has.
    SlotsUsed(mUnitType, rp6, rp8, rp1, rpgpio);
    // Record order: RP1 0-63, RP6 0-15, RP8 0-15, RPGPIO 0-7.
    sGroup const groups[4] = {{TARGETS_RP1, 64}, {TARGETS_RP6, 16}, {TARGETS_RP8, 16}, {TARGETS_RPGPIO, 8}};
    int const used[4] = {rp1, rp6, rp8, rpgpio};

    if (message.mMethod == M_ALL_GET_CURRENT_STORE) {
        // Starts as all zeros, so each name is already padded and terminated. Replacing exactly as
        // many bytes as the name has keeps the record at STATUS_LENGTH.
        QByteArray record(STATUS_LENGTH, '\0');
        record[0] = 1;
        int offset = 1;
        for (auto const& group : groups)
            for (int slot = 0; slot < group.used; ++slot, offset += TARGET_FIELD) {
                QByteArray const target = Target(UWORD(group.first + slot));
                record.replace(offset, target.size(), target);
            }
        SendReply(message, M_REPLY_OK, record);
        return;
    }
    if (!message.HasBytes(0, 1) || message.GetDataBufferUBYTE(0) != 1) {
        TRACE_ERR("Mismatch version numbers");
        return;
    }
    // Checking the full length once here covers all the field copies in the loop below.
    if (!message.HasBytes(0, STATUS_LENGTH)) {
        TRACE_ERR("IP Controller Holder: status record of %d bytes refused", int(message.GetLength()));
        return;
    }
    int offset = 1;
    for (int g = 0; g < 4; ++g)
        for (int slot = 0; slot < groups[g].used; ++slot, offset += TARGET_FIELD) {
            // Skips the field but still moves the offset on in the loop header. On a type with 8
            // RP1 slots, fields 8 to 63 are passed over and RP6 is still read from the right
            // place.
            if (slot >= used[g])
                continue;
            char field[TARGET_FIELD];
            std::memcpy(field, message.GetDataBuffer() + offset, TARGET_FIELD);
            // Forces an end inside the field, so a name that fills it completely loses its last
            // byte and is not read beyond the array.
            field[TARGET_FIELD - 1] = '\0';
            QByteArray const name(field);
            UWORD const parameter = UWORD(groups[g].first + slot);
            SetParameterValue(parameter, QByteArray(name).append('\0'), true);
        }
}

void cIPCtlrManagerHolderBase::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                               UWORD sourceMethod)
{
    if (!IsParameterMethod(sourceMethod)) {
        cUnitStandInObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    UWORD const parameter = UWORD(sourceMethod - PARAMETER_BASE);
    QByteArray value;
    // The inhibit parameter has to be tested first, because 0xD0 also lies above STATES_FIRST and
    // would otherwise be answered as a slot state of two bytes.
    if (parameter == INHIBIT_PARAMETER)
        value = QByteArray(1, char(BoolToUBYTE(mInhibited)));
    else if (parameter >= STATES_FIRST)
        value = QByteArray(2, '\0');   // not connected, no error
    else
        value = Target(parameter).append('\0');
    cTWNetMessage m(UWORD(value.size()));
    m.mConnectionId = connectionId;
    m.mDestination = handle;
    m.mSource = GetHandle();
    m.mMethod = destinationMethod;
    std::memcpy(m.GetDataBuffer(), value.constData(), size_t(value.size()));
    SyscallSendMessage(m);
}

void cIPCtlrManagerHolderBase::SetRecallFilters(sIPControllersSceneSafeRecallFilter const& filter)
{
    mControllerFilter = filter;
}

void cIPCtlrManagerHolderBase::SetRecallFilters(int box, sGPIOControllerSceneSafeRecallFilter const& filter)
{
    // Box numbers run from 0 to 7, matching the eight RPGPIO slots; any other number is ignored.
    if (box >= 0 && box < 8)
        mGPIOFilters[box] = filter;
}

// ---------------------------------------------------------------------------------------
// cTavlexStatusManager

cTavlexStatusManager::cTavlexStatusManager(cTavlexStatusManagerParent* parent, int location, char const* name,
                                           UWORD parameterCount)
    : cUnitStandInObject(name, parameterCount), mParent(parent), mLocation(location)
{
}

void cTavlexStatusManager::CreateAssignments(char const* unitObject)
{
    if (unitObject == nullptr)
        return;
    // Links device status d of the unit object to parameter d here, for at most ten devices and no
    // more than this object has parameters: with 4 parameters only devices 0 to 3 are linked.
    for (UWORD d = 0; d < 10 && d < GetNumberOfParameters(); ++d)
        QueueLink(unitObject, UWORD(FIRST_DEVICE_STATUS_PARAMETER + d), GetName(), UWORD(PARAMETER_BASE + d), true);
}
