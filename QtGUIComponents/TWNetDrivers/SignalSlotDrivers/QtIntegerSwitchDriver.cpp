#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtIntegerSwitchDriver.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtDriverSupport.h"
#include "TWNet/Core/Syscall.h"

cQtIntegerSwitchDriver::cQtIntegerSwitchDriver(char const* name, UBYTE pollDivisor, bool scan, QObject* parent)
    : QObject(parent), cSwitchBaseDriver(nullptr, scan), mPollDivisor(pollDivisor)
{
    nQtDriverSupport::RegisterDriverMetaTypes();
    if (name)
        setNetObjectName(QString::fromLocal8Bit(name), scan);
}

cQtIntegerSwitchDriver::cQtIntegerSwitchDriver(QObject* parent, char const* name, UBYTE pollDivisor, bool scan)
    : cQtIntegerSwitchDriver(name, pollDivisor, scan, parent)
{
}

cQtIntegerSwitchDriver::~cQtIntegerSwitchDriver() { DestroyDriver(); }

void cQtIntegerSwitchDriver::setNetObjectName(QString const& name, bool scan)
{
    if (!nQtDriverSupport::PrepareForNewName(*this, name))
        return;
    QByteArray const registryName = nQtDriverSupport::RegistryName(name);
    {
        cSyscallMessagesPollLocker lock;
        mAudioObject = new cSwitchObject(registryName.constData(), this, scan);
    }
    emit netObjectNameChanged();
}

QString cQtIntegerSwitchDriver::netObjectName() const { return nQtDriverSupport::NetObjectName(*this); }

void cQtIntegerSwitchDriver::DestroyDriver() { nQtDriverSupport::ReleaseNetObject(*this); }

UBYTE cQtIntegerSwitchDriver::ReadSwitch()
{
    UBYTE const value = mValue.load(std::memory_order_relaxed);
    if (nQtDriverSupport::CountPoll(mPollCounter, mPollDivisor))
        emit SwitchRead(value);
    return value;
}

void cQtIntegerSwitchDriver::WriteSwitch(UBYTE value)
{
    if (value == mValue.load(std::memory_order_relaxed))
        return;
    mValue.store(value, std::memory_order_relaxed);
    emit ValueChanged(value);
}

void cQtIntegerSwitchDriver::SetValue(int value)
{
    if (value == mValue.load(std::memory_order_relaxed))
        return;
    mValue.store(static_cast<UBYTE>(value & 0xFF), std::memory_order_relaxed);
    emit ValueChanged(value);
}

void cQtIntegerSwitchDriver::Link(char const* path, UWORD method, UBYTE remove, UBYTE sync, bool bidirect)
{
    if (mAudioObject)
        cSwitchBaseDriver::Link(path, method, remove, sync, bidirect);
}

void cQtIntegerSwitchDriver::ReverseLink(char const* path, UWORD method, UBYTE remove, UBYTE sync, bool bidirect)
{
    if (mAudioObject)
        cSwitchBaseDriver::ReverseLink(path, method, remove, sync, bidirect);
}
