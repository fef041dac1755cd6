import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

// The crosspoint strip page over stand-in channels: one strip per routed crosspoint with the
// markers over a zone's crosspoints from zones, the text while nothing is routed, scrolling a
// row that does not fit, the recycled strip views, the jumps a header click asks for, and the
// routing button opening the channel's picker.
Item {
    id: root
    width: 900; height: 500

    QtObject {
        id: systemManager
        property int numberOfZones: 16
        function colourForIndex(i) { return "#336699" }
        function contrastColourForIndex(i) { return "white" }
    }

    Component {
        id: inputCross
        QtObject {
            property int inputNumber: 0
            property int zoneNumber: 0
            readonly property int channelNumber: inputNumber
            readonly property bool isZoneInputCross: true
            readonly property bool isZoneZoneCross: false
            property string name: "In " + (inputNumber + 1)
            property string zoneName: "Zone " + (zoneNumber + 1)
            property int colourIndex: 1
            property int zoneColourIndex: 2
            property string groupGainSummary: "Control Groups Assigned to XPoint:  G1: MUTED"
            property var faderDriver: null
            property var muteSwitchDriver: null
        }
    }
    Component {
        id: zoneCross
        QtObject {
            property int zoneFromNumber: 0
            readonly property int channelNumber: zoneFromNumber
            readonly property bool isZoneInputCross: false
            readonly property bool isZoneZoneCross: true
            property string name: "Zone " + (zoneFromNumber + 1)
            property int colourIndex: 3
            property var faderDriver: null
            property var muteSwitchDriver: null
        }
    }
    Component {
        id: channel
        QtObject {
            property bool isZoneChannel: false
            property var activeCrosspoints: []
            property int firstActiveZoneZoneCrosspoint: -1
            property int totalActiveZoneZoneCrosspoints: 0
            property int firstActiveZoneExpanderCrosspoint: -1
            property int totalActiveZoneExpanderCrosspoints: 0
            property int routingPickers: 0
            function createMixRoutingGridSelection() { routingPickers++; return this }
        }
    }
    QtObject {
        id: picker
        property var shown: null
        function openSelection(model) { shown = model }
    }

    CrosspointStrips {
        id: page
        gridSelection: picker
    }
    SignalSpy { id: zoneJumps; target: page; signalName: "jumpToZoneStrip" }
    SignalSpy { id: inputJumps; target: page; signalName: "jumpToInputStrip" }

    TestCase {
        name: "CrosspointStrips"
        when: windowShown

        function inputs(n, zone) {
            var list = []
            for (var i = 0; i < n; ++i)
                list.push(inputCross.createObject(root, { inputNumber: i, zoneNumber: zone === undefined ? 4 : zone }))
            return list
        }
        function zoneChannel(inputCount, zoneCount) {
            var list = inputs(inputCount)
            for (var z = 0; z < zoneCount; ++z)
                list.push(zoneCross.createObject(root, { zoneFromNumber: 8 + z }))
            return channel.createObject(root, { isZoneChannel: true, activeCrosspoints: list,
                                                firstActiveZoneZoneCrosspoint: zoneCount > 0 ? inputCount : -1,
                                                totalActiveZoneZoneCrosspoints: zoneCount })
        }
        function view(k) { return findChild(page, "crosspointStrip" + k) }
        function shownViews() {
            var n = 0
            for (var k = 0; k < 10; ++k)
                if (view(k).visible)
                    ++n
            return n
        }
        function init() { zoneJumps.clear(); inputJumps.clear(); picker.shown = null }

        function test_aZoneShowsAStripPerCrosspointWithTheZonesMarker() {
            page.channelBackend = zoneChannel(3, 2)
            compare(shownViews(), 5)
            var row = findChild(page, "crosspointRow")
            compare(row.width, 5 * 85)
            compare(row.x, (800 - 5 * 85) / 2)
            compare(findChild(page, "crosspointScrollBar").visible, false)
            var marker = findChild(page, "zoneCrosspointMarker")
            verify(marker.visible)
            compare(marker.x, 3 * 85 - 4)
            compare(marker.width, 2 * 85 + 3)
            compare(findChild(page, "noChannelsAssignedText").visible, false)
            compare(findChild(page, "zoneCrosspointMarkerLabel").text, "ZONES")
            verify(!findChild(page, "expanderCrosspointMarker").visible)
        }

        function test_nothingRoutedShowsTheText() {
            page.channelBackend = zoneChannel(0, 0)
            verify(findChild(page, "noChannelsAssignedText").visible)
            compare(findChild(page, "noChannelsAssignedText").text, "No Channels Assigned")
            verify(!findChild(page, "crosspointRow").visible)
            verify(findChild(page, "editRoutingButton").visible)
        }

        function test_twelveStripsScrollAndTheViewsAreRecycled() {
            page.channelBackend = channel.createObject(root, { activeCrosspoints: inputs(12) })
            var bar = findChild(page, "crosspointScrollBar")
            verify(bar.visible)
            compare(findChild(page, "crosspointRow").width, 700)
            compare(page.scrolled, 0)
            compare(view(0).entry, 0)
            bar.clickedRight()
            compare(page.scrolled, 85)   // the second strip at the left edge
            compare(page.leftmost, 1)
            compare(view(0).entry, 10)   // reused past the right edge
            compare(view(1).entry, 1)
            compare(view(0).x, 10 * 85 - 85)
            for (var s = 0; s < 5; ++s)
                bar.clickedRight()
            compare(page.scrolled, 12 * 85 - 700)   // stays at the right end
            // The strip before the one at the left edge comes to the edge.
            compare(page.leftmost, 3)
            bar.clickedLeft()
            compare(page.leftmost, 2)
            compare(page.scrolled, 2 * 85)
            // A new channel starts at the left end.
            page.channelBackend = channel.createObject(root, { activeCrosspoints: inputs(12) })
            compare(page.scrolled, 0)
        }

        function test_headerClicksAskForTheStripOfTheOtherEnd() {
            page.channelBackend = zoneChannel(1, 1)
            page.headerClicked(page.crosspoints[1])
            compare(zoneJumps.count, 1)
            compare(zoneJumps.signalArguments[0][0], 8)
            compare(zoneJumps.signalArguments[0][1], 3)
            page.headerClicked(page.crosspoints[0])
            compare(inputJumps.count, 1)
            compare(inputJumps.signalArguments[0][0], 0)
            compare(inputJumps.signalArguments[0][1], 10)
            // On an input's page an input crosspoint leads to its zone.
            page.channelBackend = channel.createObject(root, { activeCrosspoints: inputs(1, 6) })
            page.headerClicked(page.crosspoints[0])
            compare(zoneJumps.count, 2)
            compare(zoneJumps.signalArguments[1][0], 6)
        }

        function test_hoveringAnInputCrosspointShowsItsGroupsUntilTheChannelChanges() {
            page.channelBackend = zoneChannel(1, 1)
            var summary = findChild(page, "crosspointGroupSummary")
            compare(summary.text, "")
            mouseMove(view(1), 40, 200)   // a zone crosspoint: nothing to name
            compare(summary.text, "")
            mouseMove(view(0), 40, 200)
            compare(summary.text, "Control Groups Assigned to XPoint:  G1: MUTED")
            compare(summary.font.pixelSize, 14)
            page.channelBackend = zoneChannel(2, 0)
            compare(summary.text, "")
            mouseMove(root, 880, 480)
        }

        function test_editRoutingOpensTheChannelsPicker() {
            var backend = channel.createObject(root, { activeCrosspoints: inputs(2) })
            page.channelBackend = backend
            var button = findChild(page, "editRoutingButton")
            compare(button.width, 150)
            compare(button.height, 35)
            mouseClick(button, button.width / 2, button.height / 2)
            compare(backend.routingPickers, 1)
            compare(picker.shown, backend)
        }
    }
}
