/*
 * Assembles WAVE images in memory: the little-endian writers fill the format block and the chunk
 * headers, chunks are joined with +, and an outer header goes round the result. One helper runs
 * that whole path for a plain file, while a test that wants a broken one joins the pieces itself
 * before writing the bytes to disk.
 */
#pragma once
// Builds WAVE files byte by byte for the player's tests, including broken ones.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

class cWavFileBuilder
{
public:
    static void PutU16(QByteArray& b, uint16_t v)
    {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8));
    }
    static void PutU32(QByteArray& b, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    }
    // A negative declaredSize writes the body's real length; any other value goes into the header
    // as given, so the header can disagree with the bytes that follow.
    static QByteArray Chunk(char const* id, QByteArray const& body, int64_t declaredSize = -1)
    {
        QByteArray b(id, 4);
        PutU32(b, declaredSize < 0 ? uint32_t(body.size()) : uint32_t(declaredSize));
        return b + body;
    }
    static QByteArray Format(uint16_t tag, uint16_t channels, uint16_t bits, int extraBytes = 0, uint32_t rate = 48000)
    {
        QByteArray f;
        PutU16(f, tag);
        PutU16(f, channels);
        PutU32(f, rate);
        // Bytes per second: 48000 Hz, 2 channels and 24 bits give 48000 * 2 * 3 = 288000, and the
        // block size below is 6.
        PutU32(f, rate * channels * (bits / 8));
        PutU16(f, uint16_t(channels * (bits / 8)));
        PutU16(f, bits);
        f.append(QByteArray(extraBytes, '\0'));
        return f;
    }
    // Samples interleaved by channel, 16- or 24-bit little-endian.
    static QByteArray Samples(std::vector<int32_t> const& values, int bits)
    {
        QByteArray d;
        for (int32_t v : values) {
            d.append(char(v & 0xFF));
            d.append(char((v >> 8) & 0xFF));
            if (bits == 24)
                d.append(char((v >> 16) & 0xFF));
        }
        return d;
    }
    static QByteArray Riff(QByteArray const& chunks)
    {
        QByteArray b("RIFF", 4);
        // The 4 counts the "WAVE" tag; the 8 bytes of "RIFF" and the size itself stay out.
        PutU32(b, uint32_t(4 + chunks.size()));
        return b + QByteArray("WAVE", 4) + chunks;
    }
    static QByteArray Pcm(uint16_t channels, uint16_t bits, std::vector<int32_t> const& values, uint16_t tag = 1)
    {
        return Riff(Chunk("fmt ", Format(tag, channels, bits)) + Chunk("data", Samples(values, bits)));
    }
    static bool Write(QString const& path, QByteArray const& bytes)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        return f.write(bytes) == bytes.size();
    }
};
