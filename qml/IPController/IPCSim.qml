// The face of a simulated controller (unitType 0 RP6, 1 RP8, 2 RP1, 3 GPIO box, 4 the unit's
// GPIO) on a simulator backend: per strip its keys with their lamps, its LCD screen, its
// rotaries or fader; the layer keys and the view key of the RP6 and RP8; the inputs and
// outputs of a GPIO box. Every control works the unit's manager of the slot through the
// backend's drivers.
import QtQuick 2.15
import Brindlet 1.0
import BrindletComponents 1.0
import "qrc:/qml/TWQml"

Item {
    id: sim

    property var simBackend: null
    property int unitType: simBackend && simBackend.unitType !== undefined ? simBackend.unitType : 0
    // While the page edits the settings the screens are covered.
    property bool setupActive: false

    readonly property var strips: simBackend && simBackend.strips ? simBackend.strips : null
    readonly property var utilityStrip: simBackend && simBackend.utilityStrip ? simBackend.utilityStrip : null
    readonly property bool isGPIO: unitType > 2
    readonly property bool hasKeys: unitType === 0 || unitType === 1
    readonly property bool hasScreens: unitType >= 0 && unitType <= 2
    readonly property bool hasRotaries: unitType === 0 || unitType === 2
    readonly property bool hasFader: unitType === 1

    readonly property int keySize: 42
    readonly property int screenSize: 60
    readonly property int rotarySize: 40
    // A rotary's glow reaches 10 beyond it.
    readonly property int rotaryCell: rotarySize + 20
    readonly property int stripWidth: 64
    readonly property int gap: 8
    readonly property int numberBoxHeight: 20
    readonly property color outputOnColour: Qt.rgba(255 / 255, 69 / 255, 74 / 255, 1)

    width: panel.width
    height: panel.height

    Rectangle {
        id: panel
        objectName: "simPanel"
        color: BrindletEnums.background
        radius: 10
        width: controls.width + (sim.unitType === 1 ? 10 : 20)
        height: controls.height + 20

        Row {
            id: controls
            anchors.centerIn: parent
            spacing: sim.gap

            // "G P I" beside the inputs and "G P O" beside the outputs.
            Column {
                visible: sim.isGPIO
                spacing: sim.gap
                Item { width: 1; height: sim.numberBoxHeight }
                Text {
                    width: 14; height: sim.keySize
                    text: "G\nP\nI"
                    color: BrindletEnums.plainMid
                    font.family: "Arial"; font.pixelSize: 12
                    horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                }
                Text {
                    width: 14; height: sim.keySize
                    text: "G\nP\nO"
                    color: BrindletEnums.plainMid
                    font.family: "Arial"; font.pixelSize: 12
                    horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                }
            }

            // What the two rotaries of a strip do.
            Column {
                visible: sim.hasRotaries
                spacing: sim.gap
                Item {
                    width: 1
                    height: sim.unitType === 0 ? 2 * sim.keySize + sim.screenSize + 2 * sim.gap : sim.screenSize
                }
                Repeater {
                    model: [{ name: "shiftLabel", source: "qrc:/IP_Rotary_Label_Shift.svg" },
                            { name: "mainLabel", source: "qrc:/IP_Rotary_Label_Main.svg" }]
                    delegate: Item {
                        width: 16; height: sim.rotaryCell
                        // The label reads upwards beside its rotary.
                        Image {
                            objectName: modelData.name
                            anchors.centerIn: parent
                            width: 40; height: 14
                            rotation: -90
                            sourceSize: Qt.size(80, 28)
                            source: modelData.source
                        }
                    }
                }
            }

            Column {
                spacing: 2 * sim.gap

                Row {
                    spacing: sim.gap
                    Repeater {
                        model: sim.strips
                        delegate: Column {
                            id: strip
                            objectName: "simStrip" + index
                            readonly property var backend: model.qtObject
                            width: sim.stripWidth
                            spacing: sim.gap

                            Rectangle {
                                visible: sim.isGPIO
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 28; height: sim.numberBoxHeight
                                radius: 3
                                color: BrindletEnums.plainDark
                                Text {
                                    anchors.centerIn: parent
                                    text: index + 1
                                    color: BrindletEnums.plainBright
                                    font.family: "Arial"; font.pixelSize: 13
                                }
                            }
                            IPCtlrButton {
                                objectName: "inputKey"
                                visible: sim.isGPIO
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: sim.keySize; height: sim.keySize
                                switchDriver: strip.backend ? strip.backend.upperSwitchDriver : null
                                borderColour: isPressed ? BrindletEnums.plainBright : BrindletEnums.stripBoxBorder
                            }
                            Rectangle {
                                objectName: "outputLamp"
                                visible: sim.isGPIO
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: sim.keySize; height: sim.keySize
                                radius: width / 2
                                readonly property int ledValue: strip.backend && strip.backend.upperLEDDriver
                                                                ? strip.backend.upperLEDDriver.integerValue : 0
                                color: ledValue > 0 ? sim.outputOnColour : BrindletEnums.plainDark
                                border.color: BrindletEnums.stripBoxBorder
                            }

                            IPCtlrButton {
                                objectName: "upperKey"
                                visible: sim.hasKeys
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: sim.keySize; height: sim.keySize
                                switchDriver: strip.backend ? strip.backend.upperSwitchDriver : null
                                ledDriver: strip.backend ? strip.backend.upperLEDDriver : null
                                borderColour: isPressed ? BrindletEnums.plainBright : BrindletEnums.stripBoxBorder
                            }
                            Item {
                                visible: sim.hasScreens && strip.backend && strip.backend.screenDriver
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: sim.screenSize; height: sim.screenSize
                                LCDScreen {
                                    objectName: "stripScreen"
                                    anchors.fill: parent
                                    driver: strip.backend ? strip.backend.screenDriver : null
                                }
                                Rectangle {
                                    anchors.fill: parent
                                    visible: sim.setupActive
                                    radius: width * 0.05
                                    color: BrindletEnums.plainDark
                                }
                            }
                            IPCtlrButton {
                                objectName: "lowerKey"
                                visible: sim.hasKeys
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: sim.keySize; height: sim.keySize
                                switchDriver: strip.backend ? strip.backend.lowerSwitchDriver : null
                                ledDriver: strip.backend ? strip.backend.lowerLEDDriver : null
                                borderColour: isPressed ? BrindletEnums.plainBright : BrindletEnums.stripBoxBorder
                            }
                            // Each rotary in a cell that holds its glow.
                            Item {
                                visible: sim.hasRotaries
                                width: sim.stripWidth; height: sim.rotaryCell
                                Rotary {
                                    id: shiftRotary
                                    objectName: "shiftRotary"
                                    anchors.centerIn: parent
                                    width: sim.rotarySize; height: sim.rotarySize
                                    enableMouseControl: true
                                    driver: strip.backend ? strip.backend.shiftContinuousControllerDriver : null
                                    // Pushing the upper rotary is the strip's shift switch.
                                    Connections {
                                        target: shiftRotary.mouseAreaAlias
                                        function onPressed() {
                                            if (strip.backend && strip.backend.shiftControlDriver)
                                                strip.backend.shiftControlDriver.setValue(true)
                                        }
                                        function onReleased() {
                                            if (strip.backend && strip.backend.shiftControlDriver)
                                                strip.backend.shiftControlDriver.setValue(false)
                                        }
                                    }
                                }
                            }
                            Item {
                                visible: sim.hasRotaries
                                width: sim.stripWidth; height: sim.rotaryCell
                                Rotary {
                                    objectName: "mainRotary"
                                    anchors.centerIn: parent
                                    width: sim.rotarySize; height: sim.rotarySize
                                    enableMouseControl: true
                                    driver: strip.backend ? strip.backend.mainContinuousControllerDriver : null
                                }
                            }
                            IPCSimFader {
                                objectName: "stripFader"
                                visible: sim.hasFader
                                anchors.horizontalCenter: parent.horizontalCenter
                                driver: strip.backend ? strip.backend.mainContinuousControllerDriver : null
                            }
                        }
                    }
                }

                // The RP6's layer keys along the bottom, then its view key.
                Row {
                    visible: sim.unitType === 0 && !!sim.utilityStrip
                    anchors.right: parent.right
                    spacing: sim.gap
                    Repeater {
                        model: sim.unitType === 0 && sim.utilityStrip ? sim.utilityStrip.numberOfLayers : 0
                        delegate: layerKey
                    }
                    Loader { sourceComponent: viewKey; active: sim.unitType === 0 }
                }
            }

            // The RP8's layer keys at the side, then its view key.
            Column {
                visible: sim.unitType === 1 && !!sim.utilityStrip
                spacing: sim.gap
                Repeater {
                    model: sim.unitType === 1 && sim.utilityStrip ? sim.utilityStrip.numberOfLayers : 0
                    delegate: layerKey
                }
                Loader { sourceComponent: viewKey; active: sim.unitType === 1 }
            }
        }

        // On a trackpad a gesture of several fingers moves no fader or rotary.
        MultiPointTouchArea {
            anchors.fill: controls
            enabled: Qt.platform.os === "osx"
            mouseEnabled: false
            minimumTouchPoints: 2
            maximumTouchPoints: 10
        }
    }

    Component {
        id: layerKey
        IPCtlrButton {
            objectName: "layerKey" + index
            width: sim.keySize; height: sim.keySize
            switchDriver: sim.utilityStrip ? sim.utilityStrip.layerSwitchDrivers.get(index) : null
            ledDriver: sim.utilityStrip ? sim.utilityStrip.layerLEDDrivers.get(index) : null
            borderColour: isPressed ? BrindletEnums.plainBright : BrindletEnums.stripBoxBorder
            Text {
                anchors.centerIn: parent
                text: index + 1
                color: BrindletEnums.plainBright
                font.family: "Arial"; font.pixelSize: 14
            }
        }
    }

    Component {
        id: viewKey
        IPCtlrButton {
            objectName: "viewKey"
            width: sim.keySize; height: sim.keySize
            radius: height / 2
            switchDriver: sim.utilityStrip ? sim.utilityStrip.viewSwitchDriver : null
            ledDriver: sim.utilityStrip ? sim.utilityStrip.viewLEDDriver : null
            borderColour: isPressed ? BrindletEnums.plainBright : BrindletEnums.stripBoxBorder
            Text {
                anchors.centerIn: parent
                text: "View"
                color: BrindletEnums.plainBright
                font.family: "Arial"; font.pixelSize: 11
            }
        }
    }
}
