// The input strip's inserts A and B: its QML members forward to the strip's insert routing,
// after checking the insert index QML hands them.
#include "SystemManager/MixerPages/InputChannelBackend.h"

#include "SystemManager/ProcessingPages/AECBackend.h"
#include "SystemManager/ProcessingPages/AECChannelBackend.h"
#include "SystemManager/SystemManager.h"

QString cInputChannelBackend::insertSendLabel(int InsertIndex) const
{
    // A wrong index gives an empty string, which QML can tell from the "Unassigned" that SendLabel
    // returns for a valid insert feeding nothing.
    return mInserts.ValidInsert(InsertIndex, "insertSendLabel") ? mInserts.SendLabel(InsertIndex) : QString();
}

bool cInputChannelBackend::insertSendAssigned(int InsertIndex) const
{
    // The check stands first in the &&, so SendAssigned is not reached with an index other than 0
    // or 1.
    return mInserts.ValidInsert(InsertIndex, "insertSendAssigned") && mInserts.SendAssigned(InsertIndex);
}

QString cInputChannelBackend::insertReturnLabel(int InsertIndex) const
{
    return mInserts.ValidInsert(InsertIndex, "insertReturnLabel") ? mInserts.ReturnLabel(InsertIndex) : QString();
}

bool cInputChannelBackend::insertReturnAssigned(int InsertIndex) const
{
    return mInserts.ValidInsert(InsertIndex, "insertReturnAssigned") && mInserts.ReturnAssigned(InsertIndex);
}

cGridSelectionTabsBackend* cInputChannelBackend::createInsertSendGridSelection(int InsertIndex)
{
    // QML gets null for a wrong index; ValidInsert has then already traced this member's name and
    // the index.
    if (!mInserts.ValidInsert(InsertIndex, "createInsertSendGridSelection"))
        return nullptr;
    // The strip hands itself over as the picker's result object.
    return mInserts.CreateSendPicker(InsertIndex, this);
}

cGridSelectionTabsBackend* cInputChannelBackend::createInsertReturnGridSelection(int InsertIndex)
{
    if (!mInserts.ValidInsert(InsertIndex, "createInsertReturnGridSelection"))
        return nullptr;
    return mInserts.CreateReturnPicker(InsertIndex, this);
}

QObject* cInputChannelBackend::aecChannelInsertA() const
{
    // Without an AEC backend there is no AEC channel to look up, and QML gets null.
    cAECBackend const* aec = mSystemManager.aecBackend();
    return aec ? aec->assignedAECChannelForInsertA(mChannel) : nullptr;
}

QObject* cInputChannelBackend::aecChannelInsertB() const
{
    cAECBackend const* aec = mSystemManager.aecBackend();
    return aec ? aec->assignedAECChannelForInsertB(mChannel) : nullptr;
}

void cInputChannelBackend::unassignInsert(int InsertIndex)
{
    // Clears the send and the return together, and on a stereo left those of the right half as
    // well.
    if (mInserts.ValidInsert(InsertIndex, "unassignInsert"))
        mInserts.Unassign(InsertIndex);
}

void cInputChannelBackend::unassignInsertSend(int InsertIndex)
{
    // The same call ChooseSend makes before it patches a send to a new output.
    if (mInserts.ValidInsert(InsertIndex, "unassignInsertSend"))
        mInserts.UnassignSend(InsertIndex);
}
