import QtQuick 2.15

// The gain-reduction bar of a strip box: a red (grey when bypassed) frame with the bar hanging
// from its top.
Rectangle {
    id: meter
    objectName: "gainReductionMiniMeter"
    property bool bypassed: false
    property var driver: null
    readonly property real fraction: driver ? Math.max(0, Math.min(1, driver.value)) : 1

    color: "black"
    border.width: 1
    border.color: bypassed ? "grey" : "red"
    Rectangle {
        objectName: "gainReductionBar"
        x: 1
        y: 1
        width: parent.width - 2
        height: Math.max(0, (parent.height - 2) * (1 - meter.fraction))
        color: meter.bypassed ? "grey" : "red"
    }
}
