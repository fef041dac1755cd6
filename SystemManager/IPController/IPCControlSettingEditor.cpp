/*
 * Turns each edit of a shared field into a fixed sequence: store the value, emit its signal, then
 * call the derived editor's Apply once. An unchanged value stops the sequence at the first step,
 * so a binding that writes back what it has just read causes no second send. The two preset ends
 * depend on each other, so their storing is kept apart from the sending. The pickers only build a
 * dialog around the current value and name this object as the receiver of the answer.
 */
#include "SystemManager/IPController/IPCControlSettingEditor.h"

#include "SystemManager/IPController/IPCPickers.h"
#include "SystemManager/SystemManager.h"

#include <algorithm>

// The system manager is held by reference and must outlive the editor. The grid types are copied,
// so the caller may pass a temporary.
cIPCControlSettingEditor::cIPCControlSettingEditor(cSystemManager& systemManager, sGridTypes const& gridTypes)
    : cQObjectCppOwned(nullptr), mSystemManager(systemManager), mGridTypes(gridTypes)
{
}

void cIPCControlSettingEditor::setInputChannel(int channel)
{
    if (Store(mInputChannel, channel, &cIPCControlSettingEditor::inputChannelChanged))
        Apply();
}

void cIPCControlSettingEditor::setZoneChannel(int channel)
{
    if (Store(mZoneChannel, channel, &cIPCControlSettingEditor::zoneChannelChanged))
        Apply();
}

void cIPCControlSettingEditor::setZoneFromChannel(int channel)
{
    if (Store(mZoneFromChannel, channel, &cIPCControlSettingEditor::zoneFromChannelChanged))
        Apply();
}

void cIPCControlSettingEditor::setZoneToChannel(int channel)
{
    if (Store(mZoneToChannel, channel, &cIPCControlSettingEditor::zoneToChannelChanged))
        Apply();
}

void cIPCControlSettingEditor::setGroupChannel(int channel)
{
    if (Store(mGroupChannel, channel, &cIPCControlSettingEditor::groupChannelChanged))
        Apply();
}

void cIPCControlSettingEditor::setMinusInfMin(bool minusInf)
{
    if (Store(mMinusInfMin, minusInf, &cIPCControlSettingEditor::minusInfMinChanged))
        Apply();
}

bool cIPCControlSettingEditor::StoreSceneLow(int scene)
{
    if (!Store(mSceneIndexLow, scene, &cIPCControlSettingEditor::sceneIndexLowChanged))
        return false;
    // The high end moves only as far as the window demands. With a range of 0 to 10, a new low of
    // 30 lifts high to 30; with high at 40, a new low of 5 pulls it down to 24, which is 20
    // presets counting both ends.
    Store(mSceneIndexHigh, std::clamp(mSceneIndexHigh, scene, scene + PRESET_WINDOW - 1),
          &cIPCControlSettingEditor::sceneIndexHighChanged);
    return true;
}

bool cIPCControlSettingEditor::StoreSceneHigh(int scene)
{
    if (!Store(mSceneIndexHigh, scene, &cIPCControlSettingEditor::sceneIndexHighChanged))
        return false;
    // The mirror case: with low at 5, a new high of 50 lifts low to 31. For a high below 19 the
    // lower bound is negative, but clamping never moves a low of 0 or more below 0.
    Store(mSceneIndexLow, std::clamp(mSceneIndexLow, scene - PRESET_WINDOW + 1, scene),
          &cIPCControlSettingEditor::sceneIndexLowChanged);
    return true;
}

void cIPCControlSettingEditor::setSceneIndexLow(int scene)
{
    // Apply waits until both ends are settled, so one edit sends one record even when it moves the
    // other end too.
    if (StoreSceneLow(scene))
        Apply();
}

void cIPCControlSettingEditor::setSceneIndexHigh(int scene)
{
    if (StoreSceneHigh(scene))
        Apply();
}

// Emits without calling Apply, so filling the fields from a stored record does not send that
// record back. The function list, the uses flags and the limits notify through coreChanged, which
// the caller has to emit itself.
void cIPCControlSettingEditor::EmitSharedFields()
{
    emit inputChannelChanged();
    emit zoneChannelChanged();
    emit zoneFromChannelChanged();
    emit zoneToChannelChanged();
    emit groupChannelChanged();
    emit sceneIndexLowChanged();
    emit sceneIndexHighChanged();
    emit minusInfMinChanged();
}

cGridSelectionTabsBackend* cIPCControlSettingEditor::createZoneChannelGridSelection(int GridType)
{
    // Only the starting value depends on the type; the type itself goes to the picker unchanged,
    // so the answer can be matched to the field it is for.
    int const current = GridType == mGridTypes.zoneFrom ? mZoneFromChannel
                        : GridType == mGridTypes.zoneTo ? mZoneToChannel
                                                        : mZoneChannel;
    return nIPCPickers::CreateZoneGrid(mSystemManager, GridType, current, this);
}

cGridSelectionTabsBackend* cIPCControlSettingEditor::createZoneFromChannelGridSelection()
{
    return createZoneChannelGridSelection(mGridTypes.zoneFrom);
}

cGridSelectionTabsBackend* cIPCControlSettingEditor::createZoneToChannelGridSelection()
{
    return createZoneChannelGridSelection(mGridTypes.zoneTo);
}

cGridSelectionTabsBackend* cIPCControlSettingEditor::createGroupChannelGridSelection()
{
    return nIPCPickers::CreateGroupGrid(mSystemManager, mGridTypes.group, CONTROL_GROUPS, mGroupChannel, this);
}

cGridSelectionTabsBackend* cIPCControlSettingEditor::createSceneLowGridSelection()
{
    // Both preset pickers carry the same title, so the grid type is what tells a low answer from a
    // high one.
    return mSystemManager.createSceneGridSelection(QStringLiteral("Select Preset"), this, mGridTypes.sceneLow,
                                                   mSceneIndexLow, false, false, true, false);
}

cGridSelectionTabsBackend* cIPCControlSettingEditor::createSceneHighGridSelection()
{
    return mSystemManager.createSceneGridSelection(QStringLiteral("Select Preset"), this, mGridTypes.sceneHigh,
                                                   mSceneIndexHigh, false, false, true, false);
}
