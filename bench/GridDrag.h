#pragma once
// The grid pages driven by mouse, as the grid benches drive them: items found in a window and
// clicked, and a Shift-dragged line over the shared grid control (qml/GridControl.qml) as a
// user draws one: a press on the first cell, a move onto every cell on the way, a release on
// the last; the control previews the line on each move and hands it to its backend on the
// release. Cell places come from the control's own geometry, so the grid may be zoomed.
#include "BenchSupport.h"

#include <QList>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QVariant>
#include <algorithm>
#include <cstdlib>

namespace nBench
{

// The first object under root (its children, child items and a control's content item, breadth
// first) that matches.
inline QObject* FindIn(QObject* root, std::function<bool(QObject*)> const& match)
{
    QList<QObject*> queue{root};
    if (auto* window = qobject_cast<QQuickWindow*>(root))
        queue << window->contentItem();
    QSet<QObject*> seen;
    while (!queue.isEmpty()) {
        QObject* o = queue.takeFirst();
        if (!o || seen.contains(o))
            continue;
        seen.insert(o);
        if (o != root && match(o))
            return o;
        queue << o->children();
        if (auto* item = qobject_cast<QQuickItem*>(o))
            for (QQuickItem* c : item->childItems())
                queue << c;
        QVariant const content = o->property("contentItem");
        if (content.isValid())
            queue << content.value<QObject*>();
    }
    return nullptr;
}

inline QQuickItem* FindItem(QObject* root, QString const& name)
{
    return qobject_cast<QQuickItem*>(FindIn(root, [&](QObject* o) { return o->objectName() == name; }));
}

// A left click on the item's centre; the handling of it in ms, or -1 without an item.
inline double ClickItem(QQuickItem* item)
{
    if (!item || !item->window())
        return -1;
    QQuickWindow* window = item->window();
    QPointF const p = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QMouseEvent press(QEvent::MouseButtonPress, p, p, window->mapToGlobal(p.toPoint()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p, p, window->mapToGlobal(p.toPoint()), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    qint64 const start = MonotonicNs();
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::sendEvent(window, &release);
    return Ms(MonotonicNs() - start);
}

// The centre of a cell of the grid control, in its window's coordinates.
inline QPointF GridCellCentre(QQuickItem* grid, int row, int column)
{
    double const cell = grid->property("cellWidth").toDouble();
    double const scale = grid->property("gridScale").toDouble();
    double const x = grid->property("gridAreaX").toDouble() +
                     ((column + 0.5) * cell - grid->property("unscaledOffsetX").toDouble()) * scale;
    double const y = grid->property("gridAreaY").toDouble() +
                     ((row + 0.5) * cell - grid->property("unscaledOffsetY").toDouble()) * scale;
    return grid->mapToScene(QPointF(x, y));
}

// Zooms the control out as far as it goes, so that every row and column shows.
inline void FitGrid(QQuickItem* grid)
{
    QMetaObject::invokeMethod(grid, "resetOrigin");
    grid->setProperty("gridScale", grid->property("minZoom"));
}

struct sDragTimes {
    qint64 ReleasedAt = 0;      // just before the release was sent
    double LongestMoveMs = 0;   // the longest handling of one press or move
    double ReleaseMs = 0;       // the handling of the release (the line handed over)
};

// The drag from cell (row0, column0) to (row1, column1), with stepMs of the event loop after
// each event (a drawn frame's worth).
inline sDragTimes ShiftDragLine(QQuickItem* grid, int row0, int column0, int row1, int column1, int stepMs)
{
    QQuickWindow* window = grid->window();
    auto send = [&](QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, p, p, window->mapToGlobal(p.toPoint()), button, buttons, Qt::ShiftModifier);
        qint64 const start = MonotonicNs();
        QCoreApplication::sendEvent(window, &event);
        return Ms(MonotonicNs() - start);
    };
    sDragTimes times;
    times.LongestMoveMs =
        send(QEvent::MouseButtonPress, GridCellCentre(grid, row0, column0), Qt::LeftButton, Qt::LeftButton);
    WaitFor([] { return false; }, stepMs);
    int const steps = std::max(std::abs(row1 - row0), std::abs(column1 - column0));
    for (int k = 1; k <= steps; ++k) {
        QPointF const p =
            GridCellCentre(grid, row0 + (row1 - row0) * k / steps, column0 + (column1 - column0) * k / steps);
        times.LongestMoveMs = std::max(times.LongestMoveMs, send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton));
        WaitFor([] { return false; }, stepMs);
    }
    times.ReleasedAt = MonotonicNs();
    times.ReleaseMs =
        send(QEvent::MouseButtonRelease, GridCellCentre(grid, row1, column1), Qt::LeftButton, Qt::NoButton);
    return times;
}

} // namespace nBench
