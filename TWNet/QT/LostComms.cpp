/*
 * Detects silent connections with two workers, each driven by its own timer: one sends a one-byte
 * keep-alive to every active connection, the other counts down a time-to-live that received
 * messages refill. The controllers turn plain calls into signals for the workers' slots, and
 * connect these before starting the threads. Connection ids start at 1 and index the arrays at id
 * - 1. The connection table is looked up at each use, and the workers carry on when there is none.
 */
#include "LostComms.h"

#include "NetworkConnection.h"
#include "TWNet/Core/Trace.h"

#include <QTimer>
#include <pthread.h>
#include <sched.h>

// Both sender settings are read once in InitOnThread, so a later change does not reach a running
// timer.
std::atomic<int> cLostCommsSenderWorker::sSendPeriodMs{LOST_COMMS_PERIOD_MS};
std::atomic<int> cLostCommsSenderWorker::sRealTimePriority{LOST_COMMS_SENDER_RT_PRIORITY};
std::atomic<int> cLostCommsReceiverWorker::sAgeingPeriodMs{LOST_COMMS_PERIOD_MS};

cLostCommsSenderWorker::cLostCommsSenderWorker()
{
    for (auto& active : mActive)
        active = false;
}

cLostCommsSenderWorker::~cLostCommsSenderWorker()
{
    delete mTimer;
}

void cLostCommsSenderWorker::SetSendPeriodMs(int periodMs)
{
    sSendPeriodMs = periodMs > 0 ? periodMs : LOST_COMMS_PERIOD_MS;
}

int cLostCommsSenderWorker::GetSendPeriodMs()
{
    return sSendPeriodMs;
}

void cLostCommsSenderWorker::SetRealTimePriority(int priority)
{
    sRealTimePriority = priority;
}

bool cLostCommsSenderWorker::IsActive(UWORD connectionId) const
{
    return ValidConnectionId(connectionId) && mActive[connectionId - 1];
}

void cLostCommsSenderWorker::InitOnThread()
{
    sched_param parameters{};
    parameters.sched_priority = sRealTimePriority;
    // A refusal, for example for lack of privilege, is only traced; keep-alives then go out at the
    // priority the thread already has.
    if (pthread_setschedparam(pthread_self(), SCHED_RR, &parameters) != 0)
        TRACE_ERR("Unable to set LostCommsSender priority");
    // Created here rather than in the constructor, because a QTimer without a parent belongs to
    // the thread that creates it and fires through that thread's event loop.
    mTimer = new QTimer();
    connect(mTimer, &QTimer::timeout, this, &cLostCommsSenderWorker::TimerFired);
    mTimer->start(sSendPeriodMs);
}

void cLostCommsSenderWorker::NewUDPConnectionSlot(UWORD connectionId)
{
    if (!ValidConnectionId(connectionId))
        return;
    if (mActive[connectionId - 1])
        TRACE_ERR("Lost Comms Sender already active, ConnectionId %d", connectionId);
    mActive[connectionId - 1] = true;
}

void cLostCommsSenderWorker::ConnectionClosedSlot(UWORD connectionId)
{
    if (ValidConnectionId(connectionId))
        mActive[connectionId - 1] = false;
}

void cLostCommsSenderWorker::TimerFired()
{
    SendMessages();
}

void cLostCommsSenderWorker::SendMessages()
{
    static UBYTE const keepAlive[1] = {3};
    cNetworkConnection* table = cNetworkConnection::ExistingInstance();
    if (!table)
        return;
    for (UWORD id = 1; id <= MAX_NETWORK_CONNECTIONS; ++id) {
        if (mActive[id - 1])
            table->SendNetworkDatagramMessage(keepAlive, 1, id);
    }
}

cLostCommsSenderController::cLostCommsSenderController()
    : cThreadController(QThread::HighPriority), mWorker(new cLostCommsSenderWorker)
{
    connect(this, &cLostCommsSenderController::NewUDPConnectionSignal, mWorker,
            &cLostCommsSenderWorker::NewUDPConnectionSlot);
    connect(this, &cLostCommsSenderController::ConnectionClosedSignal, mWorker,
            &cLostCommsSenderWorker::ConnectionClosedSlot);
    SetThreadWorkerAndStartThread(mWorker);
}

cLostCommsSenderController::~cLostCommsSenderController()
{
    // quit only asks the event loop to end; wait blocks until the thread has finished, so
    // destruction does not go on beside a running worker.
    Thread()->quit();
    Thread()->wait();
}

// ---------------------------------------------------------------------------------------

cLostCommsReceiverWorker::cLostCommsReceiverWorker()
{
    for (int i = 0; i < MAX_NETWORK_CONNECTIONS; ++i) {
        mTTL[i] = 0;
        mLow[i] = false;
        mReport[i] = true;
    }
}

cLostCommsReceiverWorker::~cLostCommsReceiverWorker()
{
    delete mTimer;
}

void cLostCommsReceiverWorker::SetAgeingPeriodMs(int periodMs)
{
    sAgeingPeriodMs = periodMs > 0 ? periodMs : LOST_COMMS_PERIOD_MS;
}

int cLostCommsReceiverWorker::GetAgeingPeriodMs()
{
    return sAgeingPeriodMs;
}

void cLostCommsReceiverWorker::SetReportLostComms(UWORD connectionId, bool report)
{
    if (!ValidConnectionId(connectionId))
        return;
    // The flags are plain bools that callers and the ageing code may touch from different threads,
    // hence the lock.
    QMutexLocker lock(&mReportMutex);
    mReport[connectionId - 1] = report;
}

bool cLostCommsReceiverWorker::GetReportLostComms(UWORD connectionId)
{
    if (!ValidConnectionId(connectionId))
        return false;
    QMutexLocker lock(&mReportMutex);
    return mReport[connectionId - 1];
}

UBYTE cLostCommsReceiverWorker::GetTTL(UWORD connectionId) const
{
    return ValidConnectionId(connectionId) ? mTTL[connectionId - 1].load() : 0;
}

void cLostCommsReceiverWorker::InitOnThread()
{
    mTimer = new QTimer();
    connect(mTimer, &QTimer::timeout, this, &cLostCommsReceiverWorker::TimerFired);
    mTimer->start(sAgeingPeriodMs);
}

void cLostCommsReceiverWorker::NewUDPConnectionSlot(UWORD connectionId)
{
    if (!ValidConnectionId(connectionId))
        return;
    // A nonzero count means the id is still watched; its countdown goes on untouched rather than
    // being refilled.
    if (mTTL[connectionId - 1] != 0) {
        TRACE_ERR("Lost Comms Receiver Unit Already in Use, ConnectionId %d", connectionId);
        return;
    }
    mTTL[connectionId - 1] = LOST_COMMS_INITIAL_TTL;
    // A mute set for an earlier connection with this id must not carry over to the new one.
    SetReportLostComms(connectionId, true);
}

void cLostCommsReceiverWorker::ConnectionClosedSlot(UWORD connectionId)
{
    if (ValidConnectionId(connectionId))
        mTTL[connectionId - 1] = 0;
}

void cLostCommsReceiverWorker::ReceivedMessageSlot(UWORD connectionId)
{
    // The zero test keeps a late message, handled after the close or the loss, from putting the id
    // back under watch.
    if (ValidConnectionId(connectionId) && mTTL[connectionId - 1] != 0)
        mTTL[connectionId - 1] = LOST_COMMS_INITIAL_TTL;
}

void cLostCommsReceiverWorker::TimerFired()
{
    AgeTTL();
}

void cLostCommsReceiverWorker::AgeTTL()
{
    for (UWORD id = 1; id <= MAX_NETWORK_CONNECTIONS; ++id) {
        UBYTE ttl = mTTL[id - 1];
        if (ttl == 0)
            continue;
        --ttl;
        mTTL[id - 1] = ttl;
        // mLow remembers the last state sent, so the signal goes out on a change and not on each
        // tick. Counting from 30, the fifth silent tick reaches 25 and warns; after a refill to 30
        // the next tick gives 29 and clears the warning.
        if (ttl <= LOST_COMMS_LOW_TTL && !mLow[id - 1]) {
            mLow[id - 1] = true;
            emit UnitLowTTLWarning(id, true);
        } else if (ttl > LOST_COMMS_LOW_TTL && mLow[id - 1]) {
            mLow[id - 1] = false;
            emit UnitLowTTLWarning(id, false);
        }
        // Reached once per countdown, at the thirtieth silent tick, since a count of 0 is skipped
        // above. Logging comes first so that the host text is looked up before the table is told
        // of the loss.
        if (ttl == 0) {
            LogLostComms(id);
            if (cNetworkConnection* table = cNetworkConnection::ExistingInstance())
                table->LostCommsForConnectionID(id);
        }
    }
}

void cLostCommsReceiverWorker::LogLostComms(UWORD connectionId)
{
    // Muting affects the log line alone; AgeTTL still tells the table.
    if (!GetReportLostComms(connectionId))
        return;
    std::string description;
    if (cNetworkConnection* table = cNetworkConnection::ExistingInstance())
        description = table->GetHostStringFromConnectionID(connectionId);
    TRACE_HIST("Communication lost to unit - %s", description.c_str());
}

cLostCommsReceiverController::cLostCommsReceiverController()
    : cThreadController(QThread::LowestPriority), mWorker(new cLostCommsReceiverWorker)
{
    connect(this, &cLostCommsReceiverController::ReceivedMessageSignal, mWorker,
            &cLostCommsReceiverWorker::ReceivedMessageSlot);
    connect(this, &cLostCommsReceiverController::NewUDPConnectionSignal, mWorker,
            &cLostCommsReceiverWorker::NewUDPConnectionSlot);
    connect(this, &cLostCommsReceiverController::ConnectionClosedSignal, mWorker,
            &cLostCommsReceiverWorker::ConnectionClosedSlot);
    // The direct connection re-emits the warning at once in the thread that raised it, without
    // waiting for the event loop of the controller's thread.
    connect(mWorker, &cLostCommsReceiverWorker::UnitLowTTLWarning, this,
            &cLostCommsReceiverController::UnitLowTTLWarning, Qt::DirectConnection);
    SetThreadWorkerAndStartThread(mWorker);
}

cLostCommsReceiverController::~cLostCommsReceiverController()
{
    Thread()->quit();
    Thread()->wait();
}
