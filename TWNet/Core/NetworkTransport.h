#pragma once
// What the registry router and the syscall interface need of the program's connection
// table. The table (cNetworkConnection, in TWNet/QT) implements this and registers itself
// with SetNetworkTransport when it is created; without one, messages for connections 1..20
// are dropped silently.
#include "TWNetTypes.h"
#include <QString>

class cTWNetMessage;

class cNetworkTransport
{
public:
    virtual ~cNetworkTransport();
    // Hand the message to the connection named by its connection id, under the table's
    // mutex; an empty slot or an id above 20 drops it.
    virtual void SendNetworkMessage(cTWNetMessage const& message) = 0;
    virtual void SendNetworkDatagramMessage(cTWNetMessage const& message) = 0;
    // Connection whose peer host name equals host, or 0xFFFF.
    virtual UWORD GetConnectionIDFromHostName(char const* host) = 0;
    // Opens a connection to host (blocking until made or failed); its id or 0xFFFF.
    virtual UWORD OutgoingRemoteConnection(char const* host) = 0;
    // The peer host name of a connection, or an empty string.
    virtual QString GetHostNameFromConnId(UWORD connectionId) = 0;
    // Writes out the frames that the connections of the mask (bit n-1 for id n) kept back
    // for the calling thread (SyscallReleaseTransmits).
    virtual void FlushHeldTransmits(u32 connectionMask) {}
};

// The transport in use, or null. Set by the connection table.
cNetworkTransport* NetworkTransport();
void SetNetworkTransport(cNetworkTransport* transport);
// Creates the connection table on demand (NetworkInitialise); set by TWNet/QT.
void SetNetworkTransportFactory(cNetworkTransport* (*factory)());
