#pragma once
// A reply worker over a configuration file in a temporary folder, with recording runners on
// the local connection: what the worker sends arrives through the registry router's queue,
// which the test pumps. The access class reaches the worker's private steps so that the
// runner filtering can also be driven on the test thread, without the worker's own thread.
#include "CustomController/Global/ReplyWorkerThread.h"
#include "EventLoopWait.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace CustomController {

class cReplyWorkerThreadTest
{
public:
    static void SetScene(cReplyWorkerThread& worker, UWORD number, std::string const& name)
    {
        QMutexLocker lock(&worker.mSceneMutex);
        worker.mCurrentSceneNumber = number;
        worker.mCurrentSceneName = name;
    }
    static bool SceneIn(cReplyWorkerThread const& worker, std::string const& scenes, UWORD number,
                        std::string const& name)
    {
        return worker.SceneInSceneString(scenes, number, name);
    }
    static bool LayoutMatches(cReplyWorkerThread& worker, QByteArray const& layout, UBYTE device,
                              std::string const& user, int& orientation)
    {
        return worker.DoesLayoutDataMatch(layout, device, user, orientation);
    }
    static std::set<int> ResourceIds(cReplyWorkerThread& worker, QByteArray const& layout)
    {
        std::set<int> ids;
        worker.AppendResourceIds(layout, ids);
        return ids;
    }
    static void SendRunner(cReplyWorkerThread& worker, cTWNetMessage& reply, UBYTE device, std::string const& user,
                           std::set<int> const& held)
    {
        worker.SendRunnerConfigData(reply, device, user, held);
    }
    static std::list<int> Matching(cReplyWorkerThread& worker, sRunnerInformItem const& runner)
    {
        return worker.GetMatchingLayoutIndices(runner);
    }
    // Items still waiting in the queue, and whether a stop was asked for.
    static void QueueState(cReplyWorkerThread& worker, size_t& queued, bool& quit)
    {
        QMutexLocker lock(&worker.mQueueMutex);
        queued = worker.mQueue.size();
        quit = worker.mQuit;
    }
    static std::list<int> Recorded(cReplyWorkerThread& worker, sRunnerInformItem const& runner)
    {
        return worker.GetCurrentLayoutIndices(runner);
    }
};

} // namespace CustomController

namespace nReplyWorkerHarness {

using CustomController::cReplyWorkerThread;

constexpr UWORD SERVER_HANDLE_UNUSED = 0xFFFE;

// One document as the runner received it: its parts' headers and the bytes joined.
struct sReceivedDocument
{
    std::vector<int> partSizes;   // data bytes of each part, without the 4-byte header
    bool partsInOrder = true;     // part numbers 0.., last part the same in all and final
    QByteArray bytes;
};

inline sReceivedDocument JoinParts(QVector<sRecordedMessage> const& parts)
{
    sReceivedDocument doc;
    for (int i = 0; i < parts.size(); ++i) {
        QByteArray const& data = parts[i].data;
        if (data.size() < 4) {
            doc.partsInOrder = false;
            continue;
        }
        int const part = (UBYTE(data[0]) << 8) | UBYTE(data[1]);
        int const last = (UBYTE(data[2]) << 8) | UBYTE(data[3]);
        if (part != i || last != parts.size() - 1)
            doc.partsInOrder = false;
        doc.partSizes.push_back(data.size() - 4);
        doc.bytes += data.mid(4);
    }
    return doc;
}

class cReplyWorkerTestBase : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mRunner = std::make_unique<cRecordingNetObject>("CC Test Runner", 0);
        mOther = std::make_unique<cRecordingNetObject>("CC Test Other Runner", 0);
        mServer = std::make_unique<cRecordingNetObject>("CC Test Server", 0);
    }
    void TearDown() override
    {
        mWorker.reset();
        Pump();
        mRunner.reset();
        mOther.reset();
        mServer.reset();
        cSyscallFixture::TearDown();
    }

    QString ConfigPath() const { return mDir.path() + QStringLiteral("/CustomControllerConfig.xml"); }
    void WriteConfig(QByteArray const& bytes)
    {
        QFile file(ConfigPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    cReplyWorkerThread& MakeWorker(bool start)
    {
        mWorker = std::make_unique<cReplyWorkerThread>(0xFFFF, ConfigPath(), &mFileMutex);
        if (start)
            mWorker->start();
        return *mWorker;
    }
    // The reply the server would prepare for a request from this runner.
    cTWNetMessage ReplyTo(cRecordingNetObject& runner) const
    {
        cTWNetMessage reply;
        reply.mConnectionId = 0;
        reply.mDestination = runner.GetHandle();
        reply.mSource = mServer->GetHandle();
        reply.mMethod = M_REPLY_OK;
        reply.SetLength(0);
        return reply;
    }
    // Pumps the router until the condition holds; false when a fault keeps it from holding.
    bool PumpUntil(std::function<bool()> const& condition, int timeoutMs = 20000)
    {
        return nTestEvents::WaitFor([&] {
            Pump();
            return condition();
        }, timeoutMs);
    }
    // Pumps until the runner has a whole document: the part whose number is the last part,
    // or a failure reply.
    bool PumpUntilDocument(cRecordingNetObject& runner, int documents = 1)
    {
        return PumpUntil([&] {
            int complete = 0;
            for (auto const& m : runner.Received()) {
                if (m.method == M_REPLY_FAIL)
                    ++complete;
                else if (m.method == M_REPLY_OK && m.data.size() >= 4 && m.data.mid(0, 2) == m.data.mid(2, 2))
                    ++complete;
            }
            return complete >= documents;
        });
    }
    sReceivedDocument Document(cRecordingNetObject& runner) { return JoinParts(runner.ReceivedWithMethod(M_REPLY_OK)); }

    QTemporaryDir mDir;
    QMutex mFileMutex;
    std::unique_ptr<cRecordingNetObject> mRunner;
    std::unique_ptr<cRecordingNetObject> mOther;
    std::unique_ptr<cRecordingNetObject> mServer;
    std::unique_ptr<cReplyWorkerThread> mWorker;
};

} // namespace nReplyWorkerHarness
