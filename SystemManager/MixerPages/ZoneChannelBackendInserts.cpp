// The zone strip's one insert: its QML members forward to the strip's insert routing, after
// checking the insert index QML hands them.
#include "SystemManager/MixerPages/ZoneChannelBackend.h"

#include "TWNet/Core/Trace.h"

cGridSelectionTabsBackend* cZoneChannelBackend::createInsertSendGridSelection(int InsertIndex)
{
    if (!mInserts.ValidInsert(InsertIndex, "createInsertSendGridSelection"))
        return nullptr;
    return mInserts.CreateSendPicker(0, this);
}

cGridSelectionTabsBackend* cZoneChannelBackend::createInsertReturnGridSelection(int InsertIndex)
{
    if (!mInserts.ValidInsert(InsertIndex, "createInsertReturnGridSelection"))
        return nullptr;
    return mInserts.CreateReturnPicker(0, this);
}

void cZoneChannelBackend::unassignInsert(int InsertIndex)
{
    if (mInserts.ValidInsert(InsertIndex, "unassignInsert"))
        mInserts.Unassign(0);
}

void cZoneChannelBackend::unassignInsertSend() { mInserts.UnassignSend(0); }

void cZoneChannelBackend::gridItemChosen(int gridType, int param1, int param2)
{
    if (!mInserts.GridItemChosen(gridType, param1, param2))
        TRACE_ERR("Zone %d: a choice of grid type %d (%d, %d) has no picker here; ignored", mChannel + 1, gridType,
                  param1, param2);
}

QString cZoneChannelBackend::shouldConfirmGridItemChosen(int gridType, int param1, int param2)
{
    QString text;
    mInserts.ShouldConfirmGridItemChosen(gridType, param1, param2, text);
    return text;
}

void cZoneChannelBackend::updateGridItem(QObject* gridItem, int gridType)
{
    mInserts.UpdateGridItem(gridItem, gridType);
}

void cZoneChannelBackend::NotifyInsertsChanged()
{
    cChannelStripBackend::NotifyInsertsChanged();
    emit insertLabelsChanged();
}
