// The event logger on its own thread: lines written with their escaping, rotation when the
// main file has reached 25,001 bytes with at most ten generations, the recent list read back
// after a restart (also by another process), removal of only this copy's logs, copying, and
// the instance numbering of running copies.
#include "EventLogTestSupport.h"

#include "Common/EventLogger.h"
#include "Common/Misc/NonLinearLookup.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace test_event_logger {

using namespace nEventLogTest;

namespace {

// Also the name the helper process gives its main file, as the two-copy tests check. A generation
// adds ".1" to ".10" to it, and a further running copy adds ".instance2" and so on before any
// generation number.
QString const kBase = "SystemManagerEventLog.log";

// Runs one logger at a time in a temporary folder. A test usually puts its prepared files in place
// first, because the logger rotates and reads back what it finds while it starts, and calls
// Start() afterwards. From then on the test thread reports and inspects while the logger works on
// its own thread, so effects on disk are awaited with DriveUntil, or forced by releasing the files
// or stopping.
class EventLoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        mLogs = mDir.path() + "/logs";
        mExport = mDir.path() + "/export";
    }
    void TearDown() override { Stop(); }

    // Stops a running logger first, so two of them never work on the same files. It returns only
    // after initialisation is complete, which lets a test check start-up rotation and the
    // read-back list at once without waiting. The 20 ms flush interval keeps the waits for timed
    // writes short.
    cFileEventLogger* Start(int flushMs = 20, QString const& base = kBase)
    {
        Stop();
        auto* logger = new cFileEventLogger(QDir(mLogs), base, QDir(mExport), flushMs);
        mController = new cEventLoggerController(logger);
        logger->WaitForInitComplete();
        mLogger = logger;
        return logger;
    }
    void Stop()
    {
        // Deleting the controller ends the logger, and entries still pending are on disk when the
        // delete returns; EntriesStillQueuedWhenTheLoggerStopsAreWritten depends on that. The
        // pointers are cleared so that TearDown can call Stop() again after a test has done so
        // itself: deleting a null pointer does nothing.
        delete mController;
        mController = nullptr;
        mLogger = nullptr;
    }
    QString Main(QString const& base = kBase) const { return mLogs + "/" + base; }
    QString Generation(int g, QString const& base = kBase) const { return Main(base) + "." + QString::number(g); }
    // Every text in the logger's own files, oldest first (generation 10 ... 1, then the main file).
    QStringList AllLoggedTexts() const
    {
        QStringList texts;
        // Starts at 11, one past the last permitted generation, so that a file which should have
        // been dropped shows up in the result. Zero stands for the main file, and generations that
        // do not exist add no lines.
        for (int g = 11; g >= 0; --g)
            for (QString const& line : FileLines(g ? Generation(g) : Main()))
                texts << TextField(line);
        return texts;
    }
    // Needs a started logger, since mLogger is null before Start() and after Stop(). The -1 is
    // stored as param1 and ends up as the last field of the written line.
    void Report(QString const& text, int level = 3)
    {
        mLogger->AddEvent(text.toUtf8().constData(), EventLogger::eEventLogLevel(level), -1);
    }

    // Deleted with its contents when the fixture is destroyed. That comes after TearDown, so the
    // logger has let go of its files by then.
    QTemporaryDir mDir;
    QString mLogs;
    QString mExport;
    cEventLoggerController* mController = nullptr;
    // Points to the logger handed to the controller and is valid only until Stop(); the fixture
    // never deletes it directly.
    cFileEventLogger* mLogger = nullptr;
};

TEST_F(EventLoggerTest, WritesEachEntryAsAnEscapedLineOnItsOwnThread)
{
    Start(20);
    // One millisecond of slack keeps an entry stamped in the same instant from comparing as
    // earlier than this time.
    QDateTime const before = QDateTime::currentDateTime().addMSecs(-1);
    Report("a :: b & c\nd", 2);
    Report("x &delim; y", 0);
    mLogger->EventLoggerReportExplicitErrorEvent("plain");
    mLogger->EventLoggerReportNotification("note");
    // Written by the logger's one-second timer (20 ms here), not by a release.
    ASSERT_TRUE(DriveUntil([&] { return FileLines(Main()).size() == 4; }, 3000));
    QStringList const lines = FileLines(Main());
    // The separator " :: " inside a text becomes "&delim;", "&" becomes "&amp;" and a newline
    // becomes a space. One entry therefore stays one line, and its fields can be split at " :: "
    // again.
    EXPECT_EQ(TextField(lines[0]), "a&delim;b &amp; c d");
    // A text that already holds "&delim;" has its "&" escaped, so reading it back does not turn it
    // into a separator.
    EXPECT_EQ(TextField(lines[1]), "x &amp;delim; y");
    EXPECT_EQ(TextField(lines[2]), "plain");
    // The fields are time, text, level and param1, so section 2 onwards gives the level and the
    // -1. This only works because the escaped text cannot contain the separator itself.
    EXPECT_EQ(lines[0].section(" :: ", 2), "2 :: -1");
    EXPECT_EQ(lines[1].section(" :: ", 2), "0 :: -1");
    EXPECT_EQ(lines[2].section(" :: ", 2), "4 :: -1");
    EXPECT_EQ(lines[3].section(" :: ", 2), "1 :: -1");
    QDateTime const stamped = QLocale::c().toDateTime(lines[0].section(" :: ", 0, 0), EVENT_LOG_TIME_FORMAT);
    EXPECT_TRUE(stamped >= before && stamped <= QDateTime::currentDateTime()) << lines[0].toStdString();
    EXPECT_TRUE(mLogger->ErrorEventsOccurred());

    QList<sTraceEvent> const recent = RecentEvents(mLogger);
    EXPECT_EQ(SequenceNumbers(recent), (QList<int>{0, 1, 2, 3}));
    // Escaping applies to the file alone. The newline survives here in memory but is lost once the
    // entry is read back from disk.
    EXPECT_EQ(Texts(recent).first(), "a :: b & c\nd") << "the recent list keeps the text as reported";
}

TEST_F(EventLoggerTest, TraceFunctionsReachThePublishedLogger)
{
    Start(20);
    EXPECT_EQ(cEventLogger::Instance(), static_cast<cEventLogger*>(mLogger));
    EXPECT_EQ(cBaseEventLogger::BaseEventLoggerInstance(), mLogger);
    TRACE_ERR("broken %d", 7);
    TRACE_NOTIF("noted");
    TRACE_HIST("history");
    TRACE_DIAG("diagnostic");
    QList<sTraceEvent> const recent = RecentEvents(mLogger);
    ASSERT_EQ(recent.size(), 4);
    EXPECT_EQ(int(recent[0].level), 2);
    EXPECT_TRUE(recent[0].Text().startsWith("ERROR: broken 7")) << recent[0].Text().toStdString();
    EXPECT_EQ(int(recent[1].level), 1);
    EXPECT_EQ(int(recent[2].level), 0);
    EXPECT_EQ(int(recent[3].level), 3);
    EXPECT_EQ(recent[3].Text(), "diagnostic");
    Stop();
    // The published pointer has to be cleared when the logger ends, or later trace calls would
    // reach a deleted object.
    EXPECT_EQ(cBaseEventLogger::BaseEventLoggerInstance(), nullptr);
}

// An error logged by the libraries names its file from the source tree's root, in the recent
// list, in the log file and in the copy exported: never the build machine's folders.
TEST_F(EventLoggerTest, ErrorEntriesNameTheirFileFromTheSourceTree)
{
    Start(20);
    // The values rise from 0 to 5 and then fall to 3, so Diagnose() logs exactly one error,
    // comparing the 5 at index 1 with the 3 at index 2.
    UWORD const falling[] = {0, 5, 3};
    cNonLinearLookup(falling, 2).Diagnose();
    // The TRACE_ERR call must stay on the very next line. Anything inserted between the two, even
    // a comment, makes the expected number wrong.
    int const line = __LINE__ + 1;
    TRACE_ERR("here");
    // The line number is left open as \d+ because it changes with edits to the library source;
    // only the path from the root of the tree is fixed.
    QRegularExpression const library(
        QStringLiteral("^ERROR: Index: 1 >= 2  --  Value: 5 >= 3\\s\\(file:///Common/Misc/NonLinearLookup\\.cpp:\\d+:\\)$"));
    QRegularExpression const own(QStringLiteral("^ERROR: here\\s\\(file:///tests/Common/test_event_logger\\.cpp:%1:\\)$")
                                     .arg(line));
    QStringList const recent = Texts(RecentEvents(mLogger));
    ASSERT_EQ(recent.size(), 2) << recent.join('\n').toStdString();
    EXPECT_TRUE(library.match(recent[0]).hasMatch()) << recent[0].toStdString();
    EXPECT_TRUE(own.match(recent[1]).hasMatch()) << recent[1].toStdString();

    std::atomic<bool> copied{false};
    // Lives in the test's thread, so the queued connection runs the lambda here while DriveUntil
    // waits, although the signal comes from the logger. The connection also ends with this object,
    // before a late signal could touch the local flag.
    QObject context;
    QObject::connect(mLogger, &cBaseEventLogger::EventLogsCopied, &context, [&] { copied = true; }, Qt::QueuedConnection);
    mLogger->CopyEventLogs();
    ASSERT_TRUE(DriveUntil([&] { return copied.load(); }));
    for (QString const& path : {Main(), mExport + "/" + kBase}) {
        QStringList const lines = FileLines(path);
        ASSERT_EQ(lines.size(), 2) << path.toStdString();
        EXPECT_TRUE(library.match(TextField(lines[0])).hasMatch()) << lines[0].toStdString();
        EXPECT_TRUE(own.match(TextField(lines[1])).hasMatch()) << lines[1].toStdString();
    }
}

TEST_F(EventLoggerTest, RotatesWhenTheMainFileHasReached25001Bytes)
{
    // The limit is inclusive: 25,000 bytes stay in place and 25,001 rotate. The check at start-up
    // is enough to trigger it, with no new entry.
    struct sCase {
        qint64 size;
        bool rotates;
    };
    for (sCase const c : {sCase{25000, false}, sCase{25001, true}, sCase{24000, false}, sCase{40000, true}}) {
        SCOPED_TRACE(c.size);
        // Clears the generation left by the case before. Without this the 24,000-byte case would
        // still find the ".1" file made by the 25,001-byte case and fail.
        QDir(mLogs).removeRecursively();
        WriteLogFileOfSize(Main(), "old", c.size);
        // Counted before the start, because a rotation moves these lines to generation 1 and
        // leaves the main file empty.
        int const lines = FileLines(Main()).size();
        Start(20);
        EXPECT_EQ(QFileInfo::exists(Generation(1)), c.rotates);
        if (c.rotates) {
            EXPECT_EQ(QFileInfo(Generation(1)).size(), c.size);
            EXPECT_EQ(QFileInfo(Main()).size(), 0);
        } else {
            EXPECT_EQ(QFileInfo(Main()).size(), c.size);
        }
        EXPECT_EQ(RecentEvents(mLogger).size(), lines) << "generation 1 and the main file are read back";
        Stop();
    }

    // Reaching the size while running rotates at the next check.
    QDir(mLogs).removeRecursively();
    // Eleven bytes short of the limit, so nothing rotates at the start. The 33 characters of the
    // next text alone take the file past 25,001.
    WriteLogFileOfSize(Main(), "old", 24990);
    Start(20);
    EXPECT_FALSE(QFileInfo::exists(Generation(1)));
    Report("pushes the file past 25,001 bytes");
    ASSERT_TRUE(DriveUntil([&] { return QFileInfo::exists(Generation(1)); }, 3000));
    // The entry that crosses the limit is still written to the old file and moves with it; only
    // the following entry goes to the new main file.
    EXPECT_EQ(TextField(FileLines(Generation(1)).last()), "pushes the file past 25,001 bytes");
    Report("next");
    ASSERT_TRUE(DriveUntil([&] { return FileLines(Main()).size() == 1; }, 3000));
    EXPECT_EQ(TextField(FileLines(Main())[0]), "next");
}

TEST_F(EventLoggerTest, RotationShiftsGenerationsAndDropsTheTenth)
{
    // The full main file forces one rotation at start-up while all ten generations are taken. Each
    // moves up by one: the main file becomes ".1", "gen1-" is found in ".2" and "gen9-" in ".10",
    // while "gen10-" has no place left and is deleted.
    WriteLogFileOfSize(Main(), "main-", 25001);
    for (int g = 1; g <= 10; ++g)
        WriteLogFile(Generation(g), QString("gen%1-").arg(g), 0, 2);
    Start(20);
    EXPECT_EQ(QFileInfo(Main()).size(), 0);
    EXPECT_TRUE(TextField(FileLines(Generation(1))[0]).startsWith("main-"));
    for (int g = 2; g <= 10; ++g)
        EXPECT_EQ(TextField(FileLines(Generation(g))[0]), QString("gen%1-0").arg(g - 1)) << g;
    EXPECT_FALSE(QFileInfo::exists(Generation(11)));
    EXPECT_FALSE(AllLoggedTexts().contains("gen10-0"));
}

TEST_F(EventLoggerTest, LongRunKeepsAtMostTenGenerationsInOrder)
{
    Start(20);
    // 800 entries of over 400 characters make more than 320,000 bytes, well above the 250,010 of
    // ten generations just at the limit, so the oldest ones have to be deleted during the run.
    int const count = 800;
    for (int i = 0; i < count; ++i)
        Report(QString("#%1 ").arg(i) + QString(400, 'r'));
    // Writes what is still pending, so the files end with the last event and the count below can
    // add up.
    mLogger->PublicReleaseFiles();

    EXPECT_FALSE(QFileInfo::exists(Generation(11)));
    for (int g = 1; g <= 10; ++g) {
        ASSERT_TRUE(QFileInfo::exists(Generation(g))) << g;
        qint64 const size = QFileInfo(Generation(g)).size();
        EXPECT_GE(size, 25001) << g;
        // The size is not checked after every entry, so a file may overshoot. The margin is 11
        // lines of 460 bytes, 5,060 in all, which puts the upper bound at 30,061 bytes.
        EXPECT_LT(size, 25001 + 11 * 460) << "checked after every tenth entry, generation " << g;
    }
    // What is left is one unbroken run that ends with the last event; the oldest went with
    // the deleted generations.
    QStringList const texts = AllLoggedTexts();
    ASSERT_FALSE(texts.isEmpty());
    // The first word is "#" and the entry's number, and mid(1) drops the "#". If the oldest text
    // left were #200, the run would have to hold 600 texts to end at #799.
    int const first = texts[0].section(' ', 0, 0).mid(1).toInt();
    EXPECT_GT(first, 0);
    for (int i = 0; i < texts.size(); ++i)
        ASSERT_EQ(texts[i].section(' ', 0, 0), QString("#%1").arg(first + i)) << i;
    EXPECT_EQ(first + texts.size(), count);
}

TEST_F(EventLoggerTest, TheThousandAndFirstEntryDropsTheOldestAfterWritingIt)
{
    Start(600000);   // no timed writes during the test
    for (int i = 0; i <= 1000; ++i)
        Report(QString("#%1").arg(i));
    QList<sTraceEvent> const recent = RecentEvents(mLogger);
    // 1001 entries, #0 to #1000, were reported and the list holds 1000, so #0 is gone and the
    // first sequence number is 1. The remaining entries keep their numbers.
    ASSERT_EQ(recent.size(), 1000);
    EXPECT_EQ(recent.first().Text(), "#1");
    EXPECT_EQ(recent.last().Text(), "#1000");
    EXPECT_EQ(recent.first().param2, 1);
    EXPECT_TRUE(mLogger->CheckIfMaxReached());
    // The entry that had to go was written first, with everything before the newest.
    QStringList const texts = AllLoggedTexts();
    // #0 to #999 are on disk and #1000 is still pending. The release below writes it, which gives
    // 1001 lines without a duplicate.
    ASSERT_EQ(texts.size(), 1000);
    EXPECT_EQ(texts.first(), "#0");
    EXPECT_EQ(texts.last(), "#999");
    mLogger->PublicReleaseFiles();
    EXPECT_EQ(AllLoggedTexts().size(), 1001);
}

TEST_F(EventLoggerTest, EntriesStillQueuedWhenTheLoggerStopsAreWritten)
{
    // A flush interval far beyond the test: only the stop can write them.
    Start(600000);
    // Three times what the recent list can hold, reported half from each of two threads, so a lost
    // entry would show in the files' total.
    int const count = 3000;
    std::thread reporter([this] {
        for (int i = 0; i < count / 2; ++i)
            Report(QString("other #%1").arg(i));
    });
    for (int i = 0; i < count / 2; ++i)
        Report(QString("main #%1").arg(i));
    // Must come before Stop(), which clears the mLogger that the reporter thread uses in Report().
    reporter.join();
    Stop();
    QStringList const texts = AllLoggedTexts();
    ASSERT_EQ(texts.size(), count);
    // The threads interleave in no fixed order, so only the total and the last entry of each are
    // checked.
    EXPECT_EQ(texts.filter("main #").last(), QString("main #%1").arg(count / 2 - 1));
    EXPECT_EQ(texts.filter("other #").last(), QString("other #%1").arg(count / 2 - 1));
}

TEST_F(EventLoggerTest, ReportsMadeBeforeTheThreadStartsAreKept)
{
    WriteLogFile(Main(), "old", 0, 2);
    // Built by hand instead of through Start(), because the report has to be made before the
    // controller exists. Although it comes before the files are read, "early" is listed behind the
    // old entries and gets number 0, while the two old ones get -2 and -1.
    auto* logger = new cFileEventLogger(QDir(mLogs), kBase, QDir(mExport), 20);
    logger->AddEvent("early", EventLogger::EVENT_LOG_LEVEL_EVENT, -1);
    mController = new cEventLoggerController(logger);
    logger->WaitForInitComplete();
    mLogger = logger;
    QList<sTraceEvent> const recent = RecentEvents(mLogger);
    EXPECT_EQ(Texts(recent), (QStringList{"old0", "old1", "early"}));
    EXPECT_EQ(SequenceNumbers(recent), (QList<int>{-2, -1, 0}));
}

TEST_F(EventLoggerTest, RecentEntriesAreReadBackAfterARestartInAnotherProcess)
{
    QString const home = mDir.path() + "/home";
    QString const tmp = mDir.path() + "/tmp";
    QDir().mkpath(tmp);
    QString mainFile;
    {
        cEventLogPeer writer(HelperEnvironment(home, tmp), {"--flush-ms", "20"});
        ASSERT_TRUE(writer.WaitReady(nullptr, &mainFile)) << writer.Lines().join('\n').toStdString();
        // The doubled backslash sends the two characters \n, which keeps the command on one line;
        // the helper turns them into a newline, and the file then shows a space.
        writer.Command("add 2 first :: with & escapes\\nline two");
        writer.Command("add 3 second");
        writer.Command("add 4 third &delim;");
        EXPECT_EQ(writer.Prior().size(), 3);
        EXPECT_TRUE(writer.Quit());   // writes what is pending as it ends
    }
    EXPECT_EQ(QFileInfo(mainFile).absolutePath(), QFileInfo(HelperLogFolder(home)).absoluteFilePath());
    QStringList const lines = FileLines(mainFile);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(TextField(lines[0]), "first&delim;with &amp; escapes line two");
    EXPECT_EQ(TextField(lines[2]), "third &amp;delim;");

    // This process starts a logger on the same files.
    mLogs = QFileInfo(mainFile).absolutePath();
    // With mLogs set to the helper's folder and its file name passed as the base, this logger
    // takes over exactly the files the ended helper wrote.
    Start(20, QFileInfo(mainFile).fileName());
    QList<sTraceEvent> recent = RecentEvents(mLogger);
    EXPECT_EQ(Texts(recent), (QStringList{"first :: with & escapes line two", "second", "third &delim;"}));
    // Entries read back are numbered up to -1, so the newest old one directly precedes the first
    // new event at 0.
    EXPECT_EQ(SequenceNumbers(recent), (QList<int>{-3, -2, -1}));
    ASSERT_EQ(recent.size(), 3);
    EXPECT_EQ(int(recent[0].level), 2);
    EXPECT_EQ(int(recent[2].level), 4);
    EXPECT_EQ(recent[0].param1, -1);
    EXPECT_TRUE(recent[0].time.isValid());
    Report("after the restart");
    recent = RecentEvents(mLogger);
    EXPECT_EQ(recent.last().param2, 0) << "new events continue at 0";
    // Writes the new entry and gives up the files before the helper opens them; otherwise the
    // helper might find only three entries.
    Stop();

    // And the helper, started again, reads back all four.
    cEventLogPeer reader(HelperEnvironment(home, tmp), {"--flush-ms", "20"});
    ASSERT_TRUE(reader.WaitReady());
    QStringList const prior = reader.Prior();
    ASSERT_EQ(prior.size(), 4);
    // Each line holds number, level and text. The numbers are assigned afresh at every start: the
    // entry that was 0 in this process is now -1.
    EXPECT_EQ(prior[0], "-4 2 first :: with & escapes line two");
    EXPECT_EQ(prior[3], "-1 3 after the restart");
}

TEST_F(EventLoggerTest, OnlyGenerationOneAndTheMainFileAreReadBack)
{
    WriteLogFile(Main(), "main", 0, 3);
    for (int g = 1; g <= 4; ++g)
        WriteLogFile(Generation(g), QString("g%1-").arg(g), 0, 2);
    // A further copy's file and a broken line are not read.
    WriteLogFile(Main() + ".instance2", "other", 0, 2);
    {
        QFile file(Main());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("no fields here\n");
    }
    Start(20);
    QList<sTraceEvent> const recent = RecentEvents(mLogger);
    EXPECT_EQ(Texts(recent).mid(0, 5), (QStringList{"g1-0", "g1-1", "main0", "main1", "main2"}));
    // Two lines from generation 1 and three from the main file give -5 to -1. The broken line
    // takes no number, and generations 2 to 4 are ignored.
    EXPECT_EQ(SequenceNumbers(recent).mid(0, 5), (QList<int>{-5, -4, -3, -2, -1}));
    // The skipped line is reported, as a new event.
    ASSERT_EQ(recent.size(), 6);
    EXPECT_TRUE(recent[5].Text().contains("Skipped 1 unreadable lines")) << recent[5].Text().toStdString();
    EXPECT_EQ(recent[5].param2, 0);
}

TEST_F(EventLoggerTest, RemovingAllLogsRemovesOnlyThisLoggersFiles)
{
    WriteLogFile(Main(), "main", 0, 2);
    for (int g = 1; g <= 10; ++g)
        WriteLogFile(Generation(g), QString("g%1-").arg(g), 0, 1);
    // Names that resemble this logger's own: another copy's main file and generation, a different
    // log, and ".11", which lies beyond the ten generations. All must survive the removal.
    QStringList const others = {Main() + ".instance2", Main() + ".instance2.1", mLogs + "/UnitEventLog.log",
                                Main() + ".11"};
    for (QString const& other : others)
        WriteLogFile(other, "other", 0, 1);
    WriteLogFile(mLogs + "/crash.dmp", "dump", 0, 1);
    Start(20);
    Report("error before", 2);
    // One line from generation 1, two from the main file and the error just reported.
    EXPECT_EQ(RecentEvents(mLogger).size(), 4);
    EXPECT_TRUE(mLogger->ErrorEventsOccurred());

    std::atomic<int> cleared{0};
    QObject context;
    QObject::connect(mLogger, &cBaseEventLogger::EventLogsCleared, &context, [&] { ++cleared; }, Qt::QueuedConnection);
    mLogger->PermanentlyRemoveAllLogs();
    ASSERT_TRUE(DriveUntil([&] { return cleared == 1; }));

    for (int g = 1; g <= 10; ++g)
        EXPECT_FALSE(QFileInfo::exists(Generation(g))) << g;
    // The main file is opened again, empty; the flush timer may already have written the
    // note about the dump file into it, but nothing from before the removal survives.
    for (QString const& line : FileLines(Main()))
        EXPECT_TRUE(line.contains("Removed 1 dump files")) << line.toStdString();
    EXPECT_FALSE(QFileInfo::exists(mLogs + "/crash.dmp"));
    for (QString const& other : others)
        EXPECT_EQ(FileLines(other).size(), 1) << other.toStdString();
    // The removal also resets the error flag that "error before" had set.
    EXPECT_FALSE(mLogger->ErrorEventsOccurred());

    // The numbering starts again at 0: first the note about the dump file, then new events.
    Report("after");
    QList<sTraceEvent> const recent = RecentEvents(mLogger);
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(recent[0].Text(), "Removed 1 dump files from " + QDir(mLogs).absolutePath());
    EXPECT_EQ(SequenceNumbers(recent), (QList<int>{0, 1}));
}

TEST_F(EventLoggerTest, RemovingAllLogsNeverTouchesAnotherRunningCopy)
{
    QString const home = mDir.path() + "/home";
    QString const tmp = mDir.path() + "/tmp";
    QDir().mkpath(tmp);
    QString const folder = HelperLogFolder(home);
    QString const first = folder + "/" + kBase;
    QString const second = first + ".instance2";
    WriteLogFile(first, "A", 0, 2);
    for (int g = 1; g <= 10; ++g)
        WriteLogFile(first + "." + QString::number(g), QString("A%1-").arg(g), 0, 1);
    WriteLogFile(second, "B", 0, 2);
    for (int g = 1; g <= 3; ++g)
        WriteLogFile(second + "." + QString::number(g), QString("B%1-").arg(g), 0, 1);

    QProcessEnvironment const env = HelperEnvironment(home, tmp);
    cEventLogPeer a(env, {"--flush-ms", "20"});
    QString suffixA, mainA, suffixB, mainB;
    // The first helper must be ready before the second is started, since the suffix depends on
    // which copies are already running.
    ASSERT_TRUE(a.WaitReady(&suffixA, &mainA)) << a.Lines().join('\n').toStdString();
    cEventLogPeer b(env, {"--flush-ms", "20"});
    ASSERT_TRUE(b.WaitReady(&suffixB, &mainB)) << b.Lines().join('\n').toStdString();
    EXPECT_EQ(suffixA, "");
    EXPECT_EQ(suffixB, ".instance2");
    EXPECT_EQ(mainA, first);
    EXPECT_EQ(mainB, second);

    a.Command("remove");
    ASSERT_FALSE(a.WaitForLine("^CLEARED").isEmpty());
    EXPECT_TRUE(a.Prior().isEmpty());
    for (int g = 1; g <= 10; ++g)
        EXPECT_FALSE(QFileInfo::exists(first + "." + QString::number(g))) << g;
    EXPECT_EQ(FileLines(second).size(), 2);
    for (int g = 1; g <= 3; ++g)
        EXPECT_EQ(FileLines(second + "." + QString::number(g)).size(), 1) << g;
    QStringList const priorB = b.Prior();
    ASSERT_EQ(priorB.size(), 3);
    // Number, level and text again: B read back one line of its generation 1 and two of its main
    // file, so the oldest is -3.
    EXPECT_EQ(priorB[0], "-3 3 B1-0");

    // The other way round.
    a.Command("add 3 kept");
    EXPECT_EQ(a.Prior().size(), 1);
    // Puts "kept" on disk before the other copy removes its logs, so the line count below really
    // tests that this file is left alone.
    a.Command("release");
    ASSERT_FALSE(a.WaitForLine("^RELEASED").isEmpty());
    b.Command("remove");
    ASSERT_FALSE(b.WaitForLine("^CLEARED").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(second + ".1"));
    EXPECT_EQ(FileLines(second).size(), 0);
    EXPECT_EQ(FileLines(first).size(), 1);
    EXPECT_TRUE(a.Quit());
    EXPECT_TRUE(b.Quit());
}

TEST_F(EventLoggerTest, RunningCopiesGetTheirOwnNumbersAndACrashedCopysNumberIsFreedAgain)
{
    QString const home = mDir.path() + "/home";
    QString const tmp = mDir.path() + "/tmp";
    QDir().mkpath(tmp);
    QProcessEnvironment const env = HelperEnvironment(home, tmp);
    // Fills the caller's pointer, which keeps the helper running after the call, and returns its
    // suffix. It uses EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a
    // value.
    auto start = [&](std::unique_ptr<cEventLogPeer>& peer) {
        peer = std::make_unique<cEventLogPeer>(env, QStringList{"--flush-ms", "20"});
        QString suffix;
        EXPECT_TRUE(peer->WaitReady(&suffix)) << peer->Lines().join('\n').toStdString();
        return suffix;
    };
    std::unique_ptr<cEventLogPeer> a, b, c, d, e;
    EXPECT_EQ(start(a), "");
    EXPECT_EQ(start(b), ".instance2");
    a->Kill();   // leaves its segment behind, as a crash does
    EXPECT_EQ(start(c), "") << "the crashed copy's number is taken again";
    // The lowest free number is taken: c holds the first and b still holds the second, so d
    // becomes the third. When c ends, e gets the empty suffix, not a fourth number.
    EXPECT_EQ(start(d), ".instance3");
    EXPECT_TRUE(c->Quit());
    EXPECT_EQ(start(e), "") << "a copy that ended normally frees its number";
    EXPECT_TRUE(b->Quit());
    EXPECT_TRUE(d->Quit());
    EXPECT_TRUE(e->Quit());
}

TEST_F(EventLoggerTest, CopyingTheLogs)
{
    WriteLogFile(Main(), "main", 0, 2);
    QDir().mkpath(mLogs + "/sub");
    WriteLogFile(mLogs + "/sub/nested.log", "n", 0, 1);
    Start(20);
    Report("pending before the copy");
    std::atomic<int> copied{0};
    QObject context;
    QObject::connect(mLogger, &cBaseEventLogger::EventLogsCopied, &context, [&] { ++copied; }, Qt::QueuedConnection);

    mLogger->CopyEventLogs();
    ASSERT_TRUE(DriveUntil([&] { return copied == 1; }));
    EXPECT_EQ(FileLines(mExport + "/" + kBase).size(), 3) << "pending events are written first";
    EXPECT_EQ(FileLines(mExport + "/sub/nested.log").size(), 1);

    // A second copy meets the same names: it fails, says so, and still answers.
    mLogger->CopyEventLogs();
    // The signal is sent after a failed copy too, so it means only that the attempt is over. The
    // failure itself shows as a level 2 entry in the list.
    ASSERT_TRUE(DriveUntil([&] { return copied == 2; }));
    QList<sTraceEvent> const recent = RecentEvents(mLogger);
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_EQ(int(recent.last().level), 2);
    EXPECT_TRUE(recent.last().Text().contains("Failed to copy file '")) << recent.last().Text().toStdString();
}

TEST_F(EventLoggerTest, AMainFileThatCannotBeOpenedKeepsTheEventsInMemory)
{
    // A folder cannot be opened as a file for writing, so opening fails while the log folder
    // itself remains usable.
    QDir().mkpath(Main());   // a folder where the main file should be
    Start(20);
    Report("kept in memory");
    QList<sTraceEvent> const recent = RecentEvents(mLogger);
    QStringList const texts = Texts(recent);
    EXPECT_TRUE(texts.contains("kept in memory"));
    EXPECT_FALSE(texts.filter("Failed to open log file: ").isEmpty()) << texts.join('\n').toStdString();
    // Releasing with no open main file must be harmless and must leave the folder in its place.
    mLogger->PublicReleaseFiles();
    EXPECT_TRUE(QFileInfo(Main()).isDir());
}

TEST_F(EventLoggerTest, NothingIsWrittenAfterTheFilesAreReleased)
{
    Start(20);
    Report("before");
    mLogger->PublicReleaseFiles();
    EXPECT_EQ(FileLines(Main()).size(), 1);
    Report("after");
    // After the release the recent list still accepts entries; only writing to disk has ended.
    EXPECT_EQ(RecentEvents(mLogger).size(), 2);
    // The condition is never true, so this waits the full 100 ms, five flush intervals, in which a
    // timer still running would have written "after".
    DriveUntil([] { return false; }, 100);
    EXPECT_EQ(FileLines(Main()).size(), 1);
}

} // namespace

}  // namespace test_event_logger
