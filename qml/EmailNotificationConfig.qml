// The e-mail notification settings dialog (a later page fills it in).
import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0

BrindletPopup {
    id: emailNotification
    objectName: "emailNotificationPopup"
    // The unit's e-mail notification backend while connected, else null.
    property var backend: null
    width: 500
    height: 300
    anchors.centerIn: Overlay.overlay
    background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }

    PlaceholderPage {
        anchors.fill: parent
        anchors.bottomMargin: 50
        title: "Email Notification"
        detail: emailNotification.backend ? "" : "No unit connected"
    }
    BrindletButton {
        width: 60; height: 30; text: "Close"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom; anchors.bottomMargin: 10
        onClicked: emailNotification.close()
    }
}
