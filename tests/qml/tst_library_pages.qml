import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import BrindletEnums 1.0
import "qrc:/qml"

// The library popup and the import choice over a stand-in library: factory entries can only
// be recalled, the name dialog waits for the library's empty answer (a blank name is refused
// without a word, a rename to the same name is allowed), a failed recall is shown and a good
// one closes the popup, a delete selects the entry before it, and an archive without entries
// offers no OK.
Item {
    id: root
    width: 1000; height: 800

    component Entry: QtObject {
        property string name: ""
        property string libraryType: "Gate"
        property int libraryTypeInt: LibraryEntryType.LIBRARY_ENTRY_GATE
        property bool isUserEntry: true
        property bool selected: false
    }

    QtObject {
        id: library
        property var libraryEntriesForSelectedType: []
        property var archiveLibraryEntries: []
        property var userLibraryEntries: []
        property int selectedType: 0
        property bool busy: false
        property string recallAnswer: ""
        property var calls: []
        signal libraryEntriesChanged()
        function updateAll() { calls.push("updateAll") }
        function newNameValid(type, name) {
            for (var i = 0; i < libraryEntriesForSelectedType.length; ++i)
                if (libraryEntriesForSelectedType[i].name === name)
                    return "Name already in use"
            return name.trim() === "" ? " " : ""
        }
        function recallLibraryEntry(input, zone, xover, primary, type, name, user) {
            calls.push(["recall", input, zone, xover, primary, type, name, user].join(","))
            return recallAnswer
        }
        function storeLibraryEntry(input, zone, xover, primary, type, name) {
            calls.push(["store", input, zone, xover, primary, type, name].join(","))
        }
        function renameLibraryEntry(type, from, to) { calls.push(["rename", type, from, to].join(",")) }
        function deleteLibraryEntry(type, name) {
            calls.push(["delete", type, name].join(","))
            libraryEntriesForSelectedType = libraryEntriesForSelectedType.filter(function(e) { return e.name !== name })
            libraryEntriesChanged()
        }
        function importArchiveLibrariesCollide() { return false }
        function clearImportArchive() { calls.push("clearImportArchive") }
        function selectAllArchiveLibraries() {}
        function deselectAllArchiveLibraries() {}
    }

    Entry { id: factoryEntry; name: "Factory Gate"; isUserEntry: false }
    Entry { id: entryA; name: "A" }
    Entry { id: entryB; name: "B" }
    Entry { id: entryC; name: "C" }

    LibraryPopup { id: popup; parent: root; libraryManager: library }
    ImportLibraryPopup { id: importPopup; parent: root; libraryManager: library }

    TestCase {
        name: "LibraryPages"
        when: windowShown

        function find(name) { return findChild(popup.contentItem, name) || findChild(root, name) }
        function clickRow(row) {
            var list = findChild(popup.contentItem, "libraryPopupList")
            mouseClick(list, 60, 4 + 26 * row + 13)
        }
        function enabled(name) { return findChild(popup.contentItem, name).enabled }
        function init() {
            library.calls = []
            library.recallAnswer = ""
            library.libraryEntriesForSelectedType = [factoryEntry, entryA, entryB, entryC]
            popup.openLibrary(3, -1, -1, LibraryEntryType.LIBRARY_ENTRY_GATE, true)
            tryCompare(popup, "opened", true)
        }
        function cleanup() { popup.close(); importPopup.close() }

        function test_factoryEntriesCanOnlyBeRecalled() {
            compare(findChild(popup.contentItem, "libraryPopupTitle").text, "Gate Library")
            compare(library.selectedType, LibraryEntryType.LIBRARY_ENTRY_GATE)
            verify(!enabled("libraryRecall"))
            clickRow(0)
            verify(enabled("libraryRecall"))
            verify(!enabled("libraryOverwrite") && !enabled("libraryRename") && !enabled("libraryDelete"))
            clickRow(1)
            verify(enabled("libraryOverwrite") && enabled("libraryRename") && enabled("libraryDelete"))
        }

        function test_theNameDialogWaitsForTheLibrarysEmptyAnswer() {
            var dialog = findChild(popup, "libraryNameDialog")
            mouseClick(find("libraryStoreNew"))
            tryCompare(dialog, "opened", true)
            var field = findChild(dialog.contentItem, "libraryNameDialogField")
            var ok = findChild(dialog.contentItem, "libraryNameDialogOKCancel")
            field.text = "   "
            verify(!ok.okEnabled)
            compare(findChild(dialog.contentItem, "libraryNameDialogMessage").text.trim(), "")
            field.text = "B"
            verify(!ok.okEnabled)
            compare(findChild(dialog.contentItem, "libraryNameDialogMessage").text, "Name already in use")
            field.text = "New"
            verify(ok.okEnabled)
            field.input.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(dialog, "opened", false)
            compare(library.calls[library.calls.length - 1], "store,3,-1,-1,true,7,New")

            // A rename may keep its own name.
            clickRow(2)
            mouseClick(find("libraryRename"))
            tryCompare(dialog, "opened", true)
            compare(field.text, "B")
            verify(ok.okEnabled)
            compare(findChild(dialog.contentItem, "libraryNameDialogMessage").text, "")
            dialog.close()
        }

        function test_aFailedRecallIsShownAndAGoodOneCloses() {
            clickRow(1)
            library.recallAnswer = "Unable to locate file"
            mouseClick(find("libraryRecall"))
            var warning = findChild(root, "libraryRecallWarning") || findChild(popup, "libraryRecallWarning")
            verify(warning)
            tryCompare(warning, "opened", true)
            compare(warning.messageText, "Unable to locate file")
            warning.close()
            verify(popup.opened)
            library.recallAnswer = ""
            mouseClick(find("libraryRecall"))
            tryCompare(popup, "opened", false)
            compare(library.calls[library.calls.length - 1], "recall,3,-1,-1,true,7,A,true")
        }

        function test_aDeleteSelectsTheEntryBeforeIt() {
            clickRow(2)
            compare(popup.selectedEntry.name, "B")
            var confirm = findChild(popup, "libraryDeleteConfirm")
            mouseClick(find("libraryDelete"))
            tryCompare(confirm, "opened", true)
            compare(confirm.messageText, "About to delete library entry 'B'\n\nAre you sure?")
            confirm.ok()
            compare(popup.selectedEntry.name, "A")
        }

        function test_anArchiveWithoutEntriesOffersNoOK() {
            popup.close()
            library.archiveLibraryEntries = []
            importPopup.open()
            tryCompare(importPopup, "opened", true)
            var ok = findChild(importPopup.contentItem, "librarySelectionOKCancel")
            verify(!ok.okEnabled)
            library.archiveLibraryEntries = [entryA]
            entryA.selected = true
            verify(ok.okEnabled)
            entryA.selected = false
            verify(!ok.okEnabled)
        }
    }
}
