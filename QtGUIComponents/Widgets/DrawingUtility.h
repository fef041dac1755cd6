#pragma once
// Geometry and colour helpers of the procedural painters: rectangle shrinking and centring,
// rounded outlines whose corners take one of two radii, quarter-ellipse corner arcs, the
// eyebrow arc, alpha and HSV colour transforms, pixmap rotation and SVG rendering at a size.
//
// Every painter of the graphics factory follows the same conventions: a new ARGB32 image of
// exactly the requested size filled fully transparent (CreateTransparentImage), a painter with
// the quality hints on (SetQualityRenderHints), outlines as double-precision paths (a one-pixel
// outline round the whole image on (0.5, 0.5, w - 1, h - 1)), solid pens QPen(brush, width)
// with square caps and bevel joins, and the image returned by value.
#include "QtGUIComponents/Widgets/ScreenScaling.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;
class QWidget;

// The corner a quarter-ellipse arc turns around.
enum eEllipseSector : int
{
    eEllipseTopLeft = 0,
    eEllipseTopRight = 1,
    eEllipseBottomRight = 2,
    eEllipseBottomLeft = 3,
};

class cDrawingUtility
{
public:
    static constexpr double PI = 3.141592654;

    cDrawingUtility() = default;
    virtual ~cDrawingUtility();

    // The one instance made at start-up (gDrawingUtility); logs "gDrawingUtility is NULL" and
    // returns null when it has not been made.
    static cDrawingUtility* Instance();

    // Every edge moved inwards by n (in place / as a copy).
    static void ShrinkRect(QRect& r, int n);
    static QRect ShrunkRect(QRect r, int n);
    // (x + d, y + d, width - 2d, height - 2d); nothing clamps a negative size.
    static QRectF ShrunkRectF(QRectF r, double d);
    // Moves r (size kept) to the centre of outer; the integer form halves towards zero.
    static void CentreRectInRect(QRectF& r, QRectF outer);
    static void CentreRectInRect(QRect& r, QRect outer);

    // Appends a quarter circle that starts at the path's current position and turns
    // clockwise / anticlockwise (as seen on screen) around the given corner.
    static void DrawClockwiseQuarterEllipse(QPainterPath& path, eEllipseSector sector, int radius);
    static void DrawAntiClockwiseQuarterEllipse(QPainterPath& path, eEllipseSector sector, int radius);

    // A closed rounded rectangle, clockwise from the top edge; each corner takes radius B when
    // its flag is set and radius A otherwise (flags top-left, top-right, bottom-right,
    // bottom-left).
    static void DrawMajorMinorRoundedRect(QPainterPath& path, QRectF rect, double radiusA, double radiusB,
                                          bool topLeft, bool topRight, bool bottomRight, bool bottomLeft);
    // As above; a corner whose rounded flag is false is square.
    static void DrawMajorMinorRoundedRect(QPainterPath& path, QRectF rect, double radiusA, double radiusB,
                                          bool roundTopLeft, bool roundTopRight, bool roundBottomRight,
                                          bool roundBottomLeft, bool majorTopLeft, bool majorTopRight,
                                          bool majorBottomRight, bool majorBottomLeft);

    // A circular arc across the width of size, spanning angle (radians), symmetric about the
    // top of its circle, ending 8 scaled pixels inside each side, its circle 4 + top below the top.
    static void DrawEyeBrowOutline(QPainterPath& path, QSize size, double angle, double top);

    // Every pixel whose alpha is not 0 gets the new alpha, its colour bytes kept.
    static void ApplyAlpha(QImage& image, unsigned char alpha);
    // HSV shift: hue wrapped into 0..359, saturation, value and alpha clamped to 0..255.
    static QColor TransformColour(QColor colour, int dHue, int dSaturation, int dValue, int dAlpha);
    // Rotates the pixmap in place about the z axis (fast transformation).
    static void RotateByDegrees(QPixmap& pixmap, double degrees);
    // An ARGB32 image of the size, transparent, with the SVG file rendered over all of it.
    static QImage LoadSvgAtSize(QString path, QSize size);

    // The repaint request of the widgets: queues QWidget::update to the widget's thread (so it
    // may be called from any thread) when the widget is visible, updatable and not empty.
    static void Update(QWidget* w);
    // Antialiasing, smooth pixmap transformation and high-quality antialiasing.
    static void SetHighQuality(QPainter& painter);
    // Every edge of r moved inwards by d, in place.
    static void ShrinkRectF(QRectF& r, double d);
    // Switch for the widgets' repaint requests; always on.
    static bool mAllowUpdates;

    // The painters' conventions.
    static QImage CreateTransparentImage(QSize size);
    static void SetQualityRenderHints(QPainter& painter);
};

extern cDrawingUtility* gDrawingUtility;
