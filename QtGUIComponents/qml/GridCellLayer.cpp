#include "QtGUIComponents/qml/GridCellLayer.h"

#include <QFont>
#include <QJSValue>
#include <QMetaProperty>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{
char const* const CELL_PROPERTIES[] = {"row",  "column",     "displayed",   "colour",
                                       "text", "textColour", "faderDriver", "muteSwitchDriver"};
constexpr int PLACE_STRIDE = 65536;

// The crosspoint's colours: unlit, lit, and both when muted; white without a mute driver.
QColor const CROSSPOINT_BACK(0x66, 0x66, 0x66);
QColor const CROSSPOINT_LIT(0xDD, 0xDD, 0xDD);
QColor const CROSSPOINT_MUTED_BACK(0x66, 0x00, 0x00);
QColor const CROSSPOINT_MUTED_LIT(0xDD, 0x00, 0x00);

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

QVariant Read(QObject* object, char const* name)
{
    int const index = object->metaObject()->indexOfProperty(name);
    return index < 0 ? QVariant() : object->metaObject()->property(index).read(object);
}
} // namespace

cGridCellLayer::cGridCellLayer(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setFillColor(Qt::transparent);
    setAntialiasing(false);
}

void cGridCellLayer::Clear()
{
    for (sCell const& cell : qAsConst(mCells)) {
        if (cell.object)
            disconnect(cell.object, nullptr, this, nullptr);
    }
    for (auto it = mCellsOfDriver.constBegin(); it != mCellsOfDriver.constEnd(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
    mCells.clear();
    mCellOfObject.clear();
    mCellsOfDriver.clear();
    mCellAtPlace.clear();
}

void cGridCellLayer::setCells(QVariant const& cells)
{
    Clear();
    mCellsValue = cells;
    QList<QObject*> const objects = ObjectsOf(cells);
    mCells.reserve(objects.size());
    for (QObject* object : objects) {
        if (mCellOfObject.contains(object))
            continue;   // listed twice: drawn once
        sCell cell;
        cell.object = object;
        Read(cell);
        int const index = mCells.size();
        mCells.append(cell);
        mCellOfObject.insert(object, index);
        mCellAtPlace.insert(cell.row * PLACE_STRIDE + cell.column, index);
        Watch(object, false);
        ReadDrivers(mCells[index]);
    }
    emit cellsChanged();
    update();
}

void cGridCellLayer::Watch(QObject* object, bool driver)
{
    QMetaObject const* meta = object->metaObject();
    int const slot = metaObject()->indexOfSlot(driver ? "DriverChanged()" : "CellChanged()");
    auto connectNotify = [&](char const* name) {
        int const index = meta->indexOfProperty(name);
        if (index < 0)
            return;
        QMetaProperty const property = meta->property(index);
        if (property.hasNotifySignal())
            QMetaObject::connect(object, property.notifySignalIndex(), this, slot, Qt::UniqueConnection);
    };
    if (driver) {
        connectNotify("value");
    } else {
        for (char const* name : CELL_PROPERTIES)
            connectNotify(name);
    }
    connect(object, &QObject::destroyed, this, &cGridCellLayer::ObjectGone, Qt::UniqueConnection);
}

void cGridCellLayer::Read(sCell& cell)
{
    QObject* o = cell.object;
    if (!o)
        return;
    QVariant v = ::Read(o, "row");
    cell.row = v.isValid() ? v.toInt() : 0;
    v = ::Read(o, "column");
    cell.column = v.isValid() ? v.toInt() : 0;
    v = ::Read(o, "displayed");
    cell.displayed = !v.isValid() || v.toBool();
    v = ::Read(o, "colour");
    cell.colour = v.isValid() ? v.value<QColor>() : QColor(Qt::transparent);
    v = ::Read(o, "textColour");
    cell.textColour = v.isValid() ? v.value<QColor>() : QColor(Qt::white);
    cell.text = ::Read(o, "text").toString();
}

void cGridCellLayer::ReadDrivers(sCell& cell)
{
    QObject* o = cell.object;
    if (!o)
        return;
    int const index = int(&cell - mCells.data());
    QObject* const fader = ::Read(o, "faderDriver").value<QObject*>();
    QObject* const mute = ::Read(o, "muteSwitchDriver").value<QObject*>();
    for (QObject* old : {cell.fader, cell.mute}) {
        if (old && old != fader && old != mute) {
            mCellsOfDriver.remove(old, index);
            if (!mCellsOfDriver.contains(old))
                disconnect(old, nullptr, this, nullptr);
        }
    }
    for (QObject* driver : {fader, mute}) {
        if (driver && driver != cell.fader && driver != cell.mute) {
            mCellsOfDriver.insert(driver, index);
            Watch(driver, true);
        }
    }
    cell.fader = fader;
    cell.mute = mute;
    cell.hasFader = fader != nullptr;
    cell.hasMute = mute != nullptr;
    cell.level = fader ? std::clamp(::Read(fader, "value").toReal(), 0.0, 1.0) : 0.0;
    cell.muted = mute && ::Read(mute, "value").toBool();
}

void cGridCellLayer::CellChanged()
{
    auto const it = mCellOfObject.constFind(sender());
    if (it == mCellOfObject.constEnd())
        return;
    sCell& cell = mCells[it.value()];
    int const oldPlace = cell.row * PLACE_STRIDE + cell.column;
    Read(cell);
    int const place = cell.row * PLACE_STRIDE + cell.column;
    if (place != oldPlace) {
        if (mCellAtPlace.value(oldPlace, -1) == it.value())
            mCellAtPlace.remove(oldPlace);
        mCellAtPlace.insert(place, it.value());
    }
    ReadDrivers(cell);
    update();
}

void cGridCellLayer::DriverChanged()
{
    QObject* const driver = sender();
    for (auto it = mCellsOfDriver.constFind(driver); it != mCellsOfDriver.constEnd() && it.key() == driver; ++it) {
        sCell& cell = mCells[it.value()];
        if (cell.fader == driver)
            cell.level = std::clamp(::Read(driver, "value").toReal(), 0.0, 1.0);
        if (cell.mute == driver)
            cell.muted = ::Read(driver, "value").toBool();
    }
    update();
}

void cGridCellLayer::ObjectGone(QObject* object)
{
    // A new object may later take the address: nothing may find the old one under it.
    auto const it = mCellOfObject.find(object);
    if (it != mCellOfObject.end()) {
        mCells[it.value()].displayed = false;
        mCellOfObject.erase(it);
        update();
    }
    if (mCellsOfDriver.contains(object)) {
        for (auto d = mCellsOfDriver.constFind(object); d != mCellsOfDriver.constEnd() && d.key() == object; ++d) {
            sCell& cell = mCells[d.value()];
            if (cell.fader == object)
                cell.fader = nullptr, cell.level = 0;
            if (cell.mute == object)
                cell.mute = nullptr, cell.muted = false;
        }
        mCellsOfDriver.remove(object);
        update();
    }
}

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
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QRectF cGridCellLayer::BoxOf(sCell const& cell) const
{
    qreal const size = mCellWidth * mScale;
    return QRectF((mCellWidth * cell.column - mOffsetX) * mScale, (mCellWidth * cell.row - mOffsetY) * mScale, size,
                  size);
}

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
    if (size > 0 && mScale > 0) {
        QRectF const bounds(0, 0, width(), height());
        QFont font(QStringLiteral("Arial"));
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
