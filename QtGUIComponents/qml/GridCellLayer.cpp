/*
 * Paints a whole grid of cells, each described by a QObject's properties, in a single item.
 * setCells copies the properties into mCells, and paint draws from those copies. Cells are watched
 * for changes once they first come into view: changes of cells, view or size request a polish,
 * which scans for newly visible ones. Watch objects then route change signals to CellChanged or
 * DriverChanged, which refresh the copies and request a repaint. Watches, driver map and place map
 * all refer to cells by index in mCells, so entries stay in position until Clear.
 */
#include "QtGUIComponents/qml/GridCellLayer.h"

#include <QFont>
#include <QJSValue>
#include <QMetaProperty>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace
{
char const* const CELL_PROPERTIES[] = {"row",  "column",     "displayed",   "colour",
                                       "text", "textColour", "faderDriver", "muteSwitchDriver"};
// Indexes into CELL_PROPERTIES and into sMeta::property; the order must match the names above.
enum { ROW, COLUMN, DISPLAYED, COLOUR, TEXT, TEXT_COLOUR, FADER, MUTE };
// Makes one map key from row and column: row 2, column 3 gives 131075. Keys are unique for columns
// 0 to 65535, and rows up to 32767 fit an int.
constexpr int PLACE_STRIDE = 65536;

// The crosspoint's colours: unlit, lit, and both when muted; white without a mute driver.
QColor const CROSSPOINT_BACK(0x66, 0x66, 0x66);
QColor const CROSSPOINT_LIT(0xDD, 0xDD, 0xDD);
QColor const CROSSPOINT_MUTED_BACK(0x66, 0x00, 0x00);
QColor const CROSSPOINT_MUTED_LIT(0xDD, 0x00, 0x00);

// Accepts a list from C++ or a JavaScript array from QML. A ready object list is returned as it
// is, null entries included; from other lists, entries that are not objects are dropped.
QList<QObject*> ObjectsOf(QVariant const& value)
{
    QList<QObject*> out;
    QVariant v = value;
    if (v.userType() == qMetaTypeId<QJSValue>())
        v = v.value<QJSValue>().toVariant();
    if (v.canConvert<QList<QObject*>>() && v.userType() == qMetaTypeId<QList<QObject*>>())
        return v.value<QList<QObject*>>();
    for (QVariant const& item : v.toList())
        if (QObject* o = item.value<QObject*>())
            out.append(o);
    return out;
}

// A negative index, meaning the class lacks the property, gives an invalid value that callers
// replace with a default.
QVariant Read(QObject* object, int property)
{
    return property < 0 ? QVariant() : object->metaObject()->property(property).read(object);
}
} // namespace

cGridCellLayer::cGridCellLayer(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setFillColor(Qt::transparent);
    setAntialiasing(false);
}

void cGridCellLayer::Clear()
{
    // Deleting the watches also ends their connections, so no signal can arrive with an index into
    // the emptied cell list.
    qDeleteAll(mCellWatches);
    qDeleteAll(mDriverWatches);
    mCellWatches.clear();
    mDriverWatches.clear();
    mCells.clear();
    mCellsOfDriver.clear();
    mCellAtPlace.clear();
}

void cGridCellLayer::setCells(QVariant const& cells)
{
    Clear();
    mCellsValue = cells;
    QList<QObject*> const objects = ObjectsOf(cells);
    mCells.reserve(objects.size());
    QSet<QObject*> listed;
    for (QObject* object : objects) {
        if (!object || listed.contains(object))
            continue;   // listed twice: drawn once
        listed.insert(object);
        sCell cell;
        cell.object = object;
        Read(cell);
        // Counted in mCells, not in the given list, as nulls and repeats are skipped.
        int const index = mCells.size();
        mCells.append(cell);
        mCellAtPlace.insert(cell.row * PLACE_STRIDE + cell.column, index);
        // Pass the element in the list, not the local copy: ReadDrivers works out the index from
        // the element's address.
        ReadDrivers(mCells[index]);
    }
    // One empty slot per cell, filled when the cell first becomes visible.
    mCellWatches.fill(nullptr, mCells.size());
    emit cellsChanged();
    polish();
    update();
}

void cGridCellLayer::WatchVisibleCells()
{
    if (mCellWidth <= 0 || mScale <= 0)
        return;
    QRectF const bounds(0, 0, width(), height());
    bool any = false;
    for (int i = 0; i < mCells.size(); ++i) {
        sCell& cell = mCells[i];
        // Cells with displayed false are watched too, or their later appearance would go
        // unnoticed. A watched cell stays watched after scrolling out of view.
        if (cell.watched || !cell.object || !BoxOf(cell).intersects(bounds))
            continue;
        // Must be set before CellChanged, because ReadDrivers registers drivers for watched cells
        // only. The new read also picks up changes made since setCells.
        cell.watched = true;
        mCellWatches[i] = Watch(cell.object, i);
        CellChanged(i);
        any = true;
    }
    if (any)
        update();
}

// Polishing happens once before the next frame, so several view changes in a row cost one scan.
void cGridCellLayer::updatePolish()
{
    WatchVisibleCells();
}

cGridCellLayerWatch::cGridCellLayerWatch(cGridCellLayer& layer, QObject* watched, int cell)
    : mLayer(layer), mWatched(watched), mCell(cell)
{
}

// A cell watch carries its index in mCells; a driver watch has -1 and passes the driver itself,
// since several cells may share it.
void cGridCellLayerWatch::Changed()
{
    if (mCell >= 0)
        mLayer.CellChanged(mCell);
    else
        mLayer.DriverChanged(mWatched);
}

void cGridCellLayerWatch::Gone()
{
    if (mCell >= 0)
        mLayer.CellGone(mCell);
    else
        mLayer.DriverGone(mWatched);
}

cGridCellLayer::sMeta const& cGridCellLayer::MetaOf(QObject* object, bool driver)
{
    QMetaObject const* meta = object->metaObject();
    QHash<QMetaObject const*, sMeta>& cache = driver ? mDriverMeta : mCellMeta;
    auto it = cache.find(meta);
    // The address of a meta object can come to belong to another class, so the name must match as
    // well; otherwise the entry is rebuilt and replaced.
    if (it != cache.end() && it->className == meta->className())
        return *it;
    sMeta m;
    m.className = meta->className();
    int const count = driver ? 1 : 8;
    for (int i = 0; i < 8; ++i)
        m.property[i] = -1;
    for (int i = 0; i < count; ++i) {
        int const index = meta->indexOfProperty(driver ? "value" : CELL_PROPERTIES[i]);
        m.property[i] = index;
        int const signal = index < 0 ? -1 : meta->property(index).notifySignalIndex();
        // Properties may share a notify signal; connecting it once avoids repeated reads for one
        // change.
        if (signal >= 0 && !m.notify.contains(signal))
            m.notify.append(signal);
    }
    return *cache.insert(meta, m);
}

// Connects by index because the signals are known only at run time. The watch has no parent: the
// caller must store it in mCellWatches or mDriverWatches, which Clear deletes.
cGridCellLayerWatch* cGridCellLayer::Watch(QObject* object, int cell)
{
    auto* watch = new cGridCellLayerWatch(*this, object, cell);
    static int const changed = cGridCellLayerWatch::staticMetaObject.indexOfSlot("Changed()");
    for (int signal : MetaOf(object, cell < 0).notify)
        QMetaObject::connect(object, signal, watch, changed);
    connect(object, &QObject::destroyed, watch, &cGridCellLayerWatch::Gone);
    return watch;
}

void cGridCellLayer::ForgetDriver(QObject* driver, int cell)
{
    // Cells share one watch per driver, so it goes only with the last cell using it.
    mCellsOfDriver.remove(driver, cell);
    if (!mCellsOfDriver.contains(driver))
        delete mDriverWatches.take(driver);
}

// Missing properties fall back to row and column 0, displayed, a transparent colour, white text
// colour and no text. Once the object is gone, the last copy stays unchanged.
void cGridCellLayer::Read(sCell& cell)
{
    QObject* o = cell.object;
    if (!o)
        return;
    int const* p = MetaOf(o, false).property;
    QVariant v = ::Read(o, p[ROW]);
    cell.row = v.isValid() ? v.toInt() : 0;
    v = ::Read(o, p[COLUMN]);
    cell.column = v.isValid() ? v.toInt() : 0;
    v = ::Read(o, p[DISPLAYED]);
    cell.displayed = !v.isValid() || v.toBool();
    v = ::Read(o, p[COLOUR]);
    cell.colour = v.isValid() ? v.value<QColor>() : QColor(Qt::transparent);
    v = ::Read(o, p[TEXT_COLOUR]);
    cell.textColour = v.isValid() ? v.value<QColor>() : QColor(Qt::white);
    cell.text = ::Read(o, p[TEXT]).toString();
}

qreal cGridCellLayer::DriverValue(QObject* driver)
{
    return ::Read(driver, MetaOf(driver, true).property[0]).toReal();
}

void cGridCellLayer::ReadDrivers(sCell& cell)
{
    QObject* o = cell.object;
    if (!o)
        return;
    // Valid only if cell is an element of mCells.
    int const index = int(&cell - mCells.data());
    int const* p = MetaOf(o, false).property;
    QObject* const fader = ::Read(o, p[FADER]).value<QObject*>();
    QObject* const mute = ::Read(o, p[MUTE]).value<QObject*>();
    // A driver still used in either role is kept, so swapping fader and mute drops no watch.
    for (QObject* old : {cell.fader, cell.mute}) {
        if (old && old != fader && old != mute && cell.watched)
            ForgetDriver(old, index);
    }
    for (QObject* driver : {fader, mute}) {
        // The test for the pair prevents a double entry when one object serves as both fader and
        // mute, or when the cell is read again.
        if (driver && cell.watched && !mCellsOfDriver.contains(driver, index)) {
            mCellsOfDriver.insert(driver, index);
            if (!mDriverWatches.contains(driver))
                mDriverWatches.insert(driver, Watch(driver, -1));
        }
    }
    cell.fader = fader;
    cell.mute = mute;
    cell.hasFader = fader != nullptr;
    cell.hasMute = mute != nullptr;
    // Clamped so that the lit part fits the crosspoint: 1.2 counts as 1. Without a fader the level
    // is 0.
    cell.level = fader ? std::clamp(DriverValue(fader), 0.0, 1.0) : 0.0;
    cell.muted = mute && DriverValue(mute) != 0;
}

void cGridCellLayer::CellChanged(int index)
{
    if (index < 0 || index >= mCells.size())
        return;
    sCell& cell = mCells[index];
    // Taken before Read overwrites row and column.
    int const oldPlace = cell.row * PLACE_STRIDE + cell.column;
    Read(cell);
    int const place = cell.row * PLACE_STRIDE + cell.column;
    if (place != oldPlace) {
        // Another cell may have moved here already. If A and B swap places and A goes first, B's
        // old place now belongs to A and must not be removed.
        if (mCellAtPlace.value(oldPlace, -1) == index)
            mCellAtPlace.remove(oldPlace);
        mCellAtPlace.insert(place, index);
    }
    ReadDrivers(cell);
    update();
}

void cGridCellLayer::DriverChanged(QObject* driver)
{
    // Equal keys are adjacent in the hash, so the walk ends at the first different key.
    for (auto it = mCellsOfDriver.constFind(driver); it != mCellsOfDriver.constEnd() && it.key() == driver; ++it) {
        sCell& cell = mCells[it.value()];
        if (cell.fader == driver)
            cell.level = std::clamp(DriverValue(driver), 0.0, 1.0);
        if (cell.mute == driver)
            cell.muted = DriverValue(driver) != 0;
    }
    update();
}

void cGridCellLayer::CellGone(int index)
{
    // A new object may later take the address: nothing may find the old one under it.
    if (index < 0 || index >= mCells.size())
        return;
    // The entry is hidden, not removed, because removal would shift the indexes held by watches
    // and maps.
    mCells[index].displayed = false;
    update();
}

void cGridCellLayer::DriverGone(QObject* driver)
{
    for (auto it = mCellsOfDriver.constFind(driver); it != mCellsOfDriver.constEnd() && it.key() == driver; ++it) {
        sCell& cell = mCells[it.value()];
        if (cell.fader == driver)
            cell.fader = nullptr, cell.level = 0;
        if (cell.mute == driver)
            cell.mute = nullptr, cell.muted = false;
    }
    // Done after the loop, which still walks these entries. hasMute is left as read, so the
    // crosspoint keeps its grey colours instead of turning white.
    mCellsOfDriver.remove(driver);
    if (cGridCellLayerWatch* watch = mDriverWatches.take(driver))
        watch->deleteLater();   // it is the one telling
    update();
}

// Finds cells outside the view and undisplayed ones too. A cell not yet watched is found at the
// place read by setCells.
QObject* cGridCellLayer::cellAt(int row, int column) const
{
    int const index = mCellAtPlace.value(row * PLACE_STRIDE + column, -1);
    return index < 0 ? nullptr : mCells[index].object.data();
}

void cGridCellLayer::SetView(qreal& member, qreal value)
{
    if (qFuzzyCompare(member, value))
        return;
    member = value;
    emit viewChanged();
    // A new offset, width or scale can bring unwatched cells into view; SetFlag needs no polish
    // because flags move no cell.
    polish();
    update();
}

void cGridCellLayer::SetFlag(bool& member, bool value)
{
    if (member == value)
        return;
    member = value;
    emit viewChanged();
    update();
}

void cGridCellLayer::setCellWidth(qreal width) { SetView(mCellWidth, width); }
void cGridCellLayer::setOffsetX(qreal offset) { SetView(mOffsetX, offset); }
void cGridCellLayer::setOffsetY(qreal offset) { SetView(mOffsetY, offset); }
void cGridCellLayer::setCellScale(qreal scale) { SetView(mScale, scale); }
void cGridCellLayer::setShowText(bool show) { SetFlag(mShowText, show); }
void cGridCellLayer::setCrosspoints(bool on) { SetFlag(mCrosspoints, on); }

void cGridCellLayer::geometryChanged(QRectF const& newGeometry, QRectF const& oldGeometry)
{
    QQuickPaintedItem::geometryChanged(newGeometry, oldGeometry);
    // Boxes are relative to the item, so moving it without resizing changes neither visibility nor
    // picture.
    if (newGeometry.size() != oldGeometry.size()) {
        polish();
        update();
    }
}

// Offsets are in unscaled units: width 40, column 3, offset 20 and scale 2 give x = (120 - 20) * 2
// = 200 and a size of 80.
QRectF cGridCellLayer::BoxOf(sCell const& cell) const
{
    qreal const size = mCellWidth * mScale;
    return QRectF((mCellWidth * cell.column - mOffsetX) * mScale, (mCellWidth * cell.row - mOffsetY) * mScale, size,
                  size);
}

// Applies the same tests as paint, and the two must be kept in step for the count to be right.
int cGridCellLayer::drawnCells() const
{
    if (mCellWidth <= 0 || mScale <= 0)
        return 0;
    QRectF const bounds(0, 0, width(), height());
    int drawn = 0;
    for (sCell const& cell : mCells)
        drawn += cell.displayed && cell.object && BoxOf(cell).intersects(bounds) ? 1 : 0;
    return drawn;
}

// Runs with the GUI thread held (the scene graph's sync), so the snapshots are stable.
void cGridCellLayer::paint(QPainter* painter)
{
    qreal const size = mCellWidth * mScale;
    // Testing the scale as well rules out a negative width and scale whose product is positive.
    if (size > 0 && mScale > 0) {
        QRectF const bounds(0, 0, width(), height());
        QFont font(QStringLiteral("Arial"));
        // At least 1, because QFont does not accept a pixel size of 0, which a scale of 0.05 would
        // give.
        font.setPixelSize(std::max(1, int(14 * mScale)));
        painter->setFont(font);
        painter->setPen(Qt::NoPen);
        for (sCell const& cell : qAsConst(mCells)) {
            if (!cell.displayed || !cell.object)
                continue;
            QRectF const box = BoxOf(cell);
            if (!box.intersects(bounds))
                continue;
            if (!mCrosspoints) {
                if (cell.colour.alpha() > 0)
                    painter->fillRect(box, cell.colour);
                if (mShowText && !cell.text.isEmpty()) {
                    painter->setPen(cell.textColour);
                    painter->drawText(box, Qt::AlignCenter, cell.text);
                    painter->setPen(Qt::NoPen);
                }
                continue;
            }
            // The crosspoint: one pixel in from the cell's corner, its level lit from the bottom.
            qreal const side = (mCellWidth - 1) * mScale;
            // With cell width 21, scale 1 and level 0.25, the square is 20 wide and its lowest 5
            // pixels are lit.
            QRectF const point(box.x() + mScale, box.y() + mScale, side, side);
            bool const withMute = cell.hasMute;
            painter->fillRect(point, !withMute ? QColor(Qt::white) : cell.muted ? CROSSPOINT_MUTED_BACK : CROSSPOINT_BACK);
            qreal const lit = side * cell.level;
            if (lit > 0)
                painter->fillRect(QRectF(point.x(), point.bottom() - lit, side, lit),
                                  !withMute ? QColor(Qt::white) : cell.muted ? CROSSPOINT_MUTED_LIT : CROSSPOINT_LIT);
        }
    }
}
