#pragma once
// The TCP flavour of a connection: reads its socket into the de-framer, writes the
// transmit queue to the socket, reports HELLO / HELLO_ACK and performs the BYE disconnect.
// Lives on the connection's thread; the socket belongs to the connection worker.
#include "ConnectionBase.h"

#include <QTcpSocket>
#include <QTimer>
#include <atomic>
#include <vector>

class cTCPConnection : public cConnectionBaseQt
{
    Q_OBJECT
public:
    static constexpr int RECEIVE_CHUNK = 4096;
    static constexpr int BYE_WRITE_TIMEOUT_MS = 30000;
    // While this many messages wait for the message-poll thread, what the peer sends more
    // stays in the socket as the bytes it came in (a few a message, against a queued message
    // of a few hundred) and is looked at again after RECEIVE_RETRY_MS: a peer that sends
    // faster than the objects here take its messages keeps the queue short enough to be
    // worked through from the cache, and the program's memory bounded.
    static constexpr u32 RECEIVE_QUEUE_LIMIT = 8192;
    static constexpr int RECEIVE_RETRY_MS = 1;

    cTCPConnection(QTcpSocket& socket, UWORD connectionId);
    ~cTCPConnection() override;

    void SendMessage(cTWNetMessage const& message) override;
    void SendMessage(UBYTE const* data, UWORD length) override;
    void SendHello(quint16 udpPort);
    void SendHelloAck(quint16 udpPort);
    // Acts on its first call only. immediate: close without BYE (lost comms); otherwise
    // send BYE when still connected. Either way TCPConnectionDisconnected is emitted.
    void TCPDisconnect(bool immediate);
    // Lets sending threads write to the connected socket themselves (see cConnectionBaseQt).
    void EnableDirectWrite();

    void TWNetMessageReceived(cTWNetMessage& message) override;
    void UtilMessageReceived(UBYTE* data, UWORD length) override;
    void CheckDisconnectMessage(UBYTE* data, UWORD length) override;

    // After a socket error nothing more is written, by the connection's thread nor directly.
    void SetTransmitBlocked(bool blocked)
    {
        mTransmitBlocked = blocked;
        if (blocked)
            DisableDirectWrite();
    }
    bool IsTransmitBlocked() const { return mTransmitBlocked; }
    bool IsClosing() const { return mClosing; }
    bool WasByeReceived() const { return mByeReceived; }
    bool HasWriteFailed() const { return mWriteFailed; }
    QTcpSocket& Socket() { return mSocket; }

signals:
    void TCPConnectionDisconnected();
    void HelloReceived(quint16 RemoteUDPPort);
    void HelloAckReceived(quint16 RemoteUDPPort);

public slots:
    void Transmit() override;
    void Receive();

private:
    // Writes every queued frame; false after a write error.
    bool DrainQueue();
    // Reads what the socket holds into the de-framer; held back while the queue is full
    // unless everything is to be taken (the peer has gone: nothing it sent may be lost).
    void ReceiveFromSocket(bool everything);
    void SendHelloMessage(UBYTE kind, quint16 udpPort);

    static constexpr size_t MAX_GATHER_CAPACITY = 1 << 20;

    QTcpSocket& mSocket;
    std::vector<UBYTE> mGather;   // reused between drains
    QTimer* mReceiveRetry;   // a child, so that it moves with the connection to its thread
    bool mDisconnectBegun = false;
    std::atomic<bool> mClosing{false};
    bool mByeReceived = false;
    bool mTransmitBlocked = false;
    bool mWriteFailed = false;
};
