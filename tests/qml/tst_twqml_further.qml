import QtQuick 2.15
import QtTest 1.15
import TWDrivers 1.0
import "qrc:/qml/TWQml"
import "qrc:/qml/TWQml/TWNet"

// More TWQml controls: the TWNet variants with drivers of their own, list selection on a
// list-box backend, the rotating control, pans and the value box.
Item {
    id: root
    width: 600
    height: 400

    QtSignalSlotContinuousControllerDriver { id: knobDriver }
    QtSignalSlotContinuousControllerDriver { id: xDriver }
    QtSignalSlotContinuousControllerDriver { id: yDriver }

    // A list-box backend as the external-control backends give it.
    QtObject {
        id: listBackend
        property var descriptions: ["Off", "Low", "Mid", "High"]
        property int currentIndex: 0
        function setCurrentIndex(i) { currentIndex = i }
    }

    TWNetFader { id: netFader; x: 0; y: 0; width: 29; height: 218; netObjectName: "TWQml Own Fader" }
    TWNetButton { id: netButton; x: 40; y: 0; netObjectName: "TWQml Own Button" }
    RotatingControl { id: knob; x: 120; y: 0; driver: knobDriver }
    SurroundPan { id: surround; x: 220; y: 0; xDriver: xDriver; yDriver: yDriver }
    PanBase { id: panBase; x: 360; y: 0; width: 108; driver: xDriver }
    ValueWidget { id: valueBox; x: 360; y: 40; driver: knobDriver }
    ListBox { id: listBox; x: 40; y: 230; width: 150; height: 140; backend: listBackend }
    ListSelectionWidget { id: selector; x: 220; y: 230; backend: listBackend }
    MultiTabBar { id: tabs; x: 220; y: 140; rows: [["A", "B"], ["C", "D", "E"]] }
    CompGraph { id: comp; x: 0; y: 230; width: 0; height: 0; visible: false }
    DotMatrixDisplay { id: dots; x: 400; y: 300; characters: 4; text: "ABCDEFG" }

    TestCase {
        name: "TWQmlFurther"
        when: windowShown

        function initTestCase() {
            verify(testNet.create("TWQml Own Fader Peer"))
            verify(testNet.link("TWQml Own Fader", 4096, "TWQml Own Fader Peer", 4096, true))
            verify(testNet.create("TWQml Own Button Peer"))
            verify(testNet.link("TWQml Own Button", 4096, "TWQml Own Button Peer", 4096, true))
            verify(testNet.waitTicks(2))
        }

        function init() {
            knobDriver.setValue(0.5)
            xDriver.setValue(0.5)
            yDriver.setValue(0.5)
            listBackend.currentIndex = 0
        }

        function test_ownDriversReachTheNetwork() {
            verify(testNet.isRegistered("TWQml Own Fader"))
            testNet.clear("TWQml Own Fader Peer")
            var y0 = netFader.faderKnob.y + 20
            mousePress(netFader, 14, y0)
            mouseMove(netFader, 14, y0 - 300, -1, Qt.LeftButton)
            mouseRelease(netFader, 14, y0 - 300)
            compare(netFader.ownDriver.value, 1)
            testNet.clear("TWQml Own Button Peer")
            mouseClick(netButton)
            compare(netButton.ownDriver.value, true)
            verify(testNet.waitTicks(2))
            compare(testNet.last("TWQml Own Fader Peer", 4096), 0xFFFF)
            compare(testNet.last("TWQml Own Button Peer", 4096), 1)
        }

        function test_rotatingControl_data() {
            return [
                { tag: "up 50 pixels", dy: -50, value: 0.75 },
                { tag: "down past the end", dy: 300, value: 0 },
            ]
        }

        function test_rotatingControl(data) {
            mousePress(knob, 37, 37)
            mouseMove(knob, 37, 37 + data.dy, -1, Qt.LeftButton)
            mouseRelease(knob, 37, 37 + data.dy)
            fuzzyCompare(knobDriver.value, data.value, 0.001)
            fuzzyCompare(knob.knobRotation, -135 + 270 * knobDriver.value, 0.01)
            mouseDoubleClickSequence(knob, 37, 37)
            fuzzyCompare(knobDriver.value, 0.5, 0.001)
        }

        function test_surroundPan() {
            mouseClick(surround, 30, 90)
            fuzzyCompare(xDriver.value, 0.25, 0.001)
            fuzzyCompare(yDriver.value, 0.25, 0.001)
            fuzzyCompare(panBase.markerX, 0.25 * 100, 0.01)
            mouseDoubleClickSequence(panBase, 80, 8)
            fuzzyCompare(xDriver.value, 0.5, 0.001)
        }

        function test_valueBoxSteps_data() {
            return [
                { tag: "up", key: Qt.Key_Up, modifiers: Qt.NoModifier, value: 0.51 },
                { tag: "down", key: Qt.Key_Down, modifiers: Qt.NoModifier, value: 0.49 },
                { tag: "up with Shift", key: Qt.Key_Up, modifiers: Qt.ShiftModifier, value: 0.6 },
                { tag: "down with Shift", key: Qt.Key_Down, modifiers: Qt.ShiftModifier, value: 0.4 },
            ]
        }

        function test_valueBoxSteps(data) {
            mouseClick(valueBox)
            verify(valueBox.activeFocus)
            keyClick(data.key, data.modifiers)
            fuzzyCompare(knobDriver.value, data.value, 0.001)
        }

        function test_listSelection() {
            compare(listBox.count, 4)
            mouseClick(listBox, 20, 28 * 2 + 10)
            compare(listBackend.currentIndex, 2)
            compare(listBox.currentIndex, 2)
            compare(selector.currentText, "Mid")
            mouseClick(selector)
            tryCompare(selector.popup, "opened", true)
            listBackend.setCurrentIndex(3)
            tryCompare(selector.popup, "visible", false)
            compare(selector.currentText, "High")
        }

        function test_dynamicsCurves_data() {
            return [
                { tag: "below the threshold", input: -40, comp: -40, gate: -80 },
                { tag: "at the threshold", input: -20, comp: -20, gate: -20 },
                { tag: "above the threshold", input: 0, comp: -15, gate: 0 },
            ]
        }

        function test_dynamicsCurves(data) {
            var g = Qt.createQmlObject('import "qrc:/qml/TWQml"; GateGraph { width: 92; height: 92; thresholdDb: -20; rangeDb: 40 }', root)
            comp.thresholdDb = -20
            comp.ratio = 4
            compare(comp.outputFor(data.input), data.comp)
            compare(g.outputFor(data.input), data.gate)
            g.destroy()
        }

        function test_compThresholdDrag() {
            comp.width = 184; comp.height = 184; comp.visible = true
            comp.thresholdDb = -20
            var h = comp.dragHandle
            fuzzyCompare(h.centreX, 72 / 92 * 184 - 40, 1e-6)
            mousePress(h, h.width / 2, h.height / 2)
            mouseMove(h, h.width / 2 + 20, h.height / 2, -1, Qt.LeftButton)   // 20 px = 10 dB
            mouseRelease(h, h.width / 2 + 20, h.height / 2)
            fuzzyCompare(comp.thresholdDb, -10, 0.01)
            comp.visible = false
        }

        function test_compGraphWithItsOwnDrivers() {
            var g = Qt.createQmlObject('import "qrc:/qml/TWQml/TWNet"; TWNetCompGraph { x: 300; y: 200; width: 184; height: 184; thresholdObjectName: "TWQml Own Threshold" }', root)
            verify(testNet.isRegistered("TWQml Own Threshold"))
            g.thresholdDriver.setValue(0.5)
            fuzzyCompare(g.thresholdDb, -30, 0.01)
            g.ratioDriver.setValue(0)
            compare(g.ratio, 1)
            var h = g.dragHandle
            mousePress(h, h.width / 2, h.height / 2)
            mouseMove(h, h.width / 2 + 20, h.height / 2, -1, Qt.LeftButton)   // +10 dB
            mouseRelease(h, h.width / 2 + 20, h.height / 2)
            fuzzyCompare(g.thresholdDriver.value, 40 / 60, 0.001)
            fuzzyCompare(g.thresholdDb, -20, 0.01)
            g.thresholdDriver.setValue(0)               // the threshold still follows its driver
            fuzzyCompare(g.thresholdDb, -60, 0.01)
            g.destroy()
        }

        function test_tabsAndDisplay() {
            var secondRow = tabs.children[1]
            mouseClick(secondRow.children[1])
            compare(tabs.currentIndex, 3)
            compare(dots.shownText, "ABCD")
            compare(_fontScalingFactor, 1.0)     // supplied by the engine set-up
        }
    }
}
