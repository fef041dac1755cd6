// Show files: a work folder written by cShowFileWriter is a gzip'd tar of exactly its
// members, read back by cShowFileReader with the same content; damaged and hostile files are
// refused with their message, leave no work folder and write nothing outside it.
#include "Common/ArchiveManager.h"
#include "Common/MixerConfiguration.h"
#include "Common/Scene.h"
#include "SystemManager/ShowFileFormat.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include "QtPrinters.h"
#include <gtest/gtest.h>
#include <memory>

namespace test_show_file_format {

using namespace nShowFile;

// Readable QString values in failure messages.

namespace {

// A file that cannot be opened reads as empty, so a comparison with empty content does not prove
// that the file exists.
QByteArray ReadAll(QString const& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because the ASSERT macros need it. A failure ends this helper but not the calling
// test, which goes on with the failure recorded.
void WriteFile(QString const& path, QByteArray const& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(data), data.size());
}

// A complete scene file named after its scene.
QByteArray SceneFileBytes(QString const& name)
{
    auto scene = std::make_unique<cUnitScene>();
    scene->mSceneHeader.SetName(name);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // EXPECT and not ASSERT, since this function returns a value; after a failure the bytes
    // written so far are returned.
    EXPECT_TRUE(scene->WriteSceneFile(buffer));
    return buffer.data();
}

// Every file, folder and link below root, relative to it.
QStringList Tree(QString const& root)
{
    QStringList all;
    // Hidden and System are included so that dot files and dangling links left behind show up too.
    // Links are listed but not followed.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order, and callers compare whole lists.
    all.sort();
    return all;
}

// A private temporary folder for the work folders of one test (TMPDIR points into it).
class ShowFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mBase.isValid());
        // Saved before the change so that TearDown can put the caller's value back.
        mOldTmp = qgetenv("TMPDIR");
        // A folder of its own inside mBase: shows and inputs are written beside it, so anything
        // found in Tree(mTmp) was left by a reader or writer.
        mTmp = mBase.filePath("t");
        ASSERT_TRUE(QDir().mkpath(mTmp));
        qputenv("TMPDIR", QFile::encodeName(mTmp));
        // Proves that Qt really takes its temporary path from the variable; otherwise the checks
        // for leftover folders would look in the wrong place and pass. Canonical paths are
        // compared because the temporary root may itself be reached through a link.
        ASSERT_EQ(QDir(QDir::tempPath()).canonicalPath(), QDir(mTmp).canonicalPath());
    }
    // Also undoes the second TMPDIR change that the failed-save test makes.
    void TearDown() override { qputenv("TMPDIR", mOldTmp); }

    // The ZRX-16 example: inputs 5 and 6 paired, six zones, zones 1 and 2 in 2 ways.
    static cMixerConfiguration Example()
    {
        cMixerConfiguration c(16, 16);
        // The index counts pairs from zero: pair 2 is inputs 5 and 6, and becomes the third letter
        // in "mmSmmmmm".
        c.SetInputStereoPair(2, true);
        c.SetNumberOfZones(6);
        // Zones count from zero as well, so zones 0 and 1 give the two leading digits of
        // "2200000000000000".
        c.SetXOverWays(0, 2);
        c.SetXOverWays(1, 2);
        return c;
    }

    // A show written by the writer with scene files, audio and a custom-controller file.
    QString WriteShow(QString const& name, int unitType, bool background = false)
    {
        // The order matters: Begin makes the work folder, members are then written straight into
        // ArchiveFolder(), and Finish or FinishInBackground packs them and puts the show at its
        // destination.
        cShowFileWriter writer;
        EXPECT_TRUE(writer.Begin(mBase.filePath(name), unitType));
        QDir const a(writer.ArchiveFolder());
        WriteFile(a.filePath("CurrentSettings.dat"), SceneFileBytes("current"));
        WriteFile(a.filePath("Scene1.dat"), SceneFileBytes("scene one"));
        // One lower-case and one upper-case track suffix plus a file that is no track, so that
        // AudioFiles has something to filter.
        WriteFile(a.filePath("Audio/01 - Intro.wav"), "wav");
        WriteFile(a.filePath("Audio/b.FLAC"), "flac");
        WriteFile(a.filePath("Audio/notes.txt"), "txt");
        EXPECT_TRUE(writer.WriteMixerConfig(Example()));
        if (background) {
            // The spy is attached before packing starts so that the signal cannot be missed.
            QSignalSpy finished(&writer, &cShowFileWriter::finished);
            EXPECT_TRUE(writer.FinishInBackground());
            // If the packing is already over, finished must still be undelivered. The wait below
            // counts only signals that arrive while it runs, so an earlier one would make it time
            // out.
            EXPECT_TRUE(writer.IsPacking() || finished.count() == 0);
            EXPECT_TRUE(finished.wait(20000)) << "packing in the background never ended";
            EXPECT_FALSE(writer.IsActive());
        } else {
            EXPECT_TRUE(writer.Finish());
        }
        // The destination with its suffix, so "Show" comes back as the path of Show.cfg.
        return writer.Destination();
    }

    QTemporaryDir mBase;
    QString mTmp;
    QByteArray mOldTmp;
};

// Opens the show in the reader, on this thread or in the background.
bool OpenShow(cShowFileReader& reader, QString const& path, bool background)
{
    // The direct call gives its verdict as the return value; the background path has to learn it
    // from whichever of the two signals arrives.
    if (!background)
        return reader.Open(path);
    QSignalSpy opened(&reader, &cShowFileReader::opened);
    QSignalSpy refused(&reader, &cShowFileReader::restoreRefused);
    // Not started means no signal is to be awaited.
    if (!reader.OpenInBackground(path))
        return false;
    EXPECT_TRUE(reader.IsChecking());
    // At most 200 rounds of 100 ms, about 20 seconds. Each round waits on opened alone, but a
    // refusal delivered meanwhile ends the loop at the next check, so it costs no more than the
    // rest of one round.
    for (int i = 0; i < 200 && opened.isEmpty() && refused.isEmpty(); ++i)
        opened.wait(100);
    EXPECT_FALSE(reader.IsChecking());
    return !opened.isEmpty();
}

// The parameter is true for packing and opening in the background, false for doing both on the
// calling thread.
class ShowFileRoundTripTest : public ShowFileTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ShowFileRoundTripTest, WrittenShowIsGzipTarOfExactlyItsMembersAndReadsBack)
{
    bool const background = GetParam();
    QString const show = WriteShow("Show", nZRXUnitType::ZRX_16_DUNMOLE, background);
    ASSERT_EQ(show, mBase.filePath("Show.cfg"));
    // The two bytes that start every gzip stream.
    EXPECT_EQ(ReadAll(show).left(2), QByteArray("\x1f\x8b"));
    EXPECT_EQ(Tree(mTmp), QStringList()) << "the writer's work folder stays behind";

    QProcess tar;
    // The system's tar reads the file, so the format is checked independently of the project's own
    // archive code.
    tar.start("tar", {"tzf", show});
    ASSERT_TRUE(tar.waitForFinished(10000));
    ASSERT_EQ(tar.exitCode(), 0) << tar.readAllStandardError().toStdString();
    QStringList listed = QString::fromUtf8(tar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // tar lists folders with a trailing slash; it is removed so that "archive/Audio/" matches the
    // expected "archive/Audio".
    for (QString& n : listed)
        if (n.endsWith('/'))
            n.chop(1);
    // Members come in the order they were packed, which is not part of the check.
    listed.sort();
    // Every entry name begins with "archive/" (the folder itself has no entry of its own).
    QStringList const expected{"archive/Audio",
                               "archive/Audio/01 - Intro.wav",
                               "archive/Audio/b.FLAC",
                               "archive/Audio/notes.txt",
                               "archive/CurrentSettings.dat",
                               "archive/Mixer.cfg",
                               "archive/Scene1.dat",
                               "archive/UnitType_ZRX-16-Unit.txt",
                               "archive/Version.txt"};
    EXPECT_EQ(listed, expected);

    // The member formats, as tar itself unpacks them.
    QTemporaryDir out;
    QProcess untar;
    untar.start("tar", {"xzf", show, "-C", out.path()});
    ASSERT_TRUE(untar.waitForFinished(10000));
    ASSERT_EQ(untar.exitCode(), 0);
    QDir const a(out.filePath("archive"));
    // The first line is the format version that the reader returns as 4 below; the second is
    // descriptive text.
    EXPECT_EQ(ReadAll(a.filePath("Version.txt")), QByteArray("4\nV1.31 - Rev. 76070\n"));
    // Example() line by line after the heading: eight input pairs with the third stereo, eight
    // zone pairs all mono, six zones, then one digit of crossover ways for each of the sixteen
    // zones.
    EXPECT_EQ(ReadAll(a.filePath("Mixer.cfg")), QByteArray("MixerConfigV1\nmmSmmmmm\nmmmmmmmm\n6\n2200000000000000\n"));
    // The unit type is carried by the file name alone. A missing file would also give size 0 here,
    // but the listing above has already shown that it is there.
    EXPECT_EQ(QFileInfo(a.filePath("UnitType_ZRX-16-Unit.txt")).size(), 0);

    cShowFileReader reader;
    ASSERT_TRUE(OpenShow(reader, show, background)) << reader.LastError().toStdString();
    EXPECT_EQ(reader.UnitType(), 3);
    EXPECT_EQ(reader.Version(), 4);
    EXPECT_EQ(ReadAll(QDir(reader.ArchiveFolder()).filePath("Scene1.dat")), SceneFileBytes("scene one"));
    EXPECT_EQ(ReadAll(QDir(reader.ArchiveFolder()).filePath("CurrentSettings.dat")), SceneFileBytes("current"));
    cMixerConfiguration back(16, 16);
    // Applied to a fresh configuration of the same size, so that whatever matches Example() must
    // have come from the file.
    ApplyMixerConfigFileContents(reader.MixerConfig(), back);
    EXPECT_TRUE(back.SameConfiguration(Example()));
    // The list depends on the unit asked about: the ZRX-32 is offered the wav only, the ZRX-64 the
    // FLAC as well, whatever the case of its suffix. The text file is a track for neither.
    EXPECT_EQ(reader.AudioFiles(nZRXUnitType::ZRX_32_TOVEMARK), QStringList{"01 - Intro.wav"});
    QStringList on64 = reader.AudioFiles(nZRXUnitType::ZRX_64_BRINDLET);
    on64.sort();
    EXPECT_EQ(on64, (QStringList{"01 - Intro.wav", "b.FLAC"}));
    // WriteShow adds no such member.
    EXPECT_FALSE(reader.HasCustomControllerConfig());

    // The reader's folder is private to this process and goes with Close().
    QString const work = reader.WorkFolder();
    // The path is taken before Close() so that its removal can be checked afterwards.
    EXPECT_TRUE(work.startsWith(QDir(mTmp).absolutePath() + "/systemmanagerrestore-"));
    // The mask picks out read and write for others and read for the group; none of these bits may
    // be set.
    EXPECT_EQ(QFileInfo(work).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);
    reader.Close();
    EXPECT_FALSE(QFileInfo::exists(work));
}

INSTANTIATE_TEST_SUITE_P(OnThisThreadAndInTheBackground, ShowFileRoundTripTest, ::testing::Bool());

TEST_F(ShowFileTest, ShowFileSuffixAndUnitTypeTags)
{
    // The suffix test is case-sensitive: "Show.cfg" stays as it is, while "Show.CFG" is given a
    // second suffix.
    struct sCase {
        char const* in;
        char const* out;
    } const cases[] = {{"/x/Show", "/x/Show.cfg"}, {"/x/Show.cfg", "/x/Show.cfg"}, {"/x/Show.CFG", "/x/Show.CFG.cfg"}};
    for (auto const& c : cases)
        EXPECT_EQ(WithShowFileSuffix(c.in), QString(c.out)) << c.in;
    // 0 stands for an unknown unit and has a tag of its own, which the reader accepts, as the good
    // variants below show.
    EXPECT_EQ(UnitTypeFileName(0), "UnitType_Error.txt");
    EXPECT_EQ(UnitTypeFileName(1), "UnitType_ZRX-64-Unit.txt");
    EXPECT_EQ(UnitTypeFileName(2), "UnitType_ZRX-32-Unit.txt");
    EXPECT_EQ(UnitTypeFileName(3), "UnitType_ZRX-16-Unit.txt");
    for (int v : {1, 2, 3, 4})
        EXPECT_TRUE(IsValidShowVersion(v)) << v;
    // The values next to the valid range 1 to 4 and some larger numbers, all refused.
    for (int v : {0, 5, 152, 200, 203, 204})
        EXPECT_FALSE(IsValidShowVersion(v)) << v;
}

TEST_F(ShowFileTest, AFailedSaveLeavesNoShowAndNoWorkFolder)
{
    // A file where the destination's folder should be: the show cannot be put in place.
    WriteFile(mBase.filePath("notafolder"), "x");
    // Deliberately not a real show: its exact bytes are compared at the end to prove that no
    // failed save replaced it.
    WriteFile(mBase.filePath("Old.cfg"), "old show");
    struct sCase {
        char const* name;
        char const* destination;
        // Whether Mixer.cfg is written; without it the show is incomplete and Finish must refuse.
        bool mixer;
    } const cases[] = {
        {"destination not writable", "notafolder/Show", true},
        {"Mixer.cfg missing", "Old.cfg", false},
    };
    for (auto const& c : cases) {
        cShowFileWriter writer;
        QSignalSpy failed(&writer, &cShowFileWriter::saveFailed);
        QSignalSpy finished(&writer, &cShowFileWriter::finished);
        // Begin succeeds in both cases, even though the first destination lies below a plain file:
        // the destination is not proved writable until Finish.
        ASSERT_TRUE(writer.Begin(mBase.filePath(c.destination), 1)) << c.name;
        WriteFile(QDir(writer.ArchiveFolder()).filePath("CurrentSettings.dat"), SceneFileBytes("current"));
        if (c.mixer)
            ASSERT_TRUE(writer.WriteMixerConfig(Example()));
        EXPECT_FALSE(writer.Finish()) << c.name;
        // Exactly one message for a failure; two would show the user the same error twice.
        ASSERT_EQ(failed.count(), 1) << c.name;
        EXPECT_EQ(failed.at(0).at(0).toString(), QString(SAVE_FAILED_TEXT));
        EXPECT_EQ(finished.count(), 0);
        EXPECT_FALSE(writer.IsActive());
        EXPECT_EQ(Tree(mTmp), QStringList()) << c.name;
    }
    EXPECT_FALSE(QFileInfo::exists(mBase.filePath("notafolder/Show.cfg")));

    // No work folder can be made: both ends say so.
    qputenv("TMPDIR", QFile::encodeName(mBase.filePath("notafolder")));
    // A new writer and reader are needed, since the work folder's place is taken from TMPDIR,
    // which now names a plain file.
    cShowFileWriter writer;
    QSignalSpy failed(&writer, &cShowFileWriter::saveFailed);
    EXPECT_FALSE(writer.Begin(mBase.filePath("New"), 1));
    EXPECT_EQ(failed.count(), 1);
    cShowFileReader reader;
    QSignalSpy refused(&reader, &cShowFileReader::restoreRefused);
    // Old.cfg is no archive either, so the message checked below also shows that the work folder
    // is made before the content is judged.
    EXPECT_FALSE(reader.Open(mBase.filePath("Old.cfg")));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.at(0).at(0).toString(), QString(RESTORE_NO_WORK_FOLDER_TEXT));
    EXPECT_FALSE(QFileInfo::exists(mBase.filePath("New.cfg")));
    EXPECT_EQ(ReadAll(mBase.filePath("Old.cfg")), QByteArray("old show")) << "an existing show was replaced";
}

// One archive entry made by hand: a file with content, or a symbolic link.
struct sEntry {
    // The name stored in the archive, written as given, so it may climb out of the folder or be
    // absolute.
    QString name;
    QByteArray content;
    // When this is not empty the entry is a link to it and content is ignored.
    QString linkTarget;
};

class BadShowFileTest : public ShowFileTest
{
protected:
    // The smallest set of members the reader accepts. The unit-type member must stay first: tests
    // remove it with removeFirst() or rename it through index 0.
    QList<sEntry> GoodEntries(QByteArray const& version = "4\nV1.31 - Rev. 76070\n") const
    {
        return {{"archive/UnitType_ZRX-64-Unit.txt", "", {}},
                {"archive/Version.txt", version, {}},
                {"archive/CurrentSettings.dat", SceneFileBytes("current"), {}},
                {"archive/Mixer.cfg", "MixerConfigV1\nmm\nmm\n1\n0000\n", {}}};
    }
    QString Pack(QString const& name, QList<sEntry> const& entries)
    {
        // Each archive has its own staging folder, so names must be unique within a test or inputs
        // would be mixed.
        QString const staging = mBase.filePath("staging-" + name);
        QStringList inputs, names;
        qint64 total = 0;
        for (int i = 0; i < entries.size(); ++i) {
            // Inputs are stored under their index and get their entry name only inside the
            // archive. A name such as "archive/../../evil.txt" therefore never touches the disk
            // while packing.
            QString const input = staging + "/" + QString::number(i);
            if (entries[i].linkTarget.isEmpty()) {
                WriteFile(input, entries[i].content);
                // Only file content counts towards the total; links add nothing.
                total += entries[i].content.size();
            } else {
                QDir().mkpath(staging);
                EXPECT_TRUE(QFile::link(entries[i].linkTarget, input));
            }
            // inputs and names run in parallel: the same position in both describes one entry.
            inputs << input;
            names << entries[i].name;
        }
        QString const path = mBase.filePath(name + ".tar");
        EXPECT_TRUE(cArchiveManager::Archive(inputs, total, names, cArchiveManager::ArchiveFileName(path, cArchiveManager::GZIP_COMPRESSION),
                                             cArchiveManager::GZIP_COMPRESSION, nullptr));
        return cArchiveManager::ArchiveFileName(path, cArchiveManager::GZIP_COMPRESSION);
    }
};

TEST_F(BadShowFileTest, GoodVariantsAreAccepted)
{
    // Without the unit-type member the show counts as type 1, the ZRX-64.
    QList<sEntry> noType = GoodEntries();
    noType.removeFirst();
    // "3\n" has no second line, so this also shows that the text after the version number is
    // optional.
    QList<sEntry> error = GoodEntries("3\n");
    error[0].name = "archive/UnitType_Error.txt";
    struct sCase {
        char const* name;
        QList<sEntry> entries;
        int type;
        int version;
    } const cases[] = {
        {"as written", GoodEntries(), 1, 4},
        {"no unit-type member counts as ZRX-64", noType, 1, 4},
        {"version 3 of an unknown unit", error, 0, 3},
    };
    for (auto const& c : cases) {
        cShowFileReader reader;
        // The archive is packed under the case's name, which thus becomes part of its file name.
        ASSERT_TRUE(reader.Open(Pack(c.name, c.entries))) << c.name << ": " << reader.LastError().toStdString();
        EXPECT_EQ(reader.UnitType(), c.type) << c.name;
        EXPECT_EQ(reader.Version(), c.version) << c.name;
    }
}

TEST_F(BadShowFileTest, DamagedAndHostileFilesAreRefusedWithTheirMessage)
{
    // The target for the absolute entry and for the link; it must still be empty after each case.
    QString const outside = mBase.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    QString const good = Pack("good", GoodEntries());
    QByteArray const goodBytes = ReadAll(good);

    // Extra entries go after the good ones, so the reader is refused because of them and not for
    // lack of a member.
    auto with = [&](QList<sEntry> extra) {
        QList<sEntry> e = GoodEntries();
        e += extra;
        return e;
    };
    auto without = [&](QString const& name) {
        QList<sEntry> e = GoodEntries();
        // Removing an entry moves the next one into its place, so the index steps back to look at
        // that position again.
        for (int i = 0; i < e.size(); ++i)
            if (e[i].name == name)
                e.removeAt(i--);
        return e;
    };
    QByteArray corrupt = goodBytes;
    // Every third byte is changed from offset 20 up to the last 8. The leading gzip magic and the
    // trailing checksum and length stay intact, so the damage lies in the compressed data itself.
    for (int i = 20; i < corrupt.size() - 8; i += 3)
        corrupt[i] = char(corrupt[i] ^ 0x5a);
    // Cut in half: a valid beginning with no proper end.
    WriteFile(mBase.filePath("truncated.cfg"), goodBytes.left(goodBytes.size() / 2));
    WriteFile(mBase.filePath("corrupt.cfg"), corrupt);
    WriteFile(mBase.filePath("plain.cfg"), "just some text\n");
    WriteFile(mBase.filePath("empty.cfg"), "");

    // A text with a place for the member's name, filled in by arg() for the cases that lack one.
    QString const missing = QString(RESTORE_MISSING_MEMBER_TEXT);
    struct sCase {
        char const* name;
        QString file;
        // The whole text expected from restoreRefused, so a file refused for the wrong reason
        // fails its case.
        QString message;
    } const cases[] = {
        {"truncated", mBase.filePath("truncated.cfg"), RESTORE_DAMAGED_TEXT},
        {"corrupt gzip", mBase.filePath("corrupt.cfg"), RESTORE_DAMAGED_TEXT},
        {"not an archive", mBase.filePath("plain.cfg"), RESTORE_DAMAGED_TEXT},
        {"empty file", mBase.filePath("empty.cfg"), RESTORE_DAMAGED_TEXT},
        {"no such file", mBase.filePath("none.cfg"), RESTORE_DAMAGED_TEXT},
        {"entry climbing out", Pack("dotdot", with({{"archive/../../evil.txt", "evil", {}}})), RESTORE_UNSAFE_ENTRY_TEXT},
        {"absolute entry", Pack("absolute", with({{outside + "/evil.txt", "evil", {}}})), RESTORE_UNSAFE_ENTRY_TEXT},
        {"entry beside the archive folder", Pack("beside", with({{"other/evil.txt", "evil", {}}})),
         RESTORE_UNSAFE_ENTRY_TEXT},
        {"symlink out", Pack("symlink", with({{"archive/Audio", {}, outside}, {"archive/Audio/evil.wav", "evil", {}}})),
         RESTORE_DAMAGED_TEXT},
        {"version 5", Pack("v5", GoodEntries("5\nV9\n")), RESTORE_INCOMPATIBLE_VERSION_TEXT},
        {"version not a number", Pack("vtext", GoodEntries("four\n")), RESTORE_INCOMPATIBLE_VERSION_TEXT},
        {"beta version 204", Pack("v204", GoodEntries("204\n")), RESTORE_INCOMPATIBLE_VERSION_TEXT},
        {"no Version.txt", Pack("nover", without("archive/Version.txt")), RESTORE_INCOMPATIBLE_VERSION_TEXT},
        {"unknown unit type", Pack("type99", [&] {
             // Built by a lambda called on the spot, because the first entry has to be renamed and
             // not added or removed.
             QList<sEntry> e = GoodEntries();
             e[0].name = "archive/UnitType_ZRX-99-Unit.txt";
             return e;
         }()),
         RESTORE_UNKNOWN_UNIT_TYPE_TEXT},
        {"two unit types", Pack("type2", with({{"archive/UnitType_ZRX-16-Unit.txt", "", {}}})),
         RESTORE_UNKNOWN_UNIT_TYPE_TEXT},
        {"no Mixer.cfg", Pack("nomixer", without("archive/Mixer.cfg")), missing.arg("Mixer.cfg")},
        {"no current settings", Pack("nocurrent", without("archive/CurrentSettings.dat")),
         missing.arg("CurrentSettings.dat")},
        {"damaged scene", Pack("badscene", with({{"archive/Scene7.dat", SceneFileBytes("seven").left(400), {}}})),
         RESTORE_DAMAGED_TEXT},
    };
    // Taken after the table is built: Pack has then written all its archives and staging folders,
    // and whatever appears later comes from a reader.
    QStringList const before = Tree(mBase.path());
    // The same table is run on this thread and in the background, where the refusal arrives
    // through the event loop but must be the same.
    for (bool const background : {false, true})
    for (auto const& c : cases) {
        // A fresh reader for each case, so that nothing carries over from an earlier refusal.
        cShowFileReader reader;
        QSignalSpy refused(&reader, &cShowFileReader::restoreRefused);
        EXPECT_FALSE(OpenShow(reader, c.file, background)) << c.name;
        ASSERT_EQ(refused.count(), 1) << c.name;
        EXPECT_EQ(refused.at(0).at(0).toString(), c.message) << c.name;
        EXPECT_FALSE(reader.IsOpen()) << c.name;
        // The folder must be gone by the time the refusal has been delivered; there is no waiting
        // here for a later removal.
        EXPECT_EQ(Tree(mTmp), QStringList()) << c.name << ": a work folder stays behind";
        EXPECT_EQ(Tree(outside), QStringList()) << c.name;
    }
    // Covers all of mBase, so it also catches a file written beside the work folders, where
    // "archive/../../evil.txt" would try to land.
    EXPECT_EQ(Tree(mBase.path()), before) << "something was written outside the work folder";
}

} // namespace

}  // namespace test_show_file_format
