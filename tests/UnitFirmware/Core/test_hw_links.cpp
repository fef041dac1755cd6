// Memory mapper, SPI masters and the USB co-processor link: nothing reaches hardware, reads
// answer zero, and the records that would go down the link have the bytes the co-processor
// expects (checked on an in-memory link).
#include "HardwareFakes.h"
#include "LogCapture.h"

#include "UnitFirmware/Core/TovemarkAndDunmole/AXISPIMaster.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"
#include "UnitFirmware/Core/Brindlet/USBManager.h"
#include "UnitFirmware/Core/Brindlet/USBSPIMaster.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <unistd.h>

namespace test_hw_links {

namespace
{
// Descriptors the process holds that name a device, a UIO node or a memory device.
int OpenDeviceFiles()
{
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    // Returning -1 makes the callers' comparison with 0 fail when the descriptors cannot be
    // listed, instead of passing unchecked.
    if (d == nullptr)
        return -1;
    while (dirent* e = readdir(d))
    {
        char link[512] = {};
        QByteArray path = QByteArray("/proc/self/fd/") + QByteArray(e->d_name);
        // readlink adds no terminating zero, so the returned length bounds the target below.
        // Entries that are no links, such as "." and "..", fail here and are skipped.
        ssize_t len = readlink(path.constData(), link, sizeof(link) - 1);
        if (len <= 0)
            continue;
        QByteArray target(link, int(len));
        if (target.startsWith("/dev/mem") || target.startsWith("/dev/uio") || target.startsWith("/dev/bus/usb") ||
            target.startsWith("/dev/ttyACM") || target.startsWith("/dev/ttyUSB") || target.startsWith("/dev/hidraw"))
            ++n;
    }
    closedir(d);
    return n;
}

// writeOnly stands before readOnly, so a single true after the clock means a write-only transfer.
cSPIMasterBase::sSPIConfig Config(eSPIChipSelect cs, UWORD kHz, bool writeOnly = false, bool readOnly = false,
                                  bool deferred = false)
{
    cSPIMasterBase::sSPIConfig c;
    c.mChipSelect = cs;
    c.mClockKHz = kHz;
    c.mWriteOnly = writeOnly;
    c.mReadOnly = readOnly;
    c.mDeferredRead = deferred;
    return c;
}
}

TEST(HardwareAbsent, MapperMapsNothingWhateverTheWindow)
{
    cLinuxMemoryMapper mapper;
    // The windows include sizes that are no multiple of a page, a single byte, address 0, and a
    // last one whose end runs past 32 bits.
    struct
    {
        ULONG physical, size;
    } const windows[] = {{0x80300000, 512}, {0x81000000, 40}, {0x20000000, 0x400200}, {0xE000A000, 4096},
                         {0x80C00000, 4096}, {0x00000000, 1}, {0xFFFFF000, 0xFFFFFFFF}};
    for (auto const& w : windows)
    {
        EXPECT_EQ(mapper.MapMemory(w.physical, w.size), nullptr) << std::hex << w.physical;
        // A null base must stay null. Adding the register's offset to it would give a pointer that
        // passes a null check and faults when used.
        EXPECT_EQ(mapper.RegisterPointer(nullptr, w.physical), nullptr);
    }
    EXPECT_EQ(mapper.GetPageSize(), 0u);
    EXPECT_EQ(mapper.GetPageOffsetMask(), 0u);
    EXPECT_FALSE(mapper.DeviceOpen());
    EXPECT_EQ(OpenDeviceFiles(), 0);
}

TEST(HardwareAbsent, AXIMasterAndUSBMasterWithoutHardwareSendNothingAndReadZeros)
{
    cLogCapture log;
    cLinuxMemoryMapper mapper;
    cAXISPIMaster axi(mapper);
    cUSBSPIMaster usb(nullptr);
    EXPECT_FALSE(axi.HardwarePresent());
    // Nothing on the bus: start-up steps that wait for devices to settle are skipped.
    EXPECT_FALSE(axi.ReachesHardware());
    EXPECT_FALSE(usb.ReachesHardware());

    // Both masters go through the base class pointer and must behave alike when nothing is
    // attached.
    for (cSPIMasterBase* master : {static_cast<cSPIMasterBase*>(&axi), static_cast<cSPIMasterBase*>(&usb)})
    {
        // 600 bytes are more than the 512 data bytes one USB record carries, so clearing just a
        // first piece would be noticed.
        UBYTE data[600];
        // The 0xA5 fill tells a buffer the master has zeroed from one it never touched.
        memset(data, 0xA5, sizeof(data));
        auto readBack = Config(SPI_CS_MIC_PRE, 1000);
        master->SPITransaction(readBack, data, sizeof(data));
        for (UBYTE b : data)
            ASSERT_EQ(b, 0);

        memset(data, 0xA5, sizeof(data));
        auto writeOnly = Config(SPI_CS_MIX_FPGA_COMMAND, 48000, true);
        master->SPITransaction(writeOnly, data, sizeof(data));
        for (UBYTE b : data)
            ASSERT_EQ(b, 0xA5) << "a write-only transfer leaves the caller's bytes alone";
    }
    EXPECT_EQ(OpenDeviceFiles(), 0);
}

TEST(HardwareAbsent, USBManagerNeverOpensItsDevicePath)
{
    cLogCapture log;
    TCriticalSection cs(QMutex::Recursive);
    // A path that exists and could be opened: the manager still leaves it alone.
    QString const path = QDir::temp().filePath(QString("zrx-usb-link-%1").arg(getpid()));
    {
        // The inner scope closes the empty file before the manager is given its path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        // The manager is destroyed before the size is checked, so anything it might have buffered
        // for the path would be counted too.
        cUSBManager manager(path.toLocal8Bit().constData(), "Version 1.1", cs);
        EXPECT_EQ(manager.GetFile(), nullptr);
        EXPECT_TRUE(manager.Failed());
        EXPECT_STREQ(manager.GetDeviceVersion(), "Unknown");
        EXPECT_TRUE(log.HasError("Unable to open"));
        EXPECT_FALSE(manager.USBGetPortPin(58));
        manager.USBSetPortPin(58, true);
        FILE* image = tmpfile();
        fputs("image", image);
        // Without a link the update reports failure. The image file still belongs to the caller,
        // which closes it.
        EXPECT_FALSE(manager.UpdateFirmware(image));
        fclose(image);
    }
    EXPECT_EQ(QFile(path).size(), 0) << "nothing was written to the path";
    QFile::remove(path);

    // A null path asks for a dummy manager: it has no file either, but unlike an unusable path
    // this does not count as a failure.
    cUSBManager dummy(nullptr, "Version 1.1", cs);
    EXPECT_STREQ(dummy.GetDevicePath(), "Dummy");
    EXPECT_STREQ(dummy.GetDeviceVersion(), "Unknown");
    EXPECT_FALSE(dummy.Failed());
    EXPECT_EQ(dummy.GetFile(), nullptr);
}

TEST(AXISPIMaster, ClockDividerChipSelectAndConfigurationWords)
{
    // Each limit is half of the one before, and a clock exactly on a limit takes the higher code:
    // 25001 gives 2, 25000 gives 3. The values fit code n for clocks above 100000 / 2^n, held
    // between 2 and 7: 1563 lies above 1562.5 and gives 6, 1562 gives 7.
    struct
    {
        UWORD kHz;
        ULONG code;
    } const clocks[] = {{65535, 2}, {25001, 2}, {25000, 3}, {12501, 3}, {12500, 4}, {6251, 4}, {6250, 5},
                        {3126, 5},  {3125, 6},  {1563, 6},  {1562, 7},  {0, 7}};
    for (auto const& c : clocks)
        EXPECT_EQ(cAXISPIMaster::ClockDividerCode(c.kHz), c.code) << c.kHz;

    cLogCapture log;
    // A select is one cleared bit in a word of ones: chip select 0 clears bit 4 and chip select 8
    // clears bit 10. A word of all ones selects nothing.
    ULONG const selects[] = {0xFFFFFFEF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFB,
                             0xFFFFFFFD, 0xFFFFFBFF, 0xFFFFFDFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    for (ULONG cs = 0; cs < 13; ++cs)
        EXPECT_EQ(cAXISPIMaster::ChipSelectTranslation(eSPIChipSelect(cs)), selects[cs]) << cs;
    EXPECT_EQ(cAXISPIMaster::ChipSelectTranslation(eSPIChipSelect(200)), 0xFFFFFFFFu);
    // Seven entries of the table have no line (1 to 4 and 10 to 12), and the call with 200 makes
    // the eighth error.
    EXPECT_EQ(log.ErrorCount("Invalid Chip Select"), 8);

    auto c = Config(SPI_CS_MIC_PRE, 1000);
    // The clock is not part of this word: 1000 kHz has divider code 7, yet the value is 2.
    // Read-only adds 8.
    EXPECT_EQ(cAXISPIMaster::ConfigurationValue(c), 2u);
    c.mReadOnly = true;
    EXPECT_EQ(cAXISPIMaster::ConfigurationValue(c), 10u);
    c.mReadOnly = false;
    c.mWriteOnly = true;
    c.mModeFlag1 = true;
    c.mModeFlag2 = true;
    // Write-only and the two mode flags add 16, 32 and 64 between them. The sum does not show
    // which setting owns which bit.
    EXPECT_EQ(cAXISPIMaster::ConfigurationValue(c), 2u + 16 + 32 + 64);

    cLinuxMemoryMapper mapper;
    cAXISPIMaster axi(mapper);
    UBYTE data[4] = {1, 2, 3, 4};
    auto deferred = Config(SPI_CS_MIC_PRE, 1000, false, false, true);
    axi.SPITransaction(deferred, data, 4);
    EXPECT_TRUE(log.HasError("AXISPIMaster doesn't support deferred reads"));
    // The refusal has to come before the buffer is cleared, because an ordinary read without
    // hardware would have left zeros here.
    EXPECT_EQ(data[0], 1) << "a refused transfer leaves the data alone";
}

TEST(USBSPIMaster, RecordsOfLongTransfersAreCutIntoStartAndDataRecords)
{
    // A start record has 10 bytes before its data and a data record has 4, each followed by at
    // most 512 data bytes. 1300 bytes become 512 + 512 + 276, so the records are 522, 516 and 280
    // long. An exact multiple such as 1024 sends no empty last record.
    struct
    {
        ULONG length;
        std::vector<size_t> records;
    } const cases[] = {{1300, {522, 516, 280}}, {1024, {522, 516}}, {512, {522}}, {513, {522, 5}}, {1, {11}}};
    for (auto const& c : cases)
    {
        cFakeUSBLink link;
        cUSBSPIMaster master(link.File());
        tBytes data(c.length);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = UBYTE(i * 7);
        auto config = Config(SPI_CS_MIX_FPGA_CONFIG_DATA, 48000, true);
        master.SPITransaction(config, data.data(), c.length);
        auto records = link.Records();
        ASSERT_EQ(records.size(), c.records.size()) << c.length;
        for (size_t r = 0; r < records.size(); ++r)
            EXPECT_EQ(records[r].size(), c.records[r]) << c.length << " record " << r;
        tBytes const& start = records[0];
        EXPECT_EQ(start[2], 0x02);
        // The start record announces the length of the whole transfer, high byte first, not just
        // its own share: 1300 is 00 00 05 14.
        ULONG total = (ULONG(start[3]) << 24) | (ULONG(start[4]) << 16) | (ULONG(start[5]) << 8) | start[6];
        EXPECT_EQ(total, c.length);
        EXPECT_EQ(start[7], 14) << "chip select 3 is co-processor pin 14";
        // These two bytes are the mode word, high byte first: 0x0100 is 48000 kHz, write-only.
        EXPECT_EQ(start[8], 0x01);
        EXPECT_EQ(start[9], 0x00);
        // The data arrives in order across the records.
        tBytes joined(start.begin() + 10, start.end());
        for (size_t r = 1; r < records.size(); ++r)
        {
            EXPECT_EQ(records[r][2], 0x03);
            EXPECT_EQ(records[r][3], 0x00);
            joined.insert(joined.end(), records[r].begin() + 4, records[r].end());
        }
        EXPECT_EQ(joined, data);
    }
}

TEST(USBSPIMaster, ReachesHardwareOverAnAttachedLink)
{
    cFakeUSBLink link;
    cUSBSPIMaster master(link.File());
    // An attached link is enough; no reply has been queued and no transfer made.
    EXPECT_TRUE(master.ReachesHardware());
}

TEST(USBSPIMaster, ModeWordsAndPins)
{
    // The speed step is multiplied by 0x0400: 48000 is step 0, 32000 step 1 and 1000 step 7.
    // Write-only adds 0x0100, flag 1 adds 0x8000 and flag 2 adds 0x4000, so 16000 with flag 1 is
    // 0x0800 + 0x8000 = 0x8800. A clock between two steps takes the slower one, as 47999 does.
    struct
    {
        UWORD kHz;
        bool writeOnly, flag1, flag2;
        UWORD mode;
    } const modes[] = {{48000, true, false, false, 0x0100}, {1000, true, false, false, 0x1D00},
                       {32000, false, false, false, 0x0400}, {16000, false, true, false, 0x8800},
                       {9600, false, false, true, 0x4C00},  {4800, false, false, false, 0x1000},
                       {3000, false, false, false, 0x1400}, {2000, false, false, false, 0x1800},
                       {47999, false, false, false, 0x0400}};
    for (auto const& m : modes)
    {
        auto c = Config(SPI_CS_MIC_PRE, m.kHz, m.writeOnly);
        c.mModeFlag1 = m.flag1;
        c.mModeFlag2 = m.flag2;
        EXPECT_EQ(cUSBSPIMaster::ModeWord(c), m.mode) << m.kHz;
    }
    UBYTE const pins[] = {58, 34, 15, 14, 9, 40, 83, 41, 18, 44, 95, 43, 10};
    for (ULONG cs = 0; cs < 13; ++cs)
        EXPECT_EQ(cUSBSPIMaster::TranslateSPI_CS(eSPIChipSelect(cs)), pins[cs]);
    cLogCapture log;
    // A chip select past the table falls back to 58, the pin of chip select 0, and logs an error.
    EXPECT_EQ(cUSBSPIMaster::TranslateSPI_CS(eSPIChipSelect(13)), 58);
    EXPECT_TRUE(log.HasError("Undefined CS translation!"));
}

TEST(USBSPIMaster, RepliesAreReadIntoTheCallersBuffer)
{
    // Chip select 10 keeps four bytes of a 390-byte reply; others read it whole.
    struct
    {
        eSPIChipSelect cs;
        // expectRead counts the bytes taken from the link. With a length of 2 it must be 0;
        // subtracting 4 from an unsigned 2 would wrap to a huge count.
        ULONG length, expectRead;
    } const cases[] = {{SPI_CS_MIX_FPGA_COMMAND, 390, 386}, {SPI_CS_MIC_PRE, 390, 390}, {SPI_CS_MIX_FPGA_COMMAND, 2, 0}};
    for (auto const& c : cases)
    {
        cFakeUSBLink link;
        // The reply is longer than the longest transfer, so a master that reads too much is caught
        // by the count instead of running into the end of the data.
        tBytes reply(400);
        for (size_t i = 0; i < reply.size(); ++i)
            reply[i] = UBYTE(0x40 + i);
        link.Reply(reply);
        cUSBSPIMaster master(link.File());
        tBytes data(c.length, 0xEE);
        auto config = Config(c.cs, 48000);
        master.SPITransaction(config, data.data(), c.length);
        EXPECT_EQ(reply.size() - link.RepliesLeft(), c.expectRead) << c.length;
        for (ULONG i = 0; i < c.expectRead; ++i)
            ASSERT_EQ(data[i], reply[i]);
    }

    // A deferred transfer reads nothing until asked.
    cFakeUSBLink link;
    link.Reply(tBytes(10, 0x11));
    cUSBSPIMaster master(link.File());
    tBytes data(10, 0);
    auto deferred = Config(SPI_CS_MIX_FPGA_COMMAND, 48000, false, false, true);
    master.SPITransaction(deferred, data.data(), 10);
    // The transfer has only been sent. The ten reply bytes stay on the link until SPIDeferredRead
    // fetches them with the same configuration.
    EXPECT_EQ(link.RepliesLeft(), 10u);
    master.SPIDeferredRead(deferred, data.data(), 10);
    // The four-byte rule holds for deferred reads too: 10 - 4 = 6 bytes are read, filling data[0]
    // to data[5], and four remain.
    EXPECT_EQ(link.RepliesLeft(), 4u);
    EXPECT_EQ(data[5], 0x11);
    EXPECT_EQ(data[6], 0x00);

    // Oversized multipart pieces are refused rather than overrun the record.
    cLogCapture log;
    tBytes big(600, 1);
    // Both pieces exceed the 512 data bytes of a record, the second by a single byte, and each
    // logs its own refusal.
    master.SPIMultipartStartTransaction(deferred, big.data(), 600, 600);
    master.SPIMultipartDataTransaction(big.data(), 513);
    EXPECT_EQ(log.ErrorCount("refused"), 2);
}

TEST(USBManager, HandshakeOnAnAttachedLink)
{
    // An older version is accepted and only logs that an update is required. A reply that is no
    // version, or none at all, marks the manager as failed.
    struct
    {
        const char* reply;
        const char* version;
        bool failed;
        const char* error;
    } const cases[] = {{"Version 1.1", "Version 1.1", false, nullptr},
                       {"Version 1.0", "Version 1.0", false, "System update required."},
                       {"Garbage!!!!", "USB Failed", true, "Failed to get Version"},
                       {"", "USB Failed", true, "Failed to get Version"}};
    for (auto const& c : cases)
    {
        cLogCapture log;
        TCriticalSection cs(QMutex::Recursive);
        cFakeUSBLink link;
        // A real reply includes its terminating zero, so "Version 1.1" is 12 bytes. The empty case
        // queues nothing, which stands for a co-processor that stays silent.
        link.Reply(c.reply, strlen(c.reply) + (c.reply[0] ? 1 : 0));
        cUSBManager manager(cUSBManager::sAttachLink(), link.Release(), "Version 1.1", cs);
        EXPECT_STREQ(manager.GetDeviceVersion(), c.version) << c.reply;
        EXPECT_EQ(manager.Failed(), c.failed) << c.reply;
        if (c.error != nullptr)
        {
            EXPECT_TRUE(log.HasError(c.error)) << c.reply;
        }
        else
        {
            EXPECT_TRUE(log.Errors().isEmpty()) << log.Errors().join("\n").toStdString();
        }
    }
}

TEST(USBManager, PortPinRecords)
{
    TCriticalSection cs(QMutex::Recursive);
    cFakeUSBLink link;
    // Replies are taken in the order they were queued. The constructor's handshake must use up
    // exactly these 12 bytes, or the pin answers after them would shift.
    link.Reply("Version 1.1", 12);
    link.Reply(tBytes{0x01, 0x00});
    // The FILE goes to the manager through Release, while the link object lives on and can still
    // show the records written.
    cFakeUSBLink* view = &link;
    cUSBManager manager(cUSBManager::sAttachLink(), link.Release(), "Version 1.1", cs);
    EXPECT_TRUE(manager.USBGetPortPin(41));
    EXPECT_FALSE(manager.USBGetPortPin(42));
    manager.USBSetPortPin(9, true);
    manager.USBSetPortPin(9, false);
    auto records = view->Records();
    // The version request from the constructor comes first, then one record per call. Byte 1 is
    // the length of the whole record, itself included.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0], (tBytes{0x00, 0x03, 0x01}));
    EXPECT_EQ(records[1], (tBytes{0x00, 0x04, 0x0A, 41}));
    EXPECT_EQ(records[2], (tBytes{0x00, 0x04, 0x0A, 42}));
    EXPECT_EQ(records[3], (tBytes{0x00, 0x05, 0x0B, 9, 1}));
    EXPECT_EQ(records[4], (tBytes{0x00, 0x05, 0x0B, 9, 0}));
}

namespace
{
// Reads four bytes, high byte first, so 00 00 03 E8 is 1000. The record must reach at least to at
// + 3.
ULONG BigLong(tBytes const& r, size_t at)
{
    return (ULONG(r[at]) << 24) | (ULONG(r[at + 1]) << 16) | (ULONG(r[at + 2]) << 8) | r[at + 3];
}
}

TEST(USBManager, FirmwareUpdateRecordsResendsAndGiveUp)
{
    // 1000 bytes fill two records exactly: 496 after the 16 header bytes of the first and 504
    // after the 8 of the second.
    tBytes image(1000);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = UBYTE(i * 13 + 5);
    ULONG imageSum = 0;
    for (UBYTE b : image)
        imageSum += b;

    struct
    {
        // One status byte answers each record sent: 0 accepts it, 1 or 2 makes it go out again.
        // With {1, 0, 2, 0} the first record goes twice, then the second twice. The last case
        // rejects the first send and each permitted resend, so the second record is never reached.
        tBytes statuses;
        bool ok;
        std::vector<size_t> records;   // sizes after the version request
    } const cases[] = {
        {{0, 0}, true, {512, 512}},
        {{1, 0, 2, 0}, true, {512, 512, 512, 512}},   // each rejected record goes again
        {tBytes(cUSBManager::MAX_FIRMWARE_RESENDS + 1, 1), false,
         std::vector<size_t>(cUSBManager::MAX_FIRMWARE_RESENDS + 1, 512)},
    };
    for (auto const& c : cases)
    {
        cLogCapture log;
        TCriticalSection cs(QMutex::Recursive);
        cFakeUSBLink link;
        link.Reply("Version 1.1", 12);
        link.Reply(c.statuses);
        cFakeUSBLink* view = &link;
        cUSBManager manager(cUSBManager::sAttachLink(), link.Release(), "Version 1.1", cs);
        FILE* f = tmpfile();
        // The position is left at the end of the file, so UpdateFirmware has to go back to the
        // start itself to find the image.
        fwrite(image.data(), 1, image.size(), f);
        EXPECT_EQ(manager.UpdateFirmware(f), c.ok);
        fclose(f);

        auto records = view->Records();
        // Dropping the version request makes records[0] the first firmware record.
        records.erase(records.begin());
        ASSERT_EQ(records.size(), c.records.size());
        for (size_t r = 0; r < records.size(); ++r)
            EXPECT_EQ(records[r].size(), c.records[r]);
        tBytes const& header = records[0];
        EXPECT_EQ(header[2], 12);
        // Byte 3 tells the first record, 0, from the data record, 1; both have type 12.
        EXPECT_EQ(header[3], 0);
        EXPECT_EQ(BigLong(header, 8), 1000u);
        // The first record carries two sums: bytes 12 to 15 cover the whole image, bytes 4 to 7
        // only this record.
        EXPECT_EQ(BigLong(header, 12), imageSum);
        ULONG sum = 0;
        // The record's sum starts after its own field, at byte 8, so it includes the image size
        // and image sum as well as the data.
        for (size_t i = 8; i < header.size(); ++i)
            sum += header[i];
        EXPECT_EQ(BigLong(header, 4), sum);
        EXPECT_TRUE(std::equal(header.begin() + 16, header.end(), image.begin()));
        if (c.ok)
        {
            // When a record was rejected this is its resend, which must still hold the same part
            // of the image, from byte 496 on.
            tBytes const& data = records.back();
            EXPECT_EQ(data[2], 12);
            EXPECT_EQ(data[3], 1);
            EXPECT_TRUE(std::equal(data.begin() + 8, data.end(), image.begin() + 496));
            ULONG dsum = 0;
            for (size_t i = 8; i < data.size(); ++i)
                dsum += data[i];
            EXPECT_EQ(BigLong(data, 4), dsum);
        }
        else
        {
            EXPECT_TRUE(log.HasError("update abandoned"));
        }
    }
}

}  // namespace test_hw_links
