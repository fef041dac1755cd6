// Unit settings: the address and name rules of the settings forms, the unit-clock rule, the
// identity that is offered only while connected, the help window and the font singleton of
// the module tests.
#include "AppCoreFixture.h"
#include "LogCapture.h"

#include "QtGUIComponents/Widgets/FontManager.h"
#include "SystemManager/UtilityPages/HelpViewer.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/TestingModulesFontManager.h"
#include "TWNet/Core/Syscall.h"
#include "UnitFirmware/Core/VBBox.h"
#include "UnitFirmware/Core/VBIdentification.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_unit_settings {

namespace
{

TEST(UnitSettingsRules, AddressesMatchTheWholeExpression)
{
    struct sCase {
        char const* text;
        bool valid;
    } const cases[] = {
        {"192.168.001.254", true}, {"0.0.0.0", true},          {"255.255.255.254", true}, {"10.1.99.199", true},
        {"192.168.1.255", false},  {"256.1.1.1", false},       {"1.300.1.1", false},      {"1.2.3", false},
        {"1.2.3.4.5", false},      {"", false},                {" 1.2.3.4", false},       {"1.2.3.4 ", false},
        {"1.2.3.0004", false},     {"a.b.c.d", false},         {"1.2.3.-1", false},       {"1..2.3", false},
    };
    cSystemManager systemManager;
    for (auto const& c : cases)
        EXPECT_EQ(systemManager.isIPAddressValid(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(UnitSettingsRules, NamesHaveOneToSixteenCharactersWithoutSlashes)
{
    struct sCase {
        QString name;
        bool valid;
    } const cases[] = {
        {QString(16, 'x'), true}, {"Hall A", true},           {"x", true},        {QString(17, 'x'), false},
        {"", false},              {"Hall/A", false},          {"Hall\\A", false}, {"/", false},
    };
    cSystemManager systemManager;
    for (auto const& c : cases) {
        EXPECT_EQ(systemManager.isUnitNameValid(c.name), c.valid) << c.name.toStdString();
        EXPECT_EQ(systemManager.isIPControllerNameValid(c.name), c.valid) << c.name.toStdString();
    }
}

TEST(UnitSettingsRules, TheUnitClockIsSyncedWhenItIsMoreThan120SecondsOut)
{
    QDateTime const local(QDate(2026, 3, 1), QTime(0, 1, 0));
    struct sCase {
        int unitMinusLocal;
        bool needed;
    } const cases[] = {{-121, true}, {-120, false}, {0, false}, {120, false}, {121, true}, {-86400, true}};
    for (auto const& c : cases) {
        qint64 difference = 0;
        EXPECT_EQ(cSystemManager::UnitTimeSyncNeeded(local.addSecs(c.unitMinusLocal), local, &difference), c.needed)
            << c.unitMinusLocal;
        EXPECT_EQ(difference, c.unitMinusLocal);
    }
}

TEST(UnitSettingsRules, NothingIsOfferedOrSentWhileNotConnected)
{
    cSystemManager systemManager;
    QSignalSpy sync(&systemManager, &cSystemManager::unitTimeSyncNeededSignal);
    EXPECT_FALSE(systemManager.connectedToUnit());
    EXPECT_FALSE(systemManager.connectedUnitDHCPEnabled());
    EXPECT_EQ(systemManager.connectedUnitIPAddress(), QString());
    EXPECT_EQ(systemManager.connectedUnitFirmwareVersion(), QString());
    EXPECT_EQ(systemManager.connectedUnitMACAddress(), QString());
    EXPECT_FALSE(systemManager.connectedUnitHasPlayback());
    EXPECT_FALSE(systemManager.psu1Good());
    EXPECT_FALSE(systemManager.psu2Good());
    // No unit, no discovery object, no date/time backend: each of these does nothing.
    systemManager.changeUnitName("Hall A");
    systemManager.changeNetworkConfig(true, "1.2.3.4", "255.0.0.0", "1.2.3.1", "", "");
    systemManager.requestUnitRestart();
    systemManager.syncUnitToLocalTime();
    systemManager.CheckUnitTimeAutoSync();   // no unit clock: the local time, no difference
    EXPECT_EQ(sync.count(), 0);
}

// ---- with an offline ZRX-64 connected: what the settings forms send reaches the unit's own
// identification object

class UnitSettingsOnlineTest : public cAppCoreFixture
{
protected:
    bool WithDiscovery() const override { return false; }
    void RunOffline(nZRXUnitType::eZRXUnitType type = nZRXUnitType::ZRX_64_BRINDLET)
    {
        SM().RunOffline(type);
        ASSERT_TRUE(SM().OfflineUnitExists()) << "the offline unit was refused";
        // Ends when the connection completes or fails.
        WaitFor([this] { return SM().ConnectionState() != cSystemManager::CONNECTING; }, 120000);
        ASSERT_TRUE(SM().connectedToUnit()) << "the offline unit did not connect";
        ASSERT_NE(SM().OfflineUnit(), nullptr);
        mBox = SM().OfflineUnit()->GetIdentification();
        ASSERT_NE(mBox, nullptr);
    }
    // A value of the unit's identification object (read under the message-poll lock).
    template <typename F>
    auto Unit(F read)
    {
        cSyscallMessagesPollLocker lock;
        return read(*mBox);
    }
    QString UnitName() { return Unit([](cVBIdentification& b) { return QString::fromLatin1(b.GetUnitName()); }); }
    bool UnitNameBecomes(QString const& name)
    {
        return WaitFor([&] { return UnitName() == name; }, 10000);
    }
    cVBIdentification* mBox = nullptr;
};

TEST_F(UnitSettingsOnlineTest, NameAndNetworkChangesReachTheUnitAndUnchangedValuesSendNothing)
{
    ASSERT_NO_FATAL_FAILURE(RunOffline());
    // The identity while connected comes from the unit's answers.
    EXPECT_TRUE(SM().connectedUnitFirmwareVersion().startsWith("ZRX-64-Unit")) << SM().connectedUnitFirmwareVersion().toStdString();
    EXPECT_EQ(SM().connectedUnitIPAddress(), Unit([](cVBIdentification& b) { return QString::fromLatin1(b.GetStaticIPAddress()); }));
    EXPECT_EQ(SM().connectedUnitDHCPEnabled(), Unit([](cVBIdentification& b) { return b.GetDHCP(); }));
    EXPECT_TRUE(SM().connectedUnitHasPlayback());

    // A new name: its first 16 characters.
    SM().changeUnitName("Rehearsal Room 2 and more");
    ASSERT_TRUE(UnitNameBecomes("Rehearsal Room 2"));
    // The connected name sends nothing, nor do names the unit paths cannot carry: the unit
    // keeps what it was given meanwhile. The network change that follows is the marker that
    // everything before it has arrived.
    Unit([](cVBIdentification& b) { b.SetUnitName("Direct"); return 0; });
    SM().changeUnitName(SM().connectedUnitName());
    SM().changeUnitName("Hall/B");
    SM().changeUnitName("");
    SM().changeUnitName(QString(QChar(0x263A)) + "Smile");   // ends at once: empty
    bool const dhcp = SM().connectedUnitDHCPEnabled();
    SM().changeNetworkConfig(!dhcp, SM().connectedUnitIPAddress(), SM().connectedUnitSubnet(),
                             SM().connectedUnitGateway(), SM().connectedUnitDNS1(), SM().connectedUnitDNS2());
    ASSERT_TRUE(WaitFor([&] { return Unit([](cVBIdentification& b) { return b.GetDHCP(); }) == !dhcp; }, 10000))
        << "changing only the DHCP flag sends the settings";
    EXPECT_EQ(UnitName(), "Direct");

    // Static settings, the over-long one cut to 15 characters.
    SM().changeNetworkConfig(false, "10.1.2.3", "255.255.0.0", "10.1.0.1", "10.1.0.2", "10.1.0.3-and-too-long");
    ASSERT_TRUE(WaitFor([&] { return Unit([](cVBIdentification& b) { return QString::fromLatin1(b.GetStaticIPAddress()); }) == "10.1.2.3"; }, 10000));
    EXPECT_FALSE(Unit([](cVBIdentification& b) { return b.GetDHCP(); }));
    EXPECT_EQ(Unit([](cVBIdentification& b) { return QString::fromLatin1(b.GetSubnetMask()); }), "255.255.0.0");
    EXPECT_EQ(Unit([](cVBIdentification& b) { return QString::fromLatin1(b.GetDefaultGateway()); }), "10.1.0.1");
    EXPECT_EQ(Unit([](cVBIdentification& b) { return QString::fromLatin1(b.GetDNSServer2()); }), "10.1.0.3-and-to");
    EXPECT_EQ(SM().connectedUnitDNS2(), "10.1.0.3-and-to");

    // The same values again (the long one as given) send nothing: the unit keeps the defaults
    // it is put back to meanwhile; a name change is the marker.
    Unit([](cVBIdentification& b) { b.InitialiseToDefaultNetworkSettings(); return 0; });
    SM().changeNetworkConfig(false, "10.1.2.3", "255.255.0.0", "10.1.0.1", "10.1.0.2", "10.1.0.3-and-too-long");
    SM().changeUnitName("Marker");
    ASSERT_TRUE(UnitNameBecomes("Marker"));
    EXPECT_EQ(Unit([](cVBIdentification& b) { return QString::fromLatin1(b.GetStaticIPAddress()); }),
              QString::fromLatin1(cVBIdentification::DEFAULT_IP_ADDRESS));
}

TEST_F(UnitSettingsOnlineTest, AUnitClockMoreThan120SecondsOutAsksForASync)
{
    ASSERT_NO_FATAL_FAILURE(RunOffline());
    cDateTimeUIManager* const dateTime = SM().dateTimeManager();
    ASSERT_NE(dateTime, nullptr) << "the unit's date/time backend";
    QSignalSpy sync(&SM(), &cSystemManager::unitTimeSyncNeededSignal);
    // The unit's first answer has been checked (in step: no sync asked).
    ASSERT_TRUE(WaitFor([&] { return dateTime->UnitDateTime().isValid(); }, 10000));
    EXPECT_EQ(sync.count(), 0);
    QDateTime const now = QDateTime::currentDateTime();
    QDateTime const behind = now.addSecs(-300);
    ASSERT_TRUE(dateTime->setUnitDateTime(behind.date().year(), behind.date().month(), behind.date().day(),
                                          behind.time().hour(), behind.time().minute(), behind.time().second()));
    ASSERT_TRUE(WaitFor([&] { return !SM().isBusy(); }, 10000));   // the unit answered
    SM().CheckUnitTimeAutoSync();
    EXPECT_EQ(sync.count(), 1);
    SM().syncUnitToLocalTime();
    ASSERT_TRUE(WaitFor([&] { return !SM().isBusy(); }, 10000));
    SM().CheckUnitTimeAutoSync();
    EXPECT_EQ(sync.count(), 1);   // in step again
}

TEST_F(UnitSettingsOnlineTest, PowerSupplyFlagsFollowTheUnitWhileConnected)
{
    // The 32-channel unit reports its first supply present and the second absent.
    QSignalSpy psu1(&SM(), &cSystemManager::psu1GoodChanged);
    EXPECT_FALSE(SM().psu1Good());
    ASSERT_NO_FATAL_FAILURE(RunOffline(nZRXUnitType::ZRX_32_TOVEMARK));
    ASSERT_TRUE(WaitFor([this] { return SM().psu1Good(); }, 10000));
    EXPECT_FALSE(SM().psu2Good());
    EXPECT_GE(psu1.count(), 1);
    SM().disconnectFromUnit();
    ASSERT_TRUE(WaitFor([this] { return SM().ConnectionState() == cSystemManager::NOT_CONNECTED; }, 10000));
    EXPECT_FALSE(SM().psu1Good());
    EXPECT_EQ(SM().connectedUnitFirmwareVersion(), QString());
}

// ---- help

class HelpViewerTest : public ::testing::Test
{
protected:
    QTemporaryDir mDir;
    cLogCapture mLog;
};

TEST_F(HelpViewerTest, WithoutAHelpCollectionNothingIsShown)
{
    cHelpViewer viewer(mDir.filePath("Help"));
    EXPECT_FALSE(viewer.IsHelpInstalled());
    EXPECT_FALSE(viewer.showHelpContext("System.htm#System.Status"));
    EXPECT_FALSE(viewer.showHelp());
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(mLog.ErrorCount("Help is not installed"), 2) << mLog.Errors().join('\n').toStdString();

    // The program's own help folder (beside this test program) holds no collection either: the
    // user is told in the main dialog, once for each request.
    cSystemManager systemManager;
    QStringList told;
    QObject::connect(&systemManager, &cSystemManager::showMainDialogSignal,
                     [&](QString const& text, bool) { told << text; });
    systemManager.showHelp();
    systemManager.showHelpContext("System.htm");
    QCoreApplication::processEvents();
    QString const text = QString::fromLatin1(cSystemManager::HELP_NOT_AVAILABLE_TEXT);
    EXPECT_EQ(told, (QStringList{text, text}));
    EXPECT_EQ(mLog.ErrorCount("Help is not installed"), 4);
    systemManager.closingMainWindow();
}

// ---- font singleton of the module tests

TEST(TestingModulesFontManagerDeathTest, UseBeforeInitStopsTheProgram)
{
    EXPECT_DEATH(cTestingModulesFontManager::Instance(),
                 "TestingModulesFontManager.cpp: Cannot use fonts before Init in main e.g. globals");
}

TEST(TestingModulesFontManager, InitKeepsTheSharedFontManagerUntilCleanup)
{
    cTestingModulesFontManager::Init();
    cTestingModulesFontManager::Init();   // once
    cTestingModulesFontManager* const instance = cTestingModulesFontManager::Instance();
    EXPECT_EQ(&instance->FontManager(), cFontManager::Instance());
    cTestingModulesFontManager::Cleanup();
    EXPECT_FALSE(cFontManager::IsInitialised());
}

} // namespace

}  // namespace test_unit_settings
