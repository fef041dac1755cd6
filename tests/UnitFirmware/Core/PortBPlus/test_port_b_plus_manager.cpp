// The option-card slot against the simulated slot: the start-up transfers word for word and
// the power-up wait, each card id to its driver (program-register byte, FPGA image,
// enable-outputs transfer, output 3), cards whose FPGA does not program reporting their
// failure code, "Option Card Discovery" answering the id and refusing a set, and the manager
// passing ticks, net-object creation and the recall filter to the card.
#include "OptionCardFixture.h"

#include "UnitFirmware/Core/PortBPlus/MirobusOptionCardDriver.h"
#include "UnitFirmware/Core/PortBPlus/OptionCardDiscoveryNetObject.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusDante.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusMADIMk2Driver.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusMADINetObject.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusManager.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusWaves3.h"
#include "UnitFirmware/Core/PortBPlus/PortBSocketType.h"

#include <QElapsedTimer>

#include <algorithm>

namespace test_port_b_plus_manager {

namespace {

// Holds what a manager needs besides the slot. The managers themselves are local to each test.
class PortBPlusManagerTest : public cOptionCardFixture
{
protected:
    // The socket types come after the base set-up and before any manager, because Start() passes a
    // plain pointer to them. TearDown() releases them before the base fixture closes down.
    void SetUp() override
    {
        cOptionCardFixture::SetUp();
        mSocketTypes = std::make_unique<cPortBSocketType>("Port B Socket Type");
    }
    void TearDown() override
    {
        mSocketTypes.reset();
        cOptionCardFixture::TearDown();
    }
    // The constructor carries out the whole start-up, including the power-up wait and the FPGA
    // programming, so the slot's behaviour must be set before this call. Callers declare the slot
    // before the manager so that the slot is destroyed last.
    std::unique_ptr<cPortBPlusManager> Start(cSimulatedOptionCardSlot& slot)
    {
        return std::make_unique<cPortBPlusManager>(&mGPIO, &slot, SPI_CS_5, SPI_CS_6, SPI_CS_7, mSocketTypes.get(),
                                                   &mSwitch);
    }
    // Asks for the id as a remote subscriber would, by linking a probe parameter and reading the
    // value it is synced with. An answer of 0xFF means that nothing arrived; no case uses that as
    // a card id.
    UBYTE DiscoveredId()
    {
        // A link made before is not made again: each reading takes a parameter of its own.
        UWORD const method = UWORD(0x1000 + mReadings++);
        mProbe->ClearReceived();
        LinkToProbe("Option Card Discovery", 0x1000, method);
        auto const got = mProbe->ReceivedWithMethod(method);
        return got.isEmpty() || got.last().data.isEmpty() ? 0xFF : UBYTE(got.last().data[0]);
    }

    std::unique_ptr<cPortBSocketType> mSocketTypes;
    // Never reset within a test, so the first reading uses 0x1000, the second 0x1001 and so on,
    // even across several managers.
    int mReadings = 0;
};

// Keeps only the bytes of each transfer and drops its configuration, so whole sequences can be
// compared at once. Clock and direction are checked separately where they matter.
std::vector<tBytes> Sent(std::vector<cSimulatedOptionCardSlot::sTransaction> const& t)
{
    std::vector<tBytes> out;
    for (auto const& x : t)
        out.push_back(x.mData);
    return out;
}

TEST_F(PortBPlusManagerTest, AnEmptySlotIsPoweredAndProbedButGetsNoDriver)
{
    cSimulatedOptionCardSlot slot(0, 0x75);
    // The power transfer is followed by the cards' power-up wait, with no hardware behind the
    // slot as with it.
    ASSERT_FALSE(slot.ReachesHardware());
    // Started before the manager is built, so the elapsed time covers the whole constructor and
    // can only be compared as a lower limit.
    QElapsedTimer started;
    started.start();
    auto manager = Start(slot);
    EXPECT_GE(started.elapsed(), cPortBPlusManager::POWER_UP_WAIT_MS);

    // Backplane 0x75: position 5; power 0x70, 0xF5; LVDS 0x75, 0x65; no enable-outputs.
    EXPECT_EQ(Sent(slot.On(5)), (std::vector<tBytes>{{0x70, 0xF0}, {0x70, 0xF5}, {0x75, 0x65}}));
    auto const backplane = slot.On(5);
    // The first transfer is the one whose reply is needed, as it brings in the backplane byte; the
    // power and LVDS transfers only write.
    EXPECT_FALSE(backplane[0].mConfig.mWriteOnly);
    EXPECT_TRUE(backplane[1].mConfig.mWriteOnly);
    EXPECT_TRUE(backplane[2].mConfig.mWriteOnly);
    EXPECT_EQ(backplane[0].mConfig.mClockKHz, 2000);
    EXPECT_EQ(Sent(slot.On(6)), (std::vector<tBytes>{{0x00}}));
    EXPECT_TRUE(slot.On(7).empty());

    // The byte 0x75 splits into position 5 and the remaining bits 0x70. A non-zero position counts
    // as a card being present even though the id reads 0, and it is the id that decides about the
    // driver.
    EXPECT_EQ(manager->GetSlotPosition(), 5);
    EXPECT_EQ(manager->GetBackplaneBits(), 0x70);
    EXPECT_TRUE(manager->IsCardPresent());
    EXPECT_EQ(manager->GetCardId(), 0);
    EXPECT_EQ(manager->GetCardDriver(), nullptr);
    EXPECT_EQ(manager->GetHardwareFailure(), 0u);
    // Output 3 off and never on again; output 4 off for the power transfer.
    EXPECT_EQ(mGPIO.mOutputs, (std::vector<std::pair<eHWGPIOIdents, bool>>{{HW_GPIO_3, false}, {HW_GPIO_4, false}}));
    EXPECT_EQ(DiscoveredId(), 0);

    // Without a driver these three calls must do nothing: the count stays at the start-up's three
    // transfers on select 5 and one on select 6.
    manager->TickEvent();
    manager->CreateNetObjects(*mStore);
    manager->SetRecallFilter(true);
    EXPECT_EQ(slot.mTransactions.size(), 4u);

    manager.reset();
    EXPECT_EQ(mGPIO.State(HW_GPIO_4), 1);
}

TEST_F(PortBPlusManagerTest, EachCardIdGetsItsDriverProgramRegisterAndImage)
{
    // An image size of 0 also stands for "no driver expected" in the checks below.
    struct sCase {
        UBYTE id;
        cSimulatedOptionCardSlot::eKind kind;
        tBytes programRegister;   // every byte written to it, in order
        ULONG imageSize;
    };
    // In every sequence the second byte is the first with bit 0 cleared, and the third sets it
    // again: 0x5F, 0x5E, 0x5F. Mirobus and MADI cards write further bytes after that. Ids 36 to 39
    // share one driver and image, as do 33 and 35.
    sCase const cases[] = {
        {0, cSimulatedOptionCardSlot::EMPTY, {}, 0},
        {32, cSimulatedOptionCardSlot::OTHER, {}, 0},
        {33, cSimulatedOptionCardSlot::WAVES3, {0x5F, 0x5E, 0x5F}, 464476},
        {34, cSimulatedOptionCardSlot::OTHER, {}, 0},
        {35, cSimulatedOptionCardSlot::WAVES3, {0x5F, 0x5E, 0x5F}, 464476},
        {36, cSimulatedOptionCardSlot::DANTE, {0x99, 0x98, 0x99}, 464196},
        {37, cSimulatedOptionCardSlot::DANTE, {0x99, 0x98, 0x99}, 464196},
        {38, cSimulatedOptionCardSlot::DANTE, {0x99, 0x98, 0x99}, 464196},
        {39, cSimulatedOptionCardSlot::DANTE, {0x99, 0x98, 0x99}, 464196},
        {40, cSimulatedOptionCardSlot::MIROBUS, {0x3F, 0x3E, 0x3F, 0x7F, 0xBF}, 465028},
        {41, cSimulatedOptionCardSlot::OTHER, {}, 0},
        {42, cSimulatedOptionCardSlot::MADI, {0x7F, 0x7E, 0x7F, 0x81}, 2192012},
        {43, cSimulatedOptionCardSlot::OTHER, {}, 0},
        {63, cSimulatedOptionCardSlot::OTHER, {}, 0},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(int(c.id));
        // The outputs and the log belong to the fixture and outlive a round, so they are emptied
        // to keep an earlier card's entries out of this one's checks.
        mGPIO.mOutputs.clear();
        mLog.Clear();
        cSimulatedOptionCardSlot slot(c.id, 0x72);
        auto manager = Start(slot);
        EXPECT_EQ(manager->GetCardId(), c.id);

        cOptionCardDriverBase* driver = manager->GetCardDriver();
        bool const hasDriver = c.imageSize != 0;
        EXPECT_EQ(driver != nullptr, hasDriver);
        // All four casts are checked for every id, so a card must have its own driver type and
        // none of the others. A null driver casts to null, which makes the same lines hold for ids
        // without a driver.
        EXPECT_EQ(dynamic_cast<cPortBPlusWaves3*>(driver) != nullptr, c.kind == cSimulatedOptionCardSlot::WAVES3);
        EXPECT_EQ(dynamic_cast<cPortBPlusDante*>(driver) != nullptr, c.kind == cSimulatedOptionCardSlot::DANTE);
        EXPECT_EQ(dynamic_cast<cMirobusOptionCardDriver*>(driver) != nullptr,
                  c.kind == cSimulatedOptionCardSlot::MIROBUS);
        EXPECT_EQ(dynamic_cast<cPortBPlusMADIMk2Driver*>(driver) != nullptr, c.kind == cSimulatedOptionCardSlot::MADI);
        EXPECT_EQ(slot.mProgramRegister, c.programRegister);
        EXPECT_EQ(slot.mImageBytes, c.imageSize);
        EXPECT_EQ(manager->GetHardwareFailure(), 0u);

        // The enable-outputs transfer (control byte 0x70 less bit 4) and output 3 only with a driver.
        auto const backplane = Sent(slot.On(5));
        ASSERT_EQ(backplane.size(), hasDriver ? 4u : 3u);
        if (hasDriver) {
            // The control byte 0x70 without bit 4 is 0x60; with the slot position 2 from backplane
            // 0x72 it goes out as 0x62. GetControlByte() answers it without the position.
            EXPECT_EQ(backplane[3], (tBytes{0x62, 0x62}));
            EXPECT_EQ(manager->GetControlByte(), 0x60);
        }
        EXPECT_EQ(mGPIO.State(HW_GPIO_3), hasDriver ? 1 : 0);
        // Only 32 and 34 are reported as unsupported. Ids 0, 41, 43 and 63 get no driver either,
        // but without a notice.
        bool const unsupported = c.id == 32 || c.id == 34;
        bool notified = false;
        for (QString const& o : mLog.Others())
            notified = notified || o.contains("Card type not supported");
        EXPECT_EQ(notified, unsupported);
        EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();

        EXPECT_EQ(DiscoveredId(), c.id);
        // Destroyed before its slot and before the next round starts another manager on the same
        // outputs and socket types.
        manager.reset();
        PumpUntilLinked();
    }
}

TEST_F(PortBPlusManagerTest, ACardWhoseFPGADoesNotProgramReportsItsFailure)
{
    struct sCase {
        UBYTE id;
        char const* error;
    };
    // At least one id for each of the four driver types. The MADI driver logs a text of its own.
    sCase const cases[] = {{33, "FPGA Programming failed"},
                           {36, "FPGA Programming failed"},
                           {39, "FPGA Programming failed"},
                           {40, "FPGA Programming failed"},
                           {42, "Port B Plus MADI Mk2 FPGA Programming failed"}};
    for (sCase const& c : cases) {
        SCOPED_TRACE(int(c.id));
        mLog.Clear();
        cSimulatedOptionCardSlot slot(c.id);
        slot.mFPGAProgramWorks = false;
        auto manager = Start(slot);
        // A failed card keeps its driver, which is where the manager's failure code can still be
        // asked for.
        ASSERT_NE(manager->GetCardDriver(), nullptr);
        EXPECT_EQ(manager->GetHardwareFailure(), cOptionCardDriverBase::HW_FAILURE_FPGA_PROGRAMMING);
        EXPECT_EQ(mLog.ErrorCount(c.error), 1);
        // A failed MADI card is not started.
        EXPECT_EQ(std::count(slot.mProgramRegister.begin(), slot.mProgramRegister.end(), UBYTE(0x81)), 0);
    }
}

TEST_F(PortBPlusManagerTest, TheDiscoveryObjectRefusesASetAndKeepsTheId)
{
    cSimulatedOptionCardSlot slot(42);
    auto manager = Start(slot);
    cOptionCardDiscoveryNetObject* discovery = manager->GetDiscoveryObject();
    ASSERT_NE(discovery, nullptr);
    EXPECT_STREQ(discovery->GetName(), "Option Card Discovery");
    EXPECT_EQ(DiscoveredId(), 42);

    // A second subscriber, linked before the set, shows whether a refused value still leaks out to
    // others. Linking syncs it once, so its count starts at 1 and has to stay there.
    cRecordingNetObject page("Status Page", 4);
    gSystemBuilder->AddLinkCommandToList(
        sParameterLinkingCommand("Option Card Discovery", 0x1000, "Status Page", 0x1000, true), false);
    ASSERT_TRUE(PumpUntilLinked());
    ASSERT_EQ(page.ReceivedWithMethod(0x1000).size(), 1);

    Send(*discovery, 0x1000, OneByte(7));
    EXPECT_EQ(mLog.ErrorCount("Option Card ID cannot be set"), 1);
    EXPECT_EQ(page.ReceivedWithMethod(0x1000).size(), 1);   // not passed on
    EXPECT_EQ(discovery->GetCardID(), 42);
    // Read through a new link, so this is the value the object holds now and not one the probe
    // received earlier.
    EXPECT_EQ(DiscoveredId(), 42);
}

TEST_F(PortBPlusManagerTest, TicksNetObjectsAndRecallFilterReachTheCard)
{
    cSimulatedOptionCardSlot slot(42);
    auto manager = Start(slot);
    auto* madi = dynamic_cast<cPortBPlusMADIMk2Driver*>(manager->GetCardDriver());
    ASSERT_NE(madi, nullptr);
    // The card's object does not come with the driver; it appears only when CreateNetObjects() is
    // passed on. The recall filter is therefore set after that call, where there is an object to
    // read it back from.
    EXPECT_EQ(madi->GetNetObject(), nullptr);
    manager->CreateNetObjects(*mStore);
    ASSERT_NE(madi->GetNetObject(), nullptr);
    EXPECT_STREQ(madi->GetNetObject()->GetName(), "Port B MADI Mk2");

    manager->SetRecallFilter(true);
    EXPECT_TRUE(madi->GetMADINetObject()->GetRecallFilter());

    // The card was started changed: its first tick carries the control message.
    slot.mMADIControl.clear();
    // Without a pending change the card would send only on every 50th tick, so one message after a
    // single tick shows both that the tick was passed on and that the change was still waiting.
    manager->TickEvent();
    EXPECT_EQ(slot.mMADIControl.size(), 1u);
}

} // namespace

}  // namespace test_port_b_plus_manager
