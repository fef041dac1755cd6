// The crossover section of the zone strips against an offline unit in this process: the number
// of ways goes to the unit's zone configuration and comes back as the ways' delay drivers, the
// slopes are indexes into one filter family on the unit's filter types, and a burst of detail
// changes is told once.
#include "InputStripUnitFixture.h"
#include "OfflineUnit.h"

#include "SystemManager/MixerPages/ZoneChannelBackend.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace test_zone_crossovers {

namespace
{

class cZoneCrossoverTest : public cInputStripUnitFixture
{
protected:
    cZoneChannelBackend* Zone(int zone) { return SM().zoneChannelBackend(zone); }

    bool ConnectAndLink(nZRXUnitType::eZRXUnitType type = nZRXUnitType::ZRX_64_BRINDLET)
    {
        if (!RunOffline(type))
            return false;
        cZoneChannelBackend* first = Zone(0);
        return first && WaitFor([first] { return first->channelConnectionCompleted(); }, 10000) && WaitForBuilder();
    }

    // The zone's ways as the unit reports them back.
    bool WaitForWays(int zone, int ways)
    {
        return WaitFor([this, zone, ways] {
                   return Zone(zone)->numberOfXOvers() == ways && SM().zonesXOverConfig().value(zone) == ways &&
                          !SM().isBusy();
               },
               120000) &&
               WaitForBuilder();
    }
};

// The ways of zone 1 go from none to 3, to 2 and back to none: each time the delay drivers
// exist for exactly the zone's ways, and the pages are told whenever drivers went.
TEST_F(cZoneCrossoverTest, TheNumberOfWaysIsSetOnTheUnitAndRebuildsTheWaysDelays)
{
    ASSERT_TRUE(ConnectAndLink());
    cZoneChannelBackend* zone = Zone(0);
    ASSERT_EQ(zone->numberOfXOvers(), 0);
    EXPECT_FALSE(zone->XOverHub()->HasTarget());
    QSignalSpy ways(zone, &cZoneChannelBackend::xOversChanged);
    QSignalSpy delays(zone, &cZoneChannelBackend::xoverDelaysAndLimitersChanged);
    QSignalSpy slope(zone, &cZoneChannelBackend::xover2HigherSlopeChanged);

    // Going to no ways deletes every way driver: the pages are told then too, so that none
    // keeps a deleted driver.
    QPointer<cQtSignalSlotContinuousControllerDriver> earlier;
    for (int const step : {3, 2, 0}) {
        SCOPED_TRACE(step);
        ways.clear();
        delays.clear();
        zone->setXOversConfig(step);
        ASSERT_TRUE(WaitForWays(0, step));
        EXPECT_TRUE(nOfflineUnit::WaitForSettingsAtRest(SM().OfflineUnit()));
        EXPECT_EQ(ways.count(), 1);
        EXPECT_GT(delays.count(), 0);
        for (int w = 0; w < cZoneChannelBackend::MAX_XOVER_WAYS; ++w) {
            EXPECT_EQ(zone->XOverDelayValueDriver(w) != nullptr, w < step) << w;
            EXPECT_EQ(zone->XOverDelayBypassDriver(w) != nullptr, w < step) << w;
        }
        EXPECT_TRUE(earlier.isNull());   // rebuilt, never kept
        earlier = zone->XOverDelayValueDriver(0);
    }
    EXPECT_GT(slope.count(), 0);
    EXPECT_EQ(zone->XOverHub()->TargetPath(), QStringLiteral("XOver 01 - Intermediate"));
    EXPECT_EQ(zone->XOverDelayValueDriver(4), nullptr);
    EXPECT_EQ(zone->XOverDelayValueDriver(-1), nullptr);

    // Counts the unit cannot have are refused before anything is sent.
    QList<int> const held = SM().zonesXOverConfig();
    for (int bad : {1, 5, -2})
        zone->setXOversConfig(bad);
    EXPECT_FALSE(SM().isBusy());
    EXPECT_EQ(SM().zonesXOverConfig(), held);
}

// Way 2's delay of a two-way zone reaches the unit's way delay; its own names as the unit
// expects them.
TEST_F(cZoneCrossoverTest, AWaysDelayReachesTheUnitsWayDelay)
{
    ASSERT_TRUE(ConnectAndLink());
    cZoneChannelBackend* zone = Zone(1);
    zone->setXOversConfig(2);
    ASSERT_TRUE(WaitForWays(1, 2));
    EXPECT_TRUE(nOfflineUnit::WaitForSettingsAtRest(SM().OfflineUnit()));
    QStringList const names = nOfflineUnit::RegisteredNames();
    for (char const* own : {"SMDelay, XOver 02 Way 01", "SMDelay, XOver 02 Way 02", "SMDelayBypass, XOver 02 Way 02"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(own))) << own;
    EXPECT_FALSE(names.contains(QStringLiteral("SMDelay, XOver 02 Way 03")));

    cParamHub* way = Mirror("Delay, XOver 02 Way 02 - Intermediate", 2);
    cParamHubCCDriver* value = way->CCDriverForParam(0x1000, 0, 65535, false, false);
    cParamHubBoolDriver* bypass = way->BoolDriverForParam(0x1001);
    ASSERT_TRUE(WaitForBuilder());
    bool const bypassed = !bypass->value();
    zone->xover1DelayValueDriver()->SetNetworkValue(2222);
    zone->xover1DelayBypassDriver()->setValue(bypassed);
    EXPECT_TRUE(WaitFor([value] { return value->networkValue() == 2222; }, 10000));
    EXPECT_TRUE(WaitFor([bypass, bypassed] { return bypass->value() == bypassed; }, 10000));

    // And back: a second client's value reaches the strip.
    value->setValueUWORD(3333);
    EXPECT_TRUE(WaitFor([zone] { return zone->xover1DelayValueDriver()->GetNetworkValue() == 3333; }, 10000));
}

// The slope indexes are the unit's filter types less the family's first type; a slope set on
// the strip shows only once the unit has taken it.
TEST_F(cZoneCrossoverTest, SlopesAreFilterTypesOfOneFamilyOnTheUnit)
{
    ASSERT_TRUE(ConnectAndLink());
    cZoneChannelBackend* zone = Zone(0);
    // Never linked (beyond the configured zones): the drivers hold 0, below the family.
    EXPECT_EQ(Zone(60)->xover0LowerSlope(), -4);
    EXPECT_EQ(Zone(60)->xover0HigherSlope(), -10);

    zone->setXOversConfig(4);
    ASSERT_TRUE(WaitForWays(0, 4));
    EXPECT_TRUE(nOfflineUnit::WaitForSettingsAtRest(SM().OfflineUnit()));
    cParamHub* xover = Mirror("XOver 01 - Intermediate", 21);
    std::vector<cParamHubUBYTEDriver*> types;
    for (UWORD p = 0x100B; p <= 0x1010; ++p)
        types.push_back(xover->UBYTEDriverForParam(p));
    cParamHubBoolDriver* bypass = xover->BoolDriverForParam(0x1014);
    ASSERT_TRUE(WaitForBuilder());

    struct sCase {
        int point;
        bool higher;
        int slope;
        UBYTE type;
    };
    sCase const cases[] = {
        {1, true, 4, 14},    // Linkwitz-Riley 24 high-pass
        {0, false, 0, 4},    // Butterworth 12 low-pass
        {2, false, 5, 9},    // first-order low-pass
        {2, true, 1, 11},    // Butterworth 18 high-pass
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.type);
        if (c.higher)
            zone->setXOverNHigherSlope(c.point, c.slope);
        else
            zone->setXOverNLowerSlope(c.point, c.slope);
        cParamHubUBYTEDriver* unitType = types[std::size_t(2 * c.point + (c.higher ? 1 : 0))];
        EXPECT_TRUE(WaitFor([unitType, &c] { return unitType->value() == c.type; }, 10000)) << int(unitType->value());
        EXPECT_TRUE(WaitFor([zone, &c] {
            return (c.higher ? zone->xoverNHigherSlope(c.point) : zone->xoverNLowerSlope(c.point)) == c.slope;
        }, 10000));
    }
    EXPECT_EQ(zone->xover1HigherSlope(), 4);
    EXPECT_EQ(zone->xover2LowerSlope(), 5);
    EXPECT_EQ(zone->xoverNLowerSlope(3), 0);   // no such point: logged
    zone->setXOverNHigherSlope(-1, 2);          // ignored

    bool const bypassed = !bypass->value();
    zone->bypassXOversDriver()->setValue(bypassed);
    EXPECT_TRUE(WaitFor([bypass, bypassed] { return bypass->value() == bypassed; }, 10000));
}

// A recall sets many details at once: the graph is told once.
TEST_F(cZoneCrossoverTest, ABurstOfDetailChangesIsToldOnce)
{
    ASSERT_TRUE(ConnectAndLink());
    cZoneChannelBackend* zone = Zone(0);
    QSignalSpy details(zone, &cZoneChannelBackend::xoverDetailsChanged);
    for (cParamHubCCDriver* frequency : {zone->xoverFreq0Driver(), zone->xoverFreq1Driver(), zone->xoverFreq2Driver()})
        frequency->setValueFromHub(20000);
    zone->XOverSlopeDriver(3)->setValueFromHub(6);
    ASSERT_TRUE(details.wait(5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(details.count(), 1);
    zone->xoverFreq1Driver()->setValueFromHub(30000);
    ASSERT_TRUE(details.wait(5000));
    EXPECT_EQ(details.count(), 2);
    EXPECT_EQ(zone->xoverFreq0Driver()->min(), 10699);
    EXPECT_EQ(zone->xoverFreq0Driver()->max(), 56622);
}

// A stereo left sets its ways for both halves; the right half builds no way drivers and leaves
// its crossover hub alone.
TEST_F(cZoneCrossoverTest, AStereoPairsWaysAreSetForBothHalves)
{
    ASSERT_TRUE(ConnectAndLink());
    QList<bool> pairs = SM().zonesStereoConfig();
    ASSERT_GT(pairs.size(), 3);
    pairs[3] = true;   // zones 7/8
    SM().setZonesConfig(SM().numberOfZones(), pairs, SM().zonesXOverConfig());
    ASSERT_TRUE(WaitFor([this] { return Zone(7)->isStereoRHS() && !SM().isBusy(); }, 60000));
    EXPECT_TRUE(nOfflineUnit::WaitForSettingsAtRest(SM().OfflineUnit()));
    ASSERT_TRUE(WaitForBuilder());

    Zone(6)->setXOversConfig(3);
    ASSERT_TRUE(WaitForWays(6, 3));
    EXPECT_TRUE(nOfflineUnit::WaitForSettingsAtRest(SM().OfflineUnit()));
    EXPECT_EQ(SM().zonesXOverConfig().value(7), 3);
    EXPECT_EQ(Zone(7)->numberOfXOvers(), 3);
    EXPECT_NE(Zone(6)->xover2DelayValueDriver(), nullptr);
    for (int w = 0; w < cZoneChannelBackend::MAX_XOVER_WAYS; ++w)
        EXPECT_EQ(Zone(7)->XOverDelayValueDriver(w), nullptr) << w;
    EXPECT_FALSE(Zone(7)->XOverHub()->HasTarget());
    EXPECT_EQ(Zone(6)->XOverHub()->TargetPath(), QStringLiteral("XOver 07 - Intermediate"));
}

// On a ZRX-16 all 16 mixes are zones: no mix is left for a way, so the unit keeps none.
TEST_F(cZoneCrossoverTest, WaysThatDoNotFitTheMixesAreNotTaken)
{
    ASSERT_TRUE(ConnectAndLink(nZRXUnitType::ZRX_16_DUNMOLE));
    ASSERT_EQ(SM().numberOfZones(), 16);
    Zone(0)->setXOversConfig(2);
    EXPECT_FALSE(SM().isBusy());
    EXPECT_EQ(SM().zonesXOverConfig().value(0), 0);
    EXPECT_EQ(Zone(0)->numberOfXOvers(), 0);
    EXPECT_EQ(Zone(0)->XOverDelayValueDriver(0), nullptr);

    // Fewer zones make room.
    SM().setZonesConfig(12, SM().zonesStereoConfig(), SM().zonesXOverConfig());
    ASSERT_TRUE(WaitFor([this] { return SM().numberOfZones() == 12 && !SM().isBusy(); }, 10000));
    EXPECT_TRUE(nOfflineUnit::WaitForSettingsAtRest(SM().OfflineUnit()));
    Zone(0)->setXOversConfig(4);
    ASSERT_TRUE(WaitForWays(0, 4));
    EXPECT_TRUE(nOfflineUnit::WaitForSettingsAtRest(SM().OfflineUnit()));
    EXPECT_NE(Zone(0)->xover3DelayBypassDriver(), nullptr);
    EXPECT_FALSE(Zone(12)->isActive());
}

} // namespace

}  // namespace test_zone_crossovers
