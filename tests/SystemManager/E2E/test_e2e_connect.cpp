// The main window driven by mouse and keyboard against other processes on loopback: a unit
// hosted by another process (the unit runtime alone, or a copy of the application emulating
// it) reached by its address through the login dialog (a wrong password refused, the blank
// one accepted, the host then killed); a unit announced on the
// discovery port listed on the connect page and dropped once it falls silent; and a second
// running copy of the application that emulates one offline unit type, which this copy then
// cannot run (but can run another type, and can run that one once the other copy has died).
#include "E2EMainWindow.h"

#include <QFile>
#include <QUrl>
#include "HelperProcess.h"

#include <QProcessEnvironment>
#include <QRegularExpression>

namespace test_e2e_connect {

namespace {

class E2EConnect : public cE2EMainWindow
{
protected:
    // The test's environment (home, XDG folders, temporary folder) for a helper program.
    static QProcessEnvironment Environment() { return QProcessEnvironment::systemEnvironment(); }

    bool Connected() const
    {
        return SM().ConnectionState() == cSystemManager::CONNECTED && !SM().isBusy() && Shown("unitStatusPage");
    }
    bool NotConnected() const { return SM().ConnectionState() == cSystemManager::NOT_CONNECTED && !SM().isBusy(); }
    cSystemManager const& SM() const { return *mSystemManager; }
    using cE2EMainWindow::SM;

    // Types the address on the connect page and asks to connect; true when the login dialog
    // for it opened.
    bool OpenLoginByAddress(QString const& address)
    {
        return WaitShown("connectPage") && Type("connectByIPField", address) && Click("connectByIPButton")
               && WaitShown("loginDialog", 15000);
    }
    bool LogIn(QString const& password)
    {
        return Type("loginPasswordField", password) && Click("loginOkButton");
    }
};

// A unit on 127.0.0.1 in another process: the unit runtime alone, or a running copy of the
// application that emulates it (whose listener lets other programs in like hardware).
struct sHost {
    char const* Label;
    char const* Program;
    char const* Ready;
};
void PrintTo(sHost const& h, std::ostream* os) { *os << h.Label; }

class E2EConnectByAddress : public E2EConnect, public ::testing::WithParamInterface<sHost>
{
};

// True when the item lies inside (in the item tree) an item of that name.
bool Inside(QQuickItem* item, QString const& ancestor)
{
    for (QQuickItem* p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (p->objectName() == ancestor)
            return true;
    }
    return false;
}

} // namespace

TEST_P(E2EConnectByAddress, WrongPasswordRefusedBlankAcceptedAndTheHostsDeathTold)
{
    sHost const host = GetParam();
    cHelperProcess unit(QLatin1String(host.Program), {QStringLiteral("1")}, Environment());
    ASSERT_FALSE(WaitLine(unit, QLatin1String(host.Ready), 60000).isEmpty()) << unit.Lines().join('\n').toStdString();

    // A wrong password: refused with the unit page's message, nothing stays connected.
    ASSERT_TRUE(OpenLoginByAddress(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(ShowsText("loginDialog", "Connect to 127.0.0.1"));
    Screenshot(QStringLiteral("login_dialog_") + QLatin1String(host.Label));
    ASSERT_TRUE(LogIn(QStringLiteral("wrong")));
    EXPECT_EQ(TakeMainDialog(), "Unable to connect to 127.0.0.1 (invalid Admin password)");
    EXPECT_TRUE(WaitFor([&] { return NotConnected(); }, UI_WAIT_MS));
    EXPECT_TRUE(WaitShown("connectPage", UI_WAIT_MS));

    // The blank one, the offline unit's default: accepted, the unit page opens.
    ASSERT_TRUE(OpenLoginByAddress(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(Find("loginPasswordField")->property("text").toString(), "");   // cleared on opening
    ASSERT_TRUE(LogIn(QString()));
    ASSERT_TRUE(WaitFor([&] { return Connected(); }, 40000))
        << "state " << SM().ConnectionState() << ", progress " << SM().connectionCompletionPercent() << "; " << Text("mainDialogText").toStdString();
    QString const name = SM().connectedUnitName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_FALSE(SM().isRunningOffline());
    EXPECT_EQ(Text("connectedToText"), QStringLiteral("Connected To '%1'").arg(name));
    EXPECT_EQ(SM().connectedUnitNameOrAddress(), "127.0.0.1");
    Screenshot(QStringLiteral("by_address_system_status_") + QLatin1String(host.Label));
    // The log export names the address the unit was reached at, not the one in its settings.
    QString const exported = TmpDir() + QStringLiteral("/events.txt");
    ASSERT_TRUE(SM().writeEventLogs(QUrl::fromLocalFile(exported)));
    EXPECT_EQ(TakeMainDialog(), "Event log export complete");
    QFile exportFile(exported);
    ASSERT_TRUE(exportFile.open(QIODevice::ReadOnly));
    exportFile.readLine();
    EXPECT_EQ(QString::fromUtf8(exportFile.readLine()), QStringLiteral("Connected to unit '%1' at 127.0.0.1\n").arg(name));

    // The host dies: the user is told, every backend goes and the connect page is back.
    unit.Kill();
    QString const told = TakeMainDialog(20000);
    EXPECT_TRUE(told == QStringLiteral("Disconnected from %1").arg(name) || told == QStringLiteral("Lost connection to %1").arg(name))
        << told.toStdString();
    EXPECT_TRUE(WaitFor([&] { return NotConnected(); }, UI_WAIT_MS));
    EXPECT_TRUE(WaitShown("connectPage", UI_WAIT_MS));
    EXPECT_EQ(SM().inputChannelBackendsModel()->rowCount(), 0);
    EXPECT_TRUE(WaitFor([&] { return Text("statusBarConnectionText") == "Not Connected"; }, UI_WAIT_MS));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Hosts, E2EConnectByAddress,
                         ::testing::Values(sHost{"UnitRuntime", "offline_unit", "^READY"},
                                           sHost{"ApplicationCopy", "app_offline_instance", "^CONNECTED "}),
                         [](::testing::TestParamInfo<sHost> const& info) { return std::string(info.param.Label); });

// The unit's network settings page, as a user fills it in: a name with spaces reaches the
// unit, and with the restart note shown the buttons stay inside the popup.
TEST_F(E2EConnect, ANameTypedWithSpacesReachesTheUnit)
{
    cHelperProcess unit(QStringLiteral("offline_unit"), {QStringLiteral("3")}, Environment());
    ASSERT_FALSE(WaitLine(unit, QStringLiteral("^READY"), 60000).isEmpty()) << unit.Lines().join('\n').toStdString();
    ASSERT_TRUE(OpenLoginByAddress(QStringLiteral("127.0.0.1")));
    ASSERT_TRUE(LogIn(QString()));
    ASSERT_TRUE(WaitFor([&] { return Connected(); }, 40000)) << Text("mainDialogText").toStdString();

    ASSERT_TRUE(Click("tabConfigure"));
    ASSERT_TRUE(Click("networkButton"));
    ASSERT_TRUE(WaitShown("networkConfigPopup", UI_WAIT_MS));
    ASSERT_TRUE(Type("unitNameField", "Main Hall 2")) << Text("unitNameField").toStdString();
    ASSERT_TRUE(WaitShown("restartNoteText", UI_WAIT_MS));
    Screenshot(QStringLiteral("network_config_note"));
    QQuickItem* popup = nullptr;
    for (QObject* o = Find("networkConfigOkCancel"); o && !popup; o = o->parent())
        if (o->objectName() == QLatin1String("networkConfigPopup"))
            popup = qobject_cast<QQuickItem*>(o->property("background").value<QObject*>());
    ASSERT_NE(popup, nullptr);
    QQuickItem* buttons = Item("networkConfigOkCancel");
    QRectF const frame = popup->mapRectToScene(QRectF(0, 0, popup->width(), popup->height()));
    EXPECT_TRUE(frame.contains(buttons->mapRectToScene(QRectF(0, 0, buttons->width(), buttons->height()))));

    ASSERT_TRUE(Click("okButton"));
    EXPECT_TRUE(WaitGone("networkConfigPopup", UI_WAIT_MS));

    // The unit answers with its new name at the next connection.
    SM().disconnectFromUnit();
    ASSERT_TRUE(WaitFor([&] { return NotConnected(); }, 10000));
    TakeMainDialog(3000);
    ASSERT_TRUE(OpenLoginByAddress(QStringLiteral("127.0.0.1")));
    ASSERT_TRUE(LogIn(QString()));
    ASSERT_TRUE(WaitFor([&] { return Connected(); }, 40000)) << Text("mainDialogText").toStdString();
    EXPECT_EQ(SM().connectedUnitName(), "Main Hall 2");
}

TEST_F(E2EConnect, AnnouncedUnitIsListedOpensTheLoginAndLeavesWhenSilent)
{
    ASSERT_TRUE(WaitShown("connectPage"));
    EXPECT_TRUE(Shown("noDetectedUnitsText"));
    cHelperProcess announcer(QStringLiteral("unit_announcer"),
                             {QStringLiteral("--interval-ms"), QStringLiteral("200"), QStringLiteral("--seconds"),
                              QStringLiteral("6"), QStringLiteral("Hall")},
                             Environment());
    ASSERT_TRUE(WaitShown("unitButton_Hall", UI_WAIT_MS));
    EXPECT_TRUE(Inside(Item("unitButton_Hall"), QStringLiteral("detectedUnitsGrid")));
    EXPECT_FALSE(Shown("noDetectedUnitsText"));
    Screenshot(QStringLiteral("connect_page_detected_unit"));

    // A click on it asks for the password of that unit; cancelled, nothing happens.
    ASSERT_TRUE(Click("unitButton_Hall"));
    ASSERT_TRUE(WaitShown("loginDialog", 15000));
    EXPECT_TRUE(ShowsText("loginDialog", "Connect to Hall"));
    ASSERT_TRUE(Click("loginCancelButton"));
    EXPECT_TRUE(WaitGone("loginDialog", UI_WAIT_MS));
    EXPECT_EQ(SM().ConnectionState(), cSystemManager::NOT_CONNECTED);

    // Silence (the announcer ends by itself): the unit ages out of the list.
    ASSERT_TRUE(announcer.Process().waitForFinished(10000));
    EXPECT_TRUE(WaitGone("unitButton_Hall", 10000));
    EXPECT_TRUE(WaitShown("noDetectedUnitsText", UI_WAIT_MS));
}

TEST_F(E2EConnect, SecondCopyCannotRunTheTypeTheFirstRunsButAnother)
{
    // The first copy, a process of its own, emulates a ZRX-32.
    auto first = std::make_unique<cHelperProcess>(QStringLiteral("app_offline_instance"), QStringList{"2"}, Environment());
    ASSERT_FALSE(WaitLine(*first, QStringLiteral("^CONNECTED "), 60000).isEmpty())
        << first->Lines().join('\n').toStdString();

    // This copy cannot, and is told so without leaving the connect page.
    ASSERT_TRUE(WaitShown("connectPage"));
    ASSERT_TRUE(Click("runOfflineZRX32Button"));
    if (WaitShown("mainDialog", 5000))
        Screenshot(QStringLiteral("second_copy_refused"));
    EXPECT_EQ(TakeMainDialog(5000), "Unable to run offline unit of type ZRX-32\n"
                                    "Another instance of that offline unit type is already running.");
    EXPECT_TRUE(NotConnected());
    EXPECT_TRUE(Shown("connectPage"));

    // Another type it can.
    ASSERT_TRUE(Click("runOfflineZRX16Button"));
    ASSERT_TRUE(WaitFor([&] { return Connected(); }, 60000)) << Text("mainDialogText").toStdString();
    EXPECT_TRUE(SM().isRunningOffline());
    EXPECT_EQ(SM().connectedUnitType(), 3);
    ASSERT_TRUE(Click("disconnectButton"));
    ASSERT_TRUE(WaitFor([&] { return NotConnected(); }, 10000));
    if (WaitShown("mainDialog", 2000))
        TakeMainDialog();

    // The first copy dies without letting go of its lock: that no longer blocks the type.
    first->Kill();
    first.reset();
    ASSERT_TRUE(WaitShown("connectPage"));
    ASSERT_TRUE(Click("runOfflineZRX32Button"));
    ASSERT_TRUE(WaitFor([&] { return Connected() || Shown("mainDialog"); }, 60000));
    EXPECT_TRUE(Connected()) << Text("mainDialogText").toStdString();
    EXPECT_EQ(SM().connectedUnitType(), 2);
}

}  // namespace test_e2e_connect
