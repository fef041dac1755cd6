/*
 * Polls hardware state on ticks and passes it on: temperatures are kept for the getters, PSU
 * states go out as messages, and link LEDs are written after a setter has marked a change. PSU
 * data moves in two steps: a driver's TickEvent may refresh its present flags, then the monitor's
 * ActionTick compares them with its own copy and informs the linked objects of differences. The
 * PLL lock is not polled here but read from the clock source on request. Missing drivers and
 * unmapped windows leave the hardware untouched.
 */
#include "UnitFirmware/Core/StatusMonitors.h"

#include "UnitFirmware/Core/AudioClockSource.h"
#include "UnitFirmware/Core/HWGPIODriverBase.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"
#include "UnitFirmware/Core/Processing/TessunModuleDriver.h"

#include "TWNet/Core/Syscall.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"


// ---------------------------------------------------------------------------------------
// cZynqStatusMonitor

cZynqStatusMonitor::cZynqStatusMonitor(cLinuxMemoryMapper& mapper) : mMapper(mapper)
{
    // The size is kept because the destructor must unmap the same length that was mapped here. If
    // mapping fails, mRegisters stays null and TickEvent does nothing, module temperatures
    // included.
    mWindowSize = mMapper.GetPageSize();
    mWindow = mMapper.MapMemory(WINDOW_PHYSICAL_ADDRESS, mWindowSize);
    if (mWindow)
        mRegisters = static_cast<volatile UBYTE*>(mMapper.RegisterPointer(mWindow, WINDOW_PHYSICAL_ADDRESS));
}

cZynqStatusMonitor::~cZynqStatusMonitor()
{
    if (mWindow)
        mMapper.UnMapMemory(mWindow, WINDOW_PHYSICAL_ADDRESS, mWindowSize);
    mWindow = nullptr;
    mRegisters = nullptr;
}

double cZynqStatusMonitor::RegisterToCelsius(ULONGLONG value)
{
    // The reading is the 12-bit field in bits 4 to 15. A raw 0x9770 gives 0x977 = 2423, and 2423 *
    // 0.12304077 - 273.15 is about 24.98 degrees.
    return double((value >> 4) & 0xFFF) * 0.12304077 - 273.15;
}

void cZynqStatusMonitor::TickEvent()
{
    if (mRegisters == nullptr)
        return;
    // The counter starts at 99, so the first tick with a mapped window takes a reading at once;
    // later ones follow every 100 ticks.
    if (++mTickCounter < TICKS_PER_READING)
        return;
    mTickCounter = 0;
    ULONGLONG const sensor1 = *reinterpret_cast<volatile ULONGLONG const*>(mRegisters + SENSOR_1_OFFSET);
    ULONGLONG const sensor2 = *reinterpret_cast<volatile ULONGLONG const*>(mRegisters + SENSOR_2_OFFSET);
    mTemperatures[0] = RegisterToCelsius(sensor1);
    mTemperatures[1] = RegisterToCelsius(sensor2);
    if (mTessunModuleDriver) {
        mTemperatures[2] = mTessunModuleDriver->GetDeviceCoreTemperature(0);
        mTemperatures[3] = mTessunModuleDriver->GetDeviceCoreTemperature(1);
    }
}

// ---------------------------------------------------------------------------------------
// PSU monitor

cPSUStatusMonitor::cPSUStatusMonitor(cPSUStatusMonitorDriver* driver)
    : cNetObject(OBJECT_NAME, NUMBER_OF_PARAMETERS, true), mDriver(driver)
{
}

cPSUStatusMonitor::~cPSUStatusMonitor() { Unregister(); }

void cPSUStatusMonitor::Inform(UWORD method, bool present)
{
    cTWNetMessage m(1);
    m.mConnectionId = INVALID_CONNECTION_ID;
    m.mSource = INVALID_HANDLE;
    m.mMethod = method;
    m.SetDataBufferUBYTE(BoolToUBYTE(present), 0);
    InformOtherObjects(m);
}

void cPSUStatusMonitor::ActionTick()
{
    // Counting from 25 down to 0 takes 25 ticks and the poll comes on the next one, so the states
    // are compared once every 26 ticks.
    if (mCountdown > 0) {
        --mCountdown;
        return;
    }
    mCountdown = COUNTDOWN;
    if (mDriver == nullptr)
        return;
    bool const states[2] = {mDriver->GetPSU1Present(), mDriver->GetPSU2Present()};
    for (int psu = 0; psu < 2; ++psu) {
        // Both copies start as false, so a PSU found present on the first poll is reported, while
        // an absent one sends nothing.
        if (states[psu] == mPSU[psu])
            continue;
        mPSU[psu] = states[psu];
        Inform(UWORD(METHOD_PSU_1 + psu), mPSU[psu]);
    }
}

void cPSUStatusMonitor::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod == METHOD_PSU_1 || message.mMethod == METHOD_PSU_2) {
        if (!message.HasBytes(0, 1)) {
            TRACE_ERR("Unit PSU Status Monitor: empty message on %d ignored", message.mMethod);
            return;
        }
        // A state set by message lasts until a poll finds the driver's state different; that state
        // then replaces it and is sent out. Without a driver it stays.
        mPSU[message.mMethod - METHOD_PSU_1] = UBYTEToBool(message.GetDataBufferUBYTE(0));
        InformOtherObjects(message);
        return;
    }
    cNetObject::EntrypointMessage(message);
}

void cPSUStatusMonitor::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod,
                                        UWORD sourceMethod)
{
    if (sourceMethod != METHOD_PSU_1 && sourceMethod != METHOD_PSU_2) {
        cNetObject::UpdateNewObject(connectionId, handle, destinationMethod, sourceMethod);
        return;
    }
    // The current state goes straight to the new link under its own method number, so it need not
    // wait for the next change.
    cTWNetMessage m(1);
    m.mConnectionId = connectionId;
    m.mDestination = handle;
    m.mSource = GetHandle();
    m.mMethod = destinationMethod;
    m.SetDataBufferUBYTE(BoolToUBYTE(mPSU[sourceMethod - METHOD_PSU_1]), 0);
    SyscallSendMessage(m);
}

cPSUStatusMonitorDriver::cPSUStatusMonitorDriver() : mNetObject(new cPSUStatusMonitor(this)) {}

cPSUStatusMonitorDriver::~cPSUStatusMonitorDriver()
{
    // The monitor holds a pointer back to this driver, so it must not outlive it; its destructor
    // also unregisters it.
    delete mNetObject;
    mNetObject = nullptr;
}

cPSUStatusMonitorDriverBrindlet::cPSUStatusMonitorDriverBrindlet(cHWGPIODriverBase* gpio) : mGPIO(gpio) {}

void cPSUStatusMonitorDriverBrindlet::TickEvent()
{
    if (++mTickCounter < TICKS_PER_READING)
        return;
    mTickCounter = 0;
    if (mGPIO == nullptr)
        return;
    mPSU1Present = mGPIO->GetGPIState(HW_GPIO_21);
    mPSU2Present = mGPIO->GetGPIState(HW_GPIO_22);
}

cPSUStatusMonitorDriverTovemark::cPSUStatusMonitorDriverTovemark()
{
    mPSU1Present = true;
    mPSU2Present = false;
}

// ---------------------------------------------------------------------------------------
// cPLLStatusDriver

cPLLStatusDriver::cPLLStatusDriver(cClockSourceSelectorDriver* clockSource)
    : cSwitchBaseDriver(OBJECT_NAME, true), mClockSource(clockSource)
{
}

cPLLStatusDriver::~cPLLStatusDriver() { DestroyAudioObject(); }

UBYTE cPLLStatusDriver::ReadSwitch() { return mClockSource && mClockSource->GetPLLLocked() ? 1 : 0; }

void cPLLStatusDriver::WriteSwitch(UBYTE value)
{
    TRACE_ERR("PLL Locked should be read only");
    // The written value shows only in GetStoredValue; ReadSwitch asks the clock source each time
    // and gives 0 without one.
    mValue = value;
}

// ---------------------------------------------------------------------------------------
// High-speed link status LEDs

cMixFPGAHSLinkStatusDriverBase::cMixFPGAHSLinkStatusDriverBase() = default;
cMixFPGAHSLinkStatusDriverBase::~cMixFPGAHSLinkStatusDriverBase() = default;

void cMixFPGAHSLinkStatusDriverBase::SetPortBPresence(bool present)
{
    mPortBPresent = present;
    // Marked even when the value is unchanged, so a repeated call still causes a write; several
    // calls before a tick share one write.
    mChanged = true;
}

void cMixFPGAHSLinkStatusDriverBase::SetExpanderPresence(bool present)
{
    mExpanderPresent = present;
    mChanged = true;
}

cMixFPGAHSLinkStatusDriver::cMixFPGAHSLinkStatusDriver(cSPIMasterBase* spi) : mSPI(spi)
{
    mConfig.mClockKHz = 48000;
    mConfig.mWriteOnly = true;
    mConfig.mChipSelect = SPI_CS_MIX_FPGA_COMMAND;
}

UBYTE cMixFPGAHSLinkStatusDriver::LEDValue() const
{
    // Bit 0 is set whatever the flags: an expander alone gives 1 + 4 = 5, both present give 13.
    return UBYTE(1 + 4 * (mExpanderPresent ? 1 : 0) + 8 * (mPortBPresent ? 1 : 0));
}

void cMixFPGAHSLinkStatusDriver::SetLEDMask()
{
    if (mSPI == nullptr)
        return;
    UBYTE frame[5] = {0xE1, 0x00, 0x80, 0x00, LEDValue()};
    mSPI->SPITransaction(mConfig, frame, sizeof(frame));
}

void cMixFPGAHSLinkStatusDriver::TickEvent()
{
    if (!mChanged)
        return;
    SetLEDMask();
    mChanged = false;
}

void cMixFPGAHSLinkStatusDriver::ReadStatus()
{
    if (mSPI == nullptr)
        return;
    // The change is made on a copy so that mConfig stays write-only for the LED frames.
    cSPIMasterBase::sSPIConfig config = mConfig;
    config.mWriteOnly = false;
    UBYTE frame[STATUS_FRAME_LENGTH] = {0xE0, 0x00, 0x80, 0x00};
    mSPI->SPITransaction(config, frame, sizeof(frame));
}

cTovemarkMixFPGAHSLinkStatusDriver::cTovemarkMixFPGAHSLinkStatusDriver(cLinuxMemoryMapper& mapper) : mMapper(mapper)
{
    mWindowSize = mMapper.GetPageSize();
    mWindow = mMapper.MapMemory(WINDOW_PHYSICAL_ADDRESS, mWindowSize);
    if (mWindow)
        mRegisters = static_cast<volatile ULONGLONG*>(mMapper.RegisterPointer(mWindow, WINDOW_PHYSICAL_ADDRESS));
}

cTovemarkMixFPGAHSLinkStatusDriver::~cTovemarkMixFPGAHSLinkStatusDriver()
{
    if (mWindow)
        mMapper.UnMapMemory(mWindow, WINDOW_PHYSICAL_ADDRESS, mWindowSize);
    mWindow = nullptr;
    mRegisters = nullptr;
}

void cTovemarkMixFPGAHSLinkStatusDriver::TickEvent()
{
    // Without a mapping the change mark is never cleared, so IsChanged stays true after the first
    // setter call.
    if (!mChanged || mRegisters == nullptr)
        return;
    mRegisters[0] = ULONGLONG((mPortBPresent ? 1 : 0) + 2 * (mExpanderPresent ? 1 : 0));
    mChanged = false;
}
