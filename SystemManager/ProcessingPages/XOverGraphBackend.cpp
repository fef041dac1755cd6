// The crossover graph: its fixed scale, built once, and the ways' outlines of the zone shown.
#include "SystemManager/ProcessingPages/XOverGraphBackend.h"

#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/ValueConversions.h"

#include <QPainterPath>
#include <QTimer>
#include <cmath>

namespace
{
// The outlines' feet lie at y 160.5, above the strip from 168 down that holds the frequency
// labels.
constexpr double BOTTOM_DB = cXOverGraphBackend::DB_MIN + cXOverGraphBackend::DB_MAX;   // -35
// The frequency word is logarithmic, so a slope becomes a fixed number of words per dB: 24 dB per
// octave gives 4608 / 24 = 192.
constexpr double WORDS_PER_OCTAVE = 4608.0;
// Past the 20 kHz edge, so that the highest way's flat top runs out of the graph instead of ending
// inside it.
constexpr double BEYOND_RIGHT_HZ = 21000.0;

int ScaleTextCount(QQmlListProperty<cPEQScaleText>* list)
{
    // The cast must match the pointer that scaleTextList passes as data, the address of
    // mScaleTexts.
    return static_cast<QList<cPEQScaleText*>*>(list->data)->size();
}

cPEQScaleText* ScaleTextAt(QQmlListProperty<cPEQScaleText>* list, int index)
{
    // value() gives null for an index outside the list.
    return static_cast<QList<cPEQScaleText*>*>(list->data)->value(index);
}
} // namespace

cXOverGraphBackend::cXOverGraphBackend(cSystemManager& systemManager)
    : QObject(&systemManager),
      mSystemManager(systemManager),
      mScaleMinor(new QPainterPathWrapper(this)),
      mScaleMajor(new QPainterPathWrapper(this)),
      mWordMin(FreqToUWORD(F_MIN)),
      mWordMax(FreqToUWORD(F_MAX))
{
    for (auto& line : mLines)
        line = new QPainterPathWrapper(this);
    // UpdateVisuals indexes this list directly, so it needs an entry for each way from the start.
    for (int w = 0; w < MAX_WAYS; ++w)
        mWayPoints.append(QList<QPointF>());
    // Needs mWordMin and mWordMax, which XOfWord divides by.
    UpdateScale();
}

cXOverGraphBackend::~cXOverGraphBackend()
{
    // The labels are also children of this object; deleting them here takes them off its child
    // list, so they are not deleted twice.
    qDeleteAll(mScaleTexts);
    mScaleTexts.clear();
}

void cXOverGraphBackend::UnregisterAndDeleteLater() { deleteLater(); }

float cXOverGraphBackend::XOfWord(double word) const
{
    // Words outside the scale are not clamped and give an x below 0 or above 750; the outlines
    // rely on this to keep their slope past the edges.
    return float(WIDTH * (word - mWordMin) / double(mWordMax - mWordMin));
}

// 0 dB lies at (5 - 0) * 4 + 0.5 = 20.5, and lower levels lie further down.
float cXOverGraphBackend::YOfLevel(double dB) { return float((DB_MAX - dB) * PIXELS_PER_DB + 0.5); }

int cXOverGraphBackend::SlopeDbPerOctave(int index, bool lowPass)
{
    static constexpr int SLOPES[6] = {12, 18, 24, 12, 24, 6};
    int const slope = index >= 0 && index < 6 ? SLOPES[index] : 24;
    // The sign lets UpdateVisuals use one formula for both sides: a high-pass rises with
    // frequency, a low-pass falls.
    return lowPass ? -slope : slope;
}

QPainterPathWrapper* cXOverGraphBackend::WayPath(int way) const
{
    return way >= 0 && way < MAX_WAYS ? mLines[way] : nullptr;
}

QColor cXOverGraphBackend::lineColour(int index) const
{
    switch (index) {
    case 0: return QColor(Qt::white);
    case 1: return QColor(Qt::yellow);
    case 2: return QColor(Qt::cyan);
    default: return QColor(Qt::red);
    }
}

QQmlListProperty<cPEQScaleText> cXOverGraphBackend::scaleTextList()
{
    return QQmlListProperty<cPEQScaleText>(this, &mScaleTexts, &ScaleTextCount, &ScaleTextAt);
}

// ---- the scale

void cXOverGraphBackend::UpdateScale()
{
    QPainterPath minor;
    QPainterPath major;
    mMinorLines.clear();
    mMajorLines.clear();
    double const bottom = HEIGHT - MARGIN_BOTTOM;

    // The counter follows the leading digit of f: the first line, 20 Hz, makes it 2, and 100 Hz
    // makes it 10, which marks a major line and starts again at 1. This holds only while F_MIN
    // begins with the digit 2.
    int counter = 1;
    for (float f = float(F_MIN); f < float(F_MAX);) {
        // The step is the decade of f: 10 from 20 Hz, 100 from 100 Hz, 1000 from 1 kHz.
        float const step = float(std::pow(10.0, std::floor(std::log10(double(f)))));
        float const x = XOfWord(FreqToUWORD(f));
        ++counter;
        bool const isMajor = counter >= 10;
        if (isMajor)
            counter = 1;
        // The left margin is kept for the level labels, so the 20 Hz line at x 0 is left out.
        if (int(x) >= int(MARGIN_LEFT)) {
            // Half a pixel in, so that a one-pixel stroke fills a single column; the rectangle for
            // scaleLines keeps the whole-pixel x.
            double const at = int(x) + 0.5;
            QPainterPath& path = isMajor ? major : minor;
            path.moveTo(at, 0);
            path.lineTo(at, bottom);
            (isMajor ? mMajorLines : mMinorLines).append(QRectF(int(x), 0, 1, bottom));
        }
        f += step;
    }

    qDeleteAll(mScaleTexts);
    mScaleTexts.clear();
    struct sLabel {
        double hz;
        char const* text;
    } const labels[] = {{50, "50"},   {100, "100"}, {200, "200"}, {500, "500"},
                        {1000, "1k"}, {2000, "2k"}, {5000, "5k"}, {10000, "10k"}};
    for (sLabel const& l : labels)
        mScaleTexts.append(new cPEQScaleText(QPointF(XOfWord(FreqToUWORD(l.hz)), HEIGHT - MARGIN_BOTTOM * 0.5),
                                             QString::fromLatin1(l.text), this));

    for (int level : {0, -6, -12, -20, -30}) {
        float const y = YOfLevel(level);
        // Leaves out a level on or beyond the graph's edge. The present ones all pass, from y 20.5
        // at 0 dB to 140.5 at -30 dB.
        if (std::floor(y) <= 0 || std::ceil(y) >= HEIGHT - 1)
            continue;
        if (level == 0) {
            double const at = std::floor(y) + 0.5;
            major.moveTo(0, at);
            major.lineTo(WIDTH, at);
            mMajorLines.append(QRectF(0, std::floor(y), WIDTH, 1));
        } else {
            double const at = y + 0.5;
            minor.moveTo(0, at);
            minor.lineTo(WIDTH, at);
            mMinorLines.append(QRectF(0, y, WIDTH, 1));
        }
        // Every level line is a cut: its label reads with the minus sign, as on the other graphs.
        mScaleTexts.append(new cPEQScaleText(QPointF(MARGIN_LEFT * 0.5, y), QString::number(level), this));
    }
    mScaleMinor->setPath(minor);
    mScaleMajor->setPath(major);
    emit scaleTextListChanged();
}

QVariantList cXOverGraphBackend::scaleLines(bool major) const
{
    QVariantList lines;
    for (QRectF const& r : major ? mMajorLines : mMinorLines)
        lines.append(QVariantMap{{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}});
    return lines;
}

int cXOverGraphBackend::wordAtX(double x) const
{
    // Clamped first, so the result stays between mWordMin and mWordMax; what follows is XOfWord
    // turned round, x 375 giving the word halfway.
    double const clamped = std::max(double(xFMin()), std::min(double(xFMax()), x));
    return int(std::lround(mWordMin + clamped / WIDTH * (mWordMax - mWordMin)));
}

// ---- the zone and its ways

void cXOverGraphBackend::setZone(int zone)
{
    // Without this the zone shown before would go on causing redraws.
    if (mZoneConnection)
        disconnect(mZoneConnection);
    mZone = zone;
    if (cZoneChannelBackend* backend = mSystemManager.zoneChannelBackend(zone))
        mZoneConnection = connect(backend, &cZoneChannelBackend::xoverDetailsChanged, this,
                                  &cXOverGraphBackend::ScheduleUpdate);
    emit zoneChanged();
    // Also needed when the zone has no backend, since the update is what clears the old outlines.
    ScheduleUpdate();
}

void cXOverGraphBackend::ScheduleUpdate()
{
    // The running timer is not restarted, so a steady stream of changes still redraws every 20 ms
    // or so instead of being put off.
    if (mUpdateScheduled)
        return;
    mUpdateScheduled = true;
    QTimer::singleShot(UPDATE_MS, this, &cXOverGraphBackend::UpdateVisuals);
}

QVariantList cXOverGraphBackend::linePoints(int way) const
{
    QVariantList points;
    for (QPointF const& p : mWayPoints.value(way))
        points.append(p);
    return points;
}

void cXOverGraphBackend::UpdateVisuals()
{
    // Cleared before the drivers are read, so that a change arriving from here on schedules
    // another update.
    mUpdateScheduled = false;
    ++mUpdates;
    // All ways are emptied first, so a missing zone or a lower number of ways leaves no old
    // outline behind.
    for (int w = 0; w < MAX_WAYS; ++w) {
        mWayPoints[w].clear();
        mLines[w]->setPath(QPainterPath());
    }
    // Signalled here as well, because the returns below skip the later signal.
    emit linesChanged();
    cZoneChannelBackend const* zone = mSystemManager.zoneChannelBackend(mZone);
    if (!zone)
        return;
    int const ways = zone->numberOfXOvers();
    cParamHubCCDriver const* freq[3] = {zone->xoverFreq0Driver(), zone->xoverFreq1Driver(), zone->xoverFreq2Driver()};
    if (ways < 2 || !freq[0] || !freq[1] || !freq[2])
        return;

    double const bottomY = YOfLevel(BOTTOM_DB);
    double const topY = YOfLevel(0);
    for (int i = 0; i < ways && i < MAX_WAYS; ++i) {
        // The lowest way has only a low-pass side and the highest only a high-pass side. Of three
        // ways, the middle one rises at freq[0] and falls at freq[1].
        bool const highPass = i > 0;
        bool const lowPass = i + 1 < ways;
        double const hpf = highPass ? freq[i - 1]->networkValue() : -1;
        double const lpf = lowPass ? freq[i]->networkValue() : -1;
        // An absent side still gets a slope of 12 or -12, so that a is positive, b negative and d
        // never zero.
        double const hs = highPass ? SlopeDbPerOctave(zone->xoverNHigherSlope(i - 1), false) : 12;
        double const ls = lowPass ? SlopeDbPerOctave(zone->xoverNLowerSlope(i), true) : SlopeDbPerOctave(0, true);
        double const a = WORDS_PER_OCTAVE / hs;
        double const b = WORDS_PER_OCTAVE / ls;
        double const d = a - b;
        // The level where the sides meet, from hpf + a * (t + 3) = lpf + b * (t + 3). With both
        // slopes at 24, d is 384: corners 768 words apart meet at 2 - 3 = -1 dB, a peak, while
        // corners an octave apart give 12 - 3 = 9 and a flat top.
        double const t = (lpf - hpf - 3 * d) / d;
        bool const flatTop = !highPass || !lowPass || t > 0;

        QList<QPointF> points;
        if (highPass) {
            // The corner is at -3 dB, so a level L lies a * (L + 3) words from it: at 24 dB per
            // octave the foot is 6144 words below the corner and 0 dB is 576 above.
            points.append(QPointF(XOfWord(hpf + a * (BOTTOM_DB + 3)), float(bottomY)));
            if (flatTop)
                points.append(QPointF(XOfWord(hpf + 3 * a), float(topY)));
            else
                points.append(QPointF(XOfWord(hpf + a * (t + 3)), YOfLevel(t)));
        } else {
            points.append(QPointF(0, float(topY)));
        }
        if (!lowPass) {
            points.append(QPointF(XOfWord(FreqToUWORD(BEYOND_RIGHT_HZ)), float(topY)));
        } else {
            // Without a flat top the high-pass branch has already added the shared peak, so only
            // the foot is left to add.
            if (flatTop)
                points.append(QPointF(XOfWord(lpf + 3 * b), float(topY)));
            points.append(QPointF(XOfWord(lpf + b * (BOTTOM_DB + 3)), float(bottomY)));
        }
        QPainterPath path(points.first());
        for (int k = 1; k < points.size(); ++k)
            path.lineTo(points.at(k));
        mWayPoints[i] = points;
        mLines[i]->setPath(path);
    }
    emit linesChanged();

    // This counts ways, not corners: three ways use the first two of the frequencies below.
    mNumberOfXOvers = ways;
    for (int k = 0; k < 3; ++k)
        mXFreq[k] = XOfWord(freq[k]->networkValue());
    emit numberOfXOversChanged();
    emit xFreq0Changed();
    emit xFreq1Changed();
    emit xFreq2Changed();
}
