// The biquad designs, the type-to-design rules of the PEQ and crossover bands and the
// conversion to coefficient words. The expressions keep the order of operations of the
// designs as written, so the words come out the same on every build (no fused multiply-adds
// in the unit's code).
#include "UnitFirmware/Core/Processing/BiquadFunctions.h"

#include "TWNet/Core/ValueConversions.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double PI = 3.14159265358979323846;

// Bell bandwidth constant of the PEQ's (non constant-Q) bell.
constexpr double BELL_WIDTH_FACTOR = 0.3023944391;

// Pole radii of the notch by depth index.
constexpr double NOTCH_RADIUS[4] = {0.999673, 0.998691, 0.997382, 0.996729};

// The crossover's flat bell (0 dB, 1 kHz, Q 2.41, S 1, 96 kHz) as precomputed constants.
constexpr double XOVER_FLAT_K = 191931.45618673274;
// These constants belong together: with w = 2 * PI * 1000 and K = w / tan(PI * 1000 / 96000), this
// is K squared, the next one is w squared, and the last is 2 * (39478417.6 - 36837683874.0) =
// -73596410912.7. The B constant is the one Bell would compute for Q 2.41, its width factor
// included.
constexpr double XOVER_FLAT_K2 = 36837683873.95971;
constexpr double XOVER_FLAT_W2 = 39478417.60435743;
constexpr double XOVER_FLAT_B = 8624.701949485658;
constexpr double XOVER_FLAT_2_W2_MINUS_K2 = -73596410912.71071;

// Holds v to lo..hi; a value that is not a number becomes lo, so nothing unusable reaches a
// design.
double Hold(double v, double lo, double hi)
{
    // Both comparisons are false for a NaN, so without the explicit test it would pass through to
    // the final return unchanged.
    if (std::isnan(v) || v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

// Tests the low bit rather than a remainder, so a negative odd number counts as odd too.
bool IsOdd(int band) { return (band & 1) != 0; }

} // namespace

// The bilinear transform turns an analogue bell into a section with unity gain at DC and at half
// the sample rate and gain V at f. As in the other designs here, the feedback terms are stored
// negated: the denominator is 1 - a1/z - a2/z^2 before S is applied. S divides all five
// coefficients, so it scales them without moving poles or zeros.
void cBiquadFunctions::Bell(double const& G, double const& f, double const& Q, double const& S, double const& T,
                            double& b0, double& b1, double& b2, double& a1, double& a2) const
{
    double const V = std::pow(10.0, G / 20.0);
    double const w = 2.0 * PI * f;
    double const x = PI * f * T;
    double const K = w / std::tan(x);
    // Splits the gain evenly between numerator and denominator: (1 + k) / (1 - k) equals V. For V
    // = 2, k is 1/3, and the middle terms Z and P stand as 4/3 to 2/3. At 0 dB k is 0, so Z equals
    // P and the section passes its input unchanged, which FlatBell relies on.
    double const k = (V - 1.0) / (V + 1.0);
    double const B = w / (f * Q * PI * T * (1.0 / std::tan(x)) * BELL_WIDTH_FACTOR);
    double const K2 = K * K;
    double const w2 = w * w;
    double const P = (1.0 - k) * B * K;
    double const Z = (1.0 + k) * B * K;
    double const D = (K2 + P + w2) * S;
    b0 = (K2 + Z + w2) / D;
    b1 = 2.0 * (w2 - K2) / D;
    b2 = (K2 - Z + w2) / D;
    // The middle term of numerator and denominator is the same apart from the stored sign, since
    // the gain enters through Z and P alone.
    a1 = -b1;
    a2 = -(K2 - P + w2) / D;
}

// Same skeleton as Bell, but the bandwidth term has no width factor and the gain is not split by
// k, so the width on the unwidened side does not depend on the gain.
void cBiquadFunctions::ConstantQBell(double const& G, double const& f, double const& Q, double const& S,
                                     double const& T, double& b0, double& b1, double& b2, double& a1,
                                     double& a2) const
{
    double const V = std::pow(10.0, G / 20.0);
    double const w = 2.0 * PI * f;
    double const x = PI * f * T;
    double const K = w / std::tan(x);
    double const B = w / (f * Q * PI * T * (1.0 / std::tan(x)));
    double const K2 = K * K;
    double const w2 = w * w;
    // A boost widens the numerator only, a cut the denominator only: the two mirror.
    double Z;
    double P;
    // Z / P is V in both branches. With V = 2 the terms are Z = 2BK and P = BK; with V = 0.5 they
    // are Z = BK and P = 2BK, which is the boost with numerator and denominator swapped. At V = 1
    // both branches would give the same section.
    if (V >= 1.0) {
        Z = V * B * K;
        P = B * K;
    } else {
        Z = B * K;
        P = (B / V) * K;
    }
    double const D = (K2 + P + w2) * S;
    b0 = (K2 + Z + w2) / D;
    b1 = 2.0 * (w2 - K2) / D;
    b2 = (K2 - Z + w2) / D;
    a1 = -b1;
    a2 = -(K2 - P + w2) / D;
}

// First-order shelf: the gain is V at DC and 1 at half the sample rate. The unused second-order
// terms are set to zero so that the result still fills a whole biquad.
void cBiquadFunctions::LFShelf(double const& G, double const& f, double const& S, double const& T, double& b0,
                               double& b1, double& b2, double& a1, double& a2) const
{
    double const V = std::pow(10.0, G / 20.0);
    double const w = 2.0 * PI * f;
    double const K = w / std::tan(PI * f * T);
    // p and q add up to 1 and their ratio is V; for V = 2 they are 2/3 and 1/3. At 0 dB both are
    // 1/2, numerator and denominator become equal, and the shelf is flat.
    double const p = V / (V + 1.0);
    double const q = 1.0 / (V + 1.0);
    double const D = (K + 2.0 * PI * q * w) * S;
    b0 = (K + 2.0 * PI * p * w) / D;
    b1 = (2.0 * PI * p * w - K) / D;
    b2 = 0.0;
    a1 = -(2.0 * PI * q * w - K) / D;
    a2 = 0.0;
}

// The counterpart of LFShelf: p and q weight K instead of w, so the gain is 1 at DC and p / q = V
// at half the sample rate.
void cBiquadFunctions::HFShelf(double const& G, double const& f, double const& S, double const& T, double& b0,
                               double& b1, double& b2, double& a1, double& a2) const
{
    double const V = std::pow(10.0, G / 20.0);
    double const w = 2.0 * PI * f;
    double const K = w / std::tan(PI * f * T);
    double const p = V / (V + 1.0);
    double const q = 1.0 / (V + 1.0);
    double const m = 0.159 * w;
    double const D = (m + q * K) * S;
    b0 = (m + p * K) / D;
    b1 = (m - p * K) / D;
    b2 = 0.0;
    a1 = -(m - q * K) / D;
    a2 = 0.0;
}

// Second-order high-pass by the bilinear transform. The double zero at DC gives b0, -2 b0, b0; the
// gain is 1 at half the sample rate and Q at f.
void cBiquadFunctions::HPF(double const& Q, double const& f, double const& S, double const& T, double const& fs,
                           double& b0, double& b1, double& b2, double& a1, double& a2) const
{
    double const t = std::tan(PI * f * T);
    // u is the cut-off pre-warped by the tangent, so that it lands on f after the transform, and v
    // is the transform's own constant. Mathematically fs cancels, since only the ratio u / v = t
    // matters, and T alone places the cut-off.
    double const u = 2.0 * t * fs;
    double const v = 2.0 * fs;
    double const D = (u * v / Q + v * v + u * u) * S;
    b0 = v * v / D;
    b1 = -2.0 * b0;
    b2 = b0;
    a1 = -2.0 * (u * u - v * v) / D;
    a2 = -(v * v + u * u - u * v / Q) / D;
}

// Shares its denominator with HPF at the same f and Q, so the two differ in the numerator alone.
// Here the double zero sits at half the sample rate and the gain at DC is 1.
void cBiquadFunctions::LPF(double const& Q, double const& f, double const& S, double const& T, double const& fs,
                           double& b0, double& b1, double& b2, double& a1, double& a2) const
{
    double const t = std::tan(PI * f * T);
    double const u = 2.0 * t * fs;
    double const v = 2.0 * fs;
    double const D = (u * v / Q + v * v + u * u) * S;
    b0 = u * u / D;
    b1 = 2.0 * b0;
    b2 = b0;
    a1 = -2.0 * (u * u - v * v) / D;
    a2 = -(v * v + u * u - u * v / Q) / D;
}

// First-order low-pass: b0 + b1 and the denominator at DC are both 2u before scaling, hence unity
// gain there, and the equal signs of b0 and b1 put the zero at half the sample rate.
void cBiquadFunctions::LPRC(double const& f, double const& S, double const& T, double const& fs, double& b0,
                            double& b1, double& b2, double& a1, double& a2) const
{
    double const u = 2.0 * std::tan(PI * f * T) * fs;
    double const v = 2.0 * fs;
    double const D = (v + u) * S;
    b0 = u / D;
    b1 = u / D;
    b2 = 0.0;
    a1 = -(u - v) / D;
    a2 = 0.0;
}

// Same pole as LPRC at the same f; the opposite signs of b0 and b1 move the zero to DC, and the
// gain is 1 at half the sample rate.
void cBiquadFunctions::HPRC(double const& f, double const& S, double const& T, double const& fs, double& b0,
                            double& b1, double& b2, double& a1, double& a2) const
{
    double const u = 2.0 * std::tan(PI * f * T) * fs;
    double const v = 2.0 * fs;
    double const D = (v + u) * S;
    b0 = v / D;
    b1 = -v / D;
    b2 = 0.0;
    a1 = -(u - v) / D;
    a2 = 0.0;
}

// The zeros lie on the unit circle at the angle of f, which removes that frequency completely
// whatever the depth. The poles sit at the same angle just inside the circle.
void cBiquadFunctions::Notch(double const& f, int const& depth, double const& S, double const& T, double& b0,
                             double& b1, double& b2, double& a1, double& a2) const
{
    double const c = std::cos(2.0 * PI * f * T);
    // Keeps the table index within 0 to 3 for callers that pass an unchecked depth. A higher index
    // selects a smaller radius, which moves the poles away from the zeros and widens the notch.
    int const index = depth < 0 ? 0 : (depth > 3 ? 3 : depth);
    double const r = NOTCH_RADIUS[index];
    b0 = 1.0 / S;
    b1 = -2.0 * c / S;
    b2 = 1.0 / S;
    a1 = 2.0 * r * c / S;
    a2 = -(r * r) / S;
}

// Unlike the other designs here this one takes no S, so its coefficients come out unscaled. The
// gain is zero at DC and at half the sample rate and reaches 1 between the two band edges.
void cBiquadFunctions::BandPass(double const& Q, double const& f, double const& T, double& b0, double& b1,
                                double& b2, double& a1, double& a2) const
{
    // Finds band edges that are f / Q apart and have f as their geometric mean. For f = 1000 and Q
    // = 1, r is about 2.236, the edges are about 1618 and 618, their difference is 1000 and their
    // product is f squared. The upper edge has to stay below half the sample rate, because its
    // tangent turns negative beyond that.
    double const r = std::sqrt(1.0 / (Q * Q) + 4.0);
    double const fU = (1.0 / Q + r) * f / 2.0;
    double const fL = (r - 1.0 / Q) * f / 2.0;
    double const tU = std::tan(PI * fU * T);
    double const tL = std::tan(PI * fL * T);
    double const d = tU - tL;
    double const m = tU * tL;
    double const D = d + 1.0 + m;
    b0 = d / D;
    b1 = 0.0;
    b2 = -b0;
    a1 = -(2.0 * m - 2.0) / D;
    a2 = -(m + 1.0 - d) / D;
}

// The denominator holds the numerator's coefficients in reverse order, so the magnitude is 1 at
// every frequency and only the phase turns. The signal keeps its sign at DC and is inverted at f.
// A larger Q makes beta smaller and alpha closer to 1, which narrows the region where the phase
// turns.
void cBiquadFunctions::AllpassBPF(double const& Q, double const& f, double const& S, double const& T, double& b0,
                                  double& b1, double& b2, double& a1, double& a2) const
{
    double const x = PI * f * T;
    double const beta = x * x / (Q * std::tan(x));
    double const alpha = (1.0 - beta) / (1.0 + beta);
    double const c = std::cos(2.0 * PI * f * T);
    b0 = alpha / S;
    b1 = -(alpha + 1.0) * c / S;
    b2 = 1.0 / S;
    a1 = -b1;
    a2 = -b0;
}

// First-order all-pass with its sign flipped: the signal is inverted at DC and keeps its sign at
// half the sample rate. The pole is stable while g lies between -1 and 1, which needs a positive t
// and therefore f below about 0.45 of the sample rate.
void cBiquadFunctions::AllpassLPF(double const& f, double const& S, double const& T, double& b0, double& b1,
                                  double& b2, double& a1, double& a2) const
{
    double const t = std::tan(2.0 * PI * f * T * 0.556);
    double const g = (t - 1.0) / (t + 1.0);
    b0 = -g / S;
    b1 = -1.0 / S;
    b2 = 0.0;
    a1 = -g / S;
    a2 = 0.0;
}

// The same first-order form as AllpassLPF without the sign flip, so DC keeps its sign and half the
// sample rate is inverted. With this factor the tangent's argument stays below PI / 2 up to half
// the sample rate.
void cBiquadFunctions::AllpassHPF(double const& f, double const& S, double const& T, double& b0, double& b1,
                                  double& b2, double& a1, double& a2) const
{
    double const t = std::tan(2.0 * PI * f * T * 0.477);
    double const g = (t - 1.0) / (t + 1.0);
    b0 = g / S;
    b1 = 1.0 / S;
    b2 = 0.0;
    a1 = -g / S;
    a2 = 0.0;
}

// Second-order shelf with gain V at DC and 1 at half the sample rate. m sets the damping of poles
// and zeros alike: at 1 each pair is a double real root, above 1 the pairs become complex.
void cBiquadFunctions::LFShelf2nd(double const& G, double const& f, double const& m, double const& S,
                                  double const& T, double& b0, double& b1, double& b2, double& a1, double& a2) const
{
    double const V = std::pow(10.0, G / 20.0);
    double const w = 2.0 * PI * f;
    double const K = w / std::tan(PI * f * T);
    // The gain enters squared through P1 and P2, so the split is made from the root of V. For V =
    // 4, A is 2 and k is 1/3, P1 / P2 is 2, and its square gives back the 4 at DC.
    double const A = std::sqrt(V);
    double const k = (A - 1.0) / (A + 1.0);
    double const P1 = (1.0 + k) * PI;
    double const P2 = (1.0 - k) * PI;
    double const K2 = K * K;
    double const w2 = w * w;
    double const D = (m * K2 + 2.0 * K * P2 * w + P2 * P2 * w2) * S;
    b0 = (m * K2 + 2.0 * K * P1 * w + P1 * P1 * w2) / D;
    b1 = 2.0 * (P1 * P1 * w2 - m * K2) / D;
    b2 = (m * K2 - 2.0 * K * P1 * w + P1 * P1 * w2) / D;
    a1 = -2.0 * (P2 * P2 * w2 - m * K2) / D;
    a2 = -(m * K2 - 2.0 * K * P2 * w + P2 * P2 * w2) / D;
}

// Mirrors LFShelf2nd by moving the P1 and P2 squares from w2 to K2: the gain is 1 at DC and V at
// half the sample rate, with m acting on the damping in the same way.
void cBiquadFunctions::HFShelf2nd(double const& G, double const& f, double const& m, double const& S,
                                  double const& T, double& b0, double& b1, double& b2, double& a1, double& a2) const
{
    double const V = std::pow(10.0, G / 20.0);
    double const w = 2.0 * PI * f;
    double const K = w / std::tan(PI * f * T);
    double const A = std::sqrt(V);
    double const k = (A - 1.0) / (A + 1.0);
    double const P1 = (1.0 + k) * PI;
    double const P2 = (1.0 - k) * PI;
    double const K2 = K * K;
    double const w2 = w * w;
    double const D = (m * w2 + P2 * P2 * K2 + 2.0 * K * P2 * w) * S;
    b0 = (m * w2 + P1 * P1 * K2 + 2.0 * K * P1 * w) / D;
    b1 = 2.0 * (m * w2 - P1 * P1 * K2) / D;
    b2 = (P1 * P1 * K2 - 2.0 * K * P1 * w + m * w2) / D;
    a1 = -2.0 * (m * w2 - P2 * P2 * K2) / D;
    a2 = -(P2 * P2 * K2 - 2.0 * K * P2 * w + m * w2) / D;
}

// A bell at 0 dB has equal numerator and denominator, so f and Q affect the stored coefficients
// but not the response: b0 is 1 / COEFF_SCALE, a1 is -b1 and a2 is -b2.
void cBiquadFunctions::FlatBell(double f, double Q, sBiquadCoeffs& out) const
{
    double const G = 0.0;
    Bell(G, f, Q, COEFF_SCALE, SAMPLE_PERIOD, out.b0, out.b1, out.b2, out.a1, out.a2);
}

// Returns false, leaving out untouched, for a type outside the PEQ range. An accepted type yields
// true, even when the design had to be replaced by a flat one. For the notch, Q carries the depth
// index rather than a bandwidth.
bool cBiquadFunctions::CalculatePEQCoeffs(int band, int type, double G, double f, double Q,
                                          sBiquadCoeffs& out) const
{
    if (type < nPEQ::PEQ_BELL || type > nPEQ::PEQ_NOTCH)
        return false;
    // Keep every input inside what the type is designed for: the designs themselves would
    // divide by a zero Q or run into tan(pi/2) at half the sample rate.
    G = std::isnan(G) ? 0.0 : Hold(G, -MAX_GAIN_DB, MAX_GAIN_DB);
    // A NaN frequency or Q falls to its lower limit here. A NaN gain is caught before Hold, which
    // would have turned it into the deepest cut instead of 0 dB.
    f = Hold(f, MIN_FREQUENCY, MAX_FREQUENCY);
    Q = type == nPEQ::PEQ_NOTCH ? Hold(Q, MIN_NOTCH_DEPTH, MAX_NOTCH_DEPTH) : Hold(Q, MIN_Q, MAX_Q);
    double const S = COEFF_SCALE;
    double const T = SAMPLE_PERIOD;
    double const fs = SAMPLE_RATE;
    // This raised cut-off is used by the three Butterworth low-pass types; the other low-pass
    // types below take f itself.
    double const fLow = f < LPF_LOWER_FREQ_LIMIT ? LPF_LOWER_FREQ_LIMIT : f;
    bool const odd = IsOdd(band);
    sBiquadCoeffs c;
    switch (type) {
    case nPEQ::PEQ_BELL:
        Bell(G, f, Q, S, T, c.b0, c.b1, c.b2, c.a1, c.a2);
        break;
    case nPEQ::PEQ_BELL_CONSTANT_Q:
        ConstantQBell(G, f, Q, S, T, c.b0, c.b1, c.b2, c.a1, c.a2);
        break;
    case nPEQ::PEQ_LFSHELF:
        LFShelf(G, f, S, T, c.b0, c.b1, c.b2, c.a1, c.a2);
        break;
    case nPEQ::PEQ_HFSHELF:
        HFShelf(G, f, S, T, c.b0, c.b1, c.b2, c.a1, c.a2);
        break;
    case nPEQ::PEQ_LPASS_BUTT_12:
        LPF(Q_BUTTERWORTH_12, fLow, S, T, fs, c.b0, c.b1, c.b2, c.a1, c.a2);
        break;
    // The 18 dB slope takes two bands in series: the odd one supplies the first-order section and
    // the even one the second-order section. Both must be set to the same type and frequency to
    // form the filter.
    case nPEQ::PEQ_LPASS_BUTT_18:
        if (odd)
            LPRC(fLow, S, T, fs, c.b0, c.b1, c.b2, c.a1, c.a2);
        else
            LPF(Q_BUTTERWORTH_18, fLow, S, T, fs, c.b0, c.b1, c.b2, c.a1, c.a2);
        break;
    // Two second-order sections again, told apart by their Q: the parity of the band decides which
    // of the two pole pairs it supplies.
    case nPEQ::PEQ_LPASS_BUTT_24:
        LPF(odd ? Q_BUTTERWORTH_24_ODD : Q_BUTTERWORTH_24_EVEN, fLow, S, T, fs, c.b0, c.b1, c.b2, c.a1, c.a2);
        break;
    case nPEQ::PEQ_LPASS_LWR_12:
    case nPEQ::PEQ_LPASS_1ST_ORDER:
        LPRC(f, S, T, fs, c.b0, c.b1, c.b2, c.a1, c.a2);
        break;
    // Parity plays no part here: two bands set alike give two identical Butterworth sections in
    // series, which together are 6 dB down at f.
    case nPEQ::PEQ_LPASS_LWR_24:
        LPF(Q_BUTTERWORTH_12, f, S, T, fs, c.b0, c.b1, c.b2, c.a1, c.a2);
        break;
    case nPEQ::PEQ_HPASS_BUTT_12:
    case nPEQ::PEQ_HPASS_LWR_24:
        HPF(Q_BUTTERWORTH_12, f, S, T, fs, c.b0, c.b1, c.b2, c.a1, c.a2);
        break;
    case nPEQ::PEQ_HPASS_BUTT_18:
        if (odd)
            HPRC(f, S, T, fs, c.b0, c.b1, c.b2, c.a1, c.a2);
        else
            HPF(Q_BUTTERWORTH_18, f, S, T, fs, c.b0, c.b1, c.b2, c.a1, c.a2);
        break;
    case nPEQ::PEQ_HPASS_BUTT_24:
        HPF(odd ? Q_BUTTERWORTH_24_ODD : Q_BUTTERWORTH_24_EVEN, f, S, T, fs, c.b0, c.b1, c.b2, c.a1, c.a2);
        break;
    case nPEQ::PEQ_HPASS_LWR_12:
    case nPEQ::PEQ_HPASS_1ST_ORDER:
        HPRC(f, S, T, fs, c.b0, c.b1, c.b2, c.a1, c.a2);
        break;
    case nPEQ::PEQ_NOTCH: {
        // The cast drops the fraction, so a held value of 2.9 selects depth index 2.
        int const depth = static_cast<int>(Q);
        Notch(f, depth, S, T, c.b0, c.b1, c.b2, c.a1, c.a2);
        break;
    }
    }
    // A section that still cannot be used is replaced by the band's pass-through.
    if (!IsUsable(c))
        return CalculatePEQFlatCoeffs(type, f, Q, out);
    out = c;
    return true;
}

// Builds a pass-through section for the type: bell and shelves use their own design at 0 dB, where
// numerator and denominator cancel. The range check comes first, so an unknown type returns false
// and out is not written.
bool cBiquadFunctions::CalculatePEQFlatCoeffs(int type, double f, double Q, sBiquadCoeffs& out) const
{
    if (type < nPEQ::PEQ_BELL || type > nPEQ::PEQ_NOTCH)
        return false;
    f = Hold(f, MIN_FREQUENCY, MAX_FREQUENCY);
    double const G = 0.0;
    sBiquadCoeffs c;
    switch (type) {
    case nPEQ::PEQ_BELL:
        FlatBell(f, Hold(Q, MIN_Q, MAX_Q), c);
        break;
    case nPEQ::PEQ_LFSHELF:
        LFShelf(G, f, COEFF_SCALE, SAMPLE_PERIOD, c.b0, c.b1, c.b2, c.a1, c.a2);
        break;
    case nPEQ::PEQ_HFSHELF:
        HFShelf(G, f, COEFF_SCALE, SAMPLE_PERIOD, c.b0, c.b1, c.b2, c.a1, c.a2);
        break;
    // The remaining types get a bell with a fixed Q. That includes the notch, whose Q argument is
    // a depth index and would not make sense as a bell's Q.
    default:
        FlatBell(f, Q_FLAT_BELL, c);
        break;
    }
    // The last resort depends on neither f nor Q, so the chain of fallbacks ends here.
    if (!IsUsable(c)) {
        CalculateXOverFlatCoeffs(out);
        return true;
    }
    out = c;
    return true;
}

// Accepts the low-pass and high-pass types alone; bells, shelves and the notch return false with
// out untouched. Unlike the PEQ path, low-pass cut-offs are not raised to LPF_LOWER_FREQ_LIMIT
// here.
bool cBiquadFunctions::CalculateXOverCoeffs(int band, int type, double f, sBiquadCoeffs& out) const
{
    if (type < nPEQ::PEQ_LPASS_BUTT_12 || type > nPEQ::PEQ_HPASS_1ST_ORDER)
        return false;
    f = Hold(f, MIN_FREQUENCY, MAX_FREQUENCY);
    double const S = COEFF_SCALE;
    double const T = SAMPLE_PERIOD;
    double const fs = SAMPLE_RATE;
    bool const odd = IsOdd(band);
    // The high-pass types mirror the low-pass ones, kind for kind.
    static_assert(nPEQ::PEQ_HPASS_1ST_ORDER - nPEQ::PEQ_HPASS_BUTT_12 ==
                      nPEQ::PEQ_LPASS_1ST_ORDER - nPEQ::PEQ_LPASS_BUTT_12,
                  "the high-pass types follow the low-pass ones in the same order");
    bool const high = type >= nPEQ::PEQ_HPASS_BUTT_12;
    // Reduces the type to its offset within its own group, so one switch serves both directions.
    // This relies on the two groups of enumerators keeping the same order throughout.
    int const kind = type - (high ? nPEQ::PEQ_HPASS_BUTT_12 : nPEQ::PEQ_LPASS_BUTT_12);
    sBiquadCoeffs c;
    // Both helpers write into c by reference and choose the direction from high, which leaves the
    // switch to decide just the order and the Q.
    auto secondOrder = [&](double q) {
        if (high)
            HPF(q, f, S, T, fs, c.b0, c.b1, c.b2, c.a1, c.a2);
        else
            LPF(q, f, S, T, fs, c.b0, c.b1, c.b2, c.a1, c.a2);
    };
    auto firstOrder = [&] {
        if (high)
            HPRC(f, S, T, fs, c.b0, c.b1, c.b2, c.a1, c.a2);
        else
            LPRC(f, S, T, fs, c.b0, c.b1, c.b2, c.a1, c.a2);
    };
    switch (kind) {
    // One second-order section already gives the full slope, so the odd band of the pair is made
    // flat. Filling both bands would double the slope.
    case nPEQ::PEQ_LPASS_BUTT_12 - nPEQ::PEQ_LPASS_BUTT_12:
        if (odd)
            CalculateXOverFlatCoeffs(c);
        else
            secondOrder(Q_BUTTERWORTH_12);
        break;
    case nPEQ::PEQ_LPASS_BUTT_18 - nPEQ::PEQ_LPASS_BUTT_12:
        if (odd)
            firstOrder();
        else
            secondOrder(Q_BUTTERWORTH_18);
        break;
    case nPEQ::PEQ_LPASS_BUTT_24 - nPEQ::PEQ_LPASS_BUTT_12:
        secondOrder(odd ? Q_BUTTERWORTH_24_ODD : Q_BUTTERWORTH_24_EVEN);
        break;
    case nPEQ::PEQ_LPASS_LWR_12 - nPEQ::PEQ_LPASS_BUTT_12:
        firstOrder();
        break;
    case nPEQ::PEQ_LPASS_LWR_24 - nPEQ::PEQ_LPASS_BUTT_12:
        secondOrder(Q_BUTTERWORTH_12);
        break;
    // Like the 12 dB Butterworth case, the even band does all the work. PEQ_LPASS_LWR_12 above
    // differs from this in using a first-order section in both bands.
    case nPEQ::PEQ_LPASS_1ST_ORDER - nPEQ::PEQ_LPASS_BUTT_12:
        if (odd)
            CalculateXOverFlatCoeffs(c);
        else
            firstOrder();
        break;
    }
    if (!IsUsable(c))
        CalculateXOverFlatCoeffs(c);
    out = c;
    return true;
}

// Bell's formulas at 0 dB with the constants filled in. b0 is 1 / COEFF_SCALE and the poles cancel
// the zeros, so the section stays flat at any sample rate, although the constants were worked out
// for 96 kHz.
void cBiquadFunctions::CalculateXOverFlatCoeffs(sBiquadCoeffs& out) const
{
    // At 0 dB the numerator and denominator terms are the same: P = Z = B K.
    double const P = XOVER_FLAT_B * XOVER_FLAT_K;
    double const D = (XOVER_FLAT_K2 + P + XOVER_FLAT_W2) * COEFF_SCALE;
    out.b0 = (XOVER_FLAT_K2 + P + XOVER_FLAT_W2) / D;
    out.b1 = XOVER_FLAT_2_W2_MINUS_K2 / D;
    out.b2 = (XOVER_FLAT_K2 - P + XOVER_FLAT_W2) / D;
    out.a1 = -out.b1;
    out.a2 = -(XOVER_FLAT_K2 - P + XOVER_FLAT_W2) / D;
}

// Gain and Q words count in 1/256: a gain of 1536 is 6 dB, -768 is -3 dB, and for the notch a
// qWord of 512 is depth index 2. out is written even when the type is refused, so the return value
// has to be checked before the words are used.
bool cBiquadFunctions::PEQBandWords(int band, int type, SWORD gain, UWORD freqWord, UWORD qWord,
                                    sBiquadWords& out) const
{
    sBiquadCoeffs c;
    bool const ok = CalculatePEQCoeffs(band, type, gain / 256.0, UWORDToFreq(freqWord), qWord / 256.0, c);
    out = ToWords(c);
    return ok;
}

bool cBiquadFunctions::PEQFlatWords(int type, UWORD freqWord, UWORD qWord, sBiquadWords& out) const
{
    sBiquadCoeffs c;
    bool const ok = CalculatePEQFlatCoeffs(type, UWORDToFreq(freqWord), qWord / 256.0, c);
    out = ToWords(c);
    return ok;
}

bool cBiquadFunctions::XOverBandWords(int band, int type, UWORD freqWord, sBiquadWords& out) const
{
    sBiquadCoeffs c;
    bool const ok = CalculateXOverCoeffs(band, type, UWORDToFreq(freqWord), c);
    out = ToWords(c);
    return ok;
}

// Scales, truncates toward zero, adds 8 and saturates. A scaled value of 1000.7 becomes 1008 and
// -1000.7 becomes -992. A NaN gives 8, the same word as a coefficient of zero.
SLONG cBiquadFunctions::CoefficientWord(double c)
{
    if (std::isnan(c))
        return 8;
    // Integers of this size are exact in a double, so the sum is the word itself.
    double const w = std::trunc(c * COEFF_WORD_SCALE) + 8.0;
    // The limits are compared as doubles before the cast, because converting a double outside the
    // integer's range is undefined. Infinities end up at the limits as well.
    if (w >= static_cast<double>(std::numeric_limits<SLONG>::max()))
        return std::numeric_limits<SLONG>::max();
    if (w <= static_cast<double>(std::numeric_limits<SLONG>::min()))
        return std::numeric_limits<SLONG>::min();
    return static_cast<SLONG>(w);
}

sBiquadWords cBiquadFunctions::ToWords(sBiquadCoeffs const& c)
{
    sBiquadWords w;
    w.b2 = CoefficientWord(c.b2);
    w.b1 = CoefficientWord(c.b1);
    w.b0 = CoefficientWord(c.b0);
    w.a2 = CoefficientWord(c.a2);
    w.a1 = CoefficientWord(c.a1);
    return w;
}

// Checks that every coefficient is finite and that its word fits without saturating, since a
// clipped coefficient would give a different filter. Stability is not examined.
bool cBiquadFunctions::IsUsable(sBiquadCoeffs const& c)
{
    for (double v : {c.b0, c.b1, c.b2, c.a1, c.a2}) {
        if (!std::isfinite(v))
            return false;
        // Repeats the arithmetic of CoefficientWord, and the two have to change together. A word
        // exactly at either limit is still accepted, because it can be represented.
        double const w = std::trunc(v * COEFF_WORD_SCALE) + 8.0;
        if (w > static_cast<double>(std::numeric_limits<SLONG>::max()) ||
            w < static_cast<double>(std::numeric_limits<SLONG>::min()))
            return false;
    }
    return true;
}
