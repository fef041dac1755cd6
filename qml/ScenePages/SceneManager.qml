// The unit's presets: the list of the 500 presets, the chosen preset's name, description and
// buttons (store, delete, recall, undo, recall scope, external control, track playback,
// embedded recalls), the start-up preset and the track-embedded-recalls option, and the
// dialogs those buttons open. Everything reads and writes the scene page backend
// (systemManager.sceneManager), which queues the requests to the unit.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import BrindletComponents 1.0
import Brindlet 1.0
import ThemeColours 1.0
import "qrc:/qml"

Item {
    id: page
    objectName: "sceneManagerPage"

    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    property var gridSelectionPopup: null
    readonly property var sceneManager: manager ? manager.sceneManager : null
    readonly property var chosenScene: sceneManager && sceneList.currentIndex >= 0
                                       ? sceneManager.sceneBackends.get(sceneList.currentIndex) : null
    readonly property bool chosenLocked: !!chosenScene && chosenScene.locked
    readonly property var playbackBackend: manager ? manager.audioPlaybackBackend : null

    function sceneTitle(scene) {
        return scene ? (scene.sceneNumber + 1) + ": " + scene.name : ""
    }
    function sceneLabel(index) {
        if (sceneManager && sceneManager.sceneNameBackend)
            return sceneManager.sceneNameBackend.sceneLabelForIndex(index)
        return (index + 1) + ": "
    }
    function openPicker(model) {
        var popup = gridSelectionPopup ? gridSelectionPopup : localPicker
        popup.openSelection(model)
    }
    function openRecallScope(scene) {
        if (!sceneManager || !scene)
            return
        sceneManager.setSafesFiltersFromScene(scene.sceneNumber)
        recallScopeDialog.title = "Recall Scope for " + (scene.sceneNumber + 1) + ": " + scene.name
        recallScopeDialog.open()
    }
    function store() {
        if (!chosenScene)
            return
        if (chosenScene.hasData) {
            confirmDialog.isDelete = false
            confirmDialog.messageText = "Overwrite Preset " + (chosenScene.sceneNumber + 1) + " - are you sure?"
            confirmDialog.open()
        } else {
            chosenScene.store()
        }
    }
    function deleteScene() {
        if (!chosenScene)
            return
        confirmDialog.isDelete = true
        confirmDialog.messageText = "Delete Preset " + (chosenScene.sceneNumber + 1) + " - are you sure?"
        confirmDialog.open()
    }

    Connections {
        target: page.sceneManager
        ignoreUnknownSignals: true
        function onCustomMIDIAndIPReady() { if (page.visible) externalControlEditor.openForScene(page.chosenScene) }
        function onPlaybackInfoReady() { if (page.visible) playbackEditor.openForScene(page.chosenScene) }
        function onTrackPopupSelectedItem(selected) { playbackEditor.selectedTrack = selected }
    }

    Item {
        id: block
        width: 1000
        height: 450 + 90
        anchors.centerIn: parent

        BrindletListBox {
            id: sceneList
            objectName: "sceneList"
            width: 370
            height: 450
            model: page.sceneManager ? page.sceneManager.sceneBackends : null
            currentIndex: 0
            onCurrentIndexChanged: {
                if (nameField) nameField.input.focus = false
                if (descriptionBox) descriptionBox.textEdit.focus = false
            }
            delegate: SceneListItem {
                width: sceneList.view.width
                scene: qtObject
                selected: ListView.isCurrentItem
                lastSceneRecalled: !!page.sceneManager && page.sceneManager.lastSceneNumberRecalled === index
                MouseArea {
                    anchors.fill: parent
                    onClicked: sceneList.currentIndex = index
                    onDoubleClicked: {
                        sceneList.currentIndex = index
                        page.openRecallScope(qtObject)
                    }
                }
            }
        }

        Column {
            id: editor
            objectName: "sceneEditor"
            x: sceneList.width + 40
            width: 350
            spacing: 12

            Row {
                BrindletTextEdit {
                    id: nameField
                    objectName: "sceneNameEdit"
                    input.objectName: "sceneNameField"
                    width: editor.width - lockedBox.width
                    height: 34
                    label: page.chosenScene ? (page.chosenScene.sceneNumber + 1) + ": " : ""
                    labelWidth: 50
                    boxWidth: width - labelWidth
                    warningWidth: 0
                    maximumLength: 16
                    enabled: !!page.chosenScene && !page.chosenLocked
                    text: page.chosenScene ? page.chosenScene.name : ""
                    input.validator: RegularExpressionValidator { regularExpression: /[\x20-\x7d]{0,16}/ }
                    onEditingFinished: if (page.chosenScene && page.chosenScene.name !== text) page.chosenScene.name = text
                    TapHandler {
                        acceptedButtons: Qt.LeftButton
                        onDoubleTapped: nameField.input.selectAll()
                    }
                }
                CheckBox {
                    id: lockedBox
                    objectName: "sceneLockedCheckBox"
                    width: 90
                    height: 34
                    text: "Locked"
                    font.pixelSize: 14
                    enabled: !!page.chosenScene
                    checked: page.chosenLocked
                    // The box follows the unit's header, which the change brings back.
                    onToggled: {
                        var wanted = checked
                        checked = Qt.binding(function() { return page.chosenLocked })
                        page.chosenScene.locked = wanted
                    }
                }
            }

            Text {
                text: "Description"
                color: enabled ? BrindletEnums.plainBright : BrindletEnums.plainDim
                enabled: descriptionBox.enabled
                font.pixelSize: 14
            }
            BrindletTextBox {
                id: descriptionBox
                objectName: "sceneDescriptionBox"
                width: editor.width
                height: 100
                wrapMode: TextEdit.Wrap
                fontPixelSize: 14
                enabled: !!page.chosenScene && !page.chosenLocked
                borderColor: enabled ? BrindletEnums.plainBright : BrindletEnums.plainDark
                boxTextColor: enabled ? BrindletEnums.plainBright : BrindletEnums.plainDim
                text: page.chosenScene ? page.chosenScene.description : ""
                textEdit.onTextChanged: {
                    if (page.chosenScene && page.chosenScene.description !== textEdit.text)
                        page.chosenScene.description = textEdit.text
                }
            }

            Grid {
                id: buttons
                columns: 2
                rowSpacing: 10
                columnSpacing: 10
                readonly property int buttonWidth: (editor.width - columnSpacing) / 2
                readonly property int buttonHeight: 44

                component PageButton: BrindletButton {
                    width: buttons.buttonWidth
                    height: buttons.buttonHeight
                    pixelSizeScale: 0.32
                    useIcon: true
                    iconHeight: 20
                }
                PageButton {
                    objectName: "storePresetButton"
                    text: "Store Preset"
                    iconImage: "qrc:/Store_Icon.svg"
                    normalBorderRectColour: Theme.ledColours.yellow
                    enabled: !!page.chosenScene && !page.chosenLocked
                    onClicked: page.store()
                }
                PageButton {
                    objectName: "deletePresetButton"
                    text: "Delete Preset"
                    iconImage: "qrc:/Bin_Icon.svg"
                    normalBorderRectColour: Theme.ledColours.red
                    enabled: !!page.chosenScene && !page.chosenLocked && page.chosenScene.hasData
                    onClicked: page.deleteScene()
                }
                PageButton {
                    objectName: "recallButton"
                    text: "Recall"
                    iconImage: "qrc:/Recall_Icon.svg"
                    normalBorderRectColour: Theme.ledColours.green
                    enabled: !!page.chosenScene
                    onClicked: page.chosenScene.recall()
                }
                PageButton {
                    objectName: "undoRecallButton"
                    text: "Undo Recall"
                    iconImage: "qrc:/Recall_Icon.svg"
                    normalBorderRectColour: Theme.ledColours.green
                    enabled: !!page.chosenScene
                    onClicked: page.sceneManager.undoRecall()
                }
                PageButton {
                    objectName: "recallScopeButton"
                    text: "Recall Scope"
                    useIcon: !!page.chosenScene && page.chosenScene.hasData && page.chosenScene.hasAllFiltersSet
                    iconImage: "qrc:/RecallsNothingWarning.svg"
                    enabled: !!page.chosenScene
                    onClicked: page.openRecallScope(page.chosenScene)
                }
                PageButton {
                    objectName: "externalControlButton"
                    text: "External/IP\nControl"
                    iconImage: "qrc:/ExtIPControl.svg"
                    enabled: !!page.chosenScene
                    onClicked: page.sceneManager.requestCustomMIDIAndIPForScene(page.chosenScene.sceneNumber)
                }
                PageButton {
                    objectName: "trackPlaybackButton"
                    text: "Track Playback"
                    iconImage: "qrc:/TrackPlayback.svg"
                    visible: !!page.manager && page.manager.connectedUnitHasPlayback
                    enabled: !!page.chosenScene
                    onClicked: page.sceneManager.requestPlaybackInfoForScene(page.chosenScene.sceneNumber)
                }
                PageButton {
                    objectName: "embeddedRecallButton"
                    text: "Embedded\nRecall"
                    iconImage: "qrc:/Embed_Icon.svg"
                    normalBorderRectColour: Theme.ledColours.green
                    onClicked: embeddedRecallLoader.openForScene(page.chosenScene)
                }
            }
        }

        Row {
            id: startupRow
            anchors.top: sceneList.bottom
            anchors.topMargin: 14
            spacing: 10
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Unit startup preset:"
                color: BrindletEnums.plainBright
                font.pixelSize: 14
            }
            BrindletButton {
                objectName: "startupPresetButton"
                width: 200
                height: 30
                elideText: true
                showPopupIndicator: true
                enabled: !!page.sceneManager
                text: {
                    if (!page.sceneManager || page.sceneManager.powerUpSceneNumber < 0)
                        return "None"
                    // Re-read when the names change.
                    var names = page.sceneManager.sceneNameBackend
                    return names ? names.sceneLabelForIndex(page.sceneManager.powerUpSceneNumber) : ""
                }
                onClicked: page.openPicker(page.sceneManager.createUnitStartupSceneGridSelection())
            }
        }
        CheckBox {
            id: trackEmbeddedRecalls
            objectName: "trackEmbeddedRecallsCheckBox"
            anchors.top: startupRow.bottom
            anchors.topMargin: 4
            anchors.left: startupRow.left
            anchors.leftMargin: -8
            text: "Track Embedded Recalls"
            font.pixelSize: 14
            enabled: !!page.sceneManager
            checked: !!page.sceneManager && page.sceneManager.trackEmbeddedRecallsOption
            onToggled: {
                var wanted = !page.sceneManager.trackEmbeddedRecallsOption
                page.sceneManager.trackEmbeddedRecallsOption = wanted
                checked = Qt.binding(function() { return !!page.sceneManager && page.sceneManager.trackEmbeddedRecallsOption })
            }
        }
        Text {
            objectName: "sceneBusyText"
            anchors.top: startupRow.top
            anchors.left: editor.left
            anchors.topMargin: 6
            visible: !!page.sceneManager && page.sceneManager.busy
            text: "Waiting for the unit..."
            color: BrindletEnums.plainDim
            font.pixelSize: 13
        }
    }

    BrindletConfirmDialog {
        id: confirmDialog
        objectName: "sceneConfirmDialog"
        property bool isDelete: false
        Material.theme: Material.Dark
        onOk: {
            if (!page.chosenScene)
                return
            if (isDelete)
                page.chosenScene.deleteScene()
            else
                page.chosenScene.store()
        }
    }

    GridSelectionTabs {
        id: localPicker
        objectName: "scenePagePicker"
        Material.theme: Material.Dark
    }

    // ---- external control and IP strings

    BrindletPopup {
        id: externalControlEditor
        objectName: "externalControlEditor"
        Material.theme: Material.Dark
        modal: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 550
        height: 650
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }

        property var scene: null
        property int midiBase: 16
        property int ipFormat: 0      // 0 hex, 1 dec, 2 string
        readonly property var ipBases: [16, 10, 0]
        readonly property string midiError: {
            var core = page.manager
            if (!core) return ""
            var result = core.verifyMIDIFromQString(midiBox.text, midiBase)
            if (result === -50) return "External Control String exceeded maximum byte length of " + 50
            if (result >= 0) return "Invalid External Control String (near character " + result + ")"
            return ""
        }
        readonly property string ipError: {
            var core = page.manager
            if (!core) return ""
            if (ipFormat === 2) {
                if (!core.verifyPresetCustomIPPlainString(ipBox.text))
                    return "External Control String exceeded maximum byte length of 1000"
            } else {
                var result = core.verifyPresetCustomIPMessageFromQString(ipBox.text, ipBases[ipFormat])
                if (result === -1000) return "External Control String exceeded maximum byte length of " + 1000
                if (result >= 0) return "Invalid External Control String (near character " + result + ")"
            }
            var port = parseInt(portField.text)
            if (portField.text === "" || isNaN(port) || port < 0 || port > 65535)
                return "Port must be from 0 to 65535"
            return ""
        }
        readonly property string errorText: controlChoice.currentIndex === 0 ? midiError : ipError

        function bytesToText(list, format) {
            var core = page.manager
            if (!core) return ""
            return format === 2 ? core.convertCustomIPToPlainQString(list) : core.convertMIDIOrCustomIPToQString(list, ipBases[format])
        }
        function ipTextToBytes(text, format) {
            var core = page.manager
            return format === 2 ? core.convertPlainStringToList(text) : core.convertCustomIPFromQString(text, ipBases[format])
        }
        function openForScene(scene) {
            if (!scene || !page.sceneManager)
                return
            externalControlEditor.scene = scene
            midiBase = 16
            midiFormat.currentIndex = 0
            ipFormat = 0
            ipFormatChoice.currentIndex = 0
            controlChoice.currentIndex = 0
            midiBox.text = page.manager.convertMIDIOrCustomIPToQString(page.sceneManager.customMIDIForScene, 16)
            ipBox.text = page.manager.convertMIDIOrCustomIPToQString(page.sceneManager.customIPMessageForScene, 16)
            modeChoice.currentIndex = page.sceneManager.customIPIsTCPForScene ? 0 : 1
            ipAddress.address = page.sceneManager.customIPAddressForScene
            portField.text = String(page.sceneManager.customIPPortForScene)
            open()
            midiBox.textEdit.forceActiveFocus()
        }

        contentItem: Item {
            Column {
                anchors.fill: parent
                anchors.margins: 20
                spacing: 14
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    color: BrindletEnums.plainBright
                    font.pixelSize: 16
                    text: externalControlEditor.scene
                          ? "Edit External Control and IP strings for Preset " + page.sceneTitle(externalControlEditor.scene) : ""
                }
                BrindletRadioBar {
                    id: controlChoice
                    objectName: "externalControlChoice"
                    width: parent.width
                    height: 34
                    model: ["External Control", "IP Control"]
                    currentIndex: 0
                }
                // MIDI half
                Column {
                    width: parent.width
                    spacing: 10
                    visible: controlChoice.currentIndex === 0
                    BrindletRadioBar {
                        id: midiFormat
                        objectName: "midiFormatChoice"
                        width: 160
                        height: 30
                        model: ["Hex", "Dec"]
                        currentIndex: 0
                        onActivated: {
                            var newBase = currentIndex === 0 ? 16 : 10
                            if (newBase === externalControlEditor.midiBase)
                                return
                            var bytes = page.manager.convertMIDIFromQString(midiBox.text, externalControlEditor.midiBase)
                            externalControlEditor.midiBase = newBase
                            midiBox.text = page.manager.convertMIDIOrCustomIPToQString(bytes, newBase)
                        }
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        color: BrindletEnums.plainMid
                        font.pixelSize: 13
                        text: externalControlEditor.midiBase === 16
                              ? "Enter Hex Control Strings as comma- or space-separated two-character hex codes"
                              : "Enter Dec Control Strings as comma- or space-separated decimal numbers"
                    }
                    BrindletTextBox {
                        id: midiBox
                        objectName: "midiTextBox"
                        width: parent.width
                        height: 200
                        wrapMode: TextEdit.Wrap
                        fontPixelSize: 14
                    }
                }
                // IP half
                Column {
                    width: parent.width
                    spacing: 10
                    visible: controlChoice.currentIndex === 1
                    BrindletRadioBar {
                        id: ipFormatChoice
                        objectName: "ipFormatChoice"
                        width: 240
                        height: 30
                        model: ["Hex", "Dec", "String"]
                        currentIndex: 0
                        onActivated: {
                            if (currentIndex === externalControlEditor.ipFormat)
                                return
                            var bytes = externalControlEditor.ipTextToBytes(ipBox.text, externalControlEditor.ipFormat)
                            externalControlEditor.ipFormat = currentIndex
                            ipBox.text = externalControlEditor.bytesToText(bytes, currentIndex)
                        }
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        color: BrindletEnums.plainMid
                        font.pixelSize: 13
                        text: externalControlEditor.ipFormat === 0
                              ? "Enter Hex Control Strings as comma- or space-separated two-character hex codes"
                              : externalControlEditor.ipFormat === 1
                                ? "Enter Dec Control Strings as comma- or space-separated decimal numbers"
                                : "Enter Control String directly"
                    }
                    BrindletTextBox {
                        id: ipBox
                        objectName: "ipTextBox"
                        width: parent.width
                        height: 150
                        wrapMode: TextEdit.Wrap
                        fontPixelSize: 14
                    }
                    Row {
                        spacing: 10
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Mode:"
                            color: BrindletEnums.plainBright
                            font.pixelSize: 14
                        }
                        BrindletRadioBar {
                            id: modeChoice
                            objectName: "ipModeChoice"
                            width: 140
                            height: 30
                            model: ["TCP", "UDP"]
                            currentIndex: 1
                        }
                    }
                    BrindletIPEdit {
                        id: ipAddress
                        objectName: "ipAddressField"
                        width: parent.width
                        height: 34
                        label: "IP Address"
                        labelWidth: 80
                        boxWidth: 160
                    }
                    BrindletTextEdit {
                        id: portField
                        objectName: "ipPortField"
                        width: 240
                        height: 34
                        label: "Port:"
                        labelWidth: 80
                        boxWidth: 100
                        warningWidth: 0
                        maximumLength: 5
                        input.validator: IntValidator { bottom: 0; top: 65535 }
                    }
                }
                Text {
                    objectName: "externalControlError"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    color: "red"
                    font.pixelSize: 13
                    text: externalControlEditor.errorText
                }
            }
            BrindletOKCancel {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 20
                width: 180
                height: 34
                // An IP message needs the address it goes to; without one there is nothing to send.
                okEnabled: externalControlEditor.midiError === "" && externalControlEditor.ipError === ""
                           && (ipAddress.addressValid || ipBox.text.trim() === "")
                onOk: {
                    var midi = page.manager.convertMIDIFromQString(midiBox.text, externalControlEditor.midiBase)
                    var ip = externalControlEditor.ipTextToBytes(ipBox.text, externalControlEditor.ipFormat)
                    page.sceneManager.setCustomMIDIAndIPForScene(externalControlEditor.scene.sceneNumber, midi,
                                                                 ipAddress.address, modeChoice.currentIndex === 0,
                                                                 parseInt(portField.text), ip)
                    externalControlEditor.close()
                }
                onCancel: externalControlEditor.close()
            }
        }
    }

    // ---- track playback

    BrindletPopup {
        id: playbackEditor
        objectName: "trackPlaybackEditor"
        Material.theme: Material.Dark
        modal: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 350
        height: 350
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }

        property var scene: null
        property int selectedTrack: 0

        function openForScene(scene) {
            if (!scene || !page.sceneManager)
                return
            playbackEditor.scene = scene
            selectedTrack = page.sceneManager.playbackTrackForScene
            channelChoice.currentIndex = page.sceneManager.playbackChannelForScene
            open()
        }

        contentItem: Item {
            Column {
                anchors.fill: parent
                anchors.margins: 20
                spacing: 18
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    color: BrindletEnums.plainBright
                    font.pixelSize: 16
                    text: playbackEditor.scene ? "Edit Track Playback for Preset " + page.sceneTitle(playbackEditor.scene) : ""
                }
                BrindletButton {
                    objectName: "trackButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 180
                    height: 34
                    elideText: true
                    showPopupIndicator: true
                    text: {
                        if (playbackEditor.selectedTrack === 0)
                            return "None"
                        var names = page.playbackBackend ? page.playbackBackend.trackNameBackend : null
                        return names ? names.labelForUniqueIndex(playbackEditor.selectedTrack) : String(playbackEditor.selectedTrack)
                    }
                    onClicked: page.openPicker(page.sceneManager.createTrackGridSelection())
                }
                BrindletRadioBar {
                    id: channelChoice
                    objectName: "trackChannelChoice"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 180
                    height: 30
                    model: ["Mono1", "Mono2"]
                    currentIndex: 0
                    visible: !!page.playbackBackend && !!page.playbackBackend.splitMono && playbackEditor.selectedTrack !== 0
                }
            }
            BrindletOKCancel {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 20
                width: 180
                height: 34
                onOk: {
                    page.sceneManager.setPlaybackInfoForScene(playbackEditor.scene.sceneNumber, playbackEditor.selectedTrack,
                                                              Math.max(0, channelChoice.currentIndex))
                    playbackEditor.close()
                }
                onCancel: playbackEditor.close()
            }
        }
    }

    // ---- recall scope

    BrindletPopup {
        id: recallScopeDialog
        objectName: "recallScopeDialog"
        Material.theme: Material.Dark
        modal: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: parent ? parent.width - 20 : 800
        height: parent ? parent.height - 20 : 600
        background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }

        property string title: ""

        contentItem: Item {
            Column {
                anchors.fill: parent
                anchors.margins: 10
                spacing: 15
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 650
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    color: "white"
                    font.pixelSize: 18
                    text: recallScopeDialog.title
                }
                // The grid view comes with the recall-scope controls; by URL, so that the page
                // loads without them.
                Loader {
                    id: gridsLoader
                    objectName: "recallScopeGrids"
                    width: parent.width - 50
                    height: parent.height - 100
                    anchors.horizontalCenter: parent.horizontalCenter
                    active: recallScopeDialog.opened
                    source: "qrc:/CombinedSafesFilters.qml"
                    onLoaded: item.combinedSafesFilters = Qt.binding(function() {
                        return page.sceneManager ? page.sceneManager.combinedSafesFiltersBackend : null
                    })
                }
            }
            Row {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 15
                spacing: 30
                BrindletButton {
                    objectName: "copyRecallScopeFromButton"
                    width: 80
                    height: 30
                    text: "Copy From..."
                    enabled: !!page.sceneManager
                    onClicked: page.openPicker(page.sceneManager.createFilterCopyFromGridSelection())
                }
                BrindletButton {
                    objectName: "copyRecallScopeToButton"
                    width: 80
                    height: 30
                    text: "Copy To..."
                    enabled: !!page.sceneManager && !!page.sceneManager.combinedSafesFiltersBackend
                    onClicked: page.openPicker(page.sceneManager.createFilterCopyToGridSelection())
                }
                BrindletOKCancel {
                    width: 180
                    height: 30
                    onOk: {
                        if (page.chosenScene)
                            page.sceneManager.applySafesFiltersToScene(page.chosenScene.sceneNumber)
                        recallScopeDialog.close()
                    }
                    onCancel: recallScopeDialog.close()
                }
            }
        }
    }

    // ---- embedded recalls: the popup comes with the embedded recall form; by URL, so that the
    // page loads without it.
    Loader {
        id: embeddedRecallLoader
        objectName: "embeddedRecallLoader"
        active: false
        source: "qrc:/EmbeddedRecallPopup.qml"
        function openForScene(scene) {
            active = true
            if (!item || !page.sceneManager)
                return
            // A popup a Loader makes has no item to sit in, and so opens at the window's corner:
            // it is given the window's overlay, in whose middle it centres itself.
            if (item.parent !== Overlay.overlay)
                item.parent = Overlay.overlay
            var form = page.sceneManager.embeddedRecallBackend
            item.embeddedRecallFormBackend = form
            item.selectedScene = scene
            if (form && typeof form.initialise === "function") {
                form.initialise()
                if (scene)
                    form.setHostScene(scene.sceneNumber)
            }
            item.open()
        }
    }
}
