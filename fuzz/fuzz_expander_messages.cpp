// fuzz-links: UnitFirmware_Core
// Messages from the devices on an expander link, as the link FPGA hands them over: each read
// through the SPI frame of a message read (with the waiting length the poll reported) and
// then handed to the device manager, which finds, assigns and drops devices from them.
// Everything the manager queues is "sent" between messages, so that replies can match, and a
// hardware tick of the pump runs after each (retries, time-outs, the once-a-second work).
//
// Input: a sequence of records, each a waiting-length byte followed by that many + 1 bytes
// (fewer at the end of the input).
#include "UnitFirmware/Core/Expanders/TavlexDeviceManager.h"
#include "UnitFirmware/Core/Expanders/TavlexLinkFrames.h"
#include "UnitFirmware/Core/SPIMasterBase.h"

#include "TWNet/Core/Trace.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Answers a read with the bytes it was given, after the four frame bytes.
class cScriptedSPIMaster : public cSPIMasterBase
{
public:
    std::vector<UBYTE> mReply;
    void SPITransaction(sSPIConfig& config, UBYTE* data, ULONG length) override
    {
        if (config.mWriteOnly)
            return;
        for (ULONG i = 0; i < length; ++i)
            data[i] = (i >= 4 && i - 4 < mReply.size()) ? mReply[i - 4] : 0;
    }
};
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static cNullEventLogger logger;
    cEventLogger::SetInstance(&logger);

    cTavlexDeviceManager manager(nullptr);
    cScriptedSPIMaster spi;
    size_t at = 0;
    while (at < size)
    {
        UBYTE const waiting = data[at++];
        size_t const n = std::min(size - at, size_t(waiting) + 1);
        spi.mReply.assign(data + at, data + at + n);
        at += n;

        UBYTE message[cTavlexDeviceManager::WIRE_BYTES];
        if (cTavlexLinkFrames::ReadMessage(spi, SPI_CS_11, 0x1800, waiting, message))
            manager.ProcessTavlexReturnBytes(message, waiting + 1);

        cTavlexDeviceManager::sTavlexMessage queued;
        while (manager.TakeQueuedMessage(queued))
        {
            if (queued.mNeedsID && queued.MessageID() == cTavlexDeviceManager::NO_MESSAGE_ID)
                queued.mBytes[2] = manager.TakeMessageID();
            if (queued.mExpectsReply)
                manager.AddAwaitingReply(queued);
        }
        manager.SetupUSBMessageIfRequired(true);
        manager.AddUpdateDataMessage(false);
        for (UBYTE s = 0; s < cTavlexDeviceManager::SLOTS; ++s)
        {
            (void)manager.GetDeviceDetails(s);
            manager.ConfigureNewCard(s, UBYTE(s % 5), waiting);
        }
        for (int port = 0; port < 256; port += 7)
        {
            (void)manager.IsAnalogueInput(UBYTE(port));
            (void)manager.IsDeluxeMicPre(UBYTE(port));
            (void)manager.GetPrellixCardNumber(UBYTE(port));
        }
    }
    manager.LinkDown();
    cEventLogger::SetInstance(nullptr);
    return 0;
}
