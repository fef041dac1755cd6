/*
 * Configures an FPGA over SPI entirely within a constructor: it pulses PROG_B, polls INIT, sends
 * the image and reads DONE once, leaving the result in Done(). The second class runs this for the
 * mix FPGA and then for the YK FPGA. Both share the control and status chip selects and differ in
 * their masks, data chip select and data clock.
 */
#include "UnitFirmware/Core/FPGALoader.h"

#include "TWNet/Core/Trace.h"

#include <cstring>
#include <vector>

UBYTE cSarnelFPGAProgramming::mSarnelFPGAImage[MIX_FPGA_IMAGE_SIZE];
UBYTE cSarnelFPGAProgramming::mYKFPGAImage[YK_FPGA_IMAGE_SIZE];

cFPGALoader::cFPGALoader(cSPIMasterBase* spi, eSPIChipSelect data, const UBYTE* image, ULONG size,
                         eSPIChipSelect control, eSPIChipSelect status, UBYTE controlLength, UBYTE statusLength,
                         UBYTE progBMask, UBYTE initMask, UBYTE doneMask, UBYTE command, UWORD dataClock,
                         UWORD controlClock, UBYTE idle)
    : mSPI(spi)
    , mDataChipSelect(data)
    , mControlChipSelect(control)
    , mStatusChipSelect(status)
    , mControlLength(controlLength)
    , mStatusLength(statusLength)
    , mProgBMask(progBMask)
    , mInitMask(initMask)
    , mDoneMask(doneMask)
    , mCommand(command)
    , mDataClock(dataClock)
    , mControlClock(controlClock)
    , mIdle(idle)
    , mDone(false)
    , mInitReads(0)
{
    // With no SPI master nothing is attempted and Done() stays false.
    if (mSPI == nullptr)
        return;
    // The low level followed by the release restarts configuration, so it has to come before the
    // image. DONE alone decides the result; the outcome of the INIT wait shows only in
    // InitReads().
    ControlProgB(true);
    ControlProgB(false);
    WaitForInitHigh();
    SendData(image, size);
    mDone = Complete();
}

cFPGALoader::~cFPGALoader() = default;

void cFPGALoader::ControlProgB(bool low)
{
    if (mSPI == nullptr || mControlLength == 0)
        return;
    std::vector<UBYTE> bytes(mControlLength, 0);
    // Order matters when the length is 1: first and last byte are then the same, and the control
    // value replaces the command.
    bytes[0] = mCommand;
    // Clears just this FPGA's bit. With idle 0xFF, mask 0x01 gives 0xFE and mask 0x02 gives 0xFD,
    // so the other FPGA's PROG_B stays high.
    bytes[mControlLength - 1] = low ? UBYTE(mIdle & ~mProgBMask) : mIdle;
    cSPIMasterBase::sSPIConfig config;
    config.mClockKHz = mControlClock;
    config.mWriteOnly = true;
    config.mChipSelect = mControlChipSelect;
    mSPI->SPITransaction(config, bytes.data(), mControlLength);
}

UBYTE cFPGALoader::ReadStatus()
{
    if (mSPI == nullptr || mStatusLength == 0)
        return 0;
    std::vector<UBYTE> bytes(mStatusLength, 0);
    bytes[0] = mCommand;
    // Puts the idle value where ControlProgB places its control value, if that position exists in
    // the frame. With lengths 1 and 2 the frame is 0xFF, 0x00.
    if (mControlLength >= 1 && mControlLength - 1 < mStatusLength)
        bytes[mControlLength - 1] = mIdle;
    cSPIMasterBase::sSPIConfig config;
    config.mClockKHz = mControlClock;
    config.mChipSelect = mStatusChipSelect;
    mSPI->SPITransaction(config, bytes.data(), mStatusLength);
    // The transfer is not write-only, so the buffer now holds received bytes.
    return bytes[mStatusLength - 1];
}

bool cFPGALoader::WaitForInitHigh()
{
    // Counted before the test, so INIT high at once gives 1 and a timeout gives 100. There is no
    // delay between reads; the SPI transfers set the pace.
    for (mInitReads = 0; mInitReads < MAX_INIT_READS;)
    {
        ++mInitReads;
        if ((ReadStatus() & mInitMask) != 0)
            return true;
    }
    return false;
}

void cFPGALoader::SendData(const UBYTE* image, ULONG size)
{
    if (mSPI == nullptr || image == nullptr || size == 0)
        return;
    // The SPI interface takes a writable buffer; a write-only transfer leaves it unchanged,
    // but the image is copied so that a read-only payload is never handed out as writable.
    std::vector<UBYTE> bytes(image, image + size);
    cSPIMasterBase::sSPIConfig config;
    config.mClockKHz = mDataClock;
    config.mWriteOnly = true;
    config.mChipSelect = mDataChipSelect;
    mSPI->SPITransaction(config, bytes.data(), size);
}

// A single read with no polling, so DONE must be high right after the image has been sent.
bool cFPGALoader::Complete() { return (ReadStatus() & mDoneMask) != 0; }

cSarnelFPGAProgramming::cSarnelFPGAProgramming(cSPIMasterBase* spi)
    : mStatus(PROGRAMMING_OK)
{
    cFPGALoader mix(spi, SPI_CS_MIX_FPGA_CONFIG_DATA, mSarnelFPGAImage, MIX_FPGA_IMAGE_SIZE, SPI_CS_FPGA_CONFIG_CONTROL,
                    SPI_CS_FPGA_CONFIG_STATUS, 1, 2, 0x01, 0x01, 0x02, 0, 32000, 3000, 0xFF);
    // The second FPGA is not attempted if the first fails. A null SPI master also ends here, as
    // MIX_FPGA_FAILED.
    if (!mix.Done())
    {
        TRACE_ERR("Mix FPGA Programming failed");
        mStatus = MIX_FPGA_FAILED;
        return;
    }
    // Uses the next bits of the shared registers: PROG_B 0x02, INIT 0x04 and DONE 0x08, against
    // 0x01, 0x01 and 0x02 for the mix FPGA.
    cFPGALoader yk(spi, SPI_CS_EXPANDER_FPGA_CONFIG_DATA, mYKFPGAImage, YK_FPGA_IMAGE_SIZE, SPI_CS_FPGA_CONFIG_CONTROL,
                   SPI_CS_FPGA_CONFIG_STATUS, 1, 2, 0x02, 0x04, 0x08, 0, 16000, 3000, 0xFF);
    if (!yk.Done())
    {
        TRACE_ERR("YK FPGA Programming failed");
        mStatus = YK_FPGA_FAILED;
    }
}

cSarnelFPGAProgramming::~cSarnelFPGAProgramming() = default;
