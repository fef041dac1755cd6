import QtQuick 2.15
import QtTest 1.15
import TestMessageTexts 1.0
import "qrc:/"

// The control-string dialog of a soft key with the application's own text checks: a string
// over 50 bytes and a number that is not hex are refused with their messages and OK disabled;
// an IP Control key needs its port; OK writes the address, port and mode before the bytes,
// which commit the edit; Cancel writes nothing.
Item {
    id: root
    width: 800
    height: 700

    MessageTexts { id: texts }
    QtObject {
        id: manager
        function verifyMIDIFromQString(text, base) { return texts.verifyMIDIFromQString(text, base) }
        function verifyCustomIPPlainString(text) { return texts.verifyCustomIPPlainString(text) }
        function convertMIDIFromQString(text, base) { return texts.convertMIDIFromQString(text, base) }
        function convertMIDIOrCustomIPToQString(list, base) { return texts.convertMIDIOrCustomIPToQString(list, base) }
        function convertCustomIPToPlainQString(list) { return texts.convertCustomIPToPlainQString(list) }
        function convertPlainStringToList(text) { return texts.convertPlainStringToList(text) }
        function isIPAddressValid(text) { return /^(\d{1,3}\.){3}\d{1,3}$/.test(text) }
    }
    // The soft-control editor's side the dialog uses; writes are recorded in order.
    QtObject {
        id: editor
        property bool active: true
        property bool usesIPSetup: false
        property var midi: [0x90, 0x3C]
        property string customIPAddress: "127.0.0.5"
        property int customIPPortNumber: 5000
        property int customIPSendType: 1
        property var writes: []
        onCustomIPAddressChanged: writes.push("address")
        onCustomIPPortNumberChanged: writes.push("port")
        onCustomIPSendTypeChanged: writes.push("type")
        function setMIDI(list) { writes.push("midi"); midi = list }
    }

    IPCControlStringDialog {
        id: dialog
        manager: manager
    }

    TestCase {
        name: "IPCControlStringDialog"
        when: windowShown

        function item(name) { return findChild(dialog.contentItem, name) }
        function hexBytes(n) {
            var parts = []
            for (var i = 0; i < n; ++i)
                parts.push("7F")
            return parts.join(" ")
        }
        function init() {
            editor.usesIPSetup = false
            editor.midi = [0x90, 0x3C]
            editor.customIPAddress = "127.0.0.5"
            editor.customIPPortNumber = 5000
            editor.customIPSendType = 1
            editor.writes = []
        }
        function cleanup() { dialog.close() }

        function test_externalControlStringsAreCheckedAsTyped() {
            dialog.openFor(editor)
            tryCompare(dialog, "opened", true)
            compare(item("ipcControlStringTitle").text, "Enter External Control String")
            compare(item("ipcControlStringText").text, "90,3C")
            verify(!item("ipcControlStringPort").visible)
            var ok = findChild(item("ipcControlStringOKCancel"), "okButton")
            verify(ok.enabled)

            item("ipcControlStringText").text = hexBytes(51)
            compare(item("ipcControlStringMessage").text, "String exceeded maximum byte length of 50")
            verify(!ok.enabled)
            item("ipcControlStringText").text = hexBytes(50)
            compare(item("ipcControlStringMessage").text, "")
            verify(ok.enabled)

            // The G of the second number, at character 5 counting from 1.
            item("ipcControlStringText").text = "10 2G 30"
            compare(item("ipcControlStringMessage").text, "Invalid String (near character 5)")
            verify(!ok.enabled)
            mouseClick(findChild(item("ipcControlStringOKCancel"), "cancelButton"))
            tryCompare(dialog, "visible", false)
            compare(editor.writes, [])
        }

        function test_okWritesTheBytesInTheChosenForm() {
            dialog.openFor(editor)
            tryCompare(dialog, "opened", true)
            item("ipcControlStringText").text = "F0 7F 01"
            // Dec rewrites the same bytes in decimal; they stay what OK writes.
            var format = item("ipcControlStringFormat")
            format.currentIndex = 1
            format.activated(1)
            compare(item("ipcControlStringText").text, "240,127,01")
            mouseClick(findChild(item("ipcControlStringOKCancel"), "okButton"))
            tryCompare(dialog, "visible", false)
            compare(editor.writes, ["midi"])
            compare(editor.midi, [240, 127, 1])
        }

        function test_ipControlNeedsItsPortAndWritesAddressPortAndModeBeforeTheBytes() {
            editor.usesIPSetup = true
            editor.midi = [72, 105]
            dialog.openFor(editor)
            tryCompare(dialog, "opened", true)
            editor.writes = []
            compare(item("ipcControlStringTitle").text, "Enter IP Control String")
            verify(item("ipcControlStringPort").visible)
            compare(item("ipcControlStringAddress").address, "127.0.0.5")
            compare(item("ipcControlStringMode").currentIndex, 1)
            var ok = findChild(item("ipcControlStringOKCancel"), "okButton")
            verify(ok.enabled)

            item("ipcControlStringPort").text = ""
            compare(item("ipcControlStringMessage").text, "Port must be from 0 to 65535")
            verify(!ok.enabled)
            item("ipcControlStringPort").text = "6001"
            compare(item("ipcControlStringMessage").text, "")
            item("ipcControlStringAddress").address = "127.0.0"
            verify(!ok.enabled)
            item("ipcControlStringAddress").address = "127.0.0.7"

            // String form: the text is the bytes.
            var format = item("ipcControlStringFormat")
            format.currentIndex = 2
            format.activated(2)
            compare(item("ipcControlStringText").text, "Hi")
            item("ipcControlStringText").text = "Hello"
            item("ipcControlStringMode").currentIndex = 0
            mouseClick(ok)
            tryCompare(dialog, "visible", false)
            compare(editor.writes, ["address", "port", "type", "midi"])
            compare(editor.customIPAddress, "127.0.0.7")
            compare(editor.customIPPortNumber, 6001)
            compare(editor.customIPSendType, 0)
            compare(editor.midi, [72, 101, 108, 108, 111])
        }
    }
}
