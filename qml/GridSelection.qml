import QtQuick 2.15
import BrindletComponents 1.0

// One grid of a grid-selection dialog: a button per cell in single selection, a toggle per
// cell otherwise, with tri-state row and all-cells check boxes. The grid model is a
// cGridSelectionBackend; a cell's object is the "qtObject" role of the item list.
Item {
    id: grid

    property var gridModel: null
    property bool isSingleSelection: true
    property bool showCheckboxes: false
    property Item popupParent: null
    // The cell under the pointer, or null.
    property var hoveredItem: null
    readonly property string hoveredInfoString: hoveredItem ? hoveredItem.hoveredInfoString : ""

    readonly property int columns: gridModel ? gridModel.columns : 0
    readonly property int rows: gridModel ? gridModel.rows : 0
    readonly property int itemWidth: gridModel ? gridModel.itemWidth : 0
    readonly property int itemHeight: gridModel ? gridModel.itemHeight : 0
    readonly property int cellCount: gridModel ? gridModel.items.count : 0
    readonly property int boxSize: showCheckboxes ? itemHeight : 0

    // Check-box states: 0 unchecked, 1 partly checked, 2 checked.
    property var rowStates: []
    property int allState: 0

    // A single-selection cell was chosen.
    signal itemChosen(int param1, int param2)

    width: itemWidth * Math.max(columns, 2) + boxSize
    height: itemHeight * Math.max(rows, 2) + boxSize

    function cellAt(index) {
        return gridModel && index >= 0 && index < cellCount ? gridModel.items.get(index) : null
    }

    // The state of a box over the cells first .. last - 1: only visible, selectable cells count.
    function coverState(first, last) {
        var counted = 0, selected = 0
        for (var i = first; i < last; ++i) {
            var cell = cellAt(i)
            if (cell && cell.visible && cell.selectable) {
                ++counted
                if (cell.selected)
                    ++selected
            }
        }
        if (counted === 0 || selected === 0)
            return 0
        return selected === counted ? 2 : 1
    }

    function refreshCheckBoxes() {
        if (!showCheckboxes || columns <= 0) {
            rowStates = []
            allState = 0
            return
        }
        var states = []
        for (var r = 0; r < rows; ++r)
            states.push(coverState(r * columns, Math.min((r + 1) * columns, cellCount)))
        rowStates = states
        allState = coverState(0, cellCount)
    }

    // A click on a box: unchecked becomes checked, anything else unchecked.
    function clickBox(first, last, state) {
        var select = state === 0
        for (var i = first; i < last; ++i) {
            var cell = cellAt(i)
            if (cell && cell.visible && cell.selectable)
                cell.selected = select
        }
        refreshCheckBoxes()
    }
    function clickRowBox(row) {
        clickBox(row * columns, Math.min((row + 1) * columns, cellCount), rowStates[row] || 0)
    }
    function clickAllBox() {
        clickBox(0, cellCount, allState)
    }

    onGridModelChanged: refreshCheckBoxes()
    onShowCheckboxesChanged: refreshCheckBoxes()
    Component.onCompleted: refreshCheckBoxes()

    component CheckBox: Rectangle {
        id: box
        property int checkState: 0
        signal clicked()
        width: grid.itemHeight
        height: grid.itemHeight
        color: "#000000"
        border.color: BrindletEnums.tintMid
        border.width: 1
        Rectangle {
            anchors.centerIn: parent
            width: parent.width / 2
            height: box.checkState === 2 ? parent.height / 2 : 3
            visible: box.checkState !== 0
            color: BrindletEnums.tintBright
        }
        MouseArea {
            anchors.fill: parent
            onClicked: box.clicked()
        }
    }

    CheckBox {
        id: allBox
        objectName: "allBox"
        visible: grid.showCheckboxes
        checkState: grid.allState
        onClicked: grid.clickAllBox()
    }

    Repeater {
        model: grid.showCheckboxes ? grid.rows : 0
        delegate: CheckBox {
            objectName: "rowBox" + index
            y: grid.boxSize + index * grid.itemHeight
            checkState: grid.rowStates[index] || 0
            onClicked: grid.clickRowBox(index)
        }
    }

    Repeater {
        id: cells
        model: grid.gridModel ? grid.gridModel.items : null
        delegate: Loader {
            id: cellLoader
            readonly property var cell: model.qtObject
            objectName: "cell" + index
            x: grid.boxSize + (grid.columns > 0 ? index % grid.columns : 0) * grid.itemWidth
            y: grid.boxSize + (grid.columns > 0 ? Math.floor(index / grid.columns) : 0) * grid.itemHeight
            width: grid.itemWidth - 1
            height: grid.itemHeight - 1
            visible: cell.visible
            enabled: cell.selectable
            sourceComponent: grid.isSingleSelection ? buttonCell : toggleCell

            // The hovered cell names itself to the grid for the hover text.
            readonly property bool hovered: item ? item.isHovered : false
            onHoveredChanged: {
                if (hovered)
                    grid.hoveredItem = cell
                else if (grid.hoveredItem === cell)
                    grid.hoveredItem = null
            }

            Component {
                id: buttonCell
                BrindletButton {
                    readonly property var cell: cellLoader.cell
                    text: cell.text
                    pixelSizeScale: 0.5
                    elideText: true
                    highlighted: cell.highlighted
                    normalTextColour: cell.highlighted ? BrindletEnums.tintBright
                                                       : (cell.dimmedText ? "#8c8c8c" : BrindletEnums.plainBright)
                    normalBorderRectColour: cell.hasBorderColour ? cell.borderColour : BrindletEnums.tintMid
                    borderRectWidth: (cell.hasBorderColour ? 2 : 1) + (cell.highlighted ? 2 : 0)
                    onClicked: grid.itemChosen(cell.param1, cell.param2)
                }
            }
            Component {
                id: toggleCell
                BrindletToggleButton {
                    readonly property var cell: cellLoader.cell
                    text: cell.text
                    pixelSizeScale: 0.5
                    minimumPixelSize: cell.minimumPixelSize
                    ownValue: cell.selected
                    mainColour: cell.hasBorderColour ? cell.borderColour : BrindletEnums.tintBright
                    normalTextColour: value ? BrindletEnums.background : (cell.dimmedText ? "#8c8c8c" : "white")
                    onToggled: {
                        cell.selected = !cell.selected
                        grid.refreshCheckBoxes()
                        ownValue = Qt.binding(function() { return cell.selected })
                    }
                }
            }

            Connections {
                target: cellLoader.cell
                function onSelectedChanged() { grid.refreshCheckBoxes() }
            }
        }
    }

    Text {
        anchors.centerIn: parent
        visible: grid.gridModel !== null && grid.cellCount === 0
        text: grid.gridModel ? grid.gridModel.emptyInfoString : ""
        color: "white"
        font.pixelSize: 18
    }
}
