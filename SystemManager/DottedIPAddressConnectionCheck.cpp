#include "SystemManager/DottedIPAddressConnectionCheck.h"

#include "TWNet/Core/Trace.h"
#include "TWNet/QT/ConnectionBase.h"

#include <QCoreApplication>
#include <QTcpSocket>

cDottedIPAddressConnectionCheck::cDottedIPAddressConnectionCheck(char const* host, QObject* parent)
    : QObject(parent), mHost(host ? host : "")
{
    mTimer.setParent(this);   // moves with this object
    if (parent == nullptr && QCoreApplication::instance() != nullptr)
        moveToThread(QCoreApplication::instance()->thread());
    mTimer.setSingleShot(true);
    mTimer.setInterval(TIMEOUT_MS);
    connect(&mTimer, &QTimer::timeout, this, &cDottedIPAddressConnectionCheck::TimedOut);
    connect(this, &cDottedIPAddressConnectionCheck::StartTestSignal, this, &cDottedIPAddressConnectionCheck::StartTest,
            Qt::QueuedConnection);
}

cDottedIPAddressConnectionCheck::~cDottedIPAddressConnectionCheck() { DropSocket(); }

void cDottedIPAddressConnectionCheck::RunTest() { emit StartTestSignal(); }

void cDottedIPAddressConnectionCheck::StartTest()
{
    if (mSocket != nullptr || mFinished)
        return;
    mSocket = new QTcpSocket(this);
    connect(mSocket, &QTcpSocket::connected, this, &cDottedIPAddressConnectionCheck::SocketConnected);
    connect(mSocket, &QAbstractSocket::errorOccurred, this,
            &cDottedIPAddressConnectionCheck::SocketFailed);
    mTimer.start();
    mSocket->connectToHost(QString::fromLatin1(mHost), UNIT_PORT);
}

void cDottedIPAddressConnectionCheck::SocketConnected()
{
    if (mFinished || mSocket == nullptr)
        return;
    mFinished = true;
    mTimer.stop();
    mSocket->write(cConnectionBaseQt::GetByeMessage());
    mSocket->flush();
    mSocket->disconnectFromHost();
    emit ConnectedSuccessSignal();
}

void cDottedIPAddressConnectionCheck::SocketFailed()
{
    // A refused or impossible connection is an answer already: no need to wait the time-out.
    if (mFinished || mSocket == nullptr || mSocket->state() == QAbstractSocket::ConnectedState)
        return;
    TRACE_DIAG("No connection to %s: %s", mHost.constData(), qPrintable(mSocket->errorString()));
    mFinished = true;
    mTimer.stop();
    DropSocket();
    emit ConnectionFailureSignal();
}

void cDottedIPAddressConnectionCheck::TimedOut()
{
    if (mFinished)
        return;
    mFinished = true;
    DropSocket();
    emit ConnectionFailureSignal();
}

void cDottedIPAddressConnectionCheck::DropSocket()
{
    if (mSocket == nullptr)
        return;
    QTcpSocket* socket = mSocket;
    mSocket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
