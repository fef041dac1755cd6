#pragma once
// Moves the connected unit's custom-controller configuration between its configuration server
// and a show file's working folder: a download when a show is saved, an upload when one is
// restored. Each transfer has a configuration client of its own ("SM CC Config Client") that
// finds the server, checks versions, logs in as the administrator and moves the document; the
// outcome becomes one complete or error signal and a progress value. A link to the server's
// parameter 0x1002 keeps unitHasConfig current while the unit is connected.
//
// The transfer client and its configuration clients live on the GUI thread. The clients'
// signals arrive queued and are taken only for the transfer that is running, so a client is
// never deleted inside its own call and a late report of an ended transfer is ignored.
#include "SystemManager/QObjectCppOwned.h"
#include "TWNet/Core/SeekObject.h"

#include <QString>
#include <array>
#include <atomic>

class cEditorCustomControllerConfigClient;
class cSystemManager;

class cCustomControllerConfigTransferClient : public cQObjectCppOwned, public cSeekObject
{
    Q_OBJECT
    Q_PROPERTY(bool unitHasConfig READ unitHasConfig NOTIFY unitHasConfigChanged)
public:
    static constexpr char const* OBJECT_NAME = "SM CC Config Transfer Client";
    static constexpr char const* CONFIG_CLIENT_NAME = "SM CC Config Client";
    static constexpr UWORD NUMBER_OF_PARAMETERS = 3;
    // The server's parameter: whether the unit has a configuration file.
    static constexpr UWORD HAS_CONFIG_PARAMETER = 0x1002;

    // Made while the unit's backends are built, under the message-poll lock.
    explicit cCustomControllerConfigTransferClient(cSystemManager& systemManager);
    ~cCustomControllerConfigTransferClient() override;

    void CreateAssignments();
    void EntrypointMessage(cTWNetMessage& message) override;
    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;

    // False, doing nothing, while a transfer runs; otherwise true, and later one
    // downloadComplete or downloadError ("CustomControllerConfig.xml" in folder).
    bool DownloadConfig(QString const& folder);
    // The same for an upload of folder's "CustomControllerConfig.xml".
    bool UploadConfig(QString const& folder);
    bool downloadingConfig() const;
    bool uploadingConfig() const;
    float DownloadProgress() const;
    float UploadProgress() const;
    bool unitHasConfig() const { return mUnitHasConfig.load(); }
    // The client of the running transfer (null when idle).
    cEditorCustomControllerConfigClient* CurrentConfigClient() const { return mConfigClient; }

    // Ends a running transfer without a signal, unregisters and deletes this object later.
    void UnregisterAndDeleteLater();

signals:
    void progressChanged();
    void uploadComplete();
    void downloadComplete();
    void uploadError();
    void downloadError();
    void unitHasConfigChanged();

public slots:
    void progressUpdate(float fraction);
    void downloadCompletedSlot();
    void downloadErrorSlot();
    void uploadCompletedSlot();
    void uploadErrorSlot();
    void Authenticate();
    void ConfigClientStartDownload();
    void ConfigClientStartUpload();

private:
    void StartTransfer(QString const& folder, bool download);
    void DeleteConfigClient();
    void TransferFailed();

    cSystemManager& mSystemManager;
    std::atomic<bool> mUnitHasConfig{false};
    cEditorCustomControllerConfigClient* mConfigClient = nullptr;
    // Counts transfers: a queued report that carries an older number is ignored.
    quint64 mTransfer = 0;
    QString mFilePath;
    float mProgress = 0;
    bool mDownloading = false;
    std::array<UBYTE, 3> const mOwnVersion{{1, 3, 0}};
};
