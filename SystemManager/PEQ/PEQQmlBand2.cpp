/*
 * Turns a band's type, gain, frequency and width into a level in dB per pixel column, and turns
 * drags and pinches back into settings. UpdateSPlaneCalculation asks the graph's driver for the
 * digital section and evaluates it with SectionResponse; failing that, AnalogueResponse builds a
 * transfer function in s. Both work over the columns in mOmega, which SetPixelWidth must have
 * filled beforehand, and PublishResponse then makes the paths. Drags and pinches leave the curve
 * as it is and set mDirty.
 */
#include "SystemManager/PEQ/PEQQmlBand2.h"

#include "SystemManager/PEQ/PEQDriverInterface.h"
#include "SystemManager/PEQ/PEQQmlBackEnd2.h"
#include "TWNet/Core/ValueConversions.h"
#include "UnitFirmware/Core/Processing/BiquadFunctions.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr double TWO_PI = 6.283185307179586;
constexpr double PI = 3.141592653589793;
constexpr double BUTTERWORTH_Q = 0.707106781187;
constexpr GAIN CONTOUR_GAIN = -2304;   // -9 dB
constexpr double NOTCH_DEPTH = 0.01;   // -40 dB
constexpr double NOTCH_CORNERS[4] = {10, 40, 80, 100};
constexpr double NOTCH_WIDTHS[4] = {100, 80, 70, 65};

// 10 log10 of a ratio of squared magnitudes; a silent numerator is drawn at the floor.
double LevelOf(double numerator2, double denominator2)
{
    if (numerator2 == 0.0)
        return cPEQQmlBandBase2::SILENT_DB;
    // A zero denominator gives infinity, drawn at +80 dB, and a negative ratio gives NaN, drawn at
    // the floor. Finite levels pass unclamped.
    double const dB = 10.0 * std::log10(numerator2 / denominator2);
    if (std::isnan(dB))
        return cPEQQmlBandBase2::SILENT_DB;
    return std::isinf(dB) ? (dB > 0 ? -cPEQQmlBandBase2::SILENT_DB : cPEQQmlBandBase2::SILENT_DB) : dB;
}
} // namespace

cPEQQmlBand2::cPEQQmlBand2(QObject* parent) : cPEQQmlBandBase2(parent) {}

cPEQQmlBand2::~cPEQQmlBand2() = default;

void cPEQQmlBand2::setType(int type)
{
    mType = type;
    emit typeChanged(type);
    // The handle can move because types without gain control sit on the 0 dB row.
    emit graphDragPointChanged();
}

void cPEQQmlBand2::SetType(UBYTE type)
{
    mType = type;
    mDirty = true;
}

void cPEQQmlBand2::setDragPos(int x, int y)
{
    if (!mGraph)
        return;
    int const w = mGraph->PixelWidth();
    int const h = mGraph->PixelHeight();
    x = std::max(0, std::min(x, w));
    UWORD const fMin = cPEQQmlBackEnd2::FREQUENCY_AXIS_MIN;
    UWORD const fMax = cPEQQmlBackEnd2::FREQUENCY_AXIS_MAX;
    // Linear in frequency words, not in Hz. A graph without width yields fMin instead of a
    // division by zero.
    int freq = w > 0 ? fMin + (fMax - fMin) * x / w : fMin;
    freq = std::max<int>(mFreqMin, std::min<int>(freq, mFreqMax));
    GAIN gain = mGain;
    if (TypeHasGainControl()) {
        y = std::max(0, std::min(y, h));
        // Row 0 is the top of the gain range and a GAIN counts 1/256 dB: with a 15 dB top and 10
        // pixels per dB, y = 30 gives 12 dB, or 3072.
        double const g = std::trunc((mGraph->gainRangeMax() - y / mGraph->PixelsPerDB()) * 256.0);
        // Limited before the cast, since converting an out-of-range double to an integer type is
        // undefined.
        gain = static_cast<GAIN>(std::max(-32767.0, std::min(32767.0, g)));
    }
    gain = std::max(mGainMin, std::min(gain, mGainMax));
    mFrequency = static_cast<UWORD>(freq);
    mGain = gain;
    emit FreqChanged();
    emit GainChanged();
    mDirty = true;
}

void cPEQQmlBand2::setPinchDelta(double millimetres)
{
    // 50 mm spans the whole width range: 1408 / 50 = 28.16 per mm by default. Spreading the
    // fingers narrows the band, so 10 mm takes a width of 512 to 230.
    double const step = double(mWidthMax - mWidthMin) / 50.0;
    double w = double(mWidth) - step * millimetres;
    w = std::max(double(mWidthMin), std::min(w, double(mWidthMax)));
    mWidth = static_cast<UWORD>(std::trunc(w));
    emit QualityFactorChanged();
    mDirty = true;
}

void cPEQQmlBand2::UpdateSPlaneCalculation()
{
    if (!mGraph)
        return;
    sPEQBandSection section;
    cPEQDriverInterface const* driver = mGraph->driver();
    int const index = mGraph->BandIndex(this);
    // The order matters: the index is tested before its cast to unsigned, and the rate is read
    // once the driver has filled the section. SectionResponse divides by that rate.
    mDrewUnitSection = driver && index >= 0 &&
                       driver->GetBandSection(uint(index), mGain, mFrequency, mWidth, UBYTE(mType), section) &&
                       section.sampleRate > 0.0;
    if (mDrewUnitSection)
        SectionResponse(section, mResponse);
    else
        AnalogueResponse();
    // Cleared on each update so that levels from an earlier bypass cannot linger. mResponse keeps
    // the band's own curve even while bypassed.
    mBypassedResponse.clear();
    sPEQBandSection flat;
    if (mDrewUnitSection && mBypassed &&
        driver->GetBypassedBandSection(uint(index), mFrequency, mWidth, UBYTE(mType), flat) && flat.sampleRate > 0.0)
        SectionResponse(flat, mBypassedResponse);
    PublishResponse();
}

void cPEQQmlBand2::SectionResponse(sPEQBandSection const& s, std::vector<double>& levels)
{
    size_t const columns = mOmega.size();
    // The cache depends on rate and column count alone, so it relies on a given count standing for
    // the same column frequencies.
    if (mColumnsRate != s.sampleRate || mPhi.size() != columns) {
        mColumnsRate = s.sampleRate;
        mPhi.resize(columns);
        for (size_t k = 0; k < columns; ++k) {
            // At 48 kHz, phi is 0.5 at 12 kHz and 1 at 24 kHz, the top of its range.
            double const half = std::sin(mOmega[k] / s.sampleRate / 2.0);
            mPhi[k] = half * half;
        }
    }
    // |c0 + c1 z^-1 + c2 z^-2|^2 on the unit circle, written in phi = sin^2(wT/2):
    // (c0 + c1 + c2)^2 - 4 phi (c0 c1 + 4 c0 c2 + c1 c2) + 16 phi^2 c0 c2. Unlike the form in
    // cos(wT), it keeps its precision where a section's level is far below or above 0 dB at
    // low frequencies (a high-pass far below its corner).
    auto squared = [](double c0, double c1, double c2) {
        double const sum = c0 + c1 + c2;
        // Coefficients of 1, phi and phi^2: {1, 1, 0} gives {4, -4, 0}, which is 4 at 0 Hz and 0
        // at half the sample rate.
        return std::array<double, 3>{sum * sum, -4.0 * (c0 * c1 + 4.0 * c0 * c2 + c1 * c2), 16.0 * c0 * c2};
    };
    std::array<double, 3> const n = squared(s.b0, s.b1, s.b2);
    // The section stores its feedback terms with the sign they have when added to the output,
    // hence the negation.
    std::array<double, 3> const d = squared(1.0, -s.a1, -s.a2);
    levels.resize(columns);
    for (size_t k = 0; k < columns; ++k) {
        double const phi = mPhi[k];
        // Rounding can push the sum just below zero near a null; clamped, it is drawn at the
        // floor.
        double const num = std::max(0.0, n[0] + phi * (n[1] + phi * n[2]));
        double const den = d[0] + phi * (d[1] + phi * d[2]);
        levels[k] = LevelOf(num, den);
    }
}

// Fills (b2 s^2 + b1 s + b0) / (a2 s^2 + a1 s + a0) for the type and evaluates it at s = jw. Needs
// mGraph, which the caller has checked.
void cPEQQmlBand2::AnalogueResponse()
{
    double const f0 = UWORDToFreq(mFrequency);
    double const w0 = TWO_PI * f0;
    GAIN const g = (mType == nPEQ::PEQ_LOW_CONTOUR || mType == nPEQ::PEQ_HIGH_CONTOUR) ? CONTOUR_GAIN : mGain;
    double A = std::pow(10.0, g / 256.0 / 20.0);
    double V = mWidth / 256.0;
    if (mWidth < WIDTH_RANGE_MIN)
        V = 0.5;
    if (mWidth > WIDTH_RANGE_MAX)
        V = 6.0;
    bool const notch = mType == nPEQ::PEQ_NOTCH;
    if (notch) {
        A = NOTCH_DEPTH;
        // Widths 0-255 pick entry 0, 256-511 entry 1, 512-767 entry 2 and the rest entry 3.
        int const i = std::min(3, int(mWidth / 256));
        V = f0 / NOTCH_CORNERS[i] * NOTCH_WIDTHS[i];
        // Below the corner V is pulled towards the table width: entry 1 at 20 Hz gives 40, then 40
        // + (80 - 40) / 2.5 = 56.
        if (NOTCH_CORNERS[i] > f0)
            V = V + (NOTCH_WIDTHS[i] - V) / 2.5;
    }
    double const n = 1.0 / V;
    double num;
    double den;
    // num / den is A either way, and a cut mirrors the boost of the same size.
    if (mType == nPEQ::PEQ_BELL_CONSTANT_Q || notch) {
        num = A >= 1.0 ? A * n : n;
        den = A >= 1.0 ? n : n / A;
    } else {
        // Here num + den stays 2 PI n whatever the gain: A = 2 gives 4/3 and 2/3 of PI n, again a
        // ratio of A.
        double const k = (A - 1.0) / (A + 1.0) * PI * n;
        num = PI * n + k;
        den = PI * n - k;
    }
    // The bell form: at w0 the real parts cancel and leave num / den = A.
    double b2 = 1, b1 = num * w0, b0 = w0 * w0, a2 = 1, a1 = den * w0, a0 = w0 * w0;
    switch (mType) {
    case nPEQ::PEQ_LFSHELF:
    case nPEQ::PEQ_LOW_CONTOUR: {
        // First order, ignoring the width: the level is A at 0 Hz and tends to 1 at high
        // frequencies. The high shelf below does the reverse.
        double const c = TWO_PI * w0;
        b2 = 0, b1 = 1, b0 = A * c / (A + 1), a2 = 0, a1 = 1, a0 = c / (A + 1);
        break;
    }
    case nPEQ::PEQ_HFSHELF:
    case nPEQ::PEQ_HIGH_CONTOUR:
        b2 = 0, b1 = TWO_PI * A / (A + 1), b0 = w0, a2 = 0, a1 = TWO_PI / (A + 1), a0 = w0;
        break;
    case nPEQ::PEQ_LPASS_BUTT_12:
        // At w0 the magnitude equals BUTTERWORTH_Q, about -3 dB, for both pass types; gain and
        // width play no part.
        b2 = 0, b1 = 0, b0 = w0 * w0, a2 = 1, a1 = w0 / BUTTERWORTH_Q, a0 = w0 * w0;
        break;
    case nPEQ::PEQ_HPASS_BUTT_12:
        b2 = 1, b1 = 0, b0 = 0, a2 = 1, a1 = w0 / BUTTERWORTH_Q, a0 = w0 * w0;
        break;
    default:
        break;
    }
    size_t const columns = mOmega.size();
    mResponse.resize(columns);
    for (size_t k = 0; k < columns; ++k) {
        double const w = mOmega[k];
        double const w2 = mOmegaSquared[k];
        double const nr = b0 - b2 * w2, ni = b1 * w;
        double const dr = a0 - a2 * w2, di = a1 * w;
        mResponse[k] = LevelOf(nr * nr + ni * ni, dr * dr + di * di);
    }
    // The dip can be narrower than a pixel and fall between two columns, so the nearest one is set
    // to its full depth of -40 dB.
    if (notch && columns > 0) {
        long const column = std::lround(mGraph->GetGraphPosFromFreq(mFrequency));
        if (column >= 0 && size_t(column) < columns)
            mResponse[size_t(column)] = 20.0 * std::log10(A);
    }
}
