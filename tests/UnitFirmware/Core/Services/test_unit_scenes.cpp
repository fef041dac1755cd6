// The offline unit's scenes as the show-file archiver and the scene transfer object see
// them: scenes restored from a folder and fetched back are the same files byte for byte,
// also after the unit is torn down and built again on the same home; deletes; and uploads
// and requests that must store nothing.
#include "FakeSceneManager.h"
#include "OfflineUnit.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "TempHome.h"

#include "Common/FileLocations.h"
#include "Common/ScenesArchiverRestorer.h"
#include "Common/SceneUploaderDownloader.h"
#include "UnitFirmware/Core/Services/UnitSceneManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace test_unit_scenes {

namespace {

QByteArray ReadAll(QString const& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray UlongBytes(ULONG v)
{
    QByteArray b(4, '\0');
    b[0] = char(v >> 24);
    b[1] = char(v >> 16);
    b[2] = char(v >> 8);
    b[3] = char(v);
    return b;
}

class UnitScenesTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cTempHome::Path();
        cFileLocations::ConfigureForUnitType(nZRXUnitType::ZRX_16_DUNMOLE);
        cSyscallFixture::SetUp();
        QDir(cFileLocations::ScenesDirectory()).removeRecursively();
        ASSERT_TRUE(mDir.isValid());
        BuildUnit();
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mClient.reset();
        }
        nOfflineUnit::TearDown(mUnit);
        cSyscallFixture::TearDown();
    }

    void BuildUnit()
    {
        {
            cSyscallMessagesPollLocker lock;
            mClient.reset();
        }
        nOfflineUnit::TearDown(mUnit);
        mUnit = nOfflineUnit::Build(nZRXUnitType::ZRX_16_DUNMOLE);
        ASSERT_NE(mUnit, nullptr);
        Pump();
        cSyscallMessagesPollLocker lock;
        mClient = std::make_unique<cRecordingNetObject>("Test Scene Client", 0);
        mManager = gRegistryRouter->FindHandle("Unit Scene Manager");
        ASSERT_EQ(gRegistryRouter->GetObject(mManager), mUnit->GetUnitSceneManager());
    }

    // One archiver run against the unit (pumped, bounded); whether it ended without failure.
    bool RunArchiver(QString const& folder, bool restore)
    {
        QDir().mkpath(folder);
        std::unique_ptr<cScenesArchiverRestorer> archiver;
        {
            cSyscallMessagesPollLocker lock;
            archiver = std::make_unique<cScenesArchiverRestorer>("Test Scenes Archiver", "Unit Scene Manager", folder,
                                                                 restore);
        }
        for (int i = 0; i < 50 && archiver->IsBusy(); ++i)
            Tick();
        bool const ok = !archiver->IsBusy() && !archiver->RunFailed();
        cSyscallMessagesPollLocker lock;
        archiver.reset();
        return ok;
    }

    // Sends a message from the test client to the scene manager and delivers it.
    void Send(UWORD method, QByteArray const& data)
    {
        {
            cSyscallMessagesPollLocker lock;
            cTWNetMessage m(UWORD(data.size()));
            m.mConnectionId = LOCAL_CONNECTION_ID;
            m.mDestination = mManager;
            m.mSource = mClient->GetHandle();
            m.mMethod = method;
            if (!data.isEmpty())
                memcpy(m.GetDataBuffer(), data.constData(), size_t(data.size()));
            SyscallSendMessage(m);
        }
        Pump();
    }
    static QByteArray Word(UWORD n)
    {
        QByteArray b(2, '\0');
        b[0] = char(n >> 8);
        b[1] = char(n & 0xFF);
        return b;
    }

    // Uploads scene with cSceneUploaderDownloader as scene number n.
    void Upload(UWORD n, cUnitScene& scene)
    {
        {
            cSyscallMessagesPollLocker lock;
            cSceneUploaderDownloader uploader(scene);
            uploader.SetSourceHandle(mClient->GetHandle());
            uploader.SendScene(LOCAL_CONNECTION_ID, mManager, n);
        }
        Pump();
    }

    // Downloads scene n; false when the replies did not make a whole scene.
    bool Download(UWORD n, sFakeStoredScene& out)
    {
        mClient->ClearReceived();
        Send(SCENE_MANAGER_DOWNLOAD_SCENE, Word(n));
        auto scene = std::make_unique<cUnitScene>();
        cSceneUploaderDownloader downloader(*scene);
        downloader.NewScene();
        bool complete = false;
        int replies = 0;
        for (auto const& r : mClient->Received()) {
            if (r.method != M_REPLY_OK || complete)
                return false;
            cTWNetMessage m(UWORD(r.data.size()));
            memcpy(m.GetDataBuffer(), r.data.constData(), size_t(r.data.size()));
            complete = downloader.SceneGotInfo(m);
            ++replies;
        }
        out = sFakeStoredScene::FromScene(*scene);
        return complete && !downloader.TransferFailed() && replies >= 3;
    }

    QVector<UWORD> RepliesOf(UWORD method) const
    {
        QVector<UWORD> methods;
        for (auto const& r : mClient->Received())
            if (r.method == method || method == 0)
                methods << r.method;
        return methods;
    }

    QTemporaryDir mDir;
    cVBBox* mUnit = nullptr;
    std::unique_ptr<cRecordingNetObject> mClient;
    UWORD mManager = INVALID_HANDLE;
};

// Scenes 1, 6 (three chunks), 50 (empty) and 500 and the current settings restored from a
// folder, then fetched into another: every user scene file is the same byte for byte, the
// others are empty scenes, the current settings a scene without records. A second unit on
// the same home has them too; a delete removes one, a locked scene stays.
TEST_F(UnitScenesTest, ScenesGoUpAndComeBackByteForByteAcrossARestart)
{
    QString const source = mDir.path() + "/source";
    QDir().mkpath(source);
    UWORD const scenes[] = {0, 5, 49, 499};
    auto scene = std::make_unique<cUnitScene>();
    for (UWORD n : QVector<UWORD>{0, 5, 49, 499, CURRENT_SETTINGS_SCENE_NUMBER}) {
        FillFakeScene(n, *scene);
        QFile f(source + "/" + SceneFileName(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && scene->WriteSceneFile(f));
    }
    ASSERT_TRUE(RunArchiver(source, true)) << mLog.Errors().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(cFileLocations::ScenesDirectory() + "Scene 1.dat"));
    EXPECT_TRUE(QFileInfo::exists(cFileLocations::ScenesDirectory() + "Scene 500.dat"));
    EXPECT_FALSE(QFileInfo::exists(cFileLocations::ScenesDirectory() + "Scene 2.dat"));

    scene->Reset();
    QByteArray emptyScene;
    {
        QFile f(mDir.path() + "/empty.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && scene->WriteSceneFile(f));
        f.close();
        emptyScene = ReadAll(f.fileName());
    }
    auto fetchMatches = [&](QString const& folder) {
        ASSERT_TRUE(RunArchiver(folder, false)) << mLog.Errors().join('\n').toStdString();
        for (UWORD n = 0; n < NUMBER_OF_USER_SCENES; ++n) {
            bool const uploaded = std::find(std::begin(scenes), std::end(scenes), n) != std::end(scenes);
            QString const name = SceneFileName(n);
            ASSERT_EQ(ReadAll(folder + "/" + name), uploaded ? ReadAll(source + "/" + name) : emptyScene)
                << name.toStdString();
        }
        EXPECT_EQ(ReadAll(folder + "/CurrentSettings.dat"), emptyScene);
    };
    fetchMatches(mDir.path() + "/fetched");

    BuildUnit();
    fetchMatches(mDir.path() + "/after-restart");

    // Scene 6 can go; scene 1 is locked and stays.
    sFakeStoredScene s;
    for (UWORD n : {UWORD(5), UWORD(0)}) {
        mClient->ClearReceived();
        Send(SCENE_MANAGER_DELETE_SCENE, Word(n));
        EXPECT_EQ(RepliesOf(0), QVector<UWORD>{UWORD(n == 5 ? M_REPLY_OK : M_REPLY_FAIL)}) << n;
    }
    ASSERT_TRUE(Download(5, s));
    EXPECT_TRUE(s.data.isEmpty());
    EXPECT_EQ(s, sFakeStoredScene::FromScene(*scene));
    EXPECT_FALSE(QFileInfo::exists(cFileLocations::ScenesDirectory() + "Scene 6.dat"));
    ASSERT_TRUE(Download(0, s));
    EXPECT_EQ(s, FakeStoredScene(0));
}

// Uploads that are cut, malformed or aimed at a scene the unit does not keep store nothing
// and are answered with M_REPLY_FAIL; requests too short or out of range are refused with
// an error. Scene 3 keeps what it held throughout.
TEST_F(UnitScenesTest, BrokenUploadsAndRequestsStoreNothing)
{
    auto scene = std::make_unique<cUnitScene>();
    FillFakeScene(2, *scene);
    Upload(2, *scene);
    sFakeStoredScene const kept = FakeStoredScene(2);
    sFakeStoredScene s;
    ASSERT_TRUE(Download(2, s));
    ASSERT_EQ(s, kept);
    QString const file = cFileLocations::ScenesDirectory() + "Scene 3.dat";
    QByteArray const keptFile = ReadAll(file);
    ASSERT_FALSE(keptFile.isEmpty());

    FillFakeScene(5, *scene);   // three chunks
    sFakeStoredScene const other = sFakeStoredScene::FromScene(*scene);
    QByteArray const header = other.header;
    QByteArray const filter = other.filter;
    QByteArray const data = other.data;
    QByteArray const chunk = data.left(int(cSceneData::kChunkLength));

    using tStep = QPair<UWORD, QByteArray>;
    UWORD const start = SCENE_MANAGER_UPLOAD_START, part = SCENE_MANAGER_UPLOAD_PART;
    // The declared length is taken in whole chunks, then refused.
    QVector<tStep> oversize{{start, Word(2)}, {part, header}, {part, filter},
                            {part, UlongBytes(cSceneData::kCapacity + 1)}};
    for (ULONG sent = 0; sent <= cSceneData::kCapacity; sent += cSceneData::kChunkLength)
        oversize << tStep{part, QByteArray(int(cSceneData::kChunkLength), 'x')};
    struct sCase {
        char const* name;
        QVector<tStep> steps;
        QVector<UWORD> replies;   // methods answered to the client
    } const cases[] = {
        {"cut by a new upload start",
         {{start, Word(2)}, {part, header}, {part, filter}, {part, UlongBytes(ULONG(data.size()))}, {part, chunk},
          {start, Word(7)}, {part, header.left(10)}, {part, filter}, {part, UlongBytes(0)}},
         {M_REPLY_FAIL, M_REPLY_FAIL}},
        {"short header", {{start, Word(2)}, {part, header.left(100)}, {part, filter}, {part, UlongBytes(0)}},
         {M_REPLY_FAIL}},
        {"short filter", {{start, Word(2)}, {part, header}, {part, filter.left(1000)}, {part, UlongBytes(0)}},
         {M_REPLY_FAIL}},
        {"short length", {{start, Word(2)}, {part, header}, {part, filter}, {part, QByteArray(3, '\0')}},
         {M_REPLY_FAIL}},
        {"chunk passing its length",
         {{start, Word(2)}, {part, header}, {part, filter}, {part, UlongBytes(10)}, {part, chunk.left(20)}},
         {M_REPLY_FAIL}},
        {"length above a scene's capacity", oversize, {M_REPLY_FAIL}},
        {"record running past the data",
         {{start, Word(2)}, {part, header}, {part, filter}, {part, UlongBytes(5)}, {part, QByteArray("\x00\x09" "abc", 5)}},
         {M_REPLY_FAIL}},
        {"record without a name", {{start, Word(2)}, {part, header}, {part, filter}, {part, UlongBytes(4)},
                                   {part, QByteArray("\x00\x02\x00\x01", 4)}},
         {M_REPLY_FAIL}},
        {"part without a start", {{part, header}}, {M_REPLY_FAIL}},
        {"start too short", {{start, QByteArray(1, '\0')}}, {M_REPLY_FAIL}},
        {"upload to scene 501",
         {{start, Word(500)}, {part, header}, {part, filter}, {part, UlongBytes(0)}},
         {M_REPLY_FAIL}},
        {"delete of scene 501", {{SCENE_MANAGER_DELETE_SCENE, Word(500)}}, {M_REPLY_FAIL}},
        {"delete too short", {{SCENE_MANAGER_DELETE_SCENE, QByteArray()}}, {M_REPLY_FAIL}},
        {"download of scene 501", {{SCENE_MANAGER_DOWNLOAD_SCENE, Word(500)}}, {}},
        {"download too short", {{SCENE_MANAGER_DOWNLOAD_SCENE, QByteArray(1, '\0')}}, {}},
    };
    for (auto const& c : cases) {
        mLog.Clear();
        mClient->ClearReceived();
        for (auto const& step : c.steps)
            Send(step.first, step.second);
        EXPECT_EQ(RepliesOf(0), c.replies) << c.name;
        EXPECT_FALSE(mLog.Errors().isEmpty()) << c.name;
        EXPECT_EQ(ReadAll(file), keptFile) << c.name;
        EXPECT_FALSE(QFileInfo::exists(cFileLocations::ScenesDirectory() + "Scene 8.dat")) << c.name;
        EXPECT_FALSE(QFileInfo::exists(cFileLocations::ScenesDirectory() + "Scene 501.dat")) << c.name;
    }
    ASSERT_TRUE(Download(2, s));
    EXPECT_EQ(s, kept);
    EXPECT_EQ(QDir(cFileLocations::ScenesDirectory()).entryList(QDir::Files), QStringList{"Scene 3.dat"});

    // After all that a whole upload goes in.
    Upload(2, *scene);
    ASSERT_TRUE(Download(2, s));
    EXPECT_EQ(s, other);

    // A damaged file is read as an empty scene, never as the part before the damage.
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(keptFile.left(keptFile.size() - 10));
    damaged.close();
    mLog.Clear();
    ASSERT_TRUE(Download(2, s));
    scene->Reset();
    EXPECT_EQ(s, sFakeStoredScene::FromScene(*scene));
    EXPECT_FALSE(mLog.Errors().isEmpty());
}

// An uploaded current-settings scene hands each record to the object it names with method
// 10; records of objects the unit does not have are left out, and no file is written.
TEST_F(UnitScenesTest, UploadedCurrentSettingsGoToTheirObjects)
{
    auto scene = std::make_unique<cUnitScene>();
    QByteArray const status("\x01" "status", 7);
    scene->mSceneData.AddRecord("No Such Object", reinterpret_cast<UBYTE const*>("\x01" "x"), 2);
    scene->mSceneData.AddRecord("Test Scene Client", reinterpret_cast<UBYTE const*>(status.constData()), status.size());
    mClient->ClearReceived();
    Upload(CURRENT_SETTINGS_SCENE_NUMBER, *scene);
    auto const received = mClient->Received();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].method, M_ALL_SET_CURRENT_STORE);
    EXPECT_EQ(received[0].data, status);
    EXPECT_EQ(QDir(cFileLocations::ScenesDirectory()).entryList(QDir::Files), QStringList());
}

} // namespace

}  // namespace test_unit_scenes
