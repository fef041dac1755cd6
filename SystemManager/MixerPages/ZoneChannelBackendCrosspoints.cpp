// The zone strip's crosspoints: those feeding the zone from every input, every mix and every
// expander return, the list of those routed (inputs first, then zones, then expander returns,
// rebuilt at most once per 20 ms however many change at once), and the summary of the control
// groups acting on the zone.
#include "SystemManager/MixerPages/ZoneChannelBackend.h"

#include "SystemManager/MixerPages/AssignsHub.h"
#include "SystemManager/MixerPages/GroupBackend.h"
#include "SystemManager/MixerPages/ZoneInputCrossBackend.h"
#include "SystemManager/MixerPages/ZoneZoneCrossBackend.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

#include <QTimer>

// Gathers this zone's crosspoints and ties their change signals to the delayed rebuild. The direct
// call to SetActiveCrosspoints at the end fills the active list at once instead of waiting for the
// timer.
void cZoneChannelBackend::SetCrosspointBackends()
{
    // Once either list has an entry, a repeat call does nothing; otherwise entries would be
    // appended, and signals connected, a second time.
    if (!mInputCrossBackends.isEmpty() || !mZoneCrossBackends.isEmpty())
        return;
    // SetActiveCrosspoints drops crosspoints at or above the current zone count, so a new count
    // can change the list without any assignment changing.
    connect(&mSystemManager, &cSystemManager::numberOfZonesChanged, this,
            &cZoneChannelBackend::allActiveCrosspointsChangedNotify);
    int const inputs = mSystemManager.unitNumberOfInputs();
    int const mixes = mSystemManager.unitNumberOfMixes();
    int const returns = mSystemManager.unitNumberOfExpanderReturns();
    mCrosspoints.clear();
    for (int i = 0; i < inputs; ++i) {
        // Null crosspoints are skipped, so a position in the list need not equal the input number.
        cZoneInputCrossBackend* crosspoint = mSystemManager.zoneInputCrossBackend(mChannel, i);
        if (!crosspoint)
            continue;
        mInputCrossBackends.append(crosspoint);
        mCrosspoints.append(crosspoint);
        connect(crosspoint, &cZoneInputCrossBackend::assignStatusChanged, this,
                &cZoneChannelBackend::allActiveCrosspointsChangedNotify);
        connect(crosspoint, &cZoneInputCrossBackend::isStereoRHSChanged, this,
                &cZoneChannelBackend::allActiveCrosspointsChangedNotify);
    }
    // This runs over the unit's mixes, not the current zones. Crosspoints beyond the zone count
    // are kept here and filtered at each rebuild, so a change of count needs no rewiring.
    for (int m = 0; m < mixes; ++m) {
        cZoneZoneCrossBackend* crosspoint = mSystemManager.zoneZoneCrossBackend(mChannel, m);
        if (!crosspoint)
            continue;
        mZoneCrossBackends.append(crosspoint);
        connect(crosspoint, &cZoneZoneCrossBackend::assignStatusChanged, this,
                &cZoneChannelBackend::allActiveCrosspointsChangedNotify);
        connect(crosspoint, &cZoneZoneCrossBackend::isStereoRHSChanged, this,
                &cZoneChannelBackend::allActiveCrosspointsChangedNotify);
    }
    for (int r = 0; r < returns; ++r)
        if (cZoneExpanderCrossBackend* crosspoint = mSystemManager.zoneExpanderCrossBackend(mChannel, r))
            mExpanderCrossBackends.append(crosspoint);
    // An expander return's routing is the assigns hub's; it tells of every change.
    if (cAssignsHub* hub = mSystemManager.AssignsHub(); hub && !mExpanderCrossBackends.isEmpty())
        connect(hub, &cAssignsHub::expanderToZoneChanged, this, [this](int, int zone) {
            // The hub's signal carries the zone concerned, and changes to other zones must not
            // trigger a rebuild here.
            if (zone == mChannel)
                allActiveCrosspointsChangedNotify();
        });
    // Sent only after all three lists are filled, so a listener to one signal can already read the
    // others.
    emit inputCrossBackendsChanged();
    emit zoneCrossBackendsChanged();
    emit expanderCrossBackendsChanged();
    SetActiveCrosspoints();
}

void cZoneChannelBackend::EnableCrosspointDrivers()
{
    // The lists hold plain QObject pointers, hence the cast; an entry of another type gives null
    // and is skipped.
    for (QObject* entry : qAsConst(mInputCrossBackends))
        if (auto* crosspoint = qobject_cast<cZoneInputCrossBackend*>(entry))
            crosspoint->EnableAdditionalDrivers();
    for (QObject* entry : qAsConst(mZoneCrossBackends))
        if (auto* crosspoint = qobject_cast<cZoneZoneCrossBackend*>(entry))
            crosspoint->EnableAdditionalDrivers();
    for (QObject* entry : qAsConst(mExpanderCrossBackends))
        if (auto* crosspoint = qobject_cast<cZoneExpanderCrossBackend*>(entry))
            crosspoint->EnableAdditionalDrivers();
}

void cZoneChannelBackend::allActiveCrosspointsChangedNotify()
{
    // The running timer is not restarted, so a steady stream of changes cannot postpone the
    // rebuild: ten signals within 5 ms give one rebuild, timed from the first.
    if (mAllActiveCrosspointsRefreshPending)
        return;
    mAllActiveCrosspointsRefreshPending = true;
    QTimer::singleShot(ACTIVE_CROSSPOINTS_REFRESH_MS, this, &cZoneChannelBackend::allActiveCrosspointsChangedApply);
}

void cZoneChannelBackend::allActiveCrosspointsChangedApply()
{
    // Cleared before the rebuild, so that a change raised by a listener during it schedules
    // another pass instead of being swallowed.
    mAllActiveCrosspointsRefreshPending = false;
    SetActiveCrosspoints();
}

bool cZoneChannelBackend::ExpanderCrosspointAssigned(QObject const* entry) const
{
    auto const* crosspoint = qobject_cast<cZoneExpanderCrossBackend const*>(entry);
    cAssignsHub const* hub = mSystemManager.AssignsHub();
    // Both indices are checked against the hub's own sizes before the lookup; a wrong type, a
    // missing hub or an index out of range counts as not assigned.
    if (!crosspoint || !hub || crosspoint->expanderReturn() >= hub->NumberOfExpanderReturns() ||
        mChannel >= hub->NumberOfMixes())
        return false;
    return hub->expanderToZone(crosspoint->expanderReturn(), mChannel);
}

void cZoneChannelBackend::SetActiveCrosspoints()
{
    // The list is rebuilt from scratch, with a start index and count for the zone and expander
    // sections. Three inputs, two zones and one return give zone start 3, count 2, and expander
    // start 5, count 1. An empty section keeps start -1 and count 0.
    mActiveCrosspoints.clear();
    mFirstActiveZoneZone = -1;
    mTotalActiveZoneZone = 0;
    mFirstActiveZoneExpander = -1;
    mTotalActiveZoneExpander = 0;
    int const zones = mSystemManager.numberOfZones();
    for (QObject* entry : qAsConst(mInputCrossBackends)) {
        auto* crosspoint = qobject_cast<cZoneInputCrossBackend*>(entry);
        // An assigned crosspoint flagged as stereo RHS is left out of the list.
        if (crosspoint && crosspoint->IsAssigned() && !crosspoint->isInputStereoRHS())
            mActiveCrosspoints.append(crosspoint);
    }
    for (QObject* entry : qAsConst(mZoneCrossBackends)) {
        auto* crosspoint = qobject_cast<cZoneZoneCrossBackend*>(entry);
        // Either end being stereo RHS excludes the crosspoint, and both ends must be current
        // zones: with 8 zones, indices 0 to 7 pass.
        if (crosspoint && crosspoint->IsAssigned() && !crosspoint->isZoneToStereoRHS() &&
            !crosspoint->isZoneFromStereoRHS() && crosspoint->toZone() < zones && crosspoint->fromZone() < zones) {
            // Taken before the append, when the list's size equals the index the new entry will
            // get.
            if (mFirstActiveZoneZone < 0)
                mFirstActiveZoneZone = mActiveCrosspoints.size();
            ++mTotalActiveZoneZone;
            mActiveCrosspoints.append(crosspoint);
        }
    }
    for (QObject* entry : qAsConst(mExpanderCrossBackends)) {
        auto* crosspoint = qobject_cast<cZoneExpanderCrossBackend*>(entry);
        // Assignment is read from the hub here, not from the crosspoint as in the two loops above.
        if (crosspoint && ExpanderCrosspointAssigned(crosspoint) && !crosspoint->isZoneStereoRHS() &&
            crosspoint->zone() < zones) {
            if (mFirstActiveZoneExpander < 0)
                mFirstActiveZoneExpander = mActiveCrosspoints.size();
            ++mTotalActiveZoneExpander;
            mActiveCrosspoints.append(crosspoint);
        }
    }
    // Emitted on every rebuild, even if the list came out the same, and only once the list, start
    // indices and counts agree.
    emit allActiveCrosspointsChanged();
}

QString cZoneChannelBackend::groupGainSummary() const
{
    // A local copy lets the lambda capture the number by value rather than this; GroupSummary uses
    // the lambda to pick out the groups having this zone as a member.
    int const zone = mChannel;
    return cGroupBackend::GroupSummary(
        mSystemManager, [zone](cGroupBackend const& group) { return group.ZoneIsMember(zone); },
        cGroupBackend::StripSummaryStyle());
}
