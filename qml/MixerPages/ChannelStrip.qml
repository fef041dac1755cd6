// stand-in: inpages replaces it.
// A fader strip for any strip backend (input, zone, group or crosspoint): a header in the
// channel's colour with its number and name, a small fader with its meters, the gain as text
// and a mute toggle.
import QtQuick 2.15
import BrindletComponents 1.0

Rectangle {
    id: strip
    property var channel: null
    property bool showInputIfCross: true
    property bool showMeters: true
    signal clickedOnHeader()
    signal requestClosePopup()
    onRequestClosePopup: fader.requestClosePopup()

    readonly property bool byZone: !!channel && !!channel.isZoneInputCross && !showInputIfCross
    readonly property int headerColourIndex: (!channel ? 0 : (byZone ? channel.zoneColourIndex : channel.colourIndex)) || 0
    readonly property int headerNumber: (!channel ? 0 : (byZone ? channel.zoneNumber : channel.channelNumber)) || 0
    readonly property string headerName: (!channel ? "" : (byZone ? channel.zoneName : channel.name)) || ""
    readonly property bool headerPair: !channel ? false
                                     : byZone ? !!channel.isZoneStereoLHS
                                     : channel.isZoneInputCross ? !!channel.isInputStereoLHS
                                     : channel.isZoneZoneCross ? !!channel.isZoneFromStereoLHS
                                     : !!channel.isStereoLHS

    width: 80
    height: 300
    radius: 4
    color: BrindletEnums.tintDark

    Rectangle {
        id: header
        objectName: "stripHeader"
        x: 2; y: 2
        width: parent.width - 4; height: 34
        radius: 3
        color: systemManager.colourForIndex(strip.headerColourIndex)
        border.width: 2
        border.color: BrindletEnums.plainDim
        Text {
            anchors.fill: parent
            anchors.margins: 3
            text: (strip.headerPair ? (strip.headerNumber + 1) + "/" + (strip.headerNumber + 2) : (strip.headerNumber + 1))
                  + "\n" + strip.headerName
            color: systemManager.contrastColourForIndex(strip.headerColourIndex)
            font.pixelSize: 11
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        MouseArea {
            anchors.fill: parent
            onClicked: strip.clickedOnHeader()
        }
    }

    BrindletFader {
        id: fader
        objectName: "stripFader"
        smallVersion: true
        trackHeight: 150
        anchors.horizontalCenter: parent.horizontalCenter
        y: header.y + header.height + 4
        driver: strip.channel ? strip.channel.faderDriver : null
        meterDriver: strip.showMeters && strip.channel && strip.channel.meterDriver !== undefined ? strip.channel.meterDriver : null
        rhsMeterDriver: strip.showMeters && strip.channel && strip.channel.rhsMeterDriver !== undefined ? strip.channel.rhsMeterDriver : null
        showMeters: strip.showMeters
    }

    BrindletValueEdit {
        id: gainText
        objectName: "stripGain"
        width: 55; height: 30
        anchors.horizontalCenter: parent.horizontalCenter
        y: fader.y + fader.height + 4
        driver: strip.channel ? strip.channel.faderDriver : null
        valueType: BrindletEnums.Gain
        showBar: false
        pixelSize: 12
    }

    BrindletToggleButton {
        id: mute
        objectName: "stripMute"
        width: 50; height: 30
        anchors.horizontalCenter: parent.horizontalCenter
        y: gainText.y + gainText.height + 4
        text: "MUTE"
        mainColour: BrindletEnums.muteRed
        activeTextWhite: true
        driver: strip.channel ? strip.channel.muteSwitchDriver : null
        enabled: driver !== null
    }
}
