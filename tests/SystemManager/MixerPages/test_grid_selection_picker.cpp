// The mixer pages' picker builder and report readers: what a built picker holds and how big
// the popup makes it, the channel grids with their stereo pairs, the live-refresh connection,
// and the checks on the lists a popup reports.
#include "LogCapture.h"

#include "SystemManager/MixerPages/GridSelectionPicker.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <memory>

namespace test_grid_selection_picker {

namespace
{

using cPicker = cGridSelectionPicker;
using tPicker = std::unique_ptr<cGridSelectionTabsBackend>;

// Lists the cell texts in model order. Invisible cells are included, so a position in the list is
// also the cell's position in the grid.
QStringList Texts(cGridSelectionBackend const& grid)
{
    QStringList texts;
    for (cGridSelectionBackendItem const* cell : grid.items()->toList())
        texts << cell->text();
    return texts;
}

// Follows one picker from construction to hand-over. The spies count rowsInserted signals, which
// shows that each list reaches its model in one insertion instead of cell by cell.
TEST(GridSelectionPicker, BuildsThePickerWithItsOptionsAndHandsEachListOverWhole)
{
    QObject result;
    cPicker::sOptions options;
    // Tab 1 exists only once the second AddTab has run, so this index cannot be judged when the
    // builder is constructed.
    options.initialTab = 1;
    options.topLevelChoice = "Unassigned";
    options.topLevelChoiceActive = true;
    options.topLevelChoiceParam1 = 99;
    options.topLevelChoiceParam2 = 98;
    options.mayNeedConfirm = true;
    options.hasValidation = true;
    cPicker builder(7, cGridSelectionTabsBackend::CHANGED_ONLY, "Channels routed to 3: Foo", &result, options);
    // The builder still owns the picker here. The raw pointer only gives access to its models
    // before Finish, so it must not be deleted through this pointer.
    cGridSelectionTabsBackend* picker = builder.Picker();
    QSignalSpy gridsInserted(picker->grids(), &QAbstractItemModel::rowsInserted);

    cGridSelectionBackend* first = builder.AddTab("Inputs", 8, 100, 30, "No inputs");
    QSignalSpy cellsInserted(first->items(), &QAbstractItemModel::rowsInserted);
    // Cell i carries param1 = i and param2 = 100 + i, and only cell 2 starts selected. The checks
    // on cell 2 below therefore expect a param2 of 102.
    for (int i = 0; i < 9; ++i)
        builder.AddCell(QString::number(i), i == 2, true, false, i, 100 + i);
    EXPECT_EQ(first->items()->count(), 0) << "cells wait until their tab is complete";
    // Starting the next tab completes the previous one: the nine waiting cells enter the first
    // grid's model together, giving one rowsInserted signal for nine cells.
    cGridSelectionBackend* second = builder.AddTab("Zones", 8, 100, 30);
    EXPECT_EQ(cellsInserted.count(), 1);
    EXPECT_EQ(first->items()->count(), 9);
    // The last tab has no AddTab after it to complete it, so its cells depend on Finish. Cell 3 is
    // the one that is not selectable.
    for (int i = 0; i < 8; ++i)
        builder.AddCell(QString::number(i), false, i != 3, false, i, -1);
    // The grids wait as well. The picker's own list stays empty until Finish inserts both tabs at
    // once.
    EXPECT_EQ(picker->grids()->count(), 0);

    // Finish passes ownership to the caller, hence the unique_ptr.
    tPicker done(builder.Finish());
    ASSERT_EQ(done.get(), picker);
    // A second Finish has nothing left to give and returns null, so two owners cannot end up
    // deleting the same picker.
    EXPECT_EQ(builder.Finish(), nullptr);
    EXPECT_EQ(gridsInserted.count(), 1);
    // The picker has no QObject parent, so its caller must delete it. Grids are children of the
    // picker and cells children of their grid, so that one delete frees the whole tree.
    EXPECT_EQ(picker->parent(), nullptr);
    EXPECT_EQ(picker->grids()->toList(), (QList<cGridSelectionBackend*>{first, second}));
    EXPECT_EQ(first->parent(), picker);
    EXPECT_EQ(first->items()->at(0)->parent(), first);
    EXPECT_EQ(picker->gridType(), 7);
    EXPECT_EQ(picker->title(), "Channels routed to 3: Foo");
    EXPECT_EQ(picker->resultObject(), &result);
    EXPECT_EQ(picker->initialTab(), 1);
    EXPECT_TRUE(picker->hasTopLevelChoice());
    EXPECT_TRUE(picker->topLevelChoiceActive());
    EXPECT_EQ(picker->topLevelChoiceParam1(), 99);
    EXPECT_EQ(picker->topLevelChoiceParam2(), 98);
    EXPECT_TRUE(picker->mayNeedConfirm());
    EXPECT_TRUE(picker->hasValidation());
    EXPECT_TRUE(picker->itemUpdatesActive());
    EXPECT_TRUE(picker->isChangedOnlyMode());
    EXPECT_FALSE(picker->isSingleParamMode());
    // Nine cells in eight columns are two rows, eight one.
    EXPECT_EQ(first->rows(), 2);
    EXPECT_EQ(second->rows(), 1);
    EXPECT_TRUE(first->elideLabels());
    EXPECT_EQ(first->emptyInfoString(), "No inputs");
    cGridSelectionBackendItem const* cell = first->items()->at(2);
    EXPECT_TRUE(cell->selected());
    // The initial selection starts equal to the current one, so a newly built cell does not count
    // as changed.
    EXPECT_TRUE(cell->initialSelected());
    EXPECT_EQ(cell->param2(), 102);
    EXPECT_EQ(cell->minimumPixelSize(), 10);
    EXPECT_FALSE(cell->dimmedText());
    EXPECT_FALSE(cell->hasBorderColour());
    EXPECT_TRUE(cell->hoveredInfoString().isEmpty());
    EXPECT_FALSE(second->items()->at(3)->selectable());
}

// Leaves out the options argument and adds no tabs, so what is checked comes from the defaults
// alone. The value -1 stands for a parameter that was not given.
TEST(GridSelectionPicker, DefaultsAreThoseOfMostPickers)
{
    QObject result;
    cPicker builder(1, cGridSelectionTabsBackend::SINGLE_SELECTION, "Pick", &result);
    tPicker picker(builder.Finish());
    EXPECT_FALSE(picker->hasTopLevelChoice());
    EXPECT_EQ(picker->topLevelChoiceParam1(), -1);
    EXPECT_EQ(picker->topLevelChoiceParam2(), -1);
    EXPECT_FALSE(picker->mayNeedConfirm());
    EXPECT_FALSE(picker->hasValidation());
    EXPECT_EQ(picker->initialTab(), 0);
    // No grids: the minimum size, 200 by at least 100.
    EXPECT_EQ(picker->width(), 200);
    EXPECT_EQ(picker->height(), 100);
}

// One popup layout and the size expected of it. The cell count is per tab, and the tabs of a case
// are all alike.
struct sSizeCase {
    char const* what;
    int mode;
    int tabs;
    int columns, itemWidth, itemHeight, cells;
    int width, height;
};

TEST(GridSelectionPicker, PopupSizeFollowsTabsGridsAndMode)
{
    int const single = cGridSelectionTabsBackend::SINGLE_SELECTION;
    int const multi = cGridSelectionTabsBackend::MULTI_SELECTION;
    // The height is the header plus the rows. For nine cells in eight columns that is 80 + 2 * 30
    // = 140, and the multiple mode's extra row makes it 170. The width is the larger of the tab
    // bar and the grid: eight tabs need 896, far more than their single 50 px column.
    sSizeCase const cases[] = {
        // Eight tabs are 112 px each: 896 wide; the tab bar makes the header 120.
        {"eight narrow tabs", single, 8, 1, 50, 30, 1, 896, 150},
        // One tab has no tab bar: the header is 80.
        {"one tab of nine cells", single, 1, 8, 100, 30, 9, 800, 140},
        // The multiple modes add a column of row toggles and a row for the all toggle.
        {"one tab, multiple", multi, 1, 8, 100, 30, 9, 830, 170},
        {"two tabs of 128 channels", multi, 2, 16, 37, 25, 128, 617, 345},
    };
    // The toggle column is as wide as a cell is high. In the last case 16 * 37 + 25 = 617 wide,
    // and 128 cells make eight rows, so 120 + 8 * 25 + 25 = 345 high.
    for (sSizeCase const& c : cases) {
        QObject result;
        cPicker builder(1, c.mode, "Pick", &result);
        for (int t = 0; t < c.tabs; ++t) {
            builder.AddTab(QString::number(t), c.columns, c.itemWidth, c.itemHeight);
            for (int i = 0; i < c.cells; ++i)
                builder.AddCell("x", false, true, false, i, 0);
        }
        tPicker picker(builder.Finish());
        EXPECT_EQ(picker->width(), c.width) << c.what;
        EXPECT_EQ(picker->height(), c.height) << c.what;
    }
}

TEST(GridSelectionPicker, RefusesWhatWouldBreakThePopup)
{
    cLogCapture log;
    QObject result;
    // The mode is a plain int, so a value outside the known modes can get in. It is logged and the
    // picker falls back to single selection.
    cPicker builder(3, 9, "Pick", &result);
    EXPECT_EQ(log.ErrorCount("Invalid grid selection mode 9"), 1);
    EXPECT_TRUE(builder.Picker()->isSingleSelectionMode());
    // Without a tab there is no grid to hold the cell, so the call logs an error and returns null.
    // Callers that use the returned cell must allow for that.
    EXPECT_EQ(builder.AddCell("early", false, true, false, 0, 0), nullptr);
    EXPECT_EQ(log.ErrorCount("cell added before its tab"), 1);
    // A picker never has a grid of no columns.
    cGridSelectionBackend* grid = builder.AddTab("Tab", 0, 100, 30);
    EXPECT_EQ(log.ErrorCount("with 0 columns"), 1);
    // Zero columns are raised to one, which keeps the row count computable: the two cells added
    // below then make two rows.
    EXPECT_EQ(grid->columns(), 1);
    builder.AddCell("a", false, true, false, 0, 0);
    builder.AddCell("b", false, true, false, 1, 0);
    tPicker picker(builder.Finish());
    EXPECT_EQ(grid->rows(), 2);

    // The popup opens on the initial tab, which must be one of the tabs.
    struct sTabCase {
        int initialTab, tabs, opened, errors;
    };
    // Each case gives the requested tab, the number of tabs, the tab opened and the errors logged.
    // Asking for 3 of three tabs opens the last, 2, and -1 opens 0, each with one error. With no
    // tabs there is nothing to clamp to, so 4 stays as it is and nothing is logged.
    sTabCase const tabCases[] = {{0, 1, 0, 0}, {2, 3, 2, 0}, {3, 3, 2, 1}, {-1, 2, 0, 1}, {4, 0, 4, 0}};
    for (sTabCase const& c : tabCases) {
        // The capture is shared by the whole test, so errors from earlier cases would otherwise be
        // counted again.
        log.Clear();
        cPicker::sOptions options;
        options.initialTab = c.initialTab;
        cPicker tabbed(3, 0, "Pick", &result, options);
        for (int t = 0; t < c.tabs; ++t)
            tabbed.AddTab(QString::number(t), 2, 100, 30);
        tPicker done(tabbed.Finish());
        EXPECT_EQ(done->initialTab(), c.opened) << c.initialTab << " of " << c.tabs;
        EXPECT_EQ(log.ErrorCount("initial tab"), c.errors) << c.initialTab << " of " << c.tabs;
    }
}

// Covers a builder dropped before Finish. A QPointer turns null when its object is destroyed, so
// the grid and the cell can be checked after the builder's scope has ended.
TEST(GridSelectionPicker, AnUnfinishedPickerIsDeletedWithItsTabs)
{
    QObject result;
    QPointer<cGridSelectionBackend> grid;
    QPointer<cGridSelectionBackendItem> cell;
    {
        cPicker builder(1, 0, "Pick", &result);
        grid = builder.AddTab("Tab", 4, 100, 30);
        // This cell is still waiting for its tab to be completed, so it has to be freed even
        // though it has not reached the grid's model.
        cell = builder.AddCell("a", false, true, false, 0, 0);
    }
    EXPECT_TRUE(grid.isNull());
    EXPECT_TRUE(cell.isNull());
}

TEST(GridSelectionPicker, ChannelGridsKeepEveryChannelInItsPlace)
{
    // Eight inputs: 0 mono, 2/3 a pair, 4/5 a pair, the rest mono. The pairs' right halves
    // are empty invisible cells, so cell k is channel k and column k % 4 in four columns.
    QObject result;
    cPicker builder(2, cGridSelectionTabsBackend::CHANGED_ONLY_SINGLE_PARAM, "Pick", &result);
    builder.AddTab("Inputs", 4, 100, 30);
    QStringList const names = {"Lectern", "Radio", "Bar", "Bar", "Stage", "Stage", "Aux", "Spare"};
    QColor const colours[] = {Qt::red, Qt::green, Qt::blue, Qt::blue, Qt::yellow, Qt::yellow, QColor(), Qt::cyan};
    for (int k = 0; k < 8; ++k) {
        cPicker::sChannel channel;
        channel.index = k;
        channel.name = names[k];
        channel.colour = colours[k];
        channel.stereoLeft = k == 2 || k == 4;
        channel.stereoRight = k == 3 || k == 5;
        // Channel 3 is passed in as selected, like its left half. The right half's cell must still
        // come out unselected, so that a pair counts once, through channel 2.
        channel.selected = k == 2 || k == 3 || k == 7;
        channel.dimmed = k == 6;
        channel.param1 = k;
        builder.AddChannelCell(channel);
    }
    tPicker picker(builder.Finish());
    cGridSelectionBackend const& grid = *picker->grids()->at(0);
    EXPECT_EQ(Texts(grid), (QStringList{"1: Lectern", "2: Radio", "3/4: Bar", "", "5/6: Stage", "", "7: Aux",
                                        "8: Spare"}));
    for (int k = 0; k < 8; ++k) {
        cGridSelectionBackendItem const* cell = grid.items()->at(k);
        bool const right = k == 3 || k == 5;
        // Right halves keep their own parameter even though they are invisible, so looking a cell
        // up by channel index stays valid across pairs.
        EXPECT_EQ(cell->param1(), k);
        EXPECT_EQ(cell->visible(), !right) << k;
        EXPECT_EQ(cell->selectable(), !right) << k;
        EXPECT_EQ(cell->selected(), k == 2 || k == 7) << k;
        // Channel 6 has an invalid QColor, which means no border. Right halves get none either,
        // although channels 3 and 5 are given valid colours.
        EXPECT_EQ(cell->hasBorderColour(), !right && colours[k].isValid()) << k;
        if (cell->hasBorderColour())
            EXPECT_EQ(cell->borderColour(), colours[k]) << k;
        EXPECT_EQ(cell->dimmedText(), k == 6) << k;
    }
    // Indices count from 0 and labels from 1, so the pair starting at index 62 reads 63/64. An
    // empty name still keeps the number and colon.
    EXPECT_EQ(cGridSelectionPicker::ChannelLabel(62, "Last", true), "63/64: Last");
    EXPECT_EQ(cGridSelectionPicker::ChannelLabel(0, "", false), "1: ");
}

TEST(GridSelectionPicker, LiveStateAsksThePopupToRefreshUntilThePickerGoes)
{
    QObject result;
    QObject status;
    status.setObjectName("status");
    cPicker builder(1, 0, "Pick", &result);
    EXPECT_TRUE(builder.RefreshOn(&status, SIGNAL(objectNameChanged(QString))));
    // RefreshOn reports whether the connection was made, and a null sender gives false.
    EXPECT_FALSE(builder.RefreshOn(nullptr, SIGNAL(objectNameChanged(QString))));
    // A raw pointer is kept because the test deletes the picker itself while the builder is still
    // in scope. That works because Finish has already given up ownership.
    auto* picker = builder.Finish();
    QSignalSpy refreshes(picker, &cGridSelectionTabsBackend::updateGridItems);
    status.setObjectName("changed");
    EXPECT_EQ(refreshes.count(), 1);
    delete picker;
    status.setObjectName("after");   // the connection went with the picker
}

// ---- reading what the popup reports

struct sReadCase {
    char const* what;
    QList<int> params;
    QList<bool> states;
    int perEntry;
    bool changed;   // gridItemsChanged (else gridItemsChosen)
    bool ok;
    QList<cPicker::sChoice> choices;
};

// With two parameters per entry, {3, 103, 7, 107} reads as the pairs 3/103 and 7/107. With one,
// param2 becomes -1. Chosen entries carry no states and are read as true.
TEST(GridSelectionPicker, ReportsAreCheckedBeforeABackendActsOnThem)
{
    using C = cPicker::sChoice;
    sReadCase const cases[] = {
        {"chosen, one parameter", {3, 7}, {}, 1, false, true, {C{3, -1, true}, C{7, -1, true}}},
        {"chosen, two parameters", {3, 103, 7, 107}, {}, 2, false, true, {C{3, 103, true}, C{7, 107, true}}},
        {"chosen, nothing", {}, {}, 1, false, true, {}},
        {"chosen, half an entry", {3, 103, 7}, {}, 2, false, false, {}},
        {"changed, one parameter", {2, 4}, {false, true}, 1, true, true, {C{2, -1, false}, C{4, -1, true}}},
        {"changed, two parameters", {50, 150, 2, 102}, {false, true}, 2, true, true,
         {C{50, 150, false}, C{2, 102, true}}},
        {"changed, nothing changed", {}, {}, 2, true, true, {}},
        {"changed, params shorter than states", {2}, {false, true}, 1, true, false, {}},
        {"changed, params longer than states", {2, 4, 6}, {false, true}, 1, true, false, {}},
        {"changed, pairs shorter than states", {2, 102, 4}, {false, true}, 2, true, false, {}},
        {"changed, states without params", {}, {true}, 1, true, false, {}},
        {"three parameters per entry", {1, 2, 3}, {true}, 3, true, false, {}},
    };
    for (sReadCase const& c : cases) {
        cLogCapture log;
        // The list starts with a leftover entry, so a reader that appends, or that leaves the old
        // content behind when it refuses a report, fails the comparison.
        QList<cPicker::sChoice> out{C{9, 9, false}};
        bool const ok = c.changed ? cPicker::ReadChanged(c.params, c.states, c.perEntry, out)
                                  : cPicker::ReadChosen(c.params, c.perEntry, out);
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(out, c.choices) << c.what;
        // A refused report logs exactly one error and an accepted one logs none, including an
        // empty report.
        EXPECT_EQ(log.Errors().size(), c.ok ? 0 : 1) << c.what;
    }
}

// CellOf returns its argument only when it really is a cell. Null, the picker and a grid each give
// null, so callers must test the result before using it.
TEST(GridSelectionPicker, OnlyPickerCellsAreRefreshed)
{
    QObject result;
    cPicker builder(1, 0, "Pick", &result);
    builder.AddTab("Tab", 2, 100, 30);
    cGridSelectionBackendItem* cell = builder.AddCell("a", false, true, false, 0, 0);
    tPicker picker(builder.Finish());
    EXPECT_EQ(cPicker::CellOf(cell), cell);
    EXPECT_EQ(cPicker::CellOf(nullptr), nullptr);
    EXPECT_EQ(cPicker::CellOf(picker.get()), nullptr);
    EXPECT_EQ(cPicker::CellOf(picker->grids()->at(0)), nullptr);
}

}   // namespace

}  // namespace test_grid_selection_picker
