// Tar archives: packing and unpacking byte-exact with each compression, archive names,
// hostile and damaged archives.
#include "Common/ArchiveManager.h"
#include "LogCapture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#include <clocale>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace test_archive_manager {

namespace {

using eType = cArchiveManager::eCompressionType;

// Creates missing parent folders first and replaces an existing file. A parent that cannot be made
// shows up as a failed open, and a short write also gives false.
bool WriteFile(QString const& path, QByteArray const& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A missing file reads as an empty array, so a test that expects an empty file has to check its
// existence by other means.
QByteArray ReadFile(QString const& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Repeatable pseudo-random bytes: the same size and seed give the same contents, so a test can
// rebuild the expected data instead of keeping it. The bytes hardly compress, which keeps the
// archives about as large as their input.
QByteArray Pattern(int size, unsigned int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        // The unsigned arithmetic wraps by definition. The byte is taken from bit 16 upwards
        // because the lowest bits of such a generator repeat after a short period.
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// Every entry below a folder (hidden ones too), relative path -> contents ("<dir>" for a
// folder, "-> target" for a link).
QMap<QString, QByteArray> Tree(QString const& root)
{
    // The map is sorted by path, so two trees compare equal whatever order the file system lists
    // them in. A folder that does not exist gives an empty map.
    QMap<QString, QByteArray> tree;
    // Links to folders are listed but not entered, since the iterator is not told to follow them.
    // The System flag brings in broken links, pipes and devices, so a stray one left by an
    // extraction is seen.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString const path = it.next();
        // The link test has to come before the folder test below, because isDir() follows a link
        // and would report its target.
        QFileInfo const info = it.fileInfo();
        QString const rel = QDir(root).relativeFilePath(path);
        if (info.isSymLink())
            tree[rel] = "-> " + QFile::encodeName(info.symLinkTarget());
        else if (info.isDir())
            tree[rel] = "<dir>";
        else
            tree[rel] = ReadFile(path);
    }
    return tree;
}

// One entry for WriteRawArchive. Names and targets are raw bytes rather than QString, so that they
// can hold text that is not valid in any encoding.
struct sEntry
{
    QByteArray name;
    unsigned int type;        // AE_IFREG, AE_IFDIR, AE_IFLNK, AE_IFCHR, AE_IFIFO
    QByteArray data;
    QByteArray symlink;
    QByteArray hardlink;
    // Entries that leave out the last initialiser get this mode; folders in the tests usually pass
    // 0755 so that files can be created inside them.
    int perm = 0644;
};

// An archive written directly with libarchive, so that it may hold what our writer never
// would.
void WriteRawArchive(QString const& path, std::vector<sEntry> const& entries, bool gzip = false)
{
    // The assertion below returns from the function on failure, which gtest allows only in a
    // function returning void.
    archive* a = archive_write_new();
    if (gzip)
        archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    ASSERT_EQ(ARCHIVE_OK, archive_write_open_filename(a, QFile::encodeName(path).constData()));
    for (sEntry const& s : entries) {
        archive_entry* e = archive_entry_new();
        archive_entry_copy_pathname(e, s.name.constData());
        archive_entry_set_filetype(e, s.type);
        archive_entry_set_perm(e, static_cast<mode_t>(s.perm));
        // The size goes into the tar header ahead of the data, so it must be set before the header
        // is written. Only a regular file has one; a hard link stores just the name of its target
        // and counts as 0.
        archive_entry_set_size(e, s.type == AE_IFREG && s.hardlink.isEmpty() ? s.data.size() : 0);
        if (!s.symlink.isEmpty())
            archive_entry_copy_symlink(e, s.symlink.constData());
        if (!s.hardlink.isEmpty())
            archive_entry_copy_hardlink(e, s.hardlink.constData());
        if (s.type == AE_IFCHR)
            archive_entry_set_rdev(e, makedev(1, 3));
        archive_write_header(a, e);
        if (!s.data.isEmpty() && s.hardlink.isEmpty())
            archive_write_data(a, s.data.constData(), static_cast<size_t>(s.data.size()));
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// Switches the process locale for one scope.
class cProcessLocale
{
public:
    // The name is copied into a string at once, before the body switches the locale, because
    // setlocale returns a pointer to storage that the next call may overwrite.
    explicit cProcessLocale(char const* name) : mPrevious(std::setlocale(LC_ALL, nullptr))
    {
        // An unknown name gives null and leaves the locale as it was, so a test that depends on
        // the switch has to ask IsSet().
        mSet = std::setlocale(LC_ALL, name) != nullptr;
    }
    // The locale belongs to the whole process. Nested objects must end in reverse order, as scopes
    // do, or the wrong one is restored.
    ~cProcessLocale() { std::setlocale(LC_ALL, mPrevious.c_str()); }
    bool IsSet() const { return mSet; }

private:
    std::string mPrevious;
    bool mSet = false;
};

// Every case runs in the C locale, as on a machine or a service with no language set:
// names must not depend on it.
class ArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Resolves links in the path of the temporary folder. Tests compare this base with
        // QDir::currentPath() and with link targets, which would differ if the system's temporary
        // folder were itself a link.
        base = QDir(tmp.path()).canonicalPath();
    }
    // As a member it is in force before SetUp runs and is undone only when the fixture object is
    // destroyed, after the body of the test.
    cProcessLocale cLocale{"C"};
    // A folder like the event-log export: nested folders, empty and odd-sized files, and a
    // file exactly at, around and well past the chunk size.
    QString MakeSourceFolder()
    {
        // With chunks of 8192 bytes, 25001 is three chunks and 425 bytes, 8192 is exactly one
        // chunk, 8193 is one chunk and a single byte, and 300000 is 36 chunks and 5088 bytes. One
        // name has a space and another a letter outside ASCII.
        QString const src = base + "/src/ExportedEventLogs";
        EXPECT_TRUE(WriteFile(src + "/SystemManagerEventLog.log", Pattern(25001, 1)));
        EXPECT_TRUE(WriteFile(src + "/SystemManagerEventLog.log.1", Pattern(8192, 2)));
        EXPECT_TRUE(WriteFile(src + "/empty.txt", QByteArray()));
        EXPECT_TRUE(WriteFile(src + "/nested/deeper/big.bin", Pattern(300000, 3)));
        EXPECT_TRUE(WriteFile(src + "/nested/one byte", "x"));
        EXPECT_TRUE(WriteFile(src + QString::fromUtf8("/nested/Sz\u00E8ne 1.dat"), Pattern(8193, 4)));
        EXPECT_TRUE(QDir().mkpath(src + "/empty folder"));
        return src;
    }

    QTemporaryDir tmp;
    QString base;
};

TEST_F(ArchiveTest, FolderRoundTripsByteExactWithEveryCompression)
{
    QString const src = MakeSourceFolder();
    QMap<QString, QByteArray> const original = Tree(src);
    // Six files and three folders. The count guards the comparisons below against passing on a
    // tree that was not fully created.
    ASSERT_EQ(9, original.size());
    struct sCase
    {
        // The magic is the mark of the format actually written, which the suffix alone would not
        // prove. A tar file has "ustar" at byte 257 of its first header; gzip and bzip2 begin with
        // theirs.
        eType type;
        char const* suffix;
        QByteArray magic;
        int magicOffset;
    } const cases[] = {
        {cArchiveManager::NO_COMPRESSION, ".tar", "ustar", 257},
        {cArchiveManager::GZIP_COMPRESSION, ".tar.gz", "\x1F\x8B", 0},
        {cArchiveManager::BZIP2_COMPRESSION, ".tar.bz2", "BZh", 0},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.suffix);
        cLogCapture log;
        // The folder out/sub does not exist on the first round, so the archiver has to make it.
        // The extension .cfg is replaced by the suffix of the compression, which is why the
        // requested path must not appear.
        QString const requested = base + "/out/sub/show.cfg";
        ASSERT_TRUE(cArchiveManager::ArchiveDirectory(src, requested, c.type, nullptr));
        QString const written = base + "/out/sub/show" + c.suffix;
        ASSERT_TRUE(QFileInfo::exists(written));
        EXPECT_FALSE(QFileInfo::exists(requested));
        EXPECT_EQ(c.magic, ReadFile(written).mid(c.magicOffset, c.magic.size()));

        QStringList const names = cArchiveManager::GetFileList(written);
        // The packed folder has no entry of its own: the nine names are the nine things below it,
        // each carrying its name as a prefix.
        EXPECT_EQ(original.size(), names.size());
        for (QString const& n : names)
            EXPECT_TRUE(n.startsWith("ExportedEventLogs/")) << n.toStdString();
        // Folders are entries of their own (ustar marks them with a trailing slash).
        EXPECT_TRUE(names.contains("ExportedEventLogs/nested/"));
        EXPECT_TRUE(names.contains("ExportedEventLogs/empty folder/"));
        EXPECT_TRUE(names.contains(QString::fromUtf8("ExportedEventLogs/nested/Sz\u00E8ne 1.dat")));
        // Only the uncompressed archive can be searched for the raw bytes of a name.
        if (c.type == cArchiveManager::NO_COMPRESSION)
            EXPECT_TRUE(ReadFile(written).contains("nested/Sz\xC3\xA8ne 1.dat")) << "names are stored as UTF-8";

        QString const dest = base + "/unpacked" + c.suffix;
        ASSERT_TRUE(cArchiveManager::Extract(written, dest));
        EXPECT_EQ(original, Tree(dest + "/ExportedEventLogs"));
        // The prefix folder must be the only thing at the top, so nothing temporary is left beside
        // it.
        EXPECT_EQ(QStringList{"ExportedEventLogs"}, QDir(dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
        EXPECT_TRUE(log.Errors().isEmpty()) << log.Errors().join('\n').toStdString();
    }
}

TEST_F(ArchiveTest, UnicodeNamesOfAnotherToolReadTheSameInTheCLocale)
{
    // A pax archive as other tools write it on a UTF-8 machine: names in UTF-8 records.
    QString const written = base + "/other.tar";
    {
        // libarchive converts names from the current locale when it writes pax records, so the
        // UTF-8 locale is needed while writing. The scope ends before anything is read.
        cProcessLocale utf8("C.UTF-8");
        ASSERT_TRUE(utf8.IsSet());
        WriteRawArchive(written, {{"Sc\xC3\xA8nes/", AE_IFDIR, {}, {}, {}, 0755},
                                  {"Sc\xC3\xA8nes/\xE2\x99\xAA Caf\xC3\xA9.dat", AE_IFREG, "tune", {}, {}}});
    }
    // Makes sure the switch has been undone; under a UTF-8 locale the rest of the test would prove
    // nothing.
    ASSERT_STREQ("C", std::setlocale(LC_CTYPE, nullptr));
    QString const file = QString::fromUtf8("Sc\u00E8nes/\u266A Caf\u00E9.dat");
    // The list keeps the order of the entries in the archive, and a folder keeps its trailing
    // slash.
    EXPECT_EQ((QStringList{QString::fromUtf8("Sc\u00E8nes/"), file}), cArchiveManager::GetFileList(written));
    ASSERT_TRUE(cArchiveManager::Extract(written, base + "/out"));
    EXPECT_EQ(QByteArray("tune"), ReadFile(base + "/out/" + file));
}

TEST_F(ArchiveTest, ArchiveNames)
{
    // The new suffix replaces everything from the first dot of the file name: a.b.c becomes
    // a.tar.bz2, and a.tar.gz does not turn into a.tar.tar. Dots in folder names do not count, so
    // /w/dir.cfg/show keeps its folder. Backslashes come out as slashes.
    struct sCase
    {
        char const* requested;
        eType type;
        char const* expected;
    } const cases[] = {
        {"/w/show.cfg", cArchiveManager::GZIP_COMPRESSION, "/w/show.tar.gz"},
        {"/w/archived.tar", cArchiveManager::GZIP_COMPRESSION, "/w/archived.tar.gz"},
        {"/w/noext", cArchiveManager::GZIP_COMPRESSION, "/w/noext.tar.gz"},
        {"/w/done.tar.gz", cArchiveManager::GZIP_COMPRESSION, "/w/done.tar.gz"},
        {"/w/cfg/show.cfg", cArchiveManager::GZIP_COMPRESSION, "/w/cfg/show.tar.gz"},
        {"/w/dir.cfg/show", cArchiveManager::GZIP_COMPRESSION, "/w/dir.cfg/show.tar.gz"},
        {"/w/trailing.", cArchiveManager::GZIP_COMPRESSION, "/w/trailing.tar.gz"},
        {"/w/a.tar.gz", cArchiveManager::NO_COMPRESSION, "/w/a.tar"},
        {"/w/a.cfg", cArchiveManager::BZIP2_COMPRESSION, "/w/a.tar.bz2"},
        {"/w/a.b.c", cArchiveManager::BZIP2_COMPRESSION, "/w/a.tar.bz2"},
        {"w\\sub\\a.cfg", cArchiveManager::GZIP_COMPRESSION, "w/sub/a.tar.gz"},
    };
    for (sCase const& c : cases)
        EXPECT_EQ(QString(c.expected), cArchiveManager::ArchiveFileName(c.requested, c.type)) << c.requested;
    EXPECT_EQ("tar", cArchiveManager::GetCompleteSuffix(cArchiveManager::NO_COMPRESSION));
    EXPECT_EQ("tar.bz2", cArchiveManager::GetCompleteSuffix(cArchiveManager::BZIP2_COMPRESSION));
    EXPECT_EQ("tar.gz", cArchiveManager::GetCompleteSuffix(cArchiveManager::GZIP_COMPRESSION));
    // A value outside the enum gives an empty suffix rather than one of the known ones.
    EXPECT_EQ("", cArchiveManager::GetCompleteSuffix(static_cast<eType>(7)));
}

TEST_F(ArchiveTest, EntryNamesTakeOffOnlyTheLeadingBase)
{
    QStringList const names = cArchiveManager::GetArchiveFilePathList(
        {"/home/u/Logs", "/home/u/Logs/a.log", "/home/u/Logs/home/u/b.log", "/elsewhere/c"}, "/home/u");
    // The base goes together with the slash behind it, and only at the front: in Logs/home/u/b.log
    // the same text further in stays. A path that does not start with the base is returned whole.
    EXPECT_EQ((QStringList{"Logs", "Logs/a.log", "Logs/home/u/b.log", "/elsewhere/c"}), names);
}

TEST_F(ArchiveTest, TypesAndPermissions)
{
    QString const file = base + "/f";
    ASSERT_TRUE(WriteFile(file, "x"));
    // Amounts to mode 0641: read and write for the owner, read for the group, execute for others.
    // The checks below mask one digit at a time, so a bit that landed in the wrong digit would
    // show.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                    QFile::ReadGroup | QFile::ExeOther);
    EXPECT_EQ(0600, cArchiveManager::GetFilePermissions(file) & 0600);
    EXPECT_EQ(040, cArchiveManager::GetFilePermissions(file) & 070);
    EXPECT_EQ(01, cArchiveManager::GetFilePermissions(file) & 07);
    ASSERT_TRUE(QFile::link(file, base + "/linkToFile"));
    ASSERT_TRUE(QFile::link(base, base + "/linkToDir"));
    EXPECT_EQ(cArchiveManager::REGULAR_FILE_TYPE, cArchiveManager::GetFileType(file));
    // A link to a file answers as a regular file, while a link to a folder answers as a link. The
    // last check shows that a missing path also answers as a regular file, so the type does not
    // prove that something exists.
    EXPECT_EQ(cArchiveManager::REGULAR_FILE_TYPE, cArchiveManager::GetFileType(base + "/linkToFile"));
    EXPECT_EQ(cArchiveManager::SYMBOLIC_LINK_TYPE, cArchiveManager::GetFileType(base + "/linkToDir"));
    EXPECT_EQ(cArchiveManager::DIRECTORY_TYPE, cArchiveManager::GetFileType(base));
    EXPECT_EQ(cArchiveManager::REGULAR_FILE_TYPE, cArchiveManager::GetFileType(base + "/missing"));
}

// Hidden entries and broken links are left out; a link to a folder is packed as a link,
// not followed; the total counts the regular files. A link that stays inside the folder
// comes back as a link; one that leads out of it is refused when unpacking.
TEST_F(ArchiveTest, RecursiveListSkipsHiddenAndBrokenEntries)
{
    QString const src = base + "/list";
    ASSERT_TRUE(WriteFile(src + "/a", Pattern(100, 1)));
    ASSERT_TRUE(WriteFile(src + "/.hidden", Pattern(50, 2)));
    // The file inside has an ordinary name, so it can be left out only if hidden folders are not
    // entered.
    ASSERT_TRUE(WriteFile(src + "/.hiddendir/x", Pattern(50, 2)));
    ASSERT_TRUE(WriteFile(src + "/d/b", Pattern(30, 3)));
    ASSERT_TRUE(WriteFile(base + "/elsewhere/secret", Pattern(30, 3)));
    ASSERT_TRUE(QFile::link(base + "/nothing", src + "/broken"));
    // Made with the system call so that the link holds the bare relative text "d". Such a link
    // still points inside the folder when the archive is unpacked elsewhere.
    ASSERT_EQ(0, ::symlink("d", QFile::encodeName(src + "/inner").constData()));
    qint64 total = 0;
    QStringList list = cArchiveManager::GetRecursiveFilePathList(src, total);
    // The order of the listing is not part of what is checked, so it is sorted before the
    // comparison.
    list.sort();
    EXPECT_EQ((QStringList{src + "/a", src + "/d", src + "/d/b", src + "/inner"}), list);
    // 100 for a and 30 for d/b. The two hidden files of 50 bytes are not in the sum, and b is not
    // counted a second time through inner.
    EXPECT_EQ(130, total);

    ASSERT_TRUE(cArchiveManager::ArchiveDirectory(src, base + "/list.tar", cArchiveManager::NO_COMPRESSION, nullptr));
    ASSERT_TRUE(cArchiveManager::Extract(base + "/list.tar", base + "/listout"));
    // Reading through the unpacked link must show the contents of the unpacked folder d.
    EXPECT_EQ(Tree(src + "/d"), Tree(base + "/listout/list/inner"));
    QFileInfo const inner(base + "/listout/list/inner");
    EXPECT_TRUE(inner.isSymLink());
    // The target lies in the new folder, not in the source, so the link kept its relative text.
    EXPECT_EQ(base + "/listout/list/d", inner.symLinkTarget());

    // This link holds an absolute path outside the packed folder. Packing accepts it as a link;
    // only unpacking refuses it.
    ASSERT_TRUE(QFile::link(base + "/elsewhere", src + "/out"));
    ASSERT_TRUE(cArchiveManager::ArchiveDirectory(src, base + "/list2.tar", cArchiveManager::NO_COMPRESSION, nullptr));
    QStringList const names = cArchiveManager::GetFileList(base + "/list2.tar");
    EXPECT_TRUE(names.contains("list/out"));
    // The name of the link is in the list but nothing below it, so files outside the folder do not
    // slip into the archive.
    EXPECT_FALSE(names.contains("list/out/secret"));
    cLogCapture log;
    EXPECT_FALSE(cArchiveManager::Extract(base + "/list2.tar", base + "/listout2"));
    EXPECT_TRUE(log.HasError("Refused archive entry 'list/out': symbolic link leading out of the folder"));
}

// Keeps the progress reports in the order they arrive and counts the calls that announce the end.
class cRecordingListener : public cArchiveProgressListener
{
public:
    void ArchiveProgress(qint64 done, qint64 total) override { calls.push_back({done, total}); }
    void ArchiveFinished() override { ++finished; }
    std::vector<std::pair<qint64, qint64>> calls;
    int finished = 0;
};

TEST_F(ArchiveTest, ProgressInChunksOf8192)
{
    QString const src = base + "/one";
    ASSERT_TRUE(WriteFile(src + "/file", Pattern(20000, 9)));
    cRecordingListener listener;
    ASSERT_TRUE(cArchiveManager::ArchiveDirectory(src, base + "/one.tar.gz", cArchiveManager::GZIP_COMPRESSION,
                                                  &listener));
    // The first report comes before any data. Then 20000 bytes go in two full chunks, to 8192 and
    // 16384, and a last one of 3616 that brings the count exactly to the total.
    std::vector<std::pair<qint64, qint64>> const expected = {{0, 20000}, {8192, 20000}, {16384, 20000}, {20000, 20000}};
    EXPECT_EQ(expected, listener.calls);
    EXPECT_EQ(1, listener.finished);
}

TEST_F(ArchiveTest, RefusedRequestsWriteNothing)
{
    cLogCapture log;
    QString const target = base + "/nothing.tar";
    // Each input path needs an archive name at the same position, so three paths with two names
    // are refused before the target is created.
    EXPECT_FALSE(cArchiveManager::Archive({base + "/a", base + "/b", base + "/c"}, 0, {"a", "b"}, target,
                                          cArchiveManager::NO_COMPRESSION, nullptr));
    EXPECT_TRUE(log.HasError("InputFilePathList count 3 does not match ArchiveFilePathList count 2"));
    EXPECT_FALSE(cArchiveManager::ArchiveDirectory(base + "/absent", target, cArchiveManager::NO_COMPRESSION, nullptr));
    EXPECT_TRUE(log.HasError("Input directory " + base + "/absent does not exist"));
    // The target is shared by both refused calls, so one check covers them.
    EXPECT_FALSE(QFileInfo::exists(target));
    // The destination folder of the archive cannot be made below a file.
    ASSERT_TRUE(WriteFile(base + "/plainfile", "x"));
    ASSERT_TRUE(WriteFile(base + "/src/f", "x"));
    // The parent of the target folder is a regular file, so the folder cannot be created whatever
    // the permissions are.
    EXPECT_FALSE(cArchiveManager::ArchiveDirectory(base + "/src", base + "/plainfile/sub/a.tar",
                                                   cArchiveManager::NO_COMPRESSION, nullptr));
    EXPECT_TRUE(log.HasError("Archive destination doesn't exist. Failed to created it"));
    // An empty input list is a valid archive without entries.
    EXPECT_TRUE(cArchiveManager::Archive({}, 0, {}, target, cArchiveManager::NO_COMPRESSION, nullptr));
    EXPECT_TRUE(cArchiveManager::GetFileList(target).isEmpty());
}

// An input that cannot be read fails the archive, and what stood at the archive path
// before stays as it was.
TEST_F(ArchiveTest, FailedArchiveKeepsThePreviousFile)
{
    cLogCapture log;
    QString const target = base + "/kept.tar.gz";
    // Plain text is enough, because the old file only has to come back unchanged and is never
    // opened as an archive.
    ASSERT_TRUE(WriteFile(target, "previous archive"));
    ASSERT_TRUE(WriteFile(base + "/good", Pattern(1000, 1)));
    // The good file comes first, so packing has already begun when the second input fails. The old
    // archive can survive only if the new one is not written straight over it.
    EXPECT_FALSE(cArchiveManager::Archive({base + "/good", base + "/vanished"}, 1000, {"good", "vanished"}, target,
                                          cArchiveManager::GZIP_COMPRESSION, nullptr));
    EXPECT_TRUE(log.HasError("Could not open file " + base + "/vanished"));
    EXPECT_EQ("previous archive", ReadFile(target));
    // The pattern with hidden files included would also find a partly written archive left beside
    // the target under a name starting with "kept".
    EXPECT_EQ(QStringList{"kept.tar.gz"}, QDir(base).entryList({"kept*"}, QDir::Files | QDir::Hidden));
    // An over-long entry name is reported too.
    EXPECT_FALSE(cArchiveManager::Archive({base + "/good"}, 1000, {QString(1024, 'n')}, target,
                                          cArchiveManager::GZIP_COMPRESSION, nullptr));
    EXPECT_TRUE(log.HasError("Path too long"));
    EXPECT_EQ("previous archive", ReadFile(target));
}

TEST_F(ArchiveTest, SingleFileArchive)
{
    QString const file = base + "/logs/Unit.log";
    ASSERT_TRUE(WriteFile(file, Pattern(12345, 5)));
    // Nothing is returned to check here, so the outcome is judged by the archive, which appears
    // beside the file with .log replaced by .tar.gz.
    cArchiveManager::ArchiveFile(file, cArchiveManager::GZIP_COMPRESSION);
    QString const archive = base + "/logs/Unit.tar.gz";
    // The entry carries the bare file name without its folder, so it unpacks directly into the
    // destination.
    ASSERT_EQ(QStringList{"Unit.log"}, cArchiveManager::GetFileList(archive));
    ASSERT_TRUE(cArchiveManager::Extract(archive, base + "/single"));
    EXPECT_EQ(Pattern(12345, 5), ReadFile(base + "/single/Unit.log"));
}

// A relative archive path means the same file before and after the working folder changes,
// and the working folder is given back whatever the outcome.
TEST_F(ArchiveTest, RelativeArchivePathAndWorkingFolder)
{
    QString const src = base + "/rel";
    ASSERT_TRUE(WriteFile(src + "/f", Pattern(10, 1)));
    ASSERT_TRUE(cArchiveManager::ArchiveDirectory(src, base + "/rel.tar", cArchiveManager::NO_COMPRESSION, nullptr));
    // The working folder belongs to the whole process, so it is saved here and put back for the
    // tests that follow.
    QString const previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(base));
    // The result is kept and asserted only after the working folder has been restored. An ASSERT
    // at this point would leave the test early and skip the restoring.
    bool const ok = cArchiveManager::Extract("rel.tar", "relout");
    EXPECT_EQ(base, QDir::currentPath());
    cLogCapture log;
    EXPECT_FALSE(cArchiveManager::Extract("absent.tar", "absentout"));
    EXPECT_EQ(base, QDir::currentPath());
    QDir::setCurrent(previous);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Pattern(10, 1), ReadFile(base + "/relout/rel/f"));
    EXPECT_TRUE(log.HasError("Could not open tar file"));
    // An archive that cannot be opened must not leave behind an empty destination folder.
    EXPECT_FALSE(QFileInfo::exists(base + "/absentout"));
}

// Hostile archives: every one holds a harmless entry first and then one that would reach
// out of the folder. Nothing appears outside; the refusal is reported; the extraction is
// taken back (a folder it made is removed, an existing folder keeps only what it had).
TEST_F(ArchiveTest, HostileArchivesWriteNothingOutside)
{
    // Lies beside the destination folders, so that "../outside" from inside one of them really
    // leads here.
    QString const outside = base + "/outside";
    ASSERT_TRUE(WriteFile(outside + "/victim", "untouched"));
    QMap<QString, QByteArray> const outsideBefore = Tree(outside);
    // Entry names are raw bytes, so the path is converted once to the form the file system uses.
    QByteArray const out = QFile::encodeName(outside);
    struct sCase
    {
        char const* label;
        std::vector<sEntry> entries;
        bool throughExistingLink;   // the destination already holds a link "door" to outside
    };
    // The case with a link's parent is the subtle one: "here" points to ".", so "here/.." is the
    // folder above the destination, although cancelling the two parts as text would give the
    // destination itself. The names that are not text hold bytes that are not valid UTF-8, such as
    // \xef followed by a full stop. The harmless first entry makes sure that there is already
    // something to take back when the refusal comes.
    std::vector<sCase> const cases = {
        {"absolute path", {{"ok.txt", AE_IFREG, "fine", {}, {}}, {out + "/abs", AE_IFREG, "evil", {}, {}}}, false},
        {"dot-dot", {{"ok.txt", AE_IFREG, "fine", {}, {}}, {"../outside/x", AE_IFREG, "evil", {}, {}}}, false},
        {"dot-dot inside", {{"ok.txt", AE_IFREG, "fine", {}, {}}, {"a/../../outside/y", AE_IFREG, "evil", {}, {}}},
         false},
        {"absolute link then through it",
         {{"ok.txt", AE_IFREG, "fine", {}, {}}, {"door", AE_IFLNK, {}, out, {}}, {"door/z", AE_IFREG, "evil", {}, {}}},
         false},
        {"climbing link then through it",
         {{"ok.txt", AE_IFREG, "fine", {}, {}},
          {"door", AE_IFLNK, {}, "../outside", {}},
          {"door/z", AE_IFREG, "evil", {}, {}}},
         false},
        {"link to a link's parent", {{"ok.txt", AE_IFREG, "fine", {}, {}}, {"here", AE_IFLNK, {}, ".", {}},
                                     {"up", AE_IFLNK, {}, "here/..", {}}}, false},
        {"hard link to an absolute path",
         {{"ok.txt", AE_IFREG, "fine", {}, {}}, {"h", AE_IFREG, {}, {}, out + "/victim"}}, false},
        {"hard link through dot-dot",
         {{"ok.txt", AE_IFREG, "fine", {}, {}}, {"h", AE_IFREG, {}, {}, "../outside/victim"}}, false},
        {"name that is not text", {{"ok.txt", AE_IFREG, "fine", {}, {}}, {"bad\xef.txt", AE_IFREG, "x", {}, {}}},
         false},
        {"folder name that is not text",
         {{"ok.txt", AE_IFREG, "fine", {}, {}}, {"dir\xff\xfe", AE_IFDIR, {}, {}, {}}, {"dir\xff\xfe/f", AE_IFREG, "x", {}, {}}},
         false},
        {"device node", {{"ok.txt", AE_IFREG, "fine", {}, {}}, {"null", AE_IFCHR, {}, {}, {}}}, false},
        {"pipe", {{"ok.txt", AE_IFREG, "fine", {}, {}}, {"fifo", AE_IFIFO, {}, {}, {}}}, false},
        {"through a link already in the folder",
         {{"ok.txt", AE_IFREG, "fine", {}, {}}, {"door/w", AE_IFREG, "evil", {}, {}}}, true},
    };
    int i = 0;
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.label);
        ++i;
        for (bool existing : {false, true}) {
            SCOPED_TRACE(existing ? "existing folder" : "new folder");
            // A link can already be in place only when the folder exists, so the round with a new
            // folder does not apply to this case.
            if (c.throughExistingLink && !existing)
                continue;
            QString const archive = base + QString("/hostile%1.tar.gz").arg(i);
            WriteRawArchive(archive, c.entries, true);
            // The letter at the end keeps the two rounds of a case in separate folders.
            QString const dest = base + QString("/dest%1%2").arg(i).arg(existing ? "e" : "n");
            if (existing) {
                ASSERT_TRUE(WriteFile(dest + "/mine.txt", "stays"));
                if (c.throughExistingLink) {
                    ASSERT_TRUE(QFile::link(outside, dest + "/door"));
                }
            }
            QMap<QString, QByteArray> const destBefore = Tree(dest);
            // Taken after the archive has been written and before the extraction, so the later
            // comparison shows anything new beside the destination, including a temporary folder
            // left behind.
            QStringList const baseBefore = QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
            cLogCapture log;
            EXPECT_FALSE(cArchiveManager::Extract(archive, dest));
            EXPECT_TRUE(log.HasError("Refused archive entry")) << log.Errors().join('\n').toStdString();
            // Two messages are expected: one names the refused entry, the other reports that the
            // extraction as a whole has failed.
            EXPECT_TRUE(log.HasError("Fatal error"));
            EXPECT_EQ(outsideBefore, Tree(outside));
            EXPECT_EQ(baseBefore, QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
            if (existing) {
                // The harmless ok.txt must be gone as well; a refused archive is not unpacked in
                // part.
                EXPECT_EQ(destBefore, Tree(dest));
            } else {
                EXPECT_FALSE(QFileInfo::exists(dest));
            }
        }
    }
}

TEST_F(ArchiveTest, SetUserBitsAreNotRestored)
{
    QString const archive = base + "/suid.tar";
    // Mode 06755 is 0755 with the set-user and set-group bits added.
    WriteRawArchive(archive, {{"tool", AE_IFREG, "#!/bin/sh\n", {}, {}, 06755}, {"d", AE_IFDIR, {}, {}, {}, 0755}});
    ASSERT_TRUE(cArchiveManager::Extract(archive, base + "/suid"));
    struct stat st {};
    ASSERT_EQ(0, ::lstat(QFile::encodeName(base + "/suid/tool").constData(), &st));
    // The mask 07777 keeps the special bits in the comparison, so 0755 shows both that they were
    // dropped and that the ordinary permissions came back.
    EXPECT_EQ(0755u, st.st_mode & 07777);
}

// A truncated or corrupt archive is reported and leaves no half-extracted folder; an
// existing folder keeps only what it held.
TEST_F(ArchiveTest, DamagedArchivesLeaveNoHalfFolder)
{
    QString const src = MakeSourceFolder();
    QString const gz = base + "/good.tar.gz";
    QString const tar = base + "/good.tar";
    ASSERT_TRUE(cArchiveManager::ArchiveDirectory(src, gz, cArchiveManager::GZIP_COMPRESSION, nullptr));
    ASSERT_TRUE(cArchiveManager::ArchiveDirectory(src, tar, cArchiveManager::NO_COMPRESSION, nullptr));
    QByteArray const gzBytes = ReadFile(gz);
    QByteArray const tarBytes = ReadFile(tar);
    QByteArray corrupt = gzBytes;
    // XOR with a value other than 0 changes every one of the 200 bytes. The range begins well
    // behind the short gzip header, so the file still looks like gzip and fails only while it is
    // being unpacked.
    for (int k = 200; k < 400; ++k)
        corrupt[k] = static_cast<char>(corrupt[k] ^ 0x5A);
    QByteArray badHeader = tarBytes;
    // The checksum field of a tar header starts at byte 148 and holds octal digits, so a letter
    // there makes the first header invalid.
    badHeader[148] = 'X';   // header checksum
    // A gzip stream ends with 8 bytes for a checksum and a length. Cutting off 4 leaves all the
    // file data readable, so the damage is noticed only by reading to the very end. In the cut tar
    // file, the extra 100 bytes keep the cut away from a 512-byte block boundary.
    struct sCase
    {
        char const* label;
        QByteArray bytes;
    } const cases[] = {
        {"gzip cut in half", gzBytes.left(gzBytes.size() / 2)},
        {"gzip cut before its trailer", gzBytes.left(gzBytes.size() - 4)},
        {"tar cut inside a file", tarBytes.left(tarBytes.size() / 2 + 100)},
        {"gzip with damaged data", corrupt},
        {"tar with damaged first header", badHeader},
        {"not an archive", Pattern(5000, 77)},
        {"plain text", "line one\nline two\n"},
        {"empty", QByteArray()},
    };
    int i = 0;
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.label);
        ++i;
        QString const archive = base + QString("/damaged%1").arg(i);
        // The name has no suffix, so the format has to be recognised from the contents alone.
        ASSERT_TRUE(WriteFile(archive, c.bytes));
        for (bool existing : {false, true}) {
            SCOPED_TRACE(existing ? "existing folder" : "new folder");
            QString const dest = base + QString("/broken%1%2").arg(i).arg(existing ? "e" : "n");
            if (existing) {
                ASSERT_TRUE(WriteFile(dest + "/mine.txt", "stays"));
            }
            QMap<QString, QByteArray> const before = Tree(dest);
            cLogCapture log;
            EXPECT_FALSE(cArchiveManager::Extract(archive, dest));
            // Which message appears depends on the damage: some of these are not recognised as an
            // archive at all, others open and fail part of the way through.
            EXPECT_TRUE(log.HasError("Fatal error") || log.HasError("Could not open tar file"))
                << log.Errors().join('\n').toStdString();
            if (existing) {
                EXPECT_EQ(before, Tree(dest));
            } else {
                EXPECT_FALSE(QFileInfo::exists(dest));
            }
        }
    }
}

// An extraction within limits counts what it unpacks, whatever the entries declare: past a
// limit it stops, says so in its result and the log, and takes back what it wrote; an archive
// just within them unpacks whole.
TEST_F(ArchiveTest, LimitsStopAnExtractionAndTakeBackWhatItWrote)
{
    // The three limits work together: 1048576 bytes in all, 100000 for one entry and 12 entries.
    // Each case below is sized to pass or break a chosen one.
    cArchiveManager::sExtractLimits limits;
    limits.maxTotalBytes = 1 << 20;
    limits.maxEntryBytes = 100000;
    limits.maxEntries = 12;
    // Builds a folder entry followed by count files of the given size, so the number of entries is
    // count + 1. Each file uses its index as the seed, which lets a test rebuild the contents of
    // any of them.
    auto const files = [](int count, int size) {
        std::vector<sEntry> entries{{"top", AE_IFDIR, {}, {}, {}, 0755}};
        for (int i = 0; i < count; ++i)
            entries.push_back({"top/f" + QByteArray::number(i), AE_IFREG, Pattern(size, unsigned(i)), {}, {}});
        return entries;
    };
    // A sparse entry: one block of data far into a file, within the limit only when its
    // holes are left out.
    auto const sparse = [&](QString const& path) {
        // Written by hand because the common writer has no way to describe holes.
        archive* a = archive_write_new();
        archive_write_set_format_pax(a);
        ASSERT_EQ(ARCHIVE_OK, archive_write_open_filename(a, QFile::encodeName(path).constData()));
        archive_entry* e = archive_entry_new();
        archive_entry_copy_pathname(e, "holes");
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, 600000);
        // Marks only bytes 590000 to 599999 as data. Counted with its holes the entry has 600000
        // bytes, six times the limit for one entry.
        archive_entry_sparse_add_entry(e, 590000, 10000);
        archive_write_header(a, e);
        QByteArray const data = Pattern(10000, 9);
        archive_write_data(a, data.constData(), size_t(data.size()));
        archive_entry_free(e);
        archive_write_close(a);
        archive_write_free(a);
    };
    // The numbers behind the cases: 10 files of 99000 make 990000 bytes in 11 entries, within
    // every limit. 12 files and the folder make 13 entries, one too many. 11 files of 99000 make
    // 1089000 bytes, past the total though the 12 entries are allowed. 3001 headers of at least
    // 512 bytes come to over 1.5 million bytes without any file data, so headers must count
    // towards the total.
    struct sCase {
        char const* label;
        // A function rather than a list of entries, because the sparse archive cannot be expressed
        // as sEntry values.
        std::function<void(QString const&)> make;
        cArchiveManager::eExtractResult expected;
    } const cases[] = {
        {"ten files just within every limit", [&](QString const& p) { WriteRawArchive(p, files(10, 99000), true); },
         cArchiveManager::EXTRACT_OK},
        {"a file past the entry limit", [&](QString const& p) { WriteRawArchive(p, files(2, 100001), true); },
         cArchiveManager::EXTRACT_TOO_LARGE},
        {"more entries than allowed", [&](QString const& p) { WriteRawArchive(p, files(12, 1), true); },
         cArchiveManager::EXTRACT_TOO_LARGE},
        {"files within the entry limit, past the total", [&](QString const& p) { WriteRawArchive(p, files(11, 99000)); },
         cArchiveManager::EXTRACT_TOO_LARGE},
        {"a sparse file whose holes pass the entry limit", sparse, cArchiveManager::EXTRACT_TOO_LARGE},
        {"headers alone past the total", [&](QString const& p) { WriteRawArchive(p, files(3000, 0), true); },
         cArchiveManager::EXTRACT_TOO_LARGE},
    };
    int i = 0;
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.label);
        // The number is the place of the case in the table, counted from 1. The special limit for
        // case 6 and the reuse of /limits4 after the loop both depend on it, so a case added or
        // moved must be matched there.
        QString const archive = base + QString("/limits%1").arg(++i);
        c.make(archive);
        QString const dest = base + QString("/out%1").arg(i);
        // The destination always exists beforehand, so taking back means restoring the folder to
        // this one file and not deleting it.
        ASSERT_TRUE(WriteFile(dest + "/mine.txt", "stays"));
        QMap<QString, QByteArray> const before = Tree(dest);
        cLogCapture log;
        // A fresh copy for each case, so that a change made for one does not carry over to the
        // next.
        cArchiveManager::sExtractLimits caseLimits = limits;
        if (i == 6)
            caseLimits.maxEntries = 5000;   // the headers' own count is not what stops it
        EXPECT_EQ(cArchiveManager::Extract(archive, dest, caseLimits), c.expected);
        if (c.expected == cArchiveManager::EXTRACT_OK) {
            // The file that was there before, the folder top and its ten files.
            EXPECT_EQ(Tree(dest).size(), 1 + 1 + 10);
            // File f3 was generated with seed 3, so its contents can be built again here.
            EXPECT_EQ(ReadFile(dest + "/top/f3"), Pattern(99000, 3));
            continue;
        }
        EXPECT_TRUE(log.HasError("Fatal error")) << log.Errors().join('\n').toStdString();
        // Files unpacked before the limit was reached must be gone too, along with the folder top.
        EXPECT_EQ(Tree(dest), before);
    }
    // Without limits of its own, an extraction has the defaults.
    EXPECT_TRUE(cArchiveManager::Extract(base + "/limits4", base + "/defaults"));
}

} // namespace

}  // namespace test_archive_manager
