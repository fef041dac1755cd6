// The control base: object names, the Position property, the value maths that turn pointer
// movement into positions, touch sequences turned into one-finger gestures, and the display
// of an attachment to an external control surface.
#include "ControlTestSupport.h"
#include "LogCapture.h"
#include "QtGUIComponents/Widgets/Controls/UserControl.h"
#include "QtGUIComponents/Widgets/DrawingUtility.h"
#include "QtGUIComponents/Widgets/UISettings.h"

#include <QGraphicsDropShadowEffect>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

// A control that records its gestures; dragging follows the base's rules.
class cProbeControl : public cUserControl
{
public:
    // The 60 by 60 size puts the touch points used below, from 5,5 to 45,45, inside the widget.
    explicit cProbeControl(QFlags<cControlData::ControlFlags> flags = {}) : cUserControl(flags) { resize(60, 60); }
    // Goes through the base so that the change is reported, while UpdateToPos only stores the
    // position. The tests use UpdateToPos to set a starting point without side effects.
    void SetCurrentPos(float p) override { UpdateAndReportPosition(p); }
    void UpdateToPos(float p) override { mPosition = p; }
    void BeginGesture(QPoint p) override
    {
        mLog << QStringLiteral("begin %1,%2").arg(p.x()).arg(p.y());
        // Dragging is the subclass's job to start and stop: the base calls BeginGesture and
        // EndGesture, and IsDragging and DraggingChanged follow from the calls made here.
        StartDragging();
        // Paired with EndConnectedForGesture below. Without the pair, a control with
        // DISPLAY_CONNECTED_WHEN_TOUCHED would not light up for the length of the drag.
        ShowConnectedForGesture();
    }
    void UpdateGesture(QPoint p) override { mLog << QStringLiteral("update %1,%2").arg(p.x()).arg(p.y()); }
    void EndGesture(QPoint p) override
    {
        mLog << QStringLiteral("end %1,%2").arg(p.x()).arg(p.y());
        StopDragging();
        EndConnectedForGesture();
    }
    // One entry per gesture call, in call order, so a test can compare a whole touch sequence with
    // a list.
    QStringList mLog;
};

class ControlBase : public ::testing::Test
{
protected:
    // Runs before each test because a QWidget cannot be created without a QApplication.
    void SetUp() override { nControlTest::EnsureGui(); }
};

TEST_F(ControlBase, ObjectNamesDropOneLeadingLetterAndDynamicNamesAppendTheIndex)
{
    // Only a lower-case prefix goes, and only once: "mmix" keeps its second m, and "Master" and
    // "Mute" keep their capital M. The empty name must pass through unharmed.
    struct { char const* given; char const* named; } const cases[] = {
        {"mVolume", "Volume"}, {"cRotary", "Rotary"}, {"Master", "Master"}, {"", ""}, {"mmix", "mix"}, {"Mute", "Mute"}};
    for (auto const& c : cases) {
        cProbeControl w;
        w.setObjectName(QString::fromLatin1(c.given));
        EXPECT_EQ(w.objectName(), QString::fromLatin1(c.named)) << c.given;
        // Through the base class too: the override is the same rule.
        static_cast<cSquishableWidget&>(w).setObjectName(QString::fromLatin1(c.given));
        EXPECT_EQ(w.objectName(), QString::fromLatin1(c.named)) << c.given;
    }
    cProbeControl w;
    // The prefix rule applies to the finished name, "Gain3", while DynamicBaseName keeps the name
    // as it was given, "mGain".
    w.SetDynamicName(QStringLiteral("mGain"), 3);
    EXPECT_EQ(w.objectName(), QStringLiteral("Gain3"));
    EXPECT_TRUE(w.property("DynamicWidget").toBool());
    EXPECT_EQ(w.property("DynamicBaseName").toString(), QStringLiteral("mGain"));
    w.SetDynamicName(QStringLiteral("Send"), 255);
    EXPECT_EQ(w.objectName(), QStringLiteral("Send255"));
    EXPECT_TRUE(w.property("Squishable").toBool());
    EXPECT_FALSE(w.property("SquishNominalParent").toBool());

    // Quotes, backslashes and the line break are removed, not replaced. "path" and "with"
    // therefore run together, and two spaces remain where the pair of backslashes stood between
    // blanks.
    QString text = QStringLiteral("it's a\\path\nwith 'quotes' and \\\\ more");
    cSquishableWidget::ClearObjectNameIllegalChars(text);
    EXPECT_EQ(text, QStringLiteral("its apathwith quotes and  more"));
}

TEST_F(ControlBase, PositionPropertyLimitsAndReportsOutOfRangeWrites)
{
    cLogCapture log;
    cProbeControl w;
    // The property runs from 0 to 255 and the position from 0 to 1. A write outside that range is
    // logged and still takes effect, at the nearer end.
    w.setProperty("Position", 300);
    EXPECT_FLOAT_EQ(w.GetPosition(), 1.0f);
    EXPECT_TRUE(log.HasError(QStringLiteral("Pos 300 is greater than 255")));
    w.setProperty("Position", -5);
    EXPECT_FLOAT_EQ(w.GetPosition(), 0.0f);
    EXPECT_TRUE(log.HasError(QStringLiteral("Pos -5 is negative")));
    w.UpdateToPos(0.5f);
    // 0.5 * 255 is 127.5, which reads back rounded up as 128.
    EXPECT_EQ(w.property("Position").toInt(), 128);
    // Both redirect properties accept a write but still read false on this control.
    w.setProperty("MousePressRedirect", true);
    w.setProperty("MouseReleaseRedirect", true);
    EXPECT_FALSE(w.property("MousePressRedirect").toBool());
    EXPECT_FALSE(w.property("MouseReleaseRedirect").toBool());
    EXPECT_EQ(w.GetTextDisplay(), nullptr);
    EXPECT_TRUE(log.HasError(QStringLiteral("GetTextDisplay was not overloaded")));
}

TEST_F(ControlBase, LevelTypeConversionsTreatTheBottomAsOff)
{
    // With the level type on, the bottom of the range becomes 0, which stands for off; without it
    // the bottom stays 10. The middle is the same either way: 10 + 0.5 * 90 = 55.
    EXPECT_EQ(cUserControl::GetUWORDForFloat(0.0f, 10, 100, true), 0);
    EXPECT_EQ(cUserControl::GetUWORDForFloat(0.0f, 10, 100, false), 10);
    EXPECT_EQ(cUserControl::GetUWORDForFloat(1.0f, 10, 100, true), 100);
    EXPECT_EQ(cUserControl::GetUWORDForFloat(0.5f, 10, 100, true), 55);
    // Both 0 and the lower limit mean the bottom for a level type, so both give position 0. A
    // value above the range, such as 500, ends at 1.
    EXPECT_FLOAT_EQ(cUserControl::GetFloatForUWORD(0, 10, 100, true), 0.0f);
    EXPECT_FLOAT_EQ(cUserControl::GetFloatForUWORD(10, 10, 100, true), 0.0f);
    EXPECT_FLOAT_EQ(cUserControl::GetFloatForUWORD(55, 10, 100, true), 0.5f);
    EXPECT_FLOAT_EQ(cUserControl::GetFloatForUWORD(500, 10, 100, false), 1.0f);
    // An empty range divides by nothing.
    EXPECT_FLOAT_EQ(cUserControl::GetFloatForUWORD(7, 7, 7, false), 0.0f);
    // Encoding turns the lower limit into 0 and decoding turns 0 back into the lower limit, so the
    // two undo each other at the bottom.
    EXPECT_EQ(cUserControl::EncodeLevelTypeValue(10, 10, true), 0);
    EXPECT_EQ(cUserControl::DecodeLevelTypeValue(0, 10, true), 10);
    EXPECT_EQ(cUserControl::ClampValue(-4, 10, 100), 10);
    EXPECT_EQ(cUserControl::ClampValue(101, 10, 100), 100);
}

TEST_F(ControlBase, PointerMovementStepsTheNetworkValue)
{
    cProbeControl w;
    w.SetContinuousControlSettings(0, 1000, false);
    // The step of 12 units for a span of 1000 is what the expected positions below are built on.
    EXPECT_EQ(w.GetGestureStep(), 12);
    // Linear: two pixels make one gesture step of 12 units.
    struct { int dx, dy; float expected; } const linear[] = {
        {0, 10, 0.56f}, {0, 1, 0.5f}, {0, -1, 0.488f}, {10, 3, 0.56f}, {4, 4, 0.524f}};
    for (auto const& c : linear) {
        w.UpdateToPos(0.5f);
        EXPECT_FLOAT_EQ(w.GetNewFloatForDelta(c.dx, c.dy, false, 8.0f), c.expected) << c.dx << "," << c.dy;
    }
    // Fine: eight times fewer steps.
    w.UpdateToPos(0.5f);
    // 32 pixels divided by 8 leave 4, which are two steps or 24 units.
    EXPECT_FLOAT_EQ(w.GetNewFloatForDelta(0, 32, true, 8.0f), 0.524f);

    // Small span: the accumulator holds steps back until they make a unit.
    cProbeControl small;
    small.SetContinuousControlSettings(0, 10, false);
    small.SetContinuousControllerType(cUserControl::LINEAR_WITH_DELTA);
    small.UpdateToPos(0.5f);
    // Six pixels are three steps, and ten steps make one unit. Three moves gather 9 and change
    // nothing; the fourth reaches 12, moves one unit to 0.6 and leaves 2 in the accumulator.
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(small.GetNewFloatForDelta(0, 6, false, 8.0f), 0.5f);
    EXPECT_FLOAT_EQ(small.GetNewFloatForDelta(0, 6, false, 8.0f), 0.6f);
    EXPECT_EQ(small.GetDeltaAccumulator(), 2);

    // Large span: the step grows with the speed; downward the fraction alone sets it.
    cProbeControl large;
    large.SetContinuousControlSettings(0, 1000, false);
    large.SetContinuousControllerType(cUserControl::LINEAR_WITH_DELTA);
    // From 500, a delta of 8 moves 20 units but 30 moves 226, far more than in proportion. Up 5
    // gives 505 while down 5 gives only 499, and a delta of 0 still moves one unit up.
    struct { SWORD delta; float expected; } const speeds[] = {
        {5, 0.505f}, {-5, 0.499f}, {8, 0.52f}, {-8, 0.48f}, {0, 0.501f}, {2, 0.502f}, {30, 0.726f}, {20, 0.5f + 0.116f}};
    for (auto const& c : speeds) {
        // Each row starts again from the middle, so no result depends on the row before it.
        large.UpdateToPos(0.5f);
        EXPECT_NEAR(large.ApplyDeltaForLargeRange(1000, c.delta, 0, 1000, false), c.expected, 1e-6) << c.delta;
    }
    // At the ends nothing is nudged.
    large.UpdateToPos(1.0f);
    EXPECT_FLOAT_EQ(large.ApplyRawModifierInt(1, 0, 0, 1000, false), 1.0f);
    large.UpdateToPos(0.0f);
    EXPECT_FLOAT_EQ(large.ApplyRawModifierInt(-1, 0, 0, 1000, false), 0.0f);
    // A span below two has no steps.
    cProbeControl tiny;
    // Forty pixels would be twenty steps, enough for two units under the small-span rule. The
    // position still stays at 0.25, and is not even snapped to a whole value.
    tiny.SetContinuousControlSettings(3, 4, false);
    tiny.SetContinuousControllerType(cUserControl::LINEAR_WITH_DELTA);
    tiny.UpdateToPos(0.25f);
    EXPECT_FLOAT_EQ(tiny.GetNewFloatForDelta(0, 40, false, 8.0f), 0.25f);

    cLogCapture log;
    // The value 7 is outside the cases the control handles. Such a type must be logged and leave
    // the position where it was.
    w.SetContinuousControllerType(static_cast<cUserControl::eContinuousControllerType>(7));
    w.UpdateToPos(0.3f);
    EXPECT_FLOAT_EQ(w.GetNewFloatForDelta(0, 40, false, 8.0f), 0.3f);
    EXPECT_TRUE(log.HasError(QStringLiteral("Unhandled mContinuousControllerType: 7")));
}

TEST_F(ControlBase, OneFingerDrivesTheGestureAndEveryGestureEnds)
{
    cProbeControl w;
    w.show();
    QSignalSpy dragging(&w, &cUserControl::DraggingChanged);

    // Two fingers: the first drives, the second is ignored while it stays down.
    QTest::touchEvent(&w, nControlTest::TouchScreen()).press(0, QPoint(10, 10), &w).press(1, QPoint(40, 40), &w);
    QTest::touchEvent(&w, nControlTest::TouchScreen()).move(0, QPoint(12, 20), &w).move(1, QPoint(41, 41), &w);
    EXPECT_TRUE(w.IsDragging());
    // The followed finger lifted while the second stays down arrives as an update; the gesture
    // still ends, and the second finger is not picked up.
    QTest::touchEvent(&w, nControlTest::TouchScreen()).release(0, QPoint(12, 22), &w).move(1, QPoint(42, 42), &w);
    EXPECT_FALSE(w.IsDragging());
    QTest::touchEvent(&w, nControlTest::TouchScreen()).move(1, QPoint(45, 45), &w);
    QTest::touchEvent(&w, nControlTest::TouchScreen()).release(1, QPoint(45, 45), &w);
    // None of the second finger's points appear. Lifting the first finger gives a last update at
    // the lifting point, followed by the end at the same point.
    EXPECT_EQ(w.mLog, (QStringList{QStringLiteral("begin 10,10"), QStringLiteral("update 12,20"),
                                   QStringLiteral("update 12,22"), QStringLiteral("end 12,22")}));
    // Stops here on a wrong count, since the lines below index into the spy.
    ASSERT_EQ(dragging.count(), 2);
    EXPECT_TRUE(dragging.at(0).at(0).toBool());
    EXPECT_FALSE(dragging.at(1).at(0).toBool());

    // A finger of its own after both were lifted starts a new gesture; a cancelled sequence ends it.
    w.mLog.clear();
    QTest::touchEvent(&w, nControlTest::TouchScreen()).press(5, QPoint(30, 30), &w);
    EXPECT_TRUE(w.IsDragging());
    // A cancel event carries no touch points, so EndGesture receives 0,0 instead of the last
    // finger position.
    QTouchEvent cancel(QEvent::TouchCancel, nControlTest::TouchScreen());
    QApplication::sendEvent(&w, &cancel);
    EXPECT_FALSE(w.IsDragging());
    EXPECT_EQ(w.mLog, (QStringList{QStringLiteral("begin 30,30"), QStringLiteral("end 0,0")}));

    // A disabled control refuses touches.
    w.setEnabled(false);
    w.mLog.clear();
    QTest::touchEvent(&w, nControlTest::TouchScreen()).press(7, QPoint(30, 30), &w);
    QTest::touchEvent(&w, nControlTest::TouchScreen()).release(7, QPoint(30, 30), &w);
    EXPECT_TRUE(w.mLog.isEmpty());
}

TEST_F(ControlBase, AttachmentShowsAGlowAndFollowsTheSlots)
{
    cProbeControl w(cControlData::EXTERNALLY_CONTROLLABLE | cControlData::DISPLAY_CONNECTED_WHEN_TOUCHED);
    EXPECT_TRUE(w.IsExternallyControllable());
    // The control was given both flags, but being externally controllable overrides the display on
    // touch. The second control below has the display flag alone.
    EXPECT_FALSE(w.IsDisplayConnectedWhenTouched());
    w.EnableExternalControlEffect(true);
    QSignalSpy changed(&w, &cUserControl::ConnectionChanged);
    QSignalSpy shown(&w, &cUserControl::DisplayAsConnected);
    QSignalSpy toggle(&w, &cUserControl::ToggleConnection);

    // Attaching twice must count as one change: ConnectionChanged is emitted only when the state
    // differs.
    w.ConnectedToExternalControl();
    w.ConnectedToExternalControl();
    EXPECT_TRUE(w.property("ControlConnected").toBool());
    EXPECT_TRUE(w.IsDisplayedAsConnected());
    EXPECT_EQ(changed.count(), 1);
    ASSERT_NE(w.GetGlowEffect(), nullptr);
    EXPECT_TRUE(w.GetGlowEffect()->isEnabled());
    EXPECT_EQ(w.GetGlowEffect()->color(), QColor(247, 173, 52));
    EXPECT_EQ(w.GetGlowEffect()->blurRadius(), 20.0);
    EXPECT_EQ(w.graphicsEffect(), w.GetGlowEffect());

    // With toggling blocked, even a direct request emits no ToggleConnection.
    w.SetDontToggleConnection(true);
    w.PublicToggleConnection();
    EXPECT_EQ(toggle.count(), 0);
    QSignalSpy disconnectAsked(&w, &cUserControl::DisconnectionRequested);
    // Suspending an attached control asks for the disconnection through a signal. Nothing is
    // connected to that signal here, so the test makes the detaching call itself.
    w.SetExternalControlSuspended(true);
    EXPECT_EQ(disconnectAsked.count(), 1);

    w.DisconnectedFromExternalControl();
    EXPECT_FALSE(w.IsControlConnected());
    // The effect object survives the detachment and is only switched off, so the pointer stays
    // usable.
    EXPECT_FALSE(w.GetGlowEffect()->isEnabled());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(shown.count(), 2);

    // A display-connected-when-touched control shows itself attached only while dragged.
    cProbeControl touched(cControlData::DISPLAY_CONNECTED_WHEN_TOUCHED);
    touched.show();
    QTest::touchEvent(&touched, nControlTest::TouchScreen()).press(0, QPoint(5, 5), &touched);
    EXPECT_TRUE(touched.IsDisplayedAsConnected());
    QTest::touchEvent(&touched, nControlTest::TouchScreen()).release(0, QPoint(5, 5), &touched);
    EXPECT_FALSE(touched.IsDisplayedAsConnected());
    // Mouse control suspended: no drag.
    touched.SetMouseControlSuspended(true);
    QTest::touchEvent(&touched, nControlTest::TouchScreen()).press(0, QPoint(5, 5), &touched);
    EXPECT_FALSE(touched.IsDragging());
    QTest::touchEvent(&touched, nControlTest::TouchScreen()).release(0, QPoint(5, 5), &touched);
}

TEST_F(ControlBase, RepaintRequestsReachTheGuiThreadFromAnyThread)
{
    // A widget that counts its paints.
    struct cCounted : QWidget
    {
        // A plain int is enough, because paint events run on the GUI thread even when the update
        // was requested elsewhere.
        int mPaints = 0;
        void paintEvent(QPaintEvent*) override { ++mPaints; }
    } w;
    w.resize(20, 20);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Lets pending first paints finish before the count is taken, so that they are not mistaken
    // for the requested one.
    QTest::qWait(0);
    int const before = w.mPaints;
    std::thread other([&w] { cDrawingUtility::Update(&w); });
    other.join();
    // The repaint needs this thread's event loop, so the wait must keep processing events. More
    // than one extra paint is accepted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.mPaints > before; }, 5000));
    // Hidden or empty widgets are not asked.
    w.hide();
    cDrawingUtility::Update(&w);
    cDrawingUtility::Update(nullptr);

    QRectF r(0, 0, 10, 8);
    // The margin comes off each side: the corner moves to 1.5,1.5 and the size drops by 3 both
    // ways, from 10 by 8 to 7 by 5.
    cDrawingUtility::ShrinkRectF(r, 1.5);
    EXPECT_EQ(r, QRectF(1.5, 1.5, 7, 5));
}

} // namespace
