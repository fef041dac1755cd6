#pragma once
// The assign grid: rebuilt 50 ms after a change while it shows.
#include "SystemManager/StandIns/PageBackendStandIn.h"
#include <QTimer>

// stand-in: the assign grid backend replaces it.
class cAssignGridBackend : public cPageBackendStandIn
{
    Q_OBJECT
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
public:
    explicit cAssignGridBackend(cSystemManager& systemManager);
    bool showing() const { return mShowing; }
    void setShowing(bool showing);
    bool RefreshPending() const { return mRefreshTimer.isActive(); }
    void ScheduleRefresh();

signals:
    void showingChanged();
    void refreshed();

private:
    bool mShowing = false;
    QTimer mRefreshTimer;
};
