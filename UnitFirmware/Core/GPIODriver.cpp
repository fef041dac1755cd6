/*
 * Exchanges the unit's user inputs and outputs with the hardware and publishes them as named
 * network objects. The switch objects read through the virtual GetSwitchState and the output
 * objects write through the virtual SetGPOState, so the same object classes serve both kinds of
 * unit. The expander version works on two cached bytes that a tick swaps over SPI, while the
 * board-signal version reads and writes at the call. Each derived constructor makes the net
 * objects last, once its inputs can be read.
 */
#include "UnitFirmware/Core/GPIODriver.h"

#include "UnitFirmware/Core/GPIOSwitchDriver.h"
#include "TWNet/Core/Trace.h"

#include <cstdio>

#include "UnitFirmware/Core/SoftControls/GPIOManager.h"

cGPIODriver::cGPIODriver() = default;

cGPIODriver::~cGPIODriver()
{
    delete mGPIOManager;
    mGPIOManager = nullptr;
    for (auto*& gpi : mGPI) {
        delete gpi;
        gpi = nullptr;
    }
    for (auto*& gpo : mGPO) {
        delete gpo;
        gpo = nullptr;
    }
}

bool cGPIODriver::GetSwitchState(UBYTE gpi)
{
    if (gpi >= 8)
        return false;
    // Bit 0 is GPI 0: with states 0xFE, GPI 0 reads active and GPI 1 does not.
    return (mGPIStates & (1u << gpi)) == 0;
}

void cGPIODriver::SetGPOState(UBYTE gpo, bool on)
{
    if (gpo >= 8)
        return;
    UBYTE const bit = UBYTE(1u << gpo);
    mGPOStates = on ? UBYTE(mGPOStates | bit) : UBYTE(mGPOStates & ~bit);
}

// Building a switch object reads its input at once through the virtual GetSwitchState, so a
// derived constructor must call this after its input source is set. From the base constructor the
// call would reach the base version.
void cGPIODriver::CreateNetObjects(cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration)
{
    char name[16];
    for (UBYTE n = 0; n < NUMBER_OF_GPIS; ++n) {
        std::snprintf(name, sizeof name, "GPI %02d", n + 1);
        mGPI[n] = new cGPIOSwitchDriver(name, this, n);
    }
    for (UBYTE n = 0; n < NUMBER_OF_GPOS; ++n) {
        std::snprintf(name, sizeof name, "GPO %02d", n + 1);
        mGPO[n] = new cGPODriver(name, this, n);
    }
    mGPIOManager = new cGPIOManager("GPIO Manager", storage, mixerConfiguration);
}

void cGPIODriver::NewMixerConfiguration()
{
    if (mGPIOManager)
        mGPIOManager->NewMixerConfiguration();
}

void cGPIODriver::SetSceneFilters(bool const* first, bool const* second)
{
    if (mGPIOManager && first && second)
        mGPIOManager->SetSceneFilters(first, second);
}

// ---------------------------------------------------------------------------------------
// cBrindletGPIODriver

cBrindletGPIODriver::cBrindletGPIODriver(cHWGPIODriverBase* hwGPIO, cSPIMasterBase* spi,
                                         cNonVolatileStorageManager& storage,
                                         cMixerConfigurationBase& mixerConfiguration)
    : mHWGPIO(hwGPIO), mSPI(spi)
{
    mConfig.mModeFlag1 = false;
    mConfig.mModeFlag2 = false;
    mConfig.mClockKHz = 1000;
    mConfig.mReadOnly = false;
    mConfig.mWriteOnly = false;
    mConfig.mDeferredRead = false;
    mConfig.mChipSelect = SPI_CS_12;
    // The first exchange sends 0, so the outputs start off, matching mGPOStates, and brings in the
    // input bits before the switch objects read them.
    UBYTE byte = 0;
    if (mSPI)
        mSPI->SPITransaction(mConfig, &byte, 1);
    mGPIStates = ReachesExpander() ? byte : NO_INPUTS;
    if (mHWGPIO)
        mHWGPIO->SetGPOState(HW_GPIO_16, false);
    CreateNetObjects(storage, mixerConfiguration);
}

void cBrindletGPIODriver::TickEvent() { SetGPOGetGPI(); }

void cBrindletGPIODriver::SetGPOGetGPI()
{
    UBYTE byte = mGPOStates;
    if (mSPI)
        mSPI->SPITransaction(mConfig, &byte, 1);
    // Without an SPI master the byte still holds the output bits, which must not pass for inputs.
    mGPIStates = ReachesExpander() ? byte : NO_INPUTS;
}

bool cBrindletGPIODriver::ReachesExpander() const
{
    return mSPI != nullptr && mSPI->ReachesHardware();
}

// ---------------------------------------------------------------------------------------
// cExtGPIODriver

cExtGPIODriver::cExtGPIODriver(cNonVolatileStorageManager& storage, cMixerConfigurationBase& mixerConfiguration,
                               cHWGPIODriverBase* hwGPIO)
    : mHWGPIO(hwGPIO)
{
    CreateNetObjects(storage, mixerConfiguration);
}

bool cExtGPIODriver::GetSwitchState(UBYTE gpi)
{
    eHWGPIOIdents ident;
    switch (gpi) {
    case 0: ident = HW_GPIO_8; break;
    case 1: ident = HW_GPIO_9; break;
    default: TRACE_ERR("Unhandled GPI Id"); return false;
    }
    // The inputs are active low: without the board's registers (the desktop) a signal reads
    // 0, which is no closed input.
    if (mHWGPIO == nullptr || !mHWGPIO->OutputsReachHardware())
        return false;
    return !mHWGPIO->GetGPIState(ident);
}

void cExtGPIODriver::SetGPOState(UBYTE gpo, bool on)
{
    eHWGPIOIdents ident;
    switch (gpo) {
    case 0: ident = HW_GPIO_10; break;
    case 1: ident = HW_GPIO_11; break;
    default: TRACE_ERR("Unhandled GPOId"); return;
    }
    // Keeps GetGPOStates in step; the board signal itself is written below without waiting for a
    // tick.
    cGPIODriver::SetGPOState(gpo, on);
    if (mHWGPIO)
        mHWGPIO->SetGPOState(ident, on);
}
