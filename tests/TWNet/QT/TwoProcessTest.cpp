// Two programs on loopback: this test and the twnet_peer helper, which listens on 51321.
// Links are made by this program's system builder with "host/object" paths.
#include "PeerProcess.h"
#include "RecordingNetObject.h"
#include "NetworkFixture.h"
#include "TWNet/QT/NetworkConnection.h"
#include "TransportHelpers.h"
#include "TWNet/Core/ActionTick.h"

#include <QElapsedTimer>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>

namespace two_process_test {

namespace {

class cTwoProcessTest : public cNetworkFixture
{
protected:
    cTwoProcessTest() : cNetworkFixture(20) {}
    explicit cTwoProcessTest(int ageingMs) : cNetworkFixture(ageingMs) {}
    void SetUp() override
    {
        cNetworkFixture::SetUp();
        cSyscallMessagesPollLocker lock;
        mSink = new cRecordingNetObject("Local Sink", 4);
        mSource = new cRecordingNetObject("Local Source", 2);
    }
    void TearDown() override
    {
        mPeer.reset();
        {
            cSyscallMessagesPollLocker lock;
            delete mSink;
            delete mSource;
        }
        cNetworkFixture::TearDown();
    }
    void StartPeer(QStringList const& arguments)
    {
        mPeer = std::make_unique<cPeerProcess>(arguments);
        ASSERT_FALSE(mPeer->WaitForLine("^READY", 30000).isEmpty()) << mPeer->Lines().join('\n').toStdString();
    }
    bool Link(char const* source, UWORD sourceParam, char const* destination, UWORD destParam, bool remove = false,
              bool datagram = false)
    {
        {
            cSyscallMessagesPollLocker lock;
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand(source, PARAMETER_BASE + sourceParam, destination,
                                         PARAMETER_BASE + destParam, false, remove, datagram), false);
        }
        return WaitUntil([] { return !gSystemBuilder->IsBusy(); });
    }
    // How many of the sink's values of parameter 0 are not 0, 1, 2, ... in turn.
    int ValuesOutOfTurn()
    {
        QVector<UWORD> const values = SinkValues(0);
        int wrong = 0;
        for (int i = 0; i < values.size(); ++i)
            wrong += values[i] != UWORD(i);
        return wrong;
    }
    QVector<UWORD> SinkValues(UWORD parameter)
    {
        QVector<UWORD> values;
        for (auto const& r : mSink->ReceivedWithMethod(PARAMETER_BASE + parameter))
            values << static_cast<UWORD>((UBYTE(r.data[0]) << 8) | UBYTE(r.data[1]));
        return values;
    }

    cRecordingNetObject* mSink = nullptr;
    cRecordingNetObject* mSource = nullptr;
    std::unique_ptr<cPeerProcess> mPeer;
};

TEST_F(cTwoProcessTest, LinksAcrossProgramsCarryChangesUntilUnlinked)
{
    StartPeer({"--reserve", "2", "--keepalive-ms", "10"});

    // The peer's parameters 0 and 1 feed this program's sink. The request to link crosses
    // the wire and names the subscriber by the peer's own id of the connection (3, where
    // this side calls it 1).
    ASSERT_TRUE(Link("127.0.0.1/Peer Object", 0, "Local Sink", 1));
    EXPECT_EQ(mPeer->WaitForLine("^ADD "), "ADD cid=3 word=3");
    ASSERT_TRUE(Link("127.0.0.1/Peer Object", 1, "Local Sink", 2));
    EXPECT_EQ(mPeer->WaitForLine("^ADD "), "ADD cid=3 word=3");
    EXPECT_EQ(mTable->GetConnectionIDFromHostName(std::string("127.0.0.1")), 1);
    EXPECT_EQ(mTable->GetNumberOfConnections(), 1);

    mPeer->Command("set Peer Object 0 1234");
    ASSERT_TRUE(WaitUntil([&] { return !SinkValues(1).isEmpty(); }));
    EXPECT_EQ(SinkValues(1), QVector<UWORD>{1234});
    EXPECT_EQ(mSink->ReceivedWithMethod(PARAMETER_BASE + 1)[0].connectionId, 1);

    // This program's source feeds the peer's parameter 2.
    ASSERT_TRUE(Link("Local Source", 0, "127.0.0.1/Peer Object", 2));
    {
        cSyscallMessagesPollLocker lock;
        mSource->SetParameter(0, 777);
    }
    EXPECT_EQ(mPeer->WaitForLine("^VALUE Peer Object 2 "), "VALUE Peer Object 2 777 cid=3");

    // Unlinked: the next change of parameter 0 no longer arrives. Parameter 1's change is
    // written after it on the same stream, so once that one is here the other would be too.
    ASSERT_TRUE(Link("127.0.0.1/Peer Object", 0, "Local Sink", 1, true));
    EXPECT_EQ(mPeer->WaitForLine("^REMOVE "), "REMOVE cid=3 word=3");
    mPeer->Command("set Peer Object 0 99");
    mPeer->Command("set Peer Object 1 55");
    ASSERT_TRUE(WaitUntil([&] { return !SinkValues(2).isEmpty(); }));
    Spin(20);
    EXPECT_EQ(SinkValues(2), QVector<UWORD>{55});
    EXPECT_EQ(SinkValues(1), QVector<UWORD>{1234});
    EXPECT_EQ(mPeer->WaitForLine("^VALUE Peer Object 0 99", 200), QString());
}

// An object that goes takes back what its links counted in its subscribers' delete lists,
// across the connection in both directions: the peer's object, linked twice to this
// program's sink, and this program's source, linked to the peer's echo. Afterwards neither
// subscriber holds an entry for the object that has gone.
TEST_F(cTwoProcessTest, ARetiredObjectLeavesNoEntryInItsRemoteSubscribersDeleteLists)
{
    StartPeer({"--reserve", "2", "--keepalive-ms", "10"});
    ASSERT_TRUE(Link("127.0.0.1/Peer Object", 0, "Local Sink", 1));
    ASSERT_TRUE(Link("127.0.0.1/Peer Object", 1, "Local Sink", 2));
    ASSERT_TRUE(Link("Local Source", 0, "127.0.0.1/Peer Echo", 0));
    UWORD const id = mTable->GetConnectionIDFromHostName(std::string("127.0.0.1"));
    ASSERT_EQ(id, 1);
    auto sinkCount = [&](UWORD handle) {
        cSyscallMessagesPollLocker lock;
        return mSink->GetDeleteListRefCount(id, handle);
    };
    // The peer object's handle, as the adds to the sink's delete list name it.
    ASSERT_TRUE(WaitUntil([&] { return mSink->ReceivedWithMethod(M_OBJECT_ADD_TO_DELETE_LIST).size() == 2; }, 30000));
    UWORD const peerObject = mSink->ReceivedWithMethod(M_OBJECT_ADD_TO_DELETE_LIST)[0].source;
    EXPECT_EQ(sinkCount(peerObject), 2);
    // The peer's delete lists, once they read as expected (or the last reading).
    auto peerDeletes = [&](QString const& expected) {
        QString line;
        WaitUntil([&] {
            mPeer->Command("deletes");
            line = mPeer->WaitForLine("^DELETES ", 30000);
            return line == expected;
        }, 30000);
        return line;
    };
    EXPECT_EQ(peerDeletes("DELETES object=0 echo=1"), "DELETES object=0 echo=1");

    // This program's source goes: the peer's echo is told over the connection.
    {
        cSyscallMessagesPollLocker lock;
        delete mSource;
        mSource = nullptr;
    }
    EXPECT_EQ(peerDeletes("DELETES object=0 echo=0"), "DELETES object=0 echo=0");

    // The peer's object goes: this program's sink is told, for both links.
    mPeer->Command("retire");
    EXPECT_EQ(mPeer->WaitForLine("^RETIRED", 30000), "RETIRED");
    EXPECT_TRUE(WaitUntil([&] { return sinkCount(peerObject) == 0; }, 30000)) << sinkCount(peerObject);
    cSyscallMessagesPollLocker lock;
    EXPECT_EQ(mSink->GetDeleteListLength(), 0u);
    EXPECT_EQ(mSink->ReceivedWithMethod(M_OBJECT_REMOVE_FROM_DELETE_LIST).size(), 2);
}

// HELLO / HELLO_ACK give each side the other's UDP port (the accepting side binds
// 51324 + its id), and a datagram link's changes travel that way.
TEST_F(cTwoProcessTest, DatagramLinkUsesTheUdpCompanion)
{
    StartPeer({"--reserve", "2", "--keepalive-ms", "10"});
    ASSERT_TRUE(Link("127.0.0.1/Peer Object", 3, "Local Sink", 3, false, true));
    EXPECT_EQ(mPeer->WaitForLine("^ADD "), "ADD cid=3 word=3");
    cConnectionThreadControllerBase* connection = mTable->GetConnectionThreadFromConnectionID(1);
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return connection->GetRemoteUDPPort() != 0; }));
    EXPECT_EQ(connection->GetRemoteUDPPort(), 51324 + 3);
    EXPECT_NE(connection->GetLocalUDPPort(), 0);

    mPeer->Command("set Peer Object 3 4321");
    ASSERT_TRUE(WaitUntil([&] { return !SinkValues(3).isEmpty(); }));
    EXPECT_EQ(SinkValues(3), QVector<UWORD>{4321});
    EXPECT_EQ(mSink->ReceivedWithMethod(PARAMETER_BASE + 3)[0].connectionId, 1);
}

// A peer answers a find request that names a further host with M_REPLY_FAIL and opens
// no connection for it; plain names are still found.
TEST_F(cTwoProcessTest, PeerRefusesFindRequestsForOtherHosts)
{
    StartPeer({"--reserve", "2", "--keepalive-ms", "10"});
    ASSERT_TRUE(Link("127.0.0.1/Peer Object", 0, "Local Sink", 1));
    UWORD const id = mTable->GetConnectionIDFromHostName(std::string("127.0.0.1"));
    ASSERT_EQ(id, 1);
    {
        cSyscallMessagesPollLocker lock;
        mSink->Send(id, REGISTRY_HANDLE, M_REG_FIND_OBJECT, QByteArray("127.0.0.2/Peer Object", 22));
        mSink->Send(id, REGISTRY_HANDLE, M_REG_FIND_OBJECT, QByteArray("Peer Object", 12));
    }
    ASSERT_TRUE(WaitUntil([&] {
        return mSink->ReceivedWithMethod(M_REPLY_FAIL).size() + mSink->ReceivedWithMethod(M_REPLY_OK).size() >= 2;
    }));
    auto const fails = mSink->ReceivedWithMethod(M_REPLY_FAIL);
    auto const oks = mSink->ReceivedWithMethod(M_REPLY_OK);
    ASSERT_EQ(fails.size(), 1);
    EXPECT_EQ(fails[0].data.size(), 0);
    EXPECT_EQ(fails[0].connectionId, id);
    ASSERT_EQ(oks.size(), 1);
    EXPECT_EQ(oks[0].data.size(), 2);
    Spin(100);
    // The peer holds its two reserved ids and this connection, nothing more.
    QStringList const counts = mPeer->Lines().filter("CONNECTIONS");
    EXPECT_EQ(counts.last(), "CONNECTIONS 3") << counts.join(", ").toStdString();
    EXPECT_TRUE(mPeer->Lines().filter("CONNECTIONS 4").isEmpty());
}

// A peer that stops (its keep-alives with it) is declared lost and dropped; one that is
// disconnected from here gets BYE and drops its side.
TEST_F(cTwoProcessTest, StoppedPeerIsLostAndDisconnectSaysBye)
{
    std::vector<UWORD> lost;
    QObject context;
    QObject::connect(mTable, &cNetworkConnection::LostComms, &context,
                     [&](UWORD id, std::string) { lost.push_back(id); });

    StartPeer({"--keepalive-ms", "10"});
    ASSERT_TRUE(Link("127.0.0.1/Peer Object", 0, "Local Sink", 1));
    ASSERT_TRUE(WaitUntil([&] { return mTable->GetLostCommsReceiver()->GetTTL(1) != 0; }));
    Spin(300);   // keep-alives flowing: nothing is lost
    EXPECT_TRUE(lost.empty());
    EXPECT_EQ(mTable->GetNumberOfConnections(), 1);

    ::kill(static_cast<pid_t>(mPeer->Process().processId()), SIGSTOP);
    bool const wasLost = WaitUntil([&] { return !lost.empty(); }, 5000);
    ::kill(static_cast<pid_t>(mPeer->Process().processId()), SIGCONT);
    ASSERT_TRUE(wasLost);
    EXPECT_EQ(lost, std::vector<UWORD>{1});
    EXPECT_TRUE(WaitUntil([&] { return mTable->GetNumberOfConnections() == 0; }));
    EXPECT_EQ(mSink->Terminated().value(0), qMakePair(UWORD(1), true));
    // The peer sees its connection end as well (no BYE was sent, the socket was closed).
    EXPECT_EQ(mPeer->WaitForLine("^CONNECTIONS 0"), "CONNECTIONS 0");

    // A new connection, ended from here with BYE.
    ASSERT_TRUE(Link("127.0.0.1/Peer Object", 1, "Local Sink", 2));
    ASSERT_EQ(mTable->GetNumberOfConnections(), 1);
    EXPECT_EQ(mPeer->WaitForLine("^CONNECTIONS 1"), "CONNECTIONS 1");
    mTable->DisconnectFromHost("127.0.0.1");
    EXPECT_TRUE(WaitUntil([&] { return mTable->GetNumberOfConnections() == 0; }));
    EXPECT_EQ(mPeer->WaitForLine("^CONNECTIONS 0"), "CONNECTIONS 0");
}

// The peer is stopped for a while here: its keep-alives are given a second before the
// connection counts as lost.
class cTwoProcessSlowPeerTest : public cTwoProcessTest
{
protected:
    cTwoProcessSlowPeerTest() : cTwoProcessTest(1000) {}
};

// Values made under one message-poll lock go out as the lock holder's own writes; with the
// peer stopped the socket fills and takes only part of a write, and the connection's thread
// carries the rest. Every value still crosses, once and in order, there and back.
TEST_F(cTwoProcessSlowPeerTest, ManyValuesUnderOneLockCrossWholeAndInOrder)
{
    StartPeer({"--reserve", "2", "--keepalive-ms", "10", "--quiet"});
    ASSERT_TRUE(Link("Local Source", 0, "127.0.0.1/Peer Echo", 0));
    ASSERT_TRUE(Link("127.0.0.1/Peer Echo", 0, "Local Sink", 0));
    mSource->mRecord = false;
    constexpr int COUNT = 300000;   // 4.2 MB of frames: more than both sockets take while the peer is stopped
    ::kill(static_cast<pid_t>(mPeer->Process().processId()), SIGSTOP);
    {
        cSyscallMessagesPollLocker lock;
        for (int i = 0; i < COUNT; ++i)
            mSource->SetParameter(0, UWORD(i));
    }
    Spin(100);
    ::kill(static_cast<pid_t>(mPeer->Process().processId()), SIGCONT);
    ASSERT_TRUE(WaitUntil([&] { return mSink->ReceivedWithMethod(PARAMETER_BASE).size() >= COUNT; }, 120000))
        << mSink->ReceivedWithMethod(PARAMETER_BASE).size();
    Spin(50);
    ASSERT_EQ(SinkValues(0).size(), COUNT);
    EXPECT_EQ(ValuesOutOfTurn(), 0);
}

// A thread that keeps the message-poll lock long after it set a value does not keep the
// value from the peer: the action tick writes it out.
TEST_F(cTwoProcessTest, ValueSetUnderALongHeldLockLeavesByTheNextTick)
{
    StartPeer({"--reserve", "2", "--keepalive-ms", "10"});
    ASSERT_TRUE(Link("Local Source", 0, "127.0.0.1/Peer Object", 2));
    cActionTickDriver* tick;
    {
        cSyscallMessagesPollLocker lock;
        tick = new cActionTickDriver(nullptr);
    }
    tick->StartTimer();
    QString line;
    {
        cSyscallMessagesPollLocker lock;
        mSource->SetParameter(0, 2468);
        line = mPeer->WaitForLine("^VALUE Peer Object 2 ", 30000);
    }
    delete tick;
    EXPECT_EQ(line, "VALUE Peer Object 2 2468 cid=3");
}

// A single small request and its answer are not held up by Nagle's algorithm or a delayed
// acknowledgement on either side: either would make every round trip take 40 ms or more.
TEST_F(cTwoProcessTest, SmallRequestIsAnsweredWithoutAnAcknowledgementStall)
{
    StartPeer({"--reserve", "2", "--keepalive-ms", "10"});
    ASSERT_TRUE(Link("127.0.0.1/Peer Object", 0, "Local Sink", 1));
    UWORD const id = mTable->GetConnectionIDFromHostName(std::string("127.0.0.1"));
    ASSERT_EQ(id, 1);
    qint64 fastest = -1;
    for (int trip = 0; trip < 20; ++trip) {
        int const before = mSink->ReceivedWithMethod(M_REPLY_OK).size();
        QElapsedTimer timer;
        timer.start();
        {
            cSyscallMessagesPollLocker lock;
            mSink->Send(id, REGISTRY_HANDLE, M_REG_FIND_OBJECT, QByteArray("Peer Object", 12));
        }
        ASSERT_TRUE(WaitUntil([&] { return mSink->ReceivedWithMethod(M_REPLY_OK).size() > before; }, 30000));
        qint64 const ms = timer.elapsed();
        fastest = fastest < 0 ? ms : std::min(fastest, ms);
    }
    EXPECT_LT(fastest, 40);
}

// Values sent one at a time, each once the one before has come back from the peer's echo,
// at paces from back to back to well past the pause before either side's message-poll thread
// sleeps, then a stream, then single values again: every one comes back, in order, without a
// further message to wake either program.
TEST_F(cTwoProcessTest, ValuesOneAtATimeAndInAStreamAllComeBackInOrder)
{
    StartPeer({"--reserve", "2", "--keepalive-ms", "10", "--quiet"});
    ASSERT_TRUE(Link("Local Source", 0, "127.0.0.1/Peer Echo", 0));
    ASSERT_TRUE(Link("127.0.0.1/Peer Echo", 0, "Local Sink", 0));
    mSource->mRecord = false;
    int sent = 0;
    auto sendOne = [&] {
        cSyscallMessagesPollLocker lock;
        mSource->SetParameter(0, UWORD(sent++));
    };
    auto back = [&] { return int(mSink->ReceivedWithMethod(PARAMETER_BASE).size()); };
    for (int round = 0; round < 400; ++round) {
        sendOne();
        ASSERT_TRUE(WaitUntil([&] { return back() >= sent; }, 30000)) << "value " << round << " left waiting";
        int const pauseUs = (round * 53) % 700;
        if (pauseUs > 0)
            QThread::usleep(static_cast<unsigned long>(pauseUs));
    }
    {
        cSyscallMessagesPollLocker lock;
        for (int i = 0; i < 5000; ++i)
            mSource->SetParameter(0, UWORD(sent++));
    }
    for (int round = 0; round < 50; ++round) {
        QThread::usleep(1000);
        sendOne();
        ASSERT_TRUE(WaitUntil([&] { return back() >= sent; }, 30000)) << "value " << round << " left waiting";
    }
    ASSERT_EQ(SinkValues(0).size(), sent);
    EXPECT_EQ(ValuesOutOfTurn(), 0);
}

} // namespace

}  // namespace two_process_test
