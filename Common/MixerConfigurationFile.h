#pragma once
// "Mixer.cfg", the text form of a mixer configuration inside a show file: five lines ended
// by a single line feed:
//   MixerConfigV1
//   one character per input pair, "S" stereo or "m" mono
//   one character per zone pair, the same way
//   the number of zones in decimal
//   one digit per zone index 0..M-1: its crossover ways
// The reader takes each list up to its first unexpected character and never fails on the
// content; what it read is then fitted to the unit (SanitizeMixerZonesConfig).
#include <QByteArray>
#include <QList>
#include <QString>

class cMixerConfigurationBase;

constexpr char const* MIXER_CONFIG_FILE_NAME = "Mixer.cfg";
constexpr char const* MIXER_CONFIG_FILE_HEADER = "MixerConfigV1";

// What a "Mixer.cfg" holds, as read.
struct sMixerConfigFileContents {
    QList<bool> inputPairs;
    QList<bool> zonePairs;
    int zones = 0;
    QList<int> ways;
};

QByteArray MixerConfigFileText(cMixerConfigurationBase const& config);
sMixerConfigFileContents ParseMixerConfigFileText(QByteArray const& text);

// Writes the file whole or not at all (an existing file is kept when writing fails).
bool WriteMixerConfigFile(QString const& path, cMixerConfigurationBase const& config);
// False (and a logged error) when the file cannot be opened or is larger than any
// configuration file can be.
bool ReadMixerConfigFile(QString const& path, sMixerConfigFileContents& contents);

// Fits a zone configuration read from a file to a unit of maxMixes mixes: a stereo pair's
// right zone takes its left zone's ways; the highest zones lose their ways until zones and
// ways fit; more zones than mixes become maxMixes zones without ways; the pair flags are cut
// or filled with mono to maxMixes/2 and the ways cut or filled with 0 to maxMixes. A negative
// zone count counts as 0.
void SanitizeMixerZonesConfig(int maxMixes, int& zones, QList<bool>& stereo, QList<int>& ways);
// zones plus the ways of every zone below zones.
int MixerChannelsUsed(int zones, QList<int> const& ways);

// Stores what a file held into config: input pairs beyond the unit's are ignored and
// missing ones are mono; the zone part is sanitized first.
void ApplyMixerConfigFileContents(sMixerConfigFileContents contents, cMixerConfigurationBase& config);
