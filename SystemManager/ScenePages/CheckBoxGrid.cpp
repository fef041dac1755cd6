// The check-box grid machinery: axis nodes, cells, one grid and the combined set of grids.
// A grid's cells are kept row by row over both flattened axes, group nodes included, so that
// a group cell is a cell like any other and needs no lookup of its own.
#include "SystemManager/ScenePages/CheckBoxGrid.h"

#include "TWNet/Core/Trace.h"

#include <QQmlEngine>

// ---- axis node

cCheckBoxGridAxisNode::cCheckBoxGridAxisNode(QString label, int leafIndex)
    : mLabel(std::move(label)), mLeafIndex(leafIndex)
{
    // Read from mLabel, because label has already been moved from here. A line break becomes one
    // space, so "Input\nGain" turns into "Input Gain".
    mLabelOneLine = QString(mLabel).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

// The node kind follows from the child list alone: a group made with an empty list counts as a
// leaf with index -1. Such a leaf gets no entry in the grid's leaf map, so its cells cannot be
// addressed or set.
cCheckBoxGridAxisNode::cCheckBoxGridAxisNode(QString label, QList<cCheckBoxGridAxisNode*>& children,
                                             bool childrenVisible)
    : mChildrenVisible(childrenVisible), mLabel(std::move(label)), mChildren(children)
{
    mLabelOneLine = QString(mLabel).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

// Changes only the open flag. The nodes beneath keep their visible state until
// RecalculateVisibility runs, which Toggle does right after.
void cCheckBoxGridAxisNode::setChildrenVisible(bool childrenVisible)
{
    if (mChildrenVisible == childrenVisible)
        return;
    mChildrenVisible = childrenVisible;
    emit childrenVisibleChanged();
}

// Fills mLeafPositions with the callers' leaf indices for now. RemapLeafIndices then rewrites the
// same lists in place as axis positions, so it must follow exactly once: a second run would take
// positions for indices.
void cCheckBoxGridAxisNode::ObtainLeafIndices()
{
    mLeafPositions.clear();
    if (isLeaf()) {
        mLeafPositions.append(mLeafIndex);
        return;
    }
    for (cCheckBoxGridAxisNode* child : mChildren) {
        child->ObtainLeafIndices();
        mLeafPositions.append(child->mLeafPositions);
    }
}

void cCheckBoxGridAxisNode::RemapLeafIndices(QList<int> const& map)
{
    mCoversLeaves = false;
    for (int& entry : mLeafPositions) {
        // With the map {2, -1, 1} the list {2, 0} becomes {1, 2}. An index without a position
        // becomes -1 and stays in the list; CellAt answers null for it, so loops over the
        // positions have to skip null cells.
        entry = map.value(entry, -1);
        mCoversLeaves = mCoversLeaves || entry >= 0;
    }
    for (cCheckBoxGridAxisNode* child : mChildren)
        child->RemapLeafIndices(map);
}

// A parent lands before its whole subtree. Two things rest on this order: the root is at position
// 0, which rootCell reads, and children have higher positions than their group, which lets
// RecalculateNonLeafStatuses work backwards.
void cCheckBoxGridAxisNode::Flatten(QList<cCheckBoxGridAxisNode*>& list)
{
    list.append(this);
    for (cCheckBoxGridAxisNode* child : mChildren)
        child->Flatten(list);
}

int cCheckBoxGridAxisNode::MaxLeafIndex() const
{
    if (isLeaf())
        return mLeafIndex;
    int highest = -1;
    for (cCheckBoxGridAxisNode const* child : mChildren)
        highest = qMax(highest, child->MaxLeafIndex());
    return highest;
}

void cCheckBoxGridAxisNode::SetDepth(int depth)
{
    mDepth = depth;
    for (cCheckBoxGridAxisNode* child : mChildren)
        child->SetDepth(depth + 1);
}

// A child is shown when its parent is both shown and open. The walk goes on even where this node
// did not change, since opening a group alters its children and not itself. Closed groups further
// down keep their own flag, so reopening an outer group brings back the earlier layout.
void cCheckBoxGridAxisNode::RecalculateVisibility(bool visible)
{
    if (mVisible != visible) {
        mVisible = visible;
        emit visibleChanged();
    }
    for (cCheckBoxGridAxisNode* child : mChildren)
        child->RecalculateVisibility(mVisible && mChildrenVisible);
}

void cCheckBoxGridAxisNode::SetGrid(cSafesFilterBackend* grid, int position)
{
    mGrid = grid;
    mPosition = position;
    // Hands the node to the grid, which deletes it as a QObject child. Until then the node has no
    // parent.
    setParent(grid);
}

void cCheckBoxGridAxisNode::clicked()
{
    if (!isLeaf())
        Toggle();
}

void cCheckBoxGridAxisNode::Toggle()
{
    setChildrenVisible(!mChildrenVisible);
    // A node the user can click is shown, so its subtree is recomputed from a visible node.
    RecalculateVisibility(true);
    // Last, because the cells derive their visibility from the node flags just recomputed. A node
    // not yet placed in a grid has no cells to update.
    if (mGrid)
        mGrid->RecalculateCellVisibilities();
}

// ---- cell

cCheckBoxGridCell::cCheckBoxGridCell(cSafesFilterBackend& grid, int x, int y)
    : QObject(&grid), mGrid(grid), mX(x), mY(y)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

void cCheckBoxGridCell::setVisible(bool visible)
{
    if (mVisible == visible)
        return;
    mVisible = visible;
    emit visibleChanged();
}

// Signals only a real change, so setting a large block notifies just the bindings of cells whose
// status differs.
void cCheckBoxGridCell::setStatus(CheckBoxGridCellStatus status)
{
    if (mStatus == status)
        return;
    mStatus = status;
    emit cellStatusChanged();
}

void cCheckBoxGridCell::clicked()
{
    // Goes through the grid instead of setting this cell: the leaves beneath are set, and a group
    // cell gets its new status from the roll-up. PARTIAL differs from CHECKED, so a mixed group
    // becomes checked.
    mGrid.setStatusAt(mX, mY, mStatus != CHECKED);
}

// ---- list of the visible cells

cCheckBoxGridCellList::cCheckBoxGridCellList(QObject* parent) : QAbstractListModel(parent)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

int cCheckBoxGridCellList::rowCount(QModelIndex const& parent) const { return parent.isValid() ? 0 : mCells.count(); }

QVariant cCheckBoxGridCellList::data(QModelIndex const& index, int role) const
{
    if (role != Qt::UserRole || !index.isValid() || index.row() >= mCells.count())
        return QVariant();
    return QVariant::fromValue<QObject*>(mCells.at(index.row()));
}

QHash<int, QByteArray> cCheckBoxGridCellList::roleNames() const { return {{Qt::UserRole, QByteArrayLiteral("qtObject")}}; }

void cCheckBoxGridCellList::Set(QList<cCheckBoxGridCell*> const& cells)
{
    // Compares the cell pointers, so an unchanged selection causes no model reset, which would
    // make views rebuild their items.
    if (cells == mCells)
        return;
    int const before = mCells.count();
    beginResetModel();
    mCells = cells;
    endResetModel();
    if (before != mCells.count())
        emit countChanged();
}

// ---- table of the visible cells

cCheckBoxGridCellTable::cCheckBoxGridCellTable(cSafesFilterBackend& grid) : QAbstractTableModel(&grid), mGrid(grid)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

int cCheckBoxGridCellTable::rowCount(QModelIndex const& parent) const { return parent.isValid() ? 0 : mRows.count(); }

int cCheckBoxGridCellTable::columnCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : mColumns.count();
}

QVariant cCheckBoxGridCellTable::data(QModelIndex const& index, int role) const
{
    if (role != CELL_ROLE || !index.isValid() || index.row() >= mRows.count() || index.column() >= mColumns.count())
        return QVariant();
    // The table stores axis positions, not cells, and looks the cell up on demand. With mColumns
    // {0, 1, 4}, table column 2 is the cell at x = 4.
    return QVariant::fromValue<QObject*>(mGrid.CellAt(mColumns.at(index.column()), mRows.at(index.row())));
}

QHash<int, QByteArray> cCheckBoxGridCellTable::roleNames() const { return {{CELL_ROLE, QByteArrayLiteral("cell")}}; }

void cCheckBoxGridCellTable::Show(QVector<int> const& columns, QVector<int> const& rows)
{
    if (columns == mColumns && rows == mRows)
        return;
    beginResetModel();
    mColumns = columns;
    mRows = rows;
    endResetModel();
}

// ---- grid

cSafesFilterBackend::cSafesFilterBackend(QObject* parent, QString label, cCheckBoxGridAxisNode* xRoot,
                                         cCheckBoxGridAxisNode* yRoot)
    : QObject(parent),
      mLabel(std::move(label)),
      mXRoot(xRoot),
      mYRoot(yRoot),
      mXAxis(new QQmlObjectListModel<cCheckBoxGridAxisNode>(this)),
      mYAxis(new QQmlObjectListModel<cCheckBoxGridAxisNode>(this)),
      mVisibleCells(new cCheckBoxGridCellList(this)),
      mCellTable(new cCheckBoxGridCellTable(*this))
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // The leaf lists must be gathered before mapAxis, which remaps them.
    for (cCheckBoxGridAxisNode* root : {mXRoot, mYRoot}) {
        root->ObtainLeafIndices();
        root->SetDepth(0);
    }
    mXRoot->Flatten(mXNodes);
    mYRoot->Flatten(mYNodes);

    // Builds the map from leaf index to axis position, then applies it to the lists. For a root at
    // position 0 with leaves of index 2 and 0 at positions 1 and 2, the map is {2, -1, 1}; the -1
    // marks unused index 1. Leaf indices have to be unique on an axis, since a later leaf
    // overwrites the entry of an earlier one.
    auto mapAxis = [this](cCheckBoxGridAxisNode* root, QList<cCheckBoxGridAxisNode*> const& nodes, QList<int>& map) {
        int const highest = root->MaxLeafIndex();
        map = QList<int>();
        map.reserve(highest + 1);
        for (int i = 0; i <= highest; ++i)
            map.append(-1);
        for (int position = 0; position < nodes.count(); ++position) {
            cCheckBoxGridAxisNode* node = nodes.at(position);
            node->SetGrid(this, position);
            if (node->isLeaf() && node->LeafIndex() >= 0)
                map[node->LeafIndex()] = position;
        }
        root->RemapLeafIndices(map);
    };
    mapAxis(mXRoot, mXNodes, mXLeafMap);
    mapAxis(mYRoot, mYNodes, mYLeafMap);
    mXAxis->append(mXNodes);
    mYAxis->append(mYNodes);

    // Row by row, the order CellAt and the roll-up compute with: among 3 columns, the cell x = 2,
    // y = 1 is at 1 * 3 + 2 = 5. Group cells start unchecked like the leaves, so they agree
    // without a first roll-up.
    mCells.reserve(mXNodes.count() * mYNodes.count());
    for (int y = 0; y < mYNodes.count(); ++y)
        for (int x = 0; x < mXNodes.count(); ++x)
            mCells.append(new cCheckBoxGridCell(*this, x, y));

    // Nodes start hidden; this shows the roots and whatever lies beneath open groups. The cells
    // follow afterwards, as they read the node flags.
    mXRoot->RecalculateVisibility(true);
    mYRoot->RecalculateVisibility(true);
    RecalculateCellVisibilities();
}

cSafesFilterBackend::~cSafesFilterBackend()
{
    // The models go first, so that no view sees a row whose cell or node is being deleted.
    mCellTable->Show({}, {});
    mVisibleCells->Set({});
    mXAxis->clear();
    mYAxis->clear();
}

int cSafesFilterBackend::xAxisNodesTotalVisible() const
{
    int visible = 0;
    for (cCheckBoxGridAxisNode const* node : mXNodes)
        visible += node->visible() ? 1 : 0;
    return visible;
}

int cSafesFilterBackend::yAxisNodesTotalVisible() const
{
    int visible = 0;
    for (cCheckBoxGridAxisNode const* node : mYNodes)
        visible += node->visible() ? 1 : 0;
    return visible;
}

cCheckBoxGridCell* cSafesFilterBackend::CellAt(int x, int y) const
{
    // Each axis is checked by itself, because a bad x could still give a valid list index: with 4
    // columns, x = -1, y = 1 would yield 3, the last cell of row 0. Unmapped leaf positions arrive
    // here as -1.
    if (x < 0 || y < 0 || x >= mXNodes.count() || y >= mYNodes.count())
        return nullptr;
    return mCells.value(y * mXNodes.count() + x);
}

void cSafesFilterBackend::setStatusAt(int X, int Y, bool Checked)
{
    cCheckBoxGridAxisNode const* xNode = XNode(X);
    cCheckBoxGridAxisNode const* yNode = YNode(Y);
    if (!xNode || !yNode)
        return;
    auto const status = Checked ? cCheckBoxGridCell::CHECKED : cCheckBoxGridCell::UNCHECKED;
    // Writes leaf cells only; group cells are never set directly but computed from them.
    for (int i : xNode->LeafPositions())
        for (int j : yNode->LeafPositions())
            if (cCheckBoxGridCell* cell = CellAt(i, j))
                cell->setStatus(status);
    // Skipped while loading, since the roll-up visits the whole grid and would otherwise run once
    // per loaded leaf.
    if (mLeafLoadingDone)
        RecalculateNonLeafStatuses();
}

void cSafesFilterBackend::toggleOpenX(int X)
{
    if (cCheckBoxGridAxisNode* node = XNode(X))
        node->Toggle();
}

void cSafesFilterBackend::toggleOpenY(int Y)
{
    if (cCheckBoxGridAxisNode* node = YNode(Y))
        node->Toggle();
}

void cSafesFilterBackend::RecalculateNonLeafStatuses()
{
    // Bottom-up: a group cell is the roll-up of its children's cells, which come after it on
    // both axes, so one pass from the last cell back computes each from finished ones. It
    // gives what scanning every leaf beneath (RecalculateNonLeafStatusAt) gives, in one step
    // per child instead of one per leaf.
    int const columns = mXNodes.count();
    for (int y = mYNodes.count() - 1; y >= 0; --y) {
        cCheckBoxGridAxisNode const* yNode = mYNodes.at(y);
        for (int x = columns - 1; x >= 0; --x) {
            cCheckBoxGridAxisNode const* xNode = mXNodes.at(x);
            // A cell whose x node is a group is rolled up along its row, otherwise along its
            // column. Where both nodes are groups one direction is enough, as the children's cells
            // already sum up the other axis.
            bool const acrossX = !xNode->isLeaf();
            if (!acrossX && yNode->isLeaf())
                continue;
            bool anyChecked = false;
            bool anyUnchecked = false;
            bool partial = false;
            for (cCheckBoxGridAxisNode const* child : (acrossX ? xNode : yNode)->Children()) {
                // Cells of a child without known leaves cannot be reached by setStatusAt. Counting
                // a leaf like that, which stays unchecked, would keep the group from ever becoming
                // checked.
                if (!child->CoversLeaves())
                    continue;
                // With 5 columns, the cell x = 1, y = 2 reads a child at position 3 across x from
                // 2 * 5 + 3 = 13, and a child at position 4 down y from 4 * 5 + 1 = 21.
                int const status = mCells.at(acrossX ? y * columns + child->Position() : child->Position() * columns + x)
                                       ->cellStatus();
                partial = partial || status == cCheckBoxGridCell::PARTIAL;
                anyChecked = anyChecked || status == cCheckBoxGridCell::CHECKED;
                anyUnchecked = anyUnchecked || status == cCheckBoxGridCell::UNCHECKED;
                // Nothing that follows can change the result from partial.
                if (partial || (anyChecked && anyUnchecked))
                    break;
            }
            // A group with no known leaf beneath has neither flag set and ends up checked, as in
            // RecalculateNonLeafStatusAt.
            mCells.at(y * columns + x)
                ->setStatus(partial || (anyChecked && anyUnchecked) ? cCheckBoxGridCell::PARTIAL
                            : anyUnchecked                        ? cCheckBoxGridCell::UNCHECKED
                                                                  : cCheckBoxGridCell::CHECKED);
        }
    }
    // Sent after each pass, whether or not the root cell changed, and only once the group cells
    // are finished, so a combined set reading its status now sees final values.
    emit rootCellStatusChanged();
}

// Computes one group cell from the leaves themselves, so it does not depend on other group cells
// being up to date. It stops at the first mix: a checked leaf clears allUnchecked, and the next
// unchecked one finds it cleared and gives partial. It does not send rootCellStatusChanged.
void cSafesFilterBackend::RecalculateNonLeafStatusAt(int x, int y)
{
    cCheckBoxGridAxisNode const* xNode = XNode(x);
    cCheckBoxGridAxisNode const* yNode = YNode(y);
    cCheckBoxGridCell* cell = CellAt(x, y);
    if (!xNode || !yNode || !cell || (xNode->isLeaf() && yNode->isLeaf()))
        return;
    bool allChecked = true;
    bool allUnchecked = true;
    for (int i : xNode->LeafPositions()) {
        for (int j : yNode->LeafPositions()) {
            cCheckBoxGridCell const* leaf = CellAt(i, j);
            if (!leaf)
                continue;
            if (leaf->Status() == cCheckBoxGridCell::CHECKED) {
                if (!allChecked) {
                    cell->setStatus(cCheckBoxGridCell::PARTIAL);
                    return;
                }
                allUnchecked = false;
            } else {
                if (!allUnchecked) {
                    cell->setStatus(cCheckBoxGridCell::PARTIAL);
                    return;
                }
                allChecked = false;
            }
        }
    }
    cell->setStatus(allChecked ? cCheckBoxGridCell::CHECKED : cCheckBoxGridCell::UNCHECKED);
}

void cSafesFilterBackend::RecalculateCellVisibilities()
{
    QVector<int> columns;
    QVector<int> rows;
    for (int x = 0; x < mXNodes.count(); ++x)
        if (mXNodes.at(x)->visible())
            columns.append(x);
    for (int y = 0; y < mYNodes.count(); ++y)
        if (mYNodes.at(y)->visible())
            rows.append(y);
    QList<cCheckBoxGridCell*> visibleCells;
    visibleCells.reserve(columns.count() * rows.count());
    for (int y = 0; y < mYNodes.count(); ++y) {
        bool const rowVisible = mYNodes.at(y)->visible();
        for (int x = 0; x < mXNodes.count(); ++x) {
            cCheckBoxGridCell* cell = mCells.at(y * mXNodes.count() + x);
            // A cell is shown only when both its column node and its row node are.
            cell->setVisible(rowVisible && mXNodes.at(x)->visible());
            if (cell->visible())
                visibleCells.append(cell);
        }
    }
    mVisibleCells->Set(visibleCells);
    mCellTable->Show(columns, rows);
    // Both models are updated before these signals, so a handler reads the new cells and counts.
    emit axisNodesTotalVisibleChanged();
    emit cellsChanged();
}

cCheckBoxGridCell* cSafesFilterBackend::LeafCell(int xLeafIndex, int yLeafIndex, bool log) const
{
    if (xLeafIndex < 0 || yLeafIndex < 0 || xLeafIndex >= mXLeafMap.count() || yLeafIndex >= mYLeafMap.count()) {
        if (log)
            TRACE_ERR("GetLeafState error, XLeafIndex %d(%d) YLeafIndex %d(%d)", xLeafIndex, int(mXLeafMap.count()),
                      yLeafIndex, int(mYLeafMap.count()));
        return nullptr;
    }
    int const x = mXLeafMap.at(xLeafIndex);
    int const y = mYLeafMap.at(yLeafIndex);
    // A gap in the leaf indices, in range but without a node, gives null with no trace, even when
    // log is set.
    if (x < 0 || y < 0)
        return nullptr;
    cCheckBoxGridCell* cell = CellAt(x, y);
    if (!cell && log)
        TRACE_ERR("GetLeafState error, LeafCell not found");
    return cell;
}

void cSafesFilterBackend::SetLeafState(int xLeafIndex, int yLeafIndex, bool checked)
{
    // An unknown leaf is ignored silently. Once loading is done, each call also reruns the roll-up
    // over the whole grid.
    if (cCheckBoxGridCell const* cell = LeafCell(xLeafIndex, yLeafIndex, false))
        setStatusAt(cell->x(), cell->y(), checked);
}

bool cSafesFilterBackend::GetLeafState(int xLeafIndex, int yLeafIndex) const
{
    cCheckBoxGridCell const* cell = LeafCell(xLeafIndex, yLeafIndex, true);
    // A leaf the grid does not know reads as unchecked.
    return cell && cell->Status() == cCheckBoxGridCell::CHECKED;
}

void cSafesFilterBackend::LeafInitCompleted()
{
    // From here on, setStatusAt refreshes the group cells itself.
    mLeafLoadingDone = true;
    RecalculateNonLeafStatuses();
}

// ---- combined set

cCombinedSafesFiltersBackend::cCombinedSafesFiltersBackend(QList<cSafesFilterBackend*> grids, QObject* parent)
    : QObject(parent), mGrids(new QQmlObjectListModel<cSafesFilterBackend>(this))
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // The loops over the grids dereference each entry without a check, so nulls are dropped first.
    grids.removeAll(nullptr);
    for (cSafesFilterBackend* grid : grids) {
        connect(grid, &cSafesFilterBackend::rootCellStatusChanged, this, &cCombinedSafesFiltersBackend::statusAllChanged);
        // The grids' parent may delete them first (both are children of one page backend).
        connect(grid, &QObject::destroyed, this, [this, grid] { mGrids->remove(grid); });
    }
    mGrids->append(grids);
}

cCombinedSafesFiltersBackend::~cCombinedSafesFiltersBackend()
{
    // A copy, because the model is emptied next while the grids are still needed for the loop
    // below.
    QList<cSafesFilterBackend*> const grids = mGrids->toList();
    mGrids->clear();
    // Deferred: a view may still be handling the event that released the set.
    for (cSafesFilterBackend* grid : grids) {
        // The grid lives on until its deferred deletion, so its signals to this set are cut now.
        disconnect(grid, nullptr, this, nullptr);
        grid->deleteLater();
    }
}

cSafesFilterBackend* cCombinedSafesFiltersBackend::Grid(QString const& label) const
{
    // With equal labels, the first grid in order is returned.
    for (cSafesFilterBackend* grid : mGrids->toList())
        if (grid->label() == label)
            return grid;
    return nullptr;
}

int cCombinedSafesFiltersBackend::statusAll() const
{
    bool anyChecked = false;
    bool anyUnchecked = false;
    for (cSafesFilterBackend const* grid : mGrids->toList()) {
        // A grid without a root cell counts as partial, which settles the combined status at once.
        switch (grid->rootCell() ? grid->rootCell()->Status() : cCheckBoxGridCell::PARTIAL) {
        case cCheckBoxGridCell::PARTIAL: return cCheckBoxGridCell::PARTIAL;
        case cCheckBoxGridCell::CHECKED: anyChecked = true; break;
        case cCheckBoxGridCell::UNCHECKED: anyUnchecked = true; break;
        }
    }
    if (!anyUnchecked)
        return cCheckBoxGridCell::CHECKED;
    return anyChecked ? cCheckBoxGridCell::PARTIAL : cCheckBoxGridCell::UNCHECKED;
}

void cCombinedSafesFiltersBackend::statusAllClick()
{
    // Decided once before the loop, because setting the first grid already changes statusAll.
    // Starting from all checked, the second grid would otherwise see a partial status and be
    // checked again.
    bool const check = statusAll() != cCheckBoxGridCell::CHECKED;
    for (cSafesFilterBackend* grid : mGrids->toList())
        grid->setStatusAt(0, 0, check);
}
