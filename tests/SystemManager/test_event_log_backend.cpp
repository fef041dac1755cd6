// The application's event-log view: the application's and a unit's entries merged in order,
// trimmed to 3000 per log, hidden by suppression markers, with their alarms, and exported in
// the text format byte for byte; an export that cannot be written is reported.
#include "Common/EventLogServer.h"
#include "HelperProcess.h"
#include "NetworkFixture.h"
#include "QtGUIComponents/EventLogItem.h"
#include "SystemManager/EventLogBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include "QtPrinters.h"
#include <gtest/gtest.h>

namespace test_event_log_backend {


namespace {

// All fixed entries fall on one day, so cases differ in the time alone. The export prints this
// date as 01/02/2024, day first.
QDateTime At(int h, int m, int s) { return QDateTime(QDate(2024, 2, 1), QTime(h, m, s)); }

// Builds an entry as the log would deliver it. The sign of param2 tells the runs apart: 0 and up
// belongs to the current run, negative to an earlier one.
sTraceEvent Event(QByteArray const& text, QDateTime const& time, int level = 3, bool old = false, int seq = 0)
{
    sTraceEvent e;
    e.time = time;
    e.SetText(text);
    e.level = EventLogger::eEventLogLevel(level);
    e.param1 = -1;
    // The extra -1 keeps sequence 0 of an earlier run negative: 0 becomes -1 and 5 becomes -6.
    // Plain negation would leave 0 as 0, which reads as the current run.
    e.param2 = old ? -1 - seq : seq;
    return e;
}

// An ordinary entry of the current run at level 3; the text is what makes it a marker.
sTraceEvent Marker(QDateTime const& time) { return Event(cEventLogServer::SUPPRESSION_MARKER_TEXT, time); }

QStringList Texts(QList<QObject*> const& items)
{
    QStringList texts;
    // Unchecked cast: the lists are typed as QObject* for QML, and each element has to be a
    // cEventLogItem.
    for (QObject* o : items)
        texts << static_cast<cEventLogItem*>(o)->text();
    return texts;
}

// Entries lie one second apart from 01:00:00, so 3000 of them end at 01:49:59, well before the
// "newest" entry at 23:00.
QList<sTraceEvent> Numbered(char const* prefix, int first, int count)
{
    QList<sTraceEvent> list;
    for (int i = first; i < first + count; ++i)
        list << Event(QByteArray(prefix) + QByteArray::number(i), At(1, 0, 0).addSecs(i), 3, false, i);
    return list;
}

class EventLogBackendTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The backend has to go first, as destroying it can queue further deletions that the next
        // line then carries out.
        mBackend.reset();
        // Items leave through deleteLater: let them go before the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Made by the initializer, so each test starts with an empty backend of its own.
    std::unique_ptr<cEventLogBackend> mBackend = std::make_unique<cEventLogBackend>();
};

// U-old at 12:00 comes before U-9 at 09:00 because the run counts before the time. Within the old
// entries the time decides, so L-old at 10:00 leads U-old, and at 09:00 sharp the unit's entry
// goes ahead of the local one.
TEST_F(EventLogBackendTest, OldItemsComeFirstThenByDateWithTheUnitFirstOnEqualDates)
{
    mBackend->PriorEventsOccurredLocal({Event("L-old", At(10, 0, 0), 3, true), Event("L-9", At(9, 0, 0)),
                                        Event("L-11", At(11, 0, 0))},
                                       true);
    mBackend->PriorEventsOccurredUnit({Event("U-old", At(12, 0, 0), 3, true), Event("U-9", At(9, 0, 0)),
                                       Event("U-1030", At(10, 30, 0))},
                                      true);
    EXPECT_EQ(Texts(mBackend->eventLogCombined()), (QStringList{"L-old", "U-old", "U-9", "L-9", "U-1030", "L-11"}));
    EXPECT_EQ(Texts(mBackend->eventLogLocal()), (QStringList{"L-old", "L-9", "L-11"}));
    EXPECT_EQ(Texts(mBackend->eventLogUnit()), (QStringList{"U-old", "U-9", "U-1030"}));

    // A new unit event is appended; a later local one as well.
    mBackend->EventOccurredUnit(Event("U-new", At(13, 0, 0)));
    mBackend->EventOccurredLocal(Event("L-new", At(14, 0, 0)));
    // The prior lists filled positions 0 to 5, so the two new entries are at 6 and 7.
    EXPECT_EQ(Texts(mBackend->eventLogCombined()).mid(6), (QStringList{"U-new", "L-new"}));
}

// The limit covers visible and hidden entries together, and trimming takes the hidden ones first.
// With 301 hidden and 2700 live, the 500 dropped are all 301 plus 199 live ones, so e199 is the
// oldest left and 2501 + 1 new = 2502 remain. With 1000 hidden and 2000 live, adding one makes
// 3001; 500 hidden entries go and the live list stays whole.
TEST_F(EventLogBackendTest, EachLogIsTrimmedBy500OnceItHoldsMoreThan3000)
{
    struct sCase {
        char const* name;
        int suppressed;   // events before a marker (the marker makes one more)
        int live;
        int liveAfter;
        int suppressedAfter;
        char const* oldestAfter;
    } const cases[] = {
        {"2700 live and 301 suppressed", 300, 2700, 2502, 0, "e199"},
        {"3000 live", 0, 3000, 2501, 0, "e500"},
        {"2000 live and 1000 suppressed", 999, 2000, 2001, 500, "e0"},
    };
    for (auto const& c : cases) {
        // A fresh backend per case, since hidden and trimmed entries would otherwise add to the
        // next case's totals.
        mBackend = std::make_unique<cEventLogBackend>();
        if (c.suppressed) {
            QList<sTraceEvent> hidden = Numbered("s", 0, c.suppressed);
            // The marker is last in the list although its time is before that of s0. The expected
            // counts have all the entries ahead of it hidden, so its place in the list decides,
            // not its time.
            hidden << Marker(At(0, 59, 0));
            mBackend->PriorEventsOccurredLocal(hidden, false);
        }
        mBackend->PriorEventsOccurredLocal(Numbered("e", 0, c.live), true);
        // Dated before everything else so that it must lead the combined list. It belongs to the
        // unit's log and does not count towards the local limit.
        mBackend->PriorEventsOccurredUnit({Event("unit", At(0, 0, 0))}, true);
        mBackend->EventOccurredLocal(Event("newest", At(23, 0, 0)));
        EXPECT_EQ(mBackend->eventLogLocal().size(), c.liveAfter) << c.name;
        EXPECT_EQ(mBackend->SuppressedLocal().size(), c.suppressedAfter) << c.name;
        EXPECT_EQ(Texts(mBackend->eventLogLocal()).first(), QString(c.oldestAfter)) << c.name;
        EXPECT_EQ(Texts(mBackend->eventLogLocal()).last(), "newest") << c.name;
        // The combined list is merged again: the unit item and the local items left.
        EXPECT_EQ(mBackend->eventLogCombined().size(), c.liveAfter + 1) << c.name;
        // Trimming local items must leave the unit's item in the merged list, hence the one extra
        // in the size above.
        EXPECT_EQ(Texts(mBackend->eventLogCombined()).first(), "unit") << c.name;
    }
}

TEST_F(EventLogBackendTest, MarkersHideWhatCameBeforeAndAlarmsFollowTheRun)
{
    // The spies are attached before any entry arrives, so a signal sent too early would be counted
    // as well.
    QSignalSpy errors(mBackend.get(), &cEventLogBackend::errorOccurred);
    QSignalSpy notes(mBackend.get(), &cEventLogBackend::notificationOccurred);
    QSignalSpy local(mBackend.get(), &cEventLogBackend::localEventOccurred);

    // An old error read back from the files raises nothing; one of this run raises the alarm
    // once the event loop runs.
    mBackend->PriorEventsOccurredLocal({Event("old error", At(1, 0, 0), 2, true), Event("now error", At(2, 0, 0), 4),
                                        Event("note", At(3, 0, 0), 1)},
                                       true);
    // The alarm for prior local entries is deferred to the event loop; nothing may be emitted
    // during the call itself.
    EXPECT_EQ(errors.count(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(errors.count(), 1);
    // The first argument is the position of the entry the alarm points at: "now error" is at 1,
    // after the old error that is skipped. Levels 2 and 4 both raise an error here, level 1 a
    // notification.
    EXPECT_EQ(errors.at(0).at(0).toInt(), 1);
    EXPECT_EQ(errors.at(0).at(1).toString(), QString(cEventLogBackend::ERROR_TEXT));
    EXPECT_EQ(notes.count(), 1);

    // A marker as a new event moves the whole local list, itself included, out of view.
    local.clear();
    mBackend->EventOccurredLocal(Marker(At(4, 0, 0)));
    EXPECT_TRUE(mBackend->eventLogLocal().isEmpty());
    EXPECT_EQ(Texts(mBackend->SuppressedLocal()),
              (QStringList{"old error", "now error", "note", cEventLogServer::SUPPRESSION_MARKER_TEXT}));
    EXPECT_TRUE(mBackend->eventLogCombined().isEmpty());
    // Hiding is not reported as a new local event, so nobody is told about an item that is already
    // out of view.
    EXPECT_EQ(local.count(), 0);

    // The unit's prior list: the newest error of its current run is pointed at.
    errors.clear();
    mBackend->PriorEventsOccurredUnit({Event("u old", At(1, 0, 0), 2, true), Event("u err", At(5, 0, 0), 2),
                                       Event("u later", At(6, 0, 0))},
                                      true);
    // Unlike the local prior list, this one raises its alarm before the call returns. Position 1
    // is "u err": "u old" is from an earlier run and "u later" is no error, and the local entries
    // are hidden and take up no positions.
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toInt(), 1);
    EXPECT_EQ(errors.at(0).at(1).toString(), QString(cEventLogBackend::UNIT_PRIOR_ERROR_TEXT));
    mBackend->EventOccurredUnit(Event("u new err", At(7, 0, 0), 4));
    // Errors found in the prior list and errors arriving live carry different texts.
    EXPECT_EQ(errors.last().at(1).toString(), QString(cEventLogBackend::UNIT_ERROR_TEXT));

    // Clear Logs without a unit client empties the unit list.
    mBackend->suppressOldEvents();
    // With no server to log a marker and send it back, the list is emptied at once; the loopback
    // test below covers the other path.
    EXPECT_TRUE(mBackend->eventLogUnit().isEmpty());
}

class EventLogExportTest : public EventLogBackendTest
{
protected:
    // The error entries carry their trace's source location, whole or cut short with the record:
    // the page and the export show the message alone.
    void Fill()
    {
        // The marker hides "old boot" and itself, which leaves "boom" as the one visible local
        // entry. The line break in "boom" becomes a space in the export, and the text is cut at
        // the tab in front of the source location.
        mBackend->PriorEventsOccurredLocal(
            {Event("old boot", At(10, 0, 0), 0, true), Marker(At(10, 0, 1)), Event("boom\nline2\t(file:///SystemManager/X.cpp:12:)", At(10, 0, 5), 2)},
            true);
        // This location lacks its closing part and must still be cut away. Level 9 is outside the
        // known levels and gets the unknown label.
        mBackend->PriorEventsOccurredUnit({Event("unit note", At(10, 0, 3), 1), Event("odd\t(file:///SystemManager/ScenePages/Embed", At(10, 0, 4), 9)},
                                        true);
        // Lets the deferred alarms of the local list run now, so that they do not fall into the
        // test's own steps.
        QCoreApplication::processEvents();
    }
    QTemporaryDir mDir;
};

QByteArray const kHeaderRule = "######################  ";
// Every section opens with its title and the heading for the current run, even if older entries
// follow under a heading of their own.
QByteArray Section(QByteArray const& title)
{
    return "\n\n" + kHeaderRule + title + "  ######################\n\nSTART OF EVENTS FROM MOST RECENT BOOT\n\n";
}

TEST_F(EventLogExportTest, ExportIsTheTextFormatByteForByte)
{
    Fill();
    // Newest first within each run. Hidden entries are listed here all the same, so old boot,
    // marker and boom make up the total of 3; the combined section leaves the hidden ones out.
    QByteArray const localSection = Section("System Manager Events") +
                                    "01/02/2024 10:00:05 *****INTERNAL ERROR***** :boom line2\n"
                                    "01/02/2024 10:00:01 *****  DIAGNOSTIC  ***** :EVENT_LOG_SUPPRESSION_MARKER\n"
                                    "\n\nSTART OF EVENTS FROM PREVIOUS BOOTS\n\n"
                                    "01/02/2024 10:00:00        (HISTORY)         :old boot\n";
    QByteArray const connected = "System Manager Event Logs V1.31 - Rev. 76070\n"
                                 "Connected to unit 'Offline ZRX-64' at 127.0.0.1\n"
                                 "Total System Manager Events: 3\n"
                                 "Total Unit Events: 2\n\n" +
                                 localSection + Section("Unit Events") +
                                 "01/02/2024 10:00:04 ***** UNKNOWN TYPE ***** :odd\n"
                                 "01/02/2024 10:00:03      (NOTIFICATION)      :unit note\n" +
                                 Section("Combined Events (NOTE: omits cleared events)") +
                                 "01/02/2024 10:00:05 *****INTERNAL ERROR***** :: [MNGR] boom line2\n"
                                 "01/02/2024 10:00:04 ***** UNKNOWN TYPE ***** :: [UNIT] odd\n"
                                 "01/02/2024 10:00:03      (NOTIFICATION)      :: [UNIT] unit note\n";
    // Without a connection the unit's total is still printed, but the unit and combined sections
    // are missing, so this text is a strict shortening of the other.
    QByteArray const notConnected = "System Manager Event Logs V1.31 - Rev. 76070\n"
                                    "Not connected to unit\n"
                                    "Total System Manager Events: 3\n"
                                    "Total Unit Events: 2\n\n" +
                                    localSection;
    struct sCase {
        char const* name;
        bool connected;
        QByteArray expected;
    } const cases[] = {{"connected", true, connected}, {"not connected", false, notConnected}};
    QString const path = mDir.filePath("events.txt");
    QFile::remove(path);
    // The longer, connected export is written first to the same path. If the file were not
    // replaced whole, its tail would remain behind the shorter second text.
    for (auto const& c : cases) {
        // Name and address are passed in both cases; with connected false they must not appear in
        // the text.
        mBackend->SetConnectedUnit(c.connected, "Offline ZRX-64", "127.0.0.1");
        ASSERT_TRUE(mBackend->writeEventLogs(QUrl::fromLocalFile(path))) << c.name;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().toStdString(), c.expected.toStdString()) << c.name;   // also replaced
    }
    // Equal widths keep the message column aligned, so a new or reworded label must be padded to
    // 26 characters as well.
    for (int level = 0; level <= 5; ++level)
        EXPECT_EQ(cEventLogBackend::LevelLabel(level).size(), 26) << level;
}

TEST_F(EventLogExportTest, AnExportThatCannotBeWrittenIsReported)
{
    Fill();
    // A plain file used as if it were a directory makes the first path impossible to create,
    // whatever the user's permissions.
    QFile blocker(mDir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Three ways to fail: a parent that is a file, a target that is itself a directory, and an
    // empty path.
    QString const paths[] = {mDir.filePath("file/events.txt"), mDir.path(), QString()};
    for (QString const& path : paths) {
        QSignalSpy failed(mBackend.get(), &cEventLogBackend::exportFailed);
        EXPECT_FALSE(mBackend->writeEventLogs(QUrl::fromLocalFile(path))) << path.toStdString();
        ASSERT_EQ(failed.count(), 1) << path.toStdString();
        EXPECT_EQ(failed.at(0).at(0).toString(), "Unable to write event log to " + path);
    }
    // A failed export must leave nothing behind, including any temporary file: the blocker is the
    // one entry left.
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"file"});
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The unit's entries through the event-log server of another program on loopback.


namespace {

// Runs a real server in a second process, so that entries, alarms and the marker take the whole
// way over the network.
class EventLogLoopbackTest : public cNetworkFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        cNetworkFixture::SetUp();
        QString const home = mDir.filePath("home");
        QDir().mkpath(home + "/.runtime");
        QDir().mkpath(mDir.filePath("tmp"));
        // The XDG base directory rules require the runtime directory to be accessible by its owner
        // alone, and Qt checks its permissions.
        QFile::setPermissions(home + "/.runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The helper gets its own home, data, cache and temporary directories, so its log files
        // neither mix with the user's nor survive the test.
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("XDG_CACHE_HOME", home + "/.cache");
        env.insert("XDG_RUNTIME_DIR", home + "/.runtime");
        env.insert("TMPDIR", mDir.filePath("tmp"));
        mPeer = std::make_unique<cHelperProcess>("eventlog_peer", QStringList{"--server", "--flush-ms", "20"}, env);
        // The server has to be up before a test creates its client, so the helper's READY line is
        // awaited here.
        ASSERT_FALSE(mPeer->WaitForLine("^READY ", 10000).isEmpty());
        mBackend = std::make_unique<cEventLogBackend>();
    }
    void TearDown() override
    {
        // The client is taken down while its server is still running; the helper process ends
        // after that, and the network last.
        mBackend.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mPeer.reset();
        cNetworkFixture::TearDown();
    }
    bool UnitHas(QString const& text, bool suppressed = false)
    {
        return Texts(suppressed ? mBackend->SuppressedUnit() : mBackend->eventLogUnit()).contains(text);
    }

    // Declared first and so destroyed last, after the helper that keeps its files there.
    QTemporaryDir mDir;
    std::unique_ptr<cHelperProcess> mPeer;
    std::unique_ptr<cEventLogBackend> mBackend;
};

TEST_F(EventLogLoopbackTest, UnitEntriesArriveMergeWithTheApplicationsAndAreClearedByMarker)
{
    QSignalSpy errors(mBackend.get(), &cEventLogBackend::errorOccurred);
    mPeer->Command("add 3 unit before");
    // No line matches this pattern, so the call is simply a 200 ms wait and its result is ignored.
    mPeer->WaitForLine("^NEVER$", 200);   // let the peer log it before the client links
    // The helper stamps entries with the real clock, so the local ones are placed an hour to
    // either side of now to get a certain order.
    mBackend->PriorEventsOccurredLocal({Event("app early", QDateTime::currentDateTime().addSecs(-3600))}, true);

    mBackend->CreateUnitClient("127.0.0.1");
    ASSERT_TRUE(TickUntil([&] { return UnitHas("unit before"); }, 5000, 10000));

    mPeer->Command("add 2 unit failure");
    ASSERT_TRUE(TickUntil([&] { return UnitHas("unit failure"); }, 5000, 10000));
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.last().at(1).toString(), QString(cEventLogBackend::UNIT_ERROR_TEXT));
    // A new entry is appended, so the alarm has to point at the last position of the combined
    // list.
    EXPECT_EQ(errors.last().at(0).toInt(), mBackend->eventLogCombined().size() - 1);

    mBackend->EventOccurredLocal(Event("app late", QDateTime::currentDateTime().addSecs(3600)));
    QStringList const combined = Texts(mBackend->eventLogCombined());
    // At least four, since the server may have logged entries of its own besides the two requested
    // here.
    ASSERT_GE(combined.size(), 4);
    EXPECT_EQ(combined.first(), "app early");
    EXPECT_EQ(combined.last(), "app late");
    EXPECT_LT(combined.indexOf("unit before"), combined.indexOf("unit failure"));

    // Clear Logs: the marker is logged by the unit's server and comes back to hide its items.
    mBackend->suppressOldEvents();
    // The marker hides itself too, so it is awaited in the suppressed list. Until it has come back
    // from the server the unit's entries remain visible.
    ASSERT_TRUE(TickUntil([&] { return UnitHas(cEventLogServer::SUPPRESSION_MARKER_TEXT, true); }, 5000, 10000));
    EXPECT_TRUE(mBackend->eventLogUnit().isEmpty());
    EXPECT_TRUE(UnitHas("unit failure", true));
    // A marker in the unit's log hides the unit's entries alone; both local ones stay.
    EXPECT_EQ(Texts(mBackend->eventLogCombined()), (QStringList{"app early", "app late"}));

    mBackend->ReleaseUnitClient();
    EXPECT_FALSE(mBackend->HasUnitClient());
}

} // namespace

}  // namespace test_event_log_backend
