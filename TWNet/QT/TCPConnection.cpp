#include "TCPConnection.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

cTCPConnection::cTCPConnection(QTcpSocket& socket, UWORD connectionId)
    : mSocket(socket), mReceiveRetry(new QTimer(this))
{
    mConnectionId = connectionId;
    SetStreamedTransmit(true);
    connect(&mSocket, &QTcpSocket::readyRead, this, &cTCPConnection::Receive);
    // What the peer sent before it went and was held back is taken before the end is told.
    connect(&mSocket, &QTcpSocket::disconnected, this, [this] {
        ReceiveFromSocket(true);
        emit TCPConnectionDisconnected();
    });
    mReceiveRetry->setSingleShot(true);
    mReceiveRetry->setTimerType(Qt::PreciseTimer);
    mReceiveRetry->setInterval(RECEIVE_RETRY_MS);
    connect(mReceiveRetry, &QTimer::timeout, this, &cTCPConnection::Receive);
    // What the socket kept of a drain has gone: direct writes may follow it.
    connect(&mSocket, &QTcpSocket::bytesWritten, this, [this] {
        if (mSocket.bytesToWrite() == 0)
            TransmitBytesWritten();
    });
    // Direct writing ends before the socket is closed, whoever closes it.
    connect(&mSocket, &QAbstractSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state != QAbstractSocket::ConnectedState)
            DisableDirectWrite();
    });
}

cTCPConnection::~cTCPConnection()
{
    DisableDirectWrite();
    disconnect(&mSocket, nullptr, this, nullptr);
}

void cTCPConnection::EnableDirectWrite()
{
    if (mSocket.state() == QAbstractSocket::ConnectedState && !mClosing && !mDisconnectBegun)
        cConnectionBaseQt::EnableDirectWrite(mSocket.socketDescriptor());
}

void cTCPConnection::SendMessage(cTWNetMessage const& message)
{
    if (mClosing)
        return;
    AddMessageToTransmitQueue(message);
}

void cTCPConnection::SendMessage(UBYTE const* data, UWORD length)
{
    if (mClosing)
        return;
    AddMessageToTransmitQueue(data, length);
}

void cTCPConnection::SendHelloMessage(UBYTE kind, quint16 udpPort)
{
    UBYTE const hello[UTIL_HELLO_LENGTH] = {kind, TWNET_PROTOCOL_VERSION, static_cast<UBYTE>(udpPort >> 8),
                                            static_cast<UBYTE>(udpPort)};
    SendMessage(hello, UTIL_HELLO_LENGTH);
}

void cTCPConnection::SendHello(quint16 udpPort)
{
    SendHelloMessage(UTIL_HELLO, udpPort);
}

void cTCPConnection::SendHelloAck(quint16 udpPort)
{
    SendHelloMessage(UTIL_HELLO_ACK, udpPort);
}

bool cTCPConnection::DrainQueue()
{
    // The queue is taken over in one step, so that senders are held up only for that
    // moment; its frames lie back to back and go to the socket in one write.
    // What is queued meanwhile brings the next Transmit, which runs after this one.
    TakeTransmitBytes(mGather);   // the emptied buffer goes back to the queue for reuse
    char const* data = reinterpret_cast<char const*>(mGather.data());
    qint64 remaining = static_cast<qint64>(mGather.size());
    while (remaining > 0) {
        qint64 const written = mSocket.write(data, remaining);
        if (written < 0)
            return false;
        data += written;
        remaining -= written;
    }
    if (mGather.capacity() > MAX_GATHER_CAPACITY)
        std::vector<UBYTE>().swap(mGather);
    return true;
}

void cTCPConnection::Transmit()
{
    if (mTransmitBlocked || !mSocket.isOpen())
        return;
    if (DrainQueue()) {
        mSocket.flush();
        if (mSocket.bytesToWrite() == 0)
            TransmitBytesWritten();
        return;
    }
    // A stream that lost a frame cannot be trusted, and the frames behind it would never be
    // sent: end the connection. The worker reports the end once.
    if (!mWriteFailed) {
        mWriteFailed = true;
        TRACE_ERR("TCP write error, closing connection: \"%s\" mConnectionId = %d",
                  mSocket.errorString().toLocal8Bit().constData(), mConnectionId);
    }
    mClosing = true;
    DisableDirectWrite();
    ClearTransmitQueue();
    emit TCPConnectionDisconnected();
}

void cTCPConnection::Receive() { ReceiveFromSocket(false); }

void cTCPConnection::ReceiveFromSocket(bool everything)
{
    // Once the disconnect has begun nothing more is taken from the peer: waiting for the BYE
    // to be written runs the socket's events, and what arrives then belongs to a connection
    // that is ending.
    if (mDisconnectBegun)
        return;
    UBYTE buffer[RECEIVE_CHUNK];
    while (!mByeReceived) {
        if (!everything && SyscallGetNumberOfMessagesInBuffer() >= RECEIVE_QUEUE_LIMIT) {
            if (mSocket.bytesAvailable() > 0 && !mReceiveRetry->isActive())
                mReceiveRetry->start();
            return;
        }
        qint64 const n = mSocket.read(reinterpret_cast<char*>(buffer), RECEIVE_CHUNK);
        if (n <= 0)
            break;
        MessageReceived(buffer, static_cast<unsigned int>(n));
    }
}

void cTCPConnection::TWNetMessageReceived(cTWNetMessage& message)
{
    cTWNetMessage reply;
    bool replyWanted = false;
    if (PrepareReceivedTWNetMessage(message, mConnectionId, reply, replyWanted))
        PostReceived(message);
    else if (replyWanted)
        SendMessage(reply);
}

void cTCPConnection::CheckDisconnectMessage(UBYTE* data, UWORD length)
{
    if (length == 3 && data[0] == 'B' && data[1] == 'Y' && data[2] == 'E') {
        FlushReceived();   // what came before the BYE is queued before the connection ends
        mByeReceived = true;
        StopDeframing();
        if (!mClosing)
            TCPDisconnect(false);
        return;
    }
    UtilMessageReceived(data, length);
}

void cTCPConnection::UtilMessageReceived(UBYTE* data, UWORD length)
{
    if (length == 0)
        return;
    UBYTE const kind = data[0];
    if (kind != UTIL_HELLO && kind != UTIL_HELLO_ACK)
        return;
    if (length != UTIL_HELLO_LENGTH) {
        TRACE_ERR("Malformed %s ignored: length %d, mConnectionId = %d", kind == UTIL_HELLO ? "HELLO" : "HELLO_ACK",
                  length, mConnectionId);
        return;
    }
    quint16 const port = static_cast<quint16>((data[2] << 8) | data[3]);
    if (kind == UTIL_HELLO_ACK) {
        if (data[1] != TWNET_PROTOCOL_VERSION) {
            TRACE_ERR("CONNECTION HELLO received with version: %d should be %d", data[1], TWNET_PROTOCOL_VERSION);
            return;
        }
        emit HelloAckReceived(port);
    } else {
        if (data[1] != TWNET_PROTOCOL_VERSION) {
            TRACE_DIAG("Connection attmepted from unit using protocol version %d, no UDP connection established",
                       data[1]);
            return;
        }
        emit HelloReceived(port);
    }
}

void cTCPConnection::TCPDisconnect(bool immediate)
{
    if (mDisconnectBegun)
        return;
    mDisconnectBegun = true;
    // Nothing may pass the BYE, nor be written after the socket is gone.
    DisableDirectWrite();
    if (immediate) {
        mClosing = true;
        if (mSocket.isOpen())
            mSocket.abort();
        emit TCPConnectionDisconnected();
        return;
    }
    if (mSocket.state() == QAbstractSocket::ConnectedState) {
        // What was handed over before the disconnect goes out ahead of the BYE.
        if (!mTransmitBlocked && !mWriteFailed) {
            DrainQueue();
        }
        QByteArray const bye = GetByeMessage();
        mSocket.write(bye);
        mSocket.waitForBytesWritten(BYE_WRITE_TIMEOUT_MS);
    }
    mClosing = true;
    emit TCPConnectionDisconnected();
}
