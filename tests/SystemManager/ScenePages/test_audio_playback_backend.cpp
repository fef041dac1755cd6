// The audio playback page's backend against an offline unit in this process: files go up to
// the unit's playback manager with progress, come back as its track list, are deleted one
// or all, and come down again into a folder; uploads that do not fit, and files the unit
// could not play (told with the reason), are refused before anything is sent; and the
// downloader's failures end it cleanly.
#include "InputStripUnitFixture.h"
#include "LogCapture.h"
#include "RecordingNetObject.h"
#include "QueuedSignalCount.h"
#include "WavFileBuilder.h"

#include "Common/FileLocations.h"
#include "SystemManager/ScenePages/AudioPlaybackBackend.h"
#include "SystemManager/ScenePages/ConfigAudioDownloader.h"
#include "TWNet/QT/TWNetFileSender.h"
#include "UnitFirmware/Core/Services/WAVDecode.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

#include <gtest/gtest.h>

namespace test_audio_playback_backend {

namespace
{

QByteArray ReadAll(QString const& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Write(QDir const& dir, QString const& name, QByteArray const& bytes)
{
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return f.fileName();
}

// A track's bytes: longer than one transfer message, so that progress has steps.
QByteArray TrackBytes(char fill, int size = 90000)
{
    QByteArray b(size, fill);
    b.replace(0, 4, "RIFF");
    return b;
}

// A WAV file the unit plays, of exactly that many bytes: 16-bit stereo PCM, the samples made
// of the fill.
QByteArray PlayableWav(char fill, int size)
{
    QByteArray const head = cWavFileBuilder::Riff(cWavFileBuilder::Chunk("fmt ", cWavFileBuilder::Format(1, 2, 16)) +
                                                  cWavFileBuilder::Chunk("data", QByteArray()));
    QByteArray wav = cWavFileBuilder::Riff(cWavFileBuilder::Chunk("fmt ", cWavFileBuilder::Format(1, 2, 16)) +
                                           cWavFileBuilder::Chunk("data", QByteArray(size - head.size(), fill)));
    return wav;
}

// An MP3 file of that many bytes: an ID3 tag, then the fill.
QByteArray PlayableMp3(char fill, int size)
{
    QByteArray b(size, fill);
    b.replace(0, 3, "ID3");
    return b;
}

class cAudioPlaybackBackendTest : public cInputStripUnitFixture
{
protected:
    void ReleaseTestObjects() override
    {
        mFakeManager.reset();
        cInputStripUnitFixture::ReleaseTestObjects();
    }
    bool Start()
    {
        if (!RunOffline(nZRXUnitType::ZRX_16_DUNMOLE))
            return false;
        mBackend = SM().audioPlaybackBackend();
        // The unit's first disk report has arrived.
        return mBackend && WaitFor([this] { return mBackend->kBytesFree() != 1 || mBackend->kBytesUsed() != 0; }, 10000);
    }
    QStringList TrackLabels() const { return mBackend->trackListStringsWithID(); }

    cAudioPlaybackBackend* mBackend = nullptr;
    QTemporaryDir mFiles;
    std::unique_ptr<cRecordingNetObject> mFakeManager;
};

// Two files chosen in the dialog go up one after the other with progress, appear in the list
// under the unit's ids, are labelled for the other pages, and go again when deleted.
TEST_F(cAudioPlaybackBackendTest, UploadedTracksAppearAndAreDeleted)
{
    ASSERT_TRUE(Start());
    EXPECT_TRUE(mBackend->connectedToRemote());
    EXPECT_FALSE(mBackend->supportsFLAC());
    EXPECT_FALSE(mBackend->supportsSplitMono());
    EXPECT_EQ(mBackend->currentlyPlaying()->count(), 1);
    EXPECT_EQ(mBackend->currentlyPlayingCount(), 0);
    EXPECT_EQ(mBackend->trackList()->count(), 0);
    QDir const dir(mFiles.path());
    // A hundred messages: the page sees the first file part of the way.
    QString const a = Write(dir, "Doorbell.wav", PlayableWav('a', 4000000));
    QString const b = Write(dir, "Chime.mp3", PlayableMp3('b', 1000));
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());

    // The sender's progress as it moves, on the thread that sends: the page's own reading of
    // it waits for the event loop, which on a busy machine may only come once the file is
    // through.
    QList<float> progress;
    QMutex progressLock;
    ASSERT_NE(mBackend->Sender(), nullptr);
    cTWNetFileSenderBase* const sender = mBackend->Sender();
    QObject context;
    QObject::connect(
        sender, &cTWNetFileSenderBase::fileProgressChanged, &context,
        [&] {
            float const p = sender->fileProgress();
            QMutexLocker locker(&progressLock);
            progress << p;
        },
        Qt::DirectConnection);
    QSignalSpy names(mBackend, &cAudioPlaybackBackend::trackNamesChanged);
    mBackend->uploadFiles({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    EXPECT_TRUE(mBackend->uploadingFiles());
    ASSERT_TRUE(WaitFor([&] { return mBackend->trackList()->count() == 2 && !mBackend->uploadingFiles(); }, 30000));
    EXPECT_EQ(TrackLabels(), (QStringList{"1: Doorbell.wav", "2: Chime.mp3"}));
    EXPECT_EQ(mBackend->trackListStrings(), (QStringList{"Doorbell.wav", "Chime.mp3"}));
    EXPECT_GE(names.count(), 1);
    // Its progress rose through a share of the file before it ended.
    {
        QMutexLocker locker(&progressLock);
        bool partway = false;
        for (float p : progress)
            partway = partway || (p > 0 && p < 1);
        EXPECT_TRUE(partway) << progress.size();
    }
    EXPECT_EQ(mBackend->filesRemaining(), 0);
    EXPECT_EQ(ReadAll(QDir(cFileLocations::AudioFileDirectory()).filePath("00001 - Doorbell.wav")),
              PlayableWav('a', 4000000));
    EXPECT_TRUE(WaitFor([&] { return mBackend->kBytesUsed() == 3908; }, 10000)) << mBackend->kBytesUsed();

    auto* labels = qobject_cast<cTrackNameBackend*>(mBackend->trackNameBackend());
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(labels->labelForUniqueIndex(0), "No track chosen");
    EXPECT_EQ(labels->labelForUniqueIndex(2), "2: Chime.mp3");
    EXPECT_EQ(labels->titleForUniqueIndex(2), "Chime.mp3");
    EXPECT_EQ(mBackend->positionForUniqueIndex(2), 1);

    mBackend->deleteTrack(1);
    ASSERT_TRUE(WaitFor([&] { return mBackend->trackList()->count() == 1; }, 10000));
    EXPECT_EQ(TrackLabels(), QStringList{"2: Chime.mp3"});
    EXPECT_EQ(labels->labelForUniqueIndex(1), "1: <Track deleted>");
    EXPECT_EQ(labels->titleForUniqueIndex(1), "<Track deleted>");
    EXPECT_EQ(mBackend->positionForUniqueIndex(1), -1);

    mBackend->deleteAllTracks();
    ASSERT_TRUE(WaitFor([&] { return mBackend->trackList()->count() == 0; }, 10000));
    EXPECT_TRUE(WaitFor([&] { return mBackend->kBytesUsed() == 0; }, 10000));
}

// Uploads are measured against the unit's free space before anything goes: a plain upload
// that does not fit tells the page, a restore may count the space of the tracks it replaces.
TEST_F(cAudioPlaybackBackendTest, UploadsThatDoNotFitAreRefusedBeforeSending)
{
    ASSERT_TRUE(Start());
    QDir const dir(mFiles.path());
    QString const one = Write(dir, "one.wav", "R");
    QString const six = Write(dir, "six.wav", TrackBytes('6', 6 * 1024 - 10));
    QString const other = Write(dir, "other.wav", TrackBytes('o', 5 * 1024));
    QString const restored = Write(dir, "00005 - Kept.wav", TrackBytes('k', 3000));
    EXPECT_EQ(cAudioPlaybackBackend::GetTotalKBytes({one}), 1);
    EXPECT_EQ(cAudioPlaybackBackend::GetTotalKBytes({one, six, other}), 11);

    mBackend->SetUnitSpace(10, 3);
    QSignalSpy noSpace(mBackend, &cAudioPlaybackBackend::notEnoughSpace);
    cLogCapture log;
    EXPECT_FALSE(mBackend->UploadFilesToUnit({six, other}, false, false));
    EXPECT_EQ(noSpace.count(), 1);
    EXPECT_FALSE(mBackend->uploadingFiles());
    EXPECT_EQ(mBackend->filesRemaining(), 0);
    // A restore says so in the log instead.
    EXPECT_FALSE(mBackend->UploadFilesToUnit({six, other}, true, false));
    EXPECT_EQ(noSpace.count(), 1);
    EXPECT_TRUE(log.HasError("Unable to restore config audio, needed 11 kB but only 10 available (Free: 10 Used: 3)"))
        << log.Errors().join('\n').toStdString();
    // The used space counts when the restore replaces the unit's tracks; the file keeps its id.
    mBackend->SetUnitSpace(1, 3);
    EXPECT_TRUE(mBackend->UploadFilesToUnit({restored}, true, true));
    ASSERT_TRUE(WaitFor([&] { return mBackend->trackList()->count() == 1 && !mBackend->uploadingFiles(); }, 30000));
    EXPECT_EQ(TrackLabels(), QStringList{"5: Kept.wav"});
    EXPECT_EQ(noSpace.count(), 1);
}

// A track the unit refuses ends that upload with a message to the user, and the next upload
// goes through a fresh sender.
TEST_F(cAudioPlaybackBackendTest, ARefusedUploadIsToldAndTheNextOneGoesThrough)
{
    ASSERT_TRUE(Start());
    QDir const dir(mFiles.path());
    // The unit takes no name with a control character in it.
    QString const refused = Write(dir, QStringLiteral("bad\x01name.wav"), TrackBytes('x', 100));
    QString const good = Write(dir, "Good.wav", TrackBytes('g', 100));
    ASSERT_FALSE(refused.isEmpty());
    QSignalSpy dialogs(&SM(), &cSystemManager::showMainDialogSignal);
    cLogCapture log;
    EXPECT_TRUE(mBackend->UploadFilesToUnit({refused}, false, false));
    ASSERT_TRUE(WaitFor([&] { return dialogs.count() == 1; }, 10000));
    EXPECT_EQ(dialogs.at(0).at(0).toString(), QString(cAudioPlaybackBackend::UPLOAD_FAILED_TEXT));
    EXPECT_TRUE(log.HasError("Track upload to the unit failed")) << log.Errors().join('\n').toStdString();
    EXPECT_FALSE(mBackend->uploadingFiles());
    EXPECT_TRUE(mBackend->connectedToRemote());

    EXPECT_TRUE(mBackend->UploadFilesToUnit({good}, false, false));
    ASSERT_TRUE(WaitFor([&] { return mBackend->trackList()->count() == 1 && !mBackend->uploadingFiles(); }, 30000));
    EXPECT_EQ(TrackLabels(), QStringList{"1: Good.wav"});
    EXPECT_EQ(dialogs.count(), 1);
}

// Files chosen in the dialog that the unit could not play are refused before anything is
// sent, each with the reason; WAV files are judged as the unit's own decoder reads them, and
// those it plays, MP3 files among them, go up.
TEST_F(cAudioPlaybackBackendTest, TracksTheUnitCannotPlayAreRefusedWithTheReasonBeforeSending)
{
    using B = cWavFileBuilder;
    ASSERT_TRUE(Start());
    QDir const dir(mFiles.path());
    QByteArray const stereo = B::Pcm(2, 16, {1, -1, 2, -2, 3, -3});
    QByteArray noise(5000, '\0');
    unsigned seed = 12;
    for (char& c : noise)
        c = char((seed = seed * 1103515245u + 12345u) >> 16);
    QByteArray mp3Frame = QByteArray::fromHex("FFFB9064") + QByteArray(413, '\x55');
    struct sCase {
        char const* name;
        QByteArray bytes;
        char const* reason;   // empty: the unit plays it
    } const cases[] = {
        {"Noise.wav", noise, "it is not a WAV file"},
        {"Stub.wav", stereo.left(10), "its WAV header is cut short"},
        {"CutFormat.wav", stereo.left(30), "its format chunk is cut short"},
        {"NoData.wav", B::Riff(B::Chunk("fmt ", B::Format(1, 2, 16))), "it has no audio data"},
        {"Silent.wav", B::Pcm(2, 16, {}), "it holds no audio"},
        {"Float.wav", B::Riff(B::Chunk("fmt ", B::Format(3, 2, 32)) + B::Chunk("data", QByteArray(64, '\0'))),
         "its samples are not PCM (format 3); the unit plays 16- and 24-bit PCM"},
        {"Eight.wav", B::Pcm(1, 8, {1, 2, 3, 4}), "its samples are 8-bit; the unit plays 16- and 24-bit PCM"},
        {"ThirtyTwo.wav", B::Riff(B::Chunk("fmt ", B::Format(1, 2, 32)) + B::Chunk("data", QByteArray(64, '\0'))),
         "its samples are 32-bit; the unit plays 16- and 24-bit PCM"},
        {"NoChannels.wav", B::Riff(B::Chunk("fmt ", B::Format(1, 0, 16)) + B::Chunk("data", QByteArray(64, '\0'))),
         "it has no channels"},
        {"BigList.wav",
         B::Riff(B::Chunk("LIST", QByteArray(4000, 'l')) + B::Chunk("fmt ", B::Format(1, 2, 16)) +
                 B::Chunk("data", B::Samples({1, 2}, 16))),
         "its 'LIST' chunk is too large for the unit's player to pass over (4000 bytes, at most 2303)"},
        {"Words.mp3", "These are words, not sound.", "it is not an MP3 file"},
        {"Lossless.flac", "fLaC" + QByteArray(100, '\0'), "the unit plays WAV and MP3 files"},
        {"Notes.txt", "notes", "the unit plays WAV and MP3 files"},
        {"Stereo.wav", stereo, ""},
        {"Mono24.wav", B::Pcm(1, 24, {-8388608, 8388607}), ""},
        {"Extensible.WAV", B::Riff(B::Chunk("fmt ", B::Format(0xFFFE, 2, 24, 24)) + B::Chunk("data", B::Samples({1, 2}, 24))), ""},
        {"SmallList.wav",
         B::Riff(B::Chunk("LIST", QByteArray(100, 'l')) + B::Chunk("fmt ", B::Format(1, 2, 16)) +
                 B::Chunk("data", B::Samples({1, 2}, 16))),
         ""},
        {"Tagged.mp3", PlayableMp3('m', 600), ""},
        {"Frames.mp3", mp3Frame, ""},
    };
    QSignalSpy dialogs(&SM(), &cSystemManager::showMainDialogSignal);
    cLogCapture log;
    QList<QUrl> playable;
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const path = Write(dir, c.name, c.bytes);
        ASSERT_FALSE(path.isEmpty());
        bool const refused = *c.reason != '\0';
        // The unit's own decoder agrees on every WAV file.
        if (path.endsWith(".wav", Qt::CaseInsensitive))
            EXPECT_EQ(cWAVDecode(path.toLocal8Bit().constData()).IsAtEnd(), refused);
        if (!refused) {
            playable << QUrl::fromLocalFile(path);
            continue;
        }
        dialogs.clear();
        log.Clear();
        mBackend->uploadFiles({QUrl::fromLocalFile(path)});
        ASSERT_EQ(dialogs.count(), 1);
        EXPECT_EQ(dialogs.at(0).at(0).toString(), QStringLiteral("Unable to upload %1: %2").arg(c.name, c.reason));
        EXPECT_TRUE(log.HasError(QStringLiteral("not uploaded: %1").arg(c.reason))) << log.Errors().join('\n').toStdString();
        EXPECT_FALSE(mBackend->uploadingFiles());
        EXPECT_EQ(mBackend->filesRemaining(), 0);
    }

    // One refused file among good ones holds them all back, so that a choice goes whole.
    dialogs.clear();
    mBackend->uploadFiles(playable + QList<QUrl>{QUrl::fromLocalFile(dir.filePath("Noise.wav"))});
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.at(0).at(0).toString(), QStringLiteral("Unable to upload Noise.wav: it is not a WAV file"));
    EXPECT_FALSE(mBackend->uploadingFiles());

    // Nothing of them reached the unit; the playable ones go up.
    EXPECT_TRUE(QDir(cFileLocations::AudioFileDirectory()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(mBackend->trackList()->count(), 0);
    mBackend->uploadFiles(playable);
    ASSERT_TRUE(WaitFor([&] { return mBackend->trackList()->count() == playable.size() && !mBackend->uploadingFiles(); },
                        30000));
    EXPECT_EQ(mBackend->trackListStrings(),
              (QStringList{"Stereo.wav", "Mono24.wav", "Extensible.WAV", "SmallList.wav", "Tagged.mp3", "Frames.mp3"}));
    EXPECT_EQ(dialogs.count(), 1);
}

TEST(cAudioPlaybackDiskUsageText, KilobytesMegabytesAndGigabytes)
{
    struct sCase {
        qint64 kB;
        char const* text;
    } const cases[] = {
        {0, "0kB"},          {699, "699kB"},         {700, "0.7MB"},         {1536, "1.5MB"},
        {716799, "700.0MB"}, {716800, "0.7GB"},      {2621440, "2.5GB"},
    };
    for (sCase const& c : cases)
        EXPECT_EQ(cAudioPlaybackBackend::DiskUsageText(c.kB), c.text) << c.kB;
}

// Every track comes down into the folder as the unit stores it, with progress, and the
// backend lets the downloader go when it is done.
TEST_F(cAudioPlaybackBackendTest, AllTracksDownloadIntoAFolder)
{
    ASSERT_TRUE(Start());
    QDir const dir(mFiles.path());
    QString const a = Write(dir, "Intro.wav", TrackBytes('i'));
    QString const b = Write(dir, "Outro.wav", TrackBytes('o', 50));
    ASSERT_TRUE(mBackend->UploadFilesToUnit({a, b}, false, false));
    ASSERT_TRUE(WaitFor([&] { return mBackend->trackList()->count() == 2 && !mBackend->uploadingFiles(); }, 30000));

    QTemporaryDir target;
    QSignalSpy complete(mBackend, &cAudioPlaybackBackend::downloadAllAudioComplete);
    QSignalSpy failed(mBackend, &cAudioPlaybackBackend::downloadAllAudioFailed);
    QList<int> progress;
    QObject context;
    QObject::connect(mBackend, &cAudioPlaybackBackend::downloadAllAudioProgressChanged, &context,
                     [&] { progress << mBackend->DownloadAllAudioProgress(); });
    mBackend->DownloadAllAudio(target.path());
    EXPECT_EQ(mBackend->DownloadAllAudioStatus(), cAudioPlaybackBackend::DOWNLOAD_RUNNING);
    mBackend->DownloadAllAudio(target.path());   // one at a time
    ASSERT_TRUE(WaitFor([&] { return complete.count() + failed.count() > 0; }, 30000));
    EXPECT_EQ(complete.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(mBackend->Downloader(), nullptr);
    EXPECT_EQ(mBackend->DownloadAllAudioStatus(), cAudioPlaybackBackend::DOWNLOAD_NONE);
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"00001 - Intro.wav", "00002 - Outro.wav"}));
    EXPECT_EQ(ReadAll(QDir(target.path()).filePath("00001 - Intro.wav")), TrackBytes('i'));
    EXPECT_EQ(ReadAll(QDir(target.path()).filePath("00002 - Outro.wav")), TrackBytes('o', 50));
    ASSERT_FALSE(progress.isEmpty());
    for (int i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i], progress[i - 1]);
    EXPECT_EQ(progress.last(), 100);
}

// The downloader against a playback manager that answers badly: each ends the download with
// the failed state, once, with the reason logged; what had arrived before stays, nothing
// half-written is left.
TEST_F(cAudioPlaybackBackendTest, TheDownloaderFailsCleanly)
{
    ASSERT_TRUE(Start());
    enum eAnswer { REFUSE, SHORT_HEADER, SILENT };
    struct sCase {
        char const* name;
        eAnswer answer;
        char const* reason;
    } const cases[] = {
        {"the unit cannot send the track", REFUSE, "could not send track 4"},
        {"a reply cut short", SHORT_HEADER, "track 4 arrived damaged"},
        {"no answer", SILENT, "did not answer"},
    };
    {
        cSyscallMessagesPollLocker lock;
        mFakeManager = std::make_unique<cRecordingNetObject>("Fake Playback Manager", 12);
    }
    eAnswer answer = REFUSE;
    mFakeManager->mObserver = [&](sRecordedMessage const& r) {
        if (r.method != cConfigAudioDownloader::METHOD_SEND_TRACK || answer == SILENT)
            return;
        QByteArray const data = answer == REFUSE ? QByteArray() : QByteArray("\x00\x0c\x00", 3);
        mFakeManager->Send(r.connectionId, r.source, cTWNetFileReceiver::FILE_TRANSFER_METHOD, data);
    };
    for (sCase const& c : cases) {
        answer = c.answer;
        QTemporaryDir target;
        cLogCapture log;
        std::unique_ptr<cConfigAudioDownloader> downloader;
        {
            cSyscallMessagesPollLocker lock;
            downloader = std::make_unique<cConfigAudioDownloader>("Test Downloader", LOCAL_CONNECTION_ID,
                                                                  mFakeManager->GetHandle(), target.path(), QList<int>{4, 5});
        }
        downloader->SetTimeoutMs(500);
        // Its end may come on the message-poll thread: counted on this one.
        cQueuedSignalCount completed(downloader.get(), &cConfigAudioDownloader::completed);
        downloader->BeginDownload();
        ASSERT_TRUE(WaitFor([&] { return completed.count() > 0; }, 10000)) << c.name;
        EXPECT_EQ(downloader->State(), cConfigAudioDownloader::STATE_FAILED) << c.name;
        EXPECT_TRUE(downloader->FailureText().contains(c.reason)) << c.name << ": " << downloader->FailureText().toStdString();
        EXPECT_TRUE(log.HasError("Audio track download failed")) << c.name;
        EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << c.name;
        // Only the first track was asked for, and no more is reported.
        EXPECT_EQ(mFakeManager->ReceivedWithMethod(cConfigAudioDownloader::METHOD_SEND_TRACK).size(), 1) << c.name;
        QCoreApplication::processEvents();
        EXPECT_EQ(completed.count(), 1) << c.name;
        {
            cSyscallMessagesPollLocker lock;
            downloader.reset();
        }
        mFakeManager->ClearReceived();
    }

    // An empty list is complete at once and asks for nothing.
    std::unique_ptr<cConfigAudioDownloader> empty;
    {
        cSyscallMessagesPollLocker lock;
        empty = std::make_unique<cConfigAudioDownloader>("Test Downloader", LOCAL_CONNECTION_ID,
                                                         mFakeManager->GetHandle(), mFiles.path(), QList<int>{});
    }
    QSignalSpy completed(empty.get(), &cConfigAudioDownloader::completed);
    empty->BeginDownload();
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(empty->State(), cConfigAudioDownloader::STATE_COMPLETED);
    EXPECT_EQ(empty->progress(), 100);
    {
        cSyscallMessagesPollLocker lock;
        empty.reset();
    }
    EXPECT_TRUE(mFakeManager->Received().isEmpty());
}

} // namespace
} // namespace test_audio_playback_backend
