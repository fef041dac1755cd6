/*
 * Turns a one-byte switch into Qt signals and properties, with storage and polling left to the
 * base class. WriteSwitch also raises ValueChanged for network values, the two setters only the
 * property notifications, and a value equal to the stored byte raises nothing.
 */
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotSwitchDriver.h"

#include "TWNet/Core/ValueConversions.h"

cQtSignalSlotSwitchDriver::cQtSignalSlotSwitchDriver(char const* name, UBYTE pollDivisor, bool scan)
    : QObject(nullptr), cQtSwitchDriverBase(pollDivisor, scan)
{
    // Chained so that one emit of ValuePropertyChanged also refreshes integerValue; the methods
    // below do not emit the second signal themselves.
    connect(this, &cQtSignalSlotSwitchDriver::ValuePropertyChanged, this,
            &cQtSignalSlotSwitchDriver::IntegerValuePropertyChanged);
    if (name)
        setNetObjectName(QString::fromLocal8Bit(name), scan);
}

cQtSignalSlotSwitchDriver::~cQtSignalSlotSwitchDriver() { DestroyDriver(); }

void cQtSignalSlotSwitchDriver::WriteSwitch(UBYTE value)
{
    if (!StoreValue(value))
        return;
    emit ValueChanged(static_cast<int>(value));
    emit ValueChanged(value != 0);
    emit ValuePropertyChanged();
}

bool cQtSignalSlotSwitchDriver::GetValue() const { return UBYTEToBool(StoredValue()); }

void cQtSignalSlotSwitchDriver::SetValue(int value)
{
    if (StoreLocalValue(value))
        emit ValuePropertyChanged();
}

void cQtSignalSlotSwitchDriver::setValue(bool value)
{
    if (StoreLocalValue(value ? 1 : 0))
        emit ValuePropertyChanged();
}
