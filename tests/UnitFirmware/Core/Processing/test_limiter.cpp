// The limiter of a zone on the mix processor's addresses, the DSP commands read back: its
// defaults and coefficient words word for word; the attack and release coefficients as a
// table (double sample interval, single-precision divisors, a time of 0); threshold words
// near off; parameters written and echoed without a change test; foreign and short records;
// scene recalls held back from construction until the chain hands over its filter; the
// settings found again on the same store; and the intermediate of a stereo pair.
#include "DynamicsFixture.h"

#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/Processing/Limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace test_limiter {

using namespace nDynamics;

namespace {

constexpr UBYTE ZONE = 2;
constexpr char const* NAME = "Limiter, Zone 03";

QByteArray Record(SWORD threshold, UWORD attack, UWORD release, UBYTE bypass)
{
    return Bytes({1}) + Word(UWORD(threshold)) + Word(attack) + Word(release) + Bytes({bypass});
}

class LimiterTest : public cDynamicsFixture
{
protected:
    void SetUp() override
    {
        cDynamicsFixture::SetUp();
        mProcessor = std::make_unique<cFPGAMixProcBrindlet>(&mFDSP);
        Mark();
        Build();
    }
    void TearDown() override
    {
        mDriver.reset();
        mProcessor.reset();
        cDynamicsFixture::TearDown();
    }
    std::unique_ptr<cLimiterDriver> Make(char const* name, UBYTE zone, bool forceDefaults)
    {
        return std::make_unique<cLimiterDriver>(
            name, *mStore, mProcessor.get(), mProcessor->GetLimiterThresholdAddress(zone),
            mProcessor->GetLimiterBypassCoefAddress(zone), mProcessor->GetLimiterKAttkAddress(zone),
            mProcessor->GetLimiterKRelAddress(zone), forceDefaults);
    }
    void Build(bool forceDefaults = false)
    {
        mDriver.reset();
        mDriver = Make(NAME, ZONE, forceDefaults);
        LinkPage(NAME, cLimiter::NUMBER_OF_PARAMETERS);
    }
    cLimiter& Limiter() { return *mDriver->GetLimiter(); }
    std::vector<sWrite> Written() { return cDynamicsFixture::Written(FDSP_MIX_PROCESSOR); }
    UWORD Threshold() const { return cFPGAMixProcBrindlet::Base(ZONE) + 214; }
    UWORD Attack() const { return cFPGAMixProcBrindlet::Base(ZONE) + 215; }
    UWORD Release() const { return cFPGAMixProcBrindlet::Base(ZONE) + 216; }
    UWORD Bypass() const { return cFPGAMixProcBrindlet::Base(ZONE) + 217; }
    // The defaults as the limiter writes them: threshold, attack, release, bypass.
    std::vector<sWrite> DefaultWords() const
    {
        return {{Threshold(), 8488672}, {Attack(), 268003424}, {Release(), 880000}, {Bypass(), 0}};
    }

    std::unique_ptr<cFPGAMixProcBrindlet> mProcessor;
    std::unique_ptr<cLimiterDriver> mDriver;
};

} // namespace

// Bypassed at a 0 dB threshold, attack 40 us, release 50 ms: the threshold word is the
// coefficient of -30.04 dB, attack word 9545 gives 268003435 and release word 27996 gives
// 880013 before their low four bits are cleared, and a bypassed limiter writes 0.
TEST_F(LimiterTest, ANewLimiterWritesItsDefaults)
{
    EXPECT_EQ(Written(), DefaultWords());
    EXPECT_EQ(cLimiterDriver::ConvertAttackTimeToCoeff(UWORDToTime(9545)), 268003435u);
    EXPECT_EQ(cLimiterDriver::ConvertReleaseTimeToCoeff(UWORDToTime(27996)), 880013u);
    EXPECT_EQ(Status(Limiter()), "01" "0000" "2549" "6d5c" "01");
    EXPECT_EQ(Reply().size(), 16u);
    EXPECT_TRUE(Limiter().GetRecallFilter());
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("|").toStdString();
}

// trunc((1 - exp(-T / (t / d))) × 2^28) with T = 1/96000 in double and d the single-precision
// 24.691 (attack) or 15.758 (release), held to 1.0. The rows marked pin the precisions: with
// T in single precision, or d in double, the word comes out one lower or higher and (once
// the low four bits are cleared) 16 apart.
TEST_F(LimiterTest, AttackAndReleaseCoefficients)
{
    EXPECT_EQ(double(cLimiterDriver::ATTACK_DIVISOR), 24.69099998474121);
    EXPECT_EQ(double(cLimiterDriver::RELEASE_DIVISOR), 15.758000373840332);
    struct sCase {
        char const* what;
        UWORD word;
        ULONG attack;
        ULONG release;
    } const cases[] = {
        {"zero: instant, without dividing by the time", 0, 0x10000000, 0x10000000},
        {"40 us", 9545, 268003435, 264008448},
        {"50 ms", 27996, 1377598, 880013},
        {"attack pins T in double (single: 268181247)", 9340, 268181248, 265279572},
        {"attack pins d in single (double: 256975664)", 11389, 256975663, 232567259},
        {"release pins T in double (single: 268258879)", 8046, 268432681, 268258880},
        {"release pins d in single (double: 268394143)", 7578, 268435171, 268394144},
        {"the longest time", 65535, 0, 0},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        double const t = UWORDToTime(c.word);
        EXPECT_EQ(cLimiterDriver::ConvertAttackTimeToCoeff(t), c.attack);
        EXPECT_EQ(cLimiterDriver::ConvertReleaseTimeToCoeff(t), c.release);
        // Independently, in long double with the divisors widened from float.
        if (c.word) {
            long double const T = 1.0L / 96000.0L;
            long double const a = (1.0L - std::exp(-T / (t / static_cast<long double>(24.691f)))) * 268435456.0L;
            long double const r = (1.0L - std::exp(-T / (t / static_cast<long double>(15.758f)))) * 268435456.0L;
            EXPECT_NEAR(double(a), double(c.attack) + 0.5, 0.51);
            EXPECT_NEAR(double(r), double(c.release) + 0.5, 0.51);
        }

        Written();
        Send(Limiter(), PARAMETER_BASE + cLimiter::ATTACK, Word(c.word));
        Send(Limiter(), PARAMETER_BASE + cLimiter::RELEASE, Word(c.word));
        EXPECT_EQ(Written(), (std::vector<sWrite>{{Attack(), c.attack & ~0xFu}, {Release(), c.release & ~0xFu}}));
    }
}

// The threshold word is the S3.24 coefficient of the threshold less 30.04 dB, the difference
// taken in 32 bits and held to the gain range: below -25077 it is off (0), where 16 bits would
// turn round to the top of the table.
TEST_F(LimiterTest, ThresholdWords)
{
    struct sCase {
        char const* what;
        SWORD threshold;
        ULONG word;
    } const cases[] = {
        {"0 dB", 0, 8488672},
        {"-6 dB", -1536, 4254400},
        {"the top", 32767, 2132258608},
        {"the last entry", -25076, 96},
        {"off below", -25077, 0},
        {"near off: no turning round", -30000, 0},
        {"off", -32767, 0},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cLimiterDriver::ThresholdWord(c.threshold) & ~0xFu, c.word);
        Written();
        Send(Limiter(), PARAMETER_BASE + cLimiter::THRESHOLD, Word(GainToUWORD(c.threshold)));
        EXPECT_EQ(Written(), (std::vector<sWrite>{{Threshold(), c.word}}));
    }
}

// Every parameter message is stored, written and echoed, even when the value is the one
// stored; the bypass word is 0 when bypassed and 1.0 when active.
TEST_F(LimiterTest, ParametersAreWrittenAndEchoedWithoutAChangeTest)
{
    Written();
    struct sStep {
        char const* what;
        UWORD parameter;
        QByteArray value;
        std::vector<sWrite> written;
    } const steps[] = {
        {"active", cLimiter::BYPASS, Bytes({0}), {{Bypass(), 0x10000000}}},
        {"active again", cLimiter::BYPASS, Bytes({0}), {{Bypass(), 0x10000000}}},
        {"bypassed by any non-zero byte", cLimiter::BYPASS, Bytes({2}), {{Bypass(), 0}}},
        {"threshold as stored", cLimiter::THRESHOLD, Word(0x8000), {{Threshold(), 8488672}}},
        {"attack as stored", cLimiter::ATTACK, Word(9545), {{Attack(), 268003424}}},
    };
    for (sStep const& s : steps) {
        SCOPED_TRACE(s.what);
        Send(Limiter(), UWORD(PARAMETER_BASE + s.parameter), s.value);
        EXPECT_EQ(Written(), s.written);
        EXPECT_EQ(Announced(), (std::vector<tAnnounced>{{s.parameter, s.value.toHex().toStdString()}}));
    }
    EXPECT_EQ(Status(Limiter()), "01" "0000" "2549" "6d5c" "01");
}

// A record of another version, a short record or a short parameter changes nothing and
// sends nothing.
TEST_F(LimiterTest, ForeignAndShortMessagesChangeNothing)
{
    Written();
    struct sCase {
        char const* what;
        UWORD method;
        QByteArray data;
        char const* error;
    } const cases[] = {
        {"version 2", M_ALL_SET_CURRENT_STORE, QByteArray(Record(-512, 1, 2, 0)).replace(0, 1, Bytes({2})),
         "Invalid version number"},
        {"7 bytes", M_ALL_SET_CURRENT_STORE, Record(-512, 1, 2, 0).left(7), "status of 7 bytes"},
        {"threshold of one byte", PARAMETER_BASE + cLimiter::THRESHOLD, Bytes({0x70}), "parameter 0 of 1 bytes"},
        {"empty bypass", PARAMETER_BASE + cLimiter::BYPASS, {}, "parameter 3 of 0 bytes"},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        Send(Limiter(), c.method, c.data);
        EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join("|").toStdString();
        EXPECT_TRUE(Written().empty());
        EXPECT_TRUE(Announced().empty());
        EXPECT_EQ(Status(Limiter()), "01" "0000" "2549" "6d5c" "01");
    }
}

// From construction (a first start or a restart) the limiter ignores scene recalls; 10
// applies the record, announcing each changed field in order; once the chain clears the
// flag, 14 applies too.
TEST_F(LimiterTest, SceneRecallsWaitForTheChainsFilter)
{
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "after a restart" : "first start");
        if (restart) {
            mDriver.reset();
            OpenStore(false);
            Build();
            Send(Limiter(), M_ALL_SET_CURRENT_STORE, Record(0, 9545, 27996, 1));
        }
        Written();
        Send(Limiter(), M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Record(-1536, 9000, 27996, 0));
        EXPECT_TRUE(Written().empty());
        EXPECT_TRUE(Announced().empty());

        Send(Limiter(), M_ALL_SET_CURRENT_STORE, Record(-1536, 9000, 27996, 0));
        EXPECT_EQ(Announced(), (std::vector<tAnnounced>{{0, "7a00"}, {1, "2328"}, {3, "00"}}));
        EXPECT_EQ(Written().size(), 3u);
    }
    mDriver->SetRecallFilter(false);
    Send(Limiter(), M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Record(0, 9000, 27996, 0));
    EXPECT_EQ(Announced(), (std::vector<tAnnounced>{{0, "8000"}}));
    EXPECT_EQ(Written(), (std::vector<sWrite>{{Threshold(), 8488672}}));
}

// A second limiter on the same store keeps the settings and writes them; with the
// force-defaults flag it starts from the defaults. The chain's reset (and 12) store, write and
// announce the defaults.
TEST_F(LimiterTest, RestartKeepsTheSettingsAndResetLoadsTheDefaults)
{
    Send(Limiter(), PARAMETER_BASE + cLimiter::THRESHOLD, Word(GainToUWORD(-1536)));
    Send(Limiter(), PARAMETER_BASE + cLimiter::BYPASS, Bytes({0}));
    qint64 const start = Limiter().Cells().FirstOffset();

    mDriver.reset();
    OpenStore(false);
    Written();
    Build();
    EXPECT_EQ(Limiter().Cells().FirstOffset(), start);
    EXPECT_EQ(Status(Limiter()), "01" "fa00" "2549" "6d5c" "00");
    EXPECT_EQ(Written(), (std::vector<sWrite>{{Threshold(), 4254400}, {Attack(), 268003424}, {Release(), 880000},
                                              {Bypass(), 0x10000000}}));

    mPage->ClearReceived();
    mDriver->Reset();
    Pump();
    EXPECT_EQ(Written(), DefaultWords());
    EXPECT_EQ(Announced(), (std::vector<tAnnounced>{{0, "8000"}, {1, "2549"}, {2, "6d5c"}, {3, "01"}}));

    Send(Limiter(), PARAMETER_BASE + cLimiter::RELEASE, Word(20000));
    Send(Limiter(), M_ALL_COPY_DEFAULT_TO_CURRENT_STORE);
    EXPECT_EQ(Announced(), (std::vector<tAnnounced>{{0, "8000"}, {1, "2549"}, {2, "6d5c"}, {3, "01"}}));

    Send(Limiter(), PARAMETER_BASE + cLimiter::RELEASE, Word(20000));
    mDriver.reset();
    OpenStore(false);
    Build(true);
    EXPECT_EQ(Status(Limiter()), "01" "0000" "2549" "6d5c" "01");
}

// The intermediate of a stereo pair links to the second limiter with sync, so the second
// limiter takes the first one's settings; a change from the application reaches both and is
// not sent back; the intermediate answers a new subscriber from its copies.
TEST_F(LimiterTest, TheIntermediateRelaysToBothLimitersOfAPair)
{
    std::unique_ptr<cLimiterDriver> second = Make("Limiter, Zone 04", ZONE + 1, false);
    Send(Limiter(), PARAMETER_BASE + cLimiter::THRESHOLD, Word(0x7A00));
    Send(Limiter(), PARAMETER_BASE + cLimiter::BYPASS, Bytes({0}));
    Send(*second->GetLimiter(), PARAMETER_BASE + cLimiter::ATTACK, Word(7000));

    cLimiterIntermediate intermediate("Limiter, ZoneChannel 03 - Intermediate", NAME, "Limiter, Zone 04");
    ASSERT_TRUE(PumpUntilLinked());
    cLimiter& right = *second->GetLimiter();
    EXPECT_EQ(right.GetThreshold(), -1536);
    EXPECT_FALSE(right.IsBypassed());
    EXPECT_EQ(right.GetAttack(), 9545);
    EXPECT_EQ(intermediate.GetThreshold(), 0x7A00);

    cRecordingNetObject application("Limiter Application", 4);
    for (UWORD n = 0; n < cLimiter::NUMBER_OF_PARAMETERS; ++n)
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Limiter, ZoneChannel 03 - Intermediate",
                                                                      UWORD(PARAMETER_BASE + n), "Limiter Application",
                                                                      UWORD(PARAMETER_BASE + n), true),
                                             false);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(application.Value(cLimiter::THRESHOLD), 0x7A00) << "answered from the copy";
    application.ClearReceived();

    application.Send(LOCAL_CONNECTION_ID, intermediate.GetHandle(), PARAMETER_BASE + cLimiter::RELEASE, Word(30000));
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(Limiter().GetRelease(), 30000);
    EXPECT_EQ(right.GetRelease(), 30000);
    EXPECT_TRUE(application.Received().isEmpty()) << "not sent back";

    Send(Limiter(), M_ALL_SET_CURRENT_STORE, Record(-1536, 9545, 30000, 1));
    EXPECT_TRUE(right.IsBypassed());
    ASSERT_EQ(application.ReceivedWithMethod(PARAMETER_BASE + cLimiter::BYPASS).size(), 1);
}

}  // namespace test_limiter
