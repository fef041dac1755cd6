#pragma once
// The 20 ms action tick: a thread that posts M_REG_TICK to the registry router, throttled
// while the queue is long or earlier ticks are still pending.
#include "NetObject.h"
#include <QObject>
#include <QThread>
#include <atomic>

class cActionTickParent
{
public:
    virtual ~cActionTickParent();
    virtual void ActionTickParentTick() = 0;
};

class cActionTickDriver;

class cActionTickObject : public QObject
{
    Q_OBJECT
public:
    cActionTickObject(cActionTickDriver* driver, QObject* parent);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    cActionTickDriver* mDriver;
    int mTimerId;
};

class cActionTickDriver : public QThread, public cNetObject
{
    Q_OBJECT
public:
    static constexpr int TICK_PERIOD_MS = 20;
    static constexpr u32 MAX_QUEUED_MESSAGES = 5000;
    static constexpr u32 MAX_PENDING_TICKS = 2;

    explicit cActionTickDriver(cActionTickParent* parent = nullptr);
    ~cActionTickDriver() override;

    void StartTimer();
    void timerEvent(QTimerEvent* event) override;
    void ActionTick() override;
    void PostSyscallTick();
    void TickMe();
    u32 PendingTicks() const { return mPendingTicks.load(); }

protected:
    void run() override;

private:
    cTWNetMessage mTickMessage;
    cActionTickParent* mTickParent;
    std::atomic<u32> mPendingTicks{0};
    std::atomic<bool> mStopping{false};
};
