import QtQuick 2.15

// A numeric value box on a continuous driver: shows the driver's value text (or the network
// value); the Up and Down keys step the value by `step`, by 10 steps with Shift.
FocusScope {
    id: widget
    property var driver: null
    property real step: 0.01
    property string units: ""
    readonly property string valueText: driver ? (driver.valueText !== undefined ? driver.valueText
                                                  : "" + driver.networkValue) + units : ""
    implicitWidth: 70
    implicitHeight: 24

    function stepBy(n) {
        if (driver)
            driver.setValue(Math.max(0, Math.min(1, driver.value + n * step)))
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
        border.color: widget.activeFocus ? "#e08000" : "white"
        border.width: 1
        Text {
            anchors.centerIn: parent
            text: widget.valueText
            color: "white"
            font.family: "Arial"
            font.pixelSize: 12 * (typeof _fontScalingFactor !== "undefined" ? _fontScalingFactor : 1.0)
        }
    }
    MouseArea { anchors.fill: parent; onPressed: widget.forceActiveFocus() }
    Keys.onUpPressed: stepBy(event.modifiers & Qt.ShiftModifier ? 10 : 1)
    Keys.onDownPressed: stepBy(event.modifiers & Qt.ShiftModifier ? -10 : -1)
}
