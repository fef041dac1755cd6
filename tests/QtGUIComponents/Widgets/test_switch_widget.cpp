// The switch widget driven with real mouse and touch events: latching, release-activated with
// the 20-pixel rule, momentary, radio, press-and-hold on its own timer, leaving and coming back,
// state limits (none of 0 states), inversion, labels; its images shared through the cache and
// its screenshots in every style checked against its own margins.
#include "QtGUIComponents/Widgets/Switches/SwitchWidget.h"
#include "QtGUIComponents/Widgets/Text/TextDisplay.h"
#include "ControlTestSupport.h"
#include "EventLoopWait.h"
#include "LogCapture.h"
#include "SwitchImageSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace test_switch_widget {

namespace {
// Sends press, move and release events to a switch inside a shown window and reads back its state,
// its signals and its images. The switch is 40 by 20 pixels, and points in a test are relative to
// its own corner, so (20, 10) is its middle. Each test gets a fresh window, switch, image factory
// and log capture; the factory is in place before the switch exists and goes after it. Click sends
// a press and a release, DragTo a move in between, and HoldTimer reaches the switch's timer, which
// fires only while events are being processed.
class SwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        nControlTest::EnsureGui();
        mProject.reset(new cCountingSwitchImageFactory);
        mWindow.resize(200, 100);
        mSwitch = new cSwitchWidget(&mWindow);
        mSwitch->setGeometry(50, 30, 40, 20);
        mWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mWindow));
    }
    void TearDown() override
    {
        // Deleting the switch takes it out of its parent's child list, so mWindow does not delete
        // it again, and it is gone before the factory it gets its images from.
        delete mSwitch;
        mProject.reset();
    }
    void Click(QPoint release = QPoint(20, 10))
    {
        QTest::mousePress(mSwitch, Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseRelease(mSwitch, Qt::LeftButton, {}, release);
    }
    // A move with the left button held (QTest::mouseMove carries no buttons).
    void DragTo(QPoint p)
    {
        // For a move Qt wants no causing button, only the held ones in the button mask; sendEvent
        // delivers at once, so the effect can be checked on the next line.
        QMouseEvent move(QEvent::MouseMove, p, mSwitch->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(mSwitch, &move);
    }
    QTimer* HoldTimer() const { return mSwitch->findChild<QTimer*>(); }

    std::unique_ptr<cCountingSwitchImageFactory> mProject;
    QWidget mWindow;
    cSwitchWidget* mSwitch = nullptr;
    cLogCapture mLog;
};
} // namespace

TEST_F(SwitchTest, LatchingSwitchTogglesOnPressAndSignalsBoth)
{
    QSignalSpy pressed(mSwitch, &cSwitchWidget::Pressed);
    QSignalSpy released(mSwitch, &cSwitchWidget::Released);
    QSignalSpy changed(mSwitch, &cSwitchWidget::StateChangedSignal);
    QTest::mousePress(mSwitch, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(mSwitch->GetStateProperty(), 1u);
    EXPECT_TRUE(mSwitch->GetIsOn());
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_TRUE(mSwitch->IsPressed());
    QTest::mouseRelease(mSwitch, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(released.count(), 1);
    EXPECT_FALSE(mSwitch->IsPressed());
    Click();
    EXPECT_EQ(mSwitch->GetStateProperty(), 0u);
    EXPECT_EQ(changed.count(), 2);
    // Other buttons do nothing.
    QTest::mouseClick(mSwitch, Qt::RightButton, {}, QPoint(20, 10));
    EXPECT_EQ(mSwitch->GetStateProperty(), 0u);
}

TEST_F(SwitchTest, ReleaseActivatedSwitchCountsAReleaseWithinTwentyPixels)
{
    mSwitch->SetPressActivated(false);
    // The limit is 20 pixels beyond each edge, taken per axis: x from -20 to 40 - 1 + 20 = 59, y
    // from -20 to 20 - 1 + 20 = 39. The corner (-20, -20) counts although it is about 28 pixels
    // away in a straight line.
    struct sCase {
        QPoint release;
        bool counts;
    } const cases[] = {
        {{20, 10}, true},  {{-20, 10}, true}, {{-21, 10}, false}, {{59, 10}, true},  {{60, 10}, false},
        {{20, -20}, true}, {{20, -21}, false}, {{20, 39}, true},  {{20, 40}, false}, {{-20, -20}, true},
        {{-21, -20}, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(QString("%1,%2").arg(c.release.x()).arg(c.release.y()).toStdString());
        QSignalSpy released(mSwitch, &cSwitchWidget::Released);
        // Read afresh each time, because a release that counts flips the state for the next case.
        uint const before = mSwitch->GetStateProperty();
        QTest::mousePress(mSwitch, Qt::LeftButton, {}, QPoint(20, 10));
        EXPECT_EQ(mSwitch->GetStateProperty(), before) << "nothing changes on the press";
        QTest::mouseRelease(mSwitch, Qt::LeftButton, {}, c.release);
        EXPECT_EQ(mSwitch->GetStateProperty() != before, c.counts);
        EXPECT_EQ(released.count(), c.counts ? 1 : 0);
    }
}

TEST_F(SwitchTest, TouchActsLikeTheMouse)
{
    mSwitch->SetPressActivated(false);
    QTest::touchEvent(mSwitch, nControlTest::TouchScreen()).press(0, QPoint(20, 10), mSwitch);
    QTest::touchEvent(mSwitch, nControlTest::TouchScreen()).move(0, QPoint(22, 12), mSwitch);
    QTest::touchEvent(mSwitch, nControlTest::TouchScreen()).release(0, QPoint(22, 12), mSwitch);
    EXPECT_EQ(mSwitch->GetStateProperty(), 1u);
    QTest::touchEvent(mSwitch, nControlTest::TouchScreen()).press(0, QPoint(20, 10), mSwitch);
    QTest::touchEvent(mSwitch, nControlTest::TouchScreen()).release(0, QPoint(20, 61), mSwitch);
    EXPECT_EQ(mSwitch->GetStateProperty(), 1u) << "released 21 pixels below";
}

TEST_F(SwitchTest, MomentaryRadioAndSuspendedSwitches)
{
    // MOMENTARY_ in the style string is enough to make the switch momentary; no separate call is
    // made.
    mSwitch->SetStyle("BASIC_GREEN_RECT_BUTTON MOMENTARY_");
    QTest::mousePress(mSwitch, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(mSwitch->GetStateProperty(), 1u);
    QTest::mouseRelease(mSwitch, Qt::LeftButton, {}, QPoint(150, 90));  // far away: still back to 0
    EXPECT_EQ(mSwitch->GetStateProperty(), 0u);

    mSwitch->SetMomentary(false);
    mSwitch->SetRadioSwitch(true);
    Click();
    EXPECT_EQ(mSwitch->GetStateProperty(), 1u);
    // The spy starts once the switch is on, so it shows that a press on a radio switch that is on
    // is still signalled though the state stays.
    QSignalSpy pressed(mSwitch, &cSwitchWidget::Pressed);
    Click();
    EXPECT_EQ(mSwitch->GetStateProperty(), 1u) << "a radio switch that is on stays on";
    EXPECT_EQ(pressed.count(), 1);

    // With radio off a click would turn the switch to 0, so the 1 below can only come from the
    // suspension.
    mSwitch->SetRadioSwitch(false);
    mSwitch->SetMouseControlSuspended(true);
    Click();
    EXPECT_EQ(mSwitch->GetStateProperty(), 1u);

    // Disabled: presses do nothing.
    mSwitch->SetMouseControlSuspended(false);
    mSwitch->setEnabled(false);
    Click();
    EXPECT_EQ(mSwitch->GetStateProperty(), 1u);
}

TEST_F(SwitchTest, PressAndHoldChangesStateOnlyAfterASecond)
{
    mSwitch->SetPressAndHoldMode(true);
    ASSERT_NE(HoldTimer(), nullptr);
    EXPECT_EQ(HoldTimer()->interval(), 1000);
    EXPECT_TRUE(HoldTimer()->isSingleShot());

    // Released early: the hold is cancelled and nothing changes.
    QSignalSpy pressed(mSwitch, &cSwitchWidget::Pressed);
    // Pressed comes at once, but the state waits for the timer; the release stops it before the
    // second is up.
    QTest::mousePress(mSwitch, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(HoldTimer()->isActive());
    EXPECT_EQ(pressed.count(), 1) << "a non-radio switch reports the press at once";
    EXPECT_EQ(mSwitch->GetStateProperty(), 0u);
    QTest::mouseRelease(mSwitch, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_FALSE(HoldTimer()->isActive());
    EXPECT_EQ(mSwitch->GetStateProperty(), 0u);

    // Held: one change, not before 1000 ms.
    QSignalSpy changed(mSwitch, &cSwitchWidget::StateChangedSignal);
    // The clock starts before the press, so the measured time cannot come out shorter than the
    // hold itself; the 10 seconds are only an upper limit for a slow machine.
    QElapsedTimer clock;
    clock.start();
    QTest::mousePress(mSwitch, Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(nTestEvents::WaitFor([&] { return changed.count() > 0; }, 10000));
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_EQ(mSwitch->GetStateProperty(), 1u);
    QTest::mouseRelease(mSwitch, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(changed.count(), 1);

    // Leaving by more than 20 pixels shows the switch released and cancels the hold; coming
    // back shows it pressed and starts the hold again.
    QTest::mousePress(mSwitch, Qt::LeftButton, {}, QPoint(20, 10));
    DragTo(QPoint(20, 41));
    EXPECT_FALSE(mSwitch->IsPressed());
    EXPECT_FALSE(HoldTimer()->isActive());
    DragTo(QPoint(20, 39));
    EXPECT_TRUE(mSwitch->IsPressed());
    EXPECT_TRUE(HoldTimer()->isActive());
    // Released before the restarted second is up, so the state stays at 1, as the radio part below
    // needs.
    QTest::mouseRelease(mSwitch, Qt::LeftButton, {}, QPoint(20, 10));

    // A radio switch on hold reports the press when the hold completes, and keeps its state.
    mSwitch->SetRadioSwitch(true);
    QSignalSpy radioPressed(mSwitch, &cSwitchWidget::Pressed);
    clock.restart();
    QTest::mousePress(mSwitch, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(radioPressed.count(), 0);
    ASSERT_TRUE(nTestEvents::WaitFor([&] { return radioPressed.count() > 0; }, 10000));
    EXPECT_GE(clock.elapsed(), 1000);
    QTest::mouseRelease(mSwitch, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(mSwitch->GetStateProperty(), 1u);
}

TEST_F(SwitchTest, StatesStayInRangeAndNoneIsRefused)
{
    QSignalSpy changed(mSwitch, &cSwitchWidget::StateChangedSignal);
    mSwitch->SetState(0);
    EXPECT_EQ(changed.count(), 0);
    mSwitch->SetName("Probe Switch");
    // With two states the valid values are 0 and 1; 2 is logged with the switch's name and leaves
    // the state alone.
    mSwitch->SetState(2);
    EXPECT_EQ(mLog.ErrorCount("SwitchValue out of range (2), mNumberOfStates: 2,  mCurrentState: 0"), 1);
    EXPECT_EQ(mLog.ErrorCount("For: Probe Switch"), 1);
    EXPECT_EQ(changed.count(), 0);

    mSwitch->SetNumberOfStates(257);
    EXPECT_EQ(mLog.ErrorCount("NumberOfStates must be less that 256"), 1);
    EXPECT_EQ(mSwitch->GetNumberOfStates(), 2);
    // 256 is the largest count, since a state is held in 8 bits; the top state is then 255 and the
    // one after it wraps to 0.
    mSwitch->SetNumberOfStates(256);
    EXPECT_EQ(mSwitch->GetNumberOfStates(), 256);
    mSwitch->SetState(255);
    EXPECT_EQ(mSwitch->NextState(), 0);

    // No switch is left without a state to be in.
    mSwitch->SetNumberOfStates(0);
    EXPECT_EQ(mSwitch->GetNumberOfStates(), 256);
    EXPECT_EQ(mLog.ErrorCount("NumberOfStates must be at least 1"), 1);
    // A count of 0 can also come in with an image set, or from the factory for a style; both are
    // logged and taken as 1, which keeps the step to the next state at (0 + 1) % 1 = 0.
    cSwitchImages empty(0);
    mSwitch->SetSwitchImages(&empty);
    EXPECT_EQ(mSwitch->GetNumberOfStates(), 1);
    mProject->mStates = 0;
    mSwitch->SetStyle("BASIC_RED_RECT_BUTTON");
    EXPECT_EQ(mSwitch->GetNumberOfStates(), 1);
    EXPECT_EQ(mLog.ErrorCount("gives 0 switch states"), 2);
    Click();  // would divide by zero without the guard
    EXPECT_EQ(mSwitch->NextState(), 0);
}

TEST_F(SwitchTest, InversionLabelsAndProperties)
{
    sFontStyle const style = sFontStyle::Default();
    mSwitch->SetFonts(style, style);
    // One text for each state. The object name comes from the first, with the line break taken
    // out.
    mSwitch->SetLabelText("Mute\nOff", "Mute On");
    EXPECT_EQ(mSwitch->objectName(), "MuteOff");
    EXPECT_EQ(mSwitch->GetLabel()->GetText(), "Mute\nOff");
    // Inversion changes what is displayed and not the state: that stays 0, so GetIsOn is false
    // while the label and the displayed state are those of 1.
    mSwitch->SetInverted(true);
    EXPECT_EQ(mSwitch->GetDisplayedState(), 1);
    EXPECT_FALSE(mSwitch->GetIsOn());
    EXPECT_EQ(mSwitch->GetLabelText(), "Mute On");
    EXPECT_EQ(mSwitch->GetLabel()->GetText(), "Mute On");
    Click();
    EXPECT_EQ(mSwitch->GetDisplayedState(), 0);
    // The label follows on the GUI thread, through the queued state signal.
    ASSERT_TRUE(nTestEvents::WaitFor([&] { return mSwitch->GetLabel()->GetText() == "Mute\nOff"; }, 5000));

    mSwitch->setProperty("MousePressRedirect", true);
    mSwitch->setProperty("MouseReleaseRedirect", true);
    EXPECT_FALSE(mSwitch->property("MousePressRedirect").toBool());
    EXPECT_FALSE(mSwitch->property("MouseReleaseRedirect").toBool());
    mSwitch->setProperty("State", 0x101);  // cut to 8 bits
    EXPECT_EQ(mSwitch->GetStateProperty(), 1u);

    // No SetFonts call here, so there is no label yet; SetLabelText logs that and makes one, which
    // then holds the text.
    cSwitchWidget bare(&mWindow);
    bare.SetLabelText("Later");
    EXPECT_EQ(mLog.ErrorCount("Call to SetLabelText() for unconstructed label!"), 1);
    ASSERT_NE(bare.GetLabel(), nullptr);
    EXPECT_EQ(bare.GetLabel()->GetText(), "Later");
}

TEST_F(SwitchTest, ImagesComeOnceFromTheCacheAndOnlyOnceLaidOut)
{
    cSwitchWidget unparented;
    // Images depend on the size, so a widget that has had no resize event yet keeps the style and
    // asks for none.
    unparented.SetStyle("BASIC_BLUE_RECT_BUTTON");
    EXPECT_EQ(unparented.GetSwitchImages(), nullptr) << "not laid out yet";
    mSwitch->SetStyle("BASIC_BLUE_RECT_BUTTON");
    ASSERT_NE(mSwitch->GetSwitchImages(), nullptr);
    // The same size and style as mSwitch, so the cache hands out the same set and the draw count
    // stays at 1.
    unparented.resize(40, 20);
    unparented.show();  // a hidden widget gets its resize event when shown
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&unparented));
    EXPECT_EQ(unparented.GetSwitchImages(), mSwitch->GetSwitchImages());
    EXPECT_EQ(mProject->mDraws, 1);
    mSwitch->resize(50, 20);
    EXPECT_NE(mSwitch->GetSwitchImages(), unparented.GetSwitchImages());
    EXPECT_EQ(mProject->mDraws, 2);

    cLogCapture log;
    mSwitch->SetManualOnColour(Qt::red);
    EXPECT_EQ(log.ErrorCount("SetManualOnColour called but mSwitchImages have been set"), 1);
}

namespace {
// Pixels that differ from the window colour behind the switch.
QRect DrawnArea(QImage const& shot, QColor background)
{
    // Starts null and grows with each differing pixel; uniting with a null rectangle gives the
    // other one. It stays empty if nothing was drawn.
    QRect area;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            QColor const p = shot.pixelColor(x, y);
            if (p != background)
                area |= QRect(x, y, 1, 1);
        }
    return area;
}
} // namespace

TEST_F(SwitchTest, ScreenshotsOfEveryStyleStayWithinTheMargins)
{
    QPalette palette = mWindow.palette();
    // DrawnArea takes a pixel of exactly this colour as undrawn, so the switch must not paint in
    // it.
    palette.setColor(QPalette::Window, QColor(1, 2, 3));
    mWindow.setPalette(palette);
    mWindow.setAutoFillBackground(true);
    mSwitch->resize(60, 30);
    mSwitch->SetOffsets(3, 4, 5, 6);  // top, right, bottom, left
    // x is the left offset and y the top one, 6 and 3, with 60 - 6 - 4 = 50 by 30 - 3 - 5 = 22
    // left for drawing.
    QRect const target(6, 3, 60 - 6 - 4, 30 - 3 - 5);
    // The empty entry has to come first: it means no SetStyle call, and once a style is set its
    // images replace the switch's own painting.
    QStringList const styles{"", "BASIC_GREEN_RECT_BUTTON", "BASIC_GREY_RECT_BUTTON", "BASIC_YELLOW_RECT_BUTTON",
                             "BASIC_RED_RECT_BUTTON", "BASIC_BLUE_RECT_BUTTON"};
    for (QString const& style : styles) {
        SCOPED_TRACE(style.toStdString());
        if (!style.isEmpty())
            mSwitch->SetStyle(style);
        QImage shots[3];
        for (int state = 0; state < 2; ++state) {
            mSwitch->SetState(UBYTE(state));
            shots[state] = nControlTest::Shoot(*mSwitch, QStringLiteral("switch_%1_state%2")
                                                             .arg(style.isEmpty() ? "manual" : style)
                                                             .arg(state));
            QRect const drawn = DrawnArea(shots[state], QColor(1, 2, 3));
            EXPECT_FALSE(drawn.isEmpty());
            EXPECT_TRUE(target.contains(drawn)) << "drawn " << drawn.x() << "," << drawn.y() << " " << drawn.width()
                                                << "x" << drawn.height();
            if (style.isEmpty()) {
                // The own painter leaves one pixel round its body.
                EXPECT_TRUE(QRect(target.topLeft(), target.size() - QSize(2, 2)).contains(drawn));
            }
        }
        EXPECT_NE(shots[0], shots[1]) << "off and on look different";
        // The loop left the switch in state 1, so shots[1] is the picture to compare with; it is
        // enabled again for the next style.
        mSwitch->setEnabled(false);
        shots[2] = nControlTest::Shoot(*mSwitch, QStringLiteral("switch_%1_disabled").arg(style.isEmpty() ? "manual" : style));
        EXPECT_NE(shots[2], shots[1]) << "disabled looks different";
        mSwitch->setEnabled(true);
    }
    // Transparent, the switch leaves the window colour in place all over.
    mSwitch->SetTransparent(true);
    EXPECT_TRUE(DrawnArea(nControlTest::Shoot(*mSwitch, "switch_transparent"), QColor(1, 2, 3)).isEmpty());
}

} // namespace test_switch_widget
