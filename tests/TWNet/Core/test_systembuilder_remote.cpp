// The system builder with paths on other hosts, against a stand-in transport: which find
// requests go out to which connection, in which order, and what a connection's end does.
#include "RecordingObject.h"
#include "SyscallFixture.h"
#include "TWNet/Core/NetworkTransport.h"
#include "TWNet/Core/SystemBuilder.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_systembuilder_remote {

namespace {

// Two hosts on connections 1 and 2; records every message handed to them. Like the connection
// table, it does everything under a mutex of its own.
class cFakeTransport : public cNetworkTransport
{
public:
    void SendNetworkMessage(cTWNetMessage const& m) override
    {
        if (m.mMethod == M_OBJECT_ADD_TO_INFORM_LIST)
            mLinkMessageArrived.store(true);
        QMutexLocker lock(&mTableMutex);
        mSent.push_back(m);
    }
    void SendNetworkDatagramMessage(cTWNetMessage const& m) override { SendNetworkMessage(m); }
    UWORD GetConnectionIDFromHostName(char const* host) override
    {
        QMutexLocker lock(&mTableMutex);
        auto it = mHosts.find(host);
        return it == mHosts.end() ? INVALID_CONNECTION_ID : it->second;
    }
    UWORD OutgoingRemoteConnection(char const*) override { return INVALID_CONNECTION_ID; }
    QString GetHostNameFromConnId(UWORD id) override
    {
        QMutexLocker lock(&mTableMutex);
        for (auto const& h : mHosts)
            if (h.second == id)
                return QString::fromStdString(h.first);
        return QString();
    }
    // (connection, name) of the find requests sent, in order.
    std::vector<std::pair<UWORD, std::string>> Finds() const
    {
        std::vector<std::pair<UWORD, std::string>> finds;
        for (cTWNetMessage const& m : mSent)
            if (m.mMethod == M_REG_FIND_OBJECT)
                finds.emplace_back(m.mConnectionId, m.GetDataBufferString(0));
        return finds;
    }
    std::map<std::string, UWORD> mHosts{{"hostA", 1}, {"hostB", 2}};
    std::vector<cTWNetMessage> mSent;
    QMutex mTableMutex{QMutex::Recursive};
    std::atomic<bool> mLinkMessageArrived{false};   // at the mutex, perhaps waiting for it
};

class BuilderRemote : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        SetNetworkTransport(&mTransport);
        cSyscallFixture::SetUp();
    }
    void TearDown() override
    {
        cSyscallFixture::TearDown();
        SetNetworkTransport(nullptr);
    }
    // The remote router's answer to a find request: found with this handle (0xFFFF: not found).
    void Answer(UWORD connection, UWORD handle)
    {
        cTWNetMessage m(handle == INVALID_HANDLE ? 0 : 2);
        m.mConnectionId = connection;
        m.mDestination = gSystemBuilder->GetHandle();
        m.mSource = 0;
        m.mMethod = handle == INVALID_HANDLE ? M_REPLY_FAIL : M_REPLY_OK;
        if (handle != INVALID_HANDLE)
            m.SetDataBufferUWORD(handle, 0);
        gRegistryRouter->PostLocalMessage(m);
        Pump();
    }
    std::vector<cTWNetMessage> LinkRequests(UWORD connection) const
    {
        std::vector<cTWNetMessage> requests;
        for (cTWNetMessage const& m : mTransport.mSent)
            if (m.mConnectionId == connection && m.mMethod == M_OBJECT_ADD_TO_INFORM_LIST)
                requests.push_back(m);
        return requests;
    }
    cFakeTransport mTransport;
};

} // namespace

TEST_F(BuilderRemote, RemotePathsAreLookedUpInAdvanceHostByHost)
{
    using tFinds = std::vector<std::pair<UWORD, std::string>>;
    cRecordingObject local("Local", 4);
    // The first command starts the burst at once, alone; the three queued behind it are
    // looked up together when their turn comes.
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("hostB/First", 0x1000, "Local", 0x1000), false);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("hostB/Zeta", 0x1000, "Local", 0x1001), false);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("hostA/Beta", 0x1000, "Local", 0x1002), false);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Local", 0x1000, "hostA/Alpha", 0x1003), false);
    Pump();
    EXPECT_EQ(mTransport.Finds(), (tFinds{{2, "First"}}));
    Answer(2, 200);
    // One batch per host, the paths of a host in byte order, the second host's batch only
    // after every answer to the first.
    EXPECT_EQ(mTransport.Finds(), (tFinds{{2, "First"}, {1, "Alpha"}, {1, "Beta"}}));
    Answer(1, 101); // Alpha
    EXPECT_EQ(mTransport.Finds().size(), 3u);
    Answer(1, 102); // Beta
    EXPECT_EQ(mTransport.Finds(), (tFinds{{2, "First"}, {1, "Alpha"}, {1, "Beta"}, {2, "Zeta"}}));
    Answer(2, 201); // Zeta

    // Every later lookup is a cache hit: the links are made without another request.
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(mTransport.Finds().size(), 4u);
    EXPECT_EQ(local.GetNumberOfInformListItems(0x1000), 1); // Local -> hostA/Alpha
    std::vector<cTWNetMessage> toB = LinkRequests(2), toA = LinkRequests(1);
    ASSERT_EQ(toB.size(), 2u);
    EXPECT_EQ(toB[0].mDestination, 200);
    EXPECT_EQ(toB[1].mDestination, 201);
    EXPECT_EQ(toB[1].GetDataBufferUWORD(2), local.GetHandle());
    EXPECT_EQ(toB[1].GetDataBufferUWORD(4), 0x1001);
    ASSERT_EQ(toA.size(), 1u);
    EXPECT_EQ(toA[0].mDestination, 102);
    EXPECT_EQ(toA[0].GetDataBufferUWORD(4), 0x1002);
    EXPECT_FALSE(gSystemBuilder->IsBusy());
}

TEST_F(BuilderRemote, LosingTheHostOfTheHeadCommandGivesItUp)
{
    using tFinds = std::vector<std::pair<UWORD, std::string>>;
    cRecordingObject local("Local", 1);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("hostA/Gone", 0x1000, "Local", 0x1000), false);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("hostB/Kept", 0x1000, "Local", 0x1000), false);
    Pump();
    Answer(1, INVALID_HANDLE); // not found in advance: the ordinary lookup follows, unanswered
    EXPECT_EQ(mTransport.Finds(), (tFinds{{1, "Gone"}, {1, "Gone"}}));
    gRegistryRouter->ConnectionTerminated(1, true);
    Pump();
    // The head was given up; the command for the other host goes on.
    EXPECT_EQ(mTransport.Finds().back(), (std::pair<UWORD, std::string>{2, "Kept"}));
    Answer(2, 301);
    ASSERT_TRUE(PumpUntilLinked());
    std::vector<cTWNetMessage> toB = LinkRequests(2);
    ASSERT_EQ(toB.size(), 1u);
    EXPECT_EQ(toB[0].mDestination, 301);
    EXPECT_TRUE(LinkRequests(1).empty());
    EXPECT_EQ(gSystemBuilder->GetQueued(), 0);
    EXPECT_EQ(gSystemBuilder->GetMade(), 2u);
    EXPECT_FALSE(gSystemBuilder->IsBusy());
}

// The table tells the builder of an ended connection while it holds its own mutex (from
// whichever thread found the end), so the builder must never wait for the table's mutex while
// it holds its own: its link message for another host goes out once its mutex is released.
// Were it sent under the builder's mutex, the link maker here and the table's thread below
// would wait for each other for ever.
TEST_F(BuilderRemote, LinkMessagesForOtherHostsWaitForTheTableOnlyWithTheBuilderUnlocked)
{
    cRecordingObject local("Local", 1);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("hostA/Remote", 0x1000, "Local", 0x1000), false);
    Pump();
    ASSERT_EQ(mTransport.Finds().size(), 1u);

    std::atomic<bool> tableHeld{false};
    std::thread table([&] {
        QMutexLocker lock(&mTransport.mTableMutex);
        tableHeld.store(true);
        auto const giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!mTransport.mLinkMessageArrived.load() && std::chrono::steady_clock::now() < giveUp)
            QThread::yieldCurrentThread();
        // The other host's connection ends.
        gSystemBuilder->ConnectionTerminated(2, true);
    });
    while (!tableHeld.load())
        QThread::yieldCurrentThread();
    Answer(1, 100);   // found: the link is made and its message waits for the table
    ASSERT_TRUE(PumpUntilLinked());
    table.join();
    EXPECT_TRUE(mTransport.mLinkMessageArrived.load());
    std::vector<cTWNetMessage> const toA = LinkRequests(1);
    ASSERT_EQ(toA.size(), 1u);
    EXPECT_EQ(toA[0].mDestination, 100);
    EXPECT_EQ(toA[0].GetDataBufferUWORD(2), local.GetHandle());
}

}  // namespace test_systembuilder_remote
