#pragma once
// Every folder and file name that the application and the unit software inside it use, and
// the unit-type enumeration that selects the per-type folders.
//
// The user's data lies below the per-user data folder (on Linux the XDG data home,
// normally ~/.local/share) in "Tarnwell/Tarnwell/", then per application version
// ("ZRX V1.31") and unit type. Factory data, packaged firmware, help and images lie in the
// resources folder beside the executable (BundleLocation.h). Nothing here creates a folder
// or a file: each user creates what it writes.
#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>

namespace nZRXUnitType {
Q_NAMESPACE
enum eZRXUnitType : int {
    ZRX_REAL_HW = 0,
    ZRX_64_BRINDLET = 1,
    ZRX_32_TOVEMARK = 2,
    ZRX_16_DUNMOLE = 3,
    NUMBER_OF_ZRX_UNIT_TYPES = 4,
};
Q_ENUM_NS(eZRXUnitType)
} // namespace nZRXUnitType

class cFileLocations
{
public:
    // Per-type folders: D is the data folder, P the persistent-data folder of the configured
    // type (16-channel for type 3, 32-channel for type 2, the "Unit" folders otherwise).
    static QString DataDirectory();
    static QString PersistentDataDirectory();
    static QString UnitNameFilePath();
    static QString NetworkSettingsDirectory();
    static QString NetworkSettingsFilePath();
    static QString TempNetworkSettingsFilePath();
    static QString DNSSettingsFilePath();
    static QString NetworkSecuritySettingsFilePath();
    static QString TLSKeyFilePath();
    static QString TLSCertificateFilePath();
    static QString ScenesDirectory();
    static QString NonVolatileFilePath();
    static QString FirmwareHistoryFilePath();
    static QString UserProfilesDirectory();
    static QString EventLogDirectory();
    static QString UnitEventLogFileName();
    static QString SystemManagerEventLogFileName();
    static QString EventExportDirectory();
    static QString EventLogsTarTempFilePath();
    static QString RP6FirmwarePath();
    static QString RP8FirmwarePath();
    static QString RP1FirmwarePath();
    static QString RPG8FirmwarePath();
    static QString RP6FirmwareVersionPath();
    static QString RP8FirmwareVersionPath();
    static QString RP1FirmwareVersionPath();
    static QString RPG8FirmwareVersionPath();
    static QString CustomControllerConfigPath();
    static QString CustomControllerConfigFilename();
    static QString AudioFileDirectory();
    static QString FirmwareUpdateBase();
    static QString GIFsAndImagesPath();
    static QString RecentUnitsFilePath();
    static void ConfigureForUnitType(nZRXUnitType::eZRXUnitType unitType);
    // The folders are fixed from the home in force on first use; after this call they are
    // taken afresh from the home then in force (for a program whose home moves, such as a
    // test program giving each case a home of its own).
    static void ReadHomeAgain();
    static QString TemplateShowPath(nZRXUnitType::eZRXUnitType unitType);
    static QString UserLibraryPath();
    static QString FactoryLibraryPath();
    static QString HelpFilePath();
    static QString AssistantPath();

    static nZRXUnitType::eZRXUnitType UnitType() { return mUnitType.load(); }

    // Held by every reader and writer of the custom-controller configuration file.
    static QMutex mCustomControllerConfigFileMutex;

private:
    static std::atomic<nZRXUnitType::eZRXUnitType> mUnitType;
};
