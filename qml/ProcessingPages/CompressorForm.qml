import QtQuick 2.15
import BrindletComponents 1.0
import "qrc:/qml"

// The compressor tab of a selected input or zone: the key source and filter on the left; the
// detector, attack, release and knee over the transfer graph with its key-level and
// gain-reduction meters and the ratio, threshold and make-up gain on the right; the
// gain-reduction history below.
Item {
    id: form
    objectName: "compressorForm"

    property var backend: null
    property var gridPopup: null
    readonly property bool bypassed: !!backend && !!backend.bypassDriver && !!backend.bypassDriver.value

    DynamicsPanels {
        id: panels
        anchors.fill: parent
    }

    SideChain {
        parent: panels.topLeft
        anchors.centerIn: parent
        backend: form.backend
        gridPopup: form.gridPopup
    }

    Column {
        id: controls
        parent: panels.topRight
        anchors.centerIn: parent
        spacing: 40

        Row {
            height: 60
            spacing: 20
            BrindletRadioBar {
                objectName: "compressorDetector"
                anchors.bottom: parent.bottom
                width: 140; height: 35
                model: ["Peak", "RMS"]
                currentIndexSource: form.backend && form.backend.typeDriver ? form.backend.typeDriver.value : -1
                Component.onCompleted: revertToCurrentIndexSource()
                onActivated: if (form.backend && form.backend.typeDriver) form.backend.typeDriver.value = currentIndex
            }
            LabelledValueEdit {
                objectName: "compressorAttack"
                text: "Attack"
                valueType: BrindletEnums.TWTime
                driver: form.backend ? form.backend.attackDriver : null
            }
            LabelledValueEdit {
                objectName: "compressorRelease"
                text: "Release"
                valueType: BrindletEnums.TWTime
                driver: form.backend ? form.backend.releaseDriver : null
            }
            BrindletToggleButton {
                objectName: "compressorSoftKnee"
                anchors.bottom: parent.bottom
                width: 80; height: 30
                text: "Soft Knee"
                driver: form.backend ? form.backend.softKneeDriver : null
            }
        }

        Row {
            id: graphRow
            spacing: 10
            BrindletMeter {
                objectName: "compressorKeyMeter"
                width: 15; height: 250
                driver: form.backend ? form.backend.meterSCDriver : null
                useDriverRange: false
                overrideMeterMin: -46 * 256
                overrideMeterMax: 20 * 256
            }
            CompressorGraph {
                objectName: "compressorPageGraph"
                width: 250; height: 250
                backend: form.backend
            }
            GainReductionMeter {
                objectName: "compressorReductionMeter"
                width: 15; height: 250
                driver: form.backend ? form.backend.meterGRDriver : null
                bypassed: form.bypassed
            }
            Column {
                spacing: 30
                LabelledValueEdit {
                    objectName: "compressorRatio"
                    text: "Ratio"
                    valueType: BrindletEnums.CompressorRatio
                    driver: form.backend ? form.backend.ratioDriver : null
                }
                LabelledValueEdit {
                    objectName: "compressorThreshold"
                    text: "Threshold"
                    valueType: BrindletEnums.Gain
                    driver: form.backend ? form.backend.thresholdDriver : null
                }
                LabelledValueEdit {
                    objectName: "compressorGain"
                    text: "Gain"
                    valueType: BrindletEnums.Gain
                    driver: form.backend ? form.backend.gainDriver : null
                }
            }
        }
    }

    Histogram {
        objectName: "compressorHistory"
        parent: panels.bottomRight
        anchors.centerIn: parent
        width: Math.min(graphRow.width + 110, parent.width - 40)
        height: Math.min(75, parent.height - 30)
        backend: form.backend ? form.backend.meterGRDriver : null
        bypassed: form.bypassed
    }
}
