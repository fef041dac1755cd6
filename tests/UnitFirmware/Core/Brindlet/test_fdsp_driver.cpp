// The FDSP command path: queues per processor with their overflow rule, the Zynq windows
// with their bounds, and the 64-channel unit's SPI frames (seen through a recording SPI
// master). No hardware is reached.
#include "HardwareFakes.h"
#include "LogCapture.h"

#include "UnitFirmware/Core/Brindlet/USBDriverFDSP.h"
#include "UnitFirmware/Core/Brindlet/USBSPIMaster.h"

#include <gtest/gtest.h>

namespace test_fdsp_driver {

namespace
{
// The 64-channel driver with its commands let into the queues, as a build that drives the
// hardware has them, so that the drain and its frames can be seen.
class cQueueingUSBDriverFDSP : public cUSBDriverFDSP
{
public:
    using cUSBDriverFDSP::cUSBDriverFDSP;
    // The qualified call goes past cUSBDriverFDSP's own SetDSPCommand, which discards the command,
    // to the base queueing. TickEvent and the frame building stay those of the real driver, so the
    // frames seen by the tests are its own.
    void SetDSPCommand(eFPGAProcessors p, UWORD a, const ULONG* w, UBYTE n) override
    {
        cFDSPDriver::SetDSPCommand(p, a, w, n);
    }
};

// Frames carry the high byte first: 0x01, 0x02 reads as 0x0102. Neither reader checks the length,
// so a test has to check the frame size before it indexes.
UWORD Word16(tBytes const& f, size_t at) { return UWORD((f[at] << 8) | f[at + 1]); }
ULONG Word32(tBytes const& f, size_t at)
{
    // The casts come before the shifts because a byte promotes to int, where a first byte of 0x80
    // or more would be shifted into the sign bit.
    return (ULONG(f[at]) << 24) | (ULONG(f[at + 1]) << 16) | (ULONG(f[at + 2]) << 8) | f[at + 3];
}
}

TEST(FDSPDriver, ProcessorNamesAndQueueCapacities)
{
    struct
    {
        eFPGAProcessors p;
        const char* name;
        ULONG capacity;
    } const table[] = {{FDSP_MIXER, "FDSP_MIXER", 32768},
                       {FDSP_INPUT_PROCESSOR, "FDSP_INPUT_PROCESSOR", 32768},
                       {FDSP_MIX_PROCESSOR, "FDSP_MIX_PROCESSOR", 16384},
                       {FDSP_DYNAMICS_PROCESSOR, "FDSP_DYNAMICS_PROCESSOR", 32768},
                       {FDSP_DELAY_UNIT, "FDSP_DELAY_UNIT", 512},
                       {FDSP_DELAY_UNIT_INIT_SEQUENCE, "FDSP_DELAY_UNIT_INIT_SEQUENCE", 512},
                       {FDSP_MONITOR_PROCESSOR, "FDSP_MONITOR_PROCESSOR", 512},
                       {FDSP_MIX_2_PROCESSOR, "FDSP_MIX_2_PROCESSOR", 512}};
    cQueueingFDSPDriver driver;
    for (auto const& t : table)
    {
        EXPECT_STREQ(FPGAProcessorToString(t.p), t.name);
        EXPECT_EQ(driver.GetCommandBuffer(t.p)->GetCapacity(), t.capacity);
    }
    // The capture starts after the loop, so the error found below belongs to the out-of-range
    // value. 8 is the first value past FDSP_MIX_2_PROCESSOR, which the drivers report as 7; it
    // gets a placeholder name with an error, and a null buffer.
    cLogCapture log;
    EXPECT_STREQ(FPGAProcessorToString(eFPGAProcessors(8)), "Unknown");
    EXPECT_TRUE(log.HasError("Unknown FPGAProcessor"));
    EXPECT_EQ(driver.GetCommandBuffer(eFPGAProcessors(8)), nullptr);
}

TEST(FDSPDriver, FullRingDropsTheNewCommandAndKeepsThePendingOnes)
{
    // One small ring (512) and one large ring (32768) go through the same steps, so the rule is
    // not tied to one capacity.
    for (eFPGAProcessors p : {FDSP_MONITOR_PROCESSOR, FDSP_MIXER})
    {
        cLogCapture log;
        cQueueingFDSPDriver driver;
        ULONG const capacity = driver.GetCommandBuffer(p)->GetCapacity();
        // A ring holds one command fewer than its capacity: 511 for the monitor processor's 512.
        // Address and word both carry the index, which lets the drain below show which commands
        // survived.
        for (ULONG i = 0; i < capacity - 1; ++i)
        {
            ULONG w = i;
            driver.SetDSPCommand(p, UWORD(i), &w, 1);
        }
        EXPECT_TRUE(log.Errors().isEmpty());
        ULONG const extra = 0xDEAD;
        driver.SetDSPCommand(p, 0x1234, &extra, 1);
        // The two blanks before "Size" are part of the logged text, and the match depends on them.
        // Exactly one error is expected for the one command that did not fit.
        QString const text = QString("FDSP CB Overflow, FPGAProcessor %1 = %2,  Size: %3")
                                 .arg(int(p))
                                 .arg(FPGAProcessorToString(p))
                                 .arg(capacity);
        EXPECT_EQ(log.ErrorCount(text), 1) << log.Errors().join("\n").toStdString();
        auto commands = driver.Drain(p);
        ASSERT_EQ(commands.size(), capacity - 1);
        EXPECT_EQ(commands.front(), (sQueuedCommand{0, {0}}));
        // With a capacity of 512 the last command is number 510. The extra one, 0x1234, would
        // stand here if it had replaced or followed a pending command.
        EXPECT_EQ(commands.back(), (sQueuedCommand{UWORD(capacity - 2), {capacity - 2}}));
        // Once sent, the ring takes commands again.
        driver.SetDSPCommand(p, 0x1234, &extra, 1);
        EXPECT_EQ(driver.Drain(p), (std::vector<sQueuedCommand>{{0x1234, {0xDEAD}}}));
    }
}

TEST(FDSPDriver, CommandsOfMoreThanSixWordsAreRefused)
{
    cLogCapture log;
    cQueueingFDSPDriver driver;
    ULONG words[7] = {1, 2, 3, 4, 5, 6, 7};
    driver.SetDSPCommand(FDSP_INPUT_PROCESSOR, 10, words, 7);
    // A null word pointer with a count above zero is refused with the same wording as a count of
    // seven, hence two errors.
    driver.SetDSPCommand(FDSP_INPUT_PROCESSOR, 10, nullptr, 2);
    EXPECT_EQ(log.ErrorCount("refused"), 2);
    driver.SetDSPCommand(FDSP_INPUT_PROCESSOR, 10, words, 6);
    // Only the six-word command comes out, so the two refused ones left nothing in the queue, not
    // even a shortened form.
    EXPECT_EQ(driver.Drain(FDSP_INPUT_PROCESSOR), (std::vector<sQueuedCommand>{{10, {1, 2, 3, 4, 5, 6}}}));
}

TEST(ZynqFDSPDriver, WithoutWindowsNothingIsWrittenAndReadsAnswerZero)
{
    cLogCapture log;
    cLinuxMemoryMapper mapper;
    cZynqFDSPDriver driver(mapper);
    ULONG words[6] = {1, 2, 3, 4, 5, 6};
    // The buffer has 1024 words because that is the mixer's program length, the longest one the
    // windowed test below checks.
    std::vector<ULONGLONG> program(1024, 0x123456789ABCull);
    for (ULONG p = 0; p < NUMBER_OF_FPGA_PROCESSORS; ++p)
    {
        // Address 0 aims at the coefficient window and 0xE000 at the constants window, so both
        // routes are tried for each processor.
        driver.SetDSPCommand(eFPGAProcessors(p), 0, words, 6);
        driver.SetDSPCommand(eFPGAProcessors(p), 0xE000, words, 6);
        EXPECT_EQ(driver.ReadDSP(eFPGAProcessors(p), 0), 0u);
        EXPECT_EQ(driver.ReadDSP(eFPGAProcessors(p), 0xE000), 0u);
        EXPECT_EQ(driver.GetMeterValue(eFPGAProcessors(p), 0xE010), 0u);
        driver.LoadDSPProgramCode(eFPGAProcessors(p), program.data());
        driver.WriteAudioProcessorMicroCode(eFPGAProcessors(p));
        driver.MeteringToggle(eFPGAProcessors(p));
        EXPECT_FALSE(driver.CheckDSPProgramCode(eFPGAProcessors(p), nullptr));
    }
    driver.WriteMixerMicroCode();
    // An unmapped window is a silent case. Errors are kept for bad addresses on windows that do
    // exist, as the next test shows.
    EXPECT_TRUE(log.Errors().isEmpty()) << log.Errors().join("\n").toStdString();
}

TEST(ZynqFDSPDriver, WordsLandInTheirSlotsAndCommandsPastAWindowAreRefused)
{
    cLinuxMemoryMapper mapper;
    cWindowedZynqFDSPDriver driver(mapper);
    // This refers to the memory behind the driver's windows, so stored words are checked directly
    // and not through ReadDSP, which could hide a matching mistake in the address conversion.
    auto& input = driver.mMemory[FDSP_INPUT_PROCESSOR];
    // Every word is nonzero because the scan below counts nonzero slots as written. A zero here
    // would go uncounted.
    ULONG const words[6] = {0x10, 0x20, 0x30, 0x40, 0x50, 0xFFFFFFF0};

    // The two windows treat an overrun differently. Coefficients are checked word by word: from
    // 12287 (0x2FFF) the first word is stored and the second, 0x20, is reported at 0x3000.
    // Constants are checked as a whole command: six words from 0xE3FA fill slots 0x3FA to 0x3FF,
    // while six from 0xE3FB would need slot 0x400, so none is stored. 0x9000 lies in neither
    // window.
    struct
    {
        UWORD address;
        UBYTE count;
        int coeffWritten;    // first coefficient slot written, -1 none
        int constWritten;    // first constants slot written, -1 none
        int written;         // words stored
        const char* error;   // error expected, or null
    } const cases[] = {
        {100, 6, 100, -1, 6, nullptr},
        {12287, 2, 12287, -1, 1, "Address = 0x3000, Data = 0x20, FPGAProcessor = 1"},
        {0xE000, 1, -1, 0, 1, nullptr},
        {0xE3FA, 6, -1, 0x3FA, 6, nullptr},                 // the last six words of the window
        {0xE3FB, 6, -1, -1, 0, "Command passes the constants window"},
        {0xE3FF, 2, -1, -1, 0, "Command passes the constants window"},
        {0x9000, 1, -1, -1, 0, "Address = 0x9000, Data = 0x10, FPGAProcessor = 1"},
    };
    for (auto const& c : cases)
    {
        cLogCapture log;
        // Both windows are cleared for each case, since words left by the previous one would be
        // counted again.
        std::fill(input.mCoeff.begin(), input.mCoeff.end(), 0);
        std::fill(input.mConst.begin(), input.mConst.end(), 0);
        driver.SetDSPCommand(FDSP_INPUT_PROCESSOR, c.address, words, c.count);
        // The count runs on through both windows. A word in the wrong window therefore fails
        // either the slot check, where -1 matches no index, or the total.
        int stored = 0;
        for (size_t i = 0; i < input.mCoeff.size(); ++i)
            if (input.mCoeff[i] != 0)
            {
                if (stored == 0)
                {
                    EXPECT_EQ(int(i), c.coeffWritten) << std::hex << c.address;
                }
                ++stored;
            }
        for (size_t i = 0; i < input.mConst.size(); ++i)
            if (input.mConst[i] != 0)
            {
                if (stored == 0)
                {
                    EXPECT_EQ(int(i), c.constWritten) << std::hex << c.address;
                }
                ++stored;
            }
        EXPECT_EQ(stored, c.written) << std::hex << c.address;
        if (c.error != nullptr)
        {
            EXPECT_TRUE(log.HasError(c.error)) << log.Errors().join("\n").toStdString();
        }
        else
        {
            EXPECT_TRUE(log.Errors().isEmpty()) << log.Errors().join("\n").toStdString();
        }
    }

    // A word is stored zero-extended in its 64-bit slot and read back.
    driver.SetDSPCommand(FDSP_INPUT_PROCESSOR, 7, &words[5], 1);
    // The top bit of this word is set, so a sign-extended store would show as 0xFFFFFFFFFFFFFFF0.
    EXPECT_EQ(input.mCoeff[7], 0xFFFFFFF0ull);
    EXPECT_EQ(driver.ReadDSP(FDSP_INPUT_PROCESSOR, 7), 0xFFFFFFF0u);
    // 0xE010 is slot 0x10 of the constants window. The plain read and the meter read both have to
    // find the same word there.
    driver.SetDSPCommand(FDSP_INPUT_PROCESSOR, 0xE010, &words[2], 1);
    EXPECT_EQ(driver.ReadDSP(FDSP_INPUT_PROCESSOR, 0xE010), 0x30u);
    EXPECT_EQ(driver.GetMeterValue(FDSP_INPUT_PROCESSOR, 0xE010), 0x30u);
    driver.MeteringToggle(FDSP_INPUT_PROCESSOR);
    // The last table case left this slot at zero, so the toggle is seen going from 0 to 1.
    EXPECT_EQ(input.mConst[0x300], 1u);
    {
        cLogCapture log;
        EXPECT_EQ(driver.ReadDSP(FDSP_INPUT_PROCESSOR, 0x9000), 0u);
        EXPECT_TRUE(log.HasError("Not a valid address"));
    }

    // The mixer has no constants window: a constants address is reported, never stored.
    {
        cLogCapture log;
        driver.SetDSPCommand(FDSP_MIXER, 0xE000, words, 1);
        EXPECT_TRUE(log.HasError("FPGAProcessor = 0"));
    }

    // Program and microcode loads fill their windows.
    std::vector<ULONGLONG> program(1024);
    // Each value needs more than 32 bits, so a load that cut the words down to ULONG would fail
    // the comparison.
    for (size_t i = 0; i < program.size(); ++i)
        program[i] = 0x100000000ull + i;
    driver.LoadDSPProgramCode(FDSP_MIXER, program.data());
    EXPECT_EQ(driver.mMemory[FDSP_MIXER].mProgram, program);
    driver.LoadDSPProgramCode(FDSP_MONITOR_PROCESSOR, program.data());
    // The monitor processor takes the first 512 words and leaves the rest of the source buffer
    // alone.
    EXPECT_EQ(driver.mMemory[FDSP_MONITOR_PROCESSOR].mProgram, std::vector<ULONGLONG>(program.begin(), program.begin() + 512));
}

TEST(USBDriverFDSP, DrainSendsEveryQueuedCommandInFramesOfAtMost520Bytes)
{
    cRecordingSPIMaster spi;
    cQueueingUSBDriverFDSP driver(spi);
    // 100 five-word commands on the input processor (30 payload bytes each), one on the mixer.
    for (ULONG i = 0; i < 100; ++i)
    {
        // Addresses step by five along with the word count, so the 100 commands cover 0 to 499
        // without a gap and the check below can simply count upwards.
        ULONG const words[5] = {i, i + 1, i + 2, i + 3, i + 4};
        driver.SetDSPCommand(FDSP_INPUT_PROCESSOR, UWORD(i * 5), words, 5);
    }
    ULONG const word = 0x11223344;
    driver.SetDSPCommand(FDSP_MIXER, 0x0102, &word, 1);
    // One tick has to empty all the queues, however many frames that takes.
    driver.TickEvent();
    EXPECT_FALSE(driver.CheckDSPCommandBuffers());

    ASSERT_GE(spi.mTransactions.size(), 2u);
    // Lowest processor first: the mixer's frame comes first.
    auto const& mixer = spi.mTransactions[0];
    // After the two header bytes come the address 0x0102 and the data word, both high byte first.
    EXPECT_EQ(mixer.mData, (tBytes{0x0F, 0x00, 0x01, 0x02, 0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(mixer.mConfig.mClockKHz, 48000);
    EXPECT_TRUE(mixer.mConfig.mWriteOnly);
    EXPECT_EQ(mixer.mConfig.mChipSelect, SPI_CS_MIX_FPGA_COMMAND);

    UWORD expectAddress = 0;
    ULONG words = 0;
    for (size_t t = 1; t < spi.mTransactions.size(); ++t)
    {
        tBytes const& f = spi.mTransactions[t].mData;
        EXPECT_EQ(f[0], 0x6F);
        EXPECT_EQ(f[1], 0x00);
        // The limit follows from the stop rule: a payload of 482 may still take one more command
        // of up to 36 bytes (six words of 6 bytes), and the header adds 2, which gives 520.
        EXPECT_LE(f.size(), 520u);
        // Each frame stops once its payload passed 482 bytes: 17 commands of 30 bytes = 510.
        if (t + 1 < spi.mTransactions.size())
        {
            // The last frame is left out because it holds the remainder: five full frames take 85
            // commands and leave 15.
            EXPECT_EQ(f.size(), 2u + 17 * 30);
        }
        for (size_t at = 2; at + 6 <= f.size(); at += 6, ++words)
        {
            ASSERT_EQ(Word16(f, at), expectAddress);
            ++expectAddress;
        }
    }
    // The address check alone would pass if the tail were lost; the total shows that all 100 times
    // 5 words were sent.
    EXPECT_EQ(words, 500u);
}

TEST(USBDriverFDSP, AddressesWrapAt16BitsAndUnhandledQueuesAreDropped)
{
    cLogCapture log;
    cRecordingSPIMaster spi;
    cQueueingUSBDriverFDSP driver(spi);
    ULONG const words[6] = {1, 2, 3, 4, 5, 6};
    driver.SetDSPCommand(FDSP_MONITOR_PROCESSOR, 0xFFFE, words, 6);
    driver.SetDSPCommand(FDSP_DELAY_UNIT_INIT_SEQUENCE, 0, words, 1);
    driver.SetDSPCommand(FDSP_MIX_2_PROCESSOR, 0, words, 1);
    driver.TickEvent();   // ends: nothing can carry processors 5 and 7
    // A queue without a frame format is emptied with one error. If it were kept, the buffers would
    // never report empty.
    EXPECT_EQ(log.ErrorCount("Unhandled command buffer, FPGAProcessor =  5"), 1);
    EXPECT_EQ(log.ErrorCount("Unhandled command buffer, FPGAProcessor =  7"), 1);
    EXPECT_FALSE(driver.CheckDSPCommandBuffers());
    ASSERT_EQ(spi.mTransactions.size(), 1u);
    tBytes const& f = spi.mTransactions[0].mData;
    ASSERT_EQ(f.size(), 2u + 36);
    EXPECT_EQ(f[0], 0xCF);
    UWORD const expect[6] = {0xFFFE, 0xFFFF, 0x0000, 0x0001, 0x0002, 0x0003};
    // Each word carries its own address, so the wrap is visible inside one frame: 0xFFFE, 0xFFFF,
    // then 0x0000. The address of word k is at 2 + 6k and its data at 4 + 6k.
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ(Word16(f, 2 + 6 * k), expect[k]);
        EXPECT_EQ(Word32(f, 4 + 6 * k), words[k]);
    }
}

TEST(USBDriverFDSP, InThisBuildCommandsAreDiscarded)
{
    cRecordingSPIMaster spi;
    cUSBDriverFDSP driver(spi);
    ULONG const w = 5;
    driver.SetDSPCommand(FDSP_INPUT_PROCESSOR, 1, &w, 1);
    // Checked before the tick, this shows that the command is dropped on entry and not during the
    // drain.
    EXPECT_FALSE(driver.GetCommandBuffer(FDSP_INPUT_PROCESSOR)->BufferNotEmpty());
    driver.TickEvent();
    EXPECT_TRUE(spi.mTransactions.empty());
    EXPECT_EQ(driver.ReadDSP(FDSP_INPUT_PROCESSOR, 1), 0u);
}

TEST(USBDriverFDSP, ProgramFramesAndMicrocodeFrames)
{
    // The init sequence shares command byte 0x55 with the delay unit's program and starts right
    // behind it: 0x8000 + 1472 = 0x85C0.
    struct
    {
        eFPGAProcessors p;
        UBYTE command;
        ULONG words;
        UWORD start;
    } const loads[] = {{FDSP_MIXER, 0x15, 1024, 0x8000},          {FDSP_INPUT_PROCESSOR, 0x75, 512, 0x8000},
                       {FDSP_MIX_PROCESSOR, 0x95, 512, 0x8000},   {FDSP_DYNAMICS_PROCESSOR, 0xB5, 512, 0x8000},
                       {FDSP_DELAY_UNIT, 0x55, 1472, 0x8000},     {FDSP_DELAY_UNIT_INIT_SEQUENCE, 0x55, 64, 0x85C0},
                       {FDSP_MONITOR_PROCESSOR, 0xD5, 512, 0x8000}};
    std::vector<ULONGLONG> code(1472);
    // The upper 16 bits are set so that the test notices if they reach the frame, as only 48 bits
    // of a word are sent. The index from bit 24 up makes each word different, which exposes
    // swapped or repeated ones.
    for (size_t i = 0; i < code.size(); ++i)
        code[i] = 0xFFFF000000000000ull | (ULONGLONG(i) << 24) | 0xABCDEF;
    for (auto const& l : loads)
    {
        cRecordingSPIMaster spi;
        cUSBDriverFDSP driver(spi);
        driver.LoadDSPProgramCode(l.p, code.data());
        ULONG sent = 0;
        for (auto const& t : spi.mTransactions)
        {
            tBytes const& f = t.mData;
            // A full frame is 4 header bytes and 84 words of 6 bytes, 508 in all.
            ASSERT_LE(f.size(), 4u + 6 * 84);
            EXPECT_EQ(f[0], l.command);
            EXPECT_EQ(f[1], 0);
            // The start address moves on by the words already sent: the second mixer frame begins
            // at 0x8000 + 84 = 0x8054.
            EXPECT_EQ(Word16(f, 2), UWORD(l.start + sent));
            ULONG const n = ULONG(f.size() - 4) / 6;
            for (ULONG i = 0; i < n; ++i)
            {
                ULONGLONG v = 0;
                for (int b = 0; b < 6; ++b)
                    v = (v << 8) | f[4 + 6 * i + b];
                ASSERT_EQ(v, code[sent + i] & 0xFFFFFFFFFFFFull);
            }
            sent += n;
        }
        EXPECT_EQ(sent, l.words) << int(l.p);
        // The division rounds up: 1472 words need 17 full frames and one of 44 words, so 18.
        EXPECT_EQ(spi.mTransactions.size(), (l.words + 83) / 84);
    }
    cLogCapture log;
    cRecordingSPIMaster spi;
    cUSBDriverFDSP driver(spi);
    driver.LoadDSPProgramCode(FDSP_MIX_2_PROCESSOR, code.data());
    EXPECT_TRUE(log.HasError("Unhandled FPGAProcessor = 7"));
    EXPECT_TRUE(spi.mTransactions.empty());

    driver.WriteMixerMicroCode();
    ASSERT_EQ(spi.mTransactions.size(), 1u);
    EXPECT_EQ(spi.mTransactions[0].mData.size(), 9u);
    EXPECT_EQ(spi.mTransactions[0].mData[0], 0x01);
    EXPECT_EQ(spi.mTransactions[0].mData[2], 0xC0);
    struct
    {
        eFPGAProcessors p;
        UBYTE command;
    } const micro[] = {{FDSP_INPUT_PROCESSOR, 0x65}, {FDSP_MIX_PROCESSOR, 0x85}, {FDSP_DYNAMICS_PROCESSOR, 0xA5},
                       {FDSP_MONITOR_PROCESSOR, 0xC5}};
    for (auto const& m : micro)
    {
        // The recorder keeps adding transactions, so it is cleared to let index 0 mean the frame
        // of this processor.
        spi.mTransactions.clear();
        driver.WriteAudioProcessorMicroCode(m.p);
        ASSERT_EQ(spi.mTransactions.size(), 1u);
        EXPECT_EQ(spi.mTransactions[0].mData.size(), 56u);
        EXPECT_EQ(spi.mTransactions[0].mData[0], m.command);
    }
    spi.mTransactions.clear();
    // The delay unit has a program load but no microcode, so this call is reported and sends
    // nothing.
    driver.WriteAudioProcessorMicroCode(FDSP_DELAY_UNIT);
    EXPECT_TRUE(log.HasError("Unhandled Audio FPGAProcessor = 4"));
    EXPECT_TRUE(spi.mTransactions.empty());
    EXPECT_TRUE(driver.CheckDSPProgramCode(FDSP_DELAY_UNIT, code.data()));
}

TEST(USBDriverFDSP, OverTheUSBMasterWithoutALinkNothingIsSent)
{
    cUSBSPIMaster spi(nullptr);
    cQueueingUSBDriverFDSP driver(spi);
    ULONG const w = 1;
    driver.SetDSPCommand(FDSP_MIXER, 0, &w, 1);
    driver.TickEvent();
    driver.WriteMixerMicroCode();
    std::vector<ULONGLONG> code(1024, 0);
    driver.LoadDSPProgramCode(FDSP_MIXER, code.data());
    // Without a link the tick still empties the queue, so the command is not held back for a later
    // connection.
    EXPECT_FALSE(driver.CheckDSPCommandBuffers());
}

}  // namespace test_fdsp_driver
