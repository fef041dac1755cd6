// Backgrounds of the small TWQml controls: the value box, the pan box, the list-selection strip
// and its handle, the fader knob and slot, and a calendar cell.
#include "QtGUIComponents/BasicGraphicsFactory.h"
#include "QtGUIComponents/BasicGraphicsFactoryPainterSupport.h"
#include "TWNet/Core/Trace.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace
{
// Calendar cells.
constexpr int CELL_BORDER_WIDTH = 2;
constexpr QRgb UNSELECTABLE_CELL_BORDER = 0xffbdbdbd;
// Alpha 0 leaves the inside of the cell see-through, so just its border shows.
constexpr QRgb UNSELECTABLE_CELL_FILL = 0x00000000;
constexpr QRgb SELECTABLE_CELL_BORDER = 0xffbdbdbd;
constexpr QRgb SELECTABLE_CELL_FILL = 0xff5a5a5a;
constexpr QRgb SELECTED_CELL_BORDER = 0xff4ecdc4;
constexpr QRgb SELECTED_CELL_FILL = 0xff00aeef;

using FactoryPainting::Has;

// The state look shared by the value box and the pan box.
struct sBoxLook
{
    QColor border;  // invalid (paints black) when the style names no state
    QBrush base;    // Qt::NoBrush when the style names no state
    // Translucent layer painted over the base; BoxLook sets it even when the style names no state.
    QBrush shade;
};

// "INACTIVE" contains "ACTIVE", so it has to be tested first or inactive boxes would get the
// orange look.
sBoxLook BoxLook(QString const& style, int w, int h)
{
    sBoxLook look;
    if (Has(style, "INACTIVE"))
    {
        look.border = QColor(0xbd, 0xbd, 0xbd);
        look.base = QBrush(QColor(0x1e, 0x1e, 0x1e));
    }
    else if (Has(style, "ACTIVE"))
    {
        look.border = QColor(0xff, 0xa5, 0x00);
        look.base = QBrush(QColor(0xff, 0xa5, 0x00));
    }
    else if (Has(style, "DISABLED"))
    {
        look.border = QColor(0xbd, 0xbd, 0xbd);
        look.base = QBrush(QColor(0, 0, 0, 128));
    }
    // Tested apart from the chain above: a style with both "INACTIVE" and "DISABLED" takes the
    // inactive border and base but this flat shade.
    if (Has(style, "DISABLED"))
    {
        look.shade = QBrush(QColor(0x46, 0x46, 0x46, 190));
    }
    else
    {
        // Runs straight down the box and is constant from 0.6 onwards; at h = 20 the fade ends at
        // y = 12.
        QLinearGradient gradient(w / 2, 0, w / 2, h);
        gradient.setColorAt(0, QColor(0x46, 0x46, 0x46, 190));
        gradient.setColorAt(0.6, QColor(0, 0, 0, 128));
        gradient.setColorAt(1, QColor(0, 0, 0, 128));
        look.shade = QBrush(gradient);
    }
    return look;
}

QPainterPath BoxOutline(int w, int h)
{
    // The inset is half the 1.5-pixel pen, so the stroke ends at the image edge. For w = 40 the
    // path spans 0.75 to 39.25 and the stroke 0 to 40.
    return FactoryPainting::RoundedPath(QRectF(0.75, 0.75, w - 1.5, h - 1.5), 5.0);
}
} // namespace

QImage cBasicGraphicsFactory::ValueWidgetBase::GetPixmap(QSize size, QString style)
{
    // Capturing style by reference works because PaintTransparent runs the lambda before it
    // returns.
    return FactoryPainting::PaintTransparent(size, [&style](QPainter& painter, int w, int h) {
        sBoxLook const look = BoxLook(style, w, h);
        QPainterPath const path = BoxOutline(w, h);
        if (look.base.style() != Qt::NoBrush)
            painter.fillPath(path, look.base);
        painter.setPen(QPen(QBrush(look.border), 1.5));
        painter.setBrush(look.shade);
        // Fills with the shade and strokes the border in one call, over the base painted before. A
        // style without a state still gets the shade and a black border.
        painter.drawPath(path);
    });
}

QImage cBasicGraphicsFactory::PanWidgetBase::GetPixmap(QSize size, QString style)
{
    return FactoryPainting::PaintTransparent(size, [&style](QPainter& painter, int w, int h) {
        sBoxLook const look = BoxLook(style, w, h);
        QPainterPath const path = BoxOutline(w, h);
        if (look.base.style() != Qt::NoBrush)
            painter.fillPath(path, look.base);
        painter.fillPath(path, look.shade);

        QColor const white(0xff, 0xff, 0xff);
        // Puts the one-pixel line on the centre of a pixel row, so antialiasing does not spread it
        // over two rows: h = 20 and h = 21 both give 10.5.
        double const c = std::floor(h * 0.5) + 0.5;
        QPen dotted(QBrush(white), 1.0);
        dotted.setStyle(Qt::DotLine);
        painter.setPen(dotted);
        painter.drawLine(QPointF(0, c), QPointF(w, c));
        double const m = std::floor(w * 0.5) + 0.5;
        painter.setPen(QPen(QBrush(white), 1.0));
        painter.drawLine(QPointF(m, 0), QPointF(m, h));

        painter.setFont(FactoryPainting::StyledFont(2));
        // A QRect made from two points includes both, so each letter box is 6x8 pixels. Both boxes
        // keep four pixels clear at their side, and the letters use the solid white pen set for
        // the middle line.
        painter.drawText(QRect(QPoint(4, 4), QPoint(9, 11)), Qt::AlignCenter, QStringLiteral("L"));
        painter.drawText(QRect(QPoint(w - 10, 4), QPoint(w - 5, 11)), Qt::AlignCenter, QStringLiteral("R"));

        // The border comes last so that it covers the ends of the two lines.
        painter.strokePath(path, QPen(QBrush(look.border), 1.5));
    });
}

QImage cBasicGraphicsFactory::ListSelectionWidgetBase::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    return FactoryPainting::PaintTransparent(size, [](QPainter& painter, int w, int h) {
        // The radius exceeds half the path's height, and Qt limits it to that half, so a wide
        // strip gets fully round ends: h = 24 asks for 12 on a path 20 high and gets 10.
        QPainterPath const path = FactoryPainting::RoundedPath(QRectF(1, 1, w - 4, h - 4), h / 2);
        QColor const dark(0x1e, 0x1e, 0x1e);
        painter.fillPath(path, dark);
        painter.strokePath(path, QPen(QBrush(dark), 2));
    });
}

QImage cBasicGraphicsFactory::ListSelectionWidgetHandle::GetPixmap(QSize size, QString style)
{
    // A style without "INACTIVE" gets an unfilled green ring; the inactive handle has the same
    // ring around a gradient.
    bool const inactive = Has(style, "INACTIVE");
    return FactoryPainting::PaintTransparent(size, [inactive](QPainter& painter, int w, int h) {
        painter.setPen(QPen(QBrush(QColor(0x8c, 0xc5, 0x40)), 2));
        if (inactive)
        {
            QLinearGradient fill(w / 2, 0, w / 2, h);
            fill.setColorAt(0, QColor(0xf5, 0xd7, 0x6e));
            fill.setColorAt(1, QColor(0x82, 0x82, 0x82));
            painter.setBrush(fill);
        }
        else
        {
            painter.setBrush(Qt::NoBrush);
        }
        // Same insets as the selection strip, so at equal heights the ring lines up with the
        // strip's top and bottom.
        painter.drawEllipse(QRectF(1, 1, w - 4, h - 4));
    });
}

QImage cBasicGraphicsFactory::FaderKnob::GetPixmap(QSize size, QString style)
{
    Q_UNUSED(style);
    auto const paint = [](QPainter& painter, int w, int h) {
        QPainterPath const path = FactoryPainting::RoundedPath(QRectF(1, 1, w - 2, h - 2), 5.0);
        // Grey at both ends and black between the 0.2 and 0.8 stops: at h = 54 the gradient runs
        // from y = 2 to 52 and is black from 12 to 42.
        QLinearGradient body(w * 0.5, 2, w * 0.5, h - 2);
        body.setColorAt(0, QColor(0x37, 0x38, 0x39));
        body.setColorAt(0.2, QColor(0, 0, 0));
        body.setColorAt(0.8, QColor(0, 0, 0));
        body.setColorAt(1, QColor(0x37, 0x38, 0x39));
        painter.fillPath(path, body);
        painter.setPen(QPen(QBrush(QColor(0xff, 0xff, 0xff)), 3.0));
        painter.drawLine(QPointF(0, h * 0.5), QPointF(w, h * 0.5));
        // Stroked after the white line, so the grey outline covers the line's ends.
        painter.strokePath(path, QPen(QBrush(QColor(0x66, 0x66, 0x66)), 2.0));
    };
    return FactoryPainting::PaintTransparent(size, paint, false);
}

QImage cBasicGraphicsFactory::FaderSlot::GetPixmap(QSize size, QString style)
{
    if (!style.startsWith(QLatin1String("FADER_STYLE_DEFAULT")))
    {
        // Like every painter, an unknown style is reported and gives no image.
        DebugErrTrace(FactoryPainting::TRACE_SOURCE, 834, __func__, "Unhandled Fader Style: %s",
                      qPrintable(style));
        return QImage();
    }
    // Counts as lit unless the style says "INACTIVE"; a bare default style is lit too.
    bool const lit = !Has(style, "INACTIVE");
    auto const paint = [lit](QPainter& painter, int w, int h) {
        // Six pixels wide and centred, with a radius of half that width for round ends; at w = 20
        // it spans x = 7 to 13.
        QPainterPath const path = FactoryPainting::RoundedPath(QRectF(w * 0.5 - 3, 0.5, 6, h - 1), 3.0);
        painter.fillPath(path, QColor(0, 0, 0));
        // Orange at alpha 170 over the black fill gives about (170, 110, 0), a darker orange than
        // the colour named here.
        if (lit)
            painter.fillPath(path, QColor(0xff, 0xa5, 0x00, 170));
    };
    return FactoryPainting::PaintTransparent(size, paint, false);
}

QImage cBasicGraphicsFactory::CalendarCell::GetPixmap(QSize size, QString style)
{
    return FactoryPainting::PaintTransparent(size, [&style](QPainter& painter, int w, int h) {
        // The first match wins, so "ENABLED" takes precedence over "SELECTED" when a style has
        // both. With none of the three words, the painter's default pen draws a plain outline
        // without a fill.
        if (Has(style, "DISABLED"))
        {
            painter.setPen(QPen(QBrush(QColor::fromRgba(UNSELECTABLE_CELL_BORDER)), CELL_BORDER_WIDTH));
            painter.setBrush(QColor::fromRgba(UNSELECTABLE_CELL_FILL));
        }
        else if (Has(style, "ENABLED"))
        {
            painter.setPen(QPen(QBrush(QColor::fromRgba(SELECTABLE_CELL_BORDER)), CELL_BORDER_WIDTH));
            painter.setBrush(QColor::fromRgba(SELECTABLE_CELL_FILL));
        }
        else if (Has(style, "SELECTED"))
        {
            painter.setPen(QPen(QBrush(QColor::fromRgba(SELECTED_CELL_BORDER)), CELL_BORDER_WIDTH));
            painter.setBrush(QColor::fromRgba(SELECTED_CELL_FILL));
        }
        // The pen is centred on the image edge, so one of its two pixels falls outside and a
        // one-pixel border remains visible.
        painter.drawRect(QRect(0, 0, w, h));
    });
}
