/*
 * Exchanges framed messages with one peer over a UDP socket. SendMessage only queues; Transmit
 * later writes each queued item as a datagram of its own. ReadPendingDatagrams checks the sender's
 * port and IPv4 address before it hands the bytes to the deframer. Until SetRemotePortNumber
 * stores a nonzero port, SendMessage discards its input and arriving datagrams are dropped.
 * UDPDisconnect ends both directions, and nothing here reopens them.
 */
#include "UDPConnection.h"

#include "NetworkConnection.h"
#include "TWNet/Core/Trace.h"

cUDPConnection::cUDPConnection(UWORD connectionId, QHostAddress peerAddress, quint16 localPort)
    : mSocket(this), mPeerAddress(peerAddress)
{
    mConnectionId = connectionId;
    bool ok = false;
    mPeerIPv4 = mPeerAddress.toIPv4Address(&ok);
    mPeerIPv4Valid = ok;
    // The exclusive bind fails when the port is taken, rather than sharing its datagrams with
    // another socket. Port 0 then lets the system pick a free one.
    if (!mSocket.bind(QHostAddress::AnyIPv4, localPort, QAbstractSocket::DontShareAddress)) {
        TRACE_DIAG("UDP Bind on %d Failed. Trying to use ephemeral port", localPort);
        if (!mSocket.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress))
            TRACE_ERR("UDP Bind Failed.");
    }
    connect(&mSocket, &QUdpSocket::readyRead, this, &cUDPConnection::ReadPendingDatagrams);
    // Read back from the socket because the fallback may have bound a port other than localPort.
    mLocalPort = mSocket.localPort();
}

cUDPConnection::~cUDPConnection()
{
    UDPDisconnect(true);
    disconnect(&mSocket, nullptr, this, nullptr);
}

void cUDPConnection::SetRemotePortNumber(quint16 port, bool registerForLostComms)
{
    mRemotePort = port;
    // The port is stored first, so a message sent as a result of registering is not discarded by
    // the zero check in SendMessage.
    if (registerForLostComms) {
        if (cNetworkConnection* table = cNetworkConnection::ExistingInstance())
            table->RegisterConnectionWithLostComms(mConnectionId);
    }
}

void cUDPConnection::SendMessage(cTWNetMessage const& message)
{
    if (mDisconnectBegun || mRemotePort == 0)
        return;
    AddMessageToTransmitQueue(message);
}

void cUDPConnection::SendMessage(UBYTE const* data, UWORD length)
{
    if (mDisconnectBegun || mRemotePort == 0)
        return;
    AddMessageToTransmitQueue(data, length);
}

void cUDPConnection::Transmit()
{
    // The lock is held until the queue is empty, so other threads that take it wait through the
    // socket writes too.
    LockTransmitQueue();
    tQueueItem item;
    while (GetNextTransmitQueueItem(item)) {
        qint64 const written = mSocket.writeDatagram(reinterpret_cast<char const*>(item.first), item.second,
                                                     mPeerAddress, mRemotePort);
        if (written != static_cast<qint64>(item.second)) {
            QAbstractSocket::SocketError const error = mSocket.error();
            if (error != QAbstractSocket::NetworkError && error != QAbstractSocket::TemporaryError)
                TRACE_ERR("Error writing datagram %ld %lu %d", static_cast<long>(written),
                          static_cast<unsigned long>(item.second), static_cast<int>(error));
        }
        // The loop owns the buffer and frees it whether or not the write succeeded: a failed
        // datagram is lost, not retried.
        delete[] item.first;
    }
    UnlockTransmitQueue();
}

void cUDPConnection::ReadPendingDatagrams()
{
    while (mSocket.hasPendingDatagrams()) {
        qint64 const size = mSocket.pendingDatagramSize();
        mDatagram.resize(size > 0 ? static_cast<int>(size) : 0);
        QHostAddress sender;
        quint16 senderPort = 0;
        qint64 const n = mSocket.readDatagram(mDatagram.data(), mDatagram.size(), &sender, &senderPort);
        if (n < 0)
            continue;
        // Addresses are compared as IPv4 numbers, so an IPv4-mapped IPv6 sender still matches. A
        // peer without an IPv4 form gets nothing through.
        if (mRemotePort == 0 || senderPort != mRemotePort || !mPeerIPv4Valid)
            continue;
        bool ok = false;
        quint32 const senderIPv4 = sender.toIPv4Address(&ok);
        if (!ok || senderIPv4 != mPeerIPv4)
            continue;
        // Every datagram carries whole frames: a frame cut off at the end of one is dropped
        // here, so that it cannot swallow the next datagram.
        ResetDeframer();
        MessageReceived(reinterpret_cast<UBYTE*>(mDatagram.data()), static_cast<unsigned int>(n));
        if (IsInsideFrame()) {
            TRACE_ERR("Incomplete frame in datagram ignored: %ld bytes, mConnectionId = %d", static_cast<long>(n),
                      mConnectionId);
            ResetDeframer();
        }
    }
}

void cUDPConnection::TWNetMessageReceived(cTWNetMessage& message)
{
    cTWNetMessage reply;
    bool replyWanted = false;
    // A message that is not accepted may still call for an answer, which is queued like any other
    // message.
    if (PrepareReceivedTWNetMessage(message, mConnectionId, reply, replyWanted))
        PostReceived(message);
    else if (replyWanted)
        SendMessage(reply);
}

void cUDPConnection::CheckDisconnectMessage(UBYTE* data, UWORD length)
{
    UtilMessageReceived(data, length);
}

void cUDPConnection::UtilMessageReceived(UBYTE* data, UWORD length)
{
    if (cNetworkConnection* table = cNetworkConnection::ExistingInstance())
        table->UtilityMessageReceived(data, length, mConnectionId);
}

void cUDPConnection::UDPDisconnect(bool immediate)
{
    if (mDisconnectBegun)
        return;
    // Set before the socket closes, so that SendMessage stops queueing first; a second call, such
    // as the destructor's, returns early.
    mDisconnectBegun = true;
    mImmediate = immediate;
    disconnect(&mSocket, &QUdpSocket::readyRead, this, &cUDPConnection::ReadPendingDatagrams);
    if (mSocket.isOpen())
        mSocket.close();
}
