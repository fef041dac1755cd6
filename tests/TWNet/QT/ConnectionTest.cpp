// The TCP connection's transmit path and the UDP companion, on real loopback sockets.
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "TWNet/QT/NetworkConnection.h"
#include "TWNet/QT/TCPConnection.h"
#include "TWNet/QT/UDPConnection.h"
#include "TransportHelpers.h"
#include "WireFrames.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace connection_test {

namespace {

// A socket whose writes can be made to fail, as a broken connection's do.
class cFailingSocket : public QTcpSocket
{
public:
    bool mFailWrites = false;

protected:
    qint64 writeData(char const* data, qint64 size) override
    {
        if (mFailWrites)
            return -1;
        return QTcpSocket::writeData(data, size);
    }
};

class cConnectionTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        mSink = new cRecordingNetObject("Datagram Sink", 2);
    }
    void TearDown() override
    {
        SyscallMessagesPollLock();
        delete mSink;
        SyscallMessagesPollUnLock();
        cSyscallFixture::TearDown();
    }
    // A connected pair on loopback: the client socket given, the server's end returned.
    QTcpSocket* ConnectPair(QTcpServer& server, QTcpSocket& client)
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        EXPECT_TRUE(WaitUntil([&] { return client.state() == QAbstractSocket::ConnectedState && server.hasPendingConnections(); }));
        return server.nextPendingConnection();
    }
    cTWNetMessage Message(UWORD method, UWORD value)
    {
        cTWNetMessage m(2);
        m.mConnectionId = 1;
        m.mDestination = 0x12;
        m.mSource = 0x34;
        m.mMethod = method;
        m.SetDataBufferUWORD(value, 0);
        return m;
    }

    cRecordingNetObject* mSink = nullptr;
};

TEST_F(cConnectionTest, QueuedFramesReachThePeerInOrder)
{
    QTcpServer server;
    QTcpSocket client;
    QTcpSocket* peer = ConnectPair(server, client);
    cTCPConnection connection(client, 1);
    for (UWORD i = 0; i < 3; ++i)
        connection.SendMessage(Message(0x1000, i));
    QByteArray expected;
    for (UWORD i = 0; i < 3; ++i)
        expected += TWNetFrame(1, 0x12, 0x34, 0x1000, QByteArray(1, char(0)) + char(i));
    QByteArray got;
    EXPECT_TRUE(WaitUntil([&] { got += peer->readAll(); return got.size() >= expected.size(); }));
    EXPECT_EQ(got, expected);
}

// A write error ends the connection once, and nothing is left queued behind it.
TEST_F(cConnectionTest, WriteErrorEndsTheConnection)
{
    QTcpServer server;
    cFailingSocket client;
    ConnectPair(server, client);
    cTCPConnection connection(client, 1);
    int disconnected = 0;
    QObject::connect(&connection, &cTCPConnection::TCPConnectionDisconnected, [&] { ++disconnected; });
    client.mFailWrites = true;
    for (UWORD i = 0; i < 3; ++i)
        connection.SendMessage(Message(0x1000, i));
    EXPECT_TRUE(WaitUntil([&] { return disconnected > 0; }, 2000));
    Spin(50);
    EXPECT_EQ(disconnected, 1);
    EXPECT_TRUE(connection.IsClosing());
    EXPECT_EQ(connection.GetTransmitQueueLength(), 0);
    EXPECT_TRUE(mLog.HasError("TCP write error"));
    connection.SendMessage(Message(0x1000, 9));
    EXPECT_EQ(connection.GetTransmitQueueLength(), 0);
}

TEST_F(cConnectionTest, MessageAfterDisconnectBegunIsNeverSent)
{
    QTcpServer server;
    QTcpSocket client;
    QTcpSocket* peer = ConnectPair(server, client);
    cTCPConnection connection(client, 1);
    connection.TCPDisconnect(false);
    connection.SendMessage(Message(0x1000, 1));
    QByteArray got;
    EXPECT_TRUE(WaitUntil([&] { got += peer->readAll(); return got.size() >= 7; }));
    Spin(50);
    got += peer->readAll();
    EXPECT_EQ(got, cConnectionBaseQt::GetByeMessage());
}

// With direct writing on, a frame queued from another thread reaches the peer without the
// connection's own thread running; after the disconnect has begun nothing is written, not
// even directly.
TEST_F(cConnectionTest, DirectWritesComeFromTheSendingThreadAndStopAtTheBye)
{
    QTcpServer server;
    QTcpSocket client;
    QTcpSocket* peer = ConnectPair(server, client);
    cTCPConnection connection(client, 1);
    connection.EnableDirectWrite();
    ASSERT_TRUE(connection.IsDirectWriteEnabled());
    std::thread sender([&] {
        for (UWORD i = 0; i < 3; ++i)
            connection.SendMessage(Message(0x1000, i));
    });
    sender.join();
    QByteArray expected;
    for (UWORD i = 0; i < 3; ++i)
        expected += TWNetFrame(1, 0x12, 0x34, 0x1000, QByteArray(1, char(0)) + char(i));
    QByteArray got;
    for (int i = 0; i < 1000 && got.size() < expected.size(); ++i) {
        peer->waitForReadyRead(10);   // runs the peer socket only, not the connection's events
        got += peer->readAll();
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(connection.GetTransmitQueueLength(), 0);

    connection.TCPDisconnect(false);
    EXPECT_FALSE(connection.IsDirectWriteEnabled());
    connection.SendMessage(Message(0x1000, 9));
    got.clear();
    EXPECT_TRUE(WaitUntil([&] { got += peer->readAll(); return got.size() >= 7; }));
    Spin(50);
    got += peer->readAll();
    EXPECT_EQ(got, cConnectionBaseQt::GetByeMessage());
}

TEST_F(cConnectionTest, DatagramPathCarriesFramesOnlyBetweenThePeers)
{
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QUdpSocket stranger;
    ASSERT_TRUE(stranger.bind(QHostAddress(QHostAddress::LocalHost), 0));
    cUDPConnection udp(5, QHostAddress::LocalHost, 0);
    ASSERT_NE(udp.GetLocalPortNumber(), 0);
    QHostAddress const local = QHostAddress::LocalHost;
    UWORD const H = mSink->GetHandle();

    // Before the peer's port is known nothing is sent, nothing is queued, nothing received.
    udp.SendMessage(Message(0x1000, 1));
    EXPECT_EQ(udp.GetTransmitQueueLength(), 0);
    peer.writeDatagram(TWNetFrame(1, H, 0x34, 0x1000, QByteArray("\x00\x01", 2)), local, udp.GetLocalPortNumber());
    Spin(100);
    EXPECT_TRUE(mSink->Received().isEmpty());

    udp.SetRemotePortNumber(peer.localPort(), false);
    udp.SendMessage(Message(0x1000, 2));
    EXPECT_TRUE(WaitUntil([&] { return peer.hasPendingDatagrams(); }));
    QByteArray datagram(int(peer.pendingDatagramSize()), 0);
    peer.readDatagram(datagram.data(), datagram.size());
    EXPECT_EQ(datagram, TWNetFrame(1, 0x12, 0x34, 0x1000, QByteArray("\x00\x02", 2)));

    // From the peer: delivered with this side's connection id. From another port: dropped.
    // A frame cut off at the end of a datagram does not swallow the next one.
    stranger.writeDatagram(TWNetFrame(1, H, 0x34, 0x1000, QByteArray("\x00\x03", 2)), local, udp.GetLocalPortNumber());
    peer.writeDatagram(TWNetFrame(1, H, 0x34, 0x1000, QByteArray("\x00\x04", 2)).left(8), local, udp.GetLocalPortNumber());
    peer.writeDatagram(TWNetFrame(1, H, 0x34, 0x1000, QByteArray("\x00\x05", 2)), local, udp.GetLocalPortNumber());
    EXPECT_TRUE(WaitUntil([&] { return !mSink->Received().isEmpty(); }));
    Spin(50);
    auto const received = mSink->Received();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].connectionId, 5);
    EXPECT_EQ(received[0].data, QByteArray("\x00\x05", 2));
    EXPECT_TRUE(mLog.HasError("Incomplete frame in datagram ignored"));

    // There is no BYE over UDP: it is an unknown utility message to the table.
    peer.writeDatagram(UtilFrame("BYE"), local, udp.GetLocalPortNumber());
    EXPECT_TRUE(WaitUntil([&] { return mLog.HasError("Unknown Util Message Received Byte[0] 66"); }));
}

TEST_F(cConnectionTest, TakenServerPortFallsBackToAFreeOne)
{
    QUdpSocket squatter;
    ASSERT_TRUE(squatter.bind(QHostAddress::AnyIPv4, 51325, QAbstractSocket::DontShareAddress));
    cUDPConnection udp(1, QHostAddress::LocalHost, 51325);
    EXPECT_NE(udp.GetLocalPortNumber(), 0);
    EXPECT_NE(udp.GetLocalPortNumber(), 51325);
    EXPECT_TRUE(mLog.Others().join('\n').contains("UDP Bind on 51325 Failed. Trying to use ephemeral port"));
}

} // namespace

}  // namespace connection_test
