#pragma once
// The I/O patch grid: rebuilt 50 ms after a change while it shows.
#include "SystemManager/StandIns/PageBackendStandIn.h"
#include <QTimer>

// stand-in: the I/O patch grid backend replaces it.
class cIOGridBackend : public cPageBackendStandIn
{
    Q_OBJECT
    Q_PROPERTY(bool showing READ showing WRITE setShowing NOTIFY showingChanged)
public:
    explicit cIOGridBackend(cSystemManager& systemManager);
    bool showing() const { return mShowing; }
    void setShowing(bool showing);
    bool RefreshPending() const { return mRefreshTimer.isActive(); }
    // While the grid is showing and no refresh is pending: a rebuild 50 ms later.
    void ScheduleRefresh();
    // Retires its parameter hubs only; the owner deletes the backend.
    void UnregisterAndDeleteLater() override { MarkRetired(); }

signals:
    void showingChanged();
    void refreshed();

private:
    bool mShowing = false;
    QTimer mRefreshTimer;
};
