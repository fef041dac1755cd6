/*
 * Holds the axis items and cells of a grid page and turns clicks, lines and boxes into changes of
 * single cells. A derived grid supplies the content in BuildCurrentMode and the effect of a switch
 * in CellClicked and SetCellValue. Rebuild discards the old items and cells, lets the derived
 * class add new ones and then announces them; it runs directly, on showing, or after a delay that
 * merges several requests. Lines and boxes first become a checked list of cells, from which one
 * common direction, on or off, is worked out and applied.
 */
#include "SystemManager/MixerPages/GridPageBackend.h"

#include "TWNet/Core/Trace.h"

#include <QQmlEngine>
#include <algorithm>

cGridPageBackend::cGridPageBackend(cSystemManager& systemManager, QObject* parent)
    : QObject(parent),
      mSystemManager(systemManager),
      mLeftAxis(new QQmlObjectListModel<cIOGridLeftAxisItemBackend>(this)),
      mTopAxis(new QQmlObjectListModel<cIOGridTopAxisItemBackend>(this)),
      mRefreshTimer(this)
{
    // Keeps the QML engine from garbage-collecting the grid when it is handed to QML; its lifetime
    // stays with C++.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    mRefreshTimer.setObjectName(QStringLiteral("refreshTimer"));
    mRefreshTimer.setSingleShot(true);
    mRefreshTimer.setInterval(REFRESH_DELAY_MS);
    connect(&mRefreshTimer, &QTimer::timeout, this, &cGridPageBackend::TimerSlotRefreshCurrentMode);
}

cGridPageBackend::~cGridPageBackend()
{
    mRefreshTimer.stop();
    // The models and the cells are children of this object and go with it.
}

QList<QObject*> cGridPageBackend::cells() const
{
    QList<QObject*> list;
    list.reserve(mCells.size());
    for (cIOGridCellBackend* cell : mCells)
        list.append(cell);
    return list;
}

cIOGridCellBackend* cGridPageBackend::CellAt(int row, int column) const
{
    // The index holds the place a cell was made at, so a hit counts only if the cell still reports
    // that place. Otherwise the search below goes through all cells.
    cIOGridCellBackend* cell = mCellIndex.value(Key(row, column), nullptr);
    if (cell && cell->row() == row && cell->column() == column)
        return cell;
    // A cell the grid moved since it was made.
    for (cIOGridCellBackend* other : mCells)
        if (other->row() == row && other->column() == column)
            return other;
    return nullptr;
}

void cGridPageBackend::setShowing(bool showing)
{
    bool const changed = showing != mShowing;
    mShowing = showing;
    // Every call with true rebuilds, even if the grid is already showing, while the signal marks
    // real changes only. The rebuild comes first so that listeners find current content.
    if (showing)
        Rebuild();
    if (changed)
        emit showingChanged();
}

void cGridPageBackend::ScheduleRefresh()
{
    // Later requests join the pending one without restarting the timer, so a steady stream of them
    // cannot keep putting the refresh off.
    if (!mShowing || mRefreshPending)
        return;
    mRefreshPending = true;
    mRefreshTimer.start();
}

void cGridPageBackend::TimerSlotRefreshCurrentMode()
{
    // Cleared before the rebuild, so a request made during it can start a new delay. It is also
    // cleared for a grid hidden in the meantime, which would otherwise ignore requests once shown
    // again.
    mRefreshPending = false;
    if (mShowing)
        Rebuild();
}

void cGridPageBackend::ClearRefreshPending()
{
    // Flag and timer go together: with the timer stopped but the flag left set, ScheduleRefresh
    // would turn down every later request.
    mRefreshPending = false;
    mRefreshTimer.stop();
}

void cGridPageBackend::Rebuild()
{
    // A nested rebuild would clear the lists that the outer one is still filling, so it is
    // refused.
    if (mBuilding) {
        TRACE_ERR("Grid rebuild asked for while the grid is being built");
        return;
    }
    mBuilding = true;
    // Deletion is deferred to the event loop, because a rebuild can start from a handler that is
    // still using one of these objects. The items are scheduled before the models are cleared,
    // while the models can still list them.
    for (cIOGridLeftAxisItemBackend* item : mLeftAxis->toList())
        if (item)
            item->deleteLater();
    for (cIOGridTopAxisItemBackend* item : mTopAxis->toList())
        if (item)
            item->deleteLater();
    for (cIOGridCellBackend* cell : qAsConst(mCells))
        cell->deleteLater();
    mLeftAxis->clear();
    mTopAxis->clear();
    mCells.clear();
    mCellIndex.clear();

    BuildCurrentMode();

    // The new axis items were held back during the build and enter each model in a single append.
    mLeftAxis->append(mNewLeftItems);
    mTopAxis->append(mNewTopItems);
    mNewLeftItems.clear();
    mNewTopItems.clear();
    // Reset before the signals, so that a listener may ask for another rebuild without being
    // refused.
    mBuilding = false;
    emit leftAxisChanged();
    emit topAxisChanged();
    emit cellsChanged();
}

cIOGridLeftAxisItemBackend* cGridPageBackend::AddLeftAxisItem(int index, QString const& label, QString const& name,
                                                              bool hasColour, QColor const& colour,
                                                              QString const& extraText)
{
    auto* item = new cIOGridLeftAxisItemBackend(mLeftAxis, mSystemManager, index, label, name, hasColour, colour,
                                                extraText);
    // During a build the item waits in the pending list, and the model does not contain it until
    // Rebuild appends the batch; outside a build it goes in at once.
    if (mBuilding)
        mNewLeftItems.append(item);
    else
        mLeftAxis->append(item);
    return item;
}

cIOGridTopAxisItemBackend* cGridPageBackend::AddTopAxisItem(int index, QString const& label, QString const& name,
                                                            bool hasColour, QColor const& colour)
{
    auto* item = new cIOGridTopAxisItemBackend(mTopAxis, mSystemManager, index, label, name, hasColour, colour);
    if (mBuilding)
        mNewTopItems.append(item);
    else
        mTopAxis->append(item);
    return item;
}

cIOGridCellBackend* cGridPageBackend::AddCell(int row, int column, bool on, QString const& text, bool displayed,
                                              cParamHubBoolDriver* muteSwitchDriver, cParamHubCCDriver* faderDriver)
{
    auto* cell = new cIOGridCellBackend(this, row, column, muteSwitchDriver, faderDriver);
    SetCellState(*cell, on);
    cell->SetText(text);
    cell->SetDisplayed(displayed);
    mCells.append(cell);
    mCellIndex.insert(Key(row, column), cell);
    return cell;
}

void cGridPageBackend::SetCellState(cIOGridCellBackend& cell, bool on)
{
    cell.SetActive(on);
    cell.SetColour(on ? OnColour() : OffColour());
    // Fill and text swap the same two colours, so the text stands out in both states.
    cell.SetTextColour(on ? OffColour() : OnColour());
}

bool cGridPageBackend::Inside(int row, int column, char const* caller) const
{
    if (row >= 0 && row < Rows() && column >= 0 && column < Columns())
        return true;
    TRACE_ERR("%s: cell %d/%d lies outside the grid of %d rows and %d columns", caller, row, column, Rows(),
              Columns());
    return false;
}

bool cGridPageBackend::CellValue(int row, int column) const
{
    cIOGridCellBackend const* cell = CellAt(row, column);
    // A hidden cell counts as off even if it is active, so lines and boxes treat it as one to
    // switch on.
    return cell && cell->displayed() && cell->active();
}

QString cGridPageBackend::CellText(int row, int column) const
{
    cIOGridCellBackend const* cell = CellAt(row, column);
    return cell ? cell->text() : QString();
}

bool cGridPageBackend::valueAt(int row, int column) const
{
    if (!Inside(row, column, "valueAt"))
        return false;
    return CellValue(row, column);
}

QString cGridPageBackend::textAt(int row, int column) const
{
    if (!Inside(row, column, "textAt"))
        return QString();
    return CellText(row, column);
}

bool cGridPageBackend::clicked(int row, int column)
{
    if (!Inside(row, column, "clicked"))
        return false;
    return CellClicked(row, column);
}

bool cGridPageBackend::LineCells(QVector<int> const& rows, QVector<int> const& columns, QList<QPoint>& cells,
                                 char const* caller) const
{
    cells.clear();
    // Rows and columns are read in pairs, so the lengths must match. Rows 2, 2 and columns 4, 5
    // name the cells 2/4 and 2/5.
    if (rows.size() != columns.size()) {
        TRACE_ERR("%s: a line of %d rows and %d columns refused", caller, int(rows.size()), int(columns.size()));
        return false;
    }
    for (int i = 0; i < rows.size(); ++i) {
        // One place outside the grid rejects the whole line, and the list is emptied so that no
        // partial line is left with the caller.
        if (!Inside(rows.at(i), columns.at(i), caller)) {
            cells.clear();
            return false;
        }
        // The column is stored as x and the row as y; code that reads these points passes y first.
        cells.append(QPoint(columns.at(i), rows.at(i)));
    }
    return true;
}

bool cGridPageBackend::BoxCells(int minRow, int minColumn, int rows, int columns, QList<QPoint>& cells,
                                char const* caller) const
{
    cells.clear();
    if (!shiftBoxPermitted()) {
        TRACE_ERR("%s: this grid takes no boxes", caller);
        return false;
    }
    // Cut to the grid, so a wild box costs no more than the grid itself.
    int const firstRow = std::max(0, minRow);
    int const firstColumn = std::max(0, minColumn);
    // The sum is taken in 64 bits because start plus size can exceed an int. In a grid of 10 rows,
    // start -2 and size 5 end at 3, so rows 0 to 2 are covered. A negative size counts as 0, and a
    // box wholly outside gives an empty list but still returns true.
    int const lastRow = int(std::min<qint64>(Rows(), qint64(minRow) + std::max(0, rows)));
    int const lastColumn = int(std::min<qint64>(Columns(), qint64(minColumn) + std::max(0, columns)));
    for (int r = firstRow; r < lastRow; ++r)
        for (int c = firstColumn; c < lastColumn; ++c)
            cells.append(QPoint(c, r));
    return true;
}

int cGridPageBackend::CellsColour(QList<QPoint> const& cells) const
{
    for (QPoint const& p : cells)
        if (!CellValue(p.y(), p.x()))
            return LINE_SWITCHES_ON;
    return LINE_SWITCHES_OFF;
}

cGridSelectionTabsBackend* cGridPageBackend::ApplyCells(QList<QPoint> const& cells, int colour)
{
    if (colour != LINE_SWITCHES_ON && colour != LINE_SWITCHES_OFF)
        return nullptr;
    bool const on = colour == LINE_SWITCHES_ON;
    // The states are read first: switching one cell may rebuild or change others.
    QList<QPoint> toSwitch;
    // Cells already in the wanted state are left out. With on, off, on the direction is on and
    // only the middle cell is switched; a second click then finds all three on and switches them
    // off.
    for (QPoint const& p : cells)
        if (CellValue(p.y(), p.x()) != on)
            toSwitch.append(p);
    for (QPoint const& p : toSwitch)
        SetCellValue(p.y(), p.x(), on);
    return nullptr;
}

int cGridPageBackend::getLineColour(QVector<int> const& rows, QVector<int> const& columns) const
{
    QList<QPoint> cells;
    // A refused or empty line answers off here, though shiftLineClick would change nothing for it.
    if (!LineCells(rows, columns, cells, "getLineColour") || cells.isEmpty())
        return LINE_SWITCHES_OFF;
    return CellsColour(cells);
}

cGridSelectionTabsBackend* cGridPageBackend::shiftLineClick(QVector<int> const& rows, QVector<int> const& columns)
{
    QList<QPoint> cells;
    if (!LineCells(rows, columns, cells, "shiftLineClick") || cells.isEmpty())
        return nullptr;
    // Uses the same rule as getLineColour, so the click goes the way that method reports while the
    // cells stay unchanged.
    return ApplyCells(cells, CellsColour(cells));
}

int cGridPageBackend::getBoxColour(int minRow, int minColumn, int rows, int columns) const
{
    QList<QPoint> cells;
    if (!BoxCells(minRow, minColumn, rows, columns, cells, "getBoxColour") || cells.isEmpty())
        return LINE_SWITCHES_OFF;
    return CellsColour(cells);
}

cGridSelectionTabsBackend* cGridPageBackend::shiftBoxClick(int minRow, int minColumn, int rows, int columns)
{
    QList<QPoint> cells;
    // BoxCells succeeds for a box that misses the grid, so the empty list has to be tested
    // separately.
    if (!BoxCells(minRow, minColumn, rows, columns, cells, "shiftBoxClick") || cells.isEmpty())
        return nullptr;
    return ApplyCells(cells, CellsColour(cells));
}
