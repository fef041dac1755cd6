// The expander device manager's slots: discovery replies and id assignment, the confirmations
// that make a device present, port numbering and lookups, and disconnection; a fake link
// driver stands in for the link's answers.
#include "UnitFirmware/Core/Expanders/TavlexDeviceManager.h"
#include "UnitFirmware/Core/Mirobus/TavlexDriverBase.h"
#include "UnitFirmware/Core/Mirobus/TavlexStatusManager.h"

#include "Common/Qt/NonVolatileStorageManager.h"
#include "LogCapture.h"
#include "SyscallFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace test_tavlex_device_manager {

namespace
{
using tMessage = cTavlexDeviceManager::sTavlexMessage;
using tBytes = std::vector<UBYTE>;
constexpr qint64 kStoreSize = 0x100000;

// Only the overridden calls are faked; the rest of cTavlexDriverBase is the real thing. Each
// recorded call is appended to a vector, so a test can check how often, in what order and with
// what argument the manager called its parent.
class cFakeLinkDriver : public cTavlexDriverBase
{
public:
    explicit cFakeLinkDriver(cNonVolatileStorageManager& storage)
        : cTavlexDriverBase(nullptr, 11, "Fake Link Status", storage)
    {
    }
    // The bound comes first because mFelcorn has two entries; a port of 2 or more reads as down
    // instead of indexing past the array.
    bool IsFelcornLinkUp(UBYTE port) const override { return port < 2 && mFelcorn[port]; }
    // Returning true tells the manager that its request was accepted. GetProtocol stays at
    // VEZIR_PROTOCOL_TAVLEX whatever was requested, so tests must look at mProtocolRequests.
    bool RequestVezirProtocolChange(eVezirProtocol p) override
    {
        mProtocolRequests.push_back(p);
        return true;
    }
    eVezirProtocol GetProtocol() const override { return VEZIR_PROTOCOL_TAVLEX; }
    void UpdateMicPreData(eVezirProtocol p) override { mMicPreUpdates.push_back(p); }
    void MarkDeviceChanged(UBYTE slot) override { mChanged.push_back(slot); }
    // Writes the flags inherited from the base class, so the base's own link handling sees the
    // change. The port is not range checked; the tests stay within 0 to 4.
    void SetLinkUp(UBYTE port, bool up) { mLinkUpFlags[port] = up; }

    bool mFelcorn[2] = {};
    std::vector<eVezirProtocol> mProtocolRequests;
    std::vector<eVezirProtocol> mMicPreUpdates;
    std::vector<UBYTE> mChanged;
};

// Replaces the handlers that would act on a message or set a device up with ones that only note
// the call. Parsing, matching replies to requests, slot choice and disconnection still run in the
// real base class.
class cRecordingDeviceManager : public cTavlexDeviceManager
{
public:
    // Starts without a parent driver. The fixture supplies one through SetParent, while the test
    // of the family rules leaves it null.
    cRecordingDeviceManager() : cTavlexDeviceManager(nullptr) {}
    std::vector<UBYTE> mSetUp;
    std::vector<UBYTE> mHandled;   // commands handed on to the status and update handling

    // Puts a device straight into a slot, as discovery would have left it once confirmed.
    void Place(UBYTE slot, uint32_t type, std::vector<UBYTE> cards = {})
    {
        mSlots[slot].mDevice = cKelvastorDeviceTable::ForProductType(type);
        mSlots[slot].mState = sDiscoveredVezirDevice::PRESENT;
        mSlots[slot].mDeviceID = slot;
        mSlots[slot].mPosition = slot;
        // The port numbers follow from the slot, for instance 4 * 16 = 64 for slot 4. The lookups
        // by port depend on them, so a placed device needs them as much as a discovered one.
        SetPortNumbers(mSlots[slot], slot);
        // A slot holds four card kinds. A shorter list leaves the remaining kinds as they were,
        // and entries after the fourth are dropped.
        for (size_t k = 0; k < cards.size() && k < 4; ++k)
            mSlots[slot].mCardKind[k] = cards[k];
    }
    void SetHubPortLink(UBYTE slot, int port, bool up) { mSlots[slot].mHubPortLink[port] = up; }
    void SetSilence(UBYTE slot, ULONG ms) { mSlots[slot].mSilenceCounter = ms; }
    void SetThru(UBYTE slot, bool on) { mSlots[slot].mThru = on; }
    void SetLinkFlag(UBYTE slot, int flag, bool on) { mSlots[slot].mLinkFlag[flag] = on; }
    // Sets the manager's phase and slot together with the slot's own update state, so that both
    // agree that an update is running, without queueing any update messages.
    void StartUpdate(UBYTE slot)
    {
        mUpdatePhase = 2;
        mUpdateSlot = slot;
        mSlots[slot].mUpdateState = sDiscoveredVezirDevice::UPDATE_UPDATING;
    }

protected:
    void SetupDeviceAtPosition(UBYTE slot) override { mSetUp.push_back(slot); }
    void ProcessDiscoveryCommand(sTavlexMessage const& m) override { mHandled.push_back(m.Command()); }
    void ProcessDeviceStatus(sTavlexMessage const& m) override { mHandled.push_back(m.Command()); }
    void ProcessQVHubStatus(sTavlexMessage const& m) override { mHandled.push_back(m.Command()); }
    void ProcessYKStatus(sTavlexMessage const& m) override { mHandled.push_back(m.Command()); }
    // Records the command of the request, not of the confirmation, because each confirmation
    // carries the same command and would not tell which request it answered.
    void HandleUpdateConfirmation(sTavlexMessage const& request, sTavlexMessage const&) override
    {
        mHandled.push_back(request.Command());
    }
};

// The fields of a discovery reply in the order in which DiscoveryReply puts them on the wire.
struct sReply
{
    UBYTE mac[6];
    UBYTE code;
    UBYTE major;
    UBYTE minor;
    UBYTE port;
    UBYTE cards[4];
};

tBytes DiscoveryReply(sReply const& r)
{
    // The first byte counts the bytes after it: 3 more header bytes, 6 of MAC, 4 for code, version
    // and port, and 4 cards make 17, for 18 bytes in all. Byte 2 is where a message carries its
    // id.
    tBytes b = {17, 0xFF, 0xFF, cTavlexDeviceManager::CMD_DISCOVERY_REPLY};
    b.insert(b.end(), r.mac, r.mac + 6);
    b.insert(b.end(), {r.code, r.major, r.minor, r.port});
    b.insert(b.end(), r.cards, r.cards + 4);
    return b;
}

// Firmware 48.0: a Tavlex device, and not a dual-link one.
sReply Tavlex(UBYTE macLast, UBYTE code, UBYTE port, std::vector<UBYTE> cards = {1, 1, 1, 1})
{
    // The card kinds start at zero, so a list shorter than four leaves the rest as empty cards.
    sReply r{{0x00, 0x1A, 0x2B, 0x3C, 0x4D, macLast}, code, 48, 0, port, {}};
    for (size_t k = 0; k < 4 && k < cards.size(); ++k)
        r.cards[k] = cards[k];
    return r;
}

// Version 3.1 is what makes the manager read the code as a Prellix one: code 1 is a PXN-DA84 here
// but a QV-32 in a reply built by Tavlex. The card bytes stay zero.
sReply Prellix(UBYTE macLast, UBYTE code, UBYTE port)
{
    return sReply{{0x00, 0x1A, 0x2B, 0x3C, 0x4D, macLast}, code, 3, 1, port, {}};
}
}

class TavlexDeviceManagerTest : public cSyscallFixture
{
protected:
    void SetUp() override
    {
        cSyscallFixture::SetUp();
        // The store is built before the driver, which takes a reference to it, and its file lives
        // in the temporary directory, so nothing carries over from one test to the next.
        mStore = std::make_unique<cNonVolatileStorageManager>(mDir.filePath("nv.bin"), kStoreSize, false, true);
        // A fatal assertion, because the driver created next would otherwise be working on an
        // invalid store.
        ASSERT_TRUE(mStore->IsValid());
        mDriver = std::make_unique<cFakeLinkDriver>(*mStore);
        mManager.SetParent(mDriver.get());
        // These cases are about the slots: no device is given an image to update to.
        mManager.SetFirmwareTable(nullptr, 0);
        for (UBYTE p = 0; p < 5; ++p)
            mDriver->SetLinkUp(p, true);
    }
    // Undoes SetUp in reverse. The manager is a member and outlives this function, so it must let
    // go of the driver before the driver is destroyed, and the driver must go before the store it
    // refers to.
    void TearDown() override
    {
        mManager.SetParent(nullptr);
        mDriver.reset();
        mStore.reset();
        cSyscallFixture::TearDown();
    }

    // Enters at the same point as bytes from the link, so length checks, the silence counter and
    // request matching all take part.
    void Receive(tBytes const& bytes) { mManager.ProcessTavlexReturnBytes(bytes.data(), int(bytes.size())); }

    // What the pump does when it sends the queue's messages: each takes an id and waits.
    std::vector<tMessage> SendAll()
    {
        std::vector<tMessage> sent;
        tMessage m;
        while (mManager.TakeQueuedMessage(m))
        {
            // Only a message without an id takes one from the pool. A retry already has its id and
            // keeps it, and a message that does not need one goes out as it is.
            if (m.MessageID() == cTavlexDeviceManager::NO_MESSAGE_ID && m.mNeedsID)
                m.mBytes[2] = mManager.TakeMessageID();
            if (m.mExpectsReply)
                mManager.AddAwaitingReply(m);
            // The copy is stored after the id was written, so a test can answer it through
            // MessageID().
            sent.push_back(m);
        }
        return sent;
    }
    void Confirm(tMessage const& request, UBYTE source)
    {
        // Length 4 covers the bytes after the first. The id in byte 2 selects the waiting request,
        // and byte 4 names the device that answers.
        Receive({4, 0xFF, request.MessageID(), cTavlexDeviceManager::CMD_CONFIRMATION, source});
    }
    // Discovery reply, the Assign ID it queued goes out, and the device confirms it.
    int Discover(sReply const& r)
    {
        // SendAll empties the whole queue, so anything else that was queued also goes out, and may
        // wait for a reply, once this helper returns.
        Receive(DiscoveryReply(r));
        for (tMessage const& m : SendAll())
            if (m.Command() == cTavlexDeviceManager::CMD_ASSIGN_ID)
            {
                // Byte 10 of an Assign ID is the slot: 4 header bytes and 6 of MAC come before it.
                // The device confirms under that new number.
                Confirm(m, m.mBytes[10]);
                return m.mBytes[10];
            }
        // No Assign ID was queued, which is how a refused or ignored reply shows itself.
        return -1;
    }
    int SlotOf(UBYTE macLast) const
    {
        for (UBYTE s = 0; s < cTavlexDeviceManager::SLOTS; ++s)
        {
            // The first MAC byte sits in the lowest bits, so the last one is found at bit 40:
            // 0x614D3C2B1A00 >> 40 = 0x61. The tests therefore give each device its own last byte.
            sDiscoveredVezirDevice const d = mManager.GetDeviceDetails(s);
            if (d.IsOccupied() && (d.mMACAddress >> 40) == macLast)
                return s;
        }
        return -1;
    }

    // Declared before the store so that it is destroyed after it; the directory must outlast the
    // file open in it.
    QTemporaryDir mDir;
    std::unique_ptr<cNonVolatileStorageManager> mStore;
    std::unique_ptr<cFakeLinkDriver> mDriver;
    cRecordingDeviceManager mManager;
    cLogCapture mLog;
};

TEST_F(TavlexDeviceManagerTest, DiscoveryQueuesAssignIDAndTheConfirmationMakesTheDevicePresent)
{
    // Code 4 on link port 1. Each port owns two slots, so the first choice is slot 1 * 2 = 2, and
    // its ports start at 2 * 16 = 32.
    sReply const r = Tavlex(0x61, 4, 1, {1, 7, 0, 0});
    Receive(DiscoveryReply(r));
    sDiscoveredVezirDevice d = mManager.GetDeviceDetails(2);
    EXPECT_EQ(d.mState, sDiscoveredVezirDevice::DISCOVERED);
    ASSERT_NE(d.mDevice, nullptr);
    EXPECT_STREQ(d.mDevice->mName, "QV-1608");
    EXPECT_EQ(d.mDeviceID, 2);
    EXPECT_EQ(d.mPosition, 2);
    EXPECT_EQ(d.mLink, 1);
    // The bytes 00 1A 2B 3C 4D 61 are packed with the first one lowest, so the number reads
    // backwards.
    EXPECT_EQ(d.mMACAddress, 0x614D3C2B1A00ull);
    EXPECT_EQ(d.mCardKind[0], 1);
    EXPECT_EQ(d.mCardKind[1], 7);
    EXPECT_EQ(d.mStartInputPort, 32);
    EXPECT_EQ(d.mStartOutputPort, 32);
    EXPECT_FALSE(d.mOldProtocol);
    // A discovered slot is occupied but does not count as present until the device has confirmed
    // its id.
    EXPECT_FALSE(mManager.GetDevicePresent(2));
    EXPECT_EQ(mManager.GetRecentMAC(0), 0x614D3C2B1A00ull);
    EXPECT_EQ(mDriver->mProtocolRequests, std::vector<eVezirProtocol>{VEZIR_PROTOCOL_TAVLEX});
    // The fixture's empty firmware table has no image for this product, which is reported but does
    // not stop the discovery.
    EXPECT_TRUE(mLog.HasError("Updating of QV-1608 devices is not supported."));

    std::vector<tMessage> const sent = SendAll();
    ASSERT_EQ(sent.size(), 1u);
    tMessage const& assign = sent[0];
    // The length byte 0x0A counts the 10 bytes after it, so 11 are transmitted. The MAC goes out
    // in the order in which it came in, followed by slot 2.
    EXPECT_EQ(tBytes(assign.mBytes, assign.mBytes + assign.mTransmitCount),
              (tBytes{0x0A, 0xFF, assign.MessageID(), 0x03, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x61, 0x02}));

    Confirm(assign, 2);
    EXPECT_TRUE(mManager.GetDevicePresent(2));
    EXPECT_TRUE(mManager.AreAnyDevicesPresent());
    EXPECT_EQ(mDriver->mMicPreUpdates, std::vector<eVezirProtocol>{VEZIR_PROTOCOL_TAVLEX});
    EXPECT_EQ(mDriver->mChanged, std::vector<UBYTE>{2});
    // Without a firmware image the device is set up as it is.
    EXPECT_EQ(mManager.mSetUp, std::vector<UBYTE>{2});
    EXPECT_EQ(mManager.GetDeviceDetails(2).mUpdateState, sDiscoveredVezirDevice::UPDATE_NONE);
    EXPECT_TRUE(mManager.AwaitingReply().empty());
    // All 255 ids are back in the pool: the confirmation removed the waiting request and returned
    // its id.
    EXPECT_EQ(mManager.FreeMessageIDs(), 255u);

    // A second confirmation of the same assignment changes nothing.
    Confirm(assign, 2);
    // The request is no longer waiting, so the repeated confirmation finds nothing to match and
    // the device is not set up twice.
    EXPECT_EQ(mManager.mSetUp.size(), 1u);
}

TEST_F(TavlexDeviceManagerTest, ADeviceWhoseFirmwareDiffersWaitsForItsUpdate)
{
    UBYTE const image[16] = {};
    // One row for code 4 with version 48.3 in its last two fields. The first device reports 48.0
    // and so differs.
    sKelvastorFirmware const table[] = {{4, KELVASTOR_QV1608, image, 16, 360000, 0, 48, 3}};
    mManager.SetFirmwareTable(table, 1);
    EXPECT_EQ(Discover(Tavlex(0x62, 4, 0)), 0);
    sDiscoveredVezirDevice const d = mManager.GetDeviceDetails(0);
    EXPECT_TRUE(d.mFirmwareDiffers);
    EXPECT_EQ(d.mUpdateState, sDiscoveredVezirDevice::UPDATE_REQUIRED);
    // Set-up is held back while an update is required.
    EXPECT_TRUE(mManager.mSetUp.empty());

    // The same version needs nothing.
    sReply same = Tavlex(0x63, 4, 1);
    same.minor = 3;
    EXPECT_EQ(Discover(same), 2);
    EXPECT_FALSE(mManager.GetDeviceDetails(2).mFirmwareDiffers);
    EXPECT_EQ(mManager.mSetUp, std::vector<UBYTE>{2});
}

TEST_F(TavlexDeviceManagerTest, SlotChoiceForCascadedAndHubDevices)
{
    // A second QV-1608 on port 1 lands behind the first; a QV-32 there is refused.
    EXPECT_EQ(Discover(Tavlex(0x01, 4, 1)), 2);
    // Code 1 is a QV-32. Slot 2, the first of port 1, is taken, and it may not go into the
    // cascaded slot 3.
    EXPECT_EQ(Discover(Tavlex(0x02, 1, 1)), -1);
    EXPECT_EQ(SlotOf(0x02), -1);
    EXPECT_EQ(Discover(Tavlex(0x03, 4, 1)), 3);
    // Slot 3 starts at 3 * 16 = 48, right after the 16 ports of slot 2.
    EXPECT_EQ(mManager.GetStartInputPortNumberForDeviceID(3), 48);
    // A third on the same port finds both slots taken.
    EXPECT_EQ(Discover(Tavlex(0x04, 4, 1)), -1);

    // DE4816s need the gigabit link: one link for the first, both for the second.
    EXPECT_EQ(Discover(Tavlex(0x10, 48, 0)), -1);
    // Either of the two links will do for the first one; here it is link 1, although the reply
    // names port 0.
    mDriver->mFelcorn[1] = true;
    EXPECT_EQ(Discover(Tavlex(0x11, 48, 0)), 8);
    // Code 49 is a DE4816 too. With slot 8 taken it would be the second, and one link is not
    // enough for that.
    EXPECT_EQ(Discover(Tavlex(0x12, 49, 0)), -1);
    mDriver->mFelcorn[0] = true;
    EXPECT_EQ(Discover(Tavlex(0x13, 49, 0)), 9);
    // Both links are up now, but slots 8 and 9 are both taken.
    EXPECT_EQ(Discover(Tavlex(0x14, 48, 0)), -1);
    EXPECT_TRUE(mManager.IsDE4816Present());
    // Slot 9 does not follow the 16 ports per slot rule, which would give 144; a DE4816 starts at
    // 0.
    EXPECT_EQ(mManager.GetDeviceDetails(9).mStartInputPort, 0);
}

TEST_F(TavlexDeviceManagerTest, DualLinkDevicesTakeTheirDoubledPort)
{
    // Firmware 49.7: 497 - 16 = 481, as a byte 225: single-link on port 1, slot 2.
    sReply r = Tavlex(0x21, 1, 1);
    r.major = 49;
    r.minor = 7;
    // Port 1 is not doubled, so the slot is 1 * 2 = 2.
    EXPECT_EQ(Discover(r), 2);
    // Firmware 53.0: 530 - 16 = 514, as a byte 2: dual-link, port 1 doubled to 2; with link
    // port 2 down the device is on link 3.
    r = Tavlex(0x23, 1, 1);
    r.major = 53;
    r.minor = 0;
    // A dual-link device can use either port of its pair, here 2 and 3. Taking one down shows that
    // the other is enough.
    mDriver->SetLinkUp(2, false);
    EXPECT_EQ(Discover(r), 4);
    // Only the link changes to 3. The slot still comes from the doubled port, 2 * 2 = 4, and so do
    // the ports, 4 * 16 = 64.
    EXPECT_EQ(mManager.GetDeviceDetails(4).mLink, 3);
    EXPECT_EQ(mManager.GetDeviceDetails(4).mStartInputPort, 64);
    // With both of its link ports down it is refused.
    mDriver->SetLinkUp(3, false);
    r = Tavlex(0x24, 1, 1);
    r.major = 53;
    EXPECT_EQ(Discover(r), -1);
}

TEST_F(TavlexDeviceManagerTest, InHubModeTheHubsPortLinksDecide)
{
    mManager.SetHubMode(true);
    mManager.Place(8, KELVASTOR_QV_HUB);
    mManager.Place(9, KELVASTOR_QV_HUB);
    // The driver's own link flags do not count in hub mode.
    EXPECT_EQ(Discover(Tavlex(0xC1, 4, 1)), -1);
    // One hub with this port up is enough; the hub in slot 8 still has it down.
    mManager.SetHubPortLink(9, 1, true);
    EXPECT_EQ(Discover(Tavlex(0xC2, 4, 1)), 2);
    // In hub mode a discovered device does not make the manager ask the driver for a protocol.
    EXPECT_TRUE(mDriver->mProtocolRequests.empty());
    // The hubs have four ports; a fifth link port is never up.
    for (UBYTE p = 0; p < 5; ++p)
        mDriver->SetLinkUp(p, true);
    EXPECT_EQ(Discover(Tavlex(0xC3, 4, 4)), -1);

    // Slots 8 and 9 exist in hub mode.
    mManager.DisconnectDevice(9, cTavlexDeviceManager::LOST_QV_HUB);
    EXPECT_FALSE(mLog.HasError("nonexistent slot"));
    EXPECT_FALSE(mManager.GetDeviceDetails(9).IsOccupied());
    // Slot 9 is the last one, so 10 is reported even in hub mode.
    mManager.DisconnectDevice(10, cTavlexDeviceManager::LOST_QV_HUB);
    EXPECT_TRUE(mLog.HasError("nonexistent slot 10."));
}

TEST_F(TavlexDeviceManagerTest, RepliesThatAreIgnored)
{
    EXPECT_EQ(Discover(Tavlex(0x31, 4, 0)), 0);
    // The MAC that answered just before, while slot 0 is occupied.
    Receive(DiscoveryReply(Tavlex(0x31, 4, 1)));
    // The repeated MAC names port 1 this time, yet no new id is assigned and the device stays in
    // slot 0.
    EXPECT_EQ(mManager.QueueSize(), 0u);
    EXPECT_EQ(SlotOf(0x31), 0);

    // Link down, unknown codes, and while an update runs.
    mDriver->SetLinkUp(3, false);
    Receive(DiscoveryReply(Tavlex(0x32, 4, 3)));
    Receive(DiscoveryReply(Tavlex(0x33, 50, 1)));
    Receive(DiscoveryReply(Tavlex(0x34, 5, 1)));
    // From here on the reply is refused only because an update is running: port 2 is up and code 4
    // is known.
    mManager.StartUpdate(0);
    Receive(DiscoveryReply(Tavlex(0x35, 4, 2)));
    EXPECT_EQ(mManager.QueueSize(), 0u);
    // The code is logged in hexadecimal, so 50 shows up as 0x32.
    EXPECT_EQ(mLog.ErrorCount("Discovery reply from unknown device type 0x32"), 1);
    EXPECT_EQ(mLog.ErrorCount("Discovery reply from unknown device type 0x05"), 1);
    for (int s = 1; s < cTavlexDeviceManager::SLOTS; ++s)
        EXPECT_FALSE(mManager.GetDeviceDetails(UBYTE(s)).IsOccupied()) << s;
}

TEST_F(TavlexDeviceManagerTest, PrellixDevices)
{
    // Allowed: code 1 switches the link to the Prellix protocol; code 5 is refused.
    Receive(DiscoveryReply(Prellix(0x41, 5, 0)));
    EXPECT_TRUE(mLog.HasError("Discovery reply from unknown device type"));
    EXPECT_TRUE(mDriver->mProtocolRequests.empty());
    EXPECT_EQ(Discover(Prellix(0x42, 1, 0)), 0);
    EXPECT_EQ(mDriver->mProtocolRequests, std::vector<eVezirProtocol>{VEZIR_PROTOCOL_PRELLIX});
    sDiscoveredVezirDevice d = mManager.GetDeviceDetails(0);
    EXPECT_STREQ(d.mDevice->mName, "PXN-DA84");
    EXPECT_TRUE(d.mOldProtocol);
    // The reply's card bytes were all zero, so this kind was filled in by the manager for the
    // Prellix device.
    EXPECT_EQ(d.mCardKind[0], 0xFE);
    EXPECT_EQ(d.mCardKind[1], 0);
    EXPECT_EQ(d.mFirstPrellixCard, 4);
    // A cascaded DA84 behind it takes the second Prellix position.
    EXPECT_EQ(Discover(Prellix(0x43, 1, 0)), 1);
    d = mManager.GetDeviceDetails(1);
    // Prellix positions are not spaced by 16. The second one starts at input 24 and output 12,
    // although it sits in slot 1.
    EXPECT_EQ(d.mStartInputPort, 24);
    EXPECT_EQ(d.mStartOutputPort, 12);
    EXPECT_EQ(d.mFirstPrellixCard, 3);
    // Port 24 is the first input of the second device, whose first card is 3. Port 5 belongs to
    // the first device and gives 4.
    EXPECT_EQ(mManager.GetPrellixCardNumber(24), 3);
    EXPECT_EQ(mManager.GetPrellixCardNumber(5), 4);
    // A port that belongs to no device gives 0 and an error.
    EXPECT_EQ(mManager.GetPrellixCardNumber(100), 0);
    EXPECT_TRUE(mLog.HasError("Unknown Device for Port 100"));

    // With Prellix devices on the link no Tavlex device is taken.
    EXPECT_FALSE(mManager.NewTavlexDeviceAllowed());
    EXPECT_EQ(Discover(Tavlex(0x44, 4, 2)), -1);
}

TEST_F(TavlexDeviceManagerTest, APrellixReplyBesideTavlexDevicesIsNotCheckedButRegistered)
{
    // A single Tavlex device in any of the ordinary slots is meant by this case; slot 2 leaves
    // port 0 free for the replies below.
    mManager.Place(2, KELVASTOR_QV1608);
    EXPECT_FALSE(mManager.NewPrellixDeviceAllowed());
    // Code 5 would be refused while allowed; here it is neither tested nor does it switch the link.
    Receive(DiscoveryReply(Prellix(0x51, 5, 0)));
    EXPECT_TRUE(mDriver->mProtocolRequests.empty());
    // Code 5 has no Prellix row, so the reply still ends in an error, though a different one from
    // that of the allowed path.
    EXPECT_TRUE(mLog.HasError("Unknown device."));
    EXPECT_EQ(Discover(Prellix(0x52, 2, 0)), 0);
    EXPECT_TRUE(mDriver->mProtocolRequests.empty());
    EXPECT_STREQ(mManager.GetDeviceDetails(0).mDevice->mName, "PXN-UW168");
    // A PXN-UW168 gets no Prellix card number, unlike the DA84, which gets 4 in the same slot.
    EXPECT_EQ(mManager.GetDeviceDetails(0).mFirstPrellixCard, 0);
}

TEST_F(TavlexDeviceManagerTest, RulesForWhichFamilyMayJoin)
{
    struct
    {
        // A slot of -1 places nothing, which gives the answers for an empty manager.
        int slot;
        uint32_t type;
        bool prellix;
        bool tavlex;
    } const cases[] = {
        {-1, 0, true, true},
        {0, KELVASTOR_QV32, false, true},
        {6, KELVASTOR_PXN_RO2412, true, false},
        {7, KELVASTOR_PXN_DA84, true, false},
        {7, KELVASTOR_QV1608, false, true},
        {7, KELVASTOR_YK_DUAL_MASTER, true, true},
        {7, KELVASTOR_QV012, false, true},
        {7, KELVASTOR_PRELLIX_DUAL_MASTER, true, false},
        {8, KELVASTOR_DE4816, true, true},
    };
    for (auto const& c : cases)
    {
        // A fresh manager for each row, so no device from an earlier row can influence the answer.
        // It has no parent; the rules are answered from the slots alone.
        cRecordingDeviceManager manager;
        if (c.slot >= 0)
            manager.Place(UBYTE(c.slot), c.type);
        EXPECT_EQ(manager.NewPrellixDeviceAllowed(), c.prellix) << c.slot << " " << c.type;
        EXPECT_EQ(manager.NewTavlexDeviceAllowed(), c.tavlex) << c.slot << " " << c.type;
    }
}

TEST_F(TavlexDeviceManagerTest, PortNumbering)
{
    // The rows build on each other in one manager: the device for slot 3 lands there only because
    // the row before it has filled slot 2 on the same port.
    struct
    {
        int slot;
        sReply reply;
        UBYTE in, out;
    } const cases[] = {
        {0, Tavlex(0x70, 1, 0), 0, 0},
        {2, Tavlex(0x71, 12, 1), 32, 32},
        {3, Tavlex(0x72, 40, 1), 0, 48},
        {4, Tavlex(0x73, 1, 2), 64, 64},
        {6, Tavlex(0x74, 2, 3), 96, 96},
    };
    for (auto const& c : cases)
    {
        EXPECT_EQ(Discover(c.reply), c.slot);
        EXPECT_EQ(mManager.GetStartInputPortNumberForDeviceID(UBYTE(c.slot)), c.in) << c.slot;
        EXPECT_EQ(mManager.GetStartOutputPortNumberForDeviceID(UBYTE(c.slot)), c.out) << c.slot;
    }
    // Slot 10 does not exist and gives 0 instead of reading past the slots.
    EXPECT_EQ(mManager.GetStartInputPortNumberForDeviceID(10), 0);
    // The device in slot 6 starts at 96 and reaches 96 + 31 = 127. Two null results would compare
    // equal as well, which is why the next check is needed.
    EXPECT_EQ(mManager.GetDeviceForInputPortNumber(127), mManager.GetDeviceForInputPortNumber(96));
    EXPECT_NE(mManager.GetDeviceForInputPortNumber(127), nullptr);
    EXPECT_EQ(mManager.GetDeviceForInputPortNumber(40)->mDeviceID, 2);
    EXPECT_EQ(mManager.GetDeviceForInputPortNumber(48), nullptr);   // the QV-1604's 16 inputs end at 47
    // Output 50 lies in the range that starts at 3 * 16 = 48.
    EXPECT_EQ(mManager.GetDeviceForOutputPortNumber(50)->mDeviceID, 3);
    EXPECT_EQ(mManager.GetDeviceForOutputPortNumber(36), nullptr);   // its four outputs end at 35
}

TEST_F(TavlexDeviceManagerTest, PortKindsFollowTheCards)
{
    // Eight inputs to a card: kind 1 covers ports 0 to 7, kind 3 covers 8 to 15, kind 7 covers 16
    // to 23, and the empty fourth card covers 24 to 31. The rows test the first and last port of
    // each.
    mManager.Place(0, KELVASTOR_QV32, {1, 3, 7, 0});
    // No card kinds are given here, and its port 64 still counts as analogue with digital
    // assistance.
    mManager.Place(4, KELVASTOR_QV1608);
    struct
    {
        UBYTE port;
        bool digital, analogue, assisted, deluxe;
    } const cases[] = {
        {0, false, true, true, false},   {7, false, true, true, false},   {8, false, false, false, false},
        {15, false, false, false, false}, {16, false, true, false, true},  {23, false, true, false, true},
        {24, false, false, false, false}, {31, false, false, false, false}, {64, false, true, true, false},
        {100, false, false, false, false},
    };
    EXPECT_EQ(cTavlexDeviceManager::GetNumberOfInputsPerCard(KELVASTOR_QV32), 8);
    EXPECT_EQ(cTavlexDeviceManager::GetNumberOfInputsPerCard(KELVASTOR_QV_HUB), 0);
    // A hub has no inputs and KELVASTOR_NONE has no device row; both give 0, so a caller that
    // divides by this must check it first.
    EXPECT_EQ(cTavlexDeviceManager::GetNumberOfInputsPerCard(KELVASTOR_NONE), 0);
    for (auto const& c : cases)
    {
        // The cast matters because a UBYTE would be printed as a character.
        SCOPED_TRACE(int(c.port));
        EXPECT_EQ(mManager.IsDigitalInput(c.port), c.port >= 8 && c.port < 16);
        EXPECT_EQ(mManager.IsAnalogueInput(c.port), c.analogue);
        EXPECT_EQ(mManager.PortHasDigitalAssistance(c.port), c.assisted);
        EXPECT_EQ(mManager.IsDeluxeMicPre(c.port), c.deluxe);
    }
}

TEST_F(TavlexDeviceManagerTest, RepliesMatchTheirRequests)
{
    mManager.Place(1, KELVASTOR_QV1608);
    sTavlexPortSettings ports;
    tMessage queue[] = {cTavlexDeviceManager::MakeDiscovery(), cTavlexDeviceManager::MakePrellixMicPreSettings(0, 0, ports),
                        cTavlexDeviceManager::MakeGetDeviceStatus(1), cTavlexDeviceManager::MakeEnterUpdateMode(1, false)};
    for (tMessage& m : queue)
        mManager.AddMessageToQueue(m, false);
    std::vector<tMessage> const sent = SendAll();
    ASSERT_EQ(sent.size(), 4u);
    // Four of the 255 ids are in use by the waiting requests.
    EXPECT_EQ(mManager.FreeMessageIDs(), 251u);

    // A confirmation of the Discovery leaves it waiting; one of the broadcast mic pre removes it.
    Confirm(sent[0], 1);
    Confirm(sent[1], 1);
    // The Discovery, the status request and the update request are left. Several devices may
    // answer one Discovery, so a single confirmation does not settle it.
    EXPECT_EQ(mManager.AwaitingReply().size(), 3u);
    EXPECT_EQ(mManager.AwaitingReply().front().Command(), cTavlexDeviceManager::CMD_DISCOVERY);
    // A status message for the device's request is handed on and the request goes.
    Receive({13, 0xFF, sent[2].MessageID(), cTavlexDeviceManager::CMD_DEVICE_STATUS, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Confirm(sent[3], 1);
    EXPECT_EQ(mManager.AwaitingReply().size(), 1u);
    // Only the Discovery still holds an id: 255 - 1 = 254.
    EXPECT_EQ(mManager.FreeMessageIDs(), 254u);
    EXPECT_EQ(mManager.mHandled, (std::vector<UBYTE>{cTavlexDeviceManager::CMD_DEVICE_STATUS,
                                                     cTavlexDeviceManager::CMD_ENTER_UPDATE_MODE}));

    // Replies that match nothing are dropped; Discovery from another master needs no request.
    mManager.mHandled.clear();
    // The id 0x77 was not given to any waiting request, so neither of these two status messages
    // reaches its handler.
    Receive({13, 0xFF, 0x77, cTavlexDeviceManager::CMD_DEVICE_STATUS, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Receive({12, 0xFF, 0x77, cTavlexDeviceManager::CMD_QV_HUB_STATUS, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    tMessage const other = cTavlexDeviceManager::MakeDiscovery();
    Receive(tBytes(other.mBytes, other.mBytes + other.mTransmitCount));
    EXPECT_EQ(mManager.mHandled, std::vector<UBYTE>{cTavlexDeviceManager::CMD_DISCOVERY});
}

TEST_F(TavlexDeviceManagerTest, AnyMessageFromADeviceClearsItsSilence)
{
    mManager.Place(2, KELVASTOR_QV1608);
    mManager.Place(4, KELVASTOR_QV1608);
    // Both devices start with the same silence, so the second shows that only the sender's counter
    // is cleared.
    mManager.SetSilence(2, 5000);
    mManager.SetSilence(4, 5000);
    // Even a reply that matches no request.
    Receive({4, 0xFF, 0x33, cTavlexDeviceManager::CMD_CONFIRMATION, 2});
    // Byte 4 of the message names device 2. The counter is cleared before, and regardless of, any
    // matching by id.
    EXPECT_EQ(mManager.GetDeviceDetails(2).mSilenceCounter, 0u);
    EXPECT_EQ(mManager.GetDeviceDetails(4).mSilenceCounter, 5000u);
}

TEST_F(TavlexDeviceManagerTest, DeviceNumbersNeverReachOutsideTheTables)
{
    // Prellix devices skip the link check: link port 5 names slot 10, port 255 slot 510.
    Receive(DiscoveryReply(Prellix(0x91, 1, 5)));
    // 255 * 2 = 510 does not fit in a UBYTE, so the check must be made on the wider number; cut to
    // a byte it would be 254.
    Receive(DiscoveryReply(Prellix(0x92, 1, 255)));
    EXPECT_EQ(mLog.ErrorCount("names no slot"), 2);
    // Port 4 gives slots 8 and 9, whose ports would start at 128.
    Receive(DiscoveryReply(Tavlex(0x93, 4, 4)));
    // Slot 8 would start at 8 * 16 = 128, one past the last port, 127.
    EXPECT_TRUE(mLog.HasError("would pass the driver's ports"));
    // Too short to hold what its command needs, or longer than any message.
    tBytes shortReply = DiscoveryReply(Tavlex(0x94, 4, 0));
    // The length byte and the buffer agree on 13 bytes, so what fails is the check of what a
    // discovery reply needs, not a mismatch between the two.
    shortReply[0] = 12;
    shortReply.resize(13);
    Receive(shortReply);
    // A confirmation of length 3 ends before byte 4, which should name the device.
    Receive({3, 0xFF, 0x01, cTavlexDeviceManager::CMD_CONFIRMATION});
    tBytes longer(30, 0);
    longer[0] = 29;
    Receive(longer);
    EXPECT_EQ(mLog.ErrorCount("too short"), 2);
    EXPECT_EQ(mLog.ErrorCount("longer than a message can be"), 1);

    EXPECT_EQ(mManager.QueueSize(), 0u);
    for (int s = 0; s < cTavlexDeviceManager::SLOTS; ++s)
        EXPECT_FALSE(mManager.GetDeviceDetails(UBYTE(s)).IsOccupied()) << s;
    // A slot number far outside the table gives an unoccupied record.
    EXPECT_FALSE(mManager.GetDeviceDetails(200).IsOccupied());
    EXPECT_FALSE(mManager.GetDevicePresent(10));
}

TEST_F(TavlexDeviceManagerTest, ADualLinkDeviceNeverTakesAnOccupiedSlot)
{
    // Both pairs of its two link ports full: the cascaded slot of the second pair is taken too.
    for (UBYTE s = 4; s <= 7; ++s)
        mManager.Place(s, KELVASTOR_QV1608);
    // Place leaves the MAC alone, so a reply that overwrote slot 7 would show up as a changed MAC.
    sDiscoveredVezirDevice const before = mManager.GetDeviceDetails(7);
    sReply r = Tavlex(0xD1, 4, 1);
    r.major = 53;   // dual-link: port 1 doubled to 2
    Receive(DiscoveryReply(r));
    EXPECT_EQ(mManager.QueueSize(), 0u);
    EXPECT_EQ(mManager.GetDeviceDetails(7).mMACAddress, before.mMACAddress);
    EXPECT_EQ(mManager.GetDeviceDetails(7).mState, sDiscoveredVezirDevice::PRESENT);
}

TEST_F(TavlexDeviceManagerTest, AnUnsetMACAddressIsReported)
{
    sReply r = Tavlex(0xA1, 4, 0);
    r.mac[0] = r.mac[1] = r.mac[2] = 0xFF;
    // The missing address is only reported; the device still gets its slot.
    EXPECT_EQ(Discover(r), 0);
    EXPECT_TRUE(mLog.HasError("Discovered QV device MAC address is not set"));
}

TEST_F(TavlexDeviceManagerTest, DisconnectingClearsTheSlotAndItsMessages)
{
    EXPECT_EQ(Discover(Tavlex(0xB1, 4, 1, {1, 7, 0, 0})), 2);
    // Discovery already marked slot 2 as changed, and the check further down must see only the
    // disconnection.
    mDriver->mChanged.clear();
    sTavlexPortSettings ports;
    tMessage waiting = cTavlexDeviceManager::MakeGetDeviceStatus(2);
    tMessage other = cTavlexDeviceManager::MakeGetDeviceStatus(4);
    mManager.AddMessageToQueue(waiting, false);
    mManager.AddMessageToQueue(other, false);
    // Leaves one request to device 2 and one to device 4 waiting for replies before the queue is
    // filled again.
    SendAll();
    tMessage queued[] = {cTavlexDeviceManager::MakeConfigureLineOut(2, 0), cTavlexDeviceManager::MakeSoftReset(2),
                         cTavlexDeviceManager::MakeConfigureLineOut(4, 0)};
    // With an id of its own, this message shows that dropping it from the queue gives the id back
    // to the pool.
    queued[0].mBytes[2] = mManager.TakeMessageID();   // a retry keeps its id
    for (tMessage& m : queued)
        mManager.AddMessageToQueue(m, false);
    size_t const freeIDs = mManager.FreeMessageIDs();

    mManager.DisconnectDevice(2, cTavlexDeviceManager::LOST_LINK);
    sDiscoveredVezirDevice const d = mManager.GetDeviceDetails(2);
    EXPECT_EQ(d.mState, sDiscoveredVezirDevice::EMPTY);
    EXPECT_EQ(d.mPosition, sDiscoveredVezirDevice::NO_POSITION);
    EXPECT_EQ(d.mCardKind[1], 0);
    EXPECT_EQ(d.mStartInputPort, 32);   // kept until the slot is reused
    ASSERT_NE(d.mDevice, nullptr);
    // Only the dropped line-out message returns its id. The request already sent to device 2 is
    // still waiting and keeps its own.
    EXPECT_EQ(mManager.FreeMessageIDs(), freeIDs + 1);
    // The waiting request to device 2 is not removed, but with a limit of 0 it is not retried. The
    // one to device 4 keeps its limit of 2.
    for (tMessage const& m : mManager.AwaitingReply())
        EXPECT_EQ(m.mRetryLimit, m.Destination() == 2 ? 0 : 2);
    std::deque<tMessage> const q = mManager.QueuedMessages();
    // The line-out message for device 2 is gone, its earlier Soft Reset stays, the message for
    // device 4 is untouched, and a new Soft Reset for device 2 is added at the end.
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].Command(), cTavlexDeviceManager::CMD_SOFT_RESET);
    EXPECT_EQ(q[1].Destination(), 4);
    EXPECT_EQ(q[2].Command(), cTavlexDeviceManager::CMD_SOFT_RESET);
    EXPECT_EQ(q[2].Destination(), 2);
    EXPECT_EQ(mDriver->mChanged, std::vector<UBYTE>{2});

    // An empty slot, and slots that do not exist, change nothing.
    mManager.DisconnectDevice(2, cTavlexDeviceManager::TIMED_OUT);
    mManager.DisconnectDevice(12, cTavlexDeviceManager::TIMED_OUT);
    mManager.DisconnectDevice(-1, cTavlexDeviceManager::TIMED_OUT);
    // Slot 8 is empty and the manager is not in hub mode, so the slot counts as nonexistent here,
    // unlike in the hub test.
    mManager.DisconnectDevice(8, cTavlexDeviceManager::TIMED_OUT);
    EXPECT_EQ(mManager.QueueSize(), 3u);
    // Three of the calls name a slot that does not exist, but -1 does not produce this message;
    // only 12 and 8 do.
    EXPECT_EQ(mLog.ErrorCount("Attempting to disconnect device in nonexistent slot"), 2);
    EXPECT_TRUE(mLog.HasError("nonexistent slot 12."));
    EXPECT_TRUE(mLog.HasError("nonexistent slot 8."));
}

TEST_F(TavlexDeviceManagerTest, DisconnectingTheUpdatedDeviceFailsTheUpdate)
{
    mManager.Place(3, KELVASTOR_QV1608);
    mManager.StartUpdate(3);
    mManager.DisconnectDevice(3, cTavlexDeviceManager::UPDATE_TIMED_OUT);
    EXPECT_FALSE(mManager.IsUpdateRunning());
    // The failed state outlives the clearing of the slot, so it can still be read after the device
    // has gone.
    EXPECT_EQ(mManager.GetDeviceDetails(3).mUpdateState, sDiscoveredVezirDevice::UPDATE_FAILED);
    EXPECT_EQ(mLog.Others().filter("Tavlex Device Update Failed.").size(), 1);
}

TEST_F(TavlexDeviceManagerTest, AReportNeverNamesADeviceBehindTheLastSlot)
{
    // Only hubs reach slot 9 by discovery; a cascadable device there would name slot 10.
    mManager.Place(9, KELVASTOR_QV1604);
    // The device claims to have another one behind it, and the all-zero status below withdraws
    // that claim, which is what makes the manager look for slot 10.
    mManager.SetThru(9, true);
    tMessage status;
    tBytes const bytes = {13, 0xFF, 0x01, cTavlexDeviceManager::CMD_DEVICE_STATUS, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::copy(bytes.begin(), bytes.end(), status.mBytes);
    // The qualified name bypasses the recording override, so the real status handling runs.
    mManager.cTavlexDeviceManager::ProcessDeviceStatus(status);
    EXPECT_FALSE(mManager.GetDeviceDetails(9).mThru);
    EXPECT_TRUE(mLog.HasError("past the last slot"));
    EXPECT_FALSE(mLog.HasError("nonexistent slot"));
    // No Soft Reset was queued, so no disconnection was started for the missing slot.
    EXPECT_EQ(mManager.QueueSize(), 0u);

    // A cascade link lost on an odd slot names nobody either.
    mManager.Place(3, KELVASTOR_QV1608);
    mManager.Place(4, KELVASTOR_QV1608);
    // The flag is set beforehand so that the all-zero status reads as a link that has just been
    // lost.
    mManager.SetLinkFlag(3, 1, true);
    status.mBytes[4] = 3;
    mManager.cTavlexDeviceManager::ProcessDeviceStatus(status);
    // An odd slot is already the second of its port's pair. Slot 4 belongs to the next port and
    // must not be taken for the device behind slot 3.
    EXPECT_TRUE(mManager.GetDevicePresent(4));
}

TEST_F(TavlexDeviceManagerTest, LinkDownDropsEveryDevice)
{
    mManager.Place(0, KELVASTOR_QV32);
    mManager.Place(3, KELVASTOR_QV1608);
    mManager.Place(8, KELVASTOR_DE4816);
    mManager.LinkDown();
    EXPECT_FALSE(mManager.AreAnyDevicesPresent());
    // The slots are dropped in ascending order, the DE4816 in slot 8 included.
    EXPECT_EQ(mDriver->mChanged, (std::vector<UBYTE>{0, 3, 8}));
    EXPECT_EQ(mManager.QueueSize(), 3u);
    mManager.LoadOfflineTavlexDevice(5);
    // Loading an offline device marks its slot as changed, even though nothing was placed in slot
    // 5.
    EXPECT_EQ(mDriver->mChanged.back(), 5);
}

TEST_F(TavlexDeviceManagerTest, QueueAndIdPoolLimits)
{
    // Ids come out in ascending order from 0 to 254, and the next request finds the pool empty.
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ(mManager.TakeMessageID(), i);
    EXPECT_EQ(mManager.TakeMessageID(), cTavlexDeviceManager::NO_MESSAGE_ID);
    EXPECT_TRUE(mLog.HasError("No Message IDs available"));
    mManager.ReturnMessageID(9);
    // The returned id is the only free one, so it has to come back.
    EXPECT_EQ(mManager.TakeMessageID(), 9);

    tMessage m = cTavlexDeviceManager::MakeGetDeviceStatus(0);
    for (size_t i = 0; i < cTavlexDeviceManager::QUEUE_CAPACITY; ++i)
        mManager.AddMessageToQueue(m, false);
    tMessage front = cTavlexDeviceManager::MakeSoftReset(1);
    mManager.AddMessageToQueue(front, true);
    // Adding at the front does not get round the limit: the size stays at the capacity and an
    // error is logged.
    EXPECT_EQ(mManager.QueueSize(), cTavlexDeviceManager::QUEUE_CAPACITY);
    EXPECT_TRUE(mLog.HasError("mTavlexMessageQueue is full with 8192 elements."));
}

TEST(KelvastorDeviceTable, RowsAndFamilies)
{
    // A type code is unique only within a family. The second argument selects the Tavlex or the
    // Prellix rows, so code 1 gives two different devices.
    EXPECT_STREQ(cKelvastorDeviceTable::FindRow(1, true)->mName, "QV-32");
    EXPECT_STREQ(cKelvastorDeviceTable::FindRow(1, false)->mName, "PXN-DA84");
    EXPECT_STREQ(cKelvastorDeviceTable::FindRow(49, true)->mName, "DE4816");
    // Code 49 exists only among the Tavlex rows, and the lookup does not fall back to the other
    // family.
    EXPECT_EQ(cKelvastorDeviceTable::FindRow(49, false), nullptr);
    EXPECT_EQ(cKelvastorDeviceTable::FindRow(3, true), nullptr);
    EXPECT_STREQ(cKelvastorDeviceTable::ForProductType(KELVASTOR_QV_HUB)->mName, "QV Hub Proto");
    EXPECT_EQ(cKelvastorDeviceTable::ForProductType(KELVASTOR_NONE), nullptr);
    EXPECT_EQ(cKelvastorDeviceTable::ForProductType(1000), nullptr);
    EXPECT_EQ(cKelvastorDeviceTable::ForName("Prellix-DualMaster")->mDeviceTypeCode, 253);

    // Covers the product types 0 to 12 by number. The properties are independent of each other:
    // type 9 is a dual master in neither family, and types 3 and 7 are both hubs but only 7 has
    // local I/O.
    struct
    {
        uint32_t type;
        bool tavlex, prellix, hub, cascadable, dual, local;
    } const cases[] = {
        {0, true, false, false, false, false, true},  {1, true, false, false, true, false, true},
        {2, true, false, false, true, false, true},   {3, true, false, true, false, false, false},
        {4, false, true, false, false, false, true},  {5, false, true, false, true, false, true},
        {6, false, true, false, true, false, true},   {7, true, false, true, false, false, true},
        {8, true, false, false, true, false, true},   {9, false, false, false, false, true, true},
        {10, true, false, false, false, true, true},  {11, false, true, false, false, true, true},
        {12, false, false, false, false, false, false},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(cKelvastorDeviceTable::IsTavlexDevice(c.type), c.tavlex);
        EXPECT_EQ(cKelvastorDeviceTable::IsPrellixDevice(c.type), c.prellix);
        EXPECT_EQ(cKelvastorDeviceTable::IsHubDevice(c.type), c.hub);
        EXPECT_EQ(cKelvastorDeviceTable::IsCascadableDevice(c.type), c.cascadable);
        EXPECT_EQ(cKelvastorDeviceTable::IsDualMasterDevice(c.type), c.dual);
        EXPECT_EQ(cKelvastorDeviceTable::HasLocalIO(c.type), c.local);
    }
}

TEST(KelvastorDeviceTable, WhatTheStatusPagesReadOfIt)
{
    cLogCapture log;
    EXPECT_STREQ(cTavlexStatusManager::GetKelvastorDevice(KELVASTOR_DE4816)->mName, "DE4816");
    EXPECT_EQ(cTavlexStatusManager::GetKelvastorDevice(KELVASTOR_NONE), nullptr);
    // KELVASTOR_NONE is a valid way to say that there is no device, so it gives null without an
    // error. This is checked before the value 13, which does log one.
    EXPECT_TRUE(log.Errors().isEmpty());
    EXPECT_EQ(cTavlexStatusManager::GetKelvastorDevice(eKelvastorProductType(13)), nullptr);
    EXPECT_TRUE(log.HasError("Unhandled eKelvastorProductType 13"));
    EXPECT_FALSE(cTavlexStatusManager::HasLocalIO(KELVASTOR_QV_HUB));
    EXPECT_TRUE(cTavlexStatusManager::HasLocalIO(KELVASTOR_QV012));
    // Three cards with 8 inputs each, as the next check shows, make 24 inputs.
    EXPECT_EQ(cTavlexStatusManager::GetNumberOfCards(KELVASTOR_PXN_RO2412), 3);
    EXPECT_EQ(cTavlexStatusManager::GetNumberOfInputsPerCard(KELVASTOR_PXN_RO2412), 8);
    EXPECT_EQ(cTavlexStatusManager::GetNumberOfInputsPerCard(KELVASTOR_DE4816), 12);
    EXPECT_EQ(cTavlexStatusManager::GetNumberOfCards(KELVASTOR_NONE), 0);
    EXPECT_EQ(cTavlexStatusManager::GetNumberOfInputsPerCard(KELVASTOR_QV_HUB), 0);
}

}  // namespace test_tavlex_device_manager
