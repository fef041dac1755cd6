/*
 * Gives the control code access to the memories of the FPGA's signal processors: microcode,
 * program, coefficients and constants, each as a window of 64-bit slots. The constructor maps the
 * windows from the address and size tables, and the other methods look up the processor's entry in
 * mWindows and leave quietly when the window they need is null. SetDSPCommand and ReadDSP choose
 * between coefficients and constants by address, while the metering calls go straight to the
 * constants. The destructor unmaps with the same tables, so those must describe the windows
 * exactly as they were mapped.
 */
#include "UnitFirmware/Core/TovemarkAndDunmole/ZynqFDSPDriver.h"

#include "TWNet/Core/Trace.h"

#include <QMutexLocker>

// The tables are indexed by eFPGAProcessors and must stay in step with it and with each other.
// Sizes count 64-bit words, so they are multiplied by 8 for the mapper: 8192 coefficients take
// 65536 bytes. A constants base of 0 means that the processor has no constants window.
const ULONG cZynqFDSPDriver::MICROCODE_BASES[NUMBER_OF_FPGA_PROCESSORS] = {0x801E0000, 0x80960000, 0x80660000, 0, 0, 0, 0x803E0000, 0x80260000};
const ULONG cZynqFDSPDriver::PROGRAM_BASES[NUMBER_OF_FPGA_PROCESSORS] = {0x801C0000, 0x80940000, 0x80640000, 0, 0, 0, 0x803C0000, 0x80240000};
const ULONG cZynqFDSPDriver::COEFF_BASES[NUMBER_OF_FPGA_PROCESSORS] = {0x80180000, 0x80900000, 0x80600000, 0, 0, 0, 0x80380000, 0x80200000};
const ULONG cZynqFDSPDriver::CONST_BASES[NUMBER_OF_FPGA_PROCESSORS] = {0, 0x80970000, 0x80670000, 0, 0, 0, 0x803F0000, 0x80270000};
const ULONG cZynqFDSPDriver::NUMBER_OF_COEFFS[NUMBER_OF_FPGA_PROCESSORS] = {8192, 12288, 0, 0, 0, 0, 2048, 0};
const ULONG cZynqFDSPDriver::SIZE_OF_PROGRAM_CODE[NUMBER_OF_FPGA_PROCESSORS] = {1024, 512, 512, 0, 0, 0, 512, 512};

namespace
{
bool HasWindows(eFPGAProcessors p)
{
    // The range test comes first, so a caller that passes this check may also use the processor as
    // a table index.
    return p < NUMBER_OF_FPGA_PROCESSORS && p != FDSP_DYNAMICS_PROCESSOR && p != FDSP_DELAY_UNIT &&
           p != FDSP_DELAY_UNIT_INIT_SEQUENCE;
}
// The mask keeps the top six bits, so the window spans 1024 addresses, the same number as the
// 8192-byte mapping has 8-byte slots.
bool InConstantsWindow(UWORD address) { return (address & 0xFC00) == cFDSPDriver::CONSTANTS_ADDRESS; }
}

cZynqFDSPDriver::cZynqFDSPDriver(cLinuxMemoryMapper& mapper)
    : mMapper(mapper)
{
    for (ULONG i = 0; i < NUMBER_OF_FPGA_PROCESSORS; ++i)
    {
        eFPGAProcessors const p = eFPGAProcessors(i);
        if (!HasWindows(p))
            continue;
        sWindows& w = mWindows[i];
        w.mMicrocode = Map(MICROCODE_BASES[i], MICROCODE_WINDOW_SIZE, w.mMicrocodeRaw);
        w.mProgram = Map(PROGRAM_BASES[i], SIZE_OF_PROGRAM_CODE[i] * 8, w.mProgramRaw);
        w.mCoeff = Map(COEFF_BASES[i], NUMBER_OF_COEFFS[i] * 8, w.mCoeffRaw);
        if (CONST_BASES[i] != 0)
            w.mConst = Map(CONST_BASES[i], CONSTANTS_WINDOW_SIZE, w.mConstRaw);
    }
}

cZynqFDSPDriver::~cZynqFDSPDriver()
{
    for (ULONG i = 0; i < NUMBER_OF_FPGA_PROCESSORS; ++i)
    {
        // Works on the raw mappings, not on the register pointers; processors that were skipped in
        // the constructor have null raw pointers and are passed over by UnMap.
        sWindows& w = mWindows[i];
        UnMap(w.mMicrocodeRaw, MICROCODE_BASES[i], MICROCODE_WINDOW_SIZE);
        UnMap(w.mProgramRaw, PROGRAM_BASES[i], SIZE_OF_PROGRAM_CODE[i] * 8);
        UnMap(w.mCoeffRaw, COEFF_BASES[i], NUMBER_OF_COEFFS[i] * 8);
        UnMap(w.mConstRaw, CONST_BASES[i], CONSTANTS_WINDOW_SIZE);
        w = sWindows();
    }
}

volatile ULONGLONG* cZynqFDSPDriver::Map(ULONG physical, ULONG size, void*& raw)
{
    // A processor with 0 coefficients has no such memory, so the mapper is not asked for an empty
    // window. The raw pointer is kept for the later unmap; the returned one addresses the
    // registers.
    raw = size > 0 ? mMapper.MapMemory(physical, size) : nullptr;
    return static_cast<volatile ULONGLONG*>(mMapper.RegisterPointer(raw, physical));
}

void cZynqFDSPDriver::UnMap(void* raw, ULONG physical, ULONG size)
{
    if (raw != nullptr)
        mMapper.UnMapMemory(raw, physical, size);
}

void cZynqFDSPDriver::SetDSPCommand(eFPGAProcessors processor, UWORD address, const ULONG* words, UBYTE count)
{
    if (processor >= NUMBER_OF_FPGA_PROCESSORS)
    {
        TRACE_ERR("Unknown FPGAProcessor = %d", int(processor));
        return;
    }
    if (count == 0)
        return;
    if (count > MAX_COMMAND_WORDS || words == nullptr)
    {
        TRACE_ERR("FDSP command of %d words refused, FPGAProcessor %d", int(count), int(processor));
        return;
    }
    bool const constants = InConstantsWindow(address);
    // Checked for the whole command before the first write, so a command that is too long leaves
    // the constants as they were instead of half changed.
    if (constants && ULONG(address - CONSTANTS_ADDRESS) + count > CONSTANTS_WORDS)
    {
        TRACE_ERR("Command passes the constants window, Address = 0x%X, Words = %d, FPGAProcessor = %d",
                  unsigned(address), int(count), int(processor));
        return;
    }
    // Held over the whole word loop, so two commands sent through here cannot mix their words.
    QMutexLocker lock(&mLock);
    sWindows& w = mWindows[processor];
    // With no window at all the command is dropped without a trace; otherwise each of its words
    // would report an error.
    if (w.mCoeff == nullptr && w.mConst == nullptr)
        return;
    for (UBYTE k = 0; k < count; ++k)
    {
        // Each word is placed by its own address. With 8192 coefficients and no constants window,
        // 4 words from address 8190 fill slots 8190 and 8191, and the last two are only traced.
        UWORD const a = UWORD(address + k);
        if (w.mCoeff != nullptr && a < NUMBER_OF_COEFFS[processor])
            w.mCoeff[a] = words[k];
        else if (constants && w.mConst != nullptr)
            w.mConst[a - CONSTANTS_ADDRESS] = words[k];
        else
            TRACE_ERR("Address = 0x%X, Data = 0x%X, FPGAProcessor = %d", unsigned(a), unsigned(words[k]),
                      int(processor));
    }
}

ULONG cZynqFDSPDriver::ReadDSP(eFPGAProcessors processor, UWORD address)
{
    if (processor >= NUMBER_OF_FPGA_PROCESSORS)
        return 0;
    sWindows& w = mWindows[processor];
    if (w.mCoeff == nullptr && w.mConst == nullptr)
        return 0;
    // Tests the coefficients before the constants, the same order as SetDSPCommand, so an address
    // reads back from the window it was written to.
    if (w.mCoeff != nullptr && address < NUMBER_OF_COEFFS[processor])
        return ULONG(w.mCoeff[address]);
    if (InConstantsWindow(address) && w.mConst != nullptr)
        return ULONG(w.mConst[address - CONSTANTS_ADDRESS]);
    TRACE_ERR("Not a valid address");
    return 0;
}

void cZynqFDSPDriver::LoadDSPProgramCode(eFPGAProcessors processor, const ULONGLONG* code)
{
    // The code array must hold SIZE_OF_PROGRAM_CODE words for this processor, 1024 or 512, because
    // the loop always copies the full program memory.
    if (!HasWindows(processor) || code == nullptr)
        return;
    volatile ULONGLONG* program = mWindows[processor].mProgram;
    if (program == nullptr)
        return;
    for (ULONG i = 0; i < SIZE_OF_PROGRAM_CODE[processor]; ++i)
        program[i] = code[i];
}

void cZynqFDSPDriver::WriteMixerMicroCode()
{
    volatile ULONGLONG* microcode = mWindows[FDSP_MIXER].mMicrocode;
    if (microcode == nullptr)
        return;
    for (ULONG i = 0; i < sizeof(FDSP_MIXER_MICROCODE); ++i)
        microcode[i] = FDSP_MIXER_MICROCODE[i];
}

void cZynqFDSPDriver::WriteAudioProcessorMicroCode(eFPGAProcessors processor)
{
    if (!HasWindows(processor))
        return;
    volatile ULONGLONG* microcode = mWindows[processor].mMicrocode;
    if (microcode == nullptr)
        return;
    // The division turns the table's byte size into its number of 16-bit entries. Each entry takes
    // a 64-bit slot, and the window has 416 / 8 = 52 of them.
    for (ULONG i = 0; i < sizeof(FDSP_AUDIO_PROC_MICROCODE) / sizeof(UWORD); ++i)
        microcode[i] = FDSP_AUDIO_PROC_MICROCODE[i];
}

void cZynqFDSPDriver::MeteringToggle(eFPGAProcessors processor)
{
    if (processor >= NUMBER_OF_FPGA_PROCESSORS || mWindows[processor].mConst == nullptr)
        return;
    mWindows[processor].mConst[METERING_TOGGLE_ADDRESS - CONSTANTS_ADDRESS] = 1;
}

ULONG cZynqFDSPDriver::GetMeterValue(eFPGAProcessors processor, UWORD address)
{
    // Unlike ReadDSP this never falls back to the coefficients, and an address outside the
    // constants gives 0 without a trace.
    if (processor >= NUMBER_OF_FPGA_PROCESSORS || mWindows[processor].mConst == nullptr ||
        !InConstantsWindow(address))
        return 0;
    return ULONG(mWindows[processor].mConst[address - CONSTANTS_ADDRESS]);
}
