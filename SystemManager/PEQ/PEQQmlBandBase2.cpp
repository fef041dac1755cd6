/*
 * Holds a band's settings and turns its per-column response into the painter paths. Setters called
 * with the driver's values store them and mark the band dirty, while the QML range setters emit a
 * change signal and leave mDirty alone. The graph must be set before SetPixelWidth, which computes
 * the angular frequency of each column; a subclass then fills mResponse over those columns and
 * calls PublishResponse. Without a graph, the drawing and drag methods return early.
 */
#include "SystemManager/PEQ/PEQQmlBandBase2.h"

#include "SystemManager/PEQ/PEQQmlBackEnd2.h"
#include "SystemManager/ProcessingPages/QPainterPathWrapper.h"
#include "TWNet/Core/ValueConversions.h"

#include <QPainterPath>
#include <cmath>

namespace
{
constexpr double TWO_PI = 6.283185307179586;
// Squared distance below which a point on the way adds nothing to the curve.
constexpr double SIMPLIFY_DISTANCE_SQUARED = 0.1 * 0.1;

GAIN GainOf(double dB)
{
    double const v = std::trunc(dB * 256.0);
    // Written as a negated test so that NaN also lands on the lower limit.
    if (!(v > -32767.0))
        return -32767;
    return v > 32767.0 ? GAIN(32767) : GAIN(v);
}
} // namespace

// Both wrappers live as long as the band and only their contents change, which lets QML read the
// pointers as constant properties.
cPEQQmlBandBase2::cPEQQmlBandBase2(QObject* parent)
    : cQObjectCppOwned(parent), mFillPath(new QPainterPathWrapper(this)), mLinePath(new QPainterPathWrapper(this))
{
}

cPEQQmlBandBase2::~cPEQQmlBandBase2() = default;

// Emits no signals and leaves the painter paths and a subclass's type untouched. Afterwards
// SetGraph and then SetPixelWidth are needed again before a response can be computed.
void cPEQQmlBandBase2::Init()
{
    mColour = QColor();
    mFrequency = DEFAULT_FREQUENCY;
    mWidth = DEFAULT_WIDTH;
    mGain = 0;
    mDirty = false;
    mFreqMin = FREQUENCY_RANGE_MIN;
    mFreqMax = FREQUENCY_RANGE_MAX;
    mGainMin = -GAIN_RANGE_LIMIT;
    mGainMax = GAIN_RANGE_LIMIT;
    mWidthMin = WIDTH_RANGE_MIN;
    mWidthMax = WIDTH_RANGE_MAX;
    mBypassed = false;
    mResponse.clear();
    mBypassedResponse.clear();
    mGraph = nullptr;
    mPixelWidth = 0;
    mOmega.clear();
    mOmegaSquared.clear();
    mAddToCombined = true;
    mSelected = false;
}

QPointF cPEQQmlBandBase2::graphDragPoint() const
{
    if (!mGraph)
        return QPointF(0, 0);
    double const x = std::round(mGraph->GetGraphPosFromFreq(mFrequency));
    // Gain words count 1/256 dB. A type without gain control keeps its handle on the 0 dB row,
    // whatever mGain holds.
    double const y = TypeHasGainControl() ? mGraph->GetGraphPosFromGain(mGain / 256.0) : mGraph->GetGraphPosFromGain(0);
    return QPointF(x, y);
}

double cPEQQmlBandBase2::frequencyRangeMin() const { return UWORDToFreq(mFreqMin); }
double cPEQQmlBandBase2::frequencyRangeMax() const { return UWORDToFreq(mFreqMax); }

void cPEQQmlBandBase2::setFrequencyRangeMin(double hz)
{
    // Compared as words, so a change in Hz too small to alter the word emits nothing. The band's
    // current frequency is not pulled into the new range.
    UWORD const w = FreqToUWORD(hz);
    if (w == mFreqMin)
        return;
    mFreqMin = w;
    emit frequencyRangeMinChanged();
}

void cPEQQmlBandBase2::setFrequencyRangeMax(double hz)
{
    UWORD const w = FreqToUWORD(hz);
    if (w == mFreqMax)
        return;
    mFreqMax = w;
    emit frequencyRangeMaxChanged();
}

void cPEQQmlBandBase2::setGainRangeMin(double dB)
{
    // Rounded towards zero to 1/256 dB: 12.003 dB becomes 3072, the same as 12 dB, and then counts
    // as no change.
    GAIN const g = GainOf(dB);
    if (g == mGainMin)
        return;
    mGainMin = g;
    emit gainRangeMinChanged();
}

void cPEQQmlBandBase2::setGainRangeMax(double dB)
{
    GAIN const g = GainOf(dB);
    if (g == mGainMax)
        return;
    mGainMax = g;
    emit gainRangeMaxChanged();
}

void cPEQQmlBandBase2::setBandSelected(bool selected)
{
    if (selected == mSelected)
        return;
    mSelected = selected;
    emit bandSelectedChanged();
}

void cPEQQmlBandBase2::setBandColour(QColor colour)
{
    if (colour == mColour)
        return;
    mColour = colour;
    emit bandColourChanged(colour);
}

void cPEQQmlBandBase2::setDragPos(int x, int)
{
    if (!mGraph)
        return;
    // Limited to 0..65535 before the cast; otherwise x = -5 would wrap to 65531 and land at the
    // far end.
    UWORD freq = mGraph->GetFreqFromGraphPos(UWORD(x < 0 ? 0 : (x > 0xFFFF ? 0xFFFF : x)));
    if (freq < mFreqMin)
        freq = mFreqMin;
    if (freq > mFreqMax)
        freq = mFreqMax;
    mFrequency = freq;
    emit FreqChanged();
    mDirty = true;
}

void cPEQQmlBandBase2::setPinchDelta(double) {}

void cPEQQmlBandBase2::SetFrequency(UWORD freq)
{
    // An unchanged value returns early and so costs no recomputation. SetQualityFactor, SetGain
    // and SetBypassed do the same.
    if (freq == mFrequency)
        return;
    mFrequency = freq;
    mDirty = true;
}

void cPEQQmlBandBase2::SetQualityFactor(UWORD width)
{
    if (width == mWidth)
        return;
    mWidth = width;
    mDirty = true;
}

void cPEQQmlBandBase2::SetGain(UWORD gain)
{
    // Reinterprets the bits as signed: 0xF700 becomes -2304, which is -9 dB.
    GAIN const g = static_cast<GAIN>(gain);
    if (g == mGain)
        return;
    mGain = g;
    mDirty = true;
}

void cPEQQmlBandBase2::SetFrequencyRangeMinMax(UWORD min, UWORD max)
{
    mFreqMin = min;
    mFreqMax = max;
    mDirty = true;
}

void cPEQQmlBandBase2::SetBypassed(bool bypassed)
{
    if (bypassed == mBypassed)
        return;
    mBypassed = bypassed;
    mDirty = true;
    emit bypassedChanged();
}

void cPEQQmlBandBase2::SetPixelWidth(int width)
{
    if (!mGraph || width < 0)
        return;
    mPixelWidth = width;
    // One more than the width, because columns 0 and width are both included.
    mOmega.resize(size_t(width) + 1);
    mOmegaSquared.resize(size_t(width) + 1);
    for (int k = 0; k <= width; ++k) {
        // Angular frequency in radians per second, looked up through the graph's own axis so that
        // the curve lines up with the handle.
        double const w = TWO_PI * UWORDToFreq(mGraph->GetFreqFromGraphPos(UWORD(k)));
        mOmega[size_t(k)] = w;
        mOmegaSquared[size_t(k)] = w * w;
    }
}

void cPEQQmlBandBase2::PublishResponse()
{
    if (!mGraph)
        return;
    std::vector<QPointF> points;
    points.reserve(mResponse.size());
    for (size_t k = 0; k < mResponse.size(); ++k)
        points.emplace_back(double(k), mGraph->GetGraphPosFromGain(mResponse[k]));
    // Simplified in pixel coordinates, so the tolerance is a distance on screen.
    points = SimplifyCurve(std::move(points));
    double const y0 = mGraph->GetGraphPosFromGain(0);
    QPainterPath line;
    QPainterPath fill;
    // The fill starts and ends on the 0 dB row, so it covers the area between that row and the
    // curve, above or below.
    fill.moveTo(0, y0);
    for (size_t i = 0; i < points.size(); ++i) {
        // A new QPainterPath starts at (0, 0); without moveTo the line would begin with a stroke
        // from that corner.
        if (i == 0)
            line.moveTo(points[i]);
        else
            line.lineTo(points[i]);
        fill.lineTo(points[i]);
    }
    fill.lineTo(mGraph->width() + 1, y0);
    fill.closeSubpath();
    mFillPath->setPath(fill);
    mLinePath->setPath(line);
}

double cPEQQmlBandBase2::PerpendicularDistanceSquared(QPointF p, QPointF a, QPointF b)
{
    double const dx = b.x() - a.x();
    double const dy = b.y() - a.y();
    double const length2 = dx * dx + dy * dy;
    double const px = p.x() - a.x();
    double const py = p.y() - a.y();
    // With a and b at the same place there is no line, so the distance to that point is used.
    if (length2 == 0.0)
        return px * px + py * py;
    // The cross product is the distance times the length of ab; dividing squares avoids a root.
    // For a (0, 0), b (2, 0) and p (1, 0.05) it is 0.1, giving 0.01 / 4 = 0.0025, under the 0.01
    // limit.
    double const cross = dx * py - dy * px;
    return cross * cross / length2;
}

std::vector<QPointF> cPEQQmlBandBase2::SimplifyCurve(std::vector<QPointF> points)
{
    for (;;) {
        size_t const n = points.size();
        if (n <= 2)
            return points;
        std::vector<QPointF> out;
        out.reserve(n);
        size_t i = 0;
        // n is above 2 here, so the unsigned n - 2 cannot wrap. Stepping by two means neighbours
        // are never dropped in the same pass: five points in a row become three, then two.
        while (i < n - 2) {
            out.push_back(points[i]);
            if (PerpendicularDistanceSquared(points[i + 1], points[i], points[i + 2]) >= SIMPLIFY_DISTANCE_SQUARED)
                out.push_back(points[i + 1]);
            i += 2;
        }
        // The last one or two points are copied untested, which keeps the curve's right end in
        // place.
        for (; i < n; ++i)
            out.push_back(points[i]);
        // Nothing was dropped, so another pass would change nothing. Otherwise the next pass
        // measures against the points that are left.
        if (out.size() >= n)
            return out;
        points = std::move(out);
    }
}
