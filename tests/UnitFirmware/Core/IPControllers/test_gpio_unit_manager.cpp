// The first networked GPIO box slot's manager of an in-process offline ZRX-32: a box input
// closing and opening drives the channel's press and release switches (input mutes on the
// real mixer), a box output follows the channel's light as 0 or 1 (also for a newly linked
// output), records given on the settings parameters remake the soft controls and survive a
// restart of the unit over the same store, damaged cells come back with unused records, and the status record is answered, applied whole by method 10 and per
// channel by a scene recall as the recall filter allows; broken messages change nothing.
// Against a box played by the controller peer on 127.0.0.2 (in the test's network namespace):
// the manager finds it, checks its model and links its inputs and outputs, so that a closing
// input mutes an input channel and the output lights; a box of another model stays unlinked.
#include "ControllerPeer.h"
#include "OfflineUnitFixture.h"
#include "RecordingNetObject.h"

#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/IPControllers/GPIOUnitManager.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManagerHolderBase.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/QT/LostComms.h"
#include "TWNet/QT/NetworkConnection.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace test_gpio_unit_manager {

namespace {

constexpr char const* MANAGER_NAME = "RPGPIO Manager 01";

cSoftControlSetting Mute(cSoftControlSetting::eSoftControlFunction function, UBYTE channel,
                         cSoftControlSetting::eMuteType type, bool invert = false)
{
    cSoftControlSetting s;
    s.SetMute(function, {channel, 0, type, invert});
    return s;
}

cSoftControlSetting StaticLED(SLONG colour)
{
    cSoftControlSetting s;
    s.SetStaticLED(colour);
    return s;
}

cSoftControlSetting Scene(UWORD scene)
{
    cSoftControlSetting s;
    s.SetSceneRecall(scene);
    return s;
}

QByteArray Packed(cSoftControlSetting const& s)
{
    cTWNetMessage m;
    s.SetLengthAndPackMessage(m);
    return QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength());
}

class GPIOUnitManagerTest : public cOfflineUnitFixture
{
protected:
    GPIOUnitManagerTest() : cOfflineUnitFixture(nZRXUnitType::ZRX_32_TOVEMARK) {}

    void SetUp() override
    {
        cOfflineUnitFixture::SetUp();
        StartManager();
    }
    void TearDown() override
    {
        StopManager();
        cOfflineUnitFixture::TearDown();
    }
    // Builds the unit (again, over the same store) and takes its first box manager.
    void StartManager()
    {
        ASSERT_TRUE(RebuildUnit());
        mManager = FindRegistered<cGPIOUnitManager>(MANAGER_NAME);
        ASSERT_NE(mManager, nullptr);
        cSyscallMessagesPollLocker lock;
        mBox = std::make_unique<cRecordingNetObject>("Box Stand", 40);
        mSender = std::make_unique<cRecordingNetObject>("Box Sender", 1);
    }
    void StopManager()
    {
        {
            cSyscallMessagesPollLocker lock;
            mBox.reset();
            mSender.reset();
        }
        mManager = nullptr;
        nOfflineUnit::TearDown(mUnit);
    }
    static cIPCtlrManagerHolderBase* FindHolder()
    {
        UWORD const handle = gRegistryRouter->FindHandle(cIPCtlrManagerHolderBase::OBJECT_NAME);
        return handle == INVALID_HANDLE ? nullptr
                                        : dynamic_cast<cIPCtlrManagerHolderBase*>(gRegistryRouter->GetObject(handle));
    }
    // A message from the box's side to the manager.
    void ToManager(UWORD method, QByteArray const& data)
    {
        {
            cSyscallMessagesPollLocker lock;
            mSender->Send(LOCAL_CONNECTION_ID, mManager->GetHandle(), method, data);
        }
        ASSERT_TRUE(PumpUntilLinked());
    }
    void Input(int channel, bool closed)
    {
        ToManager(UWORD(PARAMETER_BASE + cGPIOUnitManager::INPUT_STATE_PARAMETER + channel), QByteArray(1, char(closed)));
    }
    void SetRecord(UWORD parameter, cSoftControlSetting const& s) { ToManager(PARAMETER_BASE + parameter, Packed(s)); }
    // Links a manager parameter to one of the box stand's, as a box output or a page would be.
    void Follow(UWORD managerParameter, UWORD boxParameter, bool sync)
    {
        {
            cSyscallMessagesPollLocker lock;
            gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(MANAGER_NAME, PARAMETER_BASE + managerParameter,
                                                                          "Box Stand", PARAMETER_BASE + boxParameter,
                                                                          sync),
                                                 false);
        }
        ASSERT_TRUE(PumpUntilLinked());
    }
    QByteArray LastOn(UWORD boxParameter) const
    {
        auto const r = mBox->ReceivedWithMethod(PARAMETER_BASE + boxParameter);
        return r.isEmpty() ? QByteArray() : r.back().data;
    }
    bool InputMuted(int input) const
    {
        cMixer* mixer = FindRegistered<cMixer>("Mixer");
        cSyscallMessagesPollLocker lock;
        return mixer && mixer->GetInput(UBYTE(input)) && mixer->GetInput(UBYTE(input))->mMute != 0;
    }
    QByteArray Status()
    {
        mSender->ClearReceived();
        ToManager(M_ALL_GET_CURRENT_STORE, QByteArray());
        auto const replies = mSender->ReceivedWithMethod(M_REPLY_OK);
        return replies.isEmpty() ? QByteArray() : replies.back().data;
    }

    cGPIOUnitManager* mManager = nullptr;
    std::unique_ptr<cRecordingNetObject> mBox;      // the box's objects and pages: what the manager sends
    std::unique_ptr<cRecordingNetObject> mSender;   // what the box and pages send the manager
};

// Channel 1 toggles input 3's mute on each closing; channel 2 holds input 4 muted while
// closed (set on press, set off on release). Each output follows its channel's mute light.
TEST_F(GPIOUnitManagerTest, InputsDriveTheirSwitchesAndOutputsFollowTheirLights)
{
    using F = cSoftControlSetting;
    SetRecord(cGPIOUnitManager::PRESS_SETTING_PARAMETER + 0, Mute(F::INPUT_MUTE, 2, F::MUTE_TOGGLE));
    SetRecord(cGPIOUnitManager::LED_SETTING_PARAMETER + 0, Mute(F::INPUT_MUTE, 2, F::MUTE_TOGGLE));
    SetRecord(cGPIOUnitManager::PRESS_SETTING_PARAMETER + 1, Mute(F::INPUT_MUTE, 4, F::MUTE_SET_ON));
    SetRecord(cGPIOUnitManager::RELEASE_SETTING_PARAMETER + 1, Mute(F::INPUT_MUTE, 4, F::MUTE_SET_OFF));
    // Lit green while unmuted: the box still sees 1, not the colour.
    SetRecord(cGPIOUnitManager::LED_SETTING_PARAMETER + 1, Mute(F::INPUT_MUTE, 4, F::MUTE_TOGGLE, true));
    EXPECT_NE(FindRegistered<cSoftSwitchControl>("GPIO - 1 Soft Switch Press 01 - Type = 01"), nullptr);
    EXPECT_NE(FindRegistered<cSoftSwitchControl>("GPIO - 1 Soft Switch Release 02 - Type = 01"), nullptr);
    EXPECT_NE(FindRegistered<cSoftLEDControl>("GPIO - 1 Soft LED 02 - Type = 01"), nullptr);
    EXPECT_EQ(mManager->GetReleaseSwitch(0), nullptr) << "an unused record makes no switch";

    Follow(cGPIOUnitManager::OUTPUT_STATE_PARAMETER + 0, 0, false);
    Follow(cGPIOUnitManager::OUTPUT_STATE_PARAMETER + 1, 1, true);
    EXPECT_EQ(LastOn(1), QByteArray(1, char(1))) << "a newly linked output gets 1 for a lit light";
    Follow(cGPIOUnitManager::INPUT_STATE_PARAMETER + 0, 2, false);
    ASSERT_FALSE(InputMuted(2));

    struct sStep {
        int channel;
        bool closed;
        bool input3Muted;
        bool input5Muted;
    } const steps[] = {
        {0, true, true, false},  {0, false, true, false}, {0, true, false, false},
        {1, true, false, true},  {1, false, false, false}, {0, false, false, false},
    };
    for (sStep const& s : steps) {
        SCOPED_TRACE(testing::Message() << "channel " << s.channel << (s.closed ? " closed" : " opened"));
        Input(s.channel, s.closed);
        EXPECT_EQ(InputMuted(2), s.input3Muted);
        EXPECT_EQ(InputMuted(4), s.input5Muted);
        EXPECT_EQ(LastOn(0), QByteArray(1, char(s.input3Muted ? 1 : 0)));
        EXPECT_EQ(LastOn(1), QByteArray(1, char(s.input5Muted ? 0 : 1)));
    }
    EXPECT_EQ(mBox->ReceivedWithMethod(PARAMETER_BASE + 2).size(), 4) << "channel 1's inputs are passed on";
}

// Records given on the settings parameters are kept in the store: the unit built again over
// it has them back with their soft controls, and cells whose sentinel is damaged come back
// with every record unused.
TEST_F(GPIOUnitManagerTest, SettingsSurviveARestartAndADamagedStoreIsReset)
{
    using F = cSoftControlSetting;
    EXPECT_TRUE(mManager->WasFreshStore()) << "a first start finds no cells of its own";
    cSoftControlSetting const press = Mute(F::ZONE_MUTE, 1, F::MUTE_SET_ON);
    cSoftControlSetting const release = Scene(7);
    cSoftControlSetting const led = StaticLED(RGB_LED_BLUE);
    SetRecord(cGPIOUnitManager::PRESS_SETTING_PARAMETER + 5, press);
    SetRecord(cGPIOUnitManager::RELEASE_SETTING_PARAMETER + 5, release);
    SetRecord(cGPIOUnitManager::LED_SETTING_PARAMETER + 7, led);

    StopManager();
    StartManager();
    EXPECT_FALSE(mManager->WasFreshStore());
    EXPECT_EQ(mManager->GetPressSetting(5), press);
    EXPECT_EQ(mManager->GetReleaseSetting(5), release);
    EXPECT_EQ(mManager->GetLEDSetting(7), led);
    EXPECT_NE(FindRegistered<cSoftSwitchControl>("GPIO - 1 Soft Switch Press 06 - Type = 02"), nullptr);
    EXPECT_NE(FindRegistered<cSoftSwitchControl>("GPIO - 1 Soft Switch Release 06 - Type = 03"), nullptr);
    cSoftLEDControl* light = FindRegistered<cSoftLEDControl>("GPIO - 1 Soft LED 08 - Type = 22");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->CurrentLEDValue(), RGB_LED_BLUE);

    // A damaged start sentinel: the manager's cells are cleared and take their defaults.
    qint64 const offset = mManager->StoredOffset();
    ASSERT_GE(offset, 0);
    StopManager();
    {
        QFile f(cFileLocations::NonVolatileFilePath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(offset));
        ASSERT_EQ(f.write(QByteArray(2, '\0')), 2);
    }
    StartManager();
    EXPECT_TRUE(mManager->WasFreshStore());
    EXPECT_EQ(mManager->GetPressSetting(5), cSoftControlSetting());
    EXPECT_EQ(mManager->GetLEDSetting(7), cSoftControlSetting());
}

// The status record holds every record at its own length; method 10 applies all of it and
// reports each change on its settings parameter; a scene recall (14) keeps what the recall
// filter protects, channel by channel and switches apart from lights.
TEST_F(GPIOUnitManagerTest, StatusRecordAndSceneRecallFollowTheRecallFilter)
{
    using F = cSoftControlSetting;
    QByteArray const fresh = Status();
    ASSERT_EQ(fresh.size(), 1 + 24) << "version, then 24 unused records of one byte";
    EXPECT_EQ(fresh[0], char(1));

    // The record of another manager with channels 3 and 6 set.
    QByteArray status(1, char(1));
    for (int c = 0; c < 8; ++c) {
        status += Packed(c == 3 ? Mute(F::INPUT_MUTE, 3, F::MUTE_TOGGLE) : F());
        status += Packed(c == 3 ? Mute(F::INPUT_MUTE, 3, F::MUTE_SET_OFF) : F());
    }
    for (int c = 0; c < 8; ++c)
        status += Packed(c == 3 || c == 6 ? StaticLED(RGB_LED_RED) : F());
    Follow(cGPIOUnitManager::PRESS_SETTING_PARAMETER + 3, 10, false);
    Follow(cGPIOUnitManager::LED_SETTING_PARAMETER + 3, 11, false);

    // Every filter byte set (as built): a recall changes nothing.
    ToManager(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, status);
    EXPECT_EQ(Status(), fresh);

    sGPIOControllerSceneSafeRecallFilter filter;
    filter.mFlags[3] = false;   // switches of channel 4
    filter.mFlags[14] = false;  // light of channel 7
    {
        cSyscallMessagesPollLocker lock;
        mManager->SetRecallFilters(filter);
    }
    ToManager(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, status);
    EXPECT_EQ(mManager->GetPressSetting(3), Mute(F::INPUT_MUTE, 3, F::MUTE_TOGGLE));
    EXPECT_EQ(mManager->GetReleaseSetting(3), Mute(F::INPUT_MUTE, 3, F::MUTE_SET_OFF));
    EXPECT_EQ(mManager->GetLEDSetting(3), F()) << "channel 4's light is recall-safe";
    EXPECT_EQ(mManager->GetLEDSetting(6), StaticLED(RGB_LED_RED));
    EXPECT_EQ(LastOn(10), Packed(Mute(F::INPUT_MUTE, 3, F::MUTE_TOGGLE)));
    EXPECT_TRUE(LastOn(11).isEmpty());

    ToManager(M_ALL_SET_CURRENT_STORE, status);
    EXPECT_EQ(LastOn(11), Packed(StaticLED(RGB_LED_RED)));
    EXPECT_EQ(Status(), status) << "method 10 applies everything";
}

// Broken input: each is logged and leaves the records, the stored cells and the mixer as they
// were, and nothing is passed on.
TEST_F(GPIOUnitManagerTest, BrokenMessagesChangeNothing)
{
    using F = cSoftControlSetting;
    SetRecord(cGPIOUnitManager::PRESS_SETTING_PARAMETER + 0, Mute(F::INPUT_MUTE, 2, F::MUTE_TOGGLE));
    Follow(cGPIOUnitManager::PRESS_SETTING_PARAMETER + 0, 5, false);
    Follow(cGPIOUnitManager::INPUT_STATE_PARAMETER + 0, 6, false);
    QByteArray const status = Status();
    QByteArray truncated = status;
    truncated.chop(1);
    QByteArray otherVersion = status;
    otherVersion[0] = char(2);
    struct sCase {
        char const* name;
        UWORD method;
        QByteArray data;
        char const* log;
    } const cases[] = {
        {"input state without data", PARAMETER_BASE + cGPIOUnitManager::INPUT_STATE_PARAMETER, QByteArray(), ""},
        {"output state without data", PARAMETER_BASE + cGPIOUnitManager::OUTPUT_STATE_PARAMETER, QByteArray(), ""},
        {"record cut short", PARAMETER_BASE + cGPIOUnitManager::PRESS_SETTING_PARAMETER,
         Packed(Mute(F::ZONE_MUTE, 1, F::MUTE_TOGGLE)).left(3), "not readable"},
        {"record without data", PARAMETER_BASE + cGPIOUnitManager::PRESS_SETTING_PARAMETER, QByteArray(),
         "not readable"},
        {"record of an unknown function", PARAMETER_BASE + cGPIOUnitManager::PRESS_SETTING_PARAMETER,
         QByteArray("\x63\x01", 2), "not readable"},
        {"status cut short", M_ALL_SET_CURRENT_STORE, truncated, "nothing applied"},
        {"status of another version", M_ALL_SET_CURRENT_STORE, otherVersion, "Version number mismatch, Version  = 2"},
        {"empty status", M_ALL_SET_CURRENT_STORE, QByteArray(), "nothing applied"},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.name);
        mLog.Clear();
        mBox->ClearReceived();
        ToManager(c.method, c.data);
        EXPECT_FALSE(mLog.Errors().isEmpty());
        EXPECT_TRUE(mLog.HasError(c.log));
        EXPECT_TRUE(mBox->ReceivedWithMethod(PARAMETER_BASE + 5).isEmpty());
        EXPECT_TRUE(mBox->ReceivedWithMethod(PARAMETER_BASE + 6).isEmpty());
        EXPECT_FALSE(InputMuted(2));
        EXPECT_EQ(Status(), status);
    }
}

class GPIOBoxConnectionTest : public GPIOUnitManagerTest
{
protected:
    void SetUp() override
    {
        cLostCommsReceiverWorker::SetAgeingPeriodMs(50);
        cLostCommsSenderWorker::SetSendPeriodMs(10);
        cLostCommsSenderWorker::SetRealTimePriority(1000);
        GPIOUnitManagerTest::SetUp();
        mTable = cNetworkConnection::Instance();
        ASSERT_NE(mTable, nullptr);
        mTable->InitialiseLostComms();
    }
    void TearDown() override
    {
        if (mPeer)
            mPeer->Quit();
        StopManager();
        if (mTable) {
            mTable->UninitialiseLostComms();
            cNetworkConnection::DeleteInstance();
        }
        GPIOUnitManagerTest::TearDown();
        cLostCommsReceiverWorker::SetAgeingPeriodMs(LOST_COMMS_PERIOD_MS);
        cLostCommsSenderWorker::SetSendPeriodMs(LOST_COMMS_PERIOD_MS);
        cLostCommsSenderWorker::SetRealTimePriority(LOST_COMMS_SENDER_RT_PRIORITY);
    }
    void StartBox(QStringList const& options)
    {
        mPeer = std::make_unique<cControllerPeerProcess>(options + QStringList{"--switches", "8", "--leds", "8"});
        ASSERT_TRUE(mPeer->WaitReady());
        cSyscallMessagesPollLocker lock;
        mManager->SetTargetHostName("127.0.0.2");
        mManager->SetInhibitConnection(false);
    }
    // Events, deliveries and action ticks until done() holds (bounded).
    static bool TickUntil(std::function<bool()> const& done, int timeoutMs = 60000)
    {
        return WaitUntil(done, timeoutMs, true, true);
    }
    // The box's inputs the unit subscribed to, and its outputs the manager informs.
    int LinkedInputs() const { return mPeer->LinesStartingWith("LINKED IP Controller Soft Switch").size(); }
    int LinkedOutputs() const
    {
        int n = 0;
        cSyscallMessagesPollLocker lock;
        for (int c = 0; c < cGPIOUnitManager::NUMBER_OF_CHANNELS; ++c)
            n += mManager->GetNumberOfInformListItems(UWORD(PARAMETER_BASE + cGPIOUnitManager::OUTPUT_STATE_PARAMETER + c));
        return n;
    }
    int Count(QString const& line) const { return mPeer->Lines().count(line); }
    QString Lines() const { return mPeer->Lines().join('\n'); }

    cNetworkConnection* mTable = nullptr;
    std::unique_ptr<cControllerPeerProcess> mPeer;
};

TEST_F(GPIOBoxConnectionTest, ABoxFoundOnLoopbackDrivesItsSwitchesAndFollowsItsLights)
{
    using F = cSoftControlSetting;
    SetRecord(cGPIOUnitManager::PRESS_SETTING_PARAMETER + 0, Mute(F::INPUT_MUTE, 2, F::MUTE_TOGGLE));
    SetRecord(cGPIOUnitManager::LED_SETTING_PARAMETER + 0, Mute(F::INPUT_MUTE, 2, F::MUTE_TOGGLE));
    StartBox({"--unit-type", "8", "--version", "V9.99", "--name", "Lobby Box"});
    ASSERT_TRUE(TickUntil([&] {
        return mManager->GetIPConnectionState() == nIPControllerMessages::IP_CONNECTED && LinkedInputs() == 8 &&
               LinkedOutputs() == 8;
    })) << Lines().toStdString();
    EXPECT_STREQ(mManager->GetUnitName(), "Lobby Box");
    EXPECT_EQ(mManager->GetUnitTypeCode(), 8u);
    EXPECT_FALSE(mManager->GetErrorState());

    struct sStep {
        bool closed;
        bool muted;
    } const steps[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    QString const On = "VALUE IP Controller Soft LED 01 1000 01";
    QString const Off = "VALUE IP Controller Soft LED 01 1000 00";
    int outputsOn = 0;
    int outputsOff = 0;
    for (sStep const& st : steps) {
        SCOPED_TRACE(st.closed ? "closed" : "opened");
        mPeer->Command(QString("press 1 %1").arg(st.closed ? 1 : 0));
        if (st.closed) {
            (st.muted ? outputsOn : outputsOff) += 1;
            ASSERT_TRUE(TickUntil([&] {
                return InputMuted(2) == st.muted && Count(On) == outputsOn && Count(Off) == outputsOff;
            }, 20000)) << Lines().toStdString();
        } else {
            // An opening does nothing for a toggle press: the next closing shows it was seen
            // and left alone.
            ASSERT_TRUE(TickUntil([&] { return InputMuted(2) == st.muted; }, 2000));
        }
    }
}

TEST_F(GPIOBoxConnectionTest, ABoxOfAnotherModelStaysUnlinked)
{
    StartBox({"--unit-type", "5"});
    ASSERT_TRUE(TickUntil([&] { return mManager->GetErrorState(); })) << Lines().toStdString();
    EXPECT_TRUE(mLog.HasError("Invalid IP Controller: MT: 3, UT: 5"));
    for (int t = 0; t < 600; ++t)
        Tick();
    EXPECT_EQ(LinkedInputs(), 0);
    EXPECT_EQ(LinkedOutputs(), 0);
    EXPECT_TRUE(mPeer->LinesStartingWith("REQUEST 1001").isEmpty()) << "nothing more is asked of a box of another model";
    EXPECT_NE(mManager->GetIPConnectionState(), nIPControllerMessages::IP_CONNECTED);
}

} // namespace

} // namespace test_gpio_unit_manager
