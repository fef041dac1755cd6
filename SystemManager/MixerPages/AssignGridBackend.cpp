#include "SystemManager/MixerPages/AssignGridBackend.h"


namespace
{
constexpr int GRID_REFRESH_DELAY_MS = 50;
}

cAssignGridBackend::cAssignGridBackend(cSystemManager& systemManager) : cPageBackendStandIn(systemManager)
{
    mRefreshTimer.setSingleShot(true);
    mRefreshTimer.setInterval(GRID_REFRESH_DELAY_MS);
    connect(&mRefreshTimer, &QTimer::timeout, this, &cAssignGridBackend::refreshed);
}

void cAssignGridBackend::setShowing(bool showing)
{
    if (showing == mShowing)
        return;
    mShowing = showing;
    emit showingChanged();
}

void cAssignGridBackend::ScheduleRefresh()
{
    if (mShowing && !mRefreshTimer.isActive())
        mRefreshTimer.start();
}
