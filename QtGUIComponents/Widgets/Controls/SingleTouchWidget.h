#pragma once
// Turns touch events into single-point gestures: one touch point is followed at a time, every
// other finger is ignored until it is lifted.
#include "QtGUIComponents/Widgets/Controls/SquishableWidget.h"

#include <QList>
#include <QPoint>

class QTouchEvent;

class cSingleTouchWidget : public cSquishableWidget
{
    Q_OBJECT
public:
    explicit cSingleTouchWidget(QWidget* parent = nullptr);

    virtual void BeginGesture(QPoint p) = 0;
    virtual void UpdateGesture(QPoint p) = 0;
    virtual void EndGesture(QPoint p) = 0;

    bool IsTrackingTouch() const { return mTracking; }

protected:
    bool event(QEvent* e) override;
    bool touchEvent(QTouchEvent* e);

private:
    bool mTracking = false;
    int mTrackedTouchId = -2;
    QList<int> mIgnoredTouchIds;
};
