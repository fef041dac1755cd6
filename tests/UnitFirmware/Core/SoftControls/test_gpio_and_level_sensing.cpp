// The unit's GPIO manager and level-sensing switches in an offline ZRX-16, driven as the unit
// drives them: a GPI object's state presses the input's press switch when it closes and its
// release switch when it opens, and the GPO follows the output's LED; a level-sensing LED fed
// by the "Metering Repeater" lights at its on level, holds, goes dark on the update after its
// hold has run out below the off level, and presses and releases its channel's switches; an
// IP Control key on a GPI sends its datagram to a listener on 127.0.0.1.
// Records set by a page survive a restart of the unit (the stored cells read back); status
// requests, scene recalls with recall-safe flags and new links answer from the records.
#include "OfflineUnitFixture.h"

#include "UnitFirmware/Core/GPIODriver.h"
#include "UnitFirmware/Core/SoftControls/GPIOManager.h"
#include "UnitFirmware/Core/SoftControls/IPMessageSender.h"
#include "UnitFirmware/Core/SoftControls/LevelSensingSoftSwitches.h"
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"
#include "UnitFirmware/Core/SoftControls/SoftSwitchControl.h"

#include "Common/MeteringRepeater.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "Common/SoftControlSetting.h"

#include <QUdpSocket>
#include <gtest/gtest.h>

#include <cstring>

#include <vector>

namespace test_gpio_and_level_sensing {

namespace {

using S = cSoftControlSetting;

constexpr char const* GPIO = "GPIO Manager";
constexpr char const* SENSING = "level Sensing Soft Switch Manager";

S Mute(S::eMuteType type, UBYTE input)
{
    S r;
    EXPECT_TRUE(r.SetMute(S::INPUT_MUTE, S::sMuteData{input, 0, type, false}));
    return r;
}

S Scene(UWORD scene)
{
    S r;
    r.SetSceneRecall(scene);
    return r;
}

S Static(SLONG colour)
{
    S r;
    r.SetStaticLED(colour);
    return r;
}

QByteArray Packed(S const& record)
{
    cTWNetMessage m;
    record.SetLengthAndPackMessage(m);
    return QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength());
}

QByteArray Byte(UBYTE b) { return QByteArray(1, char(b)); }

constexpr UWORD InputMute(int input) { return UWORD(0x7080 + input); }

class SurfaceManagersTest : public cOfflineUnitFixture
{
protected:
    explicit SurfaceManagersTest(nZRXUnitType::eZRXUnitType type = nZRXUnitType::ZRX_16_DUNMOLE)
        : cOfflineUnitFixture(type)
    {
    }

    void SetUp() override
    {
        cOfflineUnitFixture::SetUp();
        ASSERT_TRUE(RebuildUnit());
        MakePage();
    }
    // A page of the application's kind: its own object, linked to what the case watches.
    void MakePage()
    {
        cSyscallMessagesPollLocker lock;
        mPage = std::make_unique<cRecordingNetObject>("Surface Page", 0x7100 - PARAMETER_BASE);
    }
    void Watch(char const* object, UWORD method, bool sync = false)
    {
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(object, method, "Surface Page", method, sync),
                                             false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    void SendTo(char const* object, UWORD method, QByteArray const& data = {})
    {
        UWORD const handle = nOfflineUnit::HandleOf(object);
        ASSERT_NE(handle, INVALID_HANDLE) << object;
        mPage->Send(LOCAL_CONNECTION_ID, handle, method, data);
        ASSERT_TRUE(PumpUntilLinked());
    }
    std::vector<QByteArray> Values(UWORD method) const
    {
        std::vector<QByteArray> values;
        for (auto const& r : mPage->ReceivedWithMethod(method))
            values.push_back(r.data);
        return values;
    }
    QByteArray Status(char const* object)
    {
        mPage->ClearReceived();
        SendTo(object, M_ALL_GET_CURRENT_STORE);
        auto const replies = mPage->ReceivedWithMethod(M_REPLY_OK);
        EXPECT_EQ(replies.size(), 1);
        return replies.value(0).data;
    }
    // On the desktop no GPIO hardware answers: the inputs read open however long the unit
    // runs, and a key on them never acts by itself.
    void ExpectInputsStayOpen()
    {
        SendTo(GPIO, 4100, Packed(Mute(S::MUTE_SET_ON, 0)));
        Watch("Mixer", InputMute(0));
        Watch("GPI 01", 4096, true);
        EXPECT_EQ(Values(4096), std::vector<QByteArray>{Byte(0)});
        mPage->ClearReceived();
        for (int t = 0; t < 50; ++t)
            Tick();
        EXPECT_TRUE(Values(4096).empty());
        EXPECT_TRUE(Values(InputMute(0)).empty());
        EXPECT_FALSE(mUnit->GetGPIODriver()->GetSwitchState(0));
        EXPECT_FALSE(mUnit->GetGPIODriver()->GetSwitchState(1));
    }
    cGPIOManager* Gpio() const { return mUnit->GetGPIODriver()->GetGPIOManager(); }
    cLevelSensingSoftSwitches* Sensing() const { return mUnit->GetLevelSensingSoftSwitches(); }
    bool Registered(char const* name) const { return nOfflineUnit::HandleOf(name) != INVALID_HANDLE; }
};

class SurfaceManagers64Test : public SurfaceManagersTest
{
protected:
    SurfaceManagers64Test() : SurfaceManagersTest(nZRXUnitType::ZRX_64_BRINDLET) {}
};

TEST_F(SurfaceManagersTest, TheInputsOfAUnitWithoutGpioHardwareStayOpen) { ExpectInputsStayOpen(); }

TEST_F(SurfaceManagers64Test, TheInputsOfAUnitWithoutGpioHardwareStayOpen) { ExpectInputsStayOpen(); }

TEST_F(SurfaceManagersTest, GpiClosingPressesOpeningReleasesAndTheGpoFollowsItsLed)
{
    // GPI 1 mutes input 3 when it closes and unmutes it when it opens; GPO 1 shows that mute.
    SendTo(GPIO, 4100, Packed(Mute(S::MUTE_SET_ON, 2)));
    SendTo(GPIO, 4102, Packed(Mute(S::MUTE_SET_OFF, 2)));
    SendTo(GPIO, 4104, Packed(Mute(S::MUTE_TOGGLE, 2)));
    EXPECT_TRUE(Registered("GPIO Mgr Soft Switch Press 01 - Type = 01"));
    EXPECT_TRUE(Registered("GPIO Mgr Soft Switch Release 01 - Type = 01"));
    EXPECT_TRUE(Registered("GPIO Mgr Soft LED 01 - Type = 01"));
    Watch("Mixer", InputMute(2));
    Watch(GPIO, 4096);
    Watch(GPIO, 4097);
    Watch(GPIO, 4098);
    mPage->ClearReceived();
    cGPIODriver const* driver = mUnit->GetGPIODriver();
    EXPECT_EQ(driver->GetGPOStates() & 1, 0);

    struct sStep {
        char const* what;
        UBYTE gpi;
        UBYTE mute;
        UBYTE led;
    };
    sStep const steps[] = {
        {"closes", 1, 1, RGB_LED_RED},
        {"opens", 0, 0, RGB_LED_OFF},
        {"closes again", 1, 1, RGB_LED_RED},
    };
    for (sStep const& step : steps) {
        SCOPED_TRACE(step.what);
        mPage->ClearReceived();
        SendTo("GPI 01", 4096, Byte(step.gpi));
        EXPECT_EQ(Values(4096), std::vector<QByteArray>{Byte(step.gpi)});   // passed on
        EXPECT_EQ(Values(InputMute(2)), std::vector<QByteArray>{Byte(step.mute)});
        EXPECT_EQ(Values(4098), std::vector<QByteArray>{Byte(step.led)});
        EXPECT_EQ(driver->GetGPOStates() & 1, step.led != 0 ? 1 : 0);
        EXPECT_EQ(driver->GetGPOStates() & 2, 0);
    }

    // GPI 2 has no records: its state is passed on and does nothing else.
    mPage->ClearReceived();
    SendTo("GPI 02", 4096, Byte(1));
    EXPECT_EQ(Values(4097), std::vector<QByteArray>{Byte(1)});
    EXPECT_TRUE(Values(InputMute(2)).empty());
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
}

TEST_F(SurfaceManagersTest, AnIPControlKeyOnAGpiSendsOneDatagramWhenTheInputCloses)
{
    QUdpSocket receiver;
    ASSERT_TRUE(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
    sCustomIPMessage message{};
    message.mSendType = cIPMessageSender::UDP_SEND;
    std::strcpy(message.mAddress, "127.0.0.1");
    message.mPort = receiver.localPort();
    message.mLength = 5;
    std::memcpy(message.mMessage, "GO\x00\x01\xff", 5);
    S key;
    key.SetCustomIPMessage(message);
    SendTo(GPIO, 4101, Packed(key));
    ASSERT_TRUE(Registered("GPIO Mgr Soft Switch Press 02 - Type = 23"));

    SendTo("GPI 02", 4096, Byte(1));
    ASSERT_TRUE(receiver.hasPendingDatagrams() || receiver.waitForReadyRead(5000));
    QByteArray datagram(int(receiver.pendingDatagramSize()), '\0');
    receiver.readDatagram(datagram.data(), datagram.size());
    EXPECT_EQ(datagram, QByteArray("GO\x00\x01\xff", 5));
    SendTo("GPI 02", 4096, Byte(0));   // a press key: the opening sends nothing
    EXPECT_FALSE(receiver.waitForReadyRead(300));
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
}

TEST_F(SurfaceManagersTest, GpioRecordsSurviveARestartAndAnswerStatusRecallsAndNewLinks)
{
    // A fresh store: version 1 and six unused records.
    EXPECT_EQ(Status(GPIO), QByteArray::fromHex("01000000000000"));

    SendTo(GPIO, 4100, Packed(Scene(7)));
    SendTo(GPIO, 4103, Packed(Scene(3)));
    SendTo(GPIO, 4105, Packed(Static(RGB_LED_BLUE)));
    QByteArray const stored = Byte(1) + Packed(Scene(7)) + Packed(S()) + Packed(S()) + Packed(Scene(3)) + Packed(S()) +
                              Packed(Static(RGB_LED_BLUE));
    EXPECT_EQ(Status(GPIO), stored);

    // The unit restarts over the same store.
    ASSERT_TRUE(RebuildUnit());
    MakePage();
    EXPECT_FALSE(Gpio()->WasFreshStore());
    EXPECT_EQ(Status(GPIO), stored);
    // The release control of input 2 is named by its own record's function.
    EXPECT_TRUE(Registered("GPIO Mgr Soft Switch Release 02 - Type = 03"));
    EXPECT_TRUE(Registered("GPIO Mgr Soft Switch Press 01 - Type = 03"));
    EXPECT_TRUE(Registered("GPIO Mgr Soft LED 02 - Type = 22"));

    // New links: an LED value answers 0 or 1 at once, a record its record, an input nothing.
    for (UWORD p = 4096; p <= 4105; ++p)
        Watch(GPIO, p, true);
    EXPECT_EQ(Values(4098), std::vector<QByteArray>{Byte(0)});
    EXPECT_EQ(Values(4099), std::vector<QByteArray>{Byte(1)});   // the blue static LED
    EXPECT_EQ(Values(4100), std::vector<QByteArray>{Packed(Scene(7))});
    EXPECT_EQ(Values(4103), std::vector<QByteArray>{Packed(Scene(3))});
    EXPECT_TRUE(Values(4096).empty());

    // An equal record is passed on but does not remake its control.
    cSoftSwitchControl const* press = Gpio()->Controls().GetSwitch(cSoftControlBank::PRESS, 0);
    ASSERT_NE(press, nullptr);
    mPage->ClearReceived();
    mPage->Send(LOCAL_CONNECTION_ID, nOfflineUnit::HandleOf(GPIO), 4100, Packed(Scene(7)));
    Pump();
    EXPECT_EQ(Gpio()->Controls().GetSwitch(cSoftControlBank::PRESS, 0), press);

    // A scene recall with every flag set but LED 2's, of six records that all differ,
    // changes LED 2 only and tells only 4105; method 10 takes every differing record.
    cUnitSceneSafesOrRecallFilter filter;
    for (bool& f : filter.mOther.mFlags)
        f = true;
    filter.mOther.mFlags[sOtherSceneSafeRecallFilter::UNIT_GPO + 1] = false;
    {
        cSyscallMessagesPollLocker lock;
        mUnit->SetRecallFilters(filter);
    }
    QByteArray const differing = Byte(1) + Packed(Static(1)) + Packed(Static(2)) + Packed(Static(3)) +
                                 Packed(Static(4)) + Packed(Static(5)) + Packed(Static(6));
    mPage->ClearReceived();
    SendTo(GPIO, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, differing);
    std::vector<UWORD> told;
    for (auto const& r : mPage->Received())
        if (r.method >= 4100 && r.method <= 4105)
            told.push_back(r.method);
    EXPECT_EQ(told, std::vector<UWORD>{4105});
    EXPECT_TRUE(Gpio()->GetLEDSetting(1) == Static(6));
    EXPECT_TRUE(Gpio()->GetPressSetting(0) == Scene(7));

    mPage->ClearReceived();
    SendTo(GPIO, M_ALL_SET_CURRENT_STORE, differing);
    EXPECT_EQ(Status(GPIO), differing);
    EXPECT_TRUE(Registered("GPIO Mgr Soft LED 01 - Type = 22"));
    EXPECT_FALSE(Registered("GPIO Mgr Soft Switch Press 01 - Type = 03"));

    // A wrong version, a cut status and a malformed record change nothing and are logged.
    mLog.Clear();
    SendTo(GPIO, M_ALL_SET_CURRENT_STORE, Byte(2) + differing.mid(1));
    SendTo(GPIO, M_ALL_SET_CURRENT_STORE, differing.left(10));
    SendTo(GPIO, 4101, QByteArray::fromHex("0301"));
    EXPECT_TRUE(mLog.HasError("Version number mismatch, Version  = 2"));
    EXPECT_TRUE(mLog.HasError("cut short"));
    EXPECT_TRUE(mLog.HasError("malformed setting record for parameter 5 dropped"));
    EXPECT_EQ(Status(GPIO), differing);
}

TEST_F(SurfaceManagersTest, LevelSensingLedOfChannelThreeLightsHoldsAndDropsAfterItsHold)
{
    // A fresh store: channel 3 senses input 3's post-PEQ meter, on at -18 dB, off -30 dB,
    // hold 50 updates. Its switches (unused by default) get records that show the presses.
    S const led = Sensing()->GetLEDSetting(2);
    ASSERT_EQ(led.GetFunction(), S::LEVEL_SENSING);
    SendTo(SENSING, 4098, Packed(Mute(S::MUTE_SET_ON, 5)));
    SendTo(SENSING, 4108, Packed(Mute(S::MUTE_SET_OFF, 5)));
    Watch(SENSING, 4128);
    Watch("Mixer", InputMute(5));
    mPage->ClearReceived();

    cNetObject* repeater = FindRegistered<cNetObject>("Metering Repeater");
    ASSERT_NE(repeater, nullptr);
    UWORD const meter = GetMeteringParameter(METER_TYPE_INPUT_POST_PEQ, 2);
    UWORD const otherMeter = GetMeteringParameter(METER_TYPE_INPUT_POST_PEQ, 3);
    // One meter update, as the repeater informs its subscribers.
    auto update = [&](UWORD method, SWORD level) {
        {
            cSyscallMessagesPollLocker lock;
            cTWNetMessage m(2);
            m.SetDataBufferSWORD(level, 0);
            m.mMethod = method;
            m.mConnectionId = INVALID_CONNECTION_ID;
            m.mSource = repeater->GetHandle();
            repeater->InformOtherObjects(m);
        }
        Pump();
    };

    update(meter, -18 * 256 - 1);
    update(otherMeter, 0);   // another input's meter
    EXPECT_TRUE(Values(4128).empty());
    update(meter, -18 * 256);
    EXPECT_EQ(Values(4128), std::vector<QByteArray>{Byte(1)});
    EXPECT_EQ(Values(InputMute(5)), std::vector<QByteArray>{Byte(1)});

    // Between the levels it stays on however long; below the off level it holds 50 updates.
    mPage->ClearReceived();
    for (int i = 0; i < 200; ++i)
        update(meter, -25 * 256);
    for (int i = 0; i < 50; ++i)
        update(meter, -31 * 256);
    EXPECT_TRUE(Values(4128).empty());
    update(meter, -31 * 256);   // the 51st
    EXPECT_EQ(Values(4128), std::vector<QByteArray>{Byte(0)});
    EXPECT_EQ(Values(InputMute(5)), std::vector<QByteArray>{Byte(0)});

    // A level reaching the on level again during the hold starts it afresh.
    mPage->ClearReceived();
    update(meter, 0);
    for (int i = 0; i < 30; ++i)
        update(meter, -40 * 256);
    update(meter, -17 * 256);
    for (int i = 0; i < 50; ++i)
        update(meter, -40 * 256);
    EXPECT_EQ(Values(4128), std::vector<QByteArray>{Byte(1)});
    update(meter, -40 * 256);
    EXPECT_EQ(Values(4128), (std::vector<QByteArray>{Byte(1), Byte(0)}));
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
}

TEST_F(SurfaceManagersTest, AnLedThatRepeatsItsValueOrFollowsItsOwnKeyCannotDriveItForEver)
{
    // Channel 1's key recalls scenes and its LED follows the current scene: every recall
    // makes the LED inform again, unchanged, which must not count as another press.
    Watch(SENSING, 4126);
    Watch("Unit Scene Manager", 4096);
    SendTo(SENSING, 4096, Packed(Scene(100)));
    SendTo(SENSING, 4106, Packed(Scene(101)));
    SendTo(SENSING, 4116, Packed(Scene(120)));
    ASSERT_TRUE(Registered("Level Sensing Mgr Soft LED 01 - Type = 03"));
    for (int t = 0; t < 20; ++t)
        Tick();
    mPage->ClearReceived();
    SendTo("Unit Scene Manager", 4096, QByteArray::fromHex("0078"));   // scene 120
    for (int t = 0; t < 200; ++t)
        Tick();
    // The LED lit (a press: scene 100), went dark (a release: scene 101), and stayed dark.
    auto const leds = Values(4126);
    ASSERT_GE(leds.size(), 2u);
    EXPECT_EQ(leds[0], Byte(RGB_LED_GREEN));
    for (size_t i = 1; i < leds.size(); ++i)
        EXPECT_EQ(leds[i], Byte(RGB_LED_OFF)) << i;
    EXPECT_LE(leds.size(), 4u);

    // Channel 2's keys toggle the mute its LED shows: each change of the LED moves the mute
    // again. The loop is cut within the round and reported once; the unit goes on.
    SendTo(SENSING, 4097, Packed(Mute(S::MUTE_TOGGLE, 4)));
    SendTo(SENSING, 4107, Packed(Mute(S::MUTE_TOGGLE, 4)));
    SendTo(SENSING, 4117, Packed(Mute(S::MUTE_TOGGLE, 4)));
    Watch("Mixer", InputMute(4));
    mPage->ClearReceived();
    mLog.Clear();
    SendTo("Mixer", InputMute(4), Byte(1));
    EXPECT_EQ(mLog.ErrorCount("channel 2's LED changes faster than its keys can follow"), 1);
    size_t const mutes = Values(InputMute(4)).size();
    EXPECT_GE(mutes, size_t(cLevelSensingSoftSwitches::MAX_CHANGES_PER_ROUND));
    EXPECT_LE(mutes, size_t(cLevelSensingSoftSwitches::MAX_CHANGES_PER_ROUND) + 2);
    Tick();
    EXPECT_EQ(mLog.ErrorCount("faster than its keys"), 1);
}

TEST_F(SurfaceManagersTest, LevelSensingRecordsSurviveARestartAndAnswerStatusAndRecalls)
{
    // A fresh status: version 1, twenty unused switch records, ten level-sensing LEDs.
    QByteArray fresh = Byte(1);
    for (int i = 0; i < 20; ++i)
        fresh += Packed(S());
    for (int c = 0; c < 10; ++c)
        fresh += Packed(cLevelSensingSoftSwitches::DefaultLEDRecord(c));
    EXPECT_EQ(Status(SENSING), fresh);
    EXPECT_TRUE(Registered("Level Sensing Mgr Soft LED 03 - Type = 08"));

    SendTo(SENSING, 4097, Packed(Scene(12)));     // press of channel 2
    SendTo(SENSING, 4125, Packed(Static(RGB_LED_YELLOW)));   // LED of channel 10
    ASSERT_TRUE(RebuildUnit());
    MakePage();
    EXPECT_TRUE(Sensing()->GetPressSetting(1) == Scene(12));
    EXPECT_TRUE(Sensing()->GetLEDSetting(9) == Static(RGB_LED_YELLOW));
    EXPECT_FALSE(mLog.HasError("Bad conversion"));   // a yellow LED is a pressed key
    EXPECT_TRUE(Registered("Level Sensing Mgr Soft Switch Press 02 - Type = 03"));
    EXPECT_TRUE(Registered("Level Sensing Mgr Soft LED 10 - Type = 22"));

    // New links: records answer with their record; an LED state with nothing but a report.
    Watch(SENSING, 4097, true);
    Watch(SENSING, 4130, true);
    EXPECT_EQ(Values(4097), std::vector<QByteArray>{Packed(Scene(12))});
    EXPECT_TRUE(Values(4130).empty());
    EXPECT_TRUE(mLog.HasError("UpdateNewObject needs overloading"));

    // A scene recall with only channel 2 recall-safe changes every channel but channel 2.
    cUnitSceneSafesOrRecallFilter filter;
    for (bool& f : filter.mOther.mFlags)
        f = false;
    filter.mOther.mFlags[sOtherSceneSafeRecallFilter::LEVEL_SENSING + 1] = true;
    {
        cSyscallMessagesPollLocker lock;
        mUnit->SetRecallFilters(filter);
    }
    // Records whose actions cannot feed back into the LEDs: presses mute, releases unmute,
    // the LEDs are dark static ones.
    QByteArray recall = Byte(1);
    for (int c = 0; c < 10; ++c)
        recall += Packed(Mute(S::MUTE_SET_ON, UBYTE(c))) + Packed(Mute(S::MUTE_SET_OFF, UBYTE(c)));
    for (int c = 0; c < 10; ++c)
        recall += Packed(Static(RGB_LED_OFF));
    Watch(SENSING, 4107);
    Watch(SENSING, 4117);
    Watch(SENSING, 4096);
    mPage->ClearReceived();
    SendTo(SENSING, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, recall);
    for (UWORD method : {4097, 4107, 4117})
        EXPECT_TRUE(Values(method).empty()) << method;
    EXPECT_EQ(Values(4096), std::vector<QByteArray>{Packed(Mute(S::MUTE_SET_ON, 0))});
    EXPECT_TRUE(Sensing()->GetPressSetting(1) == Scene(12));
    EXPECT_TRUE(Sensing()->GetLEDSetting(1) == cLevelSensingSoftSwitches::DefaultLEDRecord(1));
    EXPECT_TRUE(Sensing()->GetPressSetting(0) == Mute(S::MUTE_SET_ON, 0));
    EXPECT_TRUE(Sensing()->GetReleaseSetting(2) == Mute(S::MUTE_SET_OFF, 2));
    EXPECT_TRUE(Sensing()->GetLEDSetting(0) == Static(RGB_LED_OFF));
    EXPECT_TRUE(Registered("Level Sensing Mgr Soft LED 01 - Type = 22"));
    EXPECT_FALSE(Registered("Level Sensing Mgr Soft LED 01 - Type = 08"));
    EXPECT_TRUE(Registered("Level Sensing Mgr Soft LED 02 - Type = 08"));
    EXPECT_TRUE(Registered("Level Sensing Mgr Soft Switch Release 03 - Type = 01"));

    mLog.Clear();
    SendTo(SENSING, M_ALL_SET_CURRENT_STORE, Byte(0) + recall.mid(1));
    EXPECT_TRUE(mLog.HasError("Version number mismatch, Version  = 0"));
}

} // namespace

} // namespace test_gpio_and_level_sensing
