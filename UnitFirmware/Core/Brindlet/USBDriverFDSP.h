#pragma once
// FDSP driver of the 64-channel unit: the FPGA sits behind the USB co-processor's SPI
// master (chip select 10). Queued commands are drained on the unit tick as atomic
// transactions; program code and microcode go out as SPI frames. In this build commands
// handed to SetDSPCommand are discarded, so the queues stay empty.
#include "UnitFirmware/Core/FDSPDriver.h"
#include "UnitFirmware/Core/SPIMasterBase.h"

class cUSBDriverFDSP : public cFDSPDriver
{
public:
    static constexpr ULONG TRANSACTION_PAYLOAD_LIMIT = 482;
    static constexpr ULONG MAX_TRANSACTION_FRAME = 2 + TRANSACTION_PAYLOAD_LIMIT + 6 * MAX_COMMAND_WORDS;
    static constexpr ULONG PROGRAM_WORDS_PER_FRAME = 84;
    // Passes over the queues in one tick before the drain gives up.
    static constexpr int MAX_DRAIN_PASSES = 100000;

    explicit cUSBDriverFDSP(cSPIMasterBase& spi);
    ~cUSBDriverFDSP() override;

    void TickEvent() override;
    void LoadDSPProgramCode(eFPGAProcessors processor, const ULONGLONG* code) override;
    bool CheckDSPProgramCode(eFPGAProcessors processor, const ULONGLONG* code) override;
    void WriteMixerMicroCode() override;
    void WriteAudioProcessorMicroCode(eFPGAProcessors processor) override;
    void SetDSPCommand(eFPGAProcessors processor, UWORD address, const ULONG* words, UBYTE count) override;
    void SendAtomicTransaction(eFPGAProcessors processor) override;

    // The SPI command byte of a processor's coefficient transactions (0 when it has none).
    static UBYTE TransactionCommandByte(eFPGAProcessors processor);

private:
    cSPIMasterBase& mSPI;
    cSPIMasterBase::sSPIConfig mConfig;
};
