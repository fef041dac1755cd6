// stand-in: inpages replaces it.
// A strip's small fader and mute, display only.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: faderMute
    objectName: "stripFaderMute"
    property var channel: null
    readonly property real level: channel && channel.faderDriver ? channel.faderDriver.value : 0
    readonly property bool muted: channel && channel.muteSwitchDriver ? !!channel.muteSwitchDriver.value : false
    implicitWidth: 50
    implicitHeight: 40

    Rectangle {   // the track
        id: track
        x: 6; y: 2; width: 3; height: 26
        color: BrindletEnums.plainDim
    }
    Rectangle {   // the knob
        x: track.x - 5; width: 13; height: 6; radius: 1
        y: track.y + (1 - faderMute.level) * (track.height - height)
        color: BrindletEnums.plainMid
    }
    Rectangle {   // the mute lamp
        objectName: "stripMuteLamp"
        anchors.right: parent.right
        y: 2; width: 14; height: 26; radius: 2
        color: faderMute.muted ? BrindletEnums.muteRed : BrindletEnums.plainDark
        Text { anchors.centerIn: parent; text: "M"; color: "white"; font.pixelSize: 10 }
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        text: faderMute.channel && faderMute.channel.faderDriver
              ? BrindletEnums.valueText(BrindletEnums.Gain, faderMute.channel.faderDriver.networkValue) : ""
        color: BrindletEnums.plainBright
        font.pixelSize: 10
    }
}
