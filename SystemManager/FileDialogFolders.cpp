#include "SystemManager/FileDialogFolders.h"

#include "TWNet/Core/Trace.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QSettings>
#include <QStandardPaths>

char const* const cFileDialogFolders::SETTINGS_GROUP = "FileDialogFolders";

namespace {
QString Key(QString const& dialog) { return QString::fromLatin1(cFileDialogFolders::SETTINGS_GROUP) + '/' + dialog; }
} // namespace

QUrl cFileDialogFolders::FolderFor(QString const& dialog)
{
    QString const kept = dialog.isEmpty() ? QString() : QSettings().value(Key(dialog)).toString();
    if (!kept.isEmpty() && QFileInfo(kept).isDir())
        return QUrl::fromLocalFile(kept);
    // A fresh account may have no documents folder: the dialog then opens in the home folder
    // (given a missing folder, Qt's dialog would show only the file system's root). The
    // program makes no folder the user did not ask for.
    QString const documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return QUrl::fromLocalFile(QFileInfo(documents).absoluteFilePath());
    return QUrl::fromLocalFile(QDir::homePath());
}

void cFileDialogFolders::Remember(QString const& dialog, QUrl const& chosen)
{
    if (dialog.isEmpty())
        return;
    if (!chosen.isLocalFile()) {
        TRACE_ERR("File dialog \"%s\": %s is not a local path; its folder is not remembered",
                  dialog.toLocal8Bit().constData(), chosen.toString().toLocal8Bit().constData());
        return;
    }
    QFileInfo const info(chosen.toLocalFile());
    QString const folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    QSettings settings;
    settings.setValue(Key(dialog), folder);
    // Written now: the next run reads it even when this one does not end normally.
    settings.sync();
}

namespace {
void Fit(QFileDialog* dialog)
{
    QFont font(QStringLiteral("Arial"), cFileDialogLook::FONT_POINTS);
    font.setCapitalization(QFont::MixedCase);
    if (dialog->font() != font)
        dialog->setFont(font);   // its children take it from the dialog
    // As large as a whole path needs, within the screen; a dialog the user made larger stays so.
    // Centred over the window it belongs to (Qt centres a page's dialog on the screen).
    QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    QRect const room = screen ? screen->availableGeometry() : QRect();
    // The window's frame, around the dialog's own rectangle.
    QRect const frame = dialog->frameGeometry(), inner = dialog->geometry();
    QMargins const margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    QSize want(cFileDialogLook::WIDTH, cFileDialogLook::HEIGHT);
    if (room.isValid())
        want = want.boundedTo(room.marginsRemoved(margins).size());
    QSize const size = dialog->size().expandedTo(want);
    QWindow const* owner = dialog->windowHandle() ? dialog->windowHandle()->transientParent() : nullptr;
    QRect shown(QPoint(0, 0), size);
    shown.moveCenter(owner ? owner->geometry().center() : inner.center());
    if (room.isValid()) {
        QRect const inside = room.marginsRemoved(margins);
        shown.moveLeft(qBound(inside.left(), shown.left(), inside.right() - size.width() + 1));
        shown.moveTop(qBound(inside.top(), shown.top(), inside.bottom() - size.height() + 1));
    }
    if (shown != inner)
        dialog->setGeometry(shown);
}
} // namespace

void cFileDialogLook::Watch(QObject* object, QEvent* event)
{
    if (event->type() != QEvent::Show || !object->isWidgetType())
        return;
    auto* dialog = qobject_cast<QFileDialog*>(object);
    if (!dialog)
        return;
    // Once Qt has placed it: the dialogs of the QML pages are placed after they are shown.
    QPointer<QFileDialog> shown(dialog);
    QTimer::singleShot(0, dialog, [shown] {
        if (shown && shown->isVisible())
            Fit(shown);
    });
}
