import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

// The graphic EQ page, the analyser, the metering ballistics and the signal generator pages
// over stand-in backends: the band faders move their drivers by the pointer, the EQ type
// switch, the analyser's meters and monitor controls, the ballistics' buttons and picker,
// and the generator's index, type and frequency row.
Item {
    id: root
    width: 1024
    height: 760

    Component {
        id: ccDriver
        // A continuous driver: value 0..1 over min..max.
        QtObject {
            property int min: 29696
            property int max: 35840
            property real value: 0.5
            property int networkValue: Math.round(min + value * (max - min))
        }
    }
    Component {
        id: meterDriver
        QtObject {
            property real value: 0
            property real peak: 0
            property int topOfMeter: 0
            property int bottomOfMeter: -12288
            property int gainValue: -12288
            property int gainPeak: -12288
        }
    }

    function makeList(component, n) {
        var list = []
        for (var i = 0; i < n; ++i)
            list.push(component.createObject(root))
        return list
    }

    QtObject {
        id: geqFormBackend
        property bool unitTypeIsGEQ: true
        property var geqBackend: QtObject { property var faderDrivers: root.makeList(ccDriver, 28) }
        property var geqGraphDriver: null
        property var peqBackend: null
        property var bypassDriver: QtObject { property bool value: false }
        property int resets: 0
        function reset() { resets++ }
    }

    QtObject {
        id: rtaBackend
        property var metersL: root.makeList(meterDriver, 31)
        property var metersR: root.makeList(meterDriver, 31)
        property var bandLabels: ["20", "25", "31.5", "40", "50", "63", "80", "100", "125", "160", "200", "250", "315",
                                  "400", "500", "630", "800", "1k", "1k25", "1k6", "2k", "2k5", "3k15", "4k", "5k",
                                  "6k3", "8k", "10k", "12k5", "16k", "20k"]
        property var muteDriver: QtObject { property bool value: false }
        property var levelDriver: ccDriver.createObject(root, { min: 17408, max: 35328 })
        property var peakBandDriver: QtObject { property int value: 7 }
        property var rtaMetersCombined: root.makeList(meterDriver, 31)
    }

    QtObject {
        id: ballistics
        property var attackDriver: QtObject { property int min: 32939; property int max: 43008; property int networkValue: 33000; property real value: 0 }
        property var decayDriver: QtObject { property int min: 31744; property int max: 32743; property int networkValue: 32384; property real value: 0 }
        property var peakHoldDriver: QtObject { property int min: 1; property int max: 500; property int networkValue: 25; property real value: 0 }
        property var exampleChannelBackend: QtObject { property string name: "Lectern"
                                                       property string numberedName: "1: Lectern"
                                                       property var meterDriver: null }
        property var calls: []
        function peakHoldReset() { calls = calls.concat(["peakHoldReset"]) }
        function reset() { calls = calls.concat(["reset"]) }
        function createMeterSourceSelection() { calls = calls.concat(["createMeterSourceSelection"]); return "picker" }
    }

    QtObject {
        id: generator
        property int index: 0
        property var signalTypeDriver: QtObject { property int value: 0 }
        property var muteDriver: QtObject { property bool value: false }
        property var frequencyDriver: QtObject { property int min: 10699; property int max: 56622; property int networkValue: 40000; property real value: 0.5 }
        property var gainDriver: QtObject { property int min: 14336; property int max: 37376; property int networkValue: 32768; property real value: 0.5 }
        property var meterDriver: null
    }

    QtObject {
        id: manager
        property bool connectedToUnit: true
        property string connectedUnitName: "Unit A"
        property string monitorPointInfo: "I/P3(Vox) Post Gate"
        property var rtaBackend: rtaBackend
        property var meteringBallisticsBackend: ballistics
        property var signalGeneratorBackend: generator
    }

    QtObject {
        id: picker
        property var opened: []
        function openSelection(backend) { opened = opened.concat([backend]) }
    }

    GEQForm {
        id: geqForm
        x: 0; y: 0
        width: 900; height: 620
        formBackend: geqFormBackend
        rtaBackend: rtaBackend
        visible: false
    }
    RTAForm { id: rtaForm; manager: manager; width: 1000; height: 600; visible: false }
    MeteringConfig { id: metering; manager: manager; gridSelectionPopup: picker; visible: false }
    SignalGenerator { id: sigGen; manager: manager; visible: false }

    TestCase {
        name: "ProcessingPages"
        when: windowShown

        function showOnly(page) {
            for (var p of [geqForm, rtaForm, metering, sigGen])
                p.visible = p === page
        }

        function init() {
            geqFormBackend.unitTypeIsGEQ = true
            for (var d of geqFormBackend.geqBackend.faderDrivers)
                d.value = 0.5
        }

        function test_faderPanelGeometry() {
            showOnly(geqForm)
            var faders = geqForm.faders
            verify(faders.width > 0 && faders.height > 0)
            // The panel keeps its proportions and the 28 faders lie where the artwork has them.
            fuzzyCompare(faders.width / faders.height, 1086 / 415, 0.01)
            var s = faders.fullScale
            for (var k of [0, 13, 27]) {
                var knob = findChild(faders, "geqKnob" + k)
                verify(knob, "knob " + k)
                var centre = knob.mapToItem(faders, knob.width / 2, knob.height / 2)
                fuzzyCompare(centre.x, (47 + k * 946 / 27) * s, 0.5)
                fuzzyCompare(centre.y, (415 / 2 - 128 + 271 / 2) * s, 0.5)
            }
            // The graph sits above the faders and is at least as wide as the default page asks.
            verify(geqForm.graph.y + geqForm.graph.height <= faders.y)
            verify(geqForm.graph.width >= 700)
        }

        // The response graph's gain labels: the cut side keeps its minus sign.
        function test_theGraphsGainLabelsAreSigned() {
            showOnly(geqForm)
            waitForRendering(geqForm)
            compare([0, 1, 2].map(function(k) { return findChild(geqForm, "geqGainLabel" + k).text }), ["12", "0", "-12"])
        }

        function test_dragMovesOneBand_data() {
            return [{ tag: "band 0 up", band: 0, dy: -60 }, { tag: "band 14 down", band: 14, dy: 45 },
                    { tag: "band 27 to the top", band: 27, dy: -400 }]
        }
        function test_dragMovesOneBand(data) {
            showOnly(geqForm)
            var faders = geqForm.faders
            var drivers = geqFormBackend.geqBackend.faderDrivers
            var p = faders.knobPoint(data.band)
            mousePress(faders, p.x, p.y)
            for (var i = 1; i <= 5; ++i)
                mouseMove(faders, p.x, p.y + data.dy * i / 5)
            compare(findChild(faders, "geqActiveBandText").visible, true)
            mouseRelease(faders, p.x, p.y + data.dy)
            var expected = Math.max(0, Math.min(1, 0.5 - data.dy / (271 * faders.fullScale)))
            fuzzyCompare(drivers[data.band].value, expected, 0.01)
            for (var k = 0; k < 28; ++k) {
                if (k !== data.band)
                    compare(drivers[k].value, 0.5, "band " + k)
            }
            // A double click puts it back to 0 dB.
            p = faders.knobPoint(data.band)
            mouseDoubleClickSequence(faders, p.x, p.y)
            compare(drivers[data.band].value, 0.5)
        }

        function test_clickOnTheSlotMovesTheKnobThere() {
            showOnly(geqForm)
            var faders = geqForm.faders
            var drivers = geqFormBackend.geqBackend.faderDrivers
            var s = faders.fullScale
            var x = (47 + 5 * 946 / 27) * s
            var yTop = (415 / 2 - 128 + 271 * 0.1) * s    // a tenth of the travel from the top
            mouseClick(faders, x, yTop)
            fuzzyCompare(drivers[5].value, 0.9, 0.02)
        }

        function test_typeSwitchAndRTA() {
            showOnly(geqForm)
            var bar = geqForm.typeBar
            var page = findChild(geqForm, "geqPage")
            var peq = findChild(geqForm, "peqPage")
            verify(page.visible && !peq.visible)
            mouseClick(bar, bar.width * 3 / 4, bar.height / 2)
            compare(geqFormBackend.unitTypeIsGEQ, false)
            verify(!page.visible && peq.visible)
            verify(findChild(geqForm, "slotPEQForm").visible)
            // The unit's type back to graphic shows the graphic EQ again.
            geqFormBackend.unitTypeIsGEQ = true
            verify(page.visible && !peq.visible)
            compare(bar.currentIndex, 0)

            // The analyser's level of each EQ band stands on that band, the loudest band's
            // bar red and its lamp lit; the analyser's two bands below 31.5 Hz have no bar.
            var graph = geqForm.graph
            var bars = findChild(graph, "geqGraphRTABars")
            compare(bars.count, 28)
            rtaBackend.rtaMetersCombined[12].value = 0.5
            var bar10 = bars.itemAt(10)
            fuzzyCompare(bar10.height, graph.plot.height * 0.5, 1)
            fuzzyCompare(bar10.y + bar10.height, graph.plot.height, 0.5)
            compare(bar10.width, 6)
            fuzzyCompare(bar10.x + bar10.width / 2, graph.xOfFreq(315), 1)
            rtaBackend.rtaMetersCombined[12].value = 0
            var lamps = findChild(graph, "geqGraphPeakLamps")
            compare(lamps.count, 28)
            var cases = [{ peak: 7, lit: 5 }, { peak: 2, lit: 0 }, { peak: 29, lit: 27 },
                         { peak: 1, lit: -1 }, { peak: 30, lit: -1 }]
            for (var c of cases) {
                rtaBackend.peakBandDriver.value = c.peak
                for (var k = 0; k < 28; ++k) {
                    var loudest = k === c.lit
                    verify(Qt.colorEqual(bars.itemAt(k).color, loudest ? "red" : "green"), "peak " + c.peak + " bar " + k)
                    compare(lamps.itemAt(k).source.toString(),
                            loudest ? "qrc:/Flange_Red_LED_ON.png" : "qrc:/Flange_Red_LED_OFF.png")
                }
            }
            rtaBackend.peakBandDriver.value = 7
            compare(findChild(geqForm, "geqRTALabel").text, "Monitor RTA")
            compare(graph.width, 700)
            compare(graph.height, 150)
            // Without an analyser the graph has no bars, and every lamp is dark.
            geqForm.rtaBackend = null
            compare(bars.count, 0)
            verify(lamps.itemAt(5).source.toString().indexOf("OFF") > 0)
            geqForm.rtaBackend = rtaBackend
            compare(bars.count, 28)
        }

        function test_analyserPage() {
            showOnly(rtaForm)
            compare(findChild(rtaForm, "rtaTitle").text, "RTA 31 Band \u2153 Octave Analyser")
            var left = findChild(rtaForm, "rtaMetersLeft")
            var right = findChild(rtaForm, "rtaMetersRight")
            compare(left.children.length - 1, 31)   // the meters and their repeater
            compare(right.children.length - 1, 31)
            rtaBackend.metersR[20].value = 0.75
            var meter = right.children[20]
            fuzzyCompare(findChild(meter, "rtaLevel").height, (meter.height - 2) * 0.75, 1)
            compare(findChild(rtaForm, "rtaMonitorPoint").text, "Monitor Point:\nI/P3(Vox) Post Gate")
            manager.monitorPointInfo = ""
            compare(findChild(rtaForm, "rtaMonitorPoint").text, "Monitor Point:\nNone")
            manager.monitorPointInfo = "I/P3(Vox) Post Gate"
            mouseClick(findChild(rtaForm, "rtaMute"), 10, 10)
            compare(rtaBackend.muteDriver.value, true)
            manager.connectedToUnit = false
            verify(findChild(rtaForm, "rtaNotConnected").visible)
            verify(!findChild(rtaForm, "rtaMonitorColumn").visible)
            manager.connectedToUnit = true
        }

        function test_meteringBallistics() {
            showOnly(metering)
            ballistics.calls = []
            picker.opened = []
            compare(findChild(metering, "meteringTitle").text, "Configure Metering Ballistics")
            mouseClick(findChild(metering, "meteringClearPeakHold"), 10, 10)
            mouseClick(findChild(metering, "meteringResetDefaults"), 10, 10)
            var source = findChild(metering, "meteringSourceButton")
            compare(source.text, "1: Lectern")
            mouseClick(source, 10, 10)
            compare(ballistics.calls, ["peakHoldReset", "reset", "createMeterSourceSelection"])
            compare(picker.opened, ["picker"])
            compare(findChild(metering, "meteringPeakHold").displayText.length > 0, true)
            // The example's meter shows only for a channel with a meter, under its numbered name,
            // and fits on the page.
            var example = findChild(metering, "meteringExample")
            verify(!example.visible)
            ballistics.exampleChannelBackend.meterDriver = meterDriver.createObject(root)
            verify(example.visible)
            var meter = findChild(metering, "meteringExampleMeter")
            compare(meter.width, 20)
            compare(meter.height, 350)
            compare(findChild(metering, "meteringExampleName").text, "1: Lectern")
            verify(example.y + example.height <= metering.height)
            ballistics.exampleChannelBackend.meterDriver = null
        }

        function test_signalGenerator() {
            showOnly(sigGen)
            compare(findChild(sigGen, "sigGenTitle").text, "Configure Signal Generators")
            var index = findChild(sigGen, "sigGenIndex")
            mouseClick(index, 10, 10)
            mouseClick(findChild(index.popup.contentItem, "comboBoxItem2"), 5, 5)
            compare(generator.index, 2)
            var type = findChild(sigGen, "sigGenType")
            var frequency = findChild(sigGen, "sigGenFrequency")
            verify(frequency.visible)
            mouseClick(type, 10, 10)
            mouseClick(findChild(type.popup.contentItem, "comboBoxItem2"), 5, 5)
            compare(generator.signalTypeDriver.value, 2)
            verify(!frequency.visible)    // pink noise has no frequency
            generator.signalTypeDriver.value = 3
            verify(frequency.visible)     // band-pass noise has one
            compare(type.button.text, "Band Pass")
            mouseClick(findChild(sigGen, "sigGenMute"), 10, 10)
            compare(generator.muteDriver.value, true)
            generator.signalTypeDriver.value = 0
            generator.muteDriver.value = false
            generator.index = 0
        }
    }
}
