import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml"

// The matrix grid against a small backend: layout and zoom limits, click against pan, axis
// clicks, Shift-dragged lines and boxes (what the backend is asked and told), pan limits and
// the origin corner.
Item {
    id: root
    width: 800
    height: 600

    // Records what the grid calls; its answers are set per test.
    QtObject {
        id: backend
        property ListModel leftAxis: ListModel {}
        property ListModel topAxis: ListModel {}
        property var cells: []
        property bool showText: false
        property bool allowControls: false
        property bool forbidRowDupes: false
        property bool forbidColumnDupes: false
        property bool boxPermitted: false
        property bool clickAnswer: false
        property var calls: []
        property var dialog: ({ name: "dialog" })
        function clicked(row, column) { calls.push(["clicked", row, column]); return clickAnswer }
        function clickedGridSelection(row, column) { calls.push(["clickedGridSelection", row, column]); return dialog }
        function shiftLineForbidRowDupes() { return forbidRowDupes }
        function shiftLineForbidColumnDupes() { return forbidColumnDupes }
        function shiftBoxPermitted() { return boxPermitted }
        function getLineColour(rows, columns) { return 1 }
        function getBoxColour(row, column, rows, columns) { return 2 }
        function shiftLineClick(rows, columns) { calls.push(["line", rows, columns]); return null }
        function shiftBoxClick(row, column, rows, columns) { calls.push(["box", row, column, rows, columns]); return dialog }
        function set0dB(row, column) { calls.push(["set0dB", row, column]) }
        function setMInfdB(row, column) { calls.push(["setMInfdB", row, column]) }
        function toggleMute(row, column) { calls.push(["toggleMute", row, column]) }
    }

    QtObject {
        id: popup
        property var opened: []
        function openSelection(model) { opened.push(model) }
    }

    Component {
        id: cellComponent
        QtObject {
            property int row
            property int column
            property bool displayed: true
            property color colour: "red"
            property color textColour: "white"
            property string text: ""
            property var faderDriver: QtObject { property real value: 0.5 }
            property var muteSwitchDriver: QtObject { property bool value: false }
        }
    }

    GridControl {
        id: grid
        width: 135 + 12 * 37 + 20      // room for 12 columns
        height: 60 + 10 * 37 + 20      // and 10 rows
        interfaceObject: backend
        gridSelectionPopup: popup
    }

    TestCase {
        name: "MatrixGrid"
        when: windowShown

        function fill(rows, columns) {
            backend.leftAxis.clear()
            backend.topAxis.clear()
            for (var r = 0; r < rows; ++r)
                backend.leftAxis.append({ label: "Row " + r, extraText: "", available: r !== 1, hasColour: r === 2, colour: "blue" })
            for (var c = 0; c < columns; ++c)
                backend.topAxis.append({ label: "" + (c + 1), name: "Col " + c, available: true, hasColour: false, colour: "black" })
        }

        // Pointer position of the centre of a cell at the current view.
        function cellX(column) { return grid.gridAreaX + (37 * column + 18 - grid.unscaledOffsetX) * grid.gridScale }
        function cellY(row) { return grid.gridAreaY + (37 * row + 18 - grid.unscaledOffsetY) * grid.gridScale }

        function init() {
            fill(10, 12)
            backend.calls = []
            backend.cells = []
            backend.forbidRowDupes = false
            backend.forbidColumnDupes = false
            backend.boxPermitted = false
            backend.clickAnswer = false
            backend.allowControls = false
            backend.showText = false
            popup.opened = []
            grid.interfaceObject = backend
            grid.showFaderMute = false
            grid.shiftKeyDown = false
            grid.controlKeyDown = false
            grid.gridScale = 1
            grid.resetOrigin()
        }

        function test_counts_data() {
            return [
                { tag: "10 x 12", rows: 10, columns: 12, expectRows: 10, expectColumns: 12 },
                { tag: "no columns means no rows", rows: 5, columns: 0, expectRows: 0, expectColumns: 0 },
                { tag: "empty", rows: 0, columns: 0, expectRows: 0, expectColumns: 0 },
            ]
        }

        function test_counts(data) {
            fill(data.rows, data.columns)
            compare(grid.numberOfRows, data.expectRows)
            compare(grid.numberOfColumns, data.expectColumns)
            verify(grid.minZoom >= 0.05 && grid.minZoom <= 1)
            grid.adjustZoom(0, 0, -100000)
            compare(grid.gridScale, grid.minZoom)
        }

        function test_withoutBackend() {
            grid.interfaceObject = null
            compare(grid.numberOfRows, 1)
            compare(grid.numberOfColumns, 1)
            mouseClick(grid, cellX(0), cellY(0))
            compare(backend.calls, [])
        }

        function test_zoomLimits() {
            fill(100, 100)
            // The grid area is 464 x 390: a 100-column grid fits at 464 / (102 * 37).
            fuzzyCompare(grid.minZoom, Math.min(390 / (102 * 37), 464 / (102 * 37)), 1e-6)
            grid.adjustZoom(300, 300, -1500 * 5)
            compare(grid.gridScale, grid.minZoom)
            grid.adjustZoom(300, 300, 150)
            fuzzyCompare(grid.gridScale, grid.minZoom + 0.1, 1e-6)
            mouseWheel(grid, 300, 300, 0, 1500 * 5)
            compare(grid.gridScale, 1)
            var w = grid.width
            grid.width = 200                      // 65 pixels for 100 columns
            compare(grid.minZoom, 0.05)           // never below
            grid.width = w
        }

        function test_zoomWithControlKeepsTheCellUnderThePointer() {
            grid.gridScale = 0.5
            var px = cellX(6), py = cellY(4)
            compare(grid.columnAt(px), 6)
            grid.controlKeyDown = true
            grid.adjustZoom(px, py, 750)
            compare(grid.gridScale, 1)
            compare(grid.columnAt(px), 6)
            compare(grid.rowAt(py), 4)
            verify(grid.unscaledOffsetX > 0)
        }

        function test_clickOrPan_data() {
            return [
                { tag: "15 pixels still clicks", dx: 15, clicked: true },
                { tag: "16 pixels pans", dx: 16, clicked: false },
            ]
        }

        function test_clickOrPan(data) {
            // Start at the far right of a cell so a 15-pixel move stays on it.
            var x = grid.gridAreaX + 37 * 4 - 1, y = cellY(2)
            mousePress(grid, x, y)
            mouseMove(grid, x - data.dx, y, -1, Qt.LeftButton)
            mouseRelease(grid, x - data.dx, y)
            if (data.clicked) {
                compare(backend.calls, [["clicked", 2, 3]])
            } else {
                compare(backend.calls, [])
                compare(grid.unscaledOffsetX, 0)     // 16 < half a cell: back to 0 on release
            }
        }

        function test_clickOpensTheDialogWhenAsked() {
            backend.clickAnswer = true
            mouseClick(grid, cellX(4), cellY(5))
            compare(backend.calls, [["clicked", 5, 4], ["clickedGridSelection", 5, 4]])
            compare(popup.opened.length, 1)
            compare(popup.opened[0].name, "dialog")
        }

        function test_axisClicks() {
            var top = 0, left = 0, topColumn = -1, leftRow = -1
            grid.clickedTopAxis.connect(function(c) { ++top; topColumn = c })
            grid.clickedLeftAxis.connect(function(r) { ++left; leftRow = r })
            mouseClick(grid, cellX(7), grid.gridAreaY - 10)
            mouseClick(grid, grid.gridAreaX - 20, cellY(3))
            compare(top, 1); compare(topColumn, 7)
            compare(left, 1); compare(leftRow, 3)
            compare(backend.calls, [])
            // Past the last column of the axis: nothing.
            fill(10, 3)
            mouseClick(grid, cellX(5), grid.gridAreaY - 10)
            compare(top, 1)
        }

        function test_panLimits() {
            // Drag up and left far beyond the end: the last row and column end at the top-left edge.
            var x = cellX(8), y = cellY(8)
            mousePress(grid, x, y)
            mouseMove(grid, x - 2000, y - 2000, -1, Qt.LeftButton)
            mouseRelease(grid, x - 2000, y - 2000)
            compare(grid.unscaledOffsetX, 37 * 11)
            compare(grid.unscaledOffsetY, 37 * 9)
            compare(backend.calls, [])
            // Back by 18 pixels short of the origin: less than half a cell becomes 0 on release.
            x = grid.gridAreaX + 10; y = grid.gridAreaY + 10
            mousePress(grid, x, y)
            mouseMove(grid, x + 37 * 11 - 18, y + 37 * 9 - 18, -1, Qt.LeftButton)
            compare(grid.unscaledOffsetX, 18)
            mouseRelease(grid, x + 37 * 11 - 18, y + 37 * 9 - 18)
            compare(grid.unscaledOffsetX, 0)
            compare(grid.unscaledOffsetY, 0)
        }

        function test_cornerResetsTheOrigin() {
            grid.unscaledOffsetX = 74
            grid.unscaledOffsetY = 111
            mouseClick(grid, grid.gridAreaX - 5, grid.gridAreaY - 5)
            compare(grid.unscaledOffsetX, 0)
            compare(grid.unscaledOffsetY, 0)
        }

        // Shift drags from row 2, column 2 (rows and columns of the line the backend is given).
        function test_shiftLine_data() {
            return [
                { tag: "t = 7: horizontal", to: [3, 9], rows: [2, 2, 2, 2, 2, 2, 2, 2], columns: [2, 3, 4, 5, 6, 7, 8, 9] },
                { tag: "t = 1/7: vertical", to: [9, 3], rows: [2, 3, 4, 5, 6, 7, 8, 9], columns: [2, 2, 2, 2, 2, 2, 2, 2] },
                { tag: "t = 0.75: diagonal", to: [6, 5], rows: [2, 3, 4, 5, 6], columns: [2, 3, 4, 5, 6] },
                { tag: "up and left", to: [0, 0], rows: [2, 1, 0], columns: [2, 1, 0] },
                { tag: "horizontal without row duplicates", to: [2, 9], forbidRows: true, rows: [2], columns: [2] },
                { tag: "vertical without column duplicates", to: [8, 2], forbidColumns: true, rows: [2], columns: [2] },
                { tag: "off the grid end is cut", to: [2, 11], rows: [2, 2, 2, 2, 2, 2, 2, 2, 2, 2], columns: [2, 3, 4, 5, 6, 7, 8, 9, 10, 11] },
            ]
        }

        function test_shiftLine(data) {
            backend.forbidRowDupes = data.forbidRows === true
            backend.forbidColumnDupes = data.forbidColumns === true
            grid.shiftKeyDown = true
            mousePress(grid, cellX(2), cellY(2))
            mouseMove(grid, cellX(data.to[1]), cellY(data.to[0]), -1, Qt.LeftButton)
            compare(grid.lineCells.length, data.rows.length)
            compare(grid.previewColour, 1)
            mouseRelease(grid, cellX(data.to[1]), cellY(data.to[0]))
            compare(backend.calls, [["line", data.rows, data.columns]])
            compare(grid.lineCells.length, 0)      // cleared
            compare(popup.opened.length, 0)         // the line method returned no dialog
        }

        function test_releasingShiftAbandonsTheDrag() {
            grid.shiftKeyDown = true
            mousePress(grid, cellX(2), cellY(2))
            mouseMove(grid, cellX(6), cellY(2), -1, Qt.LeftButton)
            verify(grid.lineCells.length > 0)
            grid.shiftKeyDown = false
            compare(grid.lineCells.length, 0)
            mouseRelease(grid, cellX(6), cellY(2))
            compare(backend.calls, [])
        }

        function test_shiftBox() {
            backend.boxPermitted = true
            grid.shiftKeyDown = true
            mousePress(grid, cellX(5), cellY(4))
            mouseMove(grid, cellX(3), cellY(6), -1, Qt.LeftButton)
            compare(grid.box, null)                 // a line until Control goes down
            grid.controlKeyDown = true
            verify(grid.box !== null)
            compare(grid.previewColour, 2)
            mouseMove(grid, cellX(2), cellY(7), -1, Qt.LeftButton)
            mouseRelease(grid, cellX(2), cellY(7))
            compare(backend.calls, [["box", 4, 2, 4, 4]])
            compare(popup.opened.length, 1)
        }

        function test_boxNotPermittedDragsALine() {
            grid.shiftKeyDown = true
            grid.controlKeyDown = true
            mousePress(grid, cellX(1), cellY(1))
            mouseMove(grid, cellX(1), cellY(4), -1, Qt.LeftButton)
            mouseRelease(grid, cellX(1), cellY(4))
            compare(backend.calls, [["line", [1, 2, 3, 4], [1, 1, 1, 1]]])
        }

        function test_shiftPressOutsideTheGridIsAPlainPress() {
            fill(3, 3)
            grid.shiftKeyDown = true
            mousePress(grid, cellX(5), cellY(1))
            mouseMove(grid, cellX(5) + 2, cellY(1), -1, Qt.LeftButton)
            mouseRelease(grid, cellX(5) + 2, cellY(1))
            compare(backend.calls, [])
            compare(grid.lineCells.length, 0)
        }

        function test_cells_data() {
            return [
                { tag: "plain", showText: false, allowControls: false, faderMute: false },
                { tag: "text", showText: true, allowControls: false, faderMute: false },
                { tag: "crosspoints", showText: false, allowControls: true, faderMute: true },
            ]
        }

        // The grid hands its cells and view to its cell layer (whose drawing has tests of its own).
        function test_cells(data) {
            backend.showText = data.showText
            backend.allowControls = data.allowControls
            grid.showFaderMute = data.faderMute
            var made = []
            for (var i = 0; i < 3; ++i)
                made.push(cellComponent.createObject(root, { row: i, column: 2 * i, text: "T" + i, displayed: i !== 1 }))
            backend.cells = made
            var layer = findChild(grid, "gridCellLayer")
            verify(layer !== null)
            compare(layer.x, 0)
            compare(layer.width, grid.gridAreaWidth)
            compare(layer.showText, data.showText)
            compare(layer.crosspoints, data.faderMute)
            compare(layer.drawnCells(), 2)   // the hidden one is not drawn
            compare(layer.cellAt(2, 4), made[2])
            compare(layer.cellAt(0, 1), null)
            tryVerify(function() { return !isPolishScheduled(layer) })   // the cells in view are watched
            made[2].column = 5
            compare(layer.cellAt(2, 5), made[2])
            grid.gridScale = 0.5
            compare(layer.cellScale, 0.5)
            var x = cellX(5), y = cellY(2)
            mousePress(grid, x, y)
            mouseMove(grid, x - 37, y, -1, Qt.LeftButton)
            mouseRelease(grid, x - 37, y)
            compare(layer.offsetX, grid.unscaledOffsetX)
            backend.cells = []
            compare(layer.drawnCells(), 0)
            for (var j = 0; j < made.length; ++j)
                made[j].destroy()
        }

        function test_rightClickMenu() {
            backend.allowControls = true
            mouseClick(grid, cellX(3), cellY(1), Qt.RightButton)
            verify(!grid._contextMenu.visible)       // no menu without fader-and-mute cells
            grid.showFaderMute = true
            mouseClick(grid, cellX(3), cellY(1), Qt.RightButton)
            tryCompare(grid._contextMenu, "opened", true)
            compare(grid._contextMenu.count, 4)
            grid._contextMenu.itemAt(2).triggered()
            compare(backend.calls, [["toggleMute", 1, 3]])
            grid._contextMenu.close()
            tryCompare(grid._contextMenu, "visible", false)
        }
    }
}
