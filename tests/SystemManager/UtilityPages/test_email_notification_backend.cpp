// The e-mail settings page's backend against an offline ZRX-16 in this process: a test mail's
// outcome reaches the page whole, however long; a test that gets no answer ends after the
// bounded wait and says so; and a unit that mails nothing says so as the page links to it,
// before any test is asked for.
#include "ConnectedUnitFixture.h"
#include "LogCapture.h"

#include "SystemManager/UtilityPages/EmailNotificationBackend.h"
#include "UnitFirmware/Core/Services/EmailNotificationManager.h"
#include "UnitFirmware/Core/Services/EmailNotificationQueue.h"
#include "UnitFirmware/Core/VBBox.h"

#include <QMutex>
#include <gtest/gtest.h>

namespace test_email_notification_backend {

namespace
{
// The unit's sender queue: counts the mails; the outcomes are sent by the test.
class cQuietSender : public QObject, public cEmailNotificationQueue
{
    Q_OBJECT
public:
    void QueueEmail(cEmailConnectionProfile const&, QByteArray const&, QByteArray const&, QString const&,
                    QString const&, bool) override
    {
        QMutexLocker lock(&mMutex);
        ++mMails;
    }
    int Mails() const
    {
        QMutexLocker lock(&mMutex);
        return mMails;
    }

signals:
    void messageResult(bool PassToUI, bool Error, QString Result);

private:
    mutable QMutex mMutex;
    int mMails = 0;
};
} // namespace

class EmailNotificationBackendTest : public cConnectedUnitFixture<>
{
protected:
    void SetUp() override
    {
        cConnectedUnitFixture<>::SetUp();
        ASSERT_TRUE(BuildUnit(nZRXUnitType::ZRX_16_DUNMOLE));
        TSM().PretendConnecting(mUnit, nZRXUnitType::ZRX_16_DUNMOLE, 16, 8, 0, 0);
    }
    void ReleaseTestObjects() override
    {
        if (mUnit)
            mUnit->GetEmailNotificationManager()->SetEmailNotificationSender(nullptr);
        delete mBackend;
        mBackend = nullptr;
    }
    // The page's backend, linked to the unit's manager; with a sender the unit mails.
    bool MakeBackend(bool withSender)
    {
        {
            cSyscallMessagesPollLocker lock;
            if (withSender)
                mUnit->GetEmailNotificationManager()->SetEmailNotificationSender(&mSender);
            mBackend = new cEmailNotificationBackend(SM());
        }
        // The unit's configuration has arrived once its connection type (TCP) replaced the
        // backend's start value.
        return WaitForBuilder() && WaitFor([this] { return mBackend->connectionType() == 0; }, 30000);
    }

    cQuietSender mSender;
    cEmailNotificationBackend* mBackend = nullptr;
};

// A failure text with the server's reply and the TLS error, far past 255 bytes and with
// characters of two bytes, is the page's status as the unit sent it; a test that gets no
// answer ends after the wait with a message saying so, and a late outcome still shows.
TEST_F(EmailNotificationBackendTest, TheOutcomeArrivesWholeAndAnUnansweredTestEnds)
{
    ASSERT_TRUE(MakeBackend(true));
    EXPECT_TRUE(mBackend->unitSendsEmail());
    QString const failure = QStringLiteral("Failed to connect to smtp.example.test... 554 5.7.1 ") +
                            QString(600, QChar(0x00E9)) + QStringLiteral(" TLS: certificate verify failed");
    mBackend->sendTestEmail();
    EXPECT_EQ(mBackend->testEmailStatus(), cEmailNotificationBackend::SENDING_TEST_TEXT);
    ASSERT_TRUE(WaitFor([this] { return mSender.Mails() == 1; }, 10000));
    emit mSender.messageResult(true, true, failure);
    ASSERT_TRUE(WaitFor([&] { return mBackend->testEmailStatus() != cEmailNotificationBackend::SENDING_TEST_TEXT; },
                        10000));
    EXPECT_EQ(mBackend->testEmailStatus(), failure);

    cLogCapture log;
    mBackend->SetTestAnswerTimeout(500);
    mBackend->sendTestEmail();
    ASSERT_TRUE(WaitFor([this] { return mSender.Mails() == 2; }, 10000));
    ASSERT_TRUE(WaitFor([this] { return mBackend->testEmailStatus() == cEmailNotificationBackend::NO_ANSWER_TEXT; },
                        10000));
    EXPECT_EQ(log.ErrorCount("E-mail test: no outcome from the unit"), 1);
    emit mSender.messageResult(true, false, QStringLiteral("Message sent"));
    EXPECT_TRUE(WaitFor([this] { return mBackend->testEmailStatus() == "Message sent"; }, 10000));
    EXPECT_TRUE(mBackend->unitSendsEmail());
}

// The offline unit mails nothing: the page knows as it links, with its status line clear, and
// a test asked for all the same is answered at once, without a wait.
TEST_F(EmailNotificationBackendTest, AUnitThatMailsNothingSaysSoBeforeItIsAsked)
{
    ASSERT_TRUE(MakeBackend(false));
    ASSERT_TRUE(WaitFor([this] { return !mBackend->unitSendsEmail(); }, 10000));
    EXPECT_EQ(mBackend->testEmailStatus(), "");
    mBackend->sendTestEmail();
    EXPECT_EQ(mBackend->testEmailStatus(), cEmailNotificationManager::SENDS_NO_MAIL_TEXT);
    EXPECT_EQ(mSender.Mails(), 0);
}

} // namespace test_email_notification_backend

#include "test_email_notification_backend.moc"
