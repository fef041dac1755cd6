/*
 * Packs a prepared folder into a compressed show file, and unpacks and checks such a file before
 * its contents are used. The writer needs Begin first, then the remaining members in the archive
 * folder, then Finish or FinishInBackground. The reader runs Start, CheckShow and Checked in that
 * order, with CheckShow on either the caller's thread or a worker. Workers get copies of the paths
 * and return their result through a queued call, so the members change only on the owner's thread.
 * Holding a work folder marks a show as active or open.
 */
#include "ShowFileFormat.h"

#include "ApplicationConstants.h"

#include "Common/ArchiveManager.h"
#include "Common/MixerConfiguration.h"
#include "Common/Scene.h"
#include "TWNet/Core/Trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

namespace nShowFile {

char const* const SHOW_FILE_SUFFIX = ".cfg";
char const* const ARCHIVE_FOLDER_NAME = "archive";
char const* const VERSION_FILE_NAME = "Version.txt";
char const* const AUDIO_FOLDER_NAME = "Audio";
char const* const PACKED_ARCHIVE_NAME = "archived.tar";
char const* const CURRENT_SETTINGS_FILE_NAME = "CurrentSettings.dat";

char const* const SAVE_FAILED_TEXT = "Error while writing configuration file...\nConfiguration not saved";
char const* const RESTORE_INCOMPATIBLE_VERSION_TEXT = "Unable to restore configuration - Incompatible version";
char const* const RESTORE_DAMAGED_TEXT =
    "Unable to restore configuration - The file is damaged or is not a configuration file";
char const* const RESTORE_UNSAFE_ENTRY_TEXT =
    "Unable to restore configuration - The file holds entries outside its folder";
char const* const RESTORE_UNKNOWN_UNIT_TYPE_TEXT = "Unable to restore configuration - Unknown unit type";
char const* const RESTORE_MISSING_MEMBER_TEXT = "Unable to restore configuration - The file lacks %1";
char const* const RESTORE_NO_WORK_FOLDER_TEXT = "Unable to restore configuration - No temporary folder can be made";

namespace {
// ShowUnitType probes exactly this many tags, so a new unit type needs a higher count to be
// recognised.
constexpr int kTagCount = 4;   // unit types 0..3

QByteArray Local(QString const& path) { return QFile::encodeName(path); }
} // namespace

bool IsValidShowVersion(int version) { return cSystemManagerConstants::IsValidShowVersion(version); }

QString UnitTypeTag(int unitType)
{
    nApplicationConstants::sUnitTypeTexts const* texts = nApplicationConstants::TextsForUnitType(unitType);
    return QString::fromLatin1(texts ? texts->typeText : "Error");
}

QString UnitTypeFileName(int unitType) { return QStringLiteral("UnitType_%1.txt").arg(UnitTypeTag(unitType)); }

// The match is exact: "show" becomes "show.cfg", "show.cfg" stays, and "show.CFG" becomes
// "show.CFG.cfg".
QString WithShowFileSuffix(QString const& path)
{
    QString const suffix = QString::fromLatin1(SHOW_FILE_SUFFIX);
    return path.endsWith(suffix, Qt::CaseSensitive) ? path : path + suffix;
}

QByteArray VersionFileText()
{
    return QByteArray::number(cSystemManagerConstants::SHOW_VERSION_WRITTEN_TO_CONFIG) + '\n' +
           nApplicationConstants::APPLICATION_VERSION_TEXT + '\n';
}

// The type is encoded in a member's name, not its contents, so only existence is tested. The
// lowest matching type wins.
int ShowUnitType(QString const& archiveFolder, bool* unknown)
{
    QDir const dir(archiveFolder);
    int type = -1;
    for (int i = 0; i < kTagCount && type < 0; ++i)
        if (QFileInfo(dir.filePath(UnitTypeFileName(i))).exists())
            type = i;
    if (unknown) {
        // The wildcard also finds tags this code does not know. One foreign tag gives size 1 with
        // type still -1, and two known tags give size 2; both set *unknown. No marker at all gives
        // size 0, which is not unknown and falls through to type 1.
        QStringList const members =
            dir.entryList({QStringLiteral("UnitType_*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
        *unknown = members.size() > 1 || (members.size() == 1 && type < 0);
    }
    return type < 0 ? 1 : type;
}

// A missing file and a first line that does not start with a number both give 0, so callers cannot
// tell them apart.
int ShowVersion(QString const& archiveFolder)
{
    QFile file(QDir(archiveFolder).filePath(QString::fromLatin1(VERSION_FILE_NAME)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // The first line is all that is read; a bounded read keeps a huge file harmless.
    QString line = QString::fromLatin1(file.readLine(64));
    QTextStream stream(&line);
    int version = 0;
    stream >> version;
    return stream.status() == QTextStream::Ok ? version : 0;
}

// The choice depends on the connected unit, not on the unit type stored in the show, so the same
// show can give different lists on different units.
QStringList ShowAudioFiles(QString const& archiveFolder, int connectedUnitType)
{
    QStringList patterns{QStringLiteral("*.wav"), QStringLiteral("*.mp3")};
    if (connectedUnitType == nZRXUnitType::ZRX_64_BRINDLET)
        patterns << QStringLiteral("*.flac");
    QDir dir(QDir(archiveFolder).filePath(QString::fromLatin1(AUDIO_FOLDER_NAME)));
    if (!dir.exists())
        return {};
    // Name filters match regardless of case unless QDir::CaseSensitive is given.
    return dir.entryList(patterns, QDir::Files, QDir::Unsorted);
}

bool ShowHasCustomControllerConfig(QString const& archiveFolder)
{
    return QFileInfo(QDir(archiveFolder).filePath(cFileLocations::CustomControllerConfigFilename())).isFile();
}

// PackShow and CheckShow both use this list, so the writer will not pack a show that the reader
// would refuse for a lacking member. Scene files are not in it and may be absent.
QStringList RequiredMembers()
{
    return {QString::fromLatin1(VERSION_FILE_NAME), QString::fromLatin1(CURRENT_SETTINGS_FILE_NAME),
            QString::fromLatin1(MIXER_CONFIG_FILE_NAME)};
}

QString FirstUnreadableSceneFile(QString const& archiveFolder)
{
    QDir const dir(archiveFolder);
    auto scene = std::make_unique<cUnitScene>();   // large: one, reused
    auto unreadable = [&](UWORD number) {
        QString const name = SceneFileName(number);
        QFile file(dir.filePath(name));
        // An absent scene is acceptable; only one that exists but cannot be opened or read whole
        // counts as unreadable.
        if (!file.exists())
            return false;
        // The object is shared by all reads, so it is cleared to keep the previous scene's data
        // out of this one.
        scene->Reset();
        bool const read = file.open(QIODevice::ReadOnly) && scene->ReadSceneFile(file);
        if (!read)
            TRACE_ERR("Show file member %s is not a complete scene", name.toLocal8Bit().constData());
        return !read;
    };
    if (unreadable(CURRENT_SETTINGS_SCENE_NUMBER))
        return SceneFileName(CURRENT_SETTINGS_SCENE_NUMBER);
    for (UWORD n = 0; n < NUMBER_OF_USER_SCENES; ++n)
        if (unreadable(n))
            return SceneFileName(n);
    return QString();
}

} // namespace nShowFile

using namespace nShowFile;

// ---------------------------------------------------------------------------------------------

cShowFileWorkFolder::cShowFileWorkFolder(QString const& prefix) : mPrefix(prefix) {}

cShowFileWorkFolder::~cShowFileWorkFolder() { Remove(); }

// Can be called again on the same object: an earlier folder is removed first. After a failure mDir
// is empty, so IsValid() is false and both path getters return an empty string.
bool cShowFileWorkFolder::Create()
{
    Remove();
    // QTemporaryDir replaces the six X characters with a unique suffix, so several work folders
    // with the same prefix can exist side by side.
    mDir = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).absoluteFilePath(mPrefix + "-XXXXXX"));
    if (!mDir->isValid()) {
        TRACE_ERR("Unable to create the work folder %s: %s", Local(mDir->path()).constData(),
                  mDir->errorString().toLocal8Bit().constData());
        mDir.reset();
        return false;
    }
    // ArchiveFolder() is built from Path(), which is empty until mDir is valid, so this must come
    // after the check above.
    if (!QDir().mkpath(ArchiveFolder())) {
        TRACE_ERR("Unable to create the folder %s", Local(ArchiveFolder()).constData());
        Remove();
        return false;
    }
    return true;
}

bool cShowFileWorkFolder::IsValid() const { return mDir && mDir->isValid(); }

QString cShowFileWorkFolder::Path() const { return IsValid() ? QDir(mDir->path()).absolutePath() : QString(); }

QString cShowFileWorkFolder::ArchiveFolder() const
{
    return IsValid() ? QDir(Path()).filePath(QString::fromLatin1(ARCHIVE_FOLDER_NAME)) : QString();
}

// Auto-removal has to be switched off before the reset, because the QTemporaryDir destructor would
// otherwise delete the folder. Path() is empty afterwards, so the caller must fetch the path
// first.
void cShowFileWorkFolder::Release()
{
    if (mDir)
        mDir->setAutoRemove(false);
    mDir.reset();
}

// Does nothing when there is no folder, so repeated calls are fine. The object lets go of the
// folder even if the removal fails, and the failure is only logged.
void cShowFileWorkFolder::Remove()
{
    if (mDir) {
        if (mDir->isValid() && !mDir->remove())
            TRACE_ERR("Unable to remove the work folder %s", Local(mDir->path()).constData());
        mDir.reset();
    }
}

// ---------------------------------------------------------------------------------------------

namespace {

// Writes data to the file whole, checking every step.
bool WriteWholeFile(QString const& path, QByteArray const& data)
{
    // QSaveFile writes to a temporary file and renames it on commit, so a failure leaves no
    // half-written file under the final name. Empty data works too: write() returns 0, which
    // equals the size, and commit() creates the empty file that Begin uses as unit type marker.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        TRACE_ERR("Unable to open %s for writing: %s", Local(path).constData(),
                  file.errorString().toLocal8Bit().constData());
        return false;
    }
    if (file.write(data) != data.size() || !file.commit()) {
        TRACE_ERR("Unable to write %s: %s", Local(path).constData(), file.errorString().toLocal8Bit().constData());
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace

cShowFileWriter::cShowFileWriter(QObject* parent) : QObject(parent)
{
    // A queued connection made here, on the writer's thread: the call that packing in the
    // background ends with carries only its text across, and no slot object is made and
    // dropped on the packing thread.
    connect(this, &cShowFileWriter::packedInBackground, this, &cShowFileWriter::Packed, Qt::QueuedConnection);
}

// The packing thread holds a pointer to this object and emits a signal through it, so the object
// must outlive the thread's work.
cShowFileWriter::~cShowFileWriter()
{
    if (mThread)
        mThread->wait();
}

QString cShowFileWriter::WorkFolder() const { return mWork ? mWork->Path() : QString(); }

QString cShowFileWriter::ArchiveFolder() const { return mWork ? mWork->ArchiveFolder() : QString(); }

// The reason goes only to the trace; the user gets one fixed text. The work folder is dropped
// before the signal, so a connected handler already sees IsActive() as false. The false result
// lets callers write "return Fail(...)".
bool cShowFileWriter::Fail(char const* what)
{
    TRACE_ERR("Configuration not saved to %s: %s", Local(mDestination).constData(), what);
    mWork.reset();
    emit saveFailed(QString::fromLatin1(SAVE_FAILED_TEXT));
    return false;
}

// Returns false without a signal while a show is being packed, since the worker is still using
// that show's folder. Otherwise an unfinished earlier show is discarded along with its folder.
bool cShowFileWriter::Begin(QString const& destination, int unitType)
{
    if (IsPacking())
        return false;
    mWork.reset();
    mDestination = WithShowFileSuffix(destination);
    mWork = std::make_unique<cShowFileWorkFolder>(QStringLiteral("systemmanagerwork"));
    if (!mWork->Create()) {
        TRACE_ERR("Unable to create temporary path for config save");
        return Fail("no work folder");
    }
    QDir const archive(mWork->ArchiveFolder());
    if (!WriteWholeFile(archive.filePath(UnitTypeFileName(unitType)), QByteArray()))
        return Fail("unit type file not written");
    if (!WriteWholeFile(archive.filePath(QString::fromLatin1(VERSION_FILE_NAME)), VersionFileText()))
        return Fail("version file not written");
    return true;
}

// Needs a show started by Begin; without one it returns false and emits nothing. It must run
// before Finish, because PackShow rejects a folder that has no mixer configuration.
bool cShowFileWriter::WriteMixerConfig(cMixerConfigurationBase const& config)
{
    if (!mWork)
        return false;
    if (!WriteMixerConfigFile(QDir(mWork->ArchiveFolder()).filePath(QString::fromLatin1(MIXER_CONFIG_FILE_NAME)),
                              config))
        return Fail("mixer configuration not written");
    return true;
}

namespace {

// Copies the file into a new file at destination in chunks; the destination is replaced only
// by the complete copy.
bool CopyWholeFile(QString const& sourcePath, QString const& destination)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        TRACE_ERR("Unable to open %s: %s", Local(sourcePath).constData(), source.errorString().toLocal8Bit().constData());
        return false;
    }
    QSaveFile file(destination);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        TRACE_ERR("Unable to open %s for writing: %s", Local(destination).constData(),
                  file.errorString().toLocal8Bit().constData());
        return false;
    }
    // Copying in chunks of 1 << 20 = 1048576 bytes keeps memory use small for large shows. A
    // source of 2500000 bytes takes three passes: 1048576, 1048576 and 402848.
    qint64 copied = 0;
    QByteArray chunk;
    while (!source.atEnd()) {
        chunk = source.read(1 << 20);
        // An empty chunk before the end of the source means a read error; without this test the
        // loop could spin forever.
        if (chunk.isEmpty() || file.write(chunk) != chunk.size()) {
            TRACE_ERR("Unable to copy %s to %s", Local(sourcePath).constData(), Local(destination).constData());
            file.cancelWriting();
            return false;
        }
        copied += chunk.size();
    }
    // The total is compared with the source's size before the commit, so a copy that came out
    // short or long never replaces the destination. Returning without a commit makes QSaveFile
    // discard its temporary file.
    if (copied != source.size() || !file.commit()) {
        TRACE_ERR("Unable to write %s: %s", Local(destination).constData(), file.errorString().toLocal8Bit().constData());
        return false;
    }
    return true;
}

} // namespace

// Uses no object state, which is what lets Finish and the worker thread share it. The returned
// text is a reason for the trace, and an empty string means success.
QString cShowFileWriter::PackShow(QString const& workFolder, QString const& archiveFolder, QString const& destination)
{
    QDir const archive(archiveFolder);
    for (QString const& member : RequiredMembers())
        if (!QFileInfo(archive.filePath(member)).isFile())
            return QStringLiteral("%1 missing").arg(member);

    // The packed file goes into the work folder beside the archive folder, not inside it, so it
    // cannot become part of its own contents.
    QString const requested = QDir(workFolder).filePath(QString::fromLatin1(PACKED_ARCHIVE_NAME));
    QString const packed = cArchiveManager::ArchiveFileName(requested, cArchiveManager::GZIP_COMPRESSION);
    if (!cArchiveManager::ArchiveDirectory(archiveFolder, requested, cArchiveManager::GZIP_COMPRESSION, nullptr))
        return QStringLiteral("packing failed");

    // The packed file must hold every member of the folder.
    qint64 bytes = 0;
    // Paths are made relative to the work folder so that they can be compared with the names
    // listed in the packed file. The byte total is a by-product and is not used.
    QStringList const onDisk = cArchiveManager::GetArchiveFilePathList(
        cArchiveManager::GetRecursiveFilePathList(archiveFolder, bytes), workFolder);
    QStringList listed = cArchiveManager::GetFileList(packed);
    for (QString& name : listed)
        while (name.endsWith('/'))
            name.chop(1);   // folders are listed with a trailing slash
    // The test goes one way: each path on disk must be listed, while additional listed entries are
    // accepted.
    for (QString const& name : onDisk)
        if (!listed.contains(name))
            return QStringLiteral("packed file incomplete");

    // Only this last step touches the destination, so any earlier failure leaves an existing show
    // file as it was.
    if (!CopyWholeFile(packed, destination))
        return QStringLiteral("show file not written");
    return QString();
}

// Both ways of finishing end here, on the writer's thread. Exactly one of finished and saveFailed
// is emitted unless the show is already gone.
bool cShowFileWriter::Packed(QString const& failure)
{
    if (!mWork)
        return false;   // aborted meanwhile
    if (!failure.isEmpty())
        return Fail(failure.toLocal8Bit().constData());
    // After background packing the worker has usually deleted the folder already; removing a
    // folder that no longer exists counts as success. The reset precedes the signal, so handlers
    // see an inactive writer.
    mWork.reset();
    emit finished(mDestination);
    return true;
}

// Blocks the caller for the whole packing. It returns false without a signal when no show was
// begun or one is still being packed.
bool cShowFileWriter::Finish()
{
    if (!mWork || IsPacking())
        return false;
    return Packed(PackShow(mWork->Path(), mWork->ArchiveFolder(), mDestination));
}

bool cShowFileWriter::FinishInBackground()
{
    if (!mWork || IsPacking())
        return false;
    // Copies are taken here because the worker must not read mWork or mDestination, which belong
    // to the writer's thread.
    QString const work = mWork->Path();
    QString const archive = mWork->ArchiveFolder();
    QString const destination = mDestination;
    mThread = QThread::create([this, work, archive, destination] {
        QString const failure = PackShow(work, archive, destination);
        // The folder is this show's own: removed here, so that the caller's thread never
        // waits for the removal of a large folder.
        QDir(work).removeRecursively();
        // Delivered on the writer's thread; dropped when the writer is gone.
        emit packedInBackground(failure, QPrivateSignal());
    });
    // The thread object deletes itself through its creator's event loop. mThread is a QPointer and
    // turns null at that moment, so the "if (mThread)" tests never see a dangling pointer.
    connect(mThread, &QThread::finished, mThread, &QObject::deleteLater);
    mThread->start();
    return true;
}

// A finished thread may still await its deletion, so a non-null pointer alone does not mean that
// packing goes on.
bool cShowFileWriter::IsPacking() const { return mThread && !mThread->isFinished(); }

// Packing cannot be interrupted, so this blocks until the worker ends. Only then may the folder
// go, because the worker reads from it.
void cShowFileWriter::Abort()
{
    if (mThread)
        mThread->wait();
    mWork.reset();
}

// ---------------------------------------------------------------------------------------------

namespace {

// An entry name that stays inside "archive": relative, without "." or ".." steps.
bool IsSafeEntryName(QString const& name)
{
    // "archive/Audio/a.wav" and the folder entry "archive/" pass, the latter because empty parts
    // are skipped. "/archive/a", "other/a", "./archive/a" and "archive/../a" are refused.
    // Backslashes are refused outright, since some platforms treat them as separators.
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\'))
        return false;
    QStringList const parts = name.split('/', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.first() != QLatin1String(ARCHIVE_FOLDER_NAME))
        return false;
    for (QString const& part : parts)
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return false;
    return true;
}

} // namespace

cShowFileReader::cShowFileReader(QObject* parent) : QObject(parent) {}

// The checking thread posts its result to this object, so it must end first. The remover uses only
// its own copy of the path; waiting for it lets the deletion complete.
cShowFileReader::~cShowFileReader()
{
    if (mThread)
        mThread->wait();
    if (mRemover)
        mRemover->wait();
}

QString cShowFileReader::WorkFolder() const { return mWork ? mWork->Path() : QString(); }

QString cShowFileReader::ArchiveFolder() const { return mWork ? mWork->ArchiveFolder() : QString(); }

QString cShowFileReader::MixerConfigPath() const
{
    return mWork ? QDir(mWork->ArchiveFolder()).filePath(QString::fromLatin1(MIXER_CONFIG_FILE_NAME)) : QString();
}

QStringList cShowFileReader::AudioFiles(int connectedUnitType) const
{
    return mWork ? ShowAudioFiles(mWork->ArchiveFolder(), connectedUnitType) : QStringList();
}

bool cShowFileReader::HasCustomControllerConfig() const
{
    return mWork && ShowHasCustomControllerConfig(mWork->ArchiveFolder());
}

// The wait comes first because the worker may still be unpacking into the folder. Clearing
// mChecking makes a result that is already queued return without effect.
void cShowFileReader::Close()
{
    if (mThread)
        mThread->wait();
    mChecking = false;
    mWork.reset();
}

void cShowFileReader::CloseInBackground()
{
    if (mThread)
        mThread->wait();
    mChecking = false;
    // With no folder on disk there is nothing to hand to a thread.
    if (!mWork || !mWork->IsValid()) {
        mWork.reset();
        return;
    }
    // mRemover can track only one thread, so an earlier removal has to end before the pointer is
    // reused.
    if (mRemover)
        mRemover->wait();
    // The order matters: the path is empty after Release(), and without Release() the reset would
    // delete the folder on this thread.
    QString const work = mWork->Path();
    mWork->Release();
    mWork.reset();
    mRemover = QThread::create([work] {
        if (!QDir(work).removeRecursively())
            TRACE_ERR("Unable to remove the work folder %s", Local(work).constData());
    });
    connect(mRemover, &QThread::finished, mRemover, &QObject::deleteLater);
    mRemover->start();
}

// The error text is stored and the folder dropped before the signal, so a handler can already read
// LastError() and sees IsOpen() as false. The text stays until the next Start().
bool cShowFileReader::Refuse(QString const& message)
{
    TRACE_ERR("%s", message.toLocal8Bit().constData());
    mWork.reset();
    mLastError = message;
    emit restoreRefused(message);
    return false;
}

// The checks run from cheap to costly and stop at the first failure. contents is filled along the
// way, so it is meaningful only when the returned message is empty.
QString cShowFileReader::CheckShow(QString const& showFilePath, QString const& workFolder,
                                   QString const& archiveFolder, sShowFileContents& contents)
{
    if (!QFileInfo(showFilePath).isFile())
        return QString::fromLatin1(RESTORE_DAMAGED_TEXT);

    // Every entry must lie inside "archive"; the extraction itself refuses links out of it.
    QStringList const entries = cArchiveManager::GetFileList(showFilePath);
    // All names are checked before anything is extracted, so one bad entry refuses the show with
    // nothing written to disk.
    for (QString const& name : entries)
        if (!IsSafeEntryName(name)) {
            TRACE_ERR("Show file entry '%s' lies outside its folder", name.toLocal8Bit().constData());
            return QString::fromLatin1(RESTORE_UNSAFE_ENTRY_TEXT);
        }
    // An empty listing is treated as damage, which covers a file that is not an archive at all.
    if (entries.isEmpty() || !cArchiveManager::Extract(showFilePath, workFolder))
        return QString::fromLatin1(RESTORE_DAMAGED_TEXT);

    QFileInfo const archiveInfo(archiveFolder);
    // isDir() follows links, so a link named like the folder would pass without the second test.
    if (!archiveInfo.isDir() || archiveInfo.isSymLink())
        return QString::fromLatin1(RESTORE_INCOMPATIBLE_VERSION_TEXT);

    contents.version = ShowVersion(archiveFolder);
    if (!IsValidShowVersion(contents.version))
        return QString::fromLatin1(RESTORE_INCOMPATIBLE_VERSION_TEXT);

    bool unknownType = false;
    contents.unitType = ShowUnitType(archiveFolder, &unknownType);
    if (unknownType)
        return QString::fromLatin1(RESTORE_UNKNOWN_UNIT_TYPE_TEXT);

    for (QString const& member : RequiredMembers())
        if (!QFileInfo(QDir(archiveFolder).filePath(member)).isFile())
            return QString::fromLatin1(RESTORE_MISSING_MEMBER_TEXT).arg(member);

    // A mixer configuration that exists but cannot be read is reported with the same text as a
    // missing one.
    if (!ReadMixerConfigFile(QDir(archiveFolder).filePath(QString::fromLatin1(MIXER_CONFIG_FILE_NAME)),
                             contents.mixerConfig))
        return QString::fromLatin1(RESTORE_MISSING_MEMBER_TEXT).arg(QString::fromLatin1(MIXER_CONFIG_FILE_NAME));
    // Every scene is read before anything is sent, so that a damaged one leaves the unit as
    // it was.
    if (!FirstUnreadableSceneFile(archiveFolder).isEmpty())
        return QString::fromLatin1(RESTORE_DAMAGED_TEXT);
    return QString();
}

// Waits for earlier threads, then puts the results back to their defaults, so a refused show
// leaves unit type 1 and version 0 rather than the previous show's values. A failure here has
// already emitted restoreRefused.
bool cShowFileReader::Start()
{
    if (mThread)
        mThread->wait();
    if (mRemover)
        mRemover->wait();
    mWork.reset();
    mUnitType = 1;
    mVersion = 0;
    mMixerConfig = sMixerConfigFileContents();
    mLastError.clear();
    mWork = std::make_unique<cShowFileWorkFolder>(QStringLiteral("systemmanagerrestore"));
    if (!mWork->Create()) {
        TRACE_ERR("Unable to create temporary path for config restore");
        return Refuse(QString::fromLatin1(RESTORE_NO_WORK_FOLDER_TEXT));
    }
    return true;
}

// Both ways of opening end here, on the reader's thread. The results are copied before opened() is
// emitted, so handlers can use the getters at once.
bool cShowFileReader::Checked(QString const& refusal, sShowFileContents const& contents)
{
    if (!refusal.isEmpty())
        return Refuse(refusal);
    mUnitType = contents.unitType;
    mVersion = contents.version;
    mMixerConfig = contents.mixerConfig;
    emit opened();
    return true;
}

bool cShowFileReader::Open(QString const& showFilePath)
{
    // The running check is tested first, because Start() would replace the work folder that the
    // check is using.
    if (IsChecking() || !Start())
        return false;
    sShowFileContents contents;
    QString const refusal = CheckShow(showFilePath, mWork->Path(), mWork->ArchiveFolder(), contents);
    return Checked(refusal, contents);
}

bool cShowFileReader::OpenInBackground(QString const& showFilePath)
{
    if (IsChecking() || !Start())
        return false;
    QString const work = mWork->Path();
    QString const archive = mWork->ArchiveFolder();
    // Set before the thread starts and cleared only when its result is delivered, so a second open
    // is refused even after the thread's own work has ended.
    mChecking = true;
    mThread = QThread::create([this, showFilePath, work, archive] {
        sShowFileContents contents;
        QString const refusal = CheckShow(showFilePath, work, archive, contents);
        if (!refusal.isEmpty())
            QDir(work).removeRecursively();   // here rather than on the reader's thread
        // With the reader as context object, the call runs on the reader's thread and is discarded
        // if the reader has been destroyed. The refusal and contents are captured by value, since
        // the worker's locals are gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, refusal, contents] {
                if (!mChecking)
                    return;   // closed meanwhile
                // Cleared before Checked() emits its signal, so a handler can open another show
                // straight away.
                mChecking = false;
                Checked(refusal, contents);
            },
            Qt::QueuedConnection);
    });
    connect(mThread, &QThread::finished, mThread, &QObject::deleteLater);
    mThread->start();
    return true;
}
