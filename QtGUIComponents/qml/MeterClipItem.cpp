/*
 * Builds the triangle strip that paints a one-colour bar, with optional rounded corners, cut off
 * at a clip height. Property and size signals lead to one slot that sets a dirty flag and requests
 * a repaint. The next updatePaintNode call creates the node if there is none, and
 * RecalculateGeometry refills the vertices while the flag is set. The colour is stored in the
 * vertices, so a new colour needs the same rebuild as a new shape.
 */
#include "QtGUIComponents/qml/MeterClipItem.h"

#include "TWNet/Core/Trace.h"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

#include <algorithm>
#include <cmath>

namespace
{
// Radii below this have no defined segment count (1 - 0.2 / r < -1): drawn square.
constexpr float kSmallestRadius = 0.1f;
constexpr float kPi = 3.1415927f;
constexpr float kFeather = 0.75f;

struct sVec
{
    float x;
    float y;
};

// Unit vector, or the zero vector for a zero length (coinciding points have no direction).
sVec Normalise(sVec v)
{
    float const length = std::sqrt(v.x * v.x + v.y * v.y);
    if (!(length > 0.0f))
        return {0.0f, 0.0f};
    return {v.x / length, v.y / length};
}
}

cMeterClipItem::cMeterClipItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    // The setters leave the dirty flag alone, so a property without its connection here would be
    // repainted with the old vertices.
    connect(this, &QQuickItem::widthChanged, this, &cMeterClipItem::SetGeometryDirty);
    connect(this, &QQuickItem::heightChanged, this, &cMeterClipItem::SetGeometryDirty);
    connect(this, &cMeterClipItem::radiusChanged, this, &cMeterClipItem::SetGeometryDirty);
    connect(this, &cMeterClipItem::invertYChanged, this, &cMeterClipItem::SetGeometryDirty);
    connect(this, &cMeterClipItem::clipHeightChanged, this, &cMeterClipItem::SetGeometryDirty);
    connect(this, &cMeterClipItem::colorChanged, this, &cMeterClipItem::SetGeometryDirty);
}

cMeterClipItem::~cMeterClipItem() = default;

void cMeterClipItem::SetRadius(float radius)
{
    // Clamped before the comparison, so setting -5 on a radius of 0 emits nothing.
    if (radius < 0.0f)
        radius = 0.0f;
    if (radius == mRadius)
        return;
    mRadius = radius;
    emit radiusChanged();
}

void cMeterClipItem::SetInvertY(bool invert)
{
    if (invert == mInvertY)
        return;
    mInvertY = invert;
    emit invertYChanged();
}

void cMeterClipItem::SetClipHeight(float height)
{
    if (height == mClipHeight)
        return;
    mClipHeight = height;
    emit clipHeightChanged();
}

void cMeterClipItem::SetColor(QColor colour)
{
    if (colour == mColor)
        return;
    mColor = colour;
    update();
    emit colorChanged();
}

void cMeterClipItem::SetGeometryDirty()
{
    mGeometryDirty = true;
    update();
}

QSGNode* cMeterClipItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    QSGGeometryNode* node = nullptr;
    if (oldNode == nullptr)
    {
        auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 3);
        geometry->setLineWidth(1);
        geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
        node = new QSGGeometryNode;
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
        // The flag may have been cleared while filling an earlier node, so a new node has to force
        // its own rebuild.
        mGeometryDirty = true;
    }
    else if (oldNode->type() != QSGNode::GeometryNodeType)
    {
        DebugErrTrace("QtGUIComponents/qml/MeterClipItem", 272, __func__, "Could not get geometry node");
        return oldNode;
    }
    else
        node = static_cast<QSGGeometryNode*>(oldNode);

    if (mGeometryDirty)
    {
        RecalculateGeometry(node->geometry());
        node->markDirty(QSGNode::DirtyGeometry);
    }
    return node;
}

// Both unit vectors point from a neighbour towards cur, so at a convex corner their sum points
// outward. For prev (0, 0), cur (10, 0) and next (10, 10) they are (1, 0) and (0, -1), which puts
// the feather near (10.53, -0.53).
QSGGeometry::ColoredPoint2D cMeterClipItem::GetAntialiasPoint(QSGGeometry::ColoredPoint2D const& prev,
                                                              QSGGeometry::ColoredPoint2D const& cur,
                                                              QSGGeometry::ColoredPoint2D const& next)
{
    sVec const fromPrev = Normalise({cur.x - prev.x, cur.y - prev.y});
    sVec const fromNext = Normalise({cur.x - next.x, cur.y - next.y});
    sVec const out = Normalise({fromPrev.x + fromNext.x, fromPrev.y + fromNext.y});
    QSGGeometry::ColoredPoint2D p = cur;
    p.x = cur.x + kFeather * out.x;
    p.y = cur.y + kFeather * out.y;
    p.a = 0;
    return p;
}

void cMeterClipItem::RecalculateGeometry(QSGGeometry* geometry)
{
    float const w = static_cast<float>(width());
    float const h = static_cast<float>(height());
    float const c = mClipHeight;
    if (!(w > 0.0f) || !(h > 0.0f))
    {
        geometry->allocate(0);
        return;
    }

    // The scene graph blends premultiplied colours: solid vertices carry the colour times its
    // alpha, feather vertices fade to nothing.
    int const alpha = mColor.alpha();
    // The 127 makes the division round to nearest: 200 at alpha 127 gives 100, where truncation
    // would give 99.
    auto premultiplied = [alpha](int component) { return static_cast<uchar>((component * alpha + 127) / 255); };
    uchar const red = premultiplied(mColor.red());
    uchar const green = premultiplied(mColor.green());
    uchar const blue = premultiplied(mColor.blue());
    uchar const a = static_cast<uchar>(alpha);
    auto solid = [&](QSGGeometry::ColoredPoint2D& v, float x, float y) { v.set(x, y, red, green, blue, a); };

    float r = std::min({mRadius, w / 2.0f, h / 2.0f});
    if (r < kSmallestRadius)
    {
        geometry->allocate(4);
        QSGGeometry::ColoredPoint2D* v = geometry->vertexDataAsColoredPoint2D();
        float const top = mInvertY ? h - c : 0.0f;
        float const bottom = mInvertY ? h : c;
        solid(v[0], 0.0f, top);
        solid(v[1], w, top);
        solid(v[2], 0.0f, bottom);
        solid(v[3], w, bottom);
        mGeometryDirty = false;
        return;
    }

    // Segments per quarter circle, chosen so that a chord strays at most 0.2 from the arc. For r =
    // 10 the quotient is about 3.92, so n = 4 and a step is 22.5 degrees.
    int const n = static_cast<int>(std::ceil(kPi / (4.0f * std::acos(1.0f - 0.2f / r))));
    float const step = kPi / (2.0f * static_cast<float>(n));
    int const bodyCount = 4 * (n + 1);
    // Must match the writes below: body, four joining vertices, two per outline point and two to
    // close. For n = 4 that is 20 + 4 + 40 + 2 = 66.
    int const count = 12 * (n + 1) + 6;
    geometry->allocate(count);
    QSGGeometry::ColoredPoint2D* v = geometry->vertexDataAsColoredPoint2D();

    for (int i = 0; i <= n; ++i)
    {
        float const angle = static_cast<float>(i) * step;
        float const xl = r - std::sin(angle) * r;
        float const d = r - std::cos(angle) * r;
        float yt;
        float yb;
        if (!mInvertY)
        {
            // Rows past the clip line are moved onto it and enclose no area, so the vertex count
            // does not depend on the clip height. With h = 100, r = 10 and c = 50, every bottom
            // row lands on y = 50.
            yt = std::min(d, c);
            yb = std::min(h - d, c);
        }
        else
        {
            yt = std::max(d, h - c);
            yb = std::max(h - d, h - c);
        }
        solid(v[2 * i], xl, yt);
        solid(v[2 * i + 1], w - xl, yt);
        // The bottom rows are filled backwards to keep the strip running top to bottom: for n = 4,
        // i = 0 writes 18 and 19, i = 4 writes 10 and 11.
        solid(v[4 * n + 2 - 2 * i], xl, yb);
        solid(v[4 * n + 3 - 2 * i], w - xl, yb);
    }

    // Repeated vertices give zero-area triangles, which take the strip from the body's end to the
    // outline's start without drawing across the shape.
    int k = bodyCount;
    v[k++] = v[bodyCount - 1];
    v[k++] = v[bodyCount - 1];
    v[k++] = v[1];
    v[k++] = v[1];

    // The outline: the right column (odd indices) top to bottom, then the left column (even
    // indices) bottom to top, a closed loop.
    int const points = bodyCount;
    auto outline = [&](int j) -> QSGGeometry::ColoredPoint2D const& {
        // The loop asks for the neighbours -1 and points, which wrap to the last and the first
        // point.
        j = ((j % points) + points) % points;
        int const half = points / 2;
        return j < half ? v[2 * j + 1] : v[bodyCount - 2 - 2 * (j - half)];
    };
    int const featherStart = k;
    for (int j = 0; j < points; ++j)
    {
        v[k++] = outline(j);
        QSGGeometry::ColoredPoint2D feather = GetAntialiasPoint(outline(j - 1), outline(j), outline(j + 1));
        feather.r = feather.g = feather.b = 0;  // premultiplied: nothing at alpha 0
        v[k++] = feather;
    }
    // Repeating the first solid and feather pair closes the ring.
    v[k] = v[featherStart];
    v[k + 1] = v[featherStart + 1];
    mGeometryDirty = false;
}
