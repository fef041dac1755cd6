// List boxes, rotaries and their pointer, LEDs, radio buttons, progress bars, pager dots, editor
// arrows, glows, grid cells, the editor fader's scale and icons.
#include "QtGUIComponents/BasicGraphicsFactory.h"
#include "QtGUIComponents/BasicGraphicsFactoryPainterSupport.h"
#include "QtGUIComponents/Widgets/FontManager.h"
#include "TWNet/Core/Trace.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cstdlib>

namespace
{
using FactoryPainting::Has;

// The colour is passed by value, so the caller's own copy keeps its alpha. The halving is in whole
// numbers: an opaque 255 becomes 127.
QColor HalfAlpha(QColor colour)
{
    colour.setAlpha(colour.alpha() / 2);
    return colour;
}

// The largest square centred in the image.
QRectF CentredSquare(int w, int h)
{
    // Integer halving keeps the offset on whole pixels. A 20 by 31 image gives side 20 and d 5, so
    // the square covers rows 5 to 24 and the odd spare row ends up below it.
    int const side = std::min(w, h);
    int const d = std::abs(w - h) / 2;
    return w < h ? QRectF(0, d, side, side) : QRectF(d, 0, side, side);
}

// The disc of the LED and the radio button, with its 1-pixel outline and the white light from
// the lower left.
QImage RoundIndicator(QSize size, QColor colour)
{
    QImage image = cDrawingUtility::CreateTransparentImage(size);
    // Nothing can be painted on a null image, so it goes back to the caller before a painter is
    // opened.
    if (image.isNull())
        return image;
    int const w = size.width();
    int const h = size.height();
    // Taking off 2 leaves one pixel free at each end of the shorter side, which gives the outer
    // half of the outline room. A side of 2 pixels or less leaves no disc, and the image stays
    // transparent.
    int const d = std::min(w, h) - 2;
    if (d <= 0)
        return image;
    // Whole-number halves keep the disc on pixel boundaries: at 21 by 21, d is 19 and r is 9, so
    // the disc runs from 1 to 20 with a margin of 1 on both sides.
    int const r = d / 2;
    QRectF const disc(w / 2 - r, h / 2 - r, d, d);
    // The light is centred 3 pixels below the bottom edge. Its white fades from alpha 200 to 50
    // over the distance d and stays at 50 beyond that, so the far side of the disc is still
    // slightly lightened.
    QRadialGradient light(QPointF(3, h + 3), d);
    // A QColor built directly from a QRgb value drops the alpha; fromRgba keeps it, and without it
    // the light would cover the disc in solid white.
    light.setColorAt(0, QColor::fromRgba(0xc8ffffff));
    light.setColorAt(1, QColor::fromRgba(0x32ffffff));

    QPainter painter(&image);
    FactoryPainting::UseQualityHints(painter);
    painter.setPen(QPen(QBrush(QColor(0, 0, 0)), 1));
    painter.setBrush(colour);
    painter.drawEllipse(disc);
    // The light is laid on with fillPath, which ignores the pen, so the black outline is not
    // stroked a second time.
    QPainterPath path;
    path.addEllipse(disc);
    painter.fillPath(path, light);
    return image;
}

// The whole image in one colour: the progress bar's and the page control's backgrounds.
QImage FilledImage(QSize size, QColor colour)
{
    QImage image = cDrawingUtility::CreateTransparentImage(size);
    if (!image.isNull())
        image.fill(colour);
    return image;
}

// The ellipse filling the image: pager dots and page pips.
QImage FilledEllipse(QSize size, QColor colour)
{
    // The ellipse follows both dimensions, so it is a circle only when the requested size is
    // square.
    return FactoryPainting::PaintTransparent(size, [colour](QPainter& painter, int w, int h) {
        QPainterPath path;
        path.addEllipse(QRectF(0, 0, w, h));
        painter.fillPath(path, colour);
    });
}
} // namespace

// Draws nothing of its own: whatever the style, the result is an empty transparent image of the
// requested size.
QImage cBasicGraphicsFactory::Icon::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return cDrawingUtility::CreateTransparentImage(size);
}

QImage cBasicGraphicsFactory::Cell::GetPixmap(QSize size, QString style)
{
    return FactoryPainting::PaintTransparent(size, [&style](QPainter& painter, int w, int h) {
        // The dark shape covers the full cell and the lighter one lies half a pixel inside it,
        // which leaves a thin dark rim all round.
        QRectF const innerRect(0.5, 0.5, w - 1, h - 1);
        painter.fillPath(FactoryPainting::RoundedPath(QRectF(0, 0, w, h), 4), QColor(0x1e, 0x1e, 0x1e));
        painter.fillPath(FactoryPainting::RoundedPath(innerRect, 4),
                         Has(style, "INACTIVE") ? QColor(0x25, 0x25, 0x25) : QColor(0xbd, 0xbd, 0xbd));
        if (!Has(style, "STEREO"))
            return;
        QFont font = FactoryPainting::ScaledFont(27);
        // The letters grow with the cell: a height of 20 gives 0.6 of the table font's size, and
        // about 33 pixels gives the full size.
        double const points = font.pointSizeF() * h * 0.03;
        // pointSizeF is -1 for a font that was sized in pixels, and setPointSizeF needs a value
        // above zero. In that case the cell keeps its background and goes without letters.
        if (points <= 0)
            return;
        font.setPointSizeF(points);
        painter.setFont(font);
        painter.setPen(QColor(0x1e, 0x1e, 0x1e));
        // Each letter is centred in its own half. With w at 41 the left half runs from 0.5 to 20.5
        // and the right one from 20.5 to 40.5; QRectF's right edge is x plus width, so the halves
        // meet without a gap.
        QRectF left = innerRect;
        left.setWidth(innerRect.width() / 2);
        QRectF right = left;
        right.moveLeft(left.right());
        painter.drawText(left, Qt::AlignCenter, QStringLiteral("L"));
        painter.drawText(right, Qt::AlignCenter, QStringLiteral("R"));
    });
}

QImage cBasicGraphicsFactory::ListboxSlider::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return FactoryPainting::PaintTransparent(size, [](QPainter& painter, int w, int h) {
        QPainterPath const path = FactoryPainting::RoundedPath(QRectF(0, 0, w, h), 5);
        // The gradient is given no colour stops, so Qt falls back to its default of black at the
        // start, here the top, and white at the end.
        painter.fillPath(path, QLinearGradient(w / 2, 0, w / 2, h));
        painter.strokePath(path, QPen(QBrush(QColor(0, 0, 0)), 1));
    });
}

QImage cBasicGraphicsFactory::ListboxSliderGroove::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return FactoryPainting::PaintTransparent(size, [](QPainter& painter, int w, int h) {
        // With w at 20 the two outlines, 2 pixels wide, cover columns 0 to 2 on the left and 18 to
        // 20 on the right. The groove filled afterwards spans 2 to 18, so it hides the rest and
        // leaves one coloured edge on each side.
        int const radius = (w - 2) / 2;
        QPainterPath const left = FactoryPainting::RoundedPath(QRectF(1, 1, w - 3, h - 2), radius);
        QPainterPath const right = FactoryPainting::RoundedPath(QRectF(2, 1, w - 3, h - 2), radius);
        QPainterPath const groove = FactoryPainting::RoundedPath(QRectF(2, 0, w - 4, h), radius);
        painter.setClipRect(QRect(0, 0, w / 2, h));
        painter.strokePath(left, QPen(QBrush(QColor(0x8c, 0xc5, 0x40)), 2));
        // This clip replaces the previous one. Its width is w - w / 2 so that an odd width is
        // fully covered: 21 splits into 10 and 11.
        painter.setClipRect(QRect(w / 2, 0, w - w / 2, h));
        painter.strokePath(right, QPen(QBrush(QColor(0x5a, 0x5a, 0x5a)), 2));
        // Clipping has to end before the groove is filled, or only its right half would be
        // painted.
        painter.setClipping(false);
        painter.fillPath(groove, QColor(0x1e, 0x1e, 0x1e));
    });
}

QImage cBasicGraphicsFactory::ListboxItemBackground::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return FactoryPainting::PaintTransparent(size, [](QPainter& painter, int w, int h) {
        // Both ends share the same height, so the gradient runs straight across; with no stops set
        // it goes from Qt's default black on the left to white on the right. The grey frame sits 3
        // pixels in, and its 2-pixel pen covers pixels 2 to 4.
        painter.fillPath(FactoryPainting::RoundedPath(QRectF(0, 0, w, h), 5), QLinearGradient(0, h / 2, w, h / 2));
        painter.strokePath(FactoryPainting::RoundedPath(QRectF(3, 3, w - 6, h - 6), 3),
                           QPen(QBrush(QColor(0xbd, 0xbd, 0xbd)), 2));
    });
}

QImage cBasicGraphicsFactory::ListboxItemOverlay::GetPixmap(QSize size, QString style)
{
    QColor colour;
    // INACTIVE is tested first because the word also contains ACTIVE; with the tests swapped,
    // inactive items could turn orange. The colours are all translucent, so the item under the
    // overlay stays readable.
    if (Has(style, "INACTIVE"))
        colour = QColor::fromRgba(0x64ffffff);
    else if (Has(style, "ACTIVE"))
        colour = QColor(0xff, 0xa5, 0x00, 128);
    else if (Has(style, "HIGHLIGHTED"))
        colour = QColor::fromRgba(0x64ffffff);
    else
    {
        DebugErrTrace(FactoryPainting::TRACE_SOURCE, 1187, __func__, "Unhandled GraphicsType: %s",
                      qPrintable(style));
        // An unknown style gives a null image, not a transparent one, so a caller can tell the two
        // apart.
        return QImage();
    }
    return FactoryPainting::PaintTransparent(size, [colour](QPainter& painter, int w, int h) {
        painter.fillPath(FactoryPainting::RoundedPath(QRectF(0, 0, w, h), 5), colour);
    });
}

QImage cBasicGraphicsFactory::ListboxBackground::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return FactoryPainting::PaintTransparent(size, [](QPainter& painter, int w, int h) {
        // The half-pixel inset puts the 1-pixel pen on pixel centres, so the straight borders fill
        // exactly the outermost row or column instead of blurring over two.
        QPainterPath const path = FactoryPainting::RoundedPath(QRectF(0.5, 0.5, w - 1, h - 1), 5);
        painter.fillPath(path, QColor(0x5a, 0x5a, 0x5a));
        painter.strokePath(path, QPen(QBrush(QColor(0, 0, 0)), 1));
    });
}

QImage cBasicGraphicsFactory::RotaryDial::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return FactoryPainting::PaintTransparent(size, [](QPainter& painter, int w, int h) {
        QRectF const square = CentredSquare(w, h);
        int const side = static_cast<int>(square.width());
        QPainterPath clip;
        // Clipping to the smaller circle keeps the pointer's outer end, which starts at the top
        // edge of the square, inside the knob's rim.
        clip.addEllipse(cDrawingUtility::ShrunkRectF(square, 2));
        double const x = square.x() + side / 2;
        painter.setClipPath(clip);
        painter.setPen(QPen(QBrush(QColor(0, 0, 0)), 2));
        // The pointer is drawn straight up. Its length is 35 percent of the image height: in a 40
        // by 40 image it runs from y 0 to y 14 at x 20.
        painter.drawLine(QPointF(x, square.y()), QPointF(x, square.y() + h * 0.7 * 0.5));
    });
}

QImage cBasicGraphicsFactory::Rotary::GetPixmap(QSize size, QString style)
{
    QColor outer(0x1e, 0x1e, 0x1e);
    QColor inner(0x5a, 0x5a, 0x5a);
    // The disabled look comes first in the chain, so it wins over any colour named in the same
    // style.
    if (Has(style, "*DISABLED*"))
    {
        outer = QColor(0, 0, 0);
        inner = QColor(0x1e, 0x1e, 0x1e);
    }
    else if (Has(style, "YELLOW"))
        inner = QColor(0xff, 0xf2, 0x00);
    else if (Has(style, "RED"))
        inner = QColor(0xff, 0x00, 0x00);
    else if (Has(style, "BLUE"))
        inner = QColor(0x44, 0x6c, 0xb3);
    else if (Has(style, "GREEN"))
        inner = QColor(0x00, 0xff, 0x00);
    // This test stands outside the chain and changes only the rim, so the orange can join any
    // inner colour, the disabled one included.
    if (Has(style, "*ON*"))
        outer = QColor(0xff, 0xa5, 0x00);

    return FactoryPainting::PaintTransparent(size, [outer, inner](QPainter& painter, int w, int h) {
        QRectF const square = CentredSquare(w, h);
        QPainterPath outerCircle;
        outerCircle.addEllipse(square);
        QPainterPath innerCircle;
        innerCircle.addEllipse(cDrawingUtility::ShrunkRectF(square, 2));
        painter.fillPath(outerCircle, outer);
        // The rim is whatever the smaller circle leaves uncovered. At 4 pixels or less the inner
        // circle would have no width left, so only the outer one is drawn.
        if (square.width() > 4)
            painter.fillPath(innerCircle, inner);
    });
}

QImage cBasicGraphicsFactory::FaderBackground::GetPixmap(QSize size, QString style)
{
    if (size.width() <= 0 || size.height() <= 0)
        return QImage();
    // Unlike the other painters here, this one starts from an opaque black image. Any style that
    // is not an editor fader with a scale gets just that.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 0));
    if (!style.startsWith(QLatin1String("FADER_STYLE_EDITOR_FADER")) || !Has(style, "SCALE"))
        return image;

    // Scale factor and track inset between "**"; a field that is not a number reads as 0.
    double const k = style.section(QStringLiteral("**"), 1, 1).toDouble();
    // Sections count from 0, so in "FADER_STYLE_EDITOR_FADER SCALE**0.5**x**20**" section 1 gives
    // k = 0.5 and section 3 gives t = 20.
    double const t = style.section(QStringLiteral("**"), 3, 3).toDouble();

    QFont font = FactoryPainting::ScaledFont(28);
    // The font is 32 pixels high at factor 1 and 16 at 0.5. setPixelSize needs a positive size, so
    // a factor too small to give one pixel falls back to 10.
    int p = static_cast<int>(k * 32);
    if (p <= 0)
        p = 10;
    font.setPixelSize(p);
    QFontMetrics const metrics(font);
    int const w10 = metrics.horizontalAdvance(QStringLiteral("10"));
    int const w0 = metrics.horizontalAdvance(QStringLiteral("0"));
    int const w20 = metrics.horizontalAdvance(QStringLiteral("-20"));
    int const w40 = metrics.horizontalAdvance(QStringLiteral("-40"));

    // The scale leaves half of t free at the top and at the bottom. A height of 300 with t = 20
    // gives h = 280 and c = 10. Both are doubles, so the sevenths below are not truncated.
    double const h = size.height() - t;
    double const c = t / 2;
    // textWidth is the width of the box the label is centred in, and tickStart is the right edge
    // of the text itself, from which the tick keeps its distance.
    struct sRow
    {
        char const* label;
        double y;
        int textWidth;
        int tickStart;
    };
    // Each seventh of the track stands for 10 dB. With h = 280 and c = 10 the rows lie at 10, 50,
    // 130 and 210. The "0" is centred in the width of "10", so its text ends at half the sum of
    // both widths.
    sRow const rows[] = {
        {"10", c, w10, w10},
        {"0", c + h / 7, w10, (w0 + w10) / 2},
        {"-20", c + 3 * h / 7, w20, w20},
        {"-40", c + 5 * h / 7, w40, w40},
    };

    QPainter painter(&image);
    FactoryPainting::UseAntialiasingOnly(painter);
    painter.setFont(font);
    painter.setPen(QPen(QBrush(QColor(0xff, 0xff, 0xff)), 1));
    for (sRow const& row : rows)
    {
        // The box reaches p above and below the row, so centring puts the label's middle on its
        // tick.
        painter.drawText(QRectF(0, row.y - p, row.textWidth, 2 * p), Qt::AlignCenter, QString::fromLatin1(row.label));
        painter.drawLine(QPointF(row.tickStart + 5 * k, row.y), QPointF(55 * k, row.y));
    }
    // These shorter ticks mark the odd tens between the labels, -10, -30 and -50: at 90, 170 and
    // 250 in the same example.
    for (int n : {2, 4, 6})
    {
        double const y = c + n * h / 7;
        painter.drawLine(QPointF(w40 + 12 * k, y), QPointF(48 * k, y));
    }
    return image;
}

QImage cBasicGraphicsFactory::EditorArrow::GetPixmap(QSize size, QString style)
{
    return FactoryPainting::PaintTransparent(size, [&style](QPainter& painter, int w, int h) {
        QPainterPath path;
        // Any style without UP gets the downward arrow. The inset of 1.5 keeps the pen, which
        // reaches 0.75 to either side, within the image.
        if (Has(style, "UP"))
        {
            path.moveTo(1.5, h - 1.5);
            path.lineTo(w - 1.5, h - 1.5);
            path.lineTo(w / 2, 1.5);
            path.lineTo(1.5, h - 1.5);
        }
        else
        {
            path.moveTo(1.5, 1.5);
            path.lineTo(w - 1.5, 1.5);
            path.lineTo(w / 2, h - 1.5);
            path.lineTo(1.5, 1.5);
        }
        QColor const blue(0x28, 0xaa, 0xe1);
        QPen pen(QBrush(blue), 1.5);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        // An enabled arrow is solid; otherwise only the outline is drawn and the background shows
        // through.
        painter.setBrush(Has(style, "ENABLED") ? QBrush(blue) : QBrush(Qt::NoBrush));
        painter.drawPath(path);
    });
}

QImage cBasicGraphicsFactory::SelectionGlow::GetPixmap(QSize size, QString style)
{
    bool const rotary = Has(style, "ROTARY");
    // The style is checked before an image is created, so an unknown one gives a null image.
    // ROTARY wins if both words are present.
    if (!rotary && !Has(style, "PAN"))
    {
        // Like every painter, an unknown style is reported and gives no image.
        DebugErrTrace(FactoryPainting::TRACE_SOURCE, 1620, __func__, "Unkown style \"%s\"", qPrintable(style));
        return QImage();
    }
    QImage image = cDrawingUtility::CreateTransparentImage(size);
    if (image.isNull())
        return image;
    int const w = size.width();
    int const h = size.height();
    double const s = cScreenScaling::GetScalingFactor();
    if (rotary)
    {
        double const radius = w / 2;
        if (radius <= 0)
            return image;  // a one-pixel image has no room for a glow
        // The glow fades over a ring 20 scaled pixels wide: for w = 100 at factor 1 it runs from
        // radius 30 out to 50. When the radius is smaller than the ring, the inner radius is held
        // at 0 and the fade starts at the centre.
        double const focalRadius = std::max(0.0, std::min(radius, radius - 20 * s));
        QPointF const centre(w / 2, h / 2);
        QColor const glow(0xf7, 0xad, 0x34);
        QRadialGradient gradient(centre, radius, centre, focalRadius);
        gradient.setColorAt(0, cDrawingUtility::TransformColour(glow, 0, 0, 0, -80));
        gradient.setColorAt(0.5, cDrawingUtility::TransformColour(glow, 0, 0, 0, -200));
        gradient.setColorAt(1, cDrawingUtility::TransformColour(glow, 0, 0, 0, -255));
        QPainter painter(&image);
        FactoryPainting::UseQualityHints(painter);
        painter.fillRect(image.rect(), gradient);
    }
    else
    {
        QImage const source(QStringLiteral("://Buttons/PanGlow.png"));
        // If the picture cannot be loaded, the result is a transparent image, so the control
        // merely lacks its glow.
        if (source.isNull())
            return image;
        int const sw = static_cast<int>(source.width() * s);
        int const sh = static_cast<int>(source.height() * s);
        if (sw <= 0 || sh <= 0)
            return image;
        QImage const scaled = source.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QPainter painter(&image);
        FactoryPainting::UseQualityHints(painter);
        // A glow larger than the image gets a negative offset and is cropped evenly: 40 pixels on
        // a width of 30 start at -5.
        painter.drawImage(QPoint((w - sw) / 2, (h - sh) / 2), scaled);
    }
    return image;
}

QImage cBasicGraphicsFactory::LED::GetPixmap(QSize size, QString style)
{
    QColor colour(0xce, 0x44, 0x4f);
    if (Has(style, "GREEN"))
        colour = QColor(0x7d, 0xba, 0x5d);
    else if (Has(style, "YELLOW"))
        colour = QColor(0xd3, 0xab, 0x53);
    // The LED counts as off unless the style says *ON*. darker(200) halves the brightness, and the
    // halved alpha then lets the background through.
    if (!Has(style, "*ON*"))
        colour = HalfAlpha(colour.darker(200));
    return RoundIndicator(size, colour);
}

QImage cBasicGraphicsFactory::RadioButton::GetPixmap(QSize size, QString style)
{
    QColor colour(0x00, 0xae, 0xef);
    // The default is the reverse of the LED's: the button looks switched on unless the style says
    // *OFF*.
    if (Has(style, "*OFF*"))
        colour = HalfAlpha(QColor(0x8d, 0x8f, 0x90));
    return RoundIndicator(size, colour);
}

QImage cBasicGraphicsFactory::ProgressBarBackground::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return FilledImage(size, QColor(0x1d, 0x1d, 0x1d));
}

QImage cBasicGraphicsFactory::ProgressBar::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    QImage image = cDrawingUtility::CreateTransparentImage(size);
    if (image.isNull())
        return image;
    QRect const bar = cDrawingUtility::ShrunkRect(image.rect(), 2);
    // Images too small for the 2-pixel margin leave no valid bar and stay transparent. No progress
    // value enters here; the bar's length follows from the requested size alone.
    if (bar.isValid())
    {
        QPainter painter(&image);
        FactoryPainting::UseQualityHints(painter);
        painter.fillRect(bar, QColor(0xd1, 0xd3, 0xd4));
    }
    return image;
}

QImage cBasicGraphicsFactory::FlickablePagerDot::GetPixmap(QSize size, QString style)
{
    QColor colour(0xd1, 0xd3, 0xd4);
    // OFF counts only at the very start of the style, whereas PageControlPip accepts it anywhere.
    if (style.startsWith(QLatin1String("OFF")))
        colour = colour.darker(200);
    return FilledEllipse(size, colour);
}

QImage cBasicGraphicsFactory::PageControlBackground::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return FilledImage(size, QColor(0, 0, 0));
}

QImage cBasicGraphicsFactory::PageControlPip::GetPixmap(QSize size, QString style)
{
    QColor const colour = Has(style, "OFF") ? QColor(0x5a, 0x5a, 0x5a) : QColor(0xbd, 0xbd, 0xbd);
    return FilledEllipse(size, colour);
}

QImage cBasicGraphicsFactory::TabBar::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return cDrawingUtility::CreateTransparentImage(size);
}

QColor cBasicGraphicsFactory::GetBlockingLayerColour()
{
    // An alpha of 180 out of 255 covers about 70 percent, so what lies beneath is dimmed but still
    // visible.
    return QColor(50, 50, 50, 180);
}

QFont FactoryPainting::ScaledFont(int entry)
{
    // The entry must be an existing index, as it is not checked here. The font is returned by
    // value, so painters such as Cell can resize theirs without changing the shared table.
    return cFontManager::Instance()->mScaledFonts[entry].mFont;
}

QFont FactoryPainting::StyledFont(int n)
{
    cFontManager const* fonts = cFontManager::Instance();
    // Every number other than 1 and 2 selects the third style.
    cFontManager::sStyledFont const& styled =
        n == 1 ? fonts->mStyledFont1 : (n == 2 ? fonts->mStyledFont2 : fonts->mStyledFont3);
    return styled.mFont.mFont;
}
