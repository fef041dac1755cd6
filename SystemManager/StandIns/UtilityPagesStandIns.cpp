#include "SystemManager/StandIns/UtilityPagesStandIns.h"

#include "TWNet/Core/Trace.h"

#include <QFileInfo>
#include <QMetaObject>

namespace
{
QString const TIME_FORMAT = QStringLiteral("yyyy-MM-dd hh:mm:ss");
}

// ---- date and time

QDateTime cDateTimeUIManager::UnitDateTime() const
{
    return QDateTime::currentDateTime().addSecs(mOffsetSeconds);
}

QString cDateTimeUIManager::localTimeString() const { return QDateTime::currentDateTime().toString(TIME_FORMAT); }
QString cDateTimeUIManager::unitTimeString() const { return UnitDateTime().toString(TIME_FORMAT); }

void cDateTimeUIManager::setLiveUpdatesActive(bool active)
{
    if (active == mLiveUpdates)
        return;
    mLiveUpdates = active;
    emit liveUpdatesActiveChanged();
}

bool cDateTimeUIManager::setUnitDateTime(int year, int month, int day, int hour, int minute, int second)
{
    QDateTime const wanted(QDate(year, month, day), QTime(hour, minute, second));
    if (!wanted.isValid()) {
        TRACE_ERR("Invalid unit date and time %d-%d-%d %d:%d:%d", year, month, day, hour, minute, second);
        return false;
    }
    mOffsetSeconds = QDateTime::currentDateTime().secsTo(wanted);
    emit unitTimeChanged();
    return true;
}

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

// ---- firmware updates

bool cUpdaterBackend::checkDottedAddress(QString const& text) const
{
    QStringList const parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (QString const& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (QChar const c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

bool cUpdaterBackend::uploadFirmware(QString const& unit, QString const&, QString const&)
{
    TRACE_ERR("No firmware update for %s: this build cannot update units", unit.toLocal8Bit().constData());
    return false;
}

bool cUpdaterBackend::uploadPackagedFirmware(QString const& unit, QString const&)
{
    TRACE_ERR("No packaged firmware for %s in this build", unit.toLocal8Bit().constData());
    return false;
}
