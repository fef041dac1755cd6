// The I/O patchbay of the Assign page: what to patch (zone outputs, input direct outs,
// monitor outputs, input channels or tie lines), the family of targets or sources, and the
// patch grid itself. A click on a row or column header opens the header's information popup.
// The page is made afresh on every connection, so its choices start at their defaults.
import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0
import "qrc:/qml"

Item {
    id: ioForm
    objectName: "ioForm"

    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    readonly property var grid: manager && manager.connectedToUnit ? manager.ioGrid : null
    readonly property var modeNames: ["Zones", "I/P Direct Outs", "Monitor Outs", "Input Channels", "Tie Lines"]
    readonly property var targetLabels: ["Zone Target: ", "I/P Direct Out Target: ", "Monitor Target: ",
                                         "Input Source: ", "Source: "]
    property int modeIndex: 0
    // The chosen entry of the target or source row; for tie lines the source row's.
    property int choiceIndex: 0
    // Tie lines only: the chosen target.
    property int tieTargetIndex: 0
    property var gridSelectionPopup: null
    readonly property alias informationPopup: ioPopup

    function contextualHelpString() { return "Assign.htm#Assign.IO.Patchbay" }

    // The entries of the first row of choices for a mode.
    function titlesFor(mode) {
        if (!grid)
            return []
        switch (mode) {
        case 0: return grid.zoneTopTitles
        case 1: return grid.directOutTopTitles
        case 2: return grid.listenTopTitles
        default: return grid.inputTopTitles
        }
    }

    function applyMode() {
        gridControl.resetOrigin()
        if (!grid) {
            gridControl.topAxisLabel = ""
            gridControl.leftAxisLabel = ""
            return
        }
        var i = choiceIndex
        switch (modeIndex) {
        case 0:
            gridControl.topAxisLabel = grid.zoneTopTitles[i] || ""
            gridControl.leftAxisLabel = "Zones"
            grid.setForZone(grid.zoneTargetTypes[i] || "")
            break
        case 1:
            gridControl.topAxisLabel = grid.directOutTopTitles[i] || ""
            gridControl.leftAxisLabel = "I/P Direct Outs"
            grid.setForDirectOut(grid.directOutTargetTypes[i] || "")
            break
        case 2:
            gridControl.topAxisLabel = grid.listenTopTitles[i] || ""
            gridControl.leftAxisLabel = "Monitor Outs"
            grid.setForListenOut(grid.listenTargetTypes[i] || "")
            break
        case 3:
            gridControl.topAxisLabel = grid.inputTopTitles[i] || ""
            gridControl.leftAxisLabel = "Input Channels"
            grid.setForInput(grid.inputSourceTypes[i] || "")
            break
        case 4:
            gridControl.leftAxisLabel = grid.zoneTopTitles[tieTargetIndex] || ""
            gridControl.topAxisLabel = grid.inputTopTitles[i] || ""
            grid.setForTieLine(grid.inputSourceTypes[i] || "", grid.zoneTargetTypes[tieTargetIndex] || "")
            break
        }
    }

    function openPopupFor(item) {
        if (!grid || !item)
            return
        if (grid.preparePopup(item.audioSourceType, item.audioSourceChannel, item.patchType, item.patchChannel))
            ioPopup.open()
    }

    onGridChanged: {
        if (grid)
            grid.showing = visible
        applyMode()
    }
    onVisibleChanged: if (grid) grid.showing = visible
    Component.onCompleted: {
        if (grid)
            grid.showing = visible
        applyMode()
    }
    Component.onDestruction: if (grid) grid.showing = false

    // A row of radio buttons, one per entry, one of them chosen; each button is named after
    // its row and entry ("ioModeButton2").
    component RadioRow: Row {
        id: radioRow
        property var model: []
        property int currentIndex: 0
        property string buttonName: ""
        property real buttonWidth: 120
        property int pixelSize: 14
        readonly property int count: model ? model.length : 0
        signal activated()
        Repeater {
            model: radioRow.model
            BrindletButton {
                readonly property bool current: index === radioRow.currentIndex
                objectName: radioRow.buttonName + index
                width: radioRow.buttonWidth
                height: radioRow.height
                text: modelData
                elideText: true
                pixelSizeScale: radioRow.pixelSize / Math.max(1, height)
                useRoundedRectangle: false
                normalRectColour: current ? BrindletEnums.tintBright : BrindletEnums.background
                normalBorderRectColour: current ? BrindletEnums.tintBright : BrindletEnums.tintMid
                normalTextColour: current ? BrindletEnums.background : BrindletEnums.plainDim
                hoveredRectColour: current ? BrindletEnums.tintBright : BrindletEnums.tintDark
                hoveredTextColour: normalTextColour
                onClicked: {
                    radioRow.currentIndex = index
                    radioRow.activated()
                }
            }
        }
    }

    Text {
        id: title
        objectName: "ioTitle"
        x: 10
        y: 5
        height: 30
        verticalAlignment: Text.AlignVCenter
        text: "I/O"
        color: "white"
        font.family: "Arial"
        font.pixelSize: 25
    }

    RadioRow {
        id: modeBar
        objectName: "ioModeBar"
        x: 70
        y: 4
        height: 30
        buttonName: "ioModeButton"
        buttonWidth: 150
        pixelSize: 18
        model: ioForm.modeNames
        currentIndex: ioForm.modeIndex
        onActivated: {
            ioForm.modeIndex = currentIndex
            ioForm.choiceIndex = 0
            ioForm.tieTargetIndex = 0
            ioForm.applyMode()
        }
    }

    Text {
        objectName: "ioShiftDragNote"
        anchors.right: parent.right
        anchors.rightMargin: 10
        y: 5
        height: 30
        verticalAlignment: Text.AlignVCenter
        text: "Shift-drag for line assign"
        color: BrindletEnums.plainDim
        font.family: "Arial"
        font.pixelSize: 10
    }

    Row {
        id: choiceRow
        x: 10
        y: 38
        height: 25
        spacing: 6
        Text {
            objectName: "ioChoiceLabel"
            width: 170
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignRight
            text: ioForm.targetLabels[ioForm.modeIndex]
            color: "white"
            font.family: "Arial"
            font.pixelSize: 14
        }
        RadioRow {
            id: choiceBar
            objectName: "ioChoiceBar"
            height: parent.height
            buttonName: "ioChoiceButton"
            model: ioForm.titlesFor(ioForm.modeIndex)
            currentIndex: ioForm.choiceIndex
            onActivated: {
                ioForm.choiceIndex = currentIndex
                ioForm.applyMode()
            }
        }
    }

    Row {
        id: tieTargetRow
        x: 10
        y: 64
        height: 25
        spacing: 6
        visible: ioForm.modeIndex === 4
        Text {
            width: 170
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignRight
            text: "Target: "
            color: "white"
            font.family: "Arial"
            font.pixelSize: 14
        }
        RadioRow {
            id: tieTargetBar
            objectName: "ioTieTargetBar"
            height: parent.height
            buttonName: "ioTieTargetButton"
            model: ioForm.grid ? ioForm.grid.zoneTopTitles : []
            currentIndex: ioForm.tieTargetIndex
            onActivated: {
                ioForm.tieTargetIndex = currentIndex
                ioForm.applyMode()
            }
        }
    }

    GridControl {
        id: gridControl
        objectName: "ioGridControl"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.top: parent.top
        anchors.topMargin: 90
        anchors.margins: 4
        interfaceObject: ioForm.grid
        gridSelectionPopup: ioForm.gridSelectionPopup
        onClickedTopAxis: ioForm.openPopupFor(ioForm.grid && ioForm.grid.topAxis ? ioForm.grid.topAxis.get(column) : null)
        onClickedLeftAxis: ioForm.openPopupFor(ioForm.grid && ioForm.grid.leftAxis ? ioForm.grid.leftAxis.get(row) : null)
    }

    IOPopup {
        id: ioPopup
        objectName: "ioPopup"
        grid: ioForm.grid
        parent: Overlay.overlay
        x: parent ? Math.round((parent.width - width) / 2) : 0
        y: parent ? Math.round((parent.height - height) / 2) : 0
    }
}
