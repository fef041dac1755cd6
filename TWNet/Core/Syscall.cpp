/*
 * Sends each message to the local router or the network transport, depending on its connection id,
 * and owns the global router, builder and transport. It also puts the message-poll thread to sleep
 * and wakes it through one atomic word. Taking the message-poll lock through these functions also
 * holds the thread's network transmits, and the outermost release flushes them after the unlock.
 * The holding state is per thread, so each hold must be released on the thread that made it.
 */
#include "Syscall.h"
#include "HeldTransmits.h"
#include "NetworkTransport.h"
#include "RegistryRouter.h"
#include "SystemBuilder.h"
#include "Trace.h"

#include <QMutex>
#include <QReadWriteLock>
#include <QWaitCondition>
#include <atomic>
#include <climits>
#include <ctime>
#ifdef __linux__
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

cRegistryRouter* gRegistryRouter = nullptr;
cSystemBuilder* gSystemBuilder = nullptr;

namespace {
// The message-poll thread's sleep word: 1 from just before its last look at what keeps it
// asleep until it wakes, 0 otherwise. A poster that reads 1 turns it to 0 and wakes the
// sleeper, which sleeps only while the word still reads 1; a poster that reads 0 makes no
// system call. Posters and the sleeper order their queue count and this word sequentially
// consistently, so one of them always sees the other.
std::atomic<int> gPollSleepWord{0};
#ifdef __linux__
void SleepWhileWord(std::atomic<int>& word, int value)
{
    // The kernel compares the word with value as it goes to sleep and returns at once if they
    // differ, so a wake between the caller's look and this call is not missed.
    syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}
void WakeWordSleepers(std::atomic<int>& word)
{
    syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}
#else
QMutex gPollSleepMutex;
QWaitCondition gPollSleepCondition;
void SleepWhileWord(std::atomic<int>& word, int value)
{
    QMutexLocker lock(&gPollSleepMutex);
    // Tested under the mutex that the waker also takes. The waker has changed the word before
    // that, so the sleeper either sees the change here or is already waiting when wakeAll comes.
    if (word.load() == value)
        gPollSleepCondition.wait(&gPollSleepMutex);
}
void WakeWordSleepers(std::atomic<int>&)
{
    QMutexLocker lock(&gPollSleepMutex);
    gPollSleepCondition.wakeAll();
}
#endif
// Per thread: how deep the holds nest, one bit for each connection with held frames, and the time
// from which the holding limit counts.
thread_local int tTransmitHoldDepth = 0;
thread_local u32 tHeldConnections = 0;
thread_local long long tHeldSinceNs = 0;

long long MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
QMutex gTickSwitchMutex;
bool gStartTicks = false;
std::atomic<cNetworkTransport*> gTransport{nullptr};
// Held by the writers-out of held frames, which run on any thread (the action tick's among
// them) while they use the transport: the transport's end (which unsets it first) waits for
// them instead of being entered half destroyed.
QReadWriteLock gTransportUseLock(QReadWriteLock::Recursive);
std::atomic<cNetworkTransport* (*)()> gTransportFactory{nullptr};
} // namespace

cNetworkTransport::~cNetworkTransport() = default;
cConnectionTerminatedBehaviourDelegate::~cConnectionTerminatedBehaviourDelegate() = default;

cNetworkTransport* NetworkTransport() { return gTransport.load(); }
void SetNetworkTransport(cNetworkTransport* transport)
{
    // The write lock waits for flushes in progress, so once this returns none of them still uses
    // the previous transport.
    QWriteLocker lock(&gTransportUseLock);
    gTransport.store(transport);
}
void SetNetworkTransportFactory(cNetworkTransport* (*factory)()) { gTransportFactory.store(factory); }

void InitialiseSyscall(eConnectionTerminatedBehaviour behaviour, bool createSystemBuilder)
{
    // The router comes first and the network last, so that a message brought in by the transport
    // finds router and builder in place.
    gRegistryRouter = new cRegistryRouter;
    if (createSystemBuilder)
        SetSystemBuilder(new cSystemBuilder("TWNet System Builder", 0, 200, behaviour, nullptr));
    NetworkInitialise();
}

void NetworkInitialise()
{
    // Does nothing while a transport is set. The factory's result is not used here: its transport
    // counts once SetNetworkTransport has been called with it.
    if (!gTransport.load()) {
        if (auto factory = gTransportFactory.load())
            factory();
    }
}

void SetSystemBuilder(cSystemBuilder* builder)
{
    if (gSystemBuilder) {
        TRACE_ERR("SystemBuilder allready set!");
        return;
    }
    gSystemBuilder = builder;
}

void UninitialiseSyscall()
{
    // The builder is deleted under the message-poll lock, so that no message is being delivered to
    // it, and before the router, with which it unregisters. The lock belongs to the router and so
    // is released before the router is deleted.
    if (gRegistryRouter)
        gRegistryRouter->MessagesPollLock();
    cSystemBuilder* builder = gSystemBuilder;
    gSystemBuilder = nullptr;
    delete builder;
    cRegistryRouter* router = gRegistryRouter;
    if (router)
        router->MessagesPollUnLock();
    gRegistryRouter = nullptr;
    delete router;
}

// When several posters come at once, the exchange lets just one of them read 1 and make the system
// call.
void SyscallWakeMessagePoll()
{
    // Posting is frequent; only a sleeping message-poll thread needs the (system-call) wake.
    if (gPollSleepWord.load() == 1 && gPollSleepWord.exchange(0) == 1)
        WakeWordSleepers(gPollSleepWord);
}

bool SyscallMessagePollAsleep() { return gPollSleepWord.load() == 1; }

void SyscallMessagePollSleep(bool (*stay)(void*), void* context)
{
    // Set before the first look: a message queued after stay() has looked finds 1, turns it to 0,
    // and the sleep below returns at once.
    gPollSleepWord.store(1);
    while (stay(context)) {
        SleepWhileWord(gPollSleepWord, 1);
        // Woken (the word is 0) or returned early (a signal): look again; once woken, a
        // further sleep needs the word set again before the look.
        if (gPollSleepWord.load() == 0)
            gPollSleepWord.store(1);
    }
    gPollSleepWord.store(0);
}

void SyscallHoldTransmits() { ++tTransmitHoldDepth; }

void SyscallReleaseTransmits()
{
    // Only the outermost release flushes: hold, hold, release, release takes the depth through 1,
    // 2, 1, 0, and the frames go out at 0.
    if (--tTransmitHoldDepth == 0)
        SyscallFlushHeldTransmits();
}

bool SyscallTransmitsHeld() { return tTransmitHoldDepth > 0; }

bool SyscallNoteHeldTransmit(UWORD connectionId)
{
    // Connection ids start at 1 and map to bits from 0, so connection 3 sets the value 4. False
    // means nothing was noted for this id.
    if (connectionId < 1 || connectionId > MAX_NETWORK_CONNECTIONS)
        return false;
    tHeldConnections |= u32(1) << (connectionId - 1);
    return true;
}

bool SyscallHeldTransmitDue()
{
    long long const now = MonotonicNs();
    // While nothing is held the clock keeps restarting, so the limit counts from the last call
    // that found nothing held.
    if (!tHeldConnections) {
        tHeldSinceNs = now;
        return false;
    }
    if (now - tHeldSinceNs < HELD_TRANSMIT_LIMIT_NS)
        return false;
    // Restarted, so that the next "due" comes a full limit later.
    tHeldSinceNs = now;
    return true;
}

void SyscallFlushHeldTransmits()
{
    u32 const held = tHeldConnections;
    if (!held)
        return;
    // Cleared before the transport is called, so that a connection noted during the flush is kept
    // for the next one.
    tHeldConnections = 0;
    QReadLocker lock(&gTransportUseLock);
    if (cNetworkTransport* transport = gTransport.load())
        transport->FlushHeldTransmits(held);
}

void SyscallFlushAllHeldTransmits()
{
    QReadLocker lock(&gTransportUseLock);
    // Sets one bit for each possible connection; with 4 connections the mask would be 15. The
    // threads' own notes stay, so a later flush may name a connection again.
    if (cNetworkTransport* transport = gTransport.load())
        transport->FlushHeldTransmits((u32(1) << MAX_NETWORK_CONNECTIONS) - 1);
}

void SyscallSendMessage(cTWNetMessage& message)
{
    if (message.mConnectionId == LOCAL_CONNECTION_ID) {
        if (gRegistryRouter)
            gRegistryRouter->PostLocalMessage(message);
        return;
    }
    SendNetworkMessage(message);
}

void SyscallSendDatagramMessage(cTWNetMessage const& message)
{
    if (message.mConnectionId == LOCAL_CONNECTION_ID) {
        if (gRegistryRouter)
            gRegistryRouter->PostLocalMessage(message);
        return;
    }
    SendNetworkDatagramMessage(message);
}

void SendNetworkMessage(cTWNetMessage const& message)
{
    // Only ids of network connections pass. A local message is dropped here, so a sender that may
    // have either kind goes through SyscallSendMessage.
    if (message.mConnectionId == LOCAL_CONNECTION_ID || message.mConnectionId > MAX_NETWORK_CONNECTIONS)
        return;
    if (cNetworkTransport* transport = gTransport.load())
        transport->SendNetworkMessage(message);
}

void SendNetworkDatagramMessage(cTWNetMessage const& message)
{
    if (message.mConnectionId == LOCAL_CONNECTION_ID || message.mConnectionId > MAX_NETWORK_CONNECTIONS)
        return;
    if (cNetworkTransport* transport = gTransport.load())
        transport->SendNetworkDatagramMessage(message);
}

UWORD NetworkFindConnection(char const* host)
{
    cNetworkTransport* transport = gTransport.load();
    if (!transport)
        return INVALID_CONNECTION_ID;
    // An existing connection to the host is used before a new outgoing one is tried.
    UWORD id = transport->GetConnectionIDFromHostName(host);
    if (id == INVALID_CONNECTION_ID)
        id = transport->OutgoingRemoteConnection(host);
    return id;
}

QString NetworkGetHostNameFromConnId(UWORD connectionId)
{
    cNetworkTransport* transport = gTransport.load();
    return transport ? transport->GetHostNameFromConnId(connectionId) : QString();
}

bool SyscallGetStartTicks()
{
    QMutexLocker lock(&gTickSwitchMutex);
    return gStartTicks;
}

void SyscallSetStartTicks(bool on)
{
    QMutexLocker lock(&gTickSwitchMutex);
    gStartTicks = on;
}

u32 SyscallGetNumberOfMessagesInBuffer() { return gRegistryRouter ? gRegistryRouter->GetNumberOfMessagesInBuffer() : 0; }

void SyscallMessagesPollLock()
{
    if (gRegistryRouter)
        gRegistryRouter->MessagesPollLock();
    SyscallHoldTransmits();
}

bool SyscallMessagesPollTryLock(int timeoutMs)
{
    // On false nothing is locked or held, so no unlock may follow. Without a router there is
    // nothing to lock and the call succeeds.
    if (gRegistryRouter && !gRegistryRouter->MessagesPollTryLock(timeoutMs))
        return false;
    SyscallHoldTransmits();
    return true;
}

void SyscallMessagesPollUnLock()
{
    if (gRegistryRouter)
        gRegistryRouter->MessagesPollUnLock();
    // Comes after the unlock, so that writing the held frames to the network does not keep the
    // message-poll lock taken.
    SyscallReleaseTransmits();
}
