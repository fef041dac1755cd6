// The echo-canceller assignments on offline units run as the connect page runs them: placing
// a channel on an input's insert A or B rewrites the unit's patch bay, channels sharing a far
// end form a multi-mic group whose root feeds the input's insert B return, removing a far end
// keeps what other channels still use, and a unit without the module has a backend with no
// echo cancellers.
#include "InputStripUnitFixture.h"
#include "LogCapture.h"
#include "UnitPatchTable.h"

#include "Common/ChannelMapperDiscovery.h"
#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/ProcessingPages/AECBackend.h"
#include "SystemManager/ProcessingPages/AECChannelBackend.h"

#include <memory>

#include <gtest/gtest.h>

namespace test_aec_backend {

namespace
{

class cAECTest : public cInputStripUnitFixture
{
protected:
    static bool UnitHolds(int type, int index, sAudioSource source)
    {
        return WaitFor([&] { return UnitPatch(type, index) == source; }, 10000);
    }
    cAECBackend* AEC() { return SM().aecBackend(); }
    static constexpr int AEC_PATCH = cChannelMapperBase::AEC_CHANNEL_PATCH;
    static constexpr int RETURN_A = cChannelMapperBase::INPUT_INSERT_RETURN_A_PATCH;
    static constexpr int RETURN_B = cChannelMapperBase::INPUT_INSERT_RETURN_B_PATCH;
};

TEST_F(cAECTest, NearAndFarEndAssignmentsRewriteThePatchBayAndGroupSharedFarEnds)
{
    ASSERT_TRUE(RunOffline(nZRXUnitType::ZRX_64_BRINDLET));
    ASSERT_TRUE(AEC());
    ASSERT_EQ(AEC()->NumberOfChannels(), 12);
    EXPECT_TRUE(AEC()->hasAvailableUnasssigned());

    // AEC 3 on input 5's insert A.
    AEC()->gridItemChosen(0, 2, 4);
    EXPECT_TRUE(UnitHolds(AEC_PATCH, 9, sAudioSource(AUDIO_SOURCE_INPUT_INSERT_SEND_A, 4)));
    EXPECT_TRUE(UnitHolds(RETURN_A, 4, sAudioSource(AUDIO_SOURCE_AEC_OUTPUT, 8)));
    EXPECT_TRUE(WaitFor([this] { return AEC()->assignedAECChannelForInsertA(4) == AEC()->aecChannelBackend(2); }, 10000));
    EXPECT_EQ(Strip(4)->aecChannelInsertA(), AEC()->aecChannelBackend(2));
    EXPECT_EQ(Strip(4)->aecChannelInsertB(), nullptr);

    // AEC 1 and AEC 3 share input 6 as their far end: a group with root AEC 1.
    AEC()->assignInsertB(5, 0);
    ASSERT_TRUE(UnitHolds(AEC_PATCH, 0, sAudioSource(AUDIO_SOURCE_INPUT_INSERT_SEND_B, 5)));
    ASSERT_TRUE(WaitFor([this] { return AEC()->assignedAECChannelForInsertB(5) == AEC()->aecChannelBackend(0); }, 10000));
    AEC()->assignInsertB(5, 2);
    ASSERT_TRUE(UnitHolds(AEC_PATCH, 8, sAudioSource(AUDIO_SOURCE_INPUT_INSERT_SEND_B, 5)));
    cAECChannelBackend* third = AEC()->aecChannelBackend(2);
    EXPECT_TRUE(WaitFor([third] { return third->isMultiMic(); }, 10000));
    EXPECT_EQ(third->multiMicRoot(), AEC()->aecChannelBackend(0));
    EXPECT_EQ(third->multiMicAECs(), QList<int>({0, 2}));
    AEC()->VerifyAllInsertBReturns();
    EXPECT_TRUE(UnitHolds(RETURN_B, 5, sAudioSource(AUDIO_SOURCE_AEC_OUTPUT, 2)));
    EXPECT_FALSE(third->shouldConfirmGridItemChosen(1, -1, 5).isEmpty());

    // The picker offers only channels free at that end.
    std::unique_ptr<cGridSelectionTabsBackend> picker(AEC()->createAssignAECSelectGrid(7, false));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), QStringLiteral("Select AEC"));
    auto const* cells = picker->grids()->at(0)->items();
    ASSERT_EQ(cells->count(), 12);
    EXPECT_FALSE(cells->at(0)->selectable());
    EXPECT_TRUE(cells->at(1)->selectable());
    EXPECT_EQ(cells->at(1)->text(), QStringLiteral("AEC 2"));

    // Removing AEC 3's far end alone keeps AEC 1's and the return; for every channel clears both.
    AEC()->unassignInsertB(5, 2);
    EXPECT_TRUE(UnitHolds(AEC_PATCH, 8, sAudioSource()));
    EXPECT_EQ(UnitPatch(AEC_PATCH, 0), sAudioSource(AUDIO_SOURCE_INPUT_INSERT_SEND_B, 5));
    EXPECT_EQ(UnitPatch(RETURN_B, 5), sAudioSource(AUDIO_SOURCE_AEC_OUTPUT, 2));
    AEC()->unassignInsertB(5, -1);
    EXPECT_TRUE(UnitHolds(AEC_PATCH, 0, sAudioSource()));
    EXPECT_TRUE(UnitHolds(RETURN_B, 5, sAudioSource()));
    EXPECT_TRUE(WaitFor([third] { return !third->isMultiMic(); }, 10000));

    // Picker answers and calls naming what the unit does not have change nothing.
    cLogCapture log;
    AEC()->assignInsertA(-1, 0);
    AEC()->assignInsertA(0, 12);
    AEC()->assignInsertB(64, 0);
    AEC()->unassignInsertB(0, 40);
    third->gridItemChosen(0, 70, -1);
    third->gridItemChosen(2, 30, 0);
    EXPECT_EQ(AEC()->aecChannelBackend(12), nullptr);
    EXPECT_EQ(AEC()->createAssignAECSelectGrid(64, true), nullptr);
    EXPECT_GE(log.Errors().size(), 6);
    EXPECT_EQ(UnitPatch(AEC_PATCH, 1), sAudioSource());
}

TEST_F(cAECTest, AUnitWithoutTheModuleHasABackendWithNoChannels)
{
    ASSERT_TRUE(RunOffline(nZRXUnitType::ZRX_16_DUNMOLE));
    EXPECT_FALSE(SM().hasAEC());
    ASSERT_NE(AEC(), nullptr);
    EXPECT_EQ(AEC()->NumberOfChannels(), 0);
    EXPECT_FALSE(AEC()->hasAvailableUnasssigned());
    EXPECT_EQ(AEC()->aecChannelBackend(0), nullptr);
    EXPECT_EQ(AEC()->assignedAECChannelForInsertA(0), nullptr);
    EXPECT_EQ(AEC()->assignedAECChannelForInsertB(0), nullptr);
    EXPECT_EQ(Strip(0)->aecChannelInsertA(), nullptr);
    EXPECT_EQ(Strip(0)->aecChannelInsertB(), nullptr);
    // A picker answer naming a channel the unit lacks leaves the patch bay as it was.
    sAudioSource const before = UnitPatch(RETURN_A, 0);
    AEC()->gridItemChosen(0, 0, 0);
    EXPECT_EQ(UnitPatch(RETURN_A, 0), before);
}

} // namespace

}  // namespace test_aec_backend
