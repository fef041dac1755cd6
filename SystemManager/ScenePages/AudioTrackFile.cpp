#include "SystemManager/ScenePages/AudioTrackFile.h"

#include "UnitFirmware/Core/Services/WAVDecode.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

// Inside the library's own namespace: these files are built in unity batches.
namespace nAudioTrackFile
{
namespace
{
QString const CUT_SHORT = QStringLiteral("its WAV header is cut short");
QString const PLAYED_FORMATS = QStringLiteral("the unit plays 16- and 24-bit PCM");

quint16 Little16(char const* p)
{
    return static_cast<quint16>(static_cast<quint8>(p[0]) | (static_cast<quint8>(p[1]) << 8));
}
quint32 Little32(char const* p)
{
    return quint32(Little16(p)) | (quint32(Little16(p + 2)) << 16);
}

// A chunk id as it may be shown: anything but printable ASCII as '?'.
QString ChunkName(QByteArray id)
{
    for (char& c : id)
        if (c < 0x20 || c > 0x7E)
            c = '?';
    return QString::fromLatin1(id);
}

// The decoder's chunk walk: chunk headers one after the other, the chunks between skipped by
// their size as it stands (no pad byte), none larger than its block buffer less one.
QString FindChunk(QFile& file, char const* id, quint32& size)
{
    for (;;) {
        QByteArray const header = file.read(8);
        if (header.size() < 8)
            return qstrcmp(id, "data") == 0 ? QStringLiteral("it has no audio data") : CUT_SHORT;
        size = Little32(header.constData() + 4);
        if (header.startsWith(id))
            return QString();
        if (size > quint32(cWAVDecode::BLOCK_BUFFER_SIZE - 1))
            return QStringLiteral("its '%1' chunk is too large for the unit's player to pass over (%2 bytes, at most %3)")
                .arg(ChunkName(header.left(4)))
                .arg(size)
                .arg(cWAVDecode::BLOCK_BUFFER_SIZE - 1);
        if (size > 0 && file.read(size).isEmpty())
            return CUT_SHORT;
    }
}

} // namespace

QString WhyUnplayableWav(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read");
    QByteArray const riff = file.read(12);
    if (!QByteArray("RIFF").startsWith(riff.left(4)))
        return QStringLiteral("it is not a WAV file");
    if (riff.size() < 12)
        return CUT_SHORT;
    if (riff.mid(8, 4) != "WAVE")
        return QStringLiteral("it is not a WAV file");
    quint32 size = 0;
    QString why = FindChunk(file, "fmt ", size);
    if (!why.isEmpty())
        return why;
    QByteArray const format = file.read(16);
    if (size < 16 || format.size() < 16)
        return QStringLiteral("its format chunk is cut short");
    quint16 const tag = Little16(format.constData());
    quint16 const channels = Little16(format.constData() + 2);
    quint16 const bits = Little16(format.constData() + 14);
    // The decoder passes over the rest of the format chunk this way (a longer chunk leaves it
    // inside the chunk, where it then looks for the data).
    file.read((size - 16) % 256);
    why = FindChunk(file, "data", size);
    if (!why.isEmpty())
        return why;
    if (tag != cWAVDecode::FORMAT_PCM && tag != cWAVDecode::FORMAT_EXTENSIBLE)
        return QStringLiteral("its samples are not PCM (format %1); %2").arg(tag).arg(PLAYED_FORMATS);
    if (bits != 16 && bits != 24)
        return QStringLiteral("its samples are %1-bit; %2").arg(bits).arg(PLAYED_FORMATS);
    if (channels == 0)
        return QStringLiteral("it has no channels");
    qint64 const frame = qint64(channels) * (bits / 8);
    if (frame > cWAVDecode::BLOCK_BUFFER_SIZE)
        return QStringLiteral("it has more channels (%1) than the unit's player takes").arg(channels);
    if (file.size() - file.pos() < frame)
        return QStringLiteral("it holds no audio");
    return QString();
}

namespace
{
// An ID3 tag or an MPEG audio frame header (sync bits, a layer, a bit rate and a sample rate).
bool LooksLikeMp3(QByteArray const& head)
{
    if (head.startsWith("ID3"))
        return true;
    if (head.size() < 4)
        return false;
    auto const b = [&head](int i) { return static_cast<quint8>(head[i]); };
    return b(0) == 0xFF && (b(1) & 0xE0) == 0xE0 && ((b(1) >> 1) & 3) != 0 && (b(2) >> 4) != 15 && ((b(2) >> 2) & 3) != 3;
}
} // namespace

QString WhyUnplayable(QString const& path, bool flacPlayable)
{
    QString const suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("wav"))
        return WhyUnplayableWav(path);
    QFile file(path);
    if (suffix == QLatin1String("mp3") || (suffix == QLatin1String("flac") && flacPlayable)) {
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("it cannot be read");
        QByteArray const head = file.read(4);
        if (suffix == QLatin1String("mp3"))
            return LooksLikeMp3(head) ? QString() : QStringLiteral("it is not an MP3 file");
        return head == "fLaC" ? QString() : QStringLiteral("it is not a FLAC file");
    }
    return flacPlayable ? QStringLiteral("the unit plays WAV, MP3 and FLAC files")
                        : QStringLiteral("the unit plays WAV and MP3 files");
}
} // namespace nAudioTrackFile
