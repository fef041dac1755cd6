#pragma once
// Show files (".cfg"): a gzip'd tar of a folder named "archive" made inside a work folder.
// Members of "archive":
//   "UnitType_<tag>.txt"          empty; tag "ZRX-64-Unit", "ZRX-32-Unit", "ZRX-16-Unit" or "Error"
//   "Version.txt"                 "4\n" and the application's version text and "\n"
//   "Scene<n>.dat", "CurrentSettings.dat"   the scene files of the scenes archiver
//   "Audio/"                      the unit's playback tracks (optional)
//   "CustomControllerConfig.xml"  the custom-controller configuration (optional)
//   "Mixer.cfg"                   the mixer configuration (Common/MixerConfigurationFile.h)
//
// cShowFileWriter fills a private work folder and packs it into the show file; the show file
// is replaced only by a complete new one. cShowFileReader unpacks a show file into its own
// private work folder and refuses a file that is damaged, holds entries outside its folder,
// carries an unknown version or unit type or lacks a member every show file holds. Both tell
// the user about a failure through a signal (the owner shows it in its main dialog) and remove
// their work folder on failure and on destruction.
#include "Common/FileLocations.h"
#include "Common/MixerConfigurationFile.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class QTemporaryDir;
class cMixerConfigurationBase;

namespace nShowFile {
// The version written and the versions accepted are cSystemManager's
// (cSystemManagerConstants, ApplicationConstants.h); the version text is the application's.
bool IsValidShowVersion(int version);

extern char const* const SHOW_FILE_SUFFIX;      // ".cfg"
extern char const* const ARCHIVE_FOLDER_NAME;   // "archive"
extern char const* const VERSION_FILE_NAME;     // "Version.txt"
extern char const* const AUDIO_FOLDER_NAME;     // "Audio"
extern char const* const PACKED_ARCHIVE_NAME;   // "archived.tar" (written as "archived.tar.gz")
extern char const* const CURRENT_SETTINGS_FILE_NAME;   // "CurrentSettings.dat"

// What the user is told.
extern char const* const SAVE_FAILED_TEXT;
extern char const* const RESTORE_INCOMPATIBLE_VERSION_TEXT;   // "Unable to restore configuration - Incompatible version"
extern char const* const RESTORE_DAMAGED_TEXT;
extern char const* const RESTORE_UNSAFE_ENTRY_TEXT;
extern char const* const RESTORE_UNKNOWN_UNIT_TYPE_TEXT;
extern char const* const RESTORE_MISSING_MEMBER_TEXT;   // %1: the member's name
extern char const* const RESTORE_NO_WORK_FOLDER_TEXT;

// "ZRX-64-Unit" (1), "ZRX-32-Unit" (2), "ZRX-16-Unit" (3), "Error" (0 and anything else).
QString UnitTypeTag(int unitType);
// "UnitType_<tag>.txt".
QString UnitTypeFileName(int unitType);
// The path with ".cfg" appended unless it ends with exactly ".cfg" (case-sensitive).
QString WithShowFileSuffix(QString const& path);
// "4\nV1.31 - Rev. 76070\n".
QByteArray VersionFileText();

// The unit type of an unpacked show: the first of the tags "Error", "ZRX-64-Unit",
// "ZRX-32-Unit", "ZRX-16-Unit" whose member exists; 1 when there is none. *unknown (when
// given) is set when "archive" holds a "UnitType_" member other than exactly one known tag.
int ShowUnitType(QString const& archiveFolder, bool* unknown = nullptr);
// The first line of "Version.txt" as a decimal number; 0 when missing or unreadable.
int ShowVersion(QString const& archiveFolder);
// Names of the audio files directly inside "Audio" that the connected unit type takes
// (".wav", ".mp3", and on a ZRX-64 also ".flac", any case), in directory order.
QStringList ShowAudioFiles(QString const& archiveFolder, int connectedUnitType);
bool ShowHasCustomControllerConfig(QString const& archiveFolder);
// Members every show file holds besides its "UnitType_" member.
QStringList RequiredMembers();
// The name of the first scene file in "archive" ("CurrentSettings.dat", "Scene1.dat" ...
// "Scene500.dat") that is not a complete scene; empty when every one present reads whole.
QString FirstUnreadableSceneFile(QString const& archiveFolder);
} // namespace nShowFile

// A private, uniquely named temporary folder of this process (mode 0700) holding the
// "archive" folder; removed with everything in it by Remove() and by the destructor.
class cShowFileWorkFolder
{
public:
    // prefix names the folder ("systemmanagerwork", "systemmanagerrestore"); a unique suffix
    // is added.
    explicit cShowFileWorkFolder(QString const& prefix);
    ~cShowFileWorkFolder();
    cShowFileWorkFolder(cShowFileWorkFolder const&) = delete;
    cShowFileWorkFolder& operator=(cShowFileWorkFolder const&) = delete;

    // Creates the work folder and its "archive" folder; false (logged) on failure.
    bool Create();
    bool IsValid() const;
    QString Path() const;
    QString ArchiveFolder() const;
    void Remove();
    // Forgets the folder without removing it (whoever took its path removes it).
    void Release();

private:
    QString mPrefix;
    std::unique_ptr<QTemporaryDir> mDir;
};

class cShowFileWriter : public QObject
{
    Q_OBJECT
public:
    explicit cShowFileWriter(QObject* parent = nullptr);
    ~cShowFileWriter() override;

    // Starts a show: the destination (".cfg" appended as needed), a new work folder with its
    // "archive" folder, "UnitType_<tag>.txt" and "Version.txt". False after a failure (work
    // folder removed, saveFailed emitted).
    bool Begin(QString const& destination, int unitType);
    // Writes "Mixer.cfg" into the archive folder; false after a failure as above.
    bool WriteMixerConfig(cMixerConfigurationBase const& config);
    // Packs the archive folder and puts the show file in place (an existing file is replaced
    // only by the complete new one); the work folder is removed either way. True and finished
    // emitted on success; false and saveFailed on failure.
    bool Finish();
    // The same on a worker thread, so that packing a large show never holds up the caller's
    // thread (the work folder is removed there too); finished or saveFailed follows on the
    // writer's thread. False when nothing was started (no show begun, or packing already).
    bool FinishInBackground();
    bool IsPacking() const;
    // Ends a show without a file and without a message (the caller reports its own failure).
    void Abort();

    // Checks the members and packs the archive folder into destination; empty on success,
    // else what failed. Touches nothing but these paths (runs on any thread).
    static QString PackShow(QString const& workFolder, QString const& archiveFolder, QString const& destination);

    bool IsActive() const { return mWork != nullptr; }
    QString Destination() const { return mDestination; }
    QString WorkFolder() const;
    QString ArchiveFolder() const;

signals:
    void saveFailed(QString message);
    void finished(QString showFilePath);
    // From the packing thread to the writer's own: what packing in the background ended with.
    void packedInBackground(QString failure, QPrivateSignal);

private:
    bool Fail(char const* what);
    bool Packed(QString const& failure);

    std::unique_ptr<cShowFileWorkFolder> mWork;
    QString mDestination;
    QPointer<QThread> mThread;
};

class cShowFileReader : public QObject
{
    Q_OBJECT
public:
    explicit cShowFileReader(QObject* parent = nullptr);
    ~cShowFileReader() override;

    // Unpacks and checks the show file. False after a refusal: restoreRefused(message)
    // emitted, work folder removed, nothing else changed.
    bool Open(QString const& showFilePath);
    // The same with the unpacking and checks on a worker thread: opened() or restoreRefused
    // follows on the reader's thread. False when the check could not start (refused already,
    // or a check is running).
    bool OpenInBackground(QString const& showFilePath);
    bool IsChecking() const { return mChecking; }
    // Removes the work folder (after the restore or when it is cancelled).
    void Close();
    // The same, with the removal on a worker thread; a later Open waits for it.
    void CloseInBackground();

    bool IsOpen() const { return mWork != nullptr; }
    QString WorkFolder() const;
    QString ArchiveFolder() const;
    QString MixerConfigPath() const;
    int UnitType() const { return mUnitType; }
    int Version() const { return mVersion; }
    sMixerConfigFileContents const& MixerConfig() const { return mMixerConfig; }
    QString LastError() const { return mLastError; }

    QStringList AudioFiles(int connectedUnitType) const;
    bool HasCustomControllerConfig() const;

    // What a checked show holds.
    struct sShowFileContents {
        int unitType = 1;
        int version = 0;
        sMixerConfigFileContents mixerConfig;
    };
    // Unpacks the show into workFolder and checks it; empty when it is accepted, else the
    // message to show. Touches nothing but these paths (runs on any thread).
    static QString CheckShow(QString const& showFilePath, QString const& workFolder, QString const& archiveFolder,
                             sShowFileContents& contents);

signals:
    void opened();
    void restoreRefused(QString message);

private:
    bool Refuse(QString const& message);
    bool Start();
    bool Checked(QString const& refusal, sShowFileContents const& contents);

    std::unique_ptr<cShowFileWorkFolder> mWork;
    int mUnitType = 1;
    int mVersion = 0;
    sMixerConfigFileContents mMixerConfig;
    QString mLastError;
    bool mChecking = false;
    QPointer<QThread> mThread;
    QPointer<QThread> mRemover;
};
