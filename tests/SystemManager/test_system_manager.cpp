// The system manager object: the recent-units file across a fresh object, the available-unit
// lists fed by real announcements on the discovery port (and shown by the main window's own
// QML), the announcement info text, the colour invokables with bad indices, the busy flag and
// the unit path; and the program itself started and stopped as a separate process.
#include "EventLoopWait.h"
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
#include <gtest/gtest.h>

[[maybe_unused]] static void PrintTo(QString const& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
[[maybe_unused]] static void PrintTo(QStringList const& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace {

using nTestEvents::WaitFor;

QString Info(char major, char minor, char patch, QString const& model, QString const& type)
{
    return QStringLiteral("{\"V\":[\"%1\",\"%2\",\"%3\"], \"N\":\"%4\", \"REV\":\"%5\", \"T\":\"%6\"}")
        .arg(QChar(major)).arg(QChar(minor)).arg(QChar(patch)).arg(model, QStringLiteral(" - Rev. 76070"), type);
}

class SystemManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cTempHome::Path();
        mRecentFile = cFileLocations::RecentUnitsFilePath();
        QFile::remove(mRecentFile);
        QDir(mRecentFile).removeRecursively();
    }
    void TearDown() override
    {
        delete gMultiUnitFinder;
        gMultiUnitFinder = nullptr;
    }
    // A finder on the discovery port that ages its units every 50 ms.
    void StartFinder()
    {
        gMultiUnitFinder = new cMultiUnitFinder(nullptr, 50);
        gMultiUnitFinder->StartFindingUnits(QString::fromLatin1(nDiscovery::PROCESSOR_FIND_STRING), false);
        ASSERT_TRUE(gMultiUnitFinder->IsBound());
    }
    void Announce(QString const& name, QString const& info)
    {
        QByteArray const datagram =
            nDiscovery::MakeAnnouncement(QString::fromLatin1(nDiscovery::PROCESSOR_FIND_STRING), name, info);
        ASSERT_EQ(mSender.writeDatagram(datagram, QHostAddress::LocalHost, nDiscovery::ANNOUNCEMENT_PORT),
                  datagram.size());
    }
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

QStringList ReadLines(QString const& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    QStringList lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();   // every line ends with a line feed
    return lines;
}

} // namespace

TEST_F(SystemManagerTest, RecentUnitsKeepTenNewestFirstAcrossAFreshObject)
{
    {
        cSystemManager manager;
        EXPECT_TRUE(manager.lastConnectedUnits().isEmpty());
        QSignalSpy changed(&manager, &cSystemManager::lastConnectedUnitsChanged);
        for (int i = 1; i <= 12; ++i)
            manager.UpdateLastConnected(QStringLiteral("Unit %1").arg(i));
        manager.UpdateLastConnected(QStringLiteral("Unit 5"));   // again: moves to the front
        manager.UpdateLastConnected(QStringLiteral("Unit 5"));   // already first: file rewritten unchanged
        EXPECT_EQ(changed.count(), 13);
    }
    QStringList const expected = {"Unit 5", "Unit 12", "Unit 11", "Unit 10", "Unit 9",
                                  "Unit 8", "Unit 7",  "Unit 6",  "Unit 4",  "Unit 3"};
    EXPECT_EQ(ReadLines(mRecentFile), expected);

    cSystemManager fresh;
    EXPECT_EQ(fresh.lastConnectedUnits(), expected);
    EXPECT_EQ(fresh.unavailableRecentUnits(), expected);   // none of them is heard

    fresh.removeRecentUnit(QStringLiteral("Unit 12"));
    fresh.removeRecentUnit(QStringLiteral("Not there"));
    EXPECT_EQ(ReadLines(mRecentFile).size(), 9);
    EXPECT_FALSE(ReadLines(mRecentFile).contains("Unit 12"));
    fresh.clearRecentUnits();
    EXPECT_TRUE(QFile::exists(mRecentFile));
    EXPECT_TRUE(ReadLines(mRecentFile).isEmpty());
    EXPECT_TRUE(fresh.unavailableRecentUnits().isEmpty());
}

TEST_F(SystemManagerTest, LongRecentFileIsReadWholeAndTrimmedOnTheFirstUpdate)
{
    QDir().mkpath(QFileInfo(mRecentFile).absolutePath());
    QFile f(mRecentFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 1; i <= 15; ++i)
        f.write(QStringLiteral("Old %1\n").arg(i).toUtf8());
    f.close();

    cSystemManager manager;
    EXPECT_EQ(manager.lastConnectedUnits().size(), 15);
    manager.UpdateLastConnected(QStringLiteral("New"));
    QStringList const lines = ReadLines(mRecentFile);
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines.first(), "New");
    EXPECT_EQ(lines.last(), "Old 9");
}

TEST_F(SystemManagerTest, UnwritableRecentFileIsReportedAndTheListKept)
{
    ASSERT_TRUE(QDir().mkpath(mRecentFile));   // a folder where the file should be
    cLogCapture log;
    cSystemManager manager;
    manager.UpdateLastConnected(QStringLiteral("Hall"));
    EXPECT_TRUE(log.HasError("Could not open file"));
    EXPECT_EQ(manager.lastConnectedUnits(), QStringList{"Hall"});
}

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
    EXPECT_EQ(hall.unitNameAndVersion(), "Hall (ZRX-64  V1.31 - Rev. 76070)");
    EXPECT_EQ(cAvailableUnit::UnitTypeString(4), "");
}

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
        Announce(QStringLiteral("Hall"), Info('1', '3', '1', "ZRX-64", "ZRX-64-Unit"));
        Announce(QStringLiteral("Stage"), Info('1', '3', '2', "ZRX-32", "ZRX-32-Unit"));
        WaitFor([] { return false; }, 25);
        listed = manager.availableUnitsForConnection()->count() == 2;
    }
    ASSERT_TRUE(listed);
    EXPECT_GT(changed.count(), 0);
    EXPECT_EQ(Names(manager.availableUnitsExcludingRecent()), QStringList{"Hall"});
    EXPECT_EQ(Names(manager.availableRecentUnits()), QStringList{"Stage"});
    EXPECT_TRUE(manager.unavailableRecentUnits().isEmpty());
    cAvailableUnit* stage = manager.availableRecentUnits()->first();
    EXPECT_EQ(stage->unitTypeString(), "ZRX-32");
    EXPECT_TRUE(stage->requiresUpdate());
    EXPECT_TRUE(stage->isLaterVersionThanMe());

    // Silence: both age out, and the recent name is offered as not online again.
    ASSERT_TRUE(WaitFor([&] { return manager.availableUnitsForConnection()->count() == 0; }, 3000));
    EXPECT_EQ(manager.availableRecentUnits()->count(), 0);
    EXPECT_EQ(manager.availableUnitsExcludingRecent()->count(), 0);
    EXPECT_EQ(manager.unavailableRecentUnits(), QStringList{"Stage"});
}

TEST_F(SystemManagerTest, MainWindowListsTheDetectedAndRecentUnits)
{
    StartFinder();
    RegisterMetaTypes();
    QtGUIComponents::CreateGuiSingletons();
    cSystemManager manager;
    manager.UpdateLastConnected(QStringLiteral("Lobby"));

    QQmlApplicationEngine engine;
    PrepareQmlEngine(engine, manager);
    QStringList warnings;
    QObject::connect(&engine, &QQmlApplicationEngine::warnings, [&](QList<QQmlError> const& list) {
        for (QQmlError const& e : list)
            warnings << e.toString();
    });
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    ASSERT_EQ(engine.rootObjects().size(), 1);
    QObject* loader = engine.rootObjects().first()->findChild<QObject*>(QStringLiteral("mainWindowLoader"));
    ASSERT_NE(loader, nullptr);
    // The main window follows the splash.
    ASSERT_TRUE(WaitFor([&] { return loader->property("item").value<QObject*>() != nullptr; }, 10000));
    auto* window = qobject_cast<QQuickWindow*>(loader->property("item").value<QObject*>());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), "ZRX System Manager");
    EXPECT_TRUE(WaitFor([&] { return window->isVisible(); }, 2000));

    auto find = [&](char const* name) { return window->findChild<QObject*>(QLatin1String(name)); };
    ASSERT_NE(find("detectedRepeater"), nullptr);
    EXPECT_EQ(find("detectedRepeater")->property("count").toInt(), 0);
    EXPECT_TRUE(find("noDetectedUnitsText")->property("visible").toBool());
    EXPECT_EQ(find("noDetectedUnitsText")->property("text").toString(), "No units detected");
    EXPECT_EQ(find("unavailableRecentRepeater")->property("count").toInt(), 1);
    EXPECT_FALSE(find("noRecentUnitsText")->property("visible").toBool());
    EXPECT_EQ(find("statusBarConnectionText")->property("text").toString(), "Not Connected");

    bool shown = false;
    for (int i = 0; i < 100 && !shown; ++i) {
        Announce(QStringLiteral("Hall"), Info('1', '3', '1', "ZRX-64", "ZRX-64-Unit"));
        WaitFor([] { return false; }, 25);
        shown = find("detectedRepeater")->property("count").toInt() == 1;
    }
    ASSERT_TRUE(shown);
    EXPECT_FALSE(find("noDetectedUnitsText")->property("visible").toBool());
    ASSERT_TRUE(WaitFor([&] { return find("detectedRepeater")->property("count").toInt() == 0; }, 3000));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(SystemManagerTest, ColourInvokablesIgnoreAndReportBadIndices)
{
    cLogCapture log;
    cSystemManager manager;
    auto invoke = [&](char const* method, int index) {
        QColor colour;
        EXPECT_TRUE(QMetaObject::invokeMethod(&manager, method, Q_RETURN_ARG(QColor, colour), Q_ARG(int, index)));
        return colour;
    };
    EXPECT_EQ(invoke("colourForIndex", 7), QColor(220, 220, 220));
    EXPECT_EQ(invoke("contrastColourForIndex", 7), QColor(0, 0, 0));
    EXPECT_EQ(invoke("colourForIndex", 1), QColor(116, 0, 0));
    EXPECT_EQ(log.ErrorCount("Invalid colour index requested"), 0);
    // 263 would be 7 once cut to a byte: it must not pass as a valid index.
    for (int bad : {8, -1, 263, 1 << 30}) {
        EXPECT_EQ(invoke("colourForIndex", bad), QColor(50, 50, 50));
        EXPECT_EQ(invoke("contrastColourForIndex", bad), QColor(255, 255, 255));
    }
    EXPECT_EQ(log.ErrorCount("Invalid colour index requested"), 8);
}

TEST_F(SystemManagerTest, BusyFlagNotifiesOnlyOnChangeAndUnitPathIsBounded)
{
    cSystemManager manager;
    QSignalSpy busy(&manager, &cSystemManager::isBusyChanged);
    manager.setBusy(false);
    EXPECT_EQ(busy.count(), 0);
    manager.setProperty("isBusy", true);
    manager.SetIsBusy(true);
    EXPECT_EQ(busy.count(), 1);
    manager.disconnectFromUnit();   // not connected: nothing happens
    EXPECT_EQ(busy.count(), 1);
    EXPECT_TRUE(manager.isBusy());

    EXPECT_STREQ(manager.ConnectedUnitPath("Mixer"), "/Mixer");   // no unit path yet
    cLogCapture log;
    std::string const longName(300, 'x');
    char const* path = manager.ConnectedUnitPath(longName.c_str());
    EXPECT_EQ(std::strlen(path), cSystemManager::UNIT_PATH_BUFFER_SIZE - 1);
    EXPECT_TRUE(log.HasError("Unit object path too long"));

    QSignalSpy debounced(&manager, &cSystemManager::anyChannelChangedNameOrStereoStatus);
    for (int i = 0; i < 10; ++i)
        manager.anyChannelChangedNameOrStereoStatusSlot();
    EXPECT_TRUE(debounced.wait(1000));
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(debounced.count(), 1);
}

// ---- the program

namespace {
struct sRun {
    int ExitCode = 0;
    QProcess::ExitStatus Status = QProcess::NormalExit;
    QString Output;
    bool Booted = false;
};

// Starts the program with a home of its own; once it has booted (or ended), asks it to quit.
// With xvfb it runs as the README's run command runs it without a display, on a virtual X
// server (xvfb-run), where a script reports "MAIN WINDOW VIEWABLE" once the X server maps the
// main window and then asks the program to quit.
sRun RunProgram(QString const& program, QTemporaryDir const& home, bool xvfb = false)
{
    sRun run;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Qt's platform plugin keeps a few objects until exit, which the leak checker would report.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:halt_on_error=1:abort_on_error=1"));
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (xvfb) {
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        QString const script = QStringLiteral(
            "\"$0\" & pid=$!; i=0; while [ $i -lt 300 ]; do "
            "if xwininfo -name 'ZRX System Manager' 2>/dev/null | grep -q IsViewable; then "
            "echo 'MAIN WINDOW VIEWABLE'; break; fi; i=$((i+1)); sleep 0.1; done; "
            "kill -TERM $pid; wait $pid; echo \"PROGRAM EXIT $?\"");
        process.setProcessEnvironment(env);
        // Display numbers from one of our own, so that servers started at the same time by
        // other test processes are not raced for the same number.
        QString const firstDisplay = QString::number(100 + QCoreApplication::applicationPid() % 800);
        process.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-n"), firstDisplay, QStringLiteral("sh"),
                                                   QStringLiteral("-c"), script, program});
    } else {
        process.setProcessEnvironment(env);
        process.start(program, QStringList());
    }
    EXPECT_TRUE(process.waitForStarted(10000));
    QRegularExpression const booted(QStringLiteral("Booted in: \\d+ms"));
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning && timer.elapsed() < 60000) {
        process.waitForReadyRead(100);
        run.Output += QString::fromLocal8Bit(process.readAll());
        if (!xvfb && booted.match(run.Output).hasMatch()) {
            run.Booted = true;
            process.waitForFinished(500);   // the main window comes up meanwhile
            run.Output += QString::fromLocal8Bit(process.readAll());
            process.terminate();
            break;
        }
    }
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.Output += QString::fromLocal8Bit(process.readAll());
    run.ExitCode = process.exitCode();
    run.Status = process.exitStatus();
    run.Booted = booted.match(run.Output).hasMatch();
    return run;
}
} // namespace

TEST(Program, BootsIntoTheMainWindowAndEndsInOrderOnATerminationSignal)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    sRun const run = RunProgram(QStringLiteral(ZRX_PROGRAM), home);
    EXPECT_TRUE(run.Booted) << run.Output.toStdString();
    EXPECT_EQ(run.Status, QProcess::NormalExit) << run.Output.toStdString();
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    // The main window's QML loads without a warning, the views' own among them.
    EXPECT_FALSE(run.Output.contains(QStringLiteral("qrc:/"))) << run.Output.toStdString();
    EXPECT_FALSE(run.Output.contains(QStringLiteral("Model size of"))) << run.Output.toStdString();
    // The launch reached the program's own event log.
    QByteArray log;
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString const path = it.next();
        log += path.toUtf8() + "\n";
        if (!path.endsWith(QLatin1String("SystemManagerEventLog.log")))
            continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            log += f.readAll();
    }
    EXPECT_TRUE(log.contains("ZRX SystemManager launched - V1.31 - Rev. 76070")) << log.toStdString();
}

TEST(Program, UnderXvfbItShowsTheMainWindowAndLogsItsBootTime)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()) << "package xvfb";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty()) << "package x11-utils";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    sRun const run = RunProgram(QStringLiteral(ZRX_PROGRAM), home, true);
    EXPECT_TRUE(run.Booted) << run.Output.toStdString();
    EXPECT_TRUE(run.Output.contains(QStringLiteral("MAIN WINDOW VIEWABLE"))) << run.Output.toStdString();
    EXPECT_TRUE(run.Output.contains(QStringLiteral("PROGRAM EXIT 0"))) << run.Output.toStdString();
}

TEST(Program, BrokenMainWindowQmlEndsWithMinusOne)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    sRun const run = RunProgram(QStringLiteral(ZRX_BROKEN_MAIN_QML_PROGRAM), home);
    EXPECT_FALSE(run.Booted) << run.Output.toStdString();
    EXPECT_EQ(run.Status, QProcess::NormalExit) << run.Output.toStdString();
    EXPECT_EQ(run.ExitCode, 255) << run.Output.toStdString();   // -1
    EXPECT_TRUE(run.Output.contains(QStringLiteral("Unable to load the main window"))) << run.Output.toStdString();
}

TEST_F(SystemManagerTest, ModifierKeysAreTrackedWithoutSwallowingEvents)
{
    cSystemManager manager;
    QCoreApplication::instance()->installEventFilter(&manager);
    QSignalSpy shift(&manager, &cSystemManager::shiftKeyDownChanged);
    QSignalSpy control(&manager, &cSystemManager::controlKeyDownChanged);

    QWindow window;
    window.show();
    struct cKeyCounter : QObject {
        int Keys = 0;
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
    EXPECT_GE(counter.Keys, 2);   // the press and the release reached the window
    QCoreApplication::instance()->removeEventFilter(&manager);
}

TEST_F(SystemManagerTest, ErrorRaisedBeforeTheEventLoopIsDeliveredOnceItRuns)
{
    cSystemManager manager;
    QSignalSpy errors(&manager, &cSystemManager::errorOccurred);
    emit manager.errorOccurredBeforeStartedSignal(2, QStringLiteral("Early"));
    EXPECT_EQ(errors.count(), 0);
    ASSERT_TRUE(errors.wait(1000));
    EXPECT_EQ(errors.first().at(1).toString(), "Early");

    QSignalSpy group(&manager, &cSystemManager::selectedGroupChanged);
    manager.groupSelected(0);
    manager.groupSelected(3);
    manager.groupSelected(3);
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
    std::unique_ptr<QObject> object(ok.create());
    ASSERT_NE(object, nullptr) << ok.errorString().toStdString();
    EXPECT_EQ(object->property("offline32").toInt(), 2);
    EXPECT_EQ(object->property("config").toInt(), 0);

    QQmlComponent bad(&engine);
    bad.setData("import Brindlet 1.0\nZRXUnitType {}", QUrl(QStringLiteral("qrc:/test/bad.qml")));
    EXPECT_TRUE(bad.isError());
    EXPECT_TRUE(bad.errorString().contains(QStringLiteral("Unit type enum definitions"))) << bad.errorString().toStdString();
}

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
