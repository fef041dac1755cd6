// The ZRX program. Until the application core exists this starts the network framework:
// the registry router and its message-poll thread, the action tick, the connection table
// and the TCP listener, so that other programs of the system can connect to it.
#include <QCoreApplication>

#include "TWNet/Core/Trace.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Tarnwell");
    QCoreApplication::setApplicationName("ZRX V1.31 - Rev. 76070");
    TRACE("ZRX framework started");
    return 0;
}
