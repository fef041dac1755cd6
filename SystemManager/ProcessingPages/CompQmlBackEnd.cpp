/*
 * Computes the compressor's transfer curve as a painter path. The property setters store a value,
 * announce it and rebuild the whole path, as does a change of height. UpdateAsCompressorGraphLine
 * turns the settings into a ratio coefficient and a logarithmic threshold;
 * UpdateAsNormalCompressorGraphLine then walks the columns, places both drag handles and gives the
 * finished path to the wrapper.
 */
#include "SystemManager/ProcessingPages/CompQmlBackEnd.h"

#include "SystemManager/ProcessingPages/CompressorBackend.h"
#include "SystemManager/ProcessingPages/QPainterPathWrapper.h"
#include "TWNet/Core/Trace.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace
{
// The knee's quadratic in the scaled level above the threshold: soft, and hard (a straight
// line through zero).
constexpr double SOFT_A = 0.5264911651611328, SOFT_B = 0.5788067579269409, SOFT_C = 0.05261576175689697;
// Levels are carried as natural logarithms scaled by 1/16.
constexpr double LEVEL_SCALE = 0.0625;
constexpr double LOG_SPAN = -3.3;   // 66 dB as a power of ten of the amplitude
// The ratio handle sits this many columns left of the right edge.
constexpr int RATIO_HANDLE_FROM_END = 12;
} // namespace

cCompQmlBackEnd::cCompQmlBackEnd(QQuickItem* parent) : QQuickItem(parent), mPath(new QPainterPathWrapper(this))
{
    // The y values are scaled by height(), so a resize makes the stored path stale; horizontally
    // only the number of points counts.
    connect(this, &QQuickItem::heightChanged, this, &cCompQmlBackEnd::updateLineCalculation);
    UpdateAsCompressorGraphLine();
}

cCompQmlBackEnd::~cCompQmlBackEnd() = default;

// Defined here because the header only forward-declares the wrapper, and converting it to QObject*
// needs the full type.
QObject* cCompQmlBackEnd::yPixelCoords() const { return mPath; }

double cCompQmlBackEnd::GetRatio(int index) { return cCompressorBackend::GetRatio(index); }
double cCompQmlBackEnd::GetRatioCoeff(int index) { return cCompressorBackend::GetRatioCoeff(index); }
bool cCompQmlBackEnd::GetSoftKnee(int, bool softKnee) { return softKnee; }

void cCompQmlBackEnd::setNumberOfPoints(int points)
{
    if (points == mNumberOfPoints)
        return;
    if (points > MAX_POINTS)
        TRACE_ERR("Compressor graph of %d points drawn with %d", points, MAX_POINTS);
    int const stored = std::clamp(points, int(MIN_POINTS), int(MAX_POINTS));
    // Tested again after the clamp: asking for 5 while 20 are stored gives 20, so neither signal
    // nor redraw follows.
    if (stored == mNumberOfPoints)
        return;
    mNumberOfPoints = stored;
    emit numberOfPointsChanged(mNumberOfPoints);
    UpdateAsCompressorGraphLine();
}

void cCompQmlBackEnd::setMakeUpGain(qreal gain)
{
    if (!std::isfinite(gain)) {
        TRACE_ERR("Compressor graph: make-up gain %f ignored", double(gain));
        return;
    }
    mMakeUpGain = gain;
    emit makeUpGainChanged();
    setYPixelMakeupGain();
    UpdateAsCompressorGraphLine();
}

void cCompQmlBackEnd::setYPixelMakeupGain()
{
    // A fraction of the item's height rather than pixels, negative because y grows downwards: +6.6
    // dB gives -0.1.
    mYPixelMakeupGain = mMakeUpGain * (-1.0 / RANGE_DB);
    emit yPixelMakeupGainChanged();
}

void cCompQmlBackEnd::setThreshold(qreal threshold)
{
    if (!std::isfinite(threshold)) {
        TRACE_ERR("Compressor graph: threshold %f ignored", double(threshold));
        return;
    }
    mThreshold = threshold;
    emit thresholdChanged();
    UpdateAsCompressorGraphLine();
}

void cCompQmlBackEnd::setRatio(int ratio)
{
    if (ratio == mRatio)
        return;
    if (ratio < 0 || ratio >= cCompressorBackend::NUMBER_OF_RATIOS) {
        TRACE_ERR("setRatio out of bounds %d", ratio);
        return;
    }
    mRatio = ratio;
    emit ratioChanged();
    UpdateAsCompressorGraphLine();
}

void cCompQmlBackEnd::setSoftKnee(bool softKnee)
{
    mSoftKnee = softKnee;
    emit softKneeChanged();
    UpdateAsCompressorGraphLine();
}

void cCompQmlBackEnd::setType(int type)
{
    mType = type;
    emit typeChanged();
    UpdateAsCompressorGraphLine();
}

void cCompQmlBackEnd::updateLineCalculation() { UpdateAsCompressorGraphLine(); }

void cCompQmlBackEnd::UpdateAsCompressorGraphLine()
{
    // The threshold relative to the top of the axis, as a scaled natural logarithm: 0 dB is 20 dB
    // below the top, amplitude 0.1, and gives about -0.144.
    double const thresholdTerm = LEVEL_SCALE * std::log(std::pow(10.0, (GetThreshold(mThreshold) - TOP_DB) / 20.0));
    UpdateAsNormalCompressorGraphLine(GetRatioCoeff(mRatio), thresholdTerm, GetSoftKnee(mType, mSoftKnee));
    emit thresholdDragPointChanged();
}

void cCompQmlBackEnd::UpdateAsNormalCompressorGraphLine(double ratioCoeff, double thresholdTerm, bool softKnee)
{
    // The hard-knee set makes q equal to the level itself, so one formula serves both shapes.
    double const a = softKnee ? SOFT_A : 0.0;
    double const b = softKnee ? SOFT_B : 1.0;
    double const c = softKnee ? SOFT_C : 0.0;
    double const h = height();
    int const n = mNumberOfPoints;

    QPainterPath path;
    path.moveTo(0, h);
    bool thresholdFound = false;
    for (int i = 0; i < n; ++i) {
        // Input amplitude relative to the top of the axis: column 0 is 10^-3.3, or 66 dB down.
        // Dividing by n + 1 keeps x below 1 in the last column.
        double const x = std::pow(10.0, (1.0 - double(i) / double(n + 1)) * LOG_SPAN);
        double const level = LEVEL_SCALE * std::log(x) - thresholdTerm;
        // With the soft knee q crosses zero at a level of about -0.1, so gain reduction starts
        // some 13.9 dB below the threshold.
        double const q = a * level * level + b * level + c;
        // No reduction applies while q is negative. The power of 16 undoes LEVEL_SCALE: with a
        // hard knee and ratio 2 (coefficient -0.5), an input 10 dB over the threshold comes out 5
        // dB lower.
        double const y = x * std::pow(std::exp(std::max(q, 0.0) * ratioCoeff), 16.0);
        double const outDb = 20.0 * std::log10(y);
        // 0 dB relative to the top maps to y 0 and -66 dB to y h.
        double const py = h * outDb / -RANGE_DB;
        path.lineTo(i, py);
        if (!thresholdFound && q >= 0.0) {
            thresholdFound = true;
            // The crossing lies between the previous column and this one, hence the half column.
            // If no column reaches the knee, the handle keeps its former place.
            mThresholdDragPoint = QPointF(i - 0.5, py);
            emit thresholdDragPointChanged();
        }
    }
    // Read back from the path so that the handle lies on the drawn curve. The minimum of 20 points
    // makes this element 8 or later.
    int const ratioElement = n - RATIO_HANDLE_FROM_END;
    if (ratioElement >= 0 && ratioElement < path.elementCount()) {
        mRatioDragPoint = QPointF(path.elementAt(ratioElement));
        emit ratioDragPointChanged(mRatioDragPoint);
    }
    mPath->setPath(path);
}
