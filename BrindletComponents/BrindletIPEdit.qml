import QtQuick 2.15
import Brindlet 1.0

// An IP address entry checked by the application core.
Item {
    id: edit
    width: 200; height: 50

    property string label: "IP Address"
    property int labelWidth: 80
    property int boxWidth: 120
    property alias address: input.text
    property alias text: input.text
    property alias input: input
    property bool canBeEmpty: false
    property bool warningBelow: false
    readonly property var core: (typeof systemManager !== "undefined") ? systemManager : null
    readonly property bool addressValid: (canBeEmpty && input.text === "") ||
                                         (core ? !!core.isIPAddressValid(input.text) : false)
    signal editingFinished()
    signal accepted()

    Column {
        anchors.verticalCenter: parent.verticalCenter
        Row {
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
                    anchors.centerIn: parent
                    width: box.width - 16; height: box.height
                    stealDoubleClick: false
                    stealRightClick: true
                    onRightMouseClicked: copyPaste.open()
                    TextInput {
                        id: input
                        anchors.fill: parent
                        verticalAlignment: TextInput.AlignVCenter
                        maximumLength: 15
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
                id: warningBeside
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 4
                visible: !edit.warningBelow && !edit.addressValid
                text: "Invalid address"
                color: "red"
                font.pixelSize: 10
            }
        }
        Text {
            id: warningUnder
            visible: edit.warningBelow
            x: edit.labelWidth
            text: edit.addressValid ? " " : "Invalid address"
            color: "red"
            font.pixelSize: 10
        }
    }
    readonly property bool warningShown: (warningBeside.visible && warningBeside.text !== "") ||
                                         (warningUnder.visible && warningUnder.text === "Invalid address")
}
