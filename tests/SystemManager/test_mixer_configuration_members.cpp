// The system manager's side of the mixer configuration, with an offline ZRX-16 connected in
// this process: stereo pairs and zone changes sent from QML reach the unit, and the unit's
// report reaches every strip and crosspoint backend and the monitor point; every QML entry
// point ignores out-of-range input, connected or not.
#include "AppCoreFixture.h"
#include "OfflineUnit.h"

#include "SystemManager/CrosspointDrivers.h"

#include <QSignalSpy>
#include <climits>
#include <functional>
#include <gtest/gtest.h>

namespace test_mixer_configuration_members {

namespace {

constexpr int N = 16;
constexpr int M = 16;
constexpr int FADER = nMonitor::MONITOR_FADER;

class MixerConfigurationMembersTest : public cAppCoreFixture
{
protected:
    bool WithDiscovery() const override { return false; }

    // Its failures end only this helper: callers wrap it in ASSERT_NO_FATAL_FAILURE, since
    // every later step needs the unit's monitoring object.
    void ConnectOffline()
    {
        SM().runOfflineDunmole();
        ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit(); }, 60000));
        ASSERT_EQ(SM().unitNumberOfInputs(), N);
        ASSERT_EQ(SM().unitNumberOfMixes(), M);
        ASSERT_NE(SM().MonitoringObject(), nullptr);
    }

    // Sends a zone configuration and waits for the unit's report of it; busy tells whether the
    // application was busy (waiting for the report) right after sending.
    void ApplyZones(int zones, QList<bool> const& stereo, QList<int> const& ways, bool* busy = nullptr)
    {
        SM().setZonesConfig(zones, stereo, ways);
        if (busy)
            *busy = SM().isBusy();
        ASSERT_TRUE(WaitFor([&] { return SM().numberOfZones() == zones && SM().zonesXOverConfig() == ways &&
                                         SM().zonesStereoConfig() == stereo && !SM().isBusy(); },
                            10000));
        ASSERT_TRUE(nOfflineUnit::WaitForSettingsAtRest(SM().OfflineUnit()));
    }

    static QList<bool> Flags(int count, QList<int> const& set)
    {
        QList<bool> flags;
        for (int i = 0; i < count; ++i)
            flags << set.contains(i);
        return flags;
    }
    static QList<int> Ways(QList<int> first)
    {
        while (first.size() < M)
            first << 0;
        return first;
    }

    struct sPoint {
        int point, type, first, second;
        bool operator==(sPoint const& o) const
        {
            return point == o.point && type == o.type && first == o.first && second == o.second;
        }
    };
    sPoint Monitor()
    {
        cMonitoringNetObject const* m = SM().MonitoringObject();
        return {m->point(), m->channelType(), m->channel(), m->secondChannel()};
    }
};

TEST_F(MixerConfigurationMembersTest, StereoAndZoneChangesReachEveryBackend)
{
    ASSERT_NO_FATAL_FAILURE(ConnectOffline());
    QSignalSpy inputStereos(&SM(), &cSystemManager::inputStereosChanged);
    QSignalSpy zoneStereos(&SM(), &cSystemManager::zoneStereosChanged);
    QSignalSpy zoneCount(&SM(), &cSystemManager::numberOfZonesChanged);
    QSignalSpy spare(&SM(), &cSystemManager::numberOfSpareChannelsChanged);

    // Inputs 5 and 6 (pair 2) joined: the two strips and every crosspoint of both inputs.
    SM().setInputsStereoConfig(Flags(3, {2}));
    ASSERT_TRUE(WaitFor([&] { return !inputStereos.isEmpty(); }, 10000));
    EXPECT_EQ(SM().inputsStereoConfig(), Flags(N / 2, {2}));
    for (int i = 0; i < N; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(SM().inputChannelBackend(i)->isStereoLHS(), i == 4);
        EXPECT_EQ(SM().inputChannelBackend(i)->isStereoRHS(), i == 5);
        for (int z = 0; z < M; ++z) {
            EXPECT_EQ(SM().zoneInputCrossBackend(z, i)->isInputStereoLHS(), i == 4);
            EXPECT_EQ(SM().zoneInputCrossBackend(z, i)->isInputStereoRHS(), i == 5);
        }
    }

    // Four zones: zone 1 with two ways, zones 3 and 4 a stereo pair with three ways.
    int const zonesBefore = zoneCount.count();
    bool busy = false;
    ASSERT_NO_FATAL_FAILURE(ApplyZones(4, Flags(M / 2, {1}), Ways({2, 0, 3, 3}), &busy));
    EXPECT_TRUE(busy);
    EXPECT_GT(zoneCount.count(), zonesBefore);
    EXPECT_FALSE(zoneStereos.isEmpty());
    EXPECT_FALSE(spare.isEmpty());
    EXPECT_EQ(SM().numberOfSpareChannels(), M - (4 + 2 + 3 + 3));
    for (int u = 0; u < M; ++u) {
        SCOPED_TRACE(u);
        cZoneChannelBackend const* zone = SM().zoneChannelBackend(u);
        bool const inPair = u == 2 || u == 3;
        EXPECT_EQ(zone->isActive(), u < 4);
        EXPECT_EQ(zone->numberOfXOvers(), u == 0 ? 2 : (inPair ? 3 : 0));
        EXPECT_EQ(zone->isStereoLHS(), u == 2);
        EXPECT_EQ(zone->isStereoRHS(), u == 3);
        for (int i = 0; i < N; ++i) {
            EXPECT_EQ(SM().zoneInputCrossBackend(u, i)->isZoneStereoLHS(), u == 2);
            EXPECT_EQ(SM().zoneInputCrossBackend(u, i)->isZoneStereoRHS(), u == 3);
        }
        for (int j = 0; j < M; ++j) {
            EXPECT_EQ(SM().zoneZoneCrossBackend(u, j)->isZoneToStereoLHS(), u == 2);
            EXPECT_EQ(SM().zoneZoneCrossBackend(u, j)->isZoneToStereoRHS(), u == 3);
            EXPECT_EQ(SM().zoneZoneCrossBackend(j, u)->isZoneFromStereoLHS(), u == 2);
            EXPECT_EQ(SM().zoneZoneCrossBackend(j, u)->isZoneFromStereoRHS(), u == 3);
        }
    }

    // Monitor points over that configuration. The crossover mixes follow the zones: zone 1's
    // ways on mixes 4 and 5, zone 3's on 6..8 and zone 4's on 9..11.
    struct sCase {
        char const* what;
        std::function<void()> call;
        sPoint expected;
    };
    sCase const cases[] = {
        {"mono zone 1", [this] { SM().monitorZonePoint(0, FADER); }, {FADER, 1, 0, 0}},
        {"left zone of the pair 3/4", [this] { SM().monitorZonePoint(2, FADER); }, {FADER, 1, 2, 3}},
        {"left input of the pair 5/6", [this] { SM().monitorInputPoint(4, 2); }, {2, 0, 4, 5}},
        {"way 2 of zone 1", [this] { SM().monitorXOverPoint(0, 1, FADER); }, {FADER, 1, 5, 5}},
        {"way 2 of the stereo zone 3", [this] { SM().monitorXOverPoint(2, 1, FADER); }, {FADER, 1, 7, 10}},
        {"a way the zone lacks: no mix", [this] { SM().monitorXOverPoint(0, 2, FADER); }, {FADER, 1, M, M}},
        {"point 0 clears whatever the input", [this] { SM().monitorInputPoint(99, 0); }, {0, 2, -1, -1}},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        EXPECT_TRUE(Monitor() == c.expected) << Monitor().point << " " << Monitor().type << " " << Monitor().first
                                             << " " << Monitor().second;
    }
    SM().monitorZonePoint(2, FADER);
    EXPECT_FALSE(SM().monitorPointInfo().isEmpty());
    // A name or colour change re-reads the monitor point's text only for the monitored channel.
    QSignalSpy info(&SM(), &cSystemManager::monitorPointInfoChanged);
    SM().InputNameColourChanged(2);
    SM().ZoneNameColourChanged(3);
    SM().GroupNameColourChanged(2);
    EXPECT_EQ(info.count(), 0);
    SM().ZoneNameColourChanged(2);
    EXPECT_EQ(info.count(), 1);

    // A stereo change alone: sent without the busy state, reported as a stereo change, the
    // zone count unchanged; and every zone report clears the monitoring point.
    int const zonesNow = zoneCount.count();
    int const stereosNow = zoneStereos.count();
    ASSERT_NO_FATAL_FAILURE(ApplyZones(4, Flags(M / 2, {}), Ways({2, 0, 3, 3}), &busy));
    EXPECT_FALSE(busy);
    EXPECT_EQ(Monitor().point, 0);
    EXPECT_EQ(zoneCount.count(), zonesNow);
    EXPECT_GT(zoneStereos.count(), stereosNow);
    // The held configuration again: nothing to send.
    SM().setZonesConfig(4, Flags(M / 2, {}), Ways({2, 0, 3, 3}));
    EXPECT_FALSE(SM().isBusy());
    EXPECT_FALSE(SM().zoneChannelBackend(2)->isStereoLHS());
    EXPECT_FALSE(SM().zoneInputCrossBackend(3, 0)->isZoneStereoRHS());
}

TEST_F(MixerConfigurationMembersTest, OutOfRangeInputIsIgnoredConnectedOrNot)
{
    using ePatch = cChannelMapperDiscovery::ePatchType;
    // Each call of a QML entry point with input outside the unit; none may change anything.
    auto const badCalls = [this] {
        SM().setZonesConfig(M + 1, Flags(M / 2, {}), Ways({}));
        SM().setZonesConfig(-1, Flags(M / 2, {}), Ways({}));
        SM().setZonesConfig(2, {}, {});
        SM().setZonesConfig(2, Flags(M / 2, {}), Ways({1000}));
        SM().monitorZonePoint(-1, FADER);
        SM().monitorZonePoint(M, FADER);
        SM().monitorZonePoint(0, 99);
        SM().monitorZonePoint(0, -1);
        SM().monitorInputPoint(N, FADER);
        SM().monitorInputPoint(-5, FADER);
        SM().monitorXOverPoint(-1, 0, FADER);
        SM().monitorXOverPoint(M, 0, FADER);
        SM().monitorXOverPoint(0, 0, 99);
        SM().CrosspointGroupAssignmentsChanged(-1, 0);
        SM().CrosspointGroupAssignmentsChanged(0, M);
        SM().CrosspointGroupAssignmentsChanged(N, 0);
        SM().gridItemsChanged(0, {4}, {true, true});   // a state without its pair
        SM().gridItemsChanged(0, {4, 99, 7, -1}, {true, true});
        SM().gridItemsChanged(0, {9, 0}, {true});
        EXPECT_EQ(SM().createGenericNumberedGridSelection(nullptr, "n", 1, 1, 10, 0, 1, false, 100), nullptr);
        EXPECT_EQ(SM().createGenericNumberedGridSelection(nullptr, "n", 1, 1, 10, 5, 1, false, -1), nullptr);
        EXPECT_EQ(SM().createGenericNumberedGridSelection(nullptr, "n", 1, INT_MIN, INT_MAX, 5, 1, false, 100), nullptr);
        EXPECT_EQ(SM().OutputPolarityDriver(ePatch(4), 12), nullptr);
        EXPECT_EQ(SM().OutputPolarityDriver(ePatch(4), -1), nullptr);
        EXPECT_EQ(SM().OutputPolarityDriver(ePatch(7), 128), nullptr);
        EXPECT_EQ(SM().OutputPolarityDriver(ePatch(9), 0), nullptr);
        QStringList bytes;
        for (int i = 0; i < 51; ++i)
            bytes << QStringLiteral("1");
        EXPECT_EQ(SM().verifyMIDIFromQString(bytes.join(' '), 10), -50);
        EXPECT_TRUE(SM().convertMIDIOrCustomIPToQString({-1, 256, 5000}, 16).isEmpty());
    };

    // Without a unit every call does nothing and the answers are empty.
    badCalls();
    SM().monitorZonePoint(0, FADER);
    SM().monitorClear();
    EXPECT_EQ(SM().numberOfZones(), 0);
    EXPECT_EQ(SM().numberOfSpareChannels(), 0);
    EXPECT_TRUE(SM().inputsStereoConfig().isEmpty());
    EXPECT_TRUE(SM().zonesXOverConfig().isEmpty());
    EXPECT_TRUE(SM().monitorPointInfo().isEmpty());
    EXPECT_EQ(SM().createOutputPolaritySelection(), nullptr);
    EXPECT_FALSE(SM().isBusy());

    ASSERT_NO_FATAL_FAILURE(ConnectOffline());
    SM().monitorZonePoint(1, FADER);
    sPoint const point = Monitor();
    int const zones = SM().numberOfZones();
    QList<int> const ways = SM().zonesXOverConfig();
    QList<bool> const inputPairs = SM().inputsStereoConfig();
    badCalls();
    EXPECT_FALSE(SM().isBusy());
    EXPECT_TRUE(Monitor() == point);
    WaitFor([] { return false; }, 300);   // anything sent would have been reported back by now
    EXPECT_EQ(SM().numberOfZones(), zones);
    EXPECT_EQ(SM().zonesXOverConfig(), ways);
    EXPECT_EQ(SM().inputsStereoConfig(), inputPairs);

    // The same entry points with input inside the unit still work.
    EXPECT_NE(SM().OutputPolarityDriver(ePatch(4), 0), nullptr);
    QObject* numbers = SM().createGenericNumberedGridSelection(nullptr, "n", 1, 1, 10, 5, 1, true, 100);
    ASSERT_NE(numbers, nullptr);
    delete numbers;
    QObject* polarities = SM().createOutputPolaritySelection();
    ASSERT_NE(polarities, nullptr);
    delete polarities;
    // A list longer than the unit's pairs sends the pairs it has.
    SM().setInputsStereoConfig(QList<bool>() << true << false << true << false << false << false << false << true
                                             << true << true);
    EXPECT_TRUE(WaitFor([this] { return SM().inputsStereoConfig() == Flags(N / 2, {0, 2, 7}); }, 10000));
}

} // namespace

}  // namespace test_mixer_configuration_members
