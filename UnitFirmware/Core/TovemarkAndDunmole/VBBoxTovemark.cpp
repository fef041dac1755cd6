/*
 * Builds the whole unit, from hardware drivers through mixer configuration to front panel and
 * audio core, with one memory mapper shared by the parts that reach registers. Construction runs
 * from the lowest drivers upward because later objects take earlier ones as arguments. After that,
 * ticks are passed to the audio core, clock source and status monitor, while configuration and
 * scene-filter changes go to the base class first and then to the front panel.
 */
#include "UnitFirmware/Core/TovemarkAndDunmole/VBBoxTovemark.h"

#include "UnitFirmware/Core/TovemarkAndDunmole/AXISPIMaster.h"
#include "UnitFirmware/Core/AudioClockSource.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/AudioCoreDMTovemark.h"
#include "UnitFirmware/Core/Mixing/MixerConfigurationNonVolatile.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanel.h"
#include "UnitFirmware/Core/Services/UpdateUploader.h"
#include "UnitFirmware/Core/DateTimeDriver.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanelBrightness.h"
#include "UnitFirmware/Core/GPIODriver.h"
#include "UnitFirmware/Core/RGBLEDDriver.h"
#include "UnitFirmware/Core/Services/TovemarkPlaybackManager.h"
#include "UnitFirmware/Core/Inputs/UnitMicPreInputDriver.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/ZynqClockControl.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/ZynqPSGPIODriver.h"

#include "UnitFirmware/Core/BoardSetup.h"
#include "UnitFirmware/Core/StatusMonitors.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "Common/SceneSafesOrRecallFilter.h"
#include "TWNet/Core/Trace.h"

cVBBoxTovemark::cVBBoxTovemark(cApplicationBase* application, bool rescanScenes, nZRXUnitType::eZRXUnitType unitType)
    : cVBBox(rescanScenes)
{
    (void)application;
    mOffline = unitType != nZRXUnitType::ZRX_REAL_HW;
    // Created first because the Ethernet switch, clock control, mic preamp, external GPIO, front
    // panel and audio core are all given this driver.
    mHWGPIODriver = new cZynqPSGPIODriver(mMemoryMapper);
    mDateTimeDriver = new cZynqDateTimeDriver();
    mPSUStatusMonitorDriver = new cPSUStatusMonitorDriverTovemark();
    mEthernetSwitchSetup = new cEthernetSwitchSetupTovemark(mHWGPIODriver);
    mStatusMonitor = new cZynqStatusMonitor(mMemoryMapper);
    mClockControl = new cZynqClockControl(mStatusMonitor, mHWGPIODriver, mMemoryMapper);
    // mNonVolatileStorage is already used here, so the base constructor must have set it.
    auto* clockSource = new cClockSourceSelectorDriverTovemark(mNonVolatileStorage, mClockControl);
    mClockSourceSelectorDriver = clockSource;
    clockSource->Initialise();

    mSPIMaster = new cAXISPIMaster(mMemoryMapper);
    mMicPreInputDriver = new cUnitMicPreInputDriver(mSPIMaster, mHWGPIODriver, unitType);
    // The board id comes from the mic preamp driver just created. The unit type is set up before
    // the mixer configuration, which is given mMaxInputs and mMaxMixes.
    SetupUnitType(mMicPreInputDriver->GetBoardID());

    mMixerConfiguration = new cMixerConfigurationNonVolatile(*mNonVolatileStorage, this,
                                                             mMaxInputs, mMaxMixes, mDefaultZones);
    mGPIODriver = new cExtGPIODriver(*mNonVolatileStorage, *mMixerConfiguration, mHWGPIODriver);

    // Must exist before the front panel, which takes it by reference.
    mVideoController = new cAXIToSPIVideoController(mMemoryMapper);
    mFrontPanel = new cFrontPanel(*mNonVolatileStorage, *mMixerConfiguration, 8, *mVideoController, this,
                                  mHWGPIODriver, mMemoryMapper);
    mFrontPanelBrightness = new cFrontPanelBrightness(
        mClockControl, mFrontPanel ? mFrontPanel->GetFrontPanelDriver() : nullptr, *mNonVolatileStorage);

    mAudioCore = new cAudioCoreDMTovemark(*mNonVolatileStorage, *mMixerConfiguration, mSPIMaster, mHWGPIODriver,
                                          mMicPreInputDriver, mMemoryMapper);
    SetHardwareOutput(HW_GPIO_1, true);
    SetHardwareOutput(HW_GPIO_7, true);

    mRGBLEDDriver = new cRGBLEDDriverTovemark(mFrontPanel);
    mHeartbeatTickCount = 0;
    mHeartbeatState = false;
    mUpdateUploader = new cUpdateUploader("", mUserProfileManager);
    mPlaybackManager = new cTovemarkPlaybackManager(*mNonVolatileStorage, mClockControl->GetAudioPlayback());
}

cVBBoxTovemark::~cVBBoxTovemark()
{
    // Sets the brightness to 0 while the clock control, deleted below, still exists.
    if (mClockControl)
        mClockControl->SetScreenBrightness(0);
    delete mStatusMonitor;
    mStatusMonitor = nullptr;
    delete mVideoController;
    mVideoController = nullptr;
    // The playback manager and the RGB LED driver, deleted by the base afterwards, keep the
    // clock control's player and the front panel but use neither while they are destroyed.
    delete mClockControl;
    mClockControl = nullptr;
    // Deleted before the front panel because it was given the panel's driver.
    delete mFrontPanelBrightness;
    mFrontPanelBrightness = nullptr;
    delete mFrontPanel;
    mFrontPanel = nullptr;
}

void cVBBoxTovemark::Initialise(const char* unitName)
{
    cVBBox::Initialise(unitName);
    // Done after the base has initialised, so that the monitor receives the module driver as the
    // base leaves it.
    if (mStatusMonitor)
        mStatusMonitor->SetTessunModuleDriver(mTessunModuleDriver);
}

void cVBBoxTovemark::MixerConfigChanged(bool keepSettings)
{
    // The base takes in the change first, so the panel is told of it only afterwards.
    cVBBox::MixerConfigChanged(keepSettings);
    if (mFrontPanel)
        mFrontPanel->NewMixerConfiguration();
}

void cVBBoxTovemark::StereosChanged()
{
    cVBBox::StereosChanged();
    if (mFrontPanel)
        mFrontPanel->NewMixerConfiguration();
}

void cVBBoxTovemark::SetRecallFilters(cUnitSceneSafesOrRecallFilter& filter)
{
    cVBBox::SetRecallFilters(filter);
    // The switch and LED filters are passed as pointers into this flag array, while the brightness
    // gets the value of a single flag.
    bool const* const other = filter.mOther.mFlags;
    if (mFrontPanel)
        mFrontPanel->SetSceneFilters(other + sOtherSceneSafeRecallFilter::FRONT_PANEL_SWITCH,
                                     other + sOtherSceneSafeRecallFilter::FRONT_PANEL_LED);
    if (mFrontPanelBrightness)
        mFrontPanelBrightness->SetRecallProtected(other[sOtherSceneSafeRecallFilter::FRONT_PANEL_BRIGHTNESS]);
}

void cVBBoxTovemark::TickEvent()
{
    if (mAudioCore)
        mAudioCore->TickEvent();
    if (mClockSourceSelectorDriver)
        mClockSourceSelectorDriver->TickEvent();
    PowerUpOutputTick();
    if (mStatusMonitor)
        mStatusMonitor->TickEvent();
    // The output changes level on every 25th tick, so a full on and off cycle takes 50 ticks; the
    // first change sets it to true.
    if (++mHeartbeatTickCount >= HEARTBEAT_TICKS) {
        mHeartbeatTickCount = 0;
        mHeartbeatState = !mHeartbeatState;
        SetHardwareOutput(HW_GPIO_13, mHeartbeatState);
    }
}
