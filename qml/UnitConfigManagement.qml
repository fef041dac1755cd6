import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0
import Brindlet 1.0
import "qrc:/qml"

// The "Unit Configuration" page: input stereo pairs, the zone configuration, the unit's utility
// dialogs, and saving and restoring show files and template configurations. The busy state
// brackets the file dialogs: the page sets it before asking for a file, a rejected dialog, a
// cancelled save-options dialog or a restore not confirmed clears it, and the save or restore
// manages it from then on. A restore replaces the unit's settings, so it is confirmed first.
Item {
    id: page
    objectName: "unitConfigManagement"

    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    // The options word of a show-file save or restore.
    readonly property int optionAudio: 1
    readonly property int optionCustomController: 4
    readonly property int optionClearAudioOnRestore: 8
    readonly property int optionFromZRX16: 16
    readonly property int optionFromZRX32: 32
    readonly property int optionFromZRX64: 64
    // The user permission that opens the configuration pages.
    readonly property int configPermission: 0

    property bool hasConfigPermission: !!manager && !!manager.currentUserPermissions
                                       && manager.currentUserPermissions.hasPermission(configPermission)
    property var gridSelectionPopup: null
    property var emailNotificationBackend: manager && manager.connectedToUnit ? manager.emailNotificationBackend : null
    readonly property bool audioSyncLocked: !!manager && !!manager.audioSyncLockDriver && !!manager.audioSyncLockDriver.value

    // The show-file options offered by the last save and restore dialogs.
    property bool saveHasAudio: false
    property bool saveHasCustomController: false
    property url saveLocation: ""
    property bool restoreHasAudio: false
    property bool restoreHasCustomController: false
    property string restoreOtherUnitType: ""
    // The show the confirmation asks about: a chosen file, or a template (its index).
    property url restoreLocation: ""
    property int restoreTemplateIndex: -1
    // The name the show-file dialogs keep their folder under (both deal in the same files).
    readonly property string showFilesFolder: "showFiles"

    function openZonesConfig() { zonesConfig.showZoneConfigPopup() }

    function showInputStereosPopup() {
        if (!manager)
            return
        inputStereos.settings = manager.inputsStereoConfig()
        for (var i = 0; i < inputStereosRepeater.count; ++i) {
            var toggle = inputStereosRepeater.itemAt(i)
            if (toggle)
                toggle.ownValue = !!inputStereos.settings[i]
        }
        inputStereos.open()
    }

    function inputStereoValues() {
        var values = []
        for (var i = 0; i < inputStereosRepeater.count; ++i) {
            var toggle = inputStereosRepeater.itemAt(i)
            values.push(toggle ? toggle.value : false)
        }
        return values
    }

    function showSigGenPopup() { sigGenPopup.open() }
    function showChromaticMeterPopup() { chromaticMeterPopup.open() }
    function showMeteringBallisticsPopup() { meteringBallisticsPopup.open() }

    function showNetworkConfig() {
        if (networkConfigLoader.item)
            networkConfigLoader.item.showNetworkConfigPopup()
    }

    function startSaveConfig() {
        manager.isBusy = true
        saveFileDialog.openInDocuments()
    }

    function startRestoreConfig() {
        manager.isBusy = true
        restoreFileDialog.openInDocuments()
    }

    // The save file dialog's answer: write at once when the unit offers nothing optional,
    // else ask which optional parts to include.
    function saveFileChosen(location) {
        var available = manager.availableWriteConfigOptions()
        if (available === 0) {
            manager.writeConfig(location, 0)
            return
        }
        saveLocation = location
        saveHasAudio = (available & optionAudio) !== 0
        saveHasCustomController = (available & optionCustomController) !== 0
        saveAudioBox.checked = false
        saveCustomControllerBox.checked = false
        saveOptions.open()
    }

    function saveOptionsWord() {
        var options = 0
        if (saveHasAudio && saveAudioBox.checked)
            options |= optionAudio
        if (saveHasCustomController && saveCustomControllerBox.checked)
            options |= optionCustomController
        return options
    }

    function showRestoreOptions() {
        var options = manager.configOptions()
        restoreHasAudio = (options & optionAudio) !== 0
        restoreHasCustomController = (options & optionCustomController) !== 0
        if (options & optionFromZRX16)
            restoreOtherUnitType = "ZRX-16"
        else if (options & optionFromZRX32)
            restoreOtherUnitType = "ZRX-32"
        else if (options & optionFromZRX64)
            restoreOtherUnitType = "ZRX-64"
        else
            restoreOtherUnitType = ""
        restoreAudioBox.checked = false
        restoreCustomControllerBox.checked = false
        restoreOptions.open()
    }

    // Restoring the show's tracks always deletes the unit's tracks first.
    function restoreOptionsWord() {
        var options = 0
        if (restoreHasAudio && restoreAudioBox.checked)
            options |= optionAudio | optionClearAudioOnRestore
        if (restoreHasCustomController && restoreCustomControllerBox.checked)
            options |= optionCustomController
        return options
    }

    function restoreTemplate(index) {
        var list = manager.templateConfigList
        if (index < 0 || !list || index >= list.length)
            return false
        templatePopup.close()
        askRestore("", index, list[index])
        return true
    }

    // The restore file dialog's answer.
    function restoreFileChosen(location) {
        askRestore(location, -1, manager.fileNameForQUrl(location))
    }

    function askRestore(location, templateIndex, name) {
        restoreLocation = location
        restoreTemplateIndex = templateIndex
        restoreConfirm.showName = name
        restoreConfirm.answered = false
        restoreConfirm.open()
    }

    // The confirmation's answer. A file's restore came with the busy state set; not going on
    // clears it.
    function answerRestore(go) {
        restoreConfirm.answered = true
        if (restoreConfirm.opened)
            restoreConfirm.close()
        var fromFile = restoreTemplateIndex < 0
        if (!go) {
            if (fromFile)
                manager.isBusy = false
            return
        }
        if (fromFile)
            manager.restoreConfig(restoreLocation)
        else
            manager.restoreTemplateConfig(restoreTemplateIndex)
    }

    onHasConfigPermissionChanged: {
        if (!hasConfigPermission && visible)
            inputStereos.close()
    }

    Connections {
        target: page.manager
        ignoreUnknownSignals: true
        function onForceCloseAllPopups() {
            // Closed from here, the dialogs answer nothing: the busy state goes with them.
            if (saveFileDialog.visible || restoreFileDialog.visible)
                page.manager.isBusy = false
            saveFileDialog.close()
            restoreFileDialog.close()
        }
        function onShowRestoreConfigOptions() { page.showRestoreOptions() }
    }

    Column {
        anchors.centerIn: parent
        spacing: 25

        Text {
            text: "Unit Configuration"
            color: "white"
            font.pixelSize: 20
            height: 40
            anchors.horizontalCenter: parent.horizontalCenter
        }

        Grid {
            columns: 2
            rowSpacing: 30
            columnSpacing: 30
            anchors.horizontalCenter: parent.horizontalCenter

            BrindletButton { objectName: "inputStereosButton"; width: 180; height: 40; text: "Input Stereos"; onClicked: page.showInputStereosPopup() }
            BrindletButton { objectName: "zonesConfigButton"; width: 180; height: 40; text: "Zones Configuration"; onClicked: zonesConfig.showZoneConfigPopup() }
            BrindletButton { objectName: "signalGeneratorsButton"; width: 180; height: 40; text: "Signal Generators"; onClicked: page.showSigGenPopup() }
            BrindletButton {
                objectName: "audioSyncButton"
                width: 180; height: 40; text: "Audio Sync"
                useIcon: true
                iconImage: page.audioSyncLocked ? "qrc:/Tick_Icon.svg" : "qrc:/Icons/Red_cross.svg"
                onClicked: audioSyncPopup.open()
            }
            BrindletButton { objectName: "chromaticMeterButton"; width: 180; height: 40; text: "Chromatic Meter"; onClicked: page.showChromaticMeterPopup() }
            BrindletButton { objectName: "meteringBallisticsButton"; width: 180; height: 40; text: "Metering Ballistics"; onClicked: page.showMeteringBallisticsPopup() }
            BrindletButton {
                objectName: "networkButton"
                width: 180; height: 40; text: "Network"
                enabled: !!page.manager && !page.manager.isRunningOffline
                onClicked: page.showNetworkConfig()
            }
            BrindletButton {
                objectName: "unitTimeButton"
                width: 180; height: 40; text: "Unit Time"
                enabled: !!page.manager && !page.manager.isRunningOffline
                onClicked: unitTimePopup.open()
            }
            BrindletButton { objectName: "emailNotificationButton"; width: 180; height: 40; text: "Email Notification"; onClicked: emailNotification.open() }
            BrindletButton { objectName: "templateConfigButton"; width: 180; height: 40; text: "Template Config"; onClicked: templatePopup.open() }
            BrindletButton { objectName: "saveConfigButton"; width: 180; height: 40; text: "Save Config"; onClicked: page.startSaveConfig() }
            BrindletButton { objectName: "restoreConfigButton"; width: 180; height: 40; text: "Restore Config"; onClicked: page.startRestoreConfig() }
            BrindletButton {
                objectName: "outputPolarityButton"
                width: 180; height: 40; text: "Output Polarity"
                visible: !!(page.manager && page.manager.isDebugApp)
                onClicked: {
                    if (page.gridSelectionPopup)
                        page.gridSelectionPopup.openSelection(page.manager.createOutputPolaritySelection())
                }
            }
        }
    }

    // ---- dialogs

    ZonesConfig {
        id: zonesConfig
        manager: page.manager
    }

    // The main window's network dialog (it talks to the system manager itself).
    Loader {
        id: networkConfigLoader
        active: typeof systemManager !== "undefined" && page.manager === systemManager
        source: "qrc:/NetworkConfig.qml"
    }

    BrindletPopup {
        id: inputStereos
        objectName: "inputStereosPopup"
        property var settings: []
        anchors.centerIn: Overlay.overlay
        width: stereoColumn.implicitWidth + 100
        height: stereoColumn.implicitHeight + 100
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }
        Column {
            id: stereoColumn
            anchors.centerIn: parent
            Text {
                text: "Set Stereo Pairs for Inputs"
                color: "white"
                font.pixelSize: 20
                width: 200
                horizontalAlignment: Text.AlignHCenter
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Item { width: 1; height: 20 }
            Grid {
                columns: 8
                rowSpacing: 12
                columnSpacing: 15
                Repeater {
                    id: inputStereosRepeater
                    model: inputStereos.settings.length
                    delegate: BrindletToggleButton {
                        objectName: "inputStereoToggle_" + index
                        width: 60; height: 35
                        text: (2 * index + 1) + "/" + (2 * index + 2)
                    }
                }
            }
            Item { width: 1; height: 30 }
            BrindletOKCancel {
                objectName: "inputStereosOkCancel"
                anchors.horizontalCenter: parent.horizontalCenter
                onOk: {
                    page.manager.setInputsStereoConfig(page.inputStereoValues())
                    inputStereos.close()
                }
                onCancel: inputStereos.close()
            }
            Item { width: 1; height: 20 }
        }
    }

    BrindletPopup {
        id: audioSyncPopup
        objectName: "audioSyncPopup"
        width: 500; height: 350
        anchors.centerIn: Overlay.overlay
        readonly property var clockDriver: page.manager ? page.manager.clockSourceSelectorDriver : null
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }
        Column {
            anchors.centerIn: parent
            spacing: 40
            Text { text: "Audio Sync Settings"; color: "white"; font.pixelSize: 20; anchors.horizontalCenter: parent.horizontalCenter }
            Row {
                Text { text: "Audio Clock Source: "; color: "white"; font.pixelSize: 14; width: 150; anchors.verticalCenter: parent.verticalCenter }
                Repeater {
                    model: ["Unit Internal", "I/O Port", "Mirobus"]
                    delegate: RadioButton {
                        objectName: "clockSource_" + index
                        text: modelData
                        visible: index < 2 || !!(page.manager && page.manager.connectedUnitSupportsMirobus)
                        // The driver decides: a click asks it, and the unit's answer checks the button.
                        checkable: false
                        checked: !!audioSyncPopup.clockDriver && audioSyncPopup.clockDriver.integerValue === index
                        onClicked: {
                            if (audioSyncPopup.clockDriver)
                                audioSyncPopup.clockDriver.integerValue = index
                        }
                    }
                }
            }
            Row {
                spacing: 10
                Text { text: "Audio Sync Lock"; color: "white"; font.pixelSize: 16; width: 130 }
                Image {
                    objectName: "audioSyncLockImage"
                    width: 18; height: 18
                    source: page.audioSyncLocked ? "qrc:/Tick_Icon.svg" : "qrc:/Icons/Red_cross.svg"
                }
            }
            BrindletButton { width: 60; height: 30; text: "Close"; anchors.horizontalCenter: parent.horizontalCenter; onClicked: audioSyncPopup.close() }
        }
    }

    BrindletPopup {
        id: unitTimePopup
        width: 700; height: 450
        anchors.centerIn: Overlay.overlay
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }
        UnitTimeManagement { anchors.fill: parent; anchors.bottomMargin: 60; manager: page.manager }
        BrindletButton {
            width: 60; height: 30; text: "Close"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom; anchors.bottomMargin: 15
            onClicked: unitTimePopup.close()
        }
    }

    BrindletPopup {
        id: sigGenPopup
        anchors.centerIn: Overlay.overlay
        width: sigGen.width + 80
        height: sigGen.height + 150
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }
        SignalGenerator { id: sigGen; anchors.horizontalCenter: parent.horizontalCenter; manager: page.manager }
        BrindletButton {
            width: 80; height: 35; text: "Close"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom; anchors.bottomMargin: 20
            onClicked: sigGenPopup.close()
        }
    }

    BrindletPopup {
        id: chromaticMeterPopup
        width: 780; height: 650
        anchors.centerIn: Overlay.overlay
        onOpened: forceActiveFocus()
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }
        ChromaticMeterConfig { anchors.fill: parent; anchors.bottomMargin: 60; manager: page.manager }
        BrindletButton {
            width: 60; height: 30; text: "Close"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom; anchors.bottomMargin: 15
            onClicked: chromaticMeterPopup.close()
        }
    }

    BrindletPopup {
        id: meteringBallisticsPopup
        anchors.centerIn: Overlay.overlay
        width: meteringConfig.width + 100
        height: meteringConfig.height + 180
        enter: null
        exit: null
        onOpened: forceActiveFocus()
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }
        MeteringConfig { id: meteringConfig; anchors.horizontalCenter: parent.horizontalCenter; manager: page.manager; gridSelectionPopup: page.gridSelectionPopup }
        BrindletButton {
            width: 60; height: 30; text: "Close"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom; anchors.bottomMargin: 20
            onClicked: meteringBallisticsPopup.close()
        }
    }

    EmailNotificationConfig {
        id: emailNotification
        backend: page.emailNotificationBackend
    }

    // Qt's own file dialogs, windows of their own above the main window and its busy overlay.
    // A show is restored only from a file the user chose and confirmed; saving over an
    // existing show asks first.
    DocumentsFileDialog {
        id: saveFileDialog
        objectName: "saveConfigFileDialog"
        folderName: page.showFilesFolder
        folders: page.manager
        title: "Select name for config save"
        selectExisting: false
        nameFilters: ["Configuration files (*.cfg)"]
        defaultSuffix: "cfg"
        onAccepted: page.saveFileChosen(fileUrl)
        onRejected: page.manager.isBusy = false
    }

    DocumentsFileDialog {
        id: restoreFileDialog
        objectName: "restoreConfigFileDialog"
        folderName: page.showFilesFolder
        folders: page.manager
        title: "Select config file to restore"
        selectExisting: true
        nameFilters: ["Configuration files (*.cfg)"]
        onAccepted: page.restoreFileChosen(fileUrl)
        onRejected: page.manager.isBusy = false
    }

    BrindletPopup {
        id: saveOptions
        objectName: "saveOptionsPopup"
        z: 200   // asked while the application is busy: above the busy overlay
        anchors.centerIn: Overlay.overlay
        width: saveOptionsColumn.implicitWidth + 100
        height: saveOptionsColumn.implicitHeight + 100
        enter: null
        exit: null
        onOpened: forceActiveFocus()
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }
        Column {
            id: saveOptionsColumn
            anchors.centerIn: parent
            Text {
                text: "Select which optional elements to include:"
                width: 400; height: 40
                color: "white"; font.pixelSize: 16
            }
            CheckBox { id: saveAudioBox; objectName: "saveAudioBox"; text: "Unit Audio Files"; visible: page.saveHasAudio }
            CheckBox { id: saveCustomControllerBox; objectName: "saveCustomControllerBox"; text: "Custom Controller settings"; visible: page.saveHasCustomController }
            Item { width: 1; height: 30 }
            BrindletOKCancel {
                objectName: "saveOptionsOkCancel"
                anchors.horizontalCenter: parent.horizontalCenter
                onOk: {
                    page.manager.writeConfig(page.saveLocation, page.saveOptionsWord())
                    saveOptions.close()
                }
                onCancel: {
                    page.manager.isBusy = false
                    saveOptions.close()
                }
            }
        }
    }

    BrindletPopup {
        id: restoreConfirm
        objectName: "restoreConfirmPopup"
        property string showName: ""
        property bool answered: false
        z: 200   // asked while the application is busy: above the busy overlay
        anchors.centerIn: Overlay.overlay
        width: Math.max(420, restoreConfirmColumn.implicitWidth + 80)
        height: restoreConfirmColumn.implicitHeight + 80
        enter: null
        exit: null
        onOpened: forceActiveFocus()
        // Closed without an answer (Escape, the application closing every popup): not restored.
        onClosed: if (!answered) page.answerRestore(false)
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }
        Column {
            id: restoreConfirmColumn
            anchors.centerIn: parent
            spacing: 20
            Text {
                objectName: "restoreConfirmText"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, 500)
                text: "Restore \"" + restoreConfirm.showName + "\"?\n\n"
                      + "All of the unit's current settings will be replaced by the configuration's."
                textFormat: Text.PlainText   // the name comes from outside
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: "white"; font.pixelSize: 16
            }
            BrindletOKCancel {
                objectName: "restoreConfirmOkCancel"
                anchors.horizontalCenter: parent.horizontalCenter
                onOk: page.answerRestore(true)
                onCancel: page.answerRestore(false)
            }
        }
    }

    BrindletPopup {
        id: restoreOptions
        objectName: "restoreOptionsPopup"
        anchors.centerIn: Overlay.overlay
        width: restoreOptionsColumn.implicitWidth + 100
        height: restoreOptionsColumn.implicitHeight + 200
        enter: null
        exit: null
        onOpened: forceActiveFocus()
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }
        Column {
            id: restoreOptionsColumn
            anchors.centerIn: parent
            spacing: 10
            Text {
                objectName: "restoreUnitTypeWarning"
                visible: page.restoreOtherUnitType !== ""
                text: "Warning: this configuration file was saved from an " + page.restoreOtherUnitType
                      + "\nSome features may not be restored"
                width: 400
                color: "white"; font.pixelSize: 16
                horizontalAlignment: Text.AlignHCenter
            }
            Item { width: 1; height: 20; visible: page.restoreOtherUnitType !== "" }
            Text {
                visible: page.restoreHasAudio || page.restoreHasCustomController
                text: "Select which optional elements to restore:"
                color: "white"; font.pixelSize: 16
            }
            Item { width: 1; height: 10; visible: page.restoreHasAudio || page.restoreHasCustomController }
            CheckBox { id: restoreAudioBox; objectName: "restoreAudioBox"; text: "Audio Playback Files"; visible: page.restoreHasAudio }
            Text {
                visible: page.restoreHasAudio
                text: "Note: restoring audio files means that all audio files currently on the unit will be deleted."
                width: 450
                wrapMode: Text.WordWrap
                color: "white"; font.pixelSize: 14
            }
            CheckBox { id: restoreCustomControllerBox; objectName: "restoreCustomControllerBox"; text: "Custom Controller Settings"; visible: page.restoreHasCustomController }
            BrindletOKCancel {
                objectName: "restoreOptionsOkCancel"
                anchors.horizontalCenter: parent.horizontalCenter
                onOk: {
                    page.manager.continueRestoreConfig(page.restoreOptionsWord())
                    restoreOptions.close()
                }
                onCancel: {
                    page.manager.cancelRestoreConfig()
                    restoreOptions.close()
                }
            }
        }
    }

    BrindletPopup {
        id: templatePopup
        objectName: "templatePopup"
        modal: false
        width: 500; height: 400
        anchors.centerIn: Overlay.overlay
        onOpened: templateList.currentIndex = -1
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }
        Column {
            anchors.centerIn: parent
            spacing: 30
            Text { text: "Restore Template Config"; color: "white"; font.pixelSize: 18; height: 60; anchors.horizontalCenter: parent.horizontalCenter }
            Row {
                spacing: 40
                BrindletListBox {
                    id: templateList
                    objectName: "templateList"
                    width: 300; height: 200
                    model: page.manager ? page.manager.templateConfigList : []
                    currentIndex: -1
                    delegate: Text {
                        width: templateList.itemWidth
                        height: 26
                        text: modelData
                        textFormat: Text.PlainText
                        color: "white"; font.pixelSize: 16
                        verticalAlignment: Text.AlignVCenter
                        MouseArea { anchors.fill: parent; onClicked: templateList.currentIndex = index }
                    }
                }
                BrindletButton {
                    objectName: "templateRestoreButton"
                    width: 80; height: 30; text: "Restore"
                    normalBorderRectColour: "#00A800"
                    pressedBorderRectColour: "#00A800"
                    enabled: templateList.currentIndex >= 0
                    onClicked: page.restoreTemplate(templateList.currentIndex)
                }
            }
            BrindletButton { width: 60; height: 30; text: "Close"; anchors.horizontalCenter: parent.horizontalCenter; onClicked: templatePopup.close() }
        }
    }
}
