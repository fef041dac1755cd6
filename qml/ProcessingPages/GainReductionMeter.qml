import QtQuick 2.15
import BrindletComponents 1.0

// A gain-reduction bar hanging from the top of a white frame: no reduction shows no bar. Dark
// circles mark the reductions in dB given by markings.
Item {
    id: meter
    objectName: "gainReductionMeter"
    property bool bypassed: false
    property var driver: null
    property var markings: [10, 20]

    readonly property real rangeTop: !driver ? 0 : driver.max !== undefined ? driver.max : driver.topOfMeter
    readonly property real rangeBottom: !driver ? -6400 : driver.min !== undefined ? driver.min : driver.bottomOfMeter
    readonly property real fraction: driver ? Math.max(0, Math.min(1, driver.value)) : 1
    readonly property real barHeight: frame.height * (1 - fraction)

    Rectangle {
        id: frame
        anchors.fill: parent
        color: "black"
        border.color: "white"
        border.width: 1
        Rectangle {
            objectName: "gainReductionBar"
            x: 1
            y: 1
            width: parent.width - 2
            height: Math.max(0, Math.min(parent.height - 2, meter.barHeight))
            color: meter.bypassed ? "grey" : "red"
        }
    }
    Repeater {
        model: meter.markings
        Rectangle {
            readonly property real span: meter.rangeTop - meter.rangeBottom
            width: Math.max(14, meter.width + 4)
            height: width
            radius: width / 2
            x: (meter.width - width) / 2
            y: (span !== 0 ? (meter.rangeTop + 256 * modelData) / span * meter.height : 0) - height / 2
            color: "#b0202020"
            Text {
                anchors.centerIn: parent
                text: modelData
                color: "white"
                font.pixelSize: 8
            }
        }
    }
}
