#include "MixerConfigurationFile.h"

#include "MixerConfiguration.h"
#include "TWNet/Core/Trace.h"

#include <QFile>
#include <QSaveFile>

namespace {
// Far above any unit's file (a few hundred bytes); guards the reader against a stray file.
constexpr qint64 MAX_MIXER_CONFIG_FILE_SIZE = 64 * 1024;

// Reads characters one by one, without skipping anything; -1 at the end.
class cCharReader
{
public:
    explicit cCharReader(QByteArray const& text) : mText(text) {}
    int Get() { return mPos < mText.size() ? static_cast<unsigned char>(mText[mPos++]) : -1; }
    int Peek() const { return mPos < mText.size() ? static_cast<unsigned char>(mText[mPos]) : -1; }
    void SkipLine()
    {
        int c;
        do {
            c = Get();
        } while (c != -1 && c != '\n');
    }
    // Decimal integer after white space; 0 when there is none (the offending character stays).
    int GetInt()
    {
        while (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r' || Peek() == '\v' ||
               Peek() == '\f')
            ++mPos;
        int const start = mPos;
        bool negative = false;
        if (Peek() == '-' || Peek() == '+') {
            negative = Peek() == '-';
            ++mPos;
        }
        if (Peek() < '0' || Peek() > '9') {
            mPos = start;
            return 0;
        }
        long long value = 0;
        while (Peek() >= '0' && Peek() <= '9') {
            if (value < 1000000)
                value = value * 10 + (Get() - '0');
            else
                ++mPos;   // anything this large is too many zones anyway
        }
        return static_cast<int>(negative ? -value : value);
    }

private:
    QByteArray const& mText;
    int mPos = 0;
};

// Mixes that zones and their ways take as the unit counts them (IsConfigValid): the left zone
// of a stereo pair counts its ways for both zones of the pair, whose right entry is not read,
// even where the ways list stops at the left zone or the zone count falls inside the pair. A
// pair the stereo list does not hold counts as mono.
int UnitMixesUsed(int zones, QList<bool> const& stereo, QList<int> const& ways)
{
    int used = zones;
    for (int z = 0; z < zones;) {
        int const s = z / 2 < stereo.size() && stereo[z / 2] ? 1 : 0;
        used += (z < ways.size() ? ways[z] : 0) << s;
        z += 1 + s;
    }
    return used;
}

QList<bool> ReadPairList(cCharReader& reader)
{
    QList<bool> pairs;
    int c = reader.Get();
    while (c == 'S' || c == 'm') {
        pairs.append(c == 'S');
        c = reader.Get();
    }
    return pairs;
}
} // namespace

QByteArray MixerConfigFileText(cMixerConfigurationBase const& config)
{
    QByteArray text(MIXER_CONFIG_FILE_HEADER);
    text += '\n';
    for (int p = 0; p < config.NumberOfInputPairs(); ++p)
        text += config.IsInputStereoPair(p) ? 'S' : 'm';
    text += '\n';
    for (int p = 0; p < config.NumberOfZonePairs(); ++p)
        text += config.IsZoneStereoPair(p) ? 'S' : 'm';
    text += '\n';
    text += QByteArray::number(config.GetNumberOfZones());
    text += '\n';
    for (int z = 0; z < config.GetMaxMixes(); ++z)
        text += static_cast<char>('0' + config.GetXOverWays(z));
    text += '\n';
    return text;
}

sMixerConfigFileContents ParseMixerConfigFileText(QByteArray const& text)
{
    sMixerConfigFileContents contents;
    cCharReader reader(text);
    reader.SkipLine();
    contents.inputPairs = ReadPairList(reader);
    contents.zonePairs = ReadPairList(reader);
    contents.zones = reader.GetInt();
    reader.Get();   // the line end after the number
    int c = reader.Get();
    while (c >= '0' && c <= '4') {
        contents.ways.append(c - '0');
        c = reader.Get();
    }
    return contents;
}

bool WriteMixerConfigFile(QString const& path, cMixerConfigurationBase const& config)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        TRACE_ERR("Unable to open %s for the mixer configuration", qPrintable(path));
        return false;
    }
    QByteArray const text = MixerConfigFileText(config);
    if (file.write(text) != text.size() || !file.commit()) {
        TRACE_ERR("Unable to write the mixer configuration to %s", qPrintable(path));
        return false;
    }
    return true;
}

bool ReadMixerConfigFile(QString const& path, sMixerConfigFileContents& contents)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        TRACE_ERR("Unable to open path for config restore %s", qPrintable(path));
        return false;
    }
    if (file.size() > MAX_MIXER_CONFIG_FILE_SIZE) {
        TRACE_ERR("Mixer configuration file %s is too large (%lld bytes)", qPrintable(path),
                  static_cast<long long>(file.size()));
        return false;
    }
    contents = ParseMixerConfigFileText(file.read(MAX_MIXER_CONFIG_FILE_SIZE));
    return true;
}

int MixerChannelsUsed(int zones, QList<int> const& ways)
{
    int used = zones;
    for (int k = 0; k < zones && k < ways.size(); ++k)
        used += ways[k];
    return used;
}

void SanitizeMixerZonesConfig(int maxMixes, int& zones, QList<bool>& stereo, QList<int>& ways)
{
    if (zones < 0)
        zones = 0;
    for (int p = 0; p < stereo.size(); ++p)
        if (stereo[p] && 2 * p + 1 < ways.size())
            ways[2 * p + 1] = ways[2 * p];
    if (zones <= maxMixes) {
        // Measured by the unit's own rule: counting each entry once would pass a list that
        // ends at the left zone of a stereo pair, or a pair the zone count cuts, although the
        // unit counts that pair's ways twice and refuses the configuration.
        while (!ways.isEmpty() && UnitMixesUsed(zones, stereo, ways) > maxMixes) {
            ways.removeLast();
            int const length = ways.size();
            // A pair the list does not hold counts as mono.
            if ((length & 1) && length / 2 < stereo.size() && stereo[length / 2])
                ways.removeLast();
        }
    } else {
        zones = maxMixes;
        ways.clear();
    }
    int const pairs = maxMixes / 2;
    while (stereo.size() > pairs)
        stereo.removeLast();
    while (stereo.size() < pairs)
        stereo.append(false);
    while (ways.size() > maxMixes)
        ways.removeLast();
    while (ways.size() < maxMixes)
        ways.append(0);
}

void ApplyMixerConfigFileContents(sMixerConfigFileContents contents, cMixerConfigurationBase& config)
{
    int const maxMixes = config.GetMaxMixes();
    SanitizeMixerZonesConfig(maxMixes, contents.zones, contents.zonePairs, contents.ways);
    for (int p = 0; p < config.NumberOfInputPairs(); ++p)
        config.SetInputStereoPair(p, p < contents.inputPairs.size() && contents.inputPairs[p]);
    config.SetNumberOfZones(static_cast<UBYTE>(contents.zones));
    for (int p = 0; p < config.NumberOfZonePairs(); ++p)
        config.SetZoneStereoPair(p, contents.zonePairs[p]);
    for (int z = 0; z < maxMixes; ++z)
        config.SetXOverWays(z, static_cast<UBYTE>(contents.ways[z]));
}
