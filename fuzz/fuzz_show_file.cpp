// fuzz-links: SystemManager
// Show files made of fuzzed members: "Mixer.cfg", "Version.txt", the unit-type member, the
// scene files, the custom-controller configuration, audio tracks, folders and entries of any
// name, type and target, packed into a valid archive as the program packs a show (a ustar
// archive, gzip'd), so that the reader gets past the unpacking to the members' own readers;
// or, for a damaged file, the bytes as they stand. Whatever the reader decides, a refused file
// leaves no work folder, an accepted one keeps everything inside its "archive" folder, and
// nothing lands beside the work folder. An accepted mixer configuration, fitted to each unit
// type, is one the unit can take, and comes back the same through its file text.
//
// Input: a flags byte, then members.
//   flags   bit 0: the rest of the input is the show file's bytes as they stand
//           bit 1: the members a written show holds ("Version.txt", a ZRX-64 unit-type member,
//                  a complete "CurrentSettings.dat") where the input gives none of that kind
//           bit 2: a plain tar rather than a gzip'd one
//           bit 3: an "archive/" folder entry first
//   member  UBYTE kind, UBYTE detail, UWORD length, that many bytes (cut short at the end).
//           Kinds (modulo 9), each inside "archive/" unless said otherwise:
//           0 "Mixer.cfg"; 1 "Version.txt"; 2 "CurrentSettings.dat"; 3 the scene file of
//           scene <detail>; 4 the unit-type member of type <detail> (4 and above: an unknown
//           tag); 5 "CustomControllerConfig.xml"; 6 a track in "Audio/" (detail: its suffix);
//           7 a folder (detail 0: "Audio", else the data is its name); 8 an entry whose whole
//           name is the data up to its first NUL, the rest its content, a regular file, a
//           folder or a symbolic link to the content (detail modulo 3), mode 0 when detail
//           bit 7 is set.
#include "FuzzArchive.h"

#include "SystemManager/ShowFileFormat.h"

#include "Common/MixerConfiguration.h"
#include "Common/MixerConfigurationFile.h"
#include "Common/Scene.h"
#include "TWNet/Core/Trace.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

namespace {

enum eKind { MIXER, VERSION, CURRENT_SETTINGS, SCENE, UNIT_TYPE, CUSTOM_CONTROLLER, TRACK, FOLDER, RAW, KINDS };

using sMember = sFuzzArchiveMember;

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

QByteArray InArchive(QString const& name) { return QByteArray(nShowFile::ARCHIVE_FOLDER_NAME) + '/' + name.toUtf8(); }

QByteArray CompleteScene()
{
    static QByteArray const bytes = [] {
        auto scene = std::make_unique<cUnitScene>();
        scene->Reset();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!scene->WriteSceneFile(buffer))
            abort();
        return buffer.data();
    }();
    return bytes;
}

// The members the input describes, and those a written show holds where asked for.
std::vector<sMember> Members(uint8_t flags, uint8_t const* data, size_t size)
{
    std::vector<sMember> members;
    std::set<int> kinds;
    size_t at = 0;
    while (at + 4 <= size && members.size() < 64) {
        int const kind = data[at] % KINDS;
        uint8_t const detail = data[at + 1];
        size_t length = static_cast<size_t>((data[at + 2] << 8) | data[at + 3]);
        at += 4;
        length = std::min(length, size - at);
        QByteArray const bytes(reinterpret_cast<char const*>(data + at), static_cast<int>(length));
        at += length;
        kinds.insert(kind);
        sMember m;
        m.content = bytes;
        switch (kind) {
        case MIXER: m.name = InArchive(QString::fromLatin1(MIXER_CONFIG_FILE_NAME)); break;
        case VERSION: m.name = InArchive(QString::fromLatin1(nShowFile::VERSION_FILE_NAME)); break;
        case CURRENT_SETTINGS: m.name = InArchive(QString::fromLatin1(nShowFile::CURRENT_SETTINGS_FILE_NAME)); break;
        case SCENE: m.name = InArchive(SceneFileName(detail)); break;
        case UNIT_TYPE:
            m.name = InArchive(detail < 4 ? nShowFile::UnitTypeFileName(detail)
                                          : QStringLiteral("UnitType_ZRX-%1-Unit.txt").arg(detail));
            break;
        case CUSTOM_CONTROLLER: m.name = InArchive(cFileLocations::CustomControllerConfigFilename()); break;
        case TRACK: {
            static char const* const suffixes[] = {".wav", ".MP3", ".flac", ".txt"};
            m.name = InArchive(QStringLiteral("%1/Track%2%3")
                                   .arg(QString::fromLatin1(nShowFile::AUDIO_FOLDER_NAME))
                                   .arg(detail >> 2)
                                   .arg(QString::fromLatin1(suffixes[detail & 3])));
            break;
        }
        case FOLDER:
            m.name = InArchive(detail == 0 ? QString::fromLatin1(nShowFile::AUDIO_FOLDER_NAME)
                                           : QString::fromUtf8(bytes));
            m.content.clear();
            m.type = AE_IFDIR;
            m.mode = 0755;
            break;
        default: {
            int const nul = bytes.indexOf('\0');
            m.name = nul < 0 ? bytes : bytes.left(nul);
            m.content = nul < 0 ? QByteArray() : bytes.mid(nul + 1);
            static unsigned const types[] = {AE_IFREG, AE_IFDIR, AE_IFLNK};
            m.type = types[(detail & 0x7F) % 3];
            m.mode = (detail & 0x80) ? 0 : m.type == AE_IFDIR ? 0755 : 0644;
            break;
        }
        }
        members.push_back(m);
    }
    if (flags & 2) {
        if (!kinds.count(VERSION))
            members.push_back({InArchive(QString::fromLatin1(nShowFile::VERSION_FILE_NAME)),
                               nShowFile::VersionFileText()});
        if (!kinds.count(UNIT_TYPE))
            members.push_back({InArchive(nShowFile::UnitTypeFileName(nZRXUnitType::ZRX_64_BRINDLET)), QByteArray()});
        if (!kinds.count(CURRENT_SETTINGS))
            members.push_back(
                {InArchive(QString::fromLatin1(nShowFile::CURRENT_SETTINGS_FILE_NAME)), CompleteScene()});
    }
    if (flags & 8) {
        sMember folder;
        folder.name = QByteArray(nShowFile::ARCHIVE_FOLDER_NAME) + '/';
        folder.type = AE_IFDIR;
        folder.mode = 0755;
        members.insert(members.begin(), folder);
    }
    return members;
}

// The crossover ways a zone is split into: a stereo pair's right zone has its left zone's,
// whatever its own entry holds.
int Ways(cMixerConfigurationBase const& config, int zone)
{
    bool const right = (zone & 1) && config.IsZoneStereoPair(zone / 2);
    return config.GetXOverWays(right ? zone - 1 : zone);
}

// Whether two configurations mean the same to the unit: zones, pairs, and the ways of every
// zone in use.
bool SameMeaning(cMixerConfigurationBase const& a, cMixerConfigurationBase const& b)
{
    if (a.GetNumberOfZones() != b.GetNumberOfZones())
        return false;
    for (int p = 0; p < a.NumberOfInputPairs(); ++p)
        if (a.IsInputStereoPair(p) != b.IsInputStereoPair(p))
            return false;
    for (int p = 0; p < a.NumberOfZonePairs(); ++p)
        if (a.IsZoneStereoPair(p) != b.IsZoneStereoPair(p))
            return false;
    for (int z = 0; z < a.GetNumberOfZones(); ++z)
        if (Ways(a, z) != Ways(b, z))
            return false;
    return true;
}

// An accepted configuration fitted to a unit of each size: valid for it, and meaning the same
// again once written out as file text and read back.
void CheckMixerConfig(sMixerConfigFileContents const& contents)
{
    for (UBYTE channels : {64, 32, 16}) {
        cMixerConfiguration config(channels, channels);
        ApplyMixerConfigFileContents(contents, config);
        if (!config.IsConfigValid())
            abort();
        cMixerConfiguration again(channels, channels);
        ApplyMixerConfigFileContents(ParseMixerConfigFileText(MixerConfigFileText(config)), again);
        if (!SameMeaning(again, config))
            abort();
    }
}

// The current settings of an accepted show, read as the restore reads them and rescanned
// against a ZRX-64's configuration.
void RescanCurrentSettings(QString const& archiveFolder)
{
    static std::unique_ptr<cUnitScene> const scene = std::make_unique<cUnitScene>();
    QFile file(QDir(archiveFolder).filePath(QString::fromLatin1(nShowFile::CURRENT_SETTINGS_FILE_NAME)));
    scene->Reset();
    if (!file.open(QIODevice::ReadOnly) || !scene->ReadSceneFile(file))
        abort();   // the reader accepted it as a complete scene
    cMixerConfiguration config(64, 64);
    scene->Rescan(config);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One private temporary folder for the whole run: the work folders are made in it.
    QString const& tmp = FuzzWorkFolders().tmp;
    if (size < 1)
        return 0;
    uint8_t const flags = data[0];
    QString const input = WriteFuzzArchiveInput(QStringLiteral("input.cfg"), data + 1, size - 1, flags & 1,
                                                !(flags & 4), [&] { return Members(flags, data + 1, size - 1); });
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
            for (int type = 0; type <= 4; ++type)
                reader.AudioFiles(type);
            reader.HasCustomControllerConfig();
            CheckMixerConfig(reader.MixerConfig());
            RescanCurrentSettings(reader.ArchiveFolder());
        } else if (EntriesBelow(tmp) != 0) {
            abort();   // a refused file left something behind
        }
    }
    // The base holds the input and the (now empty) temporary folder, nothing else.
    if (EntriesBelow(tmp) != 0 || QDir(FuzzWorkFolders().base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size() != 2)
        abort();
    return 0;
}
