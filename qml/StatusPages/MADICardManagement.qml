// The MADI card's page, placed by the I/O port page: sample rate, sync source, redundancy and
// word clock direction, and a column of status per link.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: madiPage
    objectName: "madiCardPage"
    width: 720
    height: 640

    // The port-B backend.
    property var backend: null
    readonly property var madi: backend ? backend.madiBackend : null
    // The sample-rate choices in their order on the page, and the receive mode of each.
    readonly property var rateModes: [0, 2, 1]

    readonly property int labelWidth: 200
    readonly property int rowHeight: 30

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12
        Text {
            objectName: "madiCardTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "MADI Option Card"
            color: "white"
            font.family: "Arial"
            font.pixelSize: 30
        }
        Row {
            spacing: 10
            Text { width: madiPage.labelWidth; height: 40; verticalAlignment: Text.AlignVCenter; text: "Sample Rate:"; color: "white"; font.family: "Arial"; font.pixelSize: 18 }
            BrindletRadioBar {
                objectName: "madiSampleRate"
                width: 360; height: 40
                model: ["48kHz", "96k SMUX", "96k HiS"]
                currentIndexSource: madiPage.madi && madiPage.madi.rxMode ? madiPage.rateModes.indexOf(Number(madiPage.madi.rxMode.value)) : -1
                onActivated: if (madiPage.madi && madiPage.madi.rxMode) madiPage.madi.rxMode.value = madiPage.rateModes[currentIndex]
            }
        }
        Row {
            spacing: 10
            Text { width: madiPage.labelWidth; height: 40; verticalAlignment: Text.AlignVCenter; text: "Sync Source:"; color: "white"; font.family: "Arial"; font.pixelSize: 18 }
            BrindletRadioBar {
                objectName: "madiSyncSource"
                width: 360; height: 40
                model: ["Link 1", "Link 2", "Word Clock"]
                currentIndexSource: madiPage.madi && madiPage.madi.syncSourceLinkNumber ? Number(madiPage.madi.syncSourceLinkNumber.value) : -1
                onActivated: if (madiPage.madi && madiPage.madi.syncSourceLinkNumber) madiPage.madi.syncSourceLinkNumber.value = currentIndex
            }
        }
        Row {
            spacing: 10
            Text { width: madiPage.labelWidth; height: 40; verticalAlignment: Text.AlignVCenter; text: "Redundant:"; color: "white"; font.family: "Arial"; font.pixelSize: 18 }
            BrindletToggleButton {
                objectName: "madiRedundant"
                width: 100; height: 40
                text: "ON"
                driver: madiPage.madi ? madiPage.madi.redundant : null
            }
            Item { width: 30; height: 40 }
            Text { width: 110; height: 40; verticalAlignment: Text.AlignVCenter; text: "Word Clock:"; color: "white"; font.family: "Arial"; font.pixelSize: 18 }
            // Lit while the word clock is an input.
            BrindletToggleButton {
                objectName: "madiWordClockIn"
                width: 100; height: 40
                text: "IN"
                invertDriver: true
                driver: madiPage.madi ? madiPage.madi.wordClockOut : null
            }
        }
        Row {
            spacing: 10
            Column {
                width: madiPage.labelWidth
                Item { width: 1; height: madiPage.rowHeight }
                Repeater {
                    model: ["Channel Count", "MADI Signal", "MADI Clock", "Stream Lock", "Stream OK"]
                    Text { width: madiPage.labelWidth; height: madiPage.rowHeight; verticalAlignment: Text.AlignVCenter; text: modelData; color: "white"; font.family: "Arial"; font.pixelSize: 18 }
                }
                Item { width: 1; height: 20 }
                Repeater {
                    model: ["Symbol Error", "Parity Error", "Parity Inverted", "Parity Stuck High", "Parity Stuck Low", "Valid Inverted", "Active Inverted"]
                    Text { width: madiPage.labelWidth; height: madiPage.rowHeight; verticalAlignment: Text.AlignVCenter; text: modelData; color: "white"; font.family: "Arial"; font.pixelSize: 18 }
                }
            }
            Repeater {
                model: madiPage.madi ? madiPage.madi.madiLinkBackends : null
                MADILinkStatus {
                    madiLinkBackend: model.qtObject
                    rowHeight: madiPage.rowHeight
                }
            }
        }
    }
}
