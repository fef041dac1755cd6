#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotListBoxDriver.h"

#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtDriverSupport.h"
#include "TWNet/Core/Syscall.h"

#include <cmath>

cQtSignalSlotListBoxDriver::cQtSignalSlotListBoxDriver(char const* name, UBYTE pollDivisor, bool scan,
                                                       QObject* parent)
    : QObject(parent), cSwitchBaseDriver(nullptr, scan), mPollDivisor(pollDivisor)
{
    nQtDriverSupport::RegisterDriverMetaTypes();
    if (name)
        setNetObjectName(QString::fromLocal8Bit(name), scan);
}

cQtSignalSlotListBoxDriver::~cQtSignalSlotListBoxDriver() { DestroyDriver(); }

void cQtSignalSlotListBoxDriver::setNetObjectName(QString const& name, bool scan)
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

QString cQtSignalSlotListBoxDriver::netObjectName() const { return nQtDriverSupport::NetObjectName(*this); }

void cQtSignalSlotListBoxDriver::DestroyDriver() { nQtDriverSupport::ReleaseNetObject(*this); }

void cQtSignalSlotListBoxDriver::AddItem(UBYTE value)
{
    QMutexLocker lock(&mListMutex);
    mValues.append(value);
}

void cQtSignalSlotListBoxDriver::Clear()
{
    QMutexLocker lock(&mListMutex);
    mValues.clear();
    mPosition = 0;
}

int cQtSignalSlotListBoxDriver::GetCount() const
{
    QMutexLocker lock(&mListMutex);
    return mValues.size();
}

int cQtSignalSlotListBoxDriver::GetCurrentIndex() const
{
    QMutexLocker lock(&mListMutex);
    return mValues.indexOf(mValue.load(std::memory_order_relaxed));
}

UBYTE cQtSignalSlotListBoxDriver::ReadSwitch()
{
    UBYTE const value = mValue.load(std::memory_order_relaxed);
    if (nQtDriverSupport::CountPoll(mPollCounter, mPollDivisor))
        emit SwitchRead(value);
    return value;
}

void cQtSignalSlotListBoxDriver::Store(UBYTE value, int position)
{
    {
        QMutexLocker lock(&mListMutex);
        int const index = mValues.indexOf(value);
        if (position >= 0)
            mPosition = position;
        else if (index >= 0)
            mPosition = index * POSITION_STEPS;
    }
    if (value == mValue.load(std::memory_order_relaxed))
        return;
    mValue.store(value, std::memory_order_relaxed);
    emit ValueChanged(value);
    emit CurrentIndexChanged();
}

void cQtSignalSlotListBoxDriver::WriteSwitch(UBYTE value) { Store(value); }

void cQtSignalSlotListBoxDriver::WriteSwitchDelta(SWORD delta)
{
    UBYTE value;
    int position;
    {
        QMutexLocker lock(&mListMutex);
        int const count = mValues.size();
        if (count == 0)
            return;
        int step = count == 1 ? 1 : 3 * (count - 1);
        if (step > POSITION_STEPS)
            step = POSITION_STEPS;
        int const end = POSITION_STEPS * (count - 1);
        position = mPosition + delta * step;
        if (position < 0)
            position = 0;
        if (position > end)
            position = end;
        int const index = static_cast<int>(std::lround(static_cast<double>(position) / POSITION_STEPS));
        value = mValues.at(index);
    }
    Store(value, position);   // keeps the fraction of an index the delta reached
}

void cQtSignalSlotListBoxDriver::SetCurrentIndex(int index)
{
    UBYTE value;
    {
        QMutexLocker lock(&mListMutex);
        if (index < 0 || index >= mValues.size())
            return;
        value = mValues.at(index);
    }
    Store(value);
}

void cQtSignalSlotListBoxDriver::SetValue(UBYTE value)
{
    {
        QMutexLocker lock(&mListMutex);
        if (!mValues.contains(value))
            return;
    }
    Store(value);
}

void cQtSignalSlotListBoxDriver::Link(char const* path, UWORD method, UBYTE remove, UBYTE sync, bool bidirect)
{
    if (mAudioObject)
        cSwitchBaseDriver::Link(path, method, remove, sync, bidirect);
}

void cQtSignalSlotListBoxDriver::ReverseLink(char const* path, UWORD method, UBYTE remove, UBYTE sync,
                                             bool bidirect)
{
    if (mAudioObject)
        cSwitchBaseDriver::ReverseLink(path, method, remove, sync, bidirect);
}
