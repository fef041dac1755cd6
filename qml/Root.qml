// The main window: the tab bar, the pages, the busy overlay, the main message dialog and
// the status bar.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15

Window {
    id: mainWindow
    objectName: "mainWindow"
    title: "ZRX System Manager"
    width: 1024
    height: 768
    minimumWidth: 1024
    minimumHeight: 750
    color: "black"
    Material.theme: Material.Dark

    property string pendingDialogText: ""
    property bool dialogPending: false

    function mainWindowWidth() { return width }
    function mainWindowHeight() { return height }
    function openSystemManagerDialog() {
        if (systemManager.isBusy)
            return
        dialogPending = false
        mainDialog.open()
    }

    Connections {
        target: systemManager
        function onShowMainDialogSignal(dialogMessage, jumpToUnitTab) {
            mainDialog.text = dialogMessage
            if (jumpToUnitTab)
                tabBar.currentIndex = 0
            if (systemManager.isBusy)
                dialogPending = true
            else
                mainDialog.open()
        }
        function onIsBusyChanged() {
            if (systemManager.isBusy) {
                busyOverlay.open()
            } else {
                busyOverlay.close()
                if (dialogPending)
                    openSystemManagerDialog()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TabBar {
            id: tabBar
            objectName: "mainTabBar"
            Layout.fillWidth: true
            TabButton { text: "System" }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#2b2b2b" }
                GradientStop { position: 1.0; color: "#101010" }
            }
            StackLayout {
                anchors.fill: parent
                currentIndex: tabBar.currentIndex
                UnitConnect { id: unitConnect }
            }
        }

        Rectangle {
            id: statusBar
            Layout.fillWidth: true
            Layout.preferredHeight: 35
            color: "#1c1c1c"
            Text {
                id: connectionText
                objectName: "connectionStatusText"
                anchors.verticalCenter: parent.verticalCenter
                x: 10
                color: "white"
                font.pixelSize: 14
                textFormat: Text.PlainText
                text: systemManager.connectingToUnit
                      ? "Connecting to " + systemManager.connectedUnitName + "\n(0%)"
                      : systemManager.connectedToUnit ? "Connected to " + systemManager.connectedUnitName
                                                      : "Not Connected"
                MouseArea {
                    anchors.fill: parent
                    onClicked: systemManager.forceViewToConnectionStatus()
                }
            }
        }
    }

    Popup {
        id: busyOverlay
        objectName: "busyOverlay"
        modal: true
        closePolicy: Popup.NoAutoClose
        x: 0; y: 0
        width: mainWindow.width
        height: mainWindow.height
        background: Rectangle { color: "#88FFFFFF" }
        Component.onCompleted: if (systemManager.isBusy) open()
    }

    Dialog {
        id: mainDialog
        objectName: "mainDialog"
        property alias text: mainDialogText.text
        modal: true
        anchors.centerIn: parent
        standardButtons: Dialog.Ok
        Label { id: mainDialogText; wrapMode: Text.WordWrap; width: 500; textFormat: Text.PlainText }
    }
}
