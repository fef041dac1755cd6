/*
 * Checks ticking from both ends: the driver that posts ticks into the message queue, and the
 * router rounds that reach scanned objects and objects ticked on demand. The fixture sets up the
 * syscall layer afresh for each test. Most tests pump the queue or run rounds by hand, so their
 * counts are exact; the one with a real timer and poll thread can only check a range.
 */
#include "LogCapture.h"
#include "RecordingObject.h"
#include "TWNet/Core/ActionTick.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace test_actiontick {

class ActionTick : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, false);
        // Polling is enabled explicitly; the throttling test turns it off again to let messages
        // pile up.
        gRegistryRouter->SetSyscallPollCanRun(true);
    }
    void TearDown() override
    {
        // The tick switch goes off before the layer is taken down, because tests turn it on and a
        // failed one may leave it on.
        SyscallSetStartTicks(false);
        UninitialiseSyscall();
    }
    static void Pump()
    {
        cSyscallMessagesPollLocker lock;
        gRegistryRouter->SyscallPoll();
    }
    cLogCapture mLog;
};

TEST_F(ActionTick, ConstructorTickOnlyWhileSwitchOff)
{
    cRecordingObject ticker("Ticker", 0, true);
    {
        cActionTickDriver driver;
        // The constructor posts one tick by itself, even with the switch off.
        EXPECT_EQ(driver.PendingTicks(), 1u);
        driver.TickMe(); // switch off: nothing posted
        Pump();
        EXPECT_EQ(ticker.mTicks, 1);
        EXPECT_EQ(driver.PendingTicks(), 0u);
    }
}

TEST_F(ActionTick, ThrottledByPendingTicksAndQueueLength)
{
    cRecordingObject ticker("Ticker", 0, true);
    cActionTickDriver driver;
    // Drains the constructor's tick, so the pending count starts from 0 and the ticker already
    // stands at 1.
    Pump();
    SyscallSetStartTicks(true);
    for (int i = 0; i < 5; ++i) // the poll thread is stalled: at most two ticks pile up
        driver.TickMe();
    EXPECT_EQ(driver.PendingTicks(), 2u);
    EXPECT_EQ(SyscallGetNumberOfMessagesInBuffer(), 2u);
    Pump();
    // One tick from the constructor plus the two let through out of five calls.
    EXPECT_EQ(ticker.mTicks, 3);
    EXPECT_EQ(driver.PendingTicks(), 0u);

    // Nothing is pending here, so only the length of the queue can hold back the next tick.
    gRegistryRouter->SetSyscallPollCanRun(false);
    cRecordingObject sink("Sink", 1);
    for (int i = 0; i < 5000; ++i)
        sink.Send(0, sink.GetHandle(), 0x1000, {0, 0});
    driver.TickMe();
    EXPECT_EQ(driver.PendingTicks(), 0u); // 5,000 queued: skipped
    gRegistryRouter->SetSyscallPollCanRun(true);
    Pump();
    driver.TickMe();
    EXPECT_EQ(driver.PendingTicks(), 1u); // resumes by itself
    Pump();
}

TEST_F(ActionTick, RunsEveryTwentyMillisecondsOnTheTimerThread)
{
    cSyscallThread* poll = new cSyscallThread;
    cRecordingObject* ticker;
    {
        cSyscallMessagesPollLocker lock;
        ticker = new cRecordingObject("Ticker", 0, true);
    }
    cActionTickDriver* driver;
    {
        cSyscallMessagesPollLocker lock;
        driver = new cActionTickDriver;
    }
    poll->StartSyscall();
    SyscallSetStartTicks(true);
    driver->StartTimer();
    // 300 ms at 20 ms is nominally 15 ticks; the limits of 3 and 20 leave room for a slow machine.
    Wait(300);
    SyscallSetStartTicks(false);
    delete driver;
    int ticks;
    {
        // The poll thread is still running, so the count is read under its lock.
        cSyscallMessagesPollLocker lock;
        ticks = ticker->mTicks;
    }
    EXPECT_GE(ticks, 3);
    EXPECT_LE(ticks, 20);
    // The poll thread goes before the ticker, since it is the thread that delivers ticks to it.
    delete poll;
    delete ticker;
}

TEST_F(ActionTick, ScannedObjectWithoutTickIsReported)
{
    // Asks to be scanned for both tick and tock but overrides neither, so the calls end in the
    // base class, which logs the errors.
    class cNoTick : public cNetObject
    {
    public:
        cNoTick() : cNetObject("NoTick", 0, true, true) {}
        ~cNoTick() override { Unregister(); }
    } object;
    gRegistryRouter->RegistryTick();
    gRegistryRouter->RegistryTock();
    EXPECT_TRUE(mLog.HasError("Object NoTick, scanned with no ActionTick?"));
    EXPECT_TRUE(mLog.HasError("Object NoTick, tock scanned with no ActionTock?"));
}

// Objects ticked on demand: in the rounds they ask for and the round after a TickObjectSoon
// (once, however often asked), and never once they are gone, even with a round still asked for.
TEST_F(ActionTick, ObjectsOnDemandAreTickedInTheRoundsTheyAskForAndNotOnceGone)
{
    class cCounted : public cNetObject
    {
    public:
        // Registers for ticks on demand instead of the regular scan, so an empty rounds list means
        // no request was served.
        explicit cCounted(char const* name) : cNetObject(name, 0) { gRegistryRouter->TickObjectOnDemand(this); }
        ~cCounted() override { Unregister(); }
        void ActionTick() override { rounds.push_back(gRegistryRouter->GetRound()); }
        std::vector<uint64_t> rounds;
    };
    auto tick = [] {
        cSyscallMessagesPollLocker lock;
        gRegistryRouter->RegistryTick();
    };
    cCounted kept("On Demand Kept");
    auto* doomed = new cCounted("On Demand Doomed");
    // Taken before the first tick, which is therefore round start + 1.
    uint64_t const start = gRegistryRouter->GetRound();
    tick();
    EXPECT_TRUE(kept.rounds.empty()) << "nothing asked for";
    {
        cSyscallMessagesPollLocker lock;
        gRegistryRouter->TickObjectLater(&kept, 3);
        gRegistryRouter->TickObjectLater(&kept, 2);   // replaces the first
        gRegistryRouter->TickObjectLater(doomed, 2);
    }
    gRegistryRouter->TickObjectSoon(&kept);
    gRegistryRouter->TickObjectSoon(&kept);
    gRegistryRouter->TickObjectSoon(doomed);
    for (int i = 0; i < 5; ++i) {
        if (i == 0)
            delete doomed;   // with a round and a soon asked for
        tick();
    }
    // Soon lands in start + 2 and later by 2 in start + 3. The replaced request for 3 would have
    // added start + 4, and the second soon adds no entry.
    EXPECT_EQ(kept.rounds, (std::vector<uint64_t>{start + 2, start + 3}));
    gRegistryRouter->TickObjectSoon(&kept);
    tick();
    // One round at first, five in the loop and this one make start + 7.
    EXPECT_EQ(kept.rounds.back(), start + 7);
}

// Objects whose period does not divide the rounds ahead move through every slot in turn: the
// room held stays that of the entries waiting, not a buffer left behind in each slot.
TEST_F(ActionTick, ObjectsOnDemandHoldRoomOnlyForWhatWaits)
{
    class cPeriodic : public cNetObject
    {
    public:
        explicit cPeriodic(char const* name) : cNetObject(name, 0)
        {
            gRegistryRouter->TickObjectOnDemand(this);
            gRegistryRouter->TickObjectLater(this, 7);
        }
        ~cPeriodic() override { Unregister(); }
        void ActionTick() override
        {
            ++ticks;
            // A request is good for one tick only, so the object asks again each time to keep its
            // period of 7.
            gRegistryRouter->TickObjectLater(this, 7);
        }
        int ticks = 0;
    };
    std::vector<std::unique_ptr<cPeriodic>> objects;
    {
        cSyscallMessagesPollLocker lock;
        for (int i = 0; i < 64; ++i)
            objects.push_back(std::make_unique<cPeriodic>(("Periodic " + std::to_string(i)).c_str()));
    }
    // One tick in 7 rounds over 7 * 2 * MAX_ROUNDS_AHEAD rounds gives each object 2 *
    // MAX_ROUNDS_AHEAD ticks.
    for (int round = 0; round < 7 * 2 * int(cRegistryRouter::MAX_ROUNDS_AHEAD); ++round) {
        cSyscallMessagesPollLocker lock;
        gRegistryRouter->RegistryTick();
    }
    EXPECT_EQ(objects.front()->ticks, 2 * int(cRegistryRouter::MAX_ROUNDS_AHEAD));
    cSyscallMessagesPollLocker lock;
    // 64 objects wait with one entry each, so 256 allows four places per entry, however many
    // rounds have passed.
    EXPECT_LE(gRegistryRouter->OnDemandRoom(), 4u * 64u);
}

}  // namespace test_actiontick
