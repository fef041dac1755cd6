import QtQuick 2.15
import QtTest 1.15
import TWDrivers 1.0
import "qrc:/qml"
import "qrc:/Gains.js" as Gains
import "qrc:/UtilMethods.js" as UtilMethods

// The small shared pieces: gain constants and conversions, channel lines, the graph scale,
// the histogram grid, the name and colour editor and popup, and the strip box.
Item {
    id: root
    width: 600
    height: 600

    // A channel backend as the mixer pages give it.
    QtObject {
        id: channel
        property string name: "Mic 1"
        property int colourIndex: 2
        property bool isStereoLHS: false
        property int numberOfXOvers: 0
    }
    QtObject {
        id: historyMeter
        property real width: 0
        property real height: 0
        property var path: null
    }

    ChannelLines { id: lines; x: 10; y: 10; width: 50; height: 60; channel: channel }
    Graph { id: graph; x: 100; y: 10; width: 184; height: 120; drawScale: true }
    Histogram { id: histogram; x: 300; y: 10; width: 200; height: 100; backend: historyMeter }
    NameColourEdit { id: editor; x: 10; y: 200; driver: channel }
    StripBox { id: strip; x: 300; y: 200; width: 100; height: 50 }
    QtSignalSlotMeterDriver { id: meterA }
    QtSignalSlotMeterDriver { id: meterB }

    TestCase {
        name: "SharedPieces"
        when: windowShown

        function init() {
            channel.name = "Mic 1"
            channel.colourIndex = 2
            channel.isStereoLHS = false
            channel.numberOfXOvers = 0
            lines.useXOvers = false
            editor.isSourceName = false
            editor.driver = null
            editor.driver = channel
        }

        function test_gains_data() {
            return [
                { tag: "minus infinity", value: Gains.MINUS_INFINITY, expect: -0x7FFF },
                { tag: "plus infinity", value: Gains.PLUS_INFINITY, expect: 0x7FFF },
                { tag: "6.02 dB unrounded", value: Gains.SIX_POINT_02_DB, expect: 6.02 * 256 },
                { tag: "one and a half", value: Gains.ONE_AND_A_HALF_DB, expect: 384 },
                { tag: "+4.5 dB", value: Gains.PLUS_4_POINT_5_DB, expect: 1152 },
                { tag: "-0.03 dB", value: Gains.MINUS_POINT_03_DB, expect: -0.03 * 256 },
                { tag: "-72 dB", value: Gains.MINUS_72_DB, expect: -18432 },
                { tag: "-12.04 dB", value: Gains.MINUS_12_POINT_04_DB, expect: -12.04 * 256 },
                { tag: "+80 dB word", value: Gains.PLUS_EIGHTY_DB_OFFSET_B, expect: 80 * 256 + 0x8000 },
                { tag: "+0.1 dB word", value: Gains.PLUS_ZERO_POINT_ONE_DB_OFFSET_B, expect: 25.6 + 0x8000 },
                { tag: "0 dB word", value: Gains.ZERO_DB_OFFSET_B, expect: 0x8000 },
                { tag: "-90 dB word", value: Gains.MINUS_90_DB_OFFSET_B, expect: 0x8000 - 90 * 256 },
            ]
        }

        function test_gains(data) {
            compare(data.value, data.expect)
        }

        function test_conversions_data() {
            return [
                { tag: "Gains", script: Gains },
                { tag: "UtilMethods", script: UtilMethods },
            ]
        }

        function test_conversions(data) {
            var s = data.script
            compare(s.MINUS_INFINITY, -0x7FFF)
            compare(s.uwordToGain(0), -0x7FFF)
            compare(s.uwordToGain(0x8000), 0)
            compare(s.uwordToGain(0x8000 - 768), -768)
            compare(s.gainToUWORD(-0x7FFF), 0)
            compare(s.gainToUWORD(0), 0x8000)
            compare(s.gainToUWORD(1536), 0x8600)
        }

        function test_channelLines_data() {
            return [
                { tag: "mono", stereo: false, xovers: 0, use: false, count: 1, h: 2, gap: 5 },
                { tag: "left of a pair", stereo: true, xovers: 0, use: false, count: 2, h: 2, gap: 5 },
                { tag: "left of a pair, 2 crossovers", stereo: true, xovers: 2, use: true, count: 6, h: 1, gap: 3 },
                { tag: "left of a pair, 3 crossovers", stereo: true, xovers: 3, use: true, count: 8, h: 1, gap: 3 },
                { tag: "mono, 4 crossovers", stereo: false, xovers: 4, use: true, count: 5, h: 2, gap: 5 },
                { tag: "crossovers ignored", stereo: false, xovers: 3, use: false, count: 1, h: 2, gap: 5 },
            ]
        }

        // (6 lines are more than 5: 1 pixel high with 3-pixel gaps.)
        function test_channelLines(data) {
            channel.isStereoLHS = data.stereo
            channel.numberOfXOvers = data.xovers
            lines.useXOvers = data.use
            compare(lines.lineCount, data.count)
            var column = lines.children[0]
            column.forceLayout()
            var drawn = []
            for (var i = 0; i < column.children.length; ++i)
                if (column.children[i].height !== undefined && column.children[i].width === 54)
                    drawn.push(column.children[i])
            compare(drawn.length, data.count)
            compare(drawn[0].height, data.h)
            compare(drawn[0].x, 0)
            compare(column.x, -2)
            if (data.count > 1)
                compare(drawn[1].y - drawn[0].y, data.h + data.gap)
            // The column is centred in the item.
            var total = data.count * data.h + (data.count - 1) * data.gap
            compare(column.height, total)
            fuzzyCompare(column.y, (60 - total) / 2, 0.5)
        }

        function test_channelLinesWithoutChannel() {
            lines.channel = null
            lines.useXOvers = true
            compare(lines.lineCount, 1)
            lines.channel = channel
        }

        function test_graphScale() {
            compare(graph.range, Gains.PLUS_20_DB - Gains.MINUS_72_DB)
            // 0 dB sits 72/92 of the way across and up.
            fuzzyCompare(graph.xPosition(0), 72 / 92 * 184, 1e-9)
            fuzzyCompare(graph.yPosition(0), (1 - 72 / 92) * 120, 1e-9)
            compare(graph.scaleMargin, 15)
            var labels = []
            for (var i = 0; i < graph.children.length; ++i)
                if (graph.children[i].text === "0")
                    labels.push(graph.children[i])
            compare(labels.length, 2)     // one on each axis
            var x = labels[0].width > 0 && labels[0].y === 120 - 15 ? labels[0] : labels[1]
            fuzzyCompare(x.x, 72 / 92 * (184 - x.width / 2), 1e-6)
        }

        function test_graphWithAnEmptyRange() {
            var flat = Qt.createQmlObject('import "qrc:/qml"; Graph { width: 100; height: 50; minGraphdB: 0; maxGraphdB: 0; drawScale: true }', root)
            compare(flat.xPosition(-20), 0)
            compare(flat.yPosition(-20), 50)
            flat.destroy()
        }

        function test_histogram() {
            compare(historyMeter.width, 200)
            compare(historyMeter.height, 100)
            histogram.height = 125
            compare(historyMeter.height, 125)
            compare(histogram.labelSize, 25)
            var found = {}
            for (var i = 0; i < histogram.children.length; ++i) {
                var c = histogram.children[i]
                if (c.text !== undefined && c.text !== "")
                    found[c.text] = c
            }
            compare(found["10"].y + found["10"].height / 2, 125 * 10 / 25)
            compare(found["10s"].x, 0)
            compare(found["10s"].y, 126)
            compare(found["5s"].x + found["5s"].width / 2, 100)
            compare(found["1s"].x + found["1s"].width / 2, 180)
            compare(found["1s"].font.pixelSize, 24)
            histogram.height = 100
        }

        function test_nameEdit_data() {
            return [
                { tag: "plain name", keys: "Bass", source: false, name: "Bass" },
                { tag: "ninth character refused", keys: "ABCDEFGHI", source: false, name: "ABCDEFGH" },
                { tag: "sixteen for a source", keys: "ABCDEFGHIJKLMNOPQ", source: true, name: "ABCDEFGHIJKLMNOP" },
                { tag: "punctuation allowed", keys: "A-1 (x)", source: false, name: "A-1 (x)" },
            ]
        }

        function test_nameEdit(data) {
            editor.isSourceName = data.source
            editor.input.forceActiveFocus()
            editor.input.selectAll()
            for (var i = 0; i < data.keys.length; ++i)
                keyClick(data.keys[i])
            compare(editor.input.text, data.name)
            compare(channel.name, data.name)     // every edit reaches the driver
            keyClick(Qt.Key_Return)
            verify(!editor.input.activeFocus)
            compare(channel.name, data.name)
        }

        function test_nameEditRefusesAnAccentedLetter() {
            editor.input.forceActiveFocus()
            editor.input.selectAll()
            keyClick("C")
            editor.input.insert(1, "\u00e9")
            compare(editor.input.text, "C")
            editor.input.insert(1, "e")
            compare(editor.input.text, "Ce")
        }

        function test_nameEditEscapeRestores() {
            editor.input.forceActiveFocus()
            editor.input.selectAll()
            keyClick("X")
            compare(channel.name, "X")
            keyClick(Qt.Key_Escape)
            compare(editor.input.text, "Mic 1")
            compare(channel.name, "Mic 1")
            verify(!editor.input.activeFocus)
        }

        // A name emptied by any keys is never sent, and leaving the field so puts back the
        // name the edit began with.
        function test_nameEditLeftBlankKeepsTheName_data() {
            return [
                { tag: "deleted, Return", keys: [Qt.Key_Delete], leave: "return" },
                { tag: "spaces, Enter", keys: [" ", " "], leave: "enter" },
                { tag: "backspaced letter by letter, focus lost", keys: "back", leave: "focus" },
            ]
        }

        function test_nameEditLeftBlankKeepsTheName(data) {
            editor.input.forceActiveFocus()
            if (data.keys === "back") {
                editor.input.cursorPosition = editor.input.text.length
                for (var n = channel.name.length; n > 0; --n)
                    keyClick(Qt.Key_Backspace)
            } else {
                editor.input.selectAll()
                for (var i = 0; i < data.keys.length; ++i)
                    keyClick(data.keys[i])
            }
            compare(editor.input.text.trim(), "")
            verify(channel.name.trim() !== "")
            if (data.leave === "return")
                keyClick(Qt.Key_Return)
            else if (data.leave === "enter")
                keyClick(Qt.Key_Enter)
            else
                editor.input.focus = false
            verify(!editor.input.activeFocus)
            compare(editor.input.text, "Mic 1")
            compare(channel.name, "Mic 1")
        }

        function test_colourSwatches() {
            var grid = editor.children[1]
            var swatches = []
            for (var i = 0; i < grid.children.length; ++i)
                if (grid.children[i].width === 40)
                    swatches.push(grid.children[i])
            compare(swatches.length, 8)
            compare(swatches[2].border.width, 4)
            compare(swatches[3].border.width, 1)
            compare(swatches[5].x, 42)          // 4 columns, 2-pixel gaps
            compare(swatches[5].y, 42)
            mouseClick(swatches[5], 20, 20)
            compare(channel.colourIndex, 5)
            compare(swatches[5].border.width, 4)
            compare(swatches[2].border.width, 1)
        }

        function test_nameColourPopup() {
            var component = Qt.createComponent("qrc:/qml/NameColourPopup.qml")
            compare(component.status, Component.Ready, component.errorString())
            var popup = component.createObject(root, { driver: channel, title: "Channel" })
            popup.open()
            tryCompare(popup, "opened", true)
            compare(popup.nameInput.text, "Mic 1")
            compare(popup.chosenColourIndex, 2)
            popup.nameInput.text = "Kick"
            popup.chosenColourIndex = 6
            compare(channel.name, "Mic 1")       // kept in the popup until OK
            popup.close()
            tryCompare(popup, "visible", false)
            compare(channel.colourIndex, 2)
            popup.open()
            tryCompare(popup, "opened", true)
            popup.nameInput.text = "Kick"
            popup.chosenColourIndex = 6
            popup.accept()
            compare(channel.name, "Kick")
            compare(channel.colourIndex, 6)
            tryCompare(popup, "visible", false)
            popup.open()                        // a blank name keeps the one there
            tryCompare(popup, "opened", true)
            popup.nameInput.text = "   "
            popup.chosenColourIndex = 1
            popup.accept()
            compare(channel.name, "Kick")
            compare(channel.colourIndex, 1)
            tryCompare(popup, "visible", false)
            popup.destroy()
        }

        function test_stripBox_data() {
            return [
                { tag: "no meters", left: null, right: null, width: 94, meters: false },
                { tag: "one meter", left: meterA, right: null, width: 80, meters: true, leftX: 2 },
                { tag: "two meters", left: meterA, right: meterB, width: 80, meters: true, leftX: 0 },
            ]
        }

        function test_stripBox(data) {
            strip.meterDriver = data.left
            strip.meterDriverRHS = data.right
            compare(strip.positioner.x, 3)
            compare(strip.positioner.height, 44)
            compare(strip.positioner.y, 3)
            compare(strip.positioner.width, data.width)
            compare(strip.leftMeter.parent.visible, data.meters)
            if (data.meters) {
                compare(strip.leftMeter.parent.x, 86)
                compare(strip.leftMeter.x, data.leftX)
                compare(strip.rightMeter.visible, data.right !== null)
                compare(strip.rightMeter.x, 6)
                compare(strip.leftMeter.driver, data.left)
            }
            strip.meterDriver = null
            strip.meterDriverRHS = null
        }
    }
}
