// The grid-selection dialog model: sizes, rows, modes, cell writers and the tree's lifetime.
#include "QtGUIComponents/GridSelectionBackend.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace test_grid_selection {

namespace
{
using eMode = cGridSelectionTabsBackend::eGridSelectionMode;

// One grid of a test dialog: its column count, its cell size in pixels and the number of cells to
// put in it.
struct sGrid {
    int columns, itemWidth, itemHeight, cells;
};

// A dialog of the given grids with (minimum width, minimum height).
cGridSelectionTabsBackend* MakeDialog(eMode mode, std::initializer_list<sGrid> grids, int minWidth = 0,
                                      int minHeight = 0)
{
    // The dialog gets no parent, so the caller owns it and has to delete it. The grids and cells
    // added below go with it.
    auto* dialog = new cGridSelectionTabsBackend(nullptr, 7, mode, "Pick", nullptr, 0, QString(), false, -1, -1,
                                                 minWidth, minHeight);
    for (sGrid const& g : grids) {
        cGridSelectionBackend* grid = dialog->AddGrid("Tab", g.columns, g.itemWidth, g.itemHeight);
        // Each cell's two parameters differ by 100, so a test can tell which cell and which
        // parameter it has read: cell 2 carries 2 and 102.
        for (int i = 0; i < g.cells; ++i)
            grid->AddItem(QString::number(i), false, true, false, i, 100 + i);
    }
    return dialog;
}
} // namespace

// Width is the larger of the widest grid and the tabs, and height is the rows plus 80 or 120, each
// raised to the dialog's minimum.
TEST(GridSelection, RowsAndDialogSize)
{
    struct {
        eMode mode;
        std::vector<sGrid> grids;
        int minWidth, minHeight;
        // Expected size. 33 cells in 4 columns need 9 rows, so single selection is 9 * 35 + 80 =
        // 395 high. The multi-selection and changed-only cases add one row and one strip at the
        // side, and that strip is as wide as an item is high: 240 + 35, or 800 + 20. With 8 tabs,
        // 900 / 8 is cut to 112, giving 896 and not 900. The grid without columns is still 120
        // wide, the width of its one tab.
        int width, height;
    } const cases[] = {
        // One grid: no tab bar, 80 over the rows.
        {eMode::SINGLE_SELECTION, {{4, 60, 35, 33}}, 0, 0, 240, 9 * 35 + 80},
        {eMode::MULTI_SELECTION, {{4, 60, 35, 33}}, 0, 0, 240 + 35, 10 * 35 + 80},
        {eMode::SINGLE_SELECTION, {{4, 60, 35, 4}}, 250, 150, 250, 150},
        // Tab widths: 120 each up to 900 together, then 900 / n each.
        {eMode::SINGLE_SELECTION, std::vector<sGrid>(7, {1, 10, 10, 1}), 0, 0, 840, 10 + 120},
        {eMode::SINGLE_SELECTION, std::vector<sGrid>(8, {1, 10, 10, 1}), 0, 0, 896, 10 + 120},
        {eMode::SINGLE_SELECTION, std::vector<sGrid>(10, {1, 10, 10, 1}), 0, 0, 900, 10 + 120},
        // The tallest and widest grid count; no grid at all is 80 high.
        {eMode::CHANGED_ONLY, {{2, 100, 20, 3}, {8, 100, 20, 40}}, 0, 0, 820, 5 * 20 + 20 + 120},
        {eMode::SINGLE_SELECTION, {}, 0, 0, 0, 80},
        {eMode::SINGLE_SELECTION, {}, 300, 100, 300, 100},
        // A grid of no columns has no rows (and divides by nothing).
        {eMode::SINGLE_SELECTION, {{0, 60, 35, 5}}, 0, 0, 120, 80},
    };
    for (auto const& c : cases) {
        // Built here and not by MakeDialog, which takes an initializer list while a case holds its
        // grids in a vector.
        auto* dialog = new cGridSelectionTabsBackend(nullptr, 1, c.mode, "Pick", nullptr, 0, QString(), false, -1,
                                                     -1, c.minWidth, c.minHeight);
        for (sGrid const& g : c.grids) {
            cGridSelectionBackend* grid = dialog->AddGrid("Tab", g.columns, g.itemWidth, g.itemHeight);
            for (int i = 0; i < g.cells; ++i)
                grid->AddItem(QString::number(i), false, true, false, i, i);
        }
        // Read only after every cell is in, since the row count, and with it the height, depends
        // on the cells.
        EXPECT_EQ(dialog->width(), c.width) << c.grids.size() << " grids, mode " << c.mode;
        EXPECT_EQ(dialog->height(), c.height) << c.grids.size() << " grids, mode " << c.mode;
        delete dialog;
    }

    // A part-filled row counts as a whole one: 8 rows of 4 hold 32 cells, and the 33rd opens row
    // 9.
    cGridSelectionBackend grid(nullptr, "T", 4, 10, 10);
    for (int i = 0; i < 33; ++i)
        grid.AddItem("x", false, true, false, i, i);
    EXPECT_EQ(grid.rows(), 9);
    // The cell is added all the same, so the row count meets a real cell with a column count of
    // zero and must answer 0 without dividing.
    cGridSelectionBackend noColumns(nullptr, "T", 0, 10, 10);
    noColumns.AddItem("x", false, true, false, 0, 0);
    EXPECT_EQ(noColumns.rows(), 0);
}

TEST(GridSelection, ModesAndTopLevelChoice)
{
    // The three flags each mode must report. Single selection is not a single-parameter mode,
    // although only one item is chosen in it.
    struct {
        eMode mode;
        bool single, changedOnly, singleParam;
    } const modes[] = {
        {eMode::SINGLE_SELECTION, true, false, false},
        {eMode::MULTI_SELECTION_SINGLE_PARAM, false, false, true},
        {eMode::MULTI_SELECTION, false, false, false},
        {eMode::CHANGED_ONLY_SINGLE_PARAM, false, true, true},
        {eMode::CHANGED_ONLY, false, true, false},
    };
    // Declared before the dialogs that are given its address, so it is destroyed after them.
    QObject result;
    for (auto const& m : modes) {
        // Only the first five arguments are given, so the checks below also pin the defaults: no
        // top-level choice, -1 as its parameter, no validation and item updates switched on.
        cGridSelectionTabsBackend dialog(nullptr, 3, m.mode, "T", &result);
        EXPECT_EQ(dialog.isSingleSelectionMode(), m.single) << m.mode;
        EXPECT_EQ(dialog.isChangedOnlyMode(), m.changedOnly) << m.mode;
        EXPECT_EQ(dialog.isSingleParamMode(), m.singleParam) << m.mode;
        EXPECT_FALSE(dialog.hasTopLevelChoice());
        EXPECT_EQ(dialog.topLevelChoiceParam1(), -1);
        EXPECT_EQ(dialog.resultObject(), &result);
        EXPECT_FALSE(dialog.mayNeedConfirm());
        EXPECT_FALSE(dialog.hasValidation());
        EXPECT_TRUE(dialog.itemUpdatesActive());
    }
    // The same mode family with a top-level choice: its text, its active state and its two
    // parameters, 5 and 6.
    cGridSelectionTabsBackend withChoice(nullptr, 3, eMode::MULTI_SELECTION, "T", &result, 1, "All", true, 5, 6);
    EXPECT_TRUE(withChoice.hasTopLevelChoice());
    EXPECT_TRUE(withChoice.topLevelChoiceActive());
    EXPECT_EQ(withChoice.topLevelChoiceParam2(), 6);

    QSignalSpy tab(&withChoice, &cGridSelectionTabsBackend::initialTabChanged);
    // Item updates are on from the start, so setting true is no change and only the later false
    // may signal.
    QSignalSpy updates(&withChoice, &cGridSelectionTabsBackend::itemUpdatesActiveChanged);
    withChoice.setInitialTab(1);
    withChoice.setInitialTab(2);
    withChoice.setItemUpdatesActive(true);
    withChoice.setItemUpdatesActive(false);
    EXPECT_EQ(tab.count(), 1);
    EXPECT_EQ(updates.count(), 1);
}

TEST(GridSelection, CellWritersSignalOnlyChanges)
{
    cGridSelectionBackend grid(nullptr, "T", 2, 10, 10);
    // Starts selected, with the text "a". The writes below that repeat these values must stay
    // silent.
    cGridSelectionBackendItem* cell = grid.AddItem("a", true, true, false, 3, 4);
    EXPECT_EQ(cell->parent(), &grid);
    EXPECT_TRUE(cell->initialSelected());
    EXPECT_EQ(cell->minimumPixelSize(), 10);

    QSignalSpy text(cell, &cGridSelectionBackendItem::textChanged);
    QSignalSpy selected(cell, &cGridSelectionBackendItem::selectedChanged);
    QSignalSpy info(cell, &cGridSelectionBackendItem::hoveredInfoStringChanged);
    QSignalSpy border(cell, &cGridSelectionBackendItem::borderColourChanged);
    // Watches the list model and not the cell, to show that a change in a cell also reaches views
    // bound to the list.
    QSignalSpy cellData(grid.items(), &QAbstractItemModel::dataChanged);
    cell->setText("a");
    cell->setText("b");
    cell->setSelected(true);
    EXPECT_TRUE(cell->setProperty("selected", false)); // the QML write
    // The hover text starts out empty, so this write changes nothing and only "hint" counts.
    cell->setHoveredInfo("");
    cell->setHoveredInfo("hint");
    cell->setBorderColour(QColor(Qt::red));
    cell->setBorderColour(QColor(Qt::red));
    EXPECT_EQ(text.count(), 1);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_FALSE(cell->selected());
    // The starting selection is kept apart from the current one, so deselecting the cell leaves it
    // true.
    EXPECT_TRUE(cell->initialSelected());
    EXPECT_EQ(info.count(), 1);
    EXPECT_EQ(border.count(), 1);
    EXPECT_TRUE(cell->hasBorderColour());
    // One row update per change through the item list; the border change names both roles.
    ASSERT_EQ(cellData.count(), 4);
    // Updates arrive in the order of the writes: text, selection, hover text, border. Index 3 is
    // therefore the border's, and argument 2 of dataChanged is its list of roles.
    QVector<int> const roles = cellData.at(3).at(2).value<QVector<int>>();
    EXPECT_EQ(roles.size(), 2);
    EXPECT_TRUE(roles.contains(grid.items()->roleForName("hasBorderColour")));
    EXPECT_TRUE(roles.contains(grid.items()->roleForName("borderColour")));
}

TEST(GridSelection, DeletingTheDialogDeletesTheTree)
{
    cGridSelectionTabsBackend* dialog = MakeDialog(eMode::MULTI_SELECTION, {{2, 10, 10, 3}, {1, 10, 10, 1}});
    // A QPointer turns null when its object is destroyed, so it can be tested after the delete
    // without touching freed memory.
    QPointer<cGridSelectionBackend> grid = dialog->grids()->at(0);
    QPointer<cGridSelectionBackendItem> cell = grid->items()->at(2);
    EXPECT_EQ(grid->parent(), dialog);
    EXPECT_EQ(dialog->grids()->count(), 2);
    EXPECT_EQ(grid->items()->count(), 3);
    EXPECT_EQ(cell->param2(), 102);
    // One delete has to take the grid and, through it, the cell. Nothing else in the test frees
    // them.
    delete dialog;
    EXPECT_TRUE(grid.isNull());
    EXPECT_TRUE(cell.isNull());
}

}  // namespace test_grid_selection
