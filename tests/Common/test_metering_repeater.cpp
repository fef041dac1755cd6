// Metering repeater between stand-ins for the unit's "Metering Sources" and "Mixer" and a
// display linked to its meter parameters: ballistics and peak holds, every block's layout,
// the post-fade sum, the highest level, the analyser display, the queue guard, the
// ballistics settings and status record, the peak reset's scope, and short blocks.
#include "Common/MeteringRepeater.h"
#include "FakeMeteringUnit.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/ValueConversions.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace test_metering_repeater {

namespace {

typedef std::pair<SWORD, SWORD> tShown;   // (displayed level, held peak)

class MeteringRepeaterTest : public cSyscallFixture
{
protected:
    void TearDown() override
    {
        mRepeater.reset();
        mDisplay.reset();
        mController.reset();
        mSources.reset();
        mMixer.reset();
        cSyscallFixture::TearDown();
    }
    void Build(UBYTE inputs, UBYTE zones)
    {
        mMixer = std::make_unique<cFakeUnitMixer>(inputs);
        mSources = std::make_unique<cFakeMeteringSources>();
        mDisplay = std::make_unique<cRecordingNetObject>("Meter Display", cMeteringRepeaterBase::NUMBER_OF_PARAMETERS);
        mController = std::make_unique<cRecordingNetObject>("Meter Controller", 0);
        mRepeater = std::make_unique<cMeteringRepeaterBase>(METERING_REPEATER_APP_NAME, true, "", inputs, zones);
        mRepeater->CreateAssignments(METERING_SOURCES_OBJECT_NAME, 0, true);
        ASSERT_TRUE(PumpUntilLinked());
    }
    // Links repeater parameters to the display's parameters of the same number.
    void Watch(std::vector<UWORD> const& methods, bool sync = false)
    {
        for (UWORD m : methods)
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand(METERING_REPEATER_APP_NAME, m, "Meter Display", m, sync), false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    void Control(UWORD method, QByteArray const& data)
    {
        mController->Send(LOCAL_CONNECTION_ID, mRepeater->GetHandle(), method, data);
        Pump();
    }
    static QByteArray Word(UWORD w) { return QByteArray(1, char(w >> 8)) + char(w & 0xFF); }
    void FollowExactly()
    {
        Control(cMeteringRepeaterBase::METHOD_ATTACK_STEP, Word(GainToUWORD(METER_NO_ATTACK_LIMIT)));
        Control(cMeteringRepeaterBase::METHOD_DECAY_STEP, Word(GainToUWORD(METER_NO_DECAY_LIMIT)));
    }
    std::vector<tShown> Shown(UWORD method) const
    {
        std::vector<tShown> out;
        for (auto const& r : mDisplay->ReceivedWithMethod(method)) {
            EXPECT_EQ(r.data.size(), 4) << "method " << method;
            if (r.data.size() >= 4)
                out.push_back({SWORD((UBYTE(r.data[0]) << 8) | UBYTE(r.data[1])),
                               SWORD((UBYTE(r.data[2]) << 8) | UBYTE(r.data[3]))});
        }
        return out;
    }
    tShown Last(UWORD method) const
    {
        auto const all = Shown(method);
        return all.empty() ? tShown(0, 0) : all.back();
    }
    QByteArray LastBytes(UWORD method) const
    {
        auto const all = mDisplay->ReceivedWithMethod(method);
        return all.isEmpty() ? QByteArray("none") : all.back().data;
    }
    void Deliver(std::function<void()> const& send)
    {
        SyscallMessagesPollLock();
        send();
        SyscallMessagesPollUnLock();
        Pump();
    }

    std::unique_ptr<cFakeUnitMixer> mMixer;
    std::unique_ptr<cFakeMeteringSources> mSources;
    std::unique_ptr<cRecordingNetObject> mDisplay;
    std::unique_ptr<cRecordingNetObject> mController;
    std::unique_ptr<cMeteringRepeaterBase> mRepeater;
};

std::vector<SWORD> MonitorBlock(SWORD utility, SWORD set1, SWORD set2)
{
    std::vector<SWORD> v(8, utility);
    v.insert(v.end(), 31, set1);
    v.insert(v.end(), 31, set2);
    return v;
}

} // namespace

TEST_F(MeteringRepeaterTest, BallisticsAndPeakHolds)
{
    Build(0, 0);
    struct sCase {
        char const* name;
        SWORD attack;
        SWORD decay;
        UWORD hold;
        sMeteringData start;
        std::vector<SWORD> levels;
        std::vector<tShown> shown;
    };
    sMeteringData const silent;
    sMeteringData const atMinus10{-2560, -2560, 0};
    std::vector<sCase> const cases = {
        {"rise of 40 dB an update", 10240, -384, 25, silent, {-2560, -2560, -2560, -2560},
         {{-22527, -2560}, {-12287, -2560}, {-2560, -2560}, {-2560, -2560}}},
        {"fall of 1.5 dB an update", 10240, -384, 25, atMinus10, {-32767, -32767, -32767},
         {{-2944, -2560}, {-3328, -2560}, {-3712, -2560}}},
        {"no limits: the level itself", METER_NO_ATTACK_LIMIT, METER_NO_DECAY_LIMIT, 25, silent,
         {-100, -30000, 500, -32767}, {{-100, -100}, {-30000, -100}, {500, 500}, {-32767, 500}}},
        {"big steps stay in range", 32000, -32000, 0, {32000, 32000, 0}, {32767, -32768, 32767, -32768, -32768},
         {{32767, 32767}, {767, 32767}, {32767, 32767}, {767, 32767}, {-31233, 32767}}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Control(cMeteringRepeaterBase::METHOD_ATTACK_STEP, Word(GainToUWORD(c.attack)));
        Control(cMeteringRepeaterBase::METHOD_DECAY_STEP, Word(GainToUWORD(c.decay)));
        Control(cMeteringRepeaterBase::METHOD_PEAK_HOLD, Word(c.hold));
        ASSERT_EQ(mRepeater->GetAttackStep(), c.attack);
        ASSERT_EQ(mRepeater->GetDecayStep(), c.decay);
        sMeteringData state = c.start;
        std::vector<tShown> shown;
        for (SWORD level : c.levels) {
            mRepeater->RampMeter(state, level);
            shown.push_back({state.current, state.peak});
        }
        EXPECT_EQ(shown, c.shown);
    }

    // Peak hold 25: one loud update, then quieter ones. The loud value is the peak for its own
    // update and the next 24; the 25th after it takes that update's level, held again.
    Control(cMeteringRepeaterBase::METHOD_PEAK_HOLD, Word(25));
    sMeteringData state;
    mRepeater->RampMeter(state, -1000);
    EXPECT_EQ(state.peak, -1000);
    std::vector<SWORD> peaks;
    for (int u = 1; u <= 51; ++u) {
        mRepeater->RampMeter(state, SWORD(-5000 - u));   // a slowly falling level
        peaks.push_back(state.peak);
    }
    for (int u = 1; u <= 24; ++u)
        EXPECT_EQ(peaks[size_t(u - 1)], -1000) << "update " << u;
    EXPECT_EQ(peaks[24], -5025);   // update 25
    for (int u = 26; u <= 49; ++u)
        EXPECT_EQ(peaks[size_t(u - 1)], -5025) << "update " << u;
    EXPECT_EQ(peaks[49], -5050);   // update 50: down once every 25 updates

    // Peak hold 0: held until a higher level comes (or a reset).
    Control(cMeteringRepeaterBase::METHOD_PEAK_HOLD, Word(0));
    sMeteringData held;
    mRepeater->RampMeter(held, -1000);
    for (int u = 0; u < 200; ++u)
        mRepeater->RampMeter(held, -9000);
    EXPECT_EQ(held.peak, -1000);
    mRepeater->RampMeter(held, -999);
    EXPECT_EQ(held.peak, -999);
}

TEST_F(MeteringRepeaterTest, EveryBlockReachesItsMeters)
{
    Build(6, 3);
    std::vector<UWORD> watched;
    for (UWORD base : {4104, 4168, 4232, 4296, 4360, 4424, 4488, 4552, 4616})
        watched.push_back(base);
    for (UWORD i = 0; i < 6; ++i)
        watched.push_back(UWORD(4680 + i));
    for (UWORD base : {4744, 4808, 4872, 4936, 5000, 5064, 5128, 5256, 5320, 5384})
        watched.push_back(UWORD(base + 2));
    for (UWORD m : {5448, 5455, 5456, 5459, 5486, 5487, 5490, 5517, 5580, 5581, 5584, 5585, 5586, 5655, 5702})
        watched.push_back(m);
    for (UWORD m : {4096, 4097, 4098, 4102, 4103})
        watched.push_back(m);
    Watch(watched);
    FollowExactly();
    // Input levels (the mixer's faders): 0 dB, -10 dB, -17.9 dB, +58.6 dB, +20 dB, off.
    Deliver([&] {
        mMixer->SetLevel(1, -2560);
        mMixer->SetLevel(2, -4577);
        mMixer->SetLevel(3, 15000);
        mMixer->SetLevel(4, 5120);
        mMixer->SetLevel(5, METER_SILENT);
    });
    EXPECT_EQ(mRepeater->GetInputLevel(1), -2560);
    EXPECT_EQ(mRepeater->GetInputLevel(5), METER_SILENT);

    Deliver([&] {
        mSources->SendInputBlock1({{-1000, -2000, -100, -3000, -4000},
                                   {-5000, -5000, -5000, -5000, -20000},
                                   {-5000, -5000, -5000, -5000, -20000},
                                   {-5000, -5000, -5000, -5000, 20000},
                                   {-5000, -5000, -5000, -5000, METER_SILENT},
                                   {-5000, -5000, -5000, -5000, -1000}});
        mSources->SendInputBlock2({{-600, -700, 0x1234, SWORD(0xABCD)}, {}, {}, {}, {}, {}});
        mSources->SendZoneBlock({{}, {}, {-10, -20, -30, -40, -50, -60, -70, -80, 0x0102, 0x0304}});
        std::vector<SWORD> monitor;
        for (int k = 0; k < 8; ++k)
            monitor.push_back(SWORD(-100 * k - 1));
        for (int k = 0; k < 31; ++k)
            monitor.push_back(SWORD(-3000 - k));
        for (int k = 0; k < 31; ++k)
            monitor.push_back(SWORD(-4000 + k));
        monitor[8 + 7] = -500;        // set 1, band 7
        monitor[8 + 31 + 3] = -500;   // set 2, band 3: as loud; the lower band is the loudest
        mSources->SendMonitorBlock(monitor);
        std::vector<SWORD> aec;
        for (int k = 0; k < 48; ++k)
            aec.push_back(SWORD(-10 * k - 5));
        mSources->SendAECBlock(aec);
    });

    // Input block 1: five values, then post-fade = value 4 + input level.
    EXPECT_EQ(Last(4104), tShown(-1000, -1000));
    EXPECT_EQ(Last(4168), tShown(-2000, -2000));
    EXPECT_EQ(Last(4232), tShown(-100, -100));
    EXPECT_EQ(Last(4296), tShown(-3000, -3000));
    EXPECT_EQ(Last(4360), tShown(-4000, -4000));
    struct sPostFade {
        UWORD input;
        SWORD shown;
        char const* why;
    };
    for (auto const& p : std::vector<sPostFade>{{0, -4000, "0 dB fader"},
                                                 {1, -22560, "-78.1 dB + -10 dB"},
                                                 {2, METER_SILENT, "sum -24577 is below -96 dB"},
                                                 {3, 32767, "sum past the top holds there"},
                                                 {4, METER_SILENT, "pre-fade off"},
                                                 {5, METER_SILENT, "fader off"}}) {
        SCOPED_TRACE(p.why);
        EXPECT_EQ(Last(UWORD(4680 + p.input)), tShown(p.shown, p.shown));
    }
    // Input block 2: two ramped, two raw (the bytes received and a 0).
    EXPECT_EQ(Last(4424), tShown(-600, -600));
    EXPECT_EQ(Last(4488), tShown(-700, -700));
    EXPECT_EQ(LastBytes(4552).toHex(), QByteArray("123400"));
    EXPECT_EQ(LastBytes(4616).toHex(), QByteArray("abcd00"));
    // Zone 2: eight ramped, two raw; then silence and the highest level.
    SWORD expected = -10;
    for (UWORD base : {4744, 4808, 4872, 4936, 5000, 5064, 5128, 5256}) {
        EXPECT_EQ(Last(UWORD(base + 2)), tShown(expected, expected)) << base;
        expected = SWORD(expected - 10);
    }
    EXPECT_EQ(LastBytes(5322).toHex(), QByteArray("010200"));
    EXPECT_EQ(LastBytes(5386).toHex(), QByteArray("030400"));
    EXPECT_EQ(LastBytes(5584).toHex(), QByteArray("80018001"));
    EXPECT_EQ(LastBytes(5585).toHex(), QByteArray("00"));
    EXPECT_EQ(Last(5586), tShown(20000, 20000));   // the loudest counted value so far
    // Monitor block: utility, both analyser sets, the display and the loudest band.
    EXPECT_EQ(Last(5448), tShown(-1, -1));
    EXPECT_EQ(Last(5455), tShown(-701, -701));
    EXPECT_EQ(Last(5456), tShown(-3000, -3000));
    EXPECT_EQ(Last(5486), tShown(-3030, -3030));
    EXPECT_EQ(Last(5490), tShown(-500, -500));
    EXPECT_EQ(Last(5517), tShown(-3970, -3970));
    EXPECT_EQ(LastBytes(5581).toHex(), QByteArray("03"));
    QByteArray const display = LastBytes(5580);
    ASSERT_EQ(display.size(), 63);
    for (int k = 0; k < 31; ++k) {
        SWORD const a = SWORD(k == 7 ? -500 : -3000 - k);
        SWORD const b = SWORD(k == 3 ? -500 : -4000 + k);
        SWORD const level = SWORD((UBYTE(display[2 * k]) << 8) | UBYTE(display[2 * k + 1]));
        EXPECT_EQ(level, std::max(a, b)) << "band " << k;
    }
    EXPECT_EQ(int(display[62]), 3);
    // Echo canceller.
    EXPECT_EQ(Last(5655), tShown(-5, -5));
    EXPECT_EQ(Last(5702), tShown(-475, -475));

    // Every block is passed on unchanged, input block 1 with its 12 bytes per input (five
    // levels at a stride of 10 bytes, then the bytes the unit does not write).
    EXPECT_EQ(mDisplay->ReceivedWithMethod(4096).value(0).data.size(), 72);
    EXPECT_EQ(mDisplay->ReceivedWithMethod(4096).value(0).data.mid(60), QByteArray(12, '\xEE'));   // never read
    EXPECT_EQ(mDisplay->ReceivedWithMethod(4097).value(0).data.size(), 48);
    EXPECT_EQ(mDisplay->ReceivedWithMethod(4098).value(0).data.size(), 60);
    EXPECT_EQ(mDisplay->ReceivedWithMethod(4102).value(0).data.size(), 140);
    EXPECT_EQ(mDisplay->ReceivedWithMethod(4103).value(0).data.size(), 96);
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
}

TEST_F(MeteringRepeaterTest, HighestLevelCountsTheRightValuesSinceTheLastZoneBlock)
{
    Build(2, 2);
    Watch({5586});
    FollowExactly();
    Deliver([&] {
        // Input block 1 value 2, input block 2 values 2 and 3 and zone value 7 are louder but
        // not counted.
        mSources->SendInputBlock1({{-5000, -5000, -100, -5000, -5000}, {-6000, -6000, -6000, -6000, -6000}});
        mSources->SendInputBlock2({{-4000, -4500, 0x7FFF, 0x7FFF}, {-7000, -7000, 0, 0}});
        mSources->SendZoneBlock({{-3000, -3000, -3000, -3000, -3000, -3000, -3000, -50, 0x7FFF, 0x7FFF},
                                 {-9000, -9000, -9000, -9000, -9000, -9000, -9000, -9000, 0, 0}});
    });
    EXPECT_EQ(Last(5586), tShown(-3000, -3000));
    // The next zone block alone: only its own values count.
    Deliver([&] {
        mSources->SendZoneBlock({{-6000, -6000, -6000, -6000, -6000, -6000, -6100, -50, 0, 0},
                                 {-9000, -9000, -9000, -9000, -9000, -9000, -9000, -9000, 0, 0}});
    });
    EXPECT_EQ(Last(5586).first, -6000);
    // An input value of 0 dB from input block 1's value 0 counts.
    std::array<SWORD, 10> quiet;
    quiet.fill(-9000);
    Deliver([&] {
        mSources->SendInputBlock1({{0, -5000, -5000, -5000, -5000}, {-6000, -6000, -6000, -6000, -6000}});
        mSources->SendZoneBlock({quiet, quiet});
    });
    EXPECT_EQ(Last(5586).first, 0);
}

TEST_F(MeteringRepeaterTest, ALongQueueHoldsBackTheFanOutButNotThePassingOn)
{
    Build(4, 4);
    Watch({4104, 4744, 5448, 5655, 5584, 5586, 4096, 4098, 4102, 4103});
    auto queueBehind = [](int n) {
        cTWNetMessage filler(0);
        filler.mConnectionId = LOCAL_CONNECTION_ID;
        filler.mDestination = 59999;   // nobody: dropped when its turn comes
        filler.mMethod = 300;
        for (int i = 0; i < n; ++i)
            gRegistryRouter->PostLocalMessage(filler);
    };
    struct sCase {
        int waiting;
        bool fannedOut;
    };
    for (auto const& c : std::vector<sCase>{{2001, false}, {100, true}}) {
        SCOPED_TRACE(c.waiting);
        mDisplay->ClearReceived();
        Deliver([&] {
            mSources->SendInputBlock1({{-1, -1, -1, -1, -1}, {}, {}, {}});
            mSources->SendZoneBlock({{-1, -1, -1, -1, -1, -1, -1, -1, 0, 0}, {}, {}, {}});
            mSources->SendMonitorBlock(MonitorBlock(-1, -1, -1));
            mSources->SendAECBlock(std::vector<SWORD>(48, -1));
            queueBehind(c.waiting);
        });
        for (UWORD m : {4104, 4744, 5448, 5655})
            EXPECT_EQ(mDisplay->ReceivedWithMethod(m).size(), c.fannedOut ? 1 : 0) << m;
        for (UWORD m : {4096, 4098, 4102, 4103, 5584, 5586})
            EXPECT_EQ(mDisplay->ReceivedWithMethod(m).size(), 1) << m;
    }
}

TEST_F(MeteringRepeaterTest, BallisticsSettingsAndStatusRecord)
{
    Build(2, 2);
    Watch({5587, 5588, 5589, 5590});
    cRecordingNetObject asker("Status Asker", 0);

    // Get status: method 2 with version 1, attack, decay (offset-binary gains), hold.
    asker.Send(LOCAL_CONNECTION_ID, mRepeater->GetHandle(), M_ALL_GET_CURRENT_STORE);
    Pump();
    ASSERT_EQ(asker.ReceivedWithMethod(M_REPLY_OK).size(), 1);
    EXPECT_EQ(asker.ReceivedWithMethod(M_REPLY_OK)[0].data.toHex(), QByteArray("01a8007e800019"));

    // Set status: taken, and the three settings are sent on.
    QByteArray record = QByteArray::fromHex("01") + Word(GainToUWORD(5120)) + Word(0) + Word(7);
    asker.Send(LOCAL_CONNECTION_ID, mRepeater->GetHandle(), M_ALL_SET_CURRENT_STORE, record);
    Pump();
    EXPECT_EQ(mRepeater->GetAttackStep(), 5120);
    EXPECT_EQ(mRepeater->GetDecayStep(), METER_SILENT);   // 0 stands for -32767
    EXPECT_EQ(mRepeater->GetPeakHold(), 7);
    EXPECT_EQ(LastBytes(5587), Word(GainToUWORD(5120)));
    EXPECT_EQ(LastBytes(5588), Word(0));
    EXPECT_EQ(LastBytes(5589), Word(7));

    // A wrong version or a short record changes nothing.
    struct sBad {
        QByteArray record;
        char const* error;
    };
    for (auto const& b : std::vector<sBad>{{QByteArray::fromHex("02a8007e800019"), "Surface Metering Repeater - Mismatch version numbers"},
                                           {QByteArray::fromHex("01a8007e80"), "status record of 5 bytes"}}) {
        mLog.Clear();
        asker.Send(LOCAL_CONNECTION_ID, mRepeater->GetHandle(), M_ALL_SET_CURRENT_STORE, b.record);
        Pump();
        EXPECT_TRUE(mLog.HasError(b.error)) << mLog.Errors().join("\n").toStdString();
        EXPECT_EQ(mRepeater->GetAttackStep(), 5120);
        EXPECT_EQ(mRepeater->GetPeakHold(), 7);
    }

    // Reset status: the defaults, sent on.
    mDisplay->ClearReceived();
    asker.Send(LOCAL_CONNECTION_ID, mRepeater->GetHandle(), M_ALL_COPY_DEFAULT_TO_CURRENT_STORE);
    Pump();
    EXPECT_EQ(mRepeater->GetAttackStep(), DEFAULT_METER_ATTACK_STEP);
    EXPECT_EQ(mRepeater->GetDecayStep(), DEFAULT_METER_DECAY_STEP);
    EXPECT_EQ(mRepeater->GetPeakHold(), DEFAULT_METER_PEAK_HOLD);
    EXPECT_EQ(LastBytes(5588), Word(GainToUWORD(-384)));

    // Single settings are passed on to the others; a new sync link gets the current one at once.
    Control(cMeteringRepeaterBase::METHOD_PEAK_HOLD, Word(40));
    EXPECT_EQ(LastBytes(5589), Word(40));
    Control(cMeteringRepeaterBase::METHOD_ATTACK_STEP, QByteArray(1, '\x80'));   // too short
    EXPECT_EQ(mRepeater->GetAttackStep(), DEFAULT_METER_ATTACK_STEP);
    EXPECT_TRUE(mLog.HasError("without its value"));
    cRecordingNetObject knob("Ballistics Knob", 3);
    for (UWORD k = 0; k < 3; ++k)
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(METERING_REPEATER_APP_NAME, UWORD(5587 + k), "Ballistics Knob",
                                     UWORD(PARAMETER_BASE + k), true),
            false);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(knob.Value(0), GainToUWORD(DEFAULT_METER_ATTACK_STEP));
    EXPECT_EQ(knob.Value(1), GainToUWORD(DEFAULT_METER_DECAY_STEP));
    EXPECT_EQ(knob.Value(2), 40);
}

TEST_F(MeteringRepeaterTest, PeakResetKeepsSomePeaks)
{
    Build(1, 1);
    Watch({4104, 4424, 4680, 4744, 5064, 5128, 5256, 5448, 5456, 5655, 5586});
    Control(cMeteringRepeaterBase::METHOD_ATTACK_STEP, Word(GainToUWORD(METER_NO_ATTACK_LIMIT)));
    auto blocks = [&](SWORD level) {
        Deliver([&] {
            mSources->SendInputBlock1({{level, level, level, level, level}});
            mSources->SendInputBlock2({{level, level, 0, 0}});
            mSources->SendZoneBlock({{level, level, level, level, level, level, level, level, 0, 0}});
            mSources->SendMonitorBlock(MonitorBlock(level, level, level));
            mSources->SendAECBlock(std::vector<SWORD>(48, level));
        });
    };
    blocks(-100);
    Control(cMeteringRepeaterBase::METHOD_PEAK_RESET, QByteArray());
    blocks(-20000);
    // Reset: inputs (both blocks, post-fade), zone values 0-5 and 7, utility.
    for (UWORD m : {4104, 4424, 4680, 4744, 5064, 5256, 5448})
        EXPECT_EQ(Last(m).second, -20000) << m;
    // Kept: zone value 6, analyser, echo canceller, highest.
    for (UWORD m : {5128, 5456, 5655, 5586})
        EXPECT_EQ(Last(m).second, -100) << m;
}

TEST_F(MeteringRepeaterTest, MeteringParameterOfEachType)
{
    Build(0, 0);
    struct sCase {
        int type;
        UBYTE index;
        UWORD method;
    };
    std::vector<sCase> const cases = {
        {1, 0, 4104},  {2, 3, 4171},  {3, 0, 4232},  {4, 63, 4359}, {5, 0, 4424},  {6, 1, 4489},  {7, 0, 4552},
        {8, 0, 4616},  {9, 0, 4744},  {10, 2, 4810}, {11, 0, 5000}, {12, 0, 4936}, {13, 5, 5005}, {14, 9, 5073},
        {15, 0, 5192}, {16, 1, 5321}, {17, 1, 5321}, {18, 4, 5132}, {19, 7, 5455},
    };
    for (auto const& c : cases)
        EXPECT_EQ(GetMeteringParameter(static_cast<eMeterType>(c.type), c.index), c.method) << "type " << c.type;
    EXPECT_TRUE(mLog.Errors().isEmpty());
    for (int bad : {0, 20, -1}) {
        mLog.Clear();
        EXPECT_EQ(GetMeteringParameter(static_cast<eMeterType>(bad), 0), 0);
        EXPECT_TRUE(mLog.HasError(QString("Unknown MeteringPoint = %1").arg(bad)));
    }
}

TEST_F(MeteringRepeaterTest, ShortBlocksAreReportedOnceAndIgnored)
{
    Build(4, 4);
    Watch({4104, 4424, 4744, 5448, 5655, 5584, 5586, 4096, 4097, 4098, 4102, 4103});
    struct sCase {
        UWORD unitMethod;
        int needed;
        UWORD meter;
        UWORD passedOn;
    };
    for (auto const& c : std::vector<sCase>{{4097, 40, 4104, 4096},
                                            {4098, 32, 4424, 4097},
                                            {4099, 80, 4744, 4098},
                                            {4103, 140, 5448, 4102},
                                            {4104, 96, 5655, 4103}}) {
        SCOPED_TRACE(c.unitMethod);
        mLog.Clear();
        mDisplay->ClearReceived();
        Deliver([&] {
            mSources->SendRaw(c.unitMethod, QByteArray(c.needed - 1, '\x10'));
            mSources->SendRaw(c.unitMethod, QByteArray(c.needed - 1, '\x10'));
            mSources->SendRaw(c.unitMethod, QByteArray());
        });
        EXPECT_EQ(mLog.ErrorCount("metering block"), 1);   // once, not for every block
        EXPECT_TRUE(mDisplay->Received().isEmpty());       // no meters, nothing passed on, no silence
        Deliver([&] { mSources->SendRaw(c.unitMethod, QByteArray(c.needed, '\x10')); });
        EXPECT_EQ(mDisplay->ReceivedWithMethod(c.meter).size(), 1);
        EXPECT_EQ(mDisplay->ReceivedWithMethod(c.passedOn).size(), 1);
        Deliver([&] { mSources->SendRaw(c.unitMethod, QByteArray(1, '\x10')); });
        EXPECT_EQ(mLog.ErrorCount("metering block"), 2);   // reported again after a good one
    }
}

TEST_F(MeteringRepeaterTest, NoInputsOrZones)
{
    Build(0, 0);
    Watch({5584, 5585, 5586, 4096, 4098});
    Deliver([&] {
        mSources->SendRaw(4097, QByteArray());
        mSources->SendRaw(4099, QByteArray());
    });
    EXPECT_EQ(mDisplay->ReceivedWithMethod(4096).size(), 1);
    EXPECT_EQ(mDisplay->ReceivedWithMethod(4098).size(), 1);
    EXPECT_EQ(LastBytes(5584).toHex(), QByteArray("80018001"));
    EXPECT_EQ(Last(5586), tShown(METER_SILENT, METER_SILENT));
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();

    // More inputs or zones than the layout holds are cut to 64 and reported.
    mLog.Clear();
    cMeteringRepeaterBase big("Big Repeater", true, "Nowhere/", 0, 200);
    EXPECT_EQ(big.GetNumberOfZones(), 64);
    EXPECT_TRUE(mLog.HasError("at most 64"));
}

namespace {

// One block of each kind, every value the same, as a quiet unit sends them on every tick.
void SendStillBlocks(cFakeMeteringSources& sources, UBYTE inputs, UBYTE zones, SWORD level)
{
    std::array<SWORD, 5> one;
    one.fill(level);
    std::array<SWORD, 4> two;
    two.fill(level);
    std::array<SWORD, 10> zone;
    zone.fill(level);
    sources.SendInputBlock1(std::vector<std::array<SWORD, 5>>(inputs, one));
    sources.SendInputBlock2(std::vector<std::array<SWORD, 4>>(inputs, two));
    sources.SendZoneBlock(std::vector<std::array<SWORD, 10>>(zones, zone));
    sources.SendMonitorBlock(MonitorBlock(level, level, level));
    sources.SendAECBlock(std::vector<SWORD>(48, level));
}

const std::vector<UWORD> kOneOfEachMeter = {4104, 4360, 4424, 4552, 4616, 4680, 4744, 5256, 5320, 5384,
                                            5448, 5456, 5487, 5580, 5581, 5584, 5585, 5586, 5655};

} // namespace

// Sending changes only: a quiet unit's meters go out once, then not again while they stay.
TEST_F(MeteringRepeaterTest, StillMetersAreNotSentAgain)
{
    Build(2, 2);
    mRepeater->SendChangesOnly(true);
    Watch(kOneOfEachMeter);
    for (int tick = 0; tick < 5; ++tick)
        Deliver([&] { SendStillBlocks(*mSources, 2, 2, METER_SILENT); });
    for (UWORD m : kOneOfEachMeter)
        EXPECT_EQ(mDisplay->ReceivedWithMethod(m).size(), 1) << m;
    EXPECT_EQ(Last(4104), tShown(METER_SILENT, METER_SILENT));
    EXPECT_EQ(LastBytes(4552), QByteArray("\x80\x01\x00", 3));
    EXPECT_EQ(LastBytes(5584), QByteArray("\x80\x01\x80\x01", 4));
}

// What the ballistics make of a still level still changes for a while: every change goes out.
TEST_F(MeteringRepeaterTest, EveryRiseFallAndPeakDropIsSent)
{
    Build(1, 1);
    mRepeater->SendChangesOnly(true);
    Watch({4104, 4552});
    auto block = [&](SWORD level) {
        Deliver([&] {
            mSources->SendInputBlock1({{level, level, level, level, level}});
            mSources->SendInputBlock2({{level, level, level, level}});
        });
    };
    // A rise of 40 dB an update: three updates up to -10 dB, then still.
    for (int u = 0; u < 6; ++u)
        block(-2560);
    EXPECT_EQ(Shown(4104), (std::vector<tShown>{{-22527, -2560}, {-12287, -2560}, {-2560, -2560}}));
    // The fall, 1.5 dB an update: each step goes out until the meter is silent.
    mDisplay->ClearReceived();
    for (int u = 0; u < 100; ++u)
        block(METER_SILENT);
    std::vector<tShown> const fall = Shown(4104);
    ASSERT_GE(fall.size(), 2u);
    EXPECT_EQ(fall[0], tShown(-2944, -2560));
    EXPECT_EQ(fall[1], tShown(-3328, -2560));
    EXPECT_EQ(fall.back(), tShown(METER_SILENT, METER_SILENT));
    for (size_t k = 1; k < fall.size(); ++k)
        EXPECT_NE(fall[k], fall[k - 1]) << k;
    // The raw meter goes out when its bytes change, once.
    EXPECT_EQ(mDisplay->ReceivedWithMethod(4552).size(), 1);

    // A held peak drops after its 25 updates while the level stands still: that is sent too.
    FollowExactly();
    mDisplay->ClearReceived();
    block(-1000);
    for (int u = 1; u <= 40; ++u)
        block(-5000);
    EXPECT_EQ(Shown(4104), (std::vector<tShown>{{-1000, -1000}, {-5000, -1000}, {-5000, -5000}}));
}

// A display linked while its meter is still gets the meter with the next block; so does
// every display after a peak reset.
TEST_F(MeteringRepeaterTest, ANewLinkAndAPeakResetGetTheStillMeter)
{
    Build(1, 1);
    mRepeater->SendChangesOnly(true);
    Watch({4104, 5580});
    for (int tick = 0; tick < 6; ++tick)
        Deliver([&] { SendStillBlocks(*mSources, 1, 1, -2560); });
    ASSERT_EQ(Last(4104), tShown(-2560, -2560));

    cRecordingNetObject late("Late Display", cMeteringRepeaterBase::NUMBER_OF_PARAMETERS);
    for (UWORD m : {4104, 5580})
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(METERING_REPEATER_APP_NAME, m, "Late Display", m),
                                             false);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_TRUE(late.ReceivedWithMethod(4104).isEmpty());
    Deliver([&] { SendStillBlocks(*mSources, 1, 1, -2560); });
    ASSERT_EQ(late.ReceivedWithMethod(4104).size(), 1);
    EXPECT_EQ(late.ReceivedWithMethod(4104).front().data, QByteArray("\xF6\x00\xF6\x00", 4));
    ASSERT_EQ(late.ReceivedWithMethod(5580).size(), 1);
    EXPECT_EQ(late.ReceivedWithMethod(5580).front().data.size(), cMeteringRepeaterBase::ANALYSER_DISPLAY_BYTES);
    Deliver([&] { SendStillBlocks(*mSources, 1, 1, -2560); });
    EXPECT_EQ(late.ReceivedWithMethod(4104).size(), 1);

    // A peak reset clears the held peak; the next block shows it taken again.
    Control(cMeteringRepeaterBase::METHOD_PEAK_RESET, QByteArray());
    mDisplay->ClearReceived();
    Deliver([&] { SendStillBlocks(*mSources, 1, 1, -2560); });
    EXPECT_EQ(Shown(4104), (std::vector<tShown>{{-2560, -2560}}));
    EXPECT_EQ(mDisplay->ReceivedWithMethod(5580).size(), 1);
}

// Block listeners hear of each fanned-out zone block, only from a repeater that sends
// changes only.
TEST_F(MeteringRepeaterTest, BlockListenersHearEachZoneBlock)
{
    struct sCounter : cMeteringRepeaterBase::cBlockListener {
        int blocks = 0;
        void MeteringBlockDone(cMeteringRepeaterBase&) override { ++blocks; }
    } counter;
    Build(1, 1);
    SyscallMessagesPollLock();
    cMeteringRepeaterBase::AddBlockListener(&counter);
    SyscallMessagesPollUnLock();
    Deliver([&] { SendStillBlocks(*mSources, 1, 1, METER_SILENT); });
    EXPECT_EQ(counter.blocks, 0);
    mRepeater->SendChangesOnly(true);
    for (int tick = 0; tick < 3; ++tick)
        Deliver([&] { SendStillBlocks(*mSources, 1, 1, METER_SILENT); });
    EXPECT_EQ(counter.blocks, 3);
    SyscallMessagesPollLock();
    cMeteringRepeaterBase::RemoveBlockListener(&counter);
    SyscallMessagesPollUnLock();
}

// Sending changes only, a repeater passes over still blocks: what it sends is exactly the
// changes of what a repeater that sends every block shows, block by block, through rises and
// falls, peaks held over still stretches and dropping after them, a fader level, a changed
// peak hold and a peak reset in the middle of a still stretch.
TEST_F(MeteringRepeaterTest, ChangesOnlyAreExactlyTheChangesOfEveryBlock)
{
    Build(2, 2);
    mRepeater->SendChangesOnly(true);
    auto every = std::make_unique<cMeteringRepeaterBase>("Every Block Repeater", true, "", 2, 2);
    every->CreateAssignments(METERING_SOURCES_OBJECT_NAME, 0, true);
    cRecordingNetObject everyDisplay("Every Block Display", cMeteringRepeaterBase::NUMBER_OF_PARAMETERS);
    std::vector<UWORD> methods = kOneOfEachMeter;
    for (UWORD m : {4105, 4169, 4233, 4297, 4425, 4489, 4681, 4745, 4809, 5129, 5257, 5449, 5460, 5490, 5656, 5702})
        methods.push_back(m);
    for (UWORD m : methods)
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand("Every Block Repeater", m, "Every Block Display", m), false);
    Watch(methods);

    std::map<UWORD, QByteArray> last;   // what the changes-only side last sent, as its display saw it
    auto compare = [&](char const* phase) {
        for (UWORD m : methods) {
            std::vector<QByteArray> expected, got;
            for (auto const& r : everyDisplay.ReceivedWithMethod(m)) {
                auto const seen = last.find(m);
                if (seen == last.end() || seen->second != r.data) {
                    expected.push_back(r.data);
                    last[m] = r.data;
                }
            }
            for (auto const& r : mDisplay->ReceivedWithMethod(m))
                got.push_back(r.data);
            EXPECT_EQ(got, expected) << phase << ", method " << m;
        }
        everyDisplay.ClearReceived();
        mDisplay->ClearReceived();
    };
    auto both = [&](UWORD method, QByteArray const& data) {
        mController->Send(LOCAL_CONNECTION_ID, mRepeater->GetHandle(), method, data);
        mController->Send(LOCAL_CONNECTION_ID, every->GetHandle(), method, data);
        Pump();
    };
    auto blocks = [&](int count, SWORD input0, SWORD rest) {
        for (int b = 0; b < count; ++b)
            Deliver([&] {
                std::array<SWORD, 5> one0, one1;
                one0.fill(input0);
                one1.fill(rest);
                std::array<SWORD, 4> two0, two1;
                two0.fill(input0);
                two1.fill(rest);
                std::array<SWORD, 10> zone;
                zone.fill(rest);
                mSources->SendInputBlock1({one0, one1});
                mSources->SendInputBlock2({two0, two1});
                mSources->SendZoneBlock({zone, zone});
                mSources->SendMonitorBlock(MonitorBlock(rest, input0, rest));
                mSources->SendAECBlock(std::vector<SWORD>(48, input0));
            });
    };
    // A forget on the changes-only side: its display gets every meter again.
    auto forgotten = [&] { last.clear(); };

    blocks(3, METER_SILENT, METER_SILENT);
    compare("silent start");
    blocks(37, -2560, -4000);   // a rise, then a still stretch that is not a whole number of holds
    compare("rise and still");
    blocks(60, -9000, -4000);   // input 0 falls: its peak holds for what is left of the count
    compare("fall after a still stretch");
    both(cMeteringRepeaterBase::METHOD_INPUT_LEVEL_BASE, Word(GainToUWORD(-600)));
    blocks(20, -9000, -4000);   // the post-fade sum moves with the fader level
    compare("fader level");
    blocks(50, -9000, -4000);
    both(cMeteringRepeaterBase::METHOD_PEAK_HOLD, Word(7));
    forgotten();
    blocks(33, -9000, -4000);
    compare("peak hold changed while still");
    blocks(1, -1000, -4000);
    blocks(40, -9000, -4000);   // a short peak held with the new count
    compare("short peak");
    blocks(25, -9000, -4000);
    both(cMeteringRepeaterBase::METHOD_PEAK_RESET, QByteArray());
    forgotten();
    blocks(25, -9000, -4000);
    blocks(30, METER_SILENT, METER_SILENT);
    compare("peak reset while still, then silence");
    every.reset();
}

// A repeater that sends every block passes still blocks over only while nobody subscribes to
// the kind's meters: a display linked in the middle of a still stretch gets every block from
// then on, with what a repeater watched all along shows (a peak dropping after the stretch).
TEST_F(MeteringRepeaterTest, EveryBlockRepeaterUnheardGoesOnAsIfWatched)
{
    Build(1, 1);
    auto watched = std::make_unique<cMeteringRepeaterBase>("Watched Repeater", true, "", 1, 1);
    watched->CreateAssignments(METERING_SOURCES_OBJECT_NAME, 0, true);
    cRecordingNetObject watchedDisplay("Watched Display", cMeteringRepeaterBase::NUMBER_OF_PARAMETERS);
    std::vector<UWORD> const methods = {4104, 4424, 4552, 4680, 4744, 5448, 5456, 5580, 5655};
    for (UWORD m : methods)
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Watched Repeater", m, "Watched Display", m),
                                             false);
    ASSERT_TRUE(PumpUntilLinked());
    auto blocks = [&](int count, SWORD level) {
        for (int b = 0; b < count; ++b)
            Deliver([&] { SendStillBlocks(*mSources, 1, 1, level); });
    };
    blocks(47, -2560);   // a rise, then a long still stretch nobody hears from the first repeater
    Watch(methods);
    watchedDisplay.ClearReceived();
    mDisplay->ClearReceived();
    blocks(5, -2560);
    blocks(40, -9000);
    for (UWORD m : methods) {
        std::vector<QByteArray> expected, got;
        for (auto const& r : watchedDisplay.ReceivedWithMethod(m))
            expected.push_back(r.data);
        for (auto const& r : mDisplay->ReceivedWithMethod(m))
            got.push_back(r.data);
        EXPECT_EQ(expected.size(), 45u) << m;
        EXPECT_EQ(got, expected) << "method " << m;
    }
    watched.reset();
}

}  // namespace test_metering_repeater
