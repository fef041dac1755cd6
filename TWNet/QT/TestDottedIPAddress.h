#pragma once
// Asks whether anything answers at a dotted address as a unit would: opens a TCP connection
// to the unit port, says BYE at once and closes. The socket work runs on a thread of the
// tester's own; callers block until the answer is in or poll its state.
#include "Common/Qt/ThreadController.h"

#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <string>

class QTcpSocket;
class cTestDottedIPAddress;

class cTestDottedIPAddressWorker : public cThreadWorker
{
    Q_OBJECT
public:
    static constexpr quint16 UNIT_PORT = 51321;
    static constexpr int TIME_LIMIT_MS = 4000;

    cTestDottedIPAddressWorker(cTestDottedIPAddress* tester, std::string address);
    ~cTestDottedIPAddressWorker() override;

signals:
    void StartSignal();

public slots:
    void Start();
    void TcpPingConnected();
    void TcpPingDisconnected();
    void AbortTcpPing();

private:
    // Reports the outcome once and forgets the socket.
    void Finish(int state);

    cTestDottedIPAddress* mTester;
    std::string mAddress;
    QTcpSocket* mSocket = nullptr;
    bool mStarted = false;
};

class cTestDottedIPAddress : public QObject
{
    Q_OBJECT
public:
    enum eState {
        eTesting = 0,     // also before Start
        eConnected = 1,   // the connection was made and closed again
        eFailed = 2,      // refused, unreachable, not an address, or no answer in time
    };

    cTestDottedIPAddress(QObject* parent, std::string address);
    // Quits the thread and waits for it; the worker and its socket go with it.
    ~cTestDottedIPAddress() override;

    void Start();
    eState GetState();
    // Blocks until the state is no longer eTesting; at once when it already is. Call only
    // after Start.
    void WaitUntilFinished();
    void SetFinishedState(eState state);

signals:
    void FinishedSignal();

private:
    QMutex mStateMutex;
    QWaitCondition mStateSet;
    eState mState = eTesting;
    cTestDottedIPAddressWorker* mWorker = nullptr;
    bool mStarted = false;
    // Last, so that the thread has ended before anything above is destroyed.
    cThreadController mController{QThread::InheritPriority};
};
