import QtQuick 2.15
import Brindlet 1.0

// A numeric entry box with a value bar: shows a 16-bit parameter word as text, takes typed
// values, steps with the keys and follows a drag.
Item {
    id: edit
    width: 80; height: 30

    signal valueEdited()

    property var driver: null
    property int valueType: BrindletEnums.Raw
    property int valueUWORD: 0
    property real rawSubtracted: 0
    property real rawDivided: 1
    property real conversionOffset: 0
    property string gainUnitString: " dB"
    property real delayTemperature: 20
    property int clampMinUWORD: -1
    property int clampMaxUWORD: -1
    property bool showBar: true
    property bool editable: true
    property int pixelSize: height / 2
    property real fullRangePixels: 512
    property real minimumPerPixelChange: 0.33

    readonly property int minUWORD: driver ? driver.min : 0
    readonly property int maxUWORD: driver ? driver.max : 65535
    readonly property bool zeroAtMin: (driver && driver.zeroAtMin !== undefined) ? !!driver.zeroAtMin : false
    readonly property bool zeroInfAtMax: (driver && driver.zeroInfAtMax !== undefined) ? !!driver.zeroInfAtMax : false
    readonly property int currentUWORD: driver ? driver.networkValue : valueUWORD
    readonly property bool isAttack: minUWORD >= 0x8000
    readonly property var options: ({
        rawSubtracted: rawSubtracted, rawDivided: rawDivided, offset: conversionOffset,
        unit: gainUnitString, temperature: delayTemperature, zeroInfAtMax: zeroInfAtMax,
        min: minUWORD, max: maxUWORD, zeroAtMin: zeroAtMin, isAttack: isAttack })
    readonly property string displayText: BrindletEnums.valueText(valueType, currentUWORD, options)
    readonly property bool hovered: mouseArea.containsMouse
    readonly property bool editing: input.activeFocus
    readonly property real barHeight: Math.max(5, height / 5)
    readonly property real barFraction: barFractionOf(currentUWORD)
    property alias input: input
    property alias copyPastePopup: copyPaste

    function barFractionOf(w) {
        if (!driver)
            return 0
        var lo = minUWORD, hi = maxUWORD
        if (zeroInfAtMax && w === 0)
            return 1
        var f = 0
        if (valueType === BrindletEnums.MillisecondsBallistics) {
            if (lo < 0x8000) {
                if (w >= 0x8000 || hi >= 0x8000) return 0
                var r0 = 51200 / (0x8000 - lo), r1 = 51200 / (0x8000 - hi)
                f = (r1 !== r0) ? (51200 / (0x8000 - w) - r0) / (r1 - r0) : 0
            } else {
                if (w <= 0x8000 || lo <= 0x8000) return 0
                var a0 = 51200 / (hi - 0x8000), a1 = 51200 / (lo - 0x8000)
                f = (a1 !== a0) ? (51200 / (w - 0x8000) - a0) / (a1 - a0) : 0
            }
        } else {
            if (hi === lo)
                return 0
            var word = w
            if (valueType === BrindletEnums.GainWholedB && word !== 0)
                word = BrindletEnums.numberToUWORD(valueType, Math.floor((word - 32768) / 256 + conversionOffset), options)
            f = (Math.max(lo, word) - lo) / (hi - lo)
        }
        return Math.max(0, Math.min(1, f))
    }

    // Sets a word: zeroAtMin turns a word at or below the minimum into 0.
    function setValueUWORD(v) {
        if (zeroAtMin && v <= minUWORD)
            v = 0
        if (driver)
            driver.networkValue = v
        else
            valueUWORD = v
        valueEdited()
    }

    function stepMultiple(n) {
        var w = BrindletEnums.steppedUWORD(valueType, currentUWORD, n, options)
        if (w >= 0)
            setValueUWORD(w)
    }
    function stepUp() { stepMultiple(1) }
    function stepDown() { stepMultiple(-1) }

    function rebindText() { input.text = Qt.binding(function() { return edit.displayText }) }

    property bool cancelling: false
    // Commits the typed text; a text that reads as no value restores the display.
    function commit() {
        var w = BrindletEnums.typedTextToUWORD(valueType, input.text, options)
        if (w >= 0)
            setValueUWORD(w)
        else
            console.warn("Not a value here, the old one is kept:", JSON.stringify(input.text))
        cancelling = true
        input.focus = false
        edit.forceActiveFocus()
        cancelling = false
        rebindText()
        valueEdited()
    }

    function cancelEdit() {
        cancelling = true
        if (mouseArea.pressed && mouseArea.dragged && driver)
            driver.networkValue = mouseArea.startWord
        mouseArea.abandoned = true
        input.focus = false
        edit.focus = false
        cancelling = false
        rebindText()
    }

    function keepInClamp() {
        var w = currentUWORD
        if (clampMinUWORD >= 0 && w < clampMinUWORD)
            setValueUWORD(clampMinUWORD)
        else if (clampMaxUWORD >= 0 && w > clampMaxUWORD)
            setValueUWORD(clampMaxUWORD)
    }
    onClampMinUWORDChanged: keepInClamp()
    onClampMaxUWORDChanged: keepInClamp()
    onValueTypeChanged: rebindText()
    onVisibleChanged: if (!visible) { input.focus = false; edit.focus = false }

    // The word a drag of d pixels from word w0 gives.
    function dragWord(w0, d) {
        var lo = minUWORD, hi = maxUWORD
        var rate, w
        if (valueType === BrindletEnums.MillisecondsBallistics) {
            if (lo < 0x8000) {
                rate = (51200 / Math.max(1, 0x8000 - hi) - 51200 / Math.max(1, 0x8000 - lo)) / fullRangePixels
                rate = Math.max(rate, minimumPerPixelChange)
                var tr = Math.round(51200 / Math.max(1, 0x8000 - w0) + d * rate)
                w = tr < 1 ? lo : 0x8000 - Math.round(51200 / tr)
            } else {
                rate = (51200 / Math.max(1, lo - 0x8000) - 51200 / Math.max(1, hi - 0x8000)) / fullRangePixels
                rate = Math.max(rate, minimumPerPixelChange)
                var ta = Math.round(51200 / Math.max(1, w0 - 0x8000) + d * rate)
                w = ta < 1 ? hi : Math.round(51200 / ta) + 0x8000
            }
        } else {
            rate = Math.max((hi - lo) / fullRangePixels, minimumPerPixelChange)
            w = Math.round(w0 + d * rate)
        }
        if (clampMinUWORD >= 0) w = Math.max(clampMinUWORD, w)
        if (clampMaxUWORD >= 0) w = Math.min(clampMaxUWORD, w)
        return BrindletEnums.boundUWORD(w, lo, hi, zeroAtMin, zeroInfAtMax)
    }

    Keys.onPressed: {
        if (event.key === Qt.Key_Up) { stepMultiple(1); event.accepted = true }
        else if (event.key === Qt.Key_Down) { stepMultiple(-1); event.accepted = true }
        else if (event.key === Qt.Key_PageUp) { stepMultiple(5); event.accepted = true }
        else if (event.key === Qt.Key_PageDown) { stepMultiple(-5); event.accepted = true }
        else if (event.key === Qt.Key_Escape) { cancelEdit(); event.accepted = true }
    }

    // The frame lights while the control or its text has the focus (a click puts the cursor
    // into the text) and while hovered.
    Rectangle {
        objectName: "valueEditFrame"
        anchors.fill: parent
        color: BrindletEnums.background
        border.width: 1
        border.color: (edit.activeFocus || input.activeFocus || edit.hovered) ? BrindletEnums.tintMid : BrindletEnums.tintDark
    }

    DoubleClickThief {
        id: thief
        anchors.fill: parent
        stealDoubleClick: true
        stealRightClick: input.activeFocus
        onDoubleClicked: {
            if (!edit.editable) return
            input.forceActiveFocus()
            input.selectAll()
        }
        onRightMouseClicked: copyPaste.open()

        TextInput {
            id: input
            x: 2; y: 0
            width: edit.width - 4
            height: edit.showBar ? edit.height - edit.barHeight : edit.height
            text: edit.displayText
            readOnly: !edit.editable
            maximumLength: 10
            color: "white"
            font.pixelSize: edit.pixelSize
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            clip: true
            selectByMouse: true
            selectionColor: BrindletEnums.selectedTextBackground
            selectedTextColor: BrindletEnums.selectedTextColour
            onEditingFinished: if (!edit.cancelling) edit.commit()
            Keys.onPressed: {
                if (event.key === Qt.Key_Escape) { edit.cancelEdit(); event.accepted = true }
                else if (event.key === Qt.Key_Up) { edit.stepMultiple(1); event.accepted = true }
                else if (event.key === Qt.Key_Down) { edit.stepMultiple(-1); event.accepted = true }
                else if (event.key === Qt.Key_PageUp) { edit.stepMultiple(5); event.accepted = true }
                else if (event.key === Qt.Key_PageDown) { edit.stepMultiple(-5); event.accepted = true }
            }
        }

        MouseArea {
            id: mouseArea
            anchors.fill: parent
            enabled: !input.activeFocus
            hoverEnabled: true
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            property point pressPoint
            property int startWord: 0
            property bool movedX: false
            property bool movedY: false
            property real originX: 0
            property real originY: 0
            property bool dragged: movedX || movedY
            property bool abandoned: false
            onPressed: {
                edit.forceActiveFocus()
                pressPoint = Qt.point(mouse.x, mouse.y)
                movedX = false; movedY = false; abandoned = false
                var w0 = edit.currentUWORD
                if (edit.zeroInfAtMax && w0 < edit.minUWORD) w0 = edit.maxUWORD
                else if (edit.zeroAtMin && w0 < edit.minUWORD) w0 = edit.minUWORD
                startWord = w0
            }
            onPositionChanged: {
                if (!pressed || abandoned || !edit.showBar || !edit.driver) return
                if (!movedX && Math.abs(mouse.x - pressPoint.x) > 2) { movedX = true; originX = mouse.x }
                if (!movedY && Math.abs(mouse.y - pressPoint.y) > 2) { movedY = true; originY = mouse.y }
                if (!dragged) return
                var d = (movedX ? mouse.x - originX : 0) - (movedY ? mouse.y - originY : 0)
                var w = edit.dragWord(startWord, d)
                if (w !== edit.currentUWORD)
                    edit.setValueUWORD(w)
            }
            onReleased: {
                if (abandoned || dragged) return
                if (mouse.button === Qt.RightButton) {
                    copyPaste.open()
                    return
                }
                if (edit.editable && (!edit.showBar || mouse.y < edit.height - edit.barHeight)) {
                    input.forceActiveFocus()
                    input.cursorPosition = input.positionAt(mouse.x - input.x, mouse.y - input.y)
                }
            }
        }
    }

    Rectangle {
        id: bar
        visible: edit.showBar
        x: 0; width: edit.width
        height: edit.barHeight
        y: edit.height - height
        color: (edit.activeFocus || input.activeFocus || edit.hovered) ? BrindletEnums.tintMid : BrindletEnums.tintDark
        Rectangle {
            objectName: "barFill"
            height: parent.height
            width: edit.width * edit.barFraction
            color: BrindletEnums.tintBright
        }
    }

    BrindletCopyPastePopup { id: copyPaste; input: input; y: edit.height }
}
