// "Output Socket Polarity": a switch routes its output again with the negated coefficient
// (also when the byte is neither 0 nor 1), the message is passed on, status records are
// read with their version and length checked, the reset reports what it clears, and the
// switches survive a restart.
#include "RoutingFixture.h"

#include <gtest/gtest.h>

namespace test_output_polarity {

namespace {

using namespace nRouting;

// The three bases split one run of 268 methods: 12 local outputs, then 128 Mirobus outputs, then
// 128 I/O-port outputs. A status record keeps the same order behind its version byte, so the
// switch at PARAMETER_BASE + n is byte 1 + n of the record.
constexpr UWORD LOCAL = PARAMETER_BASE;          // 4096 + output
constexpr UWORD MIROBUS = PARAMETER_BASE + 12;   // 4108 + output
constexpr UWORD PORT_B = PARAMETER_BASE + 140;   // 4236 + output

using cBase = cChannelMapperBase;

// The tests check a switch from three sides: the channel map entry it routes, the message that
// reaches the linked page, and the status record. The map places the outputs elsewhere than the
// methods do: local output n is entry n, Mirobus output n is 1584 + n and I/O-port output n is
// 1712 + n.
class OutputPolarity : public cRoutingFixture
{
protected:
    // Looked up through the mapper on each call, so a test can go on using it after Rebuild().
    cOutputPolarity& Polarity() { return *mMapper->GetOutputPolarity(); }
    // The page subscribes to every switch with the switch's own method.
    void LinkAll()
    {
        for (UWORD n = 0; n < cOutputPolarity::NUMBER_OF_PARAMETERS; ++n)
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand("Output Socket Polarity", UWORD(PARAMETER_BASE + n), "Routing Page",
                                         UWORD(PARAMETER_BASE + n), false),
                false);
        ASSERT_TRUE(PumpUntilLinked());
        // Starts the count at zero, because the tests compare exact totals from MessagesToPage().
        mPage->ClearReceived();
    }
    int MessagesToPage() const { return mPage->Received().size(); }
};

TEST_F(OutputPolarity, ASwitchRoutesItsOutputWithTheNegatedCoefficient)
{
    Build(UNIT_64);
    // One patched output of each kind, so that the cases below cover real sources as well as the
    // default zone routes.
    SendPatch(cBase::LOCAL_OUTPUT_PATCH, {{4, Source(0, 1)}});
    SendPatch(cBase::MIROBUS_OUTPUT_PATCH, {{3, Source(8, 2)}});
    SendPatch(cBase::IO_PORT_OUTPUT_PATCH, {{127, Source(9, 3)}});
    // The starting point without inversion; the first case must differ from it in the invert
    // argument alone.
    ASSERT_EQ(RouteOf(Entry(4)), Routed(5, 1, 4));
    Link("Output Socket Polarity", LOCAL + 4, LOCAL + 4);
    struct sCase {
        UWORD method;
        QByteArray value;
        int mapIndex;
        sRoute route;
    };
    // The cases run in order on one unit and their switches stay set. Local output 5 goes on, off
    // and on again, and the checks after the loop rely on it ending inverted.
    sCase const cases[] = {
        {UWORD(LOCAL + 4), Bytes({1}), 4, Routed(5, 1, 4, 1)},   // local output 5 reads entry 5: -gain
        {UWORD(LOCAL + 4), Bytes({0}), 4, Routed(5, 1, 4)},
        {UWORD(LOCAL + 4), Bytes({7}), 4, Routed(5, 1, 4, 1)},   // not 0 or 1: inverted
        {UWORD(MIROBUS + 3), Bytes({1}), 1587, Routed(9, 2, 30, 1)},
        {UWORD(PORT_B + 127), Bytes({1}), 1839, Routed(2, 643, 0, 1)},
        {UWORD(LOCAL + 0), Bytes({1}), 0, Routed(2, 640, 0, 1)},
        {UWORD(LOCAL + 11), Bytes({1, 0, 0}), 11, Routed(2, 651, 0, 1)},   // only the first byte counts
        {UWORD(LOCAL + 11), Bytes({1}), 11, Routed(2, 651, 0, 1)},         // unchanged: routed all the same
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " byte " << int(c.value[0]));
        mPage->ClearReceived();
        mLog.Clear();
        Send(Polarity(), c.method, c.value);
        EXPECT_EQ(RouteOf(Entry(c.mapIndex)), c.route);
        // Only the byte 7 is reported as a bad boolean, yet it still switches the inversion on.
        EXPECT_EQ(mLog.HasError("Bad conversion to boolean"), c.value[0] > 1);
        if (c.method == LOCAL + 4)
            EXPECT_EQ(Last(*mPage, LOCAL + 4), c.value);   // passed on as it came
    }
    EXPECT_TRUE(Polarity().GetLocalOutputPolarity(4));
    EXPECT_TRUE(Polarity().GetMirobusPolarity(3));
    EXPECT_TRUE(Polarity().GetPortBPolarity(127));
    // Outputs count from 0 to 127, so 128 is past the end and reads as not inverted.
    EXPECT_FALSE(Polarity().GetPortBPolarity(128));
    // A patch of an inverted output keeps the inversion.
    SendPatch(cBase::LOCAL_OUTPUT_PATCH, {{4, Source(7, 0)}});
    EXPECT_EQ(RouteOf(Entry(4)), Routed(6, 0, 282, 1));
}

TEST_F(OutputPolarity, AMessageWithoutItsByteChangesNothing)
{
    Build(UNIT_32);
    // With the page linked to this very switch, an empty inbox at the end means the message was
    // not passed on.
    Link("Output Socket Polarity", LOCAL + 2, LOCAL + 2);
    mPage->ClearReceived();
    // Marks left by building and linking would otherwise be counted by MarkedEntries() below.
    ClearMarks();
    mLog.Clear();
    Send(Polarity(), LOCAL + 2, QByteArray());
    EXPECT_TRUE(mLog.HasError("without data"));
    EXPECT_FALSE(Polarity().GetLocalOutputPolarity(2));
    EXPECT_EQ(MarkedEntries(), 0);
    EXPECT_TRUE(mPage->Received().isEmpty());
}

TEST_F(OutputPolarity, SyncAnswersOneByte)
{
    Build(UNIT_32);
    Send(Polarity(), PORT_B + 9, Bytes({1}));
    // The last argument asks for the current value at once. Each answer arrives on a page method
    // of its own, so the set and the clear switch can be told apart.
    Link("Output Socket Polarity", PORT_B + 9, PARAMETER_BASE + 1, true);
    Link("Output Socket Polarity", LOCAL + 9, PARAMETER_BASE + 2, true);
    EXPECT_EQ(Last(*mPage, PARAMETER_BASE + 1), Bytes({1}));
    EXPECT_EQ(Last(*mPage, PARAMETER_BASE + 2), Bytes({0}));
}

TEST_F(OutputPolarity, StatusRecords)
{
    Build(UNIT_64);
    LinkAll();
    QByteArray record = Status(Polarity());
    // One version byte plus 12 + 128 + 128 switches.
    ASSERT_EQ(record.size(), 269);
    EXPECT_EQ(record, Bytes({1}) + QByteArray(268, '\0'));

    // The same switches: nothing sent, nothing routed.
    ClearMarks();
    Send(Polarity(), M_ALL_SET_CURRENT_STORE, record);
    EXPECT_EQ(MessagesToPage(), 0);
    EXPECT_EQ(MarkedEntries(), 0);

    record[1 + 0] = 1;      // local output 1
    // Byte 13 is Mirobus output 1: the version byte and the 12 local switches come before it.
    record[1 + 12] = 5;     // Mirobus output 1, neither 0 nor 1
    record[1 + 267] = 1;    // I/O-port output 128
    Send(Polarity(), M_ALL_SET_CURRENT_STORE, record);
    // Only the switches that differ from the current ones are sent, three out of 268.
    EXPECT_EQ(MessagesToPage(), 3);
    EXPECT_EQ(Last(*mPage, MIROBUS), Bytes({5}));   // the byte as it came
    EXPECT_EQ(Entry(0).mInvert, 1);
    EXPECT_EQ(Entry(1584).mInvert, 1);
    EXPECT_EQ(Entry(1839).mInvert, 1);
    // The page gets the 5 unchanged, but the switch is stored as a boolean, so the unit's own
    // record gives it back as 1.
    QByteArray normalised = record;
    normalised[1 + 12] = 1;
    EXPECT_EQ(Status(Polarity()), normalised);

    struct sCase {
        QByteArray record;
        char const* error;
    };
    // Full length, so only the version can be the reason for refusing it.
    QByteArray wrongVersion = Bytes({2}) + QByteArray(268, '\0');
    sCase const cases[] = {
        {wrongVersion, "Version number mismatch"},
        {(Bytes({1}) + QByteArray(268, '\0')).left(268), "too short"},
        {QByteArray(), "too short"},
    };
    for (sCase const& c : cases) {
        mPage->ClearReceived();
        mLog.Clear();
        Send(Polarity(), M_ALL_SET_CURRENT_STORE, c.record);
        EXPECT_TRUE(mLog.HasError(c.error)) << c.error;
        // A refused record is dropped whole: the three switches set above stay on and the page
        // hears nothing.
        EXPECT_EQ(Status(Polarity()), normalised);
        EXPECT_EQ(MessagesToPage(), 0);
    }

    // A scene recall is ignored while the recall flag is set; 10 still applies.
    Polarity().SetRecallFilter(true);
    QByteArray cleared = Bytes({1}) + QByteArray(268, '\0');
    Send(Polarity(), M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, cleared);
    EXPECT_EQ(Status(Polarity()), normalised);
    Polarity().SetRecallFilter(false);
    // The same record now applies, which shows that the flag alone held it back.
    Send(Polarity(), M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, cleared);
    EXPECT_EQ(Status(Polarity()), cleared);
}

TEST_F(OutputPolarity, ResetReportsEveryPortOutputAndTheSwitchesItClears)
{
    Build(UNIT_64);
    LinkAll();
    Send(Polarity(), M_ALL_COPY_DEFAULT_TO_CURRENT_STORE, QByteArray());
    // Nothing was switched on, yet all 128 I/O-port outputs are reported; local and Mirobus
    // outputs are reported only when the reset really clears them.
    EXPECT_EQ(MessagesToPage(), 128);
    for (auto const& m : mPage->Received()) {
        EXPECT_GE(m.method, PORT_B);
        EXPECT_EQ(m.data, Bytes({0}));
    }

    Send(Polarity(), LOCAL + 3, Bytes({1}));
    Send(Polarity(), MIROBUS + 100, Bytes({1}));
    Send(Polarity(), PORT_B + 1, Bytes({1}));
    mPage->ClearReceived();
    Send(Polarity(), M_ALL_COPY_DEFAULT_TO_CURRENT_STORE, QByteArray());
    // 128 I/O-port reports, which already include output 2, plus one local and one Mirobus switch
    // that were on.
    EXPECT_EQ(MessagesToPage(), 130);
    EXPECT_EQ(Last(*mPage, LOCAL + 3), Bytes({0}));
    EXPECT_EQ(Last(*mPage, MIROBUS + 100), Bytes({0}));
    EXPECT_FALSE(Polarity().GetLocalOutputPolarity(3));
    EXPECT_EQ(Entry(3).mInvert, 0);
    // Mirobus output 101 is entry 1584 + 100, and I/O-port output 2 below is 1712 + 1.
    EXPECT_EQ(Entry(1684).mInvert, 0);
    EXPECT_EQ(Entry(1713).mInvert, 0);
}

TEST_F(OutputPolarity, SwitchesSurviveARestartAndRouteTheOutputsAtStart)
{
    Build(UNIT_32);
    Send(Polarity(), LOCAL + 7, Bytes({1}));
    Send(Polarity(), PORT_B + 0, Bytes({1}));
    // Set by a direct call instead of a message; it must survive the restart just the same.
    Polarity().NewMirobusPolarity(127, true);
    Polarity().NewMirobusPolarity(128, true);   // no such output: nothing
    Rebuild();
    EXPECT_TRUE(Polarity().SentinelsWereCorrect());
    EXPECT_TRUE(Polarity().GetLocalOutputPolarity(7));
    EXPECT_TRUE(Polarity().GetPortBPolarity(0));
    EXPECT_TRUE(Polarity().GetMirobusPolarity(127));
    EXPECT_FALSE(Polarity().GetLocalOutputPolarity(6));
    EXPECT_EQ(RouteOf(Entry(7)), Routed(2, 647, 0, 1));   // local output 8 from zone 8, inverted
    // I/O-port output 1 and, below, Mirobus output 128 have no patch, so they route silence, but
    // the restored inversion is still in their entries.
    EXPECT_EQ(RouteOf(Entry(1712)), Silence(1));
    EXPECT_EQ(RouteOf(Entry(1711)), Silence(1));
}

} // namespace

}  // namespace test_output_polarity
