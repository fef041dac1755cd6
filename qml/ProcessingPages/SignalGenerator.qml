// The signal generator page: one of the unit's eight generators at a time, its signal type,
// its level and mute, its frequency (for the sine and the band-pass noise) and its meter.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: page
    objectName: "signalGenerator"

    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    readonly property var backend: manager ? manager.signalGeneratorBackend : null
    readonly property bool connected: manager ? !!manager.connectedToUnit : false
    readonly property var typeDriver: backend ? backend.signalTypeDriver : null
    readonly property int signalType: typeDriver ? byteOf(typeDriver.value) : 0
    readonly property var typeNames: ["Sine", "White Noise", "Pink Noise", "Band Pass"]
    // Sine and band-pass noise have a frequency.
    readonly property bool hasFrequency: signalType === 0 || signalType === 3

    function byteOf(v) { return typeof v === "string" ? (v.length ? v.charCodeAt(0) : 0) : Number(v) }

    width: 520
    height: 290

    Text {
        objectName: "sigGenTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 10
        text: "Configure Signal Generators"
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
        rowSpacing: 18
        verticalItemAlignment: Grid.AlignVCenter

        Text { text: "Signal Generator: "; color: BrindletEnums.plainMid; font.pixelSize: 16; width: 150 }
        BrindletComboBox {
            objectName: "sigGenIndex"
            width: 160; height: 32
            model: ["1", "2", "3", "4", "5", "6", "7", "8"]
            currentIndex: page.backend ? page.backend.index : 0
            currentIndexSource: page.backend ? page.backend.index : 0
            onActivated: if (page.backend) page.backend.index = currentIndex
        }
        Text { text: "Signal Type: "; color: BrindletEnums.plainMid; font.pixelSize: 16 }
        BrindletComboBox {
            objectName: "sigGenType"
            width: 160; height: 32
            model: page.typeNames
            currentIndex: page.signalType
            currentIndexSource: page.signalType
            onActivated: if (page.typeDriver) page.typeDriver.value = currentIndex
        }
        Text { text: "Gain:"; color: BrindletEnums.plainMid; font.pixelSize: 16 }
        Row {
            spacing: 12
            BrindletValueEdit {
                objectName: "sigGenGain"
                width: 100; height: 32
                valueType: BrindletEnums.Gain
                driver: page.backend ? page.backend.gainDriver : null
            }
            BrindletToggleButton {
                objectName: "sigGenMute"
                width: 70; height: 32
                text: "Mute"
                mainColour: BrindletEnums.muteRed
                activeTextWhite: true
                driver: page.backend ? page.backend.muteDriver : null
            }
        }
        Text {
            text: "Frequency:"
            visible: page.hasFrequency
            color: BrindletEnums.plainMid
            font.pixelSize: 16
        }
        BrindletValueEdit {
            objectName: "sigGenFrequency"
            visible: page.hasFrequency
            width: 100; height: 32
            valueType: BrindletEnums.Frequency
            driver: page.backend ? page.backend.frequencyDriver : null
        }
    }

    BrindletMeter {
        objectName: "sigGenMeter"
        visible: settings.visible
        anchors.right: parent.right
        anchors.rightMargin: 50
        y: 60
        width: 20; height: 240
        driver: page.backend ? page.backend.meterDriver : null
    }
}
