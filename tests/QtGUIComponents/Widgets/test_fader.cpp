// The fader driven by mouse and touch: knob geometry, grabbing, relative movement, the end of
// every gesture, pictures checked against the knob's rectangle; the scale helpers; the combo
// box's popup reports.
#include "ControlTestSupport.h"
#include "QtGUIComponents/Widgets/Controls/ComboBoxWidget.h"
#include "QtGUIComponents/Widgets/Controls/FaderWidget.h"
#include "QtGUIComponents/Widgets/Controls/ScaleUtility.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <QThread>
#include <thread>

namespace {

// Checks three kinds of control by putting them on screen and reading back state, signals and
// pixels. Fixture tests share one 40 by 240 fader that is shown before each test body, so
// positions can be worked out as pixels: 200 pixels of travel, top = (1 - position) * 200. Input
// goes in as synthetic mouse and touch events. Signal spies count what the gestures report, and
// pictures are searched for colours inside rectangles derived from the knob. Tests that need other
// flags or sizes build their own fader, while the scale and combo box tests stand apart from the
// fixture.
class Fader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        nControlTest::EnsureGui();
        // The expected numbers below depend on this size: with a 40 pixel knob one pixel of
        // movement is 1/200, or 0.005, of the position range.
        mFader.resize(40, 240);
        mFader.show();
        // A fatal failure here keeps the test body from running, so no test looks for paints or
        // gestures on a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mFader));
    }
    void DragTo(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { nControlTest::DragTo(mFader, p, modifiers); }
    cFaderWidget mFader{cControlData::DISPLAY_CONNECTED_WHEN_TOUCHED};
};

TEST_F(Fader, KnobGeometryFollowsThePosition)
{
    EXPECT_EQ(mFader.GetFaderKnobHeight(), 40);
    EXPECT_EQ(mFader.GetTravel(), 200);
    // GetPosition returns what was set, even outside 0 to 1, while the rectangle is limited to the
    // travel. Position 0.25 puts the top at 0.75 * 200 = 150; 1.5 reads back as 1.5 but is drawn
    // at 0.
    struct { float position; int top; } const cases[] = {{0.5f, 100}, {1.0f, 0}, {0.0f, 200}, {1.5f, 0}, {-0.2f, 200}, {0.25f, 150}};
    for (auto const& c : cases) {
        mFader.UpdateToPos(c.position);
        EXPECT_FLOAT_EQ(mFader.GetPosition(), c.position);
        EXPECT_EQ(mFader.GetFaderBounds(), QRect(0, c.top, 40, 40)) << c.position;
    }
    QSignalSpy moved(&mFader, &cUserControl::PositionChanged);
    // The last case left the fader at 0.25, so the first call is a real change and the second is
    // not; only the change may emit.
    mFader.SetCurrentPos(0.5f);
    mFader.SetCurrentPos(0.5f);
    EXPECT_EQ(moved.count(), 1);
    // A taller knob shortens the travel to 240 - 60 = 180 and keeps the position, so at 0.5 the
    // top moves to 90.
    mFader.SetFaderKnobHeight(60);
    EXPECT_EQ(mFader.GetTravel(), 180);
    EXPECT_EQ(mFader.GetFaderBounds(), QRect(0, 90, 40, 60));
}

TEST_F(Fader, MouseGrabsTheKnobAndMovesItPixelForPixel)
{
    mFader.UpdateToPos(0.5f);
    QSignalSpy dragging(&mFader, &cUserControl::DraggingChanged);
    QSignalSpy shown(&mFader, &cUserControl::DisplayAsConnected);

    // Five pixels below the knob: no drag, and a move does nothing.
    QTest::mousePress(&mFader, Qt::LeftButton, {}, QPoint(20, 145));
    EXPECT_TRUE(mFader.IsPressed());
    EXPECT_FALSE(mFader.IsDragging());
    DragTo(QPoint(20, 100));
    EXPECT_FLOAT_EQ(mFader.GetPosition(), 0.5f);
    QTest::mouseRelease(&mFader, Qt::LeftButton, {}, QPoint(20, 100));

    // On the knob's bottom edge: dragging, pointer hidden, shown attached while touched.
    QTest::mousePress(&mFader, Qt::LeftButton, {}, QPoint(20, 139));
    EXPECT_TRUE(mFader.IsDragging());
    EXPECT_EQ(mFader.cursor().shape(), Qt::BlankCursor);
    EXPECT_TRUE(mFader.IsDisplayedAsConnected());
    // From 139 to 119 is 20 pixels up, and 20 / 200 adds 0.1. Movement counts from the point of
    // the grab, so the knob does not jump to centre itself under the pointer.
    DragTo(QPoint(20, 119));
    EXPECT_NEAR(mFader.GetPosition(), 0.6f, 1e-6);
    EXPECT_EQ(mFader.GetFaderBounds().top(), 80);
    // Another 20 pixels up, now with Control held, adds 0.0125 instead of 0.1: the modifier makes
    // the movement eight times finer, and it applies from the current position without a jump.
    DragTo(QPoint(20, 99), Qt::ControlModifier);
    EXPECT_NEAR(mFader.GetPosition(), 0.6125f, 1e-6);
    // Far beyond the top: limited.
    DragTo(QPoint(20, -2000));
    EXPECT_FLOAT_EQ(mFader.GetPosition(), 1.0f);
    QTest::mouseRelease(&mFader, Qt::LeftButton, {}, QPoint(20, -2000));
    EXPECT_FALSE(mFader.IsDragging());
    EXPECT_FALSE(mFader.IsPressed());
    EXPECT_NE(mFader.cursor().shape(), Qt::BlankCursor);
    EXPECT_FALSE(mFader.IsDisplayedAsConnected());
    // One start and one end, both from the second gesture; the press beside the knob never counted
    // as dragging.
    ASSERT_EQ(dragging.count(), 2);
    // Shown attached for each of the two gestures, the one beside the knob too.
    EXPECT_EQ(shown.count(), 4);
}

TEST_F(Fader, ADriverThreadMovesTheKnobAndTheRepaintFollowsOnTheGuiThread)
{
    // Counts the fader's paints, on whichever thread they run.
    struct cPaints : QObject
    {
        int mCount = 0;
        bool mOffGuiThread = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) {
                ++mCount;
                // Accumulates with OR, so a single paint on a wrong thread is remembered even when
                // later ones are right.
                mOffGuiThread |= QThread::currentThread() != qApp->thread();
            }
            // False passes the event on, so the fader still paints itself while being watched.
            return false;
        }
    } paints;
    mFader.installEventFilter(&paints);
    // Lets paints already queued by showing the window run first; otherwise one of them could be
    // taken for the repaint the driver thread causes.
    QTest::qWait(0);
    int const before = paints.mCount;
    std::thread driver([this] { mFader.UpdateToPos(0.25f); });
    // The join blocks the GUI thread until the position is set, and the repaint is then awaited
    // while qWaitFor runs the event loop. The join also orders the thread's writes before the
    // reads below.
    driver.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints.mCount > before; }, 5000));
    EXPECT_FALSE(paints.mOffGuiThread);
    EXPECT_EQ(mFader.GetFaderBounds().top(), 150);
    QImage const shot = nControlTest::Shoot(mFader, QStringLiteral("fader-moved-by-driver"));
    // The knob's top is 150 and its height 40, so its white centre line lies around row 170; rows
    // 169 to 171 are searched.
    EXPECT_TRUE(nControlTest::HasColourIn(shot, QRect(2, 169, 36, 3), Qt::white, 10));
    mFader.removeEventFilter(&paints);
}

TEST_F(Fader, AFaderWithoutTravelMovesNothing)
{
    // With a height of 40 the knob fills the fader and the travel is 0; with 30 the fader is lower
    // than that. A pixel distance cannot be divided by such a travel, so the position has to stay
    // as set.
    for (int h : {40, 30}) {
        cFaderWidget flat({});
        flat.resize(40, h);
        flat.show();
        EXPECT_LE(flat.GetTravel(), 0);
        flat.UpdateToPos(0.7f);
        EXPECT_FLOAT_EQ(flat.GetPosition(), 0.7f);
        // Pressing the middle of the knob makes this a grab, so the unchanged position is due to
        // the missing travel and not to a missed knob.
        QTest::mousePress(&flat, Qt::LeftButton, {}, flat.GetFaderBounds().center());
        nControlTest::DragTo(flat, QPoint(20, 0));
        EXPECT_FLOAT_EQ(flat.GetPosition(), 0.7f) << h;
        QTest::mouseRelease(&flat, Qt::LeftButton, {}, QPoint(20, 0));
        EXPECT_FALSE(flat.IsDragging());
    }
}

TEST_F(Fader, TouchGesturesEndAsAReleaseDoes)
{
    mFader.UpdateToPos(0.5f);
    QSignalSpy dragging(&mFader, &cUserControl::DraggingChanged);
    // The temporary sequence sends its event when the statement ends, so each statement is one
    // touch event, and points chained in one statement arrive together.
    QTest::touchEvent(&mFader, nControlTest::TouchScreen()).press(0, QPoint(20, 120), &mFader);
    EXPECT_TRUE(mFader.IsDragging());
    EXPECT_TRUE(mFader.IsDisplayedAsConnected());
    QTest::touchEvent(&mFader, nControlTest::TouchScreen()).move(0, QPoint(20, 100), &mFader);
    EXPECT_NEAR(mFader.GetPosition(), 0.6f, 1e-6);
    QTest::touchEvent(&mFader, nControlTest::TouchScreen()).release(0, QPoint(20, 100), &mFader);
    EXPECT_FALSE(mFader.IsDragging());
    EXPECT_FALSE(mFader.IsPressed());
    EXPECT_NE(mFader.cursor().shape(), Qt::BlankCursor);
    EXPECT_FALSE(mFader.IsDisplayedAsConnected());
    EXPECT_EQ(dragging.count(), 2);

    // Two fingers at once: the later one is followed; lifting it ends the gesture even though
    // the other stays down, and the other does not take over.
    mFader.UpdateToPos(0.5f);
    // Finger 1 lands at 200, below the knob's rows 100 to 139, and finger 2 at 110, on the knob.
    QTest::touchEvent(&mFader, nControlTest::TouchScreen()).press(1, QPoint(20, 200), &mFader).press(2, QPoint(20, 110), &mFader);
    EXPECT_TRUE(mFader.IsDragging());
    QTest::touchEvent(&mFader, nControlTest::TouchScreen()).move(1, QPoint(20, 150), &mFader).move(2, QPoint(20, 90), &mFader);
    // Finger 2 went up 20 pixels, giving 0.6. Following finger 1, which went up 50, would have
    // given 0.75.
    EXPECT_NEAR(mFader.GetPosition(), 0.6f, 1e-6);
    QTest::touchEvent(&mFader, nControlTest::TouchScreen()).move(1, QPoint(20, 140), &mFader).release(2, QPoint(20, 90), &mFader);
    EXPECT_FALSE(mFader.IsDragging());
    QTest::touchEvent(&mFader, nControlTest::TouchScreen()).move(1, QPoint(20, 20), &mFader);
    EXPECT_NEAR(mFader.GetPosition(), 0.6f, 1e-6);
    QTest::touchEvent(&mFader, nControlTest::TouchScreen()).release(1, QPoint(20, 20), &mFader);
    EXPECT_EQ(dragging.count(), 4);

    // An externally controllable fader asks to attach on a touch, never to detach.
    cFaderWidget attachable(cControlData::EXTERNALLY_CONTROLLABLE);
    attachable.resize(40, 240);
    attachable.show();
    QSignalSpy toggle(&attachable, &cUserControl::ToggleConnection);
    QTest::touchEvent(&attachable, nControlTest::TouchScreen()).press(0, QPoint(20, 10), &attachable);
    QTest::touchEvent(&attachable, nControlTest::TouchScreen()).release(0, QPoint(20, 10), &attachable);
    // Called by hand because the spy only listens to the request. Once attached, the same touch
    // must not emit again, which leaves the count at 1.
    attachable.ConnectedToExternalControl();
    QTest::touchEvent(&attachable, nControlTest::TouchScreen()).press(0, QPoint(20, 10), &attachable);
    QTest::touchEvent(&attachable, nControlTest::TouchScreen()).release(0, QPoint(20, 10), &attachable);
    EXPECT_EQ(toggle.count(), 1);

    // Touches on a disabled fader are not taken.
    mFader.setEnabled(false);
    mFader.UpdateToPos(0.5f);
    // Row 120 is on the knob at position 0.5, so an enabled fader would start dragging here.
    QTest::touchEvent(&mFader, nControlTest::TouchScreen()).press(3, QPoint(20, 120), &mFader);
    EXPECT_FALSE(mFader.IsDragging());
    QTest::touchEvent(&mFader, nControlTest::TouchScreen()).release(3, QPoint(20, 120), &mFader);
}

TEST_F(Fader, PicturesShowTheKnobWhereItsRectangleIs)
{
    struct { char const* name; float position; bool enabled; bool showDisabled; bool connected; } const styles[] = {
        {"fader-mid", 0.5f, true, false, false},   {"fader-top", 1.0f, true, false, false},
        {"fader-bottom", 0.0f, true, false, false}, {"fader-disabled", 0.5f, false, false, false},
        {"fader-disabled-shown", 0.5f, false, true, false}, {"fader-attached", 0.25f, true, false, true}};
    for (auto const& s : styles) {
        cFaderWidget f(cControlData::EXTERNALLY_CONTROLLABLE);
        f.resize(40, 240);
        // A dark ground, as the controls sit on.
        QPalette palette = f.palette();
        // The ground must be far from both white and black, since the picture is searched for a
        // white line and a black groove; a light window colour could pass for the line.
        palette.setColor(QPalette::Window, QColor(77, 77, 79));
        f.setPalette(palette);
        f.show();
        f.setEnabled(s.enabled);
        f.SetShowFaderWhenDisabled(s.showDisabled);
        if (s.connected)
            f.ConnectedToExternalControl();
        f.UpdateToPos(s.position);
        QImage const shot = nControlTest::Shoot(f, QString::fromLatin1(s.name));
        QRect const knob = f.GetFaderBounds();
        bool const knobDrawn = s.enabled || s.showDisabled;
        // The white centre line of the knob, across its middle, and nowhere else.
        QRect const centre(2, knob.top() + knob.height() / 2 - 1, 36, 3);
        EXPECT_EQ(nControlTest::HasColourIn(shot, centre, Qt::white, 30), knobDrawn) << s.name;
        // One row next to the knob is left out on each side. For a knob at 100 to 139 this
        // searches rows 0 to 98 and 141 to 239. At either end of the travel one rectangle gets a
        // negative height and covers nothing.
        QRect above(2, 0, 36, knob.top() - 1), below(2, knob.bottom() + 2, 36, 240 - knob.bottom() - 2);
        EXPECT_FALSE(nControlTest::HasColourIn(shot, above, Qt::white, 30)) << s.name;
        EXPECT_FALSE(nControlTest::HasColourIn(shot, below, Qt::white, 30)) << s.name;
        // The groove runs down the middle; orange when attached.
        QRect const groove = s.position > 0.5f ? QRect(19, 230, 2, 5) : QRect(19, 5, 2, 5);
        // Orange at alpha 170 over the black groove.
        QColor const attached(170, 110, 0);
        EXPECT_EQ(nControlTest::HasColourIn(shot, groove, attached, 30), s.connected) << s.name;
        EXPECT_EQ(nControlTest::HasColourIn(shot, groove, Qt::black, 20), !s.connected) << s.name;
    }
}

TEST(ScaleUtility, GainsBecomeHeights)
{
    // The overloads round differently. Here 7680 * 0.01 = 76.8 is cut to 76, while the next one
    // turns 7680 / 15360 * 123 = 61.5 into 62. An empty range gives 0 instead of a division by
    // zero.
    EXPECT_EQ(cScaleUtility::GetHeightFromGain(-7680, 0.01f, -15360), 76);
    EXPECT_EQ(cScaleUtility::GetHeightFromGain(-7680, -15360, 0, 123), 62);
    EXPECT_EQ(cScaleUtility::GetHeightFromGain(5, 5, 5, 123), 0);
    EXPECT_FLOAT_EQ(cScaleUtility::GetFloatHeightFromGain(10, 0.5f, 0), 5.0f);
    EXPECT_EQ(cScaleUtility::ScaleLevel(-3, 1.5f, -10), 10);
    EXPECT_EQ(cScaleUtility::ScaleHeight(7.0f, 2.0f, 10), 14);
    // With a factor of 0 the third argument comes back, not 0; with a factor of 2 the result is
    // the plain product, 14.
    EXPECT_EQ(cScaleUtility::ScaleHeight(7.0f, 0.0f, 10), 10);
    EXPECT_FLOAT_EQ(cScaleUtility::ScaleLevelFloat(200, 1.0f, 0, 100, 99.7f), 99.0f);
    EXPECT_FLOAT_EQ(cScaleUtility::ScaleLevelFloat(-1, 1.0f, 0, 100, 99.7f), 0.0f);
    EXPECT_FLOAT_EQ(cScaleUtility::ScaleLevelFloat(40, 0.5f, 0, 100, 99.7f), 20.0f);
}

TEST(ComboBox, PopupReportsAndAttachedFlag)
{
    nControlTest::EnsureGui();
    cComboBoxWidget box;
    box.addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QSignalSpy control(&box, &cComboBoxWidget::UserControl);
    // Opened by the keyboard, closed by a choice.
    QTest::keyClick(&box, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return control.count() == 1; }, 5000));
    EXPECT_TRUE(control.at(0).at(0).toBool());
    // The report can come before the list is on screen, and the keys below are sent to the list,
    // so wait for it too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.view()->isVisible(); }, 5000));
    QTest::keyClick(box.view(), Qt::Key_Down);
    QTest::keyClick(box.view(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return control.count() == 2; }, 5000));
    EXPECT_FALSE(control.at(1).at(0).toBool());
    EXPECT_EQ(box.currentIndex(), 1);
    // Pictures, enabled and disabled: the current item's text is drawn inside the box, so the
    // box's left half holds more than one colour.
    for (bool enabled : {true, false}) {
        box.setEnabled(enabled);
        QImage const shot = nControlTest::Shoot(box, enabled ? QStringLiteral("combo-box") : QStringLiteral("combo-box-disabled"));
        ASSERT_EQ(shot.size(), box.size());
        // The 4 pixel inset keeps the frame out of the search, as its colours alone would count as
        // variation.
        QRect const text = box.rect().adjusted(4, 4, -box.width() / 2, -4);
        QRgb const first = shot.pixel(text.topLeft());
        bool varied = false;
        for (int y = text.top(); y <= text.bottom() && !varied; ++y)
            for (int x = text.left(); x <= text.right() && !varied; ++x)
                varied = shot.pixel(x, y) != first;
        EXPECT_TRUE(varied) << enabled;
    }
    box.setEnabled(true);
    box.ConnectedToExternalControl();
    EXPECT_TRUE(box.IsConnectedToExternalControl());
    box.DisconnectedFromExternalControl();
    EXPECT_FALSE(box.IsConnectedToExternalControl());
}

} // namespace
