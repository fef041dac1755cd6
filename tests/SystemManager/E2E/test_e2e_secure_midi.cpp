// The external control security page of the real main window, connected over 127.0.0.1 to a
// unit running in the offline_unit helper (the page is for units on the network, not for the
// window's own offline unit). Without credentials the page offers no VEV and says why; a
// certificate over 10000 bytes is refused by the page; credentials made with openssl and
// uploaded from the page reach that unit, which then offers VEV; the key never shows in the
// application's log or the unit's output. Chosen on the page, VEV is what the unit uses once
// it has started again: its TLS listener on 127.0.0.1:51327 then answers a handshake from
// this process, where nothing listened before.
#include "E2EMainWindow.h"
#include "LogCapture.h"

#include "SystemManager/StatusPages/SSLMIDIBackend.h"

#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QTcpSocket>

#include <memory>

namespace test_e2e_secure_midi {

namespace {

constexpr quint16 TLS_PORT = 51327;

class E2ESecureMIDI : public cE2EMainWindow
{
protected:
    void TearDown() override
    {
        cE2EMainWindow::TearDown();
        mUnit.reset();
    }

    bool StartUnit()
    {
        mUnit = std::make_unique<cHelperProcess>(QStringLiteral("offline_unit"), QStringList{QStringLiteral("3")});
        return !WaitLine(*mUnit, QStringLiteral("^READY"), 60000).isEmpty();
    }
    bool Connect()
    {
        SM().connectToUnit(QStringLiteral("127.0.0.1"), QStringLiteral("Admin"), QString());
        return WaitFor([this] { return SM().connectedToUnit() && !SM().isBusy() && SM().vevMIDIBackend(); }, 120000);
    }
    bool Disconnect()
    {
        SM().disconnectFromUnit();
        return WaitFor([this] { return SM().ConnectionState() == cSystemManager::NOT_CONNECTED; }, 30000);
    }
    bool OpenPage()
    {
        return Click(QStringLiteral("tabConfigure")) && Click(QStringLiteral("configureTabExternalControl")) &&
               WaitShown(QStringLiteral("externalControlPage"));
    }

    // The texts of the level bar's choices, in order.
    QStringList Levels() const
    {
        QStringList out;
        QObject* bar = Find(QStringLiteral("securityLevelBar"));
        QVariant const model = bar ? bar->property("model") : QVariant();
        for (QVariant const& v : model.toList())
            out << v.toString();
        return out;
    }
    // Clicks the shown item under root that reads text.
    bool ClickText(QString const& root, QString const& text)
    {
        QQuickItem* item = nullptr;
        WaitFor([&] {
            item = qobject_cast<QQuickItem*>(
                FindIn(Find(root), [&](QObject* o) { return o->property("text").toString() == text; }));
            return item && Shown(item) && item->isEnabled();
        }, UI_WAIT_MS);
        return item && ClickItem(item);
    }
    // The page's message once it shows, closed with its OK.
    QString TakeMessage(int ms = 60000)
    {
        if (!WaitShown(QStringLiteral("midiMessageDialog"), ms))
            return QStringLiteral("<no message>");
        QObject* dialog = Find(QStringLiteral("midiMessageDialog"));
        QString const text = dialog->property("messageText").toString();
        EXPECT_TRUE(ClickText(QStringLiteral("midiMessageDialog"), QStringLiteral("OK")));
        EXPECT_TRUE(WaitGone(QStringLiteral("midiMessageDialog"), UI_WAIT_MS));
        return text;
    }
    // Opens the page's file dialog with the button and chooses the file in it.
    bool Choose(QString const& button, QString const& path)
    {
        return Click(button) && WaitFileDialog() && ChooseInFileDialog(path);
    }

    static bool OpenSSL(QString const& dir, QStringList const& arguments)
    {
        QProcess process;
        process.setWorkingDirectory(dir);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("openssl"), arguments);
        bool const ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                        process.exitCode() == 0;
        EXPECT_TRUE(ok) << process.readAll().toStdString();
        return ok;
    }
    static bool Listening()
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), TLS_PORT);
        return socket.waitForConnected(10000);
    }
    static bool Handshake()
    {
        QSslSocket socket;
        socket.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), TLS_PORT);
        return socket.waitForEncrypted(30000);
    }

    std::unique_ptr<cHelperProcess> mUnit;
};

} // namespace

TEST_F(E2ESecureMIDI, CredentialsUploadedOnThePageMakeTheUnitListenForTLSAfterARestart)
{
    QString const dir = QDir(TmpDir()).filePath(QStringLiteral("credentials"));
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(OpenSSL(dir, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out",
                              "server.pem", "-subj", "/CN=127.0.0.1", "-days", "2"}));
    {
        QFile large(dir + QStringLiteral("/large.pem"));
        ASSERT_TRUE(large.open(QIODevice::WriteOnly));
        large.write(QByteArray(10001, 'A'));
    }
    QFile keyFile(dir + QStringLiteral("/server.key"));
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    // A line from the middle of the key: nothing outside the files may hold it.
    QList<QByteArray> const keyLines = keyFile.readAll().split('\n');
    ASSERT_GT(keyLines.size(), 4);
    QString const keyLine = QString::fromLatin1(keyLines.at(keyLines.size() / 2));
    cLogCapture log;

    ASSERT_TRUE(StartUnit());
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(OpenPage());
    cSSLMIDIBackend* backend = SM().vevMIDIBackend();
    EXPECT_TRUE(ShowsText(QStringLiteral("externalControlPage"), QStringLiteral("External Control Security Configuration")));
    EXPECT_TRUE(WaitFor([this] { return Levels() == QStringList({"No Security", "Disable External Control"}); }))
        << Levels().join(',').toStdString();
    EXPECT_TRUE(ShowsText(QStringLiteral("vevUnavailableNote"),
                          QStringLiteral("The option to use VEV Security is unavailable unless valid security "
                                         "credentials are uploaded")));
    EXPECT_FALSE(Listening());
    Screenshot(QStringLiteral("external_control_no_credentials"));

    // Too large: refused by the page, nothing chosen.
    ASSERT_TRUE(Choose(QStringLiteral("selectCertificateButton"), dir + QStringLiteral("/large.pem")));
    EXPECT_EQ(TakeMessage(10000), QStringLiteral("Invalid Certificate File"));
    EXPECT_EQ(Text(QStringLiteral("certificateFileText")), QStringLiteral("Certificate file:  <No file selected>"));
    EXPECT_FALSE(Item(QStringLiteral("uploadButton"))->isEnabled());

    ASSERT_TRUE(Choose(QStringLiteral("selectCertificateButton"), dir + QStringLiteral("/server.pem")));
    ASSERT_TRUE(Choose(QStringLiteral("selectKeyButton"), dir + QStringLiteral("/server.key")));
    EXPECT_EQ(Text(QStringLiteral("certificateFileText")), QStringLiteral("Certificate file:  server.pem"));
    EXPECT_EQ(Text(QStringLiteral("keyFileText")), QStringLiteral("Key file:  server.key"));
    ASSERT_TRUE(Click(QStringLiteral("uploadButton")));
    EXPECT_EQ(TakeMessage(), QStringLiteral("Upload successful"));

    // Uploaded: VEV offered, and the note that a restart makes it count.
    ASSERT_TRUE(WaitFor([backend] { return backend->hasPendingCredentials(); }, 10000));
    EXPECT_TRUE(WaitFor([this] { return Levels() == QStringList({"No Security", "VEV", "Disable External Control"}); }))
        << Levels().join(',').toStdString();
    EXPECT_FALSE(Shown(QStringLiteral("vevUnavailableNote")));
    EXPECT_TRUE(ShowsText(QStringLiteral("credentialsWarning"),
                          QStringLiteral("Uploaded credentials will not become active until unit is rebooted")));
    ASSERT_TRUE(ClickText(QStringLiteral("securityLevelBar"), QStringLiteral("VEV")));
    EXPECT_TRUE(WaitFor([backend] { return backend->securityLevel() == 1; }, UI_WAIT_MS));
    EXPECT_TRUE(WaitFor([this] {
        return ShowsText(QStringLiteral("levelWarning"),
                         QStringLiteral("Chosen Security Level will not become active until unit is rebooted - "
                                        "current unit level is NO SECURITY"));
    }));
    Screenshot(QStringLiteral("external_control_uploaded"));
    EXPECT_FALSE(Listening());

    // Started again, the unit uses what it was sent.
    ASSERT_TRUE(Disconnect());
    TakeMainDialog(3000);
    ASSERT_TRUE(mUnit->Quit());
    QStringList const firstRun = mUnit->Lines();
    mUnit.reset();
    ASSERT_TRUE(StartUnit());
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(OpenPage());
    backend = SM().vevMIDIBackend();
    EXPECT_TRUE(WaitFor([backend] { return backend->activeSecurityLevel() == 1 && backend->hasActiveCredentials(); }, 10000));
    EXPECT_TRUE(WaitFor([this] { return !Shown(QStringLiteral("levelWarning")); }));
    EXPECT_TRUE(Levels().contains(QStringLiteral("VEV")));
    EXPECT_TRUE(Handshake());
    Screenshot(QStringLiteral("external_control_vev_active"));

    for (QString const& line : log.Errors() + log.Others() + firstRun + mUnit->Lines())
        EXPECT_FALSE(line.contains(keyLine)) << line.toStdString();
    EXPECT_TRUE(mWarnings.isEmpty()) << mWarnings.join('\n').toStdString();
}

} // namespace test_e2e_secure_midi
