#pragma once
// Where the program's file dialogs open: the folder in which the user last chose a file (or
// left the dialog), kept in the program's settings so that it holds after a restart; the
// user's documents folder before that, and when the remembered folder has gone. Dialogs that
// deal in the same files share a name, and with it their folder.
#include <QString>
#include <QUrl>

class cFileDialogFolders
{
public:
    // The settings group the folders are kept under, one key per dialog name.
    static char const* const SETTINGS_GROUP;

    // The folder the named dialog opens in.
    static QUrl FolderFor(QString const& dialog);
    // Remembers where the named dialog was left: a chosen file's folder, or a folder itself.
    // Anything but a local path is ignored (and logged).
    static void Remember(QString const& dialog, QUrl const& chosen);
};
