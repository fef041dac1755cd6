import QtQuick 2.15

// A two-axis surround pan: xDriver runs left (0) to right (1), yDriver back (0) to front (1).
Item {
    id: pan
    property var xDriver: null
    property var yDriver: null
    readonly property real xValue: xDriver ? xDriver.value : 0.5
    readonly property real yValue: yDriver ? yDriver.value : 0.5
    implicitWidth: 120
    implicitHeight: 120

    function _writeAt(x, y) {
        if (width <= 0 || height <= 0)
            return
        if (xDriver)
            xDriver.setValue(Math.max(0, Math.min(1, x / width)))
        if (yDriver)
            yDriver.setValue(Math.max(0, Math.min(1, 1 - y / height)))
    }

    Rectangle { anchors.fill: parent; color: "#181818"; border.color: "white"; border.width: 1 }
    Rectangle { x: parent.width / 2; width: 1; height: parent.height; color: "#606060" }
    Rectangle { y: parent.height / 2; width: parent.width; height: 1; color: "#606060" }
    Rectangle {
        id: puck
        width: 12; height: 12; radius: 6
        x: pan.xValue * pan.width - width / 2
        y: (1 - pan.yValue) * pan.height - height / 2
        color: "#e08000"
    }
    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onPressed: pan._writeAt(mouse.x, mouse.y)
        onPositionChanged: if (pressed) pan._writeAt(mouse.x, mouse.y)
    }
}
