/*
 * Reduces multi-touch input to calls of BeginGesture, UpdateGesture and EndGesture for one finger.
 * event passes touch events to touchEvent, which remembers the followed id and a list of ignored
 * ids between events.
 */
#include "QtGUIComponents/Widgets/Controls/SingleTouchWidget.h"

#include <QTouchEvent>

cSingleTouchWidget::cSingleTouchWidget(QWidget* parent) : cSquishableWidget(parent)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
}

bool cSingleTouchWidget::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        // A disabled control leaves the touch unhandled, so Qt can offer it elsewhere.
        if (!isEnabled())
            return false;
        return touchEvent(static_cast<QTouchEvent*>(e));
    default:
        return QWidget::event(e);
    }
}

// Picks the followed point out of the event first, then turns the event type into a gesture call.
// Without a followed finger the first one not ignored is taken, and the others go on the ignore
// list.
bool cSingleTouchWidget::touchEvent(QTouchEvent* e)
{
    QTouchEvent::TouchPoint chosen;
    bool found = false;
    bool const wasTracking = mTracking;
    for (QTouchEvent::TouchPoint const& point : e->touchPoints()) {
        int const id = point.id();
        if (!mIgnoredTouchIds.contains(id)) {
            if (wasTracking) {
                if (id == mTrackedTouchId) {
                    chosen = point;
                    found = true;
                } else {
                    mIgnoredTouchIds.append(id);
                }
            } else if (!found) {
                chosen = point;
                mTrackedTouchId = id;
                found = true;
            } else {
                mIgnoredTouchIds.append(id);
            }
        }
        // Done after the checks above, so the lifted finger is still ignored in this event, while
        // its id may be followed when it is used again.
        if (point.state() == Qt::TouchPointReleased)
            mIgnoredTouchIds.removeAll(id);
    }
    if (e->type() == QEvent::TouchCancel) {
        // A cancelled sequence ends like a release: the control must not stay dragged.
        if (wasTracking)
            EndGesture(found ? chosen.pos().toPoint() : QPoint());
        mTracking = false;
        mIgnoredTouchIds.clear();
        return true;
    }
    mTracking = found;
    // Events that concern only ignored fingers are consumed without a gesture call.
    if (!found) {
        e->accept();
        return true;
    }

    QPoint const p = chosen.pos().toPoint();
    switch (e->type()) {
    case QEvent::TouchBegin:
        BeginGesture(p);
        e->accept();
        break;
    case QEvent::TouchUpdate:
        UpdateGesture(p);
        // The followed finger lifted while another stays down arrives as an update; it ends
        // the gesture all the same, or the control would stay dragged.
        if (chosen.state() == Qt::TouchPointReleased) {
            EndGesture(p);
            mTracking = false;
        }
        e->accept();
        break;
    case QEvent::TouchEnd:
        EndGesture(p);
        mTracking = false;
        break;
    default:
        break;
    }
    return true;
}
