// The expander status page's backend in the application core, linked to the unit's expander
// port driver ("YK Net Object") over the simulated link hardware: devices found on the link
// become page items with their texts, the hardware's lock, supply and link-mode bits reach
// them, and a device that goes leaves the page empty again.
#include "AppCoreFixture.h"
#include "SimulatedExpanderLink.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "SystemManager/StatusPages/TavlexDeviceStatusBackend.h"
#include "SystemManager/StatusPages/TavlexStatusBackend.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"
#include "UnitFirmware/Core/Expanders/TavlexDeviceManager.h"
#include "UnitFirmware/Core/Mirobus/YKDriver.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace test_tavlex_status_backend {

namespace {

constexpr UWORD LINK_UP = 1u << 11;
constexpr UWORD SPEED_100 = 1u << 14;
constexpr UBYTE LOCKED = 1u << 4;
constexpr UBYTE PSU1 = 1u << 5;
constexpr UBYTE PSU2 = 1u << 6;
constexpr UBYTE LINKS = 0x03;

class TavlexStatusBackendTest : public cAppCoreFixture
{
protected:
    void SetUp() override
    {
        cAppCoreFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        cSyscallMessagesPollLocker lock;
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("nv.bin"), 0x100000, false, true);
        mYK = std::make_unique<cYKDriver>(&mLink, "YK Net Object", nullptr, *mStore, nullptr, 0x0000A1B2C3D4E5F6ull,
                                          "Unit Mirobus Analogue Input, Number %02d",
                                          "Unit Mirobus Digital Input, Number %02d",
                                          "Unit Mirobus Digital Output, Number %02d");
    }
    void TearDown() override
    {
        if (mBackend)
            mBackend->UnregisterAndDeleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        {
            cSyscallMessagesPollLocker lock;
            mYK.reset();
            mStore.reset();
        }
        cAppCoreFixture::TearDown();
    }
    void MakeBackend()
    {
        mBackend = new cTavlexStatusBackend(SM(), cTavlexStatusManager::MIROBUS_PORT, "Test Tavlex Backend",
                                            "YK Net Object");
    }
    // Hardware ticks and the action tick that publishes their changes, until the page's
    // items satisfy done; the bound is far above the few hundred ticks a discovery takes.
    bool TickUntil(std::function<bool()> const& done)
    {
        for (int t = 0; t < 3000; ++t) {
            {
                cSyscallMessagesPollLocker lock;
                mYK->TickEvent();
                gRegistryRouter->RegistryTick();
            }
            QCoreApplication::processEvents();
            if (done())
                return true;
        }
        return false;
    }
    // A Tavlex-family device of that code that already runs the firmware the unit carries for it
    // (codes 0-2 are Prellix devices too: the firmware's major version tells them apart).
    sSimulatedExpander& AddDevice(UBYTE code, std::array<UBYTE, 4> cards)
    {
        cSyscallMessagesPollLocker lock;
        sSimulatedExpander& d = mLink.AddDevice(0x01, code, 0, cards);
        sKelvastorFirmware const* rows = cTavlexDeviceManager::KelvastorFirmware();
        for (int r = 0; r < cTavlexDeviceManager::FIRMWARE_ROWS; ++r)
            if (rows[r].mDeviceTypeCode == code && rows[r].mVersionMajor >= cTavlexDeviceManager::TAVLEX_FIRMWARE_MAJOR) {
                d.mMajor = rows[r].mVersionMajor;
                d.mMinor = rows[r].mVersionMinor;
            }
        mLink.mPHYValue = LINK_UP | SPEED_100;
        return d;
    }
    cTavlexDeviceStatusBackend* Item(int k) const
    {
        return k < mBackend->deviceBackends().size()
                   ? qobject_cast<cTavlexDeviceStatusBackend*>(mBackend->deviceBackends().at(k))
                   : nullptr;
    }
    void SetBits(sSimulatedExpander& d, UBYTE bits)
    {
        cSyscallMessagesPollLocker lock;
        d.mStatusBits = bits;
    }

    QTemporaryDir mDir;
    cSimulatedExpanderLink mLink;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cYKDriver> mYK;
    cTavlexStatusBackend* mBackend = nullptr;
};

TEST_F(TavlexStatusBackendTest, AQV32IsShownWithItsCardsSupplyAndLockAndGoesWithItsLink)
{
    MakeBackend();
    QSignalSpy changes(mBackend, &cTavlexStatusBackend::statusChanged);
    EXPECT_FALSE(mBackend->hasConnections());
    EXPECT_TRUE(mBackend->connectionsStatusGood()) << "no devices: no cross";

    sSimulatedExpander& device = AddDevice(1, {1, 3, 0, 2});
    SetBits(device, LINKS | LOCKED | PSU1);
    // Found first, then its status report brings the lock and supply bits.
    ASSERT_TRUE(TickUntil([&] { return Item(0) && Item(0)->audioSyncLocked(); }));
    cTavlexDeviceStatusBackend* qv32 = Item(0);
    EXPECT_EQ(mBackend->deviceBackends().size(), 1);
    EXPECT_TRUE(mBackend->hasConnections());
    EXPECT_GT(changes.count(), 0);
    EXPECT_EQ(qv32->productType(), QStringLiteral("QV32"));
    EXPECT_EQ(qv32->deviceType(), QStringLiteral("QV 1 Primary"));
    EXPECT_EQ(qv32->ioCardDescriptions(), QStringList({"J-AIN", "J-DIN", "Not Fitted", "J-AOUT"}));
    EXPECT_TRUE(qv32->showPSUStatus());
    EXPECT_TRUE(qv32->psu2Present());
    EXPECT_TRUE(qv32->psu1Good());
    EXPECT_FALSE(qv32->psu2Good());
    EXPECT_TRUE(qv32->showAudioSyncLocked());
    EXPECT_TRUE(qv32->audioSyncLocked());
    EXPECT_TRUE(qv32->thruMode().isEmpty());
    EXPECT_TRUE(mBackend->connectionsStatusGood());
    // The channel questions of the routing pages: inputs where an input card sits.
    EXPECT_EQ(mBackend->audioSourceInputType(sAudioSource(AUDIO_SOURCE_MIROBUS_INPUT, 0)), 2);
    EXPECT_EQ(mBackend->audioSourceInputType(sAudioSource(AUDIO_SOURCE_MIROBUS_INPUT, 8)), 1);
    EXPECT_FALSE(mBackend->inputConnected(16));
    EXPECT_TRUE(mBackend->outputConnected(24));
    EXPECT_FALSE(mBackend->isDigitalOutput(24));

    // Sync lost and the second supply back: the title's cross, the supply line good.
    SetBits(device, LINKS | PSU1 | PSU2);
    ASSERT_TRUE(TickUntil([&] { return Item(0) && !Item(0)->audioSyncLocked() && Item(0)->psu2Good(); }));
    EXPECT_FALSE(mBackend->connectionsStatusGood());
    EXPECT_TRUE(Item(0)->psu2Good());

    // The link goes: no devices present.
    {
        cSyscallMessagesPollLocker lock;
        mLink.mPHYValue = 0;
    }
    ASSERT_TRUE(TickUntil([&] { return !mBackend->hasConnections(); }));
    EXPECT_TRUE(mBackend->deviceBackends().isEmpty());
    EXPECT_TRUE(mBackend->connectionsStatusGood());
    EXPECT_EQ(mBackend->audioSourceInputType(sAudioSource(AUDIO_SOURCE_MIROBUS_INPUT, 0)), 0);
}

TEST_F(TavlexStatusBackendTest, AQV1608ShowsItsLinkModeAsTheHardwareReportsIt)
{
    MakeBackend();
    sSimulatedExpander& device = AddDevice(4, {1, 1, 0, 0});
    ASSERT_TRUE(TickUntil([&] { return Item(0) != nullptr; }));
    EXPECT_EQ(Item(0)->productType(), QStringLiteral("QV168"));
    EXPECT_EQ(Item(0)->thruMode(), QStringLiteral("Mode: Redundant"));
    EXPECT_FALSE(Item(0)->showPSUStatus());
    EXPECT_TRUE(Item(0)->ioCardDescriptions().isEmpty());
    {
        cSyscallMessagesPollLocker lock;
        device.mThru = 1;
    }
    ASSERT_TRUE(TickUntil([&] { return Item(0) && Item(0)->thruMode() == QStringLiteral("Mode: Cascade"); }));
}

} // namespace

}  // namespace test_tavlex_status_backend
