/*
 * Hands out the custom-controller configuration over TWNet messages and replaces it with uploaded
 * ones. EntrypointMessage passes a message to its handler, and the handlers that give out or store
 * the configuration first look up the sender's connection and handle in mAuthenticatedClients,
 * which AuthenticatePart2 fills once Authenticate has issued a salt. An upload goes part by part
 * into a temporary file that is renamed over the real one, after which runners and sync clients
 * are told to refresh. Configuration replies and scene changes are passed to mReplyWorker, and
 * ActionTick drives everything that waits for time to pass. ConnectionTerminated clears what was
 * kept under a connection id.
 */
#include "CustomController/Global/ConfigManager.h"

#include "CustomController/Global/ConfigFileFormat.h"
#include "CustomController/Global/ConfigManagerVersion.h"
#include "CustomController/Global/ReplyWorkerThread.h"
#include "CustomController/Global/SecondaryUnitAuthenticator.h"
#include "CustomController/Global/UserListServer.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace CustomController {

namespace {

constexpr int MAX_MESSAGE_LENGTH = MAX_MESSAGE_DATA_LENGTH;

// Shared by the whole process: SetFirstLoginDelayTicks stores it and NoteLoginRefused reads it at
// each counted refusal, so a new value leaves delays already running as they are.
std::atomic<ULONG> gFirstLoginDelayTicks{cConfigManager::FIRST_LOGIN_DELAY_TICKS};

// Refusals are looked through for expiry once a second, not on every tick.
constexpr ULONG LOGIN_REFUSAL_SWEEP_TICKS = 50;

// Bytes that the (name, parameter) entries of a name/parameter message take.
int ObjectListLength(cConfigManager::ObjectList const& objects)
{
    // Per entry: the name, its terminating zero and a 16-bit parameter, so "Gain" takes 4 + 1 + 2
    // = 7 bytes. The four bytes in front of the entries are not counted; callers add them.
    int length = 0;
    for (auto const& entry : objects)
        length += static_cast<int>(entry.first.size()) + 1 + 2;
    return length;
}

// Layout from offset: mapping word, number of entries, then each name with its zero followed by
// its parameter. The message must already have been given a length of at least offset + 4 +
// ObjectListLength(objects). The additions here must stay in step with ObjectListLength, or the
// entries would no longer fit the length that was set.
void WriteObjectList(cTWNetMessage& message, int offset, UWORD mappingWord, cConfigManager::ObjectList const& objects)
{
    message.SetDataBufferUWORD(mappingWord, offset);
    message.SetDataBufferUWORD(static_cast<UWORD>(objects.size()), offset + 2);
    offset += 4;
    for (auto const& entry : objects) {
        message.SetDataBufferString(entry.first.c_str(), offset);
        offset += static_cast<int>(entry.first.size()) + 1;
        message.SetDataBufferUWORD(entry.second, offset);
        offset += 2;
    }
}

} // namespace

cConfigManager::cConfigManager(UWORD initialSceneNumber, QString const& configFilePath, QMutex* configFileMutex)
    : cNetObject(CONFIG_MANAGER_NAME, NUMBER_OF_PARAMETERS, true, false), mCurrentSceneNumber(initialSceneNumber),
      mConfigFilePath(configFilePath), mConfigFileMutex(configFileMutex)
{
    // The worker gets the same file path and mutex as this object, because both sides use the
    // configuration file.
    mReplyWorker = new cReplyWorkerThread(initialSceneNumber, configFilePath, configFileMutex);
    mReplyWorker->start(QThread::InheritPriority);
    // Done before the user list server is created with a pointer to this object, so mAllowUserList
    // already has its value by then.
    CheckForAllowUserLists();
    mUserListServer = new cUserListServer(USER_LIST_SERVER_NAME, this);
    mManagerVersion = new cConfigManagerVersion(MANAGER_VERSION_NAME);
}

cConfigManager::~cConfigManager()
{
    // Comes first because the message handlers use mReplyWorker without a null check; the object
    // has to be out of the registry before its helpers are deleted.
    Unregister();
    delete mReplyWorker;
    mReplyWorker = nullptr;
    delete mUserListServer;
    mUserListServer = nullptr;
    delete mManagerVersion;
    mManagerVersion = nullptr;
    DeleteAllAuthenticators();
    // Closes without removing: the temporary file of an unfinished upload stays on disk until the
    // next CreateTempFile deletes it.
    mTempFile.close();
}

// Messages that carry a new parameter value (the PARAM_ cases) arrive by the same way as requests.
// Whatever is not listed belongs to the base class, so a new method needs a case here to be seen
// at all.
void cConfigManager::EntrypointMessage(cTWNetMessage& message)
{
    switch (message.mMethod) {
    case M_GET_RUNNER_CONFIG: ReplyToGetRunnerConfig(message); break;
    case M_GET_FULL_CONFIG: ReplyToGetFullConfig(message); break;
    case M_STORE_CONFIG: StoreConfig(message); break;
    case M_REQUEST_NAME_PARAM: ReplyToRequestNameParam(message); break;
    case M_AUTHENTICATE: Authenticate(message); break;
    case M_FORGET_NAME_PARAM: ForgetNameParam(message); break;
    case M_ADD_SYNC_CLIENT:
        // A client that is not logged in is left off the list without any reply.
        if (Authenticated(message.mConnectionId, message.mSource))
            AddSyncClientToInformList(message.mConnectionId, message.mSource);
        break;
    case M_AUTHENTICATE_PART2: AuthenticatePart2(message); break;
    case M_GET_RUNNER_LOGIN_TOKEN: GetRunnerLoginToken(message); break;
    case M_SET_RUNNER_LOGIN_TOKEN: SetRunnerLoginToken(message); break;
    case M_AUTHENTICATE_BY_TOKEN: AuthenticateByToken(message); break;
    case M_ADD_RUNNER_TO_INFORM_LIST: AddRunnerToInformList(message); break;
    case PARAM_LAST_SCENE_RECALLED: LastSceneRecalledChanged(message); break;
    case PARAM_SCENE_HEADER_CHANGED: SceneHeaderChanged(message); break;
    default: cNetObject::EntrypointMessage(message); break;
    }
}

// Fifty ticks make a second, so one tick is 20 ms; mTickCount is the clock for the login delays.
void cConfigManager::ActionTick()
{
    ++mTickCount;
    TokenStoreTick();
    if (mTickCount % LOGIN_REFUSAL_SWEEP_TICKS == 0)
        ForgetOldLoginRefusals();
    if (mSceneChangePending) {
        // The counter rises by one per tick, so the change is handed on one tick after it has
        // reached SCENE_CHANGE_QUIET_TICKS. With a value of 3, three ticks count 0 to 3 and the
        // fourth hands it on.
        if (mSceneChangeTicks == SCENE_CHANGE_QUIET_TICKS) {
            mSceneChangePending = false;
            // Must go back to zero here, since LastSceneRecalledChanged only sets the flag when no
            // change is pending and relies on the count starting from zero.
            mSceneChangeTicks = 0;
            HandOnSceneChange(GetSceneName(mCurrentSceneNumber));
            // The authenticator clean-up is left out on this tick and happens on the next one.
            return;
        }
        ++mSceneChangeTicks;
    }
    CleanUpAuthenticators();
}

void cConfigManager::ConnectionTerminated(UWORD connectionId, bool lostComms)
{
    RemoveRunnerFromInformList(connectionId);
    RemoveSyncClientFromInformList(connectionId);
    RemoveConnectionFromAuthenticationLookup(connectionId);
    // A salt or a path subscription of a closed connection would otherwise serve whichever
    // peer gets that connection id next.
    for (auto it = mPendingSalts.begin(); it != mPendingSalts.end();)
        it = it->first.first == connectionId ? mPendingSalts.erase(it) : std::next(it);
    for (auto it = mParamChangeInformList.begin(); it != mParamChangeInformList.end();)
        it = it->mConnectionId == connectionId ? mParamChangeInformList.erase(it) : std::next(it);
    // The refusals stay: they belong to the peer's address, not to this connection.
    mReplyWorker->ForgetConnection(connectionId);
    // The idle state is stored as NO_CONNECTION, so it is ruled out before the ids are compared.
    // Without this clean-up the upload slot would stay taken and every later upload would be
    // answered with STATUS_UPLOAD_IN_PROGRESS.
    if (mUploadConnectionId != NO_CONNECTION && mUploadConnectionId == connectionId)
        AbandonUpload();
    cNetObject::ConnectionTerminated(connectionId, lostComms);
}

// Gives a newly interested object the present value at once, as the same single byte that
// UpdatedConfigFile sends later when a new file is in place.
void cConfigManager::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    if (sourceMethod != PARAM_CONFIG_FILE_EXISTS) {
        TRACE_ERR("No matching method at this level.");
        return;
    }
    Outgoing(connectionId, handle, destinationMethod, 1).SetDataBufferUBYTE(HasConfigFile() ? 1 : 0, 0);
    SyscallSendMessage(mReply);
}

// Leaving delayed false makes StoreConfig send the final status itself. If it were set to true,
// the upload would stay reserved until SendDelayedFinalStatusMessage is called.
bool cConfigManager::ParseNewConfig(bool& delayed)
{
    CheckForAllowUserLists();
    delayed = false;
    return true;
}

// --- Replies ---------------------------------------------------------------------------------

cTWNetMessage& cConfigManager::Outgoing(UWORD connectionId, UWORD handle, UWORD method, int length)
{
    // There is one mReply for all answers, and the returned reference is that same object. A
    // message must be sent or handed over before the next call, which overwrites its header, and
    // data is written only after the length has been set here.
    mReply.mConnectionId = connectionId;
    mReply.mDestination = handle;
    mReply.mSource = GetHandle();
    mReply.mMethod = method;
    mReply.SetLength(static_cast<UWORD>(length));
    return mReply;
}

void cConfigManager::SendReply(cTWNetMessage const& request, UWORD method)
{
    Outgoing(request.mConnectionId, request.mSource, method, 0);
    SyscallSendMessage(mReply);
}

void cConfigManager::ReplyToGetFullConfig(cTWNetMessage const& message)
{
    // The login is checked before the length, so a stranger's request gets the plain failure
    // whatever it contains.
    if (!Authenticated(message.mConnectionId, message.mSource)) {
        SendReply(message, M_REPLY_FAIL);
        return;
    }
    if (message.GetLength() != 0) {
        TRACE_ERR("Unexpected message size");
        SendReply(message, M_REPLY_FAIL);
        return;
    }
    // The worker keeps a copy and sends the parts from it.
    mReplyWorker->AddFullReplyToQueue(Outgoing(message.mConnectionId, message.mSource, M_REPLY_OK, 0));
}

// The request is one byte of device type, a 16-bit count and that many 16-bit resource ids: three
// ids make 2 * 3 + 3 = 9 bytes. A count of zero with exactly 3 bytes is valid and gives an empty
// set.
void cConfigManager::ReplyToGetRunnerConfig(cTWNetMessage const& message)
{
    ClientKey const key(message.mConnectionId, message.mSource);
    auto const login = mAuthenticatedClients.find(key);
    if (login == mAuthenticatedClients.end()) {
        SendReply(message, M_REPLY_FAIL);
        return;
    }
    int const length = message.GetLength();
    // The tests run from left to right: the count may be read only once bytes 0 to 2 are known to
    // be there.
    if (length <= 2 || !message.HasBytes(0, 3) || length != 2 * message.GetDataBufferUWORD(1) + 3) {
        TRACE_ERR("Unexpected message size");
        SendReply(message, M_REPLY_FAIL);
        return;
    }
    UBYTE const deviceType = message.GetDataBufferUBYTE(0);
    int const count = message.GetDataBufferUWORD(1);
    // A set, so an id that the runner lists twice is asked for once.
    std::set<int> resourceIds;
    for (int i = 0; i < count; ++i)
        resourceIds.insert(message.GetDataBufferUWORD(3 + 2 * i));
    std::string const userName = UserName(login->second);

    mReplyWorker->AddRunnerReplyToQueue(Outgoing(message.mConnectionId, message.mSource, M_REPLY_OK, 0), deviceType,
                                        userName, resourceIds);
    // Fetching a configuration also signs the runner up for M_CONFIG_UPDATED, with no separate
    // request needed.
    AddRunnerToInformList(message.mConnectionId, message.mSource, deviceType, userName);
}

// --- Upload ----------------------------------------------------------------------------------

void cConfigManager::StoreConfig(cTWNetMessage const& message)
{
    // One message carries one part: its number, the number of the last part, then the data. Parts
    // count from 0, so lastPart 2 means three messages, each answered with a progress message, and
    // the final status after the third. Only one upload runs at a time, owned by the connection
    // and handle that sent part 0.
    UWORD const connectionId = message.mConnectionId;
    UWORD const handle = message.mSource;
    // Decides whether a malformed message ends the running upload: only its owner can spoil it,
    // while another client just gets the error status.
    bool const fromOwner = mUploadConnectionId != NO_CONNECTION && connectionId == mUploadConnectionId &&
                           handle == mUploadHandle;
    if (!Authenticated(connectionId, handle)) {
        SendStatusMessage(STATUS_NOT_AUTHENTICATED, connectionId, handle);
        return;
    }
    if (!message.HasBytes(0, 4)) {
        TRACE_ERR("Unexpected message size %d for an upload part", message.GetLength());
        if (fromOwner)
            AbandonUpload();
        SendStatusMessage(STATUS_SEQUENCE_ERROR, connectionId, handle);
        return;
    }
    UWORD const part = message.GetDataBufferUWORD(0);
    UWORD const lastPart = message.GetDataBufferUWORD(2);

    if (part == 0) {
        // Applies to the owner as well: a second part 0 is refused and the running upload goes on
        // untouched.
        if (mUploadConnectionId != NO_CONNECTION) {
            SendStatusMessage(STATUS_UPLOAD_IN_PROGRESS, connectionId, handle);
            return;
        }
        // Every part but the last is full, so this many parts cannot stay within the limit.
        if (qint64(lastPart) * CONFIG_PART_SIZE >= MAX_CONFIG_FILE_SIZE) {
            TRACE_ERR("Upload of %d parts refused: the file would be larger than %d bytes", int(lastPart) + 1,
                      MAX_CONFIG_FILE_SIZE);
            SendStatusMessage(STATUS_SEQUENCE_ERROR, connectionId, handle);
            return;
        }
        if (!CreateTempFile()) {
            SendStatusMessage(STATUS_FILE_ERROR, connectionId, handle);
            return;
        }
        // The slot is taken only after the temporary file is open, so a file error leaves it free
        // for the next attempt.
        mUploadConnectionId = connectionId;
        mUploadHandle = handle;
        mUploadNextPart = 0;
        mUploadLastPart = lastPart;
        mUploadBytes = 0;
    } else if (mUploadConnectionId == NO_CONNECTION) {
        // Parts still on their way after an upload was abandoned end up here. They are dropped
        // without a status, as the sender was already told when the upload ended.
        TRACE_ERR("Received unexpected sequence number %d", part);
        return;
    }
    // Later parts from anyone but the owner are ignored, so they cannot disturb the order the
    // owner is keeping.
    if (connectionId != mUploadConnectionId || handle != mUploadHandle) {
        TRACE_ERR("Received unexpected data from connection %d, source %d", connectionId, handle);
        return;
    }
    if (!mTempFile.isOpen()) {
        TRACE_ERR("Temp file not open");
        AbandonUpload();
        SendStatusMessage(STATUS_FILE_ERROR, connectionId, handle);
        return;
    }
    // A part out of turn, or one that changes the announced length, would leave a file with
    // holes or a tail that nobody meant: the upload ends there.
    if (part > lastPart || part != mUploadNextPart || lastPart != mUploadLastPart) {
        if (part > lastPart)
            TRACE_ERR("Unexpected sequence number %d %d", part, lastPart);
        else
            TRACE_ERR("Unexpected part %d of %d, expected part %d of %d", part, lastPart, mUploadNextPart,
                      mUploadLastPart);
        AbandonUpload();
        SendStatusMessage(STATUS_SEQUENCE_ERROR, connectionId, handle);
        return;
    }

    // Not negative, because the four header bytes were checked above. A part with no data is
    // accepted and counted, only nothing is written for it.
    qint64 const bytes = message.GetLength() - 4;
    // A part holds at most CONFIG_PART_SIZE bytes, and the file at most MAX_CONFIG_FILE_SIZE:
    // an upload past either would fill the unit's disk for nothing an editor sends.
    if (bytes > CONFIG_PART_SIZE || mUploadBytes + bytes > MAX_CONFIG_FILE_SIZE) {
        if (bytes > CONFIG_PART_SIZE)
            TRACE_ERR("Upload part %d of %lld bytes refused: a part holds at most %d", part,
                      static_cast<long long>(bytes), CONFIG_PART_SIZE);
        else
            TRACE_ERR("Upload refused at part %d: the file would be larger than %d bytes", part, MAX_CONFIG_FILE_SIZE);
        AbandonUpload();
        SendStatusMessage(STATUS_SEQUENCE_ERROR, connectionId, handle);
        return;
    }
    // Each part goes to the file as it comes, so the file is never held here whole.
    if (bytes > 0 &&
        (mTempFile.write(reinterpret_cast<char const*>(message.GetDataBuffer()) + 4, bytes) != bytes ||
         !mTempFile.flush())) {
        TRACE_ERR("Failed to write to temp file");
        AbandonUpload();
        SendStatusMessage(STATUS_FILE_ERROR, connectionId, handle);
        return;
    }
    // Counted only after write and flush have succeeded, so a progress message means that the part
    // has reached the file.
    mUploadBytes += bytes;
    ++mUploadNextPart;
    SendUploadProgressMessage(message, part, lastPart);
    // An upload of a single part has part and lastPart both 0 and goes straight on to the commit.
    if (part < lastPart)
        return;

    // CommitTempFile closes and removes the temporary file itself when it fails, so only the slot
    // is freed here instead of calling AbandonUpload.
    if (!CommitTempFile()) {
        mUploadConnectionId = NO_CONNECTION;
        mUploadHandle = NO_CONNECTION;
        SendStatusMessage(STATUS_FILE_ERROR, connectionId, handle);
        return;
    }
    bool delayed = false;
    // The new file is already in place at this point; a false result changes the status and keeps
    // runners and sync clients from being told.
    if (!ParseNewConfig(delayed)) {
        mUploadConnectionId = NO_CONNECTION;
        mUploadHandle = NO_CONNECTION;
        SendStatusMessage(STATUS_PARSE_ERROR, connectionId, handle);
        return;
    }
    // Returns with the slot still taken on purpose: SendDelayedFinalStatusMessage needs the
    // owner's ids, and no other upload may start before the final status.
    if (delayed)
        return;
    SendStatusMessage(STATUS_OK, connectionId, handle);
    InformRunnersOfConfigUpdate();
    InformSyncClientsOfConfigUpdate(connectionId, handle);
    mUploadConnectionId = NO_CONNECTION;
    mUploadHandle = NO_CONNECTION;
}

// Sends nothing itself. StoreConfig adds the fitting status, while after a closed connection there
// is nobody left to tell.
void cConfigManager::AbandonUpload()
{
    mTempFile.close();
    QFile::remove(ConfigFileTempFilename());
    mUploadConnectionId = NO_CONNECTION;
    mUploadHandle = NO_CONNECTION;
}

// Does the closing steps of StoreConfig for a configuration whose parsing was reported as delayed,
// and then frees the slot. It works only while that upload still holds the slot; if the uploader's
// connection has closed, the ids are gone and the call just logs.
void cConfigManager::SendDelayedFinalStatusMessage(eStatusCodes status)
{
    if (mUploadConnectionId == NO_CONNECTION) {
        TRACE_ERR("No upload waits for its final status");
        return;
    }
    UWORD const connectionId = mUploadConnectionId;
    UWORD const handle = mUploadHandle;
    SendStatusMessage(status, connectionId, handle);
    InformRunnersOfConfigUpdate();
    InformSyncClientsOfConfigUpdate(connectionId, handle);
    mUploadConnectionId = NO_CONNECTION;
    mUploadHandle = NO_CONNECTION;
}

void cConfigManager::SendStatusMessage(eStatusCodes status, UWORD connectionId, UWORD handle)
{
    Outgoing(connectionId, handle, M_UPLOAD_STATUS, 2);
    mReply.SetDataBufferUWORD(status, 0);
    SyscallSendMessage(mReply);
}

void cConfigManager::SendUploadProgressMessage(cTWNetMessage const& part, UWORD partNumber, UWORD lastPart)
{
    Outgoing(part.mConnectionId, part.mSource, M_UPLOAD_PROGRESS, 4);
    mReply.SetDataBufferUWORD(partNumber, 0);
    mReply.SetDataBufferUWORD(lastPart, 2);
    SyscallSendMessage(mReply);
}

void cConfigManager::InformRunnersOfConfigUpdate()
{
    for (sRunnerInformItem const& runner : mRunnerInformList) {
        Outgoing(runner.mConnectionId, runner.mHandle, M_CONFIG_UPDATED, 0);
        SyscallSendMessage(mReply);
    }
}

void cConfigManager::InformSyncClientsOfConfigUpdate(UWORD uploaderConnectionId, UWORD uploaderHandle)
{
    for (ClientKey const& client : mSyncClientInformList) {
        // The uploader learns the outcome from its status message. Both ids are compared, so
        // another client on the same connection is still told.
        if (client.first == uploaderConnectionId && client.second == uploaderHandle)
            continue;
        Outgoing(client.first, client.second, M_CONFIG_UPDATED, 0);
        SyscallSendMessage(mReply);
    }
}

QString cConfigManager::ConfigFileTempFilename() const
{
    // The temporary file lies beside the real one, "x.xml_tmp" next to "x.xml", because rename()
    // cannot move a file from one file system to another.
    return mConfigFilePath + QStringLiteral("_tmp");
}

bool cConfigManager::HasConfigFile() const
{
    QFileInfo const info(mConfigFilePath);
    // A directory at that path does not count as a configuration file.
    return info.exists() && info.isFile();
}

bool cConfigManager::CreateTempFile()
{
    // QFile::setFileName must not be called on an open file, so one left open is closed before the
    // name is set.
    if (mTempFile.isOpen()) {
        TRACE_ERR("Temp file was open");
        mTempFile.close();
    }
    mTempFile.setFileName(ConfigFileTempFilename());
    if (mTempFile.exists() && !mTempFile.remove()) {
        TRACE_ERR("Unable to delete temp file");
        return false;
    }
    if (!mTempFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        TRACE_ERR("Unable to open temp file");
        return false;
    }
    return true;
}

// The order matters: flush hands Qt's buffer to the system, fsync puts the data on the disk, and
// only then does the rename make it the configuration. Renaming first could leave the real name on
// an incomplete file after a power cut.
bool cConfigManager::CommitTempFile()
{
    bool committed = false;
    {
        // The same mutex that GetAdminPassword takes, so the file is not exchanged in the middle
        // of its reading.
        QMutexLocker lock(mConfigFileMutex);
        bool written = mTempFile.flush();
        if (written && mTempFile.handle() >= 0)
            written = ::fsync(mTempFile.handle()) == 0;
        mTempFile.close();
        if (!written) {
            TRACE_ERR("Failed to write to temp file");
        } else {
            // rename() replaces the old file in one step: a reader sees the old file or the new
            // one, and a failure leaves the old one as it was.
            QByteArray const from = QFile::encodeName(ConfigFileTempFilename());
            QByteArray const to = QFile::encodeName(mConfigFilePath);
            committed = std::rename(from.constData(), to.constData()) == 0;
            if (!committed)
                TRACE_ERR("Unable to move temp file");
        }
        if (!committed)
            QFile::remove(ConfigFileTempFilename());
    }
    // Called after the mutex is released, so that other objects are informed without the
    // configuration file being locked and the poll lock is not taken inside the file lock.
    if (committed)
        UpdatedConfigFile();
    return committed;
}

// The message names this object as both source and destination on the local connection, and is
// passed on even when a file existed before, so listeners also hear of a replacement.
void cConfigManager::UpdatedConfigFile()
{
    cSyscallMessagesPollLocker lock;
    mInformMessage.mConnectionId = LOCAL_CONNECTION_ID;
    mInformMessage.mDestination = GetHandle();
    mInformMessage.mSource = GetHandle();
    mInformMessage.mMethod = PARAM_CONFIG_FILE_EXISTS;
    mInformMessage.SetLength(1);
    mInformMessage.SetDataBufferUBYTE(HasConfigFile() ? 1 : 0, 0);
    InformOtherObjects(mInformMessage);
}

void cConfigManager::CheckForAllowUserLists()
{
    // Starts from false, so a missing, empty or unreadable file means that user lists are not
    // allowed, even if the previous configuration allowed them.
    mAllowUserList = false;
    QFile file(mConfigFilePath);
    if (!file.exists() || file.size() == 0 || !file.open(QIODevice::ReadOnly))
        return;
    mAllowUserList = ConfigFileFormat::ReadAllowUserList(file);
}

// --- Request paths ---------------------------------------------------------------------------

void cConfigManager::ReplyToRequestNameParam(cTWNetMessage const& message)
{
    // The request is four bytes that are returned unchanged, followed by a zero-terminated path.
    // Six bytes is the least, a path of one character; "Mic" makes 4 + 3 + 1 = 8.
    int const length = message.GetLength();
    if (length < 6) {
        TRACE_ERR("Unexpected message size");
        return;
    }
    if (!message.IsStringTerminated(4)) {
        TRACE_ERR("Unexpected message size %d: the request path has no end", length);
        return;
    }
    std::string const path(message.GetDataBufferString(4));
    // Built from the first zero in the text, so a message with further bytes behind the path is
    // rejected.
    int const expected = static_cast<int>(path.size()) + 5;
    if (length != expected) {
        TRACE_ERR("Unexpected message size %d %d", length, expected);
        return;
    }
    bool const loggedIn = Authenticated(message.mConnectionId, message.mSource);
    // A client that is not logged in still gets an answer: this mapping word and a single entry
    // with an empty name and parameter 0, 8 + 3 = 11 bytes in all. It is not subscribed to
    // changes.
    UWORD mappingWord = 1;
    ObjectList objects;
    if (loggedIn)
        GetNetObjectNameAndParameter(path, mappingWord, objects);
    else
        objects.emplace_back(std::string(), 0);

    // The 8 is made up of the four returned bytes, the mapping word and the entry count. A reply
    // that would be too long is dropped, and the path is then not subscribed either.
    int const replyLength = 8 + ObjectListLength(objects);
    if (replyLength > MAX_MESSAGE_LENGTH) {
        TRACE_ERR("Message length error");
        return;
    }
    Outgoing(message.mConnectionId, message.mSource, M_NAME_PARAM_REPLY, replyLength);
    std::memcpy(mReply.GetDataBuffer(), message.GetDataBuffer(), 4);
    WriteObjectList(mReply, 4, mappingWord, objects);
    if (loggedIn)
        AddToParameterChangeInformList(message.mConnectionId, message.mSource, path);
    SyscallSendMessage(mReply);
}

// Here the path itself comes first, in place of the four returned bytes of the direct reply, so
// the receiver can tell which of its requests the new list belongs to.
void cConfigManager::SendNameParamChangeMessage(sParamChangeInformItem const& item, UWORD mappingWord,
                                                ObjectList const& objects)
{
    int const pathLength = static_cast<int>(item.mRequestPath.size()) + 1;
    int const length = pathLength + 4 + ObjectListLength(objects);
    if (length > MAX_MESSAGE_LENGTH) {
        TRACE_ERR("Invalid length");
        return;
    }
    Outgoing(item.mConnectionId, item.mHandle, M_NAME_PARAM_CHANGE, length);
    mReply.SetDataBufferString(item.mRequestPath.c_str(), 0);
    WriteObjectList(mReply, pathLength, mappingWord, objects);
    SyscallSendMessage(mReply);
}

void cConfigManager::AddToParameterChangeInformList(UWORD connectionId, UWORD handle, std::string const& path)
{
    // The subscription lasts until ForgetNameParam names the same path or the connection ends.
    mParamChangeInformList.insert(sParamChangeInformItem{connectionId, handle, path});
}

void cConfigManager::ForgetNameParam(cTWNetMessage const& message)
{
    if (!message.IsStringTerminated(0)) {
        TRACE_ERR("Unexpected message size %d: the request path has no end", message.GetLength());
        return;
    }
    // The item is built from the sender's own connection and handle, so a client can only take
    // back its own subscription. No reply is sent.
    mParamChangeInformList.erase(
        sParamChangeInformItem{message.mConnectionId, message.mSource, std::string(message.GetDataBufferString(0))});
}

// --- Runners and sync clients ----------------------------------------------------------------

void cConfigManager::AddRunnerToInformList(cTWNetMessage const& message)
{
    // Lets a logged-in runner sign up for update messages without fetching a configuration; the
    // first byte is its device type. The user name comes from the login, not from the message.
    auto const login = mAuthenticatedClients.find(ClientKey(message.mConnectionId, message.mSource));
    if (login == mAuthenticatedClients.end())
        return;
    if (!message.HasBytes(0, 1)) {
        TRACE_ERR("Unexpected message size");
        return;
    }
    AddRunnerToInformList(message.mConnectionId, message.mSource, message.GetDataBufferUBYTE(0),
                          UserName(login->second));
}

void cConfigManager::AddRunnerToInformList(UWORD connectionId, UWORD handle, UBYTE deviceType,
                                           std::string const& userName)
{
    // One entry per connection and handle, so a runner that fetches its configuration several
    // times still gets a single update message. The entry made first is kept.
    for (sRunnerInformItem const& runner : mRunnerInformList)
        if (runner.mConnectionId == connectionId && runner.mHandle == handle)
            return;
    sRunnerInformItem runner;
    runner.mConnectionId = connectionId;
    runner.mHandle = handle;
    runner.mDeviceType = deviceType;
    runner.mUserName = userName;
    mRunnerInformList.push_back(runner);
}

void cConfigManager::RemoveRunnerFromInformList(UWORD connectionId)
{
    mRunnerInformList.remove_if(
        [connectionId](sRunnerInformItem const& runner) { return runner.mConnectionId == connectionId; });
}

void cConfigManager::AddSyncClientToInformList(UWORD connectionId, UWORD handle)
{
    ClientKey const client(connectionId, handle);
    if (std::find(mSyncClientInformList.begin(), mSyncClientInformList.end(), client) == mSyncClientInformList.end())
        mSyncClientInformList.push_back(client);
}

void cConfigManager::RemoveSyncClientFromInformList(UWORD connectionId)
{
    mSyncClientInformList.remove_if([connectionId](ClientKey const& client) { return client.first == connectionId; });
}

// Ends the logins of all handles on the connection. The inform lists need their own clearing, as
// sending an update does not look at the login again.
void cConfigManager::RemoveConnectionFromAuthenticationLookup(UWORD connectionId)
{
    for (auto it = mAuthenticatedClients.begin(); it != mAuthenticatedClients.end();)
        it = it->first.first == connectionId ? mAuthenticatedClients.erase(it) : std::next(it);
}

// --- Scenes ----------------------------------------------------------------------------------

void cConfigManager::LastSceneRecalledChanged(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, 2)) {
        TRACE_ERR("Unexpected message size %d for a scene number", message.GetLength());
        return;
    }
    UWORD const scene = message.GetDataBufferUWORD(0);
    if (scene == mCurrentSceneNumber)
        return;
    // The number is taken at once, but its name is looked up only after the quiet time. When
    // scenes 5, 6 and 7 are recalled in quick succession, each restarts the wait and only 7 is
    // handed on.
    mCurrentSceneNumber = scene;
    if (mSceneChangePending)
        mSceneChangeTicks = 0;
    else
        mSceneChangePending = true;
}

void cConfigManager::SceneHeaderChanged(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, 2)) {
        TRACE_ERR("Unexpected message size %d for a scene number", message.GetLength());
        return;
    }
    UWORD const scene = message.GetDataBufferUWORD(0);
    // Headers of other scenes do not matter here. For the current scene a changed name is handed
    // on immediately, without the quiet time, and an unchanged one causes no traffic.
    if (scene != mCurrentSceneNumber)
        return;
    std::string const name = GetSceneName(scene);
    if (name == mCurrentSceneName)
        return;
    HandOnSceneChange(name);
}

void cConfigManager::HandOnSceneChange(std::string const& name)
{
    // Kept for either way of handing on, so that a later header change compares with the name
    // the runners were last given.
    mCurrentSceneName = name;
    mReplyWorker->SetCurrentSceneNumberAndName(mCurrentSceneNumber, name, mRunnerInformList, GetHandle());
}

// --- Salted login ----------------------------------------------------------------------------

QByteArray cConfigManager::Hash(QByteArray const& bytes)
{
    // Qt's Keccak_512 pads differently from standard SHA3-512 and gives other digests for the same
    // bytes, so the client must use the same variant. The result is 64 bytes.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Keccak_512);
}

// XORs the hash with the salt byte by byte, for example 0x5A with 0x0F to 0x55, and hashes the
// result again. The client does the same with the salt it was sent, so its answer fits that one
// salt only.
QByteArray cConfigManager::SaltHash(QByteArray const& hash, QByteArray const& salt)
{
    QByteArray mixed = hash;
    int const n = std::min(hash.size(), salt.size());
    for (int i = 0; i < n; ++i)
        mixed[i] = static_cast<char>(hash[i] ^ salt[i]);
    return Hash(mixed);
}

// Collects the differing bits of all bytes instead of stopping at the first: 0x12 against 0x13
// sets bit 0, and no later byte can clear it. The time therefore does not show how far two equally
// long values agree.
bool cConfigManager::HashesEqual(QByteArray const& a, QByteArray const& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

bool cConfigManager::Authenticated(UWORD connectionId, UWORD handle) const
{
    // A login belongs to a handle as well as a connection, so another client on the same
    // connection has to log in for itself. The stored value is the user profile's index.
    return mAuthenticatedClients.count(ClientKey(connectionId, handle)) != 0;
}

void cConfigManager::Authenticate(cTWNetMessage const& message)
{
    // The older form carries the name and password in plain text: never accepted here.
    if (message.GetLength() != 0) {
        SendReply(message, M_REPLY_FAIL);
        return;
    }
    QByteArray salt(HASH_SIZE, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    // A repeated request replaces the earlier salt, so only the latest one can be answered.
    mPendingSalts[ClientKey(message.mConnectionId, message.mSource)] = salt;

    // Sent as base64 because the reply is a zero-terminated string and a random salt may contain
    // zero bytes.
    QByteArray const text = salt.toBase64();
    Outgoing(message.mConnectionId, message.mSource, M_REPLY_OK, text.size() + 1);
    mReply.SetDataBufferString(text.constData(), 0);
    SyscallSendMessage(mReply);
}

void cConfigManager::SetFirstLoginDelayTicks(ULONG ticks)
{
    // Keeps the value between 1 and 1000000. Zero has to be raised, since doubling it would never
    // give a delay.
    gFirstLoginDelayTicks.store(std::min<ULONG>(std::max<ULONG>(1, ticks), 1000000));
}

// Refusals are counted by address where it is known, so reconnecting does not start the count
// afresh.
std::string cConfigManager::LoginPeer(UWORD connectionId)
{
    std::string const address = cSecondaryUnitAuthenticator::PeerAddressText(connectionId);
    if (!address.empty())
        return address;
    // Programs on the local connection share one count; a connection whose peer is not known
    // (it is going) keeps one of its own.
    return connectionId == LOCAL_CONNECTION_ID ? std::string("local") : "connection " + std::to_string(connectionId);
}

bool cConfigManager::LoginBackedOff(std::string const& peer) const
{
    auto const it = mLoginRefusals.find(peer);
    // The tick stored is the first free one: blocked at tick 1000 for 50 ticks, a peer is refused
    // up to 1049 and checked again at 1050.
    return it != mLoginRefusals.end() && mTickCount < it->second.mBlockedUntilTick;
}

void cConfigManager::NoteLoginRefused(std::string const& peer)
{
    // Keeps the table bounded. For a peer not yet listed, the entry with the oldest refusal makes
    // room, and this happens before the reference below is taken.
    if (mLoginRefusals.count(peer) == 0 && mLoginRefusals.size() >= MAX_LOGIN_REFUSAL_ADDRESSES) {
        auto const older = [](auto const& a, auto const& b) {
            return a.second.mLastRefusalTick < b.second.mLastRefusalTick;
        };
        mLoginRefusals.erase(std::min_element(mLoginRefusals.begin(), mLoginRefusals.end(), older));
    }
    sLoginRefusals& refusals = mLoginRefusals[peer];
    ++refusals.mCount;
    refusals.mLastRefusalTick = mTickCount;
    if (refusals.mCount < FREE_LOGIN_REFUSALS)
        return;
    ULONG const first = gFirstLoginDelayTicks.load();
    // The delay doubles with each refusal once FREE_LOGIN_REFUSALS is reached: with a first delay
    // of 50 ticks it runs 50, 100, 200, 400 until the upper limit. Stopping at 16 doublings keeps
    // the shift small however high the count climbs.
    int const doublings = std::min(refusals.mCount - FREE_LOGIN_REFUSALS, 16);
    // A first delay set above MAX_LOGIN_DELAY_TICKS becomes the limit itself, so it is not cut
    // down.
    ULONG const delay = std::min<ULONG>(first << doublings, std::max(first, MAX_LOGIN_DELAY_TICKS));
    refusals.mBlockedUntilTick = mTickCount + delay;
}

void cConfigManager::ForgetOldLoginRefusals()
{
    for (auto it = mLoginRefusals.begin(); it != mLoginRefusals.end();) {
        sLoginRefusals const& r = it->second;
        // An entry outlives its own block: it goes only after MAX_LOGIN_DELAY_TICKS without a new
        // refusal. Dropping it as soon as the block ends would restart the doubling each time.
        bool const over = mTickCount >= r.mBlockedUntilTick && mTickCount - r.mLastRefusalTick >= MAX_LOGIN_DELAY_TICKS;
        it = over ? mLoginRefusals.erase(it) : std::next(it);
    }
}

void cConfigManager::AuthenticatePart2(cTWNetMessage const& message)
{
    ClientKey const key(message.mConnectionId, message.mSource);
    auto const pending = mPendingSalts.find(key);
    // Without a salt from Authenticate there is nothing to check, and this is not counted as a
    // refused login.
    if (pending == mPendingSalts.end()) {
        SendReply(message, M_REPLY_FAIL);
        return;
    }
    QByteArray const salt = pending->second;
    // Removed before anything is checked, so one salt serves one attempt and every retry has to
    // begin with Authenticate again.
    mPendingSalts.erase(pending);

    std::string const peer = LoginPeer(message.mConnectionId);
    // Returns before NoteLoginRefused, so attempts made during the block do not lengthen it.
    if (LoginBackedOff(peer)) {
        TRACE_ERR("Login from connection %d (%s) refused unchecked after repeated refusals", message.mConnectionId,
                  peer.c_str());
        SendReply(message, M_REPLY_FAIL);
        return;
    }

    // Two zero-terminated base64 texts follow each other, user name and then password. A 64-byte
    // digest gives 88 characters, which puts the password at offset 89. The first end must be
    // confirmed before strlen looks for it.
    bool wellFormed = message.IsStringTerminated(0);
    int passwordOffset = 0;
    if (wellFormed) {
        passwordOffset = static_cast<int>(std::strlen(message.GetDataBufferString(0))) + 1;
        wellFormed = message.IsStringTerminated(passwordOffset);
    }
    // An int rather than a UWORD, so that -1 can stand for no match beside every possible profile
    // index.
    int matched = -1;
    if (wellFormed) {
        QByteArray const userField = QByteArray::fromBase64(QByteArray(message.GetDataBufferString(0)));
        QByteArray const passwordField =
            QByteArray::fromBase64(QByteArray(message.GetDataBufferString(passwordOffset)));
        int const profiles = NumberOfUserProfiles();
        // The bound of 0xFFFF keeps the cast to UWORD exact. The user name arrives only as a
        // salted hash, so it cannot be looked up directly and each active profile is tried in
        // turn.
        for (int i = 0; i < profiles && i <= 0xFFFF && matched < 0; ++i) {
            UWORD const user = static_cast<UWORD>(i);
            if (!UserIsActive(user))
                continue;
            QByteArray const name = QByteArray::fromStdString(UserName(user));
            QByteArray const password = QByteArray::fromStdString(UserPassword(user));
            // Both compared every time, so the time taken does not tell which one was wrong.
            bool const nameEqual = HashesEqual(userField, SaltHash(Hash(name), salt));
            bool const passwordEqual = HashesEqual(passwordField, SaltHash(Hash(password), salt));
            if (nameEqual & passwordEqual)
                matched = i;
        }
    } else {
        TRACE_ERR("Unexpected message size %d for a login", message.GetLength());
    }

    // A malformed message ends here too and counts as a refusal just like a wrong password.
    if (matched < 0) {
        NoteLoginRefused(peer);
        SendReply(message, M_REPLY_FAIL);
        return;
    }
    // Logging in again from the same connection and handle replaces the earlier user.
    mAuthenticatedClients[key] = static_cast<UWORD>(matched);
    // A successful login clears the count for the whole peer, including refusals caused by its
    // other connections.
    mLoginRefusals.erase(peer);
    SendReply(message, M_REPLY_OK);
}

// --- Other units' passwords ------------------------------------------------------------------

bool cConfigManager::GetAdminPassword(std::string const& unitNameOrIpAddress, std::string& password)
{
    // Held until the search is finished, so that CommitTempFile cannot exchange the file
    // meanwhile. A file that cannot be opened gives false, the same as a unit that is not found.
    QMutexLocker lock(mConfigFileMutex);
    QFile file(mConfigFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return ConfigFileFormat::FindUnitPassword(file, unitNameOrIpAddress, password);
}

} // namespace CustomController
