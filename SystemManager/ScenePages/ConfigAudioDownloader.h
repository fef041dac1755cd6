#pragma once
// Fetches a list of the unit's stored tracks from its "Playback Manager" into a folder, one
// track after another: each track is asked for (method 0x1008 with its id) and arrives as a
// file transfer, which the file receiver writes there through a QSaveFile, so that a track
// cut short leaves nothing behind. The outcome is the state: 2 when every track arrived, 3
// when the unit refused one, a file message was refused, or the unit stayed silent for the
// time-out; completed() says the state is final.
//
// Threads: made, begun and deleted on the GUI thread under the message-poll lock; the unit's
// messages arrive on the message-poll thread, where completed() and progressChanged() are
// emitted (the creator connects them queued). The silence watch is a GUI-thread timer, told
// of every message by a queued signal; it takes the message-poll lock before it ends the
// download, so that it never races a message.
#include "TWNet/QT/TWNetFileReceiver.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>

class cConfigAudioDownloader : public QObject, public cTWNetFileReceiver
{
    Q_OBJECT
public:
    enum eState : int { STATE_RUNNING = 1, STATE_COMPLETED = 2, STATE_FAILED = 3 };
    static constexpr UWORD METHOD_SEND_TRACK = PARAMETER_BASE + 8;
    // As long as the unit waits for an upload message before it drops an upload.
    static constexpr int DEFAULT_TIMEOUT_MS = 35000;

    cConfigAudioDownloader(char const* name, UWORD connectionId, UWORD handle, QString folder, QList<int> trackIds,
                           QObject* parent = nullptr);
    ~cConfigAudioDownloader() override;

    // Asks for the first track (an empty list completes at once); takes the message-poll lock.
    void BeginDownload();
    int progress() const { return mProgress.load(); }
    int State() const { return mState.load(); }
    // Why the download failed, for the user; empty unless the state is 3.
    QString FailureText() const;
    // The silence after which the download fails; a test may shorten it.
    void SetTimeoutMs(int milliseconds) { mWatchdog.setInterval(milliseconds); }

    void EntrypointMessage(cTWNetMessage& message) override;

signals:
    void completed();
    void progressChanged();
    void ActivityInternalSignal();

private slots:
    void ActivityInternalSlot();
    void TimedOut();

private:
    // With the message-poll lock held.
    void RequestNextTrack();
    void Fail(QString const& why);
    void UpdateProgress();

    QList<int> const mTrackIds;
    int mNextIndex = 0;
    std::atomic<int> mState{STATE_RUNNING};
    std::atomic<int> mProgress{0};
    UWORD const mTargetConnectionId;
    UWORD const mTargetHandle;
    QString mFailure;   // under the message-poll lock
    QTimer mWatchdog;
    cTWNetMessage mRequest;
};
