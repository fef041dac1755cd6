import QtQuick 2.15

// A knob image turned by its driver's value; a vertical drag turns it (200 pixels for the
// whole travel, up is clockwise), a double click sets it back to `defaultValue`.
Item {
    id: control
    property var driver: null
    property url knobImage: "images/Pot.png"
    property real minRotation: -135
    property real maxRotation: 135
    property real pixelsPerTravel: 200
    property real defaultValue: 0.5
    readonly property real value: driver ? driver.value : 0
    readonly property real knobRotation: minRotation + value * (maxRotation - minRotation)
    property real _startValue: 0
    property real _startY: 0

    implicitWidth: 74
    implicitHeight: 74

    function _write(v) {
        if (driver)
            driver.setValue(Math.max(0, Math.min(1, v)))
    }

    Image {
        anchors.fill: parent
        source: control.knobImage
        rotation: control.knobRotation
        smooth: true
    }
    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onPressed: { control._startValue = control.value; control._startY = mouse.y }
        onPositionChanged: {
            if (pressed && control.pixelsPerTravel > 0)
                control._write(control._startValue + (control._startY - mouse.y) / control.pixelsPerTravel)
        }
        onDoubleClicked: control._write(control.defaultValue)
    }
}
