#pragma once
// The graphic EQ's band-interaction correction and its bell designs. The 28 third-octave
// bells overlap, so the response at a band's centre is more than that band's fader: before
// the bells are designed, every fader gain is lowered by a shaped estimate of what its
// neighbours spill onto it, in three sweeps over the bands. Then each band whose corrected
// gain changed is designed with one of three bell shapes and turned into coefficient words.
//
// A pure computation on 28 values, run from the graphic EQ's tick; storing, writing and
// announcing the words is the graphic EQ's business (the sink of CalculateNewCoeffs).
#include "UnitFirmware/Core/Processing/BiquadFunctions.h"
#include "UnitFirmware/Core/ProcessorConstantTables.h"

#include "TWNet/Core/TWNetTypes.h"

#include <functional>

// A fixed underlying type: a shape read from elsewhere may hold any value, which is then
// logged as unhandled rather than being undefined.
enum eGEQBellType : int {
    GEQ_BELL_CONSTANT_Q = 0,
    GEQ_BELL_NON_CONSTANT_Q = 1,
    GEQ_BELL_HYBRID_BOOST = 2,
};

class cGraphicEqCorrection
{
public:
    static constexpr int BANDS = GRAPHIC_EQ_BANDS;
    // Fader gains are corrected and designed within this range (dB): the spill tables end
    // at 12 dB, and beyond it the three sweeps could push a bell out of any usable design.
    static constexpr float MAX_GAIN_DB = 12.0f;
    // The graphic EQ type whose bands are replaced by a parametric EQ.
    static constexpr int GEQ_TYPE_PEQ = 4;

    // Receives a designed band: its number and its words.
    using tBandSink = std::function<void(int band, sBiquadWords const& words)>;

    cGraphicEqCorrection();

    // From the 28 fader words and the graphic EQ type to the corrected gains; a band whose
    // corrected gain (to 1/256 dB) changed is marked for design.
    void ModifyGainsForCombinationalGainReduction(UWORD const faders[BANDS], int geqType);
    // Designs every marked band in band order, clearing its mark, and hands its words to sink.
    void CalculateNewCoeffs(tBandSink const& sink);

    // Marks a band for design (a fader message arrived for it); a band outside 0..27 is ignored.
    void MarkChanged(int band);
    bool IsChanged(int band) const;
    // The working values of one band (0 for a band outside 0..27).
    float CorrectedGain(int band) const;
    bool IsCut(int band) const;
    eGEQBellType BellType(int band) const;

    // The estimated spill of the neighbours within N bands onto band k, from their current
    // gains and bell types. Only the first min(bandCount, 28) entries of the arrays are read.
    static float ApproxTotalBandError(int band, int N, int bandCount, float const* gains, eGEQBellType const* types);
    // The spill of one bell of the given gain onto a band d (1, 2 or 3) places away; a cut
    // spills negatively.
    static float ConstQApproxBellError(int d, float gain);
    static float NonConstQApproxBellError(int d, float gain);
    static float HybridBoostApproxBellError(int d, float gain);

    // Designs band k with its bell type at gain G dB (a1 is -b1). False, with nothing
    // written, for a band outside 0..27 or an unknown bell type.
    bool Bell(double G, int band, double& b0, double& b1, double& b2, double& a2) const;
    bool Bell(double G, int band, eGEQBellType type, double& b0, double& b1, double& b2, double& a2) const;
    // The three shapes: gain in dB, w, prewarped K and the band's bandwidth term.
    static void ConstQBell(double G, double w, double K, double B, double& b0, double& b1, double& b2, double& a2);
    static void NonConstQBell(double G, double w, double K, double B, double& b0, double& b1, double& b2,
                              double& a2);
    static void HybridBoostBell(double G, double w, double K, double B, double& b0, double& b1, double& b2,
                                double& a2);

    // The words of band k designed at gain G dB with its bell type; a design that is not
    // usable gives the band's flat section. A band outside 0..27 gives the pass-through.
    sBiquadWords BandWords(double G, int band) const;
    // The band's 0 dB constant-Q section (the graphic EQ's default words); the pass-through
    // for a band outside 0..27.
    sBiquadWords FlatWords(int band) const;

private:
    static bool IsBand(int band) { return band >= 0 && band < BANDS; }

    sGraphicEQBiquadCalculationConsts mConsts;
    float mGain[BANDS];
    bool mCut[BANDS];
    eGEQBellType mType[BANDS];
    float mLastGain[BANDS];
    bool mChanged[BANDS];
};
