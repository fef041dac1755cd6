// One tab of a tab bar, and the page panel under a tab bar. Both shapes round their top-left
// and bottom-right corners a little and the other two a lot.
#include "QtGUIComponents/BasicGraphicsFactory.h"
#include "QtGUIComponents/BasicGraphicsFactoryPainterSupport.h"
#include "TWNet/Core/Trace.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace
{
constexpr QRgb TAB_BLUE = 0xff446cb3;
constexpr QRgb TAB_INACTIVE_GREY = 0xff5a5a5a;
constexpr QRgb TAB_SHADE = 0xff1e1e1e;
constexpr QRgb TAB_TRANSPARENT = 0x00000000;

// Corner flags: top-left small, top-right large, bottom-right small, bottom-left large.
void AddTabShape(QPainterPath& path, QRectF rect, double small, double large)
{
    cDrawingUtility::DrawMajorMinorRoundedRect(path, rect, small, large, false, true, false, true);
}

using FactoryPainting::Has;
} // namespace

QImage cBasicGraphicsFactory::TabBackground::GetPixmap(QSize size, QString style)
{
    bool const inactive = Has(style, "INACTIVE");
    if (!inactive && !Has(style, "ACTIVE"))
    {
        DebugErrTrace(FactoryPainting::TRACE_SOURCE, 887, __func__, "Tab type not recognised! %s",
                      qPrintable(style));
        return QImage();
    }
    return FactoryPainting::PaintTransparent(size, [&style, inactive](QPainter& painter, int w, int h) {
        // The shape runs 10 pixels past the image on the side that joins the page.
        int top = 0;
        int bottom = h - 1;
        if (Has(style, "TOP_EDGE") || Has(style, "LEFT_EDGE"))
            bottom = h + 9;
        else if (Has(style, "RIGHT_EDGE") || Has(style, "BOTTOM_EDGE"))
            top = -10;

        QPainterPath outer;
        QPainterPath inner;
        AddTabShape(outer, QRectF(0, top, w, bottom - top + 1), 3.0, 10.0);
        AddTabShape(inner, QRectF(1, top + 1, w - 2, bottom - top - 1), 2.0, 9.0);

        painter.fillPath(outer, QColor::fromRgba(TAB_BLUE));
        painter.fillPath(inner, QColor::fromRgba(inactive ? TAB_INACTIVE_GREY : TAB_BLUE));

        if (inactive && Has(style, "EDGE"))
        {
            QLinearGradient shade;
            bool directed = true;
            if (Has(style, "TOP") || Has(style, "LEFT"))
                shade = QLinearGradient(0, h - 1, 0, 0);
            else if (Has(style, "BOTTOM") || Has(style, "RIGHT"))
                shade = QLinearGradient(0, 0, 0, h - 1);
            else
                directed = false;
            if (directed)
            {
                shade.setColorAt(0, QColor::fromRgba(TAB_SHADE));
                shade.setColorAt(0.2, QColor::fromRgba(TAB_TRANSPARENT));
                painter.fillPath(outer, shade);
            }
        }
    });
}

QImage cBasicGraphicsFactory::TabPane::GetPixmap(QSize size, QString style)
{
    QBrush const frame = style.contains(QLatin1String("BORDER")) ? QBrush(QColor::fromRgba(TAB_BLUE))
                                                                  : QBrush(Qt::NoBrush);
    return FactoryPainting::PaintPanelBackground(size, style, QBrush(QColor::fromRgba(TAB_BLUE)), frame);
}
