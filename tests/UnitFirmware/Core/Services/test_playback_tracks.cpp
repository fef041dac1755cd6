// The playback manager's stored tracks: the table read from the audio folder, uploads
// written under "TMP" and renamed when complete, restored tracks, the upload time-out and a
// sender starting again, the track ids running out, disk usage against a free space the test
// gives, downloads, deletions, the status record and the scene's track, play requests, short
// messages; and in an offline unit, file names that would leave the audio folder refused,
// with the tracks as they were after a restart.
#include "OfflineUnitFixture.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "TempHome.h"

#include "Common/FileLocations.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/QT/TWNetFileReceiver.h"
#include "TWNet/QT/TWNetFileTransfer.h"
#include "UnitFirmware/Core/Services/AudioPlayback.h"
#include "UnitFirmware/Core/Services/BrindletPlaybackManager.h"
#include "UnitFirmware/Core/Services/TovemarkPlaybackManager.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace test_playback_tracks {

namespace {

using tMessages = std::vector<QByteArray>;

// Makes contents that can be recomputed for comparison: with seed 3 the bytes run 3, 10, 17 and so
// on, repeating after 256. Another seed gives other contents of the same size.
QByteArray Pattern(int size, int seed)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + seed) & 0xFF);
    return b;
}

// The file is flushed and closed when f goes out of scope, so it is complete on return. A failed
// ASSERT leaves this helper but not the calling test.
void WriteFile(QString const& path, QByteArray const& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same
// here.
QByteArray ReadFile(QString const& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden files and folders are listed too, so a leftover partial file or a stray folder makes a
// comparison fail. Sorting makes the result independent of the order on disk.
QStringList Files(QString const& folder)
{
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    files.sort();
    return files;
}

// The messages that carry a file, as the framework's sender packs them.
tMessages TransferMessages(QString const& path)
{
    tMessages out;
    std::unique_ptr<cTWNetFileTransfer> transfer(cTWNetFileTransfer::Construct(path));
    if (!transfer)
        return out;
    // One message object is filled again and again, so its bytes are copied into the list before
    // the next PackMessage() overwrites them.
    cTWNetMessage m;
    while (transfer->PackMessage(m))
        out.push_back(QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength()));
    return out;
}

// A one-message file whose header names it as given (raw bytes: the name may be anything).
QByteArray HeaderNaming(QByteArray const& name, QByteArray const& contents)
{
    // The header length counts itself (2), the word after it (2), the file size (4), the name and
    // its closing NUL (1). For "../x.wav" that is 8 + 9 = 17. Packing by hand allows names that no
    // real source file could have.
    int const h = name.size() + 9;
    QByteArray m;
    m.append(char(h >> 8)).append(char(h & 0xFF));
    m.append(char(0)).append(char(1));
    int const size = contents.size();
    m.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    m.append(name).append('\0').append(contents);
    return m;
}

// Packs the expected track list: a count word, then for each track its id word and its name with a
// closing NUL, high bytes first. One track 3 named "Bell.wav" gives 00 01 00 03, the name and 00;
// no tracks give just 00 00.
QByteArray TrackList(std::vector<std::pair<UWORD, QByteArray>> const& tracks)
{
    QByteArray b;
    b.append(char(tracks.size() >> 8)).append(char(tracks.size() & 0xFF));
    for (auto const& t : tracks)
        b.append(char(t.first >> 8)).append(char(t.first & 0xFF)).append(t.second).append('\0');
    return b;
}

// Packs used and free space in kB as two 32-bit numbers, high byte first: 950000 becomes 00 0E 7E
// F0.
QByteArray Usage(qint32 used, qint32 free)
{
    QByteArray b;
    for (qint32 v : {used, free})
        b.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    return b;
}

class PlaybackTracksTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cTempHome::Path();
        // The unit type is set before the audio folder is asked for and before a manager is made,
        // so both work with the same folder.
        cFileLocations::ConfigureForUnitType(nZRXUnitType::ZRX_64_BRINDLET);
        cSyscallFixture::SetUp();
        mFolder = cFileLocations::AudioFileDirectory();
        // The folder is outside this fixture's own temporary folder and may hold tracks of an
        // earlier test, which would change the ids and the usage; it is emptied and made again.
        QDir(mFolder).removeRecursively();
        QDir().mkpath(mFolder);
        ASSERT_TRUE(mSources.isValid());
        mStore = std::make_unique<cNonVolatileStorageManager>(mSources.filePath("store"), 4096, false, false);
        mPage = std::make_unique<cRecordingNetObject>("Playback Page", 12);
    }
    void TearDown() override
    {
        // The manager was given a reference to the store, so it goes before the store does.
        mManager.reset();
        mPage.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    // Can be called again within a test, to have a new manager read the folder as it is by then.
    // The old one is released first, so two objects never share the name "Playback Manager".
    void Make()
    {
        mManager.reset();
        mManager = std::make_unique<cBrindletPlaybackManager>(*mStore);
        // The free space is set before the links are made, because linking already brings a disk
        // usage message. The lambda reads mFreeBytes at each call, so a test can change it later.
        mManager->SetFreeSpaceSource([this](QString const&) { return mFreeBytes; });
        mPage->ClearReceived();
        // The page gets the track list (0x1000), split mono (0x1001), the disk usage (0x1003) and
        // the scene's track (0x1004), each once on linking.
        for (UWORD method : {0x1000, 0x1001, 0x1003, 0x1004})
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand("Playback Manager", method, "Playback Page", method, true), false);
        ASSERT_TRUE(PumpUntilLinked());
    }
    void Track(char const* file, QByteArray const& bytes = QByteArray("RIFF")) { WriteFile(mFolder + "/" + file, bytes); }
    // Sends one message from the page; the answer's method (2 or 3), 0 without one.
    UWORD Send(UWORD method, QByteArray const& data, cRecordingNetObject* from = nullptr)
    {
        cRecordingNetObject* sender = from ? from : mPage.get();
        // Only the sender's messages are cleared. After a send from another object the page still
        // holds its older ones, so such a test must clear the page itself.
        sender->ClearReceived();
        sender->Send(LOCAL_CONNECTION_ID, mManager->GetHandle(), method, data);
        Pump();
        for (auto const& r : sender->Received())
            if (r.method == M_REPLY_OK || r.method == M_REPLY_FAIL)
                return r.method;
        return 0;
    }
    QByteArray Last(UWORD method) const
    {
        // "(none)" tells a message that never came from one that came with an empty payload.
        auto const r = mPage->ReceivedWithMethod(method);
        return r.isEmpty() ? QByteArray("(none)") : r.last().data;
    }
    // Source files lie outside the audio folder, so they are not counted as tracks before they are
    // uploaded.
    QString Source(char const* name, QByteArray const& bytes)
    {
        QString const path = mSources.filePath(name);
        WriteFile(path, bytes);
        return path;
    }

    QString mFolder;
    QTemporaryDir mSources;
    // 1,000,000 kB, from which 50,000 kB are held in reserve: this is where the 950000 in the
    // expected messages comes from.
    qint64 mFreeBytes = qint64(1000000) * 1024;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cRecordingNetObject> mPage;
    std::unique_ptr<cBrindletPlaybackManager> mManager;
};

TEST_F(PlaybackTracksTest, TheTableHoldsTheFolderFilesThatAreTracksAndNothingElse)
{
    Make();
    EXPECT_EQ(Last(0x1000), TrackList({})) << "an empty folder: a count of 0";
    EXPECT_EQ(mManager->GetNextTrackId(), 1);

    Track("00003 - Bell.wav", QByteArray(10, 'b'));
    Track("00009 - Chime.wav", QByteArray(2048, 'c'));
    // None of these is a track: no id, a "TMP" prefix, an id above 32767, id 0, four digits in
    // place of five, a minus sign, and a partial file with a random ending.
    for (char const* other : {"notes.txt", "TMP00003 - a.wav", "32768 - big.wav", "00000 - zero.wav", "1234 - x.wav",
                              "-0001 - minus.wav", "TMP00011 - part.wav.Xy12Ab"})
        Track(other, QByteArray(4096, 'x'));
    // The name has the form of a track, but a folder must not be listed.
    QDir().mkpath(mFolder + "/00005 - a folder");
    Make();
    EXPECT_EQ(mManager->GetTrackIds(), (QList<UWORD>{3, 9}));
    // The next id is the highest one plus 1. The free ids 4 to 8 are not filled.
    EXPECT_EQ(mManager->GetNextTrackId(), 10);
    EXPECT_EQ(mManager->GetTrackName(9), QString("Chime.wav"));
    EXPECT_EQ(mManager->GetFilePath(3), mFolder + "/00003 - Bell.wav");
    EXPECT_EQ(mManager->GetFilePath(4), QString());
    EXPECT_EQ(Last(0x1000), TrackList({{3, "Bell.wav"}, {9, "Chime.wav"}}));
    // 2,058 bytes of tracks are 3 kB; the other files count for nothing.
    EXPECT_EQ(Last(0x1003), Usage(3, 950000));
}

TEST_F(PlaybackTracksTest, AnUploadIsWrittenUnderTMPAndRenamedWhenComplete)
{
    Track("00003 - Bell.wav");
    Track("00009 - Chime.wav");
    Make();
    mPage->ClearReceived();
    QByteArray const bytes = Pattern(100000, 3);
    tMessages const messages = TransferMessages(Source("Doorbell.wav", bytes));
    ASSERT_EQ(messages.size(), 3u);

    // The first message of a file goes to the upload method 0x100B, the later ones to 256.
    EXPECT_EQ(Send(0x100B, messages[0]), M_REPLY_OK);
    EXPECT_TRUE(mManager->IsUploading());
    // While it travels it is written for "TMP00010 - Doorbell.wav", through a temporary file
    // that nobody sees as that name (or sees at all) until it is complete.
    EXPECT_EQ(mManager->GetUploadFileName(), QString("TMP00010 - Doorbell.wav"));
    // The two stored tracks are taken out, and whatever else is in the folder must be a temporary
    // file of this upload. Where the system keeps the partial file invisible the list is empty,
    // which passes as well.
    QStringList during = Files(mFolder);
    during.removeAll("00003 - Bell.wav");
    during.removeAll("00009 - Chime.wav");
    for (QString const& f : during)
        EXPECT_TRUE(f.startsWith("TMP00010 - Doorbell.wav.")) << f.toStdString();
    EXPECT_EQ(mManager->GetTrackIds(), (QList<UWORD>{3, 9}));
    EXPECT_EQ(Send(256, messages[1]), M_REPLY_OK);
    EXPECT_TRUE(mPage->ReceivedWithMethod(0x1000).isEmpty()) << "nothing is told before the end";

    EXPECT_EQ(Send(256, messages[2]), M_REPLY_OK);
    EXPECT_FALSE(mManager->IsUploading());
    EXPECT_EQ(Files(mFolder), (QStringList{"00003 - Bell.wav", "00009 - Chime.wav", "00010 - Doorbell.wav"}));
    EXPECT_EQ(ReadFile(mFolder + "/00010 - Doorbell.wav"), bytes);
    EXPECT_EQ(Last(0x1000), TrackList({{3, "Bell.wav"}, {9, "Chime.wav"}, {10, "Doorbell.wav"}}));
    // 100,008 bytes are 97.7 kB, rounded up to 98. The free figure stays because the test's volume
    // does not shrink.
    EXPECT_EQ(Last(0x1003), Usage(98, 950000)) << "4 + 4 + 100,000 bytes";

    // The next one is track 11.
    EXPECT_EQ(Send(0x100B, TransferMessages(Source("Gong.wav", "gong"))[0]), M_REPLY_OK);
    EXPECT_TRUE(QFile::exists(mFolder + "/00011 - Gong.wav"));
}

TEST_F(PlaybackTracksTest, ARestoredTrackKeepsItsNameAndIdAndANameWithoutAnIdIsRefused)
{
    Track("00012 - Old.wav");
    Make();
    // A restored file brings its own id. Track 12 exists already under another name, so the old
    // file has to go; otherwise two files would claim one id.
    EXPECT_EQ(Send(0x100A, TransferMessages(Source("00012 - Doorbell.wav", "new"))[0]), M_REPLY_OK);
    EXPECT_EQ(Files(mFolder), QStringList{"00012 - Doorbell.wav"});
    EXPECT_EQ(mManager->GetTrackName(12), QString("Doorbell.wav"));
    EXPECT_EQ(Send(0x100A, TransferMessages(Source("Doorbell.wav", "x"))[0]), M_REPLY_FAIL);
    EXPECT_TRUE(mLog.HasError("does not begin with a track id"));
    EXPECT_EQ(Files(mFolder), QStringList{"00012 - Doorbell.wav"});
}

TEST_F(PlaybackTracksTest, ANewStartDropsThePartialFileAndSoDoThirtyFiveSecondsOfSilence)
{
    Make();
    tMessages const big = TransferMessages(Source("Doorbell.wav", Pattern(100000, 1)));
    cRecordingNetObject stranger("Stranger", 1);
    ASSERT_EQ(Send(0x100B, big[0]), M_REPLY_OK);
    // While an upload is open, only messages from the object that began it are taken. This one is
    // answered with a failure and the upload stays open.
    EXPECT_EQ(Send(256, big[1], &stranger), M_REPLY_FAIL) << "another sender's message";
    EXPECT_TRUE(mLog.HasError("not from the sender"));

    // The sender starts again with another file: the first one's partial file goes.
    ASSERT_EQ(Send(0x100B, TransferMessages(Source("Chime.wav", "chime"))[0]), M_REPLY_OK);
    // The new file gets id 1: the dropped upload has not used up an id, since ids are taken from
    // the finished tracks.
    EXPECT_EQ(Files(mFolder), QStringList{"00001 - Chime.wav"});

    // An upload that stops: 1,750 ticks after its last message the partial file is removed.
    ASSERT_EQ(Send(0x100B, big[0]), M_REPLY_OK);
    EXPECT_EQ(mManager->GetUploadFileName(), QString("TMP00002 - Doorbell.wav"));
    mPage->ClearReceived();
    // Stops one tick short of the limit, where the upload must still be open; the single Tick()
    // after the loop is the one that ends it.
    for (int i = 0; i < cPlaybackManager::UPLOAD_TIMEOUT_TICKS - 1; ++i)
        Tick();
    EXPECT_TRUE(mManager->IsUploading());
    Tick();
    EXPECT_FALSE(mManager->IsUploading());
    EXPECT_EQ(Files(mFolder), QStringList{"00001 - Chime.wav"});
    EXPECT_TRUE(mPage->ReceivedWithMethod(0x1000).isEmpty()) << "the list is unchanged";
    // What comes after the drop is no file's start.
    EXPECT_EQ(Send(256, big[1]), M_REPLY_FAIL);
    EXPECT_EQ(Files(mFolder), QStringList{"00001 - Chime.wav"});
    // An empty message without an upload is ignored; during one it cancels it.
    EXPECT_EQ(Send(256, QByteArray()), 0);
    ASSERT_EQ(Send(0x100B, big[0]), M_REPLY_OK);
    EXPECT_EQ(Send(256, QByteArray()), M_REPLY_FAIL);
    EXPECT_FALSE(mManager->IsUploading());
    EXPECT_EQ(Files(mFolder), QStringList{"00001 - Chime.wav"});
}

TEST_F(PlaybackTracksTest, NoUploadIsGivenAnIdAbove32767)
{
    Track("32767 - Last.wav");
    Make();
    // The next id is still worked out as 32767 + 1, but an upload that would need it is refused
    // before a file is written.
    EXPECT_EQ(mManager->GetNextTrackId(), 32768);
    EXPECT_EQ(Send(0x100B, TransferMessages(Source("Doorbell.wav", "x"))[0]), M_REPLY_FAIL);
    EXPECT_TRUE(mLog.HasError("no track id is left"));
    EXPECT_FALSE(mManager->IsUploading());
    EXPECT_EQ(Files(mFolder), QStringList{"32767 - Last.wav"});
}

TEST_F(PlaybackTracksTest, DiskUsageAgainstTheFreeSpaceOfTheVolume)
{
    // Free is the smaller of the volume less 50,000 kB and 2,621,440 kB less the used space, and
    // not below 0. With 100,000,000 kB and 2,000,000 kB used, the second limit gives 621,440. Used
    // is rounded up to whole kB: 1 byte is 1 and 1025 bytes are 2.
    struct sCase {
        char const* what;
        qint64 volumeKB;
        qint64 trackBytes;
        qint32 used;
        qint32 free;
    } const cases[] = {
        {"below the reserve", 40000, 1, 1, 0},
        {"just above the reserve", 50001, 1024, 1, 1},
        {"an ordinary volume", 1000000, 1025, 2, 950000},
        {"tracks at the cap", 100000000, qint64(2621440) * 1024, 2621440, 0},
        {"tracks near the cap", 100000000, qint64(2000000) * 1024, 2000000, 621440},
        {"a volume that reports nothing", 0, 0, 0, 0},
    };
    Make();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        for (QString const& f : Files(mFolder))
            QFile::remove(mFolder + "/" + f);
        // A sparse file: its size counts, its blocks are not written.
        QFile track(mFolder + "/00001 - Sized.wav");
        ASSERT_TRUE(track.open(QIODevice::WriteOnly));
        ASSERT_TRUE(track.resize(c.trackBytes));
        track.close();
        mFreeBytes = c.volumeKB * 1024;
        // The test changed the folder without the manager's knowledge, so both reports are asked
        // for by hand.
        mManager->InformTrackList();
        mManager->InformDiskUsage();
        Pump();
        EXPECT_EQ(Last(0x1003), Usage(c.used, c.free));
        EXPECT_EQ(mManager->GetUsedKB(), c.used);
        EXPECT_EQ(mManager->GetFreeKB(), c.free);
    }
}

TEST_F(PlaybackTracksTest, DownloadsAndDeletions)
{
    QByteArray const bell = Pattern(50000, 9);
    Track("00003 - Bell.wav", bell);
    Track("00009 - Chime.wav");
    Make();

    // A stored track is sent to its requester, name and all.
    QTemporaryDir into;
    cTWNetFileReceiver receiver("Track Receiver", into.path());
    // Built by hand because the source must be the receiver: the manager sends the file to whoever
    // asked, and the page's own Send() would name the page.
    cTWNetMessage request(2);
    request.SetDataBufferUWORD(3, 0);
    request.mConnectionId = LOCAL_CONNECTION_ID;
    request.mDestination = mManager->GetHandle();
    request.mSource = receiver.GetHandle();
    request.mMethod = 0x1008;
    SyscallSendMessage(request);
    // Waits until the file appears, for 20 ticks at the most, so a transfer that fails ends in the
    // comparison below and not in an endless loop.
    for (int i = 0; i < 20 && !QFile::exists(into.filePath("00003 - Bell.wav")); ++i)
        Tick();
    EXPECT_EQ(ReadFile(into.filePath("00003 - Bell.wav")), bell);
    // An unknown track: an empty message of 256.
    cRecordingNetObject asker("Asker", 1);
    Send(0x1008, QByteArray::fromHex("0004"), &asker);
    // The requester of an unknown track still gets an answer, and can tell it from a file because
    // it has no header.
    auto const none = asker.ReceivedWithMethod(256);
    ASSERT_EQ(none.size(), 1);
    EXPECT_TRUE(none[0].data.isEmpty());

    // One track, an unknown one, then all.
    mPage->ClearReceived();
    // Deleting an id that is not in the table sends no new list, since nothing changed.
    Send(257, QByteArray::fromHex("0004"));
    EXPECT_TRUE(mPage->ReceivedWithMethod(0x1000).isEmpty());
    Send(257, QByteArray::fromHex("0009"));
    EXPECT_EQ(Files(mFolder), QStringList{"00003 - Bell.wav"});
    EXPECT_EQ(Last(0x1000), TrackList({{3, "Bell.wav"}}));
    Send(258, QByteArray());
    // Deleting all tracks empties the folder but keeps it, and the upload below needs it. With no
    // tracks left the ids start at 1 again.
    EXPECT_TRUE(QDir(mFolder).exists());
    EXPECT_TRUE(Files(mFolder).isEmpty());
    EXPECT_EQ(Last(0x1000), TrackList({}));
    EXPECT_EQ(Last(0x1003), Usage(0, 950000));
    EXPECT_EQ(Send(0x100B, TransferMessages(Source("Doorbell.wav", "x"))[0]), M_REPLY_OK);
    EXPECT_EQ(Files(mFolder), QStringList{"00001 - Doorbell.wav"});
}

TEST_F(PlaybackTracksTest, StatusRecordSplitMonoAndTheScenesTrack)
{
    Track("00005 - Chime.wav");
    Make();
    // Fetches the status record as hex: version, track word, channel and split mono, so
    // "0100050100" is version 1, track 5, channel 1, split mono off. It clears the page's
    // messages, so a test must read what it wants from them before calling this.
    auto status = [&] {
        mPage->ClearReceived();
        Send(M_ALL_GET_CURRENT_STORE, QByteArray());
        auto const r = mPage->ReceivedWithMethod(M_REPLY_OK);
        return r.isEmpty() ? std::string("-") : r.last().data.toHex().toStdString();
    };
    EXPECT_EQ(status(), "0100000000");
    // The scene page's choice is kept, and nothing is sent.
    Send(0x1004, QByteArray::fromHex("000501"));
    EXPECT_TRUE(mPage->ReceivedWithMethod(0x1004).isEmpty());
    EXPECT_EQ(status(), "0100050100");

    // Method 10 takes over the whole record, while 14 recalls a scene and leaves split mono alone:
    // "0100080100" ends in 00, yet the status afterwards ends in 01. Each case starts from the
    // status the one before left, and a refused record must leave that as it was.
    struct sCase {
        char const* what;
        UWORD method;
        char const* data;
        char const* status;
        char const* sceneInform;   // 0x1004, "" for none
        char const* splitInform;   // 0x1001, "" for none
        char const* error;
    } const cases[] = {
        {"the current settings: split mono taken", 10, "0100070001", "0100070001", "000700", "01", nullptr},
        {"the same again tells nobody", 10, "0100070001", "0100070001", "", "", nullptr},
        {"a scene recall leaves split mono", 14, "0100080100", "0100080101", "000801", "", nullptr},
        {"another version", 10, "0200090000", "0100080101", "", "", "Version number mismatch, Version  = 2"},
        {"cut short", 14, "01000901", "0100080101", "", "", "Playback status refused"},
        {"an unknown channel", 14, "0100090500", "0100080101", "", "", "unknown channel 5"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        mPage->ClearReceived();
        Send(c.method, QByteArray::fromHex(c.data));
        // Both reports are read here, before the call of status() below clears the page.
        auto const scene = mPage->ReceivedWithMethod(0x1004);
        auto const split = mPage->ReceivedWithMethod(0x1001);
        EXPECT_EQ(scene.isEmpty() ? std::string() : scene.last().data.toHex().toStdString(), c.sceneInform);
        EXPECT_EQ(split.isEmpty() ? std::string() : split.last().data.toHex().toStdString(), c.splitInform);
        if (c.error)
            EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join('\n').toStdString();
        EXPECT_EQ(status(), c.status);
    }
    // The split-mono byte is in the store.
    EXPECT_TRUE(mManager->IsSplitMono());
}

TEST_F(PlaybackTracksTest, ARecalledSceneAndAPlayRequestStartTheModelsPlayer)
{
    mManager.reset();
    Track("00005 - Chime.wav");
    cLinuxMemoryMapper mapper;
    cAudioPlayback player(nullptr, nullptr, mapper);
    // The other unit family's manager, with the model's player behind it, reads the same folder
    // and file names.
    auto manager = std::make_unique<cTovemarkPlaybackManager>(*mStore, &player);
    for (UWORD method : {0x1002, 0x1005, 0x1006})
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand("Playback Manager", method, "Playback Page", method, false), false);
    ASSERT_TRUE(PumpUntilLinked());
    auto send = [&](UWORD method, char const* hex) {
        mPage->Send(LOCAL_CONNECTION_ID, manager->GetHandle(), method, QByteArray::fromHex(hex));
        Pump();
    };
    // A scene recall starts its track, while the same record sent as current settings does not. In
    // a play request the channel comes first and the track word after it, the other way round from
    // the status record: "010005" is channel 1, track 5.
    struct sCase {
        char const* what;
        UWORD method;
        char const* data;
        UWORD track;   // the track the player was started with, 0 for none
    } const cases[] = {
        {"a scene recall with its track", 14, "0100050100", 5},
        {"a scene recall without one", 14, "0100000000", 0},
        {"the current settings start nothing", 10, "0100050100", 0},
        {"a play request: channel, track", 0x1006, "010005", 5},
        {"a play request for track 0", 0x1006, "000000", 0},
        {"a play request on channel 3", 0x1006, "030005", 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        mPage->ClearReceived();
        send(c.method, c.data);
        auto const states = mPage->ReceivedWithMethod(0x1002);
        // The track is in bytes 1 and 2 of the play-state message, high byte first. Without a
        // message the value is 0, which stands for nothing started.
        EXPECT_EQ(states.isEmpty() ? 0 : (UBYTE(states.last().data[1]) << 8 | UBYTE(states.last().data[2])), c.track);
    }
    // Play requests and player errors are passed on as they came.
    mPage->ClearReceived();
    // A third object sends these, so what the page receives can only have been passed on by the
    // manager.
    cRecordingNetObject softKey("Soft Key", 12);
    softKey.Send(LOCAL_CONNECTION_ID, manager->GetHandle(), 0x1006, QByteArray::fromHex("010005"));
    softKey.Send(LOCAL_CONNECTION_ID, manager->GetHandle(), 0x1005, QByteArray::fromHex("000501"));
    Pump();
    EXPECT_EQ(Last(0x1006), QByteArray::fromHex("010005"));
    EXPECT_EQ(Last(0x1005), QByteArray::fromHex("000501"));
}

TEST_F(PlaybackTracksTest, ShortMessagesAreRefusedWithATrace)
{
    Track("00005 - Chime.wav");
    Make();
    // Each message ends before its last needed byte: 0x1004 with "0005" has a track but no
    // channel, 0x1006 with "0100" has a channel and half a track id, and 257 with "00" has half an
    // id.
    struct sCase {
        UWORD method;
        char const* data;
        char const* error;
    } const cases[] = {
        {0x1004, "0005", "Scene playback message refused"}, {0x1005, "0005", "Player error report too short"},
        {0x1006, "0100", "Play request too short"},          {0x1008, "00", "Track request too short"},
        {257, "00", "Track delete request too short"},       {0x100B, "0009", "too short"},
        {10, "", "Playback status refused: empty"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.method);
        mLog.Clear();
        mPage->ClearReceived();
        Send(c.method, QByteArray::fromHex(c.data));
        EXPECT_TRUE(mLog.HasError(c.error)) << mLog.Errors().join('\n').toStdString();
        // A failure reply is allowed but not required. Any other message would mean that part of
        // the short request had been carried out.
        for (auto const& r : mPage->Received())
            EXPECT_TRUE(r.method == M_REPLY_FAIL) << r.method;
    }
    EXPECT_EQ(Files(mFolder), QStringList{"00005 - Chime.wav"});
    EXPECT_EQ(mManager->GetSceneTrack(), 0);
}

// File names that would write outside the audio folder, in the real unit, and a restart.
class PlaybackNamesInUnit : public cOfflineUnitFixture
{
protected:
    PlaybackNamesInUnit() : cOfflineUnitFixture(nZRXUnitType::ZRX_64_BRINDLET) {}

    UWORD Upload(QByteArray const& header)
    {
        {
            cSyscallMessagesPollLocker lock;
            if (!mPage)
                mPage = std::make_unique<cRecordingNetObject>("Playback Page", 12);
            mPage->ClearReceived();
            // The manager belongs to the unit, so the test has no pointer to it and finds its
            // handle by name, which also works after a rebuild.
            mPage->Send(LOCAL_CONNECTION_ID, gRegistryRouter->FindHandle("Playback Manager"), 0x100B, header);
        }
        Pump();
        for (auto const& r : mPage->Received())
            if (r.method == M_REPLY_OK || r.method == M_REPLY_FAIL)
                return r.method;
        return 0;
    }
    // Gets the list by linking the page again, because a new link makes the manager send its
    // current one. EXPECT is used since ASSERT cannot stand in a function that returns a value.
    QByteArray ListedTracks()
    {
        {
            cSyscallMessagesPollLocker lock;
            if (!mPage)
                mPage = std::make_unique<cRecordingNetObject>("Playback Page", 12);
            mPage->ClearReceived();
        }
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand("Playback Manager", 0x1000, "Playback Page", 0x1000, true), false);
        EXPECT_TRUE(PumpUntilLinked());
        auto const lists = mPage->ReceivedWithMethod(0x1000);
        return lists.isEmpty() ? QByteArray("(none)") : lists.last().data;
    }
};

TEST_F(PlaybackNamesInUnit, NamesThatLeaveTheAudioFolderAreRefusedAndTheTracksStayAsTheyWere)
{
    QString const folder = cFileLocations::AudioFileDirectory();
    QDir().mkpath(folder);
    // Stored before the unit is built, so the unit finds the track when it starts, as after a real
    // restart.
    WriteFile(folder + "/00003 - Bell.wav", "bell");
    QString const parent = QFileInfo(folder).absolutePath();
    ASSERT_TRUE(RebuildUnit());
    QStringList const before = Files(folder);
    // The parent is recorded as well, because a name such as "../x.wav" would put its file there
    // and the audio folder alone would look unchanged.
    QStringList const parentBefore = Files(parent);

    struct sCase {
        char const* what;
        // A QByteArray, because one name holds a NUL. Its length of 11 is given explicitly;
        // without it the name would end at the NUL and be just "x".
        QByteArray name;
    } const cases[] = {
        {"a parent folder", "../x.wav"},
        {"the parent itself", ".."},
        {"this folder", "."},
        {"empty", ""},
        {"a folder in it", "sub/x.wav"},
        {"a backslash", "sub\\x.wav"},
        {"a control character", QByteArray("bell\x01.wav")},
        {"a tab", "tab\t.wav"},
        {"a delete character", "del\x7f.wav"},
        {"a NUL inside the name", QByteArray("x\0/../y.wav", 11)},
        {"an absolute path", "/tmp/x.wav"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        mLog.Clear();
        EXPECT_EQ(Upload(HeaderNaming(c.name, "evil")), M_REPLY_FAIL);
        EXPECT_TRUE(mLog.HasError("Track upload refused")) << mLog.Errors().join('\n').toStdString();
        // Compared after each name, not once at the end, so the trace shows which one left
        // something behind.
        EXPECT_EQ(Files(folder), before);
        EXPECT_EQ(Files(parent), parentBefore);
    }
    EXPECT_EQ(ListedTracks(), TrackList({{3, "Bell.wav"}}));

    // The second build reads the table from the disk again, which shows that the refused names
    // left nothing there that would turn up as a track later.
    ASSERT_TRUE(RebuildUnit());
    EXPECT_EQ(ListedTracks(), TrackList({{3, "Bell.wav"}}));
    EXPECT_EQ(Files(folder), before);
    EXPECT_EQ(Files(parent), parentBefore);
    EXPECT_EQ(ReadFile(folder + "/00003 - Bell.wav"), QByteArray("bell"));
}

} // namespace

}  // namespace test_playback_tracks
