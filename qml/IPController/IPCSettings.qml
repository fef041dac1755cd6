// The settings panel of the setup frame: the layer being set up, the choice between a key's
// press, release and lamp settings, the editor of the chosen one (or of the continuous control
// clicked), and copying every setting of the slot to or from other slots of its kind.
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

    readonly property bool levelSensing: ipcType === 5
    readonly property var pressEditor: mirror && mirror.softControlSettingBeingConfiguredPress !== undefined
                                       ? mirror.softControlSettingBeingConfiguredPress : null
    readonly property var releaseEditor: mirror && mirror.softControlSettingBeingConfiguredRelease !== undefined
                                         ? mirror.softControlSettingBeingConfiguredRelease : null
    readonly property var ledEditor: mirror && mirror.softControlSettingBeingConfiguredLED !== undefined
                                     ? mirror.softControlSettingBeingConfiguredLED : null
    readonly property var continuousEditor: mirror && mirror.continuousControlSettingBeingConfigured !== undefined
                                            ? mirror.continuousControlSettingBeingConfigured : null
    readonly property int totalLayers: mirror && mirror.totalLayers !== undefined ? mirror.totalLayers : 1
    readonly property bool showOnlyPress: !!pressEditor && !!pressEditor.showOnlyPress
    readonly property bool ledTabShown: !!ledEditor && !showOnlyPress && !levelSensing

    // 0 press, 1 release, 2 LED.
    property int mode: 0
    readonly property var shownEditor: mode === 2 ? ledEditor : (mode === 1 ? releaseEditor : pressEditor)
    readonly property bool switchPartShown: !!shownEditor && !!shownEditor.active
    readonly property bool continuousPartShown: !!continuousEditor && !!continuousEditor.active
    // The area the switch part and the continuous column of the editors fill.
    property alias editorArea: editorArea

    function chooseMode(m) {
        mode = m
        if (modeTabs.currentIndex !== m)
            modeTabs.currentIndex = m
    }
    // The mode tab follows the editors that exist.
    function followEditors() {
        if (mode === 2 && (!ledEditor || levelSensing))
            chooseMode(0)
        else if (!!ledEditor && !pressEditor)
            chooseMode(2)
        else if (!pressEditor && !!ledEditor && mode === 0)
            chooseMode(2)
        if (showOnlyPress)
            chooseMode(0)
    }
    onLedEditorChanged: followEditors()
    onPressEditorChanged: followEditors()
    onShowOnlyPressChanged: followEditors()
    onLevelSensingChanged: followEditors()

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

        BrindletTabBar {
            id: modeTabs
            objectName: "ipcModeTabs"
            width: parent.width
            visible: !!settings.pressEditor && !!settings.pressEditor.active
            onCurrentIndexChanged: settings.mode = currentIndex
            TabButton {
                objectName: "ipcModePress"
                text: settings.levelSensing ? "On" : "Press"
                font.pixelSize: 13
            }
            TabButton {
                objectName: "ipcModeRelease"
                text: settings.levelSensing ? "Off" : "Release"
                font.pixelSize: 13
                visible: settings.levelSensing || !settings.showOnlyPress
                width: visible ? implicitWidth : 0
            }
            TabButton {
                objectName: "ipcModeLED"
                text: "LED"
                font.pixelSize: 13
                visible: settings.ledTabShown
                width: visible ? implicitWidth : 0
            }
        }
    }

    Item {
        id: editorArea
        objectName: "ipcEditorArea"
        anchors.top: head.bottom
        anchors.topMargin: 6
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: copyButtons.top
        anchors.margins: 8
        clip: true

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
