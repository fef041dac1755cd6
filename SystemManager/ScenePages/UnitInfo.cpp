/*
 * Wraps a copy of a found unit for QML to read.
 */
#include "SystemManager/ScenePages/UnitInfo.h"

#include <QQmlEngine>

cUnitInfo::cUnitInfo(sUnit const& unit, QObject* parent) : QObject(parent), mUnit(unit)
{
    // QML must not garbage-collect this object; its C++ parent deletes it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}
