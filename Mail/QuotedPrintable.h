#pragma once
// Quoted-printable: every byte but the blank and the printable ASCII other than "=" becomes
// "=" and two upper-case hexadecimal digits. Line lengths are the formatter's business.
#include <QByteArray>
#include <QString>

class QuotedPrintable
{
public:
    static QString encode(QByteArray const& input);
    // The bytes behind a quoted-printable text; soft line breaks go, a broken escape is kept
    // as it stands.
    static QByteArray decode(QString const& input);
};
