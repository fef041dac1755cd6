// The reply worker on its own thread: whole-file replies cut into parts, the failure answers,
// stopping while a large reply is under way, and the queue's handling of scene-change checks.
#include "ReplyWorkerHarness.h"

#include <QDir>
#include <QElapsedTimer>
#include <thread>

using namespace CustomController;
using namespace nReplyWorkerHarness;

namespace nReplyWorkerTest {

QByteArray FileOfSize(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char('A' + (i * 7 + i / 251) % 26);
    return bytes;
}

class ReplyWorker : public cReplyWorkerTestBase
{
};

struct sPartsCase
{
    char const* name;
    int fileSize;   // -1: no file at all
    std::vector<int> partSizes;
};

TEST_F(ReplyWorker, WholeFileGoesOutInPartsOf32000Bytes)
{
    std::vector<sPartsCase> const cases = {
        {"missing", -1, {0}},
        {"empty", 0, {0}},
        {"one byte", 1, {1}},
        {"exactly one part", 32000, {32000}},
        {"one byte over", 32001, {32000, 1}},
        {"two full parts", 64000, {32000, 32000}},
    };
    for (sPartsCase const& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(ConfigPath());
        QByteArray const content = c.fileSize < 0 ? QByteArray() : FileOfSize(c.fileSize);
        if (c.fileSize >= 0)
            WriteConfig(content);
        mRunner->ClearReceived();
        MakeWorker(true).AddFullReplyToQueue(ReplyTo(*mRunner));
        ASSERT_TRUE(PumpUntilDocument(*mRunner));
        mWorker.reset();
        Pump();

        auto const received = mRunner->Received();
        for (auto const& m : received) {
            EXPECT_EQ(m.method, M_REPLY_OK);
            EXPECT_EQ(m.source, mServer->GetHandle());
        }
        sReceivedDocument const doc = Document(*mRunner);
        EXPECT_TRUE(doc.partsInOrder);
        EXPECT_EQ(doc.partSizes, c.partSizes);
        EXPECT_EQ(doc.bytes, content);
    }
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
}

TEST_F(ReplyWorker, UnreadableFileIsLoggedAndRefused)
{
    // A folder where the file should be: present, not empty, and not readable as a file.
    ASSERT_TRUE(QDir().mkpath(ConfigPath()));
    ASSERT_GT(QFileInfo(ConfigPath()).size(), 0);
    bool loggedFirst = false;
    mRunner->mObserver = [&](sRecordedMessage const&) {
        loggedFirst = mLog.HasError("Could not open custom controller config file");
    };
    cReplyWorkerThread& worker = MakeWorker(true);
    worker.AddFullReplyToQueue(ReplyTo(*mRunner));
    worker.AddRunnerReplyToQueue(ReplyTo(*mRunner), DEVICE_DESKTOP, "Admin", {});
    ASSERT_TRUE(PumpUntilDocument(*mRunner, 2));
    mWorker.reset();
    Pump();
    mRunner->mObserver = nullptr;

    auto const received = mRunner->Received();
    ASSERT_EQ(received.size(), 2);
    for (auto const& m : received) {
        EXPECT_EQ(m.method, M_REPLY_FAIL);
        EXPECT_TRUE(m.data.isEmpty());
    }
    EXPECT_TRUE(loggedFirst);
    EXPECT_EQ(mLog.ErrorCount("Could not open custom controller config file"), 2);
}

TEST_F(ReplyWorker, DestroyingDuringALargeReplyFinishesItAndWhatIsQueued)
{
    QByteArray const content = FileOfSize(2 * 1024 * 1024);
    WriteConfig(content);
    cReplyWorkerThread& worker = MakeWorker(true);
    std::thread destroyer;
    {
        // The worker takes the first reply and waits for the file inside it; the stop is
        // asked for while that reply is in hand and the second still queued.
        QMutexLocker hold(&mFileMutex);
        worker.AddFullReplyToQueue(ReplyTo(*mRunner));
        worker.AddFullReplyToQueue(ReplyTo(*mOther));
        size_t queued = 0;
        bool quit = false;
        ASSERT_TRUE(nTestEvents::WaitFor([&] {
            cReplyWorkerThreadTest::QueueState(worker, queued, quit);
            return queued == 1;
        }));
        destroyer = std::thread([this] { mWorker.reset(); });
        bool const stopAsked = nTestEvents::WaitFor([&] {
            cReplyWorkerThreadTest::QueueState(worker, queued, quit);
            return quit;
        });
        hold.unlock();
        destroyer.join();
        ASSERT_TRUE(stopAsked);
    }
    EXPECT_EQ(mWorker, nullptr);
    ASSERT_TRUE(PumpUntilDocument(*mRunner));
    ASSERT_TRUE(PumpUntilDocument(*mOther));

    for (cRecordingNetObject* runner : {mRunner.get(), mOther.get()}) {
        sReceivedDocument const doc = Document(*runner);
        EXPECT_TRUE(doc.partsInOrder);
        EXPECT_EQ(doc.partSizes.size(), size_t(66));   // 2,097,152 bytes in parts of 32,000
        EXPECT_EQ(doc.bytes, content);
    }
    EXPECT_FALSE(mLog.HasError("Queue not empty on destruction"));
}

TEST_F(ReplyWorker, ItemsLeftOnAStoppedWorkerAreDiscardedAndLogged)
{
    WriteConfig("<R/>\n");
    MakeWorker(false).AddFullReplyToQueue(ReplyTo(*mRunner));
    mWorker.reset();
    Pump();
    EXPECT_TRUE(mRunner->Received().isEmpty());
    EXPECT_TRUE(mLog.HasError("Queue not empty on destruction"));
}

// The layouts: the first for alice at scene 1, the second for everyone always.
QByteArray const SCENE_FILE =
    "<R>\n"
    "<Layouts>\n"
    "<Layout n=\"a\" desktop=\"1\" users=\"alice\" scenes=\"1\"/>\n"
    "<Layout n=\"b\" desktop=\"1\" allUsers=\"1\" allScenes=\"1\"/>\n"
    "</Layouts>\n"
    "</R>\n";

TEST_F(ReplyWorker, OnlyTheNewestSceneCheckRunsAndRepliesKeepTheirOrder)
{
    WriteConfig(SCENE_FILE);
    cReplyWorkerThread& worker = MakeWorker(true);
    sRunnerInformItem first{0, mRunner->GetHandle(), DEVICE_DESKTOP, "carol"};
    sRunnerInformItem second{0, mOther->GetHandle(), DEVICE_DESKTOP, "carol"};

    // Every message the two runners get, in the order delivered.
    std::vector<std::pair<UWORD, UWORD>> order;   // (runner handle, method)
    auto record = [&](cRecordingNetObject* runner) {
        runner->mObserver = [&order, runner](sRecordedMessage const& m) {
            order.emplace_back(runner->GetHandle(), m.method);
        };
    };
    record(mRunner.get());
    record(mOther.get());

    {
        // The worker stops on the file mutex inside the first reply, so nothing behind it
        // is taken before the second check replaces the first.
        QMutexLocker hold(&mFileMutex);
        worker.AddFullReplyToQueue(ReplyTo(*mRunner));
        worker.AddSceneChangedQueueItem({first}, 0, "One", mServer->GetHandle());
        worker.AddRunnerReplyToQueue(ReplyTo(*mRunner), DEVICE_DESKTOP, "carol", {});
        worker.SetCurrentSceneNumberAndName(0, "One", {second}, mServer->GetHandle());
        worker.AddFullReplyToQueue(ReplyTo(*mRunner));
    }
    ASSERT_TRUE(PumpUntilDocument(*mRunner, 3));
    mWorker.reset();
    Pump();
    mRunner->mObserver = nullptr;
    mOther->mObserver = nullptr;

    std::vector<std::pair<UWORD, UWORD>> const expected = {
        {mRunner->GetHandle(), M_REPLY_OK},
        {mRunner->GetHandle(), M_REPLY_OK},
        {mOther->GetHandle(), M_SCENE_LAYOUTS_CHANGED},
        {mRunner->GetHandle(), M_REPLY_OK},
    };
    EXPECT_EQ(order, expected);
    auto const notices = mOther->ReceivedWithMethod(M_SCENE_LAYOUTS_CHANGED);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].source, mServer->GetHandle());
    EXPECT_TRUE(notices[0].data.isEmpty());
}

TEST_F(ReplyWorker, SceneChangeNotifiesOnlyRunnersWhoseLayoutsChanged)
{
    WriteConfig(SCENE_FILE);
    cReplyWorkerThread& worker = MakeWorker(true);
    cRecordingNetObject bob("CC Test Bob", 0);
    cRecordingNetObject tablet("CC Test Tablet", 0);
    cRecordingNetObject sentinel("CC Test Sentinel", 0);
    sRunnerInformItem const alice{0, mRunner->GetHandle(), DEVICE_DESKTOP, "alice"};
    sRunnerInformItem const bobItem{0, bob.GetHandle(), DEVICE_DESKTOP, "bob"};
    sRunnerInformItem const tabletItem{0, tablet.GetHandle(), DEVICE_TABLET, "alice"};
    // Asked for nothing yet: its recorded selection is empty.
    sRunnerInformItem const newcomer{0, mOther->GetHandle(), DEVICE_DESKTOP, "dave"};
    std::list<sRunnerInformItem> const runners = {alice, bobItem, tabletItem, newcomer};

    // Scene 1 (number 0): alice gets layout a, bob layout b.
    worker.SetCurrentSceneNumberAndName(0, "One", {}, mServer->GetHandle());
    worker.AddRunnerReplyToQueue(ReplyTo(*mRunner), DEVICE_DESKTOP, "alice", {});
    worker.AddRunnerReplyToQueue(ReplyTo(bob), DEVICE_DESKTOP, "bob", {});
    ASSERT_TRUE(PumpUntilDocument(*mRunner));
    ASSERT_TRUE(PumpUntilDocument(bob));

    // Waits until the worker has done everything queued before the sentinel's reply.
    auto drain = [&] {
        sentinel.ClearReceived();
        worker.AddFullReplyToQueue(ReplyTo(sentinel));
        return PumpUntilDocument(sentinel);
    };

    // Scene 2: alice's selection moves to b; bob's stays; the tablet has none before or
    // after; the newcomer now has one.
    worker.SetCurrentSceneNumberAndName(1, "Two", runners, mServer->GetHandle());
    ASSERT_TRUE(drain());
    EXPECT_EQ(mRunner->ReceivedWithMethod(M_SCENE_LAYOUTS_CHANGED).size(), 1);
    EXPECT_EQ(bob.ReceivedWithMethod(M_SCENE_LAYOUTS_CHANGED).size(), 0);
    EXPECT_EQ(tablet.ReceivedWithMethod(M_SCENE_LAYOUTS_CHANGED).size(), 0);
    EXPECT_EQ(mOther->ReceivedWithMethod(M_SCENE_LAYOUTS_CHANGED).size(), 1);

    // The selection recorded changes only with a new reply: the same scene again notifies
    // alice again until she asks; after asking she is not told of scene 2 once more.
    worker.SetCurrentSceneNumberAndName(1, "Two", {alice}, mServer->GetHandle());
    ASSERT_TRUE(drain());
    EXPECT_EQ(mRunner->ReceivedWithMethod(M_SCENE_LAYOUTS_CHANGED).size(), 2);
    mRunner->ClearReceived();
    worker.AddRunnerReplyToQueue(ReplyTo(*mRunner), DEVICE_DESKTOP, "alice", {});
    worker.SetCurrentSceneNumberAndName(1, "Two", {alice}, mServer->GetHandle());
    ASSERT_TRUE(drain());
    EXPECT_EQ(mRunner->ReceivedWithMethod(M_SCENE_LAYOUTS_CHANGED).size(), 0);
    EXPECT_TRUE(Document(*mRunner).bytes.contains("n=\"b\""));

    mWorker.reset();
    Pump();
}

} // namespace nReplyWorkerTest
