import QtQuick 2.15
import BrindletComponents 1.0

// A framed box of a channel strip: content in the positioner, and beside it the strip's two
// meters when it has a meter driver.
Rectangle {
    id: box
    property color stripBoxBorder: "#555555"
    property real boxSideMargins: 3
    property real boxHeight: 44
    property bool canHaveMeters: true
    property var meterDriver: null
    property var meterDriverRHS: null
    property real meterWidth: 5
    readonly property bool _meters: canHaveMeters && meterDriver !== null && meterDriver !== undefined
    readonly property alias positioner: positioner
    readonly property alias leftMeter: leftMeter
    readonly property alias rightMeter: rightMeter
    default property alias content: positioner.data

    color: "black"
    radius: 4
    border.width: 2
    border.color: stripBoxBorder

    Item {
        id: positioner
        x: box.boxSideMargins
        anchors.verticalCenter: parent.verticalCenter
        height: box.boxHeight
        width: Math.max(0, box.width - 2 * box.boxSideMargins - (box._meters ? 2 * box.meterWidth + 4 : 0))
    }

    Item {
        id: meters
        visible: box._meters
        x: positioner.width + 2 * box.boxSideMargins
        anchors.verticalCenter: parent.verticalCenter
        width: 2 * box.meterWidth + 1
        height: 40
        BrindletMeter {
            id: leftMeter
            x: box.meterDriverRHS ? 0 : 2
            width: box.meterWidth
            height: 40
            driver: box.meterDriver
        }
        BrindletMeter {
            id: rightMeter
            x: box.meterWidth + 1
            width: box.meterWidth
            height: 40
            visible: !!box.meterDriverRHS
            driver: box.meterDriverRHS
        }
    }
}
