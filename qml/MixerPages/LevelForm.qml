// stand-in: inpages replaces it.
// A channel's level panel: its fader, the fader's gain and the mute.
import QtQuick 2.15
import BrindletComponents 1.0

Rectangle {
    id: levelForm
    objectName: "levelForm"
    property var channel: null
    width: 110
    height: 393
    radius: 5
    color: BrindletEnums.formBackground

    BrindletFader {
        id: fader
        objectName: "levelFormFader"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 10
        width: 100
        height: 250
        driver: levelForm.channel ? levelForm.channel.faderDriver : null
        meterDriver: levelForm.channel ? levelForm.channel.meterDriver : null
        rhsMeterDriver: levelForm.channel ? levelForm.channel.rhsMeterDriver : null
    }
    BrindletValueEdit {
        objectName: "levelFormGain"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: fader.bottom
        anchors.topMargin: 10
        width: 80
        height: 40
        showBar: false
        valueType: BrindletEnums.Gain
        driver: levelForm.channel ? levelForm.channel.faderDriver : null
    }
    BrindletToggleButton {
        objectName: "levelFormMute"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        width: 65
        height: 40
        text: "MUTE"
        mainColour: BrindletEnums.muteRed
        activeTextWhite: true
        driver: levelForm.channel ? levelForm.channel.muteSwitchDriver : null
    }
}
