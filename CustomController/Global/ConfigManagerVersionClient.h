#pragma once
// The asking side of "Custom Controller Manager Version": finds the version object on a host,
// asks for the manager version and the lowest client version the server accepts, keeps the
// answer and announces that the check is over. The configuration client and the secondary-unit
// authenticator each own one. A server without a version object, or one that answers badly,
// leaves version -1 (it predates the salted login) and the default minimum 1.3.0.
#include "TWNet/Core/SeekObject.h"

#include <QMutex>
#include <QObject>
#include <array>
#include <atomic>
#include <string>

namespace CustomController {

class cConfigManagerVersionClient : public QObject, public cSeekObject
{
    Q_OBJECT
public:
    // Owners name their version client with their own name and this.
    static constexpr char const* NAME_SUFFIX = "_ManagerVersionSeek";
    static constexpr std::array<UBYTE, 3> DEFAULT_MIN_CLIENT_VERSION{{1, 3, 0}};

    explicit cConfigManagerVersionClient(char const* name);
    ~cConfigManagerVersionClient() override;

    // Seeks "host/Custom Controller Manager Version" (the bare name for an empty host).
    // True, starting nothing, while a seek of the version object is still pending.
    bool StartSeek(std::string const& host);

    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;
    void EntrypointMessage(cTWNetMessage& message) override;

    void SetData(int managerVersion, std::array<UBYTE, 3> const& minimumClientVersion);
    // -1 while nothing is known or the server has no version object.
    int ManagerVersion() const;
    // The minimum packed as major in bits 0-7, minor in 8-15, patch in 16-23.
    ULONG ClientAppMinVersion() const;
    // ClientAppMinVersion in the comparable form major x 65536 + minor x 256 + patch.
    static ULONG MinimumVersionLong(ULONG packedMinimum);
    // Whether a client of ownVersion (comparable form) may go on against the stored minimum.
    bool ClientVersionAccepted(ULONG ownVersion) const;

    bool VersionCheckComplete() const { return mVersionCheckComplete.load(); }
    bool AwaitingReply() const { return mAwaitingReply.load(); }

    // Cleared by StartSeek, set once a result is stored; polled by owners on the message-poll
    // thread and read from others, hence atomic.
    std::atomic<bool> mVersionCheckComplete{false};

signals:
    void VersionCheckCompleteSignal();

private:
    void StoreDefaults();
    void Complete();

    std::atomic<bool> mAwaitingReply{false};
    cTWNetMessage mRequest;

    mutable QMutex mMutex;
    int mManagerVersion = -1;
    std::array<UBYTE, 3> mMinimumClientVersion = DEFAULT_MIN_CLIENT_VERSION;
};

} // namespace CustomController
