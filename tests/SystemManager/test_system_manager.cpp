// The system manager object: the recent-units file across a fresh object, the available-unit
// lists fed by real announcements on the discovery port, the announcement info text, the
// colour invokables with bad indices, the busy flag and the unit path. The main window's own
// listing and the program run as a process are end-to-end cases (E2E).
#include "EventLoopWait.h"
#include "HelperProcess.h"
#include "LogCapture.h"
#include "TempHome.h"

#include "Common/FileLocations.h"
#include "QtGUIComponents/GuiSingletons.h"
#include "QtGUIComponents/QtGUIComponentsRegistration.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerRegistration.h"
#include "TWNet/QT/DiscoveryDatagram.h"
#include "TWNet/QT/UnitFinder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <memory>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QWindow>
// The program has no widgets: keep the key helpers on the QWindow path.
#undef QT_WIDGETS_LIB
#include <QtTest/QTest>
#include <cstring>
#include <functional>
#include "QtPrinters.h"
#include <gtest/gtest.h>

namespace test_system_manager {


namespace {

using nTestEvents::WaitFor;

// Builds the text a unit puts in its announcement. The version goes in as three single characters,
// so '1', '3', '1' is read back as "1.31"; the revision is the same for each caller.
QString Info(char major, char minor, char patch, QString const& model, QString const& type)
{
    // The last call fills %4 to %6 in one pass, so a percent sign followed by a digit in the model
    // is not taken for a placeholder.
    return QStringLiteral("{\"V\":[\"%1\",\"%2\",\"%3\"], \"N\":\"%4\", \"REV\":\"%5\", \"T\":\"%6\"}")
        .arg(QChar(major)).arg(QChar(minor)).arg(QChar(patch)).arg(model, QStringLiteral(" - Rev. 76070"), type);
}

// Gives each test an empty recent-units path and no finder left from the test before. The finder
// is a global, so tests that need one start it before they make their manager.
class SystemManagerTest : public ::testing::Test
{
protected:
    // Clears both forms the path can have been left in: a plain file, or the folder that the
    // unwritable-file test makes there.
    void SetUp() override
    {
        // The result is dropped: the call is made for its effect, and comes before the file path
        // is asked for.
        cTempHome::Path();
        mRecentFile = cFileLocations::RecentUnitsFilePath();
        QFile::remove(mRecentFile);
        // QFile::remove does not delete a folder, hence the second removal. The path must not be
        // empty here, as QDir takes an empty path for the current folder.
        QDir(mRecentFile).removeRecursively();
    }
    // Runs after the test body has ended, so a manager local to the test is already destroyed when
    // the finder goes.
    void TearDown() override
    {
        // Deleting null does nothing, which covers the tests without a finder. The reset keeps the
        // next test from using a deleted one.
        delete gMultiUnitFinder;
        gMultiUnitFinder = nullptr;
    }
    // A finder on the discovery port that ages its units every 50 ms.
    void StartFinder()
    {
        gMultiUnitFinder = new cMultiUnitFinder(nullptr, 50);
        gMultiUnitFinder->StartFindingUnits(QString::fromLatin1(nDiscovery::PROCESSOR_FIND_STRING), false);
        // A failed ASSERT in a helper returns from the helper only; the calling test is marked
        // failed but goes on.
        ASSERT_TRUE(gMultiUnitFinder->IsBound());
    }
    // Sends one real datagram over the loopback address. The finder can take it in only once the
    // event loop runs, so callers have to wait afterwards.
    void Announce(QString const& name, QString const& info)
    {
        QByteArray const datagram =
            nDiscovery::MakeAnnouncement(QString::fromLatin1(nDiscovery::PROCESSOR_FIND_STRING), name, info);
        // writeDatagram gives the number of bytes sent, or -1 on an error, so one comparison
        // covers a failed and a partial send.
        ASSERT_EQ(mSender.writeDatagram(datagram, QHostAddress::LocalHost, nDiscovery::ANNOUNCEMENT_PORT),
                  datagram.size());
    }
    // Names in row order, so comparing the result also checks how the model is sorted.
    static QStringList Names(QQmlObjectListModel<cAvailableUnit>* model)
    {
        QStringList names;
        for (cAvailableUnit* unit : model->toList())
            names << unit->unitName();
        return names;
    }

    QString mRecentFile;
    QUdpSocket mSender;
};

// A missing file and an empty one both give an empty list; a test that must tell them apart checks
// that the file exists as well.
QStringList ReadLines(QString const& path)
{
    QFile f(path);
    // Opened without text mode, so a carriage return before a line feed would stay in the line and
    // fail the comparison.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    QStringList lines = text.split('\n');
    // "A\nB\n" splits into "A", "B" and "", and the last is dropped. An empty file splits into a
    // single "", which leaves no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();   // every line ends with a line feed
    return lines;
}

} // namespace

// Follows the recent list through a full cycle: filled past its limit, written, read by a second
// manager, then shortened and emptied. After each stage the file is read directly, so the list in
// memory is not taken as proof.
TEST_F(SystemManagerTest, RecentUnitsKeepTenNewestFirstAcrossAFreshObject)
{
    {
        // The inner scope ends this manager before the file is read and the second one is made, so
        // only the file can carry the names over.
        cSystemManager manager;
        EXPECT_TRUE(manager.lastConnectedUnits().isEmpty());
        QSignalSpy changed(&manager, &cSystemManager::lastConnectedUnitsChanged);
        for (int i = 1; i <= 12; ++i)
            manager.UpdateLastConnected(QStringLiteral("Unit %1").arg(i));
        manager.UpdateLastConnected(QStringLiteral("Unit 5"));   // again: moves to the front
        manager.UpdateLastConnected(QStringLiteral("Unit 5"));   // already first: file rewritten unchanged
        // Twelve new names and one move to the front make 13. The repeat of the name already in
        // front gives no signal.
        EXPECT_EQ(changed.count(), 13);
    }
    // Twelve names leave Unit 12 down to Unit 3, with 1 and 2 pushed out. Unit 5 then moves from
    // its place between 6 and 4 to the front.
    QStringList const expected = {"Unit 5", "Unit 12", "Unit 11", "Unit 10", "Unit 9",
                                  "Unit 8", "Unit 7",  "Unit 6",  "Unit 4",  "Unit 3"};
    EXPECT_EQ(ReadLines(mRecentFile), expected);

    cSystemManager fresh;
    EXPECT_EQ(fresh.lastConnectedUnits(), expected);
    EXPECT_EQ(fresh.unavailableRecentUnits(), expected);   // none of them is heard

    fresh.removeRecentUnit(QStringLiteral("Unit 12"));
    fresh.removeRecentUnit(QStringLiteral("Not there"));
    // Ten less the one known name: removing a name that is not in the list changes nothing.
    EXPECT_EQ(ReadLines(mRecentFile).size(), 9);
    EXPECT_FALSE(ReadLines(mRecentFile).contains("Unit 12"));
    fresh.clearRecentUnits();
    // Clearing empties the file but does not delete it. ReadLines cannot show that difference.
    EXPECT_TRUE(QFile::exists(mRecentFile));
    EXPECT_TRUE(ReadLines(mRecentFile).isEmpty());
    EXPECT_TRUE(fresh.unavailableRecentUnits().isEmpty());
}

TEST_F(SystemManagerTest, LongRecentFileIsReadWholeAndTrimmedOnTheFirstUpdate)
{
    // The folder may not exist yet, and opening a file for writing does not create it.
    QDir().mkpath(QFileInfo(mRecentFile).absolutePath());
    QFile f(mRecentFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 1; i <= 15; ++i)
        f.write(QStringLiteral("Old %1\n").arg(i).toUtf8());
    // Closing writes out what QFile still holds in its buffer; the manager made next has to find
    // all 15 lines.
    f.close();

    cSystemManager manager;
    EXPECT_EQ(manager.lastConnectedUnits().size(), 15);
    manager.UpdateLastConnected(QStringLiteral("New"));
    QStringList const lines = ReadLines(mRecentFile);
    // The limit of ten applies on writing, not on reading: "New" in front and Old 1 to Old 9
    // behind it, with Old 10 to Old 15 dropped.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines.first(), "New");
    EXPECT_EQ(lines.last(), "Old 9");
}

TEST_F(SystemManagerTest, UnwritableRecentFileIsReportedAndTheListKept)
{
    // A file cannot be opened for writing where a folder stands, so the save fails on any platform
    // without touching permissions. SetUp removes the folder before the next test.
    ASSERT_TRUE(QDir().mkpath(mRecentFile));   // a folder where the file should be
    cLogCapture log;
    cSystemManager manager;
    manager.UpdateLastConnected(QStringLiteral("Hall"));
    EXPECT_TRUE(log.HasError("Could not open file"));
    // The failed save does not undo the change in memory.
    EXPECT_EQ(manager.lastConnectedUnits(), QStringList{"Hall"});
}

// The expected values show the rules. Against 1.31 any different version requires an update, older
// or newer, but only a higher one counts as later. The type comes from the T field, not the model:
// "Error" gives 0 beside a ZRX-64 model. Matching is case-sensitive, and an unknown or absent type
// gives 1.
TEST(AvailableUnitInfo, VersionTypeAndRevisionFromTheAnnouncement)
{
    struct sCase {
        QString Info;
        char const* Version;
        bool RequiresUpdate;
        bool Later;
        int Type;
        char const* Revision;
    } const cases[] = {
        {Info('1', '3', '1', "ZRX-64", "ZRX-64-Unit"), "1.31", false, false, 1, " - Rev. 76070"},
        {Info('1', '3', '2', "ZRX-32", "ZRX-32-Unit"), "1.32", true, true, 2, " - Rev. 76070"},
        {Info('1', '2', '9', "ZRX-16", "ZRX-16-Unit"), "1.29", true, false, 3, " - Rev. 76070"},
        {Info('2', '0', '0', "ZRX-64", "Error"), "2.00", true, true, 0, " - Rev. 76070"},
        {Info('0', '9', '9', "ZRX-64", "zrx-32-unit"), "0.99", true, false, 1, " - Rev. 76070"},
        {QStringLiteral("{\"V\":[\"1\",\"3\""), "0.0X", true, false, 1, ""},   // 15 characters
        {QString(), "0.0X", true, false, 1, ""},
        {QStringLiteral("{\"V\":[\"1\",\"3\",\"1\"], \"REV\":\"unterminated"), "1.31", false, false, 1, ""},
    };
    // The damaged texts show that fields fail separately: one too short for a version gives
    // "0.0X", while an unterminated revision leaves the version readable and only the revision
    // empty.
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.Info.toStdString());
        cAvailableUnit::sInfo const info = cAvailableUnit::ParseInfo(c.Info);
        EXPECT_EQ(info.Version, c.Version);
        EXPECT_EQ(info.RequiresUpdate, c.RequiresUpdate);
        EXPECT_EQ(info.IsLaterVersionThanMe, c.Later);
        EXPECT_EQ(info.UnitType, c.Type);
        EXPECT_EQ(info.Revision, c.Revision);
    }
    cAvailableUnit hall(QStringLiteral("Hall"), cAvailableUnit::ParseInfo(cases[0].Info));
    // The revision brings its own leading " - ", so nothing is added between it and the version.
    EXPECT_EQ(hall.unitNameAndVersion(), "Hall (ZRX-64  V1.31 - Rev. 76070)");
    // 4 is one past the highest type in the table above, and gives an empty text rather than an
    // error.
    EXPECT_EQ(cAvailableUnit::UnitTypeString(4), "");
}

// Takes two units through their whole life by way of the socket: heard, sorted into the recent and
// the other list, then dropped by ageing.
TEST_F(SystemManagerTest, AnnouncedUnitIsListedAndLeavesWhenAnnouncementsStop)
{
    StartFinder();
    cSystemManager manager;
    manager.UpdateLastConnected(QStringLiteral("Stage"));
    QSignalSpy changed(&manager, &cSystemManager::availableUnitsChanged);

    // Announce twice a tick for a while: both units are listed, the recent one apart.
    QElapsedTimer timer;
    timer.start();
    bool listed = false;
    while (!listed && timer.elapsed() < 3000) {
        // Both datagrams leave from the same socket, so the two units share an address and are
        // told apart by name.
        Announce(QStringLiteral("Hall"), Info('1', '3', '1', "ZRX-64", "ZRX-64-Unit"));
        Announce(QStringLiteral("Stage"), Info('1', '3', '2', "ZRX-32", "ZRX-32-Unit"));
        // A condition that is never true makes this a plain 25 ms wait with the event loop
        // running, in which the datagrams arrive. It is half the finder's 50 ms tick, so neither
        // unit can age out between rounds.
        WaitFor([] { return false; }, 25);
        listed = manager.availableUnitsForConnection()->count() == 2;
    }
    // Stops here if nothing was listed in three seconds, before the first recent unit is taken
    // from its list below.
    ASSERT_TRUE(listed);
    EXPECT_GT(changed.count(), 0);
    EXPECT_EQ(Names(manager.availableUnitsExcludingRecent()), QStringList{"Hall"});
    EXPECT_EQ(Names(manager.availableRecentUnits()), QStringList{"Stage"});
    EXPECT_TRUE(manager.unavailableRecentUnits().isEmpty());
    cAvailableUnit* stage = manager.availableRecentUnits()->first();
    EXPECT_EQ(stage->unitTypeString(), "ZRX-32");
    // Stage announces 1.32 against the 1.31 that needs no update, so both flags are set.
    EXPECT_TRUE(stage->requiresUpdate());
    EXPECT_TRUE(stage->isLaterVersionThanMe());

    // Silence: both age out, and the recent name is offered as not online again.
    ASSERT_TRUE(WaitFor([&] { return manager.availableUnitsForConnection()->count() == 0; }, 3000));
    EXPECT_EQ(manager.availableRecentUnits()->count(), 0);
    EXPECT_EQ(manager.availableUnitsExcludingRecent()->count(), 0);
    EXPECT_EQ(manager.unavailableRecentUnits(), QStringList{"Stage"});
}

// A venue's worth of units, each announcing once a second from an address of its own (a
// program of its own, as the units on a LAN): all are listed and stay listed, and the lists
// change by the one unit that falls silent, within the finder's 4-5 s.
TEST_F(SystemManagerTest, AVenueOfUnitsStaysListedAndASilentOneLeavesAlone)
{
    // The number is also written out in the pattern for the announcer's first line below; change
    // the two together.
    constexpr int UNITS = 250;
    gMultiUnitFinder = new cMultiUnitFinder(nullptr);   // the real one-second ageing
    gMultiUnitFinder->StartFindingUnits(QString::fromLatin1(nDiscovery::PROCESSOR_FIND_STRING), false);
    ASSERT_TRUE(gMultiUnitFinder->IsBound());
    cSystemManager manager;
    manager.UpdateLastConnected(QStringLiteral("Unit 007"));
    QQmlObjectListModel<cAvailableUnit>* const all = manager.availableUnitsForConnection();

    // Started only after the finder is bound and the manager made, so that the lists are seen to
    // grow from real arrivals.
    cHelperProcess announcer(QStringLiteral("unit_announcer"), {QStringLiteral("--units"), QString::number(UNITS)});
    ASSERT_FALSE(announcer.WaitForLine(QStringLiteral("^ANNOUNCING 250$"), 30000).isEmpty());
    ASSERT_TRUE(WaitFor([&] { return all->count() == UNITS; }, 15000)) << all->count();
    EXPECT_EQ(Names(manager.availableRecentUnits()), QStringList{"Unit 007"});
    // One less than all, because Unit 007 is in the recent list instead.
    EXPECT_EQ(manager.availableUnitsExcludingRecent()->count(), UNITS - 1);
    EXPECT_TRUE(manager.unavailableRecentUnits().isEmpty());

    // Held for longer than a unit lives unheard: no unit drops out, no row is made again.
    QSignalSpy removed(all, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(all, &QAbstractItemModel::rowsInserted);
    // Holds the item pointers, not the names: a unit dropped and added again would be a different
    // row item even under the same name.
    QList<cAvailableUnit*> const before = all->toList();
    // Six seconds is longer than the five a unit can last unheard, so staying listed proves that
    // repeated announcements renew it.
    WaitFor([] { return false; }, 6000);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(all->toList(), before);

    // The recent unit and another fall silent: each leaves alone, 4-5 s after it was last
    // heard (up to a second before the silence).
    QList<cAvailableUnit*> kept;
    // Built in the order of the full list, so the comparison at the end also proves that the
    // remaining rows kept their places.
    for (cAvailableUnit* item : before)
        if (item->unitName() != QLatin1String("Unit 007") && item->unitName() != QLatin1String("Unit 123"))
            kept << item;
    announcer.Command(QStringLiteral("silence Unit 007"));
    announcer.Command(QStringLiteral("silence Unit 123"));
    ASSERT_FALSE(announcer.WaitForLine(QStringLiteral("^SILENT Unit 123$"), 5000).isEmpty());
    QElapsedTimer silent;
    silent.start();
    ASSERT_TRUE(WaitFor([&] { return all->count() == UNITS - 2; }, 10000)) << all->count();
    qint64 const gone = silent.elapsed();
    // A unit goes 4 to 5 s after it was last heard, which may be up to 1 s before the silence: 3
    // to 5 s on this clock. The bounds add 100 ms below and 600 ms above for timing.
    EXPECT_GE(gone, 2900);
    EXPECT_LE(gone, 5600);
    // Time for another tick or more, in which a wrongly dropped neighbour would show up.
    WaitFor([] { return false; }, 1500);
    // One removal signal for each silent unit; a model reset or rebuild would not give this count.
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(all->toList(), kept);   // the same items: the other units' tiles stay
    EXPECT_TRUE(manager.availableRecentUnits()->isEmpty());
    EXPECT_EQ(manager.unavailableRecentUnits(), QStringList{"Unit 007"});
    QStringList const others = Names(manager.availableUnitsExcludingRecent());
    // Again 248, not 247: the recent unit has gone altogether, so all units still heard are in
    // this list.
    EXPECT_EQ(others.size(), UNITS - 2);
    EXPECT_FALSE(others.contains(QStringLiteral("Unit 123")));
}

// Recent names against the units heard: the first unit heard under a recent name is that
// recent unit; a second of the same name elsewhere is another unit, and takes the recent
// place when the first goes.
TEST_F(SystemManagerTest, RecentUnitsAreTheFirstHeardUnderTheirName)
{
    // Ageing is driven by hand through TimerFired and units are fed in through UnitSeen. The test
    // never waits on the event loop, so the result does not depend on timing or the network.
    gMultiUnitFinder = new cMultiUnitFinder(nullptr, 0);
    QString const find = QString::fromLatin1(nDiscovery::PROCESSOR_FIND_STRING);
    gMultiUnitFinder->StartFindingUnits(find, false);
    cSystemManager manager;
    manager.UpdateLastConnected(QStringLiteral("Stage"));
    manager.UpdateLastConnected(QStringLiteral("Hall"));
    // Makes a unit as the finder would report it. Name and address are the parts that vary, so two
    // units can share the name Stage.
    auto unit = [&](char const* name, char const* address) {
        sUnit u;
        u.Name = QString::fromLatin1(name);
        u.Address = QHostAddress(QString::fromLatin1(address));
        u.FindString = find;
        u.Info = Info('1', '3', '1', "ZRX-64", "ZRX-64-Unit");
        return u;
    };
    gMultiUnitFinder->UnitSeen(unit("Lobby", "127.0.0.2"));
    gMultiUnitFinder->UnitSeen(unit("Stage", "127.0.0.3"));
    gMultiUnitFinder->UnitSeen(unit("Stage", "127.0.0.4"));
    EXPECT_EQ(Names(manager.availableUnitsForConnection()), (QStringList{"Lobby", "Stage", "Stage"}));
    EXPECT_EQ(Names(manager.availableRecentUnits()), QStringList{"Stage"});
    EXPECT_EQ(Names(manager.availableUnitsExcludingRecent()), (QStringList{"Lobby", "Stage"}));
    EXPECT_EQ(manager.unavailableRecentUnits(), QStringList{"Hall"});
    cAvailableUnit* const second = manager.availableUnitsExcludingRecent()->at(1);

    // The first Stage goes silent: the second is the recent one now.
    for (int tick = 0; tick < 4; ++tick)
        gMultiUnitFinder->TimerFired();
    // Four ticks have passed since the three units were heard. Hearing these two again renews
    // them, so the fifth tick drops only the Stage at 127.0.0.3.
    gMultiUnitFinder->UnitSeen(unit("Lobby", "127.0.0.2"));
    gMultiUnitFinder->UnitSeen(unit("Stage", "127.0.0.4"));
    gMultiUnitFinder->TimerFired();
    EXPECT_EQ(Names(manager.availableUnitsForConnection()), (QStringList{"Lobby", "Stage"}));
    // The remaining Stage moves into the recent list as the item already held, not as a new one.
    EXPECT_EQ(manager.availableRecentUnits()->toList(), QList<cAvailableUnit*>{second});
    EXPECT_EQ(Names(manager.availableUnitsExcludingRecent()), QStringList{"Lobby"});

    // Forgetting and adding recent names moves units between the lists, the same items.
    manager.removeRecentUnit(QStringLiteral("Stage"));
    EXPECT_TRUE(manager.availableRecentUnits()->isEmpty());
    // Back at position 1, behind Lobby: the list follows the order of the full list, not the order
    // in which units are moved into it.
    EXPECT_EQ(manager.availableUnitsExcludingRecent()->at(1), second);
    manager.UpdateLastConnected(QStringLiteral("Lobby"));
    EXPECT_EQ(Names(manager.availableRecentUnits()), QStringList{"Lobby"});
    EXPECT_EQ(manager.availableUnitsExcludingRecent()->toList(), QList<cAvailableUnit*>{second});
    // Stage was forgotten, so it is not offered as unavailable; Hall is still recent and was never
    // heard.
    EXPECT_EQ(manager.unavailableRecentUnits(), QStringList{"Hall"});
    manager.clearRecentUnits();
    EXPECT_EQ(Names(manager.availableUnitsExcludingRecent()), (QStringList{"Lobby", "Stage"}));
    EXPECT_TRUE(manager.unavailableRecentUnits().isEmpty());
}

TEST_F(SystemManagerTest, ColourInvokablesIgnoreAndReportBadIndices)
{
    cLogCapture log;
    cSystemManager manager;
    // Calls by method name through the meta-object, as QML does. invokeMethod returns false if the
    // name or the argument types do not match, so this also checks that the methods are invokable.
    auto invoke = [&](char const* method, int index) {
        QColor colour;
        EXPECT_TRUE(QMetaObject::invokeMethod(&manager, method, Q_RETURN_ARG(QColor, colour), Q_ARG(int, index)));
        return colour;
    };
    // 7 is the highest valid index; 8 is the first bad one below.
    EXPECT_EQ(invoke("colourForIndex", 7), QColor(220, 220, 220));
    EXPECT_EQ(invoke("contrastColourForIndex", 7), QColor(0, 0, 0));
    EXPECT_EQ(invoke("colourForIndex", 1), QColor(116, 0, 0));
    EXPECT_EQ(log.ErrorCount("Invalid colour index requested"), 0);
    // 263 would be 7 once cut to a byte: it must not pass as a valid index.
    for (int bad : {8, -1, 263, 1 << 30}) {
        // A bad index still gives a usable pair, dark grey with white as its contrast.
        EXPECT_EQ(invoke("colourForIndex", bad), QColor(50, 50, 50));
        EXPECT_EQ(invoke("contrastColourForIndex", bad), QColor(255, 255, 255));
    }
    // Four bad indices through two methods, each call reported once.
    EXPECT_EQ(log.ErrorCount("Invalid colour index requested"), 8);
}

TEST_F(SystemManagerTest, BusyFlagNotifiesOnlyOnChangeAndUnitPathIsBounded)
{
    cSystemManager manager;
    QSignalSpy busy(&manager, &cSystemManager::isBusyChanged);
    manager.setBusy(false);
    EXPECT_EQ(busy.count(), 0);
    // Goes through the property, the next line through the method. Both reach the same flag, so
    // only the first gives a signal.
    manager.setProperty("isBusy", true);
    manager.SetIsBusy(true);
    EXPECT_EQ(busy.count(), 1);
    manager.disconnectFromUnit();   // not connected: nothing happens
    EXPECT_EQ(busy.count(), 1);
    EXPECT_TRUE(manager.isBusy());

    EXPECT_STREQ(manager.ConnectedUnitPath("Mixer"), "/Mixer");   // no unit path yet
    cLogCapture log;
    // With the leading slash the path would be 301 characters. The test needs the buffer to be no
    // larger than that, or nothing would be cut.
    std::string const longName(300, 'x');
    char const* path = manager.ConnectedUnitPath(longName.c_str());
    // The result fills the buffer up to its last byte, which holds the terminating zero.
    EXPECT_EQ(std::strlen(path), cSystemManager::UNIT_PATH_BUFFER_SIZE - 1);
    EXPECT_TRUE(log.HasError("Unit object path too long"));

    // Ten calls in a row, with no event loop between them, must end in one signal. The first wait
    // catches it, and the further 200 ms would show a second.
    QSignalSpy debounced(&manager, &cSystemManager::anyChannelChangedNameOrStereoStatus);
    for (int i = 0; i < 10; ++i)
        manager.anyChannelChangedNameOrStereoStatusSlot();
    EXPECT_TRUE(debounced.wait(1000));
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(debounced.count(), 1);
}

TEST_F(SystemManagerTest, ModifierKeysAreTrackedWithoutSwallowingEvents)
{
    cSystemManager manager;
    // A filter on the application sees events before the filters of the window itself, so the
    // manager could hold back a key from the counter below.
    QCoreApplication::instance()->installEventFilter(&manager);
    QSignalSpy shift(&manager, &cSystemManager::shiftKeyDownChanged);
    QSignalSpy control(&manager, &cSystemManager::controlKeyDownChanged);

    QWindow window;
    window.show();
    struct cKeyCounter : QObject {
        int Keys = 0;
        // Returns false so that the event goes on to the window; the filter only counts.
        bool eventFilter(QObject*, QEvent* e) override
        {
            Keys += (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) ? 1 : 0;
            return false;
        }
    } counter;
    window.installEventFilter(&counter);
    // Keys through the window system, so that the application's modifier state follows them.
    QTest::keyPress(&window, Qt::Key_Shift, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(manager.shiftKeyDown());
    QTest::keyRelease(&window, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::processEvents();
    EXPECT_FALSE(manager.shiftKeyDown());
    EXPECT_EQ(shift.count(), 2);
    EXPECT_EQ(control.count(), 0);
    // The counter's filter runs after the manager's, so it can count these events only if the
    // manager let them through.
    EXPECT_GE(counter.Keys, 2);   // the press and the release reached the window
    // The window is destroyed before the manager, as locals go in reverse order. Without this line
    // its closing events would still pass through the manager's filter.
    QCoreApplication::instance()->removeEventFilter(&manager);
}

TEST_F(SystemManagerTest, ErrorRaisedBeforeTheEventLoopIsDeliveredOnceItRuns)
{
    cSystemManager manager;
    QSignalSpy errors(&manager, &cSystemManager::errorOccurred);
    emit manager.errorOccurredBeforeStartedSignal(2, QStringLiteral("Early"));
    // Nothing may arrive during the emit itself: the error is queued, and the wait below runs the
    // event loop that delivers it.
    EXPECT_EQ(errors.count(), 0);
    ASSERT_TRUE(errors.wait(1000));
    EXPECT_EQ(errors.first().at(1).toString(), "Early");

    QSignalSpy group(&manager, &cSystemManager::selectedGroupChanged);
    manager.groupSelected(0);
    manager.groupSelected(3);
    manager.groupSelected(3);
    // Group 0 is already selected at the start and the second 3 repeats the first, so one of the
    // three calls is a change.
    EXPECT_EQ(group.count(), 1);
    EXPECT_EQ(manager.selectedGroup(), 3);
}

TEST(SystemManagerRegistration, EnumerationsReachQmlAndTheirTypesCannotBeCreated)
{
    RegisterMetaTypes();
    RegisterMetaTypes();   // a second call changes nothing
    QQmlEngine engine;
    QQmlComponent ok(&engine);
    ok.setData("import QtQuick 2.15\nimport Brindlet 1.0\nimport BrindletEnums 1.0\n"
               "QtObject { property int offline32: ZRXUnitType.ZRX_32_TOVEMARK\n"
               "           property int config: UserPermissions.CONFIG_PERMISSION }",
               QUrl(QStringLiteral("qrc:/test/ok.qml")));
    // create() hands over an object without a parent, so the test has to own it. Declared after
    // the engine, it is destroyed before it.
    std::unique_ptr<QObject> object(ok.create());
    ASSERT_NE(object, nullptr) << ok.errorString().toStdString();
    EXPECT_EQ(object->property("offline32").toInt(), 2);
    EXPECT_EQ(object->property("config").toInt(), 0);

    QQmlComponent bad(&engine);
    // The import is valid, so the error comes from creating the type. The text checked below is
    // the reason QML reports for a type that offers only its enumerations.
    bad.setData("import Brindlet 1.0\nZRXUnitType {}", QUrl(QStringLiteral("qrc:/test/bad.qml")));
    EXPECT_TRUE(bad.isError());
    EXPECT_TRUE(bad.errorString().contains(QStringLiteral("Unit type enum definitions"))) << bad.errorString().toStdString();
}

// The file holds one name on each line, so this name would come back as two units, "Evil" and
// "Injected". It is refused whole and reported, and neither the list nor the file takes any part
// of it.
TEST_F(SystemManagerTest, NameWithALineBreakNeverEntersTheRecentFile)
{
    cLogCapture log;
    {
        cSystemManager manager;
        manager.UpdateLastConnected(QStringLiteral("Hall"));
        manager.UpdateLastConnected(QStringLiteral("Evil\nInjected"));
        EXPECT_TRUE(log.HasError("line break"));
        EXPECT_EQ(manager.lastConnectedUnits(), QStringList{"Hall"});
    }
    EXPECT_EQ(ReadLines(mRecentFile), QStringList{"Hall"});
}

}  // namespace test_system_manager
