#pragma once
// Stand-in for the custom-controller configuration transfer client. The stand-in keeps the
// unit's configuration in memory: an upload stores the folder's "CustomControllerConfig.xml",
// a download writes it back; the unit starts without one.
#include "SystemManager/StandIns/PageBackendStandIn.h"

#include <QByteArray>
#include <QString>

class cCustomControllerConfigTransferClient : public cPageBackendStandIn
{
    Q_OBJECT
    Q_PROPERTY(bool unitHasConfig READ unitHasConfig NOTIFY unitHasConfigChanged)
public:
    static constexpr char const* CONFIG_FILE_NAME = "CustomControllerConfig.xml";
    explicit cCustomControllerConfigTransferClient(cSystemManager& systemManager)
        : cPageBackendStandIn(systemManager)
    {
    }
    bool unitHasConfig() const { return mHasConfig; }
    // False while a transfer runs; otherwise true, and later downloadComplete or
    // downloadError (no configuration on the unit, or the file cannot be written).
    bool DownloadConfig(QString const& folder);
    // False while a transfer runs; otherwise true, and later uploadComplete or uploadError
    // (the folder holds no readable configuration).
    bool UploadConfig(QString const& folder);
    double DownloadProgress() const { return mDownloading ? 0.0 : 0.0; }
    double UploadProgress() const { return mUploading ? 0.0 : 0.0; }
    bool TransferRunning() const { return mDownloading || mUploading; }

signals:
    void downloadError();
    void downloadComplete();
    void uploadError();
    void uploadComplete();
    void progressChanged();
    void unitHasConfigChanged();

private:
    bool mHasConfig = false;
    bool mDownloading = false;
    bool mUploading = false;
    QByteArray mConfig;
};
