#pragma once
// The application's program-wide constants: show-file versions, fixed texts (version, unit
// models, offline single-instance lock keys), small tables and the few program-wide objects
// that are built before main and live until exit.
//
// Items that already have their one definition elsewhere are only named here, so that there
// is exactly one definition of each in the program:
//   event-log suppression marker text   cEventLogServer::SUPPRESSION_MARKER_TEXT (Common/EventLogServer.h)
//   discovery sentinel and V2 flag      cMultiUnitFinder::UNIT_FINDER_V2_DISCOVERY_SENTINEL, cUnitFinder::UNIT_FINDER_V2FLAG
//   version folder and paths            cFileLocations (Common/FileLocations.h)
//   default password code               cUserProfile::DefaultPasswordCode() (Common/UserProfile.h)
//   the thirty standard value formats   gTWCCFormat... (QtGUIComponents/TWCCFormat.h)
//   trace, tick-switch, connection-table, profiler and custom-controller-file locks: with
//   their owners (TWNet/Core/Trace.h, TWNet/Core/Syscall.cpp, TWNet/QT/NetworkConnection.h,
//   Common/Misc/HeavyProfile.h, Common/FileLocations.h); the instance number of the log
//   files is held by the event logger (Common/EventLogger.cpp).
#include "Common/FileLocations.h"
#include "TWNet/Core/TWNetTypes.h"

#include <QList>
#include <QPair>
#include <QPen>
#include <QString>
#include <QStringList>
#include <QVector>
#include <vector>

class cFaderLookup;
class cTWCCFormat;

// Class constants of the system manager; cSystemManager derives from this class, so they
// read as cSystemManager::SHOW_VERSION_WRITTEN_TO_CONFIG and so on.
class cSystemManagerConstants
{
public:
    // Show-file versions.
    static constexpr UBYTE BETA_VERSION_BASE = 200;
    static constexpr UBYTE SHOW_VERSION_1_0_RELEASE = 1;
    static constexpr UBYTE SHOW_VERSION_1_1_RELEASE = 152;
    static constexpr UBYTE SHOW_VERSION_1_2_RELEASE = 3;
    static constexpr UBYTE SHOW_VERSION_1_3_RELEASE = 4;
    static constexpr UBYTE SHOW_VERSION_1_2_BETA = BETA_VERSION_BASE + 3;
    static constexpr UBYTE SHOW_VERSION_1_3_BETA = BETA_VERSION_BASE + 4;
    // The version every saved show file carries.
    static constexpr UBYTE SHOW_VERSION_WRITTEN_TO_CONFIG = 4;
    // The versions a show file may carry to be restored: 1, 2, 3, 4 (2, not 152).
    static std::vector<UBYTE> const VALID_SHOW_VERSIONS;
    // True when v is one of VALID_SHOW_VERSIONS (any int: values outside a byte are false).
    static bool IsValidShowVersion(int v);

    // Settings key of the ANGLE switch.
    static QString const mSettingsKeyANGLERendering;   // "ANGLE Rendering"
};

namespace nApplicationConstants {

// The application's name and version texts.
extern char const* const APPLICATION_NAME_TEXT;        // "ZRX"
extern char const* const APPLICATION_SHORT_VERSION;    // "V1.31"
extern char const* const APPLICATION_REVISION_TEXT;    // " - Rev. 76070"
extern char const* const APPLICATION_VERSION_TEXT;     // "V1.31 - Rev. 76070"
// The firmware version this application is made for (major, minor, patch: 1.3.1).
constexpr int SUPPORTED_MAJOR_VERSION = 1;
constexpr int SUPPORTED_MINOR_VERSION = 3;
constexpr int SUPPORTED_PATCH_VERSION = 1;

// The texts of each offline unit type: the model, the single-instance lock key, the name
// the in-process top object is initialised with, and the unit's type text.
struct sUnitTypeTexts {
    nZRXUnitType::eZRXUnitType unitType;
    char const* model;          // "ZRX-64"
    char const* offlineLockKey; // "ZRX64OfflineRunning"
    char const* offlineName;    // "Offline ZRX-64"
    char const* typeText;       // "ZRX-64-Unit"
};
// Types 1, 2 and 3 in this order.
extern sUnitTypeTexts const UNIT_TYPE_TEXTS[3];
// The texts of unit type 1, 2 or 3; null for any other type.
sUnitTypeTexts const* TextsForUnitType(int unitType);

// User-profile files of the unit profile manager: "User %1" and the extension "prof".
extern char const* const USER_PROFILE_FILE_NAME_PATTERN;
extern char const* const USER_PROFILE_FILE_EXTENSION;
// Archive suffixes: "tar", "bz2", "gz".
extern char const* const ARCHIVE_SUFFIX_TAR;
extern char const* const ARCHIVE_SUFFIX_BZ2;
extern char const* const ARCHIVE_SUFFIX_GZ;
// The font manager's default family.
extern char const* const DEFAULT_FONT_FAMILY;   // "Arial"
// Characters an object name of the legacy widget controls may not hold: line feed, "'", "\".
extern QStringList const ILLEGAL_OBJECT_NAME_CHARACTERS;

// The PEQ filter-type values offered for a band, indexed by their position: 0, 1, 2, 3, 4, 10, 16.
extern QList<int> const PEQ_TYPE_VALUES;
// The PEQ graph's frequency-scale marks: (Hz, label) from 50 "50" to 10000 "10k".
extern QVector<QPair<double, QString>> const PEQ_FREQUENCY_SCALE_MARKS;

// The thirty standard value formats (QtGUIComponents/TWCCFormat.h) in catalogue order: the
// combinations of type, decimal places and units compression the pages use.
constexpr int NUMBER_OF_STANDARD_VALUE_FORMATS = 30;
extern cTWCCFormat const* const STANDARD_VALUE_FORMATS[NUMBER_OF_STANDARD_VALUE_FORMATS];

// Front-panel meter scale: pixels per 1/256 dB, so that 80 pixels span -48 dB to 0 dB.
constexpr float FRONT_PANEL_METER_SCALE = 80.0f / 12288.0f;

} // namespace nApplicationConstants

// The two program-wide fader lookups (255 positions: the remote controllers' continuous
// controls; 196 positions: stops at 0 dB).
extern cFaderLookup gFaderLookup255;
extern cFaderLookup gFaderLookup196;

// The legacy rotary control's pen: solid orange (255, 165, 0), width 4, round caps, bevel joins.
extern QPen const gColouredRotaryPen;
