/*
 * Converts bytes to quoted-printable text and back. Decoding also accepts lower-case digits and
 * soft breaks that end in a lone LF, neither of which encode writes.
 */
#include "Mail/QuotedPrintable.h"

QString QuotedPrintable::encode(QByteArray const& input)
{
    static char const hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(input.size() * 3);
    for (char const ch : input) {
        unsigned char const b = static_cast<unsigned char>(ch);
        // CR and LF fall outside this range, so line ends are escaped too, as "=0D" and "=0A".
        if (b == ' ' || (b >= 33 && b <= 126 && b != '=')) {
            out += QLatin1Char(static_cast<char>(b));
        } else {
            out += QLatin1Char('=');
            // The high four bits come first: byte 0xE9 gives "=E9".
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0x0F]);
        }
    }
    return out;
}

QByteArray QuotedPrintable::decode(QString const& input)
{
    QByteArray const in = input.toLatin1();
    QByteArray out;
    out.reserve(in.size());
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (int i = 0; i < in.size(); ++i) {
        char const c = in.at(i);
        if (c != '=') {
            out += c;
            continue;
        }
        if (i + 2 < in.size() + 0 && in.at(i + 1) == '\r' && in.at(i + 2) == '\n') {
            i += 2;
            continue;
        }
        if (i + 1 < in.size() && in.at(i + 1) == '\n') {
            i += 1;
            continue;
        }
        int const hi = i + 1 < in.size() ? value(in.at(i + 1)) : -1;
        int const lo = i + 2 < in.size() ? value(in.at(i + 2)) : -1;
        // Only the "=" is copied and the scan goes on behind it, so "=4Z" comes out unchanged.
        if (hi < 0 || lo < 0) {
            out += c;
            continue;
        }
        // "=3D" has hi 3 and lo 13: 3 * 16 + 13 = 61, the "=" itself.
        out += static_cast<char>(hi << 4 | lo);
        i += 2;
    }
    return out;
}
