// Source and patch labels: every source kind and patch type by its name, zone and crossover
// outputs by the zone strips' output names, on the three unit sizes.
#include "SystemManager/SourceLabels.h"

#include <QMap>
#include "QtPrinters.h"
#include <gtest/gtest.h>

namespace test_source_labels {


namespace {

// The output names a zone strip gives for its number of crossover ways.
QStringList OutputsForWays(int ways)
{
    switch (ways) {
    case 2: return {"Full Range", "Low", "High"};
    case 3: return {"Full Range", "Low", "Mid", "High"};
    case 4: return {"Full Range", "Low", "Low Mid", "High Mid", "High"};
    default: return {"Output"};
    }
}

// A zone list of `strips` strips with the given crossover ways (0 for the rest).
cSourceLabels::tZoneLookup ZoneList(int strips, QMap<int, int> ways)
{
    return [strips, ways](int zone, int& numberOfXOvers, QStringList& outputs) {
        if (zone < 0 || zone >= strips)
            return false;
        numberOfXOvers = ways.value(zone, 0);
        outputs = OutputsForWays(numberOfXOvers);
        return true;
    };
}

// A zone strip as the zone list holds it.
class cFakeZoneStrip : public QObject
{
    Q_OBJECT
public:
    explicit cFakeZoneStrip(int ways) : mWays(ways) {}
    int numberOfXOvers() const { return mWays; }
    QStringList zoneOutputs() const { return OutputsForWays(mWays); }

private:
    int mWays;
};

sAudioSource Source(int type, int channel)
{
    return sAudioSource(static_cast<eAudioSourceType>(type), static_cast<UWORD>(channel));
}

} // namespace

TEST(SourceLabels, EverySourceKind)
{
    cSourceLabels const labels(16, ZoneList(16, {}));
    struct sCase {
        int type, channel;
        char const* label;
    } const cases[] = {
        {0, 0, "Local Input 1"},        {0, 31, "Local Input 32"},
        {1, 0, "No Source"},            {1, 7, "No Source"},
        {2, 3, "Mixer Output 4"},       {3, 0, "I/P Direct Out 1"},
        {4, 1, "Playback 2"},           {5, 0, "SigGen 1"},
        {6, 255, "AEC 256"},            {7, 127, "I/O Port Input 128"},
        {8, 0, "Mirobus Input 1"},      {9, 2, "Zone 3"},
        {10, 0x0201, "Zone 3, X2"},     {11, 0, "Monitor Out L"},
        {11, 1, "Monitor Out R"},       {11, 2, "Monitor Out L"},
        {12, 4, "Input 5 Insert A Send"}, {13, 4, "Input 5 Insert B Send"},
        {14, 0, "Zone 1 Insert Send"},  {15, 0, "Source Type 15"},
        {-3, 0, "Source Type -3"},      {0, 65535, "Local Input 65536"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(labels.LabelForAudioSource(Source(c.type, c.channel)), QString::fromLatin1(c.label));
    }
}

TEST(SourceLabels, ZoneAndCrossoverOutputsPerUnitSize)
{
    // Unit sizes by their number of mixes; zone 2 has a three-way crossover, zone 1 two ways.
    for (int mixes : {64, 32, 16}) {
        SCOPED_TRACE(mixes);
        cSourceLabels const labels(mixes, ZoneList(mixes, {{1, 2}, {2, 3}}));
        EXPECT_EQ(labels.LabelForAudioSource(Source(9, 2)), QStringLiteral("Zone 3, Full Range"));
        EXPECT_EQ(labels.LabelForAudioSource(Source(9, 1)), QStringLiteral("Zone 2, Full Range"));
        EXPECT_EQ(labels.LabelForAudioSource(Source(9, 0)), QStringLiteral("Zone 1"));
        EXPECT_EQ(labels.LabelForAudioSource(Source(10, 0x0200)), QStringLiteral("Zone 3, Low"));
        EXPECT_EQ(labels.LabelForAudioSource(Source(10, 0x0201)), QStringLiteral("Zone 3, Mid"));
        EXPECT_EQ(labels.LabelForAudioSource(Source(10, 0x0202)), QStringLiteral("Zone 3, High"));
        EXPECT_EQ(labels.LabelForAudioSource(Source(10, 0x0203)), QStringLiteral("Zone 3, X4"));   // fewer ways
        EXPECT_EQ(labels.LabelForAudioSource(Source(10, 0x0101)), QStringLiteral("Zone 2, High"));
        EXPECT_EQ(labels.LabelForAudioSource(Source(10, 0x0102)), QStringLiteral("Zone 2, X3"));
        EXPECT_EQ(labels.LabelForAudioSource(Source(10, 0x0000)), QStringLiteral("Zone 1, X1"));   // no crossover
        // A zone at or beyond the unit's number of mixes keeps numbers only.
        EXPECT_EQ(labels.LabelForAudioSource(Source(9, mixes)), QStringLiteral("Zone %1").arg(mixes + 1));
        EXPECT_EQ(labels.LabelForAudioSource(Source(10, (mixes << 8) | 1)), QStringLiteral("Zone %1, X2").arg(mixes + 1));
    }

    // The zone index is not below the number of mixes, though the list has the strip.
    cSourceLabels const fewMixes(2, ZoneList(16, {{2, 3}}));
    EXPECT_EQ(fewMixes.LabelForAudioSource(Source(10, 0x0201)), QStringLiteral("Zone 3, X2"));
    EXPECT_EQ(fewMixes.LabelForAudioSource(Source(9, 2)), QStringLiteral("Zone 3"));
    // The zone list is shorter than the number of mixes (backends not built yet).
    cSourceLabels const shortList(16, ZoneList(2, {{1, 2}}));
    EXPECT_EQ(shortList.LabelForAudioSource(Source(10, 0x0500)), QStringLiteral("Zone 6, X1"));
    EXPECT_EQ(shortList.LabelForAudioSource(Source(10, 0x0100)), QStringLiteral("Zone 2, Low"));
    // No zone list at all (not connected).
    cSourceLabels const none;
    EXPECT_EQ(none.LabelForAudioSource(Source(9, 2)), QStringLiteral("Zone 3"));
    EXPECT_EQ(none.LabelForAudioSource(Source(10, 0x0201)), QStringLiteral("Zone 3, X2"));
}

TEST(SourceLabels, EveryPatchType)
{
    struct sCase {
        int type, index;
        char const* label;
    } const cases[] = {
        {0, 0, "I/P 1"},              {1, 3, "I/P 4 InsA Ret"},  {2, 3, "I/P 4 InsB Ret"},
        {3, 15, "Zone 16 Ins Ret"},   {4, 11, "Local Output 12"}, {5, 0, "iMX6 I/P 1"},
        {6, 0, "Mirobus Output 1"},   {7, 127, "I/O Port Output 128"}, {8, 255, "AEC 256"},
        {9, 0, "Unknown Patch Type"}, {-1, 0, "Unknown Patch Type"}, {40, 2, "Unknown Patch Type"},
        {0, 2147483647, "I/P 2147483648"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(cSourceLabels::LabelForPatch(static_cast<cChannelMapperDiscovery::ePatchType>(c.type), c.index),
                  QString::fromLatin1(c.label));
    }
}

TEST(SourceLabels, FromTheZoneStripList)
{
    QQmlObjectListModel<cFakeZoneStrip> zones;
    for (int ways : {0, 2, 3})
        zones.append(new cFakeZoneStrip(ways));
    cSourceLabels labels(16, cSourceLabels::ZoneLookupFor(&zones));
    EXPECT_EQ(labels.LabelForAudioSource(Source(9, 0)), QStringLiteral("Zone 1"));
    EXPECT_EQ(labels.LabelForAudioSource(Source(9, 1)), QStringLiteral("Zone 2, Full Range"));
    EXPECT_EQ(labels.LabelForAudioSource(Source(10, 0x0201)), QStringLiteral("Zone 3, Mid"));
    EXPECT_EQ(labels.LabelForAudioSource(Source(10, 0x0301)), QStringLiteral("Zone 4, X2"));   // beyond the list
    zones.clear();   // backends cleared on disconnect
    EXPECT_EQ(labels.LabelForAudioSource(Source(10, 0x0201)), QStringLiteral("Zone 3, X2"));
    cSourceLabels nullList(16, cSourceLabels::ZoneLookupFor<cFakeZoneStrip>(nullptr));
    EXPECT_EQ(nullList.LabelForAudioSource(Source(9, 1)), QStringLiteral("Zone 2"));
}

}  // namespace test_source_labels

#include "test_source_labels.moc"
