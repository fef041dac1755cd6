#include "FileLocations.h"

#include "BundleLocation.h"

#include <QDir>
#include <QMutexLocker>
#include <QStandardPaths>

QMutex cFileLocations::mCustomControllerConfigFileMutex;
std::atomic<nZRXUnitType::eZRXUnitType> cFileLocations::mUnitType{nZRXUnitType::ZRX_64_BRINDLET};

namespace {

QString const APPLICATION_VERSION = QStringLiteral("V1.31");
QString const EVENT_LOG_SUFFIX = QStringLiteral("EventLog.log");

enum eVariant { VARIANT_64 = 0, VARIANT_32 = 1, VARIANT_16 = 2, NUMBER_OF_VARIANTS = 3 };

struct sPaths
{
    QString home;                         // H S
    QString data[NUMBER_OF_VARIANTS];     // R V S "Data" S "Unit…" S
    QString persistent[NUMBER_OF_VARIANTS];
    QString userLibrary;
    QString packagedFirmware;
    QString factoryConfigs[NUMBER_OF_VARIANTS];
    QString factoryLibraries;
    QString help;
    QString assistant;
    QString images;
};

// The strings are built on first use rather than during static initialisation, so that
// callers in other translation units may use them from their own static initialisers, and
// so that the home folder is the one in force when the program starts using it. Built once
// and kept until the program says its home has moved (ReadHomeAgain); each use takes a copy
// under the mutex, so a rebuild never changes a string another thread is reading.
sPaths Build()
{
    sPaths p;
    QString const S = QDir::separator();
    QString const H = QDir::homePath();
    // The per-user data folder stands where the desktop keeps application data; below
    // it the two nested maker folders, as on every platform the program runs on. The
    // generic location is used (not the per-application one) so that the layout does
    // not depend on the application and organisation names set at start-up.
    QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        dataHome = H + S + ".local" + S + "share";
    QString const R = dataHome + S + "Tarnwell" + S + "Tarnwell" + S;
    QString const V = QStringLiteral("ZRX ") + APPLICATION_VERSION;
    QString const folders[NUMBER_OF_VARIANTS] = {"Unit", "Unit32", "Unit16"};
    p.home = H + S;
    for (int i = 0; i < NUMBER_OF_VARIANTS; ++i) {
        p.data[i] = R + V + S + "Data" + S + folders[i] + S;
        p.persistent[i] = R + V + S + "PersistentData" + S + folders[i] + S;
    }
    p.userLibrary = R + "ZRX" + S + "Libraries" + S;

    QString const B = nBundleLocation::ResourcesPath();
    p.packagedFirmware = B + "/PackagedFirmware/";
    p.factoryConfigs[VARIANT_64] = B + "/FactoryConfigs/";
    p.factoryConfigs[VARIANT_32] = B + "/FactoryConfigs32/";
    p.factoryConfigs[VARIANT_16] = B + "/FactoryConfigs16/";
    p.factoryLibraries = B + "/FactoryLibraries/";
    p.help = B + "/Help";
    p.assistant = B + "/Assistant.app/Contents/MacOS/Assistant";
    p.images = B + "/GIFsAndImages";
    return p;
}

struct sPathStore
{
    QMutex mutex;
    bool built = false;
    sPaths paths;
};

sPathStore& Store()
{
    static sPathStore store;
    return store;
}

sPaths Paths()
{
    sPathStore& store = Store();
    QMutexLocker lock(&store.mutex);
    if (!store.built) {
        store.paths = Build();
        store.built = true;
    }
    return store.paths;
}

eVariant VariantOf(nZRXUnitType::eZRXUnitType unitType)
{
    switch (unitType) {
    case nZRXUnitType::ZRX_16_DUNMOLE: return VARIANT_16;
    case nZRXUnitType::ZRX_32_TOVEMARK: return VARIANT_32;
    default: return VARIANT_64;
    }
}

eVariant Current() { return VariantOf(cFileLocations::UnitType()); }

QString D() { return Paths().data[Current()]; }
QString P() { return Paths().persistent[Current()]; }
QString N() { return Paths().data[VARIANT_64]; }
QString F() { return Paths().packagedFirmware; }
QString S() { return QDir::separator(); }

} // namespace

QString cFileLocations::DataDirectory() { return D(); }
QString cFileLocations::PersistentDataDirectory() { return P(); }
QString cFileLocations::UnitNameFilePath() { return P() + "UnitName.dat"; }
QString cFileLocations::NetworkSettingsDirectory() { return N(); }
QString cFileLocations::NetworkSettingsFilePath() { return N() + "networking.sh"; }
QString cFileLocations::TempNetworkSettingsFilePath() { return N() + "tempnetworking.sh"; }
QString cFileLocations::DNSSettingsFilePath() { return N() + "DNSSettings"; }
QString cFileLocations::NetworkSecuritySettingsFilePath() { return N() + "Network Security.cfg"; }
QString cFileLocations::TLSKeyFilePath() { return N() + "key.key"; }
QString cFileLocations::TLSCertificateFilePath() { return N() + "key.pem"; }
QString cFileLocations::ScenesDirectory() { return D() + "Scenes" + S() + S(); }
QString cFileLocations::NonVolatileFilePath() { return D() + "NonVolatile" + S() + "NonVolatileRamFile"; }
QString cFileLocations::FirmwareHistoryFilePath() { return P() + "UnitFirmwareHistory.dat"; }
QString cFileLocations::UserProfilesDirectory() { return P() + "UserProfiles" + S(); }
QString cFileLocations::EventLogDirectory() { return P() + "EventLogs" + S(); }
QString cFileLocations::UnitEventLogFileName() { return QStringLiteral("Unit") + EVENT_LOG_SUFFIX; }
QString cFileLocations::SystemManagerEventLogFileName() { return QStringLiteral("SystemManager") + EVENT_LOG_SUFFIX; }
QString cFileLocations::EventExportDirectory() { return Paths().home + "ExportedEventLogs" + S(); }
QString cFileLocations::EventLogsTarTempFilePath() { return Paths().home + "ExportedEventLogs.tar.gz"; }
QString cFileLocations::RP6FirmwarePath() { return F() + "RP6Firmware.bin"; }
QString cFileLocations::RP8FirmwarePath() { return F() + "RP8Firmware.bin"; }
QString cFileLocations::RP1FirmwarePath() { return F() + "RP1Firmware.bin"; }
QString cFileLocations::RPG8FirmwarePath() { return F() + "RPG8Firmware.bin"; }
QString cFileLocations::RP6FirmwareVersionPath() { return F() + "RP6FirmwareVersion.txt"; }
QString cFileLocations::RP8FirmwareVersionPath() { return F() + "RP8FirmwareVersion.txt"; }
QString cFileLocations::RP1FirmwareVersionPath() { return F() + "RP1FirmwareVersion.txt"; }
QString cFileLocations::RPG8FirmwareVersionPath() { return F() + "RPG8FirmwareVersion.txt"; }
QString cFileLocations::CustomControllerConfigPath() { return D() + CustomControllerConfigFilename(); }
QString cFileLocations::CustomControllerConfigFilename() { return QStringLiteral("CustomControllerConfig.xml"); }
QString cFileLocations::AudioFileDirectory() { return P() + "AudioFiles"; }
// A folder of the unit's own: the updater's names are never taken relative to the working folder.
QString cFileLocations::FirmwareUpdateBase() { return D() + "FirmwareUpdate" + S(); }
QString cFileLocations::GIFsAndImagesPath() { return Paths().images; }
QString cFileLocations::RecentUnitsFilePath() { return P() + "RecentUnits.txt"; }

void cFileLocations::ConfigureForUnitType(nZRXUnitType::eZRXUnitType unitType) { mUnitType.store(unitType); }

void cFileLocations::ReadHomeAgain()
{
    sPathStore& store = Store();
    QMutexLocker lock(&store.mutex);
    store.built = false;
}

QString cFileLocations::TemplateShowPath(nZRXUnitType::eZRXUnitType unitType)
{
    return Paths().factoryConfigs[VariantOf(unitType)];
}

QString cFileLocations::UserLibraryPath() { return Paths().userLibrary; }
QString cFileLocations::FactoryLibraryPath() { return Paths().factoryLibraries; }
QString cFileLocations::HelpFilePath() { return Paths().help; }
QString cFileLocations::AssistantPath() { return Paths().assistant; }
