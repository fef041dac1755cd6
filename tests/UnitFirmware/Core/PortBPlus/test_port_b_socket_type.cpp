// "Port B Socket Type": a type the unit sets is announced once per change and an
// out-of-range channel is refused; a type set from outside is stored and passed on; a new
// link is answered with the stored type.
#include "OptionCardFixture.h"

#include "UnitFirmware/Core/PortBPlus/PortBSocketType.h"

namespace test_port_b_socket_type {

namespace {

class PortBSocketTypeTest : public cOptionCardFixture
{
protected:
    void SetUp() override
    {
        cOptionCardFixture::SetUp();
        mTypes = std::make_unique<cPortBSocketType>("Port B Socket Type");
        LinkToProbe("Port B Socket Type", 0x1000, 0x1000);
        LinkToProbe("Port B Socket Type", 0x107F, 0x1001);
        mProbe->ClearReceived();
    }
    void TearDown() override
    {
        mTypes.reset();
        cOptionCardFixture::TearDown();
    }
    std::unique_ptr<cPortBSocketType> mTypes;
};

TEST_F(PortBSocketTypeTest, TheUnitsChangesAreAnnouncedOnceAndOutOfRangeChannelsRefused)
{
    mTypes->SetInputSocketType(200, INPUT_SOCKET_TYPE_MIC_PRE);
    mTypes->SetInputSocketType(128, INPUT_SOCKET_TYPE_MIC_PRE);
    Pump();
    EXPECT_EQ(mLog.ErrorCount("Out-of-range ChannelNumber = 200"), 1);
    EXPECT_EQ(mLog.ErrorCount("Out-of-range ChannelNumber = 128"), 1);
    EXPECT_TRUE(mProbe->Received().isEmpty());

    mTypes->SetInputSocketType(0, INPUT_SOCKET_TYPE_MIC_PRE);
    mTypes->SetInputSocketType(0, INPUT_SOCKET_TYPE_MIC_PRE);
    mTypes->SetInputSocketType(127, INPUT_SOCKET_TYPE_MIC_PRE);
    Pump();
    EXPECT_EQ(Received(0x1000), (std::vector<std::string>{"02"}));
    EXPECT_EQ(Received(0x1001), (std::vector<std::string>{"02"}));
    EXPECT_EQ(mTypes->GetInputSocketType(0), 2u);
    EXPECT_EQ(mTypes->GetInputSocketType(200), 0u);

    mTypes->SetInputSocketType(0, INPUT_SOCKET_TYPE_NONE);
    Pump();
    EXPECT_EQ(Received(0x1000), (std::vector<std::string>{"02", "00"}));
}

TEST_F(PortBSocketTypeTest, ASetFromOutsideIsStoredPassedOnAndAnsweredOnSync)
{
    // A second subscriber sees every set, also one that changes nothing.
    cRecordingNetObject other("Other Peer", 8);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Port B Socket Type", 0x1000, "Other Peer", 0x1000),
                                         false);
    ASSERT_TRUE(PumpUntilLinked());
    Send(*mTypes, 0x1000, OneByte(2));
    Send(*mTypes, 0x1000, OneByte(2));
    EXPECT_EQ(mTypes->GetInputSocketType(0), 2u);
    EXPECT_EQ(other.ReceivedWithMethod(0x1000).size(), 2);

    // A short message changes nothing and is not passed on.
    Send(*mTypes, 0x1000, QByteArray());
    EXPECT_EQ(other.ReceivedWithMethod(0x1000).size(), 2);
    EXPECT_EQ(mTypes->GetInputSocketType(0), 2u);

    mProbe->ClearReceived();
    LinkToProbe("Port B Socket Type", 0x1000, 0x1002);
    EXPECT_EQ(Received(0x1002), (std::vector<std::string>{"02"}));
    LinkToProbe("Port B Socket Type", 0x1005, 0x1003);
    EXPECT_EQ(Received(0x1003), (std::vector<std::string>{"00"}));
}

} // namespace

}  // namespace test_port_b_socket_type
