// The zone strip's priority inputs and the picker of what feeds its mix, and the picker
// call-backs they share with the output routing.
#include "SystemManager/MixerPages/ZoneChannelBackend.h"

#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/MixerPages/ZoneMixRouting.h"
#include "SystemManager/MixerPages/ZoneOutputRouting.h"
#include "SystemManager/MixerPages/ZonePriorityInputs.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

// Must run before the priority-input methods below, which use mPriorityInputs without a check. The
// two connections pass its changes on as this strip's own signals.
void cZoneChannelBackend::CreateRoutingMembers()
{
    mPriorityInputs = new cZonePriorityInputs(mSystemManager, mChannel, this);
    connect(mPriorityInputs, &cZonePriorityInputs::input1Changed, this, &cZoneChannelBackend::priorityInput1Changed);
    connect(mPriorityInputs, &cZonePriorityInputs::input2Changed, this, &cZoneChannelBackend::priorityInput2Changed);
}

// The pages number the priority inputs 1 and 2, the helper 0 and 1.
cInputChannelBackend* cZoneChannelBackend::priorityInput1() const { return mPriorityInputs->Input(0); }
cInputChannelBackend* cZoneChannelBackend::priorityInput2() const { return mPriorityInputs->Input(1); }

cParamHubSWORDDriver* cZoneChannelBackend::priorityInput1MeterGRDriver() const
{
    return mPriorityInputs->GainReductionDriver(0);
}

cParamHubSWORDDriver* cZoneChannelBackend::priorityInput2MeterGRDriver() const
{
    return mPriorityInputs->GainReductionDriver(1);
}

cGridSelectionTabsBackend* cZoneChannelBackend::createPriorityInputGridSelection(int Which)
{
    return mPriorityInputs->CreatePicker(Which, numberedName(), this);
}

cGridSelectionTabsBackend* cZoneChannelBackend::createMixRoutingGridSelection()
{
    // The mix routing holds just the system manager and the zone index, so a fresh one is made per
    // call and nothing has to be kept in step with the unit.
    return cZoneMixRouting(mSystemManager, mChannel).CreatePicker(numberedName(), this);
}

// Call-back for pickers where one cell is chosen. The mix and output pickers report through
// gridItemsChanged instead, so their grid types end in the trace here.
void cZoneChannelBackend::gridItemChosen(int gridType, int param1, int /*param2*/)
{
    if (cZonePriorityInputs::IsPriorityGridType(gridType)) {
        mPriorityInputs->Choose(gridType, param1);
        return;
    }
    TRACE_ERR("Zone %d: no single-choice picker of grid type %d; ignored", mChannel + 1, gridType);
}

// The grid type tells which picker is reporting. Output pickers use FIRST_GRID_TYPE plus the
// output index, so subtracting the base gives the output back; a type that matches neither branch
// is ignored.
void cZoneChannelBackend::gridItemsChanged(int gridType, QList<int> params, QList<bool> states)
{
    if (gridType == cZoneMixRouting::GRID_TYPE)
        cZoneMixRouting(mSystemManager, mChannel).Apply(params, states);
    else if (gridType >= cZoneOutputRouting::FIRST_GRID_TYPE)
        ApplyRoutingChanges(gridType - cZoneOutputRouting::FIRST_GRID_TYPE, params, states);
}

// Redraws one cell of an open output picker. Cells of other grid types, and objects that CellOf
// does not recognise, are left as they are.
void cZoneChannelBackend::updateGridItem(QObject* gridItem, int gridType)
{
    cGridSelectionBackendItem* cell = cGridSelectionPicker::CellOf(gridItem);
    if (!cell || gridType < cZoneOutputRouting::FIRST_GRID_TYPE)
        return;
    int const output = gridType - cZoneOutputRouting::FIRST_GRID_TYPE;
    cZoneOutputRouting const routing(mSystemManager, mChannel);
    // A picker left open across a crossover change may name a way that has gone.
    if (routing.IsOutput(output))
        routing.UpdateCell(*cell, output);
}
