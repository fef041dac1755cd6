// A controller's continuous control against an in-process offline ZRX-32: each level function
// moves its mixer parameter with rotary steps and follows a change made by another client;
// settings naming channels the unit lacks (or the right half of a stereo pair, or a control
// group past the last) link nothing anywhere; a zone source select steps through the zone's
// sources (never more than 20) and selects on release; a preset select steps through scene
// names and recalls on release, and a selection left alone ends after 10 s of ticks without
// recalling; malformed messages from a peer are dropped with a log entry.
#include "OfflineUnitFixture.h"
#include "RecordingNetObject.h"

#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrLCDScreenManager.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrSoftCCSettingManager.h"
#include "UnitFirmware/Core/IPControllers/SarnelSceneHeaderGetter.h"
#include "UnitFirmware/Core/Mixing/SourceSelectorController.h"
#include "UnitFirmware/Core/Services/UnitSceneManager.h"
#include "UnitFirmware/Core/Services/UnitSceneStorageManager.h"

#include "NamesAndMessages/Unit/IPControllerMessages.h"

#include "Common/Misc/NonLinearLookup.h"
#include "Common/Scene.h"
#include "TWNet/Core/SystemBuilder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace test_cc_setting_manager {

namespace {

using cSetting = cIPCtlrContinuousControllerSetting;

// The controller manager's side: what the controls store on it, and the unit's release of a
// strip's rotary handed back to both controls of the strip, as the manager does.
class cRecordingOwner : public cIPCtlrSoftCCSettingOwner
{
public:
    struct sRange {
        UWORD minimum = 0;
        UWORD maximum = 0xFFFF;
        bool minusInfinity = false;
        bool operator==(sRange const& o) const
        {
            return minimum == o.minimum && maximum == o.maximum && minusInfinity == o.minusInfinity;
        }
    };
    void SetContinuousControllerValue(UBYTE cc, UWORD value) override
    {
        mValues[cc] = value;
        ++mValueCount;
    }
    void SetContinuousControllerRange(UBYTE cc, UWORD minimum, UWORD maximum, bool minusInfinity) override
    {
        mRanges[cc] = {minimum, maximum, minusInfinity};
        ++mRangeCount;
    }
    void SetCCSwitchState(UBYTE index, bool state) override
    {
        mPushSent.push_back(state);
        for (cIPCtlrSoftCCSettingManager* cc : mControls)
            if (cc->GetCCNumber() % mStrips == index % mStrips)
                cc->RotarySwitchStateChanged(state, true);
    }
    void ShowWidgets(UBYTE) override { ++mShowWidgets; }

    UWORD mValues[12] = {};
    sRange mRanges[12];
    int mValueCount = 0;
    int mRangeCount = 0;
    std::vector<bool> mPushSent;
    int mShowWidgets = 0;
    int mStrips = 6;
    std::vector<cIPCtlrSoftCCSettingManager*> mControls;
};

class CCSettingManagerTest : public cOfflineUnitFixture
{
protected:
    CCSettingManagerTest() : cOfflineUnitFixture(nZRXUnitType::ZRX_32_TOVEMARK) {}

    void SetUp() override
    {
        cOfflineUnitFixture::SetUp();
        ASSERT_TRUE(RebuildUnit());
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mControls.clear();
            mClient.reset();
            mGetter.reset();
            mScreenManager.reset();
            mScreen.reset();
        }
        cOfflineUnitFixture::TearDown();
    }
    cMixerConfigurationBase& Configuration() const { return mUnit->GetAudioCore()->GetMixerConfiguration(); }

    cIPCtlrSoftCCSettingManager* MakeControl(cSetting const& setting, UBYTE cc = 0, bool secondRow = false)
    {
        char name[64];
        // Named apart from the controls of the unit's own managers.
        snprintf(name, sizeof(name), "Test RP6 - 1 Continuous Controller Manager %02d", cc + 1);
        cSyscallMessagesPollLocker lock;
        mControls.emplace_back(new cIPCtlrSoftCCSettingManager(name, setting, "Test RP6 Manager 01", "Test RP6 - 1", mOwner, 0,
                                                               0, cc, mScreenManager.get(), mGetter.get(), Configuration(),
                                                               secondRow));
        mOwner.mControls.push_back(mControls.back().get());
        return mControls.back().get();
    }
    // Another client of the unit, linked both ways (with sync) to object's parameter.
    void LinkClient(char const* object, UWORD parameter)
    {
        {
            cSyscallMessagesPollLocker lock;
            mClient.reset();
            mClient = std::make_unique<cRecordingNetObject>("Other Client", 1);
            sParameterLinkingCommand link(object, parameter, "Other Client", PARAMETER_BASE, true);
            link.Bidirect = true;
            gSystemBuilder->AddLinkCommandToList(link, true);
        }
        ASSERT_TRUE(PumpUntilLinked());
    }
    static void Move(cIPCtlrSoftCCSettingManager* cc, UWORD value)
    {
        {
            cSyscallMessagesPollLocker lock;
            cc->ContinuousControllerValueChanged(value);
        }
        Pump();
    }
    static void Push(cIPCtlrSoftCCSettingManager* cc, bool pushed)
    {
        {
            cSyscallMessagesPollLocker lock;
            cc->RotarySwitchStateChanged(pushed, false);
        }
        Pump();
    }
    static void Deliver(cIPCtlrSoftCCSettingManager* cc, UWORD method, QByteArray const& data)
    {
        cTWNetMessage m(UWORD(data.size()));
        if (!data.isEmpty())
            memcpy(m.GetDataBuffer(), data.constData(), size_t(data.size()));
        m.mConnectionId = LOCAL_CONNECTION_ID;
        m.mDestination = cc->GetHandle();
        m.mSource = INVALID_HANDLE;
        m.mMethod = method;
        cSyscallMessagesPollLocker lock;
        cc->EntrypointMessage(m);
    }
    static QByteArray Word(UWORD w) { return QByteArray().append(char(w >> 8)).append(char(w & 0xFF)); }
    static UWORD InformListSize(char const* object, UWORD method)
    {
        cNetObject* o = FindRegistered<cNetObject>(object);
        cSyscallMessagesPollLocker lock;
        return o ? o->GetNumberOfInformListItems(method) : 0xFFFF;
    }

    // The strip's screen manager, linked to a recording screen as a controller's would be.
    void MakeScreen()
    {
        {
            cSyscallMessagesPollLocker lock;
            mScreen = std::make_unique<cRecordingNetObject>("Test LCD Screen", 13);
            mScreenManager = std::make_unique<cIPCtlrLCDScreenManager>("Test RP6 - 1 LCD Screen Manager 01");
            mScreenManager->LinkToLCDScreen("Test LCD Screen");
        }
        ASSERT_TRUE(PumpUntilLinked());
        mScreen->ClearReceived();
    }
    QByteArray Shown(UWORD method) const
    {
        auto const r = mScreen->ReceivedWithMethod(method);
        return r.isEmpty() ? QByteArray() : r.back().data;
    }
    static QByteArray Text(char const* text) { return QByteArray(text, int(strlen(text)) + 1); }
    static QByteArray Byte(int b) { return QByteArray(1, char(b)); }

    cRecordingOwner mOwner;
    std::unique_ptr<cRecordingNetObject> mScreen;
    std::unique_ptr<cIPCtlrLCDScreenManager> mScreenManager;
    std::unique_ptr<cSarnelSceneHeaderGetter> mGetter;
    std::vector<std::unique_ptr<cIPCtlrSoftCCSettingManager>> mControls;
    std::unique_ptr<cRecordingNetObject> mClient;
};

// Every level function: the rotary moves the target parameter step by step, a change made by
// another client of the target moves the rotary, and the range is the setting's.
TEST_F(CCSettingManagerTest, LevelControlsMoveTheirTargetAndFollowOtherClients)
{
    struct sCase {
        char const* name;
        cSetting::eIPCtlrContinuousControllerFunction function;
        UBYTE a;
        UBYTE b;
        char const* object;
        UWORD parameter;
    } const cases[] = {
        {"input level", cSetting::CC_INPUT_LEVEL, 2, 0, "Mixer", 0x7002},
        {"zone level", cSetting::CC_ZONE_LEVEL, 1, 0, "Mixer", 0x7101},
        {"control group level", cSetting::CC_CONTROL_GROUP_LEVEL, 31, 0, "Mixer", 0x729F},
        {"input crosspoint", cSetting::CC_INPUT_XPOINT_LEVEL, 3, 1, "Mixer", 0x2000 + 3 * 64 + 1},
        {"zone crosspoint", cSetting::CC_ZONE_XPOINT_LEVEL, 1, 2, "Mix Mixer", 0x2000 + 1 * 64 + 2},
    };
    ASSERT_GE(Configuration().GetNumberOfZones(), 3);
    UBYTE cc = 0;
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.name);
        LinkClient(c.object, c.parameter);
        cIPCtlrSoftCCSettingManager* control = MakeControl(cSetting(c.function, c.a, c.b, 0x2000, 0x8A00, true), cc);
        ASSERT_TRUE(PumpUntilLinked());
        EXPECT_TRUE(control->IsConfigured());
        EXPECT_EQ(mOwner.mRanges[cc], (cRecordingOwner::sRange{0x2000, 0x8A00, true}));
        EXPECT_EQ(mOwner.mValues[cc], mClient->Value(0)) << "the rotary starts at the target's level";

        for (UWORD step : {UWORD(0x6000), UWORD(0x7100), UWORD(0x8000)}) {
            Move(control, step);
            EXPECT_EQ(mClient->Value(0), step);
        }
        {
            cSyscallMessagesPollLocker lock;
            mClient->SetParameter(0, 0x5400);
        }
        Pump();
        EXPECT_EQ(mOwner.mValues[cc], 0x5400) << "another client's change reaches the rotary";
        ++cc;
    }
}

// With audio taper the rotary runs over the 256 fader positions: a level arrives as its
// position and a position leaves as the level of the fader law.
TEST_F(CCSettingManagerTest, AudioTaperMapsBetweenPositionsAndLevels)
{
    LinkClient("Mixer", 0x7004);
    {
        cSyscallMessagesPollLocker lock;
        mClient->SetParameter(0, 0x8000);
    }
    Pump();
    cSetting taper(cSetting::CC_INPUT_LEVEL, 4, 0, 0x2000, 0x8A00, true, 0, true, false);
    MakeControl(taper);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(mOwner.mRanges[0], (cRecordingOwner::sRange{0, 255, false}));
    EXPECT_EQ(mOwner.mValues[0], FADER_POSITION_0DB);
    Move(mControls[0].get(), 255);
    EXPECT_EQ(mClient->Value(0), 35328);
    Move(mControls[0].get(), 0);
    EXPECT_EQ(mClient->Value(0), 0);
}

// A setting naming what the unit does not have is left unconfigured: no range, no link on any
// mixer parameter (a group past 31 would otherwise land on the group mutes).
TEST_F(CCSettingManagerTest, SettingsOutsideTheUnitLinkNothing)
{
    {
        cSyscallMessagesPollLocker lock;
        Configuration().SetInputStereoPair(3, true);   // inputs 6 and 7
    }
    UBYTE const zones = Configuration().GetNumberOfZones();
    UBYTE const inputs = Configuration().GetMaxInputs();
    struct sCase {
        char const* name;
        cSetting setting;
        char const* object;
        UWORD parameter;
    } const cases[] = {
        {"input past the last", cSetting(cSetting::CC_INPUT_LEVEL, inputs), "Mixer", UWORD(0x7000 + inputs)},
        {"right half of a stereo input", cSetting(cSetting::CC_INPUT_LEVEL, 7), "Mixer", 0x7007},
        {"zone past the last", cSetting(cSetting::CC_ZONE_LEVEL, zones), "Mixer", UWORD(0x7100 + zones)},
        {"group 32", cSetting(cSetting::CC_CONTROL_GROUP_LEVEL, 32), "Mixer", 0x72A0},
        {"group 64 (the first group mute)", cSetting(cSetting::CC_CONTROL_GROUP_LEVEL, 64), "Mixer", 0x72C0},
        {"crosspoint to a zone past the last", cSetting(cSetting::CC_INPUT_XPOINT_LEVEL, 0, zones), "Mixer",
         UWORD(0x2000 + zones)},
        {"crosspoint from a stereo right half", cSetting(cSetting::CC_INPUT_XPOINT_LEVEL, 7, 0), "Mixer",
         UWORD(0x2000 + 7 * 64)},
        {"zone crosspoint from a zone past the last", cSetting(cSetting::CC_ZONE_XPOINT_LEVEL, zones, 0),
         "Mix Mixer", UWORD(0x2000 + zones * 64)},
        {"source select of a zone past the last",
         cSetting(cSetting::CC_ZONE_SOURCE_SELECT, 0, 0, 0, 0xFFFF, false, zones), "Source Select Controller 01",
         0x103F},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.name);
        UWORD const before = InformListSize(c.object, c.parameter);
        int const ranges = mOwner.mRangeCount;
        EXPECT_FALSE(cIPCtlrSoftCCSettingManager::IsValid(c.setting, Configuration()));
        cIPCtlrSoftCCSettingManager* control = MakeControl(c.setting, 0);
        ASSERT_TRUE(PumpUntilLinked());
        EXPECT_FALSE(control->IsConfigured());
        EXPECT_EQ(mOwner.mRangeCount, ranges);
        EXPECT_EQ(InformListSize(c.object, c.parameter), before);
        cSyscallMessagesPollLocker lock;
        mOwner.mControls.clear();
        mControls.clear();
    }
    // A valid setting given afterwards links as usual.
    UWORD const before = InformListSize("Mixer", 0x7006);
    cIPCtlrSoftCCSettingManager* control = MakeControl(cSetting(cSetting::CC_INPUT_LEVEL, 6));
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_TRUE(control->IsConfigured());
    EXPECT_EQ(InformListSize("Mixer", 0x7006), before + 1);
}

// A zone source select over a zone with all 20 sources: the range covers them, stepping
// shows each, a step past the last selects nothing, the release selects on the source
// selector, and a count of more than 20 from a peer is held at 20 with a log entry.
TEST_F(CCSettingManagerTest, SourceSelectStepsThroughAtMostTwentySourcesAndSelects)
{
    cSourceSelectorController* selector = FindRegistered<cSourceSelectorController>("Source Select Controller 01");
    ASSERT_NE(selector, nullptr);
    {
        cSyscallMessagesPollLocker lock;
        cTWNetMessage table(80);
        for (int j = 0; j < 20; ++j) {
            table.SetDataBufferUBYTE(1, 4 * j);
            table.SetDataBufferUBYTE(SOURCE_SELECTOR_INPUT_CHANNEL, 4 * j + 1);
            table.SetDataBufferUWORD(UWORD(j), 4 * j + 2);
        }
        table.mConnectionId = LOCAL_CONNECTION_ID;
        table.mSource = INVALID_HANDLE;
        table.mMethod = PARAMETER_BASE;
        selector->EntrypointMessage(table);
    }
    ASSERT_TRUE(PumpUntilLinked());
    LinkClient("Source Select Controller 01", 0x1040);

    cIPCtlrSoftCCSettingManager* control =
        MakeControl(cSetting(cSetting::CC_ZONE_SOURCE_SELECT, 0, 0, 0, 0xFFFF, false, 0));
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(control->GetNumberOfSources(), 20);
    EXPECT_EQ(mOwner.mRanges[0], (cRecordingOwner::sRange{0, 20 * 256 - 1, false}));
    EXPECT_EQ(mOwner.mValues[0], 0);
    EXPECT_EQ(control->GetNumberOfInformListItems(cIPCtlrSoftCCSettingManager::CURRENT_SOURCE_PARAMETER), 1);

    Push(control, true);
    for (UBYTE s = 1; s < 20; ++s) {
        Move(control, UWORD(s * 256 + 17));
        EXPECT_EQ(control->GetSelectedSource(), s);
    }
    Push(control, false);
    EXPECT_EQ(selector->GetCurrentSource(), 19) << "the release selects the source on the selector";
    auto const reports = mClient->ReceivedWithMethod(PARAMETER_BASE);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.back().data, QByteArray(1, char(19))) << "and the selector tells its other clients";
    EXPECT_EQ(control->GetCurrentSource(), 19);

    // Past the last source: nothing is selected and the rotary goes back to the current one.
    Push(control, true);
    Move(control, 20 * 256);
    Push(control, false);
    EXPECT_EQ(control->GetCurrentSource(), 19);
    EXPECT_EQ(mOwner.mValues[0], 19 * 256);

    // A selection made elsewhere moves the rotary.
    {
        cSyscallMessagesPollLocker lock;
        mClient->Send(LOCAL_CONNECTION_ID, selector->GetHandle(), 0x1040, QByteArray(1, char(5)));
    }
    Pump();
    EXPECT_EQ(control->GetCurrentSource(), 5);
    EXPECT_EQ(mOwner.mValues[0], 5 * 256);

    mLog.Clear();
    Deliver(control, cIPCtlrSoftCCSettingManager::NUMBER_OF_SOURCES_METHOD, QByteArray(1, char(25)));
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(control->GetNumberOfSources(), 20);
    EXPECT_EQ(mOwner.mRanges[0], (cRecordingOwner::sRange{0, 20 * 256 - 1, false}));
    EXPECT_TRUE(mLog.HasError("25 sources"));
}

class PresetSelectTest : public CCSettingManagerTest
{
protected:
    void SetUp() override
    {
        cOfflineUnitFixture::SetUp();
        QDir().mkpath(cFileLocations::ScenesDirectory());
        char const* const names[] = {"Morning", "Lunch", "Evening", "Late"};
        for (UWORD s = 0; s < 4; ++s) {
            cUnitScene scene;
            scene.mSceneHeader.SetName(names[s]);
            scene.mSceneHeader.SetFlag(cSceneHeader::HAS_DATA, true);
            QFile f(cUnitSceneStorageManager::SceneFilePath(UWORD(s + 1)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && scene.WriteSceneFile(f));
        }
        ASSERT_TRUE(RebuildUnit());
        {
            cSyscallMessagesPollLocker lock;
            mGetter = std::make_unique<cSarnelSceneHeaderGetter>("Test Scene Header Getter", "", false);
        }
        for (int t = 0; t < 5000 && !mGetter->HasAllHeaders(); ++t)
            Tick();
        ASSERT_TRUE(mGetter->HasAllHeaders());
        ASSERT_EQ(mGetter->GetSceneHeader(2).GetName(), "Lunch");
    }
    UWORD CurrentScene() const
    {
        cSyscallMessagesPollLocker lock;
        return mUnit->GetUnitSceneManager()->GetCurrentScene();
    }
};

// A preset select over scenes 1-4: stepping selects scenes, a value of 50000 or more selects
// no scene, the release recalls the selected scene, and a selection left alone for 500 ticks
// is ended by the unit without a recall.
TEST_F(PresetSelectTest, StepsThroughScenesAndRecallsOnRelease)
{
    MakeScreen();
    cIPCtlrSoftCCSettingManager* control = MakeControl(cSetting(cSetting::CC_PRESET_SELECT, 0, 0, 100, 400));
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(mOwner.mRanges[0], (cRecordingOwner::sRange{100, 400, false}));
    EXPECT_EQ(control->GetSelectedScene(), 1);

    Push(control, true);
    using namespace nIPControllerMessages;
    // What the strip lists while a scene is chosen: the scene before, the scene, the scene after.
    struct sStep {
        UWORD value;
        char const* before;
        char const* scene;
        char const* after;
    } const steps[] = {
        {150, "", "Morning", "Lunch"}, {250, "Morning", "Lunch", "Evening"}, {399, "Lunch", "Evening", "Late"}};
    for (sStep const& st : steps) {
        Move(control, st.value);
        EXPECT_EQ(control->GetSelectedScene(), st.value / 100);
        EXPECT_EQ(Shown(LCD_NORTH_WIDGET), QByteArray(1, char(LCD_NORTH_TEXT)) + Text("Preset Sel"));
        EXPECT_EQ(Shown(LCD_MID_TEXT_1), Text(st.before));
        EXPECT_EQ(Shown(LCD_MID_TEXT_2), Text(st.scene));
        EXPECT_EQ(Shown(LCD_SOUTH_WIDGET), QByteArray(1, char(LCD_SOUTH_TEXT)) + char(TEXT_HALIGN_LEFT) + Text(st.after));
    }
    Move(control, 50000);
    EXPECT_EQ(Shown(LCD_MID_TEXT_2), Text("Evening")) << "a value of 50000 or more shows no scene";
    Move(control, 399);
    Push(control, false);
    ASSERT_TRUE(nTestEvents::WaitFor(
        [&] {
            Tick();
            return CurrentScene() == 3;
        },
        30000));

    Push(control, true);
    Move(control, 200);
    for (int t = 0; t < cIPCtlrSoftCCSettingManager::SELECTION_TICKS - 1; ++t)
        Tick();
    EXPECT_TRUE(control->IsRotaryHeld());
    Tick();
    EXPECT_FALSE(control->IsRotaryHeld()) << "the unit ends a selection 500 ticks after the last move";
    ASSERT_EQ(mOwner.mPushSent, std::vector<bool>{false});
    for (int t = 0; t < 50; ++t)
        Tick();
    EXPECT_EQ(CurrentScene(), 3) << "a selection the unit ends recalls nothing";
}

// Messages from a peer too short for what they carry change nothing and are logged; texts
// without their NUL are read only as far as the message goes.
TEST_F(CCSettingManagerTest, MalformedMessagesAreDroppedWithALogEntry)
{
    cIPCtlrSoftCCSettingManager* control =
        MakeControl(cSetting(cSetting::CC_ZONE_SOURCE_SELECT, 0, 0, 0, 0xFFFF, false, 0));
    ASSERT_TRUE(PumpUntilLinked());
    struct sCase {
        char const* name;
        UWORD method;
        QByteArray data;
    } const cases[] = {
        {"value of one byte", cIPCtlrSoftCCSettingManager::VALUE_PARAMETER, QByteArray(1, 'x')},
        {"current source without data", cIPCtlrSoftCCSettingManager::CURRENT_SOURCE_PARAMETER, QByteArray()},
        {"source colour without data", cIPCtlrSoftCCSettingManager::SOURCE_COLOUR_PARAMETER + 3, QByteArray()},
        {"channel colour without data", cIPCtlrSoftCCSettingManager::CHANNEL_COLOUR_PARAMETER, QByteArray()},
        {"meter of one byte", cIPCtlrSoftCCSettingManager::CHANNEL_METER_PARAMETER, QByteArray(1, 'x')},
        {"number of sources without data", cIPCtlrSoftCCSettingManager::NUMBER_OF_SOURCES_METHOD, QByteArray()},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.name);
        mLog.Clear();
        int const values = mOwner.mValueCount;
        int const ranges = mOwner.mRangeCount;
        UBYTE const sources = control->GetNumberOfSources();
        UBYTE const current = control->GetCurrentSource();
        Deliver(control, c.method, c.data);
        EXPECT_EQ(mLog.ErrorCount("too short"), 1);
        EXPECT_EQ(mOwner.mValueCount, values);
        EXPECT_EQ(mOwner.mRangeCount, ranges);
        EXPECT_EQ(control->GetNumberOfSources(), sources);
        EXPECT_EQ(control->GetCurrentSource(), current);
    }
    // A name with no NUL, longer than any name: the kept name stops at the limit.
    Deliver(control, cIPCtlrSoftCCSettingManager::CHANNEL_NAME_PARAMETER, QByteArray(40, 'N'));
    EXPECT_STREQ(control->GetChannelName(), "NNNNNNNNNNN");
    Deliver(control, cIPCtlrSoftCCSettingManager::CHANNEL_NAME_PARAMETER, QByteArray("Vox"));
    EXPECT_STREQ(control->GetChannelName(), "Vox");
}

// A first-row input level control on its strip's screen: the input's colour as the border,
// its name in the middle, fader and meter bars at the east, and after a move the value read
// out for 75 ticks before the name comes back.
TEST_F(CCSettingManagerTest, ScreenCarriesColourNameBarsAndReadout)
{
    using namespace nIPControllerMessages;
    MakeScreen();
    LinkClient("Mixer", 0x7002);
    cNetObject* names = FindRegistered<cNetObject>("Input Channel Name Colour Manager");
    ASSERT_NE(names, nullptr);
    UWORD const mixerLinks = InformListSize("Mixer", 0x7002);
    cIPCtlrSoftCCSettingManager* control =
        MakeControl(cSetting(cSetting::CC_INPUT_LEVEL, 2, 0, 0, 0xFFFF, false, 0, false, true));
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(Shown(LCD_EAST_WIDGET_TYPE), Byte(LCD_EAST_FADER_AND_METER));

    {
        cSyscallMessagesPollLocker lock;
        mClient->Send(LOCAL_CONNECTION_ID, names->GetHandle(), 0x1002, Text("Vox"));
        mClient->Send(LOCAL_CONNECTION_ID, names->GetHandle(), 0x1042, Byte(3));
    }
    ASSERT_TRUE(nTestEvents::WaitFor(
        [&] {
            Tick();
            return Shown(LCD_MID_TEXT_2) == Text("Vox") && Shown(LCD_BORDER_COLOUR) == Byte(3);
        },
        10000));

    // The fader bar: -59 dB and below at the bottom, +10 dB at the top.
    struct sLevel {
        UWORD level;
        int bar;
    } const levels[] = {{0, 0}, {17664, 0}, {0x8000, 218}, {35328, 255}, {0xFFFF, 255}};
    for (sLevel const& l : levels) {
        {
            cSyscallMessagesPollLocker lock;
            mClient->SetParameter(0, l.level);
        }
        Pump();
        EXPECT_EQ(Shown(LCD_EAST_FADER_VALUE), Byte(l.bar)) << l.level;
    }
    // The meter bar: -80 dB and below at the bottom, 0 dB and above at the top.
    for (auto const& m : {std::make_pair(-32767, 0), std::make_pair(-20480, 0), std::make_pair(-10240, 127),
                          std::make_pair(0, 255), std::make_pair(2560, 255)}) {
        Deliver(control, cIPCtlrSoftCCSettingManager::CHANNEL_METER_PARAMETER, Word(UWORD(SWORD(m.first))));
        Pump();
        EXPECT_EQ(Shown(LCD_EAST_METER_VALUE), Byte(m.second)) << m.first;
    }

    Move(control, 0x8000);
    EXPECT_EQ(Shown(LCD_MID_TEXT_2), Text("  0.0"));
    EXPECT_EQ(Shown(LCD_EAST_FADER_VALUE), Byte(218));
    for (int t = 0; t < cIPCtlrSoftCCSettingManager::READOUT_TICKS - 1; ++t)
        Tick();
    EXPECT_EQ(Shown(LCD_MID_TEXT_2), Text("  0.0"));
    Tick();
    EXPECT_EQ(Shown(LCD_MID_TEXT_2), Text("Vox")) << "the name is back 75 ticks after the last move";
    Move(control, 0);
    EXPECT_EQ(Shown(LCD_MID_TEXT_2), Text("-Inf "));

    // A setting the unit cannot carry out leaves the strip without colour, bar or name.
    {
        cSyscallMessagesPollLocker lock;
        control->NewSetting(cSetting(cSetting::CC_INPUT_LEVEL, 63), Configuration());
    }
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(Shown(LCD_BORDER_COLOUR), Byte(0));
    EXPECT_EQ(Shown(LCD_EAST_WIDGET_TYPE), Byte(LCD_EAST_NONE));
    EXPECT_EQ(Shown(LCD_MID_TEXT_2), Text(""));
    EXPECT_EQ(InformListSize("Mixer", 0x7002), mixerLinks) << "the old setting's link is undone";
}

// The readout of a level word: tenths of a dB, rounded half away from zero, never -0.0.
TEST(CCReadout, LevelWordsReadAsTenthsOfADecibel)
{
    struct sCase {
        UWORD value;
        char const* text;
    } const cases[] = {
        {0, "-Inf "},           {0x8000, "  0.0"},       {0x8000 - 12, "  0.0"},   {0x8000 - 13, " -0.1"},
        {0x8000 - 25, " -0.1"}, {0x8000 + 256, "  1.0"}, {35328, " 10.0"},         {17664, "-59.0"},
        {0x8000 - 52, " -0.2"}, {0x8000 - 7188, "-28.1"}, {0x8000 + 64, "  0.3"}, {0x8000 - 64, " -0.3"},
    };
    for (sCase const& c : cases) {
        char text[16];
        cIPCtlrSoftCCSettingManager::FormatValue(c.value, text, sizeof(text));
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

} // namespace

} // namespace test_cc_setting_manager
