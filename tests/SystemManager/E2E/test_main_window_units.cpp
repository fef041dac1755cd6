// The main window's own QML lists the units the finder hears announced on the discovery port
// and the recent units that are not online, and lets a unit go once its announcements stop.
// Before it, the splash is on screen until the main window comes.
#include "EventLoopWait.h"
#include "TempHome.h"

#include "Common/FileLocations.h"
#include "QtGUIComponents/GuiSingletons.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/SystemManagerRegistration.h"
#include "TWNet/QT/DiscoveryDatagram.h"
#include "TWNet/QT/UnitFinder.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace test_main_window_units {

namespace
{

using nTestEvents::UI_WAIT_MS;
using nTestEvents::WaitFor;

// Builds the JSON text a unit announces about itself. Info('1', '3', '1', "ZRX-64", "ZRX-64-Unit")
// gives "V":["1","3","1"], "N":"ZRX-64" and "T":"ZRX-64-Unit", with a fixed "REV". Nothing is
// escaped, so a quote or backslash in model or type would break the JSON.
QString Info(char major, char minor, char patch, QString const& model, QString const& type)
{
    return QStringLiteral("{\"V\":[\"%1\",\"%2\",\"%3\"], \"N\":\"%4\", \"REV\":\"%5\", \"T\":\"%6\"}")
        .arg(QChar(major)).arg(QChar(minor)).arg(QChar(patch)).arg(model, QStringLiteral(" - Rev. 76070"), type);
}

// A fresh home without a recent-units file, and a finder on the discovery port.
class MainWindowUnits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cTempHome::Path();
        QString const recentFile = cFileLocations::RecentUnitsFilePath();
        QFile::remove(recentFile);
        // QFile::remove takes away only a file; this clears a directory at the same path. Either
        // may find nothing, so the results are not checked.
        QDir(recentFile).removeRecursively();
    }
    void TearDown() override
    {
        // Runs after the test body, so the case's manager and engine are gone before the finder. A
        // case that started no finder deletes null, which does nothing; the reset keeps the next
        // case from seeing a dangling pointer.
        delete gMultiUnitFinder;
        gMultiUnitFinder = nullptr;
    }
    // Ages its units every 50 ms.
    void StartFinder()
    {
        gMultiUnitFinder = new cMultiUnitFinder(nullptr, 50);
        gMultiUnitFinder->StartFindingUnits(QString::fromLatin1(nDiscovery::PROCESSOR_FIND_STRING), false);
        // Without the port no announcement could arrive, and the case would fail later with a less
        // telling message.
        ASSERT_TRUE(gMultiUnitFinder->IsBound());
    }
    void Announce(QString const& name, QString const& info)
    {
        QByteArray const datagram =
            nDiscovery::MakeAnnouncement(QString::fromLatin1(nDiscovery::PROCESSOR_FIND_STRING), name, info);
        // writeDatagram returns -1 on failure, so comparing with the full size catches an error as
        // well as a short send.
        ASSERT_EQ(mSender.writeDatagram(datagram, QHostAddress::LocalHost, nDiscovery::ANNOUNCEMENT_PORT),
                  datagram.size());
    }

    QUdpSocket mSender;
};

TEST_F(MainWindowUnits, ListsTheDetectedAndRecentUnits)
{
    StartFinder();
    RegisterMetaTypes();
    QtGUIComponents::CreateGuiSingletons();
    cSystemManager manager;
    // Nothing ever announces "Lobby", so it has to turn up as the one recent unit that is not
    // online.
    manager.UpdateLastConnected(QStringLiteral("Lobby"));

    QQmlApplicationEngine engine;
    PrepareQmlEngine(engine, manager);
    QStringList warnings;
    // Connected before the load, so that warnings raised while main.qml is being created are
    // collected too.
    QObject::connect(&engine, &QQmlApplicationEngine::warnings, [&](QList<QQmlError> const& list) {
        for (QQmlError const& e : list)
            warnings << e.toString();
    });
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    // A QML file that fails to load leaves no root object.
    ASSERT_EQ(engine.rootObjects().size(), 1);
    QObject* loader = engine.rootObjects().first()->findChild<QObject*>(QStringLiteral("mainWindowLoader"));
    ASSERT_NE(loader, nullptr);
    // The main window follows the splash.
    ASSERT_TRUE(WaitFor([&] { return loader->property("item").value<QObject*>() != nullptr; }, 10000));
    auto* window = qobject_cast<QQuickWindow*>(loader->property("item").value<QObject*>());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), "ZRX System Manager");
    EXPECT_TRUE(WaitFor([&] { return window->isVisible(); }, UI_WAIT_MS));

    // Looks the object up afresh by its objectName on each call and gives null when there is none,
    // so these names must match those in the QML.
    auto find = [&](char const* name) { return window->findChild<QObject*>(QLatin1String(name)); };
    ASSERT_NE(find("detectedRepeater"), nullptr);
    EXPECT_EQ(find("detectedRepeater")->property("count").toInt(), 0);
    EXPECT_TRUE(find("noDetectedUnitsText")->property("visible").toBool());
    EXPECT_EQ(find("noDetectedUnitsText")->property("text").toString(), "No units detected");
    EXPECT_EQ(find("unavailableRecentRepeater")->property("count").toInt(), 1);
    EXPECT_FALSE(find("noRecentUnitsText")->property("visible").toBool());
    EXPECT_EQ(find("statusBarConnectionText")->property("text").toString(), "Not Connected");

    bool shown = false;
    // Announces again about every 25 ms, for at most 100 rounds (some 2.5 s): a datagram may be
    // lost, and the finder ages its units meanwhile. The count must be exactly 1, so repeats of
    // "Hall" may not add rows.
    for (int i = 0; i < 100 && !shown; ++i) {
        Announce(QStringLiteral("Hall"), Info('1', '3', '1', "ZRX-64", "ZRX-64-Unit"));
        // The condition never holds, so this simply runs the event loop for 25 ms, in which the
        // datagram is read and the bindings update.
        WaitFor([] { return false; }, 25);
        shown = find("detectedRepeater")->property("count").toInt() == 1;
    }
    ASSERT_TRUE(shown);
    EXPECT_FALSE(find("noDetectedUnitsText")->property("visible").toBool());
    // The loop above has ended and nothing announces "Hall" any more, so ageing alone has to empty
    // the list.
    ASSERT_TRUE(WaitFor([&] { return find("detectedRepeater")->property("count").toInt() == 0; }, UI_WAIT_MS));
    // Checked last, so it also covers warnings from the unit's coming and going.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(MainWindowUnits, TheSplashIsOnScreenUntilTheMainWindowComes)
{
    RegisterMetaTypes();
    QtGUIComponents::CreateGuiSingletons();
    cSystemManager manager;
    QQmlApplicationEngine engine;
    PrepareQmlEngine(engine, manager);
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto window = [](char const* name) -> QQuickWindow* {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->objectName() == QLatin1String(name))
                return qobject_cast<QQuickWindow*>(w);
        return nullptr;
    };
    // The splash comes with the root, visible, and the main window after it.
    QPointer<QQuickWindow> splash = window("splashWindow");
    ASSERT_FALSE(splash.isNull());
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->title(), QStringLiteral("Splash Window"));
    EXPECT_EQ(window("mainWindow"), nullptr);
    bool splashUpWhileMainWasHidden = true;
    ASSERT_TRUE(WaitFor([&] {
        QQuickWindow* main = window("mainWindow");
        // Looked at on every poll until the main window is visible; a single poll without the
        // splash turns the flag false for good. The poll that finds the main window visible is
        // left out, so the splash may go at that moment.
        if (!main || !main->isVisible())
            splashUpWhileMainWasHidden = splashUpWhileMainWasHidden && splash && splash->isVisible();
        return main && main->isVisible();
    }, 30000));
    EXPECT_TRUE(splashUpWhileMainWasHidden);
    // Then the splash goes.
    EXPECT_TRUE(WaitFor([&] { return splash.isNull() || !splash->isVisible(); }, 10000));
}

} // namespace

}  // namespace test_main_window_units
