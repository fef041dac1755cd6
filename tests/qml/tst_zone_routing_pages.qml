import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

// The zone's priority-inputs and outputs pages over stand-in zone backends: what each shows
// for the zone's inputs, outputs, pairs and crossover, what it asks the backend for when a
// button is pressed, and when the outputs page reads its lists again and which point it
// monitors.
Item {
    id: root
    width: 1000; height: 700

    // The system manager's part the pages read, recording the monitor points asked for.
    QtObject {
        id: manager
        property int connectedUnitType: 0
        property var monitored: []
        property var xoverGraphBackend: null
        function zoneChannelBackend(i) { return i === 5 ? rightZone : null }
        function monitorZonePoint(zone, point) { monitored.push("zone " + zone + " " + point) }
        function monitorXOverPoint(zone, way, point) { monitored.push("way " + zone + "/" + way + " " + point) }
    }
    // A picker popup that records what it was asked to show.
    QtObject {
        id: picker
        property var opened: []
        function openSelection(model) { opened.push(model) }
    }
    QtObject { id: polarityDriver; property bool value: false }

    component StandInZone: QtObject {
        property int channelNumber: 0
        property bool isStereoLHS: false
        property int numberOfXOvers: 0
        property color colour: "red"
        property var names: ["Output"]
        property var targets: ["Unassigned"]
        property var polarity: [null]
        property int reads: 0
        property var asked: []
        signal outputChangedSignal()
        signal xOversChanged()
        function zoneOutputs() { return names }
        function zoneOutputTargets() { reads++; return targets }
        function zoneOutputPolarityDrivers() { return polarity }
        function createZoneOutputRoutingGridSelection(w) { asked.push("output " + channelNumber + "/" + w); return "picker" }
        // Priority inputs.
        property var priorityInput1: null
        property var priorityInput2: null
        property var priorityInput1MeterGRDriver: null
        property var priorityInput2MeterGRDriver: null
        // Limiters: the zone's own and its ways'.
        property string numberedName: "5: Stage"
        property var limiterBackend: null
        property var xover0LimiterBackend: null
        property var xover1LimiterBackend: null
        property var xover2LimiterBackend: null
        property var xover3LimiterBackend: null
        function createPriorityInputGridSelection(which) { asked.push("priority " + which); return "picker" }
    }
    StandInZone { id: leftZone; channelNumber: 4 }
    StandInZone { id: rightZone; channelNumber: 5 }
    QtObject { id: input3; property string name: "Lectern"; property string numberedName: "3: Lectern" }

    component StandInLimiter: QtObject {
        property var thresholdDriver: QtObject { property int networkValue: 32768 - 6 * 256; property int min: 0
                                                 property int max: 65535; property int valueUWORD: networkValue }
        property var bypassDriver: QtObject { property bool value: false }
        property var attackDriver: null
        property var releaseDriver: null
        property var faderDriver: null
        property var polarityDriver: null
        property var meterInputDriver: null
        property var meterGRDriver: null
        property var meterOutputDriver: null
        property var meterInputRHSDriver: null
        property var meterGRRHSDriver: null
        property var meterOutputRHSDriver: null
        property int zoneNumber: 4
        property int wayNumber: -1
    }
    StandInLimiter { id: zoneLimiter }
    StandInLimiter { id: highLimiter; wayNumber: 1 }

    QtObject { id: thresholdDriver; property int networkValue: 32768 - 30 * 256; property int min: 32768 - 80 * 256
               property int max: 32768 }
    QtObject { id: depthDriver; property int networkValue: 32768 + 30 * 256; property real value: 0.3
               property int min: 32768; property int max: 32768 + 100 * 256; property int range: max - min }
    QtObject { id: duckedInput; property var priorityThresholdDriver: thresholdDriver
               property var priorityDepthDriver: depthDriver }
    PriorityThresholdGraph { id: graph; x: 600; y: 300; width: 250; height: 250; visible: false; channel: duckedInput }

    ZoneOutputs { id: outputs; visible: false; manager: manager; gridSelection: picker; anchors.fill: parent }
    PriorityInputsForm { id: priority; visible: false; manager: manager; gridSelection: picker }

    TestCase {
        name: "ZoneRoutingPages"
        when: windowShown

        function init() {
            manager.monitored = []
            picker.opened = []
            leftZone.asked = []
            rightZone.asked = []
            leftZone.isStereoLHS = false
            leftZone.numberOfXOvers = 0
            leftZone.names = ["Output"]
            leftZone.targets = ["Unassigned"]
            leftZone.polarity = [null]
            manager.connectedUnitType = 0
        }
        function cleanup() {
            outputs.visible = false
            outputs.zoneChannelBackend = null
            priority.visible = false
            priority.channelBackend = null
        }
        function click(item) { mouseClick(item, item.width / 2, item.height / 2) }
        function showOutputs() {
            outputs.zoneChannelBackend = leftZone
            outputs.visible = true
            waitForRendering(outputs)
        }

        function test_aMonoZoneShowsOneColumnAndTheToggleOnlyWithADriver() {
            leftZone.targets = ["Local Output 1"]
            leftZone.polarity = [polarityDriver]
            showOutputs()
            compare(findChild(outputs, "zoneOutputTargetButton0").text, "Local Output 1")
            verify(findChild(outputs, "zoneOutputTargetButton0Right") === null)
            compare(findChild(outputs, "zoneOutputsColumnHead0").text, "")
            compare(findChild(outputs, "zoneOutputPolarity0").visible, true)
            leftZone.polarity = [null]
            leftZone.outputChangedSignal()
            compare(findChild(outputs, "zoneOutputPolarity0").visible, false)
            click(findChild(outputs, "zoneOutputTargetButton0"))
            compare(leftZone.asked, ["output 4/0"])
            compare(picker.opened.length, 1)
        }

        function test_aStereoLeftZoneShowsBothHalvesAndTheWaysRows() {
            leftZone.isStereoLHS = true
            leftZone.numberOfXOvers = 2
            leftZone.names = ["Full Range", "Low", "High"]
            leftZone.targets = ["Unassigned", "Local Output 1", "Local Output 3"]
            leftZone.polarity = [null, polarityDriver, null]
            rightZone.names = leftZone.names
            rightZone.targets = ["Unassigned", "Local Output 2", "Unassigned"]
            rightZone.polarity = [null, null, null]
            showOutputs()
            compare(findChild(outputs, "zoneOutputsColumnHead0").text, "Left")
            compare(findChild(outputs, "zoneOutputsColumnHead1").text, "Right")
            verify(findChild(outputs, "zoneOutputRow2") !== null)
            verify(findChild(outputs, "zoneOutputRow3") === null)
            compare(findChild(outputs, "zoneOutputTargetButton1Right").text, "Local Output 2")
            compare(findChild(outputs, "zoneOutputPolarity1").visible, true)
            compare(findChild(outputs, "zoneOutputPolarity1Right").visible, false)
            click(findChild(outputs, "zoneOutputTargetButton2Right"))
            compare(rightZone.asked, ["output 5/2"])

            // A crossover change while shown rebuilds the rows.
            leftZone.numberOfXOvers = 3
            leftZone.names = ["Full Range", "Low", "Mid", "High"]
            leftZone.targets = ["Unassigned", "Unassigned", "Unassigned", "Unassigned"]
            leftZone.polarity = [null, null, null, null]
            leftZone.xOversChanged()
            verify(findChild(outputs, "zoneOutputRow3") !== null)
        }

        function test_theListsAreReadOnlyWhileShown() {
            outputs.zoneChannelBackend = leftZone
            var before = leftZone.reads
            leftZone.outputChangedSignal()
            compare(outputs.leftTargets.length, 0)
            outputs.visible = true
            verify(leftZone.reads > before)
            compare(outputs.leftTargets.length, 1)
            outputs.visible = false
            compare(outputs.leftTargets.length, 0)
        }

        function test_hoveringARowMonitorsItsPoint() {
            leftZone.numberOfXOvers = 2
            leftZone.names = ["Full Range", "Low", "High"]
            leftZone.targets = ["Unassigned", "Unassigned", "Unassigned"]
            leftZone.polarity = [null, null, null]
            mouseMove(root, root.width - 5, root.height - 5)   // away from every row
            showOutputs()
            compare(manager.monitored, ["zone 4 13"])
            var row = findChild(outputs, "zoneOutputRow2")
            mouseMove(row, 5, row.height / 2)
            tryCompare(outputs, "monitorStatus", 3)
            var row0 = findChild(outputs, "zoneOutputRow0")
            mouseMove(row0, 5, row0.height / 2)
            tryCompare(outputs, "monitorStatus", 1)
            verify(manager.monitored.indexOf("way 4/1 14") > 0)
            compare(manager.monitored[manager.monitored.length - 1], "zone 4 14")
            outputs.visible = false
            compare(outputs.monitorStatus, -1)
        }

        function test_aLimiterBoxOpensItsDialogWhichMonitorsItsRowWhileOpen() {
            leftZone.numberOfXOvers = 2
            leftZone.names = ["Full Range", "Low", "High"]
            leftZone.targets = ["Unassigned", "Unassigned", "Unassigned"]
            leftZone.polarity = [null, null, null]
            leftZone.limiterBackend = zoneLimiter
            leftZone.xover1LimiterBackend = highLimiter
            mouseMove(root, root.width - 5, root.height - 5)
            showOutputs()
            // A way without a limiter backend opens nothing.
            compare(findChild(outputs, "zoneOutputLimiterOpen1").enabled, false)
            click(findChild(outputs, "zoneOutputLimiterOpen2"))
            var popup = findChild(outputs, "limiterPopup")
            tryCompare(popup, "opened", true)
            compare(popup.backend, highLimiter)
            compare(popup.title, "High Limiter")
            compare(popup.levelTitle, "Level")
            compare(outputs.monitorStatus, 3)
            popup.close()
            tryCompare(popup, "opened", false)
            compare(popup.backend, null)
            compare(outputs.limiterDialogRow, -1)
            // The main output's row: its name and the main level.
            click(findChild(outputs, "zoneOutputLimiterOpen0"))
            tryCompare(popup, "opened", true)
            compare(popup.title, "Full Range Limiter")
            compare(popup.levelTitle, "Main Level")
            popup.close()
            tryCompare(popup, "opened", false)
            leftZone.limiterBackend = null
            leftZone.xover1LimiterBackend = null
        }

        // A bypassed limiter's signal line passes on either side of the threshold text, not
        // through it.
        function test_aBypassedLimitersLineLeavesItsThresholdReadable() {
            leftZone.limiterBackend = zoneLimiter
            zoneLimiter.bypassDriver.value = true
            showOutputs()
            var text = findChild(outputs, "zoneOutputLimiterThreshold0")
            verify(text.visible)
            compare(text.text, "-6.0\ndB")
            var box = findChild(outputs, "zoneOutputLimiter0")
            var left = box.mapFromItem(text, (text.width - text.contentWidth) / 2, 0).x
            var right = left + text.contentWidth
            var drawn = 0
            for (var k = 0; k < 2; ++k) {
                var line = findChild(outputs, "zoneOutputLimiterBypassLine" + k)
                verify(line.visible)
                verify(line.x + line.width <= left || line.x >= right,
                       "line " + k + " at " + line.x + ".." + (line.x + line.width) + " crosses the text at " + left + ".." + right)
                drawn += line.width
            }
            verify(drawn > box.width / 4, "no line to be seen")
            // In again: no line.
            zoneLimiter.bypassDriver.value = false
            verify(!findChild(outputs, "zoneOutputLimiterBypassLine0").visible)
            leftZone.limiterBackend = null
        }

        function test_theThresholdHandleStaysWithinTheDriversRange() {
            graph.visible = true
            waitForRendering(graph)
            var handle = findChild(graph, "priorityThresholdHandle")
            verify(handle !== null)
            // Dragged far past either edge: the driver's minimum, then its maximum.
            mousePress(handle, handle.width / 2, handle.height / 2)
            mouseMove(handle, -400, handle.height / 2)
            compare(thresholdDriver.networkValue, thresholdDriver.min)
            mouseMove(graph, graph.width + 300, handle.y)
            compare(thresholdDriver.networkValue, thresholdDriver.max)
            mouseRelease(graph, graph.width + 300, handle.y)
            compare(graph.selectedHandle, 0)
            // The depth handle's share of the graph range, over the depth driver's range.
            compare(graph.depthPositionAt(graph.height / 2), 0.6)
            compare(graph.depthPositionAt(-10), 0)
            graph.visible = false
        }

        function test_thePriorityRowsShowTheInputsAndOfferTheSecondOnlyWhereTheUnitHasIt() {
            priority.channelBackend = leftZone
            priority.visible = true
            waitForRendering(priority)
            compare(findChild(priority, "priorityInput1Button").text, "Unassigned")
            compare(findChild(priority, "priorityInput1ConfigureButton").enabled, false)
            leftZone.priorityInput1 = input3
            compare(findChild(priority, "priorityInput1Button").text, "Lectern")
            compare(findChild(priority, "priorityInput1ConfigureButton").enabled, true)
            compare(findChild(priority, "priorityInputRow2").visible, true)
            click(findChild(priority, "priorityInput2Button"))
            compare(leftZone.asked, ["priority 1"])
            manager.connectedUnitType = 3   // the 16-channel unit
            compare(findChild(priority, "priorityInputRow2").visible, false)
            leftZone.priorityInput1 = null
        }
    }
}
