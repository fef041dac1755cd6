// The main window's QML on the real system manager: it loads without QML warnings from its
// own files, shows the empty connect page with the tabs that need a unit disabled, enables
// "Connect" only for a valid unit address, holds the main dialog back while busy, opens the
// installed help from its help buttons, and exports the event log through its save dialog
// (which ends the busy state either way).
#include "E2EMainWindow.h"

#include "SystemManager/UtilityPages/HelpViewer.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>

namespace test_main_window {

namespace {

class MainWindow : public cE2EMainWindow
{
protected:
    // Lets the window's queued work (bindings, popups opening) run for a moment.
    static void Settle(int ms = 100)
    {
        WaitFor([] { return false; }, ms);
    }
    bool Enabled(QString const& name) const
    {
        QQuickItem* item = Item(name);
        return item && item->isEnabled();
    }
};

// The QML files of the main window and its pages (other pages report their own warnings).
QStringList const kMainWindowFiles = {
    "qrc:/main.qml", "qrc:/Splash.qml", "qrc:/Root.qml", "qrc:/LogoBar.qml", "qrc:/UnitForm.qml",
    "qrc:/UnitConnect.qml", "qrc:/OverviewForm.qml",
    "qrc:/ChannelForm.qml", "qrc:/IOForm.qml", "qrc:/AssignsForm.qml", "qrc:/RTAForm.qml", "qrc:/ManageLibraries.qml"};

} // namespace

TEST_F(MainWindow, ComesUpOnTheConnectPageAndConnectWantsAValidAddress)
{
    Settle(300);
    for (QString const& warning : mWarnings) {
        for (QString const& file : kMainWindowFiles)
            EXPECT_FALSE(warning.startsWith(file + QLatin1Char(':'))) << warning.toStdString();
    }
    EXPECT_EQ(Window()->title(), QStringLiteral("ZRX System Manager"));
    EXPECT_EQ(Window()->minimumSize(), QSize(1024, 750));
    EXPECT_TRUE(Enabled(QStringLiteral("tabSystem")));
    for (char const* tab : {"tabConfigure", "tabManage", "tabChannels", "tabAssign"})
        EXPECT_FALSE(Enabled(QString::fromLatin1(tab))) << tab;
    EXPECT_TRUE(Shown("connectPage"));
    EXPECT_FALSE(Shown("unitStatusPage"));
    EXPECT_EQ(Text("noRecentUnitsText"), QStringLiteral("No recent units"));
    EXPECT_EQ(Text("noDetectedUnitsText"), QStringLiteral("No units detected"));
    EXPECT_EQ(Text("statusBarConnectionText"), QStringLiteral("Not Connected"));
    Screenshot(QStringLiteral("main_window_connect_page"));

    // The shared buttons reach the one hovered-control record of the invisible root: a
    // newly hovered button takes it over from the one before.
    QObject* root = mEngine->rootObjects().first();
    QQuickItem* first = Item(QStringLiteral("runOfflineZRX64Button"));
    QQuickItem* second = Item(QStringLiteral("clearRecentUnitsButton"));
    ASSERT_TRUE(first && second);
    QTest::mouseMove(Window(), first->mapToScene(QPointF(first->width() / 2, first->height() / 2)).toPoint());
    EXPECT_TRUE(WaitFor([&] { return root->property("hoveredControl").value<QObject*>() == first; }, UI_WAIT_MS));
    QTest::mouseMove(Window(), second->mapToScene(QPointF(second->width() / 2, second->height() / 2)).toPoint());
    EXPECT_TRUE(WaitFor([&] { return root->property("hoveredControl").value<QObject*>() == second; }, UI_WAIT_MS));
    EXPECT_FALSE(first->property("isHovered").toBool());

    struct
    {
        char const* address;
        bool enabled;
    } const cases[] = {
        {"192.168.1.20", true}, {"192.168.1.255", false}, {"10.0.0.254", true}, {"300.1.1.1", false},
        {"10.0.0", false},      {"127.0.0.1", true},
    };
    for (auto const& c : cases) {
        ASSERT_TRUE(Type(QStringLiteral("connectByIPField"), QString::fromLatin1(c.address))) << c.address;
        Settle(20);
        EXPECT_EQ(Enabled(QStringLiteral("connectByIPButton")), c.enabled) << c.address;
    }
    // A valid address opens the login dialog for it.
    ASSERT_TRUE(Click(QStringLiteral("connectByIPButton")));
    EXPECT_TRUE(WaitShown(QStringLiteral("loginDialog"), UI_WAIT_MS));
    Screenshot(QStringLiteral("main_window_login_dialog"));
    EXPECT_TRUE(Click(QStringLiteral("loginCancelButton")));
    EXPECT_TRUE(WaitGone(QStringLiteral("loginDialog"), UI_WAIT_MS));
    EXPECT_EQ(SM().ConnectionState(), cSystemManager::NOT_CONNECTED);
}

TEST_F(MainWindow, MainDialogWaitsForTheBusyStateToEnd)
{
    SM().setBusy(true);
    ASSERT_TRUE(WaitShown(QStringLiteral("busyOverlay"), UI_WAIT_MS));
    EXPECT_FALSE(Shown("cancelConnectButton"));   // only while connecting
    SM().showMainDialog(QStringLiteral("Disconnected from Hall"));
    Settle();
    EXPECT_FALSE(Shown("mainDialog"));
    Screenshot(QStringLiteral("main_window_busy"));
    SM().setBusy(false);
    ASSERT_TRUE(WaitShown(QStringLiteral("mainDialog"), UI_WAIT_MS));
    EXPECT_FALSE(Shown("busyOverlay"));
    EXPECT_EQ(Text("mainDialogText"), QStringLiteral("Disconnected from Hall"));
    EXPECT_TRUE(Click(QStringLiteral("mainDialogOkButton")));
    EXPECT_TRUE(WaitGone(QStringLiteral("mainDialog"), UI_WAIT_MS));
}

// Without a help collection beside the program, help asked for from the status bar or the
// connect page is answered in the main dialog.
// The help is installed beside the program: the status bar's and the connect page's help
// buttons open the help window at their own pages, with no message in the main dialog. (Help
// that is not installed is told in the main dialog: the system manager's own cases.)
TEST_F(MainWindow, TheHelpButtonsOpenTheInstalledHelpAtTheirPages)
{
    auto shownHelp = []() -> cHelpViewer* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* viewer = qobject_cast<cHelpViewer*>(w); viewer && viewer->isVisible())
                return viewer;
        return nullptr;
    };
    for (char const* button : {"statusBarHelpButton", "helpButton"}) {
        ASSERT_TRUE(Click(QString::fromLatin1(button))) << button;
        cHelpViewer* help = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (help = shownHelp()) != nullptr; }, UI_WAIT_MS)) << button;
        EXPECT_EQ(help->windowTitle(), QStringLiteral("ZRX HELP"));
        EXPECT_FALSE(help->CurrentSource().isEmpty()) << button;
        EXPECT_FALSE(Shown(QStringLiteral("mainDialog"))) << button;
        help->close();
        EXPECT_FALSE(help->isVisible());
    }
}

TEST_F(MainWindow, LogExportAsksForAFileWhileBusyAndWritesIt)
{
    ASSERT_TRUE(Click(QStringLiteral("systemTabLogs")));
    ASSERT_TRUE(WaitShown(QStringLiteral("logsPage"), UI_WAIT_MS));
    Screenshot(QStringLiteral("main_window_logs"));
    // At the window's default size every control of the banner lies inside the page, and none
    // overlaps the title or another.
    auto rect = [this](QString const& name) {
        QQuickItem* item = Item(name);
        return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
    };
    QRectF const page = rect("logsPage");
    QStringList const controls = {"logsTitle", "logRadio0", "logRadio1", "logRadio2", "exportLogsButton", "clearLogsButton"};
    for (int i = 0; i < controls.size(); ++i) {
        QRectF const r = rect(controls[i]);
        ASSERT_FALSE(r.isEmpty()) << controls[i].toStdString();
        EXPECT_TRUE(page.contains(r)) << controls[i].toStdString();
        for (int j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(r.intersects(rect(controls[j]))) << controls[i].toStdString() << " / " << controls[j].toStdString();
    }

    // Cancelled: nothing written, not busy any more. The dialog opens in the documents folder.
    QString const documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    ASSERT_TRUE(Click(QStringLiteral("exportLogsButton")));
    ASSERT_TRUE(WaitFileDialog(3000));
    EXPECT_TRUE(WaitFor([&] { return ShownFileDialog() && ShownFileDialog()->directory() == QDir(documents); }, UI_WAIT_MS))
        << (ShownFileDialog() ? ShownFileDialog()->directory().path().toStdString() : "");
    EXPECT_TRUE(SM().isBusy());
    EXPECT_TRUE(CancelFileDialog());
    EXPECT_FALSE(SM().isBusy());

    // Saved: the file holds the export.
    QString const path = TmpDir() + QStringLiteral("/event log #1.txt");
    ASSERT_TRUE(Click(QStringLiteral("exportLogsButton")));
    ASSERT_TRUE(WaitFileDialog(3000));
    EXPECT_TRUE(ChooseInFileDialog(path));
    EXPECT_FALSE(SM().isBusy());
    EXPECT_TRUE(WaitFor([&] { return QFileInfo(path).size() > 0; }, UI_WAIT_MS)) << path.toStdString();
    EXPECT_EQ(TakeMainDialog(), "Event log export complete");
}

// Tabs clicked and hovered, main and page tabs alike, and other controls with a ripple leave the
// window's top-left corner as it was: on an X server without a graphics device (the software
// scene graph) a Material control's ripple was drawn there as a grey disc. MainWindowOnX runs
// this case there.
TEST_F(MainWindow, ClickedTabsLeaveNoDiscInTheWindowsCorner)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX16Button")));
    QImage const before = Screenshot(QStringLiteral("main_window_tabs_before"));
    ASSERT_FALSE(before.isNull());
    QColor const corner = before.pixelColor(8, 8);
    struct sClick {
        char const* tab;
        char const* page;
    } const clicks[] = {{"tabManage", "managePage"}, {"tabChannels", "channelsPage"}, {"channelTab1", "zonesForm"},
                        {"tabConfigure", "configurePage"}};
    for (sClick const& c : clicks) {
        ASSERT_TRUE(Click(QLatin1String(c.tab))) << c.tab;
        ASSERT_TRUE(WaitShown(QLatin1String(c.page))) << c.page;
        QImage const after = Screenshot(QStringLiteral("main_window_tabs_") + QLatin1String(c.tab));
        ASSERT_FALSE(after.isNull());
        for (QPoint const p : {QPoint(8, 8), QPoint(150, 6), QPoint(8, 40)})
            EXPECT_EQ(after.pixelColor(p).name(), corner.name()) << c.tab << " at " << p.x() << "," << p.y();
    }
    // The other Material controls with a ripple draw it where it belongs too: the logs' radio
    // buttons, clicked and left under the pointer.
    ASSERT_TRUE(Click(QStringLiteral("tabSystem")));
    ASSERT_TRUE(Click(QStringLiteral("systemTabLogs")));
    ASSERT_TRUE(WaitShown(QStringLiteral("logsPage")));
    for (char const* radio : {"logRadio1", "logRadio0"}) {
        ASSERT_TRUE(WaitShown(QLatin1String(radio))) << radio;
        ASSERT_TRUE(Click(QLatin1String(radio))) << radio;
        QImage const after = Screenshot(QStringLiteral("main_window_") + QLatin1String(radio));
        ASSERT_FALSE(after.isNull());
        for (QPoint const p : {QPoint(8, 8), QPoint(150, 6), QPoint(8, 40)})
            EXPECT_EQ(after.pixelColor(p).name(), corner.name()) << radio << " at " << p.x() << "," << p.y();
    }
}

// The corner case above in a copy of this binary on a virtual X server, where the disc showed
// (the offscreen platform draws the ripple where it belongs).
TEST(MainWindowOnX, ClickedTabsLeaveNoDiscInTheWindowsCorner)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()) << "package xvfb";
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Display numbers from one of our own, so that servers started at the same time by other
    // test processes are not raced for the same number.
    QString const firstDisplay = QString::number(100 + QCoreApplication::applicationPid() % 800);
    process.start(QStringLiteral("xvfb-run"),
                  {QStringLiteral("-a"), QStringLiteral("-n"), firstDisplay, QStringLiteral("-s"),
                   QStringLiteral("-screen 0 1280x1024x24"), QCoreApplication::applicationFilePath(),
                   QStringLiteral("--gtest_filter=MainWindow.ClickedTabsLeaveNoDiscInTheWindowsCorner")});
    ASSERT_TRUE(process.waitForStarted(10000));
    bool const ended = process.waitForFinished(240000);
    QString const output = QString::fromLocal8Bit(process.readAll());
    ASSERT_TRUE(ended) << output.right(3000).toStdString();
    EXPECT_EQ(process.exitCode(), 0) << output.right(3000).toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[       OK ] MainWindow.ClickedTabsLeaveNoDiscInTheWindowsCorner")))
        << output.right(3000).toStdString();
}

// A host that takes the TCP connection but never answers: the connect sequence waits with
// the busy overlay up, whose Cancel ends the attempt at once.
TEST_F(MainWindow, ConnectingShowsCancelWhichEndsTheAttempt)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress(QStringLiteral("127.0.0.1")), 51321)) << silent.errorString().toStdString();
    ASSERT_TRUE(Type(QStringLiteral("connectByIPField"), QStringLiteral("127.0.0.1")));
    ASSERT_TRUE(Click(QStringLiteral("connectByIPButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("loginDialog"), UI_WAIT_MS));
    ASSERT_TRUE(Click(QStringLiteral("loginOkButton")));
    ASSERT_TRUE(WaitShown(QStringLiteral("cancelConnectButton"), UI_WAIT_MS));
    EXPECT_TRUE(SM().connectingToUnit());
    EXPECT_TRUE(Text("statusBarConnectionText").startsWith(QStringLiteral("Connecting to 127.0.0.1\n(")));
    Screenshot(QStringLiteral("main_window_connecting"));
    ASSERT_TRUE(Click(QStringLiteral("cancelConnectButton")));
    EXPECT_TRUE(WaitFor([&] { return SM().ConnectionState() == cSystemManager::NOT_CONNECTED && !SM().isBusy(); }, UI_WAIT_MS));
    EXPECT_TRUE(WaitGone(QStringLiteral("busyOverlay"), UI_WAIT_MS));
    EXPECT_EQ(Text("statusBarConnectionText"), QStringLiteral("Not Connected"));
    EXPECT_TRUE(Shown("connectPage"));
}

}  // namespace test_main_window
