/*
 * Moves one configuration between a folder and the mConfig byte array. Both transfers do their
 * file work at once inside the call but report through a queued lambda, so the signals come only
 * when the event loop runs again. The running flag set at the start stays up until then and turns
 * other transfers away.
 */
#include "SystemManager/StandIns/CustomControllerClientStandIn.h"

#include "TWNet/Core/Trace.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QSaveFile>

bool cCustomControllerConfigTransferClient::DownloadConfig(QString const& folder)
{
    if (TransferRunning())
        return false;
    mDownloading = true;
    bool ok = false;
    if (!mHasConfig) {
        TRACE_ERR("The unit has no custom controller configuration to download");
    } else {
        // QSaveFile replaces the target only in commit(), so a failed write leaves an earlier file
        // as it was.
        QSaveFile file(QDir(folder).filePath(QString::fromLatin1(CONFIG_FILE_NAME)));
        ok = file.open(QIODevice::WriteOnly) && file.write(mConfig) == mConfig.size() && file.commit();
        if (!ok)
            TRACE_ERR("Could not write %s", file.fileName().toLocal8Bit().constData());
    }
    QMetaObject::invokeMethod(
        this,
        [this, ok]() {
            // The flag drops before the signals, so a directly connected slot can already start
            // the next transfer.
            mDownloading = false;
            emit progressChanged();
            if (ok)
                emit downloadComplete();
            else
                emit downloadError();
        },
        Qt::QueuedConnection);
    return true;
}

bool cCustomControllerConfigTransferClient::UploadConfig(QString const& folder)
{
    if (TransferRunning())
        return false;
    mUploading = true;
    QFile file(QDir(folder).filePath(QString::fromLatin1(CONFIG_FILE_NAME)));
    bool const ok = file.open(QIODevice::ReadOnly);
    QByteArray const data = ok ? file.readAll() : QByteArray();
    if (!ok)
        TRACE_ERR("Could not open file %s", file.fileName().toLocal8Bit().constData());
    QMetaObject::invokeMethod(
        this,
        [this, ok, data]() {
            mUploading = false;
            if (ok) {
                mConfig = data;
                // Announced for the first upload only; a later one just replaces the bytes.
                if (!mHasConfig) {
                    mHasConfig = true;
                    emit unitHasConfigChanged();
                }
            }
            emit progressChanged();
            if (ok)
                emit uploadComplete();
            else
                emit uploadError();
        },
        Qt::QueuedConnection);
    return true;
}
