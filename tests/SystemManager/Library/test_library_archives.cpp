// Library archives: the chosen user entries exported as a gzip'd ustar archive of
// Libraries/<folder>/<name>.lbf, imported into an emptied library byte for byte; archives that
// try to write outside their folder import nothing and say so; every way out clears busy.
// Archives are unpacked off the calling thread and within the library's caps: bombs, cut and
// damaged archives are refused with their reason, and the library and the temporary folder
// are as they were.
#include "AppCoreFixture.h"
#include "LogCapture.h"

#include "SystemManager/Library/LibraryManager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QUrl>
#include <archive.h>
#include <archive_entry.h>
#include <functional>

#include <gtest/gtest.h>

namespace test_library_archives {

namespace
{
using namespace nLibraryEntryType;

class cLibraryArchiveTest : public cAppCoreFixture
{
protected:
    bool WithDiscovery() const override { return false; }
    cLibraryManager& Library() { return *SM().libraryManager(); }

    void SetUp() override
    {
        cAppCoreFixture::SetUp();
        mDialogs = std::make_unique<QSignalSpy>(&SM(), &cSystemManager::showMainDialogSignal);
    }
    QString LastDialog() const { return mDialogs->isEmpty() ? QString() : mDialogs->last().at(0).toString(); }

    // Chooses the archive as the page does: the unpack runs on a thread of its own, busy
    // shows meanwhile, and the entries are listed once it is back. True when it came back
    // listing entries (importArchiveReady).
    bool Import(QString const& path)
    {
        QSignalSpy ready(&Library(), &cLibraryManager::importArchiveReady);
        Library().setImportArchive(QUrl::fromLocalFile(path));
        EXPECT_TRUE(Library().importArchiveReading());
        EXPECT_TRUE(SM().isBusy());
        EXPECT_TRUE(Library().archiveLibraryEntries().isEmpty());
        EXPECT_TRUE(WaitFor([this] { return !Library().importArchiveReading(); }, 60000));
        EXPECT_FALSE(SM().isBusy());
        return ready.count() == 1;
    }

    static QByteArray Entry(int type, QByteArray const& payload)
    {
        return QByteArray(1, char(type)) + QByteArray::fromHex("0101") + QByteArray(1, char(LIBRARY_OBJECT_GATE)) +
               QByteArray(1, char(0)) + QByteArray(1, char(payload.size())) + payload;
    }
    static void WriteEntry(int type, QString const& name, QByteArray const& bytes)
    {
        QString const path = cLibraryManager::EntryPath(true, type, name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray ReadFile(QString const& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
    }
    void Select(QList<QObject*> const& entries, QStringList const& names)
    {
        for (QObject* object : entries) {
            auto* entry = static_cast<cLibraryEntry*>(object);
            entry->setSelected(names.contains(entry->name()));
        }
    }

    struct sMember {
        QByteArray name;
        int type;   // AE_IFREG, AE_IFDIR, AE_IFLNK
        QByteArray data;
        QByteArray link;
    };
    // Built with libarchive directly, so that it holds what the application never writes.
    static void WriteArchive(QString const& path, QList<sMember> const& members)
    {
        archive* a = archive_write_new();
        archive_write_add_filter_gzip(a);
        archive_write_set_format_ustar(a);
        ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(path).constData()), ARCHIVE_OK);
        for (sMember const& m : members) {
            archive_entry* e = archive_entry_new();
            archive_entry_copy_pathname(e, m.name.constData());
            archive_entry_set_filetype(e, static_cast<unsigned>(m.type));
            archive_entry_set_perm(e, m.type == AE_IFDIR ? 0755 : 0644);
            archive_entry_set_size(e, m.type == AE_IFREG ? m.data.size() : 0);
            if (!m.link.isEmpty())
                archive_entry_copy_symlink(e, m.link.constData());
            archive_write_header(a, e);
            if (!m.data.isEmpty())
                archive_write_data(a, m.data.constData(), static_cast<size_t>(m.data.size()));
            archive_entry_free(e);
        }
        archive_write_close(a);
        archive_write_free(a);
    }

    std::unique_ptr<QSignalSpy> mDialogs;
};

TEST_F(cLibraryArchiveTest, ExportedEntriesImportIntoAnEmptyLibraryByteForByte)
{
    QByteArray const vocal = Entry(LIBRARY_ENTRY_GATE, "vocal gate");
    QByteArray const lead = Entry(LIBRARY_ENTRY_INPUT, "lead input");
    WriteEntry(LIBRARY_ENTRY_GATE, "Vocal", vocal);
    WriteEntry(LIBRARY_ENTRY_INPUT, "Lead", lead);
    WriteEntry(LIBRARY_ENTRY_COMP, "Bass", Entry(LIBRARY_ENTRY_COMP, "bass"));
    Library().updateAll();
    ASSERT_EQ(Library().userLibraryEntries().size(), 3);
    Select(Library().userLibraryEntries(), {"Vocal", "Lead"});

    // No extension given (or one in capitals): ".lba" is added.
    QString const target = cTempHome::Path() + "/export/Show";
    QDir().mkpath(cTempHome::Path() + "/export");
    SM().setBusy(true);
    Library().exportUserLibraries(QUrl::fromLocalFile(target));
    EXPECT_EQ(LastDialog(), QStringLiteral("Export complete"));
    EXPECT_FALSE(SM().isBusy());
    QString const archivePath = target + ".lba";
    ASSERT_TRUE(QFile::exists(archivePath));
    EXPECT_EQ(QDir(cTempHome::Path() + "/export").entryList(QDir::Files), QStringList{"Show.lba"});

    // A gzip'd ustar archive with the two entries under their folders.
    QStringList members;
    archive* a = archive_read_new();
    archive_read_support_filter_all(a);
    archive_read_support_format_all(a);
    ASSERT_EQ(archive_read_open_filename(a, QFile::encodeName(archivePath).constData(), 10240), ARCHIVE_OK);
    archive_entry* e = nullptr;
    while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
        members << QString::fromUtf8(archive_entry_pathname(e));
        EXPECT_EQ(archive_format(a), ARCHIVE_FORMAT_TAR_USTAR);
    }
    EXPECT_EQ(archive_filter_code(a, 0), ARCHIVE_FILTER_GZIP);
    archive_read_free(a);
    members.sort();
    EXPECT_EQ(members.join(' ').toStdString(),
              "Libraries/Gate/ Libraries/Gate/Vocal.lbf Libraries/Input/ Libraries/Input/Lead.lbf");

    // Into an emptied library.
    Library().clearUserLibraries();
    ASSERT_TRUE(Library().userLibraryEntries().isEmpty());
    ASSERT_TRUE(Import(archivePath));
    QList<QObject*> const listed = Library().archiveLibraryEntries();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(static_cast<cLibraryEntry*>(listed[0])->name(), QStringLiteral("Lead"));   // by type: Input first
    EXPECT_EQ(static_cast<cLibraryEntry*>(listed[1])->libraryType(), QStringLiteral("Gate"));
    Library().selectAllArchiveLibraries();
    EXPECT_FALSE(Library().importArchiveLibrariesCollide());
    Library().importArchiveLibraries();
    EXPECT_EQ(LastDialog(), QStringLiteral("Library import complete"));
    EXPECT_FALSE(SM().isBusy());
    EXPECT_TRUE(Library().archiveLibraryEntries().isEmpty());
    EXPECT_EQ(ReadFile(cLibraryManager::EntryPath(true, LIBRARY_ENTRY_GATE, "Vocal")), vocal);
    EXPECT_EQ(ReadFile(cLibraryManager::EntryPath(true, LIBRARY_ENTRY_INPUT, "Lead")), lead);
    EXPECT_EQ(Library().userLibraryEntries().size(), 2);

    // An entry that cannot be written into the library fails the import with its name.
    QDir(cLibraryManager::UserRoot() + "Input").removeRecursively();
    QFile blocker(cLibraryManager::UserRoot() + "Input");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(Import(archivePath));
    Library().selectAllArchiveLibraries();
    SM().setBusy(true);
    Library().importArchiveLibraries();
    EXPECT_EQ(LastDialog(), QStringLiteral("Library import failed\nUnable to write library entries: Lead"));
    EXPECT_FALSE(SM().isBusy());
    EXPECT_EQ(ReadFile(cLibraryManager::EntryPath(true, LIBRARY_ENTRY_GATE, "Vocal")), vocal);
    QFile::remove(cLibraryManager::UserRoot() + "Input");

    // Importing the same again collides with what is there now.
    ASSERT_TRUE(Import(archivePath));
    Select(Library().archiveLibraryEntries(), {"Vocal"});
    EXPECT_TRUE(Library().importArchiveLibrariesCollide());
    Library().clearImportArchive();
    EXPECT_TRUE(Library().archiveLibraryEntries().isEmpty());
}

TEST_F(cLibraryArchiveTest, HostileArchivesImportNothingAndSaySo)
{
    cLogCapture log;
    QString const outside = cTempHome::Path() + "/outside";
    QDir().mkpath(outside);
    QByteArray const entry = Entry(LIBRARY_ENTRY_GATE, "x");
    struct sCase {
        char const* what;
        QList<sMember> members;
    };
    QList<sCase> const cases = {
        {"a '..' climbing out", {{"Libraries/Gate/../../../outside/climbed.lbf", AE_IFREG, entry, {}}}},
        {"an absolute path", {{QFile::encodeName(outside + "/absolute.lbf"), AE_IFREG, entry, {}}}},
        {"a link to a file outside",
         {{"Libraries/Gate/", AE_IFDIR, {}, {}}, {"Libraries/Gate/linked.lbf", AE_IFLNK, {}, QFile::encodeName(outside + "/target.lbf")}}},
        {"a folder linked outside, then a file through it",
         {{"Libraries/", AE_IFDIR, {}, {}}, {"Libraries/Comp", AE_IFLNK, {}, "../../outside"},
          {"Libraries/Comp/through.lbf", AE_IFREG, entry, {}}}},
        {"a proper entry, then a '..'",
         {{"Libraries/Gate/Fine.lbf", AE_IFREG, entry, {}}, {"../outside/late.lbf", AE_IFREG, entry, {}}}},
    };
    int n = 0;
    for (sCase const& c : cases) {
        QString const path = cTempHome::Path() + QStringLiteral("/hostile%1.lba").arg(++n);
        WriteArchive(path, c.members);
        mDialogs->clear();
        log.Clear();
        EXPECT_FALSE(Import(path)) << c.what;
        EXPECT_TRUE(LastDialog().startsWith(QStringLiteral("Library import failed\n"))) << c.what << ": "
                                                                                       << LastDialog().toStdString();
        EXPECT_FALSE(log.Errors().isEmpty()) << c.what;
        EXPECT_FALSE(SM().isBusy()) << c.what;
        EXPECT_TRUE(Library().archiveLibraryEntries().isEmpty()) << c.what;
        EXPECT_TRUE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty()) << c.what;
    }
    EXPECT_FALSE(QDir(cLibraryManager::UserRoot()).exists());

    // Not an archive at all.
    QFile junk(cTempHome::Path() + "/junk.lba");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an archive");
    junk.close();
    mDialogs->clear();
    EXPECT_FALSE(Import(junk.fileName()));
    EXPECT_TRUE(LastDialog().startsWith(QStringLiteral("Library import failed\n")));
    EXPECT_FALSE(SM().isBusy());

    // Links that stay inside, files outside the type folders and other names are left out.
    QString const mixed = cTempHome::Path() + "/mixed.lba";
    WriteArchive(mixed, {{"Libraries/Gate/Kept.lbf", AE_IFREG, entry, {}},
                         {"Libraries/Gate/Notes.txt", AE_IFREG, "text", {}},
                         {"Libraries/Gate/Alias.lbf", AE_IFLNK, {}, "Kept.lbf"},
                         {"Libraries/Stray.lbf", AE_IFREG, entry, {}},
                         {"Libraries/Unknown/Other.lbf", AE_IFREG, entry, {}}});
    ASSERT_TRUE(Import(mixed));
    ASSERT_EQ(Library().archiveLibraryEntries().size(), 1);
    EXPECT_EQ(static_cast<cLibraryEntry*>(Library().archiveLibraryEntries()[0])->name(), QStringLiteral("Kept"));
    Library().clearImportArchive();
}

// Members of zeros written a mebibyte at a time: a few hundred kB of gzip for any size.
struct sBombMember {
    QByteArray name;
    qint64 size;
};
void WriteBomb(QString const& path, QList<sBombMember> const& members)
{
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_ustar(a);
    ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(path).constData()), ARCHIVE_OK);
    QByteArray const zeros(1 << 20, '\0');
    for (sBombMember const& m : members) {
        archive_entry* e = archive_entry_new();
        archive_entry_copy_pathname(e, m.name.constData());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, m.size);
        archive_write_header(a, e);
        for (qint64 done = 0; done < m.size; done += zeros.size())
            archive_write_data(a, zeros.constData(), static_cast<size_t>(qMin<qint64>(zeros.size(), m.size - done)));
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// Everything below the folder, with each file's bytes.
QMap<QString, QByteArray> Tree(QString const& root)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString const path = it.next();
        QFile file(path);
        tree.insert(path.mid(root.size()), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return tree;
}

TEST_F(cLibraryArchiveTest, BombsAndDamagedArchivesAreRefusedWhileReadAndLeaveNothing)
{
    // What is there before stays as it is.
    WriteEntry(LIBRARY_ENTRY_GATE, "Vocal", Entry(LIBRARY_ENTRY_GATE, "vocal gate"));
    QRandomGenerator random(54);
    for (int i = 0; i < 40; ++i) {
        QByteArray payload(200, '\0');
        for (char& c : payload)
            c = char(random.bounded(256));
        WriteEntry(LIBRARY_ENTRY_INPUT, QStringLiteral("Input %1").arg(i), Entry(LIBRARY_ENTRY_INPUT, payload));
    }
    Library().updateAll();
    Library().selectAllUserLibraries();
    QString const good = cTempHome::Path() + "/good.lba";
    Library().exportUserLibraries(QUrl::fromLocalFile(good));
    ASSERT_EQ(LastDialog(), QStringLiteral("Export complete"));
    QByteArray const goodBytes = ReadFile(good);
    ASSERT_GT(goodBytes.size(), 1000);
    QMap<QString, QByteArray> const library = Tree(cLibraryManager::UserRoot());
    ASSERT_EQ(library.size(), 2 + 41);

    QString const tooLarge = QStringLiteral("Library import failed\nThe archive is larger than a library archive may be");
    QString const damaged = QStringLiteral("Library import failed\nThe archive is damaged or holds unsafe paths");
    QList<sBombMember> members;
    for (int i = 0; i < 7; ++i)
        members.append({"Libraries/Gate/Bomb" + QByteArray::number(i) + ".lbf", qint64(10) << 20});
    QList<sBombMember> many;
    for (int i = 0; i <= nLibraryArchive::MAX_MEMBERS; ++i)
        many.append({"Libraries/Gate/" + QByteArray::number(i) + ".lbf", 3});
    struct sCase {
        char const* what;
        std::function<void(QString const&)> make;
        QString dialog;
    };
    QList<sCase> const cases = {
        {"one member past the entry cap",
         [](QString const& path) { WriteBomb(path, {{"Libraries/Gate/Bomb.lbf", nLibraryArchive::MAX_MEMBER_BYTES + 1}}); },
         tooLarge},
        {"members each within the entry cap, past the archive's", [&](QString const& path) { WriteBomb(path, members); },
         tooLarge},
        {"more members than an archive may hold", [&](QString const& path) { WriteBomb(path, many); }, tooLarge},
        {"an exported archive cut in half",
         [&](QString const& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(goodBytes.left(goodBytes.size() / 2));
         },
         damaged},
        {"an exported archive with bytes changed inside",
         [&](QString const& path) {
             QByteArray bytes = goodBytes;
             for (int i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i)
                 bytes[i] = char(bytes[i] ^ 0x5A);
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(bytes);
         },
         damaged},
    };
    cLogCapture log;
    int n = 0;
    for (sCase const& c : cases) {
        QString const path = cTempHome::Path() + QStringLiteral("/refused%1.lba").arg(++n);
        c.make(path);
        EXPECT_LT(QFileInfo(path).size(), 1 << 20) << c.what;
        mDialogs->clear();
        log.Clear();
        EXPECT_FALSE(Import(path)) << c.what;
        EXPECT_TRUE(LastDialog().startsWith(c.dialog)) << c.what << ": " << LastDialog().toStdString();
        EXPECT_TRUE(log.HasError(QStringLiteral("Library import of"))) << c.what;
        EXPECT_TRUE(Library().archiveLibraryEntries().isEmpty()) << c.what;
        EXPECT_EQ(Tree(cLibraryManager::UserRoot()), library) << c.what;
        EXPECT_TRUE(QDir(QDir::tempPath()).entryList({"zrx-library-*"}, QDir::AllEntries | QDir::Hidden).isEmpty())
            << c.what;
    }

    // The good archive still imports after all that.
    ASSERT_TRUE(Import(good));
    EXPECT_EQ(Library().archiveLibraryEntries().size(), 41);
    Library().clearImportArchive();
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({"zrx-library-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(cLibraryArchiveTest, AnExportThatCannotBeWrittenSaysSoAndClearsBusy)
{
    WriteEntry(LIBRARY_ENTRY_GATE, "Vocal", Entry(LIBRARY_ENTRY_GATE, "v"));
    Library().updateAll();
    Library().selectAllUserLibraries();
    QFile blocker(cTempHome::Path() + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    cLogCapture log;
    SM().setBusy(true);
    Library().exportUserLibraries(QUrl::fromLocalFile(cTempHome::Path() + "/blocked/Show.lba"));
    EXPECT_TRUE(LastDialog().startsWith(QStringLiteral("Library export failed\n"))) << LastDialog().toStdString();
    EXPECT_TRUE(log.HasError(QStringLiteral("Library export to")));
    EXPECT_FALSE(SM().isBusy());

    // An entry that went missing after it was listed fails the export too.
    QFile::remove(cLibraryManager::EntryPath(true, LIBRARY_ENTRY_GATE, "Vocal"));
    SM().setBusy(true);
    Library().exportUserLibraries(QUrl::fromLocalFile(cTempHome::Path() + "/Show.lba"));
    EXPECT_EQ(LastDialog(), QStringLiteral("Library export failed\nUnable to read library entry 'Vocal'"));
    EXPECT_FALSE(QFile::exists(cTempHome::Path() + "/Show.lba"));
    EXPECT_FALSE(SM().isBusy());
}

} // namespace

} // namespace test_library_archives
