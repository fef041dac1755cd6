/*
 * Keeps drivers out of reach of QML's garbage collector and answers both section queries with
 * false.
 */
#include "SystemManager/PEQ/PEQDriverInterface.h"

#include <QQmlEngine>

cPEQDriverInterface::cPEQDriverInterface(QObject* parent) : QObject(parent)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

cPEQDriverInterface::~cPEQDriverInterface() = default;

// section is left untouched, so callers must check the result.
bool cPEQDriverInterface::GetBandSection(uint, GAIN, UWORD, UWORD, UBYTE, sPEQBandSection&) const { return false; }

bool cPEQDriverInterface::GetBypassedBandSection(uint, UWORD, UWORD, UBYTE, sPEQBandSection&) const { return false; }
