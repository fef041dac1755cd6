/*
 * Builds the text of a mail from its header fields and its content part. toString writes the
 * header lines in a fixed order and then appends the content's text, which brings its own header
 * lines, the blank line and the body. Names and subject pass through EncodedText, addresses and
 * the reply id through MimeHeaderValue, so line ends in them do not reach the header raw.
 * mAutoMimeContent records whether the content belongs to the message.
 */
#include "Mail/MimeMessage.h"

#include "Mail/MimeMultiPart.h"
#include "Mail/QuotedPrintable.h"

#include <QDateTime>

MimeMessage::MimeMessage(bool createAutoMimeContent) : mAutoMimeContent(createAutoMimeContent)
{
    if (createAutoMimeContent)
        mContent = new MimeMultiPart(MimeMultiPart::Related);
}

MimeMessage::~MimeMessage()
{
    // Only a container made by the constructor is deleted here; addresses that were made children
    // go with QObject's own clean-up.
    if (mAutoMimeContent)
        delete mContent;
}

void MimeMessage::setSender(EmailAddress* sender)
{
    mSender = sender;
    if (sender)
        sender->setParent(this);
}

void MimeMessage::addRecipient(EmailAddress* recipient, RecipientType type)
{
    if (recipient == nullptr)
        return;
    recipient->setParent(this);
    switch (type) {
    case Cc:
        mCc.append(recipient);
        break;
    case Bcc:
        mBcc.append(recipient);
        break;
    default:
        mTo.append(recipient);
        break;
    }
}

void MimeMessage::addPart(MimePart* part)
{
    // The cast gives null for a missing content as well as for a plain part, so both are passed
    // over.
    if (auto* container = qobject_cast<MimeMultiPart*>(mContent))
        container->addPart(part);
}

void MimeMessage::setContent(MimePart* content)
{
    if (mAutoMimeContent) {
        delete mContent;
        // Cleared so that the destructor does not delete the caller's part.
        mAutoMimeContent = false;
    }
    mContent = content;
}

QList<EmailAddress*> const& MimeMessage::getRecipients(RecipientType type) const
{
    switch (type) {
    case Cc:
        return mCc;
    case Bcc:
        return mBcc;
    default:
        return mTo;
    }
}

QList<MimePart*> MimeMessage::getParts() const
{
    if (mContent == nullptr)
        return {};
    if (auto* container = qobject_cast<MimeMultiPart*>(mContent))
        return container->getParts();
    // A single part comes back as a list of one, so callers can treat both kinds of content alike.
    return {mContent};
}

QString MimeMessage::EncodedText(QString const& text) const
{
    switch (mHeaderEncoding) {
    case MimePart::EncodingBase64:
        return QLatin1String("=?utf-8?B?") + QString::fromLatin1(text.toUtf8().toBase64()) + QLatin1String("?=");
    case MimePart::EncodingQuotedPrintable: {
        QString q = QuotedPrintable::encode(text.toUtf8());
        q.replace(QLatin1Char(' '), QLatin1Char('_'));
        // Done after encoding, which would otherwise turn the new "=" into "=3D". The text "a: b"
        // ends up as "a=3A_b".
        q.replace(QLatin1Char(':'), QLatin1String("=3A"));
        return QLatin1String("=?utf-8?Q?") + q + QLatin1String("?=");
    }
    default:
        return MimeHeaderValue(text);
    }
}

QString MimeMessage::NameForm(QString const& name) const
{
    if (name.isEmpty())
        return QString();
    // The blank separates the name from the header's colon or the comma before it; without a name
    // the mailbox adds its own.
    return QLatin1Char(' ') + EncodedText(name);
}

QString MimeMessage::toString()
{
    auto mailbox = [this](EmailAddress const* a) {
        return NameForm(a->getName()) + QLatin1String(" <") + MimeHeaderValue(a->getAddress()) + QLatin1Char('>');
    };
    QString mime = QLatin1String("From:");
    if (mSender)
        mime += mailbox(mSender);
    mime += QLatin1String("\r\n");

    auto mailboxes = [&](char const* header, QList<EmailAddress*> const& list) {
        mime += QLatin1String(header);
        for (int i = 0; i < list.size(); ++i) {
            if (i > 0)
                mime += QLatin1Char(',');
            mime += mailbox(list.at(i));
        }
        mime += QLatin1String("\r\n");
    };
    // The To line stands even with no one on it; Bcc is never written.
    mailboxes("To:", mTo);
    if (!mCc.isEmpty())
        mailboxes("Cc:", mCc);

    mime += QLatin1String("Subject: ") + EncodedText(mSubject) + QLatin1String("\r\n");

    if (mReplyTo)
        mime += QLatin1String("Reply-To: ") + mailbox(mReplyTo) + QLatin1String("\r\n");

    mime += QLatin1String("MIME-Version: 1.0\r\n");

    if (!mInReplyTo.isEmpty()) {
        QString const id = MimeHeaderValue(mInReplyTo);
        mime += QLatin1String("In-Reply-To: <") + id + QLatin1String(">\r\n");
        mime += QLatin1String("References: <") + id + QLatin1String(">\r\n");
    }

    // Taken at each call, so rendering the same message again gives a new date.
    mime += QLatin1String("Date: ") + QDateTime::currentDateTime().toString(Qt::RFC2822Date) + QLatin1String("\r\n");

    // The content's own header lines go on the message header directly.
    if (mContent)
        mime += mContent->toString();
    return mime;
}
