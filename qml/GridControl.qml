import QtQuick 2.15
import QtQuick.Controls 2.15
import TWQml 1.0

// A large matrix of square cells with a row axis on the left and a column axis on top. The
// control only lays out, zooms, pans and reports: every cell, axis item and colour, and what a
// click or a dragged line or box of cells does, comes from the interface object (a page
// backend). Shift-drag previews a straight line of cells; Shift with Control a rectangle. The
// cells are drawn by one item, not an item each, so that a 64 x 64 matrix opens in one frame.
Item {
    id: grid

    property var interfaceObject: null
    property int cellWidth: 37
    property int leftAxisWidth: 105
    property int topAxisHeight: 30
    property real unscaledOffsetX: 0
    property real unscaledOffsetY: 0
    property real gridScale: 1
    readonly property var _leftAxis: interfaceObject ? interfaceObject.leftAxis : null
    readonly property var _topAxis: interfaceObject ? interfaceObject.topAxis : null
    property int numberOfColumns: !interfaceObject ? 1 : (_topAxis ? _topAxis.count : 0)
    // A grid without columns has no rows either.
    property int numberOfRows: !interfaceObject ? 1 : (numberOfColumns === 0 || !_leftAxis ? 0 : _leftAxis.count)
    property string leftAxisLabel: ""
    property string topAxisLabel: ""
    property bool showFaderMute: false
    property var gridSelectionPopup: null

    // Application-wide key state; a page (or a test) may bind these itself.
    property bool shiftKeyDown: typeof systemManager !== "undefined" && systemManager ? systemManager.shiftKeyDown : false
    property bool controlKeyDown: typeof systemManager !== "undefined" && systemManager ? systemManager.controlKeyDown : false

    readonly property real gridAreaX: leftAxisWidth + 30
    readonly property real gridAreaY: topAxisHeight + 30
    readonly property real gridAreaWidth: Math.max(0, width - leftAxisWidth - 30)
    readonly property real gridAreaHeight: Math.max(0, height - topAxisHeight - 30)
    readonly property real scaledCell: cellWidth * gridScale

    property real minZoom: {
        if (cellWidth <= 0)
            return 1
        var byHeight = gridAreaHeight / (numberOfRows * cellWidth + 2 * cellWidth)
        var byWidth = gridAreaWidth / (numberOfColumns * cellWidth + 2 * cellWidth)
        return Math.min(1, Math.max(0.05, Math.min(byHeight, byWidth)))
    }

    readonly property bool _allowControls: interfaceObject ? interfaceObject.allowControls === true : false
    readonly property bool _showText: interfaceObject ? interfaceObject.showText === true : false
    readonly property bool _crosspoints: _allowControls && showFaderMute

    signal clickedTopAxis(int column)
    signal clickedLeftAxis(int row)

    // The current press.
    property real _pressX: 0
    property real _pressY: 0
    property real _pressOffsetX: 0
    property real _pressOffsetY: 0
    property int _pressRow: -1
    property int _pressColumn: -1
    property bool _pressing: false
    property bool _panning: false
    property bool _shiftDrag: false
    property bool _boxMode: false
    property int _endRow: -1
    property int _endColumn: -1
    // Previewed cells of a line ({row, column} list) and the box (min row, min column, rows, columns).
    property var lineCells: []
    property var box: null
    property int previewColour: 0
    property int _wheelModifiers: 0

    function resetOrigin() {
        unscaledOffsetX = 0
        unscaledOffsetY = 0
    }

    function _clamp(v, lo, hi) { return Math.max(lo, Math.min(hi, v)) }
    function _maxOffsetX() { return Math.max(0, cellWidth * (numberOfColumns - 1)) }
    function _maxOffsetY() { return Math.max(0, cellWidth * (numberOfRows - 1)) }

    function columnAt(x) {
        if (x < gridAreaX || gridScale <= 0 || cellWidth <= 0)
            return -1
        return Math.floor(((x - gridAreaX) / gridScale + unscaledOffsetX) / cellWidth)
    }
    function rowAt(y) {
        if (y < gridAreaY || gridScale <= 0 || cellWidth <= 0)
            return -1
        return Math.floor(((y - gridAreaY) / gridScale + unscaledOffsetY) / cellWidth)
    }
    function _inGrid(row, column) {
        return row >= 0 && column >= 0 && row < numberOfRows && column < numberOfColumns
    }
    function _inGridArea(x, y) {
        return x >= gridAreaX && y >= gridAreaY && x < gridAreaX + gridAreaWidth && y < gridAreaY + gridAreaHeight
    }

    function adjustZoom(x, y, delta) {
        var oldScale = gridScale
        var newScale = _clamp(oldScale + delta / 1500, minZoom, 1)
        if ((controlKeyDown || (_wheelModifiers & Qt.ControlModifier)) && oldScale > 0 && newScale > 0) {
            // Keep the cell under the pointer under it.
            var px = _clamp(x - gridAreaX, 0, Math.min(gridAreaWidth, (cellWidth * numberOfColumns - unscaledOffsetX) * oldScale))
            var py = _clamp(y - gridAreaY, 0, Math.min(gridAreaHeight, (cellWidth * numberOfRows - unscaledOffsetY) * oldScale))
            unscaledOffsetX = _clamp(px / oldScale - px / newScale + unscaledOffsetX, 0, _maxOffsetX())
            unscaledOffsetY = _clamp(py / oldScale - py / newScale + unscaledOffsetY, 0, _maxOffsetY())
        }
        gridScale = newScale
    }

    // The cells of a dragged line from (r0, c0) to (r1, c1), snapped to a horizontal, vertical
    // or 45-degree direction and walked with the integer midpoint method.
    function lineBetween(r0, c0, r1, c1) {
        var dr = r1 - r0, dc = c1 - c0
        if (dr !== 0 && dc !== 0) {
            var t = dc / dr
            if (Math.abs(t) >= 2.414) {
                r1 = r0
            } else if (Math.abs(t) < 0.414) {
                c1 = c0
            } else {
                var m = Math.max(Math.abs(dr), Math.abs(dc))
                r1 = r0 + (dr > 0 ? m : -m)
                c1 = c0 + (dc > 0 ? m : -m)
            }
            dr = r1 - r0
            dc = c1 - c0
        }
        var rowsMajor = Math.abs(dr) >= Math.abs(dc)
        var majorStart = rowsMajor ? r0 : c0
        var minorPos = rowsMajor ? c0 : r0
        var dMajor = Math.abs(rowsMajor ? dr : dc)
        var dMinor = Math.abs(rowsMajor ? dc : dr)
        var majorSign = (rowsMajor ? dr : dc) < 0 ? -1 : 1
        var minorSign = (rowsMajor ? dc : dr) < 0 ? -1 : 1
        var forbid = false
        if (interfaceObject) {
            if (rowsMajor && typeof interfaceObject.shiftLineForbidColumnDupes === "function")
                forbid = interfaceObject.shiftLineForbidColumnDupes() === true
            else if (!rowsMajor && typeof interfaceObject.shiftLineForbidRowDupes === "function")
                forbid = interfaceObject.shiftLineForbidRowDupes() === true
        }
        var cells = []
        var allowed = true
        var d = 2 * dMinor - dMajor
        for (var k = 0; k <= dMajor; ++k) {
            var major = majorStart + k * majorSign
            var row = rowsMajor ? major : minorPos
            var column = rowsMajor ? minorPos : major
            if (allowed && _inGrid(row, column)) {
                cells.push({ row: row, column: column })
                if (forbid)
                    allowed = false
            }
            if (d > 0) {
                minorPos += minorSign
                allowed = true
                d -= 2 * dMajor
            }
            d += 2 * dMinor
        }
        return cells
    }

    function _updatePreview() {
        if (!_shiftDrag || !interfaceObject) {
            lineCells = []
            box = null
            return
        }
        if (_boxMode) {
            lineCells = []
            var b = { row: Math.min(_pressRow, _endRow), column: Math.min(_pressColumn, _endColumn),
                      rows: Math.abs(_endRow - _pressRow) + 1, columns: Math.abs(_endColumn - _pressColumn) + 1 }
            box = b
            previewColour = typeof interfaceObject.getBoxColour === "function"
                    ? interfaceObject.getBoxColour(b.row, b.column, b.rows, b.columns) : 0
        } else {
            box = null
            var cells = lineBetween(_pressRow, _pressColumn, _endRow, _endColumn)
            lineCells = cells
            previewColour = typeof interfaceObject.getLineColour === "function"
                    ? interfaceObject.getLineColour(cells.map(function(c) { return c.row }),
                                                    cells.map(function(c) { return c.column })) : 0
        }
    }

    function _boxPermitted() {
        return interfaceObject && typeof interfaceObject.shiftBoxPermitted === "function"
                && interfaceObject.shiftBoxPermitted() === true
    }

    function _abandonShiftDrag() {
        _shiftDrag = false
        _updatePreview()
    }

    function _openDialog(dialog) {
        if (dialog && gridSelectionPopup && typeof gridSelectionPopup.openSelection === "function")
            gridSelectionPopup.openSelection(dialog)
    }

    onShiftKeyDownChanged: if (!shiftKeyDown && _shiftDrag) _abandonShiftDrag()
    onControlKeyDownChanged: {
        if (_shiftDrag) {
            _boxMode = controlKeyDown && _boxPermitted()
            _updatePreview()
        }
    }
    onInterfaceObjectChanged: _abandonShiftDrag()

    function _press(x, y, button, modifiers) {
        var shift = shiftKeyDown || (modifiers & Qt.ShiftModifier)
        var control = controlKeyDown || (modifiers & Qt.ControlModifier)
        _pressing = true
        _pressX = x
        _pressY = y
        _pressOffsetX = unscaledOffsetX
        _pressOffsetY = unscaledOffsetY
        _pressRow = rowAt(y)
        _pressColumn = columnAt(x)
        _panning = false
        _shiftDrag = false
        if (button === Qt.LeftButton && shift && _inGridArea(x, y) && _inGrid(_pressRow, _pressColumn)) {
            _shiftDrag = true
            _endRow = _pressRow
            _endColumn = _pressColumn
            _boxMode = control && _boxPermitted()
            _updatePreview()
        }
    }

    function _move(x, y, buttons, modifiers) {
        if (!_pressing || !(buttons & Qt.LeftButton))
            return
        if (_shiftDrag) {
            var shift = shiftKeyDown || (modifiers & Qt.ShiftModifier)
            if (!shift) {
                _abandonShiftDrag()
                return
            }
            var control = controlKeyDown || (modifiers & Qt.ControlModifier)
            _boxMode = control && _boxPermitted()
            var r = rowAt(y), c = columnAt(x)
            if (_inGridArea(x, y) && _inGrid(r, c)) {
                _endRow = r
                _endColumn = c
            }
            _updatePreview()
            return
        }
        if (!_panning && (Math.abs(x - _pressX) > 15 || Math.abs(y - _pressY) > 15))
            _panning = true
        if (_panning && gridScale > 0) {
            var ox = _pressOffsetX - (x - _pressX) / gridScale
            var oy = _pressOffsetY - (y - _pressY) / gridScale
            if (controlKeyDown || (modifiers & Qt.ControlModifier)) {
                ox = Math.round(ox / cellWidth) * cellWidth
                oy = Math.round(oy / cellWidth) * cellWidth
            }
            unscaledOffsetX = _clamp(ox, 0, _maxOffsetX())
            unscaledOffsetY = _clamp(oy, 0, _maxOffsetY())
        }
    }

    function _release(x, y, button) {
        if (!_pressing)
            return
        _pressing = false
        if (button !== Qt.LeftButton)
            return
        var r = rowAt(y), c = columnAt(x)
        if (_shiftDrag) {
            if (_inGridArea(x, y) && _inGrid(r, c)) {
                _endRow = r
                _endColumn = c
                _updatePreview()
            }
            if (interfaceObject) {
                var dialog = null
                if (_boxMode && box && typeof interfaceObject.shiftBoxClick === "function")
                    dialog = interfaceObject.shiftBoxClick(box.row, box.column, box.rows, box.columns)
                else if (!_boxMode && typeof interfaceObject.shiftLineClick === "function")
                    dialog = interfaceObject.shiftLineClick(lineCells.map(function(p) { return p.row }),
                                                            lineCells.map(function(p) { return p.column }))
                _openDialog(dialog)
            }
        } else if (!_panning && interfaceObject) {
            var pressedInArea = _inGridArea(_pressX, _pressY)
            if (pressedInArea && _inGridArea(x, y) && r === _pressRow && c === _pressColumn && _inGrid(r, c)) {
                if (interfaceObject.clicked(r, c) === true && typeof interfaceObject.clickedGridSelection === "function")
                    _openDialog(interfaceObject.clickedGridSelection(r, c))
            } else if (_pressRow === -1 && _pressColumn >= 0 && _pressColumn < numberOfColumns && c === _pressColumn
                       && _pressY >= gridAreaY - topAxisHeight * gridScale && _pressX < gridAreaX + gridAreaWidth) {
                clickedTopAxis(_pressColumn)
            } else if (_pressColumn === -1 && _pressRow >= 0 && _pressRow < numberOfRows && r === _pressRow
                       && _pressX >= gridAreaX - leftAxisWidth * gridScale && _pressY < gridAreaY + gridAreaHeight) {
                clickedLeftAxis(_pressRow)
            }
        }
        if (!_panning && !_shiftDrag && _inCorner(_pressX, _pressY) && _inCorner(x, y))
            resetOrigin()
        if (unscaledOffsetX < cellWidth / 2)
            unscaledOffsetX = 0
        if (unscaledOffsetY < cellWidth / 2)
            unscaledOffsetY = 0
        _shiftDrag = false
        _panning = false
        _updatePreview()
    }

    function _inCorner(x, y) {
        return x < gridAreaX && x >= gridAreaX - leftAxisWidth && y < gridAreaY && y >= gridAreaY - topAxisHeight
    }

    // -- grid area: cells, lines and the drag preview
    Item {
        id: gridArea
        x: grid.gridAreaX
        y: grid.gridAreaY
        width: grid.gridAreaWidth
        height: grid.gridAreaHeight
        clip: true

        GridCellLayer {
            id: cellLayer
            objectName: "gridCellLayer"
            anchors.fill: parent
            cells: grid.interfaceObject && grid.interfaceObject.cells ? grid.interfaceObject.cells : []
            cellWidth: grid.cellWidth
            offsetX: grid.unscaledOffsetX
            offsetY: grid.unscaledOffsetY
            cellScale: grid.gridScale
            showText: grid._showText
            crosspoints: grid._crosspoints
        }

        // Grid lines: one per axis item (its leading edge), plus the closing edges. Built from
        // the axis models so that a growing axis adds lines instead of rebuilding them all.
        Repeater {
            model: grid._leftAxis && grid.numberOfRows > 0 ? grid._leftAxis : 0
            Rectangle {
                x: -grid.unscaledOffsetX * grid.gridScale
                y: (grid.cellWidth * index - grid.unscaledOffsetY) * grid.gridScale
                width: grid.numberOfColumns * grid.scaledCell + 1
                height: 1
                color: "white"
            }
        }
        Rectangle {
            x: -grid.unscaledOffsetX * grid.gridScale
            y: (grid.cellWidth * grid.numberOfRows - grid.unscaledOffsetY) * grid.gridScale
            width: grid.numberOfColumns * grid.scaledCell + 1
            height: 1
            color: "white"
        }
        Repeater {
            model: grid._topAxis && grid.numberOfColumns > 0 ? grid._topAxis : 0
            Rectangle {
                x: (grid.cellWidth * index - grid.unscaledOffsetX) * grid.gridScale
                y: -grid.unscaledOffsetY * grid.gridScale
                width: 1
                height: grid.numberOfRows * grid.scaledCell + 1
                color: "white"
            }
        }
        Rectangle {
            x: (grid.cellWidth * grid.numberOfColumns - grid.unscaledOffsetX) * grid.gridScale
            y: -grid.unscaledOffsetY * grid.gridScale
            width: 1
            height: grid.numberOfRows * grid.scaledCell + 1
            color: "white"
        }

        Repeater {
            id: linePreview
            model: grid.lineCells
            Rectangle {
                x: (grid.cellWidth * modelData.column - grid.unscaledOffsetX + 5) * grid.gridScale
                y: (grid.cellWidth * modelData.row - grid.unscaledOffsetY + 5) * grid.gridScale
                width: (grid.cellWidth - 8) * grid.gridScale
                height: width
                color: grid.previewColour === 0 ? "black" : (grid.previewColour === 1 ? "white" : "grey")
                border.color: grid.previewColour === 0 ? "white" : "black"
                border.width: 1
            }
        }
        Rectangle {
            id: boxPreview
            visible: grid.box !== null
            x: grid.box ? (grid.cellWidth * grid.box.column - grid.unscaledOffsetX + 5) * grid.gridScale : 0
            y: grid.box ? (grid.cellWidth * grid.box.row - grid.unscaledOffsetY + 5) * grid.gridScale : 0
            width: grid.box ? (grid.cellWidth * grid.box.columns - 8) * grid.gridScale : 0
            height: grid.box ? (grid.cellWidth * grid.box.rows - 8) * grid.gridScale : 0
            color: grid.previewColour === 0 ? "black" : (grid.previewColour === 1 ? "white" : "grey")
            border.color: grid.previewColour === 0 ? "white" : "black"
            border.width: 1
        }
    }

    // -- row axis
    Item {
        id: rowAxis
        x: grid.gridAreaX - width
        y: grid.gridAreaY
        width: grid.leftAxisWidth * grid.gridScale
        height: grid.gridAreaHeight
        clip: true
        Repeater {
            id: rowAxisRepeater
            model: grid._leftAxis && grid.numberOfRows > 0 ? grid._leftAxis : 0
            Item {
                y: (grid.cellWidth * index - grid.unscaledOffsetY) * grid.gridScale
                width: rowAxis.width
                height: grid.scaledCell
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 2
                    color: model.available === false ? "#666666" : "transparent"
                    border.width: model.hasColour === true ? 2 : 0
                    border.color: model.hasColour === true ? model.colour : "transparent"
                }
                Text {
                    anchors.fill: parent
                    anchors.margins: 2
                    anchors.rightMargin: parent.height
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: model.label !== undefined ? model.label : ""
                    color: "white"
                    font.family: "Arial"
                    font.pixelSize: Math.max(1, 12 * grid.gridScale)
                    fontSizeMode: Text.Fit
                    minimumPixelSize: Math.max(1, 8 * grid.gridScale)
                    elide: Text.ElideRight
                }
                Text {
                    anchors.right: parent.right
                    width: parent.height
                    height: parent.height
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                    text: model.extraText !== undefined ? model.extraText : ""
                    color: "white"
                    font.family: "Arial"
                    font.pixelSize: Math.max(1, 12 * grid.gridScale)
                }
            }
        }
    }
    Rectangle {
        x: rowAxis.x - 2; y: rowAxis.y - 2
        width: rowAxis.width + 4; height: rowAxis.height + 4
        color: "transparent"; border.color: "white"; border.width: 2
    }

    // -- column axis
    Item {
        id: columnAxis
        x: grid.gridAreaX
        y: grid.gridAreaY - height
        width: grid.gridAreaWidth
        height: grid.topAxisHeight * grid.gridScale
        clip: true
        Repeater {
            id: columnAxisRepeater
            model: grid._topAxis && grid.numberOfColumns > 0 ? grid._topAxis : 0
            Item {
                x: (grid.cellWidth * index - grid.unscaledOffsetX) * grid.gridScale
                width: grid.scaledCell
                height: columnAxis.height
                Rectangle {
                    x: 2; y: 2
                    width: parent.width - 4
                    height: Math.max(0, (grid.topAxisHeight - 3) * grid.gridScale)
                    color: model.available === false ? "#666666" : "transparent"
                    border.width: model.hasColour === true ? 2 : 0
                    border.color: model.hasColour === true ? model.colour : "transparent"
                }
                Text {
                    width: parent.width
                    height: grid.scaledCell
                    anchors.bottom: parent.bottom
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: model.label !== undefined ? model.label : ""
                    color: "white"
                    font.family: "Arial"
                    font.pixelSize: Math.max(1, 14 * grid.gridScale)
                    fontSizeMode: Text.Fit
                    minimumPixelSize: Math.max(1, 8 * grid.gridScale)
                }
                Text {
                    // Centred above the number, so that a long name does not run into it.
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: -grid.scaledCell / 2
                    rotation: -90
                    text: model.name !== undefined ? model.name : ""
                    color: "white"
                    font.family: "Arial"
                    font.pixelSize: Math.max(1, 12 * grid.gridScale)
                }
            }
        }
    }
    Rectangle {
        x: columnAxis.x - 2; y: columnAxis.y - 2
        width: columnAxis.width + 4; height: columnAxis.height + 4
        color: "transparent"; border.color: "white"; border.width: 2
    }

    // -- titles and scroll indicators
    Text {
        x: grid.gridAreaX
        y: 0
        height: 30
        verticalAlignment: Text.AlignVCenter
        text: grid.topAxisLabel
        color: "white"
        font.family: "Arial"
        font.pixelSize: 20
    }
    Text {
        x: 15 - width / 2
        y: grid.gridAreaY + grid.gridAreaHeight / 2 - height / 2
        rotation: -90
        text: grid.leftAxisLabel
        color: "white"
        font.family: "Arial"
        font.pixelSize: 20
    }
    Rectangle {
        id: columnScrollBar
        x: grid.gridAreaX
        y: columnAxis.y - 2
        height: 2
        width: Math.min(grid.unscaledOffsetX * grid.gridScale, (grid.gridAreaWidth + grid.cellWidth / 2) * grid.gridScale)
        color: "white"
    }
    Rectangle {
        id: rowScrollBar
        x: rowAxis.x - 2
        y: grid.gridAreaY
        width: 2
        height: Math.min(grid.unscaledOffsetY * grid.gridScale, (grid.gridAreaHeight + grid.cellWidth / 2) * grid.gridScale)
        color: "white"
    }

    // -- corner: back to the origin
    Item {
        id: corner
        visible: grid.unscaledOffsetX !== 0 || grid.unscaledOffsetY !== 0
        width: 25 * grid.gridScale
        height: width
        x: grid.gridAreaX - width
        y: grid.gridAreaY - height
        readonly property bool hovered: mouseArea.containsMouse && grid._inCorner(mouseArea.mouseX, mouseArea.mouseY)
        Rectangle { anchors.fill: parent; color: "#75283c3c"; visible: corner.hovered }
        Image { anchors.fill: parent; source: "qrc:/GridZero.png"; sourceSize: Qt.size(width, height) }
        Rectangle { anchors.fill: parent; color: "#20ffffff"; visible: corner.hovered }
    }

    // White frame round the whole control.
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: "white"
        border.width: 1
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        onPressed: grid._press(mouse.x, mouse.y, mouse.button, mouse.modifiers)
        onPositionChanged: grid._move(mouse.x, mouse.y, mouse.buttons, mouse.modifiers)
        onReleased: grid._release(mouse.x, mouse.y, mouse.button)
        onCanceled: { grid._pressing = false; grid._abandonShiftDrag() }
        onClicked: {
            if (mouse.button !== Qt.RightButton)
                return
            var r = grid.rowAt(grid._pressY), c = grid.columnAt(grid._pressX)
            if (r >= 0 && c >= 0 && grid._allowControls && grid.showFaderMute) {
                contextMenu.row = r
                contextMenu.column = c
                // At the pointer, in this control's own coordinates.
                contextMenu.popup(mouse.x, mouse.y)
            }
        }
        onWheel: {
            if (grid._shiftDrag)
                grid._abandonShiftDrag()
            grid._wheelModifiers = wheel.modifiers
            grid.adjustZoom(wheel.x, wheel.y, wheel.angleDelta.y)
            grid._wheelModifiers = 0
        }
    }

    readonly property alias _contextMenu: contextMenu

    Menu {
        id: contextMenu
        objectName: "gridContextMenu"
        property int row: -1
        property int column: -1
        width: 150
        font.pixelSize: 14
        background: Rectangle {
            implicitWidth: 150
            color: "#1e1e1e"
            border.color: "#466e6e"
            border.width: 1
            radius: 3
        }
        MenuItem { objectName: "gridMenuSet0dB"; text: "Set to 0dB"; onTriggered: grid.interfaceObject.set0dB(contextMenu.row, contextMenu.column) }
        MenuItem { objectName: "gridMenuSetMInf"; text: "Set to -Inf"; onTriggered: grid.interfaceObject.setMInfdB(contextMenu.row, contextMenu.column) }
        MenuItem { objectName: "gridMenuToggleMute"; text: "Toggle Mute"; onTriggered: grid.interfaceObject.toggleMute(contextMenu.row, contextMenu.column) }
        MenuItem { objectName: "gridMenuClose"; text: "Close Menu"; onTriggered: contextMenu.close() }
    }
}
