import QtQuick 2.15
import QtTest 1.15
import QtQuick.Controls 2.15
import TWDrivers 1.0
import BrindletComponents 1.0

// The shared controls driven with mouse and keys: buttons and their window registration,
// toggles, faders with and without Shift, ganged faders, drop-downs, address entry, scroll
// bars and popups. The application core and the main window's functions are small fakes here.
Item {
    id: root
    width: 600; height: 500

    QtObject {
        id: systemManager
        property bool shiftKeyDown: false
        property bool controlKeyDown: false
        property string version: "9.9"
        property bool runningOnWindows: true
        property bool useANGLEActiveStatus: false
        signal forceCloseAllPopups()
        function isIPAddressValid(text) { return /^(\d{1,3}\.){3}\d{1,3}$/.test(text) }
        function colourForIndex(i) { return "red" }
    }

    // The main window's registration of the one hovered and the one pressed control.
    property var hoveredControl: null
    property var pressedControl: null
    property real windowHeightForTest: 500
    function brindletComponentSetHovered(item) {
        if (hoveredControl && hoveredControl !== item) hoveredControl.cancelHovered()
        hoveredControl = item
    }
    function brindletComponentCancelHovered(item) { if (hoveredControl === item) hoveredControl = null }
    function brindletComponentSetPressed(item) {
        if (pressedControl && pressedControl !== item) pressedControl.cancelPressed()
        pressedControl = item
    }
    function brindletComponentCancelPressed(item) { if (pressedControl === item) pressedControl = null }
    function mainWindowWidth() { return root.width }
    function mainWindowHeight() { return windowHeightForTest }
    function mapToMainWindow(item, x, y) { return item.mapToItem(root, x, y) }

    QtSignalSlotContinuousControllerDriver { id: faderDriver }
    QtSignalSlotContinuousControllerDriver { id: secondFaderDriver }
    QtBooleanSwitchDriver { id: switchDriver }

    BrindletButton { id: buttonA; x: 0; y: 0; width: 80; height: 30; text: "A"; repeat: true; repeatAfter: 60; repeatInterval: 20 }
    BrindletButton { id: buttonB; x: 100; y: 0; width: 80; height: 30; text: "B" }
    BrindletToggleButton { id: toggle; x: 200; y: 0; width: 80; height: 30; driver: switchDriver }
    BrindletToggleButton { id: ownToggle; x: 300; y: 0; width: 80; height: 30 }
    BrindletMasterControl { id: master }
    BrindletFader { id: fader; x: 0; y: 40; driver: faderDriver; masterControl: master }
    BrindletFader { id: secondFader; x: 120; y: 40; driver: secondFaderDriver; masterControl: master }
    BrindletComboBox { id: combo; x: 250; y: 40; width: 100; height: 40; model: combo.integerModel(20) }
    // A controller's function list: 31 entries in two columns, low at the right of the window.
    BrindletComboBox {
        id: functionCombo; x: 470; y: 440; width: 120; height: 34; columns: 2
        model: functionCombo.integerModel(31).map(function(n) { return "Function " + n })
    }
    BrindletIPEdit { id: ipEdit; x: 250; y: 100; canBeEmpty: true }
    BrindletScrollBar { id: scrollBar; x: 560; y: 40; height: 235 }
    BrindletRadioBar { id: radio; x: 250; y: 160; width: 300; height: 30; model: ["One", "Two", "Three"] }
    BrindletCrosspoint { id: crosspoint; x: 250; y: 200; faderDriver: faderDriver; muteDriver: switchDriver }
    BrindletTinyFader { id: tiny; x: 300; y: 200; driver: faderDriver; showFader: true }
    BrindletPopup { id: popup; width: 50; height: 50 }
    BrindletGEQFader { id: geq; x: 400; y: 250; width: 22; height: 150; driver: secondFaderDriver }
    BrindletListBox {
        id: listBox; x: 450; y: 250; width: 100; height: 108
        model: 20
        delegate: Item { width: 60; height: 20 }
    }
    BrindletTextEdit { id: textEdit; x: 0; y: 300; label: "Name"; text: "alpha" }
    BrindletTextEdit { id: otherTextEdit; x: 0; y: 350; label: "Other"; text: "beta" }
    BrindletAbout { id: about }
    BrindletTextBox { id: textBox; x: 200; y: 400; width: 100; height: 60
                      text: "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12" }
    BrindletColourPicker { id: picker; x: 320; y: 400; model: ["red", "green", "blue"]; internallyManageIndex: true }
    SignalSpy { id: pickedSpy; target: picker; signalName: "activated" }
    Item {
        id: dialogOwner
        x: 100; y: 100; width: 200; height: 100
        BrindletConfirmDialog { id: confirm; messageText: "Delete?" }
        BrindletWarningDialog { id: warning; messageText: "Careful" }
    }
    SignalSpy { id: okSpy; target: confirm; signalName: "ok" }
    SignalSpy { id: cancelSpy; target: confirm; signalName: "cancel" }
    BrindletImageButton { id: imageA; x: 250; y: 250; driver: switchDriver; masterControl: imageMaster }
    BrindletImageButton { id: imageB; x: 300; y: 250; driver: secondSwitchDriver; masterControl: imageMaster; tinyMode: true }
    BrindletMasterControl { id: imageMaster }
    QtBooleanSwitchDriver { id: secondSwitchDriver }

    SignalSpy { id: holdSpy; target: buttonA; signalName: "pressAndHold" }
    SignalSpy { id: clickSpy; target: buttonA; signalName: "clicked" }
    SignalSpy { id: toggledSpy; target: toggle; signalName: "toggled" }
    SignalSpy { id: movedSpy; target: scrollBar; signalName: "moved" }
    SignalSpy { id: belowSpy; target: scrollBar; signalName: "clickedBelow" }
    SignalSpy { id: activatedSpy; target: radio; signalName: "activated" }
    SignalSpy { id: bySourceSpy; target: radio; signalName: "activatedBySource" }

    TestCase {
        name: "BrindletControls"
        when: windowShown

        function cleanup() {
            combo.closePopup()
            functionCombo.closePopup()
            fader.requestClosePopup()
            popup.close()
            tryVerify(function() { return !(combo.popup && combo.popup.visible) && !fader.menu.visible && !popup.visible }, 1000)
        }

        function initTestCase() {
            faderDriver.setRange(0, 65535, true)
            secondFaderDriver.setRange(0, 65535, true)
        }

        function test_pressAndHoldRepeats() {
            holdSpy.clear(); clickSpy.clear()
            mousePress(buttonA, 10, 10)
            verify(buttonA.isPressed)
            compare(root.pressedControl, buttonA)
            tryVerify(function() { return holdSpy.count >= 3 }, 1000)
            mouseRelease(buttonA, 10, 10)
            verify(!buttonA.isPressed)
            compare(root.pressedControl, null)
            compare(clickSpy.count, 1)
            var held = holdSpy.count
            wait(80)
            compare(holdSpy.count, held)   // the release stopped the repeat
        }

        function test_oneHoveredControlAtATime() {
            mouseMove(buttonA, 10, 10)
            verify(buttonA.isHovered)
            compare(root.hoveredControl, buttonA)
            compare(buttonA.rectColour, BrindletEnums.tintDark)
            // A second registration cancels the first control's hover.
            root.brindletComponentSetHovered(buttonB)
            verify(!buttonA.isHovered)
            mouseMove(root, 590, 490)
            buttonB.visible = false
            compare(root.hoveredControl, null)
            buttonB.visible = true
        }

        function test_disabledColours() {
            buttonB.enabled = false
            compare(buttonB.textColour, BrindletEnums.plainDark)
            compare(buttonB.borderRectColour, BrindletEnums.plainDark)
            buttonB.enabled = true
            compare(buttonB.borderRectColour, BrindletEnums.tintMid)
        }

        function test_toggleFlipsItsDriver() {
            switchDriver.value = false
            toggledSpy.clear()
            mouseClick(toggle, 10, 10)
            compare(switchDriver.value, true)
            compare(toggle.normalRectColour, BrindletEnums.tintBright)
            mouseClick(toggle, 10, 10)
            compare(switchDriver.value, false)
            compare(toggledSpy.count, 2)
            mouseClick(ownToggle, 10, 10)
            compare(ownToggle.value, true)
        }

        // A drag of 50 pixels up from -Inf: steps of 0.5/70 of the travel, 5/70 with Shift.
        function test_faderSteps_data() {
            return [{ tag: "fine", shift: false, want: Math.round((50 / 190) / (0.5 / 70)) * 0.5 / 70 },
                    { tag: "coarse with Shift", shift: true, want: Math.round((50 / 190) / (5 / 70)) * 5 / 70 }]
        }
        function test_faderSteps(data) {
            faderDriver.value = 0
            systemManager.shiftKeyDown = data.shift
            var centre = fader.knobCentreY
            compare(centre, 25 + 190)
            mousePress(fader, 78, centre + 4)          // grabs the knob, keeping the offset
            mouseMove(fader, 78, centre + 4 - 50, -1, Qt.LeftButton)
            mouseRelease(fader, 78, centre + 4 - 50)
            systemManager.shiftKeyDown = false
            fuzzyCompare(faderDriver.value, data.want, 1 / 65535)
            fuzzyCompare(fader.knob.y + fader.knob.height / 2, (1 - faderDriver.value) * 190 + 25, 1e-3)
        }

        function test_pressAwayFromTheKnobDoesNothing() {
            faderDriver.value = 0
            mousePress(fader, 78, 60)
            mouseMove(fader, 78, 40, -1, Qt.LeftButton)
            mouseRelease(fader, 78, 40)
            compare(faderDriver.value, 0)
        }

        function test_faderMenuSetsZerodB() {
            faderDriver.value = 0
            mouseClick(fader, 40, 100, Qt.RightButton)
            verify(fader.menu.opened)
            fader.menu.itemAt(0).triggered()
            compare(faderDriver.networkValue, 0x8000)
            fader.requestClosePopup()
            tryCompare(fader.menu, "visible", false)
        }

        function test_gangedFadersWithControl() {
            faderDriver.value = 0
            secondFaderDriver.value = 0
            mouseMove(fader, 78, 215)
            systemManager.controlKeyDown = true
            verify(master.masterActive)
            mousePress(fader, 78, 215)
            mouseMove(fader, 78, 215 - 95, -1, Qt.LeftButton)
            mouseRelease(fader, 78, 120)
            fuzzyCompare(faderDriver.value, 0.5, 1 / 65535)
            fuzzyCompare(secondFaderDriver.value, 0.5, 1 / 65535)
            // Releasing Control stops the broadcast.
            systemManager.controlKeyDown = false
            mousePress(fader, 78, 120)
            mouseMove(fader, 78, 215, -1, Qt.LeftButton)
            mouseRelease(fader, 78, 215)
            compare(faderDriver.value, 0)
            fuzzyCompare(secondFaderDriver.value, 0.5, 1 / 65535)
            mouseMove(root, 590, 490)
        }

        // 20 items of 40 pixels: a 500-pixel window gives 25-pixel items, a 300-pixel one 20.
        function test_dropDownShrinksToTheWindow_data() {
            return [{ tag: "500", window: 500, item: 25 }, { tag: "300", window: 300, item: 20 }]
        }
        function test_dropDownShrinksToTheWindow(data) {
            root.windowHeightForTest = data.window
            mouseClick(combo, 10, 10)
            verify(combo.popup.opened)
            compare(combo.shownItemHeight, data.item)
            compare(combo.shownItemWidth, 100 * data.item / 40)
            // Kept inside the window as far as it fits.
            var topLeft = combo.mapToItem(root, combo.popup.x, combo.popup.y)
            verify(topLeft.y >= 0)
            if (20 * data.item <= data.window)
                verify(topLeft.y + 20 * data.item <= data.window)
            combo.closePopup()
            tryCompare(combo.popup, "visible", false)
            root.windowHeightForTest = 500
        }

        // Every entry has a cell (a last row half full included), the popup stays inside the
        // window, and what the window has no room for scrolls into view: the last entry can be
        // reached and chosen.
        function test_dropDownKeepsEveryEntryReachable_data() {
            return [{ tag: "room for all", window: 500, scrolls: false },
                    { tag: "too small even shrunk", window: 200, scrolls: true }]
        }
        function test_dropDownKeepsEveryEntryReachable(data) {
            root.windowHeightForTest = data.window
            functionCombo.currentIndex = 0
            mouseClick(functionCombo, 10, 10)
            var popup = functionCombo.popup
            verify(popup.opened)
            var list = findChild(popup.contentItem, "comboBoxList") || popup.contentItem
            compare(list.objectName, "comboBoxList")
            fuzzyCompare(list.contentHeight, 16 * functionCombo.shownItemHeight, 0.01)
            var topLeft = functionCombo.mapToItem(root, popup.x, popup.y)
            verify(topLeft.x >= 0 && topLeft.y >= 0)
            verify(topLeft.x + popup.width <= root.width + 0.5, "right edge " + (topLeft.x + popup.width))
            verify(topLeft.y + popup.height <= data.window + 0.5, "bottom edge " + (topLeft.y + popup.height))
            var bar = findChild(popup.contentItem, "comboBoxScrollBar")
            verify(bar)
            compare(bar.policy === ScrollBar.AlwaysOn, data.scrolls)
            tryCompare(bar, "visible", data.scrolls)
            compare(list.contentHeight > list.height + 0.5, data.scrolls)
            // The last entry: scrolled to with the wheel, then shown inside the popup and chosen.
            var last = findChild(list.contentItem, "comboBoxItem30")
            verify(last)
            for (var turn = 0; turn < 20 && list.contentY + list.height < list.contentHeight - 0.5; ++turn) {
                mouseWheel(list, list.width / 2, list.height / 2, 0, -120)
                wait(20)
            }
            tryVerify(function() { return !list.moving })
            // (The grid places its cells before the next frame.)
            tryVerify(function() {
                var inList = last.mapToItem(list, 0, 0)
                return inList.y >= -0.5 && inList.y + last.height <= list.height + 0.5
            }, 2000, "the last entry inside the popup")
            mouseClick(last, 5, 5)
            compare(functionCombo.currentIndex, 30)
            compare(functionCombo.button.text, "Function 31")
            tryCompare(popup, "visible", false)
            root.windowHeightForTest = 500
        }

        function test_dropDownChoice() {
            combo.currentIndex = -1
            mouseClick(combo, 10, 10)
            var third = findChild(combo.popup.contentItem, "comboBoxItem2")
            mouseClick(third, 5, 5)
            compare(combo.currentIndex, 2)
            compare(combo.button.text, "3")
            tryCompare(combo.popup, "visible", false)
        }

        function test_addressWarning() {
            ipEdit.address = ""
            verify(ipEdit.addressValid)
            verify(!ipEdit.warningShown)
            ipEdit.address = "10.0.1"
            verify(!ipEdit.addressValid)
            verify(ipEdit.warningShown)
            ipEdit.address = "10.0.1.2"
            verify(!ipEdit.warningShown)
        }

        function test_scrollBar() {
            scrollBar.value = 0
            movedSpy.clear(); belowSpy.clear()
            // The handle (35 long) at the top; drag its centre to the middle of the travel.
            mousePress(scrollBar, 12, 17)
            mouseMove(scrollBar, 12, 17 + 100, -1, Qt.LeftButton)
            mouseRelease(scrollBar, 12, 117)
            fuzzyCompare(scrollBar.value, 0.5, 1e-6)
            verify(movedSpy.count > 0)
            compare(scrollBar.handlePosition, 100)
            mouseClick(scrollBar, 12, 230)
            compare(belowSpy.count, 1)
            fuzzyCompare(scrollBar.value, 0.5, 1e-6)
        }

        function test_radioBarAndItsSource() {
            activatedSpy.clear(); bySourceSpy.clear()
            mouseClick(radio, 150, 15)
            compare(radio.currentIndex, 1)
            compare(activatedSpy.count, 1)
            radio.currentIndexSource = 2
            compare(radio.currentIndex, 2)
            compare(bySourceSpy.count, 1)
            compare(activatedSpy.count, 1)
        }

        function test_cellDisplays() {
            switchDriver.value = true
            faderDriver.value = 0.25
            var level = findChild(crosspoint, "level")
            fuzzyCompare(level.y, 36 * 0.75, 1e-3)
            compare(crosspoint.color, "#660000")
            switchDriver.value = false
            compare(crosspoint.color, "#666666")
            var knob = findChild(tiny, "knob")
            compare(knob.source, "qrc:/Icons/Fader_Red.png")
            faderDriver.networkValue = 0x8000
            compare(knob.source, "qrc:/Icons/Fader_Green.png")
            faderDriver.value = 0
            compare(knob.source, "qrc:/Icons/Fader_Grey.png")
            compare(knob.y, 36 - 2 - 6)
        }

        function test_geqFaderIsLinear() {
            secondFaderDriver.value = 0.5
            fuzzyCompare(geq.knob.y + 11, 75, 0.01)
            mousePress(geq, 11, 75 + 11 + 3)        // within the knob, 3 pixels below its centre
            mouseMove(geq, 11, 30 + 11 + 3, -1, Qt.LeftButton)
            mouseRelease(geq, 11, 30 + 11 + 3)
            fuzzyCompare(secondFaderDriver.value, 1 - 30 / 150, 1 / 65535)
        }

        // 20 rows of 20 pixels in a 100-pixel view: the bar shows and a click below the handle
        // moves 0.66 of the view.
        function test_listBoxScrolls() {
            verify(listBox.scrollBar.visible)
            compare(listBox.view.contentY, 0)
            mouseClick(listBox.scrollBar, 12, 90)
            fuzzyCompare(listBox.view.contentY, 66, 1e-6)
            fuzzyCompare(listBox.scrollBar.value, 66 / 300, 1e-6)
            listBox.scrollBy(1000)
            compare(listBox.view.contentY, 300)
            listBox.scrollBy(-1000)
            compare(listBox.view.contentY, 0)
        }

        function test_copyAndPasteMenu() {
            mouseClick(textEdit.input, 5, 5, Qt.RightButton)
            var menus = findChildrenOfPopup(textEdit)
            verify(menus.opened)
            menus.copyFromInput()                    // no focus: selects everything and copies
            compare(textEdit.input.selectedText, "alpha")
            otherTextEdit.input.forceActiveFocus()
            otherTextEdit.input.selectAll()
            otherTextEdit.input.paste()
            compare(otherTextEdit.text, "alpha")
            otherTextEdit.text = "beta"
        }
        function findChildrenOfPopup(edit) {
            // The copy-and-paste menu is the popup whose input is the edit's input.
            var stack = [edit]
            while (stack.length > 0) {
                var item = stack.pop()
                for (var i = 0; i < item.data.length; ++i) {
                    var c = item.data[i]
                    if (c.input === edit.input && c.copyFromInput !== undefined) return c
                    if (c.data !== undefined) stack.push(c)
                }
            }
            return null
        }

        function test_aboutOpenGLChoice() {
            systemManager.useANGLEActiveStatus = false
            about.open()
            tryCompare(about, "opened", true)
            var box = findChild(about.contentItem, "openGL")
            verify(box.visible)                  // shown where the core runs on Windows
            verify(box.checked)                  // the opposite of the ANGLE status
            mouseClick(box, 5, box.height / 2)
            verify(!box.checked)
            compare(systemManager.useANGLEActiveStatus, true)
            about.close()
        }

        function test_imageButtonsShareABoolean() {
            switchDriver.value = false
            secondSwitchDriver.value = false
            mouseMove(imageA, 5, 5)
            systemManager.controlKeyDown = true
            verify(imageMaster.masterActive)
            mouseClick(imageA, 5, 5)
            compare(switchDriver.value, true)
            compare(secondSwitchDriver.value, true)
            systemManager.controlKeyDown = false
            mouseClick(imageA, 5, 5)
            compare(switchDriver.value, false)
            compare(secondSwitchDriver.value, true)
            verify(Qt.colorEqual(findChild(imageB, "tinyRectangle").color, "red"))
            mouseMove(root, 590, 490)
        }

        function test_confirmDialog() {
            okSpy.clear(); cancelSpy.clear()
            confirm.open()
            tryCompare(confirm, "opened", true)
            // Centred on the window, at least 250 x 160.
            verify(confirm.width >= 250 && confirm.height >= 160)
            var centre = confirm.contentItem.mapToItem(root, confirm.contentItem.width / 2, confirm.contentItem.height / 2)
            fuzzyCompare(centre.x, root.width / 2, 1)
            fuzzyCompare(centre.y, root.height / 2, 1)
            var ok = findChild(confirm.contentItem, "okButton")
            mouseClick(ok, 5, 5)
            compare(okSpy.count, 1)
            compare(cancelSpy.count, 0)
            tryCompare(confirm, "visible", false)
            verify(dialogOwner.activeFocus)
            warning.open()
            tryCompare(warning, "opened", true)
            var wc = warning.contentItem.mapToItem(dialogOwner, warning.contentItem.width / 2, warning.contentItem.height / 2)
            fuzzyCompare(wc.x, 100, 1)
            fuzzyCompare(wc.y, 50, 1)
            keyClick(Qt.Key_Escape)
            tryCompare(warning, "visible", false)
        }

        // The wheel moves the text by angle / 4, never below the top nor further up than its
        // height less two cursor heights; showing the box again goes back to the top.
        function test_textBoxScrolls() {
            var lowest = -(textBox.textEdit.height - 2 * textBox.textEdit.cursorRectangle.height)
            mouseWheel(textBox, 50, 30, 0, -120)
            compare(textBox.textOffset, -30)
            mouseWheel(textBox, 50, 30, 0, 240)
            compare(textBox.textOffset, 0)
            for (var i = 0; i < 20; ++i)
                mouseWheel(textBox, 50, 30, 0, -120)
            fuzzyCompare(textBox.textOffset, lowest, 1e-6)
            textBox.visible = false
            textBox.visible = true
            compare(textBox.textOffset, 0)
        }

        function test_colourPicker() {
            pickedSpy.clear()
            mouseClick(picker, 5, 5)
            tryCompare(picker.popup, "opened", true)
            compare(picker.popup.height, 3 * 30)
            var swatches = picker.popup.contentItem.children
            mouseClick(swatches[1], 5, 5)
            compare(pickedSpy.count, 1)
            compare(pickedSpy.signalArguments[0][0], 1)
            compare(picker.currentIndex, 1)
            tryCompare(picker.popup, "visible", false)
            verify(Qt.colorEqual(picker.button.normalRectColour, "green"))
        }

        function test_popupClosesOnRequest() {
            popup.open()
            verify(popup.opened)
            systemManager.forceCloseAllPopups()
            tryCompare(popup, "visible", false)
            popup.ignoreForceClose = true
            popup.open()
            systemManager.forceCloseAllPopups()
            verify(popup.visible)
            popup.close()
        }
    }
}
