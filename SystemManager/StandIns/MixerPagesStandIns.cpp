#include "SystemManager/StandIns/MixerPagesStandIns.h"

#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

namespace
{
constexpr int GRID_REFRESH_DELAY_MS = 50;
}

// ---- strip common part

cChannelStripBackend::cChannelStripBackend(cSystemManager& systemManager, int index, QString const& name)
    : cPageBackendStandIn(systemManager), mIndex(index), mName(name)
{
}

void cChannelStripBackend::NotifyInsertsChanged()
{
    ++mInsertChanges;
    emit insertsChanged();
}

void cChannelStripBackend::SetName(QString const& name)
{
    if (name == mName)
        return;
    mName = name;
    emit nameChanged();
}

// ---- input strip

cInputChannelBackend::cInputChannelBackend(cSystemManager& systemManager, int index, cInputChannelBackend* leftOfPair)
    : cChannelStripBackend(systemManager, index, QStringLiteral("Input %1").arg(index + 1)), mLeftOfPair(leftOfPair)
{
}

void cInputChannelBackend::InitialiseSource()
{
    mSourceType = AUDIO_SOURCE_LOCAL_INPUT;
    mSourceNumber = mIndex;
    emit sourceChanged();
}

void cInputChannelBackend::SetCrosspointBackends()
{
    mCrosspoints.clear();
    int const mixes = mSystemManager.unitNumberOfMixes();
    for (int zone = 0; zone < mixes; ++zone)
        if (cZoneInputCrossBackend* crosspoint = mSystemManager.zoneInputCrossBackend(zone, mIndex))
            mCrosspoints.append(crosspoint);
}

void cInputChannelBackend::SetSourceFromNW(int sourceType, int sourceNumber)
{
    if (sourceType == mSourceType && sourceNumber == mSourceNumber)
        return;
    mSourceType = sourceType;
    mSourceNumber = sourceNumber;
    emit sourceChanged();
}

void cInputChannelBackend::SetStereoLHS(bool stereo)
{
    if (stereo == mStereoLHS)
        return;
    mStereoLHS = stereo;
    emit stereoChanged();
    emit nameChanged();
}

void cInputChannelBackend::SetStereoRHS(bool stereo)
{
    if (stereo == mStereoRHS)
        return;
    mStereoRHS = stereo;
    emit stereoChanged();
    emit nameChanged();
}

void cInputChannelBackend::becameVisible(bool)
{
    if (mLinked || IsRetired())
        return;
    // This strip has no unit links of its own yet: it is linked as soon as it is asked to be
    // (a right half of a pair reports at once in any case).
    mLinked = true;
    mSystemManager.NotifyInputChannelLinkCompleted(*this);
}

// ---- zone strip

cZoneChannelBackend::cZoneChannelBackend(cSystemManager& systemManager, int mix, cZoneChannelBackend* leftOfPair)
    : cChannelStripBackend(systemManager, mix, QStringLiteral("Zone %1").arg(mix + 1)), mLeftOfPair(leftOfPair)
{
}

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
    for (int input = 0; input < inputs; ++input)
        if (cZoneInputCrossBackend* crosspoint = mSystemManager.zoneInputCrossBackend(mIndex, input))
            mCrosspoints.append(crosspoint);
}

void cZoneChannelBackend::SetActiveStatusAndXOvers(bool active, int ways, bool stereo, bool waysChanged)
{
    bool changed = active != mActive || (waysChanged && ways != mWays);
    mActive = active;
    if (waysChanged || ways != mWays)
        mWays = (ways == 2 || ways == 3 || ways == 4) ? ways : 0;
    bool& flag = (mIndex % 2 == 0) ? mStereoLHS : mStereoRHS;
    bool const stereoChanged_ = flag != stereo;
    flag = stereo;
    if (changed || waysChanged)
        emit activeChanged();
    if (stereoChanged_) {
        emit stereoChanged();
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
    if (mGain || mMute || IsRetired())
        return;
    cParamHub* hub = mSystemManager.MixerHub();
    if (!hub) {
        TRACE_ERR("No mixer hub for the drivers of crosspoint %d/%d", mInput, mZone);
        return;
    }
    UWORD const offset = static_cast<UWORD>((mInput << 6) + mZone);
    mGain = hub->GainDriverForParam(static_cast<UWORD>(0x2000 + offset), CROSSPOINT_GAIN_MIN, CROSSPOINT_GAIN_MAX,
                                    false);
    mMute = hub->BoolDriverForParam(static_cast<UWORD>(0x4000 + offset));
    mWord = hub->CCDriverForParam(static_cast<UWORD>(0x6000 + offset), 0, 65535, false, false);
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
