// fuzz-links: SystemManager
// Arbitrary bytes as a show file: the reader unpacks and checks them in its private work
// folder. Whatever it decides, a refused file leaves no work folder, an accepted one keeps
// everything inside its "archive" folder, and nothing lands beside the work folder.
#include "SystemManager/ShowFileFormat.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

int EntriesBelow(QString const& root)
{
    int n = 0;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One private temporary folder for the whole run: the work folders are made in it.
    static QTemporaryDir base;
    static QString const tmp = [] {
        QString const t = base.path() + "/t";
        QDir().mkpath(t);
        qputenv("TMPDIR", QFile::encodeName(t));
        return t;
    }();
    QString const input = base.path() + "/input.cfg";
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        f.write(reinterpret_cast<char const*>(data), static_cast<qint64>(size));
    }
    {
        cShowFileReader reader;
        bool const ok = reader.Open(input);
        if (ok != reader.IsOpen())
            abort();
        if (ok) {
            // Only the work folder with its "archive" folder beside the input.
            QStringList const top = QDir(reader.WorkFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                                        QDir::Hidden | QDir::System);
            if (top != QStringList{"archive"})
                abort();
            reader.AudioFiles(1);
            reader.HasCustomControllerConfig();
        } else if (EntriesBelow(tmp) != 0) {
            abort();   // a refused file left something behind
        }
    }
    // The base holds the input and the (now empty) temporary folder, nothing else.
    if (EntriesBelow(tmp) != 0 || QDir(base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size() != 2)
        abort();
    return 0;
}
