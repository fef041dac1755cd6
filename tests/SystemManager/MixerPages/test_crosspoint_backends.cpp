// The crosspoint backends on a system manager connected to an offline ZRX-64 in this process:
// a crosspoint takes its gain and mute only once routed and once its zone or input has linked,
// and then once in its life; its gain and mute reach the unit's mixers and what the unit is
// told by another client shows in them; its stereo flags signal on a change only; its name
// follows its source; the control groups acting on it read as one line; and a zone's list of
// routed crosspoints holds the inputs first, then the zones, and counts them.
#include "InputStripUnitFixture.h"
#include "LogCapture.h"
#include "MixerUnitFixture.h"

#include <QSignalSpy>
#include <functional>

#include <gtest/gtest.h>

namespace test_crosspoint_backends {

namespace
{

using cCrosspointBackendsTest = cMixerUnitFixture;

constexpr int INPUT = 5;
constexpr int ZONE = 2;

TEST_F(cCrosspointBackendsTest, ARoutedCrosspointsGainAndMuteTravelBothWays)
{
    ASSERT_TRUE(Connect());
    cZoneInputCrossBackend* crosspoint = Crosspoint(ZONE, INPUT);
    unsigned const x = InputCrosspoint(INPUT, ZONE);
    EXPECT_EQ(crosspoint->faderDriver(), nullptr);
    crosspoint->ConfirmAdditionalDrivers();   // not routed: nothing, though no longer deferred
    EXPECT_EQ(crosspoint->faderDriver(), nullptr);

    cParamHubCCDriver* unitGain = UnitWord(UnitMixer(), 0x2000 + x);
    cParamHubBoolDriver* unitMute = UnitBool(UnitMixer(), 0x4000 + x);
    ASSERT_TRUE(WatchUnit());

    QSignalSpy created(crosspoint, &cZoneInputCrossBackend::additionalDriversCreated);
    QSignalSpy assigned(crosspoint, &cZoneInputCrossBackend::assignStatusChanged);
    // The new mute's link is answered with what the unit holds; an edit made before that
    // answer could be overwritten by it (the test edits only after it).
    QSignalSpy firstMute(SM().MixerHub(), &cParamHub::firstMessageReceivedSignal);
    SM().MixerHub()->RequestSignalOnFirstMessage(UWORD(0x4000 + x));
    crosspoint->assignSwitchDriver()->setValue(true);
    EXPECT_EQ(assigned.count(), 1);
    ASSERT_EQ(created.count(), 1);
    cParamHubCCDriver* fader = crosspoint->faderDriver();
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(SM().MixerHub()->DriverOfParam(UWORD(0x2000 + x)), fader);
    EXPECT_EQ(SM().MixerHub()->DriverOfParam(UWORD(0x4000 + x)), crosspoint->muteSwitchDriver());
    EXPECT_EQ(SM().MixerHub()->DriverOfParam(UWORD(0x6000 + x)), crosspoint->totalGainDriver());
    EXPECT_EQ(fader->min(), 17408);
    EXPECT_EQ(fader->max(), 35328);
    EXPECT_TRUE(fader->zeroAtMin());

    // Once linked, edits reach the unit on the next tick.
    ASSERT_TRUE(WatchUnit());
    ASSERT_TRUE(WaitFor([&] { return firstMute.count() > 0; }, 20000));
    fader->setValueUWORD(33000);
    crosspoint->muteSwitchDriver()->setValue(true);
    EXPECT_TRUE(WaitFor([unitGain] { return unitGain->networkValue() == 33000; }, 5000));
    EXPECT_TRUE(WaitFor([unitMute] { return unitMute->value(); }, 5000));
    // What the unit is told shows in the crosspoint.
    ASSERT_TRUE(SendToUnit("Mixer", UWORD(0x2000 + x), Word(25000)));
    ASSERT_TRUE(SendToUnit("Mixer", UWORD(0x4000 + x), Byte(0)));
    EXPECT_TRUE(WaitFor([fader] { return fader->networkValue() == 25000; }, 5000));
    EXPECT_TRUE(WaitFor([crosspoint] { return !crosspoint->muteSwitchDriver()->value(); }, 5000));

    // Unrouted and routed again: the same drivers, made once in its life.
    crosspoint->assignSwitchDriver()->setValue(false);
    crosspoint->assignSwitchDriver()->setValue(true);
    crosspoint->EnableAdditionalDrivers();
    EXPECT_EQ(crosspoint->faderDriver(), fader);
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(assigned.count(), 3);
}

// Routed before either end has linked (the strips of a connection not yet walked): the
// routing is told, the drivers wait for the links.
using cCrosspointBeforeLinksTest = cInputStripUnitFixture;

TEST_F(cCrosspointBeforeLinksTest, ACrosspointRoutedBeforeItsEndsLinkWaitsForThem)
{
    int createdBefore = -1;
    int assignedBefore = -1;
    bool hadDrivers = true;
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_64_BRINDLET, [&] {
        cZoneInputCrossBackend* crosspoint = SM().zoneInputCrossBackend(ZONE, INPUT);
        EXPECT_TRUE(crosspoint->AdditionalDriversDeferred());
        QSignalSpy created(crosspoint, &cZoneInputCrossBackend::additionalDriversCreated);
        QSignalSpy assigned(crosspoint, &cZoneInputCrossBackend::assignStatusChanged);
        crosspoint->assignSwitchDriver()->setValue(true);
        createdBefore = created.count();
        assignedBefore = assigned.count();
        hadDrivers = crosspoint->faderDriver() || crosspoint->muteSwitchDriver();
        // The unit is routed as well, so that its answer to the links agrees.
        EXPECT_TRUE(SendToUnit("Mixer", UWORD(0x5000 + (INPUT << 6) + ZONE), Byte(1)));
    }));
    EXPECT_EQ(createdBefore, 0);
    EXPECT_EQ(assignedBefore, 1);
    EXPECT_FALSE(hadDrivers);
    EXPECT_FALSE(SM().zoneInputCrossBackend(ZONE, INPUT)->AdditionalDriversDeferred());
    EXPECT_TRUE(SM().zoneInputCrossBackend(ZONE, INPUT)->IsAssigned());
    EXPECT_NE(SM().zoneInputCrossBackend(ZONE, INPUT)->faderDriver(), nullptr);
    // An unrouted one of the same strips made nothing when they linked.
    EXPECT_EQ(SM().zoneInputCrossBackend(ZONE + 1, INPUT)->faderDriver(), nullptr);
}

TEST_F(cCrosspointBackendsTest, StereoFlagsSignalOnAChangeOnly)
{
    ASSERT_TRUE(Connect());
    cZoneInputCrossBackend* input = Crosspoint(ZONE, INPUT);
    cZoneZoneCrossBackend* zone = SM().zoneZoneCrossBackend(ZONE, 4);
    struct sCase {
        char const* setter;
        QObject* crosspoint;
        std::function<void(bool)> set;
        std::function<bool()> flag;
        bool left;   // isStereoLHSChanged, else isStereoRHSChanged
    };
    std::vector<sCase> const cases = {
        {"zone left", input, [input](bool b) { input->SetZoneStereoLHS(b); }, [input] { return input->isZoneStereoLHS(); }, true},
        {"zone right", input, [input](bool b) { input->SetZoneStereoRHS(b); }, [input] { return input->isZoneStereoRHS(); }, false},
        {"input left", input, [input](bool b) { input->SetInputStereoLHS(b); }, [input] { return input->isInputStereoLHS(); }, true},
        {"input right", input, [input](bool b) { input->SetInputStereoRHS(b); }, [input] { return input->isInputStereoRHS(); }, false},
        {"to left", zone, [zone](bool b) { zone->SetZoneToStereoLHS(b); }, [zone] { return zone->isZoneToStereoLHS(); }, true},
        {"to right", zone, [zone](bool b) { zone->SetZoneToStereoRHS(b); }, [zone] { return zone->isZoneToStereoRHS(); }, false},
        {"from left", zone, [zone](bool b) { zone->SetZoneFromStereoLHS(b); }, [zone] { return zone->isZoneFromStereoLHS(); }, true},
        {"from right", zone, [zone](bool b) { zone->SetZoneFromStereoRHS(b); }, [zone] { return zone->isZoneFromStereoRHS(); }, false},
    };
    for (sCase const& c : cases) {
        QSignalSpy spy(c.crosspoint, c.left ? SIGNAL(isStereoLHSChanged()) : SIGNAL(isStereoRHSChanged()));
        c.set(true);
        c.set(true);
        EXPECT_TRUE(c.flag()) << c.setter;
        EXPECT_EQ(spy.count(), 1) << c.setter;
        c.set(false);
        EXPECT_FALSE(c.flag()) << c.setter;
        EXPECT_EQ(spy.count(), 2) << c.setter;
    }
}

TEST_F(cCrosspointBackendsTest, NamesFollowTheEndsAndTheGroupSummaryIsOneLine)
{
    ASSERT_TRUE(Connect());
    cZoneInputCrossBackend* crosspoint = Crosspoint(ZONE, INPUT);
    cZoneZoneCrossBackend* fromZone = SM().zoneZoneCrossBackend(ZONE, 4);
    QSignalSpy inputName(crosspoint, &cZoneInputCrossBackend::nameChanged);
    QSignalSpy zoneName(crosspoint, &cZoneInputCrossBackend::zoneNameChanged);
    QSignalSpy sourceName(fromZone, &cZoneZoneCrossBackend::nameChanged);
    Strip(INPUT)->setName(QStringLiteral("Vox"));
    SM().zoneChannelBackend(ZONE)->setName(QStringLiteral("Bar"));
    SM().zoneChannelBackend(4)->setName(QStringLiteral("Patio"));
    EXPECT_EQ(crosspoint->name(), QStringLiteral("Vox"));
    EXPECT_EQ(crosspoint->zoneName(), QStringLiteral("Bar"));
    EXPECT_EQ(fromZone->name(), QStringLiteral("Patio"));
    EXPECT_GE(inputName.count(), 1);
    EXPECT_GE(zoneName.count(), 1);
    EXPECT_GE(sourceName.count(), 1);
    EXPECT_EQ(crosspoint->meterDriver(), Strip(INPUT)->meterPostFaderDriver());
    EXPECT_EQ(fromZone->rhsMeterDriver(), nullptr);   // the source zone is mono

    // Five groups on the crosspoint, one muted: three named on one line, two counted.
    EXPECT_TRUE(crosspoint->groupGainSummary().isEmpty());
    cAssignsHub* hub = SM().AssignsHub();
    QSignalSpy summary(crosspoint, &cZoneInputCrossBackend::groupGainSummaryChanged);
    for (int g : {1, 3, 6, 8, 9}) {
        Group(g)->setName(QStringLiteral("G%1").arg(g + 1));
        hub->setCrosspointToGroup(INPUT, ZONE, g, true);
    }
    Group(6)->muteSwitchDriver()->setValue(true);
    Group(1)->faderDriver()->setValueUWORD(0);
    Group(3)->faderDriver()->setValueUWORD(32768 + 512);
    EXPECT_EQ(crosspoint->groupGainSummary(),
              QStringLiteral("Control Groups Assigned to XPoint:  G7: MUTED; G2: -Inf dB; G4: +2.0 dB (+2 others...)"));
    EXPECT_GE(summary.count(), 3);   // the hub's changes and each group's fader or mute

    // A group not on the crosspoint changes nothing of it.
    summary.clear();
    Group(20)->muteSwitchDriver()->setValue(true);
    EXPECT_EQ(summary.count(), 0);
}

TEST_F(cCrosspointBackendsTest, AZonesRoutedCrosspointsListInputsFirstThenZones)
{
    ASSERT_TRUE(Connect());
    ASSERT_GE(SM().numberOfZones(), 6);
    cZoneChannelBackend* zone = SM().zoneChannelBackend(ZONE);
    ASSERT_EQ(zone->inputCrossBackends().size(), SM().unitNumberOfInputs());
    ASSERT_EQ(zone->zoneCrossBackends().size(), SM().unitNumberOfMixes());
    EXPECT_EQ(zone->zoneCrossBackends().at(4), SM().zoneZoneCrossBackend(ZONE, 4));
    EXPECT_EQ(zone->firstActiveZoneZoneCrosspoint(), -1);

    cParamHubBoolDriver* unitZoneToZone = UnitBool(UnitMixMixer(), 0x5000 + (4u << 6) + unsigned(ZONE));
    cParamHubCCDriver* unitZoneGain = UnitWord(UnitMixMixer(), 0x2000 + (4u << 6) + unsigned(ZONE));
    ASSERT_TRUE(WatchUnit());
    QSignalSpy active(zone, &cZoneChannelBackend::allActiveCrosspointsChanged);
    Crosspoint(ZONE, 7)->assignSwitchDriver()->setValue(true);
    Crosspoint(ZONE, INPUT)->assignSwitchDriver()->setValue(true);
    SM().AssignsHub()->setZoneToZone(4, ZONE, true);
    ASSERT_TRUE(WaitFor([zone] { return zone->activeCrosspoints().size() == 3; }, 5000));
    EXPECT_EQ(active.count(), 1);
    cZoneZoneCrossBackend* fromZone = SM().zoneZoneCrossBackend(ZONE, 4);
    EXPECT_EQ(zone->activeCrosspoints(), (QList<QObject*>{Crosspoint(ZONE, INPUT), Crosspoint(ZONE, 7), fromZone}));
    EXPECT_EQ(zone->firstActiveZoneZoneCrosspoint(), 2);
    EXPECT_EQ(zone->totalActiveZoneZoneCrosspoints(), 1);
    EXPECT_EQ(zone->firstActiveZoneExpanderCrosspoint(), -1);
    EXPECT_EQ(zone->totalActiveZoneExpanderCrosspoints(), 0);

    // The zone crosspoint: routed on the unit's "Mix Mixer", its gain there too.
    EXPECT_TRUE(WaitFor([unitZoneToZone] { return unitZoneToZone->value(); }, 5000));
    ASSERT_NE(fromZone->faderDriver(), nullptr);
    ASSERT_TRUE(WatchUnit());
    fromZone->faderDriver()->setValueUWORD(31000);
    EXPECT_TRUE(WaitFor([unitZoneGain] { return unitZoneGain->networkValue() == 31000; }, 5000));

    // A right-half input is left out.
    Crosspoint(ZONE, 7)->SetInputStereoRHS(true);
    EXPECT_TRUE(WaitFor([zone] { return zone->activeCrosspoints().size() == 2; }, 5000));
    EXPECT_EQ(zone->firstActiveZoneZoneCrosspoint(), 1);
}

TEST_F(cCrosspointBackendsTest, AZonesGroupSummaryFollowsItsGroupsOnTheUnit)
{
    ASSERT_TRUE(Connect());
    cZoneChannelBackend* zone = SM().zoneChannelBackend(ZONE);
    EXPECT_TRUE(zone->groupGainSummary().isEmpty());
    Group(0)->setName(QStringLiteral("G1"));
    Group(2)->setName(QStringLiteral("G3"));
    SM().AssignsHub()->setZoneToGroup(ZONE, 0, true);
    SM().AssignsHub()->setZoneToGroup(ZONE, 2, true);
    QSignalSpy summary(zone, &cZoneChannelBackend::groupGainSummaryChanged);
    ASSERT_TRUE(SendToUnit("Mixer", UWORD(0x72C0 + 0), Byte(1)));
    ASSERT_TRUE(SendToUnit("Mixer", UWORD(0x7280 + 2), Word(32768 - 6 * 256)));
    ASSERT_TRUE(WaitFor(
        [zone] { return zone->groupGainSummary() == QStringLiteral("Control Groups Assigned:\n\nG1: MUTED\nG3: -6.0 dB"); },
        5000))
        << zone->groupGainSummary().toStdString();
    EXPECT_GE(summary.count(), 2);
}

} // namespace

}  // namespace test_crosspoint_backends
