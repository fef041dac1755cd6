import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

// The I/O page against a recording grid: each choice of mode, target and source calls the
// grid with the type name of the chosen entry and titles the axes; the page tells the grid
// when it shows; a header click opens the information popup only for a header that stands
// for a source or a patch point, and closing it tells the grid.
Item {
    id: root
    width: 1024
    height: 700

    QtObject {
        id: grid
        property bool showing: false
        property var calls: []
        property var prepared: []
        property int closedCount: 0
        property bool answer: true
        readonly property var inputSourceTypes: ["Local Inputs", "Serial I/O", "Mirobus", "I/O Port", "SigGen"]
        readonly property var inputTopTitles: ["Local Inputs", "Playback", "Mirobus Inputs", "I/O Port Inputs", "SigGen"]
        readonly property var zoneTargetTypes: ["Local Outputs", "Mirobus", "I/O Port"]
        readonly property var zoneTopTitles: ["Local Outputs", "Mirobus Outputs", "I/O Port Outputs"]
        readonly property var directOutTargetTypes: zoneTargetTypes
        readonly property var directOutTopTitles: zoneTopTitles
        readonly property var listenTargetTypes: zoneTargetTypes
        readonly property var listenTopTitles: zoneTopTitles
        property var leftAxis: ListModel {
            ListElement { label: "1: Zone 1"; available: true; audioSourceType: 1; audioSourceChannel: 0; patchType: 9; patchChannel: -1 }
            ListElement { label: "2: Zone 2"; available: true; audioSourceType: 1; audioSourceChannel: 0; patchType: 9; patchChannel: -1 }
        }
        property var topAxis: ListModel {
            ListElement { label: "1"; available: true; audioSourceType: 1; audioSourceChannel: 0; patchType: 4; patchChannel: 0 }
            ListElement { label: "2"; available: true; audioSourceType: 1; audioSourceChannel: 0; patchType: 4; patchChannel: 1 }
            ListElement { label: "3"; available: false; audioSourceType: 0; audioSourceChannel: 2; patchType: 9; patchChannel: -1 }
        }
        property var cells: []
        readonly property bool allowControls: false
        readonly property bool showText: false
        property string popupTitle: "Local Output 2"
        property string popupInfo: "Unassigned"
        property int popupChannel: 1
        property bool popupOutputSRCSharedPair: false
        property bool popupOutputSRCSharedPort: false
        property var popupOutputPolarityDriver: null
        property var popupOutputSampleRateDriver: null
        property var popupSRCBypassDriver: null
        property var popupMicPrePadDriver: null
        property var popupMicPre48VDriver: null
        property var popupMicPreGainDriver: null
        function record(what) { var c = calls.slice(); c.push(what); calls = c }
        function setForZone(t) { record("zone " + t) }
        function setForDirectOut(t) { record("directOut " + t) }
        function setForListenOut(t) { record("listen " + t) }
        function setForInput(t) { record("input " + t) }
        function setForTieLine(s, t) { record("tie " + s + " -> " + t) }
        function clicked(r, c) { return false }
        function preparePopup(type, channel, patchType, patchChannel) {
            prepared = [type, channel, patchType, patchChannel]
            return answer
        }
        function popupClosed() { closedCount += 1 }
    }

    QtObject {
        id: manager
        property bool connectedToUnit: true
        property var ioGrid: grid
        signal forceCloseAllPopups()
    }

    IOForm {
        id: form
        anchors.fill: parent
        manager: manager
    }

    TestCase {
        name: "IOForm"
        when: windowShown

        function find(name, item) {
            item = item || form
            if (item.objectName === name)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = find(name, item.children[i])
                if (found)
                    return found
            }
            return null
        }
        function choose(name) {
            wait(0)   // the buttons of the row's previous entries are gone
            var button = find(name)
            verify(button !== null, name)
            // A row places new buttons when it is next polished: until then a click at the
            // button's centre lands on whatever stands there.
            tryVerify(function() { return !isPolishScheduled(button.parent) })
            mouseClick(button)
        }
        function lastCall() { return grid.calls[grid.calls.length - 1] }
        function gridControl() { return find("ioGridControl") }

        function init() {
            form.visible = true
            choose("ioModeButton0")
            grid.calls = []
            grid.answer = true
        }

        function test_defaults_are_zones_into_the_first_target() {
            verify(grid.showing)
            compare(form.modeIndex, 0)
            compare(find("ioChoiceLabel").text, "Zone Target: ")
            compare(gridControl().leftAxisLabel, "Zones")
            compare(gridControl().topAxisLabel, "Local Outputs")
            compare(find("ioShiftDragNote").text, "Shift-drag for line assign")
            compare(find("ioTitle").text, "I/O")
        }

        function test_each_choice_calls_the_grid_data() {
            return [
                { tag: "zones, I/O port", mode: 0, choice: 2, call: "zone I/O Port", left: "Zones", top: "I/O Port Outputs", label: "Zone Target: " },
                { tag: "direct outs, Mirobus", mode: 1, choice: 1, call: "directOut Mirobus", left: "I/P Direct Outs", top: "Mirobus Outputs", label: "I/P Direct Out Target: " },
                { tag: "monitor, local", mode: 2, choice: 0, call: "listen Local Outputs", left: "Monitor Outs", top: "Local Outputs", label: "Monitor Target: " },
                { tag: "inputs, playback", mode: 3, choice: 1, call: "input Serial I/O", left: "Input Channels", top: "Playback", label: "Input Source: " },
                { tag: "tie lines, signal generators", mode: 4, choice: 4, call: "tie SigGen -> Local Outputs", left: "Local Outputs", top: "SigGen", label: "Source: " },
            ]
        }
        function test_each_choice_calls_the_grid(data) {
            choose("ioModeButton" + data.mode)
            compare(find("ioChoiceLabel").text, data.label)
            choose("ioChoiceButton" + data.choice)
            compare(lastCall(), data.call)
            compare(gridControl().leftAxisLabel, data.left)
            compare(gridControl().topAxisLabel, data.top)
            compare(find("ioTieTargetBar").visible, data.mode === 4)
        }

        function test_tie_lines_choose_source_and_target_apart() {
            choose("ioModeButton4")
            compare(lastCall(), "tie Local Inputs -> Local Outputs")
            choose("ioChoiceButton3")
            choose("ioTieTargetButton2")
            compare(lastCall(), "tie I/O Port -> I/O Port")
            compare(gridControl().leftAxisLabel, "I/O Port Outputs")
            compare(gridControl().topAxisLabel, "I/O Port Inputs")
            // A new mode starts at its first entry again.
            choose("ioModeButton3")
            compare(lastCall(), "input Local Inputs")
        }

        function test_the_page_tells_the_grid_whether_it_shows() {
            form.visible = false
            verify(!grid.showing)
            form.visible = true
            verify(grid.showing)
        }

        function test_a_header_click_opens_the_popup_for_its_item() {
            var control = gridControl()
            var popup = form.informationPopup
            // Column 2's header: a patch point.
            mouseClick(control, 135 + 37 * 1 + 18, 45)
            compare(grid.prepared, [1, 0, 4, 1])
            tryCompare(popup, "visible", true)
            var closed = grid.closedCount
            popup.close()
            tryCompare(grid, "closedCount", closed + 1)
            // A header the grid refuses opens nothing.
            grid.answer = false
            mouseClick(control, 80, 60 + 37 * 1 + 18)
            compare(grid.prepared, [1, 0, 9, -1])
            compare(popup.visible, false)
        }
    }
}
