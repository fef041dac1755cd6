/*
 * Builds the outlines, colours and images that widget painters use, and forwards repaint requests
 * to widgets. The path helpers append to the caller's path and leave stroking or filling to the
 * caller. The two quarter-arc functions differ only in their table and the sign of the sweep, and
 * both rounded-rectangle overloads reduce their corner flags to four radii for one shared routine.
 * SVG rendering starts from a transparent image, and an empty size ends it early with a null
 * image. The helpers are static, so they work without the instance; the update switch and the
 * instance pointer are the only shared data.
 */
#include "QtGUIComponents/Widgets/DrawingUtility.h"

#include "TWNet/Core/Trace.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QTransform>
#include <QWidget>

#include <cmath>

cDrawingUtility* gDrawingUtility = nullptr;

// Before C++17 a static constexpr member still needs this definition if it is bound to a reference
// or has its address taken.
constexpr double cDrawingUtility::PI;

cDrawingUtility::~cDrawingUtility() = default;

bool cDrawingUtility::mAllowUpdates = true;

void cDrawingUtility::Update(QWidget* w)
{
    if (w == nullptr || !mAllowUpdates)
        return;
    // Read from other threads too: a stale answer only skips or adds one repaint.
    if (!w->isVisible() || !w->updatesEnabled() || w->width() < 1 || w->height() < 1)
        return;
    // On the widget's own thread this is a direct call; from another thread it is posted as an
    // event, so update() itself runs on the widget's thread.
    QMetaObject::invokeMethod(w, "update", Qt::AutoConnection);
}

void cDrawingUtility::SetHighQuality(QPainter& painter)
{
    // The deprecation warning is silenced for this one statement only, because it uses the hint by
    // name.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::HighQualityAntialiasing);
    QT_WARNING_POP
}

void cDrawingUtility::ShrinkRectF(QRectF& r, double d)
{
    r.adjust(d, d, -d, -d);
}

cDrawingUtility* cDrawingUtility::Instance()
{
    if (gDrawingUtility == nullptr)
        TRACE_ERR("gDrawingUtility is NULL");
    return gDrawingUtility;
}

void cDrawingUtility::ShrinkRect(QRect& r, int n)
{
    r.adjust(n, n, -n, -n);
}

QRect cDrawingUtility::ShrunkRect(QRect r, int n)
{
    return r.adjusted(n, n, -n, -n);
}

QRectF cDrawingUtility::ShrunkRectF(QRectF r, double d)
{
    return QRectF(r.x() + d, r.y() + d, r.width() - 2 * d, r.height() - 2 * d);
}

void cDrawingUtility::CentreRectInRect(QRectF& r, QRectF outer)
{
    r.moveTopLeft(QPointF(outer.left() + (outer.width() - r.width()) / 2,
                          outer.top() + (outer.height() - r.height()) / 2));
}

void cDrawingUtility::CentreRectInRect(QRect& r, QRect outer)
{
    // With outer at 0 and 10 wide, an r 7 wide lands at 3 / 2 = 1; an r 13 wide lands at -3 / 2 =
    // -1 and overhangs both sides.
    r.moveTopLeft(QPoint(outer.left() + (outer.width() - r.width()) / 2,
                         outer.top() + (outer.height() - r.height()) / 2));
}

namespace
{
// Where a quarter arc's circle lies, in radii from the path's current point, and the angle
// (degrees) the arc starts at.
struct sQuarterArc
{
    int mDx;
    int mDy;
    double mStart;
};

// Adds the arc of the sector (one entry of arcs per sector) swept by sweep degrees; false,
// adding nothing, for a value that is no sector.
bool AddQuarterArc(QPainterPath& path, eEllipseSector sector, int radius, sQuarterArc const (&arcs)[4], double sweep)
{
    // The sector indexes a four-entry table, so it must be checked before the lookup.
    if (sector < eEllipseTopLeft || sector > eEllipseBottomLeft)
        return false;
    sQuarterArc const& arc = arcs[sector];
    QPointF const p = path.currentPosition();
    double const r = radius;
    double const side = 2 * r;
    // The circle is placed so that its point at the start angle is the current position; otherwise
    // arcTo would first draw a joining line. Clockwise top left with radius 10 from (0, 10) gives
    // the square (0, 0, 20, 20), starts at its leftmost point and ends at (10, 0).
    path.arcTo(QRectF(p.x() + arc.mDx * r, p.y() + arc.mDy * r, side, side), arc.mStart, sweep);
    return true;
}
} // namespace

void cDrawingUtility::DrawClockwiseQuarterEllipse(QPainterPath& path, eEllipseSector sector, int radius)
{
    // Top left, top right, bottom right, bottom left.
    static sQuarterArc const arcs[4] = {{0, -1, 180}, {-1, 0, 90}, {-2, -1, 0}, {-1, -2, 270}};
    if (!AddQuarterArc(path, sector, radius, arcs, -90))
        TRACE_ERR("Unhandled enum value");
}

void cDrawingUtility::DrawAntiClockwiseQuarterEllipse(QPainterPath& path, eEllipseSector sector, int radius)
{
    // Same sector order as the clockwise table, but each entry starts at the other end of its
    // corner's arc.
    static sQuarterArc const arcs[4] = {{-1, 0, 90}, {-2, -1, 0}, {-1, -2, 270}, {0, -1, 180}};
    if (!AddQuarterArc(path, sector, radius, arcs, 90))
        TRACE_ERR("Unhandled enum value");
}

namespace
{
// Each edge stops one radius short of the corner, exactly where the next arc begins. For a
// rectangle (0, 0, 100, 50) with a top-right radius of 10, the line ends at (90, 0) and the arc
// runs to (100, 10). A zero radius gives a null arc rectangle, which Qt skips, leaving a square
// corner. Radii are not limited to the rectangle's size.
void RoundedRectPath(QPainterPath& path, QRectF rect, double rTL, double rTR, double rBR, double rBL)
{
    double const x = rect.x();
    double const y = rect.y();
    double const R = x + rect.width();
    double const B = y + rect.height();
    path.moveTo(x + rTL, y);
    path.lineTo(R - rTR, y);
    path.arcTo(QRectF(R - 2 * rTR, y, 2 * rTR, 2 * rTR), 90, -90);
    path.lineTo(R, B - rBR);
    path.arcTo(QRectF(R - 2 * rBR, B - 2 * rBR, 2 * rBR, 2 * rBR), 0, -90);
    path.lineTo(x + rBL, B);
    path.arcTo(QRectF(x, B - 2 * rBL, 2 * rBL, 2 * rBL), 270, -90);
    path.lineTo(x, y + rTL);
    path.arcTo(QRectF(x, y, 2 * rTL, 2 * rTL), 180, -90);
    path.closeSubpath();
}
}

void cDrawingUtility::DrawMajorMinorRoundedRect(QPainterPath& path, QRectF rect, double radiusA, double radiusB,
                                                bool topLeft, bool topRight, bool bottomRight, bool bottomLeft)
{
    RoundedRectPath(path, rect, topLeft ? radiusB : radiusA, topRight ? radiusB : radiusA,
                    bottomRight ? radiusB : radiusA, bottomLeft ? radiusB : radiusA);
}

void cDrawingUtility::DrawMajorMinorRoundedRect(QPainterPath& path, QRectF rect, double radiusA, double radiusB,
                                                bool roundTopLeft, bool roundTopRight, bool roundBottomRight,
                                                bool roundBottomLeft, bool majorTopLeft, bool majorTopRight,
                                                bool majorBottomRight, bool majorBottomLeft)
{
    // A corner that is not rounded gets radius 0 whatever its major flag says.
    auto radius = [&](bool rounded, bool major) { return rounded ? (major ? radiusB : radiusA) : 0.0; };
    RoundedRectPath(path, rect, radius(roundTopLeft, majorTopLeft), radius(roundTopRight, majorTopRight),
                    radius(roundBottomRight, majorBottomRight), radius(roundBottomLeft, majorBottomLeft));
}

void cDrawingUtility::DrawEyeBrowOutline(QPainterPath& path, QSize size, double angle, double top)
{
    double const f = cScreenScaling::GetScalingFactor();
    int const h = size.width() / 2;
    double const halfChord = h - 8 * f;
    double const s = std::sin(angle / 2);
    // A zero angle has no circle through the chord: nothing to draw.
    if (!(std::fabs(s) > 1e-9))
        return;
    // Half the chord is radius * sin(angle / 2). At scale 1, a width of 216 gives a half chord of
    // 100; an angle of 60 degrees (passed in radians) then gives radius 200, and the arc runs from
    // x = 8 to x = 208.
    double const radius = halfChord / s;
    if (!std::isfinite(radius))
        return;
    double const degrees = angle * 360.0 / 6.283185307179586;
    QRectF const square(h - radius, 4 * f + top, 2 * radius, 2 * radius);
    double const startDeg = 90 + degrees / 2;
    double const startRad = startDeg * 6.283185307179586 / 360.0;
    QPointF const centre = square.center();
    // Starts a new subpath at the arc's left end, so arcTo draws no line from the previous
    // position. The sine is subtracted because Qt's arc angles turn anticlockwise while y grows
    // downwards.
    path.moveTo(centre.x() + radius * std::cos(startRad), centre.y() - radius * std::sin(startRad));
    path.arcTo(square, startDeg, -degrees);
}

// Fully transparent pixels stay untouched, so after a call with alpha 0 a later call cannot bring
// the picture back. With alpha 0x80, pixel 0xFF102030 becomes 0x80102030. An image that is not 32
// bits deep comes back as ARGB32.
void cDrawingUtility::ApplyAlpha(QImage& image, unsigned char alpha)
{
    if (image.isNull())
        return;
    // Premultiplied pixels cannot take a new alpha with their colour bytes kept (a colour byte
    // above its alpha is no valid pixel): such images are changed in their plain form.
    QImage::Format const original = image.format();
    bool const convertBack = original == QImage::Format_ARGB32_Premultiplied;
    if (image.depth() != 32 || convertBack)
        image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
    {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
        {
            QRgb const p = line[x];
            if (qAlpha(p) != 0)
                line[x] = (p & 0x00FFFFFFu) | (static_cast<QRgb>(alpha) << 24);
        }
    }
    if (convertBack)
        image = image.convertToFormat(original);
}

QColor cDrawingUtility::TransformColour(QColor colour, int dHue, int dSaturation, int dValue, int dAlpha)
{
    QColor const hsv = colour.toHsv();
    int hue = hsv.hsvHue() + dHue;
    // Loops, since a shift may exceed a full turn: 350 + 400 = 750 becomes 390, then 30.
    while (hue < 0)
        hue += 360;
    while (hue > 359)
        hue -= 360;
    int const saturation = qBound(0, hsv.hsvSaturation() + dSaturation, 255);
    int const value = qBound(0, hsv.value() + dValue, 255);
    int const alpha = qBound(0, hsv.alpha() + dAlpha, 255);
    return QColor::fromHsv(hue, saturation, value, alpha);
}

void cDrawingUtility::RotateByDegrees(QPixmap& pixmap, double degrees)
{
    QTransform transform;
    transform.rotate(degrees, Qt::ZAxis);
    // The result is sized to hold the rotated picture, so a 100 x 100 pixmap turned by 45 degrees
    // grows to about 141 x 141; callers must position it by its new size.
    pixmap = pixmap.transformed(transform, Qt::FastTransformation);
}

QImage cDrawingUtility::LoadSvgAtSize(QString path, QSize size)
{
    QImage image = CreateTransparentImage(size);
    if (image.isNull())
        return image;
    QSvgRenderer renderer(path);
    QPainter painter(&image);
    SetQualityRenderHints(painter);
    // The drawing is stretched to the full size, without keeping its proportions. If the file
    // could not be loaded, nothing is drawn and the image stays transparent.
    renderer.render(&painter, QRectF(0, 0, size.width(), size.height()));
    return image;
}

QImage cDrawingUtility::CreateTransparentImage(QSize size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return QImage();
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so painting on it without this fill would leave
    // garbage around the drawing.
    image.fill(Qt::transparent);
    return image;
}

void cDrawingUtility::SetQualityRenderHints(QPainter& painter)
{
    // 0x08 is the high-quality antialiasing hint; Qt 5.15 keeps the value but names it
    // deprecated, so it is set by value.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           static_cast<QPainter::RenderHint>(0x08));
}
