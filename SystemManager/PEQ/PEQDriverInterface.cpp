#include "SystemManager/PEQ/PEQDriverInterface.h"

#include <QQmlEngine>

cPEQDriverInterface::cPEQDriverInterface(QObject* parent) : QObject(parent)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

cPEQDriverInterface::~cPEQDriverInterface() = default;
