// The main window driven by mouse and keyboard: an offline unit of each type run from the
// connect page, its connection progress behind the busy overlay, the unit page, every main
// page (a screenshot of each), the disconnect and the connect page again.
#include "E2EMainWindow.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <vector>

namespace test_e2e_offline {

namespace {

struct sOfflineCase {
    char const* Button;
    char const* Model;
    int Type;
};

void PrintTo(sOfflineCase const& c, std::ostream* os) { *os << c.Model; }

class E2EOffline : public cE2EMainWindow, public ::testing::WithParamInterface<sOfflineCase>
{
};

} // namespace

TEST_P(E2EOffline, RunFromTheConnectPageShowEveryPageAndDisconnect)
{
    sOfflineCase const c = GetParam();
    ASSERT_TRUE(WaitShown("connectPage"));
    EXPECT_EQ(Text("statusBarConnectionText"), "Not Connected");
    Screenshot(QStringLiteral("connect_page"));

    // While connecting: the overlay, and the progress rising to 100 in the status bar.
    std::vector<int> progress;
    QObject guard;   // ends the connection below with this test's body
    QObject::connect(&SM(), &cSystemManager::connectionCompletionPercentChanged, &guard,
                     [&] { progress.push_back(SM().connectionCompletionPercent()); }, Qt::QueuedConnection);
    bool overlaySeen = false;
    QStringList statusTexts;
    ASSERT_TRUE(Click(c.Button));
    bool const connected = WaitFor(
        [&] {
            overlaySeen = overlaySeen || Shown("busyOverlay");
            QString const status = Text("statusBarConnectionText");
            if (statusTexts.isEmpty() || statusTexts.last() != status)
                statusTexts << status;
            return SM().ConnectionState() == cSystemManager::CONNECTED && !SM().isBusy() && Shown("unitStatusPage");
        },
        60000);
    ASSERT_TRUE(connected) << "state " << SM().ConnectionState() << ", status texts: "
                           << statusTexts.join(" | ").toStdString();
    EXPECT_TRUE(overlaySeen);
    EXPECT_TRUE(WaitGone("busyOverlay", UI_WAIT_MS));
    EXPECT_FALSE(Shown("mainDialog")) << Text("mainDialogText").toStdString();
    EXPECT_TRUE(SM().isRunningOffline());
    EXPECT_EQ(SM().connectedUnitType(), c.Type);

    QCoreApplication::processEvents();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << ::testing::PrintToString(progress);
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](int p) { return p > 0 && p < 100; }))
        << ::testing::PrintToString(progress);
    QRegularExpression const connecting(QStringLiteral("^Connecting to .*\\n\\(\\d+%\\)$"));
    EXPECT_TRUE(std::any_of(statusTexts.begin(), statusTexts.end(),
                            [&](QString const& t) { return connecting.match(t).hasMatch(); }))
        << statusTexts.join(" | ").toStdString();

    QString const name = SM().connectedUnitName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_TRUE(name.contains(QLatin1String(c.Model))) << name.toStdString();
    EXPECT_EQ(Text("connectedToText"), QStringLiteral("Connected To '%1'").arg(name));
    EXPECT_EQ(Text("statusBarConnectionText"), QStringLiteral("Connected to %1").arg(name));
    QString const prefix = QString::fromLatin1(c.Model).remove('-').toLower();
    Screenshot(prefix + QStringLiteral("_system_status"));

    // Every main page, by its tab.
    struct sPage {
        char const* Tab;
        char const* Page;
    } const pages[] = {{"tabConfigure", "configurePage"}, {"tabManage", "managePage"},
                       {"tabChannels", "channelsPage"},   {"tabAssign", "assignPage"},
                       {"tabSystem", "systemPage"}};
    for (sPage const& p : pages) {
        SCOPED_TRACE(p.Tab);
        ASSERT_TRUE(Click(p.Tab));
        EXPECT_TRUE(WaitShown(p.Page, UI_WAIT_MS));
        QImage const shot = Screenshot(prefix + QLatin1Char('_') + QString::fromLatin1(p.Page));
        EXPECT_FALSE(shot.isNull());
    }
    EXPECT_TRUE(Shown("unitStatusPage"));

    // The offline unit logs into this program's own log: its pane says so, and the export
    // names the unit as offline and is told complete.
    ASSERT_TRUE(Click("tabSystem"));
    ASSERT_TRUE(Click("systemTabLogs"));
    ASSERT_TRUE(WaitShown("logsPage", UI_WAIT_MS));
    ASSERT_TRUE(Click("logRadio2"));
    EXPECT_TRUE(WaitShown("unitLogOfflineNote", UI_WAIT_MS));
    Screenshot(prefix + QStringLiteral("_unit_log"));
    ASSERT_TRUE(Click("logRadio0"));
    EXPECT_TRUE(WaitGone("unitLogOfflineNote", UI_WAIT_MS));
    QString const exported = TmpDir() + QStringLiteral("/offline events.txt");
    ASSERT_TRUE(SM().writeEventLogs(QUrl::fromLocalFile(exported)));
    EXPECT_EQ(TakeMainDialog(), "Event log export complete");
    QFile exportFile(exported);
    ASSERT_TRUE(exportFile.open(QIODevice::ReadOnly));
    QByteArray const header = exportFile.readLine() + exportFile.readLine();
    EXPECT_TRUE(header.endsWith(QStringLiteral("\nConnected to unit '%1' at offline\n").arg(name).toUtf8())) << header.toStdString();
    ASSERT_TRUE(Click("systemTabFirst"));
    EXPECT_TRUE(WaitShown("unitStatusPage", UI_WAIT_MS));

    // Disconnect by the button (confirming when asked): the connect page is back.
    ASSERT_TRUE(Click("disconnectButton"));
    if (WaitFor([&] { return Shown("disconnectConfirmDialog") || SM().ConnectionState() == cSystemManager::NOT_CONNECTED; }, 5000)
        && Shown("disconnectConfirmDialog"))
        QMetaObject::invokeMethod(Find("disconnectConfirmDialog"), "accept");
    ASSERT_TRUE(WaitFor([&] { return SM().ConnectionState() == cSystemManager::NOT_CONNECTED; }, 10000));
    EXPECT_TRUE(WaitShown("connectPage", UI_WAIT_MS));
    EXPECT_FALSE(SM().isRunningOffline());
    EXPECT_TRUE(WaitFor([&] { return Text("statusBarConnectionText") == "Not Connected"; }, UI_WAIT_MS))
        << Text("statusBarConnectionText").toStdString();
    // Leaving an offline unit is no news: no dialog but the one the unit's close raises.
    if (Shown("mainDialog"))
        EXPECT_EQ(Text("mainDialogText"), QStringLiteral("Disconnected from %1").arg(name));
    Screenshot(prefix + QStringLiteral("_connect_page_after"));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Types, E2EOffline,
                         ::testing::Values(sOfflineCase{"runOfflineZRX64Button", "ZRX-64", 1},
                                           sOfflineCase{"runOfflineZRX32Button", "ZRX-32", 2},
                                           sOfflineCase{"runOfflineZRX16Button", "ZRX-16", 3}),
                         [](::testing::TestParamInfo<sOfflineCase> const& info) {
                             return std::string(info.param.Model).erase(3, 1);
                         });

}  // namespace test_e2e_offline
