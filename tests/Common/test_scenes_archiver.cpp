// The scenes archiver against a fake unit scene manager in this program: a fetch of every
// scene into a folder and a restore back, and the ways a run can go wrong.
#include "Common/ScenesArchiverRestorer.h"
#include "FakeSceneManager.h"
#include "SyscallFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace test_scenes_archiver {

namespace {

// MakeUnit puts a fake unit in place, Run drives one archiver against it to the end, and the tests
// then compare the folder with what the fake recorded. The unit outlives a run, so its request
// lists and scenes carry over into a second Run unless MakeUnit is called again.
class cScenesArchiverTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        // A subfolder, so that a test can place other things beside it in the temporary directory
        // without them showing up in Files.
        mFolder = mDir.path() + "/scenes";
        QDir().mkpath(mFolder);
    }
    // Both objects go before the base fixture is torn down, the archiver first because it talks to
    // the unit. Left to the member destructors, they would be destroyed only after the base
    // TearDown had run.
    void TearDown() override
    {
        mArchiver.reset();
        mUnit.reset();
        cSyscallFixture::TearDown();
    }
    // A unit holding scenes 0 to userScenes - 1 and its current settings (none when negative).
    void MakeUnit(int userScenes = NUMBER_OF_USER_SCENES)
    {
        // Emptied first, because make_unique builds the new object before the assignment destroys
        // the old one, and two units of the same name would exist for a moment.
        mUnit.reset();
        mUnit = std::make_unique<cFakeSceneManager>();
        if (userScenes >= 0)
            mUnit->PopulateAll(userScenes);
    }
    // Starts a run and pumps until it has ended (bounded).
    bool Run(bool restore, QString const& folder = QString(), int timeoutTicks = 0)
    {
        // As in MakeUnit, the old archiver must be gone before one of the same name is built.
        mArchiver.reset();
        mArchiver = std::make_unique<cScenesArchiverRestorer>("SM Scenes Archiver", "Unit Scene Manager",
                                                              folder.isEmpty() ? mFolder : folder, restore);
        // Zero keeps the archiver's own timeout.
        if (timeoutTicks)
            mArchiver->SetReplyTimeoutTicks(timeoutTicks);
        // Fifty ticks have to be enough for all 501 scenes, and a reply timeout given by a test
        // has to stay well below fifty to be seen.
        for (int i = 0; i < 50 && mArchiver->IsBusy(); ++i)
            Tick();
        // True means that the run ended, not that it succeeded; RunFailed tells that.
        return !mArchiver->IsBusy();
    }
    QStringList Files(QString const& folder = QString()) const
    {
        // Folders are left out, so a directory named like a scene file is not counted.
        return QDir(folder.isEmpty() ? mFolder : folder).entryList(QDir::Files, QDir::Name);
    }
    static bool ReadScene(QString const& path, cUnitScene& scene)
    {
        QFile file(path);
        // The atEnd check rejects bytes left over behind the scene, which ReadSceneFile alone need
        // not notice.
        return file.open(QIODevice::ReadOnly) && scene.ReadSceneFile(file) && file.atEnd();
    }
    // The path and n are independent: file names count from 1 and scenes from 0, so scene 2
    // belongs in Scene3.dat. A failed assertion here leaves this helper but not the calling test.
    static void WriteScene(QString const& path, UWORD n)
    {
        auto scene = std::make_unique<cUnitScene>();
        FillFakeScene(n, *scene);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(scene->WriteSceneFile(file));
    }

    QTemporaryDir mDir;
    QString mFolder;
    std::unique_ptr<cFakeSceneManager> mUnit;
    std::unique_ptr<cScenesArchiverRestorer> mArchiver;
};

TEST_F(cScenesArchiverTest, FetchWritesEverySceneThenRestoreSendsThemBack)
{
    MakeUnit();
    ASSERT_TRUE(Run(false));
    EXPECT_FALSE(mArchiver->RunFailed()) << mLog.Errors().join('\n').toStdString();
    // One past the last scene, 499, once a run is complete.
    EXPECT_EQ(mArchiver->CurrentSceneNumber(), 500);
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();

    // One request at a time: the current settings first, then 0 to 499, all from the archiver.
    ASSERT_EQ(mUnit->mDownloadRequests.size(), 501);
    EXPECT_EQ(mUnit->mDownloadRequests[0], CURRENT_SETTINGS_SCENE_NUMBER);
    for (int i = 1; i <= 500; ++i)
        ASSERT_EQ(mUnit->mDownloadRequests[i], i - 1);
    for (UWORD source : mUnit->mRequestSources)
        ASSERT_EQ(source, mArchiver->GetHandle());

    QStringList const files = Files();
    // 500 numbered scenes and the current settings.
    ASSERT_EQ(files.size(), 501);
    EXPECT_TRUE(files.contains("CurrentSettings.dat"));
    EXPECT_TRUE(files.contains("Scene1.dat"));
    EXPECT_TRUE(files.contains("Scene500.dat"));
    EXPECT_FALSE(files.contains("Scene0.dat"));
    auto scene = std::make_unique<cUnitScene>();
    for (UWORD n = 0; n < 500; ++n) {
        ASSERT_TRUE(ReadScene(mFolder + QString("/Scene%1.dat").arg(n + 1), *scene)) << n;
        ASSERT_EQ(sFakeStoredScene::FromScene(*scene), FakeStoredScene(n)) << n;
    }
    ASSERT_TRUE(ReadScene(mFolder + "/CurrentSettings.dat", *scene));
    EXPECT_EQ(sFakeStoredScene::FromScene(*scene), FakeStoredScene(CURRENT_SETTINGS_SCENE_NUMBER));

    // Back to a unit that holds nothing: every scene arrives as it was fetched.
    mArchiver.reset();
    // The empty unit makes sure that whatever is found in it afterwards came from the restore.
    MakeUnit(-1);
    ASSERT_TRUE(Run(true));
    EXPECT_FALSE(mArchiver->RunFailed());
    EXPECT_TRUE(mUnit->mDeleted.isEmpty());
    ASSERT_EQ(mUnit->mUploaded.size(), 501);
    // The restore sends the current settings last, while the fetch asks for them first.
    EXPECT_EQ(mUnit->mUploaded.last(), CURRENT_SETTINGS_SCENE_NUMBER);
    for (UWORD n = 0; n < 500; ++n)
        ASSERT_EQ(mUnit->mScenes.value(n), FakeStoredScene(n)) << n;
    EXPECT_EQ(mUnit->mScenes.value(CURRENT_SETTINGS_SCENE_NUMBER), FakeStoredScene(CURRENT_SETTINGS_SCENE_NUMBER));
}

TEST_F(cScenesArchiverTest, RestoreDeletesScenesWithoutFiles)
{
    WriteScene(mFolder + "/Scene3.dat", 2);
    MakeUnit(10);
    ASSERT_TRUE(Run(true));
    EXPECT_FALSE(mArchiver->RunFailed());
    EXPECT_EQ(mUnit->mUploaded, QVector<UWORD>{2});
    // All 500 numbers except 2. The unit held just 0 to 9, so deletes are also sent for numbers it
    // does not have.
    ASSERT_EQ(mUnit->mDeleted.size(), 499);
    EXPECT_FALSE(mUnit->mDeleted.contains(2));
    EXPECT_FALSE(mUnit->mDeleted.contains(CURRENT_SETTINGS_SCENE_NUMBER));
    EXPECT_EQ(mUnit->mDeleted.first(), 0);
    EXPECT_EQ(mUnit->mDeleted.last(), 499);
    EXPECT_FALSE(mUnit->mScenes.contains(0));
    // The current settings were neither sent nor deleted.
    EXPECT_EQ(mUnit->mScenes.value(CURRENT_SETTINGS_SCENE_NUMBER), FakeStoredScene(CURRENT_SETTINGS_SCENE_NUMBER));
}

TEST_F(cScenesArchiverTest, MissingSceneManagerEndsTheRun)
{
    // No MakeUnit here, so there is no object of that name to be found in either direction.
    for (bool restore : {false, true}) {
        mLog.Clear();
        ASSERT_TRUE(Run(restore)) << restore;
        EXPECT_TRUE(mArchiver->RunFailed());
        EXPECT_TRUE(mLog.HasError("not found")) << mLog.Errors().join('\n').toStdString();
        EXPECT_TRUE(Files().isEmpty());
        mArchiver.reset();
    }
}

TEST_F(cScenesArchiverTest, BusyUnitEndsTheFetchAndTheSaveFails)
{
    // Busy at the first request: nothing written.
    MakeUnit(20);
    // The current settings are the first request of a fetch, so this stops the run before a file
    // is written.
    mUnit->mBusyScenes = {CURRENT_SETTINGS_SCENE_NUMBER};
    ASSERT_TRUE(Run(false));
    EXPECT_TRUE(mArchiver->RunFailed());
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_TRUE(mLog.HasError("busy"));

    // Busy at scene 10: the files before it stay, none after.
    mArchiver.reset();
    // The same unit is used again and its request list keeps growing, which is why the check below
    // looks at the last entry.
    mUnit->mBusyScenes = {10};
    ASSERT_TRUE(Run(false));
    EXPECT_TRUE(mArchiver->RunFailed());
    // CurrentSettings.dat and Scene1.dat to Scene10.dat, which are scenes 0 to 9.
    EXPECT_EQ(Files().size(), 11);
    EXPECT_FALSE(QFile::exists(mFolder + "/Scene11.dat"));
    EXPECT_EQ(mUnit->mDownloadRequests.last(), 10);
}

TEST_F(cScenesArchiverTest, OversizedSceneIsRefusedAndNotMistakenForTheNext)
{
    MakeUnit(20);
    // Scene 4 would become Scene5.dat, and Scene4.dat is the last good file.
    mUnit->mOversizeScenes = {4};
    ASSERT_TRUE(Run(false));
    EXPECT_TRUE(mArchiver->RunFailed());
    EXPECT_TRUE(mLog.HasError("exceeds the maximum of 400000")) << mLog.Errors().join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(mFolder + "/Scene5.dat"));
    EXPECT_TRUE(QFile::exists(mFolder + "/Scene4.dat"));
    // The chunks of the refused scene were taken as its own, not as the start of another.
    EXPECT_FALSE(mLog.HasError("header message too short"));
    EXPECT_EQ(mUnit->mDownloadRequests.last(), 4);
}

TEST_F(cScenesArchiverTest, SilentUnitTimesOut)
{
    MakeUnit(20);
    mUnit->mSilentScenes = {7};
    ASSERT_TRUE(Run(false, QString(), 5));
    EXPECT_TRUE(mArchiver->RunFailed());
    EXPECT_TRUE(mLog.HasError("no reply for scene 7"));
    // The current settings and scenes 0 to 6 were saved before the silence.
    EXPECT_EQ(Files().size(), 8);
}

TEST_F(cScenesArchiverTest, RepliesFromOtherObjectsAreIgnored)
{
    MakeUnit(1);
    mUnit->mSilentScenes = {CURRENT_SETTINGS_SCENE_NUMBER};
    cFakeSceneManager other("Other Scene Manager");
    other.PopulateAll(1);
    // Built directly instead of through Run, which would pump until the run is over; the test
    // needs the archiver while it still waits.
    mArchiver = std::make_unique<cScenesArchiverRestorer>("SM Scenes Archiver", "Unit Scene Manager", mFolder, false);
    mArchiver->SetReplyTimeoutTicks(3);
    Pump();
    ASSERT_TRUE(mArchiver->IsBusy());
    // A scene sent by another object while the archiver waits is not taken.
    cTWNetMessage request(2);
    request.mConnectionId = LOCAL_CONNECTION_ID;
    request.mDestination = other.GetHandle();
    // The request names the archiver as its sender, so the other object addresses its scene to the
    // archiver.
    request.mSource = mArchiver->GetHandle();
    request.mMethod = SCENE_MANAGER_DOWNLOAD_SCENE;
    request.SetDataBufferUWORD(0, 0);
    SyscallSendMessage(request);
    Pump();
    EXPECT_TRUE(mLog.HasError("ignored while scene 65534 is awaited"));
    // Five ticks pass the timeout of three: the stray scene did not satisfy the wait, and the run
    // still ends by itself.
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_FALSE(mArchiver->IsBusy());
    EXPECT_TRUE(Files().isEmpty());
    // Dropped here because the second scene manager is a local and is gone before TearDown runs.
    mArchiver.reset();
}

TEST_F(cScenesArchiverTest, WriteFailureIsReportedAndEndsTheSave)
{
    MakeUnit(20);
    // A folder in the way of Scene3.dat: the third scene cannot be written.
    QDir().mkpath(mFolder + "/Scene3.dat");
    ASSERT_TRUE(Run(false));
    EXPECT_TRUE(mArchiver->RunFailed());
    EXPECT_TRUE(mLog.HasError("Scene3.dat")) << mLog.Errors().join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(mFolder + "/Scene2.dat"));
    // The run stops at the failed write, so scene 3 leaves no file.
    EXPECT_FALSE(QFile::exists(mFolder + "/Scene4.dat"));

    // A folder that is a plain file: not even the first scene can be written.
    mArchiver.reset();
    mLog.Clear();
    QString const notAFolder = mDir.path() + "/plain";
    {
        QFile f(notAFolder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(Run(false, notAFolder));
    EXPECT_TRUE(mArchiver->RunFailed());
    EXPECT_TRUE(mLog.HasError("CurrentSettings.dat"));
    // The previous run ended with a request for scene 2, so this entry is new: the run asked for
    // the settings, could not write them and asked no further.
    EXPECT_EQ(mUnit->mDownloadRequests.last(), CURRENT_SETTINGS_SCENE_NUMBER);
}

TEST_F(cScenesArchiverTest, ExistingFileIsReplacedWhole)
{
    MakeUnit(1);
    {
        QFile f(mFolder + "/Scene1.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Longer than a header, a filter and 400000 data bytes together, so writing over the start
        // without truncating would leave a tail that ReadScene rejects.
        f.write(QByteArray(1000000, 'z'));
    }
    ASSERT_TRUE(Run(false));
    EXPECT_FALSE(mArchiver->RunFailed());
    auto scene = std::make_unique<cUnitScene>();
    ASSERT_TRUE(ReadScene(mFolder + "/Scene1.dat", *scene));
    EXPECT_EQ(sFakeStoredScene::FromScene(*scene), FakeStoredScene(0));
}

// Files that exist but cannot be read are neither sent (so the previous scene's data never
// goes out under their number) nor deleted on the unit.
TEST_F(cScenesArchiverTest, UnreadableSceneFileIsNotSent)
{
    struct sCase {
        char const* what;
        // Puts the unusable Scene2.dat at the given path.
        std::function<void(QString const&)> make;
    };
    auto full = [](UWORD n) {
        auto scene = std::make_unique<cUnitScene>();
        FillFakeScene(n, *scene);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        scene->WriteSceneFile(buffer);
        return buffer.data();
    };
    // The lambdas below hold this by reference, so it has to live as long as the table.
    QByteArray const good = full(1);
    sCase const cases[] = {
        {"a folder", [](QString const& p) { QDir().mkpath(p); }},
        {"empty", [](QString const& p) { QFile f(p); f.open(QIODevice::WriteOnly); }},
        {"cut in the filter", [&](QString const& p) { QFile f(p); f.open(QIODevice::WriteOnly); f.write(good.left(5000)); }},
        {"cut in the data", [&](QString const& p) { QFile f(p); f.open(QIODevice::WriteOnly); f.write(good.left(good.size() - 3)); }},
        {"wrong scene version", [&](QString const& p) { QFile f(p); f.open(QIODevice::WriteOnly); QByteArray b = good; b[0] = 2; f.write(b); }},
        {"bad data sentinel", [&](QString const& p) { QFile f(p); f.open(QIODevice::WriteOnly); QByteArray b = good; b[b.size() - 1] = 'J'; f.write(b); }},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        // A good file comes first, so that the archiver has scene 0's data at hand when the next
        // file fails.
        WriteScene(dir.path() + "/Scene1.dat", 0);
        c.make(dir.path() + "/Scene2.dat");
        MakeUnit(2);
        mLog.Clear();
        ASSERT_TRUE(Run(true, dir.path()));
        // The run goes on past the bad file to the end of the list, yet counts as failed.
        EXPECT_TRUE(mArchiver->RunFailed());
        EXPECT_EQ(mUnit->mUploaded, QVector<UWORD>{0});
        EXPECT_FALSE(mUnit->mDeleted.contains(1));
        // 500 numbers less scene 0, which was sent, and scene 1, whose file exists.
        EXPECT_EQ(mUnit->mDeleted.size(), 498);
        EXPECT_EQ(mUnit->mScenes.value(1), FakeStoredScene(1));   // the unit keeps its own
        // This message counts like the file names: 2 stands for Scene2.dat, which is scene 1 on
        // the unit. The timeout message of a fetch uses the unit's number.
        EXPECT_TRUE(mLog.HasError("scene 2 not restored")) << mLog.Errors().join('\n').toStdString();
        mArchiver.reset();
    }
}

TEST_F(cScenesArchiverTest, RestoreFromMissingFolderDeletesNothing)
{
    MakeUnit(3);
    // A missing folder must not pass for an empty one, which would have every numbered scene
    // deleted.
    ASSERT_TRUE(Run(true, mDir.path() + "/no such folder"));
    EXPECT_TRUE(mArchiver->RunFailed());
    EXPECT_TRUE(mUnit->mDeleted.isEmpty());
    EXPECT_TRUE(mUnit->mUploaded.isEmpty());
    // Three scenes and the current settings, untouched.
    EXPECT_EQ(mUnit->mScenes.size(), 4);
}

} // namespace

}  // namespace test_scenes_archiver
