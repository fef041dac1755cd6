#pragma once
// The unit's top object: one instance is one unit. It owns the unit's non-volatile storage,
// its user profiles and every unit manager, builds the unit in Initialise, passes mixer
// configuration, stereo and recall-filter changes on to its managers, drives the hardware
// drivers from one tick entry and tears everything down in a fixed order.
//
// The variants (64-channel and 32/16-channel) derive from it: their constructors create the
// hardware drivers, the stored mixer configuration and the audio core into the protected
// members below, then Initialise builds everything else.
#include "Common/FileLocations.h"
#include "UnitFirmware/Core/LinuxGPIO.h"
#include "UnitFirmware/Core/UnitHardwareTypes.h"

// The stored mixer configuration reports its edits to the top object through the owner
// interface it declares.
#include "UnitFirmware/Core/Mixing/MixerConfigurationNonVolatile.h"
#include "UnitFirmware/Core/Mixing/MixerConfigurationOwner.h"

class QThread;
class cAudioCoreDM;
class cMixerConfiguration;
class cMixerConfigurationBase;
class cChromaticMeter;
class cClockSourceSelectorDriver;
class cCustomIPSend;
class cDateTimeDriver;
class cEmailNotificationManager;
class cEmbeddedPatchRecall;
class cEthernetSwitchSetup;
class cFindMe;
class cGPIODriver;
class cHWGPIODriverBase;
class cLevelSensingSoftSwitches;
class cMixerConfigurationNonVolatile;
class cModMiniTestDriver;
class cNonVolatileStorageManager;
class cPSUStatusMonitorDriver;
class cPlaybackManager;
class cRGBLEDDriver;
class cSPIMasterBase;
class cSceneCustomMIDI;
class cSceneManagerIntermediate;
class cScheduledEventManager;
class cTCPMidiServerThread;
class cTavlexStatusManager;
class cTessunModuleDriver;
class cUSBManager;
class cUnitMicPreInputDriver;
class cUnitSceneManager;
class cUnitSceneSafesOrRecallFilter;
class cUnitSceneStorageManager;
class cUpdateUploader;
class cUserProfileManager;
class cVBIdentification;
namespace CustomController {
class cConfigManagerBrindlet;
}

// The expansion-module probe: one byte read from the module's status chip select. The
// result is fixed by the unit type (the byte read does not enter it).
struct sExpansionModule {
    static constexpr SLONG MODULE_NONE = 63;
    static constexpr SLONG MODULE_ECHO_CANCELLER = 1;
    static constexpr SLONG MODULE_TEST = 33;

    sExpansionModule(cSPIMasterBase* spi, nZRXUnitType::eZRXUnitType unitType);

    eHardwareFailure mHardwareFailure = HARDWARE_FAILURE_NONE;
    SLONG mModuleId = MODULE_NONE;
};

class cVBBox : public cMixerConfigurationOwner
{
public:
    static constexpr char const* FIRMWARE_VERSION = "V1.31 - Rev. 76070";
    static constexpr char const* APPLICATION_STARTED = "Application Started - V1.31 - Rev. 76070";
    static constexpr qint64 NON_VOLATILE_SIZE = 0x200000;
    static constexpr UWORD POWER_UP_OUTPUT_TICKS = 350;
    static constexpr int MODEL_NAME_LENGTH = 16;
    static constexpr char const* FIND_STRING = "Brindlet Find";

    explicit cVBBox(bool rescanScenes);
    ~cVBBox() override;
    cVBBox(cVBBox const&) = delete;
    cVBBox& operator=(cVBBox const&) = delete;

    virtual void Initialise(const char* unitName);
    // Change fan-out, called by the mixer configuration and the scene manager intermediate.
    virtual void MixerConfigChanged(bool keepSettings) override;
    virtual void StereosChanged() override;
    virtual void TickEvent();
    virtual void SetRecallFilters(cUnitSceneSafesOrRecallFilter& filter);
    virtual void MixerConfigAboutToChange() override;
    virtual void CurrentSettingsStored(bool keepSettings) override;
    virtual void InputStereoChanged(UBYTE pair) override;
    virtual void ZoneStereoChanged(UBYTE pair) override;

    // Sets unit type, model name and the four limits from the mic-pre driver's board id.
    void SetupUnitType(UBYTE boardId);
    // The discovery responder; needs the identification (nothing in this program calls it).
    void CreateFindMe(nZRXUnitType::eZRXUnitType unitType);
    // The top object's two fixed links.
    void CreateAssignments();
    // Stop, wait for and delete one thread; the owner calls both before deleting the unit.
    void DestroyTCPMIDIServerThread();
    void DestroyEmailNotificationManagerThread();

    nZRXUnitType::eZRXUnitType GetUnitType() const { return mUnitType; }
    char const* GetModelName() const { return mModelName; }
    UBYTE GetMaxInputs() const { return mMaxInputs; }
    UBYTE GetMaxMixes() const { return mMaxMixes; }
    UBYTE GetDefaultZones() const { return mDefaultZones; }
    UBYTE GetUnitAnalogueInputs() const { return mUnitAnalogueInputs; }
    eHardwareFailure GetHardwareFailure() const { return mHardwareFailure; }
    SLONG GetExpansionModuleId() const { return mExpansionModuleId; }
    bool IsPowerUpOutputPending() const { return mPowerUpOutputPending; }
    bool IsOffline() const { return mOffline; }
    UWORD GetPowerUpTickCount() const { return mPowerUpTickCount; }
    TCriticalSection& GetTickCriticalSection() { return *mTickCriticalSection; }

    cNonVolatileStorageManager* GetNonVolatileStorage() const { return mNonVolatileStorage; }
    cLinuxGPIO* GetDIPSwitches() const { return mDIPSwitches; }
    cUserProfileManager* GetUserProfileManager() const { return mUserProfileManager; }
    cVBIdentification* GetIdentification() const { return mIdentification; }
    cMixerConfigurationNonVolatile* GetMixerConfiguration() const { return mMixerConfiguration; }
    cAudioCoreDM* GetAudioCore() const { return mAudioCore; }
    cFindMe* GetFindMe() const { return mFindMe; }
    cHWGPIODriverBase* GetHWGPIODriver() const { return mHWGPIODriver; }
    cUnitSceneManager* GetUnitSceneManager() const { return mUnitSceneManager; }
    cUnitSceneStorageManager* GetSceneStorage() const { return mSceneStorage; }
    cSceneManagerIntermediate* GetSceneManagerIntermediate() const { return mSceneManagerIntermediate; }
    cEmbeddedPatchRecall* GetEmbeddedPatchRecall() const { return mEmbeddedPatchRecall; }
    cLevelSensingSoftSwitches* GetLevelSensingSoftSwitches() const { return mLevelSensingSoftSwitches; }
    CustomController::cConfigManagerBrindlet* GetConfigManager() const { return mConfigManager; }
    cScheduledEventManager* GetScheduledEventManager() const { return mScheduledEventManager; }
    cSceneCustomMIDI* GetSceneCustomMIDI() const { return mSceneCustomMIDI; }
    cCustomIPSend* GetCustomIPSend() const { return mCustomIPSend; }
    cTCPMidiServerThread* GetTCPMidiServerThread() const { return mTCPMidiServerThread; }
    cEmailNotificationManager* GetEmailNotificationManager() const { return mEmailNotificationManager; }
    QThread* GetEmailNotificationThread() const { return mEmailNotificationThread; }
    cGPIODriver* GetGPIODriver() const { return mGPIODriver; }
    cChromaticMeter* GetChromaticMeter() const { return mChromaticMeter; }
    cUpdateUploader* GetUpdateUploader() const { return mUpdateUploader; }
    cTessunModuleDriver* GetTessunModuleDriver() const { return mTessunModuleDriver; }

protected:
    // As cVBBox(rescanScenes), with the DIP switch states given (a processor reads them from
    // its board; the desktop has all six off).
    cVBBox(bool rescanScenes, cLinuxGPIO const& dipSwitches);

    // The configuration the managers are built on: the stored one, or (for a variant that made
    // none) a plain one of the unit's limits, so that the managers always have one.
    cMixerConfigurationBase& MixerConfiguration();
    // Switching hardware output n on or off through the hardware GPIO driver, if any.
    void SetHardwareOutput(UBYTE output, bool on);
    // The power-up output countdown of the tick (350 ticks, then hardware output 0 on).
    void PowerUpOutputTick();

    nZRXUnitType::eZRXUnitType mUnitType = nZRXUnitType::ZRX_REAL_HW;
    char mModelName[MODEL_NAME_LENGTH] = "Unknown";
    UBYTE mMaxInputs = 0;
    UBYTE mMaxMixes = 0;
    UBYTE mDefaultZones = 0;
    UBYTE mUnitAnalogueInputs = 0;
    cUSBManager* mUSBManager = nullptr;
    eHardwareFailure mHardwareFailure = HARDWARE_FAILURE_NONE;
    cSPIMasterBase* mSPIMaster = nullptr;
    cHWGPIODriverBase* mHWGPIODriver = nullptr;
    cUnitMicPreInputDriver* mMicPreInputDriver = nullptr;
    SLONG mExpansionModuleId = sExpansionModule::MODULE_NONE;
    cNonVolatileStorageManager* mNonVolatileStorage = nullptr;
    cMixerConfigurationNonVolatile* mMixerConfiguration = nullptr;
    cDateTimeDriver* mDateTimeDriver = nullptr;
    cEthernetSwitchSetup* mEthernetSwitchSetup = nullptr;
    cLinuxGPIO* mDIPSwitches = nullptr;
    cAudioCoreDM* mAudioCore = nullptr;
    cFindMe* mFindMe = nullptr;
    cVBIdentification* mIdentification = nullptr;
    cPlaybackManager* mPlaybackManager = nullptr;
    cTavlexStatusManager* mTavlexStatusManager = nullptr;
    cClockSourceSelectorDriver* mClockSourceSelectorDriver = nullptr;
    cTCPMidiServerThread* mTCPMidiServerThread = nullptr;
    cUnitSceneStorageManager* mSceneStorage = nullptr;
    cUnitSceneManager* mUnitSceneManager = nullptr;
    cEmbeddedPatchRecall* mEmbeddedPatchRecall = nullptr;
    cSceneManagerIntermediate* mSceneManagerIntermediate = nullptr;
    cGPIODriver* mGPIODriver = nullptr;
    cLevelSensingSoftSwitches* mLevelSensingSoftSwitches = nullptr;
    cPSUStatusMonitorDriver* mPSUStatusMonitorDriver = nullptr;
    CustomController::cConfigManagerBrindlet* mConfigManager = nullptr;
    cModMiniTestDriver* mModMiniTestDriver = nullptr;
    cUserProfileManager* mUserProfileManager = nullptr;
    cScheduledEventManager* mScheduledEventManager = nullptr;
    cSceneCustomMIDI* mSceneCustomMIDI = nullptr;
    cCustomIPSend* mCustomIPSend = nullptr;
    cUpdateUploader* mUpdateUploader = nullptr;
    cRGBLEDDriver* mRGBLEDDriver = nullptr;
    cChromaticMeter* mChromaticMeter = nullptr;
    cTessunModuleDriver* mTessunModuleDriver = nullptr;
    QThread* mEmailNotificationThread = nullptr;
    cEmailNotificationManager* mEmailNotificationManager = nullptr;
    bool mRescanScenes = false;
    // An emulated unit (the variants set it from the unit type they are given: a processor is
    // told none and reads its own). It sends no e-mail.
    bool mOffline = true;
    TCriticalSection* mTickCriticalSection = nullptr;
    bool mPowerUpOutputPending = false;
    UWORD mPowerUpTickCount = 0;
    cMixerConfiguration* mFallbackMixerConfiguration = nullptr;

private:
    void Construct(bool rescanScenes, cLinuxGPIO const& dipSwitches);
    // The custom-controller configuration and the soft controls follow a new zone layout.
    void NewZoneConfigurationToControls();
};
