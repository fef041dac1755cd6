// The unit's MIDI server across two programs: an offline unit in the offline_unit helper, and
// MIDI clients here on 127.0.0.1, raw on 51325 or over TLS on 51327 with a login. The TLS
// credentials are made here at run time (a CA of the case's own and a server certificate it
// signs) and lie where the unit keeps its uploaded ones; the security level is set through
// "Box Identification" and takes effect when the unit starts again.
#include "OfflineUnitPeer.h"

#include "Common/FileLocations.h"
#include "TWNet/QT/TWNetFileSender.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <vector>

namespace test_tcp_midi_server_two_programs {

namespace {

constexpr quint16 TCP_PORT = 51325;
constexpr quint16 TLS_PORT = 51327;
constexpr int MAX_CLIENTS = 20;
constexpr int LOGIN_TICKS = 4500;   // 90 s of 20 ms ticks

QByteArray Hex(char const* text) { return QByteArray::fromHex(text); }

// Runs openssl with the arguments in dir; the case fails on an error.
bool OpenSSL(QString const& dir, QStringList const& arguments)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("openssl", arguments);
    bool const ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0;
    EXPECT_TRUE(ok) << "openssl " << arguments.join(' ').toStdString() << ":\n"
                    << process.readAll().toStdString();
    return ok;
}

class MIDIServerTwoPrograms : public cOfflineUnitPeerFixture
{
protected:
    // Each case sets up with the unit type it runs (SetUpUnit).
    void SetUp() override {}
    void TearDown() override
    {
        mClients.clear();
        cOfflineUnitPeerFixture::TearDown();
    }

    // The security level stored through "Box Identification"; the unit restarts with it.
    void RestartWithSecurityLevel(UBYTE level)
    {
        UWORD connection = 0, handle = 0;
        ASSERT_TRUE(Find("Box Identification", connection, handle));
        Tell(connection, handle, 0x1002, QByteArray(1, char(level)));
        StopUnit();
        StartUnit();
    }

    // A CA and a certificate for 127.0.0.1 that it signs, with its key, where the unit reads
    // its uploaded ones; the CA's certificate stays in the case's folder for the clients.
    void MakeCredentials()
    {
        mCredentials = QDir(QDir::homePath()).filePath("credentials");
        ASSERT_TRUE(QDir().mkpath(mCredentials));
        QFile ext(mCredentials + "/ext.cnf");
        ASSERT_TRUE(ext.open(QIODevice::WriteOnly));
        ext.write("subjectAltName=IP:127.0.0.1\n");
        ext.close();
        ASSERT_TRUE(OpenSSL(mCredentials, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key",
                                           "-out", "ca.pem", "-subj", "/CN=Test MIDI CA", "-days", "2"}));
        ASSERT_TRUE(OpenSSL(mCredentials, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out",
                                           "server.csr", "-subj", "/CN=127.0.0.1"}));
        ASSERT_TRUE(OpenSSL(mCredentials, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                                           "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile",
                                           "ext.cnf"}));
    }
    // Uploads them as the application does (certificate, then key) to "Box Identification";
    // the key is then readable by the unit's user only.
    void UploadCredentials()
    {
        ASSERT_TRUE(Link("Box Identification", 0x1004, 0x1010, false));
        ASSERT_TRUE(Link("Box Identification", 0x1005, 0x1011, false));
        cTWNetFileSender* sender;
        {
            cSyscallMessagesPollLocker lock;
            sender = new cTWNetFileSender("MIDI Credentials Sender", "127.0.0.1/Box Identification", 0x1006);
            sender->SendFiles({mCredentials + "/server.pem", mCredentials + "/server.key"});
        }
        bool const answered = TickAtUnitPace(
            [this] {
                cSyscallMessagesPollLocker lock;
                return !mProbe->ReceivedWithMethod(0x1010).isEmpty() || !mProbe->ReceivedWithMethod(0x1011).isEmpty();
            },
            60000);
        {
            cSyscallMessagesPollLocker lock;
            delete sender;
            ASSERT_TRUE(answered);
            ASSERT_FALSE(mProbe->ReceivedWithMethod(0x1010).isEmpty())
                << mProbe->ReceivedWithMethod(0x1011).last().data.constData();
        }
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(cFileLocations::TLSKeyFilePath()).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        QFile key(cFileLocations::TLSKeyFilePath());
        QFile original(mCredentials + "/server.key");
        ASSERT_TRUE(key.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        EXPECT_EQ(key.readAll(), original.readAll());
    }

    // A client of this program, raw or TLS (trusting only the case's CA).
    QTcpSocket* Connect(bool tls)
    {
        if (tls) {
            auto* socket = new QSslSocket;
            QSslConfiguration configuration = socket->sslConfiguration();
            configuration.setCaCertificates(QSslCertificate::fromPath(mCredentials + "/ca.pem"));
            configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
            socket->setSslConfiguration(configuration);
            socket->connectToHostEncrypted("127.0.0.1", TLS_PORT);
            mClients.emplace_back(socket);
        } else {
            auto* socket = new QTcpSocket;
            socket->connectToHost("127.0.0.1", TCP_PORT);
            mClients.emplace_back(socket);
        }
        return mClients.back().get();
    }
    bool WaitFor(std::function<bool()> const& done, int ms = 20000) { return TickUntil(done, 100000000, ms); }
    // Until the unit has that many connection relays and their links are made.
    bool WaitForRelays(int relays)
    {
        bool const made = WaitFor([&] {
            mUnit->Command("relays");
            QString const line = mUnit->WaitForLine("^RELAYS \\d+$", 5000);
            return line.section(' ', 1).toInt() == relays;
        });
        mUnit->Command("linked");
        return made && !mUnit->WaitForLine("^LINKED$", 30000).isEmpty();
    }
    bool WaitConnected(QTcpSocket* socket, bool tls)
    {
        return WaitFor([&] {
            return tls ? static_cast<QSslSocket*>(socket)->isEncrypted() : socket->state() == QAbstractSocket::ConnectedState;
        });
    }
    bool WaitClosed(QTcpSocket* socket) { return WaitFor([&] { return socket->state() == QAbstractSocket::UnconnectedState; }); }
    bool WaitForBytes(QTcpSocket* socket, QByteArray& got, int count)
    {
        return WaitFor([&] {
            got += socket->readAll();
            return got.size() >= count;
        });
    }
    // A TLS client that logs in with the record; answers what it received once the server
    // has answered or closed it.
    QTcpSocket* LogIn(QByteArray const& record)
    {
        QTcpSocket* client = Connect(true);
        EXPECT_TRUE(WaitConnected(client, true));
        client->write(record);
        return client;
    }

    QString mCredentials;
    std::vector<std::unique_ptr<QTcpSocket>> mClients;
};

TEST_F(MIDIServerTwoPrograms, AClientsMIDIReachesTheMixerAndTheOtherClientsAndEveryoneHearsTheReport)
{
    SetUpUnit(nZRXUnitType::ZRX_64_BRINDLET);
    StartUnit();
    UWORD connection = 0, mixer = 0;
    ASSERT_TRUE(Find("Mixer", connection, mixer));   // the connection the links go over
    ASSERT_TRUE(Link("Mixer", 0x7000, 0x1000));   // input 1's level
    ASSERT_TRUE(Link("Mixer", 0x7085, 0x1001));   // input 6's mute
    QTcpSocket* a = Connect(false);
    QTcpSocket* b = Connect(false);
    QTcpSocket* c = Connect(false);
    for (QTcpSocket* client : {a, b, c})
        ASSERT_TRUE(WaitConnected(client, false));
    // A byte sent before the relays are linked to "MIDI Manager" would reach no one: wait
    // for the three relays, then for their links.
    ASSERT_TRUE(WaitForRelays(3));
    struct sCase {
        char const* what;
        QByteArray fromA;
        UWORD probeParameter;
        QByteArray mixerValue;
        QByteArray report;
    };
    std::vector<sCase> const cases = {
        {"input 1 to 0 dB by NRPN", Hex("B063 00B0 6217 B006 69"), 0x1000, Hex("8000"), Hex("B063 0062 1706 69")},
        {"input 6 muted by a note", Hex("9005 7F"), 0x1001, Hex("01"), Hex("9005 7F05 00")},
    };
    for (sCase const& k : cases) {
        {
            cSyscallMessagesPollLocker lock;
            mProbe->ClearReceived();
        }
        a->write(k.fromA);
        ASSERT_TRUE(WaitFor([&] {
            cSyscallMessagesPollLocker lock;
            auto const got = mProbe->ReceivedWithMethod(k.probeParameter);
            return !got.isEmpty() && got.last().data == k.mixerValue;
        })) << k.what;
        // B and C hear A's bytes as A sent them, then the unit's report; A only the report.
        QByteArray heardA, heardB, heardC;
        int const others = k.fromA.size() + k.report.size();
        ASSERT_TRUE(WaitForBytes(b, heardB, others)) << k.what;
        ASSERT_TRUE(WaitForBytes(c, heardC, others)) << k.what;
        ASSERT_TRUE(WaitForBytes(a, heardA, k.report.size())) << k.what;
        EXPECT_EQ(heardB.toHex(' '), (k.fromA + k.report).toHex(' ')) << k.what;
        EXPECT_EQ(heardC.toHex(' '), (k.fromA + k.report).toHex(' ')) << k.what;
        EXPECT_EQ(heardA.toHex(' '), k.report.toHex(' ')) << k.what;
    }
    // Nothing more came to A once B had it all: A's own bytes never come back.
    EXPECT_TRUE(a->readAll().isEmpty());
}

TEST_F(MIDIServerTwoPrograms, TwentyFirstRawClientIsClosedAtOnceAndTakesTheSlotOneLeaves)
{
    SetUpUnit(nZRXUnitType::ZRX_16_DUNMOLE);
    StartUnit();
    std::vector<QTcpSocket*> clients;
    for (int i = 0; i < MAX_CLIENTS; ++i) {
        clients.push_back(Connect(false));
        ASSERT_TRUE(WaitConnected(clients.back(), false)) << "client " << i + 1;
    }
    // Connected at the TCP level, the 21st is closed by the server without a byte.
    QTcpSocket* extra = Connect(false);
    ASSERT_TRUE(WaitClosed(extra));
    EXPECT_TRUE(extra->readAll().isEmpty());
    // Every one of the 20 still holds its connection.
    for (QTcpSocket* client : clients)
        EXPECT_EQ(client->state(), QAbstractSocket::ConnectedState);

    clients[7]->disconnectFromHost();
    ASSERT_TRUE(WaitClosed(clients[7]));
    QTcpSocket* next = Connect(false);
    ASSERT_TRUE(WaitConnected(next, false));
    // It stays: a closed one would go as fast as the 21st did. The one after it does not.
    QTcpSocket* another = Connect(false);
    ASSERT_TRUE(WaitClosed(another));
    EXPECT_EQ(next->state(), QAbstractSocket::ConnectedState);
}

TEST_F(MIDIServerTwoPrograms, TLSLoginsAnswerAuthOKOrCloseWithoutReply)
{
    SetUpUnit(nZRXUnitType::ZRX_16_DUNMOLE);
    MakeCredentials();
    StartUnit();
    UploadCredentials();
    RestartWithSecurityLevel(1);

    // With TLS on, the raw port is shut.
    QTcpSocket* raw = Connect(false);
    ASSERT_TRUE(WaitClosed(raw));
    EXPECT_EQ(raw->error(), QAbstractSocket::ConnectionRefusedError);

    struct sCase {
        char const* what;
        QByteArray record;
        bool accepted;
    };
    // A fresh unit: profile 0 ("Admin") active with a blank password, the others not active.
    std::vector<sCase> const cases = {
        {"profile 0, blank password", Hex("0000"), true},
        {"profile 0, one blank and no end byte", Hex("0020"), true},
        {"profile 0, wrong password", QByteArray("\x00secret\x00", 8), false},
        {"profile 1, not active", Hex("0100"), false},
        {"profile number 0x28", Hex("2800"), false},
        {"profile number alone", Hex("00"), false},
    };
    for (sCase const& c : cases) {
        QTcpSocket* client = LogIn(c.record);
        QByteArray got;
        if (c.accepted) {
            ASSERT_TRUE(WaitForBytes(client, got, 6)) << c.what;
            EXPECT_EQ(got, QByteArray("AuthOK")) << c.what;
        } else {
            ASSERT_TRUE(WaitClosed(client)) << c.what;
            EXPECT_TRUE(client->readAll().isEmpty()) << c.what;
        }
    }
    // The first login has had exactly its answer: a second one answered since is the barrier.
    QTcpSocket* barrier = LogIn(Hex("0000"));
    QByteArray got;
    ASSERT_TRUE(WaitForBytes(barrier, got, 6));
    EXPECT_EQ(mClients[1]->state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(mClients[1]->readAll().isEmpty());
}

TEST_F(MIDIServerTwoPrograms, TLSLoginCheckedByAClientOfItsOwn)
{
    SetUpUnit(nZRXUnitType::ZRX_16_DUNMOLE);
    MakeCredentials();
    StartUnit();
    UploadCredentials();
    RestartWithSecurityLevel(1);

    struct sCase {
        char const* what;
        QByteArray record;
        QByteArray answer;
    };
    std::vector<sCase> const cases = {
        {"blank password of profile 0", Hex("0000"), "AuthOK"},
        {"wrong password", QByteArray("\x00wrong\x00", 7), ""},
        {"first byte 0x28", Hex("2800"), ""},
    };
    for (sCase const& c : cases) {
        // The peer verified against the case's CA; the record from stdin; whatever the server
        // sends on stdout. The server's answer or its close ends the wait.
        QProcess client;
        client.start("openssl", {"s_client", "-connect", QString("127.0.0.1:%1").arg(TLS_PORT), "-CAfile",
                                 mCredentials + "/ca.pem", "-verify_return_error", "-quiet"});
        ASSERT_TRUE(client.waitForStarted(10000)) << c.what;
        client.write(c.record);
        QByteArray out;
        bool const done = WaitFor(
            [&] {
                out += client.readAllStandardOutput();
                return client.state() == QProcess::NotRunning || (!c.answer.isEmpty() && out.size() >= c.answer.size());
            },
            30000);
        EXPECT_TRUE(done) << c.what;
        EXPECT_EQ(out, c.answer) << c.what << "; stderr: " << client.readAllStandardError().toStdString();
        if (!c.answer.isEmpty())
            EXPECT_EQ(client.state(), QProcess::Running) << c.what << ": the login was closed";
        else
            EXPECT_EQ(client.exitStatus(), QProcess::NormalExit) << c.what;
        client.kill();
        client.waitForFinished(10000);
    }
}

TEST_F(MIDIServerTwoPrograms, TLSTwentyFirstLoginGetsNoSpaceAndSilenceIsDroppedAfterNinetySeconds)
{
    SetUpUnit(nZRXUnitType::ZRX_16_DUNMOLE);
    MakeCredentials();
    StartUnit();
    UploadCredentials();
    RestartWithSecurityLevel(1);

    for (int i = 0; i < MAX_CLIENTS; ++i) {
        QByteArray got;
        ASSERT_TRUE(WaitForBytes(LogIn(Hex("0000")), got, 6)) << "login " << i + 1;
        ASSERT_EQ(got, QByteArray("AuthOK"));
    }
    QTcpSocket* extra = LogIn(Hex("0000"));
    QByteArray got;
    ASSERT_TRUE(WaitForBytes(extra, got, 13));
    EXPECT_EQ(got, QByteArray("AuthOKNoSpace"));
    EXPECT_TRUE(WaitClosed(extra));

    // Two clients that say nothing: short of 90 s of ticks both may still log in ...
    QTcpSocket* early = Connect(true);
    QTcpSocket* silent = Connect(true);
    ASSERT_TRUE(WaitConnected(early, true));
    ASSERT_TRUE(WaitConnected(silent, true));
    mUnit->Command(QString("ticks %1").arg(LOGIN_TICKS - 500));
    ASSERT_FALSE(mUnit->WaitForLine("^TICKED \\d+$", 120000).isEmpty());
    early->write(Hex("0000"));
    got.clear();
    ASSERT_TRUE(WaitForBytes(early, got, 13));
    EXPECT_EQ(got, QByteArray("AuthOKNoSpace"));
    // ... and once the ticks reach 90 s the silent one is dropped, with no reply.
    EXPECT_EQ(silent->state(), QAbstractSocket::ConnectedState);
    mUnit->Command("ticks 500");
    ASSERT_FALSE(mUnit->WaitForLine("^TICKED \\d+$", 120000).isEmpty());
    EXPECT_TRUE(WaitClosed(silent));
    EXPECT_TRUE(silent->readAll().isEmpty());
}

TEST_F(MIDIServerTwoPrograms, NothingListensWithoutCredentialsOrWithExternalControlOff)
{
    SetUpUnit(nZRXUnitType::ZRX_16_DUNMOLE);
    StartUnit();
    struct sCase {
        char const* what;
        UBYTE level;
        bool keyOnly;
    };
    std::vector<sCase> const cases = {
        {"TLS without key or certificate", 1, false},
        {"TLS with a key but no certificate", 1, true},
        {"external control off", 2, false},
    };
    for (sCase const& c : cases) {
        QFile::remove(cFileLocations::TLSCertificateFilePath());
        if (c.keyOnly) {
            MakeCredentials();
            UploadCredentials();
            QFile::remove(cFileLocations::TLSCertificateFilePath());
        }
        RestartWithSecurityLevel(c.level);
        // The unit's READY follows its MIDI server's set-up, so a refusal is final.
        for (quint16 port : {TCP_PORT, TLS_PORT}) {
            QTcpSocket probe;
            probe.connectToHost("127.0.0.1", port);
            EXPECT_TRUE(WaitFor([&] { return probe.state() == QAbstractSocket::UnconnectedState; })) << c.what;
            EXPECT_EQ(probe.error(), QAbstractSocket::ConnectionRefusedError) << c.what << " port " << port;
        }
    }
}

} // namespace

} // namespace test_tcp_midi_server_two_programs
