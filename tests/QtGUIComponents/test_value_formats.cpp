// Value formats: word -> value text and units for every type, with the boundaries of the time
// law, the frequency helpers and the preset formats.
#include "QtGUIComponents/TWCCFormat.h"

#include <gtest/gtest.h>

namespace test_value_formats {

namespace
{
using F = cTWCCFormat;

// Checks how a 16-bit word becomes a value text and a unit text. One table of words covers the
// types, mostly at places where the text changes from one word to the next, and each row goes
// through the static cTWCCFormat::InterpretValue() and through a format object, which must agree.
// The helpers for frequencies, gains and rounding follow with tables of their own, since their
// rounding differs from the word laws. The last test checks the global presets and which settings
// a format object keeps between calls.
struct sCase {
    // Selects the law and the unit. The last row casts 40, a number outside the enumeration, to
    // show that it falls back to the plain word without units.
    F::eTWCCType type;
    // Held as a plain int and cast to the enumeration at the call. Time and frequency rows choose
    // their own places: TIME_SEC with 3 places still gives "1.00".
    int places;
    // Removes the space before the unit, so " dB" becomes "dB"; the value text stays as it is.
    bool compress;
    // For gains 0x8000 is zero and 256 steps make 1 dB: 0x7F80 is 128 below, so -128 / 256 = -0.5.
    // With 0 places that is cut to "0", without a minus sign. Inverted times count down from
    // 0xFFFF: word 47661 reads like 65535 - 47661 = 17874, which is "1.00" ms, and one word more
    // already gives "999" µs.
    UWORD word;
    // Matters in the padded gain rows, where it is added to the word's offset before the division
    // by 256: 0x8000 with 1.0 gives 1 / 256 = "0.0039", and with 256.0 gives "1.00". The other
    // rows pass 1.0. Word 0 shows "-127" for this type, the same as word 1, and not "-Inf".
    double exponent;
    // Frequency places follow from the value before rounding: word 21398 is about 99.99 Hz, still
    // in the range with one place, and so reads "100.0", while 21399 is just above 100 and reads
    // "100".
    char const* value;
    // Stored as UTF-8 because of the µ and ° signs, so it has to be read with fromUtf8().
    char const* units;
};

// Lets a failed check print its row. std::hex stays set on a stream, so the switch back to
// std::dec keeps later numbers decimal.
std::ostream& operator<<(std::ostream& os, sCase const& c)
{
    return os << "type " << c.type << " places " << c.places << (c.compress ? " compressed" : "") << " word 0x"
              << std::hex << c.word << std::dec << " exponent " << c.exponent;
}

// clang-format off
sCase const CASES[] = {
    // Gains: offset binary, cut toward zero, "-Inf" for the word 0.
    {F::GAIN_OFFSET_DB, 1, false, 0x8000, 1.0, "0.0", " dB"},
    {F::GAIN_OFFSET_DB, 1, false, 0x7F80, 1.0, "-0.5", " dB"},
    {F::GAIN_OFFSET_DB, 1, false, 0x0000, 1.0, "-Inf", " dB"},
    {F::GAIN_OFFSET_DB, 1, true, 0x8000, 1.0, "0.0", "dB"},
    {F::GAIN_OFFSET_DB, 1, true, 0x0000, 1.0, "-Inf", "dB"},
    {F::GAIN_OFFSET_DB, 0, false, 0x7F80, 1.0, "0", " dB"},
    {F::GAIN_OFFSET_DB, 0, false, 0x8180, 1.0, "1", " dB"},
    {F::GAIN_OFFSET_DB, 2, false, 0xFFFF, 1.0, "127.99", " dB"},
    {F::GAIN_OFFSET_DB, 1, false, 0x0001, 1.0, "-127.9", " dB"},
    {F::GAIN_OFFSET_DB, 6, false, 0x8080, 1.0, "0.500000", " dB"},
    {F::GAIN_OFFSET_DB_FORCE_ZERO, 1, false, 0x7FCD, 1.0, "0.0", " dB"},
    {F::GAIN_OFFSET_DB_FORCE_ZERO, 1, false, 0x8033, 1.0, "0.0", " dB"},
    {F::GAIN_OFFSET_DB_FORCE_ZERO, 1, false, 0x8034, 1.0, "0.2", " dB"},
    {F::GAIN_OFFSET_DB_FORCE_ZERO, 1, false, 0x7FCC, 1.0, "-0.2", " dB"},
    {F::GAIN_OFFSET_DB_FORCE_ZERO, 1, false, 0x0000, 1.0, "-Inf", " dB"},
    {F::GAIN_OFFSET_DB_NO_UNITS, 1, false, 0x0000, 1.0, "-Inf", ""},
    {F::GAIN_OFFSET_DB_NO_UNITS, 1, false, 0x8100, 1.0, "1.0", ""},
    {F::GAIN_OFFSET_DB_SUB_40, 1, false, 0x0000, 1.0, "<-40", " dB"},
    {F::GAIN_OFFSET_DB_SUB_40, 1, false, 0x0001, 1.0, "-127.9", " dB"},
    {F::PADDED_GAIN_OFFSET_DB, 0, false, 0x0000, 0.0, "-127", " dB"},
    {F::PADDED_GAIN_OFFSET_DB, 0, false, 0x0001, 0.0, "-127", " dB"},
    {F::PADDED_GAIN_OFFSET_DB, 4, false, 0x8000, 1.0, "0.0039", " dB"},
    {F::PADDED_GAIN_OFFSET_DB, 2, false, 0x8000, 256.0, "1.00", " dB"},
    // Time law: unit and places chosen by word, at the decades of the law.
    {F::TIME_SEC, 0, false, 0, 1.0, "0.00", " µs"},
    {F::TIME_SEC, 0, false, 1, 1.0, "1.00", " µs"},
    {F::TIME_SEC, 0, false, 5957, 1.0, "9.99", " µs"},
    {F::TIME_SEC, 0, false, 5958, 1.0, "10.0", " µs"},
    {F::TIME_SEC, 0, false, 11915, 1.0, "99.9", " µs"},
    {F::TIME_SEC, 0, false, 11916, 1.0, "100", " µs"},
    {F::TIME_SEC, 0, false, 17873, 1.0, "999", " µs"},
    {F::TIME_SEC, 0, false, 17874, 1.0, "1.00", " ms"},
    {F::TIME_SEC, 0, false, 23831, 1.0, "10.00", " ms"},
    {F::TIME_SEC, 0, false, 23832, 1.0, "10.0", " ms"},
    {F::TIME_SEC, 0, false, 29789, 1.0, "100.0", " ms"},
    {F::TIME_SEC, 0, false, 29790, 1.0, "100", " ms"},
    {F::TIME_SEC, 0, false, 35746, 1.0, "999", " ms"},
    {F::TIME_SEC, 0, false, 35747, 1.0, "1.00", " s"},
    {F::TIME_SEC, 0, false, 41704, 1.0, "9.99", " s"},
    {F::TIME_SEC, 0, false, 41705, 1.0, "10.0", " s"},
    {F::TIME_SEC, 0, false, 47662, 1.0, "99.9", " s"},
    {F::TIME_SEC, 0, false, 47663, 1.0, "100", " s"},
    {F::TIME_SEC, 0, false, 0xFFFF, 1.0, "99923", " s"},
    {F::TIME_SEC, 3, true, 17874, 1.0, "1.00", "ms"},
    {F::TIME_SEC_INVERTED, 0, false, 0xFFFF, 1.0, "0.00", " µs"},
    {F::TIME_SEC_INVERTED, 0, false, 0x0000, 1.0, "99923", " s"},
    {F::TIME_SEC_INVERTED, 0, false, 47661, 1.0, "1.00", " ms"},
    {F::TIME_SEC_INVERTED, 0, false, 47662, 1.0, "999", " µs"},
    {F::TIME_SEC_INVERTED, 0, false, 29788, 1.0, "1.00", " s"},
    {F::TIME_SEC_INVERTED, 0, false, 29789, 1.0, "999", " ms"},
    {F::TIME_SEC_DOUBLED, 0, false, 0, 1.0, "0.00", " µs"},
    {F::TIME_SEC_DOUBLED, 0, false, 1, 1.0, "2.00", " µs"},
    {F::TIME_SEC_DOUBLED, 0, false, 4164, 1.0, "9.99", " µs"},
    {F::TIME_SEC_DOUBLED, 0, false, 4165, 1.0, "10.0", " µs"},
    {F::TIME_SEC_DOUBLED, 0, false, 16079, 1.0, "999", " µs"},
    {F::TIME_SEC_DOUBLED, 0, false, 16080, 1.0, "1.00", " ms"},
    {F::TIME_SEC_DOUBLED, 0, false, 33953, 1.0, "999", " ms"},
    {F::TIME_SEC_DOUBLED, 0, false, 33954, 1.0, "1.00", " s"},
    {F::TIME_SEC_DOUBLED, 0, false, 0xFFFF, 1.0, "199845", " s"},
    // Frequencies: 4 Hz at word 0, 4608 words an octave.
    {F::FREQ_HZ, 0, false, 0, 1.0, "4.0", " Hz"},
    {F::FREQ_HZ, 0, false, 21398, 1.0, "100.0", " Hz"},
    {F::FREQ_HZ, 0, false, 21399, 1.0, "100", " Hz"},
    {F::FREQ_HZ, 0, false, 36708, 1.0, "1.00", " kHz"},
    {F::FREQ_HZ, 0, true, 0xFFFF, 1.0, "76.44", "kHz"},
    {F::FREQ_HZ_COMPACT, 0, true, 0xFFFF, 1.0, "76.4", "k"},
    {F::FREQ_HZ_COMPACT, 0, false, 36708, 1.0, "1.0", " k"},
    {F::FREQ_HZ_COMPACT, 0, true, 0, 1.0, "4.0", "Hz"},
    // Samples, temperatures, fixed divisors, offsets, hexadecimal, percentages.
    {F::DELAY_TIME_SAMPLES, 2, false, 480, 1.0, "480", " S"},
    {F::TEMP_C, 0, false, 0x9900, 1.0, "25", " °C"},
    {F::TEMP_C, 1, false, 0x7F80, 1.0, "-0.5", " °C"},
    {F::TEMP_F, 0, false, 0x9900, 1.0, "77", " °F"},
    {F::TEMP_F, 1, true, 0x8000, 1.0, "32.0", "°F"},
    {F::DOUBLED_VALUE, 0, false, 0xFFFF, 1.0, "131070", ""},
    {F::TIME_8_DOT_8_SECONDS, 1, false, 0x0180, 1.0, "1.5", " s"},
    {F::TIME_8_DOT_8_SECONDS, 1, false, 0x01FF, 1.0, "1.9", " s"},
    {F::RAW_DIVIDED_10, 1, false, 1234, 1.0, "123.4", ""},
    {F::RAW_DIVIDED_100, 2, false, 1234, 1.0, "12.34", ""},
    {F::RAW_DIVIDED_1000, 3, false, 1234, 1.0, "1.234", ""},
    {F::RAW_DIVIDED_10000, 4, false, 1234, 1.0, "0.1234", ""},
    {F::RAW_PLUS_1, 0, false, 0xFFFF, 1.0, "65536", ""},
    {F::RAW_OFFSET, 0, false, 0x0000, 1.0, "-32768", ""},
    {F::RAW_OFFSET, 0, false, 0x8000, 1.0, "0", ""},
    {F::RAW_OFFSET_DIVIDED_10, 1, false, 0x7FF6, 1.0, "-1.0", ""},
    {F::RAW_OFFSET_DIVIDED_100, 2, false, 0x8064, 1.0, "1.00", ""},
    {F::RAW_HEX, 0, false, 0x0ABC, 1.0, "0x0abc", ""},
    {F::RAW_HEX, 0, false, 0xFFFF, 1.0, "0xffff", ""},
    {F::RAW_HEX_SHIFTED_1, 0, false, 0x0ABC, 1.0, "0x0abc0", ""},
    {F::PERCENTAGE, 0, false, 50, 1.0, "50", "%"},
    {F::PERCENTAGE, 0, true, 50, 1.0, "50", "%"},
    // Plain words: no units, also for a type number outside the enumeration.
    {F::NO_UNITS, 2, false, 1234, 1.0, "1234", ""},
    {F::DONT_INTERPRET, 0, false, 0xFFFF, 1.0, "65535", ""},
    {F::DERIVED_TYPE, 0, false, 7, 1.0, "7", ""},
    {static_cast<F::eTWCCType>(40), 0, false, 1234, 1.0, "1234", ""},
};
// clang-format on
} // namespace

TEST(ValueFormats, WordToValueTextAndUnits)
{
    for (sCase const& c : CASES) {
        // The two casts are needed because the row stores places as an int, also for counts such
        // as 6 that are tried on purpose.
        cValueUnitStrings const s = cTWCCFormat::InterpretValue(
            c.word, c.exponent, c.type, static_cast<F::eTWCCTypeDecimalPlaces>(c.places), c.compress);
        EXPECT_EQ(s.value, QString::fromUtf8(c.value)) << c;
        EXPECT_EQ(s.units, QString::fromUtf8(c.units)) << c;

        // A format object with the same settings gives the same texts.
        cTWCCFormat format(c.type, static_cast<F::eTWCCTypeDecimalPlaces>(c.places), c.compress);
        // Compared with the static result and not with the table: if only this pair fails, the two
        // ways of calling have drifted apart, and the law itself is right.
        EXPECT_EQ(format.interpretValue(c.word, c.exponent), s.value) << c;
        EXPECT_EQ(format.interpretUnits(c.word, c.exponent), s.units) << c;
    }
}

TEST(ValueFormats, FrequencyAndGainHelpers)
{
    using namespace TWCCValueInterpreter;
    // The compact form keeps one place, so 1.25 rounds up to "1.3", while the full form below
    // keeps two and shows "1.25".
    cValueUnitStrings const compact = GetCompactFrequencyStrings(1250.0, true);
    EXPECT_EQ(compact.value, "1.3");
    EXPECT_EQ(compact.units, "k");
    cValueUnitStrings const full = GetFrequencyStrings(1250.0, false);
    EXPECT_EQ(full.value, "1.25");
    EXPECT_EQ(full.units, " kHz");

    struct {
        // Here the value is rounded before the places are chosen: 99.96 becomes "100" and not
        // "100.0", while 99.94 stays "99.9". The full form shows three digits, as in "1.23k" and
        // "12.3".
        double hertz;
        // Compact drops the decimals of the kilohertz value, so 1234 Hz gives "1k" instead of
        // "1.23k".
        bool compact;
        char const* text;
    } const frequencies[] = {
        {99.96, false, "100"}, {99.94, false, "99.9"}, {1234.0, false, "1.23k"}, {1234.0, true, "1k"},
        {99.96, true, "100"},  {150.4, false, "150"},  {12.25, false, "12.3"},
    };
    for (auto const& f : frequencies)
        EXPECT_EQ(GetFrequencyString(f.hertz, f.compact), f.text) << f.hertz << (f.compact ? " compact" : "");

    struct {
        // Same offset law as the gain types, then multiplied by the scale: 0x8600 is 0x600 / 256 =
        // 6 above zero, and 12 at scale 2. Positive values get a plus sign and zero gets none.
        // Word 0 gives the plain number -128 here, not "-Inf".
        UWORD word;
        float scale;
        char const* text;
    } const gains[] = {
        {0x8600, 1.0f, "+6"}, {0x8000, 1.0f, "0"}, {0x7A00, 1.0f, "-6"}, {0x8600, 2.0f, "+12"}, {0x0000, 1.0f, "-128"},
    };
    for (auto const& g : gains)
        EXPECT_EQ(GetOffsetGainString(g.word, g.scale), g.text) << std::hex << g.word;

    // 0.25 is exact in binary and so a true tie; ties go away from zero on both sides, giving -0.3
    // and 0.3.
    EXPECT_DOUBLE_EQ(RoundAndTruncate(cTWCCFormat::ONE_DECIMAL_PLACE, -0.25), -0.3);
    EXPECT_DOUBLE_EQ(RoundAndTruncate(cTWCCFormat::ONE_DECIMAL_PLACE, 0.25), 0.3);
    // Truncation goes toward zero, so -0.29 becomes -0.2 and not -0.3.
    EXPECT_DOUBLE_EQ(Truncate(cTWCCFormat::ONE_DECIMAL_PLACE, -0.29), -0.2);
    // With 5 for the places the value comes back unchanged; cutting it to five places would have
    // given 0.12345.
    EXPECT_DOUBLE_EQ(Truncate(static_cast<cTWCCFormat::eTWCCTypeDecimalPlaces>(5), 0.123456), 0.123456);
}

TEST(ValueFormats, PresetsAndFormatObject)
{
    struct {
        // Points at the global preset object itself, so the getters are checked on the very
        // objects other code uses.
        cTWCCFormat const* format;
        F::eTWCCType type;
        int places;
        bool compress;
    } const presets[] = {
        {&gTWCCFormatNoUnits, F::NO_UNITS, 0, false},
        {&gTWCCFormatGainOffsetdB1DPCompressed, F::GAIN_OFFSET_DB, 1, true},
        {&gTWCCFormatFreqHzCompactCompressed, F::FREQ_HZ_COMPACT, 0, true},
        {&gTWCCFormatDelayTimeSamples2DP, F::DELAY_TIME_SAMPLES, 2, false},
        {&gTWCCFormatRawDivided10000, F::RAW_DIVIDED_10000, 4, false},
        {&gTWCCFormatPercentage, F::PERCENTAGE, 0, false},
    };
    for (auto const& p : presets) {
        EXPECT_EQ(p.format->twCCType(), p.type);
        EXPECT_EQ(p.format->decimalPlaces(), p.places);
        EXPECT_EQ(p.format->compressUnits(), p.compress);
    }

    // The result's two texts read as properties too.
    cValueUnitStrings const strings = cTWCCFormat::InterpretValue(0x8000, 1.0, F::GAIN_OFFSET_DB,
                                                                  F::ONE_DECIMAL_PLACE, false);
    EXPECT_EQ(strings.property("value").toString(), "0.0");
    EXPECT_EQ(strings.property("units").toString(), " dB");

    // A default format shows the plain word; the three-argument forms take the type given.
    cTWCCFormat format;
    EXPECT_EQ(format.interpretValue(0x8000), "32768");
    EXPECT_EQ(format.interpretUnits(0x8000), "");
    // The three-argument calls below take the type from the argument but the places from the
    // object. Without this line's one place, 0x7F80 could not show as "-0.5"; the table has "0"
    // for the same word with 0 places.
    format.setDecimalPlaces(F::ONE_DECIMAL_PLACE);
    EXPECT_EQ(format.interpretValue(0x7F80, 1.0, F::GAIN_OFFSET_DB), "-0.5");
    // The space before the unit shows that a default format does not compress units.
    EXPECT_EQ(format.interpretUnits(0x7F80, 1.0, F::GAIN_OFFSET_DB), " dB");
}

}  // namespace test_value_formats
