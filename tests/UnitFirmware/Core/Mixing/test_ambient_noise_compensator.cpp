// The ambient noise compensator: its stored words and their parameter forms, its defaults and
// status record, its measurement in the gaps of the zone's programme driven by meter values
// injected as the unit's metering repeater sends them (each programme meter update is one
// step of the compensator), the zone gain it sends to the mixer and that never runs away,
// the links it makes and takes down, and the compensator as the audio core builds it,
// between the unit's real repeater and mixer.
#include "AudioCoreTestUnit.h"
#include "ZoneObjectsFixture.h"

#include "UnitFirmware/Core/Metering/UnitMeteringRepeater.h"
#include "UnitFirmware/Core/Mixing/AmbientNoiseCompensator.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace test_ambient_noise_compensator {

namespace {

using namespace nZoneObjectsTest;
using cANC = cAmbientNoiseCompensator;

constexpr UWORD Method(UWORD parameter) { return UWORD(PARAMETER_BASE + parameter); }
// The repeater's meters as the compensator links them.
constexpr UWORD InputPostTrimMeter(int input) { return UWORD(4104 + input); }
constexpr UWORD ZoneProgrammeMeter(int zone) { return UWORD(5128 + zone); }
constexpr UWORD ZonePostPEQMeter(int zone) { return UWORD(5000 + zone); }

class AmbientNoiseCompensator : public cZoneObjectsFixture
{
protected:
    void TearDown() override
    {
        Destroy();
        cZoneObjectsFixture::TearDown();
    }
    void Build(UBYTE zone, bool fresh = false)
    {
        Destroy();
        OpenStore(fresh);
        SyscallMessagesPollLock();
        mANC.reset(new cANC(StandInName("Ambient Noise Compensator %02d", zone + 1).constData(), *mStore, zone,
                            mConfiguration));
        SyscallMessagesPollUnLock();
        ASSERT_TRUE(PumpUntilLinked());
    }
    void Destroy()
    {
        SyscallMessagesPollLock();
        mANC.reset();
        SyscallMessagesPollUnLock();
        Pump();
    }
    static QByteArray StandInName(char const* format, int number)
    {
        char text[64];
        std::snprintf(text, sizeof(text), format, number);
        return QByteArray(text);
    }
    void Set(UWORD parameter, QByteArray const& value) { Send(*mANC, Method(parameter), value); }
    // One meter update as the repeater sends it: the level and the held peak.
    void Meter(UWORD method, SWORD level)
    {
        cTWNetMessage m(4);
        m.mConnectionId = LOCAL_CONNECTION_ID;
        m.mSource = mRepeater->GetHandle();
        m.mMethod = method;
        m.SetDataBufferSWORD(level, 0);
        m.SetDataBufferSWORD(level, 2);
        SyscallMessagesPollLock();
        mRepeater->InformOtherObjects(m);
        SyscallMessagesPollUnLock();
        Pump();
    }
    // The zone gains the mixer was sent for the compensator's zone.
    std::vector<UWORD> ZoneGains() const { return Words(*mMixer, UWORD(cMixer::ZONE_GAIN + mANC->GetZone())); }
    void Enable(UBYTE type, UBYTE index)
    {
        Set(cANC::METER_POINT_TYPE, Byte(type));
        Set(cANC::METER_POINT_INDEX, Byte(index));
        Set(cANC::ENABLED, Byte(1));
    }

    std::unique_ptr<cANC> mANC;
};

// ---------------------------------------------------------------------------------------
// Stored words

TEST_F(AmbientNoiseCompensator, ParameterWordsAreStoredInTheirOwnFormsAndAnsweredBack)
{
    Build(0, true);
    struct sCase {
        char const* what;
        UWORD parameter;
        UWORD word;
        std::function<int(cANC const&)> stored;
        int expectedStored;
        UWORD expectedAnswer;
    };
    auto threshold = [](cANC const& a) { return int(a.GetStoredThreshold()); };
    auto differential = [](cANC const& a) { return int(a.GetStoredDifferential()); };
    auto rate = [](cANC const& a) { return int(a.GetRateStep()); };
    auto gap = [](cANC const& a) { return int(a.GetGapTime()); };
    auto minimum = [](cANC const& a) { return int(a.GetMinimumGain()); };
    auto maximum = [](cANC const& a) { return int(a.GetMaximumGain()); };
    std::vector<sCase> const cases = {
        {"threshold -50 dB is -68 dB on the meter scale", cANC::GAP_THRESHOLD, GainToUWORD(-12800), threshold, -17408,
         GainToUWORD(-12800)},
        {"threshold off stays off", cANC::GAP_THRESHOLD, 0, threshold, -32767, 0},
        {"threshold -125 dB is held at the bottom, not wrapped", cANC::GAP_THRESHOLD, GainToUWORD(-32000), threshold,
         -32767, 0},
        {"threshold at the top", cANC::GAP_THRESHOLD, 0xFFFF, threshold, 32767 - 4608, 0xFFFF},
        {"differential +10 dB", cANC::GAIN_DIFFERENTIAL, GainToUWORD(2560), differential, -7168, GainToUWORD(2560)},
        {"differential -125 dB", cANC::GAIN_DIFFERENTIAL, GainToUWORD(-32000), differential, 27392,
         GainToUWORD(-32000)},
        {"differential +125 dB is held at the bottom, not wrapped", cANC::GAIN_DIFFERENTIAL, GainToUWORD(32000),
         differential, -32767, GainToUWORD(32767 - 4608)},
        {"rate +0.1 dB is a step of 1", cANC::RATE, GainToUWORD(25), rate, 1, GainToUWORD(50)},
        {"rate +10 dB is a step of 51", cANC::RATE, GainToUWORD(2560), rate, 51, GainToUWORD(2550)},
        {"rate -0.19 dB is a step of 1", cANC::RATE, GainToUWORD(-49), rate, 1, GainToUWORD(50)},
        {"rate at the top", cANC::RATE, 0xFFFF, rate, 655, GainToUWORD(32750)},
        {"rate -0.2 dB is refused", cANC::RATE, GainToUWORD(-50), rate, 51, GainToUWORD(2550)},
        {"rate -10 dB is refused", cANC::RATE, GainToUWORD(-2560), rate, 51, GainToUWORD(2550)},
        {"rate off is refused", cANC::RATE, 0, rate, 51, GainToUWORD(2550)},
        {"gap time 7", cANC::GAP_TIME, 7, gap, 7, 7},
        {"gap time 300 is held at 255", cANC::GAP_TIME, 300, gap, 255, 255},
        {"minimum gain word as it came", cANC::MINIMUM_GAIN, 20000, minimum, 20000, 20000},
        {"maximum gain word as it came", cANC::MAXIMUM_GAIN, 40000, maximum, 40000, 40000},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        Send(*mANC, M_ALL_COPY_DEFAULT_TO_CURRENT_STORE);
        Set(c.parameter, Word(c.word));
        EXPECT_EQ(c.stored(*mANC), c.expectedStored);
        EXPECT_EQ(WordAt(Synced(*mANC, Method(c.parameter))), c.expectedAnswer);
    }
    // The stored forms are what the status record carries.
    Send(*mANC, M_ALL_COPY_DEFAULT_TO_CURRENT_STORE);
    Set(cANC::GAP_THRESHOLD, Word(GainToUWORD(-32000)));
    EXPECT_EQ(WordAt(Status(*mANC), 5), UWORD(-32767));
}

TEST_F(AmbientNoiseCompensator, DefaultsAreWrittenOnFirstStartAndSettingsSurviveARebuild)
{
    Build(3, true);
    EXPECT_EQ(Hex(Status(*mANC)), "010100e400bc00000c58008500003300");
    EXPECT_FALSE(mANC->IsEnabled());
    EXPECT_FALSE(mANC->HasMeterLinks());

    Enable(14, 2);
    Set(cANC::GAP_THRESHOLD, Word(GainToUWORD(-7680)));
    Set(cANC::MINIMUM_GAIN, Word(GainToUWORD(-6144)));
    Meter(ZoneProgrammeMeter(3), -32767);
    QByteArray const before = Status(*mANC);

    Build(3);
    EXPECT_EQ(Hex(Status(*mANC)), Hex(before));
    EXPECT_TRUE(mANC->HasMeterLinks()) << "switched on, it links itself again";
    // What is not kept: the controlled gain starts at the minimum, nothing is being sampled.
    EXPECT_EQ(mANC->GetControlledGain(), GainToUWORD(-6144));
    EXPECT_FALSE(mANC->IsSampling());
    EXPECT_EQ(mANC->GetGapCountdown(), mANC->GetGapTime());
}

// ---------------------------------------------------------------------------------------
// Measurement in the programme's gaps

TEST_F(AmbientNoiseCompensator, TheZoneGainMovesOnlyAfterAGapHasLastedAndThenStepByStep)
{
    Build(2, true);
    Watch(*mANC, Method(cANC::SAMPLING));
    Enable(1, 3);   // input 4 after its trim
    EXPECT_EQ(Subscribers(*mRepeater, InputPostTrimMeter(3)), 1);
    EXPECT_EQ(Subscribers(*mRepeater, ZoneProgrammeMeter(2)), 1);
    ASSERT_EQ(ZoneGains(), std::vector<UWORD>{22528}) << "the new link gives the mixer the minimum";
    mMixer->ClearReceived();

    Meter(InputPostTrimMeter(3), -12800);   // -50 dB on the meter scale
    for (int n = 0; n < 12; ++n)
        Meter(ZoneProgrammeMeter(2), -17408);   // exactly the threshold counts as a gap
    EXPECT_TRUE(ZoneGains().empty()) << "twelve updates of the gap time";
    EXPECT_TRUE(Values(*mWatcher, Method(cANC::SAMPLING)).empty());
    Meter(ZoneProgrammeMeter(2), -17408);
    ASSERT_EQ(ZoneGains(), std::vector<UWORD>{22528 + 51});
    EXPECT_EQ(Hex(Values(*mWatcher, Method(cANC::SAMPLING)).back()), "01");

    // The programme plays: sampling stops and the gap must last again.
    Meter(ZoneProgrammeMeter(2), -17407);
    EXPECT_EQ(Hex(Values(*mWatcher, Method(cANC::SAMPLING)).back()), "00");
    for (int n = 0; n < 12; ++n)
        Meter(ZoneProgrammeMeter(2), -30000);
    EXPECT_EQ(ZoneGains().size(), 1u);

    // -50 dB plus 10 dB is the word 27136 (-22 dB): 91 steps from the minimum, the last short.
    for (int n = 0; n < 200; ++n)
        Meter(ZoneProgrammeMeter(2), -30000);
    std::vector<UWORD> const gains = ZoneGains();
    ASSERT_EQ(gains.size(), 91u);
    for (size_t k = 1; k + 1 < gains.size(); ++k)
        EXPECT_EQ(gains[k] - gains[k - 1], 51) << "step " << k;
    EXPECT_EQ(gains.back(), 27136);
    EXPECT_EQ(mANC->GetControlledGain(), 27136);
}

TEST_F(AmbientNoiseCompensator, TheControlledGainNeverRunsAway)
{
    Build(1, true);
    Enable(1, 0);
    Set(cANC::GAP_TIME, Word(0));
    Set(cANC::RATE, Word(GainToUWORD(-2560)));   // refused: the step stays 51
    mMixer->ClearReceived();
    auto gaps = [&](int n) {
        for (int k = 0; k < n; ++k)
            Meter(ZoneProgrammeMeter(1), -32767);
    };
    auto within = [&](UWORD low, UWORD high) {
        for (UWORD g : ZoneGains())
            if (g < low || g > high)
                return false;
        return true;
    };

    // The loudest room: the gain climbs to the maximum and stays there.
    Meter(InputPostTrimMeter(0), 32767);
    gaps(300);
    std::vector<UWORD> up = ZoneGains();
    ASSERT_FALSE(up.empty());
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
    EXPECT_EQ(up.back(), 34048);
    EXPECT_TRUE(within(22528, 34048));
    mMixer->ClearReceived();
    gaps(20);
    EXPECT_TRUE(ZoneGains().empty()) << "at its target the gain holds";

    // The quietest room: down to the minimum.
    Meter(InputPostTrimMeter(0), -32767);
    gaps(300);
    std::vector<UWORD> down = ZoneGains();
    ASSERT_FALSE(down.empty());
    EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend()));
    EXPECT_EQ(down.back(), 22528);
    EXPECT_TRUE(within(22528, 34048));

    // Limits that cross: the maximum wins, the gain never lies above it.
    Set(cANC::MINIMUM_GAIN, Word(40000));
    mMixer->ClearReceived();
    Set(cANC::MAXIMUM_GAIN, Word(30000));
    EXPECT_EQ(ZoneGains(), std::vector<UWORD>{30000});
    Meter(InputPostTrimMeter(0), 32767);
    gaps(100);
    EXPECT_TRUE(within(0, 30000));
    EXPECT_EQ(mANC->GetControlledGain(), 30000);

    // A status record whose rate step would not move toward the target keeps the step.
    for (SWORD step : {SWORD(0), SWORD(-5)}) {
        QByteArray record = Status(*mANC);
        record[13] = char(UWORD(step) >> 8);
        record[14] = char(UWORD(step) & 0xFF);
        Send(*mANC, M_ALL_SET_CURRENT_STORE, record);
        EXPECT_EQ(mANC->GetRateStep(), 51) << step;
    }
}

TEST_F(AmbientNoiseCompensator, TheAmbientMeterIsPassedOnEmptyWhileCompensationIsOff)
{
    Build(0, true);
    Watch(*mANC, Method(cANC::AMBIENT_METER));
    QByteArray level = Word(UWORD(SWORD(-1000))) + Word(UWORD(SWORD(-900)));
    Send(*mANC, Method(cANC::AMBIENT_METER), level);
    EXPECT_EQ(Hex(Values(*mWatcher, Method(cANC::AMBIENT_METER)).back()), "80018001");
    EXPECT_EQ(mANC->GetAmbientLevel(), -32767);
    Enable(1, 0);
    mWatcher->ClearReceived();
    Send(*mANC, Method(cANC::AMBIENT_METER), level);
    EXPECT_EQ(Hex(Values(*mWatcher, Method(cANC::AMBIENT_METER)).back()), Hex(level));
    EXPECT_EQ(mANC->GetAmbientLevel(), -1000);
}

// ---------------------------------------------------------------------------------------
// Links

TEST_F(AmbientNoiseCompensator, TheSecondZoneOfAStereoPairNeitherLinksNorSendsGain)
{
    mConfiguration.SetZoneStereoPair(2, true);
    Build(5, true);
    Enable(1, 0);
    Watch(*mANC, Method(cANC::CONTROLLED_GAIN));
    EXPECT_TRUE(mANC->IsDisabled());
    EXPECT_EQ(Subscribers(*mRepeater, ZoneProgrammeMeter(5)), 0);
    EXPECT_EQ(Subscribers(*mRepeater, InputPostTrimMeter(0)), 0);
    EXPECT_FALSE(mANC->HasGainLink());
    Send(*mANC, Method(cANC::AMBIENT_METER), Word(0) + Word(0));
    for (int n = 0; n < 20; ++n)
        Send(*mANC, Method(cANC::PROGRAMME_METER), Word(UWORD(SWORD(-32767))) + Word(0));
    EXPECT_TRUE(ZoneGains().empty());
    EXPECT_TRUE(Values(*mWatcher, Method(cANC::CONTROLLED_GAIN)).empty());
    EXPECT_TRUE(Synced(*mANC, Method(cANC::CONTROLLED_GAIN)).isEmpty());

    // The pair split: zone 6 takes compensation again.
    mConfiguration.SetZoneStereoPair(2, false);
    SyscallMessagesPollLock();
    mANC->ValidateSettings();
    SyscallMessagesPollUnLock();
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(Subscribers(*mRepeater, ZoneProgrammeMeter(5)), 1);
    EXPECT_TRUE(mANC->HasGainLink());
}

TEST_F(AmbientNoiseCompensator, AMovedMeterPointMovesItsLinkAndTheDefaultsTakeTheLinksDown)
{
    Build(2, true);
    Enable(1, 3);
    EXPECT_EQ(Subscribers(*mRepeater, InputPostTrimMeter(3)), 1);
    ASSERT_TRUE(mANC->HasGainLink());
    // Moving the point moves the meter links only: the mixer is sent no gain for it.
    size_t const gainsBefore = ZoneGains().size();
    Set(cANC::METER_POINT_INDEX, Byte(5));
    EXPECT_EQ(Subscribers(*mRepeater, InputPostTrimMeter(3)), 0);
    EXPECT_EQ(Subscribers(*mRepeater, InputPostTrimMeter(5)), 1);
    Set(cANC::METER_POINT_TYPE, Byte(11));
    Set(cANC::METER_POINT_INDEX, Byte(1));
    EXPECT_EQ(Subscribers(*mRepeater, InputPostTrimMeter(5)), 0);
    EXPECT_EQ(Subscribers(*mRepeater, ZonePostPEQMeter(1)), 1);
    EXPECT_EQ(Subscribers(*mRepeater, ZoneProgrammeMeter(2)), 1);
    EXPECT_TRUE(mANC->HasGainLink());
    EXPECT_EQ(ZoneGains().size(), gainsBefore);

    // A point the unit does not have (zone 12 of 8) is not linked: its meter number would be
    // another zone meter's.
    Set(cANC::METER_POINT_INDEX, Byte(11));
    EXPECT_EQ(Subscribers(*mRepeater, ZonePostPEQMeter(11)), 0);
    EXPECT_EQ(Subscribers(*mRepeater, ZoneProgrammeMeter(2)), 1);
    Set(cANC::METER_POINT_INDEX, Byte(1));

    // Defaults switch compensation off and take every link down with them, so that nothing
    // of the old point feeds the compensator once it is switched on at another.
    Watch(*mANC, Method(cANC::PROGRAMME_METER));
    Send(*mANC, M_ALL_COPY_DEFAULT_TO_CURRENT_STORE);
    EXPECT_FALSE(mANC->IsEnabled());
    EXPECT_EQ(Subscribers(*mRepeater, ZonePostPEQMeter(1)), 0);
    EXPECT_EQ(Subscribers(*mRepeater, ZoneProgrammeMeter(2)), 0);
    EXPECT_FALSE(mANC->HasGainLink());
    EXPECT_EQ(Hex(Values(*mWatcher, Method(cANC::PROGRAMME_METER)).back()), "80018001") << "the displays clear";
    Set(cANC::ENABLED, Byte(1));
    EXPECT_EQ(Subscribers(*mRepeater, ZonePostPEQMeter(1)), 0);
    EXPECT_EQ(Subscribers(*mRepeater, InputPostTrimMeter(0)), 1);
}

TEST_F(AmbientNoiseCompensator, AConfigurationWithoutTheMeterPointSwitchesCompensationOff)
{
    Build(1, true);
    Enable(18, 6);   // zone 7's programme
    EXPECT_EQ(Subscribers(*mRepeater, ZoneProgrammeMeter(6)), 1);
    Watch(*mANC, Method(cANC::ENABLED));
    mConfiguration.SetNumberOfZones(4);
    SyscallMessagesPollLock();
    mANC->ValidateSettings();
    SyscallMessagesPollUnLock();
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_FALSE(mANC->IsEnabled());
    EXPECT_EQ(mANC->GetMeteringPointType(), 1u);
    EXPECT_EQ(mANC->GetMeteringPointIndex(), 0);
    EXPECT_EQ(Subscribers(*mRepeater, ZoneProgrammeMeter(6)), 0);
    EXPECT_EQ(Subscribers(*mRepeater, ZoneProgrammeMeter(1)), 0);
    EXPECT_EQ(Hex(Values(*mWatcher, Method(cANC::ENABLED)).back()), "00") << "the settings are announced";
}

// ---------------------------------------------------------------------------------------
// Status

TEST_F(AmbientNoiseCompensator, StatusRecordsThatCannotBeReadChangeNothing)
{
    Build(0, true);
    QByteArray const defaults = Status(*mANC);
    ASSERT_EQ(defaults.size(), cANC::STATUS_LENGTH);
    QByteArray record = defaults;
    record[1] = 4;      // input 3 after its delay
    record[2] = 2;
    record[15] = 1;     // on

    struct sCase {
        char const* what;
        QByteArray record;
        char const* log;
    };
    QByteArray wrongVersion = record;
    wrongVersion[0] = 2;
    std::vector<sCase> const refused = {
        {"a byte short", record.left(cANC::STATUS_LENGTH - 1), "status record of 15 bytes"},
        {"only the version", record.left(1), "status record of 1 bytes"},
        {"another version", wrongVersion, "Mismatched version numbers"},
    };
    for (sCase const& c : refused) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        Send(*mANC, M_ALL_SET_CURRENT_STORE, c.record);
        EXPECT_EQ(Hex(Status(*mANC)), Hex(defaults));
        EXPECT_TRUE(mLog.HasError(c.log)) << mLog.Errors().join("\n").toStdString();
        EXPECT_FALSE(mANC->HasMeterLinks());
    }

    // 14 waits while the recall filter protects the compensator; 10 applies.
    mANC->SetRecallFilter(true);
    Send(*mANC, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, record);
    EXPECT_EQ(Hex(Status(*mANC)), Hex(defaults));
    Send(*mANC, M_ALL_SET_CURRENT_STORE, record);
    EXPECT_EQ(Hex(Status(*mANC)), Hex(record));
    EXPECT_EQ(Subscribers(*mRepeater, UWORD(4296 + 2)), 1);

    // A record naming a point the unit does not have: type 1, index 0, and off.
    record[1] = 3;
    Send(*mANC, M_ALL_SET_CURRENT_STORE, record);
    EXPECT_EQ(mANC->GetMeteringPointType(), 1u);
    EXPECT_EQ(mANC->GetMeteringPointIndex(), 0);
    EXPECT_FALSE(mANC->IsEnabled());
    EXPECT_FALSE(mANC->HasMeterLinks());
    EXPECT_EQ(Subscribers(*mRepeater, UWORD(4296 + 2)), 0);
}

TEST_F(AmbientNoiseCompensator, MeterPointTypesOutsideTheTablesAreNotValid)
{
    cMixerConfiguration const& c = mConfiguration;   // 16 inputs, 8 zones
    struct sCase {
        ULONG type;
        UBYTE index;
        bool valid;
    };
    std::vector<sCase> const cases = {
        {1, 15, true}, {1, 16, false}, {2, 0, true}, {4, 15, true}, {3, 0, false},  {0, 0, false},
        {11, 7, true}, {11, 8, false}, {14, 0, true}, {18, 7, true}, {19, 0, false}, {20, 0, false},
        {21, 0, false}, {255, 0, false}, {0x101, 0, false},
    };
    for (sCase const& k : cases)
        EXPECT_EQ(cANC::IsValidMeteringPoint(k.type, k.index, c), k.valid) << k.type << "/" << int(k.index);
}

// ---------------------------------------------------------------------------------------
// In the audio core, between the unit's own repeater and mixer

class AmbientNoiseCompensatorInAudioCore : public cAudioCoreFixture
{
};

TEST_F(AmbientNoiseCompensatorInAudioCore, ItLinksToTheUnitsRepeaterAndMovesTheZoneGainInTheMixer)
{
    sTestLayout layout;
    layout.mChannels = 16;
    layout.mZones = 4;
    Build(layout);
    ASSERT_TRUE(PumpUntilLinked(1000));
    cANC* anc = mCore->GetAmbientNoiseCompensator(1);
    cNetObject* repeater = mCore->GetMeteringRepeater();
    cMixer* mixer = mCore->GetMixerDriver()->GetMixer();
    ASSERT_TRUE(anc && repeater && mixer);
    int const programmeBefore = repeater->GetNumberOfInformListItems(ZoneProgrammeMeter(1));
    int const ambientBefore = repeater->GetNumberOfInformListItems(InputPostTrimMeter(2));

    cRecordingNetObject page("ANC Page", 16);
    auto send = [&](UWORD method, QByteArray const& data) {
        page.Send(LOCAL_CONNECTION_ID, anc->GetHandle(), method, data);
        ASSERT_TRUE(PumpUntilLinked(1000));
    };
    send(Method(cANC::METER_POINT_INDEX), Byte(2));
    send(Method(cANC::ENABLED), Byte(1));
    EXPECT_EQ(repeater->GetNumberOfInformListItems(ZoneProgrammeMeter(1)), programmeBefore + 1);
    EXPECT_EQ(repeater->GetNumberOfInformListItems(InputPostTrimMeter(2)), ambientBefore + 1);
    ASSERT_NE(mixer->GetZone(1), nullptr);
    EXPECT_EQ(mixer->GetZone(1)->mGain.mCurrentGain, UWORDToGain(22528)) << "the minimum reached the mixer";

    // A gap of thirteen updates with a room at -50 dB on the meter scale: one step up in the mixer.
    send(Method(cANC::AMBIENT_METER), Word(UWORD(SWORD(-12800))) + Word(0));
    for (int n = 0; n < 13; ++n)
        send(Method(cANC::PROGRAMME_METER), Word(UWORD(SWORD(-32767))) + Word(0));
    EXPECT_EQ(mixer->GetZone(1)->mGain.mCurrentGain, UWORDToGain(22528 + 51));

    send(Method(cANC::ENABLED), Byte(0));
    EXPECT_EQ(repeater->GetNumberOfInformListItems(ZoneProgrammeMeter(1)), programmeBefore);
    EXPECT_EQ(repeater->GetNumberOfInformListItems(InputPostTrimMeter(2)), ambientBefore);
}

} // namespace

}  // namespace test_ambient_noise_compensator
