// The help window and the virtual front panel through the real main window: the status bar's
// help button opens the help on the page of the tab shown; the Controllers tab opens the front
// panel of an offline ZRX-16 and then of a ZRX-32, with their soft keys, the unit's LCD, keys
// pressed with the mouse reaching the unit, and the window's close taking the backend down.
#include "E2EMainWindow.h"

#include "SystemManager/UtilityPages/HelpViewer.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanel.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/VBBoxTovemark.h"

#include <QApplication>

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
    QByteArray UnitSoftKey(int k)
    {
        cSyscallMessagesPollLocker lock;
        return UnitPanel()->GetParameterValue(UWORD(2 + k));
    }
    // The unit draws a picture on its LCD: bands of colour, one message for the whole screen
    // in two parts as the unit sends it.
    void UnitDrawsItsScreen()
    {
        for (int part = 0; part < 2; ++part) {
            QByteArray m;
            m.append(char(0)).append(char(64 * part)).append(char(160)).append(char(64));
            for (int c = 0; c < 160; ++c)
                for (int r = 0; r < 64; ++r) {
                    int const row = 64 * part + r;
                    m.append(char(row * 2)).append(char(c + 60)).append(char(c < 80 ? 200 : 40));
                }
            cSyscallMessagesPollLocker lock;
            UnitPanel()->SetParameterValue(UWORD(19 + part), m, true);
        }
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
    bool PressKey(QQuickWindow* window, QQuickItem* key, bool down)
    {
        if (!key || !Shown(key))
            return false;
        QPoint const at = key->mapToScene(QPointF(key->width() / 2, key->height() / 2)).toPoint();
        if (down)
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
        else
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        return true;
    }
    void SavePanel(QQuickWindow* window, QString const& name)
    {
        WaitFor([] { return false; }, 200);
        QImage image = window->grabWindow();
        if (image.isNull() && window->screen())
            image = window->screen()->grabWindow(window->winId()).toImage();
        EXPECT_FALSE(image.isNull());
        image.save(ScreenshotDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

} // namespace

TEST_F(E2EFrontPanel, TheStatusBarsHelpButtonOpensTheHelpOfThePageShown)
{
    ASSERT_TRUE(WaitShown("connectPage"));
    EXPECT_EQ(ShownHelp(), nullptr);
    ASSERT_TRUE(Click("statusBarHelpButton"));
    cHelpViewer* help = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (help = ShownHelp()) != nullptr; }, 5000));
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
    ASSERT_TRUE(WaitFor([&] { return ShownHelp() == help; }, 5000));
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

        // The unit's screen shows in the LCD, once the page's links are made.
        ASSERT_TRUE(WaitForBuilder());
        UnitDrawsItsScreen();
        ASSERT_TRUE(WaitFor(
            [&] {
                QImage const screen = SM().frontPanelBackend()->screen();
                return !screen.isNull() && screen.pixel(0, 0) == qRgb(0, 60, 200) &&
                       screen.pixel(159, 127) == qRgb(254, 219, 40);
            },
            10000));

        // A soft key pressed with the mouse presses the unit's key while it is held, its border
        // thicker meanwhile; the LED colour of the key shows in it.
        QQuickItem* key = In(window, QStringLiteral("frontPanelSoftKey%1").arg(c.softKeys - 1));
        ASSERT_TRUE(PressKey(window, key, true));
        EXPECT_TRUE(WaitFor([&] { return UnitSoftKey(c.softKeys) == QByteArray(1, char(1)); }, 10000));
        EXPECT_EQ(key->property("borderWidth").toInt(), 3);
        SM().frontPanelBackend()->leds()->at(c.softKeys - 1)->SetValue(2);   // as the unit's LED reports
        EXPECT_TRUE(WaitFor([&] { return key->property("lit").toBool(); }, 5000));
        SavePanel(window, QString::fromLatin1(c.shot));
        ASSERT_TRUE(PressKey(window, key, false));
        EXPECT_TRUE(WaitFor([&] { return UnitSoftKey(c.softKeys) == QByteArray(1, char(0)); }, 10000));
        EXPECT_EQ(key->property("borderWidth").toInt(), 1);
        // The Up key is pressed as long as it is held.
        QQuickItem* up = In(window, "frontPanelUpButton");
        ASSERT_TRUE(PressKey(window, up, true));
        EXPECT_TRUE(SM().frontPanelBackend()->upSwitchDriver()->GetValue());
        ASSERT_TRUE(PressKey(window, up, false));
        EXPECT_FALSE(SM().frontPanelBackend()->upSwitchDriver()->GetValue());

        // Closing the window takes the backend down; the main window stays as it was.
        window->close();
        EXPECT_TRUE(WaitFor([&] { return !SM().frontPanelBackend() && !PanelWindow(); }, 5000));
        EXPECT_TRUE(Shown("openFrontPanelButton"));

        SM().disconnectFromUnit();
        ASSERT_TRUE(WaitFor([&] { return SM().ConnectionState() == cSystemManager::NOT_CONNECTED; }, 20000));
        // The dialog that tells of the disconnection would keep the next click from the connect page.
        if (WaitShown("mainDialog", 10000))
            ASSERT_TRUE(Click("mainDialogOkButton") && WaitGone("mainDialog", 5000));
        ASSERT_TRUE(WaitShown("connectPage"));
    }
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

} // namespace test_e2e_front_panel
