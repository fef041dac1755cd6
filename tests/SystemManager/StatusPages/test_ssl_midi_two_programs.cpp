// Secure MIDI across two programs: the unit runs in the offline_unit helper, this program's
// system manager connects to it on 127.0.0.1 and its secure MIDI backend uploads credentials
// made here with openssl and chooses VEV. Once the unit has started again it reports the
// level and the credentials as active, and its TLS listener on 127.0.0.1:51327 answers a
// handshake from this program; before, nothing listened there.
#include "AppCoreFixture.h"
#include "HelperProcess.h"

#include "SystemManager/StatusPages/SSLMIDIBackend.h"
#include "SystemManager/SystemManager.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>

#include <gtest/gtest.h>
#include <memory>

namespace test_ssl_midi_two_programs {

namespace
{

constexpr quint16 TLS_PORT = 51327;

bool OpenSSL(QString const& dir, QStringList const& arguments)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("openssl", arguments);
    bool const ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0;
    EXPECT_TRUE(ok) << "openssl " << arguments.join(' ').toStdString() << ":\n" << process.readAll().toStdString();
    return ok;
}

class SSLMIDITwoPrograms : public cAppCoreFixture
{
protected:
    bool WithDiscovery() const override { return false; }
    void TearDown() override
    {
        cAppCoreFixture::TearDown();
        mUnit.reset();
    }
    void StartUnit()
    {
        mUnit = std::make_unique<cHelperProcess>("offline_unit", QStringList{"3"});
        ASSERT_FALSE(mUnit->WaitForLine("^READY", 60000).isEmpty());
    }
    bool Connect()
    {
        SM().connectToUnit("127.0.0.1", "Admin", "");
        return WaitFor([this] { return SM().connectedToUnit() && !SM().isBusy() && SM().vevMIDIBackend(); }, 120000);
    }
    bool Disconnect()
    {
        SM().disconnectFromUnit();
        return WaitFor([this] { return SM().ConnectionState() == cSystemManager::NOT_CONNECTED; }, 30000);
    }
    // Whether a TLS handshake on the unit's secure MIDI port completes.
    static bool Handshake()
    {
        QSslSocket socket;
        socket.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket.connectToHostEncrypted("127.0.0.1", TLS_PORT);
        return socket.waitForEncrypted(30000);
    }
    static bool Listening()
    {
        QTcpSocket socket;
        socket.connectToHost("127.0.0.1", TLS_PORT);
        return socket.waitForConnected(10000);
    }
    std::unique_ptr<cHelperProcess> mUnit;
};

TEST_F(SSLMIDITwoPrograms, UploadedCredentialsAndVEVStartTheTLSListenerAfterARestart)
{
    QString const dir = QDir(QDir::homePath()).filePath("credentials");
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(OpenSSL(dir, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out",
                              "server.pem", "-subj", "/CN=127.0.0.1", "-days", "2"}));

    ASSERT_NO_FATAL_FAILURE(StartUnit());
    ASSERT_TRUE(Connect());
    cSSLMIDIBackend* backend = SM().vevMIDIBackend();
    EXPECT_FALSE(backend->hasActiveCredentials());
    EXPECT_FALSE(backend->hasPendingCredentials());
    EXPECT_FALSE(Listening());

    QSignalSpy result(backend, &cSSLMIDIBackend::uploadResultSignal);
    backend->uploadCertificate(QUrl::fromLocalFile(dir + "/server.pem"), QUrl::fromLocalFile(dir + "/server.key"));
    ASSERT_TRUE(WaitFor([&result] { return result.count() > 0; }, 60000));
    EXPECT_EQ(result.first().first().toString(), "Upload successful");
    ASSERT_TRUE(WaitFor([backend] { return backend->hasPendingCredentials(); }, 10000));
    backend->setSecurityLevel(1);
    EXPECT_EQ(backend->activeSecurityLevel(), 0);

    // Started again with what it stored.
    ASSERT_TRUE(Disconnect());
    ASSERT_TRUE(mUnit->Quit());
    mUnit.reset();
    ASSERT_NO_FATAL_FAILURE(StartUnit());
    ASSERT_TRUE(Connect());
    backend = SM().vevMIDIBackend();
    EXPECT_TRUE(WaitFor([backend] { return backend->activeSecurityLevel() == 1; }, 10000));
    EXPECT_EQ(backend->securityLevel(), 1);
    EXPECT_TRUE(backend->hasActiveCredentials());
    EXPECT_TRUE(Handshake());
}

} // namespace

} // namespace test_ssl_midi_two_programs
