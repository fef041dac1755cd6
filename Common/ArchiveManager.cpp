#include "ArchiveManager.h"

#include "TWNet/Core/Trace.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <locale.h>
#include <unistd.h>
#include <vector>

namespace {

// Extraction changes the process's working folder: one at a time.
QMutex gExtractMutex;

QByteArray Local(QString const& text) { return QFile::encodeName(text); }

// Entry names are UTF-8 in every archive this program writes and reads, whatever the
// process locale: show files and exported logs carry user-chosen names and move between
// machines. libarchive converts names through the calling thread's character locale, so
// each operation runs with a UTF-8 one on its own thread; without it (a C library that
// has none) names still go in and come out as raw UTF-8 bytes.
class cUtf8NamesScope
{
public:
    cUtf8NamesScope()
    {
        static locale_t const utf8 = [] {
            for (char const* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
                if (locale_t l = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr)))
                    return l;
            return static_cast<locale_t>(nullptr);
        }();
        if (utf8)
            mPrevious = uselocale(utf8);
    }
    ~cUtf8NamesScope()
    {
        if (mPrevious)
            uselocale(mPrevious);
    }
    cUtf8NamesScope(cUtf8NamesScope const&) = delete;
    cUtf8NamesScope& operator=(cUtf8NamesScope const&) = delete;

private:
    locale_t mPrevious = static_cast<locale_t>(nullptr);
};

// An entry's name as text: its UTF-8 form, or its bytes taken as UTF-8 where the library
// could not convert them.
QString EntryName(archive_entry* e)
{
    if (char const* utf8 = archive_entry_pathname_utf8(e))
        return QString::fromUtf8(utf8);
    char const* raw = archive_entry_pathname(e);
    return raw ? QString::fromUtf8(raw) : QString();
}

// Entry names and library texts as they may appear in the log: control characters of a
// hostile archive are not passed on.
QByteArray Printable(char const* text)
{
    QByteArray bytes(text ? text : "");
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return bytes;
}

char const* ErrorText(archive* a)
{
    char const* text = archive_error_string(a);
    return text ? text : "unknown error";
}

// ---- Writing -------------------------------------------------------------------------

la_ssize_t WriteToSaveFile(archive* a, void* data, void const* buffer, size_t length)
{
    auto* file = static_cast<QSaveFile*>(data);
    qint64 const written = file->write(static_cast<char const*>(buffer), static_cast<qint64>(length));
    if (written != static_cast<qint64>(length)) {
        archive_set_error(a, EIO, "%s", qPrintable(file->errorString()));
        return -1;
    }
    return static_cast<la_ssize_t>(written);
}

int CloseSaveFile(archive*, void*) { return ARCHIVE_OK; }

// A writer for the compression type that uses only compression linked into the library,
// never an external program; null (reported) when that is not possible.
archive* NewWriter(cArchiveManager::eCompressionType type)
{
    archive* a = archive_write_new();
    int r = ARCHIVE_OK;
    if (type == cArchiveManager::GZIP_COMPRESSION)
        r = archive_write_add_filter_gzip(a);
    else if (type == cArchiveManager::BZIP2_COMPRESSION)
        r = archive_write_add_filter_bzip2(a);
    if (r != ARCHIVE_OK) {
        TRACE_ERR("Compression %d is not available: %s", static_cast<int>(type), ErrorText(a));
        archive_write_free(a);
        return nullptr;
    }
    if (archive_write_set_format_ustar(a) != ARCHIVE_OK) {
        TRACE_ERR("Could not set the archive format: %s", ErrorText(a));
        archive_write_free(a);
        return nullptr;
    }
    // Like a writer opened on a file name: the last block is not padded.
    archive_write_set_bytes_in_last_block(a, 1);
    return a;
}

void SetTime(archive_entry* e, void (*set)(archive_entry*, time_t, long), QDateTime const& when)
{
    if (when.isValid())
        set(e, static_cast<time_t>(when.toSecsSinceEpoch()), 0);
}

QByteArray SymLinkTarget(QString const& path)
{
    QByteArray const local = Local(path);
    std::vector<char> buffer(4096);
    ssize_t const n = ::readlink(local.constData(), buffer.data(), buffer.size() - 1);
    return n > 0 ? QByteArray(buffer.data(), static_cast<int>(n)) : QByteArray();
}

// Writes one entry; false when anything of it could not be written.
bool WriteEntry(archive* a, QString const& input, QString const& name, qint64& bytesDone, qint64 totalBytes,
                cArchiveProgressListener* listener)
{
    bool ok = true;
    QByteArray const entryName = name.toUtf8();
    if (name.size() > cArchiveManager::MAX_ENTRY_NAME_LENGTH) {
        TRACE_ERR("Path too long '%s'", entryName.constData());
        ok = false;
    }
    QFileInfo const info(input);
    int const type = cArchiveManager::GetFileType(input);
    qint64 const size = (type == cArchiveManager::REGULAR_FILE_TYPE) ? info.size() : 0;

    archive_entry* e = archive_entry_new();
    archive_entry_copy_pathname(e, entryName.constData());
    archive_entry_set_size(e, size);
    archive_entry_copy_uname(e, info.owner().toUtf8().constData());
    archive_entry_copy_gname(e, info.group().toUtf8().constData());
    SetTime(e, archive_entry_set_atime, info.lastRead());
    // Creation time: the birth time where the file system keeps one.
    QDateTime const created = info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
    SetTime(e, archive_entry_set_birthtime, created);
    SetTime(e, archive_entry_set_ctime, created);
    SetTime(e, archive_entry_set_mtime, info.lastModified());
    archive_entry_set_filetype(e, static_cast<unsigned int>(type));
    archive_entry_set_perm(e, static_cast<mode_t>(cArchiveManager::GetFilePermissions(input)));
    if (type == cArchiveManager::SYMBOLIC_LINK_TYPE)
        archive_entry_copy_symlink(e, SymLinkTarget(input).constData());

    int const r = archive_write_header(a, e);
    if (r != ARCHIVE_OK) {
        TRACE_ERR("Error %d writing archive header %s", r, ErrorText(a));
        ok = false;
    }
    if (r >= ARCHIVE_WARN && type == cArchiveManager::REGULAR_FILE_TYPE) {
        QFile file(input);
        if (!file.open(QIODevice::ReadOnly)) {
            TRACE_ERR("Could not open file %s", Local(input).constData());
            ok = false;
        } else {
            // Read, not mapped: a file that shrinks while it is packed cannot fault the
            // program, it is only reported.
            char buffer[cArchiveManager::CHUNK_SIZE];
            for (qint64 offset = 0; offset < size;) {
                qint64 const chunk = qMin<qint64>(cArchiveManager::CHUNK_SIZE, size - offset);
                qint64 const got = file.read(buffer, chunk);
                if (got != chunk) {
                    TRACE_ERR("Could not read file %s", Local(input).constData());
                    ok = false;
                    break;
                }
                la_ssize_t const put = archive_write_data(a, buffer, static_cast<size_t>(chunk));
                if (put != chunk) {
                    TRACE_ERR("Error %d writing archive data %s", static_cast<int>(put), ErrorText(a));
                    ok = false;
                    break;
                }
                offset += chunk;
                bytesDone += chunk;
                if (listener)
                    listener->ArchiveProgress(bytesDone, totalBytes);
            }
        }
    }
    archive_entry_free(e);
    return ok;
}

// Writes the archive to a temporary file beside the archive path and puts it in place only
// when every entry was written.
bool WriteArchive(QStringList const& inputs, qint64 totalBytes, QStringList const& names, QString const& archivePath,
                  cArchiveManager::eCompressionType type, cArchiveProgressListener* listener)
{
    cUtf8NamesScope utf8Names;
    archive* a = NewWriter(type);
    if (!a)
        return false;
    QSaveFile file(archivePath);
    if (!file.open(QIODevice::WriteOnly) ||
        archive_write_open2(a, &file, nullptr, WriteToSaveFile, CloseSaveFile, nullptr) != ARCHIVE_OK) {
        TRACE_ERR("Could not open archive file %s", Local(archivePath).constData());
        archive_write_free(a);
        file.cancelWriting();
        return false;
    }
    if (listener)
        listener->ArchiveProgress(0, totalBytes);
    bool ok = true;
    qint64 bytesDone = 0;
    for (int i = 0; i < inputs.size(); ++i)
        ok = WriteEntry(a, inputs.at(i), names.at(i), bytesDone, totalBytes, listener) && ok;
    if (archive_write_close(a) != ARCHIVE_OK) {
        TRACE_ERR("Could not complete archive %s: %s", Local(archivePath).constData(), ErrorText(a));
        ok = false;
    }
    archive_write_free(a);
    if (ok && !file.commit()) {
        TRACE_ERR("Could not write archive file %s: %s", Local(archivePath).constData(),
                  qPrintable(file.errorString()));
        ok = false;
    }
    if (!ok) {
        file.cancelWriting();
        TRACE_ERR("Archive %s not written", Local(archivePath).constData());
    }
    if (listener)
        listener->ArchiveFinished();
    return ok;
}

// ---- Reading -------------------------------------------------------------------------

using tSupport = int (*)(archive*);

// Decompression that the library does itself; one that would need an external program is
// left out.
std::vector<tSupport> const& NativeFilters()
{
    static std::vector<tSupport> const filters = [] {
        tSupport const candidates[] = {
            archive_read_support_filter_gzip,  archive_read_support_filter_bzip2, archive_read_support_filter_xz,
            archive_read_support_filter_lzma,  archive_read_support_filter_lzip,  archive_read_support_filter_compress,
            archive_read_support_filter_zstd,  archive_read_support_filter_lz4,
        };
        std::vector<tSupport> native;
        for (tSupport f : candidates) {
            archive* probe = archive_read_new();
            if (f(probe) == ARCHIVE_OK)
                native.push_back(f);
            archive_read_free(probe);
        }
        return native;
    }();
    return filters;
}

// Every archive format the library reads, except mtree, whose "entries" would take their
// data from files of this computer, and raw/empty, which would accept any file.
archive* NewReader()
{
    archive* a = archive_read_new();
    for (tSupport f : NativeFilters())
        f(a);
    tSupport const formats[] = {
        archive_read_support_format_tar,  archive_read_support_format_cpio,  archive_read_support_format_zip,
        archive_read_support_format_7zip, archive_read_support_format_ar,    archive_read_support_format_cab,
        archive_read_support_format_iso9660, archive_read_support_format_lha, archive_read_support_format_rar,
        archive_read_support_format_rar5, archive_read_support_format_warc,  archive_read_support_format_xar,
    };
    for (tSupport f : formats)
        f(a);
    return a;
}

bool IsAbsoluteOrClimbs(QByteArray const& path)
{
    if (path.startsWith('/'))
        return true;
    for (QByteArray const& part : path.split('/'))
        if (part == "..")
            return true;
    return false;
}

// Why an entry may not be extracted, or empty when it may.
QByteArray Refusal(archive_entry* e)
{
    QByteArray const name(archive_entry_pathname(e) ? archive_entry_pathname(e) : "");
    if (name.isEmpty())
        return "no name";
    if (IsAbsoluteOrClimbs(name))
        return "absolute path or '..'";
    // A name this program's file functions cannot spell (bytes that are not text in the
    // file-name encoding) would be written but could never be listed or removed again: the
    // folder it lands in could not be taken back or cleared.
    if (QFile::encodeName(QFile::decodeName(name)) != name)
        return "name not readable as text";
    if (char const* hardlink = archive_entry_hardlink(e)) {
        if (IsAbsoluteOrClimbs(hardlink))
            return "hard link to an absolute path or through '..'";
        return QByteArray();
    }
    switch (archive_entry_filetype(e)) {
    case AE_IFREG:
    case AE_IFDIR:
        return QByteArray();
    case AE_IFLNK: {
        QByteArray const target(archive_entry_symlink(e) ? archive_entry_symlink(e) : "");
        if (target.isEmpty())
            return "symbolic link without target";
        if (IsAbsoluteOrClimbs(target))
            return "symbolic link leading out of the folder";
        return QByteArray();
    }
    default:
        return "not a file, folder or link";
    }
}

bool ExistsHere(QString const& path)
{
    QFileInfo const info(path);
    return info.exists() || info.isSymLink();
}

// Removes a folder and what it holds, without following links out of it; folders that a
// damaged archive left unwritable are made writable first.
void RemoveTree(QString const& path)
{
    QDirIterator it(path, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(path).removeRecursively();
}

// Restores the working folder on every way out of an extraction.
class cWorkingDirectoryGuard
{
public:
    explicit cWorkingDirectoryGuard(QString previous) : mPrevious(std::move(previous)) {}
    ~cWorkingDirectoryGuard() { QDir::setCurrent(mPrevious); }
    cWorkingDirectoryGuard(cWorkingDirectoryGuard const&) = delete;
    cWorkingDirectoryGuard& operator=(cWorkingDirectoryGuard const&) = delete;

private:
    QString mPrevious;
};

constexpr int EXTRACT_FLAGS = ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_ACL |
                              ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                              ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS;

// Counts what an extraction unpacks against its limits.
class cExtractBudget
{
public:
    cExtractBudget(archive* in, cArchiveManager::sExtractLimits const& limits) : mIn(in), mLimits(limits) {}

    // A new entry: false when one more is too many, or when it says it is larger than one
    // may be (its data is then never read).
    bool StartEntry(archive_entry* e, QByteArray const& name)
    {
        mEntryBytes = 0;
        if (++mEntries > mLimits.maxEntries) {
            TRACE_ERR("Archive holds more than %d entries; refused at '%s'", mLimits.maxEntries, name.constData());
            return false;
        }
        if (archive_entry_size_is_set(e) && archive_entry_size(e) > mLimits.maxEntryBytes) {
            TRACE_ERR("Archive entry '%s' is larger than %lld bytes; refused", name.constData(),
                      static_cast<long long>(mLimits.maxEntryBytes));
            return false;
        }
        return Stream(name);
    }
    // A block of the entry's data about to be written at offset.
    bool Block(la_int64_t offset, size_t size, QByteArray const& name)
    {
        qint64 const end = static_cast<qint64>(offset) + static_cast<qint64>(size);
        if (offset < 0 || end > mLimits.maxEntryBytes) {
            TRACE_ERR("Archive entry '%s' unpacks to more than %lld bytes; refused", name.constData(),
                      static_cast<long long>(mLimits.maxEntryBytes));
            return false;
        }
        if (end > mEntryBytes) {
            mDataBytes += end - mEntryBytes;
            mEntryBytes = end;
        }
        if (mDataBytes > mLimits.maxTotalBytes) {
            TRACE_ERR("Archive unpacks to more than %lld bytes; refused at '%s'",
                      static_cast<long long>(mLimits.maxTotalBytes), name.constData());
            return false;
        }
        return Stream(name);
    }

private:
    // The unpacked stream so far: headers, padding and data that no entry writes count too.
    bool Stream(QByteArray const& name)
    {
        if (archive_filter_bytes(mIn, 0) > mLimits.maxTotalBytes) {
            TRACE_ERR("Archive unpacks to more than %lld bytes; refused at '%s'",
                      static_cast<long long>(mLimits.maxTotalBytes), name.constData());
            return false;
        }
        return true;
    }

    archive* mIn;
    cArchiveManager::sExtractLimits const& mLimits;
    int mEntries = 0;
    qint64 mEntryBytes = 0;
    qint64 mDataBytes = 0;
};

// Unpacks into the working folder; records every path it creates (relative, in order).
cArchiveManager::eExtractResult ExtractHere(archive* in, QStringList& created,
                                            cArchiveManager::sExtractLimits const& limits)
{
    archive* out = archive_write_disk_new();
    archive_write_disk_set_options(out, EXTRACT_FLAGS);
    cExtractBudget budget(in, limits);
    cArchiveManager::eExtractResult result = cArchiveManager::EXTRACT_OK;
    auto const fail = [&result](cArchiveManager::eExtractResult why) {
        if (result == cArchiveManager::EXTRACT_OK)
            result = why;
    };
    for (;;) {
        archive_entry* e = nullptr;
        int r = archive_read_next_header(in, &e);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK) {
            TRACE_ERR("Error reading header: %s", Printable(ErrorText(in)).constData());
            if (r < ARCHIVE_WARN) {
                fail(cArchiveManager::EXTRACT_FAILED);
                break;
            }
        }
        QByteArray const name = Printable(archive_entry_pathname(e));
        QByteArray const refusal = Refusal(e);
        if (!refusal.isEmpty()) {
            TRACE_ERR("Refused archive entry '%s': %s", name.constData(), refusal.constData());
            fail(cArchiveManager::EXTRACT_FAILED);
            break;
        }
        if (!budget.StartEntry(e, name)) {
            fail(cArchiveManager::EXTRACT_TOO_LARGE);
            break;
        }
        // Note what this entry adds, its missing parent folders included.
        QString const path = QDir::cleanPath(EntryName(e));
        QStringList const parts = path.split('/', Qt::SkipEmptyParts);
        QString partial;
        for (QString const& part : parts) {
            partial = partial.isEmpty() ? part : partial + '/' + part;
            if (!ExistsHere(partial))
                created << partial;
        }
        // Files belong to the user who unpacks them: no owner is restored, and set-user and
        // set-group bits are never restored.
        archive_entry_set_perm(e, archive_entry_perm(e) & 01777);
        r = archive_write_header(out, e);
        if (r < ARCHIVE_WARN) {
            TRACE_ERR("Refused archive entry '%s': %s", name.constData(), Printable(ErrorText(out)).constData());
            fail(cArchiveManager::EXTRACT_FAILED);
            break;
        }
        if (r != ARCHIVE_OK)
            TRACE_ERR("Warning extracting '%s': %s", name.constData(), Printable(ErrorText(out)).constData());
        // Data is read whatever size the entry declares: formats that declare none (or a
        // wrong one) are counted as they come.
        for (;;) {
            void const* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            r = archive_read_data_block(in, &block, &size, &offset);
            if (r == ARCHIVE_EOF)
                break;
            if (r != ARCHIVE_OK) {
                TRACE_ERR("Error reading '%s': %s", name.constData(), Printable(ErrorText(in)).constData());
                if (r < ARCHIVE_WARN) {
                    fail(cArchiveManager::EXTRACT_FAILED);
                    break;
                }
            }
            if (!budget.Block(offset, size, name)) {
                fail(cArchiveManager::EXTRACT_TOO_LARGE);
                break;
            }
            if (size > 0 && archive_write_data_block(out, block, size, offset) < ARCHIVE_OK) {
                TRACE_ERR("Error writing '%s': %s", name.constData(), Printable(ErrorText(out)).constData());
                fail(cArchiveManager::EXTRACT_FAILED);
                break;
            }
        }
        if (result != cArchiveManager::EXTRACT_OK)
            break;
        r = archive_write_finish_entry(out);
        if (r < ARCHIVE_WARN) {
            TRACE_ERR("Error writing '%s': %s", name.constData(), Printable(ErrorText(out)).constData());
            fail(cArchiveManager::EXTRACT_FAILED);
            break;
        }
    }
    if (archive_write_close(out) < ARCHIVE_WARN) {
        TRACE_ERR("Error completing extraction: %s", Printable(ErrorText(out)).constData());
        fail(cArchiveManager::EXTRACT_FAILED);
    }
    archive_write_free(out);
    if (result != cArchiveManager::EXTRACT_OK)
        TRACE_ERR("Fatal error");
    return result;
}

} // namespace

// ---- Public operations ----------------------------------------------------------------

QString cArchiveManager::GetCompleteSuffix(eCompressionType type)
{
    switch (type) {
    case NO_COMPRESSION: return QStringLiteral("tar");
    case BZIP2_COMPRESSION: return QStringLiteral("tar") + "." + "bz2";
    case GZIP_COMPRESSION: return QStringLiteral("tar") + "." + "gz";
    }
    return QString();
}

QString cArchiveManager::ArchiveFileName(QString const& requestedPath, eCompressionType type)
{
    QString path = requestedPath;
    QString const wanted = GetCompleteSuffix(type);
    QString const present = QFileInfo(requestedPath).completeSuffix();
    if (!wanted.isEmpty() && present != wanted) {
        path.chop(present.size());
        if (!path.endsWith('.'))
            path += '.';
        path += wanted;
    }
    path.replace('\\', '/');
    return path;
}

int cArchiveManager::GetFileType(QString const& path)
{
    QFileInfo const info(path);
    if (info.isFile())
        return REGULAR_FILE_TYPE;
    if (info.isSymLink())
        return SYMBOLIC_LINK_TYPE;
    if (info.isDir())
        return DIRECTORY_TYPE;
    return REGULAR_FILE_TYPE;
}

int cArchiveManager::GetFilePermissions(QString const& path)
{
    QFile::Permissions const p = QFile::permissions(path);
    int bits = 0;
    bits |= p.testFlag(QFile::ReadUser) ? 0400 : 0;
    bits |= p.testFlag(QFile::WriteUser) ? 0200 : 0;
    bits |= p.testFlag(QFile::ExeUser) ? 0100 : 0;
    bits |= p.testFlag(QFile::ReadGroup) ? 040 : 0;
    bits |= p.testFlag(QFile::WriteGroup) ? 020 : 0;
    bits |= p.testFlag(QFile::ExeGroup) ? 010 : 0;
    bits |= p.testFlag(QFile::ReadOther) ? 04 : 0;
    bits |= p.testFlag(QFile::WriteOther) ? 02 : 0;
    bits |= p.testFlag(QFile::ExeOther) ? 01 : 0;
    return bits;
}

QStringList cArchiveManager::GetRecursiveFilePathList(QString const& folder, qint64& totalBytes)
{
    totalBytes = 0;
    QStringList list;
    // No hidden entries, no system entries (devices, pipes, sockets, broken links); links
    // to folders are listed but not followed.
    QDirIterator it(QDir(folder).absolutePath(), QDir::AllEntries | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString const path = it.next();
        list << path;
        QFileInfo const info = it.fileInfo();
        if (info.isFile())
            totalBytes += info.size();
    }
    return list;
}

QStringList cArchiveManager::GetArchiveFilePathList(QStringList const& paths, QString const& baseFolder)
{
    QString base = baseFolder;
    if (!base.endsWith('/'))
        base += '/';
    QStringList names;
    names.reserve(paths.size());
    // Only the leading base is taken off: a name that repeats the base further on keeps it.
    for (QString const& path : paths)
        names << (path.startsWith(base) ? path.mid(base.size()) : path);
    return names;
}

bool cArchiveManager::ArchiveDirectory(QString const& folder, QString const& archiveFilePath, eCompressionType type,
                                       cArchiveProgressListener* listener)
{
    QString const absolute = QDir(folder).absolutePath();
    if (!QFileInfo(absolute).isDir()) {
        TRACE_ERR("Input directory %s does not exist", Local(absolute).constData());
        return false;
    }
    qint64 total = 0;
    QStringList const contents = GetRecursiveFilePathList(absolute, total);
    QStringList const names = GetArchiveFilePathList(contents, QFileInfo(absolute).absolutePath());
    QString const destination = QFileInfo(archiveFilePath).absolutePath();
    if (!QFileInfo(destination).isDir() && !QDir().mkpath(destination)) {
        TRACE_ERR("Archive destination doesn't exist. Failed to created it");
        return false;
    }
    return Archive(contents, total, names, ArchiveFileName(archiveFilePath, type), type, listener);
}

bool cArchiveManager::Archive(QStringList const& inputFilePaths, qint64 totalBytes,
                              QStringList const& archiveFilePaths, QString const& archiveFilePath,
                              eCompressionType type, cArchiveProgressListener* listener)
{
    if (inputFilePaths.size() != archiveFilePaths.size()) {
        TRACE_ERR("InputFilePathList count %d does not match ArchiveFilePathList count %d", inputFilePaths.size(),
                  archiveFilePaths.size());
        return false;
    }
    return WriteArchive(inputFilePaths, totalBytes, archiveFilePaths, archiveFilePath, type, listener);
}

void cArchiveManager::ArchiveFile(QString const& filePath, eCompressionType type)
{
    QFileInfo const info(filePath);
    WriteArchive({filePath}, info.size(), {info.fileName()}, ArchiveFileName(filePath, type), type, nullptr);
}

bool cArchiveManager::Extract(QString const& archiveFilePath, QString const& destination)
{
    return Extract(archiveFilePath, destination, sExtractLimits()) == EXTRACT_OK;
}

cArchiveManager::eExtractResult cArchiveManager::Extract(QString const& archiveFilePath, QString const& destination,
                                                         sExtractLimits const& limits)
{
    QMutexLocker lock(&gExtractMutex);
    cUtf8NamesScope utf8Names;
    // Both paths are fixed before the working folder changes.
    QString const archivePath = QFileInfo(archiveFilePath).absoluteFilePath();
    QString const target = QDir(destination).absolutePath();
    bool const madeTarget = !ExistsHere(target);
    if (!QDir().mkpath(target)) {
        TRACE_ERR("Could not make output directory %s", Local(target).constData());
        return EXTRACT_FAILED;
    }
    QStringList created;
    eExtractResult result = EXTRACT_FAILED;
    {
        cWorkingDirectoryGuard guard(QDir::currentPath());
        if (!QDir::setCurrent(target)) {
            TRACE_ERR("Could not set working directory to %s", Local(target).constData());
        } else {
            archive* in = NewReader();
            if (archive_read_open_filename(in, Local(archivePath).constData(), READ_BLOCK_SIZE) != ARCHIVE_OK) {
                TRACE_ERR("Could not open tar file %s", Local(archivePath).constData());
                TRACE_ERR("%s", Printable(ErrorText(in)).constData());
            } else {
                result = ExtractHere(in, created, limits);
            }
            archive_read_free(in);
            if (result != EXTRACT_OK) {
                // Take back what this extraction wrote, and nothing else: a path is removed
                // only while its folder still lies inside the target.
                QString const inside = QDir(target).canonicalPath() + '/';
                for (int i = created.size() - 1; i >= 0; --i) {
                    QFileInfo const info(created.at(i));
                    QString const folder = QFileInfo(info.absolutePath()).canonicalFilePath() + '/';
                    if (!folder.startsWith(inside) || !ExistsHere(created.at(i)))
                        continue;
                    if (info.isDir() && !info.isSymLink())
                        RemoveTree(info.absoluteFilePath());
                    else
                        QFile::remove(info.absoluteFilePath());
                }
            }
        }
    }
    if (result != EXTRACT_OK && madeTarget)
        RemoveTree(target);
    if (result != EXTRACT_OK)
        TRACE_ERR("Archive %s not extracted; nothing of it was kept", Local(archivePath).constData());
    return result;
}

QStringList cArchiveManager::GetFileList(QString const& archiveFilePath)
{
    QStringList list;
    cUtf8NamesScope utf8Names;
    archive* in = NewReader();
    if (archive_read_open_filename(in, Local(archiveFilePath).constData(), READ_BLOCK_SIZE) != ARCHIVE_OK) {
        TRACE_ERR("Could not open tar file %s", Local(archiveFilePath).constData());
        archive_read_free(in);
        return list;
    }
    for (;;) {
        archive_entry* e = nullptr;
        int const r = archive_read_next_header(in, &e);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK) {
            TRACE_ERR("Error reading header: %s", Printable(ErrorText(in)).constData());
            break;
        }
        list << EntryName(e);
        archive_read_data_skip(in);
    }
    if (archive_read_free(in) != ARCHIVE_OK)
        TRACE_ERR("Could not release tar file %s", Local(archiveFilePath).constData());
    return list;
}
