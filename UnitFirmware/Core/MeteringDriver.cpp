/*
 * Polls the FPGA processors over SPI once a tick and unpacks their replies into mMeterTable, which
 * the bounds-checked getters read. Inputs, mixes and monitors take turns: toggle the bank, send
 * the whole batch of requests, then read the whole batch of replies. A reply is matched to its
 * request by position alone, so the request loop and the read loop of a group must keep the same
 * order and count.
 */
#include "UnitFirmware/Core/MeteringDriver.h"

#include "UnitFirmware/Core/Metering/MeteringSources.h"
#include "UnitFirmware/Core/Processing/AECController.h"


#include <cstdio>
#include <cstring>

cMeteringDriverBase::cMeteringDriverBase(const char* name, UBYTE inputs, UBYTE mixes)
    : mInputCount(inputs), mMixCount(mixes)
{
    std::snprintf(mName, sizeof(mName), "%s", name ? name : "");
    // The sources object receives this driver while only the base part is being built, so it must
    // not call TickEvent from its constructor. mName is filled first because it is passed along;
    // names over 63 characters are cut.
    mMeteringSources = new cMeteringSources(mName, this, inputs, mixes);
}

cMeteringDriverBase::~cMeteringDriverBase()
{
    delete mMeteringSources;
    mMeteringSources = nullptr;
}

void* cMeteringDriverBase::GetMeterAECDataPointer() const
{
    if (mAECController)
        return mAECController->GetMeterDataPointer();
    return nullptr;
}

ULONG cMeteringDriverBase::GetInputMeter(ULONG block, ULONG channel) const
{
    if (block >= INPUT_BLOCKS || channel >= CHANNELS_PER_BLOCK)
        return 0;
    // Block 2, channel 5 is word 2 * 64 + 5 = 133. Both indexes are checked, since channel 64
    // would otherwise read the next block's first meter.
    return mMeterTable[INPUT_OFFSET + block * CHANNELS_PER_BLOCK + channel];
}

ULONG cMeteringDriverBase::GetMixMeter(ULONG block, ULONG channel) const
{
    if (block >= MIX_BLOCKS || channel >= CHANNELS_PER_BLOCK)
        return 0;
    // The mix meters follow the 11 * 64 = 704 input words, so block 1, channel 3 is word 704 + 64
    // + 3 = 771.
    return mMeterTable[MIX_OFFSET + block * CHANNELS_PER_BLOCK + channel];
}

// The position in this list is the block index in the table: the reply for 0xE100 lands in block
// 0. Reordering the addresses moves meters to other blocks.
const UWORD cMeteringDriver::INPUT_ADDRESSES[INPUT_BLOCKS] = {0xE100, 0xE280, 0xE500, 0xE000, 0xE080, 0xE180,
                                                               0xE300, 0xE200, 0xE480, 0xE380, 0xE400};
const UWORD cMeteringDriver::MIX_ADDRESSES[MIX_BLOCKS] = {0xE000, 0xE080, 0xE180, 0xE200, 0xE380,
                                                           0xE400, 0xE500, 0xE280, 0xE300, 0xE480};

cMeteringDriver::cMeteringDriver(const char* name, cSPIMasterBase* spi, UBYTE inputs, UBYTE mixes)
    : cMeteringDriverBase(name, inputs, mixes), mSPI(spi)
{
    mConfig.mModeFlag1 = false;
    mConfig.mModeFlag2 = false;
    mConfig.mClockKHz = 48000;
    mConfig.mDeferredRead = true;
    mConfig.mChipSelect = SPI_CS_MIX_FPGA_COMMAND;
}

void cMeteringDriver::TickEvent()
{
    ToggleProcessingBank(TOGGLE_INPUT);
    GetInputProcessingMeters();
    ReadInputMeters();
    ToggleProcessingBank(TOGGLE_MIX);
    GetMixProcessingMeters();
    ReadMixMeters();
    ToggleProcessingBank(TOGGLE_MONITOR);
    GetMonitorProcessingMeters();
    ReadMonitorMeters();
}

void cMeteringDriver::ToggleProcessingBank(UBYTE command)
{
    if (mSPI == nullptr)
        return;
    // Same layout as in Request: command, zero, then the address with its high byte first, here
    // 0xE300.
    UBYTE frame[8] = {command, 0x00, 0xE3, 0x00, 0, 0, 0, 0};
    // mConfig is shared by the toggles, requests and reads, so each of them sets the direction
    // itself before its transfer.
    mConfig.mWriteOnly = true;
    mSPI->SPITransaction(mConfig, frame, sizeof(frame));
}

void cMeteringDriver::Request(UBYTE command, UWORD address, ULONG length)
{
    if (mSPI == nullptr)
        return;
    // Sized for the longest request. A monitor request sends the first 54 bytes of it, and the cap
    // below keeps a larger length from running past the array.
    UBYTE frame[BLOCK_REQUEST_LENGTH] = {};
    if (length > sizeof(frame))
        length = sizeof(frame);
    frame[0] = command;
    frame[1] = 0x00;
    frame[2] = UBYTE(address >> 8);
    frame[3] = UBYTE(address & 0xFF);
    mConfig.mWriteOnly = false;
    mSPI->SPITransaction(mConfig, frame, length);
}

void cMeteringDriver::Read(UBYTE* reply, ULONG length)
{
    // The buffer holds the whole request length even though the reply is four bytes
    // shorter, and starts zeroed so that a reply that never comes reads as silence.
    std::memset(reply, 0, length);
    if (mSPI == nullptr)
        return;
    mConfig.mWriteOnly = false;
    mSPI->SPIDeferredRead(mConfig, reply, length);
}

void cMeteringDriver::GetInputProcessingMeters()
{
    for (UWORD address : INPUT_ADDRESSES)
        Request(0x68, address, BLOCK_REQUEST_LENGTH);
}

void cMeteringDriver::ReadInputMeters()
{
    UBYTE reply[BLOCK_REQUEST_LENGTH];
    for (ULONG b = 0; b < INPUT_BLOCKS; ++b) {
        Read(reply, sizeof(reply));
        // A block fills 64 consecutive words, so the eleven replies cover words 0 to 703 and stop
        // right before MIX_OFFSET.
        ExtractFDSPMeterData(reply, &mMeterTable[INPUT_OFFSET + b * CHANNELS_PER_BLOCK], BLOCK_RECORDS);
    }
}

void cMeteringDriver::GetMixProcessingMeters()
{
    for (UWORD address : MIX_ADDRESSES)
        Request(0x88, address, BLOCK_REQUEST_LENGTH);
}

void cMeteringDriver::ReadMixMeters()
{
    UBYTE reply[BLOCK_REQUEST_LENGTH];
    for (ULONG b = 0; b < MIX_BLOCKS; ++b) {
        Read(reply, sizeof(reply));
        ExtractFDSPMeterData(reply, &mMeterTable[MIX_OFFSET + b * CHANNELS_PER_BLOCK], BLOCK_RECORDS);
    }
}

void cMeteringDriver::GetMonitorProcessingMeters()
{
    // Addresses step by 0x20, from 0xE000 for k = 0 to 0xE200 for k = 16.
    for (UWORD k = 0; k < MONITOR_REQUESTS; ++k)
        Request(0xC8, UWORD(0xE000 + 0x20 * k), MONITOR_REQUEST_LENGTH);
}

void cMeteringDriver::ReadMonitorMeters()
{
    UBYTE reply[MONITOR_REQUEST_LENGTH];
    for (UWORD k = 0; k < MONITOR_REQUESTS; ++k) {
        Read(reply, sizeof(reply));
        // Replies 0 to 15 carry analyser bands; the seventeenth carries the eight monitor meters.
        if (k < 16)
            ExtractRTABandMeterData(reply, UBYTE(k));
        else
            ExtractFDSPMeterData(reply, &mMeterTable[MONITOR_OFFSET], MONITOR_RECORDS);
    }
}

void cMeteringDriver::ExtractFDSPMeterData(const UBYTE* reply, ULONG* out, UBYTE count)
{
    for (UBYTE i = 0; i < count; ++i) {
        // Record 1 starts at byte 2 + 6 = 8 and its level is bytes 11 to 13, high byte first. The
        // last of 64 records ends before byte 386, inside the 390-byte reply; the last of 8 ends
        // before byte 50, inside the 54-byte one.
        const UBYTE* record = reply + 2 + 6 * ULONG(i);
        out[i] = (ULONG(record[3]) << 16) | (ULONG(record[4]) << 8) | ULONG(record[5]);
    }
}

void cMeteringDriver::ExtractRTABandMeterData(const UBYTE* reply, UBYTE band)
{
    if (band >= 16)
        return;
    ULONG values[4];
    ExtractFDSPMeterData(reply, values, 4);
    mMeterTable[RTA_A_OFFSET + band] = values[0];
    mMeterTable[RTA_B_OFFSET + band] = values[2];
    // Each analyser has 31 bands, so band 15 has no upper partner. Writing it would put analyser
    // A's value at RTA_A_OFFSET + 31, which is analyser B's band 0, and analyser B's value past
    // the end of the table.
    if (band < 15) {
        mMeterTable[RTA_A_OFFSET + 16 + band] = values[1];
        mMeterTable[RTA_B_OFFSET + 16 + band] = values[3];
    }
}

cZynqMeteringDriver::cZynqMeteringDriver(const char* name, UBYTE inputs, UBYTE mixes, cZynqFDSPDriver* fdsp)
    : cMeteringDriverBase(name, inputs, mixes), mFDSP(fdsp)
{
}
