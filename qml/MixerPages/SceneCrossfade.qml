import QtQuick 2.15
import BrindletComponents 1.0
import Brindlet 1.0
import "qrc:/qml"

// The "Preset Crossfades" page of the Manage area: the time over which a preset recall moves
// each level to its new value, per input, zone, control group and crosspoint. The user picks
// items of one kind on a grid (check boxes for channels, the crosspoint grid for
// crosspoints) and gives them all one time. The backend keeps the picks, so switching tabs
// keeps them; the page holds only the grid of the current tab and the time to apply.
Item {
    id: page
    objectName: "sceneCrossfadePage"

    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    readonly property var backend: manager ? manager.sceneCrossfadeBackend : null
    readonly property bool connected: !!manager && !!manager.connectedToUnit
    readonly property bool hasAEC: !!manager && !!manager.hasAEC

    // The grid of the current tab: an item grid or a crosspoint grid, never both.
    property var itemGrid: null
    property var crosspointGrid: null
    property string leftAxisLabel: ""
    property string topAxisLabel: ""
    readonly property int currentTab: tabBar.currentIndex

    readonly property var tabTexts: {
        var tabs = ["Input", "Zone", "Control Groups", "Input/Zone XPoint", "Zone/Zone XPoint"]
        if (hasAEC)
            tabs.push("AEC SR/Zone XPoint")
        return tabs
    }
    readonly property var applyTexts: ["Apply to selected Inputs", "Apply to selected Zones",
        "Apply to selected Control Groups", "Apply to selected Input/Zone XPoints",
        "Apply to selected Zone/Zone XPoints", "Apply to selected AEC SR/Zone XPoints"]

    // The time to apply, in 20 ms frames: a value of the page, not of the unit.
    QtObject {
        id: timeValue
        objectName: "crossfadeTimeValue"
        property int networkValue: 0
        readonly property int min: 0
        readonly property int max: 1000
        readonly property bool zeroAtMin: false
    }
    property alias timeInFrames: timeValue.networkValue

    function dropGrids() {
        itemGrid = null
        crosspointGrid = null
    }

    function showItems(create) {
        if (!backend) {
            dropGrids()
            return
        }
        backend.clearGrids()
        crosspointGrid = null
        itemGrid = create()
    }
    function showCrosspoints(left, top, create) {
        if (!backend) {
            dropGrids()
            return
        }
        backend.clearGrids()
        itemGrid = null
        leftAxisLabel = left
        topAxisLabel = top
        crosspointGrid = create()
    }

    function showInputs() { showItems(function() { return backend.createInputGrid() }) }
    function showZones() { showItems(function() { return backend.createZoneGrid() }) }
    function showGroups() { showItems(function() { return backend.createGroupGrid() }) }
    function showInputZone() { showCrosspoints("Inputs", "Zones", function() { return backend.createInputZoneGrid() }) }
    function showZoneZone() { showCrosspoints("From Zones", "To Zones", function() { return backend.createZoneZoneGrid() }) }
    function showExpanderZone() {
        showCrosspoints("AEC SR Returns", "Zones", function() { return backend.createExpanderZoneGrid() })
    }

    // Back to the input tab with every pick forgotten (the other grids no longer fit).
    function reset() {
        if (!backend) {
            dropGrids()
            return
        }
        backend.clearAllGrids()
        crosspointGrid = null
        itemGrid = backend.createInputGrid()
        tabBar.currentIndex = 0
    }

    function showTab(index) {
        switch (index) {
        case 0: showInputs(); break
        case 1: showZones(); break
        case 2: showGroups(); break
        case 3: showInputZone(); break
        case 4: showZoneZone(); break
        case 5: showExpanderZone(); break
        }
    }

    function apply() {
        var time = timeValue.networkValue
        if (itemGrid) {
            var cells = itemGrid.items
            for (var i = 0; i < cells.count; ++i) {
                var cell = cells.get(i)
                if (cell && cell.selected)
                    backend.setCrossFadeTimeForItem(time, cell.param1)
            }
        } else if (crosspointGrid) {
            crosspointGrid.setCrossfades(time)
        }
    }

    Connections {
        target: page.manager
        ignoreUnknownSignals: true
        function onConnectionStatusChanged() {
            if (page.manager.connectedToUnit) {
                page.showInputs()
                tabBar.currentIndex = 0
            } else {
                page.dropGrids()
            }
        }
        function onSceneCrossfadeBackendChanged() { if (!page.backend) page.dropGrids() }
        function onCompletedRestoringConfig() { page.reset() }
        function onNumberOfZonesChanged() { if (page.connected) page.reset() }
        function onInputStereosChanged() { if (page.connected) page.reset() }
        function onZoneStereosChanged() { if (page.connected) page.reset() }
    }
    // The AEC tab may go while it is chosen.
    onTabTextsChanged: if (tabBar.currentIndex >= tabTexts.length) reset()
    Component.onCompleted: if (connected && backend) showInputs()

    BrindletRadioBar {
        id: tabBar
        objectName: "crossfadeTabBar"
        width: 800
        height: 35
        y: 20
        anchors.horizontalCenter: parent.horizontalCenter
        model: page.tabTexts
        currentIndex: 0
        onActivated: page.showTab(currentIndex)
    }

    Row {
        id: timeRow
        objectName: "crossfadeTimeRow"
        anchors.top: tabBar.bottom
        anchors.topMargin: 20
        anchors.horizontalCenter: parent.horizontalCenter
        height: 50
        spacing: 15

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Crossfade time:"
            color: "white"
            font.pixelSize: 14
        }
        BrindletValueEdit {
            id: timeEdit
            objectName: "crossfadeTimeEdit"
            anchors.verticalCenter: parent.verticalCenter
            width: 100
            height: 40
            valueType: BrindletEnums.SecondsFrames
            driver: timeValue
            Component.onCompleted: input.objectName = "crossfadeTimeInput"
        }
        BrindletButton {
            objectName: "crossfadeApplyButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 270
            height: 35
            text: page.applyTexts[Math.max(0, Math.min(page.applyTexts.length - 1, tabBar.currentIndex))]
            enabled: page.itemGrid !== null || page.crosspointGrid !== null
            onClicked: page.apply()
        }
        BrindletButton {
            objectName: "crossfadeSelectAllButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 110
            height: 35
            visible: page.crosspointGrid !== null
            text: "Select all"
            onClicked: page.crosspointGrid.selectAll()
        }
        BrindletButton {
            objectName: "crossfadeDeselectAllButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 110
            height: 35
            visible: page.crosspointGrid !== null
            text: "Deselect all"
            onClicked: page.crosspointGrid.deselectAll()
        }
    }

    Item {
        id: gridArea
        objectName: "crossfadeGridArea"
        anchors.top: timeRow.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: storedText.visible ? storedText.top : parent.bottom
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 20

        Flickable {
            id: itemFlick
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, itemGridView.width)
            height: Math.min(parent.height, itemGridView.height)
            contentWidth: itemGridView.width
            contentHeight: itemGridView.height
            clip: true
            visible: page.itemGrid !== null
            boundsBehavior: Flickable.StopAtBounds

            GridSelection {
                id: itemGridView
                objectName: "crossfadeItemGrid"
                gridModel: page.itemGrid
                isSingleSelection: false
                showCheckboxes: true
            }
        }

        GridControl {
            id: gridControl
            objectName: "crossfadeGridControl"
            anchors.fill: parent
            visible: page.crosspointGrid !== null
            interfaceObject: page.crosspointGrid
            topAxisHeight: 95
            leftAxisLabel: page.leftAxisLabel
            topAxisLabel: page.topAxisLabel
        }
    }

    Text {
        id: storedText
        objectName: "crossfadeStoredText"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 100
        visible: tabBar.currentIndex >= 0 && tabBar.currentIndex <= 2
        text: "These settings are stored together with the level that they control in presets"
        color: "white"
        font.pixelSize: 14
        horizontalAlignment: Text.AlignHCenter
    }
}
