import QtQuick 2.15
import QtTest 1.15
import TestPickers 1.0
import "qrc:/"

// The preset crossfades page over a stand-in system manager and crossfade backend: the tabs
// (the returns' tab only with echo cancellers), the apply button's text per tab, the calls a
// tab makes (grid released first, axis labels for the crosspoint grids), what apply does with
// an item grid (a real grid of twelve inputs, picked cells only) and with a crosspoint grid,
// and the resets after a restored show file or a new zone configuration.
Item {
    id: root
    width: 1024
    height: 700

    TestPickerOwner { id: owner }

    // A crosspoint grid as GridControl reads it, recording what the page asks of it.
    QtObject {
        id: crosspoints
        property ListModel leftAxis: ListModel { ListElement { label: "1" } }
        property ListModel topAxis: ListModel { ListElement { label: "1"; name: "Foyer" } }
        property var cells: []
        property bool showText: true
        property bool allowControls: false
        property var calls: []
        function setCrossfades(time) { calls.push("setCrossfades " + time) }
        function selectAll() { calls.push("selectAll") }
        function deselectAll() { calls.push("deselectAll") }
        function shiftBoxPermitted() { return true }
    }

    QtObject {
        id: backend
        property var calls: []
        property var itemGrid: null
        property var picker: null   // keeps the item grid's owner alive
        function grid(name) { calls.push(name); return itemGrid }
        function createInputGrid() { return grid("createInputGrid") }
        function createZoneGrid() { return grid("createZoneGrid") }
        function createGroupGrid() { return grid("createGroupGrid") }
        function createInputZoneGrid() { calls.push("createInputZoneGrid"); return crosspoints }
        function createZoneZoneGrid() { calls.push("createZoneZoneGrid"); return crosspoints }
        function createExpanderZoneGrid() { calls.push("createExpanderZoneGrid"); return crosspoints }
        function clearGrids() { calls.push("clearGrids") }
        function clearAllGrids() { calls.push("clearAllGrids") }
        function setCrossFadeTimeForItem(time, index) { calls.push("set " + time + " " + index) }
    }

    QtObject {
        id: manager
        property bool connectedToUnit: false
        property bool hasAEC: false
        property var sceneCrossfadeBackend: backend
        property bool shiftKeyDown: false
        property bool controlKeyDown: false
        signal connectionStatusChanged()
        signal completedRestoringConfig()
        signal numberOfZonesChanged()
        signal inputStereosChanged()
        signal zoneStereosChanged()
    }

    SceneCrossfade { id: page; manager: manager; anchors.fill: parent }

    TestCase {
        name: "SceneCrossfade"
        when: windowShown

        function tabButton(text) {
            var bar = findChild(page, "crossfadeTabBar")
            var found = null
            function walk(item) {
                for (var i = 0; i < item.children.length && !found; ++i) {
                    var c = item.children[i]
                    if (c.text === text && c.clicked !== undefined)
                        found = c
                    else
                        walk(c)
                }
            }
            walk(bar)
            return found
        }
        // What a click on the button does (the layout may not have placed a button that just
        // appeared yet).
        function press(button) {
            verify(button !== null)
            verify(button.visible && button.enabled)
            button.clicked()
        }
        function connect() {
            backend.calls = []
            crosspoints.calls = []
            backend.picker = owner.createInputPicker(2, false, false)
            backend.itemGrid = backend.picker.grids.get(0)
            manager.connectedToUnit = true
            manager.connectionStatusChanged()
        }

        function init() {
            manager.connectedToUnit = false
            manager.hasAEC = false
            manager.connectionStatusChanged()
            page.timeInFrames = 0
        }

        function test_tabsAndApplyTexts() {
            connect()
            compare(page.tabTexts, ["Input", "Zone", "Control Groups", "Input/Zone XPoint", "Zone/Zone XPoint"])
            verify(tabButton("AEC SR/Zone XPoint") === null)
            manager.hasAEC = true
            compare(page.tabTexts.length, 6)
            compare(page.tabTexts[5], "AEC SR/Zone XPoint")
            var texts = ["Apply to selected Inputs", "Apply to selected Zones", "Apply to selected Control Groups",
                         "Apply to selected Input/Zone XPoints", "Apply to selected Zone/Zone XPoints",
                         "Apply to selected AEC SR/Zone XPoints"]
            var stored = findChild(page, "crossfadeStoredText")
            for (var i = 0; i < 6; ++i) {
                press(tabButton(page.tabTexts[i]))
                compare(findChild(page, "crossfadeApplyButton").text, texts[i])
                compare(stored.visible, i <= 2, "stored text on tab " + i)
                compare(findChild(page, "crossfadeSelectAllButton").visible, i >= 3)
                compare(findChild(page, "crossfadeGridControl").visible, i >= 3)
            }
            compare(stored.text, "These settings are stored together with the level that they control in presets")
            // The returns' tab goes with the echo cancellers: back to the inputs.
            manager.hasAEC = false
            compare(page.currentTab, 0)
            compare(backend.calls[backend.calls.length - 2], "clearAllGrids")
        }

        function test_tabsReleaseTheGridFirstAndLabelTheAxes() {
            connect()
            compare(backend.calls, ["clearGrids", "createInputGrid"])
            var cases = [
                { tab: "Zone", create: "createZoneGrid", left: "", top: "" },
                { tab: "Control Groups", create: "createGroupGrid", left: "", top: "" },
                { tab: "Input/Zone XPoint", create: "createInputZoneGrid", left: "Inputs", top: "Zones" },
                { tab: "Zone/Zone XPoint", create: "createZoneZoneGrid", left: "From Zones", top: "To Zones" },
            ]
            for (var i = 0; i < cases.length; ++i) {
                backend.calls = []
                press(tabButton(cases[i].tab))
                compare(backend.calls, ["clearGrids", cases[i].create], cases[i].tab)
                var crosspoint = cases[i].left !== ""
                compare(page.crosspointGrid !== null, crosspoint)
                compare(page.itemGrid !== null, !crosspoint)
                if (crosspoint) {
                    var control = findChild(page, "crossfadeGridControl")
                    compare(control.leftAxisLabel, cases[i].left)
                    compare(control.topAxisLabel, cases[i].top)
                    compare(control.topAxisHeight, 95)
                }
            }
            manager.hasAEC = true
            backend.calls = []
            press(tabButton("AEC SR/Zone XPoint"))
            compare(backend.calls, ["clearGrids", "createExpanderZoneGrid"])
            compare(findChild(page, "crossfadeGridControl").leftAxisLabel, "AEC SR Returns")
        }

        function test_applyGivesTheTimeToPickedItemsOrToTheGrid() {
            connect()
            var cells = page.itemGrid.items
            for (var i = 0; i < cells.count; ++i)
                cells.get(i).selected = (i === 1 || i === 6)
            page.timeInFrames = 125
            backend.calls = []
            press(findChild(page, "crossfadeApplyButton"))
            compare(backend.calls, ["set 125 " + cells.get(1).param1, "set 125 " + cells.get(6).param1])

            press(tabButton("Zone/Zone XPoint"))
            page.timeInFrames = 50
            press(findChild(page, "crossfadeApplyButton"))
            press(findChild(page, "crossfadeSelectAllButton"))
            press(findChild(page, "crossfadeDeselectAllButton"))
            compare(crosspoints.calls, ["setCrossfades 50", "selectAll", "deselectAll"])
        }

        function test_resetsAfterARestoreOrANewConfigurationAndNothingWhileDisconnected() {
            connect()
            var signals = ["completedRestoringConfig", "numberOfZonesChanged", "inputStereosChanged",
                           "zoneStereosChanged"]
            for (var i = 0; i < signals.length; ++i) {
                press(tabButton("Input/Zone XPoint"))
                backend.calls = []
                manager[signals[i]]()
                compare(backend.calls, ["clearAllGrids", "createInputGrid"], signals[i])
                compare(page.currentTab, 0)
                verify(page.crosspointGrid === null)
            }
            manager.connectedToUnit = false
            manager.connectionStatusChanged()
            verify(page.itemGrid === null)
            backend.calls = []
            manager.numberOfZonesChanged()
            compare(backend.calls, [])
        }
    }
}
