// The expander return crosspoints on a system manager connected to an offline ZRX-64 in this
// process: routing one changes the unit's expander return mixer and a change made there by
// another client shows in it; its gain and mute are taken only for a routed crosspoint of a
// linked zone, and once in its life; each crosspoint sits on its own parameters.
#include "../MixerPages/MixerUnitFixture.h"

#include "SystemManager/StatusPages/ZoneExpanderCrossBackend.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace test_zone_expander_cross_backend {

namespace
{

using cZoneExpanderCrossTest = cMixerUnitFixture;

constexpr UWORD UNIT_EXPANDER_RETURN_MIXER_PARAMETERS = 10240;

TEST_F(cZoneExpanderCrossTest, RoutingReachesTheUnitAndAnotherClientsChangesShow)
{
    ASSERT_TRUE(Connect());
    int const zone = 3;
    int const expanderReturn = 1;
    cZoneExpanderCrossBackend* crosspoint = SM().zoneExpanderCrossBackend(zone, expanderReturn);
    ASSERT_NE(crosspoint, nullptr);
    unsigned const x = crosspoint->Crosspoint();
    ASSERT_EQ(x, 64u + 3u);
    // Its zone has linked: the crosspoint takes gain and mute as soon as it is routed.
    EXPECT_FALSE(crosspoint->AdditionalDriversDeferred());

    cParamHub* unit = Mirror("Expander Return Mixer", UNIT_EXPANDER_RETURN_MIXER_PARAMETERS);
    cParamHubBoolDriver* unitOn = UnitBool(unit, 0x3000 + x);
    cParamHubBoolDriver* unitMute = UnitBool(unit, 0x2800 + x);
    cParamHubCCDriver* unitGain = UnitWord(unit, 0x1800 + x);
    ASSERT_TRUE(WatchUnit());
    ASSERT_TRUE(WaitFor([&] { return unit->DriverOfParam(UWORD(0x3000 + x)) == unitOn; }, 5000));

    QSignalSpy created(crosspoint, &cZoneExpanderCrossBackend::additionalDriversCreated);
    QSignalSpy assigned(crosspoint, &cZoneExpanderCrossBackend::assignStatusChanged);
    EXPECT_EQ(crosspoint->faderDriver(), nullptr);
    // Routed on the page: the unit's on switch follows.
    crosspoint->assignSwitchDriver()->setValue(true);
    EXPECT_TRUE(WaitFor([unitOn] { return unitOn->value(); }, 5000));
    EXPECT_EQ(assigned.count(), 1);
    ASSERT_EQ(created.count(), 1);
    cParamHubCCDriver* fader = crosspoint->faderDriver();
    ASSERT_NE(fader, nullptr);
    cParamHub* hub = SM().ExpanderReturnMixerHub();
    EXPECT_EQ(hub->DriverOfParam(UWORD(0x1800 + x)), fader);
    EXPECT_EQ(hub->DriverOfParam(UWORD(0x2800 + x)), crosspoint->muteSwitchDriver());
    EXPECT_EQ(fader->min(), 17408);
    EXPECT_EQ(fader->max(), 35328);
    EXPECT_TRUE(fader->zeroAtMin());
    crosspoint->ConfirmAdditionalDrivers();
    crosspoint->EnableAdditionalDrivers();
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(crosspoint->faderDriver(), fader);

    // Gain and mute set here reach the unit once linked.
    ASSERT_TRUE(WatchUnit());
    fader->setValueUWORD(30000);
    crosspoint->muteSwitchDriver()->setValue(true);
    EXPECT_TRUE(WaitFor([unitGain] { return unitGain->networkValue() == 30000; }, 5000));
    EXPECT_TRUE(WaitFor([unitMute] { return unitMute->value(); }, 5000));

    // Another client unroutes it, unmutes it and moves its gain: the crosspoint follows,
    // keeping its drivers.
    ASSERT_TRUE(SendToUnit("Expander Return Mixer", UWORD(0x3000 + x), Byte(0)));
    ASSERT_TRUE(SendToUnit("Expander Return Mixer", UWORD(0x2800 + x), Byte(0)));
    ASSERT_TRUE(SendToUnit("Expander Return Mixer", UWORD(0x1800 + x), Word(25000)));
    EXPECT_TRUE(WaitFor([crosspoint] { return !crosspoint->IsAssigned(); }, 5000));
    EXPECT_TRUE(WaitFor([crosspoint] { return !crosspoint->muteSwitchDriver()->value(); }, 5000));
    EXPECT_TRUE(WaitFor([fader] { return fader->networkValue() == 25000; }, 5000));
    EXPECT_EQ(assigned.count(), 2);
    EXPECT_EQ(crosspoint->faderDriver(), fader);
    EXPECT_EQ(created.count(), 1);
}

TEST_F(cZoneExpanderCrossTest, OnlyARoutedCrosspointTakesDriversEachOnItsOwnParameters)
{
    ASSERT_TRUE(Connect());
    struct sCase {
        int zone;
        int expanderReturn;
        unsigned fader, mute, assign;
        char const* name;
    };
    sCase const cases[] = {
        {3, 0, 0x1803, 0x2803, 0x3003, "AEC 1"},
        {0, 2, 0x1880, 0x2880, 0x3080, "AEC 3"},
        {7, 5, 0x1800 + 64 * 5 + 7, 0x2800 + 64 * 5 + 7, 0x3000 + 64 * 5 + 7, "AEC 6"},
    };
    cParamHub* hub = SM().ExpanderReturnMixerHub();
    ASSERT_NE(hub, nullptr);
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.name);
        cZoneExpanderCrossBackend* crosspoint = SM().zoneExpanderCrossBackend(c.zone, c.expanderReturn);
        ASSERT_NE(crosspoint, nullptr);
        EXPECT_EQ(crosspoint->name(), QString::fromLatin1(c.name));
        EXPECT_EQ(crosspoint->property("zoneNumber").toInt(), c.zone);
        EXPECT_EQ(crosspoint->property("expanderNumber").toInt(), c.expanderReturn);
        EXPECT_TRUE(crosspoint->property("isZoneExpanderCross").toBool());
        EXPECT_EQ(hub->DriverOfParam(UWORD(c.assign)), crosspoint->assignSwitchDriver());

        // Not routed: nothing, whether deferred or not.
        QSignalSpy created(crosspoint, &cZoneExpanderCrossBackend::additionalDriversCreated);
        crosspoint->ConfirmAdditionalDrivers();
        crosspoint->EnableAdditionalDrivers();
        EXPECT_EQ(crosspoint->faderDriver(), nullptr);
        EXPECT_EQ(crosspoint->muteSwitchDriver(), nullptr);
        EXPECT_EQ(created.count(), 0);

        // No longer deferred: routing it takes them at once.
        crosspoint->assignSwitchDriver()->setValue(true);
        EXPECT_EQ(created.count(), 1);
        EXPECT_EQ(hub->DriverOfParam(UWORD(c.fader)), crosspoint->faderDriver());
        EXPECT_EQ(hub->DriverOfParam(UWORD(c.mute)), crosspoint->muteSwitchDriver());
        EXPECT_NE(crosspoint->faderDriver(), nullptr);
    }
}

} // namespace

} // namespace test_zone_expander_cross_backend
