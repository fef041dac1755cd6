// The entries of an unpacked library archive to copy into the user library. Entries that
// would replace or shadow one of the same name and type are imported only once confirmed.
// However the popup closes (OK, Cancel, Escape, a close of every popup), the unpacked archive
// goes with it.
import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0

LibrarySelectionPopup {
    id: popup
    objectName: "importLibraryPopup"
    property var libraryManager: null

    function importSelected() {
        libraryManager.importArchiveLibraries()
        close()
    }

    heading: "Select libraries to import"
    entries: libraryManager ? libraryManager.archiveLibraryEntries : []
    onSelectAll: libraryManager.selectAllArchiveLibraries()
    onDeselectAll: libraryManager.deselectAllArchiveLibraries()
    onAccepted: {
        if (libraryManager.importArchiveLibrariesCollide())
            collision.open()
        else
            importSelected()
    }
    onCancelled: close()
    onClosed: {
        collision.close()
        if (libraryManager)
            libraryManager.clearImportArchive()
    }

    BrindletConfirmDialog {
        id: collision
        objectName: "importCollisionConfirm"
        messageText: "Warning: imported libraries with the same name and\ntype will overwrite current versions.\n\nContinue?"
        onOk: popup.importSelected()
    }
}
