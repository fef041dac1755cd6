/*
 * Creates the poll thread, the tick driver, the unit finder and the event-log server in Start and
 * deletes them in Stop. mRunning makes a repeated Start or Stop do nothing. StartPolling uses
 * mSyscall without a check, so it must come after Start and before Stop.
 */
#include "SystemManager/ApplicationFramework.h"

#include "Common/EventLogServer.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/ActionTick.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/QT/ConnectionThread.h"
#include "TWNet/QT/DiscoveryDatagram.h"
#include "TWNet/QT/NetworkConnection.h"
#include "TWNet/QT/UnitFinder.h"

cApplicationFramework::~cApplicationFramework()
{
    if (mRunning)
        Stop();
}

void cApplicationFramework::Start(bool withDiscovery)
{
    if (mRunning)
        return;
    mRunning = true;
    InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, true);
    cNetworkConnection::Instance()->InitialiseLostComms();

    mSyscall = new cSyscallThread;
    {
        // The inner braces release the poll lock before the tick's timer is started.
        cSyscallMessagesPollLocker lock;
        mTick = new cActionTickDriver(nullptr);
    }
    mTick->StartTimer();

    if (withDiscovery) {
        gMultiUnitFinder = new cMultiUnitFinder(nullptr);
        for (char const* findString : {nDiscovery::PROCESSOR_FIND_STRING, nDiscovery::RP1_FIND_STRING,
                                       nDiscovery::RP6_FIND_STRING, nDiscovery::RP8_FIND_STRING,
                                       nDiscovery::GPIO_FIND_STRING})
            gMultiUnitFinder->StartFindingUnits(findString, false);
        SetConnectionUnitFinder(gMultiUnitFinder);   // outgoing connections may name a unit
    }

    // Held until the function returns, so it covers the construction of the event-log server.
    cSyscallMessagesPollLocker lock;
    mEventLogServer = new cEventLogServer(cEventLogServer::DEFAULT_NAME);
}

void cApplicationFramework::StartPolling()
{
    mSyscall->StartSyscall();
    SyscallSetStartTicks(true);
}

void cApplicationFramework::StopDiscovery()
{
    // The connection table gives up its pointer before the finder is deleted. Running this twice
    // does no harm, which matters because Stop calls it again: the pointer is null by then and
    // deleting null does nothing.
    SetConnectionUnitFinder(nullptr);
    delete gMultiUnitFinder;
    gMultiUnitFinder = nullptr;
}

void cApplicationFramework::Stop()
{
    if (!mRunning)
        return;
    mRunning = false;
    StopDiscovery();
    {
        cSyscallMessagesPollLocker lock;
        delete mEventLogServer;
        mEventLogServer = nullptr;
    }
    // Ticks are switched off before the driver that produces them is deleted.
    SyscallSetStartTicks(false);
    delete mTick;
    mTick = nullptr;
    delete mSyscall;
    mSyscall = nullptr;
    // Still needs the connection table's instance, so it comes before DeleteInstance.
    cNetworkConnection::Instance()->UninitialiseLostComms();
    cNetworkConnection::DeleteInstance();
    UninitialiseSyscall();
}
