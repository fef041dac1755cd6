// The non-linear controller against peer objects, with delivery and ticks driven by the test:
// table value and index kept together whichever side moves, limits, the read-only touched
// flag and the sync answers.
#include "QtGUIComponents/TWNetDrivers/Widgets/NonLinearContCntrDriver.h"
#include "EventLoopWait.h"
#include "PeerFixture.h"

#include <QSignalSpy>
#include <cmath>
#include <memory>
#include <thread>

namespace test_nonlinear_controller {

namespace {
// Drives a cNonLinearContCntrDriver, which holds a table value and an index into that table,
// against a peer object whose parameters are linked to the driver's methods. A test links the
// peer, lets it send or sets the driver directly, then reads both values back or runs Tick and
// looks at what the peer received. The driver is made and destroyed under a
// cSyscallMessagesPollLocker, and the tests take the same lock when they call its set method
// themselves.
constexpr UWORD VALUE = 0x1000;
constexpr UWORD TOUCHED = 0x1001;
constexpr UWORD RANGE = 0x1002;
constexpr UWORD FADER_NULL = 0x1003;
constexpr UWORD LINEAR = 0x1004;
constexpr UWORD LINEAR_RANGE = 0x1005;

class NonLinearTest : public cPeerFixture
{
protected:
    NonLinearTest()
        : cPeerFixture("NL Peer", "NL Fader")
    {
    }
    void SetUp() override
    {
        cPeerFixture::SetUp();
        cSyscallMessagesPollLocker lock;
        // The driver is given the address of mLookup, so the table has to outlive it; mLookup is
        // declared before mDriver and is therefore destroyed after it.
        mDriver.reset(new cNonLinearContCntrDriver("NL Fader", &mLookup));
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mDriver.reset();
        }
        cPeerFixture::TearDown();
    }
    QVector<int> Words(UWORD method) const { return WordsOn(method); }

    cFaderLookup mLookup{196};
    std::unique_ptr<cNonLinearContCntrDriver> mDriver;
};
} // namespace

TEST_F(NonLinearTest, ReceivedTableValuesMoveTheIndexWithinTheTable)
{
    LinkPeer(0, VALUE);
    struct sCase {
        UWORD sent;
        UWORD table;
        UWORD linear;
    } const cases[] = {
        {32768, 32768, 196},  // 0 dB is the top of a 196-step table
        {40000, 32768, 196},  // above the table: limited to its last entry
        {7000, 7000, 1},      // between entries 0 and 1: the first entry above, value kept
        {0, 0, 0},
        {gFaderLawTable[100], gFaderLawTable[100], 100},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.sent);
        SendFromPeer(0, c.sent);
        EXPECT_EQ(mDriver->GetTableValue(), c.table);
        EXPECT_EQ(mDriver->GetLinearValue(), c.linear);
        // What arrived is not sent back, but the index goes out on the next tick.
        mPeer->ClearReceived();
        Tick();
        EXPECT_TRUE(Words(VALUE).isEmpty());
    }
}

TEST_F(NonLinearTest, ReceivedIndexIsLimitedAndSetsTheTableValue)
{
    LinkPeer(1, LINEAR);
    // 300 lies past the last index, 196, so it is cut to 196 and the table value becomes the last
    // entry, 32768.
    SendFromPeer(1, 300);
    EXPECT_EQ(mDriver->GetLinearValue(), 196);
    EXPECT_EQ(mDriver->GetTableValue(), 32768);
    SendFromPeer(1, 10);
    EXPECT_EQ(mDriver->GetLinearValue(), 10);
    EXPECT_EQ(mDriver->GetTableValue(), gFaderLawTable[10]);
}

TEST_F(NonLinearTest, TicksSendEachSideOnceAndTouchedIsRefused)
{
    LinkPeer(0, VALUE);
    LinkPeer(1, LINEAR);
    LinkPeer(2, TOUCHED);
    Tick();  // first tick: starting point only
    EXPECT_TRUE(mPeer->ReceivedWithMethod(PARAMETER_BASE).isEmpty());
    {
        cSyscallMessagesPollLocker lock;
        mDriver->SetAndFlushLinearValueToNonLinearValue(150);
    }
    // Cleared after the set, so what is counted below was sent by the tick alone.
    mPeer->ClearReceived();
    Tick();
    EXPECT_EQ(Words(PARAMETER_BASE + 0), QVector<int>{gFaderLawTable[150]});
    EXPECT_EQ(Words(PARAMETER_BASE + 1), QVector<int>{150});
    // Nothing has changed since the last tick and the received list was not cleared, so a size of
    // 1 shows that this tick sent nothing more.
    Tick();
    EXPECT_EQ(Words(PARAMETER_BASE + 0).size(), 1);

    mLog.Clear();
    SendFromPeer(2, 1);
    EXPECT_EQ(mLog.ErrorCount("M_CONTINUOUS_CONTROLLER_TOUCHED - is read only"), 1);
}

TEST_F(NonLinearTest, NewSubscribersAreSyncedExceptForFaderNull)
{
    {
        cSyscallMessagesPollLocker lock;
        mDriver->SetAndFlushLinearValueToNonLinearValue(196);
    }
    Tick();
    Tick();
    // Index 196 goes with table value 32768, which is 0x8000, and 196 itself is 0x00c4; the two
    // ranges carry 0 and that same top value as words, with one more zero byte.
    struct sCase {
        UWORD method;
        QByteArray payload;
    } const cases[] = {
        {VALUE, QByteArray::fromHex("8000")},
        {TOUCHED, QByteArray::fromHex("00")},
        {RANGE, QByteArray::fromHex("0000800000")},
        {LINEAR, QByteArray::fromHex("00c4")},
        {LINEAR_RANGE, QByteArray::fromHex("000000c400")},
    };
    // Each case links a peer parameter of its own, 3 to 7, so no count mixes the answers to two
    // methods.
    UWORD peerParameter = 3;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.method);
        mPeer->ClearReceived();
        cAudioDriver::QueueLink("NL Fader", c.method, "NL Peer", PARAMETER_BASE + peerParameter, true, false, false);
        ASSERT_TRUE(PumpUntilLinked());
        auto const got = mPeer->ReceivedWithMethod(PARAMETER_BASE + peerParameter);
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got.front().data.toHex(), c.payload.toHex());
        ++peerParameter;
    }
    mLog.Clear();
    mPeer->ClearReceived();
    // This method has no sync answer: linking still succeeds, the peer gets nothing and an error
    // is logged.
    cAudioDriver::QueueLink("NL Fader", FADER_NULL, "NL Peer", PARAMETER_BASE + 0, true, false, false);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_TRUE(mPeer->ReceivedWithMethod(PARAMETER_BASE).isEmpty());
    EXPECT_GE(mLog.ErrorCount("UpdateNewObject needs overloading"), 1);
}

} // namespace test_nonlinear_controller
