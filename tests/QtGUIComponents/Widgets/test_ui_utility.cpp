// The shared helpers: number padding, keyboard captions, release hit tests driven by real mouse
// events, distances around rectangles, colours, child deletion, name checks and touch events
// turned into mouse events.
#include "ControlTestSupport.h"
#include "LogCapture.h"
#include "QtGUIComponents/Widgets/UIUtility.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TEST(UIUtility, NumberTextsAndKeyCaptions)
{
    // Zeros go in front of the digits that end at the first point, and a sign does not count
    // towards the width: "-5.25" at width 3 becomes "-005.25". In "1-2.3.4" only the 2 behind the
    // minus is filled up. With nothing before the point the whole width is zeros, and truncation
    // keeps the leading digits.
    struct { char const* text; int width; bool truncate; char const* padded; } const cases[] = {
        {"-5.25", 3, false, "-005.25"}, {"7", 2, false, "07"},       {"12.5", 4, false, "0012.5"},
        {"12345", 3, false, "12345"},   {"12345", 3, true, "123"},   {"", 2, false, "00"},
        {"1-2.3.4", 3, false, "1-002.3.4"}, {"..5", 2, false, "00..5"}};
    for (auto const& c : cases)
        EXPECT_EQ(cUIUtility::PadNumberString(QString::fromLatin1(c.text), c.width, c.truncate), QString::fromLatin1(c.padded))
            << c.text;

    cLogCapture log;
    // 0x41 is the character code of A, which Qt also uses as the key code.
    EXPECT_EQ(cUIUtility::GetKeyboardButtonLabel(0x41), QStringLiteral("A"));
    EXPECT_EQ(cUIUtility::GetKeyboardButtonLabel(Qt::Key_Tab), QStringLiteral("Tab"));
    EXPECT_EQ(cUIUtility::GetKeyboardButtonLabel(Qt::Key_CapsLock), QStringLiteral("Caps"));
    EXPECT_EQ(cUIUtility::GetKeyboardButtonLabel(Qt::Key_Control), QStringLiteral("Ctrl"));
    EXPECT_EQ(cUIUtility::GetKeyboardButtonLabel(126), QStringLiteral("~"));
    // Checked before the bad keys below, because those add errors to the same log.
    EXPECT_TRUE(log.Errors().isEmpty());
    // 31 and 127 lie just outside the printable characters 32 to 126. Each gives an empty caption
    // and one logged error.
    EXPECT_EQ(cUIUtility::GetKeyboardButtonLabel(127), QString());
    EXPECT_EQ(cUIUtility::GetKeyboardButtonLabel(31), QString());
    EXPECT_EQ(log.ErrorCount(QStringLiteral("127 is an unknown key Id")), 1);
    EXPECT_EQ(log.ErrorCount(QStringLiteral("31 is an unknown key Id")), 1);
}

// A widget that asks, for each release it gets, whether the release is near enough to count.
class cReleaseProbe : public QWidget
{
public:
    // One entry for each release, in the order received.
    QList<bool> mCounted;
    // No distance is passed, so the default limit of the helper is what this test measures.
    void mouseReleaseEvent(QMouseEvent* e) override { mCounted << cUIUtility::IsNearBounds(this, e); }
};

TEST(UIUtility, AReleaseCountsWithinTwentyPixels)
{
    nControlTest::EnsureGui();
    cReleaseProbe w;
    w.resize(50, 30);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Pressed inside, released outside: the widget keeps the grab and gets the release. The
    // widget covers columns 0-49 and rows 0-29.
    struct { QPoint at; bool counts; } const releases[] = {
        {QPoint(-20, 10), true}, {QPoint(-21, 10), false}, {QPoint(69, 10), true}, {QPoint(70, 10), false},
        {QPoint(25, -20), true}, {QPoint(25, 50), false},  {QPoint(25, 49), true}, {QPoint(-20, -20), true}};
    // The limit counts from the last covered pixel: column 49 + 20 = 69 still counts and 70 does
    // not, just as row 49 counts and 50 does not. The corner (-20, -20) counts although it is
    // about 28 pixels away diagonally, so each axis is judged by itself.
    for (auto const& r : releases) {
        // Cleared each time, so that exactly one entry belongs to this release.
        w.mCounted.clear();
        QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(25, 15));
        QTest::mouseRelease(&w, Qt::LeftButton, {}, r.at);
        ASSERT_EQ(w.mCounted.size(), 1);
        EXPECT_EQ(w.mCounted.first(), r.counts) << r.at.x() << "," << r.at.y();
    }
    // The rectangle ends at column and row 14, so with a distance of 3 the point 17 is the last
    // that counts.
    EXPECT_TRUE(cUIUtility::IsNearBounds(QRect(10, 10, 5, 5), QPoint(17, 17), 3));
    EXPECT_FALSE(cUIUtility::IsNearBounds(QRect(10, 10, 5, 5), QPoint(18, 17), 3));
}

TEST(UIUtility, WhereAPointLiesAroundARectangle)
{
    QRect const r(10, 20, 30, 40); // right column 39, bottom row 59
    // The deltas are the point's offset from the top left corner, limited to 0-29 and 0-39. To the
    // right and below, the distance starts at column 40 and row 60, one past the last, so (40, 30)
    // still gives 0. At the corners it is diagonal: (43, 16) is 3 across and 4 up, which gives 5.
    struct { QPoint p; int distance, dx, dy; } const cases[] = {
        {{15, 25}, 0, 5, 5},    {{39, 59}, 0, 29, 39},  {{40, 30}, 0, 29, 10}, {{5, 30}, 5, 0, 10},
        {{20, 10}, 10, 10, 0},  {{20, 70}, 10, 10, 39}, {{40, 60}, 0, 29, 39}, {{41, 61}, 1, 29, 39},
        {{7, 16}, 5, 0, 0},     {{43, 16}, 5, 29, 0},   {{7, 64}, 5, 0, 39}};
    for (auto const& c : cases) {
        sLocationDelta const d = cUIUtility::GetLocationDelta(c.p, r);
        EXPECT_EQ(d.Distance, c.distance) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(d.DeltaX, c.dx) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(d.DeltaY, c.dy) << c.p.x() << "," << c.p.y();
    }
    // A rectangle of width 0 has no nearest point. INT_MAX makes it lose any search for the
    // smallest distance.
    sLocationDelta const empty = cUIUtility::GetFullLocationDelta(QPoint(1, 1), QRect(0, 0, 0, 5));
    EXPECT_EQ(empty.Distance, INT_MAX);
    EXPECT_EQ(empty.DeltaX, INT_MAX);
    EXPECT_EQ(cUIUtility::DistanceInt(0, 0, 3, 4), 5);
    // The root of 2 is about 1.41, and the integer version gives 1.
    EXPECT_EQ(cUIUtility::DistanceInt(0, 0, 1, 1), 1);
    EXPECT_DOUBLE_EQ(cUIUtility::Distance(0, 0, 1, 1), std::sqrt(2.0));
}

TEST(UIUtility, ColoursChildrenNamesAndTouches)
{
    nControlTest::EnsureGui();
    QColor c(250, 100, 0, 20);
    // The step is added to each channel and stops at 255, so 250 + 10 gives 255. The alpha of 20
    // is replaced by full opacity.
    EXPECT_EQ(cUIUtility::GetPastel(c, 10), QColor(255, 110, 10, 255));
    QColor dark(5, 5, 5);
    // There is no such stop at the lower end: 5 - 10 is negative, and the colour comes back
    // invalid.
    EXPECT_FALSE(cUIUtility::GetPastel(dark, -10).isValid());

    QWidget parent;
    // A QPointer turns null when its object is destroyed, which tells deletion from mere removal
    // from the parent.
    QPointer<QWidget> a = new QWidget(&parent);
    // A plain QObject among the children shows that the helper is not limited to widgets.
    QPointer<QObject> b = new QObject(&parent);
    new QWidget(a);
    cUIUtility::DeleteAllChildren(&parent);
    EXPECT_TRUE(parent.children().isEmpty());
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());

    cLogCapture log;
    QObject top;
    top.setObjectName(QStringLiteral("Top"));
    // Parents are declared before their children, so the children are destroyed first. The other
    // way round, a parent would try to delete an object on the stack.
    QObject middle(&top);
    QObject leaf(&middle);
    QObject unnamedLeaf;
    cUIUtility::PrintObjectParentPath(&leaf);
    // The leaf and the middle have no name yet while the top has one, hence two errors.
    EXPECT_EQ(log.ErrorCount(QStringLiteral("Invalid Object Path: Empty object name in path")), 2);
    leaf.setObjectName(QStringLiteral("Leaf"));
    middle.setObjectName(QStringLiteral("Middle"));
    log.Clear();
    cUIUtility::PrintObjectParentPath(&leaf);
    // A null object is accepted without an error.
    cUIUtility::PrintObjectParentPath(nullptr);
    EXPECT_TRUE(log.Errors().isEmpty());

    // Real touch events caught on a widget, turned into mouse events.
    struct cTouchCatcher : QWidget
    {
        // The catcher owns the events made for it and frees them in its destructor, so they can
        // still be read after delivery.
        QList<QMouseEvent*> mMice;
        // Without this attribute Qt does not deliver touch events to the widget.
        cTouchCatcher() { setAttribute(Qt::WA_AcceptTouchEvents); }
        ~cTouchCatcher() override { qDeleteAll(mMice); }
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::TouchBegin || e->type() == QEvent::TouchUpdate || e->type() == QEvent::TouchEnd) {
                mMice << cUIUtility::SynthesiseMouseEvent(static_cast<QTouchEvent*>(e));
                // Qt sends the later updates and the end of a touch only to a widget that accepted
                // its beginning.
                e->accept();
                return true;
            }
            return QWidget::event(e);
        }
    } w;
    w.resize(60, 60);
    w.show();
    // The temporary sequence sends its event when it is destroyed at the end of the statement, so
    // each line delivers one event. The same point id 0 makes the three a single touch.
    QTest::touchEvent(&w, nControlTest::TouchScreen()).press(0, QPoint(10, 12), &w);
    QTest::touchEvent(&w, nControlTest::TouchScreen()).move(0, QPoint(20, 22), &w);
    QTest::touchEvent(&w, nControlTest::TouchScreen()).release(0, QPoint(30, 32), &w);
    // Stops here if one is missing, since the entries are indexed below.
    ASSERT_EQ(w.mMice.size(), 3);
    EXPECT_EQ(w.mMice[0]->type(), QEvent::MouseButtonPress);
    EXPECT_EQ(w.mMice[0]->button(), Qt::LeftButton);
    EXPECT_EQ(w.mMice[0]->localPos().toPoint(), QPoint(10, 12));
    EXPECT_EQ(w.mMice[1]->type(), QEvent::MouseMove);
    // As in a real drag, a move names no changing button, while buttons() still reports the left
    // one as held.
    EXPECT_EQ(w.mMice[1]->button(), Qt::NoButton);
    EXPECT_EQ(w.mMice[1]->buttons(), Qt::LeftButton);
    EXPECT_EQ(w.mMice[2]->type(), QEvent::MouseButtonRelease);
    EXPECT_EQ(w.mMice[2]->buttons(), Qt::NoButton);
    EXPECT_EQ(w.mMice[2]->localPos().toPoint(), QPoint(30, 32));

    // A cancelled touch has no matching mouse event, so the helper logs an error and returns null.
    // A caller must be ready for that.
    QTouchEvent cancel(QEvent::TouchCancel, nControlTest::TouchScreen());
    EXPECT_EQ(cUIUtility::SynthesiseMouseEvent(&cancel), nullptr);
    EXPECT_TRUE(log.HasError(QStringLiteral("Not a touch event")));
}

} // namespace
