/*
 * Finds a unit's identification object through the registry, then asks it one question at a time
 * and stores each answer before sending the next. A state table drives this: EntrypointMessage
 * checks a reply's sender and length, ProcessEvent looks up the next state and the action, and
 * RunAction stores and asks. ActionTick counts ticks to resend refused questions, repeat failed
 * finds and stop at a time limit. Finish reports the end once, with or without a box, and
 * cDiscoveryObject turns that into a Qt signal.
 */
#include "DiscoveryObject.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/TWNetMessage.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

QString UnableToConnectTimedOutText(QString const& unit)
{
    return QStringLiteral("Unable to connect to %1 (Timed out)").arg(unit);
}

namespace {
// Copies at most width bytes of a peer's text (stopping at a NUL) into a terminated field of
// size bytes; what does not fit is cut.
void CopyBoundedText(char* field, size_t size, UBYTE const* data, int width)
{
    // The width is tested before data[n] is read, so a text that fills the reply without a NUL is
    // not read past its end.
    size_t n = 0;
    while (n + 1 < size && static_cast<int>(n) < width && data[n] != 0) {
        field[n] = static_cast<char>(data[n]);
        ++n;
    }
    field[n] = 0;
}

// A null text gives an empty field. The terminator is written in every case, so size must be at
// least 1; a size of 16 keeps 15 characters.
void CopyCut(char* field, size_t size, char const* text)
{
    size_t n = 0;
    while (text && n + 1 < size && text[n]) {
        field[n] = text[n];
        ++n;
    }
    field[n] = 0;
}

UBYTE DigitValue(char c) { return (c >= '0' && c <= '9') ? static_cast<UBYTE>(c - '0') : 0; }

struct sUnitTypeRow {
    char const* text;
    nZRXUnitType::eZRXUnitType type;
    UBYTE inputs, mixes, localOutputs, micPres, playbackSlots;
};
// StoreUnitType compares the first 11 characters, the exact length of each text here; a name of
// another length needs that count changed too.
sUnitTypeRow const kUnitTypes[] = {
    {"ZRX-64-Unit", nZRXUnitType::ZRX_64_BRINDLET, 64, 64, 12, 12, 3},
    {"ZRX-32-Unit", nZRXUnitType::ZRX_32_TOVEMARK, 32, 32, 12, 12, 1},
    {"ZRX-16-Unit", nZRXUnitType::ZRX_16_DUNMOLE, 16, 16, 8, 8, 1},
};
} // namespace

// clang-format off
cDiscoveryObjectBase::sTransition const cDiscoveryObjectBase::FSM[NUMBER_OF_STATES][NUMBER_OF_EVENTS] = {
    /* 0 finding the box          */ {{2, 3},   {1, 0},   {0, 1}},
    /* 1 waiting to retry         */ {{1, 1},   {1, 1},   {0, 2}},
    /* 2 asked type               */ {{3, 5},   {2, 4},   {2, 1}},
    /* 3 asked name               */ {{4, 7},   {3, 6},   {3, 1}},
    /* 4 asked network settings   */ {{5, 9},   {4, 8},   {4, 1}},
    /* 5 asked LPC version        */ {{6, 11},  {5, 10},  {5, 1}},
    /* 6 asked DIP switches       */ {{7, 13},  {6, 12},  {6, 1}},
    /* 7 asked expansion module   */ {{8, 15},  {7, 14},  {7, 1}},
    /* 8 asked IP and MAC         */ {{9, 17},  {8, 16},  {8, 1}},
    /* 9 asked boot status        */ {{10, 19}, {9, 18},  {9, 1}},
    /* 10 finished                */ {{10, 1},  {10, 1},  {10, 1}},
};
// clang-format on

cDiscoveryObjectBase::cDiscoveryObjectBase(char const* name, char const* unitName, char const* identificationObjectName,
                                           UWORD numberOfParameters, UBYTE maxAttempts)
    : cNetObject(name, numberOfParameters, true, false), mMaxAttempts(maxAttempts),
      mEnquiryTimeLimit(2u * maxAttempts * DISCOVERY_RETRY_TICKS)
{
    // The host part is kept whole (a cut host name would address another unit).
    CopyCut(mUnitPrefix, MAX_OBJECT_NAME_LENGTH + 1, unitName);
    // An empty unit name gets no slash, so the object is then looked up by its bare name.
    // mUnitPrefix needs MAX_OBJECT_NAME_LENGTH + 2 bytes, for the name, the slash and the NUL.
    if (mUnitPrefix[0])
        strcat(mUnitPrefix, "/");
    CopyCut(mIdentificationObjectName, sizeof(mIdentificationObjectName), identificationObjectName);
    // This first find is not counted in mAttemptsMade; ActionTick counts its retries there.
    FindVBBoxIdentification();
}

cDiscoveryObjectBase::~cDiscoveryObjectBase() { Unregister(); }

// ---------------------------------------------------------------------------------------
// Sending.

void cDiscoveryObjectBase::FindVBBoxIdentification()
{
    // The path is the unit prefix followed by the object name: unit "A" and object "Id" give
    // "A/Id", sent as 5 bytes because the NUL goes along.
    char path[MAX_PATH_LENGTH + 1];
    snprintf(path, sizeof(path), "%s%s", mUnitPrefix, mIdentificationObjectName);
    mRequest.mConnectionId = LOCAL_CONNECTION_ID;
    mRequest.mDestination = REGISTRY_HANDLE;
    mRequest.mSource = GetHandle();
    mRequest.mMethod = M_REG_FIND_OBJECT;
    mRequest.SetLength(static_cast<UWORD>(strlen(path) + 1));
    mRequest.SetDataBufferString(path, 0);
    SyscallSendMessage(mRequest);
}

void cDiscoveryObjectBase::SendToBox(UWORD method)
{
    // mRequest is shared by all questions and last carried the path of the find, so its length has
    // to be cleared.
    mRequest.SetLength(0);
    SendToBox(mRequest, method);
}

void cDiscoveryObjectBase::SendToBox(cTWNetMessage& message, UWORD method)
{
    // The connection and handle come from StoreVBBoxId, so questions make sense only after the
    // find was answered.
    message.mConnectionId = mBoxConnectionId;
    message.mDestination = mBoxHandle;
    message.mSource = GetHandle();
    message.mMethod = method;
    SyscallSendMessage(message);
}

// There is a single slot, with 0 for nothing pending; a second call before the tick replaces the
// first method.
void cDiscoveryObjectBase::ScheduleResend(UWORD method)
{
    // Asked again on the next tick: a unit that keeps failing is asked once per tick at most.
    mPendingResend = method;
}

void cDiscoveryObjectBase::FindUnitType() { SendToBox(METHOD_UNIT_TYPE); }
void cDiscoveryObjectBase::FindUnitName() { SendToBox(METHOD_UNIT_NAME); }
// Sends the name question, because the version was already read from the type text; the reply is
// what the "asked name" state waits for.
void cDiscoveryObjectBase::CheckFirmwareVersion() { SendToBox(METHOD_UNIT_NAME); }
void cDiscoveryObjectBase::FindNetworkSettings() { SendToBox(METHOD_NETWORK_SETTINGS); }
void cDiscoveryObjectBase::FindBootStatus() { SendToBox(METHOD_BOOT_STATUS); }
void cDiscoveryObjectBase::FindLPCVersion() { SendToBox(METHOD_LPC_VERSION); }
void cDiscoveryObjectBase::FindDIPSwitchSettings() { SendToBox(METHOD_DIP_SWITCHES); }

void cDiscoveryObjectBase::FindExpansionModuleType()
{
    if (mFirmwareMajor == 1 && mFirmwareMinor == 0) {
        // Firmware 1.0 has no expansion module question: the answer is "unknown".
        UBYTE const unknown = EXPANSION_MODULE_UNKNOWN;
        FeedMadeUpReply(&unknown, 1);
        return;
    }
    SendToBox(METHOD_EXPANSION_MODULE_TYPE);
}

void cDiscoveryObjectBase::FindIPAndMACAddresses() { SendToBox(METHOD_IP_AND_MAC); }

bool cDiscoveryObjectBase::OldFirmwareWithoutIPAndMAC() const
{
    return mFirmwareMajor == 1 && (mFirmwareMinor == 0 || mFirmwareMinor == 1);
}

// Stands in for an answer the unit cannot give, and goes straight to ProcessEvent without the
// sender and length checks. With firmware 1.0 two of these nest: the DIP switch reply leads to a
// made-up "unknown" module, that to an empty address reply, and that to the boot status question,
// all within one call.
void cDiscoveryObjectBase::FeedMadeUpReply(UBYTE const* data, UWORD length)
{
    cTWNetMessage reply(length);
    reply.mConnectionId = mBoxConnectionId;
    reply.mDestination = GetHandle();
    reply.mSource = mBoxHandle;
    reply.mMethod = M_REPLY_OK;
    for (UWORD i = 0; i < length; ++i)
        reply.SetDataBufferUBYTE(data[i], i);
    ProcessEvent(EVENT_REPLY_OK, reply);
}

void cDiscoveryObjectBase::SetUnitName(char const* name)
{
    CopyCut(mUnitName, sizeof(mUnitName), name);
    if (!mBoxFound)
        TRACE_ERR("\"%s\": unit name set before \"%s\" was found", GetName(), mIdentificationObjectName);
    cTWNetMessage m(UNIT_NAME_MESSAGE_LENGTH);
    // The zeros pad the name and terminate it, as the copy below leaves out the NUL. The size of
    // mUnitName must keep its text within UNIT_NAME_MESSAGE_LENGTH.
    memset(m.GetDataBuffer(), 0, UNIT_NAME_MESSAGE_LENGTH);
    memcpy(m.GetDataBuffer(), mUnitName, strlen(mUnitName));
    SendToBox(m, METHOD_SET_UNIT_NAME);
}

void cDiscoveryObjectBase::SetNetworkSettings(bool DHCP, char const* IP, char const* Subnet, char const* Gateway,
                                              char const* DNS1, char const* DNS2)
{
    // Each field keeps 15 characters at most, so no address can run into the next field.
    mDHCP = DHCP;
    CopyCut(mIPAddress, sizeof(mIPAddress), IP);
    CopyCut(mSubnetMask, sizeof(mSubnetMask), Subnet);
    CopyCut(mGateway, sizeof(mGateway), Gateway);
    CopyCut(mDNS1, sizeof(mDNS1), DNS1);
    CopyCut(mDNS2, sizeof(mDNS2), DNS2);
    if (!mBoxFound)
        TRACE_ERR("\"%s\": network settings set before \"%s\" was found", GetName(), mIdentificationObjectName);

    cTWNetMessage m(NETWORK_SETTINGS_BLOCK_LENGTH);
    UBYTE* block = m.GetDataBuffer();
    // Fields are padded with spaces, which StoreNetworkSettings strips again when it reads such a
    // block. Byte 0 is the DHCP flag, so the gateway, field 2, starts at 1 + 2 *
    // NETWORK_SETTINGS_FIELD_WIDTH.
    memset(block, ' ', NETWORK_SETTINGS_BLOCK_LENGTH);
    block[0] = DHCP ? 1 : 0;
    char const* fields[5] = {mIPAddress, mSubnetMask, mGateway, mDNS1, mDNS2};
    for (int f = 0; f < 5; ++f)
        memcpy(block + 1 + f * NETWORK_SETTINGS_FIELD_WIDTH, fields[f], strlen(fields[f]));
    SendToBox(m, METHOD_SET_NETWORK_SETTINGS);
}

void cDiscoveryObjectBase::RequestSyncFS() { SendToBox(METHOD_SYNC_FILE_SYSTEM); }

void cDiscoveryObjectBase::RequestReboot() { SendToBox(METHOD_REBOOT); }

// ---------------------------------------------------------------------------------------
// Receiving.

bool cDiscoveryObjectBase::IsFromExpectedPeer(cTWNetMessage const& message) const
{
    // Only the handle is compared, because the box's connection is not known until StoreVBBoxId
    // takes it from this very reply.
    if (mState == STATE_FINDING_BOX)
        return message.mSource == REGISTRY_HANDLE;
    // After a timeout mBoxFound is false again, so a late answer from the box no longer passes and
    // cannot alter the stored values.
    if (mBoxFound)
        return message.mConnectionId == mBoxConnectionId && message.mSource == mBoxHandle;
    // Waiting to retry (or finished without a box): a late answer to a find is still the
    // registry's; it runs into the table's error action.
    return message.mSource == REGISTRY_HANDLE;
}

// The Store methods read at fixed offsets without checking, so the minimum length for each state
// has to cover what its Store method reads.
bool cDiscoveryObjectBase::ReplyLongEnough(cTWNetMessage const& reply) const
{
    int const length = reply.GetLength();
    switch (mState) {
    case STATE_FINDING_BOX:
        return length >= 2;
    case STATE_ASKED_NAME:
        return length >= UNIT_NAME_MESSAGE_LENGTH;
    case STATE_ASKED_NETWORK_SETTINGS:
        return length >= NETWORK_SETTINGS_BLOCK_LENGTH;
    case STATE_ASKED_DIP_SWITCHES:
        return length >= 4;
    case STATE_ASKED_EXPANSION_MODULE:
    case STATE_ASKED_BOOT_STATUS:
        return length >= 1;
    // An empty reply is a valid answer meaning no addresses; anything between empty and full
    // length is refused.
    case STATE_ASKED_IP_AND_MAC:
        return length == 0 || length >= IP_AND_MAC_REPLY_LENGTH;
    default:
        // Texts of no fixed width (type, processor version) are read within their length;
        // the table itself handles replies in the other states.
        return true;
    }
}

void cDiscoveryObjectBase::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod != M_REPLY_OK && message.mMethod != M_REPLY_FAIL) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    if (!IsFromExpectedPeer(message)) {
        TRACE_ERR("\"%s\": reply from an unexpected sender (connection %d, handle %d) ignored in state %d", GetName(),
                  message.mConnectionId, message.mSource, mState);
        return;
    }
    // A failure reply is exempt, since the actions for it read no data. A short reply leaves the
    // state as it is, so the same question still counts as open.
    if (message.mMethod == M_REPLY_OK && !ReplyLongEnough(message)) {
        TRACE_ERR("\"%s\": short reply (%d bytes) ignored in state %d", GetName(), message.GetLength(), mState);
        return;
    }
    ProcessEvent(message.mMethod == M_REPLY_OK ? EVENT_REPLY_OK : EVENT_REPLY_FAIL, message);
}

void cDiscoveryObjectBase::ProcessEvent(int event, cTWNetMessage const& message)
{
    if (mState < 0 || mState >= NUMBER_OF_STATES || event < 0 || event >= NUMBER_OF_EVENTS) {
        TRACE_ERR("\"%s\": event %d in state %d out of the table", GetName(), event, mState);
        return;
    }
    // The new state is set before the action runs, because an action may feed a made-up reply that
    // calls ProcessEvent again. That inner call must see the new state, and nothing may touch
    // mState after RunAction.
    sTransition const t = FSM[mState][event];
    mState = t.nextState;
    RunAction(t.action, message);
}

// From 3 up, odd actions store a good reply and go on to the next step, and even ones deal with a
// refused question. Storing comes first, since the box's address and the firmware version decide
// what is sent next.
void cDiscoveryObjectBase::RunAction(int action, cTWNetMessage const& message)
{
    switch (action) {
    // Action 0 needs no work because the table has moved to the waiting state, where ActionTick
    // counts down to the next find. The others keep their state and ask nothing, so a later good
    // reply or the time limit moves the enquiry on.
    case 0:
    case 6:
    case 8:
    case 10:
    case 18:
        break;
    case 1:
        TRACE_ERR("ACTION_ERROR");
        break;
    case 2:
        FindVBBoxIdentification();
        break;
    case 3:
        StoreVBBoxId(message);
        FindUnitType();
        break;
    case 4:
        ScheduleResend(METHOD_UNIT_TYPE);
        break;
    case 5:
        StoreUnitType(message);
        CheckFirmwareVersion();
        break;
    case 7:
        StoreUnitName(message);
        FindNetworkSettings();
        break;
    case 9:
        StoreNetworkSettings(message);
        FindLPCVersion();
        break;
    case 11:
        StoreLPCVersion(message);
        FindDIPSwitchSettings();
        break;
    case 12:
        ScheduleResend(METHOD_DIP_SWITCHES);
        break;
    case 13:
        StoreDIPSwitchSettings(message);
        FindExpansionModuleType();
        break;
    case 14:
        if (mFirmwareMajor == 1 && mFirmwareMinor == 0)
            FindExpansionModuleType();
        else
            ScheduleResend(METHOD_EXPANSION_MODULE_TYPE);
        break;
    case 15:
        StoreExpansionModuleType(message);
        // Firmware 1.1 is asked for its module but not for its addresses; the empty reply clears
        // both address texts and leads on to the boot status.
        if (OldFirmwareWithoutIPAndMAC())
            FeedMadeUpReply(nullptr, 0);
        else
            FindIPAndMACAddresses();
        break;
    case 16:
        if (OldFirmwareWithoutIPAndMAC())
            FeedMadeUpReply(nullptr, 0);
        else
            ScheduleResend(METHOD_IP_AND_MAC);
        break;
    case 17:
        StoreIPAndMACAddresses(message);
        FindBootStatus();
        break;
    case 19:
        StoreBootStatus(message);
        CreateAssignmentsAfterStoreBootStatus();
        break;
    default:
        TRACE_ERR("Unhandle action in VB identification object, %d", action);
        break;
    }
}

void cDiscoveryObjectBase::ActionTick()
{
    if (mState == STATE_FINISHED)
        return;
    ++mTicksElapsed;
    // Tested before anything else, so the limit holds in every unfinished state. It is twice the
    // attempts times the retry ticks: 3 attempts allow 6 * DISCOVERY_RETRY_TICKS ticks.
    if (mEnquiryTimeLimit && mTicksElapsed >= mEnquiryTimeLimit) {
        TRACE_ERR("\"%s\": no complete answer from \"%s%s\" within %u ticks (state %d): %s", GetName(), mUnitPrefix,
                  mIdentificationObjectName, mEnquiryTimeLimit, mState,
                  qPrintable(UnableToConnectTimedOutText(QString::fromLatin1(mUnitPrefix).remove('/'))));
        mTimedOut = true;
        mBoxFound = false;
        mPendingResend = 0;
        // The state is final before Finish runs, so whoever is told of the end reads a finished
        // state.
        mState = STATE_FINISHED;
        Finish();
        return;
    }
    if (mPendingResend) {
        UWORD const method = mPendingResend;
        mPendingResend = 0;
        ++mResendsMade;
        SendToBox(method);
    }
    if (mState != STATE_WAITING_TO_RETRY)
        return;
    // Tested before the countdown, so a refusal of the last retry ends the enquiry on the next
    // tick without another wait. Counting from 0, a maximum of 2 allows three finds: the
    // constructor's and two retries.
    if (mAttemptsMade >= mMaxAttempts) {
        mState = STATE_FINISHED;
        Finish();
        return;
    }
    if (mRetryCountdown > 0 && --mRetryCountdown == 0) {
        // Reloaded now for the next wait; the countdown runs only in the waiting state, and at 0
        // it would never fire.
        mRetryCountdown = DISCOVERY_RETRY_TICKS;
        cTWNetMessage none;
        ProcessEvent(EVENT_RETRY, none);
        ++mAttemptsMade;
    }
}

void cDiscoveryObjectBase::Finish()
{
    if (mCompleteCalled)
        return;
    // Set before the call, so a callback that leads back here cannot report the end twice.
    mCompleteCalled = true;
    InitialEnquiryComplete();
}

// ---------------------------------------------------------------------------------------
// Keeping the answers.

void cDiscoveryObjectBase::StoreVBBoxId(cTWNetMessage const& reply)
{
    // The connection is the one the reply came over, while the handle is the first word of its
    // data; the reply's own source is the registry.
    mBoxConnectionId = reply.mConnectionId;
    mBoxHandle = reply.GetDataBufferUWORD(0);
    mBoxFound = true;
}

void cDiscoveryObjectBase::StoreUnitType(cTWNetMessage const& reply)
{
    CopyBoundedText(mUnitTypeText, sizeof(mUnitTypeText), reply.GetDataBuffer(), reply.GetLength());
    for (auto const& row : kUnitTypes) {
        if (strncmp(mUnitTypeText, row.text, 11) == 0) {
            mUnitType = row.type;
            mNumberOfInputs = row.inputs;
            mNumberOfMixes = row.mixes;
            mNumberOfLocalOutputs = row.localOutputs;
            mNumberOfMicPres = row.micPres;
            mNumberOfPlaybackSlots = row.playbackSlots;
            break;
        }
    }
    // The last "V" is taken as the start of the version. Without one the version fields keep their
    // earlier values, and an unlisted type likewise leaves the unit type and counts alone.
    char const* v = strrchr(mUnitTypeText, 'V');
    if (!v)
        return;
    CopyCut(mVersionText, sizeof(mVersionText), v);
    size_t const n = strlen(v);
    // "V1.31": major after the "V", minor three places after it, then a letter or the patch.
    mFirmwareMajor = n > 1 ? DigitValue(v[1]) : 0;
    // "V1.31" gives major 1, minor 3 and patch 1; "V1.0b" gives 1, 0 and the letter b. Each number
    // is a single digit, and a character that is not a digit counts as 0.
    mFirmwareMinor = n > 3 ? DigitValue(v[3]) : 0;
    // The cast matters because isalpha is undefined for negative values, which a byte above 127
    // becomes where char is signed.
    if (n > 4 && isalpha(static_cast<unsigned char>(v[4]))) {
        mVersionLetter = v[4];
        mVersionLetterFlag = true;
    } else {
        mFirmwarePatch = n > 4 ? DigitValue(v[4]) : 0;
    }
}

void cDiscoveryObjectBase::StoreUnitName(cTWNetMessage const& reply)
{
    // Reads up to 16 bytes, so UNIT_NAME_MESSAGE_LENGTH, the minimum checked on arrival, must not
    // fall below 16.
    CopyBoundedText(mUnitName, sizeof(mUnitName), reply.GetDataBuffer(), 16);
}

void cDiscoveryObjectBase::StoreNetworkSettings(cTWNetMessage const& reply)
{
    UBYTE const* block = reply.GetDataBuffer();
    mDHCP = block[0] != 0;
    char* fields[5] = {mIPAddress, mSubnetMask, mGateway, mDNS1, mDNS2};
    for (int f = 0; f < 5; ++f) {
        char* field = fields[f];
        CopyBoundedText(field, NETWORK_SETTINGS_FIELD_WIDTH, block + 1 + f * NETWORK_SETTINGS_FIELD_WIDTH,
                        NETWORK_SETTINGS_FIELD_WIDTH - 1);
        // Strips the padding from the end; a field of spaces alone becomes empty.
        size_t n = strlen(field);
        while (n > 0 && field[n - 1] == ' ')
            field[--n] = 0;
    }
}

void cDiscoveryObjectBase::StoreLPCVersion(cTWNetMessage const& reply)
{
    CopyBoundedText(mLPCVersion, sizeof(mLPCVersion), reply.GetDataBuffer(), reply.GetLength());
}

void cDiscoveryObjectBase::StoreDIPSwitchSettings(cTWNetMessage const& reply)
{
    // A reply of 5 bytes counts as four switches; the last two then keep their earlier values.
    int const switches = reply.GetLength() >= 6 ? 6 : 4;
    for (int i = 0; i < switches; ++i)
        mDIPSwitches[i] = UBYTEToBool(reply.GetDataBufferUBYTE(i));
}

void cDiscoveryObjectBase::StoreExpansionModuleType(cTWNetMessage const& reply)
{
    mExpansionModuleType = reply.GetDataBufferUBYTE(0);
}

void cDiscoveryObjectBase::StoreIPAndMACAddresses(cTWNetMessage const& reply)
{
    // Reached with the empty reply, real or made up; texts from an earlier answer must not remain.
    if (reply.GetLength() < IP_AND_MAC_REPLY_LENGTH) {
        mActualIPAddress[0] = 0;
        mMACAddress[0] = 0;
        return;
    }
    CopyBoundedText(mActualIPAddress, sizeof(mActualIPAddress), reply.GetDataBuffer(), 16);
    // The second text starts at byte 16 and takes 17 characters, six pairs of digits with five
    // separators, so a full reply needs at least 33 bytes.
    CopyBoundedText(mMACAddress, sizeof(mMACAddress), reply.GetDataBuffer() + 16, 17);
}

void cDiscoveryObjectBase::StoreBootStatus(cTWNetMessage const& reply) { mBootStatus = reply.GetDataBufferUBYTE(0); }

// The table has already set the finished state when this runs, so ActionTick no longer counts and
// only the report is left.
void cDiscoveryObjectBase::CreateAssignmentsAfterStoreBootStatus() { Finish(); }

// ---------------------------------------------------------------------------------------

cDiscoveryObject::cDiscoveryObject(QString unitPath, int retries, char const* name)
    : QObject(nullptr),
      cDiscoveryObjectBase(name, unitPath.toLatin1().constData(), BOX_IDENTIFICATION_OBJECT_NAME, 0,
                           static_cast<UBYTE>(retries >= 1 ? std::min(retries, 255)
                                                           : DEFAULT_MAX_NUMBER_OF_DISCOVERY_RETRIES)),
      mUnitPath(unitPath)
{
}

// Also called here, ahead of the base destructor, because by then this class's overrides are gone
// and virtual calls would no longer reach them.
cDiscoveryObject::~cDiscoveryObject() { Unregister(); }

// Emitted after success and failure alike; a receiver tells them apart by EnquiryFailureText,
// which is empty on success.
void cDiscoveryObject::InitialEnquiryComplete() { emit InitialEnquiryCompleteSignal(); }

void cDiscoveryObject::UnregisterAndDeleteLater()
{
    // Unregistering takes effect at once, while the deletion waits for the event loop of the
    // object's thread. That lets a slot connected to the completion signal call this without
    // destroying the object that is still emitting.
    Unregister();
    deleteLater();
}

// Gives the same text when the retries ran out as when the time limit passed, and also while the
// enquiry is still running, so ask only after the completion signal.
QString cDiscoveryObject::EnquiryFailureText() const
{
    if (GetState() == STATE_FINISHED && IsBoxFound())
        return QString();
    return UnableToConnectTimedOutText(mUnitPath);
}
