// The assign grid: its axes and cells per matrix, clicks, lines and boxes through the assigns
// hub, the crosspoint-group pickers, and the right-click fader and mute actions.
#include "SystemManager/MixerPages/AssignGridBackend.h"

#include "SystemManager/MixerPages/AssignsHub.h"
#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/MixerPages/ZoneInputCrossBackend.h"
#include "SystemManager/MixerPages/ZoneZoneCrossBackend.h"
#include "SystemManager/ParamHub.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Trace.h"

namespace
{
// Group g's name is parameter 0x1000 + g and its colour 0x1020 + g. The names have 32 numbers
// before the colours begin, so more than 32 groups would make the two ranges overlap.
constexpr UWORD GROUP_NAME_BASE = 0x1000;
constexpr UWORD GROUP_COLOUR_BASE = 0x1020;
constexpr int GROUP_PICKER_COLUMNS = 8;
}   // namespace

// The hub's signals are connected once and stay connected in every mode; the slots drop what does
// not belong to the matrix shown, by way of Place.
cAssignGridBackend::cAssignGridBackend(cSystemManager& systemManager) : cGridPageBackend(systemManager)
{
    setObjectName(QStringLiteral("assignGrid"));
    if (cAssignsHub* hub = systemManager.AssignsHub()) {
        connect(hub, &cAssignsHub::inputToZoneChanged, this, &cAssignGridBackend::inputToZoneChangedSlot);
        connect(hub, &cAssignsHub::expanderToZoneChanged, this, &cAssignGridBackend::expanderToZoneChangedSlot);
        connect(hub, &cAssignsHub::zoneToZoneChanged, this, &cAssignGridBackend::zoneToZoneChangedSlot);
        connect(hub, &cAssignsHub::inputToGroupChanged, this, &cAssignGridBackend::inputToGroupChangedSlot);
        connect(hub, &cAssignsHub::zoneToGroupChanged, this, &cAssignGridBackend::zoneToGroupChangedSlot);
        connect(hub, &cAssignsHub::crosspointToGroupsChanged, this,
                &cAssignGridBackend::crosspointToGroupsChangedSlot);
    } else {
        TRACE_ERR("Assign grid built without an assigns hub: it shows nothing");
    }
    // The group columns show the groups' names and colours: a change of one (the unit's first
    // answer included) rebuilds the grid once, like a channel's.
    if (cParamHub* names = systemManager.GroupNamesHub()) {
        for (int g = 0; g < GROUPS; ++g) {
            if (cParamHubStringDriver* name = names->StringDriverForParam(UWORD(GROUP_NAME_BASE + g)))
                connect(name, &cParamHubStringDriver::valueChanged, this, &cGridPageBackend::ScheduleRefresh);
            if (cParamHubUBYTEDriver* colour = names->UBYTEDriverForParam(UWORD(GROUP_COLOUR_BASE + g)))
                connect(colour, &cParamHubUBYTEDriver::valueChanged, this, &cGridPageBackend::ScheduleRefresh);
        }
    }
}

cAssignGridBackend::~cAssignGridBackend() = default;

// True for the modes in which SetCells looks up a mute and a fader for the cells. The two lists of
// modes must stay in step, since ControlCell relies on this answer.
bool cAssignGridBackend::allowControls() const
{
    return mMode == MODE_INPUT_TO_ZONE || mMode == MODE_ZONE_TO_ZONE || mMode == MODE_EXPANDER_TO_ZONE;
}

// Turns a grid row into a channel number, or -1 for a row outside the axis. The two differ once a
// stereo pair is present, because its right half has no row of its own.
int cAssignGridBackend::RowChannel(int row) const
{
    return row >= 0 && row < mRowChannels.size() ? mRowChannels.at(row) : -1;
}

int cAssignGridBackend::ColumnChannel(int column) const
{
    return column >= 0 && column < mColumnChannels.size() ? mColumnChannels.at(column) : -1;
}

// Picker ids 0 up to this value minus 1 stand for single crosspoints, and the next two for a
// stored line and a stored box. With 64 inputs and 64 mixes the line picker is 4096 and the box
// picker 4097. An id keeps its meaning only while both counts stay the same.
int cAssignGridBackend::LinePickerId() const
{
    return mSystemManager.unitNumberOfInputs() * mSystemManager.unitNumberOfMixes();
}

int cAssignGridBackend::BoxPickerId() const { return LinePickerId() + 1; }

// ---- the matrix shown

void cAssignGridBackend::SetMode(int mode)
{
    // Set before the signal goes out, because allowControls() works from mMode and a listener may
    // read it at once.
    mMode = mode;
    emit allowControlsChanged();
    mShowText = mode == MODE_CROSSPOINT_GROUP;
    emit showTextChanged();
    // While the page is not showing, only the mode is recorded and no cells are built for it.
    if (showing())
        Rebuild();
}

void cAssignGridBackend::setForInputToZone()
{
    // Asked for before SetMode, so that drivers which exist by the time of the rebuild are picked
    // up in SetCells. Those created later reach their cell through crosspointDriversCreatedSlot.
    mSystemManager.ConfirmAllZoneInputCrosspointAdditionalDrivers();
    SetMode(MODE_INPUT_TO_ZONE);
}

void cAssignGridBackend::setForZoneToZone()
{
    mSystemManager.ConfirmAllZoneZoneCrosspointAdditionalDrivers();
    SetMode(MODE_ZONE_TO_ZONE);
}

void cAssignGridBackend::setForExpanderToZone()
{
    mSystemManager.ConfirmAllZoneExpanderCrosspointAdditionalDrivers();
    SetMode(MODE_EXPANDER_TO_ZONE);
}

// The group modes request no additional drivers, as their cells carry neither mute nor fader.
void cAssignGridBackend::setForInputToGroup() { SetMode(MODE_INPUT_TO_GROUP); }
void cAssignGridBackend::setForZoneToGroup() { SetMode(MODE_ZONE_TO_GROUP); }
void cAssignGridBackend::setForCrosspointGroup() { SetMode(MODE_CROSSPOINT_GROUP); }

// ---- building

void cAssignGridBackend::BuildCurrentMode()
{
    // The maps run from channel to grid position and the channel lists from position to channel.
    // The four are emptied together, since entries left from another mode would point at the wrong
    // channels. An unknown mode leaves them empty, so RowChannel and ColumnChannel then answer -1.
    mRowMap.clear();
    mColumnMap.clear();
    mRowChannels.clear();
    mColumnChannels.clear();
    switch (mMode) {
    // Both axes must be set before SetCells, which walks the channel lists that they fill.
    case MODE_INPUT_TO_GROUP: SetLeftAxisAsInputs(); SetTopAxisAsGroups(); break;
    case MODE_ZONE_TO_GROUP: SetLeftAxisAsZones(); SetTopAxisAsGroups(); break;
    case MODE_INPUT_TO_ZONE:
    case MODE_CROSSPOINT_GROUP: SetLeftAxisAsInputs(); SetTopAxisAsZones(); break;
    case MODE_ZONE_TO_ZONE: SetLeftAxisAsZones(); SetTopAxisAsZones(); break;
    case MODE_EXPANDER_TO_ZONE: SetLeftAxisAsExpanderReturns(); SetTopAxisAsZones(); break;
    default: TRACE_ERR("Assign grid in unknown mode %d: nothing to build", mMode); return;
    }
    SetCells();
}

// Gives each input a row, except the right half of a stereo pair, which shares the row of its left
// half. With five inputs, of which 2 and 3 (counted from 0) are a pair, mRowChannels becomes 0, 1,
// 2, 4 and mRowMap becomes 0, 1, 2, -1, 3.
void cAssignGridBackend::SetLeftAxisAsInputs()
{
    int const inputs = mSystemManager.unitNumberOfInputs();
    for (int i = 0; i < inputs; ++i) {
        cInputChannelBackend const* input = mSystemManager.inputChannelBackend(i);
        if (input && input->isStereoRHS()) {
            // The entry is needed even without a row: the map is indexed by channel number, and
            // leaving one out would shift the inputs after it.
            mRowMap.append(-1);
            continue;
        }
        QString const name = input ? input->name() : QString();
        bool const left = input && input->isStereoLHS();
        // The size before the append is the index of the row about to be added, so this line has
        // to come first.
        mRowMap.append(mRowChannels.size());
        mRowChannels.append(i);
        AddLeftAxisItem(i, cGridSelectionPicker::ChannelLabel(i, name, left), name, input != nullptr,
                        input ? input->colour() : QColor());
    }
}

void cAssignGridBackend::SetLeftAxisAsZones()
{
    int const zones = mSystemManager.numberOfZones();
    for (int z = 0; z < zones; ++z) {
        // A zone without a backend still gets a row, with an empty name and an invalid colour, so
        // that the map keeps one entry per zone.
        cZoneChannelBackend const* zone = mSystemManager.zoneChannelBackend(z);
        if (zone && zone->isStereoRHS()) {
            mRowMap.append(-1);
            continue;
        }
        QString const name = zone ? zone->name() : QString();
        bool const left = zone && zone->isStereoLHS();
        mRowMap.append(mRowChannels.size());
        mRowChannels.append(z);
        AddLeftAxisItem(z, cGridSelectionPicker::ChannelLabel(z, name, left), name, zone != nullptr,
                        zone ? zone->colour() : QColor());
    }
}

// Expander returns are not paired here, so row and channel are the same number; only the label
// counts from 1.
void cAssignGridBackend::SetLeftAxisAsExpanderReturns()
{
    int const returns = mSystemManager.unitNumberOfExpanderReturns();
    for (int r = 0; r < returns; ++r) {
        mRowMap.append(mRowChannels.size());
        mRowChannels.append(r);
        AddLeftAxisItem(r, QString::number(r + 1), QString());
    }
}

void cAssignGridBackend::SetTopAxisAsZones()
{
    int const zones = mSystemManager.numberOfZones();
    for (int z = 0; z < zones; ++z) {
        cZoneChannelBackend const* zone = mSystemManager.zoneChannelBackend(z);
        if (zone && zone->isStereoRHS()) {
            mColumnMap.append(-1);
            continue;
        }
        bool const left = zone && zone->isStereoLHS();
        // A stereo pair shows both numbers counted from 1: the left zone with index 2 is labelled
        // "3/4".
        QString const label = left ? QStringLiteral("%1/%2").arg(z + 1).arg(z + 2) : QString::number(z + 1);
        mColumnMap.append(mColumnChannels.size());
        mColumnChannels.append(z);
        AddTopAxisItem(z, label, zone ? zone->name() : QString(), zone != nullptr, zone ? zone->colour() : QColor());
    }
}

void cAssignGridBackend::SetTopAxisAsGroups()
{
    for (int g = 0; g < GROUPS; ++g) {
        // Groups have no pairs, so the column is the group number itself.
        mColumnMap.append(g);
        mColumnChannels.append(g);
        AddTopAxisItem(g, QString(), GroupName(g), true, GroupColour(g));
    }
}

// Builds one cell for each row and column pair. The row's channel a is the input, source zone or
// expander return, and the column's channel b is the zone or group it is assigned to.
void cAssignGridBackend::SetCells()
{
    int const rows = mRowChannels.size();
    int const columns = mColumnChannels.size();
    for (int r = 0; r < rows; ++r) {
        int const a = mRowChannels.at(r);
        for (int c = 0; c < columns; ++c) {
            int const b = mColumnChannels.at(c);
            bool const on = Relation(a, b);
            cParamHubBoolDriver* mute = nullptr;
            cParamHubCCDriver* fader = nullptr;
            switch (mMode) {
            case MODE_INPUT_TO_ZONE:
                // The cross backends take the destination zone first and the source second, the
                // reverse of the hub's order. In the zone-to-zone matrix both are zone numbers, so
                // a swap there would go unnoticed by the compiler and by range checks.
                if (cZoneInputCrossBackend* x = mSystemManager.zoneInputCrossBackend(b, a)) {
                    mute = x->muteSwitchDriver();
                    fader = x->faderDriver();
                    // This runs again on every rebuild; without UniqueConnection each one would
                    // add a further connection and the slot would run several times for one
                    // signal.
                    connect(x, &cZoneInputCrossBackend::additionalDriversCreated, this,
                            &cAssignGridBackend::crosspointDriversCreatedSlot, Qt::UniqueConnection);
                }
                break;
            case MODE_ZONE_TO_ZONE:
                if (cZoneZoneCrossBackend* x = mSystemManager.zoneZoneCrossBackend(b, a)) {
                    mute = x->muteSwitchDriver();
                    fader = x->faderDriver();
                    connect(x, &cZoneZoneCrossBackend::additionalDriversCreated, this,
                            &cAssignGridBackend::crosspointDriversCreatedSlot, Qt::UniqueConnection);
                }
                break;
            case MODE_EXPANDER_TO_ZONE:
                if (cZoneExpanderCrossBackend* x = mSystemManager.zoneExpanderCrossBackend(b, a)) {
                    mute = x->muteSwitchDriver();
                    fader = x->faderDriver();
                    connect(x, &cZoneExpanderCrossBackend::additionalDriversCreated, this,
                            &cAssignGridBackend::crosspointDriversCreatedSlot, Qt::UniqueConnection);
                }
                break;
            default: break;
            }
            // Only the combined view writes text into its cells; the other views show the on state
            // alone.
            QString const text = CombinedView() ? CombinedText(a, b) : QString();
            AddCell(r, c, on, text, on, mute, fader);
        }
    }
}

// ---- relations

bool cAssignGridBackend::Relation(int a, int b) const
{
    // The mode decides what a and b mean, in the same order as in SetCells: a comes from the row
    // and b from the column. Without a hub each relation reads as off.
    cAssignsHub const* hub = mSystemManager.AssignsHub();
    if (!hub)
        return false;
    switch (mMode) {
    case MODE_INPUT_TO_GROUP: return hub->inputToGroup(a, b);
    case MODE_ZONE_TO_GROUP: return hub->zoneToGroup(a, b);
    case MODE_INPUT_TO_ZONE: return hub->inputToZone(a, b);
    case MODE_ZONE_TO_ZONE: return hub->zoneToZone(a, b);
    case MODE_CROSSPOINT_GROUP: return hub->crosspointToGroup(a, b, mCrosspointGroup);
    case MODE_EXPANDER_TO_ZONE: return hub->expanderToZone(a, b);
    default: return false;
    }
}

void cAssignGridBackend::SetRelation(int a, int b, bool on)
{
    // Writes to the hub only and leaves the cell alone. The cell follows when the hub's change
    // signal reaches the matching slot, so a change made elsewhere takes the same path as a click.
    cAssignsHub* hub = mSystemManager.AssignsHub();
    if (!hub)
        return;
    switch (mMode) {
    case MODE_INPUT_TO_GROUP: hub->setInputToGroup(a, b, on); break;
    case MODE_ZONE_TO_GROUP: hub->setZoneToGroup(a, b, on); break;
    case MODE_INPUT_TO_ZONE: hub->setInputToZone(a, b, on); break;
    case MODE_ZONE_TO_ZONE: hub->setZoneToZone(a, b, on); break;
    case MODE_EXPANDER_TO_ZONE: hub->setExpanderToZone(a, b, on); break;
    case MODE_CROSSPOINT_GROUP:
        // The combined view stands for no single group, so there is nothing to switch here; its
        // changes go through a picker and gridItemsChosen.
        if (mCrosspointGroup != COMBINED)
            hub->setCrosspointToGroup(a, b, mCrosspointGroup, on);
        break;
    default: break;
    }
}

QString cAssignGridBackend::CombinedText(int input, int zone) const
{
    // Names the group only when the crosspoint is in exactly one. With only flag 4 set the text is
    // "5"; with flags 1 and 4 set, or none, it is empty.
    cAssignsHub const* hub = mSystemManager.AssignsHub();
    if (!hub)
        return QString();
    QVector<bool> const flags = hub->crosspointToGroupsVector(input, zone);
    int only = -1;
    for (int g = 0; g < flags.size(); ++g) {
        if (!flags.at(g))
            continue;
        // A second group settles the answer, so the rest need not be looked at.
        if (only >= 0)
            return QString();
        only = g;
    }
    return only >= 0 ? QString::number(only + 1) : QString();
}

// ---- clicks, lines and boxes

bool cAssignGridBackend::CellClicked(int row, int column)
{
    // Returns true only for a crosspoint in the combined view, where the click has changed nothing
    // and clickedGridSelection can supply the picker. In the other views the click has been dealt
    // with by a toggle.
    int const a = RowChannel(row);
    int const b = ColumnChannel(column);
    if (a < 0 || b < 0)
        return false;
    switch (mMode) {
    case MODE_INPUT_TO_GROUP:
    case MODE_ZONE_TO_GROUP:
    case MODE_INPUT_TO_ZONE:
    case MODE_ZONE_TO_ZONE:
    case MODE_EXPANDER_TO_ZONE: SetRelation(a, b, !CellValue(row, column)); return false;
    case MODE_CROSSPOINT_GROUP:
        if (mCrosspointGroup == COMBINED)
            return true;
        SetRelation(a, b, !CellValue(row, column));
        return false;
    default: return false;
    }
}

void cAssignGridBackend::SetCellValue(int row, int column, bool on)
{
    int const a = RowChannel(row);
    int const b = ColumnChannel(column);
    if (a >= 0 && b >= 0)
        SetRelation(a, b, on);
}

int cAssignGridBackend::CellsColour(QList<QPoint> const& cells) const
{
    // An on cell may stand for several groups here, so a line of cells has no common value that
    // could simply be flipped.
    if (CombinedView())
        return LINE_NOT_PLAIN;
    return cGridPageBackend::CellsColour(cells);
}

// Changes the meaning of the points as well as their values: a cell has the column in x and the
// row in y, a crosspoint the input in x and the zone in y. If zones 0 and 1 are a pair, cell x 3,
// y 0 becomes input 0, zone 4. Cells without a channel are dropped.
QList<QPoint> cAssignGridBackend::CrosspointsOf(QList<QPoint> const& cells) const
{
    QList<QPoint> crosspoints;
    for (QPoint const& p : cells) {
        int const input = RowChannel(p.y());
        int const zone = ColumnChannel(p.x());
        if (input >= 0 && zone >= 0)
            crosspoints.append(QPoint(input, zone));
    }
    return crosspoints;
}

// Outside the combined view the base class applies the colour. In the combined view the colour is
// not used, and the cells are stored until the user has chosen groups in the returned picker.
cGridSelectionTabsBackend* cAssignGridBackend::ApplyCells(QList<QPoint> const& cells, int colour)
{
    if (!CombinedView())
        return cGridPageBackend::ApplyCells(cells, colour);
    // Kept as crosspoints, so that a rebuild before the choice comes back changes nothing.
    if (mApplying == APPLYING_BOX) {
        // Stored before the picker is made, because building it reads the crosspoints back through
        // PickerTargets to find the groups to preselect.
        mStoredBox = CrosspointsOf(cells);
        return createCrosspointGroupBoxSelectionGrid();
    }
    mStoredLine = CrosspointsOf(cells);
    return createCrosspointGroupLineSelectionGrid();
}

cGridSelectionTabsBackend* cAssignGridBackend::shiftLineClick(QVector<int> const& Rows, QVector<int> const& Columns)
{
    // ApplyCells receives only a list of cells; mApplying is what tells it whether they came from
    // a line or a box, so it is set before the base class takes over.
    mApplying = APPLYING_LINE;
    return cGridPageBackend::shiftLineClick(Rows, Columns);
}

cGridSelectionTabsBackend* cAssignGridBackend::shiftBoxClick(int MinRow, int MinColumn, int Rows, int Columns)
{
    mApplying = APPLYING_BOX;
    cGridSelectionTabsBackend* picker = cGridPageBackend::shiftBoxClick(MinRow, MinColumn, Rows, Columns);
    // Back to the line, so that the box state lasts only for this one call.
    mApplying = APPLYING_LINE;
    return picker;
}

// ---- following the hub

bool cAssignGridBackend::Place(int mode, int a, int b, int& row, int& column) const
{
    // Finds the cell for a pair of channels, provided the page is showing and in the given mode.
    // On false, row and column may be unset or out of range, so callers must not use them.
    if (!showing() || mMode != mode)
        return false;
    row = RowOfChannel(a);
    column = ColumnOfChannel(b);
    return row >= 0 && column >= 0 && row < Rows() && column < Columns();
}

void cAssignGridBackend::SetValueAt(int row, int column, bool on)
{
    // Updates a single cell in place, which spares a rebuild for one changed assign.
    cIOGridCellBackend* cell = CellAt(row, column);
    if (!cell)
        return;
    SetCellState(*cell, on);
    cell->SetDisplayed(on);
}

void cAssignGridBackend::inputToZoneChangedSlot(int Input, int Zone)
{
    // The signal names only the two channels, so the new state is read from the hub. The other
    // slots of this kind work the same way.
    int row, column;
    if (Place(MODE_INPUT_TO_ZONE, Input, Zone, row, column))
        SetValueAt(row, column, mSystemManager.AssignsHub()->inputToZone(Input, Zone));
}

void cAssignGridBackend::expanderToZoneChangedSlot(int Expander, int Zone)
{
    int row, column;
    if (Place(MODE_EXPANDER_TO_ZONE, Expander, Zone, row, column))
        SetValueAt(row, column, mSystemManager.AssignsHub()->expanderToZone(Expander, Zone));
}

void cAssignGridBackend::zoneToZoneChangedSlot(int ZoneFrom, int ZoneTo)
{
    int row, column;
    if (Place(MODE_ZONE_TO_ZONE, ZoneFrom, ZoneTo, row, column))
        SetValueAt(row, column, mSystemManager.AssignsHub()->zoneToZone(ZoneFrom, ZoneTo));
}

void cAssignGridBackend::inputToGroupChangedSlot(int Input, int Group)
{
    int row, column;
    if (Place(MODE_INPUT_TO_GROUP, Input, Group, row, column))
        SetValueAt(row, column, mSystemManager.AssignsHub()->inputToGroup(Input, Group));
}

void cAssignGridBackend::zoneToGroupChangedSlot(int Zone, int Group)
{
    int row, column;
    if (Place(MODE_ZONE_TO_GROUP, Zone, Group, row, column))
        SetValueAt(row, column, mSystemManager.AssignsHub()->zoneToGroup(Zone, Group));
}

void cAssignGridBackend::crosspointToGroupsChangedSlot(int Input, int Zone)
{
    int row, column;
    if (!Place(MODE_CROSSPOINT_GROUP, Input, Zone, row, column))
        return;
    SetValueAt(row, column, mSystemManager.AssignsHub()->crosspointToGroup(Input, Zone, mCrosspointGroup));
    // The text can change while the cell stays on: adding group 6 to a crosspoint that was only in
    // group 5 turns "5" into an empty text.
    if (mCrosspointGroup == COMBINED)
        if (cIOGridCellBackend* cell = CellAt(row, column))
            cell->SetText(CombinedText(Input, Zone));
}

void cAssignGridBackend::crosspointDriversCreatedSlot()
{
    // Only that crosspoint's cell changes: rebuilding every cell of a 64 x 64 grid would hold
    // the GUI thread for as long as opening the page does.
    QObject* from = sender();
    int row = -1;
    int column = -1;
    cParamHubBoolDriver* mute = nullptr;
    cParamHubCCDriver* fader = nullptr;
    // Three backend classes share this slot, so the sender's class decides which matrix the
    // crosspoint belongs to. Called directly rather than by a signal, there is no sender and
    // nothing happens.
    if (auto* x = qobject_cast<cZoneInputCrossBackend*>(from)) {
        // The connections made in SetCells are not undone when the mode changes, so a signal may
        // come from a matrix that is no longer shown; Place drops it. The source is passed first
        // here, as in the hub.
        if (!Place(MODE_INPUT_TO_ZONE, x->input(), x->zone(), row, column))
            return;
        mute = x->muteSwitchDriver();
        fader = x->faderDriver();
    } else if (auto* x = qobject_cast<cZoneZoneCrossBackend*>(from)) {
        if (!Place(MODE_ZONE_TO_ZONE, x->fromZone(), x->toZone(), row, column))
            return;
        mute = x->muteSwitchDriver();
        fader = x->faderDriver();
    } else if (auto* x = qobject_cast<cZoneExpanderCrossBackend*>(from)) {
        if (!Place(MODE_EXPANDER_TO_ZONE, x->expanderReturn(), x->zone(), row, column))
            return;
        mute = x->muteSwitchDriver();
        fader = x->faderDriver();
    } else {
        return;
    }
    if (cIOGridCellBackend* cell = CellAt(row, column))
        cell->SetDrivers(mute, fader);
}

// ---- the right-click actions

cIOGridCellBackend* cAssignGridBackend::ControlCell(int row, int column, char const* action) const
{
    // Common gate of the three right-click actions. The action's name is used only in the traces,
    // and a null result means that the reason has already been logged, so callers stay silent
    // about it.
    if (!allowControls()) {
        TRACE_ERR("%s: the assign grid shows no crosspoint controls in mode %d", action, mMode);
        return nullptr;
    }
    if (row < 0 || row >= Rows() || column < 0 || column >= Columns()) {
        TRACE_ERR("%s: cell %d/%d lies outside the grid of %d rows and %d columns", action, row, column, Rows(),
                  Columns());
        return nullptr;
    }
    cIOGridCellBackend* cell = CellAt(row, column);
    if (!cell)
        TRACE_ERR("%s: no cell at %d/%d", action, row, column);
    return cell;
}

void cAssignGridBackend::set0dB(int Row, int Column)
{
    if (cIOGridCellBackend* cell = ControlCell(Row, Column, "set0dB")) {
        // The cell exists but its driver may still be missing, until the crosspoint's additional
        // drivers have been created. That case is logged and nothing is set.
        if (cParamHubCCDriver* fader = cell->faderDriver())
            fader->setValueUWORD(FADER_0_DB);
        else
            TRACE_ERR("set0dB: crosspoint at %d/%d has no fader yet", Row, Column);
    }
}

void cAssignGridBackend::setMInfdB(int Row, int Column)
{
    if (cIOGridCellBackend* cell = ControlCell(Row, Column, "setMInfdB")) {
        if (cParamHubCCDriver* fader = cell->faderDriver())
            fader->setValueUWORD(FADER_OFF);
        else
            TRACE_ERR("setMInfdB: crosspoint at %d/%d has no fader yet", Row, Column);
    }
}

void cAssignGridBackend::toggleMute(int Row, int Column)
{
    if (cIOGridCellBackend* cell = ControlCell(Row, Column, "toggleMute")) {
        // The new state comes from the driver's current value, not from the cell, whose on state
        // shows the assign and not the mute.
        if (cParamHubBoolDriver* mute = cell->muteSwitchDriver())
            mute->setValue(!mute->value());
        else
            TRACE_ERR("toggleMute: crosspoint at %d/%d has no mute yet", Row, Column);
    }
}

// ---- groups

QString cAssignGridBackend::GroupName(int group) const
{
    // Gives an empty name when the hub or the driver is missing, so the axes and pickers can still
    // be built.
    cParamHub* hub = mSystemManager.GroupNamesHub();
    cParamHubStringDriver* name = hub ? hub->StringDriverForParam(UWORD(GROUP_NAME_BASE + group)) : nullptr;
    return name ? name->value() : QString();
}

QColor cAssignGridBackend::GroupColour(int group) const
{
    cParamHub* hub = mSystemManager.GroupNamesHub();
    cParamHubUBYTEDriver* colour = hub ? hub->UBYTEDriverForParam(UWORD(GROUP_COLOUR_BASE + group)) : nullptr;
    // Without a colour driver the group takes the colour of index 0.
    return mSystemManager.colourForIndex(colour ? colour->value() : 0);
}

// ---- pickers

bool cAssignGridBackend::PickerTargets(int id, QList<QPoint>& targets) const
{
    // Reverses the id numbering into crosspoints, input in x and zone in y. An unknown id gives
    // false and an empty list.
    targets.clear();
    int const mixes = mSystemManager.unitNumberOfMixes();
    // A single crosspoint's id is mixes * input + zone. With 64 mixes, id 130 is input 2 and zone
    // 2. The test for mixes above 0 guards the division.
    if (id >= 0 && id < LinePickerId() && mixes > 0) {
        targets.append(QPoint(id / mixes, id % mixes));
        return true;
    }
    if (id == LinePickerId()) {
        targets = mStoredLine;
        return true;
    }
    if (id == BoxPickerId()) {
        targets = mStoredBox;
        return true;
    }
    return false;
}

cGridSelectionTabsBackend* cAssignGridBackend::createCrosspointGroupSelectionGrid(QString const& title, int id)
{
    QList<QPoint> targets;
    // The result is not checked: an unknown id leaves no targets, and the picker then opens with
    // no group selected.
    PickerTargets(id, targets);
    cAssignsHub const* hub = mSystemManager.AssignsHub();
    cGridSelectionPicker picker(id, cGridSelectionTabsBackend::MULTI_SELECTION_SINGLE_PARAM, title, this);
    picker.AddTab(QString(), GROUP_PICKER_COLUMNS, 74, 25, QString(), true);
    for (int g = 0; g < GROUPS; ++g) {
        // A group starts selected as soon as one target is in it. For two crosspoints, one in
        // group 1 and the other in group 3, both groups are selected.
        bool selected = false;
        for (QPoint const& t : qAsConst(targets))
            if (hub && hub->crosspointToGroup(t.x(), t.y(), g)) {
                selected = true;
                break;
            }
        picker.AddCell(QStringLiteral("%1: ").arg(g + 1) + GroupName(g), selected, true, false, g, 0);
    }
    return picker.Finish();
}

cGridSelectionTabsBackend* cAssignGridBackend::createCrosspointGroupLineSelectionGrid()
{
    return createCrosspointGroupSelectionGrid(QStringLiteral("Select Control Groups to use for selected cells"),
                                              LinePickerId());
}

cGridSelectionTabsBackend* cAssignGridBackend::createCrosspointGroupBoxSelectionGrid()
{
    return createCrosspointGroupSelectionGrid(QStringLiteral("Select Control Groups to use for selected cells"),
                                              BoxPickerId());
}

cGridSelectionTabsBackend* cAssignGridBackend::clickedGridSelection(int Row, int Column)
{
    int const input = RowChannel(Row);
    int const zone = ColumnChannel(Column);
    // Only the combined view has this picker; in a single group's view CellClicked toggles the
    // cell instead.
    if (!CombinedView() || input < 0 || zone < 0) {
        TRACE_ERR("clickedGridSelection: no crosspoint picker for cell %d/%d in mode %d", Row, Column, mMode);
        return nullptr;
    }
    // The id must be built from the number of mixes, as PickerTargets divides by it; using the
    // number of zones would lead to another crosspoint wherever the two counts differ.
    return createCrosspointGroupSelectionGrid(
        QStringLiteral("Select Control Groups affecting crosspoint for Input %1 to Zone %2").arg(input + 1).arg(zone + 1),
        mSystemManager.unitNumberOfMixes() * input + zone);
}

void cAssignGridBackend::gridItemsChosen(int gridType, QList<int> params)
{
    QList<QPoint> targets;
    if (!PickerTargets(gridType, targets)) {
        TRACE_ERR("Assign grid: a choice for unknown picker %d ignored", gridType);
        return;
    }
    QList<cGridSelectionPicker::sChoice> chosen;
    // A choice that cannot be read ends here, before anything is written to the hub.
    if (!cGridSelectionPicker::ReadChosen(params, 1, chosen))
        return;
    // Starts with every group off, so a group missing from the choice is switched off, and a
    // choice without groups clears them.
    QVector<bool> flags(GROUPS, false);
    for (cGridSelectionPicker::sChoice const& c : qAsConst(chosen)) {
        // The check protects the index into flags; one bad group is skipped and the others still
        // count.
        if (c.param1 < 0 || c.param1 >= GROUPS) {
            TRACE_ERR("Assign grid: group %d of a choice ignored", c.param1);
            continue;
        }
        flags[c.param1] = true;
    }
    cAssignsHub* hub = mSystemManager.AssignsHub();
    if (!hub)
        return;
    // Every target receives the same complete set. Crosspoints of a line or box that differed
    // before are therefore alike afterwards.
    for (QPoint const& t : qAsConst(targets))
        hub->setCrosspointToGroups(t.x(), t.y(), flags);
}

cGridSelectionTabsBackend* cAssignGridBackend::createCrosspointGroupSelectionGrid()
{
    cGridSelectionPicker::sOptions options;
    options.topLevelChoice = QStringLiteral("Combined");
    // Either this entry or one of the groups below is marked as the current view, since no group
    // number equals COMBINED.
    options.topLevelChoiceActive = mCrosspointGroup == COMBINED;
    options.topLevelChoiceParam1 = COMBINED;
    options.topLevelChoiceParam2 = 0;
    // The id 0 is also that of the first crosspoint's group picker. It causes no mix-up in
    // gridItemChosen, which ignores the id and reads the group to view from param1.
    cGridSelectionPicker picker(0, cGridSelectionTabsBackend::SINGLE_SELECTION,
                                QStringLiteral("View Individual Control Group or Combined"), this, options);
    picker.AddTab(QString(), GROUP_PICKER_COLUMNS, 100, 30, QString(), true);
    for (int g = 0; g < GROUPS; ++g)
        picker.AddCell(QStringLiteral("%1: ").arg(g + 1) + GroupName(g), false, true, g == mCrosspointGroup, g, 0);
    return picker.Finish();
}

void cAssignGridBackend::gridItemChosen(int gridType, int param1, int param2)
{
    Q_UNUSED(gridType);
    Q_UNUSED(param2);
    // COMBINED is the lowest value accepted, followed by the group numbers up to GROUPS - 1.
    if (param1 < COMBINED || param1 >= GROUPS) {
        TRACE_ERR("Assign grid: control group %d to view ignored", param1);
        return;
    }
    // Choosing the view already shown ends here, which saves a rebuild of the whole grid.
    if (param1 == mCrosspointGroup)
        return;
    // Set before SetMode, because the rebuild it may start reads the group to decide each cell's
    // state and text. SetMode also brings the grid to the crosspoint matrix if another one was
    // shown.
    mCrosspointGroup = param1;
    SetMode(MODE_CROSSPOINT_GROUP);
    emit crosspointGroupChanged();
}
