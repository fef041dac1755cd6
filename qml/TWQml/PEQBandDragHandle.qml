import QtQuick 2.15
import QtQuick.Window 2.15

// The drag handle of one PEQ band: a touch area centred on the band's point. A drag reports
// the new point in scene coordinates; a press on an unselected band asks for its selection,
// a tap (no real horizontal movement) on a selected band asks to deselect it.
Item {
    id: handle

    property point dragPoint: Qt.point(0, 0)
    property alias dragPointTouchWidth: touchArea.width
    property alias dragPointTouchHeight: touchArea.height
    property bool selected: false
    property alias enabled: touchArea.enabled
    readonly property alias pressed: firstPoint.pressed

    signal draggedSignal(int outgoingDragXParam, int outgoingDragYParam)
    signal selectedSignal()

    property real _startSceneX: 0
    property real _startSceneY: 0
    property point _startDragPoint: Qt.point(0, 0)
    property bool _newlySelecting: false
    property int _extraPoints: 0

    function _report() {
        draggedSignal(firstPoint.sceneX - _startSceneX + _startDragPoint.x,
                      firstPoint.sceneY - _startSceneY + _startDragPoint.y)
    }

    MultiPointTouchArea {
        id: touchArea
        width: 10
        height: 10
        x: handle.dragPoint.x - width / 2
        y: handle.dragPoint.y - height / 2
        minimumTouchPoints: 1
        maximumTouchPoints: 1
        touchPoints: [ TouchPoint { id: firstPoint } ]

        onPressed: {
            for (var i = 0; i < touchPoints.length; ++i) {
                if (touchPoints[i] !== firstPoint) {
                    ++handle._extraPoints
                    continue
                }
                handle._startSceneX = firstPoint.sceneX
                handle._startSceneY = firstPoint.sceneY
                handle._startDragPoint = handle.dragPoint
                handle._newlySelecting = false
                if (!handle.selected) {
                    handle._newlySelecting = true
                    handle.selectedSignal()
                }
            }
        }
        onUpdated: {
            if (firstPoint.pressed)
                handle._report()
        }
        onReleased: {
            for (var i = 0; i < touchPoints.length; ++i) {
                if (touchPoints[i] !== firstPoint) {
                    handle._extraPoints = Math.max(0, handle._extraPoints - 1)
                    continue
                }
                handle._report()
                if (!handle._newlySelecting && handle.selected
                        && Math.abs(firstPoint.sceneX - handle._startSceneX) < 2 * Screen.pixelDensity)
                    handle.selectedSignal()
                handle._newlySelecting = false
            }
        }
    }
}
