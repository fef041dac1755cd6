#pragma once
// The cells of the grid control drawn as one item. A 64 x 64 matrix is 4096 cells, and a QML
// item per cell (with its text and crosspoint) took a quarter of a second to make and as long
// again on every rebuild, all of it on the GUI thread. Here a cell is a snapshot of its
// object's properties (row, column, displayed, colour, text, textColour, and the value of its
// faderDriver and muteSwitchDriver in crosspoint mode), refreshed when the object or one of
// its drivers signals a change, and only the cells within the item's bounds are painted. A
// cell is watched from the first time it comes into view (at the polish before a frame): a
// rebuilt matrix of which a few hundred cells show makes a few hundred watches, not 4096.
//
// The cell objects are the page backends' cells or plain QML objects with the same
// properties; a missing property reads as its default.
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>
#include <QVariant>
#include <QVector>

class cGridCellLayer;

// Relays the change signals of one cell object (index >= 0) or one driver (index -1) to the
// layer with who changed, since QObject::sender() walks every connection the receiver has,
// and the layer has thousands.
class cGridCellLayerWatch : public QObject
{
    Q_OBJECT
public:
    cGridCellLayerWatch(cGridCellLayer& layer, QObject* watched, int cell);
    int Cell() const { return mCell; }
public slots:
    void Changed();
    void Gone();

private:
    cGridCellLayer& mLayer;
    QObject* const mWatched;
    int const mCell;
};

class cGridCellLayer : public QQuickPaintedItem
{
    Q_OBJECT
    // A list of cell objects: QList<QObject*>, or a script array of objects.
    Q_PROPERTY(QVariant cells READ cells WRITE setCells NOTIFY cellsChanged)
    Q_PROPERTY(qreal cellWidth READ cellWidth WRITE setCellWidth NOTIFY viewChanged)
    Q_PROPERTY(qreal offsetX READ offsetX WRITE setOffsetX NOTIFY viewChanged)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY viewChanged)
    Q_PROPERTY(qreal cellScale READ cellScale WRITE setCellScale NOTIFY viewChanged)
    Q_PROPERTY(bool showText READ showText WRITE setShowText NOTIFY viewChanged)
    Q_PROPERTY(bool crosspoints READ crosspoints WRITE setCrosspoints NOTIFY viewChanged)
public:
    explicit cGridCellLayer(QQuickItem* parent = nullptr);

    QVariant cells() const { return mCellsValue; }
    void setCells(QVariant const& cells);
    qreal cellWidth() const { return mCellWidth; }
    void setCellWidth(qreal width);
    qreal offsetX() const { return mOffsetX; }
    void setOffsetX(qreal offset);
    qreal offsetY() const { return mOffsetY; }
    void setOffsetY(qreal offset);
    qreal cellScale() const { return mScale; }
    void setCellScale(qreal scale);
    bool showText() const { return mShowText; }
    void setShowText(bool show);
    bool crosspoints() const { return mCrosspoints; }
    void setCrosspoints(bool on);

    void paint(QPainter* painter) override;
    // Reads again and watches from now on every cell in view that is not watched yet (done at
    // each polish; a layer outside a window is polished by hand).
    void WatchVisibleCells();

protected:
    void geometryChanged(QRectF const& newGeometry, QRectF const& oldGeometry) override;
    void updatePolish() override;
public:

    // The cell drawn at this row and column (its object), or null.
    Q_INVOKABLE QObject* cellAt(int row, int column) const;
    // How many cells are drawn: displayed and within the item's bounds.
    Q_INVOKABLE int drawnCells() const;

signals:
    void cellsChanged();
    void viewChanged();

private:
    friend class cGridCellLayerWatch;
    void CellChanged(int index);
    void DriverChanged(QObject* driver);
    void CellGone(int index);
    void DriverGone(QObject* driver);

    struct sCell {
        QPointer<QObject> object;
        int row = 0;
        int column = 0;
        bool displayed = true;
        QColor colour = Qt::transparent;
        QColor textColour = Qt::white;
        QString text;
        QObject* fader = nullptr;
        QObject* mute = nullptr;
        bool hasFader = false;
        bool hasMute = false;
        qreal level = 0;
        bool muted = false;
        bool watched = false;
    };

    // Where a class keeps the cell properties (-1: it has none of that name), and the notify
    // signals to watch, looked up once per class.
    struct sMeta {
        QByteArray className;   // QML types' meta-objects come and go: a reused address is told apart
        int property[8];
        QVector<int> notify;
    };
    sMeta const& MetaOf(QObject* object, bool driver);

    void Clear();
    void Read(sCell& cell);
    void ReadDrivers(sCell& cell);
    qreal DriverValue(QObject* driver);
    // Connects the object's notify signals (of the cell properties, or a driver's value).
    cGridCellLayerWatch* Watch(QObject* object, int cell);
    void ForgetDriver(QObject* driver, int cell);
    void SetView(qreal& member, qreal value);
    void SetFlag(bool& member, bool value);
    QRectF BoxOf(sCell const& cell) const;

    QVariant mCellsValue;
    QVector<sCell> mCells;
    // The cells that show each driver.
    QMultiHash<QObject*, int> mCellsOfDriver;
    QHash<QMetaObject const*, sMeta> mCellMeta;
    QHash<QMetaObject const*, sMeta> mDriverMeta;
    QVector<cGridCellLayerWatch*> mCellWatches;
    QHash<QObject*, cGridCellLayerWatch*> mDriverWatches;
    QHash<int, int> mCellAtPlace;   // row * 65536 + column -> cell
    qreal mCellWidth = 37;
    qreal mOffsetX = 0;
    qreal mOffsetY = 0;
    qreal mScale = 1;
    bool mShowText = false;
    bool mCrosspoints = false;
};
