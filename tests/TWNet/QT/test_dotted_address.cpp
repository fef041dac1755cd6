// The dotted-address test against the unit port on 127.0.0.1 of the test's own namespace:
// a listener that accepts, nothing listening, a listener that never answers, and input that
// is not an address.
#include "LogCapture.h"

#include "TWNet/QT/ConnectionBase.h"
#include "TWNet/QT/TestDottedIPAddress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace test_dotted_address {

namespace {

constexpr quint16 UNIT_PORT = 51321;

// A listener on the unit port whose accept queue is kept full, so that further connection
// attempts go unanswered.
class cSilentListener
{
public:
    cSilentListener()
    {
        mListener = socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(mListener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(UNIT_PORT);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(mListener, 0) != 0)
            return;
        // One connection that is never accepted fills a queue of length zero.
        mFiller = socket(AF_INET, SOCK_STREAM, 0);
        mReady = connect(mFiller, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~cSilentListener()
    {
        if (mFiller >= 0)
            close(mFiller);
        if (mListener >= 0)
            close(mListener);
    }
    bool IsReady() const { return mReady; }

private:
    int mListener = -1;
    int mFiller = -1;
    bool mReady = false;
};

// Counts FinishedSignal on this thread (the signal comes from the tester's thread, queued).
class cFinishedCounter
{
public:
    explicit cFinishedCounter(cTestDottedIPAddress& tester)
    {
        QObject::connect(&tester, &cTestDottedIPAddress::FinishedSignal, &mContext, [this] { ++mCount; });
    }
    bool WaitFor(int count, int ms)
    {
        return QTest::qWaitFor([&] { return mCount >= count; }, ms);
    }
    int Count() const { return mCount; }

private:
    QObject mContext;
    int mCount = 0;
};

} // namespace

TEST(DottedAddress, ListeningUnitPortAnswersConnectedAfterBye)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, UNIT_PORT));

    cTestDottedIPAddress tester(nullptr, "127.0.0.1");
    cFinishedCounter finished(tester);
    EXPECT_EQ(tester.GetState(), cTestDottedIPAddress::eTesting);
    tester.Start();
    // The kernel completes the connection while this thread blocks; the tester does not
    // wait for anything from the listener.
    tester.WaitUntilFinished();
    EXPECT_EQ(tester.GetState(), cTestDottedIPAddress::eConnected);
    EXPECT_TRUE(finished.WaitFor(1, 1000));

    // The listener got exactly the BYE frame, then the end of the connection.
    ASSERT_TRUE(server.hasPendingConnections() || server.waitForNewConnection(1000));
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    QByteArray received;
    QElapsedTimer t;
    t.start();
    while (peer->state() == QAbstractSocket::ConnectedState && t.elapsed() < 2000) {
        peer->waitForReadyRead(100);
        received += peer->readAll();
    }
    received += peer->readAll();
    EXPECT_EQ(received, cConnectionBaseQt::GetByeMessage());
    EXPECT_EQ(received, QByteArray("\xE0\x00\x03\x42\x59\x45\xE7", 7));
}

TEST(DottedAddress, NothingListeningAnswersFailedAtOnce)
{
    cTestDottedIPAddress tester(nullptr, "127.0.0.1");
    cFinishedCounter finished(tester);
    QElapsedTimer t;
    t.start();
    tester.Start();
    ASSERT_TRUE(finished.WaitFor(1, 3000));
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(tester.GetState(), cTestDottedIPAddress::eFailed);
    // The outcome is already in: waiting returns at once.
    tester.WaitUntilFinished();
    EXPECT_EQ(tester.GetState(), cTestDottedIPAddress::eFailed);
    EXPECT_EQ(finished.Count(), 1);
}

TEST(DottedAddress, NotAnAddressFailsWithoutLookup)
{
    cLogCapture log;
    for (const char* text : {"Lobby", "no.such.host.example", "", "127.0.0.1:51321", "1.2.3.4.5"}) {
        SCOPED_TRACE(text);
        log.Clear();
        cTestDottedIPAddress tester(nullptr, text);
        tester.Start();
        tester.WaitUntilFinished();
        EXPECT_EQ(tester.GetState(), cTestDottedIPAddress::eFailed);
        EXPECT_TRUE(log.HasError("is not an IP address"));
    }
}

TEST(DottedAddress, UnstartedOrAbandonedTesterIsDestroyedCleanly)
{
    {
        cTestDottedIPAddress unstarted(nullptr, "127.0.0.1");
        EXPECT_EQ(unstarted.GetState(), cTestDottedIPAddress::eTesting);
    }
    cSilentListener silent;
    ASSERT_TRUE(silent.IsReady());
    QElapsedTimer t;
    t.start();
    {
        cTestDottedIPAddress abandoned(nullptr, "127.0.0.1");
        abandoned.Start();
        QTest::qWait(50);
        EXPECT_EQ(abandoned.GetState(), cTestDottedIPAddress::eTesting);
    }
    // Destroying it ended the attempt instead of sitting out the time limit.
    EXPECT_LT(t.elapsed(), 2000);
}

// The one test that sits out the four-second limit.
TEST(DottedAddress, SilentHostFailsAfterFourSeconds)
{
    cSilentListener silent;
    ASSERT_TRUE(silent.IsReady());
    cTestDottedIPAddress tester(nullptr, "127.0.0.1");
    QElapsedTimer t;
    t.start();
    tester.Start();
    tester.WaitUntilFinished();
    const qint64 elapsed = t.elapsed();
    EXPECT_EQ(tester.GetState(), cTestDottedIPAddress::eFailed);
    EXPECT_GE(elapsed, 3900);
    EXPECT_LT(elapsed, 6000);
}

}  // namespace test_dotted_address
