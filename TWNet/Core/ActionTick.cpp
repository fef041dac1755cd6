#include "ActionTick.h"
#include "HeldTransmits.h"
#include "RegistryRouter.h"
#include "Syscall.h"

#include <chrono>

cActionTickParent::~cActionTickParent() = default;

cActionTickDriver::cActionTickDriver(cActionTickParent* parent)
    : QThread(nullptr), cNetObject("Action Tick Driver", 0, true, false), mTickParent(parent)
{
    mTickMessage.SetLength(0);
    mTickMessage.mConnectionId = LOCAL_CONNECTION_ID;
    mTickMessage.mDestination = REGISTRY_HANDLE;
    mTickMessage.mSource = INVALID_HANDLE;
    mTickMessage.mMethod = M_REG_TICK;
    moveToThread(this);
    setObjectName("ActionTickThread");
    mPendingTicks = 1;
    SyscallSendMessage(mTickMessage);
}

cActionTickDriver::~cActionTickDriver()
{
    {
        std::lock_guard<std::mutex> lock(mStopMutex);
        mStopping = true;
    }
    mStopWake.notify_all();
    wait();
    cSyscallMessagesPollLocker lock;
    Unregister();
}

void cActionTickDriver::StartTimer() { start(); }

void cActionTickDriver::run()
{
    setPriority(QThread::HighPriority);
    using tClock = std::chrono::steady_clock;
    auto const period = std::chrono::milliseconds(TICK_PERIOD_MS);
    auto next = tClock::now() + period;
    std::unique_lock<std::mutex> lock(mStopMutex);
    while (!mStopWake.wait_until(lock, next, [this] { return mStopping.load(); })) {
        lock.unlock();
        timerEvent(nullptr);
        lock.lock();
        // Each tick keeps its place in the 20 ms grid; after a stall (the machine suspended,
        // the thread starved) the next comes a period from now instead of in a burst.
        next += period;
        auto const now = tClock::now();
        if (next < now)
            next = now + period;
    }
}

void cActionTickDriver::timerEvent(QTimerEvent*)
{
    if (mStopping)
        return;
    if (mTickParent)
        mTickParent->ActionTickParentTick();
    PostSyscallTick();
    // A frame kept back for a thread that still holds the message-poll lock waits no longer
    // than this tick.
    SyscallFlushAllHeldTransmits();
}

void cActionTickDriver::PostSyscallTick()
{
    if (mStopping || !SyscallGetStartTicks())
        return;
    if (SyscallGetNumberOfMessagesInBuffer() < MAX_QUEUED_MESSAGES && mPendingTicks.load() < MAX_PENDING_TICKS) {
        ++mPendingTicks;
        SyscallSendMessage(mTickMessage);
    }
}

void cActionTickDriver::TickMe() { timerEvent(nullptr); }

void cActionTickDriver::ActionTick()
{
    u32 pending = mPendingTicks.load();
    while (pending > 0 && !mPendingTicks.compare_exchange_weak(pending, pending - 1)) {
    }
}
