// "Box Identification" across two programs on loopback: the box_identification_unit helper
// hosts the real object on TCP 51321; this program's discovery object connects to
// "127.0.0.1/Box Identification", decodes every answer, renames the unit and changes its
// network settings; a second start of the helper on the same files brings them back.
#include "Common/DiscoveryObject.h"
#include "Common/FileLocations.h"
#include "HelperProcess.h"
#include "NetworkFixture.h"
#include "TempHome.h"
#include "TWNet/QT/NetworkConnection.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

namespace test_box_identification_two_programs {

namespace {

class BoxIdentificationTwoProgramsTest : public cNetworkFixture
{
protected:
    void SetUp() override
    {
        cTempHome::Path();   // the helper inherits this home
        cFileLocations::ConfigureForUnitType(nZRXUnitType::ZRX_16_DUNMOLE);
        cNetworkFixture::SetUp();
    }
    void TearDown() override
    {
        EndEnquiry();
        mUnit.reset();
        cNetworkFixture::TearDown();
    }
    void StartUnit(QStringList const& arguments)
    {
        mUnit = std::make_unique<cHelperProcess>("box_identification_unit", arguments);
        ASSERT_FALSE(mUnit->WaitForLine("^READY", 30000).isEmpty()) << mUnit->Lines().join('\n').toStdString();
    }
    void EndEnquiry()
    {
        cSyscallMessagesPollLocker lock;
        delete mDiscovery;
        mDiscovery = nullptr;
    }
    // Connects and runs the whole enquiry (bounded in rounds and in time).
    bool Enquire()
    {
        EndEnquiry();
        {
            cSyscallMessagesPollLocker lock;
            mDiscovery = new cDiscoveryObject("127.0.0.1", 4);
        }
        return TickUntil([this] { return mDiscovery->EnquiryCompleted(); }, 4000, 15000);
    }
    // Delivers for a while so that commands reach the other program.
    void Flush(int ms = 300)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            Pump();
            QThread::usleep(500);
        }
    }

    std::unique_ptr<cHelperProcess> mUnit;
    cDiscoveryObject* mDiscovery = nullptr;
};

} // namespace

TEST_F(BoxIdentificationTwoProgramsTest, EveryFieldDecodedAndChangesSurviveARestart)
{
    StartUnit({"--unit-type", "3", "--box-type", "ZRX-16-Unit"});
    ASSERT_TRUE(Enquire());
    ASSERT_TRUE(mDiscovery->IsBoxFound()) << mDiscovery->EnquiryFailureText().toStdString();
    EXPECT_STREQ(mDiscovery->GetUnitTypeText(), "ZRX-16-Unit V1.31 - Rev. 76070");
    EXPECT_EQ(mDiscovery->GetUnitType(), nZRXUnitType::ZRX_16_DUNMOLE);
    EXPECT_EQ(mDiscovery->GetFirmwareMajor(), 1);
    EXPECT_EQ(mDiscovery->GetFirmwareMinor(), 3);
    EXPECT_EQ(mDiscovery->GetFirmwarePatch(), 1);
    EXPECT_STREQ(mDiscovery->GetUnitName(), "ZRX-16");   // first start: the model's default
    EXPECT_FALSE(mDiscovery->GetDHCP());
    EXPECT_STREQ(mDiscovery->GetIPAddress(), "192.168.1.90");
    EXPECT_STREQ(mDiscovery->GetSubnetMask(), "255.255.255.0");
    EXPECT_STREQ(mDiscovery->GetGateway(), "192.168.1.254");
    EXPECT_STREQ(mDiscovery->GetDNS1(), "");
    EXPECT_STREQ(mDiscovery->GetDNS2(), "");
    EXPECT_STREQ(mDiscovery->GetLPCVersion(), "Unknown");
    for (int s = 1; s <= 6; ++s)
        EXPECT_FALSE(mDiscovery->GetDIPSwitch(s)) << s;
    EXPECT_EQ(mDiscovery->GetExpansionModuleType(), 63);
    EXPECT_STREQ(mDiscovery->GetActualIPAddress(), "Unknown");   // only loopback in the namespace
    EXPECT_STREQ(mDiscovery->GetMACAddress(), "Unknown");
    EXPECT_EQ(mDiscovery->GetBootStatus(), 0);

    mDiscovery->SetUnitName("Studio B");
    mDiscovery->SetNetworkSettings(false, "10.4.4.20", "255.255.255.0", "10.4.4.1", "10.4.4.2", "");
    // An address with a command in it is refused by the unit.
    mDiscovery->SetNetworkSettings(false, "1.1.1.1;reboot", "255.0.0.0", "1.1.1.254", "", "");
    Flush();
    mUnit->Command("state");
    EXPECT_FALSE(mUnit->WaitForLine("^STATE Studio B\\|0\\|10\\.4\\.4\\.20\\|255\\.255\\.255\\.0\\|10\\.4\\.4\\.1$").isEmpty())
        << mUnit->Lines().join('\n').toStdString();
    EndEnquiry();
    mUnit.reset();
    Flush(100);

    // A restart of the unit on the same files.
    StartUnit({"--unit-type", "3", "--box-type", "ZRX-16-Unit"});
    ASSERT_TRUE(Enquire());
    ASSERT_TRUE(mDiscovery->IsBoxFound());
    EXPECT_STREQ(mDiscovery->GetUnitName(), "Studio B");
    EXPECT_STREQ(mDiscovery->GetIPAddress(), "10.4.4.20");
    EXPECT_STREQ(mDiscovery->GetGateway(), "10.4.4.1");
    EXPECT_STREQ(mDiscovery->GetDNS1(), "10.4.4.2");
    QFile dns(cFileLocations::DNSSettingsFilePath());
    ASSERT_TRUE(dns.open(QIODevice::ReadOnly));
    EXPECT_EQ(dns.readAll(), QByteArray("nameserver 10.4.4.2\n"));
}

}  // namespace test_box_identification_two_programs
