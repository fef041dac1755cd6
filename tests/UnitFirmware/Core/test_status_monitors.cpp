// Status monitors and board set-up: the PSU monitor object's informs and answers, the
// "PLL Locked" switch, the link-status LED frames and register, the network switch's
// co-processor records, the MAC address reply, the system-monitor temperatures and the LCD
// frame buffer (on plain memory in place of the register windows).
#include "UnitFirmware/Core/AudioClockSource.h"
#include "UnitFirmware/Core/HWGPIODriverBase.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"
#include "UnitFirmware/Core/StatusMonitors.h"

#include "HardwareFakes.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace test_status_monitors {

namespace {

// Inputs 21 and 22 answer from the two flags and other idents read as false. Outputs are logged in
// call order, so a test can compare the whole sequence and catch an extra or missing write.
class cFixedHWGPIO : public cHWGPIODriverBase
{
public:
    bool GetGPIState(eHWGPIOIdents ident) override { return ident == HW_GPIO_21 ? mPSU1 : ident == HW_GPIO_22 ? mPSU2 : false; }
    void SetGPOState(eHWGPIOIdents ident, bool on) override { mOutputs.push_back({int(ident), on}); }
    bool mPSU1 = false;
    bool mPSU2 = false;
    std::vector<std::pair<int, bool>> mOutputs;
};

class StatusMonitorTest : public cSyscallFixture
{
protected:
    // This just queues the link; a caller has to run PumpUntilLinked before it can expect
    // messages. The late-listener test passes sync as true to have the current values delivered on
    // linking.
    static void Link(char const* source, UWORD sourceMethod, char const* destination, UWORD destinationMethod,
                     bool sync)
    {
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(source, sourceMethod, destination, destinationMethod, sync), false);
    }
    // Arrival order and repeats are kept, so comparing the result with a one-element vector also
    // proves that the value came exactly once.
    static std::vector<QByteArray> Values(cRecordingNetObject const& object, UWORD method)
    {
        std::vector<QByteArray> values;
        for (auto const& r : object.ReceivedWithMethod(method))
            values.push_back(r.data);
        return values;
    }
};

TEST_F(StatusMonitorTest, PSUMonitorInformsEachChangeOnceEvery26Ticks)
{
    struct sCase {
        char const* what;
        bool brindlet;
        bool psu1Input;
        bool psu2Input;
        // An empty vector means no message at all, which is what an absent supply gives here,
        // rather than a message holding 0.
        std::vector<QByteArray> psu1;   // what a linked object receives on 4096 and 4097
        std::vector<QByteArray> psu2;
    } const cases[] = {
        {"32/16-channel: PSU 1 present, PSU 2 absent", false, false, false, {QByteArray(1, 1)}, {}},
        {"64-channel, no hardware: both absent", true, false, false, {}, {}},
        {"64-channel, both inputs high", true, true, true, {QByteArray(1, 1)}, {QByteArray(1, 1)}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        cFixedHWGPIO gpio;
        gpio.mPSU1 = c.psu1Input;
        gpio.mPSU2 = c.psu2Input;
        std::unique_ptr<cPSUStatusMonitorDriver> driver;
        // The Tovemark driver is given no GPIO driver, so in the first case PSU 1 is reported
        // present although both inputs are false.
        if (c.brindlet)
            driver.reset(new cPSUStatusMonitorDriverBrindlet(&gpio));
        else
            driver.reset(new cPSUStatusMonitorDriverTovemark);
        cRecordingNetObject listener("PSU Listener", 2);
        Link("Unit PSU Status Monitor", 4096, "PSU Listener", 4096, false);
        Link("Unit PSU Status Monitor", 4097, "PSU Listener", 4097, false);
        ASSERT_TRUE(PumpUntilLinked());
        // Whatever arrived while the links were being made is dropped, so the checks below see
        // just what the ticks cause.
        listener.ClearReceived();
        // These calls go directly to the driver, so it has read its inputs before the object's
        // countdown runs out on the 26th Tick() below.
        for (int i = 0; i < 25; ++i)
            driver->TickEvent();   // the 64-channel driver reads its inputs on the 25th
        for (int tick = 0; tick < 25; ++tick)
            Tick();
        EXPECT_TRUE(listener.ReceivedWithMethod(4096).isEmpty());   // the countdown runs first
        EXPECT_TRUE(listener.ReceivedWithMethod(4097).isEmpty());
        // The 26th tick. With the silent 25 before it, this fixes the exact length of the
        // countdown.
        Tick();
        EXPECT_EQ(Values(listener, 4096), c.psu1);
        EXPECT_EQ(Values(listener, 4097), c.psu2);
        // Sixty more ticks cover two further periods of 26 (52 ticks), so a driver that repeated
        // an unchanged state would add a second entry.
        for (int tick = 0; tick < 60; ++tick)
            Tick();
        EXPECT_EQ(Values(listener, 4096), c.psu1);   // no change, no inform
    }
}

TEST_F(StatusMonitorTest, PSUMonitorAnswersNewLinksAndTakesSetMessages)
{
    cPSUStatusMonitorDriverTovemark driver;
    // The first inform falls due before the listener exists, so what the listener receives below
    // comes from linking and not from that inform.
    for (int tick = 0; tick < 26; ++tick)
        Tick();
    cRecordingNetObject late("Late Listener", 2);
    Link("Unit PSU Status Monitor", 4096, "Late Listener", 4096, true);
    Link("Unit PSU Status Monitor", 4097, "Late Listener", 4097, true);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(Values(late, 4096), std::vector<QByteArray>{QByteArray(1, 1)});
    // An answer to a new link carries the absent state as an explicit 0 byte, whereas the change
    // informs in the test above send nothing for an absent supply.
    EXPECT_EQ(Values(late, 4097), std::vector<QByteArray>{QByteArray(1, 0)});

    // A set message changes the object's copy and is passed on.
    late.ClearReceived();
    cRecordingNetObject sender("PSU Sender", 2);
    sender.Send(LOCAL_CONNECTION_ID, driver.GetNetObject()->GetHandle(), 4097, QByteArray(1, 1));
    Pump();
    EXPECT_TRUE(driver.GetNetObject()->GetPSU2());
    EXPECT_EQ(Values(late, 4097), std::vector<QByteArray>{QByteArray(1, 1)});
    // An empty one is refused.
    sender.Send(LOCAL_CONNECTION_ID, driver.GetNetObject()->GetHandle(), 4096, QByteArray());
    Pump();
    EXPECT_TRUE(mLog.HasError("empty message"));
}

// Gives the tests a way to set the base's lock state directly. The lock is a flag value,
// PLL_LOCKED or 0, which the switch has to turn into 1 or 0.
class cLockableClockSource : public cClockSourceSelectorDriver
{
public:
    cLockableClockSource() : cClockSourceSelectorDriver(nullptr) {}
    void SetLocked(bool locked) { mPLLState = locked ? PLL_LOCKED : 0; }
};

TEST_F(StatusMonitorTest, PLLSwitchReportsTheClockSourceLockAndIsReadOnly)
{
    {
        // The clock-source driver makes its switch.
        cLockableClockSource clock;
        // The switch goes with its clock source: after this block its name is no longer
        // registered, so the pointer must not be used beyond it.
        cPLLStatusDriver* pll = clock.GetPLLStatusDriver();
        ASSERT_NE(pll, nullptr);
        EXPECT_NE(gRegistryRouter->FindHandle("PLL Locked"), INVALID_HANDLE);
        clock.SetLocked(false);
        EXPECT_EQ(pll->ReadSwitch(), 0);
        clock.SetLocked(true);
        EXPECT_EQ(pll->ReadSwitch(), 1);
        pll->WriteSwitch(0);
        EXPECT_TRUE(mLog.HasError("PLL Locked should be read only"));
        // The stored value and the reported one are separate: the stored value is 0 here while
        // ReadSwitch still gives the live lock state, 1. A write therefore cannot hide the lock.
        EXPECT_EQ(pll->GetStoredValue(), 0);
        EXPECT_EQ(pll->ReadSwitch(), 1);
    }
    EXPECT_EQ(gRegistryRouter->FindHandle("PLL Locked"), INVALID_HANDLE);
    cPLLStatusDriver without(nullptr);   // no clock-source driver: never locked
    EXPECT_EQ(without.ReadSwitch(), 0);
}

TEST_F(StatusMonitorTest, LinkStatusLEDsOverSPI)
{
    struct sCase {
        bool portB;
        bool expander;
        // The value is 1 plus 8 for Port B plus 4 for the expander, so both together give 1 + 8 +
        // 4 = 13.
        UBYTE value;
    } const cases[] = {{false, false, 1}, {true, false, 9}, {false, true, 5}, {true, true, 13}};
    for (auto const& c : cases) {
        cRecordingSPIMaster spi;
        cMixFPGAHSLinkStatusDriver driver(&spi);
        driver.TickEvent();
        EXPECT_TRUE(spi.mTransactions.empty());   // nothing changed yet
        // The first case sets both states to false and still expects one transfer, so calling the
        // setters is enough to make the next tick send.
        driver.SetPortBPresence(c.portB);
        driver.SetExpanderPresence(c.expander);
        // Both settings go out in one transfer on the first tick, and the second tick finds
        // nothing left to send.
        driver.TickEvent();
        driver.TickEvent();
        ASSERT_EQ(spi.mTransactions.size(), 1u);
        auto const& t = spi.mTransactions[0];
        EXPECT_EQ(t.mData, (tBytes{0xE1, 0x00, 0x80, 0x00, c.value}));
        EXPECT_EQ(t.mConfig.mChipSelect, SPI_CS_MIX_FPGA_COMMAND);
        EXPECT_EQ(t.mConfig.mClockKHz, 48000);
        EXPECT_TRUE(t.mConfig.mWriteOnly);
    }
    cRecordingSPIMaster spi;
    cMixFPGAHSLinkStatusDriver driver(&spi);
    driver.ReadStatus();
    ASSERT_EQ(spi.mTransactions.size(), 1u);
    // The read frame starts with 0xE0 where the write has 0xE1, and keeps the next three bytes.
    // The ten zeros after them keep the SPI clock running for the reply, which is why this
    // transfer is not write-only.
    EXPECT_EQ(spi.mTransactions[0].mData, (tBytes{0xE0, 0x00, 0x80, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(spi.mTransactions[0].mConfig.mWriteOnly);
}

// The 32/16-channel drivers on plain memory in place of their register windows.
class cWindowedLinkStatus : public cTovemarkMixFPGAHSLinkStatusDriver
{
public:
    explicit cWindowedLinkStatus(cLinuxMemoryMapper& mapper) : cTovemarkMixFPGAHSLinkStatusDriver(mapper)
    {
        // The base constructor has already run by now, so this replaces whatever register pointer
        // it left with the test's own memory.
        mRegisters = mMemory;
    }
    // The memory is a member of this class and is gone before the base destructor runs. Clearing
    // the pointer keeps the base from meeting an address that the mapper did not hand out.
    ~cWindowedLinkStatus() override { mRegisters = nullptr; }
    // Register 0 starts as 0xFF so that reading back 1 proves the whole word was written, not
    // merged with its old bits.
    ULONGLONG mMemory[4] = {0xFF, 0, 0, 0};
};

TEST_F(StatusMonitorTest, LinkStatusRegisterOnTheZynqUnits)
{
    cLinuxMemoryMapper mapper;
    cTovemarkMixFPGAHSLinkStatusDriver unmapped(mapper);
    EXPECT_FALSE(unmapped.IsMapped());
    unmapped.SetPortBPresence(true);
    unmapped.TickEvent();   // nothing mapped: nothing written, nothing touched
    // The change stays pending when there is no register to write. Compare the end of this test,
    // where a completed write clears it.
    EXPECT_TRUE(unmapped.IsChanged());

    cWindowedLinkStatus driver(mapper);
    driver.SetPortBPresence(true);
    driver.TickEvent();
    EXPECT_EQ(driver.mMemory[0], 1u);   // Port B, no expander
    driver.SetExpanderPresence(true);
    driver.TickEvent();
    // The expander adds 2 here, so the bits differ from those of the SPI frame, where the same
    // state is sent as 13.
    EXPECT_EQ(driver.mMemory[0], 3u);
    EXPECT_FALSE(driver.IsChanged());
}

TEST_F(StatusMonitorTest, NetworkSwitchRecordsOverTheCoProcessorLink)
{
    cFakeUSBLink link;
    cEthernetSwitchSetupBrindlet setup(link.File());
    EXPECT_TRUE(setup.IsSetUp());
    // Building the object already sends its start-up records, so they are captured before any port
    // change.
    std::vector<tBytes> const start = link.Records();
    std::vector<tBytes> const expected = {
        {0x00, 0x08, 0x11, 0x10, 0xC0, 0x13, 0x96, 0xC1}, {0x00, 0x08, 0x11, 0x10, 0x00, 0x00, 0x9A, 0xC1},
        {0x00, 0x08, 0x11, 0x10, 0x00, 0x00, 0x97, 0x99}, {0x00, 0x08, 0x11, 0x10, 0x94, 0x69, 0x97, 0x98},
        {0x00, 0x08, 0x11, 0x10, 0x21, 0x00, 0x97, 0x99}, {0x00, 0x08, 0x11, 0x10, 0x94, 0x60, 0x97, 0x98},
        {0x00, 0x08, 0x11, 0x10, 0xA1, 0x00, 0x97, 0x99}, {0x00, 0x08, 0x11, 0x10, 0x94, 0x60, 0x97, 0x98},
    };
    EXPECT_EQ(start, expected);

    // Enabled then disabled before the tick: only the disabled state goes out.
    setup.SetPortEnabledState(true);
    setup.SetPortEnabledState(false);
    setup.TickEvent();
    setup.TickEvent();
    std::vector<tBytes> const records = link.Records();
    // The link still holds the eight start-up records, so the new ones sit at 8 and 9. More than
    // two would mean the enabled state went out too, or that the second tick sent again.
    ASSERT_EQ(records.size(), expected.size() + 2);
    EXPECT_EQ(records[8], (tBytes{0x00, 0x08, 0x11, 0x10, 0x00, 0x10, 0x96, 0x61}));
    EXPECT_EQ(records[9], (tBytes{0x00, 0x08, 0x11, 0x10, 0x00, 0x00, 0x9A, 0x61}));

    // A command with bit 11 reads a two-byte reply, low byte first.
    link.Reply(tBytes{0x34, 0x12});
    EXPECT_EQ(setup.ReadWriteGSwitchSMI(0, 0x9800), 0x1234);
    // 0x9800 contains bit 11 (0x0800) and so takes the reply, 0x12 * 256 + 0x34 = 0x1234. 0x9000
    // lacks that bit, so the call answers 0.
    EXPECT_EQ(setup.ReadWriteGSwitchSMI(0, 0x9000), 0);

    // Without a link nothing is sent and reads answer 0.
    cEthernetSwitchSetupBrindlet none(nullptr);
    EXPECT_EQ(none.ReadWriteGSwitchSMI(1, 0x9800), 0);

    cFixedHWGPIO gpio;
    cEthernetSwitchSetupTovemark tovemark(&gpio);
    tovemark.SetPortEnabledState(true);
    // This variant drives its output at once, without a tick. The exact match also shows that
    // building it sets no output.
    EXPECT_EQ(gpio.mOutputs, (std::vector<std::pair<int, bool>>{{HW_GPIO_6, true}}));
}

TEST_F(StatusMonitorTest, MacAddressFromTheCoProcessor)
{
    cFakeUSBLink link;
    // The reply is queued before the manager is built because the constructor does the whole
    // exchange.
    link.Reply(tBytes{0x00, 0x04, 0xC4, 0x01, 0x02, 0x03});
    cMacAddressManager manager(link.File());
    EXPECT_EQ(link.Written(), (tBytes{0x00, 0x03, 0x14}));
    // The first byte received is the least significant: 00 04 C4 01 02 03 becomes 0x030201C40400.
    // The log prints it from the top byte down.
    EXPECT_EQ(manager.GetMACAddress(), 0x030201C40400ull);
    EXPECT_TRUE(mLog.Others().contains(QStringLiteral("Mirobus MAC Address: 03:02:01:C4:04:00")));

    cFakeUSBLink silent;   // a short reply leaves the address at 0
    cMacAddressManager shortReply(silent.File());
    EXPECT_EQ(shortReply.GetMACAddress(), 0u);
    cMacAddressManager none(nullptr);
    EXPECT_EQ(none.GetMACAddress(), 0u);
}

class cWindowedZynqMonitor : public cZynqStatusMonitor
{
public:
    explicit cWindowedZynqMonitor(cLinuxMemoryMapper& mapper) : cZynqStatusMonitor(mapper)
    {
        // The registers are addressed by byte but the backing memory is in 8-byte words, so byte
        // offset 0x100 is word 0x100 / 8 = 32.
        mRegisters = reinterpret_cast<volatile UBYTE*>(mMemory);
    }
    ~cWindowedZynqMonitor() override { mRegisters = nullptr; }
    ULONGLONG mMemory[0x200 / 8] = {};
};

TEST_F(StatusMonitorTest, ZynqTemperaturesOnTheFirstTickThenEvery100th)
{
    // The conversion drops the low four bits: 0x9C40 becomes 0x9C4 = 2500, and 2500 * 0.12304077 -
    // 273.15 is about 34.45.
    EXPECT_NEAR(cZynqStatusMonitor::RegisterToCelsius(0x9C40), 34.45, 0.01);
    cLinuxMemoryMapper mapper;
    cZynqStatusMonitor unmapped(mapper);
    unmapped.TickEvent();
    EXPECT_FALSE(unmapped.IsMapped());
    // The result stays at its initial 0.0; converting a register that read as zero would have
    // given -273.15.
    EXPECT_EQ(unmapped.GetOnChipTemperature1(), 0.0);

    cWindowedZynqMonitor monitor(mapper);
    monitor.mMemory[0] = 0x9C40;
    monitor.mMemory[0x100 / 8] = 0xA000;
    monitor.TickEvent();
    EXPECT_NEAR(monitor.GetOnChipTemperature1(), 34.45, 0.01);
    EXPECT_NEAR(monitor.GetOnChipTemperature2(), double(0xA00) * 0.12304077 - 273.15, 1e-9);
    monitor.mMemory[0] = 0xA000;
    // These are 99 ticks after the first reading. The single tick after the check is the 100th,
    // and it picks up the new value.
    for (int tick = 1; tick < 100; ++tick)
        monitor.TickEvent();
    EXPECT_NEAR(monitor.GetOnChipTemperature1(), 34.45, 0.01);   // not read again yet
    monitor.TickEvent();
    EXPECT_NEAR(monitor.GetOnChipTemperature1(), monitor.GetOnChipTemperature2(), 1e-9);
}

class cWindowedVideoController : public cAXIToSPIVideoController
{
public:
    explicit cWindowedVideoController(cLinuxMemoryMapper& mapper) : cAXIToSPIVideoController(mapper)
    {
        // A non-zero fill shows which words the start clears. A row is 256 words long, of which
        // the first 160 are shown.
        mFrames.assign(ROW_WORDS * HEIGHT, 0xDEADBEEF);
        mRegisters = mRegisterMemory;
        mFrameBuffer = mFrames.data();
        // The start has to come after both pointers are set, since it writes the registers and
        // clears the shown part of the frame buffer.
        StartController();
    }
    ~cWindowedVideoController() override
    {
        // As with the other windowed classes, the pointers are cleared before the members they
        // point to are destroyed, ahead of the base destructor.
        mRegisters = nullptr;
        mFrameBuffer = nullptr;
    }
    ULONGLONG mRegisterMemory[12] = {};
    std::vector<ULONG> mFrames;
};

TEST_F(StatusMonitorTest, LCDFrameBufferTakesTheRectangle)
{
    cLinuxMemoryMapper mapper;
    cAXIToSPIVideoController unmapped(mapper);
    EXPECT_FALSE(unmapped.IsMapped());

    cWindowedVideoController lcd(mapper);
    EXPECT_EQ(lcd.mRegisterMemory[3], 0x20400200u);
    EXPECT_EQ(lcd.mRegisterMemory[0], 1u);
    EXPECT_EQ(lcd.mFrames[0], 0u);
    EXPECT_EQ(lcd.mFrames[127 * 256 + 159], 0u);
    EXPECT_EQ(lcd.mFrames[160], 0xDEADBEEFu);   // columns past 159 are not shown, not cleared

    std::vector<ULONG> image(160 * 128);
    // Each pixel holds its own index, so a misplaced copy shows. The top byte keeps even pixel 0
    // non-zero, which the count of copied words depends on.
    for (int i = 0; i < 160 * 128; ++i)
        image[size_t(i)] = 0xFF000000u | ULONG(i);
    // A QRect made from two points includes both corners, so this is columns 10 to 11 and rows 5
    // to 6, four pixels.
    lcd.UpdateScreen(image.data(), 160, 128, QRect(QPoint(10, 5), QPoint(11, 6)));
    int copied = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 160; ++x)
            if (lcd.mFrames[size_t(y * 256 + x)] != 0) {
                ++copied;
                // Rows are 160 words apart in the image but 256 in the frame buffer: pixel (10, 5)
                // moves from word 810 to word 1290.
                EXPECT_EQ(lcd.mFrames[size_t(y * 256 + x)], image[size_t(y * 160 + x)]);
            }
    EXPECT_EQ(copied, 4);
    EXPECT_EQ(lcd.mRegisterMemory[4], 10u);
    EXPECT_EQ(lcd.mRegisterMemory[5], 11u);
    EXPECT_EQ(lcd.mRegisterMemory[6], 5u);
    EXPECT_EQ(lcd.mRegisterMemory[7], 6u);
    EXPECT_EQ(lcd.mRegisterMemory[1], 1u);

    // An image of another size is refused; a rectangle past the screen is cut to it.
    lcd.mRegisterMemory[1] = 0;
    lcd.UpdateScreen(image.data(), 100, 100, QRect(0, 0, 10, 10));
    EXPECT_TRUE(mLog.HasError("Image is the wrong size (100, 100)"));
    // Register 1 was 1 after the accepted update and was zeroed by hand, so a 0 here shows that
    // the refused image started no update.
    EXPECT_EQ(lcd.mRegisterMemory[1], 0u);
    lcd.UpdateScreen(image.data(), 160, 128, QRect(QPoint(150, 120), QPoint(400, 300)));
    // The rectangle asked for column 400 and row 300; the registers hold the last visible ones,
    // 159 and 127.
    EXPECT_EQ(lcd.mRegisterMemory[5], 159u);
    EXPECT_EQ(lcd.mRegisterMemory[7], 127u);
    EXPECT_EQ(lcd.mFrames[160], 0xDEADBEEFu);

    // A controller that never finishes its update does not hold the unit up.
    lcd.UpdateScreen(image.data(), 160, 128, QRect(0, 0, 2, 2));
    // Plain memory does not clear register 1 by itself, so the previous update still looks
    // unfinished. The driver gives up on this one and logs it instead of waiting for good.
    EXPECT_TRUE(mLog.HasError("screen update dropped"));
}

} // namespace

}  // namespace test_status_monitors
