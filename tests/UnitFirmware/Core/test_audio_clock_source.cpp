// "Audio Clock Source": the stored choice across a restart on the same 2 MiB store, the
// parameter and status messages as a table, and the 64-channel driver's co-processor
// messages and port pins.
#include "UnitFirmware/Core/AudioClockSource.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/ZynqClockControl.h"

#include <QIODevice>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace test_audio_clock_source {

namespace {

// A co-processor link: records what is written, answers reads from a queue.
class cFakeDevice : public QIODevice
{
public:
    // Unbuffered, so that a read goes straight to readData and finds the answers a test queued
    // just before.
    cFakeDevice() { open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    QByteArray written;
    QByteArray answers;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // An empty queue gives 0 bytes and not -1, so a silent co-processor looks like one with no
        // data yet rather than a failed device.
        qint64 const n = qMin<qint64>(maxSize, answers.size());
        memcpy(data, answers.constData(), size_t(n));
        answers.remove(0, int(n));
        return n;
    }
    qint64 writeData(char const* data, qint64 size) override
    {
        written.append(data, int(size));
        return size;
    }
};

// Keeps the last level set on each pin. Reading a pin that was never set through operator[] gives
// false, so an EXPECT_FALSE on gpo also passes for an untouched pin.
class cFakeGPIO : public cHWGPIODriverBase
{
public:
    bool GetGPIState(eHWGPIOIdents) override { return false; }
    void SetGPOState(eHWGPIOIdents ident, bool on) override { gpo[ident] = on; }
    std::map<int, bool> gpo;
};

class AudioClockSourceTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        // Only the path is made here. The directory is new for each test, so the first store
        // opened on the path starts without earlier settings, and a second one on the same path
        // plays the restart.
        mStorePath = mDir.filePath("nv.bin");
    }
    QByteArray Ask(cRecordingNetObject& client, UWORD handle, UWORD method, QByteArray const& data = QByteArray())
    {
        client.ClearReceived();
        client.Send(LOCAL_CONNECTION_ID, handle, method, data);
        Pump();
        auto const r = client.ReceivedWithMethod(M_REPLY_OK);
        return r.isEmpty() ? QByteArray("<none>") : r.last().data;
    }
    QTemporaryDir mDir;
    QString mStorePath;
};

} // namespace

TEST_F(AudioClockSourceTest, FreshStoreGivesTheInternalClockAndTheChoiceSurvivesARestart)
{
    {
        // The inner block ends the first run: client, driver and store are destroyed in that
        // order, before the same path is opened again below. The store is declared ahead of the
        // driver because the driver holds a pointer to it.
        cNonVolatileStorageManager store(mStorePath, 0x200000, false, true);
        cClockSourceSelectorDriver driver(&store);
        driver.Initialise();
        EXPECT_EQ(driver.GetSelector()->GetSource(), 0);
        EXPECT_TRUE(driver.GetPLLLocked());
        EXPECT_STREQ(driver.GetSelector()->GetName(), "Audio Clock Source");
        cRecordingNetObject client("Config Page", 1);
        client.Send(LOCAL_CONNECTION_ID, driver.GetSelector()->GetHandle(), 0x1000, QByteArray(1, '\1'));
        Pump();
        EXPECT_EQ(driver.GetSelector()->GetSource(), 1);
        EXPECT_FALSE(driver.IsInternal());
    }
    cNonVolatileStorageManager store(mStorePath, 0x200000, false, true);
    cClockSourceSelectorDriver driver(&store);
    driver.Initialise();
    EXPECT_EQ(driver.GetSelector()->GetSource(), 1);
    EXPECT_FALSE(driver.IsInternal());
    cRecordingNetObject client("Config Page", 1);
    // Method 11 answers with two bytes, the version 1 and then the source, here 1 as well.
    EXPECT_EQ(Ask(client, driver.GetSelector()->GetHandle(), 11).toHex().toStdString(), "0101");
}

TEST_F(AudioClockSourceTest, MessagesAsATable)
{
    cNonVolatileStorageManager store(mStorePath, 0x200000, false, true);
    cClockSourceSelectorDriver driver(&store);
    driver.Initialise();
    cRecordingNetObject page("Config Page", 1);
    // The sender is not the linked page, so what the page receives comes through the link and can
    // be counted.
    cRecordingNetObject sender("Scene Engine", 0);
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand("Audio Clock Source", 0x1000, "Config Page", 0x1000, true), false);
    ASSERT_TRUE(PumpUntilLinked());
    ASSERT_EQ(page.ReceivedWithMethod(0x1000).size(), 1);   // the current source at once
    EXPECT_EQ(page.ReceivedWithMethod(0x1000).last().data.toHex().toStdString(), "00");

    // The rows run in order on one driver, so each starts from the source the row before it left:
    // the refused messages after "Mirobus" expect 2 because that row stored 2.
    struct sCase {
        char const* what;
        UWORD method;
        QByteArray data;
        SLONG source;     // stored afterwards
        // A parameter message is passed on even when it repeats the stored value, while a status
        // record is passed on only if it changes the source.
        int informs;      // parameter messages the page receives
        // Part of the expected error text; null means that the row must log no error at all.
        char const* error;
    } const cases[] = {
        {"parameter: I/O port", 0x1000, QByteArray(1, '\1'), 1, 1, nullptr},
        {"parameter: the same again is passed on", 0x1000, QByteArray(1, '\1'), 1, 1, nullptr},
        {"status 10 with the stored source", 10, QByteArray::fromHex("0101"), 1, 0, nullptr},
        {"status 10: Mirobus", 10, QByteArray::fromHex("0102"), 2, 1, nullptr},
        {"status 10 of version 2", 10, QByteArray::fromHex("0200"), 2, 0, "Mismatch version numbers"},
        {"status 10 too short", 10, QByteArray::fromHex("01"), 2, 0, "2 expected"},
        {"parameter without data", 0x1000, QByteArray(), 2, 0, "without data"},
        {"parameter out of range is stored as it came", 0x1000, QByteArray(1, '\7'), 7, 1, "Invalid eClockSource"},
        {"parameter: internal", 0x1000, QByteArray(1, '\0'), 0, 1, nullptr},
    };
    for (auto const& c : cases) {
        // Both the page and the log are emptied so that the counts and errors below belong to this
        // row alone.
        page.ClearReceived();
        mLog.Clear();
        sender.Send(LOCAL_CONNECTION_ID, driver.GetSelector()->GetHandle(), c.method, c.data);
        Pump();
        EXPECT_EQ(driver.GetSelector()->GetSource(), c.source) << c.what;
        EXPECT_EQ(page.ReceivedWithMethod(0x1000).size(), c.informs) << c.what;
        if (c.informs)
            EXPECT_EQ(page.ReceivedWithMethod(0x1000).last().data, QByteArray(1, char(c.source))) << c.what;
        if (c.error)
            EXPECT_TRUE(mLog.HasError(c.error)) << c.what;
        else
            EXPECT_TRUE(mLog.Errors().isEmpty()) << c.what << ": " << mLog.Errors().join("|").toStdString();
    }
    EXPECT_EQ(Ask(sender, driver.GetSelector()->GetHandle(), 11).toHex().toStdString(), "0100");
    EXPECT_EQ(cClockSourceSelectorDriver::GetStageBoxClockSourceFromeClockSource(CLOCK_SOURCE_MIROBUS), 2);
    // 5 is not one of the named sources and falls back to 0.
    EXPECT_EQ(cClockSourceSelectorDriver::GetStageBoxClockSourceFromeClockSource(eClockSource(5)), 0);
}

TEST_F(AudioClockSourceTest, BrindletDriverMessagesAndPins)
{
    cNonVolatileStorageManager store(mStorePath, 0x200000, false, true);
    cFakeDevice device;
    cFakeGPIO gpio;
    cClockSourceSelectorDriverBrindlet driver(&store, &device, &gpio);
    driver.Initialise();
    EXPECT_FALSE(gpio.gpo[HW_GPIO_18]);
    EXPECT_FALSE(gpio.gpo[HW_GPIO_20]);
    // Initialise leaves the setting waiting and the first tick sends it. The message ends in 01
    // for the internal clock; the one for Mirobus further down differs just in ending in 00.
    driver.TickEvent();   // the pending setting: internal
    EXPECT_EQ(device.written.toHex().toStdString(), "00041001");
    device.written.clear();
    for (int i = 0; i < 25; ++i)
        driver.TickEvent();
    EXPECT_TRUE(gpio.gpo[HW_GPIO_17]);   // the internal clock counts as locked
    EXPECT_TRUE(device.written.isEmpty());

    // The pins change within the call, but the co-processor message waits for the next tick.
    driver.SetClkConfigByte(CLOCK_SOURCE_MIROBUS);
    EXPECT_TRUE(gpio.gpo[HW_GPIO_18]);
    EXPECT_TRUE(gpio.gpo[HW_GPIO_19]);
    EXPECT_FALSE(gpio.gpo[HW_GPIO_20]);
    driver.TickEvent();
    EXPECT_EQ(device.written.toHex().toStdString(), "00041000");
    device.written.clear();
    // The answer has to be queued before the ticks, because the poll falls somewhere within them.
    // Comparing the whole of what was written with one request shows that 25 ticks make exactly
    // one poll.
    device.answers = QByteArray(1, '\3');
    for (int i = 0; i < 25; ++i)
        driver.TickEvent();
    EXPECT_EQ(device.written.toHex().toStdString(), "00030e");
    EXPECT_TRUE(driver.GetPLLLocked());
    EXPECT_TRUE(gpio.gpo[HW_GPIO_17]);
    // No answer: the last state stays.
    device.written.clear();
    // The queue is empty now: the request still goes out, but without an answer the lock state
    // must not change.
    for (int i = 0; i < 25; ++i)
        driver.TickEvent();
    EXPECT_EQ(device.written.toHex().toStdString(), "00030e");
    EXPECT_TRUE(driver.GetPLLLocked());
    // An answer of 3 was taken as locked; 1 is taken as not locked, and pin 17 follows.
    device.answers = QByteArray(1, '\1');
    for (int i = 0; i < 25; ++i)
        driver.TickEvent();
    EXPECT_FALSE(driver.GetPLLLocked());
    EXPECT_FALSE(gpio.gpo[HW_GPIO_17]);
}

TEST_F(AudioClockSourceTest, WithoutDeviceOrStoreNothingIsSent)
{
    cFakeGPIO gpio;
    cClockSourceSelectorDriverBrindlet driver(nullptr, nullptr, &gpio);
    EXPECT_TRUE(mLog.HasError("no non-volatile storage"));
    driver.Initialise();
    driver.SetClkConfigByte(CLOCK_SOURCE_IO_PORT);
    // 60 ticks cover two of the 25-tick poll periods, so both the pending setting and the poll
    // meet the null device.
    for (int i = 0; i < 60; ++i)
        driver.TickEvent();
    EXPECT_FALSE(driver.IsUpdatePending());
    // SetClkConfigByte drives the hardware side and leaves the selector's stored source alone.
    EXPECT_EQ(driver.GetSelector()->GetSource(), 0);
}

TEST_F(AudioClockSourceTest, ThirtyTwoChannelDriverRefusesMirobusAndPollsThePLLRegister)
{
    cNonVolatileStorageManager store(mStorePath, 0x200000, false, true);
    // Nothing is mapped here, so the clock control's status register reads 0. Mapper and clock are
    // declared before the driver so that they outlive it.
    cLinuxMemoryMapper mapper;
    cFakeGPIO gpio;
    cZynqClockControl clock(nullptr, &gpio, mapper);
    cClockSourceSelectorDriverTovemark driver(&store, &clock);
    driver.Initialise();
    EXPECT_TRUE(driver.GetPLLLocked()) << "the internal clock counts as locked";
    struct sCase {
        eClockSource source;
        bool internal;
        // Non-null where the refusal must be reported. It appears among the log's other messages,
        // not its errors, which is why the check for no errors at the end still holds.
        char const* notification;
    } const cases[] = {
        {CLOCK_SOURCE_IO_PORT, false, nullptr},
        {CLOCK_SOURCE_MIROBUS, false, "Invalid clock source - Mirobus"},
        {CLOCK_SOURCE_UNIT_INTERNAL, true, nullptr},
    };
    for (auto const& c : cases) {
        mLog.Clear();
        driver.SetClkConfigByte(c.source);
        EXPECT_EQ(driver.IsInternal(), c.internal) << c.source;
        EXPECT_TRUE(driver.IsUpdatePending()) << c.source;
        bool const notified = mLog.Others().join("|").contains("Invalid clock source - Mirobus");
        EXPECT_EQ(notified, c.notification != nullptr) << c.source;
        driver.TickEvent();
        EXPECT_FALSE(driver.IsUpdatePending()) << "nothing to send: the register was written at once";
    }
    // The register poll runs whatever the source: unmapped, the status reads 0 (not locked).
    EXPECT_TRUE(driver.GetPLLLocked());
    // The poll comes on the 25th tick: 3 + 21 = 24 ticks still show the old state, and one more
    // reads the register.
    for (int i = 0; i < 21; ++i)   // 3 ticks above, 21 here
        driver.TickEvent();
    EXPECT_TRUE(driver.GetPLLLocked()) << "24 ticks: not yet polled";
    driver.TickEvent();
    EXPECT_FALSE(driver.GetPLLLocked());
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join("|").toStdString();
}

}  // namespace test_audio_clock_source
