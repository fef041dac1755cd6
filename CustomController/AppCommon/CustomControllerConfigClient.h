#pragma once
// The client side of a unit's "Custom Controller Config Manager": finds the server, checks the
// protocol versions, logs in (salted, or the plain form towards servers from before it, or by
// a token), downloads the whole configuration or a runner's part in numbered parts, uploads in
// parts, resolves request paths for listeners and asks for login tokens for other units.
//
// One request that gets a generic answer is outstanding at a time: the pending method tells
// how the next method-2 or method-3 message is read. Answers shorter than their fixed fields,
// or with a string whose NUL is not inside the message, fail the request they answer.
//
// Threads: the client lives on its owner's (GUI) thread, where requests are made and the
// private slots run; messages, seek results and connection ends arrive on the message-poll
// thread. mMutex guards what both touch. Nothing is sent and no signal emitted while mMutex is
// held (connection ends are reported under the connection table's mutex, which a send takes).
// The storage for downloaded data is the subclass's, called from both threads.
#include "CustomController/AppCommon/TWNetWidgetClientInterface.h"
#include "CustomController/Global/ConfigProtocol.h"
#include "TWNet/Core/SeekObject.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <array>
#include <set>
#include <string>
#include <unordered_map>

namespace CustomController {
class cConfigManagerVersionClient;
}

class cCustomControllerConfigClient : public QObject, public cSeekObject
{
    Q_OBJECT
public:
    // Why the last operation failed (FailureReasonCode).
    enum eFailureReasons {
        FAILURE_NONE = 0,
        FAILURE_SERVER_NOT_FOUND = 2,
        FAILURE_CONNECTION_ENDED = 3,
        FAILURE_REFUSED = 4,
        FAILURE_LOGIN_REFUSED = 5,
        FAILURE_UPLOAD_IN_PROGRESS = 6,
        FAILURE_CLIENT_VERSION_TOO_OLD = 7,
    };

    struct sNameAndParameterReply
    {
        ULONG mRequestId = 0;
        UWORD mValue = 0;
        CustomController::tNameAndParameterEntries mEntries;
    };
    struct sNameAndParameterUpdate
    {
        std::string mPath;
        UWORD mValue = 0;
        CustomController::tNameAndParameterEntries mEntries;
    };
    struct sRunnerDownloadRequest
    {
        UBYTE mDeviceType = CustomController::DEVICE_DESKTOP;
        std::set<int> mResourceIds;
    };

    // The client's own version, compared with the lowest version the server accepts.
    cCustomControllerConfigClient(char const* name, std::array<UBYTE, 3> const& ownVersion);
    // The caller holds the message-poll lock (the client and its version client are network
    // objects).
    ~cCustomControllerConfigClient() override;

    static ULONG ToVersionLong(std::array<UBYTE, 3> const& version);
    // Keccak-512 of value with its first bytes XORed with the salt's, as the server checks it.
    static QByteArray SaltHash(QByteArray const& value, QByteArray const& salt);

    int FailureReasonCode() const;
    bool RequestInProgress() const;
    UWORD RequestMethod() const;
    bool UploadInProgress() const;
    // The server's manager version (-1 when none is known).
    int ManagerVersion() const;
    CustomController::cConfigManagerVersionClient* VersionClient() const { return mVersionClient; }
    // Connection id and handle of the server found (0xFFFF until found).
    UWORD ManagerConnectionId() const;
    UWORD ManagerHandle() const;

    // Requests. Each goes to the server found; without one nothing is sent and false returned.
    bool DownloadConfig();
    bool SendRequest(UWORD method);
    void DownloadRunnerConfig(UBYTE deviceType, std::set<int> const& resourceIdsHeld);
    // Returns false, sending and changing nothing, while an upload runs or no server is known.
    bool UploadConfig(QByteArray const& data);
    // user and password are base64 texts (of the hashes the server keeps for them); towards a
    // server with manager version below 1 they go out as they are, in the plain form.
    void Authenticate(std::string const& user, std::string const& password);
    void AuthenticateByToken(QByteArray const& token);
    void RequestLoginToken(std::string const& unitNameOrAddress, std::string const& ipAddress);
    void RequestNetObjectNameAndParameter(std::string const& path, CustomController::cTWNetWidgetClientInterface* listener);
    void RemoveNetObjectNameAndParameterListener(CustomController::cTWNetWidgetClientInterface* listener);
    void NetObjectNameParameterNotificationsNotRequired(std::string const& path);
    void SendAddMeToRunnerInform(UBYTE deviceType) const;
    ULONG GetNetObjectNameAndParameterRequestNextUp();
    // The owner has used a runner download: the next queued one starts.
    void SetDownloadHasBeenProcessed();

    void EntrypointMessage(cTWNetMessage& message) override;
    void ConnectionTerminated(UWORD connectionId, bool lostComms) override;
    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;

    // Builds one upload part (258) into message, addressed to the server found.
    void BuildConfigDataMessage(cTWNetMessage& message, QByteArray const& part, int partNumber,
                                int lastPartNumber) const;

signals:
    void SeekSuccessful();
    void SeekFailed();
    void DownloadConfigSuccessful();
    void DownloadConfigFailed();
    void UploadConfigSuccessful();
    void UploadConfigFailed();
    void ConnectionTerminated();
    void NameAndParamReplyReceived();
    void NameAndParamUpdateReceived();
    void ConfigUpdated();
    void SceneChanged();
    void DownloadProgress(float ProgressFraction);
    void Authenticated();
    void AuthenticationFailed();
    void UploadProgress(float ProgressFraction);
    void LoginTokenReceived(QByteArray Token, std::string UnitNameOrIpAddress);
    void LoginTokenFailure(CustomController::eReplyFailureCodes FailureCode, std::string UnitNameOrIpAddress,
                           std::string HashedPasswordFallback);

protected:
    // Storage of downloaded data; called on the owner's thread and on the message-poll thread.
    virtual void ClearDownloadedConfigDataStorage() = 0;
    // False refuses the part: the download ends as failed.
    virtual bool AddToDownloadedConfigDataStorage(char const* data, int length) = 0;

    // Answers to the pending request; true when the message was taken as one.
    bool HandleRequestReply(cTWNetMessage& message);
    // Caller holds mMutex.
    void SetRequestMethod(UWORD method);
    void AddToDownloadQueue(UBYTE deviceType, std::set<int> const& resourceIdsHeld);
    void AddToNetObjectNameAndParameterQueue(ULONG requestId, UWORD value,
                                             CustomController::tNameAndParameterEntries const& entries);
    void AddToNetObjectNameAndParameterUpdateQueue(std::string const& path, UWORD value,
                                                   CustomController::tNameAndParameterEntries const& entries);

private slots:
    void NameAndParamReplyReceivedSlot();
    void NameAndParamUpdateReceivedSlot();
    void VersionManagerCheckComplete();

private:
    enum class eSignal {
        NONE,
        DOWNLOAD_FAILED,
        DOWNLOAD_SUCCESSFUL,
        AUTHENTICATED,
        AUTHENTICATION_FAILED,
        UPLOAD_SUCCESSFUL,
        UPLOAD_FAILED,
    };
    void Emit(eSignal which);
    // Sends a message of method with data to the server found (no lock held); false (logged,
    // nothing sent) without a server or with more data than a message holds.
    bool SendToManager(UWORD method, QByteArray const& data = QByteArray()) const;
    void SendGetRunnerConfigRequest(UBYTE deviceType, std::set<int> const& resourceIdsHeld);
    // The login's second step: the answer with the salt is in hand; caller holds mMutex.
    // Returns the 263 request's data (empty when the salt is unusable).
    QByteArray AuthenticatePart2(cTWNetMessage const& saltReply);
    bool HandleDownloadPart(cTWNetMessage const& message, eSignal& signal, float& progress);
    void HandleLoginTokenReply(cTWNetMessage const& message);
    void HandleUploadStatus(cTWNetMessage const& message);
    void HandleUploadProgress(cTWNetMessage const& message);
    void HandleNameAndParameterReply(cTWNetMessage const& message);
    void HandleNameAndParameterChange(cTWNetMessage const& message);
    // Reads count (name, parameter) pairs from offset; false when they do not fit the message.
    static bool ReadEntries(cTWNetMessage const& message, int offset, int count,
                            CustomController::tNameAndParameterEntries& entries);
    void PrefixWithManagerHost(CustomController::tNameAndParameterEntries& entries) const;

    mutable QMutex mMutex;
    UWORD mManagerConnectionId = INVALID_CONNECTION_ID;
    UWORD mManagerHandle = INVALID_HANDLE;
    UWORD mRequestMethod = 0;
    int mFailureReasonCode = FAILURE_NONE;
    bool mUploadInProgress = false;
    QList<sNameAndParameterReply> mReplyQueue;
    QList<sNameAndParameterUpdate> mUpdateQueue;
    QByteArray mUser;
    QByteArray mPassword;
    std::string mTokenUnitRequested;
    QList<sRunnerDownloadRequest> mRunnerDownloadQueue;
    bool mRunnerDownloadInProgress = false;

    CustomController::cConfigManagerVersionClient* mVersionClient;
    ULONG mOwnVersion;

    // Owner's thread only.
    std::unordered_multimap<std::string, CustomController::cTWNetWidgetClientInterface*> mUpdateListeners;
    std::unordered_map<ULONG, CustomController::cTWNetWidgetClientInterface*> mPendingNameRequests;
    ULONG mNextRequestId = 0;
};

Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(CustomController::eReplyFailureCodes)
