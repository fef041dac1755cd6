// Custom IP message sender against receivers on 127.0.0.1 inside the test's own network
// namespace: the exact bytes of a UDP datagram and of a TCP stream, an empty TCP message,
// and records that must send nothing (bad address, unterminated address, over-long
// message, unknown send type).
#include "UnitFirmware/Core/SoftControls/IPMessageSenderForPreset.h"
#include "LogCapture.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace test_ip_message_sender {

namespace {

sCustomIPMessageForPresets Record(SLONG type, char const* address, UWORD port, QByteArray const& bytes)
{
    sCustomIPMessageForPresets r;
    std::memset(&r, 0, sizeof(r));
    r.mSendType = type;
    std::strncpy(r.mAddress, address, sizeof(r.mAddress));
    r.mPort = port;
    r.mLength = static_cast<UWORD>(bytes.size());
    std::memcpy(r.mMessage, bytes.constData(), qMin<size_t>(bytes.size(), sizeof(r.mMessage)));
    return r;
}

bool WaitFinished(cIPMessageSenderForPreset& s, int ms = 10000)
{
    return s.wait(ms) && s.IsFinished();
}

class IPMessageSenderTest : public ::testing::Test
{
protected:
    cLogCapture mLog;
};

TEST_F(IPMessageSenderTest, UdpSendsOneDatagramOfTheMessageBytes)
{
    QUdpSocket receiver;
    ASSERT_TRUE(receiver.bind(QHostAddress::LocalHost, 5000));
    auto r = Record(1, "127.0.0.1", 5000, QByteArray("\x41\x42\x43", 3));
    cIPMessageSenderForPreset sender(r);
    ASSERT_TRUE(WaitFinished(sender));
    ASSERT_TRUE(receiver.hasPendingDatagrams() || receiver.waitForReadyRead(2000));
    QByteArray d(int(receiver.pendingDatagramSize()), '\0');
    receiver.readDatagram(d.data(), d.size());
    EXPECT_EQ(d, QByteArray("ABC"));
    EXPECT_FALSE(receiver.waitForReadyRead(100));

    // The largest message goes whole.
    QByteArray big(1000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    auto r2 = Record(1, "127.0.0.1", 5000, big);
    cIPMessageSenderForPreset sender2(r2);
    ASSERT_TRUE(WaitFinished(sender2));
    ASSERT_TRUE(receiver.hasPendingDatagrams() || receiver.waitForReadyRead(2000));
    QByteArray d2(int(receiver.pendingDatagramSize()), '\0');
    receiver.readDatagram(d2.data(), d2.size());
    EXPECT_EQ(d2, big);
    EXPECT_TRUE(mLog.Errors().isEmpty());
}

// Accepts one connection and reads it until the peer closes (bounded).
QByteArray ReceiveTcp(QTcpServer& server, bool& closed, int ms = 8000)
{
    QByteArray got;
    closed = false;
    if (!server.waitForNewConnection(ms))
        return got;
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (peer->state() != QAbstractSocket::ConnectedState && peer->bytesAvailable() == 0) {
            closed = true;
            break;
        }
        peer->waitForReadyRead(100);
        got += peer->readAll();
    }
    return got;
}

TEST_F(IPMessageSenderTest, TcpSendsTheExactBytesThenCloses)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 6000));
    QByteArray message("set zone 3 level -12\r\n\0\xff", 24);
    auto r = Record(0, "127.0.0.1", 6000, message);
    QElapsedTimer t;
    t.start();
    cIPMessageSenderForPreset sender(r);
    bool closed = false;
    EXPECT_EQ(ReceiveTcp(server, closed), message);
    EXPECT_TRUE(closed);
    ASSERT_TRUE(WaitFinished(sender));
    // The sender waits a second before it closes.
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_TRUE(mLog.Errors().isEmpty());
}

TEST_F(IPMessageSenderTest, TcpEmptyMessageConnectsAndCloses)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 6001));
    auto r = Record(0, "127.0.0.1", 6001, QByteArray());
    cIPMessageSenderForPreset sender(r);
    bool closed = false;
    EXPECT_EQ(ReceiveTcp(server, closed), QByteArray());
    EXPECT_TRUE(closed);
    ASSERT_TRUE(WaitFinished(sender));
}

TEST_F(IPMessageSenderTest, TcpWithoutListenerEndsQuietly)
{
    auto r = Record(0, "127.0.0.1", 6002, QByteArray("x"));
    cIPMessageSenderForPreset sender(r);
    ASSERT_TRUE(WaitFinished(sender));
    EXPECT_TRUE(mLog.Errors().isEmpty());
}

TEST_F(IPMessageSenderTest, RecordsThatSendNothing)
{
    QUdpSocket udp;
    ASSERT_TRUE(udp.bind(QHostAddress::LocalHost, 5001));
    QTcpServer tcp;
    ASSERT_TRUE(tcp.listen(QHostAddress::LocalHost, 5001));

    sCustomIPMessageForPresets unterminated = Record(1, "127.0.0.1", 5001, QByteArray("A"));
    std::memcpy(unterminated.mAddress, "127.000.000.0011", 16);   // no NUL within the field
    sCustomIPMessageForPresets tooLong = Record(1, "127.0.0.1", 5001, QByteArray("A"));
    tooLong.mLength = 1001;
    sCustomIPMessageForPresets tooLongTcp = tooLong;
    tooLongTcp.mSendType = 0;
    struct sCase {
        char const* name;
        sCustomIPMessageForPresets record;
        char const* error;
    };
    std::vector<sCase> cases = {
        {"two dots", Record(1, "10.0.0", 5001, QByteArray("A")), "Invalid IP address - 10.0.0"},
        {"not a number", Record(1, "127.0.0.x", 5001, QByteArray("A")), "Invalid IP address - 127.0.0.x"},
        {"host name", Record(0, "localhost", 5001, QByteArray("A")), "Invalid IP address - localhost"},
        {"unterminated address", unterminated, "Invalid IP address - 127.000.000.0011"},
        {"1,001 bytes by UDP", tooLong, "Custom IP message too long, Length = 1001"},
        {"1,001 bytes by TCP", tooLongTcp, "Custom IP message too long, Length = 1001"},
        {"send type 2", Record(2, "127.0.0.1", 5001, QByteArray("A")), "Unknown send type = 2"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        mLog.Clear();
        cIPMessageSenderForPreset sender(c.record);
        ASSERT_TRUE(WaitFinished(sender));
        EXPECT_EQ(mLog.ErrorCount(c.error), 1) << mLog.Errors().join("\n").toStdString();
    }
    EXPECT_FALSE(udp.waitForReadyRead(200));
    EXPECT_FALSE(tcp.waitForNewConnection(100));
}

TEST_F(IPMessageSenderTest, DottedAddressTest)
{
    for (char const* ok : {"127.0.0.1", "0.0.0.0", "255.255.255.255", "10.1.2.3"})
        EXPECT_TRUE(cIPMessageSenderForPreset::IsStringADottedIPAddress(ok)) << ok;
    for (char const* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "a.b.c.d", "1..2.3", "::1"})
        EXPECT_FALSE(cIPMessageSenderForPreset::IsStringADottedIPAddress(bad)) << bad;
    EXPECT_FALSE(cIPMessageSenderForPreset::IsStringADottedIPAddress(nullptr));
}

TEST_F(IPMessageSenderTest, KeyMessageBecomesARecord)
{
    sCustomIPMessage key;
    std::memset(&key, 0, sizeof(key));
    key.mSendType = 1;
    std::memcpy(key.mAddress, "127.0.0.1", 10);
    key.mPort = 5002;
    key.mLength = 200;   // more than a key record holds: only its 50 bytes are taken
    for (int i = 0; i < sCustomIPMessage::kMaxMessageLength; ++i)
        key.mMessage[i] = UBYTE(i + 1);
    sCustomIPMessageForPresets const r = sCustomIPMessageForPresets::FromKeyMessage(key);
    EXPECT_EQ(r.mSendType, 1);
    EXPECT_STREQ(r.mAddress, "127.0.0.1");
    EXPECT_EQ(r.mPort, 5002);
    EXPECT_EQ(r.mLength, 50);
    EXPECT_EQ(std::memcmp(r.mMessage, key.mMessage, 50), 0);
    EXPECT_EQ(r.mMessage[50], 0);
}

} // namespace

}  // namespace test_ip_message_sender
