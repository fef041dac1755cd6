/*
 * Assembles frames with big-endian words: F0, five header words, data and F7 for messages; E0, a
 * length word, data and E7 for utility frames. The end byte is a parameter so that tests can send
 * a wrong one.
 */
#pragma once
// Byte-level frame builders for transport tests.
#include "TWNet/Core/TWNetTypes.h"

#include <QByteArray>

inline void AppendWord(QByteArray& out, UWORD value)
{
    out.append(char(value >> 8));
    out.append(char(value & 0xFF));
}

inline QByteArray TWNetFrame(UWORD cid, UWORD dest, UWORD src, UWORD method, QByteArray const& data,
                             char end = char(0xF7))
{
    QByteArray f;
    f.append(char(0xF0));
    AppendWord(f, cid);
    AppendWord(f, dest);
    AppendWord(f, src);
    AppendWord(f, method);
    // LEN is 16 bits wide, so data beyond 65535 bytes would get a wrapped length.
    AppendWord(f, static_cast<UWORD>(data.size()));
    f.append(data);
    f.append(end);
    return f;
}

inline QByteArray UtilFrame(QByteArray const& data, char end = char(0xE7))
{
    QByteArray f;
    f.append(char(0xE0));
    AppendWord(f, static_cast<UWORD>(data.size()));
    f.append(data);
    f.append(end);
    return f;
}

inline QByteArray Hello(UBYTE kind, UBYTE version, UWORD port)
{
    QByteArray d;
    d.append(char(kind));
    d.append(char(version));
    AppendWord(d, port);
    return UtilFrame(d);
}
