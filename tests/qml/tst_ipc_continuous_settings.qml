import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

// The continuous-control column over a stand-in editor: hidden without an active editor; the
// function box lists the offered functions and writes the chosen code; for each function only
// its rows show, with the channel and preset names; the pickers open in the popup; Audio Taper
// hides the level range; a bottom raised above the top moves the top, and back.
Item {
    id: root
    width: 400
    height: 600

    QtObject {
        id: editor
        property bool active: true
        property var availableFunctions: [0, 1, 2, 5, 6, 7]
        property int functionIndex: 1
        property bool usesInputChannel: false
        property bool usesZoneChannel: false
        property bool usesZoneFromChannel: false
        property bool usesZoneToChannel: false
        property bool usesGroupChannel: false
        property bool usesAudioLevels: false
        property bool usesSceneRange: false
        property int inputChannel: 2
        property int zoneChannel: 1
        property int zoneFromChannel: 0
        property int zoneToChannel: 3
        property int groupChannel: 4
        property int sceneIndexLow: 5
        property int sceneIndexHigh: 9
        property bool audioTaper: false
        property bool showValuesOnDisplay: false
        property bool minusInfMin: false
        property int audioRangeMin: 20000
        property int audioRangeMax: 30000
        property var calls: []
        // The drivers follow the fields both ways, as the editor's do.
        onAudioRangeMinChanged: audioRangeMinDriver.networkValue = audioRangeMin
        onAudioRangeMaxChanged: audioRangeMaxDriver.networkValue = audioRangeMax
        property QtObject audioRangeMinDriver: QtObject {
            property int min: 17664
            property int max: 35328
            property bool zeroAtMin: false
            property int networkValue: 20000
            onNetworkValueChanged: editor.audioRangeMin = networkValue
        }
        property QtObject audioRangeMaxDriver: QtObject {
            property int min: 17664
            property int max: 35328
            property bool zeroAtMin: false
            property int networkValue: 30000
            onNetworkValueChanged: editor.audioRangeMax = networkValue
        }
        function functionLabelForFunctionType(f) {
            return ["Unused", "I/P Level", "Zone Level", "Zone Source Select", "Preset Select",
                    "Control Group Level", "I/P XPoint Level", "Zone XPoint Level"][f]
        }
        function picker(name) { calls.push(name); return { name: name } }
        function createInputChannelGridSelection() { return picker("input") }
        function createZoneChannelGridSelection() { return picker("zone") }
        function createZoneFromChannelGridSelection() { return picker("zoneFrom") }
        function createZoneToChannelGridSelection() { return picker("zoneTo") }
        function createGroupChannelGridSelection() { return picker("group") }
        function createSceneLowGridSelection() { return picker("sceneLow") }
        function createSceneHighGridSelection() { return picker("sceneHigh") }
    }
    QtObject {
        id: manager
        function inputChannelBackend(i) { return { numberedName: "In " + (i + 1) } }
        function zoneChannelBackend(i) { return { numberedName: "Zn " + (i + 1) } }
        function groupBackend(i) { return { numberedName: "Grp " + (i + 1) } }
        property var sceneManager: QtObject {
            property var sceneNameBackend: QtObject {
                function sceneLabelForIndex(i) { return "P" + (i + 1) }
            }
        }
    }
    QtObject {
        id: popup
        property var opened: []
        function openSelection(model) { opened.push(model.name) }
    }

    IPCContinuousSettings {
        id: column
        width: 320
        editor: null
        manager: manager
        gridSelectionPopup: popup
    }

    TestCase {
        name: "IPCContinuousSettings"
        when: windowShown

        function item(name) { return findChild(column, name) }
        // Rows are placed on the next polish; the checks need them placed now.
        function settle() { item("ccRows").forceLayout() }
        function shows(name) {
            var i = item(name)
            verify(i !== null, name)
            // A row is shown when the control and the row holding it are.
            return i.visible && i.parent.visible && column.visible
        }
        function setFunction(code, uses) {
            var flags = ["Input", "Zone", "ZoneFrom", "ZoneTo", "Group", "Audio", "Scene"]
            var map = { Input: "usesInputChannel", Zone: "usesZoneChannel", ZoneFrom: "usesZoneFromChannel",
                        ZoneTo: "usesZoneToChannel", Group: "usesGroupChannel", Audio: "usesAudioLevels",
                        Scene: "usesSceneRange" }
            for (var i = 0; i < flags.length; ++i)
                editor[map[flags[i]]] = uses.indexOf(flags[i]) >= 0
            editor.functionIndex = code
            settle()
        }
        function init() {
            column.editor = null
            editor.active = true
            editor.availableFunctions = [0, 1, 2, 5, 6, 7]
            editor.audioTaper = false
            editor.calls = []
            popup.opened = []
            setFunction(1, ["Input", "Audio"])
        }

        function test_hiddenWithoutAnActiveEditor() {
            compare(column.visible, false)
            column.editor = editor
            settle()
            compare(column.visible, true)
            verify(column.implicitHeight > 0)
            editor.active = false
            compare(column.visible, false)
            compare(column.implicitHeight, 0)
        }

        function test_functionBoxListsTheOfferedFunctionsAndWritesTheCode() {
            column.editor = editor
            var box = item("ccFunctionCombo")
            compare(box.model, ["Unused", "I/P Level", "Zone Level", "Control Group Level", "I/P XPoint Level",
                                "Zone XPoint Level"])
            compare(box.currentIndexSource, 1)
            box.currentIndex = 3
            box.activated()
            compare(editor.functionIndex, 5)
            editor.availableFunctions = [0, 3, 4]
            compare(box.model, ["Unused", "Zone Source Select", "Preset Select"])
            // A code not in the list shows the first entry.
            compare(box.currentIndexSource, 0)
            editor.functionIndex = 4
            compare(box.currentIndexSource, 2)
        }

        function test_rowsPerFunction_data() {
            return [
                { tag: "Unused", code: 0, uses: [], rows: [] },
                { tag: "I/P Level", code: 1, uses: ["Input", "Audio"],
                  rows: ["ccInputButton", "ccAudioTaperBox", "ccShowValuesBox", "ccRangeMinEdit", "ccRangeMaxEdit",
                         "ccMinusInfBox"] },
                { tag: "Zone Level", code: 2, uses: ["Zone", "Audio"],
                  rows: ["ccZoneButton", "ccAudioTaperBox", "ccShowValuesBox", "ccRangeMinEdit", "ccRangeMaxEdit",
                         "ccMinusInfBox"] },
                { tag: "Zone Source Select", code: 3, uses: ["Zone"], rows: ["ccZoneButton"] },
                { tag: "Preset Select", code: 4, uses: ["Scene"], rows: ["ccSceneLowButton", "ccSceneHighButton"] },
                { tag: "Control Group Level", code: 5, uses: ["Group", "Audio"],
                  rows: ["ccGroupButton", "ccAudioTaperBox", "ccShowValuesBox", "ccRangeMinEdit", "ccRangeMaxEdit",
                         "ccMinusInfBox"] },
                { tag: "I/P XPoint Level", code: 6, uses: ["Input", "Zone", "Audio"],
                  rows: ["ccInputButton", "ccZoneButton", "ccAudioTaperBox", "ccShowValuesBox", "ccRangeMinEdit",
                         "ccRangeMaxEdit", "ccMinusInfBox"] },
                { tag: "Zone XPoint Level", code: 7, uses: ["ZoneFrom", "ZoneTo", "Audio"],
                  rows: ["ccZoneFromButton", "ccZoneToButton", "ccAudioTaperBox", "ccShowValuesBox",
                         "ccRangeMinEdit", "ccRangeMaxEdit", "ccMinusInfBox"] },
            ]
        }
        function test_rowsPerFunction(data) {
            column.editor = editor
            setFunction(data.code, data.uses)
            var all = ["ccInputButton", "ccZoneButton", "ccZoneFromButton", "ccZoneToButton", "ccGroupButton",
                       "ccSceneLowButton", "ccSceneHighButton", "ccAudioTaperBox", "ccShowValuesBox",
                       "ccRangeMinEdit", "ccRangeMaxEdit", "ccMinusInfBox"]
            for (var i = 0; i < all.length; ++i)
                compare(shows(all[i]), data.rows.indexOf(all[i]) >= 0, all[i])
            verify(shows("ccFunctionCombo"))
            // Every shown row fits the column.
            for (var j = 0; j < data.rows.length; ++j) {
                var r = item(data.rows[j])
                var p = r.mapToItem(column, 0, 0)
                verify(p.x >= 0 && p.x + r.width <= column.width, data.rows[j] + " within the width")
                verify(p.y >= 0 && p.y + r.height <= column.implicitHeight, data.rows[j] + " within the height")
            }
        }

        function test_buttonsShowTheNamesAndOpenThePickers() {
            column.editor = editor
            setFunction(6, ["Input", "Zone", "Audio"])
            compare(item("ccInputButton").text, "In 3")
            compare(item("ccZoneButton").text, "Zn 2")
            setFunction(7, ["ZoneFrom", "ZoneTo", "Audio"])
            compare(item("ccZoneFromButton").text, "Zn 1")
            compare(item("ccZoneToButton").text, "Zn 4")
            setFunction(5, ["Group", "Audio"])
            compare(item("ccGroupButton").text, "Grp 5")
            setFunction(4, ["Scene"])
            compare(item("ccSceneLowButton").text, "P6")
            compare(item("ccSceneHighButton").text, "P10")
            editor.sceneIndexHigh = 11
            compare(item("ccSceneHighButton").text, "P12")

            var buttons = ["ccInputButton", "ccZoneButton", "ccZoneFromButton", "ccZoneToButton", "ccGroupButton",
                           "ccSceneLowButton", "ccSceneHighButton"]
            for (var i = 0; i < buttons.length; ++i)
                item(buttons[i]).clicked()
            compare(popup.opened, ["input", "zone", "zoneFrom", "zoneTo", "group", "sceneLow", "sceneHigh"])
        }

        function test_audioTaperHidesTheRangeAndTheBoxesWrite() {
            column.editor = editor
            settle()
            verify(shows("ccRangeMinEdit"))
            var taper = item("ccAudioTaperBox")
            mouseClick(taper)
            compare(editor.audioTaper, true)
            settle()
            verify(!shows("ccRangeMinEdit"))
            verify(!shows("ccRangeMaxEdit"))
            verify(!shows("ccMinusInfBox"))
            verify(shows("ccShowValuesBox"))
            mouseClick(item("ccShowValuesBox"))
            compare(editor.showValuesOnDisplay, true)
            mouseClick(taper)
            compare(editor.audioTaper, false)
            settle()
            mouseClick(item("ccMinusInfBox"))
            compare(editor.minusInfMin, true)
            // The unit's report changes the boxes.
            editor.minusInfMin = false
            compare(item("ccMinusInfBox").checked, false)
        }

        function test_rangeEndsPullEachOther() {
            column.editor = editor
            editor.audioRangeMin = 20000
            editor.audioRangeMax = 30000
            var min = item("ccRangeMinEdit")
            var max = item("ccRangeMaxEdit")
            compare(min.currentUWORD, 20000)
            min.setValueUWORD(32000)
            compare(editor.audioRangeMin, 32000)
            compare(editor.audioRangeMax, 32000)
            max.setValueUWORD(25000)
            compare(editor.audioRangeMax, 25000)
            compare(editor.audioRangeMin, 25000)
            // Within the range nothing else moves.
            min.setValueUWORD(21000)
            compare(editor.audioRangeMax, 25000)
        }
    }
}
