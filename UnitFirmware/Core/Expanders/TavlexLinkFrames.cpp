// SPI frames of the expander-link FPGA's message windows.
#include "UnitFirmware/Core/Expanders/TavlexLinkFrames.h"

#include "TWNet/Core/Trace.h"

#include <cstring>
#include <vector>

namespace
{
// The link FPGAs take their frames at this clock; nothing else about the transfer matters to them.
constexpr UWORD kLinkClockKHz = 10000;
}

cSPIMasterBase::sSPIConfig cTavlexLinkFrames::Config(eSPIChipSelect select, bool writeOnly)
{
    cSPIMasterBase::sSPIConfig config;
    config.mClockKHz = kLinkClockKHz;
    config.mWriteOnly = writeOnly;
    // The callers take the answer out of their own frame buffer as soon as SPITransaction returns,
    // and that buffer dies with the function, so the read may not be put off.
    config.mDeferredRead = false;
    config.mChipSelect = select;
    return config;
}

bool cTavlexLinkFrames::SendMessage(cSPIMasterBase& spi, eSPIChipSelect select, UWORD transmitWindow,
                                    cTavlexDeviceManager::sTavlexMessage const& message)
{
    // The cap keeps the copy below inside both the 26-byte record and the 29-byte frame.
    UBYTE n = message.mTransmitCount;
    if (n > cTavlexDeviceManager::MAX_TRANSFER)
        n = cTavlexDeviceManager::MAX_TRANSFER;
    if (n == 0)
    {
        TRACE_ERR("Tavlex message with nothing to send, command %d", message.Command());
        return false;
    }
    UBYTE frame[cTavlexDeviceManager::MAX_TRANSFER + 4];
    frame[0] = 0x03;
    // The count goes out as one less than the number of bytes: 5 message bytes give 4 here and a
    // transaction of 9 with the header. A count of 0 would wrap to 255, hence the refusal above.
    frame[1] = UBYTE(n - 1);
    frame[2] = UBYTE(transmitWindow & 0xFF);
    frame[3] = UBYTE(transmitWindow >> 8);
    std::memcpy(frame + 4, message.mBytes, n);
    cSPIMasterBase::sSPIConfig config = Config(select, true);
    spi.SPITransaction(config, frame, ULONG(n) + 4);
    return true;
}

UBYTE cTavlexLinkFrames::CheckForNewMessage(cSPIMasterBase& spi, eSPIChipSelect select, UWORD receiveWindow)
{
    // The transaction overwrites the frame in place. The last byte only makes room for the answer,
    // which is read back from the same position.
    UBYTE frame[4] = {0x00, UBYTE(receiveWindow & 0xFF), UBYTE(receiveWindow >> 8), 0x00};
    cSPIMasterBase::sSPIConfig config = Config(select, false);
    spi.SPITransaction(config, frame, 4);
    return frame[3];
}

UBYTE cTavlexLinkFrames::RecoveryRead(cSPIMasterBase& spi, eSPIChipSelect select, UWORD receiveWindow)
{
    // The length byte sits at the window's start and the message begins one address later.
    UWORD const address = UWORD(receiveWindow + 1);
    UBYTE frame[6] = {0x02, 0x01, UBYTE(address & 0xFF), UBYTE(address >> 8), 0x00, 0x00};
    cSPIMasterBase::sSPIConfig config = Config(select, false);
    spi.SPITransaction(config, frame, 6);
    return frame[3];
}

bool cTavlexLinkFrames::ReadMessage(cSPIMasterBase& spi, eSPIChipSelect select, UWORD receiveWindow, UBYTE waiting,
                                    UBYTE out[cTavlexDeviceManager::WIRE_BYTES])
{
    UWORD const address = UWORD(receiveWindow + 1);
    // Four header bytes plus waiting + 1 message bytes, so at most 260 for a waiting of 255.
    std::vector<UBYTE> frame(size_t(waiting) + 5, 0);
    frame[0] = 0x02;
    frame[1] = waiting;
    frame[2] = UBYTE(address & 0xFF);
    frame[3] = UBYTE(address >> 8);
    cSPIMasterBase::sSPIConfig config = Config(select, false);
    spi.SPITransaction(config, frame.data(), ULONG(frame.size()));

    // Clearing comes before the length check, so a dropped message leaves zeros in out and not the
    // bytes of an earlier one.
    std::memset(out, 0, cTavlexDeviceManager::WIRE_BYTES);
    if (waiting > cTavlexDeviceManager::MAX_LENGTH)
    {
        TRACE_ERR("Tavlex message of %d bytes is longer than a message can be; dropped", int(waiting));
        return false;
    }
    std::memcpy(out, frame.data() + 4, size_t(waiting) + 1);
    return true;
}
