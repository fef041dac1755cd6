/*
 * Builds the unit's drivers and services around one USB manager and runs them from a common tick.
 * The manager comes first because its state decides the rest: after a failure no drivers are
 * created, and without a link they are created but the mix FPGA is not programmed. Later objects
 * take earlier ones as arguments, so the order of construction matters. The tick holds the same
 * critical section that the manager was given.
 */
#include "UnitFirmware/Core/Brindlet/VBBoxBrindlet.h"

#include "UnitFirmware/Core/AudioClockSource.h"
#include "UnitFirmware/Core/Brindlet/AudioCoreDMBrindlet.h"
#include "UnitFirmware/Core/BoardSetup.h"
#include "UnitFirmware/Core/Services/BrindletPlaybackManager.h"
#include "UnitFirmware/Core/Mixing/MixerConfigurationNonVolatile.h"
#include "UnitFirmware/Core/Mirobus/TavlexStatusManager.h"
#include "UnitFirmware/Core/Services/UpdateUploader.h"
#include "UnitFirmware/Core/DateTimeDriver.h"
#include "UnitFirmware/Core/FPGALoader.h"
#include "UnitFirmware/Core/GPIODriver.h"
#include "UnitFirmware/Core/MixFPGASensorsDriver.h"
#include "UnitFirmware/Core/RGBLEDDriver.h"
#include "UnitFirmware/Core/StatusMonitors.h"
#include "UnitFirmware/Core/Brindlet/USBHWGPIODriver.h"
#include "UnitFirmware/Core/Brindlet/USBManager.h"
#include "UnitFirmware/Core/Brindlet/USBSPIMaster.h"
#include "UnitFirmware/Core/Inputs/UnitMicPreInputDriver.h"
#include "UnitFirmware/Core/VBIdentification.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Trace.h"

#include <QFile>

cVBBoxBrindlet::cVBBoxBrindlet(cApplicationBase* application, bool rescanScenes, nZRXUnitType::eZRXUnitType unitType)
    : cVBBox(rescanScenes)
{
    (void)application;
    mOffline = unitType != nZRXUnitType::ZRX_REAL_HW;
    // With a null path the manager has no file and reports no failure, so the branch that creates
    // the drivers runs with a null link.
    mUSBManager = new cUSBManager(nullptr, EXPECTED_USB_VERSION, *mTickCriticalSection);
    FILE* const link = mUSBManager->GetFile();
    if (link) {
        mDeviceFile = std::make_unique<QFile>();
        // The manager closes the stream itself, so QFile must leave the handle open. Unbuffered
        // mode keeps QFile from reading ahead and swallowing bytes that belong to the manager's or
        // the SPI master's replies.
        if (!mDeviceFile->open(link, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
            mDeviceFile.reset();
    }

    if (mUSBManager->Failed()) {
        // No drivers are created on this path, so code that uses them later has to test the
        // pointers, as TickEvent does.
        mHardwareFailure = static_cast<eHardwareFailure>(1);
    } else {
        mHWGPIODriver = new cUSBHWGPIODriver(mUSBManager);
        mSPIMaster = new cUSBSPIMaster(link);

        auto* micPre = new cBrindletUnitMicPreInputDriver(mSPIMaster, mHWGPIODriver, unitType);
        mMicPreInputDriver = micPre;
        // The board ID comes from the mic pre driver, which therefore has to exist before the unit
        // type can be set up.
        SetupUnitType(micPre->GetBoardID());

        mMixerConfiguration = new cMixerConfigurationNonVolatile(*mNonVolatileStorage, this,
                                                                 mMaxInputs, mMaxMixes, mDefaultZones);

        auto* dateTime = new cDateTimeUSBDriver(mDeviceFile.get(), this);
        mDateTimeDriver = dateTime;
        dateTime->SyncDateTime();

        mPSUStatusMonitorDriver = new cPSUStatusMonitorDriverBrindlet(mHWGPIODriver);
        mEthernetSwitchSetup = new cEthernetSwitchSetupBrindlet(link);

        // The mix FPGA is programmed only over a live co-processor link.
        if (link) {
            cSarnelFPGAProgramming programming(mSPIMaster);
            micPre->SetADCType();
            SetHardwareOutput(HW_GPIO_1, true);
            // The programming object lives only for this block, so its status is copied out here
            // as the unit's hardware failure.
            mHardwareFailure = static_cast<eHardwareFailure>(programming.GetStatus());
        }

        mRGBLEDDriver = new cRGBLEDUSBDriver(link);

        auto* clockSource = new cClockSourceSelectorDriverBrindlet(mNonVolatileStorage, mDeviceFile.get(), mHWGPIODriver);
        mClockSourceSelectorDriver = clockSource;
        clockSource->Initialise();

        mSensorsDriver = new cMixFPGASensorsDriver(mSPIMaster, SPI_CS_MIX_FPGA_COMMAND, 224, "Kintex",
                                                   cMixFPGASensorsDriver::PRINT_CONTROL_QUIET, true, false, 0, false,
                                                   0);
        mGPIODriver = new cBrindletGPIODriver(mHWGPIODriver, mSPIMaster, *mNonVolatileStorage, *mMixerConfiguration);
        // Takes the manager, SPI master, board signals and mic pre driver, so all four must have
        // been created by now.
        mAudioCore = new cAudioCoreDMBrindlet(*mNonVolatileStorage, *mMixerConfiguration, mUSBManager, mSPIMaster,
                                              mHWGPIODriver, micPre);

        mTavlexStatusManager = new cTavlexStatusManager(nullptr, cTavlexStatusManager::MIROBUS_PORT,
                                                        "Unit Tavlex Status Manager", 10);
        mTavlexStatusManager->CreateAssignments("YK Net Object");

        mPlaybackManager = new cBrindletPlaybackManager(*mNonVolatileStorage);
    }
    // Created on both paths with whatever version text the manager holds: "Unknown" without a
    // link, "USB Failed" after a rejected handshake.
    mUpdateUploader = new cUpdateUploader(mUSBManager->GetDeviceVersion(), mUserProfileManager);
}

cVBBoxBrindlet::~cVBBoxBrindlet()
{
    // Deleted before the base class destructor runs, while the SPI master that was passed to it
    // still exists.
    delete mSensorsDriver;
    mSensorsDriver = nullptr;
}

void cVBBoxBrindlet::Initialise(const char* unitName)
{
    cVBBox::Initialise(unitName);
    if (mIdentification)
        mIdentification->SetM4Version(mUSBManager ? mUSBManager->GetDeviceVersion() : "Unknown");
}

// Pair each call with UnlockTickEventCritSect. While the section is held, the tick and pin
// accesses from other threads wait, so hold it briefly.
void cVBBoxBrindlet::LockTickEventCritSect() { mTickCriticalSection->lock(); }

void cVBBoxBrindlet::UnlockTickEventCritSect() { mTickCriticalSection->unlock(); }

void cVBBoxBrindlet::TickEvent()
{
    // A port-pin access made by a driver during the tick locks this section again on the same
    // thread, so it has to be a recursive mutex.
    QMutexLocker lock(mTickCriticalSection);
    if (mSensorsDriver)
        mSensorsDriver->TickEvent();
    if (mDateTimeDriver)
        mDateTimeDriver->TickEvent();
    if (mGPIODriver)
        mGPIODriver->TickEvent();
    if (mAudioCore)
        mAudioCore->TickEvent();
    if (mClockSourceSelectorDriver)
        mClockSourceSelectorDriver->TickEvent();
    // Has no pointer to test, so it runs on each tick, even when construction ended in a hardware
    // failure.
    PowerUpOutputTick();
    if (mEthernetSwitchSetup)
        mEthernetSwitchSetup->TickEvent();
    if (mRGBLEDDriver)
        mRGBLEDDriver->TickEvent();
    if (mPSUStatusMonitorDriver)
        mPSUStatusMonitorDriver->TickEvent();
}
