#pragma once
// The compressor's coefficient words as pure functions of its settings: threshold and ratio
// in the DSP's log domain, attack and release time constants, and the ratio table. Words
// have 28 fractional bits (0x10000000 = 1.0); levels are L(x) = ln(x) / 16 x 2^28 of a
// linear amplitude x. Everything is double precision except the two quantities that the
// compressor's DSP program was tuned with in single precision: the sample period of the
// time constants and the 10 dB release step.
#include "TWNet/Core/TWNetTypes.h"

namespace nCompressorCoefficients {

// 1/96,000 s rounded to single precision (1.0416666555101983e-5).
constexpr double SAMPLE_PERIOD = static_cast<double>(1.0f / 96000.0f);
// 10 dB in the log domain per sample at 96 kHz (7.4953942e-7, bits 0x354933F5).
float TenDbStepInFs();

constexpr int RATIO_ENTRIES = 41;
// The row that an index beyond the table stands for (3:1).
constexpr UWORD RATIO_FALLBACK_INDEX = 20;
struct sRatio {
    char const* mLabel;
    double mRatio;
};
extern sRatio const RATIO_TABLE[RATIO_ENTRIES];
// The ratio of an index; an index beyond the table gives the fallback row's.
double RatioOfIndex(UWORD index);

// trunc(value x 2^28), held to 32 bits.
SLONG FixedPointWord(double value);
// trunc(ln(10^((threshold - 7690) / 5120)) x 0.0625 x 2^28).
SLONG ThresholdWord(GAIN threshold);
// trunc((1 / ratio - 1) x 2^28).
SLONG RatioWord(double ratio);
// trunc((1 - e^(-Ts / t)) x scale x 2^28); a time of 0 (or less) is instantaneous: the
// coefficient is scale x 1.0.
SLONG ExponentialCoefficientWord(double t, double scale);
// trunc(10 dB step / t x 2^28): the level moves by 10 dB in t seconds. A time below the
// shortest time word (1 us), 0 included, takes that word's step, which already moves more
// than the whole gain-reduction range within one sample.
SLONG LinearReleaseStepWord(double t);

} // namespace nCompressorCoefficients
