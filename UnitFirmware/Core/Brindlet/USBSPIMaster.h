#pragma once
// SPI through the USB co-processor of the 64-channel unit: start and data records written
// to the co-processor's link. Without a link (null file) nothing is sent and a read-back
// answers zeros.
#include "UnitFirmware/Core/SPIMasterBase.h"

#include <cstdio>

class cUSBSPIMaster : public cSPIMasterBase
{
public:
    static constexpr ULONG MAX_CHUNK = 512;
    static constexpr UBYTE DEFAULT_PIN = 58;

    explicit cUSBSPIMaster(FILE* link);
    ~cUSBSPIMaster() override;

    void SPITransaction(sSPIConfig& config, UBYTE* data, ULONG length) override;
    void SPIDeferredRead(sSPIConfig& config, UBYTE* data, ULONG length) override;
    bool ReachesHardware() const override { return mLink != nullptr; }
    // A start record with the first chunk of a transfer of total bytes (chunk at most 512).
    void SPIMultipartStartTransaction(sSPIConfig& config, UBYTE* data, ULONG total, UWORD chunk);
    // A data record continuing a started transfer (length at most 512).
    void SPIMultipartDataTransaction(UBYTE* data, UWORD length);

    // Co-processor pin of a chip select; an undefined one logs "Undefined CS translation!"
    // and answers pin 58.
    static UBYTE TranslateSPI_CS(eSPIChipSelect chipSelect);
    static UWORD TranslateClockFreq(UWORD clockKHz);
    // The start record's mode word.
    static UWORD ModeWord(sSPIConfig const& config);
    // Bytes of reply a transfer of length bytes reads back (the command port keeps four).
    static ULONG ReplyLength(sSPIConfig const& config, ULONG length);

private:
    bool WriteRecord(UBYTE const* record, ULONG length);
    void ReadReply(UBYTE* data, ULONG length);

    FILE* mLink;
};
