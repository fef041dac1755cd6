// Panel backgrounds (a framed rounded area, optionally making room for a tab bar) and the
// 40-pixel title bar laid over their top.
#include "QtGUIComponents/BasicGraphicsFactory.h"
#include "QtGUIComponents/BasicGraphicsFactoryPainterSupport.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace
{
// The top byte is the alpha, so these colours must go through QColor::fromRgba to keep it.
constexpr QRgb PANEL_BACKGROUND = 0xff1e1e1e;
constexpr QRgb PANEL_FRAME = 0xff446cb3;
constexpr int TITLE_BAR_HEIGHT = 40;
// How far a side named together with "TABBAR" moves, in pixels.
constexpr int TAB_BAR_ROOM = 32;

// The first "|...|" run of the style, or an empty text.
QString BarGroup(QString const& style)
{
    // The run is greedy and stops at white space: "|a|b|" is taken whole, while "|a b|" gives no
    // match at all.
    QRegularExpression const group(QStringLiteral("\\|[\\S]*\\|"));
    QRegularExpressionMatch const match = group.match(style);
    return match.hasMatch() ? match.captured(0) : QString();
}

// Applies the colour items of the bar group in order; a later item overrides an earlier one.
void ReadColourItems(QString const& style, bool withBackground, QBrush& background, QBrush& frame)
{
    QString const group = BarGroup(style);
    if (group.isEmpty())
        return;
    // An item consumes both of its dashes, so neighbours need their own:
    // "-BGCOLOUR:#112233--FGCOLOUR:#445566-" yields two items, but with a single dash between them
    // the second is not found.
    QRegularExpression const items(
        QStringLiteral("-BGCOLOUR:(?<bgcolour>#[\\S]*?)-|-FGCOLOUR:(?<fgcolour>#[\\S]*?)-|"
                       "-BGPATTERN:(?<bgpattern>[\\S]*?)-"));
    QRegularExpression const frameOnly(QStringLiteral("-FGCOLOUR:(?<fgcolour>#[\\S]*?)-"));
    QRegularExpressionMatchIterator it = (withBackground ? items : frameOnly).globalMatch(group);
    while (it.hasNext())
    {
        QRegularExpressionMatch const match = it.next();
        // The frame-only pattern has no bgcolour group, so that name is looked up just when the
        // full pattern runs. One match fills one alternative, hence the tests for empty text
        // below.
        QString const bg = withBackground ? match.captured(QStringLiteral("bgcolour")) : QString();
        QString const fg = match.captured(QStringLiteral("fgcolour"));
        if (!bg.isEmpty())
            background = QBrush(QColor(bg));
        if (!fg.isEmpty())
            frame = QBrush(QColor(fg));
        // A pattern name is accepted; no pattern images exist, so it changes nothing.
    }
}
} // namespace

// The brushes are passed by value, so colour items and the gradient replace them for this call
// alone. Colours must be read before "NORTH" derives its gradient from the background.
QImage FactoryPainting::PaintPanelBackground(QSize size, QString const& style, QBrush background, QBrush frame)
{
    ReadColourItems(style, true, background, frame);
    QImage image = cDrawingUtility::CreateTransparentImage(size);
    if (image.isNull() || Has(style, "TRANSPARENT"))
        return image;

    // The corners are inclusive pixel positions, which is why the outer size adds 1. A 100x50
    // image with "TABBAR" and "TOP" has y1 = 32 and y2 = 49: the outer rectangle is 100x18 at (0,
    // 32), the inner one 98x16 at (1, 33).
    int x1 = 0;
    int y1 = 0;
    int x2 = size.width() - 1;
    int y2 = size.height() - 1;
    if (Has(style, "TABBAR"))
    {
        // Top and left move inwards; right and bottom move beyond the image, so that side's
        // frame and corners fall outside it.
        if (Has(style, "TOP"))
            y1 += TAB_BAR_ROOM;
        if (Has(style, "LEFT"))
            x1 += TAB_BAR_ROOM;
        if (Has(style, "RIGHT"))
            x2 += TAB_BAR_ROOM;
        if (Has(style, "BOTTOM"))
            y2 += TAB_BAR_ROOM;
    }
    QRectF const outerRect(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
    QRectF const innerRect(x1 + 1, y1 + 1, x2 - x1 - 1, y2 - y1 - 1);

    QPainterPath outer;
    QPainterPath inner;
    if (Has(style, "TITLEBAR"))
    {
        // Inner radii are one less than the outer ones, so the one-pixel ring between the paths
        // follows the corners. These are the same corners that CreatePanelTitleBar uses, so the
        // bar and the panel agree at the top.
        cDrawingUtility::DrawMajorMinorRoundedRect(outer, outerRect, 3, 10, false, true, false, true);
        cDrawingUtility::DrawMajorMinorRoundedRect(inner, innerRect, 2, 9, false, true, false, true);
    }
    else if (Has(style, "MAIN"))
    {
        outer.addRoundedRect(outerRect, 16, 16, Qt::AbsoluteSize);
        inner.addRoundedRect(innerRect, 15, 15, Qt::AbsoluteSize);
    }
    else
    {
        outer.addRoundedRect(outerRect, 8, 8, Qt::AbsoluteSize);
        inner.addRoundedRect(innerRect, 7, 7, Qt::AbsoluteSize);
    }

    if (Has(style, "NORTH"))
    {
        QColor const base = background.color();
        // Both ends share one y, so the colour changes from left to right. The new brush also
        // paints where the background came in as Qt::NoBrush.
        QLinearGradient north(x1 + 1, y1 + 1, x2 - 1, y1 + 1);
        north.setColorAt(0, cDrawingUtility::TransformColour(base, -15, -60, -60, 0));
        north.setColorAt(1, cDrawingUtility::TransformColour(base, 0, -100, 160, 0));
        background = QBrush(north);
    }

    QPainter painter(&image);
    UseQualityHints(painter);
    // The frame fills the whole outer shape and the background then covers all but its one-pixel
    // rim, so this order matters. Without a background brush the frame colour stays visible across
    // the panel; without a frame brush the rim stays transparent.
    if (frame.style() != Qt::NoBrush)
        painter.fillPath(outer, frame);
    if (background.style() != Qt::NoBrush)
        painter.fillPath(inner, background);
    return image;
}

QImage cBasicGraphicsFactory::Panel::GetPixmap(QSize size, QString style)
{
    // "TRANSPARENT" yields an unpainted image rather than a null one, so a style that also has
    // "TITLE" still gets its title bar.
    QImage image = CreatePanelBackground(size, style);
    if (image.isNull() || !style.contains(QLatin1String("TITLE")))
        return image;
    QImage const title = CreatePanelTitleBar(size, style);
    QPainter painter(&image);
    FactoryPainting::UseQualityHints(painter);
    painter.drawImage(QPoint(0, 0), title);
    return image;
}

QImage cBasicGraphicsFactory::CreatePanelBackground(QSize size, QString style)
{
    return FactoryPainting::PaintPanelBackground(size, style, QBrush(QColor::fromRgba(PANEL_BACKGROUND)),
                                                 QBrush(QColor::fromRgba(PANEL_FRAME)));
}

// Takes the width from size and ignores the height. Background items are skipped here, so
// "-BGCOLOUR:...-" recolours the panel body while "-FGCOLOUR:...-" changes the frame of both body
// and bar.
QImage cBasicGraphicsFactory::CreatePanelTitleBar(QSize size, QString style)
{
    QBrush background(QColor::fromRgba(PANEL_BACKGROUND));
    QBrush frame(QColor::fromRgba(PANEL_FRAME));
    ReadColourItems(style, false, background, frame);
    int const w = size.width();
    QImage image = cDrawingUtility::CreateTransparentImage(QSize(w, TITLE_BAR_HEIGHT));
    if (image.isNull())
        return image;
    QPainterPath outer;
    QPainterPath inner;
    cDrawingUtility::DrawMajorMinorRoundedRect(outer, QRectF(0, 0, w, TITLE_BAR_HEIGHT), 3, 10, false, true,
                                               false, true);
    cDrawingUtility::DrawMajorMinorRoundedRect(inner, QRectF(1, 1, w - 2, TITLE_BAR_HEIGHT - 2), 2, 9, false,
                                               true, false, true);
    QPainter painter(&image);
    FactoryPainting::UseQualityHints(painter);
    // Frame first, then the interior one pixel further in: at width 200 the inner shape is 198x38,
    // which leaves the rim in the frame colour.
    painter.fillPath(outer, frame);
    painter.fillPath(inner, background);
    return image;
}
