// One input's ducker settings as a priority input: its meters, the threshold graph with its
// handles, the gain reduction the zone's ducker applies for it, and the release, depth and
// threshold as values.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: form
    objectName: "configurePriorityInputForm"

    // The input backend, and the zone's gain-reduction driver for this input.
    property var channel: null
    property var grDriver: null
    readonly property real graphMin: -100 * 256
    readonly property real graphMax: 20 * 256

    width: row.width + edits.width + 40
    height: 250

    Row {
        id: row
        height: 250
        spacing: 8

        BrindletMeter {
            objectName: "priorityInputMeter"
            width: 15
            height: parent.height
            driver: form.channel ? form.channel.meterDriver : null
            useDriverRange: false
            overrideMeterMin: form.graphMin
            overrideMeterMax: form.graphMax
        }
        BrindletMeter {
            objectName: "priorityInputRightMeter"
            width: 15
            height: parent.height
            visible: !!form.channel && !!form.channel.rhsMeterDriver
            driver: form.channel ? form.channel.rhsMeterDriver : null
            useDriverRange: false
            overrideMeterMin: form.graphMin
            overrideMeterMax: form.graphMax
        }
        Rectangle {
            width: 250
            height: 250
            color: "transparent"
            border.color: BrindletEnums.plainBright
            border.width: 1
            PriorityThresholdGraph {
                objectName: "priorityThresholdGraph"
                anchors.fill: parent
                anchors.margins: 1
                channel: form.channel
            }
        }
        // The gain reduction the zone's ducker applies for this input, drawn down from the
        // top over its 50 dB range, marked at 10, 20, 30 and 40 dB.
        Item {
            width: 15 + 25
            height: parent.height
            Rectangle {
                id: grMeter
                objectName: "priorityGainReductionMeter"
                width: 15
                height: parent.height
                color: "#283c3c"
                readonly property real reduction: form.grDriver ? Math.max(0, -form.grDriver.valueSWORD) : 0
                Rectangle {
                    objectName: "priorityGainReductionBar"
                    width: parent.width
                    height: parent.height * Math.min(1, grMeter.reduction / 12800)
                    color: "#ffb000"
                }
            }
            Repeater {
                model: [10, 20, 30, 40]
                Text {
                    x: grMeter.width + 4
                    y: grMeter.height * modelData / 50 - height / 2
                    text: modelData
                    color: BrindletEnums.plainMid
                    font.pixelSize: 11
                }
            }
        }
    }

    Column {
        id: edits
        anchors.left: row.right
        anchors.leftMargin: 40
        anchors.verticalCenter: row.verticalCenter
        spacing: 12

        Repeater {
            model: [{ caption: "Release", driver: "priorityReleaseDriver", unit: " dB/s", name: "priorityRelease" },
                    { caption: "Depth", driver: "priorityDepthDriver", unit: " dB", name: "priorityDepth" },
                    { caption: "Threshold", driver: "priorityThresholdDriver", unit: " dB", name: "priorityThreshold" }]
            Column {
                spacing: 3
                Text {
                    width: 80
                    text: modelData.caption
                    color: BrindletEnums.plainBright
                    font.pixelSize: 14
                    horizontalAlignment: Text.AlignHCenter
                }
                BrindletValueEdit {
                    objectName: modelData.name + "Edit"
                    width: 80
                    height: 40
                    valueType: BrindletEnums.Gain
                    gainUnitString: modelData.unit
                    pixelSize: 15
                    driver: form.channel ? form.channel[modelData.driver] : null
                }
            }
        }
    }
}
