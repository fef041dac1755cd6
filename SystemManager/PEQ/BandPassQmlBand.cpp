/*
 * Computes the band's curve in dB at each of the graph's angular frequencies and hands it on
 * through PublishResponse().
 */
#include "SystemManager/PEQ/BandPassQmlBand.h"

#include "SystemManager/PEQ/PEQQmlBackEnd2.h"
#include "TWNet/Core/ValueConversions.h"

#include <cmath>
#include <complex>

cBandPassQmlBand::cBandPassQmlBand(QObject* parent) : cPEQQmlBandBase2(parent) {}

cBandPassQmlBand::~cBandPassQmlBand() = default;

void cBandPassQmlBand::UpdateSPlaneCalculation()
{
    if (!mGraph)
        return;
    double const w0 = 6.283185307179586 * UWORDToFreq(mFrequency);
    size_t const columns = mOmega.size();
    mResponse.clear();
    mResponse.reserve(columns);
    for (size_t k = 0; k < columns; ++k) {
        // A second-order band-pass at s = jw, squared.
        std::complex<double> const numerator(0.0, mOmega[k] * w0 / Q);
        // At w = w0 the real part vanishes and the denominator equals the numerator, giving
        // magnitude 1.
        std::complex<double> const denominator(w0 * w0 - mOmegaSquared[k], mOmega[k] * w0 / Q);
        double const magnitude = std::abs(numerator / denominator);
        // The factor is 40 instead of 20 because the response is squared: magnitude 0.5 gives
        // about -12 dB. Zero is caught first, as its logarithm is minus infinity.
        mResponse.push_back(magnitude == 0.0 ? SILENT_DB : 40.0 * std::log10(magnitude));
    }
    PublishResponse();
}
