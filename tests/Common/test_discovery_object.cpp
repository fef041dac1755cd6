// The unit identification enquiry in one program, against a stand-in "Box Identification":
// every answer decoded, the old-firmware paths, the retry and time limits, paced resends,
// and replies that are short or come from the wrong sender.
#include "Common/DiscoveryObject.h"
#include "FakeBoxIdentification.h"
#include "SyscallFixture.h"

#include "TWNet/Core/RegistryRouter.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace test_discovery_object {

namespace {

// A concrete enquiry for tests that need no Qt signal. It fixes the object to look for as "Box
// Identification", so a test varies just the unit name and the number of attempts.
class cCountingDiscovery : public cDiscoveryObjectBase
{
public:
    cCountingDiscovery(char const* unitName, UBYTE attempts)
        : cDiscoveryObjectBase("Test Discovery", unitName, "Box Identification", 0, attempts)
    {
    }
    // Counted rather than flagged, so that an enquiry completing twice shows up as 2 where the
    // tests expect 1.
    void InitialEnquiryComplete() override { ++completions; }
    int completions = 0;
};

class DiscoveryObjectTest : public cSyscallFixture
{
protected:
    // Delivers and ticks until the enquiry is over (bounded); returns the ticks used.
    template <class T>
    static int RunToEnd(T& discovery, int maxTicks = 4000)
    {
        // Pumping before the first tick lets an enquiry that needs no resend run through its
        // questions at tick 0. The default bound of 4000 lies above the 3000-tick default limit of
        // a 12-attempt enquiry, so that limit can act first. When the bound is reached the return
        // value is simply maxTicks, so callers must check completion themselves.
        int ticks = 0;
        Pump();
        while (!discovery.EnquiryCompleted() && ticks < maxTicks) {
            Tick();
            ++ticks;
        }
        return ticks;
    }
    // A reply as from sender (connection 0).
    static void PostReply(UWORD to, UWORD from, UWORD method, QByteArray const& data)
    {
        // The message is sized from the payload, so an empty array gives a message without data,
        // and a short reply is really short rather than padded.
        cTWNetMessage m(static_cast<UWORD>(data.size()));
        for (int i = 0; i < data.size(); ++i)
            m.SetDataBufferUBYTE(UBYTE(data[i]), i);
        m.mConnectionId = LOCAL_CONNECTION_ID;
        m.mDestination = to;
        // The sender is the caller's choice: the tests pass the registry's handle, the box's or a
        // stranger's to see which replies the enquiry accepts.
        m.mSource = from;
        m.mMethod = method;
        // Posting only queues the message. The caller has to Pump before looking at the effect.
        gRegistryRouter->PostLocalMessage(m);
    }
};

} // namespace

TEST_F(DiscoveryObjectTest, EveryAnswerIsDecoded)
{
    // The box must exist before the discovery object, because the first find goes out at
    // construction. Built the other way round, that find could fail, and the next one comes 125
    // ticks later, far beyond the 10 ticks allowed below.
    cFakeBoxIdentification box;
    cCountingDiscovery discovery("", 12);
    EXPECT_STREQ(discovery.GetUnitPrefix(), "");
    RunToEnd(discovery, 10);

    EXPECT_EQ(discovery.completions, 1);
    EXPECT_EQ(discovery.GetState(), cDiscoveryObjectBase::STATE_FINISHED);
    EXPECT_TRUE(discovery.IsBoxFound());
    EXPECT_FALSE(discovery.EnquiryTimedOut());
    EXPECT_EQ(discovery.GetBoxConnectionId(), LOCAL_CONNECTION_ID);
    EXPECT_EQ(discovery.GetBoxHandle(), box.GetHandle());
    // The questions go out one after another in this order, not by number: 257 comes last. 267 and
    // 268 are left out for old firmware, as the next test shows.
    QVector<UWORD> const order = {256, 259, 261, 263, 265, 267, 268, 257};
    EXPECT_EQ(box.Methods(), order);

    EXPECT_STREQ(discovery.GetUnitTypeText(), "ZRX-32-Unit V1.31 - Rev. 76070");
    EXPECT_EQ(discovery.GetUnitType(), nZRXUnitType::ZRX_32_TOVEMARK);
    EXPECT_STREQ(discovery.GetVersionText(), "V1.31 - Rev. 76070");
    // The version is read digit by digit, not as a decimal number: "V1.31" gives major 1, minor 3
    // and patch 1.
    EXPECT_EQ(discovery.GetFirmwareMajor(), 1);
    EXPECT_EQ(discovery.GetFirmwareMinor(), 3);
    EXPECT_EQ(discovery.GetFirmwarePatch(), 1);
    EXPECT_FALSE(discovery.HasVersionLetter());
    EXPECT_EQ(discovery.GetNumberOfInputs(), 32);
    EXPECT_EQ(discovery.GetNumberOfMixes(), 32);
    EXPECT_EQ(discovery.GetNumberOfLocalOutputs(), 12);
    EXPECT_EQ(discovery.GetNumberOfMicPres(), 12);
    EXPECT_EQ(discovery.GetNumberOfPlaybackSlots(), 1);
    EXPECT_STREQ(discovery.GetUnitName(), "Rehearsal Room");
    EXPECT_FALSE(discovery.GetDHCP());
    EXPECT_STREQ(discovery.GetIPAddress(), "192.168.1.50");
    EXPECT_STREQ(discovery.GetSubnetMask(), "255.255.255.0");
    EXPECT_STREQ(discovery.GetGateway(), "192.168.1.1");
    EXPECT_STREQ(discovery.GetDNS1(), "8.8.8.8");
    EXPECT_STREQ(discovery.GetDNS2(), "8.8.4.4");
    EXPECT_STREQ(discovery.GetLPCVersion(), "LPC 2.04.001");
    // Switches are numbered from 1 and the array from 0, so switch 1 is compared with dips[0]. The
    // alternating pattern makes a shift by one position fail.
    bool const dips[6] = {true, false, true, false, true, false};
    for (int s = 1; s <= 6; ++s)
        EXPECT_EQ(discovery.GetDIPSwitch(s), dips[s - 1]) << "switch " << s;
    EXPECT_EQ(discovery.GetExpansionModuleType(), 1);
    EXPECT_STREQ(discovery.GetActualIPAddress(), "192.168.1.50");
    EXPECT_STREQ(discovery.GetMACAddress(), "00:1D:C1:0A:0B:0C");
    EXPECT_EQ(discovery.GetBootStatus(), 0);
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();

    // Finished: a further answer is an error of the table, nothing more.
    Tick();
    // The reply is well formed and comes from the box that was found, so the finished state is
    // what turns it into an error.
    PostReply(discovery.GetHandle(), box.GetHandle(), M_REPLY_OK, QByteArray(1, '\0'));
    Pump();
    EXPECT_TRUE(mLog.HasError("ACTION_ERROR"));
    EXPECT_EQ(discovery.completions, 1);
}

TEST_F(DiscoveryObjectTest, TypeTextsAndFirmwarePaths)
{
    // One row per type text. A letter of 0 means that no version letter is expected, inputs
    // doubles as the expected number of mixes, and an empty ip means the MAC address must be empty
    // too.
    struct sCase {
        char const* name;
        char const* typeText;
        int unitType;
        int inputs, localOutputs, playbackSlots;
        int major, minor, patch;
        char letter;
        QVector<UWORD> methods;
        int expansion;
        char const* ip;
    };
    QVector<UWORD> const all = {256, 259, 261, 263, 265, 267, 268, 257};
    // The digits decide which questions follow. "V1.02" is 1.0.2 and skips 267 and 268; "V1.17" is
    // 1.1.7 and skips just 268; "V1.31" is 1.3.1 and gets both. A text with no version reads 0.0.0
    // yet is asked everything, so it is not treated as old firmware, whereas the cut "V1" reads
    // 1.0.0 and is. An expansion value of 63 is what remains when 267 was never asked.
    std::vector<sCase> const cases = {
        {"ZRX-64", "ZRX-64-Unit V1.31 - Rev. 76070", 1, 64, 12, 3, 1, 3, 1, 0, all, 1, "192.168.1.50"},
        {"ZRX-16", "ZRX-16-Unit V1.31 - Rev. 76070", 3, 16, 8, 1, 1, 3, 1, 0, all, 1, "192.168.1.50"},
        {"letter after the minor digit", "ZRX-64-Unit V1.3b", 1, 64, 12, 3, 1, 3, 0, 'b', all, 1, "192.168.1.50"},
        {"unknown type keeps type and counts", "XYZ-99-Unit V2.05", 4, 0, 0, 0, 2, 0, 5, 0, all, 1,
         "192.168.1.50"},
        {"firmware 1.0: neither expansion nor IP/MAC asked", "ZRX-64-Unit V1.02", 1, 64, 12, 3, 1, 0, 2, 0,
         {256, 259, 261, 263, 265, 257}, 63, ""},
        {"firmware 1.1: expansion asked, IP/MAC not", "ZRX-64-Unit V1.17", 1, 64, 12, 3, 1, 1, 7, 0,
         {256, 259, 261, 263, 265, 267, 257}, 1, ""},
        {"no version at all", "ZRX-32-Unit", 2, 32, 12, 1, 0, 0, 0, 0, all, 1, "192.168.1.50"},
        {"cut version text reads as 1.0", "ZRX-32-Unit V1", 2, 32, 12, 1, 1, 0, 0, 0, {256, 259, 261, 263, 265, 257},
         63, ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The log belongs to the fixture and outlives a row. Without clearing it, an error from
        // one row would fail the rows after it.
        mLog.Clear();
        // Box and discovery live for one pass of the loop and are destroyed in reverse order, so
        // the next row's find cannot meet this row's box or its changed reply.
        cFakeBoxIdentification box;
        box.SetReply(256, cFakeBoxIdentification::Text(c.typeText, 0));
        cCountingDiscovery discovery("", 12);
        RunToEnd(discovery, 10);
        EXPECT_EQ(discovery.completions, 1);
        EXPECT_EQ(int(discovery.GetUnitType()), c.unitType);
        EXPECT_EQ(discovery.GetNumberOfInputs(), c.inputs);
        EXPECT_EQ(discovery.GetNumberOfMixes(), c.inputs);
        EXPECT_EQ(discovery.GetNumberOfLocalOutputs(), c.localOutputs);
        EXPECT_EQ(discovery.GetNumberOfPlaybackSlots(), c.playbackSlots);
        EXPECT_EQ(discovery.GetFirmwareMajor(), c.major);
        EXPECT_EQ(discovery.GetFirmwareMinor(), c.minor);
        EXPECT_EQ(discovery.GetFirmwarePatch(), c.patch);
        EXPECT_EQ(discovery.HasVersionLetter(), c.letter != 0);
        // The letter is compared only when the row expects one; its value without a letter is not
        // part of what is tested.
        if (c.letter) {
            EXPECT_EQ(discovery.GetVersionLetter(), c.letter);
        }
        EXPECT_EQ(box.Methods(), c.methods);
        EXPECT_EQ(discovery.GetExpansionModuleType(), c.expansion);
        EXPECT_STREQ(discovery.GetActualIPAddress(), c.ip);
        // Both addresses come from the single answer to 268, so they are either both filled or
        // both empty.
        EXPECT_STREQ(discovery.GetMACAddress(), c.ip[0] ? "00:1D:C1:0A:0B:0C" : "");
        EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
    }
}

TEST_F(DiscoveryObjectTest, SettingsNamesAndSwitchesAtTheirWidths)
{
    // Replies at the edges of their field widths. The replies are set before the discovery object
    // is built, since its questions may be answered during the first Pump.
    cFakeBoxIdentification box;
    // 15 characters then a blank are kept whole; the 16th byte is never read; all blanks is empty.
    QByteArray block = cFakeBoxIdentification::SettingsBlock(true, "123.123.123.123", "", "10.0.0.1", "", "1.2.3.4");
    block[16] = 'X';   // 16th byte of the IP field
    box.SetReply(261, block);
    // The name keeps at most 16 characters: of these 17 letters the final Q is dropped.
    box.SetReply(259, QByteArray("ABCDEFGHIJKLMNOPQ", 17));   // no NUL within 17 bytes
    // Byte 2 is neither 0 nor 1: it is logged but still counts as on. Switches 5 and 6 have no
    // byte in this reply and must read as off.
    box.SetReply(265, QByteArray::fromHex("01020001"));          // 4 switches, one bad byte
    box.SetReply(268, QByteArray());                             // empty: both texts cleared
    cCountingDiscovery discovery("", 12);
    RunToEnd(discovery, 10);
    // An assertion that stops the test, because the values below mean nothing if the enquiry has
    // not run through.
    ASSERT_EQ(discovery.completions, 1);
    EXPECT_TRUE(discovery.GetDHCP());
    EXPECT_STREQ(discovery.GetIPAddress(), "123.123.123.123");
    EXPECT_STREQ(discovery.GetSubnetMask(), "");
    EXPECT_STREQ(discovery.GetGateway(), "10.0.0.1");
    EXPECT_STREQ(discovery.GetDNS1(), "");
    EXPECT_STREQ(discovery.GetDNS2(), "1.2.3.4");
    EXPECT_STREQ(discovery.GetUnitName(), "ABCDEFGHIJKLMNOP");
    EXPECT_TRUE(discovery.GetDIPSwitch(1));
    EXPECT_TRUE(discovery.GetDIPSwitch(2));
    EXPECT_FALSE(discovery.GetDIPSwitch(3));
    EXPECT_TRUE(discovery.GetDIPSwitch(4));
    EXPECT_FALSE(discovery.GetDIPSwitch(5));
    EXPECT_FALSE(discovery.GetDIPSwitch(6));
    EXPECT_TRUE(mLog.HasError("Bad conversion to boolean for UBYTE with value 0x2"));
    EXPECT_STREQ(discovery.GetActualIPAddress(), "");
    EXPECT_STREQ(discovery.GetMACAddress(), "");
}

// Covers the limit on finds, first with no box at all and then with one that turns up late.
TEST_F(DiscoveryObjectTest, TwelveFailedFindsEndTheEnquiry)
{
    // No "Box Identification" here: every find fails; one at construction, eleven retries.
    cDiscoveryObject discovery("", -1);
    // The spy can be attached after construction without missing the signal, because the enquiry
    // needs further ticks before it can end.
    QSignalSpy completed(&discovery, &cDiscoveryObject::InitialEnquiryCompleteSignal);
    // Passing -1 as the number of attempts selects the default.
    EXPECT_EQ(discovery.GetMaxAttempts(), DEFAULT_MAX_NUMBER_OF_DISCOVERY_RETRIES);
    int const ticks = RunToEnd(discovery);
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(discovery.GetState(), cDiscoveryObjectBase::STATE_FINISHED);
    EXPECT_FALSE(discovery.IsBoxFound());
    EXPECT_FALSE(discovery.EnquiryTimedOut());   // ended by the attempts, not the time limit
    EXPECT_EQ(discovery.GetAttemptsMade(), 12);
    // The first find is made at construction and eleven more follow 125 ticks apart, the last at
    // tick 1375. One further tick ends the enquiry, giving 1376, well below the default time limit
    // of 3000.
    EXPECT_EQ(ticks, 11 * 125 + 1);
    // The unit name is empty here, which is why two blanks stand before the bracket.
    EXPECT_EQ(discovery.EnquiryFailureText(), QString("Unable to connect to  (Timed out)"));
    // 300 ticks span more than two retry intervals, so a find still being scheduled would show.
    for (int i = 0; i < 300; ++i)
        Tick();
    EXPECT_EQ(discovery.GetAttemptsMade(), 12);   // no thirteenth find
    EXPECT_EQ(completed.count(), 1);

    // A box that appears after the third failed find is found by the fourth.
    cCountingDiscovery late("", 12);
    Pump();
    // Finds fall at construction, tick 125 and tick 250, which makes three. The fourth is due 125
    // ticks later, inside the 200 allowed below.
    for (int i = 0; i < 2 * 125; ++i)
        Tick();
    EXPECT_EQ(late.GetAttemptsMade(), 3);
    EXPECT_FALSE(late.IsBoxFound());
    cFakeBoxIdentification box;
    RunToEnd(late, 200);
    EXPECT_TRUE(late.IsBoxFound());
    EXPECT_EQ(late.completions, 1);
    EXPECT_EQ(late.GetAttemptsMade(), 4);
}

TEST_F(DiscoveryObjectTest, ResendsAfterFailedRepliesArePacedOnePerTick)
{
    cFakeBoxIdentification box;
    box.FailNext(256, 3);
    box.FailNext(265, 2);
    cCountingDiscovery discovery("", 12);
    Pump();
    // The find and the first type question are answered at once; the failed answer is
    // asked again only on a tick, once per tick, however fast the unit fails.
    EXPECT_EQ(box.RequestCount(256), 1);
    // Further deliveries without a tick must not trigger a resend; otherwise a unit that fails at
    // once would be asked in a tight loop.
    Pump();
    Pump();
    EXPECT_EQ(box.RequestCount(256), 1);
    Tick();
    EXPECT_EQ(box.RequestCount(256), 2);
    Tick();
    EXPECT_EQ(box.RequestCount(256), 3);
    Tick();
    EXPECT_EQ(box.RequestCount(256), 4);   // this one is answered
    RunToEnd(discovery, 10);
    EXPECT_EQ(discovery.completions, 1);
    EXPECT_TRUE(discovery.IsBoxFound());
    EXPECT_EQ(box.RequestCount(265), 3);
    // Resends exclude the first asking: three for 256 and two for 265 make 5, while the request
    // counts are one higher, 4 and 3.
    EXPECT_EQ(discovery.GetResendsMade(), 5u);
    EXPECT_STREQ(discovery.GetUnitName(), "Rehearsal Room");
}

TEST_F(DiscoveryObjectTest, AUnitThatAlwaysFailsOrNeverAnswersRunsOutOfTime)
{
    // setup prepares the box before the enquiry starts. failing is 0 where no resends are
    // expected, which skips the exact request count below.
    struct sCase {
        char const* name;
        std::function<void(cFakeBoxIdentification&)> setup;
        int expectedState;   // where the enquiry stood
        UWORD failing;       // the question asked again and again, or 0
    };
    // A count of -1 makes the box fail without end. A failed name answer is not asked again, so a
    // single failure leaves the enquiry in state 3 until the time limit, just as silence leaves it
    // in state 2.
    std::vector<sCase> const cases = {
        {"type always fails", [](cFakeBoxIdentification& b) { b.FailNext(256, -1); }, 2, 256},
        {"name fails once (no resend)", [](cFakeBoxIdentification& b) { b.FailNext(259, 1); }, 3, 0},
        {"IP/MAC always fails", [](cFakeBoxIdentification& b) { b.FailNext(268, -1); }, 8, 268},
        {"silent after the find", [](cFakeBoxIdentification& b) { b.SetSilent(true); }, 2, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        mLog.Clear();
        cFakeBoxIdentification box;
        c.setup(box);
        cDiscoveryObject discovery("", 12);
        QSignalSpy completed(&discovery, &cDiscoveryObject::InitialEnquiryCompleteSignal);
        // Replaces the default limit, which would be 3000 ticks for 12 attempts, so that the rows
        // stay short.
        discovery.SetEnquiryTimeLimit(100);
        int stateBefore = -1;
        int ticks = 0;
        Pump();
        while (!discovery.EnquiryCompleted() && ticks < 1000) {
            // The state has to be taken before the tick, because the tick that ends the enquiry
            // replaces it with STATE_FINISHED.
            stateBefore = discovery.GetState();
            Tick();
            ++ticks;
        }
        EXPECT_EQ(ticks, 100);
        EXPECT_EQ(stateBefore, c.expectedState);
        EXPECT_EQ(completed.count(), 1);
        EXPECT_TRUE(discovery.EnquiryTimedOut());
        EXPECT_FALSE(discovery.IsBoxFound());   // so the owner reports the time-out
        EXPECT_EQ(discovery.GetState(), cDiscoveryObjectBase::STATE_FINISHED);
        EXPECT_EQ(discovery.EnquiryFailureText(), QString("Unable to connect to  (Timed out)"));
        EXPECT_TRUE(mLog.HasError("(Timed out)"));
        // A failing question is asked once at first and then once per tick until the
        // time is up (the last tick ends the enquiry instead).
        if (c.failing) {
            // With 100 ticks this is one first question plus 99 resends; tick 100 ends the enquiry
            // without asking.
            EXPECT_EQ(box.RequestCount(c.failing), ticks);
        }
        // Eight different questions at most, plus no more than one resend per tick, also holds for
        // the rows that are not counted exactly.
        EXPECT_LE(box.Requests().size(), 8 + ticks);
        for (int i = 0; i < 50; ++i)
            Tick();
        EXPECT_EQ(completed.count(), 1);
    }
}

TEST_F(DiscoveryObjectTest, DefaultTimeLimitCoversTheFindPhase)
{
    cCountingDiscovery discovery("", 12);
    // The default is twice the retry interval times the attempts: 3000 ticks for 12 and 750 for 3.
    // Twelve failed finds take 1376 ticks, so the attempts run out before the time does.
    EXPECT_EQ(discovery.GetEnquiryTimeLimit(), 2u * 12 * 125);
    cCountingDiscovery three("", 3);
    EXPECT_EQ(three.GetEnquiryTimeLimit(), 2u * 3 * 125);
}

TEST_F(DiscoveryObjectTest, ShortRepliesAndStrangersAreLoggedAndIgnored)
{
    // stuckState is the state in which the question was asked. A short reply must not move the
    // enquiry past it.
    struct sCase {
        char const* name;
        UWORD method;
        QByteArray reply;
        int stuckState;
    };
    // Some rows sit just under the accepted length: 80 bytes against a settings block of 81, and 3
    // switch bytes where 4 are accepted. An empty answer to 268 is valid and clears both texts, so
    // its row uses 20 bytes instead.
    std::vector<sCase> const cases = {
        {"name of 10 bytes", 259, QByteArray("Short name"), 3},
        {"settings block of 80 bytes", 261, QByteArray(80, ' '), 4},
        {"DIP switches of 3 bytes", 265, QByteArray(3, '\x01'), 6},
        {"expansion module empty", 267, QByteArray(), 7},
        {"IP and MAC of 20 bytes", 268, QByteArray(20, '1'), 8},
        {"boot status empty", 257, QByteArray(), 9},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        mLog.Clear();
        cFakeBoxIdentification box;
        box.SetReply(c.method, c.reply);
        cCountingDiscovery discovery("", 12);
        // Nothing else will end an enquiry stuck on a short reply, so a small limit keeps the run
        // below the 30-tick bound.
        discovery.SetEnquiryTimeLimit(20);
        Pump();
        EXPECT_EQ(discovery.GetState(), c.stuckState);
        EXPECT_TRUE(mLog.HasError("short reply")) << mLog.Errors().join("\n").toStdString();
        RunToEnd(discovery, 30);
        EXPECT_TRUE(discovery.EnquiryTimedOut());
        EXPECT_EQ(discovery.completions, 1);
    }

    // A reply from another object, or a short find answer from the registry, is not taken.
    mLog.Clear();
    cFakeBoxIdentification box;
    // A silent box can still be found but answers no question, so the type answers below come from
    // PostReply alone.
    box.SetSilent(true);
    cCountingDiscovery discovery("", 12);
    PostReply(discovery.GetHandle(), REGISTRY_HANDLE, M_REPLY_OK, QByteArray(1, '\x05'));
    Pump();   // the short one first, then the real find answer
    EXPECT_TRUE(mLog.HasError("short reply"));
    EXPECT_EQ(discovery.GetState(), cDiscoveryObjectBase::STATE_ASKED_TYPE);
    EXPECT_EQ(discovery.GetBoxHandle(), box.GetHandle());
    // A second box under another name gets a handle of its own, and the find for "Box
    // Identification" does not lead to it. Its reply carries a valid type text, leaving the sender
    // as the reason for refusal.
    cFakeBoxIdentification stranger("Stranger");
    PostReply(discovery.GetHandle(), stranger.GetHandle(), M_REPLY_OK,
              cFakeBoxIdentification::Text("ZRX-64-Unit V1.31", 0));
    Pump();
    EXPECT_TRUE(mLog.HasError("unexpected sender"));
    EXPECT_EQ(discovery.GetState(), cDiscoveryObjectBase::STATE_ASKED_TYPE);
    EXPECT_EQ(discovery.GetUnitType(), nZRXUnitType::NUMBER_OF_ZRX_UNIT_TYPES);
    // The same text from the right handle is accepted, which shows that the stranger's reply did
    // not use up the pending question.
    PostReply(discovery.GetHandle(), box.GetHandle(), M_REPLY_OK, cFakeBoxIdentification::Text("ZRX-64-Unit V1.31", 0));
    Pump();
    EXPECT_EQ(discovery.GetState(), cDiscoveryObjectBase::STATE_ASKED_NAME);
    EXPECT_EQ(discovery.GetUnitType(), nZRXUnitType::ZRX_64_BRINDLET);
}

// Checks the bytes the commands put on the wire and the object's own copies, which change without
// asking the unit again.
TEST_F(DiscoveryObjectTest, CommandsAtTheirWidths)
{
    cFakeBoxIdentification box;
    cCountingDiscovery discovery("", 12);
    RunToEnd(discovery, 10);
    ASSERT_TRUE(discovery.IsBoxFound());

    discovery.SetUnitName("A name far longer than sixteen");
    discovery.SetNetworkSettings(true, "10.1.2.3", "255.255.0.0", "10.1.0.1", "1.1.1.1",
                                 "2001:db8:0:0:0:0:2:1");   // 20 characters: cut to 15
    discovery.RequestSyncFS();
    discovery.RequestReboot();
    Pump();
    auto const requests = box.Requests();
    // The commands are looked up from the end of the list, after the enquiry's own questions.
    // Stopping here keeps the indexes below from running out of range.
    ASSERT_GE(requests.size(), 4);
    auto const& name = requests[requests.size() - 4];
    auto const& settings = requests[requests.size() - 3];
    EXPECT_EQ(name.method, 260);
    // The name travels as 17 bytes: 16 characters and a closing NUL.
    EXPECT_EQ(name.data, QByteArray("A name far longe", 16) + QByteArray(1, '\0'));
    EXPECT_STREQ(discovery.GetUnitName(), "A name far longe");
    EXPECT_EQ(settings.method, 262);
    EXPECT_EQ(settings.data.toHex(),
              cFakeBoxIdentification::SettingsBlock(true, "10.1.2.3", "255.255.0.0", "10.1.0.1", "1.1.1.1",
                                                    "2001:db8:0:0:0:")
                  .toHex());
    // One flag byte and five text fields of 16 bytes: 1 + 5 * 16 = 81.
    EXPECT_EQ(settings.data.size(), 81);
    EXPECT_STREQ(discovery.GetIPAddress(), "10.1.2.3");
    EXPECT_STREQ(discovery.GetSubnetMask(), "255.255.0.0");
    EXPECT_STREQ(discovery.GetGateway(), "10.1.0.1");
    EXPECT_STREQ(discovery.GetDNS1(), "1.1.1.1");
    EXPECT_STREQ(discovery.GetDNS2(), "2001:db8:0:0:0:");
    // The two commands without arguments must arrive in the order they were called, 264 before
    // 266.
    EXPECT_EQ(requests[requests.size() - 2].method, 264);
    EXPECT_EQ(requests[requests.size() - 1].method, 266);
}

TEST_F(DiscoveryObjectTest, UnitPathPrefixesTheFind)
{
    // The host part is kept whole: a cut name would address another unit. (Never delivered.)
    {
        // The prefix is the unit name plus a slash; an empty name gives an empty prefix without
        // one. The inner scope destroys this object before anything is pumped.
        cCountingDiscovery longName("a-rather-long-unit-host-name", 2);
        EXPECT_STREQ(longName.GetUnitPrefix(), "a-rather-long-unit-host-name/");
    }
    // A remote unit that cannot be reached (nothing listens on loopback here): every find fails.
    cDiscoveryObject discovery("127.0.0.1", 2);
    EXPECT_STREQ(discovery.GetUnitPrefix(), "127.0.0.1/");
    RunToEnd(discovery);
    EXPECT_FALSE(discovery.IsBoxFound());
    EXPECT_EQ(discovery.GetAttemptsMade(), 2);
    // The failure text shows the unit name as it was given, without the slash of the prefix.
    EXPECT_EQ(discovery.EnquiryFailureText(), QString("Unable to connect to 127.0.0.1 (Timed out)"));
}

}  // namespace test_discovery_object
