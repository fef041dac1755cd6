/*
 * One object gives one answer: RunTest queues Start, which opens the socket and starts the timer,
 * and the first of connection, error or time-out sets mFinished, after which the others do
 * nothing. mSocket is non-null only while a socket is in use, and together with mFinished it
 * blocks a second Start. Deleting the object before the answer drops the socket without a signal.
 */
#include "SystemManager/DottedIPAddressConnectionCheck.h"

#include "TWNet/Core/Trace.h"
#include "TWNet/QT/ConnectionBase.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <cstring>

cDottedIPAddressConnectionCheck::cDottedIPAddressConnectionCheck(char const* address, QObject* parent)
    : cQObjectCppOwned(parent)
{
    std::memset(mAddress, 0, sizeof mAddress);
    // At most 15 characters go into zeroed memory, so a terminator remains; the longest dotted
    // IPv4 text just fits. A null address leaves the text empty.
    if (address)
        std::strncpy(mAddress, address, sizeof mAddress - 1);
    mTimer.setParent(this);   // moves with this object
    // Qt refuses to move an object that has a parent, so only a parentless one changes thread.
    if (parent == nullptr && QCoreApplication::instance() != nullptr)
        moveToThread(QCoreApplication::instance()->thread());
    mTimer.setSingleShot(true);
    mTimer.setInterval(TIMEOUT_MS);
    connect(&mTimer, &QTimer::timeout, this, &cDottedIPAddressConnectionCheck::AbortTcpPing);
    // Queued, so Start runs in this object's thread even when RunTest is called from another; the
    // timer can be started only there.
    connect(this, &cDottedIPAddressConnectionCheck::StartSignal, this, &cDottedIPAddressConnectionCheck::Start,
            Qt::QueuedConnection);
}

cDottedIPAddressConnectionCheck::~cDottedIPAddressConnectionCheck() { DropSocket(); }

void cDottedIPAddressConnectionCheck::RunTest() { emit StartSignal(); }

void cDottedIPAddressConnectionCheck::Start()
{
    if (mSocket != nullptr || mFinished)
        return;
    mSocket = new QTcpSocket(this);
    connect(mSocket, &QTcpSocket::connected, this, &cDottedIPAddressConnectionCheck::TcpPingConnected);
    connect(mSocket, &QTcpSocket::disconnected, this, &cDottedIPAddressConnectionCheck::TcpPingDisconnected);
    connect(mSocket, &QAbstractSocket::errorOccurred, this, &cDottedIPAddressConnectionCheck::TcpPingFailed);
    mTimer.start();
    mSocket->connectToHost(QString::fromLatin1(mAddress), UNIT_PORT);
}

void cDottedIPAddressConnectionCheck::TcpPingConnected()
{
    if (mFinished || mSocket == nullptr)
        return;
    // Set before disconnectFromHost, which can bring TcpPingDisconnected and clear mSocket within
    // the call; the socket is not touched after it.
    mFinished = true;
    mSucceeded = true;
    mTimer.stop();
    mSocket->write(cConnectionBaseQt::GetByeMessage());
    mSocket->flush();
    mSocket->disconnectFromHost();
    emit ConnectedSuccessSignal();
}

void cDottedIPAddressConnectionCheck::TcpPingDisconnected()
{
    if (mSocket == nullptr)
        return;
    QTcpSocket* socket = mSocket;
    mSocket = nullptr;
    socket->disconnect(this);
    socket->deleteLater();
    mFinished = true;
}

void cDottedIPAddressConnectionCheck::TcpPingFailed()
{
    // A refused or impossible connection is an answer already: no need to wait the time-out.
    if (mFinished || mSocket == nullptr || mSocket->state() == QAbstractSocket::ConnectedState)
        return;
    TRACE_DIAG("No connection to %s: %s", mAddress, qPrintable(mSocket->errorString()));
    AbortTcpPing();
}

void cDottedIPAddressConnectionCheck::AbortTcpPing()
{
    // After a success the answer is given: the time-out does nothing.
    if (mFinished)
        return;
    mTimer.stop();
    DropSocket();
    mFinished = true;
    emit ConnectionFailureSignal();
}

void cDottedIPAddressConnectionCheck::DropSocket()
{
    if (mSocket == nullptr)
        return;
    QTcpSocket* socket = mSocket;
    mSocket = nullptr;
    // Disconnected before abort, which on a connected socket would otherwise bring
    // TcpPingDisconnected. Deletion waits for the event loop because this can run inside the
    // socket's own error signal.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
