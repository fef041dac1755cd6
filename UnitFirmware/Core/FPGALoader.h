#pragma once
// Configuration of an FPGA from a bitstream in memory over SPI (PROG_B through a control
// register, INIT and DONE through a status register), and the 64-channel unit's sequence
// that configures its mix FPGA and then its expander-port FPGA. Without hardware DONE is
// never seen and the configuration reports failure.
#include "UnitFirmware/Core/SPIMasterBase.h"

class cFPGALoader
{
public:
    static constexpr int MAX_INIT_READS = 100;

    cFPGALoader(cSPIMasterBase* spi, eSPIChipSelect data, const UBYTE* image, ULONG size, eSPIChipSelect control,
                eSPIChipSelect status, UBYTE controlLength, UBYTE statusLength, UBYTE progBMask, UBYTE initMask,
                UBYTE doneMask, UBYTE command, UWORD dataClock, UWORD controlClock, UBYTE idle);
    virtual ~cFPGALoader();
    cFPGALoader(cFPGALoader const&) = delete;
    cFPGALoader& operator=(cFPGALoader const&) = delete;

    bool Done() const { return mDone; }
    // Status reads made while waiting for INIT.
    int InitReads() const { return mInitReads; }

    void ControlProgB(bool low);
    bool WaitForInitHigh();
    void SendData(const UBYTE* image, ULONG size);
    bool Complete();

private:
    // One status transfer; answers its last received byte.
    UBYTE ReadStatus();

    cSPIMasterBase* mSPI;
    eSPIChipSelect mDataChipSelect;
    eSPIChipSelect mControlChipSelect;
    eSPIChipSelect mStatusChipSelect;
    UBYTE mControlLength;
    UBYTE mStatusLength;
    UBYTE mProgBMask;
    UBYTE mInitMask;
    UBYTE mDoneMask;
    UBYTE mCommand;
    UWORD mDataClock;
    UWORD mControlClock;
    UBYTE mIdle;
    bool mDone;
    int mInitReads;
};

class cSarnelFPGAProgramming
{
public:
    enum eStatus : ULONG
    {
        PROGRAMMING_OK = 0,
        MIX_FPGA_FAILED = 2,
        YK_FPGA_FAILED = 3
    };
    static constexpr ULONG MIX_FPGA_IMAGE_SIZE = 6692572;
    static constexpr ULONG YK_FPGA_IMAGE_SIZE = 464476;
    // Bitstreams supplied with the build (placeholders of their sizes here).
    static UBYTE mSarnelFPGAImage[MIX_FPGA_IMAGE_SIZE];
    static UBYTE mYKFPGAImage[YK_FPGA_IMAGE_SIZE];

    explicit cSarnelFPGAProgramming(cSPIMasterBase* spi);
    virtual ~cSarnelFPGAProgramming();

    eStatus GetStatus() const { return mStatus; }

private:
    eStatus mStatus;
};
