#pragma once
// Value formats: turn the 16-bit word a parameter travels as into a value text and a units
// text ("-12.5" and " dB"). The conversion is one static function with a few pure helpers;
// a format object only stores the type, the decimal places and the units compression, so
// backend code converts without any object and QML declares formats as "TWCCFormat".
#include "TWNet/Core/TWNetTypes.h"

#include <QObject>
#include <QString>

// Units texts travel under this name.
typedef QString QStringTr;

// The result of a conversion: a value text and a units text.
class cValueUnitStrings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QStringTr units MEMBER units)
public:
    cValueUnitStrings() = default;
    cValueUnitStrings(QString v, QString u) : value(std::move(v)), units(std::move(u)) {}
    cValueUnitStrings(cValueUnitStrings const& other) : QObject(), value(other.value), units(other.units) {}
    cValueUnitStrings& operator=(cValueUnitStrings const& other)
    {
        value = other.value;
        units = other.units;
        return *this;
    }

    QString value;
    QStringTr units;
};

// The translation context of every units text and of "-Inf" and "<-40".
class cValueInterpreterUnitsTr : public QObject
{
    Q_OBJECT
};

class cTWCCFormat : public QObject
{
    Q_OBJECT
public:
    // A fixed underlying type: a number outside the enumeration is a valid value (shown plain).
    enum eTWCCType : int {
        NO_UNITS = 0,
        GAIN_OFFSET_DB = 1,
        PADDED_GAIN_OFFSET_DB = 2,
        GAIN_OFFSET_DB_FORCE_ZERO = 3,
        GAIN_OFFSET_DB_NO_UNITS = 4,
        GAIN_OFFSET_DB_SUB_40 = 5,
        TIME_SEC = 6,
        TIME_SEC_INVERTED = 7,
        TIME_SEC_DOUBLED = 8,
        FREQ_HZ = 9,
        FREQ_HZ_COMPACT = 10,
        DELAY_TIME_SAMPLES = 11,
        TEMP_C = 12,
        TEMP_F = 13,
        DOUBLED_VALUE = 14,
        DONT_INTERPRET = 15,
        TIME_8_DOT_8_SECONDS = 16,
        RAW_DIVIDED_10 = 17,
        RAW_DIVIDED_100 = 18,
        RAW_DIVIDED_1000 = 19,
        RAW_DIVIDED_10000 = 20,
        RAW_PLUS_1 = 21,
        RAW_OFFSET = 22,
        RAW_OFFSET_DIVIDED_10 = 23,
        RAW_OFFSET_DIVIDED_100 = 24,
        RAW_HEX = 25,
        RAW_HEX_SHIFTED_1 = 26,
        DERIVED_TYPE = 27,
        PERCENTAGE = 28,
    };
    Q_ENUM(eTWCCType)

    enum eTWCCTypeDecimalPlaces : int {
        NO_DECIMAL_PLACES = 0,
        ONE_DECIMAL_PLACE = 1,
        TWO_DECIMAL_PLACES = 2,
        THREE_DECIMAL_PLACES = 3,
        FOUR_DECIMAL_PLACES = 4,
    };
    Q_ENUM(eTWCCTypeDecimalPlaces)

    Q_PROPERTY(eTWCCType twCCType READ twCCType WRITE setTwCCType)
    Q_PROPERTY(eTWCCTypeDecimalPlaces decimalPlaces READ decimalPlaces WRITE setDecimalPlaces)
    Q_PROPERTY(bool compressUnits READ compressUnits WRITE setCompressUnits)

    explicit cTWCCFormat(QObject* parent = nullptr);
    cTWCCFormat(eTWCCType type, eTWCCTypeDecimalPlaces places, bool compressUnits);

    // The conversion with this format's three settings.
    virtual cValueUnitStrings InterpretValue(UWORD Value, double Exponent) const;
    // The value (units) text with the given type and this format's places and compression.
    Q_INVOKABLE virtual QString interpretValue(unsigned short Value, double Exponent, eTWCCType Type) const;
    Q_INVOKABLE virtual QString interpretUnits(unsigned short Value, double Exponent, eTWCCType Type) const;
    // The value (units) text of InterpretValue; QML's one-argument forms use the exponent 1.0.
    Q_INVOKABLE virtual QString interpretValue(unsigned short Value, double Exponent = 1.0) const;
    Q_INVOKABLE virtual QString interpretUnits(unsigned short Value, double Exponent = 1.0) const;

    eTWCCType twCCType() const { return mType; }
    void setTwCCType(eTWCCType type) { mType = type; }
    eTWCCTypeDecimalPlaces decimalPlaces() const { return mDecimalPlaces; }
    void setDecimalPlaces(eTWCCTypeDecimalPlaces places) { mDecimalPlaces = places; }
    bool compressUnits() const { return mCompressUnits; }
    void setCompressUnits(bool compress) { mCompressUnits = compress; }

    // The conversion itself: every word of every type gives a text. The exponent matters only
    // to PADDED_GAIN_OFFSET_DB (an extra offset in 1/256 dB).
    static cValueUnitStrings InterpretValue(UWORD Value, double Exponent, eTWCCType Type,
                                            eTWCCTypeDecimalPlaces DecimalPlaces, bool CompressUnits);

private:
    eTWCCType mType = NO_UNITS;
    eTWCCTypeDecimalPlaces mDecimalPlaces = NO_DECIMAL_PLACES;
    bool mCompressUnits = false;
};

namespace TWCCValueInterpreter
{
// x rounded half away from zero (cut toward zero) to the given places; above 4 unchanged.
double RoundAndTruncate(cTWCCFormat::eTWCCTypeDecimalPlaces places, double x);
double Truncate(cTWCCFormat::eTWCCTypeDecimalPlaces places, double x);
// Hz below 1000 ("Hz"), kHz from 1000 on ("kHz"; "k" for the compact form).
cValueUnitStrings GetFrequencyStrings(double hertz, bool compress);
cValueUnitStrings GetCompactFrequencyStrings(double hertz, bool compress);
// One text such as "1.25k" (compact: "1k") or "100" or "99.9".
QString GetFrequencyString(double hertz, bool compact);
// Whole-dB text with a sign, such as "+6"; the word 0 counts as 0x0001.
QString GetOffsetGainString(UWORD value, float scale);
} // namespace TWCCValueInterpreter

// The preset formats for backend code, in their fixed order.
extern cTWCCFormat const gTWCCFormatNoUnits;
extern cTWCCFormat const gTWCCFormatRawPlus1;
extern cTWCCFormat const gTWCCFormatDontInterpret;
extern cTWCCFormat const gTWCCFormatGainOffsetdB1DP;
extern cTWCCFormat const gTWCCFormatGainOffsetdB2DP;
extern cTWCCFormat const gTWCCFormatPaddedGainOffsetdB;
extern cTWCCFormat const gTWCCFormatGainOffsetdBForceZero1DP;
extern cTWCCFormat const gTWCCFormatGainOffsetdBNoUnits1DP;
extern cTWCCFormat const gTWCCFormatGainOffsetdB1DPCompressed;
extern cTWCCFormat const gTWCCFormatGainOffsetdBSub40_1DP;
extern cTWCCFormat const gTWCCFormatTimeSec;
extern cTWCCFormat const gTWCCFormatTimeSecInverted;
extern cTWCCFormat const gTWCCFormatTimeSecDoubled;
extern cTWCCFormat const gTWCCFormatFreqHz;
extern cTWCCFormat const gTWCCFormatFreqHzCompactCompressed;
extern cTWCCFormat const gTWCCFormatDelayTimeSamples2DP;
extern cTWCCFormat const gTWCCFormatTempC;
extern cTWCCFormat const gTWCCFormatTempF;
extern cTWCCFormat const gTWCCFormatDoubledValue;
extern cTWCCFormat const gTWCCFormatTime8Dot8Seconds1DP;
extern cTWCCFormat const gTWCCFormatRawDivided10;
extern cTWCCFormat const gTWCCFormatRawDivided100;
extern cTWCCFormat const gTWCCFormatRawDivided1000;
extern cTWCCFormat const gTWCCFormatRawDivided10000;
extern cTWCCFormat const gTWCCFormatRawOffset;
extern cTWCCFormat const gTWCCFormatRawOffsetDivided10;
extern cTWCCFormat const gTWCCFormatRawOffsetDivided100;
extern cTWCCFormat const gTWCCFormatRawHex;
extern cTWCCFormat const gTWCCFormatRawHexShifted1;
extern cTWCCFormat const gTWCCFormatPercentage;
