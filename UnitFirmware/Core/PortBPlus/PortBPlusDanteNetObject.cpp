/*
 * Keeps gain, pad and phantom power per channel as parameters and mirrors them both ways with the
 * Dante module. Setting one marks its channel as changed, and the driver fetches marked channels
 * one by one with TakeLowestChangedChannel(). In the other direction ActionTick() empties the
 * driver's frame queue and hands each known report to its handler. mMutex guards the mic-pre
 * table, since the driver's tick reads it too. The network bridge setting is kept in the storage
 * cells and goes to the Ethernet switch instead of the module.
 */
#include "UnitFirmware/Core/PortBPlus/PortBPlusDanteNetObject.h"

#include "UnitFirmware/Core/BoardSetup.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusDante.h"
#include "UnitFirmware/Core/PortBPlus/PortBSocketType.h"

#include "TWNet/Core/SystemBuilder.h"
#include "TWNet/Core/Trace.h"
#include "TWNet/Core/ValueConversions.h"

#include <cstdio>

namespace {
// Data bytes each report needs.
constexpr int MIC_PRE_REPORT_BYTES = 4;
// One bit per channel, so 16 bytes cover 128 channels.
constexpr int CHANNEL_STATUS_BYTES = 16;
constexpr int VERSION_BYTES = 2;
} // namespace

cPortBPlusDanteNetObject::cPortBPlusDanteNetObject(char const* name, cPortBPlusDante* driver,
                                                   cPortBSocketType* socketType, char const* inputNameFormat,
                                                   cNonVolatileStorageManager& storage,
                                                   cEthernetSwitchSetup* ethernetSwitch, UWORD channels)
    : cProcessingObject(name, NUMBER_OF_PARAMETERS, true),
      mDriver(driver),
      mSocketType(socketType),
      mEthernetSwitch(ethernetSwitch),
      mChannels(channels > MAX_CHANNELS ? MAX_CHANNELS : channels),
      mCells(&storage, SENTINEL_BEGINNING, SENTINEL_END, GetName()),
      mBridge(mCells.Take(1)),
      mVersionText("Version Unknown")
{
    for (UWORD c = 0; c < MAX_CHANNELS; ++c)
        mGain[c] = DEFAULT_GAIN_WORD;
    // If Close() returns false, the bridge setting starts at 0 and the cells are sealed with it
    // before ApplyBridge() runs.
    if (!mCells.Close()) {
        *mBridge = 0;
        mCells.Seal();
    }
    ApplyBridge();
    CreateAssignments(inputNameFormat, mChannels);
}

cPortBPlusDanteNetObject::~cPortBPlusDanteNetObject() { Unregister(); }

void cPortBPlusDanteNetObject::ApplyBridge()
{
    if (mEthernetSwitch)
        mEthernetSwitch->SetPortEnabledState(GetInternalNetworkBridge());
}

// Links the first count channels to the input objects, three links each, so 64 channels give 192.
// Input names count from 1 and table entries from 0: with n = 1 the driver's format gives "Port B
// Analogue Input, Number 01", tied to GAIN_BASE + 0. The format must hold exactly one int
// conversion.
void cPortBPlusDanteNetObject::CreateAssignments(char const* format, UWORD count)
{
    if (gSystemBuilder == nullptr || format == nullptr)
        return;
    if (count > MAX_CHANNELS)
        count = MAX_CHANNELS;
    for (UWORD n = 1; n <= count; ++n) {
        char input[128];
        std::snprintf(input, sizeof(input), format, int(n));
        struct {
            UWORD mine;
            UWORD theirs;
        } const links[] = {{UWORD(PARAMETER_BASE + GAIN_BASE - 1 + n), INPUT_GAIN_METHOD},
                           {UWORD(PARAMETER_BASE + PAD_BASE - 1 + n), INPUT_PAD_METHOD},
                           {UWORD(PARAMETER_BASE + PHANTOM_POWER_BASE - 1 + n), INPUT_PHANTOM_POWER_METHOD}};
        for (auto const& l : links)
            gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand(GetName(), l.mine, input, l.theirs, true),
                                                 true);
    }
}

// With channels 3 and 7 marked, three calls give 3, 7 and -1. Only the call that finds nothing
// clears mTableChanged, so the flag outlasts the last mark by one call. The scan starts at 0 each
// time, so low channels go first.
int cPortBPlusDanteNetObject::TakeLowestChangedChannel()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    for (UWORD c = 0; c < MAX_CHANNELS; ++c) {
        if (mChanged[c]) {
            mChanged[c] = false;
            return c;
        }
    }
    mTableChanged = false;
    return -1;
}

bool cPortBPlusDanteNetObject::ParameterMessage(UWORD parameter, cTWNetMessage const& message)
{
    if (parameter == VERSION_TEXT || parameter >= NUMBER_OF_PARAMETERS)
        return false;
    // The range tests here depend on the blocks lying in the order gain, pad, phantom power. Gain
    // is the only two-byte value, which is why the length check is told of it.
    bool const gain = parameter < PAD_BASE;
    if (IsShortValue(parameter, message, gain))
        return true;
    if (parameter == INTERNAL_NETWORK_BRIDGE) {
        *mBridge = BoolToUBYTE(UBYTEToBool(message.GetDataBufferUBYTE(0)));
        ApplyBridge();
        return true;
    }
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    UWORD channel;
    if (gain) {
        channel = UWORD(parameter - GAIN_BASE);
        mGain[channel] = message.GetDataBufferUWORD(0);
    } else if (parameter < PHANTOM_POWER_BASE) {
        channel = UWORD(parameter - PAD_BASE);
        mPad[channel] = UBYTEToBool(message.GetDataBufferUBYTE(0));
    } else {
        channel = UWORD(parameter - PHANTOM_POWER_BASE);
        mPhantomPower[channel] = UBYTEToBool(message.GetDataBufferUBYTE(0));
    }
    // The channel is marked even when the value is unchanged, so repeating a setting sends it to
    // the module again.
    mChanged[channel] = true;
    mTableChanged = true;
    return true;
}

bool cPortBPlusDanteNetObject::ParameterValue(UWORD parameter, cRecordWriter& value) const
{
    if (parameter >= NUMBER_OF_PARAMETERS)
        return false;
    if (parameter == VERSION_TEXT) {
        for (char ch : mVersionText)
            value.Byte(UBYTE(ch));
        // The closing zero byte gives a read the same form as the message VersionRecieved() sends.
        value.Byte(0);
        return true;
    }
    if (parameter == INTERNAL_NETWORK_BRIDGE) {
        value.Byte(*mBridge);
        return true;
    }
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (parameter < PAD_BASE)
        value.Word(mGain[parameter - GAIN_BASE]);
    else if (parameter < PHANTOM_POWER_BASE)
        value.Byte(BoolToUBYTE(mPad[parameter - PAD_BASE]));
    else
        value.Byte(BoolToUBYTE(mPhantomPower[parameter - PHANTOM_POWER_BASE]));
    return true;
}

void cPortBPlusDanteNetObject::OtherMessage(cTWNetMessage& message)
{
    // The object keeps no status record: a scene's set-status messages have nothing for it.
    if (message.mMethod == M_ALL_SET_CURRENT_STORE || message.mMethod == M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED)
        return;
    cProcessingObject::OtherMessage(message);
}

void cPortBPlusDanteNetObject::ActionTick()
{
    if (mDriver == nullptr)
        return;
    sDanteSPIMessage frame;
    // TakeFrame() copies a frame out and releases the queue lock, so a handler takes mMutex
    // without holding it.
    while (mDriver->TakeFrame(frame)) {
        switch (frame.mCommand) {
        case cPortBPlusDante::SET_MIC_PRE: TRACE_ERR("Set Micpre Rx'd!"); break;
        case cPortBPlusDante::MIC_PRE_REPORT: MixPreRxed(frame); break;
        case cPortBPlusDante::CHANNEL_STATUS: ChannelStatusRxed(frame); break;
        case cPortBPlusDante::VERSION: VersionRecieved(frame); break;
        default: TRACE_ERR("Unknown DanteSPIMessage.mCommand = %d", frame.mCommand); break;
        }
    }
}

// Stores and announces just the values that differ, so a repeated report causes no messages.
// mChanged is left alone, so a report does not itself make the driver send the channel back. Flags
// of 0x02 mean phantom power on and pad off; 0x03 means both on.
void cPortBPlusDanteNetObject::MixPreRxed(sDanteSPIMessage const& frame)
{
    if (!frame.HasData(MIC_PRE_REPORT_BYTES)) {
        TRACE_ERR("Dante mic-pre report of length %d; ignored", frame.mLength);
        return;
    }
    UBYTE const channel = frame.mData[0];
    if (channel >= MAX_CHANNELS)
        return;
    UWORD const gain = UWORD((frame.mData[1] << 8) | frame.mData[2]);
    bool const phantomPower = (frame.mData[3] & cPortBPlusDante::DANTE_PHANTOM_POWER_MASK) != 0;
    bool const pad = (frame.mData[3] & cPortBPlusDante::DANTE_PAD_MASK) != 0;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (gain != mGain[channel]) {
        mGain[channel] = gain;
        InformWord(UWORD(GAIN_BASE + channel), gain);
    }
    if (phantomPower != mPhantomPower[channel]) {
        mPhantomPower[channel] = phantomPower;
        InformByte(UWORD(PHANTOM_POWER_BASE + channel), BoolToUBYTE(phantomPower));
    }
    if (pad != mPad[channel]) {
        mPad[channel] = pad;
        InformByte(UWORD(PAD_BASE + channel), BoolToUBYTE(pad));
    }
}

void cPortBPlusDanteNetObject::ChannelStatusRxed(sDanteSPIMessage const& frame)
{
    if (!frame.HasData(CHANNEL_STATUS_BYTES)) {
        TRACE_ERR("Dante channel status of length %d; ignored", frame.mLength);
        return;
    }
    for (UWORD c = 0; c < MAX_CHANNELS; ++c) {
        // Channel 10 is bit 2 of data byte 1, counting from the lowest bit.
        bool const present = ((frame.mData[c / 8] >> (c % 8)) & 1) != 0;
        if (present == mPresent[c])
            continue;
        if (mSocketType)
            mSocketType->SetInputSocketType(c, present ? INPUT_SOCKET_TYPE_MIC_PRE : INPUT_SOCKET_TYPE_NONE);
        mPresent[c] = present;
    }
}

void cPortBPlusDanteNetObject::VersionRecieved(sDanteSPIMessage const& frame)
{
    if (!frame.HasData(VERSION_BYTES)) {
        TRACE_ERR("Dante version report of length %d; ignored", frame.mLength);
        return;
    }
    char text[32];
    // Data bytes 4 and 2 give "UF V4.2"; the longest text, "UF V255.255", fits the buffer with
    // room to spare.
    std::snprintf(text, sizeof(text), "UF V%d.%d", frame.mData[0], frame.mData[1]);
    mVersionText = text;
    QByteArray value(text);
    // QByteArray(text) stops at the terminator, so the zero byte is added by hand.
    value.append('\0');
    Inform(VERSION_TEXT, value);
}
