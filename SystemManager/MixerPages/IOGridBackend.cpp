#include "SystemManager/MixerPages/IOGridBackend.h"


namespace
{
constexpr int GRID_REFRESH_DELAY_MS = 50;
}

cIOGridBackend::cIOGridBackend(cSystemManager& systemManager) : cPageBackendStandIn(systemManager)
{
    mRefreshTimer.setSingleShot(true);
    mRefreshTimer.setInterval(GRID_REFRESH_DELAY_MS);
    connect(&mRefreshTimer, &QTimer::timeout, this, &cIOGridBackend::refreshed);
}

void cIOGridBackend::setShowing(bool showing)
{
    if (showing == mShowing)
        return;
    mShowing = showing;
    emit showingChanged();
}

void cIOGridBackend::ScheduleRefresh()
{
    if (mShowing && !mRefreshTimer.isActive())
        mRefreshTimer.start();
}

