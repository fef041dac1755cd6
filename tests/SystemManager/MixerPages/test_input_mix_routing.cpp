// An input strip's mix routing on a system manager connected to an offline ZRX-64 in this
// process: ticking a zone in the strip's picker routes the input on the unit's "Mixer", the
// crosspoint gets its gain and mute once routed, the strip's list of routed crosspoints is
// rebuilt once however many change at once, a routing made on the unit shows in the strip, a
// report the strip cannot place changes nothing, and the strip's summary of its control groups
// reads as the groups stand.
#include "LogCapture.h"
#include "MixerUnitFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace test_input_mix_routing {

namespace
{

using cInputMixRoutingTest = cMixerUnitFixture;

constexpr int INPUT = 2;   // input 3

TEST_F(cInputMixRoutingTest, TickingAZoneRoutesTheInputOnTheUnitAndListsItsCrosspoint)
{
    ASSERT_TRUE(Connect());
    cInputChannelBackend* strip = Strip(INPUT);
    ASSERT_GE(SM().numberOfZones(), 4);
    ASSERT_EQ(strip->inputCrossBackends().size(), SM().unitNumberOfMixes());
    EXPECT_EQ(strip->inputCrossBackends().at(3), Crosspoint(3, INPUT));
    EXPECT_TRUE(strip->activeCrosspoints().isEmpty());
    cParamHubBoolDriver* unitAssign = UnitBool(UnitMixer(), 0x5000 + InputCrosspoint(INPUT, 1));
    cParamHubCCDriver* unitGain = UnitWord(UnitMixer(), 0x2000 + InputCrosspoint(INPUT, 1));
    ASSERT_TRUE(WatchUnit());
    ASSERT_FALSE(unitAssign->value());
    SM().zoneChannelBackend(1)->setName(QStringLiteral("Bar"));
    strip->setName(QStringLiteral("Vox"));

    // The picker: one tab of the configured zones, each as routed now.
    auto picker = Own(strip->createMixRoutingGridSelection());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), QStringLiteral("Zones using 3: Vox"));
    EXPECT_TRUE(picker->isChangedOnlyMode());
    EXPECT_TRUE(picker->isSingleParamMode());
    ASSERT_EQ(picker->grids()->count(), 1);
    EXPECT_EQ(picker->grids()->at(0)->title(), QStringLiteral("Zones"));
    QList<cGridSelectionBackendItem*> const cells = Cells(picker.get());
    ASSERT_EQ(cells.size(), SM().numberOfZones());
    EXPECT_EQ(cells.at(1)->text(), QStringLiteral("2: Bar"));
    EXPECT_EQ(cells.at(1)->param1(), 1);
    EXPECT_FALSE(cells.at(1)->selected());
    EXPECT_TRUE(cells.at(1)->hasBorderColour());

    // OK with zone 2 ticked: the mixer hub's switch at once, the unit on the next tick.
    cZoneInputCrossBackend* crosspoint = Crosspoint(1, INPUT);
    QSignalSpy created(crosspoint, &cZoneInputCrossBackend::additionalDriversCreated);
    QSignalSpy active(strip, &cInputChannelBackend::activeCrosspointsChanged);
    strip->gridItemsChanged(0, {1}, {true});
    EXPECT_TRUE(SM().MixerHub()->BoolDriverForParam(UWORD(0x5000 + 64 * INPUT + 1))->value());
    EXPECT_TRUE(WaitFor([unitAssign] { return unitAssign->value(); }, 5000));
    // The strips have linked, so the routed crosspoint takes its gain and mute at once.
    EXPECT_EQ(created.count(), 1);
    ASSERT_NE(crosspoint->faderDriver(), nullptr);
    ASSERT_NE(crosspoint->muteSwitchDriver(), nullptr);
    ASSERT_TRUE(WaitFor([strip] { return strip->activeCrosspoints().size() == 1; }, 5000));
    EXPECT_EQ(strip->activeCrosspoints().at(0), crosspoint);
    EXPECT_EQ(active.count(), 1);

    // Once linked, its gain reaches the unit.
    ASSERT_TRUE(WatchUnit());
    crosspoint->faderDriver()->setValueUWORD(30000);
    EXPECT_TRUE(WaitFor([unitGain] { return unitGain->networkValue() == 30000; }, 5000));

    // The next picker shows it ticked; unticking reports only that zone.
    auto again = Own(strip->createMixRoutingGridSelection());
    EXPECT_TRUE(Cells(again.get()).at(1)->selected());
    EXPECT_TRUE(Cells(again.get()).at(1)->initialSelected());
    strip->gridItemsChanged(0, {1}, {false});
    EXPECT_TRUE(WaitFor([unitAssign] { return !unitAssign->value(); }, 5000));
    EXPECT_TRUE(WaitFor([strip] { return strip->activeCrosspoints().isEmpty(); }, 5000));
    EXPECT_NE(crosspoint->faderDriver(), nullptr);   // kept once made
}

TEST_F(cInputMixRoutingTest, ARoutingMadeOnTheUnitShowsAndABurstRebuildsTheListOnce)
{
    ASSERT_TRUE(Connect());
    cInputChannelBackend* strip = Strip(INPUT);
    QSignalSpy active(strip, &cInputChannelBackend::activeCrosspointsChanged);

    // Three zones routed on the unit by another client within one refresh time.
    for (int zone : {0, 3, 2})
        ASSERT_TRUE(SendToUnit("Mixer", UWORD(0x5000 + InputCrosspoint(INPUT, zone)), Byte(1)));
    ASSERT_TRUE(WaitFor([strip] { return strip->activeCrosspoints().size() == 3; }, 5000));
    // In mix order, whatever the order they came in.
    EXPECT_EQ(strip->activeCrosspoints(),
              (QList<QObject*>{Crosspoint(0, INPUT), Crosspoint(2, INPUT), Crosspoint(3, INPUT)}));
    EXPECT_EQ(active.count(), 1);
    for (int zone : {0, 3, 2})
        EXPECT_NE(Crosspoint(zone, INPUT)->faderDriver(), nullptr) << zone;
    auto picker = Own(strip->createMixRoutingGridSelection());
    EXPECT_TRUE(Cells(picker.get()).at(3)->selected());
    EXPECT_FALSE(Cells(picker.get()).at(1)->selected());

    // The right half of a stereo zone pair is never listed.
    Crosspoint(3, INPUT)->SetZoneStereoRHS(true);
    EXPECT_TRUE(WaitFor([strip] { return strip->activeCrosspoints().size() == 2; }, 5000));
    EXPECT_FALSE(strip->activeCrosspoints().contains(Crosspoint(3, INPUT)));
}

TEST_F(cInputMixRoutingTest, AReportTheStripCannotPlaceChangesNothing)
{
    ASSERT_TRUE(Connect());
    cInputChannelBackend* strip = Strip(INPUT);
    cLogCapture log;
    struct sCase {
        char const* what;
        QList<int> params;
        QList<bool> states;
    };
    std::vector<sCase> const cases = {
        {"more states than zones", {1}, {true, true}},
        {"more zones than states", {1, 2}, {true}},
        {"a zone below the first", {-1}, {true}},
        {"a zone past the unit's mixes", {64}, {true}},
        {"nothing changed", {}, {}},
    };
    for (sCase const& c : cases)
        strip->gridItemsChanged(0, c.params, c.states);
    EXPECT_GE(log.Errors().size(), 4);
    for (int zone = 0; zone < SM().unitNumberOfMixes(); ++zone)
        ASSERT_FALSE(Crosspoint(zone, INPUT)->IsAssigned()) << zone;
}

TEST_F(cInputMixRoutingTest, TheGroupSummaryNamesMutedGroupsFirstAndCountsTheRest)
{
    ASSERT_TRUE(Connect());
    cInputChannelBackend* strip = Strip(INPUT);
    EXPECT_TRUE(strip->groupGainSummary().isEmpty());

    struct sGroup {
        int group;
        bool muted;
        int fader;
    };
    // Seven groups, two muted; faders at 0 dB, one step above, off, -6 dB and two others.
    std::vector<sGroup> const groups = {{0, false, 32768}, {1, false, 32769}, {2, true, 30000}, {3, false, 0},
                                        {4, false, 31232}, {5, true, 30000}, {6, false, 30000}};
    QSignalSpy summary(strip, &cInputChannelBackend::groupGainSummaryChanged);
    for (sGroup const& g : groups) {
        Group(g.group)->setName(QStringLiteral("G%1").arg(g.group + 1));
        Group(g.group)->faderDriver()->setValueUWORD(UWORD(g.fader));
        Group(g.group)->muteSwitchDriver()->setValue(g.muted);
        strip->GroupAssignmentDriver(g.group)->setValue(true);
    }
    EXPECT_GE(summary.count(), int(groups.size()));
    EXPECT_EQ(strip->groupGainSummary(), QStringLiteral("Control Groups Assigned:\n"
                                                        "\nG3: MUTED\nG6: MUTED"
                                                        "\nG1: 0.0 dB\nG2: +0.0 dB\nG4: -Inf dB"
                                                        "\n(+2 others...)"));
    // Down to two: no note on others.
    for (int g = 0; g < 5; ++g)
        strip->GroupAssignmentDriver(g)->setValue(false);
    EXPECT_EQ(strip->groupGainSummary(), QStringLiteral("Control Groups Assigned:\n\nG6: MUTED\nG7: -10.8 dB"));
}

} // namespace

}  // namespace test_input_mix_routing
