import QtQuick 2.15
import QtTest 1.15
import TestRecallScope 1.0
import "qrc:/"

// The recall-scope views over real grid sets: a click on a cell or a header, folding groups
// from both header bands, click against pan (15 px), the snap back below half a cell, the
// origin corner and its control, and the area list with its boxes and "All Items".
Item {
    id: root
    width: 900
    height: 700

    TestRecallScope { id: maker }

    SafesFilter {
        id: view
        x: 0
        y: 0
        width: 600
        height: 500
    }

    CombinedSafesFilters {
        id: combined
        x: 0
        y: 0
        width: 900
        height: 700
        visible: false
    }

    TestCase {
        name: "RecallScope"
        when: windowShown

        readonly property real cell: 37
        // The centre of the visible cell at column c, row r of the view.
        function cellPoint(c, r) { return Qt.point(view.cellAreaX + cell * c + cell / 2, view.cellAreaY + cell * r + cell / 2) }

        function init() {
            combined.visible = false
            combined.combinedSafesFilters = null
            view.visible = true
        }

        function test_1_aClickSetsTheCellAndTheHoverLineNamesIt() {
            var set = maker.smallSet()
            var grid = set.safesFiltersBackends.get(0)
            view.interfaceObject = grid
            compare(view.visibleColumns, 3)
            compare(grid.cells.count, 9)
            waitForRendering(view)
            var p = cellPoint(1, 1)   // "a" x "r0"
            mouseMove(view, p.x, p.y)
            compare(view.hoveredCell, grid.cells.get(4))
            compare(findChild(view, "hoverLine").text, "r0      a")
            mouseClick(view, p.x, p.y)
            compare(grid.cells.get(4).cellStatus, 0)
            compare(grid.rootCell.cellStatus, 2)
            // What is drawn there follows.
            var table = findChild(view, "cellTable")
            tryCompare(table.contentItem.childAt(cell * 1.5, cell * 1.5), "source", Qt.resolvedUrl("qrc:/FilterChecked.png"))
            compare(table.contentItem.childAt(cell * 0.5, cell * 0.5).source.toString(), "qrc:/FilterPartial.png")
            compare(grid.cells.get(2).cellStatus, 1, "the group column G covers no checked leaf")
            // The group cell (G, H) checks its four leaves; the root stays partial.
            p = cellPoint(2, 2)
            mouseClick(view, p.x, p.y)
            compare(grid.cells.get(8).cellStatus, 0)
            compare(grid.rootCell.cellStatus, 2)
            // The root cell checks everything; again, it unchecks everything.
            p = cellPoint(0, 0)
            mouseClick(view, p.x, p.y)
            compare(grid.rootCell.cellStatus, 0)
            mouseClick(view, p.x, p.y)
            compare(grid.rootCell.cellStatus, 1)
            compare(grid.cells.get(4).cellStatus, 1)
            maker.release(set)
        }

        function test_2_headersFoldTheirGroups() {
            var set = maker.smallSet()
            var grid = set.safesFiltersBackends.get(0)
            view.interfaceObject = grid
            var g = grid.xAxisNodes.get(2)
            verify(!g.childrenVisible)
            // The expand image of column G, at the bottom of the band, raised by its depth.
            var icon = null
            var icons = []
            function collect(item) {
                for (var i = 0; i < item.children.length; ++i) {
                    var child = item.children[i]
                    if (child.objectName === "columnExpander" && child.visible)
                        icons.push(child)
                    collect(child)
                }
            }
            collect(view)
            compare(icons.length, 2, "the root All and the group G")
            icon = icons[1]
            compare(icon.source.toString(), "qrc:/Icons/Plus.svg")
            mouseClick(icon, icon.width / 2, icon.height / 2)
            verify(g.childrenVisible)
            compare(grid.xAxisNodesTotalVisible, 5)
            compare(grid.cells.count, 15)
            compare(icon.source.toString(), "qrc:/Icons/Minus.svg")
            // A click on the column's label area folds it again.
            var x = view.cellAreaX + cell * 2 + cell / 2
            mouseClick(view, x, view.hoverLineHeight + 20)
            verify(!g.childrenVisible)
            compare(grid.xAxisNodesTotalVisible, 3)
            // A row header: H opens, its rows and cells appear.
            var h = grid.yAxisNodes.get(2)
            mouseClick(view, 60, view.cellAreaY + cell * 2 + cell / 2)
            verify(h.childrenVisible)
            compare(grid.yAxisNodesTotalVisible, 5)
            // The root row header shuts everything below it but stays.
            mouseClick(view, 60, view.cellAreaY + cell / 2)
            compare(grid.yAxisNodesTotalVisible, 1)
            compare(grid.cells.count, 3)
            // A leaf header does nothing.
            mouseClick(view, view.cellAreaX + cell * 1.5, view.hoverLineHeight + 20)
            compare(grid.xAxisNodesTotalVisible, 3)
            maker.release(set)
        }

        function drag(from, dx, dy, modifiers) {
            mousePress(view, from.x, from.y, Qt.LeftButton, modifiers)
            var steps = 4
            for (var i = 1; i <= steps; ++i)
                mouseMove(view, from.x + dx * i / steps, from.y + dy * i / steps, -1, Qt.LeftButton, modifiers)
            mouseRelease(view, from.x + dx, from.y + dy, Qt.LeftButton, modifiers)
        }

        function test_3_dragsPanAndShortOnesClick() {
            var set = maker.modelSet(3, 16, false)   // ZRX-16, every cell unchecked
            var grid = set.safesFiltersBackends.get(0)   // "Input Processing"
            compare(grid.label, "Input Processing")
            view.interfaceObject = grid
            var start = cellPoint(2, 1)
            // 10 px: still a click on the cell pressed.
            drag(start, -10, 0)
            compare(view.unscaledOffsetX, 0)
            compare(grid.cells.get(1 * view.visibleColumns + 2).cellStatus, 0)
            // 16 px: a pan that clicks nothing; 16 snaps back below half a cell.
            drag(start, -16, 0)
            compare(grid.cells.get(1 * view.visibleColumns + 2).cellStatus, 0)
            compare(view.unscaledOffsetX, 0)
            drag(start, -18, 0)
            compare(view.unscaledOffsetX, 0)
            drag(start, 0, -19)
            compare(view.unscaledOffsetY, 19)
            compare(findChild(view, "cellTable").contentY, 19, "the cells move with the row headers")
            compare(view.unscaledOffsetX, 0)
            verify(findChild(view, "panMarkerY").visible)
            verify(!findChild(view, "panMarkerX").visible)
            // Panning is clamped to the axis' node count, visible or not.
            drag(cellPoint(3, 3), -400, 0)
            compare(view.unscaledOffsetX, 37 * (grid.xAxisNodes.count - 1))
            compare(findChild(view, "cellTable").contentX, view.unscaledOffsetX)
            drag(cellPoint(3, 3), 0, 400)
            compare(view.unscaledOffsetY, 0)
            // Control rounds to whole cells.
            view.controlKeyDown = true
            drag(cellPoint(1, 1), 0, -50)
            view.controlKeyDown = false
            compare(view.unscaledOffsetY, 37)
            // A Shift-press in the corner does nothing; a plain one returns to the origin.
            var corner = Qt.point(20, view.hoverLineHeight + 10)
            mousePress(view, corner.x, corner.y, Qt.LeftButton, Qt.ShiftModifier)
            mouseRelease(view, corner.x, corner.y, Qt.LeftButton, Qt.ShiftModifier)
            compare(view.unscaledOffsetY, 37)
            mouseClick(view, corner.x, corner.y)
            compare(view.unscaledOffsetX, 0)
            compare(view.unscaledOffsetY, 0)
            // The origin control shows only while panned and returns to the origin.
            var control = findChild(view, "resetOrigin")
            verify(!control.visible)
            drag(cellPoint(1, 1), -60, -60)
            verify(control.visible)
            mouseClick(control, control.width / 2, control.height / 2)
            compare(view.unscaledOffsetX, 0)
            compare(view.unscaledOffsetY, 0)
            verify(!control.visible)
            // A new grid clears the hover and the offsets.
            drag(cellPoint(1, 1), -60, 0)
            view.interfaceObject = set.safesFiltersBackends.get(1)
            compare(view.unscaledOffsetX, 0)
            compare(view.hoveredCell, null)
            view.interfaceObject = null
            maker.release(set)
        }

        function test_4_theAreaListChoosesAGridAndItsBoxesCheckWholeAreas() {
            view.visible = false
            combined.visible = true
            var set = maker.smallSet()
            combined.combinedSafesFilters = set
            // The entries are placed when the list is next laid out.
            waitForRendering(combined)
            var grids = set.safesFiltersBackends
            var gridView = findChild(combined, "safesFilter")
            compare(gridView.interfaceObject, grids.get(0))
            var allBox = findChild(combined, "allItemsBox")
            compare(allBox.source.toString(), "qrc:/FilterUnchecked.png")

            // A label chooses the grid; the chosen entry is highlighted.
            var second = findChild(combined, "area1")
            var label = findChild(second, "label")
            mouseClick(label, 10, label.height / 2)
            compare(combined.currentIndex, 1)
            compare(gridView.interfaceObject, grids.get(1))

            // An area's box checks the whole area; "All Items" rolls the areas up.
            var first = findChild(combined, "area0")
            var box = findChild(first, "box")
            mouseClick(box, box.width / 2, box.height / 2)
            compare(grids.get(0).rootCell.cellStatus, 0)
            compare(set.statusAll, 2)
            compare(allBox.source.toString(), "qrc:/FilterPartial.png")
            mouseClick(allBox, allBox.width / 2, allBox.height / 2)
            compare(set.statusAll, 0)
            compare(grids.get(1).rootCell.cellStatus, 0)
            compare(box.source.toString(), "qrc:/FilterChecked.png")
            mouseClick(allBox, allBox.width / 2, allBox.height / 2)
            compare(set.statusAll, 1)

            // A partly checked area's box checks it whole.
            grids.get(0).setStatusAt(1, 1, true)
            compare(grids.get(0).rootCell.cellStatus, 2)
            mouseClick(box, box.width / 2, box.height / 2)
            compare(grids.get(0).rootCell.cellStatus, 0)

            // A new set resets the view's origin; the index stays.
            gridView.unscaledOffsetX = 74
            var model = maker.modelSet(2, 12, true)
            combined.combinedSafesFilters = model
            compare(gridView.unscaledOffsetX, 0)
            compare(combined.currentIndex, 1)
            compare(gridView.interfaceObject.label, "Input Mixing")
            compare(allBox.source.toString(), "qrc:/FilterChecked.png")
            // Without a set: no entries, the partial image, an empty view.
            combined.combinedSafesFilters = null
            compare(gridView.interfaceObject, null)
            compare(allBox.source.toString(), "qrc:/FilterPartial.png")
            maker.release(set)
            maker.release(model)
        }
    }
}
