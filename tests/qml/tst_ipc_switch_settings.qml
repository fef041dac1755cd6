import QtQuick 2.15
import QtTest 1.15
import Brindlet 1.0
import "qrc:/"

// The switch part of the controller set-up page over stand-in soft-control editors: the tabs
// by controller kind and by what the press does, the rows each function uses, the Function box
// writing the code (and the press taking the lamp's invert), the paging-zones text, the colour
// swatches, and the control-string button opening its dialog for the editor shown.
Item {
    id: root
    width: 900
    height: 1100

    Component {
        id: editorComponent
        QtObject {
            property bool active: true
            property bool isLED: false
            property var availableFunctions: [0, 1, 2, 4, 21, 22, 23]
            function functionLabelForFunctionType(code) {
                return ({ 0: "Unused", 1: "I/P Mute", 2: "Zone Mute", 4: "External Control", 21: "Paging",
                          22: "Static LED", 23: "IP Control" })[code] || "Unknown function type"
            }
            property int functionIndex: 0
            readonly property bool showOnlyPress: functionIndex === 21
            property bool usesInputChannel: false
            property bool usesZoneChannel: false
            property bool usesZoneFromChannel: false
            property bool usesZoneToChannel: false
            property bool usesGroupChannel: false
            property bool usesMIDI: false
            property bool usesLayer: false
            property bool usesScene: false
            property bool usesSceneRange: false
            property bool usesInvertMute: false
            property bool usesMuteType: false
            property bool usesAudioPlayer: false
            property bool usesLevelSensing: false
            property bool usesLevelRangeMin: false
            property bool usesLevelRangeMax: false
            property bool usesMinusInfMin: false
            property bool usesPagingZones: false
            property bool usesLEDColourChoice: false
            property bool usesIPSetup: false
            property bool pressSetsLED: true
            property bool invertMute: false
            property int inputChannel: 0
            property int zoneChannel: 0
            property int muteType: 0
            property bool minusInfMin: false
            property int layerIndex: 0
            property int maxLayer: 1
            property int audioTrackIndex: 0
            property int audioTrackMode: 0
            property int zoneFromChannel: 0
            property int zoneToChannel: 0
            property int groupChannel: 0
            property int sceneIndex: 0
            property int sceneIndexLow: 0
            property int sceneIndexHigh: 0
            property int rgbColour: 0
            property var midi: [0x90, 0x3C]
            property string pagingZonesLabel: "No Zones Set"
            property int levelSensingMeter: 1
            property string customIPAddress: ""
            property int customIPPortNumber: 0
            property int customIPSendType: 0
            property var levelRangeMinDriver: null
            property var levelRangeMaxDriver: null
            property var levelSensingOnDriver: null
            property var levelSensingOffDriver: null
            property var levelSensingHoldDriver: null
            property var pickers: []
            function createInputChannelGridSelection(halves) { pickers.push("input"); return null }
            function createZoneChannelGridSelection() { pickers.push("zone"); return null }
            function createPagingZonesGridSelection() { pickers.push("paging"); return null }
            function setMIDI(list) { midi = list }
        }
    }
    QtObject {
        id: manager
        function inputChannelBackend(i) { return { numberedName: (i + 1) + ": Mic " + (i + 1), isStereoLHS: false, isStereoRHS: false } }
        function zoneChannelBackend(i) { return { numberedName: (i + 1) + ": Zone " + (i + 1) } }
        function groupBackend(i) { return null }
        function colourForIndex(i) { return ["black", "red", "lime", "yellow", "blue", "magenta", "cyan", "white"][i] }
        function convertMIDIOrCustomIPToQString(list, base) {
            return list.map(function(v) { return (v < 16 ? "0" : "") + v.toString(16).toUpperCase() }).join(",")
        }
        function verifyMIDIFromQString(text, base) { return -1 }
        function isIPAddressValid(text) { return true }
    }

    IPCSwitchSettings {
        id: page
        anchors.fill: parent
        manager: manager
    }

    TestCase {
        name: "IPCSwitchSettings"
        when: windowShown

        property var press: null
        property var release: null
        property var led: null

        function item(name) { return findChild(page, name) }
        // Rows just shown are placed on the next layout pass: make it now, then click.
        function click(name) {
            item("ipcSwitchRows").forceLayout()
            mouseClick(item(name))
        }
        function init() {
            press = editorComponent.createObject(root)
            release = editorComponent.createObject(root)
            led = editorComponent.createObject(root, { isLED: true })
            page.ipcUnitType = SystemManagerControllers.RP_6_TYPE
            page.softControlPress = press
            page.softControlRelease = release
            page.softControlLED = led
            page.selectedTab = 0
            page.showTabs = true
        }
        function cleanup() {
            page.softControlPress = null
            page.softControlRelease = null
            page.softControlLED = null
            press.destroy(); release.destroy(); led.destroy()
        }

        function test_tabsFollowTheKindAndThePressFunction() {
            compare(item("ipcSwitchTab0").text, "Press")
            compare(item("ipcSwitchTab1").text, "Release")
            verify(item("ipcSwitchTab2").visible)
            mouseClick(item("ipcSwitchTab2"))
            compare(page.selectedTab, 2)
            verify(page.shown === led)
            // Paging on the press: only the press tab, and it is selected.
            press.functionIndex = 21
            compare(page.selectedTab, 0)
            verify(!item("ipcSwitchTab1").visible)
            verify(!item("ipcSwitchTab2").visible)
            press.functionIndex = 0
            verify(item("ipcSwitchTab1").visible)

            mouseClick(item("ipcSwitchTab2"))
            page.ipcUnitType = SystemManagerControllers.LEVEL_SENSING_TYPE
            compare(page.selectedTab, 0)
            compare(item("ipcSwitchTab0").text, "On")
            compare(item("ipcSwitchTab1").text, "Off")
            verify(!item("ipcSwitchTab2").visible)
            verify(item("ipcLevelSensingPanel").visible)
            // A frame with its own tabs hides these and picks the editor shown.
            page.showTabs = false
            verify(!item("ipcSwitchTabs").visible)
            page.selectedTab = 1
            verify(page.shown === release)
            page.showTabs = true
            // Only a lamp editor: the LED tab.
            page.ipcUnitType = SystemManagerControllers.RP_6_TYPE
            page.softControlPress = null
            compare(page.selectedTab, 2)
        }

        function test_rowsFollowTheUsesFlagsAndTheFunctionBoxWritesTheCode() {
            verify(item("ipcSwitchRows").visible)
            verify(!item("ipcSwitchInput").visible)
            press.usesInputChannel = true
            press.inputChannel = 3
            verify(item("ipcSwitchInput").visible)
            compare(item("ipcSwitchInput").text, "4: Mic 4")
            click("ipcSwitchInput")
            compare(press.pickers, ["input"])

            compare(item("ipcSwitchFunction").model.length, 7)
            compare(item("ipcSwitchFunction").model[3], "External Control")
            led.usesInvertMute = true
            led.invertMute = true
            var box = item("ipcSwitchFunction")
            box.currentIndex = 1
            box.activated()
            compare(press.functionIndex, 1)
            verify(press.invertMute)
            // A code the list does not hold shows the first entry.
            press.functionIndex = 30
            compare(box.currentIndex, 0)

            press.usesMIDI = true
            verify(item("ipcSwitchString").visible)
            compare(item("ipcSwitchString").text, "90,3C")
            click("ipcSwitchChangeString")
            var dialog = findChild(page, "ipcControlStringDialog")
            tryCompare(dialog, "opened", true)
            verify(dialog.editor === press)
            dialog.close()

            press.usesPagingZones = true
            press.pagingZonesLabel = "Zn 1,2,5,9..."
            compare(item("ipcSwitchPagingZones").text, "Zn 1,2,5,9...")
            click("ipcSwitchPagingZones")
            compare(press.pickers, ["input", "paging"])

            press.usesInvertMute = true
            verify(item("ipcSwitchInvert").visible)
            press.pressSetsLED = false
            verify(!item("ipcSwitchInvert").visible)
        }

        function test_colourSwatchesWriteTheColourAndShowTwoStatesOnGPIO() {
            mouseClick(item("ipcSwitchTab2"))
            led.usesLEDColourChoice = true
            verify(item("ipcSwitchColour7").visible)
            click("ipcSwitchColour4")
            compare(led.rgbColour, 4)
            compare(item("ipcSwitchColour4").border.width, 4)
            page.ipcUnitType = SystemManagerControllers.RP_GPIO_TYPE
            page.selectedTab = 2
            compare(findChild(page, "ipcSwitchColourRepeater").count, 2)
        }
    }
}
