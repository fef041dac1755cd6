// The information popup of an I/O patchbay header: what the source or patch point is, where
// it is patched, whether its hardware is there, and the controls that belong to it (SRC
// bypass of a digital input, polarity and sample rate of an output, gain, pad and 48V of a
// mic pre). Each control shows only while the grid offers its driver.
import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0

BrindletPopup {
    id: popup
    property var grid: null
    width: 500
    height: 450
    dim: true
    padding: 0
    onClosed: if (grid) grid.popupClosed()

    readonly property var srcBypassDriver: grid ? grid.popupSRCBypassDriver : null
    readonly property var polarityDriver: grid ? grid.popupOutputPolarityDriver : null
    readonly property var sampleRateDriver: grid ? grid.popupOutputSampleRateDriver : null
    readonly property var padDriver: grid ? grid.popupMicPrePadDriver : null
    readonly property var phantomDriver: grid ? grid.popupMicPre48VDriver : null
    readonly property var gainDriver: grid ? grid.popupMicPreGainDriver : null
    readonly property int channel: grid ? grid.popupChannel : -1

    background: Rectangle {
        color: BrindletEnums.background
        border.color: BrindletEnums.tintMid
        border.width: 2
        radius: BrindletEnums.formBackgroundRadius
    }

    contentItem: Item {
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 20
            width: parent.width - 40
            spacing: 14

            Text {
                objectName: "ioPopupTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: popup.grid ? popup.grid.popupTitle : ""
                color: "white"
                font.family: "Arial"
                font.pixelSize: 18
                elide: Text.ElideRight
            }
            Text {
                objectName: "ioPopupInfo"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: popup.grid ? popup.grid.popupInfo : ""
                textFormat: Text.PlainText
                color: BrindletEnums.plainMid
                font.family: "Arial"
                font.pixelSize: 16
                wrapMode: Text.WordWrap
            }
            BrindletToggleButton {
                objectName: "ioPopupSRCBypass"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: popup.srcBypassDriver !== null
                width: 140; height: 36
                text: "SRC Bypass"
                driver: popup.srcBypassDriver
            }
            BrindletToggleButton {
                objectName: "ioPopupPolarity"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: popup.polarityDriver !== null
                width: 140; height: 36
                text: "Polarity"
                mainColour: "#e6c619"
                driver: popup.polarityDriver
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: popup.sampleRateDriver !== null
                spacing: 10
                height: 30
                Text {
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: "Sample Rate:"
                    color: "white"
                    font.family: "Arial"
                    font.pixelSize: 16
                }
                BrindletComboBox {
                    objectName: "ioPopupSampleRate"
                    width: 120; height: 30
                    model: ["44.1kHz", "48kHz", "88.2kHz", "96kHz"]
                    currentIndexSource: popup.sampleRateDriver ? popup.sampleRateDriver.value : -1
                    onActivated: if (popup.sampleRateDriver) popup.sampleRateDriver.value = currentIndex
                }
            }
            Text {
                objectName: "ioPopupSharedPairNote"
                width: parent.width
                visible: popup.grid !== null && popup.grid.popupOutputSRCSharedPair
                horizontalAlignment: Text.AlignHCenter
                text: "Sample rate shared with Output " + (popup.channel % 2 === 1 ? popup.channel : popup.channel + 2)
                color: BrindletEnums.plainDim
                font.family: "Arial"
                font.pixelSize: 14
            }
            Text {
                objectName: "ioPopupSharedPortNote"
                width: parent.width
                visible: popup.grid !== null && popup.grid.popupOutputSRCSharedPort
                horizontalAlignment: Text.AlignHCenter
                text: "Sample rate shared with all Outputs for this IO Port"
                color: BrindletEnums.plainDim
                font.family: "Arial"
                font.pixelSize: 14
                wrapMode: Text.WordWrap
            }
            Row {
                objectName: "ioPopupMicPre"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: popup.gainDriver !== null && popup.padDriver !== null && popup.phantomDriver !== null
                spacing: 12
                height: 36
                Text {
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: "Gain:"
                    color: "white"
                    font.family: "Arial"
                    font.pixelSize: 16
                }
                BrindletValueEdit {
                    objectName: "ioPopupGain"
                    width: 100; height: 36
                    valueType: BrindletEnums.GainWholedB
                    driver: popup.gainDriver
                    // The pad takes 20 dB off what the mic pre's gain says.
                    conversionOffset: popup.padDriver && popup.padDriver.value ? -20 : 0
                }
                BrindletToggleButton {
                    objectName: "ioPopupPad"
                    width: 80; height: 36
                    text: "Pad"
                    mainColour: "#1fbf3f"
                    driver: popup.padDriver
                }
                BrindletToggleButton {
                    objectName: "ioPopup48V"
                    width: 80; height: 36
                    text: "48V"
                    mainColour: BrindletEnums.muteRed
                    activeTextWhite: true
                    driver: popup.phantomDriver
                }
            }
        }
        BrindletButton {
            objectName: "ioPopupClose"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            width: 100; height: 36
            text: "Close"
            onClicked: popup.close()
        }
    }
}
