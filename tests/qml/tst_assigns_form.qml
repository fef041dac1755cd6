import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml"
import "qrc:/"

// The Assign page's own rules against a stand-in assign grid: the matrix and axis titles each
// mode button chooses, the group button's text, the hint, and the two pages (crosspoints and
// control groups) sharing one grid, so that the page being hidden never stops the grid the
// other page shows.
Item {
    id: root
    width: 1000; height: 700

    QtObject {
        id: grid
        property bool showing: false
        property bool allowControls: false
        property bool showText: false
        property int crosspointGroup: -1
        property var leftAxis: null
        property var topAxis: null
        property var cells: []
        property var calls: []
        function record(name, controls) {
            calls = calls.concat([name])
            allowControls = controls
            showText = name === "crosspointGroup"
        }
        function setForInputToGroup() { record("inputToGroup", false) }
        function setForZoneToGroup() { record("zoneToGroup", false) }
        function setForInputToZone() { record("inputToZone", true) }
        function setForZoneToZone() { record("zoneToZone", true) }
        function setForCrosspointGroup() { record("crosspointGroup", false) }
        function setForExpanderToZone() { record("expanderToZone", true) }
        function createCrosspointGroupSelectionGrid() { calls = calls.concat(["viewPicker"]); return null }
    }
    QtObject {
        id: systemManager
        property bool connectedToUnit: true
        property var assignGrid: grid
        property bool isMac: true
        property bool hasAEC: true
        property bool shiftKeyDown: false
        property bool controlKeyDown: false
    }

    Loader { id: xpointsLoader; anchors.fill: parent; active: false; sourceComponent: Component { AssignsForm { groupMode: false } } }
    Loader { id: groupsLoader; anchors.fill: parent; active: false; sourceComponent: Component { AssignsForm { groupMode: true } } }

    TestCase {
        name: "AssignsForm"
        when: windowShown

        function init() {
            grid.calls = []
            grid.showing = false
            grid.crosspointGroup = -1
            systemManager.isMac = true
            systemManager.hasAEC = true
            xpointsLoader.active = true
            groupsLoader.active = true
            // The crosspoint page shows, as the tab bar leaves it.
            groupsLoader.item.visible = false
            xpointsLoader.item.visible = false
            xpointsLoader.item.visible = true
        }
        function cleanup() {
            xpointsLoader.active = false
            groupsLoader.active = false
        }
        function child(page, name) { return findChild(page, name) }
        function click(item) {
            verify(item !== null)
            mouseClick(item, item.width / 2, item.height / 2)
        }

        function test_eachModeButtonChoosesItsMatrixAndTitles() {
            var data = [
                { page: xpointsLoader, button: "assignZoneZoneRadio", call: "zoneToZone", top: "To Zones", left: "From Zones", mode: 3 },
                { page: xpointsLoader, button: "assignAECReturnsRadio", call: "expanderToZone", top: "Zones", left: "AEC SR Returns", mode: 5 },
                { page: xpointsLoader, button: "assignInputZoneRadio", call: "inputToZone", top: "Zones", left: "Input Channels", mode: 2 },
                { page: groupsLoader, button: "assignZonesRadio", call: "zoneToGroup", top: "Control Groups", left: "Zones", mode: 1 },
                { page: groupsLoader, button: "assignXPointsRadio", call: "crosspointGroup", top: "Zones", left: "Input Channels", mode: 4 },
                { page: groupsLoader, button: "assignInputsRadio", call: "inputToGroup", top: "Control Groups", left: "Input Channels", mode: 0 },
            ]
            for (var i = 0; i < data.length; ++i) {
                var d = data[i]
                var page = d.page.item
                xpointsLoader.item.visible = page.groupMode === false
                groupsLoader.item.visible = page.groupMode === true
                grid.calls = []
                click(child(page, d.button))
                compare(grid.calls[grid.calls.length - 1], d.call, d.button)
                compare(page.assignMode, d.mode, d.button)
                compare(page.gridControl.topAxisLabel, d.top, d.button)
                compare(page.gridControl.leftAxisLabel, d.left, d.button)
                compare(page.contextualHelpString(), page.groupMode ? "Assign.htm#Assign.Control.Groups"
                                                                    : "Assign.htm#Assign.Crosspoints")
            }
        }

        function test_theGroupButtonNamesTheViewAndOpensItsPicker() {
            xpointsLoader.item.visible = false
            groupsLoader.item.visible = true
            var page = groupsLoader.item
            var button = child(page, "crosspointGroupButton")
            compare(button.enabled, false)
            click(child(page, "assignXPointsRadio"))
            compare(button.enabled, true)
            compare(button.text, "Combined")
            grid.crosspointGroup = 2
            compare(button.text, "Control Group 3")
            click(button)
            compare(grid.calls[grid.calls.length - 1], "viewPicker")
        }

        function test_theHintAndTheAECReturnsButtonFollowTheSystem() {
            var page = xpointsLoader.item
            compare(child(page, "xpointsAssignHint").text, "Shift-drag for line assign\nShift-Cmd-drag for box assign")
            systemManager.isMac = false
            compare(child(page, "xpointsAssignHint").text, "Shift-drag for line assign\nShift-Ctrl-drag for box assign")
            compare(child(page, "assignAECReturnsRadio").visible, true)
            systemManager.hasAEC = false
            compare(child(page, "assignAECReturnsRadio").visible, false)
            // The fader/mute view is offered only with crosspoint controls.
            compare(child(page, "xpointsShowFaderMuteButton").visible, true)
            click(child(page, "assignZoneZoneRadio"))
            compare(child(page, "xpointsShowFaderMuteButton").visible, true)
            grid.allowControls = false
            compare(child(page, "xpointsShowFaderMuteButton").visible, false)
        }

        function test_switchingPagesKeepsTheSharedGridShowing() {
            compare(grid.showing, true)
            compare(grid.calls[grid.calls.length - 1], "inputToZone")
            // Either order of the two visibility changes leaves the grid showing the new page.
            var orders = [["show", "hide"], ["hide", "show"]]
            for (var i = 0; i < orders.length; ++i) {
                var from = i === 0 ? xpointsLoader.item : groupsLoader.item
                var to = i === 0 ? groupsLoader.item : xpointsLoader.item
                for (var k = 0; k < 2; ++k) {
                    if (orders[i][k] === "show")
                        to.visible = true
                    else
                        from.visible = false
                }
                compare(grid.showing, true, "order " + i)
                compare(grid.calls[grid.calls.length - 1], to.groupMode ? "inputToGroup" : "inputToZone", "order " + i)
            }
            // Hiding the page that shows lets the grid go.
            xpointsLoader.item.visible = false
            compare(grid.showing, false)
        }
    }
}
