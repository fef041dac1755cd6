#include "SystemManager/StandIns/UtilityPagesStandIns.h"

#include "TWNet/Core/Trace.h"

#include <QFileInfo>
#include <QMetaObject>

// ---- playback

cAudioPlaybackBackend::cAudioPlaybackBackend(cSystemManager& systemManager)
    : cPageBackendStandIn(systemManager), mTrackList(new QQmlObjectListModel<cAudioPlaybackTrack>(this))
{
}

void cAudioPlaybackBackend::DownloadAllAudio(QString folder)
{
    if (mDownloadStatus == DOWNLOAD_RUNNING)
        return;
    mDownloadStatus = DOWNLOAD_RUNNING;
    mDownloadProgress = 0;
    emit downloadAllAudioProgressChanged();
    // Nothing is stored on the unit: the download of its tracks is complete at once. A list
    // with tracks cannot be fetched from the stand-in and fails.
    bool const ok = mTrackList->count() == 0;
    if (!ok)
        TRACE_ERR("Unable to download %d tracks into %s", mTrackList->count(), folder.toLocal8Bit().constData());
    QMetaObject::invokeMethod(
        this,
        [this, ok]() {
            mDownloadStatus = ok ? DOWNLOAD_FINISHED : DOWNLOAD_FAILED;
            mDownloadProgress = ok ? 100 : 0;
            emit downloadAllAudioProgressChanged();
            if (ok)
                emit downloadAllAudioComplete();
            else
                emit downloadAllAudioFailed();
        },
        Qt::QueuedConnection);
}

bool cAudioPlaybackBackend::UploadFilesToUnit(QStringList paths, bool replace, bool countUsedSpace)
{
    qint64 neededKB = 0;
    for (QString const& path : qAsConst(paths)) {
        QFileInfo const info(path);
        if (!info.isFile()) {
            TRACE_ERR("Track file not found: %s", path.toLocal8Bit().constData());
            return false;
        }
        neededKB += (info.size() + 1023) / 1024;
    }
    qint64 const availableKB = qint64(mFreeKB) + (countUsedSpace ? mUsedKB : 0);
    if (neededKB > availableKB) {
        if (replace)
            TRACE_ERR("Unable to restore config audio, needed %d kB but only %d available (Free: %d Used: %d)",
                      int(neededKB), int(availableKB), mFreeKB, mUsedKB);
        else
            emit notEnoughSpace();
        return false;
    }
    if (paths.isEmpty())
        return true;
    mFilesRemaining += paths.size();
    emit uploadingFilesChanged();
    QMetaObject::invokeMethod(this, [this]() { FinishUpload(); }, Qt::QueuedConnection);
    return true;
}

void cAudioPlaybackBackend::FinishUpload()
{
    mFilesRemaining = 0;
    emit uploadingFilesChanged();
}

void cAudioPlaybackBackend::deleteAllTracks()
{
    mTrackList->clear();
}

// ---- scenes

QString cSceneNameBackend::sceneLabelForIndex(int index) const
{
    QString label = QStringLiteral("%1: ").arg(index + 1);
    if (index >= 0 && index < mScenes.size())
        label += mScenes.at(index).name;
    return label;
}

QString cSceneNameBackend::sceneNameForIndex(int index) const
{
    return index >= 0 && index < mScenes.size() && mScenes.at(index).hasData ? mScenes.at(index).name : QString();
}

bool cSceneManagerBackend::sceneHasData(int index) const
{
    QList<cSceneNameBackend::sScene> const& scenes = mSceneNameBackend.Scenes();
    return index >= 0 && index < scenes.size() && scenes.at(index).hasData;
}
