#pragma once
// The one path by which DSP words reach the FPGA processors: coefficient, constant and flag
// words, program code and microcode, and reads back.
#include "UnitFirmware/Core/UnitHardwareTypes.h"

#include <QMutex>

enum eFPGAProcessors : ULONG
{
    FDSP_MIXER = 0,
    FDSP_INPUT_PROCESSOR = 1,
    FDSP_MIX_PROCESSOR = 2,
    FDSP_DYNAMICS_PROCESSOR = 3,
    FDSP_DELAY_UNIT = 4,
    FDSP_DELAY_UNIT_INIT_SEQUENCE = 5,
    FDSP_MONITOR_PROCESSOR = 6,
    FDSP_MIX_2_PROCESSOR = 7,
    NUMBER_OF_FPGA_PROCESSORS = 8
};

const char* FPGAProcessorToString(eFPGAProcessors processor);

class cFDSPDriver
{
public:
    static constexpr UBYTE MAX_COMMAND_WORDS = 6;
    static constexpr UWORD CONSTANTS_ADDRESS = 0xE000;
    static constexpr UWORD CONSTANTS_WORDS = 1024;
    static constexpr UWORD FLAG_ADDRESS = 0xE080;
    static constexpr UWORD PROGRAM_ADDRESS = 0x8000;
    static constexpr UWORD MICROCODE_ADDRESS = 0xC000;
    static constexpr UWORD METERING_TOGGLE_ADDRESS = 0xE300;

    struct sFDSPCommand
    {
        UWORD mAddress;
        ULONG mWords[MAX_COMMAND_WORDS];
        UBYTE mCount;
    };

    class cFDSPCommandBuffer
    {
    public:
        cFDSPCommandBuffer(eFPGAProcessors processor, ULONG capacity);
        virtual ~cFDSPCommandBuffer();
        cFDSPCommandBuffer(cFDSPCommandBuffer const&) = delete;
        cFDSPCommandBuffer& operator=(cFDSPCommandBuffer const&) = delete;

        // Queues one command. A full ring (capacity - 1 pending) logs its overflow and drops
        // the new command; the pending ones stay. More than six words are refused.
        bool SetFDSPCommand(UWORD address, const ULONG* words, UBYTE count);
        bool BufferNotEmpty() const { return mIn != mOut; }
        const sFDSPCommand& GetOutFDSPCommand() const { return mEntries[mOut]; }
        void OutFDSPCommandSent();
        // Drops every pending command.
        void Discard() { mOut = mIn; }

        ULONG GetCapacity() const { return mCapacity; }
        ULONG PendingCommands() const { return (mIn + mCapacity - mOut) % mCapacity; }

    private:
        eFPGAProcessors mProcessor;
        ULONG mCapacity;
        sFDSPCommand* mEntries;
        UWORD mIn;
        UWORD mOut;
    };

    cFDSPDriver();
    virtual ~cFDSPDriver();
    cFDSPDriver(cFDSPDriver const&) = delete;
    cFDSPDriver& operator=(cFDSPDriver const&) = delete;

    virtual void TickEvent();
    virtual void LoadDSPProgramCode(eFPGAProcessors processor, const ULONGLONG* code) = 0;
    virtual bool CheckDSPProgramCode(eFPGAProcessors processor, const ULONGLONG* code);
    virtual void WriteMixerMicroCode() = 0;
    virtual void WriteAudioProcessorMicroCode(eFPGAProcessors processor) = 0;
    virtual void ForceUpdate();
    virtual void SetDSPCommand(eFPGAProcessors processor, UWORD address, const ULONG* words, UBYTE count);
    virtual ULONG ReadDSP(eFPGAProcessors processor, UWORD address);
    virtual void SendAtomicTransaction(eFPGAProcessors processor);

    // True when any buffer held commands (one transaction is sent for each such buffer).
    bool CheckDSPCommandBuffers();
    // The queue of one processor (null for an unknown processor).
    cFDSPCommandBuffer* GetCommandBuffer(eFPGAProcessors processor) const;

    static ULONG CommandBufferCapacity(eFPGAProcessors processor);

    // Payloads supplied with the build and sent unchanged.
    static const UBYTE FDSP_MIXER_MICROCODE[5];
    static const UWORD FDSP_AUDIO_PROC_MICROCODE[26];

protected:
    QMutex mLock;
    cFDSPCommandBuffer* mCommandBuffers[NUMBER_OF_FPGA_PROCESSORS];
};
