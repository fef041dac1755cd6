#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotSwitchDriver.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtDriverSupport.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/ValueConversions.h"

cQtSignalSlotSwitchDriver::cQtSignalSlotSwitchDriver(char const* name, UBYTE pollDivisor, bool scan)
    : QObject(nullptr), cSwitchBaseDriver(nullptr, scan), mPollDivisor(pollDivisor)
{
    nQtDriverSupport::RegisterDriverMetaTypes();
    connect(this, &cQtSignalSlotSwitchDriver::ValuePropertyChanged, this,
            &cQtSignalSlotSwitchDriver::IntegerValuePropertyChanged);
    if (name)
        setNetObjectName(QString::fromLocal8Bit(name), scan);
}

cQtSignalSlotSwitchDriver::~cQtSignalSlotSwitchDriver() { DestroyDriver(); }

void cQtSignalSlotSwitchDriver::setNetObjectName(QString const& name, bool scan)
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

QString cQtSignalSlotSwitchDriver::netObjectName() const { return nQtDriverSupport::NetObjectName(*this); }

void cQtSignalSlotSwitchDriver::DestroyDriver() { nQtDriverSupport::ReleaseNetObject(*this); }

UBYTE cQtSignalSlotSwitchDriver::ReadSwitch()
{
    UBYTE const value = mValue.load(std::memory_order_relaxed);
    if (nQtDriverSupport::CountPoll(mPollCounter, mPollDivisor))
        emit SwitchRead(value);
    return value;
}

bool cQtSignalSlotSwitchDriver::Store(int value)
{
    if (value == mValue.load(std::memory_order_relaxed))
        return false;
    mValue.store(static_cast<UBYTE>(value & 0xFF), std::memory_order_relaxed);
    return true;
}

void cQtSignalSlotSwitchDriver::WriteSwitch(UBYTE value)
{
    if (!Store(value))
        return;
    emit ValueChanged(static_cast<int>(value));
    emit ValueChanged(value != 0);
    emit ValuePropertyChanged();
}

bool cQtSignalSlotSwitchDriver::GetValue() const { return UBYTEToBool(mValue.load(std::memory_order_relaxed)); }

void cQtSignalSlotSwitchDriver::SetValue(int value)
{
    if (Store(value))
        emit ValuePropertyChanged();
}

void cQtSignalSlotSwitchDriver::setValue(bool value)
{
    if (Store(value ? 1 : 0))
        emit ValuePropertyChanged();
}

void cQtSignalSlotSwitchDriver::Link(char const* path, UWORD method, UBYTE remove, UBYTE sync, bool bidirect)
{
    if (mAudioObject)
        cSwitchBaseDriver::Link(path, method, remove, sync, bidirect);
}

void cQtSignalSlotSwitchDriver::ReverseLink(char const* path, UWORD method, UBYTE remove, UBYTE sync, bool bidirect)
{
    if (mAudioObject)
        cSwitchBaseDriver::ReverseLink(path, method, remove, sync, bidirect);
}
