// Setting up present devices and taking in their reports, over the simulated link: card
// messages that replace each other in the queue, the Prellix racks' register writes, device,
// hub and YK status, and another master heard on the link.
#include "UnitFirmware/Core/Expanders/TavlexDeviceManager.h"

#include "ExpanderLinkFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace test_expander_setup {

namespace
{
struct sRegisterWrite
{
    UBYTE device, reg, value;
    bool operator==(sRegisterWrite const& o) const { return device == o.device && reg == o.reg && value == o.value; }
};
std::ostream& operator<<(std::ostream& os, sRegisterWrite const& w)
{
    return os << int(w.device) << ":" << std::hex << int(w.reg) << "=" << int(w.value) << std::dec;
}

std::vector<UBYTE> Status(UBYTE id, UBYTE slot, UBYTE bits, std::vector<UBYTE> cards, UBYTE reconfigure, UBYTE thru)
{
    std::vector<UBYTE> r = {13, 0xFF, id, tManager::CMD_DEVICE_STATUS, slot, 0, bits};
    r.insert(r.end(), cards.begin(), cards.end());
    r.insert(r.end(), {reconfigure, thru, 0x5A});
    return r;
}
}

class ExpanderSetupTest : public ExpanderLinkTest
{
};

TEST_F(ExpanderSetupTest, FiveGainChangesLeaveOneMessageWithTheLastValues)
{
    sSimulatedExpander& d = mLink.AddDevice(0x01, 4, 0, {1, 1, 0, 0});
    ASSERT_GT(TickUntil([&] { return Present(0); }, 3 * kSecond), 0);
    mDriver->Tick();
    d.mReceived.clear();

    for (UBYTE gain = 1; gain <= 5; ++gain)
    {
        mDriver->EditPorts([gain](sTavlexPortSettings& p) {
            p.mMicPreWord[9] = UWORD(0x0300 | gain);
            p.mPhantomPower[9] = gain % 2;
        });
        Manager().AddTavlexMicPreMessage(9);
    }
    std::deque<tMessage> q = Manager().QueuedMessages();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].Command(), tManager::CMD_MIC_PRE_SETTINGS);
    EXPECT_EQ(q[0].mBytes[4], 1);       // card 1, ports 8-15
    EXPECT_EQ(q[0].mBytes[13], 5);      // gain byte of port 9
    EXPECT_EQ(q[0].mBytes[12] & 4, 4);  // its phantom power, as the last change left it
    EXPECT_EQ(q[0].MessageID(), tManager::NO_MESSAGE_ID);

    // A queued retry that already holds an id keeps it and its count when it takes new values.
    Manager().TakeQueuedMessage(q[0]);
    q[0].mBytes[2] = Manager().TakeMessageID();
    q[0].mRetriesDone = 3;
    Manager().AddMessageToQueue(q[0], true);
    mDriver->EditPorts([](sTavlexPortSettings& p) { p.mMicPreWord[9] = 0x0377; });
    Manager().AddTavlexMicPreMessage(12);
    std::deque<tMessage> const again = Manager().QueuedMessages();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].MessageID(), q[0].MessageID());
    EXPECT_EQ(again[0].mRetriesDone, 3);
    EXPECT_EQ(again[0].mBytes[13], 0x77);

    mDriver->Tick();
    ASSERT_EQ(d.Received(tManager::CMD_MIC_PRE_SETTINGS).size(), 1u);

    // No message for a port without a device.
    for (int t = 0; t < 5; ++t)
        mDriver->Tick();
    size_t const queued = Manager().QueueSize();
    Manager().AddTavlexMicPreMessage(100);
    Manager().AddSRCBypassMessage(100);
    Manager().AddLineOutMessage(100);
    Manager().AddDigitalOutputSampleRateMessage(100);
    EXPECT_EQ(Manager().QueueSize(), queued);

    // A new change while the last one waits for its confirmation stops that one's retries.
    d.mSilent = true;
    Manager().AddTavlexMicPreMessage(9);
    mDriver->Tick();
    Manager().AddTavlexMicPreMessage(9);
    int cancelled = 0;
    for (tMessage const& m : Manager().AwaitingReply())
        if (m.Command() == tManager::CMD_MIC_PRE_SETTINGS)
            cancelled += m.mRetryLimit == 0 ? 1 : 0;
    EXPECT_EQ(cancelled, 1);
}

TEST_F(ExpanderSetupTest, PrellixRacksGetTheirRegisterWrites)
{
    sSimulatedExpander& ro = mLink.AddDevice(0x11, 0, 0, {});   // PXN-RO2412
    ro.mMajor = 12;
    ASSERT_GT(TickUntil([&] { return Present(0); }, 3 * kSecond), 0);
    EXPECT_EQ(mDriver->mProtocol, VEZIR_PROTOCOL_PRELLIX);
    sSimulatedExpander& da = mLink.AddDevice(0x12, 1, 0, {});   // PXN-DA84, behind it
    da.mMajor = 12;
    ASSERT_GT(TickUntil([&] { return Present(1); }, 3 * kSecond), 0);
    mDriver->Tick();
    EXPECT_TRUE(mLog.Others().filter("Setting up device ID: 1 which is a Device1 Expander PXN-DA84, MAC Address: ").size() ==
                1);

    auto writes = [](sSimulatedExpander const& d) {
        std::vector<sRegisterWrite> out;
        for (tMessage const& m : d.Received(tManager::CMD_SET_DEVICE_CONFIG))
            out.push_back({m.Destination(), m.mBytes[4], m.mBytes[5]});
        return out;
    };
    EXPECT_EQ(writes(ro), (std::vector<sRegisterWrite>{{0, 0x24, 0}, {0, 0x0C, 0}, {0, 0x04, 0}, {0, 0x27, 3}, {0, 0x05, 0}}));
    EXPECT_EQ(writes(da), (std::vector<sRegisterWrite>{{1, 0x30, 1}, {1, 0x04, 1}, {1, 0x27, 3}, {1, 0x05, 1}}));

    // The racks' mic pres go to every device with their Prellix card numbers: 0-2 for the
    // RO2412, 3 for the DA84.
    std::vector<UBYTE> cards;
    for (tMessage const& m : da.Received(tManager::CMD_MIC_PRE_SETTINGS))
    {
        EXPECT_EQ(m.Destination(), tManager::ALL_DEVICES);
        cards.push_back(m.mBytes[4]);
    }
    EXPECT_EQ(cards, (std::vector<UBYTE>{3}));
    EXPECT_EQ(ro.Received(tManager::CMD_MIC_PRE_SETTINGS).size(), 4u);
    // An old-protocol device gets no Set IO Card type.
    EXPECT_TRUE(ro.Received(tManager::CMD_SET_IO_CARD_TYPE).empty());
}

TEST_F(ExpanderSetupTest, CardKindsDecideTheSetUp)
{
    struct
    {
        std::array<UBYTE, 4> cards;
        int ioCardType;   // byte 4 of Set IO Card type, -1 for none
        UBYTE command;    // what card 0 is sent
    } const cases[] = {
        {{1, 0, 0, 0}, -1, tManager::CMD_MIC_PRE_SETTINGS},
        {{7, 0, 0, 0}, -1, tManager::CMD_DELUXE_MIC_PRE_SETTINGS},
        {{13, 0, 0, 0}, 1, tManager::CMD_MIC_PRE_SETTINGS},
        {{9, 0, 0, 0}, 0, tManager::CMD_MIC_PRE_SETTINGS},
        {{3, 0, 0, 0}, -1, tManager::CMD_SET_SRC_BYPASS},
        {{4, 0, 0, 0}, -1, tManager::CMD_SET_DIGITAL_OUTPUT_RATE},
        {{6, 0, 0, 0}, -1, tManager::CMD_CONFIGURE_LINE_OUT},
        {{18, 0, 0, 0}, 0, 0},
    };
    UBYTE mac = 0x20;
    for (auto const& c : cases)
    {
        SCOPED_TRACE(int(c.cards[0]));
        Manager().DisconnectDevice(0, tManager::LOST_LINK);
        mLink.mDevices.clear();
        mLink.mReceive.clear();
        sSimulatedExpander& d = mLink.AddDevice(mac++, 4, 0, c.cards);   // QV-1608
        ASSERT_GT(TickUntil([&] { return Present(0); }, 3 * kSecond), 0);
        mDriver->Tick();
        std::vector<tMessage> const io = d.Received(tManager::CMD_SET_IO_CARD_TYPE);
        if (c.ioCardType < 0)
            EXPECT_TRUE(io.empty());
        else
        {
            ASSERT_EQ(io.size(), 1u);
            EXPECT_EQ(io[0].mBytes[4], c.ioCardType);
        }
        int configured = 0;
        for (tMessage const& m : d.mReceived)
            if (m.Command() == c.command && m.mBytes[4] == 0)
                ++configured;
        EXPECT_EQ(configured, c.command ? 1 : 0);
    }
    EXPECT_TRUE(mLog.HasError("Unknown Card Type 18 "));
}

TEST_F(ExpanderSetupTest, DeviceStatusReports)
{
    sSimulatedExpander& front = mLink.AddDevice(0x31, 12, 1, {1, 1, 0, 0});   // QV-1604 in slot 2
    front.mThru = 1;
    ASSERT_GT(TickUntil([&] { return Present(2); }, 3 * kSecond), 0);
    mLink.AddDevice(0x32, 12, 1, {1, 1, 0, 0});   // and one behind it
    ASSERT_GT(TickUntil([&] { return Present(3); }, 3 * kSecond), 0);
    ASSERT_GT(TickUntil([&] { return Manager().GetDeviceDetails(2).mThru; }, 3 * kSecond), 0);
    EXPECT_EQ(Manager().GetDeviceDetails(2).mStatusByte, 0);

    // Kinds as stored and nothing to reconfigure: only the status requests go out.
    front.mReceived.clear();
    for (long t = 0; t < 2 * kSecond; ++t)
        mDriver->Tick();
    EXPECT_FALSE(front.mReceived.empty());
    for (tMessage const& m : front.mReceived)
        if (m.Destination() != tManager::ALL_DEVICES)
            EXPECT_EQ(m.Command(), tManager::CMD_GET_DEVICE_STATUS);
    // From here on the test gives the reports.
    front.mSilent = true;
    front.mReceived.clear();

    // A card to reconfigure, and a card that changed kind.
    int const updates = mDriver->mMicPreUpdates;
    UBYTE id = SendStatusRequest(2);
    Receive(Status(id, 2, 0x33, {1, 2, 0, 0}, 0x01, 1));
    sDiscoveredVezirDevice const d = Manager().GetDeviceDetails(2);
    EXPECT_EQ(d.mCardKind[1], 2);
    EXPECT_EQ(mDriver->mMicPreUpdates, updates + 1);
    EXPECT_EQ(d.mStatusByte, 0x5A);
    EXPECT_TRUE(d.mStatusFlag[0]);    // bit 4
    EXPECT_TRUE(d.mStatusFlag[1]);    // bit 5
    EXPECT_FALSE(d.mStatusFlag[2]);   // bit 6
    EXPECT_TRUE(d.mLinkFlag[0]);
    EXPECT_TRUE(d.mLinkFlag[1]);
    mDriver->Tick();
    EXPECT_EQ(front.Received(tManager::CMD_MIC_PRE_SETTINGS).size(), 1u);   // card 0 again
    // A line-out card 1 would be output 40, past the QV-1604's four outputs: nothing is sent.
    EXPECT_TRUE(front.Received(tManager::CMD_CONFIGURE_LINE_OUT).empty());
    EXPECT_TRUE(mLog.HasError("Card 1 (Line Out) of device 2 lies beyond its ports"));

    // The thru flag drops: the device behind it goes with "Redundant mode enabled".
    mDriver->mChanged.clear();
    id = SendStatusRequest(2);
    Receive(Status(id, 2, 0x33, {1, 2, 0, 0}, 0, 0));
    EXPECT_FALSE(Manager().GetDeviceDetails(2).mThru);
    EXPECT_FALSE(Manager().GetDeviceDetails(3).IsOccupied());
    EXPECT_TRUE(Present(2));
    EXPECT_EQ(mDriver->mChanged, (std::vector<UBYTE>{3, 2}));

    // A report naming a slot that does not exist is dropped; so is one for an empty slot.
    id = SendStatusRequest(12);
    Receive(Status(id, 12, 0x33, {1, 1, 1, 1}, 0xF, 0));
    EXPECT_TRUE(mLog.HasError("names slot 12"));
    id = SendStatusRequest(7);
    Receive({12, 0xFF, id, tManager::CMD_QV_HUB_STATUS, 7, 0, 1, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(mLog.HasError("names slot 7"));
}

TEST_F(ExpanderSetupTest, LosingTheCascadeLinkDropsTheDeviceBehind)
{
    mLink.AddDevice(0x41, 4, 2, {1, 1, 0, 0});   // QV-1608 in slot 4
    ASSERT_GT(TickUntil([&] { return Present(4); }, 3 * kSecond), 0);
    mLink.AddDevice(0x42, 4, 2, {1, 1, 0, 0});
    ASSERT_GT(TickUntil([&] { return Present(5); }, 3 * kSecond), 0);
    ASSERT_GT(TickUntil([&] { return Manager().GetDeviceDetails(4).mLinkFlag[1]; }, 3 * kSecond), 0);
    mLink.mDevices.front().mSilent = true;
    UBYTE const id = SendStatusRequest(4);
    Receive(Status(id, 4, 0x31, {1, 1, 0, 0}, 0, 0));   // link B (bit 1) gone
    EXPECT_FALSE(Manager().GetDeviceDetails(4).mLinkFlag[1]);
    EXPECT_FALSE(Manager().GetDeviceDetails(5).IsOccupied());
    EXPECT_TRUE(Present(4));
}

TEST_F(ExpanderSetupTest, AnotherMasterOnTheLinkTakesSlotZero)
{
    std::vector<UBYTE> v2 = {15, 0xFF, 0x10, tManager::CMD_DISCOVERY};
    for (char ch : std::string("DiscoveryV2"))
        v2.push_back(UBYTE(ch));
    v2.push_back(0);
    std::vector<UBYTE> old = v2;
    old[14] = '1';
    struct
    {
        std::vector<UBYTE> message;
        bool gigabit;
        char const* row;
    } const cases[] = {
        {v2, false, "QV-DualMaster"},
        {v2, true, "YK-DualMaster"},
        {old, true, "Prellix-DualMaster"},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.row);
        Manager().DisconnectDevice(0, tManager::LOST_LINK);
        mLink.mGigabit[0] = c.gigabit;
        mDriver->mChanged.clear();
        Receive(c.message);
        sDiscoveredVezirDevice const d = Manager().GetDeviceDetails(0);
        ASSERT_NE(d.mDevice, nullptr);
        EXPECT_STREQ(d.mDevice->mName, c.row);
        EXPECT_EQ(d.mState, sDiscoveredVezirDevice::PRESENT);
        EXPECT_EQ(d.mMACAddress, 0u);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(d.mCardKind[k], 0xFD);
        EXPECT_EQ(mDriver->mChanged, std::vector<UBYTE>{0});
    }
    // Heard again, it only counts as not silent.
    mDriver->mChanged.clear();
    Receive(v2);
    EXPECT_STREQ(Manager().GetDeviceDetails(0).mDevice->mName, "Prellix-DualMaster");
    EXPECT_TRUE(mDriver->mChanged.empty());
}

TEST_F(ExpanderSetupTest, HubAndYKStatus)
{
    // A YK dual master in slot 0 and a QV-1608 in slot 4 behind its third port.
    mLink.mGigabit[0] = true;
    std::vector<UBYTE> discovery = {15, 0xFF, 0x10, tManager::CMD_DISCOVERY};
    for (char ch : std::string("DiscoveryV2"))
        discovery.push_back(UBYTE(ch));
    discovery.push_back(0);
    Receive(discovery);
    ASSERT_STREQ(Manager().GetDeviceDetails(0).mDevice->mName, "YK-DualMaster");
    mLink.AddDevice(0x51, 4, 2, {1, 1, 0, 0});
    ASSERT_GT(TickUntil([&] { return Present(4); }, 3 * kSecond), 0);

    auto yk = [](UBYTE id, UBYTE bits6, UBYTE bits17) {
        std::vector<UBYTE> r(18, 0);
        r[0] = 17;
        r[1] = 0xFF;
        r[2] = id;
        r[3] = tManager::CMD_GET_YK_STATUS;
        r[4] = 0;
        r[6] = bits6;
        r[17] = bits17;
        return r;
    };
    Receive(yk(SendStatusRequest(0), 0x90, 0x00));
    sDiscoveredVezirDevice d = Manager().GetDeviceDetails(0);
    EXPECT_TRUE(d.mStatusFlag[0]);
    EXPECT_TRUE(d.mStatusFlag[3]);
    EXPECT_TRUE(d.mHubPortLink[2]);
    EXPECT_TRUE(d.mHubPortLink[3]);
    EXPECT_TRUE(Present(4));
    // The fault bit of the third port sets: the devices of slots 4 and 5 are dropped.
    Receive(yk(SendStatusRequest(0), 0x00, 0x04));
    EXPECT_FALSE(Manager().GetDeviceDetails(4).IsOccupied());
    EXPECT_FALSE(Manager().GetDeviceDetails(0).mHubPortLink[2]);
    EXPECT_FALSE(Manager().GetDeviceDetails(0).mStatusFlag[3]);

    // Hub status: a clear bit is a port that is up.
    Receive({12, 0xFF, SendStatusRequest(0), tManager::CMD_QV_HUB_STATUS, 0, 0, 1, 0, 0, 0, 0, 0, 0x0A});
    d = Manager().GetDeviceDetails(0);
    EXPECT_TRUE(d.mHubPortLink[0]);
    EXPECT_FALSE(d.mHubPortLink[1]);
    EXPECT_TRUE(d.mHubPortLink[2]);
    EXPECT_FALSE(d.mHubPortLink[3]);
    EXPECT_TRUE(d.mStatusFlag[0]);
}

}  // namespace test_expander_setup
