import QtQuick 2.15
import QtQuick.Dialogs 1.3

// Qt's own file dialog, opened in the user's documents folder the first time and after that
// where the user left it, also after a restart: the system manager keeps the folder of each
// folderName (dialogs that deal in the same files share one). The folder is given once the
// dialog is open: Qt's widget dialog does not take a folder set before it was first shown.
FileDialog {
    id: dialog
    // The name the folder is kept under.
    property string folderName: ""
    // The system manager (null in tests without one: the dialog then opens where Qt puts it).
    property var folders: typeof systemManager !== "undefined" ? systemManager : null

    function openInDocuments() {
        open()
        if (folders)
            folder = folders.fileDialogFolder(folderName)
    }

    onAccepted: if (folders) folders.rememberFileDialogFolder(folderName, fileUrl)
    onRejected: if (folders) folders.rememberFileDialogFolder(folderName, folder)
}
