// Custom IP messages against receivers on 127.0.0.1 inside the test's own network namespace:
// the scene sender's exact bytes of a UDP datagram and of a TCP stream, an empty TCP message,
// records that must send nothing (bad address, an address that fills its field, another
// host, over-long message, unknown send type); strict dotted decimal only, so that no other
// spelling (leading zeros, hex, short forms) sends to an address the user did not write; an IP Control key's one datagram, its TCP
// connection held a second, its five senders in flight toward a peer that never answers;
// "Custom IP Send" stored and sent by a recall, its status, and records it refuses.
#include "UnitFirmware/Core/SoftControls/CustomIPMessageSoftSwitch.h"
#include "UnitFirmware/Core/SoftControls/CustomIPSend.h"
#include "UnitFirmware/Core/SoftControls/IPMessageSenderForPreset.h"
#include "LogCapture.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

    // An address that fills its 16 bytes is read up to its 15th: "127.0.0.1234567", no address.
    sCustomIPMessageForPresets unterminated = Record(1, "127.0.0.1", 5001, QByteArray("A"));
    std::memcpy(unterminated.mAddress, "127.0.0.12345678", 16);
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
        {"two dots", Record(1, "127.0.0", 5001, QByteArray("A")), "Invalid IP address - 127.0.0"},
        {"a number above 255", Record(1, "127.0.0.256", 5001, QByteArray("A")), "Invalid IP address - 127.0.0.256"},
        {"not a number", Record(1, "127.0.0.x", 5001, QByteArray("A")), "Invalid IP address - 127.0.0.x"},
        {"host name", Record(0, "localhost", 5001, QByteArray("A")), "Invalid IP address - localhost"},
        {"address filling its field", unterminated, "Invalid IP address - 127.0.0.1234567"},
        {"another host", Record(1, "192.0.2.7", 5001, QByteArray("A")), "to 192.0.2.7 not sent"},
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
    struct sCase {
        char const* text;
        bool dotted;
    };
    sCase const cases[] = {
        {"127.0.0.1", true},
        {"0.0.0.0", true},
        {"255.255.255.255", true},
        {"10.1.2.3", true},
        {"192.168.100.200", true},
        {"", false},
        {"1.2.3", false},
        {"127.0.0", false},
        {"1.2.3.4.5", false},             // five parts
        {"127.0.0.1.", false},            // a trailing dot
        {".127.0.0.1", false},            // a leading dot
        {"1..2.3", false},
        {"256.1.1.1", false},
        {"1.2.3.1000", false},            // four digits
        {"127.0.0.010", false},           // a leading zero: octal 8 to inet_aton
        {"127.0.0.00", false},
        {"127.000.0.1", false},
        {"192.168.1.010", false},
        {"127.0.0.0x0a", false},          // hex
        {"0x7f.0.0.1", false},
        {"127.0.0.1a", false},
        {"127.0.0.+1", false},
        {"127.0.0.-1", false},
        {" 127.0.0.1", false},
        {"127.0.0.1 ", false},
        {"127.0.0. 1", false},
        {"127.1", false},                 // short forms
        {"2130706433", false},
        {"a.b.c.d", false},
        {"::1", false},
        {"::ffff:127.0.0.1", false},
        {"localhost", false},
    };
    for (sCase const& c : cases)
        EXPECT_EQ(cIPMessageSenderForPreset::IsStringADottedIPAddress(c.text), c.dotted) << '"' << c.text << '"';
    EXPECT_FALSE(cIPMessageSenderForPreset::IsStringADottedIPAddress(nullptr));
}

// A text that another parser would read as a different address never reaches the address it
// would name: the receivers sit on the loopback addresses that "127.0.0.010", "127.0.0.0x0a"
// and "127.000.000.001" mean to inet_aton and QHostAddress (127.0.0.8, 127.0.0.10, 127.0.0.1).
TEST_F(IPMessageSenderTest, AnAddressOfAnotherSpellingSendsNothing)
{
    QUdpSocket at8, at10, at1;
    ASSERT_TRUE(at8.bind(QHostAddress("127.0.0.8"), 5003));
    ASSERT_TRUE(at10.bind(QHostAddress("127.0.0.10"), 5003));
    ASSERT_TRUE(at1.bind(QHostAddress("127.0.0.1"), 5003));
    QTcpServer tcp8;
    ASSERT_TRUE(tcp8.listen(QHostAddress("127.0.0.8"), 5003));
    struct sCase {
        SLONG type;
        char const* address;
    } const cases[] = {
        {1, "127.0.0.010"}, {0, "127.0.0.010"}, {1, "127.0.0.0x0a"}, {1, "127.0.0.0xa"},
        {1, "127.0.0.1."},  {1, "127.0.0.1.0"}, {1, "127.000.000.001"},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.address);
        mLog.Clear();
        cIPMessageSenderForPreset sender(Record(c.type, c.address, 5003, QByteArray("A")));
        ASSERT_TRUE(WaitFinished(sender));
        EXPECT_EQ(mLog.ErrorCount(QString("Invalid IP address - ") + c.address), 1) << mLog.Errors().join("\n").toStdString();
    }
    EXPECT_FALSE(at8.waitForReadyRead(200));
    EXPECT_FALSE(at10.hasPendingDatagrams());
    EXPECT_FALSE(at1.hasPendingDatagrams());
    EXPECT_FALSE(tcp8.waitForNewConnection(100));

    // The strict form goes where it says.
    mLog.Clear();
    cIPMessageSenderForPreset sender(Record(1, "127.0.0.8", 5003, QByteArray("to 8")));
    ASSERT_TRUE(WaitFinished(sender));
    ASSERT_TRUE(at8.hasPendingDatagrams() || at8.waitForReadyRead(2000));
    QByteArray d(int(at8.pendingDatagramSize()), '\0');
    at8.readDatagram(d.data(), d.size());
    EXPECT_EQ(d, QByteArray("to 8"));
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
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


sCustomIPMessage KeyMessage(SLONG type, char const* address, UWORD port, QByteArray const& bytes)
{
    sCustomIPMessage m;
    std::memset(&m, 0, sizeof(m));
    m.mSendType = type;
    std::strncpy(m.mAddress, address, sizeof(m.mAddress));
    m.mPort = port;
    m.mLength = UBYTE(bytes.size());
    std::memcpy(m.mMessage, bytes.constData(), size_t(bytes.size()));
    return m;
}

// Waits for the key's senders and frees them; false when one is still running after ms.
bool WaitForKey(cCustomIPMessageSoftSwitch& key, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    key.WaitForSenders();
    return t.elapsed() < ms;
}

class CustomIPKeyTest : public cSyscallFixture
{
protected:
    cLogCapture mLog;
};

TEST_F(CustomIPKeyTest, UdpKeySendsOneFiveByteDatagramOnItsActivationState)
{
    QUdpSocket receiver;
    ASSERT_TRUE(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QByteArray const five("\x01\x02\x00\xfe\x7f", 5);
    cCustomIPMessageSoftSwitch key("IP Key", true, KeyMessage(1, "127.0.0.1", receiver.localPort(), five));
    key.SwitchStateChanged(false);   // the release of a press key does nothing
    EXPECT_EQ(key.NumberOfSenders(), 0);
    key.SwitchStateChanged(true);
    ASSERT_TRUE(WaitForKey(key));
    ASSERT_TRUE(receiver.hasPendingDatagrams() || receiver.waitForReadyRead(3000));
    QByteArray d(int(receiver.pendingDatagramSize()), '\0');
    receiver.readDatagram(d.data(), d.size());
    EXPECT_EQ(d, five);
    EXPECT_FALSE(receiver.waitForReadyRead(200));

    // A release key acts on the release; an empty message makes no thread at all.
    cCustomIPMessageSoftSwitch releaseKey("IP Release Key", false, KeyMessage(1, "127.0.0.1", receiver.localPort(), five));
    releaseKey.SwitchStateChanged(true);
    EXPECT_EQ(releaseKey.NumberOfSenders(), 0);
    releaseKey.SwitchStateChanged(false);
    ASSERT_TRUE(WaitForKey(releaseKey));
    EXPECT_TRUE(receiver.hasPendingDatagrams() || receiver.waitForReadyRead(3000));
    receiver.readDatagram(d.data(), d.size());
    cCustomIPMessageSoftSwitch empty("IP Empty Key", true, KeyMessage(1, "127.0.0.1", receiver.localPort(), {}));
    empty.SwitchStateChanged(true);
    EXPECT_EQ(empty.NumberOfSenders(), 0);
    EXPECT_FALSE(receiver.waitForReadyRead(200));
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
}

TEST_F(CustomIPKeyTest, TcpKeyConnectsWritesAndClosesASecondLater)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QByteArray const bytes("zone 2 off\r\n");
    cCustomIPMessageSoftSwitch key("IP TCP Key", true, KeyMessage(0, "127.0.0.1", server.serverPort(), bytes));
    key.SwitchStateChanged(true);
    ASSERT_TRUE(server.waitForNewConnection(10000));
    QElapsedTimer connected;
    connected.start();
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    QByteArray got;
    while (peer->state() == QAbstractSocket::ConnectedState && connected.elapsed() < 10000) {
        peer->waitForReadyRead(100);
        got += peer->readAll();
    }
    got += peer->readAll();
    qint64 const heldFor = connected.elapsed();
    EXPECT_EQ(got, bytes);
    EXPECT_NE(peer->state(), QAbstractSocket::ConnectedState);
    EXPECT_GE(heldFor, 900);
    EXPECT_LT(heldFor, 5000);
    ASSERT_TRUE(WaitForKey(key));
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
}

TEST_F(CustomIPKeyTest, BadKeysSendNothingAndAreLogged)
{
    QUdpSocket receiver;
    ASSERT_TRUE(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
    UWORD const port = receiver.localPort();
    // A stored record may say more than its 50 bytes: the send never reads past them.
    sCustomIPMessage tooLong = KeyMessage(1, "127.0.0.1", port, "hello");
    tooLong.mLength = 51;
    struct sCase {
        char const* name;
        sCustomIPMessage message;
        char const* error;
    } const cases[] = {
        {"two dots", KeyMessage(1, "127.0.0", port, "hello"), "Invalid IP address - 127.0.0"},
        {"a leading zero", KeyMessage(1, "127.0.0.01", port, "hello"), "Invalid IP address - 127.0.0.01"},
        {"51 bytes", tooLong, "Custom IP message too long, Length = 51"},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.name);
        mLog.Clear();
        cCustomIPMessageSoftSwitch key("IP Bad Key", true, c.message);
        key.SwitchStateChanged(true);
        ASSERT_TRUE(WaitForKey(key));
        EXPECT_EQ(mLog.ErrorCount(c.error), 1) << mLog.Errors().join("\n").toStdString();
    }
    EXPECT_FALSE(receiver.waitForReadyRead(200));
}

// A listener whose accept queue is already full: the kernel drops further connection
// attempts, so a sender's connect waits until its own time-out.
class cStalledListener
{
public:
    cStalledListener()
    {
        mFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof(a);
        if (mFd < 0 || ::bind(mFd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(mFd, 0) != 0 ||
            ::getsockname(mFd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        mPort = ntohs(a.sin_port);
        // The one connection the queue holds, never accepted.
        mFiller.connectToHost(QHostAddress::LocalHost, mPort);
        mReady = mFiller.waitForConnected(5000);
    }
    ~cStalledListener() { Close(); }
    // Closing the listener makes the waiting connects fail at their next attempt.
    void Close()
    {
        if (mFd >= 0)
            ::close(mFd);
        mFd = -1;
        mFiller.abort();
    }
    bool Ready() const { return mReady; }
    UWORD Port() const { return mPort; }

private:
    int mFd = -1;
    UWORD mPort = 0;
    QTcpSocket mFiller;
    bool mReady = false;
};

TEST_F(CustomIPKeyTest, SixthQuickPressTowardAStalledPeerFindsNoRoom)
{
    cStalledListener listener;
    ASSERT_TRUE(listener.Ready());
    cCustomIPMessageSoftSwitch key("IP Stalled Key", true, KeyMessage(0, "127.0.0.1", listener.Port(), "x"));
    for (int press = 0; press < 5; ++press) {
        key.SwitchStateChanged(true);
        key.SwitchStateChanged(false);
    }
    EXPECT_EQ(key.NumberOfSenders(), 5);
    EXPECT_FALSE(mLog.Others().join("\n").contains("No room for IP Message Sender"));
    key.SwitchStateChanged(true);
    EXPECT_EQ(key.NumberOfSenders(), 5);
    EXPECT_EQ(mLog.Others().filter("No room for IP Message Sender").size(), 1);
    listener.Close();
    ASSERT_TRUE(WaitForKey(key, 25000));
}

// The record of "Custom IP Send" in its version-2 wire form after the status version byte.
QByteArray CustomIPStatus(UBYTE sendType, char const* address, UWORD port, QByteArray const& bytes)
{
    QByteArray record(1, 2);
    record.append(char(sendType));
    QByteArray field(16, '\0');
    field.replace(0, int(std::strlen(address)), address);
    record.append(field);
    record.append(char(port >> 8)).append(char(port & 0xFF));
    record.append(char(bytes.size() >> 8)).append(char(bytes.size() & 0xFF));
    record.append(bytes);
    return record;
}

// The same record in the version-1 form (a one-byte length).
QByteArray CustomIPStatusV1(UBYTE sendType, char const* address, UWORD port, QByteArray const& bytes)
{
    QByteArray record = CustomIPStatus(sendType, address, port, bytes);
    record[0] = 1;
    record.remove(20, 1);
    return record;
}

QByteArray ReadDatagram(QUdpSocket& receiver)
{
    if (!receiver.hasPendingDatagrams() && !receiver.waitForReadyRead(3000))
        return QByteArray();
    QByteArray d(int(receiver.pendingDatagramSize()), '\0');
    receiver.readDatagram(d.data(), d.size());
    return d;
}

TEST_F(CustomIPKeyTest, CustomIPSendStoresSendsOnRecallAndRefusesBadRecordsWhole)
{
    QUdpSocket receiver;
    ASSERT_TRUE(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
    UWORD const port = receiver.localPort();
    cCustomIPSend send;
    cRecordingNetObject scenes("Scene Engine", 1);

    // A fresh object's status: version 2, send type 0, port 0, length 0.
    scenes.Send(LOCAL_CONNECTION_ID, send.GetHandle(), M_ALL_GET_CURRENT_STORE);
    Pump();
    auto replies = scenes.ReceivedWithMethod(M_REPLY_OK);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies[0].data, QByteArray(22, '\0').replace(0, 1, "\x02"));

    // Method 256 only stores; a recall (10) stores and sends one datagram.
    scenes.Send(LOCAL_CONNECTION_ID, send.GetHandle(), cCustomIPSend::SET_MESSAGE,
                CustomIPStatus(1, "127.0.0.1", port, QByteArray("stored")).mid(1));
    Pump();
    EXPECT_STREQ(send.GetMessage().mAddress, "127.0.0.1");
    EXPECT_EQ(send.NumberOfSenders(), 0);
    scenes.Send(LOCAL_CONNECTION_ID, send.GetHandle(), M_ALL_SET_CURRENT_STORE,
                CustomIPStatus(1, "127.0.0.1", port, QByteArray("lights on")));
    Pump();
    EXPECT_EQ(ReadDatagram(receiver), QByteArray("lights on"));
    send.WaitForSenders();

    // The stored record comes back as the status (11), 22 bytes and the message.
    scenes.ClearReceived();
    scenes.Send(LOCAL_CONNECTION_ID, send.GetHandle(), M_ALL_GET_CURRENT_STORE);
    Pump();
    replies = scenes.ReceivedWithMethod(M_REPLY_OK);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies[0].data, CustomIPStatus(1, "127.0.0.1", port, QByteArray("lights on")));

    // A scene of the first version with 50 bytes sends all 50.
    QByteArray fifty(50, '\0');
    for (int i = 0; i < fifty.size(); ++i)
        fifty[i] = char(0xA0 + i);
    scenes.Send(LOCAL_CONNECTION_ID, send.GetHandle(), M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED,
                CustomIPStatusV1(1, "127.0.0.1", port, fifty));
    Pump();
    EXPECT_EQ(ReadDatagram(receiver), fifty);
    send.WaitForSenders();

    // Refused whole, the stored message unchanged and nothing sent: an over-long message in
    // either form, a cut record, another version.
    QByteArray longV1 = CustomIPStatusV1(1, "127.0.0.1", port, QByteArray(51, 'y'));
    struct sCase {
        char const* name;
        QByteArray status;
        char const* error;
    };
    std::vector<sCase> const cases = {
        {"1,001 bytes", CustomIPStatus(1, "127.0.0.1", port, QByteArray(1001, 'y')),
         "Length 1001 greater max allowed string length"},
        {"51 bytes in the first form", longV1, "Length 51 greater max allowed string length"},
        {"cut record", QByteArray::fromHex("0201"), "cut short"},
        {"version 3", QByteArray::fromHex("03") + CustomIPStatus(1, "127.0.0.1", port, "z").mid(1),
         "Mismatched version numbers: 3"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        mLog.Clear();
        scenes.Send(LOCAL_CONNECTION_ID, send.GetHandle(), M_ALL_SET_CURRENT_STORE, c.status);
        Pump();
        EXPECT_EQ(mLog.ErrorCount(c.error), 1) << mLog.Errors().join("\n").toStdString();
        EXPECT_EQ(send.NumberOfSenders(), 0);
        EXPECT_EQ(send.GetMessage().mLength, 50);
        EXPECT_EQ(std::memcmp(send.GetMessage().mMessage, fifty.constData(), 50), 0);
    }
    EXPECT_FALSE(receiver.waitForReadyRead(200));
}

} // namespace

}  // namespace test_ip_message_sender
