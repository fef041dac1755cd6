// The speaker processing of the selected zone: the number of crossover ways (as the unit's
// spare processing channels allow), the crossovers' filters switch, the graph of the ways,
// a frequency edit per crossover, and one panel per way with its slopes, EQ, delay, level
// and limiter. The ways' popups close when the ways or the stereo pairing change. While shown
// it sets the unit's monitoring point to the way element in use.
import QtQuick 2.15
import QtQuick.Controls 2.15
import Brindlet 1.0
import BrindletComponents 1.0
import "qrc:/qml"

Item {
    id: page
    objectName: "xoversPage"

    property var zone: null
    // The window's picker, which the limiter dialog's copy buttons open.
    property var gridSelection: null
    readonly property alias limiterPopup: limiterPopup
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    property var graphBackend: manager ? manager.xoverGraphBackend : null

    readonly property int ways: zone ? zone.numberOfXOvers : 0
    readonly property bool stereo: zone ? !!zone.isStereoLHS : false
    readonly property int perWay: stereo ? 2 : 1
    // The spare processing channels, with those this zone's ways already take.
    readonly property int available: (manager ? manager.numberOfSpareChannels : 0) + ways * perWay
    readonly property var options: {
        var list = [{ text: "None", ways: 0 }]
        for (var n = 2; n <= 4; ++n)
            if (n * perWay <= available || n === ways)
                list.push({ text: "" + n, ways: n })
        return list
    }
    readonly property bool someMissing: options.length < 4
    readonly property bool noneOffered: options.length === 1 && ways === 0
    readonly property var freqCaptions: ways === 2 ? ["Frequency:"]
                                       : ways === 3 ? ["Low Freq:", "High Freq:"]
                                       : ways === 4 ? ["Low Freq:", "Mid Freq:", "High Freq:"] : []
    // The way element the user works on: an open popup first, else the hovered box.
    property int popupWay: -1
    property int popupPoint: 0
    property int hoveredWay: -1
    property string hoveredBox: ""

    function optionIndexOf(n) {
        for (var k = 0; k < options.length; ++k)
            if (options[k].ways === n)
                return k
        return 0
    }
    function wayColour(k) { return graphBackend ? graphBackend.lineColour(k) : "white" }
    function wayTitle(k) {
        var titles = zone ? zone.zoneOutputs() : []
        return titles.length > k + 1 ? titles[k + 1] : ""
    }
    // Monitoring points of the way's elements.
    function pointOf(box) {
        return box === "geq" ? MonitorPointEnum.MONITOR_GEQ_PEQ : box === "delay" ? MonitorPointEnum.MONITOR_DELAY
             : box === "level" ? MonitorPointEnum.MONITOR_FADER : box === "limiter" ? MonitorPointEnum.MONITOR_LIMITER
             : MonitorPointEnum.MONITOR_PEQ
    }
    function updateMonitor() {
        if (!manager || !zone || !visible)
            return
        if (popupWay >= 0)
            manager.monitorXOverPoint(zone.channelNumber, popupWay, popupPoint)
        else if (hoveredWay >= 0)
            manager.monitorXOverPoint(zone.channelNumber, hoveredWay, pointOf(hoveredBox))
        else
            manager.monitorZonePoint(zone.channelNumber, MonitorPointEnum.MONITOR_FADER)
    }
    onHoveredWayChanged: updateMonitor()
    onHoveredBoxChanged: updateMonitor()
    onPopupWayChanged: updateMonitor()
    onVisibleChanged: updateMonitor()
    function closePopups() {
        levelPopup.close()
        delayPopup.close()
        geqPopup.close()
        if (limiterPopup && limiterPopup.isOpen)
            limiterPopup.close()
        popupWay = -1
    }
    onWaysChanged: closePopups()
    onStereoChanged: closePopups()

    function openBox(k, box) {
        if (!zone)
            return
        var limiter = zone["xover" + k + "LimiterBackend"] || null
        if (box === "level" && limiter) {
            levelPopup.openLevelDialog(limiter.faderDriver, limiter.meterOutputDriver, limiter.meterOutputRHSDriver,
                                       zone.numberedName + " " + wayTitle(k), wayTitle(k), limiter.polarityDriver)
            popupWay = k; popupPoint = MonitorPointEnum.MONITOR_FADER
        } else if (box === "delay") {
            delayPopup.way = k
            delayPopup.open()
            popupWay = k; popupPoint = MonitorPointEnum.MONITOR_DELAY
        } else if (box === "geq" && zone["xover" + k + "GEQFormBackend"]) {
            geqPopup.way = k
            geqPopup.open()
            popupWay = k; popupPoint = MonitorPointEnum.MONITOR_GEQ_PEQ
        } else if (box === "limiter" && limiter && limiterPopup) {
            limiterPopup.openLimiterDialog(limiter, zone.numberedName + " " + wayTitle(k), wayTitle(k))
            popupWay = k; popupPoint = MonitorPointEnum.MONITOR_LIMITER
        }
    }

    Row {
        id: topRow
        x: 20; y: 10
        spacing: 14
        height: 35
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Number of Ways: "
            color: BrindletEnums.plainBright
            font.pixelSize: 16
        }
        BrindletComboBox {
            objectName: "xoverWaysCombo"
            width: 90; height: 35
            visible: !page.noneOffered
            model: page.options.map(function (o) { return o.text })
            currentIndexSource: page.optionIndexOf(page.ways)
            onActivated: if (page.zone) page.zone.setXOversConfig(page.options[currentIndex].ways)
        }
        BrindletButton {
            objectName: "openZonesConfigButton"
            width: 210; height: 35
            visible: page.ways > 0 || page.noneOffered
            text: "Open Zones Configuration"
            onClicked: if (page.manager) page.manager.jumpToZonesConfig()
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: page.ways > 0
            text: "Filters:"
            color: BrindletEnums.plainBright
            font.pixelSize: 16
        }
        BrindletToggleButton {
            objectName: "xoverFiltersIn"
            visible: page.ways > 0
            width: 60; height: 35
            text: "IN"
            invertDriver: true
            driver: page.zone ? page.zone.bypassXOversDriver : null
        }
    }
    Text {
        objectName: "xoverOptionsWarning"
        x: 20
        anchors.top: topRow.bottom
        anchors.topMargin: 8
        width: parent.width - 40
        wrapMode: Text.WordWrap
        visible: page.someMissing
        text: page.noneOffered
              ? "No XOver options available (no spare channels)\nSee Zones Configuration for more details"
              : "Not all Way options are available, due to limited processing outputs. See Zones Configuration for more details"
        color: "#ffb040"
        font.pixelSize: 13
    }

    Item {
        id: body
        visible: page.ways >= 2
        x: 20
        anchors.top: topRow.bottom
        anchors.topMargin: page.someMissing ? 32 : 12
        width: parent.width - 40
        height: parent.height - y

        XOverGraph {
            id: graph
            zoneChannel: page.zone
        }
        Row {
            id: freqs
            anchors.top: graph.bottom
            anchors.topMargin: 10
            spacing: 24
            Repeater {
                model: page.freqCaptions.length
                XOverFreq {
                    zoneChannel: page.zone
                    crossover: index
                    caption: page.freqCaptions[index]
                }
            }
        }
        Row {
            id: wayRow
            anchors.top: freqs.bottom
            anchors.topMargin: 10
            spacing: 8
            // Up to four panels side by side within the page.
            readonly property real wayWidth: Math.min(4 * 64 + 3 * 4 + 16,
                                                      Math.floor((body.width - (page.ways - 1) * spacing) / Math.max(1, page.ways)))
            Repeater {
                model: page.ways
                XOverWay {
                    objectName: "xoverWay" + index
                    width: wayRow.wayWidth
                    zoneChannel: page.zone
                    wayIndex: index
                    ways: page.ways
                    wayColour: page.wayColour(index)
                    onHoveredChanged: {
                        if (hovered !== "") {
                            page.hoveredWay = index
                            page.hoveredBox = hovered
                        } else if (page.hoveredWay === index) {
                            page.hoveredWay = -1
                            page.hoveredBox = ""
                        }
                    }
                    onBoxClicked: page.openBox(index, box)
                }
            }
        }
    }

    LimiterPopup {
        id: limiterPopup
        parent: Overlay.overlay
        gridPopup: page.gridSelection
        onClosed: page.popupWay = -1
    }
    LevelPopup {
        id: levelPopup
        parent: Overlay.overlay
        focusReturn: page
        onClosed: page.popupWay = -1
    }
    // The way's EQ slot: its graphic EQ (or the note of its parametric one) with Close.
    BrindletPopup {
        id: geqPopup
        objectName: "xoverGEQPopup"
        property int way: 0
        parent: Overlay.overlay
        modal: true
        width: 900; height: 620
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        padding: 0
        background: Rectangle { color: "black"; border.color: BrindletEnums.tintMid; radius: 5 }
        Overlay.modal: Rectangle { color: "#99000000" }
        onClosed: page.popupWay = -1
        Text {
            objectName: "xoverGEQPopupTitle"
            x: 20; y: 10
            text: (page.zone ? page.zone.numberedName + " " : "") + page.wayTitle(geqPopup.way) + " GEQ / PEQ"
            color: "white"
            font.pixelSize: 20
        }
        GEQForm {
            x: 20; y: 48
            width: parent.width - 40
            height: parent.height - y - 60
            formBackend: geqPopup.opened && page.zone ? page.zone["xover" + geqPopup.way + "GEQFormBackend"] : null
        }
        BrindletButton {
            objectName: "xoverGEQPopupClose"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 10
            width: 90; height: 35
            text: "Close"
            onClicked: geqPopup.close()
        }
    }
    BrindletPopup {
        id: delayPopup
        objectName: "xoverDelayPopup"
        property int way: 0
        parent: Overlay.overlay
        modal: true
        width: 680; height: 270
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        background: Rectangle { color: "black"; border.color: BrindletEnums.tintMid; radius: 5 }
        Overlay.modal: Rectangle { color: "#99000000" }
        onClosed: page.popupWay = -1
        Text {
            x: 20; y: 10
            text: page.wayTitle(delayPopup.way) + " Delay"
            color: "white"
            font.pixelSize: 20
        }
        Delay {
            y: 40
            channelBackend: page.zone ? { delayValueDriver: page.zone["xover" + delayPopup.way + "DelayValueDriver"] } : null
            delayUnitsDriver: page.manager ? page.manager.delaySettingsUnitXOverDriver : null
            delayTemperatureDriver: page.manager ? page.manager.delaySettingsTemperatureDriver : null
        }
        BrindletButton {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 10
            width: 90; height: 35
            text: "Close"
            onClicked: delayPopup.close()
        }
    }
}
