/*
 * Defines the program-wide constants and the two small searches over them. The vector, strings,
 * lists, pen and fader lookups have constructors that may run during static initialisation, so
 * static initialisers in other source files must not rely on them. The plain char texts and the
 * unit-type table need no such construction.
 */
#include "SystemManager/ApplicationConstants.h"

#include "Common/Misc/NonLinearLookup.h"
#include "QtGUIComponents/TWCCFormat.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

// 152 and the beta values 203 and 204 are absent, so a file carrying one of them is not accepted
// by IsValidShowVersion.
std::vector<UBYTE> const cSystemManagerConstants::VALID_SHOW_VERSIONS = {
    cSystemManagerConstants::SHOW_VERSION_1_0_RELEASE, 2, cSystemManagerConstants::SHOW_VERSION_1_2_RELEASE,
    cSystemManagerConstants::SHOW_VERSION_1_3_RELEASE};

QString const cSystemManagerConstants::mSettingsKeyANGLERendering = QStringLiteral("ANGLE Rendering");

bool cSystemManagerConstants::IsValidShowVersion(int v)
{
    // The stored byte is widened to int instead of v being narrowed: as a byte, 260 would turn
    // into 4 and be accepted.
    return std::any_of(VALID_SHOW_VERSIONS.begin(), VALID_SHOW_VERSIONS.end(),
                       [v](UBYTE valid) { return int(valid) == v; });
}

namespace nApplicationConstants {

char const* const APPLICATION_NAME_TEXT = "ZRX";
char const* const APPLICATION_SHORT_VERSION = "V1.31";
char const* const APPLICATION_REVISION_TEXT = " - Rev. 76070";
// Repeats the short version and the revision text joined together; nothing derives it from them,
// so change all three together.
char const* const APPLICATION_VERSION_TEXT = "V1.31 - Rev. 76070";

sUnitTypeTexts const UNIT_TYPE_TEXTS[3] = {
    {nZRXUnitType::ZRX_64_BRINDLET, "ZRX-64", "ZRX64OfflineRunning", "Offline ZRX-64", "ZRX-64-Unit"},
    {nZRXUnitType::ZRX_32_TOVEMARK, "ZRX-32", "ZRX32OfflineRunning", "Offline ZRX-32", "ZRX-32-Unit"},
    {nZRXUnitType::ZRX_16_DUNMOLE, "ZRX-16", "ZRX16OfflineRunning", "Offline ZRX-16", "ZRX-16-Unit"},
};

// Matches the unitType field and not the position in the table. The result points into the static
// table, so the caller must not free it and must test it for null.
sUnitTypeTexts const* TextsForUnitType(int unitType)
{
    for (sUnitTypeTexts const& texts : UNIT_TYPE_TEXTS)
        if (int(texts.unitType) == unitType)
            return &texts;
    return nullptr;
}

char const* const USER_PROFILE_FILE_NAME_PATTERN = "User %1";
char const* const USER_PROFILE_FILE_EXTENSION = "prof";
char const* const ARCHIVE_SUFFIX_TAR = "tar";
char const* const ARCHIVE_SUFFIX_BZ2 = "bz2";
char const* const ARCHIVE_SUFFIX_GZ = "gz";
char const* const DEFAULT_FONT_FAMILY = "Arial";
QStringList const ILLEGAL_OBJECT_NAME_CHARACTERS = {QStringLiteral("\n"), QStringLiteral("'"), QStringLiteral("\\")};

// Position and value part ways after the fifth entry: position 5 holds 10 and position 6 holds 16.
QList<int> const PEQ_TYPE_VALUES = {0, 1, 2, 3, 4, 10, 16};

QVector<QPair<double, QString>> const PEQ_FREQUENCY_SCALE_MARKS = {
    {50.0, QStringLiteral("50")},   {100.0, QStringLiteral("100")}, {200.0, QStringLiteral("200")},
    {500.0, QStringLiteral("500")}, {1000.0, QStringLiteral("1k")}, {2000.0, QStringLiteral("2k")},
    {5000.0, QStringLiteral("5k")}, {10000.0, QStringLiteral("10k")},
};

// The header fixes the size: an entry too many does not compile, but one too few leaves a null
// pointer at the end. Inserting in the middle shifts the index of each format after it.
cTWCCFormat const* const STANDARD_VALUE_FORMATS[NUMBER_OF_STANDARD_VALUE_FORMATS] = {
    &gTWCCFormatNoUnits,
    &gTWCCFormatRawPlus1,
    &gTWCCFormatDontInterpret,
    &gTWCCFormatGainOffsetdB1DP,
    &gTWCCFormatGainOffsetdB2DP,
    &gTWCCFormatPaddedGainOffsetdB,
    &gTWCCFormatGainOffsetdBForceZero1DP,
    &gTWCCFormatGainOffsetdBNoUnits1DP,
    &gTWCCFormatGainOffsetdB1DPCompressed,
    &gTWCCFormatGainOffsetdBSub40_1DP,
    &gTWCCFormatTimeSec,
    &gTWCCFormatTimeSecInverted,
    &gTWCCFormatTimeSecDoubled,
    &gTWCCFormatFreqHz,
    &gTWCCFormatFreqHzCompactCompressed,
    &gTWCCFormatDelayTimeSamples2DP,
    &gTWCCFormatTempC,
    &gTWCCFormatTempF,
    &gTWCCFormatDoubledValue,
    &gTWCCFormatTime8Dot8Seconds1DP,
    &gTWCCFormatRawDivided10,
    &gTWCCFormatRawDivided100,
    &gTWCCFormatRawDivided1000,
    &gTWCCFormatRawDivided10000,
    &gTWCCFormatRawOffset,
    &gTWCCFormatRawOffsetDivided10,
    &gTWCCFormatRawOffsetDivided100,
    &gTWCCFormatRawHex,
    &gTWCCFormatRawHexShifted1,
    &gTWCCFormatPercentage,
};

} // namespace nApplicationConstants

cFaderLookup gFaderLookup255(255);
cFaderLookup gFaderLookup196(196);

QPen const gColouredRotaryPen(QBrush(QColor(255, 165, 0), Qt::SolidPattern), 4.0, Qt::SolidLine, Qt::RoundCap,
                              Qt::BevelJoin);
