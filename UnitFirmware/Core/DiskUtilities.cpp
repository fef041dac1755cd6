#include "UnitFirmware/Core/DiskUtilities.h"

#include "TWNet/Core/Trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

qint64 DetermineFreeDiskSpace(QString path)
{
    QStorageInfo const storage(path);
    if (!storage.isValid())
        return -1;
    return storage.bytesAvailable();
}

void RecursivelyRemoveDirectory(QString path)
{
    QDir dir(path);
    if (!dir.exists())
        return;
    QFileInfoList const entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::AllDirs | QDir::NoDotAndDotDot,
                          QDir::DirsFirst);
    for (QFileInfo const& entry : entries) {
        // A link to a directory is removed as a link: the walk never leaves the tree.
        if (entry.isDir() && !entry.isSymLink()) {
            RecursivelyRemoveDirectory(entry.absoluteFilePath());
        } else if (!QFile::remove(entry.absoluteFilePath())) {
            TRACE_ERR("Unable to remove file: %s", entry.absoluteFilePath().toLocal8Bit().constData());
        }
    }
    if (dir.exists() && !QDir().rmpath(dir.absolutePath()))
        TRACE_ERR("Unable to remove directory: %s", path.toLocal8Bit().constData());
}

void SyncFS() {}
