// fuzz-links: CustomController_AppCommon
// Arbitrary answers and server messages into the custom-controller clients: the version
// client's answer, and the configuration client's readers of login answers (the salt and the
// plain form), download parts, upload status and progress, name-and-parameter replies and
// changes, and login-token answers. Each input gets a fresh client that has found a server in
// this program; the first byte picks what the client waits for, the second the method of the
// message, the rest is the message's data. Nothing may be read beyond the message, a download
// keeps only bytes that came in parts, and a progress stays within (0, 1].
#include "CustomController/AppCommon/EditorCustomControllerConfigClient.h"
#include "CustomController/Global/ConfigManagerVersionClient.h"
#include "CustomController/Global/ConfigProtocol.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using namespace CustomController;

void Check(bool condition)
{
    if (!condition)
        abort();
}

// Where the clients' requests go; it answers nothing.
class cSink : public cNetObject
{
public:
    cSink() : cNetObject("Fuzz Config Server", 3) {}
    ~cSink() override { Unregister(); }
    void EntrypointMessage(cTWNetMessage&) override {}
};

class cListener : public cTWNetWidgetClientInterface
{
public:
    void NameAndParameterReceived(UWORD, tNameAndParameterEntries const&) override { ++mCalls; }
    int mCalls = 0;
};

cSink* gSink = nullptr;

void Pump()
{
    gRegistryRouter->SyscallPoll();
    QCoreApplication::sendPostedEvents();
}

cTWNetMessage Message(UWORD method, uint8_t const* data, size_t size)
{
    size_t const n = size > 0xFFFF ? 0xFFFF : size;
    cTWNetMessage m(static_cast<UWORD>(n));
    if (n)
        memcpy(m.GetDataBuffer(), data, n);
    m.mConnectionId = LOCAL_CONNECTION_ID;
    m.mSource = gSink->GetHandle();
    m.mMethod = method;
    return m;
}

void FuzzVersionClient(UWORD method, uint8_t const* data, size_t size)
{
    cConfigManagerVersionClient client("Fuzz_ManagerVersionSeek");
    int completed = 0;
    QObject::connect(&client, &cConfigManagerVersionClient::VersionCheckCompleteSignal, [&] { ++completed; });
    client.FoundObject(MANAGER_VERSION_NAME, LOCAL_CONNECTION_ID, gSink->GetHandle());
    cTWNetMessage m = Message(method, data, size);
    m.mDestination = client.GetHandle();
    client.EntrypointMessage(m);
    Check(completed == 1 && client.VersionCheckComplete());
    // A version is believed only from a whole answer.
    if (method == M_REPLY_OK && size < 5)
        Check(client.ManagerVersion() == -1);
    Pump();
}

void FuzzConfigClient(uint8_t mode, UWORD method, uint8_t const* data, size_t size)
{
    cEditorCustomControllerConfigClient client("Fuzz CC Config Client", {{1, 3, 0}});
    client.FoundObject(CONFIG_MANAGER_NAME, LOCAL_CONNECTION_ID, gSink->GetHandle());
    Pump();   // the version client finds no version object here: manager version -1
    if (mode & 0x08)
        client.VersionClient()->SetData(1, {{1, 3, 0}});
    float progress = 0.5f;
    QObject::connect(&client, &cCustomControllerConfigClient::DownloadProgress, [&](float p) { progress = p; });
    QObject::connect(&client, &cCustomControllerConfigClient::UploadProgress, [&](float p) { progress = p; });
    cListener listener;
    QByteArray const hashed = QCryptographicHash::hash("Admin", QCryptographicHash::Keccak_512).toBase64();
    switch (mode & 0x07) {
    case 0:
        client.DownloadConfig();
        break;
    case 1:
        client.DownloadRunnerConfig(DEVICE_PHONE, {1, 2});
        break;
    case 2:
        client.Authenticate(hashed.toStdString(), hashed.toStdString());
        break;
    case 3:
        client.AuthenticateByToken(QByteArray(64, 't'));
        break;
    case 4:
        client.RequestLoginToken("Stage Left", "127.0.0.2");
        break;
    case 5:
        client.UploadConfig(QByteArray(40000, 'u'));
        break;
    case 6:
        client.RequestNetObjectNameAndParameter("mute/ip/7", &listener);
        break;
    default:
        break;
    }
    Pump();
    cTWNetMessage m = Message(method, data, size);
    m.mDestination = client.GetHandle();
    client.EntrypointMessage(m);
    Pump();
    Check(progress > 0.0f && progress <= 1.0f);
    if ((mode & 0x07) <= 1 && method == M_REPLY_OK)
        Check(client.DownloadedConfigSize() <= (size >= 4 ? int(size) - 4 : 0));
    client.RemoveNetObjectNameAndParameterListener(&listener);
    Pump();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static cNullEventLogger logger;
    cEventLogger::SetInstance(&logger);
    InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, false);
    gRegistryRouter->SetSyscallPollCanRun(true);
    SyscallMessagesPollLock();   // held for good: this thread delivers everything
    gSink = new cSink;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 3)
        return 0;
    uint8_t const mode = data[0];
    // Methods near the ones read: the generic answers and the server's own 256-261.
    static UWORD const methods[] = {M_REPLY_OK, M_REPLY_FAIL, 256, 257, 258, 259, 260, 261, 9, 0x1002};
    UWORD const method = methods[data[1] % (sizeof methods / sizeof methods[0])];
    if (mode & 0x80)
        FuzzVersionClient(method, data + 2, size - 2);
    else
        FuzzConfigClient(mode, method, data + 2, size - 2);
    return 0;
}
