// Drawing utility: rectangle helpers, rounded outlines with two radii, corner arcs, the
// eyebrow arc and the colour transforms the painters rely on.
#include "QtGUIComponents/Widgets/DrawingUtility.h"

#include "LogCapture.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainterPath>
#include <gtest/gtest.h>

namespace test_drawing_utility {

namespace
{
// Each axis gets its own check, so a failure names the coordinate that is off. The 1e-6 margin
// absorbs rounding in computed arc points.
void ExpectNear(QPointF a, QPointF b)
{
    EXPECT_NEAR(a.x(), b.x(), 1e-6);
    EXPECT_NEAR(a.y(), b.y(), 1e-6);
}
}

TEST(DrawingUtility, RectHelpers)
{
    QRect r(10, 20, 30, 40);
    cDrawingUtility::ShrinkRect(r, 3);
    // This QRect constructor takes an inclusive bottom-right corner: 30 wide from 10 ends at 39,
    // and 39 - 3 = 36; 40 high from 20 ends at 59, and 59 - 3 = 56.
    EXPECT_EQ(r, QRect(QPoint(13, 23), QPoint(36, 56)));
    EXPECT_EQ(cDrawingUtility::ShrunkRect(QRect(0, 0, 10, 10), 2), QRect(2, 2, 6, 6));
    // Nothing clamps a shrink beyond half the size.
    EXPECT_EQ(cDrawingUtility::ShrunkRectF(QRectF(0, 0, 4, 10), 3), QRectF(3, 3, -2, 4));

    QRectF f(0, 0, 10, 4);
    // The floating-point form keeps halves: (21 - 10) / 2 = 5.5 and (9 - 4) / 2 = 2.5 are added to
    // the outer corner. The integer form below drops them, giving 105 and 52.
    cDrawingUtility::CentreRectInRect(f, QRectF(100, 50, 21, 9));
    EXPECT_EQ(f, QRectF(105.5, 52.5, 10, 4));
    QRect i(0, 0, 10, 4);
    cDrawingUtility::CentreRectInRect(i, QRect(100, 50, 21, 9));
    EXPECT_EQ(i, QRect(105, 52, 10, 4));
    QRect big(0, 0, 13, 4);  // larger than outer: the halving truncates towards zero
    // (10 - 13) / 2 gives -1 here; rounding down would give -2 and move the rectangle one pixel
    // further left.
    cDrawingUtility::CentreRectInRect(big, QRect(0, 0, 10, 4));
    EXPECT_EQ(big.topLeft(), QPoint(-1, 0));
}

TEST(DrawingUtility, QuarterEllipsesEndWhereTheTableSays)
{
    // Every case starts at (10, 20) with radius 5, so the end lies 5 away on both axes, with y
    // growing downwards. Clockwise through the top-left sector runs from the leftmost point up to
    // the crown, (15, 15); anti-clockwise starts at the crown and drops to (5, 25).
    struct
    {
        eEllipseSector mSector;
        QPointF mClockwiseEnd;
        QPointF mAntiClockwiseEnd;
    } const cases[] = {
        {eEllipseTopLeft, {15, 15}, {5, 25}},
        {eEllipseTopRight, {15, 25}, {5, 15}},
        {eEllipseBottomRight, {5, 25}, {15, 15}},
        {eEllipseBottomLeft, {5, 15}, {15, 25}},
    };
    for (auto const& c : cases)
    {
        QPainterPath cw(QPointF(10, 20));
        cDrawingUtility::DrawClockwiseQuarterEllipse(cw, c.mSector, 5);
        ExpectNear(cw.currentPosition(), c.mClockwiseEnd);
        QPainterPath acw(QPointF(10, 20));
        cDrawingUtility::DrawAntiClockwiseQuarterEllipse(acw, c.mSector, 5);
        ExpectNear(acw.currentPosition(), c.mAntiClockwiseEnd);
    }
    // The capture has to exist before the call below, whose error it is meant to catch.
    cLogCapture log;
    QPainterPath p(QPointF(1, 1));
    int const before = p.elementCount();
    cDrawingUtility::DrawClockwiseQuarterEllipse(p, static_cast<eEllipseSector>(4), 5);
    EXPECT_EQ(p.elementCount(), before);
    EXPECT_TRUE(log.HasError("Unhandled enum value"));
}

TEST(DrawingUtility, RoundedRectWithTwoRadii)
{
    QRectF const rect(0, 0, 40, 20);
    // All corners radius A: the same area as Qt's rounded rectangle, starting on the top edge.
    QPainterPath ours;
    cDrawingUtility::DrawMajorMinorRoundedRect(ours, rect, 4, 8, false, false, false, false);
    QPainterPath qt;
    qt.addRoundedRect(rect, 4, 4);
    ExpectNear(ours.elementAt(0), QPointF(4, 0));
    // The first two points straddle the corner arc centred on (4, 4): (0.5, 0.5) is about 4.95
    // away, outside radius 4, while (1.5, 1.5) is about 3.54 away, inside.
    for (QPointF p : {QPointF(0.5, 0.5), QPointF(1.5, 1.5), QPointF(20, 10), QPointF(39.5, 19.5), QPointF(2, 10)})
        EXPECT_EQ(ours.contains(p), qt.contains(p)) << p.x() << "," << p.y();
    // Clockwise on screen from the top edge: the second point lies to the right of the first.
    EXPECT_GT(ours.elementAt(1).x, ours.elementAt(0).x);

    // Top-right takes radius B; the eight-flag form squares the bottom-left corner.
    QPainterPath mixed;
    cDrawingUtility::DrawMajorMinorRoundedRect(mixed, rect, 2, 8, true, true, true, false, false, true, false, false);
    // The point tells the two radii apart: it is about 9.2 from the centre (32, 8) of an 8-pixel
    // corner, so outside, but only 0.7 from the centre (38, 2) of a 2-pixel one.
    EXPECT_FALSE(mixed.contains(QPointF(38.5, 1.5)));  // cut by the 8-pixel corner
    // A 2-pixel corner would exclude this point, which is about 2.4 from its centre (2, 18).
    EXPECT_TRUE(mixed.contains(QPointF(0.3, 19.7)));   // square corner
    EXPECT_FALSE(mixed.contains(QPointF(0.3, 0.3)));   // 2-pixel corner
}

TEST(DrawingUtility, EyeBrowArcSpansTheWidthLessEightEachSide)
{
    QPainterPath path;
    double const angle = cDrawingUtility::PI / 2;
    cDrawingUtility::DrawEyeBrowOutline(path, QSize(100, 40), angle, 2.0);
    // boundingRect measures the curve itself, not its control points, so its top is the crown of
    // the arc.
    QRectF const bounds = path.boundingRect();
    EXPECT_NEAR(bounds.left(), 8, 0.01);
    EXPECT_NEAR(bounds.right(), 92, 0.01);
    EXPECT_NEAR(bounds.top(), 6, 0.01);  // 4 + top at the crown of the circle
    // A zero angle has no circle: nothing is added (and nothing divides by zero).
    QPainterPath none;
    cDrawingUtility::DrawEyeBrowOutline(none, QSize(100, 40), 0.0, 0.0);
    EXPECT_TRUE(none.isEmpty());
}

TEST(DrawingUtility, ColourTransformsAndAlpha)
{
    // Hue wraps around the circle, while the other three components clamp to 0..255: 0 - 10
    // becomes 350 and 370 becomes 10, but saturation 250 + 20 stops at 255 and value 100 - 200
    // stops at 0.
    struct
    {
        QColor mIn;
        int mDh, mDs, mDv, mDa;
        int mHue, mSat, mVal, mAlpha;
    } const cases[] = {
        {QColor(255, 0, 0), -10, 0, 0, 0, 350, 255, 255, 255},
        {QColor(255, 0, 0), 370, 0, 0, 0, 10, 255, 255, 255},
        {QColor::fromHsv(100, 250, 100), 0, 20, -200, -300, 100, 255, 0, 0},
        {QColor(128, 128, 128), 0, 0, 0, 0, 359, 0, 128, 255},  // achromatic: hue -1 wraps
    };
    for (auto const& c : cases)
    {
        QColor const out = cDrawingUtility::TransformColour(c.mIn, c.mDh, c.mDs, c.mDv, c.mDa);
        // The third case expects hue 100 and saturation 255 at value 0, so the result has to stay
        // in HSV form; a trip through RGB black would lose both.
        EXPECT_EQ(out.hsvHue(), c.mHue);
        EXPECT_EQ(out.hsvSaturation(), c.mSat);
        EXPECT_EQ(out.value(), c.mVal);
        EXPECT_EQ(out.alpha(), c.mAlpha);
    }

    QImage image(2, 1, QImage::Format_ARGB32);
    // Fully transparent but with colour in it: the call must neither raise its alpha to 128 nor
    // touch the colour.
    image.setPixel(0, 0, qRgba(10, 20, 30, 0));
    image.setPixel(1, 0, qRgba(0, 255, 0, 255));
    cDrawingUtility::ApplyAlpha(image, 128);
    EXPECT_EQ(image.pixel(0, 0), qRgba(10, 20, 30, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgba(0, 255, 0, 128));

    // A premultiplied image keeps its colours and stays a valid premultiplied image.
    QImage premultiplied(1, 1, QImage::Format_ARGB32_Premultiplied);
    premultiplied.fill(QColor(0, 200, 0));
    cDrawingUtility::ApplyAlpha(premultiplied, 100);
    EXPECT_EQ(premultiplied.format(), QImage::Format_ARGB32_Premultiplied);
    QColor const kept = premultiplied.pixelColor(0, 0);
    EXPECT_EQ(kept.alpha(), 100);
    // The stored green is about 200 * 100 / 255 = 78, and pixelColor divides the alpha out again,
    // so rounding can shift the result slightly.
    EXPECT_NEAR(kept.green(), 200, 3);
    // Reads the raw stored word, because a premultiplied component may not exceed its alpha, here
    // 100.
    EXPECT_LE(qGreen(reinterpret_cast<QRgb const*>(premultiplied.constScanLine(0))[0]), 100);
}

TEST(DrawingUtility, PaintingConventionsAndInstance)
{
    QImage const image = cDrawingUtility::CreateTransparentImage(QSize(7, 3));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(image.size(), QSize(7, 3));
    // A new QImage holds uninitialised pixels, so a zero here depends on the helper clearing them.
    EXPECT_EQ(image.pixel(3, 1), 0u);
    EXPECT_TRUE(cDrawingUtility::CreateTransparentImage(QSize(-1, -1)).isNull());

    QPixmap pixmap(10, 4);
    pixmap.fill(Qt::red);
    cDrawingUtility::RotateByDegrees(pixmap, 90);
    EXPECT_EQ(pixmap.size(), QSize(4, 10));

    // An SVG rendered at a size fills that size.
    QByteArray const svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                           "<rect width='10' height='10' fill='#0000ff'/></svg>";
    // The process id keeps test processes running at the same time from sharing a file.
    QString const file = QStringLiteral("/tmp/zrx_drawing_utility_%1.svg").arg(QCoreApplication::applicationPid());
    {
        // The inner scope closes the file, which flushes the SVG to disk before it is loaded
        // below.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(svg);
    }
    QImage const rendered = cDrawingUtility::LoadSvgAtSize(file, QSize(30, 20));
    QFile::remove(file);
    EXPECT_EQ(rendered.size(), QSize(30, 20));
    // This pixel lies outside the SVG's own 10 x 10 area, so it is blue only if the drawing was
    // scaled up.
    EXPECT_EQ(rendered.pixel(15, 10), qRgb(0, 0, 255));

    // The global pointer is shared by the whole process, so it is put back before the local
    // utility is destroyed; otherwise it would be left pointing at a dead object.
    cDrawingUtility* const saved = gDrawingUtility;
    gDrawingUtility = nullptr;
    {
        cLogCapture log;
        EXPECT_EQ(cDrawingUtility::Instance(), nullptr);
        EXPECT_TRUE(log.HasError("gDrawingUtility is NULL"));
    }
    cDrawingUtility utility;
    gDrawingUtility = &utility;
    EXPECT_EQ(cDrawingUtility::Instance(), &utility);
    gDrawingUtility = saved;
}

TEST(ScreenScaling, DefaultsAndFontFactor)
{
    // These defaults hold only while nothing earlier in the process has called the setters.
    EXPECT_EQ(cScreenScaling::GetScalingFactor(), 1.0);
    EXPECT_EQ(cScreenScaling::GetQMLFontScalingFactor(), 1.0);
    EXPECT_EQ(cScreenScaling::GetPixelDenisty(), 1.0);
    EXPECT_EQ(cScreenScaling::GetPlatformDpiFontScale(), 1.0);
    double const ratio = qGuiApp->devicePixelRatio();
    cScreenScaling::SetScalingFactor(2.0);
    // Once a scaling factor is set, the font factor also includes the device pixel ratio: a ratio
    // of 1.5 would give 3.0.
    EXPECT_EQ(cScreenScaling::GetQMLFontScalingFactor(), ratio * 2.0);
    cScreenScaling::SetScalingFactor(1.0);
    cScreenScaling::SetPixelDensity(1.5);
    EXPECT_EQ(cScreenScaling::GetPixelDenisty(), 1.5);
    // The factors outlive the test, so both setters are called again with 1.0 for the tests that
    // follow.
    cScreenScaling::SetPixelDensity(1.0);
}

}  // namespace test_drawing_utility
