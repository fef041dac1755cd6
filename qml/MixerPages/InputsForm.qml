// The Inputs tab of the Channels page: one row per input (a stereo pair is one row), under
// column heads. A click on a box selects that input and column and shows the selected-input
// form in the list's place, with the heads and the selected row's blocks still there to switch
// columns (as on the Zones tab); the current column's head or block, the back button or Escape
// go back to the list where it was. Hovering a box asks the unit to monitor that point of the
// channel. The list is scrolled by dragging, by the wheel, by the scroll bar and by the up and
// down buttons, and stops where its last row meets the bottom; rows are pooled by the view.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import BrindletComponents 1.0

Item {
    id: inputsForm
    objectName: "inputsForm"

    // The selected form asks for the library popup of the page.
    signal libraryRequested(int input, int entryType)

    readonly property var rows: systemManager.inputChannelBackendsNoRHS || []
    readonly property int rowPitch: 53
    readonly property int headHeight: 40
    readonly property int dragThreshold: 15
    // True while a popup of the page is up: Escape is the popup's then.
    property bool popupOpen: false
    property var selectedChannel: null
    property int selectedTab: 0
    property real savedContentY: 0
    // The hovered row (list index) and column, -1 for none.
    property int hoveredRow: -1
    property int hoveredColumn: -1
    readonly property bool hasSelection: selectedChannel !== null
    readonly property real listWidth: Math.max(0, width - scrollColumn.width - 6)
    readonly property var columnX: columns.columnPositions(listWidth)
    readonly property alias list: list
    readonly property alias selectedForm: selectedForm

    // The column tables (no channel: never shown).
    InputStrip { id: columns; visible: false; width: inputsForm.listWidth }

    function rowOf(channel) {
        for (var i = 0; i < rows.length; ++i)
            if (rows[i] === channel)
                return i
        return -1
    }
    function linkedRow(i) { return i >= 0 && i < rows.length && !!rows[i].channelConnectionCompleted }
    // The list stops where its last row meets the bottom of the area, a full page shown.
    readonly property real contentHeight: Math.max(0, rows.length * rowPitch - (rowPitch - 48))
    readonly property real maxContentY: Math.max(0, contentHeight - list.height)
    // While a channel is selected the scroll bar runs over the rows (each row at the top).
    readonly property real maxSelectionY: Math.max(0, (rows.length - 1) * rowPitch)
    function clampY(y) { return Math.max(0, Math.min(maxContentY, y)) }

    // The unit's monitor: a point of an input, or nothing.
    function monitorPoint(input, column) {
        if (typeof systemManager.monitorInputPoint === "function")
            systemManager.monitorInputPoint(input, columns.monitorPoints[column])
    }
    function monitorClear() {
        if (typeof systemManager.monitorClear === "function")
            systemManager.monitorClear()
    }
    function monitorSelected() {
        if (selectedChannel)
            monitorPoint(selectedChannel.channelNumber, selectedTab)
        else
            monitorClear()
    }
    function monitorHovered() {
        if (hoveredRow >= 0 && hoveredColumn >= 0 && linkedRow(hoveredRow))
            monitorPoint(rows[hoveredRow].channelNumber, hoveredColumn)
        else
            monitorSelected()
    }
    function setHover(row, column) {
        if (row >= 0 && !linkedRow(row))
            row = -1
        if (row < 0)
            column = -1
        if (row === hoveredRow && column === hoveredColumn)
            return
        hoveredRow = row
        hoveredColumn = column
        monitorHovered()
    }

    // Selects a row and a column (nothing for a row still linking).
    function select(row, column) {
        if (!linkedRow(row) || column < 0 || column >= columns.columnCount)
            return
        var channel = rows[row]
        if (!hasSelection)
            savedContentY = list.contentY
        var isNew = channel !== selectedChannel
        selectedChannel = channel
        selectedTab = column
        list.contentY = clampY(row * rowPitch)
        hoveredRow = -1
        hoveredColumn = -1
        monitorSelected()
        if (isNew)
            channel.becameVisible(true)
    }
    // A head or a block of the selected row clicked: another column switches the panel, the
    // current one goes back to the list.
    function columnClicked(c) {
        if (!hasSelection || c < 0)
            return
        if (c === selectedTab)
            exitSelection()
        else
            select(rowOf(selectedChannel), c)
    }
    function exitSelection() {
        if (!hasSelection)
            return
        selectedChannel = null
        hoveredRow = -1
        hoveredColumn = -1
        list.contentY = clampY(savedContentY)
        monitorClear()
    }
    function dropSelection() {
        selectedChannel = null
        hoveredRow = -1
        hoveredColumn = -1
        list.contentY = 0
    }
    // Select an input by its channel number (a right half selects its pair).
    function goToInputStrip(input, column) {
        for (var i = 0; i < rows.length; ++i) {
            var n = rows[i].channelNumber
            if (n === input || (rows[i].isStereoLHS && n + 1 === input)) {
                select(i, column)
                return
            }
        }
    }
    function step(delta) {
        if (hasSelection) {
            var r = rowOf(selectedChannel) + delta
            if (r >= 0 && r < rows.length)
                select(r, selectedTab)
            return
        }
        var current = Math.round(list.contentY / rowPitch)
        list.contentY = clampY((current + delta) * rowPitch)
    }
    function contextualHelpString() {
        return hasSelection ? selectedForm.contextualHelpString() : "Channels.htm#Channels.Inputs"
    }

    onRowsChanged: {
        if (selectedChannel && rowOf(selectedChannel) < 0)
            dropSelection()
    }
    onVisibleChanged: if (visible) monitorSelected()
    Connections {
        target: systemManager
        ignoreUnknownSignals: true
        function onConnectionStatusChanged() { inputsForm.dropSelection() }
        function onInputStereosChanged() { inputsForm.dropSelection() }
    }
    Connections {
        target: inputsForm.selectedChannel
        ignoreUnknownSignals: true
        function onIsStereoRHSChanged() { if (inputsForm.selectedChannel.isStereoRHS) inputsForm.exitSelection() }
    }
    Shortcut {
        sequence: "Escape"
        enabled: inputsForm.visible && inputsForm.hasSelection && !selectedForm.gridSelection.opened
                 && !inputsForm.popupOpen && !inputsForm.editingText
        onActivated: inputsForm.exitSelection()
    }
    // A text field being edited keeps Escape for itself (the name editor puts its name back).
    readonly property bool editingText: {
        var item = Window.activeFocusItem
        return !!item && item.cursorPosition !== undefined
    }

    // ---- column heads
    Item {
        id: heads
        objectName: "columnHeads"
        width: inputsForm.listWidth
        height: inputsForm.headHeight
        Repeater {
            model: columns.columnCount
            Text {
                objectName: "head" + index
                // The name head gives its place to the back button while a channel is selected.
                visible: !(index === 0 && inputsForm.hasSelection)
                x: inputsForm.columnX[index]
                width: columns.columnWidths[index]
                height: heads.height
                text: columns.columnTitles[index]
                color: inputsForm.hasSelection && index === inputsForm.selectedTab ? BrindletEnums.tintBright : "white"
                font.pixelSize: 12
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        MouseArea {
            objectName: "headsArea"
            anchors.fill: parent
            hoverEnabled: true
            enabled: inputsForm.hasSelection
            onPositionChanged: {
                var c = columns.columnAt(mouse.x)
                inputsForm.setHover(c >= 0 ? inputsForm.rowOf(inputsForm.selectedChannel) : -1, c)
            }
            onExited: inputsForm.setHover(-1, -1)
            onClicked: inputsForm.columnClicked(columns.columnAt(mouse.x))
        }
    }

    // ---- the list
    ListView {
        id: list
        objectName: "inputList"
        y: inputsForm.headHeight
        width: inputsForm.listWidth
        height: inputsForm.height - y
        visible: !inputsForm.hasSelection
        clip: true
        interactive: false
        reuseItems: true
        cacheBuffer: 0
        spacing: inputsForm.rowPitch - 48
        model: inputsForm.rows
        boundsBehavior: Flickable.StopAtBounds
        delegate: InputStrip {
            objectName: "inputRow" + index
            width: list.width
            channel: modelData
            columnX: inputsForm.columnX
            hoveredColumn: index === inputsForm.hoveredRow ? inputsForm.hoveredColumn : -1
        }

        MouseArea {
            id: listArea
            objectName: "listArea"
            anchors.fill: parent
            hoverEnabled: true
            property real pressY: 0
            property real pressContentY: 0
            property bool dragging: false
            function rowAt(y) {
                var r = Math.floor((y + list.contentY) / inputsForm.rowPitch)
                return r >= 0 && r < inputsForm.rows.length ? r : -1
            }
            onPressed: {
                pressY = mouse.y
                pressContentY = list.contentY
                dragging = false
            }
            onPositionChanged: {
                if (pressed) {
                    if (!dragging && Math.abs(mouse.y - pressY) > inputsForm.dragThreshold)
                        dragging = true
                    if (dragging)
                        list.contentY = inputsForm.clampY(pressContentY - (mouse.y - pressY))
                    return
                }
                var r = rowAt(mouse.y)
                inputsForm.setHover(r, r >= 0 ? columns.columnAt(mouse.x) : -1)
            }
            onReleased: {
                if (!dragging)
                    inputsForm.select(rowAt(mouse.y), columns.columnAt(mouse.x))
                dragging = false
            }
            onExited: inputsForm.setHover(-1, -1)
            onWheel: scrollBar.setFromPosition(scrollBar.handlePosition + scrollBar.handleLength / 2 - wheel.angleDelta.y / 10)
        }
    }

    SelectedInputForm {
        id: selectedForm
        y: inputsForm.headHeight
        width: inputsForm.listWidth
        height: inputsForm.height - y
        visible: inputsForm.hasSelection
        channel: inputsForm.selectedChannel
        column: inputsForm.selectedTab
        columnX: inputsForm.columnX
        onExitRequested: inputsForm.exitSelection()
        onColumnClicked: inputsForm.columnClicked(column)
        onLibraryRequested: inputsForm.libraryRequested(input, entryType)
        // Any movement over the form re-sends its point. A handler, not an area over the form:
        // an area there took the hover from every control of the panels.
        HoverHandler {
            objectName: "selectedFormHover"
            onPointChanged: if (hovered) inputsForm.monitorSelected()
        }
    }

    // Back to the list, over the name head while a channel is selected (as on the Zones tab).
    BrindletButton {
        objectName: "exitButton"
        visible: inputsForm.hasSelection
        x: 0
        y: (inputsForm.headHeight - height) / 2
        z: 2
        width: 70
        height: 30
        text: "\u25C0 Back"
        onClicked: inputsForm.exitSelection()
    }

    // ---- scrolling
    Column {
        id: scrollColumn
        objectName: "scrollColumn"
        anchors.right: parent.right
        y: inputsForm.headHeight
        width: 34
        spacing: 4
        component StepButton: BrindletButton {
            property bool up: true
            width: 34; height: 30
            Canvas {
                anchors.centerIn: parent
                width: 14; height: 8
                onPaint: {
                    var c = getContext("2d")
                    c.reset()
                    c.fillStyle = "white"
                    c.beginPath()
                    if (parent.up) { c.moveTo(0, 8); c.lineTo(7, 0); c.lineTo(14, 8) }
                    else { c.moveTo(0, 0); c.lineTo(7, 8); c.lineTo(14, 0) }
                    c.fill()
                }
            }
        }
        StepButton { objectName: "upButton"; up: true; onClicked: inputsForm.step(-1) }
        StepButton { objectName: "downButton"; up: false; onClicked: inputsForm.step(1) }
        BrindletScrollBar {
            id: scrollBar
            objectName: "scrollBar"
            width: 34
            height: inputsForm.height - inputsForm.headHeight - 2 * 34 - 4
            from: 0
            to: inputsForm.hasSelection ? inputsForm.maxSelectionY : inputsForm.maxContentY
            valueSource: inputsForm.hasSelection ? inputsForm.rowOf(inputsForm.selectedChannel) * inputsForm.rowPitch
                                                 : list.contentY
            onMoved: {
                if (!inputsForm.hasSelection) {
                    list.contentY = inputsForm.clampY(value)
                    return
                }
                var r = Math.max(0, Math.ceil((value - 24) / inputsForm.rowPitch))
                if (r < inputsForm.rows.length && inputsForm.rows[r] !== inputsForm.selectedChannel)
                    inputsForm.select(r, inputsForm.selectedTab)
            }
            onClickedAbove: inputsForm.step(-1)
            onClickedBelow: inputsForm.step(1)
        }
    }
}
