#pragma once
// How a message goes to and comes from an expander link's FPGA: the SPI frames of a send,
// a poll for a waiting message, the recovery read after a read error, and a message read.

#include "UnitFirmware/Core/Expanders/TavlexDeviceManager.h"
#include "UnitFirmware/Core/SPIMasterBase.h"

#include "TWNet/Core/TWNetTypes.h"

class cTavlexLinkFrames
{
public:
    static constexpr UBYTE READ_ERROR = 255;

    // Writes the message's first transmit-count bytes (never more than 25) to the transmit
    // window. A message with nothing to send makes no transaction and answers false.
    static bool SendMessage(cSPIMasterBase& spi, eSPIChipSelect select, UWORD transmitWindow,
                            cTavlexDeviceManager::sTavlexMessage const& message);
    // The length byte of the message waiting in the FPGA (0 none, 255 a read error).
    static UBYTE CheckForNewMessage(cSPIMasterBase& spi, eSPIChipSelect select, UWORD receiveWindow);
    // After a read error: the fourth byte back is taken as a new poll reply.
    static UBYTE RecoveryRead(cSPIMasterBase& spi, eSPIChipSelect select, UWORD receiveWindow);
    // Reads a waiting message of waiting bytes after byte 0 into out (waiting + 1 bytes from
    // byte 0, the rest cleared). A message longer than the record is still read, so that the
    // FPGA lets go of it, but is dropped with a log line and the answer is false.
    static bool ReadMessage(cSPIMasterBase& spi, eSPIChipSelect select, UWORD receiveWindow, UBYTE waiting,
                            UBYTE out[cTavlexDeviceManager::WIRE_BYTES]);

private:
    static cSPIMasterBase::sSPIConfig Config(eSPIChipSelect select, bool writeOnly);
};
