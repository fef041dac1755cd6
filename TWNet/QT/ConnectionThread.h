/*
 * Declares the two halves of a connection: workers that hold the sockets and the handshake state,
 * and controllers through which other threads reach them. Controller calls run on the caller's
 * thread and go straight into the worker, whose mutexes guard what both sides touch. Only the
 * abort request travels as a signal to the worker's thread. A client's owner calls Start, waits
 * for the attempt and then reads its result; disconnects come back as ConnectionThreadDisconnected
 * with the connection id.
 */
#pragma once
// One thread per network connection: a controller that lives on the main thread and is
// what the connection table stores, and a worker on the connection's thread that owns the
// socket, the TCP connection and its UDP companion.
#include "Common/Qt/ThreadController.h"
#include "TCPConnection.h"
#include "UDPConnection.h"

#include <QHostAddress>
#include <QMutex>
#include <QTcpSocket>
#include <QWaitCondition>
#include <string>

class cMultiUnitFinder;

// The finder whose found units name hosts for outgoing connections; null when discovery
// does not run. Set by the program that owns the finder.
void SetConnectionUnitFinder(cMultiUnitFinder* finder);
cMultiUnitFinder* ConnectionUnitFinder();

constexpr quint16 TWNET_TCP_PORT = 51321;

// Holds what both sides share: the two connections, the host name, the error state and the single
// disconnect report. Derived classes supply the handshake and must call TearDown in their own
// destructors.
class cConnectionThreadWorkerBase : public cThreadWorker
{
    Q_OBJECT
public:
    explicit cConnectionThreadWorkerBase(UWORD connectionId);
    ~cConnectionThreadWorkerBase() override;

    UWORD GetConnectionID() const { return mConnectionId; }
    // Returns a reference without locking, so it suits only moments when the name cannot change.
    // The server worker replaces its name in InitOnThread; other threads should take
    // GetHostNameCopy.
    std::string const& GetHostName() const { return mHostName; }
    std::string GetHostNameCopy();
    virtual std::string GetHostDescription();
    QHostAddress GetRemoteAddress();

    void SendNetworkMessage(cTWNetMessage const& message);
    // Writes out what the TCP connection kept back for the calling thread (held transmits).
    void FlushHeldTransmit();
    void SendNetworkDatagramMessage(cTWNetMessage const& message);
    void SendNetworkDatagramMessage(UBYTE const* data, UWORD length);

    // The Init methods take ownership of the connection; the matching Destroy methods disconnect
    // and delete it, and do nothing when there is none.
    void InitTCPConnection(cTCPConnection* connection);
    void DestroyTCPConnection(bool immediate);
    void InitUDPConnection(cUDPConnection* connection);
    void DestroyUDPConnection(bool immediate);

    bool GetHasLostComms();
    void SetHasLostComms(bool lost);
    bool GetRegisterForLostComms();
    void DontRegisterForLostComms();
    bool WasSocketErrorReported();
    QAbstractSocket::SocketError GetSocketError();
    // The UDP port the companion bound, and the peer's UDP port it sends to; 0 while unknown.
    quint16 GetLocalUDPPort();
    quint16 GetRemoteUDPPort();

signals:
    void ConnectionThreadDisconnected(UWORD ConnectionID);
    void CallDisconnectedSignal();

public slots:
    void CallDisconnectedSlot();

protected:
    void SetHostName(std::string const& name);
    // With reported true, WasSocketErrorReported answers true from then on.
    void SetSocketError(QAbstractSocket::SocketError error, bool reported);
    // Shared tear-down of both flavours, run by their destructors on the worker's thread.
    void TearDown(bool logDisconnect);

    UWORD const mConnectionId;
    // Used on the worker's thread only, hence without a mutex.
    bool mDisconnectedReported = false;

    // Never hold another of these mutexes while taking this one.
    QMutex mLostCommsMutex;
    bool mHasLostComms = false;
    QMutex mRegisterMutex;
    bool mRegisterForLostComms = true;
    QMutex mHostNameMutex;
    std::string mHostName;
    // Guards the pointer and the life of the object behind it. The worker's own thread may read
    // the pointer without it, because creation and destruction happen there.
    QMutex mTCPMutex;
    cTCPConnection* mTCPConnection = nullptr;
    QMutex mUDPMutex;
    cUDPConnection* mUDPConnection = nullptr;
    QMutex mSocketErrorMutex;
    bool mSocketErrorReported = false;
    QAbstractSocket::SocketError mSocketError = QAbstractSocket::UnknownSocketError;
    // Makes TearDown run once, although both the derived and the base destructor call it.
    bool mTornDown = false;
};

// The dialling side. An attempt ends exactly once for its waiters: connected, failed, unresolved,
// aborted or destroyed.
class cClientConnectionThreadWorker : public cConnectionThreadWorkerBase
{
    Q_OBJECT
public:
    cClientConnectionThreadWorker(UWORD connectionId, std::string const& hostName);
    ~cClientConnectionThreadWorker() override;

    bool ResolveHostName(QHostAddress& address);
    // Blocks until the attempt has an outcome.
    void WaitForSocketAttemptingConnection();
    // Stays true after the connection drops; it tells that the attempt succeeded, not that the
    // link is still up.
    bool IsSocketConnected();
    int GetSocketErrorValue();
    // False also before the lookup has run, so read it after waiting for the attempt.
    bool DidHostNameResolve();

signals:
    void AbortPendingConnectionAttemptRequested();

public slots:
    void InitOnThread() override;
    void AbortPendingConnectionAttempt();
    void TCPSocketConnected();
    void TCPSocketError(QAbstractSocket::SocketError error);
    void RemoteUDPPortReceived(quint16 port);

private:
    void FinishAttempt();

    QTcpSocket* mSocket = nullptr;
    // Guards the finished flag, the socket error value and the resolved flag, which waiters read
    // together.
    QMutex mAttemptMutex;
    QWaitCondition mAttemptCondition;
    bool mFinishedAttempting = false;
    QMutex mConnectedMutex;
    bool mSocketConnected = false;
    // Lies outside the SocketError values, which start at -1, so it means that no socket error has
    // occurred.
    int mSocketErrorValue = -2;
    bool mHostNameResolved = false;
};

// The accepting side, started from a descriptor that is already connected. Its UDP companion
// appears only with the first HELLO; a later one is logged and ignored.
class cServerConnectionThreadWorker : public cConnectionThreadWorkerBase
{
    Q_OBJECT
public:
    cServerConnectionThreadWorker(UWORD connectionId, qintptr socketDescriptor);
    ~cServerConnectionThreadWorker() override;

    std::string GetHostDescription() override;

public slots:
    void InitOnThread() override;
    void RemoteUDPPortReceived(quint16 port);
    void TCPSocketError(QAbstractSocket::SocketError error);

private:
    qintptr mSocketDescriptor;
    QMutex mPeerAddressMutex;
    std::string mPeerAddress;
    QTcpSocket* mSocket = nullptr;
};

// Keeps the worker's lifetime tied to the thread: Start may be called repeatedly but acts once,
// and destruction blocks until a started thread has ended. Destroy it from a thread other than the
// worker's.
class cConnectionThreadControllerBase : public cThreadController
{
    Q_OBJECT
public:
    ~cConnectionThreadControllerBase() override;

    void Start();
    void Quit();
    void Wait();

    UWORD GetConnectionID() const { return mConnectionId; }
    std::string const& GetHostName() const { return mWorker->GetHostName(); }
    std::string GetHostNameCopy() { return mWorker->GetHostNameCopy(); }
    std::string GetHostDescription() { return mWorker->GetHostDescription(); }
    QHostAddress GetRemoteAddress() { return mWorker->GetRemoteAddress(); }

    void SendNetworkMessage(cTWNetMessage const& message) { mWorker->SendNetworkMessage(message); }
    void FlushHeldTransmit() { mWorker->FlushHeldTransmit(); }
    void SendNetworkDatagramMessage(cTWNetMessage const& message) { mWorker->SendNetworkDatagramMessage(message); }
    void SendNetworkDatagramMessage(UBYTE const* data, UWORD length)
    {
        mWorker->SendNetworkDatagramMessage(data, length);
    }

    void DontRegisterForLostComms() { mWorker->DontRegisterForLostComms(); }
    void SetHasLostComms(bool lost) { mWorker->SetHasLostComms(lost); }
    bool GetHasLostComms() { return mWorker->GetHasLostComms(); }
    bool WasSocketErrorReported() { return mWorker->WasSocketErrorReported(); }
    QAbstractSocket::SocketError GetSocketError() { return mWorker->GetSocketError(); }
    quint16 GetLocalUDPPort() { return mWorker->GetLocalUDPPort(); }
    quint16 GetRemoteUDPPort() { return mWorker->GetRemoteUDPPort(); }

signals:
    void ConnectionThreadDisconnected(UWORD ConnectionID);

protected:
    cConnectionThreadControllerBase(QThread::Priority priority, cConnectionThreadWorkerBase* worker);

    cConnectionThreadWorkerBase* mWorker;
    // A copy, so the id can be read without going through the worker.
    UWORD const mConnectionId;
    // Also decides who deletes the worker: the controller's destructor while false, the thread's
    // own shutdown once true.
    bool mStarted = false;
};

class cClientConnectionThreadController : public cConnectionThreadControllerBase
{
    Q_OBJECT
public:
    cClientConnectionThreadController(UWORD connectionId, std::string const& hostName);

    bool IsSocketConnected() { return ClientWorker()->IsSocketConnected(); }
    void WaitForSocketAttemptingConnection() { ClientWorker()->WaitForSocketAttemptingConnection(); }
    int GetSocketErrorValue() { return ClientWorker()->GetSocketErrorValue(); }
    bool DidHostNameResolve() { return ClientWorker()->DidHostNameResolve(); }
    void AbortPendingConnectionAttempt();

private:
    // The cast holds because the constructor always passes a client worker to the base.
    cClientConnectionThreadWorker* ClientWorker() { return static_cast<cClientConnectionThreadWorker*>(mWorker); }
};

class cServerConnectionThreadController : public cConnectionThreadControllerBase
{
    Q_OBJECT
public:
    cServerConnectionThreadController(UWORD connectionId, qintptr socketDescriptor);
};
