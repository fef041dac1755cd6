// Unit settings: the address and name rules of the settings forms, the unit-clock rule, the
// identity that is offered only while connected, the help window and the font singleton of
// the module tests.
#include "LogCapture.h"

#include "QtGUIComponents/Widgets/FontManager.h"
#include "SystemManager/StandIns/HelpViewer.h"
#include "SystemManager/SystemManager.h"
#include "SystemManager/TestingModulesFontManager.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

// ---- help

class HelpViewerTest : public ::testing::Test
{
protected:
    void Write(QString const& path, QByteArray const& content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QTemporaryDir mDir;
    cLogCapture mLog;
};

TEST_F(HelpViewerTest, WithoutAHelpCollectionNothingIsShown)
{
    cHelpViewer viewer(mDir.filePath("Help"));
    EXPECT_FALSE(viewer.IsHelpInstalled());
    viewer.showHelpContext("System.htm#System.Status");
    viewer.showHelp();
    EXPECT_FALSE(viewer.IsShown());
    EXPECT_TRUE(viewer.CurrentPageFile().isEmpty());
    EXPECT_TRUE(mLog.Others().filter("Help is not installed").size() == 2) << mLog.Others().join('\n').toStdString();

    // The program's own help folder (beside the test program) holds no collection either, and
    // the system manager's help calls do nothing more.
    cSystemManager systemManager;
    systemManager.showHelp();
    systemManager.showHelpContext("System.htm");
    systemManager.closingMainWindow();
}

TEST_F(HelpViewerTest, PagesOfTheCollectionAreShownAndNothingOutsideIt)
{
    QString const folder = mDir.filePath("Help");
    Write(folder + "/index.htm", "<html><body><p>Start page</p></body></html>");
    Write(folder + "/System.htm", "<html><body><h1>System</h1><p>Status <img src=\"http://127.0.0.1:9/x.png\">"
                                  "of the unit</p></body></html>");
    Write(mDir.filePath("Outside.htm"), "<p>outside</p>");
    cHelpViewer viewer(folder);
    ASSERT_TRUE(viewer.IsHelpInstalled());

    viewer.showHelpContext("System.htm#System.Status");
    EXPECT_TRUE(viewer.IsShown());
    EXPECT_EQ(QFileInfo(viewer.CurrentPageFile()).fileName(), "System.htm");
    EXPECT_EQ(viewer.CurrentAnchor(), "System.Status");
    EXPECT_TRUE(viewer.pageText().contains("Status of the unit")) << viewer.pageText().toStdString();

    struct sCase {
        QString page;
    } const refused[] = {{"../Outside.htm"}, {mDir.filePath("Outside.htm")}, {"Missing.htm"},
                         {"file:Outside.htm"}, {"#only-an-anchor"}};
    for (auto const& c : refused) {
        EXPECT_TRUE(viewer.ResolvePage(c.page).isEmpty()) << c.page.toStdString();
        viewer.showHelpContext(c.page);   // keeps the page shown
        EXPECT_EQ(QFileInfo(viewer.CurrentPageFile()).fileName(), "System.htm") << c.page.toStdString();
    }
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
