/*
 * Picks a channel layout from the board id and builds the audio drivers that fit it. The layout is
 * stored in members first, because driver constructors are given the channel counts and the
 * 16-channel flag. The base class continues the set-up once these drivers exist. The memory mapper
 * is only referred to, not owned, and is handed on to the drivers that need it.
 */
#include "UnitFirmware/Core/TovemarkAndDunmole/AudioCoreDMTovemark.h"

#include "UnitFirmware/Core/Routing/ChannelMapperDriver.h"
#include "UnitFirmware/Core/FPGADelayUnit.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"
#include "UnitFirmware/Core/MeteringDriver.h"
#include "UnitFirmware/Core/StatusMonitors.h"
#include "UnitFirmware/Core/Inputs/UnitMicPreInputDriver.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/ZynqFDSPDriver.h"

#include "TWNet/Core/Trace.h"

cAudioCoreDMTovemark::cAudioCoreDMTovemark(cNonVolatileStorageManager& storage,
                                           cMixerConfigurationBase& mixerConfiguration, cSPIMasterBase* spi,
                                           cHWGPIODriverBase* gpio, cUnitMicPreInputDriver* micPreDriver,
                                           cLinuxMemoryMapper& mapper)
    : cAudioCoreDM(spi, gpio, storage, mixerConfiguration, micPreDriver), mMapper(mapper)
{
    mHardwareHandle = &mapper;
}

cAudioCoreDMTovemark::~cAudioCoreDMTovemark() = default;

cAudioCoreDMTovemark::sBoardLayout cAudioCoreDMTovemark::LayoutForBoard(UBYTE boardId)
{
    // Boards 16 and 24 are the expected ones; the other cases log an error and still return a
    // layout, so start-up goes on.
    switch (boardId) {
    case 16: return {nZRXUnitType::ZRX_32_TOVEMARK, 32, false};
    case 24: return {nZRXUnitType::ZRX_16_DUNMOLE, 16, true};
    case 1:
    case 2: TRACE_ERR("Wrong BoardID!"); return {nZRXUnitType::ZRX_64_BRINDLET, 32, false};
    case 32: TRACE_ERR("Wrong BoardID!"); return {nZRXUnitType::ZRX_32_TOVEMARK, 32, false};
    case 40: TRACE_ERR("Wrong BoardID!"); return {nZRXUnitType::ZRX_16_DUNMOLE, 32, true};
    default: TRACE_ERR("Unknown Board ID"); return {nZRXUnitType::ZRX_32_TOVEMARK, 32, false};
    }
}

void cAudioCoreDMTovemark::CreateAudioCoreObjects(cEthernetSwitchSetup* ethernetSwitch)
{
    // Without a mic preamp driver the id is 0, which takes the default case: an error is logged
    // and 32 channels are used.
    sBoardLayout const layout = LayoutForBoard(mMicPreInputDriver ? mMicPreInputDriver->GetBoardID() : 0);
    mUnitType = layout.mUnitType;
    mNumberOfInputs = layout.mChannels;
    mNumberOfMixes = layout.mChannels;
    mSixteenChannel = layout.mSixteenChannel;

    mChannelMapperDriver = new cZynqChannelMapperDriver(
        *mNonVolatileStorage, *mMixerConfiguration, this, mNumberOfInputs, mNumberOfMixes,
        static_cast<eExpansionModuleType>(mExpansionModuleID), mSixteenChannel, mMapper);
    // The channel mapper is created above because GetChannelMapper() is passed on here.
    if (mMicPreInputDriver)
        mMicPreInputDriver->CreateNetObjects(*mNonVolatileStorage, this, GetChannelMapper());

    // The same object becomes mFDSPDriver and is given to the metering driver, so it is created
    // before the latter.
    auto* fdsp = new cZynqFDSPDriver(mMapper);
    mFDSPDriver = fdsp;
    mFPGADelayUnit = new cZynqFPGADelayUnit(mMapper);
    mMeteringDriver = new cZynqMeteringDriver("Metering Sources", mNumberOfInputs, mNumberOfMixes, fdsp);
    mHSLinkStatusDriver = new cTovemarkMixFPGAHSLinkStatusDriver(mMapper);

    cAudioCoreDM::CreateAudioCoreObjects(ethernetSwitch);
}
