// The gain-to-coefficient tables against their rule and their literal entries, the
// crossfade record's steps and ends, and the pan and balance laws.
#include "UnitFirmware/Core/Mixing/CoeffLookup.h"

#include "LogCapture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace test_coeff_lookup {

namespace {

// One table's shape: top is the gain of entry 0, scale the coefficient of 0 dB, and zeroIndex the
// entry holding it. Gains count 256 to the dB and entries lie 25.6 apart, so in table 0 the 0 dB
// entry is 6144 / 25.6 = 240.
struct sTableCase {
    int table;
    SWORD top;
    int entries;
    double scale;
    SLONG first;
    int zeroIndex;
    SLONG zero;
};
sTableCase const TABLES[] = {
    {0, 6144, 1520, 134217728.0, 0x7ECA9CD2, 240, 0x08000000},
    {1, 4608, 1460, 268435456.0, 0x7F17AF3B, 180, 0x10000000},
    {2, 1536, 1340, 1073741824.0, 0x7FB260B5, 60, 0x40000000},
};

// Unity comes back as 2^27, 2^28 or 2^30 depending on the table, so results of different tables
// cannot be compared without shifting.
SLONG Lookup(int table, GAIN gain)
{
    switch (table) {
    case 0: return COEFF_LOOKUP.GetCoeffS4d27(gain);
    case 1: return COEFF_LOOKUP.GetCoeffS3d24(gain, false);
    default: return COEFF_LOOKUP.GetCoeffS1d23(gain);
    }
}

TEST(CoeffLookup, EveryEntryFollowsTheRuleAndTheLiteralEntriesHold)
{
    for (auto const& c : TABLES) {
        auto const& t = COEFF_LOOKUP.Table(c.table);
        ASSERT_EQ(t.entries, c.entries) << c.table;
        EXPECT_EQ(t.span, -32768 - c.top) << c.table;
        EXPECT_EQ(t.values[0], c.first) << c.table;
        EXPECT_EQ(t.values[c.zeroIndex], c.zero) << c.table;
        EXPECT_EQ(t.GainOfEntry(t.entries - 1), -32742) << c.table;
        for (int i = 0; i < t.entries; ++i) {
            // Multiplying before dividing leaves one truncation, towards zero. Dividing the span
            // by the count first would give -25 instead of -25.6 and drift further with every
            // entry.
            SWORD const g = static_cast<SWORD>(c.top + (i * (-32768 - c.top)) / c.entries);
            ASSERT_EQ(t.values[i], static_cast<SLONG>(std::pow(10.0, g / 5120.0) * c.scale)) << c.table << " " << i;
        }
        // 0 dB, the top and anything above it, the bottom, and off.
        EXPECT_EQ(Lookup(c.table, 0), c.zero) << c.table;
        EXPECT_EQ(Lookup(c.table, c.top), c.first) << c.table;
        EXPECT_EQ(Lookup(c.table, 32767), c.first) << c.table;
        // The index of -32768 equals the entry count and is held to the last entry, which is small
        // but not zero. One step higher, -32767 is the off value and gives a true zero.
        EXPECT_EQ(Lookup(c.table, -32768), t.values[t.entries - 1]) << c.table;
        EXPECT_EQ(Lookup(c.table, -32767), 0) << c.table;
    }
    EXPECT_EQ(COEFF_LOOKUP.GetCoeffS4d27(7000), 0x7ECA9CD2);
    EXPECT_EQ(COEFF_LOOKUP.GetCoeffS3d24(0, true), -0x10000000);
}

TEST(CoeffLookup, EveryGainLooksUpTheEntryOfItsIndex)
{
    // The sweep: the index of a gain is trunc((gain - top) * count / range).
    for (auto const& c : TABLES) {
        auto const& t = COEFF_LOOKUP.Table(c.table);
        for (int g = -32768; g <= 32767; g += 7) {
            if (g == -32767)
                continue;
            // In table 0 a gain of -25 gives 9376880 / 38912, index 240, and -26 gives 9378400 /
            // 38912, index 241. Gains above the top give zero or a negative index, which the next
            // line holds to entry 0.
            long long const index = (static_cast<long long>(g) - c.top) * c.entries / (-32768 - c.top);
            SLONG const expected = index <= 0 ? t.values[0] : index >= c.entries ? t.values[c.entries - 1] : t.values[index];
            ASSERT_EQ(Lookup(c.table, GAIN(g)), expected) << c.table << " gain " << g;
        }
    }
}

struct sFadeCase {
    char const* what;
    GAIN from;
    GAIN to;
    UWORD frames;
    SWORD step;
    GAIN start;   // current gain once the fade is set up
};

// The step is the truncated difference per frame times four: from -72 dB to 0 dB over 50 frames,
// 18432 / 50 = 368, times 4 is 1472. Off counts as -18432 at either end of a fade. A quotient of
// zero still moves by one, or the fade would never end.
TEST(GainXFade, FadesStepFromTheirStartToExactlyTheirTarget)
{
    sFadeCase const cases[] = {
        {"off to 0 dB over 50 frames starts at -72 dB", GAIN_OFF, 0, 50, 1472, -18432},
        {"0 dB to off over 10 frames", 0, GAIN_OFF, 10, -4 * 1843, 0},
        {"a difference smaller than the length moves by one", 0, 20, 50, 1, 0},
        {"and down by one", 0, -20, 50, -1, 0},
        {"a huge step saturates", -18432, 32767, 1, 32767, -18432},
        {"off to the top over one frame does not wrap", GAIN_OFF, 32767, 1, 32767, -18432},
    };
    for (auto const& c : cases) {
        sGainXFade x;
        x.mCurrentGain = c.from;
        x.mTargetGain = c.from;
        x.mFadeLength = c.frames;
        EXPECT_TRUE(x.SetGain(c.to, true)) << c.what;
        EXPECT_EQ(x.mStep, c.step) << c.what;
        EXPECT_EQ(x.mCurrentGain, c.start) << c.what;
        int calls = 0;
        GAIN last = x.mCurrentGain;
        bool passedFloor = false;
        // The call limit turns a fade that never arrives into a failed comparison below instead of
        // a hanging test.
        while (x.IsFading() && calls < 100000) {
            x.RampGain();
            ++calls;
            if (c.to > c.from)
                ASSERT_GE(x.mCurrentGain, last) << c.what;
            else
                ASSERT_LE(x.mCurrentGain, last) << c.what;
            // 7372 is one step of the fade to off, so this wants a gain within one step of -72 dB.
            // Falling from 0 by 7372 twice gives -14744, which qualifies; a direct jump to off
            // does not.
            passedFloor = passedFloor || (x.mCurrentGain != GAIN_OFF && x.mCurrentGain <= -18432 + 7372);
            last = x.mCurrentGain;
        }
        EXPECT_EQ(x.mCurrentGain, c.to) << c.what;
        if (c.to == GAIN_OFF)
            EXPECT_TRUE(passedFloor) << c.what << ": the straight part runs down towards -72 dB before off";
    }
}

TEST(GainXFade, JumpsWithoutALengthOrWhenNotFadingAndComplainsOfNoLength)
{
    sGainXFade x;
    EXPECT_FALSE(x.SetGain(-512, true));
    EXPECT_EQ(x.mCurrentGain, -512);
    x.mFadeLength = 25;
    EXPECT_FALSE(x.SetGain(256, false));
    EXPECT_EQ(x.mCurrentGain, 256);
    // True means that a fade was asked for and a length was there, not that the gain is moving:
    // the step is 0 here.
    EXPECT_TRUE(x.SetGain(256, true));
    EXPECT_EQ(x.mStep, 0) << "already there";

    cLogCapture log;
    sGainXFade none;
    // The fields are set directly because SetGain jumps when there is no length and would not
    // leave a difference to divide by it.
    none.mCurrentGain = 0;
    none.mTargetGain = -256;
    none.CalculateFrameDelta();
    EXPECT_EQ(none.mStep, 0);
    EXPECT_EQ(none.mCurrentGain, 0);
    EXPECT_TRUE(log.HasError("No Crossfade time set"));
}

TEST(PanLookup, LawsGiveTheTablesAndMirrorThem)
{
    struct sCase {
        bool balance;
        UWORD position;
        GAIN first;
        GAIN second;
    } const cases[] = {
        {false, 0, 0, -32767},     {false, 37, -1024, -1024}, {false, 36, -1024, -1024}, {false, 74, -32767, 0},
        {false, 1, -5, -8914},     {true, 35, 0, 0},          {true, 39, 0, 0},          {true, 34, 0, -85},
        {true, 40, -85, 0},        {true, 0, 0, -32767},      {true, 74, -32767, 0},
    };
    for (auto const& c : cases) {
        // No case expects 1, so an output left unwritten fails the comparison.
        GAIN a = 1, b = 1;
        if (c.balance)
            cPanLookup::GetBalanceGains(a, b, c.position);
        else
            cPanLookup::GetPanGains(a, b, c.position);
        EXPECT_EQ(a, c.first) << c.balance << " " << c.position;
        EXPECT_EQ(b, c.second) << c.balance << " " << c.position;
    }
    cLogCapture log;
    GAIN a = 7, b = 9;
    // Positions run from 0 to 74, so 75 is the first one refused, and a refusal must leave both
    // outputs as the caller had them.
    cPanLookup::GetPanGains(a, b, 75);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 9);
    EXPECT_TRUE(log.HasError("Value Out of Range = 75"));
}

} // namespace

}  // namespace test_coeff_lookup
