#pragma once
// Pieces shared by the widget, tab, button, panel and control painters of the graphics factory.
#include "QtGUIComponents/Widgets/DrawingUtility.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLatin1String>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QString>

namespace FactoryPainting
{
// Source name under which the painters report unhandled styles.
constexpr char const* TRACE_SOURCE = "QtGUIComponents/BasicGraphicsFactory";

// The style names that word (the painters' styles are words joined by '_' and '*').
inline bool Has(QString const& style, char const* word) { return style.contains(QLatin1String(word)); }

// colour with the given alpha (0-255).
inline QColor WithAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

// A rectangle with corners of the given radius in pixels.
inline QPainterPath RoundedPath(QRectF const& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius, Qt::AbsoluteSize);
    return path;
}

// A painter on image with all three quality hints, or with antialiasing only.
inline void UseQualityHints(QPainter& painter) { cDrawingUtility::SetQualityRenderHints(painter); }
inline void UseAntialiasingOnly(QPainter& painter) { painter.setRenderHints(QPainter::Antialiasing); }

// A transparent image of size, painted by paint(painter, width, height) with the quality hints
// (or with antialiasing only); a size without pixels gives the null image.
template <class tPaint>
QImage PaintTransparent(QSize size, tPaint paint, bool qualityHints = true)
{
    QImage image = cDrawingUtility::CreateTransparentImage(size);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    if (qualityHints)
        UseQualityHints(painter);
    else
        UseAntialiasingOnly(painter);
    paint(painter, size.width(), size.height());
    return image;
}

// Scaled font entry i of the font manager, and the font of its styled entry n (1 to 3). The
// font manager must have been initialised.
QFont ScaledFont(int entry);
QFont StyledFont(int n);

// The framed panel background: the bar group's colour items, "TRANSPARENT", "TABBAR" with its
// sides, "TITLEBAR", "MAIN" and "NORTH". The panel and the tab pane differ only in their default
// brushes (either may be Qt::NoBrush).
QImage PaintPanelBackground(QSize size, QString const& style, QBrush background, QBrush frame);
} // namespace FactoryPainting
