// The unit's scene manager. On an offline ZRX-16: scenes restored from a folder and fetched
// back are the same files byte for byte, also after the unit is built again on the same home;
// deletes; uploads and requests that must store nothing; uploads taking the unit's header
// flags; the current settings as the unit's objects give them. On a manager of its own among
// stand-in scene objects: the state machine's queueing and refusals, the objects a scene holds
// per unit type, the records a store keeps, names and flags, the size limit, the scene update
// scopes and applied updates, paste and embedded-recall removal, the stored cells, the current
// scene across a show save and restore, and every reader's length checks.
#include "FakeSceneManager.h"
#include "OfflineUnit.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "TempHome.h"

#include "Common/FileLocations.h"
#include "Common/ScenesArchiverRestorer.h"
#include "Common/SceneUploaderDownloader.h"
#include "UnitFirmware/Core/Services/UnitSceneManager.h"
#include "UnitFirmware/Core/Services/UnitSceneStorageManager.h"
#include "UnitFirmware/Core/StoredCellWords.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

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
// others are empty scenes, the current settings the records of the unit's objects. A second
// unit on the same home has them too; a delete removes one, a locked scene stays.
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
        // The current settings hold the unit's records now.
        auto current = std::make_unique<cUnitScene>();
        QFile f(folder + "/CurrentSettings.dat");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly) && current->ReadSceneFile(f));
        cSceneManager::sRecord record;
        EXPECT_TRUE(cSceneManager::FindRecord(current->mSceneData, "Mixer", record));
        EXPECT_TRUE(cSceneManager::FindRecord(current->mSceneData, "Unit Scene Manager", record));
        EXPECT_TRUE(cSceneManager::RecordsAreWellFormed(current->mSceneData));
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

// Uploads that are cut, malformed, longer than a scene holds or aimed at a scene the unit does
// not keep store nothing and are answered once with M_REPLY_FAIL (parts after the end are
// only traced); requests too short or out of range are refused with an error. Scene 3 keeps
// what it held throughout.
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
        {"length one above what a scene holds",
         {{start, Word(2)}, {part, header}, {part, filter}, {part, UlongBytes(cSceneManager::MAX_SCENE_DATA_LENGTH + 1)},
          {part, chunk}},
         {M_REPLY_FAIL}},
        {"record running past the data",
         {{start, Word(2)}, {part, header}, {part, filter}, {part, UlongBytes(5)}, {part, QByteArray("\x00\x09" "abc", 5)}},
         {M_REPLY_FAIL}},
        {"record without a name", {{start, Word(2)}, {part, header}, {part, filter}, {part, UlongBytes(4)},
                                   {part, QByteArray("\x00\x02\x00\x01", 4)}},
         {M_REPLY_FAIL}},
        {"part without a start", {{part, header}}, {}},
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

// A scene uploaded with the header flags of another unit (made under 64 zones, sent by a
// program that left its flags behind) is kept with the flags its records and filter give on
// this unit: it holds data and an embedded recall, no playback or external control, and its
// filter, which keeps out only a zone this unit does not have, keeps nothing out here. The
// rest of it is kept as sent, also after a restart.
TEST_F(UnitScenesTest, UploadedScenesTakeTheUnitsHeaderFlags)
{
    auto scene = std::make_unique<cUnitScene>();
    scene->mSceneHeader.SetName("From elsewhere");
    scene->mSceneHeader.SetFlag(cSceneHeader::LOCKED, true);
    scene->mSceneHeader.SetFlag(cSceneHeader::HAS_PLAYBACK, true);
    scene->mSceneHeader.SetFlag(cSceneHeader::HAS_EXTERNAL_CONTROL, true);
    // A filter that keeps out only zone 61, which a 64-zone configuration has and this unit not.
    {
        cTWNetMessage none{UWORD(cUnitSceneSafesOrRecallFilter::kMessageLength)};
        int offset = 0;
        ASSERT_TRUE(scene->mSceneSafesOrRecallFilter.GetSceneSafesOrRecallFilterFromTWNetMessage(none, offset));
    }
    scene->mSceneSafesOrRecallFilter.mMixes[60].mFlags[0] = true;
    scene->mSceneHeader.SetFlag(cSceneHeader::ANY_FILTERS_SET, true);
    scene->mSceneHeader.SetFlag(cSceneHeader::ALL_FILTERS_SET, false);
    scene->mSceneData.AddRecord("Embedded Scene Recall", reinterpret_cast<UBYTE const*>("\x01\x00\x02"), 3);
    scene->mSceneData.AddRecord("Input Channel 1", reinterpret_cast<UBYTE const*>("\x01" "in"), 3);
    sFakeStoredScene sent = sFakeStoredScene::FromScene(*scene);
    Upload(7, *scene);

    scene->mSceneHeader.SetFlag(cSceneHeader::HAS_DATA, true);
    scene->mSceneHeader.SetFlag(cSceneHeader::ANY_FILTERS_SET, false);
    scene->mSceneHeader.SetFlag(cSceneHeader::HAS_EMBEDDED_RECALL, true);
    scene->mSceneHeader.SetFlag(cSceneHeader::HAS_PLAYBACK, false);
    scene->mSceneHeader.SetFlag(cSceneHeader::HAS_EXTERNAL_CONTROL, false);
    sFakeStoredScene const expected = sFakeStoredScene::FromScene(*scene);
    ASSERT_NE(expected.header, sent.header);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as uploaded" : "after a restart");
        sFakeStoredScene s;
        ASSERT_TRUE(Download(7, s));
        EXPECT_EQ(s.header, expected.header);
        EXPECT_EQ(s.filter, sent.filter);
        EXPECT_EQ(s.data, sent.data);
        if (pass == 0)
            BuildUnit();
    }
}

// An uploaded current-settings scene is recalled: each record goes to the object it names
// with method 10; records of objects the unit does not have are left out, and no file is
// written.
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


// ---------------------------------------------------------------------------------------
// A scene manager of its own among stand-in scene objects

// A scene object: answers 11 with its status (or refuses it), keeps every message it gets.
class cStatusObject : public cNetObject
{
public:
    cStatusObject(char const* name, QByteArray status) : cNetObject(name, 1), mStatus(std::move(status)) {}
    ~cStatusObject() override { Unregister(); }
    void EntrypointMessage(cTWNetMessage& m) override
    {
        QByteArray const data(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength());
        mReceived.append({m.mMethod, data});
        if (m.mMethod == M_ALL_SET_CURRENT_STORE || m.mMethod == M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED)
            mStatus = data;
        bool const update = m.mMethod == M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE ||
                            m.mMethod == M_ALL_RELATIVE_UPDATE_CURRENT_STORE;
        if (update) {
            // An update is answered with the status as changed, or refused when nothing was.
            cTWNetMessage reply(UWORD(mUpdated.size()));
            reply.mConnectionId = m.mConnectionId;
            reply.mDestination = m.mSource;
            reply.mSource = GetHandle();
            reply.mMethod = mUpdated.isEmpty() ? M_REPLY_FAIL : M_REPLY_OK;
            if (!mUpdated.isEmpty())
                memcpy(reply.GetDataBuffer(), mUpdated.constData(), size_t(mUpdated.size()));
            SyscallSendMessage(reply);
            return;
        }
        if (m.mMethod != M_ALL_GET_CURRENT_STORE || mSilent)
            return;
        cTWNetMessage reply(UWORD(mStatus.size()));
        reply.mConnectionId = m.mConnectionId;
        reply.mDestination = m.mSource;
        reply.mSource = GetHandle();
        reply.mMethod = mRefuse ? M_REPLY_FAIL : M_REPLY_OK;
        if (!mStatus.isEmpty())
            memcpy(reply.GetDataBuffer(), mStatus.constData(), size_t(mStatus.size()));
        SyscallSendMessage(reply);
        if (!mThen.isEmpty())
            mStatus = std::exchange(mThen, QByteArray());
    }
    QVector<UWORD> Methods() const
    {
        QVector<UWORD> out;
        for (auto const& r : mReceived)
            out << r.first;
        return out;
    }

    QByteArray mStatus;
    QByteArray mThen;      // the status given from the next request on
    QByteArray mUpdated;   // the answer to an update; none: nothing changed
    bool mRefuse = false;
    bool mSilent = false;
    QVector<QPair<UWORD, QByteArray>> mReceived;
};

class SceneEngineTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cTempHome::Path();
        cFileLocations::ConfigureForUnitType(nZRXUnitType::ZRX_32_TOVEMARK);
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("store"), 0x200000, false, true);
        mConfiguration.SetNumberOfZones(1);
        cSyscallMessagesPollLocker lock;
        mManager = MakeManager("Unit Scene Manager", nZRXUnitType::ZRX_32_TOVEMARK);
        mClient = std::make_unique<cRecordingNetObject>("Test Scene Client", 16);
        mOther = std::make_unique<cRecordingNetObject>("Other Scene Client", 16);
        for (char const* name : {"Gate Input Channel 01", "Mixer", "Channel Mapper"})
            mObjects.emplace_back(new cStatusObject(name, QByteArray(1, char(1)) + QByteArray(name).left(6)));
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            mObjects.clear();
            mClient.reset();
            mOther.reset();
            mManager.reset();
        }
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    std::unique_ptr<cUnitSceneManager> MakeManager(char const* name, nZRXUnitType::eZRXUnitType type)
    {
        return std::make_unique<cUnitSceneManager>(name, nullptr, nullptr, *mStore, mConfiguration, 1, 1, type, 1,
                                                   false);
    }
    cStatusObject* Object(char const* name)
    {
        for (auto& o : mObjects)
            if (strcmp(o->GetName(), name) == 0)
                return o.get();
        return nullptr;
    }
    // Queues a message from a client to the manager; nothing is delivered until Pump.
    void Post(UWORD method, QByteArray const& data, cRecordingNetObject* from = nullptr)
    {
        cSyscallMessagesPollLocker lock;
        (from ? from : mClient.get())->Send(LOCAL_CONNECTION_ID, mManager->GetHandle(), method, data);
    }
    void Send(UWORD method, QByteArray const& data, cRecordingNetObject* from = nullptr)
    {
        Post(method, data, from);
        Pump();
    }
    static QByteArray Word(UWORD n) { return QByteArray(1, char(n >> 8)) + QByteArray(1, char(n & 0xFF)); }
    static QByteArray Named(UWORD scene, char const* name) { return Word(scene) + QByteArray(name) + QByteArray(1, '\0'); }
    QVector<UWORD> Replies(cRecordingNetObject* client = nullptr) const
    {
        QVector<UWORD> out;
        for (auto const& r : (client ? client : mClient.get())->Received())
            if (r.method == M_REPLY_OK || r.method == M_REPLY_FAIL)
                out << r.method;
        return out;
    }
    // Values informed on a parameter of the manager to the client, linked one way beforehand.
    void Watch(UWORD parameter)
    {
        cSyscallMessagesPollLocker lock;
        gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Unit Scene Manager", PARAMETER_BASE + parameter,
                                                                      "Test Scene Client", PARAMETER_BASE + parameter,
                                                                      false),
                                             false);
    }
    QVector<UWORD> Informed(UWORD parameter) const
    {
        QVector<UWORD> out;
        for (auto const& r : mClient->ReceivedWithMethod(PARAMETER_BASE + parameter))
            if (r.data.size() >= 2)
                out << UWORD((UBYTE(r.data[0]) << 8) | UBYTE(r.data[1]));
        return out;
    }
    std::unique_ptr<cUnitScene> Stored(UWORD scene)
    {
        auto s = std::make_unique<cUnitScene>();
        cUnitSceneStorageManager().LoadScene(scene, *s);
        return s;
    }
    QStringList RecordNames(cSceneData const& data)
    {
        QStringList names;
        cSceneManager::sRecord r;
        for (ULONG at = 0; cSceneManager::NextRecord(data, at, r); at = r.End())
            names << QString::fromLatin1(r.mName);
        return names;
    }
    // Writes a scene file as another program would.
    void WriteSceneFile(UWORD scene, cUnitScene& data)
    {
        QDir().mkpath(cFileLocations::ScenesDirectory());
        QFile f(cUnitSceneStorageManager::SceneFilePath(scene));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && data.WriteSceneFile(f));
    }

    QTemporaryDir mDir;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    cMixerConfiguration mConfiguration{32, 32};
    std::unique_ptr<cUnitSceneManager> mManager;
    std::unique_ptr<cRecordingNetObject> mClient;
    std::unique_ptr<cRecordingNetObject> mOther;
    std::vector<std::unique_ptr<cStatusObject>> mObjects;
};

// What a whole store asks for, in order, per unit type and scene: the unit-type objects of
// the 64-channel unit or the front panel of the 32/16, the crossover ways after every zone,
// and the eleven show objects only in the current-settings copy.
TEST_F(SceneEngineTest, AStoreAsksForTheUnitsObjectsInTheirOrder)
{
    mConfiguration.SetNumberOfZones(2);
    mConfiguration.SetXOverWays(0, 3);
    struct sCase {
        nZRXUnitType::eZRXUnitType type;
        UWORD method;
        UWORD scene;
        QStringList present;
        QStringList absent;
        int showObjects;
    } const cases[] = {
        {nZRXUnitType::ZRX_32_TOVEMARK, cSceneManager::STORE_SCENE, 4,
         {"Unit Front Panel", "Unit Front Panel Brightness"}, {"Unit Mirobus Analogue Input, Number 01"}, 0},
        {nZRXUnitType::ZRX_64_BRINDLET, cSceneManager::STORE_SCENE, 4,
         {"Unit Mirobus Analogue Input, Number 128", "Unit Mirobus Digital Output, Number 64"}, {"Unit Front Panel"}, 0},
        {nZRXUnitType::ZRX_16_DUNMOLE, cSceneManager::DOWNLOAD_SCENE, cSceneManager::CURRENT_SETTINGS_SCENE,
         {"Unit Front Panel", "Signal Generator 08", "Email Notification Manager"}, {}, 18},
    };
    QStringList const show{"Audio Clock Source", "Metering Repeater", "Scheduled Events Manager", "Signal Generator 01",
                           "Signal Generator 02", "Signal Generator 03", "Signal Generator 04", "Signal Generator 05",
                           "Signal Generator 06", "Signal Generator 07", "Signal Generator 08", "Chromatic Meter",
                           "Delay Settings", "IP Controller Holder", "Playback Manager", "Global Direct Outputs",
                           "Unit Scene Manager", "Email Notification Manager"};
    for (auto const& c : cases) {
        SCOPED_TRACE(int(c.type));
        QStringList names;
        {
            cSyscallMessagesPollLocker lock;
            auto manager = MakeManager("Order Scene Manager", c.type);
            cTWNetMessage m(2);
            m.mSource = mClient->GetHandle();
            m.mConnectionId = LOCAL_CONNECTION_ID;
            m.mMethod = c.method;
            m.SetDataBufferUWORD(c.scene, 0);
            manager->EntrypointMessage(m);
            for (auto const& e : manager->GetActionQueue()) {
                names << QString::fromLatin1(e.mName);
                EXPECT_EQ(e.mScene, c.scene);
            }
            // The flags of the table rows go with their entries.
            for (auto const& e : manager->GetActionQueue())
                if (names.indexOf(QString::fromLatin1(e.mName)) == names.indexOf("Mixer"))
                    EXPECT_EQ(e.mCarryStoredStatus, 1);
        }
        Pump();
        ASSERT_FALSE(names.isEmpty());
        EXPECT_EQ(names.first(), "Unit Analogue Input, Number 01");
        // Zone 1's eight mix objects, its selector and crossover levels, then zone 2's; the
        // three ways of zone 1 after both zones; the input's objects after them.
        int const zone2 = names.indexOf("Mix Delay, Zone 02");
        EXPECT_EQ(names.mid(1, 10),
                  (QStringList{"Mix Delay, Zone 01", "Parametric EQ, Zone 01", "GEQ, Zone 01", "GEQ-PEQ, Zone 01",
                               "Compressor, Zone 01", "Compressor side chain, Zone 01", "Insert, Zone 01",
                               "Limiter, Zone 01", "Source Select Controller 01", "XOver Levels 01"}));
        EXPECT_EQ(zone2, 11);
        EXPECT_EQ(names.indexOf("Mix Delay, XOver Zone 01 Way 01 - 03"), 21);
        EXPECT_EQ(names.indexOf("Limiter, XOver Zone 01 Way 03 - 03"), 21 + 23);
        EXPECT_EQ(names.indexOf("Delay, Input Channel 01"), 21 + 24);
        EXPECT_EQ(names.indexOf("Compressor side chain, Input Channel 01"), 21 + 24 + 11);
        EXPECT_EQ(names.indexOf("Delay, Input Channel 02"), -1);
        for (QString const& n : c.present)
            EXPECT_TRUE(names.contains(n)) << n.toStdString();
        for (QString const& n : c.absent)
            EXPECT_FALSE(names.contains(n)) << n.toStdString();
        EXPECT_LT(names.indexOf("Unit Front Panel") + names.indexOf("Unit Mirobus Analogue Input, Number 01") + 1,
                  names.indexOf("Channel Mapper"));
        EXPECT_EQ(names.indexOf("level Sensing Soft Switch Manager"), names.size() - 1 - c.showObjects);
        EXPECT_EQ(names.mid(names.size() - c.showObjects), c.showObjects ? show : QStringList());
        EXPECT_EQ(names.count("RP1 Manager 64"), 1);
    }
}

// A store keeps what the objects answered; records of "Embedded Scene Recall" are added, never
// replaced, and survive a whole store with the other records a store keeps; an unnamed scene
// becomes "Preset <n + 1>", a named one keeps its name; refusing and absent objects are left
// out.
TEST_F(SceneEngineTest, StoresKeepRecordsNamesAndFlags)
{
    cStatusObject* gate = Object("Gate Input Channel 01");
    {
        cSyscallMessagesPollLocker lock;
        mObjects.emplace_back(new cStatusObject("Embedded Scene Recall", QByteArray("\x01" "E1", 3)));
        mObjects.emplace_back(new cStatusObject("Playback Manager", QByteArray("\x01" "P", 2)));
        Object("Channel Mapper")->mRefuse = true;
    }
    Watch(cSceneManager::HEADER_CHANGED_PARAMETER);
    PumpUntilLinked();
    Send(cSceneManager::ADD_OBJECT_TO_SCENE, Named(0, "Embedded Scene Recall"));
    Object("Embedded Scene Recall")->mStatus = QByteArray("\x01" "E2", 3);
    Send(cSceneManager::ADD_OBJECT_TO_SCENE, Named(0, "Embedded Scene Recall"));
    Send(cSceneManager::ADD_OBJECT_TO_SCENE, Named(0, "Gate Input Channel 01"));
    gate->mStatus = QByteArray("\x01" "longer status", 14);
    Send(cSceneManager::ADD_OBJECT_TO_SCENE, Named(0, "Gate Input Channel 01"));   // replaced in place
    Send(cSceneManager::ADD_OBJECT_TO_SCENE, Named(0, "No Such Object"));
    EXPECT_EQ(Replies(), (QVector<UWORD>{M_REPLY_OK, M_REPLY_OK, M_REPLY_OK, M_REPLY_OK, M_REPLY_FAIL}));
    auto scene = Stored(0);
    EXPECT_EQ(RecordNames(scene->mSceneData),
              (QStringList{"Embedded Scene Recall", "Embedded Scene Recall", "Gate Input Channel 01"}));
    cSceneManager::sRecord record;
    ASSERT_TRUE(cSceneManager::FindRecord(scene->mSceneData, "Gate Input Channel 01", record));
    EXPECT_EQ(QByteArray(reinterpret_cast<char const*>(record.mStatus), int(record.mStatusLength)), gate->mStatus);
    EXPECT_EQ(scene->mSceneHeader.GetName(), "Preset 1");
    EXPECT_TRUE(scene->mSceneHeader.GetFlag(cSceneHeader::HAS_DATA));
    EXPECT_TRUE(scene->mSceneHeader.GetFlag(cSceneHeader::HAS_EMBEDDED_RECALL));
    EXPECT_FALSE(Informed(cSceneManager::HEADER_CHANGED_PARAMETER).isEmpty());

    // A whole store replaces everything but the kept records, once answered.
    mClient->ClearReceived();
    Send(cSceneManager::SET_SCENE_NAME, Named(0, "Front of house"));
    Send(cSceneManager::STORE_SCENE, Word(0));
    EXPECT_EQ(Replies(), (QVector<UWORD>{M_REPLY_OK, M_REPLY_OK}));
    scene = Stored(0);
    EXPECT_EQ(RecordNames(scene->mSceneData),
              (QStringList{"Embedded Scene Recall", "Embedded Scene Recall", "Gate Input Channel 01", "Mixer"}));
    EXPECT_EQ(scene->mSceneHeader.GetName(), "Front of house");
    EXPECT_TRUE(mLog.HasError("M_REPLY_FAIL in ADD_OBJECT_TO_SCENE_ACTION for Channel Mapper"));
    // Not in a user scene: the show objects.
    EXPECT_FALSE(RecordNames(scene->mSceneData).contains("Playback Manager"));

    // 260 answers the stored header.
    mClient->ClearReceived();
    Send(cSceneManager::GET_SCENE_HEADER, Word(0));
    auto const headers = mClient->ReceivedWithMethod(M_REPLY_OK);
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers[0].data.size(), cSceneHeader::kMessageLength);
    EXPECT_EQ(headers[0].data.left(15), QByteArray("Front of house\0", 15));
}

// Removing records clears the header flags they raised: the custom-control flag only when
// neither a MIDI nor an IP record is left; after the last record the scene is written back
// empty.
TEST_F(SceneEngineTest, RemovingRecordsClearsTheirFlags)
{
    auto scene = std::make_unique<cUnitScene>();
    for (char const* name : {"Scene Custom MIDI", "Custom IP Send", "Playback Manager", "Mixer"})
        scene->mSceneData.AddRecord(name, reinterpret_cast<UBYTE const*>("\x01"), 1);
    scene->Rescan(mConfiguration);
    scene->mSceneHeader.SetName("Stage");
    WriteSceneFile(3, *scene);
    struct sStep {
        char const* remove;
        bool playback;
        bool external;
        bool data;
    } const steps[] = {
        {"Scene Custom MIDI", true, true, true},
        {"Playback Manager", false, true, true},
        {"Custom IP Send", false, false, true},
        {"Mixer", false, false, false},
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.remove);
        mClient->ClearReceived();
        Send(cSceneManager::REMOVE_OBJECTS_FROM_SCENES, Named(3, step.remove));
        EXPECT_EQ(Replies(), QVector<UWORD>{M_REPLY_OK});
        EXPECT_TRUE(QFileInfo::exists(cUnitSceneStorageManager::SceneFilePath(3)));
        Send(cSceneManager::GET_SCENE_HEADER, Word(3));
        cTWNetMessage m{UWORD(cSceneHeader::kMessageLength)};
        QByteArray const h = mClient->ReceivedWithMethod(M_REPLY_OK).last().data;
        memcpy(m.GetDataBuffer(), h.constData(), size_t(h.size()));
        cSceneHeader header;
        ASSERT_TRUE(header.UnpackTWNetMessage(m));
        EXPECT_EQ(header.GetFlag(cSceneHeader::HAS_PLAYBACK), step.playback);
        EXPECT_EQ(header.GetFlag(cSceneHeader::HAS_EXTERNAL_CONTROL), step.external);
        EXPECT_EQ(header.GetFlag(cSceneHeader::HAS_DATA), step.data);
        EXPECT_EQ(header.GetName(), step.data ? "Stage" : "");
    }
    EXPECT_EQ(Stored(3)->mSceneData.GetUsedLength(), 0u);
}

// While a store runs, a single-object store waits its turn and is answered after it, a
// removal and another whole store are refused to their own senders, and recalls run in the
// order asked once it ends. The store is announced for its own scene, saved whole, and the
// single store behind it for the other scene. While a recall walks its records a
// single-object store is refused.
TEST_F(SceneEngineTest, BusyEngineQueuesAndRefuses)
{
    Send(cSceneManager::STORE_SCENE, Word(1));
    Send(cSceneManager::STORE_SCENE, Word(2));
    Watch(cSceneManager::RECALL_COMPLETE_PARAMETER);
    Watch(cSceneManager::RECALL_STARTING_PARAMETER);
    Watch(cSceneManager::HEADER_CHANGED_PARAMETER);
    PumpUntilLinked();
    mClient->ClearReceived();
    mOther->ClearReceived();
    Post(cSceneManager::STORE_SCENE, Word(4));
    Post(cSceneManager::ADD_OBJECT_TO_SCENE, Named(5, "Mixer"), mOther.get());
    Post(cSceneManager::REMOVE_OBJECTS_FROM_SCENES, Named(4, "Mixer"), mOther.get());
    Post(cSceneManager::STORE_SCENE, Word(6), mOther.get());
    Post(PARAMETER_BASE + cSceneManager::EMBEDDED_RECALL_PARAMETER, Word(2), mOther.get());
    Post(PARAMETER_BASE + cSceneManager::EMBEDDED_RECALL_PARAMETER, Word(1), mOther.get());
    Pump();
    EXPECT_EQ(Replies(), QVector<UWORD>{M_REPLY_OK});
    EXPECT_EQ(Replies(mOther.get()), (QVector<UWORD>{M_REPLY_FAIL, M_REPLY_FAIL, M_REPLY_OK}));
    EXPECT_EQ(Informed(cSceneManager::RECALL_STARTING_PARAMETER), (QVector<UWORD>{2, 1}));
    EXPECT_FALSE(QFileInfo::exists(cUnitSceneStorageManager::SceneFilePath(6)));
    EXPECT_EQ(RecordNames(Stored(5)->mSceneData), QStringList{"Mixer"});
    EXPECT_EQ(mManager->GetState(), ULONG(cSceneManager::IDLE));
    // The store's end names its own scene (the page reads scene 4 again), then the single
    // store's new header names scene 5.
    EXPECT_EQ(Informed(cSceneManager::HEADER_CHANGED_PARAMETER), (QVector<UWORD>{4, 5}));
    EXPECT_EQ(RecordNames(Stored(4)->mSceneData), (QStringList{"Gate Input Channel 01", "Channel Mapper", "Mixer"}));
    EXPECT_EQ(Stored(4)->mSceneHeader.GetName(), "Preset 5");

    // During a recall's walk.
    mOther->ClearReceived();
    Post(PARAMETER_BASE + cSceneManager::EMBEDDED_RECALL_PARAMETER, Word(1), mOther.get());
    Post(cSceneManager::ADD_OBJECT_TO_SCENE, Named(5, "Mixer"), mOther.get());
    Pump();
    EXPECT_EQ(Replies(mOther.get()), QVector<UWORD>{M_REPLY_FAIL});
    EXPECT_TRUE(mLog.HasError("Cannot do this operation, mState: 4, Event:  2"));
    // The scene's records reached their objects (14: a user scene is filtered).
    EXPECT_TRUE(Object("Mixer")->Methods().contains(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED));
}

// A single-object store of the scene a whole store is filling, queued behind it (by the
// store's own requester and by another client): each replaces the object's record, so the
// scene holds one record per object with the status given last, and a recall sends the
// object that status once.
TEST_F(SceneEngineTest, ASingleStoreBehindAWholeStoreOfItsSceneReplacesTheRecord)
{
    PumpUntilLinked();
    for (cRecordingNetObject* single : {mClient.get(), mOther.get()}) {
        SCOPED_TRACE(single->GetName());
        mClient->ClearReceived();
        mOther->ClearReceived();
        Object("Mixer")->mStatus = QByteArray("\x01" "stored", 7);
        Object("Mixer")->mThen = QByteArray("\x01" "single", 7);
        Post(cSceneManager::STORE_SCENE, Word(3));
        Post(cSceneManager::ADD_OBJECT_TO_SCENE, Named(3, "Mixer"), single);
        Pump();
        EXPECT_EQ(Replies(), single == mClient.get() ? (QVector<UWORD>{M_REPLY_OK, M_REPLY_OK}) : QVector<UWORD>{M_REPLY_OK});
        if (single != mClient.get())
            EXPECT_EQ(Replies(mOther.get()), QVector<UWORD>{M_REPLY_OK});
        auto const stored = Stored(3);
        EXPECT_EQ(RecordNames(stored->mSceneData), (QStringList{"Gate Input Channel 01", "Channel Mapper", "Mixer"}));
        cSceneManager::sRecord record;
        ASSERT_TRUE(cSceneManager::FindRecord(stored->mSceneData, "Mixer", record));
        EXPECT_EQ(QByteArray(reinterpret_cast<char const*>(record.mStatus), int(record.mStatusLength)),
                  QByteArray("\x01" "single", 7));

        Object("Mixer")->mStatus = QByteArray("\x01" "edited", 7);
        Object("Mixer")->mReceived.clear();
        Send(PARAMETER_BASE + cSceneManager::EMBEDDED_RECALL_PARAMETER, Word(3));
        EXPECT_EQ(Object("Mixer")->mReceived,
                  (QVector<QPair<UWORD, QByteArray>>{{M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, QByteArray("\x01" "single", 7)}}));
        EXPECT_EQ(mManager->GetState(), ULONG(cSceneManager::IDLE));
    }
}

// A current-settings download asked for while the engine stores waits for the store and is
// then served whole (a show saved right after a restore).
TEST_F(SceneEngineTest, ACurrentSettingsDownloadWaitsForTheWorkInHand)
{
    PumpUntilLinked();
    mClient->ClearReceived();
    mOther->ClearReceived();
    Post(cSceneManager::STORE_SCENE, Word(2));
    Post(cSceneManager::DOWNLOAD_SCENE, Word(cSceneManager::CURRENT_SETTINGS_SCENE), mOther.get());
    Pump();
    EXPECT_EQ(Replies(), QVector<UWORD>{M_REPLY_OK});
    QVector<UWORD> const parts = Replies(mOther.get());
    ASSERT_GE(parts.size(), 4) << "header, recall filter, length and data";
    EXPECT_FALSE(parts.contains(M_REPLY_FAIL));
    EXPECT_EQ(mManager->GetState(), ULONG(cSceneManager::IDLE));
}

// The size limit: a single-object store that would pass 399,999 bytes is refused to its
// sender and leaves the scene as it was; a whole store that had to leave records out ends in
// M_REPLY_FAIL and the scene's file stays as it was, also with a store of another scene
// queued behind it.
TEST_F(SceneEngineTest, AFullSceneRefusesAndKeepsItsFile)
{
    auto scene = std::make_unique<cUnitScene>();
    QByteArray const big(60000, 'x');
    while (scene->mSceneData.GetUsedLength() + 60100 < cSceneManager::MAX_SCENE_DATA_LENGTH)
        scene->mSceneData.AddRecord("Embedded Scene Recall", reinterpret_cast<UBYTE const*>(big.constData()),
                                    big.size());
    // 50 bytes left: room for a short record, not for the mixer's.
    int const fill = int(cSceneManager::MAX_SCENE_DATA_LENGTH - scene->mSceneData.GetUsedLength()) - 24 - 50;
    Object("Mixer")->mStatus = QByteArray(100, char(1));
    scene->mSceneData.AddRecord("Embedded Scene Recall", reinterpret_cast<UBYTE const*>(big.constData()), fill);
    scene->Rescan(mConfiguration);
    WriteSceneFile(7, *scene);
    QByteArray const file = ReadAll(cUnitSceneStorageManager::SceneFilePath(7));
    ASSERT_EQ(scene->mSceneData.GetUsedLength(), cSceneManager::MAX_SCENE_DATA_LENGTH - 50);

    Send(cSceneManager::ADD_OBJECT_TO_SCENE, Named(7, "Mixer"));
    // The whole store, with a single store of another scene queued behind it: the full scene
    // is the one refused and kept as it was; the other is stored and answered.
    Post(cSceneManager::STORE_SCENE, Word(7));
    Post(cSceneManager::ADD_OBJECT_TO_SCENE, Named(8, "Mixer"), mOther.get());
    Pump();
    EXPECT_EQ(Replies(), (QVector<UWORD>{M_REPLY_FAIL, M_REPLY_FAIL}));
    EXPECT_EQ(Replies(mOther.get()), QVector<UWORD>{M_REPLY_OK});
    EXPECT_TRUE(mLog.HasError("Scene exceeds maximum size, mSceneSceneNumber = 7"));
    EXPECT_TRUE(mLog.HasError("Scene 7 lost records to the size limit; not kept"));
    EXPECT_EQ(ReadAll(cUnitSceneStorageManager::SceneFilePath(7)), file);
    EXPECT_EQ(RecordNames(Stored(8)->mSceneData), QStringList{"Mixer"});
    // A short status still fits.
    Object("Gate Input Channel 01")->mStatus = QByteArray(1, char(1));
    mClient->ClearReceived();
    Send(cSceneManager::ADD_OBJECT_TO_SCENE, Named(7, "Gate Input Channel 01"));
    EXPECT_EQ(Replies(), QVector<UWORD>{M_REPLY_OK});
    EXPECT_LE(Stored(7)->mSceneData.GetUsedLength(), cSceneManager::MAX_SCENE_DATA_LENGTH);
}

// A scene file damaged inside its records: the recall walks the records before the damage and
// stops there with a trace; a file that cannot be opened reads as an empty scene, never as the
// scene held before.
TEST_F(SceneEngineTest, DamagedScenesAreWalkedOnlyAsFarAsTheyAreWhole)
{
    auto scene = std::make_unique<cUnitScene>();
    scene->mSceneData.AddRecord("Mixer", reinterpret_cast<UBYTE const*>("\x01" "M"), 2);
    scene->mSceneData.AddRecord("Channel Mapper", reinterpret_cast<UBYTE const*>("\x01" "C"), 2);
    ULONG const second = 2 + 6 + 2;
    UBYTE* bytes = scene->mSceneData.GetDataBuffer();
    bytes[second] = 0x7F;   // the second record now claims to run far past the data
    scene->mSceneHeader.SetFlag(cSceneHeader::HAS_DATA, true);
    scene->mSceneSafesOrRecallFilter = cUnitSceneSafesOrRecallFilter();
    WriteSceneFile(8, *scene);
    Send(PARAMETER_BASE + cSceneManager::EMBEDDED_RECALL_PARAMETER, Word(8));
    EXPECT_EQ(Object("Mixer")->mStatus, QByteArray("\x01" "M", 2));
    EXPECT_FALSE(Object("Channel Mapper")->Methods().contains(M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED));
    EXPECT_TRUE(mLog.HasError("a record running past the end of the data"));
    EXPECT_EQ(mManager->GetState(), ULONG(cSceneManager::IDLE));

    // Storage: a file that does not open, and one cut short, after a scene with data.
    QDir().mkpath(cUnitSceneStorageManager::SceneFilePath(9));   // a folder where the file should be
    QByteArray const whole = ReadAll(cUnitSceneStorageManager::SceneFilePath(8));
    {
        QFile cut(cUnitSceneStorageManager::SceneFilePath(10));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(whole.left(whole.size() - 3));
    }
    for (UWORD n : {UWORD(9), UWORD(10), UWORD(11)}) {
        SCOPED_TRACE(n);
        cUnitSceneStorageManager storage;
        auto held = std::make_unique<cUnitScene>();
        ASSERT_TRUE(storage.LoadScene(8, *held));
        held->mSceneHeader.SetName("Held before");
        EXPECT_FALSE(storage.LoadScene(n, *held));
        EXPECT_EQ(held->mSceneData.GetUsedLength(), 0u);
        EXPECT_EQ(held->mSceneHeader, cSceneHeader());
        EXPECT_EQ(storage.LoadSceneHeader(n, held->mSceneHeader), n == 10) << "the cut file's header is whole";
    }
    // Scene files are written beside their final name and moved over it.
    cUnitSceneStorageManager storage;
    EXPECT_TRUE(storage.SaveScene(12, *scene));
    EXPECT_EQ(QDir(cFileLocations::ScenesDirectory()).entryList(QStringList{"*.dat*"}, QDir::Files).filter("13").size(), 1);
    EXPECT_FALSE(storage.SaveScene(cSceneManager::CURRENT_SETTINGS_SCENE, *scene));
    EXPECT_FALSE(QFileInfo::exists(cUnitSceneStorageManager::SceneFilePath(cSceneManager::CURRENT_SETTINGS_SCENE)));
}

// The automatic update scope: opening it asks every object to track changes (18 with 1) and
// keeps the update base; cancelling it stops the tracking (18 with 0) and informs the scope;
// an update applied without an update mode ends at once; a scope asked for while the engine
// is busy is refused.
TEST_F(SceneEngineTest, TheAutomaticScopeStartsAndStopsTracking)
{
    Watch(cSceneManager::SCOPE_PARAMETER);
    PumpUntilLinked();
    Send(cSceneManager::AUTO_UPDATE_SCOPE, QByteArray(1, char(1)));
    EXPECT_EQ(mManager->GetUpdateScope(), cSceneManager::AUTO_SCOPE);
    cStatusObject* mixer = Object("Mixer");
    EXPECT_EQ(mixer->mReceived.first(), (QPair<UWORD, QByteArray>{M_CURRENT_STORE_TRACKING_CHANGES, QByteArray(1, char(1))}));
    EXPECT_TRUE(mixer->Methods().contains(M_ALL_GET_CURRENT_STORE));   // the update base
    mixer->mReceived.clear();
    Send(cSceneManager::CANCEL_SCENE_UPDATE, QByteArray());
    EXPECT_EQ(mixer->mReceived, (QVector<QPair<UWORD, QByteArray>>{{M_CURRENT_STORE_TRACKING_CHANGES, QByteArray(1, '\0')}}));
    EXPECT_EQ(mManager->GetUpdateScope(), cSceneManager::NO_SCOPE);
    QVector<UBYTE> scopes;
    for (auto const& r : mClient->ReceivedWithMethod(PARAMETER_BASE + cSceneManager::SCOPE_PARAMETER))
        scopes << UBYTE(r.data[0]);
    ASSERT_FALSE(scopes.isEmpty());
    EXPECT_EQ(scopes.first(), 1);
    EXPECT_EQ(scopes.last(), 2);

    // An update applied with no update mode sends the objects nothing and ends at once.
    Send(cSceneManager::STORE_SCENE, Word(0));
    Send(cSceneManager::AUTO_UPDATE_SCOPE, QByteArray(1, char(1)));
    mClient->ClearReceived();
    Send(cSceneManager::APPLY_SCENE_UPDATE, Word(1) + Word(0));
    EXPECT_EQ(Replies(), QVector<UWORD>{M_REPLY_OK});
    EXPECT_EQ(mManager->GetState(), ULONG(cSceneManager::IDLE));
    EXPECT_EQ(mManager->GetUpdateScope(), cSceneManager::NO_SCOPE);

    mClient->ClearReceived();
    Post(cSceneManager::STORE_SCENE, Word(0));
    Post(cSceneManager::MANUAL_UPDATE_SCOPE, QByteArray(1, char(1)));
    Post(cSceneManager::AUTO_UPDATE_SCOPE, QByteArray(1, char(1)));
    Pump();
    EXPECT_EQ(Replies(), (QVector<UWORD>{M_REPLY_FAIL, M_REPLY_FAIL, M_REPLY_OK}));
    EXPECT_EQ(mManager->GetUpdateScope(), cSceneManager::NO_SCOPE);
}

// An applied update in the automatic scope, absolute and relative, on the 64-channel unit
// where the Mirobus inputs take relative updates: every object of the scene is asked (15, with
// the stored status for those that carry it; 19 with the base status and the stored one for a
// relative object in relative mode), an answer replaces the object's record, a refusal leaves
// it; the requester is answered once, the scene's header change informed, and mode and scope
// end.
TEST_F(SceneEngineTest, AppliedUpdatesAbsoluteAndRelative)
{
    char const* const MIROBUS = "Unit Mirobus Analogue Input, Number 01";
    {
        cSyscallMessagesPollLocker lock;
        mManager.reset();
        mManager = MakeManager("Unit Scene Manager", nZRXUnitType::ZRX_64_BRINDLET);
        mObjects.emplace_back(new cStatusObject(MIROBUS, QByteArray("\x01" "mb-st", 6)));
    }
    Watch(cSceneManager::HEADER_CHANGED_PARAMETER);
    PumpUntilLinked();
    auto status = [&](UWORD scene, char const* name) {
        cSceneManager::sRecord record;
        auto const stored = Stored(scene);
        return cSceneManager::FindRecord(stored->mSceneData, name, record)
                   ? QByteArray(reinterpret_cast<char const*>(record.mStatus), int(record.mStatusLength))
                   : QByteArray();
    };
    auto sentTo = [&](char const* name, UWORD method) {
        QVector<QByteArray> out;
        for (auto const& r : Object(name)->mReceived)
            if (r.first == method)
                out << r.second;
        return out;
    };
    struct sCase {
        char const* what;
        UWORD modeMethod;
    } const cases[] = {{"absolute", cSceneManager::SET_ABSOLUTE_UPDATE_MODE},
                       {"relative", cSceneManager::SET_RELATIVE_UPDATE_MODE}};
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        bool const relative = c.modeMethod == cSceneManager::SET_RELATIVE_UPDATE_MODE;
        for (auto& o : mObjects) {
            o->mStatus = QByteArray("\x01") + QByteArray(o->GetName()).left(4) + "-stored";
            o->mUpdated.clear();
        }
        Send(cSceneManager::STORE_SCENE, Word(6));
        // The live settings the update starts from (the base the scope stores).
        Object(MIROBUS)->mStatus = QByteArray("\x01" "mb-base", 8);
        Send(c.modeMethod, QByteArray(1, char(1)));
        Send(cSceneManager::AUTO_UPDATE_SCOPE, QByteArray(1, char(1)));
        ASSERT_EQ(mManager->GetUpdateScope(), cSceneManager::AUTO_SCOPE);
        Object("Mixer")->mUpdated = QByteArray("\x01" "mixer-updated", 14);
        Object(MIROBUS)->mUpdated = QByteArray("\x01" "mb-updated", 11);
        for (auto& o : mObjects)
            o->mReceived.clear();
        mClient->ClearReceived();
        Send(cSceneManager::APPLY_SCENE_UPDATE, Word(1) + Word(6));

        EXPECT_EQ(Replies(), QVector<UWORD>{M_REPLY_OK});
        EXPECT_EQ(Informed(cSceneManager::HEADER_CHANGED_PARAMETER), QVector<UWORD>{6});
        EXPECT_EQ(mManager->GetUpdateMode(), cSceneManager::NO_UPDATE_MODE);
        EXPECT_EQ(mManager->GetUpdateScope(), cSceneManager::NO_SCOPE);
        EXPECT_EQ(mManager->GetState(), ULONG(cSceneManager::IDLE));
        // The mixer carries its stored status; the input's gate carries none.
        EXPECT_EQ(sentTo("Mixer", M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE), QVector<QByteArray>{QByteArray("\x01" "Mixe-stored")});
        EXPECT_EQ(sentTo("Gate Input Channel 01", M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE), QVector<QByteArray>{QByteArray()});
        if (relative) {
            EXPECT_TRUE(sentTo(MIROBUS, M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE).isEmpty());
            EXPECT_EQ(sentTo(MIROBUS, M_ALL_RELATIVE_UPDATE_CURRENT_STORE),
                      QVector<QByteArray>{QByteArray("\x01" "mb-base") + QByteArray("\x01" "Unit-stored")});
        } else {
            EXPECT_EQ(sentTo(MIROBUS, M_ALL_ABSOLUTE_UPDATE_CURRENT_STORE), QVector<QByteArray>{QByteArray()});
            EXPECT_TRUE(sentTo(MIROBUS, M_ALL_RELATIVE_UPDATE_CURRENT_STORE).isEmpty());
        }
        // Tracking stopped again for every object.
        EXPECT_EQ(sentTo("Channel Mapper", M_CURRENT_STORE_TRACKING_CHANGES), QVector<QByteArray>{QByteArray(1, '\0')});
        EXPECT_EQ(status(6, "Mixer"), QByteArray("\x01" "mixer-updated", 14));
        EXPECT_EQ(status(6, MIROBUS), QByteArray("\x01" "mb-updated", 11));
        EXPECT_EQ(status(6, "Gate Input Channel 01"), QByteArray("\x01" "Gate-stored"));
        EXPECT_EQ(status(6, "Channel Mapper"), QByteArray("\x01" "Chan-stored"));
        EXPECT_EQ(RecordNames(Stored(6)->mSceneData).size(), 4);
    }
}

// A manual scope opens and closes with its informs (0x1008 and 0x1009: 0 manual, 2 none);
// an update applied in it takes no scene until an automatic apply and is not answered, and the
// scenes stay as they were. Closing it by the cancel (281) ends mode and scope.
TEST_F(SceneEngineTest, TheManualScopeOpensClosesAndWaits)
{
    Watch(cSceneManager::SCOPE_PARAMETER);
    Watch(cSceneManager::SCOPE_COPY_PARAMETER);
    PumpUntilLinked();
    Send(cSceneManager::STORE_SCENE, Word(2));
    QByteArray const file = ReadAll(cUnitSceneStorageManager::SceneFilePath(2));
    Send(PARAMETER_BASE + cSceneManager::RECALL_PARAMETER, Word(2));
    ASSERT_EQ(mManager->GetCurrentScene(), 2);
    auto scopes = [&](UWORD parameter) {
        QVector<UBYTE> out;
        for (auto const& r : mClient->ReceivedWithMethod(PARAMETER_BASE + parameter))
            out << UBYTE(r.data[0]);
        return out;
    };
    mClient->ClearReceived();
    Send(cSceneManager::SET_ABSOLUTE_UPDATE_MODE, QByteArray(1, char(1)));
    Send(cSceneManager::MANUAL_UPDATE_SCOPE, QByteArray(1, char(1)));
    EXPECT_EQ(mManager->GetUpdateScope(), cSceneManager::MANUAL_SCOPE);
    EXPECT_EQ(scopes(cSceneManager::SCOPE_PARAMETER), QVector<UBYTE>{0});
    EXPECT_EQ(scopes(cSceneManager::SCOPE_COPY_PARAMETER), QVector<UBYTE>{0});
    for (auto& o : mObjects)
        o->mReceived.clear();
    Send(cSceneManager::APPLY_SCENE_UPDATE, Word(1) + Word(2));
    EXPECT_TRUE(Replies().isEmpty());
    for (auto& o : mObjects)
        EXPECT_TRUE(o->mReceived.isEmpty()) << o->GetName();
    EXPECT_EQ(ReadAll(cUnitSceneStorageManager::SceneFilePath(2)), file);
    EXPECT_EQ(mManager->GetState(), ULONG(cSceneManager::IDLE));

    mClient->ClearReceived();
    Send(cSceneManager::MANUAL_UPDATE_SCOPE, QByteArray(1, '\0'));
    EXPECT_EQ(mManager->GetUpdateScope(), cSceneManager::NO_SCOPE);
    EXPECT_EQ(scopes(cSceneManager::SCOPE_PARAMETER), QVector<UBYTE>{2});
    Send(cSceneManager::MANUAL_UPDATE_SCOPE, QByteArray(1, char(1)));
    Send(cSceneManager::CANCEL_SCENE_UPDATE, QByteArray());
    EXPECT_EQ(mManager->GetUpdateScope(), cSceneManager::NO_SCOPE);
    EXPECT_EQ(mManager->GetUpdateMode(), cSceneManager::NO_UPDATE_MODE);
    EXPECT_EQ(scopes(cSceneManager::SCOPE_PARAMETER).last(), 2);
}

// Copy and paste (265, 266): the target takes the copied records, filter and flags, keeps its
// own name and description (an unnamed one is named "Scene n"), loses every embedded recall
// and flag 4, and its header change is informed. Removing embedded recalls (267) by index
// keeps flag 4 while one remains, clears it and informs once none does, and traces an index
// that does not exist (changing nothing); removed from the working scene, the next use reads
// the file again.
TEST_F(SceneEngineTest, PasteAndEmbeddedRecallRemoval)
{
    {
        cSyscallMessagesPollLocker lock;
        mObjects.emplace_back(new cStatusObject("Embedded Scene Recall", QByteArray("\x01" "E1", 3)));
    }
    Watch(cSceneManager::HEADER_CHANGED_PARAMETER);
    PumpUntilLinked();
    Send(cSceneManager::STORE_SCENE, Word(3));
    Send(cSceneManager::ADD_OBJECT_TO_SCENE, Named(3, "Embedded Scene Recall"));
    Object("Embedded Scene Recall")->mStatus = QByteArray("\x01" "E2", 3);
    Send(cSceneManager::ADD_OBJECT_TO_SCENE, Named(3, "Embedded Scene Recall"));
    Send(cSceneManager::SET_SCENE_NAME, Named(3, "Source"));
    Send(cSceneManager::SET_SCENE_NAME, Named(4, "Target"));
    Send(cSceneManager::SET_SCENE_DESCRIPTION, Named(4, "kept"));
    auto const source = Stored(3);
    ASSERT_TRUE(source->mSceneHeader.GetFlag(cSceneHeader::HAS_EMBEDDED_RECALL));

    Send(cSceneManager::COPY_SCENE, Word(3));
    mClient->ClearReceived();
    for (UWORD target : {UWORD(4), UWORD(5)}) {
        SCOPED_TRACE(target);
        Send(cSceneManager::PASTE_SCENE, Word(target));
        auto const pasted = Stored(target);
        EXPECT_EQ(RecordNames(pasted->mSceneData), (QStringList{"Gate Input Channel 01", "Channel Mapper", "Mixer"}));
        EXPECT_EQ(pasted->mSceneHeader.GetName(), target == 4 ? "Target" : "Scene 6");
        EXPECT_EQ(pasted->mSceneHeader.GetDescription(), target == 4 ? "kept" : "");
        EXPECT_FALSE(pasted->mSceneHeader.GetFlag(cSceneHeader::HAS_EMBEDDED_RECALL));
        EXPECT_TRUE(pasted->mSceneHeader.GetFlag(cSceneHeader::HAS_DATA));
        EXPECT_EQ(pasted->mSceneSafesOrRecallFilter, source->mSceneSafesOrRecallFilter);
    }
    EXPECT_EQ(Informed(cSceneManager::HEADER_CHANGED_PARAMETER), (QVector<UWORD>{4, 5}));
    EXPECT_EQ(Stored(3)->mSceneData, source->mSceneData) << "the copied scene is left as it was";

    // Scene 3 holds E1 and E2; it is the working scene (the last stored).
    ASSERT_EQ(mManager->GetSceneNumber(), 3);
    auto embedded = [&] {
        QVector<QByteArray> out;
        auto const scene = Stored(3);
        cSceneManager::sRecord r;
        for (ULONG at = 0; cSceneManager::NextRecord(scene->mSceneData, at, r); at = r.End())
            if (QByteArray(r.mName) == "Embedded Scene Recall")
                out << QByteArray(reinterpret_cast<char const*>(r.mStatus), int(r.mStatusLength));
        return out;
    };
    mClient->ClearReceived();
    mLog.Clear();
    Send(cSceneManager::REMOVE_EMBEDDED_RECALL, Word(3) + Word(0));
    EXPECT_EQ(embedded(), QVector<QByteArray>{QByteArray("\x01" "E2", 3)});
    EXPECT_TRUE(Stored(3)->mSceneHeader.GetFlag(cSceneHeader::HAS_EMBEDDED_RECALL));
    EXPECT_TRUE(Informed(cSceneManager::HEADER_CHANGED_PARAMETER).isEmpty());
    EXPECT_EQ(mManager->GetSceneNumber(), cSceneManager::NO_SCENE);
    Send(cSceneManager::REMOVE_EMBEDDED_RECALL, Word(3) + Word(1));
    EXPECT_TRUE(mLog.HasError("Ask to remove embedded recall that doesn't exist - EmbeddedRecallNumber = 1"));
    EXPECT_TRUE(Stored(3)->mSceneHeader.GetFlag(cSceneHeader::HAS_EMBEDDED_RECALL)) << "one is still there";
    EXPECT_TRUE(Informed(cSceneManager::HEADER_CHANGED_PARAMETER).isEmpty());
    Send(cSceneManager::REMOVE_EMBEDDED_RECALL, Word(3) + Word(0));
    EXPECT_TRUE(embedded().isEmpty());
    EXPECT_FALSE(Stored(3)->mSceneHeader.GetFlag(cSceneHeader::HAS_EMBEDDED_RECALL));
    EXPECT_EQ(RecordNames(Stored(3)->mSceneData), (QStringList{"Gate Input Channel 01", "Channel Mapper", "Mixer"}));
    EXPECT_TRUE(Informed(cSceneManager::HEADER_CHANGED_PARAMETER).contains(3));
    // The next single store reads scene 3 from its file: the removals stay removed.
    Send(cSceneManager::ADD_OBJECT_TO_SCENE, Named(3, "Mixer"));
    EXPECT_TRUE(embedded().isEmpty());
    EXPECT_EQ(RecordNames(Stored(3)->mSceneData).size(), 3);
}

// The manager's stored cells (start sentinel, power-up scene, track-embedded-recalls option,
// end sentinel): kept across a restart of the store, and reset to no power-up scene and the
// option on when a sentinel is damaged.
TEST_F(SceneEngineTest, TheStoredCellsAreKeptOrResetByTheirSentinels)
{
    Send(M_ALL_SET_CURRENT_STORE, QByteArray("\x02\x00\x09\x00", 4));
    ASSERT_EQ(mManager->GetPowerupScene(), 9);
    ASSERT_FALSE(mManager->GetTrackEmbeddedRecalls());
    auto restart = [&](std::function<void()> const& before) {
        {
            cSyscallMessagesPollLocker lock;
            mManager.reset();
        }
        mStore.reset();
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("store"), 0x200000, false, true);
        if (before) {
            before();
            mStore.reset();
            mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("store"), 0x200000, false, true);
        }
        cSyscallMessagesPollLocker lock;
        mManager = MakeManager("Unit Scene Manager", nZRXUnitType::ZRX_32_TOVEMARK);
    };
    restart(nullptr);
    EXPECT_EQ(mManager->GetPowerupScene(), 9);
    EXPECT_FALSE(mManager->GetTrackEmbeddedRecalls());
    for (int damaged : {0, 3}) {
        SCOPED_TRACE(damaged == 0 ? "start sentinel" : "end sentinel");
        Send(M_ALL_SET_CURRENT_STORE, QByteArray("\x02\x00\x09\x00", 4));
        restart([&] {
            // The manager's regions, in the order it takes them.
            UBYTE* cells[4];
            for (size_t i = 0; i < 4; ++i)
                cells[i] = mStore->AllocateBBSRAM(i == 2 ? 1 : 2);
            ASSERT_EQ(ReadCellWord(cells[0]), cUnitSceneManager::SENTINEL_BEGINNING);
            ASSERT_EQ(ReadCellWord(cells[3]), cUnitSceneManager::SENTINEL_END);
            cells[damaged][0] ^= 0x21;
        });
        EXPECT_EQ(mManager->GetPowerupScene(), cSceneManager::NO_SCENE);
        EXPECT_TRUE(mManager->GetTrackEmbeddedRecalls());
        restart(nullptr);
        EXPECT_EQ(mManager->GetPowerupScene(), cSceneManager::NO_SCENE) << "the reset values are kept";
        EXPECT_TRUE(mManager->GetTrackEmbeddedRecalls());
    }
}

// A show save (the current settings downloaded) leaves the unit in its scene: no 0x1005, the
// current scene as it was, an undo still returns to it; a show restore (the current settings
// uploaded) replaces the unit's settings and so takes it out of its scene (0x1005 with 65535).
TEST_F(SceneEngineTest, AShowSaveKeepsTheCurrentSceneAndARestoreLeavesIt)
{
    Watch(cSceneManager::CURRENT_SCENE_PARAMETER);
    PumpUntilLinked();
    Send(cSceneManager::STORE_SCENE, Word(2));
    Send(PARAMETER_BASE + cSceneManager::RECALL_PARAMETER, Word(2));
    ASSERT_EQ(Informed(cSceneManager::CURRENT_SCENE_PARAMETER), QVector<UWORD>{2});
    mClient->ClearReceived();
    Send(cSceneManager::DOWNLOAD_SCENE, Word(cSceneManager::CURRENT_SETTINGS_SCENE));
    ASSERT_GE(Replies().size(), 4);
    EXPECT_TRUE(Informed(cSceneManager::CURRENT_SCENE_PARAMETER).isEmpty());
    EXPECT_EQ(mManager->GetCurrentScene(), 2);

    auto settings = std::make_unique<cUnitScene>();
    settings->mSceneData.AddRecord("Mixer", reinterpret_cast<UBYTE const*>("\x01" "M"), 2);
    {
        cSyscallMessagesPollLocker lock;
        cSceneUploaderDownloader uploader(*settings);
        uploader.SetSourceHandle(mClient->GetHandle());
        uploader.SendScene(LOCAL_CONNECTION_ID, mManager->GetHandle(), cSceneManager::CURRENT_SETTINGS_SCENE);
    }
    Pump();
    EXPECT_EQ(Informed(cSceneManager::CURRENT_SCENE_PARAMETER), QVector<UWORD>{cSceneManager::NO_SCENE});
    EXPECT_EQ(mManager->GetCurrentScene(), cSceneManager::NO_SCENE);
    EXPECT_EQ(Object("Mixer")->mStatus, QByteArray("\x01" "M", 2));
}

// Every reader checks the length first: short or malformed requests and records are refused
// with an error, answered M_REPLY_FAIL where they expect an answer, and change nothing.
TEST_F(SceneEngineTest, ShortAndMalformedRequestsChangeNothing)
{
    Send(cSceneManager::STORE_SCENE, Word(0));
    QByteArray const file = ReadAll(cUnitSceneStorageManager::SceneFilePath(0));
    ASSERT_FALSE(file.isEmpty());
    UWORD const powerUp = mManager->GetPowerupScene();
    struct sCase {
        char const* what;
        UWORD method;
        QByteArray data;
        QVector<UWORD> replies;
    } const cases[] = {
        {"store of one object, too short", cSceneManager::ADD_OBJECT_TO_SCENE, Word(0), {M_REPLY_FAIL}},
        {"store of one object, name without its end", cSceneManager::ADD_OBJECT_TO_SCENE, Word(0) + "Mixer",
         {M_REPLY_FAIL}},
        {"store of one object, name of 64 characters", cSceneManager::ADD_OBJECT_TO_SCENE,
         Named(0, QByteArray(64, 'n').constData()), {M_REPLY_FAIL}},
        {"store of one object into scene 500", cSceneManager::ADD_OBJECT_TO_SCENE, Named(500, "Mixer"), {M_REPLY_FAIL}},
        {"removal cut inside its second pair", cSceneManager::REMOVE_OBJECTS_FROM_SCENES,
         Named(0, "Mixer") + Word(0) + "Gate", {M_REPLY_FAIL}},
        {"removal of nothing", cSceneManager::REMOVE_OBJECTS_FROM_SCENES, QByteArray(), {M_REPLY_FAIL}},
        {"whole store, one byte", cSceneManager::STORE_SCENE, QByteArray(1, '\0'), {M_REPLY_FAIL}},
        {"whole store of scene 65533", cSceneManager::STORE_SCENE, Word(65533), {M_REPLY_FAIL}},
        {"header, one byte", cSceneManager::GET_SCENE_HEADER, QByteArray(1, '\0'), {M_REPLY_FAIL}},
        {"object status, name past the end", cSceneManager::GET_OBJECT_STATUS, Word(0) + QByteArray(1, char(20)) + "Mix",
         {M_REPLY_FAIL}},
        {"name without its end", cSceneManager::SET_SCENE_NAME, Word(0) + "Name", {M_REPLY_FAIL}},
        {"description, too short", cSceneManager::SET_SCENE_DESCRIPTION, Word(0), {M_REPLY_FAIL}},
        {"lock, too short", cSceneManager::SET_SCENE_LOCKED, Word(0), {}},
        {"recall filter, half a block", cSceneManager::SET_RECALL_FILTERS, Word(0) + QByteArray(1000, '\0'), {}},
        {"recall filter request, one byte", cSceneManager::GET_RECALL_FILTERS, QByteArray(1, '\0'), {M_REPLY_FAIL}},
        {"embedded recall removal, too short", cSceneManager::REMOVE_EMBEDDED_RECALL, Word(0), {}},
        {"paste, one byte", cSceneManager::PASTE_SCENE, QByteArray(1, '\0'), {}},
        {"status record, version only", M_ALL_SET_CURRENT_STORE, QByteArray(1, char(2)), {}},
        {"status record, version 3", M_ALL_SET_CURRENT_STORE, QByteArray("\x03\x00\x05\x01", 4), {}},
        {"power-up scene, one byte", PARAMETER_BASE + cSceneManager::POWER_UP_SCENE_PARAMETER, QByteArray(1, '\0'), {}},
        {"power-up scene 600", PARAMETER_BASE + cSceneManager::POWER_UP_SCENE_PARAMETER, Word(600), {}},
        {"recall, one byte", PARAMETER_BASE + cSceneManager::RECALL_PARAMETER, QByteArray(1, '\0'), {}},
        {"recall of scene 501", PARAMETER_BASE + cSceneManager::RECALL_PARAMETER, Word(501), {}},
        {"upload start, one byte", cSceneManager::UPLOAD_START, QByteArray(1, '\0'), {M_REPLY_FAIL}},
        {"update apply, count past the end", cSceneManager::APPLY_SCENE_UPDATE, Word(3) + Word(0), {M_REPLY_FAIL}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        mClient->ClearReceived();
        Send(c.method, c.data);
        EXPECT_EQ(Replies(), c.replies);
        EXPECT_FALSE(mLog.Errors().isEmpty());
        EXPECT_EQ(ReadAll(cUnitSceneStorageManager::SceneFilePath(0)), file);
        EXPECT_EQ(mManager->GetPowerupScene(), powerUp);
        EXPECT_EQ(mManager->GetState(), ULONG(cSceneManager::IDLE));
    }
    // The manager's own record: version 1 switches the option off, version 2 sets both.
    Send(M_ALL_SET_CURRENT_STORE, QByteArray("\x01\x00\x07", 3));
    EXPECT_EQ(mManager->GetPowerupScene(), 7);
    EXPECT_FALSE(mManager->GetTrackEmbeddedRecalls());
    mClient->ClearReceived();
    Send(M_ALL_GET_CURRENT_STORE, QByteArray());
    ASSERT_EQ(mClient->ReceivedWithMethod(M_REPLY_OK).size(), 1);
    EXPECT_EQ(mClient->ReceivedWithMethod(M_REPLY_OK)[0].data, QByteArray("\x02\x00\x07\x00", 4));
}
} // namespace

}  // namespace test_unit_scenes
