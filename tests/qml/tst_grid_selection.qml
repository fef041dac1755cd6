import QtQuick 2.15
import QtTest 1.15
import Brindlet 1.0
import "qrc:/qml"

// The grid-selection popup over real dialog models: layout, choosing in every mode,
// confirmation, validation, check boxes and the live refresh of the cells.
Item {
    id: root
    width: 1000; height: 700

    GridSelectionBuilder { id: builder }

    // The result object: records every call; the texts it answers are set by the tests.
    QtObject {
        id: result
        property var calls: []
        property string confirmText: ""
        property string validationText: ""
        property var updated: []
        function record(name, args) { var c = calls.slice(); c.push({ name: name, args: args }); calls = c }
        function gridItemChosen(type, p1, p2) { record("gridItemChosen", [type, p1, p2]) }
        function gridItemsChosen(type, ints) { record("gridItemsChosen", [type, ints]) }
        function gridItemsChanged(type, ints, bools) { record("gridItemsChanged", [type, ints, bools]) }
        function shouldConfirmGridItemChosen(type, p1, p2) { return confirmText }
        function shouldConfirmGridItemsChosen(type, ints) { return confirmText }
        function shouldConfirmGridItemsChanged(type, ints, bools) { return confirmText }
        function validateGridItemsChosen(type, ints) { return validationText }
        function validateGridItemsChanged(type, ints, bools) { return validationText }
        function updateGridItem(cell, type) { var u = updated.slice(); u.push(cell); updated = u }
        function reset() { calls = []; confirmText = ""; validationText = ""; updated = [] }
    }

    GridSelectionTabs { id: popup; parent: root }

    TestCase {
        name: "GridSelection"
        when: windowShown

        readonly property int single: GridSelectionTabsBackend.SINGLE_SELECTION
        readonly property int multiSingleParam: GridSelectionTabsBackend.MULTI_SELECTION_SINGLE_PARAM
        readonly property int multi: GridSelectionTabsBackend.MULTI_SELECTION
        readonly property int changedSingleParam: GridSelectionTabsBackend.CHANGED_ONLY_SINGLE_PARAM
        readonly property int changedOnly: GridSelectionTabsBackend.CHANGED_ONLY

        function init() {
            result.reset()
        }
        function cleanup() {
            popup.closeAll()
            tryCompare(popup, "opened", false)
        }

        // A dialog with one grid per entry of cellsPerGrid; cell i has param1 i, param2 100 + i.
        function makeDialog(mode, cellsPerGrid, columns, options) {
            options = options || {}
            var dialog = builder.create(5, mode, "Pick", result, options.initialTab || 0, options.topText || "",
                                        options.topActive || false, 50, 150, 0, 0, options.confirm || false,
                                        options.validation || false)
            for (var g = 0; g < cellsPerGrid.length; ++g) {
                var grid = dialog.AddGrid("Page " + (g + 1), columns, 60, 35, "Nothing here", false)
                for (var i = 0; i < cellsPerGrid[g]; ++i) {
                    var sel = options.selected ? options.selected.indexOf(i) >= 0 : false
                    var selectable = options.unselectable ? options.unselectable.indexOf(i) < 0 : true
                    grid.AddItem("Cell " + i, sel, selectable, i === options.highlighted, i, 100 + i, true)
                }
            }
            return dialog
        }

        function show(dialog) {
            popup.openSelection(dialog)
            tryCompare(popup, "opened", true)
            waitForRendering(popup.contentItem)
        }
        function gridView(i) { return findChild(popup.contentItem, "grid" + (i || 0)) }
        function cell(i, g) { return findChild(gridView(g), "cell" + i) }
        function button(name) { return findChild(popup.contentItem, name) }
        function click(item) { mouseClick(item, item.width / 2, item.height / 2) }

        function test_nullModelLeavesThePopupClosed() {
            popup.openSelection(null)
            compare(popup.opened, false)
        }

        function test_layoutOfOneGrid() {
            var dialog = makeDialog(single, [33], 4, { highlighted: 2 })
            compare(dialog.grids.get(0).rows, 9)
            compare(dialog.width, 240)
            compare(dialog.height, 9 * 35 + 80)
            show(dialog)
            compare(popup.contentWidth, 240)
            compare(popup.contentHeight, dialog.height + 30)
            compare(button("tabBar").visible, false)
            compare(button("okButton").visible, false)
            compare(button("cancelButton").text, "Close")
            compare(button("topLevelButton").visible, false)
            compare(button("topLevelToggle").visible, false)
            compare(cell(2).item.highlighted, true)
            var grid = gridView(0)
            compare(grid.width, 4 * 60)
            compare(grid.height, 9 * 35)
            // Cell 5 is in row 1, column 1; cells keep a one-pixel gap.
            compare(cell(5).x, 60)
            compare(cell(5).y, 35)
            compare(cell(5).width, 59)
            compare(cell(5).height, 34)
            compare(findChild(grid, "rowBox0"), null)
        }

        function test_smallGridIsAtLeastTwoByTwo() {
            var dialog = makeDialog(multi, [1], 1)
            show(dialog)
            compare(gridView(0).width, 2 * 60 + 35)
            compare(gridView(0).height, 2 * 35 + 35)
        }

        function test_singleChoiceReportsAndStopsUpdates() {
            var dialog = makeDialog(single, [6], 3)
            show(dialog)
            click(cell(4))
            compare(result.calls.length, 1)
            compare(result.calls[0].name, "gridItemChosen")
            compare(result.calls[0].args, [5, 4, 104])
            tryCompare(popup, "opened", false)
            compare(dialog.itemUpdatesActive, false)
            dialog.updateGridItems()
            compare(result.updated.length, 0)
        }

        function test_singleChoiceWithConfirmation() {
            var dialog = makeDialog(single, [6], 3, { confirm: true })
            result.confirmText = "Recall this scene?"
            show(dialog)
            click(cell(1))
            tryCompare(popup.confirmation, "opened", true)
            compare(popup.confirmation.text, "Recall this scene?")
            compare(result.calls.length, 0)
            click(findChild(popup.confirmation.contentItem, "confirmButtons").cancelButton)
            tryCompare(popup.confirmation, "opened", false)
            compare(popup.opened, true)
            compare(result.calls.length, 0)
            compare(dialog.itemUpdatesActive, true)

            click(cell(2))
            tryCompare(popup.confirmation, "opened", true)
            click(findChild(popup.confirmation.contentItem, "confirmButtons").okButton)
            compare(result.calls.length, 1)
            compare(result.calls[0].args, [5, 2, 102])
            tryCompare(popup, "opened", false)
        }

        function test_topLevelButtonInSingleSelection() {
            var dialog = makeDialog(single, [4], 2, { topText: "None", topActive: true })
            show(dialog)
            var top = button("topLevelButton")
            compare(top.visible, true)
            compare(top.highlighted, true)
            click(top)
            compare(result.calls[0].args, [5, 50, 150])
        }

        function test_selectedCells_data() {
            return [
                { tag: "single parameter", mode: multiSingleParam, expected: [3, 7] },
                { tag: "two parameters", mode: multi, expected: [3, 103, 7, 107] },
                { tag: "top-level choice first", mode: multiSingleParam, top: true, expected: [50, 3, 7] },
            ]
        }
        function test_selectedCells(data) {
            var dialog = makeDialog(data.mode, [8], 4, { selected: [3], topText: data.top ? "All" : "" })
            show(dialog)
            compare(button("cancelButton").text, "Cancel")
            compare(button("okButton").visible, true)
            click(cell(7))
            compare(dialog.grids.get(0).items.get(7).selected, true)
            if (data.top)
                click(button("topLevelToggle"))
            click(button("okButton"))
            compare(result.calls.length, 1)
            compare(result.calls[0].name, "gridItemsChosen")
            compare(result.calls[0].args[0], 5)
            compare(result.calls[0].args[1], data.expected)
            compare(dialog.itemUpdatesActive, false)
            tryCompare(popup, "opened", false)
        }

        function test_changedOnlyReportsRealChanges() {
            // Cell 1 starts selected, is cleared and selected again: not reported. Cell 4 goes
            // from unselected to selected, cell 2 the other way; the top-level toggle changes.
            var dialog = makeDialog(changedOnly, [6, 3], 3, { selected: [1, 2], topText: "Main", topActive: true })
            show(dialog)
            click(cell(1))
            click(cell(1))
            click(cell(4))
            click(cell(2))
            click(button("topLevelToggle"))
            compare(button("topLevelToggle").value, false)
            click(button("okButton"))
            compare(result.calls.length, 1)
            compare(result.calls[0].name, "gridItemsChanged")
            compare(result.calls[0].args[1], [50, 150, 2, 102, 4, 104])
            compare(result.calls[0].args[2], [false, false, true])
        }

        function test_changedOnlySingleParamAcrossTabs() {
            var dialog = makeDialog(changedSingleParam, [3, 3], 3)
            show(dialog)
            click(cell(0))
            findChild(popup.contentItem, "tabBar").currentIndex = 1
            tryCompare(gridView(1), "visible", true)
            compare(gridView(0).visible, false)
            click(cell(2, 1))
            click(button("okButton"))
            compare(result.calls[0].args[1], [0, 2])
            compare(result.calls[0].args[2], [true, true])
        }

        function test_validationKeepsTheDialogOpen() {
            var dialog = makeDialog(multi, [4], 4, { validation: true })
            result.validationText = "Pick at most two"
            show(dialog)
            click(cell(0))
            click(button("okButton"))
            tryCompare(popup.message, "opened", true)
            compare(popup.message.text, "Pick at most two")
            compare(result.calls.length, 0)
            compare(popup.opened, true)
            compare(dialog.itemUpdatesActive, true)
            click(findChild(popup.message.contentItem, "messageClose"))
            tryCompare(popup.message, "opened", false)

            result.validationText = ""
            click(button("okButton"))
            compare(result.calls.length, 1)
            compare(result.calls[0].args[1], [0, 100])
        }

        function test_confirmationOfAMultipleChoice() {
            var dialog = makeDialog(multiSingleParam, [4], 4, { confirm: true })
            result.confirmText = "Copy to these channels?"
            show(dialog)
            click(cell(3))
            click(button("okButton"))
            tryCompare(popup.confirmation, "opened", true)
            compare(result.calls.length, 0)
            click(findChild(popup.confirmation.contentItem, "confirmButtons").okButton)
            compare(result.calls.length, 1)
            compare(result.calls[0].args[1], [3])
        }

        function test_checkBoxes() {
            // Row 0: cells 0-2, all selectable. Row 1: cells 3-5, none selectable. Row 2: cell 6.
            var dialog = makeDialog(multi, [7], 3, { unselectable: [3, 4, 5] })
            show(dialog)
            var grid = gridView(0)
            var items = dialog.grids.get(0).items
            var row0 = findChild(grid, "rowBox0"), row1 = findChild(grid, "rowBox1")
            var all = findChild(grid, "allBox")
            compare(row0.checkState, 0)
            compare(row1.checkState, 0)
            compare(findChild(grid, "rowBox2").checkState, 0)

            click(row0)
            compare(row0.checkState, 2)
            compare(items.get(0).selected && items.get(1).selected && items.get(2).selected, true)
            compare(all.checkState, 1)

            click(cell(1))
            compare(row0.checkState, 1)
            click(row0) // partly checked -> unchecked
            compare(row0.checkState, 0)
            compare(items.get(0).selected || items.get(1).selected || items.get(2).selected, false)

            click(row1) // nothing selectable: nothing changes
            compare(row1.checkState, 0)
            compare(items.get(3).selected, false)

            click(all)
            compare(all.checkState, 2)
            compare(items.get(6).selected, true)
            compare(items.get(4).selected, false)
            click(all)
            compare(all.checkState, 0)
            compare(items.get(6).selected, false)

            // A change made by the backend shows in the boxes too.
            items.get(6).selected = true
            compare(findChild(grid, "rowBox2").checkState, 2)
        }

        function test_liveRefreshVisitsEveryPosition() {
            var dialog = makeDialog(multi, [5], 2)
            show(dialog)
            dialog.updateGridItems()
            // Three rows of two positions; the sixth has no cell.
            compare(result.updated.length, 6)
            compare(result.updated[0], dialog.grids.get(0).items.get(0))
            compare(result.updated[4], dialog.grids.get(0).items.get(4))
            compare(result.updated[5], null)
        }

        function test_tabsStartAtTheInitialTab() {
            var dialog = makeDialog(single, [2, 2, 2], 2, { initialTab: 1 })
            show(dialog)
            compare(button("tabBar").visible, true)
            compare(button("tabBar").count, 3)
            compare(gridView(1).visible, true)
            compare(gridView(0).visible, false)
            compare(gridView(2).visible, false)
            click(cell(1, 1))
            compare(result.calls[0].args, [5, 1, 101])
        }

        function test_emptyGridAndHoverText() {
            var dialog = makeDialog(single, [0, 3], 3)
            dialog.grids.get(1).items.get(2).setHoveredInfo("Input 3 feeds zone 2")
            show(dialog)
            var empty = gridView(0)
            compare(empty.cellCount, 0)
            findChild(popup.contentItem, "tabBar").currentIndex = 1
            tryCompare(gridView(1), "visible", true)
            var c = cell(2, 1)
            mouseMove(c, c.width / 2, c.height / 2)
            tryCompare(gridView(1), "hoveredItem", dialog.grids.get(1).items.get(2))
            compare(findChild(popup.contentItem, "hoverText").text, "Input 3 feeds zone 2")
            compare(findChild(empty, "cell0"), null)
        }
    }
}
