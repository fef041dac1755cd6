#pragma once
// Grids of three-state check boxes, as the recall-scope dialog edits them. A grid crosses two
// trees of labelled nodes, one across the top (x) and one down the side (y); every pair of
// nodes, leaf or group, has one cell. Leaf cells are checked or unchecked; a group cell shows
// whether the leaves beneath it are all checked, all unchecked or mixed, and clicking it sets
// every leaf beneath it. Groups fold open and shut on both axes.
//
// Callers address leaves by their own leaf indices; a grid maps them to positions on its
// flattened axes. Everything here lives on the GUI thread and is owned by C++, never by QML:
// a grid owns its nodes, cells and models, a combined set owns its grids.
#include "QtGUIComponents/QQmlObjectListModel.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVector>
#include <QObject>
#include <QString>

class cSafesFilterBackend;

class cCheckBoxGridAxisNode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
    Q_PROPERTY(bool childrenVisible READ childrenVisible NOTIFY childrenVisibleChanged)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString labelOneLine READ labelOneLine CONSTANT)
    Q_PROPERTY(int depth READ depth CONSTANT)
    Q_PROPERTY(bool isLeaf READ isLeaf CONSTANT)
public:
    // A leaf, addressed by the caller's leaf index.
    cCheckBoxGridAxisNode(QString label, int leafIndex);
    // A group over the given children (which it takes), open when childrenVisible.
    cCheckBoxGridAxisNode(QString label, QList<cCheckBoxGridAxisNode*>& children, bool childrenVisible);

    bool visible() const { return mVisible; }
    bool childrenVisible() const { return mChildrenVisible; }
    QString label() const { return mLabel; }
    QString labelOneLine() const { return mLabelOneLine; }
    int depth() const { return mDepth; }
    bool isLeaf() const { return mChildren.isEmpty(); }
    int LeafIndex() const { return mLeafIndex; }
    QList<cCheckBoxGridAxisNode*> const& Children() const { return mChildren; }
    // Positions on the flattened axis of every leaf beneath (a leaf: its own).
    QList<int> const& LeafPositions() const { return mLeafPositions; }
    // The node's own position on its flattened axis.
    int Position() const { return mPosition; }
    // Whether any leaf beneath is one the grid knows (a leaf of an unused index is not).
    bool CoversLeaves() const { return mCoversLeaves; }

    void setChildrenVisible(bool childrenVisible);
    // Bottom-up: every node's list of the leaf indices beneath it, in child order.
    void ObtainLeafIndices();
    // Turns those lists into axis positions through map (leaf index -> position).
    void RemapLeafIndices(QList<int> const& map);
    // Pre-order: this node, then each child's subtree.
    void Flatten(QList<cCheckBoxGridAxisNode*>& list);
    // The highest leaf index beneath, -1 when none.
    int MaxLeafIndex() const;
    void SetDepth(int depth);
    void RecalculateVisibility(bool visible);
    void SetGrid(cSafesFilterBackend* grid, int position);

    // A group opens or shuts; a leaf does nothing.
    Q_INVOKABLE void clicked();
    // Opens or shuts whatever the node is (the grid's toggle by position).
    void Toggle();

signals:
    void visibleChanged();
    void childrenVisibleChanged();

private:
    cSafesFilterBackend* mGrid = nullptr;
    bool mVisible = false;
    bool mChildrenVisible = false;
    QString mLabel;
    QString mLabelOneLine;
    int mLeafIndex = -1;
    QList<cCheckBoxGridAxisNode*> mChildren;
    QList<int> mLeafPositions;
    int mDepth = 0;
    int mPosition = -1;
    bool mCoversLeaves = false;
};

class cCheckBoxGridCell : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int cellStatus READ cellStatus NOTIFY cellStatusChanged)
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
    Q_PROPERTY(int x READ x CONSTANT)
    Q_PROPERTY(int y READ y CONSTANT)
public:
    enum CheckBoxGridCellStatus { CHECKED = 0, UNCHECKED = 1, PARTIAL = 2 };

    cCheckBoxGridCell(cSafesFilterBackend& grid, int x, int y);

    int cellStatus() const { return mStatus; }
    CheckBoxGridCellStatus Status() const { return mStatus; }
    bool visible() const { return mVisible; }
    int x() const { return mX; }
    int y() const { return mY; }

    void setVisible(bool visible);
    void setStatus(CheckBoxGridCellStatus status);

    // A checked cell becomes unchecked, an unchecked or partial one checked, for every leaf
    // cell it covers.
    Q_INVOKABLE void clicked();

signals:
    void cellStatusChanged();
    void visibleChanged();

private:
    cSafesFilterBackend& mGrid;
    bool mVisible = false;
    CheckBoxGridCellStatus mStatus = UNCHECKED;
    int mX;
    int mY;
};

// The visible cells in cell order, as QML reads a list model (count, get(i), role
// "qtObject"). Views bind to each cell's own properties: the list follows only which cells are
// visible, so that a click that changes thousands of cells costs it nothing.
class cCheckBoxGridCellList : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit cCheckBoxGridCellList(QObject* parent);

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return mCells.count(); }
    Q_INVOKABLE QObject* get(int index) const { return mCells.value(index); }
    QList<cCheckBoxGridCell*> const& toList() const { return mCells; }
    void Set(QList<cCheckBoxGridCell*> const& cells);

signals:
    void countChanged();

private:
    QList<cCheckBoxGridCell*> mCells;
};

// The visible cells as a table of visible rows and columns (role "cell": the cell), for a
// view that makes items only for the cells it shows.
class cCheckBoxGridCellTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int CELL_ROLE = Qt::UserRole;

    explicit cCheckBoxGridCellTable(cSafesFilterBackend& grid);

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The axis positions shown, in order; a change resets the table.
    void Show(QVector<int> const& columns, QVector<int> const& rows);

private:
    cSafesFilterBackend& mGrid;
    QVector<int> mColumns;
    QVector<int> mRows;
};

class cSafesFilterBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QQmlObjectListModelBase* xAxisNodes READ xAxisNodes CONSTANT)
    Q_PROPERTY(QQmlObjectListModelBase* yAxisNodes READ yAxisNodes CONSTANT)
    Q_PROPERTY(cCheckBoxGridCellList* cells READ cells NOTIFY cellsChanged)
    Q_PROPERTY(int xAxisNodesTotalVisible READ xAxisNodesTotalVisible NOTIFY axisNodesTotalVisibleChanged)
    Q_PROPERTY(int yAxisNodesTotalVisible READ yAxisNodesTotalVisible NOTIFY axisNodesTotalVisibleChanged)
    Q_PROPERTY(cCheckBoxGridCell* rootCell READ rootCell NOTIFY rootCellStatusChanged)
    Q_PROPERTY(QAbstractItemModel* cellTable READ cellTable CONSTANT)
public:
    // Takes both trees (x: the columns, y: the rows) and makes every cell, unchecked.
    cSafesFilterBackend(QObject* parent, QString label, cCheckBoxGridAxisNode* xRoot, cCheckBoxGridAxisNode* yRoot);
    ~cSafesFilterBackend() override;

    QString label() const { return mLabel; }
    QQmlObjectListModelBase* xAxisNodes() const { return mXAxis; }
    QQmlObjectListModelBase* yAxisNodes() const { return mYAxis; }
    cCheckBoxGridCellList* cells() const { return mVisibleCells; }
    QAbstractItemModel* cellTable() const { return mCellTable; }
    int xAxisNodesTotalVisible() const;
    int yAxisNodesTotalVisible() const;
    cCheckBoxGridCell* rootCell() const { return CellAt(0, 0); }

    int XCount() const { return mXNodes.count(); }
    int YCount() const { return mYNodes.count(); }
    cCheckBoxGridAxisNode* XNode(int x) const { return mXNodes.value(x); }
    cCheckBoxGridAxisNode* YNode(int y) const { return mYNodes.value(y); }
    // Null outside the grid.
    cCheckBoxGridCell* CellAt(int x, int y) const;
    QList<cCheckBoxGridCell*> const& VisibleCells() const { return mVisibleCells->toList(); }

    // Every leaf cell under the x node at X and the y node at Y; outside an axis nothing.
    Q_INVOKABLE void setStatusAt(int X, int Y, bool Checked);
    Q_INVOKABLE void toggleOpenX(int X);
    Q_INVOKABLE void toggleOpenY(int Y);

    void RecalculateNonLeafStatuses();
    void RecalculateNonLeafStatusAt(int x, int y);
    void RecalculateCellVisibilities();

    // Loading and reading by the caller's leaf indices. While loading is not done, setting a
    // leaf leaves every group cell as it is; LeafInitCompleted computes them all once.
    void SetLeafState(int xLeafIndex, int yLeafIndex, bool checked);
    bool GetLeafState(int xLeafIndex, int yLeafIndex) const;
    void LeafInitCompleted();
    bool LeafLoadingDone() const { return mLeafLoadingDone; }

signals:
    void cellsChanged();
    void axisNodesTotalVisibleChanged();
    void rootCellStatusChanged();

private:
    // The cell of two positions read through the leaf maps, or null (with the reason logged
    // when log is set).
    cCheckBoxGridCell* LeafCell(int xLeafIndex, int yLeafIndex, bool log) const;

    QString mLabel;
    cCheckBoxGridAxisNode* mXRoot;
    cCheckBoxGridAxisNode* mYRoot;
    QList<cCheckBoxGridAxisNode*> mXNodes;
    QList<cCheckBoxGridAxisNode*> mYNodes;
    QQmlObjectListModel<cCheckBoxGridAxisNode>* mXAxis;
    QQmlObjectListModel<cCheckBoxGridAxisNode>* mYAxis;
    QList<cCheckBoxGridCell*> mCells;
    cCheckBoxGridCellList* mVisibleCells;
    cCheckBoxGridCellTable* mCellTable;
    QList<int> mXLeafMap;
    QList<int> mYLeafMap;
    bool mLeafLoadingDone = false;
};

class cCombinedSafesFiltersBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQmlObjectListModelBase* safesFiltersBackends READ safesFiltersBackends CONSTANT)
    Q_PROPERTY(int statusAll READ statusAll NOTIFY statusAllChanged)
public:
    // Takes the grids, in their order.
    cCombinedSafesFiltersBackend(QList<cSafesFilterBackend*> grids, QObject* parent);
    ~cCombinedSafesFiltersBackend() override;

    QQmlObjectListModelBase* safesFiltersBackends() const { return mGrids; }
    QList<cSafesFilterBackend*> const& Grids() const { return mGrids->toList(); }
    // By label, or null.
    cSafesFilterBackend* Grid(QString const& label) const;

    // 0 when every root cell is checked (also with no grids), 1 when every one is unchecked,
    // 2 otherwise.
    int statusAll() const;
    // All checked becomes all unchecked; anything else all checked.
    Q_INVOKABLE void statusAllClick();

signals:
    void statusAllChanged();

private:
    QQmlObjectListModel<cSafesFilterBackend>* mGrids;
};
