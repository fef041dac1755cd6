// The selected zone's ambient noise compensation: where the ambient level is measured and its
// meter, how programme gaps are found and their meter, and the range and rate of the gain
// the compensator controls.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: page
    objectName: "ambientCompensationPage"

    property var ambientCompensatorBackend: null
    property var gridSelectionPopup: null

    readonly property var anc: ambientCompensatorBackend
    readonly property var pointType: anc ? anc.ambientPointTypeDriver : null
    readonly property bool inputPoint: pointType ? anc.isInputPoint(pointType.value) : true
    readonly property bool sampling: anc && anc.samplingActiveDriver && anc.bypassDriver
                                     ? (!!anc.samplingActiveDriver.value && !anc.bypassDriver.value) : false

    component Caption: Text {
        color: BrindletEnums.plainBright
        font.pixelSize: 16
        height: 30
        verticalAlignment: Text.AlignVCenter
    }
    component Heading: Text {
        color: BrindletEnums.plainBright
        font.pixelSize: 18
        font.bold: true
    }

    Row {
        x: 20; y: 15
        spacing: 12
        Caption { text: "Ambient Level Sampling Active: " }
        Rectangle {
            objectName: "ancSamplingLamp"
            anchors.verticalCenter: parent.verticalCenter
            width: 24; height: 24
            radius: 12
            color: page.sampling ? "#00d000" : "black"
            border.color: BrindletEnums.plainBright
            border.width: 2
        }
    }

    Row {
        x: 20; y: 65
        spacing: 50

        // The ambient level's metering point and its meter.
        Row {
            spacing: 20
            Column {
                spacing: 10
                Heading { text: "Ambient Level Metering Point" }
                Caption { text: "Channel" }
                BrindletButton {
                    objectName: "ancChannelButton"
                    width: 220; height: 35
                    showPopupIndicator: true
                    elideText: true
                    text: page.anc ? page.anc.ambientPointChannelName : ""
                    enabled: !!page.anc && !!page.pointType
                    onClicked: {
                        var picker = page.anc.createAmbientPointGridSelection()
                        if (picker && page.gridSelectionPopup)
                            page.gridSelectionPopup.openSelection(picker)
                    }
                }
                Caption { text: "Meter point" }
                BrindletComboBox {
                    objectName: "ancMeterPointCombo"
                    width: 220; height: 35
                    model: page.anc ? (page.inputPoint ? page.anc.inputPointModel() : page.anc.zonePointModel()) : []
                    currentIndexSource: !page.pointType ? -1
                                        : page.inputPoint ? page.anc.meterToInputPointModel(page.pointType.value)
                                                          : page.anc.meterToZonePointModel(page.pointType.value)
                    onActivated: {
                        if (!page.pointType)
                            return
                        page.pointType.value = page.inputPoint ? page.anc.inputPointModelToMeter(currentIndex)
                                                               : page.anc.zonePointModelToMeter(currentIndex)
                    }
                }
                Caption { text: "Gain Differential" }
                BrindletValueEdit {
                    objectName: "ancGainDifferentialEdit"
                    width: 110; height: 30
                    valueType: BrindletEnums.Gain
                    driver: page.anc ? page.anc.ambientGainDriver : null
                }
            }
            BrindletMeter {
                objectName: "ancAmbientMeter"
                width: 30; height: 200
                anchors.bottom: parent.bottom
                labelScale: true
                scaleMarker60: true
                driver: page.anc ? page.anc.ambientMeterDriver : null
            }
        }

        // Gaps in the zone's programme, and the gap level's meter.
        Row {
            spacing: 20
            Column {
                spacing: 10
                Heading { text: "Gap Metering" }
                Caption { text: "Threshold" }
                BrindletValueEdit {
                    objectName: "ancGapThresholdEdit"
                    width: 110; height: 30
                    valueType: BrindletEnums.Gain
                    driver: page.anc ? page.anc.gapThresholdDriver : null
                }
                Caption { text: "Time" }
                BrindletValueEdit {
                    objectName: "ancGapTimeEdit"
                    width: 110; height: 30
                    valueType: BrindletEnums.SecondsFrames
                    driver: page.anc ? page.anc.gapTimeDriver : null
                }
            }
            BrindletMeter {
                objectName: "ancGapMeter"
                width: 30; height: 200
                anchors.bottom: parent.bottom
                labelScale: true
                scaleMarker60: true
                driver: page.anc ? page.anc.gapMeterDriver : null
            }
        }

        // The gain the compensator moves.
        Column {
            spacing: 10
            Heading { text: "Controlled Gain" }
            Caption { text: "Min Gain" }
            BrindletValueEdit {
                objectName: "ancMinGainEdit"
                width: 110; height: 30
                valueType: BrindletEnums.Gain
                driver: page.anc ? page.anc.controlledElementMinDriver : null
            }
            Caption { text: "Max Gain" }
            BrindletValueEdit {
                objectName: "ancMaxGainEdit"
                width: 110; height: 30
                valueType: BrindletEnums.Gain
                driver: page.anc ? page.anc.controlledElementMaxDriver : null
            }
            Caption { text: "Rate" }
            BrindletValueEdit {
                objectName: "ancRateEdit"
                width: 110; height: 30
                valueType: BrindletEnums.Gain
                gainUnitString: " dB/s"
                driver: page.anc ? page.anc.controlledElementRateDriver : null
            }
        }
    }
}
