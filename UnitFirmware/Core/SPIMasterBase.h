#pragma once
// The interface every SPI driver of the unit talks to.
#include "UnitFirmware/Core/UnitHardwareTypes.h"

enum eSPIChipSelect : ULONG
{
    SPI_CS_MIC_PRE = 0,
    SPI_CS_FPGA_CONFIG_CONTROL = 1,
    SPI_CS_FPGA_CONFIG_STATUS = 2,
    SPI_CS_MIX_FPGA_CONFIG_DATA = 3,
    SPI_CS_EXPANDER_FPGA_CONFIG_DATA = 4,
    SPI_CS_5 = 5,
    SPI_CS_6 = 6,
    SPI_CS_7 = 7,
    SPI_CS_EXPANSION_MODULE_STATUS = 8,
    SPI_CS_EXPANSION_MODULE_MESSAGES = 9,
    SPI_CS_MIX_FPGA_COMMAND = 10,
    SPI_CS_11 = 11,
    SPI_CS_12 = 12,
    NUMBER_OF_SPI_CHIP_SELECTS = 13
};

class cSPIMasterBase
{
public:
    struct sSPIConfig
    {
        bool mModeFlag1 = false;
        bool mModeFlag2 = false;
        UWORD mClockKHz = 0;
        bool mReadOnly = false;       // clock in a reply only
        bool mWriteOnly = false;      // nothing is read back
        bool mDeferredRead = false;   // the reply is fetched later with SPIDeferredRead
        eSPIChipSelect mChipSelect = SPI_CS_MIC_PRE;
    };

    virtual ~cSPIMasterBase();
    // Full duplex: unless the configuration is write-only or deferred, the received bytes
    // replace data. Without hardware nothing is sent and a read-back answers zeros.
    virtual void SPITransaction(sSPIConfig& config, UBYTE* data, ULONG length) = 0;
    virtual void SPIDeferredRead(sSPIConfig& config, UBYTE* data, ULONG length);
    // Whether transactions reach a device (a co-processor link or mapped registers). Without
    // one, as on the desktop, there is nothing on the bus to wait for.
    virtual bool ReachesHardware() const { return false; }

protected:
    // What a transaction reads when there is nothing on the other end.
    static void AnswerZeros(sSPIConfig const& config, UBYTE* data, ULONG length);
};
