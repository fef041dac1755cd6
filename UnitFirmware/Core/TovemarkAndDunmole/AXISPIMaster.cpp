/*
 * Runs SPI transfers through a memory-mapped controller with one transmit and one receive buffer.
 * The public transaction turns chip select, clock and mode flags into register words; the
 * protected overload waits for the controller, fills the transmit buffer, programs the registers
 * and pulses the start bit. Unless the transfer is write-only, it then waits again and copies the
 * answer over the caller's data.
 */
#include "UnitFirmware/Core/TovemarkAndDunmole/AXISPIMaster.h"

#include "TWNet/Core/Trace.h"

#include <cstring>

namespace
{
constexpr ULONG INVALID_SLAVE_SELECT = 0xFFFFFFFF;
// Indexed by eSPIChipSelect. Each usable word has a single 0 bit: entry 5 clears bit 0, entry 6
// clears bit 2.
const ULONG SLAVE_SELECT_WORDS[NUMBER_OF_SPI_CHIP_SELECTS] = {
    0xFFFFFFEF, INVALID_SLAVE_SELECT, INVALID_SLAVE_SELECT, INVALID_SLAVE_SELECT, INVALID_SLAVE_SELECT,
    0xFFFFFFFE, 0xFFFFFFFB, 0xFFFFFFFD, 0xFFFFFBFF, 0xFFFFFDFF,
    INVALID_SLAVE_SELECT, INVALID_SLAVE_SELECT, INVALID_SLAVE_SELECT};

enum eRegister
{
    REG_DIVIDER = 0,
    REG_LENGTH = 1,
    REG_CONFIG = 2,
    REG_CONTROL = 3,
    REG_TX_ADDRESS = 4,
    REG_RX_ADDRESS = 5,
    REG_STATUS = 6,
    REG_SLAVE_SELECT = 7
};
constexpr ULONG STATUS_BUSY = 0x1;
constexpr ULONG CONFIG_START = 0x2;
constexpr ULONG CONTROL_VALUE = 4;
// A controller that stays busy longer than this is reported and the transfer abandoned.
constexpr int BUSY_WAIT_STEPS_MS = 1000;
// Steps of 2 microseconds, so 500000 of them make the same nominal second as 1000 steps of a
// millisecond.
constexpr int BUSY_WAIT_STEPS_US = 500000;
}

cAXISPIMaster::cAXISPIMaster(cLinuxMemoryMapper& mapper)
    : mMapper(mapper)
    , mRegistersRaw(nullptr)
    , mRegisters(nullptr)
    , mBuffersRaw(nullptr)
    , mTxBuffer(nullptr)
    , mRxBuffer(nullptr)
{
    mRegistersRaw = mMapper.MapMemory(REGISTER_BASE, REGISTER_SIZE);
    mRegisters = static_cast<volatile ULONG*>(mMapper.RegisterPointer(mRegistersRaw, REGISTER_BASE));
    mBuffersRaw = mMapper.MapMemory(BUFFER_BASE, BUFFER_SIZE);
    mTxBuffer = static_cast<UBYTE*>(mMapper.RegisterPointer(mBuffersRaw, BUFFER_BASE));
    mRxBuffer = mTxBuffer != nullptr ? mTxBuffer + RX_BUFFER_OFFSET : nullptr;
    if (mRegisters != nullptr)
    {
        // The controller gets physical addresses, while the CPU copies through the mapped pointers
        // to the same buffers. No transaction writes these two registers again.
        mRegisters[REG_TX_ADDRESS] = BUFFER_BASE;
        mRegisters[REG_RX_ADDRESS] = BUFFER_BASE + RX_BUFFER_OFFSET;
    }
}

cAXISPIMaster::~cAXISPIMaster()
{
    if (mRegistersRaw != nullptr)
        mMapper.UnMapMemory(mRegistersRaw, REGISTER_BASE, REGISTER_SIZE);
    if (mBuffersRaw != nullptr)
        mMapper.UnMapMemory(mBuffersRaw, BUFFER_BASE, BUFFER_SIZE);
}

ULONG cAXISPIMaster::ChipSelectTranslation(eSPIChipSelect chipSelect)
{
    ULONG word = chipSelect < NUMBER_OF_SPI_CHIP_SELECTS ? SLAVE_SELECT_WORDS[chipSelect] : INVALID_SLAVE_SELECT;
    if (word == INVALID_SLAVE_SELECT)
        TRACE_ERR("Invalid Chip Select");
    return word;
}

ULONG cAXISPIMaster::ClockDividerCode(UWORD clockKHz)
{
    // The limits are exclusive: 25000 kHz gives 3 and 25001 gives 2.
    if (clockKHz > 25000)
        return 2;
    if (clockKHz > 12500)
        return 3;
    if (clockKHz > 6250)
        return 4;
    if (clockKHz > 3125)
        return 5;
    if (clockKHz > 1562)
        return 6;
    return 7;
}

ULONG cAXISPIMaster::ConfigurationValue(sSPIConfig const& config)
{
    // The 2 is CONFIG_START. The flags take separate bits, so a read-only transfer with mModeFlag1
    // set gives 2 + 8 + 32 = 42.
    return 2 + 8 * ULONG(config.mReadOnly) + 16 * ULONG(config.mWriteOnly) + 32 * ULONG(config.mModeFlag1) +
           64 * ULONG(config.mModeFlag2);
}

void cAXISPIMaster::SPITransaction(sSPIConfig& config, UBYTE* data, ULONG length)
{
    if (config.mDeferredRead)
    {
        TRACE_ERR("AXISPIMaster doesn't support deferred reads");
        return;
    }
    uFSPIConfigReg configuration;
    configuration.mValue = ConfigurationValue(config);
    ULONG slaveSelect = ChipSelectTranslation(config.mChipSelect);
    if (mRegisters == nullptr)
    {
        AnswerZeros(config, data, length);
        return;
    }
    SPITransaction(configuration, data, length, ClockDividerCode(config.mClockKHz), slaveSelect, CONTROL_VALUE);
}

bool cAXISPIMaster::WaitWhileBusy(int stepMicroseconds, int maxSteps)
{
    // The status is read before each wait, so an idle controller costs no delay.
    for (int step = 0; (mRegisters[REG_STATUS] & STATUS_BUSY) != 0; ++step)
    {
        if (step >= maxSteps)
        {
            TRACE_ERR("AXISPIMaster busy for too long, transfer abandoned");
            return false;
        }
        if (stepMicroseconds >= 1000)
            Wait(stepMicroseconds / 1000);
        else
            Wait_u(stepMicroseconds);
    }
    return true;
}

void cAXISPIMaster::SPITransaction(uFSPIConfigReg& configuration, UBYTE* data, ULONG length, ULONG clockDivider,
                                   ULONG slaveSelect, ULONG control)
{
    if (mRegisters == nullptr || mTxBuffer == nullptr)
        return;
    bool const readOnly = (configuration.mValue & 8) != 0;
    bool const writeOnly = (configuration.mValue & 16) != 0;
    if (length > TX_BUFFER_LIMIT)
    {
        TRACE_ERR("Too much data for Tx buffer size");
        return;
    }
    // The receive area is the last 512 bytes of the buffer window, so a 600-byte transfer is
    // accepted only when it is write-only.
    if (!writeOnly && length > RX_BUFFER_LIMIT)
    {
        TRACE_ERR("Too much data for Rx buffer size");
        return;
    }
    // A write-only transfer returns while it may still be running, so the buffer and registers
    // must not be touched until the controller is idle.
    if (!WaitWhileBusy(1000, BUSY_WAIT_STEPS_MS))
        return;
    if (!readOnly && data != nullptr)
        memcpy(mTxBuffer, data, length);
    mRegisters[REG_LENGTH] = length;
    mRegisters[REG_DIVIDER] = clockDivider;
    mRegisters[REG_SLAVE_SELECT] = slaveSelect;
    mRegisters[REG_CONTROL] = control;
    mRegisters[REG_CONFIG] = configuration.mValue;
    // Clears just the start bit, 42 becoming 40, so that the next transaction can raise it again.
    mRegisters[REG_CONFIG] = configuration.mValue & ~CONFIG_START;
    if (writeOnly)
        return;
    if (!WaitWhileBusy(2, BUSY_WAIT_STEPS_US))
        return;
    if (data != nullptr)
        memcpy(data, mRxBuffer, length);
}
