#include "TestDottedIPAddress.h"

#include "ConnectionBase.h"
#include "TWNet/Core/Trace.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpSocket>
#include <QTimer>

// ---------------------------------------------------------------------------------------
// cTestDottedIPAddressWorker

cTestDottedIPAddressWorker::cTestDottedIPAddressWorker(cTestDottedIPAddress* tester, std::string address)
    : cThreadWorker(nullptr), mTester(tester), mAddress(std::move(address))
{
    connect(this, &cTestDottedIPAddressWorker::StartSignal, this, &cTestDottedIPAddressWorker::Start);
}

cTestDottedIPAddressWorker::~cTestDottedIPAddressWorker() = default;

void cTestDottedIPAddressWorker::Start()
{
    if (mStarted || mSocket)
        return;
    mStarted = true;

    // Only an address is tried: a name would start a host lookup that this test must not make.
    QHostAddress address;
    if (!address.setAddress(QString::fromStdString(mAddress))) {
        TRACE_ERR("cTestDottedIPAddress - \"%s\" is not an IP address", mAddress.c_str());
        mTester->SetFinishedState(cTestDottedIPAddress::eFailed);
        return;
    }

    mSocket = new QTcpSocket(this);
    connect(mSocket, &QTcpSocket::connected, this, &cTestDottedIPAddressWorker::TcpPingConnected);
    connect(mSocket, &QTcpSocket::disconnected, this, &cTestDottedIPAddressWorker::TcpPingDisconnected);
    connect(mSocket, &QAbstractSocket::errorOccurred, this, &cTestDottedIPAddressWorker::AbortTcpPing);
    mSocket->connectToHost(address, UNIT_PORT, QIODevice::ReadWrite);
    QTimer::singleShot(TIME_LIMIT_MS, Qt::PreciseTimer, this, &cTestDottedIPAddressWorker::AbortTcpPing);
}

void cTestDottedIPAddressWorker::TcpPingConnected()
{
    if (!mSocket)
        return;
    mSocket->write(cConnectionBaseQt::GetByeMessage());
    mSocket->disconnectFromHost();
}

void cTestDottedIPAddressWorker::TcpPingDisconnected()
{
    // Only the first outcome counts: after an error or the time limit this is the tail of
    // a test already reported.
    if (!mSocket)
        return;
    Finish(cTestDottedIPAddress::eConnected);
}

void cTestDottedIPAddressWorker::AbortTcpPing()
{
    if (!mSocket)
        return;
    QTcpSocket* socket = mSocket;
    Finish(cTestDottedIPAddress::eFailed);
    // Stop a connection attempt that is still under way.
    socket->abort();
}

void cTestDottedIPAddressWorker::Finish(int state)
{
    mSocket = nullptr;
    mTester->SetFinishedState(static_cast<cTestDottedIPAddress::eState>(state));
}

// ---------------------------------------------------------------------------------------
// cTestDottedIPAddress

cTestDottedIPAddress::cTestDottedIPAddress(QObject* parent, std::string address) : QObject(parent)
{
    mWorker = new cTestDottedIPAddressWorker(this, std::move(address));
}

cTestDottedIPAddress::~cTestDottedIPAddress()
{
    if (mStarted) {
        // The worker is deleted on its thread as the thread ends.
        mController.Thread()->quit();
        mController.Thread()->wait();
    } else {
        delete mWorker;
    }
    mWorker = nullptr;
}

void cTestDottedIPAddress::Start()
{
    if (mStarted)
        return;
    mStarted = true;
    mController.SetThreadWorkerAndStartThread(mWorker);
    emit mWorker->StartSignal();
}

cTestDottedIPAddress::eState cTestDottedIPAddress::GetState()
{
    QMutexLocker lock(&mStateMutex);
    return mState;
}

void cTestDottedIPAddress::WaitUntilFinished()
{
    QMutexLocker lock(&mStateMutex);
    while (mState == eTesting)
        mStateSet.wait(&mStateMutex);
}

void cTestDottedIPAddress::SetFinishedState(eState state)
{
    {
        QMutexLocker lock(&mStateMutex);
        mState = state;
        mStateSet.wakeAll();
    }
    // Outside the lock, so that a directly connected listener may ask for the state.
    emit FinishedSignal();
}
