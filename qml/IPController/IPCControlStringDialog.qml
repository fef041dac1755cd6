// The control-string dialog of a soft key: the bytes an External Control key sends, or the
// message, mode, address and port of an IP Control key. The text is checked as it is typed;
// OK writes the key's editor (address, port and mode first, then the bytes, which commit the
// edit to the unit); Cancel leaves it alone.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls.Material 2.15
import BrindletComponents 1.0

BrindletPopup {
    id: dialog
    objectName: "ipcControlStringDialog"
    Material.theme: Material.Dark
    modal: true
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 520
    height: ipControl ? 560 : 420
    background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }

    // The text conversions and the address rule (the system manager).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    // The soft-control editor written on OK.
    property var editor: null
    readonly property bool ipControl: !!editor && editor.usesIPSetup
    // 0 Hex, 1 Dec, 2 String (IP Control only).
    property int format: 0
    readonly property var bases: [16, 10, 0]
    readonly property int maximumBytes: 50

    readonly property alias text: stringBox.text
    readonly property string stringError: {
        if (!manager)
            return ""
        if (format === 2)
            return manager.verifyCustomIPPlainString(stringBox.text)
                   ? "" : "String exceeded maximum byte length of " + maximumBytes
        var result = manager.verifyMIDIFromQString(stringBox.text, bases[format])
        if (result === -maximumBytes)
            return "String exceeded maximum byte length of " + maximumBytes
        if (result >= 0)
            return "Invalid String (near character " + result + ")"
        return ""
    }
    readonly property bool portValid: {
        var port = Number(portField.text)
        return /^[0-9]+$/.test(portField.text) && port >= 0 && port <= 65535
    }
    readonly property bool addressValid: !!manager && manager.isIPAddressValid(ipAddress.address)
    readonly property string messageText: {
        if (stringError !== "")
            return stringError
        if (ipControl && stringBox.text !== "" && !portValid)
            return "Port must be from 0 to 65535"
        return ""
    }
    readonly property bool okAllowed: stringError === "" && (!ipControl || (addressValid && portValid))

    function bytesToText(bytes, toFormat) {
        if (!manager)
            return ""
        return toFormat === 2 ? manager.convertCustomIPToPlainQString(bytes)
                              : manager.convertMIDIOrCustomIPToQString(bytes, bases[toFormat])
    }
    function textToBytes(text, fromFormat) {
        return fromFormat === 2 ? manager.convertPlainStringToList(text)
                                : manager.convertMIDIFromQString(text, bases[fromFormat])
    }
    // Opens filled from the editor, in Hex.
    function openFor(softControlEditor) {
        editor = softControlEditor
        format = 0
        formatChoice.currentIndex = 0
        stringBox.text = editor && manager ? manager.convertMIDIOrCustomIPToQString(editor.midi, 16) : ""
        if (ipControl) {
            modeChoice.currentIndex = editor.customIPSendType === 1 ? 1 : 0
            ipAddress.address = editor.customIPAddress
            portField.text = String(editor.customIPPortNumber)
        }
        open()
        stringBox.textEdit.forceActiveFocus()
    }
    function accept() {
        if (!okAllowed)
            return
        var bytes = textToBytes(stringBox.text, format)
        if (editor && editor.active) {
            if (ipControl) {
                editor.customIPAddress = ipAddress.address
                editor.customIPPortNumber = Number(portField.text)
                editor.customIPSendType = modeChoice.currentIndex
            }
            editor.setMIDI(bytes)
        }
        close()
    }

    contentItem: Item {
        Column {
            anchors.fill: parent
            anchors.margins: 20
            spacing: 12
            Text {
                objectName: "ipcControlStringTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                color: BrindletEnums.plainBright
                font.pixelSize: 16
                text: dialog.ipControl ? "Enter IP Control String" : "Enter External Control String"
            }
            BrindletRadioBar {
                id: formatChoice
                objectName: "ipcControlStringFormat"
                width: dialog.ipControl ? 240 : 160
                height: 30
                model: dialog.ipControl ? ["Hex", "Dec", "String"] : ["Hex", "Dec"]
                currentIndex: 0
                onActivated: {
                    if (currentIndex === dialog.format)
                        return
                    // Re-written in the new form; a text that does not read in the old one is
                    // left as typed.
                    if (dialog.stringError === "")
                        stringBox.text = dialog.bytesToText(dialog.textToBytes(stringBox.text, dialog.format),
                                                            currentIndex)
                    dialog.format = currentIndex
                }
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                color: BrindletEnums.plainMid
                font.pixelSize: 13
                text: dialog.format === 0 ? "Enter Hex Control Strings as comma- or space-separated two-character hex codes"
                    : dialog.format === 1 ? "Enter Dec Control Strings as comma- or space-separated decimal numbers"
                    : "Enter Control String directly"
            }
            BrindletTextBox {
                id: stringBox
                objectName: "ipcControlStringText"
                width: parent.width
                height: dialog.ipControl ? 150 : 170
                wrapMode: TextEdit.Wrap
                fontPixelSize: 14
            }
            Row {
                visible: dialog.ipControl
                spacing: 10
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 80
                    text: "Mode:"
                    color: BrindletEnums.plainBright
                    font.pixelSize: 14
                }
                BrindletRadioBar {
                    id: modeChoice
                    objectName: "ipcControlStringMode"
                    width: 140
                    height: 30
                    model: ["TCP", "UDP"]
                    currentIndex: 0
                }
            }
            BrindletIPEdit {
                id: ipAddress
                objectName: "ipcControlStringAddress"
                visible: dialog.ipControl
                width: parent.width
                height: 34
                label: "IP Address"
                labelWidth: 80
                boxWidth: 160
            }
            BrindletTextEdit {
                id: portField
                objectName: "ipcControlStringPort"
                visible: dialog.ipControl
                width: 240
                height: 34
                label: "Port:"
                labelWidth: 80
                boxWidth: 100
                warningWidth: 0
                maximumLength: 5
                input.validator: IntValidator { bottom: 0; top: 65535 }
            }
            Text {
                objectName: "ipcControlStringMessage"
                width: parent.width
                wrapMode: Text.WordWrap
                color: "red"
                font.pixelSize: 13
                text: dialog.messageText
            }
        }
        BrindletOKCancel {
            objectName: "ipcControlStringOKCancel"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 20
            width: 180
            height: 34
            okEnabled: dialog.okAllowed
            onOk: dialog.accept()
            onCancel: dialog.close()
        }
    }
}
