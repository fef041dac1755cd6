import QtQuick 2.15

// A horizontal progress bar: value between 0 and 1.
Rectangle {
    id: bar
    property real value: 0
    property color barColour: "#e08000"
    implicitWidth: 200
    implicitHeight: 10
    color: "#202020"
    border.color: "white"
    border.width: 1
    Rectangle {
        x: 1; y: 1
        height: parent.height - 2
        width: Math.max(0, Math.min(1, bar.value)) * (parent.width - 2)
        color: bar.barColour
    }
}
