// Show files saved from and restored into an offline ZRX-64 run by the system manager: the
// saved file is a gzip'd tar of exactly its members; restored into a fresh unit (its stored
// state wiped) the same mixer configuration and scenes come back; damaged, hostile and
// foreign files are refused with their message and leave the unit as it was; a save that
// fails says so and leaves no file and no work folder.
//
// The offline unit's own scene manager in this build keeps no scenes, so the test gives the
// unit a scene manager that does (FakeSceneManager.h): registered before the unit is built,
// it keeps the name "Unit Scene Manager".
#include "AppCoreFixture.h"
#include "FakeSceneManager.h"
#include "RecordingNetObject.h"

#include "Common/ArchiveManager.h"
#include "SystemManager/ShowFileConfigOptions.h"
#include "SystemManager/ShowFileFormat.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/ValueConversions.h"
#include "TWNet/Core/Syscall.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>
#include "QtPrinters.h"

namespace test_show_file_save_restore {

using namespace nConfigOptionsNameSpace;



namespace {

QByteArray ReadAll(QString const& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(QString const& path, QByteArray const& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// The unit's mixer configuration as the hub holds it.
struct sMixerState {
    QList<bool> inputPairs;
    int zones = 0;
    QList<bool> zonePairs;
    QList<int> ways;
    bool operator==(sMixerState const& o) const
    {
        return inputPairs == o.inputPairs && zones == o.zones && zonePairs == o.zonePairs && ways == o.ways;
    }
};

class ShowFileSaveRestoreTest : public cAppCoreFixture
{
protected:
    void SetUp() override
    {
        cTempHome::Path();
        // Work folders go to a temporary folder of this test, so that what stays behind shows.
        ASSERT_TRUE(mTmp.isValid());
        ASSERT_TRUE(mShows.isValid());
        qputenv("TMPDIR", QFile::encodeName(mTmp.path()));
        cAppCoreFixture::SetUp();
        if (UsesFakeScenes()) {
            cSyscallMessagesPollLocker lock;
            mScenes = std::make_unique<cFakeSceneManager>();
            mScenes->PopulateAll(5);
        }
        SM().SetRestoreUnitWaitLimit(15000);
    }

    void TearDown() override
    {
        Disconnect();
        {
            cSyscallMessagesPollLocker lock;
            mScenes.reset();
        }
        cAppCoreFixture::TearDown();
    }

    // Most cases put a scene manager of the test's in front of the unit's own, so that the
    // unit's scenes can be set up, refused and counted; the round trip uses the unit's own.
    virtual bool UsesFakeScenes() const { return true; }

    void RunOfflineZRX64()
    {
        SM().RunOffline(nZRXUnitType::ZRX_64_BRINDLET);
        ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit(); }, 120000)) << "the offline ZRX-64 did not connect";
        ASSERT_NE(SM().MixerConfigurationHub(), nullptr);
        // The hub has the unit's first zone report once the connection is complete.
        ASSERT_TRUE(WaitFor([this] { return !SM().isBusy(); }, 20000));
    }

    void Disconnect()
    {
        if (!mSystemManager || SM().ConnectionState() == cSystemManager::NOT_CONNECTED)
            return;
        SM().disconnectFromUnit();
        EXPECT_TRUE(WaitFor([this] {
            return SM().ConnectionState() == cSystemManager::NOT_CONNECTED && SM().OfflineUnit() == nullptr;
        }, 20000));
    }

    // A fresh unit: the unit's stored state (its per-type folders) and its scenes are gone.
    void WipeUnit()
    {
        Disconnect();
        for (QString const& folder : {cFileLocations::DataDirectory(), cFileLocations::PersistentDataDirectory()})
            if (!folder.isEmpty())
                QDir(folder).removeRecursively();
        if (!mScenes)
            return;
        cSyscallMessagesPollLocker lock;
        mScenes->mScenes.clear();
        mScenes->mUploaded.clear();
        mScenes->mUploadSources.clear();
        mScenes->mDeleted.clear();
    }

    // The unit's own scene files, by name, with their contents.
    QMap<QString, QByteArray> UnitSceneFiles()
    {
        QMap<QString, QByteArray> files;
        QDir const dir(cFileLocations::ScenesDirectory());
        for (QString const& name : dir.entryList(QDir::Files))
            files[name] = ReadAll(dir.filePath(name));
        return files;
    }
    // Scene n of the unit as its scene file holds it.
    sFakeStoredScene UnitScene(UWORD n)
    {
        auto scene = std::make_unique<cUnitScene>();
        QFile f(cFileLocations::ScenesDirectory() + QString("Scene %1.dat").arg(n + 1));
        if (f.open(QIODevice::ReadOnly))
            scene->ReadSceneFile(f);
        return sFakeStoredScene::FromScene(*scene);
    }

    sMixerState MixerState()
    {
        auto* hub = SM().MixerConfigurationHub();
        if (!hub)
            return {};
        return {hub->GetInputsStereoConfig(), hub->NumberOfZones(), hub->GetZonesStereoConfig(),
                hub->GetZonesXOverConfig()};
    }

    // A configuration unlike the unit's defaults: two input pairs, ten zones of which one
    // stereo pair, crossovers on two zones.
    sMixerState ChangedMixerState()
    {
        sMixerState s = MixerState();
        for (int p : {0, 3})
            s.inputPairs[p] = !s.inputPairs[p];
        s.zones = 10;
        for (bool& b : s.zonePairs)
            b = false;
        s.zonePairs[1] = true;
        for (int& w : s.ways)
            w = 0;
        s.ways[0] = 2;
        s.ways[4] = 3;
        return s;
    }

    void SetMixerState(sMixerState const& s)
    {
        auto* hub = SM().MixerConfigurationHub();
        hub->SetInputsStereoConfig(s.inputPairs);
        hub->SetZonesConfig(s.zones, s.zonePairs, s.ways, false);
        ASSERT_TRUE(WaitFor([&] { return MixerState() == s && !SM().isBusy(); }, 20000))
            << "the unit did not take the new mixer configuration";
    }

    // Runs a save to completion; the main-dialog messages it showed.
    QStringList Save(QString const& path, int options = 0)
    {
        QSignalSpy dialogs(&SM(), &cSystemManager::showMainDialogSignal);
        SM().writeConfig(QUrl::fromLocalFile(path), options);
        EXPECT_TRUE(WaitFor([this] { return !SM().writingConfig(); }, 240000)) << "the save never ended";
        EXPECT_FALSE(SM().isBusy());
        QStringList messages;
        for (auto const& d : dialogs)
            messages << d.at(0).toString();
        return messages;
    }

    // Starts a restore and waits until it asks for options, is refused or ends.
    QStringList Restore(QString const& path, bool* askedForOptions = nullptr)
    {
        QSignalSpy dialogs(&SM(), &cSystemManager::showMainDialogSignal);
        QSignalSpy options(&SM(), &cSystemManager::showRestoreConfigOptions);
        SM().restoreConfig(QUrl::fromLocalFile(path));
        EXPECT_TRUE(WaitFor([&] { return !options.isEmpty() || (!SM().restoringConfig() && !SM().isBusy()); }, 240000))
            << "the restore never ended";
        if (askedForOptions)
            *askedForOptions = !options.isEmpty();
        QStringList messages;
        for (auto const& d : dialogs)
            messages << d.at(0).toString();
        return messages;
    }

    // Work folders of the show files left in the temporary folder once their removal (on a
    // worker thread) has had its time.
    QStringList WorkFoldersLeft() const
    {
        auto left = [this] {
            return QDir(mTmp.path()).entryList({"systemmanager*"}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        };
        WaitFor([&] { return left().isEmpty(); }, 5000);
        return left();
    }

    // The scenes the application uploaded; the unit keeps its own current settings across a
    // mixer configuration change by an upload of its own, which is not counted.
    QVector<UWORD> ShowSceneUploads()
    {
        cSyscallMessagesPollLocker lock;
        UWORD const unitsOwn = gRegistryRouter->FindHandle("Unit Scene Manager Intermediate");
        QVector<UWORD> uploads;
        for (int i = 0; i < mScenes->mUploaded.size(); ++i)
            if (mScenes->mUploadSources.value(i) != unitsOwn)
                uploads << mScenes->mUploaded[i];
        return uploads;
    }
    QVector<UWORD> SceneTraffic()
    {
        QVector<UWORD> const uploads = ShowSceneUploads();
        cSyscallMessagesPollLocker lock;
        return uploads + mScenes->mDeleted;
    }

    QString ShowPath(QString const& name) const { return QDir(mShows.path()).filePath(name); }

    // A show made by the show-file writer without asking the unit: the unit's mixer
    // configuration as the hub holds it, the current settings and scenes 1 to 3, and what
    // extra adds to the archive folder.
    QString CraftShow(QString const& name, std::function<void(QDir const& archive)> const& extra = {})
    {
        cShowFileWriter writer;
        EXPECT_TRUE(writer.Begin(ShowPath(name), nZRXUnitType::ZRX_64_BRINDLET));
        QDir const archive(writer.ArchiveFolder());
        auto scene = std::make_unique<cUnitScene>();
        for (UWORD n : {CURRENT_SETTINGS_SCENE_NUMBER, UWORD(0), UWORD(1), UWORD(2)}) {
            FillFakeScene(n, *scene);
            QFile f(archive.filePath(SceneFileName(n)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly) && scene->WriteSceneFile(f));
        }
        EXPECT_TRUE(SM().MixerConfigurationHub()->WriteConfig(archive.filePath("Mixer.cfg")));
        if (extra)
            extra(archive);
        EXPECT_TRUE(writer.Finish());
        return writer.Destination();
    }

    // A copy of a show with its unpacked members changed by edit and packed again.
    QString Variant(QString const& good, QString const& name, std::function<void(QDir const& archive)> const& edit)
    {
        QString const work = ShowPath("unpacked-" + name);
        EXPECT_TRUE(cArchiveManager::Extract(good, work));
        edit(QDir(work + "/archive"));
        QString const packed =
            cArchiveManager::ArchiveFileName(ShowPath(name + ".tar"), cArchiveManager::GZIP_COMPRESSION);
        EXPECT_TRUE(cArchiveManager::ArchiveDirectory(work + "/archive", ShowPath(name + ".tar"),
                                                      cArchiveManager::GZIP_COMPRESSION, nullptr));
        QDir(work).removeRecursively();
        return packed;
    }

    QTemporaryDir mTmp;
    QTemporaryDir mShows;
    std::unique_ptr<cFakeSceneManager> mScenes;
};

// The round trip runs against the offline unit's own scene manager and scene files.
class ShowFileRealUnitTest : public ShowFileSaveRestoreTest
{
protected:
    bool UsesFakeScenes() const override { return false; }
};

// A unit given a custom-controller configuration by a show and a changed mixer
// configuration is saved; the file holds exactly the show's members; restored into a fresh
// unit (its stored state wiped) the same configuration and scenes come back. Optional parts
// are asked for and taken only when the show offers them.
TEST_F(ShowFileRealUnitTest, SavedShowRestoresIntoAFreshUnit)
{
    RunOfflineZRX64();
    ASSERT_EQ(SM().availableWriteConfigOptions(), 0) << "a fresh unit has neither tracks nor a controller file";

    // Two parts of the unit's transfers (32,000 bytes each at most), so that the progress of
    // the custom-controller step shows between its ends.
    QByteArray const controller = "<CustomControllerConfig><Page name=\"One\"/>" + QByteArray(40000, ' ') +
                                  "</CustomControllerConfig>\n";
    QString const withParts = CraftShow("Parts", [&](QDir const& a) {
        WriteAll(a.filePath("CustomControllerConfig.xml"), controller);
        WriteAll(a.filePath("Audio/01 - Intro.wav"), "RIFF");
        WriteAll(a.filePath("Audio/Outro.FLAC"), "fLaC");
        WriteAll(a.filePath("Audio/notes.txt"), "not a track");
    });
    bool asked = false;
    EXPECT_EQ(Restore(withParts, &asked), QStringList());
    ASSERT_TRUE(asked);
    EXPECT_EQ(SM().configOptions(), int(CONFIG_OPTIONS_AUDIO | CONFIG_OPTIONS_CUSTOM_CONTROLLER));
    // Reported done while still busy: busy ends once the unit answers again.
    bool busyWhenCompleted = false;
    QObject context;
    QObject::connect(&SM(), &cSystemManager::completedRestoringConfig, &context,
                     [&] { busyWhenCompleted = SM().isBusy(); });
    QSignalSpy completed(&SM(), &cSystemManager::completedRestoringConfig);
    // The tracks go up under the names after " - " (the unit's tracks are kept), every track
    // type the unit takes and nothing else.
    ASSERT_NE(SM().audioPlaybackBackend(), nullptr);
    SM().audioPlaybackBackend()->SetUnitSpace(1000, 0);
    QStringList uploadedFolder;
    int uploads = 0;
    QObject::connect(SM().audioPlaybackBackend(), &cAudioPlaybackBackend::uploadingFilesChanged, &context, [&] {
        if (SM().audioPlaybackBackend()->uploadingFiles() && uploadedFolder.isEmpty()) {
            uploadedFolder = QDir(SM().ConfigArchiveFolder() + "/Audio").entryList(QDir::Files, QDir::Name);
            uploads = SM().audioPlaybackBackend()->filesRemaining();
        }
    });
    // An option the show does not offer is dropped.
    QSignalSpy dialogs(&SM(), &cSystemManager::showMainDialogSignal);
    SM().continueRestoreConfig(CONFIG_OPTIONS_AUDIO | CONFIG_OPTIONS_CUSTOM_CONTROLLER |
                               CONFIG_OPTIONS_DIFFERENT_UNIT_TYPE_ZRX16);
    EXPECT_EQ(SM().configOptions(), int(CONFIG_OPTIONS_AUDIO | CONFIG_OPTIONS_CUSTOM_CONTROLLER));
    ASSERT_TRUE(WaitFor([this] { return !SM().restoringConfig() && !SM().isBusy(); }, 60000));
    EXPECT_EQ(uploadedFolder, (QStringList{"Intro.wav", "Outro.FLAC", "notes.txt"}));
    EXPECT_EQ(uploads, 2);
    EXPECT_EQ(completed.count(), 1);
    EXPECT_TRUE(busyWhenCompleted);
    // Said once the application is no longer busy, naming the show.
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.at(0).at(0).toString(), "Configuration restored from\n" + QFileInfo(withParts).fileName());
    // The unit took the tracks: it lists them under ids of its own and offers them to a save.
    ASSERT_TRUE(WaitFor([this] { return SM().audioPlaybackBackend()->trackListStringsWithID().size() == 2; }, 30000));
    QStringList tracks = SM().audioPlaybackBackend()->trackListStrings();
    tracks.sort();
    EXPECT_EQ(tracks, (QStringList{"Intro.wav", "Outro.FLAC"}));
    // The unit's file names: the id in five digits, " - " and the name.
    QStringList unitTrackFiles;
    for (cAudioPlaybackTrack const* t : SM().audioPlaybackBackend()->trackList()->toList())
        unitTrackFiles << QString("%1 - %2").arg(t->uniqueIndex(), 5, 10, QChar('0')).arg(t->name());
    EXPECT_EQ(SM().audioPlaybackBackend()->positionForUniqueIndex(1), 0);
    EXPECT_EQ(SM().audioPlaybackBackend()->positionForUniqueIndex(2), 1);
    ASSERT_EQ(SM().availableWriteConfigOptions(), int(CONFIG_OPTIONS_AUDIO | CONFIG_OPTIONS_CUSTOM_CONTROLLER));

    sMixerState const saved = ChangedMixerState();
    SetMixerState(saved);

    // The save works in a private folder of its own, never a fixed one in the shared folder.
    // The progress only grows; the custom-controller step of a save goes 90 + 5 x its part
    // (92 after the first of two parts) and the save ends at 95, the packing; a restore's step
    // goes 95 + 5 x its part and ends at 100.
    QString workFolder;
    QList<int> progress;
    QObject::connect(&SM(), &cSystemManager::configProgressChanged, &context, [&] {
        if (workFolder.isEmpty())
            workFolder = SM().ConfigWorkFolder();
        progress << SM().configProgress();
    });
    auto shown = [&] {
        QStringList values;
        for (int v : progress)
            values << QString::number(v);
        return values.join(' ').toStdString();
    };
    auto grows = [&](int last) {
        for (int i = 1; i < progress.size(); ++i)
            if (progress[i] < progress[i - 1])
                return false;
        return !progress.isEmpty() && progress.first() >= 0 && progress.last() == last;
    };
    WriteAll(ShowPath("Show.cfg"), "an older show");
    // The unit's tracks come down into the show.
    EXPECT_EQ(Save(ShowPath("Show"), CONFIG_OPTIONS_CUSTOM_CONTROLLER | CONFIG_OPTIONS_AUDIO),
              QStringList{"Configuration saved to\n" + QDir::toNativeSeparators(ShowPath("Show.cfg"))});
    EXPECT_TRUE(grows(95)) << shown();
    EXPECT_TRUE(progress.contains(92)) << shown();
    ASSERT_FALSE(workFolder.isEmpty());
    EXPECT_EQ(QFileInfo(workFolder).absolutePath(), QDir(mTmp.path()).absolutePath());
    EXPECT_TRUE(QFileInfo(workFolder).fileName().startsWith("systemmanagerwork-")) << workFolder.toStdString();
    EXPECT_EQ(WorkFoldersLeft(), QStringList());

    // ".cfg" appended; the older show replaced; a gzip'd tar of exactly the show's members.
    QString const show = ShowPath("Show.cfg");
    QByteArray const bytes = ReadAll(show);
    ASSERT_EQ(bytes.left(2), QByteArray("\x1f\x8b"));
    // Every entry name begins with "archive/" (the folder itself has no entry of its own).
    QStringList expected{"archive/UnitType_ZRX-64-Unit.txt", "archive/Version.txt", "archive/Mixer.cfg",
                         "archive/CurrentSettings.dat", "archive/CustomControllerConfig.xml", "archive/Audio/"};
    for (QString const& track : unitTrackFiles)
        expected << "archive/Audio/" + track;
    for (int n = 1; n <= 500; ++n)
        expected << QString("archive/Scene%1.dat").arg(n);
    QStringList members = cArchiveManager::GetFileList(show);
    members.sort();
    expected.sort();
    EXPECT_EQ(members.join('\n'), expected.join('\n'));

    QString const unpacked = ShowPath("unpacked");
    ASSERT_TRUE(cArchiveManager::Extract(show, unpacked));
    QDir const archive(unpacked + "/archive");
    EXPECT_EQ(ReadAll(archive.filePath("UnitType_ZRX-64-Unit.txt")), QByteArray());
    EXPECT_EQ(ReadAll(archive.filePath("Version.txt")), QByteArray("4\nV1.31 - Rev. 76070\n"));
    EXPECT_EQ(ReadAll(archive.filePath("CustomControllerConfig.xml")), controller);
    EXPECT_EQ(ReadAll(cFileLocations::CustomControllerConfigPath()), controller) << "the unit's own file";
    for (QString const& track : unitTrackFiles)
        EXPECT_EQ(ReadAll(archive.filePath("Audio/" + track)),
                  QByteArray(track.endsWith("Intro.wav") ? "RIFF" : "fLaC")) << track.toStdString();
    QByteArray mixer = "MixerConfigV1\n";
    for (bool p : saved.inputPairs)
        mixer += p ? 'S' : 'm';
    mixer += '\n';
    for (bool p : saved.zonePairs)
        mixer += p ? 'S' : 'm';
    mixer += "\n10\n";
    for (int w : saved.ways)
        mixer += char('0' + w);
    mixer += '\n';
    EXPECT_EQ(ReadAll(archive.filePath("Mixer.cfg")), mixer);
    // Scenes 1 and 3 came with the first show (the unit gives its current settings as its own).
    UWORD const kept[] = {0, 2};
    for (UWORD n : kept) {
        QFile f(archive.filePath(SceneFileName(n)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        auto scene = std::make_unique<cUnitScene>();
        ASSERT_TRUE(scene->ReadSceneFile(f)) << n;
        EXPECT_EQ(sFakeStoredScene::FromScene(*scene), FakeStoredScene(n)) << "scene " << n;
    }

    // A fresh unit knows nothing of it.
    WipeUnit();
    RunOfflineZRX64();
    ASSERT_FALSE(MixerState() == saved);
    ASSERT_EQ(SM().availableWriteConfigOptions(), 0);

    progress.clear();
    EXPECT_EQ(Restore(show, &asked), QStringList());
    ASSERT_TRUE(asked);
    EXPECT_EQ(SM().configOptions(), int(CONFIG_OPTIONS_AUDIO | CONFIG_OPTIONS_CUSTOM_CONTROLLER));
    SM().continueRestoreConfig(CONFIG_OPTIONS_CUSTOM_CONTROLLER);
    ASSERT_TRUE(WaitFor([this] { return !SM().restoringConfig() && !SM().isBusy(); }, 60000));
    EXPECT_TRUE(grows(100)) << shown();
    EXPECT_TRUE(progress.contains(97)) << shown();
    EXPECT_EQ(completed.count(), 2);
    EXPECT_EQ(ReadAll(cFileLocations::CustomControllerConfigPath()), controller);
    EXPECT_TRUE(MixerState() == saved);
    EXPECT_EQ(SM().availableWriteConfigOptions(), int(CONFIG_OPTIONS_CUSTOM_CONTROLLER));
    EXPECT_EQ(WorkFoldersLeft(), QStringList());
    // Every scene of the show went up into the unit's scene files, the empty ones too.
    EXPECT_EQ(UnitSceneFiles().size(), 500);
    for (UWORD n : {UWORD(0), UWORD(1), UWORD(2)})
        EXPECT_EQ(UnitScene(n), FakeStoredScene(n)) << "scene " << n;
    EXPECT_TRUE(UnitScene(3).data.isEmpty());
}

// Files that must not reach the unit: each refused with its message, nothing sent, nothing
// left behind; a show of another unit type is only restored when the user goes on.
TEST_F(ShowFileSaveRestoreTest, DamagedHostileAndForeignShowsChangeNothing)
{
    RunOfflineZRX64();
    QString const good = CraftShow("Good");
    QByteArray const goodBytes = ReadAll(good);
    sMixerState const before = MixerState();
    SetMixerState(ChangedMixerState());   // the show would change this back
    sMixerState const current = MixerState();

    WriteAll(ShowPath("truncated.cfg"), goodBytes.left(goodBytes.size() / 2));
    WriteAll(ShowPath("text.cfg"), "MixerConfigV1\n");
    QString const escaping = [&] {
        QString const evil = ShowPath("evil-input");
        WriteAll(evil, "evil");
        QString const path = ShowPath("escaping.tar.gz");
        EXPECT_TRUE(cArchiveManager::Archive({evil}, 4, {"archive/../../evil.txt"}, path,
                                             cArchiveManager::GZIP_COMPRESSION, nullptr));
        return path;
    }();
    QString const missing = QString(nShowFile::RESTORE_MISSING_MEMBER_TEXT);
    struct sCase {
        char const* name;
        QString file;
        QString message;
    } const cases[] = {
        {"version 5", Variant(good, "v5", [](QDir const& a) { WriteAll(a.filePath("Version.txt"), "5\nV1.31\n"); }),
         "Unable to restore configuration - Incompatible version"},
        {"no version", Variant(good, "nover", [](QDir const& a) { QFile::remove(a.filePath("Version.txt")); }),
         "Unable to restore configuration - Incompatible version"},
        {"unknown unit type", Variant(good, "type9", [](QDir const& a) {
             QFile::rename(a.filePath("UnitType_ZRX-64-Unit.txt"), a.filePath("UnitType_ZRX-99-Unit.txt"));
         }),
         nShowFile::RESTORE_UNKNOWN_UNIT_TYPE_TEXT},
        {"no Mixer.cfg", Variant(good, "nomixer", [](QDir const& a) { QFile::remove(a.filePath("Mixer.cfg")); }),
         missing.arg("Mixer.cfg")},
        {"damaged scene", Variant(good, "badscene", [](QDir const& a) {
             WriteAll(a.filePath("Scene3.dat"), ReadAll(a.filePath("Scene3.dat")).left(1000));
         }),
         nShowFile::RESTORE_DAMAGED_TEXT},
        {"truncated", ShowPath("truncated.cfg"), nShowFile::RESTORE_DAMAGED_TEXT},
        {"not an archive", ShowPath("text.cfg"), nShowFile::RESTORE_DAMAGED_TEXT},
        {"no such file", ShowPath("none.cfg"), nShowFile::RESTORE_DAMAGED_TEXT},
        {"entry escaping its folder", escaping, nShowFile::RESTORE_UNSAFE_ENTRY_TEXT},
    };
    for (auto const& c : cases) {
        bool asked = false;
        EXPECT_EQ(Restore(c.file, &asked), QStringList{c.message}) << c.name;
        EXPECT_FALSE(asked) << c.name;
        EXPECT_FALSE(SM().restoringConfig()) << c.name;
        EXPECT_FALSE(SM().isBusy()) << c.name;
        EXPECT_EQ(WorkFoldersLeft(), QStringList()) << c.name;
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(mShows.path()).filePath("../evil.txt")));

    // From a ZRX-16: the user is asked, with only the unit-type bit offered; cancelling
    // leaves the unit as it was and the application not busy.
    QString const fromZRX16 = Variant(good, "zrx16", [](QDir const& a) {
        QFile::rename(a.filePath("UnitType_ZRX-64-Unit.txt"), a.filePath("UnitType_ZRX-16-Unit.txt"));
    });
    bool asked = false;
    EXPECT_EQ(Restore(fromZRX16, &asked), QStringList());
    ASSERT_TRUE(asked);
    EXPECT_EQ(SM().configOptions(), int(CONFIG_OPTIONS_DIFFERENT_UNIT_TYPE_ZRX16));
    EXPECT_FALSE(SM().isBusy());
    SM().cancelRestoreConfig();
    EXPECT_FALSE(SM().restoringConfig());
    EXPECT_FALSE(SM().isBusy());
    EXPECT_EQ(WorkFoldersLeft(), QStringList());
    EXPECT_TRUE(MixerState() == current);
    EXPECT_EQ(SceneTraffic(), QVector<UWORD>()) << "scenes were sent or deleted";

    // A later zone report of the unit does not start a scene restore.
    SetMixerState(before);
    EXPECT_EQ(SceneTraffic(), QVector<UWORD>()) << "a zone report started a scene restore";
    EXPECT_FALSE(SM().restoringConfig());

    // The good show itself goes in at once: same unit type, nothing optional, and a mixer
    // configuration the unit already has (no zone report awaited).
    asked = true;
    EXPECT_EQ(Restore(good, &asked), QStringList{"Configuration restored from\n" + QFileInfo(good).fileName()});
    EXPECT_FALSE(asked);
    EXPECT_TRUE(MixerState() == before);
    EXPECT_EQ(ShowSceneUploads().size(), 4);
    cSyscallMessagesPollLocker lock;
    EXPECT_EQ(mScenes->mDeleted.size(), 497);
}

// Tracks that do not fit on the unit are not restored, and the closing message says the
// configuration was not fully restored instead of naming the show as restored.
TEST_F(ShowFileSaveRestoreTest, TracksThatDoNotFitAreReportedAtTheEnd)
{
    RunOfflineZRX64();
    QString const show =
        CraftShow("Tracks", [](QDir const& a) { WriteAll(a.filePath("Audio/01 - Intro.wav"), QByteArray(4096, 'R')); });
    bool asked = false;
    EXPECT_EQ(Restore(show, &asked), QStringList());
    ASSERT_TRUE(asked);
    ASSERT_NE(SM().audioPlaybackBackend(), nullptr);
    SM().audioPlaybackBackend()->SetUnitSpace(1, 0);   // 1 kB for a 4 kB track
    QSignalSpy dialogs(&SM(), &cSystemManager::showMainDialogSignal);
    SM().continueRestoreConfig(CONFIG_OPTIONS_AUDIO | CONFIG_OPTIONS_CLEAR_AUDIO_ON_RESTORE);
    ASSERT_TRUE(WaitFor([this] { return !SM().restoringConfig() && !SM().isBusy(); }, 60000));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.at(0).at(0).toString(),
              QString("Error while uploading audio to unit...\nConfiguration not fully restored"));
    EXPECT_EQ(WorkFoldersLeft(), QStringList());
}

// A save that cannot complete says so, leaves an existing show as it was and no work folder.
TEST_F(ShowFileSaveRestoreTest, FailedSaveTellsTheUserAndKeepsTheOldShow)
{
    RunOfflineZRX64();
    WriteAll(ShowPath("Old.cfg"), "an older show");
    WriteAll(ShowPath("file"), "not a folder");
    struct sCase {
        char const* name;
        QString destination;
        QSet<UWORD> busyScenes;
        QString message;
    } const cases[] = {
        {"the unit refuses a scene", ShowPath("Old.cfg"), {7},
         "Error while downloading presets from unit...\nConfiguration not saved"},
        {"the show cannot be written there", ShowPath("file/Show.cfg"), {}, nShowFile::SAVE_FAILED_TEXT},
    };
    for (auto const& c : cases) {
        {
            cSyscallMessagesPollLocker lock;
            mScenes->mBusyScenes = c.busyScenes;
        }
        EXPECT_EQ(Save(c.destination), QStringList{c.message}) << c.name;
        EXPECT_EQ(ReadAll(ShowPath("Old.cfg")), QByteArray("an older show")) << c.name;
        EXPECT_FALSE(QFileInfo::exists(ShowPath("file/Show.cfg"))) << c.name;
        EXPECT_EQ(WorkFoldersLeft(), QStringList()) << c.name;
        EXPECT_EQ(SM().ConfigStage(), 3) << c.name;
    }

    // The unit goes away in the middle of a save.
    QSignalSpy dialogs(&SM(), &cSystemManager::showMainDialogSignal);
    SM().writeConfig(QUrl::fromLocalFile(ShowPath("Gone")), 0);
    ASSERT_TRUE(SM().writingConfig());
    Disconnect();
    EXPECT_FALSE(SM().writingConfig());
    EXPECT_FALSE(SM().isBusy());
    QStringList messages;
    for (auto const& d : dialogs)
        messages << d.at(0).toString();
    EXPECT_TRUE(messages.contains("Not connected to a unit...\nConfiguration not saved")) << messages.join('|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(ShowPath("Gone.cfg")));
    EXPECT_EQ(WorkFoldersLeft(), QStringList());
}

// The smaller units' shows hold their settings too: a mic pre's gain and an input PEQ band set
// on an offline ZRX-32 or ZRX-16, saved, set otherwise and restored come back on the unit, as
// the two objects' status records read them.
class ShowFileSettingsOfEachUnitTest : public ShowFileRealUnitTest,
                                       public ::testing::WithParamInterface<nZRXUnitType::eZRXUnitType>
{
protected:
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mPeer.reset();
        }
        ShowFileRealUnitTest::TearDown();
    }
    bool Send(char const* object, UWORD method, QByteArray const& data)
    {
        cSyscallMessagesPollLocker lock;
        if (!mPeer)
            mPeer = std::make_unique<cRecordingNetObject>("Test Show Peer", 1);
        UWORD const handle = gRegistryRouter->FindHandle(object);
        if (handle == INVALID_HANDLE)
            return false;
        mPeer->ClearReceived();
        mPeer->Send(LOCAL_CONNECTION_ID, handle, method, data);
        return true;
    }
    // The object's status record as the unit answers it now.
    QByteArray Status(char const* object)
    {
        if (!Send(object, M_ALL_GET_CURRENT_STORE, QByteArray()))
            return QByteArray();
        QByteArray record;
        WaitFor([&] {
            cSyscallMessagesPollLocker lock;
            auto const replies = mPeer->ReceivedWithMethod(M_REPLY_OK);
            if (!replies.isEmpty())
                record = replies.first().data;
            return !replies.isEmpty();
        }, 20000);
        return record;
    }
    static QByteArray Word(UWORD w) { return QByteArray(1, char(w >> 8)) + QByteArray(1, char(w & 0xFF)); }
    std::unique_ptr<cRecordingNetObject> mPeer;
};

TEST_P(ShowFileSettingsOfEachUnitTest, ASavedShowBringsTheUnitsSettingsBack)
{
    SM().RunOffline(GetParam());
    ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit() && !SM().isBusy(); }, 120000));
    char const* const gain = "Unit Analogue Input, Number 03";
    char const* const peq = "Parametric EQ, Input Channel 03";
    auto const set = [&](SWORD g, SWORD b) {
        ASSERT_TRUE(Send(gain, 0x1001, Word(GainToUWORD(g))));
        ASSERT_TRUE(Send("Parametric EQ, Input Channel 03 - Intermediate", 0x1008, Word(GainToUWORD(b))));
    };
    QByteArray const gainAtStart = Status(gain), peqAtStart = Status(peq);
    ASSERT_FALSE(gainAtStart.isEmpty());
    ASSERT_FALSE(peqAtStart.isEmpty());
    set(35 * 256, -4 * 256);
    ASSERT_TRUE(WaitFor([&] { return Status(gain) != gainAtStart && Status(peq) != peqAtStart; }, 20000));
    QByteArray const gainSaved = Status(gain), peqSaved = Status(peq);
    ASSERT_EQ(Save(ShowPath("Unit")), QStringList{"Configuration saved to\n" + QDir::toNativeSeparators(ShowPath("Unit.cfg"))});

    set(12 * 256, 3 * 256);
    ASSERT_TRUE(WaitFor([&] { return Status(gain) != gainSaved && Status(peq) != peqSaved; }, 20000));
    bool asked = false;
    QStringList messages = Restore(ShowPath("Unit.cfg"), &asked);
    if (asked) {
        QSignalSpy dialogs(&SM(), &cSystemManager::showMainDialogSignal);
        SM().continueRestoreConfig(0);
        ASSERT_TRUE(WaitFor([this] { return !SM().restoringConfig() && !SM().isBusy(); }, 120000));
        for (auto const& d : dialogs)
            messages << d.at(0).toString();
    }
    EXPECT_EQ(messages, QStringList{"Configuration restored from\nUnit.cfg"});
    EXPECT_TRUE(WaitFor([&] { return Status(gain) == gainSaved && Status(peq) == peqSaved; }, 60000))
        << Status(gain).toHex().toStdString() << " " << Status(peq).toHex().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Types, ShowFileSettingsOfEachUnitTest,
                         ::testing::Values(nZRXUnitType::ZRX_32_TOVEMARK, nZRXUnitType::ZRX_16_DUNMOLE),
                         [](::testing::TestParamInfo<nZRXUnitType::eZRXUnitType> const& info) {
                             return info.param == nZRXUnitType::ZRX_32_TOVEMARK ? "ZRX32" : "ZRX16";
                         });

// Without a unit nothing runs: each call is refused or ignored, and nothing stays busy.
TEST_F(ShowFileSaveRestoreTest, WithoutAUnitNothingRuns)
{
    QSignalSpy dialogs(&SM(), &cSystemManager::showMainDialogSignal);
    SM().setBusy(true);   // as the configuration page does before its file dialog
    SM().writeConfig(QUrl::fromLocalFile(ShowPath("Show")), CONFIG_OPTIONS_AUDIO);
    EXPECT_FALSE(SM().writingConfig());
    SM().setBusy(true);
    SM().restoreConfig(QUrl::fromLocalFile(ShowPath("Show.cfg")));
    EXPECT_FALSE(SM().restoringConfig());
    SM().continueRestoreConfig(CONFIG_OPTIONS_AUDIO);
    SM().cancelRestoreConfig();
    SM().restoreTemplateConfig(-1);
    SM().restoreTemplateConfig(0);
    EXPECT_FALSE(SM().isBusy());
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.at(0).at(0).toString(), QString("Not connected to a unit...\nConfiguration not saved"));
    EXPECT_EQ(dialogs.at(1).at(0).toString(), QString("Unable to restore configuration - Not connected to a unit"));
    EXPECT_FALSE(QFileInfo::exists(ShowPath("Show.cfg")));
    EXPECT_EQ(WorkFoldersLeft(), QStringList());
    EXPECT_EQ(SM().availableWriteConfigOptions(), 0);
    EXPECT_EQ(SM().configProgress(), 0);

    EXPECT_EQ(SM().fileNameForQUrl(QUrl::fromLocalFile("/a/b/Show.cfg")), QString("Show.cfg"));
    EXPECT_EQ(SM().fileNameForQUrl(QUrl("http://127.0.0.1/Show.cfg")), QString());
}

} // namespace

}  // namespace test_show_file_save_restore
