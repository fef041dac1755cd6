/*
 * Lays the crosspoints of one kind out in rows and columns and keeps each cell in step with the
 * borrowed pick and driver lists. Building the axes fills two pairs of tables: place to channel,
 * which EntryAt uses to reach a list entry, and channel to place, which a time notification uses
 * to find its cell. Picks are written to the list first and the cells are then redrawn from it;
 * times go to the drivers and reach the cells through notifications. Both lists must be laid out
 * with the mix count read at construction.
 */
#include "SystemManager/MixerPages/CrossfadeGridBackend.h"

#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

#include <algorithm>

int cCrossfadeGridBackend::Inputs(cSystemManager const& systemManager)
{
    return std::clamp(systemManager.unitNumberOfInputs(), 0, nCrossfade::PARAMETER_ROW_STRIDE);
}

int cCrossfadeGridBackend::Mixes(cSystemManager const& systemManager)
{
    return std::clamp(systemManager.unitNumberOfMixes(), 0, nCrossfade::PARAMETER_ROW_STRIDE);
}

int cCrossfadeGridBackend::Zones(cSystemManager const& systemManager)
{
    // The upper bound is itself at least 0, so the clamp limits stay in order. With 20 configured
    // zones and 16 mixes the result is 16, which keeps a zone index inside one row of the entry
    // lists.
    return std::clamp(systemManager.numberOfZones(), 0, Mixes(systemManager));
}

int cCrossfadeGridBackend::ExpanderReturns(cSystemManager const& systemManager)
{
    return std::clamp(systemManager.unitNumberOfExpanderReturns(), 0, nCrossfade::MAX_EXPANDER_RETURNS);
}

cCrossfadeGridBackend::cCrossfadeGridBackend(cSystemManager& systemManager, eCrossfadeSelectionType category,
                                             QList<bool>& selection, QList<cParamHubCCDriver*>& drivers,
                                             QObject* parent)
    : cGridPageBackend(systemManager, parent),
      mSelection(selection),
      mDrivers(drivers),
      mCategory(category),
      mMixes(Mixes(systemManager))
{
    // The build belongs in this body: it calls the virtual BuildCurrentMode, which the base
    // constructor could not dispatch to this class, and it needs mCategory and mMixes already set.
    SetForMode();
}

void cCrossfadeGridBackend::BuildCurrentMode()
{
    // Rebuild has already scheduled the old cells for deletion, so their typed pointers must go
    // first. The channel lists must be empty too, because the axis builders append to them and
    // take each new place from their size.
    mTypedCells.clear();
    mRowMap.clear();
    mColumnMap.clear();
    mRowChannels.clear();
    mColumnZones.clear();
    switch (mCategory) {
    case CROSSFADE_INPUT_ZONE:
        SetLeftAxisAsInputs();
        SetTopAxisAsZones();
        break;
    case CROSSFADE_ZONE_ZONE:
        SetLeftAxisAsZones();
        SetTopAxisAsZones();
        break;
    case CROSSFADE_EXPANDER_ZONE:
        SetLeftAxisAsExpanders();
        SetTopAxisAsZones();
        break;
    // An unknown kind leaves both channel lists empty, so the grid has 0 rows and 0 columns and
    // EntryAt answers -1 everywhere.
    default: TRACE_ERR("INVALID GRID MODE in cCrossfadeGridBackend::SetForMode"); break;
    }
    // The sizes must be set before the cells are refreshed, since EntryAt and TypedCell reject
    // places outside them.
    mRows = mRowChannels.size();
    mColumns = mColumnZones.size();
    // Every place gets a cell at its own row and column; RefreshAt decides whether it is drawn.
    for (int r = 0; r < mRows; ++r)
        for (int c = 0; c < mColumns; ++c)
            mTypedCells.append(AddCell(r, c, false, QString(), false));
    RefreshAll();
}

void cCrossfadeGridBackend::AddChannelAxis(bool inputs, bool left)
{
    int const count = inputs ? Inputs(mSystemManager) : Zones(mSystemManager);
    QVector<int>& map = left ? mRowMap : mColumnMap;
    QVector<int>& channels = left ? mRowChannels : mColumnZones;
    map.fill(-1, inputs ? Inputs(mSystemManager) : mMixes);
    for (int channel = 0; channel < count; ++channel) {
        cChannelStripBackend const* strip =
            inputs ? static_cast<cChannelStripBackend const*>(mSystemManager.inputChannelBackend(channel))
                   : static_cast<cChannelStripBackend const*>(mSystemManager.zoneChannelBackend(channel));
        // A missing strip does not drop the channel: it is treated as mono and gets a place with
        // no name or colour.
        if (strip && strip->isStereoRHS())
            continue;
        bool const pairLeft = strip && strip->isStereoLHS();
        QString const label = pairLeft ? QStringLiteral("%1/%2").arg(channel + 1).arg(channel + 2)
                                       : QString::number(channel + 1);
        QString const name = strip ? strip->name() : QString();
        QColor const colour = strip ? strip->colour() : QColor();
        // The size before the append is the new place. With channels 0 and 1 a stereo pair and
        // channel 2 mono, the map begins 0, -1, 1, the channel list begins 0, 2 and the labels
        // read 1/2 and 3.
        map[channel] = channels.size();
        channels.append(channel);
        if (left)
            AddLeftAxisItem(channel, label, name, strip != nullptr, colour);
        else
            AddTopAxisItem(channel, label, name, strip != nullptr, colour);
    }
}

void cCrossfadeGridBackend::SetLeftAxisAsInputs() { AddChannelAxis(true, true); }

void cCrossfadeGridBackend::SetLeftAxisAsZones() { AddChannelAxis(false, true); }

void cCrossfadeGridBackend::SetTopAxisAsZones() { AddChannelAxis(false, false); }

void cCrossfadeGridBackend::SetLeftAxisAsExpanders()
{
    int const returns = ExpanderReturns(mSystemManager);
    mRowMap.fill(-1, returns);
    for (int r = 0; r < returns; ++r) {
        // Nothing is skipped here, so row and return number agree: return 3 sits on row 3 under
        // the label 4.
        mRowMap[r] = mRowChannels.size();
        mRowChannels.append(r);
        AddLeftAxisItem(r, QString::number(r + 1), QString());
    }
}

int cCrossfadeGridBackend::EntryAt(int row, int column) const
{
    if (row < 0 || column < 0 || row >= mRows || column >= mColumns)
        return -1;
    // Skipped right halves make places and channels differ, so the entry is computed from the
    // channels. With 16 mixes, a row for channel 2 and a column for zone 5 give 2 x 16 + 5 = 37.
    return mRowChannels.at(row) * mMixes + mColumnZones.at(column);
}

int cCrossfadeGridBackend::TimeOf(int entry) const
{
    // An entry without a driver reads as no crossfade, so its cell is drawn only while picked.
    if (entry < 0 || entry >= mDrivers.size() || !mDrivers.at(entry))
        return 0;
    return mDrivers.at(entry)->networkValue();
}

cIOGridCellBackend* cCrossfadeGridBackend::TypedCell(int row, int column) const
{
    // Matches the row-by-row order in which BuildCurrentMode appends the cells: with 8 columns,
    // row 2 and column 3 give cell 19.
    int const at = row * mColumns + column;
    return row >= 0 && column >= 0 && row < mRows && column < mColumns && at < mTypedCells.size()
               ? mTypedCells.at(at)
               : nullptr;
}

void cCrossfadeGridBackend::RefreshAt(int row, int column)
{
    cIOGridCellBackend* cell = TypedCell(row, column);
    int const entry = EntryAt(row, column);
    // Returns without a trace, because a notification for a channel that has no row or column ends
    // up here in normal use.
    if (!cell || entry < 0)
        return;
    bool const picked = PickedAt(entry);
    int const time = TimeOf(entry);
    // State and colours always change together, so a cell that comes back into view (a time
    // set while it was hidden) never keeps the colours of its earlier state.
    SetCellState(*cell, picked);
    cell->SetText(nCrossfade::TimeText(time));
    cell->SetDisplayed(picked || time != 0);
}

void cCrossfadeGridBackend::RefreshAll()
{
    for (int r = 0; r < mRows; ++r)
        for (int c = 0; c < mColumns; ++c)
            RefreshAt(r, c);
}

void cCrossfadeGridBackend::SetValueAt(int row, int column, bool value)
{
    int const entry = EntryAt(row, column);
    // The list is the caller's, so its length is checked as well as the place; a short list is not
    // extended.
    if (entry < 0 || entry >= mSelection.size()) {
        TRACE_ERR("Crossfade grid: no crosspoint at %d/%d", row, column);
        return;
    }
    mSelection[entry] = value;
    RefreshAt(row, column);
}

bool cCrossfadeGridBackend::CellClicked(int row, int column)
{
    // PickedAt answers false for entry -1, so a place outside the grid asks for true and is
    // refused by SetValueAt.
    SetValueAt(row, column, !PickedAt(EntryAt(row, column)));
    return false;
}

void cCrossfadeGridBackend::setCrossfades(int NewValue)
{
    if (NewValue < 0 || NewValue > nCrossfade::MAX_FRAMES) {
        TRACE_ERR("Crossfade grid: a time of %d frames refused", NewValue);
        return;
    }
    // The cells change their texts when the drivers report the new values.
    for (cIOGridCellBackend* cell : qAsConst(mTypedCells)) {
        // Active mirrors the pick as of the last refresh. A cell drawn only for its time is
        // inactive and keeps that time.
        if (!cell->displayed() || !cell->active())
            continue;
        int const entry = EntryAt(cell->row(), cell->column());
        if (entry >= 0 && entry < mDrivers.size() && mDrivers.at(entry))
            mDrivers.at(entry)->setValueUWORD(UWORD(NewValue));
    }
}

void cCrossfadeGridBackend::selectAll()
{
    std::fill(mSelection.begin(), mSelection.end(), true);
    RefreshAll();
}

void cCrossfadeGridBackend::deselectAll()
{
    // Cells with a time stay drawn in their off state; those without one disappear.
    std::fill(mSelection.begin(), mSelection.end(), false);
    RefreshAll();
}

void cCrossfadeGridBackend::CrossfadeTimeNotificationSlot(int index)
{
    // Besides preventing a division by zero, this stops a negative index, whose quotient could
    // name a real row: -1 / 16 is 0.
    if (mMixes <= 0 || index < 0)
        return;
    // Reverses EntryAt: with 16 mixes, entry 37 gives channel 2 and zone 5, which the maps turn
    // into a place.
    RefreshAt(RowOf(index / mMixes), ColumnOf(index % mMixes));
}
