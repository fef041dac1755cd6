import QtQuick 2.15
import QtTest 1.15
import Brindlet 1.0
import "qrc:/"
import "qrc:/qml" as Pages

// The zone configuration popup over a stand-in system manager, driven with the mouse: the
// spare count and when OK is offered, the number of zones chosen in the real picker popup and
// what it shows and hides, the right half of a stereo pair following its left half, what is
// sent (nothing when unchanged) and when the popup closes, and a layout that fits at the
// largest unit.
Item {
    id: root
    width: 1024
    height: 768

    GridSelectionBuilder { id: builder }

    SystemManagerStandIn {
        id: systemManager
        property int unitNumberOfMixes: 16
        property var stereo: []
        property var ways: []
        signal numberOfSpareChannelsChanged()
        function zonesStereoConfig() { return stereo }
        function zonesXOverConfig() { return ways }
        function setZonesConfig(zones, stereoFlags, wayList) {
            record(["setZonesConfig", zones, stereoFlags.slice(), wayList.slice()])
        }
        // The system's numbered picker: one grid of the numbers from min to max.
        function createGenericNumberedGridSelection(result, title, gridID, min, max, columns, current, evenOnly,
                                                    minWidth) {
            record(["createGenericNumberedGridSelection", title, gridID, min, max, columns, current, evenOnly, minWidth])
            var dialog = builder.create(gridID, GridSelectionTabsBackend.SINGLE_SELECTION, title, result, 0, "",
                                        false, -1, -1, minWidth, 100)
            var grid = dialog.AddGrid("", columns, 60, 35, "", true)
            for (var v = min; v <= max; v += evenOnly ? 2 : 1)
                grid.AddItem(String(v), false, true, v === current, v, v, true)
            return dialog
        }
    }

    ZonesConfig { id: dialog; manager: systemManager; gridSelectionPopup: picker }
    Pages.GridSelectionTabs { id: picker; parent: root; anchors.centerIn: parent }

    TestCase {
        name: "ZonesConfig"
        when: windowShown

        function fill(n, v) { var a = []; for (var i = 0; i < n; ++i) a.push(v); return a }
        function padded(first, n, v) { var a = first.slice(); while (a.length < n) a.push(v); return a }

        // Opens the popup on a unit holding that configuration.
        function openOn(mixes, zones, stereoPairs, ways) {
            dialog.close()
            systemManager.unitNumberOfMixes = mixes
            systemManager.numberOfZones = zones
            systemManager.stereo = padded(stereoPairs, mixes / 2, false)
            systemManager.ways = padded(ways, mixes, 0)
            systemManager.calls = []
            dialog.showZoneConfigPopup()
            tryCompare(dialog, "opened", true)
            waitForRendering(dialog.contentItem)
        }
        function init() { openOn(16, 4, [], [2]) }
        function cleanup() {
            picker.closeAll()
            dialog.close()
            dialog.width = 960
            tryCompare(dialog, "visible", false)
        }

        function item(name) { return findChild(dialog.contentItem, name) }
        function click(it) {
            verify(it, "no item to click")
            verify(it.visible && it.enabled, it.objectName + " is not clickable")
            mouseClick(it, it.width / 2, it.height / 2)
        }
        function showTab(name) {
            click(item(name))
            tryVerify(function() { return item(name === "stereoPairsTab" ? "stereoPairsPage" : "speakerProcessingPage").visible })
        }
        // Opens the zone's combo and clicks the entry with that text.
        function chooseWays(zone, text) {
            var combo = item("waysCombo_" + zone)
            click(combo)
            tryVerify(function() { return combo.popup && combo.popup.opened })
            for (var i = 0, entry; (entry = findChild(combo.popup.contentItem, "comboBoxItem" + i)); ++i) {
                if (entry.children.length > 0 && entry.children[0].text === text) {
                    click(entry)
                    tryVerify(function() { return !combo.popup.opened })
                    return
                }
            }
            fail("zone " + zone + " offers no " + text)
        }
        // Chooses the number of zones in the picker, as a user does.
        function chooseZones(count) {
            click(item("numberOfZonesButton"))
            tryCompare(picker, "opened", true)
            waitForRendering(picker.contentItem)
            var grid = findChild(picker.contentItem, "grid0")
            for (var i = 0; i < 64; ++i) {
                var cell = findChild(grid, "cell" + i)
                if (cell && cell.item && cell.item.text === String(count)) {
                    click(cell)
                    tryCompare(picker, "opened", false)
                    return
                }
            }
            fail("the picker offers no " + count)
        }
        function shownToggles() {
            showTab("stereoPairsTab")
            var n = []
            for (var p = 0; p < dialog.mixes / 2; ++p)
                if (item("stereoPair_" + p).visible)
                    n.push(p)
            return n
        }
        function shownWayCells() {
            showTab("speakerProcessingTab")
            var n = []
            for (var z = 0; z < dialog.mixes; ++z)
                if (item("waysCell_" + z).visible)
                    n.push(z)
            return n
        }
        function range(from, to) { var a = []; for (var i = from; i < to; ++i) a.push(i); return a }
        function sent() { return systemManager.callsOf("setZonesConfig") }

        // The unit's configuration as the popup counts it; OK is offered while nothing is short.
        function test_spare_count_data() {
            return [
                { tag: "12 zones, a 4-way zone and a 2-way pair need 20 of 16", zones: 12,
                  stereo: [true], ways: [2, 0, 4], spare: -4 },
                { tag: "14 zones and one 2-way zone use all 16", zones: 14, stereo: [], ways: [2], spare: 0 },
                { tag: "14 zones and two 2-way zones need 18", zones: 14, stereo: [], ways: [2, 2], spare: -2 },
                { tag: "ways of zones beyond the number are not counted", zones: 2, stereo: [], ways: [0, 0, 4, 4],
                  spare: 14 },
                { tag: "a right half counts its left half's 3 ways", zones: 2, stereo: [true], ways: [3, 0],
                  spare: 8 },
                { tag: "all 16 zones without crossovers", zones: 16, stereo: [], ways: [], spare: 0 },
            ]
        }
        function test_spare_count(data) {
            openOn(16, data.zones, data.stereo, data.ways)
            var spare = item("spareChannelsText")
            compare(spare.text, String(data.spare))
            compare(item("spareChannelsLabel").text, "Unused processing outputs available:  ")
            compare(Qt.colorEqual(spare.color, "red"), data.spare < 0)
            var ok = item("zonesOkButton")
            compare(ok.enabled, data.spare >= 0)
            if (data.spare < 0) {
                mouseClick(ok, ok.width / 2, ok.height / 2)
                compare(sent().length, 0)
                verify(dialog.opened)
            }
        }

        // The picker's size follows the unit; the chosen number becomes the working number at
        // once, with every pair toggle and way combo it brings.
        function test_number_of_zones_from_the_picker_data() {
            return [
                { tag: "ZRX-16", mixes: 16, minimum: 8, rows: 4, cells: 5 },
                { tag: "ZRX-32", mixes: 32, minimum: 10, rows: 4, cells: 12 },
                { tag: "ZRX-64", mixes: 64, minimum: 12, rows: 8, cells: 27 },
            ]
        }
        function test_number_of_zones_from_the_picker(data) {
            openOn(data.mixes, data.minimum, [], [])
            compare(shownToggles(), range(0, data.minimum / 2))
            chooseZones(data.mixes)
            compare(systemManager.callsOf("createGenericNumberedGridSelection"),
                    [["createGenericNumberedGridSelection", "Select number of zones", 0, data.minimum, data.mixes,
                      data.rows, data.minimum, true, 300]])
            compare(dialog.numberOfZones, data.mixes)
            compare(item("numberOfZonesButton").text, String(data.mixes))
            compare(shownToggles(), range(0, data.mixes / 2))
            compare(shownWayCells(), range(0, data.mixes))
            compare(item("spareChannelsText").text, "0")
            click(item("zonesOkButton"))
            compare(sent().length, 1)
            compare(sent()[0][1], data.mixes)
            tryCompare(dialog, "visible", false)
        }

        // Lowering the number hides the toggles and combos of the zones dropped and drops
        // their ways; raising it again shows them without ways.
        function test_lowering_drops_the_ways_of_the_zones_gone() {
            openOn(16, 16, [false, false, true], [0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 2])
            compare(item("spareChannelsText").text, "-8")   // 16 zones, 3 + 3 (the pair 5/6), 2
            chooseZones(12)
            compare(shownToggles(), range(0, 6))
            compare(shownWayCells(), [0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11])
            compare(item("spareChannelsText").text, "-2")
            chooseZones(8)
            compare(item("spareChannelsText").text, "2")
            chooseZones(16)
            compare(item("waysCombo_12").button.text, "0")
            compare(item("waysCombo_4").button.text, "3")
            compare(item("spareChannelsText").text, "-6")
        }

        // A right half has neither label nor combo, takes its left half's ways in the count
        // and in what is sent, and keeps them when the pair is split again.
        function test_right_half_follows_left_half() {
            openOn(16, 8, [], [])
            showTab("speakerProcessingTab")
            chooseWays(2, "3")
            compare(item("spareChannelsText").text, "5")
            var label = item("waysLabel_2")
            compare(label.text, "3:")
            verify(Qt.colorEqual(label.color, "yellow"))
            verify(Qt.colorEqual(item("waysCell_2").border.color, "yellow"))
            verify(!Qt.colorEqual(item("waysLabel_3").color, "yellow"))

            showTab("stereoPairsTab")
            compare(item("stereoPair_1").text, "3/4")
            click(item("stereoPair_1"))
            verify(item("stereoPair_1").value)
            compare(item("spareChannelsText").text, "2")
            showTab("speakerProcessingTab")
            compare(label.text, "3/4:")
            verify(!item("waysCell_3").visible)
            chooseWays(2, "2")
            compare(item("spareChannelsText").text, "4")

            click(item("zonesOkButton"))
            compare(sent().length, 1)
            compare(sent()[0][1], 8)
            compare(sent()[0][2], padded([false, true], 8, false))
            compare(sent()[0][3], padded([0, 0, 2, 2], 16, 0))
            tryCompare(dialog, "visible", false)

            openOn(16, 8, [false, true], [0, 0, 2, 0])
            compare(dialog.xoverSettings.slice(0, 4), [0, 0, 2, 2])   // the unit's right half follows too
            showTab("stereoPairsTab")
            click(item("stereoPair_1"))
            showTab("speakerProcessingTab")
            verify(item("waysCell_3").visible)
            compare(item("waysCombo_3").button.text, "2")
            compare(item("waysLabel_2").text, "3:")
        }

        function test_unchanged_configuration_sends_nothing() {
            click(item("zonesOkButton"))
            compare(sent().length, 0)
            tryCompare(dialog, "visible", false)
        }

        function test_cancel_sends_nothing() {
            showTab("speakerProcessingTab")
            chooseWays(1, "4")
            click(item("zonesCancelButton"))
            compare(sent().length, 0)
            tryCompare(dialog, "visible", false)
        }

        function test_the_units_report_closes_the_popup() {
            systemManager.numberOfSpareChannelsChanged()
            tryCompare(dialog, "visible", false)
        }

        function test_short_lists_from_the_unit_are_filled_in() {
            dialog.close()
            systemManager.stereo = []
            systemManager.ways = [4]
            systemManager.numberOfZones = 40
            dialog.showZoneConfigPopup()
            compare(dialog.stereoSettings.length, 8)
            compare(dialog.xoverSettings.length, 16)
            compare(dialog.numberOfZones, 16)   // never more zones than mixes
            compare(item("spareChannelsText").text, "-4")
            verify(!item("zonesOkButton").enabled)
        }

        // Everything shown lies inside the popup and nothing overlaps, at the popup's own
        // width and at the narrower one the unit page gives it.
        function test_layout_fits_the_largest_unit_data() {
            return [ { tag: "960 wide", width: 960 }, { tag: "900 wide", width: 900 } ]
        }
        function test_layout_fits_the_largest_unit(data) {
            dialog.width = data.width
            openOn(64, 64, padded([true, false, true], 32, false), [4, 0, 0, 2])
            var content = dialog.contentItem
            function inside(it) {
                var r = it.mapToItem(content, 0, 0)
                return r.x >= 0 && r.y >= 0 && r.x + it.width <= content.width + 0.5
                        && r.y + it.height <= content.height + 0.5
            }
            function apart(a, b) {
                var p = a.mapToItem(content, 0, 0), q = b.mapToItem(content, 0, 0)
                return p.x + a.width <= q.x || q.x + b.width <= p.x || p.y + a.height <= q.y || q.y + b.height <= p.y
            }
            var fixed = ["zonesConfigTitle", "numberOfZonesButton", "spareChannelsText", "zonesConfigTabBar",
                         "zonesOkCancel"]
            for (var f = 0; f < fixed.length; ++f)
                verify(inside(item(fixed[f])), fixed[f] + " is cut")
            verify(apart(item("zonesConfigTabBar"), item("zonesConfigHeader")))
            var pages = [["stereoPairsTab", "stereoPair_", 32], ["speakerProcessingTab", "waysCell_", 64]]
            for (var t = 0; t < pages.length; ++t) {
                showTab(pages[t][0])
                var shown = []
                for (var i = 0; i < pages[t][2]; ++i) {
                    var it = item(pages[t][1] + i)
                    if (it.visible)
                        shown.push(it)
                }
                verify(shown.length > 0)
                for (var a = 0; a < shown.length; ++a) {
                    verify(inside(shown[a]), shown[a].objectName + " is cut")
                    verify(apart(shown[a], item("zonesOkCancel")), shown[a].objectName + " is under OK")
                    for (var b = a + 1; b < shown.length; ++b)
                        verify(apart(shown[a], shown[b]), shown[a].objectName + " overlaps " + shown[b].objectName)
                }
            }
            verify(apart(item("waysCaption"), item("waysCell_0")))
        }
    }
}
