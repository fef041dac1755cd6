/*
 * Reads an FPGA's 32-bit status word in a single SPI transfer, using one buffer for both the
 * command and the answer.
 */
#include "UnitFirmware/Core/Processing/FPGASystemControl.h"

#include <algorithm>

cFPGASystemControl::cFPGASystemControl(cSPIMasterBase* spi, eSPIChipSelect chipSelect, UBYTE address,
                                       UBYTE prefixLength, UBYTE const* prefix)
    : mSPI(spi)
    , mChipSelect(chipSelect)
    , mAddress(address)
    , mPrefixLength(prefix ? UBYTE(std::min<int>(prefixLength, MAX_PREFIX_LENGTH)) : 0)
{
    // A null prefix gives length 0, so nothing is copied. A length of 6 is cut to 4.
    std::copy(prefix, prefix + mPrefixLength, mPrefix);
}

cFPGASystemControl::~cFPGASystemControl() = default;

ULONG cFPGASystemControl::ReadGPIO()
{
    if (mSPI == nullptr)
        return 0;
    UBYTE bytes[MAX_PREFIX_LENGTH + STATUS_BYTES] = {};
    std::copy(mPrefix, mPrefix + mPrefixLength, bytes);
    // Address 2 gives 64 + 12 = 76.
    bytes[mPrefixLength] = UBYTE((mAddress << 5) | READ_STATUS_COMMAND);
    cSPIMasterBase::sSPIConfig config;
    config.mClockKHz = SPI_CLOCK_KHZ;
    config.mChipSelect = mChipSelect;
    mSPI->SPITransaction(config, bytes, mPrefixLength + STATUS_BYTES);
    // With a 2-byte prefix the transfer is 16 bytes long and the word is in bytes 11 to 14,
    // highest byte first.
    UBYTE const* word = bytes + mPrefixLength + STATUS_WORD_OFFSET;
    return (ULONG(word[0]) << 24) | (ULONG(word[1]) << 16) | (ULONG(word[2]) << 8) | word[3];
}
