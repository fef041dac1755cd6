#include "UnitFirmware/Core/MIDI/SocketMIDISendReceiver.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "UnitFirmware/Core/MIDI/MIDIManager.h"
#include "UnitFirmware/Core/MIDI/TCPMidiServerThread.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QTcpSocket>

#include <cstdio>
#include <cstring>
#include <sys/socket.h>

namespace {

// Takes the message-poll lock unless the unit stops meanwhile: its holder may then be the
// thread that waits for the server's thread to end.
bool LockUnlessStopping(cTCPMidiServerThread* thread)
{
    if (thread && thread->IsStopping())
        return false;
    while (!SyscallMessagesPollTryLock(50))
        if (thread && thread->IsStopping())
            return false;
    return true;
}

void QueueTwoWayLink(char const* relayName, UWORD parameter)
{
    sParameterLinkingCommand link("MIDI Manager", parameter, relayName, parameter);
    link.Bidirect = true;
    gSystemBuilder->AddLinkCommandToList(link, true);
}

} // namespace

cSocketMIDISendReceiver::cSocketMIDISendReceiver(UBYTE index, QTcpSocket* socket, cTCPMidiServerThread* thread)
    : mIndex(index), mSocket(socket), mThread(thread)
{
    mSocket->setParent(this);
    mSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    mSocket->setReadBufferSize(SOCKET_READ_BUFFER);
    mPeer = mSocket->peerAddress().toString();
    connect(mSocket, &QTcpSocket::readyRead, this, &cSocketMIDISendReceiver::TCPReadReady);
    connect(mSocket, &QTcpSocket::stateChanged, this, &cSocketMIDISendReceiver::SocketStateChanged);
    connect(this, &cSocketMIDISendReceiver::MIDIDataToSend, this, &cSocketMIDISendReceiver::TCPSendReady,
            Qt::QueuedConnection);
    CreateMIDIManager();
    // Bytes that came with the login, or before the relay was there.
    if (mSocket->bytesAvailable() > 0)
        TCPReadReady();
}

cSocketMIDISendReceiver::~cSocketMIDISendReceiver()
{
    // The socket goes first, while this object is whole: closing, it reports its state.
    disconnect(mSocket, nullptr, this, nullptr);
    delete mSocket;
    if (!mRelay)
        return;
    if (LockUnlessStopping(mThread)) {
        delete mRelay;
        SyscallMessagesPollUnLock();
    } else {
        mThread->KeepRelayForDeletion(mRelay);
    }
    mRelay = nullptr;
}

void cSocketMIDISendReceiver::CreateMIDIManager()
{
    if (!LockUnlessStopping(mThread)) {
        mFinished = true;
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "TCP MIDI Manager %02d", int(mIndex) + 1);
    mRelay = new cMIDIManager(name, this, 2);
    if (gSystemBuilder) {
        QueueTwoWayLink(name, 4096);
        QueueTwoWayLink(name, 4097);
    }
    SyscallMessagesPollUnLock();
}

void cSocketMIDISendReceiver::TCPReadReady()
{
    if (mSocket->bytesAvailable() < 0) {
        Disconnect();
        return;
    }
    QByteArray const bytes = mSocket->readAll();
    if (bytes.isEmpty())
        return;
    int kept;
    {
        QMutexLocker lock(&mReceiveLock);
        kept = qMin(MAX_RECEIVE_BUFFER - mReceiveBuffer.size(), bytes.size());
        mReceiveBuffer.append(bytes.constData(), kept);
        mDataWaiting = !mReceiveBuffer.isEmpty();
    }
    // A flood is logged when its dropping starts and when it ends, not at every read.
    if (kept < bytes.size()) {
        if (mDroppedBytes == 0)
            TRACE_ERR("%s: MIDI bytes dropped, the unit has not taken the earlier ones", mPeer.toLatin1().constData());
        mDroppedBytes += bytes.size() - kept;
    } else if (mDroppedBytes > 0) {
        TRACE_ERR("%s: MIDI bytes taken again, %lld dropped", mPeer.toLatin1().constData(), mDroppedBytes);
        mDroppedBytes = 0;
    }
}

UWORD cSocketMIDISendReceiver::GetData(UBYTE* buffer)
{
    if (!mDataWaiting.load())
        return 0;
    QMutexLocker lock(&mReceiveLock);
    int const n = qMin(int(MAX_READ), mReceiveBuffer.size());
    std::memcpy(buffer, mReceiveBuffer.constData(), size_t(n));
    mReceiveBuffer.remove(0, n);
    mDataWaiting = !mReceiveBuffer.isEmpty();
    return UWORD(n);
}

void cSocketMIDISendReceiver::SendData(UBYTE* bytes, UWORD length)
{
    if (mFinished.load() || !bytes || length == 0)
        return;
    {
        QMutexLocker lock(&mSendLock);
        if (mSendOverflow.load())
            return;
        // One queued signal for what gathers until the server thread takes it: a signal for
        // every message would grow that thread's event queue instead.
        bool const first = mSendBuffer.isEmpty();
        if (mSendBuffer.size() + int(length) > MAX_SEND_BUFFER) {
            mSendOverflow = true;   // the server thread drops the client, and logs it
        } else {
            mSendBuffer.append(reinterpret_cast<char const*>(bytes), int(length));
            if (!first)
                return;
        }
    }
    emit MIDIDataToSend();
}

qint64 cSocketMIDISendReceiver::BytesWaitingToBeWritten() const
{
    // A TLS socket holds what it has yet to encrypt and, apart, what it has encrypted.
    auto const* tls = qobject_cast<QSslSocket const*>(mSocket);
    return mSocket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
}

void cSocketMIDISendReceiver::DropSlowReader(qint64 waiting)
{
    TRACE_ERR("%s: MIDI client dropped, it does not read what the unit sends (%lld bytes waiting)",
              mPeer.toLatin1().constData(), waiting);
    Disconnect();
    // Closing frees what the socket holds for it.
    mSocket->abort();
}

void cSocketMIDISendReceiver::TCPSendReady()
{
    QByteArray bytes;
    {
        QMutexLocker lock(&mSendLock);
        bytes.swap(mSendBuffer);
    }
    if (mFinished.load())
        return;
    // QTcpSocket::write takes every byte into its own buffer: the cap holds only when what it
    // still holds counts.
    qint64 const waiting = BytesWaitingToBeWritten();
    if (mSendOverflow.load() || waiting + bytes.size() > MAX_SEND_BUFFER) {
        DropSlowReader(waiting + bytes.size());
        return;
    }
    if (bytes.isEmpty())
        return;
    if (mSocket->write(bytes) < bytes.size())
        Disconnect();
}

void cSocketMIDISendReceiver::SocketStateChanged(QAbstractSocket::SocketState state)
{
    if (state == QAbstractSocket::UnconnectedState)
        Disconnect();
}

void cSocketMIDISendReceiver::Disconnect()
{
    if (mFinished.exchange(true))
        return;
    if (mDroppedBytes > 0) {
        TRACE_ERR("%s: %lld MIDI bytes dropped", mPeer.toLatin1().constData(), mDroppedBytes);
        mDroppedBytes = 0;
    }
    // The relay stops at once; it is ticked on the message-poll thread, so under its lock.
    if (mRelay && LockUnlessStopping(mThread)) {
        mRelay->SetPaused(true);
        SyscallMessagesPollUnLock();
    }
    TRACE_DIAG("%s Disconnected (Ext-Control)", mPeer.toLatin1().constData());
}

bool cSocketMIDISendReceiver::GetFinished()
{
    if (mFinished.load())
        return true;
    // A peer that closed a moment ago: its end of stream may not have reached the event loop
    // yet, and a write of nothing succeeds on a half-closed socket.
    qintptr const descriptor = mSocket->socketDescriptor();
    char byte;
    if (descriptor >= 0 && ::recv(int(descriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
        Disconnect();
        return true;
    }
    if (mSocket->state() != QAbstractSocket::ConnectedState || mSocket->write("", 0) < 0) {
        Disconnect();
        return true;
    }
    return false;
}
