#pragma once
// The crosspoint grid of the preset crossfades page: one cell per crosspoint of one kind
// (inputs into zones, zones into zones, expander returns into zones), drawn by GridControl.
// A cell is on while the crosspoint is picked and shows the crosspoint's crossfade time; a
// crosspoint that is not picked but has a time is drawn off with its time, one with neither
// is not drawn.
//
// The grid keeps no state of its own: it reads and writes, in place, the pick list and the
// crossfade-time driver list of its kind that the crossfade backend keeps, so picks outlive
// the grid. Both lists hold entry r x M + z for row channel r and zone z (M the unit's
// mixes). The right half of a stereo input or zone pair has no row or column; its entries
// are still picked by "Select all" but never get a time from here (the unit copies the left
// half's).
//
// The grid is built whole at construction; the backend makes a new one for each switch of
// kind, so it never schedules refreshes of its own. It follows time changes through
// CrossfadeTimeNotificationSlot, which the crossfade backend calls. GUI thread only.
#include "SystemManager/MixerPages/CrossfadeSelectionType.h"
#include "SystemManager/MixerPages/GridPageBackend.h"

#include <QList>
#include <QVector>

class cParamHubCCDriver;
class cSystemManager;

class cCrossfadeGridBackend : public cGridPageBackend
{
    Q_OBJECT
public:
    // The lists belong to the caller and must outlive the grid.
    cCrossfadeGridBackend(cSystemManager& systemManager, eCrossfadeSelectionType category,
                          QList<bool>& selection, QList<cParamHubCCDriver*>& drivers, QObject* parent = nullptr);

    bool showText() const override { return true; }
    bool shiftBoxPermitted() const override { return true; }

    // Gives every drawn, picked crosspoint the time (0 to 1000 frames; others are refused).
    Q_INVOKABLE void setCrossfades(int NewValue);
    // Pick or unpick the whole kind, crosspoints without a cell included.
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void deselectAll();

    // The unit's counts as both crossfade lists use them, bounded to the room of the unit's
    // mixer parameters (a larger count would reach other parameters); the configured zones
    // are at most the mixes.
    static int Inputs(cSystemManager const& systemManager);
    static int Mixes(cSystemManager const& systemManager);
    static int Zones(cSystemManager const& systemManager);
    static int ExpanderReturns(cSystemManager const& systemManager);

    eCrossfadeSelectionType Category() const { return mCategory; }
    // The row and column of a row channel or zone, or -1.
    int RowOf(int channel) const { return channel >= 0 && channel < mRowMap.size() ? mRowMap.at(channel) : -1; }
    int ColumnOf(int zone) const { return zone >= 0 && zone < mColumnMap.size() ? mColumnMap.at(zone) : -1; }

    void SetForMode() { Rebuild(); }
    void RefreshAt(int row, int column);
    void SetValueAt(int row, int column, bool value);

public slots:
    // A driver of the kind changed: entry index of the lists.
    void CrossfadeTimeNotificationSlot(int index);

protected:
    void BuildCurrentMode() override;
    bool CellClicked(int row, int column) override;
    void SetCellValue(int row, int column, bool on) override { SetValueAt(row, column, on); }

private:
    void SetLeftAxisAsInputs();
    void SetLeftAxisAsZones();
    void SetLeftAxisAsExpanders();
    void SetTopAxisAsZones();
    // Adds a row or column for each configured channel that is not a stereo right half.
    void AddChannelAxis(bool inputs, bool left);
    // Entry of the lists for a place of the grid, or -1 outside it.
    int EntryAt(int row, int column) const;
    int TimeOf(int entry) const;
    bool PickedAt(int entry) const { return entry >= 0 && entry < mSelection.size() && mSelection.at(entry); }
    cIOGridCellBackend* TypedCell(int row, int column) const;
    void RefreshAll();

    QList<bool>& mSelection;
    QList<cParamHubCCDriver*>& mDrivers;
    QList<cIOGridCellBackend*> mTypedCells;
    QVector<int> mRowMap;
    QVector<int> mColumnMap;
    // The channel each row and column stands for.
    QVector<int> mRowChannels;
    QVector<int> mColumnZones;
    eCrossfadeSelectionType const mCategory;
    int const mMixes;
    int mRows = 0;
    int mColumns = 0;
};
