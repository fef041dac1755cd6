// The user entries to put into a library archive; OK asks for the archive file.
import QtQuick 2.15

LibrarySelectionPopup {
    id: popup
    objectName: "exportLibraryPopup"
    property var libraryManager: null
    signal fileWanted()

    heading: "Select libraries to include in export"
    entries: libraryManager ? libraryManager.userLibraryEntries : []
    onSelectAll: libraryManager.selectAllUserLibraries()
    onDeselectAll: libraryManager.deselectAllUserLibraries()
    onAccepted: fileWanted()
    onCancelled: close()
}
