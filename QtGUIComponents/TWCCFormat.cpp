/*
 * Turns a 16-bit word into a value text and a units text, steered by a type, a number of decimal
 * places and a switch that drops the space before the unit. The member overloads end in the static
 * InterpretValue, which picks a formula by type and passes time words to TimeStrings and
 * frequencies to the helpers in TWCCValueInterpreter. Gains and temperatures are cut toward zero,
 * while times and frequencies are rounded and choose their own places. No conversion keeps a
 * result for the next one; the presets at the end only bundle settings.
 */
#include "QtGUIComponents/TWCCFormat.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdint>

namespace
{
// The units property is declared under its alias name; the meta-type system must know it.
int const QSTRINGTR_TYPE_ID = qRegisterMetaType<QString>("QStringTr");

using eType = cTWCCFormat::eTWCCType;
using ePlaces = cTWCCFormat::eTWCCTypeDecimalPlaces;

QString Tr(char const* text, char const* comment = nullptr)
{
    // The lookup runs on each call, so a newly installed translator shows in the next conversion.
    // Context, text and comment together form the key: changing one of them detaches the existing
    // translations.
    return QCoreApplication::translate("cValueInterpreterUnitsTr", text, comment);
}

QString DecibelUnits() { return Tr("dB", "Units: Decibels"); }

// Fixed notation with exactly the given places.
QString Fixed(double x, int places) { return QString::number(x, 'f', places); }

// There is no range check here: places must be 0 to 4, which both callers test first.
double PowerOfTen(int places)
{
    static double const powers[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
    return powers[places];
}

// Gain of an offset-binary word in dB: the word with its top bit inverted, in 1/256 dB.
double GaindB(UWORD word) { return static_cast<SWORD>(static_cast<UWORD>(word ^ 0x8000)) / 256.0; }

// The time law of the three time types. The boundaries are words, chosen at the decades of
// the law, so that a time just below a decade already shows in the next unit.
struct sTimeRow {
    // Seconds when the word is at or past the first boundary, milliseconds at or past the
    // second, microseconds otherwise; in each unit the places step down at two more words.
    UWORD secondsFrom, secondsTwoPlacesTo, secondsOnePlaceTo;
    UWORD msFrom, msTwoPlacesTo, msOnePlaceTo;
    UWORD usTwoPlacesTo, usOnePlaceTo;
};

// A decade of the law spans 65536 / 11, about 5958 words. The word 0x8BA3 (35747) gives 10^(35746
// * 11 / 65536) µs, about 0.9997 s, which two places already show as 1.00 s.
constexpr sTimeRow TIME_SEC_ROW = {0x8BA3, 0xA2E8, 0xBA2E, 0x45D2, 0x5D17, 0x745D, 0x1745, 0x2E8B};
// Doubling the time reaches each decade log10(2) of a decade earlier, so these boundaries lie 1793
// or 1794 words below those of the plain row. A change to the law must be carried into both rows.
constexpr sTimeRow TIME_SEC_DOUBLED_ROW = {0x84A2, 0x9BE7, 0xB32D, 0x3ED0, 0x5615, 0x6D5B, 0x1044, 0x278A};

// Keeps three significant digits around a decade; both boundaries are inclusive. In microseconds
// 0x1745 still has two places (9.99), and 0x1746, about 9.997, drops to one and shows 10.0 instead
// of 10.00.
int PlacesFromWord(UWORD word, UWORD twoPlacesTo, UWORD onePlaceTo)
{
    if (word <= twoPlacesTo)
        return 2;
    if (word <= onePlaceTo)
        return 1;
    return 0;
}

// Works on the word w throughout: it yields the time in microseconds, the unit and the places. The
// caller's decimal places are not passed in, so they have no effect on times.
cValueUnitStrings TimeStrings(UWORD word, eType type, QString const& separator)
{
    // The complement turns 0xFFFF into 0, the zero time, and 0 into 0xFFFF, the longest one.
    UWORD const w = (type == cTWCCFormat::TIME_SEC_INVERTED) ? static_cast<UWORD>(0xFFFF - word) : word;
    double microseconds = 0.0;
    // The word 0 means exactly no time and shows as 0.00 µs; the law itself would give slightly
    // less than 1 µs. The word 1 is 10^0 = 1 µs, and 65536 words would cover eleven decades.
    if (w != 0) {
        microseconds = std::pow(10.0, (w - 1) * 11.0 / 65536.0);
        if (type == cTWCCFormat::TIME_SEC_DOUBLED)
            microseconds *= 2.0;
    }
    // The inverted law is the plain law of the complement, boundaries included.
    sTimeRow const& row = (type == cTWCCFormat::TIME_SEC_DOUBLED) ? TIME_SEC_DOUBLED_ROW : TIME_SEC_ROW;
    // The scale of 1 stands for the microsecond branch, which does not set it.
    double scale = 1.0;
    int places = 2;
    QString unit;
    if (w >= row.secondsFrom) {
        scale = 1e-6;
        places = PlacesFromWord(w, row.secondsTwoPlacesTo, row.secondsOnePlaceTo);
        unit = Tr("s", "Units: seconds");
    } else if (w >= row.msFrom) {
        scale = 1e-3;
        places = PlacesFromWord(w, row.msTwoPlacesTo, row.msOnePlaceTo);
        unit = Tr("ms", "Units: milliseconds");
    } else {
        places = PlacesFromWord(w, row.usTwoPlacesTo, row.usOnePlaceTo);
        unit = Tr("µs", "Units: microseconds");
    }
    // Rounding comes before formatting, so that halves go away from zero and Fixed only prints the
    // digits already settled.
    double const shown = TWCCValueInterpreter::RoundAndTruncate(static_cast<ePlaces>(places), microseconds * scale);
    return cValueUnitStrings(Fixed(shown, places), separator + unit);
}
} // namespace

// ---------------------------------------------------------------------------------------------

namespace TWCCValueInterpreter
{
double RoundAndTruncate(ePlaces places, double x)
{
    // Any other number of places would index outside the table of powers, so x passes through
    // unrounded.
    if (places < 0 || places > 4)
        return x;
    double const f = PowerOfTen(places);
    double const scaled = x * f;
    // Adding or subtracting the half by sign keeps the rounding symmetric: -1.25 at one place
    // becomes -12.5, then -13, then -1.3.
    double const rounded = scaled >= 0.0 ? std::floor(scaled + 0.5) : std::ceil(scaled - 0.5);
    // Going through an integer also removes a negative zero: -0.04 at one place ends as plain 0.
    // The scaled value has to fit into 64 bits.
    return static_cast<double>(static_cast<int64_t>(rounded)) / f;
}

double Truncate(ePlaces places, double x)
{
    if (places < 0 || places > 4)
        return x;
    double const f = PowerOfTen(places);
    // The integer cast does the cutting: -0.75 at one place becomes -7.5, then -7, then -0.7.
    return static_cast<double>(static_cast<int64_t>(x * f)) / f;
}

// The band is chosen from the unrounded frequency: two places in kHz, none from 100 Hz, one below
// that. So 1250 gives 1.25 and kHz, 440 gives 440 and Hz, and 50 gives 50.0 and Hz.
cValueUnitStrings GetFrequencyStrings(double hertz, bool compress)
{
    QString const s = compress ? QString() : QStringLiteral(" ");
    if (hertz >= 1000.0)
        return cValueUnitStrings(Fixed(RoundAndTruncate(cTWCCFormat::TWO_DECIMAL_PLACES, hertz / 1000.0), 2),
                                 s + Tr("kHz", "Units: kilohertz"));
    if (hertz >= 100.0)
        return cValueUnitStrings(Fixed(RoundAndTruncate(cTWCCFormat::NO_DECIMAL_PLACES, hertz), 0),
                                 s + Tr("Hz", "Units: Hertz"));
    return cValueUnitStrings(Fixed(RoundAndTruncate(cTWCCFormat::ONE_DECIMAL_PLACE, hertz), 1),
                             s + Tr("Hz", "Units: Hertz"));
}

cValueUnitStrings GetCompactFrequencyStrings(double hertz, bool compress)
{
    // Below 1000 Hz both forms agree, so only the kilohertz case differs: one place and the short
    // unit, 1250 becoming 1.3 and k.
    if (hertz < 1000.0)
        return GetFrequencyStrings(hertz, compress);
    QString const s = compress ? QString() : QStringLiteral(" ");
    return cValueUnitStrings(Fixed(RoundAndTruncate(cTWCCFormat::ONE_DECIMAL_PLACE, hertz / 1000.0), 1),
                             s + Tr("k", "Units: kilohertz"));
}

QString GetFrequencyString(double hertz, bool compact)
{
    if (hertz >= 1000.0) {
        int const places = compact ? 0 : 2;
        return QStringLiteral("%1k").arg(
            Fixed(RoundAndTruncate(static_cast<ePlaces>(places), hertz / 1000.0), places));
    }
    // From 99.95 on, rounding to one place would give 100.0, so the switch to whole numbers starts
    // there and the text reads 100. The compact form has no places on either side of its limit.
    if (hertz >= (compact ? 100.0 : 99.95))
        return Fixed(RoundAndTruncate(cTWCCFormat::NO_DECIMAL_PLACES, hertz), 0);
    int const places = compact ? 0 : 1;
    return Fixed(RoundAndTruncate(static_cast<ePlaces>(places), hertz), places);
}

QString GetOffsetGainString(UWORD value, float scale)
{
    float const g = static_cast<float>(scale * GaindB(value == 0 ? UWORD(1) : value));
    QString const text = Fixed(g, 0);
    // Only the plus sign has to be added, since a negative number brings its own minus. The word
    // 0x8600 is 1536 / 256 = 6 dB and gives +6 at scale 1.
    return g > 0.0f ? QStringLiteral("+%1").arg(text) : text;
}
} // namespace TWCCValueInterpreter

// ---------------------------------------------------------------------------------------------

cTWCCFormat::cTWCCFormat(QObject* parent) : QObject(parent) {}

// The format gets no parent, so whoever creates it owns it; this is the form the presets below
// use.
cTWCCFormat::cTWCCFormat(eTWCCType type, eTWCCTypeDecimalPlaces places, bool compressUnits)
    : QObject(nullptr), mType(type), mDecimalPlaces(places), mCompressUnits(compressUnits)
{
}

// The two-argument text methods go through this virtual, so an override in a subclass changes
// their texts too.
cValueUnitStrings cTWCCFormat::InterpretValue(UWORD Value, double Exponent) const
{
    return InterpretValue(Value, Exponent, mType, mDecimalPlaces, mCompressUnits);
}

// Calls the static conversion directly, because the type comes from the caller. An override of the
// virtual InterpretValue is therefore not consulted here, nor in the matching units method.
QString cTWCCFormat::interpretValue(unsigned short Value, double Exponent, eTWCCType Type) const
{
    return InterpretValue(Value, Exponent, Type, mDecimalPlaces, mCompressUnits).value;
}

QString cTWCCFormat::interpretUnits(unsigned short Value, double Exponent, eTWCCType Type) const
{
    return InterpretValue(Value, Exponent, Type, mDecimalPlaces, mCompressUnits).units;
}

QString cTWCCFormat::interpretValue(unsigned short Value, double Exponent) const
{
    return InterpretValue(Value, Exponent).value;
}

QString cTWCCFormat::interpretUnits(unsigned short Value, double Exponent) const
{
    return InterpretValue(Value, Exponent).units;
}

// Chooses the formula by type. DecimalPlaces counts only in the cases that use d; whole numbers,
// hex, times and frequencies ignore it.
cValueUnitStrings cTWCCFormat::InterpretValue(UWORD Value, double Exponent, eTWCCType Type,
                                              eTWCCTypeDecimalPlaces DecimalPlaces, bool CompressUnits)
{
    using namespace TWCCValueInterpreter;
    QString const s = CompressUnits ? QString() : QStringLiteral(" ");
    int const d = static_cast<int>(DecimalPlaces);
    // The word 0x8000 is 0 dB and 0x7380 is -3200 / 256 = -12.5 dB. Cutting toward zero means that
    // 0x7F40, which is -0.75 dB, shows as -0.7 at one place.
    auto gainText = [&](UWORD word) { return Fixed(Truncate(DecimalPlaces, GaindB(word)), d); };

    switch (Type) {
    case GAIN_OFFSET_DB:
        return cValueUnitStrings(Value == 0 ? Tr("-Inf") : gainText(Value), s + DecibelUnits());
    case PADDED_GAIN_OFFSET_DB: {
        // The word 0 counts as 1 here, so this type shows a number and not -Inf. The gain is cut
        // before the pad is added, and Fixed rounds the sum: 0x8600 with an exponent of 1536 gives
        // 6 + 6 = 12.
        double const gain = Truncate(DecimalPlaces, GaindB(Value == 0 ? UWORD(1) : Value)) + Exponent / 256.0;
        return cValueUnitStrings(Fixed(gain, d), s + DecibelUnits());
    }
    case GAIN_OFFSET_DB_FORCE_ZERO:
        if (Value == 0)
            return cValueUnitStrings(Tr("-Inf"), s + DecibelUnits());
        // A band of 51 steps, about 0.2 dB, on either side of 0x8000 shows as zero. The next word
        // up, 0x8034, is 52 / 256 and shows as 0.2 at one place. The -Inf test above covers the
        // word 0 separately.
        if (Value >= 0x7FCD && Value <= 0x8033)
            return cValueUnitStrings(Fixed(0.0, d), s + DecibelUnits());
        return cValueUnitStrings(gainText(Value), s + DecibelUnits());
    case GAIN_OFFSET_DB_NO_UNITS:
        return cValueUnitStrings(Value == 0 ? Tr("-Inf") : gainText(Value), QString());
    case GAIN_OFFSET_DB_SUB_40:
        // Only the word 0 gets the special text; every other word shows its computed gain.
        return cValueUnitStrings(Value == 0 ? Tr("<-40") : gainText(Value), s + DecibelUnits());
    case TIME_SEC:
    case TIME_SEC_INVERTED:
    case TIME_SEC_DOUBLED:
        return TimeStrings(Value, Type, s);
    case FREQ_HZ:
        // The scale is logarithmic with 4608 words to the octave, starting at 4 Hz for the word 0.
        // The word 36864 lies eight octaves up, at 1024 Hz, and shows as 1.02 kHz.
        return GetFrequencyStrings(4.0 * std::pow(2.0, Value / 4608.0), CompressUnits);
    case FREQ_HZ_COMPACT:
        return GetCompactFrequencyStrings(4.0 * std::pow(2.0, Value / 4608.0), CompressUnits);
    case DELAY_TIME_SAMPLES:
        return cValueUnitStrings(QString::number(Value), s + Tr("S", "Units: samples"));
    case TEMP_C:
        // One step is 1/256 degree and 0x8000 is zero: 0x9980 is 6528 / 256 = 25.5, shown as 25
        // without places.
        return cValueUnitStrings(Fixed(Truncate(DecimalPlaces, (Value - 32768) / 256.0), d),
                                 s + Tr("°C", "Units: degrees Celsius"));
    case TEMP_F: {
        // The cut is applied to the Fahrenheit value, not to the Celsius one: 25.5 becomes 45.9 +
        // 32 = 77.9 and shows as 77 without places. The sum is a float, and its precision can
        // decide on which side of a cut a value falls.
        float const f = static_cast<float>((Value - 32768) / 256.0 * 1.8) + 32.0f;
        return cValueUnitStrings(Fixed(Truncate(DecimalPlaces, f), d), s + Tr("°F", "Units: degrees Fahrenheit"));
    }
    case DOUBLED_VALUE:
        // Computed as an int, so 0xFFFF gives 131070 and does not wrap at 16 bits.
        return cValueUnitStrings(QString::number(2 * static_cast<int>(Value)), QString());
    case TIME_8_DOT_8_SECONDS:
        // A linear time, unlike the logarithmic types above: the high byte holds whole seconds,
        // the low byte 1/256 s, so 0x0180 is 1.5.
        return cValueUnitStrings(Fixed(Truncate(DecimalPlaces, Value / 256.0), d), s + Tr("s", "Units: seconds"));
    case RAW_DIVIDED_10:
        // The divided types are rounded by Fixed and not cut. The places should match the divisor,
        // as they do in the presets, or digits are lost: 1234 at one place is 123.4, at none 123.
        return cValueUnitStrings(Fixed(Value / 10.0, d), QString());
    case RAW_DIVIDED_100:
        return cValueUnitStrings(Fixed(Value / 100.0, d), QString());
    case RAW_DIVIDED_1000:
        return cValueUnitStrings(Fixed(Value / 1000.0, d), QString());
    case RAW_DIVIDED_10000:
        return cValueUnitStrings(Fixed(Value / 10000.0, d), QString());
    case RAW_PLUS_1:
        return cValueUnitStrings(QString::number(static_cast<int>(Value) + 1), QString());
    case RAW_OFFSET:
        // Moves the middle of the range to zero, so the texts run from -32768 to 32767.
        return cValueUnitStrings(QString::number(static_cast<int>(Value) - 32768), QString());
    case RAW_OFFSET_DIVIDED_10:
        return cValueUnitStrings(Fixed((static_cast<int>(Value) - 32768) / 10.0, d), QString());
    case RAW_OFFSET_DIVIDED_100:
        return cValueUnitStrings(Fixed((static_cast<int>(Value) - 32768) / 100.0, d), QString());
    case RAW_HEX:
        return cValueUnitStrings(QStringLiteral("0x%1").arg(Value, 4, 16, QLatin1Char('0')), QString());
    case RAW_HEX_SHIFTED_1:
        // Appending a 0 digit multiplies the hex number by 16 without needing more than 16 bits:
        // 0x12ab becomes 0x12ab0.
        return cValueUnitStrings(QStringLiteral("0x%1").arg(Value, 4, 16, QLatin1Char('0')) + QLatin1Char('0'),
                                 QString());
    case PERCENTAGE:
        // The percent sign follows the number without a space, whether or not units are
        // compressed.
        return cValueUnitStrings(QString::number(Value), QStringLiteral("%"));
    case NO_UNITS:
    case DONT_INTERPRET:
    case DERIVED_TYPE:
    default:
        return cValueUnitStrings(QString::number(Value), QString());
    }
}

// ---------------------------------------------------------------------------------------------

cTWCCFormat const gTWCCFormatNoUnits(cTWCCFormat::NO_UNITS, cTWCCFormat::NO_DECIMAL_PLACES, false);
// The presets are const, so the setters cannot alter a shared one. They are built during static
// initialization, and static objects of other source files must not count on finding them ready.
cTWCCFormat const gTWCCFormatRawPlus1(cTWCCFormat::RAW_PLUS_1, cTWCCFormat::NO_DECIMAL_PLACES, false);
cTWCCFormat const gTWCCFormatDontInterpret(cTWCCFormat::DONT_INTERPRET, cTWCCFormat::NO_DECIMAL_PLACES, false);
cTWCCFormat const gTWCCFormatGainOffsetdB1DP(cTWCCFormat::GAIN_OFFSET_DB, cTWCCFormat::ONE_DECIMAL_PLACE, false);
cTWCCFormat const gTWCCFormatGainOffsetdB2DP(cTWCCFormat::GAIN_OFFSET_DB, cTWCCFormat::TWO_DECIMAL_PLACES, false);
cTWCCFormat const gTWCCFormatPaddedGainOffsetdB(cTWCCFormat::PADDED_GAIN_OFFSET_DB, cTWCCFormat::NO_DECIMAL_PLACES,
                                                false);
cTWCCFormat const gTWCCFormatGainOffsetdBForceZero1DP(cTWCCFormat::GAIN_OFFSET_DB_FORCE_ZERO,
                                                      cTWCCFormat::ONE_DECIMAL_PLACE, false);
cTWCCFormat const gTWCCFormatGainOffsetdBNoUnits1DP(cTWCCFormat::GAIN_OFFSET_DB_NO_UNITS,
                                                    cTWCCFormat::ONE_DECIMAL_PLACE, false);
cTWCCFormat const gTWCCFormatGainOffsetdB1DPCompressed(cTWCCFormat::GAIN_OFFSET_DB, cTWCCFormat::ONE_DECIMAL_PLACE,
                                                       true);
cTWCCFormat const gTWCCFormatGainOffsetdBSub40_1DP(cTWCCFormat::GAIN_OFFSET_DB_SUB_40, cTWCCFormat::ONE_DECIMAL_PLACE,
                                                   false);
// The places given for the time and frequency presets have no effect, since those types choose
// their own.
cTWCCFormat const gTWCCFormatTimeSec(cTWCCFormat::TIME_SEC, cTWCCFormat::NO_DECIMAL_PLACES, false);
cTWCCFormat const gTWCCFormatTimeSecInverted(cTWCCFormat::TIME_SEC_INVERTED, cTWCCFormat::NO_DECIMAL_PLACES, false);
cTWCCFormat const gTWCCFormatTimeSecDoubled(cTWCCFormat::TIME_SEC_DOUBLED, cTWCCFormat::NO_DECIMAL_PLACES, false);
cTWCCFormat const gTWCCFormatFreqHz(cTWCCFormat::FREQ_HZ, cTWCCFormat::NO_DECIMAL_PLACES, false);
cTWCCFormat const gTWCCFormatFreqHzCompactCompressed(cTWCCFormat::FREQ_HZ_COMPACT, cTWCCFormat::NO_DECIMAL_PLACES,
                                                     true);
cTWCCFormat const gTWCCFormatDelayTimeSamples2DP(cTWCCFormat::DELAY_TIME_SAMPLES, cTWCCFormat::TWO_DECIMAL_PLACES,
                                                 false);
cTWCCFormat const gTWCCFormatTempC(cTWCCFormat::TEMP_C, cTWCCFormat::NO_DECIMAL_PLACES, false);
cTWCCFormat const gTWCCFormatTempF(cTWCCFormat::TEMP_F, cTWCCFormat::NO_DECIMAL_PLACES, false);
cTWCCFormat const gTWCCFormatDoubledValue(cTWCCFormat::DOUBLED_VALUE, cTWCCFormat::NO_DECIMAL_PLACES, false);
cTWCCFormat const gTWCCFormatTime8Dot8Seconds1DP(cTWCCFormat::TIME_8_DOT_8_SECONDS, cTWCCFormat::ONE_DECIMAL_PLACE,
                                                 false);
// Each divided preset has as many places as its divisor has zeros, so every digit of the word
// stays visible.
cTWCCFormat const gTWCCFormatRawDivided10(cTWCCFormat::RAW_DIVIDED_10, cTWCCFormat::ONE_DECIMAL_PLACE, false);
cTWCCFormat const gTWCCFormatRawDivided100(cTWCCFormat::RAW_DIVIDED_100, cTWCCFormat::TWO_DECIMAL_PLACES, false);
cTWCCFormat const gTWCCFormatRawDivided1000(cTWCCFormat::RAW_DIVIDED_1000, cTWCCFormat::THREE_DECIMAL_PLACES, false);
cTWCCFormat const gTWCCFormatRawDivided10000(cTWCCFormat::RAW_DIVIDED_10000, cTWCCFormat::FOUR_DECIMAL_PLACES,
                                             false);
cTWCCFormat const gTWCCFormatRawOffset(cTWCCFormat::RAW_OFFSET, cTWCCFormat::NO_DECIMAL_PLACES, false);
cTWCCFormat const gTWCCFormatRawOffsetDivided10(cTWCCFormat::RAW_OFFSET_DIVIDED_10, cTWCCFormat::ONE_DECIMAL_PLACE,
                                                false);
cTWCCFormat const gTWCCFormatRawOffsetDivided100(cTWCCFormat::RAW_OFFSET_DIVIDED_100,
                                                 cTWCCFormat::TWO_DECIMAL_PLACES, false);
cTWCCFormat const gTWCCFormatRawHex(cTWCCFormat::RAW_HEX, cTWCCFormat::NO_DECIMAL_PLACES, false);
cTWCCFormat const gTWCCFormatRawHexShifted1(cTWCCFormat::RAW_HEX_SHIFTED_1, cTWCCFormat::NO_DECIMAL_PLACES, false);
cTWCCFormat const gTWCCFormatPercentage(cTWCCFormat::PERCENTAGE, cTWCCFormat::NO_DECIMAL_PLACES, false);
