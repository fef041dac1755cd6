// The connection table and its TCP server, with peers that speak the wire format on
// loopback sockets: ids, HELLO and the UDP companion, BYE, a vanished peer, lost comms.
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "TWNet/Core/HeldTransmits.h"
#include "TWNet/QT/NetworkConnection.h"
#include "TWNet/QT/UnitFinder.h"
#include "TransportHelpers.h"
#include "WireFrames.h"

#include <QMutex>
#include <QTcpSocket>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <arpa/inet.h>
#include <atomic>
#include <thread>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <memory>

namespace connection_table_test {

namespace {

struct sDisconnect {
    UWORD id;
    std::string host;
};

// A peer program reduced to its sockets.
class cRawPeer
{
public:
    cRawPeer()
    {
        EXPECT_TRUE(mUdp.bind(QHostAddress(QHostAddress::LocalHost), 0));
        mTcp.connectToHost(QHostAddress::LocalHost, TWNET_TCP_PORT);
    }
    bool WaitConnected() { return WaitUntil([&] { return mTcp.state() == QAbstractSocket::ConnectedState; }); }
    void Write(QByteArray const& bytes)
    {
        mTcp.write(bytes);
        mTcp.flush();
    }
    void SendHello() { Write(Hello(1, 3, mUdp.localPort())); }
    // Everything received on the TCP socket so far.
    QByteArray const& Received()
    {
        mReceived += mTcp.readAll();
        return mReceived;
    }
    bool WaitReceived(int bytes, int timeoutMs = 5000)
    {
        return WaitUntil([&] { return Received().size() >= bytes; }, timeoutMs);
    }
    bool IsClosed()
    {
        Received();
        return mTcp.state() == QAbstractSocket::UnconnectedState;
    }
    void SendKeepAlive(quint16 port) { mUdp.writeDatagram(UtilFrame("\x03"), QHostAddress::LocalHost, port); }
    // Datagrams that reached the UDP socket.
    QList<QByteArray> Datagrams()
    {
        while (mUdp.hasPendingDatagrams()) {
            QByteArray d(int(mUdp.pendingDatagramSize()), 0);
            mUdp.readDatagram(d.data(), d.size());
            mDatagrams << d;
        }
        return mDatagrams;
    }

    QTcpSocket mTcp;
    QUdpSocket mUdp;

private:
    QByteArray mReceived;
    QList<QByteArray> mDatagrams;
};

class cConnectionTableTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cLostCommsReceiverWorker::SetAgeingPeriodMs(20);
        cLostCommsSenderWorker::SetSendPeriodMs(20);
        // No real-time thread in tests: ask for a priority that is refused.
        cLostCommsSenderWorker::SetRealTimePriority(1000);
        cSyscallFixture::SetUp();
        mTable = cNetworkConnection::Instance();
        ASSERT_NE(mTable, nullptr);
        mServer = std::make_unique<cTWNetTCPServer>();
        ASSERT_TRUE(mServer->IsListening());
        mSink = new cRecordingNetObject("Table Sink", 2);
        QObject::connect(mTable, &cNetworkConnection::ConnectionDisconnected, &mContext,
                         [this](UWORD id, std::string host, bool, QAbstractSocket::SocketError) {
                             mDisconnects.push_back({id, host});
                         });
        // Direct, on the lost-comms thread: what the sink had been told at that moment.
        QObject::connect(mTable, &cNetworkConnection::LostComms, &mContext,
                         [this](UWORD id, std::string host) {
                             QMutexLocker lock(&mLostMutex);
                             mLost.push_back({id, host});
                             mTerminatedBeforeLost = mSink->Terminated();
                         },
                         Qt::DirectConnection);
        QObject::connect(mTable, &cNetworkConnection::UnitLowTTLWarning, &mContext,
                         [this](UWORD id, bool low) { mWarnings << qMakePair(id, low); });
    }
    void TearDown() override
    {
        mServer.reset();
        mTable->UninitialiseLostComms();
        cNetworkConnection::DeleteInstance();
        SyscallMessagesPollLock();
        delete mSink;
        SyscallMessagesPollUnLock();
        cSyscallFixture::TearDown();
        cLostCommsReceiverWorker::SetAgeingPeriodMs(LOST_COMMS_PERIOD_MS);
        cLostCommsSenderWorker::SetSendPeriodMs(LOST_COMMS_PERIOD_MS);
        cLostCommsSenderWorker::SetRealTimePriority(LOST_COMMS_SENDER_RT_PRIORITY);
    }
    bool WaitConnections(int n)
    {
        return WaitUntil([&] { return mTable->GetNumberOfConnections() == n; });
    }
    std::vector<sDisconnect> Lost()
    {
        QMutexLocker lock(&mLostMutex);
        return mLost;
    }
    QVector<QPair<UWORD, bool>> TerminatedBeforeLost()
    {
        QMutexLocker lock(&mLostMutex);
        return mTerminatedBeforeLost;
    }

    cNetworkConnection* mTable = nullptr;
    std::unique_ptr<cTWNetTCPServer> mServer;
    cRecordingNetObject* mSink = nullptr;
    QObject mContext;
    std::vector<sDisconnect> mDisconnects;
    QMutex mLostMutex;   // the two below are filled on the lost-comms thread
    std::vector<sDisconnect> mLost;
    QVector<QPair<UWORD, bool>> mTerminatedBeforeLost;
    QVector<QPair<UWORD, bool>> mWarnings;
};

// The action tick writes out held frames from its own thread at any time: a table that ends
// meanwhile waits for such a write instead of being entered half destroyed.
TEST_F(cConnectionTableTest, TheTableEndsSafelyWhileAnotherThreadWritesOutHeldFrames)
{
    std::atomic<bool> stop{false};
    std::atomic<long> writes{0};
    std::thread writer([&] {
        while (!stop.load()) {
            SyscallFlushAllHeldTransmits();
            ++writes;
        }
    });
    for (int i = 0; i < 20; ++i) {
        // Each end falls among the other thread's writes.
        long const before = writes.load();
        while (writes.load() < before + 50)
            std::this_thread::yield();
        cNetworkConnection::DeleteInstance();
        mTable = cNetworkConnection::Instance();
        ASSERT_NE(mTable, nullptr);
    }
    stop = true;
    writer.join();
}

TEST_F(cConnectionTableTest, IdsAreReusedLowestFirstAndAFullTableTurnsPeersAway)
{
    EXPECT_EQ(mTable->AcquireNextAvaiableConnectionID(), 1);
    EXPECT_EQ(mTable->AcquireNextAvaiableConnectionID(), 2);
    EXPECT_EQ(mTable->AcquireNextAvaiableConnectionID(), 3);
    mTable->ReleaseConnectionID(2);
    EXPECT_EQ(mTable->AcquireNextAvaiableConnectionID(), 2);
    for (UWORD id = 4; id <= 20; ++id)
        EXPECT_EQ(mTable->AcquireNextAvaiableConnectionID(), id);
    EXPECT_EQ(mTable->AcquireNextAvaiableConnectionID(), INVALID_CONNECTION_ID);
    EXPECT_TRUE(mLog.HasError("All availible connections are in use"));
    EXPECT_EQ(mTable->OutgoingRemoteConnection(std::string("127.0.0.1")), INVALID_CONNECTION_ID);
    EXPECT_TRUE(mLog.Others().join('\n').contains("Outgoing Remote Connection rejected: \"127.0.0.1\""));

    // A socket accepted now is closed at once rather than left unserved.
    cRawPeer peer;
    EXPECT_TRUE(WaitUntil([&] { return peer.IsClosed(); }, 3000));
    EXPECT_EQ(mTable->GetNumberOfConnections(), 20);
    for (UWORD id = 1; id <= 20; ++id)
        mTable->ReleaseConnectionID(id);
    EXPECT_EQ(mTable->GetNumberOfConnections(), 0);
}

TEST_F(cConnectionTableTest, FailedOutgoingAttemptsLeaveTheTableAsItWas)
{
    mServer.reset();   // nothing listens on 51321
    EXPECT_EQ(mTable->OutgoingRemoteConnection(std::string("127.0.0.1")), INVALID_CONNECTION_ID);
    EXPECT_EQ(mTable->OutgoingRemoteConnection(std::string("300.1.1.1")), INVALID_CONNECTION_ID);
    EXPECT_EQ(mTable->OutgoingRemoteConnection(std::string("No Such Unit")), INVALID_CONNECTION_ID);
    QString const log = mLog.Others().join('\n');
    EXPECT_TRUE(log.contains("Unsuccessful Connection: 1, Code: 0, Resolved: True - \"127.0.0.1\"")) << log.toStdString();
    EXPECT_TRUE(log.contains("Unsuccessful Connection: 1, Code: -2, Resolved: False - \"300.1.1.1\""));
    EXPECT_TRUE(log.contains("Unsuccessful Connection: 1, Code: -2, Resolved: False - \"No Such Unit\""));
    EXPECT_EQ(mTable->GetNumberOfConnections(), 0);
    EXPECT_EQ(mTable->AcquireNextAvaiableConnectionID(), 1);
    mTable->ReleaseConnectionID(1);
}

// Host names that are not addresses are the names of units that discovery has found; no
// DNS lookup is made.
TEST_F(cConnectionTableTest, UnitNamesResolveThroughDiscovery)
{
    cMultiUnitFinder finder(nullptr, 0);
    auto seen = [&](QString const& name) {
        sUnit unit;
        unit.Address = QHostAddress(QHostAddress::LocalHost);
        unit.Name = name;
        unit.FindString = "ZRX";
        finder.UnitSeen(unit);
    };
    seen("Stage Left");
    seen("300.1.1.1");
    SetConnectionUnitFinder(&finder);
    UWORD const left = mTable->OutgoingRemoteConnection(std::string("Stage Left"));
    UWORD const dotted = mTable->OutgoingRemoteConnection(std::string("300.1.1.1"));
    UWORD const unknown = mTable->OutgoingRemoteConnection(std::string("Stage Right"));
    SetConnectionUnitFinder(nullptr);
    EXPECT_NE(left, INVALID_CONNECTION_ID);
    EXPECT_NE(dotted, INVALID_CONNECTION_ID);
    EXPECT_EQ(unknown, INVALID_CONNECTION_ID);
    EXPECT_EQ(mTable->GetConnectionIDFromHostName(std::string("Stage Left")), left);
    EXPECT_EQ(mTable->GetConnectionIDFromHostName(std::string("300.1.1.1")), dotted);
    EXPECT_TRUE(mLog.Others().join('\n').contains("Resolved: False - \"Stage Right\""));
    // Each outgoing connection is also an incoming one here: four in all.
    EXPECT_TRUE(WaitConnections(4));
}

// HELLO from the connecting side: the answer names the UDP port 51324 + id, keep-alives
// start, and datagrams from the peer are delivered under the table's id.
TEST_F(cConnectionTableTest, HelloSetsUpTheUdpCompanion)
{
    mTable->InitialiseLostComms();
    cRawPeer peer;
    ASSERT_TRUE(peer.WaitConnected());
    ASSERT_TRUE(WaitConnections(1));
    peer.SendHello();
    ASSERT_TRUE(peer.WaitReceived(8));
    EXPECT_EQ(peer.Received(), Hello(2, 3, 51325));
    EXPECT_EQ(mTable->GetConnectionIDFromHostName(std::string("127.0.0.1")), 1);
    EXPECT_EQ(mTable->GetHostStringFromConnectionID(1), "127.0.0.1 - Server Side");
    EXPECT_EQ(mTable->GetRemoteAddressFromHostName("127.0.0.1"), QHostAddress(QHostAddress::LocalHost));
    // A repeated HELLO does not build a second companion.
    peer.SendHello();
    EXPECT_TRUE(WaitUntil([&] { return mLog.HasError("Second HELLO ignored"); }));
    EXPECT_EQ(peer.Received(), Hello(2, 3, 51325));

    EXPECT_TRUE(WaitUntil([&] { return peer.Datagrams().contains(UtilFrame("\x03")); }));
    EXPECT_TRUE(mLog.HasError("Unable to set LostCommsSender priority"));

    peer.mUdp.writeDatagram(TWNetFrame(9, mSink->GetHandle(), 0x21, 0x1001, QByteArray("\x00\x07", 2)),
                            QHostAddress::LocalHost, 51325);
    ASSERT_TRUE(WaitUntil([&] { return !mSink->Received().isEmpty(); }));
    EXPECT_EQ(mSink->Received()[0].connectionId, 1);
    EXPECT_EQ(mSink->Value(1), 7);
}

TEST_F(cConnectionTableTest, ByeIsAnsweredAndTheConnectionClosed)
{
    cRawPeer peer;
    ASSERT_TRUE(WaitConnections(1));
    peer.Write(UtilFrame("BYE"));
    EXPECT_TRUE(WaitUntil([&] { return peer.IsClosed(); }));
    EXPECT_EQ(peer.Received(), cConnectionBaseQt::GetByeMessage());
    EXPECT_TRUE(WaitConnections(0));
    Spin(50);
    ASSERT_EQ(mDisconnects.size(), 1u);
    EXPECT_EQ(mDisconnects[0].id, 1);
    EXPECT_EQ(mDisconnects[0].host, "127.0.0.1");
}

// The side that ends a connection waits for its BYE to be written; what the peer sends
// meanwhile (a HELLO here) is not taken in, and the tear-down completes once the peer reads.
TEST_F(cConnectionTableTest, PeerTrafficDuringTheByeWaitIsNotTakenIn)
{
    // A plain socket with a small receive buffer, read only when the test says so.
    int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    int const small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(TWNET_TCP_PORT);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(WaitUntil([&] { return !mTable->GetRemoteAddressFromHostName("127.0.0.1").isNull(); }));

    cTWNetMessage big(60000);
    big.mConnectionId = 1;
    big.mDestination = 1;
    big.mSource = 1;
    big.mMethod = 0x1000;
    for (int i = 0; i < 40; ++i)
        mTable->SendNetworkMessage(big);
    Spin(200);
    // The ending thread holds the message-poll lock until the tear-down is over: no pumping.
    // The table reports the connection gone before it waits for the BYE to leave; the HELLO
    // goes out after that, so that it falls into the wait on a loaded machine too.
    std::atomic<bool> leaving{false};
    QObject::connect(mTable, &cNetworkConnection::NumberOfConnectionsChanged, mTable,
                     [&](UBYTE n) { leaving = leaving || n == 0; }, Qt::DirectConnection);
    auto ending = std::async(std::launch::async, [&] { mTable->ImmediateDisconnectFromHost("127.0.0.1"); });
    for (int i = 0; i < 2000 && !leaving; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(leaving);
    Spin(50, false);
    QByteArray const hello = Hello(1, 3, 40000);
    ASSERT_EQ(::send(fd, hello.constData(), size_t(hello.size()), 0), hello.size());
    Spin(200, false);

    QByteArray received;
    QElapsedTimer timer;
    timer.start();
    char buffer[65536];
    while (timer.elapsed() < 20000) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) {
            QCoreApplication::processEvents();
            continue;
        }
        ssize_t const n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;   // closed
        received.append(buffer, int(n));
    }
    ::close(fd);
    ASSERT_EQ(ending.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    QByteArray const bye = cConnectionBaseQt::GetByeMessage();
    EXPECT_TRUE(received.endsWith(bye));
    EXPECT_EQ(received.size(), 40 * (60000 + 12) + bye.size());   // and no HELLO_ACK
    EXPECT_TRUE(WaitConnections(0));
}

// A peer that vanishes without BYE: one report, and every object forgets the links that
// went through the connection.
TEST_F(cConnectionTableTest, PeerClosingWithoutByeIsReportedOnce)
{
    cRawPeer peer;
    ASSERT_TRUE(WaitConnections(1));
    QByteArray add;
    AppendWord(add, 0);
    AppendWord(add, 0x0033);
    AppendWord(add, 0x1000);
    AppendWord(add, 0x1000);
    add.append(char(0)).append(char(0));
    peer.Write(TWNetFrame(0, mSink->GetHandle(), 0x33, M_OBJECT_ADD_TO_INFORM_LIST, add));
    ASSERT_TRUE(WaitUntil([&] { return mSink->InformListSize(0) == 1; }));
    peer.mTcp.abort();
    EXPECT_TRUE(WaitConnections(0));
    Spin(100);
    EXPECT_EQ(mDisconnects.size(), 1u);
    EXPECT_EQ(mSink->InformListSize(0), 0);
    ASSERT_FALSE(mSink->Terminated().isEmpty());
    EXPECT_EQ(mSink->Terminated().last(), qMakePair(UWORD(1), false));
}

// Keep-alives stop: the warning comes once the time-to-live falls to 25, the loss at 0;
// the connection is dropped without BYE and its id is free again.
TEST_F(cConnectionTableTest, SilentPeerIsDeclaredLost)
{
    mTable->InitialiseLostComms();
    cRawPeer peer;
    ASSERT_TRUE(WaitConnections(1));
    peer.SendHello();
    ASSERT_TRUE(peer.WaitReceived(8));
    ASSERT_TRUE(WaitUntil([&] { return !Lost().empty(); }, 5000));
    std::vector<sDisconnect> const lost = Lost();
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].id, 1);
    EXPECT_EQ(lost[0].host, "127.0.0.1");
    QVector<QPair<UWORD, bool>> const terminated = TerminatedBeforeLost();
    ASSERT_FALSE(terminated.isEmpty());
    EXPECT_EQ(terminated.last(), qMakePair(UWORD(1), true));
    EXPECT_TRUE(WaitUntil([&] { return !mWarnings.isEmpty(); }));
    EXPECT_EQ(mWarnings.first(), qMakePair(UWORD(1), true));
    EXPECT_TRUE(mLog.Others().join('\n').contains("Communication lost to unit - 127.0.0.1 - Server Side"));
    EXPECT_TRUE(WaitUntil([&] { return peer.IsClosed(); }));
    EXPECT_EQ(peer.Received(), Hello(2, 3, 51325));   // no BYE
    EXPECT_EQ(mTable->GetNumberOfConnections(), 0);
}

TEST_F(cConnectionTableTest, KeepAlivesHoldOffTheWarningAndClearIt)
{
    mTable->InitialiseLostComms();
    cRawPeer peer;
    ASSERT_TRUE(WaitConnections(1));
    peer.SendHello();
    ASSERT_TRUE(peer.WaitReceived(8));
    cLostCommsReceiverController* receiver = mTable->GetLostCommsReceiver();
    ASSERT_TRUE(WaitUntil([&] { return receiver->GetTTL(1) != 0; }));

    auto keepAliveFor = [&](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            peer.SendKeepAlive(51325);
            Spin(5);
        }
    };
    keepAliveFor(300);   // 15 ageing periods
    EXPECT_TRUE(mWarnings.isEmpty());
    EXPECT_GT(receiver->GetTTL(1), LOST_COMMS_LOW_TTL);

    ASSERT_TRUE(WaitUntil([&] { return !mWarnings.isEmpty(); }, 3000));   // silence
    EXPECT_EQ(mWarnings.first(), qMakePair(UWORD(1), true));
    keepAliveFor(100);
    EXPECT_TRUE(WaitUntil([&] { return mWarnings.size() >= 2; }, 2000));
    EXPECT_EQ(mWarnings.value(1), qMakePair(UWORD(1), false));
    EXPECT_TRUE(Lost().empty());
}

} // namespace

}  // namespace connection_table_test
