// fuzz-links: TWNet_QT
// Messages of a file transfer from a peer, fed to the receiving side in turn: a header
// (every field checked before it is used), body pieces, cancels. Files may only appear in
// the receiving folder, and only complete ones: nothing is left beside it, and no
// temporary file stays behind once the transfer is dropped.
//
// Input: a sequence of messages, each a big-endian UWORD length and that many bytes (the
// last one cut short where the input ends).
#include "TWNet/Core/Trace.h"
#include "TWNet/QT/TWNetFileTransfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {


QTemporaryDir* gRoot = nullptr;

QStringList Entries(QString const& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static cNullEventLogger logger;
    cEventLogger::SetInstance(&logger);
    gRoot = new QTemporaryDir;
    // Relative paths land in the root too, where the check below sees them.
    QDir::setCurrent(gRoot->path());
    std::atexit([] {
        delete gRoot;   // removes the folder
        gRoot = nullptr;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    QString const folder = gRoot->filePath("in");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    {
        std::unique_ptr<cTWNetFileTransfer> transfer(cTWNetFileTransfer::Construct());
        size_t offset = 0;
        for (int n = 0; n < 64 && offset + 2 <= size; ++n) {
            size_t length = (static_cast<size_t>(data[offset]) << 8) | data[offset + 1];
            offset += 2;
            if (length > size - offset)
                length = size - offset;
            cTWNetMessage message(static_cast<UWORD>(length));
            if (length)
                memcpy(message.GetDataBuffer(), data + offset, length);
            offset += length;
            transfer->UnpackMessage(message, QDir(folder), QString(), nullptr);
            if (transfer->IsDone())
                transfer.reset(cTWNetFileTransfer::Construct());
        }
    }
    if (Entries(gRoot->path()) != QStringList{"in"})
        abort();   // written beside the receiving folder
    for (QString const& name : Entries(folder))
        if (!QFileInfo(QDir(folder).filePath(name)).isFile())
            abort();
    return 0;
}
