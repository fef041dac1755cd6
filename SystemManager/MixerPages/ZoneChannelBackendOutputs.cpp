// The zone strip's outputs: the picker that routes one of them to output sockets, and the
// socket lists of the outputs page and of the strip.
#include "SystemManager/MixerPages/ZoneChannelBackend.h"

#include "SystemManager/MixerPages/ZoneOutputRouting.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

cGridSelectionTabsBackend* cZoneChannelBackend::createZoneOutputRoutingGridSelection(int WhichOutput)
{
    // The routing object is a temporary that ends with this statement. The picker outlives it
    // because it reports to this strip, not to the routing object.
    return cZoneOutputRouting(mSystemManager, mChannel).CreatePicker(WhichOutput, this);
}

// Despite its name, WhichOutput is a grid type here: FIRST_GRID_TYPE + 1 stands for output 1.
// ApplyRoutingChanges below takes the output index itself, so the two arguments must not be
// swapped.
QString cZoneChannelBackend::shouldConfirmGridItemsChanged(int WhichOutput, QList<int> Params,
                                                           QList<bool> RoutingState)
{
    if (WhichOutput < cZoneOutputRouting::FIRST_GRID_TYPE) {
        TRACE_ERR("cZoneChannelBackend::shouldConfirmGridItemsChanged Only valid for grid types >= 4 (%d)",
                  WhichOutput);
        return QString();
    }
    return cZoneOutputRouting(mSystemManager, mChannel)
        .ConfirmText(WhichOutput - cZoneOutputRouting::FIRST_GRID_TYPE, Params, RoutingState);
}

void cZoneChannelBackend::ApplyRoutingChanges(int whichOutput, QList<int> const& params, QList<bool> const& states)
{
    cZoneOutputRouting(mSystemManager, mChannel).Apply(whichOutput, params, states);
}

QList<QString> cZoneChannelBackend::zoneOutputTargets() const { return ZoneOutputTargetsUtil(false); }

QStringList cZoneChannelBackend::ZoneOutputTargetsUtil(bool forStrip) const
{
    return cZoneOutputRouting(mSystemManager, mChannel).Targets(forStrip);
}

QList<QObject*> cZoneChannelBackend::zoneOutputPolarityDrivers() const
{
    return cZoneOutputRouting(mSystemManager, mChannel).PolarityDrivers();
}

// Builds the list on first use and keeps it until InvalidateStripOutputs. A left half appends its
// partner's list; the partner is not a left half itself, so the recursion ends after one step.
QStringList cZoneChannelBackend::stripOutputs()
{
    // A separate flag is needed because an empty list is a valid result: with no socket routed,
    // Targets(true) returns no entries.
    if (mStripOutputsValid)
        return mStripOutputs;
    QStringList outputs = ZoneOutputTargetsUtil(true);
    if (isStereoLHS())
        if (auto* right = qobject_cast<cZoneChannelBackend*>(PairPartner()))
            outputs += right->stripOutputs();
    mStripOutputs = outputs;
    mStripOutputsValid = true;
    return mStripOutputs;
}

void cZoneChannelBackend::InvalidateStripOutputs()
{
    mStripOutputsValid = false;
    mStripOutputs.clear();
}

// Counts the change, then drops the cached lists before signalling, since a slot that reads
// stripOutputs at once would otherwise get the old list back.
void cZoneChannelBackend::OutputChangedNotification()
{
    ++mOutputChanges;
    // The left half's list holds the right half's sockets too: both go.
    InvalidateStripOutputs();
    emit outputChangedSignal();
    if (auto* partner = qobject_cast<cZoneChannelBackend*>(PairPartner())) {
        partner->InvalidateStripOutputs();
        emit partner->outputChangedSignal();
    }
}

// Does the same as OutputChangedNotification for a changed configuration, but leaves
// mOutputChanges alone.
void cZoneChannelBackend::RoutingConfigurationChanged()
{
    InvalidateStripOutputs();
    emit outputChangedSignal();
    // A right half that joined or left a pair changes its left half's list.
    if (auto* partner = qobject_cast<cZoneChannelBackend*>(PairPartner())) {
        partner->InvalidateStripOutputs();
        emit partner->outputChangedSignal();
    }
}
