// The user libraries of the unit page: every user entry with its type, rename and delete, and
// the export and import of library archives.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import BrindletComponents 1.0
import "qrc:/qml"

Item {
    id: page
    objectName: "manageLibrariesPage"

    property var libraryManager: null
    readonly property string helpAnchor: "System.htm#System.Libraries"
    readonly property var entries: libraryManager ? libraryManager.userLibraryEntries : []
    // The selected row; the list view's own current index would follow every change of the
    // list on its own.
    property int selectedRow: -1
    readonly property var selectedEntry: selectedRow >= 0 && selectedRow < entries.length ? entries[selectedRow] : null
    readonly property var busyOwner: typeof systemManager !== "undefined" ? systemManager : null

    // What to select when the list next changes (type and name), or the place of a deleted one.
    property var selectAfterChange: null
    property var deletedEntry: null

    function contextualHelpString() { return helpAnchor }
    onVisibleChanged: selectedRow = -1
    function indexOf(type, name) {
        for (var i = 0; i < entries.length; ++i)
            if (entries[i].libraryTypeInt === type && entries[i].name === name)
                return i
        return -1
    }
    function comesBefore(entry, type, name) {
        return entry.libraryTypeInt < type || (entry.libraryTypeInt === type && entry.name < name)
    }
    function restoreSelection() {
        if (selectAfterChange) {
            page.selectedRow = indexOf(selectAfterChange.type, selectAfterChange.name)
            selectAfterChange = null
        } else if (deletedEntry) {
            var place = -1
            for (var i = 0; i < entries.length; ++i)
                if (comesBefore(entries[i], deletedEntry.type, deletedEntry.name))
                    place = i
            page.selectedRow = entries.length === 0 ? -1 : Math.max(place, 0)
            deletedEntry = null
        }
    }
    function setBusy(busy) { if (busyOwner) busyOwner.isBusy = busy }

    Connections {
        target: page.libraryManager
        function onUserLibraryEntriesChanged() { page.restoreSelection() }
        // The file dialog has gone: the window takes the keys back (where no window manager
        // hands them on, Escape would reach nothing), then the choice opens.
        function onImportArchiveReady() {
            if (page.Window.window)
                page.Window.window.requestActivate()
            importPopup.open()
        }
    }

    Row {
        anchors.centerIn: parent
        spacing: 40

        Column {
            spacing: 16
            anchors.verticalCenter: parent.verticalCenter
            BrindletButton {
                objectName: "exportLibraries"
                width: 160; height: 40
                text: "Export Libraries"
                enabled: page.libraryManager !== null
                onClicked: {
                    page.libraryManager.deselectAllUserLibraries()
                    exportPopup.open()
                }
            }
            BrindletButton {
                objectName: "importLibraries"
                width: 160; height: 40
                text: "Import Libraries"
                enabled: page.libraryManager !== null
                onClicked: importDialog.openInDocuments()
            }
        }

        Column {
            spacing: 8
            Text {
                text: "Current User Libraries"
                color: BrindletEnums.plainBright
                font.pixelSize: 16
            }
            BrindletListBox {
                id: list
                objectName: "userLibrariesList"
                // The rows show the choice themselves: the view's own highlight would mark the first
                // row as chosen when nothing is.
                Component.onCompleted: view.highlight = null
                width: 280; height: 250
                model: page.entries
                delegate: Rectangle {
                    width: list.itemWidth
                    height: 26
                    color: index === page.selectedRow ? BrindletEnums.tintMid : "transparent"
                    Text {
                        anchors.left: parent.left
                        anchors.leftMargin: 6
                        anchors.right: typeText.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.name
                        elide: Text.ElideRight
                        color: BrindletEnums.plainBright
                        font.pixelSize: 14
                    }
                    Text {
                        id: typeText
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 90
                        text: modelData.libraryType
                        color: BrindletEnums.plainMid
                        font.pixelSize: 14
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: page.selectedRow = index
                    }
                }
            }
        }

        Column {
            spacing: 16
            anchors.verticalCenter: parent.verticalCenter
            BrindletButton {
                objectName: "userLibraryRename"
                width: 110; height: 35
                text: "Rename"
                enabled: page.selectedEntry !== null
                onClicked: nameDialog.openFor("Rename " + page.selectedEntry.libraryType + " library entry",
                                              page.selectedEntry.libraryTypeInt, page.selectedEntry.name, true)
            }
            BrindletButton {
                objectName: "userLibraryDelete"
                width: 110; height: 35
                text: "Delete"
                enabled: page.selectedEntry !== null
                onClicked: {
                    var e = page.selectedEntry
                    deleteConfirm.entry = { type: e.libraryTypeInt, name: e.name }
                    deleteConfirm.messageText = "About to delete " + e.libraryType + " library entry '" + e.name
                                                + "'\n\nAre you sure?"
                    deleteConfirm.open()
                }
            }
        }
    }

    LibraryNameDialog {
        id: nameDialog
        objectName: "userLibraryNameDialog"
        libraryManager: page.libraryManager
        onNameAccepted: {
            page.selectAfterChange = { type: entryType, name: name }
            page.deletedEntry = null
            page.libraryManager.renameLibraryEntry(entryType, oldName, name)
        }
    }
    BrindletConfirmDialog {
        id: deleteConfirm
        objectName: "userLibraryDeleteConfirm"
        property var entry: null
        onOk: {
            page.selectAfterChange = null
            page.deletedEntry = entry
            page.libraryManager.deleteLibraryEntry(entry.type, entry.name)
        }
    }

    ExportLibraryPopup {
        id: exportPopup
        libraryManager: page.libraryManager
        onFileWanted: exportDialog.openInDocuments()
    }
    ImportLibraryPopup {
        id: importPopup
        libraryManager: page.libraryManager
    }

    DocumentsFileDialog {
        id: exportDialog
        objectName: "exportLibrariesFileDialog"
        folderName: "libraryArchives"
        title: "Select library archive file"
        nameFilters: ["Library archive files (*.lba)"]
        selectExisting: false
        onAccepted: {
            page.setBusy(true)
            page.libraryManager.exportUserLibraries(fileUrl)
            exportPopup.close()
        }
        onRejected: page.setBusy(false)
    }
    DocumentsFileDialog {
        id: importDialog
        objectName: "importLibrariesFileDialog"
        folderName: "libraryArchives"
        title: "Select library archive file"
        nameFilters: ["Library archive files (*.lba)"]
        selectExisting: true
        // The backend shows busy while it unpacks the archive, and asks for the choice once the
        // entries are listed (a failure says so instead): the choice never opens under the busy
        // overlay, which would keep every click and key from it.
        onAccepted: page.libraryManager.setImportArchive(fileUrl)
    }
}
