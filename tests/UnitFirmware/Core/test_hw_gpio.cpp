// Board-signal drivers: the Zynq variant with nothing mapped (reads off, writes nothing,
// bank and mask table, register helpers on a word of the test's own) and the USB variant's
// port-pin records on an attached link (defaults at construction, the pin of each ident,
// unknown idents on pin 0), and without a link.
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"
#include "UnitFirmware/Core/Brindlet/USBHWGPIODriver.h"
#include "UnitFirmware/Core/Brindlet/USBManager.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/ZynqPSGPIODriver.h"
#include "LogCapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

namespace test_hw_gpio {

namespace {

// The write comes before the read for each ident, so a driver that kept the requested state in
// memory would read on and fail here.
TEST(ZynqPSGPIODriverTest, UnmappedReadsOffAndWritesNothing)
{
    cLogCapture log;
    cLinuxMemoryMapper mapper;
    cZynqPSGPIODriver driver(mapper);
    EXPECT_FALSE(driver.IsMapped());
    EXPECT_TRUE(log.Errors().isEmpty()) << log.Errors().join("\n").toStdString();
    for (int i = 0; i < NUMBER_OF_HW_GPIO_IDENTS; ++i) {
        UBYTE bank = 0;
        bool const wired = cZynqPSGPIODriver::GetGPIOMaskFromIdent(eHWGPIOIdents(i), bank) != 0;
        driver.SetGPOState(eHWGPIOIdents(i), true);
        EXPECT_FALSE(driver.GetGPIState(eHWGPIOIdents(i))) << i;
        // Idents 16 to 22 are a gap in the Zynq table and get mask 0. Ident 29 also has no mask,
        // so the loop holds only while the ident count stays at 29 or below.
        EXPECT_EQ(wired, !(i >= 16 && i <= 22)) << i;
    }
}

TEST(ZynqPSGPIODriverTest, BankAndMaskTable)
{
    cLogCapture log;
    struct sCase {
        int ident;
        UBYTE bank;
        ULONG mask;
    };
    // A wired ident gives one bit in one bank: ident 8 is bit 30 of bank 0 and ident 10 is bit 0
    // of bank 1. Mask 0 goes together with bank 255.
    std::vector<sCase> const cases = {
        {0, 1, 0x20},          {1, 1, 0x40},   {2, 2, 0x2000},  {6, 2, 0x10000000}, {8, 0, 0x40000000},
        {9, 0, 0x80000000u},   {10, 1, 0x1},   {13, 0, 0x800000}, {14, 2, 0x40000000}, {23, 2, 0x1},
        {27, 2, 0x10},         {28, 2, 0x20},  {16, 255, 0},    {22, 255, 0},       {29, 255, 0},
        {200, 255, 0},
    };
    for (auto const& c : cases) {
        log.Clear();
        // Starting from 0 shows that the lookup writes 255 itself for an ident it does not know.
        UBYTE bank = 0;
        EXPECT_EQ(cZynqPSGPIODriver::GetGPIOMaskFromIdent(eHWGPIOIdents(c.ident), bank), c.mask) << c.ident;
        EXPECT_EQ(bank, c.bank) << c.ident;
        EXPECT_EQ(log.HasError("No GPO with that Ident"), c.bank == 255) << c.ident;
    }
    // Register helpers on a word of our own.
    volatile ULONG word = 0x10;
    // Setting ORs the mask in: 0x10 with 0x3 gives 0x13, and the bit that was already on stays.
    cZynqPSGPIODriver::SetGPOState(&word, 0x3, true);
    EXPECT_EQ(word, 0x13u);
    // Clearing removes only the masked bit: 0x13 without 0x10 leaves 0x03.
    cZynqPSGPIODriver::SetGPOState(&word, 0x10, false);
    EXPECT_EQ(word, 0x03u);
    // Mask 0 is what an unwired ident yields, so a write with it must change no bit.
    cZynqPSGPIODriver::SetGPOState(&word, 0, true);
    EXPECT_EQ(word, 0x03u);
    EXPECT_TRUE(cZynqPSGPIODriver::GetGPIState(&word, 0x2));
    EXPECT_FALSE(cZynqPSGPIODriver::GetGPIState(&word, 0x4));
    // A null register reads off and swallows the write below, which is the state of a driver with
    // nothing mapped.
    EXPECT_FALSE(cZynqPSGPIODriver::GetGPIState(nullptr, 0x4));
    cZynqPSGPIODriver::SetGPOState(nullptr, 0x4, true);
}

class USBHWGPIODriverTest : public ::testing::Test
{
protected:
    // The records written to the link so far (after the manager's version request).
    QByteArray Written()
    {
        // The manager writes through a buffered FILE, while the reading goes through a second
        // handle on the same path. Without the flush the newest records would be missing.
        fflush(mLink);
        QFile f(mPath);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().mid(3);
    }
    // The explicit length 3 is needed because the record starts with a zero byte, which would end
    // a C string. Set(17, false) is 00 05 0B 11 00; the 5 counts the whole record.
    static QByteArray Set(UBYTE pin, bool on) { return QByteArray("\x00\x05\x0B", 3) + char(pin) + char(on ? 1 : 0); }
    static QByteArray Get(UBYTE pin) { return QByteArray("\x00\x04\x0A", 3) + char(pin); }

    cLogCapture mLog;
    QTemporaryDir mDir;
    QString mPath = mDir.filePath("link");
    // One file serves both directions. After a write the position is at the end, so a read finds
    // no reply. mPath has to be declared before it, since members are initialised in that order.
    FILE* mLink = std::fopen(mPath.toLocal8Bit().constData(), "w+");
    TCriticalSection mSection{QMutex::Recursive};
};

TEST_F(USBHWGPIODriverTest, PinRecordsOnTheLink)
{
    ASSERT_NE(mLink, nullptr);
    cUSBManager usb(cUSBManager::sAttachLink(), mLink, nullptr, mSection);
    cUSBHWGPIODriver driver(&usb);
    // The constructor already sends the default states, in the order ident 1, 0, 2, 4, 3. The
    // order of the records is part of the check.
    EXPECT_EQ(Written(), Set(17, false) + Set(73, false) + Set(11, true) + Set(77, true) + Set(56, true));

    struct sCase {
        char const* name;
        int ident;
        bool set;
        QByteArray record;
        bool unknown;
    };
    // An ident without a pin still sends a record, for pin 0, and logs an error as well.
    std::vector<sCase> const cases = {
        {"PSU 1 status", 21, false, Get(72), false}, {"PSU 2 status", 22, false, Get(76), false},
        {"PLL lock", 17, false, Get(32), false},     {"clock routing", 20, true, Set(90, true), false},
        {"ident 16", 16, true, Set(27, true), false}, {"ident 5 is not wired", 5, true, Set(0, true), true},
        {"ident 29", 29, false, Get(0), true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        mLog.Clear();
        QByteArray const before = Written();
        if (c.set)
            driver.SetGPOState(eHWGPIOIdents(c.ident), true);
        else
            EXPECT_FALSE(driver.GetGPIState(eHWGPIOIdents(c.ident)));   // nothing answers on the link
        // The file only grows, so cutting off the earlier length leaves just the record of this
        // case.
        EXPECT_EQ(Written().mid(before.size()), c.record);
        EXPECT_EQ(mLog.HasError("No GPIO with that Ident"), c.unknown);
    }
    // The base's defaults: 1 off, 0 off, 2 on, 4 on, 3 on.
    QByteArray const before = Written();
    driver.SetupGPODefaultStates();
    EXPECT_EQ(Written().mid(before.size()), Set(17, false) + Set(73, false) + Set(11, true) + Set(77, true) + Set(56, true));
}

TEST_F(USBHWGPIODriverTest, WithoutLinkNothingHappens)
{
    std::fclose(mLink);
    mLink = nullptr;
    cUSBManager usb("", nullptr, mSection);
    cUSBHWGPIODriver driver(&usb);
    // Construction sends default states, so a null manager already has to be tolerated there,
    // before the first call.
    cUSBHWGPIODriver none(nullptr);
    for (int i = 0; i < NUMBER_OF_HW_GPIO_IDENTS; ++i) {
        driver.SetGPOState(eHWGPIOIdents(i), true);
        EXPECT_FALSE(driver.GetGPIState(eHWGPIOIdents(i)));
        EXPECT_FALSE(none.GetGPIState(eHWGPIOIdents(i)));
    }
}

} // namespace

}  // namespace test_hw_gpio
