#pragma once
// The channel and control group pickers both controller editors open (the soft control editor
// and the continuous control editor): one grid of 8 columns of 100 by 30 cells, labels elided,
// in the pickers' default dialog. Each editor keeps its own grid types, titles and answers;
// these only lay out the cells.
//
// GUI thread only.
#include "SystemManager/MixerPages/ChannelStripBackend.h"
#include "SystemManager/MixerPages/GridSelectionPicker.h"

#include <QString>

class QObject;
class cGridSelectionTabsBackend;
class cSystemManager;

namespace nIPCPickers {

// The one tab of a channel picker.
void AddChannelTab(cGridSelectionPicker& picker);

// Cells for the inputs or the zones: cell k is channel k (its param1), highlighted when it is
// current, a stereo pair shown as one cell with the right half an invisible placeholder so
// that positions stay put. strip(k) gives the channel's backend, null when there is none.
template <typename tGetter>
void AddStripCells(cGridSelectionPicker& picker, int count, int current, tGetter strip)
{
    for (int i = 0; i < count; ++i) {
        cChannelStripBackend const* channel = strip(i);
        cGridSelectionPicker::sChannel cell;
        cell.index = i;
        cell.param1 = i;
        cell.param2 = 0;
        cell.highlighted = i == current;
        if (channel) {
            cell.name = channel->name();
            cell.colour = channel->colour();
            cell.stereoLeft = channel->isStereoLHS();
            cell.stereoRight = channel->isStereoRHS();
        }
        picker.AddChannelCell(cell);
    }
}

// A single-choice picker of the mixer's zones ("Select zone channel") with zone current
// highlighted.
cGridSelectionTabsBackend* CreateZoneGrid(cSystemManager& systemManager, int gridType, int current,
                                          QObject* resultObject);

// A single-choice picker of the first groups control groups ("Select Control Group"), each
// "N: name" with the group's colour as border, group current highlighted.
cGridSelectionTabsBackend* CreateGroupGrid(cSystemManager& systemManager, int gridType, int groups, int current,
                                           QObject* resultObject);

}   // namespace nIPCPickers
