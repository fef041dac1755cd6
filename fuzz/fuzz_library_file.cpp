// fuzz-links: SystemManager
// Preset library entry files (".lbf") as they stand: the reader either refuses a file with its
// message and no object, or keeps objects that the writer turns back into the file's own
// leading bytes (the format has one spelling; bytes after the last object are ignored). An
// entry type the library does not know gives no object and no message.
#include "SystemManager/Library/LibraryEntry.h"
#include "SystemManager/Library/LibraryFile.h"
#include "TWNet/Core/Trace.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cNullEventLogger logger;
    static bool const installed = (cEventLogger::SetInstance(&logger), true);
    (void)installed;
    QByteArray const bytes(reinterpret_cast<char const*>(data), static_cast<int>(size));
    std::vector<sLibraryEntryObject> objects;
    QString const message = nLibraryFile::Decode(bytes, objects);
    if (!message.isEmpty()) {
        if (!objects.empty())
            abort();
        if (message != QLatin1String(nLibraryFile::VERSION_NOT_SUPPORTED_TEXT) &&
            message != QLatin1String(nLibraryFile::READ_ERROR_TEXT))
            abort();
        return 0;
    }
    if (bytes.isEmpty() || !nLibraryEntryType::IsValid(static_cast<unsigned char>(bytes[0]))) {
        if (!objects.empty())
            abort();
        return 0;
    }
    QByteArray const again = nLibraryFile::Encode(static_cast<unsigned char>(bytes[0]), objects);
    if (again.isEmpty() || again != bytes.left(again.size()))
        abort();
    return 0;
}
