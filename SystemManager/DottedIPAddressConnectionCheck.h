#pragma once
// The reachability test of a unit given by a dotted address: a TCP connection to the unit
// port of the host, closed again at once with the protocol's BYE. It answers once, through
// ConnectedSuccessSignal when the connection was made, or ConnectionFailureSignal when it was
// refused, could not be made, or was not made within the time-out. Everything runs on the
// application's main thread (the object moves itself there); RunTest starts the test through
// a queued signal. Its creator owns it.
#include "SystemManager/QObjectCppOwned.h"

#include <QByteArray>
#include <QTimer>

class QTcpSocket;

class cDottedIPAddressConnectionCheck : public cQObjectCppOwned
{
    Q_OBJECT
public:
    static constexpr quint16 UNIT_PORT = 51321;
    static constexpr int TIMEOUT_MS = 4000;
    static constexpr int ADDRESS_LENGTH = 16;   // a dotted IPv4 text and its terminator

    // The address is kept in 16 bytes: a longer text is cut at its 15th character.
    cDottedIPAddressConnectionCheck(char const* address, QObject* parent = nullptr);
    ~cDottedIPAddressConnectionCheck() override;

    void RunTest();
    QByteArray Host() const { return QByteArray(mAddress); }
    // True once the answer has been given.
    bool Finished() const { return mFinished; }
    bool Succeeded() const { return mSucceeded; }

signals:
    void StartSignal();
    void ConnectedSuccessSignal();
    void ConnectionFailureSignal();

public slots:
    void Start();
    void TcpPingConnected();
    void TcpPingDisconnected();
    void AbortTcpPing();

private slots:
    void TcpPingFailed();

private:
    void DropSocket();

    char mAddress[ADDRESS_LENGTH];
    QTcpSocket* mSocket = nullptr;
    QTimer mTimer;
    bool mFinished = false;
    bool mSucceeded = false;
};
