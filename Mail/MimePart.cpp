/*
 * Renders a part into mText: its header lines, a blank line, then the content in the chosen
 * transfer encoding. toString calls the virtual prepare once; a subclass first fills mContent or
 * mHeader and then calls this prepare, which reads them and sets mPrepared.
 */
#include "Mail/MimePart.h"

#include "Mail/QuotedPrintable.h"

MimePart::MimePart() = default;

MimePart::~MimePart() = default;

void MimePart::addHeaderLine(QString const& line) { mHeader += MimeHeaderValue(line) + QLatin1String("\r\n"); }

QString MimePart::toString()
{
    // Setters do not clear the flag: a value changed after the first rendering shows only once
    // prepare is called again.
    if (!mPrepared)
        prepare();
    return mText;
}

void MimePart::prepare()
{
    mText = QLatin1String("Content-Type: ") + MimeHeaderValue(mContentType);
    if (!mContentName.isEmpty())
        mText += QLatin1String("; name=\"") + MimeHeaderValue(mContentName) + QLatin1Char('"');
    if (!mCharset.isEmpty())
        mText += QLatin1String("; charset=") + MimeHeaderValue(mCharset);
    // A container's boundary is made of hexadecimal digits, so it needs no quotes.
    if (!mBoundary.isEmpty())
        mText += QLatin1String("; boundary=") + mBoundary;
    mText += QLatin1String("\r\n");

    mText += QLatin1String("Content-Transfer-Encoding: ");
    switch (mEncoding) {
    case Encoding7Bit:
        mText += QLatin1String("7bit");
        break;
    case Encoding8Bit:
        mText += QLatin1String("8bit");
        break;
    case EncodingBase64:
        mText += QLatin1String("base64");
        break;
    case EncodingQuotedPrintable:
        mText += QLatin1String("quoted-printable");
        break;
    }
    mText += QLatin1String("\r\n");

    if (!mContentId.isEmpty())
        mText += QLatin1String("Content-ID: <") + MimeHeaderValue(mContentId) + QLatin1String(">\r\n");

    // Extra lines must each end in CR LF, as addHeaderLine makes them; the one added here is then
    // the blank line that ends the header.
    mText += mHeader + QLatin1String("\r\n");

    switch (mEncoding) {
    case Encoding7Bit:
        // 7-bit content carries ASCII only: what is not Latin-1 becomes "?", and what is
        // Latin-1 but not ASCII is no valid UTF-8 byte and becomes the replacement character.
        mText += QString::fromUtf8(QString::fromUtf8(mContent).toLatin1());
        break;
    case Encoding8Bit:
        mText += QString::fromUtf8(mContent);
        break;
    case EncodingBase64:
        mText += mFormatter.format(QString::fromLatin1(mContent.toBase64()));
        break;
    case EncodingQuotedPrintable:
        mText += mFormatter.format(QuotedPrintable::encode(mContent), true);
        break;
    }
    mText += QLatin1String("\r\n");
    mPrepared = true;
}

QString MimeHeaderValue(QString const& value)
{
    if (!value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')))
        return value;
    QString clean = value;
    // Nothing takes their place: "a", CR LF, "b" becomes "ab".
    clean.remove(QLatin1Char('\r'));
    clean.remove(QLatin1Char('\n'));
    return clean;
}
