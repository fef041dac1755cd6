#pragma once
// The program's table of network connections (ids 1..20) and the TCP listener that feeds
// it. Every outgoing protocol message for a connection id other than 0 is routed here.
#include "ConnectionThread.h"
#include "LostComms.h"
#include "TWNet/Core/NetworkTransport.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <QTcpServer>
#include <atomic>
#include <string>

class cNetworkConnection : public QObject, public cNetworkTransport
{
    Q_OBJECT
public:
    // Lifetime. The first Instance() must come from the main thread.
    static cNetworkConnection* Instance();
    // The table when it exists, from any thread; never creates it.
    static cNetworkConnection* ExistingInstance();
    static void DeleteInstance();
    static void AllowInstanceOf(bool allow);
    void Uninitialise();
    void InitialiseLostComms();
    void UninitialiseLostComms();

    // Connections.
    UWORD OutgoingRemoteConnection(std::string const& host);
    void IncomingRemoteConnection(qintptr socketDescriptor);
    UWORD AcquireNextAvaiableConnectionID();
    void ReleaseConnectionID(UWORD connectionId);
    void SetConnectionThreadAtIndex(cConnectionThreadControllerBase* controller, UWORD index);
    void SetPendingClientConnectionThread(cClientConnectionThreadController* controller);
    void AbortPendingClientConnection();
    void DisconnectConnectionID(UWORD connectionId);
    void DisconnectFromHost(std::string const& host);
    void ImmediateDisconnectFromHost(std::string const& host);
    void LostCommsForConnectionID(UWORD connectionId);

    // Sending; messages for ids outside 1..20 or for empty slots are dropped.
    void SendNetworkMessage(cTWNetMessage const& message) override;
    void SendNetworkDatagramMessage(cTWNetMessage const& message) override;
    void FlushHeldTransmits(u32 connectionMask) override;
    void SendNetworkDatagramMessage(UBYTE const* data, UWORD length, UWORD connectionId);

    // Lookups.
    UWORD GetConnectionIDFromHostName(std::string const& host);
    std::string GetHostNameFromConnectionID(UWORD connectionId);
    std::string GetHostStringFromConnectionID(UWORD connectionId);
    QHostAddress GetRemoteAddressFromHostName(std::string const& host);
    // The peer address of that very connection (several connections may share a host name).
    QHostAddress GetRemoteAddressFromConnectionID(UWORD connectionId);
    cConnectionThreadControllerBase* GetConnectionThreadFromConnectionID(UWORD connectionId);
    UBYTE GetNumberOfConnections();

    // Lost comms.
    void RegisterConnectionWithLostComms(UWORD connectionId);
    void UtilityMessageReceived(UBYTE const* data, int length, UWORD connectionId);
    cLostCommsReceiverController* GetLostCommsReceiver() { return mLostCommsReceiver.load(); }
    cLostCommsSenderController* GetLostCommsSender() { return mLostCommsSender.load(); }

    // cNetworkTransport, for the registry router.
    UWORD GetConnectionIDFromHostName(char const* host) override;
    UWORD OutgoingRemoteConnection(char const* host) override;
    QString GetHostNameFromConnId(UWORD connectionId) override;

signals:
    void LostComms(UWORD ConnectionId, std::string HostName);
    void ConnectionDisconnected(UWORD ConnectionId, std::string HostName, bool ErrorOccured,
                                QAbstractSocket::SocketError Error);
    void CallDisconnectAtIndex(UWORD Index, bool LostComms);
    void NumberOfConnectionsChanged(UBYTE NumberOfConnections);
    void UnitLowTTLWarning(UWORD ConnectionId, bool Low);
    void DisconnectAtIndexRightNow(UWORD Index, bool LostComms);

public slots:
    void ConnectionThreadHasDisconnected(UWORD ConnectionID);
    void DisconnectAtIndex(UWORD Index, bool LostComms);

private:
    cNetworkConnection();
    ~cNetworkConnection() override;
    void FillSlot(cConnectionThreadControllerBase* controller, UWORD index);
    void ConnectionClosedForLostComms(UWORD connectionId);
    static bool IsMainThread();

    QMutex mTableMutex{QMutex::Recursive};
    cConnectionThreadControllerBase* mConnections[MAX_NETWORK_CONNECTIONS] = {};
    bool mInUse[MAX_NETWORK_CONNECTIONS] = {};
    UBYTE mNumberOfConnections = 0;

    QMutex mLostCommsMutex;
    std::atomic<cLostCommsSenderController*> mLostCommsSender{nullptr};
    std::atomic<cLostCommsReceiverController*> mLostCommsReceiver{nullptr};

    QMutex mPendingMutex;
    cClientConnectionThreadController* mPendingClientConnection = nullptr;
};

void SetNetworkConnection(cNetworkConnection* table);
UBYTE NetworkGetNumberOfConnections();
bool DoesNetworkConnectionExist(char const* host);

// Listens on every IPv4 address, TCP port 51321, and hands each accepted socket to the
// connection table.
class cTWNetTCPServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit cTWNetTCPServer(QObject* parent = nullptr, quint16 port = TWNET_TCP_PORT);
    bool IsListening() const { return isListening(); }

protected:
    void incomingConnection(qintptr handle) override;
};
