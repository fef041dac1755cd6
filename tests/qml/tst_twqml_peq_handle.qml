import QtQuick 2.15
import QtTest 1.15
import QtQuick.Window 2.15
import "qrc:/qml/TWQml"

// The PEQ band drag handle: drags report scene positions, presses ask to select, a tap on a
// selected band asks to deselect.
Item {
    id: root
    width: 300
    height: 300

    Item {
        id: graph
        x: 20; y: 30
        width: 200; height: 150
        PEQBandDragHandle {
            id: handle
            anchors.fill: parent
            dragPoint: Qt.point(100, 50)
            dragPointTouchWidth: 30
            dragPointTouchHeight: 30
        }
    }

    PEQ {
        id: peq
        x: 0; y: 190
        width: 300; height: 100
        enableDragHandle: true
        bands: [bandA]
    }
    QtObject { id: bandA; property real frequency: 632.456; property real gain: 0; property real q: 1 }

    TestCase {
        id: testCase
        name: "TWQmlPEQBandDragHandle"
        when: windowShown

        SignalSpy { id: selects; target: handle; signalName: "selectedSignal" }
        SignalSpy { id: drags; target: handle; signalName: "draggedSignal" }

        function init() {
            selects.clear()
            drags.clear()
            handle.dragPoint = Qt.point(100, 50)
            handle.selected = false
        }

        function test_touchAreaCentredOnThePoint() {
            var area = handle.children[0]
            compare(area.width, 30)
            compare(area.x, 85)
            compare(area.y, 35)
        }

        function test_press_data() {
            var tap = 2 * Screen.pixelDensity
            return [
                { tag: "tap on an unselected band", selected: false, dx: 0, selects: 1 },
                { tag: "tap on a selected band", selected: true, dx: 0, selects: 1 },
                { tag: "drag on a selected band", selected: true, dx: Math.ceil(tap) + 1, selects: 0 },
                { tag: "drag on an unselected band", selected: false, dx: 40, selects: 1 },
            ]
        }

        function test_press(data) {
            handle.selected = data.selected
            mousePress(handle, 100, 50)
            if (!data.selected)
                compare(selects.count, 1)      // asked at once on the press
            else
                compare(selects.count, 0)
            if (data.dx !== 0)
                mouseMove(handle, 100 + data.dx, 50, -1, Qt.LeftButton)
            mouseRelease(handle, 100 + data.dx, 50)
            compare(selects.count, data.selects)
            verify(!handle.pressed)
            // Every report, the last one on release, is the new point in the graph's scene.
            var last = drags.signalArguments[drags.count - 1]
            compare(last[0], 100 + data.dx)
            compare(last[1], 50)
        }

        function test_dragReportsEveryMove() {
            handle.dragPoint = Qt.point(60, 70)
            mousePress(handle, 62, 72)          // off-centre: the offset is kept
            verify(handle.pressed)
            mouseMove(handle, 72, 62, -1, Qt.LeftButton)
            mouseMove(handle, 92, 52, -1, Qt.LeftButton)
            mouseRelease(handle, 92, 52)
            verify(drags.count >= 3)
            compare(drags.signalArguments[0][0], 70)
            compare(drags.signalArguments[0][1], 60)
            compare(drags.signalArguments[drags.count - 1][0], 90)
            compare(drags.signalArguments[drags.count - 1][1], 50)
        }

        // The PEQ graph: a band's bell peaks at its frequency; its handle drags frequency and gain.
        function test_peqBand() {
            bandA.frequency = 632.456; bandA.gain = 6
            fuzzyCompare(peq.responseAt(632.456), 6, 1e-6)
            verify(peq.responseAt(100) < 1)
            fuzzyCompare(peq.xForFrequency(632.456), 150, 0.01)   // the middle of 20 Hz..20 kHz
            var y = peq.yForGain(6)
            var rep = null
            for (var i = 0; i < peq.children.length; ++i) if (peq.children[i].band !== undefined) rep = peq.children[i]
            verify(rep !== null)
            var h = rep.children[1]
            fuzzyCompare(h.dragPoint.x, 150, 0.01)
            verify(h.visible)
            fuzzyCompare(h.children[0].x, 150 - 18, 0.01)
            mousePress(peq, 150, y)
            verify(h.pressed)
            compare(peq.selectedBand, 0)
            mouseMove(peq, 150 + 75, y - 20, -1, Qt.LeftButton)
            mouseRelease(peq, 150 + 75, y - 20)
            fuzzyCompare(bandA.frequency, 632.456 * Math.pow(10, 0.75), 1)
            fuzzyCompare(bandA.gain, 6 + 20 / 100 * 36, 0.2)     // pointer positions are whole pixels
            compare(peq.selectedBand, 0)
        }

        function test_disabled() {
            handle.enabled = false
            mouseClick(handle, 100, 50)
            compare(selects.count, 0)
            compare(drags.count, 0)
            handle.enabled = true
        }
    }
}
