// The event-log server and its clients in one program, delivery driven by the test: the
// prior list in parts (also an empty one), new events after the sync without gaps or
// repeats, removal, copying, the suppression marker and the archive transfer, and clients
// fed malformed messages.
#include "EventLogTestSupport.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "TempHome.h"

#include "Common/ArchiveManager.h"
#include "Common/EventLogServer.h"
#include "Common/EventLogger.h"
#include "Common/FileLocations.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace test_event_log_server {

using namespace nEventLogTest;
using namespace EventLogProtocol;

namespace {

// Server, clients and hand-made links all use this name; links are made by name, so the two sides
// must agree on it.
char const* const kServer = cEventLogServer::DEFAULT_NAME;

// What a client emits, in order.
struct sClientRecord {
    // One pair for each signal: the entries of that part and whether the list was complete with
    // it.
    QList<QPair<QList<sTraceEvent>, bool>> parts;
    QList<sTraceEvent> events;
    int cleared = 0;
    int copied = 0;
    QList<bool> received;
    QStringList order;   // "part", "event" as they came

    // The lambdas hold this record's address, so the record must stay where it is as long as the
    // client can emit. Assigning a new value to it is fine, moving it elsewhere is not.
    void Watch(cEventLogClient* client)
    {
        QObject::connect(client, &cEventLogClient::PriorEventsOccurred, [this](QList<sTraceEvent> list, bool complete) {
            parts.append({list, complete});
            order << "part";
        });
        QObject::connect(client, &cEventLogClient::EventOccurred, [this](sTraceEvent e) {
            events.append(e);
            order << "event";
        });
        QObject::connect(client, &cEventLogClient::EventLogsCleared, [this] { ++cleared; });
        QObject::connect(client, &cEventLogClient::EventLogsCopied, [this] { ++copied; });
        QObject::connect(client, &cEventLogClient::EventLogsReceived, [this](bool ok) { received << ok; });
    }
    // Joins the parts in the order they arrived, so a swapped part shows up as sequence numbers
    // out of order.
    QList<sTraceEvent> Prior() const
    {
        QList<sTraceEvent> all;
        for (auto const& p : parts)
            all += p.first;
        return all;
    }
};

// The sequence number goes into param2, by which the client recognises repeats. The text is "e"
// unless given; only an explicitly empty text becomes "e" and the number, such as "e5".
sTraceEvent Event(int sequence, QByteArray const& text = "e")
{
    sTraceEvent e;
    e.time = QDateTime(QDate(2024, 3, 5), QTime(1, 2, 3));
    e.SetText(text.isEmpty() ? QByteArray("e") + QByteArray::number(sequence) : text);
    e.level = EventLogger::EVENT_LOG_LEVEL_EVENT;
    e.param2 = sequence;
    return e;
}

// One entry as it stands inside a message, starting at offset 0. Event(7) with its text "e" gives
// 1 + 24 = 25 bytes.
QByteArray Wire(sTraceEvent const& e)
{
    cTWNetMessage m(e.PackTWNetMessageLength());
    m.SetLength(e.PackTWNetMessageLength());
    e.PackTWNetMessage(m, 0);
    return QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength());
}

// Builds the data of a PRIOR_EVENTS message by hand: a flag that is 1 for the last part, the count
// in two bytes with the high one first, then the entries. Part(1, {}) gives 01 00 00. With
// claimedCount the header can announce more entries than follow.
QByteArray Part(UBYTE last, QList<sTraceEvent> const& events, int claimedCount = -1)
{
    QByteArray data;
    data.append(char(last));
    UWORD const count = UWORD(claimedCount >= 0 ? claimedCount : events.size());
    data.append(char(count >> 8));
    data.append(char(count & 0xFF));
    for (sTraceEvent const& e : events)
        data += Wire(e);
    return data;
}

// A program with its logger (in a temporary folder) and its event-log server.
class EventLogServerTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cTempHome::Path();
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        // Both folders lie in the test's own temporary folder, so no test finds the logs or
        // exports of another.
        mLogs = mDir.path() + "/logs";
        mExport = mDir.path() + "/ExportedEventLogs";
    }
    // Clients and other net objects go first, then the server, both under the message-poll lock so
    // that no message is being delivered to them meanwhile. The controller goes after the lock is
    // released, and the base fixture is torn down last.
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            for (cNetObject* o : mObjects)
                delete o;
            mObjects.clear();
            delete mServer;
            mServer = nullptr;
        }
        delete mController;
        mController = nullptr;
        cSyscallFixture::TearDown();
    }
    // Log files that the logger is to read back must be written before this call. It returns once
    // the logger has finished its start, so events reported afterwards come after those read from
    // the file.
    void StartLogger()
    {
        mLogger = new cFileEventLogger(QDir(mLogs), "SystemManagerEventLog.log", QDir(mExport), 20);
        mController = new cEventLoggerController(mLogger);
        mLogger->WaitForInitComplete();
    }
    // Needs no logger, but the tests that expect a prior list call StartLogger first. Events
    // reported between the two calls reach clients through that list and not as new events.
    void StartServer()
    {
        cSyscallMessagesPollLocker lock;
        mServer = new cEventLogServer(kServer);
    }
    // Creates a net object under the message-poll lock and notes it in mObjects, which owns it:
    // TearDown deletes it, so a test must not.
    template <class T, class... A> T* Make(A... args)
    {
        cSyscallMessagesPollLocker lock;
        T* o = new T(args...);
        mObjects.append(o);
        return o;
    }
    cEventLogClient* Client(char const* name, sClientRecord& record)
    {
        auto* client = Make<cEventLogClient>(name);
        // Watched before any link is made, so the record also catches the first part of the prior
        // list.
        record.Watch(client);
        return client;
    }
    // A client linked to the server, once its prior list has arrived.
    cEventLogClient* SyncedClient(char const* name, sClientRecord& record, bool linkCopyControls)
    {
        // ASSERT macros need a function returning void, so a failure here is only noted and the
        // client is returned anyway. Callers that depend on the sync therefore assert
        // IsPriorListComplete() again.
        cEventLogClient* client = Client(name, record);
        client->LinkToServer(kServer, true, linkCopyControls);
        EXPECT_TRUE(PumpUntilLinked());
        EXPECT_TRUE(DriveUntil([&] { return client->IsPriorListComplete(); }));
        return client;
    }
    // Goes in through the logger, so the whole way from logger to server to client is tested. Only
    // the poll-lock test hands events to the server directly.
    void Report(QString const& text, int level = 3)
    {
        mLogger->AddEvent(text.toUtf8().constData(), EventLogger::eEventLogLevel(level), -1);
    }
    // Links a plain recorder to the server's prior-list parameter. The link alone makes the server
    // send the list, so the tests that use this send no request of their own.
    void LinkRaw(cRecordingNetObject* raw)
    {
        {
            // The lock is held only while the command is added. The block ends before
            // PumpUntilLinked, which has to get the messages moving.
            cSyscallMessagesPollLocker lock;
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand(kServer, PRIOR_EVENTS, raw->GetName(), PRIOR_EVENTS, true), false);
        }
        ASSERT_TRUE(PumpUntilLinked());
    }
    // Counts the messages whose first byte is 1, the mark of a last part, since the number of
    // parts depends on the size of the entries. A test with two requests waits for two such parts.
    QVector<sRecordedMessage> WaitForParts(cRecordingNetObject* raw, int lastParts = 1)
    {
        auto lasts = [&] {
            int n = 0;
            for (auto const& r : raw->ReceivedWithMethod(PRIOR_EVENTS))
                n += (r.data.size() >= 1 && r.data[0] == 1) ? 1 : 0;
            return n;
        };
        EXPECT_TRUE(DriveUntil([&] { return lasts() >= lastParts; }));
        // The condition is never true, so this runs its full time, and a surplus part would be in
        // the returned list and fail the caller's count.
        DriveUntil([] { return false; }, 50);   // nothing more follows
        return raw->ReceivedWithMethod(PRIOR_EVENTS);
    }

    QTemporaryDir mDir;
    QString mLogs;
    QString mExport;
    cFileEventLogger* mLogger = nullptr;
    cEventLoggerController* mController = nullptr;
    cEventLogServer* mServer = nullptr;
    QList<cNetObject*> mObjects;
};

TEST_F(EventLogServerTest, AnEmptyRecentListIsAnsweredWithOneEmptyLastPart)
{
    StartLogger();
    StartServer();
    auto* raw = Make<cRecordingNetObject>("Raw Requester", 12);
    LinkRaw(raw);
    auto const parts = WaitForParts(raw);
    ASSERT_EQ(parts.size(), 1);
    // Flag 1 for the last part and a count of 0. Without this answer a client could not tell an
    // empty list from one still on its way.
    EXPECT_EQ(parts[0].data.toHex(), QByteArray("010000"));
    EXPECT_EQ(parts[0].source, mServer->GetHandle());

    // So a client's sync completes.
    sClientRecord record;
    cEventLogClient* client = SyncedClient("Local Client", record, false);
    ASSERT_TRUE(client->IsPriorListComplete());
    ASSERT_EQ(record.parts.size(), 1);
    EXPECT_TRUE(record.parts[0].first.isEmpty());
    EXPECT_TRUE(record.parts[0].second);

    // The logger's first event (number 0) reaches the client that synced on nothing.
    Report("first of the run");
    ASSERT_TRUE(DriveUntil([&] { return record.events.size() == 1; }, 5000, true));
    EXPECT_EQ(record.events[0].Text(), "first of the run");
    // After an empty sync the newest number seen is -1, so 0 counts as new. If it started at 0,
    // this event would be dropped as a repeat.
    EXPECT_EQ(record.events[0].param2, 0);
}

// Each text is cut to 511 bytes, so an entry takes 535. 74 of them and the 3 header bytes make
// 39593; a 75th would bring the part to 40128. 13 * 74 = 962 entries fill thirteen parts, and the
// other 38 go into the fourteenth.
TEST_F(EventLogServerTest, AThousandLongEntriesTravelInFourteenParts)
{
    StartLogger();
    for (int i = 0; i < 1000; ++i)
        Report(QString("#%1 ").arg(i) + QString(600, 'y'));
    // The part counts below hold only if the recent list still has all 1000 events.
    ASSERT_EQ(RecentEvents(mLogger).size(), 1000);
    StartServer();
    auto* raw = Make<cRecordingNetObject>("Raw Requester", 12);
    LinkRaw(raw);
    auto const parts = WaitForParts(raw);
    ASSERT_EQ(parts.size(), 14);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(parts[i].data.size(), 39593) << i;
        EXPECT_EQ(UBYTE(parts[i].data[0]), 0) << i;
        // The bytes are taken as UBYTE because a plain char may be signed and would spoil the sum
        // from 0x80 upwards.
        EXPECT_EQ((UBYTE(parts[i].data[1]) << 8) | UBYTE(parts[i].data[2]), 74) << i;
    }
    EXPECT_EQ(parts[13].data.size(), 3 + 38 * 535);
    EXPECT_EQ(UBYTE(parts[13].data[0]), 1);
    EXPECT_EQ((UBYTE(parts[13].data[1]) << 8) | UBYTE(parts[13].data[2]), 38);

    sClientRecord record;
    cEventLogClient* client = SyncedClient("Local Client", record, false);
    ASSERT_TRUE(client->IsPriorListComplete());
    // The client passes on each part as it comes instead of collecting the list, and only the last
    // one carries the complete flag.
    ASSERT_EQ(record.parts.size(), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(record.parts[i].second, i == 13) << i;
    QList<sTraceEvent> const prior = record.Prior();
    ASSERT_EQ(prior.size(), 1000);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(prior[i].param2, i);
        ASSERT_TRUE(prior[i].Text().startsWith(QString("#%1 y").arg(i))) << i;
        ASSERT_EQ(strlen(prior[i].text), 511u);
    }
    EXPECT_EQ(client->NewestSequenceNumberSeen(), 999);
}

TEST_F(EventLogServerTest, ClientsGetThePriorListAndThenEveryNewEvent)
{
    // Written before the logger starts, so these three count as entries of an earlier run. They
    // are numbered upwards to -1, here -3, -2 and -1, and the events of this run begin at 0.
    WriteLogFile(mLogs + "/SystemManagerEventLog.log", "old", 0, 3);
    StartLogger();
    Report("new0");
    Report("new1", 2);
    StartServer();
    sClientRecord all, recentOnly;
    cEventLogClient* a = Client("Client All", all);
    cEventLogClient* b = Client("Client New", recentOnly);
    a->LinkToServer(kServer, true, true);
    // With false as the second argument the client leaves out the entries with negative numbers,
    // so this one gets only new0 and new1 although the server holds five.
    b->LinkToServer(kServer, false, true);
    ASSERT_TRUE(PumpUntilLinked());
    ASSERT_TRUE(DriveUntil([&] { return a->IsPriorListComplete() && b->IsPriorListComplete(); }, 5000, true));
    EXPECT_EQ(Texts(all.Prior()), (QStringList{"old0", "old1", "old2", "new0", "new1"}));
    EXPECT_EQ(SequenceNumbers(all.Prior()), (QList<int>{-3, -2, -1, 0, 1}));
    EXPECT_EQ(Texts(recentOnly.Prior()), (QStringList{"new0", "new1"}));
    EXPECT_EQ(a->NewestSequenceNumberSeen(), 1);
    EXPECT_EQ(b->NewestSequenceNumberSeen(), 1);

    // Every new event, once, in order.
    for (int i = 0; i < 25; ++i)
        Report(QString("live%1").arg(i));
    ASSERT_TRUE(DriveUntil([&] { return all.events.size() == 25 && recentOnly.events.size() == 25; }, 5000, true));
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(all.events[i].Text(), QString("live%1").arg(i));
        // new0 and new1 took the numbers 0 and 1, so live0 has number 2. A gap or a repeat would
        // shift all that follow.
        EXPECT_EQ(all.events[i].param2, i + 2);
        EXPECT_EQ(recentOnly.events[i].param2, i + 2);
    }

    // The suppression marker, asked for by a client, is logged by the server's program.
    a->AddSuppressionMarker();
    ASSERT_TRUE(DriveUntil([&] { return all.events.size() == 26 && recentOnly.events.size() == 26; }, 5000, true));
    EXPECT_EQ(all.events.last().Text(), "EVENT_LOG_SUPPRESSION_MARKER");
    EXPECT_EQ(int(all.events.last().level), 3);

    // Removal: both clients hear of it, and the restarted numbering reaches them.
    a->RemoveAllEvents();
    ASSERT_TRUE(DriveUntil([&] { return all.cleared == 1 && recentOnly.cleared == 1; }, 5000, true));
    EXPECT_TRUE(RecentEvents(mLogger).isEmpty());
    Report("fresh");
    ASSERT_TRUE(DriveUntil([&] { return all.events.size() == 27 && recentOnly.events.size() == 27; }, 5000, true));
    EXPECT_EQ(all.events.last().Text(), "fresh");
    EXPECT_EQ(all.events.last().param2, 0);

    // Copying: the copy controls carry the request and the answer.
    b->SafeCopyEvents();
    ASSERT_TRUE(DriveUntil([&] { return all.copied == 1 && recentOnly.copied == 1; }, 5000, true));
    EXPECT_TRUE(QFileInfo::exists(mExport + "/SystemManagerEventLog.log"));
}

// The server's slots run on the GUI thread. While another thread holds the message-poll
// lock for long, as the offline unit's build does, the new events wait for a later tick
// instead of the GUI thread waiting for the lock; none is lost and their order stays.
TEST_F(EventLogServerTest, NewEventsWaitForALaterTickWhileAnotherThreadHoldsThePollLock)
{
    StartLogger();
    StartServer();
    sClientRecord record;
    ASSERT_TRUE(SyncedClient("Local Client", record, false)->IsPriorListComplete());

    // held tells that the lock has been taken, release asks for it back, and released is set just
    // before it is given up.
    std::atomic<bool> held{false}, release{false}, released{false};
    std::thread holder([&] {
        SyscallMessagesPollLock();
        held = true;
        QElapsedTimer bound;
        bound.start();
        // Bounded to ten seconds: if the server did wait for the lock, the test would fail after
        // that time instead of hanging for ever.
        while (!release && bound.elapsed() < 10000)
            QThread::usleep(200);
        // Set before the unlock. A server thread that had been waiting could only go on after it
        // and would then find released true.
        released = true;
        SyscallMessagesPollUnLock();
    });
    // The events must not be handed over before the other thread really has the lock, or the test
    // would prove nothing.
    while (!held)
        QThread::usleep(100);
    mServer->NewEvent(Event(0, "first"));
    mServer->NewEvent(Event(1, "second"));
    mServer->ProcessEventQueue();
    // Read before release is set, so it can be true only if ProcessEventQueue came back while the
    // lock was still held.
    bool const returnedWhileHeld = !released;
    release = true;
    // Joined before the first ASSERT that could leave the test, because destroying a thread that
    // is still joinable ends the program.
    holder.join();
    EXPECT_TRUE(returnedWhileHeld) << "the server's thread waited for the message-poll lock";

    // Nothing went out meanwhile; a tick sends both, once each and in order.
    Pump();
    QCoreApplication::processEvents();
    Pump();
    // Delivering messages and Qt events is not enough to send the queue. It stays with the server
    // until the next tick, which DriveUntil brings.
    EXPECT_TRUE(record.events.isEmpty());
    ASSERT_TRUE(DriveUntil([&] { return record.events.size() >= 2; }, 5000, true));
    // Runs on for a while after both have come, so that a second sending of either would be seen.
    DriveUntil([] { return false; }, 100, true);
    EXPECT_EQ(Texts(record.events), (QStringList{"first", "second"}));
}

TEST_F(EventLogServerTest, EachPriorListRequestIsAnsweredOnce)
{
    StartLogger();
    Report("one");
    Report("two");
    StartServer();
    // Not linked this time, so the server sends nothing by itself and each answer belongs to one
    // of the two requests.
    auto* raw = Make<cRecordingNetObject>("Raw Requester", 12);
    {
        cSyscallMessagesPollLocker lock;
        raw->Send(LOCAL_CONNECTION_ID, mServer->GetHandle(), REQUEST_PRIOR_EVENTS);
        // Both requests are under way before the first is answered. Merging them into one answer
        // would leave WaitForParts short of its second last part.
        raw->Send(LOCAL_CONNECTION_ID, mServer->GetHandle(), REQUEST_PRIOR_EVENTS);
    }
    Pump();
    auto const parts = WaitForParts(raw, 2);
    ASSERT_EQ(parts.size(), 2);
    for (auto const& p : parts) {
        // 01 00 02: a last part with two entries, so each request gets the whole list and not just
        // what is new since the previous one.
        EXPECT_EQ(p.data.left(3).toHex(), QByteArray("010002"));
        EXPECT_EQ(p.destination, raw->GetHandle());
    }
    // Another method than 0x1001 is not served.
    {
        cSyscallMessagesPollLocker lock;
        mServer->SendPriorEventList(LOCAL_CONNECTION_ID, raw->GetHandle(), PARAMETER_BASE + 5);
    }
    DriveUntil([] { return false; }, 100);
    // Counts messages of every method, so an answer sent under another method number would be
    // noticed too.
    EXPECT_EQ(raw->Received().size(), 2);
}

TEST_F(EventLogServerTest, AClientFetchesTheArchiveOfTheCopiedLogs)
{
    WriteLogFile(mLogs + "/SystemManagerEventLog.log", "old", 0, 3);
    StartLogger();
    StartServer();
    sClientRecord record;
    // The copy controls are linked here because the test asks the server for a copy and for the
    // archive.
    cEventLogClient* client = SyncedClient("Archive Client", record, true);
    ASSERT_TRUE(client->IsPriorListComplete());
    QString const target = mDir.path() + "/fetched.tar.gz";

    // Nothing copied yet: the archive cannot be made and the client is told so.
    client->GetEventLogs(target);
    // The failure arrives as a signal like a success does, so a caller waiting for the file is not
    // left hanging.
    ASSERT_TRUE(DriveUntil([&] { return record.received.size() == 1; }, 5000, true));
    EXPECT_EQ(record.received, QList<bool>{false});
    EXPECT_FALSE(QFile::exists(target));

    client->SafeCopyEvents();
    ASSERT_TRUE(DriveUntil([&] { return record.copied == 1; }, 5000, true));
    client->GetEventLogs(target);
    ASSERT_TRUE(DriveUntil([&] { return record.received.size() == 2; }, 5000, true));
    EXPECT_EQ(record.received.last(), true);
    QStringList const entries = cArchiveManager::GetFileList(target);
    EXPECT_TRUE(entries.contains("ExportedEventLogs/SystemManagerEventLog.log")) << entries.join(", ").toStdString();
    // The archive holds paths relative to the folder above the export folder, so unpacking makes
    // one ExportedEventLogs folder and no trace of the server's own directories.
    for (QString const& entry : entries)
        EXPECT_TRUE(entry.startsWith("ExportedEventLogs")) << entry.toStdString();
    EXPECT_FALSE(QFileInfo::exists(mExport)) << "the export folder goes once it is packed";
    EXPECT_FALSE(QFile::exists(cFileLocations::EventLogsTarTempFilePath())) << "and so does the server's file";

    // Unpacked, it holds the log lines.
    QString const unpacked = mDir.path() + "/unpacked";
    ASSERT_TRUE(cArchiveManager::Extract(target, unpacked));
    // The three read back and the two errors of the first, failed, request.
    QStringList const lines = FileLines(unpacked + "/ExportedEventLogs/SystemManagerEventLog.log");
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(TextField(lines[0]), "old0");
    EXPECT_TRUE(TextField(lines[4]).contains("Cannot open logs export file"));
}

// A client fed by hand: sync, held events, malformed messages.
class EventLogClientTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cTempHome::Path();
        cSyscallFixture::SetUp();
        cSyscallMessagesPollLocker lock;
        // The fake server is only a sender with a handle. The tests use it to send the client any
        // bytes at all, also ones the real server would not produce.
        mFake = new cRecordingNetObject("Fake Server", 12);
    }
    // The client goes before the server it may be linked to. Not every test creates all three
    // objects; deleting a null pointer does nothing.
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            delete mClient;
            delete mFake;
            delete mServer;
        }
        cSyscallFixture::TearDown();
    }
    // Replaces the client and its record, so a loop can start each case with an unfinished sync.
    // With includeOld true the client is not linked at all, and messages reach it only by its
    // handle.
    cEventLogClient* NewClient(bool includeOld)
    {
        {
            cSyscallMessagesPollLocker lock;
            // The old client goes first, since the new one is given the same name.
            delete mClient;
            mClient = new cEventLogClient("Hand Fed Client");
        }
        // Emptied after the old client is gone and before the new one is watched, so nothing from
        // the previous case remains.
        mRecord = sClientRecord();
        mRecord.Watch(mClient);
        if (!includeOld) {
            // The flag comes with the links; the server here has no logger, so it answers
            // nothing and the test feeds the client by hand.
            if (!mServer) {
                cSyscallMessagesPollLocker lock;
                mServer = new cEventLogServer(kServer);
            }
            mClient->LinkToServer(kServer, false, false);
            EXPECT_TRUE(PumpUntilLinked());
        }
        return mClient;
    }
    // Sends one message to the client and delivers it before returning, so the caller can check
    // the record at once. The lock is released before Pump.
    void Send(UWORD method, QByteArray const& data)
    {
        {
            cSyscallMessagesPollLocker lock;
            mFake->Send(LOCAL_CONNECTION_ID, mClient->GetHandle(), method, data);
        }
        Pump();
    }

    cRecordingNetObject* mFake = nullptr;
    cEventLogClient* mClient = nullptr;
    cEventLogServer* mServer = nullptr;
    sClientRecord mRecord;
};

TEST_F(EventLogClientTest, EventsDuringTheSyncAreHeldAndRepeatsDropped)
{
    NewClient(true);
    // The link to new events can be ahead of the list, so 7 arrives both ways, here and in the
    // last part.
    Send(NEW_EVENT, Wire(Event(7)));
    Send(NEW_EVENT, Wire(Event(8)));
    EXPECT_TRUE(mRecord.events.isEmpty()) << "held until the prior list is complete";
    Send(PRIOR_EVENTS, Part(0, {Event(5)}));
    EXPECT_FALSE(mClient->IsPriorListComplete());
    Send(PRIOR_EVENTS, Part(1, {Event(6), Event(7)}));
    EXPECT_TRUE(mClient->IsPriorListComplete());
    // The last part is emitted before the held event, so whoever listens gets the entries in the
    // order of their numbers.
    EXPECT_EQ(mRecord.order, (QStringList{"part", "part", "event"}));
    ASSERT_EQ(mRecord.events.size(), 1);
    EXPECT_EQ(mRecord.events[0].param2, 8) << "7 was in the prior list";
    EXPECT_EQ(SequenceNumbers(mRecord.Prior()), (QList<int>{5, 6, 7}));

    // Parts after the sync are ignored; repeats of known numbers are dropped.
    Send(PRIOR_EVENTS, Part(1, {Event(9)}));
    EXPECT_EQ(mRecord.parts.size(), 2);
    Send(NEW_EVENT, Wire(Event(8)));
    Send(NEW_EVENT, Wire(Event(9)));
    EXPECT_EQ(SequenceNumbers(mRecord.events), (QList<int>{8, 9}));

    // After the server's logs were removed its numbering starts again at 0.
    Send(LOGS_CLEARED, {});
    EXPECT_EQ(mRecord.cleared, 1);
    Send(NEW_EVENT, Wire(Event(0)));
    EXPECT_EQ(SequenceNumbers(mRecord.events), (QList<int>{8, 9, 0}));
    // Dropping repeats and late parts is normal operation and must not fill the log with errors.
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
}

TEST_F(EventLogClientTest, ExcludingOldEventsStillFollowsTheirNumbers)
{
    struct sCase {
        char const* name;
        QList<int> list;
        QList<int> kept;
        int newest;
    };
    // The newest number comes from the whole list, also from entries that are left out. With old
    // entries only, none is kept and the newest is still -1.
    sCase const cases[] = {
        {"mixed", {-2, -1, 0, 4}, {0, 4}, 4},
        {"only old entries", {-3, -2, -1}, {}, -1},
        {"empty", {}, {}, -1},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.name);
        NewClient(false);
        QList<sTraceEvent> events;
        for (int n : c.list)
            events << Event(n);
        Send(PRIOR_EVENTS, Part(1, events));
        ASSERT_EQ(mRecord.parts.size(), 1);
        EXPECT_EQ(SequenceNumbers(mRecord.parts[0].first), c.kept);
        EXPECT_EQ(mClient->NewestSequenceNumberSeen(), c.newest);
        // The next number after the list is delivered, an older one is not.
        Send(NEW_EVENT, Wire(Event(c.newest)));
        Send(NEW_EVENT, Wire(Event(c.newest + 1)));
        EXPECT_EQ(SequenceNumbers(mRecord.events), (QList<int>{c.newest + 1}));
    }
}

TEST_F(EventLogClientTest, MalformedMessagesAreReportedAndReadNoFurther)
{
    NewClient(true);
    QByteArray const good = Wire(Event(1));
    struct sCase {
        char const* name;
        UWORD method;
        QByteArray data;
        char const* error;
        int parts;        // parts emitted by the client
        int partEvents;   // events in that part
    };
    // A wrong entry ends the reading, but the part is still emitted with what was read before it:
    // one event for the count of 3, none for the cut entry. 20 bytes leave 17 of the 25 an entry
    // needs. Without a full header nothing is emitted at all.
    sCase const cases[] = {
        {"part without its header", PRIOR_EVENTS, QByteArray::fromHex("0100"), "too short", 0, 0},
        {"count beyond the data", PRIOR_EVENTS, Part(0, {Event(1)}, 3), "holds 1 of its 3", 1, 1},
        {"entry cut off", PRIOR_EVENTS, Part(0, {Event(2)}).left(20), "too short", 1, 0},
        {"text length past the end", PRIOR_EVENTS,
         [] {
             QByteArray d = Part(0, {Event(3)});
             // Byte 21 of the entry, after the 3 header bytes, is the high byte of the text
             // length. It turns 1 into 0x7F01 = 32513, far more than the message holds.
             d[3 + 21] = char(0x7F);
             return d;
         }(),
         "runs past the message", 1, 0},
        {"short new event", NEW_EVENT, good.left(10), "too short", 0, 0},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.name);
        mLog.Clear();
        // Only the record is emptied; the client stays the same for all cases. That works because
        // none of them completes the sync: the full headers carry flag 0, and the flag 1 in the
        // short first case must not be acted on.
        mRecord.parts.clear();
        mRecord.events.clear();
        Send(c.method, c.data);
        EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join('\n').toStdString();
        ASSERT_EQ(mRecord.parts.size(), c.parts);
        if (c.parts) {
            EXPECT_EQ(mRecord.parts[0].first.size(), c.partEvents);
        }
        EXPECT_TRUE(mRecord.events.isEmpty());
        EXPECT_FALSE(mClient->IsPriorListComplete());
    }
    // A flag other than 0 or 1 is reported and taken as the last part.
    mLog.Clear();
    // Taking the unknown flag as "last" lets the sync finish. Taken as "more to come" it would
    // leave the client holding back new events.
    Send(PRIOR_EVENTS, Part(7, {}));
    EXPECT_TRUE(mLog.HasError("Bad conversion to boolean"));
    EXPECT_TRUE(mClient->IsPriorListComplete());
}

TEST_F(EventLogClientTest, TheArchiveTravelsInPartsIntoTheRequestedFile)
{
    {
        cSyscallMessagesPollLocker lock;
        // This server has no logger. The test plays the archiving itself: it writes the temporary
        // file, sets the reply address and calls LogsArchived.
        mServer = new cEventLogServer(kServer);
    }
    QString const temp = cFileLocations::EventLogsTarTempFilePath();
    QByteArray archive(100000, '\0');
    // i * 131 alone repeats every 256 bytes. Mixing in i >> 8 makes neighbouring blocks differ, so
    // a lost or swapped piece changes the result.
    for (int i = 0; i < archive.size(); ++i)
        archive[i] = char((i * 131) ^ (i >> 8));
    // The server removes the file after each transfer, so it has to be written anew each time.
    // Leaving the lambda closes the file, and the server then finds all its bytes.
    auto writeTemp = [&] {
        QFile file(temp);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << temp.toStdString();
        file.write(archive);
    };

    // To a plain requester: three parts with the bytes still to come.
    writeTemp();
    mServer->SetEventLogsReplyInfo(LOCAL_CONNECTION_ID, mFake->GetHandle());
    mServer->LogsArchived(true);
    Pump();
    auto const parts = mFake->ReceivedWithMethod(LOGS_ARCHIVE_PART);
    ASSERT_EQ(parts.size(), 3);
    // A part has at most 40000 bytes, 4 of them for the count of bytes still to come. 100000 -
    // 39996 = 60004, then 20008, then 0, which marks the last part.
    int const sizes[] = {39996, 39996, 20008};
    ULONG const remaining[] = {60004, 20008, 0};
    QByteArray joined;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(parts[i].data.size(), 4 + sizes[i]);
        ULONG const r = (ULONG(UBYTE(parts[i].data[0])) << 24) | (ULONG(UBYTE(parts[i].data[1])) << 16) |
                        (ULONG(UBYTE(parts[i].data[2])) << 8) | ULONG(UBYTE(parts[i].data[3]));
        EXPECT_EQ(r, remaining[i]);
        joined += parts[i].data.mid(4);
    }
    EXPECT_EQ(joined, archive);
    EXPECT_FALSE(QFile::exists(temp)) << "the temporary file is removed";
    // The reply address serves one transfer only. Were it kept, the next archive would go to a
    // requester that did not ask for it.
    UWORD c = 0, h = 0;
    mServer->GetEventLogsReplyInfo(&c, &h);
    EXPECT_EQ(c, INVALID_CONNECTION_ID);
    EXPECT_EQ(h, INVALID_HANDLE);

    // To a client: written into the file it asked for.
    NewClient(true);
    QString const target = QDir(cTempHome::Path()).filePath("fetched.tar.gz");
    // The request names the file and makes the client ready to take parts. The client has no link
    // here, so the test starts the server's side by hand.
    mClient->GetEventLogs(target);
    writeTemp();
    mServer->SetEventLogsReplyInfo(LOCAL_CONNECTION_ID, mClient->GetHandle());
    mServer->LogsArchived(true);
    Pump();
    DriveUntil([&] { return !mRecord.received.isEmpty(); }, 2000);
    EXPECT_EQ(mRecord.received, QList<bool>{true});
    QFile fetched(target);
    ASSERT_TRUE(fetched.open(QIODevice::ReadOnly));
    EXPECT_EQ(fetched.readAll(), archive);
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();

    // Data nobody asked for is refused.
    writeTemp();
    // No GetEventLogs comes before this one, as the previous transfer used up the request. Each of
    // the three parts is refused with an error of its own, and no signal is emitted.
    mServer->SetEventLogsReplyInfo(LOCAL_CONNECTION_ID, mClient->GetHandle());
    mServer->LogsArchived(true);
    Pump();
    DriveUntil([] { return false; }, 50);
    EXPECT_EQ(mLog.ErrorCount("Received unexpected event log data"), 3);
    EXPECT_EQ(mRecord.received.size(), 1);

    // No destination: reported, the file removed.
    mLog.Clear();
    writeTemp();
    // The reply address was cleared by the transfer before, so there is none now. The file must go
    // nevertheless, or it would stay behind on the disk.
    mServer->LogsArchived(true);
    EXPECT_TRUE(mLog.HasError("Invalid reply destination for event log archive"));
    EXPECT_FALSE(QFile::exists(temp));

    // A failed archive: the requester is told.
    mLog.Clear();
    mClient->GetEventLogs(target);
    mServer->SetEventLogsReplyInfo(LOCAL_CONNECTION_ID, mClient->GetHandle());
    // No file is written for this one. The requester still gets its answer, so its request does
    // not stay open.
    mServer->LogsArchived(false);
    Pump();
    EXPECT_TRUE(mLog.HasError("Cannot open logs export file"));
    EXPECT_EQ(mRecord.received, (QList<bool>{true, false}));

    // A part too short to hold its header ends the transfer as failed.
    mLog.Clear();
    mClient->GetEventLogs(target);
    // Two bytes are less than the 4-byte count. The client cannot tell how much is still to come,
    // so it gives up at once instead of waiting for more.
    Send(LOGS_ARCHIVE_PART, QByteArray::fromHex("0000"));
    EXPECT_TRUE(mLog.HasError("archive part too short"));
    EXPECT_EQ(mRecord.received, (QList<bool>{true, false, false}));

    // A file that cannot be written fails the transfer when its last part arrives.
    mLog.Clear();
    // The folder does not exist, so the file cannot be opened. The three parts still come in, but
    // only one more false is recorded, not one for each part.
    mClient->GetEventLogs(cTempHome::Path() + "/no/such/folder/file.tar.gz");
    writeTemp();
    mServer->SetEventLogsReplyInfo(LOCAL_CONNECTION_ID, mClient->GetHandle());
    mServer->LogsArchived(true);
    Pump();
    EXPECT_TRUE(mLog.HasError("Unable to open event log temp file"));
    EXPECT_EQ(mRecord.received, (QList<bool>{true, false, false, false}));
}

} // namespace

}  // namespace test_event_log_server
