/*
 * Packs writes for the FPGA's processors into byte frames and sends them through the SPI master,
 * multi-byte values high byte first. Queued commands are drained from TickEvent, and
 * SendAtomicTransaction turns one processor's buffer into one frame. Program and microcode loads
 * bypass the buffers and go out directly. Every transfer uses the one write-only configuration set
 * in the constructor.
 */
#include "UnitFirmware/Core/Brindlet/USBDriverFDSP.h"

#include "TWNet/Core/Trace.h"

#include <QMutexLocker>

namespace
{
struct sProgramLoad
{
    UBYTE mCommand;
    UWORD mWords;
    UWORD mStart;
};
// Indexed by eFPGAProcessors, so the rows must keep the enum's order. Rows 4 and 5 share command
// 0x55, and the second starts where the first ends: 0x8000 + 1472 = 0x85C0.
const sProgramLoad PROGRAM_LOADS[FDSP_MIX_2_PROCESSOR] = {
    {0x15, 1024, 0x8000}, {0x75, 512, 0x8000}, {0x95, 512, 0x8000}, {0xB5, 512, 0x8000},
    {0x55, 1472, 0x8000}, {0x55, 64, 0x85C0},  {0xD5, 512, 0x8000}};
}

cUSBDriverFDSP::cUSBDriverFDSP(cSPIMasterBase& spi)
    : mSPI(spi)
{
    mConfig.mModeFlag1 = false;
    mConfig.mModeFlag2 = false;
    mConfig.mClockKHz = 48000;
    mConfig.mReadOnly = false;
    mConfig.mWriteOnly = true;
    mConfig.mDeferredRead = false;
    mConfig.mChipSelect = SPI_CS_MIX_FPGA_COMMAND;
}

cUSBDriverFDSP::~cUSBDriverFDSP() = default;

UBYTE cUSBDriverFDSP::TransactionCommandByte(eFPGAProcessors processor)
{
    switch (processor)
    {
    case FDSP_MIXER: return 0x0F;
    case FDSP_INPUT_PROCESSOR: return 0x6F;
    case FDSP_MIX_PROCESSOR: return 0x8F;
    case FDSP_DYNAMICS_PROCESSOR: return 0xAF;
    case FDSP_DELAY_UNIT: return 0x4F;
    case FDSP_MONITOR_PROCESSOR: return 0xCF;
    // 0 marks a processor that has no transaction command; SendAtomicTransaction tests for it.
    default: return 0;
    }
}

void cUSBDriverFDSP::TickEvent()
{
    // Repeats until the check returns false; the pass limit keeps a buffer that never empties from
    // holding up the tick.
    for (int pass = 0; CheckDSPCommandBuffers(); ++pass)
    {
        if (pass >= MAX_DRAIN_PASSES)
        {
            TRACE_ERR("FDSP command buffers did not drain");
            return;
        }
    }
}

void cUSBDriverFDSP::SetDSPCommand(eFPGAProcessors, UWORD, const ULONG*, UBYTE)
{
    // Discarded: this build has no 64-channel FPGA behind the link.
}

void cUSBDriverFDSP::SendAtomicTransaction(eFPGAProcessors processor)
{
    UBYTE const command = TransactionCommandByte(processor);
    if (command == 0)
    {
        TRACE_ERR("Unhandled command buffer, FPGAProcessor =  %d", int(processor));
        // Nothing can carry these commands: drop them so that the drain ends.
        if (cFDSPCommandBuffer* buffer = GetCommandBuffer(processor))
            buffer->Discard();
        return;
    }
    // Held to the end of the function, so the buffer is read and the frame sent under one lock.
    QMutexLocker lock(&mLock);
    cFDSPCommandBuffer& buffer = *mCommandBuffers[processor];
    UBYTE frame[MAX_TRANSACTION_FRAME];
    frame[0] = command;
    frame[1] = 0;
    ULONG payload = 0;
    // The limit is tested before an entry is added, so the payload can pass it by one entry.
    // MAX_TRANSACTION_FRAME must therefore hold 2 header bytes, the limit and 6 bytes for each of
    // MAX_COMMAND_WORDS. Entries that do not fit stay queued.
    while (buffer.BufferNotEmpty() && payload <= TRANSACTION_PAYLOAD_LIMIT)
    {
        sFDSPCommand const& entry = buffer.GetOutFDSPCommand();
        for (UBYTE k = 0; k < entry.mCount && k < MAX_COMMAND_WORDS; ++k)
        {
            // Each word carries its own address: an entry at 0x0100 with two words takes 12 bytes,
            // addressed 0x0100 and 0x0101.
            UWORD const a = UWORD(entry.mAddress + k);
            ULONG const w = entry.mWords[k];
            UBYTE* p = frame + 2 + payload;
            p[0] = UBYTE(a >> 8);
            p[1] = UBYTE(a);
            p[2] = UBYTE(w >> 24);
            p[3] = UBYTE(w >> 16);
            p[4] = UBYTE(w >> 8);
            p[5] = UBYTE(w);
            payload += 6;
        }
        // Released only once its words are in the frame, as entry is not used after this.
        buffer.OutFDSPCommandSent();
    }
    mSPI.SPITransaction(mConfig, frame, payload + 2);
}

void cUSBDriverFDSP::LoadDSPProgramCode(eFPGAProcessors processor, const ULONGLONG* code)
{
    // FDSP_MIX_2_PROCESSOR is also the size of PROGRAM_LOADS, so this check keeps the index below
    // in range.
    if (processor >= FDSP_MIX_2_PROCESSOR)
    {
        TRACE_ERR("Unhandled FPGAProcessor = %d", int(processor));
        return;
    }
    if (code == nullptr)
        return;
    sProgramLoad const& load = PROGRAM_LOADS[processor];
    UBYTE frame[4 + 6 * PROGRAM_WORDS_PER_FRAME];
    ULONG done = 0;
    while (done < load.mWords)
    {
        // The last frame may be shorter. The caller's code array must hold at least mWords
        // entries, as its length is not passed in.
        ULONG const n = load.mWords - done < PROGRAM_WORDS_PER_FRAME ? load.mWords - done : PROGRAM_WORDS_PER_FRAME;
        // Each frame states its own start, moved on by the words already sent.
        UWORD const start = UWORD(load.mStart + done);
        frame[0] = load.mCommand;
        frame[1] = 0;
        frame[2] = UBYTE(start >> 8);
        frame[3] = UBYTE(start);
        for (ULONG i = 0; i < n; ++i)
        {
            ULONGLONG const word = code[done + i];
            UBYTE* p = frame + 4 + 6 * i;
            for (int b = 0; b < 6; ++b)
                p[b] = UBYTE(word >> (40 - 8 * b));
        }
        mSPI.SPITransaction(mConfig, frame, 4 + 6 * n);
        done += n;
    }
}

bool cUSBDriverFDSP::CheckDSPProgramCode(eFPGAProcessors, const ULONGLONG*) { return true; }

void cUSBDriverFDSP::WriteMixerMicroCode()
{
    // The initialiser fills the four header bytes; the microcode is copied in behind them.
    UBYTE frame[4 + sizeof(FDSP_MIXER_MICROCODE)] = {0x01, 0x00, 0xC0, 0x00};
    for (ULONG i = 0; i < sizeof(FDSP_MIXER_MICROCODE); ++i)
        frame[4 + i] = FDSP_MIXER_MICROCODE[i];
    mSPI.SPITransaction(mConfig, frame, sizeof(frame));
}

void cUSBDriverFDSP::WriteAudioProcessorMicroCode(eFPGAProcessors processor)
{
    UBYTE command = 0;
    switch (processor)
    {
    case FDSP_INPUT_PROCESSOR: command = 0x65; break;
    case FDSP_MIX_PROCESSOR: command = 0x85; break;
    case FDSP_DYNAMICS_PROCESSOR: command = 0xA5; break;
    case FDSP_MONITOR_PROCESSOR: command = 0xC5; break;
    // Returns before a frame is built, so a command byte of 0 is not sent.
    default: TRACE_ERR("Unhandled Audio FPGAProcessor = %d", int(processor)); return;
    }
    // The array is in 16-bit words, so its byte size is halved. The same microcode goes to each of
    // the processors above; only the command byte differs.
    constexpr ULONG WORDS = sizeof(FDSP_AUDIO_PROC_MICROCODE) / sizeof(UWORD);
    UBYTE frame[4 + 2 * WORDS] = {command, 0x00, 0xC0, 0x00};
    for (ULONG i = 0; i < WORDS; ++i)
    {
        // A word of 0x1234 is sent as 12 34.
        frame[4 + 2 * i] = UBYTE(FDSP_AUDIO_PROC_MICROCODE[i] >> 8);
        frame[5 + 2 * i] = UBYTE(FDSP_AUDIO_PROC_MICROCODE[i]);
    }
    mSPI.SPITransaction(mConfig, frame, sizeof(frame));
}
