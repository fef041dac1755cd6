#pragma once
// What the fuzz targets over archives share: their members packed into a ustar archive in
// memory (gzip'd or plain), and the run's private temporary folder, which TMPDIR points at so
// that every work folder the code under test makes lies inside it.
#include "TWNet/Core/Trace.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#include <cstdint>
#include <cstdlib>
#include <vector>

struct sFuzzArchiveMember {
    QByteArray name;   // the whole entry name
    QByteArray content;   // a file's bytes, or a link's target
    unsigned type = AE_IFREG;
    int mode = 0644;
};

inline QByteArray PackFuzzArchive(std::vector<sFuzzArchiveMember> const& members, bool gzip)
{
    size_t bound = 8 * 10240;
    for (sFuzzArchiveMember const& m : members)
        bound += 1024 + static_cast<size_t>(m.name.size()) + static_cast<size_t>(m.content.size());
    std::vector<char> buffer(bound);
    size_t used = 0;
    archive* a = archive_write_new();
    if (gzip)
        archive_write_add_filter_gzip(a);
    archive_write_set_format_ustar(a);
    archive_write_set_bytes_in_last_block(a, 1);
    if (archive_write_open_memory(a, buffer.data(), buffer.size(), &used) != ARCHIVE_OK)
        abort();
    for (sFuzzArchiveMember const& m : members) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m.name.constData());
        archive_entry_set_filetype(e, m.type);
        archive_entry_set_perm(e, static_cast<mode_t>(m.mode));
        archive_entry_set_mtime(e, 1704067200, 0);
        if (m.type == AE_IFLNK)
            archive_entry_set_symlink(e, m.content.constData());
        archive_entry_set_size(e, m.type == AE_IFREG ? m.content.size() : 0);
        if (archive_write_header(a, e) == ARCHIVE_OK && m.type == AE_IFREG && !m.content.isEmpty())
            archive_write_data(a, m.content.constData(), static_cast<size_t>(m.content.size()));
        archive_entry_free(e);
    }
    if (archive_write_close(a) != ARCHIVE_OK)
        abort();
    archive_write_free(a);
    return QByteArray(buffer.data(), static_cast<int>(used));
}

// The run's private folder ("base", removed when the run ends) with the temporary folder "t"
// in it; made on first use, with the reports of the code under test dropped.
struct sFuzzWorkFolders {
    QString base;
    QString tmp;
};
inline sFuzzWorkFolders const& FuzzWorkFolders()
{
    static cNullEventLogger logger;
    static QTemporaryDir base;
    static sFuzzWorkFolders const folders = [] {
        cEventLogger::SetInstance(&logger);
        QString const t = base.path() + "/t";
        QDir().mkpath(t);
        qputenv("TMPDIR", QFile::encodeName(t));
        return sFuzzWorkFolders{base.path(), t};
    }();
    return folders;
}

// The archive a target's input describes, written to the file of that name in the run's
// folder (its path returned): the input's bytes as they stand when raw, else the members that
// members() gives, packed.
template <class tMembers>
QString WriteFuzzArchiveInput(QString const& fileName, uint8_t const* data, size_t size, bool raw, bool gzip,
                              tMembers members)
{
    QByteArray const bytes = raw ? QByteArray(reinterpret_cast<char const*>(data), static_cast<int>(size))
                                 : PackFuzzArchive(members(), gzip);
    QString const path = FuzzWorkFolders().base + '/' + fileName;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        abort();
    f.write(bytes);
    return path;
}
