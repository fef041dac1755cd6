// The MADI card and "Port B MADI Mk2" against the simulated card: the control bytes each
// setting gives, the control transfer on a change and every 50 ticks, each link's status word
// published bit by bit and only when it changes, the status record both ways, the settings
// kept across a restart, and out-of-range modes, sync sources and link numbers.
#include "OptionCardFixture.h"

#include "UnitFirmware/Core/PortBPlus/PortBPlusMADIMk2Driver.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusMADINetObject.h"

namespace test_madi_card {

namespace {

class MADICardTest : public cOptionCardFixture
{
protected:
    void SetUp() override
    {
        cOptionCardFixture::SetUp();
        Start();
    }
    void TearDown() override
    {
        mDriver.reset();
        cOptionCardFixture::TearDown();
    }
    void Start()
    {
        mDriver = std::make_unique<cPortBPlusMADIMk2Driver>(&mSlot, SPI_CS_6, SPI_CS_7);
        mDriver->SetupCard();
        mDriver->CreateNetObjects(*mStore);
        mObject = mDriver->GetMADINetObject();
        ASSERT_NE(mObject, nullptr);
        Pump();
    }
    // The control bytes the card received last (link 1, link 2, receive mode, general).
    tBytes Control()
    {
        mSlot.mMADIControl.clear();
        mDriver->TickEvent();
        return mSlot.mMADIControl.empty() ? tBytes{} : mSlot.mMADIControl.back();
    }
    tBytes ControlBytes() const
    {
        return {mDriver->GetControlByte(cPortBPlusMADIMk2Driver::LINK1_CONTROL),
                mDriver->GetControlByte(cPortBPlusMADIMk2Driver::LINK2_CONTROL),
                mDriver->GetControlByte(cPortBPlusMADIMk2Driver::RX_MODE_CONTROL),
                mDriver->GetControlByte(cPortBPlusMADIMk2Driver::GENERAL_CONTROL)};
    }
    QByteArray Status()
    {
        mProbe->ClearReceived();
        Send(*mObject, M_ALL_GET_CURRENT_STORE, QByteArray());
        auto const r = mProbe->ReceivedWithMethod(M_REPLY_OK);
        return r.isEmpty() ? QByteArray() : r.last().data;
    }

    cSimulatedOptionCardSlot mSlot{42};
    std::unique_ptr<cPortBPlusMADIMk2Driver> mDriver;
    cPortBPlusMADINetObject* mObject = nullptr;
};

TEST_F(MADICardTest, DefaultsReachTheCardOnTheFirstTickThenEveryFiftieth)
{
    EXPECT_EQ(Status().toHex().toStdString(), "01000001000000000000000000");
    // Word-clock direction on; everything else 0.
    EXPECT_EQ(Control(), (tBytes{0x00, 0x00, 0x00, 0x20}));
    auto const t = mSlot.On(7).back();
    EXPECT_EQ(t.mData, (tBytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20}));
    EXPECT_EQ(t.mConfig.mClockKHz, 3000);
    EXPECT_FALSE(mDriver->IsChanged());

    mSlot.mMADIControl.clear();
    for (int k = 0; k < 49; ++k)
        mDriver->TickEvent();
    EXPECT_TRUE(mSlot.mMADIControl.empty());
    mDriver->TickEvent();
    EXPECT_EQ(mSlot.mMADIControl.size(), 1u);
}

TEST_F(MADICardTest, EachSettingSetsItsControlBitsAndIsPassedOn)
{
    cRecordingNetObject page("MADI Page", 64);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Port B MADI Mk2", 0x1019, "MADI Page", 0x1019, true),
                                         false);
    ASSERT_TRUE(PumpUntilLinked());
    struct sCase {
        UWORD method;
        UBYTE value;
        tBytes control;   // after the message
    };
    sCase const cases[] = {
        {0x1018, 2, {0x20, 0x20, 0xF0, 0x20}},
        {0x1018, 1, {0x10, 0x10, 0xF0, 0x20}},
        {0x1018, 0, {0x00, 0x00, 0x00, 0x20}},
        {0x1019, 2, {0x00, 0x00, 0x00, 0x22}},
        {0x1019, 3, {0x00, 0x00, 0x00, 0x22}},   // logged, stored, card keeps 2
        {0x101A, 0, {0x00, 0x00, 0x00, 0x02}},
        {0x101B, 1, {0x00, 0x00, 0x00, 0x06}},
        {0x101C, 1, {0x08, 0x00, 0x00, 0x06}},   // link 1 symbol errors
        {0x101F, 1, {0x08, 0x01, 0x00, 0x06}},   // link 2 parity
        {0x1020, 1, {0x0A, 0x01, 0x00, 0x06}},   // link 1 valid
        {0x1023, 1, {0x0A, 0x05, 0x00, 0x06}},   // link 2 active
        {0x1018, 2, {0x2A, 0x25, 0xF0, 0x06}},   // the mode keeps the ignore bits
        {0x101C, 0, {0x22, 0x25, 0xF0, 0x06}},
        {0x1018, 9, {0x02, 0x05, 0xF0, 0x06}},   // unknown mode: mode bits cleared, mode byte kept
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.method << " " << int(c.value));
        Send(*mObject, c.method, OneByte(c.value));
        EXPECT_EQ(ControlBytes(), c.control);
    }
    EXPECT_EQ(mLog.ErrorCount("Invalid Sync Source = 3"), 1);
    EXPECT_EQ(mLog.ErrorCount("Unknown MADIRxMode = 9"), 1);
    EXPECT_EQ(mObject->GetSyncSource(), 3);
    EXPECT_EQ(mObject->GetRxMode(), 9u);
    // The sync source set from outside reached the other subscriber, the refused 3 as well.
    std::vector<std::string> passedOn;
    for (auto const& r : page.ReceivedWithMethod(0x1019))
        passedOn.push_back(r.data.toHex().toStdString());
    EXPECT_EQ(passedOn, (std::vector<std::string>{"00", "02", "03"}));
}

TEST_F(MADICardTest, ALinkStatusWordIsPublishedBitByBitOnlyWhenItChanges)
{
    for (UWORD p = 0; p < 24; ++p)
        LinkToProbe("Port B MADI Mk2", UWORD(0x1000 + p), UWORD(0x1000 + p));
    mProbe->ClearReceived();

    mSlot.mMADIStatus[0] = 0x0D38;
    mDriver->TickEvent();
    Tick();
    std::vector<std::pair<UWORD, std::string>> got;
    for (auto const& r : mProbe->Received())
        got.emplace_back(r.method, r.data.toHex().toStdString());
    // Count 56, signal and clock, stream lock and stream OK on link 1; errors stay off.
    EXPECT_EQ(got, (std::vector<std::pair<UWORD, std::string>>{
                       {0x1000, "38"}, {0x1002, "01"}, {0x1004, "01"}, {0x1006, "01"}, {0x1008, "01"}}));

    mProbe->ClearReceived();
    mDriver->TickEvent();
    Tick();
    EXPECT_TRUE(mProbe->Received().isEmpty());

    // Link 2: every error bit; link 1 loses its signal.
    mSlot.mMADIStatus[0] = 0x0C38;
    mSlot.mMADIStatus[1] = 0xF080 | 64;
    for (int k = 0; k < 50; ++k)
        mDriver->TickEvent();
    Tick();
    got.clear();
    for (auto const& r : mProbe->Received())
        got.emplace_back(r.method, r.data.toHex().toStdString());
    EXPECT_EQ(got, (std::vector<std::pair<UWORD, std::string>>{{0x1002, "00"},
                                                                {0x1004, "00"},
                                                                {0x1001, "40"},
                                                                {0x100B, "01"},
                                                                {0x100D, "01"},
                                                                {0x100F, "01"},
                                                                {0x1011, "01"},
                                                                {0x1013, "01"}}));
    // A new link is answered with the last value sent.
    mProbe->ClearReceived();
    LinkToProbe("Port B MADI Mk2", 0x1000, 0x1100);
    EXPECT_EQ(Received(0x1100), (std::vector<std::string>{"38"}));
}

TEST_F(MADICardTest, TheStatusRecordIsAnsweredAndAppliedFieldByField)
{
    LinkToProbe("Port B MADI Mk2", 0x1018, 0x1018);
    LinkToProbe("Port B MADI Mk2", 0x1022, 0x1022);
    Control();
    mProbe->ClearReceived();

    // The same values: nothing sent, the card not marked changed.
    Send(*mObject, M_ALL_SET_CURRENT_STORE, Bytes({1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(mDriver->IsChanged());
    EXPECT_TRUE(mProbe->ReceivedWithMethod(0x1018).isEmpty());

    Send(*mObject, M_ALL_SET_CURRENT_STORE, Bytes({1, 2, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_TRUE(mDriver->IsChanged());
    EXPECT_EQ(Received(0x1018), (std::vector<std::string>{"02"}));
    EXPECT_EQ(Received(0x1022), (std::vector<std::string>{"01"}));
    EXPECT_EQ(Control(), (tBytes{0x24, 0x20, 0xF0, 0x21}));
    EXPECT_EQ(Status().toHex().toStdString(), "01020101000000000100000000");

    // Wrong version, or short: nothing changes.
    Send(*mObject, M_ALL_SET_CURRENT_STORE, Bytes({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(mLog.ErrorCount("Mismatched version numbers"), 1);
    Send(*mObject, M_ALL_SET_CURRENT_STORE, Bytes({1, 0, 0, 0}));
    EXPECT_EQ(Status().toHex().toStdString(), "01020101000000000100000000");

    // 14 is ignored while the recall filter protects the card.
    mDriver->SetRecallFilter(true);
    Send(*mObject, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Status().toHex().toStdString(), "01020101000000000100000000");
    mDriver->SetRecallFilter(false);
    Send(*mObject, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, Bytes({1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Status().toHex().toStdString(), "01000001000000000000000000");
}

TEST_F(MADICardTest, SettingsSurviveARestartAndReachTheCardAgain)
{
    Send(*mObject, 0x1018, OneByte(1));
    Send(*mObject, 0x1019, OneByte(1));
    Send(*mObject, 0x101A, OneByte(0));
    Send(*mObject, 0x1021, OneByte(1));
    EXPECT_EQ(mObject->GetCells().NumberOfCells(), 8u);
    mDriver.reset();
    OpenStore(false);
    Start();
    EXPECT_EQ(Status().toHex().toStdString(), "01010100000000000000000100");
    EXPECT_EQ(Control(), (tBytes{0x10, 0x12, 0xF0, 0x01}));
}

TEST_F(MADICardTest, AnInvalidLinkNumberUsesLinkOnesControlByte)
{
    mDriver->SetIgnores(5, true, false, false, true);
    EXPECT_EQ(mLog.ErrorCount("Invalid Link Number = 5"), 1);
    EXPECT_EQ(Control(), (tBytes{0x0C, 0x00, 0x00, 0x20}));
}

} // namespace

}  // namespace test_madi_card
