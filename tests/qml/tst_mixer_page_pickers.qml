import QtQuick 2.15
import QtTest 1.15
import Brindlet 1.0
import TestPickers 1.0
import "qrc:/qml"

// The picker popup over a picker that a C++ backend built with the mixer pages' builder: the
// tabs and channel cells it shows, and the choice reported back into the backend's invokables
// (lists crossing from QML into C++), with confirmation, validation and the live refresh.
Item {
    id: root
    width: 1000; height: 700

    TestPickerOwner { id: owner }
    GridSelectionTabs { id: popup; parent: root }

    TestCase {
        name: "MixerPagePickers"
        when: windowShown

        readonly property int single: GridSelectionTabsBackend.SINGLE_SELECTION
        readonly property int multi: GridSelectionTabsBackend.MULTI_SELECTION
        readonly property int changedSingleParam: GridSelectionTabsBackend.CHANGED_ONLY_SINGLE_PARAM

        function init() { owner.reset() }
        function cleanup() {
            popup.closeAll()
            tryCompare(popup, "opened", false)
        }

        function show(mode, confirm, validate) {
            var picker = owner.createInputPicker(mode, confirm || false, validate || false)
            verify(picker !== null)
            popup.openSelection(picker)
            tryCompare(popup, "opened", true)
            waitForRendering(popup.contentItem)
            return picker
        }
        function gridView(i) { return findChild(popup.contentItem, "grid" + (i || 0)) }
        function cell(i, g) { return findChild(gridView(g), "cell" + i) }
        function button(name) { return findChild(popup.contentItem, name) }
        function click(item) { mouseClick(item, item.width / 2, item.height / 2) }
        function showTab(i) {
            button("tabBar").currentIndex = i
            tryCompare(gridView(i), "visible", true)
        }

        function test_showsTheTabsAndChannelCellsOfTheBuiltPicker() {
            var picker = show(changedSingleParam)
            var tabs = button("tabBar")
            compare(tabs.visible, true)
            compare(tabs.count, 2)
            compare(tabs.itemAt(0).text, "Inputs 1-8")
            compare(tabs.itemAt(1).text, "Inputs 9-12")
            compare(findChild(popup.contentItem, "title").text, "Channels routed to 1: Main")
            compare(button("okButton").visible, true)
            compare(button("cancelButton").text, "Cancel")
            // Eight columns of 100 px and the row toggles; two tabs, one row each.
            compare(popup.contentWidth, 830)
            compare(popup.contentHeight, 30 + 30 + 120 + 30)
            compare(cell(0).item.text, "1: Lectern")
            compare(cell(2).item.text, "3/4: Bar")
            verify(Qt.colorEqual(cell(2).cell.borderColour, "#006396"))
            compare(cell(2).item.value, true)
            compare(cell(3).visible, false)
            compare(cell(4).item.text, "5: Stage")
            compare(cell(4).x, cell(0).x + 4 * 100)
            compare(cell(5).item.value, true)
            showTab(1)
            compare(cell(3, 1).item.text, "12: Mic 12")
            compare(findChild(gridView(1), "cell4"), null)
        }

        function test_changesAreReportedTabByTabIntoTheBackend() {
            var picker = show(changedSingleParam)
            click(cell(2))      // the pair off
            click(cell(0))      // input 1 on
            click(cell(4))      // on and off again: no change
            click(cell(4))
            showTab(1)
            click(cell(1, 1))   // input 10 on
            click(button("okButton"))
            compare(owner.reports, ["changed 4: 0+ 2- 9+"])
            compare(picker.itemUpdatesActive, false)
            tryCompare(popup, "opened", false)
        }

        function test_nothingChangedIsStillReported() {
            show(changedSingleParam)
            click(button("okButton"))
            compare(owner.reports, ["changed 4: "])
        }

        function test_singleChoiceAsksForConfirmationFirst() {
            show(single, true)
            compare(button("okButton").visible, false)
            compare(button("cancelButton").text, "Close")
            compare(cell(5).item.highlighted, true)
            owner.confirmText = "Route input 2 instead?"
            click(cell(1))
            tryCompare(popup.confirmation, "opened", true)
            compare(popup.confirmation.text, "Route input 2 instead?")
            compare(owner.asked, ["confirm 4: 1"])
            compare(owner.reports, [])
            click(findChild(popup.confirmation.contentItem, "confirmButtons").okButton)
            compare(owner.reports, ["chosen 4: 1/101"])
            tryCompare(popup, "opened", false)
        }

        function test_validationComesBeforeConfirmation() {
            show(multi, true, true)
            owner.validationText = "At most two inputs"
            click(cell(0))
            click(button("okButton"))
            tryCompare(popup.message, "opened", true)
            compare(popup.message.text, "At most two inputs")
            compare(owner.asked, ["validate 4: 6 values"])
            compare(owner.reports, [])
            click(findChild(popup.message.contentItem, "messageClose"))
            tryCompare(popup.message, "opened", false)
            compare(popup.opened, true)

            owner.validationText = ""
            owner.confirmText = "Route these three?"
            click(button("okButton"))
            tryCompare(popup.confirmation, "opened", true)
            compare(owner.asked, ["validate 4: 6 values", "validate 4: 6 values", "confirm 4: 6 values"])
            click(findChild(popup.confirmation.contentItem, "confirmButtons").okButton)
            compare(owner.reports, ["chosen 4: 0/100 2/102 5/105"])
        }

        function test_liveRefreshRelabelsButKeepsThePendingChoice() {
            var picker = show(changedSingleParam)
            click(cell(0))
            owner.setLiveNote("live")
            // Two tabs of one row of eight positions: twelve cells and four empty places.
            compare(owner.refreshedCells, 12)
            compare(owner.refreshedOthers, 4)
            compare(cell(0).item.text, "1: Lectern (live)")
            compare(cell(2).item.text, "3/4: Bar (live)")
            compare(cell(0).cell.selected, true)
            compare(cell(3).cell.text, "")
            click(button("okButton"))
            compare(owner.reports, ["changed 4: 0+"])
            picker.updateGridItems()
            compare(owner.refreshedCells, 12)
        }

        function test_reportsWithBrokenListsAreRefused() {
            testNet.clearErrors()
            var picker = owner.createInputPicker(changedSingleParam, false, false)
            owner.gridItemsChanged(4, [1], [true, false])
            owner.gridItemsChanged(4, [1, 2], [true])
            compare(owner.reports, ["refused 4", "refused 4"])
            picker = owner.createInputPicker(multi, false, false)
            owner.gridItemsChosen(4, [1, 101, 2])
            compare(owner.reports, ["refused 4", "refused 4", "refused 4"])
            compare(testNet.errorCount("refused"), 2)
            compare(testNet.errorCount("does not split into entries of 2"), 1)
        }
    }
}
