#include "SystemManager/MixerPages/ZoneChannelBackend.h"

#include "SystemManager/SystemManager.h"

cZoneChannelBackend::cZoneChannelBackend(cSystemManager& systemManager, int mix, cZoneChannelBackend* leftOfPair)
    : cChannelStripBackend(systemManager, mix), mLeftOfPair(leftOfPair)
{
    if (leftOfPair)
        PairWith(leftOfPair);
    BorrowNameAndColour(systemManager.ZoneNamesHub(), 0x1000, 0x1040);
    CreateRoutingMembers();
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
    EnableCrosspointDrivers();
}

void cZoneChannelBackend::SetActiveStatusAndXOvers(bool active, int ways, bool stereo, bool waysChanged)
{
    bool changed = active != mActive || (waysChanged && ways != mWays);
    mActive = active;
    if (waysChanged || ways != mWays)
        mWays = (ways == 2 || ways == 3 || ways == 4) ? ways : 0;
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
    RoutingConfigurationChanged();
}
