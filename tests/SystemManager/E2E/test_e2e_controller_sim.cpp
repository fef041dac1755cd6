// The controller simulator through the real main window against an offline ZRX-32: the
// Controllers tab's button opens the simulator window of the unit's first RP6 slot, sized to
// the controller, and raises it when asked again; a key
// pressed with the mouse mutes the input its record names on the unit and its lamp lights;
// the strip's screen shows the unit's mute button and texts; a layer key changes the layer;
// closing the window closes the simulator and its objects leave the registry, and so does a
// disconnection with the window still open.
#include "E2EMainWindow.h"
#include "SoftControlRecords.h"

#include "Common/SoftControlSetting.h"
#include "SystemManager/IPController/IPCPopoutManager.h"
#include "SystemManager/IPController/QtSignalSlotLCDScreenDriver.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrLCDScreenManager.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManager.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrSoftCCSettingManager.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"

#include <QPointer>
#include <QQmlContext>
#include <QQmlComponent>
#include <QQmlExpression>

#include <gtest/gtest.h>

namespace test_e2e_controller_sim {

namespace {

constexpr auto InputMute = nSoftControlRecords::InputMuteToggle;

class E2EControllerSim : public cE2EMainWindow
{
protected:
    static QQuickWindow* SimWindow(QString const& title)
    {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->title() == title && w->isVisible())
                return qobject_cast<QQuickWindow*>(w);
        return nullptr;
    }
    cIPCtlrManager* Manager(char const* name)
    {
        cSyscallMessagesPollLocker lock;
        UWORD const handle = gRegistryRouter->FindHandle(name);
        return handle == INVALID_HANDLE ? nullptr : dynamic_cast<cIPCtlrManager*>(gRegistryRouter->GetObject(handle));
    }
    static bool IsRegistered(char const* name)
    {
        cSyscallMessagesPollLocker lock;
        return gRegistryRouter->FindHandle(name) != INVALID_HANDLE;
    }
    // What the controller page does: asks the popout manager for the slot's simulator and has
    // the main window open it (or raise its window).
    QVariant Evaluate(QString const& script)
    {
        QObject* root = mEngine->rootObjects().value(0);
        // The main window's own context, where its ids are known.
        QQmlContext* context = root ? QQmlEngine::contextForObject(root) : nullptr;
        QQmlExpression expression(context ? context : mEngine->rootContext(), root, script);
        QVariant const result = expression.evaluate();
        EXPECT_FALSE(expression.hasError()) << expression.error().toString().toStdString();
        return result;
    }
};

} // namespace

TEST_F(E2EControllerSim, ASimulatedKeyPressedWithTheMouseMutesTheUnitsInputAndLightsItsLamp)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX32Button")));
    cIPCtlrManager* manager = Manager("RP6 Manager 01");
    ASSERT_NE(manager, nullptr);
    cParamHubBoolDriver* muted = Mirror("Mixer", 33504)->BoolDriverForParam(UWORD(cMixer::INPUT_MUTE + 3));
    ASSERT_TRUE(WaitForBuilder());
    {
        cSyscallMessagesPollLocker lock;
        // Key 2 (upper, strip 2) mutes input 4; layer key 2 brings layer 2 in.
        manager->NewSoftSwitchPressSetting(0, 1, InputMute(3));
        manager->NewSoftLEDSetting(0, 1, InputMute(3));
        manager->NewSoftSwitchPressSetting(0, 13, nSoftControlRecords::LayerKey(1));
        manager->ScreenManager(1)->SetLCDChannelColour(2);
        manager->ScreenManager(1)->SetMidAreaText1("Lectern");
        manager->ScreenManager(1)->SetMidAreaText2("-12.5dB");
    }

    ASSERT_FALSE(muted->value());
    QString const title = QStringLiteral("RP6 Slot 1");
    ASSERT_TRUE(Click("tabConfigure"));
    ASSERT_TRUE(Click("configureTabControllers"));
    ASSERT_TRUE(WaitShown("ipControllersPage"));
    ASSERT_TRUE(Click("ipcTabRP6"));
    ASSERT_TRUE(WaitShown("ipcSlotRow0"));
    ASSERT_TRUE(Click("ipcSlotRow0"));
    ASSERT_TRUE(Click("ipcOpenSimulationButton"));
    QQuickWindow* window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = SimWindow(title)) && window->isExposed(); }, 10000));
    cIPCPopoutManager* popouts = SM().ipcPopoutManager();
    ASSERT_NE(popouts, nullptr);
    ASSERT_EQ(popouts->Simulators().size(), 1);
    QPointer<cIPCSimulatorBackend> sim = popouts->Simulators().first();
    // Asked again, the page raises the window it has: no second simulator or window.
    ASSERT_TRUE(Click("ipcOpenSimulationButton"));
    EXPECT_EQ(popouts->Simulators().size(), 1);
    EXPECT_EQ(Evaluate(QStringLiteral("appRoot.popoutWindows.length")).toInt(), 1);
    EXPECT_EQ(Evaluate(QStringLiteral("appRoot.popoutWindowForSim(systemManager.ipcPopoutManager.addIPSimulator(0, 0))"))
                  .value<QObject*>(),
              window);
    ASSERT_EQ(popouts->Simulators().size(), 1);

    // The window fits the controller, fixed.
    QQuickItem* face = In(window, QStringLiteral("ipcSim"));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(window->width(), int(face->width()) + 20);
    EXPECT_EQ(window->height(), int(face->height()) + 20);
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    QQuickItem* strip = In(window, QStringLiteral("simStrip1"));
    ASSERT_NE(strip, nullptr);
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(Shown(In(window, QStringLiteral("simStrip%1").arg(k)))) << k;
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(Shown(In(window, QStringLiteral("layerKey%1").arg(k)))) << k;
    EXPECT_TRUE(Shown(In(window, QStringLiteral("viewKey"))));
    EXPECT_TRUE(Shown(In(window, QStringLiteral("shiftLabel"))));
    QQuickItem* key = In(strip, QStringLiteral("upperKey"));
    QQuickItem* screen = In(strip, QStringLiteral("stripScreen"));
    ASSERT_TRUE(Shown(key));
    ASSERT_TRUE(Shown(screen));
    // Every control inside the window, none over another in its strip.
    QRectF const inside(QPointF(0, 0), QSizeF(window->width(), window->height()));
    for (char const* name : {"upperKey", "stripScreen", "lowerKey", "shiftRotary", "mainRotary"}) {
        QQuickItem* item = In(strip, QString::fromLatin1(name));
        ASSERT_TRUE(Shown(item)) << name;
        QRectF const r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        EXPECT_TRUE(inside.contains(r)) << name;
    }
    auto sceneRect = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    EXPECT_FALSE(sceneRect(key).intersects(sceneRect(screen)));
    EXPECT_FALSE(sceneRect(screen).intersects(sceneRect(In(strip, QStringLiteral("lowerKey")))));

    // The screen shows the unit's records: the mute key's button and the strip's texts.
    ASSERT_FALSE(sim.isNull());
    cQtSignalSlotLCDScreenDriver* lcd = sim->strips()->at(1)->screenDriver();
    ASSERT_TRUE(WaitFor([&] { return lcd->midAreaText1() == "Lectern" && lcd->northText() == "Mute"; }, 10000));
    EXPECT_EQ(screen->property("driver").value<QObject*>(), lcd);
    EXPECT_FALSE(key->property("lit").toBool());
    SaveWindow(window, QStringLiteral("controller_sim_rp6_unmuted"));

    // Held until the unit has it: the key's state goes out as its object polls.
    ASSERT_TRUE(PressKey(window, key, true));
    EXPECT_TRUE(WaitFor([&] { return muted->value(); }, 10000)) << "input 4 muted on the unit";
    ASSERT_TRUE(PressKey(window, key, false));
    EXPECT_TRUE(WaitFor([&] { return key->property("lit").toBool(); }, 10000)) << "the simulated lamp lit";
    EXPECT_GT(key->property("ledValue").toInt(), 0);
    EXPECT_TRUE(WaitFor([&] { return lcd->northButtonWidgetState(); }, 10000));
    SaveWindow(window, QStringLiteral("controller_sim_rp6_muted"));

    // Layer key 2 brings layer 2, where key 2 has no record: its lamp goes dark.
    QQuickItem* layerKey = In(window, QStringLiteral("layerKey1"));
    ASSERT_TRUE(PressKey(window, layerKey, true));
    EXPECT_TRUE(WaitFor([&] {
        cSyscallMessagesPollLocker lock;
        return manager->CurrentLayer() == 1;
    }, 10000));
    ASSERT_TRUE(PressKey(window, layerKey, false));
    EXPECT_TRUE(WaitFor([&] { return !key->property("lit").toBool(); }, 10000));
    EXPECT_TRUE(muted->value()) << "the input stays muted";

    // Closing the window closes the simulator: none of its objects stay.
    ASSERT_TRUE(IsRegistered("Sim 0IP Controller LCD Screen 02"));
    window->close();
    EXPECT_TRUE(WaitFor([&] { return sim.isNull() && !SimWindow(title); }, 10000));
    EXPECT_TRUE(popouts->Simulators().isEmpty());
    EXPECT_EQ(Evaluate(QStringLiteral("appRoot.popoutWindows.length")).toInt(), 0);
    for (char const* name : {"Sim 0IP Controller LCD Screen 02", "Sim 0IP Controller Soft Switch 02",
                             "Sim 0IP Controller Soft LED 02", "Sim 0IP Controller Soft Switch 14"})
        EXPECT_FALSE(IsRegistered(name)) << name;

    // The other faces: each fits its window, its strips shown, and is looked at.
    struct sFace {
        int type;
        char const* title;
        int strips;
        char const* control;
        char const* shot;
    } const faces[] = {{1, "RP8 Slot 1", 8, "stripFader", "controller_sim_rp8"},
                       {2, "RP1 Slot 1", 1, "mainRotary", "controller_sim_rp1"},
                       {3, "RPGPIO Slot 1", 8, "outputLamp", "controller_sim_rpgpio"},
                       {4, "Unit GPIO", 2, "inputKey", "controller_sim_unit_gpio"}};
    for (sFace const& f : faces) {
        SCOPED_TRACE(f.title);
        Evaluate(QStringLiteral("appRoot.createIPSimPopoutWindow(60, 60, \"%1\", "
                                "systemManager.ipcPopoutManager.addIPSimulator(0, %2))")
                     .arg(QString::fromLatin1(f.title))
                     .arg(f.type));
        QQuickWindow* other = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (other = SimWindow(QString::fromLatin1(f.title))) && other->isExposed(); },
                            10000));
        QRectF const area(QPointF(0, 0), QSizeF(other->width(), other->height()));
        for (int k = 0; k < 8; ++k) {
            QQuickItem* s = In(other, QStringLiteral("simStrip%1").arg(k));
            EXPECT_EQ(Shown(s), k < f.strips) << k;
            if (k >= f.strips)
                continue;
            QQuickItem* control = In(s, QString::fromLatin1(f.control));
            ASSERT_TRUE(Shown(control)) << k;
            EXPECT_TRUE(area.contains(sceneRect(control))) << k;
        }
        SaveWindow(other, QString::fromLatin1(f.shot));
        other->close();
        EXPECT_TRUE(WaitFor([&] { return !SimWindow(QString::fromLatin1(f.title)) && popouts->Simulators().isEmpty(); },
                            10000));
    }

    // Open again, then the unit goes while the window is open: simulator and window go too.
    ASSERT_TRUE(Click("ipcOpenSimulationButton"));
    ASSERT_TRUE(WaitFor([&] { return (window = SimWindow(title)) && window->isExposed(); }, 10000));
    ASSERT_EQ(popouts->Simulators().size(), 1);
    QPointer<cIPCSimulatorBackend> last = popouts->Simulators().first();
    EXPECT_TRUE(IsRegistered("Sim 5IP Controller LCD Screen 01"));
    SM().disconnectFromUnit();
    ASSERT_TRUE(WaitFor([&] { return SM().ConnectionState() == cSystemManager::NOT_CONNECTED; }, 20000));
    // Called from the case itself, outside any event loop: what it scheduled for deletion is
    // deleted here (the program's running loop does this on its own).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(WaitFor([&] { return !SimWindow(title) && last.isNull() && !SM().ipcPopoutManager(); }, 10000))
        << "window " << (SimWindow(title) != nullptr) << " simulator " << !last.isNull() << " manager "
        << (SM().ipcPopoutManager() != nullptr);
    EXPECT_FALSE(IsRegistered("Sim 5IP Controller LCD Screen 01"));
    EXPECT_EQ(Evaluate(QStringLiteral("appRoot.popoutWindows.length")).toInt(), 0);
    if (WaitShown("mainDialog", 10000))
        ASSERT_TRUE(Click("mainDialogOkButton") && WaitGone("mainDialog", UI_WAIT_MS));
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

// A click on a simulated key with no time between press and release, quicker than the
// simulator's poll of its keys, still presses the unit's key: the input its record names is
// muted and the key's lamp lights.
TEST_F(E2EControllerSim, AQuickClickOnASimulatedKeyStillPressesTheUnitsKey)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX32Button")));
    cIPCtlrManager* manager = Manager("RP6 Manager 01");
    ASSERT_NE(manager, nullptr);
    cParamHubBoolDriver* muted = Mirror("Mixer", 33504)->BoolDriverForParam(UWORD(cMixer::INPUT_MUTE + 3));
    ASSERT_TRUE(WaitForBuilder());
    {
        cSyscallMessagesPollLocker lock;
        manager->NewSoftSwitchPressSetting(0, 1, InputMute(3));
        manager->NewSoftLEDSetting(0, 1, InputMute(3));
    }
    ASSERT_FALSE(muted->value());
    ASSERT_TRUE(Click("tabConfigure"));
    ASSERT_TRUE(Click("configureTabControllers"));
    ASSERT_TRUE(WaitShown("ipControllersPage"));
    ASSERT_TRUE(Click("ipcTabRP6"));
    ASSERT_TRUE(WaitShown("ipcSlotRow0"));
    ASSERT_TRUE(Click("ipcSlotRow0"));
    ASSERT_TRUE(Click("ipcOpenSimulationButton"));
    QQuickWindow* window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = SimWindow("RP6 Slot 1")) && window->isExposed(); }, 10000));
    QQuickItem* key = In(In(window, QStringLiteral("simStrip1")), QStringLiteral("upperKey"));
    ASSERT_TRUE(Shown(key));
    ASSERT_TRUE(WaitForBuilder());

    ASSERT_TRUE(ClickItem(key));
    EXPECT_TRUE(WaitFor([&] { return muted->value(); }, 10000)) << "input 4 muted on the unit";
    EXPECT_TRUE(WaitFor([&] { return key->property("lit").toBool(); }, 10000)) << "the simulated lamp lit";
    EXPECT_FALSE(key->property("isPressed").toBool());
    SaveWindow(window, QStringLiteral("controller_sim_rp6_quick_click"));
    window->close();
    EXPECT_TRUE(WaitFor([&] { return !SimWindow("RP6 Slot 1"); }, 10000));
}

// A level a controller's knob sets shows on its screen as the unit writes it and on the pages
// as their value controls write it: for every level word the two read the same number (the
// page's text without its unit, the screen's without its padding).
TEST_F(E2EControllerSim, TheKnobsScreenAndThePagesShowEveryLevelAlike)
{
    QQmlComponent component(mEngine.get());
    component.setData("import QtQml 2.15\n"
                      "import BrindletComponents 1.0\n"
                      "QtObject {\n"
                      "    function texts() {\n"
                      "        var all = []\n"
                      "        for (var w = 1; w < 65536; ++w)\n"
                      "            all.push(BrindletEnums.valueText(BrindletEnums.Gain, w, { unit: \"\" }))\n"
                      "        return all\n"
                      "    }\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/e2e_level_texts.qml")));
    std::unique_ptr<QObject> pages(component.create());
    ASSERT_NE(pages, nullptr) << component.errorString().toStdString();
    QVariant texts;
    ASSERT_TRUE(QMetaObject::invokeMethod(pages.get(), "texts", Q_RETURN_ARG(QVariant, texts)));
    QStringList const shown = texts.toStringList();
    ASSERT_EQ(shown.size(), 65535);
    int differ = 0;
    for (int w = 1; w < 65536; ++w) {
        char screen[16];
        cIPCtlrSoftCCSettingManager::FormatValue(UWORD(w), screen, sizeof(screen));
        QString const onScreen = QString::fromLatin1(screen).trimmed();
        if (onScreen != shown[w - 1] && ++differ <= 5)
            ADD_FAILURE() << "word " << w << ": screen " << onScreen.toStdString() << ", page "
                          << shown[w - 1].toStdString();
    }
    EXPECT_EQ(differ, 0);
    // The level of the report: input 3 at -28.08 dB.
    char screen[16];
    cIPCtlrSoftCCSettingManager::FormatValue(UWORD(0x8000 - 7188), screen, sizeof(screen));
    EXPECT_STREQ(screen, "-28.1");
    EXPECT_EQ(shown[0x8000 - 7188 - 1], "-28.1");
}

} // namespace test_e2e_controller_sim
