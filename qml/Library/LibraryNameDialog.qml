// The name of a new or renamed library entry. The library checks the name as it is typed;
// its answer shows below the field, and OK waits for an empty one (a blank name gets a blank
// answer: refused without a word).
import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0

BrindletPopup {
    id: dialog
    objectName: "libraryNameDialog"

    property var libraryManager: null
    property string heading: ""
    property int entryType: 0
    // The entry being renamed; empty for a new entry.
    property string oldName: ""
    property bool closing: false
    signal nameAccepted(string name)

    readonly property string message: {
        if (closing || !libraryManager)
            return ""
        if (oldName !== "" && field.text === oldName)
            return ""
        return libraryManager.newNameValid(entryType, field.text)
    }
    readonly property bool acceptable: !closing && message === ""

    function openFor(headingText, type, name, renaming) {
        heading = headingText
        entryType = type
        oldName = renaming ? name : ""
        field.text = name
        closing = false
        open()
        field.input.forceActiveFocus()
    }
    function accept() {
        if (!acceptable)
            return
        var name = field.text
        closing = true
        close()
        nameAccepted(name)
    }

    width: 350; height: 300
    anchors.centerIn: Overlay.overlay
    background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 5 }
    onClosed: closing = true

    Column {
        anchors.centerIn: parent
        spacing: 24
        Text {
            objectName: dialog.objectName + "Heading"
            anchors.horizontalCenter: parent.horizontalCenter
            text: dialog.heading
            color: BrindletEnums.plainBright
            font.pixelSize: 16
        }
        BrindletTextEdit {
            id: field
            objectName: dialog.objectName + "Field"
            anchors.horizontalCenter: parent.horizontalCenter
            width: boxWidth
            height: 30
            labelWidth: 0
            warningWidth: 0
            boxWidth: 220
            maximumLength: 18
            onAccepted: dialog.accept()
        }
        Text {
            objectName: dialog.objectName + "Message"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 300
            height: 20
            horizontalAlignment: Text.AlignHCenter
            text: dialog.message
            color: BrindletEnums.muteRed
            font.pixelSize: 14
        }
        BrindletOKCancel {
            objectName: dialog.objectName + "OKCancel"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 150
            spacing: 30
            okEnabled: dialog.acceptable
            onOk: dialog.accept()
            onCancel: dialog.close()
        }
    }
}
