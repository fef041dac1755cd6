#pragma once
// Delivers the unit's mails on a thread of its own. Callers on any thread hand a mail to
// SendEmail, which only queues it; the queue is sent on the sender's thread with the SMTP
// client and the MIME model, one connection per run of the queue, and each mail tried gets
// one messageResult.
//
// A mail connects anew when its server, port, login name, password or either type differs
// from the connection in use (the first mail of every run always connects). The deciphered
// password lives only for the login, and is never logged. Mails whose profile carries an
// unknown connection or authentication type, or asks for TLS where no TLS library was found,
// fail with "Failed to connect to host... " and the reason.
#include "Mail/SmtpClient.h"
#include "UnitFirmware/Core/Services/EmailConnectionProfile.h"

#include <QList>
#include <QMutex>
#include <QSslCertificate>
#include <QString>
#include <QThread>
#include <QVector>

#include <functional>

struct sRecipient
{
    char mEmailAddress[256];
    char mName[256];

    sRecipient();
    // Both cut to 255 bytes (UTF-8).
    sRecipient(QString const& address, QString const& name);
};

struct sFileAttachment
{
    QString mFilePath;
    QString mContentType;  // may be empty
    QString mContentId;    // may be empty
};

struct sQueuedEmail
{
    cEmailConnectionProfile mProfile;
    QVector<sRecipient> mRecipients;  // only the first is used
    QString mSubject;
    QString mTextBody;
    QString mHtmlBody;
    QVector<sFileAttachment> mAttachments;
    bool mPassToUI = false;
};

// The SMTP client's bounds; tests shorten them.
struct sEmailSenderTimeouts
{
    int mConnectionMs = 5000;
    int mResponseMs = 5000;
    int mSendMs = 60000;
};

class cEmailNotificationSender : public QObject
{
    Q_OBJECT
public:
    using sTimeouts = sEmailSenderTimeouts;

    // CA certificates from certificatePath (PEM, wildcards allowed), or when it is empty from
    // "roots.pem" in the unit's network settings folder; none found leaves the socket's own.
    explicit cEmailNotificationSender(QString const& certificatePath, sTimeouts timeouts = sTimeouts());
    ~cEmailNotificationSender() override;

    // Queue a mail and return at once; any thread.
    virtual void SendEmail(cEmailConnectionProfile profile, QVector<sRecipient> recipients, QString subject,
                           QString body, QVector<sFileAttachment> attachments, bool passToUI);
    virtual void SendEmailHtml(cEmailConnectionProfile profile, QVector<sRecipient> recipients, QString subject,
                               QString html, QVector<sFileAttachment> attachments);

    QString SmtpClientLastErrorString() const;
    int CACertificateCount() const { return mCACertificates.size(); }

signals:
    void MessageReadySignal();
    void messageResult(bool PassToUI, bool Error, QString Result);

private slots:
    void SmtpClientError(SmtpClient::SmtpError Error);
    void SendMessages();

private:
    bool ConnectAnew(SmtpClient& client, sQueuedEmail const& mail);
    QString Outcome(char const* prefix, SmtpClient const& client) const;

    QMutex mQueueLock;
    QVector<sQueuedEmail> mQueue;
    QString mCertificatePath;
    QList<QSslCertificate> mCACertificates;
    sTimeouts mTimeouts;
    bool mErrorSeen = false;
    SmtpClient::SmtpError mLastError = SmtpClient::ConnectionTimedOut;
};

// The sender's thread, at the lowest priority. run() makes the sender, hands it to attach
// (the notification manager stores it and connects its outcomes), runs an event loop until
// told to quit, then hands null to attach and deletes the sender with what it still queues.
class cEmailNotificationSenderThread : public QThread
{
public:
    using tAttach = std::function<void(cEmailNotificationSender*)>;

    explicit cEmailNotificationSenderThread(tAttach attach, QString certificatePath = QString(),
                                            cEmailNotificationSender::sTimeouts timeouts = {});

protected:
    void run() override;

private:
    tAttach mAttach;
    QString mCertificatePath;
    cEmailNotificationSender::sTimeouts mTimeouts;
};
