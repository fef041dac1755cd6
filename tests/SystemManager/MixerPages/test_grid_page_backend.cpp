// The grid pages' common ground over a small grid of switches: axis items and cells as a
// rebuild makes them, the cell colours, the checks on what the control asks, the line and box
// rule, and the coalescing of refreshes while the grid shows (counted rebuilds, the timer's
// slot run by hand). The axis items' availability follows the channel status of a real
// system manager connected to an offline unit in this process.
#include "ConnectedUnitFixture.h"
#include "PortBCardReports.h"
#include "LogCapture.h"

#include "SystemManager/MixerPages/GridPageBackend.h"
#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/SystemManagerRegistration.h"
#include "TWNet/Core/SystemBuilder.h"

#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>
#include <climits>

namespace test_grid_page_backend {

namespace
{

// Rows are sources, columns destinations; a cell is on when its switch is. Clicking toggles.
class cSwitchGrid : public cGridPageBackend
{
public:
    // Every switch starts off and nothing is built yet: the axes and cells appear only once the
    // grid is shown or rebuilt.
    cSwitchGrid(cSystemManager& systemManager, int rows, int columns)
        : cGridPageBackend(systemManager), mRows(rows), mColumns(columns), mOn(rows * columns, false)
    {
    }
    bool shiftBoxPermitted() const override { return mBoxes; }
    bool showText() const override { return true; }

    // Changes the switch alone, not a cell already built, so a test calls it before showing the
    // grid. There is no range check here; row and column must lie inside the grid.
    void Set(int row, int column, bool on) { mOn[row * mColumns + column] = on; }
    bool On(int row, int column) const { return mOn[row * mColumns + column]; }
    void RebuildNow() { Rebuild(); }
    void ForgetPendingRefresh() { ClearRefreshPending(); }
    // Runs the slot by its name, at once and in this thread, so a test need not wait for the
    // timer. The name is looked up at run time: renaming the slot would still compile, but the
    // call would then do nothing.
    void FireRefreshTimer() { QMetaObject::invokeMethod(this, "TimerSlotRefreshCurrentMode"); }
    // Found by object name, so this is null if the base class names its timer differently. The
    // test that uses it checks for that first.
    QTimer* RefreshTimer() const { return findChild<QTimer*>("refreshTimer"); }

    // mBuilds counts runs of BuildCurrentMode, so a refused rebuild leaves it alone. mSwitched
    // counts calls of SetCellValue, including the one each accepted click makes.
    int mBuilds = 0;
    int mClicks = 0;
    int mSwitched = 0;
    bool mBoxes = false;
    // Cells only where a switch is on, as a grid of one moving cell per patch point has.
    bool mSparse = false;
    // Makes BuildCurrentMode ask for another rebuild from inside itself, to exercise the grid's
    // guard against nesting.
    bool mRebuildWhileBuilding = false;
    // The label of row 0 only. It is empty unless set, which exercises the fallback to a number.
    QString mLeftLabel;

protected:
    // Reads the switches afresh each time, so whatever changes mOn must do so before asking for a
    // rebuild.
    void BuildCurrentMode() override
    {
        ++mBuilds;
        // A nested build would arrive here and ask again without end; only the refusal in Rebuild
        // stops it.
        if (mRebuildWhileBuilding)
            Rebuild();
        // Row 1 alone is flagged as having a colour. The others are passed red as well, but must
        // not show it.
        for (int r = 0; r < mRows; ++r)
            AddLeftAxisItem(r, r == 0 ? mLeftLabel : QString("Src %1").arg(r + 1), "name", r == 1, Qt::red, "x");
        // Top items get indexes from 100 and no label, so a column's place and its item's index
        // differ: place 2 has index 102 and shows "103".
        for (int c = 0; c < mColumns; ++c)
            AddTopAxisItem(100 + c, QString(), "dest");
        for (int r = 0; r < mRows; ++r)
            for (int c = 0; c < mColumns; ++c)
                if (!mSparse || On(r, c))
                    AddCell(r, c, On(r, c), QString("%1.%2").arg(r).arg(c));
    }
    // Goes through SetCellValue, so one click raises both mClicks and mSwitched. The false it
    // returns is what clicked() hands back to its caller.
    bool CellClicked(int row, int column) override
    {
        ++mClicks;
        SetCellValue(row, column, !On(row, column));
        return false;
    }
    // Sets the switch first, then brings the display into line. In a sparse grid the cell itself
    // must appear or vanish, so everything is rebuilt and cell pointers taken earlier are no
    // longer the grid's; otherwise the existing cell is recoloured in place.
    void SetCellValue(int row, int column, bool on) override
    {
        ++mSwitched;
        Set(row, column, on);
        if (mSparse)
            Rebuild();
        else if (cIOGridCellBackend* cell = CellAt(row, column))
            SetCellState(*cell, on);
    }

private:
    int const mRows;
    int const mColumns;
    // Held row by row: cell (row, column) is at row * mColumns + column, so with 4 columns (1, 2)
    // is entry 6.
    QVector<bool> mOn;
};

class cGridPageTest : public cAppCoreFixture
{
protected:
    bool WithDiscovery() const override { return false; }
};

// Follows one grid from empty through its first showing to a second rebuild, checking the signal
// order, what the items carry and how long the replaced ones live.
TEST_F(cGridPageTest, ShowingRebuildsAxisItemsAndCellsWithCellsChangedLast)
{
    cSwitchGrid grid(SM(), 3, 4);
    grid.Set(1, 2, true);
    EXPECT_EQ(grid.mBuilds, 0);
    EXPECT_EQ(grid.Rows(), 0);
    QStringList order;
    QObject::connect(&grid, &cGridPageBackend::leftAxisChanged, [&] { order << "left"; });
    QObject::connect(&grid, &cGridPageBackend::topAxisChanged, [&] { order << "top"; });
    QObject::connect(&grid, &cGridPageBackend::cellsChanged, [&] { order << "cells"; });
    QObject::connect(&grid, &cGridPageBackend::showingChanged, [&] { order << "showing"; });

    grid.setShowing(true);
    EXPECT_EQ(grid.mBuilds, 1);
    // Both axes are announced before the cells, so whoever reacts to cellsChanged finds the rows
    // and columns already in place. showingChanged comes after the whole rebuild.
    EXPECT_EQ(order, (QStringList{"left", "top", "cells", "showing"}));
    ASSERT_EQ(grid.Rows(), 3);
    ASSERT_EQ(grid.Columns(), 4);
    ASSERT_EQ(grid.cells().size(), 12);
    EXPECT_TRUE(grid.showing());
    EXPECT_TRUE(grid.property("showText").toBool());
    EXPECT_FALSE(grid.property("allowControls").toBool());

    cIOGridLeftAxisItemBackend const* row1 = grid.LeftAxis()->at(1);
    EXPECT_EQ(row1->parent(), grid.LeftAxis());
    EXPECT_EQ(row1->index(), 1);
    EXPECT_EQ(row1->label(), "Src 2");
    EXPECT_EQ(row1->name(), "name");
    EXPECT_EQ(row1->extraText(), "x");
    EXPECT_TRUE(row1->hasColour());
    EXPECT_EQ(row1->colour(), QColor(Qt::red));
    // Row 0 was built with red but without the colour flag, so its colour stays invalid.
    EXPECT_FALSE(grid.LeftAxis()->at(0)->colour().isValid());
    // An empty label shows the index + 1.
    EXPECT_EQ(grid.LeftAxis()->at(0)->label(), "1");
    EXPECT_EQ(grid.TopAxis()->at(2)->label(), "103");

    EXPECT_TRUE(grid.valueAt(1, 2));
    EXPECT_FALSE(grid.valueAt(2, 1));
    EXPECT_EQ(grid.textAt(2, 3), "2.3");
    cIOGridCellBackend const* cell = grid.CellAt(1, 2);
    ASSERT_NE(cell, nullptr);
    // Cells belong to the grid itself, while axis items belong to their axis.
    EXPECT_EQ(cell->parent(), &grid);
    EXPECT_TRUE(cell->displayed());
    EXPECT_EQ(cell->muteSwitchDriver(), nullptr);
    EXPECT_EQ(cell->faderDriver(), nullptr);

    // A rebuild hands the old items to deleteLater: they live until the event loop runs.
    QPointer<QObject> oldCell = grid.CellAt(0, 0);
    // A QPointer turns null when its object is destroyed, which lets the test see exactly when the
    // old items go.
    QPointer<QObject> oldRow = grid.LeftAxis()->at(0);
    grid.RebuildNow();
    EXPECT_FALSE(oldCell.isNull());
    EXPECT_FALSE(oldRow.isNull());
    EXPECT_FALSE(grid.cells().contains(oldCell.data()));
    // Deferred deletes are not handled by a plain sendPostedEvents in a test without a running
    // event loop; naming the event type forces them through here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldCell.isNull());
    EXPECT_TRUE(oldRow.isNull());
    EXPECT_EQ(grid.cells().size(), 12);
}

// The inner request is logged and dropped while the outer build carries on: one build, one
// cellsChanged and 4 cells rather than 8.
TEST_F(cGridPageTest, ARebuildAskedForWhileBuildingIsRefused)
{
    cSwitchGrid grid(SM(), 2, 2);
    grid.mRebuildWhileBuilding = true;
    cLogCapture log;
    QSignalSpy cells(&grid, &cGridPageBackend::cellsChanged);
    grid.setShowing(true);
    EXPECT_EQ(grid.mBuilds, 1);
    EXPECT_EQ(cells.count(), 1);
    EXPECT_EQ(grid.cells().size(), 4);
    EXPECT_EQ(log.ErrorCount("while the grid is being built"), 1);
}

TEST_F(cGridPageTest, CellColoursFollowTheStateWithTheirSignals)
{
    // A cell with no parent and no grid is enough, since SetCellState is static and works on the
    // cell alone.
    cIOGridCellBackend cell(nullptr, 2, 5);
    EXPECT_FALSE(cell.active());
    cGridPageBackend::SetCellState(cell, false);
    EXPECT_EQ(cell.colour(), QColor(0, 0, 0));
    EXPECT_EQ(cell.textColour(), QColor(221, 221, 221));
    QSignalSpy active(&cell, &cIOGridCellBackend::activeChanged);
    QSignalSpy colour(&cell, &cIOGridCellBackend::colourChanged);
    QSignalSpy textColour(&cell, &cIOGridCellBackend::textColourChanged);
    cGridPageBackend::SetCellState(cell, true);
    EXPECT_TRUE(cell.active());
    EXPECT_EQ(cell.colour(), QColor(221, 221, 221));
    EXPECT_EQ(cell.textColour(), QColor(0, 0, 0));
    EXPECT_EQ(active.count(), 1);
    EXPECT_EQ(colour.count(), 1);
    EXPECT_EQ(textColour.count(), 1);
    cGridPageBackend::SetCellState(cell, true);
    // Setting the same state again adds no signal: the sum stays at the 3 from the change before.
    EXPECT_EQ(active.count() + colour.count() + textColour.count(), 3);
    EXPECT_EQ(cell.property("colour").value<QColor>(), QColor(221, 221, 221));
    EXPECT_EQ(cell.property("row").toInt(), 2);
    EXPECT_EQ(cell.property("column").toInt(), 5);
}

TEST_F(cGridPageTest, PlacesOutsideTheGridAreRefusedAndLogged)
{
    cSwitchGrid grid(SM(), 3, 4);
    grid.setShowing(true);
    cLogCapture log;
    struct sPlace {
        int row, column;
    };
    // One place beyond each of the four sides of a 3 by 4 grid, then the extremes of int. Row 3
    // and column 4 are the first invalid ones.
    sPlace const outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 4}, {INT_MAX, INT_MIN}};
    for (sPlace const& p : outside) {
        EXPECT_FALSE(grid.clicked(p.row, p.column));
        EXPECT_FALSE(grid.valueAt(p.row, p.column));
        EXPECT_TRUE(grid.textAt(p.row, p.column).isEmpty());
    }
    EXPECT_EQ(grid.mClicks, 0);
    // Five places times three calls, each logged once.
    EXPECT_EQ(log.ErrorCount("outside the grid"), 15);

    // A line whose lists differ, or that leaves the grid, changes nothing.
    log.Clear();
    EXPECT_EQ(grid.getLineColour({0, 1}, {0}), 0);
    EXPECT_EQ(grid.shiftLineClick({0, 1}, {0}), nullptr);
    // The first two points are inside and only row 9 is not. The whole line is checked before
    // anything is switched, so mSwitched stays 0 rather than 2.
    EXPECT_EQ(grid.shiftLineClick({0, 1, 9}, {0, 1, 2}), nullptr);
    EXPECT_EQ(grid.mSwitched, 0);
    EXPECT_EQ(log.ErrorCount("a line of 2 rows and 1 columns refused"), 2);
    EXPECT_EQ(log.ErrorCount("outside the grid"), 1);

    // This grid takes no boxes.
    log.Clear();
    EXPECT_EQ(grid.getBoxColour(0, 0, 2, 2), 0);
    EXPECT_EQ(grid.shiftBoxClick(0, 0, 2, 2), nullptr);
    EXPECT_EQ(grid.mSwitched, 0);
    EXPECT_EQ(log.ErrorCount("takes no boxes"), 2);

    // A click inside reaches the grid.
    EXPECT_FALSE(grid.clicked(2, 3));
    // Still 1 after the five refused clicks above, because those never got as far as CellClicked.
    EXPECT_EQ(grid.mClicks, 1);
    EXPECT_TRUE(grid.valueAt(2, 3));
}

// One line of cells, given as matching row and column lists, with the switches on beforehand and
// what the click should do.
struct sLineCase {
    char const* what;
    QVector<int> rows, columns;
    QList<QPoint> onBefore;   // (column, row)
    // What getLineColour returns: 1 when a click would switch the line on, 0 when it would switch
    // it off or the line is empty.
    int colour;
    // Counts only the cells the click has to change; those already in the wanted state are not
    // switched again.
    int switched;
    bool allOnAfter;
};

TEST_F(cGridPageTest, LinesSwitchEveryCellOnWhenOneIsOffAndOffWhenAllAreOn)
{
    // In the second case row 0 is on at columns 0 and 2 and off at 1, so the colour is 1 and only
    // column 1 is switched. In the first all three are on, so all three go off.
    sLineCase const cases[] = {
        {"all on: all off", {0, 1, 2}, {0, 1, 2}, {{0, 0}, {1, 1}, {2, 2}}, 0, 3, false},
        {"one off: that one on", {0, 0, 0}, {0, 1, 2}, {{0, 0}, {2, 0}}, 1, 1, true},
        {"all off: all on", {2, 2}, {1, 2}, {}, 1, 2, true},
        {"empty line", {}, {}, {}, 0, 0, false},
    };
    // Each case also runs on a sparse grid, where a place without a cell must count as off and
    // each switch rebuilds the grid in the middle of the line.
    for (bool sparse : {false, true})
    for (sLineCase const& c : cases) {
        cSwitchGrid grid(SM(), 3, 4);
        grid.mSparse = sparse;
        // QPoint holds x first, so the column is x and the row is y.
        for (QPoint const& p : c.onBefore)
            grid.Set(p.y(), p.x(), true);
        grid.setShowing(true);
        EXPECT_EQ(grid.getLineColour(c.rows, c.columns), c.colour) << c.what;
        EXPECT_EQ(grid.shiftLineClick(c.rows, c.columns), nullptr) << c.what;
        EXPECT_EQ(grid.mSwitched, c.switched) << c.what;
        for (int i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(grid.On(c.rows[i], c.columns[i]), c.allOnAfter) << c.what;
            EXPECT_EQ(grid.valueAt(c.rows[i], c.columns[i]), c.allOnAfter) << c.what;
        }
        // Cells off the line keep their state.
        EXPECT_EQ(grid.On(1, 3), false) << c.what;
        // A sparse grid ends with as many cells as switches on: 2 + 1 = 3 in the second case, 0 +
        // 2 = 2 in the third. This sum holds only while each case's onBefore places lie on its
        // line.
        EXPECT_EQ(grid.cells().size(), sparse ? int(c.allOnAfter ? c.onBefore.size() + c.switched : 0) : 12)
            << c.what;
    }
}

// Hiding a cell leaves its switch on but makes valueAt false, so a full line of colour 0 turns to
// 1.
TEST_F(cGridPageTest, AHiddenCellIsNotOn)
{
    cSwitchGrid grid(SM(), 1, 2);
    grid.Set(0, 0, true);
    grid.Set(0, 1, true);
    grid.setShowing(true);
    EXPECT_EQ(grid.getLineColour({0, 0}, {0, 1}), 0);
    grid.CellAt(0, 1)->SetDisplayed(false);
    EXPECT_FALSE(grid.valueAt(0, 1));
    EXPECT_EQ(grid.getLineColour({0, 0}, {0, 1}), 1);
}

TEST_F(cGridPageTest, BoxesWhereAGridPermitsThemAreCutToTheGrid)
{
    cSwitchGrid grid(SM(), 3, 4);
    grid.mBoxes = true;
    grid.Set(1, 1, true);
    grid.setShowing(true);
    EXPECT_EQ(grid.getBoxColour(1, 1, 1, 1), 0);
    EXPECT_EQ(grid.getBoxColour(0, 0, 2, 2), 1);
    EXPECT_EQ(grid.shiftBoxClick(0, 0, 2, 2), nullptr);
    // The last two arguments are sizes, not a far corner: the box covers rows 0 to 1 and columns 0
    // to 1, four cells of which (1, 1) was already on.
    EXPECT_EQ(grid.mSwitched, 3);
    EXPECT_EQ(grid.getBoxColour(0, 0, 2, 2), 0);
    // A wild box costs no more than the grid: every cell of it switched on once.
    grid.mSwitched = 0;
    EXPECT_EQ(grid.shiftBoxClick(-5, -5, INT_MAX, INT_MAX), nullptr);
    // Of the 12 cells, the 4 from the box before are already on and are left alone.
    EXPECT_EQ(grid.mSwitched, 12 - 4);
    // INT_MIN plus INT_MAX is -1, so this box ends before the grid begins; a negative size
    // likewise covers nothing.
    EXPECT_EQ(grid.getBoxColour(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 0);
    EXPECT_EQ(grid.getBoxColour(0, 0, -3, 2), 0);
}

// Counts builds through the hidden and showing states. The slot is run by hand, so the result does
// not depend on the 50 ms passing.
TEST_F(cGridPageTest, RefreshesCoalesceWhileShowingAndNeverRunWhileHidden)
{
    cSwitchGrid grid(SM(), 2, 2);
    QTimer const* timer = grid.RefreshTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 50);

    // Hidden: ten notifications start nothing.
    for (int i = 0; i < 10; ++i)
        grid.ScheduleRefresh();
    EXPECT_FALSE(grid.RefreshPending());
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(grid.mBuilds, 0);

    grid.setShowing(true);
    EXPECT_EQ(grid.mBuilds, 1);
    // Showing: ten notifications are one pending refresh, one rebuild when the timer runs.
    for (int i = 0; i < 10; ++i)
        grid.ScheduleRefresh();
    EXPECT_TRUE(grid.RefreshPending());
    EXPECT_TRUE(timer->isActive());
    // Scheduling alone rebuilds nothing; the work waits for the timer.
    EXPECT_EQ(grid.mBuilds, 1);
    grid.FireRefreshTimer();
    EXPECT_EQ(grid.mBuilds, 2);
    EXPECT_FALSE(grid.RefreshPending());

    // Hidden again before the timer runs: the refresh is dropped; showing rebuilds anyway.
    grid.ScheduleRefresh();
    grid.setShowing(false);
    EXPECT_EQ(grid.mBuilds, 2);
    // Even if the slot runs after hiding, it must not build.
    grid.FireRefreshTimer();
    EXPECT_EQ(grid.mBuilds, 2);
    EXPECT_FALSE(grid.RefreshPending());
    grid.setShowing(true);
    EXPECT_EQ(grid.mBuilds, 3);

    // A rebuild made another way may forget the pending refresh.
    grid.ScheduleRefresh();
    grid.ForgetPendingRefresh();
    EXPECT_FALSE(grid.RefreshPending());
    EXPECT_FALSE(timer->isActive());
    // Forgetting must leave the grid able to schedule again, not stuck as if a refresh were still
    // pending.
    grid.ScheduleRefresh();
    EXPECT_TRUE(grid.RefreshPending());
}

// What GridControl asks, asked from QML: the lists of a line cross as script arrays.
TEST_F(cGridPageTest, TheControlReachesTheGridFromQml)
{
    cSwitchGrid grid(SM(), 3, 4);
    grid.Set(0, 0, true);
    grid.setShowing(true);
    RegisterMetaTypes();   // as the program does before its engine loads
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("grid", &grid);
    // Evaluates a script against the context above and fails the test with the script's text on an
    // error. A misspelt property may give undefined without an error, so the expected values
    // matter too.
    auto evaluate = [&](char const* script) {
        QQmlExpression expression(engine.rootContext(), nullptr, QString::fromLatin1(script));
        QVariant const value = expression.evaluate();
        EXPECT_FALSE(expression.hasError()) << script << ": " << expression.error().toString().toStdString();
        return value;
    };
    EXPECT_EQ(evaluate("grid.leftAxis.count").toInt(), 3);
    EXPECT_EQ(evaluate("grid.topAxis.count").toInt(), 4);
    EXPECT_EQ(evaluate("grid.cells.length").toInt(), 12);
    // With 4 columns, entry 6 is row 1, column 2, which gives 1 * 10 + 2 = 12.
    EXPECT_EQ(evaluate("grid.cells[6].row * 10 + grid.cells[6].column").toInt(), 12);
    EXPECT_EQ(evaluate("grid.leftAxis.get(2).label").toString(), "Src 3");
    EXPECT_EQ(evaluate("grid.leftAxis.get(1).extraText").toString(), "x");
    EXPECT_TRUE(evaluate("grid.topAxis.get(1).available").toBool());
    EXPECT_TRUE(evaluate("grid.showText").toBool());
    EXPECT_FALSE(evaluate("grid.allowControls").toBool());
    EXPECT_FALSE(evaluate("grid.shiftBoxPermitted()").toBool());
    EXPECT_EQ(evaluate("grid.getLineColour([0, 1, 2], [0, 1, 2])").toInt(), 1);
    // The null pointer must arrive as a script null; the strict comparison would not accept
    // undefined.
    EXPECT_TRUE(evaluate("grid.shiftLineClick([0, 1, 2], [0, 1, 2]) === null").toBool());
    EXPECT_TRUE(grid.On(1, 1) && grid.On(2, 2));
    EXPECT_EQ(evaluate("grid.getLineColour([0, 1, 2], [0, 1, 2])").toInt(), 0);
    EXPECT_TRUE(evaluate("grid.valueAt(2, 2)").toBool());
    EXPECT_EQ(evaluate("grid.textAt(2, 1)").toString(), "2.1");
    EXPECT_FALSE(evaluate("grid.clicked(2, 1)").toBool());
    EXPECT_TRUE(grid.On(2, 1));
    cLogCapture log;
    EXPECT_EQ(evaluate("grid.getLineColour([0, 1], [0])").toInt(), 0);
    EXPECT_FALSE(evaluate("grid.clicked(3, 0)").toBool());
    // One error for the lists of unequal length and one for row 3, which is outside.
    EXPECT_EQ(log.Errors().size(), 2);
    evaluate("grid.showing = false");
    EXPECT_FALSE(grid.showing());
}

// An item starts with no source and no patch. Giving it both signals audioConfigChanged once each,
// yet it stays available because there is no channel status to say otherwise.
TEST_F(cGridPageTest, WithoutAChannelStatusEveryItemIsAvailable)
{
    cSwitchGrid grid(SM(), 1, 1);
    grid.setShowing(true);
    cIOGridLeftAxisItemBackend* item = grid.LeftAxis()->at(0);
    EXPECT_EQ(item->audioSourceType(), AUDIO_SOURCE_NONE);
    EXPECT_EQ(item->audioSourceChannel(), 0);
    EXPECT_EQ(item->patchType(), 9);
    EXPECT_EQ(item->patchChannel(), -1);
    EXPECT_TRUE(item->available());
    QSignalSpy config(item, &cIOGridAxisItemBackend::audioConfigChanged);
    item->SetAudioSource(sAudioSource(AUDIO_SOURCE_IO_PORT_INPUT, 3));
    item->SetPatchInfo(cChannelMapperDiscovery::IO_PORT_OUTPUT_PATCH, 5);
    EXPECT_EQ(config.count(), 2);
    EXPECT_TRUE(item->available());
}

// ---- availability on a connected offline unit

class cGridPageOnUnitTest : public cConnectedUnitFixture<>
{
protected:
    // The base fixture goes first and the strips come after the pretended connection. A failed
    // ASSERT here ends SetUp, and the test body is then skipped.
    void SetUp() override
    {
        cConnectedUnitFixture::SetUp();
        ASSERT_TRUE(BuildUnit(nZRXUnitType::ZRX_16_DUNMOLE));
        TSM().PretendConnecting(mUnit, nZRXUnitType::ZRX_16_DUNMOLE, 16, 16, 0, 0);
        SM().CreateStripsAndBanks();
        // The unit's own report of its empty slot comes with the links.
        ASSERT_TRUE(WaitForBuilder());
    }
};

TEST_F(cGridPageOnUnitTest, HeaderShadingFollowsTheChannelStatus)
{
    cChannelStatusBackend* status = SM().ChannelStatusBackend();
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(nPortBCardReports::SlotReportsCard(SM(), 37));   // a card with all 128 channels
    cSwitchGrid grid(SM(), 3, 2);
    grid.setShowing(true);
    cIOGridLeftAxisItemBackend* source = grid.LeftAxis()->at(0);
    cIOGridLeftAxisItemBackend* neither = grid.LeftAxis()->at(1);
    cIOGridTopAxisItemBackend* output = grid.TopAxis()->at(0);
    // Channel 4 fits under the MADI limit of 64 used below and channel 70 does not, so that card
    // takes away the output and leaves the input.
    sAudioSource const portInput(AUDIO_SOURCE_IO_PORT_INPUT, 4);
    source->SetAudioSource(portInput);
    output->SetPatchInfo(cChannelMapperDiscovery::IO_PORT_OUTPUT_PATCH, 70);
    EXPECT_TRUE(source->available());
    EXPECT_TRUE(output->available());
    EXPECT_TRUE(neither->available());

    // Each change of the status re-reads the shading of the items that follow it.
    QSignalSpy sourceShading(source, &cIOGridAxisItemBackend::availableChanged);
    QSignalSpy outputShading(output, &cIOGridAxisItemBackend::availableChanged);
    QSignalSpy neitherShading(neither, &cIOGridAxisItemBackend::availableChanged);
    // A MADI card carries the first 64 channels only.
    ASSERT_TRUE(nPortBCardReports::SlotReportsCard(SM(), 42));
    EXPECT_TRUE(source->available());
    EXPECT_FALSE(output->available());
    EXPECT_GT(outputShading.count(), 0);
    // No card: the port input goes too.
    int const shadingBefore = sourceShading.count();
    ASSERT_TRUE(nPortBCardReports::SlotReportsCard(SM(), 0));
    EXPECT_FALSE(source->available());
    EXPECT_FALSE(output->available());
    // Asks only for more signals than before, not a fixed number, since one report may change the
    // status in several steps.
    EXPECT_GT(sourceShading.count(), shadingBefore);
    EXPECT_EQ(neitherShading.count(), 0) << "stands for no channel";
    EXPECT_TRUE(neither->available());
    // Other sources are unaffected.
    cIOGridLeftAxisItemBackend* other = grid.LeftAxis()->at(2);
    other->SetAudioSource(sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, 5));
    EXPECT_TRUE(other->available());
    ASSERT_TRUE(nPortBCardReports::SlotReportsCard(SM(), 37));
    EXPECT_TRUE(source->available());
    EXPECT_TRUE(output->available());
    EXPECT_TRUE(other->available());
}

// A picker whose cells depend on the hardware asks the popup to refresh when the unit's
// channel status changes (once per burst of changes), until it is gone.
TEST_F(cGridPageOnUnitTest, PickersRefreshOnTheChannelStatus)
{
    // Ties a picker to the status through the builder, compares its refreshes with the status's
    // own coalesced signal, then deletes the picker and changes the card again.
    cChannelStatusBackend* status = SM().ChannelStatusBackend();
    ASSERT_NE(status, nullptr);
    QObject result;
    cGridSelectionPicker builder(1, cGridSelectionTabsBackend::SINGLE_SELECTION, "Source", &result);
    builder.AddTab("I/O Port", 8, 100, 30);
    builder.AddCell("I/O Port Input 1", false, true, false, AUDIO_SOURCE_IO_PORT_INPUT, 0);
    ASSERT_TRUE(builder.RefreshOn(status, SIGNAL(combinedStatusChanged())));
    cGridSelectionTabsBackend* picker = builder.Finish();
    QSignalSpy refreshes(picker, &cGridSelectionTabsBackend::updateGridItems);
    QSignalSpy combined(status, &cChannelStatusBackend::combinedStatusChanged);
    // Lets changes still under way from the connection settle first, so the wait below sees the
    // refresh caused by the card reports. Both spies already exist, so their counts stay
    // comparable.
    ASSERT_TRUE(WaitFor([&] { return !status->CoalescingPending(); }));
    // The picker refreshes on the coalesced signal, not on every change.
    ASSERT_TRUE(nPortBCardReports::SlotReportsCard(SM(), 1));
    ASSERT_TRUE(nPortBCardReports::SlotReportsCard(SM(), 0));
    ASSERT_TRUE(refreshes.wait(5000));
    ASSERT_TRUE(WaitFor([&] { return !status->CoalescingPending(); }));
    EXPECT_EQ(refreshes.count(), combined.count());
    // Finish handed the picker to the test, which deletes it here. The status outlives it and must
    // signal the next card without reaching the deleted picker.
    delete picker;
    int const before = combined.count();
    ASSERT_TRUE(nPortBCardReports::SlotReportsCard(SM(), 43));
    ASSERT_TRUE(WaitFor([&] { return combined.count() > before; }));
}

}   // namespace

}  // namespace test_grid_page_backend
