/*
 * Turns a threshold and the item's size into a three-point painter path, rebuilt on each change
 * and handed to QML through one wrapper object that stays the same.
 */
#include "SystemManager/ProcessingPages/LimiterQMLBackEnd.h"

#include "SystemManager/ProcessingPages/QPainterPathWrapper.h"
#include "TWNet/Core/Trace.h"

#include <QPainterPath>
#include <cmath>

cLimiterQMLBackEnd::cLimiterQMLBackEnd(QQuickItem* parent) : QQuickItem(parent), mPath(new QPainterPathWrapper(this))
{
    connect(this, &QQuickItem::heightChanged, this, &cLimiterQMLBackEnd::updateLineCalculation);
    // During construction this virtual call runs this class's own version, not an override.
    UpdateGraphLine();
}

cLimiterQMLBackEnd::~cLimiterQMLBackEnd() = default;

QObject* cLimiterQMLBackEnd::yPixelCoords() const { return mPath; }

void cLimiterQMLBackEnd::setThreshold(float threshold)
{
    if (!std::isfinite(threshold)) {
        TRACE_ERR("Limiter graph: threshold %f ignored", double(threshold));
        return;
    }
    mThreshold = threshold;
    emit thresholdChanged();
    UpdateGraphLine();
}

void cLimiterQMLBackEnd::setNumberOfPoints(int points)
{
    if (points == mNumberOfPoints)
        return;
    mNumberOfPoints = points;
    emit numberOfPointsChanged();
    UpdateGraphLine();
}

void cLimiterQMLBackEnd::updateLineCalculation() { UpdateGraphLine(); }

void cLimiterQMLBackEnd::UpdateGraphLine()
{
    double const w = width();
    double const h = height();
    // At 0 dB f is 22 / 42, about 0.524. In a 420 by 210 item the line climbs from (0, 210) to
    // (220, 100), then runs flat to (420, 100); y grows downward, hence h - f * h.
    double const f = float((mThreshold - BOTTOM_DB) / RANGE_DB);
    QPainterPath path;
    path.moveTo(0, h);
    path.lineTo(f * w, h - f * h);
    path.lineTo(w, h - f * h);
    mPath->setPath(path);
}
