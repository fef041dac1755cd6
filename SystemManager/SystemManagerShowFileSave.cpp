// Saving the connected unit's whole configuration as a show file.
//
// The save is a chain of steps that wait for the unit, all on the GUI thread: the scenes are
// fetched by the scenes archiver (polled every 100 ms), the audio tracks and the
// custom-controller configuration are downloaded by their backends when chosen, then
// "Mixer.cfg" is written and the work folder is packed into the show file on a worker thread.
// Every step is checked: a failure removes the work folder and ends the save. The main dialog
// tells the user how the save ended: where the show went, or that the configuration was not
// saved. The show file is replaced only by a complete new one.
#include "SystemManager/SystemManager.h"

#include "Common/ScenesArchiverRestorer.h"
#include "SystemManager/FileDialogFolders.h"
#include "SystemManager/ShowFileConfigOptions.h"
#include "SystemManager/ShowFileFormat.h"
#include "SystemManager/ShowFileNames.h"
#include "SystemManager/ShowFileNeighbours.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QDir>
#include <QFileInfo>

using namespace nConfigOptionsNameSpace;
namespace nb = nShowFileNeighbours;

namespace {
char const* const SCENES_ARCHIVER_NAME = "SM Scenes Archiver";
char const* const UNIT_SCENE_MANAGER_NAME = "Unit Scene Manager";

char const* const SAVE_AUDIO_FAILED_TEXT = "Error while downloading audio from unit...\nConfiguration not saved";
char const* const SAVE_CUSTOM_CONTROLLER_FAILED_TEXT =
    "Error while downloading Custom Controller configuration...\nUnit Configuration not saved";
char const* const SAVE_SCENES_FAILED_TEXT = "Error while downloading presets from unit...\nConfiguration not saved";
char const* const SAVE_NOT_CONNECTED_TEXT = "Not connected to a unit...\nConfiguration not saved";
char const* const RESTORE_CONNECTION_ENDED_TEXT =
    "The connection to the unit ended...\nConfiguration not fully restored";
char const* const SAVE_BAD_LOCATION_TEXT = "The chosen location is not a local file...\nConfiguration not saved";
char const* const SAVE_DONE_TEXT = "Configuration saved to\n%1";

QString Text(char const* text) { return QString::fromLatin1(text); }
} // namespace

// ---- shared by save and restore

void cSystemManager::sScenesArchiverDeleter::operator()(cScenesArchiverRestorer* archiver) const
{
    // A network object: deleted while no message can be dispatched to it.
    cSyscallMessagesPollLocker lock;
    delete archiver;
}

QString cSystemManager::ConfigWorkFolder() const
{
    if (mWritingConfig && mShowFileWriter)
        return mShowFileWriter->WorkFolder();
    if (mRestoringConfig && mShowFileReader)
        return mShowFileReader->WorkFolder();
    return QString();
}

QString cSystemManager::ConfigArchiveFolder() const
{
    if (mWritingConfig && mShowFileWriter)
        return mShowFileWriter->ArchiveFolder();
    if (mRestoringConfig && mShowFileReader)
        return mShowFileReader->ArchiveFolder();
    return QString();
}

void cSystemManager::StartConfigCheck(int ms, void (cSystemManager::*check)())
{
    // One check timer for the whole chain, so that a check never runs twice.
    mConfigCheckTimer.stop();
    disconnect(&mConfigCheckTimer, &QTimer::timeout, this, nullptr);
    mConfigCheckTimer.setSingleShot(true);
    connect(&mConfigCheckTimer, &QTimer::timeout, this, check);
    mConfigCheckTimer.start(ms);
}

void cSystemManager::StartScenesArchiver(bool restore)
{
    QString const folder = ConfigArchiveFolder();
    cSyscallMessagesPollLocker lock;
    // The previous run's archiver goes first: the new one takes its name.
    delete mRetiredScenesArchiver.release();
    mScenesArchiver.reset(new cScenesArchiverRestorer(SCENES_ARCHIVER_NAME, ConnectedUnitPath(UNIT_SCENE_MANAGER_NAME),
                                                      folder, restore));
}

void cSystemManager::StopScenesArchiver(bool* failed)
{
    if (failed)
        *failed = mScenesArchiver && mScenesArchiver->RunFailed();
    if (!mScenesArchiver)
        return;
    // A finished run sends nothing more; while the message-poll thread may still be busy
    // delivering what it sent, the archiver is only put aside. One still running (its run
    // ended early) is deleted now, so that it stops at once.
    if (!mScenesArchiver->IsBusy()) {
        if (mRetiredScenesArchiver) {
            mScenesArchiver.reset();
            return;
        }
        mRetiredScenesArchiver = std::move(mScenesArchiver);
        return;
    }
    mScenesArchiver.reset();
}

int cSystemManager::configOptions() const { return mConfigOptions; }

QString cSystemManager::fileNameForQUrl(QUrl Url) const { return cShowFileNames::FileNameOf(Url); }

QUrl cSystemManager::fileDialogFolder(QString Dialog) const { return cFileDialogFolders::FolderFor(Dialog); }

void cSystemManager::rememberFileDialogFolder(QString Dialog, QUrl Chosen) { cFileDialogFolders::Remember(Dialog, Chosen); }

int cSystemManager::configProgress() const
{
    if (mWritingConfig) {
        int const tracks = nb::TrackCount(mAudioPlaybackBackend);
        int const total = 500 + ((mConfigOptions & CONFIG_OPTIONS_AUDIO) ? 50 * tracks : 0);
        int const scale = (mConfigOptions & CONFIG_OPTIONS_CUSTOM_CONTROLLER) ? 90 : 95;
        switch (mConfigStage) {
        case 0: {
            if (!mScenesArchiver)
                return 95;
            int const n = mScenesArchiver->CurrentSceneNumber();
            return n <= 500 ? n * scale / total : 0;
        }
        case 1: {
            // Before and after the download the audio share is all done: the custom
            // controller's share starts there.
            if (nb::DownloadAllAudioStatus(mAudioPlaybackBackend) != 1)
                return scale;
            int const p = nb::DownloadAllAudioProgress(mAudioPlaybackBackend);
            return (p * tracks * 50 / 100 + 500) * scale / total;
        }
        case 2:
            return int(nb::DownloadProgress(mCustomControllerConfigClient) * 5 + 90);
        default:
            return 95;
        }
    }
    if (mRestoringConfig) {
        int const total = 500 + ((mConfigOptions & CONFIG_OPTIONS_AUDIO) ? 50 * mRestoreAudioFileCount : 0);
        int const scale = (mConfigOptions & CONFIG_OPTIONS_CUSTOM_CONTROLLER) ? 95 : 100;
        switch (mConfigStage) {
        case 0: {
            if (!mScenesArchiver)
                return 0;
            int const n = mScenesArchiver->CurrentSceneNumber();
            if (n <= 500)
                return n * scale / total;
            return mRestoreMixerWait ? 0 : 500 * scale / total;
        }
        case 1: {
            double x = (mRestoreAudioFileCount - nb::FilesRemaining(mAudioPlaybackBackend) - 1) +
                       nb::FileProgress(mAudioPlaybackBackend);
            if (x < 0)
                x = 0;
            return int(x * 50 + 500) * scale / total;
        }
        case 2:
            return int(nb::UploadProgress(mCustomControllerConfigClient) * 5 + 95);
        default:
            return 100;
        }
    }
    return 0;
}

int cSystemManager::availableWriteConfigOptions() const
{
    int options = 0;
    if (mConnectionState == CONNECTED && mAudioPlaybackBackend && nb::TrackCount(mAudioPlaybackBackend) >= 1)
        options |= CONFIG_OPTIONS_AUDIO;
    if (mCustomControllerConfigClient && nb::UnitHasCustomControllerConfig(mCustomControllerConfigClient))
        options |= CONFIG_OPTIONS_CUSTOM_CONTROLLER;
    return options;
}

void cSystemManager::ConfigConnectionChanged()
{
    if (mConnectionState == CONNECTED)
        return;
    // Packing needs nothing more of the unit: that save ends as it would have.
    if (mWritingConfig && !mSavePacking) {
        TRACE_ERR("The unit's connection ended during the save; configuration not saved");
        EndSave(Text(SAVE_NOT_CONNECTED_TEXT));
    }
    if (mRestoringConfig || mRestoreFinishing) {
        bool const sent = mRestoreMixerSent || mRestoreFinishing;
        TRACE_ERR("The unit's connection ended during the restore");
        // The unit is gone: nothing of it to link again.
        EndRestore(sent ? Text(RESTORE_CONNECTION_ENDED_TEXT) : QString(), false);
    }
}

// ---- the save

void cSystemManager::EndSave(QString const& message)
{
    mConfigCheckTimer.stop();
    StopScenesArchiver(nullptr);
    if (mShowFileWriter)
        mShowFileWriter->Abort();   // removes the work folder
    mSavePacking = false;
    mWritingConfig = false;
    mConfigStage = 3;
    emit writingConfigChanged();
    setBusy(false);
    // Shown once the busy overlay is gone (QML holds the dialog back while busy).
    if (!message.isEmpty())
        showMainDialog(message, false);
}

void cSystemManager::writeConfig(QUrl Location, int ConfigOptions)
{
    if (mWritingConfig || mRestoringConfig) {
        TRACE_ERR("A configuration %s is running; the save to %s is ignored", mWritingConfig ? "save" : "restore",
                  Location.toString().toLocal8Bit().constData());
        return;
    }

    setBusy(true);
    mRestoringConfig = false;
    mWritingConfig = true;
    mConfigStage = 0;
    emit restoringConfigChanged();
    emit writingConfigChanged();
    // Only what the unit can give: a chosen option that is not offered is dropped.
    mConfigOptions = ConfigOptions & availableWriteConfigOptions();
    if (mConfigOptions != (ConfigOptions & (CONFIG_OPTIONS_AUDIO | CONFIG_OPTIONS_CUSTOM_CONTROLLER)) ||
        (ConfigOptions & ~(CONFIG_OPTIONS_AUDIO | CONFIG_OPTIONS_CUSTOM_CONTROLLER)))
        TRACE_ERR("Save options %d reduced to %d (what the unit offers)", ConfigOptions, mConfigOptions);

    if (mConnectionState != CONNECTED || !mMixerConfigurationHub) {
        TRACE_ERR("No connected unit; configuration not saved");
        EndSave(Text(SAVE_NOT_CONNECTED_TEXT));
        return;
    }
    QString const destination = Location.isLocalFile() ? Location.toLocalFile() : QString();
    if (destination.isEmpty() || QFileInfo(destination).fileName().isEmpty()) {
        TRACE_ERR("Save location %s is not a local file; configuration not saved",
                  Location.toString().toLocal8Bit().constData());
        EndSave(Text(SAVE_BAD_LOCATION_TEXT));
        return;
    }

    connect(this, &cSystemManager::connectionStatusChanged, this, &cSystemManager::ConfigConnectionChanged,
            Qt::UniqueConnection);
    if (!mShowFileWriter) {
        mShowFileWriter = new cShowFileWriter(this);
        connect(mShowFileWriter, &cShowFileWriter::saveFailed, this, [this](QString message) {
            if (mWritingConfig)
                EndSave(message);
        });
        connect(mShowFileWriter, &cShowFileWriter::finished, this, [this](QString path) {
            if (!mWritingConfig)
                return;
            TRACE("Configuration saved to %s", QFile::encodeName(path).constData());
            EndSave(Text(SAVE_DONE_TEXT).arg(QDir::toNativeSeparators(path)));
        });
    }
    // The work folder with "UnitType_<tag>.txt" and "Version.txt"; a failure has ended the
    // save through saveFailed.
    if (!mShowFileWriter->Begin(destination, mUnitType))
        return;

    StartScenesArchiver(false);
    StartConfigCheck(100, &cSystemManager::writeConfigCheckScenesComplete);
    emit configProgressChanged();
}

void cSystemManager::writeConfigCheckScenesComplete()
{
    if (!mWritingConfig || mConfigStage != 0 || !mScenesArchiver)
        return;
    emit configProgressChanged();
    if (mScenesArchiver->IsBusy()) {
        StartConfigCheck(100, &cSystemManager::writeConfigCheckScenesComplete);
        return;
    }
    writeConfigAfterScenesComplete();
}

void cSystemManager::writeConfigAfterScenesComplete()
{
    if (!mWritingConfig || mConfigStage != 0 || !mScenesArchiver)
        return;
    bool failed = false;
    StopScenesArchiver(&failed);
    // Without every scene the show is not complete: restoring it would delete the scenes it
    // lacks on the unit.
    QString const currentSettings = QDir(ConfigArchiveFolder()).filePath(nShowFile::CURRENT_SETTINGS_FILE_NAME);
    if (failed || !QFileInfo(currentSettings).isFile()) {
        TRACE_ERR("The unit's scenes could not all be fetched; configuration not saved");
        EndSave(Text(SAVE_SCENES_FAILED_TEXT));
        return;
    }

    if (mConfigOptions & CONFIG_OPTIONS_AUDIO) {
        mConfigStage = 1;
        QString const audio = QDir(ConfigArchiveFolder()).filePath(nShowFile::AUDIO_FOLDER_NAME);
        if (!QDir().mkpath(audio)) {
            TRACE_ERR("Unable to create the folder %s", QFile::encodeName(audio).constData());
            EndSave(Text(nShowFile::SAVE_FAILED_TEXT));
            return;
        }
        if (!nb::DownloadAllAudio(mAudioPlaybackBackend, audio)) {
            EndSave(Text(SAVE_AUDIO_FAILED_TEXT));
            return;
        }
        // A download that did not start (another one is running) would never report.
        if (mWritingConfig && mConfigStage == 1 && nb::DownloadAllAudioStatus(mAudioPlaybackBackend) == 0) {
            TRACE_ERR("The audio download did not start; configuration not saved");
            EndSave(Text(SAVE_AUDIO_FAILED_TEXT));
        }
        return;
    }
    if (mConfigOptions & CONFIG_OPTIONS_CUSTOM_CONTROLLER) {
        WriteConfigCustomControllerStep();
        return;
    }
    writeConfigAfterCustomControllerConfigDownloadComplete();
}

void cSystemManager::WriteConfigCustomControllerStep()
{
    mConfigStage = 2;
    if (!nb::DownloadConfig(mCustomControllerConfigClient, ConfigArchiveFolder())) {
        TRACE_ERR("The custom-controller configuration download did not start; configuration not saved");
        EndSave(Text(SAVE_CUSTOM_CONTROLLER_FAILED_TEXT));
    }
}

void cSystemManager::writeConfigAfterAudioDownloadComplete()
{
    if (!mWritingConfig || mConfigStage != 1)
        return;
    if (mConfigOptions & CONFIG_OPTIONS_CUSTOM_CONTROLLER) {
        WriteConfigCustomControllerStep();
        return;
    }
    writeConfigAfterCustomControllerConfigDownloadComplete();
}

void cSystemManager::writeConfigAfterAudioDownloadError()
{
    if (!mWritingConfig || mConfigStage != 1)
        return;
    TRACE_ERR("The audio download failed; configuration not saved");
    EndSave(Text(SAVE_AUDIO_FAILED_TEXT));
}

void cSystemManager::writeConfigAfterCustomControllerConfigDownloadError()
{
    if (!mWritingConfig || mConfigStage != 2)
        return;
    TRACE_ERR("The custom-controller configuration download failed; configuration not saved");
    EndSave(Text(SAVE_CUSTOM_CONTROLLER_FAILED_TEXT));
}

void cSystemManager::writeConfigAfterCustomControllerConfigDownloadComplete()
{
    // Reached once per save, after the scenes and the chosen downloads.
    if (!mWritingConfig || mSavePacking || mScenesArchiver || mConfigStage == 3)
        return;
    if (mConfigStage == 2 && !nShowFile::ShowHasCustomControllerConfig(ConfigArchiveFolder())) {
        TRACE_ERR("The custom-controller configuration download left no %s; configuration not saved",
                  cFileLocations::CustomControllerConfigFilename().toLocal8Bit().constData());
        EndSave(Text(SAVE_CUSTOM_CONTROLLER_FAILED_TEXT));
        return;
    }
    if (!mMixerConfigurationHub || mConnectionState != CONNECTED) {
        TRACE_ERR("The unit's connection ended during the save; configuration not saved");
        EndSave(Text(SAVE_NOT_CONNECTED_TEXT));
        return;
    }
    QString const mixerConfig = QDir(ConfigArchiveFolder()).filePath(MIXER_CONFIG_FILE_NAME);
    if (!mMixerConfigurationHub->WriteConfig(mixerConfig)) {
        EndSave(Text(nShowFile::SAVE_FAILED_TEXT));
        return;
    }
    // Packing and copying run on a worker thread; finished or saveFailed ends the save.
    mSavePacking = true;
    mConfigStage = 3;
    emit configProgressChanged();
    if (!mShowFileWriter->FinishInBackground()) {
        TRACE_ERR("The show file could not be packed");
        EndSave(Text(nShowFile::SAVE_FAILED_TEXT));
    }
}
