#include "SystemManager/FileDialogFolders.h"

#include "TWNet/Core/Trace.h"

#include <QDir>
#include <QFileInfo>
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
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A fresh account may not have the folder yet; given a missing folder, Qt's dialog opens
    // in the program's working folder instead.
    if (!documents.isEmpty() && !QDir().mkpath(documents))
        documents.clear();
    return QUrl::fromLocalFile(documents.isEmpty() ? QDir::homePath() : documents);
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
