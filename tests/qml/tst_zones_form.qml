import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

// The zones list's own rules, against stand-in zones: a click on a box of a linked zone selects
// that zone and tab (a zone still connecting cannot be selected), the selected tab's title
// returns to the list where it was, hovering a box sends its monitor point, a change of the zone
// count drops the selection, and the strip's boxes follow their zone (crosspoint labels readable
// on their source's colour).
Item {
    id: root
    width: 1000
    height: 600

    QtObject {
        id: systemManager
        property var zoneChannelBackendsNoRHS: []
        property var monitorCalls: []
        property var delaySettingsUnitZoneDriver: null
        property var delaySettingsTemperatureDriver: null
        signal connectionStatusChanged()
        signal zoneStereosChanged()
        signal numberOfZonesChanged()
        function monitorZonePoint(zone, point) { monitorCalls = monitorCalls.concat([[zone, point]]) }
        function monitorClear() { monitorCalls = monitorCalls.concat([["clear"]]) }
        function colourForIndex(i) { return "#336699" }
        // As the real one: black on the light last colour only.
        function contrastColourForIndex(i) { return i === 7 ? "black" : "white" }
    }

    Component {
        id: inputComponent
        QtObject {
            property string name: "Mic"
            property color colour: "red"
            property int colourIndex: 1
            property var meterDriver: null
        }
    }
    Component {
        id: zoneComponent
        QtObject {
            property int channelNumber: 0
            property string name: "Zone"
            property color colour: "#336699"
            property int colourIndex: 2
            property bool isStereoLHS: false
            property bool isStereoRHS: false
            property bool channelConnectionCompleted: true
            property int numberOfXOvers: 0
            property var stereoRHSBackend: null
            property var priorityInput1: null
            property var priorityInput2: null
            property var priorityInput1MeterGRDriver: null
            property var priorityInput2MeterGRDriver: null
            property var activeCrosspoints: []
            property int shown: 0
            function becameVisible(busy) { shown += 1 }
        }
    }

    ZonesForm { id: form; anchors.fill: parent }

    TestCase {
        name: "ZonesForm"
        when: windowShown

        readonly property int pitch: 53
        readonly property real stripWidth: form.stripWidth
        readonly property var widths: [120, 50, 66, 60, 60, 60, 60, 60, 50, 40, 70, 50, 60]

        function boxCentre(k) {
            var spacing = (stripWidth - 806) / 12
            var x = 0
            for (var i = 0; i < k; ++i)
                x += widths[i]
            return x + k * spacing + widths[k] / 2
        }
        function list() { return findChild(form, "zonesList") }
        function zones(n, extra) {
            var out = []
            for (var z = 0; z < n; ++z) {
                var p = { channelNumber: z, name: "Zone " + (z + 1) }
                for (var key in extra)
                    p[key] = extra[key]
                out.push(zoneComponent.createObject(root, p))
            }
            return out
        }

        function init() {
            systemManager.zoneChannelBackendsNoRHS = zones(20, {})
            systemManager.monitorCalls = []
            form.dropSelection()
            systemManager.monitorCalls = []
            waitForRendering(form)
        }

        function test_a_click_selects_the_zone_and_its_tab_and_the_title_returns() {
            var zonesNow = systemManager.zoneChannelBackendsNoRHS
            // Scroll down by four strips first: that position comes back.
            for (var i = 0; i < 4; ++i)
                mouseClick(findChild(form, "zonesListDownButton"))
            tryCompare(list(), "contentY", 4 * pitch)
            mouseClick(list(), boxCentre(8), pitch + 24)    // the second visible strip, Delay
            compare(form.selectedEntry, 5)
            compare(form.selectedTab, 8)
            compare(zonesNow[5].shown, 1)
            verify(findChild(form, "selectedZoneForm").visible)
            compare(systemManager.monitorCalls[systemManager.monitorCalls.length - 1], [5, 11])
            // Another title switches the tab; the selected one's title returns to the list.
            mouseClick(findChild(form, "zoneTitle10"))
            compare(form.selectedTab, 10)
            mouseClick(findChild(form, "zoneTitle10"))
            compare(form.selectedEntry, -1)
            tryCompare(list(), "contentY", 4 * pitch)
            compare(systemManager.monitorCalls[systemManager.monitorCalls.length - 1], ["clear"])
        }

        function test_a_zone_still_connecting_cannot_be_selected() {
            var zonesNow = zones(3, { channelConnectionCompleted: false })
            systemManager.zoneChannelBackendsNoRHS = zonesNow
            waitForRendering(form)
            var strip = findChild(list(), "zoneStrip0")
            verify(findChild(strip, "zoneStripConnecting").visible)
            mouseMove(list(), boxCentre(5), 24)
            mouseClick(list(), boxCentre(5), 24)
            compare(form.selectedEntry, -1)
            compare(zonesNow[0].shown, 0)
            compare(systemManager.monitorCalls.length, 0)
            zonesNow[0].channelConnectionCompleted = true
            verify(!findChild(strip, "zoneStripConnecting").visible)
        }

        function test_hover_sends_the_boxs_monitor_point() {
            var data = [[4, 5], [5, 6], [7, 7], [12, 14], [0, 0]]
            for (var i = 0; i < data.length; ++i) {
                mouseMove(list(), boxCentre(data[i][0]), 2 * pitch + 20)
                compare(systemManager.monitorCalls[systemManager.monitorCalls.length - 1], [2, data[i][1]], "box " + data[i][0])
            }
            mouseMove(list(), boxCentre(1) - widths[1] / 2 - 2, 2 * pitch + 20)   // a gap
            compare(systemManager.monitorCalls[systemManager.monitorCalls.length - 1], ["clear"])
        }

        function test_a_new_zone_count_drops_the_selection() {
            verify(form.selectEntry(3, 2))
            systemManager.numberOfZonesChanged()
            compare(form.selectedEntry, -1)
            compare(list().contentY, 0)
            verify(form.goToZoneStrip(7, 4))
            compare(form.selectedEntry, 7)
            systemManager.zoneStereosChanged()
            compare(form.selectedEntry, -1)
        }

        function test_priority_rows_and_speaker_icon_follow_the_zone() {
            var z = zoneComponent.createObject(root, { channelNumber: 0, numberOfXOvers: 3 })
            systemManager.zoneChannelBackendsNoRHS = [z]
            waitForRendering(form)
            var strip = findChild(list(), "zoneStrip0")
            verify(findChild(strip, "zoneStripSpeakerIcon").visible)
            z.numberOfXOvers = 0
            verify(!findChild(strip, "zoneStripSpeakerIcon").visible)
            z.priorityInput1 = inputComponent.createObject(root)
            z.priorityInput2 = inputComponent.createObject(root)
            waitForRendering(form)
            var rows = []
            var found = function(item) {
                for (var i = 0; i < item.children.length; ++i) {
                    var c = item.children[i]
                    if (c.input !== undefined && c.visible)
                        rows.push(c.height)
                    found(c)
                }
            }
            found(strip)
            compare(rows, [19, 19])
            z.priorityInput2 = null
            rows = []
            found(strip)
            compare(rows, [40])
        }

        function test_crosspoint_labels_take_the_contrast_colour_of_their_source() {
            var light = inputComponent.createObject(root, { name: "Lectern", colour: "white", colourIndex: 7 })
            var dark = inputComponent.createObject(root, { name: "Mic", colour: "red", colourIndex: 1 })
            var expander = Qt.createQmlObject("import QtQuick 2.15; QtObject { property string name: 'AEC 1' }", root)
            var z = zoneComponent.createObject(root, { channelNumber: 0, activeCrosspoints: [light, dark, expander] })
            systemManager.zoneChannelBackendsNoRHS = [z]
            waitForRendering(form)
            var strip = findChild(list(), "zoneStrip0")
            var want = [["Lectern", "#000000"], ["Mic", "#ffffff"], ["AEC 1", "#ffffff"]]
            for (var i = 0; i < want.length; ++i) {
                var label = findChild(strip, "zoneXpointLabel" + i)
                compare(label.text, want[i][0])
                compare(String(label.color), want[i][1], want[i][0])
            }
            light.colourIndex = 2
            compare(String(findChild(strip, "zoneXpointLabel0").color), "#ffffff")
        }
    }
}
