// The Assign page's grids: in crosspoint mode inputs, zones or AEC returns against zones, in
// group mode inputs, zones or crosspoints against the control groups. One backend (the
// system manager's assign grid) serves both pages; the page that shows chooses its matrix.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import BrindletComponents 1.0
import "qrc:/qml"

Item {
    id: page

    property bool groupMode: false
    property int assignMode: 2
    property int groupAssignMode: 0
    property int nonGroupAssignMode: 2
    readonly property var interfaceObject: systemManager.connectedToUnit ? systemManager.assignGrid : null
    // Both pages live at once: their items are told apart by this prefix.
    readonly property string namePrefix: groupMode ? "groups" : "xpoints"
    readonly property alias gridControl: gridControl
    readonly property alias gridSelectionPopup: gridSelectionPopup

    function contextualHelpString() {
        return groupMode ? "Assign.htm#Assign.Control.Groups" : "Assign.htm#Assign.Crosspoints"
    }

    function setGrid() {
        assignMode = groupMode ? groupAssignMode : nonGroupAssignMode
        if (!interfaceObject)
            return
        gridControl.resetOrigin()
        switch (assignMode) {
        case 0:
            gridControl.topAxisLabel = "Control Groups"; gridControl.leftAxisLabel = "Input Channels"
            interfaceObject.setForInputToGroup()
            break
        case 1:
            gridControl.topAxisLabel = "Control Groups"; gridControl.leftAxisLabel = "Zones"
            interfaceObject.setForZoneToGroup()
            break
        case 2:
            gridControl.topAxisLabel = "Zones"; gridControl.leftAxisLabel = "Input Channels"
            interfaceObject.setForInputToZone()
            break
        case 3:
            gridControl.topAxisLabel = "To Zones"; gridControl.leftAxisLabel = "From Zones"
            interfaceObject.setForZoneToZone()
            break
        case 4:
            gridControl.topAxisLabel = "Zones"; gridControl.leftAxisLabel = "Input Channels"
            interfaceObject.setForCrosspointGroup()
            break
        case 5:
            gridControl.topAxisLabel = "Zones"; gridControl.leftAxisLabel = "AEC SR Returns"
            interfaceObject.setForExpanderToZone()
            break
        }
    }

    // The grid shows while this page does. The other page of the pair may already have made
    // it show its own matrix: a hidden page lets the grid go only while it shows this page's
    // kind of matrix (crosspoint matrices carry controls, group matrices do not).
    // Only the shown page's control holds the grid, and only once it is built: each control
    // makes an item per cell whenever the cells change.
    function followVisibility() {
        if (!interfaceObject) {
            gridControl.interfaceObject = null
            return
        }
        if (visible) {
            setGrid()
            if (!interfaceObject.showing)
                interfaceObject.showing = true
            gridControl.interfaceObject = interfaceObject
        } else {
            gridControl.interfaceObject = null
            if (interfaceObject.allowControls !== groupMode)
                interfaceObject.showing = false
        }
    }

    onGroupModeChanged: setGrid()
    onVisibleChanged: followVisibility()
    onInterfaceObjectChanged: followVisibility()
    Component.onCompleted: followVisibility()

    GridSelectionTabs {
        id: gridSelectionPopup
        objectName: page.namePrefix + "GridSelectionPopup"
        parent: Overlay.overlay
        anchors.centerIn: parent
        Material.theme: Material.Dark
        Overlay.modal: Rectangle { color: "#99000000" }
    }

    ButtonGroup { id: groupModes }
    ButtonGroup { id: crosspointModes }

    component ModeRadio: RadioButton {
        font.pixelSize: 15
        contentItem: Text {
            text: parent.text
            font: parent.font
            color: BrindletEnums.plainBright
            leftPadding: parent.indicator.width + parent.spacing
            verticalAlignment: Text.AlignVCenter
        }
    }

    Row {
        id: modeRow
        objectName: page.namePrefix + "ModeRow"
        x: 10
        height: 60
        spacing: 10

        // Group mode: what is assigned to the control groups.
        ModeRadio {
            objectName: "assignInputsRadio"
            visible: page.groupMode
            anchors.verticalCenter: parent.verticalCenter
            text: "Inputs"
            checked: true
            ButtonGroup.group: groupModes
            onClicked: { page.assignMode = 0; page.groupAssignMode = 0; page.setGrid() }
        }
        ModeRadio {
            objectName: "assignZonesRadio"
            visible: page.groupMode
            anchors.verticalCenter: parent.verticalCenter
            text: "Zones"
            ButtonGroup.group: groupModes
            onClicked: { page.assignMode = 1; page.groupAssignMode = 1; page.setGrid() }
        }
        ModeRadio {
            id: xpointsRadio
            objectName: "assignXPointsRadio"
            visible: page.groupMode
            anchors.verticalCenter: parent.verticalCenter
            text: "XPoints:"
            ButtonGroup.group: groupModes
            onClicked: { page.assignMode = 4; page.groupAssignMode = 4; page.setGrid() }
        }
        BrindletButton {
            objectName: "crosspointGroupButton"
            visible: page.groupMode
            anchors.verticalCenter: parent.verticalCenter
            width: 120; height: 35
            enabled: xpointsRadio.checked && page.interfaceObject !== null
            showPopupIndicator: true
            text: !page.interfaceObject || page.interfaceObject.crosspointGroup < 0
                  ? "Combined" : "Control Group " + (page.interfaceObject.crosspointGroup + 1)
            onClicked: gridSelectionPopup.openSelection(page.interfaceObject.createCrosspointGroupSelectionGrid())
        }

        // Crosspoint mode: what feeds the zones.
        ModeRadio {
            objectName: "assignInputZoneRadio"
            visible: !page.groupMode
            anchors.verticalCenter: parent.verticalCenter
            text: "Input/Zone"
            checked: true
            ButtonGroup.group: crosspointModes
            onClicked: { page.assignMode = 2; page.nonGroupAssignMode = 2; page.setGrid() }
        }
        ModeRadio {
            objectName: "assignZoneZoneRadio"
            visible: !page.groupMode
            anchors.verticalCenter: parent.verticalCenter
            text: "Zone/Zone"
            ButtonGroup.group: crosspointModes
            onClicked: { page.assignMode = 3; page.nonGroupAssignMode = 3; page.setGrid() }
        }
        ModeRadio {
            objectName: "assignAECReturnsRadio"
            visible: !page.groupMode && systemManager.hasAEC === true
            anchors.verticalCenter: parent.verticalCenter
            text: "AEC SR Returns/Zone"
            ButtonGroup.group: crosspointModes
            onClicked: { page.assignMode = 5; page.nonGroupAssignMode = 5; page.setGrid() }
        }
        BrindletToggleButton {
            id: faderMuteButton
            objectName: page.namePrefix + "ShowFaderMuteButton"
            visible: page.interfaceObject !== null && page.interfaceObject.allowControls === true
            anchors.verticalCenter: parent.verticalCenter
            width: 105; height: 30
            text: "Show fader/mute"
        }
    }

    Text {
        objectName: page.namePrefix + "AssignHint"
        anchors.right: parent.right
        anchors.rightMargin: 10
        height: 60
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignRight
        text: systemManager.isMac === true ? "Shift-drag for line assign\nShift-Cmd-drag for box assign"
                                  : "Shift-drag for line assign\nShift-Ctrl-drag for box assign"
        color: BrindletEnums.plainMid
        font.pixelSize: 13
    }

    GridControl {
        id: gridControl
        objectName: page.namePrefix + "GridControl"
        anchors.fill: parent
        anchors.topMargin: 60
        topAxisHeight: 95
        gridSelectionPopup: gridSelectionPopup
        showFaderMute: faderMuteButton.value
    }
}
