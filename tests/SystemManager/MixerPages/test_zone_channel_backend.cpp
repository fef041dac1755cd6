// The zone strips of a system manager connected to an offline unit in this process: what the
// unit's objects report reaches the strips' drivers, what the strips' drivers are set to reaches
// the unit's objects, zones outside the configuration link only once they are taken in, and
// stereo pairs share one set of controls.
#include "InputStripUnitFixture.h"
#include "OfflineUnit.h"

#include "SystemManager/MixerPages/ZoneChannelBackend.h"

#include <QPointer>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

namespace test_zone_channel_backend {

namespace
{

// Drives zone strips through a live system manager and checks both ends of each link. Tests first
// call ConnectAndLink, since strip drivers carry unit values only after their links are answered.
// They then act on one side, by SendToUnit, a strip setter or ApplyZones, and poll the other side
// with WaitFor, because changes travel asynchronously. Mirror hubs give a second view of the
// unit's objects, independent of the strip under test. Zone arguments are zero-based, while object
// names and numbered names count from one.
class cZoneStripTest : public cInputStripUnitFixture
{
protected:
    cZoneChannelBackend* Zone(int zone) { return SM().zoneChannelBackend(zone); }

    // Connected, and zone's first links answered.
    bool ConnectAndLink(int zone, nZRXUnitType::eZRXUnitType type = nZRXUnitType::ZRX_64_BRINDLET)
    {
        // The unit type fixes how many mixes and zones there are, so tests relying on a zone count
        // choose it here.
        if (!RunOffline(type))
            return false;
        cZoneChannelBackend* strip = Zone(zone);
        // The waits run in order: the strip's own links first, up to 10 seconds, then the builder.
        // A null strip or a timeout yields false, which callers turn into a fatal assertion.
        return strip && WaitFor([strip] { return strip->channelConnectionCompleted(); }, 10000) && WaitForBuilder();
    }

    // Sends a zone configuration and waits for the unit's report of it.
    bool ApplyZones(int zones, QList<bool> const& stereo, QList<int> const& ways)
    {
        // This only starts the change. The new configuration counts as applied when the system
        // manager holds it again, which the wait below looks for.
        SM().setZonesConfig(zones, stereo, ways);
        // Zone count, stereo flags and ways must all match in the same poll with the manager no
        // longer busy, so a half-applied configuration does not pass. The waits are evaluated as
        // the argument, hence finished before SettledAfter is entered.
        return nOfflineUnit::SettledAfter(WaitFor([&] { return SM().numberOfZones() == zones && SM().zonesStereoConfig() == stereo &&
                                    SM().zonesXOverConfig() == ways && !SM().isBusy(); },
                       60000) &&
               WaitForBuilder(), SM().OfflineUnit());
    }

    // Takes pair indexes, not zones: pair p covers zone indexes 2p and 2p + 1, so Pairs({2}) joins
    // indexes 4 and 5, shown as zones 5/6. An empty list makes every zone mono.
    QList<bool> Pairs(std::initializer_list<int> stereo)
    {
        QList<bool> flags;
        // The list needs one flag for each pair of mixes on the unit, including mixes beyond the
        // configured zones. An index past the last pair simply sets nothing.
        for (int p = 0; p < SM().unitNumberOfMixes() / 2; ++p)
            flags << (std::find(stereo.begin(), stereo.end(), p) != stereo.end());
        return flags;
    }
};

// The parameter numbers below are computed from this index, but the object names spell out 03.
// Another value here needs those strings changed as well.
constexpr int ZONE = 2;   // zone 3

TEST_F(cZoneStripTest, ChangesMadeOnTheUnitReachTheZonesDrivers)
{
    ASSERT_TRUE(ConnectAndLink(ZONE));
    cZoneChannelBackend* zone = Zone(ZONE);
    EXPECT_TRUE(zone->isActive());
    EXPECT_TRUE(zone->IntermediateLinksMade());

    // One message to a unit object, with the condition on the strip that proves it arrived.
    struct sCase {
        char const* object;
        UWORD method;
        QByteArray data;
        std::function<bool()> arrived;
    };
    // Order matters. Mute and delay bypass are sent both ways, so at least one step is a real
    // change whatever the unit started with, and priority input 4 is set before 255 clears it to
    // null. Group assignments take 32 parameters per zone: group 7 of index 2 is 0x7AE0 + 64 + 7 =
    // 0x7B27.
    std::vector<sCase> const cases = {
        {"Mixer", UWORD(0x71C0 + ZONE), Byte(1), [zone] { return zone->muteSwitchDriver()->value(); }},
        {"Mixer", UWORD(0x71C0 + ZONE), Byte(0), [zone] { return !zone->muteSwitchDriver()->value(); }},
        {"Mixer", UWORD(0x7100 + ZONE), Word(30000), [zone] { return zone->faderDriver()->networkValue() == 30000; }},
        {"Mixer", UWORD(0x7240 + ZONE), Word(20), [zone] { return zone->balanceDriver()->networkValue() == 20; }},
        {"Mixer", UWORD(0x7AE0 + 32 * ZONE + 7), Byte(1), [zone] { return zone->GroupAssignmentDriver(7)->value(); }},
        {"Delay, ZoneChannel 03 - Intermediate", 0x1000, Word(960),
         [zone] { return zone->delayValueDriver()->GetNetworkValue() == 960; }},
        {"Delay, ZoneChannel 03 - Intermediate", 0x1001, Byte(0), [zone] { return !zone->delayBypassDriver()->GetValue(); }},
        {"Delay, ZoneChannel 03 - Intermediate", 0x1001, Byte(1), [zone] { return zone->delayBypassDriver()->GetValue(); }},
        {"Zone Channel Name Colour Manager", UWORD(0x1040 + ZONE), Byte(5), [zone] { return zone->colourIndex() == 5; }},
        {"Compressor, Zone Channel 03 - Intermediate", 0x1000, Word(30000),
         [zone] { return zone->compressorBackend()->thresholdDriver()->networkValue() == 30000; }},
        {"Multi Priority Ducker", UWORD(0x10C0 + ZONE), Byte(4),
         [this, zone] { return zone->priorityInput1() == SM().inputChannelBackend(4); }},
        {"Multi Priority Ducker", UWORD(0x10C0 + ZONE), Byte(255), [zone] { return !zone->priorityInput1(); }},
    };
    // Each message is waited for before the next is sent, since several rows write the same
    // parameter and a later one would overwrite the earlier. A failed send ends the test; a value
    // that fails to arrive is reported and the remaining rows still run.
    for (sCase const& c : cases) {
        ASSERT_TRUE(SendToUnit(c.object, c.method, c.data)) << c.object;
        EXPECT_TRUE(WaitFor(c.arrived, 5000)) << c.object << " 0x" << std::hex << c.method;
    }
    // Relies on the table having left colour index 5 in place.
    EXPECT_EQ(zone->colour(), SM().colourForIndex(5));
}

TEST_F(cZoneStripTest, EditsInTheZonesDriversReachTheUnitsObjects)
{
    ASSERT_TRUE(ConnectAndLink(ZONE));
    cZoneChannelBackend* zone = Zone(ZONE);

    // These drivers attach to the unit's objects separately from the strip's own, so a value seen
    // here has travelled through the unit.
    cParamHub* mixer = Mirror("Mixer", 33504);
    cParamHubBoolDriver* mute = mixer->BoolDriverForParam(UWORD(0x71C0 + ZONE));
    cParamHubCCDriver* fader = mixer->CCDriverForParam(UWORD(0x7100 + ZONE), 0, 65535, false, false);
    cParamHubCCDriver* balance = mixer->CCDriverForParam(UWORD(0x7240 + ZONE), 0, 65535, false, false);
    cParamHub* delay = Mirror("Delay, ZoneChannel 03 - Intermediate", 2);
    cParamHubCCDriver* delayValue = delay->CCDriverForParam(0x1000, 0, 65535, false, false);
    cParamHubBoolDriver* delayBypass = delay->BoolDriverForParam(0x1001);
    cParamHub* names = Mirror("Zone Channel Name Colour Manager", 128);
    cParamHubStringDriver* name = names->StringDriverForParam(UWORD(0x1000 + ZONE));
    cParamHubUBYTEDriver* colour = names->UBYTEDriverForParam(UWORD(0x1040 + ZONE));
    // The mirrors must be linked before their values are read below; otherwise the inverted
    // targets would not be based on what the unit holds.
    ASSERT_TRUE(WaitForBuilder());
    // Targets are the opposite of the present state, so the later waits cannot be met by a value
    // that was already there.
    bool const muted = !mute->value();
    bool const bypassed = !delayBypass->value();

    // Created before the edits so that no emission is missed. At least one is required rather than
    // exactly one, as the name also comes back from the unit.
    QSignalSpy named(zone, &cZoneChannelBackend::nameChanged);
    zone->muteSwitchDriver()->setValue(muted);
    zone->faderDriver()->setValueUWORD(31000);
    zone->balanceDriver()->setValueUWORD(50);
    zone->delayValueDriver()->SetNetworkValue(1234);
    zone->delayBypassDriver()->setValue(bypassed);
    zone->setName(QStringLiteral("Foyer"));
    zone->setColourIndex(3);
    zone->setColourIndex(8);   // no such colour: ignored
    EXPECT_TRUE(WaitFor([mute, muted] { return mute->value() == muted; }, 5000));
    EXPECT_TRUE(WaitFor([fader] { return fader->networkValue() == 31000; }, 5000));
    EXPECT_TRUE(WaitFor([balance] { return balance->networkValue() == 50; }, 5000));
    EXPECT_TRUE(WaitFor([delayValue] { return delayValue->networkValue() == 1234; }, 5000));
    EXPECT_TRUE(WaitFor([delayBypass, bypassed] { return delayBypass->value() == bypassed; }, 5000));
    EXPECT_TRUE(WaitFor([name] { return name->value() == QStringLiteral("Foyer"); }, 5000));
    EXPECT_TRUE(WaitFor([colour] { return colour->value() == 3; }, 5000));
    // The prefix is the index plus one: 2 gives "3: ".
    EXPECT_EQ(zone->numberedName(), QStringLiteral("3: Foyer"));
    EXPECT_GE(named.count(), 1);

    // A second client renames the zone: the strip follows.
    name->setValue(QStringLiteral("Bar"));
    EXPECT_TRUE(WaitFor([zone] { return zone->name() == QStringLiteral("Bar"); }, 5000));
}

// Zones 5/6 become a pair: the right half shows its partner's numbered name, only the left
// half offers the right's meter and backend, and a signal reaches both halves of any change of
// their outputs.
TEST_F(cZoneStripTest, AStereoPairSharesTheLeftHalfsControls)
{
    // Waits on the right half, index 5, whose signals and outputs are examined below.
    ASSERT_TRUE(ConnectAndLink(5));
    cZoneChannelBackend* left = Zone(4);
    cZoneChannelBackend* right = Zone(5);
    // Pairing follows position alone: both relations hold while the zones are still mono.
    ASSERT_EQ(right->LeftOfPair(), left);
    ASSERT_EQ(left->Partner(), right);
    QSignalSpy leftFlag(left, &cZoneChannelBackend::isStereoLHSChanged);
    QSignalSpy rightFlag(right, &cZoneChannelBackend::isStereoRHSChanged);
    QSignalSpy ways(left, &cZoneChannelBackend::xOversChanged);
    QSignalSpy rightOutputs(right, &cZoneChannelBackend::outputChangedSignal);
    // The present ways are sent back unchanged with both configurations, so xOversChanged has no
    // cause to fire.
    QList<int> const noWays = SM().zonesXOverConfig();
    ASSERT_TRUE(ApplyZones(SM().numberOfZones(), Pairs({2}), noWays));

    EXPECT_TRUE(left->isStereoLHS());
    EXPECT_TRUE(right->isStereoRHS());
    EXPECT_EQ(leftFlag.count(), 1);
    EXPECT_EQ(rightFlag.count(), 1);
    EXPECT_EQ(ways.count(), 0);   // the ways did not change
    EXPECT_GE(rightOutputs.count(), 1);
    // Set on the left only. Both halves then read the same text, built from indexes 4 and 5 as
    // "5/6".
    left->setName(QStringLiteral("Hall"));
    EXPECT_EQ(left->numberedName(), QStringLiteral("5/6: Hall"));
    EXPECT_EQ(right->numberedName(), QStringLiteral("5/6: Hall"));
    EXPECT_EQ(left->stereoRHSBackend(), right);
    EXPECT_EQ(left->rhsMeterDriver(), right->meterPostFaderDriver());
    EXPECT_EQ(right->stereoRHSBackend(), nullptr);
    EXPECT_EQ(right->rhsMeterDriver(), nullptr);
    EXPECT_EQ(Zone(6)->rhsMeterDriver(), nullptr);   // mono, though it has a partner
    QList<QObject*> const strips = SM().zoneChannelBackendsNoRHS();
    EXPECT_TRUE(strips.contains(left));
    EXPECT_FALSE(strips.contains(right));

    QSignalSpy leftOutputs(left, &cZoneChannelBackend::outputChangedSignal);
    // The pairing itself already signalled output changes on the right, so the count restarts
    // before the single notification below.
    rightOutputs.clear();
    int const rightBefore = right->OutputChanges();
    int const leftBefore = left->OutputChanges();
    // The signal goes out from both halves, but only the half that was notified advances its
    // OutputChanges counter.
    right->OutputChangedNotification();
    EXPECT_EQ(leftOutputs.count(), 1);
    EXPECT_EQ(rightOutputs.count(), 1);
    EXPECT_EQ(right->OutputChanges(), rightBefore + 1);
    EXPECT_EQ(left->OutputChanges(), leftBefore);

    // Apart again: each half names itself.
    ASSERT_TRUE(ApplyZones(SM().numberOfZones(), Pairs({}), noWays))
        << SM().numberOfZones() << " " << SM().zonesStereoConfig().value(2) << " " << (SM().zonesXOverConfig() == noWays)
        << " " << SM().isBusy();
    EXPECT_FALSE(right->isStereoRHS());
    EXPECT_FALSE(left->isStereoLHS());
    // The left keeps the name given while paired; the right goes back to its own name under number
    // 6.
    EXPECT_EQ(left->numberedName(), QStringLiteral("5: Hall"));
    EXPECT_EQ(right->numberedName(), QStringLiteral("6: ") + right->name());
}

// A mix beyond the configured zones links nothing when shown; once a configuration takes it in
// it links without being shown again, and its delay reaches the unit.
TEST_F(cZoneStripTest, AZoneOutsideTheConfigurationLinksWhenTakenIn)
{
    // Waits on zone index 0, which is configured; index 55 is not expected to link yet.
    ASSERT_TRUE(ConnectAndLink(0));
    int const zones = SM().numberOfZones();
    // With 52 zones the configured indexes are 0 to 51, so 55 lies outside. The later count of 58
    // covers 0 to 57 and takes it in.
    ASSERT_EQ(zones, 52);
    cZoneChannelBackend* zone = Zone(55);   // zone 56
    ASSERT_NE(zone, nullptr);
    EXPECT_FALSE(zone->isActive());
    // The strip has already been shown once, so what holds its links back is the configuration,
    // not visibility.
    EXPECT_TRUE(zone->IsVisibleOnce());
    EXPECT_FALSE(zone->IntermediateLinksMade());
    EXPECT_FALSE(zone->InsertHub()->HasTarget());
    EXPECT_FALSE(zone->compressorBackend()->CompressorHub()->HasTarget());
    zone->becameVisible(true);   // shown again: still nothing
    EXPECT_FALSE(zone->IntermediateLinksMade());

    // Only the zone count changes in the next call, and the strip must report becoming active
    // exactly once.
    QSignalSpy active(zone, &cZoneChannelBackend::activeChanged);
    ASSERT_TRUE(ApplyZones(58, SM().zonesStereoConfig(), SM().zonesXOverConfig()));
    EXPECT_TRUE(zone->isActive());
    EXPECT_EQ(active.count(), 1);
    // No becameVisible call comes between the configuration and this check: the earlier showing is
    // remembered and is enough.
    EXPECT_TRUE(zone->IntermediateLinksMade());
    EXPECT_EQ(zone->InsertHub()->TargetPath(), QStringLiteral("Insert, Zone Channel 56 - Intermediate"));
    EXPECT_EQ(zone->compressorBackend()->CompressorHub()->TargetPath(),
              QStringLiteral("Compressor, Zone Channel 56 - Intermediate"));
    cParamHubCCDriver* delay =
        Mirror("Delay, ZoneChannel 56 - Intermediate", 2)->CCDriverForParam(0x1000, 0, 65535, false, false);
    // The mirror must be linked before the edit, so that it can follow the value coming from the
    // unit.
    ASSERT_TRUE(WaitForBuilder());
    zone->delayValueDriver()->SetNetworkValue(777);
    EXPECT_TRUE(WaitFor([delay] { return delay->networkValue() == 777; }, 5000));
}

// Names, sizes and hub parameters as the unit's objects and the pages expect them; on a
// ZRX-16 every mix is a zone. Cleared strips leave the network before they are deleted.
TEST_F(cZoneStripTest, DriversAreNamedAndLinkedByTheZonesNumber)
{
    ASSERT_TRUE(ConnectAndLink(4, nZRXUnitType::ZRX_16_DUNMOLE));
    EXPECT_EQ(SM().numberOfZones(), 16);
    cZoneChannelBackend* zone = Zone(4);
    QStringList const names = nOfflineUnit::RegisteredNames();
    // The spellings differ: meters, delays and the crossover hub pad the number to "05", while the
    // insert and compressor hubs use a plain "5".
    for (char const* own : {"SM Zone Meter PostExtIn 05", "SM Zone Meter PostMatrix 05", "SM Zone Meter PostPEQ 05",
                            "SM Zone Meter PostComp 05", "SM Zone Meter PostFader 05", "SM Zone Meter PostLimiter 05",
                            "SM Zone Meter PostGeq 05", "SM Zone Delay Bypass 05", "SM Zone Delay Value 05",
                            "SM XOver Inter Hub 05", "SM Insert Intermediate Zone 5", "SM Comp Intermediate Z 5"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(own))) << own;
    for (int z = 0; z < 16; ++z)
        EXPECT_TRUE(Zone(z)->isActive()) << z;
    EXPECT_EQ(zone->InsertHub()->TargetPath(), QStringLiteral("Insert, Zone Channel 05 - Intermediate"));
    // Compares pointers, not values: the strip uses the shared mixer hub's own driver for base +
    // index, here 0x7100 + 4, and not a copy of it.
    EXPECT_EQ(zone->faderDriver(), SM().MixerHub()->DriverOfParam(0x7104));
    EXPECT_EQ(zone->muteSwitchDriver(), SM().MixerHub()->DriverOfParam(0x71C4));
    EXPECT_EQ(zone->totalGainDriver(), SM().MixerHub()->DriverOfParam(0x7204));
    EXPECT_EQ(zone->balanceDriver(), SM().MixerHub()->DriverOfParam(0x7244));
    EXPECT_EQ(zone->GroupAssignmentDriver(31), SM().MixerHub()->DriverOfParam(UWORD(0x7AE0 + 32 * 4 + 31)));
    // The bound must be checked: 32 added to this zone's base would land on group 0 of the next
    // zone.
    EXPECT_EQ(zone->GroupAssignmentDriver(32), nullptr);
    EXPECT_EQ(zone->GroupAssignmentDriver(-1), nullptr);
    // The second priority input sits 0x40 above the first: 0x10C0 + 0x40 + 4 = 0x1104. Slots are 0
    // and 1, so 2 gives null.
    EXPECT_EQ(zone->PriorityInputDriver(1), SM().PriorityDuckerHub()->DriverOfParam(0x1104));
    EXPECT_EQ(zone->PriorityInputDriver(2), nullptr);
    EXPECT_EQ(zone->priorityInput2MeterGRDriver(), SM().PriorityDuckerHub()->DriverOfParam(0x1184));
    EXPECT_EQ(zone->faderDriver()->min(), 17408);
    EXPECT_EQ(zone->faderDriver()->max(), 35328);
    EXPECT_TRUE(zone->faderDriver()->zeroAtMin());
    // As a QObject child of the strip, the delay driver is deleted along with it.
    EXPECT_EQ(zone->delayValueDriver()->parent(), zone);
    EXPECT_TRUE(zone->isZoneChannel());
    EXPECT_FALSE(zone->isInputChannel());

    // A QPointer turns null when its object is destroyed, so it can tell a retired strip from a
    // deleted one.
    QPointer<cZoneChannelBackend> strip = zone;
    SM().ClearModels();
    ASSERT_FALSE(strip.isNull());   // deleted later
    // Checked while the strip object still exists: its names must be gone from the network at
    // once, not only when the destructor runs.
    for (QString const& name : nOfflineUnit::RegisteredNames())
        EXPECT_FALSE(name.startsWith(QStringLiteral("SM Zone")) || name.startsWith(QStringLiteral("SM XOver")) ||
                     name.startsWith(QStringLiteral("SM Insert Intermediate Zone")))
            << name.toStdString();
    strip->becameVisible(false);   // a retired strip links nothing
    // A configuration reaching a strip that is retired but not yet deleted must do no harm.
    strip->SetActiveStatusAndXOvers(true, 2, false, true);
    // Objects given to deleteLater go only when their DeferredDelete event is delivered. Sending
    // those events here, for all receivers, makes the deletion happen now; afterwards only the
    // QPointer may be used, as the raw zone pointer dangles.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(strip.isNull());
}

} // namespace

}  // namespace test_zone_channel_backend
