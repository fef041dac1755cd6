// Push buttons: a rounded body in one of five colours, lit or dark, with a gloss and a thin
// border, and the pressed and disabled looks derived from the released image.
#include "QtGUIComponents/BasicGraphicsFactory.h"
#include "QtGUIComponents/BasicGraphicsFactoryPainterSupport.h"
#include "TWNet/Core/Trace.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace
{
// Ties the start of a style text to the colour of its button.
struct sButtonColour
{
    // Matched with case and only at the start of the style; markers such as *OFF* may stand
    // anywhere after it.
    char const* prefix;
    QRgb colour;
};

// No prefix begins another, so the order of entries does not matter. Each contains "_RECT_", which
// also selects the rounded shape when the button is drawn.
constexpr sButtonColour BUTTON_COLOURS[] = {
    {"BASIC_GREY_RECT_BUTTON", 0xff828282},  {"BASIC_YELLOW_RECT_BUTTON", 0xfffff200},
    {"BASIC_RED_RECT_BUTTON", 0xffff0000},   {"BASIC_BLUE_RECT_BUTTON", 0xff446cb3},
    {"BASIC_GREEN_RECT_BUTTON", 0xff00ff00},
};

constexpr float DOWN_FACTOR = 0.95f;
} // namespace

// Also the way back in for the pressed and disabled looks, which call it again with their marker
// removed.
QImage cBasicGraphicsFactory::ButtonPixmap::GetPixmap(QSize size, QString style)
{
    for (sButtonColour const& entry : BUTTON_COLOURS)
    {
        if (style.startsWith(QLatin1String(entry.prefix)))
            return CreateBasicButtonPixmap(size, style, QColor::fromRgba(entry.colour));
    }
    // An unknown prefix is traced and yields a null image, which callers must expect.
    DebugErrTrace(FactoryPainting::TRACE_SOURCE, 1255, __func__, "Unhandled Switch Style: %s",
                  qPrintable(style));
    return QImage();
}

QImage cBasicGraphicsFactory::CreateBasicButtonPixmap(QSize size, QString style, QColor colour)
{
    // Tested before *DISABLED*, so a style with both has its disabled image made first and the
    // pressed look made from that. Removing the marker before the call is what ends the recursion.
    if (style.contains(QLatin1String("*DOWN*")))
    {
        style.remove(QLatin1String("*DOWN*"));
        return CreateDownFromUp(ButtonPixmap::GetPixmap(size, style), DOWN_FACTOR);
    }
    if (style.contains(QLatin1String("*DISABLED*")))
    {
        style.remove(QLatin1String("*DISABLED*"));
        return CreateDisabledFromUp(ButtonPixmap::GetPixmap(size, style));
    }

    // A painter cannot work on a null image, hence the return before one is opened.
    QImage image = cDrawingUtility::CreateTransparentImage(size);
    if (image.isNull())
        return image;
    int const w = size.width();
    int const h = size.height();

    QColor base;
    QLinearGradient body;
    if (style.contains(QLatin1String("*OFF*")))
    {
        // Dark look: darker(450) divides brightness by 4.5, so 255 falls to about 57, and
        // darker(500) takes that to about 11. Alpha 128 over the black base then roughly halves
        // both.
        base = QColor(0, 0, 0);
        QColor const top = FactoryPainting::WithAlpha(colour.darker(450), 128);
        body = QLinearGradient(w / 2, 0, w / 2, h);
        body.setColorAt(0, top);
        body.setColorAt(1, FactoryPainting::WithAlpha(top.darker(500), 128));
    }
    else
    {
        // Lit look: the full colour at the top left falls to half its brightness at the bottom
        // right.
        base = QColor(255, 255, 255, 190);
        body = QLinearGradient(0, 0, w, h);
        body.setColorAt(0, FactoryPainting::WithAlpha(colour, 255));
        body.setColorAt(1, colour.darker(200));
    }

    // The half-pixel inset puts the one-pixel pen exactly on whole pixels: at width 100 the
    // outline runs from 0.5 to 99.5 and the border covers the first and last columns.
    QRectF const outline(0.5, 0.5, w - 1, h - 1);
    QPainterPath shape;
    if (style.contains(QLatin1String("_RECT_")))
        shape.addRoundedRect(outline, h / 5, h / 5, Qt::AbsoluteSize);
    else if (style.contains(QLatin1String("_OVAL_")))
        shape.addEllipse(outline);

    // The gradient ends at half height; below that its last colour simply continues, so the lower
    // half keeps an even, weaker gloss.
    QLinearGradient gloss(w / 2, 0, w / 2, h / 2);
    gloss.setColorAt(0, QColor::fromRgba(0xb4ffffff));
    gloss.setColorAt(1, QColor::fromRgba(0x5affffff));

    QPainter painter(&image);
    FactoryPainting::UseQualityHints(painter);
    painter.fillPath(shape, base);
    if (style.contains(QLatin1String("_NO_BORDER_")))
        painter.setPen(QPen(QBrush(body), 1));
    else
        painter.setPen(QPen(QBrush(QColor(0, 0, 0)), 1));
    // Body goes over the base and gloss comes last, so the gloss also lightens the inner half of
    // the border.
    painter.setBrush(body);
    painter.drawPath(shape);
    painter.fillPath(shape, gloss);
    return image;
}

QImage cBasicGraphicsFactory::CreateDownFromUp(QImage up, float factor)
{
    QImage image = cDrawingUtility::CreateTransparentImage(up.size());
    if (image.isNull())
        return image;
    int const w = up.width();
    int const h = up.height();
    int const sw = qRound(w * factor);
    int const sh = qRound(h * factor);
    QPainter painter(&image);
    FactoryPainting::UseQualityHints(painter);
    painter.drawImage(QPoint(w / 2 - sw / 2, h / 2 - sh / 2), up);
    return image;
}

QImage cBasicGraphicsFactory::CreateDisabledFromUp(QImage up)
{
    QImage tint = cDrawingUtility::CreateTransparentImage(up.size());
    if (tint.isNull())
        return tint;
    {
        // The block ends this painter before tint is itself drawn into another image.
        QPainter painter(&tint);
        FactoryPainting::UseQualityHints(painter);
        painter.drawImage(QPoint(0, 0), up);
        // SourceIn keeps the grey only where the button has pixels, so transparent corners stay
        // transparent.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(tint.rect(), QColor(50, 50, 50, 180));
    }
    QImage image = cDrawingUtility::CreateTransparentImage(up.size());
    QPainter painter(&image);
    FactoryPainting::UseQualityHints(painter);
    painter.drawImage(QPoint(0, 0), up);
    // At alpha 180 the grey covers about 71 percent: on opaque pixels a channel of 255 becomes
    // about 110 and one of 0 about 35, leaving a faint trace of the button.
    painter.drawImage(QPoint(0, 0), tint);
    return image;
}
