// The ZRX program. Until the application's QML core exists, this runs the network framework
// as the application will: the event logger, the registry router with its message-poll
// thread and the 20 ms action tick, the system builder, the connection table with lost-comms
// detection, the TCP listener on 51321 through which other programs of the system connect,
// and the passive unit finder, which logs every processor and controller heard on the network.
// A termination signal ends it in order.
#include "Common/EventLogger.h"
#include "Common/Qt/UnixSignalManager.h"
#include "TWNet/Core/ActionTick.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/QT/ConnectionThread.h"
#include "TWNet/QT/DiscoveryDatagram.h"
#include "TWNet/QT/NetworkConnection.h"
#include "TWNet/QT/UnitFinder.h"

#include <QCoreApplication>
#include <QElapsedTimer>

int main(int argc, char** argv)
{
    QElapsedTimer bootTimer;
    bootTimer.start();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Tarnwell");
    QCoreApplication::setApplicationName("ZRX V1.31 - Rev. 76070");

    cUnixSignalManager signalManager;
    cUnixSignalManager::SetUpUnixHandler();

    cEventLoggerController* logger = cEventLoggerController::InitEventLogger();

    InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, true);
    cNetworkConnection* table = cNetworkConnection::Instance();
    table->InitialiseLostComms();

    auto* syscall = new cSyscallThread;
    cActionTickDriver* tick;
    {
        cSyscallMessagesPollLocker lock;
        tick = new cActionTickDriver(nullptr);
    }
    tick->StartTimer();

    auto* finder = new cMultiUnitFinder(&app);
    for (char const* findString : {nDiscovery::PROCESSOR_FIND_STRING, nDiscovery::RP1_FIND_STRING,
                                   nDiscovery::RP6_FIND_STRING, nDiscovery::RP8_FIND_STRING,
                                   nDiscovery::GPIO_FIND_STRING})
        finder->StartFindingUnits(findString, false);
    SetConnectionUnitFinder(finder);   // outgoing connections may name a unit instead of an address
    QObject::connect(finder, &cMultiUnitFinder::UnitFound, &app, [](sUnit unit) {
        TRACE_NOTIF("Found %s \"%s\" at %s", unit.FindString.toUtf8().constData(), unit.Name.toUtf8().constData(),
                    unit.Address.toString().toUtf8().constData());
    });
    QObject::connect(finder, &cMultiUnitFinder::UnitLost, &app, [](sUnit unit) {
        TRACE_NOTIF("Lost %s \"%s\"", unit.FindString.toUtf8().constData(), unit.Name.toUtf8().constData());
    });

    syscall->StartSyscall();
    SyscallSetStartTicks(true);
    auto* server = new cTWNetTCPServer;
    if (!server->IsListening())
        TRACE_ERR("Unable to listen on TCP port 51321");
    TRACE("Booted in: %lldms", static_cast<long long>(bootTimer.elapsed()));

    int result = app.exec();

    // Shutdown in the reverse order.
    delete server;
    SetConnectionUnitFinder(nullptr);
    delete finder;
    SyscallSetStartTicks(false);
    delete tick;
    delete syscall;
    table->UninitialiseLostComms();
    cNetworkConnection::DeleteInstance();
    UninitialiseSyscall();
    delete logger;
    return result;
}
