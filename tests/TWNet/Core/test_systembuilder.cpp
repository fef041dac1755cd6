#include "RecordingObject.h"
#include "SyscallFixture.h"
#include "TWNet/Core/ActionTick.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/SystemBuilder.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <vector>

namespace test_systembuilder {

using Seek = cSyscallFixture;
using Builder = cSyscallFixture;

TEST_F(Seek, LookupsCacheAndPending)
{
    cRecordingObject target("Target", 1);
    cRecordingSeeker seeker("Seeker", 2);
    EXPECT_FALSE(seeker.SeekObject("Target"));
    EXPECT_TRUE(seeker.SeekObject("Other")); // one at a time
    Pump();
    ASSERT_EQ(seeker.mFound.size(), 1u);
    EXPECT_EQ(seeker.mFound[0].name, "Target");
    EXPECT_EQ(seeker.mFound[0].connectionId, 0);
    EXPECT_EQ(seeker.mFound[0].handle, target.GetHandle());

    // A cache hit is answered through the queue, not during SeekObject.
    EXPECT_FALSE(seeker.SeekObject("Target"));
    EXPECT_EQ(seeker.mFound.size(), 1u);
    Pump();
    ASSERT_EQ(seeker.mFound.size(), 2u);
    EXPECT_EQ(seeker.mFound[1].handle, target.GetHandle());

    seeker.SeekObject("Missing");
    Pump();
    EXPECT_EQ(seeker.mFound.back().handle, INVALID_HANDLE);
    EXPECT_EQ(seeker.mFound.back().connectionId, INVALID_CONNECTION_ID);

    // An answer that arrives when nothing is pending changes nothing.
    cRecordingObject stray("Stray", 0);
    stray.Send(0, seeker.GetHandle(), M_REPLY_OK, {0, 1});
    Pump();
    EXPECT_EQ(seeker.mFound.size(), 3u);

    // After a connection ends, nothing learnt survives: the lookup goes to the router again.
    seeker.ConnectionTerminated(5, false);
    target.Unregister();
    seeker.SeekObject("Target");
    Pump();
    EXPECT_EQ(seeker.mFound.back().handle, INVALID_HANDLE);
}

TEST(ObjectHandleCache, FullCacheEmptiesAndFirstAnswerStays)
{
    cObjectHandleCache cache(2);
    UWORD c, h;
    cache.AddObjectToCache("a", 0, 1);
    cache.AddObjectToCache("a", 0, 9);
    ASSERT_TRUE(cache.TryCacheFind("a", c, h));
    EXPECT_EQ(h, 1);
    cache.AddObjectToCache("b", 0, 2);
    cache.AddObjectToCache("c", 0, 3); // full: emptied, then c
    EXPECT_EQ(cache.Size(), 1u);
    EXPECT_FALSE(cache.TryCacheFind("a", c, h));
    EXPECT_TRUE(cache.TryCacheFind("c", c, h));
}

TEST(Strl, BoundedCopies)
{
    char buf[6];
    EXPECT_EQ(strlcpy(buf, "abcdefgh", sizeof(buf)), 8u);
    EXPECT_STREQ(buf, "abcde");
    strlcpy(buf, "ab", sizeof(buf));
    EXPECT_EQ(strlcat(buf, "cdefg", sizeof(buf)), 7u);
    EXPECT_STREQ(buf, "abcde");
}

namespace {
sParameterLinkingCommand Link(char const* src, UWORD sp, char const* dst, UWORD dp, bool sync = false, bool remove = false)
{
    return sParameterLinkingCommand(src, sp, dst, dp, sync, remove);
}
} // namespace

TEST_F(Builder, LinksOneWayAndBothWays)
{
    cRecordingObject a("A", 2);
    cRecordingObject b("B", 2);
    sParameterLinkingCommand bidirectional = Link("A", 0x1000, "B", 0x1001);
    bidirectional.Bidirect = true;
    gSystemBuilder->AddLinkCommandToList(bidirectional, false); // the argument decides: one way
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(a.GetNumberOfInformListItems(0x1000), 1);
    EXPECT_EQ(b.GetNumberOfInformListItems(0x1001), 0);

    gSystemBuilder->AddLinkCommandToList(Link("A", 0x1001, "B", 0x1000), true);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(a.GetNumberOfInformListItems(0x1001), 1);
    EXPECT_EQ(b.GetNumberOfInformListItems(0x1000), 1);

    a.Change(0, 11);
    b.Change(0, 22);
    Pump();
    ASSERT_EQ(b.Count(0x1001), 1);
    EXPECT_EQ(b.mReceived.back().Word(), 11);
    ASSERT_EQ(a.Count(0x1001), 1);
    EXPECT_EQ(a.mReceived.back().Word(), 22);

    gSystemBuilder->AddLinkCommandToList(Link("A", 0x1001, "B", 0x1000, false, true), true);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(a.GetNumberOfInformListItems(0x1001), 0);
    EXPECT_EQ(b.GetNumberOfInformListItems(0x1000), 0);
    EXPECT_EQ(gSystemBuilder->GetQueued(), 0);
    EXPECT_EQ(gSystemBuilder->GetMade(), gSystemBuilder->GetRequested());
}

// A burst of links between objects that exist, longer than the builder works through per
// delivery: every command is carried out in the order asked for (a removal queued after its
// link leaves none, in both directions where both were made), each sync link answers once
// with the current value, and the builder ends idle with every command counted.
TEST_F(Builder, ALongBurstOfLocalLinksIsWorkedThroughInOrder)
{
    constexpr int SINKS = 1500;
    cRecordingObject source("Source", 1);
    source.mValues[0] = 0x1234;
    std::vector<std::unique_ptr<cRecordingObject>> sinks;
    for (int i = 0; i < SINKS; ++i)
        sinks.push_back(std::make_unique<cRecordingObject>(QByteArray("Sink ").append(QByteArray::number(i)).constData(), 1));
    auto both = [](int i) { return i % 3 == 0; };
    auto removed = [](int i) { return i % 5 == 0; };
    for (int i = 0; i < SINKS; ++i)
        gSystemBuilder->AddLinkCommandToList(Link("Source", 0x1000, sinks[size_t(i)]->GetName(), 0x1000, true), both(i));
    for (int i = 0; i < SINKS; ++i)
        if (removed(i))
            gSystemBuilder->AddLinkCommandToList(Link("Source", 0x1000, sinks[size_t(i)]->GetName(), 0x1000, false, true),
                                                 both(i));
    ASSERT_TRUE(PumpUntilLinked());
    int kept = 0;
    for (int i = 0; i < SINKS; ++i) {
        SCOPED_TRACE(i);
        cRecordingObject& sink = *sinks[size_t(i)];
        ASSERT_EQ(sink.Count(0x1000), 1);   // the sync answer, once
        EXPECT_EQ(sink.mReceived.back().Word(), 0x1234);
        EXPECT_EQ(sink.GetNumberOfInformListItems(0x1000), both(i) && !removed(i) ? 1 : 0);
        kept += removed(i) ? 0 : 1;
    }
    EXPECT_EQ(source.GetNumberOfInformListItems(0x1000), kept);
    EXPECT_FALSE(gSystemBuilder->IsBusy());
    EXPECT_EQ(gSystemBuilder->GetQueued(), 0);
    EXPECT_EQ(gSystemBuilder->GetMade(), gSystemBuilder->GetRequested());
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
}

// Once the source has answered, a destination of this program is taken without a second
// lookup through the queue: a value the source is sent after the link was asked for still
// reaches the destination, once, with the link's sync answer; so does every later change.
TEST_F(Builder, AValueSentToTheSourceWhileItsLinkIsMadeReachesTheDestination)
{
    cRecordingObject source("Source", 1);
    cRecordingObject destination("Destination", 1);
    cRecordingObject sender("Sender", 1);
    source.mValues[0] = 1;
    gSystemBuilder->AddLinkCommandToList(Link("Source", 0x1000, "Destination", 0x1000, true), false);
    sender.Send(0, source.GetHandle(), 0x1000, {0x00, 0x02});
    ASSERT_TRUE(PumpUntilLinked());
    Pump();
    ASSERT_EQ(destination.Count(0x1000), 1);
    EXPECT_EQ(destination.mReceived.back().Word(), 2);
    source.Change(0, 3);
    Pump();
    ASSERT_EQ(destination.Count(0x1000), 2);
    EXPECT_EQ(destination.mReceived.back().Word(), 3);
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
}

TEST_F(Builder, SyncLinkDeliversCurrentValue)
{
    cRecordingObject a("A", 1);
    cRecordingObject b("B", 1);
    a.mValues[0] = 0x4242;
    gSystemBuilder->AddLinkCommandToList(Link("A", 0x1000, "B", 0x1000, true), false);
    ASSERT_TRUE(PumpUntilLinked());
    ASSERT_EQ(b.Count(0x1000), 1);
    EXPECT_EQ(b.mReceived[0].Word(), 0x4242);
}

TEST_F(Builder, MissingObjectsRemovalAndCallback)
{
    cRecordingObject a("A", 1);
    cRecordingObject b("B", 1);
    int callbacks = 0;
    sParameterLinkingCommand withCallback = Link("A", 0x1000, "Nowhere", 0x1000);
    withCallback.FailureCallback = [&](sParameterLinkingCommand* c) {
        ++callbacks;
        EXPECT_STREQ(c->mDestinationPath, "Nowhere");
    };
    gSystemBuilder->AddLinkCommandToList(withCallback, false);
    gSystemBuilder->AddLinkCommandToList(Link("Gone", 0x1000, "B", 0x1000, false, true), false);
    gSystemBuilder->AddLinkCommandToList(Link("A", 0x1000, "B", 0x1000), false);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(mLog.ErrorCount("Can't find = \"Gone\""), 1);
    EXPECT_TRUE(mLog.HasError("mSourcePath = Gone, mDestinationPath = B"));
    EXPECT_TRUE(mLog.HasError("SourceParam: 4096,  DestParam: 4096,  Remove: True,  Sync: False,  Bidirect: False,  DataGram: False,"));
    EXPECT_EQ(a.GetNumberOfInformListItems(0x1000), 1);
    EXPECT_FALSE(gSystemBuilder->IsBusy());
    EXPECT_EQ(gSystemBuilder->GetState(), 0);
}

TEST(BuilderThread, LinkToAnObjectCreatedLater)
{
    // Without a callback a missing object is looked up again until it exists.
    cLogCapture log;
    InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, true);
    auto* thread = new cSyscallThread;
    thread->StartSyscall();
    std::unique_ptr<cRecordingObject> a, b;
    {
        cSyscallMessagesPollLocker lock;
        a.reset(new cRecordingObject("A", 1));
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("A", 0x1000, "Later", 0x1000), false);
    }
    Wait(50);
    {
        cSyscallMessagesPollLocker lock;
        EXPECT_TRUE(gSystemBuilder->IsBusy());
        b.reset(new cRecordingObject("Later", 1));
    }
    bool linked = false;
    for (int i = 0; i < 200 && !linked; ++i) {
        Wait(5);
        cSyscallMessagesPollLocker lock;
        linked = !gSystemBuilder->IsBusy();
    }
    EXPECT_TRUE(linked);
    {
        cSyscallMessagesPollLocker lock;
        EXPECT_EQ(a->GetNumberOfInformListItems(0x1000), 1);
        EXPECT_EQ(log.ErrorCount("Can't find = \"Later\""), 1);
    }
    delete thread;
    {
        cSyscallMessagesPollLocker lock;
        a.reset();
        b.reset();
    }
    UninitialiseSyscall();
}

TEST_F(Builder, AnswersToLookupsOfAbortedCommandsAreNotTakenForLaterOnes)
{
    // The answer to the lookup of an aborted command is still on its way when the next
    // command starts: it must not stand for the next command's source (nor every answer
    // after it for the object before).
    cRecordingObject a("A", 1);
    cRecordingObject b("B", 1);
    cRecordingObject c("C", 1);
    cRecordingObject d("D", 1);
    gSystemBuilder->AddLinkCommandToList(Link("A", 0x1000, "B", 0x1000), false);
    gSystemBuilder->AbortAllLinksAndExitbusy();
    gSystemBuilder->AddLinkCommandToList(Link("C", 0x1000, "D", 0x1000), false);
    gSystemBuilder->AddLinkCommandToList(Link("D", 0x1000, "C", 0x1000), false);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(a.GetNumberOfInformListItems(0x1000), 0);
    EXPECT_EQ(b.GetNumberOfInformListItems(0x1000), 0);
    EXPECT_EQ(c.GetNumberOfInformListItems(0x1000), 1);
    EXPECT_EQ(d.GetNumberOfInformListItems(0x1000), 1);
    c.Change(0, 7);
    Pump();
    EXPECT_EQ(d.Count(0x1000), 1);
    EXPECT_EQ(b.Count(0x1000), 0);
    EXPECT_EQ(gSystemBuilder->GetQueued(), 0);
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
}

TEST_F(Builder, AbortLeavesItIdle)
{
    cRecordingObject a("A", 1);
    gSystemBuilder->AddLinkCommandToList(Link("A", 0x1000, "Nowhere", 0x1000), false);
    gSystemBuilder->AddLinkCommandToList(Link("A", 0x1000, "Nowhere2", 0x1000), false);
    EXPECT_TRUE(gSystemBuilder->IsBusy()); // the source lookup of the first command is under way
    gSystemBuilder->AbortAllLinksAndExitbusy();
    Pump(); // the late answer is ignored
    EXPECT_FALSE(gSystemBuilder->IsBusy());
    EXPECT_EQ(gSystemBuilder->GetQueued(), 0);
    EXPECT_EQ(gSystemBuilder->GetState(), 0);
}

// Links asked for an object that is deleted before the builder reaches them are given up, so
// the links after them are made; a new object of the deleted one's name is found afresh
// (not at the deleted one's handle), and a link asked for after the deletion still waits
// for its object as before.
TEST_F(Builder, LinksOfADeletedObjectAreGivenUpAndTheLaterOnesMade)
{
    cRecordingObject a("A", 1);
    auto* old = new cRecordingObject("Relay", 1);
    // The first link is made and the old relay's handle is cached for the burst.
    gSystemBuilder->AddLinkCommandToList(Link("A", 0x1000, "Relay", 0x1000), false);
    gSystemBuilder->AddLinkCommandToList(Link("Relay", 0x1000, "A", 0x1000), false);
    // The relay goes before its second link is made, and one of the same name comes back
    // only after a link to a relay that is deleted for good.
    delete old;
    gSystemBuilder->AddLinkCommandToList(Link("A", 0x1000, "Temporary", 0x1000), false);
    auto* temporary = new cRecordingObject("Temporary", 1);
    delete temporary;
    cRecordingObject relay("Relay", 1);
    gSystemBuilder->AddLinkCommandToList(Link("A", 0x1000, "Relay", 0x1000), false);
    ASSERT_TRUE(PumpUntilLinked(1000));
    EXPECT_EQ(gSystemBuilder->GetQueued(), 0);
    EXPECT_FALSE(mLog.HasError("Can't find"));
    // The links of the new relay reach it, not the deleted one's handle.
    a.Change(0, 7);
    Pump();
    ASSERT_EQ(relay.Count(0x1000), 1);
    EXPECT_EQ(relay.mReceived.back().Word(), 7);

    // A link asked for after a deletion waits for an object of that name (the builder keeps
    // looking for it through the queue, so it is made once the object is there).
    gSystemBuilder->AddLinkCommandToList(Link("A", 0x1000, "Temporary", 0x1000), false);
    cRecordingObject later("Temporary", 1);
    ASSERT_TRUE(PumpUntilLinked(1000));
    EXPECT_EQ(a.GetNumberOfInformListItems(0x1000), 2);
}

namespace {
// Makes an object of the given name in its n-th action tick, as a unit makes objects in its
// rounds.
class cMakerOnTick : public cRecordingObject
{
public:
    cMakerOnTick(char const* name, std::string made, int tick)
        : cRecordingObject(name, 1, true), mMadeName(std::move(made)), mOnTick(tick)
    {
    }
    void ActionTick() override
    {
        cRecordingObject::ActionTick();
        if (mTicks == mOnTick)
            mMade.reset(new cRecordingObject(mMadeName.c_str(), 1));
    }
    ~cMakerOnTick() override { mMade.reset(); }
    std::unique_ptr<cRecordingObject> mMade;

private:
    std::string mMadeName;
    int mOnTick;
};
} // namespace

// A failed lookup of an object of this program is answered at once: the builder must not
// look again within the same drain (the drain, and with it the message-poll thread, never
// ended). It waits for the object over rounds, gives the link up with a notice when the
// object never comes, and the links behind it are made at once after that.
TEST_F(Builder, ALinkToALocalObjectThatNeverAppearsEndsAndTheNextLinksAreMade)
{
    cRecordingObject a("A", 1);
    cRecordingObject b("B", 1);
    gSystemBuilder->AddLinkCommandToList(Link("A", 0x1000, "Never", 0x1000), false);
    gSystemBuilder->AddLinkCommandToList(Link("Never Source", 0x1000, "B", 0x1000), false);
    gSystemBuilder->AddLinkCommandToList(Link("A", 0x1000, "B", 0x1000), false);
    Pump(); // returns: nothing is asked again until a round comes
    EXPECT_EQ(gRegistryRouter->GetNumberOfMessagesInBuffer(), 0u);
    EXPECT_TRUE(gSystemBuilder->IsBusy());
    EXPECT_TRUE(gSystemBuilder->IsWaitingForLocalObject());
    EXPECT_EQ(a.GetNumberOfInformListItems(0x1000), 0);

    u32 rounds = 0;
    while (gSystemBuilder->IsBusy() && rounds < 3 * cSystemBuilder::LOCAL_WAIT_ROUNDS) {
        Tick();
        ++rounds;
    }
    EXPECT_FALSE(gSystemBuilder->IsBusy());
    EXPECT_FALSE(gSystemBuilder->IsWaitingForLocalObject());
    EXPECT_EQ(gSystemBuilder->GetState(), 0);
    EXPECT_EQ(gSystemBuilder->GetQueued(), 0);
    // Each missing object holds the queue for its rounds, no longer.
    EXPECT_LE(rounds, 2 * cSystemBuilder::LOCAL_WAIT_ROUNDS + 2);
    EXPECT_EQ(mLog.ErrorCount("Can't find = \"Never\""), 1);
    EXPECT_EQ(mLog.ErrorCount("Can't find = \"Never Source\""), 1);
    EXPECT_TRUE(mLog.Others().filter("given up: \"Never\" did not appear").size() == 1) << mLog.Others().join('\n').toStdString();
    EXPECT_TRUE(mLog.Others().filter("given up: \"Never Source\" did not appear").size() == 1);
    EXPECT_EQ(a.GetNumberOfInformListItems(0x1000), 1);

    // The next link is not held back by what went before.
    gSystemBuilder->AddLinkCommandToList(Link("B", 0x1000, "A", 0x1000), false);
    Pump();
    EXPECT_FALSE(gSystemBuilder->IsBusy());
    EXPECT_EQ(b.GetNumberOfInformListItems(0x1000), 1);
    a.Change(0, 9);
    Pump();
    ASSERT_EQ(b.Count(0x1000), 1);
    EXPECT_EQ(b.mReceived.back().Word(), 9);
}

// An object that comes while its link waits is linked as it comes: made between deliveries,
// in a later round by another object's tick, or in the last round of the wait; as source or
// as destination.
TEST_F(Builder, ALinkWaitingForALocalObjectIsMadeWhenTheObjectComes)
{
    struct sCase {
        char const* what;
        bool missingIsSource;
        int onTick;   // 0: made by the test between deliveries
    };
    int const last = int(cSystemBuilder::LOCAL_WAIT_ROUNDS) - 1;
    for (sCase const& c : {sCase{"between deliveries", false, 0}, sCase{"next round", false, 1},
                           sCase{"a few rounds on", true, 5}, sCase{"last round", false, last},
                           sCase{"last round, source", true, last}}) {
        SCOPED_TRACE(c.what);
        cRecordingObject a("A", 1);
        cMakerOnTick maker("Maker", "Soon", c.onTick > 0 ? c.onTick : -1);
        sParameterLinkingCommand const link =
            c.missingIsSource ? Link("Soon", 0x1000, "A", 0x1000) : Link("A", 0x1000, "Soon", 0x1000);
        gSystemBuilder->AddLinkCommandToList(link, false);
        Pump();
        ASSERT_TRUE(gSystemBuilder->IsWaitingForLocalObject());
        std::unique_ptr<cRecordingObject> soon;
        if (c.onTick == 0) {
            Tick();
            soon.reset(new cRecordingObject("Soon", 1));
        }
        for (int i = 0; i < 3 * int(cSystemBuilder::LOCAL_WAIT_ROUNDS) && gSystemBuilder->IsBusy(); ++i)
            Tick();
        EXPECT_FALSE(gSystemBuilder->IsBusy());
        cRecordingObject* made = soon ? soon.get() : maker.mMade.get();
        ASSERT_NE(made, nullptr);
        cRecordingObject& source = c.missingIsSource ? *made : a;
        EXPECT_EQ(source.GetNumberOfInformListItems(0x1000), 1);
        EXPECT_TRUE(mLog.Others().filter("did not appear").isEmpty());
        mLog.Clear();
        soon.reset();
        maker.mMade.reset();
        Pump();
    }
}

namespace {
// Polls the condition under the message-poll lock until it holds (bounded).
bool WaitUntil(std::function<bool()> const& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        {
            cSyscallMessagesPollLocker lock;
            if (condition())
                return true;
        }
        if (timer.elapsed() > timeoutMs)
            return false;
        Wait(2);
    }
}
} // namespace

// As the program runs it: the message-poll thread and the 20 ms tick. While a link waits for
// a local object that never comes the thread is idle (its queue empties), the link is given
// up within its rounds, and a link asked for afterwards is made at once.
TEST(BuilderThread, ALinkToALocalObjectThatNeverAppearsLeavesThePollThreadIdle)
{
    cLogCapture log;
    InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, true);
    auto* poll = new cSyscallThread;
    std::unique_ptr<cRecordingObject> a, b;
    cActionTickDriver* tick;
    {
        cSyscallMessagesPollLocker lock;
        a.reset(new cRecordingObject("A", 1));
        b.reset(new cRecordingObject("B", 1));
        tick = new cActionTickDriver;
    }
    poll->StartSyscall();
    SyscallSetStartTicks(true);
    tick->StartTimer();
    {
        cSyscallMessagesPollLocker lock;
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("A", 0x1000, "Never", 0x1000), false);
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("A", 0x1000, "B", 0x1000), false);
    }
    EXPECT_TRUE(WaitUntil([] { return gSystemBuilder->IsWaitingForLocalObject(); }, 10000));
    EXPECT_TRUE(WaitUntil(
        [] { return gSystemBuilder->IsWaitingForLocalObject() && gRegistryRouter->GetNumberOfMessagesInBuffer() == 0; },
        10000));
    EXPECT_TRUE(WaitUntil([] { return !gSystemBuilder->IsBusy(); }, 30000));
    // The builder is idle once it has sent the link's message; "A" takes the link when the
    // message-poll thread delivers it, which on a loaded machine comes a moment later.
    EXPECT_TRUE(WaitUntil([&] { return a->GetNumberOfInformListItems(0x1000) == 1; }, 30000));
    {
        cSyscallMessagesPollLocker lock;
        EXPECT_EQ(a->GetNumberOfInformListItems(0x1000), 1);
        EXPECT_EQ(log.Others().filter("given up: \"Never\" did not appear").size(), 1);
    }
    QElapsedTimer next;
    next.start();
    {
        cSyscallMessagesPollLocker lock;
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("B", 0x1000, "A", 0x1000), false);
    }
    EXPECT_TRUE(WaitUntil([&] { return b->GetNumberOfInformListItems(0x1000) == 1; }, 30000));
    // A link among objects that are there takes no round at all.
    EXPECT_LT(next.elapsed(), 1000);
    SyscallSetStartTicks(false);
    delete tick;
    delete poll;
    {
        cSyscallMessagesPollLocker lock;
        a.reset();
        b.reset();
    }
    UninitialiseSyscall();
}

}  // namespace test_systembuilder
