/*
 * Sends queued mails over SMTP on a thread of their own, so that callers don't wait for the
 * network. SendEmail and SendEmailHtml append to a queue shared under mQueueLock and emit a
 * signal; the queued connection then runs SendMessages in the sender's event loop. Each run takes
 * the whole queue and works through it with one SMTP client, calling ConnectAnew when a mail needs
 * other connection settings than the one before. Outcomes leave as messageResult, and the first
 * failure ends the run. The thread class creates the sender inside run(), announces it through a
 * callback, and withdraws it before deleting it.
 */
#include "UnitFirmware/Core/Services/EmailNotificationSender.h"

#include "Common/FileLocations.h"
#include "Mail/MimeAttachment.h"
#include "Mail/MimeHtml.h"
#include "Mail/MimeInlineFile.h"
#include "Mail/MimeMessage.h"
#include "Mail/MimeText.h"
#include "TWNet/Core/Trace.h"

#include <QDebug>
#include <QFile>
#include <QHostInfo>
#include <QMutexLocker>
#include <QSslConfiguration>
#include <QSslSocket>

#include <cstring>
#include <memory>
#include <optional>

namespace {

// The field must hold 256 bytes. At most 255 are copied after clearing it, so a terminating NUL
// remains: a text of 300 UTF-8 bytes keeps its first 255, and byte 255 stays zero.
void CopyCut(char* field, QString const& text)
{
    std::memset(field, 0, 256);
    QByteArray const bytes = text.toUtf8().left(255);
    std::memcpy(field, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The settings a connection was made with. The login name is among them: a mail for another
// account must log in as that account.
bool SameConnection(cEmailConnectionProfile const& a, cEmailConnectionProfile const& b)
{
    // The password is compared with memcmp over its full size because enciphered bytes may contain
    // a zero, where strcmp would stop. Sender name and address are not compared, so mails
    // differing just in those share a connection.
    return std::strcmp(a.GetSMTPServer(), b.GetSMTPServer()) == 0 && a.GetPort() == b.GetPort() &&
           a.GetConnectionType() == b.GetConnectionType() && a.GetAuthenticationType() == b.GetAuthenticationType() &&
           std::strcmp(a.GetLoginName(), b.GetLoginName()) == 0 &&
           std::memcmp(a.GetEncipheredPassword(), b.GetEncipheredPassword(), cEmailConnectionProfile::PASSWORD_SIZE) ==
               0;
}

} // namespace

sRecipient::sRecipient()
{
    std::memset(mEmailAddress, 0, sizeof mEmailAddress);
    std::memset(mName, 0, sizeof mName);
}

sRecipient::sRecipient(QString const& address, QString const& name)
{
    CopyCut(mEmailAddress, address);
    CopyCut(mName, name);
}

cEmailNotificationSender::cEmailNotificationSender(QString const& certificatePath, sTimeouts timeouts)
    : mCertificatePath(certificatePath), mTimeouts(timeouts)
{
    if (!certificatePath.isEmpty()) {
        mCACertificates = QSslCertificate::fromPath(certificatePath, QSsl::Pem, QSslCertificate::PatternSyntax::Wildcard);
    } else {
        QFile roots(cFileLocations::NetworkSettingsDirectory() + "/roots.pem");
        if (roots.open(QIODevice::ReadOnly))
            mCACertificates = QSslCertificate::fromData(roots.readAll(), QSsl::Pem);
    }
    // Said once at start, so that a unit without a TLS library tells why its encrypted mails
    // fail. The prefix keeps the notification manager from mailing about its own trouble.
    if (!SmtpClient::isTlsAvailable())
        TRACE_ERR("EMAIL SYSTEM: TLS is not available (no TLS library found): mails over VEV or TLS connections "
                  "cannot be sent");
    // Queued even when a mail is handed in on the sender's own thread, so SendEmail returns before
    // any sending starts. It needs a running event loop in the thread the sender lives on.
    connect(this, &cEmailNotificationSender::MessageReadySignal, this, &cEmailNotificationSender::SendMessages,
            Qt::QueuedConnection);
}

cEmailNotificationSender::~cEmailNotificationSender() = default;

void cEmailNotificationSender::SendEmail(cEmailConnectionProfile profile, QVector<sRecipient> recipients,
                                         QString subject, QString body, QVector<sFileAttachment> attachments,
                                         bool passToUI)
{
    {
        QMutexLocker lock(&mQueueLock);
        mQueue.append(sQueuedEmail{profile, recipients, subject, body, QString(), attachments, passToUI});
    }
    // Emitted after the lock is released, with the mail already in the queue. If three mails are
    // queued before the loop gets to them, the first SendMessages takes all three and the other
    // two calls find nothing.
    emit MessageReadySignal();
}

// Leaves the text body empty and fills the HTML one, which is how SendMessages tells the two kinds
// apart. The outcome is reported with PassToUI false.
void cEmailNotificationSender::SendEmailHtml(cEmailConnectionProfile profile, QVector<sRecipient> recipients,
                                             QString subject, QString html, QVector<sFileAttachment> attachments)
{
    {
        QMutexLocker lock(&mQueueLock);
        mQueue.append(sQueuedEmail{profile, recipients, subject, QString(), html, attachments, false});
    }
    emit MessageReadySignal();
}

// Just remembers the error; the code that sees the client call fail puts it into its messageResult
// through Outcome.
void cEmailNotificationSender::SmtpClientError(SmtpClient::SmtpError Error)
{
    mLastError = Error;
    mErrorSeen = true;
}

// Empty when no error has been signalled since the current mail began, or when the error is none
// of those listed.
QString cEmailNotificationSender::SmtpClientLastErrorString() const
{
    if (!mErrorSeen)
        return QString();
    switch (mLastError) {
    case SmtpClient::ConnectionTimedOut:
        return QStringLiteral("Connection timed out");
    case SmtpClient::ResponseTimedOut:
        return QStringLiteral("Response timed out");
    case SmtpClient::SendDataTimedOut:
        return QStringLiteral("Send data timed out");
    case SmtpClient::AuthenticationFailed:
        return QStringLiteral("Authentication Failed");
    case SmtpClient::ServerError:
        return QStringLiteral("Server error");
    case SmtpClient::ClientError:
        return QStringLiteral("Client error");
    }
    return QString();
}

// A refused login, for example, gives "Login Failed... Authentication Failed", a line break and
// then the server's response text.
QString cEmailNotificationSender::Outcome(char const* prefix, SmtpClient const& client) const
{
    return QLatin1String(prefix) + SmtpClientLastErrorString() + QLatin1Char('\n') + client.getResponseText();
}

void cEmailNotificationSender::SendMessages()
{
    QVector<sQueuedEmail> batch;
    {
        QMutexLocker lock(&mQueueLock);
        // Swapping empties the shared queue in one short step, so the lock is not held while mails
        // are sent and new ones can be queued meanwhile.
        batch.swap(mQueue);
    }
    if (batch.isEmpty())
        return;

    // Host, port and type here are placeholders; ConnectAnew sets the real ones before the first
    // connect.
    SmtpClient client(QStringLiteral("localhost"), 25, SmtpClient::TcpConnection);
    connect(&client, &SmtpClient::smtpError, this, &cEmailNotificationSender::SmtpClientError);
    // No connection yet: the first mail of the run always connects.
    std::optional<cEmailConnectionProfile> connected;

    bool stopped = false;
    for (sQueuedEmail const& mail : batch) {
        // Each outcome tells of its own mail's trouble, not of an earlier one.
        mErrorSeen = false;
        // With profiles A, A, B the first and third mail connect, and the second reuses the
        // connection of the first. Setting connected before the attempt does no harm, as a failed
        // attempt leaves the loop.
        if (!connected || !SameConnection(*connected, mail.mProfile)) {
            connected = mail.mProfile;
            if (!ConnectAnew(client, mail)) {
                stopped = true;
                break;
            }
        }
        // first() below requires a non-empty list.
        if (mail.mRecipients.isEmpty())
            continue;

        MimeMessage message(true);
        message.setSender(new EmailAddress(QString::fromLocal8Bit(mail.mProfile.GetSenderAddress()),
                                           QString::fromLocal8Bit(mail.mProfile.GetSenderName())));
        sRecipient const& to = mail.mRecipients.first();
        message.addRecipient(new EmailAddress(QString::fromUtf8(to.mEmailAddress), QString::fromUtf8(to.mName)));
        message.setSubject(mail.mSubject);

        // An HTML mail shows its files inline (by content id), a text mail attaches them.
        std::vector<std::unique_ptr<MimePart>> parts;
        // A non-empty HTML body takes precedence and also decides how the files are added.
        bool const html = !mail.mHtmlBody.isEmpty();
        if (html)
            parts.push_back(std::make_unique<MimeHtml>(mail.mHtmlBody));
        else if (!mail.mTextBody.isEmpty())
            parts.push_back(std::make_unique<MimeText>(mail.mTextBody));
        // Files go along with a body; with both bodies empty the mail gets no parts, whatever its
        // attachments.
        if (!parts.empty()) {
            for (sFileAttachment const& a : mail.mAttachments) {
                if (a.mFilePath.isEmpty())
                    continue;
                std::unique_ptr<MimeFile> file;
                if (html)
                    file = std::make_unique<MimeInlineFile>(new QFile(a.mFilePath));
                else
                    file = std::make_unique<MimeAttachment>(new QFile(a.mFilePath));
                if (!a.mContentType.isEmpty())
                    file->setContentType(a.mContentType);
                if (html && !a.mContentId.isEmpty())
                    file->setContentId(a.mContentId);
                parts.push_back(std::move(file));
            }
        }
        // The message is given bare pointers while parts keeps the ownership, so parts must stay
        // alive until sendMail has returned.
        for (auto const& part : parts)
            message.addPart(part.get());

        if (client.sendMail(message)) {
            emit messageResult(mail.mPassToUI, false, QStringLiteral("Message sent"));
        } else {
            qDebug() << "Failed to send mail!";
            emit messageResult(mail.mPassToUI, true, Outcome("Failed to Send... ", client));
            stopped = true;
            break;
        }
    }
    // Reached unstopped, at least one connect and login succeeded, because the batch is not empty
    // and its first mail connects.
    if (!stopped)
        client.quit();
}

// Goes from the cheap checks to the network: types, TLS, host lookup, then connect and login.
// Whenever it returns false it has already emitted the outcome, so the caller must not emit
// another.
bool cEmailNotificationSender::ConnectAnew(SmtpClient& client, sQueuedEmail const& mail)
{
    cEmailConnectionProfile const& profile = mail.mProfile;
    // Must come before the casts to the client's enums below, which would accept any stored
    // number.
    if (!cEmailConnectionProfile::AreTypesKnown(profile.GetConnectionType(), profile.GetAuthenticationType())) {
        TRACE_DIAG("Failed to connect to host!");
        emit messageResult(mail.mPassToUI, true,
                           QStringLiteral("Failed to connect to host... unknown connection type %1 or "
                                          "authentication type %2\n")
                               .arg(profile.GetConnectionType())
                               .arg(profile.GetAuthenticationType()));
        return false;
    }
    auto const type = static_cast<SmtpClient::ConnectionType>(profile.GetConnectionType());
    if (type != SmtpClient::TcpConnection && !SmtpClient::isTlsAvailable()) {
        TRACE_DIAG("Failed to connect to host!");
        emit messageResult(mail.mPassToUI, true,
                           QStringLiteral("Failed to connect to host... TLS is not available on this unit\n"));
        return false;
    }

    QString const server = QString::fromLocal8Bit(profile.GetSMTPServer());
    QHostInfo const lookup = QHostInfo::fromName(server);
    if (lookup.error() != QHostInfo::NoError || lookup.addresses().isEmpty()) {
        emit messageResult(true, true, QLatin1String("Failed to resolve host... ") + lookup.errorString());
        TRACE_DIAG("Failed to resolve host!");
        return false;
    }

    // The client gets the resolved address, not the name, which is why the name is set separately
    // for the certificate check below.
    client.setHost(lookup.addresses().first().toString());
    client.setPort(profile.GetPort());
    client.setConnectionType(type);
    client.setConnectionTimeout(mTimeouts.mConnectionMs);
    client.setResponseTimeout(mTimeouts.mResponseMs);
    client.setSendMessageTimeout(mTimeouts.mSendMs);

    if (type != SmtpClient::TcpConnection) {
        // The cast relies on the client holding a QSslSocket for encrypted types, so the type is
        // set first and plain TCP is kept out.
        auto* socket = static_cast<QSslSocket*>(client.getSocket());
        QSslConfiguration config = socket->sslConfiguration();
        // An empty list is not set: it would replace the socket's own CA list, and with VerifyPeer
        // no server certificate could then be verified.
        if (!mCACertificates.isEmpty())
            config.setCaCertificates(mCACertificates);
        config.setPeerVerifyMode(QSslSocket::VerifyPeer);
        socket->setSslConfiguration(config);
        socket->setPeerVerifyName(server);
    }

    client.setUser(QString::fromLocal8Bit(profile.GetLoginName()));
    {
        // The plain password is deciphered as late as possible, and this local copy is wiped as
        // soon as the client has its own.
        QString password = DecipherEmailPassword(profile.GetEncipheredPassword());
        client.setPassword(password);
        WipeEmailPassword(password);
    }
    client.setAuthMethod(static_cast<SmtpClient::AuthMethod>(profile.GetAuthenticationType()));

    if (!client.connectToHost()) {
        emit messageResult(mail.mPassToUI, true, Outcome("Failed to connect to host... ", client));
        TRACE_DIAG("Failed to connect to host!");
        return false;
    }
    // login() wipes the client's copy of the password, whatever its outcome.
    if (!client.login()) {
        TRACE_DIAG("Failed to login!");
        emit messageResult(mail.mPassToUI, true, Outcome("Login Failed... ", client));
        return false;
    }
    return true;
}

// Just stores its arguments. The sender is not created here, because it would then belong to the
// constructing thread and its slots would run there.
cEmailNotificationSenderThread::cEmailNotificationSenderThread(tAttach attach, QString certificatePath,
                                                               cEmailNotificationSender::sTimeouts timeouts)
    : mAttach(std::move(attach)), mCertificatePath(std::move(certificatePath)), mTimeouts(timeouts)
{
}

// Creating the sender here ties it to this thread, so SendMessages runs inside exec(). The
// callback may be empty; if set, it is called on this thread, with the sender before the loop
// starts and with null after it ends.
void cEmailNotificationSenderThread::run()
{
    setPriority(QThread::LowestPriority);
    auto* sender = new cEmailNotificationSender(mCertificatePath, mTimeouts);
    if (mAttach)
        mAttach(sender);
    exec();
    // Must come before the delete, so that the receiver of the callback can let go of the pointer
    // while the sender still exists.
    if (mAttach)
        mAttach(nullptr);
    delete sender;
}
