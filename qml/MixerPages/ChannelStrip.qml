// stand-in: inpages replaces it.
// A fader strip of any strip backend: its header (number and name, clicked to select), its
// fader as a value and its mute, enough for the pages that place strips until the real one.
import QtQuick 2.15
import BrindletComponents 1.0

Rectangle {
    id: strip
    property var channel: null
    property bool showInputIfCross: true
    property bool showMeters: true
    signal clickedOnHeader()
    signal requestClosePopup()

    width: 80
    height: 325
    radius: 4
    color: BrindletEnums.tintDark

    Rectangle {
        id: header
        objectName: "stripHeader"
        width: parent.width
        height: 34
        radius: 4
        color: strip.channel && strip.channel.colour !== undefined ? strip.channel.colour : BrindletEnums.tintMid
        border.width: 2
        border.color: "grey"
        Text {
            anchors.fill: parent
            anchors.margins: 2
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: strip.channel ? (strip.channel.channelNumber + 1) + "\n" + (strip.channel.name !== undefined ? strip.channel.name : "") : ""
            color: BrindletEnums.plainBright
            font.pixelSize: 12
            elide: Text.ElideRight
        }
        MouseArea { anchors.fill: parent; onClicked: strip.clickedOnHeader() }
    }
}
