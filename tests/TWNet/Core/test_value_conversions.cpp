// Wire forms of gains, frequencies, times and booleans, both ways.
#include "LogCapture.h"
#include "TWNet/Core/ValueConversions.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace test_value_conversions {

namespace {

// One row ties a wire word to its gain in 1/256 dB steps, offset by 0x8000: 0x7F00 is 32512, and
// 32512 - 32768 = -256, which is -1 dB.
struct sGainCase {
    UWORD word;
    SWORD gain;
    bool roundTrips;   // GainToUWORD(gain) gives the word back
};

TEST(ValueConversions, GainWordsBothWays)
{
    sGainCase const cases[] = {
        {0x8000, 0, true},            // 0 dB
        {0x0000, -32767, true},       // off
        {0x0001, -32767, false},      // second wire form of off; off is written as 0
        {0xFFFF, 32767, true},        // plus infinity
        {0x8001, 1, true},            // 1/256 dB
        {0x7FFF, -1, true},
        {0x7F00, -256, true},         // -1 dB
        {0x8100, 256, true},          // +1 dB
        {0x2000, -24576, true},       // -96 dB
        {0x0002, -32766, true},       // just above off
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(UWORDToGain(c.word), c.gain);
        if (c.roundTrips) {
            EXPECT_EQ(GainToUWORD(c.gain), c.word);
        }
    }
    // Off does not follow the offset rule, which would turn -32767 into word 1.
    EXPECT_EQ(GainToUWORD(-32767), 0);
    EXPECT_EQ(GainToUWORD(-32768), 0);   // below off is still off
    // Every word but 1 survives the trip.
    for (int w = 0; w <= 0xFFFF; ++w) {
        // The counter is an int because a 16-bit one would wrap after 0xFFFF and the loop would
        // never end.
        if (w != 1) {
            ASSERT_EQ(GainToUWORD(UWORDToGain(static_cast<UWORD>(w))), w);
        }
    }
}

// The scale is logarithmic from 4 Hz with 4608 steps to the octave, so 256 Hz, six octaves up, is
// 6 * 4608 = 27648.
struct sFreqCase {
    UWORD word;
    double hz;
};

TEST(ValueConversions, FrequencyWordsBothWays)
{
    sFreqCase const exact[] = {
        {0, 4.0}, {4608, 8.0}, {27648, 256.0}, {384 * 12 * 2, 16.0},
    };
    for (auto const& c : exact) {
        SCOPED_TRACE(c.word);
        EXPECT_DOUBLE_EQ(UWORDToFreq(c.word), c.hz);
        EXPECT_EQ(FreqToUWORD(c.hz), c.word);
    }
    // Truncated, not rounded.
    EXPECT_EQ(FreqToUWORD(1000.0), 36706);
    EXPECT_EQ(FreqToUWORD(20.0), 10699);
    // The exact value is about 56621.8, so this is the case that rounding would break; 1000 Hz and
    // 20 Hz both have fractions below one half.
    EXPECT_EQ(FreqToUWORD(20000.0), 56621);
    EXPECT_NEAR(UWORDToFreq(0xFFFF), 76400.0, 100.0);
    // A semitone is 384 steps.
    EXPECT_NEAR(UWORDToFreq(27648 + 384) / UWORDToFreq(27648), std::pow(2.0, 1.0 / 12.0), 1e-12);
    // Nearly every word comes back from its own frequency (truncation may lose one step).
    for (int w = 0; w <= 0xFFFF; w += 97) {
        // A word's frequency can come out a hair under the exact value, and truncation then drops
        // it to the word below.
        int back = FreqToUWORD(UWORDToFreq(static_cast<UWORD>(w)));
        ASSERT_TRUE(back == w || back == w - 1) << w << " -> " << back;
    }
}

TEST(ValueConversions, FrequenciesOffTheScaleAreHeldAtItsEnds)
{
    // Just under 4 Hz the formula gives about -1.7 steps, which must not wrap round to the top of
    // the range.
    EXPECT_EQ(FreqToUWORD(3.999), 0);
    EXPECT_EQ(FreqToUWORD(2.0), 0);
    EXPECT_EQ(FreqToUWORD(0.0), 0);
    EXPECT_EQ(FreqToUWORD(-10.0), 0);
    // NaN fails every ordered comparison, so range checks alone can let it through to the integer
    // conversion.
    EXPECT_EQ(FreqToUWORD(std::numeric_limits<double>::quiet_NaN()), 0);
    // 80000 Hz works out at about 65838 steps, past the last word.
    EXPECT_EQ(FreqToUWORD(80000.0), 0xFFFF);
    EXPECT_EQ(FreqToUWORD(1e300), 0xFFFF);
    EXPECT_EQ(FreqToUWORD(std::numeric_limits<double>::infinity()), 0xFFFF);
}

// Word 0 is exactly zero seconds and word 1 is one microsecond, so a time lies at 1 + 65536 / 11 *
// log10(seconds / 1e-6): one second is six decades up, about 35747.9.
struct sTimeCase {
    UWORD word;
    double seconds;
};

TEST(ValueConversions, TimeWordsBothWays)
{
    EXPECT_EQ(UWORDToTime(0), 0.0);
    EXPECT_EQ(TimeToUWORD(0.0), 0);
    EXPECT_DOUBLE_EQ(UWORDToTime(1), 0.000001);
    EXPECT_EQ(TimeToUWORD(0.000001), 1);
    EXPECT_EQ(TimeToUWORD(0.001), 17874);   // truncated
    EXPECT_NEAR(UWORDToTime(17874), 0.001, 0.001 * 0.0004);
    // A decade is 65536 / 11 steps.
    sTimeCase const decades[] = {{1, 1e-6}, {5959, 1e-5}, {11916, 1e-4}, {35748, 1.0}, {59579, 1e4}};
    for (auto const& c : decades) {
        SCOPED_TRACE(c.word);
        // One step is a ratio of about 1.00039, so the tolerance allows roughly one step.
        EXPECT_NEAR(UWORDToTime(c.word) / c.seconds, 1.0, 0.0004);
    }
    EXPECT_NEAR(std::log10(UWORDToTime(0xFFFF) / 1e-6), 11.0, 0.001);
    // Starts at 1 because word 0 lies outside the logarithmic scale.
    for (int w = 1; w <= 0xFFFF; w += 89) {
        int back = TimeToUWORD(UWORDToTime(static_cast<UWORD>(w)));
        ASSERT_TRUE(back == w || back == w - 1) << w << " -> " << back;
    }
}

TEST(ValueConversions, TimesOffTheScaleAreHeldAtItsEnds)
{
    // Anything between zero and one microsecond has no word of its own and becomes 0.
    EXPECT_EQ(TimeToUWORD(0.5e-6), 0);
    EXPECT_EQ(TimeToUWORD(0.999e-6), 0);
    EXPECT_EQ(TimeToUWORD(-1.0), 0);
    EXPECT_EQ(TimeToUWORD(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(TimeToUWORD(1e6), 0xFFFF);
    EXPECT_EQ(TimeToUWORD(std::numeric_limits<double>::infinity()), 0xFFFF);
}

TEST(ValueConversions, BooleanBytes)
{
    cLogCapture log;
    EXPECT_FALSE(UBYTEToBool(0));
    EXPECT_TRUE(UBYTEToBool(1));
    EXPECT_TRUE(log.Errors().isEmpty());
    EXPECT_EQ(BoolToUBYTE(true), 1);
    EXPECT_EQ(BoolToUBYTE(false), 0);

    struct {
        UBYTE b;
        char const* text;
    } const bad[] = {{2, "0x2"}, {0xFF, "0xFF"}, {0x80, "0x80"}};
    for (auto const& c : bad) {
        // Emptied for each value, so the count below covers one conversion only.
        log.Clear();
        // A bad byte still converts to true; the error is only logged.
        EXPECT_TRUE(UBYTEToBool(c.b));
        // Must stop the test on failure, since first() needs a non-empty list.
        ASSERT_EQ(log.Errors().size(), 1);
        EXPECT_TRUE(log.Errors().first().contains(
            QString("Bad conversion to boolean for UBYTE with value %1").arg(c.text)))
            << log.Errors().first().toStdString();
    }
}

} // namespace

}  // namespace test_value_conversions
