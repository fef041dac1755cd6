/*
 * Turns a list of typed, opaque payloads into the bytes of an entry file and back, and reads or
 * writes such files on disk. Saving encodes everything in memory before it touches the disk, so
 * objects that do not fit leave an existing file alone. Loading reads a bounded number of bytes
 * and hands them to the decoder, which fills the caller's list only when the whole content holds
 * together.
 */
#include "SystemManager/Library/LibraryFile.h"

#include "SystemManager/Library/LibraryEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

char const* const nLibraryFile::VERSION_NOT_SUPPORTED_TEXT = "Library file version is not supported";
char const* const nLibraryFile::READ_ERROR_TEXT = "Error while reading library file";

QByteArray nLibraryFile::Encode(int entryType, std::vector<sLibraryEntryObject> const& objects, QString* error)
{
    // The empty array is the sign of failure. It cannot be mistaken for a result, since even an
    // entry without objects encodes to its three header bytes.
    auto fail = [error](QString const& why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    if (!nLibraryEntryType::IsValid(entryType))
        return fail(QStringLiteral("no entry type %1").arg(entryType));
    if (objects.size() > MAX_OBJECTS)
        return fail(QStringLiteral("%1 objects, at most %2 fit").arg(objects.size()).arg(MAX_OBJECTS));
    QByteArray bytes;
    bytes.append(char(entryType));
    bytes.append(char(VERSION));
    bytes.append(char(objects.size()));
    for (sLibraryEntryObject const& object : objects) {
        if (object.objectType > 0xFF || object.payload.size() > MAX_PAYLOAD)
            return fail(QStringLiteral("object of type %1 with %2 bytes does not fit")
                            .arg(object.objectType)
                            .arg(object.payload.size()));
        // The high byte goes first: a payload of 300 bytes is written as 1 and 44, and Decode
        // reads it back as 1 * 256 + 44.
        int const length = object.payload.size();
        bytes.append(char(object.objectType));
        bytes.append(char(length >> 8));
        bytes.append(char(length & 0xFF));
        bytes.append(object.payload);
    }
    return bytes;
}

QString nLibraryFile::Decode(QByteArray const& bytes, std::vector<sLibraryEntryObject>& objects)
{
    objects.clear();
    // Plain char may be signed; without the cast a count byte of 0xFF could read as -1 instead of
    // 255.
    auto byteAt = [&bytes](int offset) { return static_cast<unsigned char>(bytes[offset]); };
    // An empty file has no type byte to read: it cannot be taken for any version.
    if (bytes.isEmpty())
        return QString::fromLatin1(VERSION_NOT_SUPPORTED_TEXT);
    // The type is tested before the version, so an unknown type gives no message whatever its
    // version byte says. An empty message therefore does not prove that there are objects.
    if (!nLibraryEntryType::IsValid(byteAt(0)))
        return QString();
    if (bytes.size() < 2 || byteAt(1) < VERSION_MIN_SUPPORTED || byteAt(1) > VERSION_MAX_SUPPORTED)
        return QString::fromLatin1(VERSION_NOT_SUPPORTED_TEXT);
    if (bytes.size() < 3)
        return QString::fromLatin1(READ_ERROR_TEXT);
    int const count = byteAt(2);
    int offset = 3;
    // Objects gather here first, so a file that breaks off in the middle leaves the caller's list
    // empty rather than half filled.
    std::vector<sLibraryEntryObject> read;
    read.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Each length is checked against what is left before anything is taken.
        if (bytes.size() - offset < 3)
            return QString::fromLatin1(READ_ERROR_TEXT);
        sLibraryEntryObject object;
        object.objectType = byteAt(offset);
        int const length = (byteAt(offset + 1) << 8) | byteAt(offset + 2);
        offset += 3;
        if (bytes.size() - offset < length)
            return QString::fromLatin1(READ_ERROR_TEXT);
        object.payload = bytes.mid(offset, length);
        offset += length;
        read.push_back(std::move(object));
    }
    objects = std::move(read);
    return QString();
}

QString nLibraryFile::Load(QString const& path, std::vector<sLibraryEntryObject>& objects)
{
    objects.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString::fromLatin1(VERSION_NOT_SUPPORTED_TEXT);
    // A count byte and 16-bit lengths: no proper file is larger than this.
    constexpr qint64 LARGEST = 3 + qint64(MAX_OBJECTS) * (3 + MAX_PAYLOAD);
    // The read stops at LARGEST, 16712193 bytes, however big the file is; Decode ignores bytes
    // after the last object anyway.
    return Decode(file.read(LARGEST), objects);
}

bool nLibraryFile::Save(QString const& path, int entryType, std::vector<sLibraryEntryObject> const& objects,
                        QString& error)
{
    QByteArray const bytes = Encode(entryType, objects, &error);
    // Encode has already put the reason in error.
    if (bytes.isEmpty())
        return false;
    // The type folder may not exist yet, and QSaveFile does not create folders itself.
    QString const folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}
