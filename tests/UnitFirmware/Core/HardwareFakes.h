#pragma once
// Stand-ins for the far ends of the unit's hardware links: an in-memory co-processor link
// (a stdio stream that records what is written and serves scripted replies), an SPI master
// that records every transaction, and FDSP drivers whose queues and windows a test can read.
#include "UnitFirmware/Core/FDSPDriver.h"
#include "UnitFirmware/Core/SPIMasterBase.h"
#include "UnitFirmware/Core/ZynqFDSPDriver.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

using tBytes = std::vector<UBYTE>;

// A FILE* backed by memory: writes are recorded, reads take scripted reply bytes (end of
// file when none are left). Not a device: nothing outside the process is touched.
class cFakeUSBLink
{
public:
    cFakeUSBLink()
    {
        cookie_io_functions_t io{};
        io.read = &cFakeUSBLink::Read;
        io.write = &cFakeUSBLink::Write;
        io.close = &cFakeUSBLink::Close;
        mFile = fopencookie(this, "w+", io);
        setvbuf(mFile, nullptr, _IONBF, 0);
    }
    ~cFakeUSBLink()
    {
        if (mFile != nullptr)
            fclose(mFile);
    }
    // Hands the stream to an owner that closes it.
    FILE* Release()
    {
        FILE* f = mFile;
        mFile = nullptr;
        return f;
    }
    FILE* File() const { return mFile; }
    void Reply(tBytes const& bytes) { mReplies.insert(mReplies.end(), bytes.begin(), bytes.end()); }
    void Reply(const char* text, size_t n) { mReplies.insert(mReplies.end(), text, text + n); }
    tBytes const& Written() const { return mWritten; }
    // The written bytes cut into records by their 16-bit big-endian length prefixes.
    std::vector<tBytes> Records() const
    {
        std::vector<tBytes> records;
        size_t i = 0;
        while (i + 2 <= mWritten.size())
        {
            size_t n = (size_t(mWritten[i]) << 8) | mWritten[i + 1];
            if (n < 2 || i + n > mWritten.size())
                break;
            records.emplace_back(mWritten.begin() + long(i), mWritten.begin() + long(i + n));
            i += n;
        }
        return records;
    }
    size_t RepliesLeft() const { return mReplies.size(); }

private:
    static ssize_t Read(void* c, char* buf, size_t size)
    {
        auto* self = static_cast<cFakeUSBLink*>(c);
        size_t n = 0;
        while (n < size && !self->mReplies.empty())
        {
            buf[n++] = char(self->mReplies.front());
            self->mReplies.pop_front();
        }
        return ssize_t(n);
    }
    static ssize_t Write(void* c, const char* buf, size_t size)
    {
        auto* self = static_cast<cFakeUSBLink*>(c);
        self->mWritten.insert(self->mWritten.end(), buf, buf + size);
        return ssize_t(size);
    }
    static int Close(void*) { return 0; }

    FILE* mFile = nullptr;
    tBytes mWritten;
    std::deque<UBYTE> mReplies;
};

class cRecordingSPIMaster : public cSPIMasterBase
{
public:
    struct sTransaction
    {
        sSPIConfig mConfig;
        tBytes mData;
    };
    void SPITransaction(sSPIConfig& config, UBYTE* data, ULONG length) override
    {
        mTransactions.push_back({config, tBytes(data, data + length)});
        if (config.mWriteOnly || config.mDeferredRead)
            return;
        // Scripted reply, or zeros as from an empty bus.
        tBytes reply;
        if (!mReplies.empty())
        {
            reply = mReplies.front();
            mReplies.pop_front();
        }
        for (ULONG i = 0; i < length; ++i)
            data[i] = i < reply.size() ? reply[i] : 0;
    }
    std::vector<sTransaction> mTransactions;
    std::deque<tBytes> mReplies;   // one per read-back transaction
};

struct sQueuedCommand
{
    UWORD mAddress;
    std::vector<ULONG> mWords;
    bool operator==(sQueuedCommand const& o) const { return mAddress == o.mAddress && mWords == o.mWords; }
};

// The base driver's queues with recorded program and microcode loads: what the accessors
// and the mix engine hand to the FDSP path, read back from the command buffers.
class cQueueingFDSPDriver : public cFDSPDriver
{
public:
    void LoadDSPProgramCode(eFPGAProcessors processor, const ULONGLONG* code) override
    {
        mProgramLoads.push_back(processor);
        mLastProgram[processor] = code;
        if (processor == FDSP_MIXER && code != nullptr)
            mMixerProgram.assign(code, code + 1024);
    }
    bool CheckDSPProgramCode(eFPGAProcessors processor, const ULONGLONG*) override
    {
        ++mChecks;
        return mCheckAnswers.empty() ? true : NextCheck(processor);
    }
    void WriteMixerMicroCode() override { ++mMixerMicrocodeWrites; }
    void WriteAudioProcessorMicroCode(eFPGAProcessors processor) override { mMicrocodeWrites.push_back(processor); }

    // Takes every queued command of a processor off its ring, oldest first.
    std::vector<sQueuedCommand> Drain(eFPGAProcessors processor)
    {
        std::vector<sQueuedCommand> out;
        cFDSPCommandBuffer* buffer = GetCommandBuffer(processor);
        while (buffer->BufferNotEmpty())
        {
            sFDSPCommand const& c = buffer->GetOutFDSPCommand();
            out.push_back({c.mAddress, std::vector<ULONG>(c.mWords, c.mWords + c.mCount)});
            buffer->OutFDSPCommandSent();
        }
        return out;
    }

    std::vector<eFPGAProcessors> mProgramLoads;
    const ULONGLONG* mLastProgram[NUMBER_OF_FPGA_PROCESSORS] = {};
    std::vector<ULONGLONG> mMixerProgram;
    std::vector<eFPGAProcessors> mMicrocodeWrites;
    int mMixerMicrocodeWrites = 0;
    int mChecks = 0;
    std::deque<bool> mCheckAnswers;   // answers of CheckDSPProgramCode, true once used up

private:
    bool NextCheck(eFPGAProcessors)
    {
        bool a = mCheckAnswers.front();
        mCheckAnswers.pop_front();
        return a;
    }
};

// The Zynq driver with its windows pointed at plain memory, so that a test sees the slots.
class cWindowedZynqFDSPDriver : public cZynqFDSPDriver
{
public:
    explicit cWindowedZynqFDSPDriver(cLinuxMemoryMapper& mapper)
        : cZynqFDSPDriver(mapper)
    {
        for (ULONG p = 0; p < NUMBER_OF_FPGA_PROCESSORS; ++p)
        {
            sWindows& w = Windows(eFPGAProcessors(p));
            mMemory[p].mMicrocode.assign(MICROCODE_WINDOW_SIZE / 8, 0);
            mMemory[p].mProgram.assign(SIZE_OF_PROGRAM_CODE[p], 0);
            mMemory[p].mCoeff.assign(NUMBER_OF_COEFFS[p], 0);
            mMemory[p].mConst.assign(CONSTANTS_WINDOW_SIZE / 8, 0);
            if (MICROCODE_BASES[p] != 0)
                w.mMicrocode = mMemory[p].mMicrocode.data();
            if (PROGRAM_BASES[p] != 0)
                w.mProgram = mMemory[p].mProgram.data();
            if (NUMBER_OF_COEFFS[p] != 0)
                w.mCoeff = mMemory[p].mCoeff.data();
            if (CONST_BASES[p] != 0)
                w.mConst = mMemory[p].mConst.data();
        }
    }
    struct sMemory
    {
        std::vector<ULONGLONG> mMicrocode, mProgram, mCoeff, mConst;
    };
    sMemory mMemory[NUMBER_OF_FPGA_PROCESSORS];
};
