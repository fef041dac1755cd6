#include "SystemManager/ProcessingPages/QPainterPathWrapper.h"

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
