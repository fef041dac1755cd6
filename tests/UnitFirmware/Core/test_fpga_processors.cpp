// FPGA processor accessors, mix engine and delay units: the DSP words they hand to the
// FDSP path (read back from the driver's queues) and their address arithmetic.
#include "HardwareFakes.h"
#include "LogCapture.h"

#include "UnitFirmware/Core/FPGAAudioProc.h"
#include "UnitFirmware/Core/FPGADelayUnit.h"
#include "UnitFirmware/Core/FPGAMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace test_fpga_processors {

namespace
{
using tCommands = std::vector<sQueuedCommand>;

// Reads a DSP word as signed fixed point with 28 fraction bits (268435456 is 2^28): 0x10000000 is
// 1.0 and 0xF0000000 is -1.0. The cast to SLONG is what gives the upper half of the range its
// negative sign.
double Fixed(ULONG w) { return double(SLONG(w)) / 268435456.0; }

}

TEST(FPGAAudioProc, WordFormatsAndAddressesOfTheWriteOperations)
{
    cQueueingFDSPDriver driver;
    cFPGAMonitorProc proc(&driver);   // its SetFlagMemory does nothing; the writes are the base's
    // The constructor has already queued its bring-up words; they are thrown away so that the
    // first case sees its own write alone.
    driver.Drain(FDSP_MONITOR_PROCESSOR);

    // Coefficient words lose their low four bits (0x1234567F becomes 0x12345670), while constants
    // and flags go out unchanged, at 0xE000 and 0xE080 plus their index. Doubles are multiplied by
    // 2^28 and truncated toward zero, so 2.9 steps give 2 and -2.9 steps give -2. A biquad is one
    // command of five words whose first word also has bit 0 set: 0x1F becomes 0x11, but 0x2F
    // becomes 0x20.
    struct
    {
        std::function<void()> write;
        sQueuedCommand expect;
    } const cases[] = {
        {[&] { proc.WriteCoefficientMemory(0x123, 0x1234567F); }, {0x123, {0x12345670}}},
        {[&] { proc.WriteCoefficientMemory(0, 0xFFFFFFFF); }, {0, {0xFFFFFFF0}}},
        {[&] { proc.WriteConstantsMemoryAsULONG(0, 0x1234567F); }, {0xE000, {0x1234567F}}},
        {[&] { proc.WriteConstantsMemoryAsULONG(0x3FF, 7); }, {0xE3FF, {7}}},
        {[&] { proc.WriteFlagMemory(0, 9); }, {0xE080, {9}}},
        {[&] { proc.WriteFlagMemory(63, 9); }, {0xE0BF, {9}}},
        {[&] { proc.WriteConstantsMemoryAsDouble(5, 0.5); }, {0xE005, {0x8000000}}},
        {[&] { proc.WriteConstantsMemoryAsDouble(5, 1.0); }, {0xE005, {0x10000000}}},
        {[&] { proc.WriteConstantsMemoryAsDouble(5, -0.5); }, {0xE005, {0xF8000000}}},
        {[&] { proc.WriteConstantsMemoryAsDouble(5, 1.0 / 268435456.0 * 2.9); }, {0xE005, {2}}},   // truncated
        {[&] { proc.WriteConstantsMemoryAsDouble(5, -1.0 / 268435456.0 * 2.9); }, {0xE005, {0xFFFFFFFE}}},
        {[&] { proc.WriteOneBiquad(40, 0x1F, 0x2F, 0x3F, 0x4F, 0x5F); }, {40, {0x11, 0x20, 0x30, 0x40, 0x50}}},
        {[&] { proc.WriteOneBiquad(40, 0x10, 0, 0, 0, 0); }, {40, {0x11, 0, 0, 0, 0}}},
        {[&] { proc.SetMonitorPFLUtilityCoef(9, 12, 0x10000007); }, {UWORD(256 + 2048 + 12), {0x10000000}}},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        cases[i].write();
        // Draining empties the queue, so a write that queued too much fails in its own case and
        // does not disturb the next.
        EXPECT_EQ(driver.Drain(FDSP_MONITOR_PROCESSOR), tCommands{cases[i].expect}) << "case " << i;
    }
    EXPECT_EQ(proc.ReadCoefficientMemory(3), 0u) << "nothing to read without hardware";

    // No FDSP driver: nothing is written and nothing breaks.
    cFPGAInputProc orphan(nullptr);
    orphan.WriteCoefficientMemory(1, 2);
    orphan.SetFlagMemory(1, 1, true);
    EXPECT_EQ(orphan.ReadCoefficientMemory(1), 0u);
}

TEST(FPGAAudioProc, FlagWordsKeepTheirOtherBits)
{
    cLogCapture log;
    cQueueingFDSPDriver driver;
    cFPGAInputProc input(&driver);
    cFPGAMixProcBrindlet mix(&driver);
    driver.Drain(FDSP_INPUT_PROCESSOR);
    driver.Drain(FDSP_MIX_PROCESSOR);
    // Both processors are driven through the base class pointer, each paired with the queue its
    // words arrive in.
    for (auto p : {std::make_pair(static_cast<cFPGAAudioProc*>(&input), FDSP_INPUT_PROCESSOR),
                   std::make_pair(static_cast<cFPGAAudioProc*>(&mix), FDSP_MIX_PROCESSOR)})
    {
        // The driver takes whole 32-bit flag words, so the processor must remember the bits it set
        // before. In word 3, bit 5 gives 0x20, adding bit 0 gives 0x21, and clearing bit 5 leaves
        // 0x01. Word 4 starts from 0 by itself.
        p.first->SetFlagMemory(3, 5, true);
        p.first->SetFlagMemory(3, 0, true);
        p.first->SetFlagMemory(3, 5, false);
        p.first->SetFlagMemory(4, 31, true);
        EXPECT_EQ(driver.Drain(p.second),
                  (tCommands{{0xE083, {0x20}}, {0xE083, {0x21}}, {0xE083, {0x01}}, {0xE084, {0x80000000}}}));
        // There are 64 flag words of 32 bits, so word 64 and bit 32 are the first values outside.
        // Both are refused with an error and queue nothing.
        p.first->SetFlagMemory(64, 0, true);
        p.first->SetFlagMemory(0, 32, true);
        EXPECT_TRUE(driver.Drain(p.second).empty());
    }
    // Two refused calls for each of the two processors.
    EXPECT_EQ(log.ErrorCount("out of range"), 4);
}

TEST(FPGAInputProc, BringUpSequence)
{
    cQueueingFDSPDriver driver;
    cFPGAInputProc input(&driver);
    EXPECT_EQ(driver.mMicrocodeWrites, std::vector<eFPGAProcessors>{FDSP_INPUT_PROCESSOR});
    EXPECT_EQ(driver.mProgramLoads, std::vector<eFPGAProcessors>{FDSP_INPUT_PROCESSOR});
    EXPECT_EQ(driver.mLastProgram[FDSP_INPUT_PROCESSOR], cFPGAInputProc::INPUT_FDSP_CODE);

    tCommands const commands = driver.Drain(FDSP_INPUT_PROCESSOR);
    // 13 constants, 10 filter words, 32 table entries and 12 more constants. The offsets 13 and 23
    // used below depend on this split, so a word added to the bring-up has to be reflected in
    // them.
    ASSERT_EQ(commands.size(), 13u + 10 + 32 + 12);
    // Read with 28 fraction bits, the words at 0xE000, 0xE001 and 0xE002 are 1, -1 and 0, and
    // those at 0xE004 and 0xE005 are 0.25 and 4. The comparison covers the order of the writes
    // too.
    tCommands const first = {{0xE000, {0x10000000}}, {0xE001, {0xF0000000}}, {0xE002, {0}},
                             {0xE008, {16}},         {0xE004, {0x4000000}},  {0xE005, {0x40000000}},
                             {0xE01C, {2781689}},    {0xE01D, {18892}},      {0xE027, {69895}},
                             {0xE028, {27960}},      {0xE029, {279474}},     {0xE02A, {27960}},
                             {0xE02B, {11629079}}};
    EXPECT_EQ(tCommands(commands.begin(), commands.begin() + 13), first);

    // The two Butterworth filters: in order at their addresses, each word trunc(x·2^28) + 8.
    UWORD const filterAddresses[10] = {0xE00A, 0xE00B, 0xE00C, 0xE00D, 0xE00E, 0xE013, 0xE014, 0xE015, 0xE016, 0xE017};
    // Two runs of five with a gap between them: 0xE00A to 0xE00E for the high-pass and 0xE013 to
    // 0xE017 for the low-pass.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(commands[13 + i].mAddress, filterAddresses[i]);
    // Takes the added 8 off again before converting, so that the filter relations below are tested
    // on the plain coefficients.
    auto coeff = [&](int i) { return Fixed(commands[13 + i].mWords[0] - 8); };
    // High-pass: zero gain at DC, b1 = -2 b0; low-pass: unity gain at DC, b1 = 2 b0.
    EXPECT_NEAR(coeff(0) + coeff(1) + coeff(2), 0.0, 1e-7);
    EXPECT_NEAR(coeff(1), -2 * coeff(0), 1e-7);
    // The gain at DC is the sum of the three feed-forward words divided by 1 - a1 - a2. Words 8
    // and 9 are subtracted because the feedback coefficients are held with the sign with which
    // they are added to the output.
    EXPECT_NEAR((coeff(5) + coeff(6) + coeff(7)) / (1.0 - coeff(8) - coeff(9)), 1.0, 1e-5);
    EXPECT_NEAR(coeff(6), 2 * coeff(5), 1e-7);
    EXPECT_GT(coeff(0), 0.99);   // 150 Hz high-pass at 96 kHz passes almost everything
    EXPECT_LT(coeff(5), 0.25);

    // Maths lookup: ln(2^k)/16 with the low four bits cleared.
    for (int k = 0; k < 32; ++k)
    {
        // 13 constants and 10 filter words come before the table, so entry k is command 23 + k.
        sQueuedCommand const& c = commands[23 + k];
        EXPECT_EQ(c.mAddress, 0xE100 + k);
        EXPECT_EQ(c.mWords[0] & 0xF, 0u);
        // Truncation loses less than one step and the cleared bits up to 15 more, which together
        // stay under the allowed 16 steps of 2^-28.
        EXPECT_NEAR(Fixed(c.mWords[0]), k * std::log(2.0) / 16.0, 16.0 / 268435456.0);
    }
    // Entry 1 worked through: ln(2)/16 * 2^28 is about 11629079.97, truncated to 11629079, and
    // without its low four bits 11629072.
    EXPECT_EQ(commands[24].mWords[0], 11629072u);

    // Negative constants are written as their two's complement word, hence the cast of -1786456 to
    // ULONG.
    tCommands const last = {{0xE003, {0x8000000}},  {0xE006, {0x2000000}},  {0xE009, {2122}},
                            {0xE00F, {ULONG(-1786456)}}, {0xE010, {70888256}}, {0xE011, {0xFD156540}},
                            {0xE012, {14722368}},   {0xE018, {0xFFFEF40}},  {0xE019, {268155232}},
                            {0xE01A, {131329280}},  {0xE01B, {35006560}},   {0xE007, {142615442}}};
    EXPECT_EQ(tCommands(commands.end() - 12, commands.end()), last);
}

TEST(FPGAProcessors, AddressMaps)
{
    cQueueingFDSPDriver driver;
    cFPGAInputProc in(&driver);
    cFPGAMixProcManager manager(&driver);
    cFPGAMonitorProc mon(&driver);
    cFPGAMixProc& mix = *manager.GetFPGAMixProc1();
    // This manager has a single mix processor behind both getters, so a change made through one is
    // seen through the other.
    EXPECT_EQ(manager.GetFPGAMixProc2(), manager.GetFPGAMixProc1());

    // An input channel takes 128 words and a mix channel 256, so channel 9 starts at 9 * 128 =
    // 1152 on the input side and channel 63 at 63 * 256 = 16128 on the mix side. The expected
    // values are written as base plus offset where that helps: the RTA row is 9 * 256 = 256 +
    // 2048, then 30 bands of five words, then offset 14.
    struct
    {
        const char* what;
        UWORD got, expect;
    } const table[] = {
        {"input base 9", in.GetChannelBaseAddress(9), 1152},
        {"input base 63", in.GetChannelBaseAddress(63), 7 * 128 + 7 * 1024},
        {"input PEQ 9", in.GetPEQCoeffBase(9), 1176},
        {"input trim 0", in.GetInputTrimCoefficientAddress(0), 3},
        {"input stereo contribution 1", in.GetStereoImageStereoContributionCoeffAddress(1), 129},
        {"input gate side chain 8", in.GetGateSideChainPEQAddress(8), 1028},
        {"input comp side chain 9", in.GetCompSideChainPEQAddress(9), 1152 + 64},
        {"input insert return 2 / 9", in.GetInsertReturn2ParameterAddress(9), 1152 + 92},
        {"input insert send 2 / 9", in.GetInsertSend2ParamaterAddress(9), 1152 + 95},
        {"input direct out trim 9", in.GetDirectOutTrimAddress(9), 1152 + 96},
        {"input listen point 1", in.GetListenPointPtr(1), 32},
        {"input listen unit 1", in.GetListenUnitPtr(1), 36},
        {"mix base 63", mix.GetChannelBaseAddress(63), 16128},
        {"mix limiter bypass 63", mix.GetLimiterBypassCoefAddress(63), 16345},
        {"mix limiter threshold 1", mix.GetLimiterThresholdAddress(1), 256 + 214},
        {"mix GEQ 8", mix.GetGEQCoeffBase(8), 2048 + 43},
        {"mix GEQ wet 0", mix.GetGEQWetBypassParamAddress(0), 184},
        {"mix comp side chain 2", mix.GetCompSideChainPEQAddress(2), 512 + 185},
        {"mix insert send 2", mix.GetInsertSendParameterAddress(2), 512 + 212},
        {"mix stereo flag", mix.GetCompSCStereoFlag(5), 0},
        {"mix self-keyed flag", mix.GetCompSCSelfKeyedFlag(5), 1},
        {"mix listen point 1", mix.GetListenPointPtr(1), 23},
        {"mix listen unit 0", mix.GetListenUnitPtr(0), 26},
        {"monitor RTA 9 band 30", mon.GetRTABandCoefBaseAddress(9, 30), 256 + 2048 + 150 + 14},
    };
    for (auto const& t : table)
        EXPECT_EQ(t.got, t.expect) << t.what;

    // Offsets of the 17 compressor words from the channel base, in the order of the address list.
    // They are not ascending (79, 81, 82, 80), so sorting them would break the match with the
    // list.
    UWORD const inputOffsets[17] = {74, 75, 76, 77, 79, 81, 82, 80, 83, 84, 87, 86, 85, 89, 90, 91, 88};
    for (UBYTE ch : {UBYTE(0), UBYTE(9), UBYTE(63)})
    {
        sCompressorParamAddressList* li = in.GetCompressorParamAddressList(ch);
        sCompressorParamAddressList* lm = mix.GetCompressorParamAddressList(ch);
        ASSERT_NE(li, nullptr);
        ASSERT_NE(lm, nullptr);
        for (int e = 0; e < 17; ++e)
        {
            EXPECT_EQ(li->mAddress[e], in.GetChannelBaseAddress(ch) + inputOffsets[e]);
            // The mix side uses the same layout 121 words further on. For channel 9 the first
            // entry is 1152 + 74 = 1226 on the input side and 2304 + 195 = 2499 on the mix side.
            EXPECT_EQ(lm->mAddress[e], mix.GetChannelBaseAddress(ch) + inputOffsets[e] + 121);
        }
    }
    // The generators lie 256 words apart with the same six offsets, so the first entry of
    // generator 7 is 1792 + 94 = 1886.
    UWORD const sigGen[6] = {94, 95, 0, 2, 7, 1};
    for (UBYTE n = 0; n < 8; ++n)
        for (int e = 0; e < 6; ++e)
            EXPECT_EQ(mon.GetSigGenParameterList(n)->mAddress[e], n * 256 + sigGen[e]);

    cLogCapture log;
    // Index 64 is the first past the input channels and 8 the first past the generators. Such an
    // index gives a null list and one logged error, so callers have to check the pointer before
    // using it.
    EXPECT_EQ(in.GetCompressorParamAddressList(64), nullptr);
    EXPECT_EQ(mix.GetCompressorParamAddressList(200), nullptr);
    EXPECT_EQ(mon.GetSigGenParameterList(8), nullptr);
    EXPECT_EQ(log.Errors().size(), 3);

    // Building the manager queued the mix bring-up words; they are removed so that the single
    // coefficient write can be compared exactly.
    driver.Drain(FDSP_MIX_PROCESSOR);
    mix.SetMixDirectOutCoefficient(1, 0x1234567F);
    EXPECT_EQ(driver.Drain(FDSP_MIX_PROCESSOR), (tCommands{{256 + 213, {0x12345670}}}));
}

TEST(FPGAInputProc, DirectOutputSourcePoints)
{
    cQueueingFDSPDriver driver;
    cFPGAInputProc in(&driver);
    driver.Drain(FDSP_INPUT_PROCESSOR);
    // The code goes to the constant at 0xE01E. Point 7 has the code 0 as a valid setting, while
    // the unknown points 1, 8 and 255 also write 0 but log an error, so the log is what tells the
    // two apart.
    struct
    {
        int point;
        ULONG code;
        bool error;
    } const points[] = {{0, 0x60, false},  {1, 0, true},      {2, 0x160, false}, {3, 0x170, false}, {4, 0x390, false},
                        {5, 0x560, false}, {6, 0x570, false}, {7, 0x0, false},   {8, 0, true},      {255, 0, true}};
    for (auto const& p : points)
    {
        cLogCapture log;
        in.SetDirectOutSourcePoint(eInputChannelSourcePoint(p.point));
        EXPECT_EQ(driver.Drain(FDSP_INPUT_PROCESSOR), (tCommands{{0xE01E, {p.code}}})) << p.point;
        EXPECT_EQ(log.HasError("Unknown Direct Output Source"), p.error) << p.point;
    }
}

TEST(FPGAProcessors, MixAndMonitorBringUp)
{
    cQueueingFDSPDriver driver;
    cFPGAMixProcManager manager(&driver);
    cFPGAMonitorProc mon(&driver);
    // The microcode and program of each processor are loaded once, in the order in which the
    // objects are built, although the manager offers two mix getters.
    EXPECT_EQ(driver.mMicrocodeWrites, (std::vector<eFPGAProcessors>{FDSP_MIX_PROCESSOR, FDSP_MONITOR_PROCESSOR}));
    EXPECT_EQ(driver.mProgramLoads, (std::vector<eFPGAProcessors>{FDSP_MIX_PROCESSOR, FDSP_MONITOR_PROCESSOR}));

    tCommands const mix = driver.Drain(FDSP_MIX_PROCESSOR);
    // 6 constants, the 32 logarithm entries and 15 more constants.
    ASSERT_EQ(mix.size(), 6u + 32 + 15);
    // The same values as at the start of the input processor's bring-up, but two live elsewhere:
    // 16 goes to 0xE007 instead of 0xE008 and 0x40000000 to 0xE010 instead of 0xE005. Constant
    // addresses cannot be carried over from one processor to another.
    tCommands const head = {{0xE000, {0x10000000}}, {0xE001, {0xF0000000}}, {0xE002, {0}},
                            {0xE007, {16}},         {0xE004, {0x4000000}},  {0xE010, {0x40000000}}};
    EXPECT_EQ(tCommands(mix.begin(), mix.begin() + 6), head);
    EXPECT_EQ(mix[6 + 1], (sQueuedCommand{0xE101, {11629072}}));
    tCommands const tail = {{0xE011, {0x100000}},  {0xE012, {256}},         {0xE003, {0x8000000}},
                            {0xE005, {0x2000000}}, {0xE006, {2122}},        {0xE008, {ULONG(-1786456)}},
                            {0xE009, {70888256}},  {0xE00A, {0xFD156540}},  {0xE00B, {14722368}},
                            {0xE00C, {0xFFFEF40}}, {0xE00D, {268155232}},   {0xE00E, {131329280}},
                            {0xE00F, {35006560}},  {0xE0D7, {61544095}},    {0xE0D8, {55918}}};
    EXPECT_EQ(tCommands(mix.end() - 15, mix.end()), tail);

    tCommands const monitor = driver.Drain(FDSP_MONITOR_PROCESSOR);
    // The monitor processor gets nine constants and no logarithm table. Its word at 0xE000 is 4.0,
    // where the other two processors hold 1.0.
    tCommands const expect = {{0xE000, {0x40000000}}, {0xE003, {0x20000000}}, {0xE004, {0x8000000}},
                              {0xE001, {0xC0000000}}, {0xE002, {0}},          {0xE006, {0x10000000}},
                              {0xE005, {0x100000}},   {0xE008, {256}},        {0xE007, {512}}};
    EXPECT_EQ(monitor, expect);
}

// ---------------------------------------------------------------------------------------------
// Mix engine

TEST(FPGAMixer, GroupsOfSixMixes)
{
    // Groups are mixes divided by six, rounded up: 12 mixes fill 2 groups and 13 need a third. No
    // mixes means no groups, and then no clearing commands either.
    struct
    {
        UBYTE mixes, groups;
    } const table[] = {{0, 0}, {1, 1}, {6, 1}, {7, 2}, {12, 2}, {13, 3}, {16, 3}, {48, 8}};
    for (auto const& t : table)
    {
        cQueueingFDSPDriver driver;
        cFPGAMixer mixer(&driver, 64, t.mixes);
        EXPECT_EQ(mixer.GetGroupCount(), t.groups) << int(t.mixes);
        for (UBYTE m = 0; m < t.mixes; ++m)
        {
            // Mix 13, for example, is slot 1 of group 2.
            EXPECT_EQ(mixer.GetGroupOfMix(m), m / 6);
            EXPECT_EQ(mixer.GetSlotOfMix(m), m % 6);
        }
        // The matrix is cleared row by row with six-word commands: inputs, mixes, returns.
        tCommands const zeroing = driver.Drain(FDSP_MIXER);
        // A group has one row for each input, mix and return. With 16 mixes that is 3 * (64 + 16 +
        // 32) = 336 commands.
        EXPECT_EQ(zeroing.size(), size_t(t.groups) * (64 + t.mixes + 32));
        for (auto const& c : zeroing)
        {
            ASSERT_EQ(c.mWords, std::vector<ULONG>(6, 0));
            // Rows start 8 words apart although just six are used, which lets the address be
            // formed as 8 * row + slot.
            ASSERT_EQ(c.mAddress % 8, 0);
        }
        EXPECT_EQ(driver.mMixerMicrocodeWrites, 1);
    }
}

TEST(FPGAMixer, CrosspointWordsAndAddresses)
{
    cQueueingFDSPDriver driver;
    cFPGAMixer mixer(&driver, 64, 16);
    driver.Drain(FDSP_MIXER);
    // The word is the coefficient shifted up by four with the source index in the low bits:
    // 0x0ABCDEF and 3 give 0xABCDEF3. Mix 13 is group 2, slot 1, so input 5 is in row 2 * 64 + 5 =
    // 133 and the address is 133 * 8 + 1 = 1065.
    mixer.SetInputMixCoefficient(5, 13, 0x0ABCDEF, eInputMixSendSourceIndex(3));
    // The mix rows follow the input rows of all three groups, 3 * 64 = 192 of them: row 192 + 2 *
    // 16 + 3 = 227, address 227 * 8 + 1 = 1817.
    mixer.SetMixMixCoefficient(3, 13, 0x1000000, eMixMixSendSourceIndex(2));
    // The return rows come last, after 192 + 3 * 16 = 240: row 240 + 31 = 271, slot 0, address
    // 2168. A return has no source index, so the low four bits stay 0.
    mixer.SetExpanderReturnMixCoefficient(31, 0, 0x0FFFFFFF);
    mixer.SetInputMixCoefficient(0, 0, 1, eInputMixSendSourceIndex(0));
    EXPECT_EQ(driver.Drain(FDSP_MIXER), (tCommands{{1065, {0xABCDEF3}},
                                                   {1817, {0x10000002}},
                                                   {2168, {0xFFFFFFF0}},
                                                   {0, {0x10}}}));
    // Outside the engine's mixes, inputs or returns: dropped.
    mixer.SetInputMixCoefficient(0, 16, 1, eInputMixSendSourceIndex(0));
    mixer.SetInputMixCoefficient(64, 0, 1, eInputMixSendSourceIndex(0));
    mixer.SetMixMixCoefficient(16, 0, 1, eMixMixSendSourceIndex(0));
    mixer.SetMixMixCoefficient(0, 16, 1, eMixMixSendSourceIndex(0));
    mixer.SetExpanderReturnMixCoefficient(0, 16, 1);
    mixer.SetExpanderReturnMixCoefficient(32, 0, 1);
    EXPECT_TRUE(driver.Drain(FDSP_MIXER).empty());
    EXPECT_EQ(mixer.GetInputDelayCompensation(), 0);
    EXPECT_EQ(mixer.GetMixDelayCompensation(), 0);
}

TEST(FPGAMixer, GeneratedProgram)
{
    // Takes the real number of sources; the program word holds it less one.
    auto word = [](ULONGLONG op, int count, int source, int row, int slot = 0) {
        return cFPGAMixer::BuildProgramWord(UBYTE(count - 1), UWORD(source), 0, UWORD(row), UBYTE(slot), op);
    };
    cQueueingFDSPDriver driver;
    {
        cFPGAMixer mixer(&driver, 8, 2);
        // Sources are numbered through: inputs 0 to 7, mixes 8 and 9, returns from 10. The first
        // input has a word of its own with operation 2, and the others follow with operation 1.
        // After the sources come a word of 3 and one word for each mix, in which two fields
        // advance by one from mix to mix.
        std::vector<ULONGLONG> expect = {word(2, 1, 0, 0), word(1, 7, 1, 1), word(1, 1, 8, 8), word(1, 1, 9, 9),
                                         word(1, 32, 10, 10), 3, 4, 4 + (1ull << 10) + (1ull << 34)};
        // The whole program memory of 1024 words is loaded, with zeros after the last used word.
        expect.resize(1024, 0);
        EXPECT_EQ(driver.mMixerProgram, expect);
    }
    struct
    {
        UBYTE inputs, mixes;
        // The terms are, for a group, the first input, the remaining inputs in blocks of up to
        // 128, the mixes, the returns and the word of 3, and then a word for each mix. Up to four
        // mixes take a source word each, while five or more share one. With 16 mixes there are
        // three groups, so 3 * 5 + 16 = 31.
        int words;
    } const sizes[] = {{64, 4, 1 + 1 + 4 + 1 + 1 + 4}, {64, 5, 1 + 1 + 1 + 1 + 1 + 5},
                       {64, 16, 3 * (1 + 1 + 1 + 1 + 1) + 16}, {140, 6, 1 + 1 + 1 + 1 + 1 + 1 + 6},
                       {1, 1, 1 + 1 + 1 + 1 + 1}, {0, 0, 0}};
    for (auto const& s : sizes)
    {
        std::vector<ULONGLONG> program(1024, 0);
        EXPECT_EQ(cFPGAMixer::GenerateProgram(s.inputs, s.mixes, program.data(), program.size()), s.words)
            << int(s.inputs) << "/" << int(s.mixes);
    }
    // I = 140: input 0, then a block of 128 from input 1, then the last 11 from input 129.
    std::vector<ULONGLONG> program(1024, 0);
    cFPGAMixer::GenerateProgram(140, 6, program.data(), program.size());
    // 1 + 128 + 11 = 140 covers the inputs, so the mixes start at source and row 140.
    EXPECT_EQ(program[1], word(1, 128, 1, 1));
    EXPECT_EQ(program[2], word(1, 11, 129, 129));
    EXPECT_EQ(program[3], word(1, 6, 140, 140));

    cLogCapture log;
    // The program for 64 inputs and 16 mixes needs 31 words; ten are refused with -1 and an error.
    std::vector<ULONGLONG> small(10, 0xEE);
    EXPECT_EQ(cFPGAMixer::GenerateProgram(64, 16, small.data(), small.size()), -1);
    EXPECT_TRUE(log.HasError("Mixer program refused"));
    std::vector<ULONGLONG> fits(31, 0);
    EXPECT_EQ(cFPGAMixer::GenerateProgram(64, 16, fits.data(), fits.size()), 31);
    EXPECT_EQ(cFPGAMixer::GenerateProgram(64, 16, fits.data(), 30), -1) << "one word short";
    EXPECT_EQ(cFPGAMixer::GenerateProgram(64, 129, program.data(), program.size()), -1);
    // Rows beyond the program word's 12-bit row field are refused rather than spill into the slot.
    EXPECT_EQ(cFPGAMixer::GenerateProgram(255, 128, program.data(), program.size()), -1);
    // 11 groups of 128 + 64 + 32 rows make 2464, which is within the limit.
    EXPECT_GT(cFPGAMixer::GenerateProgram(128, 64, program.data(), program.size()), 0);
}

// ---------------------------------------------------------------------------------------------
// Delay units

TEST(FPGADelayUnit, ConfigurationAttempts)
{
    struct
    {
        // One attempt uses two answers, one for the delay unit's program and one for its init
        // sequence, and both must be true. The second check is made even when the first has
        // failed. There are at most five attempts.
        std::deque<bool> answers;
        int checks;
        // The number in the message counts the failed attempts before the good one. A single
        // failure is passed over without an error, as the second case shows.
        const char* error;
    } const cases[] = {
        {{true, true}, 2, nullptr},
        {{false, true, true, true}, 4, nullptr},
        {{true, false, false, true, true, true}, 6, "Delay control required 2 configuration attempts"},
        {{false, false, false, false, false, false, false, false, true, true}, 10,
         "Delay control required 4 configuration attempts"},
        {std::deque<bool>(10, false), 10, "Delay control configuration failed"},
    };
    for (auto const& c : cases)
    {
        cLogCapture log;
        cQueueingFDSPDriver driver;
        // The answers are set before the unit is built, because its constructor makes the
        // attempts.
        driver.mCheckAnswers = c.answers;
        cFPGADelayUnit unit(&driver);
        EXPECT_EQ(driver.mChecks, c.checks);
        // Each check belongs to one program load, the two programs taking turns.
        EXPECT_EQ(driver.mProgramLoads.size(), size_t(c.checks));
        EXPECT_EQ(driver.mProgramLoads[0], FDSP_DELAY_UNIT);
        EXPECT_EQ(driver.mProgramLoads[1], FDSP_DELAY_UNIT_INIT_SEQUENCE);
        if (c.error != nullptr)
        {
            EXPECT_TRUE(log.HasError(c.error)) << log.Errors().join("\n").toStdString();
        }
        else
        {
            EXPECT_TRUE(log.Errors().isEmpty());
        }
        // The closing write of 0 to 0xE000 is queued even when the configuration has failed.
        EXPECT_EQ(driver.Drain(FDSP_DELAY_UNIT), (tCommands{{0xE000, {0}}}));
    }
}

TEST(FPGADelayUnit, DelayWrites)
{
    cQueueingFDSPDriver driver;
    cFPGADelayUnit unit(&driver);
    driver.Drain(FDSP_DELAY_UNIT);
    struct
    {
        UWORD channel;
        ULONG samples;
        // Channels are in banks of 32 that start 64 addresses apart: channel 33 is 1 * 64 + 1 = 65
        // and channel 127 is 3 * 64 + 31 = 223.
        int address;   // -1: nothing written
        const char* error;
    } const cases[] = {{33, 100, 65, nullptr},          {0, 0, 0, nullptr},
                       {127, 65535, 3 * 64 + 31, nullptr}, {64, 1, 128, nullptr},
                       {128, 1, -1, "ChannelNumber out of range"}, {5, 65536, -1, "Delay value too high"}};
    for (auto const& c : cases)
    {
        cLogCapture log;
        unit.WriteDelayAmount(c.channel, c.samples);
        tCommands const got = driver.Drain(FDSP_DELAY_UNIT);
        if (c.address < 0)
        {
            // A refused channel or delay queues nothing, so the earlier setting stays. 65535
            // samples is the longest delay accepted.
            EXPECT_TRUE(got.empty());
        }
        else
        {
            EXPECT_EQ(got, (tCommands{{UWORD(c.address), {c.samples}}})) << c.channel;
        }
        if (c.error != nullptr)
        {
            EXPECT_TRUE(log.HasError(c.error));
        }
    }
    // A channel out of range does not follow the bank rule, which would give 392 for 200. It gets
    // 256, the first address after the four banks.
    EXPECT_EQ(cFPGADelayUnit::GetChannelAddress(200), 256);
}

namespace
{
// Puts ordinary memory in place of the mapped register window, so that the test can read back what
// the unit writes.
class cWindowedZynqDelayUnit : public cZynqFPGADelayUnit
{
public:
    explicit cWindowedZynqDelayUnit(cLinuxMemoryMapper& mapper)
        : cZynqFPGADelayUnit(mapper)
        , mMemory(REGISTERS, 0)
    {
        // Registers() yields the window pointer itself, which is redirected here. The vector must
        // not be resized afterwards, since that could move its data away from under the pointer.
        Registers() = mMemory.data();
    }
    std::vector<ULONGLONG> mMemory;
};
}

TEST(ZynqFPGADelayUnit, RegistersOfTheServedChannels)
{
    cLinuxMemoryMapper mapper;
    cZynqFPGADelayUnit inert(mapper);
    inert.WriteDelayAmount(0, 10);   // no window: nothing happens

    cWindowedZynqDelayUnit unit(mapper);
    unit.WriteDelayAmount(33, 100);
    EXPECT_EQ(unit.mMemory, std::vector<ULONGLONG>(64, 0)) << "channel 33 is not served";
    // Channels 0 to 31 use registers 0 to 31 and channels 64 to 95 use registers 32 to 63. The
    // register holds the samples plus one, so 100 becomes 101, but the value stops at 65535 and
    // the longest delay is stored without the extra one.
    struct
    {
        UWORD channel;
        ULONG samples;
        int reg;
        ULONGLONG value;
    } const cases[] = {{64, 100, 32, 101}, {0, 0, 0, 1}, {31, 65535, 31, 65535}, {95, 7, 63, 8}};
    for (auto const& c : cases)
    {
        unit.WriteDelayAmount(c.channel, c.samples);
        EXPECT_EQ(unit.mMemory[size_t(c.reg)], c.value) << c.channel;
    }
    // -1 marks a channel without a register: 32 and 96 are the first ones after the two served
    // ranges.
    EXPECT_EQ(cZynqFPGADelayUnit::RegisterOfChannel(96), -1);
    EXPECT_EQ(cZynqFPGADelayUnit::RegisterOfChannel(32), -1);
}

}  // namespace test_fpga_processors
