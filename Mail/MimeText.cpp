/*
 * Converts the text to UTF-8 only when prepared, so edits made before that are included.
 */
#include "Mail/MimeText.h"

MimeText::MimeText(QString const& text) : mTextContent(text)
{
    mContentType = QLatin1String("text/plain");
    mCharset = QLatin1String("utf-8");
    mEncoding = Encoding8Bit;
}

MimeText::~MimeText() = default;

void MimeText::prepare()
{
    mContent = mTextContent.toUtf8();
    MimePart::prepare();
}
