import QtQuick 2.15
import BrindletComponents 1.0
import "qrc:/qml"

// The gate tab of a selected input: the key source and filter on the left; gate or ducker,
// attack, hold and release over the graph with its key-level and gain-reduction meters and the
// threshold and depth on the right; the gain-reduction history below.
Item {
    id: form
    objectName: "gateForm"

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
        parent: panels.topRight
        anchors.centerIn: parent
        spacing: 40

        Row {
            height: 60
            spacing: 20
            BrindletRadioBar {
                objectName: "gateType"
                anchors.bottom: parent.bottom
                width: 140; height: 35
                model: ["Gate", "Ducker"]
                currentIndexSource: form.backend && form.backend.typeDriver ? form.backend.typeDriver.value : -1
                Component.onCompleted: revertToCurrentIndexSource()
                onActivated: if (form.backend && form.backend.typeDriver) form.backend.typeDriver.value = currentIndex
            }
            LabelledValueEdit {
                objectName: "gateAttack"
                text: "Attack"
                valueType: BrindletEnums.TWTime
                driver: form.backend ? form.backend.attackDriver : null
            }
            LabelledValueEdit {
                objectName: "gateHold"
                text: "Hold"
                valueType: BrindletEnums.TWTime
                driver: form.backend ? form.backend.holdDriver : null
            }
            LabelledValueEdit {
                objectName: "gateRelease"
                text: "Release"
                valueType: BrindletEnums.TWTime
                driver: form.backend ? form.backend.releaseDriver : null
            }
        }

        Row {
            id: graphRow
            spacing: 10
            BrindletMeter {
                objectName: "gateKeyMeter"
                width: 15; height: 250
                driver: form.backend ? form.backend.meterGateSCDriver : null
                useDriverRange: false
                overrideMeterMin: -72 * 256
                overrideMeterMax: 20 * 256
            }
            GateDuckerGraph {
                objectName: "gatePageGraph"
                width: 250; height: 250
                backend: form.backend
            }
            GainReductionMeter {
                objectName: "gateReductionMeter"
                width: 15; height: 250
                driver: form.backend ? form.backend.meterGateGRDriver : null
                bypassed: form.bypassed
            }
            Column {
                spacing: 30
                LabelledValueEdit {
                    objectName: "gateThreshold"
                    text: "Threshold"
                    valueType: BrindletEnums.Gain
                    driver: form.backend ? form.backend.thresholdDriver : null
                }
                LabelledValueEdit {
                    objectName: "gateDepth"
                    text: "Depth"
                    valueType: BrindletEnums.Gain
                    driver: form.backend ? form.backend.depthDriver : null
                }
            }
        }
    }

    Histogram {
        objectName: "gateHistory"
        parent: panels.bottomRight
        anchors.centerIn: parent
        width: Math.min(graphRow.width + 110, parent.width - 40)
        height: Math.min(75, parent.height - 30)
        backend: form.backend ? form.backend.meterGateGRDriver : null
        bypassed: form.bypassed
    }
}
