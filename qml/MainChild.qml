// An additional window that shows only the Channels page (while connected). It has its own
// busy overlay, never shows the main dialog, and destroys itself when closed.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import BrindletComponents 1.0

Window {
    id: childWindow
    objectName: "childWindow"
    title: "ZRX System Manager"
    width: 1024
    height: 768
    minimumWidth: 1024
    minimumHeight: 750
    color: "black"
    Material.theme: Material.Dark
    Material.accent: BrindletEnums.tintBright

    readonly property bool connected: systemManager.connectedToUnit

    function mainWindowWidth() { return width }
    function mainWindowHeight() { return height }
    function mapToMainWindow(item, x, y) { return item.mapToItem(childWindow.contentItem, x, y) }
    function openSystemManagerDialog() {}
    function jumpToInputStrip(whichInput, whichTab) {
        if (typeof channels.jumpToInputStrip === "function")
            channels.jumpToInputStrip(whichInput, whichTab)
    }
    function jumpToZoneStrip(whichZone, whichTab) {
        if (typeof channels.jumpToZoneStrip === "function")
            channels.jumpToZoneStrip(whichZone, whichTab)
    }
    function openZonesConfig() {}
    function openHelp() {
        systemManager.showHelpContext(typeof channels.contextualHelpString === "function" ? channels.contextualHelpString() : "")
    }

    onClosing: destroy()

    Connections {
        target: systemManager
        function onIsBusyChanged() {
            if (systemManager.isBusy) childBusy.open(); else childBusy.close()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            gradient: Gradient {
                GradientStop { position: 0.0; color: BrindletEnums.gradientTop }
                GradientStop { position: 1.0; color: BrindletEnums.gradientBottom }
            }
            ChannelForm {
                id: channels
                anchors.fill: parent
                visible: childWindow.connected
            }
            Text {
                anchors.centerIn: parent
                visible: !childWindow.connected
                text: "Not connected to unit"
                color: "grey"
                font.pixelSize: 20
            }
        }
        LogoBar {
            Layout.fillWidth: true
            Layout.preferredHeight: 35
            isMainWindow: false
            onHelpRequested: childWindow.openHelp()
        }
    }

    Popup {
        id: childBusy
        modal: true
        closePolicy: Popup.NoAutoClose
        parent: Overlay.overlay
        x: 0; y: 0
        width: childWindow.width
        height: childWindow.height
        background: Rectangle { color: "#88FFFFFF" }
        Component.onCompleted: if (systemManager.isBusy) open()
        AnimatedImage {
            anchors.centerIn: parent
            source: "qrc:/BusyAnim.gif"
        }
    }
}
