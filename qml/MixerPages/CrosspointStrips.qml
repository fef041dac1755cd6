// The crosspoint strips of the selected zone or input: a row of fader strips, one per routed
// crosspoint, with markers over a zone's crosspoints from zones and from expander returns, a
// scroll bar when they do not all fit, and the button that opens the channel's mix routing.
// Ten strip views are recycled however many crosspoints there are: view k shows the first
// entry at or after the left edge that is k modulo ten.
import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0

Item {
    id: page
    objectName: "crosspointStrips"
    width: 800
    height: 440

    // The zone or input backend whose routed crosspoints are shown.
    property var channelBackend: null
    // The picker popup (GridSelectionTabs) that the routing button opens.
    property var gridSelection: null

    // Asked of the page that holds this one.
    signal jumpToZoneStrip(int whichZone, int whichTab)
    signal jumpToInputStrip(int whichInput, int whichTab)

    readonly property var crosspoints: channelBackend && channelBackend.activeCrosspoints ? channelBackend.activeCrosspoints : []
    readonly property int count: crosspoints.length
    readonly property bool zonePage: !!channelBackend && !!channelBackend.isZoneChannel
    readonly property int stripWidth: 85
    // The height of the strips shown (their own).
    readonly property real stripHeight: views.count > 0 && views.itemAt(0) ? views.itemAt(0).strip.height : 360
    readonly property int viewCount: 10
    readonly property int rowMaximumWidth: 700
    readonly property int rowWidth: count * stripWidth
    readonly property bool fits: rowWidth <= rowMaximumWidth
    readonly property real maxScroll: Math.max(0, rowWidth - rowMaximumWidth)
    // How far the row is scrolled, 0 at the left end.
    property real scrolled: 0
    readonly property int leftmost: Math.floor(scrolled / stripWidth)
    property var hoveredCrosspoint: null
    property var hoveredView: null
    property bool fittedBefore: true

    function clampScroll(v) { return Math.max(0, Math.min(maxScroll, v)) }
    function scrollTo(v) { scrolled = clampScroll(v) }
    // The list entry view k shows.
    function entryFor(k) {
        if (leftmost <= k)
            return k
        return k + viewCount * Math.ceil((leftmost - k) / viewCount)
    }
    function stepLeft() { scrollTo((leftmost - 1) * stripWidth) }
    function stepRight() { scrollTo((leftmost + 1) * stripWidth) }
    function closeStripPopups() {
        for (var k = 0; k < views.count; ++k) {
            var v = views.itemAt(k)
            if (v)
                v.strip.requestClosePopup()
        }
    }
    function headerClicked(crosspoint) {
        if (!crosspoint)
            return
        if (crosspoint.isZoneZoneCross)
            jumpToZoneStrip(crosspoint.zoneFromNumber, 3)
        else if (crosspoint.isZoneInputCross && zonePage)
            jumpToInputStrip(crosspoint.inputNumber, 10)
        else if (crosspoint.isZoneInputCross)
            jumpToZoneStrip(crosspoint.zoneNumber, 3)
    }
    function openRouting() {
        if (!channelBackend || !gridSelection || typeof channelBackend.createMixRoutingGridSelection !== "function")
            return
        gridSelection.openSelection(channelBackend.createMixRoutingGridSelection())
    }

    onChannelBackendChanged: {
        scrolled = 0
        hoveredCrosspoint = null
        hoveredView = null
        fittedBefore = fits
    }
    onRowWidthChanged: {
        if (fits)
            scrolled = 0
        else if (fittedBefore)
            scrolled = 0
        else
            scrolled = clampScroll(scrolled)
        fittedBefore = fits
    }
    onScrolledChanged: if (scrollBar.value !== scrolled) scrollBar.value = scrolled

    Item {
        id: row
        objectName: "crosspointRow"
        width: page.fits ? page.rowWidth : page.rowMaximumWidth
        // The markers' line over strips of at most 360 px.
        height: 12 + Math.min(360, page.stripHeight)
        x: (page.width - width) / 2
        y: 0
        clip: true
        visible: page.count > 0

        // Dragging the row (where no control takes the press) and the wheel.
        MouseArea {
            id: dragArea
            anchors.fill: parent
            property real startX: 0
            property real startScroll: 0
            property bool dragging: false
            onPressed: { startX = mouse.x; startScroll = page.scrolled; dragging = false }
            onPositionChanged: {
                var dx = mouse.x - startX
                if (!dragging && Math.abs(dx) > 15)
                    dragging = true
                if (dragging)
                    page.scrollTo(startScroll - dx)
            }
            onReleased: dragging = false
            onWheel: {
                var d = wheel.angleDelta.y !== 0 ? wheel.angleDelta.y : wheel.angleDelta.x
                if (d !== 0)
                    page.scrollTo(page.scrolled + (d > 0 ? -100 : 100))
            }
        }

        // Markers over the crosspoints from zones and from expander returns.
        Repeater {
            model: page.zonePage ? [
                { name: "zoneCrosspointMarker", first: page.channelBackend.firstActiveZoneZoneCrosspoint,
                  total: page.channelBackend.totalActiveZoneZoneCrosspoints },
                { name: "expanderCrosspointMarker", first: page.channelBackend.firstActiveZoneExpanderCrosspoint,
                  total: page.channelBackend.totalActiveZoneExpanderCrosspoints } ] : []
            Item {
                objectName: modelData.name
                visible: modelData.first >= 0 && modelData.total > 0
                x: modelData.first * page.stripWidth - 4 - page.scrolled
                y: 0
                width: modelData.total * page.stripWidth + 3
                height: 12
                Rectangle { y: 5; width: parent.width; height: 2; color: "white" }
                Rectangle { width: 2; height: parent.height; color: "white" }
                Rectangle { x: parent.width - 2; width: 2; height: parent.height; color: "white" }
                Rectangle {
                    anchors.centerIn: parent
                    width: label.implicitWidth + 8
                    height: parent.height
                    color: "white"
                    Text {
                        id: label
                        objectName: modelData.name + "Label"
                        anchors.centerIn: parent
                        text: index === 1 ? "AEC SR" : (modelData.total === 1 ? "ZONE" : "ZONES")
                        color: "black"
                        font.pixelSize: 11
                    }
                }
            }
        }

        Repeater {
            id: views
            model: page.viewCount
            Item {
                id: view
                objectName: "crosspointStrip" + index
                readonly property int entry: page.entryFor(index)
                readonly property var crosspoint: entry < page.count ? page.crosspoints[entry] : null
                property alias strip: strip
                x: entry * page.stripWidth - page.scrolled
                y: 12
                width: page.stripWidth
                height: strip.height
                visible: crosspoint !== null
                onEntryChanged: if (page.hoveredView === view) { page.hoveredView = null; page.hoveredCrosspoint = null }

                ChannelStrip {
                    id: strip
                    anchors.horizontalCenter: parent.horizontalCenter
                    channel: view.crosspoint
                    showMeters: page.zonePage
                    showInputIfCross: page.zonePage
                    onClickedOnHeader: page.headerClicked(view.crosspoint)
                }
                // Hovering an input crosspoint names the groups acting on it.
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.NoButton
                    onContainsMouseChanged: {
                        if (containsMouse && view.crosspoint && view.crosspoint.isZoneInputCross) {
                            page.hoveredView = view
                            page.hoveredCrosspoint = view.crosspoint
                        }
                    }
                }
            }
        }
    }

    BrindletHorizontalScrollBar {
        id: scrollBar
        objectName: "crosspointScrollBar"
        visible: page.count > 0 && !page.fits
        // Beside the routing button, on the line under the row.
        x: row.x
        y: row.y + row.height
        width: row.width - editRouting.width - 10
        height: 40
        from: 0
        to: page.maxScroll
        onMoved: { page.scrolled = page.clampScroll(value); page.closeStripPopups() }
        onClickedLeft: page.stepLeft()
        onClickedRight: page.stepRight()
    }

    BrindletButton {
        id: editRouting
        objectName: "editRoutingButton"
        text: "Edit routing"
        width: 150
        height: 35
        x: scrollBar.visible ? row.x + row.width - width : (page.width - width) / 2
        y: row.y + row.height + (40 - height) / 2
        enabled: !!page.channelBackend
        onClicked: page.openRouting()
    }

    Text {
        id: summary
        objectName: "crosspointGroupSummary"
        width: page.width
        height: 30
        y: page.height - height
        text: page.hoveredCrosspoint ? page.hoveredCrosspoint.groupGainSummary : ""
        color: BrindletEnums.plainBright
        font.pixelSize: 14
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    Text {
        objectName: "noChannelsAssignedText"
        anchors.fill: parent
        visible: page.count === 0
        text: "No Channels Assigned"
        color: "grey"
        font.pixelSize: 50
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
