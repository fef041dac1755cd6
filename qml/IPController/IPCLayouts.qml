// The setup frame of the "Controllers" tab: the drawing of the selected controller (or unit
// control) with its switches, lamps and continuous controls, and the settings of the control
// clicked in it, beside a button that opens the controller's simulator.
import QtQuick 2.15
import QtQuick.Controls 2.15
import Brindlet 1.0
import BrindletComponents 1.0

Rectangle {
    id: frame
    height: 400
    color: BrindletEnums.formBackground
    radius: BrindletEnums.formBackgroundRadius

    // The kind shown (0 RP6, 1 RP8, 2 RP1, 3 GPIO box, 4 unit GPIO, 5 level sensing, 6 front panel).
    property int ipcType: 4
    // The slot mirror of the selected slot or unit control.
    property var mirror: null
    property var hub: null
    property var manager: null
    property var gridSelectionPopup: null
    signal openSimulationRequested()

    readonly property bool remoteController: ipcType === 0 || ipcType === 1 || ipcType === 2
    readonly property bool hasBrightness: ipcType === 6 && !!hub && !!hub.frontPanelScreenBrightness

    Text {
        id: title
        objectName: "ipcSetupTitle"
        x: 12; y: 8
        text: "Setup"
        color: BrindletEnums.tintBright
        font.pixelSize: 18
    }

    Row {
        id: tools
        anchors.left: title.right
        anchors.leftMargin: 20
        y: 4
        height: 30
        spacing: 14
        BrindletButton {
            objectName: "ipcOpenSimulationButton"
            width: 130; height: 30
            text: "Open simulation"
            visible: frame.ipcType !== 5
            onClicked: frame.openSimulationRequested()
        }
        CheckBox {
            id: autoDimBox
            objectName: "ipcAutoDim"
            height: 30
            text: "Auto Dim"
            visible: frame.remoteController
            checked: !!frame.mirror && !!frame.mirror.assignedUnitAutoDim
            onToggled: {
                if (frame.mirror && typeof frame.mirror.setAssignedUnitAutoDim === "function")
                    frame.mirror.setAssignedUnitAutoDim(checked)
            }
        }
    }

    Row {
        id: brightness
        objectName: "ipcFrontPanelBrightness"
        anchors.top: tools.bottom
        anchors.topMargin: 6
        x: 12
        spacing: 12
        visible: frame.hasBrightness
        height: visible ? 44 : 0
        Repeater {
            model: [{ label: "Screen\nBrightness", driver: "frontPanelScreenBrightness" },
                    { label: "LED\nBrightness", driver: "frontPanelLEDBrightness" },
                    { label: "Key\nBrightness", driver: "frontPanelKeyBrightness" }]
            Row {
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.label
                    color: BrindletEnums.plainBright
                    font.pixelSize: 12
                }
                BrindletValueEdit {
                    objectName: "ipcBrightness" + index
                    anchors.verticalCenter: parent.verticalCenter
                    width: 80; height: 30
                    valueType: BrindletEnums.FrontPanelBrightness
                    driver: frame.hasBrightness ? frame.hub[modelData.driver] : null
                }
            }
        }
    }

    IPCSetupUnitArea {
        id: unitArea
        objectName: "ipcSetupUnitArea"
        x: 12
        anchors.top: brightness.bottom
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        width: parent.width - settings.width - 36
        ipcType: frame.ipcType
        mirror: frame.mirror
        switchEditorActive: settings.switchPartShown
        continuousEditorActive: settings.continuousPartShown
    }

    IPCSettings {
        id: settings
        objectName: "ipcSettings"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.top: parent.top
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        width: 300
        ipcType: frame.ipcType
        mirror: frame.mirror
        gridSelectionPopup: frame.gridSelectionPopup
    }
}
