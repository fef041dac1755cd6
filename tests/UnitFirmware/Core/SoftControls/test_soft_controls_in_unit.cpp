// Soft keys and LEDs made by the factory from records, against a real offline ZRX-32: a mute
// key mutes the mixer's input and its LEDs show it in their colours, also when something
// else changes the mute; a level key steps a fader while it is held, tick by tick, up to its
// maximum; a paging key opens a microphone's crosspoints to its zones and keeps them open;
// a preset key recalls a stored scene and its LED follows the scene manager.
#include "OfflineUnitFixture.h"
#include "RecordingNetObject.h"

#include "UnitFirmware/Core/Mixing/Mixer.h"
#include "UnitFirmware/Core/Services/SceneManager.h"
#include "UnitFirmware/Core/SoftControls/LevelSoftControl.h"
#include "UnitFirmware/Core/SoftControls/MuteSoftControl.h"
#include "UnitFirmware/Core/SoftControls/PagingSoftControl.h"
#include "UnitFirmware/Core/SoftControls/SoftLEDControl.h"
#include "UnitFirmware/Core/SoftControls/UnitSoftControlSetting.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace test_soft_controls_in_unit {

namespace {

using S = cSoftControlSetting;

constexpr char const* LIGHTS = "Test Key Lights";
constexpr char const* PROBE = "Mixer Probe";
constexpr char const* OWNER = "Test Key Owner";

class SoftControlsInUnit : public cOfflineUnitFixture
{
protected:
    SoftControlsInUnit() : cOfflineUnitFixture(nZRXUnitType::ZRX_32_TOVEMARK) {}

    void SetUp() override
    {
        cOfflineUnitFixture::SetUp();
        ASSERT_TRUE(RebuildUnit());
        cSyscallMessagesPollLocker lock;
        mLights = std::make_unique<cRecordingNetObject>(LIGHTS, 8);
        mProbe = std::make_unique<cRecordingNetObject>(PROBE, 1);
        mMixer = gRegistryRouter->FindHandle(cMixer::OBJECT_NAME);
        mScenes = gRegistryRouter->FindHandle("Unit Scene Manager");
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mKeys.clear();
            mLEDs.clear();
            mLights.reset();
            mProbe.reset();
        }
        cOfflineUnitFixture::TearDown();
    }

    cSoftSwitchControl* Key(cUnitSoftControlSetting const& record, char const* name, bool activation = true)
    {
        cSyscallMessagesPollLocker lock;
        mKeys.emplace_back(record.CreateSoftControl(name, activation, OWNER, *mUnit->GetMixerConfiguration()));
        return mKeys.back().get();
    }
    cSoftLEDControl* LED(cUnitSoftControlSetting const& record, char const* name, UWORD parameter,
                         char const* pairedSwitch = nullptr)
    {
        cSyscallMessagesPollLocker lock;
        mLEDs.emplace_back(
            record.CreateSoftLED(name, pairedSwitch, LIGHTS, UWORD(PARAMETER_BASE + parameter), *mUnit->GetMixerConfiguration()));
        return mLEDs.back().get();
    }
    // What the LED on the lights' parameter has been sent, in order.
    QByteArray Shown(UWORD parameter) const
    {
        QByteArray values;
        for (auto const& r : mLights->ReceivedWithMethod(UWORD(PARAMETER_BASE + parameter)))
            values.append(r.data.left(1));
        return values;
    }
    char LastShown(UWORD parameter) const
    {
        QByteArray const v = Shown(parameter);
        return v.isEmpty() ? char(-1) : v.back();
    }
    // What the mixer tells a new subscriber of one of its parameters: its value now.
    QByteArray MixerValue(UWORD method)
    {
        mProbe->ClearReceived();
        {
            cSyscallMessagesPollLocker lock;
            gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(cMixer::OBJECT_NAME, method, PROBE,
                                                                          PARAMETER_BASE, true),
                                                 false);
        }
        EXPECT_TRUE(PumpUntilLinked());
        QByteArray value;
        for (auto const& r : mProbe->ReceivedWithMethod(PARAMETER_BASE))
            value = r.data;
        {
            cSyscallMessagesPollLocker lock;
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand(cMixer::OBJECT_NAME, method, PROBE, PARAMETER_BASE, false, true), false);
        }
        EXPECT_TRUE(PumpUntilLinked());
        return value;
    }
    // Another control writes a mixer parameter.
    void WriteMixer(UWORD method, QByteArray const& value)
    {
        mProbe->Send(LOCAL_CONNECTION_ID, mMixer, method, value);
        Pump();
    }
    void Switch(cSoftSwitchControl* key, bool down)
    {
        {
            cSyscallMessagesPollLocker lock;
            key->SwitchStateChanged(down);
        }
        Pump();
    }
    static QByteArray Byte(int b) { return QByteArray(1, char(b)); }
    static QByteArray Word(UWORD w)
    {
        QByteArray b;
        b.append(char(w >> 8)).append(char(w & 0xFF));
        return b;
    }

    std::unique_ptr<cRecordingNetObject> mLights;
    std::unique_ptr<cRecordingNetObject> mProbe;
    std::vector<std::unique_ptr<cSoftSwitchControl>> mKeys;
    std::vector<std::unique_ptr<cSoftLEDControl>> mLEDs;
    UWORD mMixer = INVALID_HANDLE;
    UWORD mScenes = INVALID_HANDLE;
};

cUnitSoftControlSetting Mute(S::eSoftControlFunction function, UBYTE a, UBYTE b, S::eMuteType type, bool invert)
{
    cUnitSoftControlSetting r;
    EXPECT_TRUE(r.SetMute(function, S::sMuteData{a, b, type, invert}));
    return r;
}

TEST_F(SoftControlsInUnit, MuteKeyTogglesTheInputMuteAndItsLEDsShowItInTheirColours)
{
    UWORD const mute = UWORD(cMixer::INPUT_MUTE + 5);
    ASSERT_EQ(MixerValue(mute), Byte(0));
    cUnitSoftControlSetting const plain = Mute(S::INPUT_MUTE, 5, 0, S::MUTE_TOGGLE, false);
    cUnitSoftControlSetting const inverted = Mute(S::INPUT_MUTE, 5, 0, S::MUTE_TOGGLE, true);
    cSoftSwitchControl* press = Key(plain, "Mute Key Press");
    cSoftSwitchControl* release = Key(plain, "Mute Key Release", false);
    ASSERT_NE(press, nullptr);
    ASSERT_NE(release, nullptr);
    cSoftLEDControl* red = LED(plain, "Mute Key LED", 0);
    cSoftLEDControl* green = LED(inverted, "Mute Key Inverted LED", 1);
    ASSERT_TRUE(PumpUntilLinked());
    // Dark when linked, then the mixer's state in each LED's colour.
    EXPECT_EQ(Shown(0).toHex(), "0000");
    EXPECT_EQ(Shown(1).toHex(), "0002");

    struct sStep {
        char const* what;
        cSoftSwitchControl* key;   // null: another control writes the mute
        bool down;
        int written;
        int mixerMute;
        char plainColour;
        char invertedColour;
    } const steps[] = {
        {"press toggles on", press, true, -1, 1, RGB_LED_RED, RGB_LED_OFF},
        {"the press key ignores its release", press, false, -1, 1, RGB_LED_RED, RGB_LED_OFF},
        {"the release key ignores the press", release, true, -1, 1, RGB_LED_RED, RGB_LED_OFF},
        {"the release key toggles off", release, false, -1, 0, RGB_LED_OFF, RGB_LED_GREEN},
        {"another control mutes", nullptr, false, 1, 1, RGB_LED_RED, RGB_LED_OFF},
        {"the press toggles from the mixer's state", press, true, -1, 0, RGB_LED_OFF, RGB_LED_GREEN},
    };
    for (sStep const& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.key)
            Switch(s.key, s.down);
        else
            WriteMixer(mute, Byte(s.written));
        EXPECT_EQ(MixerValue(mute), Byte(s.mixerMute));
        EXPECT_EQ(static_cast<cMuteSoftControl*>(press)->IsMuted(), s.mixerMute == 1);
        EXPECT_EQ(LastShown(0), s.plainColour);
        EXPECT_EQ(LastShown(1), s.invertedColour);
        EXPECT_EQ(red->CurrentLEDValue(), UBYTE(s.plainColour));
        EXPECT_EQ(green->CurrentLEDValue(), UBYTE(s.invertedColour));
    }
    // The input next to it was never touched.
    EXPECT_EQ(MixerValue(UWORD(cMixer::INPUT_MUTE + 4)), Byte(0));
    EXPECT_EQ(MixerValue(UWORD(cMixer::INPUT_MUTE + 6)), Byte(0));
}

TEST_F(SoftControlsInUnit, LevelKeyStepsTheFaderWhileHeldUpToItsMaximum)
{
    UWORD const fader = UWORD(cMixer::INPUT_GAIN + 2);
    UWORD const minimum = 0x6000, maximum = 0x7000;
    WriteMixer(fader, Word(0));
    ASSERT_EQ(MixerValue(fader), Word(0));
    cUnitSoftControlSetting record;
    ASSERT_TRUE(record.SetLevel(S::INPUT_LEVEL_UP, S::sLevelData{2, 0, maximum, minimum, false}));
    auto* key = static_cast<cLevelSoftControl*>(Key(record, "Level Key"));
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(key->GetLevel(), 0) << "the key starts from the fader";

    // From off the press jumps to the minimum, then 76 a tick while held.
    Switch(key, true);
    EXPECT_EQ(MixerValue(fader), Word(minimum));
    for (int tick = 1; tick <= 10; ++tick)
        Tick();
    EXPECT_EQ(MixerValue(fader), Word(UWORD(minimum + 10 * cLevelSoftControl::TICK_STEP)));
    // Released: no more steps.
    Switch(key, false);
    for (int tick = 0; tick < 5; ++tick)
        Tick();
    UWORD const released = UWORD(minimum + 10 * cLevelSoftControl::TICK_STEP);
    EXPECT_EQ(MixerValue(fader), Word(released));
    // Held again long enough: 1 dB, then ticks until it stops at the maximum.
    Switch(key, true);
    EXPECT_EQ(MixerValue(fader), Word(UWORD(released + cLevelSoftControl::FIRST_STEP)));
    int const ticksToTop = (maximum - released - cLevelSoftControl::FIRST_STEP) / cLevelSoftControl::TICK_STEP + 1;
    for (int tick = 0; tick < ticksToTop + 20; ++tick)
        Tick();
    EXPECT_EQ(MixerValue(fader), Word(maximum));
    EXPECT_EQ(key->GetLevel(), maximum);
    Switch(key, false);

    // Another control moves the fader: the next press steps from there.
    WriteMixer(fader, Word(0x5000));
    EXPECT_EQ(key->GetLevel(), 0x5000);
}

TEST_F(SoftControlsInUnit, PagingOpensTheMicToItsZonesAndKeepsThemOpen)
{
    UWORD const to0 = cMixer::XPointMethod(cMixer::XPOINT_MUTE, 7, 0);
    UWORD const to3 = cMixer::XPointMethod(cMixer::XPOINT_MUTE, 7, 3);
    UWORD const to1 = cMixer::XPointMethod(cMixer::XPOINT_MUTE, 7, 1);
    for (UWORD m : {to0, to1, to3})
        WriteMixer(m, Byte(1));
    S::sPagingData data{};
    data.mInputChannel = 7;
    data.mZones[0] = data.mZones[3] = true;
    cUnitSoftControlSetting record;
    record.SetPaging(data);
    auto* key = static_cast<cPagingSoftControl*>(Key(record, "Paging Key"));
    ASSERT_NE(key, nullptr);
    cSoftLEDControl* led = LED(record, "Paging LED", 2, "Paging Key");
    ASSERT_NE(led, nullptr);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(MixerValue(to0), Byte(1)) << "a new paging key opens nothing";
    EXPECT_EQ(LastShown(2), char(RGB_LED_OFF));

    // A short press latches: open after the release, green.
    Switch(key, true);
    Tick();
    Switch(key, false);
    EXPECT_TRUE(key->IsActive());
    EXPECT_EQ(MixerValue(to0), Byte(0));
    EXPECT_EQ(MixerValue(to3), Byte(0));
    EXPECT_EQ(MixerValue(to1), Byte(1)) << "zone 1 is not paged";
    EXPECT_EQ(LastShown(2), char(RGB_LED_GREEN));
    // Another control mutes a paged crosspoint: opened again at once.
    WriteMixer(to3, Byte(1));
    EXPECT_EQ(MixerValue(to3), Byte(0));
    // The next press closes.
    Switch(key, true);
    EXPECT_FALSE(key->IsActive());
    EXPECT_EQ(MixerValue(to0), Byte(1));
    EXPECT_EQ(MixerValue(to3), Byte(1));
    EXPECT_EQ(LastShown(2), char(RGB_LED_OFF));
    Switch(key, false);

    // Held for a second (50 ticks): talks while held, closes on the release.
    Switch(key, true);
    for (int tick = 0; tick < 50; ++tick)
        Tick();
    EXPECT_EQ(MixerValue(to0), Byte(0));
    Switch(key, false);
    EXPECT_FALSE(key->IsActive());
    EXPECT_EQ(MixerValue(to0), Byte(1));
    EXPECT_EQ(led->CurrentLEDValue(), RGB_LED_OFF);
}

TEST_F(SoftControlsInUnit, PresetKeyRecallsAStoredSceneAndItsLEDFollowsTheCurrentScene)
{
    // Scene 4 has been stored.
    mProbe->Send(LOCAL_CONNECTION_ID, mScenes, cSceneManager::STORE_SCENE, Word(4));
    auto stored = [this] { return !mProbe->ReceivedWithMethod(M_REPLY_OK).isEmpty(); };
    for (int i = 0; i < 500 && !stored(); ++i)
        Tick();
    ASSERT_TRUE(stored()) << "scene 4 not stored";
    // The probe follows the scene manager's last recalled scene.
    UWORD const lastRecalled = PARAMETER_BASE + cSceneManager::CURRENT_SCENE_PARAMETER;
    {
        cSyscallMessagesPollLocker lock;
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand("Unit Scene Manager", lastRecalled, PROBE, PARAMETER_BASE, true), false);
    }
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(mProbe->Value(0), cSceneManager::NO_SCENE);

    cUnitSoftControlSetting record;
    record.SetSceneRecall(4);
    cSoftSwitchControl* release = Key(record, "Preset Key Release", false);
    cSoftSwitchControl* press = Key(record, "Preset Key");
    ASSERT_NE(press, nullptr);
    cSoftLEDControl* led = LED(record, "Preset LED", 3);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(LastShown(3), char(RGB_LED_OFF));

    // The release key does not act on the press; the press key recalls.
    Switch(release, true);
    for (int i = 0; i < 20; ++i)
        Tick();
    EXPECT_EQ(mProbe->Value(0), cSceneManager::NO_SCENE);
    Switch(press, true);
    for (int i = 0; i < 500 && mProbe->Value(0) != 4; ++i)
        Tick();
    EXPECT_EQ(mProbe->Value(0), 4) << "the key did not recall scene 4";
    for (int i = 0; i < 500 && led->CurrentLEDValue() != RGB_LED_GREEN; ++i)
        Tick();
    EXPECT_EQ(LastShown(3), char(RGB_LED_GREEN));

    // Another scene recalled: the LED goes dark.
    mProbe->Send(LOCAL_CONNECTION_ID, mScenes, PARAMETER_BASE + cSceneManager::RECALL_PARAMETER, Word(5));
    for (int i = 0; i < 500 && led->CurrentLEDValue() != RGB_LED_OFF; ++i)
        Tick();
    EXPECT_EQ(LastShown(3), char(RGB_LED_OFF));
}

} // namespace

} // namespace test_soft_controls_in_unit
