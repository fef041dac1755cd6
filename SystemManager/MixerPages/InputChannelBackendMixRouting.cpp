// The input strip's crosspoints into the zones: the list of all of them, the shorter list of
// those routed (rebuilt at most once per 20 ms however many change at once, as a scene recall
// changes hundreds), the mix-routing picker in which the user ticks the zones the input feeds,
// and the summary of the control groups acting on the input's level.
#include "SystemManager/MixerPages/InputChannelBackend.h"

#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/MixerPages/GroupBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/MixerPages/ZoneInputCrossBackend.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

#include <QTimer>

namespace
{
// gridItemsChanged ignores the grid number it is handed, so this value only labels the picker.
constexpr int MIX_ROUTING_GRID = 0;
constexpr int GRID_COLUMNS = 8;
constexpr int CELL_WIDTH = 100;
constexpr int CELL_HEIGHT = 30;
} // namespace

void cInputChannelBackend::SetCrosspointBackends()
{
    // Once per connection: the list keeps its size when the number of zones changes.
    if (!mInputCrossBackends.isEmpty())
        return;
    // The zone count is part of the filter in SetActiveCrosspoints, so a change of it must rebuild
    // the routed list although the full list stays as it is.
    connect(&mSystemManager, &cSystemManager::numberOfZonesChanged, this,
            &cInputChannelBackend::activeCrosspointsChangedNotify);
    // Sized by the mixes of the unit, not by the zones in use: zones added later already have
    // their entry.
    int const mixes = mSystemManager.unitNumberOfMixes();
    mInputCrossBackends.reserve(mixes);
    mCrosspoints.clear();
    for (int zone = 0; zone < mixes; ++zone) {
        cZoneInputCrossBackend* crosspoint = mSystemManager.zoneInputCrossBackend(zone, mChannel);
        if (!crosspoint) {
            // Entry m must stay the crosspoint of mix m: the list ends here.
            TRACE_ERR("Input %d: no crosspoint into mix %d; the list stops there", mChannel + 1, zone + 1);
            break;
        }
        mInputCrossBackends.append(crosspoint);
        mCrosspoints.append(crosspoint);
        // Both signals change the outcome of the filter in SetActiveCrosspoints; without them the
        // routed list would go stale.
        connect(crosspoint, &cZoneInputCrossBackend::assignStatusChanged, this,
                &cInputChannelBackend::activeCrosspointsChangedNotify);
        connect(crosspoint, &cZoneInputCrossBackend::isStereoRHSChanged, this,
                &cInputChannelBackend::activeCrosspointsChangedNotify);
    }
    emit inputCrossBackendsChanged();
    // Built at once rather than through the timer, so the routed list is filled when this method
    // returns.
    SetActiveCrosspoints();
}

void cInputChannelBackend::EnableCrosspointDrivers()
{
    // The list holds plain QObject pointers, hence the cast back before the call.
    for (QObject* entry : qAsConst(mInputCrossBackends))
        if (auto* crosspoint = qobject_cast<cZoneInputCrossBackend*>(entry))
            crosspoint->EnableAdditionalDrivers();
}

void cInputChannelBackend::activeCrosspointsChangedNotify()
{
    // The first change starts the timer and those that follow before it fires are dropped: 300
    // crosspoints changing in one burst give one rebuild. Nothing is lost, because the rebuild
    // reads the state of all crosspoints afresh.
    if (mActiveCrosspointsRefreshPending)
        return;
    mActiveCrosspointsRefreshPending = true;
    QTimer::singleShot(ACTIVE_CROSSPOINTS_REFRESH_MS, this, &cInputChannelBackend::activeCrosspointsChangedApply);
}

void cInputChannelBackend::activeCrosspointsChangedApply()
{
    // Cleared before the rebuild, so that a change set off by activeCrosspointsChanged starts a
    // new timer instead of being dropped.
    mActiveCrosspointsRefreshPending = false;
    SetActiveCrosspoints();
}

void cInputChannelBackend::SetActiveCrosspoints()
{
    mActiveCrosspoints.clear();
    int const zones = mSystemManager.numberOfZones();
    for (QObject* entry : qAsConst(mInputCrossBackends)) {
        auto* crosspoint = qobject_cast<cZoneInputCrossBackend*>(entry);
        // The right half of a stereo zone is left out, its left half standing for the pair.
        // Crosspoints of mixes beyond the configured zones are skipped too: with 32 mixes and 24
        // zones, entries 24 to 31 never show.
        if (crosspoint && crosspoint->IsAssigned() && !crosspoint->isZoneStereoRHS() && crosspoint->zone() < zones)
            mActiveCrosspoints.append(crosspoint);
    }
    emit activeCrosspointsChanged();
}

cGridSelectionTabsBackend* cInputChannelBackend::createMixRoutingGridSelection()
{
    cGridSelectionPicker picker(MIX_ROUTING_GRID, cGridSelectionPicker::eMode::CHANGED_ONLY_SINGLE_PARAM,
                                QStringLiteral("Zones using %1").arg(numberedName()), this);
    picker.AddTab(QStringLiteral("Zones"), GRID_COLUMNS, CELL_WIDTH, CELL_HEIGHT, QString(), true);
    // Offers just the configured zones, while the full crosspoint list runs over all mixes.
    int const zones = mSystemManager.numberOfZones();
    for (int z = 0; z < zones; ++z) {
        cZoneChannelBackend const* zone = mSystemManager.zoneChannelBackend(z);
        cZoneInputCrossBackend const* crosspoint = mSystemManager.zoneInputCrossBackend(z, mChannel);
        if (!zone || !crosspoint) {
            TRACE_ERR("Input %d: zone %d has no strip or crosspoint; the picker stops there", mChannel + 1, z + 1);
            break;
        }
        cGridSelectionPicker::sChannel channel;
        channel.index = z;
        channel.name = zone->name();
        channel.colour = zone->colour();
        channel.stereoLeft = zone->isStereoLHS();
        channel.stereoRight = zone->isStereoRHS();
        channel.selected = crosspoint->IsAssigned();
        // The zone index comes back as param1 in gridItemsChanged, which uses it directly as a
        // position in mInputCrossBackends. That works because entry m of the list is the
        // crosspoint of mix m.
        channel.param1 = z;
        channel.param2 = 0;
        picker.AddChannelCell(channel);
    }
    return picker.Finish();
}

void cInputChannelBackend::gridItemsChanged(int, QList<int> params, QList<bool> states)
{
    QList<cGridSelectionPicker::sChoice> changed;
    // If ReadChanged rejects the report, no crosspoint is touched.
    if (!cGridSelectionPicker::ReadChanged(params, states, 1, changed))
        return;
    for (cGridSelectionPicker::sChoice const& c : qAsConst(changed)) {
        // The list may have ended early in SetCrosspointBackends, so an index the picker offered
        // can still lie past its end. One bad entry is skipped and the rest are applied.
        if (c.param1 < 0 || c.param1 >= mInputCrossBackends.size()) {
            TRACE_ERR("Input %d: routing to mix %d outside its %d crosspoints ignored", mChannel + 1, c.param1,
                      int(mInputCrossBackends.size()));
            continue;
        }
        auto* crosspoint = qobject_cast<cZoneInputCrossBackend*>(mInputCrossBackends.at(c.param1));
        // Only the switch is set here; the routed list follows when the crosspoint emits
        // assignStatusChanged.
        if (crosspoint && crosspoint->assignSwitchDriver())
            crosspoint->assignSwitchDriver()->setValue(c.state);
    }
}

QString cInputChannelBackend::groupGainSummary() const
{
    // A local copy lets the lambda capture the channel number by value instead of capturing this.
    int const input = mChannel;
    return cGroupBackend::GroupSummary(
        mSystemManager, [input](cGroupBackend const& group) { return group.InputIsMember(input); },
        cGroupBackend::StripSummaryStyle());
}
