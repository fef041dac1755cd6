#include "Syscall.h"
#include "NetworkTransport.h"
#include "RegistryRouter.h"
#include "SystemBuilder.h"
#include "Trace.h"

#include <QMutex>
#include <QWaitCondition>
#include <atomic>

cRegistryRouter* gRegistryRouter = nullptr;
cSystemBuilder* gSystemBuilder = nullptr;
QWaitCondition* gSyscallWaitCondition = nullptr;
QMutex gSyscallWaitMutex;
bool gSyscallPollSleeping = false;

namespace {
QMutex gTickSwitchMutex;
bool gStartTicks = false;
std::atomic<cNetworkTransport*> gTransport{nullptr};
std::atomic<cNetworkTransport* (*)()> gTransportFactory{nullptr};
} // namespace

cNetworkTransport::~cNetworkTransport() = default;
cConnectionTerminatedBehaviourDelegate::~cConnectionTerminatedBehaviourDelegate() = default;

cNetworkTransport* NetworkTransport() { return gTransport.load(); }
void SetNetworkTransport(cNetworkTransport* transport) { gTransport.store(transport); }
void SetNetworkTransportFactory(cNetworkTransport* (*factory)()) { gTransportFactory.store(factory); }

void InitialiseSyscall(eConnectionTerminatedBehaviour behaviour, bool createSystemBuilder)
{
    gRegistryRouter = new cRegistryRouter;
    if (createSystemBuilder)
        SetSystemBuilder(new cSystemBuilder("TWNet System Builder", 0, 200, behaviour, nullptr));
    NetworkInitialise();
}

void NetworkInitialise()
{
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

void SyscallWakeMessagePoll()
{
    // Posting is frequent; only a sleeping message-poll thread needs the (system-call) wake.
    QMutexLocker lock(&gSyscallWaitMutex);
    if (gSyscallPollSleeping && gSyscallWaitCondition)
        gSyscallWaitCondition->wakeAll();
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
}

void SyscallMessagesPollUnLock()
{
    if (gRegistryRouter)
        gRegistryRouter->MessagesPollUnLock();
}
