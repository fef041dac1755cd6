/*
 * Obtains a login token for a runner by logging in on another unit, as a chain of asynchronous
 * steps. Start checks the address and begins the reachability test; ActionTick polls that test and
 * later the version check, with FoundObject linking the two. Then HandleRequestReply drives three
 * requests in a fixed order: M_AUTHENTICATE brings a salt, M_AUTHENTICATE_PART2 answers it, and
 * M_SET_RUNNER_LOGIN_TOKEN deposits the token. One request is outstanding at a time, held in
 * mRequestMethod, and mMessage is the shared buffer for sending. Success, failure or loss of the
 * runner sets mFinished, which stops further steps.
 */
#include "CustomController/Global/SecondaryUnitAuthenticator.h"

#include "CustomController/Global/ConfigManager.h"
#include "CustomController/Global/ConfigManagerVersionClient.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/QT/ConnectionThread.h"
#include "TWNet/QT/DiscoveryDatagram.h"
#include "TWNet/QT/NetworkConnection.h"
#include "TWNet/QT/TestDottedIPAddress.h"
#include "TWNet/QT/UnitFinder.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <atomic>
#include <cstring>

namespace CustomController {

namespace {

// Numbers the net object names, so that authenticators alive at the same time do not share one.
std::atomic<unsigned> gAuthenticatorCount{0};

// A dotted IPv4 address and nothing else: a name would need a look-up this unit must not make.
bool ParseDottedAddress(std::string const& text, QHostAddress& address)
{
    QString const candidate = QString::fromStdString(text);
    // The dots are counted because setAddress also takes short forms such as "10.1".
    if (candidate.count(QLatin1Char('.')) != 3 || !address.setAddress(candidate))
        return false;
    return address.protocol() == QAbstractSocket::IPv4Protocol;
}

// Compares by numeric value, so an IPv4-mapped IPv6 address equals its plain IPv4 form. Both flags
// must be true: a failed conversion yields 0, and two addresses without an IPv4 form would
// otherwise count as equal.
bool SameIPv4(QHostAddress const& a, QHostAddress const& b)
{
    bool okA = false;
    bool okB = false;
    quint32 const ipA = a.toIPv4Address(&okA);
    quint32 const ipB = b.toIPv4Address(&okB);
    return okA && okB && ipA == ipB;
}

} // namespace

cSecondaryUnitAuthenticator::cSecondaryUnitAuthenticator(UWORD clientConnectionId, UWORD clientHandle,
                                                         UWORD managerHandle, std::string unitNameOrIpAddress,
                                                         std::string unitIpAddress, std::string const& storedPassword)
    : cSeekObject(GetNextNetObjectName().c_str(), 0, true, 0),
      mClientConnectionId(clientConnectionId),
      mClientHandle(clientHandle),
      mManagerHandle(managerHandle),
      mUnitNameOrIpAddress(std::move(unitNameOrIpAddress)),
      mUnitIpAddress(std::move(unitIpAddress))
{
    mHashedUserName = cConfigManager::Hash(QByteArrayLiteral("Admin"));
    // The configuration holds the password hash as base64 text; the raw bytes are what SaltHash
    // works on later.
    mHashedPassword = QByteArray::fromBase64(QByteArray::fromStdString(storedPassword));
    mVersionClient = std::make_unique<cConfigManagerVersionClient>(GetVersionClientNetObjectName().c_str());
    mLoginToken.resize(HASH_SIZE);
    // The generator fills whole 32-bit words from begin to end, so HASH_SIZE has to stay a
    // multiple of four. The token is fixed here once, and both the unit and the runner are sent
    // these same bytes.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(mLoginToken.data()),
                                         reinterpret_cast<quint32*>(mLoginToken.data() + HASH_SIZE));
}

cSecondaryUnitAuthenticator::~cSecondaryUnitAuthenticator()
{
    // Unregistering comes first, while the members that the callbacks use still exist.
    Unregister();
    mTcpPing.reset();
    mVersionClient.reset();
    // A connection opened for this login does not outlive it.
    if (!mUsedExistingConnection && mRemoteConnectionId != INVALID_CONNECTION_ID &&
        mRemoteConnectionId != LOCAL_CONNECTION_ID) {
        // Only an existing table is asked for: with no table there is no connection left to close.
        if (cNetworkConnection* table = cNetworkConnection::ExistingInstance())
            table->DisconnectConnectionID(mRemoteConnectionId);
    }
}

std::string cSecondaryUnitAuthenticator::PeerAddressText(UWORD connectionId)
{
    if (connectionId == LOCAL_CONNECTION_ID || connectionId == INVALID_CONNECTION_ID)
        return std::string();
    cNetworkConnection* table = cNetworkConnection::ExistingInstance();
    if (!table)
        return std::string();
    // The address of this connection itself: another connection of the same host name (a
    // second program on the same machine, say) must not lend it its address.
    QHostAddress const address = table->GetRemoteAddressFromConnectionID(connectionId);
    if (address.isNull())
        return std::string();
    return address.toString().toStdString();
}

bool cSecondaryUnitAuthenticator::Outgoing(UWORD connectionId, UWORD destination, UWORD source, UWORD method,
                                           int length)
{
    // A length past what a message holds would wrap and leave the data outside the buffer.
    if (length < 0 || length > MAX_MESSAGE_DATA_LENGTH) {
        TRACE_ERR("%s: a message of method %d with %d bytes of data is too long; not sent", GetName(), int(method),
                  length);
        return false;
    }
    mMessage.mConnectionId = connectionId;
    mMessage.mDestination = destination;
    mMessage.mSource = source;
    mMessage.mMethod = method;
    mMessage.SetLength(static_cast<UWORD>(length));
    return true;
}

std::string cSecondaryUnitAuthenticator::GetNextNetObjectName()
{
    // fetch_add returns the value before the increment, so the first name ends in "_0" and the
    // next in "_1".
    return std::string(NAME_BASE) + "_" + std::to_string(gAuthenticatorCount.fetch_add(1));
}

std::string cSecondaryUnitAuthenticator::GetVersionClientNetObjectName() const
{
    return std::string(GetName()) + cConfigManagerVersionClient::NAME_SUFFIX;
}

bool cSecondaryUnitAuthenticator::IsConfiguredUnitAddress(std::string const& unitNameOrIpAddress,
                                                          std::string const& unitIpAddress)
{
    QHostAddress requested;
    if (!ParseDottedAddress(unitIpAddress, requested))
        return false;
    QHostAddress named;
    if (ParseDottedAddress(unitNameOrIpAddress, named))
        return SameIPv4(named, requested);
    cMultiUnitFinder* finder = ConnectionUnitFinder();
    if (!finder)
        return false;
    QString const name = QString::fromStdString(unitNameOrIpAddress);
    // Name and address must match in the same found unit. The search goes on after a unit with the
    // right name but another address, so several units of one name are all considered.
    for (sUnit const& unit : finder->GetFoundUnitsOfFindString(QString::fromLatin1(nDiscovery::PROCESSOR_FIND_STRING)))
        if (unit.Name == name && SameIPv4(unit.Address, requested))
            return true;
    return false;
}

void cSecondaryUnitAuthenticator::Start()
{
    // A second call has no effect while the test runs or once the request is finished.
    if (mFinished || mTcpPing)
        return;
    if (!IsConfiguredUnitAddress(mUnitNameOrIpAddress, mUnitIpAddress)) {
        TRACE_ERR("Login token for \"%s\" refused: %s is not that unit's address", mUnitNameOrIpAddress.c_str(),
                  mUnitIpAddress.c_str());
        SendFailMessage(FAIL_UNIT_NOT_REACHABLE);
        return;
    }
    mTcpPing = std::make_unique<cTestDottedIPAddress>(nullptr, mUnitIpAddress);
    mTcpPing->Start();
}

// Advances whichever step is waiting, at most one per tick. The time limit is tested first so that
// it holds in every step, and a pending new seek comes before the polling because it replaces the
// version client.
void cSecondaryUnitAuthenticator::ActionTick()
{
    if (mFinished)
        return;
    // Ticks are not reset by SeekAgain, so the limit covers all seeks together. Tick 3000 still
    // works; tick 3001 fails the request.
    if (++mTicks > TIME_LIMIT_TICKS) {
        TRACE_ERR("%s: no answer from \"%s\" in time", GetName(), mUnitNameOrIpAddress.c_str());
        // Without a remote connection the server was never found, or was being sought again; with
        // one, it was found and then fell silent.
        SendFailMessage(mRemoteConnectionId == INVALID_CONNECTION_ID ? FAIL_UNIT_NOT_REACHABLE : FAIL_CONNECTION_LOST);
        return;
    }
    if (mSeekAgain) {
        mSeekAgain = false;
        // A version check that went over the old connection would never complete. Made here,
        // not while the registry reports the connection's end to every object.
        mVersionClient.reset();
        // The old client is destroyed before this one is made because both carry the same net
        // object name; a plain assignment would have them exist together for a moment.
        mVersionClient = std::make_unique<cConfigManagerVersionClient>(GetVersionClientNetObjectName().c_str());
        StartServerSeek();
        return;
    }
    if (mTcpPing) {
        if (mTcpPing->GetState() != cTestDottedIPAddress::eTesting)
            TcpPingFinished();
        return;
    }
    if (mVersionCheckInProgress && mVersionClient->VersionCheckComplete())
        VersionManagerCheckComplete();
}

// Depends on mUsedExistingConnection, so it is meaningful only after StartServerSeek has set that
// flag. The seek and the version client both take their host from here and so name the same one.
std::string const& cSecondaryUnitAuthenticator::RemoteHostName() const
{
    return mUsedExistingConnection ? mUnitNameOrIpAddress : mUnitIpAddress;
}

void cSecondaryUnitAuthenticator::TcpPingFinished()
{
    // The result has to be read before the test object is destroyed on the next line.
    bool const reached = mTcpPing->GetState() == cTestDottedIPAddress::eConnected;
    mTcpPing.reset();
    if (!reached) {
        SendFailMessage(FAIL_UNIT_NOT_REACHABLE);
        return;
    }
    StartServerSeek();
}

void cSecondaryUnitAuthenticator::StartServerSeek()
{
    // The first seek counts too: calls one to three seek, and a fourth fails the request.
    if (++mSeekAttempts > MAX_SEEK_ATTEMPTS) {
        SendFailMessage(FAIL_CONNECTION_LOST);
        return;
    }
    cNetworkConnection* table = cNetworkConnection::ExistingInstance();
    // Must be set before RemoteHostName is called below. It also records ownership: the destructor
    // closes the remote connection only when this is false.
    mUsedExistingConnection =
        table && table->GetConnectionIDFromHostName(mUnitNameOrIpAddress) != INVALID_CONNECTION_ID;
    // Remembered so that ConnectionTerminated can recognise the loss of this connection while the
    // seek is still unanswered. It stays invalid when the seek has to open a new connection.
    mSeekConnectionId = table ? table->GetConnectionIDFromHostName(RemoteHostName()) : INVALID_CONNECTION_ID;
    std::string const path = RemoteHostName() + "/" + CONFIG_MANAGER_NAME;
    SeekObject(path.c_str());
}

void cSecondaryUnitAuthenticator::SeekAgain()
{
    // The connection is still in the table while its end is reported: the next tick seeks.
    mLookupPending = false;
    // Forgets all that belonged to the old connection. With mRequestMethod at zero a late reply is
    // no longer taken as an answer, and the invalid remote ID keeps the destructor from
    // disconnecting it.
    mSeekConnectionId = INVALID_CONNECTION_ID;
    mRemoteConnectionId = INVALID_CONNECTION_ID;
    mRemoteHandle = INVALID_HANDLE;
    mRequestMethod = 0;
    mVersionCheckInProgress = false;
    mSeekAgain = true;
}

void cSecondaryUnitAuthenticator::FoundObject(char const*, UWORD connectionId, UWORD handle)
{
    // A result that arrives between SeekAgain and the next tick belongs to the abandoned seek and
    // is dropped.
    if (mFinished || mSeekAgain)
        return;
    // An invalid connection ID is how the seek reports that it found nothing.
    if (connectionId == INVALID_CONNECTION_ID) {
        SendFailMessage(FAIL_UNIT_NOT_REACHABLE);
        return;
    }
    mRemoteConnectionId = connectionId;
    mRemoteHandle = handle;
    // No login request goes out yet; ActionTick waits for this check to complete and then calls
    // VersionManagerCheckComplete.
    mVersionClient->StartSeek(RemoteHostName());
    mVersionCheckInProgress = true;
}

// Checks compatibility in both directions before logging in: first whether the other unit accepts
// this side's version, 1.3.0, then whether its own manager version is at least 1. A manager
// version of 0 ends the request with the one failure code that also carries the stored password
// hash.
void cSecondaryUnitAuthenticator::VersionManagerCheckComplete()
{
    mVersionCheckInProgress = false;
    if (!mVersionClient->ClientVersionAccepted(mClientAppVersion)) {
        SendFailMessage(FAIL_CLIENT_VERSION_TOO_OLD);
        return;
    }
    if (mVersionClient->ManagerVersion() < 1) {
        SendFailMessage(FAIL_MANAGER_VERSION_TOO_OLD);
        return;
    }
    SendRequestToRemoteUnit(M_AUTHENTICATE);
}

// Answers the salt with two salted hashes in base64, laid out as user, terminator, password,
// terminator. With two strings of 44 characters the password starts at offset 45 and the message
// is 90 bytes long.
void cSecondaryUnitAuthenticator::AuthenticatePart2(cTWNetMessage const& reply)
{
    QByteArray salt;
    if (reply.GetLength() > 0 && reply.IsStringTerminated(0))
        salt = QByteArray::fromBase64(QByteArray(reply.GetDataBufferString(0)));
    // This one test also catches a reply with no data or no terminator, since the salt is then
    // still empty.
    if (salt.size() != HASH_SIZE) {
        TRACE_ERR("%s: the salt from \"%s\" is malformed (%d bytes of data)", GetName(), mUnitNameOrIpAddress.c_str(),
                  int(reply.GetLength()));
        SendFailMessage(FAIL_LOGIN_REFUSED);
        return;
    }
    QByteArray const user = cConfigManager::SaltHash(mHashedUserName, salt).toBase64();
    QByteArray const password = cConfigManager::SaltHash(mHashedPassword, salt).toBase64();
    if (!Outgoing(mRemoteConnectionId, mRemoteHandle, GetHandle(), M_AUTHENTICATE_PART2,
                  int(user.size() + 1 + password.size() + 1))) {
        SendFailMessage(FAIL_LOGIN_REFUSED);
        return;
    }
    mMessage.SetDataBufferString(user.constData(), 0);
    mMessage.SetDataBufferString(password.constData(), user.size() + 1);
    // Noted before sending, so that the reply finds its request whenever it arrives.
    SetRequestMethod(M_AUTHENTICATE_PART2);
    SyscallSendMessage(mMessage);
}

// Deposits the token together with the runner's address as this unit sees it. A runner on the
// local connection has no such address, so its request ends with FAIL_NO_CLIENT_ADDRESS.
void cSecondaryUnitAuthenticator::SendLoginTokenToUnit()
{
    std::string const address = PeerAddressText(mClientConnectionId);
    if (address.empty()) {
        SendFailMessage(FAIL_NO_CLIENT_ADDRESS);
        return;
    }
    if (!Outgoing(mRemoteConnectionId, mRemoteHandle, GetHandle(), M_SET_RUNNER_LOGIN_TOKEN,
                  int(HASH_SIZE + address.size() + 1))) {
        SendFailMessage(FAIL_NO_CLIENT_ADDRESS);
        return;
    }
    std::memcpy(mMessage.GetDataBuffer(), mLoginToken.constData(), HASH_SIZE);
    mMessage.SetDataBufferString(address.c_str(), HASH_SIZE);
    SetRequestMethod(M_SET_RUNNER_LOGIN_TOKEN);
    // From here on a lost connection fails the request instead of starting it again, because the
    // other unit may already hold the token.
    mTokenSent = true;
    SyscallSendMessage(mMessage);
}

void cSecondaryUnitAuthenticator::SendLoginTokenToClient()
{
    // Set before anything can return early, so the request counts as finished even when no reply
    // can be sent.
    mFinished = true;
    if (mClientConnectionId == INVALID_CONNECTION_ID)
        return;
    std::string const& unit = EchoedUnitName();
    if (!Outgoing(mClientConnectionId, mClientHandle, mManagerHandle, M_REPLY_OK, int(HASH_SIZE + unit.size() + 1)))
        return;
    std::memcpy(mMessage.GetDataBuffer(), mLoginToken.constData(), HASH_SIZE);
    mMessage.SetDataBufferString(unit.c_str(), HASH_SIZE);
    SyscallSendMessage(mMessage);
}

// Ends the request and tells the runner why, if it is still connected. The data is the code in two
// bytes, then the unit name with its terminator, and for FAIL_MANAGER_VERSION_TOO_OLD the stored
// password hash in base64. For "Unit7" fixedLength is 2 + 5 + 1 = 8; a hash text of 44 characters
// starts there and makes the length 53.
void cSecondaryUnitAuthenticator::SendFailMessage(eReplyFailureCodes code)
{
    mFinished = true;
    mRequestMethod = 0;
    mVersionCheckInProgress = false;
    if (mClientConnectionId == INVALID_CONNECTION_ID)
        return;
    std::string const& unit = EchoedUnitName();
    QByteArray fallback = code == FAIL_MANAGER_VERSION_TOO_OLD ? mHashedPassword.toBase64() : QByteArray();
    int const fixedLength = 2 + int(unit.size()) + 1;
    // The fallback comes from the configuration file, which need not hold a hash of the usual
    // size: one that does not fit goes out empty rather than past the message's end.
    if (code == FAIL_MANAGER_VERSION_TOO_OLD && fixedLength + fallback.size() + 1 > MAX_MESSAGE_DATA_LENGTH) {
        TRACE_ERR("%s: the stored password of \"%s\" is too long to hand on (%d bytes)", GetName(), unit.c_str(),
                  int(fallback.size()));
        fallback.clear();
    }
    // For that code the field is present even when empty, as a lone terminator, so the layout
    // depends on the code alone.
    int const length = fixedLength + (code == FAIL_MANAGER_VERSION_TOO_OLD ? fallback.size() + 1 : 0);
    if (!Outgoing(mClientConnectionId, mClientHandle, mManagerHandle, M_REPLY_FAIL, length))
        return;
    mMessage.SetDataBufferUWORD(code, 0);
    mMessage.SetDataBufferString(unit.c_str(), 2);
    if (code == FAIL_MANAGER_VERSION_TOO_OLD)
        mMessage.SetDataBufferString(fallback.constData(), fixedLength);
    SyscallSendMessage(mMessage);
}

std::string const& cSecondaryUnitAuthenticator::EchoedUnitName() const
{
    // The server refuses longer names before it makes an authenticator; this one is made
    // safe on its own all the same.
    static std::string const none;
    // A reference is returned, so the empty case needs a string that outlives the call.
    return mUnitNameOrIpAddress.size() <= size_t(MAX_UNIT_NAME_LENGTH) ? mUnitNameOrIpAddress : none;
}

void cSecondaryUnitAuthenticator::SendRequestToRemoteUnit(UWORD method)
{
    // The result can be ignored: a length of 0 passes the check in Outgoing.
    Outgoing(mRemoteConnectionId, mRemoteHandle, GetHandle(), method, 0);
    SetRequestMethod(method);
    SyscallSendMessage(mMessage);
}

void cSecondaryUnitAuthenticator::SetRequestMethod(UWORD method)
{
    // An overwrite is logged but still takes place; the reply to the earlier request would then be
    // read as the answer to the new one.
    if (method != 0 && mRequestMethod != 0)
        TRACE_ERR("Overwriting existing request method %d", int(mRequestMethod));
    mRequestMethod = method;
}

// Returns true when the message was the awaited answer and has been used up; otherwise
// EntrypointMessage passes it on to the base class.
bool cSecondaryUnitAuthenticator::HandleRequestReply(cTWNetMessage& message)
{
    if (mRequestMethod == 0 || (message.mMethod != M_REPLY_OK && message.mMethod != M_REPLY_FAIL))
        return false;
    // Only the secondary's server answers a request of ours.
    if (message.mConnectionId != mRemoteConnectionId || message.mSource != mRemoteHandle)
        return false;
    UWORD const request = mRequestMethod;
    // Cleared before the switch because the handlers below set the next request; clearing it
    // afterwards would wipe that out.
    mRequestMethod = 0;
    bool const ok = message.mMethod == M_REPLY_OK;
    switch (request) {
    case M_AUTHENTICATE:
        if (ok)
            AuthenticatePart2(message);
        else
            SendFailMessage(FAIL_LOGIN_REFUSED);
        break;
    case M_AUTHENTICATE_PART2:
        if (ok)
            SendLoginTokenToUnit();
        else
            SendFailMessage(FAIL_LOGIN_REFUSED);
        break;
    case M_SET_RUNNER_LOGIN_TOKEN:
        if (ok)
            SendLoginTokenToClient();
        else
            SendFailMessage(FAIL_TOKEN_REFUSED);
        break;
    default:
        break;
    }
    return true;
}

void cSecondaryUnitAuthenticator::EntrypointMessage(cTWNetMessage& message)
{
    if (HandleRequestReply(message))
        return;
    cSeekObject::EntrypointMessage(message);
}

// Handles three roles a lost connection can have: the runner's, the one a seek is waiting on, and
// the one the login runs over. The runner's is tested first, since mFinished then keeps the other
// two from retrying or reporting.
void cSecondaryUnitAuthenticator::ConnectionTerminated(UWORD connectionId, bool lostComms)
{
    if (connectionId == mClientConnectionId) {
        // The runner is gone: nobody to tell.
        mClientConnectionId = INVALID_CONNECTION_ID;
        mFinished = true;
    }
    // No server has been found yet, so nothing is lost by seeking again; StartServerSeek limits
    // how often.
    if (!mFinished && mRemoteConnectionId == INVALID_CONNECTION_ID && mSeekConnectionId != INVALID_CONNECTION_ID &&
        connectionId == mSeekConnectionId) {
        SeekAgain();
    }
    if (connectionId == mRemoteConnectionId) {
        // Cleared so that the destructor does not try to close a connection that has already
        // ended.
        mRemoteConnectionId = INVALID_CONNECTION_ID;
        // A connection that was there before this login may have been an earlier login's,
        // closing as this one began: before the token went out, start again over a new one.
        if (!mFinished && mUsedExistingConnection && !mTokenSent)
            SeekAgain();
        else if (!mFinished)
            SendFailMessage(FAIL_CONNECTION_LOST);
    }
    cSeekObject::ConnectionTerminated(connectionId, lostComms);
}

} // namespace CustomController
