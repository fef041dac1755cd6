#pragma once
// One FPGA's system status word, read over SPI: the echo-cancelling module's two FPGAs
// report through it whether their SPI link answers and whether their memories calibrated.
// The module routes a transfer to one of its FPGAs by the prefix bytes in front of it.
#include "UnitFirmware/Core/SPIMasterBase.h"

class cFPGASystemControl
{
public:
    static constexpr int MAX_PREFIX_LENGTH = 4;
    static constexpr ULONG STATUS_BYTES = 14;   // after the prefix
    static constexpr ULONG STATUS_WORD_OFFSET = 9;   // after the prefix
    static constexpr UBYTE READ_STATUS_COMMAND = 12;
    static constexpr UWORD SPI_CLOCK_KHZ = 2000;

    // A prefix longer than MAX_PREFIX_LENGTH is cut to that length.
    cFPGASystemControl(cSPIMasterBase* spi, eSPIChipSelect chipSelect, UBYTE address, UBYTE prefixLength,
                       UBYTE const* prefix);
    virtual ~cFPGASystemControl();

    // One transfer: the prefix, (address x 32) | 12, then zeros; the big-endian word the FPGA
    // answers at prefix + 9. 0 without an SPI master.
    ULONG ReadGPIO();

    UBYTE GetAddress() const { return mAddress; }
    UBYTE GetPrefixLength() const { return mPrefixLength; }
    UBYTE GetPrefix(int index) const { return index >= 0 && index < mPrefixLength ? mPrefix[index] : 0; }

private:
    cSPIMasterBase* mSPI;
    eSPIChipSelect mChipSelect;
    UBYTE mAddress;
    UBYTE mPrefixLength;
    UBYTE mPrefix[MAX_PREFIX_LENGTH] = {};
};
