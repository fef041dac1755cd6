// fuzz-links: CustomController_Global
// Requests to the custom-controller configuration server in any order, of any method and any
// length, from clients that logged in through a real salt exchange and from clients that did
// not. The server runs over a small set of profiles of its own and a configuration file in a
// temporary folder, with its reply worker; each input gets a fresh server. Every message is
// held in a buffer of exactly its length, so a read past it shows. After each message: no
// temp file is left without an upload running; a client that never logged in is not logged in.
//
// Input: one byte of logins (bit 0 the first client logs in as the administrator, bit 1 the
// second as Bob), then messages:
//   UBYTE  sender  bits 0-1 which client (two that may log in, one that never does, one on a
//                  peer's connection whose answers go nowhere); bit 2 an action tick after it;
//                  bit 3 the sender's connection ends after it
//   UBYTE  method  modulo 18: 0-11 the requests 256-267, 12-14 the parameters 0x1000-0x1002,
//                  15 a generic reply, 16 an inform-list request, 17 a raw UWORD method follows
//   UBYTE  length  0xFF: a UWORD length follows
//   bytes          the data (cut short where the input ends)
#include "tests/fixtures/FakeConfigManager.h"

#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using CustomController::cFakeConfigManager;

void Check(bool condition)
{
    if (!condition)
        abort();
}

// A client on this program's own connection: it keeps the last salt it was given.
class cFuzzClient : public cNetObject
{
public:
    explicit cFuzzClient(char const* name) : cNetObject(name, 1) {}
    ~cFuzzClient() override { Unregister(); }
    void EntrypointMessage(cTWNetMessage& message) override
    {
        if (message.mMethod == M_REPLY_OK && message.GetLength() == CustomController::HASH_BASE64_SIZE + 1)
            mSalt = QByteArray::fromBase64(QByteArray(reinterpret_cast<char const*>(message.GetDataBuffer()),
                                                      CustomController::HASH_BASE64_SIZE));
        else if (!IsParameterMethod(message.mMethod) && message.mMethod < NON_PARAMETER_BASE &&
                 message.mMethod != M_REPLY_OK && message.mMethod != M_REPLY_FAIL)
            cNetObject::EntrypointMessage(message);
    }
    void UpdateNewObject(UWORD, UWORD, UWORD, UWORD) override {}
    QByteArray mSalt;
};

constexpr UWORD PEER_CONNECTION = 1;
constexpr UWORD PEER_HANDLE = 77;

QTemporaryDir* gFolder = nullptr;
QMutex gFileMutex;
cFuzzClient* gClients[3] = {nullptr, nullptr, nullptr};

void Poll()
{
    cSyscallMessagesPollLocker lock;
    gRegistryRouter->SyscallPoll();
}

void Deliver(cFakeConfigManager& server, int client, UWORD method, uint8_t const* data, size_t length)
{
    cTWNetMessage message(static_cast<UWORD>(length));
    if (length)
        std::memcpy(message.GetDataBuffer(), data, length);
    message.mDestination = server.GetHandle();
    message.mMethod = method;
    if (client < 3) {
        message.mConnectionId = LOCAL_CONNECTION_ID;
        message.mSource = gClients[client]->GetHandle();
        SyscallSendMessage(message);
        Poll();
    } else {
        // As a peer's message arrives: its answers go to a connection that is not there.
        message.mConnectionId = PEER_CONNECTION;
        message.mSource = PEER_HANDLE;
        cSyscallMessagesPollLocker lock;
        server.EntrypointMessage(message);
    }
}

void LogIn(cFakeConfigManager& server, int client, std::string const& user, std::string const& password)
{
    Deliver(server, client, CustomController::M_AUTHENTICATE, nullptr, 0);
    QByteArray const credentials = CustomController::Credentials(gClients[client]->mSalt, user, password);
    Deliver(server, client, CustomController::M_AUTHENTICATE_PART2,
            reinterpret_cast<uint8_t const*>(credentials.constData()), size_t(credentials.size()));
    Check(server.LoggedInAs(LOCAL_CONNECTION_ID, gClients[client]->GetHandle()) >= 0);
}

UWORD Method(UBYTE selector, uint8_t const* data, size_t size, size_t& at)
{
    int const m = selector % 18;
    if (m < 12)
        return UWORD(256 + m);
    if (m < 15)
        return UWORD(PARAMETER_BASE + (m - 12));
    if (m == 15)
        return M_REPLY_OK;
    if (m == 16)
        return M_OBJECT_ADD_TO_INFORM_LIST;
    if (at + 2 > size)
        return 0;
    UWORD const raw = UWORD((data[at] << 8) | data[at + 1]);
    at += 2;
    return raw;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static cNullEventLogger logger;
    cEventLogger::SetInstance(&logger);
    InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, false);
    gRegistryRouter->SetSyscallPollCanRun(true);
    gFolder = new QTemporaryDir();
    cSyscallMessagesPollLocker lock;
    gClients[0] = new cFuzzClient("Fuzz Editor");
    gClients[1] = new cFuzzClient("Fuzz Runner");
    gClients[2] = new cFuzzClient("Fuzz Stranger");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size == 0)
        return 0;
    QString const path = gFolder->path() + "/CustomControllerConfig.xml";
    QFile::remove(path);
    QFile::remove(path + "_tmp");
    cFakeConfigManager* server = nullptr;
    {
        cSyscallMessagesPollLocker lock;
        server = new cFakeConfigManager(path, &gFileMutex);
    }
    if (data[0] & 1)
        LogIn(*server, 0, "Admin", "3735928559");
    if (data[0] & 2)
        LogIn(*server, 1, "Bob", "424242");
    bool strangerOfferedToken = false;

    size_t at = 1;
    for (int n = 0; n < 64 && at + 3 <= size; ++n) {
        UBYTE const sender = data[at];
        UBYTE const selector = data[at + 1];
        at += 2;
        UWORD const method = Method(selector, data, size, at);
        if (at >= size)
            break;
        size_t length = data[at++];
        if (length == 0xFF && at + 2 <= size) {
            length = size_t((data[at] << 8) | data[at + 1]);
            at += 2;
        }
        length = std::min(length, size - at);
        int const client = sender & 3;
        Deliver(*server, client, method, data + at, length);
        at += length;

        if (sender & 4) {
            cSyscallMessagesPollLocker lock;
            server->ActionTick();
        }
        if (sender & 8) {
            cSyscallMessagesPollLocker lock;
            gRegistryRouter->ConnectionTerminated(client < 3 ? LOCAL_CONNECTION_ID : PEER_CONNECTION, false);
        }
        strangerOfferedToken |= client == 2 && method == CustomController::M_AUTHENTICATE_BY_TOKEN;
        Check(server->UploadRunning() || !QFile::exists(path + "_tmp"));
        // Only a 263 with the right hashes logs in: the stranger has no credentials to send.
        Check(server->LoggedInAs(LOCAL_CONNECTION_ID, gClients[2]->GetHandle()) < 0 || strangerOfferedToken);
    }

    {
        cSyscallMessagesPollLocker lock;
        gRegistryRouter->ConnectionTerminated(LOCAL_CONNECTION_ID, false);
        gRegistryRouter->ConnectionTerminated(PEER_CONNECTION, false);
        delete server;
    }
    // What the worker sent before it stopped.
    Poll();
    return 0;
}
