/*
 * Turns a stored painter path into plain nested lists that QML can draw, and signals whenever the
 * path is set.
 */
#include "SystemManager/ProcessingPages/QPainterPathWrapper.h"

#include <QPolygonF>
#include <QQmlEngine>

QPainterPathWrapper::QPainterPathWrapper(QObject* parent) : QObject(parent)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

QPainterPathWrapper::~QPainterPathWrapper() = default;

void QPainterPathWrapper::setPath(QPainterPath const& path)
{
    mPath = path;
    emit pathChanged();
}

QVariantList QPainterPathWrapper::polygons() const
{
    QVariantList subpaths;
    for (QPolygonF const& polygon : mPath.toSubpathPolygons()) {
        QVariantList points;
        points.reserve(polygon.size());
        for (QPointF const& point : polygon)
            points.append(point);
        // The QVariant keeps each subpath a list of its own; appending the bare list would splice
        // its points into the outer one.
        subpaths.append(QVariant(points));
    }
    return subpaths;
}
