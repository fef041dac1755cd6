// The unit identification enquiry across two programs on loopback: the twnet_peer helper
// hosts a stand-in "Box Identification" and listens on 51321; this program's discovery
// object finds "127.0.0.1/Box Identification" through the TCP transport and asks it.
#include "Common/DiscoveryObject.h"
#include "FakeBoxIdentification.h"
#include "NetworkFixture.h"
#include "TWNet/QT/NetworkConnection.h"
#include "tests/TWNet/QT/PeerProcess.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace test_discovery_two_programs {

namespace {

class DiscoveryTwoProgramsTest : public cNetworkFixture
{
protected:
    void SetUp() override
    {
        cNetworkFixture::SetUp();
    }
    void TearDown() override
    {
        {
            cSyscallMessagesPollLocker lock;
            delete mDiscovery;
            mDiscovery = nullptr;
        }
        mPeer.reset();
        cNetworkFixture::TearDown();
    }
    void StartPeer(QStringList const& arguments)
    {
        mPeer = std::make_unique<cPeerProcess>(arguments);
        ASSERT_FALSE(mPeer->WaitForLine("^READY", 30000).isEmpty()) << mPeer->Lines().join('\n').toStdString();
    }
    void StartEnquiry(int retries, u32 timeLimitTicks = 0)
    {
        cSyscallMessagesPollLocker lock;
        mDiscovery = new cDiscoveryObject("127.0.0.1", retries);
        if (timeLimitTicks)
            mDiscovery->SetEnquiryTimeLimit(timeLimitTicks);
    }
    // Events, deliveries and one action tick per round, until the enquiry is over (bounded
    // in rounds and in time).
    bool DriveToEnd(int maxTicks, int timeoutMs = 20000)
    {
        return TickUntil([this] { return mDiscovery->EnquiryCompleted(); }, maxTicks, timeoutMs);
    }

    std::unique_ptr<cPeerProcess> mPeer;
    cDiscoveryObject* mDiscovery = nullptr;
};

} // namespace

TEST_F(DiscoveryTwoProgramsTest, EveryFieldIsDecodedFromTheOtherProgram)
{
    QByteArray const type = cFakeBoxIdentification::Text("ZRX-64-Unit V1.31 - Rev. 76070", 0);
    QByteArray const settings =
        cFakeBoxIdentification::SettingsBlock(true, "10.20.30.40", "255.255.254.0", "10.20.30.1", "9.9.9.9", "");
    QByteArray const ipMac = cFakeBoxIdentification::Text("10.20.30.41", 16) + QByteArray("0A:0B:0C:0D:0E:0F");
    StartPeer({"--box-identification", "--box-reply", "256=" + type.toHex(), "--box-reply", "259=" +
               cFakeBoxIdentification::Text("Main Hall", 17).toHex(), "--box-reply", "261=" + settings.toHex(),
               "--box-reply", "263=" + cFakeBoxIdentification::Text("LPC 3.00.007", 13).toHex(), "--box-reply",
               "265=00010001", "--box-reply", "267=00", "--box-reply", "268=" + ipMac.toHex(), "--box-reply", "257=00",
               "--box-fail", "256:2"});
    StartEnquiry(-1);
    QSignalSpy completed(mDiscovery, &cDiscoveryObject::InitialEnquiryCompleteSignal);
    ASSERT_TRUE(DriveToEnd(2000)) << "state " << mDiscovery->GetState();

    EXPECT_EQ(completed.count(), 1);
    EXPECT_TRUE(mDiscovery->IsBoxFound());
    EXPECT_TRUE(mDiscovery->EnquiryFailureText().isEmpty());
    EXPECT_NE(mDiscovery->GetBoxConnectionId(), LOCAL_CONNECTION_ID);
    EXPECT_NE(mDiscovery->GetBoxConnectionId(), INVALID_CONNECTION_ID);
    EXPECT_EQ(mDiscovery->GetAttemptsMade(), 1);
    EXPECT_EQ(mDiscovery->GetResendsMade(), 2u);   // the two failed type answers, one per tick
    EXPECT_STREQ(mDiscovery->GetUnitTypeText(), "ZRX-64-Unit V1.31 - Rev. 76070");
    EXPECT_EQ(mDiscovery->GetUnitType(), nZRXUnitType::ZRX_64_BRINDLET);
    EXPECT_STREQ(mDiscovery->GetVersionText(), "V1.31 - Rev. 76070");
    EXPECT_EQ(mDiscovery->GetFirmwareMajor(), 1);
    EXPECT_EQ(mDiscovery->GetFirmwareMinor(), 3);
    EXPECT_EQ(mDiscovery->GetFirmwarePatch(), 1);
    EXPECT_FALSE(mDiscovery->HasVersionLetter());
    EXPECT_EQ(mDiscovery->GetNumberOfInputs(), 64);
    EXPECT_EQ(mDiscovery->GetNumberOfMixes(), 64);
    EXPECT_EQ(mDiscovery->GetNumberOfLocalOutputs(), 12);
    EXPECT_EQ(mDiscovery->GetNumberOfMicPres(), 12);
    EXPECT_EQ(mDiscovery->GetNumberOfPlaybackSlots(), 3);
    EXPECT_STREQ(mDiscovery->GetUnitName(), "Main Hall");
    EXPECT_TRUE(mDiscovery->GetDHCP());
    EXPECT_STREQ(mDiscovery->GetIPAddress(), "10.20.30.40");
    EXPECT_STREQ(mDiscovery->GetSubnetMask(), "255.255.254.0");
    EXPECT_STREQ(mDiscovery->GetGateway(), "10.20.30.1");
    EXPECT_STREQ(mDiscovery->GetDNS1(), "9.9.9.9");
    EXPECT_STREQ(mDiscovery->GetDNS2(), "");
    EXPECT_STREQ(mDiscovery->GetLPCVersion(), "LPC 3.00.007");
    EXPECT_FALSE(mDiscovery->GetDIPSwitch(1));
    EXPECT_TRUE(mDiscovery->GetDIPSwitch(2));
    EXPECT_FALSE(mDiscovery->GetDIPSwitch(3));
    EXPECT_TRUE(mDiscovery->GetDIPSwitch(4));
    EXPECT_FALSE(mDiscovery->GetDIPSwitch(5));
    EXPECT_EQ(mDiscovery->GetExpansionModuleType(), 0);
    EXPECT_STREQ(mDiscovery->GetActualIPAddress(), "10.20.30.41");
    EXPECT_STREQ(mDiscovery->GetMACAddress(), "0A:0B:0C:0D:0E:0F");
    EXPECT_EQ(mDiscovery->GetBootStatus(), 0);

    // The questions as the other program saw them, in order.
    QStringList asked;
    for (QString const& line : mPeer->Lines())
        if (line.startsWith("BOX "))
            asked << line.section(' ', 1, 1);
    EXPECT_EQ(asked, QStringList({"256", "256", "256", "259", "261", "263", "265", "267", "268", "257"}));

    // The identity commands reach the unit with their layouts.
    {
        cSyscallMessagesPollLocker lock;
        mDiscovery->SetUnitName("Foyer");
        mDiscovery->SetNetworkSettings(false, "192.168.7.7", "255.255.255.0", "192.168.7.1", "192.168.7.2", "");
    }
    QString const name = mPeer->WaitForLine("^BOX 260 ");
    EXPECT_EQ(name.section(' ', 2), QString::fromLatin1(cFakeBoxIdentification::Text("Foyer", 17).toHex()));
    QString const block = mPeer->WaitForLine("^BOX 262 ");
    EXPECT_EQ(block.section(' ', 2),
              QString::fromLatin1(cFakeBoxIdentification::SettingsBlock(false, "192.168.7.7", "255.255.255.0",
                                                                        "192.168.7.1", "192.168.7.2", "")
                                      .toHex()));
}

TEST_F(DiscoveryTwoProgramsTest, AUnitThatNeverAnswersEndsInTheTimeOutText)
{
    // The box is found but answers no question: the enquiry's time limit ends it.
    StartPeer({"--box-identification", "--box-silent"});
    // The test ticks much faster than 20 ms: a limit of some thousand ticks leaves a loaded
    // machine time to make the connection and ask before the limit ends the enquiry.
    StartEnquiry(-1, 5000);
    QSignalSpy completed(mDiscovery, &cDiscoveryObject::InitialEnquiryCompleteSignal);
    ASSERT_TRUE(DriveToEnd(6000));
    EXPECT_EQ(completed.count(), 1);
    EXPECT_TRUE(mDiscovery->EnquiryTimedOut());
    EXPECT_FALSE(mDiscovery->IsBoxFound());
    EXPECT_EQ(mDiscovery->EnquiryFailureText(), QString("Unable to connect to 127.0.0.1 (Timed out)"));
    EXPECT_TRUE(mLog.HasError("Unable to connect to 127.0.0.1 (Timed out)"));
    EXPECT_FALSE(mPeer->WaitForLine("^BOX 256$", 1000).isEmpty());   // it was asked
}

TEST_F(DiscoveryTwoProgramsTest, AProgramWithoutTheObjectEndsInTheTimeOutText)
{
    // The other program runs but has no "Box Identification": its registry refuses every find.
    StartPeer({});
    StartEnquiry(3);
    QSignalSpy completed(mDiscovery, &cDiscoveryObject::InitialEnquiryCompleteSignal);
    ASSERT_TRUE(DriveToEnd(1000));
    EXPECT_EQ(completed.count(), 1);
    EXPECT_FALSE(mDiscovery->IsBoxFound());
    EXPECT_FALSE(mDiscovery->EnquiryTimedOut());
    EXPECT_EQ(mDiscovery->GetAttemptsMade(), 3);
    EXPECT_EQ(mDiscovery->EnquiryFailureText(), QString("Unable to connect to 127.0.0.1 (Timed out)"));
}

}  // namespace test_discovery_two_programs
