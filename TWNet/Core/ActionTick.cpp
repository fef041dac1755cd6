#include "ActionTick.h"
#include "HeldTransmits.h"
#include "RegistryRouter.h"
#include "Syscall.h"

#include <QTimerEvent>

cActionTickParent::~cActionTickParent() = default;

cActionTickObject::cActionTickObject(cActionTickDriver* driver, QObject* parent)
    : QObject(parent), mDriver(driver), mTimerId(startTimer(cActionTickDriver::TICK_PERIOD_MS, Qt::PreciseTimer))
{
}

void cActionTickObject::timerEvent(QTimerEvent* event)
{
    if (event && event->timerId() == mTimerId)
        mDriver->timerEvent(nullptr);
}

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
    mStopping = true;
    quit();
    wait();
    cSyscallMessagesPollLocker lock;
    Unregister();
}

void cActionTickDriver::StartTimer() { start(); }

void cActionTickDriver::run()
{
    // The tick object lives on this thread; it is not a child of the driver, whose own
    // thread affinity is this thread too but which is deleted from another one.
    cActionTickObject* ticker = new cActionTickObject(this, nullptr);
    setPriority(QThread::HighPriority);
    exec();
    delete ticker;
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
