#pragma once
// The unlit part of a meter, drawn directly as scene-graph geometry: a rectangle or rounded
// rectangle of one colour covering the item from its top down to clipHeight (or from its
// bottom up, with invertY), with a 0.75-pixel antialiased edge when rounded.
#include <QColor>
#include <QQuickItem>
#include <QSGGeometry>

class QSGNode;

class cMeterClipItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(float radius READ GetRadius WRITE SetRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool invertY READ GetInvertY WRITE SetInvertY NOTIFY invertYChanged)
    Q_PROPERTY(float clipHeight READ GetClipHeight WRITE SetClipHeight NOTIFY clipHeightChanged)
    Q_PROPERTY(QColor color READ GetColor WRITE SetColor NOTIFY colorChanged)

public:
    explicit cMeterClipItem(QQuickItem* parent = nullptr);
    ~cMeterClipItem() override;

    float GetRadius() const { return mRadius; }
    void SetRadius(float radius);
    bool GetInvertY() const { return mInvertY; }
    void SetInvertY(bool invert);
    float GetClipHeight() const { return mClipHeight; }
    void SetClipHeight(float height);
    QColor GetColor() const { return mColor; }
    void SetColor(QColor colour);

    bool IsGeometryDirty() const { return mGeometryDirty; }

    // Rebuilds the vertices for the current size and properties and clears the dirty flag
    // (an item without area gets no vertices and stays dirty).
    void RecalculateGeometry(QSGGeometry* geometry);
    // The feather point of cur: 0.75 pixels outward along the bisector of its corner.
    static QSGGeometry::ColoredPoint2D GetAntialiasPoint(QSGGeometry::ColoredPoint2D const& prev,
                                                         QSGGeometry::ColoredPoint2D const& cur,
                                                         QSGGeometry::ColoredPoint2D const& next);

signals:
    void radiusChanged();
    void invertYChanged();
    void clipHeightChanged();
    void colorChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private slots:
    void SetGeometryDirty();

private:
    float mRadius = 0.0f;
    bool mInvertY = false;
    float mClipHeight = 0.0f;
    QColor mColor = QColor(Qt::white);
    bool mGeometryDirty = true;
};
