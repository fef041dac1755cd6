// The rotary knob: angles and geometry, dragging with mouse and finger, the value arc and zero
// point, and pictures of each style whose pointer lies where the angle says.
#include "ControlTestSupport.h"
#include "LogCapture.h"
#include "QtGUIComponents/Widgets/Controls/RotaryWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the knob's numbers first and then uses them to find pixels in its pictures. Position runs
// from 0 to 1 and maps to an angle in degrees clockwise from straight down, from 45 to 315; radius
// and insets follow from the widget's size. PointerAt turns such an angle and the widget's own
// geometry into a pixel, so a picture test asks the widget for its angle after UpdateToPos and
// samples there. Mouse drags go through the shared DragTo helper and touches through QTest, and
// both end in the same position value.
class Rotary : public ::testing::Test
{
protected:
    void SetUp() override { nControlTest::EnsureGui(); }
    static void DragTo(QWidget& w, QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        nControlTest::DragTo(w, p, modifiers);
    }
    // Where the pointer's tip lies at an angle (degrees clockwise from straight down), a
    // fraction of the radius out from the knob's centre.
    static QPoint PointerAt(cRotaryWidget const& w, int angle, double fraction)
    {
        double const t = angle / 180.0 * M_PI;
        double const r = w.GetRadius() * fraction;
        QPointF const c(w.GetHorizontalInset() + w.GetRadius(), w.GetVerticalInset() + w.GetRadius());
        // Screen y grows downwards: angle 0 gives (0, r), straight down, and 90 gives (-r, 0), to
        // the left, which makes the turn clockwise.
        return (c + QPointF(-std::sin(t) * r, std::cos(t) * r)).toPoint();
    }
};

TEST_F(Rotary, AnglesStepThroughTheSweep)
{
    cRotaryWidget w({});
    // The angles fit 135 steps of 2 degrees from 45, with part steps dropped: 0.5 is 67.5 steps,
    // so 67, and 45 + 134 = 179; 0.25 is 33 steps and gives 111. Positions outside 0 to 1 are
    // stored limited.
    struct { float position; int angle; float stored; } const cases[] = {
        {0.0f, 45, 0.0f}, {1.0f, 315, 1.0f}, {0.5f, 179, 0.5f}, {1.7f, 315, 1.0f}, {-1.0f, 45, 0.0f}, {0.25f, 111, 0.25f}};
    for (auto const& c : cases) {
        w.UpdateToPos(c.position);
        EXPECT_EQ(w.GetCurrentAngle(), c.angle) << c.position;
        EXPECT_FLOAT_EQ(w.GetPosition(), c.stored) << c.position;
    }
    w.show();
    w.resize(100, 60);
    // The shorter side, 60, sets the size: 24 is 0.8 of its half, and the 48-pixel knob is
    // centred, leaving (100 - 48) / 2 = 26 at the sides and 6 above.
    EXPECT_FLOAT_EQ(w.GetRadius(), 24.0f);
    EXPECT_FLOAT_EQ(w.GetDiameter(), 48.0f);
    EXPECT_FLOAT_EQ(w.GetHorizontalInset(), 26.0f);
    EXPECT_FLOAT_EQ(w.GetVerticalInset(), 6.0f);
    EXPECT_FLOAT_EQ(w.GetPointerLineWidth(), 6.0f);
    EXPECT_EQ(w.GetPointerLength(), 48);
    EXPECT_EQ(w.GetKnobRect(), QRect(26, 6, 48, 48));
    w.SetIndicatorStyle(cRotaryWidget::INDICATOR_FROM_MIN);
    // Qt sends no resize event when the size stays the same, so the step through 61 makes the
    // widget work out its geometry again with the new style.
    w.resize(100, 61);
    w.resize(100, 60);
    EXPECT_EQ(w.GetPointerLength(), 36);

    w.SetZeroPoint(0.5f);
    // The pointer angle for 0.5, 179, plus 90, since this angle counts from the right and not from
    // straight down.
    EXPECT_EQ(w.GetZeroPointAngle(), 269);
    // From the knob's edge out to the ellipse inscribed in the widget, almost straight up.
    EXPECT_NEAR(w.GetZeroPointLine().p1().y(), 30 - 24, 0.1);
    EXPECT_NEAR(w.GetZeroPointLine().p2().y(), 0, 0.1);

    w.UpdateToPos(1.0f);
    // Arc angles are Qt's, anticlockwise from three o'clock, so 225 is the lower left and a
    // negative span runs clockwise; 45 - 315 gives the -270.
    EXPECT_EQ(w.GetArcStartAngle(), 225);
    EXPECT_EQ(w.GetArcSpan(), -270);
    w.SetIndicatorStyle(cRotaryWidget::INDICATOR_FROM_CENTRE);
    EXPECT_EQ(w.GetArcStartAngle(), 90);
    EXPECT_EQ(w.GetArcSpan(), -135);
    w.UpdateToPos(0.5f);
    // 0.5 sits at 179, one degree short of the top at 180, so the span is 180 - 179 = 1 and not 0.
    EXPECT_EQ(w.GetArcSpan(), 1);

    cLogCapture log;
    QSize const before = w.size();
    w.SetStandardSize(static_cast<cRotaryWidget::eStandardRotarySizes>(9));
    EXPECT_TRUE(log.HasError(QStringLiteral("SetStandardSize unhandled Size: 9")));
    EXPECT_EQ(w.size(), before);
    w.SetStandardSize(cRotaryWidget::ROTARY_SIZE_56);
    EXPECT_EQ(w.size(), QSize(56, 56));
    EXPECT_EQ(w.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    w.SetBackground(QColor(10, 10, 10, 128));
    EXPECT_FALSE(w.testAttribute(Qt::WA_OpaquePaintEvent));
    w.SetBackground(QColor(10, 10, 10, 255));
    EXPECT_TRUE(w.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(w.styleSheet(), QStringLiteral("background-color: rgb(77, 77, 79);"));
    EXPECT_EQ(w.sizeHint(), QSize(15, 15));
}

TEST_F(Rotary, MouseAndFingerTurnTheKnob)
{
    cRotaryWidget w(cControlData::DISPLAY_CONNECTED_WHEN_TOUCHED);
    w.resize(80, 80);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QSignalSpy pressed(&w, &cRotaryWidget::Pressed);
    QSignalSpy moved(&w, &cUserControl::PositionChanged);
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_TRUE(w.IsDragging());
    EXPECT_TRUE(w.IsDisplayedAsConnected());
    EXPECT_EQ(w.cursor().shape(), Qt::BlankCursor);
    // 27 pixels to the right turn the knob by 0.1, which makes 270 pixels a full sweep.
    DragTo(w, QPoint(67, 40));
    EXPECT_NEAR(w.GetPosition(), 0.1f, 1e-6);
    // Control makes the drag eight times finer: another 27 pixels add 0.0125.
    DragTo(w, QPoint(94, 40), Qt::ControlModifier);
    EXPECT_NEAR(w.GetPosition(), 0.1125f, 1e-6);
    // Moving up counts like moving right: y falls by 27 while x stays, and the position gains 0.1
    // once more.
    DragTo(w, QPoint(94, 13));
    EXPECT_NEAR(w.GetPosition(), 0.2125f, 1e-6);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(94, 13));
    EXPECT_FALSE(w.IsDragging());
    EXPECT_FALSE(w.IsDisplayedAsConnected());
    EXPECT_NE(w.cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(moved.count(), 3);
    // A move without a press turns nothing.
    DragTo(w, QPoint(10, 10));
    EXPECT_NEAR(w.GetPosition(), 0.2125f, 1e-6);

    // With network settings the value maths step it: lower 0, upper 1000, 12 units a step.
    w.SetContinuousControlSettings(0, 1000, false);
    w.UpdateToPos(0.5f);
    // A touchEvent sequence is sent when its temporary object is destroyed at the end of the
    // statement, so press, move and release arrive as separate events.
    QTest::touchEvent(&w, nControlTest::TouchScreen()).press(0, QPoint(40, 40), &w);
    QTest::touchEvent(&w, nControlTest::TouchScreen()).move(0, QPoint(40, 30), &w);
    // 10 pixels up make five steps: 500 + 5 * 12 = 560 out of 1000.
    EXPECT_FLOAT_EQ(w.GetPosition(), 0.56f);
    QTest::touchEvent(&w, nControlTest::TouchScreen()).release(0, QPoint(40, 30), &w);
    EXPECT_FALSE(w.IsDragging());

    // Mouse control suspended: the knob does not drag.
    w.SetMouseControlSuspended(true);
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(40, 40));
    DragTo(w, QPoint(40, 0));
    EXPECT_FLOAT_EQ(w.GetPosition(), 0.56f);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(40, 0));

    // An externally controllable knob asks to toggle; not when told not to while attached.
    cRotaryWidget attachable(cControlData::EXTERNALLY_CONTROLLABLE);
    attachable.resize(40, 40);
    attachable.show();
    QSignalSpy toggle(&attachable, &cUserControl::ToggleConnection);
    QTest::mouseClick(&attachable, Qt::LeftButton, {}, QPoint(20, 20));
    attachable.ConnectedToExternalControl();
    attachable.SetDontToggleConnection(true);
    QTest::mouseClick(&attachable, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(toggle.count(), 1);
}

TEST_F(Rotary, PicturesPutThePointerAtItsAngle)
{
    struct { char const* name; float position; cRotaryWidget::eRotaryStyle style; bool connected; bool enabled; } const styles[] = {
        {"rotary-min", 0.0f, cRotaryWidget::NO_INDICATOR, false, true},
        {"rotary-mid", 0.5f, cRotaryWidget::NO_INDICATOR, false, true},
        {"rotary-max", 1.0f, cRotaryWidget::NO_INDICATOR, false, true},
        {"rotary-arc-min", 0.75f, cRotaryWidget::INDICATOR_FROM_MIN, false, true},
        {"rotary-arc-centre", 0.25f, cRotaryWidget::INDICATOR_FROM_CENTRE, false, true},
        {"rotary-attached", 0.3f, cRotaryWidget::NO_INDICATOR, true, true},
        {"rotary-disabled", 0.6f, cRotaryWidget::NO_INDICATOR, false, false}};
    for (auto const& s : styles) {
        cRotaryWidget w(cControlData::EXTERNALLY_CONTROLLABLE);
        w.SetIndicatorStyle(s.style);
        w.SetColour(QColor(200, 30, 30));
        w.SetBackground(QColor(77, 77, 79));
        w.resize(100, 100);
        w.show();
        w.setEnabled(s.enabled);
        if (s.connected)
            w.ConnectedToExternalControl();
        w.UpdateToPos(s.position);
        QImage const shot = nControlTest::Shoot(w, QString::fromLatin1(s.name));
        int const angle = w.GetCurrentAngle();
        // White along the pointer, none on the opposite side of the centre.
        QPoint const tip = PointerAt(w, angle, 0.4);
        QPoint const back = PointerAt(w, angle + 180, 0.4);
        EXPECT_TRUE(nControlTest::HasColourIn(shot, QRect(tip - QPoint(1, 1), QSize(3, 3)), Qt::white, 60)) << s.name;
        EXPECT_FALSE(nControlTest::HasColourIn(shot, QRect(back - QPoint(1, 1), QSize(3, 3)), Qt::white, 60)) << s.name;
        // Orange ring just inside the edge when attached.
        QPoint const ring(static_cast<int>(w.GetHorizontalInset() + w.GetRadius()), static_cast<int>(w.GetVerticalInset() + 2));
        EXPECT_EQ(nControlTest::HasColourIn(shot, QRect(ring - QPoint(1, 0), QSize(3, 3)), QColor(255, 165, 0), 50), s.connected) << s.name;
        // The arc in the knob colour at the start of its sweep (lower left for both kinds: from
        // the minimum it starts there; from the centre at 0.25 it runs from the top to the left).
        if (s.style != cRotaryWidget::NO_INDICATOR) {
            // Both sample angles lie inside the drawn arc. From the minimum it runs clockwise from
            // 225, past 200; from the centre at 0.25 the pointer is at 111, so it spans 180 - 111
            // = 69 degrees, from 90 to 159, past 135.
            double const at = (s.style == cRotaryWidget::INDICATOR_FROM_MIN ? 200.0 : 135.0) / 180.0 * M_PI;
            QPointF const c(50, 50);
            QPoint const onArc = (c + QPointF(std::cos(at), -std::sin(at)) * (w.GetRadius() - 1)).toPoint();
            EXPECT_TRUE(nControlTest::HasColourIn(shot, QRect(onArc - QPoint(2, 2), QSize(5, 5)), QColor(200, 30, 30), 50)) << s.name;
        }
    }
}

TEST_F(Rotary, ImagedKnobShowsItsLayers)
{
    sAffinePotImages images;
    auto disc = [](QColor c) {
        QImage i(40, 40, QImage::Format_ARGB32);
        i.fill(Qt::transparent);
        QPainter p(&i);
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        p.drawEllipse(0, 0, 40, 40);
        return i;
    };
    images.mNormalBackground = disc(QColor(0, 0, 200));
    images.mConnectedBackground = disc(QColor(0, 200, 0));
    images.mDisabledOverlay = disc(QColor(120, 120, 120, 200));
    images.mPointer = QImage(40, 40, QImage::Format_ARGB32);
    images.mPointer.fill(Qt::transparent);
    {
        // The pointer image hangs straight down from the centre (20, 20), the direction of angle
        // 0. The block ends the painter before the image is used.
        QPainter p(&images.mPointer);
        p.fillRect(QRect(18, 20, 4, 18), Qt::white);
    }
    images.mNumberOfSteps = 100;
    images.mDegreesPerStep = 0x103; // only the low byte counts: 3 degrees
    images.mRotationOffset = 0;
    images.mHorizontalInset = 5;
    images.mVerticalInset = 5;

    cRotaryWidget w({});
    w.SetAffinePotImages(&images, true);
    // The 40-pixel image plus an inset of 5 on both sides.
    EXPECT_EQ(w.size(), QSize(50, 50));
    w.show();
    w.UpdateToPos(0.5f);
    // 0.5 of 100 steps is 50, at 3 degrees each, with no offset.
    EXPECT_EQ(w.GetCurrentAngle(), 150);
    // The disabled ground is the overlay at alpha 200 over the blue: 120 * 200 / 255 = 94 for red
    // and green, and 94 + 200 * 55 / 255 = 137 for blue.
    struct { char const* name; bool enabled; bool connected; QColor ground; bool pointer; } const looks[] = {
        {"rotary-images", true, false, QColor(0, 0, 200), true},
        {"rotary-images-attached", true, true, QColor(0, 200, 0), true},
        {"rotary-images-disabled", false, false, QColor(94, 94, 137), false}};
    for (auto const& l : looks) {
        w.setEnabled(l.enabled);
        // One widget serves all three looks, so the attached state has to be set or cleared each
        // time.
        if (l.connected)
            w.SetDisplayAsConnectedToExternalControl(true);
        else
            w.SetDisplayAsConnectedToExternalControl(false);
        QImage const shot = nControlTest::Shoot(w, QString::fromLatin1(l.name));
        EXPECT_TRUE(nControlTest::HasColourIn(shot, QRect(12, 25, 3, 3), l.ground, 40)) << l.name;
        QPoint const tip = PointerAt(w, 150, 0.6);
        EXPECT_EQ(nControlTest::HasColourIn(shot, QRect(tip - QPoint(1, 1), QSize(3, 3)), Qt::white, 40), l.pointer) << l.name;
    }
}

} // namespace
