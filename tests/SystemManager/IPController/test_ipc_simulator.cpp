// The controller simulators against an offline ZRX-64 in this process: the simulator's local
// drivers linked with the unit's own slot managers ("RP6 Manager %02d", "RPGPIO Manager %02d",
// "GPIO Manager"), where a connected controller's objects would be. A simulated key set to an
// input mute on the unit mutes the mixer's input and its lamp lights; the strip's screen shows
// what the unit's screen manager draws; the layer and view keys change the manager's layer; a
// rotary turned in the simulator moves the level its record names; retargeting moves every
// link; and closing a simulator, or the system manager clearing its models, leaves none of
// the simulators' objects in the registry. The records are written into the managers
// directly, as the setting editor's would arrive.
#include "ConnectedUnitFixture.h"
#include "RecordingNetObject.h"
#include "SoftControlRecords.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtBooleanSwitchDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtIntegerSwitchDriver.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotContinuousControllerDriver.h"
#include "SystemManager/IPController/IPCPopoutManager.h"
#include "SystemManager/IPController/QtSignalSlotLCDScreenDriver.h"
#include "TWNet/Core/RegistryRouter.h"
#include "UnitFirmware/Core/IPControllers/GPIOUnitManager.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrLCDScreenManager.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManager.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"
#include "UnitFirmware/Core/SoftControls/GPIOManager.h"
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"

#include <QSignalSpy>
#include <memory>

#include <gtest/gtest.h>

namespace test_ipc_simulator {

namespace {

using namespace nSystemManagerControllers;

constexpr char const* MIXER_WATCH = "Simulator Mixer Watch";
constexpr char const* KEY_WATCH = "Simulator Key Watch";
constexpr int KEY_WATCH_PARAMETERS = 16;

using nSoftControlRecords::LayerKey;
constexpr auto InputMute = nSoftControlRecords::InputMuteToggle;

template <class T>
T* Registered(char const* name)
{
    cSyscallMessagesPollLocker lock;
    UWORD const handle = gRegistryRouter->FindHandle(name);
    return handle == INVALID_HANDLE ? nullptr : dynamic_cast<T*>(gRegistryRouter->GetObject(handle));
}

bool IsRegistered(QByteArray const& name)
{
    cSyscallMessagesPollLocker lock;
    return gRegistryRouter->FindHandle(name.constData()) != INVALID_HANDLE;
}

class IPCSimulatorTest : public cConnectedUnitFixture<>
{
protected:
    void SetUp() override
    {
        cConnectedUnitFixture<>::SetUp();
        ASSERT_TRUE(BuildUnit(nZRXUnitType::ZRX_64_BRINDLET));
        TSM().PretendConnecting(mUnit, nZRXUnitType::ZRX_64_BRINDLET, 64, 64, 0, 0);
        {
            cSyscallMessagesPollLocker lock;
            mMixerWatch = std::make_unique<cRecordingNetObject>(MIXER_WATCH, 8);
            mKeyWatch = std::make_unique<cRecordingNetObject>(KEY_WATCH, KEY_WATCH_PARAMETERS);
        }
        // The offline unit's objects have bare names: no prefix.
        mPopouts = std::make_unique<cIPCPopoutManager>("", nullptr);
    }
    void ReleaseTestObjects() override
    {
        mMixerWatch.reset();
        mKeyWatch.reset();
    }
    void TearDown() override
    {
        mPopouts.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        cConnectedUnitFixture<>::TearDown();
    }

    // The mixer's mute of input n, as the mixer informs it (0xEE before it has).
    void WatchInputMute(int input, int watchParameter)
    {
        {
            cSyscallMessagesPollLocker lock;
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand("Mixer", UWORD(cMixer::INPUT_MUTE + input), MIXER_WATCH,
                                         UWORD(PARAMETER_BASE + watchParameter), true),
                false);
        }
        ASSERT_TRUE(WaitForBuilder());
    }
    int Muted(int watchParameter) const
    {
        auto const r = mMixerWatch->ReceivedWithMethod(UWORD(PARAMETER_BASE + watchParameter));
        return r.isEmpty() || r.last().data.isEmpty() ? 0xEE : UBYTE(r.last().data[0]);
    }
    bool WaitMuted(int watchParameter, int value)
    {
        return WaitFor([&] { return Muted(watchParameter) == value; });
    }
    // Down and up, each once the key's object has sent it (seen by a watch on the key's own
    // object), so the release never overtakes the press.
    void Press(cQtBooleanSwitchDriver* key)
    {
        ASSERT_NE(key, nullptr);
        int parameter = mWatchedKeys.indexOf(key);
        if (parameter < 0) {
            parameter = mWatchedKeys.size();
            ASSERT_LT(parameter, KEY_WATCH_PARAMETERS);
            mWatchedKeys.append(key);
            {
                cSyscallMessagesPollLocker lock;
                key->ReverseLink(KEY_WATCH, UWORD(PARAMETER_BASE + parameter), 0, 0, false);
            }
            ASSERT_TRUE(WaitForBuilder());
        }
        // The unit may answer at once (an input it reads back), so any report since counts.
        int from = mKeyWatch->ReceivedWithMethod(UWORD(PARAMETER_BASE + parameter)).size();
        auto sent = [this, parameter, &from](int value) {
            return WaitFor([this, parameter, value, &from] {
                auto const r = mKeyWatch->ReceivedWithMethod(UWORD(PARAMETER_BASE + parameter));
                for (int i = from; i < r.size(); ++i)
                    if (!r[i].data.isEmpty() && UBYTE(r[i].data[0]) == value) {
                        from = i + 1;
                        return true;
                    }
                return false;
            });
        };
        key->setValue(true);
        ASSERT_TRUE(sent(1)) << key->netObjectName().toStdString();
        key->setValue(false);
        ASSERT_TRUE(sent(0)) << key->netObjectName().toStdString();
    }
    static int LED(cQtIntegerSwitchDriver* lamp) { return lamp ? lamp->GetIntegerValue() : -1; }

    cIPCSimulatorBackend* Open(eControllerType type, int slot)
    {
        uint64_t const round = gRegistryRouter->GetRound();
        cIPCSimulatorBackend* sim = mPopouts->addIPSimulator(slot, type);
        EXPECT_TRUE(WaitForBuilder());
        // A key object's first poll only takes the key's state in: a press before it is lost.
        EXPECT_TRUE(WaitFor([round] { return gRegistryRouter->GetRound() >= round + 2; }));
        return sim;
    }

    std::unique_ptr<cRecordingNetObject> mMixerWatch;
    std::unique_ptr<cRecordingNetObject> mKeyWatch;
    QList<cQtBooleanSwitchDriver*> mWatchedKeys;
    std::unique_ptr<cIPCPopoutManager> mPopouts;
};

// A press of a simulated key goes to the manager of the slot, the key's mute record toggles
// the mixer's input and the unit's lamp state comes back to the simulated lamp; the strip's
// screen shows the unit's screen manager's records, including the mute button it labels.
TEST_F(IPCSimulatorTest, AnRP6KeyMutesTheUnitsInputLightsItsLampAndTheScreenShowsTheUnitsRecords)
{
    auto* manager = Registered<cIPCtlrManager>("RP6 Manager 03");
    ASSERT_NE(manager, nullptr);
    WatchInputMute(4, 0);
    WatchInputMute(9, 1);
    ASSERT_TRUE(WaitMuted(0, 0));
    {
        cSyscallMessagesPollLocker lock;
        // Upper key of strip 2 (key 3) mutes input 5; lower key of strip 1 (key 8) input 10.
        manager->NewSoftSwitchPressSetting(0, 2, InputMute(4));
        manager->NewSoftLEDSetting(0, 2, InputMute(4));
        manager->NewSoftSwitchPressSetting(0, 7, InputMute(9));
        manager->NewSoftLEDSetting(0, 7, InputMute(9));
        manager->ScreenManager(2)->SetLCDChannelColour(4);
        manager->ScreenManager(2)->SetMidAreaText1("Lectern");
        manager->ScreenManager(2)->SetMidAreaText2("-12.5dB");
    }
    cIPCSimulatorBackend* sim = Open(RP_6_TYPE, 2);
    ASSERT_NE(sim, nullptr);
    ASSERT_EQ(sim->strips()->count(), 6);
    ASSERT_NE(sim->utilityStrip(), nullptr);
    cIPCSimulatorStripBackend* strip = sim->strips()->at(2);
    ASSERT_NE(strip->screenDriver(), nullptr);

    // The screen was synced with what the unit's screen manager holds.
    cQtSignalSlotLCDScreenDriver* screen = strip->screenDriver();
    EXPECT_TRUE(WaitFor([&] { return screen->midAreaText1() == "Lectern"; })) << screen->midAreaText1().toStdString();
    EXPECT_EQ(screen->midAreaText2(), "-12.5dB");
    EXPECT_EQ(screen->borderColour(), QColor(68, 108, 179));
    EXPECT_EQ(screen->northWidgetType(), 1) << "the mute key is labelled with a button";
    EXPECT_EQ(screen->northText(), "Mute");
    EXPECT_FALSE(screen->northButtonWidgetState());
    EXPECT_EQ(LED(strip->upperLEDDriver()), manager->SoftLED(2)->CurrentLEDValue()) << "the lamp shows the unit's state";
    int const unmuted = LED(strip->upperLEDDriver());

    Press(strip->upperSwitchDriver());
    ASSERT_TRUE(WaitMuted(0, 1)) << "the press muted input 5 on the unit";
    ASSERT_TRUE(WaitFor([&] { return LED(strip->upperLEDDriver()) != unmuted; }));
    EXPECT_GT(LED(strip->upperLEDDriver()), 0) << "the simulated lamp is lit";
    EXPECT_EQ(LED(strip->upperLEDDriver()), manager->SoftLED(2)->CurrentLEDValue());
    EXPECT_TRUE(WaitFor([&] { return screen->northButtonWidgetState(); })) << "the screen's mute button is on";
    EXPECT_EQ(Muted(1), 0) << "input 10 is left alone";

    // A later change on the unit reaches the open screen.
    {
        cSyscallMessagesPollLocker lock;
        manager->ScreenManager(2)->SetMidAreaText2("-3.0dB");
    }
    EXPECT_TRUE(WaitFor([&] { return screen->midAreaText2() == "-3.0dB"; }));

    // The lower key of strip 1 is key 8.
    cIPCSimulatorStripBackend* second = sim->strips()->at(1);
    Press(second->lowerSwitchDriver());
    ASSERT_TRUE(WaitMuted(1, 1));
    EXPECT_TRUE(WaitFor([&] { return LED(second->lowerLEDDriver()) > 0; }));

    // Pressing key 3 again unmutes input 5 and darkens the lamp.
    Press(strip->upperSwitchDriver());
    ASSERT_TRUE(WaitMuted(0, 0));
    EXPECT_TRUE(WaitFor([&] { return LED(strip->upperLEDDriver()) == unmuted; }));
}

// The six layer keys and the view key of the utility strip are the manager's keys 13-19: a
// layer key whose record selects a layer brings that layer in, and the view key too.
TEST_F(IPCSimulatorTest, TheUtilityStripsLayerAndViewKeysChangeTheManagersLayer)
{
    auto* manager = Registered<cIPCtlrManager>("RP6 Manager 01");
    ASSERT_NE(manager, nullptr);
    WatchInputMute(0, 0);
    WatchInputMute(1, 1);
    {
        cSyscallMessagesPollLocker lock;
        manager->NewSoftSwitchPressSetting(0, 14, LayerKey(2));   // layer key 3 on layer 1
        manager->NewSoftSwitchPressSetting(2, 18, LayerKey(0));   // the view key on layer 3
        manager->NewSoftSwitchPressSetting(0, 0, InputMute(0));
        manager->NewSoftSwitchPressSetting(2, 0, InputMute(1));
    }
    cIPCSimulatorBackend* sim = Open(RP_6_TYPE, 0);
    ASSERT_NE(sim, nullptr);
    cIPCtlrSimUtilityStripBackend* utility = sim->utilityStrip();
    ASSERT_NE(utility, nullptr);
    ASSERT_EQ(utility->numberOfLayers(), 6);
    ASSERT_EQ(utility->layerSwitchDrivers()->count(), 6);
    ASSERT_EQ(utility->layerLEDDrivers()->count(), 6);
    ASSERT_NE(utility->viewSwitchDriver(), nullptr);
    EXPECT_EQ(utility->viewSwitchDriver()->netObjectName(), "Sim 0IP Controller Soft Switch 19");
    EXPECT_EQ(utility->layerSwitchDrivers()->at(2)->netObjectName(), "Sim 0IP Controller Soft Switch 15");

    Press(utility->layerSwitchDrivers()->at(2));
    ASSERT_TRUE(WaitFor([&] { return manager->CurrentLayer() == 2; })) << int(manager->CurrentLayer());
    Press(sim->strips()->at(0)->upperSwitchDriver());
    ASSERT_TRUE(WaitMuted(1, 1)) << "key 1 now works layer 3's record";
    EXPECT_EQ(Muted(0), 0);

    Press(utility->viewSwitchDriver());
    ASSERT_TRUE(WaitFor([&] { return manager->CurrentLayer() == 0; })) << int(manager->CurrentLayer());
    Press(sim->strips()->at(0)->upperSwitchDriver());
    ASSERT_TRUE(WaitMuted(0, 1)) << "back on layer 1";

    // The lower rotary of strip 3 set to input 3's level: turning it sets the input's level on
    // the unit.
    {
        cSyscallMessagesPollLocker lock;
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Mixer", UWORD(cMixer::INPUT_GAIN + 2), MIXER_WATCH,
                                                                      UWORD(PARAMETER_BASE + 2), true),
                                             false);
        manager->NewContinuousControllerSetting(
            0, 2, cIPCtlrContinuousControllerSetting(cIPCtlrContinuousControllerSetting::CC_INPUT_LEVEL, 2));
    }
    ASSERT_TRUE(WaitForBuilder());
    cQtSignalSlotContinuousControllerDriver* rotary = sim->strips()->at(2)->mainContinuousControllerDriver();
    ASSERT_NE(rotary, nullptr);
    EXPECT_EQ(rotary->netObjectName(), "Sim 0IP Controller Continuous Ctlr 03");
    UWORD const before = mMixerWatch->Value(2);
    rotary->SetValue(rotary->GetNetworkValue() > (rotary->GetMin() + rotary->GetMax()) / 2 ? 0.1f : 0.9f);
    UWORD const target = rotary->GetStoredValue();
    ASSERT_NE(target, before);
    // The unit's manager takes the value on the message-poll thread.
    auto value = [&] {
        cSyscallMessagesPollLocker lock;
        return manager->CCValue(2);
    };
    EXPECT_TRUE(WaitFor([&] { return value() == target; })) << value() << " " << target;
    EXPECT_TRUE(WaitFor([&] { return mMixerWatch->Value(2) != before; })) << "input 3's level moved on the unit";
}

// A GPIO box's simulator and the unit's own GPIO: each input key works its press record on the
// unit, each output lamp follows the unit's LED.
TEST_F(IPCSimulatorTest, TheGPIOSimulatorsWorkTheUnitsGPIOManagers)
{
    struct sCase {
        eControllerType type;
        int slot;
        int channel;
        int strips;
        char const* lampName;
    } const cases[] = {
        {RP_GPIO_TYPE, 1, 5, 8, "Sim 0IP Controller Soft LED 06"},
        {INTERNAL_GPIO_TYPE, 0, 1, 2, "Sim 1IP Controller Soft LED 02"},
    };
    int watch = 0;
    for (sCase const& c : cases) {
        SCOPED_TRACE(int(c.type));
        int const input = 20 + watch;
        WatchInputMute(input, watch);
        {
            cSyscallMessagesPollLocker lock;
            if (c.type == RP_GPIO_TYPE) {
                auto* box = Registered<cGPIOUnitManager>("RPGPIO Manager 02");
                ASSERT_NE(box, nullptr);
                box->NewSoftSwitchPressSetting(c.channel, InputMute(UBYTE(input)));
                box->NewSoftLEDSetting(c.channel, InputMute(UBYTE(input)));
            } else {
                auto* gpio = Registered<cGPIOManager>("GPIO Manager");
                ASSERT_NE(gpio, nullptr);
                gpio->NewSoftSwitchPressSetting(c.channel, InputMute(UBYTE(input)));
                gpio->NewSoftLEDSetting(c.channel, InputMute(UBYTE(input)));
            }
        }
        cIPCSimulatorBackend* sim = Open(c.type, c.slot);
        ASSERT_NE(sim, nullptr);
        ASSERT_EQ(sim->strips()->count(), c.strips);
        EXPECT_EQ(sim->utilityStrip(), nullptr);
        cIPCSimulatorStripBackend* strip = sim->strips()->at(c.channel);
        EXPECT_EQ(strip->lowerSwitchDriver(), nullptr);
        EXPECT_EQ(strip->screenDriver(), nullptr);
        EXPECT_EQ(strip->mainContinuousControllerDriver(), nullptr);
        EXPECT_EQ(strip->upperLEDDriver()->netObjectName(), c.lampName);
        int const dark = LED(strip->upperLEDDriver());

        Press(strip->upperSwitchDriver());
        ASSERT_TRUE(WaitMuted(watch, 1));
        EXPECT_TRUE(WaitFor([&] { return LED(strip->upperLEDDriver()) != dark; }));
        EXPECT_GT(LED(strip->upperLEDDriver()), 0);
        ++watch;
    }
}

// What each type builds, one simulator per type and slot, ids never reused, retargeting, and
// nothing of a closed simulator left registered.
TEST_F(IPCSimulatorTest, SimulatorsAreKeptPerSlotRetargetAndLeaveNothingBehind)
{
    cIPCSimulatorBackend* rp1 = Open(RP_1_TYPE, 4);
    ASSERT_NE(rp1, nullptr);
    ASSERT_EQ(rp1->strips()->count(), 1);
    cIPCSimulatorStripBackend* strip = rp1->strips()->at(0);
    EXPECT_EQ(strip->upperSwitchDriver(), nullptr);
    EXPECT_EQ(strip->lowerSwitchDriver(), nullptr);
    EXPECT_EQ(strip->upperLEDDriver(), nullptr);
    EXPECT_NE(strip->screenDriver(), nullptr);
    ASSERT_NE(strip->mainContinuousControllerDriver(), nullptr);
    EXPECT_NE(strip->shiftContinuousControllerDriver(), nullptr);
    EXPECT_NE(strip->shiftControlDriver(), nullptr);
    EXPECT_EQ(rp1->utilityStrip(), nullptr);
    EXPECT_EQ(mPopouts->addIPSimulator(4, RP_1_TYPE), rp1) << "the same slot's simulator is the open one";

    // The unit's range replaces the simulator's start range once the link delivers it.
    cQtSignalSlotContinuousControllerDriver* cc = strip->mainContinuousControllerDriver();
    EXPECT_TRUE(WaitFor([&] {
        return cc->GetMin() != cIPCSimulatorStripBackend::DEFAULT_CC_MINIMUM ||
               cc->GetMax() != cIPCSimulatorStripBackend::DEFAULT_CC_MAXIMUM;
    })) << cc->GetMin() << ".." << cc->GetMax();

    for (eControllerType type : {LEVEL_SENSING_TYPE, FRONT_PANEL_TYPE}) {
        cIPCSimulatorBackend* none = Open(type, 0);
        EXPECT_EQ(none->strips()->count(), 0);
        EXPECT_EQ(none->utilityStrip(), nullptr);
    }
    cIPCSimulatorBackend* rp8 = Open(RP_8_TYPE, 0);
    ASSERT_EQ(rp8->strips()->count(), 8);
    EXPECT_EQ(rp8->strips()->at(7)->lowerSwitchDriver()->netObjectName(), "Sim 3IP Controller Soft Switch 16");
    EXPECT_EQ(rp8->strips()->at(0)->shiftContinuousControllerDriver(), nullptr);

    // Another slot of the same type: the old slot's lamp no longer follows, the new one's does.
    auto* first = Registered<cIPCtlrManager>("RP8 Manager 01");
    auto* second = Registered<cIPCtlrManager>("RP8 Manager 02");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    WatchInputMute(7, 0);
    {
        cSyscallMessagesPollLocker lock;
        second->NewSoftSwitchPressSetting(0, 0, InputMute(7));
        second->NewSoftLEDSetting(0, 0, InputMute(7));
        first->NewSoftSwitchPressSetting(0, 0, InputMute(7));
    }
    QSignalSpy retargeted(rp8, &cIPCSimulatorBackend::unitTypeChanged);
    rp8->selectedSlotChanged(RP_8_TYPE, 1);
    ASSERT_TRUE(WaitForBuilder());
    EXPECT_EQ(rp8->slot(), 1);
    Press(rp8->strips()->at(0)->upperSwitchDriver());
    ASSERT_TRUE(WaitMuted(0, 1));
    EXPECT_TRUE(WaitFor([&] { return LED(rp8->strips()->at(0)->upperLEDDriver()) > 0; }));
    // Had the first slot's link stayed, its key would have toggled the mute straight back.
    ASSERT_TRUE(WaitForBuilder());
    EXPECT_EQ(Muted(0), 1);

    // Another type rebuilds the controls and says so.
    retargeted.clear();
    rp8->selectedSlotChanged(RP_6_TYPE, 5);
    ASSERT_TRUE(WaitForBuilder());
    EXPECT_EQ(retargeted.count(), 1);
    EXPECT_EQ(rp8->unitType(), int(RP_6_TYPE));
    EXPECT_EQ(rp8->strips()->count(), 6);
    EXPECT_NE(rp8->utilityStrip(), nullptr);

    // Closed and opened again: the next id, and no clash with the old names.
    QByteArray const oldScreen = "Sim 0IP Controller LCD Screen 01";
    ASSERT_TRUE(IsRegistered(oldScreen));
    mPopouts->removeIpSimulator(rp1);
    EXPECT_FALSE(IsRegistered(oldScreen)) << "the screen goes at once";
    EXPECT_FALSE(IsRegistered("Sim 0IP Controller Continuous Ctlr 01"));
    cIPCSimulatorBackend* again = Open(RP_1_TYPE, 4);
    ASSERT_NE(again, rp1);
    EXPECT_EQ(again->DriverPrefix(), "Sim 4");
    EXPECT_TRUE(IsRegistered("Sim 4IP Controller LCD Screen 01"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    mPopouts->DestroySims();
    EXPECT_TRUE(mPopouts->Simulators().isEmpty());
    for (int id = 0; id <= 4; ++id)
        for (char const* object : {"IP Controller Soft Switch 01", "IP Controller Soft LED 01", "IP Controller LCD Screen 01",
                                   "IP Controller Continuous Ctlr 01", "IP Controller Latching Switch Control 01",
                                   "IP Controller Soft Switch 19"})
            EXPECT_FALSE(IsRegistered(QByteArray("Sim ") + QByteArray::number(id) + object)) << id << object;
}

// The system manager's own popout manager: made for the connected unit, and clearing the
// models on a disconnection closes every simulator even while their windows are open.
TEST_F(IPCSimulatorTest, ClearingTheModelsClosesEverySimulator)
{
    SM().CreateStripsAndBanks();
    ASSERT_TRUE(WaitForBuilder());
    cIPCPopoutManager* popouts = SM().ipcPopoutManager();
    ASSERT_NE(popouts, nullptr);
    EXPECT_EQ(popouts->UnitPrefix(), "");
    QPointer<cIPCSimulatorBackend> rp6 = popouts->addIPSimulator(0, RP_6_TYPE);
    QPointer<cIPCSimulatorBackend> gpio = popouts->addIPSimulator(0, INTERNAL_GPIO_TYPE);
    ASSERT_TRUE(WaitForBuilder());
    ASSERT_TRUE(IsRegistered("Sim 0IP Controller LCD Screen 01"));
    ASSERT_TRUE(IsRegistered("Sim 1IP Controller Soft Switch 02"));

    TSM().ClearModels();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SM().ipcPopoutManager(), nullptr);
    EXPECT_TRUE(rp6.isNull());
    EXPECT_TRUE(gpio.isNull());
    for (char const* name : {"Sim 0IP Controller LCD Screen 01", "Sim 0IP Controller Soft Switch 01",
                             "Sim 0IP Controller Soft Switch 19", "Sim 1IP Controller Soft Switch 02",
                             "Sim 1IP Controller Soft LED 01"})
        EXPECT_FALSE(IsRegistered(name)) << name;
}

} // namespace

} // namespace test_ipc_simulator
