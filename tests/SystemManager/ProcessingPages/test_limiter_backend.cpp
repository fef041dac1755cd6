// The five limiter backends of a zone strip on an offline unit run as the connect page runs
// one: the zone's own and its crossover ways' limiters link to the unit's limiter
// intermediates, their meters take the names and repeater parameters of the mix that carries
// them (a stereo zone's right side by the zone's ways), and the fader and polarity in front of
// each limiter are the mixer's and the crossover's drivers.
#include "InputStripUnitFixture.h"
#include "OfflineUnit.h"
#include "LogCapture.h"

#include "Common/MeteringRepeater.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ProcessingPages/HistoryMeterDriver.h"
#include "SystemManager/ProcessingPages/LimiterBackend.h"
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace test_limiter_backend {

namespace
{

class cLimiterTest : public cInputStripUnitFixture
{
protected:
    cZoneChannelBackend* Zone(int zone) { return SM().zoneChannelBackend(zone); }

    bool ConnectAndLink()
    {
        if (!RunOffline(nZRXUnitType::ZRX_16_DUNMOLE))
            return false;
        cZoneChannelBackend* first = Zone(0);
        return first && WaitFor([first] { return first->channelConnectionCompleted(); }, 10000) && WaitForBuilder();
    }

    // Eight zones, pair 0 stereo (or not) with the given ways, the other zones without (the
    // ways take the unit's spare mixes), as the unit reports back.
    bool Configure(bool stereo, int ways)
    {
        int const zones = 8;
        QList<bool> pairs = SM().zonesStereoConfig();
        if (pairs.isEmpty())
            return false;
        pairs[0] = stereo;
        QList<int> xovers = SM().zonesXOverConfig();
        for (int z = 0; z < xovers.size(); ++z)
            xovers[z] = z < 2 ? ways : 0;
        SM().setZonesConfig(zones, pairs, xovers);
        bool const done = WaitFor([this, stereo, ways] {
                   return SM().numberOfZones() == 8 && Zone(0)->isStereoLHS() == stereo &&
                          Zone(0)->numberOfXOvers() == ways &&
                          Zone(1)->isStereoRHS() == stereo && !SM().isBusy();
               },
               60000);
        EXPECT_TRUE(nOfflineUnit::WaitForSettingsAtRest(SM().OfflineUnit()));
        if (!done)
            ADD_FAILURE() << "zones " << zones << " of " << SM().unitNumberOfMixes() << " mixes; zone 1 "
                          << Zone(0)->isStereoLHS() << " " << Zone(0)->numberOfXOvers() << ", zone 2 "
                          << Zone(1)->isStereoRHS() << " busy " << SM().isBusy();
        return done && WaitForBuilder();
    }

    int Subscribers(UWORD method)
    {
        cSyscallMessagesPollLocker lock;
        return SM().MeterRepeater()->GetNumberOfInformListItems(method);
    }
};

TEST_F(cLimiterTest, TheZonesLimiterEditsReachTheUnitAndItsMetersNameTheZone)
{
    ASSERT_TRUE(ConnectAndLink());
    cZoneChannelBackend* zone = Zone(2);
    cLimiterBackend* limiter = zone->limiterBackend();
    ASSERT_NE(limiter, nullptr);
    EXPECT_EQ(limiter->wayNumber(), -1);
    EXPECT_EQ(limiter->zoneNumber(), 2);
    EXPECT_EQ(limiter->Hub()->TargetPath(), QStringLiteral("Limiter, ZoneChannel 03 - Intermediate"));
    EXPECT_EQ(limiter->meterGRDriver()->netObjectName(), QStringLiteral("SM Zone Meter LimiterGR 03"));
    EXPECT_EQ(limiter->meterInputDriver()->netObjectName(), QStringLiteral("SM Zone Meter LimiterIn 03"));
    EXPECT_EQ(limiter->meterOutputDriver()->netObjectName(), QStringLiteral("SM Zone Meter LimiterOut 03"));
    EXPECT_EQ(limiter->meterInputRHSDriver(), nullptr);
    EXPECT_EQ(limiter->meterGRRHSDriver(), nullptr);
    EXPECT_EQ(limiter->faderDriver(), SM().MixerHub()->DriverOfParam(0x7102));
    EXPECT_EQ(limiter->polarityDriver(), nullptr);
    EXPECT_GE(Subscribers(5384 + 2), 1);
    EXPECT_GE(Subscribers(5064 + 2), 1);
    EXPECT_GE(Subscribers(5128 + 2), 1);

    cParamHub* unit = Mirror("Limiter, ZoneChannel 03 - Intermediate", 4);
    cParamHubCCDriver* threshold = unit->CCDriverForParam(0x1000, 0, 65535, false, false);
    cParamHubCCDriver* attack = unit->CCDriverForParam(0x1001, 0, 65535, false, false);
    cParamHubBoolDriver* bypass = unit->BoolDriverForParam(0x1003);
    ASSERT_TRUE(WaitForBuilder());
    ASSERT_TRUE(WaitFor([&] { return limiter->bypassDriver()->value() == bypass->value(); }, 5000));
    bool const bypassed = !bypass->value();
    limiter->thresholdDriver()->setValueUWORD(30000);
    limiter->attackDriver()->setValueUWORD(60000);   // above the range: 400 ms
    limiter->bypassDriver()->setValue(bypassed);
    EXPECT_TRUE(WaitFor([threshold] { return threshold->networkValue() == 30000; }, 5000));
    EXPECT_TRUE(WaitFor([attack] { return attack->networkValue() == 33376; }, 5000));
    EXPECT_TRUE(WaitFor([bypass, bypassed] { return bypass->value() == bypassed; }, 5000));
    threshold->setValueUWORD(31000);
    EXPECT_TRUE(WaitFor([limiter] { return limiter->thresholdDriver()->networkValue() == 31000; }, 5000));
}

// A stereo zone with three ways: the way limiters link to the ways' intermediates, their right
// meters follow the left ones by three mixes, and the zone's own limiter's right meters by one.
// The right half's way limiters link nowhere: the unit has none for it.
TEST_F(cLimiterTest, AStereoZonesWayLimitersFollowTheWaysMixes)
{
    ASSERT_TRUE(ConnectAndLink());
    cLogCapture log;
    cZoneChannelBackend* zone = Zone(0);
    QSignalSpy relinked(zone->xover1LimiterBackend(), &cLimiterBackend::linksRecreated);
    ASSERT_TRUE(Configure(true, 3));
    EXPECT_GT(relinked.count(), 0);
    ASSERT_EQ(Zone(1)->numberOfXOvers(), 3);
    for (int w = 0; w < 3; ++w)
        EXPECT_FALSE(Zone(1)->LimiterBackend(w)->Hub()->HasTarget()) << w;
    ASSERT_TRUE(WaitForBuilder());
    // Nothing the ways linked went unanswered or came in a form its driver does not take.
    EXPECT_TRUE(log.Errors().isEmpty()) << log.Errors().join(QLatin1Char('\n')).toStdString();

    cLimiterBackend* way = zone->xover1LimiterBackend();
    EXPECT_EQ(zone->LimiterBackend(1), way);
    EXPECT_EQ(zone->LimiterBackend(4), nullptr);
    EXPECT_EQ(zone->LimiterBackend(-2), nullptr);
    EXPECT_EQ(way->wayNumber(), 1);
    EXPECT_EQ(way->Hub()->TargetPath(), QStringLiteral("Limiter, XOver 01 Way 02 - Intermediate"));
    EXPECT_EQ(way->meterGRDriver()->netObjectName(), QStringLiteral("SM ZoneXOver LtrMeter GR 1 2"));
    EXPECT_EQ(way->meterOutputRHSDriver()->netObjectName(), QStringLiteral("SM ZoneXOver LtrMeter OutRHS 1 2"));
    ASSERT_NE(way->meterGRRHSDriver(), nullptr);
    EXPECT_EQ(zone->XOverLevelsHub()->TargetPath(), QStringLiteral("XOver Levels 01"));
    EXPECT_EQ(way->faderDriver(), zone->XOverLevelsHub()->DriverOfParam(0x1001));
    EXPECT_EQ(way->polarityDriver(), zone->XOverLevelsHub()->DriverOfParam(0x1005));
    EXPECT_EQ(zone->XOverHub()->DriverOfParam(0x1001), nullptr);
    int const mix = SM().MixerConfigurationHub()->GetMixNumberForXOver(0, 1);
    ASSERT_LT(mix, SM().unitNumberOfMixes());
    EXPECT_GE(Subscribers(UWORD(5384 + mix)), 1);
    EXPECT_GE(Subscribers(UWORD(5384 + mix + 3)), 1);
    EXPECT_GE(Subscribers(UWORD(5128 + mix + 3)), 1);
    EXPECT_NE(zone->xover2LimiterBackend()->Hub()->TargetPath(), QString());
    EXPECT_FALSE(zone->xover3LimiterBackend()->Hub()->HasTarget());   // no fourth way

    cLimiterBackend* own = zone->limiterBackend();
    ASSERT_NE(own->meterInputRHSDriver(), nullptr);
    EXPECT_EQ(own->meterInputRHSDriver()->netObjectName(), QStringLiteral("SM Zone Meter LimiterInRHS 01"));
    EXPECT_GE(Subscribers(5064 + 1), 1);

    // A way's threshold reaches the unit's way limiter.
    cParamHub* unit = Mirror("Limiter, XOver 01 Way 02 - Intermediate", 4);
    cParamHubCCDriver* threshold = unit->CCDriverForParam(0x1000, 0, 65535, false, false);
    ASSERT_TRUE(WaitForBuilder());
    way->thresholdDriver()->setValueUWORD(29000);
    EXPECT_TRUE(WaitFor([threshold] { return threshold->networkValue() == 29000; }, 5000));

    // The way's level and polarity are the zone's level control's: the page's edits reach it,
    // and another client's come back.
    log.Clear();
    cParamHub* levels = Mirror("XOver Levels 01", 8);
    cParamHubCCDriver* level = levels->CCDriverForParam(0x1001, 0, 65535, false, false);
    cParamHubBoolDriver* polarity = levels->BoolDriverForParam(0x1005);
    ASSERT_TRUE(WaitForBuilder());
    ASSERT_TRUE(WaitFor([&] { return way->faderDriver()->networkValue() == level->networkValue(); }, 5000));
    way->faderDriver()->setValueUWORD(30000);
    bool const inverted = !polarity->value();
    way->polarityDriver()->setValue(inverted);
    EXPECT_TRUE(WaitFor([level] { return level->networkValue() == 30000; }, 5000)) << level->networkValue();
    EXPECT_TRUE(WaitFor([&] { return polarity->value() == inverted; }, 5000));
    level->setValueUWORD(31000);
    EXPECT_TRUE(WaitFor([way] { return way->faderDriver()->networkValue() == 31000; }, 5000));
    EXPECT_TRUE(log.Errors().isEmpty()) << log.Errors().join(QLatin1Char('\n')).toStdString();
}

} // namespace

namespace
{
// Fewer zones: the unit builds every zone's objects again, and a zone that stays as it was
// links its compressor and limiter to the new ones.
TEST_F(cLimiterTest, AZoneThatStaysWhenTheZonesGoDownLinksToTheUnitsNewObjects)
{
    ASSERT_TRUE(ConnectAndLink());
    ASSERT_TRUE(Configure(false, 0));
    cZoneChannelBackend* zone = Zone(1);
    ASSERT_TRUE(WaitFor([zone] { return zone->channelConnectionCompleted(); }, 20000));
    ASSERT_TRUE(WaitForBuilder());
    cLimiterBackend* limiter = zone->limiterBackend();
    cParamHubCCDriver* threshold =
        Mirror("Limiter, ZoneChannel 02 - Intermediate", 4)->CCDriverForParam(0x1000, 0, 65535, false, false);
    cParamHubCCDriver* compThreshold =
        Mirror("Compressor, Zone Channel 02 - Intermediate", 53)->CCDriverForParam(0x1000, 0, 65535, false, false);
    ASSERT_TRUE(WaitForBuilder());
    zone->compressorBackend()->thresholdDriver()->setValueUWORD(30001);
    EXPECT_TRUE(WaitFor([compThreshold] { return compThreshold->networkValue() == 30001; }, 10000)) << compThreshold->networkValue();
    limiter->thresholdDriver()->setValueUWORD(29000);
    EXPECT_TRUE(WaitFor([threshold] { return threshold->networkValue() == 29000; }, 10000)) << threshold->networkValue();
    threshold->setValueUWORD(29500);
    EXPECT_TRUE(WaitFor([limiter] { return limiter->thresholdDriver()->networkValue() == 29500; }, 10000))
        << limiter->thresholdDriver()->networkValue();
}
} // namespace

}  // namespace test_limiter_backend
