// The graphic EQ's band-interaction correction: the spill approximations against their
// formulas, the sweeps on flat and single-band settings, the choice of shape per type, the
// truncation toward zero, the bells' gain at their centres, and the guards (gains held to
// +-12 dB, no index past a table, an unusable design replaced by the flat section).
#include "UnitFirmware/Core/Processing/GraphicEqCorrection.h"

#include "TWNet/Core/ValueConversions.h"

#include "LogCapture.h"

#include <cmath>
#include <complex>
#include <limits>
#include <vector>
#include <gtest/gtest.h>

namespace test_graphic_eq_correction {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double T = 1.0416666666666666e-5;
constexpr int BANDS = cGraphicEqCorrection::BANDS;
constexpr double CENTRES[BANDS] = {31.25, 39.37, 49.6,   62.5,  78.75, 99.2,  125,  157.49, 198.4, 250,
                                   314.98, 396.85, 500, 629.963, 793.702, 1000, 1260, 1587,  1999,  2519,
                                   3174,  3999,  5038, 6347,  7997,  10080, 12699, 16000};

UWORD Fader(double dB) { return GainToUWORD(static_cast<SWORD>(std::lround(dB * 256.0))); }

struct sFaders {
    UWORD w[BANDS];
    explicit sFaders(double dB = 0.0)
    {
        for (auto& f : w)
            f = Fader(dB);
    }
};

struct sDesigned {
    int band;
    sBiquadWords words;
};

std::vector<sDesigned> Design(cGraphicEqCorrection& c)
{
    std::vector<sDesigned> out;
    c.CalculateNewCoeffs([&](int band, sBiquadWords const& w) { out.push_back({band, w}); });
    return out;
}

double Coeff(SLONG word) { return (word - 8) / 268435456.0; }

// |H| at f of the section the words describe (a1 = -b1 by construction of every shape).
double MagnitudedB(sBiquadWords const& w, double f)
{
    std::complex<double> const z1 = std::polar(1.0, -2.0 * PI * f * T);
    std::complex<double> const z2 = z1 * z1;
    std::complex<double> const num = Coeff(w.b0) + Coeff(w.b1) * z1 + Coeff(w.b2) * z2;
    std::complex<double> const den = 1.0 - Coeff(w.a1) * z1 - Coeff(w.a2) * z2;
    return 20.0 * std::log10(std::abs(num / den));
}

bool SameWords(sBiquadWords const& a, sBiquadWords const& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

} // namespace

TEST(GraphicEqCorrection, BandConstantsFollowTheirDefinitions)
{
    auto const& c = g28BandGraphicEQBiquadCalculationConsts;
    for (int k = 0; k < BANDS; ++k) {
        double const f = CENTRES[k];
        double const w = 2.0 * PI * f;
        double const d = 1.0 + 5.06e-6 * f - 2.79e-9 * f * f;
        EXPECT_EQ(c.w[k], w) << k;
        EXPECT_EQ(c.wOverQd[k], w / (d * 4.318)) << k;
        EXPECT_EQ(c.wOverd[k], w / d) << k;
        EXPECT_EQ(c.wOverQdScaled[k], w / (d * 4.318) / 0.401520018) << k;
        // The prewarping takes the sample period as a number, not a division by the rate.
        EXPECT_EQ(c.wPrewarped[k], w / std::tan(PI * f * T)) << k;
    }
}

TEST(GraphicEqCorrection, SpillOfOneBell)
{
    struct sCase {
        int shape;   // 0 constant-Q, 1 non-constant-Q, 2 hybrid
        int d;
        float gain;
        float spill;
    };
    auto poly = [](double x, double a1, double a2, double a3, double a4, double a5, double a6) {
        return static_cast<float>(a1 * x + a2 * x * x + a3 * x * x * x + a4 * std::pow(x, 4) + a5 * std::pow(x, 5) +
                                  a6 * std::pow(x, 6));
    };
    float const t1at12 = poly(12, 0.7751, 0.04032, -0.02241, 0.00184, -3.889e-5, -5.447e-7);
    float const t2at3 = poly(3, 0.4642, 0.05109, -0.03701, 0.005445, -0.0003402, 7.986e-6);
    float const t3at6 = poly(6, 0.273, 0.02509, -0.02381, 0.003857, -0.0002596, 6.478e-6);
    sCase const cases[] = {
        {0, 1, 12.0f, 5.9544f},
        {0, 1, -12.0f, -5.9544f},
        {0, 2, 10.0f, 0.73f + 1.0f},
        {0, 3, 10.0f, 0.255f + 0.04f + 0.53f},
        {0, 2, 0.0f, 0.0f},
        {1, 1, 12.0f, t1at12},
        {1, 1, 20.0f, t1at12},   // capped at the 12 dB entry
        {1, 1, -20.0f, -t1at12},
        {1, 2, 3.0f, t2at3},
        {1, 2, 3.05f, t2at3},    // rounded to 1/8 dB
        {1, 3, -6.0f, -t3at6},
        {1, 1, 0.06f, 0.0f},     // below 1/16 dB: the 0 entry
        {2, 1, 10.0f, 5.97f - 0.7f},
        {2, 2, 10.0f, 2.599f - 0.3f},
        {2, 3, -10.0f, -(1.26f - 0.13f)},
    };
    for (auto const& c : cases) {
        float got = 0.0f;
        switch (c.shape) {
        case 0:
            got = cGraphicEqCorrection::ConstQApproxBellError(c.d, c.gain);
            break;
        case 1:
            got = cGraphicEqCorrection::NonConstQApproxBellError(c.d, c.gain);
            break;
        default:
            got = cGraphicEqCorrection::HybridBoostApproxBellError(c.d, c.gain);
            break;
        }
        EXPECT_FLOAT_EQ(got, c.spill) << "shape " << c.shape << " d " << c.d << " gain " << c.gain;
    }
}

TEST(GraphicEqCorrection, SpillGuards)
{
    cLogCapture log;
    EXPECT_EQ(cGraphicEqCorrection::ConstQApproxBellError(4, 6.0f), 0.0f);
    EXPECT_TRUE(log.HasError("Unhandled OffsetDistance for ConstQApproxBellError"));
    EXPECT_EQ(cGraphicEqCorrection::NonConstQApproxBellError(0, 6.0f), 0.0f);
    EXPECT_EQ(cGraphicEqCorrection::HybridBoostApproxBellError(-1, 6.0f), 0.0f);
    // Gains no fader can give still index inside the table.
    float const top = gGraphicEQBandErrorApproximationConsts.table2[GRAPHIC_EQ_ERROR_TABLE_ENTRIES - 1];
    EXPECT_EQ(cGraphicEqCorrection::NonConstQApproxBellError(2, 1e30f), top);
    EXPECT_EQ(cGraphicEqCorrection::NonConstQApproxBellError(2, std::numeric_limits<float>::infinity()), top);
    EXPECT_EQ(cGraphicEqCorrection::NonConstQApproxBellError(2, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(GraphicEqCorrection, TotalSpillSeesOnlyBandsInside)
{
    float gains[BANDS];
    eGEQBellType types[BANDS];
    for (int k = 0; k < BANDS; ++k) {
        gains[k] = 6.0f;
        types[k] = GEQ_BELL_CONSTANT_Q;
    }
    float const s1 = cGraphicEqCorrection::ConstQApproxBellError(1, 6.0f);
    float const s2 = cGraphicEqCorrection::ConstQApproxBellError(2, 6.0f);
    float const s3 = cGraphicEqCorrection::ConstQApproxBellError(3, 6.0f);
    EXPECT_FLOAT_EQ(cGraphicEqCorrection::ApproxTotalBandError(10, 3, BANDS, gains, types), 2 * (s1 + s2 + s3));
    EXPECT_FLOAT_EQ(cGraphicEqCorrection::ApproxTotalBandError(0, 3, BANDS, gains, types), s1 + s2 + s3);
    EXPECT_FLOAT_EQ(cGraphicEqCorrection::ApproxTotalBandError(27, 3, BANDS, gains, types), s1 + s2 + s3);
    EXPECT_FLOAT_EQ(cGraphicEqCorrection::ApproxTotalBandError(26, 2, BANDS, gains, types), s1 + s1 + s2);
    // A band or count outside the arrays reads nothing past them.
    EXPECT_EQ(cGraphicEqCorrection::ApproxTotalBandError(-1, 3, BANDS, gains, types), 0.0f);
    EXPECT_EQ(cGraphicEqCorrection::ApproxTotalBandError(28, 3, BANDS, gains, types), 0.0f);
    EXPECT_FLOAT_EQ(cGraphicEqCorrection::ApproxTotalBandError(27, 3, 1000, gains, types), s1 + s2 + s3);

    cLogCapture log;
    types[9] = static_cast<eGEQBellType>(5);
    EXPECT_FLOAT_EQ(cGraphicEqCorrection::ApproxTotalBandError(10, 1, BANDS, gains, types), s1);
    EXPECT_TRUE(log.HasError("Unhandled eGEQBellType (5)"));
}

TEST(GraphicEqCorrection, FlatFadersChangeNothingButAFaderMessageStillDesigns)
{
    for (int type = 0; type < 4; ++type) {
        cGraphicEqCorrection c;
        sFaders const flat;
        c.ModifyGainsForCombinationalGainReduction(flat.w, type);
        for (int k = 0; k < BANDS; ++k) {
            EXPECT_EQ(c.CorrectedGain(k), 0.0f);
            EXPECT_FALSE(c.IsChanged(k));
        }
        EXPECT_TRUE(Design(c).empty());

        c.MarkChanged(5);
        c.MarkChanged(-1);
        c.MarkChanged(28);
        auto const designed = Design(c);
        ASSERT_EQ(designed.size(), 1u);
        EXPECT_EQ(designed[0].band, 5);
        // A 0 dB bell of the band's own shape: no gain anywhere (b0 1.0, a2 = -b2).
        EXPECT_EQ(designed[0].words.b0, 0x10000008);
        EXPECT_EQ(designed[0].words.a1, 16 - designed[0].words.b1);
        EXPECT_EQ(designed[0].words.a2, 16 - designed[0].words.b2);
        if (type == 0 || type == 2)
            EXPECT_TRUE(SameWords(designed[0].words, c.FlatWords(5)));
        EXPECT_TRUE(Design(c).empty());   // the mark is cleared
    }
}

TEST(GraphicEqCorrection, FlatWordsOfEveryBand)
{
    cGraphicEqCorrection c;
    for (int k = 0; k < BANDS; ++k) {
        sBiquadWords const w = c.FlatWords(k);
        EXPECT_EQ(w.b0, 0x10000008) << k;
        EXPECT_EQ(w.a1, 16 - w.b1) << k;   // trunc(-x) + 8 = -(trunc(x) + 8) + 16
        EXPECT_EQ(w.a2, 16 - w.b2) << k;
    }
    // Outside the bands: the pass-through, never a read past the constants.
    for (int k : {-1, 28, 1000}) {
        sBiquadWords const w = c.FlatWords(k);
        EXPECT_EQ(w.b0, 0x10000008);
        EXPECT_EQ(w.b1, 8);
        EXPECT_EQ(w.b2, 8);
        EXPECT_EQ(w.a1, 8);
        EXPECT_EQ(w.a2, 8);
    }
}

TEST(GraphicEqCorrection, OneBoostedBandLowersItsNeighbours)
{
    cGraphicEqCorrection c;
    sFaders f;
    f.w[10] = Fader(12.0);
    c.ModifyGainsForCombinationalGainReduction(f.w, 0);
    // In the first sweep band 9 alone sees E = 5.9544 and loses 0.00092 E^3 (0.194 dB); the
    // later sweeps add a little from further away.
    EXPECT_LT(c.CorrectedGain(9), -0.19f);
    EXPECT_GT(c.CorrectedGain(9), -0.6f);
    EXPECT_LT(c.CorrectedGain(11), -0.19f);
    EXPECT_LT(c.CorrectedGain(8), 0.0f);
    EXPECT_LT(c.CorrectedGain(12), 0.0f);
    // Three bands away the little that is left is cut to 0 dB.
    EXPECT_EQ(c.CorrectedGain(7), 0.0f);
    EXPECT_EQ(c.CorrectedGain(13), 0.0f);
    // The boosted band gets back a little of what its lowered neighbours take away.
    EXPECT_GE(c.CorrectedGain(10), 12.0f);
    for (int k = 0; k < BANDS; ++k) {
        EXPECT_EQ(c.CorrectedGain(k), std::trunc(c.CorrectedGain(k) * 256.0f) / 256.0f) << k;
        EXPECT_EQ(c.IsChanged(k), c.CorrectedGain(k) != 0.0f) << k;
    }
    EXPECT_EQ(c.CorrectedGain(0), 0.0f);
    EXPECT_EQ(c.CorrectedGain(27), 0.0f);

    // The same faders again change nothing; only the bands that moved are redesigned.
    Design(c);
    c.ModifyGainsForCombinationalGainReduction(f.w, 0);
    EXPECT_TRUE(Design(c).empty());
}

TEST(GraphicEqCorrection, SmallCorrectionsAreCutTowardZero)
{
    // +1/256 dB on band 10: its neighbours come out a hair below 0 dB, which is cut to 0
    // (not to -1/256 dB), so they are not redesigned.
    cGraphicEqCorrection c;
    sFaders f;
    f.w[10] = Fader(1.0 / 256.0);
    c.ModifyGainsForCombinationalGainReduction(f.w, 0);
    EXPECT_EQ(c.CorrectedGain(9), 0.0f);
    EXPECT_EQ(c.CorrectedGain(11), 0.0f);
    EXPECT_FALSE(c.IsChanged(9));
    EXPECT_FALSE(c.IsChanged(11));
    EXPECT_TRUE(c.IsChanged(10));
}

TEST(GraphicEqCorrection, ShapesAndSetsByType)
{
    sFaders f(3.0);
    f.w[4] = Fader(-6.0);
    struct sCase {
        int geqType;
        eGEQBellType boosted;
        eGEQBellType cut;
    };
    sCase const cases[] = {
        {0, GEQ_BELL_CONSTANT_Q, GEQ_BELL_CONSTANT_Q},
        {1, GEQ_BELL_NON_CONSTANT_Q, GEQ_BELL_NON_CONSTANT_Q},
        {2, GEQ_BELL_CONSTANT_Q, GEQ_BELL_CONSTANT_Q},
        {3, GEQ_BELL_HYBRID_BOOST, GEQ_BELL_CONSTANT_Q},
    };
    for (auto const& t : cases) {
        cGraphicEqCorrection c;
        c.ModifyGainsForCombinationalGainReduction(f.w, t.geqType);
        EXPECT_EQ(c.BellType(3), t.boosted) << t.geqType;
        EXPECT_EQ(c.BellType(4), t.cut) << t.geqType;
        EXPECT_TRUE(c.IsCut(4));
        EXPECT_FALSE(c.IsCut(3));
    }

    // Another type is corrected as type 0, logged for every band.
    cLogCapture log;
    cGraphicEqCorrection other;
    cGraphicEqCorrection zero;
    other.ModifyGainsForCombinationalGainReduction(f.w, 7);
    zero.ModifyGainsForCombinationalGainReduction(f.w, 0);
    EXPECT_EQ(log.ErrorCount("Unhandled GEQType(7)"), BANDS);
    for (int k = 0; k < BANDS; ++k)
        EXPECT_EQ(other.CorrectedGain(k), zero.CorrectedGain(k)) << k;
}

TEST(GraphicEqCorrection, EveryBellHasItsGainAtItsCentre)
{
    cGraphicEqCorrection c;
    for (auto type : {GEQ_BELL_CONSTANT_Q, GEQ_BELL_NON_CONSTANT_Q, GEQ_BELL_HYBRID_BOOST}) {
        for (int k : {0, 9, 15, 27}) {
            for (double G : {-12.0, -3.5, 6.0, 12.0}) {
                sBiquadCoeffs s;
                ASSERT_TRUE(c.Bell(G, k, type, s.b0, s.b1, s.b2, s.a2));
                s.a1 = -s.b1;
                EXPECT_NEAR(MagnitudedB(cBiquadFunctions::ToWords(s), CENTRES[k]), G, 0.01)
                    << "type " << type << " band " << k << " gain " << G;
            }
        }
    }
    // The non-constant-Q bell narrows with its gain: an octave off, a 12 dB bell keeps less of
    // its gain than a 3 dB bell does.
    auto share = [&](double G) {
        sBiquadCoeffs s;
        c.Bell(G, 15, GEQ_BELL_NON_CONSTANT_Q, s.b0, s.b1, s.b2, s.a2);
        s.a1 = -s.b1;
        return MagnitudedB(cBiquadFunctions::ToWords(s), 2000.0) / G;
    };
    EXPECT_LT(share(12.0), share(3.0));
}

TEST(GraphicEqCorrection, BellGuards)
{
    cLogCapture log;
    cGraphicEqCorrection c;
    double b0 = 7, b1 = 7, b2 = 7, a2 = 7;
    EXPECT_FALSE(c.Bell(6.0, -1, b0, b1, b2, a2));
    EXPECT_FALSE(c.Bell(6.0, 28, GEQ_BELL_CONSTANT_Q, b0, b1, b2, a2));
    EXPECT_FALSE(c.Bell(6.0, 3, static_cast<eGEQBellType>(3), b0, b1, b2, a2));
    EXPECT_TRUE(log.HasError("Unhandled eGEQBellType (3)"));
    EXPECT_EQ(b0, 7);
    EXPECT_EQ(b1, 7);
    EXPECT_EQ(b2, 7);
    EXPECT_EQ(a2, 7);

    // A design that is not usable falls back to the band's flat section.
    for (double G : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e6, -1e6})
        EXPECT_TRUE(SameWords(c.BandWords(G, 12), c.FlatWords(12))) << G;
    EXPECT_TRUE(SameWords(c.BandWords(6.0, 40), c.FlatWords(40)));
}

TEST(GraphicEqCorrection, FaderWordsBeyondTwelveDecibelsAreHeld)
{
    // Alternating off and full boost on every type: the gains are held to +-12 dB first, so
    // the result is the one of +-12 dB faders and every band's words are a usable bell.
    sFaders extreme;
    sFaders held;
    for (int k = 0; k < BANDS; ++k) {
        extreme.w[k] = (k % 2) ? 0xFFFF : 0;
        held.w[k] = Fader((k % 2) ? 12.0 : -12.0);
    }
    for (int type = 0; type < 4; ++type) {
        cGraphicEqCorrection a;
        cGraphicEqCorrection b;
        a.ModifyGainsForCombinationalGainReduction(extreme.w, type);
        b.ModifyGainsForCombinationalGainReduction(held.w, type);
        auto const da = Design(a);
        auto const db = Design(b);
        ASSERT_EQ(da.size(), static_cast<size_t>(BANDS)) << type;
        ASSERT_EQ(db.size(), da.size());
        for (int k = 0; k < BANDS; ++k) {
            EXPECT_EQ(a.CorrectedGain(k), b.CorrectedGain(k)) << type << " " << k;
            EXPECT_TRUE(std::isfinite(a.CorrectedGain(k)));
            EXPECT_TRUE(SameWords(da[k].words, db[k].words));
            EXPECT_FALSE(SameWords(da[k].words, a.FlatWords(k)));
            EXPECT_NEAR(MagnitudedB(da[k].words, CENTRES[k]), a.CorrectedGain(k), 0.05) << type << " " << k;
        }
    }
}

}  // namespace test_graphic_eq_correction
