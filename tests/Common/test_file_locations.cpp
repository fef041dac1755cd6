// Folder and file names per unit type, below the temporary home of the case.
#include "Common/FileLocations.h"
#include "LogCapture.h"
#include "TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

namespace test_file_locations {

namespace {

// Checks the exact path strings that cFileLocations returns, as text rather than as files on disk.
// The configured unit type is state shared by the whole process, so the fixture reads it before
// each case and puts it back afterwards. SetUp also builds the expected prefixes from the
// temporary home and the executable's folder. The cases then configure a type, ask for paths and
// compare them with those prefixes plus literal endings. The last case looks at the disk, to show
// that asking has no side effects.
class FileLocationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = cTempHome::Path();
        // root and version end in a slash but resources does not, so expected values append names
        // directly to the first two and start with "/" after resources.
        root = home + "/.local/share/Tarnwell/Tarnwell/";
        version = root + "ZRX V1.31/";
        resources = QCoreApplication::applicationDirPath() + "/Resources";
        saved = cFileLocations::UnitType();
    }
    // Google Test runs this even when an assertion has failed, so a case that stops halfway does
    // not leave its type configured for the next one.
    void TearDown() override { cFileLocations::ConfigureForUnitType(saved); }

    QString home, root, version, resources;
    nZRXUnitType::eZRXUnitType saved = nZRXUnitType::ZRX_64_BRINDLET;
};

TEST_F(FileLocationsTest, StartsAsThe64ChannelUnit)
{
    // Holds only while nothing run earlier in the same process has left another type configured.
    EXPECT_EQ(nZRXUnitType::ZRX_64_BRINDLET, cFileLocations::UnitType());
}

TEST_F(FileLocationsTest, FoldersPerUnitType)
{
    struct sCase
    {
        // Kept as an int so that the table can also hold a bare 7, which is cast to the enum only
        // inside the loop.
        int type;
        char const* folder;        // data and persistent-data folder of the type
        char const* factory;       // factory configurations of the type
    };
    // The last two rows, the enumerator count and 7, expect the same folders as the 64-channel
    // unit: a value without folders of its own falls back to those.
    sCase const cases[] = {
        {nZRXUnitType::ZRX_REAL_HW, "Unit", "FactoryConfigs"},
        {nZRXUnitType::ZRX_64_BRINDLET, "Unit", "FactoryConfigs"},
        {nZRXUnitType::ZRX_32_TOVEMARK, "Unit32", "FactoryConfigs32"},
        {nZRXUnitType::ZRX_16_DUNMOLE, "Unit16", "FactoryConfigs16"},
        {nZRXUnitType::NUMBER_OF_ZRX_UNIT_TYPES, "Unit", "FactoryConfigs"},
        {7, "Unit", "FactoryConfigs"},
    };
    for (sCase const& c : cases) {
        // All rows share the same assertions, so the trace adds the type's number to a failure
        // message.
        SCOPED_TRACE(c.type);
        auto const type = static_cast<nZRXUnitType::eZRXUnitType>(c.type);
        cFileLocations::ConfigureForUnitType(type);
        // For ZRX_32_TOVEMARK, D ends in "ZRX V1.31/Data/Unit32/" and P in "ZRX
        // V1.31/PersistentData/Unit32/", while N stays at "Data/Unit/".
        QString const D = version + "Data/" + c.folder + "/";
        QString const P = version + "PersistentData/" + c.folder + "/";
        QString const N = version + "Data/Unit/";
        EXPECT_EQ(D, cFileLocations::DataDirectory());
        EXPECT_EQ(P, cFileLocations::PersistentDataDirectory());
        EXPECT_EQ(D + "Scenes//", cFileLocations::ScenesDirectory());
        EXPECT_EQ(D + "NonVolatile/NonVolatileRamFile", cFileLocations::NonVolatileFilePath());
        EXPECT_EQ(D + "CustomControllerConfig.xml", cFileLocations::CustomControllerConfigPath());
        EXPECT_EQ(P + "UnitName.dat", cFileLocations::UnitNameFilePath());
        EXPECT_EQ(P + "UnitFirmwareHistory.dat", cFileLocations::FirmwareHistoryFilePath());
        EXPECT_EQ(P + "UserProfiles/", cFileLocations::UserProfilesDirectory());
        EXPECT_EQ(P + "EventLogs/", cFileLocations::EventLogDirectory());
        // Unlike the event log folder, this one has no closing slash, so code that appends a file
        // name must add the separator.
        EXPECT_EQ(P + "AudioFiles", cFileLocations::AudioFileDirectory());
        EXPECT_EQ(P + "RecentUnits.txt", cFileLocations::RecentUnitsFilePath());
        // The network settings stay in the 64-channel data folder whatever the type.
        EXPECT_EQ(N, cFileLocations::NetworkSettingsDirectory());
        EXPECT_EQ(N + "networking.sh", cFileLocations::NetworkSettingsFilePath());
        EXPECT_EQ(N + "tempnetworking.sh", cFileLocations::TempNetworkSettingsFilePath());
        EXPECT_EQ(N + "DNSSettings", cFileLocations::DNSSettingsFilePath());
        EXPECT_EQ(N + "Network Security.cfg", cFileLocations::NetworkSecuritySettingsFilePath());
        EXPECT_EQ(N + "key.key", cFileLocations::TLSKeyFilePath());
        EXPECT_EQ(N + "key.pem", cFileLocations::TLSCertificateFilePath());
        // The template shows follow the type asked for, not the configured one.
        EXPECT_EQ(resources + "/" + c.factory + "/", cFileLocations::TemplateShowPath(type));
        // The check before this one passes the configured type, so it cannot tell argument from
        // configuration. Here the argument is fixed: in the Unit16 round the answer must still be
        // FactoryConfigs32.
        EXPECT_EQ(resources + "/FactoryConfigs32/",
                  cFileLocations::TemplateShowPath(nZRXUnitType::ZRX_32_TOVEMARK));
    }
}

TEST_F(FileLocationsTest, FoldersCommonToEveryType)
{
    // Counting up from 0 relies on the enumerators being consecutive; the count itself is left
    // out.
    for (int type = 0; type < nZRXUnitType::NUMBER_OF_ZRX_UNIT_TYPES; ++type) {
        SCOPED_TRACE(type);
        cFileLocations::ConfigureForUnitType(static_cast<nZRXUnitType::eZRXUnitType>(type));
        // Libraries have no version folder, so they survive an update of the program.
        EXPECT_EQ(root + "ZRX/Libraries/", cFileLocations::UserLibraryPath());
        EXPECT_EQ(home + "/ExportedEventLogs/", cFileLocations::EventExportDirectory());
        EXPECT_EQ(home + "/ExportedEventLogs.tar.gz", cFileLocations::EventLogsTarTempFilePath());
        // This and the next two are bare names without a folder.
        EXPECT_EQ("UnitEventLog.log", cFileLocations::UnitEventLogFileName());
        EXPECT_EQ("SystemManagerEventLog.log", cFileLocations::SystemManagerEventLogFileName());
        EXPECT_EQ("CustomControllerConfig.xml", cFileLocations::CustomControllerConfigFilename());
        // The updater's folder lies in the type's data folder, never the working folder.
        EXPECT_EQ(cFileLocations::DataDirectory() + "FirmwareUpdate/", cFileLocations::FirmwareUpdateBase());
        QString const F = resources + "/PackagedFirmware/";
        EXPECT_EQ(F + "RP6Firmware.bin", cFileLocations::RP6FirmwarePath());
        EXPECT_EQ(F + "RP8Firmware.bin", cFileLocations::RP8FirmwarePath());
        EXPECT_EQ(F + "RP1Firmware.bin", cFileLocations::RP1FirmwarePath());
        EXPECT_EQ(F + "RPG8Firmware.bin", cFileLocations::RPG8FirmwarePath());
        EXPECT_EQ(F + "RP6FirmwareVersion.txt", cFileLocations::RP6FirmwareVersionPath());
        EXPECT_EQ(F + "RP8FirmwareVersion.txt", cFileLocations::RP8FirmwareVersionPath());
        EXPECT_EQ(F + "RP1FirmwareVersion.txt", cFileLocations::RP1FirmwareVersionPath());
        EXPECT_EQ(F + "RPG8FirmwareVersion.txt", cFileLocations::RPG8FirmwareVersionPath());
        EXPECT_EQ(resources + "/FactoryLibraries/", cFileLocations::FactoryLibraryPath());
        EXPECT_EQ(resources + "/Help", cFileLocations::HelpFilePath());
        EXPECT_EQ(resources + "/GIFsAndImages", cFileLocations::GIFsAndImagesPath());
        EXPECT_EQ(resources + "/Assistant.app/Contents/MacOS/Assistant", cFileLocations::AssistantPath());
    }
}

// Nothing is created by asking for a path, and a resources folder that was never installed
// lists as empty without any error being logged.
TEST_F(FileLocationsTest, AskingCreatesNothingAndMissingFoldersAreEmpty)
{
    // Created before the first path call, so that errors logged by any of the calls below are
    // captured.
    cLogCapture log;
    cFileLocations::ConfigureForUnitType(nZRXUnitType::ZRX_16_DUNMOLE);
    (void)cFileLocations::ScenesDirectory();
    (void)cFileLocations::UserLibraryPath();
    // Both folders asked for above lie below root, so its absence covers them both. This needs a
    // home in which nothing has created root before.
    EXPECT_FALSE(QDir(root).exists());
    // A precondition, hence ASSERT: if the folder existed, the empty listings below would say
    // nothing about missing folders.
    ASSERT_FALSE(QDir(resources).exists());
    EXPECT_TRUE(QDir(cFileLocations::TemplateShowPath(nZRXUnitType::ZRX_64_BRINDLET))
                    .entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(cFileLocations::FactoryLibraryPath()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(log.Errors().isEmpty());
}

} // namespace

}  // namespace test_file_locations
