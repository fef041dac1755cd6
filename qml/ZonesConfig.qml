import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import BrindletComponents 1.0
import ThemeColours 1.0

// The zone configuration popup: how many zones the unit mixes (chosen in the numbered picker),
// which neighbouring zones form stereo pairs and how many crossover ways (none, 2, 3 or 4) each
// left or mono zone has. It edits a working copy and sends it whole. Every zone takes one mix
// and every crossover way one more, so OK is offered only while the working copy fits in the
// unit's mixes.
BrindletPopup {
    id: dialog
    objectName: "zonesConfigDialog"

    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    // The numbered picker's popup; the window's shared one when none is given.
    property var gridSelectionPopup: null

    // The working copy: the number of zones, one stereo flag per zone pair and the ways of
    // every zone (a right half holds its left half's ways).
    property int mixes: 0
    property int numberOfZones: 0
    property var stereoSettings: []
    property var xoverSettings: []
    // Set once the configuration went to the unit, so that it goes only once.
    property bool applying: false

    readonly property var wayChoices: [0, 2, 3, 4]
    readonly property int columns: 8
    readonly property int spareChannels: spareCount(mixes, numberOfZones, stereoSettings, xoverSettings)
    readonly property bool fits: spareChannels >= 0

    width: 960
    height: 650
    padding: Theme.panelGap
    anchors.centerIn: Overlay.overlay

    function isStereoLeft(zone) { return zone % 2 === 0 && !!stereoSettings[zone / 2] }
    function isStereoRight(zone) { return zone % 2 === 1 && !!stereoSettings[(zone - 1) / 2] }

    // A right half takes its left half's ways.
    function effectiveWays(stereoFlags, wayList) {
        var out = []
        for (var u = 0; u < wayList.length; ++u)
            out.push(u % 2 === 1 && stereoFlags[(u - 1) / 2] ? wayList[u - 1] : wayList[u])
        return out
    }

    function spareCount(mixCount, zoneCount, stereoFlags, wayList) {
        var ways = effectiveWays(stereoFlags, wayList)
        var spare = mixCount - zoneCount
        for (var z = 0; z < zoneCount && z < ways.length; ++z)
            spare -= ways[z]
        return spare
    }

    function waysIndex(zone) { return Math.max(0, wayChoices.indexOf(xoverSettings[zone] || 0)) }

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
        stereoSettings = st
        xoverSettings = effectiveWays(st, wl)
        numberOfZones = Math.max(0, Math.min(mixes, manager.numberOfZones))
        applying = false
        open()
    }

    // Zones no longer in use drop their ways; pair flags stay as they were.
    function setNumberOfZones(count) {
        var n = Math.max(0, Math.min(mixes, count))
        if (n < numberOfZones) {
            var wl = xoverSettings.slice()
            for (var z = n; z < wl.length; ++z)
                wl[z] = 0
            xoverSettings = wl
        }
        numberOfZones = n
    }

    function setStereo(pair, on) {
        if (pair < 0 || pair >= stereoSettings.length)
            return
        var st = stereoSettings.slice()
        st[pair] = on
        stereoSettings = st
        xoverSettings = effectiveWays(st, xoverSettings)
    }

    function setWays(zone, count) {
        if (zone < 0 || zone >= xoverSettings.length || wayChoices.indexOf(count) < 0 || isStereoRight(zone))
            return
        var wl = xoverSettings.slice()
        wl[zone] = count
        xoverSettings = effectiveWays(stereoSettings, wl)
    }

    // The picker's size follows the unit: its smallest sensible zone count and its rows.
    function pickerLayout() {
        if (mixes > 32)
            return { minimum: 12, rows: 8 }
        if (mixes > 16)
            return { minimum: 10, rows: 4 }
        return { minimum: 8, rows: 4 }
    }

    function openZonesPicker() {
        var window = zonesButton.Window.window
        var popup = gridSelectionPopup || (window && window.gridSelectionPopup ? window.gridSelectionPopup : null)
        if (!manager || !popup || applying)
            return
        var layout = pickerLayout()
        var picker = manager.createGenericNumberedGridSelection(zonesButton, "Select number of zones", 0,
                                                                layout.minimum, mixes, layout.rows,
                                                                numberOfZones, true, 300)
        if (picker)
            popup.openSelection(picker)
    }

    function sameAsUnit() {
        if (numberOfZones !== manager.numberOfZones)
            return false
        var s = manager.zonesStereoConfig()
        var w = manager.zonesXOverConfig()
        for (var p = 0; p < stereoSettings.length; ++p)
            if (!!stereoSettings[p] !== (p < s.length && !!s[p]))
                return false
        for (var u = 0; u < xoverSettings.length; ++u)
            if (xoverSettings[u] !== (u < w.length ? w[u] : 0))
                return false
        return true
    }

    // Sends the configuration when it fits and closes; false when it does not fit.
    function apply() {
        xoverSettings = effectiveWays(stereoSettings, xoverSettings)
        if (!fits || !manager || applying)
            return false
        if (!sameAsUnit()) {
            applying = true
            manager.setZonesConfig(numberOfZones, stereoSettings, xoverSettings)
        }
        close()
        return true
    }

    Connections {
        target: dialog.manager
        ignoreUnknownSignals: true
        function onNumberOfSpareChannelsChanged() { dialog.close() }
    }

    background: Rectangle {
        color: BrindletEnums.background
        border.color: BrindletEnums.tintMid
        radius: BrindletEnums.formBackgroundRadius
    }

    contentItem: Item {
        id: content

        Text {
            id: title
            objectName: "zonesConfigTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Zones Configuration"
            color: BrindletEnums.plainBright
            font.pixelSize: 20
        }

        Row {
            id: header
            objectName: "zonesConfigHeader"
            anchors.top: title.bottom
            anchors.topMargin: Theme.panelGap
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.minorSpacing

            Text {
                objectName: "numberOfZonesLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: "Number of Zones: "
                color: BrindletEnums.plainBright
                font.pixelSize: 16
            }
            BrindletButton {
                id: zonesButton
                objectName: "numberOfZonesButton"
                width: 60
                height: 35
                text: dialog.numberOfZones
                showPopupIndicator: enabled
                enabled: !dialog.applying
                onClicked: dialog.openZonesPicker()
                // The numbered picker reports here; its param1 is the chosen number.
                function gridItemChosen(gridType, param1, param2) { dialog.setNumberOfZones(param1) }
            }
            Item { width: Theme.majorSpacing; height: 1 }
            Text {
                objectName: "spareChannelsLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: "Unused processing outputs available:  "
                color: BrindletEnums.plainBright
                font.pixelSize: 16
            }
            Text {
                objectName: "spareChannelsText"
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.spareChannels
                color: dialog.spareChannels < 0 ? Theme.ledColours.red : BrindletEnums.plainBright
                font.pixelSize: 16
            }
        }

        BrindletTabBar {
            id: tabs
            objectName: "zonesConfigTabBar"
            anchors.top: header.bottom
            anchors.topMargin: Theme.panelGap
            width: parent.width
            TabButton { objectName: "stereoPairsTab"; text: "Zone Stereo Pairs"; font.pixelSize: 16 }
            TabButton { objectName: "speakerProcessingTab"; text: "Speaker Processing"; font.pixelSize: 16 }
        }

        Item {
            id: pages
            anchors.top: tabs.bottom
            anchors.topMargin: Theme.panelGap
            anchors.bottom: okCancel.top
            anchors.bottomMargin: Theme.panelGap
            width: parent.width

            // Cells sit at fixed places by their number, so hiding one never moves another.
            Item {
                id: pairsPage
                objectName: "stereoPairsPage"
                visible: tabs.currentIndex === 0
                readonly property real gap: Theme.minorSpacing
                width: dialog.columns * 60 + (dialog.columns - 1) * gap
                height: parent.height
                anchors.horizontalCenter: parent.horizontalCenter
                Repeater {
                    model: Math.floor(dialog.mixes / 2)
                    delegate: BrindletToggleButton {
                        readonly property int pair: index
                        objectName: "stereoPair_" + pair
                        x: (pair % dialog.columns) * (width + pairsPage.gap)
                        y: Math.floor(pair / dialog.columns) * (height + pairsPage.gap)
                        width: 60
                        height: 35
                        visible: 2 * pair < dialog.numberOfZones
                        enabled: !dialog.applying
                        text: (2 * pair + 1) + "/" + (2 * pair + 2)
                        ownValue: !!dialog.stereoSettings[pair]
                        onToggled: {
                            dialog.setStereo(pair, ownValue)
                            ownValue = Qt.binding(function() { return !!dialog.stereoSettings[pair] })
                        }
                    }
                }
            }

            Item {
                id: waysPage
                objectName: "speakerProcessingPage"
                visible: tabs.currentIndex === 1
                readonly property real gap: BrindletEnums.panelSpacing
                readonly property real cellWidth: Math.min(106, Math.floor((pages.width - (dialog.columns - 1) * gap)
                                                                            / dialog.columns))
                width: dialog.columns * cellWidth + (dialog.columns - 1) * gap
                height: parent.height
                anchors.horizontalCenter: parent.horizontalCenter

                Text {
                    id: waysCaption
                    objectName: "waysCaption"
                    text: "Number of Ways per Zone"
                    color: BrindletEnums.plainBright
                    font.pixelSize: 16
                }
                Repeater {
                    model: dialog.mixes
                    delegate: Rectangle {
                        id: cell
                        readonly property int zone: index
                        readonly property bool hasWays: (dialog.xoverSettings[zone] || 0) !== 0
                        objectName: "waysCell_" + zone
                        x: (zone % dialog.columns) * (width + waysPage.gap)
                        y: waysCaption.height + Theme.minorSpacing
                           + Math.floor(zone / dialog.columns) * (height + waysPage.gap)
                        width: waysPage.cellWidth
                        height: 38
                        visible: zone < dialog.numberOfZones && !dialog.isStereoRight(zone)
                        color: BrindletEnums.background
                        radius: BrindletEnums.formBackgroundRadius
                        border.width: 1
                        border.color: hasWays ? Theme.ledColours.yellow : BrindletEnums.tintMid
                        Text {
                            objectName: "waysLabel_" + cell.zone
                            anchors.left: parent.left
                            anchors.leftMargin: BrindletEnums.panelSpacing
                            anchors.right: combo.left
                            anchors.rightMargin: BrindletEnums.panelSpacing
                            anchors.verticalCenter: parent.verticalCenter
                            horizontalAlignment: Text.AlignRight
                            text: (dialog.isStereoLeft(cell.zone) ? (cell.zone + 1) + "/" + (cell.zone + 2)
                                                                  : (cell.zone + 1)) + ":"
                            color: cell.hasWays ? Theme.ledColours.yellow : BrindletEnums.plainBright
                            font.pixelSize: 14
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 10
                        }
                        BrindletComboBox {
                            id: combo
                            objectName: "waysCombo_" + cell.zone
                            anchors.right: parent.right
                            anchors.rightMargin: BrindletEnums.panelSpacing
                            anchors.verticalCenter: parent.verticalCenter
                            width: 50
                            height: 30
                            enabled: !dialog.applying
                            model: dialog.wayChoices.map(String)
                            currentIndex: dialog.waysIndex(cell.zone)
                            onActivated: {
                                dialog.setWays(cell.zone, dialog.wayChoices[currentIndex])
                                currentIndex = Qt.binding(function() { return dialog.waysIndex(cell.zone) })
                            }
                        }
                    }
                }
            }
        }

        BrindletOKCancel {
            id: okCancel
            objectName: "zonesOkCancel"
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            okButton.objectName: "zonesOkButton"
            cancelButton.objectName: "zonesCancelButton"
            okEnabled: dialog.fits && !dialog.applying
            onOk: dialog.apply()
            onCancel: dialog.close()
        }
    }
}
