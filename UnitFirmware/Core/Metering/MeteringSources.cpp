/*
 * Converts the metering driver's raw levels to 1/256 dB on each action tick and sends them to the
 * linked objects in blocks. One message object is refilled for each block in turn, so a block must
 * be sent before the next is laid out. The enable message merely sets a flag that the tick tests;
 * a direct call of GetMeters sends regardless of it.
 */
#include "UnitFirmware/Core/Metering/MeteringSources.h"

#include "UnitFirmware/Core/MeteringDriver.h"
#include "UnitFirmware/Core/ProcessorConstantTables.h"

#include "TWNet/Core/Trace.h"

// Both counts are held to CHANNELS_PER_BLOCK, since they later serve as loop bounds for the
// driver's meters and as factors in the block lengths.
cMeteringSources::cMeteringSources(const char* name, cMeteringDriverBase* driver, UBYTE inputs, UBYTE mixes)
    : cNetObject(name, NUMBER_OF_PARAMETERS, true), mDriver(driver),
      mInputs(inputs > cMeteringDriverBase::CHANNELS_PER_BLOCK ? UBYTE(cMeteringDriverBase::CHANNELS_PER_BLOCK)
                                                               : inputs),
      mMixes(mixes > cMeteringDriverBase::CHANNELS_PER_BLOCK ? UBYTE(cMeteringDriverBase::CHANNELS_PER_BLOCK) : mixes)
{
}

cMeteringSources::~cMeteringSources() { Unregister(); }

// Both conversions share one table of levels, indexed by the top 14 bits of the range: 0x100000 >>
// 7 and, in the 23-bit form, 0x400000 >> 9 both give entry 8192. The range test keeps the index
// below 16384; raw values from full scale up give 0 dB.
SWORD cMeteringSources::Convert21Bit(ULONG raw) { return raw < 0x200000u ? gMeterTodBLookup[int(raw >> 7)] : 0; }

SWORD cMeteringSources::Convert23Bit(ULONG raw) { return raw < 0x800000u ? gMeterTodBLookup[int(raw >> 9)] : 0; }

void cMeteringSources::EntrypointMessage(cTWNetMessage& message)
{
    if (message.mMethod == M_ENABLE) {
        if (!message.HasBytes(0, 1)) {
            TRACE_ERR("%s - enable without data; ignored", GetName());
            return;
        }
        mEnabled = message.GetDataBufferUBYTE(0) != 0;
        return;
    }
    cNetObject::EntrypointMessage(message);
}

void cMeteringSources::ActionTick()
{
    if (mEnabled)
        GetMeters();
}

void cMeteringSources::Send(UWORD method, int length)
{
    // The addressing fields are set anew for each block because mBlock is reused.
    mBlock.SetLength(UWORD(length));
    mBlock.mConnectionId = INVALID_CONNECTION_ID;
    mBlock.mDestination = INVALID_HANDLE;
    mBlock.mSource = GetHandle();
    mBlock.mMethod = method;
    InformOtherObjects(mBlock);
}

void cMeteringSources::GetMeters()
{
    if (!mDriver)
        return;
    cMeteringDriverBase const& d = *mDriver;

    // Five words per input, grouped by input: set 3 of input 2 lands at 10 * 2 + 2 * 3 = 26.
    mBlock.SetLength(UWORD(10 * mInputs));
    for (ULONG i = 0; i < mInputs; ++i)
        for (ULONG set = 0; set < 5; ++set)
            mBlock.SetDataBufferSWORD(Convert21Bit(d.GetInputMeter(set, i)), int(10 * i + 2 * set));
    Send(M_INPUT_METERS_1, 10 * mInputs);

    mBlock.SetLength(UWORD(8 * mInputs));
    for (ULONG i = 0; i < mInputs; ++i) {
        // Sets 5 and 6 are on the 21-bit scale, 7 and 8 on the 23-bit one. Swapping the
        // conversions would misplace the level by a factor of four in raw terms.
        mBlock.SetDataBufferSWORD(Convert21Bit(d.GetInputMeter(5, i)), int(8 * i));
        mBlock.SetDataBufferSWORD(Convert21Bit(d.GetInputMeter(6, i)), int(8 * i + 2));
        mBlock.SetDataBufferSWORD(Convert23Bit(d.GetInputMeter(7, i)), int(8 * i + 4));
        mBlock.SetDataBufferSWORD(Convert23Bit(d.GetInputMeter(8, i)), int(8 * i + 6));
    }
    Send(M_INPUT_METERS_2, 8 * mInputs);

    mBlock.SetLength(UWORD(20 * mMixes));
    for (ULONG m = 0; m < mMixes; ++m)
        for (ULONG set = 0; set < 10; ++set) {
            ULONG const raw = d.GetMixMeter(set, m);
            mBlock.SetDataBufferSWORD(set < 8 ? Convert21Bit(raw) : Convert23Bit(raw), int(20 * m + 2 * set));
        }
    Send(M_MIX_METERS, 20 * mMixes);

    // Eight monitor words fill bytes 0 to 15, 31 A bands start at 16, and 16 + 62 = 78 is where
    // the 31 B bands start, ending at 140.
    mBlock.SetLength(MONITOR_BLOCK_LENGTH);
    for (ULONG k = 0; k < cMeteringDriverBase::MONITOR_VALUES; ++k)
        mBlock.SetDataBufferSWORD(Convert23Bit(d.GetMonitorMeter(k)), int(2 * k));
    for (ULONG b = 0; b < cMeteringDriverBase::RTA_BANDS; ++b) {
        mBlock.SetDataBufferSWORD(Convert21Bit(d.GetRTABandA(b)), int(16 + 2 * b));
        mBlock.SetDataBufferSWORD(Convert21Bit(d.GetRTABandB(b)), int(78 + 2 * b));
    }
    Send(M_MONITOR_METERS, MONITOR_BLOCK_LENGTH);

    // A null pointer means there are no such levels, and the block is then not sent at all.
    if (ULONG const* aec = d.GetMeterAECData()) {
        mBlock.SetLength(2 * AEC_METERS);
        for (int k = 0; k < AEC_METERS; ++k)
            mBlock.SetDataBufferSWORD(Convert23Bit(aec[k]), 2 * k);
        Send(M_AEC_METERS, 2 * AEC_METERS);
    }
}
