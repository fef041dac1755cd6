// Login tokens of the configuration server: obtaining a token from another unit for a runner
// (through a secondary-unit authenticator), taking a token another unit deposits for a
// runner's address, and logging a runner in with one. Tokens serve once, only from the
// address they were deposited for, and only for a bounded time.
#include "CustomController/Global/ConfigManager.h"

#include "CustomController/Global/SecondaryUnitAuthenticator.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <cstring>

namespace CustomController {

namespace {

std::atomic<int> gRunnerLoginTokenLifetimeMs{cConfigManager::RUNNER_LOGIN_TOKEN_LIFETIME_MS};

// The strings of a 264 request: the unit as the configuration names it, and its address.
bool ReadTokenRequest(cTWNetMessage const& message, std::string& unit, std::string& address)
{
    if (!message.HasBytes(0, 1) || !message.IsStringTerminated(0))
        return false;
    unit = message.GetDataBufferString(0);
    int const next = int(unit.size()) + 1;
    if (!message.HasBytes(next, 1) || !message.IsStringTerminated(next))
        return false;
    address = message.GetDataBufferString(next);
    return true;
}

} // namespace

void cConfigManager::SetRunnerLoginTokenLifetimeMs(int milliseconds)
{
    gRunnerLoginTokenLifetimeMs.store(std::max(0, milliseconds));
}

qint64 cConfigManager::RunnerLoginTokenClockMs()
{
    static QElapsedTimer const clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

void cConfigManager::SendRunnerLoginTokenFailure(cTWNetMessage const& request, eReplyFailureCodes code,
                                                 std::string const& unit)
{
    // Only a name that could stand for a unit is echoed: a longer one would not fit the reply
    // (its length would wrap) and names nothing this server could reach anyway.
    std::string const echoed = unit.size() <= size_t(MAX_UNIT_NAME_LENGTH) ? unit : std::string();
    int const length = 2 + int(echoed.size()) + 1;
    cTWNetMessage& reply = Outgoing(request.mConnectionId, request.mSource, M_REPLY_FAIL, length);
    reply.SetDataBufferUWORD(code, 0);
    reply.SetDataBufferString(echoed.c_str(), 2);
    SyscallSendMessage(reply);
}

void cConfigManager::GetRunnerLoginToken(cTWNetMessage const& message)
{
    std::string unit;
    std::string address;
    bool const loggedIn = Authenticated(message.mConnectionId, message.mSource);
    if (!ReadTokenRequest(message, unit, address)) {
        TRACE_ERR("Login token request malformed (length %d)", int(message.GetLength()));
        // Nothing past the message is read; a name that did arrive whole is echoed.
        if (!message.HasBytes(0, 1) || !message.IsStringTerminated(0))
            unit.clear();
        SendRunnerLoginTokenFailure(message, loggedIn ? FAIL_NO_UNIT_PASSWORD : FAIL_NOT_AUTHENTICATED, unit);
        return;
    }
    if (unit.size() > size_t(MAX_UNIT_NAME_LENGTH) || address.size() > size_t(MAX_UNIT_NAME_LENGTH)) {
        TRACE_ERR("Login token request refused: a unit name of %d bytes or an address of %d bytes is longer than %d",
                  int(unit.size()), int(address.size()), MAX_UNIT_NAME_LENGTH);
        SendRunnerLoginTokenFailure(message, loggedIn ? FAIL_NO_UNIT_PASSWORD : FAIL_NOT_AUTHENTICATED, unit);
        return;
    }
    if (!loggedIn) {
        SendRunnerLoginTokenFailure(message, FAIL_NOT_AUTHENTICATED, unit);
        return;
    }
    std::string password;
    if (!GetAdminPassword(unit, password)) {
        SendRunnerLoginTokenFailure(message, FAIL_NO_UNIT_PASSWORD, unit);
        return;
    }
    if (mSecondaryAuthenticators.size() >= MAX_SECONDARY_AUTHENTICATORS) {
        TRACE_ERR("Login token for \"%s\" refused: %d requests under way", unit.c_str(),
                  int(mSecondaryAuthenticators.size()));
        SendRunnerLoginTokenFailure(message, FAIL_UNIT_NOT_REACHABLE, unit);
        return;
    }
    auto* authenticator =
        new cSecondaryUnitAuthenticator(message.mConnectionId, message.mSource, GetHandle(), unit, address, password);
    mSecondaryAuthenticators.push_back(authenticator);
    authenticator->Start();
}

void cConfigManager::StoreRunnerLoginToken(std::string const& address, QByteArray const& token)
{
    if (mRunnerLoginTokens.count(address) >= MAX_RUNNER_LOGIN_TOKENS_PER_ADDRESS)
        mRunnerLoginTokens.erase(mRunnerLoginTokens.find(address));   // equal keys keep deposit order
    if (mRunnerLoginTokens.size() >= MAX_RUNNER_LOGIN_TOKENS) {
        auto const older = [](auto const& a, auto const& b) { return a.second.mSerial < b.second.mSerial; };
        auto oldest = std::min_element(mRunnerLoginTokens.begin(), mRunnerLoginTokens.end(), older);
        mRunnerLoginTokens.erase(oldest);
    }
    sRunnerLoginToken entry;
    entry.mToken = token;
    entry.mExpiresAtMs = RunnerLoginTokenClockMs() + gRunnerLoginTokenLifetimeMs.load();
    entry.mSerial = mNextRunnerLoginTokenSerial++;
    mRunnerLoginTokens.emplace(address, entry);
}

void cConfigManager::SetRunnerLoginToken(cTWNetMessage const& message)
{
    auto const login = mAuthenticatedClients.find(ClientKey(message.mConnectionId, message.mSource));
    if (login == mAuthenticatedClients.end()) {
        SendReply(message, M_REPLY_FAIL);
        return;
    }
    // A token logs its presenter in as the administrator: only the administrator (as another
    // unit's authenticator logs in) may hand them out, or any user could make itself one.
    if (login->second != ADMIN_PROFILE) {
        TRACE_ERR("Login token deposit refused: connection %d is logged in as profile %d, not the administrator",
                  int(message.mConnectionId), int(login->second));
        SendReply(message, M_REPLY_FAIL);
        return;
    }
    if (!message.HasBytes(HASH_SIZE, 1) || !message.IsStringTerminated(HASH_SIZE)) {
        TRACE_ERR("Login token deposit malformed (length %d)", int(message.GetLength()));
        SendReply(message, M_REPLY_FAIL);
        return;
    }
    std::string const address(message.GetDataBufferString(HASH_SIZE));
    if (address.empty() || address.size() > size_t(MAX_UNIT_NAME_LENGTH)) {
        TRACE_ERR("Login token deposit refused: an address of %d bytes", int(address.size()));
        SendReply(message, M_REPLY_FAIL);
        return;
    }
    QByteArray const token(reinterpret_cast<char const*>(message.GetDataBuffer()), HASH_SIZE);
    StoreRunnerLoginToken(address, token);
    SendReply(message, M_REPLY_OK);
}

void cConfigManager::AuthenticateByToken(cTWNetMessage const& message)
{
    if (!message.HasBytes(0, HASH_SIZE)) {
        TRACE_ERR("Token login malformed (length %d)", int(message.GetLength()));
        SendReply(message, M_REPLY_FAIL);
        return;
    }
    std::string const address = cSecondaryUnitAuthenticator::PeerAddressText(message.mConnectionId);
    if (address.empty()) {
        TRACE_ERR("Token login refused: connection %d has no peer address", int(message.mConnectionId));
        SendReply(message, M_REPLY_FAIL);
        return;
    }
    QByteArray const token(reinterpret_cast<char const*>(message.GetDataBuffer()), HASH_SIZE);
    qint64 const now = RunnerLoginTokenClockMs();
    auto const range = mRunnerLoginTokens.equal_range(address);
    auto used = mRunnerLoginTokens.end();
    // Every stored token of the address is compared, so the time taken does not tell which
    // one (or how much of one) matched.
    for (auto it = range.first; it != range.second; ++it) {
        bool const equal = HashesEqual(it->second.mToken, token);
        if (equal && used == mRunnerLoginTokens.end() && it->second.mExpiresAtMs > now)
            used = it;
    }
    if (used == mRunnerLoginTokens.end()) {
        TRACE_ERR("Token login refused for %s", address.c_str());
        SendReply(message, M_REPLY_FAIL);
        return;
    }
    mRunnerLoginTokens.erase(used);
    // A pair already logged in keeps its login.
    mAuthenticatedClients.emplace(ClientKey(message.mConnectionId, message.mSource), ADMIN_PROFILE);
    SendReply(message, M_REPLY_OK);
}

void cConfigManager::PurgeExpiredRunnerLoginTokens()
{
    qint64 const now = RunnerLoginTokenClockMs();
    for (auto it = mRunnerLoginTokens.begin(); it != mRunnerLoginTokens.end();) {
        if (it->second.mExpiresAtMs <= now)
            it = mRunnerLoginTokens.erase(it);
        else
            ++it;
    }
}

void cConfigManager::CleanUpAuthenticators()
{
    for (auto it = mSecondaryAuthenticators.begin(); it != mSecondaryAuthenticators.end();) {
        if ((*it)->IsFinished()) {
            delete *it;
            it = mSecondaryAuthenticators.erase(it);
        } else {
            ++it;
        }
    }
}

void cConfigManager::TokenStoreTick()
{
    PurgeExpiredRunnerLoginTokens();
}

void cConfigManager::DeleteAllAuthenticators()
{
    for (cSecondaryUnitAuthenticator* authenticator : mSecondaryAuthenticators)
        delete authenticator;
    mSecondaryAuthenticators.clear();
}

} // namespace CustomController
