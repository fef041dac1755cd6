// The process-wide constant tables: the seams of the meter table, and the mic-pre lookup at
// and beyond the ends of its range.
#include "UnitFirmware/Core/ProcessorConstantTables.h"

#include "LogCapture.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace test_constant_tables {

TEST(ConstantTables, MeterLevelTodB)
{
    struct sCase {
        int level;
        SWORD dB;
    } const cases[] = {{0, -32767}, {1, -21551}, {62, -12397}, {100, -11362}, {1000, -6222}, {8192, -1531},
                       {16382, 14}, {16383, 14}};
    for (auto const& c : cases)
        EXPECT_EQ(gMeterTodBLookup[c.level], c.dB) << "level " << c.level;
    // The seams between the fixed part and the three polynomials are within 1 dB.
    for (int seam : {63, 511, 4095})
        EXPECT_LT(std::abs(gMeterTodBLookup[seam] - gMeterTodBLookup[seam - 1]), 256) << "seam " << seam;
    // Rising over the computed range, and near 20 log10 of the level throughout.
    for (int i = 64; i < 16383; ++i) {
        // Neighbours may fall by up to 8 units (about 0.03 dB), which leaves room for small ripple
        // in the fitted curve but not for a real dip. ASSERT ends the loop at the first bad level
        // instead of printing thousands of failures.
        ASSERT_GE(gMeterTodBLookup[i] + 8, gMeterTodBLookup[i - 1]) << i;
        double const exact = 20.0 * std::log10(i / 16384.0) * 256.0;
        ASSERT_NEAR(gMeterTodBLookup[i], exact, 256.0) << i;
    }
    // Out-of-range levels are held to the table.
    EXPECT_EQ(gMeterTodBLookup[-5], -32767);
    EXPECT_EQ(gMeterTodBLookup[20000], 14);
}

TEST(ConstantTables, MicPreLookupAndItsRange)
{
    cLogCapture log;
    // bytes is the record in memory order, as hex. In 7700e608 the last two bytes, e6 08, are the
    // trim with its low byte first, 0x08E6, which the Trim() checks below read again as a number.
    struct sCase {
        char const* what;
        int kind;
        int gain;   // 1/256 dB
        bool card7;
        char const* bytes;
    } const cases[] = {
        {"table B, 0 dB", 0, 0, false, "880000ff"},
        {"table B, 60 dB", 3, 60 * 256, false, "7700e608"},
        {"table B, 60.9 dB rounds down", 10, 60 * 256 + 230, false, "7700e608"},
        {"table B above the table is held at 60 dB", 1, 80 * 256, false, "7700e608"},
        {"table B below 0 dB is held at 0 dB", 2, -12 * 256, false, "880000ff"},
        {"table B at the largest gain word", 8, 32767, false, "7700e608"},
        {"table B at the smallest gain word", 7, -32768, false, "880000ff"},
        {"table A, 5 dB", 4, 5 * 256, false, "000000fe"},
        {"table A, 60 dB", 11, 60 * 256, false, "a8820000"},
        {"table A above the table", 6, 90 * 256, false, "a8820000"},
        {"kind 9", 9, 20 * 256, false, "00000000"},
        {"card type 7", 0, 20 * 256, true, "00000000"},
        {"card type 7, kind 3 keeps its record", 3, 0, true, "880000ff"},
        {"card type 7, table A unaffected", 5, 7 * 256, true, "40120000"},
        {"unknown kind", 12, 20 * 256, false, "00000000"},
    };
    for (auto const& c : cases) {
        sMicPreLookup const r = GetMicPreLookup(c.kind, GAIN(c.gain), c.card7);
        // Comparing raw memory pins the field order and byte order of the record as well as its
        // values, so reordering its fields breaks these cases.
        QByteArray const got(reinterpret_cast<char const*>(&r), 4);
        EXPECT_EQ(got.toHex().toStdString(), c.bytes) << c.what;
    }
    EXPECT_EQ(GetMicPreLookup(3, GAIN(60 * 256)).Trim(), 0x08E6);   // +8.9 dB
    EXPECT_EQ(GetMicPreLookup(3, 0).Trim(), -256);                   // -1 dB
    // Kind 12 is looked up once, by the last case, so a count of one also shows that a single
    // lookup logs a single error.
    EXPECT_EQ(log.ErrorCount("Unhandled Device in GetMicPreLookup 12"), 1);
}

TEST(ConstantTables, GraphicEQConstants)
{
    auto const& c = g28BandGraphicEQBiquadCalculationConsts;
    double const pi = 3.14159265358979323846;
    double const f = 1000.0;
    double const w = 2 * pi * f;
    // At 1 kHz d is 1 + 0.00506 - 0.00279 = 1.00227, so dividing by it lowers w from about 6283.2
    // to 6269.0. Index 15 must stay the 1 kHz band for these expectations to hold.
    double const d = 1 + 5.06e-6 * f - 2.79e-9 * f * f;
    EXPECT_DOUBLE_EQ(c.w[15], w);
    EXPECT_DOUBLE_EQ(c.wOverQd[15], w / (4.318 * d));
    EXPECT_DOUBLE_EQ(c.wOverd[15], w / d);
    EXPECT_DOUBLE_EQ(c.wOverQdScaled[15], w / (4.318 * d) / 0.401520018);
    // Prewarping for a 96 kHz rate: tan(0.032725) is about 0.032737, giving roughly 191,931, just
    // under 2 * 96000.
    EXPECT_DOUBLE_EQ(c.wPrewarped[15], w / std::tan(pi * f / 96000));

    auto const& e = gGraphicEQBandErrorApproximationConsts;
    EXPECT_FLOAT_EQ(e.leading[0], 0.177f);
    EXPECT_FLOAT_EQ(e.table1[0], 0.0f);
    // The six terms add up to about 0.79481; the sum is rounded to float once, at the end, and
    // EXPECT_FLOAT_EQ absorbs differences in the last few bits.
    EXPECT_FLOAT_EQ(e.table1[8], float(0.7751 + 0.04032 - 0.02241 + 0.00184 - 3.889e-5 - 5.447e-7));
    EXPECT_FLOAT_EQ(e.middle[3], -0.0007f);
    EXPECT_FLOAT_EQ(e.trailing[1], -0.00013f);

    cLogCapture log;
    // Left unset on purpose of the check: 31 bands must log an error, and the contents of other
    // are not read afterwards.
    sGraphicEQBiquadCalculationConsts other;
    BuildGraphicEQBiquadCalculationConsts(other, 31);
    EXPECT_TRUE(log.HasError("Unhandled number of bands (31)"));
}

}  // namespace test_constant_tables
