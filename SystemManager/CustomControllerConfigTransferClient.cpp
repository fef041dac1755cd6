/*
 * Runs one transfer at a time as a chain of queued steps: StartTransfer makes a client, connects
 * its signals and starts the seek; a found server leads to Authenticate, a login to the download
 * or upload call, and its report to a completed or error slot that deletes the client.
 * mConfigClient doubles as the busy flag, and mDownloading gives the direction of a running
 * transfer. Apart from that, CreateAssignments links a parameter of the unit's server to this
 * object, and EntrypointMessage turns its messages into the flag behind unitHasConfig.
 */
#include "SystemManager/CustomControllerConfigTransferClient.h"

#include "Common/FileLocations.h"
#include "CustomController/AppCommon/EditorCustomControllerConfigClient.h"
#include "CustomController/Global/ConfigProtocol.h"
#include "SystemManager/SystemManager.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <string>

cCustomControllerConfigTransferClient::cCustomControllerConfigTransferClient(cSystemManager& systemManager)
    : cQObjectCppOwned(nullptr), cSeekObject(OBJECT_NAME, NUMBER_OF_PARAMETERS, false, 0),
      mSystemManager(systemManager)
{
    CreateAssignments();
}

cCustomControllerConfigTransferClient::~cCustomControllerConfigTransferClient()
{
    // Held across both steps, and DeleteConfigClient takes it again inside, so the locker must
    // allow nesting on one thread.
    cSyscallMessagesPollLocker lock;
    DeleteConfigClient();
    Unregister();
}

void cCustomControllerConfigTransferClient::CreateAssignments()
{
    if (!gSystemBuilder)
        return;
    char server[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    mSystemManager.SetConnectedUnitPath(server, CustomController::CONFIG_MANAGER_NAME, sizeof server);
    // Both ends use the same parameter number, so EntrypointMessage can recognise the server's
    // flag by comparing mMethod with HAS_CONFIG_PARAMETER.
    sParameterLinkingCommand link(server, HAS_CONFIG_PARAMETER, OBJECT_NAME, HAS_CONFIG_PARAMETER, true);
    gSystemBuilder->AddLinkCommandToList(link, false);
}

void cCustomControllerConfigTransferClient::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod == HAS_CONFIG_PARAMETER) {
        // A message without its first byte is dropped before the read, and the flag keeps its last
        // value.
        if (!message.HasBytes(0, 1)) {
            TRACE_ERR("Configuration-file flag without its byte; ignored");
            return;
        }
        mUnitHasConfig = UBYTEToBool(message.GetDataBufferUBYTE(0));
        emit unitHasConfigChanged();
        return;
    }
    cSeekObject::EntrypointMessage(message);
}

void cCustomControllerConfigTransferClient::FoundObject(char const*, UWORD, UWORD)
{
    // Finding is the configuration clients' work; this object only seeks through them.
}

bool cCustomControllerConfigTransferClient::downloadingConfig() const
{
    // mDownloading alone is not enough, as it is false both for an upload and when idle; with no
    // client, this and uploadingConfig are both false.
    return mConfigClient && mDownloading;
}

bool cCustomControllerConfigTransferClient::uploadingConfig() const
{
    return mConfigClient && !mDownloading;
}

float cCustomControllerConfigTransferClient::DownloadProgress() const
{
    return downloadingConfig() ? mProgress : 0.0f;
}

float cCustomControllerConfigTransferClient::UploadProgress() const
{
    return uploadingConfig() ? mProgress : 0.0f;
}

bool cCustomControllerConfigTransferClient::DownloadConfig(QString const& folder)
{
    if (mConfigClient) {
        TRACE_ERR("A custom-controller configuration transfer is running; download not started");
        return false;
    }
    StartTransfer(folder, true);
    return true;
}

bool cCustomControllerConfigTransferClient::UploadConfig(QString const& folder)
{
    // A second client would leave the first one's transfer without an owner.
    if (mConfigClient) {
        TRACE_ERR("A custom-controller configuration transfer is running; upload not started");
        return false;
    }
    StartTransfer(folder, false);
    return true;
}

void cCustomControllerConfigTransferClient::StartTransfer(QString const& folder, bool download)
{
    using cClient = cCustomControllerConfigClient;
    mDownloading = download;
    mProgress = 0;
    mFilePath = folder + QDir::separator() + cFileLocations::CustomControllerConfigFilename();
    // DeleteConfigClient raises the number too, so a finished transfer's reports are stale even
    // before the next one starts: the first transfer runs as 1, its end makes the count 2, and the
    // second runs as 3.
    quint64 const transfer = ++mTransfer;
    cEditorCustomControllerConfigClient* client;
    {
        cSyscallMessagesPollLocker lock;
        client = new cEditorCustomControllerConfigClient(CONFIG_CLIENT_NAME, mOwnVersion);
    }
    mConfigClient = client;

    // Queued, and only for this transfer: the slot may delete the client.
    auto route = [this, client, transfer](auto signal, void (cCustomControllerConfigTransferClient::*slot)()) {
        // Deleting a sender does not take back calls Qt has already queued to this object, so each
        // call compares its captured number with mTransfer before it runs the slot.
        connect(client, signal, this,
                [this, transfer, slot]() {
                    if (transfer == mTransfer && mConfigClient)
                        (this->*slot)();
                },
                Qt::QueuedConnection);
    };
    using cSelf = cCustomControllerConfigTransferClient;
    // One slot takes the failures of a direction. The first of them deletes the client and raises
    // mTransfer, so a termination queued behind a failed seek is dropped and does not give a
    // second outcome.
    void (cSelf::*const errorSlot)() = download ? &cSelf::downloadErrorSlot : &cSelf::uploadErrorSlot;
    route(&cClient::SeekSuccessful, &cSelf::Authenticate);
    route(&cClient::Authenticated, download ? &cSelf::ConfigClientStartDownload : &cSelf::ConfigClientStartUpload);
    route(&cClient::AuthenticationFailed, errorSlot);
    route(&cClient::SeekFailed, errorSlot);
    // A connection that ends before the data moves would otherwise leave the transfer waiting.
    route(QOverload<>::of(&cClient::ConnectionTerminated), errorSlot);
    if (download) {
        route(&cClient::DownloadConfigSuccessful, &cSelf::downloadCompletedSlot);
        route(&cClient::DownloadConfigFailed, &cSelf::downloadErrorSlot);
    } else {
        route(&cClient::UploadConfigSuccessful, &cSelf::uploadCompletedSlot);
        route(&cClient::UploadConfigFailed, &cSelf::uploadErrorSlot);
    }
    auto progress = download ? &cClient::DownloadProgress : &cClient::UploadProgress;
    connect(client, progress, this,
            [this, transfer](float fraction) {
                if (transfer == mTransfer && mConfigClient)
                    progressUpdate(fraction);
            },
            Qt::QueuedConnection);

    char server[cSystemManager::UNIT_PATH_BUFFER_SIZE];
    mSystemManager.SetConnectedUnitPath(server, CustomController::CONFIG_MANAGER_NAME, sizeof server);
    // The seek comes last, when the signals are connected, so that its outcome cannot be missed.
    cSyscallMessagesPollLocker lock;
    client->SeekObject(server);
}

void cCustomControllerConfigTransferClient::Authenticate()
{
    if (!mConfigClient)
        return;
    // The plain form would carry the password's code readable on the wire: a server without
    // the salted login is not used.
    if (mConfigClient->ManagerVersion() < 1) {
        TRACE_ERR("The unit's custom-controller configuration server (manager version %d) predates the salted "
                  "login; nothing transferred",
                  mConfigClient->ManagerVersion());
        TransferFailed();
        return;
    }
    // Name and password are handed to the client as the Base64 text of their Keccak-512 digests:
    // 64 bytes become 88 characters. Qt's Sha3_512 gives a different digest for the same input, so
    // it cannot replace Keccak_512 here.
    QByteArray const user =
        QCryptographicHash::hash(QByteArrayLiteral("Admin"), QCryptographicHash::Keccak_512).toBase64();
    // The code is hashed as its decimal text, not as its binary value.
    QByteArray const password =
        QCryptographicHash::hash(QByteArray::fromStdString(std::to_string(mSystemManager.ConnectionPasswordCode())),
                                 QCryptographicHash::Keccak_512)
            .toBase64();
    mConfigClient->Authenticate(user.toStdString(), password.toStdString());
}

void cCustomControllerConfigTransferClient::ConfigClientStartDownload()
{
    if (!mConfigClient)
        return;
    if (!mConfigClient->DownloadConfig())
        downloadErrorSlot();
}

void cCustomControllerConfigTransferClient::ConfigClientStartUpload()
{
    if (!mConfigClient)
        return;
    // The file is opened only now, after the login, so a missing one is reported by uploadError
    // and not by UploadConfig's return value.
    QFile file(mFilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        TRACE_ERR("Could not open %s: %s", QFile::encodeName(mFilePath).constData(),
                  file.errorString().toLocal8Bit().constData());
        uploadErrorSlot();
        return;
    }
    if (!mConfigClient->UploadConfig(file.readAll()))
        uploadErrorSlot();
}

void cCustomControllerConfigTransferClient::progressUpdate(float fraction)
{
    mProgress = fraction;
    emit progressChanged();
}

void cCustomControllerConfigTransferClient::downloadCompletedSlot()
{
    mDownloading = false;
    if (!mConfigClient)
        return;
    QByteArray const data = mConfigClient->DownloadedConfigData();
    // Written whole or not at all: a failed write leaves no truncated file in the show.
    QSaveFile file(mFilePath);
    // The chain stops at the first failure, and a write of fewer bytes than data holds counts as
    // one. Without commit, QSaveFile discards what was written and an earlier file at that path
    // stays as it was.
    bool const ok = file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
    if (!ok)
        TRACE_ERR("Could not write %s: %s", QFile::encodeName(mFilePath).constData(),
                  file.errorString().toLocal8Bit().constData());
    if (ok)
        emit downloadComplete();
    else
        emit downloadError();
    DeleteConfigClient();
}

void cCustomControllerConfigTransferClient::downloadErrorSlot()
{
    emit downloadError();
    mDownloading = false;
    DeleteConfigClient();
}

void cCustomControllerConfigTransferClient::uploadCompletedSlot()
{
    mDownloading = false;
    // Deleted before the signal, so a directly connected listener can start the next transfer from
    // its slot.
    DeleteConfigClient();
    emit uploadComplete();
}

void cCustomControllerConfigTransferClient::uploadErrorSlot()
{
    emit uploadError();
    mDownloading = false;
    DeleteConfigClient();
}

void cCustomControllerConfigTransferClient::TransferFailed()
{
    if (mDownloading)
        downloadErrorSlot();
    else
        uploadErrorSlot();
}

void cCustomControllerConfigTransferClient::DeleteConfigClient()
{
    if (!mConfigClient)
        return;
    // The pointer is cleared and mTransfer raised before the delete, so whatever the client
    // signals while it is being destroyed no longer matches a running transfer and is ignored.
    cEditorCustomControllerConfigClient* client = mConfigClient;
    mConfigClient = nullptr;
    ++mTransfer;
    cSyscallMessagesPollLocker lock;
    delete client;
}

void cCustomControllerConfigTransferClient::UnregisterAndDeleteLater()
{
    cSyscallMessagesPollLocker lock;
    // The destructor repeats both steps when the event loop deletes the object: by then
    // DeleteConfigClient finds no client and returns, and Unregister is called a second time.
    DeleteConfigClient();
    Unregister();
    deleteLater();
}
