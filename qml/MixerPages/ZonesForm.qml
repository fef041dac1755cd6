// The Zones tab of the Channels page: every configured zone of the unit as one strip (right
// halves of stereo pairs left out) under a row of box titles, with a scroll bar and up and down
// buttons. Clicking a box of a linked zone selects that zone and tab and shows the selected-zone
// form in place of the list; the titles then switch tabs, and the selected tab's title, the back
// button or Escape return to the list where it was. Hovering a box sends its point to the
// unit's monitor. The selected zone's pickers open in the form's own picker popup.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import BrindletComponents 1.0
import "qrc:/qml"
import "ZoneStripTables.js" as Tables

FocusScope {
    id: zonesForm
    // The library popup of the Channels page, for a zone and an entry type.
    signal libraryRequested(int zone, var entryType)
    objectName: "zonesForm"

    // The picker the selected zone's tabs open: the form's own unless a host gives one.
    property var gridSelectionPopup: zonePicker

    readonly property var sm: typeof systemManager !== "undefined" ? systemManager : null
    readonly property var zones: sm ? sm.zoneChannelBackendsNoRHS : []
    readonly property int titleHeight: 40
    readonly property real stripX: 6
    readonly property real scrollBarWidth: 34
    readonly property real stripWidth: width - stripX - scrollBarWidth - 12
    readonly property int pitch: Tables.STRIP_PITCH

    // The selection: the list entry and the tab (-1: nothing selected).
    property int selectedEntry: -1
    property int selectedTab: 0
    readonly property var selectedZone: selectedEntry >= 0 && selectedEntry < zones.length ? zones[selectedEntry] : null
    // The list's top entry before the selection, restored when leaving it.
    property int rememberedTop: 0
    // The hovered strip entry and box (-1 none).
    property int hoverEntry: -1
    property int hoverBox: -1

    readonly property int visibleRows: Math.max(1, Math.floor(list.height / pitch))
    readonly property int maxTop: Math.max(0, zones.length - visibleRows)

    function contextualHelpString() {
        return selectedZone ? selectedForm.contextualHelpString() : "Channels.htm#Channels.Zones"
    }

    // ---- selection

    function selectEntry(entry, tab) {
        if (entry < 0 || entry >= zones.length || tab < 0 || tab >= Tables.BOXES)
            return false
        var zone = zones[entry]
        if (!zone || !zone.channelConnectionCompleted)
            return false
        if (selectedEntry < 0)
            rememberedTop = list.topEntry()
        selectedEntry = entry
        selectedTab = tab
        list.scrollToEntry(entry)
        zone.becameVisible(true)
        restoreMonitor()
        zonesForm.forceActiveFocus()
        return true
    }

    function leaveSelection() {
        clearHover()
        var top = rememberedTop
        selectedEntry = -1
        list.scrollToEntry(top)
        restoreMonitor()
    }

    function dropSelection() {
        clearHover()
        selectedEntry = -1
        rememberedTop = 0
        list.scrollToEntry(0)
        restoreMonitor()
    }

    // Other pages jump to a zone: select its list entry with that tab.
    function goToZoneStrip(zone, tab) {
        for (var k = 0; k < zones.length; ++k)
            if (zones[k] && zones[k].channelNumber === zone)
                return selectEntry(k, tab)
        return false
    }

    function titleClicked(tab) {
        if (!selectedZone)
            return
        if (tab === selectedTab)
            leaveSelection()
        else
            selectedTab = tab
        restoreMonitor()
    }

    function step(delta) {
        if (selectedZone) {
            var next = selectedEntry + delta
            if (next >= 0 && next < zones.length)
                selectEntry(next, selectedTab)
        } else {
            list.scrollToEntry(list.topEntry() + delta)
        }
    }

    // ---- monitoring

    function restoreMonitor() {
        if (!sm)
            return
        if (selectedZone)
            sm.monitorZonePoint(selectedZone.channelNumber, Tables.monitorPoints[selectedTab])
        else
            sm.monitorClear()
    }

    function hover(entry, box) {
        if (entry === hoverEntry && box === hoverBox)
            return
        var zone = entry >= 0 && entry < zones.length ? zones[entry] : null
        if (!zone || !zone.channelConnectionCompleted || box < 0) {
            clearHover()
            return
        }
        hoverEntry = entry
        hoverBox = box
        if (sm)
            sm.monitorZonePoint(zone.channelNumber, Tables.monitorPoints[box])
    }

    function clearHover() {
        if (hoverEntry < 0 && hoverBox < 0)
            return
        hoverEntry = -1
        hoverBox = -1
        restoreMonitor()
    }

    Keys.onEscapePressed: if (selectedZone) leaveSelection()
    onVisibleChanged: if (visible) restoreMonitor()

    Connections {
        target: zonesForm.sm
        ignoreUnknownSignals: true
        function onConnectionStatusChanged() { zonesForm.dropSelection() }
        function onZoneStereosChanged() { zonesForm.dropSelection() }
        function onNumberOfZonesChanged() { zonesForm.dropSelection() }
    }
    Connections {
        target: zonesForm.selectedZone
        ignoreUnknownSignals: true
        function onIsStereoRHSChanged() { if (zonesForm.selectedZone && zonesForm.selectedZone.isStereoRHS) zonesForm.leaveSelection() }
    }

    // ---- title row

    Item {
        id: titles
        objectName: "zonesTitleRow"
        x: zonesForm.stripX
        width: zonesForm.stripWidth
        height: zonesForm.titleHeight

        Repeater {
            model: Tables.BOXES
            Rectangle {
                objectName: "zoneTitle" + index
                x: Tables.boxX(index, titles.width)
                width: Tables.widths[index]
                height: titles.height
                color: zonesForm.selectedZone && zonesForm.selectedTab === index ? BrindletEnums.tintDark : "transparent"
                radius: 3
                visible: !(index === 0 && zonesForm.selectedZone)
                Text {
                    anchors.fill: parent
                    anchors.margins: 1
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: Tables.titles[index]
                    color: zonesForm.selectedZone && zonesForm.selectedTab === index ? BrindletEnums.tintBright
                                                                                   : BrindletEnums.plainMid
                    font.pixelSize: 12
                    fontSizeMode: Text.Fit
                    minimumPixelSize: 10
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: !!zonesForm.selectedZone
                    hoverEnabled: true
                    onClicked: zonesForm.titleClicked(index)
                    onContainsMouseChanged: {
                        if (!zonesForm.sm || !zonesForm.selectedZone)
                            return
                        if (containsMouse)
                            zonesForm.sm.monitorZonePoint(zonesForm.selectedZone.channelNumber, Tables.monitorPoints[index])
                        else
                            zonesForm.restoreMonitor()
                    }
                }
            }
        }

        // Back to the list (over the name title while a zone is selected).
        BrindletButton {
            id: backButton
            objectName: "zonesBackButton"
            visible: !!zonesForm.selectedZone
            x: 0
            anchors.verticalCenter: parent.verticalCenter
            width: 70
            height: 30
            text: "\u25C0 Back"
            onClicked: zonesForm.leaveSelection()
        }
    }

    // ---- the list

    ListView {
        id: list
        objectName: "zonesList"
        visible: !zonesForm.selectedZone
        x: zonesForm.stripX
        y: zonesForm.titleHeight
        width: zonesForm.stripWidth
        height: zonesForm.height - y
        clip: true
        interactive: false
        spacing: zonesForm.pitch - Tables.STRIP_HEIGHT
        model: zonesForm.zones
        // Enough views for the list's height (and never fewer than 14).
        cacheBuffer: Math.max(14, zonesForm.visibleRows + 2) * zonesForm.pitch
        boundsBehavior: Flickable.StopAtBounds

        function topEntry() { return Math.max(0, Math.min(zonesForm.maxTop, Math.floor(contentY / zonesForm.pitch + 0.5))) }
        function scrollToEntry(entry) {
            contentY = Math.max(0, Math.min(zonesForm.maxTop, entry)) * zonesForm.pitch
        }

        delegate: ZoneStrip {
            objectName: "zoneStrip" + index
            width: list.width
            stripChannel: modelData
            hoveredBox: zonesForm.hoverEntry === index ? zonesForm.hoverBox : -1
        }

    }

    MouseArea {
        id: listMouse
        anchors.fill: list
        enabled: list.visible
        hoverEnabled: true
        property real pressY: 0
        property real pressContentY: 0
        property bool dragging: false

        function entryAt(y) { return Math.floor((y + list.contentY) / zonesForm.pitch) }

        onPressed: {
            pressY = mouse.y
            pressContentY = list.contentY
            dragging = false
        }
        onPositionChanged: {
            if (pressed) {
                if (!dragging && Math.abs(mouse.y - pressY) > 15)
                    dragging = true
                if (dragging) {
                    var top = Math.max(0, Math.min(zonesForm.maxTop * zonesForm.pitch, pressContentY - (mouse.y - pressY)))
                    list.contentY = top
                    zonesForm.clearHover()
                    return
                }
            }
            zonesForm.hover(entryAt(mouse.y), Tables.boxAt(mouse.x, list.width))
        }
        onReleased: {
            if (dragging) {
                list.scrollToEntry(list.topEntry())
                dragging = false
                return
            }
            var entry = entryAt(mouse.y)
            var tab = Tables.boxAt(mouse.x, list.width)
            if (tab >= 0)
                zonesForm.selectEntry(entry, tab)
        }
        onExited: zonesForm.clearHover()
        onWheel: list.scrollToEntry(list.topEntry() + (wheel.angleDelta.y < 0 ? 1 : -1))
    }

    Text {
        objectName: "zonesEmptyText"
        visible: zonesForm.zones.length === 0
        anchors.centerIn: list
        text: "No zones configured"
        color: BrindletEnums.plainDim
        font.pixelSize: 16
    }

    GridSelectionTabs {
        id: zonePicker
        objectName: "zoneGridSelection"
        parent: Overlay.overlay
        Material.theme: Material.Dark
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
    }

    // ---- the selected zone

    SelectedZoneForm {
        id: selectedForm
        visible: !!zonesForm.selectedZone
        x: 0
        y: zonesForm.titleHeight
        width: zonesForm.width - zonesForm.scrollBarWidth - 6
        height: zonesForm.height - y
        stripX: zonesForm.stripX
        stripWidth: zonesForm.stripWidth
        zoneBackend: zonesForm.selectedZone
        selectedTab: zonesForm.selectedTab
        gridSelection: zonesForm.gridSelectionPopup
        onExitRequested: zonesForm.leaveSelection()
        onLibraryRequested: zonesForm.libraryRequested(zone, entryType)
        hoveredBox: zonesForm.hoverEntry === zonesForm.selectedEntry ? zonesForm.hoverBox : -1
        onTabClicked: zonesForm.titleClicked(tab)
    }

    // ---- scrolling

    Item {
        id: scroller
        anchors.right: parent.right
        anchors.rightMargin: 4
        y: zonesForm.titleHeight
        width: zonesForm.scrollBarWidth
        height: zonesForm.height - y

        BrindletButton {
            id: upButton
            objectName: "zonesListUpButton"
            width: parent.width
            height: 34
            text: "\u25B2"
            onClicked: zonesForm.step(-1)
        }
        BrindletScrollBar {
            id: scrollBar
            objectName: "zonesScrollBar"
            anchors.top: upButton.bottom
            anchors.topMargin: 4
            anchors.bottom: downButton.top
            anchors.bottomMargin: 4
            width: parent.width
            from: 0
            to: Math.max(1, zonesForm.selectedZone ? zonesForm.zones.length - 1 : zonesForm.maxTop)
            valueSource: zonesForm.selectedZone ? zonesForm.selectedEntry : list.contentY / zonesForm.pitch
            onMoved: {
                var entry = Math.round(value)
                if (zonesForm.selectedZone)
                    zonesForm.selectEntry(Math.min(entry, zonesForm.zones.length - 1), zonesForm.selectedTab)
                else
                    list.scrollToEntry(entry)
            }
            onClickedAbove: zonesForm.step(-1)
            onClickedBelow: zonesForm.step(1)
        }
        BrindletButton {
            id: downButton
            objectName: "zonesListDownButton"
            anchors.bottom: parent.bottom
            width: parent.width
            height: 34
            text: "\u25BC"
            onClicked: zonesForm.step(1)
        }
    }
}
