// The metering ballistics page: how fast every meter rises and falls, how long it holds its
// peak (and a button that clears the held peaks), a meter of the channel chosen as an example
// and the defaults.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: page
    objectName: "meteringConfig"

    // The system manager (a stand-in in tests) and the picker popup of the main window.
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    property var gridSelectionPopup: null
    readonly property var backend: manager ? manager.meteringBallisticsBackend : null
    readonly property var example: backend ? backend.exampleChannelBackend : null
    readonly property bool connected: manager ? !!manager.connectedToUnit : false

    width: 520
    height: 440

    Text {
        objectName: "meteringTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 10
        text: "Configure Metering Ballistics"
        color: BrindletEnums.plainBright
        font.pixelSize: 20
    }

    Text {
        visible: !page.connected || !page.backend
        anchors.centerIn: parent
        text: "No unit connected"
        color: BrindletEnums.plainDim
        font.pixelSize: 16
    }

    Grid {
        id: settings
        visible: page.connected && !!page.backend
        x: 20; y: 60
        columns: 2
        columnSpacing: 14
        rowSpacing: 16
        verticalItemAlignment: Grid.AlignVCenter

        Text { text: "Attack"; color: BrindletEnums.plainMid; font.pixelSize: 16; width: 110 }
        BrindletValueEdit {
            objectName: "meteringAttack"
            width: 120; height: 32
            valueType: BrindletEnums.MillisecondsBallistics
            driver: page.backend ? page.backend.attackDriver : null
        }
        Text { text: "Release"; color: BrindletEnums.plainMid; font.pixelSize: 16 }
        BrindletValueEdit {
            objectName: "meteringRelease"
            width: 120; height: 32
            valueType: BrindletEnums.MillisecondsBallistics
            driver: page.backend ? page.backend.decayDriver : null
        }
        Text { text: "Peak Hold"; color: BrindletEnums.plainMid; font.pixelSize: 16 }
        BrindletValueEdit {
            objectName: "meteringPeakHold"
            width: 120; height: 32
            valueType: BrindletEnums.SecondsFrames
            driver: page.backend ? page.backend.peakHoldDriver : null
        }
        Item { width: 1; height: 1 }
        BrindletButton {
            objectName: "meteringClearPeakHold"
            width: 150; height: 32
            text: "Clear Peak Hold"
            onClicked: if (page.backend) page.backend.peakHoldReset()
        }
        Text {
            text: "Displayed\nmeter source:"
            color: BrindletEnums.plainMid
            font.pixelSize: 16
        }
        BrindletButton {
            objectName: "meteringSourceButton"
            width: 150; height: 32
            text: page.example ? page.example.numberedName : "None"
            elideText: true
            onClicked: {
                if (page.backend && page.gridSelectionPopup)
                    page.gridSelectionPopup.openSelection(page.backend.createMeterSourceSelection())
            }
        }
        Item { width: 1; height: 10 }
        Item { width: 1; height: 10 }
        Item { width: 1; height: 1 }
        BrindletButton {
            objectName: "meteringResetDefaults"
            width: 150; height: 32
            text: "Reset to defaults"
            onClicked: if (page.backend) page.backend.reset()
        }
    }

    Column {
        objectName: "meteringExample"
        visible: settings.visible && !!page.example && !!page.example.meterDriver
        anchors.right: parent.right
        anchors.rightMargin: 50
        y: 60
        spacing: 6
        BrindletMeter {
            objectName: "meteringExampleMeter"
            width: 20; height: 350
            anchors.horizontalCenter: parent.horizontalCenter
            labelScale: true
            driver: page.example ? page.example.meterDriver : null
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            objectName: "meteringExampleName"
            text: page.example ? page.example.numberedName : ""
            color: BrindletEnums.plainDim
            font.pixelSize: 12
        }
    }
}
