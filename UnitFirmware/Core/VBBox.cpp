/*
 * Builds, connects and tears down the unit's managers and drivers, and passes changes on to them.
 * Construct sets up the storage, switches and user profiles; SetupUnitType fills in the model
 * limits, which Initialise then uses to create the remaining objects, or only the identification
 * after a hardware failure. TickEvent drives the running unit. A change of mixer configuration
 * travels from MixerConfigAboutToChange through CurrentSettingsStored to MixerConfigChanged, so
 * settings are stored before the change and restored after it. Many members can be null, so the
 * methods test them before use.
 */
#include "UnitFirmware/Core/VBBox.h"

#include "UnitFirmware/Core/AudioClockSource.h"
#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/BoardSetup.h"
#include "UnitFirmware/Core/CustomController/ConfigManagerBrindlet.h"
#include "UnitFirmware/Core/MIDI/SceneCustomMIDI.h"
#include "UnitFirmware/Core/MIDI/UnitMIDIManager.h"
#include "UnitFirmware/Core/MIDI/TCPMidiServerThread.h"
#include "UnitFirmware/Core/Metering/ChromaticMeter.h"
#include "UnitFirmware/Core/Mirobus/TavlexStatusManager.h"
#include "UnitFirmware/Core/Processing/TessunModuleDriver.h"
#include "UnitFirmware/Core/Services/EmailNotificationManager.h"
#include "UnitFirmware/Core/Services/EmailNotificationSender.h"
#include "UnitFirmware/Core/Services/EmbeddedPatchRecall.h"
#include "UnitFirmware/Core/Services/SceneManagerIntermediate.h"
#include "UnitFirmware/Core/Services/ScheduledEventManager.h"
#include "UnitFirmware/Core/Services/UnitSceneManager.h"
#include "UnitFirmware/Core/Services/UnitSceneStorageManager.h"
#include "UnitFirmware/Core/Services/UpdateUploader.h"
#include "UnitFirmware/Core/Services/UserProfileManager.h"
#include "UnitFirmware/Core/SoftControls/CustomIPSend.h"
#include "UnitFirmware/Core/SoftControls/LevelSensingSoftSwitches.h"
#include "UnitFirmware/Core/DateTimeDriver.h"
#include "UnitFirmware/Core/GPIODriver.h"
#include "UnitFirmware/Core/HWGPIODriverBase.h"
#include "UnitFirmware/Core/MixFPGASensorsDriver.h"
#include "UnitFirmware/Core/Services/PlaybackManager.h"
#include "UnitFirmware/Core/RGBLEDDriver.h"
#include "UnitFirmware/Core/SPIMasterBase.h"
#include "UnitFirmware/Core/StatusMonitors.h"
#include "UnitFirmware/Core/Brindlet/USBManager.h"
#include "UnitFirmware/Core/Inputs/UnitMicPreInputDriver.h"
#include "UnitFirmware/Core/VBIdentification.h"

#include "Common/MixerConfiguration.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/QT/FindMe.h"

#include <QThread>
#include <cstdio>
#include <cstring>


template <class T>
static void DeleteAndClear(T*& pointer)
{
    // Deleting null does nothing, so members that were never created need no test. Clearing the
    // pointer makes the null checks elsewhere in the class skip the object from then on.
    delete pointer;
    pointer = nullptr;
}

// Ends a thread's event loop, waits for the thread and deletes it.
template <class T>
static void StopAndDeleteThread(T*& thread)
{
    if (thread) {
        // quit only asks the event loop to return, so wait must follow: destroying a QThread that
        // is still running aborts the program. It must be called from another thread, or the wait
        // could not end.
        thread->quit();
        thread->wait();
        delete thread;
    }
    thread = nullptr;
}

sExpansionModule::sExpansionModule(cSPIMasterBase* spi, nZRXUnitType::eZRXUnitType unitType)
{
    if (spi) {
        cSPIMasterBase::sSPIConfig config;
        config.mClockKHz = 1000;
        config.mReadOnly = true;
        config.mChipSelect = SPI_CS_EXPANSION_MODULE_STATUS;
        UBYTE status = 0;
        spi->SPITransaction(config, &status, 1);
    }
    mHardwareFailure = HARDWARE_FAILURE_NONE;
    // The 16-channel unit gets no module; the other types get the echo canceller, for which
    // Initialise creates the cTessunModuleDriver.
    mModuleId = unitType == nZRXUnitType::ZRX_16_DUNMOLE ? MODULE_NONE : MODULE_ECHO_CANCELLER;
}

cVBBox::cVBBox(bool rescanScenes) { Construct(rescanScenes, cLinuxGPIO()); }

cVBBox::cVBBox(bool rescanScenes, cLinuxGPIO const& dipSwitches) { Construct(rescanScenes, dipSwitches); }

void cVBBox::Construct(bool rescanScenes, cLinuxGPIO const& dipSwitches)
{
    // Recursive, so a thread that already holds the lock can take it again without blocking
    // itself.
    mTickCriticalSection = new TCriticalSection(QMutex::Recursive);
    TRACE_DIAG("%s", APPLICATION_STARTED);
    TRACE("ZRX\r\nVersion - %s\r\nBuild Date - %s, Time - %s\r\n", FIRMWARE_VERSION, __DATE__, __TIME__);
    mRescanScenes = rescanScenes;
    // The unit keeps its own copy, because the first constructor passes a temporary. It must exist
    // before the next two objects, which are built from switches 1 and 2.
    mDIPSwitches = new cLinuxGPIO(dipSwitches);
    mNonVolatileStorage = new cNonVolatileStorageManager(cFileLocations::NonVolatileFilePath(), NON_VOLATILE_SIZE,
                                                         mDIPSwitches->GetDIPSwitch(1), true);
    mUserProfileManager = new cUserProfileManager(mDIPSwitches->GetDIPSwitch(2));
}

cVBBox::~cVBBox()
{
    // Output 0 goes off first, while the GPIO driver still exists; after its deletion the call
    // would do nothing.
    SetHardwareOutput(HW_GPIO_0, false);
    // The MIDI server thread uses the user profiles: it goes before anything else.
    DestroyTCPMIDIServerThread();
    // The thread's callback uses a plain pointer to the e-mail manager, so the thread has to end
    // before the manager is deleted below.
    DestroyEmailNotificationManagerThread();

    // The order follows who was given what: managers go before the drivers, configurations and
    // storage passed to them. The scene manager goes before the scene storage, the scheduled
    // events before the date and time driver, and the module drivers before the SPI master. The
    // non-volatile storage is referenced by many of the objects, so it stays until almost the end.
    // Check a new member's constructor arguments before choosing its place.
    DeleteAndClear(mFindMe);
    DeleteAndClear(mIdentification);
    DeleteAndClear(mUpdateUploader);
    DeleteAndClear(mScheduledEventManager);
    DeleteAndClear(mEmailNotificationManager);
    DeleteAndClear(mModMiniTestDriver);
    DeleteAndClear(mConfigManager);
    DeleteAndClear(mGPIODriver);
    DeleteAndClear(mLevelSensingSoftSwitches);
    DeleteAndClear(mChromaticMeter);
    DeleteAndClear(mTessunModuleDriver);
    DeleteAndClear(mRGBLEDDriver);
    DeleteAndClear(mAudioCore);
    DeleteAndClear(mSceneManagerIntermediate);
    DeleteAndClear(mUnitSceneManager);
    DeleteAndClear(mSceneStorage);
    DeleteAndClear(mUserProfileManager);
    DeleteAndClear(mClockSourceSelectorDriver);
    DeleteAndClear(mEmbeddedPatchRecall);
    DeleteAndClear(mDateTimeDriver);
    DeleteAndClear(mDIPSwitches);
    DeleteAndClear(mEthernetSwitchSetup);
    DeleteAndClear(mPSUStatusMonitorDriver);
    DeleteAndClear(mHWGPIODriver);
    DeleteAndClear(mSPIMaster);
    DeleteAndClear(mMixerConfiguration);
    DeleteAndClear(mFallbackMixerConfiguration);
    DeleteAndClear(mTavlexStatusManager);
    DeleteAndClear(mSceneCustomMIDI);
    DeleteAndClear(mCustomIPSend);
    DeleteAndClear(mMicPreInputDriver);
    DeleteAndClear(mPlaybackManager);
    DeleteAndClear(mUSBManager);
    DeleteAndClear(mNonVolatileStorage);
    DeleteAndClear(mTickCriticalSection);
}

void cVBBox::SetHardwareOutput(UBYTE output, bool on)
{
    // Without a GPIO driver the request is dropped, so the callers can switch outputs on a unit
    // without hardware.
    if (mHWGPIODriver)
        mHWGPIODriver->SetGPOState(eHWGPIOIdents(output), on);
}

cMixerConfigurationBase& cVBBox::MixerConfiguration()
{
    // A stored configuration wins; otherwise one plain configuration is built on the first call
    // and reused. Initialise hands the returned reference to several managers, so a stored
    // configuration has to be in place before that, or those managers work on the plain one. The
    // limits must have been set by SetupUnitType.
    if (mMixerConfiguration)
        return *mMixerConfiguration;
    if (mFallbackMixerConfiguration == nullptr) {
        TRACE_ERR("No stored mixer configuration: the managers use a plain one of %d zones", mDefaultZones);
        mFallbackMixerConfiguration = new cMixerConfiguration(mMaxInputs, mMaxMixes);
        mFallbackMixerConfiguration->SetNumberOfZones(mDefaultZones);
    }
    return *mFallbackMixerConfiguration;
}

void cVBBox::SetupUnitType(UBYTE boardId)
{
    struct sUnitRow {
        nZRXUnitType::eZRXUnitType type;
        char const* model;
        char const* entry;
        // In order: inputs, mixes, default zones and analogue inputs. Board 16 therefore gives 32
        // inputs, 32 mixes, 26 zones and 12 analogue inputs.
        UBYTE limits[4];
        bool output14;
    };
    static sUnitRow const rows[3] = {
        {nZRXUnitType::ZRX_64_BRINDLET, "ZRX-64-Unit", "ZRX-64", {64, 64, 52, 12}, false},
        {nZRXUnitType::ZRX_32_TOVEMARK, "ZRX-32-Unit", "ZRX-32", {32, 32, 26, 12}, true},
        {nZRXUnitType::ZRX_16_DUNMOLE, "ZRX-16-Unit", "ZRX-16", {16, 16, 16, 8}, true},
    };
    sUnitRow const* row = nullptr;
    switch (boardId) {
    case 1:
    case 2: row = &rows[0]; break;
    case 16: row = &rows[1]; break;
    case 24: row = &rows[2]; break;
    case 32:
    // A refused board ID returns before any member is changed, so type, model name and limits keep
    // their earlier values.
    case 40: TRACE_ERR("Wrong BoardID!"); return;
    default: TRACE_ERR("Unknown Board ID"); return;
    }
    mUnitType = row->type;
    std::snprintf(mModelName, sizeof(mModelName), "%s", row->model);
    mMaxInputs = row->limits[0];
    mMaxMixes = row->limits[1];
    mDefaultZones = row->limits[2];
    mUnitAnalogueInputs = row->limits[3];
    TRACE_DIAG("%s", row->entry);
    // Goes through the GPIO driver, so the driver must already be set when this method runs, or
    // output 14 stays as it is.
    if (row->output14)
        SetHardwareOutput(HW_GPIO_14, true);
}

void cVBBox::Initialise(const char* unitName)
{
    // The module and the audio core are started only while no failure is known, and the module
    // itself can still report one, which then also ends the start-up after the identification.
    if (mHardwareFailure == HARDWARE_FAILURE_NONE) {
        sExpansionModule const module(mSPIMaster, mUnitType);
        mHardwareFailure = module.mHardwareFailure;
        if (mHardwareFailure == HARDWARE_FAILURE_NONE) {
            mExpansionModuleId = module.mModuleId;
            if (mExpansionModuleId == sExpansionModule::MODULE_TEST)
                mModMiniTestDriver = new cModMiniTestDriver(mSPIMaster);
            else if (mExpansionModuleId == sExpansionModule::MODULE_ECHO_CANCELLER)
                mTessunModuleDriver = new cTessunModuleDriver(mSPIMaster);
        }
        if (mAudioCore) {
            // The audio core gets the module ID before its own Initialise runs, so it is known
            // throughout that call.
            mAudioCore->SetExpansionModuleID(ULONG(mExpansionModuleId));
            mAudioCore->Initialise(mEthernetSwitchSetup, mPlaybackManager);
        }
    }

    // Created in the failure case too, as it carries the failure code to the outside.
    mIdentification = new cVBIdentification(mDIPSwitches, mHardwareFailure, mUnitType, mModelName, unitName,
                                            mNonVolatileStorage->WasCreated());
    mIdentification->SetExpansionModuleType(mExpansionModuleId);
    if (mHardwareFailure != HARDWARE_FAILURE_NONE)
        return;   // only "Box Identification", which reports the boot status

    cMixerConfigurationBase& configuration = MixerConfiguration();
    mEmbeddedPatchRecall = new cEmbeddedPatchRecall(mIdentification);
    mLevelSensingSoftSwitches =
        new cLevelSensingSoftSwitches("level Sensing Soft Switch Manager", *mNonVolatileStorage, configuration);
    mSceneCustomMIDI = new cSceneCustomMIDI("Scene Custom MIDI", "MIDI Manager");
    mCustomIPSend = new cCustomIPSend();
    mChromaticMeter = new cChromaticMeter("Chromatic Meter", *mNonVolatileStorage);
    // Level 2 means no MIDI server at all. Level 1 starts it with its first argument true, and
    // other levels start it with false.
    SLONG const midiSecurity = mIdentification->GetTCPMIDISecurityLevel();
    if (midiSecurity != 2) {
        mTCPMidiServerThread = new cTCPMidiServerThread(midiSecurity == 1, mUserProfileManager, mOffline);
        mTCPMidiServerThread->start(QThread::InheritPriority);
    }
    mScheduledEventManager = new cScheduledEventManager("Scheduled Events Manager", *mNonVolatileStorage, mDateTimeDriver);
    // The offline unit keeps and reports the e-mail settings but mails nothing: no event-log
    // client watches its log.
    mEmailNotificationManager =
        new cEmailNotificationManager("Email Notification Manager", QString::fromLocal8Bit(mIdentification->GetUnitName()),
                                      mOffline, *mNonVolatileStorage);
    if (!mOffline) {
        // The lambda copies the manager pointer and does not touch this object. The manager must
        // outlive the thread, which the destructor ensures by ending the thread first.
        cEmailNotificationManager* const manager = mEmailNotificationManager;
        mEmailNotificationThread =
            new cEmailNotificationSenderThread([manager](cEmailNotificationSender* sender) { manager->AttachSender(sender); });
        mEmailNotificationThread->start();
    }
    mSceneStorage = new cUnitSceneStorageManager();
    // Needs the scene storage from the line above, and the limits and type from SetupUnitType. The
    // recall filter, the power-up recall and the config manager further down all use it.
    mUnitSceneManager = new cUnitSceneManager("Unit Scene Manager", this, mSceneStorage, *mNonVolatileStorage,
                                              configuration, mMaxInputs, mMaxMixes, mUnitType, mUnitAnalogueInputs,
                                              mRescanScenes);
    if (mAudioCore && mAudioCore->GetMIDIManager())
        mAudioCore->GetMIDIManager()->LinkSceneEngine();

    if (mAudioCore) {
        mAudioCore->CreateExpansionModuleObjects();
        mAudioCore->CreateNetObjects(*mNonVolatileStorage);
    }

    // The managers hold the current settings' recall filter from the start: a scene record
    // that arrives before any recall is filtered as a recall's would be.
    SetRecallFilters(mUnitSceneManager->CurrentRecallFilter());
    // When this answers true, output 0 stays as it is for now and PowerUpOutputTick switches it on
    // later. When it answers false, the end of this method does so.
    mPowerUpOutputPending = mUnitSceneManager->RecallPowerupScene();
    mSceneManagerIntermediate = new cSceneManagerIntermediate(this);
    mConfigManager = new CustomController::cConfigManagerBrindlet(mUserProfileManager, mUnitSceneManager,
                                                                  configuration, mMaxInputs, mMaxMixes);
    CreateAssignments();
    if (!mPowerUpOutputPending) {
        // The outputs settle for 100 ms before output 0 goes on. Without hardware there is
        // nothing to settle, and the offline unit is built on the application's GUI thread:
        // it must not stall there.
        if (mHWGPIODriver != nullptr && mHWGPIODriver->OutputsReachHardware())
            Wait(100);
        SetHardwareOutput(HW_GPIO_0, true);
    }
}

void cVBBox::CreateAssignments()
{
    // The links are queued by object name with the source first and the target second. Parameter
    // methods start at 0x1000, so 0x100F to 0x1003 joins parameter 15 of the meter to parameter 3
    // of the LED. Without a system builder no link is made.
    if (gSystemBuilder == nullptr)
        return;
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand("Chromatic Meter", 0x100F, "Front Panel RGB LED", 0x1003), false);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Metering Repeater", 0x15D2, "Chromatic Meter", 256),
                                         false);
}

void cVBBox::CreateFindMe(nZRXUnitType::eZRXUnitType unitType)
{
    // The announced name comes from the identification, so Initialise must have run before.
    if (mIdentification == nullptr) {
        TRACE_ERR("CreateFindMe needs the unit identification; nothing created");
        return;
    }
    // A repeated call replaces the earlier object; the old one is gone before the new one is
    // created.
    DeleteAndClear(mFindMe);
    mFindMe = cFindMe::CreateUnitFindMe(int(unitType), QString::fromLocal8Bit(mIdentification->GetUnitName()));
}

void cVBBox::PowerUpOutputTick()
{
    if (!mPowerUpOutputPending)
        return;
    // The count is raised before the test, so output 0 goes on in tick number
    // POWER_UP_OUTPUT_TICKS and not one later. Clearing the flag makes this happen once.
    if (++mPowerUpTickCount >= POWER_UP_OUTPUT_TICKS) {
        mPowerUpOutputPending = false;
        SetHardwareOutput(HW_GPIO_0, true);
    }
}

void cVBBox::TickEvent()
{
    // Each part is optional, so the tick also works before Initialise or after a hardware failure,
    // when some of the objects do not exist.
    if (mAudioCore)
        mAudioCore->TickEvent();
    if (mClockSourceSelectorDriver)
        mClockSourceSelectorDriver->TickEvent();
    PowerUpOutputTick();
}

// ---------------------------------------------------------------------------------------
// Change fan-out

void cVBBox::MixerConfigAboutToChange()
{
    // The settings have to be stored while the old configuration still applies. The change itself
    // goes on in CurrentSettingsStored, which is not called from here.
    if (mSceneManagerIntermediate)
        mSceneManagerIntermediate->StoreCurrentSettings();
}

void cVBBox::CurrentSettingsStored(bool keepSettings)
{
    // The scene manager and the audio core hear of the change before the configuration carries it
    // out.
    if (mUnitSceneManager)
        mUnitSceneManager->NewMixerConfiguration();
    if (mAudioCore)
        mAudioCore->MixerConfigAboutToChange();
    // With a stored configuration, that object makes the call to MixerConfigChanged, and the
    // return keeps it from running twice. Without one the call is made directly, so the rest of
    // the chain still runs.
    if (mMixerConfiguration) {
        mMixerConfiguration->CurrentSettingsStored(keepSettings);   // calls MixerConfigChanged
        return;
    }
    MixerConfigChanged(keepSettings);
}

void cVBBox::MixerConfigChanged(bool keepSettings)
{
    // The audio core takes over the new configuration first, so that the restored settings meet
    // the new layout. With keepSettings set the restore is left out. The controls are told last,
    // in both cases.
    if (mAudioCore)
        mAudioCore->MixerConfigChanged();
    if (!keepSettings && mSceneManagerIntermediate)
        mSceneManagerIntermediate->RestoreCurrentSettings();
    NewZoneConfigurationToControls();
}

void cVBBox::StereosChanged()
{
    // Tells the same receivers as a configuration change, but stores and restores no settings.
    if (mAudioCore)
        mAudioCore->StereosChanged();
    NewZoneConfigurationToControls();
}

void cVBBox::NewZoneConfigurationToControls()
{
    // The config manager is handed the configuration, the other two are only notified. A control
    // that has not been created yet is skipped.
    if (mConfigManager)
        mConfigManager->NewZoneConfiguration(MixerConfiguration());
    if (mGPIODriver)
        mGPIODriver->NewMixerConfiguration();
    if (mLevelSensingSoftSwitches)
        mLevelSensingSoftSwitches->NewMixerConfiguration();
}

// A change of one pair goes to the audio core alone; unlike StereosChanged it does not refresh the
// controls. The same holds for ZoneStereoChanged.
void cVBBox::InputStereoChanged(UBYTE pair)
{
    if (mAudioCore)
        mAudioCore->InputStereoChanged(pair);
}

void cVBBox::ZoneStereoChanged(UBYTE pair)
{
    if (mAudioCore)
        mAudioCore->ZoneStereoChanged(pair);
}

void cVBBox::SetRecallFilters(cUnitSceneSafesOrRecallFilter& filter)
{
    if (mAudioCore)
        mAudioCore->SetRecallFilters(filter);
    // One flag array holds the flags of several managers. The constants are offsets into it, so
    // each receiver gets a pointer to the first flag of its own group and must stay inside that
    // group.
    bool const* other = filter.mOther.mFlags;
    if (mGPIODriver)
        mGPIODriver->SetSceneFilters(other + sOtherSceneSafeRecallFilter::UNIT_GPI,
                                     other + sOtherSceneSafeRecallFilter::UNIT_GPO);
    if (mLevelSensingSoftSwitches)
        mLevelSensingSoftSwitches->SetPresetFilters(other + sOtherSceneSafeRecallFilter::LEVEL_SENSING);
}

void cVBBox::DestroyTCPMIDIServerThread()
{
    // Its destructor stops it: the server thread must know it stops before it is waited for.
    delete mTCPMidiServerThread;
    mTCPMidiServerThread = nullptr;
}

void cVBBox::DestroyEmailNotificationManagerThread()
{
    // The thread exists only on a unit that is not offline; for a null pointer this does nothing,
    // so the destructor can call it in either case.
    StopAndDeleteThread(mEmailNotificationThread);
}
