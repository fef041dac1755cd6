/*
 * Sets channel delays in one of two ways. One class loads two programs into the delay processor,
 * reads them back with retries, starts the SDRAM initialisation and then sends each delay as a
 * driver command. The other maps a register window and stores delays there directly. Each has its
 * own channel numbering and its own handling of values out of range.
 */
#include "UnitFirmware/Core/FPGADelayUnit.h"

#include "TWNet/Core/Trace.h"

// Delay processor programs: placeholders of the payloads' sizes in the desktop build.
const ULONGLONG cFPGADelayUnit::DELAY_UNIT_SEQUENCE[1472] = {};
const ULONGLONG cFPGADelayUnit::DELAY_UNIT_INIT_SEQUENCE[64] = {};

cFPGADelayUnitBase::~cFPGADelayUnitBase() = default;

cFPGADelayUnit::cFPGADelayUnit(cFDSPDriver* driver)
    : mDriver(driver)
    , mChannels(CHANNELS)
{
    if (mDriver == nullptr)
        return;
    int attempt = 0;
    bool configured = false;
    // Both programs are loaded before either is checked, and a mismatch in one reloads both. The
    // counter also rises after the successful pass, so it ends as the number of passes run: 1
    // after immediate success.
    for (; attempt < CONFIGURATION_ATTEMPTS && !configured; ++attempt)
    {
        mDriver->LoadDSPProgramCode(FDSP_DELAY_UNIT, DELAY_UNIT_SEQUENCE);
        mDriver->LoadDSPProgramCode(FDSP_DELAY_UNIT_INIT_SEQUENCE, DELAY_UNIT_INIT_SEQUENCE);
        bool const program = mDriver->CheckDSPProgramCode(FDSP_DELAY_UNIT, DELAY_UNIT_SEQUENCE);
        bool const init = mDriver->CheckDSPProgramCode(FDSP_DELAY_UNIT_INIT_SEQUENCE, DELAY_UNIT_INIT_SEQUENCE);
        configured = program && init;
    }
    // The flag decides, not the counter, since success on the fifth pass also leaves 5.
    if (!configured)
        TRACE_ERR("Delay control configuration failed");
    else if (attempt >= 3)
        TRACE_ERR("Delay control required %d configuration attempts", attempt - 1);
    StartSDRAMInitSequence();
}

cFPGADelayUnit::~cFPGADelayUnit() = default;

// Groups of 32 channels start 64 addresses apart: channel 40 gives 64 + 8 = 72 and channel 127
// gives 223. Channels beyond that get 256, above every valid address.
UWORD cFPGADelayUnit::GetChannelAddress(UBYTE channel)
{
    if (channel >= CHANNELS)
        return 256;
    return UWORD((channel / 32) * 64 + channel % 32);
}

void cFPGADelayUnit::StartSDRAMInitSequence()
{
    ULONG const zero = 0;
    if (mDriver != nullptr)
        mDriver->SetDSPCommand(FDSP_DELAY_UNIT, cFDSPDriver::CONSTANTS_ADDRESS, &zero, 1);
}

void cFPGADelayUnit::WriteDelayAmount(UWORD channel, ULONG samples)
{
    // Tested at full width, because the later cast to UBYTE would turn channel 256 into 0.
    if (channel >= mChannels)
    {
        TRACE_ERR("ChannelNumber out of range");
        return;
    }
    if (samples > MAX_DELAY_SAMPLES)
    {
        TRACE_ERR("Delay value too high");
        return;
    }
    if (mDriver != nullptr)
        mDriver->SetDSPCommand(FDSP_DELAY_UNIT, GetChannelAddress(UBYTE(channel)), &samples, 1);
}

// mRaw is declared before mRegisters and so is initialised first; the register pointer is derived
// from it.
cZynqFPGADelayUnit::cZynqFPGADelayUnit(cLinuxMemoryMapper& mapper)
    : mMapper(mapper)
    , mRaw(mapper.MapMemory(WINDOW_BASE, WINDOW_SIZE))
    , mRegisters(static_cast<volatile ULONGLONG*>(mapper.RegisterPointer(mRaw, WINDOW_BASE)))
{
}

cZynqFPGADelayUnit::~cZynqFPGADelayUnit()
{
    if (mRaw != nullptr)
        mMapper.UnMapMemory(mRaw, WINDOW_BASE, WINDOW_SIZE);
}

int cZynqFPGADelayUnit::RegisterOfChannel(UWORD channel)
{
    // Channel 70 uses register 38. Channels 32 to 63 and those from 96 up have none.
    if (channel < 32)
        return channel;
    if (channel >= 64 && channel < 96)
        return 32 + (channel - 64);
    return -1;
}

ULONGLONG cZynqFPGADelayUnit::RegisterValue(ULONG samples)
{
    // Stores one more than the delay, up to the 16-bit limit: 0 gives 1, 65534 gives 65535, and
    // 65535 stays as it is.
    return samples >= 65535 ? ULONGLONG(samples) : ULONGLONG(samples) + 1;
}

void cZynqFPGADelayUnit::WriteDelayAmount(UWORD channel, ULONG samples)
{
    if (mRegisters == nullptr)
        return;
    int const reg = RegisterOfChannel(channel);
    if (reg < 0)
        return;
    // The highest register, 63, occupies bytes 504 to 511, the last of the 512-byte window.
    mRegisters[reg] = RegisterValue(samples);
}
