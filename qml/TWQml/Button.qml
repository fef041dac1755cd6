import QtQuick 2.15

// A latching or momentary button on a driver with a bool `value` and `setValue`: a latching
// button toggles on release inside; a momentary one is on while pressed and lets go 40 ms
// after the release. It shrinks to 0.95 while pressed.
Item {
    id: button
    property var driver: null
    property bool momentary: false
    property string text: ""
    property color onColour: "#e08000"
    property color offColour: "#404040"
    readonly property bool on: driver ? driver.value === true : false
    readonly property alias pressed: area.pressed
    signal clicked()

    implicitWidth: 60
    implicitHeight: 30

    function _set(v) { if (driver) driver.setValue(v) }

    Timer { id: releaseTimer; interval: 40; onTriggered: button._set(false) }

    Rectangle {
        anchors.fill: parent
        scale: area.pressed ? 0.95 : 1.0
        radius: 3
        color: button.on ? button.onColour : button.offColour
        border.color: "white"
        border.width: 1
        Text {
            anchors.centerIn: parent
            text: button.text
            color: "white"
            font.family: "Arial"
            font.pixelSize: 12
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onPressed: if (button.momentary) { releaseTimer.stop(); button._set(true) }
        onReleased: {
            if (button.momentary)
                releaseTimer.restart()
            else if (containsMouse)
                button._set(!button.on)
        }
        onClicked: button.clicked()
    }
}
