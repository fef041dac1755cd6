// Inserts of the input and zone strips against an offline ZRX-64 in this process: a send or
// return chosen in a strip's picker ends in the unit's "Channel Mapper", the strip's labels
// follow what the unit holds (also when another client patches it), bypass and operating
// level travel both ways on the unit's insert object, unassigning clears the unit's patches,
// and stereo pairs act as one insert.
#include "InsertUnitFixture.h"

#include "LogCapture.h"
#include "PortBCardReports.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace test_insert_routing {

namespace
{

using cInsertRoutingTest = cInsertUnitFixture;

constexpr int INPUT = 2;   // input 3
constexpr int LOCAL = cChannelMapperBase::LOCAL_OUTPUT_PATCH;
constexpr int MIROBUS = cChannelMapperBase::MIROBUS_OUTPUT_PATCH;
constexpr int IO_PORT = cChannelMapperBase::IO_PORT_OUTPUT_PATCH;
constexpr int AEC = cChannelMapperBase::AEC_CHANNEL_PATCH;
constexpr int RETURN_A = cChannelMapperBase::INPUT_INSERT_RETURN_A_PATCH;
constexpr int RETURN_B = cChannelMapperBase::INPUT_INSERT_RETURN_B_PATCH;
constexpr int ZONE_RETURN = cChannelMapperBase::ZONE_INSERT_RETURN_PATCH;

TEST_F(cInsertRoutingTest, ASendChosenInItsPickerFeedsThatDestinationAloneOnTheUnit)
{
    ASSERT_TRUE(Connect());
    cInputChannelBackend* strip = Strip(INPUT);
    sAudioSource const sendA = Src(AUDIO_SOURCE_INPUT_INSERT_SEND_A, INPUT);
    EXPECT_EQ(strip->insertASendLabel(), QStringLiteral("Unassigned"));
    EXPECT_FALSE(strip->insertASendAssigned());

    // Patched on the unit by another client: local output 3 and I/O port output 5.
    QSignalSpy inserts(strip, &cInputChannelBackend::insertsChanged);
    PatchOnUnit(LOCAL, {{2, sendA}});
    PatchOnUnit(IO_PORT, {{4, sendA}});
    EXPECT_TRUE(WaitFor([&] { return inserts.count() >= 2; }, 20000));
    EXPECT_EQ(strip->insertASendLabel(), QStringLiteral("Local Output 3"));
    EXPECT_TRUE(strip->insertASendAssigned());
    EXPECT_EQ(strip->insertBSendLabel(), QStringLiteral("Unassigned"));

    // I/O port output 1 of a card in the slot, in the picker: both former destinations are
    // emptied on the unit.
    ASSERT_TRUE(nPortBCardReports::SlotReportsCard(SM(), 37));
    cGridSelectionTabsBackend* picker = Keep(strip->createInsertSendGridSelection(0));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(Choose(picker, IO_PORT, 0), QString());
    EXPECT_TRUE(UnitHolds(IO_PORT, 0, sendA));
    EXPECT_TRUE(UnitHolds(LOCAL, 2, None()));
    EXPECT_TRUE(UnitHolds(IO_PORT, 4, None()));
    EXPECT_TRUE(Settled(IO_PORT, 0, sendA));
    EXPECT_EQ(strip->insertASendLabel(), QStringLiteral("I/O Port Output 1"));

    // "Unassigned" only clears.
    EXPECT_EQ(Choose(Keep(strip->createInsertSendGridSelection(0)), -1, -1), QString());
    EXPECT_TRUE(Settled(IO_PORT, 0, None()));
    EXPECT_EQ(strip->insertASendLabel(), QStringLiteral("Unassigned"));
    EXPECT_FALSE(strip->insertASendAssigned());
}

// What the unit holds for a send, made there by another client, is what the strip shows.
TEST_F(cInsertRoutingTest, ASendsLabelAndFlagFollowTheUnitsPatches)
{
    ASSERT_TRUE(Connect());
    cInputChannelBackend* strip = Strip(INPUT);
    sAudioSource const sendB = Src(AUDIO_SOURCE_INPUT_INSERT_SEND_B, INPUT);
    struct sCase {
        int type, index;
        char const* label;
        bool assigned;
    } const cases[] = {
        {AEC, 3, "AEC 4", false},   // an echo canceller's input is no output
        {IO_PORT, 9, "I/O Port Output 10", true},
        {MIROBUS, 1, "Mirobus Output 2", true},
        {LOCAL, 11, "Local Output 12", true},
    };
    for (sCase const& c : cases) {
        SCOPED_TRACE(c.label);
        PatchOnUnit(c.type, {{c.index, sendB}});
        EXPECT_TRUE(WaitFor([&] { return strip->insertBSendLabel() == QLatin1String(c.label); }, 20000))
            << strip->insertBSendLabel().toStdString();
        EXPECT_EQ(strip->insertBSendAssigned(), c.assigned);
        EXPECT_EQ(strip->insertASendLabel(), QStringLiteral("Unassigned"));
        PatchOnUnit(c.type, {{c.index, None()}});
        EXPECT_TRUE(WaitFor([&] { return strip->insertBSendLabel() == QStringLiteral("Unassigned"); }, 20000));
    }
}

TEST_F(cInsertRoutingTest, AReturnChosenInItsPickerIsAssignedOnTheUnitAndBypassTravelsBothWays)
{
    ASSERT_TRUE(Connect());
    cInputChannelBackend* strip = Strip(INPUT);
    cParamHub* unitInsert = Mirror("Insert 1, Input Channel 03 - Intermediate", 3);
    cParamHubBoolDriver* unitBypass = unitInsert->BoolDriverForParam(0x1001);
    cParamHubBoolDriver* unitAssigned = unitInsert->BoolDriverForParam(0x1000);
    ASSERT_TRUE(WaitForBuilder());
    EXPECT_FALSE(strip->insertAReturnAssigned());
    EXPECT_EQ(strip->insertAReturnLabel(), QStringLiteral("Unassigned"));

    QSignalSpy inserts(strip, &cInputChannelBackend::insertsChanged);
    cGridSelectionTabsBackend* picker = Keep(strip->createInsertReturnGridSelection(0));
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->mayNeedConfirm());
    Choose(picker, AUDIO_SOURCE_LOCAL_INPUT, 4);
    EXPECT_TRUE(Settled(RETURN_A, INPUT, Src(AUDIO_SOURCE_LOCAL_INPUT, 4)));
    EXPECT_TRUE(UnitHolds(RETURN_B, INPUT, None()));
    EXPECT_TRUE(WaitFor([&] { return inserts.count() > 0; }, 20000));
    EXPECT_EQ(strip->insertAReturnLabel(), QStringLiteral("Local Input 5"));
    EXPECT_TRUE(strip->insertAReturnAssigned());
    // The unit marks the insert assigned from its return, and tells the strip.
    EXPECT_TRUE(WaitFor([&] { return unitAssigned->value(); }, 20000));
    EXPECT_TRUE(WaitFor([&] { return strip->insertAAssignedStatus()->value(); }, 20000));

    // Bypass and operating level from the strip reach the unit's insert object, and back.
    bool const bypassed = !unitBypass->value();
    strip->insertABypassDriver()->setValue(bypassed);
    EXPECT_TRUE(WaitFor([&] { return unitBypass->value() == bypassed; }, 20000));
    ASSERT_TRUE(SendToUnit("Insert 1, Input Channel 03 - Intermediate", 0x1001, Byte(bypassed ? 0 : 1)));
    EXPECT_TRUE(WaitFor([&] { return strip->insertABypassDriver()->value() == !bypassed; }, 20000));
    ASSERT_TRUE(SendToUnit("Insert 1, Input Channel 03 - Intermediate", 0x1002, Byte(2)));
    EXPECT_TRUE(WaitFor([&] { return strip->insertAOperatingLevelDriver()->value() == 2; }, 20000));
    EXPECT_FALSE(strip->insertBBypassDriver()->value() && strip->insertBAssignedStatus()->value());

    // Unassigning clears send and return on the unit; insert B keeps its own.
    PatchOnUnit(LOCAL, {{5, Src(AUDIO_SOURCE_INPUT_INSERT_SEND_A, INPUT)}, {6, Src(AUDIO_SOURCE_INPUT_INSERT_SEND_A, INPUT)}});
    PatchOnUnit(RETURN_B, {{INPUT, Src(AUDIO_SOURCE_LOCAL_INPUT, 1)}});
    strip->unassignInsert(0);
    EXPECT_TRUE(Settled(RETURN_A, INPUT, None()));
    EXPECT_TRUE(Settled(LOCAL, 5, None()));
    EXPECT_TRUE(Settled(LOCAL, 6, None()));
    EXPECT_TRUE(UnitHolds(RETURN_B, INPUT, Src(AUDIO_SOURCE_LOCAL_INPUT, 1)));
    EXPECT_TRUE(WaitFor([&] { return !strip->insertAAssignedStatus()->value(); }, 20000));
    EXPECT_FALSE(strip->insertAReturnAssigned());
    EXPECT_TRUE(strip->insertBReturnAssigned());

    strip->unassignInsert(1);
    EXPECT_TRUE(Settled(RETURN_B, INPUT, None()));
}

// Inputs 5/6 as a pair: the return is chosen for both halves, the right half's send counts
// for the left, either half's send change is signalled on the left, and unassigning the left
// clears the pair.
TEST_F(cInsertRoutingTest, AStereoPairsInsertIsOneInsertOfBothHalves)
{
    mUnitStereoPairs = {2};
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_64_BRINDLET, [this] { SM().InputStereoChanged(2, true); }));
    cInputChannelBackend* left = Strip(4);
    cInputChannelBackend* right = Strip(5);
    ASSERT_TRUE(left->isStereoLHS());
    ASSERT_TRUE(right->isStereoRHS());

    QSignalSpy leftInserts(left, &cInputChannelBackend::insertsChanged);
    QSignalSpy rightInserts(right, &cInputChannelBackend::insertsChanged);
    PatchOnUnit(LOCAL, {{1, Src(AUDIO_SOURCE_INPUT_INSERT_SEND_A, 5)}});
    EXPECT_TRUE(WaitFor([&] { return rightInserts.count() > 0 && leftInserts.count() > 0; }, 20000));
    EXPECT_EQ(left->insertASendLabel(), QStringLiteral("Unassigned"));
    EXPECT_TRUE(left->insertASendAssigned());
    EXPECT_EQ(right->insertASendLabel(), QStringLiteral("Local Output 2"));
    EXPECT_FALSE(left->insertBSendAssigned());

    // A change of the left's own send is signalled on the left only.
    QCoreApplication::processEvents();
    leftInserts.clear();
    rightInserts.clear();
    PatchOnUnit(LOCAL, {{2, Src(AUDIO_SOURCE_INPUT_INSERT_SEND_A, 4)}});
    EXPECT_TRUE(WaitFor([&] { return leftInserts.count() > 0; }, 20000));
    EXPECT_EQ(rightInserts.count(), 0);
    EXPECT_EQ(left->insertASendLabel(), QStringLiteral("Local Output 3"));

    // I/O port input 9 for the pair: 9 and 10 on the unit, one label for both.
    Choose(Keep(left->createInsertReturnGridSelection(0)), AUDIO_SOURCE_IO_PORT_INPUT, 8);
    EXPECT_TRUE(Settled(RETURN_A, 4, Src(AUDIO_SOURCE_IO_PORT_INPUT, 8)));
    EXPECT_TRUE(Settled(RETURN_A, 5, Src(AUDIO_SOURCE_IO_PORT_INPUT, 9)));
    EXPECT_EQ(left->insertAReturnLabel(), QStringLiteral("I/O Port Input 9/10"));
    // "Unassigned" empties both.
    Choose(Keep(left->createInsertReturnGridSelection(0)), AUDIO_SOURCE_NONE, 0);
    EXPECT_TRUE(Settled(RETURN_A, 4, None()));
    EXPECT_TRUE(Settled(RETURN_A, 5, None()));

    // The right half unassigns only itself; the left the whole pair.
    Choose(Keep(left->createInsertReturnGridSelection(0)), AUDIO_SOURCE_LOCAL_INPUT, 2);
    EXPECT_TRUE(Settled(RETURN_A, 5, Src(AUDIO_SOURCE_LOCAL_INPUT, 3)));
    right->unassignInsert(0);
    EXPECT_TRUE(Settled(LOCAL, 1, None()));
    EXPECT_TRUE(Settled(RETURN_A, 5, None()));
    EXPECT_TRUE(UnitHolds(RETURN_A, 4, Src(AUDIO_SOURCE_LOCAL_INPUT, 2)));
    EXPECT_TRUE(UnitHolds(LOCAL, 2, Src(AUDIO_SOURCE_INPUT_INSERT_SEND_A, 4)));
    PatchOnUnit(IO_PORT, {{0, Src(AUDIO_SOURCE_INPUT_INSERT_SEND_A, 5)}});
    left->unassignInsert(0);
    for (auto const& point : {std::make_pair(LOCAL, 2), std::make_pair(IO_PORT, 0), std::make_pair(RETURN_A, 4),
                              std::make_pair(RETURN_A, 5)})
        EXPECT_TRUE(Settled(point.first, point.second, None())) << point.first << "/" << point.second;
    EXPECT_FALSE(left->insertASendAssigned());
}

// Zone 3 of the pair 3/4: the one insert, whatever index the page passes.
TEST_F(cInsertRoutingTest, AZoneInsertIsChosenAndUnassignedOnTheUnit)
{
    ASSERT_TRUE(Connect());
    PairZones(2);
    cZoneChannelBackend* zone = SM().zoneChannelBackend(2);
    sAudioSource const send = Src(AUDIO_SOURCE_ZONE_INSERT_SEND, 2);
    QSignalSpy labels(zone, &cZoneChannelBackend::insertLabelsChanged);

    Choose(Keep(zone->createInsertReturnGridSelection(0)), AUDIO_SOURCE_IO_PORT_INPUT, 8);
    EXPECT_TRUE(Settled(ZONE_RETURN, 2, Src(AUDIO_SOURCE_IO_PORT_INPUT, 8)));
    EXPECT_TRUE(Settled(ZONE_RETURN, 3, Src(AUDIO_SOURCE_IO_PORT_INPUT, 9)));
    EXPECT_EQ(zone->insertAReturnLabel(), QStringLiteral("I/O Port Input 9/10"));
    EXPECT_TRUE(zone->insertAReturnAssigned());

    cGridSelectionTabsBackend* sendPicker = Keep(zone->createInsertSendGridSelection(1));
    ASSERT_NE(sendPicker, nullptr);
    EXPECT_EQ(sendPicker->gridType(), 0);
    Choose(sendPicker, LOCAL, 3);
    EXPECT_TRUE(Settled(LOCAL, 3, send));
    EXPECT_TRUE(WaitFor([&] { return labels.count() > 0; }, 20000));
    EXPECT_EQ(zone->insertASendLabel(), QStringLiteral("Local Output 4"));
    EXPECT_TRUE(zone->insertASendAssigned());

    zone->unassignInsert(1);
    EXPECT_TRUE(Settled(LOCAL, 3, None()));
    EXPECT_TRUE(Settled(ZONE_RETURN, 2, None()));
    EXPECT_TRUE(Settled(ZONE_RETURN, 3, None()));
    EXPECT_EQ(zone->insertASendLabel(), QStringLiteral("Unassigned"));
}

// Mends: indices QML or a report hands the strips out of range are traced and change
// nothing; a choice the router cannot take leaves the insert as it was.
TEST_F(cInsertRoutingTest, BadIndicesAndRefusedChoicesLeaveTheInsertAsItWas)
{
    mUnitStereoPairs = {2};
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_64_BRINDLET, [this] { SM().InputStereoChanged(2, true); }));
    cInputChannelBackend* strip = Strip(INPUT);
    sAudioSource const sendA = Src(AUDIO_SOURCE_INPUT_INSERT_SEND_A, INPUT);
    PatchOnUnit(LOCAL, {{0, sendA}});
    PatchOnUnit(RETURN_A, {{INPUT, Src(AUDIO_SOURCE_LOCAL_INPUT, 0)}});

    cLogCapture log;
    for (int bad : {-1, 2, 5}) {
        EXPECT_EQ(strip->createInsertSendGridSelection(bad), nullptr);
        EXPECT_EQ(strip->createInsertReturnGridSelection(bad), nullptr);
        EXPECT_EQ(strip->insertSendLabel(bad), QString());
        EXPECT_FALSE(strip->insertReturnAssigned(bad));
        strip->unassignInsert(bad);
        strip->unassignInsertSend(bad);
        EXPECT_EQ(SM().zoneChannelBackend(0)->createInsertSendGridSelection(bad), nullptr);
        SM().zoneChannelBackend(0)->unassignInsert(bad);
    }
    EXPECT_TRUE(log.HasError(QStringLiteral("has no insert 5")));

    struct sChoice {
        int gridType, param1, param2;
    } const refused[] = {
        {1, LOCAL, 12},                           // the unit has 12 local outputs
        {1, cChannelMapperBase::INPUT_CHANNEL_PATCH, 0},   // no send destination
        {1, AEC, 256},
        {3, 99, 0},                               // no source type
        {3, AUDIO_SOURCE_LOCAL_INPUT, 70000},
        {3, AUDIO_SOURCE_LOCAL_INPUT, 12},        // beyond the unit's mic pres
        {9, LOCAL, 1},                            // no picker of the strip
    };
    for (sChoice const& c : refused)
        strip->gridItemChosen(c.gridType, c.param1, c.param2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Settled(LOCAL, 0, sendA));
    EXPECT_TRUE(Settled(RETURN_A, INPUT, Src(AUDIO_SOURCE_LOCAL_INPUT, 0)));
    EXPECT_EQ(strip->insertASendLabel(), QStringLiteral("Local Output 1"));
    EXPECT_EQ(strip->insertAReturnLabel(), QStringLiteral("Local Input 1"));

    // The pair 5/6 on I/O port input 128: the right half has no 129, so the pair keeps
    // what it had rather than show half a patch.
    cInputChannelBackend* left = Strip(4);
    PatchOnUnit(RETURN_A, {{4, Src(AUDIO_SOURCE_LOCAL_INPUT, 6)}, {5, Src(AUDIO_SOURCE_LOCAL_INPUT, 7)}});
    left->gridItemChosen(3, AUDIO_SOURCE_IO_PORT_INPUT, 127);
    EXPECT_TRUE(Settled(RETURN_A, 4, Src(AUDIO_SOURCE_LOCAL_INPUT, 6)));
    EXPECT_TRUE(Settled(RETURN_A, 5, Src(AUDIO_SOURCE_LOCAL_INPUT, 7)));
    EXPECT_EQ(left->insertAReturnLabel(), QStringLiteral("Local Input 7/8"));
    EXPECT_TRUE(log.HasError(QStringLiteral("the right half refused its source")));
}

} // namespace

}  // namespace test_insert_routing
