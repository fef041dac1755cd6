// A file dialog of the application: a title, the file filter, and the path of the file,
// starting in the given folder. accepted(url) gives a file: URL of an absolute path.
import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0

BrindletPopup {
    id: dialog

    property string title: ""
    property string nameFilter: ""
    // The folder the path starts in (a local path) and the file name proposed in it.
    property string folder: ""
    property string defaultFileName: ""
    readonly property string path: pathField.text.trim()
    // Only absolute local paths: a relative one would land wherever the program was started.
    readonly property bool pathValid: path.length > 1 && path.charAt(0) === "/" && path.charAt(path.length - 1) !== "/"

    signal fileAccepted(url fileUrl)
    signal fileRejected()

    property bool answered: false

    function openIn(folderPath, fileName) {
        if (folderPath !== undefined)
            folder = folderPath
        if (fileName !== undefined)
            defaultFileName = fileName
        var f = folder
        if (f.length > 0 && f.charAt(f.length - 1) !== "/")
            f += "/"
        pathField.text = f + defaultFileName
        answered = false
        open()
        pathField.forceActiveFocus()
    }

    function accept() {
        if (!pathValid)
            return
        answered = true
        close()
        // Each path component is encoded, so that "#", "?" and "%" stay part of the name.
        var parts = path.split("/")
        for (var i = 0; i < parts.length; ++i)
            parts[i] = encodeURIComponent(parts[i])
        fileAccepted("file://" + parts.join("/"))
    }

    onClosed: if (!answered) { answered = true; fileRejected() }

    parent: Overlay.overlay
    anchors.centerIn: parent
    // Opened while the window is busy: above the busy overlay.
    z: 200
    width: 560
    height: 200
    dim: true
    background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid }

    contentItem: Column {
        spacing: 14
        Text {
            text: dialog.title
            color: "white"
            font.pixelSize: 16
        }
        TextField {
            id: pathField
            objectName: "fileDialogPathField"
            width: parent.width
            selectByMouse: true
            color: "white"
            font.pixelSize: 14
            onAccepted: dialog.accept()
        }
        Text {
            text: dialog.nameFilter
            color: BrindletEnums.plainDim
            font.pixelSize: 12
        }
        BrindletOKCancel {
            objectName: "fileDialogOkCancel"
            anchors.right: parent.right
            okText: "Save"
            okEnabled: dialog.pathValid
            onOk: dialog.accept()
            onCancel: dialog.close()
        }
    }
}
