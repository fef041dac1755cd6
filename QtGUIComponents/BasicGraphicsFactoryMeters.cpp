// Meter painters: bordered backgrounds, colour columns (gradient and hard bands, mono and one
// half of a stereo pair), the dB scale overlays and the free-standing scale column.
#include "QtGUIComponents/BasicGraphicsFactory.h"
#include "QtGUIComponents/BasicGraphicsFactoryPainterSupport.h"

#include "QtGUIComponents/Widgets/DrawingUtility.h"
#include "QtGUIComponents/Widgets/FontManager.h"
#include "TWNet/Core/Trace.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace
{
// A font with its metrics: ascent, descent and height = ascent + descent + 1. The font
// manager fills its metrics caches at start-up; an entry still without them is measured here,
// into this copy, so that painters never write into the shared table.
struct sFontMetricsEntry
{
    explicit sFontMetricsEntry(cFontManager::sScaledFont const& scaled)
        : mFont(scaled.mFont)
        , mAscent(scaled.mAscent)
        , mDescent(scaled.mDescent)
        , mHeight(scaled.mHeight)
    {
        // The shared entry stays marked as unmeasured, so each new copy of such an entry measures
        // again. An ascent of 12 and a descent of 3 give a height of 16.
        if (!scaled.mMetricsValid)
        {
            QFontMetrics const metrics(mFont);
            mAscent = metrics.ascent();
            mDescent = metrics.descent();
            mHeight = mAscent + mDescent + 1;
        }
    }
    int TextWidth(QString const& text) const { return QFontMetrics(mFont).horizontalAdvance(text); }
    QFont mFont;
    int mAscent = 0;
    int mDescent = 0;
    int mHeight = 0;
};

namespace MeterFonts
{
// The overlay numbers: scaled entry 3 (Arial 9 points bold at scale 1.0).
sFontMetricsEntry ScaleNumberFont()
{
    return sFontMetricsEntry(cFontManager::Instance()->mScaledFonts[3]);
}
// The free-standing scale: the second text style's font (Arial 14 points at scale 1.0).
QFont SeparateScaleFont()
{
    return cFontManager::Instance()->mStyledFont2.mFont.mFont;
}
}

QColor const kTransparent(0, 0, 0, 0);
QColor const kBlack(0, 0, 0);
// Lies beneath inactive columns in both the mono and the stereo painter, so their corners match.
QColor const kInactiveGrey(0x5A, 0x5A, 0x5A);

// Levels in 1/256 dB on the meter's own scale.
constexpr int kRedLevel = 3584;    // 14 dB
constexpr int kYellowLevel = 768;  // 3 dB

// The meter's range: the text between the first and second "**" is its bottom, between the
// third and fourth its top; text that is no number reads as 0.
struct sMeterRange
{
    // Sixteen signed bits at 256 units per dB reach from -128 dB to just under 128 dB.
    qint16 mMin = 0;
    qint16 mMax = 0;
    // Also true when the style carries no range at all, since both ends then read 0. Callers test
    // this before PixelsPerUnit, which would otherwise divide by zero.
    bool Empty() const { return mMin == mMax; }
};

sMeterRange ReadRange(QString const& style)
{
    sMeterRange range;
    // "METER_STYLE_DEFAULT**-15360**x**5120**" gives a range from -60 dB to 20 dB, the range used
    // in the examples below. toInt takes whole numbers only, so "1.5" also reads as 0.
    range.mMin = static_cast<qint16>(style.section(QStringLiteral("**"), 1, 1).toInt());
    range.mMax = static_cast<qint16>(style.section(QStringLiteral("**"), 3, 3).toInt());
    return range;
}

// Pixels per level unit; only called for a non-empty range.
float PixelsPerUnit(int height, sMeterRange const& range)
{
    // The subtraction is done in int, so a wide range cannot overflow 16 bits. A height of 200
    // over 20480 units gives 0.009765625 pixels per unit.
    return static_cast<float>(height) / static_cast<float>(range.mMax - range.mMin);
}

// Height in pixels above the bottom of a level given in level units.
int PixelHeight(int level, sMeterRange const& range, float k)
{
    // Rounds to the nearest pixel: in the example range level 0 lies 15360 units above the bottom,
    // which is 150 pixels. Levels below the bottom come out negative.
    return static_cast<int>(roundf(static_cast<float>(level - range.mMin) * k));
}

// Height above the bottom of a level given in dB (truncated to 16 bits as the marks use it).
unsigned short ScalePos(int db, sMeterRange const& range, float k)
{
    // A negative height wraps here, -5 becoming 65531. Callers must either check the range first
    // or use the result so that such a mark lands outside the image.
    return static_cast<unsigned short>(PixelHeight(db * 256, range, k));
}

// Matching only at the start keeps related names apart: "GR_METER" does not match a style that
// begins with "GREY_GR_METER".
bool StartsWithAny(QString const& style, std::initializer_list<char const*> prefixes)
{
    for (char const* p : prefixes)
        if (style.startsWith(QLatin1String(p)))
            return true;
    return false;
}

// The colour stops of a gradient meter style, and its inactive alpha. Empty stops: not a
// meter style.
struct sGradientLook
{
    // eDefault places its colour changes at fixed dB levels, eTwoStop blends evenly from top to
    // bottom, and eNone makes MeterGradient report the style.
    enum eKind
    {
        eNone,
        eDefault,
        eTwoStop,
    };
    eKind mKind = eNone;
    QColor mTop;
    // Also the flat fill of the whole column when the range is empty.
    QColor mBottom;
    // Used only for INACTIVE styles; active columns are painted at 255.
    int mInactiveAlpha = 255;
};

sGradientLook GradientLook(QString const& style)
{
    sGradientLook look;
    auto two = [&](QColor top, QColor bottom, int inactiveAlpha) {
        look.mKind = sGradientLook::eTwoStop;
        look.mTop = top;
        look.mBottom = bottom;
        look.mInactiveAlpha = inactiveAlpha;
    };
    // The first match wins. The full-size names must open the style, while the tiny ones tested
    // last may stand anywhere in it.
    if (StartsWithAny(style, {"METER_STYLE_DEFAULT", "METER_STEREO_STYLE_DEFAULT"}))
    {
        look.mKind = sGradientLook::eDefault;
        look.mTop = QColor(0xFF, 0, 0);
        look.mBottom = QColor(0, 0xFF, 0);
        look.mInactiveAlpha = 60;
    }
    else if (StartsWithAny(style, {"HISTOGRAM", "GR_METER"}))
        two(QColor(0xB4, 0, 0), QColor(0xFF, 0, 0), 90);
    else if (StartsWithAny(style, {"GREY_METER", "GREY_GR_METER", "GREY_HISTOGRAM"}))
        two(QColor(0x5A, 0x5A, 0x5A), QColor(0x78, 0x78, 0x78), 90);
    else if (style.startsWith(QLatin1String("PEAK_HOLD_METER")))
        two(QColor(0xFF, 0xBE, 0x96), QColor(0xFF, 0xFF, 0x14), 60);
    else if (style.startsWith(QLatin1String("PEAK_HOLD_PEAK_BAND_METER")))
        two(QColor(0xFF, 0x50, 0x50), QColor(0xFF, 0x64, 0x50), 60);
    // The tiny meters take the look of the meter they shrink: the grey and red gain-reduction
    // columns and the default level column.
    else if (style.contains(QLatin1String("TINY_GREY_GR_METER")))
        two(QColor(0x5A, 0x5A, 0x5A), QColor(0x78, 0x78, 0x78), 90);
    else if (style.contains(QLatin1String("TINY_GR_METER")))
        two(QColor(0xB4, 0, 0), QColor(0xFF, 0, 0), 90);
    else if (style.contains(QLatin1String("TINY_METER")) || style.contains(QLatin1String("TINY_STEREO_METER")))
    {
        look.mKind = sGradientLook::eDefault;
        look.mTop = QColor(0xFF, 0, 0);
        look.mBottom = QColor(0, 0xFF, 0);
        look.mInactiveAlpha = 60;
    }
    return look;
}

// Gradient position (0 top, 1 bottom) of a level on a meter of height h.
float GradientPosition(int level, sMeterRange const& range, int h, float k)
{
    // In the example range on a height of 200, 14 dB lies 185 pixels up and gives 0.075; 3 dB lies
    // 157.5, rounded to 158, pixels up and gives 0.21. A level above the top gives a negative
    // position.
    int const pixels = PixelHeight(level, range, k);
    return 1.0f - static_cast<float>(pixels) / static_cast<float>(h);
}

void SetStopIfInside(QLinearGradient& gradient, float position, QColor const& colour)
{
    // Gradient stops must lie between 0 and 1. Positions past the bottom are moved to 1, where
    // MeterGradient's closing green stop replaces them; positions above the top are dropped.
    if (position > 1.0f)
        position = 1.0f;
    if (position >= 0.0f && position <= 1.0f)
        gradient.setColorAt(position, colour);
}

QImage FlatImage(QSize size, QColor colour)
{
    QImage image = cDrawingUtility::CreateTransparentImage(size);
    if (!image.isNull())
        image.fill(colour);
    return image;
}

// Which marks a scale overlay carries.
enum eScaleKind
{
    eScaleLines,
    eScaleMeterNumbers,
    eScaleHistogramNumbers,
    eScaleUnrecognised,
};

eScaleKind ScaleKind(QString const& style)
{
    // A style without this word gets plain lines and its name is not checked. The names matter
    // only for numbers, so a peak-hold style that asks for numbers ends up as unrecognised.
    if (!style.contains(QLatin1String("NUMERICAL_SCALE")))
        return eScaleLines;
    if (StartsWithAny(style, {"METER_STYLE_DEFAULT", "METER_STEREO_STYLE_DEFAULT", "GREY_METER", "GREY_GR_METER",
                              "GR_METER"}))
        return eScaleMeterNumbers;
    if (StartsWithAny(style, {"HISTOGRAM", "GREY_HISTOGRAM"}))
        return eScaleHistogramNumbers;
    return eScaleUnrecognised;
}
}

// ---- Backgrounds --------------------------------------------------------------------------

QImage cBasicGraphicsFactory::MeterBorderedBackground::GetPixmap(QSize size, QString)
{
    QImage image = cDrawingUtility::CreateTransparentImage(size);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    cDrawingUtility::SetQualityRenderHints(painter);
    QPainterPath path;
    // The half-pixel inset centres the 1-pixel border on the outermost pixels. AbsoluteSize makes
    // the radii 2 real pixels rather than percentages of the rectangle.
    path.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 2.0, 2.0, Qt::AbsoluteSize);
    painter.fillPath(path, kBlack);
    painter.strokePath(path, QPen(QBrush(kBlack), 1.0));
    return image;
}

namespace
{
// One half of a stereo pair: the mono image one pixel wider, shifted so that the inner border
// column falls outside.
QImage StereoHalf(QImage const& mono, QSize size, QString const& style, QColor fill)
{
    QImage image = cDrawingUtility::CreateTransparentImage(size);
    if (image.isNull())
        return image;
    // The fill shows wherever the mono image is transparent, such as its corners. It is also the
    // whole result when the mono painter returned a null image.
    image.fill(fill);
    if (mono.isNull())
        return image;
    QPainter painter(&image);
    cDrawingUtility::SetQualityRenderHints(painter);
    // For a half 10 pixels wide the mono image has 11 columns: the right half is drawn from -1 and
    // loses the first, the left half loses the last. The spaces are part of the match, so a style
    // that merely ends in RIGHT counts as a left half.
    int const x = style.contains(QLatin1String(" RIGHT ")) ? -1 : 0;
    painter.drawImage(QRect(x, 0, size.width() + 1, size.height()), mono);
    return image;
}
}

QImage cBasicGraphicsFactory::StereoMeterBorderedBackground::GetPixmap(QSize size, QString style)
{
    // The extra column must match the width StereoHalf draws at; otherwise the image would be
    // stretched.
    QImage const mono = MeterBorderedBackground::GetPixmap(QSize(size.width() + 1, size.height()), style);
    return StereoHalf(mono, size, style, kTransparent);
}

// ---- Colour columns -----------------------------------------------------------------------

QImage cBasicGraphicsFactory::MeterGradient::GetPixmap(QSize size, QString style)
{
    bool const inactive = style.contains(QLatin1String("INACTIVE"));
    // The SQUARE styles return before the shared path below, so they have neither rounded corners
    // nor an outline. Their inactive look is a darker opaque colour instead of a lower alpha.
    if (style.startsWith(QLatin1String("SQUARE_THREE_COLOUR_METER")))
        return ThreeColourMeter::GetPixmap(size, style);
    if (style.startsWith(QLatin1String("SQUARE_GREEN_METER")))
        return FlatImage(size, inactive ? QColor(0, 0x70, 0) : QColor(0, 0xFF, 0));
    if (style.startsWith(QLatin1String("SQUARE_RED_METER")))
        return FlatImage(size, inactive ? QColor(0x70, 0, 0) : QColor(0xFF, 0, 0));
    if (style.startsWith(QLatin1String("SQUARE_ORANGE_METER")))
        return FlatImage(size, inactive ? QColor(0x70, 0x48, 0) : QColor(0xFF, 0xA5, 0));
    if (style.startsWith(QLatin1String("SQUARE_GREY_METER")))
        return FlatImage(size, inactive ? QColor(0x3C, 0x3C, 0x3C) : QColor(0x96, 0x96, 0x96));

    sMeterRange const range = ReadRange(style);
    sGradientLook const look = GradientLook(style);
    if (look.mKind == sGradientLook::eNone)
    {
        DebugErrTrace(FactoryPainting::TRACE_SOURCE, 185, __func__,
                      "cBasicGraphicsFactory: trying to get a meter gradient for a non meter-type widget! %s",
                      style.toLocal8Bit().constData());
        // StereoMeterGradient turns this null image into a plain filled one, so only mono callers
        // see the failure.
        return QImage();
    }
    QImage image = cDrawingUtility::CreateTransparentImage(size);
    if (image.isNull())
        return image;
    int const w = size.width();
    int const h = size.height();
    int const alpha = inactive ? look.mInactiveAlpha : 255;

    QBrush fill;
    if (range.Empty())
    {
        // No range to spread the colours over: the bottom colour throughout.
        fill = QBrush(FactoryPainting::WithAlpha(look.mBottom, alpha));
    }
    else
    {
        // The gradient runs from corner to corner, so the colour bands tilt a little: on a 10 by
        // 200 column they differ by half a pixel between the left and right edges, and on wide
        // images by more.
        QLinearGradient gradient(0, 0, w, h);
        if (look.mKind == sGradientLook::eDefault)
        {
            float const k = PixelsPerUnit(h, range);
            float const r = GradientPosition(kRedLevel, range, h, k);
            float const y = GradientPosition(kYellowLevel, range, h, k);
            QColor const red = FactoryPainting::WithAlpha(QColor(0xFF, 0, 0), alpha);
            QColor const yellow = FactoryPainting::WithAlpha(QColor(0xFF, 0xFF, 0), alpha);
            QColor const green = FactoryPainting::WithAlpha(QColor(0, 0xFF, 0), alpha);
            // In the example range the stops are red at 0 and 0.025, yellow at 0.125 and 0.21, and
            // green at 0.31 and 1. The end stops are set unconditionally, so the gradient has both
            // ends even if every stop between them is dropped.
            gradient.setColorAt(0, red);
            SetStopIfInside(gradient, r - 0.05f, red);
            SetStopIfInside(gradient, r + 0.05f, yellow);
            SetStopIfInside(gradient, y, yellow);
            SetStopIfInside(gradient, y + 0.1f, green);
            gradient.setColorAt(1, green);
        }
        else
        {
            gradient.setColorAt(0, FactoryPainting::WithAlpha(look.mTop, alpha));
            gradient.setColorAt(1, FactoryPainting::WithAlpha(look.mBottom, alpha));
        }
        fill = QBrush(gradient);
    }

    // This colour remains visible only outside the rounded corners, because the path painted next
    // covers everything else.
    image.fill(inactive ? kInactiveGrey : kTransparent);
    QPainter painter(&image);
    cDrawingUtility::SetQualityRenderHints(painter);
    QPainterPath path;
    // The outline lies half a pixel outside the image, so the straight parts of its 1-pixel stroke
    // fall outside too and only the corners are seen.
    path.addRoundedRect(QRectF(-0.5, -0.5, w + 1, h + 1), 2.0, 2.0, Qt::AbsoluteSize);
    // The black base matters for inactive columns: their fill has an alpha of 60 or 90 and is
    // darkened by the black instead of mixing with the grey. An opaque active fill hides it.
    painter.fillPath(path, kBlack);
    painter.fillPath(path, fill);
    painter.strokePath(path, QPen(QBrush(kBlack), 1.0));
    return image;
}

QImage cBasicGraphicsFactory::ThreeColourMeter::GetPixmap(QSize size, QString style)
{
    bool const inactive = style.contains(QLatin1String("INACTIVE"));
    QColor const green = inactive ? QColor(0, 0x70, 0) : QColor(0, 0xFF, 0);
    QColor const yellow = inactive ? QColor(0x6F, 0x70, 0) : QColor(0xFF, 0xFF, 0);
    QColor const red = inactive ? QColor(0x70, 0, 0) : QColor(0xFF, 0, 0);
    int const h = size.height();
    sMeterRange const range = ReadRange(style);
    // Without a range no level can be placed, so the green band takes the full height and the
    // other two get none.
    if (range.Empty())
        return GetThreeColourPixmap(size, green, yellow, red, 0, 0, 0, h);

    float const k = PixelsPerUnit(h, range);
    // In the example range at height 200, red gets 1536 units, or 15 pixels. A range that ends
    // below 14 dB would give a negative height, which is held at 0.
    int const redHeight = qBound(0, static_cast<int>(static_cast<float>(range.mMax - kRedLevel) * k), h);
    // This is the lower edge of yellow, measured from the top: 42.5 is truncated to 42. Green then
    // gets 158 pixels and yellow the 27 between, so the bands add up to 200 again.
    int const yellowEnd = qMax(0, static_cast<int>(static_cast<float>(range.mMax - kYellowLevel) * k));
    int const greenHeight = qMax(0, h - yellowEnd);
    // Taken from the clamped green height, this never exceeds h. Since red begins at a higher
    // level than yellow, yellow's height cannot go negative as long as the range's top is above
    // its bottom.
    int const greenTop = h - greenHeight;
    return GetThreeColourPixmap(size, green, yellow, red, redHeight, greenTop, greenTop - redHeight, greenHeight);
}

QImage cBasicGraphicsFactory::GetThreeColourPixmap(QSize size, QColor fill, QColor middle, QColor top,
                                                   int topHeight, int bottomTop, int middleHeight, int bottomHeight)
{
    QImage image = cDrawingUtility::CreateTransparentImage(size);
    if (image.isNull())
        return image;
    // The bottom colour goes in first, so any row the bands miss still has a meter colour. The
    // bands do not blend, and one of zero height paints nothing.
    image.fill(fill);
    QPainter painter(&image);
    cDrawingUtility::SetQualityRenderHints(painter);
    int const w = size.width();
    painter.fillRect(QRect(0, 0, w, topHeight), top);
    painter.fillRect(QRect(0, topHeight, w, middleHeight), middle);
    painter.fillRect(QRect(0, bottomTop, w, bottomHeight), fill);
    return image;
}

QImage cBasicGraphicsFactory::StereoMeterGradient::GetPixmap(QSize size, QString style)
{
    QImage const mono = MeterGradient::GetPixmap(QSize(size.width() + 1, size.height()), style);
    bool const inactive = style.contains(QLatin1String("INACTIVE"));
    // Uses the same colour as the mono column's own background, so the corners of both halves look
    // like those of a single meter.
    return StereoHalf(mono, size, style, inactive ? kInactiveGrey : kTransparent);
}

namespace
{
QImage Overlay(QSize size, QImage const& below, QImage const& above)
{
    QImage image = cDrawingUtility::CreateTransparentImage(size);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    cDrawingUtility::SetQualityRenderHints(painter);
    // A null layer is skipped, so a failed scale still leaves the column visible, and the other
    // way round.
    if (!below.isNull())
        painter.drawImage(0, 0, below);
    if (!above.isNull())
        painter.drawImage(0, 0, above);
    return image;
}
}

QImage cBasicGraphicsFactory::ScaledMeter::GetPixmap(QSize size, QString style)
{
    // Both layers read the range from the same style and size, which keeps the marks aligned with
    // the colours.
    return Overlay(size, MeterGradient::GetPixmap(size, style), GetMeterScale(size, style));
}

QImage cBasicGraphicsFactory::ScaledStereoMeter::GetPixmap(QSize size, QString style)
{
    return Overlay(size, StereoMeterGradient::GetPixmap(size, style), GetStereoMeterScale(size, style));
}

// ---- Scales -------------------------------------------------------------------------------

QImage cBasicGraphicsFactory::GetMeterScale(QSize size, QString style)
{
    eScaleKind const kind = ScaleKind(style);
    if (kind == eScaleUnrecognised)
    {
        DebugErrTrace(FactoryPainting::TRACE_SOURCE, 470, __func__,
                      "cBasicGraphicsFactory: trying to get a meter scale for an unrecognised/non meter-type widget! %s",
                      style.toLocal8Bit().constData());
        return QImage();
    }
    QImage image = cDrawingUtility::CreateTransparentImage(size);
    if (image.isNull())
        return image;
    sMeterRange const range = ReadRange(style);
    if (range.Empty())
        return image;  // no range: no marks

    int const w = size.width();
    int const h = size.height();
    float const k = PixelsPerUnit(h, range);
    float const minDb = range.mMin / 256.0f;
    float const maxDb = range.mMax / 256.0f;
    // The ends are excluded: with a top of exactly 10 dB, the 10 dB mark is left out.
    auto inRange = [&](int db) { return minDb < db && db < maxDb; };

    // All marks are collected in one path and filled once. A new QPainterPath uses the odd-even
    // rule, so where two shapes overlap the area becomes clear again. The marks below rely on
    // that, and new shapes must not overlap by accident.
    QPainterPath path;
    if (inRange(0))
    {
        unsigned short const y0 = static_cast<unsigned short>(h - ScalePos(0, range, k));
        // The second rectangle cuts the middle out of the first, leaving a thin frame around a
        // clear line. With 0 dB 150 pixels up on a height of 200, the frame covers rows 49 to 51
        // and row 50 is clear except at its two ends.
        path.addRect(0, y0 - 1, w, 3);
        path.addRect(1, y0, w - 2, 1);
    }
    static int const kLevels[] = {10, -10, -20, -40, -60};
    if (kind == eScaleLines)
    {
        for (int db : kLevels)
            if (inRange(db))
                path.addRect(0, h - ScalePos(db, range, k), w, 1);
    }
    else if (kind == eScaleMeterNumbers)
    {
        bool const stereo = style.startsWith(QLatin1String("METER_STEREO_STYLE_DEFAULT"));
        bool const inverted = StartsWithAny(style, {"GR_METER", "GREY_GR_METER"});
        // For stereo styles drawn by GetStereoMeterScale, w is the width of the whole pair.
        // Narrower meters keep the 0 dB mark but get no numbers.
        if (w >= (stereo ? 5 : 7))
        {
            for (int db : kLevels)
                if (inRange(db))
                    DrawMeterScaleNumber(size, ScalePos(db, range, k), QString::number(std::abs(db)), inverted, path);
        }
    }
    else
    {
        // These two are added without a range check; the position arithmetic in
        // DrawHistogramScaleNumber deals with marks outside the range.
        DrawHistogramScaleNumber(size, ScalePos(-10, range, k), QStringLiteral("10"), path);
        DrawHistogramScaleNumber(size, ScalePos(-20, range, k), QStringLiteral("20"), path);
    }

    QPainter painter(&image);
    cDrawingUtility::SetQualityRenderHints(painter);
    // Half-transparent black darkens the column underneath instead of hiding it.
    painter.fillPath(path, QColor(0, 0, 0, 128));
    return image;
}

void cBasicGraphicsFactory::DrawMeterScaleNumber(QSize size, unsigned short pos, QString text, bool inverted,
                                                 QPainterPath& path)
{
    sFontMetricsEntry const font = MeterFonts::ScaleNumberFont();
    int const w = size.width();
    int const h = size.height();
    // One spare pixel above and one below the text.
    unsigned short const band = static_cast<unsigned short>(font.mHeight + 2);
    int const x = w / 2 - font.TextWidth(text) / 2;
    if (!inverted)
    {
        // The number hangs below its level: a thin line just above row y, row y left clear, then
        // the band. The digits overlap the band, so the odd-even fill cuts them out and the
        // meter's colour shows through them.
        unsigned short const y = static_cast<unsigned short>(h - pos);
        path.addRect(0, y - 1, w, 1);
        path.addRect(0, y + 1, w, band);
        // addText takes the baseline, hence the ascent: with y = 100 and an ascent of 12 the
        // baseline is 114, inside a band that starts at 101.
        path.addText(x, y + 1 + (font.mAscent + 1), font.mFont, text);
    }
    else
    {
        // The mirror image for gain-reduction styles: the band with the number stands above the
        // level and the thin line lies below it. The baseline is therefore counted up from y by
        // the descent.
        unsigned short const y = static_cast<unsigned short>(h - pos - 1);
        path.addRect(0, y - band, w, band);
        path.addText(x, y - (font.mDescent + 2), font.mFont, text);
        path.addRect(0, y + 1, w, 1);
    }
}

void cBasicGraphicsFactory::DrawHistogramScaleNumber(QSize size, unsigned short pos, QString text,
                                                     QPainterPath& path)
{
    sFontMetricsEntry const font = MeterFonts::ScaleNumberFont();
    int const w = size.width();
    // The cast undoes the wrap in ScalePos: 5 pixels below the bottom arrives as 65531, and 200
    // minus that wraps back to 205, just under the image. A mark above the top wraps to a row far
    // below it.
    unsigned short const y = static_cast<unsigned short>(size.height() - pos);
    // Moves the baseline down so that the text is centred on the mark: a height of 16 and a
    // descent of 3 put it 5 pixels below y.
    int const baseline = y + (font.mHeight / 2 - font.mDescent);
    path.addText(2, baseline, font.mFont, text);
    path.addText(w - 14, baseline, font.mFont, text);
    // The line stops 16 pixels short of both edges to leave room for the two numbers; at w = 100
    // it runs from 16 to 84.
    path.addRect(16, y, w - 32, 1);
}

QImage cBasicGraphicsFactory::GetStereoMeterScale(QSize size, QString style)
{
    // The scale is drawn once for the whole pair and each half then cuts out its own part. For
    // halves 10 pixels wide the right one copies columns 10 to 19, so a centred number continues
    // across the seam.
    QImage const mono = GetMeterScale(QSize(2 * size.width(), size.height()), style);
    if (mono.isNull())
        return mono;
    QImage image = cDrawingUtility::CreateTransparentImage(size);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    cDrawingUtility::SetQualityRenderHints(painter);
    int const sourceX = style.contains(QLatin1String(" RIGHT ")) ? size.width() : 0;
    painter.drawImage(QPoint(0, 0), mono, QRect(sourceX, 0, size.width(), size.height()));
    return image;
}

QImage cBasicGraphicsFactory::SeparateMeterScale::GetPixmap(QSize size, QString style)
{
    QImage image = cDrawingUtility::CreateTransparentImage(size);
    if (image.isNull())
        return image;
    sMeterRange const range = ReadRange(style);
    if (range.Empty())
        return image;  // no range: no labels
    int const w = size.width();
    int const h = size.height();
    float const k = PixelsPerUnit(h, range);
    // The label box is 10 pixels high, less than the font: the text runs on below it rather
    // than being cut off.
    int const align =
        (style.contains(QLatin1String("LEFT")) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextDontClip;

    QPainter painter(&image);
    painter.setPen(QColor(0xFF, 0xFF, 0xFF));
    painter.setFont(MeterFonts::SeparateScaleFont());
    struct
    {
        int mDb;
        char const* mLabel;
    } const labels[] = {{10, "+10"}, {0, "0"}, {-10, "-10"}, {-20, "-20"}};
    // Starting 5 pixels higher centres the 10-pixel box on the level: -20 dB lies 100 pixels up on
    // a height of 200, so its box runs from 95 to 105. There is no range check; a level below the
    // range wraps in ScalePos and lands far above the image.
    for (auto const& label : labels)
        painter.drawText(QRect(0, (h - 5) - ScalePos(label.mDb, range, k), w, 10), align,
                         QString::fromLatin1(label.mLabel));
    return image;
}
