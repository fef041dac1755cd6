// "Embedded Scene Recall" in an offline ZRX-16: a recalled record makes a worker that finds the
// unit's scene manager, counts its delay down in ticks and sends the recall on parameter
// 0x1002 (watched through a probe linked to it); records the unit must not act on (its own
// name, a wrong version, short or unterminated ones, a scene it does not have, a unit that
// discovery does not list under the unit find string) make no worker; the settings message
// and the status reply; a dotted address nobody answers at is tried without holding the
// message-poll thread and makes no worker.
#include "OfflineUnitFixture.h"
#include "RecordingNetObject.h"

#include "UnitFirmware/Core/Services/EmbeddedPatchRecall.h"
#include "TWNet/QT/ConnectionThread.h"
#include "TWNet/QT/UnitFinder.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace test_embedded_patch_recall {

namespace {

constexpr UWORD RECALL = PARAMETER_BASE + 2;

QByteArray Word(UWORD v) { return QByteArray(1, char(v >> 8)) + QByteArray(1, char(v & 0xFF)); }

// A status record as a scene holds it: version, scene, delay, target with its NUL.
QByteArray Record(UWORD scene, UWORD delay, QByteArray const& target, UBYTE version = 1)
{
    return QByteArray(1, char(version)) + Word(scene) + Word(delay) + target + QByteArray(1, '\0');
}

class EmbeddedPatchRecallTest : public cOfflineUnitFixture
{
protected:
    EmbeddedPatchRecallTest() : cOfflineUnitFixture(nZRXUnitType::ZRX_16_DUNMOLE) {}

    void SetUp() override
    {
        cOfflineUnitFixture::SetUp();
        ASSERT_TRUE(RebuildUnit());
        {
            cSyscallMessagesPollLocker lock;
            mPage = std::make_unique<cRecordingNetObject>("Test Recall Probe", 1);
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand("Unit Scene Manager", RECALL, "Test Recall Probe", PARAMETER_BASE, false),
                false);
        }
        ASSERT_TRUE(PumpUntilLinked());
        mRecall = mUnit->GetEmbeddedPatchRecall();
        ASSERT_NE(mRecall, nullptr);
    }
    void TearDown() override
    {
        SetConnectionUnitFinder(nullptr);
        ResetPage();
        nOfflineUnit::TearDown(mUnit);
        {
            cSyscallMessagesPollLocker lock;
            mFinder.reset();
        }
        cOfflineUnitFixture::TearDown();
    }

    void Send(UWORD method, QByteArray const& data)
    {
        {
            cSyscallMessagesPollLocker lock;
            mPage->Send(LOCAL_CONNECTION_ID, mRecall->GetHandle(), method, data);
        }
        Pump();
    }
    // The scenes recalled through the scene manager's 0x1002 since the last call.
    std::vector<UWORD> Recalled()
    {
        std::vector<UWORD> scenes;
        for (auto const& m : mPage->ReceivedWithMethod(PARAMETER_BASE))
            if (m.data.size() == 2)
                scenes.push_back(UWORD((UBYTE(m.data[0]) << 8) | UBYTE(m.data[1])));
        mPage->ClearReceived();
        return scenes;
    }
    // Ticks until a recall arrives (at most maxTicks); the tick it came on, 0 for none.
    int TicksUntilRecall(int maxTicks)
    {
        for (int t = 1; t <= maxTicks; ++t) {
            Tick();
            if (!mPage->ReceivedWithMethod(PARAMETER_BASE).isEmpty())
                return t;
        }
        return 0;
    }
    int LiveWorkers() const
    {
        int n = 0;
        for (auto* w : mRecall->GetWorkers())
            n += w != nullptr;
        return n;
    }

    cEmbeddedPatchRecall* mRecall = nullptr;
    std::unique_ptr<cMultiUnitFinder> mFinder;
};

TEST_F(EmbeddedPatchRecallTest, ALocalRecallIsSentOnTheTickAfterItsDelay)
{
    struct sCase {
        UWORD delay;
        int tick;   // the tick the recall goes on
    } const cases[] = {{0, 1}, {10, 2}, {256, 51}, {512 + 128, 126}};
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.delay);
        Send(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Record(41, c.delay, "Local Unit"));
        ASSERT_EQ(LiveWorkers(), 1);
        EXPECT_STREQ(mRecall->GetWorkers().back()->GetName(), "Embedded Scene Recall Worker 01");
        EXPECT_EQ(TicksUntilRecall(200), c.tick);
        EXPECT_EQ(Recalled(), std::vector<UWORD>{41});
        Tick();   // the finished worker goes on the owner's next tick
        EXPECT_TRUE(mRecall->GetWorkers().empty());
        EXPECT_EQ(TicksUntilRecall(60), 0) << "a worker recalls once";
    }
}

TEST_F(EmbeddedPatchRecallTest, TwoRecordsOfOneSceneRunTwoNumberedWorkersAndTheNumbersComeBack)
{
    Send(M_ALL_SET_CURRENT_STORE, Record(4, 0, "Local Unit"));
    Send(M_ALL_SET_CURRENT_STORE, Record(3, 256, "Local Unit"));
    ASSERT_EQ(mRecall->GetWorkers().size(), 2u);
    EXPECT_STREQ(mRecall->GetWorkers()[0]->GetName(), "Embedded Scene Recall Worker 01");
    EXPECT_STREQ(mRecall->GetWorkers()[1]->GetName(), "Embedded Scene Recall Worker 02");

    // Worker 01 ends first: its slot is emptied but kept while worker 02 still runs, so a
    // third record cannot take a running worker's name.
    EXPECT_EQ(TicksUntilRecall(5), 1);
    EXPECT_EQ(Recalled(), std::vector<UWORD>{4});
    Tick();
    ASSERT_EQ(mRecall->GetWorkers().size(), 2u);
    EXPECT_EQ(mRecall->GetWorkers()[0], nullptr);
    Send(M_ALL_SET_CURRENT_STORE, Record(5, 2560, "Local Unit"));
    ASSERT_EQ(mRecall->GetWorkers().size(), 3u);
    EXPECT_STREQ(mRecall->GetWorkers()[2]->GetName(), "Embedded Scene Recall Worker 03");

    EXPECT_GT(TicksUntilRecall(100), 0);
    EXPECT_EQ(Recalled(), std::vector<UWORD>{3});
    EXPECT_GT(TicksUntilRecall(600), 0);
    EXPECT_EQ(Recalled(), std::vector<UWORD>{5});
    Tick();
    EXPECT_TRUE(mRecall->GetWorkers().empty());
    Send(M_ALL_SET_CURRENT_STORE, Record(6, 0, "Local Unit"));
    ASSERT_EQ(mRecall->GetWorkers().size(), 1u);
    EXPECT_STREQ(mRecall->GetWorkers()[0]->GetName(), "Embedded Scene Recall Worker 01");
}

TEST_F(EmbeddedPatchRecallTest, RecordsTheUnitMustNotActOnMakeNoWorker)
{
    QByteArray unterminated = Record(2, 0, "Local Unit");
    unterminated.chop(1);
    struct sCase {
        char const* what;
        QByteArray record;
        char const* error;   // nullptr: ignored without an error
    } const cases[] = {
        {"its own name", Record(2, 0, "Offline ZRX-16"), nullptr},
        {"version 2", Record(2, 0, "Local Unit", 2), "Mismatched version numbers"},
        {"five bytes", Record(2, 0, "").left(5), "at least 6 expected"},
        {"empty", QByteArray(), "at least 6 expected"},
        {"text without its NUL", unterminated, "without a terminated unit text"},
        {"scene 500", Record(500, 0, "Local Unit"), "no such scene"},
        {"scene 65534", Record(65534, 0, "Local Unit"), "no such scene"},
        {"a name no unit finder knows", Record(2, 0, "Hall B"), nullptr},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        Send(M_ALL_SET_CURRENT_STORE, c.record);
        EXPECT_TRUE(mRecall->GetWorkers().empty());
        EXPECT_EQ(mRecall->GetAddressTestCount(), 0);
        if (c.error)
            EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join('\n').toStdString();
        else
            EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
    }
    EXPECT_EQ(TicksUntilRecall(60), 0);
}

TEST_F(EmbeddedPatchRecallTest, ANamedTargetNeedsDiscoveryToListItUnderTheUnitFindString)
{
    {
        cSyscallMessagesPollLocker lock;
        mFinder = std::make_unique<cMultiUnitFinder>(nullptr, 0);
        for (char const* findString : {"Brindlet Find", "RP8 Find"})
            mFinder->StartFindingUnits(findString, false);
        mFinder->UnitSeen(sUnit{QHostAddress("127.0.0.5"), "Hall B", "Brindlet Find", "ZRX-32", 5});
        mFinder->UnitSeen(sUnit{QHostAddress("127.0.0.6"), "Hall C", "RP8 Find", "RP8", 5});
    }
    SetConnectionUnitFinder(mFinder.get());

    Send(M_ALL_SET_CURRENT_STORE, Record(8, 0, "Hall C"));
    EXPECT_TRUE(mRecall->GetWorkers().empty()) << "announced under another find string";
    Send(M_ALL_SET_CURRENT_STORE, Record(8, 0, "Hall B"));
    ASSERT_EQ(mRecall->GetWorkers().size(), 1u);
    EXPECT_EQ(mRecall->GetWorkers()[0]->GetBoxType(), cEmbeddedPatchRecallWorker::UNIT_BY_NAME);
    EXPECT_STREQ(mRecall->GetWorkers()[0]->GetAddress(), "Hall B");
    EXPECT_EQ(TicksUntilRecall(10), 0) << "nothing reaches this unit's own scene manager";
}

// The settings a client gives (256) are what the status reply (11) carries, the target cut
// to 16 characters; a short or unterminated settings message changes nothing.
TEST_F(EmbeddedPatchRecallTest, SettingsAndTheStatusReply)
{
    Send(M_ALL_GET_CURRENT_STORE, QByteArray());
    ASSERT_EQ(mPage->ReceivedWithMethod(M_REPLY_OK).size(), 1);
    EXPECT_EQ(mPage->ReceivedWithMethod(M_REPLY_OK)[0].data, Record(0, 0, ""));

    Send(cEmbeddedPatchRecall::SET_RECALL_SETTINGS, Word(12) + Word(768) + "Rehearsal Room 2 East" + '\0');
    QByteArray const kept = Record(12, 768, "Rehearsal Room 2");
    for (QByteArray const& bad : {Word(13) + Word(1), Word(13) + Word(1) + "Hall", Word(600) + Word(1) + "Hall" + '\0'}) {
        mLog.Clear();
        Send(cEmbeddedPatchRecall::SET_RECALL_SETTINGS, bad);
        EXPECT_FALSE(mLog.Errors().isEmpty()) << bad.toHex().toStdString();
    }
    mPage->ClearReceived();
    Send(M_ALL_GET_CURRENT_STORE, QByteArray());
    ASSERT_EQ(mPage->ReceivedWithMethod(M_REPLY_OK).size(), 1);
    EXPECT_EQ(mPage->ReceivedWithMethod(M_REPLY_OK)[0].data, kept);
    EXPECT_EQ(kept.size(), 16 + 6);
    EXPECT_TRUE(mRecall->GetWorkers().empty()) << "settings recall nothing";
}

// An address nobody answers at: the test runs beside the message-poll thread, which goes on
// delivering, and ends without a worker.
TEST_F(EmbeddedPatchRecallTest, ADottedAddressNobodyAnswersAtIsTriedAsideAndMakesNoWorker)
{
    QElapsedTimer timer;
    timer.start();
    Send(M_ALL_SET_CURRENT_STORE, Record(9, 0, "127.0.0.9"));
    EXPECT_EQ(mRecall->GetAddressTestCount(), 1);
    EXPECT_TRUE(mRecall->GetWorkers().empty());
    Send(M_ALL_GET_CURRENT_STORE, QByteArray());
    EXPECT_EQ(mPage->ReceivedWithMethod(M_REPLY_OK).size(), 1) << "the unit answers while the test runs";
    while (mRecall->GetAddressTestCount() > 0 && timer.elapsed() < 20000)
        Tick();
    EXPECT_EQ(mRecall->GetAddressTestCount(), 0);
    EXPECT_TRUE(mRecall->GetWorkers().empty());
    EXPECT_EQ(TicksUntilRecall(10), 0);
    // Three dots make no address of what is not one.
    for (char const* text : {"127.0.0.300", "a.b.c.d", "127.0.0.1."}) {
        bool testNeeded = true;
        EXPECT_FALSE(cEmbeddedPatchRecall::IsDottedAddress(text)) << text;
        EXPECT_EQ(cEmbeddedPatchRecall::GetBoxTypeFromAddress(text, testNeeded), cEmbeddedPatchRecallWorker::NOT_REACHABLE);
        EXPECT_FALSE(testNeeded);
    }
}

} // namespace

}  // namespace test_embedded_patch_recall
