// The level panel of a selected channel: the channel's fader with its gain entry and mute.
// The total-gain pointer and the control-group summary show only while the channel belongs
// to a control group.
import QtQuick 2.15
import BrindletComponents 1.0

Rectangle {
    id: levelForm
    objectName: "levelForm"
    width: 110; height: 393
    color: BrindletEnums.formBackground
    radius: 5

    property var channel: null
    readonly property string groupGainSummary: channel && channel.groupGainSummary !== undefined
                                               ? channel.groupGainSummary : ""

    Text {
        objectName: "groupGainSummary"
        anchors.right: parent.left
        anchors.rightMargin: 50
        y: 40
        width: 160
        visible: text !== ""
        text: levelForm.groupGainSummary
        color: "white"
        font.pixelSize: 16
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }

    BrindletFader {
        id: fader
        objectName: "levelFader"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 15
        driver: levelForm.channel ? levelForm.channel.faderDriver : null
        showMeters: false
        totalGainDriver: levelForm.groupGainSummary !== "" && levelForm.channel ? levelForm.channel.totalGainDriver : null
    }
    BrindletValueEdit {
        objectName: "levelValue"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: fader.bottom
        anchors.topMargin: 20
        width: 80; height: 40
        showBar: false
        valueType: BrindletEnums.Gain
        driver: levelForm.channel ? levelForm.channel.faderDriver : null
    }
    BrindletToggleButton {
        objectName: "levelMute"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        width: 65; height: 40
        text: "MUTE"
        mainColour: BrindletEnums.muteRed
        activeTextWhite: true
        driver: levelForm.channel ? levelForm.channel.muteSwitchDriver : null
    }
}
