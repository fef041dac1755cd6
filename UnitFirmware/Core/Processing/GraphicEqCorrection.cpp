// The graphic EQ's band-interaction correction: the per-type choice of correction set and
// bell shape, the spill approximations, the three correction sweeps and the bell designs.
// The spill and the sweeps work in single precision, the designs in double; the order of
// operations follows the formulas as written so that the words are the same on every build.
#include "UnitFirmware/Core/Processing/GraphicEqCorrection.h"

#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int PASSES = 3;
// Each set is one row of the tables below. Types 0, 1 and 2 use the set of their own number for
// all bands. Type 3 chooses per band, set 0 for a cut and set 3 otherwise.
constexpr int SETS = 4;

// Per correction set and sweep: how far the neighbours reach, and the factor and exponent
// of the amount taken off (a E^b).
constexpr int REACH[SETS][PASSES] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
constexpr double FACTOR[SETS][PASSES] = {
    {0.00092, 0.00092, 0.00092}, {0.05, 0.05, 0.08}, {0.07, 0.2, 0.35}, {0.11, 0.0007, 0.0007}};
// The exponents are odd whole numbers, so the power keeps the sign of E: spill from boosts lowers
// a gain and spill from cuts raises it. An even exponent would lose that sign, and a fractional
// one would give no number for a negative E.
constexpr double EXPONENT[SETS][PASSES] = {{3, 3, 3}, {1, 1, 1}, {1, 1, 1}, {1, 3, 3}};

// Bandwidth terms of the hybrid bell's spill, x and x^3 by distance.
float HybridCoefficient(int i)
{
    // Indexes 0 to 2 are the linear terms for distances 1 to 3, and 3 to 5 the cubic ones. The
    // first cubic term is therefore middle[3], and the other two are in trailing.
    auto const& e = gGraphicEQBandErrorApproximationConsts;
    return i < 4 ? e.middle[i] : e.trailing[i - 4];
}

float WithSignOf(float gain, float spill) { return gain < 0.0f ? -spill : spill; }

float HoldGain(float g)
{
    if (g > cGraphicEqCorrection::MAX_GAIN_DB)
        return cGraphicEqCorrection::MAX_GAIN_DB;
    if (g < -cGraphicEqCorrection::MAX_GAIN_DB)
        return -cGraphicEqCorrection::MAX_GAIN_DB;
    return g;
}

sBiquadCoeffs PassThrough()
{
    sBiquadCoeffs c;
    c.b0 = 1.0;
    return c;
}

} // namespace

// The last gains start at 0 with no band marked, so faders that correct to 0 dB produce no design
// at first. The owner must already hold the flat words or mark the bands itself.
cGraphicEqCorrection::cGraphicEqCorrection()
{
    std::memcpy(&mConsts, &g28BandGraphicEQBiquadCalculationConsts, sizeof mConsts);
    for (int k = 0; k < BANDS; ++k) {
        mGain[k] = 0.0f;
        mCut[k] = false;
        mType[k] = GEQ_BELL_CONSTANT_Q;
        mLastGain[k] = 0.0f;
        mChanged[k] = false;
    }
}

void cGraphicEqCorrection::MarkChanged(int band)
{
    if (IsBand(band))
        mChanged[band] = true;
}

bool cGraphicEqCorrection::IsChanged(int band) const { return IsBand(band) && mChanged[band]; }
float cGraphicEqCorrection::CorrectedGain(int band) const { return IsBand(band) ? mGain[band] : 0.0f; }
bool cGraphicEqCorrection::IsCut(int band) const { return IsBand(band) && mCut[band]; }
eGEQBellType cGraphicEqCorrection::BellType(int band) const
{
    return IsBand(band) ? mType[band] : GEQ_BELL_CONSTANT_Q;
}

float cGraphicEqCorrection::ConstQApproxBellError(int d, float gain)
{
    auto const& c = gGraphicEQBandErrorApproximationConsts.leading;
    float const x = std::fabs(gain);
    float spill;
    switch (d) {
    case 1:
        // The polynomials work on the magnitude, and the sign is put back at the end. Otherwise
        // the squared terms would make a cut spill upwards.
        spill = c[0] * x + c[1] * (x * x);
        break;
    case 2:
        spill = c[2] * x + c[3] * (x * x * x);
        break;
    case 3:
        spill = c[4] * x + c[5] * (x * x) + c[6] * (x * x * x);
        break;
    default:
        TRACE_ERR("Unhandled OffsetDistance for ConstQApproxBellError");
        return 0.0f;
    }
    return WithSignOf(gain, spill);
}

float cGraphicEqCorrection::NonConstQApproxBellError(int d, float gain)
{
    auto const& e = gGraphicEQBandErrorApproximationConsts;
    float const* table;
    switch (d) {
    case 1:
        table = e.table1;
        break;
    case 2:
        table = e.table2;
        break;
    case 3:
        table = e.table3;
        break;
    default:
        TRACE_ERR("Unhandled OffsetDistance for NonConstQApproxBellError");
        return 0.0f;
    }
    float const x = std::fabs(gain);
    // Rounded to 1/8 dB and capped at the table's end before it becomes an index, so that
    // neither a huge gain nor one that is not a number can reach past the table.
    float const scaled = x * 8.0f + 0.5f;
    // The range is tested before the conversion because converting a float too large for an int is
    // undefined. For example, -6.3 dB scales to 50.9, takes entry 50 (6.25 dB) and returns it
    // negated.
    int index = GRAPHIC_EQ_ERROR_TABLE_ENTRIES - 1;
    // As x is never negative, this holds only for a gain that is not a number.
    if (!(scaled >= 0.0f))
        index = 0;
    else if (scaled < static_cast<float>(GRAPHIC_EQ_ERROR_TABLE_ENTRIES - 1))
        index = static_cast<int>(scaled);
    return WithSignOf(gain, table[index]);
}

float cGraphicEqCorrection::HybridBoostApproxBellError(int d, float gain)
{
    if (d < 1 || d > 3) {
        TRACE_ERR("Unhandled OffsetDistance for HybridBoostApproxBellError");
        return 0.0f;
    }
    float const x = std::fabs(gain);
    // Distance 1 reads coefficients 0 and 3, and distance 3 reads 2 and 5. The range check above
    // keeps both indexes inside the tables.
    float const spill = HybridCoefficient(d - 1) * x + HybridCoefficient(d + 2) * (x * x * x);
    return WithSignOf(gain, spill);
}

float cGraphicEqCorrection::ApproxTotalBandError(int band, int N, int bandCount, float const* gains,
                                                 eGEQBellType const* types)
{
    int const count = bandCount > BANDS ? BANDS : bandCount;
    if (gains == nullptr || types == nullptr || band < 0 || band >= count)
        return 0.0f;
    // The spills are summed with their signs, so neighbours at +6 and -6 dB with the same shape
    // and distance cancel out.
    float total = 0.0f;
    for (int o = -N; o <= N; ++o) {
        int const j = band + o;
        // Bands at the edges simply have fewer neighbours: band 0 with N = 3 sums bands 1 to 3
        // only.
        if (o == 0 || j < 0 || j >= count)
            continue;
        int const d = o < 0 ? -o : o;
        // The neighbour's shape selects the estimate, not the shape of the band being corrected,
        // as type 3 mixes shapes.
        switch (types[j]) {
        case GEQ_BELL_CONSTANT_Q:
            total += ConstQApproxBellError(d, gains[j]);
            break;
        case GEQ_BELL_NON_CONSTANT_Q:
            total += NonConstQApproxBellError(d, gains[j]);
            break;
        case GEQ_BELL_HYBRID_BOOST:
            total += HybridBoostApproxBellError(d, gains[j]);
            break;
        default:
            TRACE_ERR("Unhandled eGEQBellType (%d)", static_cast<int>(types[j]));
            break;
        }
    }
    return total;
}

void cGraphicEqCorrection::ModifyGainsForCombinationalGainReduction(UWORD const faders[BANDS], int geqType)
{
    int set[BANDS];
    // This loop must finish before the sweeps start, because a correction reads gains and shapes
    // on both sides of its band.
    for (int k = 0; k < BANDS; ++k) {
        float const g = HoldGain(static_cast<float>(UWORDToGain(faders[k])) / 256.0f);
        mGain[k] = g;
        // Cut or boost is decided from the fader, before any correction. A small boost that the
        // sweeps push below 0 dB keeps its boost set and shape.
        mCut[k] = g < 0.0f;
        switch (geqType) {
        case 0:
            set[k] = 0;
            mType[k] = GEQ_BELL_CONSTANT_Q;
            break;
        case 1:
            set[k] = 1;
            mType[k] = GEQ_BELL_NON_CONSTANT_Q;
            break;
        case 2:
            set[k] = 2;
            mType[k] = GEQ_BELL_CONSTANT_Q;
            break;
        case 3:
            set[k] = mCut[k] ? 0 : 3;
            mType[k] = mCut[k] ? GEQ_BELL_CONSTANT_Q : GEQ_BELL_HYBRID_BOOST;
            break;
        default:
            TRACE_ERR("Unhandled GEQType(%d)", geqType);
            set[k] = 0;
            mType[k] = GEQ_BELL_CONSTANT_Q;
            break;
        }
    }

    // Each band sees the gains already corrected in the same sweep; the middle sweep runs
    // downwards so that both sides get their turn first.
    auto correct = [&](int k, int pass) {
        int const s = set[k];
        float const E = ApproxTotalBandError(k, REACH[s][pass], BANDS, mGain, mType);
        // With E = 10 dB, set 0 takes off 0.00092 x 1000 = 0.92 dB, while the first sweep of set 1
        // takes off 0.05 x 10 = 0.5 dB.
        mGain[k] = mGain[k] - static_cast<float>(FACTOR[s][pass] * std::pow(static_cast<double>(E), EXPONENT[s][pass]));
    };
    for (int k = 0; k < BANDS; ++k)
        correct(k, 0);
    for (int k = BANDS - 1; k >= 0; --k)
        correct(k, 1);
    for (int k = 0; k < BANDS; ++k)
        correct(k, 2);

    for (int k = 0; k < BANDS; ++k) {
        // Truncation is towards zero, so 2.999 dB becomes 767/256. Multiples of 1/256 are exact in
        // a float here, which makes the plain comparison below reliable.
        float const g = std::trunc(mGain[k] * 256.0f) / 256.0f;
        mGain[k] = g;
        // Only the gain is compared. A type change that alters the shape but not the corrected
        // gain needs MarkChanged to get a new design.
        if (g != mLastGain[k]) {
            mLastGain[k] = g;
            mChanged[k] = true;
        }
    }
}

// The gain at the centre is Bn / Bd = V. At +6 dB Bn is about 2B, and at -6 dB Bd is, so the two
// responses multiply to 1. At 0 dB numerator and denominator are equal.
void cGraphicEqCorrection::ConstQBell(double G, double w, double K, double B, double& b0, double& b1, double& b2,
                                      double& a2)
{
    double const V = std::pow(10.0, G / 20.0);
    // A boost widens the numerator, a cut the denominator: the two mirror.
    double Bn;
    double Bd;
    if (V >= 1.0) {
        Bn = V * B;
        Bd = B;
    } else {
        Bn = B;
        Bd = B / V;
    }
    double const K2 = K * K;
    double const w2 = w * w;
    double const D = K2 + Bd * K + w2;
    b0 = (K2 + Bn * K + w2) / D;
    b1 = 2.0 * (w2 - K2) / D;
    b2 = (K2 - Bn * K + w2) / D;
    // The feedback terms are stored negated. The middle term is the same in numerator and
    // denominator, which is why callers can set a1 to -b1.
    a2 = -(K2 - Bd * K + w2) / D;
}

// The divisor is 1.1 at 0 dB and about 7.55 at 12 dB. The gain is squared, so a cut is as narrow
// as the equal boost.
void cGraphicEqCorrection::NonConstQBell(double G, double w, double K, double B, double& b0, double& b1,
                                         double& b2, double& a2)
{
    // The bell narrows as its gain grows.
    ConstQBell(G, w, K, B / (0.0448 * (G * G) + 1.1), b0, b1, b2, a2);
}

void cGraphicEqCorrection::HybridBoostBell(double G, double w, double K, double B, double& b0, double& b1,
                                           double& b2, double& a2)
{
    double const V = std::pow(10.0, G / 20.0);
    // Z / P equals V, the gain at the centre. At +6 dB k is about 0.33, so the numerator's
    // bandwidth is 1.33 B and the denominator's 0.67 B; their sum stays 2B.
    double const k = (V - 1.0) / (V + 1.0);
    double const Z = (1.0 + k) * B * K;
    double const P = (1.0 - k) * B * K;
    double const K2 = K * K;
    double const w2 = w * w;
    double const D = K2 + P + w2;
    b0 = (K2 + Z + w2) / D;
    b1 = 2.0 * (w2 - K2) / D;
    b2 = (K2 - Z + w2) / D;
    a2 = -(K2 - P + w2) / D;
}

bool cGraphicEqCorrection::Bell(double G, int band, double& b0, double& b1, double& b2, double& a2) const
{
    if (!IsBand(band))
        return false;
    return Bell(G, band, mType[band], b0, b1, b2, a2);
}

bool cGraphicEqCorrection::Bell(double G, int band, eGEQBellType type, double& b0, double& b1, double& b2,
                                double& a2) const
{
    if (!IsBand(band))
        return false;
    double const w = mConsts.w[band];
    double const K = mConsts.wPrewarped[band];
    // Each shape has its own bandwidth table, so the shape and its table must be changed together.
    switch (type) {
    case GEQ_BELL_CONSTANT_Q:
        ConstQBell(G, w, K, mConsts.wOverQd[band], b0, b1, b2, a2);
        return true;
    case GEQ_BELL_NON_CONSTANT_Q:
        NonConstQBell(G, w, K, mConsts.wOverd[band], b0, b1, b2, a2);
        return true;
    case GEQ_BELL_HYBRID_BOOST:
        HybridBoostBell(G, w, K, mConsts.wOverQdScaled[band], b0, b1, b2, a2);
        return true;
    }
    TRACE_ERR("Unhandled eGEQBellType (%d)", static_cast<int>(type));
    return false;
}

sBiquadWords cGraphicEqCorrection::FlatWords(int band) const
{
    sBiquadCoeffs c = PassThrough();
    if (IsBand(band)) {
        // The shape is given explicitly, so the flat words don't depend on the band's present
        // type. The section keeps the band's poles and cancels them with equal zeros.
        Bell(0.0, band, GEQ_BELL_CONSTANT_Q, c.b0, c.b1, c.b2, c.a2);
        c.a1 = -c.b1;
    }
    return cBiquadFunctions::ToWords(c);
}

sBiquadWords cGraphicEqCorrection::BandWords(double G, int band) const
{
    if (!IsBand(band))
        return FlatWords(band);
    sBiquadCoeffs c;
    if (!Bell(G, band, c.b0, c.b1, c.b2, c.a2))
        return FlatWords(band);
    c.a1 = -c.b1;
    // The check needs the complete set, so it follows a1 and precedes the conversion to words. A
    // rejected design leaves the band at 0 dB.
    if (!cBiquadFunctions::IsUsable(c))
        return FlatWords(band);
    return cBiquadFunctions::ToWords(c);
}

void cGraphicEqCorrection::CalculateNewCoeffs(tBandSink const& sink)
{
    for (int k = 0; k < BANDS; ++k) {
        if (!mChanged[k])
            continue;
        // The mark is cleared before the sink runs, so a sink that marks this band again gets it
        // designed on the next call.
        mChanged[k] = false;
        // The gain and shape come from the last correction, so
        // ModifyGainsForCombinationalGainReduction must run first for new faders to take effect.
        sBiquadWords const words = BandWords(mGain[k], k);
        // With an empty sink the marks are still used up and the words are dropped.
        if (sink)
            sink(k, words);
    }
}
