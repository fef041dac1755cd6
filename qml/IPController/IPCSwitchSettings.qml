// The switch part of the controller set-up page: what the selected key does when pressed and
// released and how its lamp behaves, through the slot mirror's three soft-control editors.
// Every change goes to the editor, which sends it to the unit at once; the unit's report
// reloads the editor. Channel, preset, track and zone buttons open the editors' pickers.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import BrindletComponents 1.0
import Brindlet 1.0
import "qrc:/qml"

Item {
    id: root
    objectName: "ipcSwitchSettings"
    width: 420
    height: column.height + levelSensingPanel.height + 20

    // The system manager (channel names, colours, text conversions).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    property var gridSelectionPopup: null
    property var ipcUnitManager: null
    property int ipcUnitType: SystemManagerControllers.RP_6_TYPE
    property var softControlPress: ipcUnitManager ? ipcUnitManager.softControlSettingBeingConfiguredPress : null
    property var softControlRelease: ipcUnitManager ? ipcUnitManager.softControlSettingBeingConfiguredRelease : null
    property var softControlLED: ipcUnitManager ? ipcUnitManager.softControlSettingBeingConfiguredLED : null

    readonly property bool levelSensingType: ipcUnitType === SystemManagerControllers.LEVEL_SENSING_TYPE
    readonly property bool gpioType: ipcUnitType === SystemManagerControllers.RP_GPIO_TYPE
                                     || ipcUnitType === SystemManagerControllers.INTERNAL_GPIO_TYPE
    readonly property bool pressOnly: !!softControlPress && softControlPress.showOnlyPress
    readonly property bool ledTabShown: !!softControlLED && !levelSensingType && !pressOnly
    // 0 Press, 1 Release, 2 LED.
    property int selectedTab: 0
    readonly property var shown: selectedTab === 0 ? softControlPress : selectedTab === 1 ? softControlRelease
                                                                                          : softControlLED
    readonly property bool shownActive: !!shown && shown.active

    readonly property var meterCodes: [1, 2, 4, 11, 14, 18]
    readonly property var meterTexts: ["I/P Post Preamp", "I/P Post PEQ", "I/P Post Delay", "Zone Post PEQ",
                                       "Zone Post Fader", "Zone Post Limiter"]

    function fixTab() {
        if (!softControlPress && softControlLED && !levelSensingType)
            selectedTab = 2
        else if (pressOnly)
            selectedTab = 0
        else if (selectedTab === 2 && !ledTabShown)
            selectedTab = 0
    }
    onSoftControlPressChanged: fixTab()
    onSoftControlLEDChanged: fixTab()
    onPressOnlyChanged: fixTab()
    onIpcUnitTypeChanged: fixTab()

    function openPicker(model) {
        if (!model)
            return
        var popup = gridSelectionPopup ? gridSelectionPopup : localPicker
        popup.openSelection(model)
    }
    function inputName(index, halves) {
        var input = manager ? manager.inputChannelBackend(index) : null
        if (!input)
            return String(index + 1)
        var text = input.numberedName
        if (halves && input.isStereoLHS)
            text += " Left"
        else if (halves && input.isStereoRHS)
            text += " Right"
        return text
    }
    function zoneName(index) {
        var zone = manager ? manager.zoneChannelBackend(index) : null
        return zone ? zone.numberedName : String(index + 1)
    }
    function groupName(index) {
        var group = manager ? manager.groupBackend(index) : null
        return group ? group.numberedName : String(index + 1)
    }
    function sceneLabel(index) {
        var scenes = manager && manager.sceneManager ? manager.sceneManager.sceneNameBackend : null
        return scenes ? scenes.sceneLabelForIndex(index) : String(index + 1)
    }
    function meterIndex(code) {
        var i = meterCodes.indexOf(code)
        return i < 0 ? 0 : i
    }
    function functionTexts(editor) {
        var list = []
        if (!editor)
            return list
        var codes = editor.availableFunctions
        for (var i = 0; i < codes.length; ++i)
            list.push(editor.functionLabelForFunctionType(codes[i]))
        return list
    }
    function functionPosition(editor) {
        if (!editor)
            return 0
        var i = editor.availableFunctions.indexOf(editor.functionIndex)
        return i < 0 ? 0 : i
    }
    function chooseFunction(position) {
        if (!shown || position < 0 || position >= shown.availableFunctions.length)
            return
        shown.functionIndex = shown.availableFunctions[position]
        // The key's lamp follows the press: the press takes the lamp's invert sense.
        if (shown === softControlPress && softControlLED && softControlLED.usesInvertMute)
            softControlPress.invertMute = softControlLED.invertMute
    }
    function colourFor(index) {
        return manager ? manager.colourForIndex(index) : "grey"
    }

    component RowLabel: Text {
        width: 130
        height: 34
        verticalAlignment: Text.AlignVCenter
        color: BrindletEnums.plainBright
        font.pixelSize: 14
    }

    GridSelectionTabs {
        id: localPicker
        objectName: "ipcSwitchPicker"
        Material.theme: Material.Dark
    }
    IPCControlStringDialog {
        id: controlStringDialog
        manager: root.manager
    }

    Column {
        id: column
        width: parent.width
        spacing: 8

        Row {
            id: tabs
            objectName: "ipcSwitchTabs"
            spacing: 4
            visible: !!root.softControlPress && root.softControlPress.active
            height: visible ? 34 : 0
            Repeater {
                model: [
                    { text: root.levelSensingType ? "On" : "Press", tab: 0, shown: true },
                    { text: root.levelSensingType ? "Off" : "Release", tab: 1, shown: !root.pressOnly },
                    { text: "LED", tab: 2, shown: root.ledTabShown }
                ]
                BrindletButton {
                    objectName: "ipcSwitchTab" + modelData.tab
                    visible: modelData.shown
                    width: 100
                    height: 34
                    text: modelData.text
                    highlighted: root.selectedTab === modelData.tab
                    onClicked: root.selectedTab = modelData.tab
                }
            }
        }

        Column {
            id: rows
            objectName: "ipcSwitchRows"
            width: parent.width
            spacing: 6
            visible: root.shownActive

            Row {
                RowLabel { text: "Function: " }
                BrindletComboBox {
                    id: functionBox
                    objectName: "ipcSwitchFunction"
                    width: 240
                    height: 34
                    columns: 2
                    model: root.functionTexts(root.shown)
                    currentIndexSource: root.functionPosition(root.shown)
                    onActivated: root.chooseFunction(currentIndex)
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesMIDI
                RowLabel { text: "String: " }
                Text {
                    objectName: "ipcSwitchString"
                    width: 240
                    height: 34
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    color: BrindletEnums.plainBright
                    font.pixelSize: 13
                    text: root.shownActive && root.manager ? root.manager.convertMIDIOrCustomIPToQString(root.shown.midi, 16) : ""
                }
            }
            Row {
                visible: root.shownActive && (root.shown.usesMIDI || root.shown.usesIPSetup)
                RowLabel { text: "" }
                BrindletButton {
                    objectName: "ipcSwitchChangeString"
                    width: 240
                    height: 34
                    text: "Change Control String"
                    onClicked: controlStringDialog.openFor(root.shown)
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesLevelSensing
                RowLabel { text: "Position: " }
                BrindletComboBox {
                    objectName: "ipcSwitchPosition"
                    width: 240
                    height: 34
                    model: root.meterTexts
                    currentIndexSource: root.shownActive ? root.meterIndex(root.shown.levelSensingMeter) : 0
                    onActivated: root.shown.levelSensingMeter = root.meterCodes[currentIndex]
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesInputChannel
                RowLabel { text: "Input: " }
                BrindletButton {
                    objectName: "ipcSwitchInput"
                    width: 240
                    height: 34
                    text: root.shownActive ? root.inputName(root.shown.inputChannel, false) : ""
                    onClicked: root.openPicker(root.shown.createInputChannelGridSelection())
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesZoneChannel
                RowLabel { text: "Zone: " }
                BrindletButton {
                    objectName: "ipcSwitchZone"
                    width: 240
                    height: 34
                    text: root.shownActive ? root.zoneName(root.shown.zoneChannel) : ""
                    onClicked: root.openPicker(root.shown.createZoneChannelGridSelection())
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesZoneFromChannel
                RowLabel { text: "Zone From: " }
                BrindletButton {
                    objectName: "ipcSwitchZoneFrom"
                    width: 240
                    height: 34
                    text: root.shownActive ? root.zoneName(root.shown.zoneFromChannel) : ""
                    onClicked: root.openPicker(root.shown.createZoneFromChannelGridSelection())
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesZoneToChannel
                RowLabel { text: "Zone To: " }
                BrindletButton {
                    objectName: "ipcSwitchZoneTo"
                    width: 240
                    height: 34
                    text: root.shownActive ? root.zoneName(root.shown.zoneToChannel) : ""
                    onClicked: root.openPicker(root.shown.createZoneToChannelGridSelection())
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesGroupChannel
                RowLabel { text: "Control Group: " }
                BrindletButton {
                    objectName: "ipcSwitchGroup"
                    width: 240
                    height: 34
                    text: root.shownActive ? root.groupName(root.shown.groupChannel) : ""
                    onClicked: root.openPicker(root.shown.createGroupChannelGridSelection())
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesLevelRangeMax
                RowLabel { text: "Max Level:" }
                BrindletValueEdit {
                    objectName: "ipcSwitchMaxLevel"
                    width: 240
                    height: 34
                    driver: root.shownActive ? root.shown.levelRangeMaxDriver : null
                    valueType: BrindletEnums.Gain
                    onValueEdited: if (root.shown.levelRangeMin > root.shown.levelRangeMax)
                                       root.shown.levelRangeMin = root.shown.levelRangeMax
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesLevelRangeMin
                RowLabel { text: "Min Level:" }
                BrindletValueEdit {
                    objectName: "ipcSwitchMinLevel"
                    width: 240
                    height: 34
                    driver: root.shownActive ? root.shown.levelRangeMinDriver : null
                    valueType: BrindletEnums.Gain
                    onValueEdited: if (root.shown.levelRangeMax < root.shown.levelRangeMin)
                                       root.shown.levelRangeMax = root.shown.levelRangeMin
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesMinusInfMin
                RowLabel { text: "" }
                CheckBox {
                    objectName: "ipcSwitchMinusInf"
                    text: "Min = -Inf"
                    checked: root.shownActive && root.shown.minusInfMin
                    onToggled: root.shown.minusInfMin = checked
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesInvertMute && (root.shown.pressSetsLED || root.shown.isLED)
                RowLabel { text: "" }
                CheckBox {
                    objectName: "ipcSwitchInvert"
                    text: "Invert"
                    checked: root.shownActive && root.shown.invertMute
                    onToggled: {
                        root.shown.invertMute = checked
                        if (root.shown === root.softControlLED && root.softControlPress
                                && root.softControlPress.usesInvertMute)
                            root.softControlPress.invertMute = checked
                    }
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesMuteType
                RowLabel { text: "Mute Type: " }
                BrindletComboBox {
                    objectName: "ipcSwitchMuteType"
                    width: 240
                    height: 34
                    model: ["Toggle", "Set Mute On", "Set Mute Off"]
                    currentIndexSource: root.shownActive ? root.shown.muteType : 0
                    onActivated: root.shown.muteType = currentIndex
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesLayer
                RowLabel { text: "Layer: " }
                BrindletComboBox {
                    objectName: "ipcSwitchLayer"
                    width: 240
                    height: 34
                    model: root.shownActive ? root.integerModel(root.shown.maxLayer) : []
                    currentIndexSource: root.shownActive ? root.shown.layerIndex : 0
                    onActivated: root.shown.layerIndex = currentIndex
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesScene
                RowLabel { text: "Preset: " }
                BrindletButton {
                    objectName: "ipcSwitchPreset"
                    width: 240
                    height: 34
                    elideText: true
                    text: root.shownActive ? root.sceneLabel(root.shown.sceneIndex) : ""
                    onClicked: root.openPicker(root.shown.createSceneGridSelection())
                }
            }
            Row {
                readonly property var playback: root.manager ? root.manager.audioPlaybackBackend : null
                readonly property bool noTracks: !playback || !playback.trackList || playback.trackList.count === 0
                id: trackRow
                visible: root.shownActive && root.shown.usesAudioPlayer
                RowLabel { text: "Track: " }
                Text {
                    visible: trackRow.noTracks
                    width: 240
                    height: 34
                    verticalAlignment: Text.AlignVCenter
                    color: BrindletEnums.plainMid
                    font.pixelSize: 13
                    text: "(No tracks available)"
                }
                BrindletButton {
                    objectName: "ipcSwitchTrack"
                    visible: !trackRow.noTracks
                    width: 240
                    height: 34
                    elideText: true
                    text: root.shownActive && trackRow.playback && trackRow.playback.trackNameBackend
                          ? trackRow.playback.trackNameBackend.labelForUniqueIndex(root.shown.audioTrackIndex) : ""
                    onClicked: root.openPicker(root.shown.createTrackGridSelection())
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesAudioPlayer && !!trackRow.playback && trackRow.playback.splitMono
                RowLabel { text: "Mode: " }
                BrindletComboBox {
                    objectName: "ipcSwitchTrackMode"
                    width: 240
                    height: 34
                    model: ["Mono1", "Mono2"]
                    currentIndexSource: root.shownActive ? root.shown.audioTrackMode : 0
                    onActivated: root.shown.audioTrackMode = currentIndex
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesLevelSensing
                RowLabel { text: "Switch On:" }
                BrindletValueEdit {
                    objectName: "ipcSwitchOnLevel"
                    width: 240
                    height: 34
                    driver: root.shownActive ? root.shown.levelSensingOnDriver : null
                    valueType: BrindletEnums.Gain
                    onValueEdited: if (root.shown.levelSensingOff > root.shown.levelSensingOn)
                                       root.shown.levelSensingOff = root.shown.levelSensingOn
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesLevelSensing
                RowLabel { text: "Switch Off:" }
                BrindletValueEdit {
                    objectName: "ipcSwitchOffLevel"
                    width: 240
                    height: 34
                    driver: root.shownActive ? root.shown.levelSensingOffDriver : null
                    valueType: BrindletEnums.Gain
                    onValueEdited: if (root.shown.levelSensingOn < root.shown.levelSensingOff)
                                       root.shown.levelSensingOn = root.shown.levelSensingOff
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesLevelSensing
                RowLabel { text: "Hold Time:" }
                BrindletValueEdit {
                    id: holdEdit
                    objectName: "ipcSwitchHold"
                    width: 240
                    height: 34
                    driver: root.shownActive ? root.shown.levelSensingHoldDriver : null
                    valueType: BrindletEnums.SecondsFrames
                    onValueEdited: root.shown.levelSensingHold = holdEdit.currentUWORD
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesPagingZones
                RowLabel { text: "Zones: " }
                BrindletButton {
                    objectName: "ipcSwitchPagingZones"
                    width: 240
                    height: 34
                    text: root.shownActive ? root.shown.pagingZonesLabel : ""
                    onClicked: root.openPicker(root.shown.createPagingZonesGridSelection())
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesLEDColourChoice
                RowLabel { text: root.gpioType ? "State Off/On: " : "LED Colour: " }
                Grid {
                    objectName: "ipcSwitchColours"
                    columns: 4
                    spacing: 6
                    Repeater {
                        model: root.gpioType ? 2 : 8
                        Rectangle {
                            objectName: "ipcSwitchColour" + index
                            width: 38
                            height: 38
                            color: root.colourFor(index)
                            readonly property bool chosen: root.shownActive && root.shown.rgbColour === index
                            border.width: chosen ? 4 : 1
                            border.color: chosen ? "white" : BrindletEnums.plainMid
                            Rectangle {
                                visible: parent.chosen
                                anchors.fill: parent
                                anchors.margins: 4
                                color: "transparent"
                                border.color: "black"
                                border.width: 1
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: root.shown.rgbColour = index
                            }
                        }
                    }
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesSceneRange
                RowLabel { text: "Min: " }
                BrindletButton {
                    objectName: "ipcSwitchPresetMin"
                    width: 240
                    height: 34
                    elideText: true
                    text: root.shownActive ? root.sceneLabel(root.shown.sceneIndexLow) : ""
                    onClicked: root.openPicker(root.shown.createSceneLowGridSelection())
                }
            }
            Row {
                visible: root.shownActive && root.shown.usesSceneRange
                RowLabel { text: "Max: " }
                BrindletButton {
                    objectName: "ipcSwitchPresetMax"
                    width: 240
                    height: 34
                    elideText: true
                    text: root.shownActive ? root.sceneLabel(root.shown.sceneIndexHigh) : ""
                    onClicked: root.openPicker(root.shown.createSceneHighGridSelection())
                }
            }
        }
    }

    // The level-sensing soft switches: what each measures, from the lamp editor.
    Column {
        id: levelSensingPanel
        objectName: "ipcLevelSensingPanel"
        readonly property var led: root.softControlLED
        readonly property bool ledActive: !!led && led.active
        anchors.top: column.bottom
        anchors.topMargin: 12
        width: parent.width
        spacing: 6
        visible: root.levelSensingType && ledActive
        height: visible ? implicitHeight : 0

        Text {
            text: "Level Sensing"
            color: BrindletEnums.plainBright
            font.pixelSize: 16
        }
        Row {
            RowLabel { text: "Position: " }
            BrindletComboBox {
                objectName: "ipcLevelSensingPosition"
                width: 240
                height: 34
                model: root.meterTexts
                currentIndexSource: levelSensingPanel.ledActive ? root.meterIndex(levelSensingPanel.led.levelSensingMeter) : 0
                onActivated: levelSensingPanel.led.levelSensingMeter = root.meterCodes[currentIndex]
            }
        }
        Row {
            visible: levelSensingPanel.ledActive && levelSensingPanel.led.usesInputChannel
            RowLabel { text: "Input: " }
            BrindletButton {
                objectName: "ipcLevelSensingInput"
                width: 240
                height: 34
                text: levelSensingPanel.ledActive ? root.inputName(levelSensingPanel.led.inputChannel, true) : ""
                onClicked: root.openPicker(levelSensingPanel.led.createInputChannelGridSelection(true))
            }
        }
        Row {
            visible: levelSensingPanel.ledActive && levelSensingPanel.led.usesZoneChannel
            RowLabel { text: "Zone: " }
            BrindletButton {
                objectName: "ipcLevelSensingZone"
                width: 240
                height: 34
                text: levelSensingPanel.ledActive ? root.zoneName(levelSensingPanel.led.zoneChannel) : ""
                onClicked: root.openPicker(levelSensingPanel.led.createZoneChannelGridSelection())
            }
        }
        Row {
            RowLabel { text: "Switch On:" }
            BrindletValueEdit {
                objectName: "ipcLevelSensingOn"
                width: 240
                height: 34
                driver: levelSensingPanel.ledActive ? levelSensingPanel.led.levelSensingOnDriver : null
                valueType: BrindletEnums.Gain
                onValueEdited: if (levelSensingPanel.led.levelSensingOff > levelSensingPanel.led.levelSensingOn)
                                   levelSensingPanel.led.levelSensingOff = levelSensingPanel.led.levelSensingOn
            }
        }
        Row {
            RowLabel { text: "Switch Off:" }
            BrindletValueEdit {
                objectName: "ipcLevelSensingOff"
                width: 240
                height: 34
                driver: levelSensingPanel.ledActive ? levelSensingPanel.led.levelSensingOffDriver : null
                valueType: BrindletEnums.Gain
                onValueEdited: if (levelSensingPanel.led.levelSensingOn < levelSensingPanel.led.levelSensingOff)
                                   levelSensingPanel.led.levelSensingOn = levelSensingPanel.led.levelSensingOff
            }
        }
        Row {
            RowLabel { text: "Hold Time:" }
            BrindletValueEdit {
                id: panelHold
                objectName: "ipcLevelSensingHold"
                width: 240
                height: 34
                driver: levelSensingPanel.ledActive ? levelSensingPanel.led.levelSensingHoldDriver : null
                valueType: BrindletEnums.SecondsFrames
                onValueEdited: levelSensingPanel.led.levelSensingHold = panelHold.currentUWORD
            }
        }
    }

    function integerModel(n) {
        var list = []
        for (var i = 1; i <= n; ++i)
            list.push(String(i))
        return list
    }
}
