/*
 * Turns compressor settings into 32-bit fixed-point words and holds the table that maps ratio
 * indexes to ratios. The word functions compute in double precision and all finish in ToWord,
 * which truncates toward zero and limits the result. Nothing here keeps state, so calls may come
 * in any order.
 */
#include "UnitFirmware/Core/Processing/CompressorCoefficients.h"

#include "UnitFirmware/Core/ProcessorConstantTables.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace nCompressorCoefficients {

namespace {
constexpr double WORD_SCALE = 268435456.0;   // 2^28
constexpr double THRESHOLD_OFFSET = 7690.0;  // 30.04 dB in 1/256 dB
constexpr double THRESHOLD_DIVISOR = 5120.0; // 20 dB in 1/256 dB
constexpr double SHORTEST_TIME = 1e-6;       // the time word 1

// A truncated word held to 32 bits (no setting comes near the ends).
SLONG ToWord(double value)
{
    double const t = std::trunc(value);
    // NaN fails both range tests below, and casting it to an integer is undefined, so it is caught
    // first.
    if (std::isnan(t))
        return 0;
    if (t >= double(std::numeric_limits<SLONG>::max()))
        return std::numeric_limits<SLONG>::max();
    if (t <= double(std::numeric_limits<SLONG>::min()))
        return std::numeric_limits<SLONG>::min();
    return SLONG(t);
}
} // namespace

float TenDbStepInFs()
{
    float step;
    ULONG const bits = TEN_dB_STEP_IN_FS;
    static_assert(sizeof(step) == sizeof(bits), "the step is a 32-bit float");
    // The constant holds the float's bit pattern as an integer, so the bytes are copied; a numeric
    // conversion would give about 894 million instead of 7.5e-7.
    std::memcpy(&step, &bits, sizeof(step));
    return step;
}

// A ratio setting is a position in this table: index 20, the default and the fallback, is the 3:1
// row. Inserting or reordering rows changes what existing indexes mean.
sRatio const RATIO_TABLE[RATIO_ENTRIES] = {
    {"1:1", 1.0},      {"1.025:1", 1.025}, {"1.05:1", 1.05}, {"1.075:1", 1.075}, {"1.1:1", 1.1},
    {"1.15:1", 1.15},  {"1.2:1", 1.2},     {"1.25:1", 1.25}, {"1.3:1", 1.3},     {"1.35:1", 1.35},
    {"1.4:1", 1.4},    {"1.5:1", 1.5},     {"1.6:1", 1.6},   {"1.7:1", 1.7},     {"1.8:1", 1.8},
    {"1.9:1", 1.9},    {"2:1", 2.0},       {"2.25:1", 2.25}, {"2.5:1", 2.5},     {"2.75:1", 2.75},
    {"3:1", 3.0},      {"3.25:1", 3.25},   {"3.5:1", 3.5},   {"3.75:1", 3.75},   {"4:1", 4.0},
    {"4.25:1", 4.25},  {"4.5:1", 4.5},     {"4.75:1", 4.75}, {"5:1", 5.0},       {"5.25:1", 5.25},
    {"5.5:1", 5.5},    {"5.75:1", 5.75},   {"6:1", 6.0},     {"7:1", 7.0},       {"8:1", 8.0},
    {"10:1", 10.0},    {"12:1", 12.0},     {"16:1", 16.0},   {"20:1", 20.0},     {"40:1", 40.0},
    {"60:1", 60.0}};

double RatioOfIndex(UWORD index)
{
    return RATIO_TABLE[index < RATIO_ENTRIES ? index : RATIO_FALLBACK_INDEX].mRatio;
}

SLONG ThresholdWord(GAIN threshold)
{
    // For the default -1536 (-6 dB), x is -9226 / 5120 = -1.802, its natural-log form is -4.149,
    // and a sixteenth of that, -0.2593, is scaled to the word.
    double const x = (double(threshold) - THRESHOLD_OFFSET) / THRESHOLD_DIVISOR;
    return ToWord(std::log(std::pow(10.0, x)) * 0.0625 * WORD_SCALE);
}

SLONG FixedPointWord(double value) { return ToWord(value * WORD_SCALE); }

// 1:1 gives 0 and 3:1 gives -2/3; higher ratios approach -1.0.
SLONG RatioWord(double ratio) { return FixedPointWord(1.0 / ratio - 1.0); }

SLONG ExponentialCoefficientWord(double t, double scale)
{
    // Written as a negation so that NaN also takes the instantaneous branch and never reaches the
    // division.
    if (!(t > 0.0))
        return ToWord(1.0 * scale * WORD_SCALE);
    return ToWord((1.0 - std::exp(-SAMPLE_PERIOD / t)) * scale * WORD_SCALE);
}

SLONG LinearReleaseStepWord(double t)
{
    // The floor prevents a division by zero and keeps the word in range: at 1 us the step is
    // 0.7495, below 1.0.
    if (!(t >= SHORTEST_TIME))
        t = SHORTEST_TIME;
    return ToWord(double(TenDbStepInFs()) / t * WORD_SCALE);
}

} // namespace nCompressorCoefficients
