#pragma once
// Where the program's file dialogs open: the folder in which the user last chose a file (or
// left the dialog), kept in the program's settings so that it holds after a restart; the
// user's documents folder before that, and when the remembered folder has gone (the home
// folder where there is no documents folder). Dialogs that
// deal in the same files share a name, and with it their folder.
#include <QString>
#include <QUrl>

class QEvent;
class QObject;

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

// How Qt's file dialogs look: they are widgets, laid out for a desktop's font, and the program's
// font (made for its pages) would leave their lists cramped and the folder's path cut in its
// middle. Each dialog gets a desktop-sized font and room for a whole path as it is shown.
class cFileDialogLook
{
public:
    static constexpr int FONT_POINTS = 10;
    static constexpr int WIDTH = 900;
    static constexpr int HEIGHT = 560;

    // Takes a look at every event of the application (its event filter): a file dialog being
    // shown is fitted. Never consumes the event.
    static void Watch(QObject* object, QEvent* event);
};
