#include "Mail/MimeContentFormatter.h"

MimeContentFormatter::MimeContentFormatter(int maxLength) : mMaxLength(maxLength) {}

QString MimeContentFormatter::format(QString const& content, bool quotedPrintable) const
{
    QString out;
    out.reserve(content.size() + content.size() / (mMaxLength > 0 ? mMaxLength : 1) * 3 + 3);
    int column = 0;
    for (QChar const c : content) {
        ++column;
        if (!quotedPrintable) {
            if (column > mMaxLength) {
                out += QLatin1String("\r\n");
                column = 1;
            }
            out += c;
            continue;
        }
        if (c == QLatin1Char('\n')) {
            out += c;
            column = 0;
            continue;
        }
        // Room is kept for the soft break's "=", and an escape starts only where all three of
        // its characters fit.
        if (column > mMaxLength - 1 || (c == QLatin1Char('=') && column > mMaxLength - 3)) {
            out += QLatin1String("=\r\n");
            column = 1;
        }
        out += c;
    }
    return out;
}
