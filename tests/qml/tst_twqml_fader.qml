import QtQuick 2.15
import QtTest 1.15
import TWDrivers 1.0
import "qrc:/qml/TWQml"

// The TWQml fader driven with the mouse as its one touch point: travel, sideways damping,
// thresholds, press-and-hold and the double click from two presses without movement.
Item {
    id: root
    width: 300
    height: 300

    Fader {
        id: fader
        x: 100; y: 20
        width: 29; height: 218
        driver: faderDriver
    }

    TestCase {
        id: testCase
        name: "TWQmlFader"
        when: windowShown

        QtSignalSlotContinuousControllerDriver { id: faderDriver }

        SignalSpy { id: doubleClicks; target: fader; signalName: "doubleClicked" }

        QtObject {
            id: externalDriver
            property real value: 0.5
            property bool displayAsConnected: false
            property int toggles: 0
            function setValue(v) { value = v }
            function requestToggleExternalControl() { ++toggles }
        }

        function initTestCase() {
            faderDriver.netObjectName = "TWQml Fader Driver"
            verify(testNet.create("TWQml Fader Peer"))
            verify(testNet.link("TWQml Fader Driver", 4096, "TWQml Fader Peer", 4096, true))
            verify(testNet.waitTicks(2))
        }

        function init() {
            fader.driver = faderDriver
            fader.tftConnectable = false
            fader.faderYThreshold = 0
            fader.faderXYThresholdRatio = 1.0
            fader.horizontal = false
            faderDriver.setValue(0.75)
            doubleClicks.clear()
            fader._pressCount = 0      // no press of an earlier test counts towards a double click
        }

        function test_geometry() {
            compare(fader.faderKnob.width, 20)
            compare(fader.faderKnob.height, 40)
            compare(fader.minPosition, 178)
            compare(fader.totalRange, 178)
            compare(fader.faderKnob.x, 4.5)
            fuzzyCompare(fader.faderKnob.y, 178 - 0.75 * 178, 0.01)
            fader.width = 58; fader.height = 436       // the knob scales with the background
            compare(fader.faderKnob.width, 40)
            compare(fader.faderKnob.height, 80)
            compare(fader.minPosition, 356)
            fader.width = 29; fader.height = 218
        }

        // Along: pixels down; across: pixels sideways (both from the press point).
        function test_drag_data() {
            return [
                { tag: "half the travel straight down", moves: [[0, 89]], value: 0.25 },
                { tag: "up to the end", moves: [[0, -300]], value: 1.0 },
                { tag: "down past the end", moves: [[0, 400]], value: 0.0 },
                { tag: "one fader width aside damps to 0.37", moves: [[29, 89]], value: 0.75 - 0.5 * Math.exp(-1) },
                { tag: "more across than along does not respond", moves: [[20, 15]], value: 0.75 },
                { tag: "one pixel does not move", moves: [[0, 1]], value: 0.75 },
            ]
        }

        function test_drag(data) {
            var x0 = 14, y0 = fader.faderKnob.y + 20
            mousePress(fader, x0, y0)
            for (var i = 0; i < data.moves.length; ++i)
                mouseMove(fader, x0 + data.moves[i][0], y0 + data.moves[i][1], -1, Qt.LeftButton)
            mouseRelease(fader, x0 + data.moves[data.moves.length - 1][0], y0 + data.moves[data.moves.length - 1][1])
            fuzzyCompare(faderDriver.value, data.value, 0.01)
            verify(!fader.moved)
        }

        function test_thresholdAndHold() {
            fader.faderYThreshold = 10
            var y0 = fader.faderKnob.y + 20
            mousePress(fader, 14, y0)
            mouseMove(fader, 14, y0 + 8, -1, Qt.LeftButton)        // within the threshold
            compare(faderDriver.value, 0.75)
            mouseRelease(fader, 14, y0 + 8)
            wait(520)
            mousePress(fader, 14, y0)
            tryCompare(fader, "moved", true, 1000)                   // held 250 ms
            mouseMove(fader, 14, y0 + 8, -1, Qt.LeftButton)        // now it responds at once
            mouseRelease(fader, 14, y0 + 8)
            fuzzyCompare(faderDriver.value, 0.75 - 8 / 178, 0.001)
            compare(doubleClicks.count, 0)
        }

        function test_doubleClick_data() {
            return [
                { tag: "400 ms apart", gap: 400, clicks: 1 },
                { tag: "600 ms apart", gap: 600, clicks: 0 },
            ]
        }

        function test_doubleClick(data) {
            mouseClick(fader, 14, 100)
            wait(data.gap)
            mouseClick(fader, 14, 100)
            compare(doubleClicks.count, data.clicks)
            if (data.clicks === 0) {
                // The second press started a new count: a quick third press completes it.
                mouseClick(fader, 14, 100)
                compare(doubleClicks.count, 1)
            }
            compare(faderDriver.value, 0.75)
        }

        function test_valueReachesTheNetwork() {
            testNet.clear("TWQml Fader Peer")
            var y0 = fader.faderKnob.y + 20
            mousePress(fader, 14, y0)
            mouseMove(fader, 14, y0 - 100, -1, Qt.LeftButton)
            mouseRelease(fader, 14, y0 - 100)
            compare(faderDriver.value, 1.0)
            verify(testNet.waitTicks(2))
            compare(testNet.last("TWQml Fader Peer", 4096), 0xFFFF)
        }

        function test_horizontal() {
            fader.horizontal = true
            fader.width = 218; fader.height = 29
            // Left end is position 0: 0.75 sits three quarters along.
            compare(fader.minPosition, 218 - fader.faderKnob.width)
            fuzzyCompare(fader.faderKnob.x, 0.75 * fader.totalRange, 0.001)
            var x0 = fader.faderKnob.x + 5
            mousePress(fader, x0, 14)
            mouseMove(fader, x0 - fader.totalRange / 2, 14, -1, Qt.LeftButton)
            mouseRelease(fader, x0 - fader.totalRange / 2, 14)
            fuzzyCompare(faderDriver.value, 0.25, 0.01)
            fader.width = 29; fader.height = 218
        }

        function test_externalControl() {
            fader.driver = externalDriver
            fader.tftConnectable = true
            compare(fader.faderBackground.source.toString().indexOf("FaderBackground.png") >= 0, true)
            externalDriver.displayAsConnected = true
            verify(fader.faderBackground.source.toString().indexOf("FaderBackgroundOn.png") >= 0)
            mousePress(fader, 14, 100)
            mouseMove(fader, 14, 200, -1, Qt.LeftButton)
            mouseRelease(fader, 14, 200)
            compare(externalDriver.toggles, 1)
            compare(externalDriver.value, 0.5)
        }

        function test_externalCancelRestartsThePress() {
            var y0 = fader.faderKnob.y + 20
            mousePress(fader, 14, y0)
            mouseMove(fader, 14, y0 + 20, -1, Qt.LeftButton)
            var afterFirst = faderDriver.value
            fuzzyCompare(afterFirst, 0.75 - 20 / 178, 0.001)
            fader.externalCancel = true
            mouseMove(fader, 14, y0 + 60, -1, Qt.LeftButton)      // the press restarts here
            verify(!fader.externalCancel)
            fuzzyCompare(faderDriver.value, afterFirst, 0.001)
            mouseMove(fader, 14, y0 + 70, -1, Qt.LeftButton)
            mouseRelease(fader, 14, y0 + 70)
            fuzzyCompare(faderDriver.value, afterFirst - 10 / 178, 0.001)
        }

        // A fader without travel writes nothing rather than a value divided by 0.
        function test_zeroSizeWritesNothing() {
            var holder = { value: 0.5, writes: 0, setValue: function(v) { this.writes++ } }
            var flat = Qt.createQmlObject('import "qrc:/qml/TWQml"; Fader { width: 29; height: 218; maxPosition: minPosition }', root)
            flat.driver = holder
            compare(flat.totalRange, 0)
            mousePress(flat, 14, 100)
            mouseMove(flat, 14, 150, -1, Qt.LeftButton)
            mouseRelease(flat, 14, 150)
            compare(holder.writes, 0)
            flat.destroy()
        }

        function test_ownHolderWithoutDriver() {
            var own = Qt.createQmlObject('import "qrc:/qml/TWQml"; Fader { width: 29; height: 218 }', testCase)
            compare(own.sliderPixelPosition, 178)
            own.driver.setValue(1)
            compare(own.sliderPixelPosition, 0)
            own.destroy()
        }
    }
}
