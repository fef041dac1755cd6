// One input's (or stereo pair's) direct output in the direct-outputs row: its numbered name
// in the channel's colour, and a small fader with a gain edit on its direct-output level.
import QtQuick 2.15
import BrindletComponents 1.0

Item {
    id: strip
    width: 80; height: 300

    property var channel: null
    // Called when the fader is grabbed, so the row can close other popups.
    signal faderTouched()

    readonly property bool shown: !!channel && !channel.isStereoRHS
    readonly property var driver: channel ? channel.directOutLevelDriver : null
    visible: shown

    Rectangle {
        id: nameBox
        objectName: "directOutName"
        width: parent.width; height: 34
        radius: 2
        color: strip.channel ? strip.channel.colour : "black"
        border.color: "grey"; border.width: 2
        Text {
            anchors.fill: parent
            anchors.margins: 3
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 12
            fontSizeMode: Text.Fit; minimumPixelSize: 8
            wrapMode: Text.Wrap
            color: strip.channel ? systemManager.contrastColourForIndex(strip.channel.colourIndex) : "white"
            text: {
                var c = strip.channel
                if (!c)
                    return ""
                var n = String(c.channelNumber + 1)
                if (c.isStereoLHS)
                    n += "/" + (c.channelNumber + 2)
                return n + "\n" + c.name
            }
        }
    }

    BrindletTinyFader {
        objectName: "directOutFader"
        anchors.horizontalCenter: parent.horizontalCenter
        y: nameBox.height + 10
        width: 60; height: 200
        driver: strip.driver
        showFader: true
        onPressedChanged: if (pressed) strip.faderTouched()
    }

    BrindletValueEdit {
        objectName: "directOutLevel"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        width: 70; height: 30
        driver: strip.driver
        valueType: BrindletEnums.Gain
        showBar: false
    }
}
