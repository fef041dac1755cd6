// The entries of an unpacked library archive to copy into the user library. Entries that
// would replace or shadow one of the same name and type are imported only once confirmed.
import QtQuick 2.15
import QtQuick.Controls 2.15
import BrindletComponents 1.0

LibrarySelectionPopup {
    id: popup
    objectName: "importLibraryPopup"
    property var libraryManager: null
    property var busyOwner: typeof systemManager !== "undefined" ? systemManager : null

    function importSelected() {
        libraryManager.importArchiveLibraries()
        close()
        libraryManager.clearImportArchive()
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
    onCancelled: {
        libraryManager.clearImportArchive()
        if (busyOwner)
            busyOwner.isBusy = false
        close()
    }

    BrindletConfirmDialog {
        id: collision
        objectName: "importCollisionConfirm"
        messageText: "Warning: imported libraries with the same name and\ntype will overwrite current versions.\n\nContinue?"
        onOk: popup.importSelected()
        onCancel: if (popup.busyOwner) popup.busyOwner.isBusy = false
    }
}
