// The SMTP client against Debian's aiosmtpd on 127.0.0.1 (plain, implicit TLS and STARTTLS,
// AUTH PLAIN and LOGIN, certificates from a CA made here) and against a raw server of the
// tests' own for what a real server will not do: a wrong greeting, silence, answers out of
// order. What the server received is checked line for line.
#include "Mail/MimeMessage.h"
#include "Mail/MimeText.h"
#include "Mail/SmtpClient.h"
#include "SmtpTestServer.h"
#include "TestEnvironmentCheck.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <gtest/gtest.h>

#include <memory>

namespace test_smtp_client {

namespace {

using tOptions = cSmtpTestServer::sOptions;

struct sClient
{
    explicit sClient(quint16 port, SmtpClient::ConnectionType type = SmtpClient::TcpConnection)
        : client("127.0.0.1", port, type), errors(&client, &SmtpClient::smtpError)
    {
        client.setConnectionTimeout(5000);
        client.setResponseTimeout(5000);
    }
    // Trusts only the given authority and checks the server's name against peerName.
    void Trust(QString const& caPath, QString const& peerName = "127.0.0.1")
    {
        auto* ssl = qobject_cast<QSslSocket*>(client.getSocket());
        ASSERT_NE(ssl, nullptr);
        QSslConfiguration config = ssl->sslConfiguration();
        config.setCaCertificates(QSslCertificate::fromPath(caPath));
        config.setPeerVerifyMode(QSslSocket::VerifyPeer);
        ssl->setSslConfiguration(config);
        ssl->setPeerVerifyName(peerName);
    }
    QList<int> Errors() const
    {
        QList<int> e;
        for (QList<QVariant> const& args : errors)
            e << static_cast<int>(args.at(0).value<SmtpClient::SmtpError>());
        return e;
    }
    SmtpClient client;
    QSignalSpy errors;
};

std::unique_ptr<MimeMessage> Mail(QString const& from, QString const& to, QString const& subject, QString const& body)
{
    auto m = std::make_unique<MimeMessage>(true);
    m->setSender(new EmailAddress(from, "Unit"));
    m->addRecipient(new EmailAddress(to, "Ops"));
    m->setSubject(subject);
    auto* text = new MimeText(body);
    text->setParent(m.get());
    m->addPart(text);
    return m;
}

class SmtpClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(SmtpClient::isTlsAvailable()) << "Qt found no TLS library";
        sCerts = new cTestCertificates;
        sCerts->MakeAuthority("ca");
        sCerts->MakeAuthority("otherca");
        sCerts->MakeServer("server", "ca", "127.0.0.1");
        sCerts->MakeServer("stranger", "otherca", "127.0.0.1");
        sCerts->MakeServer("misnamed", "ca", "mail.elsewhere.test");
    }
    static void TearDownTestSuite()
    {
        delete sCerts;
        sCerts = nullptr;
    }
    static tOptions Tls(QString const& mode, QString const& cert = "server", bool auth = false)
    {
        tOptions o;
        o.mMode = mode;
        o.mCertificate = sCerts->Path(cert + ".pem");
        o.mKey = sCerts->Path(cert + ".key");
        o.mAuth = auth;
        return o;
    }
    static cTestCertificates* sCerts;
};
cTestCertificates* SmtpClientTest::sCerts = nullptr;

} // namespace

// The whole dialogue with a plain server: EHLO after the greeting, the envelope for one
// recipient, the text with a "." line stuffed, the end of data and QUIT.
TEST_F(SmtpClientTest, PlainDialogueLineByLine)
{
    cSmtpTestServer server(tOptions{});
    sClient c(server.Port());
    ASSERT_TRUE(c.client.connectToHost());
    auto mail = Mail("unit@x.test", "ops@x.test", "Subject line", "first\n.\nlast");
    ASSERT_TRUE(c.client.sendMail(*mail));
    c.client.quit();
    ASSERT_TRUE(server.WaitForClientLine("QUIT"));
    EXPECT_EQ(c.client.getResponseCode(), 250);
    EXPECT_TRUE(c.Errors().isEmpty());

    QList<QByteArray> const lines = server.ClientLines();
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], "EHLO localhost\r\n");
    EXPECT_EQ(lines[1], "MAIL FROM:<unit@x.test>\r\n");
    EXPECT_EQ(lines[2], "RCPT TO:<ops@x.test>\r\n");
    EXPECT_EQ(lines[3], "DATA\r\n");
    EXPECT_TRUE(lines.contains("..\r\n"));
    EXPECT_EQ(lines[lines.size() - 2], ".\r\n");
    EXPECT_EQ(lines.last(), "QUIT\r\n");
    for (QByteArray const& l : lines)
        EXPECT_TRUE(l.endsWith("\r\n") && l.indexOf('\n') == l.size() - 1) << l.constData();

    ASSERT_TRUE(server.WaitForMails(1));
    QByteArray const stored = server.Mails().first();
    EXPECT_TRUE(stored.contains("\r\nfirst\r\n.\r\nlast\r\n")) << stored.constData();
    EXPECT_TRUE(stored.startsWith("From: Unit <unit@x.test>\r\nTo: Ops <ops@x.test>\r\nSubject: Subject line\r\n"));
}

// AUTH PLAIN sends NUL, user, NUL, password in one line; AUTH LOGIN takes three steps; a
// wrong password is refused; the client keeps no password after the login.
TEST_F(SmtpClientTest, LoginPlainAndLoginAgainstTheRealServer)
{
    struct sCase {
        SmtpClient::AuthMethod method;
        QString password;
        bool accepted;
        QList<QByteArray> sent;
    };
    std::vector<sCase> const cases = {
        {SmtpClient::AuthPlain, "p", true, {"AUTH PLAIN AHUAcA==\r\n"}},
        {SmtpClient::AuthLogin, "p", true, {"AUTH LOGIN\r\n", "dQ==\r\n", "cA==\r\n"}},
        {SmtpClient::AuthPlain, "wrong", false, {"AUTH PLAIN AHUAd3Jvbmc=\r\n"}},
        {SmtpClient::AuthLogin, "wrong", false, {"AUTH LOGIN\r\n", "dQ==\r\n", "d3Jvbmc=\r\n"}},
    };
    for (sCase const& k : cases) {
        SCOPED_TRACE(k.sent.first().constData());
        cSmtpTestServer server(Tls("starttls", "server", true));
        sClient c(server.Port(), SmtpClient::TlsConnection);
        c.Trust(sCerts->Path("ca.pem"));
        c.client.setUser("u");
        c.client.setPassword(k.password);
        c.client.setAuthMethod(k.method);
        ASSERT_TRUE(c.client.connectToHost());
        EXPECT_EQ(c.client.login(), k.accepted);
        EXPECT_TRUE(c.client.getPassword().isEmpty());
        if (!k.accepted) {
            EXPECT_TRUE(c.Errors().contains(SmtpClient::AuthenticationFailed));
            EXPECT_TRUE(c.Errors().contains(SmtpClient::ClientError));
            EXPECT_EQ(c.client.getResponseCode(), 535);
        } else {
            auto mail = Mail("unit@x.test", "ops@x.test", "s", "b");
            EXPECT_TRUE(c.client.sendMail(*mail));
            EXPECT_TRUE(server.WaitForMails(1));
        }
        c.client.quit();
        ASSERT_TRUE(server.WaitForClientLine("QUIT"));
        QList<QByteArray> const lines = server.ClientLines();
        int const at = lines.indexOf(k.sent.first());
        ASSERT_GE(at, 0);
        EXPECT_EQ(lines.mid(at, k.sent.size()), k.sent);
    }
}

// Implicit TLS talks TLS from the first byte and never asks for STARTTLS; STARTTLS greets,
// upgrades and greets again. A certificate from an authority not trusted, or for another
// name, fails the connection before anything is said.
TEST_F(SmtpClientTest, TlsConnectionsAndCertificateChecks)
{
    struct sCase {
        char const* name;
        SmtpClient::ConnectionType type;
        char const* mode;
        char const* cert;
        bool connects;
    };
    std::vector<sCase> const cases = {
        {"implicit", SmtpClient::VevConnection, "vev", "server", true},
        {"starttls", SmtpClient::TlsConnection, "starttls", "server", true},
        {"implicit, other CA", SmtpClient::VevConnection, "vev", "stranger", false},
        {"starttls, other CA", SmtpClient::TlsConnection, "starttls", "stranger", false},
        {"implicit, wrong name", SmtpClient::VevConnection, "vev", "misnamed", false},
        {"starttls, wrong name", SmtpClient::TlsConnection, "starttls", "misnamed", false},
    };
    for (sCase const& k : cases) {
        SCOPED_TRACE(k.name);
        cSmtpTestServer server(Tls(k.mode, k.cert));
        sClient c(server.Port(), k.type);
        c.Trust(sCerts->Path("ca.pem"));
        ASSERT_EQ(c.client.connectToHost(), k.connects) << c.client.getResponseText().toStdString();
        if (k.connects) {
            auto mail = Mail("unit@x.test", "ops@x.test", "s", "b");
            EXPECT_TRUE(c.client.sendMail(*mail));
            EXPECT_TRUE(server.WaitForMails(1));
            c.client.quit();
            ASSERT_TRUE(server.WaitForClientLine("QUIT"));
            QList<QByteArray> const lines = server.ClientLines();
            if (k.type == SmtpClient::VevConnection) {
                EXPECT_EQ(lines.first(), "EHLO localhost\r\n");
                EXPECT_FALSE(lines.contains("STARTTLS\r\n"));
            } else {
                ASSERT_GE(lines.size(), 3);
                EXPECT_EQ(lines.mid(0, 3), (QList<QByteArray>{"EHLO localhost\r\n", "STARTTLS\r\n", "EHLO localhost\r\n"}));
            }
        } else {
            EXPECT_TRUE(c.Errors().contains(SmtpClient::ConnectionTimedOut));
            EXPECT_FALSE(c.client.getResponseText().isEmpty());
            // No SMTP command went over the failed channel.
            EXPECT_EQ(server.CountClientLines("MAIL"), 0);
            EXPECT_EQ(server.CountClientLines("AUTH"), 0);
            if (k.type == SmtpClient::VevConnection)
                EXPECT_TRUE(server.ClientLines().isEmpty());
        }
    }
}

// What a real server will not do: the client gives up with the right error, says nothing
// more, and never takes an answer out of order for the answer to its next command.
TEST_F(SmtpClientTest, WrongGreetingSilenceAndAnswersOutOfOrder)
{
    struct sCase {
        char const* name;
        tOptions server;
        bool connects;
        QList<int> errors;
        QByteArray lastSent;  // the last line the server got ("" for none)
    };
    auto raw = [](QString greeting, QStringList replies = {}, bool silent = false) {
        tOptions o;
        o.mMode = "raw";
        o.mGreeting = greeting;
        o.mReplies = replies;
        o.mSilent = silent;
        return o;
    };
    std::vector<sCase> const cases = {
        {"greeting 554", raw("554 no service here"), false, {SmtpClient::ClientError, SmtpClient::ServerError}, ""},
        {"greeting 421", raw("421 busy"), false, {SmtpClient::ServerError, SmtpClient::ServerError}, ""},
        {"greeting not SMTP", raw("HTTP/1.1 400 Bad Request"), false, {SmtpClient::ServerError}, ""},
        {"silent", raw("", {}, true), false, {SmtpClient::ResponseTimedOut}, ""},
        {"EHLO answered before asked", raw("220 hi\\r\\n250 early"), false, {SmtpClient::ServerError}, ""},
        {"EHLO answered twice", raw("220 hi", {"EHLO=250 one\\r\\n250 two"}), true, {}, "EHLO localhost\r\n"},
        {"EHLO refused", raw("220 hi", {"EHLO=502 no"}), false, {SmtpClient::ClientError, SmtpClient::ServerError},
         "EHLO localhost\r\n"},
        {"multi-line EHLO, bare last code", raw("220 hi", {"EHLO=250-a\\r\\n250-b\\r\\n250"}), true, {},
         "EHLO localhost\r\n"},
        {"partial greeting then silence", raw("220-hello"), false, {SmtpClient::ResponseTimedOut}, ""},
    };
    for (sCase const& k : cases) {
        SCOPED_TRACE(k.name);
        cSmtpTestServer server(k.server);
        sClient c(server.Port());
        c.client.setResponseTimeout(400);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(c.client.connectToHost(), k.connects);
        EXPECT_LT(timer.elapsed(), 3000);
        EXPECT_EQ(c.Errors(), k.errors);
        if (QByteArray(k.name) == "EHLO answered twice") {
            // The second "250" waits unread: the next command is refused, not answered by it.
            auto mail = Mail("unit@x.test", "ops@x.test", "s", "b");
            EXPECT_FALSE(c.client.sendMail(*mail));
            EXPECT_EQ(c.Errors(), QList<int>{SmtpClient::ServerError});
        }
        c.client.quit();
        if (!k.server.mSilent)
            ASSERT_TRUE(server.WaitForClientLine("QUIT"));
        QList<QByteArray> lines = server.ClientLines();
        lines.removeAll("QUIT\r\n");
        EXPECT_EQ(lines.isEmpty() ? QByteArray() : lines.last(), k.lastSent);
    }
}

// Text the server sends behind its STARTTLS answer, before the handshake, would pass for the
// encrypted channel's: the client refuses the connection.
TEST_F(SmtpClientTest, PlainTextBeforeTheTlsHandshakeIsRefused)
{
    tOptions o;
    o.mMode = "raw";
    o.mGreeting = "220 hi";
    o.mReplies = QStringList{"STARTTLS=220 go ahead\\r\\n250 injected"};
    cSmtpTestServer server(o);
    sClient c(server.Port(), SmtpClient::TlsConnection);
    c.Trust(sCerts->Path("ca.pem"));
    EXPECT_FALSE(c.client.connectToHost());
    EXPECT_EQ(c.Errors(), QList<int>{SmtpClient::ServerError});
}

// An address with a line end or an angle bracket fails the mail before a command is sent; a
// subject or a name with CR LF gives no header of its own at the server.
TEST_F(SmtpClientTest, NoCommandOrHeaderCanBeInjected)
{
    cSmtpTestServer server(tOptions{});
    {
        sClient c(server.Port());
        ASSERT_TRUE(c.client.connectToHost());
        auto bad = Mail("unit@x.test", "a@b>\r\nRCPT TO:<c@d", "s", "b");
        EXPECT_FALSE(c.client.sendMail(*bad));
        EXPECT_EQ(c.Errors(), QList<int>{SmtpClient::ClientError});
        auto badSender = Mail("unit@x.test>\nRSET", "ops@x.test", "s", "b");
        EXPECT_FALSE(c.client.sendMail(*badSender));

        // The connection is still good for a clean mail.
        auto headers = Mail("unit@x.test", "ops@x.test", "ZRX Event Notification from Unit\r\nBcc: victim@x.test",
                            "body");
        headers->setSender(new EmailAddress("unit@x.test", "Unit\r\nX-Injected: yes"));
        EXPECT_TRUE(c.client.sendMail(*headers));
        c.client.quit();
    }
    {
        sClient c(server.Port());
        c.client.setName("localhost\r\nMAIL FROM:<x@y>");
        EXPECT_FALSE(c.client.connectToHost());
    }
    ASSERT_TRUE(server.WaitForMails(1));
    QByteArray const text = server.ClientText();
    EXPECT_FALSE(text.contains("RCPT TO:<c@d"));
    EXPECT_FALSE(text.contains("RSET"));
    EXPECT_FALSE(text.contains("MAIL FROM:<x@y>"));
    EXPECT_EQ(server.CountClientLines("MAIL FROM:"), 1);
    EXPECT_EQ(server.CountClientLines("RCPT TO:"), 1);
    EXPECT_EQ(server.CountClientLines("Bcc"), 0);
    EXPECT_EQ(server.CountClientLines("X-Injected"), 0);
    EXPECT_TRUE(server.Mails().first().contains("Subject: ZRX Event Notification from UnitBcc: victim@x.test\r\n"));
}

// A connection type or login method the client does not know fails; it never reports a login
// that did not happen, nor touches a socket it has not got.
TEST_F(SmtpClientTest, UnknownConnectionTypeAndLoginMethodFail)
{
    cSmtpTestServer server(tOptions{});
    sClient c(server.Port());
    c.client.setConnectionType(static_cast<SmtpClient::ConnectionType>(3));
    EXPECT_EQ(c.client.getSocket(), nullptr);
    EXPECT_FALSE(c.client.connectToHost());
    auto mail = Mail("unit@x.test", "ops@x.test", "s", "b");
    EXPECT_FALSE(c.client.sendMail(*mail));
    EXPECT_FALSE(c.client.login("u", "p", SmtpClient::AuthPlain));
    c.client.quit();

    c.client.setConnectionType(SmtpClient::TcpConnection);
    ASSERT_TRUE(c.client.connectToHost());
    EXPECT_FALSE(c.client.login("u", "p", static_cast<SmtpClient::AuthMethod>(2)));
    EXPECT_TRUE(c.Errors().contains(SmtpClient::AuthenticationFailed));
    c.client.quit();
    ASSERT_TRUE(server.WaitForClientLine("QUIT"));
    EXPECT_EQ(server.CountClientLines("AUTH"), 0);
}

} // namespace test_smtp_client
