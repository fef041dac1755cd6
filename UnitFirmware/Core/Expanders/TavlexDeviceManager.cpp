// The expander device manager: messages, discovery, id assignment, slots and port lookups,
// the pump, firmware updates, device set-up and status reports.
#include "UnitFirmware/Core/Expanders/TavlexDeviceManager.h"

#include "UnitFirmware/Core/Expanders/KelvastorFirmwareImages.h"
#include "UnitFirmware/Core/Expanders/TavlexLinkFrames.h"
#include "UnitFirmware/Core/Mirobus/TavlexDriverBase.h"

#include "TWNet/Core/Trace.h"

#include <algorithm>
#include <cstdio>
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
    m.mBaseTimeOut = timeOut;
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

bool IsUpdateCommand(UBYTE command)
{
    return command == cTavlexDeviceManager::CMD_ENTER_UPDATE_MODE || command == cTavlexDeviceManager::CMD_UPDATE_DATA ||
           command == cTavlexDeviceManager::CMD_ENTER_UPDATE_MODE_48K;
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
    mBuiltInFirmware = false;
    mFirmware = rows;
    mFirmwareRows = rows ? count : 0;
}

sKelvastorFirmware const* cTavlexDeviceManager::GetFirmware(sKelvastorDevice const* device) const
{
    if (device == nullptr)
        return nullptr;
    if (mBuiltInFirmware)
    {
        // Made here rather than at construction: an emulated unit never meets a device.
        sKelvastorFirmware const* table = KelvastorFirmware();
        for (int i = 0; i < FIRMWARE_ROWS; ++i)
            if (table[i].mDeviceTypeCode == device->mDeviceTypeCode && table[i].mProductType == device->mProductType)
                return &table[i];
        return nullptr;
    }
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

tMessage cTavlexDeviceManager::MakeUpdateData(UBYTE deviceID, ULONG address, UBYTE const* chunk, int count)
{
    tMessage m = MakeRequest(CMD_UPDATE_DATA, 24, deviceID, 800, 7);
    m.mBytes[4] = 0;
    m.mBytes[5] = 2;
    m.mBytes[6] = UBYTE(address >> 16);
    m.mBytes[7] = UBYTE(address >> 8);
    m.mBytes[8] = UBYTE(address);
    if (chunk != nullptr && count > 0)
        std::memcpy(m.mBytes + 9, chunk, size_t(count < 16 ? count : 16));
    return m;
}

tMessage cTavlexDeviceManager::MakeUpdateFinal(UBYTE deviceID)
{
    tMessage m = MakeRequest(CMD_UPDATE_DATA, 24, deviceID, 800, 7);
    m.mBytes[4] = 1;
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
    {
        mTavlexMessageQueue.push_front(message);
        std::lock_guard<std::recursive_mutex> count(mFrontMutex);
        if (mFrontInsertions < 0xFF)
            ++mFrontInsertions;
    }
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

bool cTavlexDeviceManager::AddAwaitingReply(sTavlexMessage const& sent)
{
    std::lock_guard<std::recursive_mutex> lock(mAwaitingMutex);
    if (mTavlexMessagesAwaitingReply.size() >= AWAITING_CAPACITY)
    {
        TRACE_ERR("mTavlexMessagesAwaitingReply is full with %d elements.", int(AWAITING_CAPACITY));
        return false;
    }
    sTavlexMessage waiting = sent;
    waiting.mElapsed = 0;
    mTavlexMessagesAwaitingReply.push_back(waiting);
    return true;
}

std::list<tMessage> cTavlexDeviceManager::AwaitingReply() const
{
    std::lock_guard<std::recursive_mutex> lock(mAwaitingMutex);
    return mTavlexMessagesAwaitingReply;
}

// ---- Received messages

void cTavlexDeviceManager::ProcessTavlexReturnBytes(UBYTE const* bytes, int count)
{
    // Whatever came, the FPGA may hold another: the pump polls again at once.
    mPollAgain = true;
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
        ProcessDiscoveryCommand(m);
        break;
    case CMD_DEVICE_STATUS:
        if (matched)
            ProcessDeviceStatus(m);
        break;
    case CMD_QV_HUB_STATUS:
        if (matched)
            ProcessQVHubStatus(m);
        break;
    case CMD_GET_YK_STATUS:
        if (matched)
            ProcessYKStatus(m);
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

void cTavlexDeviceManager::UpdateFailed(char const* why)
{
    TRACE_ERR("Update of the device in slot %d failed: %s", int(mUpdateSlot), why ? why : "");
    if (cEventLogger::Instance())
        cEventLogger::Instance()->EventLoggerReportEvent("Tavlex Device Update Failed.");
    {
        std::lock_guard<std::recursive_mutex> lock(mAwaitingMutex);
        for (sTavlexMessage& waiting : mTavlexMessagesAwaitingReply)
            if (waiting.Command() == CMD_ENTER_UPDATE_MODE || waiting.Command() == CMD_UPDATE_DATA ||
                waiting.Command() == CMD_ENTER_UPDATE_MODE_48K)
                waiting.mRetryLimit = 0;
    }
    // What is still queued of the update would only keep the device busy.
    {
        std::lock_guard<std::recursive_mutex> lock(mQueueMutex);
        for (auto it = mTavlexMessageQueue.begin(); it != mTavlexMessageQueue.end();)
            if (it->Destination() == mUpdateSlot && !it->IsPoll() && IsUpdateCommand(it->Command()))
            {
                ReturnMessageID(it->MessageID());
                it = mTavlexMessageQueue.erase(it);
            }
            else
                ++it;
    }
    mUpdatePhase = 0;
    mFinalSent = false;
    if (mUpdateSlot < SLOTS)
    {
        mSlots[mUpdateSlot].mUpdateState = sDiscoveredVezirDevice::UPDATE_FAILED;
        mSlots[mUpdateSlot].mUpdateTimeOutSeen = false;
        mSlots[mUpdateSlot].mUpdateRequested = false;
        MarkChanged(mUpdateSlot);
    }
    mPollInterval = 5;
}

void cTavlexDeviceManager::DisconnectDevice(int slot, eDisconnectReason reason)
{
    if (slot > 7 + 2 * (mHubMode ? 1 : 0))
        TRACE_ERR("Attempting to disconnect device in nonexistent slot %d.", slot);
    if (slot < 0 || slot >= SLOTS)
        return;
    std::lock_guard<std::recursive_mutex> queueLock(mQueueMutex);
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
        UpdateFailed(GetDisconnectReasonString(reason));

    {
        std::lock_guard<std::recursive_mutex> lock(mAwaitingMutex);
        for (sTavlexMessage& waiting : mTavlexMessagesAwaitingReply)
            if (waiting.Destination() == slot)
                waiting.mRetryLimit = 0;
    }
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

// ---- The built-in firmware table

sKelvastorFirmware const* cTavlexDeviceManager::KelvastorFirmware()
{
    static sKelvastorFirmware const* const table = [] {
        using I = cKelvastorFirmwareImages;
        struct sRow
        {
            ULONG code;
            ULONG type;
            int image;
            ULONG timeOut;
            ULONG start;
            UBYTE major;
            UBYTE minor;
        };
        // Prellix images keep a major below 48: a device's major tells the unit its protocol.
        static sRow const rows[FIRMWARE_ROWS] = {
            {0, KELVASTOR_QV32, I::QV32, 200000, 0x080000, 52, 10},
            {1, KELVASTOR_QV32, I::QV32, 200000, 0x080000, 52, 10},
            {2, KELVASTOR_QV32, I::QV32, 200000, 0x080000, 52, 10},
            {4, KELVASTOR_QV1608, I::QV1608, 200000, 0x080000, 52, 14},
            {12, KELVASTOR_QV1604, I::QV1604, 200000, 0x080000, 52, 12},
            {40, KELVASTOR_QV012, I::QV012, 200000, 0x080000, 50, 6},
            {8, KELVASTOR_QV_HUB, I::QV_HUB, 300000, 0x200000, 51, 2},
            {9, KELVASTOR_QV_HUB, I::QV_HUB, 300000, 0x200000, 51, 2},
            {0, KELVASTOR_PXN_RO2412, I::PRELLIX, 360000, 0x040000, 12, 5},
            {1, KELVASTOR_PXN_DA84, I::PRELLIX, 360000, 0x040000, 12, 5},
            {2, KELVASTOR_PXN_UW168, I::PRELLIX, 360000, 0x040000, 12, 5},
            {48, KELVASTOR_DE4816, I::DE4816, 360000, 0x080000, 53, 1},
            {49, KELVASTOR_DE4816, I::DE4816, 360000, 0x080000, 53, 1},
            {44, KELVASTOR_QV1608, I::QV1608LE, 200000, 0x000000, 49, 3},
        };
        static sKelvastorFirmware out[FIRMWARE_ROWS];
        for (int i = 0; i < FIRMWARE_ROWS; ++i)
        {
            sRow const& r = rows[i];
            out[i] = {r.code, r.type, I::Image(r.image), I::Size(r.image), r.timeOut, r.start, r.major, r.minor};
        }
        return out;
    }();
    return table;
}

// ---- The pump

namespace
{
constexpr ULONG kTickMs = 20;
constexpr ULONG kByteBudget = 256;
constexpr ULONG kTransactionLimit = 100;
constexpr ULONG kTicksPerSecond = 50;
constexpr ULONG kStatusTicks = 5;
constexpr ULONG kSilenceLimit = 10000;
constexpr size_t kDataQueueLimit = 50;
constexpr UBYTE kDataWindow = 8;
constexpr int kUpdateChunk = 16;

}

bool cTavlexDeviceManager::SetupUSBMessageIfRequired(bool tick)
{
    std::lock_guard<std::recursive_mutex> queueLock(mQueueMutex);
    std::lock_guard<std::recursive_mutex> transferLock(mTransferMutex);
    if (tick)
        TickPart();

    if (mPollCounter >= mPollInterval || mPollAgain)
    {
        // One placeholder at the head is enough; a second would only poll twice in a row.
        if (mTavlexMessageQueue.empty() || !mTavlexMessageQueue.front().IsPoll())
        {
            sTavlexMessage poll;
            poll.mBytes[0] = 0;
            poll.mBytes[1] = ALL_DEVICES;
            poll.mBytes[2] = NO_MESSAGE_ID;
            poll.mBytes[3] = POLL_COMMAND;
            AddMessageToQueue(poll, true);
        }
        mPollCounter = 0;
        mPollAgain = false;
        if (mUpdatePhase == 2 && mTavlexMessageQueue.size() < kDataQueueLimit)
            AddUpdateDataMessage(false);
    }

    bool const made = mConsecutiveTransactions < kTransactionLimit && Transaction();
    mConsecutiveTransactions = made ? mConsecutiveTransactions + 1 : 0;
    return made;
}

void cTavlexDeviceManager::TickPart()
{
    mBytesSent = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(mFrontMutex);
        mFrontInsertions = 0;
    }

    if (IsUpdateRunning())
    {
        mUpdateTimer = mUpdateTimer > ULONG(-1) - kTickMs ? ULONG(-1) : mUpdateTimer + kTickMs;
        if (mUpdateTimer >= mUpdateTimeOut)
        {
            DisconnectDevice(mUpdateSlot, UPDATE_TIMED_OUT);
            // The updated slot was already empty: the update still ends here.
            if (IsUpdateRunning())
                UpdateFailed(GetDisconnectReasonString(UPDATE_TIMED_OUT));
        }
    }

    WalkAwaitingReply();

    if (mSecondCounter >= kTicksPerSecond)
    {
        mSecondCounter = 1;
        OnceASecond();
    }
    else
        ++mSecondCounter;

    SuperviseLinks();

    if (++mStatusCounter >= kStatusTicks)
    {
        mStatusCounter = 0;
        mStatusSlot = UBYTE((mStatusSlot + 1) % SLOTS);
        if (mStatusSlot == 0 && mParent)
            mParent->TriggerGetLocalStatus();
        sDiscoveredVezirDevice const& d = mSlots[mStatusSlot];
        if (d.mState == sDiscoveredVezirDevice::PRESENT && d.mUpdateState != sDiscoveredVezirDevice::UPDATE_UPDATING)
        {
            sTavlexMessage status = MakeGetDeviceStatus(mStatusSlot);
            AddOrReplaceCardMessage(status, true);
        }
    }

    ++mPollCounter;
}

void cTavlexDeviceManager::WalkAwaitingReply()
{
    std::vector<sTavlexMessage> expired;
    {
        std::lock_guard<std::recursive_mutex> lock(mAwaitingMutex);
        for (auto it = mTavlexMessagesAwaitingReply.begin(); it != mTavlexMessagesAwaitingReply.end();)
        {
            if (it->mElapsed < it->mTimeOut)
            {
                it->mElapsed += kTickMs;
                ++it;
            }
            else
            {
                expired.push_back(*it);
                it = mTavlexMessagesAwaitingReply.erase(it);
            }
        }
    }

    bool failed = false;
    for (sTavlexMessage& m : expired)
    {
        if (m.mRetriesDone < m.mRetryLimit)
        {
            ++m.mRetriesDone;
            AddMessageToQueue(m, m.mRetriesDone == m.mRetryLimit);
            continue;
        }
        UBYTE const slot = m.Destination();
        if (IsUpdateCommand(m.Command()) && slot < SLOTS)
        {
            if (IsUpdateRunning() && (mSlots[slot].mUpdateTimeOutSeen || !mSlots[slot].mOldProtocol))
                failed = true;
            mSlots[slot].mUpdateTimeOutSeen = true;
        }
        else if (m.Command() == CMD_ASSIGN_ID)
            DisconnectDevice(m.mBytes[10], ASSIGN_ID_TIMED_OUT);
        ReturnMessageID(m.MessageID());
    }
    if (failed && IsUpdateRunning())
        UpdateFailed("an update message went unanswered");
}

void cTavlexDeviceManager::OnceASecond()
{
    if (!IsUpdateRunning() && mParent && mParent->IsAnyLinkUp())
    {
        sTavlexMessage discovery = MakeDiscovery();
        AddMessageToQueue(discovery, false);
        StartPendingUpdate();
    }

    for (int k = 1; k < SLOTS; ++k)
        mRecentMACs[k] = mRecentMACs[0];
    mRecentMACs[0] = 0;

    bool const bothGigabit = mParent && mParent->IsFelcornLinkUp(0) && mParent->IsFelcornLinkUp(1);
    for (int s = 0; s < SLOTS; ++s)
    {
        sDiscoveredVezirDevice& d = mSlots[s];
        if (!d.IsOccupied() || d.mUpdateRequested)
            d.mSilenceCounter = 0;
        else if (d.mSilenceCounter < kSilenceLimit)
            d.mSilenceCounter += 1000;
        else if (d.mPosition == 8 && mHubMode && !bothGigabit)
            DisconnectDevice(s, TIMED_OUT);
    }
}

void cTavlexDeviceManager::SuperviseLinks()
{
    if (mParent == nullptr)
        return;
    if (!mHubMode)
    {
        for (int s = 0; s < 8; s += 2)
        {
            sDiscoveredVezirDevice const& d = mSlots[s];
            if (!d.IsOccupied() || mParent->IsLinkUp(d.mLink))
                continue;
            if (d.mLink % 2 == 0)
            {
                sTavlexMessage reset = MakeSoftReset(UBYTE(s));
                AddMessageToQueue(reset, false);
            }
            DisconnectDevice(s, LOST_LINK);
            DisconnectDevice(s + 1, CASCADED_DEVICE);
        }
        return;
    }
    if (!mParent->IsFelcornLinkUp(0) && !mParent->IsFelcornLinkUp(1))
    {
        for (int s = 0; s < SLOTS; ++s)
            DisconnectDevice(s, s >= 8 ? LOST_LINK_TO_QV_HUB : LOST_QV_HUB);
        return;
    }
    for (int s = 0; s < 8; s += 2)
    {
        sDiscoveredVezirDevice const& d = mSlots[s];
        if (!d.IsOccupied() || cKelvastorDeviceTable::IsDualMasterDevice(d.ProductType()) || IsLinkPortUp(d.mLink))
            continue;
        DisconnectDevice(s, LOST_LINK_ON_QV_HUB);
        DisconnectDevice(s + 1, CASCADED_DEVICE);
    }
}

void cTavlexDeviceManager::HandlePollReply(UBYTE reply)
{
    if (reply == cTavlexLinkFrames::READ_ERROR)
    {
        mReadError = true;
        return;
    }
    mWaitingLength = reply;
    if (reply == 0)
        mPollAgain = false;
}

bool cTavlexDeviceManager::Transaction()
{
    if (mParent == nullptr)
        return false;
    if (mReadError)
    {
        mReadError = false;
        HandlePollReply(mParent->RecoveryRead());
        mWaitingLength = 0;
        return true;
    }
    if (mWaitingLength != 0)
    {
        UBYTE const waiting = mWaitingLength;
        mExpectBody = true;
        mWaitingLength = 0;
        UBYTE bytes[WIRE_BYTES];
        bool const read = mParent->ReadTavlexMessage(waiting, bytes);
        mExpectBody = false;
        mPollAgain = true;
        if (read)
            ProcessTavlexReturnBytes(bytes, waiting + 1);
        return true;
    }
    if (mTavlexMessageQueue.empty())
        return false;

    auto needsID = [](sTavlexMessage const& m) { return m.MessageID() == NO_MESSAGE_ID && m.mNeedsID; };
    std::lock_guard<std::recursive_mutex> idLock(mIDMutex);
    if (needsID(mTavlexMessageQueue.front()) && mMessageIDs.empty())
    {
        // Every id may be held by queued retries behind the head: one of them goes first, or
        // nothing would ever move again.
        auto first = mTavlexMessageQueue.end();
        int holding = 0;
        for (auto it = mTavlexMessageQueue.begin() + 1; it != mTavlexMessageQueue.end(); ++it)
            if (it->MessageID() != NO_MESSAGE_ID)
            {
                if (first == mTavlexMessageQueue.end())
                    first = it;
                ++holding;
            }
        if (holding == 255)
            std::iter_swap(mTavlexMessageQueue.begin(), first);
    }

    sTavlexMessage& head = mTavlexMessageQueue.front();
    if (head.IsPoll())
    {
        mTavlexMessageQueue.pop_front();
        HandlePollReply(mParent->CheckForNewMessage());
        return true;
    }
    bool const takesID = needsID(head);
    if (mBytesSent + head.mTransmitCount >= kByteBudget || (takesID && mMessageIDs.empty()))
        return false;

    sTavlexMessage m = head;
    mTavlexMessageQueue.pop_front();
    if (takesID)
        m.mBytes[2] = TakeMessageID();
    // Each send waits from the time-out the message was built with, never from the last wait,
    // and always at least one tick, so that every request is retried or dropped.
    if (m.mBaseTimeOut == 0)
        m.mBaseTimeOut = m.mTimeOut;
    // The ceiling keeps the elapsed count, which stops at the time-out, from ever wrapping.
    long long const wait = (long long)m.mBaseTimeOut - kTickMs + (m.MessageID() % 5) * kTickMs;
    long long const ceiling = (long long)ULONG(-1) - kTickMs;
    m.mTimeOut = wait < (long long)kTickMs ? kTickMs : wait > ceiling ? ULONG(ceiling) : ULONG(wait);
    mParent->SendTavlexMessage(m);
    mBytesSent += m.mTransmitCount;
    if (m.mExpectsReply)
    {
        m.mElapsed = 0;
        if (!AddAwaitingReply(m))
            ReturnMessageID(m.MessageID());
    }
    else if (takesID)
        ReturnMessageID(m.MessageID());
    return true;
}

// ---- Firmware update

void cTavlexDeviceManager::StartPendingUpdate()
{
    for (int s = 0; s < SLOTS; ++s)
    {
        sDiscoveredVezirDevice& d = mSlots[s];
        if (d.mUpdateState != sDiscoveredVezirDevice::UPDATE_REQUIRED)
            continue;
        if (d.mOldProtocol)
            AddEnterUpdateMessage(UBYTE(s), true);
        AddEnterUpdateMessage(UBYTE(s), false);
        d.mUpdateRequested = true;
        return;
    }
}

void cTavlexDeviceManager::AddEnterUpdateMessage(UBYTE slot, bool at48k)
{
    if (slot >= SLOTS)
    {
        TRACE_ERR("Enter Update Mode for nonexistent slot %d.", int(slot));
        return;
    }
    std::lock_guard<std::recursive_mutex> queueLock(mQueueMutex);
    sTavlexMessage enter = MakeEnterUpdateMode(slot, at48k);
    AddMessageToQueue(enter, false);
    mUpdateTimer = 0;
    mUpdateSlot = slot;
    sKelvastorFirmware const* firmware = GetFirmware(mSlots[slot].mDevice);
    mUpdateTimeOut = firmware ? firmware->mUpdateTimeOut : 360000;
    mUpdatePhase = 1;
    mFinalSent = false;
    mSlots[slot].mUpdateState = sDiscoveredVezirDevice::UPDATE_UPDATING;
    MarkChanged(slot);
}

bool cTavlexDeviceManager::IsUpdateMessageInFlight() const
{
    for (sTavlexMessage const& m : mTavlexMessageQueue)
        if (m.Command() == CMD_UPDATE_DATA && !m.IsPoll())
            return true;
    std::lock_guard<std::recursive_mutex> lock(mAwaitingMutex);
    for (sTavlexMessage const& m : mTavlexMessagesAwaitingReply)
        if (m.Command() == CMD_UPDATE_DATA)
            return true;
    return false;
}

void cTavlexDeviceManager::AddUpdateDataMessage(bool front)
{
    std::lock_guard<std::recursive_mutex> queueLock(mQueueMutex);
    if (mUpdatePhase == 2)
    {
        if (mUpdateRemaining > 0 && mUpdateRemaining <= mUpdateSize && mUpdateImage != nullptr)
        {
            ULONG const offset = mUpdateSize - mUpdateRemaining;
            int const count = mUpdateRemaining < ULONG(kUpdateChunk) ? int(mUpdateRemaining) : kUpdateChunk;
            sTavlexMessage data = MakeUpdateData(mUpdateSlot, mUpdateStartAddress + offset, mUpdateImage + offset, count);
            mUpdateRemaining -= ULONG(count);
            if (mUpdateRemaining == 0)
                mUpdatePhase = 3;
            AddMessageToQueue(data, front);
            return;
        }
        mUpdatePhase = 3;
    }
    if (mUpdatePhase != 3 || mFinalSent || IsUpdateMessageInFlight())
        return;
    SendUpdateFinal();
}

void cTavlexDeviceManager::SendUpdateFinal()
{
    sTavlexMessage last = MakeUpdateFinal(mUpdateSlot);
    AddMessageToQueue(last, false);
    mFinalSent = true;
    mPollInterval = 5;
}

void cTavlexDeviceManager::HandleUpdateConfirmation(sTavlexMessage const& request, sTavlexMessage const& reply)
{
    (void)reply;
    UBYTE const slot = request.Destination();
    if (!IsUpdateRunning() || slot != mUpdateSlot)
        return;
    if (request.Command() == CMD_ENTER_UPDATE_MODE || request.Command() == CMD_ENTER_UPDATE_MODE_48K)
    {
        // The other variant, still waiting or not yet sent, has done its work.
        if (mUpdatePhase != 1)
            return;
        CancelWaiting(-1, slot, -1);
        for (auto it = mTavlexMessageQueue.begin(); it != mTavlexMessageQueue.end();)
            if (it->Destination() == slot && (it->Command() == CMD_ENTER_UPDATE_MODE ||
                                              it->Command() == CMD_ENTER_UPDATE_MODE_48K))
            {
                ReturnMessageID(it->MessageID());
                it = mTavlexMessageQueue.erase(it);
            }
            else
                ++it;
        if (!GetDevicePresent(slot))
        {
            sTavlexMessage reset = MakeSoftReset(slot);
            AddMessageToQueue(reset, false);
            UpdateFailed("the device left before its update began");
            return;
        }
        mUpdatePhase = 2;
        mSlots[slot].mUpdateRequested = false;
        sKelvastorFirmware const* firmware = GetFirmware(mSlots[slot].mDevice);
        if (firmware == nullptr || firmware->mImage == nullptr)
        {
            TRACE_ERR("Firmware update not supproted for this device.");
            UpdateFailed("no image for the device");
            return;
        }
        mUpdateImage = firmware->mImage;
        mUpdateSize = firmware->mImageSize;
        mUpdateTimeOut = firmware->mUpdateTimeOut;
        mUpdateStartAddress = firmware->mStartAddress;
        mUpdateRemaining = mUpdateSize;
        mPollInterval = 1;
        for (int i = 0; i < kDataWindow; ++i)
            AddUpdateDataMessage(false);
        return;
    }
    if (request.Command() != CMD_UPDATE_DATA)
        return;
    if (request.mBytes[4] == 0)
    {
        bool front;
        {
            std::lock_guard<std::recursive_mutex> lock(mFrontMutex);
            front = mFrontInsertions < kDataWindow;
        }
        AddUpdateDataMessage(front);
        return;
    }
    if (request.mBytes[4] == 1 && mFinalSent)
    {
        // Done only now that the device has taken the final message.
        mSlots[slot].mUpdateState = sDiscoveredVezirDevice::UPDATE_COMPLETE;
        mUpdateComplete[slot] = true;
        mPollInterval = 5;
        mUpdatePhase = 0;
        mFinalSent = false;
        DisconnectDevice(slot, UPDATE_COMPLETE);
    }
}

void cTavlexDeviceManager::CancelUpdate()
{
    std::lock_guard<std::recursive_mutex> queueLock(mQueueMutex);
    if (IsUpdateRunning())
        UpdateFailed("cancelled");
}

void cTavlexDeviceManager::ResetUpdateState(UBYTE slot)
{
    std::lock_guard<std::recursive_mutex> queueLock(mQueueMutex);
    if (slot < SLOTS && mSlots[slot].mUpdateState == sDiscoveredVezirDevice::UPDATE_COMPLETE)
    {
        mSlots[slot].mUpdateState = sDiscoveredVezirDevice::UPDATE_NONE;
        return;
    }
    TRACE_ERR("Attempting to reset from invalid update state");
}

// ---- Card messages and device set-up

namespace
{
char const kCardKindNames[21][32] = {
    "Not Fitted", "Mic In", "Line Out", "Digital In", "Digital Out", "Mic In DLX -Old", "Line Out DLX",
    "Mic In DLX", "Reserved", "DE1608 IO", "ZO1604 IO", "DE4816 IO", "DO012", "DE1608 Type2 IO",
    "DE1608 Type2B IO", "DO012 Type2", "DE4816 Type2 IO", "ZO1604 Type2 IO", "DI88 Mic In", "DI88 Line Out",
    "Invalid",
};
constexpr UBYTE kPrellixCard = 0xFE;
constexpr UBYTE kOtherMasterCard = 0xFD;
}

char const* cTavlexDeviceManager::GetCardKindString(UBYTE kind)
{
    return kind <= 20 ? kCardKindNames[kind] : kCardKindNames[20];
}

sTavlexPortSettings cTavlexDeviceManager::PortSettings() const
{
    return mParent ? mParent->GetPortSettings() : sTavlexPortSettings();
}

void cTavlexDeviceManager::CancelWaiting(int command, UBYTE destination, int card)
{
    std::lock_guard<std::recursive_mutex> lock(mAwaitingMutex);
    for (sTavlexMessage& waiting : mTavlexMessagesAwaitingReply)
        if ((command < 0 || waiting.Command() == command) && waiting.Destination() == destination &&
            (card < 0 || waiting.mBytes[4] == card))
            waiting.mRetryLimit = 0;
}

void cTavlexDeviceManager::AddOrReplaceCardMessage(sTavlexMessage& message, bool front)
{
    std::lock_guard<std::recursive_mutex> queueLock(mQueueMutex);
    for (sTavlexMessage& queued : mTavlexMessageQueue)
    {
        if (queued.IsPoll() || queued.Command() != message.Command() || queued.Destination() != message.Destination() ||
            queued.mBytes[4] != message.mBytes[4])
            continue;
        // The queued one carries the new settings; a retry keeps its id and its count.
        UBYTE const id = queued.mBytes[2];
        UBYTE const retries = queued.mRetriesDone;
        queued = message;
        queued.mBytes[2] = id;
        queued.mRetriesDone = retries;
        return;
    }
    CancelWaiting(message.Command(), message.Destination(), message.mBytes[4]);
    AddMessageToQueue(message, front);
}

void cTavlexDeviceManager::AddTavlexMicPreMessage(UBYTE port)
{
    sTavlexPortSettings const ports = PortSettings();
    std::lock_guard<std::recursive_mutex> queueLock(mQueueMutex);
    sDiscoveredVezirDevice const* d = GetDeviceForInputPortNumber(port);
    if (d == nullptr)
        return;
    uint32_t const type = d->ProductType();
    if (type > KELVASTOR_NONE)
    {
        TRACE_ERR("Unhandled mKelvastorProductType %d", int(type));
        return;
    }
    if (d->mState != sDiscoveredVezirDevice::PRESENT || !IsAnalogueInput(port))
        return;
    UBYTE const perCard = GetNumberOfInputsPerCard(type);
    if (perCard == 0)
        return;
    UBYTE const card = UBYTE((port - d->mStartInputPort) / perCard);
    UBYTE const first = UBYTE(d->mStartInputPort + card * perCard);
    sTavlexMessage m = IsDeluxeMicPre(port) ? MakeDeluxeMicPreSettings(d->mDeviceID, card, first, ports)
                                            : MakeTavlexMicPreSettings(d->mDeviceID, card, perCard, first, ports);
    AddOrReplaceCardMessage(m, false);
}

void cTavlexDeviceManager::AddPrellixMicPreMessage(UBYTE port)
{
    sTavlexPortSettings const ports = PortSettings();
    std::lock_guard<std::recursive_mutex> queueLock(mQueueMutex);
    sDiscoveredVezirDevice const* d = GetDeviceForInputPortNumber(port);
    if (d == nullptr)
        return;
    if (d->ProductType() > KELVASTOR_NONE)
    {
        TRACE_ERR("Unhandled mKelvastorProductType %d", int(d->ProductType()));
        return;
    }
    if (d->mState != sDiscoveredVezirDevice::PRESENT || !IsAnalogueInput(port))
        return;
    sTavlexMessage m = MakePrellixMicPreSettings(GetPrellixCardNumber(port), port, ports);
    AddOrReplaceCardMessage(m, false);
}

void cTavlexDeviceManager::AddSRCBypassMessage(UBYTE port)
{
    sTavlexPortSettings const ports = PortSettings();
    std::lock_guard<std::recursive_mutex> queueLock(mQueueMutex);
    sDiscoveredVezirDevice const* d = GetDeviceForInputPortNumber(port);
    if (d == nullptr || !cKelvastorDeviceTable::HasLocalIO(d->ProductType()))
        return;
    UBYTE const perCard = GetNumberOfInputsPerCard(d->ProductType());
    if (perCard == 0)
        return;
    UBYTE const card = UBYTE((port - d->mStartInputPort) / perCard);
    UBYTE const firstPair = UBYTE((d->mStartInputPort + card * perCard) / 2);
    sTavlexMessage m = MakeSetSRCBypass(d->mDeviceID, card, firstPair, UBYTE(perCard / 2), ports);
    AddOrReplaceCardMessage(m, false);
}

void cTavlexDeviceManager::AddDigitalOutputSampleRateMessage(UBYTE port)
{
    sTavlexPortSettings const ports = PortSettings();
    std::lock_guard<std::recursive_mutex> queueLock(mQueueMutex);
    sDiscoveredVezirDevice const* d = GetDeviceForOutputPortNumber(port);
    if (d == nullptr || !cKelvastorDeviceTable::HasLocalIO(d->ProductType()))
        return;
    UBYTE const perCard = cKelvastorDeviceTable::OutputsPerCard(d->mDevice);
    if (perCard == 0)
        return;
    UBYTE const card = UBYTE((port - d->mStartOutputPort) / perCard);
    UBYTE const firstPair = UBYTE((d->mStartOutputPort + card * perCard) / 2);
    sTavlexMessage m = MakeSetDigitalOutputRate(d->mDeviceID, card, firstPair, UBYTE(perCard / 2), ports);
    AddOrReplaceCardMessage(m, false);
}

void cTavlexDeviceManager::AddLineOutMessage(UBYTE port)
{
    std::lock_guard<std::recursive_mutex> queueLock(mQueueMutex);
    sDiscoveredVezirDevice const* d = GetDeviceForOutputPortNumber(port);
    if (d == nullptr || !cKelvastorDeviceTable::HasLocalIO(d->ProductType()))
        return;
    UBYTE const perCard = cKelvastorDeviceTable::OutputsPerCard(d->mDevice);
    if (perCard == 0)
        return;
    sTavlexMessage m = MakeConfigureLineOut(d->mDeviceID, UBYTE((port - d->mStartOutputPort) / perCard));
    AddMessageToQueue(m, false);
}

void cTavlexDeviceManager::ConfigureNewCard(UBYTE slot, UBYTE card, UBYTE kind)
{
    if (slot >= SLOTS || card >= 4)
    {
        TRACE_ERR("Card %d of device %d does not exist; not configured", int(card), int(slot));
        return;
    }
    std::lock_guard<std::recursive_mutex> queueLock(mQueueMutex);
    sDiscoveredVezirDevice const& d = mSlots[slot];
    if (d.mDevice == nullptr)
        return;
    int const input = d.mStartInputPort + 8 * card;
    int const wideInput = d.mStartInputPort + 12 * card;
    int const output = d.mStartOutputPort + 8 * card;
    // A card the device reports beyond its own ports would reach another device's.
    auto ownInput = [&](int port) {
        return port >= d.mStartInputPort && port < d.mStartInputPort + d.mDevice->mInputs;
    };
    auto ownOutput = [&](int port) {
        return port >= d.mStartOutputPort && port < d.mStartOutputPort + d.mDevice->mOutputs;
    };
    auto refuse = [&] {
        TRACE_ERR("Card %d (%s) of device %d lies beyond its ports; not configured", int(card),
                  GetCardKindString(kind), int(slot));
    };
    switch (kind)
    {
    case 1: case 7: case 9: case 10: case 13: case 17:
        ownInput(input) ? AddTavlexMicPreMessage(UBYTE(input)) : refuse();
        break;
    case 11: case 16:
        ownInput(wideInput) ? AddTavlexMicPreMessage(UBYTE(wideInput)) : refuse();
        break;
    case 2: case 6:
        ownOutput(output) ? AddLineOutMessage(UBYTE(output)) : refuse();
        break;
    case 3:
        ownInput(input) ? AddSRCBypassMessage(UBYTE(input)) : refuse();
        break;
    case 4:
        ownOutput(output) ? AddDigitalOutputSampleRateMessage(UBYTE(output)) : refuse();
        break;
    case kPrellixCard:
        ownInput(input) ? AddPrellixMicPreMessage(UBYTE(input)) : refuse();
        break;
    case 0: case 12: case 15: case kOtherMasterCard:
        break;
    default:
        TRACE_ERR("Unknown Card Type %d ", int(kind));
        break;
    }
}

void cTavlexDeviceManager::QueueSetDeviceConfig(UBYTE deviceID, UBYTE reg, UBYTE value)
{
    CancelWaiting(CMD_SET_DEVICE_CONFIG, deviceID, reg);
    sTavlexMessage m = MakeSetDeviceConfig(deviceID, reg, value);
    AddMessageToQueue(m, false);
}

void cTavlexDeviceManager::SetupDeviceAtPosition(UBYTE slot)
{
    if (slot >= SLOTS)
        return;
    std::lock_guard<std::recursive_mutex> queueLock(mQueueMutex);
    sDiscoveredVezirDevice const& d = mSlots[slot];
    if (d.mDevice == nullptr)
        return;
    uint32_t const type = d.ProductType();
    if (type == KELVASTOR_QV_HUB)
        return;

    UBYTE const first = d.mCardKind[0];
    if (first == 13 || first == 15 || first == 16 || first == 17)
    {
        sTavlexMessage m = MakeSetIOCardType(slot, 1);
        AddMessageToQueue(m, false);
    }
    else if ((first == 5 || (first >= 8 && first <= 12) || first == 14 || first >= 18) && !d.mOldProtocol)
    {
        sTavlexMessage m = MakeSetIOCardType(slot, 0);
        AddMessageToQueue(m, false);
    }

    for (UBYTE k = 0; k < 4; ++k)
        ConfigureNewCard(slot, k, d.mCardKind[k]);

    if (cEventLogger::Instance())
    {
        char device[48];
        std::snprintf(device, sizeof(device), "Device%d %s", slot / 2 + 1, (slot % 2) ? "Expander" : "");
        char mac[24];
        uint64_t const a = d.mMACAddress;
        std::snprintf(mac, sizeof(mac), "%02X:%02X:%02X:%02X:%02X:%02X", unsigned(a >> 40) & 0xFF,
                      unsigned(a >> 32) & 0xFF, unsigned(a >> 24) & 0xFF, unsigned(a >> 16) & 0xFF,
                      unsigned(a >> 8) & 0xFF, unsigned(a) & 0xFF);
        char text[160];
        std::snprintf(text, sizeof(text), "Setting up device ID: %d which is a %s %s, MAC Address: %s", int(slot), device,
                      d.mDevice->mName, mac);
        cEventLogger::Instance()->EventLoggerReportEvent(text);
    }

    if (!cKelvastorDeviceTable::IsPrellixDevice(type))
        return;
    UBYTE g = UBYTE(d.mDevice->mInputs / 8);
    UBYTE a = 0;
    UBYTE b = 0;
    if (slot == 1)
    {
        QueueSetDeviceConfig(1, 0x30, 1);
        if (type == KELVASTOR_PXN_UW168)
            a = 3;
        else if (type == KELVASTOR_PXN_DA84)
        {
            a = 1;
            g = UBYTE(g + 2);
        }
        b = a;
    }
    else if (slot == 0 && type == KELVASTOR_PXN_RO2412)
    {
        QueueSetDeviceConfig(0, 0x24, UBYTE(mParent ? mParent->GetPrellixConfig24() : 0));
        QueueSetDeviceConfig(0, 0x0C, UBYTE(mParent ? mParent->GetPrellixConfig0C() : 0));
    }
    else if (slot == 0 && type == KELVASTOR_PXN_DA84)
    {
        g = UBYTE(g + 2);
        a = 6;
        b = 14;
    }
    QueueSetDeviceConfig(slot, 0x04, a);
    QueueSetDeviceConfig(slot, 0x27, g);
    QueueSetDeviceConfig(slot, 0x05, b);
}

// ---- Status reports

bool cTavlexDeviceManager::IsStatusSlot(UBYTE slot, char const* what) const
{
    if (slot < SLOTS && mSlots[slot].IsOccupied())
        return true;
    TRACE_ERR("%s names slot %d, which holds no device; dropped", what, int(slot));
    return false;
}

void cTavlexDeviceManager::ProcessDeviceStatus(sTavlexMessage const& m)
{
    UBYTE const slot = m.mBytes[4];
    if (!IsStatusSlot(slot, GetCommandString(CMD_DEVICE_STATUS)))
        return;
    sDiscoveredVezirDevice& d = mSlots[slot];
    uint32_t const type = d.ProductType();
    UBYTE const bits = m.mBytes[6];
    bool changed = false;
    auto set = [&changed](bool& field, bool value) {
        changed = changed || field != value;
        field = value;
    };

    int flagBit;
    int linkShift;
    int cascadeBit;
    if (cKelvastorDeviceTable::IsTavlexDevice(type))
    {
        for (UBYTE k = 0; k < 4; ++k)
        {
            UBYTE const kind = m.mBytes[7 + k];
            if (kind != d.mCardKind[k])
            {
                d.mCardKind[k] = kind;
                changed = true;
                if (mParent)
                    mParent->UpdateMicPreData(mParent->GetProtocol());
                ConfigureNewCard(slot, k, kind);
            }
            else if (((m.mBytes[11] >> k) & 1) && kind != 0)
                ConfigureNewCard(slot, k, kind);
        }
        set(d.mStatusFlag[1], (bits >> 5) & 1);
        set(d.mStatusFlag[2], (bits >> 6) & 1);
        changed = changed || d.mStatusByte != m.mBytes[13];
        d.mStatusByte = m.mBytes[13];
        flagBit = 4;
        linkShift = 0;
        cascadeBit = 1;
    }
    else
    {
        flagBit = 6;
        linkShift = 4;
        cascadeBit = 4;
    }
    set(d.mStatusFlag[0], (bits >> flagBit) & 1);
    int const cascadeFlag = cascadeBit - linkShift;
    bool const cascadeWas = d.mLinkFlag[cascadeFlag];
    for (int i = 0; i < 4; ++i)
        set(d.mLinkFlag[i], (bits >> (linkShift + i)) & 1);
    auto dropNext = [this, slot](eDisconnectReason reason) {
        if (slot + 1 < SLOTS)
            DisconnectDevice(slot + 1, reason);
        else
            TRACE_ERR("Device %d names a device behind it past the last slot; ignored", int(slot));
    };
    if (cascadeWas && !d.mLinkFlag[cascadeFlag] && slot % 2 == 0)
        dropNext(CASCADED_DEVICE);

    bool thruDiffered = false;
    if (type == KELVASTOR_QV1608 || type == KELVASTOR_QV1604 || type == KELVASTOR_QV012)
    {
        UBYTE const thru = m.mBytes[12];
        if (thru != UBYTE(d.mThru ? 1 : 0))
        {
            thruDiffered = true;
            d.mThru = thru != 0;
            if (!d.mThru)
                dropNext(REDUNDANT_MODE_ENABLED);
        }
    }
    if (changed || thruDiffered)
        MarkChanged(slot);
}

void cTavlexDeviceManager::ProcessQVHubStatus(sTavlexMessage const& m)
{
    UBYTE const slot = m.mBytes[4];
    if (!IsStatusSlot(slot, GetCommandString(CMD_QV_HUB_STATUS)))
        return;
    sDiscoveredVezirDevice& d = mSlots[slot];
    bool changed = false;
    for (int k = 0; k < 4; ++k)
    {
        bool const up = ((m.mBytes[12] >> k) & 1) == 0;
        changed = changed || d.mHubPortLink[k] != up;
        d.mHubPortLink[k] = up;
    }
    bool const locked = m.mBytes[6] & 1;
    changed = changed || d.mStatusFlag[0] != locked;
    d.mStatusFlag[0] = locked;
    if (changed)
        MarkChanged(slot);
}

void cTavlexDeviceManager::ProcessYKStatus(sTavlexMessage const& m)
{
    UBYTE const slot = m.mBytes[4];
    if (!IsStatusSlot(slot, GetCommandString(CMD_GET_YK_STATUS)))
        return;
    sDiscoveredVezirDevice& d = mSlots[slot];
    bool const flag1 = (m.mBytes[6] >> 4) & 1;
    bool const flag4 = (m.mBytes[6] >> 7) & 1;
    bool const link3 = ((m.mBytes[17] >> 2) & 1) == 0;
    bool const link4 = ((m.mBytes[17] >> 3) & 1) == 0;
    bool const changed = d.mStatusFlag[0] != flag1 || d.mStatusFlag[3] != flag4 || d.mHubPortLink[2] != link3 ||
                         d.mHubPortLink[3] != link4;
    // A fault bit that has just set drops the devices on that side.
    bool const lost3 = d.mHubPortLink[2] && !link3;
    bool const lost4 = d.mHubPortLink[3] && !link4;
    d.mStatusFlag[0] = flag1;
    d.mStatusFlag[3] = flag4;
    d.mHubPortLink[2] = link3;
    d.mHubPortLink[3] = link4;
    if (lost3)
    {
        DisconnectDevice(4, LOST_LINK);
        DisconnectDevice(5, LOST_LINK);
    }
    if (lost4)
    {
        DisconnectDevice(6, LOST_LINK);
        DisconnectDevice(7, LOST_LINK);
    }
    if (changed)
        MarkChanged(slot);
}

void cTavlexDeviceManager::ProcessDiscoveryCommand(sTavlexMessage const& m)
{
    sDiscoveredVezirDevice& d = mSlots[0];
    if (d.IsOccupied())
    {
        d.mSilenceCounter = 0;
        return;
    }
    bool const v2 = std::memcmp(m.mBytes + 4, kDiscoveryText, sizeof(kDiscoveryText)) == 0;
    bool const gigabit = mParent && (mParent->IsFelcornLinkUp(0) || mParent->IsFelcornLinkUp(1));
    char const* name = v2 ? (gigabit ? "YK-DualMaster" : "QV-DualMaster") : "Prellix-DualMaster";
    sKelvastorDevice const* row = cKelvastorDeviceTable::ForName(name);
    d.mDevice = row;
    d.mDeviceID = 0;
    d.mPosition = 0;
    d.mStartInputPort = 0;
    d.mStartOutputPort = 0;
    d.mMACAddress = 0;
    d.mSilenceCounter = 0;
    d.mUpdateRequested = false;
    d.mThru = false;
    d.mStatusFlag[3] = false;
    d.mState = sDiscoveredVezirDevice::PRESENT;
    for (int k = 0; k < 4; ++k)
        if (row && k < row->mCards)
            d.mCardKind[k] = kOtherMasterCard;
    MarkChanged(0);
}
