/*
 * Holds the port settings of an expander link, queues messages when they change, and carries bytes
 * to and from the link FPGA. A setter checks its port or pair number, stores the value in mPorts
 * under mPortMutex, then releases the lock and queues through the device manager. Register, block
 * and status transfers build their frames here, while message traffic goes through
 * cTavlexLinkFrames with this driver's chip select and windows. The device manager and the net
 * object are owned here, and calls to either are skipped while it is null.
 */
#include "UnitFirmware/Core/Mirobus/TavlexDriverBase.h"

#include "UnitFirmware/Core/Expanders/TavlexLinkFrames.h"
#include "UnitFirmware/Core/Mirobus/TavlexNetObject.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "TWNet/Core/Trace.h"

#include <vector>

namespace
{
// The link FPGAs take their frames at this clock, as the message windows do.
constexpr UWORD kLinkClockKHz = 10000;
constexpr UWORD kPadBit = 1u << 2;
constexpr UWORD kPhantomBit = 1u << 1;
// The mask covers the pad bit (0x0004), the phantom bit (0x0002) and bit 0, so a gain change
// replaces bits 3 and up.
constexpr UWORD kPrellixOwnBits = 0x0007;
} // namespace

cTavlexDriverBase::cTavlexDriverBase(cSPIMasterBase* spi, eSPIChipSelect chipSelect, char const* name,
                                     cAudioCoreDM* audioCore, cNonVolatileStorageManager& storage)
    : mSPI(spi), mChipSelect(chipSelect)
{
    mDeviceManager = new cTavlexDeviceManager(audioCore);
    // The net object is given this driver before a derived class has been constructed, so virtual
    // calls it makes from its constructor reach this class's versions. The device manager already
    // exists by then.
    mTavlexNetObject = new cTavlexNetObject(storage, this, name);
}

cTavlexDriverBase::cTavlexDriverBase(cSPIMasterBase* spi, ULONG chipSelect, char const* name,
                                     cNonVolatileStorageManager& storage)
    : cTavlexDriverBase(spi, eSPIChipSelect(chipSelect), name, nullptr, storage)
{
}

// The net object goes first because it was given a pointer to this driver. Both pointers are
// cleared as they go, which the null tests in the other methods rely on.
cTavlexDriverBase::~cTavlexDriverBase()
{
    delete mTavlexNetObject;
    mTavlexNetObject = nullptr;
    if (mDeviceManager)
        mDeviceManager->SetParent(nullptr);
    delete mDeviceManager;
    mDeviceManager = nullptr;
}

// ---------------------------------------------------------------------------------------
// Port settings

void cTavlexDriverBase::SetGain(UBYTE port, GAIN gain)
{
    if (port >= INPUT_PORTS) {
        TRACE_ERR("Invalid Port Number %d", port);
        return;
    }
    // The clamped gain is used for both the lookup and mUserGain, so a later UpdateMicPreData
    // starts from the same value.
    SWORD const clamped = ClampGain(gain);
    sMicPreLookup const lookup = GetMicPreLookup(port, clamped);
    {
        std::lock_guard<std::recursive_mutex> lock(mPortMutex);
        mPorts.mUserGain[port] = clamped;
        // For Prellix the low three bits come from the old word and the rest from the lookup: old
        // 0x0006 with looked-up 0x0145 gives 0x0146. Other protocols take the looked-up word
        // whole.
        UWORD word = MicPreWord(lookup);
        // The Prellix word carries pad and phantom power in its low bits.
        if (mProtocol == VEZIR_PROTOCOL_PRELLIX)
            word = UWORD((mPorts.mMicPreWord[port] & kPrellixOwnBits) | (word & ~kPrellixOwnBits));
        mPorts.mMicPreWord[port] = word;
    }
    UpdateDigitalGain(port);
    // The word is stored before this call, and the message type is chosen by the product type of
    // the port's device, not by mProtocol as in SetPad and SetPhPwr.
    SendMicPreMessage(port);
}

void cTavlexDriverBase::SetPad(UBYTE port, bool pad)
{
    if (port >= INPUT_PORTS) {
        TRACE_ERR("Invalid Port Number %d", port);
        return;
    }
    // Copied out under the lock, so the message queued afterwards matches the protocol the word
    // was edited for.
    bool prellix = false;
    {
        std::lock_guard<std::recursive_mutex> lock(mPortMutex);
        mPorts.mPad[port] = pad;
        prellix = mProtocol == VEZIR_PROTOCOL_PRELLIX;
        // A word of 0x0140 becomes 0x0144 with the pad on and returns to 0x0140 with it off. For
        // other protocols only mPad changes and the word is left alone.
        if (prellix)
            mPorts.mMicPreWord[port] =
                UWORD(pad ? (mPorts.mMicPreWord[port] | kPadBit) : (mPorts.mMicPreWord[port] & ~kPadBit));
    }
    if (prellix)
        QueuePrellixMicPreMessage(port);
    else
        QueueTavlexMicPreMessage(port);
}

void cTavlexDriverBase::SetPhPwr(UBYTE port, bool on)
{
    if (port >= INPUT_PORTS) {
        TRACE_ERR("Invalid Port Number %d", port);
        return;
    }
    bool prellix = false;
    {
        std::lock_guard<std::recursive_mutex> lock(mPortMutex);
        mPorts.mPhantomPower[port] = on;
        prellix = mProtocol == VEZIR_PROTOCOL_PRELLIX;
        // Touches its own bit alone, so a word of 0x0144 becomes 0x0146 and the pad setting
        // survives.
        if (prellix)
            mPorts.mMicPreWord[port] =
                UWORD(on ? (mPorts.mMicPreWord[port] | kPhantomBit) : (mPorts.mMicPreWord[port] & ~kPhantomBit));
    }
    if (prellix)
        QueuePrellixMicPreMessage(port);
    else
        QueueTavlexMicPreMessage(port);
}

// The flag is kept per pair, but the message queue takes port numbers, so pair 3 is queued as port
// 6, the first port of the pair.
void cTavlexDriverBase::SetSRCBypass(UBYTE pair, bool bypass)
{
    if (pair >= PAIRS) {
        TRACE_ERR("Invalid Port Number %d", pair);
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(mPortMutex);
        mPorts.mSRCBypass[pair] = bypass;
    }
    // Without a device the flag waits for the next device's card set-up.
    if (mDeviceManager && mDeviceManager->AreAnyDevicesPresent())
        QueueSRCBypassMessage(UBYTE(2 * pair));
}

void cTavlexDriverBase::SetSampleRate(UBYTE pair, eDigitalOutputSampleRate rate)
{
    if (pair >= PAIRS) {
        TRACE_ERR("Invalid Port Number %d", pair);
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(mPortMutex);
        // Stored as one byte, so a rate value above 255 keeps just its low byte.
        mPorts.mOutputRate[pair] = UBYTE(rate);
    }
    // The rate is stored whether or not a device is present; the message is queued only when one
    // is. Pair 5 goes out as port 10.
    if (mDeviceManager && mDeviceManager->AreAnyDevicesPresent())
        QueueDigitalOutputSampleRateMessage(UBYTE(2 * pair));
}

void cTavlexDriverBase::SendMicPreMessage(UBYTE port)
{
    sDiscoveredVezirDevice const* device =
        mDeviceManager ? mDeviceManager->GetDeviceForInputPortNumber(port) : nullptr;
    // Without a device on the port nothing is queued. The new word stays in mPorts.
    if (device == nullptr)
        return;
    uint32_t const type = device->ProductType();
    switch (type) {
    case 0: case 1: case 2: case 3: case 7: case 8: case 10:
        QueueTavlexMicPreMessage(port);
        return;
    case 4: case 5: case 6: case 11:
        QueuePrellixMicPreMessage(port);
        return;
    // Type 9 gets no mic pre message, and it is listed so that it does not reach the error trace
    // below.
    case 9:
        return;
    default:
        TRACE_ERR("Unhandled Device in SendMicPreMessage %d", int(type));
        return;
    }
}

sMicPreLookup cTavlexDriverBase::GetMicPreLookup(UBYTE port, GAIN gain) const
{
    sDiscoveredVezirDevice const* device =
        mDeviceManager ? mDeviceManager->GetDeviceForInputPortNumber(port) : nullptr;
    // With no device the lookup is all zeros, so SetGain stores a word built from zeros. The
    // requested gain is not lost: it stays in mUserGain, from which UpdateMicPreData repeats the
    // lookup.
    if (device == nullptr)
        return sMicPreLookup{{0, 0}, {0, 0}};
    // The deluxe mic pre takes the gain itself.
    return ::GetMicPreLookup(int(device->ProductType()), gain, mDeviceManager->IsDeluxeMicPre(port));
}

// Rebuilds the words of all input ports from the stored gains, pads and phantom flags, for the
// protocol passed in rather than mProtocol. It queues no messages itself. The lock is held for the
// whole loop, so other threads that take it do not see a half-converted set of words.
void cTavlexDriverBase::UpdateMicPreData(eVezirProtocol protocol)
{
    std::lock_guard<std::recursive_mutex> lock(mPortMutex);
    for (UWORD p = 0; p < INPUT_PORTS; ++p) {
        UWORD const looked = MicPreWord(GetMicPreLookup(UBYTE(p), mPorts.mUserGain[p]));
        UWORD word = looked;
        if (protocol == VEZIR_PROTOCOL_PRELLIX) {
            word = UWORD((mPorts.mMicPreWord[p] & kPrellixOwnBits) | looked);
            // Pad and phantom are set from the stored flags and not trusted from the old word,
            // because under another protocol SetPad and SetPhPwr change the flags without touching
            // the word.
            word = UWORD(mPorts.mPad[p] ? (word | kPadBit) : (word & ~kPadBit));
            word = UWORD(mPorts.mPhantomPower[p] ? (word | kPhantomBit) : (word & ~kPhantomBit));
        }
        mPorts.mMicPreWord[p] = word;
        UpdateDigitalGain(p);
    }
}

// ---------------------------------------------------------------------------------------
// Slots and status

sDiscoveredVezirDevice cTavlexDriverBase::GetDeviceDetails(UBYTE slot) const
{
    // Without a device manager the caller gets a default-constructed device.
    return mDeviceManager ? mDeviceManager->GetDeviceDetails(slot) : sDiscoveredVezirDevice();
}

bool cTavlexDriverBase::GetStereoLink(UBYTE pair) const
{
    if (mTavlexNetObject == nullptr) {
        TRACE_ERR("mTavlexNetObject not set");
        return false;
    }
    // STEREO_PAIRS is the limit here, not the PAIRS used by the bypass and rate setters. A pair
    // out of range reads as not linked.
    if (pair >= STEREO_PAIRS) {
        TRACE_ERR("ChannelPair = %d out-of-range", pair);
        return false;
    }
    return mTavlexNetObject->GetStereoLink(pair);
}

void cTavlexDriverBase::UpdateCompleteStateSent(UBYTE slot)
{
    if (mDeviceManager)
        mDeviceManager->ResetUpdateState(slot);
}

void cTavlexDriverBase::MarkDeviceChanged(UBYTE slot)
{
    if (mTavlexNetObject)
        mTavlexNetObject->TavlexDeviceStatusChanged(slot);
}

UBYTE cTavlexDriverBase::GetTavlexPPAndPad(int a, int b, int c, int d) const
{
    return cTavlexDeviceManager::GetTavlexPPAndPad(GetPortSettings(), a, b, c, d);
}

void cTavlexDriverBase::QueueTavlexMicPreMessage(UBYTE port)
{
    if (mDeviceManager)
        mDeviceManager->AddTavlexMicPreMessage(port);
}

void cTavlexDriverBase::QueuePrellixMicPreMessage(UBYTE port)
{
    if (mDeviceManager)
        mDeviceManager->AddPrellixMicPreMessage(port);
}

// Takes a port number, not a pair; SetSRCBypass has already doubled it.
void cTavlexDriverBase::QueueSRCBypassMessage(UBYTE port)
{
    if (mDeviceManager)
        mDeviceManager->AddSRCBypassMessage(port);
}

void cTavlexDriverBase::QueueDigitalOutputSampleRateMessage(UBYTE port)
{
    if (mDeviceManager)
        mDeviceManager->AddDigitalOutputSampleRateMessage(port);
}

// ---------------------------------------------------------------------------------------
// The link FPGA

cSPIMasterBase::sSPIConfig cTavlexDriverBase::LinkConfig(bool writeOnly) const
{
    // A fresh configuration is built for each transfer, so the direction chosen for one does not
    // carry over to the next.
    cSPIMasterBase::sSPIConfig config;
    config.mClockKHz = kLinkClockKHz;
    config.mWriteOnly = writeOnly;
    config.mChipSelect = mChipSelect;
    return config;
}

void cTavlexDriverBase::WriteRegister(UWORD address, UBYTE value)
{
    // The address goes low byte first: 0x1234 is sent as 0x34, 0x12. The metering driver's frames
    // use the opposite order.
    UBYTE frame[4] = {0x01, UBYTE(address & 0xFF), UBYTE(address >> 8), value};
    // Recorded before the null test, so the length is updated even without an SPI master.
    mTransferLength = sizeof frame;
    if (mSPI == nullptr)
        return;
    cSPIMasterBase::sSPIConfig config = LinkConfig(true);
    mSPI->SPITransaction(config, frame, sizeof frame);
}

void cTavlexDriverBase::WriteBlock(UWORD address, UBYTE const* bytes, UBYTE count)
{
    if (count == 0 || bytes == nullptr)
        return;
    std::vector<UBYTE> frame(size_t(count) + 4);
    frame[0] = 0x03;
    // The length field holds the count minus one, so 16 bytes are announced as 15. The early
    // return for zero keeps this from wrapping to 255.
    frame[1] = UBYTE(count - 1);
    frame[2] = UBYTE(address & 0xFF);
    frame[3] = UBYTE(address >> 8);
    for (UBYTE k = 0; k < count; ++k)
        frame[4 + k] = bytes[k];
    // The recorded length is one byte and stops at 255: a count of 255 makes a 259-byte frame,
    // recorded as 255. The transfer itself uses the full size.
    mTransferLength = UBYTE(frame.size() > 255 ? 255 : frame.size());
    if (mSPI == nullptr)
        return;
    cSPIMasterBase::sSPIConfig config = LinkConfig(true);
    mSPI->SPITransaction(config, frame.data(), ULONG(frame.size()));
}

void cTavlexDriverBase::ReadLocalStatus(UWORD address, UBYTE n, UBYTE* out)
{
    if (n == 0 || out == nullptr)
        return;
    // Zero-filled, so without an SPI master the caller receives n zeros rather than old data.
    std::vector<UBYTE> frame(size_t(n) + 4, 0);
    frame[0] = 0x02;
    frame[1] = UBYTE(n - 1);
    frame[2] = UBYTE(address & 0xFF);
    frame[3] = UBYTE(address >> 8);
    mTransferLength = UBYTE(frame.size() > 255 ? 255 : frame.size());
    if (mSPI != nullptr) {
        cSPIMasterBase::sSPIConfig config = LinkConfig(false);
        mSPI->SPITransaction(config, frame.data(), ULONG(frame.size()));
    }
    // The reply comes back in the same buffer, after the four header bytes. The caller must
    // provide room for n bytes.
    for (UBYTE k = 0; k < n; ++k)
        out[k] = frame[4 + k];
}

bool cTavlexDriverBase::SendTavlexMessage(cTavlexDeviceManager::sTavlexMessage const& message)
{
    // The null test comes first and stops the evaluation, so mSPI is not dereferenced without a
    // master and the send reports false.
    return mSPI != nullptr && cTavlexLinkFrames::SendMessage(*mSPI, mChipSelect, mTransmitWindow, message);
}

UBYTE cTavlexDriverBase::CheckForNewMessage()
{
    // Without a master the result is 0, as in RecoveryRead.
    return mSPI ? cTavlexLinkFrames::CheckForNewMessage(*mSPI, mChipSelect, mReceiveWindow) : 0;
}

UBYTE cTavlexDriverBase::RecoveryRead()
{
    return mSPI ? cTavlexLinkFrames::RecoveryRead(*mSPI, mChipSelect, mReceiveWindow) : 0;
}

bool cTavlexDriverBase::ReadTavlexMessage(UBYTE waiting, UBYTE out[cTavlexDeviceManager::WIRE_BYTES])
{
    // Without a master this returns false and leaves out untouched, so the caller must check the
    // result before using the bytes.
    return mSPI != nullptr && cTavlexLinkFrames::ReadMessage(*mSPI, mChipSelect, mReceiveWindow, waiting, out);
}
