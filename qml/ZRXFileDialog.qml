import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0

// The application's own file dialog: a folder's sub-folders and matching files, a name field
// and OK/Cancel. The usual properties and signals of a file dialog:
//   title, nameFilters (e.g. ["Configuration files (*.cfg)"]), folder (a file: URL; the
//   user's documents folder unless set), selectExisting (true: pick an existing file; false:
//   name a new one, given the first filter's extension when it has none), fileUrl (the
//   chosen file once accepted), accepted(), rejected(), open(), close().
// Escape or Cancel reject. The listing comes from manager.folderEntries (the system manager).
// The dialog stays above the busy overlay that the pages raise while a file is chosen.
BrindletPopup {
    id: fileDialog
    objectName: "zrxFileDialog"

    property var manager: (typeof systemManager !== "undefined") ? systemManager : null
    property string title: ""
    property var nameFilters: []
    property url folder: ""
    property bool selectExisting: true
    property url fileUrl: ""
    // Shown below the name field when OK cannot go on.
    property string problem: ""

    signal accepted()
    signal rejected()

    property bool acceptedNow: false
    property var entries: []

    width: 600
    height: 490
    // Above the main window's busy overlay, which the pages raise while a file is chosen.
    z: 200
    anchors.centerIn: Overlay.overlay

    // "*.cfg" patterns of the filters ("Configuration files (*.cfg)" gives "*.cfg").
    function patterns() {
        var out = []
        for (var i = 0; i < nameFilters.length; ++i) {
            var m = /\(([^)]*)\)/.exec(nameFilters[i])
            var list = (m ? m[1] : nameFilters[i]).split(/\s+/)
            for (var j = 0; j < list.length; ++j)
                if (list[j].length > 0)
                    out.push(list[j])
        }
        return out
    }

    // The extension a new file gets: that of the first pattern, as ".cfg" (empty for "*").
    function defaultSuffix() {
        var p = patterns()
        if (p.length === 0)
            return ""
        var dot = p[0].lastIndexOf(".")
        return (dot >= 0 && p[0].indexOf("*", dot) < 0) ? p[0].substring(dot) : ""
    }

    function folderPath() {
        var s = String(folder)
        return s.indexOf("file://") === 0 ? decodeURIComponent(s.substring(7)) : s
    }

    function urlForPath(path) {
        var parts = path.split("/")
        for (var i = 0; i < parts.length; ++i)
            parts[i] = encodeURIComponent(parts[i])
        return "file://" + parts.join("/")
    }

    function joined(path, name) {
        return path.length > 0 && path.charAt(path.length - 1) === "/" ? path + name : path + "/" + name
    }

    function refresh() {
        entries = manager ? manager.folderEntries(folder, patterns()) : []
        listBox.currentIndex = -1
    }

    function enterFolder(path) {
        folder = urlForPath(path)
        refresh()
    }

    function goUp() {
        var path = folderPath()
        if (path.length > 1 && path.charAt(path.length - 1) === "/")
            path = path.substring(0, path.length - 1)
        var slash = path.lastIndexOf("/")
        enterFolder(slash <= 0 ? "/" : path.substring(0, slash))
    }

    // The chosen file's URL, or "" (with problem set) when the name does not do.
    function chosenUrl() {
        var name = nameField.text.trim()
        if (name.length === 0) {
            problem = "Enter a file name"
            return ""
        }
        var path = name.charAt(0) === "/" ? name : joined(folderPath(), name)
        if (!selectExisting) {
            var suffix = defaultSuffix()
            if (suffix.length > 0 && path.toLowerCase().lastIndexOf(suffix.toLowerCase()) !== path.length - suffix.length)
                path += suffix
        }
        var url = urlForPath(path)
        if (selectExisting && manager && !manager.localFileExists(url)) {
            problem = "No such file: " + name
            return ""
        }
        return url
    }

    function accept() {
        var url = chosenUrl()
        if (url === "")
            return false
        fileUrl = url
        acceptedNow = true
        close()
        accepted()
        return true
    }

    onAboutToShow: {
        acceptedNow = false
        problem = ""
        nameField.text = ""
        if (String(folder) === "" && manager)
            folder = manager.documentsFolderUrl()
        refresh()
    }
    onClosed: {
        if (!acceptedNow)
            rejected()
    }

    background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 4 }

    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        Text {
            objectName: "fileDialogTitle"
            text: fileDialog.title
            color: "white"
            font.pixelSize: 18
            anchors.horizontalCenter: parent.horizontalCenter
        }

        Row {
            spacing: 8
            width: parent.width
            BrindletButton { objectName: "folderUpButton"; width: 50; height: 28; text: "Up"; onClicked: fileDialog.goUp() }
            Text {
                width: parent.width - 58
                text: fileDialog.folderPath()
                color: BrindletEnums.plainMid
                font.pixelSize: 14
                elide: Text.ElideLeft
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        BrindletListBox {
            id: listBox
            objectName: "fileList"
            width: parent.width
            height: 250
            model: fileDialog.entries
            currentIndex: -1
            delegate: Item {
                width: listBox.itemWidth
                height: 24
                readonly property bool isFolder: modelData.charAt(modelData.length - 1) === "/"
                Text {
                    anchors.fill: parent
                    anchors.leftMargin: 4
                    text: modelData
                    color: isFolder ? BrindletEnums.tintBright : "white"
                    font.pixelSize: 14
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        if (isFolder) {
                            fileDialog.enterFolder(fileDialog.joined(fileDialog.folderPath(), modelData.substring(0, modelData.length - 1)))
                        } else {
                            listBox.currentIndex = index
                            nameField.text = modelData
                        }
                    }
                    onDoubleClicked: {
                        if (!isFolder) {
                            nameField.text = modelData
                            fileDialog.accept()
                        }
                    }
                }
            }
        }

        Row {
            spacing: 8
            Text { text: "File name:"; color: "white"; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
            TextField {
                id: nameField
                objectName: "fileNameField"
                width: 380
                font.pixelSize: 14
                selectByMouse: true
                onTextChanged: fileDialog.problem = ""
                onAccepted: fileDialog.accept()
            }
        }

        Text {
            objectName: "fileDialogProblem"
            text: fileDialog.problem.length > 0 ? fileDialog.problem : fileDialog.nameFilters.join(", ")
            color: fileDialog.problem.length > 0 ? "#ff5050" : BrindletEnums.plainDim
            font.pixelSize: 13
            textFormat: Text.PlainText
        }

        BrindletOKCancel {
            objectName: "fileDialogOkCancel"
            anchors.horizontalCenter: parent.horizontalCenter
            onOk: fileDialog.accept()
            onCancel: fileDialog.close()
        }
    }
}
