// The unit mic-pre driver on a recording SPI master: board ids and input counts per unit
// type (and per board id read from the bus), the gain lookup clamped to its table, pad and
// phantom bits, the 15-byte frame and the release of the hold line after the first frame.
#include "HardwareFakes.h"
#include "LogCapture.h"

#include "UnitFirmware/Core/HWGPIODriverBase.h"
#include "UnitFirmware/Core/Inputs/UnitMicPreInputDriver.h"

#include <gtest/gtest.h>

#include <map>

namespace test_unit_mic_pre {

namespace {
// Each output write is logged in call order, repeats included, so a hold line released twice would
// show up as two entries. Inputs read as low.
class cRecordingGPIO : public cHWGPIODriverBase
{
public:
    bool GetGPIState(eHWGPIOIdents) override { return false; }
    void SetGPOState(eHWGPIOIdents ident, bool on) override { mSets.push_back({int(ident), on}); }
    std::vector<std::pair<int, bool>> mSets;
};
} // namespace

// An explicit unit type fixes the board id without touching the bus. A type outside the known
// ones, 7 here, still leaves a usable driver: id 0, twelve inputs and the ZRX_64_BRINDLET model,
// with an error logged.
TEST(UnitMicPre, BoardIdAndInputsPerUnitType)
{
    struct sCase {
        int unitType;
        UBYTE boardID;
        UWORD inputs;
        int modelType;
        const char* error;
    } const cases[] = {
        {nZRXUnitType::ZRX_64_BRINDLET, 1, 12, nZRXUnitType::ZRX_64_BRINDLET, nullptr},
        {nZRXUnitType::ZRX_32_TOVEMARK, 16, 12, nZRXUnitType::ZRX_32_TOVEMARK, nullptr},
        {nZRXUnitType::ZRX_16_DUNMOLE, 24, 8, nZRXUnitType::ZRX_16_DUNMOLE, nullptr},
        {7, 0, 12, nZRXUnitType::ZRX_64_BRINDLET, "Unknown unit type"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.unitType);
        // Made before the driver, so that what the constructor logs is captured; a fresh one per
        // case keeps an earlier error from counting for a later row.
        cLogCapture log;
        cRecordingSPIMaster spi;
        cUnitMicPreInputDriver d(&spi, nullptr, nZRXUnitType::eZRXUnitType(c.unitType));
        EXPECT_EQ(d.GetBoardID(), c.boardID);
        EXPECT_EQ(d.GetInputCount(), c.inputs);
        EXPECT_EQ(int(d.GetZRXUnitType()), c.modelType);
        EXPECT_TRUE(spi.mTransactions.empty()) << "the offline unit reads no board id";
        if (c.error)
            EXPECT_TRUE(log.HasError(c.error)) << log.Errors().join("\n").toStdString();
        else
            EXPECT_TRUE(log.Errors().isEmpty()) << log.Errors().join("\n").toStdString();
    }
}

// With ZRX_REAL_HW the constructor reads one byte from the bus and keeps it as the board id even
// when it logs an error. Of the ids tried, only 24 gives eight inputs; the rejected ones fall back
// to twelve.
TEST(UnitMicPre, BoardIdReadFromTheBus)
{
    struct sCase {
        UBYTE reply;
        UWORD inputs;
        const char* error;
    } const cases[] = {
        {1, 12, nullptr}, {2, 12, nullptr}, {16, 12, nullptr}, {24, 8, nullptr},
        {32, 12, "Wrong BoardID!"}, {40, 12, "Wrong BoardID!"}, {0, 12, "Unknown Board ID"}, {99, 12, "Unknown Board ID"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(int(c.reply));
        cLogCapture log;
        cRecordingSPIMaster spi;
        // The reply has to be queued before the driver exists, because the read happens during
        // construction.
        spi.mReplies.push_back({c.reply});
        cUnitMicPreInputDriver d(&spi, nullptr, nZRXUnitType::ZRX_REAL_HW);
        ASSERT_EQ(spi.mTransactions.size(), 1u);
        auto const& t = spi.mTransactions[0];
        EXPECT_TRUE(t.mConfig.mReadOnly);
        EXPECT_EQ(t.mConfig.mClockKHz, 1000);
        EXPECT_EQ(t.mConfig.mChipSelect, SPI_CS_MIC_PRE);
        EXPECT_EQ(t.mData.size(), 1u);
        EXPECT_EQ(d.GetBoardID(), c.reply);
        EXPECT_EQ(d.GetInputCount(), c.inputs);
        if (c.error)
            EXPECT_TRUE(log.HasError(c.error)) << log.Errors().join("\n").toStdString();
        else
            EXPECT_TRUE(log.Errors().isEmpty()) << log.Errors().join("\n").toStdString();
    }
}

// Gains are in 1/256 dB and the table has one row per whole dB, so the fraction is dropped for the
// lookup: 640 is 2.5 dB and takes row 2, with trim 256. Requests are first clamped to 0..15360 (60
// dB), so 20000 gives the last row and -1 the first.
TEST(UnitMicPre, GainLookupStaysInsideItsTable)
{
    struct sCase {
        SWORD gain;
        UBYTE code;
        SWORD trim;
        // The clamped request with its fraction intact: 255 comes back as 255 although row 0 was
        // used, while 20000 comes back as 15360.
        SWORD echoed;
    } const cases[] = {
        {0, 136, -256, 0},        {640, 136, 256, 640},       {255, 136, -256, 255},
        {256, 136, 0, 256},       {40 * 256 + 255, 54, 0, 40 * 256 + 255},
        {15360, 119, 2278, 15360}, {15359, 119, 2022, 15359}, {20000, 119, 2278, 15360},
        {32767, 119, 2278, 15360}, {-1, 136, -256, 0},         {-32768, 136, -256, 0},
    };
    cRecordingSPIMaster spi;
    cUnitMicPreInputDriver d(&spi, nullptr, nZRXUnitType::ZRX_32_TOVEMARK);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.gain);
        d.SetGain(0, c.gain);
        EXPECT_EQ(d.GetGainCode(0), c.code);
        EXPECT_EQ(d.GetGainTrim(0), c.trim);
        EXPECT_EQ(d.GetRouterGain(0), c.trim);
        EXPECT_EQ(d.GetEchoedGain(0), c.echoed);
        SWORD clamped = 0;
        auto const e = cUnitMicPreInputDriver::LookUpGain(c.gain, &clamped);
        EXPECT_EQ(e.mCode, c.code);
        EXPECT_EQ(clamped, c.echoed);
    }
    // Muting replaces the router gain and unmuting restores the trim of the last gain set. That
    // was -32768, clamped to 0, hence -256.
    d.MuteInput(0);
    EXPECT_EQ(d.GetRouterGain(0), cUnitMicPreInputDriver::GAIN_OFF);
    d.UnMuteInput(0);
    EXPECT_EQ(d.GetRouterGain(0), -256);
}

// Each pad and phantom byte serves four inputs, two bits apiece from the lowest up: phantom on the
// even bit, pad on the odd one. At the start the pad bits are set and the phantom bits clear,
// which gives 0xAA.
TEST(UnitMicPre, PadPhantomBitsAndTheFrame)
{
    cRecordingSPIMaster spi;
    cRecordingGPIO gpio;
    cUnitMicPreInputDriver d(&spi, &gpio, nZRXUnitType::ZRX_32_TOVEMARK);
    for (UWORD b = 0; b < 3; ++b)
        EXPECT_EQ(d.GetPadPhantomByte(b), 0xAA);
    EXPECT_FALSE(d.FramePending());

    // Input 5 is the second of byte 1, so its pad is bit 3: 0xAA becomes 0xA2.
    d.SetPad(5, false);
    EXPECT_EQ(d.GetPadPhantomByte(1), 0xA2);
    // Input 11 is the last of byte 2, so its phantom is bit 6: 0xAA becomes 0xEA.
    d.SetPhPwr(11, true);
    EXPECT_EQ(d.GetPadPhantomByte(2), 0xEA);
    d.SetPhPwr(0, true);
    d.SetPad(0, false);
    EXPECT_EQ(d.GetPadPhantomByte(0), 0xA9);
    d.SetPad(12, false);   // beyond the inputs: ignored
    d.SetGain(12, 15360);
    for (UWORD i = 0; i < 12; ++i)
        d.SetGain(i, SWORD((i * 5) * 256));
    EXPECT_TRUE(d.FramePending());

    d.TickEvent();
    ASSERT_EQ(spi.mTransactions.size(), 1u);
    auto const& t = spi.mTransactions[0];
    EXPECT_TRUE(t.mConfig.mWriteOnly);
    EXPECT_EQ(t.mConfig.mClockKHz, 1000);
    EXPECT_EQ(t.mConfig.mChipSelect, SPI_CS_MIC_PRE);
    auto code = [](int dB) { return cUnitMicPreInputDriver::GAIN_TABLE[dB].mCode; };
    // The frame runs from the highest input down: codes 11 and 10, byte 2, codes 9 to 6, byte 1,
    // codes 5 to 2, byte 0, codes 1 and 0. Input i was set to 5 * i dB, so 55 leads.
    tBytes const expected = {code(55), code(50), 0xEA, code(45), code(40), code(35), code(30), 0xA2,
                             code(25), code(20), code(15), code(10), 0xA9, code(5),  code(0)};
    EXPECT_EQ(t.mData, expected);
    EXPECT_FALSE(d.FramePending());
    EXPECT_TRUE(gpio.mSets.empty());

    // The hold line is released on the next tick, once; no frame without a change.
    d.TickEvent();
    d.TickEvent();
    EXPECT_EQ(spi.mTransactions.size(), 1u);
    ASSERT_EQ(gpio.mSets.size(), 1u);
    EXPECT_EQ(gpio.mSets[0], std::make_pair(int(HW_GPIO_2), false));
    EXPECT_TRUE(d.HoldReleased());
}

// The frame keeps its 15-byte layout on a unit with eight inputs; the four codes without an input
// stay at 136. Had the phantom call for input 8 been taken, byte 2 would read 0xAB.
TEST(UnitMicPre, SixteenChannelUnitHasEightInputsButTwelveCodes)
{
    cRecordingSPIMaster spi;
    cUnitMicPreInputDriver d(&spi, nullptr, nZRXUnitType::ZRX_16_DUNMOLE);
    d.SetGain(7, 60 * 256);
    d.SetGain(8, 60 * 256);   // no such input
    d.SetPhPwr(8, true);
    EXPECT_EQ(d.GetGainCode(8), 136);
    EXPECT_EQ(d.GetPadPhantomByte(2), 0xAA);
    d.TickEvent();
    ASSERT_EQ(spi.mTransactions.size(), 1u);
    // Input 7 is the one raised to 60 dB, so its code 119 sits at index 5, after the codes for 11
    // to 8 and the byte between them.
    tBytes const expected = {136, 136, 0xAA, 136, 136, 119, 136, 0xAA, 136, 136, 136, 136, 0xAA, 136, 136};
    EXPECT_EQ(spi.mTransactions[0].mData, expected);
}

// The converter type goes out at once, without a tick, on a different chip select and a faster
// clock than the mic-pre frame. Only the last byte differs between the two unit types.
TEST(UnitMicPre, ConverterTypeForTheMixFPGA)
{
    struct sCase {
        int unitType;
        UBYTE last;
    } const cases[] = {{nZRXUnitType::ZRX_64_BRINDLET, 0}, {nZRXUnitType::ZRX_32_TOVEMARK, 1}};
    for (auto const& c : cases) {
        cRecordingSPIMaster spi;
        cBrindletUnitMicPreInputDriver d(&spi, nullptr, nZRXUnitType::eZRXUnitType(c.unitType));
        d.SetADCType();
        ASSERT_EQ(spi.mTransactions.size(), 1u);
        EXPECT_EQ(spi.mTransactions[0].mData, (tBytes{0xE1, 0x00, 0x00, 0x03, c.last}));
        EXPECT_EQ(spi.mTransactions[0].mConfig.mClockKHz, 48000);
        EXPECT_EQ(spi.mTransactions[0].mConfig.mChipSelect, SPI_CS_MIX_FPGA_COMMAND);
        EXPECT_TRUE(spi.mTransactions[0].mConfig.mWriteOnly);
    }
}

}  // namespace test_unit_mic_pre
