// The stand-ins of the unit services, control surfaces and custom-controller server: their
// stored cells in order and size (a table), records and values that survive a reopened
// store, status records and scene recalls, "Custom IP Send" on
// loopback only, "Scene Custom MIDI".
#include "UnitFirmware/Core/BoardSetup.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanel.h"
#include "UnitFirmware/Core/MIDI/MIDISoftControlManager.h"
#include "UnitFirmware/Core/MIDI/SceneCustomMIDI.h"
#include "UnitFirmware/Core/Services/EmailNotificationManager.h"
#include "UnitFirmware/Core/Services/UnitSceneManager.h"
#include "UnitFirmware/Core/SoftControls/CustomIPSend.h"
#include "UnitFirmware/Core/SoftControls/GPIOManager.h"
#include "UnitFirmware/Core/SoftControls/LevelSensingSoftSwitches.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanelBrightness.h"
#include "UnitFirmware/Core/RGBLEDDriver.h"
#include "UnitFirmware/Core/TovemarkAndDunmole/LinuxMemoryMapper.h"
#include "Common/MixerConfiguration.h"
#include "UnitFirmware/Core/FrontPanel/FrontPanelDriver.h"

#include "Common/FileLocations.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace test_unit_services_standins {

namespace {

// Reads a stored cell by its byte offset from the start of the store, in the machine's own byte
// order. The memcpy lets the offset be unaligned; the offset and the byte after it must lie within
// the store.
UWORD WordAt(cNonVolatileStorageManager const& store, quint64 offset)
{
    UWORD w;
    std::memcpy(&w, store.StartAddress() + offset, sizeof(w));
    return w;
}

// Gives each test a new temporary directory with an empty store, a 32 by 32 configuration and the
// peers that links need. Test bodies build their objects as locals, so those are gone before
// TearDown drops the store they refer to.
class UnitServiceStandInTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        // The home path and the unit type are set before the base SetUp and before anything is
        // constructed, so whatever depends on them finds them in place.
        cTempHome::Path();
        cFileLocations::ConfigureForUnitType(nZRXUnitType::ZRX_32_TOVEMARK);
        cSyscallFixture::SetUp();
        // The unit's GPIO objects that the GPIO manager links to.
        for (char const* name : {"GPI 01", "GPI 02", "GPO 01", "GPO 02"})
            mPeers.emplace_back(new cRecordingNetObject(name, 2));
        ASSERT_TRUE(mDir.isValid());
        mStorePath = mDir.filePath(QStringLiteral("store"));
        Reopen();
    }
    void TearDown() override
    {
        // Teardown runs against the order of SetUp: the store, then the peers, and the base
        // fixture last.
        mStore.reset();
        mPeers.clear();
        cSyscallFixture::TearDown();
    }
    void Reopen()
    {
        // The old manager must be destroyed before the new one opens the same path; a single
        // reset(new ...) would construct the second while the first still existed. Objects built
        // on the old store have to be gone by now, and pointers from its StartAddress() must not
        // be used afterwards.
        mStore.reset();
        mStore.reset(new cNonVolatileStorageManager(mStorePath, 0x200000, false, true));
        ASSERT_TRUE(mStore->IsValid());
    }
    static void Link(char const* source, UWORD sourceMethod, char const* destination, UWORD destinationMethod,
                     bool sync)
    {
        // Only queues the link. The caller has to run PumpUntilLinked before relying on it.
        gSystemBuilder->AddLinkCommandToList(
            sParameterLinkingCommand(source, sourceMethod, destination, destinationMethod, sync), false);
    }

    std::vector<std::unique_ptr<cRecordingNetObject>> mPeers;
    QTemporaryDir mDir;
    QString mStorePath;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    cMixerConfiguration mConfiguration{32, 32};
    cLinuxMemoryMapper mMapper;
};

TEST_F(UnitServiceStandInTest, StoredCellsInTheirOrderAndSizes)
{
    cAXIToSPIVideoController lcd(mMapper);
    // One row of the table. The factory returns shared_ptr<void>, which still remembers the
    // concrete type's deleter, so one loop can build and correctly destroy unrelated classes.
    struct sCase {
        char const* what;
        std::function<std::shared_ptr<void>(cNonVolatileStorageManager&, cMixerConfigurationBase&)> make;
        std::vector<size_t> sizes;   // sentinels included
        // Expected values of the first and the last two-byte cell, the sentinels around the
        // object's data.
        UWORD begin;
        UWORD end;
    };
    // Builds a size list of equal records between two sentinels: repeat(6, 80) gives 2, six times
    // 80, then 2, eight cells in all.
    auto repeat = [](size_t count, size_t size) {
        std::vector<size_t> v{2};
        v.insert(v.end(), count, size);
        v.push_back(2);
        return v;
    };
    std::vector<sCase> const cases = {
        {"Unit Scene Manager",
         [](cNonVolatileStorageManager& s, cMixerConfigurationBase& c) {
             return std::make_shared<cUnitSceneManager>("Unit Scene Manager", nullptr, nullptr, s, c, 32, 32,
                                                        nZRXUnitType::ZRX_32_TOVEMARK, 12, false);
         },
         {2, 2, 1, 2}, 0xA6A5, 0x46A7},
        {"Email Notification Manager",
         [](cNonVolatileStorageManager& s, cMixerConfigurationBase&) {
             return std::make_shared<cEmailNotificationManager>("Email Notification Manager", "Unit", true, s);
         },
         {2, 1284, 512, 1, 2}, 14876, 19937},
        {"level Sensing Soft Switch Manager",
         [](cNonVolatileStorageManager& s, cMixerConfigurationBase& c) {
             return std::make_shared<cLevelSensingSoftSwitches>("level Sensing Soft Switch Manager", s, c);
         },
         repeat(30, 80), 9146, 13675},
        {"GPIO Manager",
         [](cNonVolatileStorageManager& s, cMixerConfigurationBase& c) {
             return std::make_shared<cGPIOManager>("GPIO Manager", s, c);
         },
         repeat(6, 80), 5034, 5195},
        {"MIDI Soft Control Manager",
         [](cNonVolatileStorageManager& s, cMixerConfigurationBase& c) {
             return std::make_shared<cMIDISoftControlManager>("MIDI Soft Control Manager", s, c);
         },
         repeat(20, 80), 5034, 5195},
        {"Unit Front Panel",
         [&](cNonVolatileStorageManager& s, cMixerConfigurationBase& c) {
             return std::make_shared<cFrontPanel>(s, c, 8, lcd, nullptr, nullptr, mMapper);
         },
         repeat(24, 80), 5034, 5195},
    };
    // All cases share one store, so each object's cells start wherever the previous ones ended.
    // The start offset is therefore read anew, before the object is constructed.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        quint64 const start = mStore->NextFreeOffset();
        auto object = c.make(*mStore, mConfiguration);
        // The store aligns every allocation to 8 bytes.
        quint64 expected = start;
        quint64 last = start;
        // Replays the allocations: round up to 8, note where the cell begins, add its size. For
        // sizes 2, 2, 1, 2 from offset 0 the cells begin at 0, 8, 16 and 24, so the next free
        // offset is 26 and the end sentinel is at 24. The final offset is not rounded.
        for (size_t size : c.sizes) {
            expected = (expected + 7) / 8 * 8;
            last = expected;
            expected += size;
        }
        EXPECT_EQ(mStore->NextFreeOffset(), expected);
        if (!c.sizes.empty()) {
            // The start offset may be unaligned after an earlier case, so the first sentinel is
            // looked up at the rounded offset: a start of 26 puts it at 32.
            EXPECT_EQ(WordAt(*mStore, (start + 7) / 8 * 8), c.begin);
            EXPECT_EQ(WordAt(*mStore, last), c.end);
        }
        EXPECT_TRUE(PumpUntilLinked());   // its links are made while it exists
        object.reset();
        Pump();
    }
}

TEST_F(UnitServiceStandInTest, LevelSensingRecordsDefaultsSurviveAReopenedStoreAndDamageRestoresThem)
{
    // Kept outside the blocks below so that the same record can be compared before and after the
    // store is reopened.
    cSoftControlSetting press;
    press.SetSceneRecall(12);
    // Taken before the first manager allocates anything. A reopened store hands out its cells from
    // the same place, so this offset also locates the end sentinel further down.
    quint64 const start = mStore->NextFreeOffset();
    {
        // The block ends the manager's life before Reopen replaces the store beneath it.
        cLevelSensingSoftSwitches manager("level Sensing Soft Switch Manager", *mStore, mConfiguration);
        // A new store: every LED senses its input's post-PEQ meter at -18 / -30 dB, hold 50.
        cSoftControlSetting const led = manager.GetRecord(manager.LEDRecord(2));
        EXPECT_EQ(led.GetFunction(), cSoftControlSetting::LEVEL_SENSING);
        auto const data = led.GetLevelSensingData();
        EXPECT_EQ(data.mMeterType, 2);
        EXPECT_EQ(data.mChannel, 2);
        // Thresholds are in 1/256 dB: -18 * 256 = -4608 and -30 * 256 = -7680.
        EXPECT_EQ(data.mOnThreshold, -4608);
        EXPECT_EQ(data.mOffThreshold, -7680);
        EXPECT_EQ(data.mHold, 50);
        EXPECT_EQ(manager.GetRecord(manager.PressRecord(2)).GetFunction(), cSoftControlSetting::UNUSED);

        // The application sets channel 3's press record (parameter 4098).
        cRecordingNetObject page("Page", 1);
        cTWNetMessage m;
        press.SetLengthAndPackMessage(m);
        // 4098 is 0x1000 + 2, the parameter of the press record with index 2; channel indices
        // count from 0, so that is channel 3.
        page.Send(LOCAL_CONNECTION_ID, manager.GetHandle(), 4098,
                  QByteArray(reinterpret_cast<char const*>(m.GetDataBuffer()), m.GetLength()));
        Pump();
        EXPECT_TRUE(manager.GetRecord(manager.PressRecord(2)) == press);
    }
    Reopen();
    {
        cLevelSensingSoftSwitches manager("level Sensing Soft Switch Manager", *mStore, mConfiguration);
        EXPECT_TRUE(manager.GetRecord(manager.PressRecord(2)) == press);
        // False means that the stored cells were accepted as they were, so the press record above
        // was read back and not set up again.
        EXPECT_FALSE(manager.WasFreshStore());
    }
    // A damaged end sentinel: the defaults return.
    Reopen();
    // The opening sentinel takes 2 bytes but the first record starts at the next multiple of 8,
    // hence the 8; thirty records of 80 bytes follow, which puts the end sentinel at start + 2408.
    // The pointer is taken after Reopen, since it must point into the current store.
    UBYTE* endSentinel = mStore->StartAddress() + start + 8 + 30 * 80;
    // Flipping all bits guarantees a different byte whatever was stored. It has to happen before
    // the manager is constructed, because that is when the sentinels are checked.
    endSentinel[0] ^= 0xFF;
    {
        cLevelSensingSoftSwitches manager("level Sensing Soft Switch Manager", *mStore, mConfiguration);
        EXPECT_TRUE(manager.WasFreshStore());
        // One bad sentinel discards the whole set: the press record saved earlier is unused again,
        // and an LED that was never touched has its default.
        EXPECT_EQ(manager.GetRecord(manager.PressRecord(2)).GetFunction(), cSoftControlSetting::UNUSED);
        EXPECT_EQ(manager.GetRecord(manager.LEDRecord(9)).GetFunction(), cSoftControlSetting::LEVEL_SENSING);
    }
}

TEST_F(UnitServiceStandInTest, GPIOManagerStatusRecordAndSceneRecallWithRecallSafeFlags)
{
    cGPIOManager manager("GPIO Manager", *mStore, mConfiguration);
    cRecordingNetObject mirror("Mirror", 10);
    // Links the six record parameters, 0x1004 to 0x1009, to the same numbers on the mirror, so
    // that a change to any record shows up there as a message.
    for (UWORD p = 4; p < 10; ++p)
        Link("GPIO Manager", UWORD(0x1000 + p), "Mirror", UWORD(0x1000 + p), false);
    ASSERT_TRUE(PumpUntilLinked());
    // Drops what arrived while linking, so that later counts cover only the test's own messages.
    mirror.ClearReceived();

    // A fresh store answers version 1 and six unused records.
    mirror.Send(LOCAL_CONNECTION_ID, manager.GetHandle(), M_ALL_GET_CURRENT_STORE);
    Pump();
    auto replies = mirror.ReceivedWithMethod(M_REPLY_OK);
    ASSERT_EQ(replies.size(), 1);
    // An unused record takes a single zero byte on the wire, so the whole status is seven bytes
    // long.
    EXPECT_EQ(replies[0].data, QByteArray::fromHex("01000000000000"));

    // A scene recall of six differing records with every flag set but LED 2's changes LED 2 only.
    cSoftControlSetting differing;
    differing.SetStaticLED(3);
    cTWNetMessage one;
    differing.SetLengthAndPackMessage(one);
    // One byte of value 1, the version, followed by six packed copies of the same record.
    QByteArray record(1, 1);
    for (int i = 0; i < 6; ++i)
        record.append(reinterpret_cast<char const*>(one.GetDataBuffer()), one.GetLength());
    bool const switches[2] = {true, true};
    bool const leds[2] = {true, false};
    // A set flag protects its record from the recall. The filters must be in place before the
    // message is handled.
    manager.SetSceneFilters(switches, leds);
    mirror.Send(LOCAL_CONNECTION_ID, manager.GetHandle(), M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, record);
    Pump();
    EXPECT_TRUE(manager.GetRecord(manager.LEDRecord(1)) == differing);
    EXPECT_FALSE(manager.GetRecord(manager.LEDRecord(0)) == differing);
    EXPECT_FALSE(manager.GetRecord(manager.PressRecord(0)) == differing);
    // Counts the informs over the whole record range, so a message for a protected record would
    // fail the test as well.
    int informs = 0;
    for (auto const& r : mirror.Received())
        if (r.method >= 0x1004 && r.method <= 0x1009) {
            ++informs;
            EXPECT_EQ(r.method, 0x1009);   // 4105, LED 2
        }
    EXPECT_EQ(informs, 1);

    // The same with method 10 sets everything, and informs only what differs.
    mirror.ClearReceived();
    mirror.Send(LOCAL_CONNECTION_ID, manager.GetHandle(), M_ALL_SET_CURRENT_STORE, record);
    Pump();
    EXPECT_TRUE(manager.GetRecord(manager.PressRecord(0)) == differing);
    // LED 2 already holds this record from the recall before, so setting it again sends nothing,
    // while the first press record changes and informs once.
    EXPECT_EQ(mirror.ReceivedWithMethod(0x1009).size(), 0);
    EXPECT_EQ(mirror.ReceivedWithMethod(0x1004).size(), 1);

    // A wrong version or a cut record changes nothing.
    mirror.Send(LOCAL_CONNECTION_ID, manager.GetHandle(), M_ALL_SET_CURRENT_STORE, QByteArray::fromHex("02"));
    // The right version, but only one of the six records.
    mirror.Send(LOCAL_CONNECTION_ID, manager.GetHandle(), M_ALL_SET_CURRENT_STORE, QByteArray::fromHex("0100"));
    Pump();
    EXPECT_TRUE(mLog.HasError("Version number mismatch"));
    EXPECT_TRUE(mLog.HasError("cut short"));
}

// The record of "Custom IP Send" in its version-2 wire form after the status version byte.
QByteArray CustomIPStatus(UBYTE sendType, char const* address, UWORD port, QByteArray const& bytes)
{
    // Layout: version, send type, 16 bytes of address, port, length, then the message. The fixed
    // part is 22 bytes, so "lights on" with its 9 bytes gives a record of 31.
    QByteArray record(1, 2);
    record.append(char(sendType));
    QByteArray field(16, '\0');
    field.replace(0, int(std::strlen(address)), address);
    record.append(field);
    // Port and length go high byte first; a length of 1001 becomes 03 E9.
    record.append(char(port >> 8)).append(char(port & 0xFF));
    record.append(char(bytes.size() >> 8)).append(char(bytes.size() & 0xFF));
    record.append(bytes);
    return record;
}

TEST_F(UnitServiceStandInTest, CustomIPSendSendsARecalledMessageToLoopbackOnly)
{
    QUdpSocket receiver;
    // Port 0 lets the system pick a free port, which is then read back for the record.
    ASSERT_TRUE(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
    UWORD const port = receiver.localPort();
    cCustomIPSend send;
    cRecordingNetObject scenes("Scene Engine", 1);

    // A scene recall (method 10) stores the message and sends it: one UDP datagram.
    scenes.Send(LOCAL_CONNECTION_ID, send.GetHandle(), M_ALL_SET_CURRENT_STORE,
                CustomIPStatus(1, "127.0.0.1", port, QByteArray("lights on")));
    Pump();
    QElapsedTimer timer;
    timer.start();
    // The datagram is sent outside Pump's control, so the test polls in 50 ms steps and gives up
    // after 3 seconds.
    while (!receiver.hasPendingDatagrams() && timer.elapsed() < 3000)
        receiver.waitForReadyRead(50);
    ASSERT_TRUE(receiver.hasPendingDatagrams());
    QByteArray datagram(int(receiver.pendingDatagramSize()), '\0');
    receiver.readDatagram(datagram.data(), datagram.size());
    EXPECT_EQ(datagram, QByteArray("lights on"));
    // Lets the sender finish, so that none is left over when the refused messages are tried.
    send.WaitForSenders();

    // The stored record comes back as the status (11).
    scenes.Send(LOCAL_CONNECTION_ID, send.GetHandle(), M_ALL_GET_CURRENT_STORE);
    Pump();
    auto const replies = scenes.ReceivedWithMethod(M_REPLY_OK);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies[0].data, CustomIPStatus(1, "127.0.0.1", port, QByteArray("lights on")));

    // Another host is refused; an over-long message and a short record change nothing.
    scenes.Send(LOCAL_CONNECTION_ID, send.GetHandle(), M_ALL_SET_CURRENT_STORE,
                CustomIPStatus(1, "192.0.2.7", port, QByteArray("x")));
    QByteArray tooLong = CustomIPStatus(1, "127.0.0.1", port, QByteArray(1001, 'y'));
    scenes.Send(LOCAL_CONNECTION_ID, send.GetHandle(), M_ALL_SET_CURRENT_STORE, tooLong);
    scenes.Send(LOCAL_CONNECTION_ID, send.GetHandle(), M_ALL_SET_CURRENT_STORE, QByteArray::fromHex("0201"));
    Pump();
    EXPECT_TRUE(mLog.HasError("not sent"));
    EXPECT_TRUE(mLog.HasError("1001 bytes refused"));
    EXPECT_TRUE(mLog.HasError("cut short"));
    // The record for the other host was stored even though its sending was refused, and the two
    // malformed records after it left it in place.
    EXPECT_STREQ(send.GetMessage().mAddress, "192.0.2.7");
    EXPECT_EQ(send.NumberOfSenders(), 0);
    // Gives a wrongly sent datagram time to arrive before its absence is checked.
    receiver.waitForReadyRead(100);
    EXPECT_FALSE(receiver.hasPendingDatagrams());
}

TEST_F(UnitServiceStandInTest, SceneCustomMIDISendsItsStringIntoTheMIDIManager)
{
    // Stands in for the link's destination, so it must carry the name passed to the scene object
    // and exist before linking.
    cRecordingNetObject midi("MIDI Manager", 4);
    cSceneCustomMIDI scene("Scene Custom MIDI", "MIDI Manager");
    ASSERT_TRUE(PumpUntilLinked());
    midi.ClearReceived();
    cRecordingNetObject engine("Scene Engine", 1);
    // Version 1, length 5, then the five MIDI bytes. Only those five are passed on; the version
    // and length stay behind.
    engine.Send(LOCAL_CONNECTION_ID, scene.GetHandle(), M_ALL_SET_CURRENT_STORE, QByteArray::fromHex("0105B00000C005"));
    Pump();
    auto const sent = midi.ReceivedWithMethod(0x1000);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].data, QByteArray::fromHex("B00000C005"));
    engine.Send(LOCAL_CONNECTION_ID, scene.GetHandle(), M_ALL_GET_CURRENT_STORE);
    Pump();
    ASSERT_EQ(engine.ReceivedWithMethod(M_REPLY_OK).size(), 1);
    EXPECT_EQ(engine.ReceivedWithMethod(M_REPLY_OK)[0].data, QByteArray::fromHex("0105B00000C005"));

    // Too long, or an empty string: nothing is sent.
    midi.ClearReceived();
    // Version 1, a length byte of 50 and 50 bytes to match, so the record is complete and only its
    // length is at issue. The second record declares a length of 0.
    engine.Send(LOCAL_CONNECTION_ID, scene.GetHandle(), M_ALL_SET_CURRENT_STORE,
                QByteArray(1, 1) + QByteArray(1, 50) + QByteArray(50, 0x10));
    engine.Send(LOCAL_CONNECTION_ID, scene.GetHandle(), M_ALL_SET_CURRENT_STORE, QByteArray::fromHex("0100"));
    Pump();
    EXPECT_TRUE(mLog.HasError("Length 50 greater max allowed MIDI string length"));
    EXPECT_TRUE(midi.ReceivedWithMethod(0x1000).isEmpty());
}

TEST_F(UnitServiceStandInTest, FrontPanelTakesTheBrightnessLevelsAndTheStatusColour)
{
    cAXIToSPIVideoController lcd(mMapper);
    // Declared before the brightness and LED objects, which work through the panel and its driver,
    // so it is destroyed after them.
    cFrontPanel panel(*mStore, mConfiguration, 8, lcd, nullptr, nullptr, mMapper);
    EXPECT_STREQ(panel.GetName(), "Unit Front Panel");
    EXPECT_EQ(panel.GetNumberOfParameters(), 45);
    cFrontPanelBrightness brightness(nullptr, panel.GetFrontPanelDriver(), *mStore);
    // The defaults reach the driver during construction; no Pump is needed in between.
    EXPECT_EQ(panel.GetFrontPanelDriver()->GetLEDBrightness(), cFrontPanelBrightness::DEFAULT_LEDS);
    EXPECT_EQ(panel.GetFrontPanelDriver()->GetBacklight(), cFrontPanelBrightness::DEFAULT_BACKLIGHT);
    cRGBLEDDriverTovemark led(&panel);
    led.SetRGBLED(10, 20, 30);
    // The colour set through the LED driver lands in the panel, red at index 0 and blue at index
    // 2.
    EXPECT_EQ(panel.GetRGBLED(0), 10);
    EXPECT_EQ(panel.GetRGBLED(2), 30);
}

} // namespace

}  // namespace test_unit_services_standins
