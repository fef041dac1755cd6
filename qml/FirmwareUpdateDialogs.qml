// The firmware update of a unit: choose the unit (and the firmware, where allowed), confirm
// the versions, follow the progress. Made when the update is first wanted.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import BrindletComponents 1.0

Item {
    id: updateDialogs
    readonly property var updater: systemManager.updaterBackend
    readonly property alias updateRequiredDialog: updateRequiredDialog
    readonly property alias updateDialog: updateDialog

    function updaterCall(name, args) {
        if (updater && typeof updater[name] === "function")
            return updater[name].apply(updater, args)
        console.warn("The firmware updater offers no", name)
        return undefined
    }
    function updaterValue(name, fallback) {
        return updater && updater[name] !== undefined ? updater[name] : fallback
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
        readonly property bool firmwareAvailable: !!updateDialogs.updaterValue("hasPackagedFirmware", false)
                                                  || systemManager.allowFirmwareSelection
        readonly property string chosenUnit: useDetected
                                             ? (unitCombo.currentIndex > 0 && unitCombo.currentIndex <= unitChoices.length
                                                ? unitChoices[unitCombo.currentIndex - 1].name : "")
                                             : updateAddressField.text.trim()
        readonly property bool unitGiven: useDetected ? chosenUnit.length > 0
                                                      : systemManager.isIPAddressValid(updateAddressField.text.trim())
        readonly property bool canUpdate: firmwareAvailable && unitGiven && checkingUnit.length === 0
        // The address being tried before the update starts (the answer comes by signal).
        property string checkingUnit: ""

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
            if (useDetected) {
                proceed(unit)
                return
            }
            checkingUnit = unit
            updateDialogs.updaterCall("checkDottedAddress", [unit])
        }
        function addressChecked(unit, reachable) {
            if (unit !== checkingUnit)
                return
            checkingUnit = ""
            // Unreached, the updater has told the user; the address may be corrected.
            if (reachable && opened)
                proceed(unit)
        }
        function proceed(unit) {
            var password = updatePasswordField.text
            updatePasswordField.text = ""
            close()
            if (String(chosenFirmware).length > 0)
                updateDialogs.updaterCall("uploadFirmware", [unit, chosenFirmware, password])
            else
                updateDialogs.updaterCall("uploadPackagedFirmware", [unit, password])
            updateDialog.openFor(unit, chosenFirmware)
        }

        Connections {
            target: systemManager
            enabled: updateRequiredDialog.opened
            function onAvailableUnitsChanged() { updateRequiredDialog.refreshUnits() }
        }
        Connections {
            target: updateDialogs.updater
            ignoreUnknownSignals: true
            function onDottedAddressChecked(unit, reachable) { updateRequiredDialog.addressChecked(unit, reachable) }
        }
        onClosed: checkingUnit = ""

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
                objectName: "contactingUnitText"
                visible: updateRequiredDialog.checkingUnit.length > 0
                text: "Contacting " + updateRequiredDialog.checkingUnit + "..."
                color: BrindletEnums.plainMid
                font.pixelSize: 14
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
        readonly property bool downgrade: !!updateDialogs.updaterValue("isDowngrade", false)
        readonly property bool ready: !!updateDialogs.updaterValue("readyToUpdate", false)
        readonly property string typeText: String(updateDialogs.updaterValue("unitTypeString", ""))
        function openFor(unit, firmwareLocation) {
            unitName = unit
            confirmed = false
            open()
        }
        onClosed: if (!confirmed) updateDialogs.updaterCall("cancelUpdate", [])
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
                text: "Current Unit Firmware: " + updateDialogs.updaterValue("currentUnitFirmwareVersion", "")
                      + (updateDialogs.updaterValue("unitBeingUpdatedType", 4) === 1 ? "  LPC: " + updateDialogs.updaterValue("currentM4FirmwareVersion", "") : "")
                      + "\nNew Unit Firmware: " + updateDialogs.updaterValue("uploadedUnitFirmwareVersion", "")
                      + (updateDialogs.updaterValue("unitBeingUpdatedType", 4) === 1 ? "  LPC: " + updateDialogs.updaterValue("uploadedM4FirmwareVersion", "") : "")
                color: BrindletEnums.plainMid
                font.pixelSize: 14
            }
            Text { visible: !updateDialog.ready && !updateDialogs.updaterValue("finishedUpload", false); text: "Preparing update - please wait"; color: BrindletEnums.plainMid; font.pixelSize: 14 }
            Text {
                objectName: "updateStatusText"
                width: parent.width
                wrapMode: Text.Wrap
                text: String(updateDialogs.updaterValue("updateStatus", ""))
                textFormat: Text.PlainText
                color: BrindletEnums.plainMid
                font.pixelSize: 14
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                visible: !updateDialog.ready && !updateDialogs.updaterValue("updateFailed", false)
                         && updateDialogs.updaterValue("uploadNoProgressSeconds", 0) > 20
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
                    updateDialogs.updaterCall("confirmUpdate", [])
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
        readonly property int elapsed: updateDialogs.updaterValue("updateProgressElapsed", 0)
        readonly property bool succeeded: !!updateDialogs.updaterValue("updateSuccessful", false)
        readonly property bool failed: !!updateDialogs.updaterValue("updateFailed", false)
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
                visible: !updateProgressDialog.ended && !!updateDialogs.updaterValue("unitBeingUpdatedIsDevMode", false)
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
                text: "Unit Firmware: " + updateDialogs.updaterValue("currentUnitFirmwareVersion", "")
                      + (updateDialogs.updaterValue("currentM4FirmwareVersion", "") !== "" ? "  LPC: " + updateDialogs.updaterValue("currentM4FirmwareVersion", "") : "")
                      + (updateProgressDialog.failed
                         ? "\nUploaded Unit Firmware: " + updateDialogs.updaterValue("uploadedUnitFirmwareVersion", "")
                           + (updateDialogs.updaterValue("uploadedM4FirmwareVersion", "") !== "" ? "  LPC: " + updateDialogs.updaterValue("uploadedM4FirmwareVersion", "") : "")
                           + "\n" + updateDialogs.updaterValue("updateStatus", "")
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
