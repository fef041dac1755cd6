/*
 * Builds the zone and control group dialogs in the same steps: a local picker takes the grid type
 * and the receiver, gets its one tab, then its cells, and Finish yields the dialog to return. The
 * tab has to come first, since the cells are laid out in it. Zones go through the shared strip
 * template, while groups are added here because they have no stereo pairs.
 */
#include "SystemManager/IPController/IPCPickers.h"

#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/MixerPages/GroupBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/SystemManager.h"

namespace nIPCPickers {

namespace {
constexpr int PICKER_COLUMNS = 8;
constexpr int PICKER_CELL_WIDTH = 100;
constexpr int PICKER_CELL_HEIGHT = 30;
}   // namespace

void AddChannelTab(cGridSelectionPicker& picker)
{
    picker.AddTab(QString(), PICKER_COLUMNS, PICKER_CELL_WIDTH, PICKER_CELL_HEIGHT, QString(), true);
}

cGridSelectionTabsBackend* CreateZoneGrid(cSystemManager& systemManager, int gridType, int current,
                                          QObject* resultObject)
{
    cGridSelectionPicker picker(gridType, cGridSelectionTabsBackend::SINGLE_SELECTION,
                                QStringLiteral("Select zone channel"), resultObject);
    AddChannelTab(picker);
    AddStripCells(picker, systemManager.numberOfZones(), current,
                  [&systemManager](int i) -> cChannelStripBackend const* { return systemManager.zoneChannelBackend(i); });
    return picker.Finish();
}

cGridSelectionTabsBackend* CreateGroupGrid(cSystemManager& systemManager, int gridType, int groups, int current,
                                           QObject* resultObject)
{
    cGridSelectionPicker picker(gridType, cGridSelectionTabsBackend::SINGLE_SELECTION,
                                QStringLiteral("Select Control Group"), resultObject);
    AddChannelTab(picker);
    for (int g = 0; g < groups; ++g) {
        // A group without a backend still gets its cell, with an empty name and no border colour,
        // so later groups keep their positions. Group 4 named Choir reads "5: Choir", but its cell
        // carries 4.
        cGroupBackend const* group = systemManager.groupBackend(g);
        QString const text = QString::number(g + 1) + QStringLiteral(": ") + (group ? group->name() : QString());
        cGridSelectionBackendItem* cell = picker.AddCell(text, false, true, g == current, g, 0);
        if (cell && group)
            cell->setBorderColour(group->colour());
    }
    return picker.Finish();
}

}   // namespace nIPCPickers
