import QtQuick 2.15
import BrindletComponents 1.0
import "qrc:/qml"

// One limiter: the level in front of it (a small fader and its gain under levelTitle), the
// input meters, the transfer graph, the gain-reduction meters, attack, release and threshold,
// and the gain-reduction histories (left and, on a stereo zone, right).
Item {
    id: form
    objectName: "limiterForm"

    property var backend: null
    property string levelTitle: ""
    readonly property bool bypassed: !!backend && !!backend.bypassDriver && !!backend.bypassDriver.value
    readonly property bool hasRight: !!backend && !!backend.meterGRRHSDriver

    implicitWidth: 820
    implicitHeight: 520

    Row {
        id: top
        x: 10; y: 10
        spacing: 14
        height: 300

        Column {
            spacing: 6
            Text {
                objectName: "limiterLevelTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: form.levelTitle
                color: "white"
                font.pixelSize: 14
            }
            BrindletFader {
                objectName: "limiterFader"
                smallVersion: true
                showMeters: false
                height: 230
                driver: form.backend ? form.backend.faderDriver : null
            }
            BrindletValueEdit {
                objectName: "limiterLevel"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 60; height: 30
                valueType: BrindletEnums.Gain
                driver: form.backend ? form.backend.faderDriver : null
            }
        }
        Row {
            spacing: 4
            y: 25
            BrindletMeter {
                objectName: "limiterInputMeter"
                width: 15; height: 250
                driver: form.backend ? form.backend.meterInputDriver : null
                useDriverRange: false
                overrideMeterMin: -22 * 256
                overrideMeterMax: 20 * 256
            }
            BrindletMeter {
                objectName: "limiterInputMeterRight"
                width: 15; height: 250
                visible: !!form.backend && !!form.backend.meterInputRHSDriver
                driver: form.backend ? form.backend.meterInputRHSDriver : null
                useDriverRange: false
                overrideMeterMin: -22 * 256
                overrideMeterMax: 20 * 256
            }
        }
        LimiterGraph {
            objectName: "limiterPageGraph"
            y: 25
            width: 250; height: 250
            backend: form.backend
        }
        Row {
            spacing: 4
            y: 25
            GainReductionMeter {
                objectName: "limiterReductionMeter"
                width: 15; height: 250
                driver: form.backend ? form.backend.meterGRDriver : null
                bypassed: form.bypassed
            }
            GainReductionMeter {
                objectName: "limiterReductionMeterRight"
                width: 15; height: 250
                visible: form.hasRight
                driver: form.backend ? form.backend.meterGRRHSDriver : null
                bypassed: form.bypassed
            }
        }
        Column {
            y: 25
            spacing: 25
            LabelledValueEdit {
                objectName: "limiterAttack"
                text: "Attack"
                valueType: BrindletEnums.TWTime
                driver: form.backend ? form.backend.attackDriver : null
            }
            LabelledValueEdit {
                objectName: "limiterRelease"
                text: "Release"
                valueType: BrindletEnums.TWTime
                driver: form.backend ? form.backend.releaseDriver : null
            }
            LabelledValueEdit {
                objectName: "limiterThreshold"
                text: "Threshold"
                valueType: BrindletEnums.Gain
                driver: form.backend ? form.backend.thresholdDriver : null
            }
        }
    }

    Column {
        x: 60
        anchors.top: top.bottom
        anchors.topMargin: 30
        spacing: 30
        Repeater {
            model: form.hasRight ? 2 : 1
            Row {
                spacing: 30
                Text {
                    width: 50
                    height: 75
                    visible: form.hasRight
                    text: index === 0 ? "Left:" : "Right:"
                    color: "white"
                    font.pixelSize: 14
                    verticalAlignment: Text.AlignVCenter
                }
                Histogram {
                    objectName: index === 0 ? "limiterHistory" : "limiterHistoryRight"
                    width: 480
                    height: form.hasRight ? 60 : 75
                    backend: !form.backend ? null : index === 0 ? form.backend.meterGRDriver : form.backend.meterGRRHSDriver
                    bypassed: form.bypassed
                }
            }
        }
    }
}
