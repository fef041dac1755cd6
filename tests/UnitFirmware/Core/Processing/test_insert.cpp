// The insert block on the input and mix processors of a recording FDSP driver: the
// switching sequence word by word (return and through muted on the first tick, send, return
// and through levels on the fourth), assignment by the channel mapper only, the status
// versions, scene change tracking, reset, start-up and restart over the same store, and the
// intermediate of a stereo pair, through which assignments do not travel.
#include "ChannelBlockFixture.h"

#include "UnitFirmware/Core/Mixing/CoeffLookup.h"
#include "UnitFirmware/Core/Processing/Insert.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include <cmath>
#include <functional>

namespace test_insert {

using namespace nChannelBlockTest;

namespace {

constexpr UBYTE CHANNEL = 9;   // the tenth input: its block starts at 1152
constexpr ULONG LOW_BITS = 0xF;

UWORD Base() { return cFPGAInputProc::GetChannelBaseAddress(CHANNEL); }
UWORD Send1() { return UWORD(Base() + 94); }
UWORD Return1() { return UWORD(Base() + 22); }
UWORD Through1() { return UWORD(Base() + 23); }

// The -64 dB the return and through paths hold while the insert switches.
ULONG MuteWord() { return ULONG(COEFF_LOOKUP.GetCoeffS3d24(-16384, false)) & ~LOW_BITS; }

class InsertTest : public cChannelBlockFixture
{
protected:
    std::unique_ptr<cInsertDriver> NewInsert1(bool forceDefaults = false)
    {
        return std::make_unique<cInsertDriver>("Insert 1, Input Channel 10", mStore.get(), mInputProcessor.get(),
                                               Send1(), Return1(), Through1(), forceDefaults);
    }
    // The input processor's writes on each of the next ticks ("tick n: address=word").
    std::vector<std::string> Run(int ticks)
    {
        Mark();
        std::vector<std::string> out;
        for (int t = 1; t <= ticks; ++t) {
            Tick();
            for (auto const& w : InputWritten())
                out.push_back("tick " + std::to_string(t) + ": " + std::to_string(w.first) + "=" +
                              std::to_string(w.second));
        }
        return out;
    }
    static std::string At(int tick, UWORD address, ULONG word)
    {
        return "tick " + std::to_string(tick) + ": " + std::to_string(address) + "=" + std::to_string(word);
    }
};

} // namespace

TEST_F(InsertTest, MuteWordIsMinus64dB)
{
    double const expected = 268435456.0 * std::pow(10.0, -64.0 / 20.0);
    EXPECT_NEAR(double(MuteWord()), expected, expected * 0.012);
}

// Each row takes the insert from the row before to its assignment, bypass and level mode:
// return and through muted on the first tick, nothing on the second and third, the three
// levels of the row on the fourth (words as written, their four low bits clear).
TEST_F(InsertTest, SwitchingSequenceWords)
{
    auto insert = NewInsert1();
    Ticks(5);
    cInsertNetObject& object = *insert->GetInsert();
    struct sCase {
        char const* what;
        bool assigned;
        int bypass;
        int mode;
        ULONG send, ret, through;
    } const cases[] = {
        {"assigned, digital", true, 0, 0, 0x40000000, 0x04000000, 0},
        {"assigned, analogue", true, 0, 1, 0x40000000, 41302837 & ~LOW_BITS, 0},
        {"assigned, -10 dBV", true, 0, 2, 276439356 & ~LOW_BITS, 165211349 & ~LOW_BITS, 0},
        {"bypassed, -10 dBV", true, 1, 2, 276439356 & ~LOW_BITS, 0, 0x10000000},
        {"bypassed, analogue", true, 1, 1, 0x40000000, 0, 0x10000000},
        {"unassigned, digital", false, 0, 0, 0x40000000, 0, 0x10000000},
        {"unassigned, -10 dBV", false, 0, 2, 276439356 & ~LOW_BITS, 0, 0x10000000},
        {"unassigned and bypassed, analogue", false, 1, 1, 0x40000000, 0, 0x10000000},
        {"assigned again, digital", true, 0, 0, 0x40000000, 0x04000000, 0},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        insert->AssignInsert(c.assigned, false);
        Pump();
        Send(object, PARAMETER_BASE + cInsertNetObject::BYPASS, Bytes({c.bypass}));
        Send(object, PARAMETER_BASE + cInsertNetObject::LEVEL_MODE, Bytes({c.mode}));
        EXPECT_EQ(Run(5), (std::vector<std::string>{At(1, Return1(), MuteWord()), At(1, Through1(), MuteWord()),
                                                    At(4, Send1(), c.send), At(4, Return1(), c.ret),
                                                    At(4, Through1(), c.through)}));
    }
    // The driver's own operations with a mode no message can set: the send is left as it was
    // and, assigned, the return too.
    Mark();
    insert->SetBypassAndLevel(true, false, 3);
    EXPECT_EQ(InputWritten(), (tWrites{{Through1(), 0}}));
    insert->SetBypassAndLevel(false, false, 9);
    EXPECT_EQ(InputWritten(), (tWrites{{Return1(), 0}, {Through1(), 0x10000000}}));
}

// Only the channel mapper assigns: a page's 4096 changes nothing and goes nowhere.
// Assigning an unassigned insert announces it and switches; assigning it again does
// nothing. The second-assignment flag switches to the digital levels without a message.
TEST_F(InsertTest, AssignmentComesFromTheChannelMapperOnly)
{
    auto insert = NewInsert1();
    Ticks(5);
    cInsertNetObject& object = *insert->GetInsert();
    for (UWORD p = 0; p < cInsertNetObject::NUMBER_OF_PARAMETERS; ++p)
        Link(object.GetName(), p, "Other Page", p, false);

    Send(object, PARAMETER_BASE + cInsertNetObject::ASSIGNED, Bytes({1}));
    EXPECT_FALSE(object.GetAssigned());
    EXPECT_TRUE(Announced(*mOther).empty());
    EXPECT_TRUE(Announced(*mPage).empty());
    EXPECT_TRUE(mLog.HasError("Insert needs to be assigned via the channel mapper"));
    EXPECT_TRUE(Run(5).empty());

    mOther->ClearReceived();
    insert->AssignInsert(true, false);
    Pump();
    EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 0, "01"}}));
    EXPECT_EQ(Run(5).size(), 5u);
    EXPECT_TRUE(object.GetAssigned());

    mOther->ClearReceived();
    insert->AssignInsert(true, false);
    Pump();
    EXPECT_TRUE(Announced(*mOther).empty());
    EXPECT_TRUE(Run(5).empty());

    Send(object, PARAMETER_BASE + cInsertNetObject::LEVEL_MODE, Bytes({2}));
    Ticks(5);
    mOther->ClearReceived();
    insert->AssignInsert(true, true);
    Pump();
    EXPECT_TRUE(Announced(*mOther).empty());
    EXPECT_EQ(Run(5), (std::vector<std::string>{At(1, Return1(), MuteWord()), At(1, Through1(), MuteWord()),
                                                At(4, Send1(), 0x40000000), At(4, Return1(), 0x04000000),
                                                At(4, Through1(), 0)}));
    EXPECT_EQ(object.GetLevelMode(), INSERT_LEVEL_MINUS_10_DBV) << "the stored mode stays";
}

// Version 2 is answered; version 1 reads its byte 2 as "digital"; other versions, short
// records and unknown modes change nothing; an unchanged record starts no switch.
TEST_F(InsertTest, StatusVersions)
{
    auto insert = NewInsert1();
    cInsertNetObject& object = *insert->GetInsert();
    Ticks(5);
    Link(object.GetName(), cInsertNetObject::BYPASS, "Other Page", cInsertNetObject::BYPASS, false);
    Link(object.GetName(), cInsertNetObject::LEVEL_MODE, "Other Page", cInsertNetObject::LEVEL_MODE, false);
    struct sCase {
        char const* what;
        QByteArray record;
        bool bypass;
        UBYTE mode;
        tAnnounced announced;
    } const cases[] = {
        {"version 2", Bytes({2, 1, 1}), true, 1, {{PARAMETER_BASE + 1, "01"}, {PARAMETER_BASE + 2, "01"}}},
        {"version 1, digital", Bytes({1, 0, 1}), false, 0, {{PARAMETER_BASE + 1, "00"}, {PARAMETER_BASE + 2, "00"}}},
        {"version 1, not digital: -10 dBV", Bytes({1, 0, 0}), false, 2,
         {{PARAMETER_BASE + 1, "00"}, {PARAMETER_BASE + 2, "02"}}},
        {"unchanged", Bytes({2, 0, 2}), false, 2, {}},
        {"version 3", Bytes({3, 1, 0}), false, 2, {}},
        {"version 0", Bytes({0, 1, 0}), false, 2, {}},
        {"short", Bytes({2, 1}), false, 2, {}},
        {"unknown level mode", Bytes({2, 1, 3}), false, 2, {}},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        Send(object, M_ALL_SET_CURRENT_STORE, c.record);
        EXPECT_EQ(object.GetBypass(), c.bypass);
        EXPECT_EQ(object.GetLevelMode(), c.mode);
        EXPECT_EQ(Announced(*mOther), c.announced);
        EXPECT_EQ(Run(5).size(), c.announced.empty() ? 0u : 5u);
    }
    EXPECT_TRUE(mLog.HasError("insert version mismatch 3"));
    Send(object, M_ALL_GET_CURRENT_STORE);
    EXPECT_EQ(Reply(*mPage), (std::pair<UWORD, std::string>{M_REPLY_OK, "020002"}));

    insert->SetRecallFilter(true);
    Send(object, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({2, 1, 0}));
    EXPECT_FALSE(object.GetBypass());
    insert->SetRecallFilter(false);
    Send(object, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({2, 1, 0}));
    EXPECT_TRUE(object.GetBypass());
    Ticks(5);

    // A page's mode out of the insert's range is refused (and echoed, as refused values are).
    Send(object, PARAMETER_BASE + cInsertNetObject::LEVEL_MODE, Bytes({7}));
    EXPECT_EQ(object.GetLevelMode(), 0);
    EXPECT_TRUE(Run(5).empty());
    EXPECT_TRUE(mLog.HasError("unknown insert level mode 7"));
}

// 18 switches tracking and clears the changed flag; 15 answers "nothing changed" (reply 3,
// no data) while tracking finds no change, otherwise the status record. Bypass, level mode,
// a status record (even an unchanged one) and a reset that changes something count as
// changes; an assignment does not.
TEST_F(InsertTest, ChangeTracking)
{
    auto insert = NewInsert1();
    cInsertNetObject& object = *insert->GetInsert();
    auto update = [&] {
        Send(object, M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE);
        return Reply(*mPage);
    };
    std::pair<UWORD, std::string> const nothing{M_REPLY_FAIL, ""};
    EXPECT_EQ(update(), (std::pair<UWORD, std::string>{M_REPLY_OK, "020000"})) << "not tracking";
    struct sStep {
        char const* what;
        UWORD method;
        QByteArray data;
        bool changed;
    } const steps[] = {
        {"bypass", PARAMETER_BASE + 1, Bytes({1}), true},
        {"the same bypass", PARAMETER_BASE + 1, Bytes({0}), false},
        {"level mode", PARAMETER_BASE + 2, Bytes({1}), true},
        {"a page's assignment", PARAMETER_BASE + 0, Bytes({1}), false},
        {"an unchanged status", M_ALL_SET_CURRENT_STORE, Bytes({2, 0, 0}), true},
        {"defaults are not taken", M_ALL_COPY_DEFAULT_TO_CURRENT_STORE, QByteArray(), false},
    };
    for (sStep const& s : steps) {
        SCOPED_TRACE(s.what);
        Send(object, M_CURRENT_STORE_TRACKING_CHANGES, Bytes({1}));
        EXPECT_TRUE(object.IsTrackingChanges());
        EXPECT_EQ(update(), nothing);
        // Every step but the unchanged ones starts from bypass and mode 0.
        Send(object, s.method, s.data);
        if (s.changed)
            EXPECT_EQ(update().first, M_REPLY_OK);
        else
            EXPECT_EQ(update(), nothing);
        Send(object, M_ALL_SET_CURRENT_STORE, Bytes({2, 0, 0}));
    }
    Send(object, M_CURRENT_STORE_TRACKING_CHANGES, Bytes({1}));
    insert->AssignInsert(true, false);
    Pump();
    EXPECT_EQ(update(), nothing);
    insert->Reset();
    Pump();
    EXPECT_EQ(update(), nothing) << "nothing to reset";
    Send(object, M_ALL_SET_CURRENT_STORE, Bytes({2, 1, 2}));
    Send(object, M_CURRENT_STORE_TRACKING_CHANGES, Bytes({1}));
    insert->Reset();
    Pump();
    EXPECT_EQ(update(), (std::pair<UWORD, std::string>{M_REPLY_OK, "020000"}));
    Send(object, M_CURRENT_STORE_TRACKING_CHANGES, Bytes({0}));
    EXPECT_FALSE(object.IsTrackingChanges());
    EXPECT_EQ(update().first, M_REPLY_OK);
    mLog.Clear();
    Send(object, M_CURRENT_STORE_TRACKING_CHANGES);
    EXPECT_TRUE(mLog.HasError("tracking request without data"));
}

// The insert is ticked only while it switches. Each row: a settled insert, long off the
// tick list, then one way of changing it; return and through are muted on the first tick
// and the row's levels written on the fourth, as for any switch, and the insert leaves the
// list with the write. What changes nothing leaves it off.
TEST_F(InsertTest, TickedOnlyWhileItSwitches)
{
    auto insert = NewInsert1();
    cInsertNetObject& object = *insert->GetInsert();
    EXPECT_TRUE(OnTickList(object)) << "the stored settings go out on the first ticks";
    Ticks(5);
    ULONG const analogueReturn = 41302837 & ~LOW_BITS;
    ULONG const minus10Send = 276439356 & ~LOW_BITS;
    ULONG const minus10Return = 165211349 & ~LOW_BITS;
    struct sLevels {
        ULONG send, ret, through;
    };
    sLevels const none{0, 0, 0};
    struct sCase {
        char const* what;
        bool assigned, second;
        int bypass, mode;
        std::function<void()> change;
        bool switches;
        sLevels levels;
    } const cases[] = {
        {"a page's bypass", true, false, 0, 0,
         [&] { Send(object, PARAMETER_BASE + cInsertNetObject::BYPASS, Bytes({1})); }, true,
         {0x40000000, 0, 0x10000000}},
        {"a page's level mode", true, false, 0, 0,
         [&] { Send(object, PARAMETER_BASE + cInsertNetObject::LEVEL_MODE, Bytes({1})); }, true,
         {0x40000000, analogueReturn, 0}},
        {"the channel mapper's assignment", false, false, 0, 2, [&] { insert->AssignInsert(true, false); }, true,
         {minus10Send, minus10Return, 0}},
        {"the channel mapper's unassignment", true, false, 0, 0, [&] { insert->AssignInsert(false, false); }, true,
         {0x40000000, 0, 0x10000000}},
        {"the second-assignment flag alone", true, false, 0, 2, [&] { insert->AssignInsert(true, true); }, true,
         {0x40000000, 0x04000000, 0}},
        {"a scene's record", true, false, 0, 0, [&] { Send(object, M_ALL_SET_CURRENT_STORE, Bytes({2, 0, 1})); }, true,
         {0x40000000, analogueReturn, 0}},
        {"the channel's reset", true, false, 1, 2, [&] { insert->Reset(); }, true, {0x40000000, 0x04000000, 0}},
        {"the mapper's setter", true, false, 0, 0, [&] { object.InsertLevelMode(INSERT_LEVEL_MINUS_10_DBV); }, true,
         {minus10Send, minus10Return, 0}},
        {"another object's tick later in the round: the next round is the first", true, false, 0, 0,
         [&] {
             cOneTickStep step([&] { object.InsertBypass(true); });
             Tick();
         },
         true, {0x40000000, 0, 0x10000000}},
        {"the same bypass again: nothing", true, false, 1, 0,
         [&] { Send(object, PARAMETER_BASE + cInsertNetObject::BYPASS, Bytes({1})); }, false, none},
        {"a page's assignment: nothing", false, false, 0, 0,
         [&] { Send(object, PARAMETER_BASE + cInsertNetObject::ASSIGNED, Bytes({1})); }, false, none},
        {"an unknown level mode: nothing", true, false, 0, 1,
         [&] { Send(object, PARAMETER_BASE + cInsertNetObject::LEVEL_MODE, Bytes({5})); }, false, none},
        {"the same assignment again: nothing", true, false, 0, 1, [&] { insert->AssignInsert(true, false); }, false,
         none},
        {"a reset at the defaults: nothing", true, false, 0, 0, [&] { insert->Reset(); }, false, none},
        {"an unchanged record: nothing", true, false, 1, 2,
         [&] { Send(object, M_ALL_SET_CURRENT_STORE, Bytes({2, 1, 2})); }, false, none},
        {"the defaults (12) are not taken: nothing", true, false, 1, 2,
         [&] { Send(object, M_ALL_COPY_DEFAULT_TO_CURRENT_STORE); }, false, none},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        insert->AssignInsert(c.assigned, c.second);
        Pump();
        Send(object, PARAMETER_BASE + cInsertNetObject::BYPASS, Bytes({c.bypass}));
        Send(object, PARAMETER_BASE + cInsertNetObject::LEVEL_MODE, Bytes({c.mode}));
        Ticks(40);   // long after the last switch
        ASSERT_EQ(object.GetSwitchState(), cMutedChange::IDLE);
        EXPECT_FALSE(OnTickList(object)) << "settled";
        Mark();
        c.change();
        EXPECT_TRUE(InputWritten().empty()) << "nothing in the round of the change";
        bool const started = object.GetSwitchState() != cMutedChange::IDLE;
        EXPECT_EQ(started, c.switches);
        EXPECT_EQ(OnTickList(object), started);
        std::vector<std::string> expected;
        if (c.switches)
            expected = {At(1, Return1(), MuteWord()), At(1, Through1(), MuteWord()), At(4, Send1(), c.levels.send),
                        At(4, Return1(), c.levels.ret), At(4, Through1(), c.levels.through)};
        EXPECT_EQ(Run(10), expected);
        EXPECT_EQ(object.GetSwitchState(), cMutedChange::IDLE);
        EXPECT_FALSE(OnTickList(object)) << "left with the write";
    }
}

// An insert is built switching: on the list from the start, the stored settings written on
// the fourth tick, then off the list; the same after a restart and over forced defaults.
TEST_F(InsertTest, BuiltOnTheTickListUntilTheStoredSettingsAreWritten)
{
    struct sCase {
        char const* what;
        bool forceDefaults;
        ULONG send;
    } const cases[] = {
        {"new store: digital", false, 0x40000000},
        {"restart: the stored -10 dBV", false, 276439356 & ~LOW_BITS},
        {"force defaults: digital", true, 0x40000000},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        OpenStore();
        auto insert = NewInsert1(c.forceDefaults);
        cInsertNetObject& object = *insert->GetInsert();
        std::vector<std::string> writes;
        for (int tick = 1; tick <= 6; ++tick) {
            EXPECT_EQ(OnTickList(object), tick <= 4) << "before tick " << tick;
            for (std::string const& w : Run(1))
                writes.push_back(std::to_string(tick) + w.substr(w.find(':')));
        }
        EXPECT_EQ(writes, (std::vector<std::string>{
                              "1: " + std::to_string(Return1()) + "=" + std::to_string(MuteWord()),
                              "1: " + std::to_string(Through1()) + "=" + std::to_string(MuteWord()),
                              "4: " + std::to_string(Send1()) + "=" + std::to_string(c.send),
                              "4: " + std::to_string(Return1()) + "=0",
                              "4: " + std::to_string(Through1()) + "=" + std::to_string(0x10000000)}));
        // What the next start finds.
        Send(object, PARAMETER_BASE + cInsertNetObject::LEVEL_MODE, Bytes({2}));
        Ticks(5);
    }
}

// A reset of an insert that is not bypassed and digital sends and switches nothing;
// otherwise bypass and mode go back to 0, are sent, and the insert switches.
TEST_F(InsertTest, ResetOnlyWhenSomethingChanges)
{
    auto insert = NewInsert1();
    cInsertNetObject& object = *insert->GetInsert();
    Ticks(5);
    Link(object.GetName(), cInsertNetObject::BYPASS, "Other Page", cInsertNetObject::BYPASS, false);
    Link(object.GetName(), cInsertNetObject::LEVEL_MODE, "Other Page", cInsertNetObject::LEVEL_MODE, false);
    mOther->ClearReceived();
    insert->Reset();
    Pump();
    EXPECT_TRUE(Announced(*mOther).empty());
    EXPECT_TRUE(Run(5).empty());
    Send(object, PARAMETER_BASE + cInsertNetObject::LEVEL_MODE, Bytes({1}));
    Ticks(5);
    mOther->ClearReceived();
    insert->Reset();
    Pump();
    EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 1, "00"}, {PARAMETER_BASE + 2, "00"}}));
    EXPECT_EQ(Run(5).size(), 5u);
    EXPECT_EQ(object.GetLevelMode(), 0);
}

// A new insert starts switching: its stored settings reach the processor on the fourth
// tick. A second insert over the same store finds bypass and mode (the assignment is the
// channel mapper's, not stored); force-defaults starts from the defaults.
TEST_F(InsertTest, StartUpAndRestart)
{
    {
        auto insert = NewInsert1();
        cInsertNetObject& object = *insert->GetInsert();
        EXPECT_FALSE(object.Cells().WereValid());
        EXPECT_EQ(ReadCellWord(object.Cells().StartSentinelCell()), cInsertNetObject::SENTINEL_BEGINNING);
        EXPECT_EQ(ReadCellWord(object.Cells().EndSentinelCell()), cInsertNetObject::SENTINEL_END);
        EXPECT_EQ(object.Cells().CellSize(1), 4u) << "the level mode is a 32-bit cell";
        EXPECT_EQ(Run(5), (std::vector<std::string>{At(1, Return1(), MuteWord()), At(1, Through1(), MuteWord()),
                                                    At(4, Send1(), 0x40000000), At(4, Return1(), 0),
                                                    At(4, Through1(), 0x10000000)}));
        Send(object, PARAMETER_BASE + cInsertNetObject::BYPASS, Bytes({1}));
        Send(object, PARAMETER_BASE + cInsertNetObject::LEVEL_MODE, Bytes({2}));
        insert->AssignInsert(true, false);
        Pump();
        Ticks(5);
    }
    OpenStore();
    {
        auto insert = NewInsert1();
        cInsertNetObject& object = *insert->GetInsert();
        EXPECT_TRUE(object.Cells().WereValid());
        EXPECT_TRUE(object.GetBypass());
        EXPECT_EQ(object.GetLevelMode(), 2);
        EXPECT_FALSE(object.GetAssigned());
        EXPECT_EQ(Run(5), (std::vector<std::string>{At(1, Return1(), MuteWord()), At(1, Through1(), MuteWord()),
                                                    At(4, Send1(), 276439356 & ~LOW_BITS), At(4, Return1(), 0),
                                                    At(4, Through1(), 0x10000000)}));
    }
    OpenStore();
    auto insert = NewInsert1(true);
    EXPECT_FALSE(insert->GetInsert()->GetBypass());
    EXPECT_EQ(insert->GetInsert()->GetLevelMode(), 0);
}

// A zone's insert on the mix processor, at its channel's send, return and through
// addresses; without a processor an insert writes nothing.
TEST_F(InsertTest, ZoneInsertOnTheMixProcessor)
{
    UBYTE const zone = 11;
    cInsertDriver insert("Insert, Zone 12", mStore.get(), mMixProcessor.get(),
                         mMixProcessor->GetInsertSendParameterAddress(zone),
                         mMixProcessor->GetInsertReturnParameterAddress(zone),
                         mMixProcessor->GetInsertBypassParameterAddress(zone), false);
    UWORD const base = cFPGAMixProcBrindlet::Base(zone);
    insert.AssignInsert(true, false);
    Ticks(5);
    EXPECT_EQ(MixWritten(), (tWrites{{UWORD(base + 1), MuteWord()}, {UWORD(base + 2), MuteWord()},
                                     {UWORD(base + 212), 0x40000000}, {UWORD(base + 1), 0x04000000},
                                     {UWORD(base + 2), 0}}));
    EXPECT_TRUE(InputWritten().empty());

    cInsertDriver none("Insert 2, Input Channel 01", mStore.get(), nullptr, 95, 92, 93, false);
    none.AssignInsert(true, false);
    Ticks(5);
    EXPECT_TRUE(InputWritten().empty());
    EXPECT_TRUE(MixWritten().empty());
}

// The intermediate of a stereo pair: on linking the second insert takes the first one's
// bypass and mode; a page's bypass or mode reaches both inserts; the assignment stays each
// channel's own, and the intermediate's copy follows the first insert only.
TEST_F(InsertTest, IntermediateRelaysBypassAndModeButNotAssignments)
{
    cInsertDriver left("Insert 1, Input Channel 01", mStore.get(), mInputProcessor.get(), 94, 22, 23, false);
    cInsertDriver right("Insert 1, Input Channel 02", mStore.get(), mInputProcessor.get(), 222, 150, 151, false);
    Send(*left.GetInsert(), PARAMETER_BASE + cInsertNetObject::LEVEL_MODE, Bytes({1}));
    left.AssignInsert(true, false);
    Pump();
    cInsertIntermediate pair("Insert 1, Input Channel 01 - Intermediate", "Insert 1, Input Channel 01",
                             "Insert 1, Input Channel 02");
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_TRUE(pair.GetAssigned());
    EXPECT_EQ(pair.GetLevelMode(), 1);
    EXPECT_EQ(right.GetInsert()->GetLevelMode(), 1);
    EXPECT_FALSE(right.GetInsert()->GetAssigned());
    for (UWORD p = 0; p < cInsertNetObject::NUMBER_OF_PARAMETERS; ++p)
        Link(pair.GetName(), p, "Other Page", p, false);

    Send(pair, PARAMETER_BASE + cInsertNetObject::BYPASS, Bytes({1}));
    EXPECT_TRUE(left.GetInsert()->GetBypass());
    EXPECT_TRUE(right.GetInsert()->GetBypass());
    EXPECT_TRUE(Announced(*mPage).empty());
    EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 1, "01"}}));

    // The channel mapper unassigns the first insert: the pages hear of it, the second
    // insert is not touched.
    mOther->ClearReceived();
    left.AssignInsert(false, false);
    Pump();
    EXPECT_FALSE(pair.GetAssigned());
    EXPECT_EQ(Announced(*mOther), (tAnnounced{{PARAMETER_BASE + 0, "00"}}));
    right.AssignInsert(true, false);
    Pump();
    EXPECT_FALSE(pair.GetAssigned());
    EXPECT_FALSE(left.GetInsert()->GetAssigned());

    // A page's assignment through the intermediate goes nowhere.
    mLog.Clear();
    Send(pair, PARAMETER_BASE + cInsertNetObject::ASSIGNED, Bytes({1}));
    EXPECT_FALSE(pair.GetAssigned());
    EXPECT_FALSE(left.GetInsert()->GetAssigned());
    EXPECT_TRUE(Announced(*mOther).empty());
    EXPECT_TRUE(mLog.HasError("Insert needs to be assigned via the channel mapper"));

    Send(pair, PARAMETER_BASE + cInsertNetObject::LEVEL_MODE, Bytes({2}));
    EXPECT_EQ(left.GetInsert()->GetLevelMode(), 2);
    EXPECT_EQ(right.GetInsert()->GetLevelMode(), 2);
}

}  // namespace test_insert
