// The Waves3 card and "Port B Waves3": its program register and image, and the network bridge
// stored across a restart and applied to the Ethernet switch port; set-status messages have
// nothing to take.
#include "OptionCardFixture.h"

#include "UnitFirmware/Core/PortBPlus/PortBPlusWaves3.h"
#include "UnitFirmware/Core/PortBPlus/PortBPlusWaves3NetObject.h"

namespace test_waves3_card {

namespace {

class Waves3CardTest : public cOptionCardFixture
{
protected:
    void TearDown() override
    {
        mCard.reset();
        cOptionCardFixture::TearDown();
    }
    cNetObject& Start(cEthernetSwitchSetup& ethernetSwitch)
    {
        mCard = std::make_unique<cPortBPlusWaves3>(&mSlot, SPI_CS_6, SPI_CS_7, &ethernetSwitch);
        mCard->CreateNetObjects(*mStore);
        return *mCard->GetNetObject();
    }
    cSimulatedOptionCardSlot mSlot{33};
    std::unique_ptr<cPortBPlusWaves3> mCard;
};

TEST_F(Waves3CardTest, TheBridgeIsStoredAndSwitchesTheEthernetPort)
{
    cNetObject& object = Start(mSwitch);
    EXPECT_STREQ(object.GetName(), "Port B Waves3");
    EXPECT_TRUE(mSwitch.IsChanged());
    EXPECT_FALSE(mSwitch.GetPortEnabled());
    cRecordingNetObject page("Waves Page", 4);
    gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand("Port B Waves3", 0x1000, "Waves Page", 0x1000, true),
                                         false);
    ASSERT_TRUE(PumpUntilLinked());
    EXPECT_EQ(page.ReceivedWithMethod(0x1000).last().data.toHex().toStdString(), "00");

    Send(object, 0x1000, OneByte(1));
    EXPECT_TRUE(mSwitch.GetPortEnabled());
    EXPECT_EQ(page.ReceivedWithMethod(0x1000).last().data.toHex().toStdString(), "01");
    Send(object, 0x1000, QByteArray());   // refused, nothing changes
    EXPECT_TRUE(mSwitch.GetPortEnabled());
    EXPECT_EQ(page.ReceivedWithMethod(0x1000).size(), 2);

    mLog.Clear();
    Send(object, M_ALL_SET_CURRENT_STORE, OneByte(1));
    Send(object, M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, OneByte(1));
    EXPECT_TRUE(mLog.Errors().isEmpty()) << mLog.Errors().join('\n').toStdString();

    mCard.reset();
    OpenStore(false);
    cEthernetSwitchSetup fresh;
    Start(fresh);
    EXPECT_TRUE(fresh.GetPortEnabled());

    // A store whose cells another object wrote: the bridge starts off.
    mCard.reset();
    OpenStore(true);
    cEthernetSwitchSetup cleared;
    cleared.SetPortEnabledState(true);
    Start(cleared);
    EXPECT_FALSE(cleared.GetPortEnabled());
}

TEST_F(Waves3CardTest, TheCardIsProgrammedWithItsImage)
{
    mCard = std::make_unique<cPortBPlusWaves3>(&mSlot, SPI_CS_6, SPI_CS_7, &mSwitch);
    mCard->SetupCard();
    EXPECT_EQ(mSlot.mImageBytes, cPortBPlusWaves3::FPGA_IMAGE_SIZE);
    EXPECT_EQ(mSlot.mProgramRegister, (tBytes{0x5F, 0x5E, 0x5F}));
    mCard->SetupProgReg();
    EXPECT_EQ(mSlot.mProgramRegister.back(), 0x5F);
    // The image goes on the data line at 16,000 kHz, the control at 3,000 kHz.
    auto const data = mSlot.On(7);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].mConfig.mClockKHz, 16000);
    EXPECT_EQ(mSlot.On(6)[0].mConfig.mClockKHz, 3000);
    EXPECT_EQ(mCard->GetHardwareFailure(), 0u);
}

} // namespace

}  // namespace test_waves3_card
