// External control security: the level the unit uses at its next start (no security, VEV or
// external control disabled), the level it uses now, and the upload of a certificate and a
// key for VEV. VEV is offered only once the unit has valid credentials, in use or uploaded.
import QtQuick 2.15
import BrindletComponents 1.0
import "qrc:/qml"

Item {
    id: page
    objectName: "midiManagementPage"

    // The system manager (a stand-in in tests).
    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    readonly property var backend: manager ? manager.vevMIDIBackend : null

    readonly property bool vevAvailable: !!backend && (backend.hasActiveCredentials || backend.hasPendingCredentials)
    // The levels offered, in the order shown.
    readonly property var levels: vevAvailable ? [0, 1, 2] : [0, 2]
    readonly property var levelNames: ["No Security", "VEV", "Disable External Control"]
    readonly property var activeLevelNames: ["NO SECURITY", "VEV SECURITY", "EXTERNAL CONTROL DISABLED"]

    property url certificateFile: ""
    property url keyFile: ""

    function fileName(url) {
        var s = url.toString()
        return s === "" ? "<No file selected>" : decodeURIComponent(s.substring(s.lastIndexOf("/") + 1))
    }
    function showMessage(text) {
        messageDialog.messageText = text
        messageDialog.open()
    }

    // Files chosen for one unit are not offered to the next one connected.
    onBackendChanged: {
        certificateFile = ""
        keyFile = ""
    }

    Connections {
        target: page.backend
        function onUploadResultSignal(uploadResultMessage) { page.showMessage(uploadResultMessage) }
    }

    component Label: Text {
        color: BrindletEnums.plainBright
        font.pixelSize: 14
        verticalAlignment: Text.AlignVCenter
    }

    Column {
        x: 30; y: 20
        width: page.width - 60
        spacing: 16

        Text {
            text: "External Control Security Configuration"
            color: BrindletEnums.tintBright
            font.pixelSize: 20
        }
        Label {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "External Control connection can use no security, use VEV, or be disabled completely.\nTo change the VEV security credentials used, select a security certificate and a private key file. Then press 'Upload to Unit' to upload and install the new credentials.\nNOTE that changes to certificate or to security level will only take effect after a reboot."
        }
        Row {
            spacing: 10
            height: 36
            Label { height: parent.height; text: "Security Level: " }
            BrindletRadioBar {
                id: levelBar
                objectName: "securityLevelBar"
                width: 170 * page.levels.length
                height: parent.height
                enabled: !!page.backend
                model: page.levels.map(function (l) { return page.levelNames[l] })
                currentIndexSource: page.backend ? page.levels.indexOf(page.backend.securityLevel) : -1
                onActivated: if (page.backend) page.backend.securityLevel = page.levels[currentIndex]
            }
        }
        Label {
            objectName: "vevUnavailableNote"
            visible: !page.vevAvailable
            text: "The option to use VEV Security is unavailable unless valid security credentials are uploaded"
        }
        Label {
            objectName: "levelWarning"
            visible: !!page.backend && page.backend.activeSecurityLevel !== page.backend.securityLevel
            color: "#e6a23c"
            text: "Chosen Security Level will not become active until unit is rebooted - current unit level is "
                  + (page.backend ? page.activeLevelNames[page.backend.activeSecurityLevel] || "" : "")
        }
        Label {
            objectName: "credentialsWarning"
            visible: !!page.backend && page.backend.hasPendingCredentials
            color: "#e6a23c"
            text: "Uploaded credentials will not become active until unit is rebooted"
        }
        Row {
            spacing: 20
            BrindletButton {
                objectName: "selectCertificateButton"
                width: 200; height: 36
                text: "Select Certificate File"
                enabled: !!page.backend && !page.backend.uploading
                onClicked: certificateDialog.openInDocuments()
            }
            Label { height: 36; objectName: "certificateFileText"; text: "Certificate file:  " + page.fileName(page.certificateFile) }
        }
        Row {
            spacing: 20
            BrindletButton {
                objectName: "selectKeyButton"
                width: 200; height: 36
                text: "Select Key File"
                enabled: !!page.backend && !page.backend.uploading
                onClicked: keyDialog.openInDocuments()
            }
            Label { height: 36; objectName: "keyFileText"; text: "Key file:  " + page.fileName(page.keyFile) }
        }
        Row {
            spacing: 20
            BrindletButton {
                objectName: "uploadButton"
                width: 200; height: 36
                text: "Upload to Unit"
                enabled: !!page.backend && !page.backend.uploading && page.certificateFile.toString() !== ""
                         && page.keyFile.toString() !== ""
                onClicked: page.backend.uploadCertificate(page.certificateFile, page.keyFile)
            }
            Label {
                objectName: "uploadProgressText"
                height: 36
                visible: !!page.backend && page.backend.displayCancelUpload
                text: page.backend ? Math.floor(100 * page.backend.uploadProgress) + "%" : ""
            }
            BrindletButton {
                objectName: "cancelUploadButton"
                width: 100; height: 36
                visible: !!page.backend && page.backend.displayCancelUpload
                text: "Cancel"
                onClicked: page.backend.cancelUpload()
            }
        }
        BrindletButton {
            objectName: "restartUnitButton"
            width: 200; height: 36
            text: "Restart Unit"
            enabled: !!page.manager && !!page.backend
            onClicked: page.manager.requestUnitRestart()
        }
    }

    DocumentsFileDialog {
        id: certificateDialog
        folderName: "vevCredentials"
        title: "Select VEV certificate file"
        selectExisting: true
        nameFilters: ["Certificate files (*.pem)"]
        onAccepted: {
            if (page.backend && page.backend.validateCertificate(fileUrl))
                page.certificateFile = fileUrl
            else
                page.showMessage("Invalid Certificate File")
        }
    }
    DocumentsFileDialog {
        id: keyDialog
        folderName: "vevCredentials"
        title: "Select VEV key file"
        selectExisting: true
        nameFilters: ["Key files (*.key)"]
        onAccepted: {
            if (page.backend && page.backend.validateKey(fileUrl))
                page.keyFile = fileUrl
            else
                page.showMessage("Invalid Key File")
        }
    }
    BrindletWarningDialog {
        id: messageDialog
        objectName: "midiMessageDialog"
        parent: page
    }
}
