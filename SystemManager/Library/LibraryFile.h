#pragma once
// The entry file (".lbf") of the preset library: the entry type, the file version and the
// object count, one byte each, then per object its type byte, a big-endian 16-bit payload
// length and the payload (the unit object's status record, kept as opaque bytes). Nothing
// follows the last object; a reader ignores whatever does.
#include <QByteArray>
#include <QString>
#include <vector>

struct sLibraryEntryObject {
    quint32 objectType = 0;
    QByteArray payload;
};

namespace nLibraryFile
{
constexpr char const* EXTENSION = ".lbf";
constexpr int VERSION = 1;
constexpr int VERSION_MIN_SUPPORTED = 1;
constexpr int VERSION_MAX_SUPPORTED = 1;
// A count byte and a 16-bit length bound what one file can hold.
constexpr int MAX_OBJECTS = 255;
constexpr int MAX_PAYLOAD = 65535;

extern char const* const VERSION_NOT_SUPPORTED_TEXT;   // "Library file version is not supported"
extern char const* const READ_ERROR_TEXT;              // "Error while reading library file"

// The file's bytes; empty (with the reason in error) when the objects do not fit the format.
QByteArray Encode(int entryType, std::vector<sLibraryEntryObject> const& objects, QString* error = nullptr);

// Reads a file's bytes into objects: "" on success (an entry type above 12 gives no object
// and no message), else the message, with objects emptied.
QString Decode(QByteArray const& bytes, std::vector<sLibraryEntryObject>& objects);

// Reads the file at path the same way; a file that cannot be opened reads as an unsupported
// version.
QString Load(QString const& path, std::vector<sLibraryEntryObject>& objects);

// Writes the file whole or not at all (a file of that name is replaced only by a complete
// one). False with the reason in error.
bool Save(QString const& path, int entryType, std::vector<sLibraryEntryObject> const& objects, QString& error);
} // namespace nLibraryFile
