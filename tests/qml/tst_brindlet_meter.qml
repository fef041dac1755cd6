import QtQuick 2.15
import QtTest 1.15
import TWDrivers 1.0
import BrindletComponents 1.0

// The level meter follows a QML meter driver fed over the network, and its bands, peak and
// scale sit where the levels put them.
Item {
    id: root
    width: 200; height: 200

    QtSignalSlotMeterDriver { id: meterDriver }
    // A stand-in meter driver for geometry without the network.
    QtObject {
        id: fixedDriver
        property real value: 0; property real peak: 0
        property int gainValue: 0; property int gainPeak: 0
        property int topOfMeter: 0; property int bottomOfMeter: -15360
    }

    BrindletMeter { id: meter; x: 50; width: 8; height: 100; driver: meterDriver }
    BrindletMeter { id: fixedMeter; x: 80; width: 8; height: 100; driver: fixedDriver }
    BrindletMeter { id: scaleMeter; x: 120; width: 8; height: 100; driver: fixedDriver; labelScale: true; scaleMarker60: true }
    BrindletMeter { id: flatMeter; x: 150; width: 8; height: 100; driver: fixedDriver; useDriverRange: false
                    overrideMeterMax: 0; overrideMeterMin: 0 }

    TestCase {
        name: "BrindletMeter"
        when: windowShown

        function word(v) { return v < 0 ? v + 65536 : v }
        function sendLevels(level, peak) {
            var l = word(level), p = word(peak)
            testNet.sendBytes("BM Source", 4096, [l >> 8, l & 255, p >> 8, p & 255])
        }

        function initTestCase() {
            meterDriver.netObjectName = "BM Meter"
            verify(testNet.create("BM Source"))
            // Level and peak straight through, without the driver's ballistics.
            verify(testNet.link("BM Source", 4096, "BM Meter", 4097))
        }

        function test_followsTheDriver_data() {
            // Driver range -60 dB .. 0 over a 100-pixel meter.
            return [
                { tag: "half", level: -7680, peak: -3840, levelTop: 50, peakTop: 25 },
                { tag: "top", level: 0, peak: 0, levelTop: 0, peakTop: 0 },
                { tag: "below the bottom", level: -20000, peak: -20000, levelTop: 100, peakTop: 100 }]
        }
        function test_followsTheDriver(data) {
            sendLevels(data.level, data.peak)
            tryCompare(meter, "levelTop", data.levelTop, 1000)
            tryCompare(meter, "peakTop", data.peakTop, 1000)
            var peak = findChild(meter, "peak")
            compare(peak.y, data.peakTop)
            compare(peak.height, Math.min(2, 100 - data.peakTop))   // cut at the bottom
        }

        // The +15 and +3 dB lines of the meter (+18 dB at the driver's 0) at 5 and 25 pixels.
        function test_bands_data() {
            return [
                { tag: "full", value: 1, red: [0, 5], yellow: [5, 20], green: [25, 75], peakColour: "#ff0000" },
                { tag: "in the yellow", value: 0.9, red: [10, 0], yellow: [10, 15], green: [25, 75], peakColour: "#ffff00" },
                { tag: "in the green", value: 0.5, red: [50, 0], yellow: [50, 0], green: [50, 50], peakColour: "#00ff00" }]
        }
        function test_bands(data) {
            fixedDriver.value = data.value
            fixedDriver.peak = data.value
            compare(fixedMeter.line15, 5)
            compare(fixedMeter.line3, 25)
            var names = ["litRed", "litYellow", "litGreen"], want = [data.red, data.yellow, data.green]
            for (var i = 0; i < 3; ++i) {
                var part = findChild(fixedMeter, names[i])
                fuzzyCompare(part.y, want[i][0], 1e-6, names[i])
                fuzzyCompare(part.height, want[i][1], 1e-6, names[i])
            }
            verify(Qt.colorEqual(findChild(fixedMeter, "peak").color, data.peakColour))
        }

        function test_longScaleHasNineLabelsOnTheMarkers() {
            compare(scaleMeter.markers.count, 9)
            compare(scaleMeter.labels.count, 9)
            for (var i = 0; i < 9; ++i) {
                var marker = scaleMeter.markers.itemAt(i), label = scaleMeter.labels.itemAt(i)
                compare(label.y + label.height / 2, marker.y)
                verify(label.x + label.width < 0)   // left of the meter
            }
            compare(scaleMeter.labels.itemAt(2).text, " 0")
            fuzzyCompare(scaleMeter.markers.itemAt(2).y, 30, 1e-6)   // 0 dB: -18 dB of the driver
        }

        // Equal top and bottom: every level sits at an edge, nothing divides by zero.
        function test_emptyRange() {
            fixedDriver.gainValue = -100
            fixedDriver.gainPeak = 50
            verify(isFinite(flatMeter.levelTop))
            compare(flatMeter.levelTop, 0)
            compare(flatMeter.line15, 0)
            compare(flatMeter.line3, 0)
            compare(flatMeter.yOf(-20000), 100)
        }
    }
}
