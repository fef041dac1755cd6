// The help window and the virtual front panel through the real main window: the status bar's
// help button opens the help on the page of the tab shown; the Controllers tab opens the front
// panel of an offline ZRX-16 and then of a ZRX-32, with their soft keys, the unit's own LCD and
// LEDs, keys pressed with the mouse reaching the unit's keys and pages, and the window's close
// taking the backend down.
#include "E2EMainWindow.h"
#include "RecordingNetObject.h"

#include "SystemManager/UtilityPages/HelpViewer.h"
#include "Common/SoftControlSetting.h"
#include "TWNet/Core/AudioDriver.h"
#include "TWNet/Core/Syscall.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanel.h"
#include "UnitFirmware/Core/FrontPanel/PanelImage.h"
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/VBBoxTovemark.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace test_e2e_front_panel {

namespace {

class E2EFrontPanel : public cE2EMainWindow
{
protected:
    static cHelpViewer* ShownHelp()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* viewer = qobject_cast<cHelpViewer*>(w); viewer && viewer->isVisible())
                return viewer;
        return nullptr;
    }
    static QQuickWindow* PanelWindow()
    {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->objectName() == QLatin1String("frontPanelWindow") && w->isVisible())
                return qobject_cast<QQuickWindow*>(w);
        return nullptr;
    }
    cFrontPanel* UnitPanel() { return static_cast<cVBBoxTovemark*>(SM().OfflineUnit())->GetFrontPanel(); }
    UBYTE UnitScreenMode()
    {
        cSyscallMessagesPollLocker lock;
        return UnitPanel()->GetScreenMode();
    }
    UBYTE UnitScreenOwner()
    {
        cSyscallMessagesPollLocker lock;
        return UnitPanel()->GetScreenOwner();
    }
    // A record given to the unit's front panel as the application's setting editor gives it.
    void SetUnitRecord(UWORD method, cSoftControlSetting const& setting)
    {
        cSyscallMessagesPollLocker lock;
        cTWNetMessage m;
        setting.SetLengthAndPackMessage(m);
        m.mConnectionId = LOCAL_CONNECTION_ID;
        m.mDestination = UnitPanel()->GetHandle();
        m.mSource = INVALID_HANDLE;
        m.mMethod = method;
        SyscallSendMessage(m);
    }
    // Whether the page's LCD shows what the unit's LCD shows now.
    bool ScreenIsTheUnits()
    {
        QImage const shown = SM().frontPanelBackend()->screen();
        if (shown.isNull() || shown.size() != QSize(160, 128))
            return false;
        cSyscallMessagesPollLocker lock;
        cPanelImage const& unit = UnitPanel()->GetScreenCopy();
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 160; ++x)
                if (shown.pixel(x, y) != QRgb(unit.Pixel(x, y)))
                    return false;
        return true;
    }
    // Opens the front panel from the Controllers tab; the window once it is shown.
    QQuickWindow* OpenFrontPanel()
    {
        if (!Click("tabConfigure") || !Click("configureTabControllers") || !WaitShown("openFrontPanelButton"))
            return nullptr;
        Screenshot(QStringLiteral("front_panel_controllers_tab"));
        if (!Click("openFrontPanelButton"))
            return nullptr;
        QQuickWindow* window = nullptr;
        WaitFor([&] { return (window = PanelWindow()) && window->isExposed() && SM().frontPanelBackend(); }, 10000);
        return window;
    }
};

} // namespace

TEST_F(E2EFrontPanel, TheStatusBarsHelpButtonOpensTheHelpOfThePageShown)
{
    ASSERT_TRUE(WaitShown("connectPage"));
    EXPECT_EQ(ShownHelp(), nullptr);
    ASSERT_TRUE(Click("statusBarHelpButton"));
    cHelpViewer* help = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (help = ShownHelp()) != nullptr; }, UI_WAIT_MS));
    EXPECT_EQ(help->windowTitle(), "ZRX HELP");
    EXPECT_EQ(help->CurrentSource().toString(), "System.htm#System");
    EXPECT_TRUE(help->Browser()->toPlainText().contains("Run Offline"));
    QPixmap const shot = help->grab();
    EXPECT_FALSE(shot.isNull());
    shot.save(ScreenshotDir() + QStringLiteral("/help_window_system.png"));
    EXPECT_FALSE(Shown("mainDialog"));   // nothing to tell: the help is installed

    // Closed, it comes back on the next request with the page it showed.
    help->close();
    EXPECT_EQ(ShownHelp(), nullptr);
    ASSERT_TRUE(Click("helpButton"));
    ASSERT_TRUE(WaitFor([&] { return ShownHelp() == help; }, UI_WAIT_MS));
    EXPECT_EQ(help->CurrentSource().toString(), "System.htm#System");
}

TEST_F(E2EFrontPanel, TheFrontPanelOfTheSmallerUnitsShowsTheirKeysAndScreenAndPressesTheUnitsKeys)
{
    struct sCase {
        char const* button;
        char const* shot;
        int softKeys;
        QSize panel;
    } const cases[] = {{"runOfflineZRX16Button", "front_panel_zrx16", 4, QSize(720, 200)},
                       {"runOfflineZRX32Button", "front_panel_zrx32", 8, QSize(1000, 200)}};
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.shot);
        ASSERT_TRUE(RunOffline(QString::fromLatin1(c.button)));
        QQuickWindow* window = OpenFrontPanel();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->title(), "Front Panel");
        EXPECT_EQ(window->size(), c.panel);   // the picture's size, fixed
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        EXPECT_TRUE(Shown(In(window, "frontPanelContent")));
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(Shown(In(window, QStringLiteral("frontPanelSoftKey%1").arg(k))), k < c.softKeys) << k;

        // The unit's screen shows in the LCD, once the page's links are made: the splash, then
        // the screens the unit's Down and Up keys show when they are pressed on the picture.
        ASSERT_TRUE(WaitForBuilder());
        EXPECT_TRUE(WaitFor([&] { return ScreenIsTheUnits(); }, 10000));
        struct sKey {
            char const* item;
            UBYTE mode;
        } const keys[] = {{"frontPanelDownButton", cFrontPanel::MODE_VERSIONS},
                          {"frontPanelUpButton", cFrontPanel::MODE_HOME},
                          {"frontPanelDownButton", cFrontPanel::MODE_VERSIONS}};
        for (sKey const& k : keys) {
            SCOPED_TRACE(k.item);
            QQuickItem* item = In(window, k.item);
            // Held until the unit has it: the page sends a key's state as it polls, so a press
            // let go before its next poll never leaves the page. (The keys alternate: a second
            // click on the same spot at once would be a double click.)
            ASSERT_TRUE(PressKey(window, item, true));
            EXPECT_TRUE(WaitFor([&] { return UnitScreenMode() == k.mode; }, 10000)) << int(UnitScreenMode());
            ASSERT_TRUE(PressKey(window, item, false));
            EXPECT_TRUE(WaitFor([&] { return ScreenIsTheUnits(); }, 10000));
        }

        // The last soft key opens the unit's preset page; its LED is the unit's, green.
        int const slot = c.softKeys - 1;
        cSoftControlSetting preset, green;
        preset.SetSceneSelect(0, 9);
        green.SetStaticLED(RGB_LED_GREEN);
        SetUnitRecord(UWORD(cFrontPanel::METHOD_FIRST_PRESS_SETTING + slot), preset);
        SetUnitRecord(UWORD(cFrontPanel::METHOD_FIRST_LED_SETTING + slot), green);
        QQuickItem* key = In(window, QStringLiteral("frontPanelSoftKey%1").arg(slot));
        EXPECT_TRUE(WaitFor([&] { return key->property("lit").toBool(); }, 10000));
        EXPECT_EQ(SM().frontPanelBackend()->leds()->at(slot)->GetIntegerValue(), int(RGB_LED_GREEN));
        ASSERT_TRUE(PressKey(window, key, true));
        EXPECT_EQ(key->property("borderWidth").toInt(), 3);
        EXPECT_TRUE(WaitFor([&] { return UnitScreenOwner() == slot; }, 10000));
        ASSERT_TRUE(PressKey(window, key, false));
        EXPECT_EQ(key->property("borderWidth").toInt(), 1);
        EXPECT_EQ(UnitScreenMode(), cFrontPanel::MODE_PAGE);
        EXPECT_TRUE(WaitFor([&] { return ScreenIsTheUnits(); }, 10000));
        SaveWindow(window, QString::fromLatin1(c.shot));

        // Closing the window takes the backend down; the main window stays as it was.
        window->close();
        EXPECT_TRUE(WaitFor([&] { return !SM().frontPanelBackend() && !PanelWindow(); }, UI_WAIT_MS));
        // The page destroys the window later, as the program's event loop would; a wait that
        // only processes events never reaches that, and the window would be torn down at some
        // later point of the case, after the pages it was made beside.
        {
            QPointer<QQuickWindow> closed(window);
            EXPECT_TRUE(WaitFor([&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return closed.isNull();
            }, UI_WAIT_MS));
        }
        EXPECT_TRUE(Shown("openFrontPanelButton"));

        SM().disconnectFromUnit();
        ASSERT_TRUE(WaitFor([&] { return SM().ConnectionState() == cSystemManager::NOT_CONNECTED; }, 20000));
        // The dialog that tells of the disconnection would keep the next click from the connect page.
        if (WaitShown("mainDialog", 10000))
            ASSERT_TRUE(Click("mainDialogOkButton") && WaitGone("mainDialog", UI_WAIT_MS));
        ASSERT_TRUE(WaitShown("connectPage"));
    }
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

// A click with no time between press and release, quicker than the page's poll of its keys:
// the unit's key goes down and then up, and the unit acts on the press. The key states are
// seen on the unit's own key object, which passes each one on to what links to it.
TEST_F(E2EFrontPanel, AQuickClickOnAFrontPanelKeyPressesAndReleasesTheUnitsKey)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX16Button")));
    QQuickWindow* window = OpenFrontPanel();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitForBuilder());
    std::unique_ptr<cRecordingNetObject> keyStates;
    {
        cSyscallMessagesPollLocker lock;
        keyStates = std::make_unique<cRecordingNetObject>("Down Key States", 1);
        cAudioDriver::QueueLink("Unit Front Panel Down Switch", cSwitchBaseDriver::VALUE_PARAMETER,
                                "Down Key States", PARAMETER_BASE, false, false, false);
    }
    ASSERT_TRUE(WaitForBuilder());
    auto states = [&] {
        QVector<int> out;
        for (sRecordedMessage const& m : keyStates->ReceivedWithMethod(PARAMETER_BASE))
            out << (m.data.isEmpty() ? -1 : int(UBYTE(m.data[0])));
        return out;
    };
    ASSERT_TRUE(WaitFor([&] { return ScreenIsTheUnits(); }, 10000));
    ASSERT_EQ(UnitScreenMode(), cFrontPanel::MODE_HOME);
    ASSERT_TRUE(ClickItem(In(window, "frontPanelDownButton")));
    // Down, then up (the unit's key object also reports its own panel's idle key, once more up).
    EXPECT_TRUE(WaitFor([&] { return states().size() >= 2; }, 10000));
    EXPECT_EQ(states().mid(0, 2), (QVector<int>{1, 0})) << states().size();
    EXPECT_EQ(states().count(1), 1);
    EXPECT_TRUE(WaitFor([&] { return UnitScreenMode() == cFrontPanel::MODE_VERSIONS; }, 10000))
        << int(UnitScreenMode());
    EXPECT_TRUE(WaitFor([&] { return ScreenIsTheUnits(); }, 10000));
    SaveWindow(window, QStringLiteral("front_panel_zrx16_quick_click"));

    // The window follows its picture both ways, the smaller one after the larger included.
    QQuickItem* picture = In(window, "frontPanelImage");
    ASSERT_NE(picture, nullptr);
    picture->setProperty("source", QStringLiteral("qrc:/ZRX32FrontPanel.png"));
    EXPECT_TRUE(WaitFor([&] { return window->size() == QSize(1000, 200); }, UI_WAIT_MS)) << window->width();
    picture->setProperty("source", QStringLiteral("qrc:/ZRX16FrontPanel.png"));
    EXPECT_TRUE(WaitFor([&] { return window->size() == QSize(720, 200); }, UI_WAIT_MS)) << window->width();
    EXPECT_EQ(window->minimumSize(), QSize(720, 200));
    EXPECT_EQ(window->maximumSize(), QSize(720, 200));

    window->close();
    EXPECT_TRUE(WaitFor([&] { return !SM().frontPanelBackend() && !PanelWindow(); }, UI_WAIT_MS));
    cSyscallMessagesPollLocker lock;
    keyStates.reset();
}

} // namespace test_e2e_front_panel
