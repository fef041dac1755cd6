#pragma once
// The unit's second-order (biquad) filter designs: each turns a few filter settings (gain in
// dB, frequency in Hz, a quality factor) into the five coefficients b0, b1, b2, a1, a2 of one
// section for y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2] (the feedback
// coefficients carry the sign of the difference equation, not of the denominator). Above the
// raw designs sit the band calculators that map a filter type to a design for a PEQ band or a
// crossover band, and the conversion to the DSP's fixed-point coefficient words (1.0 = 2^28).
//
// The raw designs check nothing, as a filter library should; the band calculators are the
// safe entry: they hold frequency and Q inside the ranges the filter types allow and never
// hand out a non-finite coefficient.
#include "TWNet/Core/TWNetTypes.h"

#include <QObject>

// The filter types; the application shows them to its pages by name.
namespace nPEQ {
Q_NAMESPACE
enum eParametricEqType {
    PEQ_BELL = 0,
    PEQ_BELL_CONSTANT_Q = 1,
    PEQ_LFSHELF = 2,
    PEQ_HFSHELF = 3,
    PEQ_LPASS_BUTT_12 = 4,
    PEQ_LPASS_BUTT_18 = 5,
    PEQ_LPASS_BUTT_24 = 6,
    PEQ_LPASS_LWR_12 = 7,
    PEQ_LPASS_LWR_24 = 8,
    PEQ_LPASS_1ST_ORDER = 9,
    PEQ_HPASS_BUTT_12 = 10,
    PEQ_HPASS_BUTT_18 = 11,
    PEQ_HPASS_BUTT_24 = 12,
    PEQ_HPASS_LWR_12 = 13,
    PEQ_HPASS_LWR_24 = 14,
    PEQ_HPASS_1ST_ORDER = 15,
    PEQ_NOTCH = 16,
    PEQ_LOW_CONTOUR = 17,
    PEQ_HIGH_CONTOUR = 18,
};
Q_ENUM_NS(eParametricEqType)
} // namespace nPEQ

// One section's coefficients as designed, in the order a PEQ keeps them.
struct sBiquadCoeffs {
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

// One section's coefficient words in the order they go to consecutive DSP addresses.
struct sBiquadWords {
    SLONG b2 = 0;
    SLONG b1 = 0;
    SLONG b0 = 0;
    SLONG a2 = 0;
    SLONG a1 = 0;
};

class cBiquadFunctions
{
public:
    // Every unit filter runs at 96 kHz with coefficient scale 1.
    static constexpr double SAMPLE_RATE = 96000.0;
    static constexpr double SAMPLE_PERIOD = 1.0 / 96000.0;
    static constexpr double COEFF_SCALE = 1.0;
    // 1.0 as a coefficient word.
    static constexpr double COEFF_WORD_SCALE = 268435456.0;

    // Quality factors of the Butterworth sections.
    static constexpr double Q_BUTTERWORTH_12 = 0.707106781187;
    static constexpr double Q_BUTTERWORTH_18 = 1.0;
    static constexpr double Q_BUTTERWORTH_24_EVEN = 0.541196100146;
    static constexpr double Q_BUTTERWORTH_24_ODD = 1.306562964876;
    // Q of the flat (0 dB) bell used while a band is bypassed.
    static constexpr double Q_FLAT_BELL = 2.41;
    // The PEQ's Butterworth low-pass types are not designed below this.
    static constexpr double LPF_LOWER_FREQ_LIMIT = 40.0;
    // The frequency range every filter type is designed in, and the Q ranges.
    static constexpr double MIN_FREQUENCY = 20.0;
    static constexpr double MAX_FREQUENCY = 20000.0;
    static constexpr double MIN_Q = 0.5;
    static constexpr double MAX_Q = 6.0;
    static constexpr double MIN_NOTCH_DEPTH = 0.0;
    static constexpr double MAX_NOTCH_DEPTH = 3.5;
    // Gains a band is designed with, in dB.
    static constexpr double MAX_GAIN_DB = 15.0;

    cBiquadFunctions() {}

    // The raw designs. G in dB, f in Hz, T the sample period, fs the sample rate, S the
    // coefficient scale every output is divided by.
    void Bell(double const& G, double const& f, double const& Q, double const& S, double const& T, double& b0,
              double& b1, double& b2, double& a1, double& a2) const;
    void ConstantQBell(double const& G, double const& f, double const& Q, double const& S, double const& T,
                       double& b0, double& b1, double& b2, double& a1, double& a2) const;
    void LFShelf(double const& G, double const& f, double const& S, double const& T, double& b0, double& b1,
                 double& b2, double& a1, double& a2) const;
    void HFShelf(double const& G, double const& f, double const& S, double const& T, double& b0, double& b1,
                 double& b2, double& a1, double& a2) const;
    void HPF(double const& Q, double const& f, double const& S, double const& T, double const& fs, double& b0,
             double& b1, double& b2, double& a1, double& a2) const;
    void LPF(double const& Q, double const& f, double const& S, double const& T, double const& fs, double& b0,
             double& b1, double& b2, double& a1, double& a2) const;
    void LPRC(double const& f, double const& S, double const& T, double const& fs, double& b0, double& b1,
              double& b2, double& a1, double& a2) const;
    void HPRC(double const& f, double const& S, double const& T, double const& fs, double& b0, double& b1,
              double& b2, double& a1, double& a2) const;
    // depth is the pole-radius index, held to 0..3.
    void Notch(double const& f, int const& depth, double const& S, double const& T, double& b0, double& b1,
               double& b2, double& a1, double& a2) const;
    void BandPass(double const& Q, double const& f, double const& T, double& b0, double& b1, double& b2, double& a1,
                  double& a2) const;
    void AllpassBPF(double const& Q, double const& f, double const& S, double const& T, double& b0, double& b1,
                    double& b2, double& a1, double& a2) const;
    void AllpassLPF(double const& f, double const& S, double const& T, double& b0, double& b1, double& b2,
                    double& a1, double& a2) const;
    void AllpassHPF(double const& f, double const& S, double const& T, double& b0, double& b1, double& b2,
                    double& a1, double& a2) const;
    void LFShelf2nd(double const& G, double const& f, double const& m, double const& S, double const& T,
                    double& b0, double& b1, double& b2, double& a1, double& a2) const;
    void HFShelf2nd(double const& G, double const& f, double const& m, double const& S, double const& T,
                    double& b0, double& b1, double& b2, double& a1, double& a2) const;

    // The section a PEQ band of this type computes (a steep type spans an even band and the
    // next odd band; the band's parity picks the section). Frequency and Q are first held to
    // the type's ranges. False for a type the PEQ has no design for (17 and above): out is
    // left as it is, so a caller that zeroed it sends a section that passes nothing.
    bool CalculatePEQCoeffs(int band, int type, double G, double f, double Q, sBiquadCoeffs& out) const;
    // The pass-through section of a bypassed PEQ band of this type; false as above.
    bool CalculatePEQFlatCoeffs(int type, double f, double Q, sBiquadCoeffs& out) const;
    // The section a crossover band computes; only types 4-15 are crossover slopes.
    bool CalculateXOverCoeffs(int band, int type, double f, sBiquadCoeffs& out) const;
    // The crossover's pass-through section (0 dB bell at 1 kHz, Q 2.41).
    void CalculateXOverFlatCoeffs(sBiquadCoeffs& out) const;

    // The band calculators again, from the parameter words (gain in 1/256 dB, frequency word,
    // Q word = Q x 256) straight to coefficient words. An invalid type gives five zero
    // coefficients (words of 8) and false.
    bool PEQBandWords(int band, int type, SWORD gain, UWORD freqWord, UWORD qWord, sBiquadWords& out) const;
    bool PEQFlatWords(int type, UWORD freqWord, UWORD qWord, sBiquadWords& out) const;
    bool XOverBandWords(int band, int type, UWORD freqWord, sBiquadWords& out) const;

    // trunc(c x 2^28) + 8; the writer clears the low four bits, so the 8 rounds to the 24
    // fractional bits the DSP keeps. A value beyond the word's range is held at its ends and
    // a value that is not a number gives the word of 0.
    static SLONG CoefficientWord(double c);
    static sBiquadWords ToWords(sBiquadCoeffs const& c);
    // Whether every coefficient is finite and fits a coefficient word.
    static bool IsUsable(sBiquadCoeffs const& c);

private:
    void FlatBell(double f, double Q, sBiquadCoeffs& out) const;
};
