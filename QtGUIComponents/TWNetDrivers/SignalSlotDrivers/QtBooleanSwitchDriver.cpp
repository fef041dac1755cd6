/*
 * Shows a one-byte switch as a bool. Network values enter through WriteSwitch and local ones
 * through setValue; both store through the base class and emit their two signals only when the
 * store call returns true.
 */
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtBooleanSwitchDriver.h"

#include "TWNet/Core/ValueConversions.h"

cQtBooleanSwitchDriver::cQtBooleanSwitchDriver(char const* name, UBYTE pollDivisor, bool scan, QObject* parent)
    : QObject(parent), cQtSwitchDriverBase(pollDivisor, scan)
{
    if (name)
        setNetObjectName(QString::fromLocal8Bit(name), scan);
}

cQtBooleanSwitchDriver::cQtBooleanSwitchDriver(QObject* parent, char const* name, UBYTE pollDivisor, bool scan)
    : cQtBooleanSwitchDriver(name, pollDivisor, scan, parent)
{
}

// Runs here, while this class's WriteSwitch override is still in place; in the base destructor it
// would be gone.
cQtBooleanSwitchDriver::~cQtBooleanSwitchDriver() { DestroyDriver(); }

void cQtBooleanSwitchDriver::WriteSwitch(UBYTE value)
{
    if (!StoreValue(value))
        return;
    emit valueChanged(value != 0);
    emit ValuePropertyChanged();
}

bool cQtBooleanSwitchDriver::GetValue() const { return UBYTEToBool(StoredValue()); }

void cQtBooleanSwitchDriver::setValue(bool value)
{
    if (!StoreLocalValue(value ? 1 : 0))
        return;
    emit valueChanged(value);
    emit ValuePropertyChanged();
}
