// The System page's connect dialogs: log in, the confirmation of a disconnection and the
// about box. Made when one of them is first wanted.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import BrindletComponents 1.0

Item {
    readonly property alias loginDialog: loginDialog
    readonly property alias disconnectConfirmDialog: disconnectConfirmDialog
    readonly property alias aboutBox: aboutBox

    BrindletAbout { id: aboutBox; objectName: "aboutBox"; parent: Overlay.overlay; Material.theme: Material.Dark
                   Overlay.modal: Rectangle { color: "#99000000" } }

    // ---- log in
    BrindletPopup {
        id: loginDialog
        Material.theme: Material.Dark   // popups sit in the overlay: give them the window's theme
        Overlay.modal: Rectangle { color: "#99000000" }   // the window dimmed, not washed out
        objectName: "loginDialog"
        property string unitName: ""
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 420
        height: 170
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid }
        onOpened: {
            passwordField.text = ""
            passwordField.forceActiveFocus()
        }
        function confirm() {
            var unit = unitName
            var password = passwordField.text
            passwordField.text = ""
            close()
            systemManager.connectToUnit(unit, "Admin", password)
        }
        contentItem: Column {
            spacing: 16
            Text {
                text: "Connect to " + loginDialog.unitName
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 18
                width: parent.width
                elide: Text.ElideRight
            }
            Row {
                spacing: 10
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Admin Password:"
                    color: "white"
                    font.pixelSize: 15
                }
                TextField {
                    id: passwordField
                    objectName: "loginPasswordField"
                    width: 220
                    echoMode: TextInput.Password
                    maximumLength: 16
                    color: "white"
                    onAccepted: loginDialog.confirm()
                }
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                BrindletButton { objectName: "loginOkButton"; width: 80; height: 32; text: "OK"; onClicked: loginDialog.confirm() }
                BrindletButton { objectName: "loginCancelButton"; width: 80; height: 32; text: "Cancel"; onClicked: loginDialog.close() }
            }
        }
    }

    BrindletConfirmDialog {
        id: disconnectConfirmDialog
        Material.theme: Material.Dark   // popups sit in the overlay: give them the window's theme
        Overlay.modal: Rectangle { color: "#99000000" }   // the window dimmed, not washed out
        objectName: "disconnectConfirmDialog"
        property string answer: ""
        parent: Overlay.overlay
        messageText: "Disconnect?\n\n" + answer
        onOk: systemManager.disconnectFromUnit()
    }
}
