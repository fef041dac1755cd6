#pragma once
// A mail in memory: sender, recipients, subject and a content part (by default a
// multipart/related container it owns), rendered as the text sent after DATA.
//
// Names, addresses and the subject are written into header lines: CR and LF in them are
// taken out, so that no value can start a header line of its own.
#include "Mail/EmailAddress.h"
#include "Mail/MimePart.h"

#include <QList>
#include <QObject>
#include <QString>

class MimeMessage : public QObject
{
public:
    // A fixed underlying type: callers may pass any number, which then means To.
    enum RecipientType : int { To = 0, Cc = 1, Bcc = 2 };

    explicit MimeMessage(bool createAutoMimeContent = true);
    ~MimeMessage() override;

    // The message becomes the address's parent.
    void setSender(EmailAddress* sender);
    void addRecipient(EmailAddress* recipient, RecipientType type = To);
    // Not owned.
    void addTo(EmailAddress* recipient) { mTo.append(recipient); }
    void addCc(EmailAddress* recipient) { mCc.append(recipient); }
    void addBcc(EmailAddress* recipient) { mBcc.append(recipient); }
    void setReplyTo(EmailAddress* replyTo) { mReplyTo = replyTo; }
    void setSubject(QString const& subject) { mSubject = subject; }
    // A message id without its angle brackets.
    void setInReplyTo(QString const& inReplyTo) { mInReplyTo = inReplyTo; }
    void setHeaderEncoding(MimePart::Encoding encoding) { mHeaderEncoding = encoding; }
    // Appends to the content when it is a container; otherwise adds nothing.
    void addPart(MimePart* part);
    // Not owned; an automatic content is deleted first.
    void setContent(MimePart* content);

    EmailAddress const* getSender() const { return mSender; }
    QList<EmailAddress*> const& getRecipients(RecipientType type = To) const;
    EmailAddress const* getReplyTo() const { return mReplyTo; }
    QString const& getSubject() const { return mSubject; }
    MimePart* getContent() const { return mContent; }
    QList<MimePart*> getParts() const;

    virtual QString toString();

private:
    QString NameForm(QString const& name) const;
    QString EncodedText(QString const& text) const;

    EmailAddress* mSender = nullptr;
    EmailAddress* mReplyTo = nullptr;
    QList<EmailAddress*> mTo;
    QList<EmailAddress*> mCc;
    QList<EmailAddress*> mBcc;
    QString mSubject;
    QString mInReplyTo;
    MimePart* mContent = nullptr;
    bool mAutoMimeContent = false;
    MimePart::Encoding mHeaderEncoding = MimePart::Encoding8Bit;
};
