// The chromatic meter's steps: for each level band its threshold, LED colour and intensity,
// between the fixed peak and inactive rows, and the status-panel LED's present colour, which
// is followed only while the swatch shows.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: page
    objectName: "chromaticMeterConfig"

    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    readonly property var backend: manager ? manager.chromaticMeterBackend : null
    readonly property real offset: backend ? backend.analogueAlignmentdB : 18
    readonly property var swatchColours: ["#CCCCCC", "#FF0000", "#FF6600", "#D29F00", "#CCCC00", "#00D200", "#009963",
                                          "#0000FF", "#8000FF", "#000000"]
    readonly property var widths: [150, 138, 40, 110]
    function step(k) { return backend && k >= 0 && k < backend.steps.length ? backend.steps[k] : null }
    function threshold(k) { var s = step(k); return s && s.levelDriver ? s.levelDriver.networkValue : -1 }

    Text {
        id: title
        anchors.horizontalCenter: parent.horizontalCenter
        y: 20
        text: "Chromatic Metering"
        color: "white"; font.pixelSize: 24
    }
    BrindletButton {
        objectName: "chromaticReset"
        anchors.verticalCenter: title.verticalCenter
        anchors.left: title.right; anchors.leftMargin: 40
        width: 120; height: 30
        text: "Reset to defaults"
        onClicked: if (page.backend) page.backend.reset()
    }

    Column {
        id: table
        anchors.horizontalCenter: parent.horizontalCenter
        y: 80
        spacing: 12
        Row {
            spacing: 20
            Repeater {
                model: ["Audio Signal State", "Audio Level", "Colour", "Intensity"]
                Text {
                    width: page.widths[index]
                    text: modelData
                    color: "white"; font.pixelSize: 16; font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
        Repeater {
            model: 7
            Row {
                id: stepRow
                objectName: "chromaticRow" + index
                readonly property int k: index - 1
                readonly property var stepBackend: page.step(k)
                readonly property bool fixedRow: index === 0 || index === 6
                spacing: 20
                height: 40
                Text {
                    width: page.widths[0]; height: 40
                    verticalAlignment: Text.AlignVCenter
                    text: index === 0 ? "Peak" : index === 6 ? "Inactive" : (stepRow.stepBackend ? stepRow.stepBackend.label : "")
                    color: "white"; font.pixelSize: 15
                }
                Row {
                    width: page.widths[1]; height: 40
                    spacing: 8
                    Text {
                        width: 20; height: 40; verticalAlignment: Text.AlignVCenter
                        text: index === 6 ? "<" : ">"
                        color: "white"; font.pixelSize: 16
                    }
                    Text {
                        visible: stepRow.fixedRow
                        width: 100; height: 40; verticalAlignment: Text.AlignVCenter
                        text: index === 0 ? "15 dB"
                              : BrindletEnums.valueText(BrindletEnums.Gain, page.threshold(4), { offset: page.offset, unit: " dB" })
                        color: "white"; font.pixelSize: 15
                    }
                    BrindletValueEdit {
                        objectName: "chromaticLevel" + stepRow.k
                        visible: !stepRow.fixedRow
                        width: 100; height: 35
                        anchors.verticalCenter: parent.verticalCenter
                        driver: stepRow.stepBackend ? stepRow.stepBackend.levelDriver : null
                        valueType: BrindletEnums.Gain
                        conversionOffset: page.offset
                        clampMinUWORD: stepRow.k < 4 ? page.threshold(stepRow.k + 1) : -1
                        clampMaxUWORD: stepRow.k > 0 ? page.threshold(stepRow.k - 1) : -1
                    }
                }
                Item {
                    width: page.widths[2]; height: 40
                    Rectangle {
                        visible: stepRow.fixedRow
                        anchors.centerIn: parent
                        width: 40; height: 30; radius: 3
                        color: index === 0 ? "#FF0000" : "#000000"
                        border.color: "grey"
                    }
                    BrindletColourPicker {
                        objectName: "chromaticColour" + stepRow.k
                        visible: !stepRow.fixedRow
                        anchors.centerIn: parent
                        width: 40; height: 30
                        model: page.swatchColours
                        currentIndex: stepRow.stepBackend ? stepRow.stepBackend.mappedColour : -1
                        onActivated: if (stepRow.stepBackend) stepRow.stepBackend.mappedColour = index
                    }
                }
                BrindletComboBox {
                    objectName: "chromaticIntensity" + stepRow.k
                    width: page.widths[3]; height: 35
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: !stepRow.fixedRow
                    model: ["Fixed", "Variable 1", "Variable 2"]
                    currentIndexSource: stepRow.stepBackend && stepRow.stepBackend.intensityDriver
                                        ? stepRow.stepBackend.intensityDriver.value : -1
                    onActivated: if (stepRow.stepBackend) stepRow.stepBackend.intensityDriver.value = currentIndex
                }
            }
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: table.bottom; anchors.topMargin: 25
        spacing: 10
        Text {
            height: 30; verticalAlignment: Text.AlignVCenter
            text: "Status Panel Meter: "
            color: "white"; font.pixelSize: 16
        }
        Rectangle {
            objectName: "chromaticStatus"
            width: 30; height: 30; radius: 15
            border.color: "white"; border.width: 2
            color: page.backend ? page.backend.currentStatus : "black"
            onVisibleChanged: if (page.backend) page.backend.currentStatusUpdatesActive = visible
            Component.onCompleted: if (page.backend) page.backend.currentStatusUpdatesActive = visible
            Component.onDestruction: if (page.backend) page.backend.currentStatusUpdatesActive = false
        }
    }
}
