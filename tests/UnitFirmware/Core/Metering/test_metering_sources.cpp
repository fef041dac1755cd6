// "Metering Sources": the two scales of the raw levels, the five blocks as a linked object
// receives them (lengths per unit size, every value at its place), the enable switch, and
// the block of the echo-canceller module only when one is attached.
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include "UnitFirmware/Core/MeteringDriver.h"
#include "UnitFirmware/Core/Metering/MeteringSources.h"
#include "UnitFirmware/Core/ProcessorConstantTables.h"

#include <gtest/gtest.h>

namespace {
// A driver whose table the test fills.
class cScriptedMeteringDriver : public cMeteringDriverBase
{
public:
    using cMeteringDriverBase::cMeteringDriverBase;
    void TickEvent() override {}
    void Set(ULONG index, ULONG raw) { mMeterTable[index] = raw; }
};

SWORD At(QByteArray const& block, int offset)
{
    return SWORD((UBYTE(block[offset]) << 8) | UBYTE(block[offset + 1]));
}

class MeteringSourcesTest : public cSyscallFixture
{
};
} // namespace

TEST(MeteringSourcesConversion, BothScalesAsATable)
{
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
    struct sCase {
        UBYTE inputs;
        UBYTE mixes;
    } const sizes[] = {{64, 64}, {32, 32}, {16, 16}, {64, 32}};
    for (auto const& size : sizes) {
        SCOPED_TRACE(testing::Message() << int(size.inputs) << "/" << int(size.mixes));
        cScriptedMeteringDriver driver("Metering Sources", size.inputs, size.mixes);
        ASSERT_NE(driver.GetMeteringSources(), nullptr);
        EXPECT_STREQ(driver.GetMeteringSources()->GetName(), "Metering Sources");
        // Input 3 set 2, input 3 set 8 (wide), mix 5 set 9 (wide), monitor 7 (wide), band 30 of
        // each analyser, each 0dB-ish at full scale minus one step.
        driver.Set(cMeteringDriverBase::INPUT_OFFSET + 2 * 64 + 3, 0x1FFFFF);
        driver.Set(cMeteringDriverBase::INPUT_OFFSET + 8 * 64 + 3, 0x7FFFFF);
        driver.Set(cMeteringDriverBase::MIX_OFFSET + 9 * 64 + 5, 0x7FFFFF);
        driver.Set(cMeteringDriverBase::MONITOR_OFFSET + 7, 0x7FFFFF);
        driver.Set(cMeteringDriverBase::RTA_A_OFFSET + 30, 0x1FFFFF);
        driver.Set(cMeteringDriverBase::RTA_B_OFFSET + 30, 0x200000);   // full scale: 0 dB

        cRecordingNetObject repeater("SM Meter Repeater", 8);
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
        EXPECT_EQ(At(in1[0].data, 10 * 3 + 4), 14);
        EXPECT_EQ(At(in1[0].data, 10 * 3 + 2), -32767);
        EXPECT_EQ(At(in1[1].data, 8 * 3 + 6), 14);
        EXPECT_EQ(At(in1[2].data, 20 * 5 + 18), 14);
        EXPECT_EQ(At(in1[2].data, 20 * 5 + 16), -32767);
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
    struct sStep {
        QByteArray enable;   // empty: no message
        int blocks;
    } const steps[] = {{QByteArray(), 1}, {QByteArray(1, '\0'), 0}, {QByteArray(), 0}, {QByteArray(1, '\1'), 1},
                       {QByteArray(1, '\7'), 1}};
    for (auto const& s : steps) {
        repeater.ClearReceived();
        if (!s.enable.isEmpty()) {
            page.Send(LOCAL_CONNECTION_ID, driver.GetMeteringSources()->GetHandle(), 0x1000, s.enable);
            Pump();
        }
        Tick();
        EXPECT_EQ(repeater.ReceivedWithMethod(0x1000).size(), s.blocks) << s.enable.toHex().toStdString();
    }
    EXPECT_TRUE(mLog.Errors().isEmpty());
}
