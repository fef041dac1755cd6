/*
 * Runs one TCP connection and its UDP companion on a thread of their own, for both the dialling
 * and the accepting side. The dialling worker resolves a host, connects and sends HELLO with its
 * UDP port; the accepting worker adopts a socket descriptor, builds its companion when HELLO
 * arrives and answers HELLO_ACK with its own port. Senders come in from other threads, so each
 * connection is published, used by them and destroyed under its own mutex. An outcome can only
 * come after Start, and the controller's destructor ends the thread of a started worker.
 */
#include "ConnectionThread.h"

#include "NetworkConnection.h"
#include "TWNet/Core/Trace.h"
#include "UnitFinder.h"

#include <QAtomicPointer>
#include <QCoreApplication>

namespace {
QAtomicPointer<cMultiUnitFinder> gConnectionUnitFinder;
}

void SetConnectionUnitFinder(cMultiUnitFinder* finder)
{
    // The release store pairs with the acquire load in ConnectionUnitFinder: a thread that sees
    // the pointer also sees the finished finder behind it. The pointer is borrowed, so the finder
    // must outlive lookups that have already loaded it.
    gConnectionUnitFinder.storeRelease(finder);
}

cMultiUnitFinder* ConnectionUnitFinder()
{
    return gConnectionUnitFinder.loadAcquire();
}

// ---------------------------------------------------------------------------------------

cConnectionThreadWorkerBase::cConnectionThreadWorkerBase(UWORD connectionId) : mConnectionId(connectionId)
{
    // Queued even within one thread, so that the emitting code, such as InitOnThread or an error
    // slot, returns before the disconnect is reported from the event loop.
    connect(this, &cConnectionThreadWorkerBase::CallDisconnectedSignal, this,
            &cConnectionThreadWorkerBase::CallDisconnectedSlot, Qt::QueuedConnection);
}

cConnectionThreadWorkerBase::~cConnectionThreadWorkerBase()
{
    // Does nothing after a derived destructor has torn down. Those call TearDown themselves
    // because GetHostDescription is virtual and would resolve to the base version by the time this
    // destructor runs.
    TearDown(false);
}

void cConnectionThreadWorkerBase::TearDown(bool logDisconnect)
{
    if (mTornDown)
        return;
    mTornDown = true;
    // Read before the connection mutexes are taken, since the lost-comms mutex must be taken
    // alone.
    bool const immediate = GetHasLostComms();
    // Both connections go before the QTcpSocket that the TCP connection was built on: the socket
    // is a child of the worker and lives until the QObject destructor.
    DestroyTCPConnection(immediate);
    DestroyUDPConnection(immediate);
    if (logDisconnect)
        TRACE_DIAG("%s Disconnected (TWNet)", GetHostDescription().c_str());
}

std::string cConnectionThreadWorkerBase::GetHostNameCopy()
{
    QMutexLocker lock(&mHostNameMutex);
    return mHostName;
}

void cConnectionThreadWorkerBase::SetHostName(std::string const& name)
{
    QMutexLocker lock(&mHostNameMutex);
    mHostName = name;
}

std::string cConnectionThreadWorkerBase::GetHostDescription()
{
    return GetHostNameCopy();
}

QHostAddress cConnectionThreadWorkerBase::GetRemoteAddress()
{
    QMutexLocker lock(&mTCPMutex);
    if (!mTCPConnection)
        return QHostAddress();
    return mTCPConnection->Socket().peerAddress();
}

// Holding the mutex for the whole call keeps DestroyTCPConnection from deleting the connection
// under a sender on another thread. A message sent before the connection exists or after its
// tear-down is dropped without notice.
void cConnectionThreadWorkerBase::SendNetworkMessage(cTWNetMessage const& message)
{
    QMutexLocker lock(&mTCPMutex);
    if (mTCPConnection)
        mTCPConnection->SendMessage(message);
}

void cConnectionThreadWorkerBase::FlushHeldTransmit()
{
    QMutexLocker lock(&mTCPMutex);
    if (mTCPConnection)
        mTCPConnection->FlushHeldTransmit();
}

void cConnectionThreadWorkerBase::SendNetworkDatagramMessage(cTWNetMessage const& message)
{
    QMutexLocker lock(&mUDPMutex);
    if (mUDPConnection)
        mUDPConnection->SendMessage(message);
}

void cConnectionThreadWorkerBase::SendNetworkDatagramMessage(UBYTE const* data, UWORD length)
{
    QMutexLocker lock(&mUDPMutex);
    if (mUDPConnection)
        mUDPConnection->SendMessage(data, length);
}

quint16 cConnectionThreadWorkerBase::GetLocalUDPPort()
{
    QMutexLocker lock(&mUDPMutex);
    return mUDPConnection ? mUDPConnection->GetLocalPortNumber() : 0;
}

quint16 cConnectionThreadWorkerBase::GetRemoteUDPPort()
{
    QMutexLocker lock(&mUDPMutex);
    return mUDPConnection ? mUDPConnection->GetRemotePortNumber() : 0;
}

// Takes ownership and opens the connection to senders on other threads, so it must be set up
// before it is passed in.
void cConnectionThreadWorkerBase::InitTCPConnection(cTCPConnection* connection)
{
    QMutexLocker lock(&mTCPMutex);
    mTCPConnection = connection;
    connect(connection, &cTCPConnection::TCPConnectionDisconnected, this,
            &cConnectionThreadWorkerBase::CallDisconnectedSlot, Qt::QueuedConnection);
}

void cConnectionThreadWorkerBase::DestroyTCPConnection(bool immediate)
{
    QMutexLocker lock(&mTCPMutex);
    if (!mTCPConnection)
        return;
    // The mutex stays held while the disconnect runs, and socket signals can reach this thread
    // meanwhile. Slots called that way must not lock mTCPMutex: it is not recursive, so the thread
    // would block on itself. Other senders wait and then find null.
    mTCPConnection->TCPDisconnect(immediate);
    delete mTCPConnection;
    mTCPConnection = nullptr;
}

void cConnectionThreadWorkerBase::InitUDPConnection(cUDPConnection* connection)
{
    QMutexLocker lock(&mUDPMutex);
    mUDPConnection = connection;
}

void cConnectionThreadWorkerBase::DestroyUDPConnection(bool immediate)
{
    QMutexLocker lock(&mUDPMutex);
    if (!mUDPConnection)
        return;
    mUDPConnection->UDPDisconnect(immediate);
    delete mUDPConnection;
    mUDPConnection = nullptr;
}

bool cConnectionThreadWorkerBase::GetHasLostComms()
{
    QMutexLocker lock(&mLostCommsMutex);
    return mHasLostComms;
}

void cConnectionThreadWorkerBase::SetHasLostComms(bool lost)
{
    QMutexLocker lock(&mLostCommsMutex);
    mHasLostComms = lost;
}

bool cConnectionThreadWorkerBase::GetRegisterForLostComms()
{
    QMutexLocker lock(&mRegisterMutex);
    return mRegisterForLostComms;
}

// One-way. The flag is read when the peer's UDP port arrives, so the call must come before that.
void cConnectionThreadWorkerBase::DontRegisterForLostComms()
{
    QMutexLocker lock(&mRegisterMutex);
    mRegisterForLostComms = false;
}

bool cConnectionThreadWorkerBase::WasSocketErrorReported()
{
    QMutexLocker lock(&mSocketErrorMutex);
    return mSocketErrorReported;
}

QAbstractSocket::SocketError cConnectionThreadWorkerBase::GetSocketError()
{
    QMutexLocker lock(&mSocketErrorMutex);
    return mSocketError;
}

// The error value is replaced on each call, but the reported flag only ever goes up: passing false
// stores the error and leaves an earlier report standing.
void cConnectionThreadWorkerBase::SetSocketError(QAbstractSocket::SocketError error, bool reported)
{
    QMutexLocker lock(&mSocketErrorMutex);
    mSocketError = error;
    if (reported)
        mSocketErrorReported = true;
}

void cConnectionThreadWorkerBase::CallDisconnectedSlot()
{
    // A lost connection can arrive both through TCPConnectionDisconnected and through
    // CallDisconnectedSignal; the flag lets one report through. Both links are queued to the
    // worker's thread, so it needs no mutex.
    if (mDisconnectedReported)
        return;
    mDisconnectedReported = true;
    emit ConnectionThreadDisconnected(mConnectionId);
}

// ---------------------------------------------------------------------------------------

cClientConnectionThreadWorker::cClientConnectionThreadWorker(UWORD connectionId, std::string const& hostName)
    : cConnectionThreadWorkerBase(connectionId)
{
    mHostName = hostName;
    // The abort must run on the worker's thread because it touches the socket. The default
    // connection type queues the call when the signal is emitted from another thread.
    connect(this, &cClientConnectionThreadWorker::AbortPendingConnectionAttemptRequested, this,
            &cClientConnectionThreadWorker::AbortPendingConnectionAttempt);
}

cClientConnectionThreadWorker::~cClientConnectionThreadWorker()
{
    // Releases threads still waiting for an outcome when the worker goes away before one was
    // reached.
    FinishAttempt();
    TearDown(IsSocketConnected());
}

void cClientConnectionThreadWorker::FinishAttempt()
{
    QMutexLocker lock(&mAttemptMutex);
    mFinishedAttempting = true;
    mAttemptCondition.wakeAll();
}

void cClientConnectionThreadWorker::WaitForSocketAttemptingConnection()
{
    QMutexLocker lock(&mAttemptMutex);
    // The loop guards against spurious wake-ups, and an attempt that is already over returns at
    // once. Never wait on the worker's own thread: the events that end the attempt are handled
    // there.
    while (!mFinishedAttempting)
        mAttemptCondition.wait(&mAttemptMutex);
}

bool cClientConnectionThreadWorker::IsSocketConnected()
{
    QMutexLocker lock(&mConnectedMutex);
    return mSocketConnected;
}

int cClientConnectionThreadWorker::GetSocketErrorValue()
{
    QMutexLocker lock(&mAttemptMutex);
    return mSocketErrorValue;
}

bool cClientConnectionThreadWorker::DidHostNameResolve()
{
    QMutexLocker lock(&mAttemptMutex);
    return mHostNameResolved;
}

// Knows two sources only, a dotted IPv4 address and the units the finder has seen; no DNS query is
// made. On false the address is left untouched.
bool cClientConnectionThreadWorker::ResolveHostName(QHostAddress& address)
{
    QString const host = QString::fromStdString(GetHostNameCopy());
    // Exactly three dots are required, so "10.1" is looked up as a unit name and never parsed. A
    // name such as "a.b.c.d" fails the parse and falls through to the finder as well.
    if (host.count('.') == 3) {
        QHostAddress candidate;
        if (candidate.setAddress(host)) {
            address = candidate;
            return true;
        }
    }
    if (cMultiUnitFinder* finder = ConnectionUnitFinder()) {
        for (sUnit const& unit : finder->GetFoundUnits()) {
            if (unit.Name == host) {
                bool ok = false;
                quint32 const ipv4 = unit.Address.toIPv4Address(&ok);
                address = ok ? QHostAddress(ipv4) : unit.Address;
                return true;
            }
        }
    }
    return false;
}

void cClientConnectionThreadWorker::InitOnThread()
{
    // Created here and not in the constructor, so that the socket belongs to the connection's
    // thread. Its signals are connected before the attempt starts, so no outcome can be missed.
    mSocket = new QTcpSocket(this);
    connect(mSocket, &QTcpSocket::connected, this, &cClientConnectionThreadWorker::TCPSocketConnected);
    connect(mSocket, &QAbstractSocket::errorOccurred, this,
            &cClientConnectionThreadWorker::TCPSocketError);
    QHostAddress address;
    bool const resolved = ResolveHostName(address);
    {
        QMutexLocker lock(&mAttemptMutex);
        mHostNameResolved = resolved;
    }
    // No socket error is recorded in this case: the waiter sees DidHostNameResolve false and the
    // error value still at -2.
    if (!resolved) {
        FinishAttempt();
        return;
    }
    mSocket->connectToHost(address, TWNET_TCP_PORT, QIODevice::ReadWrite);
}

void cClientConnectionThreadWorker::TCPSocketConnected()
{
    if (WasSocketErrorReported())
        return;
    {
        // Set before FinishAttempt, so that a released waiter already reads true.
        QMutexLocker lock(&mConnectedMutex);
        mSocketConnected = true;
    }
    TRACE_DIAG("%s", ("Connection made to " + GetHostDescription() + " (TWNet)").c_str());
    // Switches off Nagle's algorithm, which would otherwise hold small frames back to merge them.
    mSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    cTCPConnection* tcp = new cTCPConnection(*mSocket, mConnectionId);
    tcp->EnableDirectWrite();
    InitTCPConnection(tcp);
    connect(tcp, &cTCPConnection::HelloAckReceived, this, &cClientConnectionThreadWorker::RemoteUDPPortReceived,
            Qt::DirectConnection);
    // Comes after InitTCPConnection, so a caller released here can send at once without its
    // message being dropped.
    FinishAttempt();
    // The companion must exist before HELLO, which carries the port it bound. The accepting side
    // passes a fixed port where 0 stands here, so the actual number is read back from the
    // companion.
    cUDPConnection* udp = new cUDPConnection(mConnectionId, mSocket->peerAddress(), 0);
    InitUDPConnection(udp);
    QMutexLocker lock(&mTCPMutex);
    if (mTCPConnection)
        mTCPConnection->SendHello(udp->GetLocalPortNumber());
}

void cClientConnectionThreadWorker::TCPSocketError(QAbstractSocket::SocketError error)
{
    TRACE_DIAG("TCP Connection Failed: \"%s\" -- \"%s\"", mSocket->errorString().toLocal8Bit().constData(),
               GetHostNameCopy().c_str());
    {
        QMutexLocker lock(&mAttemptMutex);
        // Stored before FinishAttempt for the same reason as the connected flag: the waiter reads
        // it as soon as it wakes.
        mSocketErrorValue = static_cast<int>(error);
    }
    SetSocketError(error, true);
    FinishAttempt();
    // Before a connection was made the waiter learns of the failure itself; only a connection that
    // was up is reported as disconnected.
    if (IsSocketConnected())
        emit CallDisconnectedSignal();
}

void cClientConnectionThreadWorker::RemoteUDPPortReceived(quint16 port)
{
    // The companion is created and destroyed on this thread only, so it is read here
    // without the UDP mutex (registering takes the lost-comms mutex, which must be taken alone).
    bool const registerForLostComms = GetRegisterForLostComms();
    if (mUDPConnection)
        mUDPConnection->SetRemotePortNumber(port, registerForLostComms);
}

void cClientConnectionThreadWorker::AbortPendingConnectionAttempt()
{
    {
        // An attempt that already has an outcome is left alone, so a late abort does not cut a
        // working connection. The lock ends with this block because FinishAttempt takes the same
        // mutex.
        QMutexLocker lock(&mAttemptMutex);
        if (mFinishedAttempting)
            return;
    }
    if (mSocket)
        mSocket->abort();
    FinishAttempt();
}

// ---------------------------------------------------------------------------------------

cServerConnectionThreadWorker::cServerConnectionThreadWorker(UWORD connectionId, qintptr socketDescriptor)
    : cConnectionThreadWorkerBase(connectionId), mSocketDescriptor(socketDescriptor)
{
    // Stands in until InitOnThread replaces it with the peer's address.
    mHostName = "ServerSide";
}

cServerConnectionThreadWorker::~cServerConnectionThreadWorker()
{
    TearDown(true);
}

std::string cServerConnectionThreadWorker::GetHostDescription()
{
    QMutexLocker lock(&mPeerAddressMutex);
    return mPeerAddress + " - Server Side";
}

void cServerConnectionThreadWorker::InitOnThread()
{
    mSocket = new QTcpSocket(this);
    // On failure there is no TCP connection, so sends are dropped, and the queued signal still
    // tells the table that this connection is gone.
    if (!mSocket->setSocketDescriptor(mSocketDescriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite)) {
        SetSocketError(mSocket->error(), true);
        emit CallDisconnectedSignal();
        return;
    }
    connect(mSocket, &QAbstractSocket::errorOccurred, this,
            &cServerConnectionThreadWorker::TCPSocketError);
    std::string const peer = mSocket->peerAddress().toString().toStdString();
    SetHostName(peer);
    mSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    {
        QMutexLocker lock(&mPeerAddressMutex);
        mPeerAddress = peer;
    }
    TRACE_DIAG("%s", ("Connection made from " + GetHostDescription() + " (TWNet)").c_str());
    cTCPConnection* tcp = new cTCPConnection(*mSocket, mConnectionId);
    tcp->EnableDirectWrite();
    InitTCPConnection(tcp);
    connect(tcp, &cTCPConnection::HelloReceived, this, &cServerConnectionThreadWorker::RemoteUDPPortReceived,
            Qt::DirectConnection);
}

void cServerConnectionThreadWorker::RemoteUDPPortReceived(quint16 port)
{
    if (mUDPConnection) {
        TRACE_ERR("Second HELLO ignored, ConnectionId %d", mConnectionId);
        return;
    }
    // Each connection id gets its own local port, the base plus the id: id 5 binds base + 5. The
    // sum is cut to 16 bits.
    cUDPConnection* udp = new cUDPConnection(mConnectionId, mSocket->peerAddress(),
                             static_cast<quint16>(cUDPConnection::SERVER_UDP_PORT_BASE + mConnectionId));
    InitUDPConnection(udp);
    // The peer's port is set before HELLO_ACK leaves, so the companion knows where to send by the
    // time the client learns its port.
    udp->SetRemotePortNumber(port, GetRegisterForLostComms());
    // On this thread the TCP connection is read without the TCP mutex: it is created and
    // destroyed here only, and the destroying code holds that mutex while it waits.
    if (mTCPConnection)
        mTCPConnection->SendHelloAck(udp->GetLocalPortNumber());
}

void cServerConnectionThreadWorker::TCPSocketError(QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::TemporaryError)
        return;
    // Kept without marking it as reported, so WasSocketErrorReported stays false. The disconnect
    // itself is reported through TCPConnectionDisconnected, not from here.
    SetSocketError(error, false);
    // Own thread: no TCP mutex (see RemoteUDPPortReceived); errors also arrive while the
    // tear-down waits for its BYE to be written.
    if (mTCPConnection)
        mTCPConnection->SetTransmitBlocked(true);
}

// ---------------------------------------------------------------------------------------

cConnectionThreadControllerBase::cConnectionThreadControllerBase(QThread::Priority priority,
                                                                 cConnectionThreadWorkerBase* worker)
    : cThreadController(priority), mWorker(worker), mConnectionId(worker->GetConnectionID())
{
    // Relayed on the worker's thread; the table's own connection decides how it is delivered.
    connect(mWorker, &cConnectionThreadWorkerBase::ConnectionThreadDisconnected, this,
            &cConnectionThreadControllerBase::ConnectionThreadDisconnected, Qt::DirectConnection);
}

cConnectionThreadControllerBase::~cConnectionThreadControllerBase()
{
    // Without Start there is no thread to tear the worker down, so it is deleted here. A started
    // worker is left to its own thread, which is asked to stop and then waited for.
    if (!mStarted) {
        delete mWorker;
        mWorker = nullptr;
        return;
    }
    Quit();
    Wait();
}

void cConnectionThreadControllerBase::Start()
{
    if (mStarted)
        return;
    mStarted = true;
    SetThreadWorkerAndStartThread(mWorker);
}

void cConnectionThreadControllerBase::Quit()
{
    // Only asks the event loop to end; Wait must follow before the thread can be taken as
    // finished.
    Thread()->quit();
}

void cConnectionThreadControllerBase::Wait()
{
    Thread()->wait();
}

cClientConnectionThreadController::cClientConnectionThreadController(UWORD connectionId, std::string const& hostName)
    : cConnectionThreadControllerBase(QThread::LowPriority, new cClientConnectionThreadWorker(connectionId, hostName))
{
}

void cClientConnectionThreadController::AbortPendingConnectionAttempt()
{
    // Returns before the abort has happened; WaitForSocketAttemptingConnection tells when the
    // attempt is over.
    emit ClientWorker()->AbortPendingConnectionAttemptRequested();
}

cServerConnectionThreadController::cServerConnectionThreadController(UWORD connectionId, qintptr socketDescriptor)
    : cConnectionThreadControllerBase(QThread::NormalPriority,
                                      new cServerConnectionThreadWorker(connectionId, socketDescriptor))
{
}
