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
    readonly property var updater: systemManager.updaterBackend

    function openLoginDialog(unitName) {
        loginDialog.unitName = unitName
        loginDialog.open()
    }
    function openUpdateRequiredDialog(unitName) { updateRequiredDialog.openFor(unitName === undefined ? "" : unitName) }
    function openUpdateDialog(unitName, firmwareLocation) { updateDialog.openFor(unitName, firmwareLocation) }
    function contextualHelpString() {
        switch (systemTabBar.currentIndex) {
        case 2: return "System.htm#System.Logs"
        case 1: return "System.htm#System.Libraries"
        default: return connected ? "System.htm#System.Status" : "System.htm#System"
        }
    }
    function updaterCall(name, args) {
        if (updater && typeof updater[name] === "function")
            return updater[name].apply(updater, args)
        console.warn("The firmware updater offers no", name)
        return undefined
    }
    function updaterValue(name, fallback) {
        return updater && updater[name] !== undefined ? updater[name] : fallback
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
                    onAboutWanted: aboutBox.open()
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
                                disconnectConfirmDialog.answer = answer
                                disconnectConfirmDialog.open()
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
                        BrindletButton { width: 100; height: 40; text: "About"; onClicked: aboutBox.open() }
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

    // ---- firmware update, 1: choose the unit
    BrindletPopup {
        id: updateRequiredDialog
        Material.theme: Material.Dark   // popups sit in the overlay: give them the window's theme
        Overlay.modal: Rectangle { color: "#99000000" }   // the window dimmed, not washed out
        objectName: "updateRequiredDialog"
        property string preselectedUnit: ""
        // true: a detected unit; false: an address typed in.
        property bool useDetected: true
        property var unitChoices: []
        // A firmware file the user chose (where choosing is allowed); empty for the packaged one.
        property url chosenFirmware: ""
        readonly property bool firmwareAvailable: !!unitForm.updaterValue("hasPackagedFirmware", false)
                                                  || systemManager.allowFirmwareSelection
        readonly property string chosenUnit: useDetected
                                             ? (unitCombo.currentIndex > 0 && unitCombo.currentIndex <= unitChoices.length
                                                ? unitChoices[unitCombo.currentIndex - 1].name : "")
                                             : updateAddressField.text.trim()
        readonly property bool unitGiven: useDetected ? chosenUnit.length > 0
                                                      : systemManager.isIPAddressValid(updateAddressField.text.trim())
        readonly property bool canUpdate: firmwareAvailable && unitGiven

        function refreshUnits() {
            var list = []
            var model = systemManager.availableUnitsForConnection
            var count = model ? model.count : 0
            for (var i = 0; i < count; ++i) {
                var unit = model.get(i)
                if (unit && unit.qtObject)   // a model of rows that hold their unit
                    unit = unit.qtObject
                if (unit)
                    list.push({ name: unit.unitName, text: unit.unitNameAndVersion })
            }
            var keep = chosenUnit.length > 0 ? chosenUnit : preselectedUnit
            unitChoices = list
            var index = 0
            for (var j = 0; j < list.length; ++j)
                if (list[j].name === keep)
                    index = j + 1
            unitCombo.currentIndex = index
        }
        function openFor(unitName) {
            preselectedUnit = unitName
            useDetected = true
            updateAddressField.text = ""
            updatePasswordField.text = ""
            chosenFirmware = ""
            refreshUnits()
            open()
        }
        function start() {
            if (!canUpdate)
                return
            var unit = chosenUnit
            if (!useDetected && unitForm.updaterCall("checkDottedAddress", [unit]) !== true)
                return
            var password = updatePasswordField.text
            updatePasswordField.text = ""
            close()
            if (String(chosenFirmware).length > 0)
                unitForm.updaterCall("uploadFirmware", [unit, chosenFirmware, password])
            else
                unitForm.updaterCall("uploadPackagedFirmware", [unit, password])
            updateDialog.openFor(unit, chosenFirmware)
        }

        Connections {
            target: systemManager
            enabled: updateRequiredDialog.opened
            function onAvailableUnitsChanged() { updateRequiredDialog.refreshUnits() }
        }

        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 640
        height: 440
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid }
        contentItem: Column {
            spacing: 12
            Text { text: "Unit Firmware Update"; color: "white"; font.pixelSize: 20 }
            Text { text: "System Manager Firmware Version: " + systemManager.version; color: BrindletEnums.plainMid; font.pixelSize: 14 }
            Text { text: "Select Unit to Update"; color: "white"; font.pixelSize: 15 }
            Row {
                spacing: 10
                RadioButton {
                    objectName: "updateDetectedRadio"
                    text: "Detected Unit"
                    checked: updateRequiredDialog.useDetected
                    onClicked: updateRequiredDialog.useDetected = true
                }
                ComboBox {
                    id: unitCombo
                    objectName: "updateUnitCombo"
                    width: 330
                    enabled: updateRequiredDialog.useDetected && updateRequiredDialog.unitChoices.length > 0
                    model: updateRequiredDialog.unitChoices.length > 0
                           ? ["Please Select Unit..."].concat(updateRequiredDialog.unitChoices.map(function(u) { return u.text }))
                           : ["No Units Detected"]
                    // Set here: the choice is made before the popup's list exists.
                    displayText: currentIndex >= 0 && currentIndex < model.length ? model[currentIndex] : ""
                }
            }
            Row {
                spacing: 10
                RadioButton {
                    objectName: "updateAddressRadio"
                    text: "Connect by IP Address"
                    checked: !updateRequiredDialog.useDetected
                    onClicked: updateRequiredDialog.useDetected = false
                }
                TextField {
                    id: updateAddressField
                    objectName: "updateAddressField"
                    width: 200
                    enabled: !updateRequiredDialog.useDetected
                    placeholderText: "Enter IP address"
                    maximumLength: 17
                    color: "white"
                }
            }
            Row {
                spacing: 10
                Text { anchors.verticalCenter: parent.verticalCenter; text: "Enter Unit's Admin Password:"; color: "white"; font.pixelSize: 14 }
                TextField {
                    id: updatePasswordField
                    objectName: "updatePasswordField"
                    width: 200
                    placeholderText: "Password"
                    echoMode: TextInput.Password
                    maximumLength: 16
                    color: "white"
                }
            }
            Row {
                visible: systemManager.allowFirmwareSelection
                spacing: 10
                Text { anchors.verticalCenter: parent.verticalCenter; text: "Firmware Selection"; color: "white"; font.pixelSize: 14 }
                BrindletButton {
                    objectName: "chooseFirmwareButton"
                    width: 90; height: 28; text: "Browse..."
                    onClicked: firmwareFileDialog.openInDocuments()
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: String(updateRequiredDialog.chosenFirmware).length > 0
                          ? decodeURIComponent(String(updateRequiredDialog.chosenFirmware).replace(/^.*\//, ""))
                          : "Packaged firmware"
                    textFormat: Text.PlainText
                    color: BrindletEnums.plainMid
                    font.pixelSize: 13
                }
            }
            Text {
                objectName: "noFirmwareText"
                visible: !updateRequiredDialog.firmwareAvailable
                text: "Cannot update: no firmware file found"
                color: "red"
                font.pixelSize: 14
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Warning! Updating firmware resets parameters and preferences. If you want to restore your current settings then please ensure you have your Config saved on your computer before updating.\nTo save a unit Config, use the corresponding version of System Manager"
                color: "orange"
                font.pixelSize: 13
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                BrindletButton {
                    objectName: "updateStartButton"
                    width: 90; height: 32
                    text: "Update"
                    enabled: updateRequiredDialog.canUpdate
                    onClicked: updateRequiredDialog.start()
                }
                BrindletButton { width: 90; height: 32; text: "Cancel"; onClicked: updateRequiredDialog.close() }
            }
        }
    }

    Loader {
        id: firmwareFileDialog
        function openInDocuments() {
            if (!item)
                setSource("qrc:/qml/DocumentsFileDialog.qml", { folderName: "Firmware", title: "Choose Firmware File",
                                                               nameFilters: ["Firmware (*.tar.xz)", "All files (*)"] })
            if (item)
                item.openInDocuments()
        }
        Connections {
            target: firmwareFileDialog.item
            function onAccepted() { updateRequiredDialog.chosenFirmware = firmwareFileDialog.item.fileUrl }
        }
    }

    // ---- firmware update, 2: confirm the versions
    BrindletPopup {
        id: updateDialog
        Material.theme: Material.Dark   // popups sit in the overlay: give them the window's theme
        Overlay.modal: Rectangle { color: "#99000000" }   // the window dimmed, not washed out
        objectName: "updateDialog"
        property string unitName: ""
        property bool confirmed: false
        readonly property bool downgrade: !!unitForm.updaterValue("isDowngrade", false)
        readonly property bool ready: !!unitForm.updaterValue("readyToUpdate", false)
        readonly property string typeText: String(unitForm.updaterValue("unitTypeString", ""))
        function openFor(unit, firmwareLocation) {
            unitName = unit
            confirmed = false
            open()
        }
        onClosed: if (!confirmed) unitForm.updaterCall("cancelUpdate", [])
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 600
        height: 400
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid }
        contentItem: Column {
            spacing: 12
            Text { text: updateDialog.downgrade ? "Downgrade Unit Firmware" : "Update Unit Firmware"; color: "white"; font.pixelSize: 20 }
            Text {
                text: "Unit:  " + updateDialog.unitName + " (" + (updateDialog.typeText.length > 0 ? updateDialog.typeText : "Detecting type") + ")"
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 14
            }
            Text {
                visible: updateDialog.ready
                textFormat: Text.PlainText
                text: "Current Unit Firmware: " + unitForm.updaterValue("currentUnitFirmwareVersion", "")
                      + (unitForm.updaterValue("unitBeingUpdatedType", 4) === 1 ? "  LPC: " + unitForm.updaterValue("currentM4FirmwareVersion", "") : "")
                      + "\nNew Unit Firmware: " + unitForm.updaterValue("uploadedUnitFirmwareVersion", "")
                      + (unitForm.updaterValue("unitBeingUpdatedType", 4) === 1 ? "  LPC: " + unitForm.updaterValue("uploadedM4FirmwareVersion", "") : "")
                color: BrindletEnums.plainMid
                font.pixelSize: 14
            }
            Text { visible: !updateDialog.ready && !unitForm.updaterValue("finishedUpload", false); text: "Preparing update - please wait"; color: BrindletEnums.plainMid; font.pixelSize: 14 }
            Text {
                objectName: "updateStatusText"
                width: parent.width
                wrapMode: Text.Wrap
                text: String(unitForm.updaterValue("updateStatus", ""))
                textFormat: Text.PlainText
                color: BrindletEnums.plainMid
                font.pixelSize: 14
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                visible: !updateDialog.ready && !unitForm.updaterValue("updateFailed", false)
                         && unitForm.updaterValue("uploadNoProgressSeconds", 0) > 20
                text: "Target unit not responding - you can keep waiting, or press Cancel to quit the update process"
                color: "orange"
                font.pixelSize: 13
            }
            Text { visible: updateDialog.ready; text: "NOTE: unit will restart during process."; color: "white"; font.pixelSize: 13 }
            Text {
                objectName: "downgradeWarning"
                visible: updateDialog.ready && updateDialog.downgrade
                width: parent.width
                wrapMode: Text.Wrap
                text: "Warning: the unit's firmware is newer than this application's; continuing installs the older version."
                color: "orange"
                font.pixelSize: 13
            }
            BrindletOKCancel {
                anchors.right: parent.right
                okText: updateDialog.downgrade ? "Downgrade" : "OK"
                okEnabled: updateDialog.ready
                onOk: {
                    updateDialog.confirmed = true
                    updateDialog.close()
                    unitForm.updaterCall("confirmUpdate", [])
                    updateProgressDialog.openFor(updateDialog.downgrade)
                }
                onCancel: updateDialog.close()
            }
        }
    }

    // ---- firmware update, 3: progress
    BrindletPopup {
        id: updateProgressDialog
        Material.theme: Material.Dark   // popups sit in the overlay: give them the window's theme
        Overlay.modal: Rectangle { color: "#99000000" }   // the window dimmed, not washed out
        objectName: "updateProgressDialog"
        property bool downgrade: false
        readonly property string word: downgrade ? "Downgrade" : "Update"
        readonly property int elapsed: unitForm.updaterValue("updateProgressElapsed", 0)
        readonly property bool succeeded: !!unitForm.updaterValue("updateSuccessful", false)
        readonly property bool failed: !!unitForm.updaterValue("updateFailed", false)
        readonly property bool ended: succeeded || failed
        readonly property bool timedOut: !ended && elapsed >= 180
        function openFor(isDowngrade) {
            downgrade = isDowngrade
            open()
        }
        closePolicy: Popup.NoAutoClose
        ignoreForceClose: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 600
        height: 340
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid }
        contentItem: Column {
            spacing: 12
            Text {
                text: updateProgressDialog.ended ? updateProgressDialog.word + (updateProgressDialog.succeeded ? " Completed" : " Failed")
                                                 : updateProgressDialog.word + " being applied - please wait (may take up to 3 minutes)"
                color: "white"
                font.pixelSize: 16
            }
            Text {
                visible: !updateProgressDialog.ended
                text: updateProgressDialog.timedOut ? "Timed out while waiting for response from unit"
                                                    : ".".repeat(2 + updateProgressDialog.elapsed % 5)
                color: BrindletEnums.plainMid
                font.pixelSize: 16
            }
            Text {
                visible: !updateProgressDialog.ended && !!unitForm.updaterValue("unitBeingUpdatedIsDevMode", false)
                width: parent.width
                wrapMode: Text.Wrap
                text: "Note: this unit runs development firmware; the process will time out unless the unit firmware is relaunched."
                color: "orange"
                font.pixelSize: 13
            }
            Text {
                objectName: "updateOutcomeText"
                visible: updateProgressDialog.ended
                width: parent.width
                wrapMode: Text.Wrap
                text: "Unit Firmware: " + unitForm.updaterValue("currentUnitFirmwareVersion", "")
                      + (unitForm.updaterValue("currentM4FirmwareVersion", "") !== "" ? "  LPC: " + unitForm.updaterValue("currentM4FirmwareVersion", "") : "")
                      + (updateProgressDialog.failed
                         ? "\nUploaded Unit Firmware: " + unitForm.updaterValue("uploadedUnitFirmwareVersion", "")
                           + (unitForm.updaterValue("uploadedM4FirmwareVersion", "") !== "" ? "  LPC: " + unitForm.updaterValue("uploadedM4FirmwareVersion", "") : "")
                           + "\n" + unitForm.updaterValue("updateStatus", "")
                         : "")
                textFormat: Text.PlainText
                color: BrindletEnums.plainMid
                font.pixelSize: 14
            }
            BrindletButton {
                anchors.right: parent.right
                width: 90; height: 32
                text: "Close"
                onClicked: {
                    if (updateProgressDialog.ended || updateProgressDialog.timedOut)
                        updateProgressDialog.close()
                    else
                        closeAnywayDialog.open()
                }
            }
        }
    }
    BrindletConfirmDialog {
        id: closeAnywayDialog
        Material.theme: Material.Dark   // popups sit in the overlay: give them the window's theme
        Overlay.modal: Rectangle { color: "#99000000" }   // the window dimmed, not washed out
        parent: Overlay.overlay
        messageText: "Note: units being updated report success/failure after reboot - closing this window means you will not see that report.\nClose anyway?"
        onOk: updateProgressDialog.close()
    }
}
