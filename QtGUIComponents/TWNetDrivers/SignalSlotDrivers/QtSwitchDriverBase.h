#pragma once
// What the QML switch drivers (boolean, integer, signal-slot switch, list box) share: the
// one-byte value, making and releasing the switch object, the poll divisor and the links.
// The switch object is ticked on demand: after each change of the value and when the read
// signal is due.
//
// tDriver is the QObject class built on it (first base QObject, then this); it declares the
// signals SwitchRead(int) and netObjectNameChanged(), which this base emits for it. The
// value is written from the message-poll thread (WriteSwitch) and the GUI thread (the
// drivers' setters), so it is an atomic byte.
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtDriverSupport.h"
#include "TWNet/Core/SwitchObject.h"
#include "TWNet/Core/Syscall.h"

#include <QByteArray>
#include <QString>
#include <atomic>

template <class tDriver>
class cQtSwitchDriverBase : public cSwitchBaseDriver
{
public:
    static constexpr UBYTE QML_POLL_DIVISOR = 50;

    // Makes the network object of that name (scanned when scan is set). An empty name does
    // nothing; a driver that has an object already reports it and releases the old one first.
    void setNetObjectName(QString const& name, bool scan)
    {
        if (!nQtDriverSupport::PrepareForNewName(*this, name))
            return;
        QByteArray const registryName = nQtDriverSupport::RegistryName(name);
        {
            cSyscallMessagesPollLocker lock;
            mReadClock.Start();
            mAudioObject = new cSwitchObject(registryName.constData(), this, scan);
        }
        emit Driver().netObjectNameChanged();
    }
    void setNetObjectNameProperty(QString const& name) { setNetObjectName(name, true); }
    QString netObjectName() const { return nQtDriverSupport::NetObjectName(*this); }
    // Deletes the network object under the message-poll lock and forgets it.
    void DestroyDriver() { nQtDriverSupport::ReleaseNetObject(*this); }

    // Polled by the network object on the message-poll thread, when the value has changed and
    // every divisor-th round, which is reported as SwitchRead.
    UBYTE ReadSwitch() override
    {
        UBYTE const value = mValue.load(std::memory_order_relaxed);
        if (mReadClock.Due(mPollDivisor))
            emit Driver().SwitchRead(value);
        return value;
    }
    u32 RoundsUntilPoll() const override { return mReadClock.RoundsUntilDue(mPollDivisor); }
    // Without a network object these do nothing.
    void Link(char const* path, UWORD method, UBYTE remove, UBYTE sync, bool bidirect) override
    {
        if (mAudioObject)
            cSwitchBaseDriver::Link(path, method, remove, sync, bidirect);
    }
    void ReverseLink(char const* path, UWORD method, UBYTE remove, UBYTE sync, bool bidirect) override
    {
        if (mAudioObject)
            cSwitchBaseDriver::ReverseLink(path, method, remove, sync, bidirect);
    }

    int GetIntegerValue() const { return mValue.load(std::memory_order_relaxed); }

protected:
    cQtSwitchDriverBase(UBYTE pollDivisor, bool scan) : cSwitchBaseDriver(nullptr, scan), mPollDivisor(pollDivisor)
    {
        nQtDriverSupport::RegisterDriverMetaTypes();
    }
    ~cQtSwitchDriverBase() override = default;

    // Stores the low 8 bits when the value differs from the stored byte; true when it did.
    bool StoreValue(int value)
    {
        if (value == mValue.load(std::memory_order_relaxed))
            return false;
        mValue.store(static_cast<UBYTE>(value & 0xFF), std::memory_order_relaxed);
        nQtDriverSupport::cReadClock::ChangedSoon(*this);
        return true;
    }
    UBYTE StoredValue() const { return mValue.load(std::memory_order_relaxed); }

private:
    tDriver& Driver() { return static_cast<tDriver&>(*this); }

    std::atomic<UBYTE> mValue{0};
    UBYTE mPollDivisor;
    nQtDriverSupport::cReadClock mReadClock;
};
