#pragma once
// Tar archives (ustar) of folders and files, without compression or with gzip or bzip2, and
// extraction and listing of archives of the formats libarchive reads natively.
//
// Archives are written whole or not at all: a failure leaves whatever was at the archive
// path before the call. Extraction refuses entries with absolute paths, ".." components,
// paths that lead through a symbolic link, links whose targets are absolute or climb out
// with "..", and entries that are not files, folders or links; a refused entry, a damaged
// or truncated archive stop the extraction, which then removes what it had written. So does an
// archive that unpacks to more than its caller allows (in all, in one entry, or in entries):
// a small compressed file can stand for any amount of data, so the amount is counted while it
// is unpacked (an entry that declares too much is refused at once, but no declared size is
// trusted to be the whole of it).
#include <QString>
#include <QStringList>
#include <QtGlobal>

class cArchiveProgressListener
{
public:
    virtual ~cArchiveProgressListener() = default;
    virtual void ArchiveProgress(qint64 bytesDone, qint64 bytesTotal) = 0;
    virtual void ArchiveFinished() = 0;
};

class cArchiveManager
{
public:
    enum eCompressionType : int {
        NO_COMPRESSION = 0,
        BZIP2_COMPRESSION = 1,
        GZIP_COMPRESSION = 2,
    };

    // Entry type codes.
    static constexpr int REGULAR_FILE_TYPE = 0100000;
    static constexpr int SYMBOLIC_LINK_TYPE = 0120000;
    static constexpr int DIRECTORY_TYPE = 040000;

    static constexpr int CHUNK_SIZE = 8192;
    static constexpr int READ_BLOCK_SIZE = 10240;
    static constexpr int MAX_ENTRY_NAME_LENGTH = 1023;

    // What an extraction unpacks at most unless its caller says otherwise: room for a show
    // with its tracks (a WAV file cannot pass 4 GiB), not for the disk.
    static constexpr qint64 MAX_EXTRACT_TOTAL_BYTES = qint64(16) << 30;
    static constexpr qint64 MAX_EXTRACT_ENTRY_BYTES = qint64(4) << 30;
    static constexpr int MAX_EXTRACT_ENTRIES = 100000;

    struct sExtractLimits {
        // The unpacked stream (headers and data), and the data of the entries summed.
        qint64 maxTotalBytes = MAX_EXTRACT_TOTAL_BYTES;
        // One entry's data, holes of a sparse entry included.
        qint64 maxEntryBytes = MAX_EXTRACT_ENTRY_BYTES;
        int maxEntries = MAX_EXTRACT_ENTRIES;
    };
    // Why an extraction stopped.
    enum eExtractResult : int {
        EXTRACT_OK = 0,
        EXTRACT_FAILED = 1,        // unreadable, damaged, truncated or refused entries
        EXTRACT_TOO_LARGE = 2,     // past one of the limits
    };

    // Packs the folder (its own name leads every entry name) into the archive; the archive
    // name's suffix is made to fit the compression. True when everything was written.
    static bool ArchiveDirectory(QString const& folder, QString const& archiveFilePath, eCompressionType type,
                                 cArchiveProgressListener* listener);
    // Packs the inputs under the given entry names (one name per input).
    static bool Archive(QStringList const& inputFilePaths, qint64 totalBytes, QStringList const& archiveFilePaths,
                        QString const& archiveFilePath, eCompressionType type, cArchiveProgressListener* listener);
    // Packs one file under its own name into an archive beside it (suffix as above).
    static void ArchiveFile(QString const& filePath, eCompressionType type);

    // Unpacks the archive into the destination folder (created when missing). Changes the
    // process's working folder while it runs; extractions are serialised.
    static bool Extract(QString const& archiveFilePath, QString const& destination);
    // The same within the limits; what stopped it in the result.
    static eExtractResult Extract(QString const& archiveFilePath, QString const& destination,
                                  sExtractLimits const& limits);
    static QStringList GetFileList(QString const& archiveFilePath);

    static QString GetCompleteSuffix(eCompressionType type);
    static int GetFileType(QString const& path);
    static int GetFilePermissions(QString const& path);
    static QStringList GetRecursiveFilePathList(QString const& folder, qint64& totalBytes);
    static QStringList GetArchiveFilePathList(QStringList const& paths, QString const& baseFolder);

    // The archive path that ArchiveDirectory and ArchiveFile write for a requested path.
    static QString ArchiveFileName(QString const& requestedPath, eCompressionType type);
};
