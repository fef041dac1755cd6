/*
 * Carries a one-byte switch value between the network, which writes it through WriteSwitch, and
 * GUI code, which writes it through SetValue; on both paths ValueChanged goes out only when the
 * store returns true.
 */
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtIntegerSwitchDriver.h"

cQtIntegerSwitchDriver::cQtIntegerSwitchDriver(char const* name, UBYTE pollDivisor, bool scan, QObject* parent)
    : QObject(parent), cQtSwitchDriverBase(pollDivisor, scan)
{
    if (name)
        setNetObjectName(QString::fromLocal8Bit(name), scan);
}

cQtIntegerSwitchDriver::cQtIntegerSwitchDriver(QObject* parent, char const* name, UBYTE pollDivisor, bool scan)
    : cQtIntegerSwitchDriver(name, pollDivisor, scan, parent)
{
}

// Released in this destructor, while the overrides the network object calls still exist.
cQtIntegerSwitchDriver::~cQtIntegerSwitchDriver() { DestroyDriver(); }

void cQtIntegerSwitchDriver::WriteSwitch(UBYTE value)
{
    if (StoreValue(value))
        emit ValueChanged(value);
}

void cQtIntegerSwitchDriver::SetValue(int value)
{
    if (StoreLocalValue(value))
        emit ValueChanged(value);
}
