// The settings panel of the setup frame: the layer being set up, the editors of the key (its
// press, release and lamp, chosen by the switch part's tabs) or of the continuous control
// clicked, and copying every setting of the slot to or from other slots of its kind.
import QtQuick 2.15
import QtQuick.Controls 2.15
import Brindlet 1.0
import BrindletComponents 1.0

Rectangle {
    id: settings
    color: "transparent"
    border.color: BrindletEnums.tintDark
    radius: 3

    property int ipcType: 4
    property var mirror: null
    property var gridSelectionPopup: null

    readonly property var pressEditor: mirror && mirror.softControlSettingBeingConfiguredPress !== undefined
                                       ? mirror.softControlSettingBeingConfiguredPress : null
    readonly property var ledEditor: mirror && mirror.softControlSettingBeingConfiguredLED !== undefined
                                     ? mirror.softControlSettingBeingConfiguredLED : null
    readonly property var continuousEditor: mirror && mirror.continuousControlSettingBeingConfigured !== undefined
                                            ? mirror.continuousControlSettingBeingConfigured : null
    readonly property int totalLayers: mirror && mirror.totalLayers !== undefined ? mirror.totalLayers : 1

    // The switch part keeps the choice between press, release and lamp (with its tabs).
    readonly property bool switchPartShown: switchPart.shownActive
    readonly property bool continuousPartShown: !!continuousEditor && !!continuousEditor.active
    // The area the switch part and the continuous column of the editors fill.
    property alias editorArea: editorArea

    Column {
        id: head
        x: 8; y: 8
        width: parent.width - 16
        spacing: 6

        Row {
            objectName: "ipcLayerRow"
            spacing: 8
            visible: settings.totalLayers > 1
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Layer: "
                color: BrindletEnums.plainBright
                font.pixelSize: 14
            }
            BrindletComboBox {
                id: layerBox
                objectName: "ipcLayerBox"
                width: 70; height: 28
                model: integerModel(settings.totalLayers)
                currentIndex: settings.mirror && settings.mirror.layerBeingConfigured !== undefined ? settings.mirror.layerBeingConfigured : 0
                onActivated: {
                    var m = settings.mirror
                    if (!m)
                        return
                    if (typeof m.disableControlBeingConfigured === "function")
                        m.disableControlBeingConfigured()
                    if (typeof m.setLayerToConfigure === "function")
                        m.setLayerToConfigure(currentIndex)
                }
            }
        }

    }

    Flickable {
        id: editorArea
        objectName: "ipcEditorArea"
        anchors.top: head.bottom
        anchors.topMargin: 6
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: copyButtons.top
        anchors.margins: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: Math.max(height, switchPart.visible ? switchPart.height : 0,
                                continuousPart.visible ? continuousPart.implicitHeight : 0)

        IPCSwitchSettings {
            id: switchPart
            width: editorArea.width
            visible: !!settings.pressEditor || !!settings.ledEditor
            ipcUnitManager: settings.mirror
            ipcUnitType: settings.ipcType
            gridSelectionPopup: settings.gridSelectionPopup
        }
        IPCContinuousSettings {
            id: continuousPart
            width: editorArea.width
            editor: settings.continuousEditor
            gridSelectionPopup: settings.gridSelectionPopup
        }

        Text {
            objectName: "ipcEditorHint"
            anchors.centerIn: parent
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            visible: !settings.switchPartShown && !settings.continuousPartShown
            text: "Click a control of the controller to set it up."
            color: BrindletEnums.plainDim
            font.pixelSize: 13
        }
    }

    Row {
        id: copyButtons
        objectName: "ipcCopyButtons"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        spacing: 8
        visible: settings.ipcType <= 3
        height: visible ? 30 : 0
        BrindletButton {
            objectName: "ipcCopyToButton"
            width: 100; height: 30
            text: "Copy To..."
            onClicked: {
                var m = settings.mirror
                if (m && settings.gridSelectionPopup && typeof m.createIPSlotManagerGridSelection === "function")
                    settings.gridSelectionPopup.openSelection(m.createIPSlotManagerGridSelection(true))
            }
        }
        BrindletButton {
            objectName: "ipcCopyFromButton"
            width: 100; height: 30
            text: "Copy From..."
            onClicked: {
                var m = settings.mirror
                if (m && settings.gridSelectionPopup && typeof m.createIPSlotManagerGridSelection === "function")
                    settings.gridSelectionPopup.openSelection(m.createIPSlotManagerGridSelection(false))
            }
        }
    }
}
