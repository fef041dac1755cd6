import QtQuick 2.15
import QtTest 1.15
import TWDrivers 1.0
import BrindletComponents 1.0

// The value edit, value text and slider driven with mouse and keys against continuous drivers
// whose network objects are linked to test objects (see main.cpp for testNet).
Item {
    id: root
    width: 400; height: 300

    QtObject {
        id: systemManager
        property bool shiftKeyDown: false
        property bool controlKeyDown: false
        signal forceCloseAllPopups()
    }

    QtSignalSlotContinuousControllerDriver { id: gainDriver }
    QtSignalSlotContinuousControllerDriver { id: sliderDriver }
    QtSignalSlotContinuousControllerDriver { id: secondSliderDriver }
    // A parameter-hub driver as the application core hands it over (minimum sent as 0).
    QtObject {
        id: hubDriver
        property int networkValue: 32768
        property int min: 32768 - 80 * 256
        property int max: 32768 + 10 * 256
        property bool zeroAtMin: true
        property bool zeroInfAtMax: false
    }
    QtObject { id: ballisticsDriver; property int networkValue: 0x8000 + 171; property int min: 0x8000 + 5; property int max: 0x8000 + 5120 }
    QtObject { id: flatDriver; property int networkValue: 100; property int min: 100; property int max: 100 }

    BrindletValueEdit { id: gainEdit; x: 10; y: 10; width: 100; height: 30; driver: gainDriver; valueType: BrindletEnums.Gain }
    BrindletValueEdit { id: hubEdit; x: 10; y: 60; width: 100; height: 30; driver: hubDriver; valueType: BrindletEnums.Gain }
    BrindletValueEdit { id: ownEdit; x: 10; y: 110; width: 100; height: 30; valueType: BrindletEnums.Balance; valueUWORD: 32 }
    BrindletValueEdit { id: flatEdit; x: 10; y: 160; width: 100; height: 30; driver: flatDriver }
    BrindletValueEdit { id: ballisticsEdit; x: 10; y: 210; width: 100; height: 30; driver: ballisticsDriver
                        valueType: BrindletEnums.MillisecondsBallistics }
    BrindletValueText { id: valueText; x: 150; y: 10; driver: gainDriver; valueType: BrindletEnums.Gain }
    BrindletMasterControl { id: master }
    BrindletSlider { id: slider; x: 150; y: 60; width: 250; height: 50; driver: sliderDriver; valueType: BrindletEnums.Gain; masterControl: master }
    BrindletSlider { id: secondSlider; x: 150; y: 120; width: 250; height: 50; driver: secondSliderDriver; masterControl: master }
    QtObject { id: balanceDriver; property int networkValue: 50; property int min: 0; property int max: 74 }
    BrindletSlider { id: balanceSlider; x: 150; y: 240; width: 250; height: 50; driver: balanceDriver; valueType: BrindletEnums.Balance }
    BrindletSlider { id: flatSlider; x: 150; y: 180; width: 250; height: 50; driver: flatDriver }

    SignalSpy { id: editedSpy; target: gainEdit; signalName: "valueEdited" }
    SignalSpy { id: wheelSpy; target: slider; signalName: "wheelDelta" }

    TestCase {
        name: "BrindletValueControls"
        when: windowShown

        function initTestCase() {
            gainDriver.setRange(0, 65535, false)
            sliderDriver.setRange(0, 65535, false)
            secondSliderDriver.setRange(0, 65535, false)
            gainDriver.netObjectName = "BV Gain"
            verify(testNet.create("BV Gain Peer"))
            verify(testNet.link("BV Gain", 4096, "BV Gain Peer", 4096, true))
            verify(testNet.waitTicks(2))
        }

        function init() {
            gainDriver.networkValue = 32768
            verify(testNet.waitTicks(1))
            testNet.clear("BV Gain Peer")
            editedSpy.clear()
            gainEdit.focus = false
            root.forceActiveFocus()
        }

        function typeInto(edit, text) {
            mouseClick(edit, 20, 5)           // in the text, above the bar
            verify(edit.input.activeFocus)
            edit.input.selectAll()
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
            keyClick(Qt.Key_Return)
        }

        function test_typedValueReachesTheNetwork() {
            typeInto(gainEdit, "-6")
            compare(gainDriver.networkValue, 32768 - 6 * 256)
            compare(gainEdit.input.text, "-6.0 dB")
            verify(!gainEdit.input.activeFocus)
            compare(editedSpy.count, 2)
            verify(testNet.waitTicks(1))
            compare(testNet.received("BV Gain Peer", 4096), [32768 - 6 * 256])
            // The text is bound to the value again.
            gainDriver.networkValue = 32768 + 256
            compare(gainEdit.input.text, "1.0 dB")
            compare(valueText.text, "1.0 dB")
        }

        function test_textWithoutNumberChangesNothing_data() {
            return [{ tag: "letters", text: "abc" }, { tag: "blank", text: " " }, { tag: "infinity", text: "Infinity" },
                    { tag: "-inf without zeroAtMin", text: "-inf" }]
        }
        function test_textWithoutNumberChangesNothing(data) {
            typeInto(gainEdit, data.text)
            compare(gainDriver.networkValue, 32768)
            compare(gainEdit.input.text, "0.0 dB")
            compare(editedSpy.count, 1)
            verify(testNet.waitTicks(2))
            compare(testNet.count("BV Gain Peer", 4096), 0)
        }

        function test_minusInfinityWithZeroAtMinSendsZero() {
            typeInto(hubEdit, "-inf")
            compare(hubDriver.networkValue, 0)
            compare(hubEdit.input.text, "-Inf dB")
            // Stepping up from minus infinity starts at the minimum.
            hubEdit.forceActiveFocus()
            keyClick(Qt.Key_Up)
            compare(hubDriver.networkValue, hubDriver.min + 26)
            hubDriver.networkValue = 32768
        }

        function test_escapeRestoresTheText() {
            mouseClick(gainEdit, 20, 5)
            gainEdit.input.selectAll()
            keyClick("9")
            compare(gainEdit.input.text, "9")
            keyClick(Qt.Key_Escape)
            compare(gainEdit.input.text, "0.0 dB")
            verify(!gainEdit.input.activeFocus)
            compare(gainDriver.networkValue, 32768)
        }

        function test_keySteps_data() {
            return [
                { tag: "up", key: Qt.Key_Up, want: 32768 + 26 },
                { tag: "down", key: Qt.Key_Down, want: 32768 - 26 },
                { tag: "page up", key: Qt.Key_PageUp, want: 32768 + 128 },
                { tag: "page down", key: Qt.Key_PageDown, want: 32768 - 128 }]
        }
        function test_keySteps(data) {
            gainEdit.forceActiveFocus()
            keyClick(data.key)
            compare(gainDriver.networkValue, data.want)
            compare(editedSpy.count, 1)
        }

        function test_balanceWithoutDriverSteps() {
            ownEdit.valueUWORD = 32
            compare(ownEdit.input.text, "L 5")
            ownEdit.stepUp()
            compare(ownEdit.input.text, "L 4")
            ownEdit.stepMultiple(-2)
            compare(ownEdit.input.text, "L 6")
            typeInto(ownEdit, "r 3")
            compare(ownEdit.valueUWORD, 40)
        }

        // A drag counts from where each axis passed 2 pixels: right and up increase, at
        // 65535 / 512 words per pixel.
        function test_dragChangesTheWord() {
            var rate = 65535 / 512
            mousePress(gainEdit, 50, 10)
            mouseMove(gainEdit, 52, 10, -1, Qt.LeftButton)
            compare(gainDriver.networkValue, 32768)          // not past the threshold
            mouseMove(gainEdit, 53, 10, -1, Qt.LeftButton)   // x origin here
            mouseMove(gainEdit, 63, 10, -1, Qt.LeftButton)
            compare(gainDriver.networkValue, Math.round(32768 + 10 * rate))
            mouseMove(gainEdit, 63, 6, -1, Qt.LeftButton)    // y origin here
            mouseMove(gainEdit, 63, 1, -1, Qt.LeftButton)
            compare(gainDriver.networkValue, Math.round(32768 + 15 * rate))
            // Escape puts back the word of the press.
            keyClick(Qt.Key_Escape)
            compare(gainDriver.networkValue, 32768)
            mouseRelease(gainEdit, 63, 1)
            verify(!gainEdit.input.activeFocus)
        }

        // Ballistics words drag in displayed milliseconds: (51200 / 5 - 51200 / 5120) / 512 ms per
        // pixel from 299.4 ms; a time below 1 ms gives the fast end of the range.
        function test_ballisticsDrag_data() {
            return [
                { tag: "attack longer", min: 0x8000 + 5, max: 0x8000 + 5120, w0: 0x8000 + 171, d: 10, want: 0x8000 + 103 },
                { tag: "attack below 1 ms", min: 0x8000 + 5, max: 0x8000 + 5120, w0: 0x8000 + 171, d: -20, want: 0x8000 + 5120 },
                { tag: "release longer", min: 0x8000 - 5120, max: 0x8000 - 5, w0: 0x8000 - 171, d: 10, want: 0x8000 - 103 },
                { tag: "release below 1 ms", min: 0x8000 - 5120, max: 0x8000 - 5, w0: 0x8000 - 171, d: -20, want: 0x8000 - 5120 }]
        }
        function test_ballisticsDrag(data) {
            ballisticsDriver.min = data.min
            ballisticsDriver.max = data.max
            ballisticsDriver.networkValue = data.w0
            mousePress(ballisticsEdit, 20, 10)
            mouseMove(ballisticsEdit, 23, 10, -1, Qt.LeftButton)
            mouseMove(ballisticsEdit, 23 + data.d, 10, -1, Qt.LeftButton)
            mouseRelease(ballisticsEdit, 23 + data.d, 10)
            compare(ballisticsDriver.networkValue, data.want)
        }

        function test_dragKeptInTheClamp() {
            gainEdit.clampMaxUWORD = 33000
            mousePress(gainEdit, 20, 10)
            mouseMove(gainEdit, 23, 10, -1, Qt.LeftButton)
            mouseMove(gainEdit, 43, 10, -1, Qt.LeftButton)
            mouseRelease(gainEdit, 43, 10)
            compare(gainDriver.networkValue, 33000)
            // A new clamp pushes the value onto it.
            gainEdit.clampMaxUWORD = 32000
            compare(gainDriver.networkValue, 32000)
            gainEdit.clampMaxUWORD = -1
        }

        function test_rightClickOpensTheCopyPasteMenu() {
            mouseClick(gainEdit, 20, 10, Qt.RightButton)
            verify(gainEdit.copyPastePopup.opened)
            gainEdit.copyPastePopup.close()
            tryCompare(gainEdit.copyPastePopup, "visible", false)
        }

        // One click that does not move gives the text the focus with the cursor at the click and
        // lights the frame; a click on the bar does not.
        function test_oneClickPutsTheCursorAtTheClickAndLightsTheFrame() {
            var frame = findChild(gainEdit, "valueEditFrame")
            mouseClick(gainEdit, 5, 5)
            verify(gainEdit.input.activeFocus)
            compare(gainEdit.input.cursorPosition, 0)
            compare(gainEdit.input.selectedText, "")
            compare(frame.border.color, BrindletEnums.tintMid)
            keyClick(Qt.Key_Escape)
            verify(!gainEdit.input.activeFocus)
            // Away from the control: a move that the window took before the control's own
            // hover had settled is made again, as a user's next movement would.
            for (var i = 0; i < 20 && gainEdit.hovered; ++i) {
                mouseMove(root, root.width - 2 - i, root.height - 2)
                wait(50)
            }
            compare(gainEdit.hovered, false)
            compare(frame.border.color, BrindletEnums.tintDark)
            mouseClick(gainEdit, 50, gainEdit.height - 2)
            verify(!gainEdit.input.activeFocus)
            keyClick(Qt.Key_Escape)
        }

        function test_doubleClickSelectsAll() {
            mouseDoubleClickSequence(gainEdit, 30, 8)
            verify(gainEdit.input.activeFocus)
            compare(gainEdit.input.selectedText, gainEdit.input.text)
            keyClick(Qt.Key_Escape)
        }

        function test_bar() {
            var fill = findChild(gainEdit, "barFill")
            gainDriver.networkValue = 16384
            fuzzyCompare(fill.width, 100 * 16384 / 65535, 0.01)
            compare(fill.height, Math.max(5, 30 / 5))
            // An empty range gives an empty bar rather than a division by zero.
            compare(findChild(flatEdit, "barFill").width, 0)
        }

        function test_sliderPress_data() {
            // 250 wide, handle 40: x = 20 is the bottom, 230 the top.
            return [
                { tag: "left end", x: 20, want: 0 },
                { tag: "beyond the left", x: 2, want: 0 },
                { tag: "right end", x: 230, want: 65535 },
                { tag: "middle, on a whole dB", x: 125, want: 32768 },
                { tag: "near a quarter, on a whole dB", x: 73, want: 32768 - 63 * 256 }]
        }
        function test_sliderPress(data) {
            sliderDriver.networkValue = 1000
            mousePress(slider, data.x, 25)
            mouseRelease(slider, data.x, 25)
            compare(sliderDriver.networkValue, data.want)
            fuzzyCompare(slider.handle.x, data.want / 65535 * 210, 0.01)
        }

        function test_sliderDragRightClickAndWheel() {
            mousePress(slider, 20, 25)
            mouseMove(slider, 73, 25, -1, Qt.LeftButton)
            compare(sliderDriver.networkValue, 32768 - 63 * 256)
            mouseRelease(slider, 73, 25)
            mouseClick(slider, 100, 25, Qt.RightButton)
            compare(sliderDriver.networkValue, 37)
            wheelSpy.clear()
            mouseWheel(slider, 100, 25, 0, 120)
            compare(wheelSpy.count, 1)
            compare(wheelSpy.signalArguments[0][0], 120)
        }

        // A balance slider lights the rail between its centre (37) and the handle.
        function test_balanceSliderGeometry_data() {
            return [{ tag: "right", value: 50 }, { tag: "left", value: 10 }, { tag: "centre", value: 37 }]
        }
        function test_balanceSliderGeometry(data) {
            balanceDriver.networkValue = data.value
            var centre = 37 / 74 * 210 + 20, handle = data.value / 74 * 210 + 20
            var highlight = findChild(balanceSlider, "highlight"), tick = findChild(balanceSlider, "centreTick")
            fuzzyCompare(highlight.x, Math.min(centre, handle), 1e-3)
            fuzzyCompare(highlight.width, Math.abs(handle - centre), 1e-3)
            verify(tick.visible)
            compare(tick.width, Math.max(2, 0.07 * 50))
            compare(tick.height, 50)
            fuzzyCompare(tick.x + tick.width / 2, centre, 1e-3)
            verify(!findChild(slider, "centreTick").visible)
        }

        function test_sliderWithEmptyRange() {
            compare(flatSlider.handle.x, 0)
            mouseClick(flatSlider, 200, 25)
            compare(flatDriver.networkValue, 100)
        }

        // With Control held over a member, a change is broadcast to every member.
        function test_masterControlGangsSliders() {
            secondSliderDriver.networkValue = 5
            mouseMove(slider, 50, 25)
            verify(master.anyChildHovered)
            verify(!master.masterActive)
            mouseClick(slider, 230, 25)
            compare(sliderDriver.networkValue, 65535)
            compare(secondSliderDriver.networkValue, 5)
            systemManager.controlKeyDown = true
            verify(master.masterActive)
            compare(slider.handle.color, "#ff0000")
            mouseClick(slider, 20, 25)
            compare(sliderDriver.networkValue, 0)
            compare(secondSliderDriver.networkValue, 0)
            systemManager.controlKeyDown = false
            mouseClick(slider, 230, 25)
            compare(secondSliderDriver.networkValue, 0)
        }
    }
}
