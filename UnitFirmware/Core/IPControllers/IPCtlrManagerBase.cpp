/*
 * Finds one wall controller on the network by host name or address, reads its identity and keeps
 * it running the firmware this unit carries. ActionTick() times the attempts, ConnectToUnit() asks
 * for the controller's identity object, and the replies then drive a table of states through unit
 * type, version, name and network settings. A version that differs from the carried one turns the
 * sequence into a firmware push, after which the connection is dropped and sought again. The
 * target name lives in battery-backed cells between two sentinels, and InitialiseValues() is the
 * common way back to the unconnected state.
 */
#include "UnitFirmware/Core/IPControllers/IPCtlrManagerBase.h"

#include "UnitFirmware/Core/IPControllers/IPCtlrManagerHolderBase.h"

#include "Common/FileLocations.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"
#include "TWNet/QT/TestDottedIPAddress.h"

#include <QFile>
#include <QHostAddress>
#include <QStringList>

#include <cstdio>
#include <cstring>

using namespace nIPControllerMessages;

// One row per sequence state, with the outcome of an OK reply first and of a failed one second, as
// {next state, action}. A failed reply during the four waiting states leaves the state as it was
// and asks nothing again. Rows and columns must stay in the order of their enums, because
// ProcessEvent() indexes the table with them.
const cIPCtlrManagerBase::sTransition cIPCtlrManagerBase::FSM[NUMBER_OF_SEQUENCE_STATES][NUMBER_OF_EVENTS] = {
    {{WAITING_FOR_UNIT_TYPE, ACTION_STORE_ID}, {SEEKING_IDENTITY, ACTION_NOT_FOUND}},
    {{WAITING_FOR_VERSION, ACTION_STORE_UNIT_TYPE}, {WAITING_FOR_UNIT_TYPE, ACTION_NONE_5}},
    {{WAITING_FOR_NAME, ACTION_STORE_VERSION}, {WAITING_FOR_VERSION, ACTION_NONE_7}},
    {{WAITING_FOR_NETWORK_SETTINGS, ACTION_STORE_NAME}, {WAITING_FOR_NAME, ACTION_NONE_9}},
    {{LINKED, ACTION_STORE_NETWORK_SETTINGS}, {WAITING_FOR_NETWORK_SETTINGS, ACTION_NONE_11}},
    {{LINKED, ACTION_ERROR}, {LINKED, ACTION_ERROR}},
    {{PUSHING_FIRMWARE, ACTION_SEND_FIRMWARE_DATA}, {LINKED, ACTION_ERROR}},
};

namespace {

// The bytes of text up to its NUL or the end of the message, at most limit of them.
QByteArray BoundedText(cTWNetMessage const& message, int offset, int limit)
{
    QByteArray text;
    for (int i = offset; i < int(message.GetLength()) && text.size() < limit; ++i) {
        char const c = char(message.GetDataBuffer()[i]);
        if (c == '\0')
            break;
        text.append(c);
    }
    return text;
}

// The capacity leaves out the terminator, so the destination must have capacity + 1 bytes. The
// whole rest of the field is zeroed: with capacity 5 and "RP", two bytes are copied and four
// cleared. A null source gives an empty text.
void CopyBounded(char* destination, int capacity, char const* source)
{
    int n = 0;
    if (source)
        while (n < capacity && source[n] != '\0') {
            destination[n] = source[n];
            ++n;
        }
    std::memset(destination + n, 0, size_t(capacity + 1 - n));
}

} // namespace

cIPCtlrManagerBase::cIPCtlrManagerBase(cIPCtlrManagerHolderBase* holder, char const* name,
                                       eIPControllerManagerType managerType, UBYTE slotNumber,
                                       cNonVolatileStorageManager& storage, UWORD numberOfParameters,
                                       cMixerConfigurationBase& mixerConfiguration)
    : cProcessingObject(name, numberOfParameters, false),
      mManagerType(managerType),
      mSlotNumber(slotNumber),
      mMixerConfiguration(mixerConfiguration),
      mHolder(holder)
{
    // The three cells stand or fall together: if one allocation fails, the constructor moves both
    // sentinels and the name to ordinary memory, even where another allocation succeeded.
    mStartSentinel = reinterpret_cast<UWORD*>(storage.AllocateBBSRAM(sizeof(UWORD)));
    mTargetHostName = reinterpret_cast<char*>(storage.AllocateBBSRAM(TARGET_HOST_NAME_LENGTH + 1));
    mEndSentinel = reinterpret_cast<UWORD*>(storage.AllocateBBSRAM(sizeof(UWORD)));
    if (!mStartSentinel || !mTargetHostName || !mEndSentinel) {
        // No store (or a full one): the manager works, its target is not kept.
        mUnstoredCells.reset(new UBYTE[TARGET_HOST_NAME_LENGTH + 1 + 2 * sizeof(UWORD)]());
        // The sentinels take the front of the block so that both UWORDs are aligned; the name
        // needs no alignment and follows them. The block starts zeroed, so the target is empty.
        mStartSentinel = reinterpret_cast<UWORD*>(mUnstoredCells.get());
        mEndSentinel = reinterpret_cast<UWORD*>(mUnstoredCells.get() + sizeof(UWORD));
        mTargetHostName = reinterpret_cast<char*>(mUnstoredCells.get() + 2 * sizeof(UWORD));
    } else if (!storage.AreSentinelsCorrect(mStartSentinel, SENTINEL_BEGINNING, mEndSentinel, SENTINEL_END,
                                            GetName())) {
        // Without matching sentinels the cell's content can't be taken for a name, so the target
        // starts empty and the sentinels are written to make the field valid for the next start.
        std::memset(mTargetHostName, 0, TARGET_HOST_NAME_LENGTH + 1);
        *mStartSentinel = SENTINEL_BEGINNING;
        *mEndSentinel = SENTINEL_END;
    }
    // A damaged cell must not make the target run past its field.
    mTargetHostName[TARGET_HOST_NAME_LENGTH] = '\0';
    // During construction the virtual NeedsActionTick() resolves to this class's own version, so
    // the target name alone decides here. A derived class with further reasons for ticks must have
    // UpdateActionTick() called when they arise.
    UpdateActionTick();
}

bool cIPCtlrManagerBase::NeedsActionTick() const { return mTargetHostName[0] != '\0'; }

// Has to follow a change in what NeedsActionTick() answers. Without it, a newly set target would
// get no ticks and so no connection attempt.
void cIPCtlrManagerBase::UpdateActionTick()
{
    if (NeedsActionTick())
        mTicks.Start(*this);
    else
        mTicks.Stop(*this);
}

cIPCtlrManagerBase::~cIPCtlrManagerBase()
{
    CloseFirmwareFile();
    delete mAddressTester;
    mAddressTester = nullptr;
    Unregister();
}

// Does nothing here; a derived class overrides it to set up its links. StoreNetworkSettings()
// calls it as the last step of the identity sequence.
void cIPCtlrManagerBase::CreateAssignments() {}

// Points into the stored cell itself, not at a copy, so the text changes with the next
// SetTargetHostName().
char const* cIPCtlrManagerBase::GetTargetHostName() const { return mTargetHostName; }

// The name is cut to the field's length before the comparison, so a longer name whose kept part
// matches counts as unchanged. An unchanged name leaves a running connection alone; a new one
// drops it and lets ActionTick() seek the new target.
void cIPCtlrManagerBase::SetTargetHostName(char const* name)
{
    char wanted[TARGET_HOST_NAME_LENGTH + 1];
    CopyBounded(wanted, TARGET_HOST_NAME_LENGTH, name);
    if (std::strncmp(wanted, mTargetHostName, TARGET_HOST_NAME_LENGTH) == 0)
        return;
    std::memcpy(mTargetHostName, wanted, sizeof wanted);
    Disconnect();
    UpdateActionTick();
}

// The message has to go before InitialiseValues(), which forgets the connection and handle that
// SendToController() needs. In states other than connected, a firmware push included, nothing is
// sent and just this side is reset.
void cIPCtlrManagerBase::Disconnect()
{
    if (mConnectionState == IP_CONNECTED)
        SendToController(IDENTITY_DISCONNECT);
    InitialiseValues();
}

// Sends the same message as Disconnect() but leaves this side's state as it is;
// ConnectionTerminated() resets it once the connection is reported gone.
void cIPCtlrManagerBase::RestartUnit()
{
    if (mConnectionState == IP_CONNECTED)
        SendToController(IDENTITY_DISCONNECT);
}

// Inhibiting drops the connection at once and freezes the countdown in ActionTick(). Lifting it
// starts nothing directly: the ticks first count the full wait down, then an attempt is made.
void cIPCtlrManagerBase::SetInhibitConnection(bool inhibit)
{
    mInhibit = inhibit;
    if (inhibit)
        Disconnect();
}

void cIPCtlrManagerBase::SetAndInformUnitName(char const* name)
{
    CopyBounded(mUnitName, CONTROLLER_NAME_LENGTH, name);
    Inform(NAME_PARAMETER, QByteArray(mUnitName).append('\0'));
}

void cIPCtlrManagerBase::SetAndInformNetworkSettings(bool dhcp, ULONG ipAddress, ULONG subnetMask, ULONG gateway,
                                                     bool http)
{
    mNetworkSettings = {dhcp, ipAddress, subnetMask, gateway, http};
    cRecordWriter record;
    PackNetworkSettings(record);
    Inform(NETWORK_SETTINGS_PARAMETER, record.Bytes());
}

// The new state is stored before the holder is told, so a holder that reads it back sees the new
// value. Repeating the current state sends no update.
void cIPCtlrManagerBase::SetAndInformIPConnectionState(eIPConnectionState state)
{
    if (state == mConnectionState)
        return;
    mConnectionState = state;
    if (mHolder)
        mHolder->SendStatusUpdateForManager(mManagerType, mSlotNumber);
}

// While the error state is set, ActionTick() makes no attempts. InitialiseValues() clears it, so a
// new target name, an inhibit or the loss of the controller's connection opens the way again.
void cIPCtlrManagerBase::SetAndInformErrorState(bool error)
{
    if (error == mErrorState)
        return;
    mErrorState = error;
    if (mHolder)
        mHolder->SendStatusUpdateForManager(mManagerType, mSlotNumber);
}

// Forgets what was learned about the controller, but keeps the target name and the inhibit flag,
// which belong to the configuration. The countdown starts in full, so a lost controller is not
// sought again immediately. Linked objects receive the empty name and zeroed network settings even
// if they were already blank.
void cIPCtlrManagerBase::InitialiseValues()
{
    SetAndInformIPConnectionState(IP_NOT_CONNECTED);
    mConnectCountdown = NUMBER_OF_FRAMES_BETWEEN_CONNECT_ATTEMPTS;
    mControllerConnectionId = INVALID_CONNECTION_ID;
    mControllerHandle = INVALID_HANDLE;
    mSequenceState = SEEKING_IDENTITY;
    mFindOutstanding = false;
    SetAndInformUnitName("");
    std::memset(mFirmwareVersion, 0, sizeof mFirmwareVersion);
    SetAndInformErrorState(false);
    SetAndInformNetworkSettings(false, 0, 0, 0, false);
    mUnitTypeCode = 0;
    CloseFirmwareFile();
}

bool cIPCtlrManagerBase::IsStringADottedIPAddress(char const* text)
{
    if (!text)
        return false;
    int dots = 0;
    for (char const* c = text; *c; ++c)
        dots += *c == '.';
    if (dots != 3)
        return false;
    QHostAddress address;
    return address.setAddress(QString::fromLatin1(text)) && address.protocol() == QAbstractSocket::IPv4Protocol;
}

QString cIPCtlrManagerBase::DottedText(ULONG address) { return QHostAddress(quint32(address)).toString(); }

// An unknown code gives an empty path. The same four codes appear in FirmwareImagePath() and in
// the check in StoreVersion(), so a new unit type has to be added in all three places.
QString cIPCtlrManagerBase::FirmwareVersionPath(ULONG unitTypeCode)
{
    switch (unitTypeCode) {
    case 3: return cFileLocations::RP6FirmwareVersionPath();
    case 4: return cFileLocations::RP8FirmwareVersionPath();
    case 6: return cFileLocations::RP1FirmwareVersionPath();
    case 8: return cFileLocations::RPG8FirmwareVersionPath();
    default: return QString();
    }
}

QString cIPCtlrManagerBase::FirmwareImagePath(ULONG unitTypeCode)
{
    switch (unitTypeCode) {
    case 3: return cFileLocations::RP6FirmwarePath();
    case 4: return cFileLocations::RP8FirmwarePath();
    case 6: return cFileLocations::RP1FirmwarePath();
    case 8: return cFileLocations::RPG8FirmwarePath();
    default: return QString();
    }
}

// Counts down between attempts and starts the next one. The attempt falls on the tick after the
// countdown reaches zero: a wait of 3 would mean three counting ticks and an attempt on the
// fourth.
void cIPCtlrManagerBase::ActionTick()
{
    if (!NeedsActionTick()) {
        UpdateActionTick();
        return;
    }
    // The connecting state is let through on purpose: a sequence that stalled before the
    // controller counted as connected is begun again at the next attempt. A connected controller
    // or a running firmware push is left undisturbed.
    if (mConnectionState != IP_NOT_CONNECTED && mConnectionState != IP_CONNECTING)
        return;
    // The target is tested again because a derived NeedsActionTick() can ask for ticks for other
    // reasons while no target is set.
    if (mTargetHostName[0] == '\0' || mInhibit)
        return;
    if (mConnectCountdown > 0) {
        --mConnectCountdown;
        return;
    }
    if (mErrorState)
        return;
    SetAndInformIPConnectionState(IP_CONNECTING);
    AttemptToConnectToUnit();
    mConnectCountdown = NUMBER_OF_FRAMES_BETWEEN_CONNECT_ATTEMPTS;
}

// A name is sought straight away, but a numeric address must first pass a test that runs across
// attempts. The first attempt starts the tester and a later one reads its result, so a numeric
// target needs at least two attempts before the find is sent.
void cIPCtlrManagerBase::AttemptToConnectToUnit()
{
    if (!IsStringADottedIPAddress(mTargetHostName)) {
        ConnectToUnit();
        return;
    }
    if (!mAddressTester) {
        mAddressTester = new cTestDottedIPAddress(nullptr, mTargetHostName);
        mAddressTester->Start();
        return;
    }
    // A test still running is looked at again on the next attempt. Any result other than connected
    // discards the tester, so the next attempt starts a fresh test.
    switch (mAddressTester->GetState()) {
    case cTestDottedIPAddress::eTesting:
        return;
    case cTestDottedIPAddress::eConnected:
        delete mAddressTester;
        mAddressTester = nullptr;
        ConnectToUnit();
        return;
    default:
        delete mAddressTester;
        mAddressTester = nullptr;
        return;
    }
}

// Asks the local registry for "<target>/<identity object>". The answer comes back through
// EntrypointMessage() to StoreId().
void cIPCtlrManagerBase::ConnectToUnit()
{
    char path[TARGET_HOST_NAME_LENGTH + 64];
    std::snprintf(path, sizeof path, "%s/%s", mTargetHostName, IDENTITY_OBJECT_NAME);
    mOutgoingMessage.mConnectionId = LOCAL_CONNECTION_ID;
    mOutgoingMessage.mDestination = 0;
    mOutgoingMessage.mSource = GetHandle();
    mOutgoingMessage.mMethod = M_REG_FIND_OBJECT;
    mOutgoingMessage.SetLength(UWORD(std::strlen(path) + 1));
    mOutgoingMessage.SetDataBufferString(path, 0);
    // Going back to the first state abandons a half-finished sequence, so the next reply is judged
    // as the answer to this find.
    mSequenceState = SEEKING_IDENTITY;
    mFindOutstanding = true;
    SyscallSendMessage(mOutgoingMessage);
}

// Does nothing while no controller is known, so callers need not check first. The data may be null
// when the length is 0. The message object is shared with ConnectToUnit(), which is why its
// address fields are filled in anew here.
void cIPCtlrManagerBase::SendToController(UWORD method, UBYTE const* data, int length)
{
    if (mControllerConnectionId == INVALID_CONNECTION_ID || mControllerHandle == INVALID_HANDLE)
        return;
    mOutgoingMessage.mConnectionId = mControllerConnectionId;
    mOutgoingMessage.mDestination = mControllerHandle;
    mOutgoingMessage.mSource = GetHandle();
    mOutgoingMessage.mMethod = method;
    mOutgoingMessage.SetLength(UWORD(length));
    if (length > 0)
        std::memcpy(mOutgoingMessage.GetDataBuffer(), data, size_t(length));
    SyscallSendMessage(mOutgoingMessage);
}

// Until the sequence is linked, replies are taken as answers to its requests; afterwards they go
// to the base class like other messages. A reply is matched by the current state and its sender,
// not by the request it answers, so the sequence must have one request under way at a time.
void cIPCtlrManagerBase::EntrypointMessage(cTWNetMessage& message)
{
    bool const reply = message.mMethod == M_REPLY_OK || message.mMethod == M_REPLY_FAIL;
    if (reply && mSequenceState != LINKED) {
        // While seeking, the answer comes from a registry router; afterwards only the
        // controller's identity object is listened to.
        bool const fromController = mSequenceState == SEEKING_IDENTITY
                                        ? message.mSource == 0
                                        : message.mConnectionId == mControllerConnectionId &&
                                              message.mSource == mControllerHandle;
        if (!fromController) {
            TRACE_ERR("%s: reply from connection %d, handle %d, not the controller's; dropped", GetName(),
                      int(message.mConnectionId), int(message.mSource));
            return;
        }
        if (mSequenceState == SEEKING_IDENTITY)
            mFindOutstanding = false;
        ProcessEvent(message.mMethod == M_REPLY_OK ? EVENT_REPLY_OK : EVENT_REPLY_FAIL, message);
        return;
    }
    cProcessingObject::EntrypointMessage(message);
}

// There are no settings to hand out here, so a request for them is answered with a failure instead
// of being left without a reply.
void cIPCtlrManagerBase::OtherMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case M_ALL_GET_CURRENT_STORE: ReplyFail(message); return;
    case M_ALL_SET_CURRENT_STORE:
    case M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED:
        TRACE("%s: no settings of its own to apply; status record dropped", GetName());
        return;
    default: cProcessingObject::OtherMessage(message); return;
    }
}

void cIPCtlrManagerBase::ProcessEvent(eEventType event, cTWNetMessage const& message)
{
    if (mSequenceState >= NUMBER_OF_SEQUENCE_STATES || event >= NUMBER_OF_EVENTS)
        return;
    sTransition const& transition = FSM[mSequenceState][event];
    // The next state is set before the action runs so that the action can overrule it. StoreId()
    // goes back to seeking on a short answer, SendFirmwareHeader() replaces waiting for the name
    // with pushing, and Disconnect() returns to the start. Setting it afterwards would overwrite
    // those choices.
    mSequenceState = eSequenceState(transition.mNextState);
    switch (transition.mAction) {
    case ACTION_NONE:
    case ACTION_NONE_2:
    case ACTION_NONE_5:
    case ACTION_NONE_7:
    case ACTION_NONE_9:
    case ACTION_NONE_11:
        break;
    case ACTION_ERROR: TRACE_ERR("ACTION_ERROR"); break;
    case ACTION_STORE_ID: StoreId(message); break;
    // Dropping back to not connected leaves the retry to ActionTick(), once its countdown has run
    // out.
    case ACTION_NOT_FOUND: SetAndInformIPConnectionState(IP_NOT_CONNECTED); break;
    case ACTION_STORE_UNIT_TYPE: StoreUnitType(message); break;
    case ACTION_STORE_VERSION: StoreVersion(message); break;
    case ACTION_STORE_NAME: StoreUnitName(message); break;
    case ACTION_STORE_NETWORK_SETTINGS: StoreNetworkSettings(message); break;
    case ACTION_SEND_FIRMWARE_DATA: SendFirmwareData(); break;
    default: TRACE_ERR("Unhandled eActionType - , %d", int(transition.mAction)); break;
    }
}

// The reply's own connection and the handle in its first two bytes become the controller's
// address. From here until the sequence is linked, EntrypointMessage() drops replies from other
// senders.
void cIPCtlrManagerBase::StoreId(cTWNetMessage const& reply)
{
    if (!reply.HasBytes(0, 2)) {
        TRACE_ERR("%s: find answer of %d bytes without a handle; dropped", GetName(), int(reply.GetLength()));
        // ProcessEvent() has already moved on to waiting for the unit type, so that step is undone
        // here.
        mSequenceState = SEEKING_IDENTITY;
        SetAndInformIPConnectionState(IP_NOT_CONNECTED);
        return;
    }
    mControllerConnectionId = reply.mConnectionId;
    mControllerHandle = reply.GetDataBufferUWORD(0);
    FindUnitType();
}

// The four questions are asked one by one, in this order, each from the handler of the answer
// before it.
void cIPCtlrManagerBase::FindUnitType() { SendToController(IDENTITY_GET_UNIT_TYPE); }
void cIPCtlrManagerBase::FindVersion() { SendToController(IDENTITY_GET_VERSION); }
void cIPCtlrManagerBase::FindUnitName() { SendToController(IDENTITY_GET_NAME); }
void cIPCtlrManagerBase::FindNetworkSettings() { SendToController(IDENTITY_GET_NETWORK_SETTINGS); }

// Two codes are accepted per manager type. The range check keeps an unknown type from indexing
// past the table.
bool cIPCtlrManagerBase::IsAcceptedUnitType(ULONG code) const
{
    if (mManagerType >= NUMBER_OF_MANAGER_TYPES)
        return false;
    return code == UNIT_TYPE_CODES[mManagerType][0] || code == UNIT_TYPE_CODES[mManagerType][1];
}

void cIPCtlrManagerBase::StoreUnitType(cTWNetMessage const& reply)
{
    if (!reply.HasBytes(0, 1)) {
        // Nothing to judge the model by: wait for the next attempt.
        TRACE_ERR("%s: unit type answer without data; dropped", GetName());
        mSequenceState = WAITING_FOR_UNIT_TYPE;
        return;
    }
    mUnitTypeCode = reply.GetDataBufferUBYTE(0);
    if (!IsAcceptedUnitType(mUnitTypeCode))
        SetAndInformErrorState(true);
    // A controller of the wrong model ends the sequence here: no version is asked for, and the
    // error state stops further attempts.
    if (mErrorState) {
        char text[96];
        std::snprintf(text, sizeof text, "Invalid IP Controller: MT: %u, UT: %u", unsigned(mManagerType),
                      unsigned(mUnitTypeCode));
        if (cEventLogger* logger = cEventLogger::Instance())
            logger->EventLoggerReportExplicitErrorEvent(text);
        return;
    }
    FindVersion();
}

// Decides between completing the connection and updating the controller. The versions are compared
// for equality, not order, so a controller with a newer version than the carried one is also given
// the carried firmware.
void cIPCtlrManagerBase::StoreVersion(cTWNetMessage const& reply)
{
    CopyBounded(mFirmwareVersion, VERSION_TEXT_LENGTH, BoundedText(reply, 0, VERSION_TEXT_LENGTH).constData());
    if (mUnitTypeCode != 3 && mUnitTypeCode != 4 && mUnitTypeCode != 6 && mUnitTypeCode != 8) {
        TRACE_ERR("Invalid unit type for checking firmware version");
        return;
    }
    // A version that begins with these five characters counts as current whatever the version file
    // holds, so such a controller gets no update.
    bool current = std::strncmp(mFirmwareVersion, "V9.99", 5) == 0;
    if (!current) {
        QString const path = FirmwareVersionPath(mUnitTypeCode);
        QFile file(path);
        // Without a version file there is nothing to compare with, so the controller's firmware is
        // accepted and the connection goes ahead.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            TRACE_ERR("Could not open Firmware Version file %s. Update will not complete.", qPrintable(path));
            current = true;
        } else {
            QByteArray content = file.readAll();
            int const nul = content.indexOf('\0');
            if (nul >= 0)
                content.truncate(nul);
            // Trims the line end and surrounding blanks of the file's text, so that "V1.20\n"
            // matches a reported "V1.20".
            QString const carried = QString::fromLatin1(content).simplified();
            if (carried == QString::fromLatin1(mFirmwareVersion)) {
                current = true;
            } else {
                char text[128];
                std::snprintf(text, sizeof text, "Updating IP Controller Firmware to - %s",
                              carried.toLatin1().left(64).constData());
                if (cEventLogger* logger = cEventLogger::Instance())
                    logger->EventLoggerReportEvent(text);
            }
        }
    }
    // The controller counts as connected before its name and network settings are known; those
    // follow through the remaining states.
    if (current) {
        SetAndInformIPConnectionState(IP_CONNECTED);
        FindUnitName();
        return;
    }
    // If the image can't be opened, the connection state stays at connecting, and ActionTick()
    // begins the whole sequence again after its countdown.
    if (OpenFirmwareBinaryFile()) {
        SetAndInformIPConnectionState(IP_UPDATING_FIRMWARE);
        SendFirmwareHeader();
    }
}

bool cIPCtlrManagerBase::OpenFirmwareBinaryFile()
{
    CloseFirmwareFile();
    mFirmwareFile.reset(new QFile(FirmwareImagePath(mUnitTypeCode)));
    if (!mFirmwareFile->open(QIODevice::ReadOnly)) {
        TRACE_ERR("Could not open Firmware Binary file. Connection will not be completed.");
        mFirmwareFile.reset();
        return false;
    }
    return true;
}

void cIPCtlrManagerBase::CloseFirmwareFile()
{
    if (mFirmwareFile)
        mFirmwareFile->close();
    mFirmwareFile.reset();
    mFirmwareLength = 0;
}

// Announces the image with eight bytes, most significant first: the sum of its bytes modulo 2^32,
// then its length. A length of 70000, or 0x00011170, goes out as 00 01 11 70.
void cIPCtlrManagerBase::SendFirmwareHeader()
{
    // One pass for the checksum, then back to the start for the parts.
    mFirmwareLength = ULONG(mFirmwareFile->size());
    ULONG checksum = 0;
    char buffer[4096];
    qint64 n;
    while ((n = mFirmwareFile->read(buffer, sizeof buffer)) > 0)
        for (qint64 i = 0; i < n; ++i)
            checksum += static_cast<UBYTE>(buffer[i]);
    // SendFirmwareData() takes the file position as its progress, so the checksum pass must not
    // leave it at the end.
    mFirmwareFile->seek(0);
    UBYTE header[8];
    header[0] = UBYTE(checksum >> 24);
    header[1] = UBYTE(checksum >> 16);
    header[2] = UBYTE(checksum >> 8);
    header[3] = UBYTE(checksum);
    header[4] = UBYTE(mFirmwareLength >> 24);
    header[5] = UBYTE(mFirmwareLength >> 16);
    header[6] = UBYTE(mFirmwareLength >> 8);
    header[7] = UBYTE(mFirmwareLength);
    SendToController(IDENTITY_FIRMWARE_HEADER, header, sizeof header);
    // Replaces the waiting for a name that the table had set, so the controller's OK to the header
    // fetches the first part.
    mSequenceState = PUSHING_FIRMWARE;
}

// Runs once for each OK, so the controller sets the pace. If a message held 1000 bytes, an image
// of 2500 would go out as 1000, 1000 and 500, and the fourth OK would find the position at the
// end.
void cIPCtlrManagerBase::SendFirmwareData()
{
    if (!mFirmwareFile) {
        Disconnect();
        return;
    }
    qint64 const position = mFirmwareFile->pos();
    if (position >= qint64(mFirmwareLength)) {
        // With the last part acknowledged, the reset makes ActionTick() seek the controller anew,
        // and its version is then checked again.
        CloseFirmwareFile();
        Disconnect();
        return;
    }
    UBYTE part[MAX_MESSAGE_LENGTH];
    qint64 const wanted = qMin<qint64>(MAX_MESSAGE_LENGTH, qint64(mFirmwareLength) - position);
    qint64 const got = mFirmwareFile->read(reinterpret_cast<char*>(part), wanted);
    if (got <= 0) {
        // The image shrank under us: the controller would only get a broken one.
        TRACE_ERR("%s: firmware image could not be read at %lld; push abandoned", GetName(), position);
        CloseFirmwareFile();
        Disconnect();
        return;
    }
    SendToController(IDENTITY_FIRMWARE_DATA, part, int(got));
}

void cIPCtlrManagerBase::StoreUnitName(cTWNetMessage const& reply)
{
    SetAndInformUnitName(BoundedText(reply, 0, CONTROLLER_NAME_LENGTH).constData());
    FindNetworkSettings();
}

// The table has already set the linked state; a record that is too short takes it back and leaves
// CreateAssignments() uncalled. Once linked, replies to the links made there go to the base class
// and not into this sequence.
void cIPCtlrManagerBase::StoreNetworkSettings(cTWNetMessage const& reply)
{
    sNetworkSettings settings;
    if (!UnpackNetworkSettings(reply, settings, GetName())) {
        mSequenceState = WAITING_FOR_NETWORK_SETTINGS;
        return;
    }
    SetAndInformNetworkSettings(settings.mDHCP, settings.mIPAddress, settings.mSubnetMask, settings.mGateway,
                                settings.mHTTP);
    CreateAssignments();
}

// Writes the 14-byte layout that UnpackNetworkSettings() reads: DHCP at 0, address at 1, subnet
// mask at 5, gateway at 9 and HTTP at 13. The two must change together.
void cIPCtlrManagerBase::PackNetworkSettings(cRecordWriter& record) const
{
    record.Byte(BoolToUBYTE(mNetworkSettings.mDHCP));
    record.Long(mNetworkSettings.mIPAddress);
    record.Long(mNetworkSettings.mSubnetMask);
    record.Long(mNetworkSettings.mGateway);
    record.Byte(BoolToUBYTE(mNetworkSettings.mHTTP));
}

// Leaves the settings untouched when the message is too short, so the caller must not use them
// after false.
bool cIPCtlrManagerBase::UnpackNetworkSettings(cTWNetMessage const& message, sNetworkSettings& settings,
                                               char const* owner)
{
    if (!message.HasBytes(0, NETWORK_SETTINGS_LENGTH)) {
        TRACE_ERR("%s: network settings of %d bytes, %d expected; dropped", owner, int(message.GetLength()),
                  NETWORK_SETTINGS_LENGTH);
        return false;
    }
    settings.mDHCP = UBYTEToBool(message.GetDataBufferUBYTE(0));
    settings.mIPAddress = message.GetDataBufferULONG(1);
    settings.mSubnetMask = message.GetDataBufferULONG(5);
    settings.mGateway = message.GetDataBufferULONG(9);
    settings.mHTTP = UBYTEToBool(message.GetDataBufferUBYTE(13));
    return true;
}

// The rename must be sent before the connection is dropped, as the controller's handle is lost
// with it. A controller sought by name becomes the target under its new name; one sought by
// address keeps its target and is just reconnected. The name is read back from the controller in
// the next sequence.
void cIPCtlrManagerBase::SetUnitName(char const* name)
{
    if (mConnectionState != IP_CONNECTED) {
        TRACE_ERR("SetUnitName when not connected");
        return;
    }
    CopyBounded(mUnitName, CONTROLLER_NAME_LENGTH, name);
    SendToController(IDENTITY_SET_NAME, reinterpret_cast<UBYTE const*>(mUnitName), int(std::strlen(mUnitName) + 1));
    if (!IsStringADottedIPAddress(mTargetHostName)) {
        // Sought by its name: seek the new one.
        char newName[CONTROLLER_NAME_LENGTH + 1];
        std::memcpy(newName, mUnitName, sizeof newName);
        SetTargetHostName(newName);
        if (mHolder)
            mHolder->UnitNameChanged(mManagerType, mSlotNumber);
    } else {
        Disconnect();
    }
}

void cIPCtlrManagerBase::SetNetworkSettings(bool dhcp, ULONG ipAddress, ULONG subnetMask, ULONG gateway, bool http)
{
    if (mConnectionState != IP_CONNECTED) {
        TRACE_ERR("SetNetworkSettings when not connected");
        return;
    }
    mNetworkSettings = {dhcp, ipAddress, subnetMask, gateway, http};
    cRecordWriter record;
    PackNetworkSettings(record);
    SendToController(IDENTITY_SET_NETWORK_SETTINGS, reinterpret_cast<UBYTE const*>(record.Bytes().constData()),
                     record.Size());
    if (!IsStringADottedIPAddress(mTargetHostName))
        Disconnect();
    else
        SetTargetHostName(DottedText(ipAddress).toLatin1().constData());
}

// True means the parameter belongs to this class, even when its data was refused; false leaves it
// to the caller.
bool cIPCtlrManagerBase::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    switch (parameter) {
    case NAME_PARAMETER: {
        if (message.GetLength() == 0) {
            TRACE_ERR("%s: rename without a name; dropped", GetName());
            DoNotEcho();
            return true;
        }
        SetUnitName(BoundedText(message, 0, CONTROLLER_NAME_LENGTH).constData());
        return true;
    }
    case NETWORK_SETTINGS_PARAMETER: {
        sNetworkSettings settings;
        if (!UnpackNetworkSettings(message, settings, GetName())) {
            DoNotEcho();
            return true;
        }
        SetNetworkSettings(settings.mDHCP, settings.mIPAddress, settings.mSubnetMask, settings.mGateway,
                           settings.mHTTP);
        return true;
    }
    default: return false;
    }
}

// The name is written with its terminator, so an empty name still gives one byte.
// ParameterMessage() refuses a rename of zero bytes.
bool cIPCtlrManagerBase::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    switch (parameter) {
    case NAME_PARAMETER:
        for (char const* c = mUnitName; *c; ++c)
            value.Byte(UBYTE(*c));
        value.Byte(0);
        return true;
    case NETWORK_SETTINGS_PARAMETER: PackNetworkSettings(value); return true;
    default: return false;
    }
}

void cIPCtlrManagerBase::ConnectionTerminated(UWORD connectionId, bool lostComms)
{
    cProcessingObject::ConnectionTerminated(connectionId, lostComms);
    // The first test matters while no controller is known, when the stored connection holds the
    // invalid marker and must not match.
    if (mControllerConnectionId != INVALID_CONNECTION_ID && connectionId == mControllerConnectionId) {
        InitialiseValues();
        return;
    }
    // Until the find is answered the controller's connection is unknown, so a failed connection is
    // recognised by its host name instead. The reset then restarts the countdown to the next
    // attempt.
    if (mConnectionState == IP_CONNECTING && mSequenceState == SEEKING_IDENTITY &&
        NetworkGetHostNameFromConnId(connectionId) == QString::fromLatin1(mTargetHostName))
        InitialiseValues();
}
