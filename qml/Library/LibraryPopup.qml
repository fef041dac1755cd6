// The preset library of one channel or block: recall an entry, store the current settings as
// a new entry or over a user entry, rename and delete user entries. Factory entries (with a
// padlock) can only be recalled. The owner opens it with openLibrary and the channel, zone,
// crossover way and entry type it is for.
import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0
import BrindletEnums 1.0

BrindletPopup {
    id: popup
    objectName: "libraryPopup"

    property var libraryManager: typeof systemManager !== "undefined" && systemManager ? systemManager.libraryManager : null
    property int whichInput: -1
    property int whichZone: -1
    property int whichXOver: -1
    property int libraryType: LibraryEntryType.NUMBER_OF_LIBRARY_ENTRY_TYPES
    property bool isPrimaryPEQ: true

    readonly property var entries: libraryManager ? libraryManager.libraryEntriesForSelectedType : []
    // The selected row; the list view's own current index would follow every change of the
    // list on its own.
    property int selectedRow: -1
    readonly property var selectedEntry: selectedRow >= 0 && selectedRow < entries.length ? entries[selectedRow] : null
    readonly property bool userEntrySelected: selectedEntry !== null && selectedEntry.isUserEntry
    readonly property bool busy: libraryManager ? libraryManager.busy : false

    // What to select when the list next changes: the entry of a stored or renamed name, or
    // the place of a deleted one.
    property string selectAfterChange: ""
    property string deletedName: ""

    readonly property var titles: ["Input Channel Library", "Zone Channel Library", "2-Way XOver Library",
        "3-Way XOver Library", "4-Way XOver Library", "PEQ Library", "GEQ Library", "Gate Library",
        "Compressor Library", "Delay Library", "Limiter Library", "ANC Library", "Selector Library"]
    readonly property string title: libraryType >= 0 && libraryType < titles.length ? titles[libraryType] : "Unknown"

    function openLibrary(input, zone, xover, type, primaryPEQ) {
        if (libraryManager)
            libraryManager.updateAll()
        selectAfterChange = ""
        deletedName = ""
        whichInput = input
        whichZone = zone
        whichXOver = xover
        libraryType = type
        isPrimaryPEQ = primaryPEQ
        if (libraryManager)
            libraryManager.selectedType = type
        popup.selectedRow = -1
        open()
    }
    function recallSelected() {
        if (!selectedEntry || !libraryManager)
            return
        var result = libraryManager.recallLibraryEntry(whichInput, whichZone, whichXOver, isPrimaryPEQ, libraryType,
                                                       selectedEntry.name, selectedEntry.isUserEntry)
        if (result !== "") {
            warning.messageText = result
            warning.open()
        } else {
            close()
        }
    }
    function store(name) {
        selectAfterChange = name
        deletedName = ""
        libraryManager.storeLibraryEntry(whichInput, whichZone, whichXOver, isPrimaryPEQ, libraryType, name)
    }
    function indexOfName(name) {
        for (var i = 0; i < entries.length; ++i)
            if (entries[i].name === name)
                return i
        return -1
    }
    function restoreSelection() {
        if (!opened)
            return
        if (selectAfterChange !== "") {
            popup.selectedRow = indexOfName(selectAfterChange)
            selectAfterChange = ""
        } else if (deletedName !== "") {
            var place = -1
            for (var i = 0; i < entries.length; ++i)
                if (entries[i].name <= deletedName)
                    place = i
            popup.selectedRow = entries.length === 0 ? -1 : Math.max(place, 0)
            deletedName = ""
        }
    }

    width: 400; height: 470
    anchors.centerIn: Overlay.overlay
    background: Rectangle { color: BrindletEnums.background; border.color: BrindletEnums.tintMid; radius: 5 }

    Connections {
        target: popup.libraryManager
        function onLibraryEntriesChanged() { popup.restoreSelection() }
    }

    Text {
        id: heading
        objectName: "libraryPopupTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 10
        text: popup.title
        color: BrindletEnums.plainBright
        font.pixelSize: 18
    }

    Row {
        anchors.top: heading.bottom
        anchors.topMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 20

        Column {
            spacing: 20
            BrindletListBox {
                id: list
                objectName: "libraryPopupList"
                // The rows show the choice themselves: the view's own highlight would mark the first
                // row as chosen when nothing is.
                Component.onCompleted: view.highlight = null
                width: 200; height: 250
                model: popup.entries
                delegate: Rectangle {
                    width: list.itemWidth
                    height: 26
                    color: index === popup.selectedRow ? BrindletEnums.tintMid : "transparent"
                    Text {
                        anchors.left: parent.left
                        anchors.leftMargin: 6
                        anchors.right: padlock.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.name
                        elide: Text.ElideRight
                        color: BrindletEnums.plainBright
                        font.pixelSize: 14
                    }
                    Image {
                        id: padlock
                        anchors.right: parent.right
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16; height: 16
                        visible: !modelData.isUserEntry
                        source: "qrc:/Icons/Padlock_button.svg"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: popup.selectedRow = index
                        onDoubleClicked: { popup.selectedRow = index; popup.recallSelected() }
                    }
                }
            }
            BrindletButton {
                objectName: "libraryClose"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 80; height: 35
                text: "Close"
                enabled: !popup.busy
                onClicked: popup.close()
            }
        }

        Column {
            spacing: 12
            BrindletButton {
                objectName: "libraryRecall"
                width: 110; height: 35
                text: "Recall"
                enabled: popup.selectedEntry !== null && !popup.busy
                onClicked: popup.recallSelected()
            }
            BrindletButton {
                objectName: "libraryStoreNew"
                width: 110; height: 35
                text: "Store New"
                enabled: !popup.busy
                onClicked: {
                    nameDialog.renaming = false
                    nameDialog.openFor("Enter name for new library entry", popup.libraryType, "", false)
                }
            }
            BrindletButton {
                objectName: "libraryOverwrite"
                width: 110; height: 35
                text: "Overwrite"
                enabled: popup.userEntrySelected && !popup.busy
                onClicked: {
                    overwriteConfirm.messageText = "About to overwrite library entry '" + popup.selectedEntry.name
                                                   + "'\n\nAre you sure?"
                    overwriteConfirm.entryName = popup.selectedEntry.name
                    overwriteConfirm.open()
                }
            }
            BrindletButton {
                objectName: "libraryRename"
                width: 110; height: 35
                text: "Rename"
                enabled: popup.userEntrySelected && !popup.busy
                onClicked: {
                    nameDialog.renaming = true
                    nameDialog.openFor("Rename library entry", popup.libraryType, popup.selectedEntry.name, true)
                }
            }
            BrindletButton {
                objectName: "libraryDelete"
                width: 110; height: 35
                text: "Delete"
                enabled: popup.userEntrySelected && !popup.busy
                onClicked: {
                    deleteConfirm.messageText = "About to delete library entry '" + popup.selectedEntry.name
                                                + "'\n\nAre you sure?"
                    deleteConfirm.entryName = popup.selectedEntry.name
                    deleteConfirm.open()
                }
            }
        }
    }

    LibraryNameDialog {
        id: nameDialog
        property bool renaming: false
        libraryManager: popup.libraryManager
        onNameAccepted: {
            if (renaming) {
                popup.selectAfterChange = name
                popup.deletedName = ""
                popup.libraryManager.renameLibraryEntry(popup.libraryType, oldName, name)
            } else {
                popup.store(name)
            }
        }
    }
    BrindletConfirmDialog {
        id: overwriteConfirm
        objectName: "libraryOverwriteConfirm"
        property string entryName: ""
        onOk: popup.store(entryName)
    }
    BrindletConfirmDialog {
        id: deleteConfirm
        objectName: "libraryDeleteConfirm"
        property string entryName: ""
        onOk: {
            popup.selectAfterChange = ""
            popup.deletedName = entryName
            popup.libraryManager.deleteLibraryEntry(popup.libraryType, entryName)
        }
    }
    BrindletWarningDialog {
        id: warning
        objectName: "libraryRecallWarning"
        parent: Overlay.overlay
        width: 500
    }
}
