#pragma once
// The datagram companion of a TCP connection: keep-alives and datagram links. Each
// datagram holds one frame; datagrams from anyone but the peer's address and UDP port are
// dropped.
#include "ConnectionBase.h"

#include <QHostAddress>
#include <QUdpSocket>
#include <atomic>

class cUDPConnection : public cConnectionBaseQt
{
    Q_OBJECT
public:
    static constexpr quint16 SERVER_UDP_PORT_BASE = 51324;

    cUDPConnection(UWORD connectionId, QHostAddress peerAddress, quint16 localPort);
    ~cUDPConnection() override;

    quint16 GetLocalPortNumber() const { return mLocalPort; }
    quint16 GetRemotePortNumber() const { return mRemotePort; }
    // Opens the datagram path; registerForLostComms starts keep-alives and their watch.
    void SetRemotePortNumber(quint16 port, bool registerForLostComms);

    void SendMessage(cTWNetMessage const& message) override;
    void SendMessage(UBYTE const* data, UWORD length) override;
    void TWNetMessageReceived(cTWNetMessage& message) override;
    void UtilMessageReceived(UBYTE* data, UWORD length) override;
    void CheckDisconnectMessage(UBYTE* data, UWORD length) override;
    void UDPDisconnect(bool immediate);

    QUdpSocket& Socket() { return mSocket; }

public slots:
    void Transmit() override;
    void ReadPendingDatagrams();

private:
    QUdpSocket mSocket;
    QHostAddress mPeerAddress;
    quint32 mPeerIPv4 = 0;
    bool mPeerIPv4Valid = false;
    std::atomic<quint16> mRemotePort{0};
    quint16 mLocalPort = 0;
    std::atomic<bool> mDisconnectBegun{false};
    bool mImmediate = false;
    QByteArray mDatagram;
};
