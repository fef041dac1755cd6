#pragma once
// "Custom Controller Config Manager": the unit's custom-controller configuration server. It keeps
// the configuration file, takes a new one uploaded in parts by an editor and commits it by
// renaming over the old file, hands the whole file or a runner's filtered copy out through its
// reply worker, logs clients in with salted hashes (or tokens deposited by another unit), tells
// runners and editors of a new file or of a scene change, and resolves request paths through the
// unit's subclass. It runs on the message-poll thread; the subclass supplies users, scene names
// and the path mapping.
#include "CustomController/Global/ConfigProtocol.h"
#include "TWNet/Core/NetObject.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>

class QMutex;

namespace CustomController {

class cConfigManagerVersion;
class cReplyWorkerThread;
class cSecondaryUnitAuthenticator;
class cUserListServer;

// One subscription to the resolution of a request path.
struct sParamChangeInformItem
{
    UWORD mConnectionId = 0xFFFF;
    UWORD mHandle = 0xFFFF;
    std::string mRequestPath;

    bool operator<(sParamChangeInformItem const& other) const
    {
        if (mConnectionId != other.mConnectionId)
            return mConnectionId < other.mConnectionId;
        if (mHandle != other.mHandle)
            return mHandle < other.mHandle;
        return mRequestPath < other.mRequestPath;
    }
};

class cConfigManager : public cNetObject
{
public:
    static constexpr UWORD NUMBER_OF_PARAMETERS = 3;
    static constexpr UWORD PARAM_LAST_SCENE_RECALLED = PARAMETER_BASE + 0;
    static constexpr UWORD PARAM_SCENE_HEADER_CHANGED = PARAMETER_BASE + 1;
    static constexpr UWORD PARAM_CONFIG_FILE_EXISTS = PARAMETER_BASE + 2;
    static constexpr UWORD NO_SCENE = 0xFFFF;
    static constexpr UWORD NO_CONNECTION = 0xFFFF;
    // The unit's administrator, "Admin"; a token logs its presenter in as this profile.
    static constexpr UWORD ADMIN_PROFILE = 0;
    // A scene change reaches the runners once this many further ticks pass without another.
    static constexpr UBYTE SCENE_CHANGE_QUIET_TICKS = 50;
    // Refused salted logins a peer address may make before it has to wait; the wait then
    // doubles with each further refusal up to the cap (in action ticks of 20 ms). The count is
    // kept by address, across connections, until a login succeeds or MAX_LOGIN_DELAY_TICKS
    // pass without a refusal and without a wait running: a password is a 32-bit code, and a
    // guesser that reconnects must not start afresh.
    static constexpr int FREE_LOGIN_REFUSALS = 3;
    static constexpr ULONG FIRST_LOGIN_DELAY_TICKS = 50;
    static constexpr ULONG MAX_LOGIN_DELAY_TICKS = 3000;
    // Addresses whose refusals are kept at once; beyond it the one refused longest ago goes.
    static constexpr size_t MAX_LOGIN_REFUSAL_ADDRESSES = 1024;
    // The first wait of the back-off from now on, in this program (tests lengthen it so that a
    // loaded machine cannot outlast it); at least 1 tick.
    static void SetFirstLoginDelayTicks(ULONG ticks);
    // Peer addresses with refusals kept.
    size_t LoginRefusalAddressCount() const { return mLoginRefusals.size(); }

    using ObjectList = std::list<std::pair<std::string, UWORD>>;
    using ClientKey = std::pair<UWORD, UWORD>;  // (connection id, handle)

    cConfigManager(UWORD initialSceneNumber, QString const& configFilePath, QMutex* configFileMutex);
    ~cConfigManager() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void ConnectionTerminated(UWORD connectionId, bool lostComms) override;
    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override;

    // Called after a new file was committed. Returns false when the file is refused; sets delayed
    // when the outcome follows later through SendDelayedFinalStatusMessage.
    virtual bool ParseNewConfig(bool& delayed);

    // Supplied by the unit.
    virtual bool GetNetObjectNameAndParameter(std::string const& requestPath, UWORD& mappingWord,
                                              ObjectList& objects) = 0;
    virtual std::string UserName(UWORD user) = 0;
    virtual std::string UserPassword(UWORD user) = 0;
    virtual bool UserHasPassword(UWORD user) = 0;
    virtual bool UserIsActive(UWORD user) = 0;
    virtual int NumberOfUserProfiles() const = 0;
    virtual std::string GetSceneName(UWORD scene) const = 0;

    void SendDelayedFinalStatusMessage(eStatusCodes status);
    void SendNameParamChangeMessage(sParamChangeInformItem const& item, UWORD mappingWord, ObjectList const& objects);
    void SendStatusMessage(eStatusCodes status, UWORD connectionId, UWORD handle);
    void SendUploadProgressMessage(cTWNetMessage const& part, UWORD partNumber, UWORD lastPart);
    void InformRunnersOfConfigUpdate();
    void InformSyncClientsOfConfigUpdate(UWORD uploaderConnectionId, UWORD uploaderHandle);

    bool CreateTempFile();
    bool CommitTempFile();
    QString ConfigFileTempFilename() const;
    bool HasConfigFile() const;
    void UpdatedConfigFile();
    void CheckForAllowUserLists();

    bool Authenticated(UWORD connectionId, UWORD handle) const;

    void AddToParameterChangeInformList(UWORD connectionId, UWORD handle, std::string const& path);
    void ForgetNameParam(cTWNetMessage const& message);
    void AddRunnerToInformList(UWORD connectionId, UWORD handle, UBYTE deviceType, std::string const& userName);
    void AddRunnerToInformList(cTWNetMessage const& message);
    void RemoveRunnerFromInformList(UWORD connectionId);
    void AddSyncClientToInformList(UWORD connectionId, UWORD handle);
    void RemoveSyncClientFromInformList(UWORD connectionId);
    void RemoveConnectionFromAuthenticationLookup(UWORD connectionId);
    void CleanUpAuthenticators();

    // Keccak-512 (Keccak's own padding, not FIPS SHA3-512) and the salted form over it.
    static QByteArray Hash(QByteArray const& bytes);
    static QByteArray SaltHash(QByteArray const& hash, QByteArray const& salt);
    // Equal length and bytes, in a time that does not depend on where they differ.
    static bool HashesEqual(QByteArray const& a, QByteArray const& b);
    // The stored administrator password hash (base64 text) of another unit in the configuration file.
    bool GetAdminPassword(std::string const& unitNameOrIpAddress, std::string& password);

    bool AllowUserList() const { return mAllowUserList; }
    QString const& ConfigFilePath() const { return mConfigFilePath; }
    bool UploadRunning() const { return mUploadConnectionId != NO_CONNECTION; }

protected:
    void ReplyToGetRunnerConfig(cTWNetMessage const& message);
    void ReplyToGetFullConfig(cTWNetMessage const& message);
    void StoreConfig(cTWNetMessage const& message);
    void ReplyToRequestNameParam(cTWNetMessage const& message);
    void Authenticate(cTWNetMessage const& message);
    void AuthenticatePart2(cTWNetMessage const& message);
    void GetRunnerLoginToken(cTWNetMessage const& message);
    void SetRunnerLoginToken(cTWNetMessage const& message);
    void AuthenticateByToken(cTWNetMessage const& message);
    void LastSceneRecalledChanged(cTWNetMessage const& message);
    void SceneHeaderChanged(cTWNetMessage const& message);

    // The server's outgoing message, addressed and sized; the caller fills the data.
    cTWNetMessage& Outgoing(UWORD connectionId, UWORD handle, UWORD method, int length);
    // Generic reply (method 2 or 3, no data) to the request's sender.
    void SendReply(cTWNetMessage const& request, UWORD method);
    void HandOnSceneChange(std::string const& name);
    // Ends the running upload: closes the temp file and removes it from disk.
    void AbandonUpload();
    // The peer a connection's refusals are counted for: its address text; the local
    // connection (and a connection without a known address) by a name of its own.
    static std::string LoginPeer(UWORD connectionId);
    // Whether the peer must still wait before its next salted login is checked.
    bool LoginBackedOff(std::string const& peer) const;
    void NoteLoginRefused(std::string const& peer);
    // Forgets the refusals whose back-off span has passed.
    void ForgetOldLoginRefusals();

    UWORD mCurrentSceneNumber;
    QString mConfigFilePath;
    QMutex* mConfigFileMutex;
    cReplyWorkerThread* mReplyWorker = nullptr;
    QFile mTempFile;
    std::set<sParamChangeInformItem> mParamChangeInformList;
    std::list<sRunnerInformItem> mRunnerInformList;
    std::list<ClientKey> mSyncClientInformList;
    std::map<ClientKey, UWORD> mAuthenticatedClients;
    std::map<ClientKey, QByteArray> mPendingSalts;
    std::string mCurrentSceneName;
    UWORD mUploadConnectionId = NO_CONNECTION;
    UWORD mUploadHandle = NO_CONNECTION;
    // The part the running upload expects next and the last part number its part 0 announced.
    UWORD mUploadNextPart = 0;
    UWORD mUploadLastPart = 0;
    // Bytes of the running upload written to the temp file so far.
    qint64 mUploadBytes = 0;
    bool mSceneChangePending = false;
    UBYTE mSceneChangeTicks = 0;
    bool mAllowUserList = false;
    cUserListServer* mUserListServer = nullptr;
    cConfigManagerVersion* mManagerVersion = nullptr;
    std::list<cSecondaryUnitAuthenticator*> mSecondaryAuthenticators;

    // Refused salted logins per peer address: how many in a row, the tick before which the
    // next check is refused unseen, and the tick of the last refusal.
    struct sLoginRefusals
    {
        int mCount = 0;
        ULONG mBlockedUntilTick = 0;
        ULONG mLastRefusalTick = 0;
    };
    std::map<std::string, sLoginRefusals> mLoginRefusals;
    ULONG mTickCount = 0;

    cTWNetMessage mReply;

    // Login tokens
public:
    // A deposited token serves once and only for a while: long enough for a runner to present
    // it at once, short enough that a token that leaked is soon worthless.
    static constexpr int RUNNER_LOGIN_TOKEN_LIFETIME_MS = 60000;
    // Tokens kept per address (the oldest goes first) and in all.
    static constexpr size_t MAX_RUNNER_LOGIN_TOKENS_PER_ADDRESS = 8;
    static constexpr size_t MAX_RUNNER_LOGIN_TOKENS = 256;
    // Token requests carried out at once; each tests an address on a thread of its own.
    static constexpr size_t MAX_SECONDARY_AUTHENTICATORS = 8;
    // The lifetime of tokens deposited from now on, in this program (tests shorten it).
    static void SetRunnerLoginTokenLifetimeMs(int milliseconds);
    size_t RunnerLoginTokenCount() const { return mRunnerLoginTokens.size(); }
    size_t SecondaryAuthenticatorCount() const { return mSecondaryAuthenticators.size(); }

protected:
    struct sRunnerLoginToken
    {
        QByteArray mToken;
        qint64 mExpiresAtMs = 0;   // on the monotonic clock of RunnerLoginTokenClockMs
        quint64 mSerial = 0;       // deposit order across addresses, for the overall cap
    };
    static qint64 RunnerLoginTokenClockMs();
    // Tokens deposited by other units, by the runner's address text; several per address, in
    // deposit order.
    std::multimap<std::string, sRunnerLoginToken> mRunnerLoginTokens;
    quint64 mNextRunnerLoginTokenSerial = 0;
    // Called on every action tick (token expiry) and from the destructor (authenticators).
    void TokenStoreTick();
    void DeleteAllAuthenticators();
    void PurgeExpiredRunnerLoginTokens();
    void StoreRunnerLoginToken(std::string const& address, QByteArray const& token);
    // Method 3 to a 264 request: the code and the unit name as asked for.
    void SendRunnerLoginTokenFailure(cTWNetMessage const& request, eReplyFailureCodes code, std::string const& unit);
    // End of login tokens
};

} // namespace CustomController
