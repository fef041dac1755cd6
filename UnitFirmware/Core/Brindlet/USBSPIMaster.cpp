/*
 * Carries SPI transfers over the co-processor's stream. A transfer becomes a start record, with
 * the total length, pin, mode word and first chunk, followed by data records for the rest in
 * order. A reply is read into the caller's buffer straight away or, for a deferred configuration,
 * by a later call. The stream is borrowed and not closed here.
 */
#include "UnitFirmware/Core/Brindlet/USBSPIMaster.h"

#include "TWNet/Core/Trace.h"

#include <cstring>

namespace
{
// Indexed by chip select, so the order must follow the enum. Entry 0 is pin 58, which is also
// DEFAULT_PIN.
const UBYTE CHIP_SELECT_PINS[NUMBER_OF_SPI_CHIP_SELECTS] = {58, 34, 15, 14, 9, 40, 83, 41, 18, 44, 95, 43, 10};
constexpr UBYTE RECORD_SPI_START = 0x02;
constexpr UBYTE RECORD_SPI_DATA = 0x03;
constexpr ULONG START_HEADER = 10;
constexpr ULONG DATA_HEADER = 4;
constexpr ULONG COMMAND_PORT_KEEPS = 4;
}

cUSBSPIMaster::cUSBSPIMaster(FILE* link)
    : mLink(link)
{
}

cUSBSPIMaster::~cUSBSPIMaster() = default;

UBYTE cUSBSPIMaster::TranslateSPI_CS(eSPIChipSelect chipSelect)
{
    if (chipSelect >= NUMBER_OF_SPI_CHIP_SELECTS)
    {
        TRACE_ERR("Undefined CS translation!");
        return DEFAULT_PIN;
    }
    return CHIP_SELECT_PINS[chipSelect];
}

// The thresholds must be tested from high to low, since the first one reached decides. A request
// of 10000 kHz misses 16000 but reaches 9600 and gives 3; anything under 2000 gives 7.
UWORD cUSBSPIMaster::TranslateClockFreq(UWORD clockKHz)
{
    if (clockKHz >= 48000)
        return 0;
    if (clockKHz >= 32000)
        return 1;
    if (clockKHz >= 16000)
        return 2;
    if (clockKHz >= 9600)
        return 3;
    if (clockKHz >= 4800)
        return 4;
    if (clockKHz >= 3000)
        return 5;
    if (clockKHz >= 2000)
        return 6;
    return 7;
}

UWORD cUSBSPIMaster::ModeWord(sSPIConfig const& config)
{
    // Multiplying by 1024 puts the clock code in bits 10 to 12, clear of the flag bits. At 10000
    // kHz, write-only with neither mode flag, the word is 0x0C00 | 0x0100 = 0x0D00.
    UWORD word = UWORD(TranslateClockFreq(config.mClockKHz) * 1024);
    if (config.mModeFlag1)
        word |= 0x8000;
    if (config.mModeFlag2)
        word |= 0x4000;
    if (config.mWriteOnly)
        word |= 0x0100;
    return word;
}

ULONG cUSBSPIMaster::ReplyLength(sSPIConfig const& config, ULONG length)
{
    // A 12-byte command transfer reads back 8 bytes. The comparison keeps the unsigned subtraction
    // from wrapping for transfers of four bytes or fewer.
    if (config.mChipSelect == SPI_CS_MIX_FPGA_COMMAND)
        return length > COMMAND_PORT_KEEPS ? length - COMMAND_PORT_KEEPS : 0;
    return length;
}

bool cUSBSPIMaster::WriteRecord(UBYTE const* record, ULONG length)
{
    if (fwrite(record, 1, length, mLink) != length)
        TRACE_ERR("Error Tx File");
    if (fflush(mLink) != 0)
    {
        TRACE_ERR("Flush failed, USBSPIMaster");
        return false;
    }
    return true;
}

void cUSBSPIMaster::ReadReply(UBYTE* data, ULONG length)
{
    if (data == nullptr || length == 0)
        return;
    size_t got = fread(data, 1, length, mLink);
    // The buffer may still hold the bytes that were sent, so the part the reply did not fill is
    // zeroed rather than passed off as received data.
    if (got < length)
        memset(data + got, 0, length - got);
}

void cUSBSPIMaster::SPIMultipartStartTransaction(sSPIConfig& config, UBYTE* data, ULONG total, UWORD chunk)
{
    if (mLink == nullptr)
    {
        AnswerZeros(config, data, chunk);
        return;
    }
    // The record is built in a fixed buffer, so an oversized chunk must be turned away before the
    // copy. A refused call leaves data unchanged.
    if (chunk > MAX_CHUNK || (chunk > 0 && data == nullptr))
    {
        TRACE_ERR("SPI start record of %u bytes refused (at most %u)", unsigned(chunk), unsigned(MAX_CHUNK));
        return;
    }
    UBYTE record[START_HEADER + MAX_CHUNK];
    // The length counts the 10 header bytes too: a full 512-byte chunk gives 522, sent as 0x02
    // 0x0A.
    ULONG const recordLength = chunk + START_HEADER;
    UWORD const mode = ModeWord(config);
    record[0] = UBYTE(recordLength >> 8);
    record[1] = UBYTE(recordLength);
    record[2] = RECORD_SPI_START;
    record[3] = UBYTE(total >> 24);
    record[4] = UBYTE(total >> 16);
    record[5] = UBYTE(total >> 8);
    record[6] = UBYTE(total);
    record[7] = TranslateSPI_CS(config.mChipSelect);
    record[8] = UBYTE(mode >> 8);
    record[9] = UBYTE(mode);
    if (chunk > 0)
        memcpy(record + START_HEADER, data, chunk);
    if (!WriteRecord(record, recordLength))
        return;
    // With a deferred read the reply stays in the stream, so SPIDeferredRead must collect it
    // before another request reads from the link.
    if (!config.mWriteOnly && !config.mDeferredRead)
        ReadReply(data, ReplyLength(config, chunk));
}

void cUSBSPIMaster::SPIMultipartDataTransaction(UBYTE* data, UWORD length)
{
    if (mLink == nullptr)
        return;
    if (length > MAX_CHUNK || (length > 0 && data == nullptr))
    {
        TRACE_ERR("SPI data record of %u bytes refused (at most %u)", unsigned(length), unsigned(MAX_CHUNK));
        return;
    }
    UBYTE record[DATA_HEADER + MAX_CHUNK];
    ULONG const recordLength = length + DATA_HEADER;
    record[0] = UBYTE(recordLength >> 8);
    record[1] = UBYTE(recordLength);
    record[2] = RECORD_SPI_DATA;
    record[3] = 0x00;
    if (length > 0)
        memcpy(record + DATA_HEADER, data, length);
    if (fwrite(record, 1, recordLength, mLink) != recordLength)
        TRACE_ERR("Error Tx File");
}

void cUSBSPIMaster::SPITransaction(sSPIConfig& config, UBYTE* data, ULONG length)
{
    if (mLink == nullptr)
    {
        AnswerZeros(config, data, length);
        return;
    }
    if (length <= MAX_CHUNK)
    {
        SPIMultipartStartTransaction(config, data, length, UWORD(length));
        return;
    }
    SPIMultipartStartTransaction(config, data, length, UWORD(MAX_CHUNK));
    ULONG sent = MAX_CHUNK;
    // A 1200-byte transfer goes out as 512, 512 and 176. The strict comparison leaves 1 to 512
    // bytes for the closing record, so an exact multiple such as 1024 does not end with an empty
    // one.
    while (length - sent > MAX_CHUNK)
    {
        SPIMultipartDataTransaction(data + sent, UWORD(MAX_CHUNK));
        sent += MAX_CHUNK;
    }
    SPIMultipartDataTransaction(data + sent, UWORD(length - sent));
}

void cUSBSPIMaster::SPIDeferredRead(sSPIConfig& config, UBYTE* data, ULONG length)
{
    // The length expected here is that of the transfer, not of the reply; the command port's four
    // bytes are taken off here.
    ULONG const n = ReplyLength(config, length);
    if (mLink == nullptr)
    {
        if (data != nullptr)
            memset(data, 0, n);
        return;
    }
    ReadReply(data, n);
}
