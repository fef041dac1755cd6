// The expander device manager: messages, discovery, id assignment, slots and port lookups.
#include "UnitFirmware/Core/Expanders/TavlexDeviceManager.h"

#include "UnitFirmware/Core/Mirobus/TavlexDriverBase.h"

#include "TWNet/Core/Trace.h"

#include <cstring>
#include <vector>

namespace
{
char const kCommandNames[41][32] = {
    "Reserved, No Command",
    "Soft Reset",
    "Discovery",
    "Assign ID",
    "Unused",
    "Enter Update Mode",
    "Update Data",
    "Set Device Config",
    "Get Device Status",
    "Mic Pre Settings",
    "Channel Names",
    "Remote MIIM Command",
    "Discovery Reply",
    "Assign ID Reply",
    "Confirmation Message",
    "MIIM Reply",
    "Device Poke",
    "Device Status Message",
    "Channel Names Checksum",
    "Set MAC Address",
    "Set SRC Bypass",
    "Set Digital Output rate",
    "Configure Line Out",
    "Deluxe Mic Pre Settings",
    "Read Reg Request",
    "Read Reg Data",
    "QV Hub Status Message",
    "LCD Data",
    "LCD Brightness",
    "Get YK Status",
    "Write reg",
    "Gain share message1",
    "Gain share message2",
    "Has mic pre",
    "Pad share message1",
    "Pad share message2",
    "PP share message1",
    "PP share message2",
    "Set IO Card type",
    "Enter Update Mode 48k",
    "Invalid command",
};

char const kDisconnectReasons[12][32] = {
    "Lost link",
    "Lost redundant link",
    "Cascaded device",
    "Timed out",
    "Soft reset",
    "Update complete",
    "Redundant mode enabled",
    "Lost QV Hub",
    "Lost link on QV Hub",
    "Update timed out",
    "Lost link to QV Hub",
    "Assign ID message timed out",
};

char const kDiscoveryText[12] = "DiscoveryV2";   // with its zero byte: 12 bytes on the wire

using tMessage = cTavlexDeviceManager::sTavlexMessage;

tMessage MakeRequest(UBYTE command, UBYTE length, UBYTE destination, ULONG timeOut, UBYTE retryLimit)
{
    tMessage m;
    m.mBytes[0] = length;
    m.mBytes[1] = destination;
    m.mBytes[2] = cTavlexDeviceManager::NO_MESSAGE_ID;
    m.mBytes[3] = command;
    m.mTransmitCount = UBYTE(length + 1);
    m.mExpectsReply = true;
    m.mNeedsID = true;
    m.mTimeOut = timeOut;
    m.mRetryLimit = retryLimit;
    return m;
}

// Ports outside the driver's tables carry nothing: gain byte 0, phantom power and pad off.
UBYTE GainByte(sTavlexPortSettings const& ports, int port)
{
    return (port >= 0 && port < sTavlexPortSettings::INPUT_PORTS) ? UBYTE(ports.mMicPreWord[port] & 0xFF) : UBYTE(0);
}

UWORD MicPreWord(sTavlexPortSettings const& ports, int port)
{
    return (port >= 0 && port < sTavlexPortSettings::INPUT_PORTS) ? ports.mMicPreWord[port] : UWORD(0);
}

// A pair beyond the table runs at the default rate, 96 kHz.
UBYTE PairRate(sTavlexPortSettings const& ports, int pair)
{
    return (pair >= 0 && pair < sTavlexPortSettings::PAIRS) ? ports.mOutputRate[pair] : UBYTE(3);
}

UBYTE RateCode(UBYTE rate)
{
    return rate <= 3 ? UBYTE(3 - rate) : UBYTE(0);
}

bool IsRemovedWhenBroadcastMatched(UBYTE command)
{
    switch (command)
    {
    case cTavlexDeviceManager::CMD_ASSIGN_ID:
    case cTavlexDeviceManager::CMD_GET_DEVICE_STATUS:
    case cTavlexDeviceManager::CMD_MIC_PRE_SETTINGS:
    case cTavlexDeviceManager::CMD_SET_SRC_BYPASS:
    case cTavlexDeviceManager::CMD_SET_DIGITAL_OUTPUT_RATE:
    case cTavlexDeviceManager::CMD_CONFIGURE_LINE_OUT:
    case cTavlexDeviceManager::CMD_DELUXE_MIC_PRE_SETTINGS:
        return true;
    default:
        return false;
    }
}

// The shortest message of a command that the unit reads: the bytes its handling looks at.
UBYTE MinimumLength(UBYTE command, bool tavlexDiscoveryReply)
{
    switch (command)
    {
    case cTavlexDeviceManager::CMD_DISCOVERY_REPLY:
        return tavlexDiscoveryReply ? 17 : 13;
    case cTavlexDeviceManager::CMD_CONFIRMATION:
        return 4;
    case cTavlexDeviceManager::CMD_DEVICE_STATUS:
        return 13;
    case cTavlexDeviceManager::CMD_QV_HUB_STATUS:
        return 12;
    case cTavlexDeviceManager::CMD_GET_YK_STATUS:
        return 17;
    case cTavlexDeviceManager::CMD_DISCOVERY:
        return 15;
    default:
        return 4;
    }
}
}

cTavlexDeviceManager::cTavlexDeviceManager(cAudioCoreDM* audioCore) : mAudioCore(audioCore)
{
    for (int id = 0; id < 255; ++id)
        mMessageIDs.push_back(UBYTE(id));
}

cTavlexDeviceManager::~cTavlexDeviceManager() = default;

void cTavlexDeviceManager::SetParent(cTavlexDriverBase* driver)
{
    mParent = driver;
    mHubMode = driver != nullptr && driver->IsHubMode();
}

void cTavlexDeviceManager::SetFirmwareTable(sKelvastorFirmware const* rows, int count)
{
    mFirmware = rows;
    mFirmwareRows = rows ? count : 0;
}

sKelvastorFirmware const* cTavlexDeviceManager::GetFirmware(sKelvastorDevice const* device) const
{
    if (device == nullptr)
        return nullptr;
    for (int i = 0; i < mFirmwareRows; ++i)
        if (mFirmware[i].mDeviceTypeCode == device->mDeviceTypeCode && mFirmware[i].mProductType == device->mProductType)
            return &mFirmware[i];
    return nullptr;
}

char const* cTavlexDeviceManager::GetCommandString(UBYTE command)
{
    return command <= 40 ? kCommandNames[command] : "Invalid Command";
}

char const* cTavlexDeviceManager::GetDisconnectReasonString(int reason)
{
    return (reason >= 0 && reason < 12) ? kDisconnectReasons[reason] : "Unknown reason";
}

// ---- Messages the unit builds

tMessage cTavlexDeviceManager::MakeSoftReset(UBYTE deviceID)
{
    return MakeRequest(CMD_SOFT_RESET, 4, deviceID, 400, 0);
}

tMessage cTavlexDeviceManager::MakeDiscovery()
{
    tMessage m = MakeRequest(CMD_DISCOVERY, 15, ALL_DEVICES, 400, 0);
    std::memcpy(m.mBytes + 4, kDiscoveryText, sizeof(kDiscoveryText));
    return m;
}

tMessage cTavlexDeviceManager::MakeAssignID(UBYTE const macAsReceived[6], UBYTE newID)
{
    tMessage m = MakeRequest(CMD_ASSIGN_ID, 10, ALL_DEVICES, 400, 2);
    std::memcpy(m.mBytes + 4, macAsReceived, 6);
    m.mBytes[10] = newID;
    return m;
}

tMessage cTavlexDeviceManager::MakeEnterUpdateMode(UBYTE deviceID, bool at48k)
{
    return MakeRequest(at48k ? CMD_ENTER_UPDATE_MODE_48K : CMD_ENTER_UPDATE_MODE, 4, deviceID, 30000, 7);
}

tMessage cTavlexDeviceManager::MakeSetDeviceConfig(UBYTE deviceID, UBYTE reg, UBYTE value)
{
    tMessage m = MakeRequest(CMD_SET_DEVICE_CONFIG, 5, deviceID, 400, 7);
    m.mBytes[4] = reg;
    m.mBytes[5] = value;
    return m;
}

tMessage cTavlexDeviceManager::MakeGetDeviceStatus(UBYTE deviceID)
{
    return MakeRequest(CMD_GET_DEVICE_STATUS, 3, deviceID, 400, 2);
}

UBYTE cTavlexDeviceManager::GetTavlexPPAndPad(sTavlexPortSettings const& ports, int a, int b, int c, int d)
{
    int const quad[4] = {a, b, c, d};
    UBYTE out = 0;
    for (int i = 0; i < 4; ++i)
    {
        int const p = quad[i];
        if (p < 0 || p >= sTavlexPortSettings::INPUT_PORTS)
            continue;
        if (ports.mPhantomPower[p])
            out = UBYTE(out | (1u << (2 * i)));
        if (ports.mPad[p])
            out = UBYTE(out | (2u << (2 * i)));
    }
    return out;
}

tMessage cTavlexDeviceManager::MakeTavlexMicPreSettings(UBYTE deviceID, UBYTE card, UBYTE inputsPerCard,
                                                        UBYTE firstPort, sTavlexPortSettings const& ports)
{
    int const f = firstPort;
    tMessage m;
    UBYTE* b = m.mBytes;
    if (inputsPerCard == 12)
    {
        m = MakeRequest(CMD_MIC_PRE_SETTINGS, 20, deviceID, 200, 7);
        b[5] = GetTavlexPPAndPad(ports, f + 10, f + 11, f, f);
        b[6] = GainByte(ports, f + 11);
        b[7] = GainByte(ports, f + 10);
        b[8] = GainByte(ports, f + 9);
        b[9] = GainByte(ports, f + 8);
        b[10] = GetTavlexPPAndPad(ports, f + 6, f + 7, f + 8, f + 9);
        b[11] = GainByte(ports, f + 7);
        b[12] = GainByte(ports, f + 6);
        b[13] = GetTavlexPPAndPad(ports, f + 4, f + 5, f, f);
        b[14] = GainByte(ports, f + 5);
        b[15] = GainByte(ports, f + 4);
        b[16] = GainByte(ports, f + 3);
        b[17] = GainByte(ports, f + 2);
        b[18] = GetTavlexPPAndPad(ports, f, f + 1, f + 2, f + 3);
        b[19] = GainByte(ports, f + 1);
        b[20] = GainByte(ports, f);
    }
    else if (inputsPerCard == 8)
    {
        m = MakeRequest(CMD_MIC_PRE_SETTINGS, 14, deviceID, 200, 7);
        b[5] = GainByte(ports, f + 7);
        b[6] = GainByte(ports, f + 6);
        b[7] = GetTavlexPPAndPad(ports, f + 4, f + 5, f + 6, f + 7);
        b[8] = GainByte(ports, f + 5);
        b[9] = GainByte(ports, f + 4);
        b[10] = GainByte(ports, f + 3);
        b[11] = GainByte(ports, f + 2);
        b[12] = GetTavlexPPAndPad(ports, f, f + 1, f + 2, f + 3);
        b[13] = GainByte(ports, f + 1);
        b[14] = GainByte(ports, f);
    }
    else
    {
        TRACE_ERR("Unknown MicPre SPI Length %d", int(inputsPerCard));
        m = MakeRequest(CMD_MIC_PRE_SETTINGS, 4, deviceID, 200, 7);
    }
    b[4] = card;
    return m;
}

tMessage cTavlexDeviceManager::MakeDeluxeMicPreSettings(UBYTE deviceID, UBYTE card, UBYTE port,
                                                        sTavlexPortSettings const& ports)
{
    tMessage m = MakeRequest(CMD_DELUXE_MIC_PRE_SETTINGS, 20, deviceID, 200, 7);
    m.mBytes[4] = card;
    for (int i = 0; i < 8; ++i)
    {
        int const p = (port | 7) - i;   // at most 127: port is a UBYTE below 128 or the OR stays a byte
        int gain = p < sTavlexPortSettings::INPUT_PORTS ? ports.mUserGain[p] : 0;
        if (gain < 0)
            gain = 0;
        int const dB = gain / 256;
        int const rem = dB % 3;
        UBYTE flags = 0x30;
        if (p < sTavlexPortSettings::INPUT_PORTS && ports.mPhantomPower[p])
            flags |= 8;
        if (p < sTavlexPortSettings::INPUT_PORTS && ports.mPad[p])
            flags |= 4;
        flags |= rem == 1 ? 2 : rem == 2 ? 1 : 3;
        m.mBytes[5 + 2 * i] = UBYTE(dB / 3);
        m.mBytes[6 + 2 * i] = flags;
    }
    return m;
}

tMessage cTavlexDeviceManager::MakePrellixMicPreSettings(UBYTE prellixCard, UBYTE port,
                                                         sTavlexPortSettings const& ports)
{
    tMessage m = MakeRequest(CMD_MIC_PRE_SETTINGS, 20, ALL_DEVICES, 100, 7);
    m.mBytes[4] = prellixCard;
    for (int i = 0; i < 8; ++i)
    {
        UWORD const word = MicPreWord(ports, (port | 7) - i);
        m.mBytes[5 + 2 * i] = UBYTE(word >> 8);
        m.mBytes[6 + 2 * i] = UBYTE(word & 0xFF);
    }
    return m;
}

tMessage cTavlexDeviceManager::MakeSetSRCBypass(UBYTE deviceID, UBYTE card, UBYTE firstPair, UBYTE pairs,
                                                sTavlexPortSettings const& ports)
{
    tMessage m = MakeRequest(CMD_SET_SRC_BYPASS, 8, deviceID, 400, 7);
    m.mBytes[4] = card;
    UBYTE mask = 0;
    for (int k = 0; k < pairs && k < 8; ++k)
    {
        int const pair = firstPair + k;
        if (pair < sTavlexPortSettings::PAIRS && ports.mSRCBypass[pair])
            mask = UBYTE(mask | (1u << k));
    }
    m.mBytes[5] = mask;
    return m;
}

tMessage cTavlexDeviceManager::MakeSetDigitalOutputRate(UBYTE deviceID, UBYTE card, UBYTE firstPair, UBYTE pairs,
                                                        sTavlexPortSettings const& ports)
{
    tMessage m = MakeRequest(CMD_SET_DIGITAL_OUTPUT_RATE, 8, deviceID, 400, 7);
    int const q = firstPair;
    m.mBytes[4] = card;
    UBYTE codes = 0;
    UBYTE at96k = 0;
    for (int k = 0; k < pairs && k < 4; ++k)
    {
        UBYTE const rate = PairRate(ports, q + k);
        codes = UBYTE(codes | (RateCode(rate) << (2 * k)));
        if (rate == 3)
            at96k = UBYTE(at96k | (1u << k));
    }
    m.mBytes[5] = codes;
    m.mBytes[6] = UBYTE((0x10u << RateCode(PairRate(ports, q + 3))) | (1u << RateCode(PairRate(ports, q + 2))));
    m.mBytes[7] = UBYTE((0x10u << RateCode(PairRate(ports, q + 1))) | (1u << RateCode(PairRate(ports, q))));
    m.mBytes[8] = at96k;
    return m;
}

tMessage cTavlexDeviceManager::MakeConfigureLineOut(UBYTE deviceID, UBYTE card)
{
    tMessage m = MakeRequest(CMD_CONFIGURE_LINE_OUT, 4, deviceID, 200, 7);
    m.mBytes[4] = card;
    return m;
}

tMessage cTavlexDeviceManager::MakeSetIOCardType(UBYTE deviceID, UBYTE value)
{
    tMessage m = MakeRequest(CMD_SET_IO_CARD_TYPE, 4, deviceID, 400, 7);
    m.mBytes[4] = value;
    return m;
}

// ---- Queue, ids and the awaiting-reply list

void cTavlexDeviceManager::AddMessageToQueue(sTavlexMessage& message, bool front)
{
    std::lock_guard<std::recursive_mutex> lock(mQueueMutex);
    if (mTavlexMessageQueue.size() >= QUEUE_CAPACITY)
    {
        TRACE_ERR("mTavlexMessageQueue is full with %d elements.", int(QUEUE_CAPACITY));
        return;
    }
    if (front)
        mTavlexMessageQueue.push_front(message);
    else
        mTavlexMessageQueue.push_back(message);
}

UBYTE cTavlexDeviceManager::TakeMessageID()
{
    std::lock_guard<std::recursive_mutex> lock(mIDMutex);
    if (mMessageIDs.empty())
    {
        TRACE_ERR("No Message IDs available");
        return NO_MESSAGE_ID;
    }
    UBYTE const id = mMessageIDs.front();
    mMessageIDs.pop_front();
    return id;
}

void cTavlexDeviceManager::ReturnMessageID(UBYTE id)
{
    if (id == NO_MESSAGE_ID)
        return;
    std::lock_guard<std::recursive_mutex> lock(mIDMutex);
    mMessageIDs.push_back(id);
}

size_t cTavlexDeviceManager::QueueSize() const
{
    std::lock_guard<std::recursive_mutex> lock(mQueueMutex);
    return mTavlexMessageQueue.size();
}

std::deque<tMessage> cTavlexDeviceManager::QueuedMessages() const
{
    std::lock_guard<std::recursive_mutex> lock(mQueueMutex);
    return mTavlexMessageQueue;
}

bool cTavlexDeviceManager::TakeQueuedMessage(sTavlexMessage& out)
{
    std::lock_guard<std::recursive_mutex> lock(mQueueMutex);
    if (mTavlexMessageQueue.empty())
        return false;
    out = mTavlexMessageQueue.front();
    mTavlexMessageQueue.pop_front();
    return true;
}

size_t cTavlexDeviceManager::FreeMessageIDs() const
{
    std::lock_guard<std::recursive_mutex> lock(mIDMutex);
    return mMessageIDs.size();
}

void cTavlexDeviceManager::AddAwaitingReply(sTavlexMessage const& sent)
{
    std::lock_guard<std::recursive_mutex> lock(mAwaitingMutex);
    if (mTavlexMessagesAwaitingReply.size() >= AWAITING_CAPACITY)
    {
        TRACE_ERR("mTavlexMessagesAwaitingReply is full with %d elements.", int(AWAITING_CAPACITY));
        return;
    }
    sTavlexMessage waiting = sent;
    waiting.mElapsed = 0;
    mTavlexMessagesAwaitingReply.push_back(waiting);
}

std::list<tMessage> cTavlexDeviceManager::AwaitingReply() const
{
    std::lock_guard<std::recursive_mutex> lock(mAwaitingMutex);
    return mTavlexMessagesAwaitingReply;
}

// ---- Received messages

void cTavlexDeviceManager::ProcessTavlexReturnBytes(UBYTE const* bytes, int count)
{
    if (bytes == nullptr || count < 1)
        return;
    if (count > WIRE_BYTES || bytes[0] > MAX_LENGTH)
    {
        TRACE_ERR("Tavlex message of %d bytes is longer than a message can be; dropped", int(bytes[0]));
        return;
    }
    sTavlexMessage m;
    std::memcpy(m.mBytes, bytes, size_t(count));
    // Only the bytes that both the length byte and the transfer cover count.
    UBYTE const length = UBYTE(bytes[0] < count - 1 ? bytes[0] : count - 1);
    if (length + 1 < WIRE_BYTES)
        std::memset(m.mBytes + length + 1, 0, size_t(WIRE_BYTES - length - 1));
    UBYTE const command = m.Command();
    bool const tavlexReply = command == CMD_DISCOVERY_REPLY && m.mBytes[11] >= TAVLEX_FIRMWARE_MAJOR;
    if (length < MinimumLength(command, tavlexReply))
    {
        TRACE_ERR("Tavlex message \"%s\" of %d bytes is too short; dropped", GetCommandString(command), int(length));
        return;
    }

    for (sDiscoveredVezirDevice& slot : mSlots)
        if (slot.IsOccupied() && slot.mDeviceID == m.mBytes[4])
            slot.mSilenceCounter = 0;

    bool matched = false;
    sTavlexMessage request;
    std::vector<UBYTE> freedIDs;
    if (command == CMD_CONFIRMATION || command == CMD_DEVICE_STATUS || command == CMD_QV_HUB_STATUS ||
        command == CMD_GET_YK_STATUS)
    {
        std::lock_guard<std::recursive_mutex> lock(mAwaitingMutex);
        for (auto it = mTavlexMessagesAwaitingReply.begin(); it != mTavlexMessagesAwaitingReply.end();)
        {
            if (it->MessageID() != m.MessageID())
            {
                ++it;
                continue;
            }
            if (!matched)
                request = *it;
            matched = true;
            if (it->Destination() != ALL_DEVICES || IsRemovedWhenBroadcastMatched(it->Command()))
            {
                freedIDs.push_back(it->MessageID());
                it = mTavlexMessagesAwaitingReply.erase(it);
            }
            else
                ++it;
        }
    }
    // The pump takes the id pool before the awaiting list, so the ids go back after it.
    for (UBYTE id : freedIDs)
        ReturnMessageID(id);

    switch (command)
    {
    case CMD_DISCOVERY_REPLY:
        HandleDiscoveryReply(m);
        break;
    case CMD_CONFIRMATION:
        if (matched)
            HandleConfirmation(request, m);
        break;
    case CMD_DISCOVERY:
        HandleOtherMasterDiscovery(m);
        break;
    case CMD_DEVICE_STATUS:
        if (matched)
            HandleDeviceStatus(m);
        break;
    case CMD_QV_HUB_STATUS:
        if (matched)
            HandleHubStatus(m);
        break;
    case CMD_GET_YK_STATUS:
        if (matched)
            HandleYKStatus(m);
        break;
    default:
        break;
    }
}

void cTavlexDeviceManager::HandleConfirmation(sTavlexMessage const& request, sTavlexMessage const& reply)
{
    switch (request.Command())
    {
    case CMD_ASSIGN_ID:
        ConfirmAssignID(request.mBytes[10]);
        break;
    case CMD_ENTER_UPDATE_MODE:
    case CMD_ENTER_UPDATE_MODE_48K:
    case CMD_UPDATE_DATA:
        HandleUpdateConfirmation(request, reply);
        break;
    default:
        break;
    }
}

void cTavlexDeviceManager::ConfirmAssignID(UBYTE slot)
{
    if (slot >= SLOTS)
    {
        TRACE_ERR("Assign ID confirmed for nonexistent slot %d.", int(slot));
        return;
    }
    sDiscoveredVezirDevice& device = mSlots[slot];
    if (device.mState != sDiscoveredVezirDevice::DISCOVERED)
        return;
    device.mState = sDiscoveredVezirDevice::PRESENT;
    if (mParent)
        mParent->UpdateMicPreData(mParent->GetProtocol());
    MarkChanged(slot);
    if (device.mFirmwareDiffers)
        device.mUpdateState = sDiscoveredVezirDevice::UPDATE_REQUIRED;
    else if (device.ProductType() != KELVASTOR_QV_HUB)
        SetupDeviceAtPosition(slot);
}

bool cTavlexDeviceManager::IsPortUp(UBYTE port) const
{
    return mParent != nullptr && mParent->IsLinkUp(port);
}

bool cTavlexDeviceManager::IsLinkPortUp(UBYTE port) const
{
    if (!mHubMode)
        return IsPortUp(port);
    if (port >= 4)
        return false;
    return mSlots[8].mHubPortLink[port] || mSlots[9].mHubPortLink[port];
}

void cTavlexDeviceManager::HandleDiscoveryReply(sTavlexMessage const& m)
{
    UBYTE const* mac = m.mBytes + 4;
    uint64_t macAddress = 0;
    for (int i = 5; i >= 0; --i)
        macAddress = (macAddress << 8) | mac[i];

    if (IsUpdateRunning())
        return;
    for (int k = 0; k < SLOTS; ++k)
        if (macAddress == mRecentMACs[k] && mSlots[k].IsOccupied())
            return;

    UBYTE const code = m.mBytes[10];
    UBYTE const major = m.mBytes[11];
    UBYTE const minor = m.mBytes[12];
    bool const tavlex = major >= TAVLEX_FIRMWARE_MAJOR;
    int port = m.mBytes[13];
    bool dualLink = false;
    UBYTE link = m.mBytes[13];

    if (!tavlex)
    {
        if (NewPrellixDeviceAllowed())
        {
            if (code > 2)
            {
                TRACE_ERR("Discovery reply from unknown device type");
                return;
            }
            if (mParent)
                mParent->RequestVezirProtocolChange(VEZIR_PROTOCOL_PRELLIX);
        }
    }
    else
    {
        if (!NewTavlexDeviceAllowed())
            return;
        if (code > 49)
        {
            TRACE_ERR("Discovery reply from unknown device type 0x%02X", int(code));
            return;
        }
        bool hubKind = false;
        switch (code)
        {
        case 0:
        case 1:
        case 2:
        case 4:
        case 44:
            dualLink = UBYTE(major * 10 + minor - 16) < 20;
            if (dualLink)
                port *= 2;
            break;
        case 8:
        case 9:
        case 48:
        case 49:
        {
            bool const up0 = mParent && mParent->IsFelcornLinkUp(0);
            bool const up1 = mParent && mParent->IsFelcornLinkUp(1);
            bool const gigabit = mSlots[8].IsOccupied() ? (up0 && up1) : (up0 || up1);
            if (!gigabit)
                return;
            hubKind = true;
            break;
        }
        case 12:
        case 40:
            break;
        default:
            TRACE_ERR("Discovery reply from unknown device type 0x%02X", int(code));
            return;
        }
        if (!hubKind)
        {
            if (port > 0xFF)
            {
                TRACE_ERR("Discovery reply on link port %d names no slot; ignored", port);
                return;
            }
            if (dualLink)
            {
                if (IsLinkPortUp(UBYTE(port)))
                    link = UBYTE(port);
                else if (port + 1 <= 0xFF && IsLinkPortUp(UBYTE(port + 1)))
                    link = UBYTE(port + 1);
                else
                    return;
            }
            else
            {
                if (!IsLinkPortUp(UBYTE(port)))
                    return;
                link = UBYTE(port);
            }
            if (!mHubMode && mParent)
                mParent->RequestVezirProtocolChange(VEZIR_PROTOCOL_TAVLEX);
        }
    }

    for (int k = 1; k < SLOTS; ++k)
        mRecentMACs[k] = mRecentMACs[0];
    mRecentMACs[0] = macAddress;

    sKelvastorDevice const* row = cKelvastorDeviceTable::FindRow(code, tavlex);
    if (row == nullptr)
    {
        TRACE_ERR("Unknown device.");
        return;
    }
    uint32_t const type = row->mProductType;

    int slot = -1;
    if (cKelvastorDeviceTable::IsHubDevice(type))
    {
        if (!mSlots[8].IsOccupied())
            slot = 8;
        else if (!mSlots[9].IsOccupied())
            slot = 9;
        else
            return;
    }
    else
    {
        // Link ports beyond the fifth would name slots past the last one.
        int s = 2 * port;
        if (s + 1 >= SLOTS)
        {
            TRACE_ERR("Discovery reply on link port %d names no slot; ignored", port);
            return;
        }
        if (mSlots[s].IsOccupied() && mSlots[s + 1].IsOccupied())
        {
            if (!dualLink)
                return;
            if (port + 1 > 0xFF || !IsLinkPortUp(UBYTE(port + 1)))
                return;
            s = 2 * (port + 1);
            if (s + 1 >= SLOTS)
            {
                TRACE_ERR("Discovery reply on link port %d names no slot; ignored", port + 1);
                return;
            }
        }
        if (mSlots[s].IsOccupied() && !cKelvastorDeviceTable::IsCascadableDevice(type))
            return;
        slot = mSlots[s].IsOccupied() ? s + 1 : s;
        if (mSlots[slot].IsOccupied())
            return;
    }

    sDiscoveredVezirDevice record = mSlots[slot];
    record.mDevice = row;
    record.mDeviceID = UBYTE(slot);
    record.mPosition = UBYTE(slot);
    record.mMACAddress = macAddress;
    record.mLink = link;
    record.mSilenceCounter = 0;
    record.mOldProtocol = !tavlex;
    record.mUpdateTimeOutSeen = false;
    record.mUpdateRequested = false;
    record.mThru = false;
    if (cKelvastorDeviceTable::IsTavlexDevice(type))
    {
        for (int k = 0; k < 4; ++k)
            record.mCardKind[k] = m.mBytes[14 + k];
    }
    else if (cKelvastorDeviceTable::IsPrellixDevice(type))
    {
        for (int k = 0; k < 4; ++k)
            record.mCardKind[k] = k < row->mCards ? 0xFE : 0;
    }
    if (!SetPortNumbers(record, UBYTE(slot)))
        return;
    mUpdateComplete[slot] = false;

    sKelvastorFirmware const* firmware = GetFirmware(row);
    if (firmware == nullptr)
    {
        TRACE_ERR("Updating of %s devices is not supported. The system will attempt to work with the firmware "
                  "already in the unit.",
                  row->mName);
        record.mFirmwareDiffers = false;
    }
    else
        record.mFirmwareDiffers = major != firmware->mVersionMajor || minor != firmware->mVersionMinor;

    record.mState = sDiscoveredVezirDevice::DISCOVERED;
    mSlots[slot] = record;
    sTavlexMessage assign = MakeAssignID(mac, UBYTE(slot));
    AddMessageToQueue(assign, false);

    bool const allZero = mac[0] == 0x00 && mac[1] == 0x00 && mac[2] == 0x00;
    bool const allOnes = mac[0] == 0xFF && mac[1] == 0xFF && mac[2] == 0xFF;
    if ((allZero || allOnes) && cEventLogger::Instance())
        cEventLogger::Instance()->EventLoggerReportExplicitErrorEvent("Discovered QV device MAC address is not set");
}

bool cTavlexDeviceManager::SetPortNumbers(sDiscoveredVezirDevice& device, UBYTE slot) const
{
    uint32_t const type = device.ProductType();
    switch (type)
    {
    case KELVASTOR_QV32:
    case KELVASTOR_QV1608:
    case KELVASTOR_QV1604:
        device.mStartInputPort = UBYTE(slot * 16);
        device.mStartOutputPort = UBYTE(slot * 16);
        break;
    case KELVASTOR_QV012:
        device.mStartInputPort = 0;
        device.mStartOutputPort = UBYTE(slot * 16);
        break;
    case KELVASTOR_QV_HUB:
    case KELVASTOR_DE4816:
        device.mStartInputPort = 0;
        device.mStartOutputPort = 0;
        break;
    case KELVASTOR_PXN_RO2412:
        device.mStartInputPort = 0;
        device.mStartOutputPort = 0;
        device.mFirstPrellixCard = 0;
        break;
    case KELVASTOR_PXN_DA84:
    case KELVASTOR_PXN_UW168:
        if (slot == 1)
        {
            device.mStartInputPort = 24;
            device.mStartOutputPort = 12;
            device.mFirstPrellixCard = 3;
        }
        else if (slot == 0)
        {
            device.mStartInputPort = 0;
            device.mStartOutputPort = 0;
            device.mFirstPrellixCard = type == KELVASTOR_PXN_DA84 ? 4 : 0;
        }
        else
            TRACE_NOTIF("Unhandled Device %d DeviceID", int(slot));
        break;
    default:
        TRACE_ERR("Unhandled Device Type %d", int(type));
        break;
    }
    // The driver keeps 128 input and 128 output ports; a device reaching past them is refused.
    int const inputs = device.mDevice ? device.mDevice->mInputs : 0;
    int const outputs = device.mDevice ? device.mDevice->mOutputs : 0;
    if (device.mStartInputPort + inputs > sTavlexPortSettings::INPUT_PORTS ||
        device.mStartOutputPort + outputs > 2 * sTavlexPortSettings::PAIRS)
    {
        TRACE_ERR("Device %s in slot %d would pass the driver's ports; ignored",
                  device.mDevice ? device.mDevice->mName : "", int(slot));
        return false;
    }
    return true;
}

// ---- Slots and ports

sDiscoveredVezirDevice const* cTavlexDeviceManager::GetDeviceForInputPortNumber(UBYTE port) const
{
    for (sDiscoveredVezirDevice const& d : mSlots)
        if (d.IsOccupied() && d.mDevice && d.mStartInputPort <= port && d.mStartInputPort + d.mDevice->mInputs > port)
            return &d;
    return nullptr;
}

sDiscoveredVezirDevice const* cTavlexDeviceManager::GetDeviceForOutputPortNumber(UBYTE port) const
{
    for (sDiscoveredVezirDevice const& d : mSlots)
        if (d.IsOccupied() && d.mDevice && d.mStartOutputPort <= port &&
            d.mStartOutputPort + d.mDevice->mOutputs > port)
            return &d;
    return nullptr;
}

UBYTE cTavlexDeviceManager::GetStartInputPortNumberForDeviceID(UBYTE slot) const
{
    return slot < SLOTS ? mSlots[slot].mStartInputPort : UBYTE(0);
}

UBYTE cTavlexDeviceManager::GetStartOutputPortNumberForDeviceID(UBYTE slot) const
{
    return slot < SLOTS ? mSlots[slot].mStartOutputPort : UBYTE(0);
}

sDiscoveredVezirDevice cTavlexDeviceManager::GetDeviceDetails(UBYTE slot) const
{
    return slot < SLOTS ? mSlots[slot] : sDiscoveredVezirDevice();
}

bool cTavlexDeviceManager::GetDevicePresent(UBYTE slot) const
{
    return slot < SLOTS && mSlots[slot].mState == sDiscoveredVezirDevice::PRESENT;
}

bool cTavlexDeviceManager::AreAnyDevicesPresent() const
{
    for (sDiscoveredVezirDevice const& d : mSlots)
        if (d.mState == sDiscoveredVezirDevice::PRESENT)
            return true;
    return false;
}

bool cTavlexDeviceManager::IsDE4816Present() const
{
    for (int s : {8, 9})
        if (mSlots[s].IsOccupied() && mSlots[s].ProductType() == KELVASTOR_DE4816)
            return true;
    return false;
}

UBYTE cTavlexDeviceManager::GetNumberOfInputsPerCard(uint32_t productType)
{
    return cKelvastorDeviceTable::InputsPerCard(cKelvastorDeviceTable::ForProductType(productType));
}

UBYTE cTavlexDeviceManager::CardKindOfInputPort(sDiscoveredVezirDevice const& device, UBYTE port) const
{
    UBYTE const perCard = GetNumberOfInputsPerCard(device.ProductType());
    if (perCard == 0 || port < device.mStartInputPort)
        return 0;
    int const card = (port - device.mStartInputPort) / perCard;
    return card < 4 ? device.mCardKind[card] : UBYTE(0);
}

bool cTavlexDeviceManager::IsDigitalInput(UBYTE port) const
{
    sDiscoveredVezirDevice const* d = GetDeviceForInputPortNumber(port);
    if (d == nullptr)
        return false;
    uint32_t const type = d->ProductType();
    if (type >= 1 && type <= 12)
        return false;
    if (type == KELVASTOR_QV32)
        return CardKindOfInputPort(*d, port) == 3;
    TRACE_ERR("Unhandled mKelvastorProductType %d", int(type));
    return false;
}

bool cTavlexDeviceManager::IsAnalogueInput(UBYTE port) const
{
    sDiscoveredVezirDevice const* d = GetDeviceForInputPortNumber(port);
    if (d == nullptr)
        return false;
    uint32_t const type = d->ProductType();
    switch (type)
    {
    case 1: case 2: case 4: case 5: case 6: case 7:
        return true;
    case 0:
    {
        UBYTE const kind = CardKindOfInputPort(*d, port);
        return kind == 1 || kind == 7;
    }
    case 3: case 8: case 9: case 10: case 11:
        return false;
    default:
        TRACE_ERR("Unhandled mKelvastorProductType %d", int(type));
        return false;
    }
}

bool cTavlexDeviceManager::PortHasDigitalAssistance(UBYTE port) const
{
    sDiscoveredVezirDevice const* d = GetDeviceForInputPortNumber(port);
    if (d == nullptr)
        return false;
    uint32_t const type = d->ProductType();
    switch (type)
    {
    case 1: case 2: case 4: case 5: case 6: case 7:
        return true;
    case 0:
        return CardKindOfInputPort(*d, port) == 1;
    case 3: case 8: case 9: case 10: case 11:
        return false;
    default:
        TRACE_ERR("Unhandled mKelvastorProductType %d", int(type));
        return false;
    }
}

bool cTavlexDeviceManager::IsDeluxeMicPre(UBYTE port) const
{
    sDiscoveredVezirDevice const* d = GetDeviceForInputPortNumber(port);
    if (d == nullptr || !cKelvastorDeviceTable::HasLocalIO(d->ProductType()))
        return false;
    return CardKindOfInputPort(*d, port) == 7;
}

UBYTE cTavlexDeviceManager::GetPrellixCardNumber(UBYTE port) const
{
    sDiscoveredVezirDevice const* d = GetDeviceForInputPortNumber(port);
    if (d == nullptr)
    {
        TRACE_ERR("Unknown Device for Port %d", int(port));
        return 0;
    }
    return UBYTE((port - d->mStartInputPort) / 8 + d->mFirstPrellixCard);
}

bool cTavlexDeviceManager::NewPrellixDeviceAllowed() const
{
    for (int s = 0; s <= 6; ++s)
        if (mSlots[s].IsOccupied() && cKelvastorDeviceTable::IsTavlexDevice(mSlots[s].ProductType()))
            return false;
    if (mSlots[7].IsOccupied() && mSlots[7].ProductType() < 11)
    {
        uint32_t const t = mSlots[7].ProductType();
        return t == 4 || t == 5 || t == 6 || t == 9;
    }
    return true;
}

bool cTavlexDeviceManager::NewTavlexDeviceAllowed() const
{
    for (int s = 0; s <= 6; ++s)
        if (mSlots[s].IsOccupied() && cKelvastorDeviceTable::IsPrellixDevice(mSlots[s].ProductType()))
            return false;
    if (mSlots[7].IsOccupied() && mSlots[7].ProductType() >= 4 && mSlots[7].ProductType() <= 11)
    {
        uint32_t const t = mSlots[7].ProductType();
        return t == 7 || t == 8 || t == 9 || t == 10;
    }
    return true;
}

// ---- Disconnection

void cTavlexDeviceManager::LinkDown()
{
    for (int s = 0; s < SLOTS; ++s)
        if (mSlots[s].IsOccupied())
            DisconnectDevice(s, LOST_LINK);
}

void cTavlexDeviceManager::UpdateFailed()
{
    if (cEventLogger::Instance())
        cEventLogger::Instance()->EventLoggerReportEvent("Tavlex Device Update Failed.");
    {
        std::lock_guard<std::recursive_mutex> lock(mAwaitingMutex);
        for (sTavlexMessage& waiting : mTavlexMessagesAwaitingReply)
            if (waiting.Command() == CMD_ENTER_UPDATE_MODE || waiting.Command() == CMD_UPDATE_DATA ||
                waiting.Command() == CMD_ENTER_UPDATE_MODE_48K)
                waiting.mRetryLimit = 0;
    }
    mUpdatePhase = 0;
    if (mUpdateSlot < SLOTS)
    {
        mSlots[mUpdateSlot].mUpdateState = sDiscoveredVezirDevice::UPDATE_FAILED;
        mSlots[mUpdateSlot].mUpdateTimeOutSeen = false;
        MarkChanged(mUpdateSlot);
    }
    mPollInterval = 5;
}

void cTavlexDeviceManager::DisconnectDevice(int slot, eDisconnectReason reason)
{
    (void)reason;
    if (slot > 7 + 2 * (mHubMode ? 1 : 0))
        TRACE_ERR("Attempting to disconnect device in nonexistent slot %d.", slot);
    if (slot < 0 || slot >= SLOTS)
        return;
    sDiscoveredVezirDevice& device = mSlots[slot];
    if (!device.IsOccupied())
        return;

    device.mPosition = sDiscoveredVezirDevice::NO_POSITION;
    device.mState = sDiscoveredVezirDevice::EMPTY;
    for (int k = 0; k < 4; ++k)
    {
        device.mCardKind[k] = 0;
        device.mHubPortLink[k] = false;
    }
    for (int k = 0; k < 3; ++k)
        device.mStatusFlag[k] = false;
    if (!mUpdateComplete[slot])
        device.mUpdateState = sDiscoveredVezirDevice::UPDATE_NONE;

    if (IsUpdateRunning() && mUpdateSlot == slot)
        UpdateFailed();

    {
        std::lock_guard<std::recursive_mutex> lock(mAwaitingMutex);
        for (sTavlexMessage& waiting : mTavlexMessagesAwaitingReply)
            if (waiting.Destination() == slot)
                waiting.mRetryLimit = 0;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(mQueueMutex);
        for (auto it = mTavlexMessageQueue.begin(); it != mTavlexMessageQueue.end();)
        {
            if (it->Destination() == slot && it->Command() != CMD_SOFT_RESET && !it->IsPoll())
            {
                ReturnMessageID(it->MessageID());
                it = mTavlexMessageQueue.erase(it);
            }
            else
                ++it;
        }
    }
    sTavlexMessage reset = MakeSoftReset(UBYTE(slot));
    AddMessageToQueue(reset, false);
    MarkChanged(UBYTE(slot));
}

void cTavlexDeviceManager::LoadOfflineTavlexDevice(UBYTE slot)
{
    MarkChanged(slot);
}

void cTavlexDeviceManager::MarkChanged(UBYTE slot)
{
    if (mParent && slot < SLOTS)
        mParent->MarkDeviceChanged(slot);
}

// Not yet pumped or configured: the link drivers never tick on an emulated unit.
bool cTavlexDeviceManager::SetupUSBMessageIfRequired(bool tick)
{
    (void)tick;
    return false;
}

void cTavlexDeviceManager::AddTavlexMicPreMessage(UBYTE port)
{
    (void)port;
}

void cTavlexDeviceManager::AddPrellixMicPreMessage(UBYTE port)
{
    (void)port;
}

void cTavlexDeviceManager::AddSRCBypassMessage(UBYTE port)
{
    (void)port;
}

void cTavlexDeviceManager::AddDigitalOutputSampleRateMessage(UBYTE port)
{
    (void)port;
}

void cTavlexDeviceManager::AddLineOutMessage(UBYTE port)
{
    (void)port;
}

void cTavlexDeviceManager::ResetUpdateState(UBYTE slot)
{
    (void)slot;
}
