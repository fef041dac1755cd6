// FPGA configuration, the FPGA system-monitor readings and the test module handshake, seen
// through a recording SPI master with scripted replies; with nothing on the bus the
// configuration fails, readings are 0 and the module is not ready.
#include "HardwareFakes.h"
#include "LogCapture.h"

#include "UnitFirmware/Core/FPGALoader.h"
#include "UnitFirmware/Core/MixFPGASensorsDriver.h"
#include "UnitFirmware/Core/Brindlet/USBSPIMaster.h"

#include <gtest/gtest.h>

namespace test_fpga_configuration {

namespace
{
// Nine different bytes, so that a lost, repeated or reordered byte shows when the sent data is
// compared with them.
tBytes const kImage = {1, 2, 3, 4, 5, 6, 7, 8, 9};

// Keeps the recorder and the loader together. The loader is built in Run() and not with the
// struct, because its constructor runs the whole configuration and the scripted replies must be in
// place by then. The recorder is declared first so that it outlives the loader that was given its
// address.
struct sMixLoader
{
    cRecordingSPIMaster spi;
    std::unique_ptr<cFPGALoader> loader;
    void Run()
    {
        // 32000 and 3000 come back in the test as the clocks of the image and of the control
        // writes. The control byte rests at 0xFF; clearing bit 0 gives the 0xFE that pulls PROG_B
        // low.
        loader.reset(new cFPGALoader(&spi, SPI_CS_MIX_FPGA_CONFIG_DATA, kImage.data(), ULONG(kImage.size()),
                                     SPI_CS_FPGA_CONFIG_CONTROL, SPI_CS_FPGA_CONFIG_STATUS, 1, 2, 0x01, 0x01, 0x02,
                                     0, 32000, 3000, 0xFF));
    }
};
}

TEST(FPGALoader, ConfigurationSequence)
{
    struct
    {
        // In the two-byte replies the second byte carries the status: 0x01 is INIT and 0x02 is
        // DONE.
        std::deque<tBytes> replies;   // status replies, in order
        // Status reads made until INIT is seen: two replies of 0 and then 0x01 make 3. The wait is
        // bounded at 100 reads.
        int initReads;
        bool done;
    } const cases[] = {
        {{{0, 0x01}, {0, 0x02}}, 1, true},
        {{{0, 0}, {0, 0}, {0, 0x01}, {0, 0x02}}, 3, true},
        {{{0, 0x01}, {0, 0x01}}, 1, false},   // DONE not set
        {{}, 100, false},                     // INIT never rises: still 100 reads, then the bitstream
    };
    for (auto const& c : cases)
    {
        sMixLoader m;
        m.spi.mReplies = c.replies;
        m.Run();
        EXPECT_EQ(m.loader->Done(), c.done);
        EXPECT_EQ(m.loader->InitReads(), c.initReads);
        auto const& t = m.spi.mTransactions;
        // Two control writes, the INIT reads, the image and one DONE read: 5 transactions when
        // INIT is up at once, 104 when it never rises. The indexing below relies on this count,
        // hence the ASSERT.
        ASSERT_EQ(t.size(), size_t(2 + c.initReads + 1 + 1));
        // PROG_B low then released, write-only at the control clock.
        EXPECT_EQ(t[0].mData, tBytes{0xFE});
        EXPECT_EQ(t[1].mData, tBytes{0xFF});
        for (int i : {0, 1})
        {
            EXPECT_EQ(t[i].mConfig.mChipSelect, SPI_CS_FPGA_CONFIG_CONTROL);
            EXPECT_TRUE(t[i].mConfig.mWriteOnly);
            EXPECT_EQ(t[i].mConfig.mClockKHz, 3000);
        }
        for (int i = 0; i < c.initReads; ++i)
        {
            EXPECT_EQ(t[2 + i].mConfig.mChipSelect, SPI_CS_FPGA_CONFIG_STATUS);
            EXPECT_FALSE(t[2 + i].mConfig.mWriteOnly);
            EXPECT_EQ(t[2 + i].mData.size(), 2u);
        }
        // The image follows the last INIT read, at index 3 after one read and at index 102 after a
        // hundred.
        auto const& data = t[2 + c.initReads];
        EXPECT_EQ(data.mData, kImage);
        EXPECT_EQ(data.mConfig.mChipSelect, SPI_CS_MIX_FPGA_CONFIG_DATA);
        EXPECT_EQ(data.mConfig.mClockKHz, 32000);
        EXPECT_TRUE(data.mConfig.mWriteOnly);
        EXPECT_EQ(t.back().mConfig.mChipSelect, SPI_CS_FPGA_CONFIG_STATUS);
    }
}

// The constructor programs the mix FPGA and then the expander-port FPGA, with five transactions
// for one that shows INIT on the first read. A failure of the first ends the sequence at 5, so the
// second is never started.
TEST(FPGALoader, BothFPGAsOfThe64ChannelUnit)
{
    struct
    {
        // The two FPGAs use different bits of the same status byte: 0x01 and 0x02 for the mix
        // FPGA, 0x04 and 0x08 for the other.
        std::deque<tBytes> replies;
        cSarnelFPGAProgramming::eStatus status;
        size_t transactions;
        const char* error;
    } const cases[] = {
        {{{0, 0x01}, {0, 0x02}, {0, 0x04}, {0, 0x08}}, cSarnelFPGAProgramming::PROGRAMMING_OK, 10, nullptr},
        {{{0, 0x01}, {0, 0x00}}, cSarnelFPGAProgramming::MIX_FPGA_FAILED, 5, "Mix FPGA Programming failed"},
        {{{0, 0x01}, {0, 0x02}, {0, 0x04}, {0, 0x00}}, cSarnelFPGAProgramming::YK_FPGA_FAILED, 10,
         "YK FPGA Programming failed"},
    };
    for (auto const& c : cases)
    {
        cLogCapture log;
        cRecordingSPIMaster spi;
        // Has to precede the next declaration, whose constructor already consumes the replies.
        spi.mReplies = c.replies;
        cSarnelFPGAProgramming programming(&spi);
        EXPECT_EQ(programming.GetStatus(), c.status);
        ASSERT_EQ(spi.mTransactions.size(), c.transactions) << "the expander-port FPGA waits for the mix FPGA";
        EXPECT_EQ(spi.mTransactions[0].mData, tBytes{0xFE});
        // Index 3 is the image: indexes 0 and 1 are the control writes and 2 is the single INIT
        // read.
        EXPECT_EQ(spi.mTransactions[3].mData.size(), size_t(cSarnelFPGAProgramming::MIX_FPGA_IMAGE_SIZE));
        if (c.transactions > 5)
        {
            // The second sequence starts at index 5 with its own control bit low, 0xFD instead of
            // 0xFE, which puts its image at 5 + 3 = 8.
            EXPECT_EQ(spi.mTransactions[5].mData, tBytes{0xFD});
            EXPECT_EQ(spi.mTransactions[8].mData.size(), size_t(cSarnelFPGAProgramming::YK_FPGA_IMAGE_SIZE));
            EXPECT_EQ(spi.mTransactions[8].mConfig.mChipSelect, SPI_CS_EXPANDER_FPGA_CONFIG_DATA);
            EXPECT_EQ(spi.mTransactions[8].mConfig.mClockKHz, 16000);
        }
        if (c.error != nullptr)
        {
            EXPECT_TRUE(log.HasError(c.error));
        }
        else
        {
            EXPECT_TRUE(log.Errors().isEmpty());
        }
    }

    // Nothing on the link: the mix FPGA fails.
    cLogCapture log;
    cUSBSPIMaster absent(nullptr);
    EXPECT_EQ(cSarnelFPGAProgramming(&absent).GetStatus(), cSarnelFPGAProgramming::MIX_FPGA_FAILED);
}

TEST(MixFPGASensors, ConversionsAndReplyOffsets)
{
    // The register holds a 12-bit reading in its upper bits, so 0x9C40 >> 4 = 2500. A reading of 0
    // stands for -273.15 degrees, and 2500 counts add about 307.6 to that.
    EXPECT_NEAR(cMixFPGASensorsDriver::ConvertRawSensorValue(0x9C40 >> 4, cMixFPGASensorsDriver::SENSOR_TEMPERATURE),
                34.45, 0.005);
    // 2500 * 3 / 4096 = 1.831, a full scale of 3 V over 12 bits.
    EXPECT_NEAR(cMixFPGASensorsDriver::ConvertRawSensorValue(2500, cMixFPGASensorsDriver::SENSOR_SUPPLY_VOLTAGE),
                1.831, 0.0005);
    EXPECT_EQ(cMixFPGASensorsDriver::ConvertRawSensorValue(2500, cMixFPGASensorsDriver::eSensorType(7)), 0.0f);

    // Where the reading sits in the reply: from byte 5 in a short reply and from byte 9 otherwise,
    // moved up by one for each prefix byte sent ahead of the command. One prefix gives 10, two
    // give 11.
    struct
    {
        bool shortReply, prefix1, prefix2;
        size_t offset;
        UBYTE device;
    } const layouts[] = {{true, false, false, 5, 0xE0}, {false, true, false, 10, 0x40}, {false, true, true, 11, 0x40}};
    for (auto const& l : layouts)
    {
        cLogCapture log;
        cRecordingSPIMaster spi;
        cMixFPGASensorsDriver sensors(&spi, SPI_CS_MIX_FPGA_COMMAND, l.device, "Kintex",
                                      cMixFPGASensorsDriver::PRINT_CONTROL_LOG_READINGS, l.shortReply, l.prefix1, 0x11,
                                      l.prefix2, 0x22);
        tBytes reply(16, 0);
        reply[l.offset] = 0x9C;
        reply[l.offset + 1] = 0x40;
        // Scripts the first read alone, so the value checked below can come from sensor 0 only.
        spi.mReplies.push_back(reply);
        // 249 ticks stay silent and the 250th starts the readings.
        for (int t = 0; t < 249; ++t)
            sensors.TickEvent();
        EXPECT_TRUE(spi.mTransactions.empty());
        sensors.TickEvent();
        // Twelve sensors, each with an address write followed by a read, so sensor n has its
        // address write at index 2n. The last one is at 22.
        ASSERT_EQ(spi.mTransactions.size(), 24u);
        EXPECT_TRUE(sensors.ValueValid());
        // Still the value of sensor 0 although eleven more sensors were read after it: those
        // readings do not replace the kept one.
        EXPECT_NEAR(sensors.GetValue(), 34.45, 0.005);
        EXPECT_TRUE(log.Others().join("\n").contains("Kintex Core Temperature (C) 34.5"))
            << log.Others().join("\n").toStdString();

        size_t const p = size_t(l.prefix1) + size_t(l.prefix2);
        tBytes address = spi.mTransactions[0].mData;
        tBytes expect;
        if (l.prefix1)
            expect.push_back(0x11);
        if (l.prefix2)
            expect.push_back(0x22);
        tBytes read = expect;
        // The address write is the device code with bit 0 set, for example 0xE1 for 0xE0, and ends
        // with the register number, 0x00 for the first sensor.
        expect.insert(expect.end(), {UBYTE(l.device | 1), 0, 0, 2, 0x00});
        EXPECT_EQ(address, expect);
        EXPECT_TRUE(spi.mTransactions[0].mConfig.mWriteOnly);
        EXPECT_EQ(spi.mTransactions[0].mConfig.mClockKHz, 1000);
        // The read uses bit 2 of the device code instead, 0xE4 for 0xE0, and clocks seven more
        // zero bytes during which the reply arrives.
        read.insert(read.end(), {UBYTE(l.device | 4), 0, 0, 2, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(spi.mTransactions[1].mData, read);
        EXPECT_EQ(spi.mTransactions[1].mData.size(), p + 11);
        // The registers follow the sensor table.
        EXPECT_EQ(spi.mTransactions[2].mData.back(), 0x20);
        EXPECT_EQ(spi.mTransactions[22].mData.back(), 0x2E);
    }

    // Nothing on the bus: the kept reading is the conversion of 0, nothing is logged quietly.
    cLogCapture log;
    cRecordingSPIMaster spi;
    cMixFPGASensorsDriver quiet(&spi, SPI_CS_MIX_FPGA_COMMAND, 0xE0, "Kintex", cMixFPGASensorsDriver::PRINT_CONTROL_QUIET,
                                true, false, 0, false, 0);
    quiet.ReadSensorValue(0);
    EXPECT_NEAR(quiet.GetValue(), -273.15, 0.001);
    quiet.ReadSensorValue(3);   // not kept
    EXPECT_NEAR(quiet.GetValue(), -273.15, 0.001);
    EXPECT_FALSE(log.Others().join("\n").contains("Kintex"));
}

TEST(ModMiniTestDriver, Handshake)
{
    // The status is compared without its top two bits, so READY_CODE with 0xC0 added still counts
    // as ready, while one wrong low bit does not. An empty status means that no reply is scripted.
    struct
    {
        tBytes status;
        bool ready;
    } const cases[] = {{{cModMiniTestDriver::READY_CODE}, true},
                       {{UBYTE(cModMiniTestDriver::READY_CODE | 0xC0)}, true},
                       {{UBYTE(cModMiniTestDriver::READY_CODE ^ 0x01)}, false},
                       {{}, false}};
    for (auto const& c : cases)
    {
        cRecordingSPIMaster spi;
        // The handshake runs in the driver's constructor, so the reply is queued before the driver
        // exists.
        if (!c.status.empty())
            spi.mReplies.push_back(c.status);
        cModMiniTestDriver driver(&spi);
        EXPECT_EQ(driver.Ready(), c.ready);
        ASSERT_EQ(spi.mTransactions.size(), 3u);
        EXPECT_EQ(spi.mTransactions[0].mData, tBytes{cModMiniTestDriver::START_CODE});
        EXPECT_EQ(spi.mTransactions[0].mConfig.mChipSelect, SPI_CS_EXPANSION_MODULE_MESSAGES);
        EXPECT_TRUE(spi.mTransactions[1].mConfig.mReadOnly);
        EXPECT_EQ(spi.mTransactions[1].mConfig.mChipSelect, SPI_CS_EXPANSION_MODULE_STATUS);
        // The third transaction takes place in either case; a module that is not ready gets 0 in
        // place of the acknowledge code.
        EXPECT_EQ(spi.mTransactions[2].mData, tBytes{UBYTE(c.ready ? cModMiniTestDriver::ACKNOWLEDGE_CODE : 0)});
        EXPECT_EQ(spi.mTransactions[2].mConfig.mChipSelect, SPI_CS_EXPANSION_MODULE_STATUS);
    }
    cRecordingSPIMaster spi;
    cModMiniTestDriver driver(&spi);
    // Queued after the handshake is over, so the direct read below takes it: 0xFF loses its top
    // two bits and comes back as 0x3F.
    spi.mReplies.push_back({0xFF});
    EXPECT_EQ(driver.ReadStatusMessage(&spi), 0x3F);
    EXPECT_FALSE(driver.Ready());
}

}  // namespace test_fpga_configuration
