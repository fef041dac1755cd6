// The application side's expander status object following a link's status object through
// the real router and system builder: each slot's record taken on sync and decoded, a slot
// the device manager fills arriving on the next action tick, records refused when short or
// for a slot past the last, and the device table questions.
#include "SyscallFixture.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "UnitFirmware/Core/Mirobus/TavlexDriverBase.h"
#include "UnitFirmware/Core/Mirobus/TavlexNetObject.h"
#include "UnitFirmware/Core/Mirobus/TavlexStatusManager.h"

#include "RecordingNetObject.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace test_tavlex_status_manager {

namespace {

class TavlexStatusManagerTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        ASSERT_TRUE(mDir.isValid());
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("nv.bin"), 0x10000, false, true);
        mDriver = std::make_unique<cTavlexDriverBase>(nullptr, SPI_CS_11, "YK Net Object", nullptr, *mStore);
        mDriver->GetDeviceManager()->SetParent(mDriver.get());
        mManager = std::make_unique<cTavlexStatusManager>(nullptr, cTavlexStatusManager::MIROBUS_PORT,
                                                          "Unit Tavlex Status Manager", 10);
        mPage = std::make_unique<cRecordingNetObject>("Page", 0);
    }
    void TearDown() override
    {
        mPage.reset();
        mManager.reset();
        mDriver.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    void Send(UWORD method, QByteArray const& data)
    {
        mPage->Send(LOCAL_CONNECTION_ID, mManager->GetHandle(), method, data);
        Pump();
    }

    QTemporaryDir mDir;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cTavlexDriverBase> mDriver;
    std::unique_ptr<cTavlexStatusManager> mManager;
    std::unique_ptr<cRecordingNetObject> mPage;
};

TEST_F(TavlexStatusManagerTest, SlotRecordsArriveOnSyncAndOnEveryChange)
{
    for (UBYTE s = 0; s < 10; ++s)
        EXPECT_FALSE(mManager->IsDeviceStatusKnown(s));
    mManager->CreateAssignments("YK Net Object");
    ASSERT_TRUE(PumpUntilLinked());
    for (UBYTE s = 0; s < 10; ++s) {
        SCOPED_TRACE(int(s));
        ASSERT_TRUE(mManager->IsDeviceStatusKnown(s));
        sTavlexDeviceStatus const& d = mManager->GetDeviceStatus(s);
        EXPECT_EQ(d.mSlot, s);
        EXPECT_FALSE(d.mPresent);
        EXPECT_EQ(d.mDeviceTypeCode, 255);
        EXPECT_EQ(d.mPosition, 255);
        EXPECT_EQ(d.mProductType, KELVASTOR_NONE);
    }

    // A Prellix device answers discovery and confirms its id: slot 0 changes, and is sent
    // on the next tick.
    UBYTE reply[18] = {17, 0, 0, cTavlexDeviceManager::CMD_DISCOVERY_REPLY, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
                       1, 1, 0, 0};
    mDriver->GetDeviceManager()->ProcessTavlexReturnBytes(reply, sizeof reply);
    ASSERT_TRUE(mDriver->GetDeviceManager()->GetDeviceDetails(0).IsOccupied());
    cTavlexDeviceManager& manager = *mDriver->GetDeviceManager();
    cTavlexDeviceManager::sTavlexMessage assign;
    ASSERT_TRUE(manager.TakeQueuedMessage(assign));
    assign.mBytes[2] = manager.TakeMessageID();
    manager.AddAwaitingReply(assign);
    UBYTE confirmation[5] = {4, 0, assign.mBytes[2], cTavlexDeviceManager::CMD_CONFIRMATION, 0};
    manager.ProcessTavlexReturnBytes(confirmation, sizeof confirmation);
    ASSERT_TRUE(mDriver->GetTavlexNetObject()->IsDeviceStatusChanged(0));
    Tick();
    EXPECT_FALSE(mDriver->GetTavlexNetObject()->IsDeviceStatusChanged(0));
    sTavlexDeviceStatus const& d = mManager->GetDeviceStatus(0);
    EXPECT_EQ(d.mMACAddress, 0x010203040506ull);
    EXPECT_EQ(d.mProductType, KELVASTOR_PXN_DA84);
    EXPECT_EQ(d.mDeviceTypeCode, 1);
    EXPECT_EQ(d.mPosition, 0);
    EXPECT_TRUE(d.mPresent);
    EXPECT_EQ(d.mCardKind[0], 0xFE);
    EXPECT_EQ(mManager->GetDeviceStatus(1).mProductType, KELVASTOR_NONE);

    // The link goes: the emptied slot is reported without its position.
    manager.LinkDown();
    Tick();
    EXPECT_FALSE(mManager->GetDeviceStatus(0).mPresent);
    EXPECT_EQ(mManager->GetDeviceStatus(0).mPosition, 255);
    EXPECT_EQ(mManager->GetDeviceStatus(0).mUpdateState, 0);

    // Records that cannot be a slot's are refused and change nothing.
    QByteArray shortRecord(30, '\0');
    Send(PARAMETER_BASE + 0, shortRecord);
    QByteArray pastTheLast(31, '\0');
    pastTheLast[0] = char(12);
    Send(PARAMETER_BASE + 0, pastTheLast);
    EXPECT_EQ(mManager->GetDeviceStatus(0).mProductType, KELVASTOR_PXN_DA84);
    EXPECT_EQ(mLog.ErrorCount("refused"), 2);
    // A product type the table does not know reads as no device.
    QByteArray unknown(31, '\0');
    unknown[0] = char(4);
    unknown[30] = char(200);
    Send(PARAMETER_BASE + 4, unknown);
    EXPECT_EQ(mManager->GetDeviceStatus(4).mProductType, KELVASTOR_NONE);
    EXPECT_EQ(mManager->GetDeviceStatus(10).mSlot, 0) << "past the slots: an empty record";
}

TEST_F(TavlexStatusManagerTest, TheDeviceTableQuestions)
{
    EXPECT_EQ(cTavlexStatusManager::GetKelvastorDevice(KELVASTOR_QV1608)->mInputs, 16);
    EXPECT_EQ(cTavlexStatusManager::GetKelvastorDevice(KELVASTOR_NONE), nullptr);
    EXPECT_EQ(cTavlexStatusManager::GetKelvastorDevice(eKelvastorProductType(13)), nullptr);
    EXPECT_TRUE(mLog.HasError("Unhandled eKelvastorProductType 13"));
    for (uint32_t t = 0; t <= 12; ++t)
        EXPECT_EQ(cTavlexStatusManager::HasLocalIO(eKelvastorProductType(t)), t <= 2 || (t >= 4 && t <= 11)) << t;
    EXPECT_EQ(cTavlexStatusManager::GetNumberOfCards(KELVASTOR_QV32), 4);
    EXPECT_EQ(cTavlexStatusManager::GetNumberOfCards(KELVASTOR_NONE), 0);
    EXPECT_EQ(cTavlexStatusManager::GetNumberOfInputsPerCard(KELVASTOR_PXN_RO2412), 8);
    EXPECT_EQ(cTavlexStatusManager::GetNumberOfInputsPerCard(KELVASTOR_QV_HUB), 0);
}

} // namespace

}  // namespace test_tavlex_status_manager
