// An embedded recall of another unit over loopback: an offline ZRX-16 runs in a program of its
// own, and this program's "Embedded Scene Recall" is given scene records that name it by a
// dotted address. An address this program has no connection to is tried first and then
// connected to; an address it is connected to already needs no try; the recall arrives at the
// other unit's scene manager on its parameter 0x1002 (watched through a link to it) after the
// record's delay. Once the unit has ended, a record naming it makes no worker.
#include "OfflineUnitPeer.h"

#include "UnitFirmware/Core/Services/EmbeddedPatchRecall.h"

#include <gtest/gtest.h>

namespace test_embedded_recall_two_programs {

namespace {

QByteArray Record(UWORD scene, UWORD delay, QByteArray const& target)
{
    QByteArray r(1, '\1');
    r += char(scene >> 8);
    r += char(scene & 0xFF);
    r += char(delay >> 8);
    r += char(delay & 0xFF);
    return r + target + '\0';
}

class EmbeddedRecallTwoPrograms : public cOfflineUnitPeerFixture
{
protected:
    void SetUp() override
    {
        SetUpUnit(nZRXUnitType::ZRX_16_DUNMOLE);
        cSyscallMessagesPollLocker lock;
        mRecall = new cEmbeddedPatchRecall(nullptr);
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            delete mRecall;
            mRecall = nullptr;
        }
        cOfflineUnitPeerFixture::TearDown();
    }
    void Recall(QByteArray const& record)
    {
        cSyscallMessagesPollLocker lock;
        mProbe->ClearReceived();
        mProbe->Send(LOCAL_CONNECTION_ID, mRecall->GetHandle(), M_ALL_SET_CURRENT_STORE, record);
    }
    // The scene of the first recall the other unit's scene manager passed on (65535 for none
    // within the time).
    UWORD RecalledScene(int timeoutMs)
    {
        TickUntil([this] { return !mProbe->ReceivedWithMethod(PARAMETER_BASE).isEmpty(); }, 1000000, timeoutMs);
        auto const received = mProbe->ReceivedWithMethod(PARAMETER_BASE);
        if (received.isEmpty() || received[0].data.size() != 2)
            return 0xFFFF;
        return UWORD((UBYTE(received[0].data[0]) << 8) | UBYTE(received[0].data[1]));
    }

    cEmbeddedPatchRecall* mRecall = nullptr;
};

TEST_F(EmbeddedRecallTwoPrograms, ARecallByDottedAddressReachesTheOtherUnitsSceneManager)
{
    StartUnit();
    ASSERT_TRUE(Link("Unit Scene Manager", PARAMETER_BASE + 2, PARAMETER_BASE + 0, false));
    ASSERT_EQ(mTable->GetConnectionIDFromHostName(std::string("127.0.0.2")), INVALID_CONNECTION_ID);

    // Not connected to yet: the address is tried aside, then the worker connects and recalls.
    Recall(Record(42, 0, "127.0.0.2"));
    Pump();
    EXPECT_EQ(mRecall->GetAddressTestCount(), 1);
    EXPECT_EQ(RecalledScene(30000), 42);
    EXPECT_NE(mTable->GetConnectionIDFromHostName(std::string("127.0.0.2")), INVALID_CONNECTION_ID);
    EXPECT_TRUE(TickUntil([this] { return mRecall->GetWorkers().empty(); }, 100, 10000)) << "the worker ends";

    // Connected already: no try; the recall comes after its 25 ticks.
    Recall(Record(43, 128, "127.0.0.1"));
    Pump();
    EXPECT_EQ(mRecall->GetAddressTestCount(), 0);
    ASSERT_EQ(mRecall->GetWorkers().size(), 1u);
    EXPECT_EQ(mRecall->GetWorkers()[0]->GetBoxType(), cEmbeddedPatchRecallWorker::UNIT_BY_ADDRESS);
    EXPECT_EQ(RecalledScene(30000), 43);
    EXPECT_TRUE(TickUntil([this] { return mRecall->GetWorkers().empty(); }, 100, 10000));

    // With the unit gone, its address answers no more: the try fails and makes no worker.
    StopUnit();
    Recall(Record(44, 0, "127.0.0.3"));
    EXPECT_TRUE(TickUntil([this] { return mRecall->GetAddressTestCount() == 0; }, 1000000, 20000));
    EXPECT_TRUE(mRecall->GetWorkers().empty());
    EXPECT_EQ(mTable->GetNumberOfConnections(), 0);
}

} // namespace

}  // namespace test_embedded_recall_two_programs
