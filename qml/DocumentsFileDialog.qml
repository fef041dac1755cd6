import QtQuick 2.15
import QtQuick.Dialogs 1.3

// Qt's own file dialog, opened in the user's documents folder the first time and where the
// user left it after that. The folder is given once the dialog is open: Qt's widget dialog
// does not take a folder set before it was first shown.
FileDialog {
    id: dialog
    property bool placed: false

    function openInDocuments() {
        open()
        if (!placed) {
            placed = true
            folder = shortcuts.documents
        }
    }
}
