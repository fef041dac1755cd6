// The e-mail sender on its thread, against aiosmtpd and a silent server on 127.0.0.1: mails
// queued together share one connection and login, a changed login name logs in again, the
// outcome texts of each failure, a batch stopped by a failure, a server that never answers
// failing within the time-outs while the next mail still goes out, and TLS with the CA
// certificates the sender was given or found.
#include "UnitFirmware/Core/Services/EmailNotificationSender.h"

#include "EventLoopWait.h"
#include "LogCapture.h"
#include "SmtpTestServer.h"
#include "TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>

namespace test_email_notification_sender {

namespace {

struct sResult
{
    bool passToUI;
    bool error;
    QString text;
};

cEmailConnectionProfile Profile(quint16 port, UBYTE type = cEmailConnectionProfile::CONNECTION_TCP,
                                char const* login = "u", QString const& password = "p", UBYTE auth = 0,
                                char const* server = "127.0.0.1")
{
    // One encipherment per password, as a unit keeps its stored profile: each encipherment has
    // fresh filler, and a changed cipher text is a changed password to the sender.
    static std::map<QString, std::array<UBYTE, cEmailConnectionProfile::PASSWORD_SIZE>> enciphered;
    if (enciphered.find(password) == enciphered.end())
        enciphered[password] = EncipherEmailPassword(password);
    return cEmailConnectionProfile(server, port, login, enciphered[password].data(), "unit@x.test", "Unit One", type,
                                   auth);
}

QVector<sRecipient> To(char const* address) { return {sRecipient(address, "Ops")}; }

class EmailSenderTest : public ::testing::Test
{
protected:
    void SetUp() override { cTempHome::Path(); }
    void TearDown() override { Stop(); }

    // Starts the thread; the sender's outcomes come to this thread.
    void Start(QString const& certificatePath = QString(), cEmailNotificationSender::sTimeouts timeouts = Fast())
    {
        mThread = std::make_unique<cEmailNotificationSenderThread>(
            [this](cEmailNotificationSender* sender) {
                if (sender)
                    QObject::connect(sender, &cEmailNotificationSender::messageResult, &mReceiver,
                                     [this](bool passToUI, bool error, QString text) {
                                         mResults.push_back({passToUI, error, text});
                                     });
                mSender = sender;
            },
            certificatePath, timeouts);
        mThread->start();
        ASSERT_TRUE(nTestEvents::WaitFor([this] { return mSender.load() != nullptr; }));
        // Sending waits on the network: it must never take time from the unit's own threads.
        EXPECT_EQ(mThread->priority(), QThread::LowestPriority);
    }
    void Stop()
    {
        if (!mThread)
            return;
        mThread->quit();
        ASSERT_TRUE(mThread->wait(30000));
        mThread.reset();
        EXPECT_EQ(mSender.load(), nullptr);
    }
    static cEmailNotificationSender::sTimeouts Fast() { return {2000, 500, 2000}; }

    // Holds the sender's thread until Release, so that mails handed in meanwhile form one run.
    void Hold()
    {
        QMetaObject::invokeMethod(
            mSender.load(), [this] { mHeld.acquire(); }, Qt::QueuedConnection);
    }
    void Release() { mHeld.release(); }

    bool WaitForResults(size_t n, int timeoutMs = 15000)
    {
        return nTestEvents::WaitFor([&] { return mResults.size() >= n; }, timeoutMs);
    }
    void Send(cEmailConnectionProfile const& p, QVector<sRecipient> const& to, bool passToUI = false,
              QString const& subject = "ZRX Event Notification from Unit One", QString const& body = "Logs:\n")
    {
        mSender.load()->SendEmail(p, to, subject, body, {}, passToUI);
    }

    std::unique_ptr<cEmailNotificationSenderThread> mThread;
    std::atomic<cEmailNotificationSender*> mSender{nullptr};
    QObject mReceiver;
    std::vector<sResult> mResults;
    QSemaphore mHeld;
    cLogCapture mLog;
};

cSmtpTestServer::sOptions Auth()
{
    cSmtpTestServer::sOptions o;
    o.mAuth = true;
    return o;
}

} // namespace

// Mails handed in together go over one connection and one login; a mail for another login
// name logs in again, and one with three recipients reaches the first only.
TEST_F(EmailSenderTest, OneConnectionPerProfileAndANewLoginForANewName)
{
    cSmtpTestServer server(Auth());
    Start();
    Hold();
    Send(Profile(server.Port()), To("first@x.test"));
    Send(Profile(server.Port()), To("second@x.test"));
    Send(Profile(server.Port(), cEmailConnectionProfile::CONNECTION_TCP, "v"),
         {sRecipient("third@x.test", "A"), sRecipient("fourth@x.test", "B"), sRecipient("fifth@x.test", "C")}, true);
    Release();
    ASSERT_TRUE(WaitForResults(3));
    for (sResult const& r : mResults) {
        EXPECT_FALSE(r.error) << r.text.toStdString();
        EXPECT_EQ(r.text, "Message sent");
    }
    EXPECT_FALSE(mResults[0].passToUI);
    EXPECT_TRUE(mResults[2].passToUI);
    ASSERT_TRUE(server.WaitForMails(3));
    ASSERT_TRUE(server.WaitForClientLine("QUIT"));
    EXPECT_EQ(server.CountClientLines("EHLO"), 2);
    EXPECT_EQ(server.CountClientLines("AUTH PLAIN AHUAcA=="), 1);
    EXPECT_EQ(server.CountClientLines("AUTH PLAIN AHYAcA=="), 1);
    EXPECT_EQ(server.CountClientLines("MAIL FROM:<unit@x.test>"), 3);
    EXPECT_EQ(server.CountClientLines("RCPT TO:"), 3);
    EXPECT_EQ(server.CountClientLines("RCPT TO:<fourth"), 0);
    EXPECT_EQ(server.CountClientLines("QUIT"), 1);
    EXPECT_TRUE(server.Mails().first().startsWith("From: Unit One <unit@x.test>\r\nTo: Ops <first@x.test>\r\n"));
    // The password is never written to the log.
    for (QString const& entry : mLog.Others() + mLog.Errors())
        EXPECT_FALSE(entry.contains("AHUAcA") || entry.contains(" p ")) << entry.toStdString();
}

// Each failure gives its own outcome text; a failed name lookup is shown to the user even for
// a notification mail. Every case is a run of its own: the later ones still go.
TEST_F(EmailSenderTest, OutcomeTextsOfFailures)
{
    cSmtpTestServer server(Auth());
    Start();
    struct sCase {
        char const* name;
        cEmailConnectionProfile profile;
        bool passToUI;
        QString expected;  // the outcome starts with it
        bool passedToUI;
    };
    std::vector<sCase> const cases = {
        {"unresolved", Profile(25, 0, "u", "p", 0, "no-such-host.invalid"), false, "Failed to resolve host... ", true},
        {"default profile", cEmailConnectionProfile(), false, "Failed to resolve host... ", true},
        {"refused login", Profile(server.Port(), 0, "u", "wrong"), true,
         "Login Failed... Authentication Failed\n535 5.7.8 Authentication credentials invalid\r\n", true},
        {"unknown connection type", Profile(server.Port(), 7), false, "Failed to connect to host... unknown", false},
        {"unknown auth type", Profile(server.Port(), 0, "u", "p", 9), true, "Failed to connect to host... unknown",
         true},
        {"nobody listening", Profile(1, 0), false, "Failed to connect to host... ", false},
        {"clean after all that", Profile(server.Port()), false, "Message sent", false},
    };
    for (sCase const& k : cases) {
        SCOPED_TRACE(k.name);
        size_t const before = mResults.size();
        Send(k.profile, To("ops@x.test"), k.passToUI);
        ASSERT_TRUE(WaitForResults(before + 1));
        sResult const& r = mResults.back();
        EXPECT_TRUE(r.text.startsWith(k.expected)) << r.text.toStdString();
        EXPECT_EQ(r.error, k.expected != "Message sent");
        EXPECT_EQ(r.passToUI, k.passedToUI);
    }
    EXPECT_EQ(server.Mails().size(), 1);
}

// The second of three mails fails (its address would end the command line): the first is
// sent, the second reports its failure, the third is dropped with no outcome and nothing
// reaches the server for it; the next mail handed in goes again.
TEST_F(EmailSenderTest, AFailureStopsTheRunAndTheNextMailStillGoes)
{
    cSmtpTestServer server(Auth());
    Start();
    Hold();
    Send(Profile(server.Port()), To("one@x.test"));
    Send(Profile(server.Port()), To("a@b>\r\nRCPT TO:<c@d"), true);
    Send(Profile(server.Port()), To("three@x.test"));
    Release();
    ASSERT_TRUE(WaitForResults(2));
    Send(Profile(server.Port()), To("four@x.test"));
    ASSERT_TRUE(WaitForResults(3));
    EXPECT_EQ(mResults[0].text, "Message sent");
    EXPECT_TRUE(mResults[1].error);
    EXPECT_TRUE(mResults[1].text.startsWith("Failed to Send... Client error\n")) << mResults[1].text.toStdString();
    EXPECT_EQ(mResults[2].text, "Message sent");
    ASSERT_TRUE(server.WaitForMails(2));
    nTestEvents::WaitFor([] { return false; }, 200);
    EXPECT_EQ(mResults.size(), 3u);
    EXPECT_EQ(server.CountClientLines("RCPT TO:<three"), 0);
    EXPECT_EQ(server.CountClientLines("RCPT TO:<c@d"), 0);
    EXPECT_EQ(server.CountClientLines("RCPT TO:<four"), 1);
}

// A server that accepts and never says a word fails the mail within the time-outs, and the
// next mail, to a server that answers, goes out.
TEST_F(EmailSenderTest, ASilentServerTimesOutAndTheNextMailGoes)
{
    cSmtpTestServer::sOptions silent;
    silent.mMode = "raw";
    silent.mSilent = true;
    cSmtpTestServer mute(silent);
    cSmtpTestServer server(Auth());
    Start();
    QElapsedTimer timer;
    timer.start();
    Send(Profile(mute.Port()), To("ops@x.test"), true);
    ASSERT_TRUE(WaitForResults(1));
    qint64 const took = timer.elapsed();
    EXPECT_EQ(mResults[0].text, "Failed to connect to host... Response timed out\n");
    EXPECT_GE(took, Fast().mResponseMs - 50);
    EXPECT_LT(took, Fast().mResponseMs + 3000);
    Send(Profile(server.Port()), To("ops@x.test"));
    ASSERT_TRUE(WaitForResults(2));
    EXPECT_EQ(mResults[1].text, "Message sent");
}

// STARTTLS and implicit TLS through the sender, with the CA it was given: the server's name is
// checked against the profile's server, and a server whose certificate the CA did not sign
// fails with the handshake's reason.
TEST_F(EmailSenderTest, TlsWithTheGivenAuthority)
{
    cTestCertificates certs;
    certs.MakeAuthority("ca");
    certs.MakeAuthority("otherca");
    certs.MakeServer("server", "ca", "127.0.0.1");
    certs.MakeServer("stranger", "otherca", "127.0.0.1");
    auto tls = [&](QString const& mode, QString const& cert) {
        cSmtpTestServer::sOptions o;
        o.mMode = mode;
        o.mAuth = true;
        o.mCertificate = certs.Path(cert + ".pem");
        o.mKey = certs.Path(cert + ".key");
        return o;
    };
    cSmtpTestServer starttls(tls("starttls", "server"));
    cSmtpTestServer vev(tls("vev", "server"));
    cSmtpTestServer stranger(tls("vev", "stranger"));
    Start(certs.Path("ca.pem"));
    EXPECT_EQ(mSender.load()->CACertificateCount(), 1);
    Send(Profile(starttls.Port(), cEmailConnectionProfile::CONNECTION_TLS), To("ops@x.test"));
    ASSERT_TRUE(WaitForResults(1));
    Send(Profile(vev.Port(), cEmailConnectionProfile::CONNECTION_VEV, "u", "p", 1), To("ops@x.test"));
    ASSERT_TRUE(WaitForResults(2));
    Send(Profile(stranger.Port(), cEmailConnectionProfile::CONNECTION_VEV), To("ops@x.test"), true);
    ASSERT_TRUE(WaitForResults(3));
    EXPECT_EQ(mResults[0].text, "Message sent");
    EXPECT_EQ(mResults[1].text, "Message sent");
    EXPECT_TRUE(mResults[2].text.startsWith("Failed to connect to host... Connection timed out\n"))
        << mResults[2].text.toStdString();
    EXPECT_GT(mResults[2].text.size(), QString("Failed to connect to host... Connection timed out\n").size());
    EXPECT_TRUE(starttls.WaitForMails(1));
    EXPECT_TRUE(vev.WaitForMails(1));
    EXPECT_EQ(starttls.CountClientLines("STARTTLS"), 1);
    EXPECT_EQ(vev.CountClientLines("AUTH LOGIN"), 1);
    EXPECT_TRUE(stranger.Mails().isEmpty());
}

// Without a path the sender reads "roots.pem" from the unit's network settings folder.
TEST_F(EmailSenderTest, RootsComeFromTheNetworkSettingsFolder)
{
    cTestCertificates certs;
    certs.MakeAuthority("ca");
    QDir().mkpath(cFileLocations::NetworkSettingsDirectory());
    ASSERT_TRUE(QFile::copy(certs.Path("ca.pem"), cFileLocations::NetworkSettingsDirectory() + "/roots.pem"));
    cEmailNotificationSender withRoots{QString()};
    EXPECT_EQ(withRoots.CACertificateCount(), 1);
    QFile::remove(cFileLocations::NetworkSettingsDirectory() + "/roots.pem");
    cEmailNotificationSender withoutRoots{QString()};
    EXPECT_EQ(withoutRoots.CACertificateCount(), 0);
}

} // namespace test_email_notification_sender
