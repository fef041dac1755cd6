// The analyser page (the monitoring tab of the Assign page): the monitoring point's 31
// third-octave bands, left and right, the point being monitored, and the monitor output's
// level and mute.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: page
    objectName: "rtaForm"

    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    readonly property var backend: manager ? manager.rtaBackend : null
    readonly property bool connected: manager ? !!manager.connectedToUnit : false
    readonly property var labels: backend ? backend.bandLabels : []
    readonly property real meterWidth: 18
    readonly property real meterSpacing: 4
    readonly property real meterHeight: Math.max(100, Math.min(200, (height - 190) / 2))

    Text {
        objectName: "rtaTitle"
        x: 20; y: 12
        text: "RTA 31 Band \u2153 Octave Analyser"
        color: BrindletEnums.plainBright
        font.pixelSize: 20
    }

    Text {
        objectName: "rtaNotConnected"
        visible: !page.connected
        anchors.centerIn: parent
        text: "Not connected to unit"
        color: BrindletEnums.plainDim
        font.pixelSize: 16
    }

    Column {
        id: rows
        visible: page.connected && !!page.backend
        x: 20; y: 50
        spacing: 14
        Repeater {
            model: ["Left", "Right"]
            Row {
                id: side
                spacing: 10
                readonly property var meters: page.backend ? (index === 0 ? page.backend.metersL : page.backend.metersR) : []
                Text {
                    width: 50
                    y: page.meterHeight / 2 - height / 2
                    text: modelData
                    color: BrindletEnums.plainMid
                    font.pixelSize: 16
                }
                Column {
                    spacing: 3
                    Row {
                        objectName: "rtaMeters" + modelData
                        spacing: page.meterSpacing
                        Repeater {
                            model: side.meters
                            RTABandMeter {
                                width: page.meterWidth
                                height: page.meterHeight
                                driver: modelData
                            }
                        }
                    }
                    Row {
                        spacing: page.meterSpacing
                        Repeater {
                            model: page.labels
                            Text {
                                width: page.meterWidth
                                horizontalAlignment: Text.AlignHCenter
                                text: modelData
                                color: BrindletEnums.plainDim
                                font.pixelSize: 9
                            }
                        }
                    }
                }
            }
        }
    }

    Column {
        id: monitorColumn
        objectName: "rtaMonitorColumn"
        visible: page.connected && !!page.backend
        anchors.left: rows.right
        anchors.leftMargin: 30
        y: 50
        spacing: 12
        Text {
            objectName: "rtaMonitorPoint"
            width: 200
            text: "Monitor Point:\n" + (page.manager && page.manager.monitorPointInfo ? page.manager.monitorPointInfo : "None")
            wrapMode: Text.Wrap
            color: BrindletEnums.plainBright
            font.pixelSize: 15
        }
        Text {
            text: "Monitor Level"
            color: BrindletEnums.plainMid
            font.pixelSize: 14
        }
        BrindletFader {
            objectName: "rtaLevelFader"
            smallVersion: true
            showMeters: false
            width: 100; height: 230
            driver: page.backend ? page.backend.levelDriver : null
        }
        BrindletValueEdit {
            objectName: "rtaLevelValue"
            width: 100; height: 30
            valueType: BrindletEnums.Gain
            driver: page.backend ? page.backend.levelDriver : null
        }
        BrindletToggleButton {
            objectName: "rtaMute"
            width: 100; height: 35
            text: "MUTE"
            mainColour: BrindletEnums.muteRed
            activeTextWhite: true
            driver: page.backend ? page.backend.muteDriver : null
        }
    }
}
