#pragma once
// The 20 ms action tick: a thread that posts M_REG_TICK to the registry router, throttled
// while the queue is long or earlier ticks are still pending. The thread only sleeps to each
// tick's time and posts: it runs no event loop, whose wake-ups would cost more than the tick.
#include "NetObject.h"
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>

class cActionTickParent
{
public:
    virtual ~cActionTickParent();
    virtual void ActionTickParentTick() = 0;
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
    std::mutex mStopMutex;
    std::condition_variable mStopWake;
};
