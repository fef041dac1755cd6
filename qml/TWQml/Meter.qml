import QtQuick 2.15

// A plain bar meter on a meter driver: a bar from the bottom to the level and a peak mark.
Item {
    id: meter
    property var driver: null
    property color barColour: "#20e020"
    property color backgroundColour: "#202020"
    property color peakColour: "white"
    readonly property real value: driver ? Math.max(0, Math.min(1, driver.value)) : 0
    readonly property real peak: driver ? Math.max(0, Math.min(1, driver.peak)) : 0

    implicitWidth: 8
    implicitHeight: 100

    Rectangle { anchors.fill: parent; color: meter.backgroundColour }
    Rectangle {
        id: bar
        anchors.bottom: parent.bottom
        width: meter.width
        height: meter.value * meter.height
        color: meter.barColour
    }
    Rectangle {
        id: peakMark
        visible: meter.peak > 0
        width: meter.width
        height: 2
        y: Math.max(0, (1 - meter.peak) * meter.height - 1)
        color: meter.peakColour
    }
}
