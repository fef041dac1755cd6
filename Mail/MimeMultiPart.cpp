#include "Mail/MimeMultiPart.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {
QString const& TypeName(int type)
{
    static QString const names[] = {
        QStringLiteral("multipart/mixed"),     QStringLiteral("multipart/digest"),
        QStringLiteral("multipart/alternative"), QStringLiteral("multipart/related"),
        QStringLiteral("multipart/report"),    QStringLiteral("multipart/signed"),
        QStringLiteral("multipart/encrypted"),
    };
    return names[type];
}

bool IsKnownType(int type) { return type >= MimeMultiPart::Mixed && type <= MimeMultiPart::Encrypted; }
} // namespace

MimeMultiPart::MimeMultiPart(MultiPartType type)
{
    mType = IsKnownType(type) ? type : Related;
    mContentType = TypeName(mType);
    mEncoding = Encoding8Bit;
    // The boundary must not occur in the content: an MD5 over 16 fresh random bytes, so that
    // no text in a mail (a log line, say) can be made to match it ahead of time.
    quint32 seed[4];
    QRandomGenerator::system()->fillRange(seed);
    QByteArray const bytes(reinterpret_cast<char const*>(seed), sizeof seed);
    mBoundary = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

MimeMultiPart::~MimeMultiPart() = default;

void MimeMultiPart::setMimeType(MultiPartType type)
{
    if (!IsKnownType(type))
        return;
    mType = type;
    mContentType = TypeName(type);
}

void MimeMultiPart::prepare()
{
    QString content;
    for (MimePart* part : mParts) {
        content += QLatin1String("--") + mBoundary + QLatin1String("\r\n");
        part->prepare();
        content += part->toString();
    }
    content += QLatin1String("--") + mBoundary + QLatin1String("--\r\n");
    mContent = content.toUtf8();
    MimePart::prepare();
}
