// The continuous-control column of the controller set-up: what the selected rotary or fader
// does. It shows the rows the editor's function uses; every change goes to the editor, which
// applies it to the unit at once (and the unit's report reloads it). The pickers open in the
// page's grid popup.
import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0

Item {
    id: column
    objectName: "ipcContinuousSettings"

    // The slot mirror's continuous-control editor (continuousControlSettingBeingConfigured);
    // null while none is selected.
    property var editor: null
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    property var gridSelectionPopup: null

    readonly property bool shown: !!editor && !!editor.active
    readonly property var functions: shown && editor.availableFunctions ? editor.availableFunctions : []
    readonly property bool levelRangeShown: shown && editor.usesAudioLevels && !editor.audioTaper
    readonly property int labelWidth: 120
    readonly property int fieldWidth: 170
    readonly property int rowHeight: 32

    visible: shown
    implicitWidth: labelWidth + 10 + fieldWidth
    implicitHeight: shown ? rows.implicitHeight : 0

    function openPicker(make) {
        if (!editor || !gridSelectionPopup)
            return
        var picker = make()
        if (picker)
            gridSelectionPopup.openSelection(picker)
    }
    function channelName(kind, index) {
        if (!manager)
            return String(index + 1)
        var backend = kind === "input" ? manager.inputChannelBackend(index)
                    : kind === "zone" ? manager.zoneChannelBackend(index)
                    : manager.groupBackend(index)
        return backend ? String(backend.numberedName) : String(index + 1)
    }
    function presetLabel(index) {
        var scenes = manager ? manager.sceneManager : null
        if (scenes && scenes.sceneNameBackend && typeof scenes.sceneNameBackend.sceneLabelForIndex === "function")
            return String(scenes.sceneNameBackend.sceneLabelForIndex(index))
        return String(index + 1)
    }
    function functionPosition() {
        var at = functions.indexOf(editor ? editor.functionIndex : -1)
        return at < 0 ? 0 : at
    }

    component Label: Text {
        width: column.labelWidth
        height: column.rowHeight
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignRight
        color: BrindletEnums.plainBright
        font.pixelSize: 14
    }
    component FieldRow: Row {
        spacing: 10
        height: visible ? column.rowHeight : 0
    }
    component PickerButton: BrindletButton {
        width: column.fieldWidth
        height: column.rowHeight
        showPopupIndicator: true
        elideText: true
    }

    Column {
        id: rows
        objectName: "ccRows"
        width: parent.width
        spacing: 6

        FieldRow {
            Label { text: "Function: " }
            BrindletComboBox {
                objectName: "ccFunctionCombo"
                width: column.fieldWidth
                height: column.rowHeight
                model: column.editor ? column.functions.map(function (f) {
                    return column.editor.functionLabelForFunctionType(f) }) : []
                currentIndexSource: column.shown ? column.functionPosition() : -1
                onActivated: if (column.editor && currentIndex >= 0 && currentIndex < column.functions.length)
                                 column.editor.functionIndex = column.functions[currentIndex]
            }
        }
        FieldRow {
            visible: column.shown && column.editor.usesInputChannel
            Label { text: "Input: " }
            PickerButton {
                objectName: "ccInputButton"
                text: column.shown ? column.channelName("input", column.editor.inputChannel) : ""
                onClicked: column.openPicker(function () { return column.editor.createInputChannelGridSelection() })
            }
        }
        FieldRow {
            visible: column.shown && column.editor.usesZoneChannel
            Label { text: "Zone: " }
            PickerButton {
                objectName: "ccZoneButton"
                text: column.shown ? column.channelName("zone", column.editor.zoneChannel) : ""
                onClicked: column.openPicker(function () { return column.editor.createZoneChannelGridSelection() })
            }
        }
        FieldRow {
            visible: column.shown && column.editor.usesZoneFromChannel
            Label { text: "Zone From: " }
            PickerButton {
                objectName: "ccZoneFromButton"
                text: column.shown ? column.channelName("zone", column.editor.zoneFromChannel) : ""
                onClicked: column.openPicker(function () { return column.editor.createZoneFromChannelGridSelection() })
            }
        }
        FieldRow {
            visible: column.shown && column.editor.usesZoneToChannel
            Label { text: "Zone To: " }
            PickerButton {
                objectName: "ccZoneToButton"
                text: column.shown ? column.channelName("zone", column.editor.zoneToChannel) : ""
                onClicked: column.openPicker(function () { return column.editor.createZoneToChannelGridSelection() })
            }
        }
        FieldRow {
            visible: column.shown && column.editor.usesGroupChannel
            Label { text: "Control Group: " }
            PickerButton {
                objectName: "ccGroupButton"
                text: column.shown ? column.channelName("group", column.editor.groupChannel) : ""
                onClicked: column.openPicker(function () { return column.editor.createGroupChannelGridSelection() })
            }
        }
        FieldRow {
            visible: column.shown && column.editor.usesSceneRange
            Label { text: "Min: " }
            PickerButton {
                objectName: "ccSceneLowButton"
                text: column.shown ? column.presetLabel(column.editor.sceneIndexLow) : ""
                onClicked: column.openPicker(function () { return column.editor.createSceneLowGridSelection() })
            }
        }
        FieldRow {
            visible: column.shown && column.editor.usesSceneRange
            Label { text: "Max: " }
            PickerButton {
                objectName: "ccSceneHighButton"
                text: column.shown ? column.presetLabel(column.editor.sceneIndexHigh) : ""
                onClicked: column.openPicker(function () { return column.editor.createSceneHighGridSelection() })
            }
        }
        FieldRow {
            visible: column.shown && column.editor.usesAudioLevels
            Item { width: column.labelWidth; height: 1 }
            CheckBox {
                objectName: "ccAudioTaperBox"
                height: column.rowHeight
                text: "Audio Taper"
                checked: column.shown && column.editor.audioTaper
                onToggled: if (column.editor) column.editor.audioTaper = checked
            }
        }
        FieldRow {
            visible: column.shown && column.editor.usesAudioLevels
            Item { width: column.labelWidth; height: 1 }
            CheckBox {
                objectName: "ccShowValuesBox"
                height: column.rowHeight
                text: "Show Values"
                checked: column.shown && column.editor.showValuesOnDisplay
                onToggled: if (column.editor) column.editor.showValuesOnDisplay = checked
            }
        }
        FieldRow {
            visible: column.levelRangeShown
            Label { text: "Min:" }
            BrindletValueEdit {
                objectName: "ccRangeMinEdit"
                width: 100; height: column.rowHeight - 2
                valueType: BrindletEnums.Gain
                driver: column.editor ? column.editor.audioRangeMinDriver : null
                // The range never turns over: the top follows a bottom raised above it.
                onValueEdited: if (column.editor && column.editor.audioRangeMax < column.editor.audioRangeMin)
                                   column.editor.audioRangeMax = column.editor.audioRangeMin
            }
        }
        FieldRow {
            visible: column.levelRangeShown
            Label { text: "Max:" }
            BrindletValueEdit {
                objectName: "ccRangeMaxEdit"
                width: 100; height: column.rowHeight - 2
                valueType: BrindletEnums.Gain
                driver: column.editor ? column.editor.audioRangeMaxDriver : null
                onValueEdited: if (column.editor && column.editor.audioRangeMin > column.editor.audioRangeMax)
                                   column.editor.audioRangeMin = column.editor.audioRangeMax
            }
        }
        FieldRow {
            visible: column.levelRangeShown
            Item { width: column.labelWidth; height: 1 }
            CheckBox {
                objectName: "ccMinusInfBox"
                height: column.rowHeight
                text: "Min = -Inf"
                checked: column.shown && column.editor.minusInfMin
                onToggled: if (column.editor) column.editor.minusInfMin = checked
            }
        }
    }
}
