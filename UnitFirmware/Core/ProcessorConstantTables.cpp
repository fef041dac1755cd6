/*
 * Supplies constant data for signal processing: mic-pre settings by gain and device kind, a meter
 * level to dB table, and coefficients for the graphic EQ. The mic-pre tables are written out,
 * while the meter table and both EQ sets are computed once during static initialisation, by a
 * constructor and two build functions. Afterwards they are only read, so lookups need no locking.
 * Static objects in other source files must not use the computed tables in their own
 * initialisation, since the order between files is not fixed.
 */
#include "UnitFirmware/Core/ProcessorConstantTables.h"

#include "TWNet/Core/Trace.h"

#include <cmath>
#include <cstring>

// The meter polynomials are evaluated as separate single-precision multiplies and adds.
#pragma STDC FP_CONTRACT OFF

namespace {

// The row number is the whole dB value from MicPreLookupIndex(), so rows must keep their places. A
// row left out would shift those after it and leave the end filled with zeros, without a compiler
// error.
sMicPreLookup const gMicPreTableA[MIC_PRE_LOOKUP_ENTRIES] = {
    {{0x00, 0x00}, {0x00, 0x00}}, {{0x00, 0x00}, {0x00, 0x00}}, {{0x00, 0x00}, {0x00, 0x00}}, {{0x00, 0x00}, {0x00, 0x00}},
    {{0x00, 0x00}, {0x00, 0x00}}, {{0x00, 0x00}, {0x00, 0xfe}}, {{0x00, 0x00}, {0x00, 0xff}}, {{0x40, 0x12}, {0x00, 0x00}},
    {{0x40, 0x00}, {0x00, 0x00}}, {{0x00, 0x08}, {0x00, 0x00}}, {{0x40, 0x08}, {0x00, 0x00}}, {{0x20, 0x10}, {0x00, 0x00}},
    {{0x20, 0x10}, {0x00, 0x00}}, {{0x20, 0x00}, {0x00, 0x00}}, {{0x20, 0x08}, {0x00, 0x00}}, {{0xc0, 0x04}, {0x00, 0x00}},
    {{0x40, 0x04}, {0x00, 0x00}}, {{0x60, 0x12}, {0x00, 0x00}}, {{0x60, 0x00}, {0x00, 0x00}}, {{0x60, 0x08}, {0x00, 0x00}},
    {{0x80, 0x0c}, {0x00, 0x00}}, {{0x40, 0x0c}, {0x00, 0x00}}, {{0x20, 0x0c}, {0x00, 0x00}}, {{0xc0, 0x06}, {0x00, 0x00}},
    {{0x40, 0x06}, {0x00, 0x00}}, {{0x20, 0x06}, {0x00, 0x00}}, {{0x10, 0x1a}, {0x00, 0x00}}, {{0x10, 0x08}, {0x00, 0x00}},
    {{0x10, 0x04}, {0x00, 0x00}}, {{0x10, 0x0c}, {0x00, 0x00}}, {{0x10, 0x06}, {0x00, 0x00}}, {{0x10, 0x06}, {0x00, 0x00}},
    {{0x50, 0x08}, {0x00, 0x00}}, {{0x60, 0x02}, {0x00, 0x00}}, {{0x50, 0x0c}, {0x00, 0x00}}, {{0x10, 0x02}, {0x00, 0x00}},
    {{0x10, 0x0a}, {0x00, 0x00}}, {{0x10, 0x0a}, {0x00, 0x00}}, {{0x50, 0x02}, {0x00, 0x00}}, {{0x30, 0x08}, {0x00, 0x00}},
    {{0x30, 0x06}, {0x00, 0x00}}, {{0x30, 0x02}, {0x00, 0x00}}, {{0x30, 0x02}, {0x00, 0x00}}, {{0x30, 0x0a}, {0x00, 0x00}},
    {{0xb0, 0x0e}, {0x00, 0x00}}, {{0x70, 0x0c}, {0x00, 0x00}}, {{0x70, 0x02}, {0x00, 0x00}}, {{0x70, 0x0a}, {0x00, 0x00}},
    {{0x30, 0x0e}, {0x00, 0x00}}, {{0x30, 0x0e}, {0x00, 0x00}}, {{0x70, 0x0e}, {0x00, 0x00}}, {{0x80, 0x90}, {0x00, 0x00}},
    {{0x50, 0x84}, {0x00, 0x00}}, {{0x30, 0x8c}, {0x00, 0x00}}, {{0x30, 0x8a}, {0x00, 0x00}}, {{0x70, 0x8a}, {0x00, 0x00}},
    {{0x28, 0x12}, {0x00, 0x00}}, {{0x38, 0x12}, {0x00, 0x00}}, {{0x78, 0x04}, {0x00, 0x00}}, {{0x38, 0x0e}, {0x00, 0x00}},
    {{0xa8, 0x82}, {0x00, 0x00}},
};

// Indexed the same way as table A, so one index serves both.
sMicPreLookup const gMicPreTableB[MIC_PRE_LOOKUP_ENTRIES] = {
    {{0x88, 0x00}, {0x00, 0xff}}, {{0x88, 0x00}, {0x00, 0x00}}, {{0x88, 0x00}, {0x00, 0x01}}, {{0x88, 0x00}, {0x00, 0x02}},
    {{0x88, 0x00}, {0x00, 0x03}}, {{0x48, 0x00}, {0x4d, 0xfd}}, {{0x48, 0x00}, {0x4d, 0xfe}}, {{0x48, 0x00}, {0x4d, 0xff}},
    {{0x48, 0x00}, {0x4c, 0x00}}, {{0x40, 0x00}, {0x80, 0xff}}, {{0x40, 0x00}, {0x66, 0x00}}, {{0x44, 0x00}, {0xb4, 0xff}},
    {{0x28, 0x00}, {0x67, 0xff}}, {{0x20, 0x00}, {0x4d, 0xff}}, {{0x24, 0x00}, {0x1a, 0xff}}, {{0x82, 0x00}, {0x00, 0x00}},
    {{0x02, 0x00}, {0xe7, 0xff}}, {{0x42, 0x00}, {0x00, 0x00}}, {{0x68, 0x00}, {0x00, 0x00}}, {{0x22, 0x00}, {0xe7, 0xff}},
    {{0x64, 0x00}, {0x99, 0x00}}, {{0x86, 0x00}, {0x00, 0x00}}, {{0x46, 0x00}, {0x00, 0x00}}, {{0x26, 0x00}, {0xe7, 0xff}},
    {{0x83, 0x00}, {0x00, 0x00}}, {{0x23, 0x00}, {0x80, 0xff}}, {{0x18, 0x00}, {0x67, 0xff}}, {{0x14, 0x00}, {0xe7, 0xff}},
    {{0x12, 0x00}, {0x80, 0xff}}, {{0x12, 0x00}, {0x80, 0x00}}, {{0x16, 0x00}, {0x00, 0x00}}, {{0x13, 0x00}, {0xe7, 0xff}},
    {{0x81, 0x00}, {0xe7, 0xff}}, {{0x21, 0x00}, {0x33, 0x00}}, {{0x61, 0x00}, {0x80, 0x00}}, {{0x45, 0x00}, {0x19, 0x00}},
    {{0x11, 0x00}, {0x4c, 0x00}}, {{0x58, 0x00}, {0xe7, 0xff}}, {{0x56, 0x00}, {0xb4, 0xff}}, {{0x30, 0x00}, {0xcd, 0xff}},
    {{0x36, 0x00}, {0x00, 0x00}}, {{0x51, 0x00}, {0x00, 0x00}}, {{0x31, 0x00}, {0xcd, 0xff}}, {{0x35, 0x00}, {0xcd, 0xff}},
    {{0x35, 0x00}, {0xcc, 0x00}}, {{0x70, 0x00}, {0x00, 0x00}}, {{0x17, 0x00}, {0x00, 0x00}}, {{0x71, 0x00}, {0x33, 0x00}},
    {{0x57, 0x00}, {0x00, 0x00}}, {{0x37, 0x00}, {0x66, 0x00}}, {{0x37, 0x00}, {0x66, 0x01}}, {{0x77, 0x00}, {0xe7, 0xff}},
    {{0x77, 0x00}, {0xe6, 0x00}}, {{0x77, 0x00}, {0xe6, 0x01}}, {{0x77, 0x00}, {0xe6, 0x02}}, {{0x77, 0x00}, {0xe6, 0x03}},
    {{0x77, 0x00}, {0xe6, 0x04}}, {{0x77, 0x00}, {0xe6, 0x05}}, {{0x77, 0x00}, {0xe6, 0x06}}, {{0x77, 0x00}, {0xe6, 0x07}},
    {{0x77, 0x00}, {0xe6, 0x08}},
};

sMicPreLookup const EMPTY_MIC_PRE_LOOKUP = {{0, 0}, {0, 0}};

} // namespace

// ---------------------------------------------------------------------------------------
// Mic-pre lookup

int MicPreLookupIndex(GAIN gain)
{
    // Gains are in 1/256 dB and the fraction is dropped: 3071 gives 11, not 12. The clamps below
    // keep the index inside the tables, so -300 becomes -1 and then 0.
    int dB = static_cast<int>(gain) / 256;   // toward zero
    if (dB < 0)
        return 0;
    if (dB > MIC_PRE_LOOKUP_MAX_DB)
        return MIC_PRE_LOOKUP_MAX_DB;
    return dB;
}

sMicPreLookup const* MicPreLookupTableA() { return gMicPreTableA; }
sMicPreLookup const* MicPreLookupTableB() { return gMicPreTableB; }

sMicPreLookup GetMicPreLookup(int deviceKind, GAIN gain, bool onInputCardType7)
{
    int const index = MicPreLookupIndex(gain);
    switch (deviceKind) {
    case 4:
    case 5:
    case 6:
    case 11: return gMicPreTableA[index];
    case 0:
    case 1:
    case 2:
    case 3:
    case 7:
    case 8:
    case 10:
        // Kind 3 keeps its table entry even on this card type. The kinds served from table A do
        // not look at the flag at all.
        if (onInputCardType7 && deviceKind != 3)
            return EMPTY_MIC_PRE_LOOKUP;
        return gMicPreTableB[index];
    case 9: return EMPTY_MIC_PRE_LOOKUP;
    default:
        TRACE_ERR("Unhandled Device in GetMicPreLookup %d", deviceKind);
        return EMPTY_MIC_PRE_LOOKUP;
    }
}

// ---------------------------------------------------------------------------------------
// Meter level to dB

cMeterLevelTodBConvertLookup const gMeterTodBLookup;

namespace {

// These must stay compile-time constants: gMeterTodBLookup is defined above them and its
// constructor copies them, which works only because constant data is in place before any
// constructor runs.
SWORD const FIXED_METER_ENTRIES[cMeterLevelTodBConvertLookup::FIXED_ENTRIES] = {
    -32767, -21551, -20038, -19109, -18497, -18025, -17602, -17174, -16927, -16695, -16476, -16271, -16078,
    -15896, -15726, -15565, -15414, -15272, -15139, -15014, -14895, -14784, -14678, -14579, -14485, -14395,
    -14310, -14230, -14152, -14078, -14007, -13939, -13873, -13809, -13747, -13686, -13627, -13569, -13512,
    -13456, -13401, -13346, -13292, -13239, -13186, -13133, -13081, -13029, -12978, -12928, -12878, -12829,
    -12781, -12734, -12688, -12644, -12602, -12561, -12523, -12487, -12454, -12424, -12397};

// Horner's rule, one rounding per multiply and per add.
float Horner(float x, float const* coefficients, int count)
{
    volatile float r = coefficients[0];
    for (int k = 1; k < count; ++k) {
        volatile float product = r * x;
        r = product + coefficients[k];
    }
    return r;
}

SWORD ClampToSWORD(float value)
{
    float const t = std::trunc(value);
    // Written as a negated test so that NaN also ends up here; converting NaN or an out-of-range
    // float to an integer is undefined.
    if (!(t >= -32768.0f))
        return -32768;
    if (t > 32767.0f)
        return 32767;
    return static_cast<SWORD>(t);
}

} // namespace

cMeterLevelTodBConvertLookup::cMeterLevelTodBConvertLookup()
{
    // Three fits of 256 x 20 log10(x), joined near 1/256, 1/32 and 1/4 of full scale. The
    // literals are exact single-precision values, and the table is the one every unit
    // builds only when each product and sum is rounded on its own (no fused multiply-add).
    static float const low[5] = {-15669583872.0f, 1354736384.0f, -44888940.0f, 782648.9375f, -14753.2236328125f};
    static float const mid[5] = {-3825582.25f, 2645969.5f, -701389.6875f, 97831.1171875f, -10129.40234375f};
    static float const high[4] = {4465.51708984375f, -11887.314453125f, 13108.21484375f, -5671.6298828125f};
    for (int i = 0; i < FIXED_ENTRIES; ++i)
        mTable[i] = FIXED_METER_ENTRIES[i];
    // For i = 1024, x is 1/16 and the middle fit gives about -6167.1, stored as -6167, or -24.09
    // dB. The loop stops one short of the end because the last entry is set separately.
    for (int i = FIXED_ENTRIES; i < ENTRIES - 1; ++i) {
        float const x = static_cast<float>(i) * (1.0f / 16384.0f);   // exact: a power of two
        float v;
        // The limits belong to the coefficients: the low fit runs to 510, the middle one from 511
        // to 4094 and the high one from 4095. Moving a limit would use a fit outside its range.
        if (i <= 510)
            v = Horner(x, low, 5);
        else if (i <= 4094)
            v = Horner(x, mid, 5);
        else
            v = Horner(x, high, 4);
        mTable[i] = ClampToSWORD(v);
    }
    // The high fit gives about 14.79 at x = 1, which truncates to this same 14.
    mTable[ENTRIES - 1] = 14;
}

SWORD cMeterLevelTodBConvertLookup::GetdBFromMeter(ULONG value) const
{
    // Two neighbouring meter values share an entry, so 2048 and 2049 both read entry 1024. Values
    // past the table give 0 dB.
    return value < 2 * ENTRIES ? mTable[value / 2] : 0;
}

// ---------------------------------------------------------------------------------------
// Graphic EQ

namespace {

// Centre frequencies in Hz, about a third of an octave apart. The position is the band index in
// all the arrays built from them.
double const BAND_CENTRES[GRAPHIC_EQ_BANDS] = {31.25, 39.37, 49.6,   62.5,  78.75, 99.2,  125,   157.49, 198.4, 250,
                                               314.98, 396.85, 500, 629.963, 793.702, 1000, 1260, 1587,  1999,  2519,
                                               3174,  3999,  5038,  6347,  7997,  10080, 12699, 16000};

sGraphicEQBiquadCalculationConsts Build28Band()
{
    sGraphicEQBiquadCalculationConsts c;
    BuildGraphicEQBiquadCalculationConsts(c, GRAPHIC_EQ_BANDS);
    return c;
}

double Polynomial6(double x, double const* a)
{
    // The lowest power comes first here, the reverse of Horner(). There is no constant term, so x
    // = 0 gives exactly 0.
    double const x2 = x * x, x3 = x2 * x, x4 = x3 * x, x5 = x4 * x, x6 = x5 * x;
    return a[0] * x + a[1] * x2 + a[2] * x3 + a[3] * x4 + a[4] * x5 + a[5] * x6;
}

sGraphicEQBandErrorApproximationConsts BuildErrorApproximation()
{
    static double const a1[6] = {0.7751, 0.04032, -0.02241, 0.00184, -3.889e-5, -5.447e-7};
    static double const a2[6] = {0.4642, 0.05109, -0.03701, 0.005445, -0.0003402, 7.986e-6};
    static double const a3[6] = {0.273, 0.02509, -0.02381, 0.003857, -0.0002596, 6.478e-6};
    sGraphicEQBandErrorApproximationConsts c;
    float const leading[7] = {0.177f, 0.0266f, 0.073f, 0.001f, 0.0255f, 0.0004f, 0.00053f};
    std::memcpy(c.leading, leading, sizeof leading);
    for (int k = 0; k < GRAPHIC_EQ_ERROR_TABLE_ENTRIES; ++k) {
        // The tables are sampled in steps of 1/8, so entry 8 stands for x = 1, where table1 holds
        // about 0.7948. The sums are done in double and narrowed only when stored.
        double const x = k / 8.0;
        c.table1[k] = static_cast<float>(Polynomial6(x, a1));
        c.table2[k] = static_cast<float>(Polynomial6(x, a2));
        c.table3[k] = static_cast<float>(Polynomial6(x, a3));
    }
    float const middle[4] = {0.597f, 0.2599f, 0.126f, -0.0007f};
    std::memcpy(c.middle, middle, sizeof middle);
    c.trailing[0] = -0.0003f;
    c.trailing[1] = -0.00013f;
    return c;
}

} // namespace

void BuildGraphicEQBiquadCalculationConsts(sGraphicEQBiquadCalculationConsts& c, int bands)
{
    // Bands that are not built below stay zero: a count of 10 fills entries 0 to 9 only. Clearing
    // this way requires the structure to remain plain data.
    std::memset(&c, 0, sizeof c);
    if (bands != GRAPHIC_EQ_BANDS)
        TRACE_ERR("Unhandled number of bands (%d)", bands);
    // Another count is still built, but never past the arrays.
    int const built = bands < 0 ? 0 : (bands > GRAPHIC_EQ_BANDS ? GRAPHIC_EQ_BANDS : bands);
    double const pi = 3.14159265358979323846;
    double const T = 1.0 / 96000.0;
    for (int b = 0; b < built; ++b) {
        double const f = BAND_CENTRES[b];
        double const w = 2.0 * pi * f;
        // This correction is close to 1 at 1 kHz (1.0023) but falls to about 0.367 at 16 kHz,
        // which raises the quotients of the top bands. It reaches zero near 19.86 kHz, so a centre
        // up there would break the divisions.
        double const d = 1.0 + 5.06e-6 * f - 2.79e-9 * f * f;
        c.wOverQd[b] = w / (4.318 * d);
        c.wOverd[b] = w / d;
        c.wOverQdScaled[b] = w / (4.318 * d) / 0.401520018;
        c.w[b] = w;
        // This is the bilinear transform's constant, chosen so that the digital filter matches the
        // analogue one exactly at the band centre. It tends to 2 / T = 192000 for low bands and is
        // about 174125 at 16 kHz. The centre must lie above 0 and below 48 kHz, half the sample
        // rate, where the tangent has its pole.
        c.wPrewarped[b] = w / std::tan(pi * f * T);
    }
}

// Built when the program starts, and constant from then on.
sGraphicEQBiquadCalculationConsts const g28BandGraphicEQBiquadCalculationConsts = Build28Band();
sGraphicEQBandErrorApproximationConsts const gGraphicEQBandErrorApproximationConsts = BuildErrorApproximation();
