// Crosspoint operations and monitor points: group-assignment changes reach the one crosspoint
// concerned, the confirm pass makes gain and mute drivers on a real hub for assigned
// crosspoints only (linked to a unit object registered here), and monitor requests become
// the channel numbers handed to the monitoring object.
#include "MixerConfigurationSides.h"
#include "RecordingNetObject.h"
#include "SyscallFixture.h"
#include "Common/Qt/NonVolatileStorageManager.h"
#include "SystemManager/CrosspointDrivers.h"
#include "SystemManager/SystemManagerMixerConfigurationDiscovery.h"
#include "UnitFirmware/Core/Mixing/MixerConfigurationNonVolatile.h"
#include "SystemManager/ParamHub.h"

#include <QList>
#include <QMetaEnum>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace test_crosspoint_drivers {

namespace {

// Stands in for both input and zone strips. The class under test is handed lists of these through
// its InputStripsFor and ZoneStripsFor templates, so the three accessors must keep the names and
// return types used there.
struct cFakeStrip {
    int mChannel;
    bool mLeft;
    int mWays;
    int channelNumber() const { return mChannel; }
    bool isStereoLHS() const { return mLeft; }
    int numberOfXOvers() const { return mWays; }
};

// An input-to-zone crosspoint backend as the operations see it: its gain and mute drivers
// are made on the crosspoint hub the first time it is found assigned.
struct cFakeCrosspoint {
    // Left null when a case needs no drivers; ConfirmAdditionalDrivers then counts the call and
    // returns.
    cParamHub* mHub = nullptr;
    int mIndex = 0;
    bool mAssigned = false;
    // The two counters record calls, not results, so a test can tell "not called" from "called,
    // but had nothing to do".
    int mGroupChanges = 0;
    int mConfirms = 0;
    cParamHubCCDriver* mGain = nullptr;
    cParamHubBoolDriver* mMute = nullptr;
    void GroupAssignmentsChanged() { ++mGroupChanges; }
    void ConfirmAdditionalDrivers()
    {
        // Counted before the guard, so unassigned crosspoints and those that already have drivers
        // show up as visited too.
        ++mConfirms;
        // The mGain check makes a repeated pass harmless: a second call for an assigned crosspoint
        // neither replaces the pointer nor asks the hub for another driver.
        if (!mAssigned || mGain || !mHub)
            return;
        // Each crosspoint takes two consecutive parameters, gain on the even offset and mute on
        // the odd one. Crosspoint 6 therefore uses PARAMETER_BASE + 12 and + 13, and the tests
        // below compute the same offsets.
        mGain = mHub->CCDriverForParam(static_cast<UWORD>(PARAMETER_BASE + 2 * mIndex), 17408, 35328, false, false);
        mMute = mHub->BoolDriverForParam(static_cast<UWORD>(PARAMETER_BASE + 2 * mIndex + 1));
    }
};

// Writes each call down as text, "set point type first second" or "clear", so that a whole
// sequence of requests can be compared with one string list. In the expected texts the type is 0
// for inputs and 1 for zones and crossover ways.
struct cFakeMonitoring {
    QStringList mCalls;
    QString mInfo = "Off";
    void ClearMonitoringPoint() { mCalls << "clear"; }
    void SetMonitoringPoint(int point, int type, int first, int second)
    {
        mCalls << QStringLiteral("set %1 %2 %3 %4").arg(point).arg(type).arg(first).arg(second);
    }
    QString monitoringPointInfo() const { return mInfo; }
};

class cCrosspointDriversTest : public cSyscallFixture
{
protected:
    // Owns the crosspoints by value; mCrosspoints holds pointers into it, so the vector must not
    // grow or be reassigned while those pointers are in use.
    std::vector<cFakeCrosspoint> mStore;
    QList<cFakeCrosspoint*> mCrosspoints;
    void MakeCrosspoints(int count, cParamHub* hub)
    {
        // Sized in full before any address is taken; adding elements one by one could reallocate
        // and leave the earlier pointers dangling. It also resets all counters and driver pointers
        // left from an earlier call.
        mStore.assign(size_t(count), cFakeCrosspoint());
        mCrosspoints.clear();
        for (int i = 0; i < count; ++i) {
            mStore[size_t(i)].mHub = hub;
            mStore[size_t(i)].mIndex = i;
            mCrosspoints << &mStore[size_t(i)];
        }
    }
};

// The list is flat, one block of 64 inputs per zone, so the position is zone * 64 + input: input 3
// of zone 2 gives 2 * 64 + 3 = 131. Every crosspoint is checked in each case, which also catches a
// change that lands on a neighbour.
TEST_F(cCrosspointDriversTest, GroupChangeReachesTheOneCrosspointConcerned)
{
    cCrosspointDrivers drivers;
    drivers.SetUnitCounts(64, 4);
    MakeCrosspoints(64 * 4, nullptr);
    drivers.SetZoneInputCrosspoints(cCrosspointDrivers::CrosspointsFor(&mCrosspoints, true));
    struct sCase {
        int input, zone, position;   // -1: nothing reached
    };
    // Checking the computed position alone would not be enough: input 64 of zone 0 would give 64,
    // which is input 0 of zone 1, and input -1 of zone 1 would give 63. Both lie inside the list,
    // so input and zone each need their own range check. The last pair would overflow an int if
    // multiplied before being checked.
    QList<sCase> const cases = {{3, 2, 131}, {63, 3, 255}, {0, 0, 0}, {0, 4, -1}, {64, 0, -1}, {-1, 1, -1}, {5, -1, -1},
                                {2147483647, 2147483647, -1}};
    for (auto const& c : cases) {
        SCOPED_TRACE(QStringLiteral("input %1 zone %2").arg(c.input).arg(c.zone).toStdString());
        for (auto& x : mStore)
            x.mGroupChanges = 0;
        drivers.CrosspointGroupAssignmentsChanged(c.input, c.zone);
        // With position -1 no index matches, so all 256 counters have to be 0.
        for (int i = 0; i < int(mStore.size()); ++i)
            EXPECT_EQ(mStore[size_t(i)].mGroupChanges, i == c.position ? 1 : 0) << i;
    }
    drivers.Clear();
    // The last case above reset the counters and reached nothing, so a 1 at position 131 could
    // come from this call alone.
    drivers.CrosspointGroupAssignmentsChanged(3, 2);   // no lists: nothing
    EXPECT_EQ(mStore[131].mGroupChanges, 0);
}

TEST_F(cCrosspointDriversTest, ConfirmMakesDriversForAssignedCrosspointsOnly)
{
    cRecordingNetObject* unit = nullptr;
    cParamHub* hub = nullptr;
    {
        // Unit object and hub are created under the message lock, and the scope releases it before
        // the messages are pumped. The hub gets the unit object's name and instance, "Mixer" and
        // 16, as what it links to.
        cSyscallMessagesPollLocker lock;
        unit = new cRecordingNetObject("Mixer", 16);
        hub = new cParamHub("SM Test Crosspoints", "Mixer", 16);
    }
    MakeCrosspoints(8, hub);
    for (int i : {1, 4, 6})
        mStore[size_t(i)].mAssigned = true;
    // Shares crosspoints 6 and 7 with the input list, so one crosspoint can be confirmed through
    // two lists and the second pass can be seen to add nothing.
    QList<cFakeCrosspoint*> zoneZone = {&mStore[6], &mStore[7]};
    cCrosspointDrivers drivers;
    drivers.SetZoneInputCrosspoints(cCrosspointDrivers::CrosspointsFor(&mCrosspoints, true));
    drivers.SetZoneZoneCrosspoints(cCrosspointDrivers::CrosspointsFor(&zoneZone, false));

    // The expander list was not set. The counts of exactly 1 further down show that this call did
    // not fall back on one of the other two lists.
    drivers.ConfirmAllZoneExpanderCrosspointAdditionalDrivers();   // no such list: nothing
    drivers.ConfirmAllZoneInputCrosspointAdditionalDrivers();
    for (auto const& x : mStore)
        EXPECT_EQ(x.mConfirms, 1);
    // The drivers reach the unit's inform list through the link, so the counts there mean
    // something once the link is up.
    ASSERT_TRUE(PumpUntilLinked());
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        bool const made = i == 1 || i == 4 || i == 6;
        EXPECT_EQ(mStore[size_t(i)].mGain != nullptr, made);
        // Checked at the unit's end of the link: an assigned crosspoint has one subscriber on its
        // gain parameter, an unassigned one has none.
        EXPECT_EQ(unit->GetNumberOfInformListItems(static_cast<UWORD>(PARAMETER_BASE + 2 * i)), made ? 1 : 0);
    }
    // Again, and over the zone-zone list: nothing new is made for crosspoints that have theirs.
    auto* gain = mStore[6].mGain;
    // Assigned after the first pass, so crosspoint 7 was visited once without getting drivers and
    // has to get them now. This is why confirming must be repeatable after an assignment change.
    mStore[7].mAssigned = true;
    drivers.ConfirmAllZoneZoneCrosspointAdditionalDrivers();
    EXPECT_EQ(mStore[6].mGain, gain);
    EXPECT_NE(mStore[7].mGain, nullptr);
    // Crosspoint 0 is not in the zone-zone list, so its count stays at the 1 from the input pass.
    EXPECT_EQ(mStore[0].mConfirms, 1);
    ASSERT_TRUE(PumpUntilLinked());
    // Offset 12 is the gain of crosspoint 6, confirmed twice and still subscribed once; offset 14
    // is the gain of crosspoint 7, new in this pass.
    EXPECT_EQ(unit->GetNumberOfInformListItems(static_cast<UWORD>(PARAMETER_BASE + 12)), 1);
    EXPECT_EQ(unit->GetNumberOfInformListItems(static_cast<UWORD>(PARAMETER_BASE + 14)), 1);
    {
        cSyscallMessagesPollLocker lock;
        // The hub goes before the unit object it is linked to, both under the lock.
        delete hub;
        delete unit;
    }
}

TEST_F(cCrosspointDriversTest, MonitorRequestsBecomeChannelNumbers)
{
    // 16 mixes, 4 zones: zone 0 mono with 2 ways (mixes 4, 5), zone 1 mono without ways,
    // zones 2/3 a stereo pair with 3 ways (left 6..8, right 9..11); as the configuration hub
    // answers, with the number of mixes for no mix.
    auto mixFor = [](int zone, int way) {
        if (zone == 0 && way >= 0 && way < 2)
            return 4 + way;
        if ((zone == 2 || zone == 3) && way >= 0 && way < 3)
            return (zone == 2 ? 6 : 9) + way;
        return zone == 7 ? -3 : 16;   // zone 7: a wild answer
    };
    // The position in the list is the zone number. Zone 5 claims to be the left of a pair but has
    // neither ways nor a right-hand strip after it, which tests the edge of the pair logic.
    QList<cFakeStrip*> zones = {new cFakeStrip{0, false, 2}, new cFakeStrip{1, false, 0}, new cFakeStrip{2, true, 3},
                                new cFakeStrip{3, false, 3}, new cFakeStrip{4, false, 0}, new cFakeStrip{5, true, 0}};
    QList<cFakeStrip*> inputs = {new cFakeStrip{0, true, 0}, new cFakeStrip{1, false, 0}, new cFakeStrip{2, false, 0}};

    cCrosspointDrivers drivers;
    // Connected before SetMonitoring, since the first change of the info text is expected from
    // that call.
    QSignalSpy infoChanged(&drivers, &cCrosspointDrivers::monitorPointInfoChanged);
    drivers.SetUnitCounts(64, 16);
    drivers.SetStrips(cCrosspointDrivers::InputStripsFor(&inputs), cCrosspointDrivers::ZoneStripsFor(&zones));
    EXPECT_EQ(drivers.GetMixNumberForXOver(0, 1), 16);   // no configuration yet
    drivers.SetMixForXOver(mixFor);
    // Way 1 of zone 0 is 4 + 1 = 5, and way 2 of zone 3 is 9 + 2 = 11. A right-hand zone is looked
    // up on its own here, not through its left partner.
    EXPECT_EQ(drivers.GetMixNumberForXOver(0, 1), 5);
    EXPECT_EQ(drivers.GetMixNumberForXOver(3, 2), 11);
    EXPECT_EQ(drivers.GetMixNumberForXOver(1, 0), 16);   // a way the zone does not have: no mix
    EXPECT_EQ(drivers.GetMixNumberForXOver(7, 0), 16);   // an answer outside the mixes: no mix

    // Without a monitoring object every call does nothing.
    drivers.monitorZonePoint(0, nMonitor::MONITOR_FADER);
    drivers.monitorClear();
    EXPECT_EQ(drivers.monitorPointInfo(), "");

    // The test keeps ownership and deletes the object at the end, so the raw pointer stays usable
    // for reading mCalls while the adapter forwards to it.
    auto* monitoring = new cFakeMonitoring;
    drivers.SetMonitoring(std::make_unique<cMonitoringPointFor<cFakeMonitoring>>(monitoring));
    EXPECT_EQ(infoChanged.count(), 1);
    // Read by property name, the way a QML binding does, which also proves that the property is
    // declared.
    EXPECT_EQ(drivers.property("monitorPointInfo").toString(), "Off");
    QMetaEnum const points = QMetaEnum::fromType<nMonitor::eMonitorSourcePoint>();
    // The numbers are passed on as they are, so the enum values are part of the contract. With 15
    // keys, 0 to 14, the value 15 used below is the first unknown point.
    EXPECT_EQ(points.keyToValue("MONITOR_FADER"), 13);
    EXPECT_EQ(points.keyCount(), 15);

    struct sCase {
        char const* what;
        std::function<void()> call;
        QStringList expected;
    };
    // A left strip asks for its own channel and the next, so zone 2 gives 2 and 3; a mono strip
    // gives its channel twice. For a crossover way of a pair both zones are looked up: way 1 of
    // zone 2 is 6 + 1 = 7 and of zone 3 is 9 + 1 = 10. A missing way still sends a request, with
    // 16 for both channels, while a strip outside the list sends none. Point 0 clears before any
    // strip or way is looked at.
    QList<sCase> const cases = {
        {"mono zone", [&] { drivers.monitorZonePoint(4, nMonitor::MONITOR_FADER); }, {"set 13 1 4 4"}},
        {"left zone of a pair", [&] { drivers.monitorZonePoint(2, nMonitor::MONITOR_PEQ); }, {"set 6 1 2 3"}},
        {"left input of a pair", [&] { drivers.monitorInputPoint(0, nMonitor::MONITOR_PREAMP); }, {"set 1 0 0 1"}},
        {"mono input", [&] { drivers.monitorInputPoint(2, nMonitor::MONITOR_GATE); }, {"set 3 0 2 2"}},
        {"point 0 clears whatever the input", [&] { drivers.monitorInputPoint(99, 0); }, {"clear"}},
        {"point 0 clears whatever the zone", [&] { drivers.monitorZonePoint(-5, 0); }, {"clear"}},
        {"zone outside the list", [&] { drivers.monitorZonePoint(6, nMonitor::MONITOR_FADER); }, {}},
        {"input outside the list", [&] { drivers.monitorInputPoint(-1, nMonitor::MONITOR_FADER); }, {}},
        {"unknown point", [&] { drivers.monitorZonePoint(0, 15); }, {}},
        {"negative point", [&] { drivers.monitorXOverPoint(0, 0, -1); }, {}},
        {"mono crossover way", [&] { drivers.monitorXOverPoint(0, 1, nMonitor::MONITOR_LIMITER); }, {"set 14 1 5 5"}},
        {"crossover way of a pair", [&] { drivers.monitorXOverPoint(2, 1, nMonitor::MONITOR_LIMITER); },
         {"set 14 1 7 10"}},
        {"way the zone lacks", [&] { drivers.monitorXOverPoint(1, 0, nMonitor::MONITOR_LIMITER); }, {"set 14 1 16 16"}},
        {"left pair without ways", [&] { drivers.monitorXOverPoint(5, 0, nMonitor::MONITOR_DELAY); },
         {"set 11 1 16 16"}},
        {"zone outside the unit", [&] { drivers.monitorXOverPoint(300, 0, nMonitor::MONITOR_DELAY); },
         {"set 11 1 16 16"}},
        {"crossover point 0", [&] { drivers.monitorXOverPoint(300, 9, 0); }, {"clear"}},
        {"clear", [&] { drivers.monitorClear(); }, {"clear"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        monitoring->mCalls.clear();
        c.call();
        EXPECT_EQ(monitoring->mCalls, c.expected);
    }
    // The rejected point leaves an entry in the log besides leaving the monitoring object alone.
    EXPECT_TRUE(mLog.HasError("Unknown monitor point 15 ignored"));

    // The calls QML makes arrive through the meta-object as well.
    monitoring->mCalls.clear();
    // Looked up by name and argument types at run time, so it fails if the method stops being
    // invokable or takes other types.
    ASSERT_TRUE(QMetaObject::invokeMethod(&drivers, "monitorZonePoint", Q_ARG(int, 0), Q_ARG(int, 13)));
    EXPECT_EQ(monitoring->mCalls, QStringList({"set 13 1 0 0"}));

    // Drops the monitoring adapter and the strip lists, so it has to come before the deletes
    // below; drivers itself lives until the end of the test. Losing the adapter counts as a change
    // of the info text, hence the second signal.
    drivers.Clear();
    EXPECT_EQ(infoChanged.count(), 2);
    EXPECT_EQ(drivers.monitorPointInfo(), "");
    delete monitoring;
    qDeleteAll(zones);
    qDeleteAll(inputs);
}

// Crossover ways monitored with the mixes the application's configuration hub learnt from the
// unit's own "Mixer Configuration" object: six zones, zones 0 and 1 with two ways each
// (mixes 6, 7 and 8, 9).
TEST_F(cCrosspointDriversTest, CrossoverMixesFromTheConfigurationHub)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared before the unit object that is built on it, and so destroyed after it; the same
    // holds for side.
    cNonVolatileStorageManager storage(dir.filePath("nv.bin"), 4096, true, false);
    cUnitSide side;
    cMixerConfigurationNonVolatile* unit = nullptr;
    {
        cSyscallMessagesPollLocker lock;
        unit = new cMixerConfigurationNonVolatile(storage, &side, 16, 16, 16);
        side.mConfig = unit;
        unit->SetNumberOfZones(6);
        // Two ways each for zones 0 and 1 must agree with the strips made further down, because
        // the strips and the hub both describe the same ways.
        unit->SetXOverWays(0, 2);
        unit->SetXOverWays(1, 2);
    }
    cOwnerRecorder owner;
    auto hub = std::make_unique<cSystemManagerMixerConfigurationDiscovery>(owner);
    ASSERT_TRUE(PumpUntilLinked());
    // The hub learns zones and ways through messages and Qt events that can trigger each other, so
    // several rounds of both are run before its answers are used.
    for (int i = 0; i < 4; ++i) {
        Pump();
        QCoreApplication::processEvents();
    }
    QList<cFakeStrip*> zones;
    for (int z = 0; z < 6; ++z)
        zones << new cFakeStrip{z, false, z < 2 ? 2 : 0};
    cCrosspointDrivers drivers;
    drivers.SetUnitCounts(16, 16);
    // No input strips are needed: crossover requests work from the zone strips and the
    // configuration.
    drivers.SetStrips(nullptr, cCrosspointDrivers::ZoneStripsFor(&zones));
    drivers.SetMixerConfiguration(hub.get());
    auto* monitoring = new cFakeMonitoring;
    drivers.SetMonitoring(std::make_unique<cMonitoringPointFor<cFakeMonitoring>>(monitoring));

    drivers.monitorXOverPoint(1, 1, nMonitor::MONITOR_FADER);
    drivers.monitorXOverPoint(0, 0, nMonitor::MONITOR_FADER);
    drivers.monitorXOverPoint(2, 0, nMonitor::MONITOR_FADER);   // zone 2 has no ways
    // Way mixes start at 6 and run on zone by zone: way 1 of zone 1 is 8 + 1 = 9 and way 0 of zone
    // 0 is 6. Zone 2 has no way, so 16 stands for no mix.
    EXPECT_EQ(monitoring->mCalls, QStringList({"set 13 1 9 9", "set 13 1 6 6", "set 13 1 16 16"}));

    // The drivers hold the hub and the monitoring object, so they let go of both before either is
    // destroyed.
    drivers.Clear();
    delete monitoring;
    qDeleteAll(zones);
    hub.reset();
    // Runs deletions the hub may have postponed with deleteLater, so that nothing on the
    // application's side is left when the unit object goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
        cSyscallMessagesPollLocker lock;
        delete unit;
    }
}

}   // namespace

}  // namespace test_crosspoint_drivers
