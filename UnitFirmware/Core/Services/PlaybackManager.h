#pragma once
// "Playback Manager": the audio tracks stored on the unit, one file each in the audio
// folder, named by the track id in five digits, " - " and the track name ("00012 -
// Doorbell.wav"); other files there are not tracks. It tells linked objects the track list
// (0x1000) and the disk usage (0x1003), receives new tracks by file transfer (a new track is
// written as "TMP" + its final name and renamed when complete), sends a stored track to a
// requester, deletes one or all, keeps split mono in its stored byte and a scene's playback
// choice. Play requests (0x1006) are passed on and started on the model's player; play, pause
// and stop requests for a slot (0x1007) go to the model's manager, which plays and reports
// each slot's state (0x1002).
#include "UnitFirmware/Core/StoredCells.h"

#include "TWNet/Core/NetObject.h"

#include <QMap>
#include <QString>
#include <functional>

class cNonVolatileStorageManager;
class cTWNetFileSenderWithoutSeek;
class cTWNetFileTransfer;

class cPlayback
{
public:
    enum eChannel : UBYTE { Mono1 = 0, Mono2 = 1 };
    enum ePlaybackState : UBYTE { Playing = 0, Paused = 1, Idle = 2 };
};

class cPlaybackManager : public cNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 12;
    static constexpr UWORD SENTINEL_BEGINNING = 0x55F6;
    static constexpr UWORD SENTINEL_END = 0x45F4;
    static constexpr size_t CELLS_LENGTH = 5;   // sentinel, split mono, sentinel
    static constexpr UWORD SPLIT_MONO_PARAMETER = 1;
    static constexpr UWORD PLAYBACK_STATE_PARAMETER = 2;
    static constexpr UWORD METHOD_TRACK_LIST = PARAMETER_BASE;                                   // 4096
    static constexpr UWORD METHOD_SPLIT_MONO = PARAMETER_BASE + SPLIT_MONO_PARAMETER;            // 4097
    static constexpr UWORD METHOD_PLAYBACK_STATE = PARAMETER_BASE + PLAYBACK_STATE_PARAMETER;    // 4098
    static constexpr UWORD METHOD_DISK_USAGE = PARAMETER_BASE + 3;                               // 4099
    static constexpr UWORD METHOD_SCENE_PLAYBACK = PARAMETER_BASE + 4;                           // 4100
    static constexpr UWORD METHOD_PLAYER_ERROR = PARAMETER_BASE + 5;                             // 4101
    static constexpr UWORD METHOD_PLAY_REQUEST = PARAMETER_BASE + 6;                             // 4102
    static constexpr UWORD METHOD_CHANGE_PLAYBACK_STATE = PARAMETER_BASE + 7;                    // 4103
    static constexpr UWORD METHOD_SEND_TRACK = PARAMETER_BASE + 8;                               // 4104
    static constexpr UWORD METHOD_RESTORE_BODY = PARAMETER_BASE + 9;                             // 4105
    static constexpr UWORD METHOD_RESTORE_HEADER = PARAMETER_BASE + 10;                          // 4106
    static constexpr UWORD METHOD_UPLOAD_HEADER = PARAMETER_BASE + 11;                           // 4107
    static constexpr UWORD METHOD_UPLOAD_BODY = 256;
    static constexpr UWORD METHOD_DELETE_TRACK = 257;
    static constexpr UWORD METHOD_DELETE_ALL_TRACKS = 258;
    // 35 s of 20 ms ticks without an upload message drop the upload.
    static constexpr int UPLOAD_TIMEOUT_TICKS = 1750;
    static constexpr UWORD LAST_TRACK_ID = 32767;
    static constexpr int MAX_TRACK_LIST_LENGTH = 40000;
    static constexpr qint64 RESERVED_KB = 50000;
    static constexpr qint64 MAX_TRACKS_KB = 2621440;   // 2.5 GiB
    static constexpr UBYTE STATUS_VERSION = 1;
    static constexpr int STATUS_LENGTH = 5;

    explicit cPlaybackManager(cNonVolatileStorageManager& storage);
    ~cPlaybackManager() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    virtual void StartPlaying(cPlayback::eChannel channel, UWORD track) = 0;
    virtual void StopAllSlots() = 0;
    virtual void RequestChangePlaybackState(UBYTE slot, cPlayback::ePlaybackState state) = 0;
    virtual void SetSplitMonoConfiguration() {}

    // The stored track's file path, or an empty text.
    QString GetFilePath(UWORD track) const;
    // Makes a file known under a track id (until the next refresh of the list finds otherwise).
    void SetTrackFilePath(UWORD track, QString const& path);
    QString GetTrackName(UWORD track) const;
    QList<UWORD> GetTrackIds() const { return mTracks.keys(); }
    QString GetAudioDirectory() const { return mAudioDirectory; }
    UWORD GetNextTrackId() const { return mNextId; }
    qint32 GetUsedKB() const { return mUsedKB; }
    qint32 GetFreeKB() const { return mFreeKB; }
    UWORD GetSceneTrack() const { return mSceneTrack; }
    cPlayback::eChannel GetSceneChannel() const { return mSceneChannel; }
    bool IsUploading() const { return mTransfer != nullptr; }
    // The name the running upload is written under ("TMP00012 - Doorbell.wav"), empty when none.
    QString GetUploadFileName() const { return mTransferFileName; }

    // The track id of a file name ("00012 - Doorbell.wav" is 12), -1 when the name is not a
    // track's: the first five characters must be digits of an id from 1 to 32767.
    static int TrackIdOfFileName(QString const& fileName);

    // Where the free space of the audio folder's volume comes from (bytes available); the
    // system's figure by default.
    void SetFreeSpaceSource(std::function<qint64(QString const& folder)> source);

    void RefreshTrackList();
    void RefreshDiskUsage();
    // False when the list would be longer than a message may carry ("Message too long").
    bool PackTrackList(cTWNetMessage& message) const;
    void InformTrackList();
    void InformDiskUsage();
    void DeleteAllTracks();
    void GetStatus(cTWNetMessage& message) const;
    // Method 10 (applySplitMono set) takes split mono and starts nothing; a scene recall (14)
    // starts the scene's track and leaves split mono alone.
    void SetStatus(cTWNetMessage const& message, bool applySplitMono);

    // Length = name length + 6: slot, track (UWORD), channel, state, name with its NUL.
    static void PackPlaybackStateMessage(cTWNetMessage& message, UBYTE slot, UWORD track, cPlayback::eChannel channel,
                                         cPlayback::ePlaybackState state, QString const& name);

    bool IsSplitMono() const { return mSplitMono && *mSplitMono != 0; }

protected:
    // Sets the split-mono byte and passes it on to every linked object.
    void SetSplitMono(UBYTE value);
    // Sends a message of this object's to every linked object of its method.
    void InformEveryone(cTWNetMessage& message);
    // An empty reply, M_REPLY_OK or M_REPLY_FAIL, to the sender of message.
    void SendReply(cTWNetMessage const& message, bool ok);

    cStoredCells mCells;
    UBYTE* mSplitMono = nullptr;
    int mUploadTicksLeft = 0;

private:
    struct sTrack {
        UWORD id;
        QString name;
        QString path;
    };

    // Makes the audio folder with its missing parents; a failure is logged.
    void MakeAudioDirectory();
    void ReceiveTrackMessage(cTWNetMessage& message);
    // A new transfer for a header message; false (traced) when the header names no file
    // that may be written, or no track id is left.
    bool StartTransfer(cTWNetMessage const& message, bool restore);
    void DropTransfer();
    void FinishTransfer();
    void SendTrack(cTWNetMessage const& request);
    void DeleteTrack(cTWNetMessage const& request);
    void InformSceneChoice();
    void SendTo(UWORD connectionId, UWORD handle, UWORD method, cTWNetMessage& message);

    QString mAudioDirectory;
    QMap<UWORD, sTrack> mTracks;
    UWORD mNextId = 1;
    qint32 mUsedKB = 0;
    qint32 mFreeKB = 1;
    UWORD mSceneTrack = 0;
    cPlayback::eChannel mSceneChannel = cPlayback::Mono1;
    cTWNetFileTransfer* mTransfer = nullptr;
    QString mTransferPrefix;
    QString mTransferFileName;   // the name the transfer writes (prefix and sent name)
    UWORD mTransferConnectionId = INVALID_CONNECTION_ID;
    UWORD mTransferSource = INVALID_HANDLE;
    cTWNetFileSenderWithoutSeek* mSender = nullptr;
    std::function<qint64(QString const&)> mFreeSpace;
};
