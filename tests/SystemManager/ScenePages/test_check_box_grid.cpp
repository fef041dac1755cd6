// The check-box grid machinery on small trees: cell layout and leaf maps, the three-state
// roll-up of group cells (deferred while leaves load), folding groups on both axes, reading
// leaves that do not exist, and the combined "All Items" status over several grids.
#include "LogCapture.h"

#include "SystemManager/ScenePages/CheckBoxGrid.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <memory>
#include <random>

#include <gtest/gtest.h>

namespace test_check_box_grid {

namespace
{
using tNode = cCheckBoxGridAxisNode;
constexpr int CHECKED = cCheckBoxGridCell::CHECKED;
constexpr int UNCHECKED = cCheckBoxGridCell::UNCHECKED;
constexpr int PARTIAL = cCheckBoxGridCell::PARTIAL;

tNode* Group(QString const& label, QList<tNode*> children, bool open = false)
{
    return new tNode(label, children, open);
}

// x: "All" -> a(10), b(11), c(12); y: "Rows" -> r0(0), r1(1).
std::unique_ptr<cSafesFilterBackend> FlatGrid()
{
    return std::make_unique<cSafesFilterBackend>(
        nullptr, QStringLiteral("Flat"),
        Group(QStringLiteral("All"), {new tNode("a", 10), new tNode("b", 11), new tNode("c", 12)}, true),
        Group(QStringLiteral("Rows"), {new tNode("r0", 0), new tNode("r1", 1)}, true));
}

// x: "All" -> "G1" -> (x0, x1), "G2" -> ("G3" -> (x2), x3); y: "Y" -> "H" -> (y0, y1), y2.
// Pre-order x: All 0, G1 1, x0 2, x1 3, G2 4, G3 5, x2 6, x3 7; y: Y 0, H 1, y0 2, y1 3, y2 4.
std::unique_ptr<cSafesFilterBackend> NestedGrid()
{
    tNode* g3 = Group("G3", {new tNode("x2", 2)});
    tNode* x = Group("All", {Group("G1", {new tNode("x0", 0), new tNode("x1", 1)}), Group("G2", {g3, new tNode("x3", 3)})}, true);
    tNode* y = Group("Y", {Group("H", {new tNode("y0", 0), new tNode("y1", 1)}), new tNode("y2", 2)}, true);
    return std::make_unique<cSafesFilterBackend>(nullptr, QStringLiteral("Nested"), x, y);
}

QList<int> Statuses(cSafesFilterBackend const& grid)
{
    QList<int> statuses;
    for (int y = 0; y < grid.YCount(); ++y)
        for (int x = 0; x < grid.XCount(); ++x)
            statuses << grid.CellAt(x, y)->cellStatus();
    return statuses;
}

QStringList VisibleLabels(QQmlObjectListModelBase* axis)
{
    QStringList labels;
    for (int i = 0; i < axis->count(); ++i)
        if (auto* node = qobject_cast<tNode*>(axis->get(i)); node->visible())
            labels << node->label();
    return labels;
}
} // namespace

TEST(CheckBoxGridTest, CellsLieRowByRowOverBothFlattenedAxesAndLeavesAreFoundByTheirOwnIndices)
{
    auto grid = FlatGrid();
    ASSERT_EQ(grid->XCount(), 4);
    ASSERT_EQ(grid->YCount(), 3);
    EXPECT_EQ(grid->cells()->count(), 12);
    EXPECT_EQ(grid->rootCell(), grid->cells()->get(0));
    auto* last = qobject_cast<cCheckBoxGridCell*>(grid->cells()->get(11));
    EXPECT_EQ(last->x(), 3);
    EXPECT_EQ(last->y(), 2);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(qobject_cast<cCheckBoxGridCell*>(grid->cells()->get(i))->cellStatus(), UNCHECKED);

    // Leaf c (index 12) of row r1 is the cell at x 3, y 2.
    grid->SetLeafState(12, 1, true);
    EXPECT_EQ(last->cellStatus(), CHECKED);
    EXPECT_TRUE(grid->GetLeafState(12, 1));
    EXPECT_FALSE(grid->GetLeafState(10, 1));
    EXPECT_EQ(grid->XNode(0)->depth(), 0);
    EXPECT_EQ(grid->XNode(3)->depth(), 1);
    EXPECT_EQ(grid->XNode(3)->LeafPositions(), QList<int>{3});
    EXPECT_EQ(grid->XNode(0)->LeafPositions(), (QList<int>{1, 2, 3}));
}

TEST(CheckBoxGridTest, GroupCellsRollUpOnlyOnceLoadingIsDoneAndThenAfterEveryChange)
{
    auto grid = NestedGrid();
    QSignalSpy rootChanges(grid.get(), &cSafesFilterBackend::rootCellStatusChanged);
    grid->SetLeafState(0, 0, true);   // x0, y0
    EXPECT_EQ(grid->CellAt(0, 0)->cellStatus(), UNCHECKED) << "loading is not done";
    EXPECT_EQ(rootChanges.count(), 0);

    grid->LeafInitCompleted();
    EXPECT_EQ(rootChanges.count(), 1);
    // Every group cell that covers (x0, y0) with other leaves is partial; those that cover no
    // checked leaf stay unchecked.
    EXPECT_EQ(grid->CellAt(0, 0)->cellStatus(), PARTIAL);   // All x Y
    EXPECT_EQ(grid->CellAt(1, 1)->cellStatus(), PARTIAL);   // G1 x H
    EXPECT_EQ(grid->CellAt(2, 1)->cellStatus(), PARTIAL);   // x0 x H
    EXPECT_EQ(grid->CellAt(1, 2)->cellStatus(), PARTIAL);   // G1 x y0
    EXPECT_EQ(grid->CellAt(4, 0)->cellStatus(), UNCHECKED); // G2 x Y
    EXPECT_EQ(grid->CellAt(0, 4)->cellStatus(), UNCHECKED); // All x y2
    EXPECT_EQ(grid->CellAt(1, 4)->cellStatus(), UNCHECKED); // G1 x y2

    // The remaining leaves: everything checked.
    for (int x : {0, 1, 2, 3})
        for (int y : {0, 1, 2})
            grid->SetLeafState(x, y, true);
    for (int status : Statuses(*grid))
        EXPECT_EQ(status, CHECKED);
    EXPECT_GT(rootChanges.count(), 1);
}

TEST(CheckBoxGridTest, TheRollUpFromChildrenGivesWhatScanningEveryLeafGives)
{
    std::mt19937 random(7);
    for (int trial = 0; trial < 50; ++trial) {
        auto grid = NestedGrid();
        grid->LeafInitCompleted();
        for (int x : {0, 1, 2, 3})
            for (int y : {0, 1, 2})
                if (random() % 3 == 0)
                    grid->SetLeafState(x, y, true);
        QList<int> const rolledUp = Statuses(*grid);
        for (int x = 0; x < grid->XCount(); ++x)
            for (int y = 0; y < grid->YCount(); ++y)
                grid->RecalculateNonLeafStatusAt(x, y);
        EXPECT_EQ(Statuses(*grid), rolledUp) << trial;
    }
}

TEST(CheckBoxGridTest, ClickingAPartialGroupChecksEveryLeafBeneathAndClickingAgainUnchecksThem)
{
    auto grid = NestedGrid();
    grid->LeafInitCompleted();
    grid->SetLeafState(1, 1, true);   // x1, y1: inside G1 x H
    cCheckBoxGridCell* g1h = grid->CellAt(1, 1);
    ASSERT_EQ(g1h->cellStatus(), PARTIAL);
    g1h->clicked();
    for (int x : {0, 1})
        for (int y : {0, 1})
            EXPECT_TRUE(grid->GetLeafState(x, y)) << x << "," << y;
    EXPECT_FALSE(grid->GetLeafState(2, 0));
    EXPECT_FALSE(grid->GetLeafState(0, 2));
    EXPECT_EQ(g1h->cellStatus(), CHECKED);
    EXPECT_EQ(grid->rootCell()->cellStatus(), PARTIAL);
    g1h->clicked();
    for (int status : Statuses(*grid))
        EXPECT_EQ(status, UNCHECKED);

    // The root cell sets the whole grid; a leaf cell only itself.
    grid->rootCell()->clicked();
    for (int status : Statuses(*grid))
        EXPECT_EQ(status, CHECKED);
    grid->CellAt(6, 4)->clicked();   // x2, y2
    EXPECT_FALSE(grid->GetLeafState(2, 2));
    EXPECT_EQ(grid->CellAt(5, 4)->cellStatus(), UNCHECKED);   // G3 x y2 covers only that leaf
    EXPECT_EQ(grid->CellAt(4, 4)->cellStatus(), PARTIAL);     // G2 x y2
}

TEST(CheckBoxGridTest, FoldingAGroupHidesItsDescendantsAndTheirCellsButNotItself)
{
    auto grid = NestedGrid();
    // Roots open, groups below shut.
    EXPECT_EQ(VisibleLabels(grid->xAxisNodes()), (QStringList{"All", "G1", "G2"}));
    EXPECT_EQ(VisibleLabels(grid->yAxisNodes()), (QStringList{"Y", "H", "y2"}));
    EXPECT_EQ(grid->xAxisNodesTotalVisible(), 3);
    EXPECT_EQ(grid->cells()->count(), 9);

    QSignalSpy cellsChanged(grid.get(), &cSafesFilterBackend::cellsChanged);
    grid->XNode(4)->clicked();   // open G2
    EXPECT_EQ(VisibleLabels(grid->xAxisNodes()), (QStringList{"All", "G1", "G2", "G3", "x3"}));
    EXPECT_EQ(grid->cells()->count(), 15);
    EXPECT_EQ(cellsChanged.count(), 1);
    grid->toggleOpenX(5);   // open G3
    EXPECT_EQ(VisibleLabels(grid->xAxisNodes()), (QStringList{"All", "G1", "G2", "G3", "x2", "x3"}));
    grid->XNode(4)->clicked();   // shut G2: G3 stays open but hidden
    EXPECT_EQ(VisibleLabels(grid->xAxisNodes()), (QStringList{"All", "G1", "G2"}));
    EXPECT_TRUE(grid->XNode(5)->childrenVisible());
    EXPECT_FALSE(grid->CellAt(6, 0)->visible());
    grid->XNode(4)->clicked();   // open again: G3's own state shows x2 again
    EXPECT_EQ(VisibleLabels(grid->xAxisNodes()), (QStringList{"All", "G1", "G2", "G3", "x2", "x3"}));

    grid->YNode(0)->clicked();   // shut the y root: only it stays
    EXPECT_EQ(VisibleLabels(grid->yAxisNodes()), QStringList{"Y"});
    EXPECT_EQ(grid->yAxisNodesTotalVisible(), 1);
    EXPECT_EQ(grid->cells()->count(), 6);
    // The visible cells keep cell order.
    auto* first = qobject_cast<cCheckBoxGridCell*>(grid->cells()->get(0));
    auto* lastShown = qobject_cast<cCheckBoxGridCell*>(grid->cells()->get(5));
    EXPECT_EQ(first, grid->rootCell());
    EXPECT_EQ(lastShown, grid->CellAt(7, 0));

    // A leaf's click does nothing; toggles outside the axis do nothing.
    grid->XNode(2)->clicked();
    EXPECT_FALSE(grid->XNode(2)->childrenVisible());
    grid->toggleOpenX(99);
    grid->toggleOpenY(-1);
    grid->setStatusAt(8, 0, true);
    grid->setStatusAt(0, 5, true);
    for (int status : Statuses(*grid))
        EXPECT_EQ(status, UNCHECKED);
}

TEST(CheckBoxGridTest, LeavesThatNoNodeCarriesReadAsUncheckedAndIndicesOutsideTheMapsAreReported)
{
    cLogCapture log;
    // Leaf index 1 is carried by no node; the map ends at 2.
    cSafesFilterBackend grid(nullptr, "Gaps", Group("All", {new tNode("a", 0), new tNode("c", 2)}, true), new tNode("row", 0));
    grid.SetLeafState(1, 0, true);
    grid.SetLeafState(3, 0, true);
    grid.SetLeafState(0, 7, true);
    for (int status : Statuses(grid))
        EXPECT_EQ(status, UNCHECKED);
    EXPECT_TRUE(log.Errors().isEmpty()) << "setting is silent";

    EXPECT_FALSE(grid.GetLeafState(1, 0));
    EXPECT_TRUE(log.Errors().isEmpty()) << "an index inside the map without a node is not reported";
    EXPECT_FALSE(grid.GetLeafState(3, 0));
    EXPECT_EQ(log.ErrorCount("GetLeafState error, XLeafIndex 3(3) YLeafIndex 0(1)"), 1) << log.Errors().join('\n').toStdString();
    EXPECT_FALSE(grid.GetLeafState(0, -1));
    EXPECT_EQ(log.ErrorCount("GetLeafState error, XLeafIndex 0(3) YLeafIndex -1(1)"), 1);
}

TEST(CheckBoxGridTest, AllItemsRollsUpTheRootCellsAndItsClickChecksOrUnchecksEveryGrid)
{
    {
        cCombinedSafesFiltersBackend none({}, nullptr);
        EXPECT_EQ(none.statusAll(), CHECKED);
    }
    QObject page;
    QList<cSafesFilterBackend*> grids;
    for (int g = 0; g < 3; ++g) {
        auto* grid = new cSafesFilterBackend(&page, QString("G%1").arg(g), Group("All", {new tNode("a", 0), new tNode("b", 1)}, true),
                                             new tNode("row", 0));
        grid->LeafInitCompleted();
        grids << grid;
    }
    auto* set = new cCombinedSafesFiltersBackend(grids, &page);
    QSignalSpy changes(set, &cCombinedSafesFiltersBackend::statusAllChanged);
    EXPECT_EQ(set->statusAll(), UNCHECKED);

    struct sCase {
        char const* what;
        std::function<void()> act;
        int expected;
    };
    sCase const cases[] = {
        {"one root checked, the others unchecked", [&] { grids[0]->rootCell()->clicked(); }, PARTIAL},
        {"every root checked", [&] { grids[1]->rootCell()->clicked(); grids[2]->rootCell()->clicked(); }, CHECKED},
        {"one root partial", [&] { grids[2]->SetLeafState(1, 0, false); }, PARTIAL},
        {"All Items from mixed checks everything", [&] { set->statusAllClick(); }, CHECKED},
        {"All Items from all checked unchecks everything", [&] { set->statusAllClick(); }, UNCHECKED},
        {"All Items from all unchecked checks everything", [&] { set->statusAllClick(); }, CHECKED},
    };
    for (sCase const& c : cases) {
        int const before = changes.count();
        c.act();
        EXPECT_EQ(set->statusAll(), c.expected) << c.what;
        EXPECT_GT(changes.count(), before) << c.what;
    }
    for (cSafesFilterBackend* grid : grids)
        for (int status : Statuses(*grid))
            EXPECT_EQ(status, CHECKED);

    // Releasing the set releases its grids, through the event loop.
    QPointer<cSafesFilterBackend> kept(grids[0]);
    delete set;
    EXPECT_FALSE(kept.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(kept.isNull());
}

TEST(CheckBoxGridTest, ASetWhoseGridsGoFirstWithTheirParentDropsThem)
{
    auto page = std::make_unique<QObject>();
    auto* grid = new cSafesFilterBackend(page.get(), "Only", new tNode("a", 0), new tNode("row", 0));
    QPointer<cCombinedSafesFiltersBackend> set(new cCombinedSafesFiltersBackend({grid}, page.get()));
    delete grid;
    EXPECT_EQ(set->safesFiltersBackends()->count(), 0);
    EXPECT_EQ(set->statusAll(), CHECKED);
    page.reset();
    EXPECT_TRUE(set.isNull());

    // A page backend that goes with its grids and set: the grids, made first, go first, and
    // the set must not touch them.
    page = std::make_unique<QObject>();
    QPointer<cSafesFilterBackend> first(new cSafesFilterBackend(page.get(), "First", new tNode("a", 0), new tNode("row", 0)));
    set = new cCombinedSafesFiltersBackend({first.data()}, page.get());
    page.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(set.isNull());
}

} // namespace test_check_box_grid
