#include "RecordingObject.h"
#include "SyscallFixture.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <utility>

namespace test_registry {

using Registry = cSyscallFixture;

namespace {
// Queues the registry's tick, as the tick driver does.
void SendTick()
{
    cTWNetMessage tick(0);
    tick.mConnectionId = 0;
    tick.mDestination = 0;
    tick.mSource = INVALID_HANDLE;
    tick.mMethod = M_REG_TICK;
    SyscallSendMessage(tick);
}
} // namespace

TEST_F(Registry, HandlesNamesAndLimits)
{
    cRecordingObject first("First");
    cRecordingObject second("Second");
    // The system builder registered first, so handles continue from there in order.
    EXPECT_EQ(second.GetHandle(), first.GetHandle() + 1);
    EXPECT_STREQ(gRegistryRouter->GetObjectName(first.GetHandle()), "First");

    std::string name63(63, 'a'), name64(64, 'b');
    cRecordingObject ok(name63.c_str());
    EXPECT_NE(ok.GetHandle(), INVALID_HANDLE);
    cRecordingObject tooLong(name64.c_str());
    EXPECT_EQ(tooLong.GetHandle(), INVALID_HANDLE);
    EXPECT_TRUE(mLog.HasError("ObjectName length too long: 64"));
    EXPECT_TRUE(mLog.HasError("Name: \"" + QString::fromStdString(name64) + "\""));

    cRecordingObject duplicate("First");
    EXPECT_EQ(duplicate.GetHandle(), INVALID_HANDLE);
    EXPECT_TRUE(mLog.HasError("Net object name is not unique, First"));
    EXPECT_EQ(gRegistryRouter->FindHandle("First"), first.GetHandle());

    EXPECT_EQ(gRegistryRouter->GetObjectName(0), nullptr);
    EXPECT_EQ(gRegistryRouter->GetObjectName(60001), nullptr);
    EXPECT_TRUE(mLog.HasError("Invalid Handle 60001"));
}

TEST_F(Registry, FullRegistryReusesHandlesAsLateAsPossible)
{
    // The builder holds handle 1; fill the remaining 59,998 usable handles.
    std::vector<std::unique_ptr<cRecordingObject>> objects;
    objects.reserve(60000);
    for (int i = 0; i < 59998; ++i)
        objects.emplace_back(new cRecordingObject(("o" + std::to_string(i)).c_str(), 0));
    EXPECT_EQ(objects.back()->GetHandle(), 59999);
    cRecordingObject refused("refused", 0);
    EXPECT_EQ(refused.GetHandle(), INVALID_HANDLE);
    EXPECT_TRUE(mLog.HasError("Not enough handles available!"));
    EXPECT_TRUE(mLog.HasError("Registry is full"));

    UWORD released = objects[10]->GetHandle();
    objects[10].reset();
    cRecordingObject next("next", 0);
    EXPECT_EQ(next.GetHandle(), 60000);
    objects[20].reset();
    cRecordingObject after("after", 0);
    EXPECT_EQ(after.GetHandle(), released);
}

TEST_F(Registry, FindObjectAnswers)
{
    cRecordingObject target("Target");
    cRecordingObject asker("Asker");
    std::vector<UBYTE> known{'T', 'a', 'r', 'g', 'e', 't', 0};
    std::vector<UBYTE> unknown{'N', 'o', 'n', 'e', 0};
    std::vector<UBYTE> farHost{'h', 'o', 's', 't', '/', 'X', 0};
    std::vector<UBYTE> unterminated{'T', 'a', 'r'};
    asker.Send(0, 0, M_REG_FIND_OBJECT, known);
    asker.Send(0, 0, M_REG_FIND_OBJECT, unknown);
    asker.Send(0, 0, M_REG_FIND_OBJECT, farHost); // no connection table: unreachable host
    asker.Send(0, 0, M_REG_FIND_OBJECT, unterminated);
    Pump();
    ASSERT_EQ(asker.mReceived.size(), 4u);
    EXPECT_EQ(asker.mReceived[0].method, M_REPLY_OK);
    EXPECT_EQ(asker.mReceived[0].length, 2);
    EXPECT_EQ(asker.mReceived[0].data[0], target.GetHandle() >> 8);
    EXPECT_EQ(asker.mReceived[0].Word(), target.GetHandle());
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(asker.mReceived[i].method, M_REPLY_FAIL);
        EXPECT_EQ(asker.mReceived[i].length, 0);
    }
}

TEST_F(Registry, PeerFindRequestForAnotherHostIsRefused)
{
    // A find request that came in over connection 3 and names "host/object" must not make
    // this program look up (or connect to) another host: it is answered as a failure.
    cRecordingObject target("Target");
    cTWNetMessage request(14);
    request.SetDataBufferString("127.0.0.9/Tgt", 0);
    request.mConnectionId = 3;
    request.mDestination = 0;
    request.mSource = 77;
    request.mMethod = M_REG_FIND_OBJECT;
    std::vector<UWORD> answered;
    // No transport: a reply on connection 3 is dropped, so observe that no forward happened by
    // checking the request was not rewritten into a name-only request.
    gRegistryRouter->FindObject(request);
    EXPECT_EQ(request.mConnectionId, 3);
    EXPECT_STREQ(request.GetDataBufferString(0), "127.0.0.9/Tgt");
}

TEST_F(Registry, TickThenTockAfterQueuedMessages)
{
    std::vector<std::string> order;
    cRecordingObject a("A", 1, true, true, &order);
    cRecordingObject b("B", 1, true, true, &order);
    cRecordingObject sender("S", 1);
    SendTick();
    sender.Send(0, b.GetHandle(), PARAMETER_BASE, {0, 1}); // queued before the tock
    Pump();
    std::vector<std::string> expected{"tick A", "tick B", "msg B", "tock A", "tock B"};
    EXPECT_EQ(order, expected);
}

// Ticks an action first: it may delete objects later in the list and make new ones.
class cTickAction : public cRecordingObject
{
public:
    cTickAction(char const* name, std::vector<std::string>* order, std::function<void()> action)
        : cRecordingObject(name, 1, true, false, order), mAction(std::move(action))
    {
    }
    void ActionTick() override
    {
        cRecordingObject::ActionTick();
        if (mAction)
            mAction();
    }
    std::function<void()> mAction;
};

TEST_F(Registry, ObjectsDeletedOrMadeDuringATickAreNotTickedThatRound)
{
    std::vector<std::string> order;
    std::unique_ptr<cRecordingObject> doomed, made;
    std::vector<std::unique_ptr<cRecordingObject>> many;
    // One object is made where a deleted one was, as an allocator that reuses memory at once
    // would place it.
    alignas(cRecordingObject) unsigned char place[sizeof(cRecordingObject)];
    cRecordingObject* placed = nullptr;
    bool replaced = false;
    cTickAction first("First", &order, [&] {
        doomed.reset();
        if (!replaced) {
            replaced = true;
            placed->~cRecordingObject();
            placed = new (place) cRecordingObject("Replacement", 1, true, false, &order);
        }
        if (!made)
            made.reset(new cRecordingObject("Made", 1, true, false, &order));
    });
    placed = new (place) cRecordingObject("Placed", 1, true, false, &order);
    doomed.reset(new cRecordingObject("Doomed", 1, true, false, &order));
    for (int i = 0; i < 3; ++i)
        many.emplace_back(new cRecordingObject(("Kept" + std::to_string(i)).c_str(), 1, true, false, &order));
    auto tick = [] {
        SendTick();
        Pump();
    };
    tick();
    EXPECT_EQ(order, (std::vector<std::string>{"tick First", "tick Kept0", "tick Kept1", "tick Kept2"}));
    order.clear();
    tick();
    EXPECT_EQ(order, (std::vector<std::string>{"tick First", "tick Kept0", "tick Kept1", "tick Kept2", "tick Replacement",
                                               "tick Made"}));
    placed->~cRecordingObject();
}

// The lists keep their order through removals at the front, middle and end, objects added
// after those removals go to the end, and many objects made and deleted again (their list
// entries reused) leave the others as they were.
TEST_F(Registry, TickAndTockListsKeepTheirOrderAcrossRemovalsAndReuse)
{
    std::vector<std::string> order;
    auto make = [&](std::string const& name) {
        return std::make_unique<cRecordingObject>(name.c_str(), 1, true, true, &order);
    };
    auto round = [&] {
        order.clear();
        SendTick();
        Pump();
        return order;
    };
    auto a = make("A");
    auto b = make("B");
    auto c = make("C");
    auto d = make("D");
    a.reset();   // the first
    d.reset();   // the last: what is added next follows C
    auto e = make("E");
    EXPECT_EQ(round(), (std::vector<std::string>{"tick B", "tick C", "tick E", "tock B", "tock C", "tock E"}));
    c.reset();   // one in the middle
    std::vector<std::unique_ptr<cRecordingObject>> many;
    for (int i = 0; i < 3000; ++i)
        many.push_back(make("M" + std::to_string(i)));
    for (int i = 0; i < 3000; i += 2)
        many[size_t(i)].reset();
    e.reset();
    auto f = make("F");
    std::vector<std::string> expected{"tick B"};
    for (int i = 1; i < 3000; i += 2)
        expected.push_back("tick M" + std::to_string(i));
    expected.push_back("tick F");
    std::vector<std::string> const ticked = round();
    ASSERT_EQ(ticked.size(), 2 * expected.size());
    EXPECT_EQ(std::vector<std::string>(ticked.begin(), ticked.begin() + std::ptrdiff_t(expected.size())), expected);
    EXPECT_EQ(ticked.back(), "tock F");
    many.clear();
    b.reset();
    f.reset();
    EXPECT_TRUE(round().empty());
    auto g = make("G");
    EXPECT_EQ(round(), (std::vector<std::string>{"tick G", "tock G"}));
}

TEST_F(Registry, NothingDeliveredWhileStopped)
{
    cRecordingObject target("Target", 1);
    gRegistryRouter->SetSyscallPollCanRun(false);
    target.Send(0, target.GetHandle(), PARAMETER_BASE, {0, 5});
    Pump();
    EXPECT_TRUE(target.mReceived.empty());
    EXPECT_EQ(SyscallGetNumberOfMessagesInBuffer(), 1u);
    gRegistryRouter->SetSyscallPollCanRun(true);
    Pump();
    EXPECT_EQ(target.mReceived.size(), 1u);
    // A message to a free handle is dropped silently; an unknown router method is reported.
    target.Send(0, 50000, PARAMETER_BASE, {0, 1});
    target.Send(0, 0, 99);
    Pump();
    EXPECT_TRUE(mLog.HasError("Reg EntrypointMessage unknown method 0x63"));
}

TEST_F(Registry, MesspoolsDump)
{
    QTemporaryDir dir;
    QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    cRecordingObject target("Target", 1);
    gRegistryRouter->SetSyscallPollCanRun(false);
    target.Send(0, target.GetHandle(), PARAMETER_BASE + 2, {0, 5});
    target.Send(0, 0, M_REG_TICK);
    gRegistryRouter->PrintMesspools();
    QFile f("Messpools.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    QDir::setCurrent(old);
    EXPECT_TRUE(text.startsWith("-------------------Messpools Printout: "));
    EXPECT_TRUE(text.contains("RawMethod: 4098  Adjusted: 2  PARAMETER_BASE method   Length: 2   Source: \"Target\"   Destination: \"Target\""));
    EXPECT_TRUE(text.contains("Adjusted: 1  Is: M_REG_TICK"));
    EXPECT_TRUE(text.contains("Destination: \"Registry\""));
    EXPECT_TRUE(text.contains("----------------------------------End: "));
}

TEST(RegistryThread, MessagePollThreadDeliversAndStops)
{
    InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, false);
    std::unique_ptr<cRecordingObject> target;
    {
        cSyscallMessagesPollLocker lock;
        target.reset(new cRecordingObject("Target", 1));
    }
    auto* thread = new cSyscallThread;
    target->Send(0, target->GetHandle(), PARAMETER_BASE, {0, 1}); // queued before the start
    thread->StartSyscall();
    for (int i = 0; i < 200 && SyscallGetNumberOfMessagesInBuffer() != 0; ++i)
        Wait(5);
    for (int i = 0; i < 1000; ++i) // many posts from another thread: none is lost
        target->Send(0, target->GetHandle(), PARAMETER_BASE, {0, 2});
    for (int i = 0; i < 400; ++i) {
        {
            cSyscallMessagesPollLocker lock;
            if (target->mReceived.size() == 1001u)
                break;
        }
        Wait(5);
    }
    {
        cSyscallMessagesPollLocker lock;
        EXPECT_EQ(target->mReceived.size(), 1001u);
    }
    delete thread; // stops delivery
    target->Send(0, target->GetHandle(), PARAMETER_BASE, {0, 3});
    EXPECT_EQ(target->mReceived.size(), 1001u);
    target.reset();
    UninitialiseSyscall();
}

TEST_F(Registry, DeliveryThatDrainsTheQueueItselfLosesNothing)
{
    // An object that, while handling a message, drains the queue (as a wait loop inside a
    // handler does): every message is still delivered exactly once (the nested drain
    // delivers what was posted after the outer batch was taken; the outer batch goes on).
    class cDrainer : public cRecordingObject
    {
    public:
        cDrainer() : cRecordingObject("Drainer", 1) {}
        void EntrypointMessage(cTWNetMessage& m) override
        {
            cRecordingObject::EntrypointMessage(m);
            if (mReceived.size() == 1) {
                Send(0, GetHandle(), PARAMETER_BASE, {0, 9});
                gRegistryRouter->SyscallPoll();
            }
        }
    } drainer;
    for (UBYTE i = 1; i <= 3; ++i)
        drainer.Send(0, drainer.GetHandle(), PARAMETER_BASE, {0, i});
    Pump();
    std::vector<UWORD> values;
    for (auto const& r : drainer.mReceived)
        values.push_back(r.Word());
    EXPECT_EQ(values, (std::vector<UWORD>{1, 9, 2, 3}));
}

namespace {
// Passes every value it takes on to a follower, twice (value * 10 + 1, value * 10 + 2), as a
// unit object updates the objects that follow it; before that, runs a step when it has one.
class cForwarder : public cRecordingObject
{
public:
    cForwarder(char const* name, std::vector<std::string>* order) : cRecordingObject(name, 1, false, false, order) {}
    void EntrypointMessage(cTWNetMessage& m) override
    {
        cRecordingObject::EntrypointMessage(m);
        if (!IsParameterMethod(m.mMethod) || !m.HasBytes(0, 2))
            return;
        if (mStep)
            mStep();
        UWORD const v = m.GetDataBufferUWORD(0);
        for (UWORD k = 1; k <= 2; ++k)
            Send(0, mFollower, PARAMETER_BASE, {UBYTE((v * 10 + k) >> 8), UBYTE(v * 10 + k)});
    }
    UWORD mFollower = INVALID_HANDLE;
    std::function<void()> mStep;
};
std::vector<UWORD> Words(std::vector<sReceived> const& received)
{
    std::vector<UWORD> out;
    for (auto const& r : received)
        out.push_back(r.Word());
    return out;
}
} // namespace

TEST_F(Registry, WhatADeliverySendsLocallyComesAfterEverythingQueuedBeforeItInOrder)
{
    std::vector<std::string> order;
    cForwarder forwarder("Forwarder", &order);
    cRecordingObject follower("Follower", 1, false, false, &order);
    cRecordingObject other("Other", 1, false, false, &order);
    cRecordingObject sender("Sender", 1);
    forwarder.mFollower = follower.GetHandle();
    sender.Send(0, forwarder.GetHandle(), PARAMETER_BASE, {0, 1});
    sender.Send(0, forwarder.GetHandle(), PARAMETER_BASE, {0, 2});
    sender.Send(0, other.GetHandle(), PARAMETER_BASE, {0, 3});
    Pump();
    EXPECT_EQ(order, (std::vector<std::string>{"msg Forwarder", "msg Forwarder", "msg Other", "msg Follower",
                                               "msg Follower", "msg Follower", "msg Follower"}));
    EXPECT_EQ(Words(follower.mReceived), (std::vector<UWORD>{11, 12, 21, 22}));
    EXPECT_EQ(gRegistryRouter->GetNumberOfMessagesInBuffer(), 0u);

    // A message another thread queues while a delivery runs comes before what the delivery
    // sends after it.
    order.clear();
    bool once = true;
    forwarder.mStep = [&] {
        if (std::exchange(once, false))
            std::thread([&] { sender.Send(0, other.GetHandle(), PARAMETER_BASE, {0, 4}); }).join();
    };
    sender.Send(0, forwarder.GetHandle(), PARAMETER_BASE, {0, 5});
    Pump();
    EXPECT_EQ(order, (std::vector<std::string>{"msg Forwarder", "msg Other", "msg Follower", "msg Follower"}));
    EXPECT_EQ(Words(follower.mReceived), (std::vector<UWORD>{11, 12, 21, 22, 51, 52}));
    EXPECT_EQ(gRegistryRouter->GetNumberOfMessagesInBuffer(), 0u);
}

TEST_F(Registry, FollowOnsOfADeliveryStoppedPartWayAreDeliveredLaterInOrder)
{
    std::vector<std::string> order;
    cForwarder forwarder("Forwarder", &order);
    cRecordingObject follower("Follower", 1, false, false, &order);
    cRecordingObject sender("Sender", 1);
    forwarder.mFollower = follower.GetHandle();
    forwarder.mStep = [&] { gRegistryRouter->SetSyscallPollCanRun(false); };
    sender.Send(0, forwarder.GetHandle(), PARAMETER_BASE, {0, 1});
    sender.Send(0, follower.GetHandle(), PARAMETER_BASE, {0, 7});
    Pump();
    EXPECT_EQ(order, (std::vector<std::string>{"msg Forwarder"}));
    EXPECT_EQ(gRegistryRouter->GetNumberOfMessagesInBuffer(), 3u);
    forwarder.mStep = nullptr;
    gRegistryRouter->SetSyscallPollCanRun(true);
    Pump();
    EXPECT_EQ(Words(follower.mReceived), (std::vector<UWORD>{7, 11, 12}));
    EXPECT_EQ(gRegistryRouter->GetNumberOfMessagesInBuffer(), 0u);
}

namespace {
// A running message-poll thread over a fresh router, with a recording target.
class cPollThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, false);
        {
            cSyscallMessagesPollLocker lock;
            mTarget.reset(new cRecordingObject("Target", 1));
        }
        mThread = new cSyscallThread;
    }
    void TearDown() override
    {
        delete mThread;
        mTarget.reset();
        UninitialiseSyscall();
    }
    size_t Received()
    {
        cSyscallMessagesPollLocker lock;
        return mTarget->mReceived.size();
    }
    // Waits (generously: the machine may be loaded) until the target has count messages.
    bool WaitForReceived(size_t count)
    {
        for (int i = 0; i < 60000; ++i) {
            if (Received() >= count)
                return true;
            Wait(1);
        }
        return false;
    }
    void Post(UWORD value)
    {
        mTarget->Send(0, mTarget->GetHandle(), PARAMETER_BASE, {UBYTE(value >> 8), UBYTE(value)});
    }
    std::unique_ptr<cRecordingObject> mTarget;
    cSyscallThread* mThread = nullptr;
};
} // namespace

// Several threads post at once while the poll thread drains: every message arrives once, and
// each thread's messages in the order it posted them.
TEST_F(cPollThreadTest, MessagesFromSeveralThreadsArriveOnceAndInEachThreadsOrder)
{
    mThread->StartSyscall();
    constexpr int THREADS = 4;
    constexpr int EACH = 20000;
    std::vector<std::unique_ptr<QThread>> posters;
    for (int t = 0; t < THREADS; ++t) {
        posters.emplace_back(QThread::create([this, t] {
            for (int i = 0; i < EACH; ++i) {
                Post(UWORD((t << 14) | (i & 0x3FFF)));
                if ((i & 255) == 0)
                    QThread::yieldCurrentThread();   // lets the poll thread run dry and sleep now and then
            }
        }));
        posters.back()->start();
    }
    for (auto& p : posters)
        p->wait();
    ASSERT_TRUE(WaitForReceived(size_t(THREADS) * EACH)) << Received();
    cSyscallMessagesPollLocker lock;
    ASSERT_EQ(mTarget->mReceived.size(), size_t(THREADS) * EACH);
    int next[THREADS] = {};
    int wrong = 0;
    for (auto const& r : mTarget->mReceived) {
        int const t = r.Word() >> 14;
        wrong += (r.Word() & 0x3FFF) != (next[t] & 0x3FFF);
        ++next[t];
    }
    EXPECT_EQ(wrong, 0);
    for (int t = 0; t < THREADS; ++t)
        EXPECT_EQ(next[t], EACH);
}

// One message at a time, each posted once the one before has been delivered, at every pace
// from back to back to well past the poll thread's look before it sleeps: each is delivered
// without any further post to wake the thread.
TEST_F(cPollThreadTest, AMessagePostedAsThePollThreadGoesToSleepIsDelivered)
{
    mThread->StartSyscall();
    size_t expected = 0;
    for (int round = 0; round < 3000; ++round) {
        Post(UWORD(round));
        ++expected;
        ASSERT_TRUE(WaitForReceived(expected)) << "message " << round << " left waiting";
        // Pauses from none to a few hundred microseconds, so that posts land while the thread
        // drains, looks at the queue, and has just gone to sleep.
        int const pauseUs = (round * 37) % 400;
        if (pauseUs > 0)
            QThread::usleep(static_cast<unsigned long>(pauseUs));
    }
}

// The same without the look before sleeping: every wake comes from the poster.
TEST_F(cPollThreadTest, WithoutTheLookBeforeSleepingEveryMessageIsStillDelivered)
{
    mThread->SetSpinNs(0);
    mThread->StartSyscall();
    for (int round = 0; round < 1000; ++round) {
        Post(UWORD(round));
        ASSERT_TRUE(WaitForReceived(size_t(round) + 1)) << "message " << round << " left waiting";
    }
    // A stream, then single messages after it.
    for (int i = 0; i < 5000; ++i)
        Post(UWORD(i));
    ASSERT_TRUE(WaitForReceived(6000));
    for (int round = 0; round < 50; ++round) {
        QThread::usleep(500);
        Post(UWORD(round));
        ASSERT_TRUE(WaitForReceived(6001 + size_t(round)));
    }
}

// Stopping the thread while messages wait ends it promptly; what it did not deliver stays
// queued (and is freed with the router), nothing is delivered after the stop.
TEST_F(cPollThreadTest, StoppingWithMessagesQueuedEndsAndDeliversNothingAfter)
{
    mThread->StartSyscall();
    std::atomic<bool> stop{false};
    std::atomic<unsigned> posted{0};
    std::unique_ptr<QThread> poster(QThread::create([&] {
        UWORD v = 0;
        while (!stop.load()) {
            Post(v++);
            ++posted;
        }
    }));
    poster->start();
    ASSERT_TRUE(WaitForReceived(1000));
    delete mThread;   // while the poster still posts
    mThread = nullptr;
    size_t const delivered = Received();
    // The poster goes on posting with no thread to deliver: on a loaded machine it may not have
    // run at all since the stop, and the thread may have delivered all it had.
    unsigned const postedAtStop = posted.load();
    QElapsedTimer sinceStop;
    sinceStop.start();
    while (posted.load() < postedAtStop + 16 && sinceStop.elapsed() < 30000)
        Wait(1);
    stop = true;
    poster->wait();
    Wait(20);
    EXPECT_EQ(Received(), delivered);
    EXPECT_GT(SyscallGetNumberOfMessagesInBuffer(), 0u);
}

// A poster that posts again the moment its last message is delivered meets the poll thread
// just as that thread looks at the queue before sleeping; short delays sweep the moment.
// Every message is still delivered with no further post to wake the thread.
TEST_F(cPollThreadTest, APostRightAfterADeliveryIsNeverLeftWaiting)
{
    class cCounter : public cNetObject
    {
    public:
        cCounter() : cNetObject("Counter", 1) {}
        ~cCounter() override { Unregister(); }
        void EntrypointMessage(cTWNetMessage&) override { ++mDelivered; }
        std::atomic<int> mDelivered{0};
    };
    std::unique_ptr<cCounter> counter;
    {
        cSyscallMessagesPollLocker lock;
        counter.reset(new cCounter);
    }
    for (long long spin : {0LL, 20000LL}) {
        mThread->SetSpinNs(spin);
        if (!mThread->isRunning())
            mThread->StartSyscall();
        int const start = counter->mDelivered.load();
        for (int i = 0; i < 20000; ++i) {
            for (volatile int d = 0; d < (i * 7) % 3000; ++d) {
            }
            cTWNetMessage m(0);
            m.mConnectionId = LOCAL_CONNECTION_ID;
            m.mDestination = counter->GetHandle();
            m.mSource = counter->GetHandle();
            m.mMethod = PARAMETER_BASE;
            SyscallSendMessage(m);
            QElapsedTimer waited;
            waited.start();
            while (counter->mDelivered.load() < start + i + 1) {
                ASSERT_LT(waited.elapsed(), 30000) << "message " << i << " left waiting";
                QThread::yieldCurrentThread();
            }
        }
    }
    cSyscallMessagesPollLocker lock;
    counter.reset();
}

}  // namespace test_registry
