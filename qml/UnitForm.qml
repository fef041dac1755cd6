// The System page: the connect tab (the unit's status while connected), the user libraries
// and the event logs; the login, disconnect and firmware-update dialogs.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import QtQuick.Layouts 1.15
import BrindletComponents 1.0
import "qrc:/qml"
import "BrindletConstants.js" as Constants

Item {
    id: unitForm

    property alias tabBarIndex: systemTabBar.currentIndex
    readonly property bool connected: systemManager.connectedToUnit
    readonly property bool networkUnit: connected && !systemManager.isRunningOffline
    readonly property bool zrx64: systemManager.connectedUnitType === 0 || systemManager.connectedUnitType === 1

    // The dialogs are made when first wanted (by URL, so that the window's start does not load
    // their types) and kept from then on.
    function connectDialogs() {
        if (!connectDialogsLoader.item)
            connectDialogsLoader.setSource("qrc:/ConnectDialogs.qml")
        return connectDialogsLoader.item
    }
    function updateDialogs() {
        if (!updateDialogsLoader.item)
            updateDialogsLoader.setSource("qrc:/FirmwareUpdateDialogs.qml")
        return updateDialogsLoader.item
    }
    function openLoginDialog(unitName) {
        var dialog = connectDialogs().loginDialog
        dialog.unitName = unitName
        dialog.open()
    }
    function openUpdateRequiredDialog(unitName) { updateDialogs().updateRequiredDialog.openFor(unitName === undefined ? "" : unitName) }
    function openUpdateDialog(unitName, firmwareLocation) { updateDialogs().updateDialog.openFor(unitName, firmwareLocation) }
    function contextualHelpString() {
        switch (systemTabBar.currentIndex) {
        case 2: return "System.htm#System.Logs"
        case 1: return "System.htm#System.Libraries"
        default: return connected ? "System.htm#System.Status" : "System.htm#System"
        }
    }

    Connections {
        target: systemManager
        function onConnectionStatusChanged() {
            if (!systemManager.connectedToUnit)
                systemTabBar.currentIndex = 0
            if (logsPage.item)
                logsPage.item.connectionStatusChanged()
        }
    }

    Rectangle {
        id: frame
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        width: Constants.UI_RECT_WIDTH + 2 * Constants.UI_RECT_BORDER
        color: BrindletEnums.formBackground
        radius: BrindletEnums.formBackgroundRadius

        TabBar {
            id: systemTabBar
            objectName: "systemTabBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            TabButton { objectName: "systemTabFirst"; text: unitForm.connected ? "Status" : "Connect" }
            TabButton { objectName: "systemTabLibraries"; text: "User Libraries" }
            TabButton { objectName: "systemTabLogs"; text: "Logs" }
        }

        StackLayout {
            anchors.top: systemTabBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Constants.UI_RECT_BORDER
            currentIndex: systemTabBar.currentIndex

            Item {
                UnitConnect {
                    id: connectPage
                    objectName: "connectPage"
                    anchors.fill: parent
                    visible: !unitForm.connected
                    onLoginWanted: unitForm.openLoginDialog(unitName)
                    onUpdateWanted: unitForm.openUpdateRequiredDialog(unitName)
                    onAboutWanted: unitForm.connectDialogs().aboutBox.open()
                }
                Item {
                    id: statusPage
                    objectName: "unitStatusPage"
                    anchors.fill: parent
                    visible: unitForm.connected

                    Column {
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.margins: 30
                        spacing: 14
                        Text {
                            objectName: "connectedToText"
                            text: "Connected To '" + systemManager.connectedUnitName + "'"
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: 22
                        }
                        BrindletButton {
                            objectName: "disconnectButton"
                            width: 160; height: 40
                            text: "Disconnect"
                            onClicked: {
                                var answer = systemManager.disconnectFromUnitConfirm()
                                if (!answer || answer.length === 0) {
                                    systemManager.disconnectFromUnit()
                                    return
                                }
                                var confirm = unitForm.connectDialogs().disconnectConfirmDialog
                                confirm.answer = answer
                                confirm.open()
                            }
                        }
                        Item { width: 1; height: 10 }
                        Text {
                            objectName: "powerStatusText"
                            visible: unitForm.networkUnit && unitForm.zrx64
                            text: "Power status:   PSU: " + (systemManager.psu1Good ? "OK" : "Off/Fail")
                                  + "    DC: " + (systemManager.psu2Good ? "OK" : "Off/Fail")
                            color: BrindletEnums.plainMid
                            font.pixelSize: 15
                        }
                        Text {
                            objectName: "firmwareVersionText"
                            visible: unitForm.networkUnit
                            text: "Unit Firmware Version: " + systemManager.connectedUnitFirmwareVersion
                                  + (unitForm.zrx64 ? "    LPC: " + systemManager.connectedUnitM4Version : "")
                            textFormat: Text.PlainText
                            color: BrindletEnums.plainMid
                            font.pixelSize: 15
                        }
                        Text {
                            text: "System Manager: " + systemManager.version
                            color: BrindletEnums.plainMid
                            font.pixelSize: 15
                        }
                        Text {
                            objectName: "addressText"
                            visible: unitForm.networkUnit
                            text: "Unit IP Address: " + systemManager.connectedUnitIPAddressActual
                                  + "    Unit MAC Address: " + systemManager.connectedUnitMACAddress
                            textFormat: Text.PlainText
                            color: BrindletEnums.plainMid
                            font.pixelSize: 15
                        }
                        Text {
                            objectName: "dipSwitchWarningText"
                            visible: text.length > 0
                            text: systemManager.dIPSwitchWarning
                            textFormat: Text.PlainText
                            color: "red"
                            font.pixelSize: 15
                        }
                        Text {
                            visible: text.length > 0
                            text: systemManager.betaShowInfo
                            color: BrindletEnums.plainMid
                            font.pixelSize: 15
                        }
                    }
                    Row {
                        anchors.left: parent.left
                        anchors.bottom: parent.bottom
                        anchors.margins: 30
                        spacing: 16
                        BrindletButton {
                            width: 160; height: 40
                            text: "Run New Instance"
                            onClicked: systemManager.launchAdditionalInstance()
                        }
                        BrindletButton { width: 100; height: 40; text: "About"; onClicked: unitForm.connectDialogs().aboutBox.open() }
                        BrindletButton { width: 100; height: 40; text: "Help"; onClicked: systemManager.showHelp() }
                    }
                }
            }

            // The libraries and the logs are built the first time their tab is shown (by URL,
            // so that the window's own start does not load their types, nor the file dialogs').
            Loader {
                id: librariesPage
                objectName: "librariesPageLoader"
                onVisibleChanged: {
                    if (visible && !item) {
                        setSource("qrc:/qml/ManageLibraries.qml", { objectName: "librariesPage" })
                        if (item)
                            item.libraryManager = Qt.binding(function() { return systemManager.libraryManager })
                    }
                    var manager = systemManager.libraryManager
                    if (manager && typeof manager.updateAll === "function")
                        manager.updateAll()
                }
            }

            Loader {
                id: logsPage
                objectName: "logsPageLoader"
                onVisibleChanged: {
                    if (!visible || item)
                        return
                    setSource("qrc:/qml/EventLogsTab.qml", { objectName: "logsPage", manager: systemManager })
                    if (!item)
                        return
                    item.networkUnitConnected = Qt.binding(function() { return unitForm.networkUnit })
                    item.exportFileWanted.connect(exportDialog.openInDocuments)
                }
            }
        }
    }

    // ---- the save dialog of the log export; closing it ends the busy state
    // Qt's own file dialog: a window of its own, above the busy overlay. Made when first opened.
    Loader {
        id: exportDialog
        objectName: "exportLogsFileDialogLoader"
        function openInDocuments() {
            if (!item)
                setSource("qrc:/qml/DocumentsFileDialog.qml", { objectName: "exportLogsFileDialog",
                                                               folderName: "logExports", selectExisting: false,
                                                               defaultSuffix: "txt" })
            if (!item || !logsPage.item)
                return
            item.title = logsPage.item.exportDialogTitle
            item.nameFilters = [logsPage.item.exportDialogFilter]
            item.openInDocuments()
        }
        Connections {
            target: exportDialog.item
            function onAccepted() {
                systemManager.isBusy = false
                logsPage.item.exportTo(exportDialog.item.fileUrl)
            }
            function onRejected() { logsPage.item.exportCancelled() }
        }
    }

    Loader { id: connectDialogsLoader; objectName: "connectDialogsLoader" }
    Loader { id: updateDialogsLoader; objectName: "updateDialogsLoader" }
}
