// Restoring a show file or a factory template into the connected unit.
//
// The file is unpacked and checked on a worker thread before anything is sent: a damaged,
// truncated or hostile file (an entry outside its folder, an unknown version or unit type, a
// missing or unreadable member) is refused with a main-dialog message and the unit is left
// as it was. An accepted file may offer optional parts; QML then asks the user
// (showRestoreConfigOptions) and continues or cancels. The restore then runs in a fixed order,
// each step waiting for the unit: the mixer configuration, the scenes, the audio tracks, the
// custom-controller configuration, and a last wait until the unit's power-supply status
// answers again. The waits for the unit are bounded. The main dialog then names the show
// restored, or says what of it did not reach the unit.
#include "SystemManager/SystemManager.h"

#include "Common/MeteringRepeater.h"
#include "Common/ScenesArchiverRestorer.h"
#include "SystemManager/ShowFileConfigOptions.h"
#include "SystemManager/ShowFileFormat.h"
#include "SystemManager/ShowFileNames.h"
#include "SystemManager/ShowFileNeighbours.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace nConfigOptionsNameSpace;
namespace nb = nShowFileNeighbours;

namespace {
char const* const METERING_SOURCES_NAME = "Metering Sources";
char const* const PSU_STATUS_MONITOR_NAME = "Unit PSU Status Monitor";
constexpr UBYTE METERING_UNLINK = 255;
// The message-poll queue counts as delivered below this many messages; checked this often,
// at most this many times.
constexpr u32 DRAINED_QUEUE_MESSAGES = 64;
constexpr int DRAIN_CHECK_MS = 20;
constexpr int MAX_DRAIN_CHECKS = 500;

char const* const RESTORE_CUSTOM_CONTROLLER_FAILED_TEXT =
    "Error while uploading Custom Controller configuration...\nConfiguration not fully restored";
char const* const RESTORE_NOT_CONNECTED_TEXT = "Unable to restore configuration - Not connected to a unit";
char const* const RESTORE_SCENES_INCOMPLETE_TEXT =
    "Error while restoring presets to unit...\nConfiguration not fully restored";
char const* const RESTORE_MIXER_TIMED_OUT_TEXT =
    "The unit did not report its new mixer configuration...\nConfiguration not fully restored";
char const* const RESTORE_BAD_TEMPLATE_TEXT = "Unable to restore configuration - No such template";
char const* const RESTORE_AUDIO_FAILED_TEXT = "Error while uploading audio to unit...\nConfiguration not fully restored";
char const* const RESTORE_DONE_TEXT = "Configuration restored from\n%1";

QString Text(char const* text) { return QString::fromLatin1(text); }

int OptionForShowUnitType(int showUnitType)
{
    switch (showUnitType) {
    case nZRXUnitType::ZRX_16_DUNMOLE: return CONFIG_OPTIONS_DIFFERENT_UNIT_TYPE_ZRX16;
    case nZRXUnitType::ZRX_32_TOVEMARK: return CONFIG_OPTIONS_DIFFERENT_UNIT_TYPE_ZRX32;
    case nZRXUnitType::ZRX_64_BRINDLET: return CONFIG_OPTIONS_DIFFERENT_UNIT_TYPE_ZRX64;
    default: return 0;
    }
}

// (Re)starts the bounded wait for the unit: one shot after ms, reaching slot alone.
template <typename Slot>
void RestartUnitWait(QTimer& timer, int ms, cSystemManager* receiver, Slot slot)
{
    timer.stop();
    QObject::disconnect(&timer, &QTimer::timeout, receiver, nullptr);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, receiver, slot);
    timer.start(ms);
}
} // namespace

void cSystemManager::DisableMetering()
{
    if (!mMeterRepeater)
        return;
    cSyscallMessagesPollLocker lock;
    mMeterRepeater->CreateAssignments(ConnectedUnitPath(METERING_SOURCES_NAME), METERING_UNLINK, true);
}

void cSystemManager::RelinkPowerSupplyStatus(bool signalWhenAnswered)
{
    if (!mPSUHub)
        return;
    if (signalWhenAnswered) {
        connect(mPSUHub, &cParamHub::firstMessageReceivedSignal, this, &cSystemManager::restoreConfigCompletedSlot,
                Qt::UniqueConnection);
        // Armed before the links are made, so that the first answer cannot slip past.
        mPSUHub->RequestSignalOnFirstMessage(0);
    }
    mPSUHub->Retarget(ConnectedUnitPath(PSU_STATUS_MONITOR_NAME), false);
}

void cSystemManager::EndRestore(QString const& message, bool relinkUnit)
{
    // A restore that ends early: work folder gone, not busy, the unit's links made again when
    // they had been removed for it, then the message.
    mConfigCheckTimer.stop();
    mRestoreUnitWaitTimer.stop();
    StopScenesArchiver(nullptr);
    if (mShowFileReader)
        mShowFileReader->CloseInBackground();
    bool const wasRestoring = mRestoringConfig;
    mRestoringConfig = false;
    mConfigStage = 3;
    mRestoreMixerWait = false;
    mRestoreMixerSent = false;
    mRestoreFinishing = false;
    if (wasRestoring)
        emit restoringConfigChanged();
    setBusy(false);
    if (relinkUnit) {
        RelinkPowerSupplyStatus(false);
        EnableMetering();
    }
    if (!message.isEmpty())
        showMainDialog(message, false);
}

bool cSystemManager::ShowFileChecking() const
{
    return mRestoringConfig && mShowFileReader && mShowFileReader->IsChecking();
}

void cSystemManager::restoreConfig(QUrl Location)
{
    if (mWritingConfig || mRestoringConfig) {
        TRACE_ERR("A configuration %s is running; the restore of %s is ignored", mWritingConfig ? "save" : "restore",
                  Location.toString().toLocal8Bit().constData());
        return;
    }
    mRestoringConfig = true;
    mWritingConfig = false;
    mConfigStage = 0;
    mRestoreMixerWait = true;
    mRestoreMixerSent = false;
    mRestoreProblem.clear();
    mRestoreSourceName = cShowFileNames::FileNameOf(Location);
    mRestoreFinishing = false;
    mConfigOptions = 0;
    mOfferedRestoreOptions = 0;
    mRestoreAudioFileCount = 0;
    emit restoringConfigChanged();
    emit writingConfigChanged();
    emit configProgressChanged();

    if (mConnectionState != CONNECTED || !mMixerConfigurationHub) {
        TRACE_ERR("No connected unit; nothing restored");
        ShowFileRefused(Text(RESTORE_NOT_CONNECTED_TEXT));
        return;
    }

    connect(this, &cSystemManager::connectionStatusChanged, this, &cSystemManager::ConfigConnectionChanged,
            Qt::UniqueConnection);
    if (!mShowFileReader) {
        mShowFileReader = new cShowFileReader(this);
        connect(mShowFileReader, &cShowFileReader::opened, this, [this] { ShowFileOpened(); });
        connect(mShowFileReader, &cShowFileReader::restoreRefused, this,
                [this](QString message) { ShowFileRefused(message); });
    }
    // A URL that names no local file refuses like a missing file.
    QString const path = Location.isLocalFile() ? Location.toLocalFile() : QString();
    // Unpacked and checked on a worker thread; opened or restoreRefused follows.
    mShowFileReader->OpenInBackground(path);
}

void cSystemManager::ShowFileRefused(QString const& message)
{
    if (!mRestoringConfig)
        return;
    // Nothing was sent to the unit: not busy, then the message, then the restore ends.
    setBusy(false);
    showMainDialog(message, false);
    if (mShowFileReader)
        mShowFileReader->CloseInBackground();
    mRestoringConfig = false;
    mRestoreMixerWait = false;
    mRestoreMixerSent = false;
    emit restoringConfigChanged();
}

void cSystemManager::ShowFileOpened()
{
    if (!mRestoringConfig || mRestoreMixerSent || !mShowFileReader || !mShowFileReader->IsOpen())
        return;
    if (mConnectionState != CONNECTED || !mMixerConfigurationHub) {
        TRACE_ERR("The unit's connection ended while the show file was checked; nothing restored");
        ShowFileRefused(Text(RESTORE_NOT_CONNECTED_TEXT));
        return;
    }
    int options = 0;
    int const showUnitType = mShowFileReader->UnitType();
    if (showUnitType != mUnitType)
        options |= OptionForShowUnitType(showUnitType);
    mRestoreAudioFileCount = mShowFileReader->AudioFiles(mUnitType).size();
    if (mRestoreAudioFileCount != 0)
        options |= CONFIG_OPTIONS_AUDIO;
    if (mShowFileReader->HasCustomControllerConfig())
        options |= CONFIG_OPTIONS_CUSTOM_CONTROLLER;
    mConfigOptions = options;
    mOfferedRestoreOptions = options;
    if (options != 0) {
        setBusy(false);
        emit showRestoreConfigOptions();
        return;
    }
    continueRestoreConfig(0);
}

void cSystemManager::continueRestoreConfig(int ConfigOptions)
{
    if (!mRestoringConfig || mRestoreMixerSent || !mShowFileReader || !mShowFileReader->IsOpen()) {
        TRACE_ERR("No restore waits for its options; continueRestoreConfig(%d) ignored", ConfigOptions);
        return;
    }
    // Only what the show offers: audio (and with it the clearing of the unit's tracks), the
    // custom-controller configuration and the unit-type bits it set.
    int allowed = mOfferedRestoreOptions;
    if (allowed & CONFIG_OPTIONS_AUDIO)
        allowed |= CONFIG_OPTIONS_CLEAR_AUDIO_ON_RESTORE;
    mConfigOptions = ConfigOptions & allowed;
    if (mConfigOptions != ConfigOptions)
        TRACE_ERR("Restore options %d reduced to %d (what the show offers)", ConfigOptions, mConfigOptions);
    if ((mConfigOptions & CONFIG_OPTIONS_AUDIO) && !mAudioPlaybackBackend) {
        TRACE_ERR("No audio backend; the show's tracks are not restored");
        mConfigOptions &= ~(CONFIG_OPTIONS_AUDIO | CONFIG_OPTIONS_CLEAR_AUDIO_ON_RESTORE);
    }
    if ((mConfigOptions & CONFIG_OPTIONS_CUSTOM_CONTROLLER) && !mCustomControllerConfigClient) {
        TRACE_ERR("No custom-controller client; the show's custom-controller configuration is not restored");
        mConfigOptions &= ~CONFIG_OPTIONS_CUSTOM_CONTROLLER;
    }
    if (mConnectionState != CONNECTED || !mMixerConfigurationHub) {
        TRACE_ERR("The unit's connection ended before the restore; nothing restored");
        ShowFileRefused(Text(RESTORE_NOT_CONNECTED_TEXT));
        return;
    }

    nb::ClearMonitoringPoint(mMonitoringObject);
    setBusy(true);
    DisableMetering();
    if (mPSUHub)
        mPSUHub->Retarget(nullptr, false);

    mRestoreMixerSent = true;
    bool waitForUnit = false;
    mMixerConfigurationHub->RestoreConfig(mShowFileReader->MixerConfigPath(), waitForUnit);
    if (!waitForUnit) {
        restoreConfigMixConfigComplete();
        return;
    }
    RestartUnitWait(mRestoreUnitWaitTimer, mRestoreUnitWaitMs, this, &cSystemManager::RestoreUnitWaitTimedOut);
}

void cSystemManager::ZoneReportForRestore()
{
    // Only after the show's mixer configuration went to the unit; a report that arrives while
    // the options dialog is open leaves the restore waiting.
    if (mRestoreMixerWait && mRestoreMixerSent)
        restoreConfigMixConfigComplete();
}

void cSystemManager::restoreConfigMixConfigComplete()
{
    // The scene step runs once per restore, after the mixer configuration was sent.
    if (!mRestoringConfig || !mRestoreMixerSent || !mRestoreMixerWait || mConfigStage != 0 || mScenesArchiver)
        return;
    mRestoreMixerWait = false;
    mRestoreUnitWaitTimer.stop();
    StartScenesArchiver(true);
    StartConfigCheck(500, &cSystemManager::restoreConfigCheckScenesComplete);
}

void cSystemManager::RestoreUnitWaitTimedOut()
{
    if (!mRestoringConfig && !mRestoreFinishing)
        return;
    if (mRestoreFinishing) {
        TRACE_ERR("The unit's power-supply status did not answer after the restore");
        restoreConfigCompletedSlot();
        return;
    }
    TRACE_ERR("The unit did not report its new mixer configuration; restore stopped");
    EndRestore(Text(RESTORE_MIXER_TIMED_OUT_TEXT), true);
}

void cSystemManager::restoreConfigCheckScenesComplete()
{
    if (!mRestoringConfig || mConfigStage != 0 || !mScenesArchiver)
        return;
    emit configProgressChanged();
    if (mScenesArchiver->IsBusy()) {
        mRestoreDrainChecks = 0;
        StartConfigCheck(500, &cSystemManager::restoreConfigCheckScenesComplete);
        return;
    }
    // The archiver queued every scene at once; the next steps take the message-poll lock, so
    // they wait (briefly, bounded) until the message-poll thread has delivered the scenes
    // instead of holding up this thread on the lock meanwhile.
    if (gRegistryRouter && gRegistryRouter->GetNumberOfMessagesInBuffer() > DRAINED_QUEUE_MESSAGES &&
        ++mRestoreDrainChecks < MAX_DRAIN_CHECKS) {
        mConfigCheckTimer.start(DRAIN_CHECK_MS);
        return;
    }
    restoreConfigAfterScenesComplete();
}

void cSystemManager::restoreConfigAfterScenesComplete()
{
    if (!mRestoringConfig || mConfigStage != 0 || !mScenesArchiver)
        return;
    bool failed = false;
    StopScenesArchiver(&failed);
    if (failed) {
        TRACE_ERR("Not every scene of the show was restored");
        mRestoreProblem = Text(RESTORE_SCENES_INCOMPLETE_TEXT);
    }

    if (mConfigOptions & CONFIG_OPTIONS_CLEAR_AUDIO_ON_RESTORE)
        nb::DeleteAllTracks(mAudioPlaybackBackend);

    if (mConfigOptions & CONFIG_OPTIONS_AUDIO) {
        mConfigStage = 1;
        bool const replace = (mConfigOptions & CONFIG_OPTIONS_CLEAR_AUDIO_ON_RESTORE) != 0;
        QDir audio(QDir(ConfigArchiveFolder()).filePath(nShowFile::AUDIO_FOLDER_NAME));
        QStringList uploads;
        for (QString name : mShowFileReader->AudioFiles(mUnitType)) {
            int const dash = name.indexOf(QStringLiteral(" - "));
            if (!replace && dash >= 1) {
                QString const shorter = name.mid(dash + 3);
                if (!shorter.isEmpty() && audio.rename(name, shorter))
                    name = shorter;
                else
                    TRACE_ERR("Unable to rename %s to %s", name.toLocal8Bit().constData(),
                              shorter.toLocal8Bit().constData());
            }
            uploads << audio.filePath(name);
        }
        if (nb::UploadFilesToUnit(mAudioPlaybackBackend, uploads, replace, replace)) {
            StartConfigCheck(500, &cSystemManager::restoreConfigCheckAudioComplete);
            return;
        }
        TRACE_ERR("The show's tracks were not uploaded");
        if (mRestoreProblem.isEmpty())
            mRestoreProblem = Text(RESTORE_AUDIO_FAILED_TEXT);
    }
    RestoreConfigCustomControllerStep();
}

void cSystemManager::restoreConfigCheckAudioComplete()
{
    if (!mRestoringConfig || mConfigStage != 1)
        return;
    emit configProgressChanged();
    if (nb::UploadingFiles(mAudioPlaybackBackend)) {
        StartConfigCheck(500, &cSystemManager::restoreConfigCheckAudioComplete);
        return;
    }
    restoreConfigAfterAudioComplete();
}

void cSystemManager::restoreConfigAfterAudioComplete()
{
    if (!mRestoringConfig || mConfigStage != 1)
        return;
    RestoreConfigCustomControllerStep();
}

void cSystemManager::RestoreConfigCustomControllerStep()
{
    if (mConfigOptions & CONFIG_OPTIONS_CUSTOM_CONTROLLER) {
        mConfigStage = 2;
        if (!nb::UploadConfig(mCustomControllerConfigClient, ConfigArchiveFolder()))
            restoreConfigAfterCustomControllerConfigUploadError();
        return;
    }
    mRestoreFinishing = true;
    restoreConfigAfterCustomControllerConfigUploadComplete();
}

void cSystemManager::restoreConfigAfterCustomControllerConfigUploadError()
{
    if (!mRestoringConfig || mConfigStage != 2)
        return;
    TRACE_ERR("The custom-controller configuration upload failed");
    EndRestore(Text(RESTORE_CUSTOM_CONTROLLER_FAILED_TEXT), true);
}

void cSystemManager::restoreConfigAfterCustomControllerConfigUploadComplete()
{
    if (!mRestoringConfig || mScenesArchiver || (mConfigStage != 2 && !mRestoreFinishing))
        return;
    mConfigCheckTimer.stop();
    if (mShowFileReader)
        mShowFileReader->CloseInBackground();
    mRestoringConfig = false;
    mConfigStage = 3;
    mRestoreMixerSent = false;
    mRestoreFinishing = true;
    emit restoringConfigChanged();
    emit completedRestoringConfig();
    if (!mPSUHub) {
        restoreConfigCompletedSlot();
        return;
    }
    // Busy until the unit's power-supply status answers again (bounded).
    RestartUnitWait(mRestoreUnitWaitTimer, mRestoreUnitWaitMs, this, &cSystemManager::RestoreUnitWaitTimedOut);
    RelinkPowerSupplyStatus(true);
}

void cSystemManager::restoreConfigCompletedSlot()
{
    if (mPSUHub)
        disconnect(mPSUHub, &cParamHub::firstMessageReceivedSignal, this, &cSystemManager::restoreConfigCompletedSlot);
    if (!mRestoreFinishing)
        return;
    mRestoreFinishing = false;
    mRestoreUnitWaitTimer.stop();
    setBusy(false);
    EnableMetering();
    // Shown once the busy overlay is gone (QML holds the dialog back while busy).
    QString const message =
        mRestoreProblem.isEmpty() ? Text(RESTORE_DONE_TEXT).arg(mRestoreSourceName) : mRestoreProblem;
    mRestoreProblem.clear();
    showMainDialog(message, false);
}

void cSystemManager::cancelRestoreConfig()
{
    if (!mRestoringConfig || mRestoreMixerSent) {
        TRACE_ERR("No restore waits for its options; cancelRestoreConfig ignored");
        return;
    }
    if (mShowFileReader)
        mShowFileReader->CloseInBackground();
    mRestoringConfig = false;
    mConfigStage = 3;
    mRestoreMixerWait = false;
    emit restoringConfigChanged();
    setBusy(false);
}

void cSystemManager::restoreTemplateConfig(int Index)
{
    if (Index < 0 || Index >= mTemplateConfigList.size()) {
        TRACE_ERR("Template index %d outside the %d templates ignored", Index, mTemplateConfigList.size());
        return;
    }
    QString const name = mTemplateConfigList.at(Index);
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..")) {
        TRACE_ERR("Template name \"%s\" refused", name.toLocal8Bit().constData());
        showMainDialog(Text(RESTORE_BAD_TEMPLATE_TEXT), false);
        return;
    }
    QString const path =
        cFileLocations::TemplateShowPath(static_cast<nZRXUnitType::eZRXUnitType>(mUnitType)) + name;
    restoreConfig(QUrl::fromLocalFile(path));
}
