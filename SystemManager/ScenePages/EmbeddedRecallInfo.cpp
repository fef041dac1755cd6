/*
 * Builds one list row from its three values and keeps its ownership with C++, not QML.
 */
#include "SystemManager/ScenePages/EmbeddedRecallInfo.h"

#include <QQmlEngine>

cEmbeddedRecallInfo::cEmbeddedRecallInfo(QString unitName, QString sceneName, int delayTime)
    : mUnitName(std::move(unitName)), mSceneName(std::move(sceneName)), mDelayTime(delayTime)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}
