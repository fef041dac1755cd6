#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtBooleanSwitchDriver.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtDriverSupport.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/ValueConversions.h"

cQtBooleanSwitchDriver::cQtBooleanSwitchDriver(char const* name, UBYTE pollDivisor, bool scan, QObject* parent)
    : QObject(parent), cSwitchBaseDriver(nullptr, scan), mPollDivisor(pollDivisor)
{
    nQtDriverSupport::RegisterDriverMetaTypes();
    if (name)
        setNetObjectName(QString::fromLocal8Bit(name), scan);
}

cQtBooleanSwitchDriver::cQtBooleanSwitchDriver(QObject* parent, char const* name, UBYTE pollDivisor, bool scan)
    : cQtBooleanSwitchDriver(name, pollDivisor, scan, parent)
{
}

cQtBooleanSwitchDriver::~cQtBooleanSwitchDriver() { DestroyDriver(); }

void cQtBooleanSwitchDriver::setNetObjectName(QString const& name, bool scan)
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

QString cQtBooleanSwitchDriver::netObjectName() const { return nQtDriverSupport::NetObjectName(*this); }

void cQtBooleanSwitchDriver::DestroyDriver() { nQtDriverSupport::ReleaseNetObject(*this); }

UBYTE cQtBooleanSwitchDriver::ReadSwitch()
{
    UBYTE const value = mValue.load(std::memory_order_relaxed);
    if (nQtDriverSupport::CountPoll(mPollCounter, mPollDivisor))
        emit SwitchRead(value);
    return value;
}

void cQtBooleanSwitchDriver::WriteSwitch(UBYTE value)
{
    if (value == mValue.load(std::memory_order_relaxed))
        return;
    mValue.store(value, std::memory_order_relaxed);
    emit valueChanged(value != 0);
    emit ValuePropertyChanged();
}

void cQtBooleanSwitchDriver::Link(char const* path, UWORD method, UBYTE remove, UBYTE sync, bool bidirect)
{
    if (mAudioObject)
        cSwitchBaseDriver::Link(path, method, remove, sync, bidirect);
}

void cQtBooleanSwitchDriver::ReverseLink(char const* path, UWORD method, UBYTE remove, UBYTE sync, bool bidirect)
{
    if (mAudioObject)
        cSwitchBaseDriver::ReverseLink(path, method, remove, sync, bidirect);
}

bool cQtBooleanSwitchDriver::GetValue() const { return UBYTEToBool(mValue.load(std::memory_order_relaxed)); }

void cQtBooleanSwitchDriver::setValue(bool value)
{
    UBYTE const byte = value ? 1 : 0;
    if (byte == mValue.load(std::memory_order_relaxed))
        return;
    mValue.store(byte, std::memory_order_relaxed);
    emit valueChanged(value);
    emit ValuePropertyChanged();
}
