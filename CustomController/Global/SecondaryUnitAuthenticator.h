#pragma once
// One login-token request of a runner, carried out on the unit that received it: reach the
// other unit's configuration server, check its protocol versions, log in there as "Admin"
// with the password hash from this unit's configuration file, deposit a fresh token for the
// runner's address and hand the same token (or why there is none) to the runner. The
// configuration server owns one per request and deletes it once it reports itself finished.
// Everything runs on the message-poll thread; the reachability test and the version check
// are polled on the action tick.
#include "CustomController/Global/ConfigProtocol.h"
#include "TWNet/Core/SeekObject.h"

#include <QByteArray>
#include <memory>
#include <string>

class cTestDottedIPAddress;

namespace CustomController {

class cConfigManagerVersionClient;

class cSecondaryUnitAuthenticator : public cSeekObject
{
public:
    static constexpr char const* NAME_BASE = "Custom Controller 2ndaryAuth";
    // A secondary that stops answering must not leave the runner waiting for ever: after this
    // many action ticks (60 s) the request fails.
    static constexpr int TIME_LIMIT_TICKS = 3000;
    // Seeks of the secondary's server made again when a connection this unit already had (an
    // earlier login's, being closed) ends under the login.
    static constexpr int MAX_SEEK_ATTEMPTS = 3;

    cSecondaryUnitAuthenticator(UWORD clientConnectionId, UWORD clientHandle, UWORD managerHandle,
                                std::string unitNameOrIpAddress, std::string unitIpAddress,
                                std::string const& storedPassword);
    ~cSecondaryUnitAuthenticator() override;

    void EntrypointMessage(cTWNetMessage& message) override;
    void ActionTick() override;
    void ConnectionTerminated(UWORD connectionId, bool lostComms) override;
    void FoundObject(char const* name, UWORD connectionId, UWORD handle) override;

    // Refuses at once (code 2, nothing sent anywhere) an address that is not the configured
    // unit's; otherwise starts the reachability test.
    void Start();
    bool IsFinished() const { return mFinished; }
    QByteArray const& LoginToken() const { return mLoginToken; }

    // Whether the dotted address is the unit's that the configuration names: the name itself
    // when that is a dotted address, else the address discovery reports for a unit of that
    // name. A runner must not be able to send this unit's login to an address of its choice.
    static bool IsConfiguredUnitAddress(std::string const& unitNameOrIpAddress, std::string const& unitIpAddress);

    // The address of a connection's peer as text (a dotted address for IPv4); empty for the
    // local connection or a connection without a known peer.
    static std::string PeerAddressText(UWORD connectionId);

    static std::string GetNextNetObjectName();
    std::string GetVersionClientNetObjectName() const;
    static constexpr ULONG ToVersionLong(UBYTE major, UBYTE minor, UBYTE patch)
    {
        return CustomController::ToVersionLong(major, minor, patch);
    }

private:
    void TcpPingFinished();
    // Seeks the secondary's server by RemoteHostName(), noting whether that reuses a
    // connection this unit already had.
    void StartServerSeek();
    // Starts again from the seek on the next tick, with a fresh version client.
    void SeekAgain();
    void VersionManagerCheckComplete();
    void AuthenticatePart2(cTWNetMessage const& reply);
    void SendLoginTokenToUnit();
    void SendLoginTokenToClient();
    void SendFailMessage(eReplyFailureCodes code);
    // Addresses and sizes mMessage; the caller fills the data. Messages to the runner come from
    // the server's handle, so that it sees its answer come from the server it asked.
    // False (logged, nothing addressed) when length is more than a message holds.
    bool Outgoing(UWORD connectionId, UWORD destination, UWORD source, UWORD method, int length);
    // The unit name as replies to the runner echo it: empty when longer than a unit name can be.
    std::string const& EchoedUnitName() const;
    void SendRequestToRemoteUnit(UWORD method);
    void SetRequestMethod(UWORD method);
    bool HandleRequestReply(cTWNetMessage& message);
    // The host the secondary is reached by: the name when this unit already has a connection
    // of that name, else the address.
    std::string const& RemoteHostName() const;

    UWORD mClientConnectionId;
    UWORD mClientHandle;
    UWORD mManagerHandle;
    std::string mUnitNameOrIpAddress;
    std::string mUnitIpAddress;
    QByteArray mHashedUserName;
    QByteArray mHashedPassword;
    std::unique_ptr<cTestDottedIPAddress> mTcpPing;
    bool mUsedExistingConnection = false;
    // The connection the seek went over when it existed already; one that is closing ends the
    // seek unanswered.
    UWORD mSeekConnectionId = INVALID_CONNECTION_ID;
    bool mSeekAgain = false;
    bool mTokenSent = false;
    int mSeekAttempts = 0;
    int mTicks = 0;
    UWORD mRemoteConnectionId = INVALID_CONNECTION_ID;
    UWORD mRemoteHandle = INVALID_HANDLE;
    std::unique_ptr<cConfigManagerVersionClient> mVersionClient;
    ULONG mClientAppVersion = ToVersionLong(1, 3, 0);
    UWORD mRequestMethod = 0;
    bool mVersionCheckInProgress = false;
    bool mFinished = false;
    QByteArray mLoginToken;
    cTWNetMessage mMessage;
};

} // namespace CustomController
