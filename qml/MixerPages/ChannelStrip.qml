// A fader strip of any strip backend (input, zone, control group or crosspoint): a header in
// the channel's colour with its number and name, a small fader with its meters, a gain entry
// and a mute. A crosspoint is shown by its input or, with showInputIfCross false, by its
// zone. The strip hides itself for a right half of a pair and for zones the unit does not use.
import QtQuick 2.15
import BrindletComponents 1.0

Rectangle {
    id: channelStrip
    objectName: "channelStrip"
    width: 80; height: 360
    color: BrindletEnums.formBackground
    radius: 4

    property var channel: null
    property bool showInputIfCross: true
    property bool showMeters: true

    signal clickedOnHeader()
    signal requestClosePopup()
    onRequestClosePopup: fader.requestClosePopup()

    function flag(name) { return channel && channel[name] !== undefined ? !!channel[name] : false }
    function number(name) { return channel && channel[name] !== undefined ? channel[name] : -1 }
    readonly property bool isInputCross: flag("isZoneInputCross")
    readonly property bool isZoneCross: flag("isZoneZoneCross")
    readonly property bool isExpanderCross: flag("isZoneExpanderCross")
    readonly property bool isCross: isInputCross || isZoneCross || isExpanderCross
    readonly property bool isGroup: flag("isGroup")
    readonly property int zoneNumber: number("zoneNumber") >= 0 ? number("zoneNumber") : number("zone")
    readonly property int inputNumber: number("inputNumber") >= 0 ? number("inputNumber") : number("input")
    // The channel the header stands for: for a crosspoint its input or its zone.
    readonly property var shownChannel: {
        if (!channel)
            return null
        if (isInputCross)
            return showInputIfCross ? systemManager.inputChannelBackend(inputNumber) : systemManager.zoneChannelBackend(zoneNumber)
        if (isZoneCross)
            return showInputIfCross ? systemManager.zoneChannelBackend(number("zoneFromNumber")) : systemManager.zoneChannelBackend(zoneNumber)
        return channel
    }
    readonly property bool shownIsStereoRHS: shownChannel ? !!shownChannel.isStereoRHS : false
    readonly property bool zoneInUse: zoneNumber >= 0 && zoneNumber < systemManager.numberOfZones

    visible: {
        if (!channel)
            return false
        if (isInputCross || isZoneCross)
            return zoneInUse && !shownIsStereoRHS
        if (isExpanderCross)
            return zoneInUse
        if (flag("isZoneChannel"))
            return !flag("isStereoRHS") && number("channelNumber") < systemManager.numberOfZones
        return !flag("isStereoRHS")
    }
    readonly property bool selected: {
        if (!channel || isCross)
            return false
        if (flag("isInputChannel"))
            return number("channelNumber") === systemManager.selectedInput
        if (flag("isZoneChannel"))
            return systemManager.selectedZone !== undefined && number("channelNumber") === systemManager.selectedZone
        if (isGroup)
            return systemManager.selectedGroup !== undefined && number("channelNumber") === systemManager.selectedGroup
        return false
    }
    readonly property string groupGainSummary: channel && channel.groupGainSummary !== undefined ? channel.groupGainSummary : ""

    Rectangle {
        id: header
        objectName: "stripHeader"
        width: parent.width
        height: 34
        radius: 4
        readonly property var owner: channelStrip.isExpanderCross ? null : channelStrip.shownChannel
        color: owner && owner.colour !== undefined ? owner.colour : "#505050"
        border.width: channelStrip.selected ? 4 : 2
        border.color: channelStrip.selected ? "#E0E0E0" : "#808080"
        Text {
            anchors.fill: parent
            anchors.margins: 3
            readonly property var owner: header.owner
            text: {
                if (channelStrip.isExpanderCross)
                    return channelStrip.channel && channelStrip.channel.name !== undefined ? channelStrip.channel.name : ""
                if (!owner)
                    return ""
                var n = owner.channelNumber + 1
                var numbers = owner.isStereoLHS ? n + "/" + (n + 1) : String(n)
                return numbers + "\n" + owner.name
            }
            color: owner ? systemManager.contrastColourForIndex(owner.colourIndex) : "white"
            font.pixelSize: 11
            fontSizeMode: Text.Fit
            minimumPixelSize: 7
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        MouseArea {
            objectName: "stripHeaderArea"
            anchors.fill: parent
            onClicked: channelStrip.clickedOnHeader()
        }
    }

    BrindletFader {
        id: fader
        objectName: "stripFader"
        smallVersion: true
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: header.bottom
        anchors.topMargin: 6
        // A strip shorter than the full size (the group row) shortens the track, so that the
        // gain entry and the mute below still fit.
        trackHeight: Math.max(100, Math.min(180, channelStrip.height - 160))
        driver: channelStrip.channel ? channelStrip.channel.faderDriver : null
        showMeters: channelStrip.showMeters && !channelStrip.isGroup
        meterDriver: channelStrip.channel && channelStrip.channel.meterDriver !== undefined ? channelStrip.channel.meterDriver : null
        rhsMeterDriver: channelStrip.channel && channelStrip.channel.rhsMeterDriver !== undefined ? channelStrip.channel.rhsMeterDriver : null
        metersOnRight: true
        totalGainDriver: channelStrip.visible && !channelStrip.isGroup && !channelStrip.isZoneCross
                         && !channelStrip.isExpanderCross && channelStrip.groupGainSummary !== ""
                         && channelStrip.channel.totalGainDriver !== undefined ? channelStrip.channel.totalGainDriver : null
    }
    BrindletValueEdit {
        objectName: "stripGain"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: fader.bottom
        anchors.topMargin: 8
        width: 55; height: 30
        // Small enough that "-23.5 dB" fits the narrow box.
        pixelSize: 12
        showBar: false
        valueType: BrindletEnums.Gain
        driver: channelStrip.channel ? channelStrip.channel.faderDriver : null
    }
    BrindletToggleButton {
        objectName: "stripMute"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        width: 50; height: 30
        text: "MUTE"
        mainColour: BrindletEnums.muteRed
        activeTextWhite: true
        driver: channelStrip.channel ? channelStrip.channel.muteSwitchDriver : null
    }
}
