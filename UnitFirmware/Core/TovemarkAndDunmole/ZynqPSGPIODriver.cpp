/*
 * Switches and reads single board signals through the memory-mapped GPIO block. An ident is first
 * turned into a bank and a bit mask by the table, then Register finds the bank's data word, and
 * the static helpers read or change the bit. An unwired ident stops at the bank check and an
 * unmapped block at the null register pointer, so callers need not test for either.
 */
#include "UnitFirmware/Core/TovemarkAndDunmole/ZynqPSGPIODriver.h"

#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"

#include "TWNet/Core/Trace.h"

namespace {
// One row per ident in enum order: ident 0 is bit 5 of bank 1, and idents 16-22 are not wired. An
// ident added without a row would get bank 0 and mask 0, which passes the NO_BANK test but changes
// no output.
struct sBankMask {
    UBYTE bank;
    ULONG mask;
};
// Indexed by ident; bank NO_BANK marks an ident that is not wired on this unit.
const sBankMask BANK_MASKS[NUMBER_OF_HW_GPIO_IDENTS] = {
    {1, 0x20},       {1, 0x40},       {2, 0x2000},     {2, 0x400},      {2, 0x800},  {2, 0x200},
    {2, 0x10000000}, {1, 0x80},       {0, 0x40000000}, {0, 0x80000000}, {1, 0x1},    {1, 0x2},
    {0, 0x400000},   {0, 0x800000},   {2, 0x40000000}, {2, 0x100},      {255, 0},    {255, 0},
    {255, 0},        {255, 0},        {255, 0},        {255, 0},        {255, 0},    {2, 0x1},
    {2, 0x2},        {2, 0x4},        {2, 0x8},        {2, 0x10},       {2, 0x20},
};
} // namespace

cZynqPSGPIODriver::cZynqPSGPIODriver(cLinuxMemoryMapper& mapper) : mMapper(mapper)
{
    mWindowSize = mMapper.GetPageSize();
    mWindow = mMapper.MapMemory(GPIO_PHYSICAL_ADDRESS, mWindowSize);
    if (mWindow)
        mRegisters = static_cast<volatile ULONG*>(mMapper.RegisterPointer(mWindow, GPIO_PHYSICAL_ADDRESS));
    // Runs after mRegisters is set, as the defaults could not reach the block before that.
    SetupGPODefaultStates();
}

cZynqPSGPIODriver::~cZynqPSGPIODriver()
{
    if (mWindow)
        mMapper.UnMapMemory(mWindow, GPIO_PHYSICAL_ADDRESS, mWindowSize);
    mWindow = nullptr;
    mRegisters = nullptr;
}

ULONG cZynqPSGPIODriver::GetGPIOMaskFromIdent(eHWGPIOIdents ident, UBYTE& bank)
{
    if (ident < NUMBER_OF_HW_GPIO_IDENTS && BANK_MASKS[ident].bank != NO_BANK) {
        bank = BANK_MASKS[ident].bank;
        return BANK_MASKS[ident].mask;
    }
    TRACE_ERR("No GPO with that Ident");
    bank = NO_BANK;
    return 0;
}

bool cZynqPSGPIODriver::GetGPIState(volatile ULONG* reg, ULONG mask)
{
    if (!reg)
        return false;
    return (*reg & mask) != 0;
}

void cZynqPSGPIODriver::SetGPOState(volatile ULONG* reg, ULONG mask, bool on)
{
    // The word is read and written back with one bit changed, because the other bits belong to
    // other signals of the bank.
    if (!reg || mask == 0)
        return;
    if (on)
        *reg = *reg | mask;
    else
        *reg = *reg & ~mask;
}

volatile ULONG* cZynqPSGPIODriver::Register(ULONG offset) const
{
    // Returns null here so that the helpers' own null test works; an offset added to a null base
    // would slip past it. Offsets are in bytes: bank 2 input is 0x60 + 8 = 0x68, word 26.
    if (!mRegisters)
        return nullptr;
    return mRegisters + offset / sizeof(ULONG);
}

bool cZynqPSGPIODriver::GetGPIState(eHWGPIOIdents ident)
{
    UBYTE bank = NO_BANK;
    ULONG const mask = GetGPIOMaskFromIdent(ident, bank);
    if (bank >= NUMBER_OF_BANKS)
        return false;
    // Reads the input data word, not the output word that SetGPOState changes.
    return GetGPIState(Register(DATA_RO_OFFSET + 4u * bank), mask);
}

void cZynqPSGPIODriver::SetGPOState(eHWGPIOIdents ident, bool on)
{
    UBYTE bank = NO_BANK;
    ULONG const mask = GetGPIOMaskFromIdent(ident, bank);
    if (bank >= NUMBER_OF_BANKS)
        return;
    SetGPOState(Register(DATA_OFFSET + 4u * bank), mask, on);
}

void cZynqPSGPIODriver::SetupGPODefaultStates()
{
    // The base goes first, so the idents below end up off whatever it set for them.
    cHWGPIODriverBase::SetupGPODefaultStates();
    for (eHWGPIOIdents ident : {HW_GPIO_7, HW_GPIO_10, HW_GPIO_11, HW_GPIO_6, HW_GPIO_15, HW_GPIO_23, HW_GPIO_24,
                                HW_GPIO_25, HW_GPIO_26, HW_GPIO_27, HW_GPIO_28})
        SetGPOState(ident, false);
}

bool cZynqPSGPIODriver::OutputsReachHardware() const
{
    // Answers for the mapper's device, not for this block's mapping, which IsMapped reports.
    return mMapper.DeviceOpen();
}
