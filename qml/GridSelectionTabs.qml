import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0

// The grid-selection popup (a BrindletPopup): shows a dialog model (cGridSelectionTabsBackend) as tabs of
// grids with OK/Cancel or Close, and reports the choice to the model's result object.
BrindletPopup {
    id: popup

    // The model shown, or null while closed.
    property var model: null
    // The top-level toggle's state in the multiple modes.
    property bool topLevelToggled: false
    readonly property bool single: model ? model.isSingleSelectionMode : true
    readonly property int currentTab: tabBar.currentIndex
    // The grid shown now (GridSelection), or null.
    readonly property var currentGrid: gridRepeater.count > currentTab && currentTab >= 0
                                       ? gridRepeater.itemAt(currentTab) : null
    readonly property string hoveredInfoString: currentGrid ? currentGrid.hoveredInfoString : ""
    // The popup asking for confirmation or showing a validation message (for tests).
    readonly property alias confirmation: confirmPopup
    readonly property alias message: messagePopup

    padding: 20
    margins: 0
    font.pixelSize: 10
    contentWidth: model ? model.width : 200
    contentHeight: (model ? model.height : 0) + 30

    background: Rectangle {
        color: "#000000"
        border.color: "#466e6e"
        border.width: 1
        radius: 3
    }

    // Shows a model; a null model leaves the popup closed.
    function openSelection(dialogModel) {
        if (!dialogModel)
            return
        model = dialogModel
        topLevelToggled = dialogModel.topLevelChoiceActive
        tabBar.currentIndex = Math.max(0, dialogModel.initialTab)
        open()
    }

    // Replaces the model of an open popup (the backend rebuilt it).
    function updateSelection(dialogModel) {
        if (!opened || !dialogModel)
            return
        model = dialogModel
    }

    function gridAt(i) { return model ? model.grids.get(i) : null }

    // Single selection: a cell or the top-level button.
    function chooseSingle(param1, param2) {
        var result = model.resultObject()
        if (model.mayNeedConfirm) {
            var text = result.shouldConfirmGridItemChosen(model.gridType, param1, param2)
            if (text !== "") {
                confirmPopup.ask(text, function() { applySingle(param1, param2) })
                return
            }
        }
        applySingle(param1, param2)
    }

    function applySingle(param1, param2) {
        var m = model
        m.itemUpdatesActive = false
        m.resultObject().gridItemChosen(m.gridType, param1, param2)
        closeAll()
    }

    // The values of the multiple modes: the selected cells, or the changed cells with their
    // new states; the top-level choice first.
    function collectValues() {
        var ints = [], bools = []
        var singleParam = model.isSingleParamMode
        var changedOnly = model.isChangedOnlyMode
        function add(p1, p2) {
            ints.push(p1)
            if (!singleParam)
                ints.push(p2)
        }
        if (model.hasTopLevelChoice) {
            if (changedOnly) {
                if (topLevelToggled !== model.topLevelChoiceActive) {
                    add(model.topLevelChoiceParam1, model.topLevelChoiceParam2)
                    bools.push(topLevelToggled)
                }
            } else if (topLevelToggled) {
                add(model.topLevelChoiceParam1, model.topLevelChoiceParam2)
            }
        }
        for (var g = 0; g < model.grids.count; ++g) {
            var items = gridAt(g).items
            for (var i = 0; i < items.count; ++i) {
                var cell = items.get(i)
                if (changedOnly) {
                    if (cell.selected !== cell.initialSelected) {
                        add(cell.param1, cell.param2)
                        bools.push(cell.selected)
                    }
                } else if (cell.selected) {
                    add(cell.param1, cell.param2)
                }
            }
        }
        return { ints: ints, bools: bools }
    }

    function acceptMultiple() {
        var values = collectValues()
        var result = model.resultObject()
        var changedOnly = model.isChangedOnlyMode
        if (model.hasValidation) {
            var problem = changedOnly ? result.validateGridItemsChanged(model.gridType, values.ints, values.bools)
                                      : result.validateGridItemsChosen(model.gridType, values.ints)
            if (problem !== "") {
                messagePopup.show(problem)
                return
            }
        }
        if (model.mayNeedConfirm) {
            var text = changedOnly ? result.shouldConfirmGridItemsChanged(model.gridType, values.ints, values.bools)
                                   : result.shouldConfirmGridItemsChosen(model.gridType, values.ints)
            if (text !== "") {
                confirmPopup.ask(text, function() { applyMultiple(values) })
                return
            }
        }
        applyMultiple(values)
    }

    function applyMultiple(values) {
        var m = model
        m.itemUpdatesActive = false
        if (m.isChangedOnlyMode)
            m.resultObject().gridItemsChanged(m.gridType, values.ints, values.bools)
        else
            m.resultObject().gridItemsChosen(m.gridType, values.ints)
        closeAll()
    }

    function closeAll() {
        confirmPopup.close()
        messagePopup.close()
        close()
    }

    // Every position of every grid, row by row; positions past the last cell pass null.
    function refreshItems() {
        if (!model || !model.itemUpdatesActive)
            return
        var result = model.resultObject()
        for (var g = 0; g < model.grids.count; ++g) {
            var grid = gridAt(g)
            for (var r = 0; r < grid.rows; ++r)
                for (var c = 0; c < grid.columns; ++c)
                    result.updateGridItem(grid.items.get(r * grid.columns + c), model.gridType)
        }
    }

    Connections {
        target: popup.model
        function onUpdateGridItems() { popup.refreshItems() }
    }

    onClosed: {
        model = null
        if (parent)
            parent.forceActiveFocus()
    }

    contentItem: Item {
        id: content
        implicitWidth: popup.contentWidth
        implicitHeight: popup.contentHeight

        Text {
            id: title
            objectName: "title"
            x: 5
            y: 10
            width: 120
            height: 40
            text: popup.model ? popup.model.title : ""
            color: "white"
            font.pixelSize: 16
        }

        BrindletButton {
            id: cancelButton
            objectName: "cancelButton"
            width: 60
            height: 30
            x: content.width - 10 - width
            y: 10
            text: popup.single ? "Close" : "Cancel"
            onClicked: popup.closeAll()
        }
        BrindletButton {
            id: okButton
            objectName: "okButton"
            width: 60
            height: 30
            visible: !popup.single
            x: cancelButton.x - 5 - width
            y: 10
            text: "OK"
            onClicked: popup.acceptMultiple()
        }
        // The top-level choice: a button in single selection, a toggle in the multiple modes.
        BrindletButton {
            id: topLevelButton
            objectName: "topLevelButton"
            visible: popup.single && popup.model !== null && popup.model.hasTopLevelChoice
            width: 120
            height: 30
            x: cancelButton.x - 5 - width
            y: 10
            elideText: true
            text: popup.model ? popup.model.topLevelChoice : ""
            highlighted: popup.model !== null && popup.model.topLevelChoiceActive
            onClicked: popup.chooseSingle(popup.model.topLevelChoiceParam1, popup.model.topLevelChoiceParam2)
        }
        BrindletToggleButton {
            id: topLevelToggle
            objectName: "topLevelToggle"
            visible: popup.model !== null && !popup.model.isSingleSelectionMode && popup.model.hasTopLevelChoice
            width: 120
            height: 30
            x: okButton.x - 5 - width
            y: 10
            elideText: true
            text: popup.model ? popup.model.topLevelChoice : ""
            ownValue: popup.topLevelToggled
            onToggled: {
                popup.topLevelToggled = !popup.topLevelToggled
                ownValue = Qt.binding(function() { return popup.topLevelToggled })
            }
        }

        BrindletTabBar {
            id: tabBar
            objectName: "tabBar"
            anchors.top: title.bottom
            width: parent.width
            visible: popup.model !== null && popup.model.grids.count > 1
            height: visible ? 40 : 0
            Repeater {
                model: popup.model ? popup.model.grids : null
                TabButton {
                    text: model.qtObject.title
                    font.pixelSize: 14
                }
            }
        }

        Repeater {
            id: gridRepeater
            model: popup.model ? popup.model.grids : null
            delegate: GridSelection {
                objectName: "grid" + index
                anchors.top: tabBar.bottom
                anchors.horizontalCenter: content.horizontalCenter
                gridModel: model.qtObject
                visible: index === tabBar.currentIndex
                isSingleSelection: popup.single
                showCheckboxes: !popup.single
                popupParent: popup.parent
                onItemChosen: popup.chooseSingle(param1, param2)
            }
        }

        Text {
            objectName: "hoverText"
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            text: popup.hoveredInfoString
            color: "white"
            font.pixelSize: 16
        }
    }

    // Asks for confirmation before a choice is applied.
    BrindletPopup {
        id: confirmPopup
        property var onAccepted: null
        property alias text: confirmText.text
        function ask(question, action) {
            text = question
            onAccepted = action
            open()
        }
        function accept() {
            var action = onAccepted
            onAccepted = null
            close()
            if (action)
                action()
        }
        parent: popup.contentItem
        anchors.centerIn: parent
        padding: 20
        background: Rectangle { color: "#000000"; border.color: "#466e6e" }
        contentItem: Column {
            spacing: 20
            Text {
                id: confirmText
                width: 450
                color: "white"
                font.pixelSize: 14
                wrapMode: Text.WordWrap
            }
            BrindletOKCancel {
                objectName: "confirmButtons"
                anchors.horizontalCenter: parent.horizontalCenter
                onOk: confirmPopup.accept()
                onCancel: confirmPopup.close()
            }
        }
    }

    // A validation message: nothing is applied and the dialog stays open.
    BrindletPopup {
        id: messagePopup
        property alias text: messageText.text
        function show(problem) {
            text = problem
            open()
        }
        parent: popup.contentItem
        anchors.centerIn: parent
        padding: 20
        background: Rectangle { color: "#000000"; border.color: "#466e6e" }
        contentItem: Column {
            spacing: 20
            Text {
                id: messageText
                width: 450
                color: "white"
                font.pixelSize: 14
                wrapMode: Text.WordWrap
            }
            BrindletButton {
                objectName: "messageClose"
                width: 60
                height: 30
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Close"
                onClicked: messagePopup.close()
            }
        }
    }
}
