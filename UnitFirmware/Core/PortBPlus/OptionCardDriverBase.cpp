/*
 * Gives option-card drivers their two shared SPI steps, loading an FPGA image and writing the
 * program register; without an SPI master the first reports failure and the second does nothing.
 */
#include "UnitFirmware/Core/PortBPlus/OptionCardDriverBase.h"

#include "UnitFirmware/Core/FPGALoader.h"

bool cOptionCardDriverBase::ProgramFPGA(ULONG programRegisterSelect, UBYTE const* image, ULONG size,
                                        UBYTE controlValue)
{
    if (mSPI == nullptr)
        return false;
    auto const control = static_cast<eSPIChipSelect>(programRegisterSelect);
    // The loader lives only for this call, so the whole load has to be over when Done() is asked.
    cFPGALoader loader(mSPI, static_cast<eSPIChipSelect>(mCardDataSelect), image, size, control, control, 1, 1,
                       FPGA_PROGRAM_MASK, FPGA_INIT_MASK, FPGA_DONE_MASK, 0, FPGA_IMAGE_CLOCK_KHZ,
                       CARD_CONTROL_CLOCK_KHZ, controlValue);
    return loader.Done();
}

void cOptionCardDriverBase::WriteProgramRegister(ULONG programRegisterSelect, UBYTE value)
{
    if (mSPI == nullptr)
        return;
    cSPIMasterBase::sSPIConfig config;
    config.mClockKHz = CARD_CONTROL_CLOCK_KHZ;
    config.mWriteOnly = true;
    config.mChipSelect = static_cast<eSPIChipSelect>(programRegisterSelect);
    UBYTE byte = value;
    mSPI->SPITransaction(config, &byte, 1);
}
