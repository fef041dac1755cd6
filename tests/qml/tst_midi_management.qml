import QtQuick 2.15
import QtTest 1.15
import "qrc:/"

// The external control security page over a stand-in backend: VEV is offered only with valid
// credentials (in use or uploaded), a choice writes the level, the reboot warnings name the
// level in use, uploading needs both files and shows its progress and a cancel only when the
// backend says so, and every upload result opens a message.
Item {
    id: root
    width: 1024
    height: 700

    QtObject {
        id: backend
        property int securityLevel: 0
        property bool uploading: false
        property int activeSecurityLevel: 0
        property bool hasPendingCredentials: false
        property bool hasActiveCredentials: false
        property bool displayCancelUpload: false
        property real uploadProgress: 0
        property var calls: []
        signal uploadResultSignal(string uploadResultMessage)
        function validateCertificate(url) { return true }
        function validateKey(url) { return true }
        function uploadCertificate(c, k) { calls.push("upload " + c + " " + k) }
        function cancelUpload() { calls.push("cancel") }
    }
    QtObject {
        id: manager
        property var vevMIDIBackend: backend
        property var calls: []
        function requestUnitRestart() { calls.push("restart") }
        function fileDialogFolder(name) { return "" }
        function rememberFileDialogFolder(name, url) {}
    }

    MIDIManagement {
        id: page
        anchors.fill: parent
        manager: manager
    }

    TestCase {
        name: "MIDIManagement"
        when: windowShown

        function init() {
            backend.securityLevel = 0
            backend.activeSecurityLevel = 0
            backend.hasPendingCredentials = false
            backend.hasActiveCredentials = false
            backend.displayCancelUpload = false
            backend.uploading = false
            backend.calls = []
            page.certificateFile = ""
            page.keyFile = ""
        }
        function item(name) { return findChild(page, name) }
        // The level bar's buttons, in order.
        function levelButtons() {
            var row = item("securityLevelBar").children[0]
            var out = []
            for (var i = 0; i < row.children.length; ++i)
                if (row.children[i].text !== undefined)
                    out.push(row.children[i])
            return out
        }

        function test_vevOnlyWithCredentials_data() {
            return [
                { tag: "none", active: false, pending: false,
                  names: ["No Security", "Disable External Control"], note: true },
                { tag: "uploaded", active: false, pending: true,
                  names: ["No Security", "VEV", "Disable External Control"], note: false },
                { tag: "in use", active: true, pending: false,
                  names: ["No Security", "VEV", "Disable External Control"], note: false },
            ]
        }
        function test_vevOnlyWithCredentials(data) {
            backend.hasActiveCredentials = data.active
            backend.hasPendingCredentials = data.pending
            var buttons = levelButtons()
            compare(buttons.map(function (b) { return b.text }), data.names)
            compare(item("vevUnavailableNote").visible, data.note)
            compare(item("credentialsWarning").visible, data.pending)
            // The last choice is always "Disable External Control": level 2.
            mouseClick(buttons[buttons.length - 1])
            compare(backend.securityLevel, 2)
        }

        function test_levelWarningNamesTheLevelInUse() {
            verify(!item("levelWarning").visible)
            backend.hasActiveCredentials = true
            backend.activeSecurityLevel = 1
            verify(item("levelWarning").visible)
            compare(item("levelWarning").text,
                    "Chosen Security Level will not become active until unit is rebooted - current unit level is VEV SECURITY")
            backend.securityLevel = 1
            verify(!item("levelWarning").visible)
            backend.activeSecurityLevel = 2
            verify(item("levelWarning").text.endsWith("EXTERNAL CONTROL DISABLED"))
        }

        function test_uploadNeedsBothFilesAndShowsProgressAndCancel() {
            compare(item("certificateFileText").text, "Certificate file:  <No file selected>")
            verify(!item("uploadButton").enabled)
            page.certificateFile = "file:///tmp/server.pem"
            verify(!item("uploadButton").enabled)
            page.keyFile = "file:///tmp/server.key"
            compare(item("keyFileText").text, "Key file:  server.key")
            verify(item("uploadButton").enabled)
            mouseClick(item("uploadButton"))
            compare(backend.calls, ["upload file:///tmp/server.pem file:///tmp/server.key"])

            backend.uploading = true
            verify(!item("uploadButton").enabled)
            verify(!item("cancelUploadButton").visible)
            backend.uploadProgress = 0.429
            backend.displayCancelUpload = true
            verify(item("cancelUploadButton").visible)
            compare(item("uploadProgressText").text, "42%")
            mouseClick(item("cancelUploadButton"))
            compare(backend.calls[1], "cancel")
        }

        function test_anotherUnitStartsWithoutChosenFiles() {
            page.certificateFile = "file:///tmp/server.pem"
            page.keyFile = "file:///tmp/server.key"
            verify(item("uploadButton").enabled)
            manager.vevMIDIBackend = null
            manager.vevMIDIBackend = backend
            compare(item("certificateFileText").text, "Certificate file:  <No file selected>")
            compare(item("keyFileText").text, "Key file:  <No file selected>")
            verify(!item("uploadButton").enabled)
        }

        function test_resultOpensAMessageAndRestartAsksTheManager() {
            backend.uploadResultSignal("Credentials invalid")
            var dialog = item("midiMessageDialog")
            tryVerify(function () { return dialog.opened })
            compare(dialog.messageText, "Credentials invalid")
            dialog.close()
            tryVerify(function () { return !dialog.visible })
            mouseClick(item("restartUnitButton"))
            compare(manager.calls, ["restart"])
        }
    }
}
