/*
 * Builds the switch base and claims C++ ownership, so QML's garbage collector never deletes it.
 */
#include "QtGUIComponents/AdaptingBoolDriver.h"

#include <QQmlEngine>

cAdaptingBoolDriver::cAdaptingBoolDriver(QObject* parent) : QObject(parent)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

cAdaptingBoolDriver::~cAdaptingBoolDriver() = default;
