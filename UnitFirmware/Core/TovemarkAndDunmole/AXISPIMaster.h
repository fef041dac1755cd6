#pragma once
// SPI through the Zynq's AXI SPI controller (32- and 16-channel units). Its register and
// buffer windows come from the memory mapper; without them every transaction does nothing.
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"
#include "UnitFirmware/Core/SPIMasterBase.h"

union uFSPIConfigReg
{
    ULONG mValue;
};

class cAXISPIMaster : public cSPIMasterBase
{
public:
    static constexpr ULONG REGISTER_BASE = 0x81000000;
    static constexpr ULONG REGISTER_SIZE = 40;
    static constexpr ULONG BUFFER_BASE = 0x20000000;
    static constexpr ULONG BUFFER_SIZE = 0x400200;
    static constexpr ULONG RX_BUFFER_OFFSET = 0x400000;
    static constexpr ULONG TX_BUFFER_LIMIT = 0x400000;
    static constexpr ULONG RX_BUFFER_LIMIT = 512;

    explicit cAXISPIMaster(cLinuxMemoryMapper& mapper);
    ~cAXISPIMaster() override;
    cAXISPIMaster(cAXISPIMaster const&) = delete;
    cAXISPIMaster& operator=(cAXISPIMaster const&) = delete;

    void SPITransaction(sSPIConfig& config, UBYTE* data, ULONG length) override;

    // Active-low slave-select word; an invalid chip select logs "Invalid Chip Select" and
    // answers 0xFFFFFFFF (nothing selected).
    static ULONG ChipSelectTranslation(eSPIChipSelect chipSelect);
    // Divider code for the controller from the clock in kHz (2 = fastest, 7 = slowest).
    static ULONG ClockDividerCode(UWORD clockKHz);
    // The configuration register value of a transaction.
    static ULONG ConfigurationValue(sSPIConfig const& config);

    bool HardwarePresent() const { return mRegisters != nullptr; }
    bool ReachesHardware() const override { return HardwarePresent(); }

protected:
    void SPITransaction(uFSPIConfigReg& configuration, UBYTE* data, ULONG length, ULONG clockDivider,
                        ULONG slaveSelect, ULONG control);

private:
    bool WaitWhileBusy(int stepMicroseconds, int maxSteps);

    cLinuxMemoryMapper& mMapper;
    void* mRegistersRaw;
    volatile ULONG* mRegisters;
    void* mBuffersRaw;
    UBYTE* mTxBuffer;
    UBYTE* mRxBuffer;
};
