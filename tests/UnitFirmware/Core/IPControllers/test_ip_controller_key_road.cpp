// One key of an RP6 on an offline ZRX-32, from the controller's key to the mixer and back to
// the controller's lamp and the strip's screen: the controller's key object informs a press,
// the key's input-mute switch toggles the mixer's mute, the key's mute LED turns the mute into
// its colour for the controller's lamp object and the button on the strip's screen follows.
// A layer key then brings another layer's records into effect, the lamps with them.
// The manager is the unit's own (its holder's "RP6 Manager 01"); the controller's objects are
// stood in for by recording objects linked to it as it links a connected controller's. The
// records are the unit's: they are still there after the unit is built again.
#include "OfflineUnitFixture.h"

#include "UnitFirmware/Core/IPControllers/IPCtlrLCDScreenManager.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManager.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"

#include "NamesAndMessages/Unit/IPControllerMessages.h"
#include "TWNet/Core/SystemBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace test_ip_controller_key_road {

namespace {

using nIPControllerMessages::LCD_NORTH_BUTTON_STATE;
using nIPControllerMessages::LCD_NORTH_WIDGET;

QByteArray Packed(cSoftControlSetting const& setting)
{
    cTWNetMessage m;
    setting.SetLengthAndPackMessage(m);
    return QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength());
}

cSoftControlSetting InputMute(UBYTE input)
{
    cSoftControlSetting s;
    cSoftControlSetting::sMuteData data{};
    data.mChannel = input;
    data.mMuteType = cSoftControlSetting::MUTE_TOGGLE;
    s.SetMute(cSoftControlSetting::INPUT_MUTE, data);
    return s;
}

cSoftControlSetting LayerKey(UBYTE layer)
{
    cSoftControlSetting s;
    s.SetLayer(layer);
    return s;
}

class IPControllerKeyRoad : public cOfflineUnitFixture
{
protected:
    IPControllerKeyRoad() : cOfflineUnitFixture(nZRXUnitType::ZRX_32_TOVEMARK) {}

    void SetUp() override
    {
        cOfflineUnitFixture::SetUp();
        ASSERT_TRUE(RebuildUnit());
        ConnectParts();
    }
    // The unit's first RP6 manager, the page and the controller's objects, linked as the
    // manager links a connected controller's.
    void ConnectParts()
    {
        mManager = FindRegistered<cIPCtlrManager>("RP6 Manager 01");
        ASSERT_NE(mManager, nullptr);
        {
            cSyscallMessagesPollLocker lock;
            mPage = std::make_unique<cRecordingNetObject>("Test Controller Page", 4);
            mKey = std::make_unique<cRecordingNetObject>("Test IP Controller Soft Switch 01", 1);
            mLamp = std::make_unique<cRecordingNetObject>("Test IP Controller Soft LED 01", 1);
            mScreen = std::make_unique<cRecordingNetObject>("Test IP Controller LCD Screen 01", 13);
            mMixerWatch = std::make_unique<cRecordingNetObject>("Test Mixer Watch", 2);
        }
        ASSERT_TRUE(PumpUntilLinked());
        UWORD const switchState = mManager->ParameterBase(cIPCtlrManager::SWITCH_STATES);
        UWORD const lampState = mManager->ParameterBase(cIPCtlrManager::LAMP_STATES);
        Link(mKey->GetName(), PARAMETER_BASE, mManager->GetName(), switchState, false);
        Link(mManager->GetName(), lampState, mLamp->GetName(), PARAMETER_BASE, true);
        {
            cSyscallMessagesPollLocker lock;
            mManager->ScreenManager(0)->LinkToLCDScreen(mScreen->GetName());
        }
        ASSERT_TRUE(PumpUntilLinked());
        Link("Mixer", UWORD(cMixer::INPUT_MUTE + 5), mMixerWatch->GetName(), PARAMETER_BASE, true);
        Link("Mixer", UWORD(cMixer::INPUT_MUTE + 7), mMixerWatch->GetName(), PARAMETER_BASE + 1, true);
    }
    void ReleaseParts()
    {
        cSyscallMessagesPollLocker lock;
        mManager = nullptr;
        mKey.reset();
        mLamp.reset();
        mScreen.reset();
        mMixerWatch.reset();
    }
    void TearDown() override
    {
        ReleaseParts();
        cOfflineUnitFixture::TearDown();
    }
    bool Restart()
    {
        ReleaseParts();
        if (!RebuildUnit())
            return false;
        ConnectParts();
        return mManager != nullptr;
    }
    void Link(char const* source, UWORD sourceMethod, char const* destination, UWORD destinationMethod, bool sync)
    {
        {
            cSyscallMessagesPollLocker lock;
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand(source, sourceMethod, destination, destinationMethod, sync), false);
        }
        ASSERT_TRUE(PumpUntilLinked());
    }
    void SendRecord(UWORD method, cSoftControlSetting const& setting)
    {
        {
            cSyscallMessagesPollLocker lock;
            mPage->Send(LOCAL_CONNECTION_ID, mManager->GetHandle(), method, Packed(setting));
        }
        ASSERT_TRUE(PumpUntilLinked());
    }
    // The controller's key object informs its state, as a key going down or up does.
    void KeyState(bool down)
    {
        {
            cSyscallMessagesPollLocker lock;
            cTWNetMessage m{1};
            m.SetDataBufferUBYTE(down ? 1 : 0, 0);
            m.mConnectionId = LOCAL_CONNECTION_ID;
            m.mSource = mKey->GetHandle();
            m.mMethod = PARAMETER_BASE;
            mKey->InformOtherObjects(m);
        }
        ASSERT_TRUE(PumpUntilLinked());
    }
    void PressAndRelease()
    {
        KeyState(true);
        KeyState(false);
    }
    UBYTE LastByte(cRecordingNetObject& object, UWORD method) const
    {
        auto const r = object.ReceivedWithMethod(method);
        return r.isEmpty() || r.last().data.isEmpty() ? 0xEE : UBYTE(r.last().data[0]);
    }
    UBYTE Muted(int watchParameter) const { return LastByte(*mMixerWatch, UWORD(PARAMETER_BASE + watchParameter)); }

    cIPCtlrManager* mManager = nullptr;
    std::unique_ptr<cRecordingNetObject> mKey;
    std::unique_ptr<cRecordingNetObject> mLamp;
    std::unique_ptr<cRecordingNetObject> mScreen;
    std::unique_ptr<cRecordingNetObject> mMixerWatch;
};

TEST_F(IPControllerKeyRoad, AKeyPressMutesTheInputAndTheMuteComesBackToTheLampAndTheScreen)
{
    ASSERT_EQ(Muted(0), 0) << "input 6 starts unmuted";
    SendRecord(mManager->ParameterBase(cIPCtlrManager::PRESS_SETTINGS), InputMute(5));
    SendRecord(mManager->ParameterBase(cIPCtlrManager::LAMP_SETTINGS), InputMute(5));
    cSoftLEDControl* led = mManager->SoftLED(0);
    ASSERT_NE(led, nullptr);
    UBYTE const unmuted = led->CurrentLEDValue();
    auto const labels = mScreen->ReceivedWithMethod(LCD_NORTH_WIDGET);
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.last().data, QByteArray::fromHex("01000100") + QByteArray("Mute", 5))
        << "a mute button, off look 0, on look 1, off";

    PressAndRelease();
    EXPECT_EQ(Muted(0), 1) << "the press toggled the mixer's mute; the release does nothing";
    UBYTE const muted = led->CurrentLEDValue();
    EXPECT_NE(muted, unmuted);
    EXPECT_EQ(LastByte(*mLamp, PARAMETER_BASE), muted) << "the controller's lamp shows the mute colour";
    EXPECT_EQ(LastByte(*mScreen, LCD_NORTH_BUTTON_STATE), 1) << "the strip's button is on";

    PressAndRelease();
    EXPECT_EQ(Muted(0), 0);
    EXPECT_EQ(LastByte(*mLamp, PARAMETER_BASE), unmuted);
    EXPECT_EQ(LastByte(*mScreen, LCD_NORTH_BUTTON_STATE), unmuted != 0 ? 1 : 0);
}

TEST_F(IPControllerKeyRoad, ALayerKeyBringsTheRecordsOfItsLayerAndTheLampsFollow)
{
    UWORD const press = mManager->ParameterBase(cIPCtlrManager::PRESS_SETTINGS);
    UWORD const lamps = mManager->ParameterBase(cIPCtlrManager::LAMP_SETTINGS);
    int const keys = mManager->Dimensions().switches;
    // Layer 0: key 1 mutes input 6; layer 3: key 1 mutes input 8 and its lamp shows that mute.
    // Key 19 selects layer 3 in layer 0.
    SendRecord(press, InputMute(5));
    SendRecord(lamps, InputMute(5));
    SendRecord(UWORD(press + 18), LayerKey(3));
    SendRecord(UWORD(press + 3 * keys), InputMute(7));
    SendRecord(UWORD(lamps + 3 * keys), InputMute(7));
    PressAndRelease();
    ASSERT_EQ(Muted(0), 1);
    UBYTE const mutedColour = LastByte(*mLamp, PARAMETER_BASE);

    UWORD const key19 = UWORD(mManager->ParameterBase(cIPCtlrManager::SWITCH_STATES) + 18);
    {
        cSyscallMessagesPollLocker lock;
        mPage->Send(LOCAL_CONNECTION_ID, mManager->GetHandle(), key19, QByteArray(1, '\1'));
    }
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(mManager->CurrentLayer(), 3);
    EXPECT_NE(LastByte(*mLamp, PARAMETER_BASE), mutedColour) << "the lamp follows input 8, which is not muted";

    PressAndRelease();
    EXPECT_EQ(Muted(1), 1) << "key 1 now mutes input 8";
    EXPECT_EQ(Muted(0), 1) << "input 6 is left alone";
    EXPECT_EQ(LastByte(*mLamp, PARAMETER_BASE), mutedColour);
    EXPECT_EQ(LastByte(*mScreen, LCD_NORTH_BUTTON_STATE), 1);

    // The unit built again over its store: the records are there, the layer is 0 again.
    ASSERT_TRUE(Restart());
    EXPECT_EQ(mManager->CurrentLayer(), 0);
    EXPECT_TRUE(mManager->PressSetting(0, 18) == LayerKey(3));
    EXPECT_TRUE(mManager->PressSetting(3, 0) == InputMute(7));
    EXPECT_TRUE(mManager->LEDSetting(3, 0) == InputMute(7));
    EXPECT_TRUE(mManager->LEDSetting(0, 0) == InputMute(5));
    ASSERT_NE(mManager->SoftLED(0), nullptr);
    EXPECT_EQ(LastByte(*mLamp, PARAMETER_BASE), mManager->SoftLED(0)->CurrentLEDValue());
}

// A second-row rotary record drives the mixer through the manager's rotary value and makes
// the strip's rotary latching; a layer without a record for it undoes both.
TEST_F(IPControllerKeyRoad, ARotaryRecordDrivesTheMixerAndItsLatchingFollowsTheLayer)
{
    UWORD const latching = mManager->ParameterBase(cIPCtlrManager::CC_LATCHING);
    UWORD const values = mManager->ParameterBase(cIPCtlrManager::CC_VALUES);
    UWORD const settings = mManager->ParameterBase(cIPCtlrManager::CC_SETTINGS);
    UBYTE const ccs = mManager->Dimensions().ccs;
    std::unique_ptr<cRecordingNetObject> latch;
    {
        cSyscallMessagesPollLocker lock;
        latch = std::make_unique<cRecordingNetObject>("Test IP Controller Latching Switch Control 01", 1);
    }
    Link(mManager->GetName(), latching, latch->GetName(), PARAMETER_BASE, false);
    Link("Mixer", UWORD(cMixer::INPUT_GAIN + 3), mMixerWatch->GetName(), PARAMETER_BASE, true);

    cIPCtlrContinuousControllerSetting const level(cIPCtlrContinuousControllerSetting::CC_INPUT_LEVEL, 3);
    cTWNetMessage record;
    level.SetLengthAndPackMessage(record);
    QByteArray const bytes(reinterpret_cast<char const*>(record.GetDataBuffer()), record.GetLength());
    {
        cSyscallMessagesPollLocker lock;
        mPage->Send(LOCAL_CONNECTION_ID, mManager->GetHandle(), UWORD(settings + 6), bytes);   // layer 0, CC 7
        mPage->Send(LOCAL_CONNECTION_ID, mManager->GetHandle(), UWORD(settings + 2 * ccs + 6), bytes);   // layer 2
    }
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(LastByte(*latch, PARAMETER_BASE), 1) << "strip 1's rotary latches: its second-row CC has a function";
    EXPECT_EQ(mManager->CCSettingManager(6)->GetSetting(), level);

    {
        cSyscallMessagesPollLocker lock;
        mPage->Send(LOCAL_CONNECTION_ID, mManager->GetHandle(), UWORD(values + 6), QByteArray::fromHex("8000"));
    }
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(mMixerWatch->Value(0), 0x8000) << "the rotary set input 4's level";
    EXPECT_EQ(mManager->CCValue(6), 0x8000);

    for (int layer : {1, 2}) {
        SCOPED_TRACE(layer);
        {
            cSyscallMessagesPollLocker lock;
            mPage->Send(LOCAL_CONNECTION_ID, mManager->GetHandle(), cIPCtlrManager::LAYER_METHOD,
                        QByteArray(1, char(layer)));
        }
        ASSERT_TRUE(PumpUntilLinked());
        EXPECT_EQ(LastByte(*latch, PARAMETER_BASE), layer == 2 ? 1 : 0);
        EXPECT_EQ(mManager->CCSettingManager(6)->GetSetting().mFunction,
                  layer == 2 ? cIPCtlrContinuousControllerSetting::CC_INPUT_LEVEL
                             : cIPCtlrContinuousControllerSetting::CC_UNUSED);
    }
    cSyscallMessagesPollLocker lock;
    latch.reset();
}

} // namespace

} // namespace test_ip_controller_key_road
