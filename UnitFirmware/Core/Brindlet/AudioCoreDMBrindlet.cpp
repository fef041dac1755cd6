/*
 * Builds the driver objects of a 64-input, 64-mix audio core. The constructor only passes on and
 * stores its arguments; CreateAudioCoreObjects does the building, and its order matters because
 * later objects take earlier ones as arguments. The base class's own creation step runs last, when
 * the members set here are in place.
 */
#include "UnitFirmware/Core/Brindlet/AudioCoreDMBrindlet.h"

#include "UnitFirmware/Core/BoardSetup.h"
#include "UnitFirmware/Core/Routing/ChannelMapperDriver.h"
#include "UnitFirmware/Core/FPGADelayUnit.h"
#include "UnitFirmware/Core/ExpansionModuleType.h"
#include "UnitFirmware/Core/Mirobus/YKDriver.h"
#include "UnitFirmware/Core/MeteringDriver.h"
#include "UnitFirmware/Core/StatusMonitors.h"
#include "UnitFirmware/Core/Brindlet/USBDriverFDSP.h"
#include "UnitFirmware/Core/Brindlet/USBManager.h"
#include "UnitFirmware/Core/Inputs/UnitMicPreInputDriver.h"

#include "TWNet/Core/Trace.h"

cAudioCoreDMBrindlet::cAudioCoreDMBrindlet(cNonVolatileStorageManager& storage,
                                           cMixerConfigurationBase& mixerConfiguration, cUSBManager* usbManager,
                                           cSPIMasterBase* spi, cHWGPIODriverBase* gpio,
                                           cUnitMicPreInputDriver* micPreDriver)
    : cAudioCoreDM(spi, gpio, storage, mixerConfiguration, micPreDriver), mUSBManager(usbManager)
{
    mHardwareHandle = usbManager;
}

cAudioCoreDMBrindlet::~cAudioCoreDMBrindlet() = default;

void cAudioCoreDMBrindlet::CreateAudioCoreObjects(cEthernetSwitchSetup* ethernetSwitch)
{
    // The check only reports: the unit is built as 64 channels whatever the board says.
    UBYTE const boardId = mMicPreInputDriver ? mMicPreInputDriver->GetBoardID() : 0;
    // Boards 1 and 2 pass silently. Without a microphone preamp driver the ID is 0, which is
    // traced as unknown.
    switch (boardId) {
    case 1:
    case 2: break;
    case 16:
    case 24:
    case 32:
    case 40: TRACE_ERR("Wrong BoardID!"); break;
    default: TRACE_ERR("Unknown Board ID"); break;
    }
    mNumberOfInputs = CHANNELS;
    mNumberOfMixes = CHANNELS;

    mChannelMapperDriver =
        new cBrindletChannelMapperDriver(mSPIMaster, *mNonVolatileStorage, *mMixerConfiguration, this, CHANNELS,
                                         CHANNELS, static_cast<eExpansionModuleType>(mExpansionModuleID));
    // Comes after the channel mapper is created, since GetChannelMapper is passed on here and
    // again to the YK driver.
    if (mMicPreInputDriver)
        mMicPreInputDriver->CreateNetObjects(*mNonVolatileStorage, this, GetChannelMapper());

    // Without an SPI master the FDSP driver is null, and the delay unit is constructed with that
    // null pointer.
    mFDSPDriver = mSPIMaster ? new cUSBDriverFDSP(*mSPIMaster) : nullptr;
    mFPGADelayUnit = new cFPGADelayUnit(mFDSPDriver);
    mMeteringDriver = new cMeteringDriver("Metering Sources", mSPIMaster, CHANNELS, CHANNELS);
    mHSLinkStatusDriver = new cMixFPGAHSLinkStatusDriver(mSPIMaster);
    {
        // The manager does its reading in its constructor, so it is needed only for this block.
        // With no USB manager the address stays 0.
        cMacAddressManager macAddress(mUSBManager ? mUSBManager->GetFile() : nullptr);
        mMirobusMACAddress = macAddress.GetMACAddress();
    }
    // Must follow the address reading above, as the address is passed in at construction.
    mYKDriver = new cYKDriver(mSPIMaster, "YK Net Object", this, *mNonVolatileStorage, GetChannelMapper(),
                              mMirobusMACAddress, "Unit Mirobus Analogue Input, Number %02d",
                              "Unit Mirobus Digital Input, Number %02d", "Unit Mirobus Digital Output, Number %02d");

    cAudioCoreDM::CreateAudioCoreObjects(ethernetSwitch);
}
