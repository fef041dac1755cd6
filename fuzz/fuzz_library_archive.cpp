// fuzz-links: SystemManager
// Library archives (".lba") for import, made of fuzzed members packed as a gzip'd ustar
// archive (or a plain tar, or the bytes as they stand), so that the import gets past the
// unpacking. Whatever it decides, it keeps nothing outside its own private folder, every
// entry it lists is a plain file (never a link) directly in a type folder under "Libraries"
// with a name ending in ".lbf", and its folder is gone once the import is dropped. The
// import's own caps are far past any input; the same counting is held to small ones as well.
//
// Input: a flags byte, then members.
//   flags   bit 0: the rest of the input is the archive's bytes as they stand
//           bit 1: a plain tar rather than a gzip'd one
//           bit 2: the archive is also unpacked within small caps (of the size an input
//                  reaches), which it must keep to, or be refused leaving nothing
//   member  UBYTE kind, UBYTE detail, UWORD length, that many bytes (cut short at the end).
//           Kinds (modulo 4): 0 an entry file "Libraries/<type folder of detail>/<data>.lbf"
//           (detail 13 and above: a folder that is no type's); 1 a folder of that name; 2 a
//           symbolic link of that name to "<data>"; 3 an entry whose whole name is the data up
//           to its first NUL and whose content is the rest, a file, a folder or a link to the
//           content (detail modulo 3).
#include "FuzzArchive.h"

#include "Common/ArchiveManager.h"
#include "SystemManager/Library/LibraryArchive.h"
#include "SystemManager/Library/LibraryEntry.h"
#include "TWNet/Core/Trace.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace {

using sMember = sFuzzArchiveMember;

QByteArray Folder(int detail)
{
    QString const folder = nLibraryEntryType::FolderName(detail);
    return folder.isEmpty() ? QByteArray("Other") : folder.toLatin1();
}

std::vector<sMember> Members(uint8_t const* data, size_t size)
{
    std::vector<sMember> members;
    size_t at = 0;
    while (at + 4 <= size) {
        int const kind = data[at] % 4;
        int const detail = data[at + 1];
        size_t length = (size_t(data[at + 2]) << 8) | data[at + 3];
        at += 4;
        if (length > size - at)
            length = size - at;
        QByteArray const bytes(reinterpret_cast<char const*>(data + at), static_cast<int>(length));
        at += length;
        sMember m;
        QByteArray const base = "Libraries/" + Folder(detail) + "/";
        switch (kind) {
        case 0:
            m.name = base + bytes + ".lbf";
            m.content = bytes;
            break;
        case 1:
            m.name = base + bytes;
            m.type = AE_IFDIR;
            m.mode = 0755;
            break;
        case 2:
            m.name = base + bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
            m.type = AE_IFLNK;
            m.content = bytes.mid(m.name.size() - base.size() + 1);
            if (m.content.isEmpty())
                m.content = "..";
            break;
        default: {
            int const nul = bytes.indexOf('\0');
            m.name = nul < 0 ? bytes : bytes.left(nul);
            m.content = nul < 0 ? QByteArray() : bytes.mid(nul + 1);
            m.type = detail % 3 == 0 ? AE_IFREG : detail % 3 == 1 ? AE_IFDIR : AE_IFLNK;
            m.mode = m.type == AE_IFDIR ? 0755 : 0644;
            if (m.type == AE_IFLNK && m.content.isEmpty())
                m.content = "x";
        }
        }
        if (!m.name.isEmpty())
            members.push_back(m);
    }
    return members;
}

// Everything below the folder, links included, not followed.
QStringList Below(QString const& root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One private folder for the run: the import's own folders are made in "t", and the
    // input lies beside it.
    QString const& tmp = FuzzWorkFolders().tmp;
    if (size < 1)
        return 0;
    uint8_t const flags = data[0];
    QString const input = WriteFuzzArchiveInput(QStringLiteral("input.lba"), data + 1, size - 1, flags & 1,
                                                !(flags & 2), [&] { return Members(data + 1, size - 1); });
    {
        cLibraryArchiveImport import;
        QString error;
        bool const unpacked = import.Unpack(input, error);
        if (unpacked != error.isEmpty())
            abort();   // a success gives no reason, a refusal always one
        QString const folder = import.Folder();
        if (unpacked != !folder.isEmpty() || (!folder.isEmpty() && !folder.startsWith(tmp + '/')))
            abort();
        for (nLibraryArchive::sMember const& member : import.Members()) {
            QFileInfo const file(member.sourcePath);
            QString const expected = folder + "/Libraries/" + nLibraryEntryType::FolderName(member.entryType) + "/" +
                                     member.name + ".lbf";
            if (file.isSymLink() || !file.isFile() || member.sourcePath != expected ||
                !nLibraryEntryType::IsValid(member.entryType))
                abort();
        }
        // Nothing beside the input and the working folders.
        if (QDir(FuzzWorkFolders().base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System) !=
            QStringList({"input.lba", "t"}))
            abort();
        for (QString const& path : Below(tmp))
            if (!folder.isEmpty() && !path.startsWith(folder))
                abort();
    }
    if (!Below(tmp).isEmpty())
        abort();

    if (flags & 4) {
        cArchiveManager::sExtractLimits limits;
        limits.maxTotalBytes = 4096;
        limits.maxEntryBytes = 1024;
        limits.maxEntries = 8;
        QString const capped = tmp + "/capped";
        cArchiveManager::eExtractResult const result = cArchiveManager::Extract(input, capped, limits);
        if (result != cArchiveManager::EXTRACT_OK) {
            if (QFileInfo::exists(capped) || QFileInfo(capped).isSymLink())
                abort();   // a refused extraction keeps nothing
            return 0;
        }
        // Each file once, however many links name it.
        std::set<std::pair<dev_t, ino_t>> seen;
        qint64 total = 0;
        for (QString const& path : Below(capped)) {
            struct stat st {};
            if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            if (st.st_size > limits.maxEntryBytes)
                abort();
            if (seen.insert({st.st_dev, st.st_ino}).second)
                total += st.st_size;
        }
        if (total > limits.maxTotalBytes)
            abort();
        QDir(capped).removeRecursively();
    }
    return 0;
}
