// Continuous-controller pairs: polling, receiving, sync, ranges, posting, deltas and the
// multi-controller, over the real registry router and system builder.
#include "RecordingObject.h"
#include "SyscallFixture.h"
#include "TestDrivers.h"
#include "TWNet/Core/ActionTick.h"
#include "TWNet/Core/RegistryRouter.h"

#include <cmath>
#include <limits>
#include <memory>

namespace test_continuous_controller {

namespace {

std::vector<sReceived> Received(cRecordingObject const& o, UWORD method) { return o.ReceivedWith(method); }

std::vector<UWORD> Words(cRecordingObject const& o, UWORD method)
{
    // A message shorter than a word becomes 0xDEAD, so it shows up as a mismatch in a comparison
    // instead of making Word read past the data.
    std::vector<UWORD> out;
    for (auto const& r : Received(o, method))
        out.push_back(r.length >= 2 ? r.Word() : 0xDEAD);
    return out;
}

class ContinuousController : public cSyscallFixture
{
protected:
    // Links two parameters by path, for those that the driver's own Link and ReverseLink are not
    // used for, such as 0x1001 and 0x1003. A failed ASSERT leaves only this helper, so the calling
    // test goes on.
    void LinkDirect(char const* src, UWORD sp, char const* dst, UWORD dp, bool sync)
    {
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(src, sp, dst, dp, sync), false);
        ASSERT_TRUE(PumpUntilLinked());
    }
};

using V = std::vector<UWORD>;

TEST_F(ContinuousController, DriverChangeReachesLinkedObjectOnNextTickOnly)
{
    cRecordingObject peer("Peer", 2);
    cTestCCDriver fader("Fader");
    fader.mValue = 300;
    // ReverseLink makes the fader the source and the peer its subscriber; Link, used in other
    // tests, names the source instead.
    fader.ReverseLink("Peer", 0x1000, 0, false);
    ASSERT_TRUE(PumpUntilLinked());
    // The link's sync comes before any tick and still carries the driver's value.
    EXPECT_EQ(Words(peer, 0x1000), V{300});

    fader.mValue = 450;
    Pump();
    EXPECT_EQ(Words(peer, 0x1000), V{300});   // no tick, no report
    Tick();
    EXPECT_EQ(Words(peer, 0x1000), (V{300, 450}));
    Tick();
    Tick();
    EXPECT_EQ(Words(peer, 0x1000), (V{300, 450}));   // unchanged: nothing more
    // Messages carry the handle of the fader's network object as source; the driver itself has no
    // part in addressing.
    EXPECT_EQ(peer.mReceived.back().source, fader.GetController()->GetHandle());

    // With sync the current touched state arrives at once, as a single byte and not a word.
    LinkDirect("Fader", 0x1001, "Peer", 0x1001, true);
    auto touched = Received(peer, 0x1001);
    ASSERT_EQ(touched.size(), 1u);
    EXPECT_EQ(touched[0].data, std::vector<UBYTE>{0});
    // Both states change before one tick, which must report each of them through its own
    // parameter.
    fader.mTouched = 1;
    fader.mValue = 451;
    Tick();
    touched = Received(peer, 0x1001);
    ASSERT_EQ(touched.size(), 2u);
    EXPECT_EQ(touched[1].data, std::vector<UBYTE>{1});
    EXPECT_EQ(Words(peer, 0x1000).back(), 451);
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
}

// The first poll has no earlier driver state to compare with, so it stores what it finds. Without
// that rule every new fader would report a change nobody made.
TEST_F(ContinuousController, FirstTickOnlyTakesTheDriversState)
{
    cRecordingObject peer("Peer", 1);
    cTestCCDriver fader("Fader");
    LinkDirect("Fader", 0x1000, "Peer", 0x1000, false);
    fader.mValue = 77;   // differs from the placeholder 0, yet the first tick is silent
    Tick();
    EXPECT_TRUE(Words(peer, 0x1000).empty());
    // Compared with the 77 stored by the silent tick, this is a real change and is sent.
    fader.mValue = 78;
    Tick();
    EXPECT_EQ(Words(peer, 0x1000), V{78});
}

TEST_F(ContinuousController, ValueFromLinkedObjectReachesDriverAndIsNotEchoed)
{
    cRecordingObject desk("Desk", 1);
    desk.mValues[0] = 700;
    cRecordingObject other("Other", 1);
    cTestCCDriver fader("Fader");
    // The second subscriber shows whether a value received from the desk is passed on, and how
    // often.
    fader.ReverseLink("Other", 0x1000, 0, false);
    fader.Link("Desk", 0x1000, 0, true);   // both ways: the desk syncs the fader
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(fader.mValue, 700);
    EXPECT_EQ(Words(other, 0x1000).back(), 700);   // passed on
    EXPECT_TRUE(Words(desk, 0x1000).empty());     // not back to its sender
    // Uses up the silent first tick, so that the later ticks in this test do compare and would
    // reveal an echo.
    Tick();

    // Counts are compared with this starting point because the links and their sync have already
    // sent messages to the other object.
    size_t otherBefore = Words(other, 0x1000).size();
    desk.Change(0, 123);
    Pump();
    EXPECT_EQ(fader.mValue, 123);
    EXPECT_EQ(Words(other, 0x1000).size(), otherBefore + 1);
    EXPECT_EQ(Words(other, 0x1000).back(), 123);
    Tick();
    Tick();
    // The written value is the stored one: the poll neither echoes it to the desk nor
    // tells the other subscriber a second time.
    EXPECT_TRUE(Words(desk, 0x1000).empty());
    EXPECT_EQ(Words(other, 0x1000).size(), otherBefore + 1);

    // A move at the driver has no network sender to leave out, so the desk receives it as well as
    // the other subscriber.
    fader.mValue = 900;
    Tick();
    EXPECT_EQ(Words(desk, 0x1000), V{900});
    EXPECT_EQ(Words(other, 0x1000).back(), 900);
}

TEST_F(ContinuousController, RangeMessages)
{
    cRecordingObject sender("Sender", 1);
    cRecordingObject rangeWatcher("RangeWatcher", 1);
    cTestCCDriver fader("Fader", 0, 1000);
    fader.mValue = 500;
    fader.ReverseLinkRange("RangeWatcher", 0x1000, 0);
    ASSERT_TRUE(PumpUntilLinked());
    auto synced = Received(rangeWatcher, 0x1000);
    ASSERT_EQ(synced.size(), 1u);
    EXPECT_EQ(synced[0].data, (std::vector<UBYTE>{0, 0, 0x03, 0xE8, 0}));   // 5 bytes, no value
    Tick();

    // A range message holds lower and upper as words, a level-type byte and, if 7 bytes long, a
    // value word. The cases run in order on one fader: the second clamps the 150 left by the first
    // to 100, and the third lifts that to 300. The last two are refused, so they expect the 10, 20
    // and 20 left by the fourth.
    struct sCase {
        std::vector<UBYTE> data;
        UWORD lower, upper;
        bool levelType;
        UWORD value;
        bool passedOn;
        char const* error;
    } const cases[] = {
        {{0, 100, 0, 200, 0, 0, 150}, 100, 200, false, 150, true, nullptr},   // 7 bytes: value from the message
        {{0, 0, 0, 100, 0xFF}, 0, 100, true, 100, true, nullptr},             // 5 bytes: stored 150 clamped
        {{1, 44, 1, 144, 0}, 300, 400, false, 300, true, nullptr},            // clamped up into the new range
        {{0, 10, 0, 20, 0, 0, 50}, 10, 20, false, 20, true, nullptr},         // message value clamped
        {{1, 244, 1, 144, 0}, 10, 20, false, 20, false,
         "ControllerRangeUpper = 400, is lower than ControllerRangeLower = 500"},
        {{0, 1, 0}, 10, 20, false, 20, false, "range message too short"},
    };
    // Counts accepted messages: the watcher should hold these plus the one from the sync, and a
    // refused message must not raise the number.
    size_t passed = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "case with lower " << c.lower << " value " << c.value);
        mLog.Clear();
        sender.Send(0, fader.GetController()->GetHandle(), 0x1002, c.data);
        Pump();
        EXPECT_EQ(fader.GetLower(), c.lower);
        EXPECT_EQ(fader.GetUpper(), c.upper);
        EXPECT_EQ(fader.IsLevelType(), c.levelType);
        EXPECT_EQ(fader.mValue, c.value);
        EXPECT_EQ(fader.GetController()->GetLastValue(), c.value);
        passed += c.passedOn ? 1 : 0;
        EXPECT_EQ(Received(rangeWatcher, 0x1000).size(), 1 + passed);
        // Subscribers get the bytes as sent, not the clamped result: in the fourth case the
        // watcher sees value 50 while the fader holds 20.
        if (c.passedOn) {
            EXPECT_EQ(Received(rangeWatcher, 0x1000).back().data, c.data);
        }
        if (c.error) {
            EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join("\n").toStdString();
        } else {
            EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
        }
        // The new value is the stored one: no report on the next tick.
        Tick();
    }
}

TEST_F(ContinuousController, TouchedIsReadOnlyFaderNullAndShortMessages)
{
    cRecordingObject sender("Sender", 1);
    cRecordingObject watcher("Watcher", 4);
    cTestCCDriver fader("Fader");
    fader.ReverseLink("Watcher", 0x1000, 0, false);
    // Linked without sync, so the two messages counted at the end are exactly the two sent below.
    LinkDirect("Fader", 0x1003, "Watcher", 0x1003, false);
    UWORD h = fader.GetController()->GetHandle();
    // Neither bad message may reach the watcher, whatever it received during linking.
    size_t before = watcher.mReceived.size();

    sender.Send(0, h, 0x1001, {1});
    sender.Send(0, h, 0x1000, {7});   // one byte: not a value
    Pump();
    EXPECT_TRUE(mLog.HasError("M_CONTINUOUS_CONTROLLER_TOUCHED - is read only"));
    EXPECT_TRUE(mLog.HasError("value message too short"));
    EXPECT_TRUE(fader.mWritten.empty());
    EXPECT_EQ(watcher.mReceived.size(), before);

    // The null state follows the byte: 0x20 sets it and 0 clears it, and both messages are passed
    // on.
    sender.Send(0, h, 0x1003, {0x20});
    Pump();
    EXPECT_TRUE(fader.GetFaderNULL());
    sender.Send(0, h, 0x1003, {0});
    Pump();
    EXPECT_FALSE(fader.GetFaderNULL());
    EXPECT_EQ(Received(watcher, 0x1003).size(), 2u);
}

TEST_F(ContinuousController, PostedValuesAreClampedAndTravelThroughTheQueue)
{
    cRecordingObject valueWatcher("ValueWatcher", 1);
    cRecordingObject rangeWatcher("RangeWatcher", 1);
    cTestCCDriver fader("Fader", 100, 200);
    fader.mValue = 150;
    fader.ReverseLink("ValueWatcher", 0x1000, 0, false);
    fader.ReverseLinkRange("RangeWatcher", 0x1000, 0);
    ASSERT_TRUE(PumpUntilLinked());
    // Takes the silent first tick out of the way before the starting count is read.
    Tick();
    size_t values = Words(valueWatcher, 0x1000).size();

    // The error is logged during the call, but the value reaches the driver only when the queue is
    // pumped: 250 is held to the upper limit of 200.
    fader.PostContinuousControllerValue(250);
    EXPECT_TRUE(
        mLog.HasError("PostCCValue provided out of range value. Min:100, Max:200, Val:250, \"Fader\""));
    EXPECT_EQ(fader.mValue, 150);   // not yet: it goes through the queue
    Pump();
    EXPECT_EQ(fader.mValue, 200);
    EXPECT_EQ(Words(valueWatcher, 0x1000).size(), values + 1);
    EXPECT_EQ(Words(valueWatcher, 0x1000).back(), 200);
    // The posted value has become the stored one, so the poll does not report it again.
    Tick();
    EXPECT_EQ(Words(valueWatcher, 0x1000).size(), values + 1);

    mLog.Clear();
    // Only 50 is out of range, hence one error for two posts. They are delivered in order, so 120
    // is the final value.
    fader.PostContinuousControllerValue(50);
    fader.PostContinuousControllerValue(120);
    Pump();
    EXPECT_EQ(mLog.ErrorCount("PostCCValue provided out of range value"), 1);
    EXPECT_EQ(fader.mWritten.back(), 120);
    EXPECT_EQ(Words(valueWatcher, 0x1000).back(), 120);

    mLog.Clear();
    // The value is checked against the new range, not the old: 80 is held to 50. The range message
    // already carries the clamped value, and value subscribers are told as well.
    fader.PostContinuousControllerRangeAndValue(0, 50, 80);
    EXPECT_TRUE(mLog.HasError("PostContinuousControllerRangeAndValue provided out of range values. Min:0, Max:50, Val:80"));
    Pump();
    EXPECT_EQ(fader.GetLower(), 0);
    EXPECT_EQ(fader.GetUpper(), 50);
    EXPECT_EQ(fader.mValue, 50);
    EXPECT_EQ(Received(rangeWatcher, 0x1000).back().data, (std::vector<UBYTE>{0, 0, 0, 50, 0, 0, 50}));
    EXPECT_EQ(Words(valueWatcher, 0x1000).back(), 50);

    // An inverted range is refused before anything is posted.
    mLog.Clear();
    size_t ranges = Received(rangeWatcher, 0x1000).size();
    fader.PostContinuousControllerRangeAndValue(60, 40, 50);
    // Checked before pumping, while a posted message would still be waiting in the queue.
    EXPECT_EQ(SyscallGetNumberOfMessagesInBuffer(), 0u);
    EXPECT_TRUE(mLog.HasError("ControllerRangeUpper = 40, is lower than ControllerRangeLower = 60"));
    Pump();
    EXPECT_EQ(Received(rangeWatcher, 0x1000).size(), ranges);
    EXPECT_EQ(fader.mValue, 50);
}

// Runs without the syscall fixture: drivers with no name and create false have no network object,
// so only their arithmetic is at work.
TEST(ContinuousControllerDriver, PositionsAndLevelType)
{
    // A position is scaled by the span and rounded: 0.004 of 100 is 0.4 and gives 100, while 0.006
    // is 0.6 and gives 101. Positions outside 0 to 1 are held at the ends. With level type,
    // position 0 gives word 0 instead of the lower limit, and NaN falls back to lower in the plain
    // range tested.
    struct sCase {
        UWORD lower, upper;
        bool levelType;
        float position;
        UWORD word;
    } const toWord[] = {
        {100, 200, true, 0.0f, 0},      // off
        {100, 200, true, 0.5f, 150},
        {100, 200, true, 1.0f, 200},
        {100, 200, true, -0.5f, 0},
        {100, 200, true, 7.0f, 200},
        {100, 200, false, 0.0f, 100},
        {100, 200, false, 0.004f, 100},  // rounded to the nearest step
        {100, 200, false, 0.006f, 101},
        {0, 65535, false, 1.0f, 65535},
        {100, 200, false, std::numeric_limits<float>::quiet_NaN(), 100},
    };
    for (auto const& c : toWord) {
        cTestCCDriver d(nullptr, c.lower, c.upper, c.levelType, false);
        EXPECT_EQ(d.GetUWORDForFloat(c.position), c.word) << c.lower << ".." << c.upper << " at " << c.position;
    }
    // The way back: 150 in 100..200 is 50 / 100 = 0.5. Words outside the range are held to
    // position 0 or 1, so the off word 0 of a level type also gives 0.
    struct sFloatCase {
        UWORD lower, upper;
        bool levelType;
        UWORD word;
        float position;
    } const toFloat[] = {
        {100, 200, true, 0, 0.0f},   {100, 200, true, 150, 0.5f}, {100, 200, true, 300, 1.0f},
        {100, 200, false, 50, 0.0f}, {0, 200, true, 0, 0.0f},      {0, 200, false, 50, 0.25f},
        // An empty range has no positions (and no division by its span).
        {500, 500, false, 500, 0.0f}, {500, 500, false, 0, 0.0f}, {500, 500, true, 9999, 0.0f},
        {200, 100, false, 150, 0.0f},   // inverted: span 0
    };
    for (auto const& c : toFloat) {
        cTestCCDriver d(nullptr, c.lower, c.upper, c.levelType, false);
        float f = d.GetFloatForUWORD(c.word);
        EXPECT_FALSE(std::isnan(f));
        EXPECT_FLOAT_EQ(f, c.position) << c.lower << ".." << c.upper << " word " << c.word;
    }

    // For a level type the lowest value travels as 0: 100 is encoded as 0 and 0 is decoded as 100.
    // Other words pass unchanged, even 7, which lies below the range. A plain driver changes
    // nothing in either direction.
    cTestCCDriver level(nullptr, 100, 200, true, false);
    EXPECT_EQ(level.EncodeLevelTypeValue(100), 0);
    EXPECT_EQ(level.EncodeLevelTypeValue(150), 150);
    EXPECT_EQ(level.DecodeLevelTypeValue(0), 100);
    EXPECT_EQ(level.DecodeLevelTypeValue(7), 7);
    cTestCCDriver plain(nullptr, 100, 200, false, false);
    EXPECT_EQ(plain.EncodeLevelTypeValue(100), 100);
    EXPECT_EQ(plain.DecodeLevelTypeValue(0), 0);

    cTestCCDriver inverted(nullptr, 200, 100, false, false);
    // The span of an inverted range is 0 rather than 100 - 200 wrapped round in an unsigned word.
    EXPECT_EQ(inverted.GetSpan(), 0);
    EXPECT_EQ(inverted.ClampValue(150), 100);   // upper is tested first
    // ClampValue takes numbers outside the range of a word, so -5 and 70000 are held to the limits
    // instead of wrapping first.
    EXPECT_EQ(plain.ClampValue(-5), 100);
    EXPECT_EQ(plain.ClampValue(70000), 200);
    plain.WriteControllerRange(10, 5, false);
    EXPECT_EQ(plain.GetSpan(), 0);
    EXPECT_EQ(plain.GetAudioObject(), nullptr);
}

TEST_F(ContinuousController, DeltaNormalAndSlow)
{
    // In slow mode the first non-zero movement opens a pair and the next tick closes it with the
    // sum; a sum of 0 is not sent. In {3, 2, 4, 0, 0, 1, 1} this gives 3 + 2 = 5 and 4 + 0 = 4,
    // then an idle tick, then 1 + 1 = 2. Pairing fixed ticks would have ended in 0 + 1 instead.
    struct sCase {
        bool slow;
        std::vector<SWORD> deltas;   // one per tick
        std::vector<SWORD> sent;
    } const cases[] = {
        {false, {3, 0, -2}, {3, -2}},
        {true, {3, 2}, {5}},
        {true, {3, -3}, {}},
        {true, {3, 0}, {3}},
        {true, {3, 2, 4, 0, 0, 1, 1}, {5, 4, 2}},
        {true, {32000, 32000}, {32767}},   // the sum is held within a word
    };
    int n = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(n);
        std::string peerName = "DeltaPeer" + std::to_string(n);
        // The number goes up only here, after the peer's name is built, so both names of a case
        // share it.
        std::string encName = "Encoder" + std::to_string(n++);
        cRecordingObject peer(peerName.c_str(), 1);
        cTestDeltaDriver encoder(encName.c_str());
        if (c.slow)
            encoder.UseSlowDeltaGeneration();
        encoder.ReverseLinkDelta(peerName.c_str(), 0x1000, 0, false);
        ASSERT_TRUE(PumpUntilLinked());
        // A delta is a movement and not a state, so there is no current value that a new
        // subscriber could be given.
        EXPECT_TRUE(peer.mReceived.empty());   // no sync for the delta
        for (SWORD d : c.deltas) {
            // Queued just before its tick, so each poll finds exactly one movement, including the
            // zeros that close a slow pair.
            encoder.mDeltas.push_back(d);
            Tick();
        }
        std::vector<SWORD> sent;
        // The word is read back as signed: 0xFFFE becomes -2.
        for (UWORD w : Words(peer, 0x1000))
            sent.push_back(static_cast<SWORD>(w));
        EXPECT_EQ(sent, c.sent);
    }
}

TEST_F(ContinuousController, DeltaMessageReachesDriverAndSubscribers)
{
    cRecordingObject sender("Sender", 1);
    cRecordingObject peer("Peer", 1);
    cTestDeltaDriver encoder("Encoder");
    encoder.ReverseLinkDelta("Peer", 0x1000, 0, false);
    ASSERT_TRUE(PumpUntilLinked());
    sender.Send(0, encoder.GetController()->GetHandle(), 0x1004, {0xFF, 0xFE});   // -2
    Pump();
    EXPECT_EQ(encoder.mWrittenDeltas, std::vector<SWORD>{-2});
    EXPECT_EQ(Words(peer, 0x1000), V{0xFFFE});

    // A plain controller has no delta parameter.
    cTestCCDriver plain("Plain");
    // 0x1004 is 4100 in decimal, the number that appears in the error text.
    sender.Send(0, plain.GetController()->GetHandle(), 0x1004, {0, 1});
    Pump();
    EXPECT_TRUE(mLog.HasError("Unknown Method: 4100"));

    // Without a name the driver has no audio object, and the request for slow mode ends in a
    // logged error.
    cTestDeltaDriver bare(nullptr);
    bare.UseSlowDeltaGeneration();
    EXPECT_TRUE(mLog.HasError("Audio object not created!"));
}

TEST_F(ContinuousController, MultiControllerFollowsSelectionAndEncoder)
{
    cRecordingObject peer1("Peer1", 1);
    cRecordingObject peer2("Peer2", 1);
    // The selector is scanned, so a change of its value reaches the multi-controller through a
    // tick, like a fader's.
    cTestSwitchDriver selector("Selector", true);
    selector.mValue = 1;
    cTestMulti multi("Multi", 3, "Selector");
    auto* c0 = new cMultiCCDriverChild(&multi, 0, "Child0");
    auto* c1 = new cMultiCCDriverChild(&multi, 1, "Child1");
    auto* c2 = new cMultiCCDriverChild(&multi, 2, "Child2");
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(multi.GetSelected(), 1);   // synced from the assignment object
    // The step per encoder movement grows with the span of the child: 256 for 65535, 12 for 1000
    // and 1 for 100. Changing a range must therefore update the factor, through the parent or the
    // child alike.
    EXPECT_EQ(c1->GetRotaryScaleFactor(), 256);   // span 65535
    multi.SetRange(2, 0, 100, false);
    EXPECT_EQ(c2->GetRotaryScaleFactor(), 1);
    c0->SetRange(0, 1000, false);
    EXPECT_EQ(c0->GetRotaryScaleFactor(), 12);
    c1->ReverseLink("Peer1", 0x1000, 0, false);
    c2->ReverseLink("Peer2", 0x1000, 0, false);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(Words(peer1, 0x1000), V{0});
    Tick();

    // Reset so that the count covers a single tick: were all three children to read the encoder,
    // it would be 3 and movements would be lost to the wrong child.
    multi.mReads = 0;
    // Two movements at factor 256 raise the value from 0 to 512.
    multi.mMoves = {2};
    Tick();
    EXPECT_EQ(multi.mReads, 1);   // only the selected child reads the encoder
    EXPECT_EQ(Words(peer1, 0x1000), (V{0, 512}));

    // A disabled child does not move. The queue is assigned anew afterwards, so the next step does
    // not depend on whether this movement was read.
    multi.SetEnabled(1, false);
    multi.mMoves = {3};
    Tick();
    EXPECT_EQ(Words(peer1, 0x1000).back(), 512);
    multi.SetEnabled(1, true);
    // 512 - 10 * 256 is negative, so the value stops at 0 instead of wrapping to a high word.
    multi.mMoves = {-10};
    Tick();
    EXPECT_EQ(Words(peer1, 0x1000).back(), 0);   // held at lower

    selector.mValue = 2;
    Tick();
    EXPECT_EQ(multi.GetSelected(), 2);
    // The third child has factor 1, so five movements give 5, and the child selected before stays
    // where it was.
    multi.mMoves = {5};
    Tick();
    EXPECT_EQ(Words(peer2, 0x1000), (V{0, 5}));
    EXPECT_EQ(Words(peer1, 0x1000).back(), 0);

    // Level type: the lowest value reads as off.
    multi.SetRange(0, 10, 20, true);
    // 5 is first raised to the lower limit 10, which is what the child stores. Reading through the
    // parent then turns that lowest value into 0.
    c0->WriteControllerValue(5);
    EXPECT_EQ(c0->GetCurrentValue(), 10);
    EXPECT_EQ(multi.ReadControllerValue(0), 0);
    c0->WriteControllerValue(15);
    EXPECT_EQ(multi.ReadControllerValue(0), 15);

    // Out of range children.
    EXPECT_EQ(multi.ReadControllerValue(7), 0);
    // An index beyond the three children is ignored here and reads as 0 above.
    multi.SetRange(7, 0, 1, false);
    // With index 5 the parent has no place for this child, so the test owns it and deletes it.
    std::unique_ptr<cMultiCCDriverChild> stray(new cMultiCCDriverChild(&multi, 5, "Stray"));
    EXPECT_TRUE(mLog.HasError("child 5 out of range"));
    EXPECT_EQ(multi.GetChild(0), c0);
    // A child deleted on its own leaves no dangling pointer behind.
    delete c0;
    // The child's destructor has to clear its place in the parent, as the tick that follows goes
    // through the children again.
    EXPECT_EQ(multi.GetChild(0), nullptr);
    Tick();
}

TEST_F(ContinuousController, DestroyedDriverUnlinksItsObject)
{
    cRecordingObject desk("Desk", 1);
    auto* fader = new cTestCCDriver("Fader");
    fader->Link("Desk", 0x1000, 0, true);
    ASSERT_TRUE(PumpUntilLinked());
    // Shows that the link exists, so that the 0 after the deletion means it was removed.
    EXPECT_EQ(desk.GetNumberOfInformListItems(0x1000), 1);
    delete fader;
    // The count is checked after pumping, so that messages sent to undo the link have been
    // delivered to the desk.
    Pump();
    EXPECT_EQ(desk.GetNumberOfInformListItems(0x1000), 0);
    EXPECT_EQ(gRegistryRouter->FindHandle("Fader"), INVALID_HANDLE);
    // A change with no subscriber left: nothing may be sent to the handle of the deleted object.
    desk.Change(0, 5);
    Pump();

    // A driver class that forgets to delete its object: reported, and the object does not
    // outlive the driver.
    class cForgetful : public cAudioDriver
    {
    public:
        // The object is registered as scanned, so the tick at the end of the test would reach it
        // if it were still registered.
        cForgetful() { mAudioObject = new cRecordingObject("Forgotten", 1, true); }
    };
    // With no destructor of its own, the class leaves the object to the base destructor, which
    // logs the error and removes it.
    delete new cForgetful;
    EXPECT_TRUE(mLog.HasError("ERROR - The audio object should have been destroyed by now"));
    EXPECT_EQ(gRegistryRouter->FindHandle("Forgotten"), INVALID_HANDLE);
    Tick();
}

TEST_F(ContinuousController, LinksAreRefusedWithoutARegisteredObject)
{
    cTestCCDriver none(nullptr, 0, 10, false, false);
    none.Link("Desk", 0x1000, 0, false);
    EXPECT_TRUE(mLog.HasError("Link: the driver has no registered network object to link"));
    cTestCCDriver first("Same");
    // Names are unique in the registry. The second driver still exists, but its object is
    // unregistered and cannot be linked.
    cTestCCDriver second("Same");   // refused by the registry: no name
    mLog.Clear();
    second.ReverseLink("Desk", 0x1000, 0, false);
    EXPECT_TRUE(mLog.HasError("ReverseLink: the driver has no registered network object"));
    std::string longPath(200, 'x');
    first.Link(longPath.c_str(), 0x1000, 0, false);
    EXPECT_TRUE(mLog.HasError("Link path too long"));
    // A refused link must leave nothing in the builder, which would otherwise stay busy with a
    // link it cannot make.
    EXPECT_FALSE(gSystemBuilder->IsBusy());
}

// The whole road on real threads: the message-poll thread delivers, the action tick polls.
TEST_F(ContinuousController, PairsWorkOnTheMessagePollAndTickThreads)
{
    auto* poll = new cSyscallThread;
    cRecordingObject* desk;
    cTestCCDriver* fader;
    cActionTickDriver* ticker;
    {
        // Everything is built under the poll lock and before the threads start, so no message or
        // tick meets a half-built pair.
        cSyscallMessagesPollLocker lock;
        desk = new cRecordingObject("Desk", 1);
        fader = new cTestCCDriver("Fader");
        ticker = new cActionTickDriver;
        fader->Link("Desk", 0x1000, 0, true);
    }
    poll->StartSyscall();
    SyscallSetStartTicks(true);
    ticker->StartTimer();

    // Tests the condition under the poll lock, since both threads change the objects, and releases
    // the lock before each wait so that they can go on. Gives up with false after 1000 tries of 10
    // ms.
    auto waitFor = [&](auto done) {
        for (int i = 0; i < 1000; ++i) {   // at most 10 s: a loaded machine or a sanitizer slows both threads
            {
                cSyscallMessagesPollLocker lock;
                if (done())
                    return true;
            }
            Wait(10);
        }
        return false;
    };
    // The link with sync brings the desk's value back to the fader: a value moved before that
    // answer would be overwritten by it, so the move waits for it.
    EXPECT_TRUE(waitFor([&] {
        // Three signs together: the builder has no work left, the desk lists the fader as
        // subscriber, and the sync has written to the driver.
        return !gSystemBuilder->IsBusy() && desk->GetNumberOfInformListItems(0x1000) == 1 && !fader->mWritten.empty();
    }));
    {
        cSyscallMessagesPollLocker lock;
        // Sets only the driver's member, as a hand on the fader would; the next poll on the real
        // threads has to find the change.
        fader->mValue = 640;
    }
    // The check for an empty list comes first because back() on an empty vector is undefined.
    EXPECT_TRUE(waitFor([&] { return !Words(*desk, 0x1000).empty() && Words(*desk, 0x1000).back() == 640; }))
        << "fader " << fader->mValue << ", " << Words(*desk, 0x1000).size() << " words at the desk";
    {
        cSyscallMessagesPollLocker lock;
        // The other direction: the desk informs its subscribers, and the poll thread delivers the
        // value to the driver.
        desk->Change(0, 33);
    }
    EXPECT_TRUE(waitFor([&] { return fader->mValue == 33; }));

    // Ticks stop first, then the timer's driver and the poll thread go, and only then the objects
    // both threads work on.
    SyscallSetStartTicks(false);
    delete ticker;
    delete poll;
    delete fader;
    delete desk;
}

} // namespace

}  // namespace test_continuous_controller
