// fuzz-links: CustomController_Global
// The custom-controller configuration file as the unit reads it for others: the server's
// root and unit readers, and the reply worker's runner documents for each device type. Every
// reply is either one failure answer or parts numbered from 0 with one last-part number, all
// but the last 32,000 bytes long; no header line keeps a password attribute.
#include "CustomController/Global/ConfigFileFormat.h"
#include "CustomController/Global/ReplyWorkerThread.h"
#include "TWNet/Core/NetObject.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace CustomController {

// Passes calls straight to the worker's members, so a reply is built inside the call on the
// fuzzer's own thread and can be checked as soon as the queue has been pumped.
class cReplyWorkerThreadTest
{
public:
    static void SetScene(cReplyWorkerThread& worker, UWORD number, std::string const& name)
    {
        worker.mCurrentSceneNumber = number;
        worker.mCurrentSceneName = name;
    }
    static void SendRunner(cReplyWorkerThread& worker, cTWNetMessage& reply, UBYTE device)
    {
        worker.SendRunnerConfigData(reply, device, "alice", {1});
    }
    static void SendFull(cReplyWorkerThread& worker, cTWNetMessage& reply) { worker.SendFullConfigData(reply); }
    static void Rewrite(cReplyWorkerThread& worker, QStringList& lines) { worker.AddUnitIpAddressesAndRemovePasswords(lines); }
    static bool SceneIn(cReplyWorkerThread const& worker, std::string const& scenes)
    {
        return worker.SceneInSceneString(scenes, 3, "Morning");
    }
};

} // namespace CustomController

namespace {

using namespace CustomController;

// Records what the worker sends. mMethods[i] and mData[i] describe the same message, in order of
// delivery.
class cCapture : public cNetObject
{
public:
    cCapture() : cNetObject("Fuzz CC Runner", 0) {}
    // Unregisters while the object is still a cCapture, before the base destructor runs and the
    // override is gone.
    ~cCapture() override { Unregister(); }
    void EntrypointMessage(cTWNetMessage& message) override
    {
        mMethods.push_back(message.mMethod);
        // The bytes are copied, because the check reads them after the message has been handled.
        mData.emplace_back(reinterpret_cast<char const*>(message.GetDataBuffer()), message.GetLength());
    }
    std::vector<UWORD> mMethods;
    std::vector<QByteArray> mData;
};

// Sent messages wait in the router until it is polled under the lock; without this the capture
// would still be empty when checked.
void Pump()
{
    SyscallMessagesPollLock();
    gRegistryRouter->SyscallPoll();
    SyscallMessagesPollUnLock();
}

// One reply as delivered: a lone failure answer, or well-formed parts.
void CheckReply(cCapture& capture)
{
    Pump();
    // Only a failure that stands alone is accepted here; one that follows some parts falls to the
    // other branch and aborts on its method.
    if (capture.mMethods.size() == 1 && capture.mMethods[0] == M_REPLY_FAIL) {
        if (!capture.mData[0].isEmpty())
            abort();
    } else {
        if (capture.mMethods.empty())
            abort();
        int last = -1;
        for (size_t i = 0; i < capture.mMethods.size(); ++i) {
            QByteArray const& d = capture.mData[i];
            if (capture.mMethods[i] != M_REPLY_OK || d.size() < 4)
                abort();
            // Big-endian, so 0x01 0x2C is 300. The UBYTE casts keep bytes from 0x80 up from
            // turning negative.
            int const part = (UBYTE(d[0]) << 8) | UBYTE(d[1]);
            int const lastPart = (UBYTE(d[2]) << 8) | UBYTE(d[3]);
            if (i == 0)
                last = lastPart;
            if (part != int(i) || lastPart != last)
                abort();
            bool const final = i + 1 == capture.mMethods.size();
            // With 32,000-byte parts, 70,000 bytes must come as parts 0, 1 and 2 holding 32,000,
            // 32,000 and 6,000, each naming 2 as the last. The final part may also be full or
            // empty.
            if (final ? (part != last || d.size() - 4 > CONFIG_PART_SIZE) : d.size() - 4 != CONFIG_PART_SIZE)
                abort();
        }
    }
    capture.mMethods.clear();
    capture.mData.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cNullEventLogger logger;
    static bool const installed = (cEventLogger::SetInstance(&logger), true);
    (void)installed;
    static QTemporaryDir dir;
    // Runs once, and before the static capture below, which is a net object and needs the router
    // set up.
    static bool const router = [] {
        InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, false);
        gRegistryRouter->SetSyscallPollCanRun(true);
        return true;
    }();
    (void)router;
    static cCapture capture;

    QByteArray const bytes(reinterpret_cast<char const*>(data), static_cast<int>(size));
    QString const path = dir.path() + QStringLiteral("/CustomControllerConfig.xml");
    {
        QFile file(path);
        // Truncating drops the tail of a longer earlier input. The block closes the file, so all
        // bytes are written out before the worker opens it by path.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            abort();
    }

    {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        ConfigFileFormat::ReadAllowUserList(buffer);
        // The first reader has moved the position, so the second starts again from the top.
        buffer.seek(0);
        std::string password;
        // Found must mean a non-empty password: true with an empty string aborts, and so does
        // false with text filled in.
        if (ConfigFileFormat::FindUnitPassword(buffer, "Lobby", password) == password.empty())
            abort();
    }

    cReplyWorkerThread worker(0xFFFF, path, nullptr);
    cReplyWorkerThreadTest::SetScene(worker, 3, "Morning");
    cTWNetMessage reply;
    reply.mConnectionId = 0;
    reply.mDestination = capture.GetHandle();
    reply.mSource = capture.GetHandle();
    reply.mMethod = M_REPLY_OK;
    reply.SetLength(0);
    cReplyWorkerThreadTest::SendFull(worker, reply);
    CheckReply(capture);
    for (UBYTE device = 0; device < 4; ++device) {
        // The worker takes the reply by reference and may leave it marked as a failure, so the
        // method is set afresh for each device.
        reply.mMethod = M_REPLY_OK;
        cReplyWorkerThreadTest::SendRunner(worker, reply, device);
        CheckReply(capture);
    }

    QStringList lines;
    QBuffer text;
    text.setData(bytes);
    text.open(QIODevice::ReadOnly);
    while (!text.atEnd())
        lines.append(QString::fromUtf8(text.readLine()));
    cReplyWorkerThreadTest::Rewrite(worker, lines);
    for (QString const& line : lines)
        if (line.contains(ConfigFileFormat::PasswordAttributePattern()))
            abort();

    // The result is ignored; the call only has to survive arbitrary text, capped at 512 bytes.
    cReplyWorkerThreadTest::SceneIn(worker, bytes.left(512).toStdString());
    return 0;
}
