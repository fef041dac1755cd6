/*
 * Runs a version check in two steps: a seek for the version object, then one request to the handle
 * found. Whatever the outcome, the values are settled first and completion is announced last. A
 * mutex guards the values and atomics hold the progress flags, so other threads may read the
 * result.
 */
#include "CustomController/Global/ConfigManagerVersionClient.h"

#include "CustomController/Global/ConfigProtocol.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QMutexLocker>

namespace CustomController {

namespace {
// UWORD manager version, then major, minor and patch of the lowest client version.
constexpr int VERSION_ANSWER_LENGTH = 5;
} // namespace

cConfigManagerVersionClient::cConfigManagerVersionClient(char const* name)
    : QObject(nullptr), cSeekObject(name, 0, false, 0)
{
}

cConfigManagerVersionClient::~cConfigManagerVersionClient()
{
    Unregister();
}

bool cConfigManagerVersionClient::StartSeek(std::string const& host)
{
    mVersionCheckComplete = false;
    std::string path = host.empty() ? std::string(MANAGER_VERSION_NAME) : host + "/" + MANAGER_VERSION_NAME;
    bool const pending = SeekObject(path.c_str());
    if (pending)
        TRACE_ERR("A seek of \"%s\" is already pending; nothing new started", PendingName());
    return pending;
}

void cConfigManagerVersionClient::FoundObject(char const* name, UWORD connectionId, UWORD handle)
{
    if (connectionId == INVALID_CONNECTION_ID) {
        // No version object: a server from before the salted login.
        StoreDefaults();
        Complete();
        return;
    }
    // Set before the request goes out, since this flag alone makes the entry point treat a message
    // as the answer.
    mAwaitingReply = true;
    mRequest.mConnectionId = connectionId;
    mRequest.mDestination = handle;
    mRequest.mSource = GetHandle();
    mRequest.mMethod = M_GET_MANAGER_VERSION;
    mRequest.SetLength(0);
    SyscallSendMessage(mRequest);
    (void)name;
}

void cConfigManagerVersionClient::EntrypointMessage(cTWNetMessage& message)
{
    // Without a request under way, messages belong to the seek in the base class.
    if (!mAwaitingReply) {
        cSeekObject::EntrypointMessage(message);
        return;
    }
    mAwaitingReply = false;
    if (message.mMethod == M_REPLY_FAIL) {
        StoreDefaults();
    } else if (message.mMethod == M_REPLY_OK) {
        if (message.HasBytes(0, VERSION_ANSWER_LENGTH)) {
            SetData(message.GetDataBufferUWORD(0), {{message.GetDataBufferUBYTE(2), message.GetDataBufferUBYTE(3),
                                                     message.GetDataBufferUBYTE(4)}});
        } else {
            // Nothing of a short answer is believed: the check fails as for a missing object.
            TRACE_ERR("Manager version answer of %d bytes, %d expected; taken as no version", message.GetLength(),
                      VERSION_ANSWER_LENGTH);
            StoreDefaults();
        }
    } else {
        TRACE_ERR("Unexpected method %d while awaiting the manager version; values kept", message.mMethod);
    }
    // Also reached after an unexpected method, so an owner polling the flag is not left waiting;
    // it then sees the values held before.
    Complete();
}

void cConfigManagerVersionClient::SetData(int managerVersion, std::array<UBYTE, 3> const& minimumClientVersion)
{
    // One lock covers both values, so a reader never gets a minimum with bytes from two answers.
    QMutexLocker lock(&mMutex);
    mManagerVersion = managerVersion;
    mMinimumClientVersion = minimumClientVersion;
}

int cConfigManagerVersionClient::ManagerVersion() const
{
    QMutexLocker lock(&mMutex);
    return mManagerVersion;
}

ULONG cConfigManagerVersionClient::ClientAppMinVersion() const
{
    QMutexLocker lock(&mMutex);
    return ULONG(mMinimumClientVersion[0]) | (ULONG(mMinimumClientVersion[1]) << 8) |
           (ULONG(mMinimumClientVersion[2]) << 16);
}

ULONG cConfigManagerVersionClient::MinimumVersionLong(ULONG packed)
{
    // Swaps the outer bytes so that major weighs most: 1.3.0 arrives as 769 (1 + 3 x 256) and
    // becomes 65536 + 768 + 0 = 66304.
    return (packed & 0xFF) * 65536 + (packed & 0xFF00) + ((packed / 65536) & 0xFF);
}

bool cConfigManagerVersionClient::ClientVersionAccepted(ULONG ownVersion) const
{
    // Equal versions pass; against 1.3.0 (66304) a client 1.2.9 (66057) is turned away.
    return ownVersion >= MinimumVersionLong(ClientAppMinVersion());
}

void cConfigManagerVersionClient::StoreDefaults()
{
    SetData(-1, DEFAULT_MIN_CLIENT_VERSION);
}

void cConfigManagerVersionClient::Complete()
{
    // The flag goes up before the signal, so a directly connected slot already finds the check
    // complete.
    mVersionCheckComplete = true;
    emit VersionCheckCompleteSignal();
}

} // namespace CustomController
