import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

// The zone configuration dialog: a configuration is sent only when its zones and crossover
// ways fit in the unit's mixes, the right zone of a stereo pair takes its left zone's ways, an
// unchanged configuration sends nothing, and the dialog closes on the unit's report.
Item {
    id: root
    width: 1000
    height: 700

    QtObject {
        id: manager
        property int unitNumberOfMixes: 16
        property int numberOfZones: 4
        property var stereo: [false, false, false, false, false, false, false, false]
        property var ways: [2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]
        property var sent: []
        signal numberOfSpareChannelsChanged()
        signal forceCloseAllPopups()
        function zonesStereoConfig() { return stereo }
        function zonesXOverConfig() { return ways }
        function setZonesConfig(zones, stereoFlags, wayList) {
            sent.push({ zones: zones, stereo: stereoFlags.slice(), ways: wayList.slice() })
        }
    }

    ZonesConfig { id: dialog; manager: manager; width: 900 }

    TestCase {
        name: "ZonesConfig"
        when: windowShown

        function init() {
            manager.sent = []
            manager.numberOfZones = 4
            manager.stereo = [false, false, false, false, false, false, false, false]
            manager.ways = [2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]
            dialog.showZoneConfigPopup()
            tryCompare(dialog, "opened", true)
            waitForRendering(dialog.contentItem)
        }
        function cleanup() {
            dialog.close()
            tryCompare(dialog, "visible", false)
        }

        function fill(n, v) { var a = []; for (var i = 0; i < n; ++i) a.push(v); return a }
        function waysOf(first) { var a = first.slice(); while (a.length < 16) a.push(0); return a }

        function test_fit_rule_data() {
            return [
                { tag: "14 zones, two 2-way crossovers: 18 of 16", zones: 14, stereo: fill(8, false), ways: waysOf([2, 2]), used: 18, fits: false },
                { tag: "14 zones, one 2-way crossover: 16 of 16", zones: 14, stereo: fill(8, false), ways: waysOf([2]), used: 16, fits: true },
                { tag: "ways beyond the zone count carry no weight", zones: 2, stereo: fill(8, false), ways: waysOf([0, 0, 4, 4]), used: 2, fits: true },
                { tag: "right zone of a pair counts its left zone's 3 ways", zones: 2, stereo: [true, false, false, false, false, false, false, false], ways: waysOf([3, 0]), used: 8, fits: true },
                { tag: "four 4-way zones: 20 of 16", zones: 4, stereo: fill(8, false), ways: waysOf([4, 4, 4, 4]), used: 20, fits: false },
                { tag: "all 16 zones without crossovers", zones: 16, stereo: fill(8, false), ways: waysOf([]), used: 16, fits: true },
                { tag: "12 zones, a 2-way pair and a 4-way zone: 20 of 16", zones: 12, stereo: [true, false, false, false, false, false, false, false], ways: waysOf([2, 0, 4]), used: 20, fits: false },
            ]
        }
        function test_fit_rule(data) {
            dialog.zones = data.zones
            dialog.stereo = data.stereo
            dialog.ways = data.ways
            compare(dialog.channelsUsed, data.used)
            compare(dialog.fits, data.fits)
            // The spare count, in red when the configuration does not fit.
            var spare = findChild(dialog.contentItem, "spareChannelsText")
            compare(spare.text, "Unused processing outputs available:  " + (16 - data.used))
            compare(Qt.colorEqual(spare.color, "#ff5050"), !data.fits)
            var ok = findChild(dialog.contentItem, "okButton")
            compare(ok.enabled, data.fits)
            compare(dialog.apply(), data.fits)
            compare(manager.sent.length, data.fits ? 1 : 0)
            if (data.fits) {
                compare(manager.sent[0].zones, data.zones)
                // What is sent: the right zone of each pair with its left zone's ways.
                compare(manager.sent[0].ways, dialog.effectiveWays(data.stereo, data.ways))
                verify(dialog.opened)   // waits for the unit's report
                manager.numberOfSpareChannelsChanged()
                tryCompare(dialog, "visible", false)
            }
        }

        function test_edit_by_clicks_then_report_closes() {
            compare(dialog.zones, 4)
            mouseClick(findChild(dialog.contentItem, "zonesUpButton"))
            compare(dialog.zones, 5)
            waitForRendering(dialog.contentItem)   // the zone cells are laid out
            // Zones 1 and 2 (index 0, 1) as a pair; the right zone offers no ways of its own.
            mouseClick(findChild(dialog.contentItem, "stereoToggle_0"))
            compare(dialog.stereo[0], true)
            mouseClick(findChild(dialog.contentItem, "ways_0_3"))
            dialog.setWays(1, 4)
            compare(dialog.ways[1], 0)
            compare(dialog.channelsUsed, 5 + 3 + 3)
            mouseClick(findChild(dialog.contentItem, "okButton"))
            compare(manager.sent.length, 1)
            compare(manager.sent[0].zones, 5)
            compare(manager.sent[0].stereo[0], true)
            compare(manager.sent[0].ways.slice(0, 3), [3, 3, 0])
            verify(dialog.applying)
            manager.numberOfSpareChannelsChanged()
            tryCompare(dialog, "visible", false)
        }

        function test_unchanged_configuration_sends_nothing() {
            verify(dialog.fits)
            verify(dialog.apply())
            compare(manager.sent.length, 0)
            tryCompare(dialog, "visible", false)
        }

        function test_short_lists_from_the_unit_are_filled_in() {
            dialog.close()
            manager.stereo = []
            manager.ways = [4]
            manager.numberOfZones = 40
            dialog.showZoneConfigPopup()
            compare(dialog.stereo.length, 8)
            compare(dialog.ways.length, 16)
            compare(dialog.zones, 16)   // never more zones than mixes
            compare(dialog.channelsUsed, 20)
            verify(!dialog.fits)
        }
    }
}
