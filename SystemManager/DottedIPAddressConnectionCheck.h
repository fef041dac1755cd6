#pragma once
// The reachability test of a unit given by a dotted address: a TCP connection to the unit
// port of the host, closed again at once with the protocol's BYE. It answers once, through
// ConnectedSuccessSignal when the connection was made, or ConnectionFailureSignal when it was
// refused, could not be made, or was not made within the time-out. The socket lives on the
// application's main thread; RunTest starts the test through a queued signal.
#include <QByteArray>
#include <QObject>
#include <QTimer>

class QTcpSocket;

class cDottedIPAddressConnectionCheck : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 UNIT_PORT = 51321;
    static constexpr int TIMEOUT_MS = 4000;

    cDottedIPAddressConnectionCheck(char const* host, QObject* parent = nullptr);
    ~cDottedIPAddressConnectionCheck() override;

    void RunTest();
    QByteArray Host() const { return mHost; }
    // True once the answer has been given.
    bool Finished() const { return mFinished; }

signals:
    void ConnectedSuccessSignal();
    void ConnectionFailureSignal();
    void StartTestSignal();

private slots:
    void StartTest();
    void SocketConnected();
    void SocketFailed();
    void TimedOut();

private:
    void DropSocket();

    QByteArray mHost;
    QTcpSocket* mSocket = nullptr;
    QTimer mTimer;
    bool mFinished = false;
};
