/*
 * Downloads a list of tracks by chaining requests: BeginDownload asks for the first,
 * EntrypointMessage hands the file messages to the base receiver, and each finished file makes
 * RequestNextTrack ask for the next until the list is used up. mState guards the way in: once it
 * is no longer running, file messages get a refusal and the timer has no effect.
 */
#include "SystemManager/ScenePages/ConfigAudioDownloader.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <algorithm>

cConfigAudioDownloader::cConfigAudioDownloader(char const* name, UWORD connectionId, UWORD handle, QString folder,
                                               QList<int> trackIds, QObject* parent)
    : QObject(parent), cTWNetFileReceiver(name, std::move(folder)), mTrackIds(std::move(trackIds)),
      mTargetConnectionId(connectionId), mTargetHandle(handle)
{
    mWatchdog.setSingleShot(true);
    mWatchdog.setInterval(DEFAULT_TIMEOUT_MS);
    connect(&mWatchdog, &QTimer::timeout, this, &cConfigAudioDownloader::TimedOut);
    // Queued because the signal is emitted on the message-poll thread, while a QTimer may only be
    // started from the thread it lives in.
    connect(this, &cConfigAudioDownloader::ActivityInternalSignal, this, &cConfigAudioDownloader::ActivityInternalSlot,
            Qt::QueuedConnection);
}

cConfigAudioDownloader::~cConfigAudioDownloader()
{
    cSyscallMessagesPollLocker lock;
    Unregister();
}

QString cConfigAudioDownloader::FailureText() const
{
    cSyscallMessagesPollLocker lock;
    return mFailure;
}

void cConfigAudioDownloader::BeginDownload()
{
    {
        cSyscallMessagesPollLocker lock;
        // A nonzero index means a track was already asked for, so a second call cannot skip ahead
        // in the list.
        if (mState.load() != STATE_RUNNING || mNextIndex != 0)
            return;
        RequestNextTrack();
    }
    if (mState.load() == STATE_RUNNING)
        mWatchdog.start();
}

void cConfigAudioDownloader::RequestNextTrack()
{
    if (mNextIndex >= mTrackIds.size()) {
        // Stored before completed() is emitted, so that a slot reads the final state.
        mState.store(STATE_COMPLETED);
        // Every track is in: the whole way, not the share before the last file.
        mProgress.store(100);
        emit progressChanged();
        emit completed();
        return;
    }
    int const id = mTrackIds.at(mNextIndex++);
    mRequest.mConnectionId = mTargetConnectionId;
    mRequest.mDestination = mTargetHandle;
    mRequest.mSource = GetHandle();
    mRequest.mMethod = METHOD_SEND_TRACK;
    mRequest.SetLength(2);
    mRequest.SetDataBufferUWORD(UWORD(id), 0);
    SyscallSendMessage(mRequest);
}

void cConfigAudioDownloader::Fail(QString const& why)
{
    mFailure = why;
    mState.store(STATE_FAILED);
    TRACE_ERR("Audio track download failed: %s", why.toLocal8Bit().constData());
    emit completed();
}

void cConfigAudioDownloader::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod != FILE_TRANSFER_METHOD) {
        cTWNetFileReceiver::EntrypointMessage(message);
        return;
    }
    if (mState.load() != STATE_RUNNING) {
        // Too late (timed out or failed): the unit's sender is told to stop.
        SendReply(message, false);
        return;
    }
    emit ActivityInternalSignal();
    int const current = mNextIndex > 0 ? mTrackIds.at(mNextIndex - 1) : -1;
    // An empty message with no file open is the refusal of the track; while a file is open it goes
    // to the receiver instead.
    if (message.GetLength() == 0 && !IsReceiving()) {
        Fail(QStringLiteral("the unit could not send track %1").arg(current));
        return;
    }
    cTWNetFileReceiver::EntrypointMessage(message);
    if (!LastResult()) {
        Fail(QStringLiteral("track %1 arrived damaged or could not be written").arg(current));
        return;
    }
    // The file is complete: on to the next track.
    if (!IsReceiving()) {
        RequestNextTrack();
        // After the last file RequestNextTrack has set 100, which UpdateProgress would overwrite.
        if (mState.load() != STATE_RUNNING)
            return;
    }
    UpdateProgress();
}

void cConfigAudioDownloader::UpdateProgress()
{
    if (mTrackIds.isEmpty())
        return;
    int const before = std::max(0, mNextIndex - 1);
    // With 4 tracks, the third asked for and half of it in (0.5), mNextIndex is 3, before is 2 and
    // the result is 2.5 * 100 / 4, cut to 62.
    mProgress.store(int((before + TransferProgress()) * 100 / mTrackIds.size()));
    emit progressChanged();
}

void cConfigAudioDownloader::ActivityInternalSlot()
{
    if (mState.load() == STATE_RUNNING)
        mWatchdog.start();
}

void cConfigAudioDownloader::TimedOut()
{
    cSyscallMessagesPollLocker lock;
    // A message may have ended the download while this waited for the lock.
    if (mState.load() != STATE_RUNNING)
        return;
    Fail(QStringLiteral("the unit did not answer within %1 s").arg(mWatchdog.interval() / 1000.0));
}
