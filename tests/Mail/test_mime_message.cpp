// The MIME model as the SMTP client sends it: the layout of a notification mail header by
// header, base64 and quoted-printable line breaking, header encodings, the text after DATA
// (CR LF line ends, dot-stuffing), header values that cannot start lines of their own, and
// the reply reader.
#include "Mail/MimeAttachment.h"
#include "Mail/MimeHtml.h"
#include "Mail/MimeInlineFile.h"
#include "Mail/MimeMessage.h"
#include "Mail/MimeMultiPart.h"
#include "Mail/MimeText.h"
#include "Mail/QuotedPrintable.h"
#include "Mail/SmtpClient.h"
#include "Mail/SmtpReplyReader.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_mime_message {

namespace {

// A text that ends in CR LF gives an empty last element, and a bare LF stays inside its element,
// so the expected lists below also pin the line ends.
QStringList Lines(QString const& text) { return text.split("\r\n"); }

} // namespace

// The mail the unit's sender makes: header by header, the container's boundary 32 lower-case
// hexadecimal digits around the one text part, no Cc or Bcc line.
TEST(MimeMessage, NotificationMailLayout)
{
    // With true the message starts out with a multipart container as its content, which addPart()
    // fills. With false, as in the next test, setContent() supplies the content.
    MimeMessage message(true);
    message.setSender(new EmailAddress("unit@example.test", "Unit One"));
    message.addRecipient(new EmailAddress("ops@example.test", "Operator"));
    message.setSubject("ZRX Test Message from Unit One");
    MimeText text("This is an ZRX test message.");
    message.addPart(&text);

    QString const mime = message.toString();
    QStringList const l = Lines(mime);
    // Six header lines and the ten lines of expected make 16. The assertion stops the test before
    // a shorter text is indexed out of range.
    ASSERT_GE(l.size(), 16);
    EXPECT_EQ(l[0], "From: Unit One <unit@example.test>");
    EXPECT_EQ(l[1], "To: Operator <ops@example.test>");
    EXPECT_EQ(l[2], "Subject: ZRX Test Message from Unit One");
    EXPECT_EQ(l[3], "MIME-Version: 1.0");
    ASSERT_TRUE(l[4].startsWith("Date: "));
    EXPECT_TRUE(QDateTime::fromString(l[4].mid(6), Qt::RFC2822Date).isValid()) << l[4].toStdString();
    // The anchors make the boundary the end of the line, unquoted. The captured digits then build
    // the delimiter lines expected below, since the value differs from message to message.
    QRegularExpressionMatch const m =
        QRegularExpression("^Content-Type: multipart/related; boundary=([0-9a-f]{32})$").match(l[5]);
    ASSERT_TRUE(m.hasMatch()) << l[5].toStdString();
    QString const b = m.captured(1);
    QStringList const expected = {
        "Content-Transfer-Encoding: 8bit",
        "",
        "--" + b,
        "Content-Type: text/plain; charset=utf-8",
        "Content-Transfer-Encoding: 8bit",
        "",
        "This is an ZRX test message.",
        "--" + b + "--",
        "",
        "",
    };
    // The two empty strings at the end stand for two CR LF pairs after the closing delimiter:
    // splitting "--b--\r\n\r\n" gives "--b--", "" and "".
    EXPECT_EQ(l.mid(6), expected);
    EXPECT_FALSE(mime.contains("\r\nCc:"));
    EXPECT_FALSE(mime.contains("Bcc"));

    // Rendered again: a new Date line, the same parts.
    MimeMessage other(true);
    EXPECT_NE(qobject_cast<MimeMultiPart*>(other.getContent())->getBoundary(), b);
    QString const again = message.toString();
    // Comparing from index 5 leaves out the Date line at index 4 but takes in the Content-Type
    // line, so the boundary must stay the same between two renderings of one message.
    EXPECT_EQ(Lines(again).mid(5), l.mid(5));
}

TEST(MimeMessage, AddressesHeaderEncodingsAndRecipients)
{
    EmailAddress a("a@x.test");
    EmailAddress b("b@x.test");
    EmailAddress reply("r@x.test", "Rex");
    EmailAddress cc("c@x.test", "Cee");
    EmailAddress bcc("hidden@x.test", "Hidden");
    MimeMessage message(false);
    // The colon and the space in this name show whether an encoding is applied: they stay as they
    // are by default, and become =3A and _ in the quoted-printable form.
    EmailAddress* sender = new EmailAddress("s@x.test", "A: B");
    message.setSender(sender);
    message.addTo(&a);
    message.addTo(&b);
    message.addCc(&cc);
    message.addBcc(&bcc);
    message.setReplyTo(&reply);
    message.setSubject("Hi: there");
    message.setInReplyTo("id@x");
    MimeText text("t");
    message.setContent(&text);

    QStringList l = Lines(message.toString());
    EXPECT_EQ(l[0], "From: A: B <s@x.test>");
    EXPECT_EQ(l[1], "To: <a@x.test>, <b@x.test>");
    EXPECT_EQ(l[2], "Cc: Cee <c@x.test>");
    EXPECT_EQ(l[3], "Subject: Hi: there");
    EXPECT_EQ(l[4], "Reply-To:  Rex <r@x.test>");
    EXPECT_EQ(l[5], "MIME-Version: 1.0");
    EXPECT_EQ(l[6], "In-Reply-To: <id@x>");
    EXPECT_EQ(l[7], "References: <id@x>");
    EXPECT_FALSE(message.toString().contains("hidden"));
    // 7 is no recipient type. The result has two entries, as many as the To list, while Cc and Bcc
    // hold one each.
    EXPECT_EQ(message.getRecipients(static_cast<MimeMessage::RecipientType>(7)).size(), 2);
    EXPECT_EQ(message.getParts().size(), 1);

    // The encoding takes effect at the next toString(). It wraps the display name and the subject,
    // while the address in angle brackets stays readable.
    message.setHeaderEncoding(MimePart::EncodingQuotedPrintable);
    l = Lines(message.toString());
    EXPECT_EQ(l[0], "From: =?utf-8?Q?A=3A_B?= <s@x.test>");
    EXPECT_EQ(l[3], "Subject: =?utf-8?Q?Hi=3A_there?=");
    message.setHeaderEncoding(MimePart::EncodingBase64);
    l = Lines(message.toString());
    EXPECT_EQ(l[0], "From: =?utf-8?B?" + QString::fromLatin1(QByteArray("A: B").toBase64()) + "?= <s@x.test>");
}

// A name, an address or a subject with CR or LF in it stays on its header line; clean values
// are written byte for byte.
TEST(MimeMessage, HeaderValuesCannotStartLinesOfTheirOwn)
{
    MimeMessage message(true);
    message.setSender(new EmailAddress("unit@x.test", "Unit\r\nBcc: victim@x.test"));
    message.addRecipient(new EmailAddress("ops@x.test\r\nX-Injected: 1", "Ops\nX-Other: 2"));
    message.setSubject("ZRX Event Notification from Unit\r\nX-Subject-Injected: yes");
    // Here the line end sits in a file name, which goes into the headers of a part and not of the
    // message, so the loop below looks at every line of the mail.
    MimeFile file(QByteArray("x"), "evil\r\nContent-Type: text/html.txt");
    message.addPart(&file);
    QString const mime = message.toString();
    QStringList const l = Lines(mime);
    // CR and LF are dropped, not replaced by a space: "Unit\r\nBcc" becomes "UnitBcc".
    EXPECT_EQ(l[0], "From: UnitBcc: victim@x.test <unit@x.test>");
    EXPECT_EQ(l[1], "To: OpsX-Other: 2 <ops@x.testX-Injected: 1>");
    EXPECT_EQ(l[2], "Subject: ZRX Event Notification from UnitX-Subject-Injected: yes");
    for (QString const& line : l) {
        EXPECT_FALSE(line.startsWith("Bcc") || line.startsWith("X-") || line.startsWith("Content-Type: text/html"))
            << line.toStdString();
    }
    EXPECT_FALSE(mime.contains(QRegularExpression("[^\\r]\\n")));
    EXPECT_EQ(MimeHeaderValue("Plain name: ok <x>"), "Plain name: ok <x>");
}

// Base64 lines are 76 characters, quoted-printable lines at most 75 before their soft break,
// and an escape is never split.
TEST(MimeParts, LineBreakingAndEncodings)
{
    MimeAttachment attachment(QByteArray(100, 'z'), "data.bin");
    QStringList const a = Lines(attachment.toString());
    EXPECT_EQ(a[0], "Content-Type: application/octet-stream; name=\"data.bin\"");
    EXPECT_EQ(a[1], "Content-Transfer-Encoding: base64");
    EXPECT_EQ(a[2], "Content-disposition: attachment");
    EXPECT_EQ(a[3], "");
    // 100 bytes make 34 groups of three, the last one padded, so 136 base64 characters: one full
    // line of 76 and a rest of 60.
    EXPECT_EQ(a[4].size(), 76);
    EXPECT_EQ(a[5].size(), 60);
    EXPECT_EQ(QByteArray::fromBase64((a[4] + a[5]).toLatin1()), QByteArray(100, 'z'));

    MimeContentFormatter const f(76);
    QString const eighty(80, 'q');
    // The limit of 76 counts the "=" of the soft break, which leaves 75 for text. 80 characters
    // therefore split into 75 and 5.
    EXPECT_EQ(f.format(QuotedPrintable::encode(eighty.toLatin1()), true), QString(75, 'q') + "=\r\n" + QString(5, 'q'));
    EXPECT_EQ(QuotedPrintable::encode("a=b"), "a=3Db");
    // Tab, CR and LF are escaped like other control bytes, so a line end in the data cannot be
    // confused with a break put in by the formatter.
    EXPECT_EQ(QuotedPrintable::encode(QByteArray("\xc3\t\r\n\x7f", 5)), "=C3=09=0D=0A=7F");
    // An escape that would start in column 74 moves to the next line whole.
    QString const qp = f.format(QuotedPrintable::encode(QByteArray(73, 'a') + "=b"), true);
    // After 73 characters the escape "=3D" would end at column 76, one past the 75 allowed, so the
    // break comes before it. Decoding removes the soft break again.
    EXPECT_EQ(qp, QString(73, 'a') + "=\r\n=3Db");
    EXPECT_EQ(QuotedPrintable::decode(qp), QByteArray(73, 'a') + "=b");

    MimePart part;
    part.setContent("caf\xc3\xa9 \xe2\x82\xac");
    part.setEncoding(MimePart::Encoding7Bit);
    // The result matches a conversion to Latin-1 read back as UTF-8: the accented letter becomes
    // the single byte E9, which is not valid UTF-8 and shows as U+FFFD, and the euro sign has no
    // Latin-1 byte and becomes "?".
    EXPECT_TRUE(part.toString().endsWith(QString("caf") + QChar(0xFFFD) + " ?\r\n"));

    QTemporaryDir dir;
    // The folder is new and the file is never created, so there is nothing to read, yet the
    // headers must still come out, with the name taken without its folder.
    MimeInlineFile missing(new QFile(dir.filePath("missing.png")));
    missing.setContentId("logo");
    QStringList const m = Lines(missing.toString());
    EXPECT_EQ(m[0], "Content-Type: application/octet-stream; name=\"missing.png\"");
    EXPECT_EQ(m[2], "Content-ID: <logo>");
    EXPECT_EQ(m[3], "Content-Disposition: inline");
    EXPECT_EQ(m[5], "");
    MimeHtml html("<b>x</b>");
    EXPECT_TRUE(html.toString().startsWith("Content-Type: text/html; charset=utf-8\r\n"));
}

// After DATA every line end is CR LF, and a line that begins with "." gets another in front.
TEST(SmtpData, LineEndsThenDotStuffing)
{
    struct sCase {
        QString text;
        QByteArray sent;
    };
    // The order matters in "x\r.y": only once the lone CR has become CR LF does the dot stand at
    // the start of a line and get doubled. A last line without a line end, as in "a\n\nb", gets
    // none added.
    std::vector<sCase> const cases = {
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\rb\r", "a\r\nb\r\n"},
        {"a\n\nb", "a\r\n\r\nb"},
        {".\r\n", "..\r\n"},
        {"x\n.\n..y\n", "x\r\n..\r\n...y\r\n"},
        {"x\r.y", "x\r\n..y"},
        {"a.b\r\n", "a.b\r\n"},
    };
    for (sCase const& c : cases)
        EXPECT_EQ(SmtpClient::dataText(c.text), c.sent) << c.text.toStdString();
}

TEST(SmtpReplies, ReaderTakesCodesAndKnowsWhereARepliesEnds)
{
    struct sCase {
        QByteArray line;
        int code;
        SmtpReplyReader::Result result;
    };
    // A hyphen after the code announces more lines, while a space or nothing ends the reply. A
    // line without three leading digits gives code 0 and still counts as complete, so that a
    // caller does not wait for more.
    std::vector<sCase> const cases = {
        {"250 ok\r\n", 250, SmtpReplyReader::Complete},  {"250-PIPELINING\r\n", 250, SmtpReplyReader::Continues},
        {"250\r\n", 250, SmtpReplyReader::Complete},     {"25\r\n", 0, SmtpReplyReader::Complete},
        {"abc def\r\n", 0, SmtpReplyReader::Complete},   {"2a0 x\r\n", 0, SmtpReplyReader::Complete},
        {"554 5.7.1 no\r\n", 554, SmtpReplyReader::Complete},
    };
    for (sCase const& c : cases) {
        // Each case needs a fresh reader, because text() is compared with this one line alone,
        // line end included.
        SmtpReplyReader r;
        EXPECT_EQ(r.takeLine(c.line), c.result) << c.line.constData();
        EXPECT_EQ(r.code(), c.code);
        EXPECT_EQ(r.text(), QString::fromLatin1(c.line));
    }
    SmtpReplyReader r;
    QByteArray const line = "250-" + QByteArray(1000, 'x') + "\r\n";
    SmtpReplyReader::Result result = SmtpReplyReader::Continues;
    int lines = 0;
    // The bound of 1000 ends the loop even if the reader never reports TooLong. Each line has 1006
    // bytes, so the limit must be reached within 99 lines, or 99,594 bytes.
    while (result == SmtpReplyReader::Continues && lines < 1000) {
        result = r.takeLine(line);
        ++lines;
    }
    EXPECT_EQ(result, SmtpReplyReader::TooLong);
    EXPECT_LT(lines, 100);
}

TEST(SmtpAddresses, ControlCharactersAndAngleBracketsAreRefused)
{
    // The empty address and one with a space pass: the check concerns characters that could break
    // the command line, not whether the address is well formed.
    for (char const* good : {"a@b", "first.last+tag@example.test", "", "x y@z"})
        EXPECT_TRUE(SmtpClient::isAddressAcceptable(good)) << good;
    // Commands have the form RCPT TO:<address>, so the first entry would close the bracket, end
    // the line and start a second RCPT command. CR and LF are each tried alone too, since one of
    // them is enough for refusal.
    for (char const* bad : {"a@b>\r\nRCPT TO:<c@d", "a@b\n", "a\r@b", "<a@b", "a@b>", "a\t@b", "a\x01@b", "a\x7f@b"})
        EXPECT_FALSE(SmtpClient::isAddressAcceptable(bad)) << bad;
}

} // namespace test_mime_message
