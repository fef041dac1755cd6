/*
 * Watches mouse events on their way to the child items and, depending on two switches, swallows
 * double clicks and right clicks and emits a signal instead.
 */
#include "QtGUIComponents/DoubleClickThief.h"

#include <QMouseEvent>

cDoubleClickThief::cDoubleClickThief(QQuickItem* parent) : QQuickItem(parent)
{
    // Qt calls childMouseEventFilter only when this flag is set.
    setFiltersChildMouseEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
}

void cDoubleClickThief::setStealDoubleClick(bool steal)
{
    mStealDoubleClick = steal;
    emit stealDoubleClickChanged();
}

void cDoubleClickThief::setStealRightClick(bool steal)
{
    mStealRightClick = steal;
    emit stealRightClickChanged();
}

bool cDoubleClickThief::childMouseEventFilter(QQuickItem* item, QEvent* event)
{
    Q_UNUSED(item)
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The press is swallowed silently; the signal follows on release, so one click reports
        // once.
        return mStealRightClick && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
    case QEvent::MouseButtonRelease:
        if (mStealRightClick && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            emit rightMouseClicked();
            return true;
        }
        return false;
    case QEvent::MouseButtonDblClick:
        if (mStealDoubleClick) {
            emit doubleClicked();
            return true;
        }
        return false;
    default:
        return false;
    }
}
