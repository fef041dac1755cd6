/*
 * Talks to a configuration server: finds it, checks versions, logs in, downloads and uploads
 * configurations in parts, and looks up names for listeners. Calls record what is awaited and send
 * a message; answers enter through EntrypointMessage, which matches them to that record and
 * reports by signals. A plain reply does not name its request, so one request method at a time is
 * remembered. The mutex guards this state and is released before sending or signalling. The
 * listener maps are used without it, so their methods belong on the thread this object lives in.
 */
#include "CustomController/AppCommon/CustomControllerConfigClient.h"

#include "CustomController/Global/ConfigManager.h"
#include "CustomController/Global/ConfigManagerVersionClient.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/QT/NetworkConnection.h"

#include <QMutexLocker>
#include <algorithm>

using namespace CustomController;

namespace {
// [part][last part] in front of a data or upload part's bytes.
constexpr int PART_HEADER_SIZE = 4;
// [ULONG id][UWORD mapping word][UWORD count] in front of a name-and-parameter reply's entries.
constexpr int NAME_PARAM_REPLY_HEADER_SIZE = 8;
// Part numbers travel as UWORDs.
constexpr int MAX_PARTS = 0x10000;

QByteArray StringField(std::string const& text)
{
    // A QByteArray's size leaves out its hidden terminator, so the NUL that travels in the message
    // has to be appended as a byte of its own.
    QByteArray field(text.data(), int(text.size()));
    field.append('\0');
    return field;
}

void AppendUWORD(QByteArray& data, UWORD value)
{
    // The high byte goes first: 0x1234 is appended as 0x12, 0x34.
    data.append(char(value >> 8));
    data.append(char(value & 0xFF));
}
} // namespace

cCustomControllerConfigClient::cCustomControllerConfigClient(char const* name, std::array<UBYTE, 3> const& ownVersion)
    : QObject(nullptr), cSeekObject(name, 0, false, 0),
      mVersionClient(new cConfigManagerVersionClient(
          (std::string(name) + cConfigManagerVersionClient::NAME_SUFFIX).c_str())),
      mOwnVersion(ToVersionLong(ownVersion))
{
    // Qt can carry these types through a signal queued to another thread only once they are
    // registered.
    qRegisterMetaType<std::string>("std::string");
    qRegisterMetaType<CustomController::eReplyFailureCodes>("CustomController::eReplyFailureCodes");
    connect(mVersionClient, &cConfigManagerVersionClient::VersionCheckCompleteSignal, this,
            &cCustomControllerConfigClient::VersionManagerCheckComplete);
    // Both signals come back to this object. When a message arrives on another thread, Qt queues
    // the call, so listeners are called on the thread this object lives in.
    connect(this, &cCustomControllerConfigClient::NameAndParamReplyReceived, this,
            &cCustomControllerConfigClient::NameAndParamReplyReceivedSlot);
    connect(this, &cCustomControllerConfigClient::NameAndParamUpdateReceived, this,
            &cCustomControllerConfigClient::NameAndParamUpdateReceivedSlot);
}

cCustomControllerConfigClient::~cCustomControllerConfigClient()
{
    // The version client is created without a parent, so it has to be deleted here.
    delete mVersionClient;
    mVersionClient = nullptr;
    Unregister();
}

ULONG cCustomControllerConfigClient::ToVersionLong(std::array<UBYTE, 3> const& version)
{
    return CustomController::ToVersionLong(version[0], version[1], version[2]);
}

QByteArray cCustomControllerConfigClient::SaltHash(QByteArray const& value, QByteArray const& salt)
{
    // The server's own: both sides must make the same bytes.
    return cConfigManager::SaltHash(value, salt);
}

int cCustomControllerConfigClient::FailureReasonCode() const
{
    // The reason stays until another failure replaces it, as no success resets it. It has a
    // meaning only after a failure signal.
    QMutexLocker lock(&mMutex);
    return mFailureReasonCode;
}

bool cCustomControllerConfigClient::RequestInProgress() const
{
    // Zero stands for no request. An upload is not counted here: it has its own flag and may run
    // beside a request.
    QMutexLocker lock(&mMutex);
    return mRequestMethod != 0;
}

UWORD cCustomControllerConfigClient::RequestMethod() const
{
    QMutexLocker lock(&mMutex);
    return mRequestMethod;
}

bool cCustomControllerConfigClient::UploadInProgress() const
{
    QMutexLocker lock(&mMutex);
    return mUploadInProgress;
}

int cCustomControllerConfigClient::ManagerVersion() const
{
    return mVersionClient->ManagerVersion();
}

UWORD cCustomControllerConfigClient::ManagerConnectionId() const
{
    QMutexLocker lock(&mMutex);
    return mManagerConnectionId;
}

UWORD cCustomControllerConfigClient::ManagerHandle() const
{
    QMutexLocker lock(&mMutex);
    return mManagerHandle;
}

// ---- finding the server and checking versions

void cCustomControllerConfigClient::FoundObject(char const* name, UWORD connectionId, UWORD handle)
{
    if (connectionId == INVALID_CONNECTION_ID) {
        {
            QMutexLocker lock(&mMutex);
            mFailureReasonCode = FAILURE_SERVER_NOT_FOUND;
        }
        TRACE_ERR("\"%s\" not found", name);
        emit SeekFailed();
        return;
    }
    {
        QMutexLocker lock(&mMutex);
        mManagerConnectionId = connectionId;
        mManagerHandle = handle;
    }
    std::string const sought(name);
    std::size_t const slash = sought.find('/');
    // The version client must look on the same unit. From "host/object" it gets "host"; a name
    // without a slash gives it an empty host.
    mVersionClient->StartSeek(slash == std::string::npos ? std::string() : sought.substr(0, slash));
}

// Runs when the version client has finished, and ends the seek one way or the other. The failure
// reason is stored before the signal, so a slot can read it at once.
void cCustomControllerConfigClient::VersionManagerCheckComplete()
{
    if (mVersionClient->ClientVersionAccepted(mOwnVersion)) {
        emit SeekSuccessful();
        return;
    }
    {
        QMutexLocker lock(&mMutex);
        mFailureReasonCode = FAILURE_CLIENT_VERSION_TOO_OLD;
    }
    TRACE_ERR("Client version 0x%06X is below the server's minimum 0x%06X", unsigned(mOwnVersion),
              unsigned(cConfigManagerVersionClient::MinimumVersionLong(mVersionClient->ClientAppMinVersion())));
    emit SeekFailed();
}

// ---- requests

void cCustomControllerConfigClient::SetRequestMethod(UWORD method)
{
    // Getting the lock here proves that nobody held it. The probe cannot tell who holds it, so a
    // lock held by another thread goes unnoticed.
    if (mMutex.tryLock()) {
        TRACE_ERR("Not locked!");
        mMutex.unlock();
    }
    if (method != 0 && mRequestMethod != 0)
        TRACE_ERR("Overwriting existing request method %d with %d", mRequestMethod, method);
    mRequestMethod = method;
}

// Must be called with mMutex free, as it takes the lock itself. True means that the message was
// handed over for sending, not that the server has answered.
bool cCustomControllerConfigClient::SendToManager(UWORD method, QByteArray const& data) const
{
    // The length travels as a UWORD: more data would be cut in the header and written past
    // the message's buffer.
    if (data.size() > MAX_MESSAGE_DATA_LENGTH) {
        TRACE_ERR("Method %d with %d bytes of data is longer than a message holds; not sent", method, data.size());
        return false;
    }
    // The address is copied under the lock and used after it, so the mutex is not held during the
    // system call.
    UWORD connectionId;
    UWORD handle;
    {
        QMutexLocker lock(&mMutex);
        connectionId = mManagerConnectionId;
        handle = mManagerHandle;
    }
    if (connectionId == INVALID_CONNECTION_ID) {
        TRACE_ERR("No configuration server found; method %d not sent", method);
        return false;
    }
    cTWNetMessage message;
    message.mConnectionId = connectionId;
    message.mDestination = handle;
    message.mSource = GetHandle();
    message.mMethod = method;
    message.SetLength(UWORD(data.size()));
    if (!data.isEmpty())
        memcpy(message.GetDataBuffer(), data.constData(), size_t(data.size()));
    SyscallSendMessage(message);
    return true;
}

bool cCustomControllerConfigClient::SendRequest(UWORD method)
{
    {
        QMutexLocker lock(&mMutex);
        if (mManagerConnectionId == INVALID_CONNECTION_ID) {
            TRACE_ERR("No configuration server found; request %d not sent", method);
            return false;
        }
        // The method is recorded before the message goes out; a quick reply would otherwise find
        // no request waiting and be passed over.
        SetRequestMethod(method);
    }
    SendToManager(method);
    return true;
}

bool cCustomControllerConfigClient::DownloadConfig()
{
    ClearDownloadedConfigDataStorage();
    return SendRequest(M_GET_FULL_CONFIG);
}

// One runner download runs at a time and later ones queue. The flag covers the processing as well
// as the transfer: the reply does not clear it, SetDownloadHasBeenProcessed does. The user must
// therefore call that after a failed download too, or the queue stands still.
void cCustomControllerConfigClient::DownloadRunnerConfig(UBYTE deviceType, std::set<int> const& resourceIdsHeld)
{
    {
        QMutexLocker lock(&mMutex);
        if (mRunnerDownloadInProgress) {
            AddToDownloadQueue(deviceType, resourceIdsHeld);
            return;
        }
        mRunnerDownloadInProgress = true;
    }
    ClearDownloadedConfigDataStorage();
    SendGetRunnerConfigRequest(deviceType, resourceIdsHeld);
}

void cCustomControllerConfigClient::AddToDownloadQueue(UBYTE deviceType, std::set<int> const& resourceIdsHeld)
{
    // Called with mMutex held, which guards the queue.
    sRunnerDownloadRequest request;
    request.mDeviceType = deviceType;
    request.mResourceIds = resourceIdsHeld;
    mRunnerDownloadQueue.append(request);
}

void cCustomControllerConfigClient::SendGetRunnerConfigRequest(UBYTE deviceType, std::set<int> const& resourceIdsHeld)
{
    // The request's length is a UWORD: 3 + 2 x N.
    int const count = std::min<int>(int(resourceIdsHeld.size()), (0xFFFF - 3) / 2);
    if (count < int(resourceIdsHeld.size()))
        TRACE_ERR("%d resource ids held; only the first %d are sent", int(resourceIdsHeld.size()), count);
    QByteArray data;
    data.append(char(deviceType));
    AppendUWORD(data, UWORD(count));
    int n = 0;
    for (int id : resourceIdsHeld) {
        if (n++ == count)
            break;
        AppendUWORD(data, UWORD(id));
    }
    {
        QMutexLocker lock(&mMutex);
        SetRequestMethod(M_GET_RUNNER_CONFIG);
    }
    SendToManager(M_GET_RUNNER_CONFIG, data);
}

// Tells that the downloaded data is no longer needed: the storage is emptied and the oldest queued
// request is started.
void cCustomControllerConfigClient::SetDownloadHasBeenProcessed()
{
    bool next = false;
    sRunnerDownloadRequest request;
    {
        QMutexLocker lock(&mMutex);
        // The flag must fall before DownloadRunnerConfig is called below, which would otherwise
        // see a running download and queue the request again. That call also takes the mutex, so
        // it stands outside the lock.
        mRunnerDownloadInProgress = false;
        if (!mRunnerDownloadQueue.isEmpty()) {
            request = mRunnerDownloadQueue.takeFirst();
            next = true;
        }
    }
    ClearDownloadedConfigDataStorage();
    if (next)
        DownloadRunnerConfig(request.mDeviceType, request.mResourceIds);
}

void cCustomControllerConfigClient::BuildConfigDataMessage(cTWNetMessage& message, QByteArray const& part,
                                                           int partNumber, int lastPartNumber) const
{
    {
        QMutexLocker lock(&mMutex);
        message.mConnectionId = mManagerConnectionId;
        message.mDestination = mManagerHandle;
    }
    message.mSource = GetHandle();
    message.mMethod = M_STORE_CONFIG;
    // A part holds at most CONFIG_PART_SIZE bytes (the server refuses more); the length must
    // also never wrap past the message's buffer.
    int const size = std::min(part.size(), CONFIG_PART_SIZE);
    if (size < part.size())
        TRACE_ERR("Upload part %d of %d bytes cut to %d", partNumber, part.size(), size);
    message.SetLength(UWORD(size + PART_HEADER_SIZE));
    message.SetDataBufferUWORD(UWORD(partNumber), 0);
    message.SetDataBufferUWORD(UWORD(lastPartNumber), 2);
    if (size > 0)
        memcpy(message.GetDataBuffer() + PART_HEADER_SIZE, part.constData(), size_t(size));
}

bool cCustomControllerConfigClient::UploadConfig(QByteArray const& data)
{
    // This is the number of the last part, not the count of parts. Data of exactly two part sizes
    // gives 1, and one byte more gives 2. Empty data still sends part 0, with a header and no
    // bytes.
    int const lastPart = data.isEmpty() ? 0 : (data.size() - 1) / CONFIG_PART_SIZE;
    {
        QMutexLocker lock(&mMutex);
        if (mUploadInProgress) {
            TRACE_ERR("An upload is already running; this one is not started");
            return false;
        }
        if (mManagerConnectionId == INVALID_CONNECTION_ID) {
            TRACE_ERR("No configuration server found; nothing uploaded");
            return false;
        }
        if (lastPart >= MAX_PARTS) {
            TRACE_ERR("A configuration of %d bytes is too large to upload", data.size());
            return false;
        }
        // Set before the first part is sent, because HandleUploadStatus drops a status that
        // arrives while no upload is marked. True from this method means that the parts were sent;
        // the outcome comes as a signal.
        mUploadInProgress = true;
    }
    cTWNetMessage message;
    for (int part = 0; part <= lastPart; ++part) {
        BuildConfigDataMessage(message, data.mid(part * CONFIG_PART_SIZE, CONFIG_PART_SIZE), part, lastPart);
        SyscallSendMessage(message);
    }
    return true;
}

// Login takes one step or two, depending on the server's version. An older server gets both texts
// in one message and its reply is final. A newer one is first asked for a salt, with no data sent;
// HandleRequestReply then continues with AuthenticatePart2. ManagerVersion must be known by then,
// so the seek has to be finished.
void cCustomControllerConfigClient::Authenticate(std::string const& user, std::string const& password)
{
    if (ManagerVersion() < 1) {
        // A server from before the salted login takes the texts themselves.
        QByteArray data = StringField(user) + StringField(password);
        if (data.size() > MAX_MESSAGE_DATA_LENGTH) {
            TRACE_ERR("A user name and password of %d bytes are longer than a message holds; not sent", data.size());
            {
                QMutexLocker lock(&mMutex);
                mFailureReasonCode = FAILURE_LOGIN_REFUSED;
            }
            emit AuthenticationFailed();
            return;
        }
        {
            QMutexLocker lock(&mMutex);
            SetRequestMethod(M_AUTHENTICATE);
        }
        SendToManager(M_AUTHENTICATE, data);
        return;
    }
    {
        QMutexLocker lock(&mMutex);
        // On this path both arguments have to be base64 text. The decoded bytes are kept under the
        // lock because AuthenticatePart2 reads them when the salt arrives.
        mUser = QByteArray::fromBase64(QByteArray::fromStdString(user));
        mPassword = QByteArray::fromBase64(QByteArray::fromStdString(password));
    }
    SendRequest(M_AUTHENTICATE);
}

// Builds the second login message from the salt: hashed user and hashed password, each as base64
// with a NUL. It runs under the caller's lock, so it returns the data instead of sending it. An
// empty result means that the salt was unusable; a good one is never empty, as it holds at least
// the two NULs.
QByteArray cCustomControllerConfigClient::AuthenticatePart2(cTWNetMessage const& saltReply)
{
    if (!saltReply.IsStringTerminated(0)) {
        TRACE_ERR("Salt answer of %d bytes without its terminating NUL", saltReply.GetLength());
        return QByteArray();
    }
    QByteArray const salt = QByteArray::fromBase64(QByteArray(saltReply.GetDataBufferString(0)));
    if (salt.size() != HASH_SIZE) {
        TRACE_ERR("Salt of %d bytes, %d expected", salt.size(), HASH_SIZE);
        return QByteArray();
    }
    // Recorded here, still under the lock, so that the server's next reply is taken as the verdict
    // on the login.
    SetRequestMethod(M_AUTHENTICATE_PART2);
    QByteArray data = SaltHash(mUser, salt).toBase64();
    data.append('\0');
    data.append(SaltHash(mPassword, salt).toBase64());
    data.append('\0');
    return data;
}

void cCustomControllerConfigClient::AuthenticateByToken(QByteArray const& token)
{
    {
        QMutexLocker lock(&mMutex);
        SetRequestMethod(M_AUTHENTICATE_BY_TOKEN);
    }
    SendToManager(M_AUTHENTICATE_BY_TOKEN, token);
}

void cCustomControllerConfigClient::RequestLoginToken(std::string const& unitNameOrAddress, std::string const& ipAddress)
{
    QByteArray const data = StringField(unitNameOrAddress) + StringField(ipAddress);
    if (data.size() > MAX_MESSAGE_DATA_LENGTH) {
        TRACE_ERR("A login token request of %d bytes is longer than a message holds; not sent", data.size());
        // As the server answers a unit it holds no password for.
        emit LoginTokenFailure(FAIL_NO_UNIT_PASSWORD, unitNameOrAddress, std::string());
        return;
    }
    {
        QMutexLocker lock(&mMutex);
        SetRequestMethod(M_GET_RUNNER_LOGIN_TOKEN);
        // Kept for HandleLoginTokenReply, which needs a unit to name when an answer is too damaged
        // to give one.
        mTokenUnitRequested = unitNameOrAddress;
    }
    SendToManager(M_GET_RUNNER_LOGIN_TOKEN, data);
}

void cCustomControllerConfigClient::SendAddMeToRunnerInform(UBYTE deviceType) const
{
    // A server of version 0 or below is sent nothing, and no error is logged.
    if (ManagerVersion() <= 0)
        return;
    SendToManager(M_ADD_RUNNER_TO_INFORM_LIST, QByteArray(1, char(deviceType)));
}

ULONG cCustomControllerConfigClient::GetNetObjectNameAndParameterRequestNextUp()
{
    return mNextRequestId++;
}

// Asks for the names behind a path and subscribes the listener to later changes. A listener
// follows one path at a time, so its earlier registration goes first, even if the new path is then
// too long to send. The maps keep the bare pointer: a listener must be removed before it is
// destroyed.
void cCustomControllerConfigClient::RequestNetObjectNameAndParameter(std::string const& path,
                                                                     cTWNetWidgetClientInterface* listener)
{
    RemoveNetObjectNameAndParameterListener(listener);
    // [ULONG id][path][NUL] must fit one message; a longer path resolves to nothing.
    if (int(path.size()) + 5 > MAX_MESSAGE_DATA_LENGTH) {
        TRACE_ERR("A request path of %d bytes is longer than a message holds; not sent", int(path.size()));
        return;
    }
    // The two maps serve different answers: this one finds listeners by path for each later
    // change, the next finds one listener by request id for the single reply.
    mUpdateListeners.emplace(path, listener);
    ULONG const id = GetNetObjectNameAndParameterRequestNextUp();
    mPendingNameRequests.emplace(id, listener);
    QByteArray data;
    // High byte first, so id 258 travels as 0, 0, 1, 2. The server's reply carries the id back,
    // and it is the key to the pending entry.
    data.append(char(id >> 24));
    data.append(char(id >> 16));
    data.append(char(id >> 8));
    data.append(char(id));
    data.append(StringField(path));
    SendToManager(M_REQUEST_NAME_PARAM, data);
}

// Drops the listener's path and its unanswered request. One match in each map is enough, since a
// new request removes the old entries first. A reply that still arrives finds no entry and is
// dropped.
void cCustomControllerConfigClient::RemoveNetObjectNameAndParameterListener(cTWNetWidgetClientInterface* listener)
{
    for (auto it = mUpdateListeners.begin(); it != mUpdateListeners.end(); ++it) {
        if (it->second != listener)
            continue;
        // Copied because the erase destroys the key, which is still needed below.
        std::string const path = it->first;
        mUpdateListeners.erase(it);
        // Several listeners can share a path, so the server is told to forget it only when the
        // last one has gone.
        if (mUpdateListeners.count(path) == 0)
            NetObjectNameParameterNotificationsNotRequired(path);
        break;
    }
    for (auto it = mPendingNameRequests.begin(); it != mPendingNameRequests.end(); ++it) {
        if (it->second == listener) {
            mPendingNameRequests.erase(it);
            break;
        }
    }
}

void cCustomControllerConfigClient::NetObjectNameParameterNotificationsNotRequired(std::string const& path)
{
    SendToManager(M_FORGET_NAME_PARAM, StringField(path));
}

// ---- incoming

void cCustomControllerConfigClient::Emit(eSignal which)
{
    switch (which) {
    case eSignal::NONE:
        break;
    case eSignal::DOWNLOAD_FAILED:
        emit DownloadConfigFailed();
        break;
    case eSignal::DOWNLOAD_SUCCESSFUL:
        emit DownloadConfigSuccessful();
        break;
    case eSignal::AUTHENTICATED:
        emit Authenticated();
        break;
    case eSignal::AUTHENTICATION_FAILED:
        emit AuthenticationFailed();
        break;
    case eSignal::UPLOAD_SUCCESSFUL:
        emit UploadConfigSuccessful();
        break;
    case eSignal::UPLOAD_FAILED:
        emit UploadConfigFailed();
        break;
    }
}

// Takes in one part of a download. The result tells whether progress was set, not whether the part
// was good: a part the storage refuses gives true together with the failure signal. Until the last
// part or a failure the request method stays set, so the next part is accepted as well.
bool cCustomControllerConfigClient::HandleDownloadPart(cTWNetMessage const& message, eSignal& signal, float& progress)
{
    // Caller holds mMutex; the storage is the subclass's and guarded by it.
    if (message.mMethod == M_REPLY_FAIL) {
        mFailureReasonCode = FAILURE_REFUSED;
        mRequestMethod = 0;
        signal = eSignal::DOWNLOAD_FAILED;
        return false;
    }
    if (!message.HasBytes(0, PART_HEADER_SIZE)) {
        TRACE_ERR("Configuration part of %d bytes, shorter than its header; download failed", message.GetLength());
        mFailureReasonCode = FAILURE_REFUSED;
        mRequestMethod = 0;
        signal = eSignal::DOWNLOAD_FAILED;
        return false;
    }
    UWORD const part = message.GetDataBufferUWORD(0);
    UWORD const last = message.GetDataBufferUWORD(2);
    if (part > last) {
        TRACE_ERR("Configuration part %d of last part %d; download failed", part, last);
        mFailureReasonCode = FAILURE_REFUSED;
        mRequestMethod = 0;
        signal = eSignal::DOWNLOAD_FAILED;
        return false;
    }
    if (message.GetLength() - PART_HEADER_SIZE > CONFIG_PART_SIZE) {
        TRACE_ERR("Configuration part %d of %d bytes, more than a part holds; download failed", part,
                  message.GetLength() - PART_HEADER_SIZE);
        mFailureReasonCode = FAILURE_REFUSED;
        mRequestMethod = 0;
        signal = eSignal::DOWNLOAD_FAILED;
        return false;
    }
    // Part numbers start at 0, so both sides get 1 added: part 2 of last part 3 gives 3 / 4 =
    // 0.75.
    progress = float(part + 1) / float(last + 1);
    // The first part empties the storage, so nothing of an earlier attempt ends up in front of the
    // new data.
    if (part == 0)
        ClearDownloadedConfigDataStorage();
    if (!AddToDownloadedConfigDataStorage(reinterpret_cast<char const*>(message.GetDataBuffer()) + PART_HEADER_SIZE,
                                          message.GetLength() - PART_HEADER_SIZE)) {
        mFailureReasonCode = FAILURE_REFUSED;
        mRequestMethod = 0;
        signal = eSignal::DOWNLOAD_FAILED;
        return true;
    }
    if (part == last) {
        mRequestMethod = 0;
        signal = eSignal::DOWNLOAD_SUCCESSFUL;
    }
    return true;
}

// Matches a plain reply to the request that is waiting. False means that the message is not such
// an answer (another method, another connection or no request waiting), and EntrypointMessage then
// goes on with it.
bool cCustomControllerConfigClient::HandleRequestReply(cTWNetMessage& message)
{
    if (message.mMethod != M_REPLY_OK && message.mMethod != M_REPLY_FAIL)
        return false;
    eSignal signal = eSignal::NONE;
    bool progressKnown = false;
    float progress = 0;
    QByteArray part2;
    {
        QMutexLocker lock(&mMutex);
        if (message.mConnectionId != mManagerConnectionId)
            return false;
        switch (mRequestMethod) {
        case M_GET_RUNNER_CONFIG:
        case M_GET_FULL_CONFIG:
            progressKnown = HandleDownloadPart(message, signal, progress);
            break;
        case M_AUTHENTICATE:
            if (message.mMethod == M_REPLY_FAIL) {
                mFailureReasonCode = FAILURE_LOGIN_REFUSED;
                mRequestMethod = 0;
                signal = eSignal::AUTHENTICATION_FAILED;
            } else if (mVersionClient->ManagerVersion() < 1) {
                mRequestMethod = 0;
                signal = eSignal::AUTHENTICATED;
            } else {
                // Cleared first, so that AuthenticatePart2 can record its own method without
                // reporting an overwrite. If the salt is bad, the record stays at 0.
                mRequestMethod = 0;
                part2 = AuthenticatePart2(message);
                if (part2.isEmpty()) {
                    mFailureReasonCode = FAILURE_LOGIN_REFUSED;
                    signal = eSignal::AUTHENTICATION_FAILED;
                }
            }
            break;
        case M_AUTHENTICATE_PART2:
        case M_AUTHENTICATE_BY_TOKEN:
            mRequestMethod = 0;
            if (message.mMethod == M_REPLY_OK) {
                signal = eSignal::AUTHENTICATED;
            } else {
                mFailureReasonCode = FAILURE_LOGIN_REFUSED;
                signal = eSignal::AUTHENTICATION_FAILED;
            }
            break;
        case M_GET_RUNNER_LOGIN_TOKEN:
            mRequestMethod = 0;
            // HandleLoginTokenReply takes the mutex itself and emits signals, so the lock has to
            // go first.
            lock.unlock();
            HandleLoginTokenReply(message);
            return true;
        default:
            return false;
        }
    }
    // Progress goes out before the closing signal: the last part reports 1.0 and then success.
    if (progressKnown)
        emit DownloadProgress(progress);
    // Sent here and not where it was built, since SendToManager takes the mutex. The signal is
    // still NONE in this case, so the outcome of the login stays open until the next reply.
    if (!part2.isEmpty())
        SendToManager(M_AUTHENTICATE_PART2, part2);
    Emit(signal);
    return true;
}

// A success holds HASH_SIZE token bytes and the unit's name; a failure holds a code, the unit's
// name and, for one code, a fallback text. An answer that does not fit its form is reported as a
// failure for the unit that was asked about, so the requester always gets a signal.
void cCustomControllerConfigClient::HandleLoginTokenReply(cTWNetMessage const& message)
{
    std::string requested;
    {
        QMutexLocker lock(&mMutex);
        requested = mTokenUnitRequested;
    }
    if (message.mMethod == M_REPLY_OK) {
        if (message.HasBytes(0, HASH_SIZE) && message.IsStringTerminated(HASH_SIZE)) {
            // Built with an explicit length because the token is raw bytes and may contain a zero.
            QByteArray const token(reinterpret_cast<char const*>(message.GetDataBuffer()), HASH_SIZE);
            emit LoginTokenReceived(token, std::string(message.GetDataBufferString(HASH_SIZE)));
            return;
        }
        TRACE_ERR("Login token answer of %d bytes without a token and a unit; taken as a failure", message.GetLength());
        emit LoginTokenFailure(FAIL_UNIT_NOT_REACHABLE, requested, std::string());
        return;
    }
    if (!message.HasBytes(0, 2) || !message.IsStringTerminated(2)) {
        TRACE_ERR("Login token failure of %d bytes without a code and a unit", message.GetLength());
        emit LoginTokenFailure(FAIL_UNIT_NOT_REACHABLE, requested, std::string());
        return;
    }
    auto const code = eReplyFailureCodes(message.GetDataBufferUWORD(0));
    std::string const unit(message.GetDataBufferString(2));
    std::string fallback;
    if (code == FAIL_MANAGER_VERSION_TOO_OLD) {
        // The fallback follows the code, the unit and the unit's NUL: for a unit named "AB" it
        // starts at 2 + 2 + 1 = 5. If it is missing, the failure is still reported, with an empty
        // fallback.
        int const after = 2 + int(unit.size()) + 1;
        if (message.IsStringTerminated(after))
            fallback = message.GetDataBufferString(after);
        else
            TRACE_ERR("Login token failure %d without its password fallback", int(code));
    }
    emit LoginTokenFailure(code, unit, fallback);
}

// Closes an upload. A status that arrives with no upload running is logged and dropped; one too
// short to hold its code counts as a failure.
void cCustomControllerConfigClient::HandleUploadStatus(cTWNetMessage const& message)
{
    eSignal signal = eSignal::NONE;
    {
        QMutexLocker lock(&mMutex);
        if (!mUploadInProgress) {
            lock.unlock();
            TRACE_ERR("M_MANAGER_STATUS received when no upload in progress");
            return;
        }
        // Cleared before the signal is raised, so a slot that reacts to the outcome can start the
        // next upload right away.
        mUploadInProgress = false;
        if (!message.HasBytes(0, 2)) {
            mFailureReasonCode = FAILURE_REFUSED;
            signal = eSignal::UPLOAD_FAILED;
        } else {
            UWORD const status = message.GetDataBufferUWORD(0);
            if (status == STATUS_OK) {
                signal = eSignal::UPLOAD_SUCCESSFUL;
            } else {
                mFailureReasonCode = status == STATUS_UPLOAD_IN_PROGRESS ? FAILURE_UPLOAD_IN_PROGRESS : FAILURE_REFUSED;
                signal = eSignal::UPLOAD_FAILED;
            }
        }
    }
    if (!message.HasBytes(0, 2))
        TRACE_ERR("Upload status of %d bytes without its status; upload failed", message.GetLength());
    else if (signal == eSignal::UPLOAD_FAILED)
        TRACE_ERR("Upload refused with status %d", message.GetDataBufferUWORD(0));
    Emit(signal);
}

void cCustomControllerConfigClient::HandleUploadProgress(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, PART_HEADER_SIZE)) {
        TRACE_ERR("Upload progress of %d bytes dropped", message.GetLength());
        return;
    }
    UWORD const part = message.GetDataBufferUWORD(0);
    UWORD const last = message.GetDataBufferUWORD(2);
    // A late or impossible progress message is dropped without a log entry. The first test also
    // keeps the fraction below from exceeding 1.
    if (part > last || !UploadInProgress())
        return;
    emit UploadProgress(float(part + 1) / float(last + 1));
}

// Reads count entries of a name, a NUL and a UWORD, checking each piece before it is used. With
// "ab" at offset 8, its word is at 11 and the next entry at 13. A count of 0 succeeds with an
// empty list. On false, entries may hold the ones read so far, so callers drop the list.
bool cCustomControllerConfigClient::ReadEntries(cTWNetMessage const& message, int offset, int count,
                                                tNameAndParameterEntries& entries)
{
    for (int i = 0; i < count; ++i) {
        if (!message.IsStringTerminated(offset))
            return false;
        std::string name(message.GetDataBufferString(offset));
        // The size has to be taken here, because the name is moved into the list below.
        offset += int(name.size()) + 1;
        if (!message.HasBytes(offset, 2))
            return false;
        entries.emplace_back(std::move(name), message.GetDataBufferUWORD(offset));
        offset += 2;
    }
    return true;
}

void cCustomControllerConfigClient::HandleNameAndParameterReply(cTWNetMessage const& message)
{
    tNameAndParameterEntries entries;
    // The order of the tests matters: the count at offset 6 is read only once the header is known
    // to be there.
    if (!message.HasBytes(0, NAME_PARAM_REPLY_HEADER_SIZE) ||
        !ReadEntries(message, NAME_PARAM_REPLY_HEADER_SIZE, message.GetDataBufferUWORD(6), entries)) {
        TRACE_ERR("Name and parameter reply of %d bytes does not hold its entries; dropped", message.GetLength());
        return;
    }
    AddToNetObjectNameAndParameterQueue(message.GetDataBufferULONG(0), message.GetDataBufferUWORD(4), entries);
}

void cCustomControllerConfigClient::HandleNameAndParameterChange(cTWNetMessage const& message)
{
    tNameAndParameterEntries entries;
    if (!message.IsStringTerminated(0)) {
        TRACE_ERR("Name and parameter change of %d bytes without its path; dropped", message.GetLength());
        return;
    }
    std::string const path(message.GetDataBufferString(0));
    // The value follows the path's NUL, then come the count and the entries. For the path "a/b"
    // these start at 4, 6 and 8.
    int const offset = int(path.size()) + 1;
    if (!message.HasBytes(offset, 4) || !ReadEntries(message, offset + 4, message.GetDataBufferUWORD(offset + 2), entries)) {
        TRACE_ERR("Name and parameter change of %d bytes does not hold its entries; dropped", message.GetLength());
        return;
    }
    AddToNetObjectNameAndParameterUpdateQueue(path, message.GetDataBufferUWORD(offset), entries);
}

// Tries each message first as a reply to the waiting request, then as a message of the server's
// own, and leaves the rest to cSeekObject, whose seeking also needs its messages.
void cCustomControllerConfigClient::EntrypointMessage(cTWNetMessage& message)
{
    if (HandleRequestReply(message))
        return;
    // The sender's connection is checked, so another unit cannot pass for the server. Within this
    // range a method without a case is swallowed; a new server message needs a number inside the
    // range, or it goes to cSeekObject.
    if (message.mMethod >= M_UPLOAD_STATUS && message.mMethod <= M_UPLOAD_PROGRESS &&
        message.mConnectionId == ManagerConnectionId()) {
        switch (message.mMethod) {
        case M_UPLOAD_STATUS:
            HandleUploadStatus(message);
            break;
        case M_NAME_PARAM_REPLY:
            HandleNameAndParameterReply(message);
            break;
        case M_NAME_PARAM_CHANGE:
            HandleNameAndParameterChange(message);
            break;
        case M_CONFIG_UPDATED:
            emit ConfigUpdated();
            break;
        case M_SCENE_LAYOUTS_CHANGED:
            emit SceneChanged();
            break;
        case M_UPLOAD_PROGRESS:
            HandleUploadProgress(message);
            break;
        }
        return;
    }
    cSeekObject::EntrypointMessage(message);
}

// Passes the end of a connection on to cSeekObject and, if it was the server's, also tells the
// user. At most one transfer failure is announced, and a running download goes before an upload.
void cCustomControllerConfigClient::ConnectionTerminated(UWORD connectionId, bool lostComms)
{
    bool download = false;
    bool upload = false;
    {
        QMutexLocker lock(&mMutex);
        // The second test is needed because two invalid ids are equal too: an event without a
        // valid connection must not count as the loss of a server.
        if (connectionId != mManagerConnectionId || connectionId == INVALID_CONNECTION_ID) {
            lock.unlock();
            cSeekObject::ConnectionTerminated(connectionId, lostComms);
            return;
        }
        // Stored before any signal goes out, so slots see why the transfer ended.
        mFailureReasonCode = FAILURE_CONNECTION_ENDED;
        download = mRequestMethod == M_GET_RUNNER_CONFIG || mRequestMethod == M_GET_FULL_CONFIG;
        upload = !download && mUploadInProgress;
    }
    cSeekObject::ConnectionTerminated(connectionId, lostComms);
    emit ConnectionTerminated();
    if (download)
        emit DownloadConfigFailed();
    else if (upload)
        emit UploadConfigFailed();
}

// ---- name-and-parameter queues

void cCustomControllerConfigClient::AddToNetObjectNameAndParameterQueue(ULONG requestId, UWORD value,
                                                                        tNameAndParameterEntries const& entries)
{
    {
        QMutexLocker lock(&mMutex);
        sNameAndParameterReply reply;
        reply.mRequestId = requestId;
        reply.mValue = value;
        reply.mEntries = entries;
        mReplyQueue.append(reply);
    }
    // One signal goes out per queued entry, and the slot takes one entry per call, so entries are
    // delivered in the order they were added.
    emit NameAndParamReplyReceived();
}

void cCustomControllerConfigClient::AddToNetObjectNameAndParameterUpdateQueue(std::string const& path, UWORD value,
                                                                              tNameAndParameterEntries const& entries)
{
    {
        QMutexLocker lock(&mMutex);
        sNameAndParameterUpdate update;
        update.mPath = path;
        update.mValue = value;
        update.mEntries = entries;
        mUpdateQueue.append(update);
    }
    emit NameAndParamUpdateReceived();
}

void cCustomControllerConfigClient::PrefixWithManagerHost(tNameAndParameterEntries& entries) const
{
    UWORD const connectionId = ManagerConnectionId();
    // The local unit's objects are addressed by their bare names.
    if (connectionId == LOCAL_CONNECTION_ID || connectionId == INVALID_CONNECTION_ID)
        return;
    // On a remote unit a name needs its host in front to be found from here: "lamp" on host "hall"
    // becomes "hall/lamp", the same form that FoundObject takes apart.
    std::string const host = cNetworkConnection::Instance()->GetHostNameFromConnectionID(connectionId);
    for (auto& entry : entries)
        entry.first = host + "/" + entry.first;
}

void cCustomControllerConfigClient::NameAndParamReplyReceivedSlot()
{
    sNameAndParameterReply reply;
    {
        QMutexLocker lock(&mMutex);
        if (mReplyQueue.isEmpty())
            return;
        reply = mReplyQueue.takeFirst();
    }
    // Called after the lock is released, because it reads the connection id through a method that
    // takes the mutex.
    PrefixWithManagerHost(reply.mEntries);
    auto it = mPendingNameRequests.find(reply.mRequestId);
    // The id is unknown when the listener was removed or has asked for another path since; the
    // late reply is then of no use.
    if (it == mPendingNameRequests.end())
        return;
    cTWNetWidgetClientInterface* listener = it->second;
    // Erased before the call, since the listener may make a new request from inside it and so
    // change the map.
    mPendingNameRequests.erase(it);
    listener->NameAndParameterReceived(reply.mValue, reply.mEntries);
}

void cCustomControllerConfigClient::NameAndParamUpdateReceivedSlot()
{
    sNameAndParameterUpdate update;
    {
        QMutexLocker lock(&mMutex);
        if (mUpdateQueue.isEmpty())
            return;
        update = mUpdateQueue.takeFirst();
    }
    PrefixWithManagerHost(update.mEntries);
    // The listeners are gathered first because a call below may add or remove registrations, which
    // could invalidate the iterators of the range.
    std::vector<cTWNetWidgetClientInterface*> listeners;
    auto const range = mUpdateListeners.equal_range(update.mPath);
    for (auto it = range.first; it != range.second; ++it)
        listeners.push_back(it->second);
    for (cTWNetWidgetClientInterface* listener : listeners)
        listener->NameAndParameterReceived(update.mValue, update.mEntries);
}
