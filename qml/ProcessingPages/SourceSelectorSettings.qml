// The settings of one source of a zone's source selector: its name and colour, its channel with
// the picker that moves it, its on level, and the buttons that move and remove it.
import QtQuick 2.15
import BrindletComponents 1.0
import "qrc:/qml"

Item {
    id: settings
    width: 320
    height: column.height
    visible: !!sourceSelector && !!source

    property int sourceIndex: -1
    property var source: null
    property var sourceSelector: null
    property int totalSources: 0
    property var gridPopup: null
    // The row to select after a move, so the selection stays on the moved source.
    signal selectRow(int row)

    readonly property bool allOff: source ? !!source.channelOff : false
    readonly property bool validIndex: sourceIndex >= 0 && sourceIndex < totalSources

    function openChannelPicker() {
        if (!source || !gridPopup)
            return
        var picker = source.createSourceSelectGrid()
        if (picker)
            gridPopup.openSelection(picker)
    }

    Column {
        id: column
        width: parent.width
        spacing: 12

        Text {
            objectName: "selectedSourceTitle"
            text: "Selected Source: " + (settings.sourceIndex + 1)
            color: BrindletEnums.plainBright
            font.pixelSize: 16
        }
        NameColourEdit {
            id: nameEdit
            objectName: "sourceNameColourEdit"
            Component.onCompleted: nameEdit.input.objectName = "sourceNameInput"
            isSourceName: true
            driver: settings.source
        }
        Row {
            spacing: 10
            height: 35
            Text {
                objectName: "sourceChannelLabel"
                width: 130
                anchors.verticalCenter: parent.verticalCenter
                text: !settings.source ? "" : settings.allOff ? "All Off"
                      : settings.source.isInputChannel ? "Input:"
                      : settings.source.isGroupChannel ? "Control Group:" : "Preset:"
                color: BrindletEnums.plainBright
                font.pixelSize: 16
            }
            BrindletButton {
                objectName: "sourceChannelButton"
                visible: !settings.allOff
                width: 140; height: 35
                showPopupIndicator: true
                elideText: true
                text: settings.source ? settings.source.channelName : ""
                onClicked: settings.openChannelPicker()
            }
        }
        Row {
            spacing: 10
            height: 35
            visible: !!settings.source && !settings.allOff
                     && (settings.source.isInputChannel || settings.source.isGroupChannel)
            Text {
                width: 130
                anchors.verticalCenter: parent.verticalCenter
                text: "On Level:"
                color: BrindletEnums.plainBright
                font.pixelSize: 16
            }
            BrindletValueEdit {
                objectName: "sourceOnLevelEdit"
                width: 100; height: 30
                valueType: BrindletEnums.Gain
                driver: settings.source ? settings.source.onLevelDriver : null
            }
        }
        Row {
            spacing: 10
            BrindletButton {
                objectName: "sourceMoveUpButton"
                width: 95; height: 35
                text: "Move Up"
                enabled: settings.sourceIndex > 0
                onClicked: {
                    var row = settings.sourceIndex
                    settings.sourceSelector.moveSourceUp(row)
                    settings.selectRow(row - 1)
                }
            }
            BrindletButton {
                objectName: "sourceMoveDownButton"
                width: 95; height: 35
                text: "Move Down"
                enabled: settings.sourceIndex + 1 < settings.totalSources
                onClicked: {
                    var row = settings.sourceIndex
                    settings.sourceSelector.moveSourceDown(row)
                    settings.selectRow(row + 1)
                }
            }
            BrindletButton {
                objectName: "sourceRemoveButton"
                width: 95; height: 35
                text: "Remove"
                enabled: settings.validIndex
                onClicked: settings.sourceSelector.removeSource(settings.sourceIndex)
            }
        }
    }
}
