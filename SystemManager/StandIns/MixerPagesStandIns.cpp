/*
 * Backs the zone strips, crosspoints and grids of the mixer pages. Crosspoints are constructed
 * without parameter drivers; ConfirmAdditionalDrivers fetches them later from a hub of the system
 * manager, under numbers computed from the two channels. Zone strips collect their input
 * crosspoints through the system manager and turn status updates into change signals. The two
 * grids hold a showing flag and gather refresh requests in a single-shot timer.
 */
#include "SystemManager/StandIns/MixerPagesStandIns.h"

#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

namespace
{
constexpr int GRID_REFRESH_DELAY_MS = 50;
}

// ---- zone strip

cZoneChannelBackend::cZoneChannelBackend(cSystemManager& systemManager, int mix, cZoneChannelBackend* leftOfPair)
    : cChannelStripBackend(systemManager, mix), mLeftOfPair(leftOfPair)
{
    if (leftOfPair)
        PairWith(leftOfPair);
    BorrowNameAndColour(systemManager.ZoneNamesHub(), 0x1000, 0x1040);
}

// Entry 0 is the full range and the zero-based way w sits at w + 1, the order cSourceLabels relies
// on when it names a crossover output. An mWays other than 2, 3 or 4 gives a single entry.
QStringList cZoneChannelBackend::zoneOutputs() const
{
    switch (mWays) {
    case 2: return {QStringLiteral("Full Range"), QStringLiteral("Low"), QStringLiteral("High")};
    case 3: return {QStringLiteral("Full Range"), QStringLiteral("Low"), QStringLiteral("Mid"), QStringLiteral("High")};
    case 4:
        return {QStringLiteral("Full Range"), QStringLiteral("Low"), QStringLiteral("Low Mid"),
                QStringLiteral("High Mid"), QStringLiteral("High")};
    default: return {QStringLiteral("Output")};
    }
}

void cZoneChannelBackend::becameVisible(bool)
{
    mVisibleOnce = true;
}

void cZoneChannelBackend::SetCrosspointBackends()
{
    mCrosspoints.clear();
    int const inputs = mSystemManager.unitNumberOfInputs();
    // Inputs without a crosspoint are skipped, so a position in the list equals the input number
    // only if none before it is missing.
    for (int input = 0; input < inputs; ++input)
        if (cZoneInputCrossBackend* crosspoint = mSystemManager.zoneInputCrossBackend(mChannel, input))
            mCrosspoints.append(crosspoint);
}

void cZoneChannelBackend::SetActiveStatusAndXOvers(bool active, int ways, bool stereo, bool waysChanged)
{
    bool changed = active != mActive || (waysChanged && ways != mWays);
    mActive = active;
    // Only 2, 3 and 4 are kept as way counts; 1 or 5, for example, is stored as 0, for which
    // zoneOutputs gives "Output".
    if (waysChanged || ways != mWays)
        mWays = (ways == 2 || ways == 3 || ways == 4) ? ways : 0;
    // Even channels use the left flag and odd ones the right: channel 4 sets mStereoLHS, channel 5
    // mStereoRHS.
    bool& flag = (mChannel % 2 == 0) ? mStereoLHS : mStereoRHS;
    bool const stereoChanged_ = flag != stereo;
    flag = stereo;
    if (changed || waysChanged)
        emit activeChanged();
    if (stereoChanged_) {
        if (mChannel % 2 == 0)
            emit isStereoLHSChanged();
        else
            emit isStereoRHSChanged();
        emit nameChanged();
    }
}

// ---- group

cGroupBackend::cGroupBackend(cSystemManager& systemManager, int group)
    : cPageBackendStandIn(systemManager), mGroup(group)
{
}

// ---- input-to-zone crosspoint

cZoneInputCrossBackend::cZoneInputCrossBackend(cSystemManager& systemManager, int zone, int input,
                                               cZoneInputCrossBackend* zonePairLeft,
                                               cZoneInputCrossBackend* inputPairLeft,
                                               cInputChannelBackend* inputBackend, cZoneChannelBackend* zoneBackend)
    : cPageBackendStandIn(systemManager), mZone(zone), mInput(input), mZonePairLeft(zonePairLeft),
      mInputPairLeft(inputPairLeft), mInputBackend(inputBackend), mZoneBackend(zoneBackend)
{
}

QObject* cZoneInputCrossBackend::gainDriver() const { return mGain; }
QObject* cZoneInputCrossBackend::muteDriver() const { return mMute; }

void cZoneInputCrossBackend::ConfirmAdditionalDrivers()
{
    // Drivers are made once, and not for a retired object. Without a hub nothing is stored, so a
    // later call can try again.
    if (mGain || mMute || IsRetired())
        return;
    cParamHub* hub = mSystemManager.MixerHub();
    if (!hub) {
        TRACE_ERR("No mixer hub for the drivers of crosspoint %d/%d", mInput, mZone);
        return;
    }
    // The zone takes the low six bits and the input the bits above: input 3, zone 5 gives 3 * 64 +
    // 5 = 197 = 0xC5, so gain is 0x20C5, mute 0x40C5 and the third driver 0x60C5. Zones must stay
    // below 64 and inputs below 128, or the numbers run into those of another crosspoint or driver
    // kind.
    UWORD const offset = static_cast<UWORD>((mInput << 6) + mZone);
    mGain = hub->GainDriverForParam(static_cast<UWORD>(0x2000 + offset), CROSSPOINT_GAIN_MIN, CROSSPOINT_GAIN_MAX,
                                    false);
    mMute = hub->BoolDriverForParam(static_cast<UWORD>(0x4000 + offset));
    mWord = hub->CCDriverForParam(static_cast<UWORD>(0x6000 + offset), 0, 65535, false, false);
    // Sent after the pointers are set, so a receiver that calls gainDriver or muteDriver gets the
    // new drivers.
    emit additionalDriversCreated();
}

// ---- zone-to-zone crosspoint

cZoneZoneCrossBackend::cZoneZoneCrossBackend(cSystemManager& systemManager, int toZone, int fromZone)
    : cPageBackendStandIn(systemManager), mToZone(toZone), mFromZone(fromZone)
{
}

QObject* cZoneZoneCrossBackend::gainDriver() const { return mGain; }
QObject* cZoneZoneCrossBackend::muteDriver() const { return mMute; }

void cZoneZoneCrossBackend::ConfirmAdditionalDrivers()
{
    if (mGain || mMute || IsRetired())
        return;
    cParamHub* hub = mSystemManager.MixMixerHub();
    if (!hub) {
        TRACE_ERR("No mix-mixer hub for the drivers of crosspoint %d/%d", mFromZone, mToZone);
        return;
    }
    // The source zone is the upper part, which keeps the two directions apart: from 2 to 1 gives 2
    // * 64 + 1 = 129, from 1 to 2 gives 66.
    UWORD const offset = static_cast<UWORD>((mFromZone << 6) + mToZone);
    mGain = hub->GainDriverForParam(static_cast<UWORD>(0x2000 + offset), CROSSPOINT_GAIN_MIN, CROSSPOINT_GAIN_MAX,
                                    false);
    mMute = hub->BoolDriverForParam(static_cast<UWORD>(0x4000 + offset));
    emit additionalDriversCreated();
}

// ---- grids

cIOGridBackend::cIOGridBackend(cSystemManager& systemManager) : cPageBackendStandIn(systemManager)
{
    mRefreshTimer.setSingleShot(true);
    mRefreshTimer.setInterval(GRID_REFRESH_DELAY_MS);
    connect(&mRefreshTimer, &QTimer::timeout, this, &cIOGridBackend::refreshed);
}

void cIOGridBackend::setShowing(bool showing)
{
    // Showing the grid does not itself request a refresh, and hiding it does not stop a running
    // timer, so one refreshed signal may still follow.
    if (showing == mShowing)
        return;
    mShowing = showing;
    emit showingChanged();
}

void cIOGridBackend::ScheduleRefresh()
{
    // A running timer is not restarted, so a steady stream of requests cannot put the refresh off:
    // requests at 0, 20 and 40 ms give one refreshed signal at about 50 ms. Requests made while
    // hidden are dropped, not kept for later.
    if (mShowing && !mRefreshTimer.isActive())
        mRefreshTimer.start();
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
    // The same gathering as in cIOGridBackend, with this grid's own timer and showing flag.
    if (mShowing && !mRefreshTimer.isActive())
        mRefreshTimer.start();
}
