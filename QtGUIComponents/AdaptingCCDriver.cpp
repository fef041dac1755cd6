/*
 * Stores the range as given and claims C++ ownership, so QML's garbage collector never deletes the
 * driver.
 */
#include "QtGUIComponents/AdaptingCCDriver.h"

#include <QQmlEngine>

cAdaptingCCDriver::cAdaptingCCDriver(int min, int max, bool zeroAtMin, QObject* parent)
    : QObject(parent), mMin(min), mMax(max), mZeroAtMin(zeroAtMin)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

cAdaptingCCDriver::~cAdaptingCCDriver() = default;
