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

        function test_disabled() {
            handle.enabled = false
            mouseClick(handle, 100, 50)
            compare(selects.count, 0)
            compare(drags.count, 0)
            handle.enabled = true
        }
    }
}
