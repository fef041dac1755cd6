/*
 * Draws the summed response of the 28 graphic EQ bands as a path for QML. Coefficients come from
 * the driver, whole through UpdateGraph() or band by band through SetBandData(), and mark bands in
 * mDirty; a zero-interval timer then runs CalculateBiQuad() for the marked bands. Each band's
 * curve in dB is kept and mTotal is their running sum, so a change costs one band and not all.
 * Resize() must succeed once before a curve can be calculated.
 */
#include "SystemManager/ProcessingPages/GEQGraphBackend.h"

#include "QtGUIComponents/QQmlVariantListModel.h"
#include "SystemManager/ProcessingPages/QPainterPathWrapper.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <QPainterPath>
#include <QTimerEvent>
#include <QtMath>
#include <cmath>

namespace
{
bool FuzzyEqual(double a, double b) { return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b)); }

// A coefficient as the DSP runs it: every writer clears a word's low four bits (the 8 the unit
// adds rounds to the 24 fractional bits kept). Taken as sent, a flat band's numerator and
// denominator differ by that 8 on each word, which near DC, where both sums are tiny, adds up
// to about a decibel below 40 Hz.
double Coefficient(SLONG word) { return double(word & ~SLONG(0xF)) / cGEQGraphBackend::COEFFICIENT_SCALE; }
} // namespace

QList<double> const& cGEQGraphBackend::BandCentres()
{
    static QList<double> const centres = {31.25, 39.37, 49.6,    62.5,    78.75, 99.2, 125,  157.49, 198.4, 250,
                                          314.98, 396.85, 500,  629.963, 793.702, 1000, 1260, 1587,   1999,  2519,
                                          3174,  3999,   5038,  6347,    7997,    10080, 12699, 16000};
    return centres;
}

QStringList const& cGEQGraphBackend::BandLabelTexts()
{
    // Runs entry for entry with BandCentres(): index 16 pairs 1260 Hz with "1k25".
    static QStringList const labels = {"31",  "40",  "50",  "63",  "80",   "100", "125", "160", "200", "250",
                                       "315", "400", "500", "630", "800",  "1k",  "1k25", "1k6", "2k",  "2k5",
                                       "3k15", "4k", "5k",  "6k3", "8k",   "10k", "12k5", "16k"};
    return labels;
}

cGEQGraphBackend::cGEQGraphBackend(QObject* parent)
    : QObject(parent),
      mPath(new QPainterPathWrapper(this)),
      mBandFrequencies(new QQmlVariantListModel(this)),
      mBandLabels(new QQmlVariantListModel(this))
{
    for (double hz : BandCentres())
        mBandFrequencies->append(hz);
    for (QString const& label : BandLabelTexts())
        mBandLabels->append(label);
    connect(this, &cGEQGraphBackend::RequestGraphRedraw, this, &cGEQGraphBackend::UpdateGraph);
    Resize();
}

cGEQGraphBackend::~cGEQGraphBackend() = default;

// ---- properties

void cGEQGraphBackend::setDriver(cGEQDriverInterface* driver)
{
    if (driver == mDriver)
        return;
    if (mDriver) {
        disconnect(mDriver, &cGEQDriverInterface::BypassedChanged, this, &cGEQGraphBackend::SetBypassed);
        disconnect(mDriver, &cGEQDriverInterface::BandDataChanged, this, &cGEQGraphBackend::SetBandData);
        disconnect(mDriver, &cGEQDriverInterface::RedrawRequested, this, &cGEQGraphBackend::RequestGraphRedraw);
    }
    mDriver = driver;
    if (mDriver) {
        connect(mDriver, &cGEQDriverInterface::BypassedChanged, this, &cGEQGraphBackend::SetBypassed);
        connect(mDriver, &cGEQDriverInterface::BandDataChanged, this, &cGEQGraphBackend::SetBandData);
        connect(mDriver, &cGEQDriverInterface::RedrawRequested, this, &cGEQGraphBackend::RequestGraphRedraw);
        // The signals report changes only, so what the new driver already holds has to be fetched
        // here. Setting null leaves the last curve in place.
        UpdateGraph();
    }
    emit driverChanged(mDriver);
}

void cGEQGraphBackend::setHeight(double height)
{
    if (FuzzyEqual(height, mHeight))
        return;
    mHeight = height;
    emit heightChanged(height);
    Resize();
}

void cGEQGraphBackend::setWidth(double width)
{
    if (FuzzyEqual(width, mWidth))
        return;
    mWidth = width;
    emit widthChanged(width);
    Resize();
}

void cGEQGraphBackend::setGraphMinFreq(double hz)
{
    if (FuzzyEqual(hz, mMinFreq))
        return;
    mMinFreq = hz;
    emit graphMinFreqChanged(hz);
    Resize();
}

void cGEQGraphBackend::setGraphMaxFreq(double hz)
{
    if (FuzzyEqual(hz, mMaxFreq))
        return;
    mMaxFreq = hz;
    emit graphMaxFreqChanged(hz);
    Resize();
}

// Higher gain is a smaller y; the half pixel matches the offset in CalculateBiQuad(), so positions
// given here agree with the curve.
double cGEQGraphBackend::getGraphPosFromGain(double dB) const { return (DB_ABOVE_ZERO - dB) * mHeight / DB_RANGE + 0.5; }

double cGEQGraphBackend::getGraphPosFromFreq(double hz) const
{
    // Positions are linear on the FreqToUWORD() scale: the lower limit gives 0 and the upper the
    // full width.
    float const low = FreqToUWORD(mMinFreq);
    float const span = float(FreqToUWORD(mMaxFreq)) - low;
    if (span == 0.0f)
        return 0.0;
    return (float(FreqToUWORD(hz)) - low) * float(mWidth) / span;
}

// ---- sizing

void cGEQGraphBackend::Resize()
{
    // Negated comparisons refuse NaN as well as zero and negative sizes.
    if (!(mHeight > 0.0) || !(mWidth > 0.0))
        return;
    if (!(mMinFreq > 0.0) || !(mMaxFreq > mMinFreq)) {
        TRACE_ERR("GEQ graph: frequency range %g .. %g Hz cannot be drawn", mMinFreq, mMaxFreq);
        return;
    }
    mPixelsPerDB = mHeight / DB_RANGE;
    mDirty.reset();
    // Table, curves and sum are cleared together: mTotal is corrected by differences against
    // mBandCurves, so clearing only one of them would leave a lasting offset. With a driver set,
    // UpdateGraph() below brings the bands back.
    for (sGEQBandData& band : mBandTable)
        band = sGEQBandData();
    int const columns = static_cast<int>(mWidth);
    for (std::vector<double>& curve : mBandCurves)
        curve.assign(columns, 0.0);
    mTotal.assign(columns, 0.0);
    mTotalY.assign(columns, ZeroLineY());
    mZInverse.resize(columns);
    // Columns are evenly spaced in log frequency. From 20 Hz to 20 kHz over 301 columns the step
    // is 3 / 300 = 0.01, so column 100 is at 200 Hz and column 300 at 20 kHz. A single column
    // takes step 0, which avoids dividing by zero.
    double const step = columns > 1 ? std::log10(mMaxFreq / mMinFreq) / (columns - 1) : 0.0;
    for (int x = 0; x < columns; ++x) {
        double const f = mMinFreq * std::pow(10.0, x * step);
        double const theta = 2.0 * M_PI * f / SAMPLE_RATE;
        // z^-1 on the unit circle depends only on the column, so it is worked out once here and
        // shared by the bands.
        mZInverse[x] = 1.0 / std::complex<double>(std::cos(theta), std::sin(theta));
    }
    mReady = true;
    if (mDriver)
        UpdateGraph();
}

// ---- coefficients

void cGEQGraphBackend::UpdateGraph()
{
    if (!mDriver)
        return;
    bool const bypassed = mDriver->IsBypassed();
    if (bypassed != mBypassed) {
        mBypassed = bypassed;
        emit bypassedChanged(bypassed);
    }
    for (int b = 0; b < BANDS; ++b)
        mBandTable[b] = mDriver->GetBandData(static_cast<UBYTE>(b));
    // All bands are marked, changed or not, because Resize() may have emptied their curves.
    mDirty.set();
    StartEvaluation();
}

void cGEQGraphBackend::SetBandData(int BandNum, SLONG a0, SLONG a1, SLONG a2, SLONG b1, SLONG b2)
{
    if (BandNum < 0 || BandNum >= BANDS) {
        TRACE_ERR("GEQ graph: band %d of %d; ignored", BandNum, BANDS);
        return;
    }
    mBandTable[BandNum] = sGEQBandData{a0, a1, a2, b1, b2};
    mDirty.set(BandNum);
    // A burst of band messages is evaluated together on the next pass, redraw request or not.
    StartEvaluation();
}

void cGEQGraphBackend::SetBypassed(bool bypassed)
{
    if (bypassed == mBypassed)
        return;
    mBypassed = bypassed;
    emit bypassedChanged(bypassed);
}

void cGEQGraphBackend::StartEvaluation()
{
    // A running timer already covers this request. Interval 0 fires once the pending events are
    // handled, so messages queued together share one pass.
    if (mTimerId == 0)
        mTimerId = startTimer(0);
}

void cGEQGraphBackend::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != mTimerId) {
        QObject::timerEvent(event);
        return;
    }
    // Only the last marked band rebuilds the path. With bands 3, 7 and 12 marked, 3 and 7 just
    // update the sum and 12 draws it with all three included.
    int last = -1;
    for (int b = 0; b < BANDS; ++b)
        if (mDirty.test(b))
            last = b;
    for (int b = 0; b <= last; ++b) {
        if (!mDirty.test(b))
            continue;
        sGEQBandData const& d = mBandTable[b];
        CalculateBiQuad(b, d.a0, d.a1, d.a2, d.b1, d.b2, b == last);
        mDirty.reset(b);
    }
    killTimer(mTimerId);
    mTimerId = 0;
}

void cGEQGraphBackend::CalculateBiQuad(int BandNum, SLONG a0, SLONG a1, SLONG a2, SLONG b1, SLONG b2,
                                       bool UpdatePath)
{
    if (!mReady || !(mHeight > 0.0) || !(mWidth > 0.0) || BandNum < 0 || BandNum >= BANDS)
        return;
    double const n0 = Coefficient(a0), n1 = Coefficient(a1), n2 = Coefficient(a2);
    double const d1 = Coefficient(b1), d2 = Coefficient(b2);
    std::vector<double>& curve = mBandCurves[BandNum];
    int const columns = static_cast<int>(mZInverse.size());
    if (UpdatePath)
        mPoints.resize(columns);
    for (int x = 0; x < columns; ++x) {
        std::complex<double> const z1 = mZInverse[x];
        std::complex<double> const z2 = z1 * z1;
        std::complex<double> const numerator = n0 + n1 * z1 + n2 * z2;
        std::complex<double> const denominator = 1.0 - d1 * z1 - d2 * z2;
        double const magnitude = std::abs(numerator / denominator);
        // A band of all-zero words has magnitude 0, whose logarithm is minus infinity; once in
        // mTotal it could not be subtracted out again, as the difference of two infinities is NaN.
        // The fixed level keeps the sum finite.
        double const level = magnitude > 0.0 && std::isfinite(magnitude) ? 20.0 * std::log10(magnitude)
                                                                          : ZERO_MAGNITUDE_DB;
        // Swaps the band's old share for the new one: with a total of 4 dB, a band going from 3 to
        // 5 dB gives 6.
        mTotal[x] += level - curve[x];
        curve[x] = level;
        mTotalY[x] = (DB_ABOVE_ZERO - mTotal[x]) * mPixelsPerDB + 0.5;
        if (UpdatePath)
            mPoints[x] = QPointF(x, mTotalY[x]);
    }
    if (!UpdatePath)
        return;
    mCurvePoints = SimplifyCurve(mPoints);
    QPainterPath path;
    if (!mCurvePoints.isEmpty()) {
        path.moveTo(mCurvePoints.first());
        for (int i = 1; i < mCurvePoints.size(); ++i)
            path.lineTo(mCurvePoints.at(i));
    }
    mPath->setPath(path);
    emit curvePointsChanged();
}

QPolygonF cGEQGraphBackend::SimplifyCurve(QPolygonF const& points)
{
    int const n = points.size();
    if (n <= 3)
        return points;
    QPolygonF kept;
    kept.reserve(n);
    kept.append(points.first());
    int i = 1;
    for (; i + 2 < n; i += 2) {
        // points[i] lies between the kept points[i - 1] and points[i + 1].
        QPointF const a = points.at(i - 1), p = points.at(i), b = points.at(i + 1);
        double const dx = b.x() - a.x(), dy = b.y() - a.y();
        double const lengthSquared = dx * dx + dy * dy;
        double const cross = dx * (p.y() - a.y()) - dy * (p.x() - a.x());
        double const distanceSquared = lengthSquared > 0.0 ? cross * cross / lengthSquared : 0.0;
        // 0.01 is the square of 0.1 pixel. Between (0, 10) and (2, 10), a point at (1, 10.05) has
        // cross 0.1 and squared distance 0.01 / 4 = 0.0025 and is dropped; at (1, 10.2) the
        // squared distance is 0.04 and it stays.
        if (distanceSquared >= 0.01)
            kept.append(p);
        kept.append(b);
    }
    // Carries over the one or two points the pairwise loop leaves, so the curve still ends on its
    // last column.
    for (; i < n; ++i)
        kept.append(points.at(i));
    return kept;
}
