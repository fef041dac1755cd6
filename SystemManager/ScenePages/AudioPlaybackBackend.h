#pragma once
// The audio playback page's backend ("SM Audio Playback", 12 parameters numbered like the
// unit's "Playback Manager"): the unit's stored tracks, its disk usage, split mono and what
// each playback slot plays, all from the unit's informs over synced links; tracks go up
// through the file sender "SM Audio Playback Uploader" (checked first to be tracks the unit
// can play, then against the free space), are deleted with methods 257 and 258, and come down, all of them, through a
// cConfigAudioDownloader (the show-file save). Other pages label tracks through the track
// name object.
//
// Threads: the unit's messages arrive on the message-poll thread and only raise the queued
// internal signals; the models change on the GUI thread, which sends under the message-poll
// lock.
#include "QtGUIComponents/QQmlObjectListModel.h"
#include "SystemManager/QObjectCppOwned.h"
#include "SystemManager/ScenePages/AudioPlaybackTrack.h"
#include "TWNet/Core/SeekObject.h"

#include <QMap>
#include <QStringList>
#include <QUrl>

class cConfigAudioDownloader;
class cSystemManager;
class cTWNetFileSender;
class cAudioPlaybackBackend;

// Track labels for other pages.
class cTrackNameBackend : public QObject
{
    Q_OBJECT
public:
    explicit cTrackNameBackend(cAudioPlaybackBackend& backend);
    // "No track chosen" for 0, "%1: %2" (id, name) for a stored track, "%1: <Track deleted>"
    // for any other id.
    Q_INVOKABLE QString labelForUniqueIndex(int index) const;
    // The track's name, or "<Track deleted>".
    Q_INVOKABLE QString titleForUniqueIndex(int index) const;

private:
    cAudioPlaybackBackend& mBackend;
};

class cAudioPlaybackBackend : public cQObjectCppOwned, public cSeekObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* trackNameBackend READ trackNameBackend NOTIFY trackNamesChanged)
    Q_PROPERTY(bool splitMono READ splitMono WRITE setSplitMono NOTIFY splitMonoChanged)
    Q_PROPERTY(QQmlObjectListModelBase* trackList READ trackListModel CONSTANT)
    Q_PROPERTY(QStringList trackListStrings READ trackListStrings NOTIFY trackListStringsChanged)
    Q_PROPERTY(QStringList trackListStringsWithID READ trackListStringsWithID NOTIFY trackListStringsChanged)
    Q_PROPERTY(float fileProgress READ fileProgress NOTIFY fileProgressChanged)
    Q_PROPERTY(int filesRemaining READ filesRemaining NOTIFY filesRemainingChanged)
    Q_PROPERTY(int kBytesUsed READ kBytesUsed NOTIFY kBytesUsedChanged)
    Q_PROPERTY(int kBytesFree READ kBytesFree NOTIFY kBytesFreeChanged)
    Q_PROPERTY(bool connectedToRemote READ connectedToRemote NOTIFY connectedToRemoteChanged)
    Q_PROPERTY(bool supportsSplitMono READ supportsSplitMono CONSTANT)
    Q_PROPERTY(bool supportsFLAC READ supportsFLAC CONSTANT)
    Q_PROPERTY(QQmlObjectListModelBase* currentlyPlaying READ currentlyPlayingModel CONSTANT)
    Q_PROPERTY(int currentlyPlayingCount READ currentlyPlayingCount NOTIFY currentlyPlayingCountChanged)
    Q_PROPERTY(bool currentlyPlayingMaximum READ currentlyPlayingMaximum NOTIFY currentlyPlayingCountChanged)
public:
    enum eDownloadStatus : int { DOWNLOAD_NONE = 0, DOWNLOAD_RUNNING = 1, DOWNLOAD_FINISHED = 2, DOWNLOAD_FAILED = 3 };
    static constexpr char const* NAME = "SM Audio Playback";
    static constexpr char const* UPLOADER_NAME = "SM Audio Playback Uploader";
    static constexpr char const* DOWNLOADER_NAME = "SM Audio Playback Downloader";
    static constexpr char const* UNIT_OBJECT_NAME = "Playback Manager";
    static constexpr char const* NOT_ENOUGH_SPACE_TEXT = "Not enough space available to upload selected files";
    static constexpr char const* UPLOAD_FAILED_TEXT = "Unable to upload the audio track to the unit";

    explicit cAudioPlaybackBackend(cSystemManager& systemManager);
    ~cAudioPlaybackBackend() override;

    QObject* trackNameBackend() const { return mTrackNames; }
    bool splitMono() const { return mSplitMono; }
    void setSplitMono(bool value);
    QQmlObjectListModel<cAudioPlaybackTrack>* trackList() const { return mTrackList; }
    QQmlObjectListModelBase* trackListModel() const { return mTrackList; }
    QStringList trackListStrings() const;
    QStringList trackListStringsWithID() const;
    Q_INVOKABLE float fileProgress();
    // The sender of the uploads in place now (replaced after a failure), or null.
    cTWNetFileSender* Sender() const { return mSender; }
    Q_INVOKABLE int filesRemaining();
    int kBytesUsed() const { return mKBUsed; }
    int kBytesFree() const { return mKBFree; }
    bool connectedToRemote() const { return mConnectedToRemote; }
    bool supportsSplitMono() const { return mSupportsSplitMono; }
    bool supportsFLAC() const { return mSupportsFLAC; }
    QQmlObjectListModel<cPlayingTrack>* currentlyPlaying() const { return mCurrentlyPlaying; }
    QQmlObjectListModelBase* currentlyPlayingModel() const { return mCurrentlyPlaying; }
    int currentlyPlayingCount() const;
    bool currentlyPlayingMaximum() const;

    // An amount of disk space as the page shows it: under 700 kB in kB, under 700 MB in MB,
    // else in GB, MB and GB with one decimal ("512kB", "1.5MB", "2.3GB").
    static QString DiskUsageText(qint64 kBytes);
    Q_INVOKABLE QString diskUsageText(int kBytes) const { return DiskUsageText(kBytes); }

    // The name of the stored track with that id, or a null text when there is none.
    QString TrackName(int uniqueIndex) const;
    Q_INVOKABLE int positionForUniqueIndex(int uniqueIndex) const;

    Q_INVOKABLE void startPlayingTrack(int Channel, int TrackNumber);
    Q_INVOKABLE void deleteTrack(int TrackNumber);
    Q_INVOKABLE void deleteAllTracks();

    // Queues the files on the sender when they fit in the unit's free space (plus its used
    // space with countUsedAsFree): header 0x100B and body 256 for new tracks, 0x100A and 0x1009
    // for a restore, whose names already begin with their track ids. True when queued.
    bool UploadFilesToUnit(QStringList paths, bool restore, bool countUsedAsFree);
    // The files' sizes summed, in kB rounded up.
    static qint64 GetTotalKBytes(QStringList const& paths);
    Q_INVOKABLE bool uploadingFiles();

    // Unless a download runs: every listed track into the folder; downloadAllAudioComplete or
    // downloadAllAudioFailed follow.
    void DownloadAllAudio(QString folder);
    int DownloadAllAudioStatus() const;
    int DownloadAllAudioProgress() const;
    // The download in progress, null when none (tests shorten its time-out).
    cConfigAudioDownloader* Downloader() const { return mDownloader; }

    // The unit's disk usage as it last reported it.
    void SetUnitSpace(int freeKB, int usedKB);

    void UnregisterAndDeleteLater();

    // cSeekObject (message-poll thread).
    void EntrypointMessage(cTWNetMessage& message) override;
    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;

public slots:
    void uploadFiles(QList<QUrl> Urls);
    void downloadAllAudioCompletedSlot();
    void ConnectToRemote();
    void requestStateChange(int slot, int state);

signals:
    void trackNamesChanged();
    void splitMonoChanged();
    void trackListStringsChanged();
    void fileProgressChanged();
    void filesRemainingChanged();
    void uploadingFilesChanged();
    void kBytesUsedChanged();
    void kBytesFreeChanged();
    void connectedToRemoteChanged();
    void currentlyPlayingCountChanged();
    void notEnoughSpace();
    void downloadAllAudioComplete();
    void downloadAllAudioFailed();
    void downloadAllAudioProgressChanged();

    void InternalSlotPlaybackStateChangedSignal(int Slot, int Channel, int NewState, QString TrackName);
    void InternalDiskUsageChangedSignal(int KBUsed, int KBFree);
    void InternalSplitMonoChangedSignal(bool SplitMono);
    void InternalTrackListChangedSignal(QMap<UWORD, QString> Tracks);

private slots:
    void InternalSlotPlaybackStateChangedSlot(int Slot, int Channel, int NewState, QString TrackName);
    void InternalDiskUsageChangedSlot(int KBUsed, int KBFree);
    void InternalSplitMonoChangedSlot(bool SplitMono);
    void InternalTrackListChangedSlot(QMap<UWORD, QString> Tracks);
    void SenderStateChangedSlot();
    void SenderErrorSlot();

private:
    void CreateAssignments();
    // A parameter message to the objects linked to it, under the message-poll lock.
    void Inform(UWORD method, QByteArray const& data);
    // With the message-poll lock held.
    void FillOutgoing(UWORD method, QByteArray const& data, UWORD connectionId, UWORD destination, UWORD source);
    // A command straight to the unit's playback manager, under the message-poll lock.
    void SendToPlaybackManager(UWORD method, QByteArray const& data);
    void RetireSender();

    cSystemManager& mSystemManager;
    UWORD mPlaybackConnectionId = INVALID_CONNECTION_ID;
    UWORD mPlaybackHandle = INVALID_HANDLE;
    bool mSplitMono = false;
    int mKBUsed = 0;
    int mKBFree = 1;
    cTWNetFileSender* mSender = nullptr;
    bool mConnectedToRemote = false;
    bool mUploading = false;
    QQmlObjectListModel<cAudioPlaybackTrack>* mTrackList;
    QQmlObjectListModel<cPlayingTrack>* mCurrentlyPlaying;
    cTrackNameBackend* mTrackNames = nullptr;
    cConfigAudioDownloader* mDownloader = nullptr;
    bool const mSupportsSplitMono;
    bool const mSupportsFLAC;
    bool mRetired = false;
    QByteArray mUnitPath;
    cTWNetMessage mOutgoing;   // GUI thread, under the message-poll lock
};
