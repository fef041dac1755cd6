import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

// The dynamics graphs and the side chain over stand-in drivers: which handle a press picks,
// what a drag writes (kept inside the driver's range), the overviews that take no mouse, the
// side-chain filter buttons and the limiter dialog's title and backend.
Item {
    id: root
    width: 1000; height: 760

    // A level driver: 1/256 dB words about 0x8000 written through valueUWORD.
    component Word: QtObject {
        property int networkValue: 0x8000
        property int valueUWORD: networkValue
        property int min: 0
        property int max: 65535
        readonly property int range: max - min
        property real value: 0
        property int writes: 0
        onValueUWORDChanged: { networkValue = valueUWORD; writes++ }
    }
    component Flag: QtObject { property bool value: false }
    component Choice: QtObject { property int value: 0 }

    QtObject {
        id: compressor
        property var thresholdDriver: Word { networkValue: 0x8000 - 20 * 256 }
        property var gainDriver: Word { networkValue: 0x8000 }
        property var ratioDriver: Word { networkValue: 4; max: 20 }
        property var bypassDriver: Flag {}
        property var softKneeDriver: Flag {}
        property var typeDriver: Choice {}
        property var ratios: []
        function setRatio(dy, dx) { ratios.push([dy, dx]) }
    }
    QtObject {
        id: gate
        property var thresholdDriver: Word { networkValue: 0x8000 - 40 * 256 }
        property var depthDriver: Word { networkValue: 0x8000 + 20 * 256; value: 0.2; min: 0x8000; max: 0x8000 + 100 * 256 }
        property var bypassDriver: Flag {}
        property var typeDriver: Choice {}
    }
    QtObject {
        id: limiter
        property var thresholdDriver: Word { networkValue: 0x8000 - 5 * 256; min: 0x8000 - 20 * 256; max: 0x8000 + 10 * 256 }
        property var bypassDriver: Flag {}
        property var attackDriver: Word {}
        property var releaseDriver: Word {}
        property var faderDriver: null
        property var polarityDriver: null
        property var meterInputDriver: null
        property var meterGRDriver: null
        property var meterOutputDriver: null
        property var meterInputRHSDriver: null
        property var meterGRRHSDriver: null
        property var meterOutputRHSDriver: null
        property int zoneNumber: 2
        property int wayNumber: -1
    }
    QtObject {
        id: filter
        property var bandPassEnableDriver: Flag {}
        property var highPassBandTypeDriver: Choice { value: 10 }
        property var lowPassBandTypeDriver: Choice { value: 4 }
        property var bypassDriver: Flag {}
        property var hpfFreqDriver: Word {}
        property var lpfFreqDriver: Word {}
        property var bandPassFreqDriver: Word {}
    }
    QtObject {
        id: keyed
        property var sideChainPEQBackend: filter
        property string sideChainSourceString: "Self Keyed"
        property int pickers: 0
        function createSideChainSelectGrid() { pickers++; return "picker" }
    }
    QtObject {
        id: picker
        property var opened: []
        function openSelection(model) { opened.push(model) }
    }

    CompressorGraph { id: compGraph; x: 10; y: 10; width: 264; height: 264; backend: compressor }
    CompressorGraph { id: compOverview; x: 300; y: 10; width: 60; height: 40; backend: compressor; overview: true }
    GateDuckerGraph { id: gateGraph; x: 10; y: 300; width: 230; height: 230; backend: gate }
    LimiterGraph { id: limiterGraph; x: 300; y: 300; width: 252; height: 252; backend: limiter }
    // (The stand-in filter is no PEQ driver: the graph draws nothing.)
    SideChain { id: sideChain; x: 600; y: 10; width: 300; backend: keyed; gridPopup: picker; graphDriver: null }
    LimiterPopup { id: popup; parent: root }

    TestCase {
        name: "DynamicsPages"
        when: windowShown

        function centre(item) { return item.mapToItem(root, item.width / 2, item.height / 2) }
        // Presses on the item's centre, moves by (dx, dy) in steps and lets go, on the root.
        function drag(item, dx, dy) {
            var c = centre(item)
            mousePress(root, c.x, c.y)
            for (var k = 1; k <= 5; ++k)
                mouseMove(root, c.x + dx * k / 5, c.y + dy * k / 5)
            mouseRelease(root, c.x + dx, c.y + dy)
        }
        function click(item) { mouseClick(item, item.width / 2, item.height / 2) }

        function init() {
            compressor.thresholdDriver.networkValue = 0x8000 - 20 * 256
            compressor.gainDriver.networkValue = 0x8000
            compressor.ratioDriver.networkValue = 4
            compressor.softKneeDriver.value = false
            compressor.ratios = []
            gate.thresholdDriver.networkValue = 0x8000 - 40 * 256
            gate.depthDriver.value = 0.2
            gate.typeDriver.value = 0
            limiter.thresholdDriver.networkValue = 0x8000 - 5 * 256
            filter.bandPassEnableDriver.value = false
            filter.highPassBandTypeDriver.value = 10
            filter.lowPassBandTypeDriver.value = 4
            picker.opened = []
            waitForRendering(root)
        }

        function test_theCompressorHandlesWriteThresholdGainAndRatio() {
            var area = findChild(compGraph, "compressorGraphArea")
            var range = 66 * 256
            // Threshold: 33 px right of -20 dB on a 264 px, 66 dB graph is 8.25 dB more.
            drag(findChild(compGraph, "compressorThresholdHandle"), 33, 0)
            fuzzyCompare(compressor.thresholdDriver.networkValue - 0x8000, -20 * 256 + 33 * range / area.width, 2)
            // The handle sits on the new threshold: across and up the 45-degree line.
            var handle = findChild(compGraph, "compressorThresholdHandle")
            fuzzyCompare(handle.x + 10, (compressor.thresholdDriver.networkValue - 0x8000 + 46 * 256) / range * area.width, 0.5)
            fuzzyCompare(handle.y + 10, area.height - handle.x - 10, 0.5)
            // Gain: up from the bottom edge by 40 px is 10 dB of make-up gain.
            drag(findChild(compGraph, "compressorGainHandle"), 0, -40)
            fuzzyCompare(compressor.gainDriver.networkValue - 0x8000, 40 * range / area.height, 2)
            // Ratio, hard knee: the backend gets the slope from the threshold to the pointer.
            var ratioHandle = findChild(compGraph, "compressorRatioHandle")
            verify(ratioHandle.x > handle.x + 20)
            drag(ratioHandle, 0, 12)
            verify(compressor.ratios.length > 0)
            var last = compressor.ratios[compressor.ratios.length - 1]
            verify(last[1] > 0, "a run to the right of the threshold")
            // Soft knee: the ratio index follows the drag, 100 px for the full range, clamped.
            compressor.softKneeDriver.value = true
            compressor.ratioDriver.networkValue = 4
            waitForRendering(root)
            drag(findChild(compGraph, "compressorRatioHandle"), 0, 25)
            compare(compressor.ratioDriver.networkValue, 9)
            drag(findChild(compGraph, "compressorRatioHandle"), 0, 400)
            compare(compressor.ratioDriver.networkValue, 20)
        }

        function test_theCurveFollowsRatioAndThreshold() {
            var curve = compGraph.curveItem
            // (Numbers: a point read from the item follows the item.)
            var before = curve.ratioDragPoint.y
            compressor.ratioDriver.networkValue = 12
            verify(curve.ratioDragPoint.y > before, "a flatter curve ends lower: " + before + " " + curve.ratioDragPoint.y)
            var flatter = curve.ratioDragPoint.y
            compressor.thresholdDriver.networkValue = 0x8000
            verify(curve.ratioDragPoint.y < flatter, "a higher threshold lifts the curve")
            // The threshold point is where the curve leaves the 45-degree line.
            var t = curve.thresholdDragPoint
            fuzzyCompare(t.x + t.y, curve.height, 2)
        }

        function test_overviewsTakeNoMouseAndShowNoHandles() {
            compare(findChild(compOverview, "compressorThresholdHandle").visible, false)
            compare(findChild(compOverview, "compressorGraphMouse").enabled, false)
            var writes = compressor.thresholdDriver.writes
            drag(compOverview, 10, 0)
            compare(compressor.thresholdDriver.writes, writes)
        }

        function test_theGateHandlesWriteThresholdAndDepth() {
            var range = 92 * 256
            drag(findChild(gateGraph, "gateThresholdHandle"), 25, 0)
            fuzzyCompare(gate.thresholdDriver.networkValue - 0x8000, -40 * 256 + 25 * range / gateGraph.width, 2)
            // Depth: the drop below the threshold point, as a fraction of the depth's range.
            var depthHandle = findChild(gateGraph, "gateDepthHandle")
            var threshold = findChild(gateGraph, "gateThresholdHandle")
            drag(depthHandle, 0, 23)
            var dropped = depthHandle.y - threshold.y
            fuzzyCompare(gate.depthDriver.value, dropped / gateGraph.height * range / gate.depthDriver.range, 0.01)
            verify(gate.depthDriver.value > 0.2)
            // Dragging the depth above the threshold point gives no depth, not a negative one.
            drag(depthHandle, 0, -300)
            compare(gate.depthDriver.value, 0)
            // A ducker reads its type from the driver.
            verify(gateGraph.isGate)
            gate.typeDriver.value = 1
            verify(!gateGraph.isGate)
        }

        function test_theLimiterThresholdStaysInItsDriversRange() {
            var handle = findChild(limiterGraph, "limiterThresholdHandle")
            drag(handle, -400, 0)
            compare(limiter.thresholdDriver.networkValue, limiter.thresholdDriver.min)
            drag(handle, 400, 0)
            compare(limiter.thresholdDriver.networkValue, limiter.thresholdDriver.max)
            // A press away from the handle drags nothing.
            var writes = limiter.thresholdDriver.writes
            mousePress(limiterGraph, 5, 5)
            mouseMove(limiterGraph, 50, 5)
            mouseRelease(limiterGraph, 50, 5)
            compare(limiter.thresholdDriver.writes, writes)
        }

        // The limiter graph's axes both start at -20 dB: their labels do not overlap in the
        // bottom-left corner (nor anywhere else), and the x axis keeps its "-20".
        function test_theLimiterGraphsAxisLabelsDoNotOverlap() {
            waitForRendering(limiterGraph)
            var labels = []
            var stack = [limiterGraph]
            while (stack.length) {
                var item = stack.pop()
                for (var i = 0; i < item.children.length; ++i)
                    stack.push(item.children[i])
                if (item !== limiterGraph && item.text !== undefined && item.visible && item.text !== "")
                    labels.push({ text: item.text, r: limiterGraph.mapFromItem(item, 0, 0, item.contentWidth, item.contentHeight) })
            }
            var xMinus20 = labels.filter(function(l) { return l.text === "-20" && l.r.y > limiterGraph.height / 2 && l.r.x > 5 })
            compare(xMinus20.length >= 1, true, "the x axis lost its -20")
            for (var a = 0; a < labels.length; ++a)
                for (var b = a + 1; b < labels.length; ++b) {
                    var p = labels[a].r, q = labels[b].r
                    var overlap = p.x < q.x + q.width && q.x < p.x + p.width && p.y < q.y + q.height && q.y < p.y + p.height
                    verify(!overlap, labels[a].text + " overlaps " + labels[b].text)
                }
        }

        function test_theSideChainButtonsChooseTheFilterShapes() {
            click(findChild(sideChain, "sideChainHighPassButton"))
            compare(filter.highPassBandTypeDriver.value, 17)
            click(findChild(sideChain, "sideChainHighPassButton"))
            compare(filter.highPassBandTypeDriver.value, 10)
            click(findChild(sideChain, "sideChainLowPassButton"))
            compare(filter.lowPassBandTypeDriver.value, 18)
            // Band-pass on: one frequency; a corner button turns it off again.
            click(findChild(sideChain, "sideChainBandPassButton"))
            verify(filter.bandPassEnableDriver.value)
            compare(findChild(sideChain, "sideChainBandPassFrequency").visible, true)
            compare(findChild(sideChain, "sideChainHighPassFrequency").visible, false)
            click(findChild(sideChain, "sideChainLowPassButton"))
            verify(!filter.bandPassEnableDriver.value)
            compare(filter.lowPassBandTypeDriver.value, 18)
            // The source button opens the backend's picker.
            compare(findChild(sideChain, "sideChainSourceButton").text, "Self Keyed")
            click(findChild(sideChain, "sideChainSourceButton"))
            compare(picker.opened, ["picker"])
        }

        function test_theLimiterDialogTitlesAndDropsItsBackend() {
            popup.openLimiterDialog(limiter, "3: Zone 3 Low", "Way Level")
            tryCompare(popup, "opened", true)
            compare(findChild(popup.contentItem, "limiterPopupTitle").text, "3: Zone 3 Low Limiter")
            compare(popup.backend, limiter)
            click(findChild(popup.contentItem, "limiterPopupIn"))
            verify(limiter.bypassDriver.value)
            click(findChild(popup.contentItem, "limiterPopupClose"))
            tryCompare(popup, "opened", false)
            compare(popup.backend, null)
        }

        function test_theLimiterLibraryNamesItsZoneAndWay() {
            var asked = []
            var ask = function(zone, entryType) { asked.push([zone, entryType]) }
            popup.libraryRequested.connect(ask)
            limiter.wayNumber = 1
            popup.openLimiterDialog(limiter, "3: Zone 3 Low", "Way Level")
            tryCompare(popup, "opened", true)
            click(findChild(popup.contentItem, "limiterPopupLibrary"))
            tryCompare(popup, "opened", false)
            popup.libraryRequested.disconnect(ask)
            limiter.wayNumber = -1
            compare(asked.length, 1)
            compare(asked[0][0], 2)
            compare(asked[0][1].type, "LIBRARY_ENTRY_LIMITER")
            compare(asked[0][1].way, 1)
        }
    }
}
