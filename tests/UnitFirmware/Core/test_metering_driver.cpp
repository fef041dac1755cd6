// Metering drivers: the 64-channel driver's bank toggles, block requests and replies on an
// SPI master that scripts its deferred replies, the extraction of 24-bit levels and analyser
// bands, and the table left at zero by a link with nothing behind it and by the Zynq variant.
#include "HardwareFakes.h"
#include "LogCapture.h"
#include "SyscallFixture.h"

#include "UnitFirmware/Core/MeteringDriver.h"
#include "UnitFirmware/Core/Brindlet/USBSPIMaster.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace test_metering_driver {

namespace {
// Deferred replies as the co-processor gives them on the mix FPGA's chip select: four bytes
// shorter than the request, two leading bytes, then 6-byte records. Record i of the n-th
// reply carries the word 0x12000000 | n << 12 | i, with a high byte the reader must drop.
class cMeterSPIMaster : public cRecordingSPIMaster
{
public:
    void SPIDeferredRead(sSPIConfig& config, UBYTE* data, ULONG length) override
    {
        mDeferred.push_back({config, tBytes()});
        ULONG const n = length - 4;
        std::memset(data, 0, n);
        for (ULONG i = 0; 2 + 6 * i + 6 <= n; ++i) {
            ULONG const word = Word(mReplies, i);
            UBYTE* r = data + 2 + 6 * i;
            r[0] = 0xE0;
            r[1] = UBYTE(i);
            r[2] = UBYTE(word >> 24);
            r[3] = UBYTE(word >> 16);
            r[4] = UBYTE(word >> 8);
            r[5] = UBYTE(word);
        }
        ++mReplies;
    }
    static ULONG Word(ULONG reply, ULONG record) { return 0x12000000u | (reply << 12) | record; }
    static ULONG Level(ULONG reply, ULONG record) { return Word(reply, record) & 0xFFFFFF; }
    ULONG mReplies = 0;
    std::vector<sTransaction> mDeferred;
};
} // namespace

TEST(MeteringDriver, OneTickTogglesRequestsAndReadsEveryProcessor)
{
    cMeterSPIMaster spi;
    cMeteringDriver d("Metering Sources", &spi, 64, 32);
    EXPECT_STREQ(d.GetName(), "Metering Sources");
    EXPECT_EQ(d.GetMeterAECDataPointer(), nullptr);
    d.TickEvent();

    // 3 toggles + 11 + 10 + 17 requests, in processor order.
    ASSERT_EQ(spi.mTransactions.size(), 3u + 11u + 10u + 17u);
    ASSERT_EQ(spi.mDeferred.size(), 11u + 10u + 17u);
    struct sExpected {
        UBYTE command;
        UWORD address;
        size_t length;
        bool writeOnly;
    };
    std::vector<sExpected> expected;
    expected.push_back({0x6D, 0xE300, 8, true});
    for (UWORD a : cMeteringDriver::INPUT_ADDRESSES)
        expected.push_back({0x68, a, 390, false});
    expected.push_back({0x8D, 0xE300, 8, true});
    for (UWORD a : cMeteringDriver::MIX_ADDRESSES)
        expected.push_back({0x88, a, 390, false});
    expected.push_back({0xCD, 0xE300, 8, true});
    for (UWORD k = 0; k < 17; ++k)
        expected.push_back({0xC8, UWORD(0xE000 + 0x20 * k), 54, false});
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        auto const& t = spi.mTransactions[i];
        ASSERT_EQ(t.mData.size(), expected[i].length);
        EXPECT_EQ(t.mData[0], expected[i].command);
        EXPECT_EQ(t.mData[1], 0x00);
        EXPECT_EQ(UWORD((t.mData[2] << 8) | t.mData[3]), expected[i].address);
        EXPECT_TRUE(std::all_of(t.mData.begin() + 4, t.mData.end(), [](UBYTE b) { return b == 0; }));
        EXPECT_EQ(t.mConfig.mWriteOnly, expected[i].writeOnly);
        EXPECT_TRUE(t.mConfig.mDeferredRead);
        EXPECT_EQ(t.mConfig.mClockKHz, 48000);
        EXPECT_EQ(t.mConfig.mChipSelect, SPI_CS_MIX_FPGA_COMMAND);
        EXPECT_FALSE(t.mConfig.mModeFlag1 || t.mConfig.mModeFlag2);
    }

    struct sCell {
        const char* what;
        ULONG value, expected;
    } const cells[] = {
        {"input block 0 channel 0", d.GetInputMeter(0, 0), cMeterSPIMaster::Level(0, 0)},
        {"input block 10 channel 63", d.GetInputMeter(10, 63), cMeterSPIMaster::Level(10, 63)},
        {"mix block 0 channel 5", d.GetMixMeter(0, 5), cMeterSPIMaster::Level(11, 5)},
        {"mix block 9 channel 63", d.GetMixMeter(9, 63), cMeterSPIMaster::Level(20, 63)},
        {"analyser A band 0", d.GetRTABandA(0), cMeterSPIMaster::Level(21, 0)},
        {"analyser A band 16", d.GetRTABandA(16), cMeterSPIMaster::Level(21, 1)},
        {"analyser B band 0", d.GetRTABandB(0), cMeterSPIMaster::Level(21, 2)},
        {"analyser B band 30", d.GetRTABandB(30), cMeterSPIMaster::Level(21 + 14, 3)},
        {"analyser A band 15", d.GetRTABandA(15), cMeterSPIMaster::Level(21 + 15, 0)},
        {"analyser B band 15", d.GetRTABandB(15), cMeterSPIMaster::Level(21 + 15, 2)},
        {"monitor value 0", d.GetMonitorMeter(0), cMeterSPIMaster::Level(37, 0)},
        {"monitor value 7", d.GetMonitorMeter(7), cMeterSPIMaster::Level(37, 7)},
        {"out of range", d.GetInputMeter(11, 0) + d.GetMixMeter(0, 64) + d.GetRTABandA(31), 0},
    };
    for (auto const& c : cells)
        EXPECT_EQ(c.value, c.expected) << c.what;
}

TEST(MeteringDriver, RecordExtraction)
{
    UBYTE reply[2 + 6 * 4] = {0xAA, 0xBB, 0xE0, 0x00, 0x12, 0xAB, 0xCD, 0xEF, 0xE0, 0x01, 0xFF, 0xFF, 0xFF, 0xFF,
                              0xE0, 0x02, 0x00, 0x00, 0x00, 0x01, 0xE0, 0x03, 0x80, 0x80, 0x00, 0x00};
    ULONG out[4] = {};
    cMeteringDriver::ExtractFDSPMeterData(reply, out, 4);
    EXPECT_EQ(out[0], 0xABCDEFu);
    EXPECT_EQ(out[1], 0xFFFFFFu);
    EXPECT_EQ(out[2], 0x000001u);
    EXPECT_EQ(out[3], 0x800000u);

    // Band 15: only bands 15 of both analysers; band 31 does not exist.
    cMeteringDriver d("Metering Sources", nullptr, 64, 32);
    d.ExtractRTABandMeterData(reply, 15);
    EXPECT_EQ(d.GetRTABandA(15), 0xABCDEFu);
    EXPECT_EQ(d.GetRTABandB(15), 0x000001u);
    EXPECT_EQ(d.GetRTABandA(30), 0u);
    EXPECT_EQ(d.GetRTABandB(30), 0u);
    d.ExtractRTABandMeterData(reply, 14);
    EXPECT_EQ(d.GetRTABandA(30), 0xFFFFFFu);
    EXPECT_EQ(d.GetRTABandB(30), 0x800000u);
}

namespace {
class MeteringDriverWithRouter : public cSyscallFixture
{
};
} // namespace

TEST_F(MeteringDriverWithRouter, WithoutHardwareTheTableStaysZero)
{
    cLogCapture& log = mLog;
    cUSBSPIMaster usb(nullptr);
    // Each driver registers its own metering-sources object, so the names differ here.
    cMeteringDriver spiDriver("Metering Sources", &usb, 64, 32);
    cMeteringDriver noMaster("Metering Sources 2", nullptr, 64, 32);
    cZynqMeteringDriver zynq("Metering Sources 3", 32, 16, nullptr);
    for (cMeteringDriverBase* d : std::initializer_list<cMeteringDriverBase*>{&spiDriver, &noMaster, &zynq}) {
        for (int tick = 0; tick < 3; ++tick)
            d->TickEvent();
        const ULONG* table = d->GetMeterTable();
        EXPECT_TRUE(std::all_of(table, table + cMeteringDriverBase::TABLE_WORDS, [](ULONG v) { return v == 0; }));
    }
    EXPECT_EQ(zynq.GetInputCount(), 32);
    EXPECT_EQ(zynq.GetMixCount(), 16);
    EXPECT_TRUE(log.Errors().isEmpty()) << log.Errors().join("\n").toStdString();
}

}  // namespace test_metering_driver
