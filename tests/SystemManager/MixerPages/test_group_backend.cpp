// The control groups on a system manager connected to an offline ZRX-64 in this process: a
// group's fader, mute and name follow the unit and its edits reach the unit; a change re-signals
// the summaries of exactly its member inputs, zones and crosspoints; its member pickers list the
// unit's channels with stereo pairs as one cell, and choosing in them writes only the flags that
// changed, never a pair's right half; what a picker reports that the group cannot place is
// ignored.
#include "LogCapture.h"
#include "MixerUnitFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace test_group_backend {

namespace
{

using cGroupBackendTest = cMixerUnitFixture;

constexpr int GROUP = 4;   // group 5

TEST_F(cGroupBackendTest, FaderMuteAndNameFollowTheUnitAndEditsReachIt)
{
    ASSERT_TRUE(Connect());
    ASSERT_EQ(SM().groupBackendsModel()->count(), 32);
    cGroupBackend* group = Group(GROUP);
    EXPECT_TRUE(group->isGroup());
    EXPECT_EQ(group->groupNumber(), GROUP);
    EXPECT_EQ(group->property("channelNumber").toInt(), GROUP);
    EXPECT_EQ(SM().MixerHub()->DriverOfParam(UWORD(0x7280 + GROUP)), group->faderDriver());
    EXPECT_EQ(SM().MixerHub()->DriverOfParam(UWORD(0x72C0 + GROUP)), group->muteSwitchDriver());
    cParamHubCCDriver* unitFader = UnitWord(UnitMixer(), 0x7280 + GROUP);
    cParamHubBoolDriver* unitMute = UnitBool(UnitMixer(), 0x72C0 + GROUP);
    ASSERT_TRUE(WatchUnit());

    // From the unit.
    ASSERT_TRUE(SendToUnit("Mixer", UWORD(0x7280 + GROUP), Word(30000)));
    ASSERT_TRUE(SendToUnit("Mixer", UWORD(0x72C0 + GROUP), Byte(1)));
    EXPECT_TRUE(WaitFor([group] { return group->faderDriver()->networkValue() == 30000; }, 5000));
    EXPECT_TRUE(WaitFor([group] { return group->IsMuted(); }, 5000));
    // To the unit.
    group->faderDriver()->setValueUWORD(34000);
    group->muteSwitchDriver()->setValue(false);
    EXPECT_TRUE(WaitFor([unitFader] { return unitFader->networkValue() == 34000; }, 5000));
    EXPECT_TRUE(WaitFor([unitMute] { return !unitMute->value(); }, 5000));

    QSignalSpy named(group, &cGroupBackend::nameChanged);
    QSignalSpy coloured(group, &cGroupBackend::colourChanged);
    group->setName(QStringLiteral("Bar"));
    group->setColourIndex(3);
    group->setColourIndex(8);   // outside the colours: ignored
    EXPECT_EQ(group->numberedName(), QStringLiteral("5: Bar"));
    EXPECT_EQ(group->colourIndex(), 3);
    EXPECT_EQ(group->colour(), SM().colourForIndex(3));
    EXPECT_EQ(named.count(), 1);
    EXPECT_EQ(coloured.count(), 1);
    EXPECT_EQ(Group(0)->numberedName(), QStringLiteral("1: ") + Group(0)->name());
}

TEST_F(cGroupBackendTest, AChangeResignalsExactlyItsMembersSummaries)
{
    ASSERT_TRUE(Connect());
    cGroupBackend* group = Group(GROUP);
    Strip(2)->GroupAssignmentDriver(GROUP)->setValue(true);
    SM().AssignsHub()->setZoneToGroup(6, GROUP, true);
    SM().AssignsHub()->setCrosspointToGroup(1, 3, GROUP, true);
    Strip(9)->GroupAssignmentDriver(GROUP + 1)->setValue(true);   // another group's member
    EXPECT_TRUE(group->InputIsMember(2));
    EXPECT_TRUE(group->ZoneIsMember(6));
    EXPECT_TRUE(group->ZoneInputCrossIsMember(3, 1));
    EXPECT_FALSE(group->InputIsMember(9));

    QSignalSpy input(Strip(2), &cInputChannelBackend::groupGainSummaryChanged);
    QSignalSpy otherInput(Strip(9), &cInputChannelBackend::groupGainSummaryChanged);
    QSignalSpy zone(SM().zoneChannelBackend(6), &cZoneChannelBackend::groupGainSummaryChanged);
    QSignalSpy otherZone(SM().zoneChannelBackend(7), &cZoneChannelBackend::groupGainSummaryChanged);
    QSignalSpy crosspoint(Crosspoint(3, 1), &cZoneInputCrossBackend::groupGainSummaryChanged);
    QSignalSpy otherCrosspoint(Crosspoint(3, 2), &cZoneInputCrossBackend::groupGainSummaryChanged);
    // The unit mutes the group, then another client renames it.
    ASSERT_TRUE(SendToUnit("Mixer", UWORD(0x72C0 + GROUP), Byte(1)));
    ASSERT_TRUE(WaitFor([&] { return input.count() > 0 && zone.count() > 0 && crosspoint.count() > 0; }, 5000));
    int const before[] = {int(input.count()), int(zone.count()), int(crosspoint.count())};
    group->setName(QStringLiteral("Stage"));
    EXPECT_GT(input.count(), before[0]);
    EXPECT_GT(zone.count(), before[1]);
    EXPECT_GT(crosspoint.count(), before[2]);
    EXPECT_EQ(otherInput.count(), 0);
    EXPECT_EQ(otherZone.count(), 0);
    EXPECT_EQ(otherCrosspoint.count(), 0);
    EXPECT_EQ(Strip(2)->groupGainSummary(), QStringLiteral("Control Groups Assigned:\n\nStage: MUTED"));
}

TEST_F(cGroupBackendTest, MemberPickersShowPairsAsOneCellAndWriteOnlyWhatChanged)
{
    ASSERT_TRUE(Connect());
    // The unit pairs inputs 3/4.
    QByteArray pairs(32, char(0));
    pairs[1] = char(1);
    ASSERT_TRUE(SendToUnit("Mixer Configuration", 0x1001, pairs));
    ASSERT_TRUE(WaitFor([this] { return Strip(2)->isStereoLHS() && Strip(3)->isStereoRHS(); }, 10000));
    cGroupBackend* group = Group(GROUP);
    group->setName(QStringLiteral("Band"));
    Strip(2)->setName(QStringLiteral("Bar"));
    Strip(7)->GroupAssignmentDriver(GROUP)->setValue(true);
    cParamHubBoolDriver* unitLeft = UnitBool(UnitMixer(), 0x72E0 + 32 * 2 + GROUP);
    cParamHubBoolDriver* unitRight = UnitBool(UnitMixer(), 0x72E0 + 32 * 3 + GROUP);
    ASSERT_TRUE(WatchUnit());

    auto inputs = Own(group->createInputAssignGrid());
    EXPECT_EQ(inputs->title(), QStringLiteral("Inputs assigned to Band"));
    EXPECT_EQ(inputs->gridType(), 0);
    QList<cGridSelectionBackendItem*> cells = Cells(inputs.get());
    ASSERT_EQ(cells.size(), SM().unitNumberOfInputs());
    EXPECT_EQ(cells.at(2)->text(), QStringLiteral("3/4: Bar"));
    EXPECT_TRUE(cells.at(3)->text().isEmpty());
    EXPECT_FALSE(cells.at(3)->visible());
    EXPECT_FALSE(cells.at(3)->selectable());
    EXPECT_TRUE(cells.at(7)->selected());
    EXPECT_FALSE(cells.at(2)->selected());

    auto zones = Own(group->createZoneAssignGrid());
    EXPECT_EQ(zones->title(), QStringLiteral("Zones assigned to Band"));
    EXPECT_EQ(zones->gridType(), 1);
    EXPECT_EQ(Cells(zones.get()).size(), SM().numberOfZones());

    // OK as it stands sends nothing.
    QSignalSpy flag7(Strip(7)->GroupAssignmentDriver(GROUP), &cParamHubBoolDriver::valueChanged);
    group->gridItemsChosen(0, {7});
    EXPECT_EQ(flag7.count(), 0);
    // The pair chosen, input 8 left out: only the left half's flag is written.
    group->gridItemsChosen(0, {2});
    EXPECT_TRUE(WaitFor([unitLeft] { return unitLeft->value(); }, 5000));
    EXPECT_FALSE(Strip(3)->GroupAssignmentDriver(GROUP)->value());
    EXPECT_FALSE(unitRight->value());
    EXPECT_FALSE(Strip(7)->GroupAssignmentDriver(GROUP)->value());
    // Zones: chosen by zone index.
    group->gridItemsChosen(1, {5});
    EXPECT_TRUE(group->ZoneIsMember(5));
}

TEST_F(cGroupBackendTest, WhatAPickerReportsThatTheGroupCannotPlaceIsIgnored)
{
    ASSERT_TRUE(Connect());
    cGroupBackend* group = Group(GROUP);
    Strip(1)->GroupAssignmentDriver(GROUP)->setValue(true);
    cLogCapture log;
    group->gridItemsChosen(0, {-1, 64, 1});   // two indices outside the unit, one member kept
    group->gridItemsChosen(7, {1, 2});        // no such picker
    EXPECT_FALSE(group->InputIsMember(64));
    EXPECT_FALSE(group->ZoneIsMember(-1));
    EXPECT_GE(log.Errors().size(), 4);
    EXPECT_TRUE(group->InputIsMember(1));
    for (int i = 0; i < SM().unitNumberOfInputs(); ++i)
        if (i != 1)
            ASSERT_FALSE(group->InputIsMember(i)) << i;
    EXPECT_EQ(SM().groupBackend(32), nullptr);
    EXPECT_EQ(SM().groupBackend(-1), nullptr);
}

} // namespace

}  // namespace test_group_backend
