#pragma once
// Pixel checks shared by the painter tests: colours with a small tolerance (antialiasing and
// premultiplied rounding), source-over blending to state what a layered pixel must be, and a
// place to leave each painted image as a PNG for a person to look at.
#include "QtGUIComponents/Widgets/FontManager.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace PainterChecks
{
using tPainter = QImage (*)(QSize, QString);

inline void InitFonts() { cFontManager::Init(1.0f); }

inline QString Describe(QColor c)
{
    return QStringLiteral("(%1,%2,%3,a%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

inline ::testing::AssertionResult Near(QColor actual, QColor expected, int tolerance = 3)
{
    bool const ok = std::abs(actual.red() - expected.red()) <= tolerance &&
                    std::abs(actual.green() - expected.green()) <= tolerance &&
                    std::abs(actual.blue() - expected.blue()) <= tolerance &&
                    std::abs(actual.alpha() - expected.alpha()) <= tolerance;
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << qPrintable(Describe(actual)) << ", expected "
                                         << qPrintable(Describe(expected));
}

// The pixel of image at (x, y), compared with expected.
inline ::testing::AssertionResult PixelIs(QImage const& image, int x, int y, QColor expected, int tolerance = 3)
{
    if (!image.valid(x, y))
        return ::testing::AssertionFailure() << "(" << x << "," << y << ") outside the image";
    ::testing::AssertionResult r = Near(image.pixelColor(x, y), expected, tolerance);
    if (!r)
        r << " at (" << x << "," << y << ")";
    return r;
}

inline QColor Rgba(unsigned int argb) { return QColor::fromRgba(argb); }

// src blended over dst (both not premultiplied).
inline QColor Over(QColor dst, QColor src)
{
    double const as = src.alphaF();
    double const ad = dst.alphaF();
    double const a = as + ad * (1 - as);
    if (a <= 0)
        return QColor(0, 0, 0, 0);
    auto channel = [&](double s, double d) { return (s * as + d * ad * (1 - as)) / a; };
    QColor out;
    out.setRgbF(channel(src.redF(), dst.redF()), channel(src.greenF(), dst.greenF()),
                channel(src.blueF(), dst.blueF()), a);
    return out;
}

inline bool FullyTransparent(QImage const& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// Leaves the image in painter-images/ under the test's working directory (the build tree).
inline void KeepForViewing(QImage const& image, QString name)
{
    if (image.isNull())
        return;
    QDir().mkpath(QStringLiteral("painter-images"));
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
    image.save(QStringLiteral("painter-images/%1.png").arg(name));
}

// An expected colour written either as a QColor or as an ARGB number (alpha included).
struct sExpected
{
    sExpected(QColor c) : colour(c) {}
    sExpected(QRgb argb) : colour(QColor::fromRgba(argb)) {}
    QColor colour;
};

struct sPixel
{
    int x;
    int y;
    sExpected colour;
    int tolerance;
};

// One painter call: the image must have the size asked for, be ARGB32 and show the pixels.
struct sCase
{
    char const* name;
    tPainter painter;
    char const* style;
    QSize size;
    std::vector<sPixel> pixels;
};

// Runs each case and leaves its image for viewing.
inline void CheckCases(std::vector<sCase> const& cases)
{
    for (sCase const& c : cases)
    {
        SCOPED_TRACE(c.name);
        QImage const image = c.painter(c.size, QString::fromLatin1(c.style));
        ASSERT_EQ(image.size(), c.size);
        EXPECT_EQ(image.format(), QImage::Format_ARGB32);
        for (sPixel const& p : c.pixels)
            EXPECT_TRUE(PixelIs(image, p.x, p.y, p.colour.colour, p.tolerance));
        KeepForViewing(image, QString::fromLatin1(c.name));
    }
}
} // namespace PainterChecks
