import QtQuick 2.15

// A round LED whose colour follows an integer driver: 1 red, 2 green, 3 yellow, 4 blue,
// 5 magenta, 6 cyan, 7 white, else black; lit while the value is above 0.
Item {
    id: led
    property var driver: null
    readonly property int value: driver ? driver.value : 0
    readonly property bool lit: value > 0
    readonly property color ledColour: ["black", "red", "lime", "yellow", "blue", "magenta", "cyan", "white"][
        value >= 1 && value <= 7 ? value : 0]

    implicitWidth: 16
    implicitHeight: 16

    Rectangle {
        anchors.fill: parent
        radius: Math.min(width, height) / 2
        color: led.ledColour
        opacity: led.lit ? 1.0 : 0.3
        border.color: "#303030"
        border.width: 1
    }
}
