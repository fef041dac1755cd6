/*
 * Turns EQ band settings into the curves, grid and labels of a graph, and carries values between
 * the bands and one driver. Driver signals come in through slots that write to the band objects; a
 * band's own changes of frequency, gain and width go out to the driver once
 * setQMLPEQObjectAndStart has connected them, so the bands must be in the list before that call.
 * Dirty marks on the bands, the combined curve and the scale collect changes until the tick, which
 * handles the bands first because the sum reads their responses.
 */
#include "SystemManager/PEQ/PEQQmlBackEnd2.h"

#include "SystemManager/PEQ/PEQDriverInterface.h"
#include "SystemManager/PEQ/PEQQmlBandBase2.h"
#include "SystemManager/PEQ/PEQScaleText.h"
#include "SystemManager/ProcessingPages/QPainterPathWrapper.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <QPainterPath>
#include <QQuickItem>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace
{
struct sFrequencyLabel {
    double hz;
    char const* text;
};
// Steps of 1, 2 and 5 per decade lie at nearly even distances on a logarithmic axis.
constexpr sFrequencyLabel FREQUENCY_LABELS[] = {{50, "50"},    {100, "100"}, {200, "200"}, {500, "500"},
                                                {1000, "1k"},  {2000, "2k"}, {5000, "5k"}, {10000, "10k"}};
constexpr int GAIN_LINES[] = {20, 12, 6, 0, -6, -12, -20};
} // namespace

cPEQQmlBackEnd2::cPEQQmlBackEnd2(QQuickItem* parent)
    : cQObjectCppOwned(parent),
      mCombinedPath(new QPainterPathWrapper(this)),
      mCombinedPathLine(new QPainterPathWrapper(this)),
      mScaleMinor(new QPainterPathWrapper(this)),
      mScaleMajor(new QPainterPathWrapper(this))
{
    // Width and height arrive as two signals, so qmlSizeChanged can run once with one new and one
    // old value before the pair is complete.
    connect(this, &cPEQQmlBackEnd2::heightChanged, this, &cPEQQmlBackEnd2::qmlSizeChanged);
    connect(this, &cPEQQmlBackEnd2::widthChanged, this, &cPEQQmlBackEnd2::qmlSizeChanged);
}

cPEQQmlBackEnd2::~cPEQQmlBackEnd2()
{
    // The labels are created without a parent, so this list has to delete them.
    qDeleteAll(mScaleTexts);
    mScaleTexts.clear();
    // The bands belong to QML; they must not reach back into a graph that is gone.
    for (cPEQQmlBandBase2* band : qAsConst(mBands))
        if (band && band->Graph() == this)
            band->SetGraph(nullptr);
}

// ---- properties

void cPEQQmlBackEnd2::setGainRangeMin(int dB)
{
    // The cast keeps only the low byte, so dB must lie in -128..127: 200 would be stored as -56.
    auto const v = static_cast<signed char>(dB);
    if (v == mGainRangeMin)
        return;
    mGainRangeMin = v;
    emit gainRangeChanged();
}

void cPEQQmlBackEnd2::setGainRangeMax(int dB)
{
    auto const v = static_cast<signed char>(dB);
    if (v == mGainRangeMax)
        return;
    mGainRangeMax = v;
    emit gainRangeChanged();
}

void cPEQQmlBackEnd2::setOverviewMode(bool on)
{
    if (on == mOverviewMode)
        return;
    mOverviewMode = on;
    emit overviewModeChanged();
}

void cPEQQmlBackEnd2::setFillFromMin(bool on)
{
    if (on == mFillFromMin)
        return;
    mFillFromMin = on;
    emit fillFromMinChanged();
}

void cPEQQmlBackEnd2::setAllowSizeChanges(bool allow)
{
    bool const changed = allow != mAllowSizeChanges;
    mAllowSizeChanges = allow;
    if (changed)
        emit allowSizeChangesChanged();
    // Sizes set while changes were off were stored but not applied; this catches up on them.
    if (allow)
        qmlSizeChanged();
}

void cPEQQmlBackEnd2::setYScaleMargin(float margin)
{
    // An exact comparison works because the member holds the float widened to double, which loses
    // nothing.
    if (double(margin) == mYScaleMargin)
        return;
    mYScaleMargin = margin;
    emit yScaleMarginChanged();
    UpdateScale();
}

void cPEQQmlBackEnd2::setXScaleMargin(float margin)
{
    if (double(margin) == mXScaleMargin)
        return;
    mXScaleMargin = margin;
    emit xScaleMarginChanged();
    UpdateScale();
}

void cPEQQmlBackEnd2::setHeight(double height)
{
    // qFuzzyCompare is relative, about one part in 10^12, so rounding noise from a layout does not
    // count as a new height.
    if (qFuzzyCompare(height, mHeight))
        return;
    mHeight = height;
    emit heightChanged(height);
}

void cPEQQmlBackEnd2::setWidth(double width)
{
    if (qFuzzyCompare(width, mWidth))
        return;
    mWidth = width;
    emit widthChanged(width);
}

// Rounded to the middle of a pixel exactly as UpdateScale does for its 0 dB line, so the two
// coincide: by default 20 * 8.125 + 0.5 = 163, which gives 163.5.
double cPEQQmlBackEnd2::zeroYPos() const { return std::floor(GetGraphPosFromGain(0)) + 0.5; }

// ---- axes

double cPEQQmlBackEnd2::GetGraphPosFromGain(double dB) const { return (mGainRangeMax - dB) * mPixelsPerDB + 0.5; }

// Inverse of GetGraphPosFromGain without its half pixel. A gain word counts 1/256 dB: row 65 at
// 8.125 pixels per dB is 20 - 8 = 12 dB, so the word is 3072.
GAIN cPEQQmlBackEnd2::GetGainFromGraphPos(UWORD y) const
{
    int const row = std::min<int>(y, mPixelHeight);
    double const g = (mGainRangeMax - row / mPixelsPerDB) * 256.0;
    // Holds the result within a signed 16-bit word before the cast.
    return static_cast<GAIN>(std::max(-32767.0, std::min(32767.0, g)));
}

UWORD cPEQQmlBackEnd2::GetFreqFromGraphPos(UWORD x) const
{
    // Without a width there is nothing to divide by, so the start of the axis is the answer.
    if (mPixelWidth <= 0)
        return FREQUENCY_AXIS_MIN;
    int const column = std::min<int>(x, mPixelWidth);
    // Multiplying before dividing keeps the integer arithmetic exact up to one final truncation:
    // column 324 of 649 gives 10699 + 22925 = 33624.
    return static_cast<UWORD>(FREQUENCY_AXIS_MIN + (FREQUENCY_AXIS_MAX - FREQUENCY_AXIS_MIN) * column / mPixelWidth);
}

double cPEQQmlBackEnd2::GetGraphPosFromFreq(UWORD freqWord) const
{
    // Not clamped, unlike the way back: a word below the axis start gives a negative position,
    // left of the graph.
    int const offset = (int(freqWord) - FREQUENCY_AXIS_MIN) * mPixelWidth;
    return double(offset) / double(FREQUENCY_AXIS_MAX - FREQUENCY_AXIS_MIN);
}

// ---- start, size and scale

void cPEQQmlBackEnd2::setQMLPEQObjectAndStart(QQuickItem* graph)
{
    mGraphItem = graph;
    RecomputeSize(false);
    // Taken straight from the item's property, so no overviewModeChanged goes out for it.
    if (graph)
        mOverviewMode = graph->property("overviewMode").toBool();
    // Links the bands now in the list, each under its present index; AppendBand makes no such
    // links. A second call would connect them again and send every drag to the driver twice.
    for (int i = 0; i < mBands.size(); ++i) {
        cPEQQmlBandBase2* band = mBands.at(i);
        connect(band, &cPEQQmlBandBase2::FreqChanged, this, [this, i] { BandFreqChanged(i); });
        connect(band, &cPEQQmlBandBase2::GainChanged, this, [this, i] { BandGainChanged(i); });
        connect(band, &cPEQQmlBandBase2::QualityFactorChanged, this, [this, i] { BandQualityFactorChanged(i); });
    }
    if (!mTimer) {
        mTimer = new QTimer(this);
        mTimer->setInterval(TICK_MS);
        connect(mTimer, &QTimer::timeout, this, &cPEQQmlBackEnd2::InternalActionTick);
    }
    // Releases the previous item's signal, so that only the current item controls the tick; with
    // no earlier connection this does nothing.
    disconnect(mGraphShownConnection);
    if (graph)
        mGraphShownConnection = connect(graph, &QQuickItem::visibleChanged, this, &cPEQQmlBackEnd2::GraphShownChanged);
    // A graph that starts hidden leaves the timer stopped until visibleChanged brings
    // GraphShownChanged to start it.
    if (graph && !graph->isVisible())
        mTimer->stop();
    else
        mTimer->start();
}

void cPEQQmlBackEnd2::GraphShownChanged()
{
    // A graph on a page not shown ticks for nothing, many times a second: its tick stops, and
    // what changed meanwhile is drawn at once when it shows again.
    if (mGraphItem && !mGraphItem->isVisible()) {
        mTimer->stop();
    } else if (!mTimer->isActive()) {
        mTimer->start();
        InternalActionTick();
    }
}

void cPEQQmlBackEnd2::qmlSizeChanged()
{
    // The negated comparison also turns away a height that is not a number.
    if (!mAllowSizeChanges || !(mHeight > 0))
        return;
    // Only whole pixels count: going from 649.2 to 649.9 ends at the next test, with nothing to
    // redraw.
    int const w = int(mWidth);
    int const h = int(mHeight);
    if (w == mPixelWidth && h == mPixelHeight)
        return;
    // Below a pixel there are no columns (and no pixels per dB) to draw in.
    if (w < 1 || h < 1)
        return;
    // Equal limits give no pixels per dB to derive, so the old size stays in force together with
    // the old scale.
    if (mGainRangeMax == mGainRangeMin) {
        TRACE_ERR("PEQ graph: equal gain range limits (%d dB); size %dx%d not taken", int(mGainRangeMax), w, h);
        return;
    }
    mPixelWidth = w;
    mPixelHeight = h;
    RecomputeSize(true);
}

void cPEQQmlBackEnd2::RecomputeSize(bool markBandsDirty)
{
    // The default 325 pixels over 20 - (-20) = 40 dB give 8.125. Equal limits keep the former
    // value, which avoids a division by zero.
    if (mGainRangeMax != mGainRangeMin)
        mPixelsPerDB = double(mPixelHeight) / double(mGainRangeMax - mGainRangeMin);
    for (cPEQQmlBandBase2* band : qAsConst(mBands)) {
        band->SetPixelWidth(mPixelWidth);
        if (markBandsDirty)
            band->SetDirty(true);
    }
    UpdateScale();
}

// Builds the grid lines and labels from scratch. The paths reach their wrappers at once, while the
// signals for the labels and the zero position wait for the tick.
void cPEQQmlBackEnd2::UpdateScale()
{
    QPainterPath major;
    QPainterPath minor;
    // The vertical lines stop above the bottom margin, where the frequency labels stand.
    double const bottom = std::trunc(mPixelHeight - mXScaleMargin);
    int const leftMargin = int(mYScaleMargin);
    float f = 20.0f;
    // Follows the leading digit of f: the first pass raises it to 2 for 20 Hz, and it reaches 10
    // at 100, 1000 and 10000 Hz, which become the major lines before it starts again at 1.
    int counter = 1;
    while (f < 20000.0f) {
        float step = 1.0f;
        // Finds the largest power of ten not above f, so 20 to 90 advance by 10 and 100 to 900 by
        // 100.
        while (step * 10.0f <= f)
            step *= 10.0f;
        ++counter;
        bool const isMajor = counter == 10;
        if (isMajor)
            counter = 1;
        int const column = int(GetGraphPosFromFreq(FreqToUWORD(f)));
        // Lines that would run through the gain label column are left out.
        if (column >= leftMargin) {
            QPainterPath& path = isMajor ? major : minor;
            path.moveTo(column + 0.5, 0);
            path.lineTo(column + 0.5, bottom);
        }
        f += step;
    }

    qDeleteAll(mScaleTexts);
    mScaleTexts.clear();
    for (sFrequencyLabel const& label : FREQUENCY_LABELS)
        mScaleTexts.append(new cPEQScaleText(
            QPointF(GetGraphPosFromFreq(FreqToUWORD(label.hz)), mPixelHeight - mXScaleMargin / 2.0),
            QString::fromLatin1(label.text)));

    for (int g : GAIN_LINES) {
        double const y = GetGraphPosFromGain(g);
        // Lines at the edges are dropped with their labels: at the default size 20 dB falls on 0.5
        // and goes, while 12 dB falls on 65.5 and stays.
        if (std::floor(y) <= 0 || std::ceil(y) >= mPixelHeight - 1)
            continue;
        // The gain lines start right of the label column, so that no line runs through a label;
        // a cut reads with its minus sign, as on the dynamics graphs.
        if (g == 0) {
            major.moveTo(leftMargin, std::floor(y) + 0.5);
            major.lineTo(mPixelWidth, std::floor(y) + 0.5);
        } else {
            minor.moveTo(leftMargin, y + 0.5);
            minor.lineTo(mPixelWidth, y + 0.5);
        }
        mScaleTexts.append(new cPEQScaleText(QPointF(mYScaleMargin / 2.0, y), QString::number(g)));
    }
    mScaleMajor->setPath(major);
    mScaleMinor->setPath(minor);
    // However many size and margin changes come between two ticks, QML is told once.
    mScaleDirty = true;
}

// ---- the tick

void cPEQQmlBackEnd2::InternalActionTick()
{
    for (cPEQQmlBandBase2* band : qAsConst(mBands)) {
        if (!band->IsDirty())
            continue;
        band->UpdateSPlaneCalculation();
        mCombinedDirty = true;
        // Cleared after the calculation, so a mark set during it is dropped, while one set by
        // UpdateQML lasts until the next tick.
        band->SetDirty(false);
        band->UpdateQML();
    }
    // The sum is rebuilt once per tick, however many bands changed.
    if (mCombinedDirty) {
        UpdateCombinedCalculation();
        mCombinedDirty = false;
    }
    if (mScaleDirty) {
        emit scaleTextListChanged();
        emit zeroYPosChanged();
        mScaleDirty = false;
    }
}

void cPEQQmlBackEnd2::UpdateCombinedCalculation()
{
    // One point more than there are pixels, so the curve reaches the right edge: a width of 649
    // gives columns 0 to 649.
    size_t const columns = size_t(std::max(0, mPixelWidth)) + 1;
    mCombinedResponse.assign(columns, 0.0);
    for (cPEQQmlBandBase2 const* band : mCombinedBands) {
        if (!band->addToCombined())
            continue;
        // A bypassed band adds what its unit runs while bypassed, when that is known.
        std::vector<double> const& r = band->bypassed() ? band->BypassedResponse() : band->Response();
        // A response may be shorter than the graph is wide, or empty; the columns it lacks count
        // as 0 dB.
        size_t const n = std::min(columns, r.size());
        // Adding levels in dB multiplies the filters' gains, as for bands in series: +6 dB and -2
        // dB make +4 dB.
        for (size_t k = 0; k < n; ++k)
            mCombinedResponse[k] += r[k];
    }
    std::vector<QPointF> points;
    points.reserve(columns);
    for (size_t k = 0; k < columns; ++k)
        points.emplace_back(double(k), (mGainRangeMax - mCombinedResponse[k]) * mPixelsPerDB + 0.5);
    points = cPEQQmlBandBase2::SimplifyCurve(std::move(points));

    // The filled area closes on the 0 dB level, so boosts fill upwards from it and cuts downwards.
    double const y0 = mGainRangeMax * mPixelsPerDB + 0.5;
    QPainterPath fill;
    fill.moveTo(0, y0);
    QPainterPath line;
    for (size_t i = 0; i < points.size(); ++i) {
        fill.lineTo(points[i]);
        // After the first point, heights that are not finite are left out of the outline.
        if (i == 0)
            line.moveTo(points[i]);
        else if (std::isfinite(points[i].y()))
            line.lineTo(points[i]);
    }
    fill.lineTo(mWidth, y0);
    fill.closeSubpath();
    // A moveTo and a lineTo count as one element each, so fewer than two means there is no line to
    // stroke. Both wrappers then keep their former paths.
    if (line.elementCount() < 2) {
        TRACE_ERR("CombinedPathLine.elementCount() < 2");
        return;
    }
    mCombinedPath->setPath(fill);
    mCombinedPathLine->setPath(line);
}

// ---- bands

cPEQQmlBandBase2* cPEQQmlBackEnd2::BandAt(int index) const
{
    return index >= 0 && index < mBands.size() ? mBands.at(index) : nullptr;
}

int cPEQQmlBackEnd2::BandIndex(cPEQQmlBandBase2 const* band) const
{
    // The list holds non-const pointers, so the search needs the cast; the band is not changed.
    return mBands.indexOf(const_cast<cPEQQmlBandBase2*>(band));
}

void cPEQQmlBackEnd2::AppendBand(cPEQQmlBandBase2* band)
{
    if (!band)
        return;
    // The band gets its graph and its pixel width before its first calculation below.
    band->SetGraph(this);
    mBands.append(band);
    // QML may destroy a band before its graph.
    connect(band, &QObject::destroyed, this, [this, band] {
        // destroyed is emitted when only the QObject part of the band is left, so the pointer may
        // be compared here but no band method called. Both lists must drop it, or the tick would
        // use a dead band.
        mBands.removeAll(band);
        mCombinedBands.erase(std::remove(mCombinedBands.begin(), mCombinedBands.end(), band), mCombinedBands.end());
    });
    mCombinedBands.push_back(band);
    band->SetPixelWidth(mPixelWidth);
    band->UpdateSPlaneCalculation();
    emit bandListChanged();
    // Reads the driver's values into the new band; calling setDriver with the same driver would
    // return without doing so.
    ResetDriver();
}

void cPEQQmlBackEnd2::ClearBands()
{
    // The band objects live on, since they belong to QML; only the lists let go of them.
    mBands.clear();
    mCombinedBands.clear();
    emit bandListChanged();
}

QQmlListProperty<cPEQQmlBandBase2> cPEQQmlBackEnd2::bandList()
{
    // The back end passes itself as the data pointer too, from which the static functions below
    // get back to it.
    return QQmlListProperty<cPEQQmlBandBase2>(this, this, &cPEQQmlBackEnd2::AppendBand, &cPEQQmlBackEnd2::CountBands,
                                              &cPEQQmlBackEnd2::BandAt, &cPEQQmlBackEnd2::ClearBands);
}

QQmlListProperty<cPEQScaleText> cPEQQmlBackEnd2::scaleTextList()
{
    // With only count and at functions given, QML can read the labels but not add or clear them.
    return QQmlListProperty<cPEQScaleText>(this, this, &cPEQQmlBackEnd2::CountScaleTexts,
                                           &cPEQQmlBackEnd2::ScaleTextAt);
}

void cPEQQmlBackEnd2::AppendBand(QQmlListProperty<cPEQQmlBandBase2>* list, cPEQQmlBandBase2* band)
{
    static_cast<cPEQQmlBackEnd2*>(list->data)->AppendBand(band);
}

int cPEQQmlBackEnd2::CountBands(QQmlListProperty<cPEQQmlBandBase2>* list)
{
    return static_cast<cPEQQmlBackEnd2*>(list->data)->mBands.size();
}

cPEQQmlBandBase2* cPEQQmlBackEnd2::BandAt(QQmlListProperty<cPEQQmlBandBase2>* list, int index)
{
    return static_cast<cPEQQmlBackEnd2*>(list->data)->BandAt(index);
}

void cPEQQmlBackEnd2::ClearBands(QQmlListProperty<cPEQQmlBandBase2>* list)
{
    static_cast<cPEQQmlBackEnd2*>(list->data)->ClearBands();
}

int cPEQQmlBackEnd2::CountScaleTexts(QQmlListProperty<cPEQScaleText>* list)
{
    return static_cast<cPEQQmlBackEnd2*>(list->data)->mScaleTexts.size();
}

cPEQScaleText* cPEQQmlBackEnd2::ScaleTextAt(QQmlListProperty<cPEQScaleText>* list, int index)
{
    auto const* self = static_cast<cPEQQmlBackEnd2*>(list->data);
    return index >= 0 && index < self->mScaleTexts.size() ? self->mScaleTexts.at(index) : nullptr;
}

void cPEQQmlBackEnd2::setPinchDelta(double millimetres)
{
    for (cPEQQmlBandBase2* band : qAsConst(mBands))
        if (band->bandSelected())
            band->setPinchDelta(millimetres);
}

// ---- the driver

void cPEQQmlBackEnd2::setDriver(cPEQDriverInterface* driver)
{
    if (driver == mDriver)
        return;
    // Cuts all links from the old driver to this object, so its later signals cannot overwrite
    // values taken from the new one.
    if (mDriver)
        disconnect(mDriver, nullptr, this, nullptr);
    mDriver = driver;
    if (mDriver) {
        connect(mDriver, &cPEQDriverInterface::GainChanged, this, &cPEQQmlBackEnd2::SetBandGain);
        connect(mDriver, &cPEQDriverInterface::FreqChanged, this, &cPEQQmlBackEnd2::SetBandFreq);
        connect(mDriver, &cPEQDriverInterface::QualityFactorChanged, this, &cPEQQmlBackEnd2::SetBandQualityFactor);
        connect(mDriver, &cPEQDriverInterface::TypeChanged, this, &cPEQQmlBackEnd2::SetBandType);
        connect(mDriver, &cPEQDriverInterface::FreqRangeChanged, this, &cPEQQmlBackEnd2::SetBandFreqRange);
        connect(mDriver, &cPEQDriverInterface::BypassChanged, this, &cPEQQmlBackEnd2::SetBypass);
        connect(mDriver, &cPEQDriverInterface::FullyBypassedChanged, this, &cPEQQmlBackEnd2::SetFullyBypassed);
        connect(mDriver, &QObject::destroyed, this, &cPEQQmlBackEnd2::PEQDriverDestroyed);
        connect(mDriver, &cPEQDriverInterface::BandSectionsChanged, this, [this] {
            for (cPEQQmlBandBase2* band : qAsConst(mBands))
                band->SetDirty(true);
        });
        // The signals report only later changes, so the present values are read once, through the
        // same slots the signals use.
        for (int i = 0; i < mBands.size(); ++i) {
            uint const band = uint(i);
            SetBandGain(band, mDriver->GetGain(band));
            SetBandFreq(band, mDriver->GetFreq(band));
            SetBandQualityFactor(band, mDriver->GetQualityFactor(band));
            SetBandType(band, mDriver->GetType(band));
            SetBandFreqRange(band, mDriver->GetFreqMin(band), mDriver->GetFreqMax(band));
            SetBypass(band, mDriver->IsBypassed(band));
        }
        SetFullyBypassed(mDriver->IsFullyBypassed());
    }
    // What the bands draw may come from the driver: each is drawn again.
    for (cPEQQmlBandBase2* band : qAsConst(mBands))
        band->SetDirty(true);
    emit driverChanged();
}

void cPEQQmlBackEnd2::PEQDriverDestroyed()
{
    // The driver is already being destroyed and Qt removes its connections itself, so the pointer
    // is simply cleared, without the disconnect in setDriver.
    mDriver = nullptr;
    for (cPEQQmlBandBase2* band : qAsConst(mBands))
        band->SetDirty(true);
    emit driverChanged();
}

void cPEQQmlBackEnd2::ResetDriver()
{
    cPEQDriverInterface* const driver = mDriver;
    // Going through null gets past the same-driver test in setDriver, so driverChanged is emitted
    // twice. With no driver set, both calls return at once.
    setDriver(nullptr);
    setDriver(driver);
}

cPEQQmlBandBase2* cPEQQmlBackEnd2::ValidBand(unsigned int band, bool withIndex, char const* what) const
{
    // The unsigned comparison also catches negative indexes from the int callers: -1 becomes
    // 4294967295 and fails like any index past the end. The caller then gets null and has to test
    // for it.
    if (band < unsigned(mBands.size()))
        return mBands.at(int(band));
    if (withIndex)
        TRACE_ERR("Band index out of range %d", int(band));
    else
        TRACE_ERR("Band index out of range");
    Q_UNUSED(what)
    return nullptr;
}

void cPEQQmlBackEnd2::SetBandGain(unsigned int band, GAIN gain)
{
    // The cast keeps the bits of a negative gain: -6 dB is the word -1536 and goes in as 64000.
    if (cPEQQmlBandBase2* b = ValidBand(band, true, "gain"))
        b->SetGain(static_cast<UWORD>(gain));
}

void cPEQQmlBackEnd2::SetBandFreq(unsigned int band, UWORD freq)
{
    if (cPEQQmlBandBase2* b = ValidBand(band, true, "frequency"))
        b->SetFrequency(freq);
}

void cPEQQmlBackEnd2::SetBandQualityFactor(unsigned int band, UWORD width)
{
    if (cPEQQmlBandBase2* b = ValidBand(band, false, "width"))
        b->SetQualityFactor(width);
}

void cPEQQmlBackEnd2::SetBandType(unsigned int band, UBYTE type)
{
    if (cPEQQmlBandBase2* b = ValidBand(band, true, "type"))
        b->SetType(type);
}

void cPEQQmlBackEnd2::SetBandFreqRange(unsigned int band, UWORD min, UWORD max)
{
    if (cPEQQmlBandBase2* b = ValidBand(band, false, "frequency range"))
        b->SetFrequencyRangeMinMax(min, max);
}

void cPEQQmlBackEnd2::SetBypass(unsigned int band, bool bypassed)
{
    if (cPEQQmlBandBase2* b = ValidBand(band, false, "bypass"))
        b->SetBypassed(bypassed);
}

void cPEQQmlBackEnd2::SetFullyBypassed(bool bypassed)
{
    if (bypassed == mFullyBypassed)
        return;
    mFullyBypassed = bypassed;
    emit fullyBypassedChanged(bypassed);
    // No band is marked here, so the combined curve needs its own mark to be rebuilt at the next
    // tick.
    mCombinedDirty = true;
}

void cPEQQmlBackEnd2::BandFreqChanged(int band)
{
    cPEQQmlBandBase2 const* b = ValidBand(unsigned(band), false, "frequency");
    // The value is read back from the band, as the slot receives only the index. Without a driver
    // the edit stays in the band.
    if (b && mDriver)
        mDriver->SetBandFreq(uint(band), b->Frequency());
}

void cPEQQmlBackEnd2::BandGainChanged(int band)
{
    cPEQQmlBandBase2 const* b = ValidBand(unsigned(band), false, "gain");
    if (b && mDriver)
        mDriver->SetBandGain(uint(band), b->Gain());
}

void cPEQQmlBackEnd2::BandQualityFactorChanged(int band)
{
    cPEQQmlBandBase2 const* b = ValidBand(unsigned(band), false, "width");
    if (b && mDriver)
        mDriver->SetBandQualityFactor(uint(band), b->QualityFactor());
}

// setQMLPEQObjectAndStart does not connect this slot or BandTypeChanged; a change of range or type
// there does not reach the driver by that route.
void cPEQQmlBackEnd2::BandFreqRangeChanged(int band)
{
    cPEQQmlBandBase2 const* b = ValidBand(unsigned(band), false, "frequency range");
    if (b && mDriver)
        mDriver->SetBandFreqRange(uint(band), b->FrequencyRangeMinWord(), b->FrequencyRangeMaxWord());
}

void cPEQQmlBackEnd2::BandTypeChanged(int band)
{
    cPEQQmlBandBase2* b = ValidBand(unsigned(band), false, "type");
    if (b && mDriver)
        mDriver->SetBandType(uint(band), b->GetType());
}

int cPEQQmlBackEnd2::GetBandFreq(int band) const
{
    cPEQQmlBandBase2 const* b = ValidBand(unsigned(band), false, "frequency");
    return b ? b->Frequency() : 0;
}

int cPEQQmlBackEnd2::GetBandGain(int band) const
{
    cPEQQmlBandBase2 const* b = ValidBand(unsigned(band), false, "gain");
    // 0 is also the word for 0 dB, so the result alone does not tell whether the band exists;
    // check the index against BandCount first.
    return b ? b->Gain() : 0;
}

int cPEQQmlBackEnd2::GetBandQualityFactor(int band) const
{
    cPEQQmlBandBase2 const* b = ValidBand(unsigned(band), false, "width");
    return b ? b->QualityFactor() : 0;
}

int cPEQQmlBackEnd2::GetBandFreqRangeMin(int band) const
{
    cPEQQmlBandBase2 const* b = ValidBand(unsigned(band), false, "frequency range");
    return b ? b->FrequencyRangeMinWord() : 0;
}

int cPEQQmlBackEnd2::GetBandFreqRangeMax(int band) const
{
    cPEQQmlBandBase2 const* b = ValidBand(unsigned(band), false, "frequency range");
    return b ? b->FrequencyRangeMaxWord() : 0;
}

int cPEQQmlBackEnd2::GetBandType(int band) const
{
    // As in the other getters, a negative index ends in ValidBand's error branch and gives 0.
    cPEQQmlBandBase2* b = ValidBand(unsigned(band), false, "type");
    return b ? b->GetType() : 0;
}
