// The meter-level table (its listed entries word for word, the 15-bit reader) and "Metering
// Sources": the two scales of the raw levels, the five blocks as a linked object receives
// them (lengths per unit size, every value from its driver meter at its place), the enable
// switch, and the block of the echo-canceller module only when one is attached.
#include "RecordingNetObject.h"
#include "ScriptedMeteringDriver.h"
#include "SyscallFixture.h"

#include "UnitFirmware/Core/MeteringDriver.h"
#include "UnitFirmware/Core/Metering/MeteringSources.h"
#include "UnitFirmware/Core/Processing/AECController.h"
#include "UnitFirmware/Core/ProcessorConstantTables.h"

#include "Common/Qt/NonVolatileStorageManager.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace test_metering_sources {

namespace {

// Reads one big-endian 16-bit level. The UBYTE casts matter because char may be signed: a low byte
// of 0x80 or more would sign-extend and overwrite the high byte in the OR. The bytes 0x80 0x01
// give -32767.
SWORD At(QByteArray const& block, int offset)
{
    return SWORD((UBYTE(block[offset]) << 8) | UBYTE(block[offset + 1]));
}

// Adds nothing to the fixture; it gives the TEST_F cases their own suite name with the message
// system running. The table and conversion tests are plain TESTs because they send no messages.
class MeteringSourcesTest : public cSyscallFixture
{
};

// Levels are in 1/256 dB, so entry 1 at -21551 is about -84.2 dB. Entry 0 has no logarithm and
// holds -32767. The fitted part of the table starts at entry 63, straight after this list.
SWORD const LISTED_FIXED_ENTRIES[63] = {
    -32767, -21551, -20038, -19109, -18497, -18025, -17602, -17174, // 0-7
    -16927, -16695, -16476, -16271, -16078, -15896, -15726, -15565, // 8-15
    -15414, -15272, -15139, -15014, -14895, -14784, -14678, -14579, // 16-23
    -14485, -14395, -14310, -14230, -14152, -14078, -14007, -13939, // 24-31
    -13873, -13809, -13747, -13686, -13627, -13569, -13512, -13456, // 32-39
    -13401, -13346, -13292, -13239, -13186, -13133, -13081, -13029, // 40-47
    -12978, -12928, -12878, -12829, -12781, -12734, -12688, -12644, // 48-55
    -12602, -12561, -12523, -12487, -12454, -12424, -12397,         // 56-62
};
} // namespace

TEST(MeterLevelTodB, ListedEntriesWordForWord)
{
    for (int i = 0; i < 63; ++i)
        EXPECT_EQ(gMeterTodBLookup[i], LISTED_FIXED_ENTRIES[i]) << "entry " << i;
    // These are exact values, not tolerances, so a change in how the polynomials are evaluated
    // shows up here even when it moves an entry by a single count.
    struct sCase {
        int entry;
        SWORD level;
    } const cases[] = {
        // Either side of each seam, and the top.
        {62, -12397}, {63, -12333}, {510, -7736}, {511, -7683}, {4094, -3109}, {4095, -3068},
        {16382, 14}, {16383, 14},
        // Inside each polynomial.
        {100, -11362}, {1000, -6222}, {8192, -1531},
        // Entries where a fused multiply-add in the evaluation gives one more (-3254, -851,
        // -69): each product and sum rounded to single precision on its own.
        {3748, -3255}, {11134, -852}, {15867, -70},
        // Reads outside the table take its ends.
        {-5, -32767}, {20000, 14},
    };
    for (auto const& c : cases)
        EXPECT_EQ(gMeterTodBLookup[c.entry], c.level) << "entry " << c.entry;
    // Near 20 log10 of the level throughout the fitted range, and never falling by more
    // than the fits' ripple.
    for (int i = 64; i < 16383; ++i) {
        // The slack of 8 counts is about 0.03 dB. The loop starts at 64 so that entry i - 1 is
        // already a fitted one.
        ASSERT_GE(gMeterTodBLookup[i] + 8, gMeterTodBLookup[i - 1]) << i;
        // The tolerance of 256 counts is 1 dB. For entry 8192 the formula gives about -1541 and
        // the table holds -1531.
        ASSERT_NEAR(gMeterTodBLookup[i], 256.0 * 20.0 * std::log10(i / 16384.0), 256.0) << i;
    }
}

TEST(MeterLevelTodB, FifteenBitMeterValues)
{
    // The reader halves the value to get its entry: 125 reads entry 62, 126 reads entry 63, and
    // 32766 and 32767 both read 16383. From 32768 up the table is bypassed and the level is 0. The
    // sweep further down steps by 61, less than the divisor 64, so it skips no quotient.
    struct sCase {
        ULONG value;
        SWORD level;
    } const cases[] = {
        {0, -32767}, {1, -32767}, {2, -21551}, {125, -12397}, {126, -12333}, {32766, 14}, {32767, 14},
        {32768, 0}, {0xFFFFFFFF, 0},
    };
    for (auto const& c : cases)
        EXPECT_EQ(gMeterTodBLookup.GetdBFromMeter(c.value), c.level) << c.value;
    // A 21-bit raw meter divided by 64 reads as the metering blocks convert it.
    for (ULONG raw = 0; raw < 0x200000; raw += 61)
        ASSERT_EQ(gMeterTodBLookup.GetdBFromMeter(raw / 64), cMeteringSources::Convert21Bit(raw)) << raw;
}

TEST(MeteringSourcesConversion, BothScalesAsATable)
{
    // The narrow scale drops 7 bits and the wide one 9, so both reach entry 16383 one count below
    // full scale: 0x1FFFFF >> 7 and 0x7FFFFF >> 9. That entry is 14, slightly above the 0 given at
    // full scale and beyond, so the two results can be told apart. The same raw 0x200000 is full
    // scale when narrow but entry 0x1000 when wide.
    struct sCase {
        ULONG raw;
        bool wide;
        SWORD level;
    } const cases[] = {
        {0, false, -32767},        {127, false, -32767},   {128, false, gMeterTodBLookup[1]},
        {0x1FFFFF, false, 14},     {0x200000, false, 0},   {0xFFFFFFFF, false, 0},
        {0, true, -32767},         {511, true, -32767},    {0x7FFFFF, true, 14},
        {0x800000, true, 0},       {0x200000, true, gMeterTodBLookup[0x1000]},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.raw << (c.wide ? " wide" : ""));
        EXPECT_EQ(c.wide ? cMeteringSources::Convert23Bit(c.raw) : cMeteringSources::Convert21Bit(c.raw), c.level);
    }
}

TEST_F(MeteringSourcesTest, BlocksReachALinkedObjectWithEveryValueInPlace)
{
    // The last size has different input and mix counts, so a block sized by the wrong count would
    // fail its length check.
    struct sCase {
        UBYTE inputs;
        UBYTE mixes;
    } const sizes[] = {{64, 64}, {32, 32}, {16, 16}, {64, 32}};
    for (auto const& size : sizes) {
        SCOPED_TRACE(testing::Message() << int(size.inputs) << "/" << int(size.mixes));
        cScriptedMeteringDriver driver("Metering Sources", size.inputs, size.mixes);
        ASSERT_NE(driver.GetMeteringSources(), nullptr);
        // The links below find the object by this name.
        EXPECT_STREQ(driver.GetMeteringSources()->GetName(), "Metering Sources");
        // Input 3 set 2, input 3 set 8 (wide), mix 5 set 9 (wide), monitor 7 (wide), band 30 of
        // each analyser, each 0dB-ish at full scale minus one step.
        driver.Set(cMeteringDriverBase::INPUT_OFFSET + 2 * 64 + 3, 0x1FFFFF);
        // The driver's sets lie 64 meters apart whatever the unit size, so set 8 of input 3 is at
        // 8 * 64 + 3 even with 16 inputs. Only the blocks sent out shrink with the unit.
        driver.Set(cMeteringDriverBase::INPUT_OFFSET + 8 * 64 + 3, 0x7FFFFF);
        driver.Set(cMeteringDriverBase::MIX_OFFSET + 9 * 64 + 5, 0x7FFFFF);
        driver.Set(cMeteringDriverBase::MONITOR_OFFSET + 7, 0x7FFFFF);
        driver.Set(cMeteringDriverBase::RTA_A_OFFSET + 30, 0x1FFFFF);
        driver.Set(cMeteringDriverBase::RTA_B_OFFSET + 30, 0x200000);   // full scale: 0 dB

        cRecordingNetObject repeater("SM Meter Repeater", 8);
        // All five sources feed the same destination method, so the blocks can be told apart only
        // by arrival order. 0x1008 is linked too, which makes the count of four below show that
        // its block is not sent, rather than merely not linked.
        for (UWORD m : {0x1001, 0x1002, 0x1003, 0x1007, 0x1008})
            gSystemBuilder->AddLinkCommandToList(
                sParameterLinkingCommand("Metering Sources", m, "SM Meter Repeater", 0x1000, false), false);
        ASSERT_TRUE(PumpUntilLinked());
        Tick();
        auto const in1 = repeater.ReceivedWithMethod(0x1000);
        ASSERT_EQ(in1.size(), 4) << "four blocks without an echo-canceller module";
        EXPECT_EQ(in1[0].data.size(), 10 * size.inputs);
        EXPECT_EQ(in1[1].data.size(), 8 * size.inputs);
        EXPECT_EQ(in1[2].data.size(), 20 * size.mixes);
        EXPECT_EQ(in1[3].data.size(), 140);
        // Each input has five words in the first block, so input 3 set 2 is at 10 * 3 + 4. The
        // word before it belongs to set 1, which was not set and has to stay at -32767.
        EXPECT_EQ(At(in1[0].data, 10 * 3 + 4), 14);
        EXPECT_EQ(At(in1[0].data, 10 * 3 + 2), -32767);
        // The second block starts at set 5 with four words per input, which puts set 8 at byte 6
        // of its input.
        EXPECT_EQ(At(in1[1].data, 8 * 3 + 6), 14);
        EXPECT_EQ(At(in1[2].data, 20 * 5 + 18), 14);
        EXPECT_EQ(At(in1[2].data, 20 * 5 + 16), -32767);
        // The last block is 8 monitor words (16 bytes), then 31 bands of analyser A from byte 16
        // and 31 of analyser B from byte 78: 16 + 62 + 62 = 140. Band 30 is 60 bytes into its
        // analyser.
        EXPECT_EQ(At(in1[3].data, 14), 14);
        EXPECT_EQ(At(in1[3].data, 16 + 60), 14);
        EXPECT_EQ(At(in1[3].data, 78 + 60), 0);
        EXPECT_EQ(At(in1[3].data, 78 + 58), -32767);
    }
}

TEST_F(MeteringSourcesTest, DisabledSendsNothingUntilEnabledAgain)
{
    cScriptedMeteringDriver driver("Metering Sources", 16, 16);
    cRecordingNetObject repeater("SM Meter Repeater", 1);
    cRecordingNetObject page("Page", 0);
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand("Metering Sources", 0x1007, "SM Meter Repeater", 0x1000, false), false);
    ASSERT_TRUE(PumpUntilLinked());
    // The rows run in order on one driver, and the switch keeps its state between them. The third
    // row sends nothing and still expects no block, so a disable has to outlast a single tick. The
    // last row shows that a value other than 1 also enables.
    struct sStep {
        QByteArray enable;   // empty: no message
        int blocks;
    } const steps[] = {{QByteArray(), 1}, {QByteArray(1, '\0'), 0}, {QByteArray(), 0}, {QByteArray(1, '\1'), 1},
                       {QByteArray(1, '\7'), 1}};
    for (auto const& s : steps) {
        repeater.ClearReceived();
        if (!s.enable.isEmpty()) {
            page.Send(LOCAL_CONNECTION_ID, driver.GetMeteringSources()->GetHandle(), 0x1000, s.enable);
            // The switch message has to be delivered before the tick, or that tick would still run
            // with the old setting.
            Pump();
        }
        Tick();
        EXPECT_EQ(repeater.ReceivedWithMethod(0x1000).size(), s.blocks) << s.enable.toHex().toStdString();
    }
    EXPECT_TRUE(mLog.Errors().isEmpty());
}

TEST_F(MeteringSourcesTest, EveryDriverMeterReachesItsPlaceInItsBlock)
{
    QTemporaryDir dir;
    cNonVolatileStorageManager store(dir.filePath("nv.bin"), 0x10000, false, true);
    ASSERT_TRUE(store.IsValid());
    constexpr UBYTE INPUTS = 64, MIXES = 32;
    cScriptedMeteringDriver driver("Metering Sources", INPUTS, MIXES);
    // The controller's ganging object links itself to the channel mapper.
    cRecordingNetObject mapper("Channel Mapper", 9);
    // Declared after the driver and the mapper, so it is destroyed before both. The driver
    // therefore has to let go of it at the end of the test.
    cAECController aec(nullptr, store, "AEC Channel %d");
    driver.SetAECController(&aec);

    // Every meter its own raw value, spread over the whole 21-bit or 23-bit range (and
    // past it) so that neighbours read different entries.
    ULONG next = 1;
    // A fixed start value makes the sequence the same on every run. The modulus is 9/8 of full
    // scale, so roughly one value in nine lands at or past full scale and takes the 0 dB path.
    auto raw = [&](ULONG fullScale) {
        next = (next * 1103515245u + 12345u) & 0x7FFFFFFF;
        return next % (fullScale + fullScale / 8);
    };
    // Expected values come from the converters themselves, which have their own table test above;
    // what this test proves is the placement.
    auto conv = [](ULONG r, bool wide) {
        return wide ? cMeteringSources::Convert23Bit(r) : cMeteringSources::Convert21Bit(r);
    };
    // The expected content of each block, built value by value from the driver's sets.
    std::vector<SWORD> in1, in2, mix, monitor, aecBlock;
    // The channel is the outer loop because a block holds all the words of one channel together.
    // Sets 0-4 go to the first block and 5-8 to the second, with 7 and 8 on the wide scale. Sets 9
    // and 10 get values but are expected in neither block, so one that slipped in would shift the
    // words after it.
    for (ULONG i = 0; i < INPUTS; ++i) {
        for (ULONG set = 0; set < 11; ++set) {
            bool const wide = set == 7 || set == 8;
            ULONG const r = raw(wide ? 0x800000 : 0x200000);
            driver.SetInput(set, i, r);
            if (set < 5)
                in1.push_back(conv(r, false));
            else if (set < 9)
                in2.push_back(conv(r, wide));
        }
    }
    for (ULONG m = 0; m < MIXES; ++m)
        for (ULONG set = 0; set < 10; ++set) {
            bool const wide = set >= 8;
            ULONG const r = raw(wide ? 0x800000 : 0x200000);
            driver.SetMix(set, m, r);
            mix.push_back(conv(r, wide));
        }
    for (ULONG k = 0; k < 8; ++k) {
        ULONG const r = raw(0x800000);
        driver.Set(cMeteringDriverBase::MONITOR_OFFSET + k, r);
        monitor.push_back(conv(r, true));
    }
    // Both analysers are filled in one loop, but the block carries all of A before B, so B's
    // levels wait here and are appended afterwards.
    std::vector<SWORD> right;
    for (ULONG b = 0; b < 31; ++b) {
        ULONG const a = raw(0x200000), c = raw(0x200000);
        driver.Set(cMeteringDriverBase::RTA_A_OFFSET + b, a);
        driver.Set(cMeteringDriverBase::RTA_B_OFFSET + b, c);
        monitor.push_back(conv(a, false));
        right.push_back(conv(c, false));
    }
    monitor.insert(monitor.end(), right.begin(), right.end());
    ULONG* aecMeters = aec.GetMeterDataPointer();
    for (int k = 0; k < 48; ++k) {
        // The first two values straddle the lowest step of the wide scale: 511 >> 9 is entry 0 and
        // 512 >> 9 is entry 1. They are written straight into the controller's own meter array.
        aecMeters[k] = k == 0 ? 511 : k == 1 ? 512 : raw(0x800000);
        aecBlock.push_back(conv(aecMeters[k], true));
    }
    EXPECT_EQ(aecBlock[0], -32767);
    EXPECT_EQ(aecBlock[1], gMeterTodBLookup[1]);

    cRecordingNetObject repeater("Unit Repeater", 8);
    // Each block has its own destination here, so content is matched by method and the order can
    // be checked separately.
    struct sLink {
        UWORD source, destination;
        std::vector<SWORD> const* expected;
    } const links[] = {{0x1001, 0x1000, &in1}, {0x1002, 0x1001, &in2}, {0x1003, 0x1002, &mix},
                       {0x1007, 0x1006, &monitor}, {0x1008, 0x1007, &aecBlock}};
    for (auto const& l : links)
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand("Metering Sources", l.source, "Unit Repeater", l.destination), false);
    ASSERT_TRUE(PumpUntilLinked());
    Tick();
    // Methods below PARAMETER_BASE are not blocks and are left out of the order.
    QVector<UWORD> order;
    for (auto const& r : repeater.Received())
        if (r.method >= PARAMETER_BASE)
            order << r.method;
    EXPECT_EQ(order, (QVector<UWORD>{0x1000, 0x1001, 0x1002, 0x1006, 0x1007}));
    struct sLength {
        UWORD method;
        int bytes;
    } const lengths[] = {{0x1000, 640}, {0x1001, 512}, {0x1002, 640}, {0x1006, 140}, {0x1007, 96}};
    // The lengths follow from 64 inputs and 32 mixes: 10 * 64, 8 * 64, 20 * 32, the fixed 140, and
    // 2 * 48 for the echo-canceller module.
    for (auto const& l : lengths) {
        auto const got = repeater.ReceivedWithMethod(l.method);
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0].data.size(), l.bytes) << std::hex << l.method;
    }
    for (auto const& l : links) {
        SCOPED_TRACE(testing::Message() << std::hex << l.source);
        QByteArray const block = repeater.ReceivedWithMethod(l.destination).value(0).data;
        // The size has to match before the loop, since At does no bounds check of its own.
        ASSERT_EQ(block.size(), int(2 * l.expected->size()));
        for (size_t k = 0; k < l.expected->size(); ++k)
            ASSERT_EQ(At(block, int(2 * k)), (*l.expected)[k]) << "value " << k;
    }
    // Detaches the controller while it still exists; the driver outlives it and would otherwise
    // keep a dangling pointer.
    driver.SetAECController(nullptr);
}

}  // namespace test_metering_sources
