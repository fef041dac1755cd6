// The biquad designs: coefficient words bit for bit, each filter type's section against its
// design worked out here from the analog prototypes, the responses the designs promise, and
// the band calculators' guards (frequency and Q held to the type's ranges, never a non-finite
// or out-of-range word).
#include "UnitFirmware/Core/Processing/BiquadFunctions.h"

#include "TWNet/Core/ValueConversions.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <gtest/gtest.h>

namespace test_biquad_functions {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double FS = 96000.0;
constexpr double T = 1.0 / 96000.0;

// |H| of a section at frequency f, with y[n] = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2.
double Magnitude(sBiquadCoeffs const& c, double f)
{
    std::complex<double> const z1 = std::polar(1.0, -2.0 * PI * f / FS);
    std::complex<double> const z2 = z1 * z1;
    return std::abs((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 - c.a1 * z1 - c.a2 * z2));
}

double dB(double m) { return 20.0 * std::log10(m); }

// Reference designs, written from the bilinear transform of each analog prototype
// H(s) = (n2 s^2 + n1 s + n0) / (d2 s^2 + d1 s + d0) with s = K (1 - z^-1) / (1 + z^-1).
sBiquadCoeffs Bilinear(double K, double n2, double n1, double n0, double d2, double d1, double d0)
{
    double const D = d2 * K * K + d1 * K + d0;
    sBiquadCoeffs c;
    c.b0 = (n2 * K * K + n1 * K + n0) / D;
    c.b1 = (2.0 * n0 - 2.0 * n2 * K * K) / D;
    c.b2 = (n2 * K * K - n1 * K + n0) / D;
    c.a1 = -(2.0 * d0 - 2.0 * d2 * K * K) / D;
    c.a2 = -(d2 * K * K - d1 * K + d0) / D;
    return c;
}

// The same for a first-order prototype (n1 s + n0) / (d1 s + d0).
sBiquadCoeffs Bilinear1(double K, double n1, double n0, double d1, double d0)
{
    double const D = d1 * K + d0;
    sBiquadCoeffs c;
    c.b0 = (n1 * K + n0) / D;
    c.b1 = (n0 - n1 * K) / D;
    c.a1 = -(d0 - d1 * K) / D;
    return c;
}

double Prewarp(double f) { return 2.0 * PI * f / std::tan(PI * f * T); }

sBiquadCoeffs RefBell(double G, double f, double Q, bool constantQ)
{
    double const V = std::pow(10.0, G / 20.0);
    double const w = 2.0 * PI * f;
    double const K = Prewarp(f);
    double const B = w * std::tan(PI * f * T) / (f * Q * PI * T) / (constantQ ? 1.0 : 0.3023944391);
    if (constantQ) {
        double const num = V >= 1.0 ? V * B : B;
        double const den = V >= 1.0 ? B : B / V;
        return Bilinear(K, 1.0, num, w * w, 1.0, den, w * w);
    }
    double const k = (V - 1.0) / (V + 1.0);
    return Bilinear(K, 1.0, (1.0 + k) * B, w * w, 1.0, (1.0 - k) * B, w * w);
}

sBiquadCoeffs RefLFShelf(double G, double f)
{
    double const V = std::pow(10.0, G / 20.0);
    double const w = 2.0 * PI * f;
    return Bilinear1(Prewarp(f), 1.0, 2.0 * PI * V / (V + 1.0) * w, 1.0, 2.0 * PI / (V + 1.0) * w);
}

sBiquadCoeffs RefHFShelf(double G, double f)
{
    double const V = std::pow(10.0, G / 20.0);
    double const m = 0.159 * 2.0 * PI * f;
    return Bilinear1(Prewarp(f), V / (V + 1.0), m, 1.0 / (V + 1.0), m);
}

// Second-order high- and low-pass with the analog corner at the pre-warped frequency.
sBiquadCoeffs RefPass2(bool high, double Q, double f)
{
    double const wa = 2.0 * FS * std::tan(PI * f * T);
    double const K = 2.0 * FS;
    return high ? Bilinear(K, 1.0, 0.0, 0.0, 1.0, wa / Q, wa * wa) : Bilinear(K, 0.0, 0.0, wa * wa, 1.0, wa / Q, wa * wa);
}

sBiquadCoeffs RefPass1(bool high, double f)
{
    double const wa = 2.0 * FS * std::tan(PI * f * T);
    return high ? Bilinear1(2.0 * FS, 1.0, 0.0, 1.0, wa) : Bilinear1(2.0 * FS, 0.0, wa, 1.0, wa);
}

sBiquadCoeffs RefNotch(double f, int index)
{
    double const radii[4] = {0.999673, 0.998691, 0.997382, 0.996729};
    double const r = radii[index];
    double const c = std::cos(2.0 * PI * f * T);
    return {1.0, -2.0 * c, 1.0, 2.0 * r * c, -r * r};
}

void ExpectNear(sBiquadCoeffs const& got, sBiquadCoeffs const& want, char const* what)
{
    // Well inside one coefficient word (2^-28).
    double const tol = 1e-10;
    EXPECT_NEAR(got.b0, want.b0, tol) << what << " b0";
    EXPECT_NEAR(got.b1, want.b1, tol) << what << " b1";
    EXPECT_NEAR(got.b2, want.b2, tol) << what << " b2";
    EXPECT_NEAR(got.a1, want.a1, tol) << what << " a1";
    EXPECT_NEAR(got.a2, want.a2, tol) << what << " a2";
}

bool WordsEqual(sBiquadWords const& a, sBiquadWords const& b)
{
    return a.b2 == b.b2 && a.b1 == b.b1 && a.b0 == b.b0 && a.a2 == b.a2 && a.a1 == b.a1;
}


} // namespace

TEST(BiquadFunctions, CoefficientWords)
{
    struct sCase {
        double c;
        SLONG word;
    } const cases[] = {
        {1.0, 268435464},
        {-1.0, -268435448},
        {0.0, 8},
        {0.5, 134217736},
        {-2.0, -536870904},
        // Truncation toward zero: just under one step either side is the word of 0.
        {0.9 / 268435456.0, 8},
        {-0.9 / 268435456.0, 8},
        {-1.5 / 268435456.0, 7},
        // Beyond the word: held at its ends; not a number is the word of 0.
        {8.0, std::numeric_limits<SLONG>::max()},
        {1e300, std::numeric_limits<SLONG>::max()},
        {-9.0, std::numeric_limits<SLONG>::min()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<SLONG>::max()},
        {-std::numeric_limits<double>::infinity(), std::numeric_limits<SLONG>::min()},
        {std::numeric_limits<double>::quiet_NaN(), 8},
    };
    for (auto const& c : cases)
        EXPECT_EQ(cBiquadFunctions::CoefficientWord(c.c), c.word) << c.c;

    // The DSP order is b2, b1, b0, a2, a1.
    sBiquadCoeffs const c{1.0, -1.0, 0.5, 0.25, -2.0};
    sBiquadWords const w = cBiquadFunctions::ToWords(c);
    SLONG const* words = &w.b2;
    SLONG const want[5] = {134217736, -268435448, 268435464, -536870904, 67108872};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(words[i], want[i]) << i;
}

TEST(BiquadFunctions, CrossoverFlatConstants)
{
    // The crossover's held constants are the 0 dB bell at 1 kHz, Q 2.41.
    double const f = 1000.0;
    double const w = 2.0 * PI * f;
    double const K = w / std::tan(PI * f * T);
    EXPECT_NEAR(K, 191931.45618673274, 1e-8);
    EXPECT_NEAR(K * K, 36837683873.95971, 1e-3);
    EXPECT_NEAR(w * w, 39478417.60435743, 1e-6);
    EXPECT_NEAR(w / (f * 2.41 * PI * T / std::tan(PI * f * T) * 0.3023944391), 8624.701949485658, 1e-8);
    EXPECT_NEAR(2.0 * (w * w - K * K), -73596410912.71071, 1e-3);

    cBiquadFunctions const bq;
    sBiquadCoeffs flat;
    bq.CalculateXOverFlatCoeffs(flat);
    EXPECT_EQ(flat.b0, 1.0);
    EXPECT_EQ(flat.a1, -flat.b1);
    EXPECT_EQ(flat.a2, -flat.b2);
    ExpectNear(flat, RefBell(0.0, 1000.0, 2.41, false), "xover flat");
    sBiquadWords const words = cBiquadFunctions::ToWords(flat);
    EXPECT_EQ(words.b0, 268435464);
    EXPECT_EQ(words.a1 + words.b1, 16);
}

TEST(BiquadFunctions, RawDesignsAgainstPrototypes)
{
    cBiquadFunctions const bq;
    double const S = 1.0;
    sBiquadCoeffs c;
    for (double G : {-15.0, -6.0, 0.0, 3.5, 12.0}) {
        for (double f : {20.0, 1000.0, 12500.0, 20000.0}) {
            for (double Q : {0.5, 2.41, 6.0}) {
                bq.Bell(G, f, Q, S, T, c.b0, c.b1, c.b2, c.a1, c.a2);
                ExpectNear(c, RefBell(G, f, Q, false), "Bell");
                bq.ConstantQBell(G, f, Q, S, T, c.b0, c.b1, c.b2, c.a1, c.a2);
                ExpectNear(c, RefBell(G, f, Q, true), "ConstantQBell");
                bq.HPF(Q, f, S, T, FS, c.b0, c.b1, c.b2, c.a1, c.a2);
                ExpectNear(c, RefPass2(true, Q, f), "HPF");
                bq.LPF(Q, f, S, T, FS, c.b0, c.b1, c.b2, c.a1, c.a2);
                ExpectNear(c, RefPass2(false, Q, f), "LPF");
            }
            bq.LFShelf(G, f, S, T, c.b0, c.b1, c.b2, c.a1, c.a2);
            ExpectNear(c, RefLFShelf(G, f), "LFShelf");
            bq.HFShelf(G, f, S, T, c.b0, c.b1, c.b2, c.a1, c.a2);
            ExpectNear(c, RefHFShelf(G, f), "HFShelf");
        }
    }
    for (double f : {20.0, 440.0, 20000.0}) {
        bq.LPRC(f, S, T, FS, c.b0, c.b1, c.b2, c.a1, c.a2);
        ExpectNear(c, RefPass1(false, f), "LPRC");
        bq.HPRC(f, S, T, FS, c.b0, c.b1, c.b2, c.a1, c.a2);
        ExpectNear(c, RefPass1(true, f), "HPRC");
    }
    // The scale divides every coefficient.
    sBiquadCoeffs half;
    bq.Bell(6.0, 1000.0, 2.0, 2.0, T, half.b0, half.b1, half.b2, half.a1, half.a2);
    bq.Bell(6.0, 1000.0, 2.0, 1.0, T, c.b0, c.b1, c.b2, c.a1, c.a2);
    EXPECT_NEAR(half.b0 * 2.0, c.b0, 1e-15);
    EXPECT_NEAR(half.a2 * 2.0, c.a2, 1e-15);

    // Band pass: unity at the centre, nothing at DC, its edges about a quarter octave out.
    bq.BandPass(2.9, 1000.0, T, c.b0, c.b1, c.b2, c.a1, c.a2);
    EXPECT_NEAR(Magnitude(c, 1000.0), 1.0, 1e-6);
    EXPECT_NEAR(c.b0 + c.b1 + c.b2, 0.0, 1e-15);
    // The all-pass designs pass every frequency at unity.
    for (double f : {100.0, 1000.0, 10000.0}) {
        bq.AllpassBPF(1.0, f, S, T, c.b0, c.b1, c.b2, c.a1, c.a2);
        EXPECT_NEAR(Magnitude(c, f / 3.0), 1.0, 1e-9);
        bq.AllpassLPF(f, S, T, c.b0, c.b1, c.b2, c.a1, c.a2);
        EXPECT_NEAR(Magnitude(c, f * 2.0), 1.0, 1e-9);
        bq.AllpassHPF(f, S, T, c.b0, c.b1, c.b2, c.a1, c.a2);
        EXPECT_NEAR(Magnitude(c, f * 0.5), 1.0, 1e-9);
    }
    // The second-order shelves at 0 dB pass everything; boosted, the low shelf lifts DC by
    // V and the high shelf lifts the top.
    for (double m : {0.5, 1.0, 2.0}) {
        bq.LFShelf2nd(0.0, 500.0, m, S, T, c.b0, c.b1, c.b2, c.a1, c.a2);
        EXPECT_NEAR(Magnitude(c, 3000.0), 1.0, 1e-9);
        bq.LFShelf2nd(12.0, 500.0, m, S, T, c.b0, c.b1, c.b2, c.a1, c.a2);
        EXPECT_NEAR(dB(Magnitude(c, 0.0)), 12.0, 1e-9);
        bq.HFShelf2nd(0.0, 5000.0, m, S, T, c.b0, c.b1, c.b2, c.a1, c.a2);
        EXPECT_NEAR(Magnitude(c, 300.0), 1.0, 1e-9);
        bq.HFShelf2nd(12.0, 5000.0, m, S, T, c.b0, c.b1, c.b2, c.a1, c.a2);
        EXPECT_NEAR(dB(Magnitude(c, 0.0)), 0.0, 1e-9);
    }
}

TEST(BiquadFunctions, Responses)
{
    cBiquadFunctions const bq;
    sBiquadCoeffs c;
    sBiquadCoeffs d;
    for (double f : {20.0, 1000.0, 20000.0}) {
        // 0 dB bells pass everything: b0 = 1 and the feedback mirrors the feed-forward.
        bq.Bell(0.0, f, 2.41, 1.0, T, c.b0, c.b1, c.b2, c.a1, c.a2);
        EXPECT_EQ(c.b0, 1.0);
        EXPECT_EQ(c.a1, -c.b1);
        EXPECT_EQ(c.a2, -c.b2);
        bq.ConstantQBell(0.0, f, 0.7, 1.0, T, c.b0, c.b1, c.b2, c.a1, c.a2);
        EXPECT_EQ(c.b0, 1.0);
        EXPECT_EQ(c.a1, -c.b1);
        EXPECT_EQ(c.a2, -c.b2);
        // The bell peaks at exactly its gain at f.
        bq.Bell(12.0, f, 2.0, 1.0, T, c.b0, c.b1, c.b2, c.a1, c.a2);
        EXPECT_NEAR(dB(Magnitude(c, f)), 12.0, 1e-9) << f;
        // Constant-Q boost and cut mirror each other at every frequency.
        bq.ConstantQBell(6.0, f, 1.5, 1.0, T, c.b0, c.b1, c.b2, c.a1, c.a2);
        bq.ConstantQBell(-6.0, f, 1.5, 1.0, T, d.b0, d.b1, d.b2, d.a1, d.a2);
        for (double probe : {10.0, f * 0.7, f, f * 1.3, 40000.0})
            EXPECT_NEAR(dB(Magnitude(c, probe)) + dB(Magnitude(d, probe)), 0.0, 1e-9) << f << " " << probe;
        // Shelves: the low shelf V at DC and 1 at half the rate, the high shelf the other way.
        bq.LFShelf(9.0, f, 1.0, T, c.b0, c.b1, c.b2, c.a1, c.a2);
        EXPECT_NEAR(dB(Magnitude(c, 0.0)), 9.0, 1e-9);
        EXPECT_NEAR(dB(Magnitude(c, FS / 2.0)), 0.0, 1e-9);
        bq.HFShelf(9.0, f, 1.0, T, c.b0, c.b1, c.b2, c.a1, c.a2);
        EXPECT_NEAR(dB(Magnitude(c, 0.0)), 0.0, 1e-9);
        EXPECT_NEAR(dB(Magnitude(c, FS / 2.0)), 9.0, 1e-9);
        // Butterworth sections are 3 dB down at f.
        bq.LPF(cBiquadFunctions::Q_BUTTERWORTH_12, f, 1.0, T, FS, c.b0, c.b1, c.b2, c.a1, c.a2);
        EXPECT_NEAR(dB(Magnitude(c, f)), -3.0103, 1e-3);
        EXPECT_NEAR(Magnitude(c, 0.0), 1.0, 1e-9);
        bq.HPF(cBiquadFunctions::Q_BUTTERWORTH_12, f, 1.0, T, FS, c.b0, c.b1, c.b2, c.a1, c.a2);
        EXPECT_NEAR(dB(Magnitude(c, f)), -3.0103, 1e-3);
        EXPECT_NEAR(Magnitude(c, FS / 2.0), 1.0, 1e-9);
    }
    // The notch removes f.
    bq.Notch(1000.0, 0, 1.0, T, c.b0, c.b1, c.b2, c.a1, c.a2);
    EXPECT_LT(Magnitude(c, 1000.0), 1e-9);
    EXPECT_NEAR(Magnitude(c, 100.0), 1.0, 1e-3);
}

TEST(BiquadFunctions, NotchDepthIndexHeldToTable)
{
    cBiquadFunctions const bq;
    struct sCase {
        int depth;
        int index;
    } const cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 3}, {std::numeric_limits<int>::min(), 0}};
    for (auto const& c : cases) {
        sBiquadCoeffs got;
        bq.Notch(2500.0, c.depth, 1.0, T, got.b0, got.b1, got.b2, got.a1, got.a2);
        ExpectNear(got, RefNotch(2500.0, c.index), "notch");
        EXPECT_EQ(got.a2, RefNotch(2500.0, c.index).a2) << c.depth;
    }
}

TEST(BiquadFunctions, PEQTypeToDesign)
{
    cBiquadFunctions const bq;
    double const q12 = 0.707106781187;
    struct sCase {
        int band;
        int type;
        double G;
        double f;
        double Q;
        sBiquadCoeffs want;
    } const cases[] = {
        {0, nPEQ::PEQ_BELL, 6.0, 1000.0, 2.0, RefBell(6.0, 1000.0, 2.0, false)},
        {3, nPEQ::PEQ_BELL_CONSTANT_Q, -9.0, 250.0, 4.0, RefBell(-9.0, 250.0, 4.0, true)},
        {1, nPEQ::PEQ_LFSHELF, 4.0, 120.0, 1.0, RefLFShelf(4.0, 120.0)},
        {2, nPEQ::PEQ_HFSHELF, -4.0, 8000.0, 1.0, RefHFShelf(-4.0, 8000.0)},
        // The Butterworth low passes are not designed below 40 Hz, the others are.
        {0, nPEQ::PEQ_LPASS_BUTT_12, 0.0, 20.0, 1.0, RefPass2(false, q12, 40.0)},
        {5, nPEQ::PEQ_LPASS_BUTT_12, 0.0, 5000.0, 1.0, RefPass2(false, q12, 5000.0)},
        {2, nPEQ::PEQ_LPASS_BUTT_18, 0.0, 30.0, 1.0, RefPass2(false, 1.0, 40.0)},
        {3, nPEQ::PEQ_LPASS_BUTT_18, 0.0, 30.0, 1.0, RefPass1(false, 40.0)},
        {2, nPEQ::PEQ_LPASS_BUTT_24, 0.0, 20.0, 1.0, RefPass2(false, 0.541196100146, 40.0)},
        {3, nPEQ::PEQ_LPASS_BUTT_24, 0.0, 20.0, 1.0, RefPass2(false, 1.306562964876, 40.0)},
        {4, nPEQ::PEQ_LPASS_LWR_12, 0.0, 20.0, 1.0, RefPass1(false, 20.0)},
        {5, nPEQ::PEQ_LPASS_LWR_24, 0.0, 20.0, 1.0, RefPass2(false, q12, 20.0)},
        {6, nPEQ::PEQ_LPASS_1ST_ORDER, 0.0, 700.0, 1.0, RefPass1(false, 700.0)},
        {0, nPEQ::PEQ_HPASS_BUTT_12, 0.0, 20.0, 1.0, RefPass2(true, q12, 20.0)},
        {0, nPEQ::PEQ_HPASS_BUTT_18, 0.0, 90.0, 1.0, RefPass2(true, 1.0, 90.0)},
        {1, nPEQ::PEQ_HPASS_BUTT_18, 0.0, 90.0, 1.0, RefPass1(true, 90.0)},
        {2, nPEQ::PEQ_HPASS_BUTT_24, 0.0, 90.0, 1.0, RefPass2(true, 0.541196100146, 90.0)},
        {3, nPEQ::PEQ_HPASS_BUTT_24, 0.0, 90.0, 1.0, RefPass2(true, 1.306562964876, 90.0)},
        {7, nPEQ::PEQ_HPASS_LWR_12, 0.0, 60.0, 1.0, RefPass1(true, 60.0)},
        {7, nPEQ::PEQ_HPASS_LWR_24, 0.0, 60.0, 1.0, RefPass2(true, q12, 60.0)},
        {1, nPEQ::PEQ_HPASS_1ST_ORDER, 0.0, 60.0, 1.0, RefPass1(true, 60.0)},
        // The notch's depth index is the Q truncated.
        {0, nPEQ::PEQ_NOTCH, 0.0, 3000.0, 2.9, RefNotch(3000.0, 2)},
        {0, nPEQ::PEQ_NOTCH, 0.0, 3000.0, 3.5, RefNotch(3000.0, 3)},
    };
    for (auto const& c : cases) {
        sBiquadCoeffs got;
        ASSERT_TRUE(bq.CalculatePEQCoeffs(c.band, c.type, c.G, c.f, c.Q, got)) << c.type;
        ExpectNear(got, c.want, ("type " + std::to_string(c.type) + " band " + std::to_string(c.band)).c_str());
    }

    // The gain, frequency and Q words reach the same design.
    UWORD const f1k = FreqToUWORD(1000.0);
    sBiquadWords words;
    ASSERT_TRUE(bq.PEQBandWords(0, nPEQ::PEQ_BELL, 6 * 256, f1k, 512, words));
    sBiquadCoeffs direct;
    bq.CalculatePEQCoeffs(0, nPEQ::PEQ_BELL, 6.0, UWORDToFreq(f1k), 2.0, direct);
    EXPECT_TRUE(WordsEqual(words, cBiquadFunctions::ToWords(direct)));
}

TEST(BiquadFunctions, PEQFlatSections)
{
    cBiquadFunctions const bq;
    for (int type = nPEQ::PEQ_BELL; type <= nPEQ::PEQ_NOTCH; ++type) {
        sBiquadCoeffs c;
        ASSERT_TRUE(bq.CalculatePEQFlatCoeffs(type, 2000.0, 1.2, c)) << type;
        for (double probe : {0.0, 200.0, 2000.0, 20000.0})
            EXPECT_NEAR(Magnitude(c, probe), 1.0, 1e-9) << type << " " << probe;
        sBiquadCoeffs want = type == nPEQ::PEQ_BELL      ? RefBell(0.0, 2000.0, 1.2, false)
                             : type == nPEQ::PEQ_LFSHELF ? RefLFShelf(0.0, 2000.0)
                             : type == nPEQ::PEQ_HFSHELF ? RefHFShelf(0.0, 2000.0)
                                                         : RefBell(0.0, 2000.0, 2.41, false);
        ExpectNear(c, want, "flat");
    }
}

TEST(BiquadFunctions, CrossoverTypeToDesign)
{
    cBiquadFunctions const bq;
    sBiquadCoeffs flat;
    bq.CalculateXOverFlatCoeffs(flat);
    double const q12 = 0.707106781187;
    struct sCase {
        int band;
        int type;
        sBiquadCoeffs want;
    } const cases[] = {
        {0, nPEQ::PEQ_LPASS_BUTT_12, RefPass2(false, q12, 20.0)},
        {1, nPEQ::PEQ_LPASS_BUTT_12, flat},
        {0, nPEQ::PEQ_LPASS_BUTT_18, RefPass2(false, 1.0, 20.0)},
        {1, nPEQ::PEQ_LPASS_BUTT_18, RefPass1(false, 20.0)},
        // No 40 Hz floor on a crossover band.
        {0, nPEQ::PEQ_LPASS_BUTT_24, RefPass2(false, 0.541196100146, 20.0)},
        {1, nPEQ::PEQ_LPASS_BUTT_24, RefPass2(false, 1.306562964876, 20.0)},
        {1, nPEQ::PEQ_LPASS_LWR_12, RefPass1(false, 20.0)},
        {1, nPEQ::PEQ_LPASS_LWR_24, RefPass2(false, q12, 20.0)},
        {0, nPEQ::PEQ_LPASS_1ST_ORDER, RefPass1(false, 20.0)},
        {1, nPEQ::PEQ_LPASS_1ST_ORDER, flat},
        {0, nPEQ::PEQ_HPASS_BUTT_12, RefPass2(true, q12, 20.0)},
        {1, nPEQ::PEQ_HPASS_BUTT_12, flat},
        {0, nPEQ::PEQ_HPASS_BUTT_18, RefPass2(true, 1.0, 20.0)},
        {1, nPEQ::PEQ_HPASS_BUTT_18, RefPass1(true, 20.0)},
        {0, nPEQ::PEQ_HPASS_BUTT_24, RefPass2(true, 0.541196100146, 20.0)},
        {1, nPEQ::PEQ_HPASS_BUTT_24, RefPass2(true, 1.306562964876, 20.0)},
        {1, nPEQ::PEQ_HPASS_LWR_12, RefPass1(true, 20.0)},
        {1, nPEQ::PEQ_HPASS_LWR_24, RefPass2(true, q12, 20.0)},
        {0, nPEQ::PEQ_HPASS_1ST_ORDER, RefPass1(true, 20.0)},
        {1, nPEQ::PEQ_HPASS_1ST_ORDER, flat},
    };
    for (auto const& c : cases) {
        sBiquadCoeffs got;
        ASSERT_TRUE(bq.CalculateXOverCoeffs(c.band, c.type, 20.0, got)) << c.type;
        ExpectNear(got, c.want, ("type " + std::to_string(c.type) + " band " + std::to_string(c.band)).c_str());
    }
    // Only the slopes 4-15 are crossover types: nothing is written for the others.
    for (int type : {-1, 0, 1, 2, 3, 16, 17, 18, 255}) {
        sBiquadCoeffs got;
        EXPECT_FALSE(bq.CalculateXOverCoeffs(0, type, 1000.0, got)) << type;
        EXPECT_EQ(got.b0, 0.0);
        sBiquadWords words;
        EXPECT_FALSE(bq.XOverBandWords(0, type, 30615, words));
        EXPECT_TRUE(WordsEqual(words, sBiquadWords{8, 8, 8, 8, 8}));
    }
}

TEST(BiquadFunctions, UnknownPEQTypeWritesNothing)
{
    cBiquadFunctions const bq;
    for (int type : {-1, 17, 18, 19, 255}) {
        sBiquadCoeffs got;
        EXPECT_FALSE(bq.CalculatePEQCoeffs(0, type, 3.0, 1000.0, 2.0, got)) << type;
        EXPECT_FALSE(bq.CalculatePEQFlatCoeffs(type, 1000.0, 2.0, got)) << type;
        EXPECT_EQ(got.b0, 0.0);
        EXPECT_EQ(got.a2, 0.0);
        // The band is then sent with five zero coefficients: it passes no signal.
        sBiquadWords words;
        EXPECT_FALSE(bq.PEQBandWords(0, type, 0, 30615, 512, words));
        EXPECT_TRUE(WordsEqual(words, sBiquadWords{8, 8, 8, 8, 8}));
        EXPECT_FALSE(bq.PEQFlatWords(type, 30615, 512, words));
        EXPECT_TRUE(WordsEqual(words, sBiquadWords{8, 8, 8, 8, 8}));
    }
}

TEST(BiquadFunctions, SettingsHeldToTheTypesRanges)
{
    cBiquadFunctions const bq;
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    struct sCase {
        int type;
        double G;
        double f;
        double Q;
        // The settings the section must be designed with.
        double heldG;
        double heldF;
        double heldQ;
    } const cases[] = {
        // Frequencies at or beyond half the sample rate, below 20 Hz or not a number.
        {nPEQ::PEQ_BELL, 6.0, 48000.0, 2.0, 6.0, 20000.0, 2.0},
        {nPEQ::PEQ_BELL, 6.0, 76000.0, 2.0, 6.0, 20000.0, 2.0},
        {nPEQ::PEQ_BELL, 6.0, 0.0, 2.0, 6.0, 20.0, 2.0},
        {nPEQ::PEQ_BELL, 6.0, -5.0, 2.0, 6.0, 20.0, 2.0},
        {nPEQ::PEQ_BELL, 6.0, nan, 2.0, 6.0, 20.0, 2.0},
        {nPEQ::PEQ_BELL, 6.0, inf, 2.0, 6.0, 20000.0, 2.0},
        // Q word 0 would divide by zero; a huge Q is held at 6.
        {nPEQ::PEQ_BELL, 6.0, 1000.0, 0.0, 6.0, 1000.0, 0.5},
        {nPEQ::PEQ_BELL_CONSTANT_Q, -6.0, 1000.0, 0.0, -6.0, 1000.0, 0.5},
        {nPEQ::PEQ_BELL, 6.0, 1000.0, 255.0, 6.0, 1000.0, 6.0},
        {nPEQ::PEQ_BELL, 6.0, 1000.0, nan, 6.0, 1000.0, 0.5},
        // Gains beyond the pages' range of +/-15 dB.
        {nPEQ::PEQ_BELL, 127.0, 1000.0, 2.0, 15.0, 1000.0, 2.0},
        {nPEQ::PEQ_BELL_CONSTANT_Q, -128.0, 1000.0, 2.0, -15.0, 1000.0, 2.0},
        {nPEQ::PEQ_LFSHELF, nan, 100.0, 1.0, 0.0, 100.0, 1.0},
    };
    for (auto const& c : cases) {
        sBiquadCoeffs got;
        sBiquadCoeffs want;
        ASSERT_TRUE(bq.CalculatePEQCoeffs(0, c.type, c.G, c.f, c.Q, got));
        bq.CalculatePEQCoeffs(0, c.type, c.heldG, c.heldF, c.heldQ, want);
        EXPECT_TRUE(WordsEqual(cBiquadFunctions::ToWords(got), cBiquadFunctions::ToWords(want)))
            << c.type << " G " << c.G << " f " << c.f << " Q " << c.Q;
        EXPECT_TRUE(cBiquadFunctions::IsUsable(got));
    }
    // A crossover band at half the sample rate is designed at 20 kHz.
    sBiquadCoeffs got;
    bq.CalculateXOverCoeffs(0, nPEQ::PEQ_HPASS_LWR_24, 48000.0, got);
    ExpectNear(got, RefPass2(true, 0.707106781187, 20000.0), "xover at fs/2");
}

TEST(BiquadFunctions, EveryWordOfEveryTypeIsUsable)
{
    // Across the whole of each parameter word, every type on either band parity gives
    // finite coefficients inside the word's range, and a bell never blows up on Q word 0.
    cBiquadFunctions const bq;
    UWORD const freqWords[] = {0, 1, 10699, 30615, 56622, 60000, 0xFFFF};
    UWORD const qWords[] = {0, 1, 128, 512, 896, 1536, 3968, 0xFFFF};
    SWORD const gains[] = {-32767, -3840, 0, 3840, 32767};
    for (int band = 0; band < 2; ++band) {
        for (int type = nPEQ::PEQ_BELL; type <= nPEQ::PEQ_NOTCH; ++type) {
            for (UWORD fw : freqWords) {
                for (UWORD qw : qWords) {
                    for (SWORD g : gains) {
                        sBiquadCoeffs c;
                        ASSERT_TRUE(
                            bq.CalculatePEQCoeffs(band, type, g / 256.0, UWORDToFreq(fw), qw / 256.0, c));
                        ASSERT_TRUE(cBiquadFunctions::IsUsable(c))
                            << "type " << type << " f " << fw << " Q " << qw << " gain " << g;
                    }
                    sBiquadCoeffs flat;
                    ASSERT_TRUE(bq.CalculatePEQFlatCoeffs(type, UWORDToFreq(fw), qw / 256.0, flat));
                    ASSERT_TRUE(cBiquadFunctions::IsUsable(flat)) << type << " " << fw << " " << qw;
                    EXPECT_NEAR(Magnitude(flat, 1000.0), 1.0, 1e-6) << type << " " << fw << " " << qw;
                }
                if (type >= nPEQ::PEQ_LPASS_BUTT_12 && type <= nPEQ::PEQ_HPASS_1ST_ORDER) {
                    sBiquadCoeffs c;
                    ASSERT_TRUE(bq.CalculateXOverCoeffs(band, type, UWORDToFreq(fw), c));
                    ASSERT_TRUE(cBiquadFunctions::IsUsable(c)) << "xover type " << type << " f " << fw;
                }
            }
        }
    }
    // A section that cannot be used is recognised as such.
    EXPECT_FALSE(cBiquadFunctions::IsUsable({std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 0}));
    EXPECT_FALSE(cBiquadFunctions::IsUsable({1.0, 0, 0, std::numeric_limits<double>::infinity(), 0}));
    EXPECT_FALSE(cBiquadFunctions::IsUsable({1.0, 0, 8.0, 0, 0}));
    EXPECT_TRUE(cBiquadFunctions::IsUsable({7.99, -8.0, 0, 0, 0}));
}

}  // namespace test_biquad_functions
