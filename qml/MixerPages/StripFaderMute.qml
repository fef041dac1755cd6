// The level box of a strip row: where the channel's fader stands, whether it is muted, and
// the fader's gain. It only shows; the level form and the level popup edit.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: faderMute
    width: 50; height: 44

    property var channel: null
    readonly property var faderDriver: channel ? channel.faderDriver : null
    readonly property var muteDriver: channel ? channel.muteSwitchDriver : null
    readonly property bool muted: muteDriver ? !!muteDriver.value : false
    readonly property real position: faderDriver ? Math.max(0, Math.min(1, faderDriver.value)) : 0
    readonly property real trackHeight: 31
    readonly property real knobHeight: 13

    // The mute lamp.
    Rectangle {
        objectName: "muteLamp"
        width: 14; height: 38
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        radius: 3
        color: faderMute.muted ? BrindletEnums.muteRed : "#2a2a2a"
        border.color: faderMute.muted ? "#ff4040" : "#555555"
        border.width: 1
        Text {
            anchors.centerIn: parent
            text: "M"
            color: faderMute.muted ? "white" : BrindletEnums.plainDim
            font.pixelSize: 10
            font.bold: true
        }
    }

    Item {
        id: track
        x: 0
        width: parent.width - 18
        height: faderMute.trackHeight
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: faderMute.knobHeight / 2
            width: 3
            height: parent.height - faderMute.knobHeight
            color: "#666666"
        }
        // The knob: a small cap with a line across, at the fader's position.
        Rectangle {
            objectName: "faderKnob"
            width: 12; height: faderMute.knobHeight
            anchors.horizontalCenter: parent.horizontalCenter
            y: (1 - faderMute.position) * (track.height - height)
            radius: 2
            color: "#bbbbbb"
            border.color: "#eeeeee"
            Rectangle { anchors.centerIn: parent; width: parent.width - 2; height: 1; color: "black" }
        }
    }
    Text {
        objectName: "faderText"
        y: faderMute.trackHeight
        width: track.width
        height: parent.height - y
        text: faderMute.faderDriver ? BrindletEnums.valueText(BrindletEnums.Gain,
                  faderMute.faderDriver.networkValue <= faderMute.faderDriver.min ? 0 : faderMute.faderDriver.networkValue,
                  { unit: "", readOnly: true })
                                    : ""
        color: "white"
        font.pixelSize: 10
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
