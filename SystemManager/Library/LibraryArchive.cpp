/*
 * Packs library entry files into one compressed archive and unpacks such an archive for import,
 * each time through a private temporary folder. An export copies the entry files into a tree of
 * type folders, archives that tree and then writes the result to the target in one piece. An
 * import object has to be unpacked before its members can be listed, and it keeps the unpacked
 * files until it is destroyed or unpacks again. Both directions use the same root and type folder
 * names, so what an export lays out is what an import looks for.
 */
#include "SystemManager/Library/LibraryArchive.h"

#include "Common/ArchiveManager.h"
#include "SystemManager/Library/LibraryEntry.h"
#include "SystemManager/Library/LibraryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace
{
// Taken when needed: the temporary folder may be set after start-up.
QString Template() { return QDir::tempPath() + QStringLiteral("/zrx-library-XXXXXX"); }
}

bool nLibraryArchive::WriteWhole(QString const& path, QByteArray const& bytes, QString& error)
{
    // QSaveFile collects the bytes in a temporary file and only commit() puts that in place of
    // path. Each earlier return drops it, so a file already at path survives a failed write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("Unable to write %1 (%2)").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

bool nLibraryArchive::Export(QList<sMember> const& members, QString const& target, QString& error)
{
    QTemporaryDir work(Template());
    if (!work.isValid()) {
        error = QStringLiteral("Unable to create temporary path");
        return false;
    }
    QString const root = work.path() + '/' + QLatin1String(ROOT_FOLDER);
    if (!QDir().mkpath(root)) {
        error = QStringLiteral("Unable to create temporary path");
        return false;
    }
    for (sMember const& member : members) {
        QString const folder = root + '/' + nLibraryEntryType::FolderName(member.entryType);
        // QFile::copy does not overwrite, so two members with the same type and name make the
        // export fail instead of one silently replacing the other.
        if (!QDir().mkpath(folder) ||
            !QFile::copy(member.sourcePath, folder + '/' + member.name + QLatin1String(nLibraryFile::EXTENSION))) {
            error = QStringLiteral("Unable to read library entry '%1'").arg(member.name);
            return false;
        }
    }
    QString const requested = work.path() + QStringLiteral("/libsarchived.tar");
    if (!cArchiveManager::ArchiveDirectory(root, requested, cArchiveManager::GZIP_COMPRESSION, nullptr)) {
        error = QStringLiteral("Unable to create the archive");
        return false;
    }
    QFile archive(cArchiveManager::ArchiveFileName(requested, cArchiveManager::GZIP_COMPRESSION));
    if (!archive.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Unable to create the archive");
        return false;
    }
    // The archive is read while the work folder still exists: work is destroyed, with the folder,
    // only after this call has returned.
    return WriteWhole(target, archive.readAll(), error);
}

bool cLibraryArchiveImport::Unpack(QString const& archivePath, QString& error)
{
    mFolder.reset(new QTemporaryDir(Template()));
    if (!mFolder->isValid()) {
        mFolder.reset();
        error = QStringLiteral("Unable to create temporary path");
        return false;
    }
    if (!QFileInfo(archivePath).isFile()) {
        mFolder.reset();
        error = QStringLiteral("Unable to read %1").arg(QDir::toNativeSeparators(archivePath));
        return false;
    }
    cArchiveManager::sExtractLimits limits;
    limits.maxTotalBytes = nLibraryArchive::MAX_ARCHIVE_BYTES;
    limits.maxEntryBytes = nLibraryArchive::MAX_MEMBER_BYTES;
    limits.maxEntries = nLibraryArchive::MAX_MEMBERS;
    // Success leaves mFolder set; the other results fall through to the reset below, which removes
    // whatever was already unpacked. A set mFolder thus means a complete unpack, which Members()
    // and Folder() rely on.
    switch (cArchiveManager::Extract(archivePath, mFolder->path(), limits)) {
    case cArchiveManager::EXTRACT_OK:
        return true;
    case cArchiveManager::EXTRACT_TOO_LARGE:
        // With the present limits the text reads 64 MB, 10000 members and 16.7 MB a member
        // (16712193 bytes divided by a million).
        error = QStringLiteral("The archive is larger than a library archive may be (at most %1 MB unpacked, "
                               "%2 members, %3 MB a member)")
                    .arg(nLibraryArchive::MAX_ARCHIVE_BYTES >> 20)
                    .arg(nLibraryArchive::MAX_MEMBERS)
                    .arg(nLibraryArchive::MAX_MEMBER_BYTES / 1000000.0, 0, 'f', 1);
        break;
    case cArchiveManager::EXTRACT_FAILED:
        error = QStringLiteral("The archive is damaged or holds unsafe paths");
        break;
    }
    mFolder.reset();
    return false;
}

QList<nLibraryArchive::sMember> cLibraryArchiveImport::Members() const
{
    QList<nLibraryArchive::sMember> members;
    if (!mFolder)
        return members;
    QString const root = mFolder->path() + '/' + QLatin1String(nLibraryArchive::ROOT_FOLDER);
    // isDir() follows links, so a link to a folder passes it; the separate isSymLink() test keeps
    // the listing from leaving the unpacked folder.
    QFileInfo const rootInfo(root);
    if (!rootInfo.isDir() || rootInfo.isSymLink())
        return members;
    QString const extension = QLatin1String(nLibraryFile::EXTENSION);
    // Only the known type folders are visited, so other content of the archive is ignored. Going
    // by type and then by file name also fixes the order of the result.
    for (int type = 0; type < nLibraryEntryType::NUMBER_OF_LIBRARY_ENTRY_TYPES; ++type) {
        QString const folder = root + '/' + nLibraryEntryType::FolderName(type);
        QFileInfo const folderInfo(folder);
        if (!folderInfo.isDir() || folderInfo.isSymLink())
            continue;
        QFileInfoList const files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (QFileInfo const& file : files) {
            // Only plain files are taken: a link, even one that stays inside, is left behind.
            if (file.isSymLink() || !file.isFile() || !file.fileName().endsWith(extension))
                continue;
            nLibraryArchive::sMember member;
            member.entryType = type;
            // Only the last extension is taken off: "Bass.lbf" gives "Bass", and "a.lbf.lbf" gives
            // "a.lbf".
            member.name = file.fileName().chopped(extension.size());
            member.sourcePath = file.filePath();
            members.append(member);
        }
    }
    return members;
}

QString cLibraryArchiveImport::Folder() const { return mFolder ? mFolder->path() : QString(); }
