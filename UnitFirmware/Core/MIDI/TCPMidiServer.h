#pragma once
// The unit's MIDI server: raw MIDI over TCP on 51325, or TLS on 51327 where a client logs in
// with a profile number and its password first. Up to 20 connections, each with a relay object
// on the message-poll thread; everything here runs on the server's own thread.

#include "Common/UserProfile.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>

#include <functional>

class cSocketMIDISendReceiver;
class cTCPMidiServerThread;
class cUserProfileManager;
class QSslSocket;

class cTCPMidiServer : public QTcpServer
{
    Q_OBJECT
public:
    static constexpr quint16 TCP_PORT = 51325;
    static constexpr quint16 TLS_PORT = 51327;
    static constexpr int MAX_CONNECTIONS = 20;
    // 90 s of 20 ms action ticks to log in, and at most 90 s by the wall clock: a unit whose
    // ticks stall or lag holds no login longer.
    static constexpr uint64_t LOGIN_TICKS = 4500;
    static constexpr int LOGIN_WALL_CLOCK_MS = 90000;
    // Connections still logging in (or being told "NoSpace"): beyond these the newest is
    // closed at once, so that a flood of them cannot use up the unit's descriptors.
    static constexpr int MAX_PENDING_LOGINS = 2 * MAX_CONNECTIONS;
    static constexpr int LOGIN_CHECK_MS = 100;
    static constexpr int HIGHEST_PROFILE = 31;
    static constexpr int PASSWORD_LENGTH = 16;

    enum eLoginResult { LOGIN_MALFORMED, LOGIN_REFUSED, LOGIN_ACCEPTED };

    // thread may be null (a server made on its own); it is asked whether the thread stops.
    // loginWallClockMs: the wall-clock bound of a login (shorter in a test of it).
    cTCPMidiServer(bool tls, cUserProfileManager* profiles, QHostAddress const& address, cTCPMidiServerThread* thread,
                   int loginWallClockMs = LOGIN_WALL_CLOCK_MS);
    ~cTCPMidiServer() override;

    // The first free slot, 0-19, or 20 when all are taken; finished connections go first.
    int GetNextSpareConnection();
    bool IsTLS() const { return mTLS; }
    // TLS connections not yet adopted as MIDI connections.
    int PendingLogins() const;

    // Reads a login record: a profile number 0-31 and the password up to its first 0 byte or
    // the record's end (a longer one counts with its first 16 characters). Malformed when the
    // record has no byte after the number or the number is above 31; accepted when the
    // profile is active and holds the password's code.
    static eLoginResult CheckLogin(QByteArray const& record, std::function<cUserProfile(int)> const& profile);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private slots:
    void VEVHandShake();
    void VevSocketDisconnected();
    void CheckLoginDeadlines();

private:
    bool SetupVEVConfiguration();
    void IncomingPlainConnection(qintptr socketDescriptor);
    void IncomingTLSConnection(qintptr socketDescriptor);
    void DropLogin(QSslSocket* socket);
    void AdoptConnection(int slot, QTcpSocket* socket);

    QSslConfiguration mVEVConfiguration;
    cSocketMIDISendReceiver* mConnections[MAX_CONNECTIONS] = {};
    bool const mTLS;
    cUserProfileManager* const mProfiles;
    cTCPMidiServerThread* const mThread;
    QTimer mLoginDeadlines;
    QElapsedTimer mClock;   // the logins' wall clock
    int const mLoginWallClockMs;
    int mRefusedLogins = 0;   // connections closed since the pending logins reached their cap
};
