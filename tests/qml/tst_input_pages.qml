import QtQuick 2.15
import QtTest 1.15
import Brindlet 1.0
import BrindletComponents 1.0
import "qrc:/"

// The inputs list and the input panels with stand-in channels: which rows select, what the
// heads and the exit do, the monitor points asked for, and what the input panel shows for
// each kind of source and stereo mode.
Item {
    id: root
    width: 1012; height: 640

    component Bool: QtObject { property bool value: false }
    component Word: QtObject {
        property int networkValue: 32768
        property real value: 0.5
        property int min: 0
        property int max: 65535
        property bool zeroAtMin: false
    }
    component Channel: QtObject {
        property int channelNumber: 0
        property bool isStereoLHS: false
        property bool isStereoRHS: false
        property bool isInputChannel: true
        property bool channelConnectionCompleted: true
        property color colour: "#c03030"
        property int colourIndex: 1
        property string name: "Ch"
        property string sourceString: "Local Input 1"
        property bool micPreActive: true
        property bool isAES: false
        property var stereoRHSBackend: null
        property QtObject micPrePadDriver: Bool {}
        property QtObject micPre48VDriver: Bool {}
        property QtObject polarityDriver: Bool {}
        property QtObject srcBypassDriver: Bool {}
        property QtObject delayBypassDriver: Bool {}
        property QtObject muteSwitchDriver: Bool {}
        property QtObject micPreGainDriver: Word { min: 34048; max: 48128 }
        property QtObject trimDriver: Word { min: 26624; max: 38912 }
        property QtObject faderDriver: Word { min: 17408; max: 35328 }
        property QtObject delayValueDriver: Word { networkValue: 0 }
        property QtObject stereoImageWidthDriver: Word { min: 0; max: 100; networkValue: 50 }
        property QtObject stereoImageModeDriver: QtObject { property int integerValue: 0 }
        property string groupGainSummaryText: ""
        readonly property string groupGainSummary: groupGainSummaryText
        property QtObject totalGainDriver: Word {}
        property var activeCrosspoints: []
        property int visibleCalls: 0
        function becameVisible(busy) { visibleCalls += 1 }
        function createSourceSelectGrid() { return null }
    }

    QtObject {
        id: systemManager
        property bool connectedToUnit: true
        property int numberOfZones: 0
        property int selectedInput: 0
        property var inputChannelBackendsNoRHS: [mono, pair, linking]
        property var delaySettingsUnitInputDriver: QtObject { property int value: 0 }
        property var delaySettingsTemperatureDriver: Word { networkValue: 0x8000 + 20 * 256 }
        property var copyResetBackend: null
        property var calls: []
        signal connectionStatusChanged()
        signal inputStereosChanged()
        function monitorInputPoint(input, point) { calls = calls.concat([["monitorInputPoint", input, point]]) }
        function monitorClear() { calls = calls.concat([["monitorClear"]]) }
        function inputChannelBackend(i) {
            var all = [mono, pair, right, linking]
            for (var k = 0; k < all.length; ++k)
                if (all[k].channelNumber === i)
                    return all[k]
            return null
        }
        function zoneChannelBackend(i) { return null }
        function contrastColourForIndex(i) { return "white" }
    }

    Channel { id: mono; channelNumber: 2; name: "Vox" }
    Channel { id: pair; channelNumber: 4; isStereoLHS: true; name: "Keys"; sourceString: "Local Input 5/6"; stereoRHSBackend: right }
    Channel { id: right; channelNumber: 5; isStereoRHS: true }
    Channel { id: linking; channelNumber: 6; channelConnectionCompleted: false }

    InputsForm { id: form; anchors.fill: parent }

    // The strip controls, away from the list.
    Item {
        id: controls
        x: root.width
        LevelForm { id: levelForm; channel: mono }
        StripFaderMute { id: faderMute; channel: mono }
        ChannelStrip { id: channelStrip }
    }
    QtObject { id: inputCross; property bool isZoneInputCross: true; property int zone: 1; property int input: 2
        property QtObject faderDriver: Word {}; property QtObject muteSwitchDriver: Bool {} }

    TestCase {
        name: "InputPages"
        when: windowShown

        function init() {
            form.exitSelection()
            systemManager.calls = []
            mono.micPreActive = true
            mono.isAES = false
            mono.micPrePadDriver.value = false
            pair.stereoImageModeDriver.integerValue = 0
        }
        function child(parentItem, name) { return findChild(parentItem, name) }
        function row(i) { return findChild(form.list.contentItem, "inputRow" + i) }
        // The centre of a column of a row, in the form's coordinates.
        function clickColumn(r, column) {
            var strip = row(r)
            var x = strip.columnX[column] + strip.columnWidths[column] / 2
            var p = strip.mapToItem(form, x, 24)
            mouseClick(form, p.x, p.y)
        }
        function lastCall() { return systemManager.calls[systemManager.calls.length - 1] }

        function test_aClickSelectsTheRowAndColumnAndTheHeadsLeadBack() {
            waitForRendering(form)
            compare(child(row(0), "numberText").text, "3:")
            compare(child(row(1), "numberText").text, "5/6:")
            clickColumn(1, 9)
            compare(form.selectedChannel, pair)
            compare(form.selectedTab, 9)
            compare(pair.visibleCalls, 1)
            compare(lastCall(), ["monitorInputPoint", 4, MonitorPointEnum.MONITOR_FADER])
            verify(form.selectedForm.visible)
            verify(!form.list.visible)
            compare(form.selectedForm.strip.framedColumn, 9)
            // Another head switches the column, the current one goes back to the list.
            var heads = child(form, "columnHeads")
            var h7 = child(heads, "head7")
            mouseClick(h7, h7.width / 2, h7.height / 2)
            compare(form.selectedTab, 7)
            compare(lastCall(), ["monitorInputPoint", 4, MonitorPointEnum.MONITOR_DELAY])
            compare(form.contextualHelpString(), "Channels.htm#Channels.Inputs.Delay")
            mouseClick(h7, h7.width / 2, h7.height / 2)
            compare(form.selectedChannel, null)
            verify(form.list.visible)
            compare(lastCall(), ["monitorClear"])
            compare(form.contextualHelpString(), "Channels.htm#Channels.Inputs")
            compare(pair.visibleCalls, 1)
        }

        // While an input is selected, a click on another block of its row switches the panel as
        // its head does, the current block goes back; movement over the form re-sends the point
        // and leaves the hover to the panel's controls.
        function test_theSelectedRowsBlocksSwitchThePanelAndHoverReachesTheControls() {
            waitForRendering(form)
            clickColumn(0, 1)
            compare(form.selectedTab, 1)
            var strip = form.selectedForm.strip
            function clickBlock(column) {
                var p = strip.mapToItem(form, strip.columnX[column] + strip.columnWidths[column] / 2, 24)
                mouseClick(form, p.x, p.y)
            }
            clickBlock(7)
            compare(form.selectedTab, 7)
            compare(lastCall(), ["monitorInputPoint", 2, MonitorPointEnum.MONITOR_DELAY])
            clickBlock(2)
            compare(form.selectedTab, 2)
            // Hovering a head monitors its point; moving over the form again puts the selected one back.
            clickBlock(1)
            compare(form.selectedTab, 1)
            systemManager.calls = []
            var empty = form.selectedForm.mapToItem(form, form.selectedForm.width / 2, form.selectedForm.height - 20)
            mouseMove(form, empty.x, empty.y)
            mouseMove(form, empty.x + 2, empty.y)
            verify(systemManager.calls.length > 0, "movement over the form re-sent nothing")
            compare(lastCall(), ["monitorInputPoint", 2, MonitorPointEnum.MONITOR_TRIM])
            var trim = child(form.selectedForm, "trimValue")
            var at = trim.mapToItem(form, trim.width / 2, trim.height / 2)
            mouseMove(form, at.x, at.y)
            tryCompare(trim, "hovered", true)
            clickBlock(1)
            compare(form.selectedChannel, null)
            verify(form.list.visible)
        }

        // The routing cell shows the first three zones fed and how many more there are.
        function test_theRoutingCellCountsTheZonesBeyondThree() {
            systemManager.numberOfZones = 8
            var box = child(row(0), "xpointBox")
            var more = child(box, "xpointMoreText")
            function zones(list) { return list.map(function(z) { return { zoneNumber: z } }) }
            function labels() {
                var n = 0
                var stack = [box]
                while (stack.length) {
                    var item = stack.pop()
                    for (var i = 0; i < item.children.length; ++i)
                        stack.push(item.children[i])
                    if (item.radius === 2 && item.visible && item.height === 13)
                        ++n
                }
                return n
            }
            mono.activeCrosspoints = zones([1, 2, 3, 4, 5])
            waitForRendering(form)
            compare(labels(), 3)
            verify(more.visible)
            compare(more.text, "+2")
            // The labels and the count sit side by side.
            var last = box.mapFromItem(more, 0, 0).x
            verify(last >= 42, "the count overlaps the labels at " + last)
            // Three zones: no count; a fourth beyond the unit's zones does not count.
            mono.activeCrosspoints = zones([1, 2, 3])
            verify(!more.visible)
            mono.activeCrosspoints = zones([1, 2, 3, 9])
            verify(!more.visible)
            mono.activeCrosspoints = []
            systemManager.numberOfZones = 0
        }

        function test_aRowStillLinkingShowsConnectingAndSelectsNothing() {
            waitForRendering(form)
            verify(child(row(2), "connectingText").visible)
            verify(!child(row(2), "inputBox").visible)
            clickColumn(2, 1)
            compare(form.selectedChannel, null)
            compare(linking.visibleCalls, 0)
            // Hovering it monitors nothing; hovering a linked row monitors its column.
            var strip = row(2)
            var p = strip.mapToItem(form, strip.columnX[1] + 10, 24)
            mouseMove(form, p.x, p.y)
            verify(systemManager.calls.every(function(c) { return c[0] !== "monitorInputPoint" }))
            strip = row(0)
            p = strip.mapToItem(form, strip.columnX[4] + 10, 24)
            mouseMove(form, p.x, p.y)
            compare(lastCall(), ["monitorInputPoint", 2, MonitorPointEnum.MONITOR_PEQ])
            compare(row(0).hoveredColumn, 4)
        }

        function test_theInputPanelShowsWhatTheSourceAndStereoModeOffer() {
            clickColumn(0, 1)
            var panel = child(form.selectedForm, "inputSource")
            verify(panel !== null)
            compare(child(panel, "sourceButton").text, "Local Input 1")
            // A mic pre: gain, pad and 48 V; the gain shown 20 dB lower with the pad in.
            mono.micPreGainDriver.networkValue = 0x8A00
            verify(child(panel, "micPreGain").visible)
            compare(child(panel, "micPreGain").displayText, "10 dB")
            mono.micPrePadDriver.value = true
            compare(child(panel, "micPreGain").displayText, "-10 dB")
            verify(!child(panel, "srcBypassToggle").visible)
            verify(!child(panel, "stereoModeCombo").visible)
            // A digital source: SRC bypass instead of the mic pre.
            mono.micPreActive = false
            mono.isAES = true
            verify(child(panel, "srcBypassToggle").visible)
            verify(!child(panel, "micPreGain").visible)
            mono.isAES = false
            verify(!child(panel, "srcBypassToggle").visible)
            verify(child(panel, "trimValue").visible)

            // A pair: the stereo mode, and the width unless the mode is one of the mono ones.
            form.exitSelection()
            clickColumn(1, 1)
            panel = child(form.selectedForm, "inputSource")
            verify(child(panel, "stereoModeCombo").visible)
            var cases = [[0, true], [4, false], [5, false], [6, false], [7, true]]
            for (var i = 0; i < cases.length; ++i) {
                pair.stereoImageModeDriver.integerValue = cases[i][0]
                compare(child(panel, "stereoWidth").visible, cases[i][1], "mode " + cases[i][0])
            }
        }

        function test_theToolColumnFollowsTheColumn() {
            clickColumn(0, 0)
            var tools = child(form.selectedForm, "channelToolset")
            compare(tools.width, 100)
            verify(!child(tools, "toolsetIn").visible)
            compare(child(tools, "toolsetLibrary").opacity, 1)
            compare(child(tools, "toolsetReset").opacity, 0)
            compare(child(tools, "toolsetCopyTo").opacity, 0)
            form.select(0, 7)
            verify(child(tools, "toolsetIn").visible)
            compare(child(tools, "toolsetReset").opacity, 1)
            // "IN" is the delay not bypassed.
            mono.delayBypassDriver.value = false
            verify(child(tools, "toolsetIn").value)
            var close = child(tools, "toolsetClose")
            mouseClick(close, close.width / 2, close.height / 2)
            compare(form.selectedChannel, null)
        }

        function test_theLevelFormShowsTheGroupSummaryOnlyForAGroupMember() {
            var fader = findChild(levelForm, "levelFader")
            compare(fader.totalGainDriver, null)
            verify(!findChild(levelForm, "groupGainSummary").visible)
            mono.groupGainSummaryText = "G1: -6.0 dB"
            compare(fader.totalGainDriver, mono.totalGainDriver)
            verify(findChild(levelForm, "groupGainSummary").visible)
            mono.groupGainSummaryText = ""
            compare(fader.totalGainDriver, null)
        }

        function test_theRowFaderShowsWhereTheFaderIsAndTheMute() {
            var knob = findChild(faderMute, "faderKnob")
            var travel = faderMute.trackHeight - knob.height
            var cases = [[0, travel], [1, 0], [0.5, travel / 2]]
            for (var i = 0; i < cases.length; ++i) {
                mono.faderDriver.value = cases[i][0]
                compare(knob.y, cases[i][1], "fader at " + cases[i][0])
            }
            mono.faderDriver.networkValue = mono.faderDriver.min
            compare(findChild(faderMute, "faderText").text, "-Inf")
            mono.faderDriver.networkValue = 32768
            compare(findChild(faderMute, "faderText").text, "0.0")
            mono.muteSwitchDriver.value = true
            compare(String(findChild(faderMute, "muteLamp").color), String(BrindletEnums.muteRed))
            mono.muteSwitchDriver.value = false
            mono.faderDriver.value = 0.5
        }

        function test_aChannelStripHidesRightHalvesAndUnusedZones() {
            // [channel, zones in use, visible]
            var cases = [[mono, 0, true], [right, 0, false], [inputCross, 1, false], [null, 2, false], [inputCross, 2, true]]
            for (var i = 0; i < cases.length; ++i) {
                channelStrip.channel = cases[i][0]
                systemManager.numberOfZones = cases[i][1]
                compare(channelStrip.visible, cases[i][2], "case " + i)
            }
            // A crosspoint shown by its input: the input's numbers and name in the header.
            compare(channelStrip.shownChannel, mono)
            compare(findChild(channelStrip, "stripHeader").children[0].text, "3\nVox")
            channelStrip.channel = pair
            compare(findChild(channelStrip, "stripHeader").children[0].text, "5/6\nKeys")
            channelStrip.channel = null
            systemManager.numberOfZones = 0
        }

        function test_theDelayPanelShowsTheTemperatureForDistancesOnly() {
            form.select(0, 7)
            var panel = child(form.selectedForm, "delayPanel")
            verify(panel !== null)
            var units = systemManager.delaySettingsUnitInputDriver
            var cases = [[0, false, ""], [1, true, "20.0 °C"], [2, true, "68.0 °F"], [3, false, ""]]
            for (var i = 0; i < cases.length; ++i) {
                units.value = cases[i][0]
                var temperature = child(panel, "delayTemperature")
                compare(temperature.parent.visible, cases[i][1], "units " + cases[i][0])
                if (cases[i][1])
                    compare(temperature.displayText, cases[i][2])
            }
            units.value = 0
            // A click on a unit's button writes it to the system-wide setting.
            var metres = child(panel, "delayUnits1")
            mouseClick(metres, metres.width / 2, metres.height / 2)
            compare(units.value, 1)
            units.value = 0
        }
    }
}
