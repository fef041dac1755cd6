#pragma once
// Library archives (".lba"): a gzip'd ustar archive whose members are
// Libraries/<type folder>/<entry name>.lbf. The working folders are private temporary folders
// of their own for each export and import, never fixed names in the shared temporary folder.
// An import unpacks at most what a library can hold: a larger archive (a compressed bomb, or
// one damaged into a huge member) is refused while it is read, and nothing of it is kept.
#include "SystemManager/Library/LibraryFile.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace nLibraryArchive
{
constexpr char const* EXTENSION = ".lba";
constexpr char const* ROOT_FOLDER = "Libraries";

// The largest entry file: the type, version and count bytes, then every object at its longest.
constexpr qint64 MAX_MEMBER_BYTES = 3 + qint64(nLibraryFile::MAX_OBJECTS) * (3 + nLibraryFile::MAX_PAYLOAD);
// A whole archive unpacked (headers included): thousands of ordinary entries.
constexpr qint64 MAX_ARCHIVE_BYTES = qint64(64) << 20;
// Members, folders counted.
constexpr int MAX_MEMBERS = 10000;

struct sMember {
    int entryType = 0;
    QString name;         // the entry name (file name without ".lbf")
    QString sourcePath;   // the entry file to pack (export only)
};

// Packs the entry files into an archive at target (replaced only by a complete one). False
// with the reason in error.
bool Export(QList<sMember> const& members, QString const& target, QString& error);

// Writes bytes to path whole or not at all.
bool WriteWhole(QString const& path, QByteArray const& bytes, QString& error);
} // namespace nLibraryArchive

// An archive unpacked for import: its own private folder, removed with the object.
class cLibraryArchiveImport
{
public:
    // Unpacks the archive. False with the reason in error when the folder cannot be made or
    // the archive cannot be unpacked safely (unreadable, damaged, or holding a member with an
    // absolute path, a ".." or a link leading out); nothing is then kept.
    bool Unpack(QString const& archivePath, QString& error);
    // The entry files that lie directly in one of the type folders: plain files (no links)
    // ending with ".lbf", ordered by entry type.
    QList<nLibraryArchive::sMember> Members() const;
    QString Folder() const;

private:
    std::unique_ptr<QTemporaryDir> mFolder;
};
