import QtQuick 2.15
import Brindlet 1.0

// A labelled single-line text entry with a warning text.
Item {
    id: edit
    width: 200; height: 50

    property string label: ""
    property int labelWidth: 80
    property int boxWidth: 120
    property int warningWidth: 100
    property alias text: input.text
    property alias maximumLength: input.maximumLength
    property alias echoMode: input.echoMode
    property alias input: input
    property bool invalid: false
    property string invalidWarning: ""
    property bool supportCopyPaste: true
    signal editingFinished()
    signal accepted()

    Row {
        anchors.verticalCenter: parent.verticalCenter
        Text {
            width: edit.labelWidth
            anchors.verticalCenter: parent.verticalCenter
            text: edit.label
            font.pixelSize: 14
            color: edit.enabled ? "white" : "grey"
        }
        Rectangle {
            id: box
            width: edit.boxWidth; height: 30
            color: "transparent"
            border.width: 1
            border.color: edit.enabled ? "white" : "grey"
            DoubleClickThief {
                id: thief
                anchors.centerIn: parent
                width: box.width - 16; height: box.height
                stealDoubleClick: false
                stealRightClick: edit.supportCopyPaste
                onRightMouseClicked: copyPaste.open()
                TextInput {
                    id: input
                    anchors.fill: parent
                    verticalAlignment: TextInput.AlignVCenter
                    font.pixelSize: 14
                    color: edit.enabled ? "white" : "grey"
                    clip: true
                    selectByMouse: true
                    selectionColor: BrindletEnums.selectedTextBackground
                    selectedTextColor: BrindletEnums.selectedTextColour
                    onActiveFocusChanged: cursorPosition = activeFocus ? text.length : 0
                    onEditingFinished: edit.editingFinished()
                    onAccepted: edit.accepted()
                }
            }
            BrindletCopyPastePopup { id: copyPaste; input: input; y: box.height }
        }
        Text {
            width: edit.warningWidth
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 4
            visible: edit.invalid
            text: edit.invalidWarning
            color: "red"
            font.pixelSize: 10
            wrapMode: Text.WordWrap
        }
    }
}
