#pragma once
// FDSP driver of the 32- and 16-channel units: each processor's memories are register
// windows from the memory mapper, one word per 64-bit slot. Without windows every
// operation does nothing and reads answer 0.
#include "UnitFirmware/Core/FDSPDriver.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"

class cZynqFDSPDriver : public cFDSPDriver
{
public:
    static const ULONG MICROCODE_BASES[NUMBER_OF_FPGA_PROCESSORS];
    static const ULONG PROGRAM_BASES[NUMBER_OF_FPGA_PROCESSORS];
    static const ULONG COEFF_BASES[NUMBER_OF_FPGA_PROCESSORS];
    static const ULONG CONST_BASES[NUMBER_OF_FPGA_PROCESSORS];
    static const ULONG NUMBER_OF_COEFFS[NUMBER_OF_FPGA_PROCESSORS];
    static const ULONG SIZE_OF_PROGRAM_CODE[NUMBER_OF_FPGA_PROCESSORS];
    static constexpr ULONG MICROCODE_WINDOW_SIZE = 416;
    static constexpr ULONG CONSTANTS_WINDOW_SIZE = 8192;

    explicit cZynqFDSPDriver(cLinuxMemoryMapper& mapper);
    ~cZynqFDSPDriver() override;

    void LoadDSPProgramCode(eFPGAProcessors processor, const ULONGLONG* code) override;
    void WriteMixerMicroCode() override;
    void WriteAudioProcessorMicroCode(eFPGAProcessors processor) override;
    // Writes straight into the windows. A command whose words would run past the end of the
    // constants window is refused whole with an error trace.
    void SetDSPCommand(eFPGAProcessors processor, UWORD address, const ULONG* words, UBYTE count) override;
    ULONG ReadDSP(eFPGAProcessors processor, UWORD address) override;

    void MeteringToggle(eFPGAProcessors processor);
    ULONG GetMeterValue(eFPGAProcessors processor, UWORD address);

protected:
    struct sWindows
    {
        void* mMicrocodeRaw = nullptr;
        volatile ULONGLONG* mMicrocode = nullptr;
        void* mProgramRaw = nullptr;
        volatile ULONGLONG* mProgram = nullptr;
        void* mCoeffRaw = nullptr;
        volatile ULONGLONG* mCoeff = nullptr;
        void* mConstRaw = nullptr;
        volatile ULONGLONG* mConst = nullptr;
    };
    // The register pointers of a processor's windows; a harness may point them at plain
    // memory to watch what the driver writes (the raw mappings stay null, so nothing is
    // unmapped for them).
    sWindows& Windows(eFPGAProcessors processor) { return mWindows[processor]; }

private:
    volatile ULONGLONG* Map(ULONG physical, ULONG size, void*& raw);
    void UnMap(void* raw, ULONG physical, ULONG size);

    cLinuxMemoryMapper& mMapper;
    sWindows mWindows[NUMBER_OF_FPGA_PROCESSORS];
};
