// The meters of an offline ZRX-64 and an offline ZRX-16 as a peer on loopback takes them, the
// unit running in a program of its own: linked as the application links them (datagram links
// to "Metering Sources"), every action tick brings the unit's blocks in order, each of the
// length its unit size gives and every level off (nothing measures offline), and the unit's
// own chain through "Metering Repeater" and "Chromatic Meter" keeps the LED dark; the blocks
// stop when the peer switches them off or takes its links down. After a restart the
// repeater's ballistics and the chromatic meter's steps are those set before, while the
// metering sources send again whatever they were told.
#include "OfflineUnitPeer.h"

#include "Common/MeteringRepeater.h"
#include "TWNet/Core/ValueConversions.h"

#include <gtest/gtest.h>
#include <memory>

namespace test_metering_two_programs {

namespace {

struct sUnitCase {
    nZRXUnitType::eZRXUnitType type;
    char const* name;
    int inputs, mixes;
    bool echoCanceller;   // the offline ZRX-64 and ZRX-32 have the module, the ZRX-16 not
};

std::ostream& operator<<(std::ostream& out, sUnitCase const& c) { return out << c.name; }

QByteArray Word(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w & 0xFF);
    return b;
}

std::string Hex(QByteArray const& b) { return b.toHex().toStdString(); }

// The blocks of "Metering Sources", each linked to the probe's parameter of the same number.
constexpr UWORD BLOCKS[] = {0x1001, 0x1002, 0x1003, 0x1007, 0x1008};
constexpr UWORD LED_COLOUR = 0x100F;

class MeteringTwoPrograms : public cOfflineUnitPeerFixture, public ::testing::WithParamInterface<sUnitCase>
{
protected:
    void SetUp() override
    {
        SetUpUnit(GetParam().type);
        Start();
    }
    void Start()
    {
        StartUnit();
        ASSERT_TRUE(Find("Metering Sources", mConnection, mSources));
        ASSERT_TRUE(Find("Metering Repeater", mConnection, mRepeater));
        ASSERT_TRUE(Find("Chromatic Meter", mConnection, mChromatic));
    }
    // The blocks in the order the unit sends them, and each one's length: a record per input
    // or mix, the chromatic and echo-canceller blocks of fixed size.
    std::vector<std::pair<UWORD, int>> ExpectedCycle() const
    {
        sUnitCase const& u = GetParam();
        std::vector<std::pair<UWORD, int>> cycle = {
            {0x1001, 10 * u.inputs}, {0x1002, 8 * u.inputs}, {0x1003, 20 * u.mixes}, {0x1007, 140}};
        if (u.echoCanceller)
            cycle.push_back({0x1008, 96});
        return cycle;
    }
    // The five links the application makes to start (or, with remove, stop) metering.
    bool LinkBlocks(bool remove = false)
    {
        {
            cSyscallMessagesPollLocker lock;
            for (UWORD m : BLOCKS)
                gSystemBuilder->AddLinkCommandToList(
                    sParameterLinkingCommand("127.0.0.1/Metering Sources", m, "Offline Unit Probe", m, false, remove,
                                             true),
                    false);
        }
        return TickUntil([] { return !gSystemBuilder->IsBusy(); }, 1000000, 10000);
    }
    bool LinkLed()
    {
        {
            cSyscallMessagesPollLocker lock;
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand("127.0.0.1/Chromatic Meter", LED_COLOUR, "Offline Unit Probe", LED_COLOUR),
                false);
        }
        return TickUntil([] { return !gSystemBuilder->IsBusy(); }, 1000000, 10000);
    }
    // Block messages received so far, in order.
    QVector<sRecordedMessage> Blocks() const
    {
        QVector<sRecordedMessage> blocks;
        cSyscallMessagesPollLocker lock;
        for (auto const& r : mProbe->Received())
            if (r.method >= 0x1001 && r.method <= 0x1008)
                blocks << r;
        return blocks;
    }
    int Count(UWORD method) const
    {
        cSyscallMessagesPollLocker lock;
        return mProbe->ReceivedWithMethod(method).size();
    }
    void Clear()
    {
        cSyscallMessagesPollLocker lock;
        mProbe->ClearReceived();
    }
    // Waits until what was told before has been applied by the unit (its answer to a status
    // request comes after), then for a few of the unit's ticks.
    void Settle()
    {
        QByteArray const status = Ask(mConnection, mRepeater, M_ALL_GET_CURRENT_STORE, QByteArray());
        EXPECT_EQ(status.size(), 7);
        Ask(mConnection, mRepeater, M_ALL_GET_CURRENT_STORE, QByteArray());
    }
    // After Settle: whether blocks keep coming over a stretch of the unit's ticks.
    bool BlocksArriveWithin(int ms)
    {
        Clear();
        return TickUntil([this] { return !Blocks().isEmpty(); }, 1000000, ms);
    }

    UWORD mConnection = 0, mSources = 0, mRepeater = 0, mChromatic = 0;
};

TEST_P(MeteringTwoPrograms, EveryTickBringsEachBlockInOrderAtTheOfflineFloorUntilAskedToStop)
{
    ASSERT_TRUE(LinkLed());
    ASSERT_TRUE(LinkBlocks());
    auto const cycle = ExpectedCycle();
    constexpr int CYCLES = 8;
    // The unit makes its half of the links one after another, so the first ticks may bring
    // only some blocks. Once every block has come at least once, whole cycles follow.
    ASSERT_TRUE(TickUntil(
        [&] {
            for (auto const& c : cycle)
                if (Count(c.first) == 0)
                    return false;
            return true;
        },
        1000000, 20000));
    Clear();
    ASSERT_TRUE(TickUntil([&] { return Count(0x1001) >= CYCLES + 1; }, 1000000, 20000));
    QVector<sRecordedMessage> const blocks = Blocks();
    // From the first block 1 on, the blocks come as whole cycles in the unit's order; the
    // last may still be arriving.
    int first = 0;
    while (first < blocks.size() && blocks[first].method != 0x1001)
        ++first;
    ASSERT_GE(blocks.size() - first, int(CYCLES * cycle.size()));
    for (int k = first; k < blocks.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "block " << k - first);
        auto const& want = cycle[size_t(k - first) % cycle.size()];
        ASSERT_EQ(blocks[k].method, want.first);
        ASSERT_EQ(blocks[k].data.size(), want.second);
        for (int at = 0; at < want.second; at += 2)
            ASSERT_EQ(SWORD((UBYTE(blocks[k].data[at]) << 8) | UBYTE(blocks[k].data[at + 1])), -32767) << at;
    }
    // The unit's highest level, off, reaches the chromatic meter after every zone block: the
    // LED stays dark. (The unit links its repeater to the meter among its other start-up
    // links, which may still be in hand when the first blocks come.)
    EXPECT_TRUE(TickUntil(
        [&] {
            cSyscallMessagesPollLocker lock;
            return !mProbe->ReceivedWithMethod(LED_COLOUR).isEmpty();
        },
        1000000, 20000));
    {
        cSyscallMessagesPollLocker lock;
        auto const led = mProbe->ReceivedWithMethod(LED_COLOUR);
        ASSERT_FALSE(led.isEmpty());
        for (auto const& r : led)
            ASSERT_EQ(Hex(r.data), "000000");
    }

    // Switched off: no block after the switch has been applied; switched on: they come again.
    Tell(mConnection, mSources, 0x1000, QByteArray(1, '\0'), 0);
    Settle();
    EXPECT_FALSE(BlocksArriveWithin(300));
    Tell(mConnection, mSources, 0x1000, QByteArray(1, '\1'), 0);
    EXPECT_TRUE(BlocksArriveWithin(5000));

    // The links taken down, as the application does when metering is switched off.
    ASSERT_TRUE(LinkBlocks(true));
    Settle();
    EXPECT_FALSE(BlocksArriveWithin(300));
}

TEST_P(MeteringTwoPrograms, BallisticsAndStepsSurviveARestartTheSwitchOffDoesNot)
{
    auto gain = [](SWORD g) { return Word(GainToUWORD(g)); };
    Tell(mConnection, mRepeater, cMeteringRepeaterBase::METHOD_ATTACK_STEP, gain(2560), 0);
    Tell(mConnection, mRepeater, cMeteringRepeaterBase::METHOD_DECAY_STEP, gain(-768), 0);
    Tell(mConnection, mRepeater, cMeteringRepeaterBase::METHOD_PEAK_HOLD, Word(40), 0);
    Tell(mConnection, mChromatic, PARAMETER_BASE + 7, QByteArray("\x11\x22\x33", 3), 0);
    Tell(mConnection, mChromatic, PARAMETER_BASE + 3, gain(-12800), 0);
    Tell(mConnection, mSources, 0x1000, QByteArray(1, '\0'), 0);
    QByteArray const ballistics = Ask(mConnection, mRepeater, M_ALL_GET_CURRENT_STORE, QByteArray());
    QByteArray const steps = Ask(mConnection, mChromatic, M_ALL_GET_CURRENT_STORE, QByteArray());
    EXPECT_EQ(Hex(ballistics), "018a007d000028");
    ASSERT_EQ(steps.size(), 31);
    EXPECT_EQ(Hex(steps.mid(13, 6)), "da0011223302");   // step 2: its level, the new colour, mode 2
    EXPECT_EQ(Hex(steps.mid(19, 2)), "ce00");           // step 3's new level

    StopUnit();
    Start();
    EXPECT_EQ(Hex(Ask(mConnection, mRepeater, M_ALL_GET_CURRENT_STORE, QByteArray())), Hex(ballistics));
    EXPECT_EQ(Hex(Ask(mConnection, mChromatic, M_ALL_GET_CURRENT_STORE, QByteArray())), Hex(steps));
    // The switch is not kept: the new unit's blocks come as soon as they are linked.
    ASSERT_TRUE(LinkBlocks());
    EXPECT_TRUE(BlocksArriveWithin(5000));
}

// The application's repeater, sending changes only, fed over loopback by the unit program's
// blocks (nothing measures offline: every meter is still): a display gets each meter once, a
// display linked later gets it with the next block, and neither again while it stays still.
TEST_P(MeteringTwoPrograms, ARepeaterSendingChangesOnlyGivesEachNewLinkTheStillMeterOnce)
{
    sUnitCase const& u = GetParam();
    struct sPeerSide {
        std::unique_ptr<cMeteringRepeaterBase> repeater;
        std::unique_ptr<cRecordingNetObject> early, late;
        ~sPeerSide()
        {
            cSyscallMessagesPollLocker lock;
            late.reset();
            early.reset();
            repeater.reset();
        }
    } peer;
    constexpr char const* REPEATER = "Peer Meter Repeater";
    constexpr UWORD ZONE_BLOCK_SEEN = 0x1003;   // the zone block passed on: one a tick
    auto link = [](UWORD method, char const* display, UWORD displayMethod) {
        cSyscallMessagesPollLocker lock;
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(REPEATER, method, display, displayMethod), false);
    };
    auto count = [](cRecordingNetObject const& display, UWORD method) {
        cSyscallMessagesPollLocker lock;
        return display.ReceivedWithMethod(method).size();
    };
    {
        cSyscallMessagesPollLocker lock;
        peer.repeater = std::make_unique<cMeteringRepeaterBase>(REPEATER, true, "127.0.0.1/", UBYTE(u.inputs),
                                                                 UBYTE(u.mixes));
        peer.repeater->SendChangesOnly(true);
        peer.repeater->CreateAssignments("127.0.0.1/Metering Sources", 0, true);
        peer.early = std::make_unique<cRecordingNetObject>("Early Meter Display",
                                                           cMeteringRepeaterBase::NUMBER_OF_PARAMETERS);
        peer.late = std::make_unique<cRecordingNetObject>("Late Meter Display",
                                                          cMeteringRepeaterBase::NUMBER_OF_PARAMETERS);
    }
    std::vector<UWORD> const meters = {4104, 4552, 4744, 5320, 5586};
    for (UWORD m : meters)
        link(m, "Early Meter Display", m);
    link(cMeteringRepeaterBase::METHOD_ZONE_BLOCK, "Offline Unit Probe", ZONE_BLOCK_SEEN);
    ASSERT_TRUE(TickUntil([] { return !gSystemBuilder->IsBusy(); }, 1000000, 30000));
    ASSERT_TRUE(TickUntil(
        [&] {
            for (UWORD m : meters)
                if (count(*peer.early, m) == 0)
                    return false;
            return true;
        },
        1000000, 30000));
    int const seen = Count(ZONE_BLOCK_SEEN);
    ASSERT_TRUE(TickUntil([&] { return Count(ZONE_BLOCK_SEEN) >= seen + 10; }, 1000000, 30000));
    for (UWORD m : meters)
        EXPECT_EQ(count(*peer.early, m), 1) << m;
    {
        cSyscallMessagesPollLocker lock;
        EXPECT_EQ(Hex(peer.early->ReceivedWithMethod(4104).front().data), "80018001");
        EXPECT_EQ(Hex(peer.early->ReceivedWithMethod(4552).front().data), "800100");
    }

    // Linked while the meter is still: it comes with the block after the link is made.
    link(4104, "Late Meter Display", 4104);
    ASSERT_TRUE(TickUntil([] { return !gSystemBuilder->IsBusy(); }, 1000000, 30000));
    int const linked = Count(ZONE_BLOCK_SEEN);
    ASSERT_TRUE(TickUntil([&] { return count(*peer.late, 4104) == 1; }, 1000000, 30000));
    EXPECT_LE(Count(ZONE_BLOCK_SEEN), linked + 2);
    int const after = Count(ZONE_BLOCK_SEEN);
    ASSERT_TRUE(TickUntil([&] { return Count(ZONE_BLOCK_SEEN) >= after + 10; }, 1000000, 30000));
    EXPECT_EQ(count(*peer.late, 4104), 1);
    {
        cSyscallMessagesPollLocker lock;
        EXPECT_EQ(Hex(peer.late->ReceivedWithMethod(4104).front().data), "80018001");
    }
    EXPECT_EQ(count(*peer.early, 4744), 1);
}

INSTANTIATE_TEST_SUITE_P(OfflineUnits, MeteringTwoPrograms,
                         ::testing::Values(sUnitCase{nZRXUnitType::ZRX_64_BRINDLET, "ZRX64", 64, 64, true},
                                           sUnitCase{nZRXUnitType::ZRX_16_DUNMOLE, "ZRX16", 16, 16, false}),
                         [](testing::TestParamInfo<sUnitCase> const& info) { return std::string(info.param.name); });

} // namespace

}  // namespace test_metering_two_programs
