// The version client against the unit's version object and against peers that answer badly:
// what it stores, when it announces the end of the check, and the version rule its owners apply.
#include "CustomController/Global/ConfigManagerVersion.h"
#include "CustomController/Global/ConfigManagerVersionClient.h"
#include "CustomController/Global/ConfigProtocol.h"
#include "SyscallFixture.h"
#include "TWNet/Core/Syscall.h"

#include <QSignalSpy>
#include <array>
#include <memory>
#include <vector>

namespace version_client_test {

using CustomController::cConfigManagerVersion;
using CustomController::cConfigManagerVersionClient;

// A "Custom Controller Manager Version" that answers 256 with whatever the case gives it.
class cScriptedVersionObject : public cNetObject
{
public:
    // Registers under the name that the client's seek looks up, so the case's method and bytes
    // reach the client as if they came from the unit.
    cScriptedVersionObject(UWORD method, std::vector<UBYTE> data)
        : cNetObject(CustomController::MANAGER_VERSION_NAME, 0), mMethod(method), mData(std::move(data))
    {
    }
    // The destructor body runs while mData, mReply and the override still exist, so the object is
    // withdrawn before the parts it answers with are destroyed.
    ~cScriptedVersionObject() override { Unregister(); }
    void EntrypointMessage(cTWNetMessage& message) override
    {
        // Other methods go to the base class and leave mRequests alone, so the count covers
        // version requests only.
        if (message.mMethod != CustomController::M_GET_MANAGER_VERSION) {
            cNetObject::EntrypointMessage(message);
            return;
        }
        ++mRequests;
        mRequestLength = message.GetLength();
        // The reply goes back along the request's path: same connection, with the asker's handle
        // as destination and this object's own as source.
        mReply.mConnectionId = message.mConnectionId;
        mReply.mDestination = message.mSource;
        mReply.mSource = GetHandle();
        mReply.mMethod = mMethod;
        // The length is the case's byte count. With no data it is 0, the loop writes nothing and
        // the reply still goes out empty.
        mReply.SetLength(UWORD(mData.size()));
        for (size_t i = 0; i < mData.size(); ++i)
            mReply.SetDataBufferUBYTE(mData[i], int(i));
        SyscallSendMessage(mReply);
    }
    int mRequests = 0;
    // -1 means that no request has arrived, which keeps it apart from 0, the length a proper
    // request has.
    int mRequestLength = -1;

private:
    UWORD mMethod;
    std::vector<UBYTE> mData;
    cTWNetMessage mReply;
};

class ConfigManagerVersionClientTest : public cSyscallFixture
{
};

TEST_F(ConfigManagerVersionClientTest, AsksTheUnitsVersionObjectAndKeepsItsAnswer)
{
    cConfigManagerVersion server(CustomController::MANAGER_VERSION_NAME);
    cConfigManagerVersionClient client("SM CC Config Client_ManagerVersionSeek");
    QSignalSpy complete(&client, &cConfigManagerVersionClient::VersionCheckCompleteSignal);

    EXPECT_EQ(client.ManagerVersion(), -1);
    EXPECT_FALSE(client.VersionCheckComplete());
    // False means that a new check was started; true comes back only when one is already pending.
    // The answer arrives during Pump, so the check is still incomplete on the next line.
    EXPECT_FALSE(client.StartSeek(""));
    EXPECT_FALSE(client.VersionCheckComplete());
    Pump();

    EXPECT_EQ(complete.count(), 1);
    EXPECT_TRUE(client.VersionCheckComplete());
    // The minimum of 1.3.0 is also the client's default, so it is this 1 in place of -1 that shows
    // an answer was stored.
    EXPECT_EQ(client.ManagerVersion(), 1);
    // Packed with major in the lowest byte, then minor, then patch: 1.3.0 is 0x000301.
    // MinimumVersionLong turns the order round to 0x010300, so that a plain number comparison
    // ranks major first; 1.2.255 is then 0x0102FF, just below it.
    EXPECT_EQ(client.ClientAppMinVersion(), 0x000301u);
    EXPECT_EQ(cConfigManagerVersionClient::MinimumVersionLong(client.ClientAppMinVersion()), 0x010300u);
    EXPECT_TRUE(client.ClientVersionAccepted(CustomController::ToVersionLong(1, 3, 0)));
    EXPECT_FALSE(client.ClientVersionAccepted(CustomController::ToVersionLong(1, 2, 255)));

    // A second check starts afresh: not complete until its answer, the values kept meanwhile.
    EXPECT_FALSE(client.StartSeek(""));
    EXPECT_FALSE(client.VersionCheckComplete());
    EXPECT_EQ(client.ManagerVersion(), 1);
    Pump();
    EXPECT_EQ(complete.count(), 2);
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
}

TEST_F(ConfigManagerVersionClientTest, AUnitWithoutAVersionObjectCompletesOnceWithTheDefaults)
{
    cConfigManagerVersionClient client("client_ManagerVersionSeek");
    // Values unlike the defaults, so the checks below show that a failed lookup resets both and
    // does not merely leave them untouched.
    client.SetData(7, {{2, 0, 0}});
    QSignalSpy complete(&client, &cConfigManagerVersionClient::VersionCheckCompleteSignal);
    EXPECT_FALSE(client.StartSeek(""));
    Pump();
    EXPECT_EQ(complete.count(), 1);
    EXPECT_TRUE(client.VersionCheckComplete());
    EXPECT_EQ(client.ManagerVersion(), -1);
    EXPECT_EQ(client.ClientAppMinVersion(), 0x000301u);
}

TEST_F(ConfigManagerVersionClientTest, ASeekAlreadyPendingStartsNothing)
{
    cConfigManagerVersion server(CustomController::MANAGER_VERSION_NAME);
    cConfigManagerVersionClient client("client_ManagerVersionSeek");
    QSignalSpy complete(&client, &cConfigManagerVersionClient::VersionCheckCompleteSignal);
    EXPECT_FALSE(client.StartSeek(""));
    // True reports the check already under way. The single signal after Pump shows that the second
    // call added no check of its own.
    EXPECT_TRUE(client.StartSeek(""));
    Pump();
    EXPECT_EQ(complete.count(), 1);
    EXPECT_EQ(client.ManagerVersion(), 1);
}

// What the client keeps from each kind of answer, starting from stored values 9 / 2.1.0.
struct sAnswerCase
{
    char const* what;
    UWORD method;
    std::vector<UBYTE> data;
    int version;
    // Major in the lowest byte, so the stored 2.1.0 reads 0x000102.
    ULONG packedMinimum;
    bool errorLogged;
};

TEST_F(ConfigManagerVersionClientTest, EachKindOfAnswerEndsTheCheck)
{
    // The first two bytes are the manager version, high byte first (0x01, 0x02 gives 258),
    // followed by major, minor and patch. Method 3 and answers under five bytes fall back to the
    // defaults, but only the short ones log an error. An unexpected method logs one too, yet keeps
    // the stored 9 and 2.1.0 and ignores its data.
    std::vector<sAnswerCase> const cases = {
        {"a full answer", M_REPLY_OK, {0x01, 0x02, 1, 4, 0}, 258, 0x000401, false},
        {"a longer answer (the five bytes count)", M_REPLY_OK, {0x00, 0x01, 1, 3, 7, 0xEE}, 1, 0x070301, false},
        {"method 3: the object has gone", M_REPLY_FAIL, {}, -1, 0x000301, false},
        {"a short answer", M_REPLY_OK, {0x00, 0x01, 1, 3}, -1, 0x000301, true},
        {"an empty answer", M_REPLY_OK, {}, -1, 0x000301, true},
        {"an unexpected method", 300, {0x00, 0x05, 9, 9, 9}, 9, 0x000102, true},
    };
    for (sAnswerCase const& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, an error logged by an earlier case would count against a later one that
        // expects none.
        mLog.Clear();
        // Server and client live for one pass only, so each case starts with a single version
        // object and a client that has asked nothing.
        cScriptedVersionObject server(c.method, c.data);
        cConfigManagerVersionClient client("client_ManagerVersionSeek");
        client.SetData(9, {{2, 1, 0}});
        QSignalSpy complete(&client, &cConfigManagerVersionClient::VersionCheckCompleteSignal);
        EXPECT_FALSE(client.StartSeek(""));
        Pump();
        EXPECT_EQ(server.mRequests, 1);
        EXPECT_EQ(server.mRequestLength, 0);
        EXPECT_EQ(complete.count(), 1);
        EXPECT_TRUE(client.VersionCheckComplete());
        EXPECT_FALSE(client.AwaitingReply());
        EXPECT_EQ(client.ManagerVersion(), c.version);
        EXPECT_EQ(client.ClientAppMinVersion(), c.packedMinimum);
        EXPECT_EQ(!mLog.Errors().isEmpty(), c.errorLogged) << mLog.Errors().join("\n").toStdString();
    }
}

TEST_F(ConfigManagerVersionClientTest, MessagesAfterTheAnswerAreNotTakenAsAnotherAnswer)
{
    cConfigManagerVersion server(CustomController::MANAGER_VERSION_NAME);
    cConfigManagerVersionClient client("client_ManagerVersionSeek");
    QSignalSpy complete(&client, &cConfigManagerVersionClient::VersionCheckCompleteSignal);
    client.StartSeek("");
    Pump();
    ASSERT_EQ(complete.count(), 1);

    cTWNetMessage late;
    late.mConnectionId = LOCAL_CONNECTION_ID;
    late.mDestination = client.GetHandle();
    late.mSource = server.GetHandle();
    // Taken as an answer, this method would reset the version to -1, as in the method 3 case
    // above, and signal again. A count of 1 and version 1 show that it was ignored.
    late.mMethod = M_REPLY_FAIL;
    late.SetLength(0);
    SyscallSendMessage(late);
    Pump();
    EXPECT_EQ(complete.count(), 1);
    EXPECT_EQ(client.ManagerVersion(), 1);
}

// The rule: major first, then minor, then patch.
TEST(ConfigManagerVersionRule, MajorDecidesBeforeMinorAndPatch)
{
    struct sRule
    {
        std::array<UBYTE, 3> minimum;
        std::array<UBYTE, 3> own;
        bool accepted;
    };
    // Each row is minimum, own version, verdict. 1.3.9 fails against 1.4.0 because minor decides
    // before patch, and 1.255.255 fails against 2.0.0 because major decides before both. An equal
    // version is accepted.
    std::vector<sRule> const rules = {
        {{{1, 4, 0}}, {{1, 3, 9}}, false}, {{{1, 3, 0}}, {{1, 3, 0}}, true}, {{{0, 9, 9}}, {{1, 0, 0}}, true},
        {{{1, 3, 1}}, {{1, 3, 0}}, false}, {{{2, 0, 0}}, {{1, 255, 255}}, false}, {{{1, 3, 0}}, {{1, 3, 255}}, true},
    };
    // This test has no fixture, so it sets up the syscall layer itself and must take it down at
    // the end.
    InitialiseSyscall(cConnectionTerminatedBehaviourDelegate::GIVE_UP_CURRENT_COMMAND, false);
    {
        // The inner block destroys the client before UninitialiseSyscall runs.
        cConfigManagerVersionClient client("rule_ManagerVersionSeek");
        for (sRule const& r : rules) {
            client.SetData(1, r.minimum);
            // EXPECT rather than ASSERT: a failed ASSERT would return at once and skip
            // UninitialiseSyscall.
            EXPECT_EQ(client.ClientVersionAccepted(CustomController::ToVersionLong(r.own[0], r.own[1], r.own[2])),
                      r.accepted)
                << int(r.minimum[0]) << "." << int(r.minimum[1]) << "." << int(r.minimum[2]) << " against "
                << int(r.own[0]) << "." << int(r.own[1]) << "." << int(r.own[2]);
        }
    }
    UninitialiseSyscall();
}

} // namespace version_client_test
