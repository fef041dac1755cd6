// The input panel of a selected input: its source (chosen in the source picker), the mic pre
// of that source when it has one, trim and polarity, and for a stereo pair the stereo image.
// The mic-pre controls act on both halves of a pair. The stereo rows keep their height when
// empty, so that the rows above sit at the same place for mono and stereo channels.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: inputSource
    objectName: "inputSource"
    width: 560; height: 400

    property var inputChannelBackend: systemManager.connectedToUnit
                                      ? systemManager.inputChannelBackend(systemManager.selectedInput) : null
    property var gridPopup: null
    readonly property var channel: inputChannelBackend
    readonly property bool stereoLeft: channel ? channel.isStereoLHS : false
    readonly property bool micPre: channel ? channel.micPreActive : false
    readonly property bool padOn: channel && channel.micPrePadDriver ? !!channel.micPrePadDriver.value : false
    readonly property int stereoMode: channel && channel.stereoImageModeDriver ? channel.stereoImageModeDriver.integerValue : 0
    readonly property var stereoModes: ["L / R", "R / L", "L -Pol / R", "R -Pol / L", "Mono", "L / L", "R / R", "M / S"]

    function openSourcePicker() {
        if (channel && gridPopup)
            gridPopup.openSelection(channel.createSourceSelectGrid())
    }

    component RowLabel: Text {
        width: 120; height: 80
        color: "white"
        font.pixelSize: 18
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
    }

    Column {
        x: 10
        Row {
            height: 80
            spacing: 20
            RowLabel { text: "Source:" }
            BrindletButton {
                objectName: "sourceButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 180; height: 35
                showPopupIndicator: true
                elideText: true
                text: inputSource.channel ? inputSource.channel.sourceString : ""
                enabled: inputSource.channel !== null && inputSource.gridPopup !== null
                onClicked: inputSource.openSourcePicker()
            }
            Item { width: 10; height: 1 }
            BrindletToggleButton {
                objectName: "srcBypassToggle"
                anchors.verticalCenter: parent.verticalCenter
                width: 95; height: 35
                visible: inputSource.channel ? inputSource.channel.isAES : false
                text: "SRC Bypass"
                driver: inputSource.channel ? inputSource.channel.srcBypassDriver : null
            }
        }
        Row {
            height: 80
            spacing: 20
            visible: inputSource.micPre
            RowLabel { text: "Gain:" }
            BrindletValueEdit {
                objectName: "micPreGain"
                anchors.verticalCenter: parent.verticalCenter
                width: 120; height: 40
                valueType: BrindletEnums.GainWholedB
                conversionOffset: inputSource.padOn ? -20 : 0
                driver: inputSource.channel ? inputSource.channel.micPreGainDriver : null
            }
            Item { width: 30; height: 1 }
            BrindletToggleButton {
                objectName: "padToggle"
                anchors.verticalCenter: parent.verticalCenter
                width: 65; height: 40
                text: "Pad"
                mainColour: "#2e9e2e"
                activeTextWhite: true
                driver: inputSource.channel ? inputSource.channel.micPrePadDriver : null
            }
            BrindletToggleButton {
                objectName: "phantomToggle"
                anchors.verticalCenter: parent.verticalCenter
                width: 65; height: 40
                text: "48V"
                mainColour: "#d42020"
                activeTextWhite: true
                driver: inputSource.channel ? inputSource.channel.micPre48VDriver : null
            }
        }
        Row {
            height: 80
            spacing: 20
            RowLabel { text: "Trim:" }
            BrindletValueEdit {
                objectName: "trimValue"
                anchors.verticalCenter: parent.verticalCenter
                width: 120; height: 40
                valueType: BrindletEnums.Gain
                driver: inputSource.channel ? inputSource.channel.trimDriver : null
            }
            Item { width: 30; height: 1 }
            BrindletToggleButton {
                objectName: "polarityToggle"
                anchors.verticalCenter: parent.verticalCenter
                width: 65; height: 40
                text: "Polarity"
                mainColour: "#e0c020"
                driver: inputSource.channel ? inputSource.channel.polarityDriver : null
            }
        }
        Row {
            height: 80
            spacing: 20
            RowLabel { text: "Stereo mode:"; visible: inputSource.stereoLeft }
            BrindletComboBox {
                objectName: "stereoModeCombo"
                anchors.verticalCenter: parent.verticalCenter
                width: 120; height: 35
                visible: inputSource.stereoLeft
                model: inputSource.stereoModes
                currentIndexSource: inputSource.stereoMode
                onActivated: if (inputSource.channel) inputSource.channel.stereoImageModeDriver.integerValue = currentIndex
            }
        }
        Row {
            height: 80
            spacing: 20
            readonly property bool shown: inputSource.stereoLeft && [4, 5, 6].indexOf(inputSource.stereoMode) < 0
            RowLabel { text: "Width:"; visible: parent.shown }
            BrindletValueEdit {
                objectName: "stereoWidth"
                anchors.verticalCenter: parent.verticalCenter
                width: 120; height: 40
                visible: parent.shown
                valueType: BrindletEnums.StereoWidth
                driver: inputSource.channel ? inputSource.channel.stereoImageWidthDriver : null
            }
        }
    }
}
