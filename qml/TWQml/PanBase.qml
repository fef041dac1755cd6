import QtQuick 2.15

// A horizontal pan control on a continuous driver: 0 hard left, 0.5 centre, 1 hard right. A
// drag moves the marker, a double click centres it.
Item {
    id: pan
    property var driver: null
    readonly property real value: driver ? driver.value : 0.5
    readonly property real markerX: value * (width - marker.width)
    implicitWidth: 100
    implicitHeight: 16

    function _writeAt(x) {
        if (driver && width > marker.width)
            driver.setValue(Math.max(0, Math.min(1, (x - marker.width / 2) / (width - marker.width))))
    }

    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width; height: 4; color: "#404040" }
    Rectangle { x: parent.width / 2 - 1; width: 2; height: parent.height; color: "#808080" }
    Rectangle { id: marker; x: pan.markerX; width: 8; height: parent.height; radius: 2; color: "white" }
    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onPressed: pan._writeAt(mouse.x)
        onPositionChanged: if (pressed) pan._writeAt(mouse.x)
        onDoubleClicked: if (pan.driver) pan.driver.setValue(0.5)
    }
}
