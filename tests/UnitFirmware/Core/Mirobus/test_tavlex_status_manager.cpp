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

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace test_tavlex_status_manager {

namespace {

// Puts both ends in one program: a link driver, whose status object holds the slot records, and a
// manager that follows that object by its name. The page is a plain sender, used to put hand-made
// records in front of the manager without going through the driver.
class TavlexStatusManagerTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        // A failed ASSERT leaves SetUp early and gtest then skips the test body but still runs
        // TearDown, which copes because resetting an empty unique_ptr does nothing.
        ASSERT_TRUE(mDir.isValid());
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("nv.bin"), 0x10000, false, true);
        // No SPI master is given; the test hands reply bytes straight to the device manager
        // instead. The name must match the one passed to CreateAssignments, since that is how the
        // manager finds the object.
        mDriver = std::make_unique<cTavlexDriverBase>(nullptr, SPI_CS_11, "YK Net Object", nullptr, *mStore);
        mDriver->GetDeviceManager()->SetParent(mDriver.get());
        mManager = std::make_unique<cTavlexStatusManager>(nullptr, cTavlexStatusManager::MIROBUS_PORT,
                                                          "Unit Tavlex Status Manager", 10);
        mPage = std::make_unique<cRecordingNetObject>("Page", 0);
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp. The driver was built on a reference to the
        // store, so the store has to go last of the two.
        mPage.reset();
        mManager.reset();
        mDriver.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }
    // Addresses the manager by its handle, so the record skips the driver and its status object.
    // Pump delivers it without an action tick.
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
    // Before the links exist no record has arrived, which is a different state from a slot known
    // to be empty.
    for (UBYTE s = 0; s < 10; ++s)
        EXPECT_FALSE(mManager->IsDeviceStatusKnown(s));
    // Linking alone brings the first records: the sync sends the current value of each slot, so no
    // Tick is needed before the checks below.
    mManager->CreateAssignments("YK Net Object");
    ASSERT_TRUE(PumpUntilLinked());
    for (UBYTE s = 0; s < 10; ++s) {
        SCOPED_TRACE(int(s));
        ASSERT_TRUE(mManager->IsDeviceStatusKnown(s));
        sTavlexDeviceStatus const& d = mManager->GetDeviceStatus(s);
        EXPECT_EQ(d.mSlot, s);
        EXPECT_FALSE(d.mPresent);
        // 255 marks "no type code" and "no position", because 0 is a real value for both; the
        // device found below sits at position 0.
        EXPECT_EQ(d.mDeviceTypeCode, 255);
        EXPECT_EQ(d.mPosition, 255);
        EXPECT_EQ(d.mProductType, KELVASTOR_NONE);
    }

    // A Prellix device answers discovery and confirms its id: slot 0 changes, and is sent
    // on the next tick.
    UBYTE reply[18] = {17, 0, 0, cTavlexDeviceManager::CMD_DISCOVERY_REPLY, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
                       1, 1, 0, 0};
    // The MAC address travels least significant byte first, so 06 05 04 03 02 01 reads back as
    // 0x010203040506. Type code 1 with firmware 1 is a PXN-DA84, while the driver tests get a
    // QV-32 from the same code with firmware 48. The four card bytes are not listed and are
    // therefore zero.
    mDriver->GetDeviceManager()->ProcessTavlexReturnBytes(reply, sizeof reply);
    ASSERT_TRUE(mDriver->GetDeviceManager()->GetDeviceDetails(0).IsOccupied());
    cTavlexDeviceManager& manager = *mDriver->GetDeviceManager();
    cTavlexDeviceManager::sTavlexMessage assign;
    // Plays the part of the message pump: take the queued assign-id request, stamp a fresh id into
    // byte 2 and register it as awaiting a reply. The confirmation repeats that id in its own byte
    // 2 so that it can be paired with the request.
    ASSERT_TRUE(manager.TakeQueuedMessage(assign));
    assign.mBytes[2] = manager.TakeMessageID();
    manager.AddAwaitingReply(assign);
    UBYTE confirmation[5] = {4, 0, assign.mBytes[2], cTavlexDeviceManager::CMD_CONFIRMATION, 0};
    manager.ProcessTavlexReturnBytes(confirmation, sizeof confirmation);
    // The change is only flagged at this point. The tick sends the record and clears the flag,
    // which is why both sides of Tick are checked.
    ASSERT_TRUE(mDriver->GetTavlexNetObject()->IsDeviceStatusChanged(0));
    Tick();
    EXPECT_FALSE(mDriver->GetTavlexNetObject()->IsDeviceStatusChanged(0));
    sTavlexDeviceStatus const& d = mManager->GetDeviceStatus(0);
    EXPECT_EQ(d.mMACAddress, 0x010203040506ull);
    EXPECT_EQ(d.mProductType, KELVASTOR_PXN_DA84);
    EXPECT_EQ(d.mDeviceTypeCode, 1);
    EXPECT_EQ(d.mPosition, 0);
    EXPECT_TRUE(d.mPresent);
    // The discovery reply carried zeros for the cards, so 0xFE was not read from it. The card
    // table in the last test counts this code, 254, as an analogue input.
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
    // A record is 31 bytes with the product type in byte 30, so 30 bytes is one short and lacks
    // just the type.
    Send(PARAMETER_BASE + 0, shortRecord);
    QByteArray pastTheLast(31, '\0');
    pastTheLast[0] = char(12);
    // This one has the full length, but its slot byte says 12 while the last slot is 9.
    Send(PARAMETER_BASE + 0, pastTheLast);
    // The type outlives the link going down: the emptied slot lost its presence and position but
    // still names the last device. Check mPresent before relying on mProductType.
    EXPECT_EQ(mManager->GetDeviceStatus(0).mProductType, KELVASTOR_PXN_DA84);
    EXPECT_EQ(mLog.ErrorCount("refused"), 2);
    // A product type the table does not know reads as no device.
    QByteArray unknown(31, '\0');
    unknown[0] = char(4);
    unknown[30] = char(200);
    // Unlike the two before, this record is well formed. Slot 4 already read as KELVASTOR_NONE, so
    // the logged error is what shows that it was looked at.
    Send(PARAMETER_BASE + 4, unknown);
    EXPECT_EQ(mManager->GetDeviceStatus(4).mProductType, KELVASTOR_NONE);
    EXPECT_TRUE(mLog.HasError("Unhandled eKelvastorProductType 200"));
    EXPECT_EQ(mManager->GetDeviceStatus(10).mSlot, 0) << "past the slots: an empty record";
}

// These questions are static and need no records, only the product type.
TEST_F(TavlexStatusManagerTest, TheDeviceTableQuestions)
{
    EXPECT_EQ(cTavlexStatusManager::GetKelvastorDevice(KELVASTOR_QV1608)->mInputs, 16);
    EXPECT_EQ(cTavlexStatusManager::GetKelvastorDevice(KELVASTOR_NONE), nullptr);
    // 13 is one past the highest type asked about below. The caller gets a null pointer, as for
    // KELVASTOR_NONE, so the result needs a check before use.
    EXPECT_EQ(cTavlexStatusManager::GetKelvastorDevice(eKelvastorProductType(13)), nullptr);
    EXPECT_TRUE(mLog.HasError("Unhandled eKelvastorProductType 13"));
    // Of types 0 to 12, only 3 and 12 have no local inputs or outputs.
    for (uint32_t t = 0; t <= 12; ++t)
        EXPECT_EQ(cTavlexStatusManager::HasLocalIO(eKelvastorProductType(t)), t <= 2 || (t >= 4 && t <= 11)) << t;
    EXPECT_EQ(cTavlexStatusManager::GetNumberOfCards(KELVASTOR_QV32), 4);
    EXPECT_EQ(cTavlexStatusManager::GetNumberOfCards(KELVASTOR_NONE), 0);
    EXPECT_EQ(cTavlexStatusManager::GetNumberOfInputsPerCard(KELVASTOR_PXN_RO2412), 8);
    EXPECT_EQ(cTavlexStatusManager::GetNumberOfInputsPerCard(KELVASTOR_QV_HUB), 0);
}

} // namespace

}  // namespace test_tavlex_status_manager

namespace test_tavlex_status_manager_queries {

namespace {

// A slot record written field by field, so that a test can report a device without a link driver
// behind it.
struct sRecord
{
    UBYTE slot = 0;
    bool present = true;
    eKelvastorProductType type = KELVASTOR_NONE;
    UBYTE firstInput = 0;
    UBYTE firstOutput = 0;
    UBYTE cards[4] = {};
    UBYTE updateState = 0;
    bool meActive = false;

    // Byte positions follow the record the link's status object sends. Bytes not set here stay
    // zero, including the type code and position, so even a default record differs from the empty
    // slot's, which has ff in those places.
    QByteArray Bytes() const
    {
        QByteArray b(cTavlexStatusManager::DEVICE_RECORD_LENGTH, '\0');
        b[0] = char(slot);
        b[9] = char(present ? 1 : 0);
        b[14] = char(updateState);
        for (int k = 0; k < 4; ++k)
            b[22 + k] = char(cards[k]);
        b[27] = char(meActive ? 1 : 0);
        b[28] = char(firstInput);
        b[29] = char(firstOutput);
        // Product types go up to 12 and fit the single byte.
        b[30] = char(type);
        return b;
    }
};

// Records what the parent and the notifications hear, in order.
class cRecordingManager : public cTavlexStatusManager, public cTavlexStatusManagerParent
{
public:
    // The object is its own parent, so parent calls and notifications land in one list and their
    // relative order can be compared. The parent base is not yet constructed when the pointer is
    // passed, so the manager's constructor may keep it but must not call through it.
    cRecordingManager() : cTavlexStatusManager(this, MIROBUS_PORT, "Recording Tavlex Status Manager", 10) {}
    // Receives the record as it was before the change; TavlexDeviceStatusChanged receives the new
    // one. The text reads location/slot.
    void TavlexDeviceStatusAboutToChange(int location, sTavlexDeviceStatus const& d) override
    {
        mHeard << QStringLiteral("before %1/%2 present=%3").arg(location).arg(d.mSlot).arg(d.mPresent);
    }
    void TavlexDeviceStatusChanged(int location, sTavlexDeviceStatus const& d) override
    {
        mHeard << QStringLiteral("after %1/%2 present=%3").arg(location).arg(d.mSlot).arg(d.mPresent);
    }
    QStringList mHeard;

protected:
    void InformPresentChanged(UBYTE s) override { mHeard << QStringLiteral("present %1").arg(s); }
    void InformUpdateStateChanged(UBYTE s) override { mHeard << QStringLiteral("update %1").arg(s); }
    void InformIOCardsChanged(UBYTE s) override { mHeard << QStringLiteral("cards %1").arg(s); }
    void InformMeActiveChanged(UBYTE s) override { mHeard << QStringLiteral("me %1").arg(s); }
    void InformStatusChanged(UBYTE s) override { mHeard << QStringLiteral("status %1").arg(s); }
};

// Has no link driver: records come only from Report or from the page directly, and a slot stays
// unfilled until a test reports it.
class TavlexStatusQueriesTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        mManager = std::make_unique<cRecordingManager>();
        mPage = std::make_unique<cRecordingNetObject>("Page", 0);
    }
    void TearDown() override
    {
        mPage.reset();
        mManager.reset();
        cSyscallFixture::TearDown();
    }
    // The parameter is taken from the record's own slot, so the two agree. A test that wants them
    // to differ has to send through mPage itself.
    void Report(sRecord const& r)
    {
        mPage->Send(LOCAL_CONNECTION_ID, mManager->GetHandle(), UWORD(PARAMETER_BASE + r.slot), r.Bytes());
        Pump();
    }

    std::unique_ptr<cRecordingManager> mManager;
    std::unique_ptr<cRecordingNetObject> mPage;
};

TEST_F(TavlexStatusQueriesTest, OnlyPresenceCardsAndMeActiveReachTheParent)
{
    sRecord qv32{2, true, KELVASTOR_QV32, 0, 0, {1, 0, 2, 4}};
    Report(qv32);
    // The first "before" names slot 0 although slot 2 was reported, because slot 2's stored record
    // had never been filled. Presence and cards both changed, yet the parent hears a single
    // before/after pair around them.
    EXPECT_EQ(mManager->mHeard, QStringList({"before 0/0 present=0", "present 2", "cards 2", "after 0/2 present=1",
                                             "status 2"}));
    mManager->mHeard.clear();
    // An update-state change alone is told through its own notification only.
    qv32.updateState = 2;
    Report(qv32);
    EXPECT_EQ(mManager->mHeard, QStringList({"update 2"}));
    mManager->mHeard.clear();
    qv32.meActive = true;
    Report(qv32);
    // The update state is still 2 from the previous report, so it is not announced again; changes
    // are judged against the stored record.
    EXPECT_EQ(mManager->mHeard, QStringList({"before 0/2 present=1", "me 2", "after 0/2 present=1", "status 2"}));
    mManager->mHeard.clear();

    // Malformed records change nothing and are logged: short, long enough but for another slot.
    mPage->Send(LOCAL_CONNECTION_ID, mManager->GetHandle(), UWORD(PARAMETER_BASE + 2), qv32.Bytes().left(30));
    sRecord other = qv32;
    other.slot = 3;
    // Presence is flipped as well, so that wrongly taking the record would show up in mHeard.
    other.present = false;
    mPage->Send(LOCAL_CONNECTION_ID, mManager->GetHandle(), UWORD(PARAMETER_BASE + 2), other.Bytes());
    Pump();
    EXPECT_TRUE(mManager->mHeard.isEmpty());
    EXPECT_TRUE(mManager->GetDeviceStatus(2).mPresent);
    EXPECT_EQ(mLog.ErrorCount("refused"), 2);
}

TEST_F(TavlexStatusQueriesTest, PortsCardsAndDeviceKinds)
{
    // Slot 0: a QV32 on inputs/outputs 0-31 with an analogue input card, nothing, an analogue
    // output card and a digital output card. Slot 1: a DA84 overlapping it on 8-15 (slot 0
    // answers there) and alone on 32-39. Slot 2: a hub on 64-191. Slot 3: absent.
    Report({0, true, KELVASTOR_QV32, 0, 0, {1, 0, 2, 4}});
    Report({1, true, KELVASTOR_PXN_DA84, 32, 32, {254}});
    Report({2, true, KELVASTOR_QV_HUB, 64, 64});
    Report({3, false, KELVASTOR_DE4816, 200, 200, {3, 3, 3, 3}});
    // Slot 4 starts at port 8, inside slot 0's range, and holds digital input cards (code 3). If
    // it answered for port 8, digitalIn would be true there; the table expects false.
    Report({4, true, KELVASTOR_PXN_UW168, 8, 8, {3, 3}});

    // A servingSlot of -1 stands for a null status. The QV32 has eight ports to a card, so port 24
    // falls on its fourth card (24 / 8 = 3), code 4, a digital output.
    struct sCase
    {
        int port;
        bool inConnected, analogueIn, digitalIn, outConnected, digitalOut;
        int servingSlot;
    } const cases[] = {
        {0, true, true, false, false, false, 0},     // QV32 card 1: analogue in; no output card
        {8, false, false, false, false, false, 0},   // QV32 card 2 empty; slot 0 wins over slot 4
        {16, false, false, false, true, false, 0},   // analogue output card
        {24, false, false, false, true, true, 0},    // digital output card
        {32, true, true, false, true, false, 1},     // the DA84's own range
        {40, false, false, false, false, false, -1}, // nobody
        {64, true, false, false, true, false, 2},    // a hub serves ports but has no cards
        {191, true, false, false, true, false, 2},
        {200, false, false, false, false, false, -1}, // an absent device serves nothing
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.port);
        UBYTE const p = UBYTE(c.port);
        EXPECT_EQ(mManager->IsInputConnected(p), c.inConnected);
        EXPECT_EQ(mManager->IsAnalogueInputCardForChannel(p), c.analogueIn);
        EXPECT_EQ(mManager->IsDigitalInputCardForChannel(p), c.digitalIn);
        EXPECT_EQ(mManager->IsOutputConnected(p), c.outConnected);
        EXPECT_EQ(mManager->IsDigitalOutput(c.port), c.digitalOut);
        // The serving device is found by port range alone, while "connected" also depends on the
        // card. Port 8 shows the difference: slot 0 serves it, but its empty card leaves the input
        // unconnected.
        sTavlexDeviceStatus const* d = mManager->GetDeviceStatusForInputPortNumber(p);
        EXPECT_EQ(d ? int(d->mSlot) : -1, c.servingSlot);
        // The channel is sent with bit 8 set: port 32 goes as 0x120 and must still find slot 1.
        EXPECT_EQ(mManager->IsDeviceConnected(sAudioSource(AUDIO_SOURCE_MIROBUS_INPUT, UWORD(0x100 | p))),
                  c.servingSlot >= 0)
            << "the low byte of the channel";
    }
    // This question takes a wider number than the 8-bit ports of the others, so a value past 255
    // can reach it and must read as no digital output.
    EXPECT_FALSE(mManager->IsDigitalOutput(300));

    EXPECT_TRUE(mManager->AreAnyTavlexDevicesPresent());
    EXPECT_TRUE(mManager->AreAnyPrellixDevicesPresent());
    EXPECT_FALSE(mManager->IsDualMasterDevicePresent());
    EXPECT_FALSE(mManager->GetIsYKPresent());
    // The cast picks the overload that takes a slot number; the next line uses the one that takes
    // an eTavlexDevice.
    EXPECT_EQ(mManager->GetKelvastorProductType(UBYTE(3)), KELVASTOR_NONE) << "absent";
    // An unknown device is logged and then treated as slot 0, so the answer is the QV32 reported
    // there and not KELVASTOR_NONE.
    EXPECT_EQ(mManager->GetKelvastorProductType(cTavlexStatusManager::eTavlexDevice(12)), KELVASTOR_QV32);
    EXPECT_TRUE(mLog.HasError("Unknown Device 12"));

    // Slots 8 and 9 count only for the DE4816 question, slots 0-7 only for the kinds.
    Report({0, false});
    Report({1, false});
    Report({2, false});
    Report({4, false});
    Report({9, true, KELVASTOR_DE4816, 0, 0});
    // A Prellix device in slot 8 is present, yet the Prellix question below stays false because it
    // stops at slot 7.
    Report({8, true, KELVASTOR_PXN_DA84, 0, 0});
    EXPECT_TRUE(mManager->GetIsYKPresent());
    EXPECT_FALSE(mManager->AreAnyTavlexDevicesPresent());
    EXPECT_FALSE(mManager->AreAnyPrellixDevicesPresent());
    Report({0, true, KELVASTOR_QV_DUAL_MASTER, 0, 0});
    EXPECT_TRUE(mManager->IsDualMasterDevicePresent());
}

TEST_F(TavlexStatusQueriesTest, CardGroupsDeviceIdsAndSourceLocations)
{
    // Codes 2 and 12 belong to none of the four groups, and neither does 99. Digital assistance is
    // narrower than analogue input: 7, 10 and 17 are analogue inputs without it.
    struct sCard
    {
        int code;
        bool analogueIn, digitalIn, digitalOut, assistance;
    } const cards[] = {{0, false, false, false, false},  {1, true, false, false, true},
                       {2, false, false, false, false},  {3, false, true, false, false},
                       {4, false, false, true, false},   {7, true, false, false, false},
                       {9, true, false, false, true},    {10, true, false, false, false},
                       {12, false, false, false, false}, {16, true, false, false, true},
                       {17, true, false, false, false},  {254, true, false, false, true},
                       {99, false, false, false, false}};
    for (sCard const& c : cards) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(cTavlexStatusManager::IsAnalogueInputCard(UBYTE(c.code)), c.analogueIn);
        EXPECT_EQ(cTavlexStatusManager::IsDigitalInputCard(UBYTE(c.code)), c.digitalIn);
        EXPECT_EQ(cTavlexStatusManager::IsDigitalOutputCard(UBYTE(c.code)), c.digitalOut);
        EXPECT_EQ(cTavlexStatusManager::CardHasDigitalAssistance(UBYTE(c.code)), c.assistance);
    }
    // The two families do not cover the whole table: types 9 to 12 are neither, and so is 13,
    // which lies past its end.
    for (uint32_t t = 0; t <= 13; ++t) {
        EXPECT_EQ(cTavlexStatusManager::IsTavlexDevice(eKelvastorProductType(t)), t <= 3 || t == 7 || t == 8) << t;
        EXPECT_EQ(cTavlexStatusManager::IsPrellixDevice(eKelvastorProductType(t)), t >= 4 && t <= 6) << t;
    }
    EXPECT_EQ(cTavlexStatusManager::GetTavlexDeviceIDFromDevice(cTavlexStatusManager::eTavlexDevice(9)), 9);
    // DEVICE_NONE is 10 and maps to id 0, the same id as the first slot. Callers must test for
    // DEVICE_NONE first, as the result cannot tell them apart.
    EXPECT_EQ(cTavlexStatusManager::GetTavlexDeviceIDFromDevice(cTavlexStatusManager::DEVICE_NONE), 0);
    EXPECT_TRUE(mLog.HasError("Unknown Device 10"));
    EXPECT_EQ(cTavlexStatusManager::GetTavlexDeviceFromDeviceID(11), cTavlexStatusManager::DEVICE_NONE);
    EXPECT_TRUE(mLog.HasError("Unknown Device ID 11"));

    using M = cTavlexStatusManager;
    // Each location accepts only its own kind of source, so the same channel number 3 passes or
    // fails by source type alone.
    EXPECT_TRUE(M::IsAudioSourcedFromTavlexLocation(M::MIROBUS_PORT, sAudioSource(AUDIO_SOURCE_MIROBUS_INPUT, 3)));
    EXPECT_TRUE(M::IsAudioSourcedFromTavlexLocation(M::IO_PORT_1, sAudioSource(AUDIO_SOURCE_IO_PORT_INPUT, 3)));
    EXPECT_FALSE(M::IsAudioSourcedFromTavlexLocation(M::IO_PORT_1, sAudioSource(AUDIO_SOURCE_MIROBUS_INPUT, 3)));
    EXPECT_FALSE(M::IsAudioSourcedFromTavlexLocation(M::MIROBUS_PORT, sAudioSource(AUDIO_SOURCE_LOCAL_INPUT, 3)));
}

} // namespace

}  // namespace test_tavlex_status_manager_queries
