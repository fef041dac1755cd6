/*
 * Holds one ring of pending commands for each FPGA processor and offers them for sending.
 * SetDSPCommand puts a command into the processor's ring, and CheckDSPCommandBuffers later calls
 * SendAtomicTransaction for each ring that is not empty. The base versions of the hardware calls
 * do nothing, so a derived driver has to do the sending and take the sent commands off the ring.
 * Both of those paths hold the driver's recursive lock, because the rings do no locking
 * themselves.
 */
#include "UnitFirmware/Core/FDSPDriver.h"

#include "TWNet/Core/Trace.h"

#include <QMutexLocker>

#include <cstring>

// Microcode payloads of the FPGA processors. The desktop build carries placeholders of the
// right sizes; the inert drivers never send them anywhere.
const UBYTE cFDSPDriver::FDSP_MIXER_MICROCODE[5] = {};
const UWORD cFDSPDriver::FDSP_AUDIO_PROC_MICROCODE[26] = {};

const char* FPGAProcessorToString(eFPGAProcessors processor)
{
    switch (processor)
    {
    case FDSP_MIXER: return "FDSP_MIXER";
    case FDSP_INPUT_PROCESSOR: return "FDSP_INPUT_PROCESSOR";
    case FDSP_MIX_PROCESSOR: return "FDSP_MIX_PROCESSOR";
    case FDSP_DYNAMICS_PROCESSOR: return "FDSP_DYNAMICS_PROCESSOR";
    case FDSP_DELAY_UNIT: return "FDSP_DELAY_UNIT";
    case FDSP_DELAY_UNIT_INIT_SEQUENCE: return "FDSP_DELAY_UNIT_INIT_SEQUENCE";
    case FDSP_MONITOR_PROCESSOR: return "FDSP_MONITOR_PROCESSOR";
    case FDSP_MIX_2_PROCESSOR: return "FDSP_MIX_2_PROCESSOR";
    default: break;
    }
    TRACE_ERR("Unknown FPGAProcessor");
    return "Unknown";
}

// One entry always stays free to tell a full ring from an empty one, so a capacity of 1 could hold
// nothing and 0 would divide by zero; hence the minimum of 2. The entries are sized from the
// raised value because mCapacity is declared before mEntries.
cFDSPDriver::cFDSPCommandBuffer::cFDSPCommandBuffer(eFPGAProcessors processor, ULONG capacity)
    : mProcessor(processor)
    , mCapacity(capacity < 2 ? 2 : capacity)
    , mEntries(new sFDSPCommand[mCapacity])   // an entry is read only once written: no zeroing of the ring
    , mIn(0)
    , mOut(0)
{
}

cFDSPDriver::cFDSPCommandBuffer::~cFDSPCommandBuffer() { delete[] mEntries; }

bool cFDSPDriver::cFDSPCommandBuffer::SetFDSPCommand(UWORD address, const ULONG* words, UBYTE count)
{
    // A null pointer is accepted when count is 0, which queues an address without words.
    if (count > MAX_COMMAND_WORDS || (count > 0 && words == nullptr))
    {
        TRACE_ERR("FDSP command of %d words refused, FPGAProcessor %d", int(count), int(mProcessor));
        return false;
    }
    // With a capacity of 512, mIn at 511 moves on to 0; if mOut is 0 too, 511 commands are pending
    // and the ring is full.
    UWORD const next = UWORD((mIn + 1u) % mCapacity);
    if (next == mOut)
    {
        // Writing here would wrap onto commands not yet sent: keep them, drop the new one.
        TRACE_ERR("FDSP CB Overflow, FPGAProcessor %d = %s,  Size: %d", int(mProcessor),
                  FPGAProcessorToString(mProcessor), int(mCapacity));
        return false;
    }
    sFDSPCommand& entry = mEntries[mIn];
    entry.mAddress = address;
    if (count > 0)
        memcpy(entry.mWords, words, count * sizeof(ULONG));
    entry.mCount = count;
    // Moving mIn is what makes the entry count as pending, so it comes after the entry is filled.
    mIn = next;
    return true;
}

void cFDSPDriver::cFDSPCommandBuffer::OutFDSPCommandSent()
{
    // On an empty ring mOut must not pass mIn, or a ring of 512 would suddenly report 511 pending
    // commands.
    if (mOut != mIn)
        mOut = UWORD((mOut + 1u) % mCapacity);
}

ULONG cFDSPDriver::CommandBufferCapacity(eFPGAProcessors processor)
{
    // The ring positions are 16-bit, so a capacity may not exceed 65536.
    switch (processor)
    {
    case FDSP_MIXER:
    case FDSP_INPUT_PROCESSOR:
    case FDSP_DYNAMICS_PROCESSOR: return 32768;
    case FDSP_MIX_PROCESSOR: return 16384;
    default: return 512;
    }
}

cFDSPDriver::cFDSPDriver()
    : mLock(QMutex::Recursive)
{
    for (ULONG p = 0; p < NUMBER_OF_FPGA_PROCESSORS; ++p)
        mCommandBuffers[p] =
            new cFDSPCommandBuffer(eFPGAProcessors(p), CommandBufferCapacity(eFPGAProcessors(p)));
}

cFDSPDriver::~cFDSPDriver()
{
    for (cFDSPCommandBuffer*& buffer : mCommandBuffers)
    {
        delete buffer;
        buffer = nullptr;
    }
}

void cFDSPDriver::TickEvent() {}

bool cFDSPDriver::CheckDSPProgramCode(eFPGAProcessors, const ULONGLONG*) { return false; }

void cFDSPDriver::ForceUpdate() {}

void cFDSPDriver::SetDSPCommand(eFPGAProcessors processor, UWORD address, const ULONG* words, UBYTE count)
{
    if (processor >= NUMBER_OF_FPGA_PROCESSORS)
    {
        TRACE_ERR("Unknown FPGAProcessor = %d", int(processor));
        return;
    }
    QMutexLocker lock(&mLock);
    // The result is not passed on: a refused or overflowing command shows only in the trace.
    mCommandBuffers[processor]->SetFDSPCommand(address, words, count);
}

ULONG cFDSPDriver::ReadDSP(eFPGAProcessors, UWORD) { return 0; }

void cFDSPDriver::SendAtomicTransaction(eFPGAProcessors) {}

bool cFDSPDriver::CheckDSPCommandBuffers()
{
    QMutexLocker lock(&mLock);
    bool any = false;
    for (ULONG p = 0; p < NUMBER_OF_FPGA_PROCESSORS; ++p)
    {
        if (mCommandBuffers[p]->BufferNotEmpty())
        {
            any = true;
            SendAtomicTransaction(eFPGAProcessors(p));
        }
    }
    // True says that commands were pending when checked, not that the rings are empty now.
    return any;
}

cFDSPDriver::cFDSPCommandBuffer* cFDSPDriver::GetCommandBuffer(eFPGAProcessors processor) const
{
    return processor < NUMBER_OF_FPGA_PROCESSORS ? mCommandBuffers[processor] : nullptr;
}
