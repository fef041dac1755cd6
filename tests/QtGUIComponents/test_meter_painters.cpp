// Meter painters and scales: band positions, colours and marks at key pixels.
#include "QtGUIComponents/BasicGraphicsFactory.h"

#include "LogCapture.h"
#include "PainterChecks.h"

#include <gtest/gtest.h>

namespace test_meter_painters {

using namespace PainterChecks;
using GF = cBasicGraphicsFactory;

namespace
{
// -42 dB to +18 dB on the meter's own scale.
QString const kRange = QStringLiteral(" Min:**-10752** Max:**4608**");

QColor const kRed(255, 0, 0);
QColor const kYellow(255, 255, 0);
QColor const kGreen(0, 255, 0);
QColor const kShade(0, 0, 0, 128);
QColor const kClear(0, 0, 0, 0);

int Alpha(QImage const& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

class MeterPainters : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InitFonts(); }
};
}

TEST_F(MeterPainters, BorderedBackgroundIsABlackRoundedPanel)
{
    QImage const image = GF::MeterBorderedBackground::GetPixmap(QSize(10, 40), QStringLiteral(" LEFT"));
    ASSERT_EQ(image.size(), QSize(10, 40));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_TRUE(PixelIs(image, 5, 20, QColor(0, 0, 0)));
    EXPECT_TRUE(PixelIs(image, 0, 20, QColor(0, 0, 0)));
    EXPECT_LT(Alpha(image, 0, 0), 255);  // rounded corner
}

TEST_F(MeterPainters, DefaultGradientBandsFollowTheRange)
{
    // 8 x 100 from -42 to +18 dB: red above 14 dB (stops 0.02 / 0.12), yellow down to 3 dB
    // (0.25), green from 0.35 down.
    QImage const image = GF::MeterGradient::GetPixmap(QSize(8, 100), QStringLiteral("METER_STYLE_DEFAULT") + kRange);
    ASSERT_EQ(image.size(), QSize(8, 100));
    EXPECT_TRUE(PixelIs(image, 4, 1, kRed, 12));
    EXPECT_TRUE(PixelIs(image, 4, 18, kYellow, 3));
    EXPECT_TRUE(PixelIs(image, 4, 23, kYellow, 3));
    EXPECT_TRUE(PixelIs(image, 4, 40, kGreen, 3));
    EXPECT_TRUE(PixelIs(image, 4, 95, kGreen, 3));
    // Half-way through the red-to-yellow blend and the yellow-to-green blend.
    QColor const orange = image.pixelColor(4, 7);
    EXPECT_GT(orange.green(), 60);
    EXPECT_LT(orange.green(), 200);
    QColor const lime = image.pixelColor(4, 30);
    EXPECT_GT(lime.red(), 60);
    EXPECT_LT(lime.red(), 200);
    // The outline reaches beyond the edges: the side columns show the colours.
    EXPECT_TRUE(PixelIs(image, 0, 60, kGreen, 3));
    // Only the rounded corners show the black outline.
    EXPECT_LT(image.pixelColor(0, 0).red(), 200);
    EXPECT_GT(image.pixelColor(4, 0).red(), 200);

    // Inactive: every stop at alpha 60 over the black fill, inactive grey in the corners.
    QImage const dim = GF::MeterGradient::GetPixmap(QSize(8, 100), QStringLiteral("METER_STYLE_DEFAULT") + kRange +
                                                                      QStringLiteral("_INACTIVE"));
    EXPECT_TRUE(PixelIs(dim, 4, 60, QColor(0, 60, 0), 3));
    EXPECT_EQ(Alpha(dim, 0, 0), 255);
}

TEST_F(MeterPainters, GradientStylesTakeTheirOwnColours)
{
    struct
    {
        char const* mStyle;
        QColor mTop;
        QColor mBottom;
    } const cases[] = {
        {"GR_METER", QColor(0xB4, 0, 0), QColor(0xFF, 0, 0)},
        {"HISTOGRAM", QColor(0xB4, 0, 0), QColor(0xFF, 0, 0)},
        {"GREY_METER", QColor(0x5A, 0x5A, 0x5A), QColor(0x78, 0x78, 0x78)},
        {"GREY_HISTOGRAM", QColor(0x5A, 0x5A, 0x5A), QColor(0x78, 0x78, 0x78)},
        {"PEAK_HOLD_METER", QColor(0xFF, 0xBE, 0x96), QColor(0xFF, 0xFF, 0x14)},
        // Not taken for PEAK_HOLD_METER: the test is on the start of the style.
        {"PEAK_HOLD_PEAK_BAND_METER", QColor(0xFF, 0x50, 0x50), QColor(0xFF, 0x64, 0x50)},
        {"TINY_GR_METER", QColor(0xB4, 0, 0), QColor(0xFF, 0, 0)},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.mStyle);
        QImage const image = GF::MeterGradient::GetPixmap(QSize(6, 200), QLatin1String(c.mStyle) + kRange);
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(PixelIs(image, 3, 1, c.mTop, 4));
        EXPECT_TRUE(PixelIs(image, 3, 198, c.mBottom, 4));
    }
}

TEST_F(MeterPainters, FlatAndThreeBandColumns)
{
    QImage const green = GF::MeterGradient::GetPixmap(QSize(5, 30), QStringLiteral("SQUARE_GREEN_METER") + kRange);
    QImage const red = GF::MeterGradient::GetPixmap(QSize(5, 30), QStringLiteral("SQUARE_RED_METER INACTIVE"));
    for (QPoint p : {QPoint(0, 0), QPoint(4, 29), QPoint(2, 15)})
    {
        EXPECT_TRUE(PixelIs(green, p.x(), p.y(), kGreen, 0));
        EXPECT_TRUE(PixelIs(red, p.x(), p.y(), QColor(0x70, 0, 0), 0));
    }

    // 8 x 98: red 6 rows, yellow from 6 to 24, green from 24 down; hard edges.
    QImage const bands =
        GF::MeterGradient::GetPixmap(QSize(8, 98), QStringLiteral("SQUARE_THREE_COLOUR_METER") + kRange);
    EXPECT_TRUE(PixelIs(bands, 0, 5, kRed, 0));
    EXPECT_TRUE(PixelIs(bands, 7, 6, kYellow, 0));
    EXPECT_TRUE(PixelIs(bands, 0, 23, kYellow, 0));
    EXPECT_TRUE(PixelIs(bands, 7, 24, kGreen, 0));
    EXPECT_TRUE(PixelIs(bands, 3, 97, kGreen, 0));
    QImage const dim = GF::ThreeColourMeter::GetPixmap(QSize(8, 98), QStringLiteral("INACTIVE") + kRange);
    EXPECT_TRUE(PixelIs(dim, 0, 10, QColor(0x6F, 0x70, 0), 0));

    // A top below 14 dB has no red band.
    QImage const low =
        GF::MeterGradient::GetPixmap(QSize(8, 98), QStringLiteral("SQUARE_THREE_COLOUR_METER Min:**-10752** Max:**2560**"));
    EXPECT_TRUE(PixelIs(low, 3, 0, kYellow, 0));
}

TEST_F(MeterPainters, EmptyRangeDrawsTheBottomColourAndNoMarks)
{
    // Equal minimum and maximum, or no range at all: no division by zero, the bottom colour
    // throughout and no marks.
    for (QString const& range : {QStringLiteral(" Min:**768** Max:**768**"), QString()})
    {
        SCOPED_TRACE(range.toStdString());
        QImage const gradient = GF::MeterGradient::GetPixmap(QSize(8, 50), QStringLiteral("METER_STYLE_DEFAULT") + range);
        EXPECT_TRUE(PixelIs(gradient, 4, 2, kGreen, 0));
        EXPECT_TRUE(PixelIs(gradient, 4, 48, kGreen, 0));
        QImage const bands =
            GF::MeterGradient::GetPixmap(QSize(8, 50), QStringLiteral("SQUARE_THREE_COLOUR_METER") + range);
        EXPECT_TRUE(PixelIs(bands, 4, 0, kGreen, 0));
        EXPECT_TRUE(PixelIs(bands, 4, 49, kGreen, 0));
        for (char const* style : {"METER_STYLE_DEFAULT", "METER_STYLE_DEFAULT NUMERICAL_SCALE",
                                  "HISTOGRAM NUMERICAL_SCALE"})
        {
            QImage const scale = GF::GetMeterScale(QSize(40, 50), QLatin1String(style) + range);
            ASSERT_EQ(scale.size(), QSize(40, 50));
            EXPECT_TRUE(FullyTransparent(scale)) << style;
        }
        QImage const separate = GF::SeparateMeterScale::GetPixmap(QSize(30, 50), QStringLiteral("METER_SCALE") + range);
        ASSERT_EQ(separate.size(), QSize(30, 50));
        EXPECT_TRUE(FullyTransparent(separate));
    }
}

TEST_F(MeterPainters, UnrecognisedStylesAreReported)
{
    cLogCapture log;
    EXPECT_TRUE(GF::MeterGradient::GetPixmap(QSize(8, 50), QStringLiteral("BUTTON") + kRange).isNull());
    EXPECT_TRUE(log.HasError("cBasicGraphicsFactory: trying to get a meter gradient for a non meter-type widget! BUTTON"));
    EXPECT_TRUE(GF::GetMeterScale(QSize(8, 50), QStringLiteral("PEAK_HOLD_METER NUMERICAL_SCALE") + kRange).isNull());
    EXPECT_TRUE(log.HasError("cBasicGraphicsFactory: trying to get a meter scale for an unrecognised/non meter-type "
                             "widget! PEAK_HOLD_METER NUMERICAL_SCALE"));
    // The scaled meter then shows its scale alone.
    QImage const scaleOnly = GF::ScaledMeter::GetPixmap(QSize(8, 100), QStringLiteral("BUTTON") + kRange);
    EXPECT_EQ(Alpha(scaleOnly, 3, 50), 0);
    EXPECT_EQ(Alpha(scaleOnly, 3, 29), 128);
}

TEST_F(MeterPainters, LineScaleMarks)
{
    QImage const scale = GF::GetMeterScale(QSize(8, 100), QStringLiteral("METER_STYLE_DEFAULT") + kRange);
    ASSERT_EQ(scale.size(), QSize(8, 100));
    // Zero frame at y0 = 30: rows 29 and 31 full, row 30 open from x = 1 to 6.
    EXPECT_TRUE(PixelIs(scale, 3, 29, kShade, 1));
    EXPECT_TRUE(PixelIs(scale, 3, 31, kShade, 1));
    EXPECT_TRUE(PixelIs(scale, 0, 30, kShade, 1));
    EXPECT_TRUE(PixelIs(scale, 7, 30, kShade, 1));
    EXPECT_TRUE(PixelIs(scale, 3, 30, kClear, 0));
    // +10, -10, -20, -40 dB; -60 dB lies below the range.
    for (int row : {13, 47, 63, 97})
        EXPECT_TRUE(PixelIs(scale, 4, row, kShade, 1)) << row;
    for (int row : {12, 14, 46, 48, 64, 96, 98, 3})
        EXPECT_TRUE(PixelIs(scale, 4, row, kClear, 0)) << row;
}

TEST_F(MeterPainters, NumericalScales)
{
    QString const numerical = QStringLiteral(" NUMERICAL_SCALE") + kRange;
    // Narrower than 7: the zero frame but no numbers.
    QImage const narrow = GF::GetMeterScale(QSize(6, 100), QStringLiteral("METER_STYLE_DEFAULT") + numerical);
    EXPECT_TRUE(PixelIs(narrow, 3, 29, kShade, 1));
    for (int row : {12, 13, 15, 46})
        EXPECT_EQ(Alpha(narrow, 0, row), 0) << row;

    // A number hangs below its mark: line on row Y - 1, band from Y + 1 (Y = 13 for +10 dB).
    QImage const wide = GF::GetMeterScale(QSize(30, 100), QStringLiteral("METER_STYLE_DEFAULT") + numerical);
    EXPECT_TRUE(PixelIs(wide, 0, 12, kShade, 1));
    EXPECT_TRUE(PixelIs(wide, 0, 13, kClear, 0));
    EXPECT_TRUE(PixelIs(wide, 0, 14, kShade, 1));
    // The digits are see-through holes in the band.
    int holes = 0;
    for (int x = 8; x < 22; ++x)
        for (int y = 15; y < 24; ++y)
            holes += Alpha(wide, x, y) < 64 ? 1 : 0;
    EXPECT_GT(holes, 5);

    // Gain reduction: the number stands above its mark (Y = 100 - 87 - 1 = 12, line on row 13).
    QImage const inverted = GF::GetMeterScale(QSize(30, 100), QStringLiteral("GR_METER") + numerical);
    EXPECT_TRUE(PixelIs(inverted, 0, 13, kShade, 1));
    EXPECT_TRUE(PixelIs(inverted, 0, 12, kClear, 0));
    EXPECT_TRUE(PixelIs(inverted, 0, 11, kShade, 1));
    EXPECT_TRUE(PixelIs(inverted, 0, 14, kClear, 0));

    // Histogram numbers (also for GREY_HISTOGRAM): a line from x = 16 to W - 17 at -10 dB
    // (row 100 - 53 = 47) with the label at both ends.
    for (char const* style : {"HISTOGRAM", "GREY_HISTOGRAM"})
    {
        QImage const histogram = GF::GetMeterScale(QSize(60, 100), QLatin1String(style) + numerical);
        EXPECT_TRUE(PixelIs(histogram, 16, 47, kShade, 1)) << style;
        EXPECT_TRUE(PixelIs(histogram, 43, 47, kShade, 1)) << style;
        EXPECT_TRUE(PixelIs(histogram, 30, 46, kClear, 0)) << style;
        EXPECT_TRUE(PixelIs(histogram, 30, 48, kClear, 0)) << style;
        // The labels stand across the line at both ends.
        int left = 0;
        int right = 0;
        for (int y = 40; y < 55; ++y)
        {
            for (int x = 2; x < 14; ++x)
                left += Alpha(histogram, x, y) > 64 ? 1 : 0;
            for (int x = 46; x < 58; ++x)
                right += Alpha(histogram, x, y) > 64 ? 1 : 0;
        }
        EXPECT_GT(left, 10) << style;
        EXPECT_GT(right, 10) << style;
        EXPECT_TRUE(PixelIs(histogram, 30, 63, kShade, 1)) << style;  // -20 dB
    }
}

TEST_F(MeterPainters, StereoHalvesLoseTheirInnerColumn)
{
    QSize const half(8, 100);
    QSize const mono(9, 100);
    QString const style = QStringLiteral("METER_STEREO_STYLE_DEFAULT") + kRange;
    struct
    {
        QImage mMono;
        QImage mLeft;
        QImage mRight;
    } const pairs[] = {
        {GF::MeterGradient::GetPixmap(mono, style), GF::StereoMeterGradient::GetPixmap(half, style),
         GF::StereoMeterGradient::GetPixmap(half, style + QStringLiteral(" RIGHT "))},
        {GF::MeterBorderedBackground::GetPixmap(mono, style), GF::StereoMeterBorderedBackground::GetPixmap(half, style),
         GF::StereoMeterBorderedBackground::GetPixmap(half, style + QStringLiteral(" RIGHT "))},
    };
    for (auto const& p : pairs)
    {
        ASSERT_EQ(p.mLeft.size(), half);
        ASSERT_EQ(p.mRight.size(), half);
        for (int y : {0, 1, 50, 99})
            for (int x = 0; x < 8; ++x)
            {
                EXPECT_TRUE(Near(p.mLeft.pixelColor(x, y), p.mMono.pixelColor(x, y), 2)) << x << "," << y;
                EXPECT_TRUE(Near(p.mRight.pixelColor(x, y), p.mMono.pixelColor(x + 1, y), 2)) << x << "," << y;
            }
    }
    // The stereo scale spreads one mono scale of twice the width over the pair.
    QString const numerical = QStringLiteral("METER_STEREO_STYLE_DEFAULT NUMERICAL_SCALE") + kRange;
    QImage const wide = GF::GetMeterScale(QSize(16, 100), numerical);
    QImage const left = GF::GetStereoMeterScale(half, numerical);
    QImage const right = GF::GetStereoMeterScale(half, numerical + QStringLiteral(" RIGHT "));
    for (int y = 10; y < 30; ++y)
        for (int x = 0; x < 8; ++x)
        {
            EXPECT_TRUE(Near(left.pixelColor(x, y), wide.pixelColor(x, y), 2));
            EXPECT_TRUE(Near(right.pixelColor(x, y), wide.pixelColor(x + 8, y), 2));
        }
}

TEST_F(MeterPainters, ScaledMeterLaysTheScaleOverTheColumn)
{
    QString const style = QStringLiteral("METER_STYLE_DEFAULT") + kRange;
    QImage const meter = GF::ScaledMeter::GetPixmap(QSize(8, 100), style);
    QImage const column = GF::MeterGradient::GetPixmap(QSize(8, 100), style);
    EXPECT_TRUE(PixelIs(meter, 3, 29, Over(column.pixelColor(3, 29), kShade), 3));
    EXPECT_TRUE(PixelIs(meter, 3, 30, column.pixelColor(3, 30), 1));
    QImage const stereo = GF::ScaledStereoMeter::GetPixmap(QSize(8, 100), QStringLiteral("METER_STEREO_STYLE_DEFAULT") + kRange);
    EXPECT_TRUE(PixelIs(stereo, 3, 29, Over(column.pixelColor(3, 29), kShade), 3));
}

TEST_F(MeterPainters, SeparateScaleLabelsStandFiveAboveTheirLevel)
{
    // 80 x 200 from -42 to +18 dB: 0 dB at height 140, label box from row 200 - 5 - 140 = 55.
    auto whiteRows = [](QImage const& image, int x0, int x1) {
        QVector<int> rows;
        for (int y = 0; y < image.height(); ++y)
            for (int x = x0; x < x1; ++x)
                if (image.pixelColor(x, y).alpha() > 128 && image.pixelColor(x, y).red() > 200)
                {
                    rows << y;
                    break;
                }
        return rows;
    };
    QImage const scale = GF::SeparateMeterScale::GetPixmap(QSize(80, 200), QStringLiteral("METER_SCALE") + kRange);
    ASSERT_EQ(scale.size(), QSize(80, 200));
    QVector<int> const rows = whiteRows(scale, 0, 80);
    ASSERT_FALSE(rows.isEmpty());
    // Labels at +10 (box from row 21), 0 (55), -10 (88), -20 (121); nothing far from them.
    for (int y : rows)
    {
        bool near = false;
        for (int top : {21, 55, 88, 121})
            near = near || (y >= top && y < top + 22);
        EXPECT_TRUE(near) << "white at row " << y;
    }
    EXPECT_TRUE(rows.contains(60) || rows.contains(61) || rows.contains(62));
    // Left-aligned by default, right-aligned for a scale left of its meter.
    EXPECT_FALSE(whiteRows(scale, 0, 10).isEmpty());
    EXPECT_TRUE(whiteRows(scale, 60, 80).isEmpty());
    QImage const leftScale =
        GF::SeparateMeterScale::GetPixmap(QSize(80, 200), QStringLiteral("METER_SCALE LEFT") + kRange);
    EXPECT_TRUE(whiteRows(leftScale, 0, 10).isEmpty());
    EXPECT_FALSE(whiteRows(leftScale, 70, 80).isEmpty());
}

}  // namespace test_meter_painters
