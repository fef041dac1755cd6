// The zone strip's priority inputs and the picker of what feeds its mix, and the picker
// call-backs they share with the output routing.
#include "SystemManager/MixerPages/ZoneChannelBackend.h"

#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/MixerPages/ZoneMixRouting.h"
#include "SystemManager/MixerPages/ZoneOutputRouting.h"
#include "SystemManager/MixerPages/ZonePriorityInputs.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

void cZoneChannelBackend::CreateRoutingMembers()
{
    // The picker's half: the strip's own priority drivers tell QML of the unit's choice.
    mPriorityInputs = new cZonePriorityInputs(mSystemManager, mChannel, this);
}

cGridSelectionTabsBackend* cZoneChannelBackend::createPriorityInputGridSelection(int Which)
{
    return mPriorityInputs->CreatePicker(Which, numberedName(), this);
}

cGridSelectionTabsBackend* cZoneChannelBackend::createMixRoutingGridSelection()
{
    return cZoneMixRouting(mSystemManager, mChannel).CreatePicker(numberedName(), this);
}

void cZoneChannelBackend::gridItemChosen(int gridType, int param1, int param2)
{
    if (mInserts.GridItemChosen(gridType, param1, param2))
        return;
    if (cZonePriorityInputs::IsPriorityGridType(gridType)) {
        mPriorityInputs->Choose(gridType, param1);
        return;
    }
    TRACE_ERR("Zone %d: no single-choice picker of grid type %d; ignored", mChannel + 1, gridType);
}

void cZoneChannelBackend::gridItemsChanged(int gridType, QList<int> params, QList<bool> states)
{
    if (gridType == cZoneMixRouting::GRID_TYPE)
        cZoneMixRouting(mSystemManager, mChannel).Apply(params, states);
    else if (gridType >= cZoneOutputRouting::FIRST_GRID_TYPE)
        ApplyRoutingChanges(gridType - cZoneOutputRouting::FIRST_GRID_TYPE, params, states);
}

void cZoneChannelBackend::updateGridItem(QObject* gridItem, int gridType)
{
    if (gridType < cZoneOutputRouting::FIRST_GRID_TYPE) {
        mInserts.UpdateGridItem(gridItem, gridType);
        return;
    }
    cGridSelectionBackendItem* cell = cGridSelectionPicker::CellOf(gridItem);
    if (!cell)
        return;
    int const output = gridType - cZoneOutputRouting::FIRST_GRID_TYPE;
    cZoneOutputRouting const routing(mSystemManager, mChannel);
    // A picker left open across a crossover change may name a way that has gone.
    if (routing.IsOutput(output))
        routing.UpdateCell(*cell, output);
}
