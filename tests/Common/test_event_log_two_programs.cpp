// The event-log server and a client in two programs on loopback: the eventlog_peer helper
// runs its logger and "Event Log Server" and listens on 51321; this program's client links
// to "127.0.0.1/Event Log Server", receives the prior list in parts and then every new
// entry.
#include "EventLogTestSupport.h"
#include "NetworkFixture.h"

#include "Common/EventLogServer.h"
#include "TWNet/QT/NetworkConnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_event_log_two_programs {

using namespace nEventLogTest;

namespace {

char const* const kRemoteServer = "127.0.0.1/Event Log Server";

class EventLogTwoProgramsTest : public cNetworkFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        mHome = mDir.path() + "/home";
        QDir().mkpath(mDir.path() + "/tmp");
        cNetworkFixture::SetUp();
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            delete mClient;
            mClient = nullptr;
        }
        mPeer.reset();
        cNetworkFixture::TearDown();
    }
    void StartPeer()
    {
        mPeer = std::make_unique<cEventLogPeer>(HelperEnvironment(mHome, mDir.path() + "/tmp"),
                                                QStringList{"--server", "--flush-ms", "20", "--echo"});
        ASSERT_TRUE(mPeer->WaitReady()) << mPeer->Lines().join('\n').toStdString();
    }
    void LinkClient(bool includeOld)
    {
        {
            cSyscallMessagesPollLocker lock;
            mClient = new cEventLogClient("Remote Log Client");
        }
        QObject::connect(mClient, &cEventLogClient::PriorEventsOccurred,
                         [this](QList<sTraceEvent> list, bool complete) { mParts.append({list, complete}); });
        QObject::connect(mClient, &cEventLogClient::EventOccurred, [this](sTraceEvent e) { mEvents.append(e); });
        QObject::connect(mClient, &cEventLogClient::EventLogsCleared, [this] { ++mCleared; });
        mClient->LinkToServer(kRemoteServer, includeOld, true);
        ASSERT_TRUE(DriveUntil([] { return !gSystemBuilder->IsBusy(); }, 10000));
        ASSERT_TRUE(DriveUntil([this] { return mClient->IsPriorListComplete(); }, 10000))
            << "parts so far: " << mParts.size();
    }
    QList<sTraceEvent> Prior() const
    {
        QList<sTraceEvent> all;
        for (auto const& p : mParts)
            all += p.first;
        return all;
    }

    QTemporaryDir mDir;
    QString mHome;
    std::unique_ptr<cEventLogPeer> mPeer;
    cEventLogClient* mClient = nullptr;
    QList<QPair<QList<sTraceEvent>, bool>> mParts;
    QList<sTraceEvent> mEvents;
    int mCleared = 0;
};

TEST_F(EventLogTwoProgramsTest, TheClientGetsThePriorListInPartsThenEveryNewEntry)
{
    // The helper reads back 1000 long entries from its files. Its own transport then logs a
    // few short notices of its own (the connection from this program), which push the
    // oldest read-back entries out of its 1000-entry list.
    WriteLogFile(HelperLogFolder(mHome) + "/SystemManagerEventLog.log", "old", 0, 1000, 600);
    StartPeer();
    LinkClient(true);

    ASSERT_EQ(mParts.size(), 14);
    int total = 0;
    for (int i = 0; i < 14; ++i) {
        if (i < 13) {
            EXPECT_EQ(mParts[i].first.size(), 74) << i;
        }
        EXPECT_EQ(mParts[i].second, i == 13) << i;
        total += mParts[i].first.size();
    }
    EXPECT_EQ(total, 1000);
    QList<sTraceEvent> const prior = Prior();
    ASSERT_EQ(prior.size(), 1000);
    int old = 0;
    while (old < prior.size() && prior[old].param2 < 0)
        ++old;
    int const notices = 1000 - old;
    EXPECT_LT(notices, 20) << Texts(prior.mid(old)).join('\n').toStdString();
    for (int i = 0; i < old; ++i) {
        int const n = i + notices;   // the number of the line in the file
        ASSERT_EQ(prior[i].param2, n - 1000) << i;
        ASSERT_TRUE(prior[i].Text().startsWith(QString("old%1x").arg(n))) << i;
        ASSERT_EQ(strlen(prior[i].text), 511u);
    }
    for (int i = old; i < prior.size(); ++i)
        EXPECT_EQ(prior[i].param2, i - old);
    EXPECT_EQ(prior[0].time, QDateTime(QDate(2024, 3, 5), QTime(13, 14, 15, 678)));

    // Every new entry follows, in order, with its escapes intact.
    mPeer->Command("add 1 hello :: there & you\\nall");
    for (int i = 1; i < 30; ++i)
        mPeer->Command(QString("add 3 live%1").arg(i));
    auto arrived = [&](QString const& text) {
        for (sTraceEvent const& e : mEvents)
            if (e.Text() == text)
                return true;
        return false;
    };
    ASSERT_TRUE(DriveUntil([&] { return arrived("live29"); }, 10000)) << mEvents.size();
    QList<sTraceEvent> mine;
    for (sTraceEvent const& e : mEvents) {
        EXPECT_GE(e.param2, notices);
        if (e.Text().startsWith("live") || e.Text().startsWith("hello"))
            mine << e;
    }
    ASSERT_EQ(mine.size(), 30);
    EXPECT_EQ(mine[0].Text(), "hello :: there & you\nall");
    EXPECT_EQ(int(mine[0].level), 1);
    for (int i = 1; i < 30; ++i) {
        EXPECT_EQ(mine[i].Text(), QString("live%1").arg(i));
        EXPECT_GT(mine[i].param2, mine[i - 1].param2);
    }

    // The client's removal request reaches the helper; its next entries, numbered from 0
    // again, reach the client.
    mClient->RemoveAllEvents();
    EXPECT_FALSE(mPeer->WaitForLine("^CLEARED", 10000).isEmpty());
    ASSERT_TRUE(DriveUntil([&] { return mCleared == 1; }, 10000));
    int const before = mEvents.size();
    mPeer->Command("add 2 after removal");
    ASSERT_TRUE(DriveUntil([&] { return arrived("after removal"); }, 10000));
    for (int i = before; i < mEvents.size(); ++i)
        EXPECT_EQ(mEvents[i].param2, i - before);
    EXPECT_FALSE(QFileInfo::exists(HelperLogFolder(mHome) + "/SystemManagerEventLog.log.1"));

    // The suppression marker, asked for here, is logged there.
    mClient->AddSuppressionMarker();
    ASSERT_TRUE(DriveUntil([&] { return arrived("EVENT_LOG_SUPPRESSION_MARKER"); }, 10000));
}

} // namespace

}  // namespace test_event_log_two_programs
