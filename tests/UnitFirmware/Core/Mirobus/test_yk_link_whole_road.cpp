// The unit's expander port end to end, on the unit's own hardware tick: the real unit-port
// driver over a simulated link FPGA with an expander behind it. The PHY reports a 100 Mbit/s
// link, the pump discovers the device and gives it its id, the protocol moves to the one the
// device speaks, and the application's status object follows the slot record through "YK Net
// Object". A gain change on the device's first input reaches the device as a mic-pre message;
// when the link goes, the device is dropped and the status object is told.
#include "SimulatedExpanderLink.h"
#include "SyscallFixture.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "UnitFirmware/Core/Expanders/TavlexDeviceManager.h"
#include "UnitFirmware/Core/Mirobus/TavlexStatusManager.h"
#include "UnitFirmware/Core/Mirobus/YKDriver.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace test_yk_link_whole_road {

namespace {

constexpr UWORD LINK_UP = 1u << 11;
constexpr UWORD SPEED_100 = 1u << 14;
constexpr UBYTE QV1608 = 4;   // the device table's code

class YKLinkWholeRoadTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("nv.bin"), 0x100000, false, true);
        mYK = std::make_unique<cYKDriver>(&mLink, "YK Net Object", nullptr, *mStore, nullptr, 0x0000A1B2C3D4E5F6ull,
                                          "Unit Mirobus Analogue Input, Number %02d",
                                          "Unit Mirobus Digital Input, Number %02d",
                                          "Unit Mirobus Digital Output, Number %02d");
        mStatus = std::make_unique<cTavlexStatusManager>(nullptr, cTavlexStatusManager::MIROBUS_PORT,
                                                         "Unit Tavlex Status Manager", 10);
        mStatus->CreateAssignments("YK Net Object");
        ASSERT_TRUE(PumpUntilLinked());
    }
    void TearDown() override
    {
        mStatus.reset();
        mYK.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    // Hardware ticks, each followed by the action tick that publishes what changed, until the
    // condition holds; false after limit ticks.
    bool TickUntil(std::function<bool()> const& done, int limit)
    {
        for (int t = 0; t < limit; ++t) {
            mYK->TickEvent();
            Tick();
            if (done())
                return true;
        }
        return false;
    }
    // An expander that already runs the firmware the unit carries for it, so no update starts.
    sSimulatedExpander& AddQV1608()
    {
        sSimulatedExpander& d = mLink.AddDevice(0x01, QV1608, 0, {1, 1, 0, 0});
        sKelvastorFirmware const* rows = cTavlexDeviceManager::KelvastorFirmware();
        for (int r = 0; r < cTavlexDeviceManager::FIRMWARE_ROWS; ++r)
            if (rows[r].mDeviceTypeCode == QV1608) {
                d.mMajor = rows[r].mVersionMajor;
                d.mMinor = rows[r].mVersionMinor;
            }
        return d;
    }

    QTemporaryDir mDir;
    cSimulatedExpanderLink mLink;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cYKDriver> mYK;
    std::unique_ptr<cTavlexStatusManager> mStatus;
};

TEST_F(YKLinkWholeRoadTest, ADeviceIsFoundConfiguredFollowedAndDroppedWithItsLink)
{
    sSimulatedExpander& device = AddQV1608();
    mLink.mPHYValue = LINK_UP | SPEED_100;

    // Within a few seconds of link time: the link is read as up, the device discovered and
    // given its id, and its record published as present.
    ASSERT_TRUE(TickUntil([&] { return mStatus->IsDeviceStatusKnown(0) && mStatus->GetDeviceStatus(0).mPresent; },
                          10 * 50));
    EXPECT_TRUE(mYK->IsLinkUp(0));
    EXPECT_EQ(mYK->GetProtocol(), VEZIR_PROTOCOL_TAVLEX) << "the device speaks the Tavlex protocol";
    EXPECT_NE(device.mID, sSimulatedExpander::NO_ID);
    sTavlexDeviceStatus const& record = mStatus->GetDeviceStatus(0);
    EXPECT_EQ(record.mDeviceTypeCode, QV1608);
    EXPECT_EQ(record.mDeviceID, device.mID);
    EXPECT_EQ(record.mPosition, 0);
    EXPECT_EQ(record.mStartInputPort, 0);
    EXPECT_EQ(record.mCardKind[0], 1);
    EXPECT_EQ(record.mCardKind[1], 1);
    EXPECT_EQ(record.mUpdateState, 0) << "the device runs the unit's firmware";
    // Set up as it became present: its two mic-in cards got their mic-pre settings.
    EXPECT_GE(device.Received(cTavlexDeviceManager::CMD_MIC_PRE_SETTINGS).size(), 2u);

    // A gain on the device's first input goes out to it on the next ticks.
    size_t const before = device.Received(cTavlexDeviceManager::CMD_MIC_PRE_SETTINGS).size();
    mYK->SetGain(0, SWORD(30 * 256));
    EXPECT_EQ(mYK->GetPortSettings().mMicPreWord[0], 0x0016) << "the 30 dB row";
    ASSERT_TRUE(TickUntil(
        [&] { return device.Received(cTavlexDeviceManager::CMD_MIC_PRE_SETTINGS).size() > before; }, 50));

    // The link goes: at the next local-status read the device is dropped and the status
    // object shows the slot empty.
    mLink.mPHYValue = 0;
    ASSERT_TRUE(TickUntil([&] { return !mStatus->GetDeviceStatus(0).mPresent; }, 3 * 50));
    EXPECT_FALSE(mYK->IsLinkUp(0));
    EXPECT_FALSE(mYK->GetDeviceManager()->AreAnyDevicesPresent());
    EXPECT_EQ(mStatus->GetDeviceStatus(0).mPosition, 255);
}

} // namespace

}  // namespace test_yk_link_whole_road
