import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0

// The zone configuration dialog: how many zones the unit mixes, which neighbouring zones form
// stereo pairs and how many crossover ways (none, 2, 3 or 4) each left or mono zone has. The
// right zone of a pair follows its left zone. Every zone takes one mix channel and every
// crossover way one more; the configuration is applied only when it fits in the unit's mixes,
// and the dialog closes when the unit reports its new configuration.
BrindletPopup {
    id: dialog
    objectName: "zonesConfigDialog"

    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null

    // The edited configuration.
    property int mixes: 0
    property int zones: 0
    property var stereo: []
    property var ways: []
    // True once the configuration went to the unit; the dialog waits for its report.
    property bool applying: false

    readonly property var wayChoices: [0, 2, 3, 4]
    readonly property int channelsUsed: mixChannelsUsed(zones, stereo, ways)
    readonly property int spareChannels: mixes - channelsUsed
    readonly property bool fits: zones >= 0 && zones <= mixes && channelsUsed <= mixes

    width: 960
    height: 650
    anchors.centerIn: Overlay.overlay

    // The ways of every zone with the right zone of each stereo pair taking its left zone's.
    function effectiveWays(stereoFlags, wayList) {
        var out = []
        for (var u = 0; u < wayList.length; ++u) {
            var w = wayList[u]
            if (u % 2 === 1 && stereoFlags[(u - 1) / 2])
                w = wayList[u - 1]
            out.push(w)
        }
        return out
    }

    // Zones plus the ways of every zone below the zone count.
    function mixChannelsUsed(zoneCount, stereoFlags, wayList) {
        var effective = effectiveWays(stereoFlags, wayList)
        var used = zoneCount
        for (var k = 0; k < zoneCount && k < effective.length; ++k)
            used += effective[k]
        return used
    }

    function isRightOfPair(zone) {
        return zone % 2 === 1 && !!stereo[(zone - 1) / 2]
    }

    function showZoneConfigPopup() {
        if (!manager)
            return
        mixes = manager.unitNumberOfMixes
        var s = manager.zonesStereoConfig()
        var w = manager.zonesXOverConfig()
        var st = []
        for (var p = 0; p < Math.floor(mixes / 2); ++p)
            st.push(p < s.length ? !!s[p] : false)
        var wl = []
        for (var u = 0; u < mixes; ++u)
            wl.push(u < w.length ? w[u] : 0)
        stereo = st
        ways = wl
        zones = Math.max(0, Math.min(mixes, manager.numberOfZones))
        applying = false
        open()
    }

    function setZones(count) {
        zones = Math.max(0, Math.min(mixes, count))
    }

    function setStereo(pair, on) {
        if (pair < 0 || pair >= stereo.length)
            return
        var st = stereo.slice()
        st[pair] = on
        stereo = st
    }

    function setWays(zone, count) {
        if (zone < 0 || zone >= ways.length || wayChoices.indexOf(count) < 0 || isRightOfPair(zone))
            return
        var wl = ways.slice()
        wl[zone] = count
        ways = wl
    }

    function sameAsUnit() {
        if (zones !== manager.numberOfZones)
            return false
        var s = manager.zonesStereoConfig()
        var w = manager.zonesXOverConfig()
        var eff = effectiveWays(stereo, ways)
        for (var p = 0; p < stereo.length; ++p)
            if (!!stereo[p] !== (p < s.length && !!s[p]))
                return false
        for (var u = 0; u < eff.length; ++u)
            if (eff[u] !== (u < w.length ? w[u] : 0))
                return false
        return true
    }

    // Sends the configuration when it fits; false when it does not.
    function apply() {
        if (!fits || !manager)
            return false
        if (sameAsUnit()) {
            close()
            return true
        }
        applying = true
        manager.setZonesConfig(zones, stereo, effectiveWays(stereo, ways))
        return true
    }

    Connections {
        target: dialog.manager
        ignoreUnknownSignals: true
        function onNumberOfSpareChannelsChanged() { dialog.close() }
    }

    background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }

    Column {
        id: column
        anchors.fill: parent
        anchors.margins: 10
        spacing: 12

        Text {
            text: "Zones Configuration"
            color: "white"
            font.pixelSize: 20
            anchors.horizontalCenter: parent.horizontalCenter
        }

        Row {
            spacing: 12
            anchors.horizontalCenter: parent.horizontalCenter
            Text { text: "Number of Zones: "; color: "white"; font.pixelSize: 16; anchors.verticalCenter: parent.verticalCenter }
            BrindletButton {
                objectName: "zonesDownButton"
                width: 40; height: 30; text: "-"
                enabled: dialog.zones > 0 && !dialog.applying
                onClicked: dialog.setZones(dialog.zones - 1)
            }
            Text {
                objectName: "zonesCountText"
                width: 40
                text: dialog.zones
                color: "white"; font.pixelSize: 16
                horizontalAlignment: Text.AlignHCenter
                anchors.verticalCenter: parent.verticalCenter
            }
            BrindletButton {
                objectName: "zonesUpButton"
                width: 40; height: 30; text: "+"
                enabled: dialog.zones < dialog.mixes && !dialog.applying
                onClicked: dialog.setZones(dialog.zones + 1)
            }
            Text {
                objectName: "spareChannelsText"
                text: "Unused processing outputs available:  " + dialog.spareChannels
                color: dialog.spareChannels < 0 ? "#ff5050" : "white"
                font.pixelSize: 16
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        ScrollView {
            width: parent.width
            height: parent.height - y - okCancel.height - 2 * column.spacing
            clip: true
            Flow {
                width: column.width
                spacing: 8
                Repeater {
                    // One cell per mix, shown for the zones in use (cells are kept as the count changes).
                    model: dialog.mixes
                    delegate: Rectangle {
                        readonly property int zone: index
                        visible: zone < dialog.zones
                        readonly property bool rightOfPair: dialog.isRightOfPair(zone)
                        width: 180; height: 84
                        color: BrindletEnums.tintDark
                        radius: 3
                        Column {
                            anchors.fill: parent
                            anchors.margins: 4
                            spacing: 4
                            Row {
                                spacing: 6
                                Text { text: "Zone " + (zone + 1); color: "white"; font.pixelSize: 14; width: 70 }
                                BrindletButton {
                                    objectName: "stereoToggle_" + zone
                                    visible: zone % 2 === 0 && zone + 1 < dialog.zones
                                    width: 90; height: 24
                                    text: "Stereo " + (zone + 1) + "/" + (zone + 2)
                                    highlighted: !!dialog.stereo[zone / 2]
                                    enabled: !dialog.applying
                                    onClicked: dialog.setStereo(zone / 2, !dialog.stereo[zone / 2])
                                }
                            }
                            Text {
                                visible: rightOfPair
                                text: "Crossover as Zone " + zone
                                color: BrindletEnums.plainDim
                                font.pixelSize: 12
                            }
                            Row {
                                visible: !rightOfPair
                                spacing: 4
                                Repeater {
                                    model: dialog.wayChoices
                                    delegate: BrindletButton {
                                        objectName: "ways_" + zone + "_" + modelData
                                        width: 40; height: 26
                                        text: modelData === 0 ? "None" : modelData
                                        highlighted: dialog.ways[zone] === modelData
                                        enabled: !dialog.applying
                                        onClicked: dialog.setWays(zone, modelData)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        BrindletOKCancel {
            id: okCancel
            objectName: "zonesOkCancel"
            anchors.horizontalCenter: parent.horizontalCenter
            okEnabled: dialog.fits && !dialog.applying
            onOk: dialog.apply()
            onCancel: dialog.close()
        }
    }
}
