// Scheduled events: the packed record read in both versions and refused when bad; the
// manager on a clock the test drives — what fires and when, what reaches the scene manager's
// and the playback manager's parameters, the once-event turning itself off, the planner's
// rules, the status block of method 11 and a method-10 block refused whole for one bad
// record; and in an offline unit, a once-event's recall and a refused block that leaves the
// stored events as they were across a restart of the unit.
#include "OfflineUnitFixture.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "TempHome.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "Common/ScheduledEvent.h"
#include "TWNet/Core/TWNetMessage.h"
#include "UnitFirmware/Core/Services/LocalClock.h"
#include "UnitFirmware/Core/Services/ScheduledEventManager.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace test_scheduled_events {

namespace {

constexpr UWORD SCENE_RECALL_METHOD = 0x1000;   // "Unit Scene Manager" recall parameter
constexpr UWORD PLAY_REQUEST_METHOD = 0x1006;   // "Playback Manager" play request

// Stands in for the unit's clock: the manager gets a pointer to it through SetClock, so a test
// moves time just by changing mNow. mNow is an invalid QDateTime until a test assigns it, so
// assign it before the manager is handed the clock.
class cDrivenClock : public cLocalClock
{
public:
    QDateTime LocalNow() const override { return mNow; }
    void Advance(int seconds) { mNow = mNow.addSecs(seconds); }
    QDateTime mNow;
};

// Monday 10:00:00 (2026-12-14 is a Monday).
QDateTime Monday(int hour = 10, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 12, 14), QTime(hour, minute, second), Qt::LocalTime);
}

// Builds an active event; a test that wants an inactive one clears mActive afterwards. The weekday
// counts from Monday = 0 to Sunday = 6, and -1 leaves every day unset. A value above 6 would write
// past the array. The defaults give an event that repeats on Mondays, the day the driven clock
// starts on.
cScheduledEvent Event(ULONG type, UWORD number, QTime at, bool once = false, int weekday = 0, UBYTE channel = 0)
{
    bool days[7] = {};
    if (weekday >= 0)
        days[weekday] = true;
    return cScheduledEvent(true, once, type, number, channel, days, UBYTE(at.hour()), UBYTE(at.minute()),
                           UBYTE(at.second()));
}

// Gives the event as it travels in a message. The event sizes the message itself, so the length of
// the result is the record's own: 17 bytes for the version 2 form written here.
QByteArray Packed(cScheduledEvent const& event)
{
    cTWNetMessage m;
    event.SetLengthAndPackMessage(m);
    return QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength());
}

// Turns raw bytes into a message, so that tests can damage a record by hand before it is read. The
// length is held in a UWORD, and an empty array gives a message of length 0.
cTWNetMessage MessageOf(QByteArray const& bytes)
{
    cTWNetMessage m(UWORD(bytes.size()));
    for (int i = 0; i < bytes.size(); ++i)
        m.SetDataBufferUBYTE(UBYTE(bytes[i]), i);
    return m;
}

// A status block of 50 events, every one the default but those given.
QByteArray StatusBlock(std::vector<std::pair<int, cScheduledEvent>> const& events = {})
{
    // Slots are filled by index, so the order of the given pairs does not matter, and a slot named
    // twice keeps the last event given for it.
    std::vector<cScheduledEvent> table(cScheduledEventManager::NUMBER_OF_EVENTS);
    for (auto const& e : events)
        table[size_t(e.first)] = e.second;
    // The block's own version byte, 1, which is separate from the version 2 that starts every
    // record. Record i therefore begins at 1 + 17 * i, and the whole block is 1 + 17 * 50 = 851
    // bytes.
    QByteArray block(1, 1);
    for (auto const& e : table)
        block += Packed(e);
    return block;
}

TEST(ScheduledEventRecord, PackedFormReadBackInBothVersionsAndRefusedWhenBad)
{
    cLogCapture log;
    // Every field differs from its neighbours, so a swapped or shifted field shows. The bytes are
    // version 02, active 01, once 01, type 02, number 12 34 with the high byte first, channel 01,
    // seven day bytes with only Sunday set, then 23:59:58 as 17 3b 3a.
    cScheduledEvent const event = Event(cScheduledEvent::EVENT_TRACK_PLAYBACK, 0x1234, QTime(23, 59, 58), true, 6, 1);
    QByteArray const packed = Packed(event);
    EXPECT_EQ(packed.toHex().toStdString(), "0201010212340100000000000001173b3a");
    EXPECT_EQ(cScheduledEvent::GetMessageLength(), 17);

    struct sCase {
        char const* what;
        QByteArray bytes;
        bool read;
        int consumed;
        char const* error;
    };
    QByteArray version1 = packed;
    version1[0] = 1;
    // Byte 6 is the channel, which version 1 does not have. The seven days and the time move down
    // by one, giving 16 bytes.
    version1.remove(6, 1);   // no channel byte
    QByteArray badBool = packed;
    badBool[7] = 5;          // Monday
    std::vector<sCase> const cases = {
        {"version 2", packed, true, 17, nullptr},
        {"version 1, 16 bytes", version1, true, 16, nullptr},
        {"bool byte 5 reads as true", badBool, true, 17, "Bad conversion to boolean"},
        {"version 3", QByteArray(1, 3) + packed.mid(1), false, 0, "Version Mismatch"},
        {"cut short", packed.left(16), false, 0, "cut short"},
        {"version 1 cut short", version1.left(15), false, 0, "cut short"},
        {"empty", QByteArray(), false, 0, "missing"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        cScheduledEvent read;
        // The 9 is a marker: it must still be there after a version 1 record and after every
        // refused one.
        read.mChannel = 9;   // a version-1 record leaves the channel alone
        int offset = 0;
        cTWNetMessage const m = MessageOf(c.bytes);
        EXPECT_EQ(read.FromMessage(m, offset), c.read);
        // The offset moves by the size of the version that was read, 17 or 16, and stays at 0 on a
        // refusal. A reader of consecutive records depends on this to find the next one.
        EXPECT_EQ(offset, c.consumed);
        if (c.error)
            EXPECT_TRUE(log.HasError(c.error)) << log.Errors().join('\n').toStdString();
        else
            EXPECT_TRUE(log.Errors().isEmpty());
        // The packed event is active, so a reader that stored fields before it noticed the missing
        // end or the wrong version would leave mActive true here.
        if (!c.read) {
            EXPECT_EQ(read.mChannel, 9);
            EXPECT_FALSE(read.mActive);
            continue;
        }
        cScheduledEvent expected = event;
        if (c.consumed == 16)
            expected.mChannel = 9;
        // Refused cases have left the loop by now, which matters because the empty one has no byte
        // 7. In version 2 that byte is Monday, and 5 must count as true although it is logged as
        // an error.
        if (c.bytes[7] == 5)
            expected.mDays[0] = true;
        EXPECT_TRUE(read == expected);
    }
}

class ScheduledEventManagerTest : public cSyscallFixture
{
protected:
    // The clock is set before Make because Make hands it to the manager and then pumps. The
    // recording objects take the names of the real scene and playback managers, so what the
    // manager sends to those names can be read back from them.
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mClock.mNow = Monday();
        Reopen();
        mScenes = std::make_unique<cRecordingNetObject>("Unit Scene Manager", 13);
        mPlayback = std::make_unique<cRecordingNetObject>("Playback Manager", 12);
        mPage = std::make_unique<cRecordingNetObject>("Scheduled Events Page", 52);
        Make();
    }
    // The manager goes first and the store last, since the manager's event cells lie inside the
    // store's memory.
    void TearDown() override
    {
        mManager.reset();
        mPage.reset();
        mPlayback.reset();
        mScenes.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    // Opens the store again on the same path, which is how a test imitates a restart. The manager
    // is dropped first because it works on the old store's memory; call Make afterwards to get a
    // new one.
    void Reopen()
    {
        mManager.reset();
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("store"), 65536, false, true);
    }
    // Pumps twice: first for the manager's own links, then for the page's links added here. ASSERT
    // only leaves this method, so a failed link is reported but the calling test goes on.
    void Make()
    {
        mManager = std::make_unique<cScheduledEventManager>("Scheduled Events Manager", *mStore, nullptr);
        mManager->SetClock(&mClock);
        ASSERT_TRUE(PumpUntilLinked());
        // Event i is parameter 0x1000 + i on both sides, so the method of a message the page
        // receives tells which event changed. The last one, event 49, is 0x1031.
        for (int i = 0; i < cScheduledEventManager::NUMBER_OF_EVENTS; ++i)
            gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Scheduled Events Manager", UWORD(0x1000 + i),
                                                                          "Scheduled Events Page", UWORD(0x1000 + i)),
                                                 false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    // Sends as the page, so replies come back to mPage while a changed event is not echoed to it.
    // The message has been delivered when this returns.
    void Send(UWORD method, QByteArray const& data)
    {
        mPage->Send(LOCAL_CONNECTION_ID, mManager->GetHandle(), method, data);
        Pump();
    }
    // One clock check: the manager looks at the clock every 25th tick.
    void Check()
    {
        for (int i = 0; i < cScheduledEventManager::TICKS_PER_CHECK; ++i)
            Tick();
    }
    // Advances the clock a second at a time, checking after each.
    void RunFor(int seconds)
    {
        // The clock moves before the check, so the starting second itself is not looked at: from
        // 10:00:00, RunFor(2) checks 10:00:01 and 10:00:02. Tests that set the clock by hand call
        // Check first.
        for (int s = 0; s < seconds; ++s) {
            mClock.Advance(1);
            Check();
        }
    }
    QVector<QByteArray> Recalls() const
    {
        QVector<QByteArray> out;
        for (auto const& r : mScenes->ReceivedWithMethod(SCENE_RECALL_METHOD))
            out << r.data;
        return out;
    }
    void ClearAll()
    {
        mScenes->ClearReceived();
        mPlayback->ClearReceived();
        mPage->ClearReceived();
        mLog.Clear();
    }
    // Counts only the event parameters, 0x1000 to 0x1031, so that replies to requests are left
    // out.
    int PageMessages() const
    {
        int n = 0;
        for (auto const& r : mPage->Received())
            n += r.method >= 0x1000 && r.method < 0x1032 ? 1 : 0;
        return n;
    }

    // Declared before the store and the manager, and so destroyed after them; the clock likewise
    // outlives the manager that points to it.
    QTemporaryDir mDir;
    cDrivenClock mClock;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cRecordingNetObject> mScenes;
    std::unique_ptr<cRecordingNetObject> mPlayback;
    std::unique_ptr<cRecordingNetObject> mPage;
    std::unique_ptr<cScheduledEventManager> mManager;
};

TEST_F(ScheduledEventManagerTest, StoredCellsKeepTheirLayoutAndANewStoreHoldsDefaults)
{
    // Taken relative to the store's start, because the address itself says nothing about the
    // layout. The 28 bytes of a cell round up to 32, so cell 49 lies 49 * 32 = 1568 bytes after
    // cell 0.
    quint64 const first = quint64(mManager->GetEventCell(0) - mStore->StartAddress());
    // A start sentinel, 50 cells of 28 bytes on 8-byte boundaries, an end sentinel.
    EXPECT_EQ(quint64(mManager->GetEventCell(49) - mStore->StartAddress()), first + 49 * 32);
    // Each sentinel is a 16-bit word with its low byte first, in an 8-byte slot: one directly
    // before cell 0, the other directly after the padded cell 49. Changing the cell size or order
    // would make stores already written unreadable.
    UBYTE const* start = mManager->GetEventCell(0) - 8;
    UBYTE const* end = mManager->GetEventCell(49) + 32;
    EXPECT_EQ(start[0] | start[1] << 8, 0xABCC);
    EXPECT_EQ(end[0] | end[1] << 8, 0x1EE1);
    for (int i = 0; i < cScheduledEventManager::NUMBER_OF_EVENTS; ++i)
        EXPECT_TRUE(mManager->GetEvent(i) == cScheduledEvent()) << i;

    // The cell of an event as the unit keeps it: little-endian type and number.
    Send(0x1000 + 7, Packed(Event(cScheduledEvent::EVENT_SCENE_RECALL, 0x0102, QTime(1, 2, 3), true, 4, 1)));
    UBYTE const* cell = mManager->GetEventCell(7);
    QByteArray const bytes(reinterpret_cast<char const*>(cell), 28);
    // Active and once are bytes 0 and 1, the type is bytes 4 to 7, and the number 0x0102 is stored
    // as 02 01. The channel is at 12, the days run from 16 to 22 with day 4 at 20, and 1:02:03 is
    // at 23 to 25. The rest is padding.
    EXPECT_EQ(bytes.toHex().toStdString(), "01010000010000000201000001000000000000000100000102030000");
}

TEST_F(ScheduledEventManagerTest, AOnceEventTwoSecondsAheadRecallsItsSceneOnceAndTurnsItselfOff)
{
    // Sent at 10:00:00 for 10:00:02, so the first second of the run must pass without a recall and
    // the second must bring it.
    Send(0x1000 + 3, Packed(Event(cScheduledEvent::EVENT_SCENE_RECALL, 41, QTime(10, 0, 2), true)));
    EXPECT_EQ(mManager->GetNextEventIndex(), 3);
    ClearAll();

    RunFor(1);
    EXPECT_TRUE(Recalls().isEmpty()) << "not yet due";
    RunFor(1);
    // Scene 41 is 0x29, sent as two bytes with the high byte first.
    ASSERT_EQ(Recalls(), QVector<QByteArray>{QByteArray::fromHex("0029")});
    EXPECT_FALSE(mManager->GetEvent(3).mActive);
    EXPECT_EQ(mManager->GetEventCell(3)[0], 0) << "inactive in storage";
    // The manager changed the event by itself, so the page has to be told, once, and with the
    // whole record rather than just the flag.
    auto const informed = mPage->ReceivedWithMethod(0x1000 + 3);
    ASSERT_EQ(informed.size(), 1);
    cScheduledEvent off = Event(cScheduledEvent::EVENT_SCENE_RECALL, 41, QTime(10, 0, 2), true);
    off.mActive = false;
    EXPECT_EQ(informed[0].data, Packed(off));

    // Never again, not even when the clock comes round to its time a week later.
    mClock.mNow = Monday(10, 0, 1).addDays(7);
    // This check lets the manager notice the jump to the following Monday at 10:00:01. The run
    // after it then passes 10:00:02, where an event that was still active would fire.
    Check();
    RunFor(3);
    EXPECT_EQ(Recalls().size(), 1);
    EXPECT_TRUE(mPlayback->Received().isEmpty());
}

TEST_F(ScheduledEventManagerTest, EachKindOfEventReachesItsObject)
{
    Send(0x1000 + 0, Packed(Event(cScheduledEvent::EVENT_TRACK_PLAYBACK, 0x0203, QTime(10, 0, 1), false, 0, 1)));
    Send(0x1000 + 1, Packed(Event(cScheduledEvent::EVENT_EMAIL_LOGS, 0, QTime(10, 0, 2))));
    // An unknown type is still stored and takes its turn in the plan. The recall a second later
    // shows that it does not hold up the events behind it.
    Send(0x1000 + 2, Packed(Event(7, 5, QTime(10, 0, 3))));   // an unknown kind does nothing
    Send(0x1000 + 4, Packed(Event(cScheduledEvent::EVENT_SCENE_RECALL, 499, QTime(10, 0, 4))));
    ClearAll();
    RunFor(4);
    auto const plays = mPlayback->ReceivedWithMethod(PLAY_REQUEST_METHOD);
    ASSERT_EQ(plays.size(), 1);
    EXPECT_EQ(plays[0].data, QByteArray::fromHex("010203")) << "channel, then track";
    int mails = 0;
    // The e-mail request is seen only as a log entry, so it is looked for among the messages that
    // are not errors.
    for (QString const& entry : mLog.Others())
        mails += entry.contains(cScheduledEventManager::EMAIL_REQUEST_LOGS_STRING) ? 1 : 0;
    EXPECT_EQ(mails, 1);
    EXPECT_EQ(Recalls(), QVector<QByteArray>{QByteArray::fromHex("01f3")});
    EXPECT_EQ(PageMessages(), 0) << "repeating events stay as they are";
    for (int i : {0, 1, 2, 4})
        EXPECT_TRUE(mManager->GetEvent(i).mActive) << i;
}

TEST_F(ScheduledEventManagerTest, WhatThePlannerTakesAndWhatNeverFires)
{
    struct sCase {
        char const* what;
        std::vector<std::pair<int, cScheduledEvent>> events;
        // -1 means that nothing is left to fire on this day.
        int next;   // the event planned at 10:00:00
    };
    cScheduledEvent inactive = Event(cScheduledEvent::EVENT_SCENE_RECALL, 1, QTime(10, 0, 5));
    inactive.mActive = false;
    cScheduledEvent outOfRange = Event(cScheduledEvent::EVENT_SCENE_RECALL, 1, QTime(10, 0, 5));
    // Set directly because QTime cannot hold an hour of 24; the event would otherwise be at
    // 10:00:05 and qualify.
    outOfRange.mHour = 24;
    // In the first case the pairs are listed as 9, 4, 6 so that the winner, 4, can come only from
    // the slot index and not from the order of the list.
    std::vector<sCase> const cases = {
        {"equal times keep the lower index",
         {{9, Event(1, 9, QTime(10, 0, 5))}, {4, Event(1, 4, QTime(10, 0, 5))}, {6, Event(1, 6, QTime(10, 0, 6))}}, 4},
        {"the earliest time wins", {{1, Event(1, 1, QTime(11, 0, 0))}, {2, Event(1, 2, QTime(10, 30, 0))}}, 2},
        {"the current second qualifies", {{5, Event(1, 5, QTime(10, 0, 0))}}, 5},
        {"an earlier time today does not", {{5, Event(1, 5, QTime(9, 59, 59))}}, -1},
        {"another weekday does not", {{5, Event(1, 5, QTime(10, 0, 5), false, 1)}}, -1},
        {"no day set", {{5, Event(1, 5, QTime(10, 0, 5), false, -1)}}, -1},
        {"inactive", {{5, inactive}}, -1},
        {"an hour out of range", {{5, outOfRange}}, -1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        mClock.mNow = Monday();
        // A block replaces all 50 events, so nothing from the case before takes part in this plan.
        Send(M_ALL_SET_CURRENT_STORE, StatusBlock(c.events));
        EXPECT_EQ(mManager->GetNextEventIndex(), c.next);
    }

    // Two events at one time: the lower fires, the other is skipped that day.
    mClock.mNow = Monday();
    Send(M_ALL_SET_CURRENT_STORE,
         StatusBlock({{2, Event(1, 2, QTime(10, 0, 1))}, {8, Event(1, 8, QTime(10, 0, 1))}}));
    ClearAll();
    RunFor(5);
    EXPECT_EQ(Recalls(), QVector<QByteArray>{QByteArray::fromHex("0002")});

    // The clock set back re-plans at once: the event fires again.
    mClock.mNow = Monday(10, 0, 0);
    ClearAll();
    // At 10:00:00 the manager sees a time earlier than its last check and plans afresh. The run
    // then reaches 10:00:01 a second time, and again only event 2 fires.
    Check();
    RunFor(2);
    EXPECT_EQ(Recalls(), QVector<QByteArray>{QByteArray::fromHex("0002")});

    // A jump forward fires only the pending event, once; those inside the gap are skipped.
    mClock.mNow = Monday();
    Send(M_ALL_SET_CURRENT_STORE, StatusBlock({{1, Event(1, 1, QTime(10, 0, 5))}, {3, Event(1, 3, QTime(10, 0, 9))},
                                               {6, Event(1, 6, QTime(11, 0, 0))}}));
    ClearAll();
    // Event 1 was pending for 10:00:05 and fires late. Event 3 at 10:00:09 was not planned yet,
    // and its time has passed when the manager plans again, so event 6 at 11:00 comes next.
    mClock.mNow = Monday(10, 30, 0);
    Check();
    RunFor(3);
    EXPECT_EQ(Recalls(), QVector<QByteArray>{QByteArray::fromHex("0001")});
    EXPECT_EQ(mManager->GetNextEventIndex(), 6);

    // A new day plans that day's events: Tuesday's event after midnight.
    Send(M_ALL_SET_CURRENT_STORE, StatusBlock({{7, Event(1, 7, QTime(0, 0, 2), false, 1)}}));
    // Still Monday, so the Tuesday event must not be planned yet. The run of five seconds crosses
    // midnight and goes on to 00:00:03, one second past the event.
    mClock.mNow = Monday(23, 59, 58);
    Check();
    EXPECT_EQ(mManager->GetNextEventIndex(), -1);
    ClearAll();
    RunFor(5);
    EXPECT_EQ(Recalls(), QVector<QByteArray>{QByteArray::fromHex("0007")});
}

TEST_F(ScheduledEventManagerTest, StatusBlockOfEightHundredFiftyOneBytesAndTheSyncOfOneEvent)
{
    // Uses the last slot, so that an error in the record size or count would show at the end of
    // the block.
    Send(0x1000 + 49, Packed(Event(cScheduledEvent::EVENT_SCENE_RECALL, 7, QTime(8, 0, 0), false, 2)));
    Send(M_ALL_GET_CURRENT_STORE, QByteArray());
    auto const replies = mPage->ReceivedWithMethod(M_REPLY_OK);
    ASSERT_EQ(replies.size(), 1);
    QByteArray const status = replies[0].data;
    ASSERT_EQ(status.size(), 851);
    EXPECT_EQ(status[0], 1);
    for (int i = 0; i < cScheduledEventManager::NUMBER_OF_EVENTS; ++i)
        EXPECT_EQ(status[1 + 17 * i], 2) << i;
    // The last record starts at 1 + 17 * 49 = 834 and takes the remaining 17 bytes.
    EXPECT_EQ(status.mid(1 + 17 * 49), Packed(mManager->GetEvent(49)));
    EXPECT_EQ(status, StatusBlock({{49, mManager->GetEvent(49)}}));

    // A page that links with a sync receives the event as it is stored.
    cRecordingNetObject late("Late Page", 1);
    // The final argument of the command asks for the sync: the new subscriber gets the present
    // value on linking, without an event having changed.
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand("Scheduled Events Manager", 0x1000 + 49, "Late Page", 0x1000, true), false);
    ASSERT_TRUE(PumpUntilLinked());
    auto const synced = late.ReceivedWithMethod(0x1000);
    ASSERT_EQ(synced.size(), 1);
    EXPECT_EQ(synced[0].data, Packed(mManager->GetEvent(49)));
}

TEST_F(ScheduledEventManagerTest, StatusBlocksAreTakenWholeOrNotAtAll)
{
    cScheduledEvent const kept = Event(cScheduledEvent::EVENT_SCENE_RECALL, 12, QTime(10, 0, 3));
    Send(M_ALL_SET_CURRENT_STORE, StatusBlock({{0, kept}}));
    ASSERT_TRUE(mManager->GetEvent(0) == kept);
    ClearAll();

    // The block that is set again changes nothing and tells nobody.
    Send(M_ALL_SET_CURRENT_STORE, StatusBlock({{0, kept}}));
    EXPECT_EQ(PageMessages(), 0);

    // Differs from what is stored in events 0 and 5 only. Those two are what a partly applied
    // block would change, and what the good block must announce at the end.
    QByteArray const good = StatusBlock({{0, Event(1, 30, QTime(12, 0, 0))}, {5, Event(1, 31, QTime(12, 0, 0))}});
    QByteArray badVersion = good;
    badVersion[1 + 17 * 3] = 9;   // record 3
    QByteArray version1Short = good;
    // Record 2 starts at 35. Read as version 1 it ends after 16 bytes, so record 3 is looked for
    // at 51 instead of 52, where there is no valid version byte. This is why the error names
    // record 3 although record 2 was altered.
    version1Short[1 + 17 * 2] = 1;   // record 2 claims 16 bytes: everything after it slides
    struct sCase {
        char const* what;
        QByteArray block;
        char const* error;
    } const cases[] = {
        {"a record of version 9", badVersion, "record 3 is bad"},
        {"a record that says version 1 in a block of version-2 records", version1Short, "record 3 is bad"},
        {"cut short", good.left(850), "record 49 is bad"},
        {"one byte too many", good + QByteArray(1, 0), "bytes after the last record"},
        {"block version 2", QByteArray(1, 2) + good.mid(1), "Version number mismatch, Version  = 2"},
        {"empty", QByteArray(), "empty"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ClearAll();
        Send(M_ALL_SET_CURRENT_STORE, c.block);
        EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join('\n').toStdString();
        // Records 0 to 2 can be read in most of these blocks, and record 0 carries scene 30. Event
        // 0 would therefore have changed if records were stored as they were read, before the
        // whole block was checked.
        EXPECT_TRUE(mManager->GetEvent(0) == kept);
        EXPECT_TRUE(mManager->GetEvent(5) == cScheduledEvent());
        EXPECT_EQ(PageMessages(), 0);
    }

    // The good block informs the two events that changed.
    ClearAll();
    Send(M_ALL_SET_CURRENT_STORE, good);
    EXPECT_EQ(PageMessages(), 2);
    EXPECT_EQ(mPage->ReceivedWithMethod(0x1000).size(), 1);
    EXPECT_EQ(mPage->ReceivedWithMethod(0x1005).size(), 1);

    // And it is in the store: a manager made again over the reopened store reads it back.
    Reopen();
    Make();
    EXPECT_TRUE(mManager->GetEvent(0) == Event(1, 30, QTime(12, 0, 0)));
    EXPECT_TRUE(mManager->GetEvent(5) == Event(1, 31, QTime(12, 0, 0)));
}

TEST_F(ScheduledEventManagerTest, OneEventMessagesAreCheckedAndPassedOn)
{
    cScheduledEvent const event = Event(cScheduledEvent::EVENT_TRACK_PLAYBACK, 3, QTime(10, 0, 5), false, 0, 1);
    cRecordingNetObject other("Other Page", 1);
    // Event 10 is linked to a different parameter number on this object, so a message passed on
    // arrives under the subscriber's own number, 0x1000.
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand("Scheduled Events Manager", 0x1000 + 10, "Other Page", 0x1000), false);
    ASSERT_TRUE(PumpUntilLinked());
    Send(0x1000 + 10, Packed(event));
    EXPECT_TRUE(mManager->GetEvent(10) == event);
    EXPECT_EQ(mManager->GetNextEventIndex(), 10);
    ASSERT_EQ(other.ReceivedWithMethod(0x1000).size(), 1) << "passed on to the other subscribers";
    EXPECT_TRUE(mPage->ReceivedWithMethod(0x1000 + 10).isEmpty()) << "not back to its sender";

    // A version-1 record keeps the stored channel.
    QByteArray version1 = Packed(Event(cScheduledEvent::EVENT_TRACK_PLAYBACK, 4, QTime(10, 0, 6), false, 0, 0));
    version1[0] = 1;
    version1.remove(6, 1);
    Send(0x1000 + 10, version1);
    EXPECT_EQ(mManager->GetEvent(10).mSceneOrTrack, 4);
    EXPECT_EQ(mManager->GetEvent(10).mChannel, 1);

    // Short, over-long or of an unknown version: ignored with a trace, nothing passed on.
    cScheduledEvent const stored = mManager->GetEvent(10);
    other.ClearReceived();
    // The over-long message begins with a complete valid record and is refused all the same: a
    // message for one event must hold exactly one record.
    for (QByteArray const& bad :
         {Packed(event).left(5), Packed(event) + QByteArray(1, 0), QByteArray(1, 4) + Packed(event).mid(1), QByteArray()}) {
        mLog.Clear();
        Send(0x1000 + 10, bad);
        EXPECT_TRUE(mLog.HasError("Scheduled event 10 refused")) << bad.toHex().toStdString();
    }
    EXPECT_TRUE(mManager->GetEvent(10) == stored);
    EXPECT_TRUE(other.Received().isEmpty());
}

// The real unit: its manager is given a driven clock.
class ScheduledEventsInUnit : public cOfflineUnitFixture
{
protected:
    ScheduledEventsInUnit() : cOfflineUnitFixture(nZRXUnitType::ZRX_32_TOVEMARK) {}

    // Looks the manager up by name and gives it the driven clock. Call it again after every
    // RebuildUnit, because the new unit has a new manager without that clock. Returns null when no
    // such manager is registered.
    cScheduledEventManager* Manager()
    {
        auto* manager = FindRegistered<cScheduledEventManager>("Scheduled Events Manager");
        if (manager)
            manager->SetClock(&mClock);
        return manager;
    }
    // Sends a request as the page and returns the data of the last M_REPLY_OK. An empty result
    // means there was no such reply, or one without data.
    QByteArray Ask(UWORD method, QByteArray const& data = QByteArray())
    {
        {
            // Held while the page is made and the message is sent, and released at the end of this
            // block, before Pump delivers it.
            cSyscallMessagesPollLocker lock;
            if (!mPage)
                mPage = std::make_unique<cRecordingNetObject>("Scheduled Events Page", 52);
            mPage->ClearReceived();
            // The handle is looked up on each call, so it is right for the manager of a rebuilt
            // unit too.
            mPage->Send(LOCAL_CONNECTION_ID, gRegistryRouter->FindHandle("Scheduled Events Manager"), method, data);
        }
        Pump();
        auto const replies = mPage->ReceivedWithMethod(M_REPLY_OK);
        return replies.isEmpty() ? QByteArray() : replies.last().data;
    }

    cDrivenClock mClock;
};

TEST_F(ScheduledEventsInUnit, AOnceEventRecallsItsSceneAndARefusedBlockLeavesTheStoredEventsAfterARestart)
{
    mClock.mNow = Monday();
    ASSERT_TRUE(RebuildUnit());
    cScheduledEventManager* manager = Manager();
    ASSERT_NE(manager, nullptr);
    // A probe beside the scene manager on the recall parameter receives what it receives.
    cRecordingNetObject probe("Recall Probe", 1);
    UWORD const recallMethod = cScheduledEventManager::METHOD_RECALL_SCENE;
    UWORD const alreadyLinked = manager->GetNumberOfInformListItems(recallMethod);
    // The unit made this link itself. The probe is added as a second subscriber, so the real scene
    // manager still gets the recall.
    EXPECT_EQ(alreadyLinked, 1) << "the scene manager's recall parameter is linked";
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Scheduled Events Manager", recallMethod,
                                                                  "Recall Probe", 0x1000),
                                         false);
    ASSERT_TRUE(PumpUntilLinked());

    cScheduledEvent const once = Event(cScheduledEvent::EVENT_SCENE_RECALL, 17, QTime(10, 0, 2), true);
    // The 6:00 event is already past at 10:00 and does not fire; it only fills a second record
    // that has to come back unchanged.
    QByteArray const block = StatusBlock({{0, once}, {1, Event(cScheduledEvent::EVENT_EMAIL_LOGS, 0, QTime(6, 0, 0))}});
    Ask(M_ALL_SET_CURRENT_STORE, block);
    ASSERT_EQ(Ask(M_ALL_GET_CURRENT_STORE), block);
    // Checks 10:00:01, 10:00:02 and 10:00:03: the event is due on the second, and the third would
    // show a repeated recall.
    for (int s = 0; s < 3; ++s) {
        mClock.Advance(1);
        for (int i = 0; i < cScheduledEventManager::TICKS_PER_CHECK; ++i)
            Tick();
    }
    auto const recalls = probe.ReceivedWithMethod(0x1000);
    ASSERT_EQ(recalls.size(), 1);
    EXPECT_EQ(recalls[0].data, QByteArray::fromHex("0011"));
    EXPECT_FALSE(manager->GetEvent(0).mActive);
    QByteArray const stored = Ask(M_ALL_GET_CURRENT_STORE);
    ASSERT_EQ(stored.size(), 851);
    // Byte 0 is the block version, byte 1 the version of record 0 and byte 2 its active flag.
    EXPECT_EQ(stored[2], 0) << "event 0 inactive";

    // A hostile block: good records, then one of an unknown version.
    QByteArray hostile = StatusBlock({{0, Event(1, 400, QTime(1, 0, 0))}, {1, Event(1, 401, QTime(1, 0, 0))}});
    // The version byte of record 20, at 1 + 17 * 20 = 341. The changed events 0 and 1 stand before
    // it, so a reader that stored as it went would already have taken them.
    hostile[1 + 17 * 20] = char(0xEE);
    Ask(M_ALL_SET_CURRENT_STORE, hostile);
    EXPECT_TRUE(mLog.HasError("record 20 is bad"));
    EXPECT_EQ(Ask(M_ALL_GET_CURRENT_STORE), stored);

    ASSERT_TRUE(RebuildUnit());
    ASSERT_NE(Manager(), nullptr);
    // The status read before the refused block must come back byte for byte from the rebuilt unit,
    // including the once-event that turned itself off.
    EXPECT_EQ(Ask(M_ALL_GET_CURRENT_STORE), stored);
}

} // namespace

}  // namespace test_scheduled_events
