// The main window's message dialog: connection, file and settings messages. It stays up
// through the forced closing of popups, so that a disconnection message is seen.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import BrindletComponents 1.0

BrindletWarningDialog {
    id: mainDialog
    Material.theme: Material.Dark   // popups sit in the overlay: give them the window's theme
    Overlay.modal: Rectangle { color: "#99000000" }   // the window dimmed, not washed out
    objectName: "mainDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    ignoreForceClose: true
    dim: true
    z: 50
    // The overlay covers the window.
    readonly property real windowWidth: parent ? parent.width : 0
    width: Math.min(windowWidth - 80, Math.max(300, mainDialogContent.implicitWidth + 60))
    height: mainDialogContent.implicitHeight + 60
    contentItem: Item {
        Column {
            id: mainDialogContent
            anchors.centerIn: parent
            spacing: 20
            Text {
                objectName: "mainDialogText"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, mainDialog.windowWidth - 140)
                text: mainDialog.messageText
                textFormat: Text.PlainText   // unit names and errors come from outside
                wrapMode: Text.Wrap
                color: "white"
                font.pixelSize: 16
                horizontalAlignment: Text.AlignHCenter
            }
            BrindletButton {
                objectName: "mainDialogOkButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 60; height: 30
                text: "OK"
                onClicked: mainDialog.close()
            }
        }
    }
}
