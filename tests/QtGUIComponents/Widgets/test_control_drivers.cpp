// The continuous-control drivers between a widget control and peer objects, with delivery and
// ticks driven by the test: the position-to-value mapping both ways, steps from an external
// control, the delayed kind that waits for the control to rest, the non-linear kind, and the
// driver going with its widget.
#include "QtGUIComponents/TWNetDrivers/Widgets/UserControlDriverWrapper.h"
#include "QtGUIComponents/TWNetDrivers/Widgets/UserControlDrivers.h"
#include "EventLoopWait.h"
#include "PeerFixture.h"

#include <QSignalSpy>
#include <cmath>
#include <memory>
#include <thread>

namespace test_control_drivers {

namespace {
// Method ids on the driver's object. The tests couple VALUE with peer parameter 0, DELTA with 1
// and TOUCHED with 2, and read the results back with Words using the same parameter numbers.
constexpr UWORD VALUE = 0x1000;
constexpr UWORD TOUCHED = 0x1001;
constexpr UWORD DELTA = 0x1004;

// The smallest continuous control: the position is all there is.
class cBareControl : public cUserControl
{
public:
    cBareControl()
        : cUserControl({})
    {
        resize(40, 40);
    }
    // Plays the part of the user moving the control: a real change is announced, a repeat is
    // silent. The position is stored before the signal goes out, so a slot that reads it back sees
    // the new one.
    void SetCurrentPos(float p) override
    {
        float const old = mPosition;
        mPosition = p;
        if (old != p)
            emit PositionChanged(p);
    }
    void UpdateToPos(float p) override { mPosition = p; }
    void BeginGesture(QPoint) override { StartDragging(); }
    void UpdateGesture(QPoint) override {}
    void EndGesture(QPoint) override { StopDragging(); }
    // Starts or ends a drag without a touch event, for tests that only care about the driver.
    void Drag(bool on) { on ? StartDragging() : StopDragging(); }
};

// Joins a bare widget and its driver to the recording peer. Widget changes reach the peer on Tick,
// and words from the peer reach the widget through SendFromPeer. The driver's name must equal the
// object name given to cPeerFixture, because LinkPeer links to that name.
class DriverTest : public cPeerFixture
{
protected:
    DriverTest()
        : cPeerFixture("CD Peer", "CD Control")
    {
    }
    // A widget with a driver of that kind named "CD Control".
    cUserControlDriverWrapper* Make(cUserControl::eContinuousControllerType kind, UWORD lower, UWORD upper,
                                    bool levelType = false)
    {
        mControl.reset(new cBareControl);
        // The wrapper becomes a child of the widget and is destroyed with it, so callers must not
        // delete the returned pointer. No controller manager is given.
        return new cUserControlDriverWrapper(&mFormat, mControl.get(), "CD Control", lower, upper, levelType, nullptr,
                                             kind);
    }
    QVector<int> Words(UWORD peerParameter) const { return WordsOn(PARAMETER_BASE + peerParameter); }
    cUserControlDriverWrapper* Wrapper() const { return mControl->findChild<cUserControlDriverWrapper*>(); }
    // Called at the end of a test because the fixture's members outlive TearDown. Without it the
    // driver would still exist when the syscall fixture is taken down.
    void DeleteControl()
    {
        mControl.reset();
    }

    // Declared before mControl so that it is destroyed after it: the wrapper holds on to the
    // widget's lifetime and was given a pointer to this format.
    cTWCCFormat mFormat{cTWCCFormat::NO_UNITS, cTWCCFormat::NO_DECIMAL_PLACES, false};
    std::unique_ptr<cBareControl> mControl;
};
} // namespace

TEST_F(DriverTest, PositionAndValueMapOntoEachOtherThroughTheNetwork)
{
    // Each row checks both directions. In the first, 0.25 of 200 is sent as 50, and a received 150
    // places the widget at 0.75. In the third, 0.5 of 10 to 100 is 55, and a received 10 is the
    // bottom.
    struct sCase {
        UWORD lower, upper;
        bool level;
        float position;   // widget position read ...
        int readValue;    // ... as this value (-1: the value never changes, nothing is sent)
        UWORD written;    // a value received ...
        float writtenPos; // ... sets this position
    } const cases[] = {
        {0, 200, false, 0.25f, 50, 150, 0.75f},
        {10, 100, true, 0.0f, 0, 0, 0.0f},       // level type: the bottom is off
        {10, 100, true, 0.5f, 55, 10, 0.0f},
        {50, 50, false, 0.7f, -1, 99, 0.0f},     // an empty range has no positions
        {50, 50, true, 0.7f, -1, 7, 0.0f},
        {0, 200, false, 1.0f, 200, 900, 1.0f},   // beyond the range: to its end
    };
    int n = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(n++);
        Make(cUserControl::LINEAR, c.lower, c.upper, c.level);
        LinkPeer(0, VALUE);
        // Starts away from the position under test, since SetCurrentPos announces nothing when the
        // position is unchanged.
        mControl->UpdateToPos(c.position == 0.0f ? 0.9f : 0.0f);
        Tick();  // first tick: starting point only
        // Drops whatever linking and the first tick delivered, so the next check sees only the
        // answer to the move.
        mPeer->ClearReceived();
        mControl->SetCurrentPos(c.position);
        Tick();
        EXPECT_EQ(Words(0), c.readValue < 0 ? QVector<int>{} : QVector<int>{c.readValue});
        auto* interpreter = Wrapper()->GetValueInterpreter();
        // Created after the widget's own move, so the first entry belongs to the word from the
        // peer.
        QSignalSpy interpreted(interpreter, &cTWCCValueInterpreterQObject::RequestInterpretedValue);
        SendFromPeer(0, c.written);
        // SendFromPeer pumps before it returns, so the position can be read at once.
        EXPECT_FLOAT_EQ(mControl->GetPosition(), c.writtenPos);
        // The text first shows what arrived, not the limited value (a repeat is not asked again).
        if (c.written != c.readValue) {
            // At least one request, not exactly one, because only the first matters here: 900 must
            // be shown as 900 even though the widget stops at the end of its range.
            ASSERT_GE(interpreted.count(), 1);
            EXPECT_EQ(interpreted.at(0).at(0).value<UWORD>(), c.written);
        }
        mPeer->ClearReceived();
        Tick();
        EXPECT_TRUE(Words(0).isEmpty()) << "a received value is not sent back";
        DeleteControl();
    }
}

TEST_F(DriverTest, DraggingIsSentAsTouched)
{
    Make(cUserControl::LINEAR, 0, 100);
    LinkPeer(2, TOUCHED);
    Tick();
    // Each change is followed by a tick, which is what carries it to the peer. As nothing is
    // cleared after the first tick, the exact list 1, 0 also shows that an untouched start sends
    // no word.
    mControl->Drag(true);
    Tick();
    mControl->Drag(false);
    Tick();
    EXPECT_EQ(Words(2), (QVector<int>{1, 0}));
    DeleteControl();
}

TEST_F(DriverTest, StepsMoveTheValueByTheRulesOfTheSpan)
{
    // With a span of 10, three steps of 3 gather 9 and change nothing, while a fourth makes 12 and
    // moves one unit. With a span of 1000, 30 moves 226 units either way, to 726 or 274. In the
    // last row 15 steps would be enough for a unit, but a span of 1 takes none.
    struct sCase {
        UWORD upper;
        int start;
        QVector<int> deltas;
        int end;
    } const cases[] = {
        {10, 5, {3, 3, 3}, 5},     // a small span gathers steps: 10 per unit
        {10, 5, {3, 3, 3, 3}, 6},  // ... and keeps the remainder
        {1000, 500, {1}, 501},
        {1000, 500, {2}, 502},
        {1000, 500, {5}, 505},
        {1000, 500, {-5}, 499},    // down, the fraction of the span alone sets the step
        {1000, 500, {8}, 520},
        {1000, 500, {-8}, 480},
        {1000, 500, {30}, 726},
        {1000, 500, {-30}, 274},
        {1000, 500, {0}, 501},     // 0 counts as upwards
        {1000, 1000, {5}, 1000},   // at the top: no change, no nudge
        {1000, 0, {-5}, 0},
        {1, 0, {5, 5, 5}, 0},      // spans below 2 take no steps
    };
    int n = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(n++);
        Make(cUserControl::LINEAR_WITH_DELTA, 0, c.upper);
        LinkPeer(1, DELTA);
        // Set silently, so the starting point does not count as a user's move.
        mControl->UpdateToPos(static_cast<float>(c.start) / c.upper);
        // The sign travels in two's complement: -5 goes out as the word 0xFFFB and must be read as
        // signed at the other end.
        for (int d : c.deltas)
            SendFromPeer(1, static_cast<UWORD>(static_cast<SWORD>(d)));
        // Compared as whole values, so small rounding in the float position does not matter.
        EXPECT_EQ(UserControlValueForPosition(mControl->GetPosition(), 0, c.upper, c.upper, false), c.end);
        DeleteControl();
    }
}

TEST_F(DriverTest, DelayedControlSendsOnlyFiftyTicksAfterItsLastChange)
{
    Make(cUserControl::DELAYED_LINEAR_WITH_DELTA, 0, 1000);
    LinkPeer(0, VALUE);
    LinkPeer(2, TOUCHED);
    Tick();
    mControl->Drag(true);
    Tick();
    EXPECT_EQ(Words(2), QVector<int>{1}) << "touched goes out on the next tick";
    // Three seconds of ticks, the control moving on every one.
    for (int tick = 0; tick < 150; ++tick) {
        mControl->SetCurrentPos(0.1f + 0.005f * tick);
        Tick();
    }
    // Letting go does not cut the wait short; only rest counts.
    mControl->Drag(false);
    EXPECT_TRUE(Words(0).isEmpty());
    // Taken from the position instead of typed in, because the float sum ends near 0.845 but need
    // not hit it exactly.
    int const last = UserControlValueForPosition(mControl->GetPosition(), 0, 1000, 1000, false);
    // The wait counts from the tick that saw the last change, the final one in the loop above. The
    // next 49 stay silent and the 50th sends.
    for (int tick = 1; tick < 50; ++tick) {
        Tick();
        ASSERT_TRUE(Words(0).isEmpty()) << "tick " << tick;
    }
    Tick();
    EXPECT_EQ(Words(0), QVector<int>{last});
    for (int tick = 0; tick < 60; ++tick)
        Tick();
    EXPECT_EQ(Words(0).size(), 1) << "sent once";
    // An excursion that ends on the same value sends it again.
    mControl->SetCurrentPos(0.2f);
    Tick();
    mControl->SetCurrentPos(static_cast<float>(last) / 1000);
    // Enough for one tick to see the return, the 50 of the wait, and one to spare.
    for (int tick = 0; tick < 52; ++tick)
        Tick();
    EXPECT_EQ(Words(0), (QVector<int>{last, last}));
    DeleteControl();
}

TEST_F(DriverTest, NonLinearWrapperRefusesRangeAndPostsAndLinksToTheTable)
{
    // The argument is the highest index, so positions 0 to 1 spread over entries 0 to 20 and the
    // range limits are the first and last of these.
    cFaderLookup lookup(20);
    mControl.reset(new cBareControl);
    auto* wrapper = new cUserControlDriverWrapper(&mFormat, mControl.get(), "CD Control", &lookup, nullptr);
    EXPECT_EQ(mControl->GetContinuousControllerType(), cUserControl::NON_LINEAR);
    EXPECT_EQ(wrapper->GetControllerRangeLower(), gFaderLawTable[0]);
    EXPECT_EQ(wrapper->GetControllerRangeUpper(), gFaderLawTable[20]);
    // Cleared so that the counts below belong to the refused calls alone.
    mLog.Clear();
    wrapper->LinkRange("CD Peer", 0x1000, 0);
    wrapper->ReverseLinkRange("CD Peer", 0x1000, 0);
    wrapper->PostContinuousControllerValue(5);
    wrapper->PostContinuousControllerRangeAndValue(0, 5, 5);
    // The two link calls, forward and reverse, both match this text, hence 2.
    EXPECT_EQ(mLog.ErrorCount("LinkRange called for NON_LINEAR"), 2);
    EXPECT_EQ(mLog.ErrorCount("PostContinuousControllerValue called for NON_LINEAR"), 1);
    EXPECT_EQ(mLog.ErrorCount("PostContinuousControllerRangeAndValue called for NON_LINEAR"), 1);

    wrapper->Link("CD Peer", PARAMETER_BASE + 0, 0, true);
    ASSERT_TRUE(PumpUntilLinked());
    // Entry 10 of 20 is the middle of the travel. The position follows the index in the table, not
    // the size of the value.
    SendFromPeer(0, gFaderLawTable[10]);
    EXPECT_FLOAT_EQ(mControl->GetPosition(), 0.5f);
    // The user moves the widget: the next tick sends the table value of the new index.
    Tick();
    mPeer->ClearReceived();
    mControl->SetCurrentPos(1.0f);
    // Qt events run before the tick, so work queued by the move is done by then.
    QCoreApplication::processEvents();
    Tick();
    EXPECT_EQ(Words(0), QVector<int>{gFaderLawTable[20]});
    DeleteControl();
}

TEST_F(DriverTest, ATableOfOneEntryPutsTheControlAtTheBottom)
{
    // A highest index of 0 means a single entry. Dividing index by highest index would be 0 / 0,
    // which is NaN, so this case needs its own answer: the bottom.
    UWORD const single[] = {1234};
    cNonLinearLookup lookup(single, 0);
    mControl.reset(new cBareControl);
    // Starts away from 0 so that the result shows the widget was really placed.
    mControl->UpdateToPos(0.6f);
    auto* wrapper = new cUserControlDriverWrapper(&mFormat, mControl.get(), "CD Control", &lookup, nullptr);
    wrapper->Link("CD Peer", PARAMETER_BASE + 0, 0, true);
    ASSERT_TRUE(PumpUntilLinked());
    SendFromPeer(0, 1234);
    float const p = mControl->GetPosition();
    EXPECT_FALSE(std::isnan(p));
    EXPECT_EQ(p, 0.0f);
    // The lookup and its table are locals handed over by address, so the driver must go before
    // they leave scope.
    DeleteControl();
}

TEST_F(DriverTest, AValueWithinTheCurrentStepStillPlacesTheWidgetAndShowsTheValue)
{
    cFaderLookup lookup(196);
    mControl.reset(new cBareControl);
    auto* wrapper = new cUserControlDriverWrapper(&mFormat, mControl.get(), "CD Control", &lookup, nullptr);
    wrapper->Link("CD Peer", PARAMETER_BASE + 0, 0, true);
    ASSERT_TRUE(PumpUntilLinked());
    // 7000 and 7100 both lie below entry 1: the index stays 1.
    SendFromPeer(0, 7000);
    EXPECT_FLOAT_EQ(mControl->GetPosition(), 1.0f / 196);
    // Moves the widget without telling the driver. The index for 7100 is still 1, so a driver that
    // acted only on index changes would leave the widget at 0.9 and the text at 7000.
    mControl->UpdateToPos(0.9f);
    SendFromPeer(0, 7100);
    EXPECT_FLOAT_EQ(mControl->GetPosition(), 1.0f / 196);
    auto* interpreter = wrapper->GetValueInterpreter();
    // The interpreter takes the new value over in the event loop, so the test has to wait for it.
    EXPECT_TRUE(nTestEvents::WaitFor([&] { return interpreter->GetInterpretedValue() == 7100; }, 5000))
        << interpreter->GetInterpretedValue();
    DeleteControl();
}

TEST_F(DriverTest, TheDriverAndItsObjectGoWithTheWidget)
{
    for (auto kind : {cUserControl::LINEAR_WITH_DELTA, cUserControl::LINEAR, cUserControl::DELAYED_LINEAR_WITH_DELTA}) {
        SCOPED_TRACE(int(kind));
        auto* wrapper = Make(kind, 0, 100);
        ASSERT_NE(wrapper->GetAudioObject(), nullptr);
        // The wrapper names the widget after the object. The capital C is not a prefix, so the
        // name is kept whole.
        EXPECT_EQ(mControl->objectName(), "CD Control");
        {
            cSyscallMessagesPollLocker lock;
            EXPECT_NE(gRegistryRouter->FindHandle("CD Control"), INVALID_HANDLE);
        }
        // Turns null when the wrapper is destroyed, which allows the last check without touching a
        // dead object.
        QPointer<cUserControlDriverWrapper> watch(wrapper);
        // Between this call and the deletion the wrapper still exists but has given up its driver.
        // Its getters must return null, Link must do nothing, and the name must already be gone
        // from the registry.
        mControl->SignalDeletion();  // announced, not yet destroyed: no driver any more
        EXPECT_EQ(wrapper->GetAudioObject(), nullptr);
        EXPECT_EQ(wrapper->GetValueInterpreter(), nullptr);
        wrapper->Link("CD Peer", 0x1000, 0, true);  // nothing to link: no effect
        {
            cSyscallMessagesPollLocker lock;
            EXPECT_EQ(gRegistryRouter->FindHandle("CD Control"), INVALID_HANDLE);
        }
        DeleteControl();
        EXPECT_TRUE(watch.isNull());
    }
}

// ---- the value interpreter ----------------------------------------------------------------
namespace {
class InterpreterTest : public ::testing::Test
{
protected:
    cTWCCFormat mGain{cTWCCFormat::GAIN_OFFSET_DB, cTWCCFormat::ONE_DECIMAL_PLACE, false};
    cTWCCFormat mPlain{cTWCCFormat::DONT_INTERPRET, cTWCCFormat::NO_DECIMAL_PLACES, false};
};
} // namespace

TEST_F(InterpreterTest, DontInterpretEmitsOnlyTheChangeNotice)
{
    // Starts at 0 so that 5 counts as a change.
    cTWCCValueInterpreterQObject interpreter(0, &mPlain, nullptr);
    QSignalSpy texts(&interpreter, &cValueInterpreterQObject::ValueTextChanged);
    QSignalSpy changed(&interpreter, &cValueInterpreterQObject::ValueChanged);
    interpreter.EmitInterpretedValue(5);
    ASSERT_TRUE(nTestEvents::WaitFor([&] { return changed.count() == 1; }, 5000));
    // Checked only after the change notice has arrived; before that, a count of zero would prove
    // nothing.
    EXPECT_EQ(texts.count(), 0);
    EXPECT_EQ(interpreter.GetInterpretedValue(), 5);
}

TEST_F(InterpreterTest, RepeatsAreFilteredAndValuesFromAnotherThreadArriveHere)
{
    cTWCCValueInterpreterQObject interpreter(0, &mGain, nullptr);
    QSignalSpy requests(&interpreter, &cTWCCValueInterpreterQObject::RequestInterpretedValue);
    QSignalSpy texts(&interpreter, &cValueInterpreterQObject::ValueTextChanged);
    QSignalSpy units(&interpreter, &cValueInterpreterQObject::UnitsTextChanged);
    std::thread poll([&] {
        interpreter.EmitInterpretedValue(0x8000);
        interpreter.EmitInterpretedValue(0x8000);
        interpreter.EmitInterpretedValue(0x8100);
    });
    // Joining first means the spies are not read while the other thread still emits.
    poll.join();
    // Counted without running the event loop: requests are emitted directly in the calling thread,
    // and the repeated 0x8000 is filtered there. The texts follow later in this thread.
    EXPECT_EQ(requests.count(), 2);
    ASSERT_TRUE(nTestEvents::WaitFor([&] { return texts.count() == 2; }, 5000));
    // The units are announced with each text, even though both values share the same format.
    EXPECT_EQ(units.count(), 2);
    EXPECT_EQ(texts.at(0).at(0).toString(), mGain.InterpretValue(0x8000, 1.0).value);
    EXPECT_EQ(texts.at(1).at(0).toString(), mGain.InterpretValue(0x8100, 1.0).value);
    EXPECT_EQ(interpreter.GetInterpretedValue(), 0x8100);
}

TEST_F(InterpreterTest, ExponentAndFormatBroadcastOnlyOnChangeNaNAlways)
{
    cTWCCValueInterpreterQObject interpreter(0x8000, &mGain, nullptr);
    QSignalSpy changed(&interpreter, &cValueInterpreterQObject::ValueChanged);
    // The exponent and the format set here equal the current ones and give no notice. NaN differs
    // from itself, so both NaN calls count, and the new format makes the third.
    interpreter.SetExponent(1.0);
    interpreter.SetFormat(&mGain);
    interpreter.SetExponent(std::nan(""));
    interpreter.SetExponent(std::nan(""));
    interpreter.SetFormat(&mPlain);
    ASSERT_TRUE(nTestEvents::WaitFor([&] { return changed.count() >= 3; }, 5000));
    // Gives a surplus fourth notice the chance to arrive before the exact count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(interpreter.GetFormat(), &mPlain);
}

} // namespace test_control_drivers

namespace test_control_drivers {

TEST_F(DriverTest, ToggleConnectionAttachesAndDetachesThroughTheManager)
{
    // A local that the drivers point to, so each control is deleted before the test ends.
    cExternalControllerManagerBase manager;
    struct sKind {
        cUserControl::eContinuousControllerType kind;
        UWORD value, range;
        int type;
    } const kinds[] = {
        {cUserControl::LINEAR, 0x1000, 0x1002, cExternalControllerManagerBase::ABSOLUTE_VALUE},
        {cUserControl::LINEAR_WITH_DELTA, 0x1004, 0, cExternalControllerManagerBase::DELTA_VALUE},
        {cUserControl::DELAYED_LINEAR_WITH_DELTA, 0x1004, 0, cExternalControllerManagerBase::DELTA_VALUE},
    };
    for (auto const& k : kinds) {
        SCOPED_TRACE(int(k.kind));
        mControl.reset(new cBareControl);
        new cUserControlDriverWrapper(&mFormat, mControl.get(), "CD Control", 0, 100, false, &manager, k.kind);
        // Emitting the signal from outside takes the same path as a toggle asked for by the
        // widget.
        emit mControl->ToggleConnection();
        EXPECT_EQ(manager.GetCurrentWidget(), mControl.get());
        EXPECT_EQ(manager.GetCurrentObjectName(), "CD Control");
        EXPECT_EQ(manager.GetCurrentValueParameter(), k.value);
        EXPECT_EQ(manager.GetCurrentRangeParameter(), k.range);
        EXPECT_EQ(manager.GetCurrentControlType(), k.type);
        EXPECT_TRUE(mControl->IsControlConnected());
        // Unlike a toggle, a connection request works in one direction only: it attaches a
        // detached control, as shown further down, and leaves an attached one alone.
        emit mControl->ConnectionRequested();  // already attached: nothing
        EXPECT_TRUE(mControl->IsControlConnected());
        emit mControl->ToggleConnection();
        EXPECT_EQ(manager.GetCurrentWidget(), nullptr);
        EXPECT_FALSE(mControl->IsControlConnected());
        emit mControl->ConnectionRequested();
        EXPECT_EQ(manager.GetCurrentWidget(), mControl.get());
        // The driver goes with the widget and the manager forgets it.
        DeleteControl();
        EXPECT_EQ(manager.GetCurrentWidget(), nullptr);
    }
    // Without a manager a toggle does nothing.
    Make(cUserControl::LINEAR, 0, 100);
    emit mControl->ToggleConnection();
    EXPECT_FALSE(mControl->IsControlConnected());
    DeleteControl();
}

} // namespace test_control_drivers
