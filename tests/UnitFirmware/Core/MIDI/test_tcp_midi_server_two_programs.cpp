// The unit's MIDI server across two programs: an offline unit in the offline_unit helper, and
// MIDI clients here on 127.0.0.1, raw on 51325 or over TLS on 51327 with a login. The TLS
// credentials are made here at run time (a CA of the case's own and a server certificate it
// signs) and lie where the unit keeps its uploaded ones; the security level is set through
// "Box Identification" and takes effect when the unit starts again. Hostile and careless
// clients too: one that never reads, one that floods, a flood of logins, plain text and
// garbage on the TLS port; the unit's memory is read from its /proc status, its reports from
// the event log it writes in the home both programs share.
#include "OfflineUnitPeer.h"

#include "Common/FileLocations.h"
#include "TWNet/QT/TWNetFileSender.h"
#include "UnitFirmware/Core/MIDI/TCPMidiServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test_tcp_midi_server_two_programs {

namespace {

constexpr quint16 TCP_PORT = 51325;
constexpr quint16 TLS_PORT = 51327;
constexpr int MAX_CLIENTS = 20;
constexpr int LOGIN_TICKS = 4500;   // 90 s of 20 ms ticks

QByteArray Hex(char const* text) { return QByteArray::fromHex(text); }

// The resident memory of a process in KiB, from the VmRSS line of its /proc status.
qint64 ResidentKiB(qint64 pid)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray const& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The event logs written so far in the home this program shares with the unit.
QString EventLogs()
{
    QString all;
    for (QFileInfo const& info : QDir(cFileLocations::EventLogDirectory()).entryInfoList(QDir::Files)) {
        QFile file(info.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(file.readAll());
    }
    return all;
}

// A client that connects and never reads: a plain socket with a small receive buffer, so
// that what the unit has for it stays with the unit.
class cNonReadingClient
{
public:
    explicit cNonReadingClient(quint16 port)
    {
        mFd = ::socket(AF_INET, SOCK_STREAM, 0);
        int small = 4096;
        ::setsockopt(mFd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        mConnected = mFd >= 0 && ::connect(mFd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~cNonReadingClient()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    cNonReadingClient(cNonReadingClient const&) = delete;
    cNonReadingClient& operator=(cNonReadingClient const&) = delete;
    bool Connected() const { return mConnected; }
    // Reads what is waiting; true once the unit has closed the connection.
    bool ClosedByPeer()
    {
        char buffer[65536];
        for (;;) {
            ssize_t const n = ::recv(mFd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0)
                return true;
            if (n < 0)
                return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
        }
    }

private:
    int mFd = -1;
    bool mConnected = false;
};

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

    // Until the unit's event log holds text count times (its logger writes once a second).
    bool WaitForLog(QString const& text, int count = 1)
    {
        return WaitFor([&] { return EventLogs().count(text) >= count; }, 30000);
    }
    // A TLS unit with the case's credentials.
    void StartTLSUnit()
    {
        SetUpUnit(nZRXUnitType::ZRX_16_DUNMOLE);
        MakeCredentials();
        StartUnit();
        UploadCredentials();
        RestartWithSecurityLevel(1);
    }
    // Logs in as profile 0 until the unit answers "AuthOK" (a login closed meanwhile is tried
    // again, for the unit may not yet have seen a connection go); true when it has.
    bool LogInUntilAccepted(int timeoutMs = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            auto* client = static_cast<QSslSocket*>(Connect(true));
            WaitFor([&] { return client->isEncrypted() || client->state() == QAbstractSocket::UnconnectedState; });
            if (!client->isEncrypted())
                continue;
            client->write(Hex("0000"));
            QByteArray got;
            WaitFor([&] {
                got += client->readAll();
                return got.size() >= 6 || client->state() == QAbstractSocket::UnconnectedState;
            });
            if (got == "AuthOK")
                return true;
        }
        return false;
    }
    // The unit started as StartUnit starts it, with what it frees given back at once: the
    // address checker of a sanitized build would otherwise hold every freed block for a while,
    // and the unit's resident memory would tell nothing of what it keeps.
    void StartUnitForItsMemory()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QString options = environment.value("ASAN_OPTIONS");
        options += QString(options.isEmpty() ? "" : ":") + "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
        environment.insert("ASAN_OPTIONS", options);
        mUnit = std::make_unique<cHelperProcess>("offline_unit", QStringList{QString::number(int(mType))}, environment);
        ASSERT_FALSE(mUnit->WaitForLine("^READY \\d+$", 60000).isEmpty()) << mUnit->Lines().join('\n').toStdString();
    }
    int Relays()
    {
        mUnit->Command("relays");
        return mUnit->WaitForLine("^RELAYS \\d+$", 5000).section(' ', 1).toInt();
    }
    void Ticks(int n)
    {
        mUnit->Command(QString("ticks %1").arg(n));
        ASSERT_FALSE(mUnit->WaitForLine("^TICKED \\d+$", 120000).isEmpty());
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

TEST_F(MIDIServerTwoPrograms, AClientThatDoesNotReadIsDroppedAndTheUnitsMemoryStaysWhileTheOthersAreServed)
{
    SetUpUnit(nZRXUnitType::ZRX_16_DUNMOLE);
    StartUnitForItsMemory();
    cNonReadingClient stalled(TCP_PORT);
    ASSERT_TRUE(stalled.Connected());
    QTcpSocket* sender = Connect(false);
    QTcpSocket* listener = Connect(false);
    ASSERT_TRUE(WaitConnected(sender, false));
    ASSERT_TRUE(WaitConnected(listener, false));
    ASSERT_TRUE(WaitForRelays(3));
    qint64 const pid = mUnit->Process().processId();
    ASSERT_GT(ResidentKiB(pid), 0);

    // 10 MB of note-ons on channel 16, which the unit maps to nothing and passes on to the
    // other two clients: 256 KB at a time, each followed by the ticks in which the sender's
    // relay takes it (1,024 bytes a tick) and by the listener's hearing it, so that the unit
    // drops none of it. The unit's memory at the start is taken once the first 3 MB have gone
    // through it: by then its allocator holds the blocks that passing MIDI on takes.
    QByteArray chunk;
    while (chunk.size() + 3 <= 256 * 1024)
        chunk += Hex("9F3C40");
    qint64 const total = (10 * 1000 * 1000 / chunk.size() + 1) * qint64(chunk.size());
    qint64 const warm = 3 * 1000 * 1000;
    qint64 heard = 0, before = 0, peak = 0;
    auto listen = [&] { heard += listener->readAll().size(); };
    for (qint64 sent = 0; sent < total; sent += chunk.size()) {
        sender->write(chunk);
        ASSERT_TRUE(WaitFor([&] {
            listen();
            return sender->bytesToWrite() == 0;
        }));
        Ticks(chunk.size() / 1024 + 20);
        ASSERT_TRUE(WaitFor([&] {
            listen();
            return heard >= sent + chunk.size();
        }, 60000)) << heard << " of " << sent + chunk.size() << " bytes heard";
        qint64 const now = ResidentKiB(pid);
        if (sent < warm)
            before = peak = now;
        else
            peak = std::max(peak, now);
    }
    // The listener heard all of it and nothing more: the unit passed every note on, once ...
    Spin(200);
    listen();
    EXPECT_EQ(heard, total);
    // ... and kept none of it for the client that reads nothing, which it dropped.
    EXPECT_LT(peak - before, 4 * 1024) << "resident memory grew from " << before << " to " << peak << " KiB";
    EXPECT_TRUE(WaitForLog("MIDI client dropped, it does not read what the unit sends"));
    EXPECT_TRUE(WaitFor([&] { return stalled.ClosedByPeer(); }, 30000));

    // The others are served as before: a note mutes input 6, and both hear the report.
    QByteArray const report = Hex("9005 7F05 00");
    sender->write(Hex("9005 7F"));
    QByteArray heardBySender, heardByListener;
    ASSERT_TRUE(WaitForBytes(sender, heardBySender, report.size()));
    EXPECT_EQ(heardBySender.toHex(' '), report.toHex(' '));
    ASSERT_TRUE(WaitForBytes(listener, heardByListener, 3 + report.size()));
    EXPECT_EQ(heardByListener.toHex(' '), (Hex("9005 7F") + report).toHex(' '));
}

TEST_F(MIDIServerTwoPrograms, AFloodIsDroppedPastTheReceiveBufferAndLoggedOnceWhenItStartsAndOnceWithItsCount)
{
    SetUpUnit(nZRXUnitType::ZRX_16_DUNMOLE);
    StartUnit();
    QTcpSocket* flooder = Connect(false);
    QTcpSocket* listener = Connect(false);
    ASSERT_TRUE(WaitConnected(flooder, false));
    ASSERT_TRUE(WaitConnected(listener, false));
    ASSERT_TRUE(WaitForRelays(2));

    // 3 MB at once, far more than the relay takes in the ticks the unit runs meanwhile.
    constexpr int RECEIVE_BUFFER = 1 << 20;
    QByteArray flood;
    while (flood.size() + 3 <= 3 * 1000 * 1000)
        flood += Hex("9F3C40");
    flooder->write(flood);
    ASSERT_TRUE(WaitFor([&] {
        listener->readAll();
        return flooder->bytesToWrite() == 0;
    }, 60000));
    ASSERT_TRUE(WaitForLog("MIDI bytes dropped, the unit has not taken the earlier ones"));
    // The relay takes what the buffer kept; then a message that fits ends the dropping.
    Ticks(RECEIVE_BUFFER / 1024 + 100);
    flooder->write(Hex("9005 7F"));
    QByteArray const report = Hex("9005 7F05 00");
    QByteArray heard;
    ASSERT_TRUE(WaitFor([&] {
        heard += listener->readAll();
        return heard.endsWith(Hex("9005 7F") + report);
    }, 60000));
    ASSERT_TRUE(WaitForLog("MIDI bytes taken again"));
    QString const logs = EventLogs();
    EXPECT_EQ(logs.count("MIDI bytes dropped, the unit has not taken the earlier ones"), 1) << "one line, not one a read";
    QRegularExpressionMatch const ended = QRegularExpression("MIDI bytes taken again, (\\d+) dropped").match(logs);
    ASSERT_TRUE(ended.hasMatch());
    // What was dropped: the flood less the buffer, and less what the relay took in the ticks
    // the unit ran while the flood arrived.
    qint64 const dropped = ended.captured(1).toLongLong();
    EXPECT_LE(dropped, flood.size() - RECEIVE_BUFFER);
    EXPECT_GE(dropped, flood.size() - 2 * RECEIVE_BUFFER);
}

TEST_F(MIDIServerTwoPrograms, TLSConnectionsStillLoggingInAreCappedAtFortyAndTheNewestAreClosed)
{
    StartTLSUnit();
    constexpr int PENDING = 2 * MAX_CLIENTS;
    // Forty clients through the handshake that never log in: the unit holds each.
    std::vector<QTcpSocket*> waiting;
    for (int i = 0; i < PENDING; ++i) {
        waiting.push_back(Connect(true));
        ASSERT_TRUE(WaitConnected(waiting.back(), true)) << "client " << i + 1;
    }
    // The next ones, TLS or plain, are closed at once and never get an answer.
    QTcpSocket* extraTLS = Connect(true);
    ASSERT_TRUE(WaitClosed(extraTLS));
    EXPECT_FALSE(static_cast<QSslSocket*>(extraTLS)->isEncrypted());
    QTcpSocket* extraPlain = new QTcpSocket;
    mClients.emplace_back(extraPlain);
    extraPlain->connectToHost("127.0.0.1", TLS_PORT);
    ASSERT_TRUE(WaitClosed(extraPlain));
    EXPECT_TRUE(extraPlain->readAll().isEmpty());
    for (QTcpSocket* client : waiting)
        EXPECT_EQ(client->state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(WaitForLog(QString("%1 connections already logging in").arg(PENDING)));

    // One of the forty goes: a login takes its place, and is a MIDI connection.
    waiting[3]->disconnectFromHost();
    ASSERT_TRUE(WaitClosed(waiting[3]));
    ASSERT_TRUE(LogInUntilAccepted());
    ASSERT_TRUE(WaitForRelays(1));
    EXPECT_TRUE(WaitForLog("connections taken again"));
}

TEST_F(MIDIServerTwoPrograms, ALoginIsDroppedByTheWallClockWhenTheTicksStandStill)
{
    // A server on its own in this program: nothing ticks, as in a unit whose ticks stall.
    SetUpUnit(nZRXUnitType::ZRX_16_DUNMOLE);
    MakeCredentials();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(cFileLocations::TLSKeyFilePath()).absolutePath()));
    ASSERT_TRUE(QFile::copy(mCredentials + "/server.key", cFileLocations::TLSKeyFilePath()));
    ASSERT_TRUE(QFile::copy(mCredentials + "/server.pem", cFileLocations::TLSCertificateFilePath()));
    constexpr int WALL_CLOCK_MS = 3000;
    cTCPMidiServer server(true, nullptr, QHostAddress(QHostAddress::LocalHost), nullptr, WALL_CLOCK_MS);
    ASSERT_TRUE(server.isListening());
    uint64_t const round = gRegistryRouter->GetRound();
    QElapsedTimer timer;
    timer.start();
    QTcpSocket* silent = Connect(true);
    ASSERT_TRUE(WaitUntil([&] { return static_cast<QSslSocket*>(silent)->isEncrypted(); }, 30000, false));
    EXPECT_EQ(server.PendingLogins(), 1);
    ASSERT_TRUE(WaitUntil([&] { return silent->state() == QAbstractSocket::UnconnectedState; }, 60000, false));
    EXPECT_GE(timer.elapsed(), WALL_CLOCK_MS);
    EXPECT_TRUE(silent->readAll().isEmpty());
    EXPECT_EQ(gRegistryRouter->GetRound(), round) << "the ticks moved: the tick deadline may have dropped it";
    EXPECT_TRUE(WaitUntil([&] { return server.PendingLogins() == 0; }, 10000, false));
}

TEST_F(MIDIServerTwoPrograms, PlainTextOrGarbageOnTheTLSPortIsClosedWithoutARelayAndTheNextClientLogsIn)
{
    StartTLSUnit();
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    // Bytes that cannot begin a TLS record end the handshake at once; fewer than a record's
    // header, or a record that promises more than comes, leave it waiting for the rest, and
    // the login's deadline ends it.
    struct sCase {
        char const* what;
        QByteArray bytes;
        bool waitsForMore;
    };
    std::vector<sCase> const cases = {
        {"an HTTP request", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", false},
        {"noise", noise, false},
        {"a raw MIDI note", Hex("9005 7F"), true},
        {"a login record without TLS", Hex("0000"), true},
        {"a TLS record header that promises more than it brings", Hex("16 0301 4000") + noise.left(100), true},
    };
    for (sCase const& c : cases) {
        // A finished connection keeps its relay, paused, until the next one takes its slot.
        int const relays = Relays();
        QTcpSocket* client = new QTcpSocket;
        mClients.emplace_back(client);
        client->connectToHost("127.0.0.1", TLS_PORT);
        ASSERT_TRUE(WaitConnected(client, false)) << c.what;
        client->write(c.bytes);
        if (c.waitsForMore)
            Ticks(LOGIN_TICKS);
        // Closed by the unit; whatever came back is no answer of the login.
        EXPECT_TRUE(WaitClosed(client)) << c.what;
        EXPECT_FALSE(client->readAll().contains("AuthOK")) << c.what;
        EXPECT_EQ(Relays(), relays) << c.what;
        // The next TLS client logs in, with a relay of its own in the slot.
        ASSERT_TRUE(LogInUntilAccepted()) << c.what;
        ASSERT_TRUE(WaitForRelays(1)) << c.what;
        mClients.back()->disconnectFromHost();
        ASSERT_TRUE(WaitClosed(mClients.back().get())) << c.what;
    }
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
