/*
 * Runs the Dante card from the hardware tick: it polls the module for data, builds the 4-byte
 * words into frames and queues them for the net object, then sends at most one changed mic pre to
 * the module. Transfer mode is entered at the first need in a tick and left once at its end. The
 * frame queue has its own mutex, while the tick reads the mic-pre table under the net object's.
 * SetupCard() loads the image chosen by card id, and no mic pre goes out until CreateNetObjects()
 * has made the net object.
 */
#include "UnitFirmware/Core/PortBPlus/PortBPlusDante.h"

#include "UnitFirmware/Core/PortBPlus/PortBPlusDanteNetObject.h"

#include "TWNet/Core/Trace.h"

#include <cstring>

cOptionCardFPGAImage const& cPortBPlusDante::FPGAImage()
{
    static cOptionCardFPGAImage const image(FPGA_IMAGE_SIZE, 4, 2);
    return image;
}

cOptionCardFPGAImage const& cPortBPlusDante::FPGAImageDorvane()
{
    static cOptionCardFPGAImage const image(FPGA_IMAGE_SIZE, 5, 0);
    return image;
}

UWORD cPortBPlusDante::MicPreChannels(UBYTE cardId)
{
    switch (cardId) {
    case 36: return 64;
    case 37: return 128;
    case 38: return 64;
    case 39: return 32;
    default: return 0;
    }
}

cPortBPlusDante::cPortBPlusDante(cSPIMasterBase* spi, ULONG programRegisterSelect, ULONG cardDataSelect,
                                 cEthernetSwitchSetup* ethernetSwitch, cPortBSocketType* socketType, UBYTE cardId)
    : cOptionCardDriverBase(spi, cardDataSelect),
      mProgramRegisterSelect(programRegisterSelect),
      mEthernetSwitch(ethernetSwitch),
      mSocketType(socketType),
      mCardId(cardId)
{
    SetupProgReg(PROGRAM_REGISTER);
}

cPortBPlusDante::~cPortBPlusDante()
{
    delete mNetObject;
    mNetObject = nullptr;
}

void cPortBPlusDante::SetupProgReg(UBYTE value)
{
    // The value is remembered because each status poll sends it again along with the read.
    mProgramRegister = value;
    WriteProgramRegister(mProgramRegisterSelect, value);
}

void cPortBPlusDante::SetupCard()
{
    cOptionCardFPGAImage const* image = nullptr;
    switch (mCardId) {
    case 36:
    case 37: image = &FPGAImage(); break;
    case 38:
    case 39: image = &FPGAImageDorvane(); break;
    default:
        // Nothing is programmed: the card cannot run.
        TRACE_ERR("Unknown card Id = 0x%X", mCardId);
        mHardwareFailure = HW_FAILURE_FPGA_PROGRAMMING;
        return;
    }
    if (ProgramFPGA(mProgramRegisterSelect, image->Data(), image->Size(), PROGRAM_REGISTER))
        return;
    TRACE_ERR("FPGA Programming failed");
    mHardwareFailure = HW_FAILURE_FPGA_PROGRAMMING;
}

void cPortBPlusDante::CreateNetObjects(cNonVolatileStorageManager& storage)
{
    if (mNetObject == nullptr)
        mNetObject = new cPortBPlusDanteNetObject("Port B Dante", this, mSocketType,
                                                  "Port B Analogue Input, Number %02d", storage, mEthernetSwitch,
                                                  MicPreChannels(mCardId));
}

cNetObject* cPortBPlusDante::GetNetObject() const { return mNetObject; }

void cPortBPlusDante::Transfer(ULONG select, UBYTE* bytes, ULONG length, bool writeOnly)
{
    if (mSPI == nullptr)
        return;
    cSPIMasterBase::sSPIConfig config;
    config.mClockKHz = CARD_CONTROL_CLOCK_KHZ;
    config.mWriteOnly = writeOnly;
    config.mChipSelect = static_cast<eSPIChipSelect>(select);
    mSPI->SPITransaction(config, bytes, length);
}

bool cPortBPlusDante::ReadInternalNetworkBridgeSwitchAndDataAvailable()
{
    // The second byte goes out as the current register value and is read back as the status. With
    // no SPI master the buffer stays as filled, and as neither 0x99 nor 0x19 has bit 0x20 set, the
    // answer is then "no data".
    UBYTE bytes[2] = {0x00, mProgramRegister};
    Transfer(mProgramRegisterSelect, bytes, 2, false);
    return (bytes[1] & DATA_AVAILABLE_BIT) != 0;
}

void cPortBPlusDante::DanteSPITransaction()
{
    UBYTE bytes[4] = {};
    Transfer(mCardDataSelect, bytes, 4, false);
    AddRxDataToQueue(bytes);
}

void cPortBPlusDante::AddRxDataToQueue(UBYTE const bytes[4])
{
    switch (mReceiverState) {
    case HUNTING:
        // The marker is looked for only as a whole 4-byte word, so one split across two words is
        // not found.
        if (std::memcmp(bytes, "DNTE", 4) == 0)
            mReceiverState = EXPECTING_LENGTH;
        return;
    case EXPECTING_LENGTH:
        mFrameLength = UWORD((bytes[0] << 8) | bytes[1]);
        mBytesTaken = 0;
        mFrame = sDanteSPIMessage();
        mFrame.mLength = mFrameLength;
        // A frame too short to hold its command carries nothing.
        if (mFrameLength < 2) {
            TRACE_ERR("Dante frame of length %d dropped", mFrameLength);
            mReceiverState = HUNTING;
            return;
        }
        mReceiverState = COLLECTING;
        return;
    case COLLECTING:
        // A length of 6 takes two words: the first gives the command at position 1, the second
        // gives data bytes 0 and 1, and its last two bytes are left out. Positions past the data
        // capacity are counted but not stored, so an overlong frame is still read to its end and
        // the next marker is met in step.
        for (int k = 0; k < 4 && mBytesTaken < mFrameLength; ++k) {
            int const position = mBytesTaken;
            if (position == 1)
                mFrame.mCommand = bytes[k];
            else if (position >= sDanteSPIMessage::SPI_MESS_DATA_START &&
                     position - sDanteSPIMessage::SPI_MESS_DATA_START < sDanteSPIMessage::DATA_CAPACITY)
                mFrame.mData[position - sDanteSPIMessage::SPI_MESS_DATA_START] = bytes[k];
            ++mBytesTaken;
        }
        if (mBytesTaken < mFrameLength)
            return;
        {
            std::lock_guard<std::mutex> lock(mQueueMutex);
            if (mQueue.size() >= MAX_QUEUED_FRAMES) {
                TRACE_ERR("Dante frame queue full; oldest frame dropped");
                mQueue.pop_front();
            }
            mQueue.push_back(mFrame);
        }
        mReceiverState = HUNTING;
        return;
    }
}

bool cPortBPlusDante::TakeFrame(sDanteSPIMessage& frame)
{
    std::lock_guard<std::mutex> lock(mQueueMutex);
    if (mQueue.empty())
        return false;
    frame = mQueue.front();
    mQueue.pop_front();
    return true;
}

size_t cPortBPlusDante::QueuedFrames() const
{
    std::lock_guard<std::mutex> lock(mQueueMutex);
    return mQueue.size();
}

void cPortBPlusDante::SendMicPre(UBYTE channel)
{
    if (mNetObject == nullptr)
        return;
    UWORD const gain = mNetObject->GetGainWord(channel);
    UBYTE const flags = UBYTE((mNetObject->GetPhantomPower(channel) ? DANTE_PHANTOM_POWER_MASK : 0) |
                              (mNetObject->GetPad(channel) ? DANTE_PAD_MASK : 0));
    // The length word says 8, which covers the bytes from index 8 on: four header bytes with
    // command 0 (SET_MIC_PRE) in second place, then channel, gain and flags.
    UBYTE bytes[MIC_PRE_FRAME_LENGTH] = {'D',  'N',  'T', 'E', 0x00, 0x08, 0x00, 0x01, 0, 0, 0, 0, channel,
                                         UBYTE(gain & 0xFF), UBYTE(gain >> 8), flags};
    Transfer(mCardDataSelect, bytes, MIC_PRE_FRAME_LENGTH, true);
    ++mMicPreFramesSent;
}

void cPortBPlusDante::EnterTransferMode()
{
    if (mTransferMode)
        return;
    SetupProgReg(PROGRAM_REGISTER_TRANSFER);
    mTransferMode = true;
}

void cPortBPlusDante::TickEvent()
{
    int words = 0;
    while (ReadInternalNetworkBridgeSwitchAndDataAvailable()) {
        // The limit is tested after the poll, so the message appears only if data is still waiting
        // after 64 words. mBusyLogged keeps it to one message until a tick takes fewer than 64.
        if (words == MAX_WORDS_PER_TICK) {
            if (!mBusyLogged)
                TRACE_DIAG("Dante module still has data after %d words; the rest waits for the next tick", words);
            mBusyLogged = true;
            break;
        }
        EnterTransferMode();
        DanteSPITransaction();
        ++words;
    }
    if (words < MAX_WORDS_PER_TICK)
        mBusyLogged = false;

    if (mNetObject) {
        // One lock spans the choice of channel and the reading of its values, so gain, pad and
        // phantom power belong together. The mutex must be recursive, as
        // TakeLowestChangedChannel() locks it again. After the last changed channel is sent the
        // table flag is still set; the next tick gets -1, sends nothing and clears it.
        std::lock_guard<std::recursive_mutex> lock(mNetObject->GetMutex());
        if (mNetObject->IsTableChanged()) {
            EnterTransferMode();
            int const channel = mNetObject->TakeLowestChangedChannel();
            if (channel >= 0)
                SendMicPre(UBYTE(channel));
        }
    }

    if (mTransferMode) {
        SetupProgReg(PROGRAM_REGISTER);
        mTransferMode = false;
    }
}
