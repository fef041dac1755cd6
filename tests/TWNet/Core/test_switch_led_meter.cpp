// Switch, LED and meter pairs over the real registry router and system builder.
#include "RecordingObject.h"
#include "SyscallFixture.h"
#include "TestDrivers.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/ValueConversions.h"

namespace test_switch_led_meter {

namespace {

std::vector<sReceived> Received(cRecordingObject const& o, UWORD method) { return o.ReceivedWith(method); }

// Flattens the payloads received under one method into a byte list, so that a test can compare
// count, order and values in one expectation.
std::vector<UBYTE> Bytes(cRecordingObject const& o, UWORD method)
{
    std::vector<UBYTE> out;
    // A payload that is not exactly one byte long becomes 0xEE, a value these tests do not send,
    // so a wrong length shows up as a mismatch and data[0] is not read from an empty payload.
    for (auto const& r : Received(o, method))
        out.push_back(r.length == 1 ? r.data[0] : 0xEE);
    return out;
}

using B = std::vector<UBYTE>;
using Switch = cSyscallFixture;
using LED = cSyscallFixture;
using Meter = cSyscallFixture;

// The peer must see one report per change: the first tick only takes the value 4 as the baseline,
// and the later change to 5 waits for a tick.
TEST_F(Switch, ScannedSwitchReportsDriverChangesOnTheNextTick)
{
    cRecordingObject peer("Peer", 1);
    cTestSwitchDriver sw("Switch", true);
    // Set before the first tick so that 4, not the driver's initial value, becomes the baseline.
    sw.mValue = 4;
    // The fourth argument is 0 here and 1 in the tests that expect a sync answer on linking.
    sw.ReverseLink("Peer", 0x1000, 0, 0, false);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_TRUE(Bytes(peer, 0x1000).empty());   // without sync nothing is sent
    Tick();                                      // first tick: the baseline
    EXPECT_TRUE(Bytes(peer, 0x1000).empty());
    sw.mValue = 5;
    Pump();
    EXPECT_TRUE(Bytes(peer, 0x1000).empty());
    Tick();
    // The second tick shows that an unchanged value is not reported again: the list must be
    // exactly {5}.
    Tick();
    EXPECT_EQ(Bytes(peer, 0x1000), B{5});
    EXPECT_EQ(peer.mReceived.back().source, sw.GetSwitchObject()->GetHandle());
}

TEST_F(Switch, UnscannedSwitchIsReadOnceForSync)
{
    cRecordingObject peer("Peer", 1);
    cTestSwitchDriver sw("Switch", false);
    sw.mValue = 7;
    sw.ReverseLink("Peer", 0x1000, 0, 1, false);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(Bytes(peer, 0x1000), B{7});   // the driver's value, not the placeholder 0
    // The sync answer had to come from the driver, and that one read is the only one allowed for
    // the rest of the test.
    EXPECT_EQ(sw.mReads, 1);
    sw.mValue = 9;
    Tick();
    Tick();
    EXPECT_EQ(Bytes(peer, 0x1000), B{7});   // never scanned
    EXPECT_EQ(sw.mReads, 1);

    // A second sync sends the stored value without reading the driver again.
    cRecordingObject late("Late", 1);
    sw.ReverseLink("Late", 0x1000, 0, 1, false);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(Bytes(late, 0x1000), B{7});
    EXPECT_EQ(sw.mReads, 1);

    sw.GetSwitchObject()->SetValue(3);   // writes the driver, tells nobody
    Pump();
    EXPECT_EQ(sw.mWritten, B{3});
    EXPECT_EQ(Bytes(peer, 0x1000), B{7});
    // A further sync link is the way to see the stored value from outside: this object gets 3
    // while the peer still holds only the old 7.
    cRecordingObject third("Third", 1);
    sw.ReverseLink("Third", 0x1000, 0, 1, false);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(Bytes(third, 0x1000), B{3});
}

// Follows a value and a delta sent by a linked object: a value goes to the driver and to the other
// linked objects but not to its sender, while a delta ends at the driver.
TEST_F(Switch, ValuesAndDeltasFromLinkedObjects)
{
    cRecordingObject desk("Desk", 2);
    desk.mValues[0] = 2;
    cRecordingObject other("Other", 2);
    cTestSwitchDriver sw("Switch", true);
    sw.ReverseLink("Other", 0x1000, 0, 0, false);
    sw.Link("Desk", 0x1000, 0, 1, true);
    ASSERT_TRUE(PumpUntilLinked());
    Tick();
    // Linking to Desk and the tick may already have sent something to Other, so the checks below
    // count from here rather than from zero.
    size_t toOther = Received(other, 0x1000).size();

    UWORD h = sw.GetSwitchObject()->GetHandle();
    desk.Send(0, h, 0x1000, {1});
    Pump();
    EXPECT_EQ(sw.mWritten.back(), 1);
    EXPECT_EQ(Bytes(other, 0x1000).back(), 1);
    EXPECT_EQ(Received(other, 0x1000).size(), toOther + 1);
    EXPECT_TRUE(Received(desk, 0x1000).empty());   // not back to its sender
    Tick();
    EXPECT_EQ(Received(other, 0x1000).size(), toOther + 1);   // stored: no report on the tick

    // A delta reaches the driver and nobody else.
    size_t desksBefore = desk.mReceived.size(), othersBefore = other.mReceived.size();
    // The delta is a signed word with the high byte first: 0xFF, 0xFD is 0xFFFD, which is -3.
    desk.Send(0, h, 0x1001, {0xFF, 0xFD});
    Pump();
    EXPECT_EQ(sw.mDeltas, std::vector<SWORD>{-3});
    EXPECT_EQ(desk.mReceived.size(), desksBefore);
    EXPECT_EQ(other.mReceived.size(), othersBefore);

    // A sync for the delta parameter is the base's business.
    sw.GetSwitchObject()->UpdateNewObject(0, other.GetHandle(), 0x1001, 0x1001);
    EXPECT_TRUE(mLog.HasError("UpdateNewObject needs overloading to enable sync-up"));
    Pump();
    EXPECT_EQ(other.mReceived.size(), othersBefore);

    // A value needs at least one byte and a delta needs two, so both messages fall one byte short.
    // Each logs its own error, and the delta list keeps its single entry.
    desk.Send(0, h, 0x1000, {});
    desk.Send(0, h, 0x1001, {1});
    Pump();
    EXPECT_TRUE(mLog.HasError("value message without data"));
    EXPECT_TRUE(mLog.HasError("delta message too short"));
    EXPECT_EQ(sw.mDeltas.size(), 1u);
}

// The driver is written for each message, but the watcher hears only of values that differ from
// the stored one.
TEST_F(LED, SameValueIsWrittenButNotPassedOn)
{
    cRecordingObject sender("Sender", 1);
    cRecordingObject watcher("Watcher", 1);
    cTestLEDDriver led("Led");
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Led", 0x1000, "Watcher", 0x1000, true), false);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(Bytes(watcher, 0x1000), B{0});   // sync: the stored value

    UWORD h = led.GetLEDObject()->GetHandle();
    // The stored value starts at 0, so the first 0 and the second 1 are repeats. The driver gets
    // 0, 1, 1, 3, 0; the watcher gets 1, 3, 0 after the 0 it had from the sync.
    for (UBYTE v : {UBYTE(0), UBYTE(1), UBYTE(1), UBYTE(3), UBYTE(0)})
        sender.Send(0, h, 0x1000, {v});
    Pump();
    EXPECT_EQ(led.mWritten, (B{0, 1, 1, 3, 0}));
    EXPECT_EQ(Bytes(watcher, 0x1000), (B{0, 1, 3, 0}));

    // This request ends in the logged error and sends nothing, so the watcher stays at its four
    // values.
    led.GetLEDObject()->UpdateNewObject(0, watcher.GetHandle(), 0x1000, 0x1001);
    EXPECT_TRUE(mLog.HasError("Method undefined at this level"));
    Pump();
    EXPECT_EQ(Bytes(watcher, 0x1000).size(), 4u);
}

// One row: a message to the meter, and what the driver is shown afterwards.
struct sMeterStep {
    UWORD method;
    std::vector<UBYTE> data;
    // Pairs of level and held peak. The number of pairs is checked too, so an empty list demands
    // that the driver is not called to show anything.
    std::vector<std::pair<SWORD, SWORD>> shown;   // empty: nothing new shown
};

// Builds a level message: the signed level with the high byte first, then the jump flag.
// Level(-5000) gives 0xEC, 0x78, 0.
std::vector<UBYTE> Level(SWORD v, UBYTE jump = 0)
{
    return {UBYTE(UWORD(v) >> 8), UBYTE(v), jump};
}

struct sMeterCase {
    char const* what;
    // Largest change per level message, normally positive for a rise and negative for a fall;
    // 32767 and -32767 act as no limit.
    SWORD attack, decay;
    bool peakHold;
    // Counted in level messages, not in time. With N above 0, the Nth message in a row below the
    // peak replaces it; 0 keeps the peak until a higher level comes.
    UBYTE holdTime;
    std::vector<sMeterStep> steps;
};

TEST_F(Meter, BallisticsAndPeakHold)
{
    using P = std::pair<SWORD, SWORD>;
    // The steps of a case run in order on one meter, so each expected pair depends on the rows
    // before it. With attack 100, a meter at -2000 that is sent 0 shows -1900, then -1800; the
    // next target, -1750, is only 50 away and is reached exactly.
    sMeterCase const cases[] = {
        {"immediate steps show every level as it comes", 32767, -32767, false, 0,
         {{0x1000, Level(-5000), {P{-5000, -5000}}},
          {0x1000, Level(-100), {P{-100, -100}}},
          {0x1000, Level(-32767), {P{-32767, -32767}}},
          {0x1000, Level(32767), {P{32767, 32767}}}}},
        {"attack 100: the rise is limited", 100, -32767, false, 0,
         {{0x1000, Level(-2000), {P{-2000, -2000}}},   // the first level jumps
          {0x1000, Level(0), {P{-1900, -1900}}},
          {0x1000, Level(0), {P{-1800, -1800}}},
          {0x1000, Level(-1750), {P{-1750, -1750}}},
          {0x1000, Level(-3000), {P{-3000, -3000}}}}},
        {"decay -50: the fall is limited; a jump flag skips it", 32767, -50, false, 0,
         {{0x1000, Level(0), {P{0, 0}}},
          {0x1000, Level(-1000), {P{-50, -50}}},
          {0x1000, Level(-1000), {P{-100, -100}}},
          {0x1000, Level(-1000, 1), {P{-1000, -1000}}},
          {0x1000, Level(-1020), {P{-1020, -1020}}}}},
        {"hold time 3: held for two lower updates, replaced by the third", 32767, -32767, true, 3,
         {{0x1000, Level(-6000), {P{-6000, -6000}}},
          {0x1000, Level(-1000), {P{-1000, -1000}}},
          {0x1000, Level(-4000), {P{-4000, -1000}}},
          {0x1000, Level(-4100), {P{-4100, -1000}}},
          {0x1000, Level(-4200), {P{-4200, -4200}}},
          {0x1000, Level(-4300), {P{-4300, -4200}}}}},
        {"hold time 0: the peak stays until a higher level", 32767, -32767, true, 0,
         {{0x1000, Level(-100), {P{-100, -100}}},
          {0x1000, Level(-2000), {P{-2000, -100}}},
          {0x1000, Level(-3000), {P{-3000, -100}}},
          {0x1000, Level(-50), {P{-50, -50}}},
          {0x1000, Level(-9000), {P{-9000, -50}}}}},
        {"settings by message", 32767, -32767, false, 0,
         {{0x1000, Level(-3000), {P{-3000, -3000}}},
          {0x1002, {0x80, 0x64}, {}},   // attack word for +100
          {0x1003, {0x00, 0x00}, {}},   // decay word 0: -32767, immediate
          {0x1000, Level(0), {P{-2900, -2900}}},
          {0x1000, Level(-8000), {P{-8000, -8000}}},
          {0x1005, {1}, {}},            // peak hold on
          {0x1004, {2}, {}},            // for two updates
          {0x1000, Level(-7950), {P{-7950, -7950}}},
          {0x1000, Level(-9000), {P{-9000, -7950}}},
          {0x1000, Level(-9100), {P{-9100, -9100}}},
          {0x1001, {0xEC, 0x78, 0xF0, 0x60}, {P{-5000, -4000}}},   // shown as given
          {0x1000, Level(-5000), {P{-5000, -4000}}},   // the given peak is held too
          {0x1000, Level(-5000), {P{-5000, -5000}}}}},
        {"steps of the wrong sign never push the level past the signal or wrap it", -256, 256, false, 0,
         {{0x1000, Level(-32767), {P{-32767, -32767}}},
          {0x1000, Level(0), {P{-32767, -32767}}},
          {0x1000, Level(-32768), {P{-32767, -32767}}},
          {0x1000, Level(32000, 1), {P{32000, 32000}}},
          {0x1000, Level(32767), {P{32000, 32000}}},
          {0x1000, Level(-32767), {P{32000, 32000}}}}},
    };
    int n = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new meter under its own name, so no level, peak or setting carries over
        // and the first level of a case jumps.
        std::string name = "Meter" + std::to_string(n++);
        cRecordingObject source("Source", 1);
        cTestMeterDriver meter(name.c_str(), c.attack, c.decay, c.peakHold, c.holdTime);
        UWORD h = meter.GetMeterNet()->GetHandle();
        size_t shown = 0;
        int step = 0;
        for (auto const& s : c.steps) {
            SCOPED_TRACE(step++);
            source.Send(0, h, s.method, s.data);
            // Delivering after each single message ties what the driver is shown to that one step.
            Pump();
            // This has to stop the test on a mismatch, because the loop below indexes mShown by
            // the expected count.
            ASSERT_EQ(meter.mShown.size(), shown + s.shown.size());
            for (size_t i = 0; i < s.shown.size(); ++i)
                EXPECT_EQ(meter.mShown[shown + i], s.shown[i]);
            shown = meter.mShown.size();
        }
    }
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("\n").toStdString();
}

TEST_F(Meter, SettingsReachTheDriverAndEveryMessageIsPassedOn)
{
    cRecordingObject source("Source", 1);
    cRecordingObject repeater("Repeater", 7);
    cTestMeterDriver meter("Meter", 10, -10, false, 0);
    // One link per message, each to the same number on the repeater, so Received(repeater, p)
    // tells which of the seven were passed on.
    for (UWORD p = 0x1000; p <= 0x1006; ++p)
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Meter", p, "Repeater", p), false);
    ASSERT_TRUE(PumpUntilLinked());
    UWORD h = meter.GetMeterNet()->GetHandle();

    // Step words are offset by 0x8000: 0xFFFF - 0x8000 is 32767, and 0x7F00 - 0x8000 is -256.
    source.Send(0, h, 0x1002, {0xFF, 0xFF});   // 32767: immediate rise
    source.Send(0, h, 0x1003, {0x7F, 0x00});   // -256
    source.Send(0, h, 0x1004, {9});
    source.Send(0, h, 0x1005, {2});            // above 1: logged, taken as on
    source.Send(0, h, 0x1006, {1});
    source.Send(0, h, 0x1006, {0});
    source.Send(0, h, 0x1000, Level(-100));
    // Level 0 and peak 0, as two words. Being the last complete level message, it is what the
    // repeat further down must show.
    source.Send(0, h, 0x1001, {0, 0, 0, 0});
    Pump();
    cMeterNet* net = meter.GetMeterNet();
    EXPECT_EQ(net->GetAttackStep(), 32767);
    // The setting is read from both the net object and the driver, since a message has to change
    // the two together.
    EXPECT_EQ(meter.GetAttackStep(), 32767);
    EXPECT_EQ(net->GetDecayStep(), -256);
    EXPECT_EQ(meter.GetDecayStep(), -256);
    EXPECT_EQ(net->GetPeakHoldTime(), 9);
    EXPECT_TRUE(net->GetPeakHold());
    EXPECT_TRUE(mLog.HasError("Bad conversion to boolean for UBYTE with value 0x2"));
    EXPECT_EQ(meter.mFlags, (std::vector<bool>{true, false}));
    for (UWORD p = 0x1000; p <= 0x1006; ++p)
        EXPECT_FALSE(Received(repeater, p).empty()) << std::hex << p;
    EXPECT_EQ(Received(repeater, 0x1006).size(), 2u);
    // The message is passed on with its whole payload, jump byte included.
    EXPECT_EQ(Received(repeater, 0x1000).front().data, Level(-100));

    // Short messages are refused and not passed on.
    mLog.Clear();
    size_t before = repeater.mReceived.size();
    // One byte for a level, three of the four bytes for a level with its peak, and no data for an
    // attack word: three refusals, hence three errors.
    source.Send(0, h, 0x1000, {1});
    source.Send(0, h, 0x1001, {0, 0, 0});
    source.Send(0, h, 0x1002, {});
    Pump();
    EXPECT_EQ(mLog.ErrorCount("too short"), 3);
    EXPECT_EQ(repeater.mReceived.size(), before);
    // A repeat shows the last whole level again, not a short message refused after it.
    size_t const shownBefore = meter.mShown.size();
    EXPECT_TRUE(net->RepeatLastLevel());
    EXPECT_EQ(mLog.ErrorCount("too short"), 3);
    ASSERT_EQ(meter.mShown.size(), shownBefore + 1);
    EXPECT_EQ(meter.mShown.back(), (std::pair<SWORD, SWORD>{0, 0}));

    // Ballistics without showing, and a reset that makes the next level jump.
    net->SetAttackStep(50);
    // The level stands at 0 after the last complete message, so a target of 1000 with an attack
    // step of 50 gives 50.
    net->CalculateNewMeterValues(1000);
    EXPECT_EQ(net->GetLevel(), 50);
    size_t shown = meter.mShown.size();
    net->ResetMeterBallistics();
    // Without the reset, the decay step of -256 would only bring the level from 50 to -206. Peak
    // hold is still on, so a peak of -700 shows that the reset drops the held peak as well.
    source.Send(0, h, 0x1000, Level(-700));
    Pump();
    ASSERT_EQ(meter.mShown.size(), shown + 1);
    EXPECT_EQ(meter.mShown.back(), (std::pair<SWORD, SWORD>{-700, -700}));
}

// The levels arrive through a link instead of being sent to the meter's handle, and the ballistics
// must apply just the same.
TEST_F(Meter, LinkedSourceFeedsTheMeterFromAnotherObject)
{
    cRecordingObject source("Source", 1);
    cTestMeterDriver meter("Meter", 1000, -1000, false, 0);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Source", 0x1000, "Meter", 0x1000), false);
    ASSERT_TRUE(PumpUntilLinked());
    // Three bytes, laid out as Level() does it: the level word at offset 0 and the jump flag at
    // offset 2.
    cTWNetMessage m(3);
    m.mConnectionId = 0;
    m.mSource = source.GetHandle();
    m.mMethod = 0x1000;
    for (SWORD v : {SWORD(-9000), SWORD(0), SWORD(0)}) {
        m.SetDataBufferSWORD(v, 0);
        m.SetDataBufferUBYTE(0, 2);
        // The same message object is refilled on each pass, so this call must have taken its data
        // before the next one overwrites it. Otherwise -9000 would be lost and the second level
        // shown would not be -8000.
        source.InformOtherObjects(m);
    }
    Pump();
    ASSERT_EQ(meter.mShown.size(), 3u);
    // The first level jumps to -9000; the attack step of 1000 then limits the two rises towards 0
    // to -8000 and -7000.
    EXPECT_EQ(meter.mShown[1].first, -8000);
    EXPECT_EQ(meter.mShown[2].first, -7000);
}

} // namespace

}  // namespace test_switch_led_meter
