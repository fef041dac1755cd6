import QtQuick 2.15
import BrindletComponents 1.0

// One recall-scope grid: check boxes for every pair of a column and a row, with collapsible
// column headers (turned to read upwards) above and row headers to the left. One mouse area
// handles the whole view: a press and release clicks the cell or header under the mouse, a
// drag of more than 15 pixels pans instead (whole cells while Control is held), and a press
// with Shift does neither. The cell and header under the mouse are found from the position,
// and only the cells in sight have items, so that a large grid needs no item per cell.
Item {
    id: view

    property var interfaceObject: null
    property int cellWidth: 37
    property int xAxisNodeWidth: 145   // height of the column-header band
    property int yAxisNodeHeight: 145  // width of the row-header band
    property real unscaledOffsetX: 0
    property real unscaledOffsetY: 0
    property real gridScale: 1
    property var hoveredCell: null
    property var hoveredNode: null
    // Application-wide key state (a test may set it): pans snap to whole cells while held.
    property bool controlKeyDown: typeof systemManager !== "undefined" && systemManager ? systemManager.controlKeyDown : false

    readonly property real hoverLineHeight: 30
    readonly property real scaledCell: cellWidth * gridScale
    readonly property real rowBand: yAxisNodeHeight * gridScale
    readonly property real columnBand: xAxisNodeWidth * gridScale
    readonly property real cellAreaX: rowBand
    readonly property real cellAreaY: hoverLineHeight + columnBand
    readonly property real cellAreaWidth: Math.max(0, width - rowBand)
    readonly property real cellAreaHeight: Math.max(0, height - columnBand - hoverLineHeight)
    readonly property var _xNodes: interfaceObject ? interfaceObject.xAxisNodes : null
    readonly property var _yNodes: interfaceObject ? interfaceObject.yAxisNodes : null
    readonly property var _cells: interfaceObject ? interfaceObject.cells : null
    readonly property int visibleColumns: interfaceObject ? interfaceObject.xAxisNodesTotalVisible : 8
    readonly property int visibleRows: interfaceObject ? interfaceObject.yAxisNodesTotalVisible : 0
    readonly property real panThreshold: 15

    function statusImage(status) {
        return status === 0 ? "qrc:/FilterChecked.png" : status === 1 ? "qrc:/FilterUnchecked.png" : "qrc:/FilterPartial.png"
    }
    function resetOrigin() {
        unscaledOffsetX = 0
        unscaledOffsetY = 0
    }
    // The k-th visible node of an axis model, or null.
    function visibleNode(nodes, k) {
        if (!nodes || k < 0)
            return null
        for (var i = 0; i < nodes.count; ++i) {
            var node = nodes.get(i)
            if (node.visible && k-- === 0)
                return node
        }
        return null
    }
    function clampOffset(offset, nodes) {
        var highest = nodes ? cellWidth * Math.max(0, nodes.count - 1) : 0
        return Math.max(0, Math.min(highest, offset))
    }
    function inCorner(px, py) {
        return px < cellAreaX && px >= 0 && py < cellAreaY && py >= hoverLineHeight
    }
    function updateHover(px, py) {
        var column = Math.floor((px - cellAreaX + unscaledOffsetX * gridScale) / scaledCell)
        var row = Math.floor((py - cellAreaY + unscaledOffsetY * gridScale) / scaledCell)
        var inCellsX = px >= cellAreaX && column < visibleColumns
        var inCellsY = py >= cellAreaY && row < visibleRows
        if (inCellsX && inCellsY && _cells) {
            hoveredCell = _cells.get(row * visibleColumns + column)
            hoveredNode = null
        } else if (inCellsX && py >= hoverLineHeight && py < cellAreaY) {
            hoveredCell = null
            hoveredNode = visibleNode(_xNodes, column)
        } else if (inCellsY && px >= 0 && px < cellAreaX) {
            hoveredCell = null
            hoveredNode = visibleNode(_yNodes, row)
        } else {
            hoveredCell = null
            hoveredNode = null
        }
    }

    onInterfaceObjectChanged: {
        hoveredCell = null
        hoveredNode = null
        resetOrigin()
    }

    Text {
        id: hoverLine
        objectName: "hoverLine"
        width: parent.width
        height: view.hoverLineHeight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: BrindletEnums.plainBright
        font.pixelSize: 16
        elide: Text.ElideMiddle
        text: {
            var cell = view.hoveredCell
            if (!cell || !view._xNodes || !view._yNodes)
                return ""
            var row = view._yNodes.get(cell.y)
            var column = view._xNodes.get(cell.x)
            return (row ? row.labelOneLine : "") + "      " + (column ? column.labelOneLine : "")
        }
    }

    // The cells: items only for those in sight.
    TableView {
        id: cellTable
        objectName: "cellTable"
        x: view.cellAreaX
        y: view.cellAreaY
        width: view.cellAreaWidth
        height: view.cellAreaHeight
        clip: true
        interactive: false
        reuseItems: true
        model: view.interfaceObject ? view.interfaceObject.cellTable : null
        contentX: view.unscaledOffsetX * view.gridScale
        contentY: view.unscaledOffsetY * view.gridScale
        columnWidthProvider: function() { return view.scaledCell }
        rowHeightProvider: function() { return view.scaledCell }
        delegate: Image {
            sourceSize: Qt.size(74, 74)
            source: view.statusImage(model.cell ? model.cell.cellStatus : 2)
        }
    }

    // Row headers.
    Item {
        id: rowHeaders
        y: view.cellAreaY
        width: view.rowBand
        height: view.cellAreaHeight
        clip: true
        Column {
            y: -view.unscaledOffsetY * view.gridScale
            width: parent.width
            Repeater {
                model: view._yNodes
                delegate: Item {
                    readonly property var node: model.qtObject
                    width: view.rowBand
                    height: view.scaledCell
                    visible: model.visible
                    Image {
                        id: rowExpander
                        x: 10 * model.depth * view.gridScale
                        anchors.verticalCenter: parent.verticalCenter
                        width: view.scaledCell / 2
                        height: width
                        visible: !model.isLeaf
                        source: model.childrenVisible ? "qrc:/Icons/Minus.svg" : "qrc:/Icons/Plus.svg"
                        sourceSize: Qt.size(width * 2, height * 2)
                    }
                    Text {
                        x: rowExpander.x + (model.isLeaf ? 0 : rowExpander.width + 4)
                        width: parent.width - x - 4
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        color: BrindletEnums.plainBright
                        text: model.label
                        font.pixelSize: 12 * view.gridScale
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }

    // Column headers; their expand images take their own clicks (above the view's mouse area).
    Item {
        id: columnHeaders
        x: view.cellAreaX
        y: view.hoverLineHeight
        width: view.cellAreaWidth
        height: view.columnBand
        clip: true
        z: 2
        Row {
            x: -view.unscaledOffsetX * view.gridScale
            height: parent.height
            Repeater {
                model: view._xNodes
                delegate: Item {
                    readonly property var node: model.qtObject
                    readonly property real iconSpace: model.isLeaf ? 4 : columnExpander.height + 10 * model.depth * view.gridScale + 6
                    width: view.scaledCell
                    height: view.columnBand
                    visible: model.visible
                    Text {
                        // Laid out lying down, then turned to read upwards from above the icon.
                        width: parent.height - parent.iconSpace - 4
                        height: parent.width
                        x: (parent.width - width) / 2
                        y: (parent.height - parent.iconSpace - height) / 2 + 2
                        rotation: -90
                        verticalAlignment: Text.AlignVCenter
                        color: BrindletEnums.plainBright
                        text: model.label
                        font.pixelSize: 12 * view.gridScale
                        fontSizeMode: Text.Fit
                        minimumPixelSize: 8
                        lineHeight: 0.9
                        elide: Text.ElideRight
                    }
                    Image {
                        id: columnExpander
                        objectName: "columnExpander"
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: parent.height - height - 2 - 10 * model.depth * view.gridScale
                        width: view.scaledCell / 2
                        height: width
                        visible: !model.isLeaf
                        source: model.childrenVisible ? "qrc:/Icons/Minus.svg" : "qrc:/Icons/Plus.svg"
                        sourceSize: Qt.size(width * 2, height * 2)
                        MouseArea {
                            anchors.fill: parent
                            enabled: parent.visible
                            onClicked: node.clicked()
                        }
                    }
                }
            }
        }
    }

    // Borders of the cell area, as long as the visible part of the grid.
    Rectangle {
        x: view.cellAreaX
        y: view.cellAreaY - 2
        height: 2
        width: Math.max(0, Math.min(view.cellAreaWidth, view.visibleColumns * view.scaledCell - view.unscaledOffsetX * view.gridScale))
        color: BrindletEnums.plainBright
    }
    Rectangle {
        x: view.cellAreaX - 2
        y: view.cellAreaY
        width: 2
        height: Math.max(0, Math.min(view.cellAreaHeight, view.visibleRows * view.scaledCell - view.unscaledOffsetY * view.gridScale))
        color: BrindletEnums.plainBright
    }
    // Markers that the view is panned: beside the column band for x, the row band for y.
    Rectangle {
        objectName: "panMarkerX"
        x: view.cellAreaX
        y: view.hoverLineHeight
        height: 2
        width: Math.min(view.unscaledOffsetX * view.gridScale, view.columnBand + view.scaledCell / 2)
        visible: view.unscaledOffsetX > 0
        color: BrindletEnums.plainBright
    }
    Rectangle {
        objectName: "panMarkerY"
        x: 0
        y: view.cellAreaY
        width: 2
        height: Math.min(view.unscaledOffsetY * view.gridScale, view.rowBand + view.scaledCell / 2)
        visible: view.unscaledOffsetY > 0
        color: BrindletEnums.plainBright
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        property bool gesture: false
        property bool panning: false
        property real pressX: 0
        property real pressY: 0
        property real pressOffsetX: 0
        property real pressOffsetY: 0

        onPressed: {
            view.updateHover(mouse.x, mouse.y)
            gesture = !(mouse.modifiers & Qt.ShiftModifier)
            panning = false
            pressX = mouse.x
            pressY = mouse.y
            pressOffsetX = view.unscaledOffsetX
            pressOffsetY = view.unscaledOffsetY
        }
        onPositionChanged: {
            if (gesture && pressed) {
                if (!panning && (Math.abs(mouse.x - pressX) > view.panThreshold || Math.abs(mouse.y - pressY) > view.panThreshold))
                    panning = true
                if (panning) {
                    var ox = view.clampOffset(pressOffsetX - (mouse.x - pressX) / view.gridScale, view._xNodes)
                    var oy = view.clampOffset(pressOffsetY - (mouse.y - pressY) / view.gridScale, view._yNodes)
                    if ((mouse.modifiers & Qt.ControlModifier) || view.controlKeyDown) {
                        ox = view.clampOffset(Math.round(ox / view.cellWidth) * view.cellWidth, view._xNodes)
                        oy = view.clampOffset(Math.round(oy / view.cellWidth) * view.cellWidth, view._yNodes)
                    }
                    view.unscaledOffsetX = ox
                    view.unscaledOffsetY = oy
                }
            }
            view.updateHover(mouse.x, mouse.y)
        }
        onReleased: {
            if (gesture && !panning) {
                view.updateHover(mouse.x, mouse.y)
                var cell = view.hoveredCell
                var node = view.hoveredNode
                if (cell)
                    cell.clicked()
                if (node)
                    node.clicked()
                if (view.inCorner(pressX, pressY) && view.inCorner(mouse.x, mouse.y))
                    view.resetOrigin()
            }
            gesture = false
            panning = false
            if (view.unscaledOffsetX < view.cellWidth / 2)
                view.unscaledOffsetX = 0
            if (view.unscaledOffsetY < view.cellWidth / 2)
                view.unscaledOffsetY = 0
            view.updateHover(mouse.x, mouse.y)
        }
        onEntered: view.updateHover(mouseX, mouseY)
        onExited: {
            view.hoveredCell = null
            view.hoveredNode = null
        }
    }

    // Back to the origin; shown only while the view is panned.
    Image {
        id: resetOriginControl
        objectName: "resetOrigin"
        x: (view.rowBand - width) / 2
        y: view.hoverLineHeight + (view.columnBand - height) / 2
        z: 3
        width: 25
        height: 25
        source: "qrc:/GridZero.png"
        sourceSize: Qt.size(width * 2, height * 2)
        visible: view.unscaledOffsetX !== 0 || view.unscaledOffsetY !== 0
        Rectangle {
            anchors.fill: parent
            color: "#20ffffff"
            visible: resetMouse.containsMouse
        }
        MouseArea {
            id: resetMouse
            anchors.fill: parent
            hoverEnabled: true
            enabled: parent.visible
            onClicked: view.resetOrigin()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: BrindletEnums.plainBright
        border.width: 1
    }
}
