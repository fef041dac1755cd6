// The zone strip's one insert: its QML members forward to the strip's insert routing, after
// checking the insert index QML hands them.
#include "SystemManager/MixerPages/ZoneChannelBackend.h"

#include "TWNet/Core/Trace.h"

cGridSelectionTabsBackend* cZoneChannelBackend::createInsertSendGridSelection(int InsertIndex)
{
    // The index is checked before the routing is touched; a refused one yields nullptr, so callers
    // must be ready for no picker.
    if (!mInserts.ValidInsert(InsertIndex, "createInsertSendGridSelection"))
        return nullptr;
    // The accepted index is not passed on: the strip has one insert, so the routing is addressed
    // with a literal 0.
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

QString cZoneChannelBackend::shouldConfirmGridItemChosen(int gridType, int param1, int param2)
{
    QString text;
    // The routing writes its question into text, which stays a null string if nothing is written.
    mInserts.ShouldConfirmGridItemChosen(gridType, param1, param2, text);
    return text;
}

void cZoneChannelBackend::NotifyInsertsChanged()
{
    // The base class's notice runs first, then the zone strip's own label signal.
    cChannelStripBackend::NotifyInsertsChanged();
    emit insertLabelsChanged();
}
