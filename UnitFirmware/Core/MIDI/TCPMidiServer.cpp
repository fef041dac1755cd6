/*
 * Accepts MIDI clients and hands each accepted socket to a connection object in a numbered slot. A
 * plain client gets its slot on arrival. A TLS client first stays a child socket of the server,
 * marked with its start round and start time, until its login record is accepted, refused or too
 * late. The start-round property is the shared state: while it is valid the socket counts as
 * pending and the deadline timer watches it. Slots of finished connections are freed when the next
 * client needs one.
 */
#include "UnitFirmware/Core/MIDI/TCPMidiServer.h"

#include "Common/Encryption.h"
#include "Common/FileLocations.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "UnitFirmware/Core/MIDI/SocketMIDISendReceiver.h"
#include "UnitFirmware/Core/MIDI/TCPMidiServerThread.h"
#include "UnitFirmware/Core/Services/UserProfileManager.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

#include <cstring>

namespace {

char const* const LOGIN_START_ROUND = "zrxLoginStartRound";
char const* const LOGIN_START_MS = "zrxLoginStartMs";

// Without a router the round stays 0, so a login's age in ticks stays 0 too and the wall clock
// alone ends it.
uint64_t Round() { return gRegistryRouter ? gRegistryRouter->GetRound() : 0; }

} // namespace

cTCPMidiServer::cTCPMidiServer(bool tls, cUserProfileManager* profiles, QHostAddress const& address,
                               cTCPMidiServerThread* thread, int loginWallClockMs)
    : mTLS(tls), mProfiles(profiles), mThread(thread), mLoginWallClockMs(loginWallClockMs)
{
    // Runs before listening starts, since each TLS login takes its start time from this clock.
    mClock.start();
    if (!mTLS) {
        if (listen(address, TCP_PORT))
            TRACE_DIAG("MIDI Listening on TCP %d", int(TCP_PORT));
        else
            TRACE_ERR("MIDI server cannot listen on TCP %d: %s", int(TCP_PORT), errorString().toLatin1().constData());
        return;
    }
    if (!QSslSocket::supportsSsl())
        TRACE_NOTIF("MIDI Port set to use TLS security but library support not included");
    // Without both key and certificate the server never listens, and the deadline timer is not
    // needed.
    if (!SetupVEVConfiguration())
        return;
    if (listen(address, TLS_PORT))
        TRACE_DIAG("MIDI Listening via TLS on TCP %d", int(TLS_PORT));
    else
        TRACE_ERR("MIDI server cannot listen on TCP %d: %s", int(TLS_PORT), errorString().toLatin1().constData());
    // The logins' deadline counts the unit's action ticks, so that it follows the unit's time,
    // and the wall clock, so that it holds when the ticks do not run.
    connect(&mLoginDeadlines, &QTimer::timeout, this, &cTCPMidiServer::CheckLoginDeadlines);
    mLoginDeadlines.start(LOGIN_CHECK_MS);
}

cTCPMidiServer::~cTCPMidiServer()
{
    // Listening stops first, so no new client arrives while the sockets and slots are being
    // deleted.
    close();
    // Sockets still logging in, before this object is half gone: they report their closing.
    for (QSslSocket* socket : findChildren<QSslSocket*>(QString(), Qt::FindDirectChildrenOnly)) {
        disconnect(socket, nullptr, this, nullptr);
        delete socket;
    }
    for (cSocketMIDISendReceiver*& connection : mConnections) {
        delete connection;
        connection = nullptr;
    }
}

bool cTCPMidiServer::SetupVEVConfiguration()
{
    mVEVConfiguration = QSslConfiguration::defaultConfiguration();
    mVEVConfiguration.setPeerVerifyMode(QSslSocket::VerifyNone);
    // A missing key does not end the method early, so one start logs both files when both fail to
    // load.
    bool ok = true;
    // The key's text is never logged, nor kept beyond the configuration.
    QFile keyFile(cFileLocations::TLSKeyFilePath());
    QSslKey key;
    if (keyFile.open(QIODevice::ReadOnly))
        key = QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
    if (key.isNull()) {
        TRACE_NOTIF("Failed to Open TLS Key File");
        ok = false;
    } else {
        mVEVConfiguration.setPrivateKey(key);
    }
    QFile certificateFile(cFileLocations::TLSCertificateFilePath());
    QSslCertificate certificate;
    if (certificateFile.open(QIODevice::ReadOnly))
        certificate = QSslCertificate(certificateFile.readAll(), QSsl::Pem);
    if (certificate.isNull()) {
        TRACE_NOTIF("Failed to Open TLS Cert File");
        ok = false;
    } else {
        mVEVConfiguration.setLocalCertificate(certificate);
    }
    return ok;
}

int cTCPMidiServer::GetNextSpareConnection()
{
    // The loop variable is a reference to the slot, so clearing it empties the array entry itself.
    // Deleting a connection also deletes its socket and gives up its relay.
    for (cSocketMIDISendReceiver*& connection : mConnections) {
        if (connection && connection->GetFinished()) {
            delete connection;
            connection = nullptr;
        }
    }
    for (int i = 0; i < MAX_CONNECTIONS; ++i)
        if (!mConnections[i])
            return i;
    // One past the last slot means full; callers must compare with it before they index the array.
    return MAX_CONNECTIONS;
}

void cTCPMidiServer::incomingConnection(qintptr socketDescriptor)
{
    if (mTLS)
        IncomingTLSConnection(socketDescriptor);
    else
        IncomingPlainConnection(socketDescriptor);
}

void cTCPMidiServer::AdoptConnection(int slot, QTcpSocket* socket)
{
    // Read before the hand-over, because from the next line on the socket belongs to the
    // connection object, which makes it its child and deletes it.
    QString const peer = socket->peerAddress().toString();
    mConnections[slot] = new cSocketMIDISendReceiver(UBYTE(slot), socket, mThread);
    TRACE_DIAG("%s", (QStringLiteral("Connection made from ") + peer + QStringLiteral(" (Ext-Control)")).toLatin1().constData());
}

void cTCPMidiServer::IncomingPlainConnection(qintptr socketDescriptor)
{
    // Made without a parent: until it is adopted, each early return has to delete it here.
    auto* socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        TRACE_ERR("Failed set socket descriptor");
        delete socket;
        return;
    }
    int const slot = GetNextSpareConnection();
    if (slot == MAX_CONNECTIONS) {
        TRACE_NOTIF("No available TCP-MIDI connections");
        socket->abort();
        delete socket;
        return;
    }
    AdoptConnection(slot, socket);
}

int cTCPMidiServer::PendingLogins() const
{
    int n = 0;
    // Sockets already dropped but awaiting deletion are still children; their cleared property
    // keeps them out of the count.
    for (QSslSocket* socket : findChildren<QSslSocket*>(QString(), Qt::FindDirectChildrenOnly))
        n += socket->property(LOGIN_START_ROUND).isValid() ? 1 : 0;
    return n;
}

void cTCPMidiServer::IncomingTLSConnection(qintptr socketDescriptor)
{
    if (PendingLogins() >= MAX_PENDING_LOGINS) {
        // Logs the first refusal of a run and merely counts the rest, so a flood of clients does
        // not flood the log. The total is logged once a client is taken again.
        if (mRefusedLogins++ == 0)
            TRACE_NOTIF("TCP/MIDI: %d connections already logging in; new ones are closed", MAX_PENDING_LOGINS);
        // The descriptor is already open, so a temporary socket takes it over in order to close
        // it.
        QTcpSocket refused;
        if (refused.setSocketDescriptor(socketDescriptor))
            refused.abort();
        return;
    }
    if (mRefusedLogins > 0) {
        TRACE_NOTIF("TCP/MIDI: connections taken again, %d closed while %d were logging in", mRefusedLogins,
                    MAX_PENDING_LOGINS);
        mRefusedLogins = 0;
    }
    // Being a child of the server is what lets the pending count, the deadline check and the
    // destructor find this socket.
    auto* socket = new QSslSocket(this);
    socket->setProperty(LOGIN_START_ROUND, QVariant::fromValue<qulonglong>(Round()));
    socket->setProperty(LOGIN_START_MS, QVariant::fromValue<qlonglong>(mClock.elapsed()));
    socket->setObjectName(QStringLiteral("Socket_%1").arg(socketDescriptor));
    connect(socket, &QSslSocket::readyRead, this, &cTCPMidiServer::VEVHandShake);
    connect(socket, &QSslSocket::disconnected, this, &cTCPMidiServer::VevSocketDisconnected);
    // The handshake runs in the event loop: a client that stalls it holds up no other.
    // Errors end it through the socket's own disconnection; the deadline covers the rest.
    connect(socket, QOverload<QList<QSslError> const&>::of(&QSslSocket::sslErrors), socket, [](QList<QSslError> const&) {});
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        TRACE_ERR("Failed set socket descriptor");
        socket->close();
        socket->deleteLater();
        return;
    }
    socket->setSslConfiguration(mVEVConfiguration);
    socket->startServerEncryption();
}

void cTCPMidiServer::DropLogin(QSslSocket* socket)
{
    // No longer counted, nor dropped again, while its deletion waits.
    socket->setProperty(LOGIN_START_ROUND, QVariant());
    // Must come before the abort, which makes a connected socket report its disconnection and
    // would call this method again through the slot.
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    // The caller may be handling a signal of this very socket, so deletion waits for the event
    // loop.
    socket->deleteLater();
}

void cTCPMidiServer::CheckLoginDeadlines()
{
    uint64_t const now = Round();
    qint64 const nowMs = mClock.elapsed();
    for (QSslSocket* socket : findChildren<QSslSocket*>(QString(), Qt::FindDirectChildrenOnly)) {
        QVariant const start = socket->property(LOGIN_START_ROUND);
        if (!start.isValid())
            continue;
        // Whichever bound is reached first ends the login. One begun at round 1000 is dropped at
        // round 5500, or earlier if the wall clock gets there.
        if (now - start.toULongLong() >= LOGIN_TICKS ||
            nowMs - socket->property(LOGIN_START_MS).toLongLong() >= mLoginWallClockMs) {
            TRACE_DIAG("TCP/MIDI login not made in time; connection dropped");
            DropLogin(socket);
        }
    }
}

cTCPMidiServer::eLoginResult cTCPMidiServer::CheckLogin(QByteArray const& record,
                                                        std::function<cUserProfile(int)> const& profile)
{
    // The shortest record that passes has two bytes. With 5 and 0 it names profile 5 with a blank
    // password.
    if (record.size() < 2 || UBYTE(record[0]) > HIGHEST_PROFILE)
        return LOGIN_MALFORMED;
    int const id = UBYTE(record[0]);
    UBYTE password[PASSWORD_LENGTH];
    // Short passwords are padded with spaces to the full 16 before being encoded. The bytes 5, a,
    // b, c give profile 5 and abc followed by 13 spaces.
    std::memset(password, ' ', sizeof password);
    for (int i = 1; i < record.size() && i <= PASSWORD_LENGTH && record[i] != '\0'; ++i)
        password[i - 1] = UBYTE(record[i]);
    cUserProfile const user = profile(id);
    return user.IsActive() && user.GetPasswordCode() == cEncryption::EncryptPassword(password) ? LOGIN_ACCEPTED
                                                                                                  : LOGIN_REFUSED;
}

void cTCPMidiServer::VEVHandShake()
{
    auto* socket = qobject_cast<QSslSocket*>(sender());
    if (!socket)
        return;
    QByteArray const record = socket->readAll();
    // An empty read is no failed attempt; the socket stays pending and its deadline goes on
    // running.
    if (record.isEmpty())
        return;
    cUserProfileManager* const profiles = mProfiles;
    eLoginResult const result = CheckLogin(record, [profiles](int id) {
        return profiles ? profiles->GetUserProfile(id) : cUserProfile();
    });
    if (result == LOGIN_MALFORMED) {
        TRACE_DIAG("TCP/MIDI Malformed Authentication Attempt");
        DropLogin(socket);
        return;
    }
    if (result == LOGIN_REFUSED) {
        TRACE_DIAG("TCP/MIDI Authentication Failed");
        DropLogin(socket);
        return;
    }
    // Sent before a slot is looked for, so a client with a good password that finds the server
    // full receives AuthOK and then NoSpace.
    socket->write("AuthOK", 6);
    socket->flush();
    // From here on incoming bytes are no longer login records; left connected, this slot would
    // read the client's MIDI data as another login.
    disconnect(socket, nullptr, this, nullptr);
    int const slot = GetNextSpareConnection();
    if (slot == MAX_CONNECTIONS) {
        TRACE_DIAG("No space for new TCP/MIDI Connection");
        socket->write("NoSpace", 7);
        socket->flush();
        // Closes after the waiting answer has been written, unlike an abort, which would discard
        // it.
        socket->disconnectFromHost();
        // Counted with the logins, and dropped at their deadline, until it has gone: a client
        // that never reads its answer would hold it open.
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        return;
    }
    // Ends the pending state before the hand-over; otherwise the deadline check could drop a
    // working connection. Without a parent the socket is also out of reach of the server's child
    // searches.
    socket->setProperty(LOGIN_START_ROUND, QVariant());
    socket->setParent(nullptr);
    AdoptConnection(slot, socket);
}

void cTCPMidiServer::VevSocketDisconnected()
{
    // Handles a client that leaves before its login is settled; adopted and dropped sockets have
    // been disconnected from this slot.
    if (auto* socket = qobject_cast<QSslSocket*>(sender()))
        DropLogin(socket);
}
