// Scenes of an offline ZRX-64 running in a program of its own, reached over loopback as the
// application reaches it: stores answered before the recall asked for behind them, names
// and headers, the scene files the unit writes, a round trip of an input's trim and PEQ band
// with and without a recall filter, the current settings carrying every object's record, the
// power-up scene after a restart, and an over-long upload that changes nothing.
#include "OfflineUnitPeer.h"

#include "Common/Scene.h"
#include "Common/SceneUploaderDownloader.h"
#include "UnitFirmware/Core/Services/SceneManager.h"
#include "UnitFirmware/Core/Services/UnitSceneStorageManager.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>
#include <memory>

namespace test_scenes_two_programs {

namespace {

QByteArray Word(UWORD w) { return QByteArray(1, char(w >> 8)) + QByteArray(1, char(w & 0xFF)); }

QByteArray ReadAll(QString const& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

constexpr char const* MANAGER = "Unit Scene Manager";
constexpr char const* TRIM = "Digital Attenuator Input Channel 03";
constexpr char const* PEQ = "Parametric EQ, Input Channel 03";
constexpr int FILTER_BLOCK = cUnitSceneSafesOrRecallFilter::kMessageLength;
constexpr int INPUT_FILTER_FLAGS = 204;   // one input's area of the block

class ScenesTwoPrograms : public cOfflineUnitPeerFixture
{
protected:
    void SetUp() override
    {
        SetUpUnit(nZRXUnitType::ZRX_64_BRINDLET);
        StartUnit();
        ASSERT_TRUE(Find(MANAGER, mConnection, mManager));
    }
    UWORD Handle(char const* name)
    {
        if (!mHandles.contains(name)) {
            UWORD connection = 0, handle = INVALID_HANDLE;
            EXPECT_TRUE(Find(name, connection, handle)) << name;
            mHandles[name] = handle;
        }
        return mHandles[name];
    }
    void Restarted()
    {
        mHandles.clear();
        ASSERT_TRUE(Find(MANAGER, mConnection, mManager));
    }
    QByteArray Status(char const* name) { return Ask(mConnection, Handle(name), M_ALL_GET_CURRENT_STORE, QByteArray()); }
    UWORD Request(UWORD method, QByteArray const& data, QByteArray* reply = nullptr)
    {
        UWORD answer = 0;
        QByteArray const r = Ask(mConnection, mManager, method, data, &answer);
        if (reply)
            *reply = r;
        return answer;
    }
    void ToManager(UWORD method, QByteArray const& data, int waitMs = 300) { Tell(mConnection, mManager, method, data, waitMs); }
    // Input 3's trim (a gain word) and PEQ band 2 (gain in 1/256 dB), sent to their objects.
    void Edit(UWORD trim, SWORD bandGain)
    {
        Tell(mConnection, Handle(TRIM), PARAMETER_BASE + 0, Word(trim), 0);
        QByteArray band(29, '\0');
        band[0] = 2;
        for (int i = 1; i <= 20; i += 4)
            band[i + 3] = char(0x10 + i);   // made-up coefficient words
        band.replace(21, 2, Word(UWORD(bandGain)));
        band.replace(23, 2, Word(30000));   // frequency word
        band.replace(25, 2, Word(512));     // Q word
        Tell(mConnection, Handle(PEQ), PARAMETER_BASE + 0, band, 300);
    }
    struct sState {
        QByteArray trim;
        QByteArray peq;
        bool operator==(sState const& o) const { return trim == o.trim && peq == o.peq; }
    };
    sState State() { return {Status(TRIM), Status(PEQ)}; }
    bool WaitForState(sState const& wanted)
    {
        return TickUntil([&] { return State() == wanted; }, 1000000, 20000);
    }
    // A recall filter with only input 3's trim kept out of recalls, or nothing.
    QByteArray Filter(bool keepTrim)
    {
        QByteArray block(FILTER_BLOCK, '\0');
        if (keepTrim)
            block[2 * INPUT_FILTER_FLAGS + 0] = 1;
        return block;
    }
    // Values the probe heard on a linked parameter, in the order of everything it heard.
    QVector<sRecordedMessage> Heard()
    {
        cSyscallMessagesPollLocker lock;
        return mProbe->Received();
    }
    bool HeardWord(UWORD probeMethod, UWORD value)
    {
        for (auto const& r : Heard())
            if (r.method == probeMethod && r.data == Word(value))
                return true;
        return false;
    }
    // A whole scene downloaded (261), taken part by part as the application's transfer does.
    bool Download(UWORD scene, cUnitScene& into)
    {
        {
            cSyscallMessagesPollLocker lock;
            mProbe->ClearReceived();
            mProbe->Send(mConnection, mManager, cSceneManager::DOWNLOAD_SCENE, Word(scene));
        }
        cSceneUploaderDownloader reader(into);
        reader.NewScene();
        int taken = 0;
        bool complete = false;
        TickUntil(
            [&] {
                auto const replies = Heard();
                for (; taken < replies.size() && !complete; ++taken) {
                    if (replies[taken].method != M_REPLY_OK)
                        return true;
                    cTWNetMessage m(UWORD(replies[taken].data.size()));
                    memcpy(m.GetDataBuffer(), replies[taken].data.constData(), size_t(replies[taken].data.size()));
                    complete = reader.SceneGotInfo(m);
                }
                return complete;
            },
            1000000, 60000);
        return complete && !reader.TransferFailed();
    }
    static QStringList Names(cSceneData const& data)
    {
        QStringList names;
        cSceneManager::sRecord r;
        for (ULONG at = 0; cSceneManager::NextRecord(data, at, r); at = r.End())
            names << QString::fromLatin1(r.mName);
        return names;
    }
    static QByteArray RecordOf(cSceneData const& data, char const* name)
    {
        cSceneManager::sRecord r;
        return cSceneManager::FindRecord(data, name, r)
                   ? QByteArray(reinterpret_cast<char const*>(r.mStatus), int(r.mStatusLength))
                   : QByteArray();
    }
    static QString File(UWORD scene) { return cUnitSceneStorageManager::SceneFilePath(scene); }

    UWORD mConnection = 0, mManager = INVALID_HANDLE;
    QMap<QString, UWORD> mHandles;
};

// A store asked for and a recall asked for at once: the store is answered first, then the
// current scene and the end of the recall are announced. A recall of the current-settings
// copy leaves the current scene as it is. An unnamed scene stored is "Preset 1"; names are
// cut to 20 characters. The files: "Scene 1.dat" (version 1, then the version-2 header), the
// loopback test's "Scene 502.dat" and the copy buffer's "Scene 65533.dat", each the same
// scene.
TEST_F(ScenesTwoPrograms, StoreRecallOrderNamesAndSceneFiles)
{
    ASSERT_TRUE(Link(MANAGER, PARAMETER_BASE + cSceneManager::CURRENT_SCENE_PARAMETER, PARAMETER_BASE + 5, false));
    ASSERT_TRUE(Link(MANAGER, PARAMETER_BASE + cSceneManager::RECALL_COMPLETE_PARAMETER, PARAMETER_BASE + 3, false));
    {
        cSyscallMessagesPollLocker lock;
        mProbe->ClearReceived();
        mProbe->Send(mConnection, mManager, cSceneManager::STORE_SCENE, Word(9));
        mProbe->Send(mConnection, mManager, PARAMETER_BASE + cSceneManager::RECALL_PARAMETER, Word(3));
    }
    ASSERT_TRUE(TickUntil([&] { return HeardWord(PARAMETER_BASE + 3, 3); }, 1000000, 60000));
    QVector<UWORD> order;
    for (auto const& r : Heard())
        if (r.method == M_REPLY_OK || r.method == M_REPLY_FAIL || r.data == Word(3))
            order << r.method;
    EXPECT_EQ(order, (QVector<UWORD>{M_REPLY_OK, PARAMETER_BASE + 5, PARAMETER_BASE + 3}));

    {
        cSyscallMessagesPollLocker lock;
        mProbe->ClearReceived();
    }
    ToManager(PARAMETER_BASE + cSceneManager::RECALL_PARAMETER, Word(cSceneManager::CURRENT_SETTINGS_SCENE), 0);
    ASSERT_TRUE(TickUntil([&] { return !Heard().isEmpty(); }, 1000000, 30000));
    for (auto const& r : Heard())
        EXPECT_NE(r.method, PARAMETER_BASE + 5) << "the current scene changed";

    // Scene 0 (shown as 1) has no name until stored.
    QByteArray header;
    EXPECT_EQ(Request(cSceneManager::STORE_SCENE, Word(0)), M_REPLY_OK);
    EXPECT_EQ(Request(cSceneManager::GET_SCENE_HEADER, Word(0), &header), M_REPLY_OK);
    ASSERT_EQ(header.size(), cSceneHeader::kMessageLength);
    EXPECT_EQ(header.left(9), QByteArray("Preset 1\0", 9));
    EXPECT_EQ(header.mid(cSceneHeader::kFlagsOffset + cSceneHeader::HAS_DATA, 1), QByteArray(1, char(1)));
    EXPECT_EQ(Request(cSceneManager::SET_SCENE_NAME, Word(0) + "Twenty-five characters!!!" + QByteArray(1, '\0')),
              M_REPLY_OK);
    EXPECT_EQ(Request(cSceneManager::GET_SCENE_HEADER, Word(0), &header), M_REPLY_OK);
    EXPECT_EQ(header.left(21), QByteArray("Twenty-five characte\0", 21));

    QByteArray const first = ReadAll(File(0));
    ASSERT_GT(first.size(), 1 + cSceneHeader::kFileRecordLength);
    EXPECT_EQ(QFileInfo(File(0)).fileName(), "Scene 1.dat");
    EXPECT_EQ(first[0], char(1));
    EXPECT_EQ(first[1], char(cSceneHeader::kFileVersion));
    EXPECT_EQ(first.mid(2, 20), QByteArray("Twenty-five characte"));
    ToManager(cSceneManager::LOOPBACK_TEST, QByteArray(), 0);
    ToManager(cSceneManager::COPY_SCENE, Word(0), 0);
    EXPECT_TRUE(TickUntil([&] { return ReadAll(File(cSceneManager::LOOPBACK_SCENE)) == first; }, 1000000, 30000));
    EXPECT_TRUE(TickUntil([&] { return ReadAll(File(cSceneManager::COPY_BUFFER_SCENE)) == first; }, 1000000, 30000));
    EXPECT_EQ(QFileInfo(File(cSceneManager::LOOPBACK_SCENE)).fileName(), "Scene 502.dat");
    EXPECT_EQ(QFileInfo(File(cSceneManager::COPY_BUFFER_SCENE)).fileName(), "Scene 65533.dat");
}

// An input's trim and a PEQ band stored in scene 5, changed, and recalled: both come back;
// an undo brings the changed ones again. With a recall filter that keeps the trim out, the
// recall restores the band and leaves the trim.
TEST_F(ScenesTwoPrograms, ARecallRestoresWhatItsFilterLeavesOpen)
{
    ToManager(cSceneManager::SET_RECALL_FILTERS, Word(5) + Filter(false), 0);
    Edit(0x8000 + 6 * 256, 3 * 256);
    sState const stored = State();
    ASSERT_FALSE(stored.trim.isEmpty());
    ASSERT_FALSE(stored.peq.isEmpty());
    ASSERT_EQ(Request(cSceneManager::STORE_SCENE, Word(5)), M_REPLY_OK);

    Edit(0x8000 - 4 * 256, -5 * 256);
    sState const changed = State();
    ASSERT_NE(changed.trim, stored.trim);
    ASSERT_NE(changed.peq, stored.peq);
    ToManager(PARAMETER_BASE + cSceneManager::RECALL_PARAMETER, Word(5), 0);
    EXPECT_TRUE(WaitForState(stored)) << "the recall did not bring the stored trim and band back";
    ToManager(cSceneManager::UNDO_RECALL, QByteArray(), 0);
    EXPECT_TRUE(WaitForState(changed)) << "the undo did not bring the settings before the recall back";

    ToManager(cSceneManager::SET_RECALL_FILTERS, Word(5) + Filter(true), 0);
    QByteArray filter;
    ASSERT_EQ(Request(cSceneManager::GET_RECALL_FILTERS, Word(5), &filter), M_REPLY_OK);
    ASSERT_EQ(filter, Filter(true));
    ToManager(PARAMETER_BASE + cSceneManager::RECALL_PARAMETER, Word(5), 0);
    EXPECT_TRUE(WaitForState({changed.trim, stored.peq})) << "the filter should keep the trim and let the band back";
}

// The current settings (65534): a download carries the record of every scene object the unit
// has, as each object gives it, and the show objects; no file is written for them. Uploaded
// again, they are recalled with method 10 and bring the settings back.
TEST_F(ScenesTwoPrograms, CurrentSettingsCarryEveryObjectAndComeBack)
{
    Edit(0x8000 + 2 * 256, 4 * 256);
    sState const before = State();
    auto current = std::make_unique<cUnitScene>();
    ASSERT_TRUE(Download(cSceneManager::CURRENT_SETTINGS_SCENE, *current));
    QStringList const names = Names(current->mSceneData);
    EXPECT_TRUE(cSceneManager::RecordsAreWellFormed(current->mSceneData));
    EXPECT_EQ(QStringList(names).removeDuplicates(), 0);
    for (char const* name : {"Unit Analogue Input, Number 01", "Mix Delay, Zone 01", "Compressor side chain, Input Channel 64",
                             "Channel Mapper", "Mixer", "Unit Scene Manager", TRIM, PEQ})
        EXPECT_TRUE(names.contains(name)) << name;
    EXPECT_FALSE(names.contains("Unit Front Panel"));
    EXPECT_EQ(RecordOf(current->mSceneData, TRIM), before.trim);
    EXPECT_EQ(RecordOf(current->mSceneData, PEQ), before.peq);
    // Objects of every part of the list, user-scene and show objects alike: each one the unit
    // has and that gives its status is there with that status.
    int compared = 0;
    for (char const* name :
         {"Mixer", "Mix Mixer", "Input Channel Name Colour Manager", "Ambient Noise Compensator 01", "GPIO Manager",
          "Limiter, Zone 52", "GEQ-PEQ, Zone 01", "Unit Mirobus Analogue Input, Number 01", "Port B Analogue Input, Number 01",
          "AEC Channel 1", "Chromatic Meter", "Signal Generator 01", "Delay Settings", "Audio Clock Source", MANAGER}) {
        UWORD connection = 0, handle = 0, found = 0;
        if (!Find(name, connection, handle, &found))
            continue;
        UWORD answer = 0;
        QByteArray const status = Ask(connection, handle, M_ALL_GET_CURRENT_STORE, QByteArray(), &answer);
        if (answer != M_REPLY_OK)
            continue;
        EXPECT_EQ(RecordOf(current->mSceneData, name), status) << name;
        ++compared;
    }
    EXPECT_GE(compared, 8);
    EXPECT_EQ(RecordOf(current->mSceneData, MANAGER).size(), 4);
    EXPECT_GT(names.size(), 1000);
    EXPECT_FALSE(QFileInfo::exists(File(cSceneManager::CURRENT_SETTINGS_SCENE)));

    Edit(0x8000 - 8 * 256, -2 * 256);
    ASSERT_FALSE(State() == before);
    {
        cSyscallMessagesPollLocker lock;
        cSceneUploaderDownloader uploader(*current);
        uploader.SetSourceHandle(mProbe->GetHandle());
        uploader.SendScene(mConnection, mManager, cSceneManager::CURRENT_SETTINGS_SCENE);
    }
    EXPECT_TRUE(WaitForState(before)) << "the uploaded current settings did not come back";
    EXPECT_FALSE(QFileInfo::exists(File(cSceneManager::CURRENT_SETTINGS_SCENE)));
}

// The power-up scene chosen on parameter 0x1001 is recalled when the unit starts again on
// the same home; an over-long upload into it before the restart is refused and changes
// nothing that is kept.
TEST_F(ScenesTwoPrograms, PowerUpSceneComesBackAfterARestartAndAnOverlongUploadIsRefused)
{
    ToManager(cSceneManager::SET_RECALL_FILTERS, Word(4) + Filter(false), 0);
    Edit(0x8000 + 5 * 256, 2 * 256);
    sState const stored = State();
    ASSERT_EQ(Request(cSceneManager::STORE_SCENE, Word(4)), M_REPLY_OK);
    QByteArray const file = ReadAll(File(4));
    ASSERT_FALSE(file.isEmpty());
    ToManager(PARAMETER_BASE + cSceneManager::POWER_UP_SCENE_PARAMETER, Word(4), 0);

    // The unit's own header and filter, then a length above what a scene holds.
    QByteArray header;
    ASSERT_EQ(Request(cSceneManager::GET_SCENE_HEADER, Word(4), &header), M_REPLY_OK);
    {
        cSyscallMessagesPollLocker lock;
        mProbe->ClearReceived();
        mProbe->Send(mConnection, mManager, cSceneManager::UPLOAD_START, Word(4));
        mProbe->Send(mConnection, mManager, cSceneManager::UPLOAD_PART, header);
        mProbe->Send(mConnection, mManager, cSceneManager::UPLOAD_PART, QByteArray(FILTER_BLOCK, '\0'));
        QByteArray length(4, '\0');
        length[1] = char(0x06);
        length[2] = char(0x1A);
        length[3] = char(0x80);   // 400,000
        mProbe->Send(mConnection, mManager, cSceneManager::UPLOAD_PART, length);
        for (int chunk = 0; chunk < 12; ++chunk)
            mProbe->Send(mConnection, mManager, cSceneManager::UPLOAD_PART, QByteArray(35000, '\x7F'));
    }
    ASSERT_TRUE(TickUntil([&] { return !mProbe->ReceivedWithMethod(M_REPLY_FAIL).isEmpty(); }, 1000000, 30000));
    EXPECT_EQ(mProbe->ReceivedWithMethod(M_REPLY_FAIL).size(), 1);
    EXPECT_EQ(ReadAll(File(4)), file);

    Edit(0x8000 - 3 * 256, -6 * 256);
    ASSERT_FALSE(State() == stored);
    StopUnit();
    EXPECT_EQ(ReadAll(File(4)), file);
    StartUnit();
    Restarted();
    EXPECT_TRUE(WaitForState(stored)) << "the power-up scene was not recalled";
    QByteArray record;
    ASSERT_EQ(Request(M_ALL_GET_CURRENT_STORE, QByteArray(), &record), M_REPLY_OK);
    EXPECT_EQ(record, QByteArray("\x02\x00\x04\x01", 4));
}

} // namespace

}  // namespace test_scenes_two_programs
