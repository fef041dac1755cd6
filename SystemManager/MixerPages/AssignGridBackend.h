#pragma once
// The assign page's grid: one of six assignment matrices of the connected unit laid out for
// the shared grid control — inputs, zones and expander returns against zones, inputs and
// zones against the 32 control groups, and the control groups acting on each input-to-zone
// crosspoint (one group at a time, or all of them combined).
//
// Every relation lives in the assigns hub: a click, a dragged line or a box switches it there,
// and the hub's change signals (the user's own edits and the unit's alike) switch the cells.
// In the three routing matrices a cell also carries its crosspoint's fader and mute drivers,
// borrowed from the crosspoint backends, for the fader/mute view and the right-click actions;
// a crosspoint that makes them once routed hands them to its cell (the grid is not rebuilt).
// In the combined crosspoint-group view a cell, a line or a box opens a picker of groups
// instead, whose choice replaces the groups of every crosspoint concerned.
//
// Rows and columns are channels in order, except that the right half of a stereo pair has no
// row or column of its own (its row or column map entry is -1). GUI thread only.
#include "SystemManager/MixerPages/GridPageBackend.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QVector>

class cSystemManager;
class cGridSelectionTabsBackend;
class cIOGridCellBackend;

class cAssignGridBackend : public cGridPageBackend
{
    Q_OBJECT
    Q_PROPERTY(int crosspointGroup READ crosspointGroup NOTIFY crosspointGroupChanged)
public:
    // The matrices; the page uses the same numbers.
    enum eMode {
        MODE_INPUT_TO_GROUP = 0,
        MODE_ZONE_TO_GROUP = 1,
        MODE_INPUT_TO_ZONE = 2,
        MODE_ZONE_TO_ZONE = 3,
        MODE_CROSSPOINT_GROUP = 4,
        MODE_EXPANDER_TO_ZONE = 5,
    };
    static constexpr int GROUPS = 32;
    static constexpr int COMBINED = -1;
    static constexpr UWORD FADER_0_DB = 0x8000;
    static constexpr UWORD FADER_OFF = 0;

    explicit cAssignGridBackend(cSystemManager& systemManager);
    ~cAssignGridBackend() override;

    int Mode() const { return mMode; }
    int crosspointGroup() const { return mCrosspointGroup; }
    bool allowControls() const override;
    bool showText() const override { return mShowText; }
    Q_INVOKABLE bool shiftBoxPermitted() const override { return true; }

    // The channel behind a row or column; -1 outside the axis.
    int RowChannel(int row) const;
    int ColumnChannel(int column) const;
    // The row or column of a channel; -1 when it has none.
    int RowOfChannel(int channel) const { return channel >= 0 && channel < mRowMap.size() ? mRowMap.at(channel) : -1; }
    int ColumnOfChannel(int channel) const
    {
        return channel >= 0 && channel < mColumnMap.size() ? mColumnMap.at(channel) : -1;
    }
    // Picker numbers: a crosspoint's is inputs' mixes stride (mixes x input + zone), then the
    // line's and the box's, past every crosspoint whatever the counts.
    int LinePickerId() const;
    int BoxPickerId() const;

    // ---- the right-click actions of a routing cell
    Q_INVOKABLE void set0dB(int Row, int Column);
    Q_INVOKABLE void setMInfdB(int Row, int Column);
    Q_INVOKABLE void toggleMute(int Row, int Column);

    // ---- the matrix shown
    Q_INVOKABLE void setForInputToZone();
    Q_INVOKABLE void setForZoneToZone();
    Q_INVOKABLE void setForInputToGroup();
    Q_INVOKABLE void setForZoneToGroup();
    Q_INVOKABLE void setForCrosspointGroup();
    Q_INVOKABLE void setForExpanderToZone();

    // ---- pickers
    // The groups picker of one crosspoint, after clicked() asked for it (combined view).
    Q_INVOKABLE cGridSelectionTabsBackend* clickedGridSelection(int Row, int Column);
    // A groups picker's choice: the groups reported replace those of its crosspoints.
    Q_INVOKABLE void gridItemsChosen(int gridType, QList<int> params);
    // The group-view picker of the page's group button.
    Q_INVOKABLE cGridSelectionTabsBackend* createCrosspointGroupSelectionGrid();
    // The group-view picker's choice: a group, or -1 for the combined view.
    Q_INVOKABLE void gridItemChosen(int gridType, int param1, int param2);

    // A line or a box; in the combined crosspoint-group view it is kept for the picker
    // returned.
    Q_INVOKABLE cGridSelectionTabsBackend* shiftLineClick(QVector<int> const& Rows, QVector<int> const& Columns);
    Q_INVOKABLE cGridSelectionTabsBackend* shiftBoxClick(int MinRow, int MinColumn, int Rows, int Columns);

    // The cell shown at that place switched to on or off (the hub's change reached it).
    void SetValueAt(int row, int column, bool on);

public slots:
    void inputToZoneChangedSlot(int Input, int Zone);
    void expanderToZoneChangedSlot(int Expander, int Zone);
    void zoneToZoneChangedSlot(int ZoneFrom, int ZoneTo);
    void inputToGroupChangedSlot(int Input, int Group);
    void zoneToGroupChangedSlot(int Zone, int Group);
    void crosspointToGroupsChangedSlot(int Input, int Zone);
    // A crosspoint backend (the sender) has made its fader and mute.
    void crosspointDriversCreatedSlot();

signals:
    void crosspointGroupChanged();

protected:
    void BuildCurrentMode() override;
    bool CellClicked(int row, int column) override;
    void SetCellValue(int row, int column, bool on) override;
    int CellsColour(QList<QPoint> const& cells) const override;
    cGridSelectionTabsBackend* ApplyCells(QList<QPoint> const& cells, int colour) override;

private:
    enum eApplying { APPLYING_LINE, APPLYING_BOX };

    void SetMode(int mode);
    bool CombinedView() const { return mMode == MODE_CROSSPOINT_GROUP && mCrosspointGroup == COMBINED; }
    // The relation of the current mode for a row and column channel pair.
    bool Relation(int rowChannel, int columnChannel) const;
    void SetRelation(int rowChannel, int columnChannel, bool on);
    // The text of a crosspoint's cell in the combined view: its only group + 1, or empty.
    QString CombinedText(int input, int zone) const;
    // A routing cell's drivers; each null (logged) when the action does not apply.
    cIOGridCellBackend* ControlCell(int row, int column, char const* action) const;
    // A slot's pair mapped to a cell; false when the slot does not concern what is shown.
    bool Place(int mode, int rowChannel, int columnChannel, int& row, int& column) const;

    void SetLeftAxisAsInputs();
    void SetLeftAxisAsZones();
    void SetLeftAxisAsExpanderReturns();
    void SetTopAxisAsZones();
    void SetTopAxisAsGroups();
    void SetCells();

    QString GroupName(int group) const;
    QColor GroupColour(int group) const;

    cGridSelectionTabsBackend* createCrosspointGroupSelectionGrid(QString const& title, int id);
    cGridSelectionTabsBackend* createCrosspointGroupLineSelectionGrid();
    cGridSelectionTabsBackend* createCrosspointGroupBoxSelectionGrid();
    // The crosspoints (input, zone as x, y) a picker number stands for; false for none.
    bool PickerTargets(int id, QList<QPoint>& targets) const;
    // The crosspoints of the cells of a kept line or box.
    QList<QPoint> CrosspointsOf(QList<QPoint> const& cells) const;

    QVector<int> mRowMap;
    QVector<int> mColumnMap;
    QVector<int> mRowChannels;
    QVector<int> mColumnChannels;
    int mMode = MODE_INPUT_TO_GROUP;
    int mCrosspointGroup = COMBINED;
    bool mShowText = false;
    eApplying mApplying = APPLYING_LINE;
    // The last line and box applied in the combined view, as crosspoints (input, zone).
    QList<QPoint> mStoredLine;
    QList<QPoint> mStoredBox;
};
