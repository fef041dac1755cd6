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
//
// A key's driver sends every change made here (SetSendsEveryChange): its object polls only
// once a round, so a press let go before the next poll would otherwise never leave, and a key
// pressed before the object's first poll would become the object's starting value. Such a
// driver keeps the changes made here in order and hands out one per poll, asking for the next
// round while more wait; the first poll of a new object reads the value from before them.
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtDriverSupport.h"
#include "TWNet/Core/SwitchObject.h"
#include "TWNet/Core/Syscall.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <deque>
#include <mutex>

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
            ForgetUnsentChanges();
            mAudioObject = new cSwitchObject(registryName.constData(), this, scan);
        }
        emit Driver().netObjectNameChanged();
    }
    void setNetObjectNameProperty(QString const& name) { setNetObjectName(name, true); }
    QString netObjectName() const { return nQtDriverSupport::NetObjectName(*this); }
    // Deletes the network object under the message-poll lock and forgets it.
    void DestroyDriver()
    {
        nQtDriverSupport::ReleaseNetObject(*this);
        ForgetUnsentChanges();
    }

    // On for a key: every change made here reaches the network, each in a poll of its own.
    void SetSendsEveryChange(bool on) { mSendsEveryChange.store(on, std::memory_order_relaxed); }
    bool SendsEveryChange() const { return mSendsEveryChange.load(std::memory_order_relaxed); }

    // Polled by the network object on the message-poll thread, when the value has changed and
    // every divisor-th round, which is reported as SwitchRead.
    UBYTE ReadSwitch() override
    {
        UBYTE value = mValue.load(std::memory_order_relaxed);
        if (SendsEveryChange())
            value = NextValueToSend(value);
        if (mReadClock.Due(mPollDivisor))
            emit Driver().SwitchRead(value);
        return value;
    }
    u32 RoundsUntilPoll() const override
    {
        if (SendsEveryChange()) {
            std::lock_guard<std::mutex> lock(mChangesMutex);
            if (!mUnsentChanges.empty())
                return 1;
        }
        return mReadClock.RoundsUntilDue(mPollDivisor);
    }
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
    // The same for a value set here (QML, a backend), which a key's driver keeps until sent.
    bool StoreLocalValue(int value)
    {
        if (!SendsEveryChange())
            return StoreValue(value);
        std::lock_guard<std::mutex> lock(mChangesMutex);
        UBYTE const before = mValue.load(std::memory_order_relaxed);
        if (!StoreValue(value))
            return false;
        if (mUnsentChanges.empty())
            mValueBeforeChanges = before;
        // A bound that a hand never reaches; past it the latest value replaces the last kept.
        if (mUnsentChanges.size() >= MAX_UNSENT_CHANGES)
            mUnsentChanges.back() = static_cast<UBYTE>(value & 0xFF);
        else
            mUnsentChanges.push_back(static_cast<UBYTE>(value & 0xFF));
        return true;
    }
    UBYTE StoredValue() const { return mValue.load(std::memory_order_relaxed); }

private:
    static constexpr size_t MAX_UNSENT_CHANGES = 64;

    tDriver& Driver() { return static_cast<tDriver&>(*this); }

    // Message-poll thread: the value this poll hands to the network object.
    UBYTE NextValueToSend(UBYTE current)
    {
        std::lock_guard<std::mutex> lock(mChangesMutex);
        bool const first = !mPolled;
        mPolled = true;
        if (mUnsentChanges.empty())
            return current;
        // The object takes its first poll as its starting value without sending it.
        if (first)
            return mValueBeforeChanges;
        UBYTE const next = mUnsentChanges.front();
        mUnsentChanges.pop_front();
        return next;
    }
    void ForgetUnsentChanges()
    {
        std::lock_guard<std::mutex> lock(mChangesMutex);
        mUnsentChanges.clear();
        mPolled = false;
    }

    std::atomic<UBYTE> mValue{0};
    UBYTE mPollDivisor;
    nQtDriverSupport::cReadClock mReadClock;
    std::atomic<bool> mSendsEveryChange{false};
    // Guards the three below: set on the GUI thread, taken on the message-poll thread.
    mutable std::mutex mChangesMutex;
    std::deque<UBYTE> mUnsentChanges;
    UBYTE mValueBeforeChanges = 0;
    bool mPolled = false;
};
