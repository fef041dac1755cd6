#pragma once
// The Dante option card (card ids 36-39): an FPGA the unit programs at start-up and a Dante
// network-audio module behind it, reached over SPI. The Dante side can have remote mic pres:
// "Port B Dante" keeps their gain, pad and phantom power, the driver sends each change to the
// module as a small frame and passes the module's own reports (mic pres, which channels are
// present, its version) back to the net object through a queue.
//
// The module's frames come 4 bytes at a time: the word "DNTE", a word whose first two bytes
// are the frame length (big-endian), then the frame's bytes (byte 1 the command, bytes 4 on
// the data; bytes past the length in the last word are dropped). The program register
// switches the card into transfer mode (0x19) while the unit talks to the module and back to
// 0x99 after; its status read tells whether the module has data.

#include "UnitFirmware/Core/PortBPlus/OptionCardDriverBase.h"
#include "UnitFirmware/Core/PortBPlus/OptionCardFPGAImage.h"

#include "TWNet/Core/TWNetTypes.h"

#include <deque>
#include <mutex>

class cEthernetSwitchSetup;
class cPortBPlusDanteNetObject;
class cPortBSocketType;

// One frame from the module.
struct sDanteSPIMessage {
    static constexpr int DATA_CAPACITY = 129;
    UWORD mLength = 0;
    UBYTE mCommand = 0;
    UBYTE mData[DATA_CAPACITY] = {};

    // Whether the frame carries data bytes 0 to count - 1.
    bool HasData(int count) const { return count <= DATA_CAPACITY && int(mLength) >= SPI_MESS_DATA_START + count; }
    static constexpr int SPI_MESS_DATA_START = 4;
};

class cPortBPlusDante : public cOptionCardDriverBase
{
public:
    static constexpr ULONG FPGA_IMAGE_SIZE = 464196;
    static constexpr UBYTE PROGRAM_REGISTER = 0x99;
    static constexpr UBYTE PROGRAM_REGISTER_TRANSFER = 0x19;
    static constexpr UBYTE DATA_AVAILABLE_BIT = 0x20;
    static constexpr UBYTE DANTE_PHANTOM_POWER_MASK = 2;
    static constexpr UBYTE DANTE_PAD_MASK = 1;
    static constexpr int MIC_PRE_FRAME_LENGTH = 16;
    // Words read from the module in one tick at most: a module that keeps reporting data
    // cannot hold the tick.
    static constexpr int MAX_WORDS_PER_TICK = 64;
    // Frames kept for the net object at most; older ones go first.
    static constexpr size_t MAX_QUEUED_FRAMES = 256;

    enum eCommand : UBYTE { SET_MIC_PRE = 0, MIC_PRE_REPORT = 1, CHANNEL_STATUS = 2, VERSION = 3 };
    enum eReceiverState { HUNTING, EXPECTING_LENGTH, COLLECTING };

    static cOptionCardFPGAImage const& FPGAImage();
    static cOptionCardFPGAImage const& FPGAImageDorvane();
    // Mic-pre channels of a card id (0 for an id that is not a Dante card).
    static UWORD MicPreChannels(UBYTE cardId);

    cPortBPlusDante(cSPIMasterBase* spi, ULONG programRegisterSelect, ULONG cardDataSelect,
                    cEthernetSwitchSetup* ethernetSwitch, cPortBSocketType* socketType, UBYTE cardId);
    ~cPortBPlusDante() override;

    void SetupCard() override;
    void CreateNetObjects(cNonVolatileStorageManager& storage) override;
    cNetObject* GetNetObject() const override;
    void TickEvent() override;

    void SetupProgReg(UBYTE value);
    bool ReadInternalNetworkBridgeSwitchAndDataAvailable();
    void DanteSPITransaction();
    void AddRxDataToQueue(UBYTE const bytes[4]);
    void SendMicPre(UBYTE channel);

    // The consumer's end of the frame queue: false when it is empty.
    bool TakeFrame(sDanteSPIMessage& frame);
    size_t QueuedFrames() const;
    bool IsInTransferMode() const { return mTransferMode; }
    ULONG GetMicPreFramesSent() const { return mMicPreFramesSent; }
    cPortBPlusDanteNetObject* GetDanteNetObject() const { return mNetObject; }
    UBYTE GetCardId() const { return mCardId; }

private:
    void EnterTransferMode();
    void Transfer(ULONG select, UBYTE* bytes, ULONG length, bool writeOnly);

    ULONG mProgramRegisterSelect;
    cEthernetSwitchSetup* mEthernetSwitch;
    cPortBSocketType* mSocketType;
    UBYTE mCardId;
    cPortBPlusDanteNetObject* mNetObject = nullptr;
    bool mTransferMode = false;
    UBYTE mProgramRegister = PROGRAM_REGISTER;
    ULONG mMicPreFramesSent = 0;
    bool mBusyLogged = false;

    eReceiverState mReceiverState = HUNTING;
    UWORD mFrameLength = 0;
    UWORD mBytesTaken = 0;
    sDanteSPIMessage mFrame;
    mutable std::mutex mQueueMutex;
    std::deque<sDanteSPIMessage> mQueue;
};
