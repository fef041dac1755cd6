// The Mirobus option card against the simulated card: set-up (program register, image by
// the Lattice flag, MAC read, both Ethernet headers word for word), the link watch every 50
// hardware ticks with the protocol following the PHY's speed and the slot's link driver told
// of each switch and of a lost link, protocol requests from the link driver, and a card that
// never finishes its PHY request (bounded, logged once, link taken as down).
#include "OptionCardFixture.h"

#include "UnitFirmware/Core/PortBPlus/MirobusOptionCardDriver.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusTavlexDriverBase.h"

#include <algorithm>

namespace test_mirobus_option_card {

namespace {

// Records what the card tells the link driver, and passes it on.
class cObservedMirobusCard : public cMirobusOptionCardDriver
{
public:
    using cMirobusOptionCardDriver::cMirobusOptionCardDriver;
    std::vector<int> mProtocolsTold;
    int mLinkDowns = 0;

protected:
    void TellLinkDriverProtocol(eVezirProtocol protocol) override
    {
        mProtocolsTold.push_back(int(protocol));
        cMirobusOptionCardDriver::TellLinkDriverProtocol(protocol);
    }
    void TellLinkDriverLinkDown() override
    {
        ++mLinkDowns;
        cMirobusOptionCardDriver::TellLinkDriverLinkDown();
    }
};

using tWrites = std::vector<std::pair<UWORD, UBYTE>>;

class MirobusOptionCardTest : public cOptionCardFixture
{
protected:
    void SetUp() override
    {
        cOptionCardFixture::SetUp();
        mCard = std::make_unique<cObservedMirobusCard>(&mSlot, SPI_CS_6, SPI_CS_7, false);
        mCard->SetupCard();
        mCard->DoMoreSetup();
        mSlot.ClearRecord();
    }
    void TearDown() override
    {
        mCard.reset();
        cOptionCardFixture::TearDown();
    }
    // One poll's worth of ticks; answers the protocol-register writes it made.
    tWrites Poll()
    {
        mSlot.mRegisterWrites.clear();
        for (int k = 0; k < cMirobusOptionCardDriver::TICKS_PER_POLL; ++k)
            mCard->TickEvent();
        tWrites protocol;
        for (auto const& w : mSlot.mRegisterWrites)
            if (w.first != 0x0404)
                protocol.push_back(w);
        return protocol;
    }

    cSimulatedOptionCardSlot mSlot{40};
    std::unique_ptr<cObservedMirobusCard> mCard;
};

TEST_F(MirobusOptionCardTest, SetUpReadsTheMACAndWritesBothHeadersWordForWord)
{
    for (bool lattice : {false, true}) {
        SCOPED_TRACE(lattice);
        cSimulatedOptionCardSlot slot(40);
        cMirobusOptionCardDriver card(&slot, SPI_CS_6, SPI_CS_7, lattice);
        card.SetupCard();
        EXPECT_EQ(slot.mImageBytes, lattice ? 584690u : 465028u);
        EXPECT_EQ(card.GetHardwareFailure(), 0u);
        card.DoMoreSetup();
        EXPECT_EQ(slot.mProgramRegister, (tBytes{0x3F, 0x3E, 0x3F, 0x7F, 0xBF}));
        EXPECT_EQ(card.GetMACAddress(), 0x665544332211ull);

        // MAC read: 0x03 and eight zeros at 1,000 kHz, read back.
        auto const data = slot.On(7);
        auto mac = std::find_if(data.begin(), data.end(), [](auto const& t) { return t.mData.size() == 9; });
        ASSERT_NE(mac, data.end());
        EXPECT_EQ(mac->mData, (tBytes{0x03, 0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_FALSE(mac->mConfig.mWriteOnly);
        EXPECT_EQ(mac->mConfig.mClockKHz, 1000);

        ASSERT_EQ(slot.mHeaders.size(), 2u);
        EXPECT_EQ(slot.mHeaders[0], (tBytes{0x03, 0x0F, 0x00, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0x55, 0x66, 0xFF, 0xFF,
                                            0x11, 0x22, 0x33, 0x44, 0x00, 0x00, 0xDD, 0x00}));
        EXPECT_EQ(slot.mHeaders[1], (tBytes{0x03, 0x11, 0x08, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x55, 0x66, 0xFF,
                                            0xFF, 0x11, 0x22, 0x33, 0x44, 0x00, 0x00, 0xEE, 0x04, 0x00, 0x00}));
        EXPECT_FALSE(card.IsLinkUp());
        EXPECT_FALSE(card.IsProtocolChangePending());
    }
    EXPECT_TRUE(mLog.Errors().isEmpty());
}

TEST_F(MirobusOptionCardTest, AnUnsetMACIsReportedOncePerSetUpAndStillUsed)
{
    mSlot.mMAC[3] = mSlot.mMAC[4] = mSlot.mMAC[5] = 0xFF;
    mCard->DoMoreSetup();
    EXPECT_EQ(mLog.ErrorCount("MIROBUS MAC address not set"), 1);
    EXPECT_EQ(mCard->GetMACAddress(), 0xFFFFFF332211ull);
    mCard->DoMoreSetup();
    EXPECT_EQ(mLog.ErrorCount("MIROBUS MAC address not set"), 2);
}

TEST_F(MirobusOptionCardTest, OnePollReadsThePHYStatusWithTheCardsTransfers)
{
    for (int k = 0; k < cMirobusOptionCardDriver::TICKS_PER_POLL - 1; ++k)
        mCard->TickEvent();
    EXPECT_TRUE(mSlot.mTransactions.empty());
    mCard->TickEvent();
    std::vector<tBytes> sent;
    for (auto const& t : mSlot.On(7))
        sent.push_back(t.mData);
    EXPECT_EQ(sent, (std::vector<tBytes>{{0x03, 0x01, 0x00, 0x04, 0x40, 17},
                                         {0x02, 0x02, 0x00, 0x08, 0, 0, 0},
                                         {0x02, 0x04, 0x04, 0x04, 0, 0},
                                         {0x01, 0x04, 0x04, 0x01},
                                         {0x02, 0x02, 0x00, 0x08, 0, 0, 0}}));
}

TEST_F(MirobusOptionCardTest, TheProtocolFollowsTheLinkSpeedAndTheLinkDriverIsTold)
{
    cNonVolatileStorageManager& store = *mStore;
    cPortBPlusTavlexDriverBase link(&mSlot, SPI_CS_7, "Port B Plus Tavlex Option Card", nullptr, store, 0, nullptr);
    mCard->SetTavlexDriver(&link);
    EXPECT_EQ(mCard->GetTavlexDriver(), &link);

    struct sStep {
        char const* what;
        bool up;
        UBYTE speed;
        tWrites writes;
        std::vector<int> told;   // protocols told at this poll
        int linkDowns;           // in all, so far
        bool linkUp;
    };
    sStep const steps[] = {
        {"down from the start", false, 0, {}, {}, 0, false},
        {"up at 100 Mbit/s", true, 1, {{0x1900, 6}}, {2}, 0, true},
        {"stays up", true, 1, {}, {}, 0, true},
        {"lost", false, 1, {}, {}, 1, false},   // protocol 2 already requested
        {"stays down", false, 1, {}, {}, 1, false},
        {"up at 1000 Mbit/s", true, 2, {{0x1900, 3}, {0x0200, 1}}, {0}, 1, true},
        {"stays up", true, 2, {}, {}, 1, true},
        {"lost again", false, 2, {{0x1900, 6}}, {2}, 2, false},
        {"10 Mbit/s is ignored", true, 0, {}, {}, 2, false},
        {"speed field 3 changes nothing", true, 3, {}, {}, 2, false},
    };
    for (sStep const& s : steps) {
        SCOPED_TRACE(s.what);
        mSlot.SetLink(s.up, s.speed);
        mCard->mProtocolsTold.clear();
        EXPECT_EQ(Poll(), s.writes);
        EXPECT_EQ(mCard->mProtocolsTold, s.told);
        EXPECT_EQ(mCard->mLinkDowns, s.linkDowns);
        EXPECT_EQ(mCard->IsLinkUp(), s.linkUp);
        EXPECT_FALSE(mCard->IsProtocolChangePending());
        // Every poll clears the PHY's data register.
        EXPECT_EQ(std::count(mSlot.mRegisterWrites.begin(), mSlot.mRegisterWrites.end(),
                             std::pair<UWORD, UBYTE>{0x0404, 1}),
                  1);
    }
    bool ignored = false;
    for (QString const& o : mLog.Others())
        ignored = ignored || o.contains("Ignoring 10Mbps Link");
    EXPECT_TRUE(ignored);
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();
    mCard->SetTavlexDriver(nullptr);
}

TEST_F(MirobusOptionCardTest, ARequestedProtocolStaysPendingUntilThePollSwitchesIt)
{
    EXPECT_TRUE(mCard->RequestVezirProtocolChange(VEZIR_PROTOCOL_TAVLEX));
    EXPECT_TRUE(mCard->RequestVezirProtocolChange(VEZIR_PROTOCOL_TAVLEX));
    EXPECT_EQ(Poll(), (tWrites{{0x1900, 2}}));
    EXPECT_EQ(mCard->mProtocolsTold, (std::vector<int>{1}));
    EXPECT_FALSE(mCard->RequestVezirProtocolChange(VEZIR_PROTOCOL_TAVLEX));
    EXPECT_EQ(Poll(), tWrites{});

    // A protocol the card has no switch for is logged; the link driver is still told.
    mCard->mProtocolsTold.clear();
    EXPECT_TRUE(mCard->RequestVezirProtocolChange(eVezirProtocol(7)));
    EXPECT_EQ(Poll(), tWrites{});
    EXPECT_EQ(mLog.ErrorCount("Unhandled mNewVezirProtocol 7"), 1);
    EXPECT_EQ(mCard->mProtocolsTold, (std::vector<int>{7}));
    EXPECT_FALSE(mCard->IsProtocolChangePending());
}

TEST_F(MirobusOptionCardTest, ACardThatNeverFinishesItsPHYRequestIsWaitedForBrieflyAndTakenAsDown)
{
    mSlot.SetLink(true, 2);
    Poll();
    ASSERT_TRUE(mCard->IsLinkUp());

    mSlot.mPHYAnswers = false;
    for (int poll = 0; poll < 3; ++poll) {
        mSlot.mRequestStatusReads = 0;
        Poll();
        EXPECT_EQ(mSlot.mRequestStatusReads, cMirobusOptionCardDriver::MAX_READY_POLLS);
    }
    EXPECT_FALSE(mCard->IsLinkUp());
    EXPECT_EQ(mCard->mLinkDowns, 1);
    EXPECT_EQ(mLog.ErrorCount("MIROBUS card does not finish its PHY request"), 1);

    // Once it answers again the link comes back; a later silence is reported again.
    mSlot.mPHYAnswers = true;
    Poll();
    EXPECT_TRUE(mCard->IsLinkUp());
    mSlot.mPHYAnswers = false;
    Poll();
    EXPECT_EQ(mLog.ErrorCount("MIROBUS card does not finish its PHY request"), 2);
}

} // namespace

}  // namespace test_mirobus_option_card
