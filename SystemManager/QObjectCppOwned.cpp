/*
 * Sets C++ ownership in the base constructor, before a derived constructor's body can hand the
 * object to QML.
 */
#include "SystemManager/QObjectCppOwned.h"

#include <QQmlEngine>

cQObjectCppOwned::cQObjectCppOwned(QObject* parent) : QObject(parent)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

cQObjectCppOwned::~cQObjectCppOwned() = default;
