// The processing tools in the main window of offline units run from the connect page: the
// automatic mic mixer's picker refuses more inputs than a mixer has slots, Reset and Copy
// To... of an input's compressor reach both halves of stereo pairs, the chromatic meter popup's
// colour and reset reach the unit, an echo canceller assigned on an insert tab moves the unit's
// patch bay, and the direct outputs page follows the unit. Screenshots of each page and popup.
#include "E2EMainWindow.h"
#include "UnitPatchTable.h"
#include "UnitPeer.h"

#include "Common/ChannelMapperDiscovery.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/ParamHub.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"

#include <vector>

namespace test_e2e_processing_tools {

namespace
{

// Clicks through the Qt Quick window by object name and compares the result with what an offline
// unit holds. Each test first starts a unit, in most cases through OpenInputs, then opens a page
// or an input's column and acts on it. SendToUnit puts a parameter into a known state, while the
// drivers taken from Mirror, or UnitPatch for the patch bay, show what the unit ended up with.
// Window and unit settle at their own pace, so outcomes are polled with WaitFor rather than read
// once.
class E2EProcessingTools : public cE2EMainWindow
{
protected:
    // The form being shown does not prove that its rows exist, so two of them are awaited as well
    // before a test goes on to click.
    bool OpenInputs(QString const& unit = QStringLiteral("runOfflineZRX64Button"))
    {
        if (!RunOffline(unit) || !Click(QStringLiteral("tabChannels")))
            return false;
        return WaitShown(QStringLiteral("inputsForm")) && WaitFor([this] { return Row(0) && Row(3); });
    }
    QQuickItem* Row(int entry) const
    {
        // The cast passes a null on, so a row that is not there yet gives null and callers can
        // poll for it.
        return qobject_cast<QQuickItem*>(Find(QStringLiteral("inputRow%1").arg(entry)));
    }
    QQuickItem* In(QObject* root, QString const& name) const
    {
        // Searching from a given root keeps apart items that share a name, such as the okButton of
        // a picker and that of a confirmation.
        return qobject_cast<QQuickItem*>(FindIn(root, [&](QObject* o) { return o->objectName() == name; }));
    }
    bool ClickItem(QQuickItem* item)
    {
        if (!item || !Shown(item))
            return false;
        // The centre in window coordinates: a 40 x 20 item placed unscaled at (100, 50) is clicked
        // at (120, 60).
        QPointF const centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        // The pointer goes there first, so that hover handling sees it over the item before the
        // press.
        QTest::mouseMove(item->window(), centre.toPoint());
        QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
        return true;
    }
    bool OpenColumn(int entry, QString const& box)
    {
        QQuickItem* row = nullptr;
        // The row is looked up again on each poll and the last one found is kept for the click
        // below; it counts only once it reports itself linked.
        if (!WaitFor([&] { return (row = Row(entry)) && row->property("linked").toBool(); }))
            return false;
        return ClickItem(In(row, box)) && WaitShown(QStringLiteral("selectedInputForm"), UI_WAIT_MS);
    }
    // A cell of the open picker.
    bool ClickCell(int index)
    {
        // The popup is looked up once, outside the poll, so a caller has to wait until it is open;
        // only the cell is polled for.
        QObject* popup = Find(QStringLiteral("inputGridSelection"));
        QQuickItem* cell = nullptr;
        if (!WaitFor([&] { return (cell = In(popup, QStringLiteral("cell%1").arg(index))) && Shown(cell); }, UI_WAIT_MS))
            return false;
        return ClickItem(cell);
    }
    cInputChannelBackend* Strip(int input) { return SM().inputChannelBackend(input); }
};

TEST_F(E2EProcessingTools, TheMicMixersPickerRefusesMoreInputsThanTheMixerHasSlots)
{
    ASSERT_TRUE(OpenInputs());
    cParamHubUBYTEDriver* count = Mirror("Automatic Mic Mixer", 605)->UBYTEDriverForParam(0x1041);
    // With a count of 8 the mixers take ammTab0 to ammTab7, which puts the settings at ammTab8,
    // clicked at the end.
    ASSERT_TRUE(SendToUnit("Automatic Mic Mixer", 0x1041, QByteArray(1, char(8))));
    ASSERT_TRUE(WaitFor([&] { return count->value() == 8; }));
    ASSERT_TRUE(OpenColumn(0, QStringLiteral("nameBox")));
    ASSERT_TRUE(Click("head8"));
    ASSERT_TRUE(WaitShown("ammManager"));
    // The last mixer's tab shows that the window has taken over the new count, not only the
    // mirror.
    ASSERT_TRUE(WaitShown("ammTab7"));
    Screenshot(QStringLiteral("amm_mixer_empty"));
    ASSERT_TRUE(Click("ammSetAssignedInputs"));
    ASSERT_TRUE(WaitShown("okButton"));
    // Cells 0 to 8 make nine inputs, one above the limit of 8 that the refusal names.
    for (int cell = 0; cell < 9; ++cell)
        ASSERT_TRUE(ClickCell(cell)) << cell;
    Screenshot(QStringLiteral("amm_assign_picker"));
    ASSERT_TRUE(Click("okButton"));
    QString const refusal =
        QStringLiteral("Invalid selection: 9 Inputs selected, maximum for current AMM configuration is 8");
    EXPECT_TRUE(WaitFor([&] { return ShowsText(QStringLiteral("inputGridSelection"), refusal); }));
    Screenshot(QStringLiteral("amm_assign_refused"));
    // The refused picker keeps its nine cells chosen, so after the message is closed a second
    // click on cell 8 takes that one off and leaves 0 to 7.
    ASSERT_TRUE(Click("messageClose"));
    // One fewer fits: the unit's first mixer takes inputs 1-8.
    ASSERT_TRUE(ClickCell(8));
    ASSERT_TRUE(Click("okButton"));
    cParamHubMultiValDriver* slotTable = Mirror("Automatic Mic Mixer", 605)->MultiUBYTEDriverForParam(0x1042, 64);
    // The table holds inputs counted from zero, and the first mixer's slots are its first eight
    // entries.
    EXPECT_TRUE(WaitFor([&] { return slotTable->value().mid(0, 8) == QList<int>({0, 1, 2, 3, 4, 5, 6, 7}); }));
    EXPECT_TRUE(WaitShown("ammStripHeader"));
    Screenshot(QStringLiteral("amm_mixer_strips"));
    ASSERT_TRUE(Click("ammTab8"));
    ASSERT_TRUE(WaitShown("ammSettings"));
    Screenshot(QStringLiteral("amm_settings"));
}

TEST_F(E2EProcessingTools, ResetAndCopyToOfACompressorReachBothHalvesOfStereoPairs)
{
    ASSERT_TRUE(OpenInputs());
    // One byte for each pair: byte n joins the channels with zero-based indices 2n and 2n + 1, so
    // byte 1 joins 2 and 3, shown as 3/4.
    QByteArray pairs(32, char(0));
    pairs[0] = char(1);   // 1/2
    pairs[1] = char(1);   // 3/4
    ASSERT_TRUE(SendToUnit("Mixer Configuration", 0x1001, pairs));
    // Both pairs must have reached the strips before the column is opened, or it could open on a
    // single channel and the test would prove nothing about pairs.
    ASSERT_TRUE(WaitFor([this] { return Strip(0)->isStereoLHS() && Strip(2)->isStereoLHS() && Row(1); }));
    std::vector<cParamHubCCDriver*> threshold;
    for (char const* name : {"Compressor Input Channel 01", "Compressor Input Channel 02",
                             "Compressor Input Channel 03", "Compressor Input Channel 04"})
        threshold.push_back(Mirror(name, 53)->CCDriverForParam(0x1000, 0, 65535, false, false));
    // A nonzero value on the channel mirrored last is the sign that the unit's values have come
    // in; the baseline read next would otherwise be a meaningless 0.
    ASSERT_TRUE(WaitFor([&] { return threshold[3]->networkValue() != 0; }));
    // Channel 03 keeps its defaults until the copy.
    UWORD const initial = threshold[2]->networkValue();
    // Both halves are moved off the baseline, so that a reset reaching only one of them fails the
    // check below.
    for (char const* name : {"Compressor Input Channel 01", "Compressor Input Channel 02"})
        ASSERT_TRUE(SendToUnit(name, 0x1000, Word(UWORD(initial + 900))));
    ASSERT_TRUE(WaitFor([&] { return threshold[1]->networkValue() == UWORD(initial + 900); }));

    ASSERT_TRUE(OpenColumn(0, QStringLiteral("nameBox")));
    ASSERT_TRUE(Click("head5"));
    Screenshot(QStringLiteral("copy_reset_compressor_tab"));
    ASSERT_TRUE(Click("toolsetReset"));
    EXPECT_TRUE(WaitFor([&] { return threshold[0]->networkValue() == initial && threshold[1]->networkValue() == initial; }));

    // Only the left half is changed this time, yet 03 and 04 must both end at initial + 400, so
    // the copy has to carry this value to both halves of the target.
    ASSERT_TRUE(SendToUnit("Compressor Input Channel 01", 0x1000, Word(UWORD(initial + 400))));
    ASSERT_TRUE(WaitFor([&] { return threshold[0]->networkValue() == UWORD(initial + 400); }));
    ASSERT_TRUE(Click("toolsetCopyTo"));
    ASSERT_TRUE(WaitShown("okButton"));
    ASSERT_TRUE(ClickCell(2));   // the pair 3/4
    Screenshot(QStringLiteral("copy_to_picker"));
    ASSERT_TRUE(Click("okButton"));
    EXPECT_TRUE(WaitFor([&] {
        return threshold[2]->networkValue() == UWORD(initial + 400) && threshold[3]->networkValue() == UWORD(initial + 400);
    }));
}

TEST_F(E2EProcessingTools, TheChromaticMeterPopupsColourAndResetReachTheUnit)
{
    ASSERT_TRUE(RunOffline(QStringLiteral("runOfflineZRX64Button")));
    cParamHub* unit = Mirror("Chromatic Meter", 16);
    cParamHubMultiValDriver* colour1 = unit->MultiUBYTEDriverForParam(0x1006, 3);
    cParamHubCCDriver* threshold2 = unit->CCDriverForParam(0x1002, 0, 65535, false, false);
    // Any value other than the reset one would do: the reset gives 0x8000 - 38 * 256 = 32768 -
    // 9728 = 23040, so 24000 makes its effect visible.
    ASSERT_TRUE(SendToUnit("Chromatic Meter", 0x1002, Word(24000)));
    ASSERT_TRUE(WaitFor([&] { return threshold2->networkValue() == 24000; }));
    ASSERT_TRUE(Click("tabConfigure"));
    ASSERT_TRUE(Click("chromaticMeterButton"));
    ASSERT_TRUE(WaitShown("chromaticMeterConfig"));
    ASSERT_TRUE(WaitShown("chromaticRow6"));
    EXPECT_TRUE(ShowsText("chromaticMeterConfig", QStringLiteral("Chromatic Metering")));
    EXPECT_TRUE(ShowsText("chromaticMeterConfig", QStringLiteral("Active 'Open Mic'")));
    EXPECT_TRUE(WaitFor([this] { return SM().chromaticMeterBackend()->currentStatusUpdatesActive(); }));
    Screenshot(QStringLiteral("chromatic_meter_popup"));

    // "Blue" for the second step: its colour button opens the swatches, a click takes one.
    QQuickItem* picker = Item(QStringLiteral("chromaticColour1"));
    ASSERT_TRUE(ClickItem(picker));
    QQuickItem* blue = nullptr;
    // The swatch is searched for inside this step's picker, and polled because it shows only after
    // the click on the button.
    ASSERT_TRUE(WaitFor([&] { return (blue = In(picker, QStringLiteral("swatch7"))) && Shown(blue); }, UI_WAIT_MS));
    Screenshot(QStringLiteral("chromatic_meter_swatches"));
    ASSERT_TRUE(ClickItem(blue));
    EXPECT_TRUE(WaitFor([&] { return colour1->value() == QList<int>({0, 0, 255}); }));

    ASSERT_TRUE(Click("chromaticReset"));
    EXPECT_TRUE(WaitFor([&] { return threshold2->networkValue() == UWORD(0x8000 - 38 * 256); }));
    // The reset colour differs from the blue set above, so a reset that skipped colours would be
    // caught.
    EXPECT_TRUE(WaitFor([&] { return colour1->value() == QList<int>({0xD2, 0x9F, 0x00}); }));
    Screenshot(QStringLiteral("chromatic_meter_reset"));
}

TEST_F(E2EProcessingTools, AnEchoCancellerAssignedOnAnInsertTabMovesTheUnitsPatchBay)
{
    ASSERT_TRUE(OpenInputs());
    ASSERT_TRUE(OpenColumn(4, QStringLiteral("insertABox")));
    ASSERT_TRUE(WaitShown("insertAssignAECButton"));
    Screenshot(QStringLiteral("aec_insert_tab"));
    ASSERT_TRUE(Click("insertAssignAECButton"));
    // Pickers share the object name inputGridSelection, so the title tells that this one is
    // choosing an echo canceller.
    ASSERT_TRUE(WaitFor([this] { return ShowsText(QStringLiteral("inputGridSelection"), QStringLiteral("Select AEC")); }));
    Screenshot(QStringLiteral("aec_assign_picker"));
    ASSERT_TRUE(ClickCell(2));
    // An insert is a loop and both directions are checked: the canceller takes insert send A of
    // input index 4, and below, that input's return A takes the canceller's output. Cell 2 counts
    // from zero, hence "AEC 3" in the title.
    EXPECT_TRUE(WaitFor([] {
        return UnitPatch(cChannelMapperBase::AEC_CHANNEL_PATCH, 9) == sAudioSource(AUDIO_SOURCE_INPUT_INSERT_SEND_A, 4);
    }));
    EXPECT_TRUE(WaitFor([] {
        return UnitPatch(cChannelMapperBase::INPUT_INSERT_RETURN_A_PATCH, 4) == sAudioSource(AUDIO_SOURCE_AEC_OUTPUT, 8);
    }));
    ASSERT_TRUE(WaitShown("aecForm"));
    EXPECT_TRUE(WaitFor([this] { return Text(QStringLiteral("aecTitle")) == QStringLiteral("AEC 3 Near End"); }));
    Screenshot(QStringLiteral("aec_form_near_end"));

    // Unassigning from the form empties the unit's patch again.
    ASSERT_TRUE(Click("aecUnassign"));
    ASSERT_TRUE(WaitShown("aecUnassignConfirm"));
    Screenshot(QStringLiteral("aec_unassign_confirm"));
    ASSERT_TRUE(ClickItem(In(Find(QStringLiteral("aecUnassignConfirm")), QStringLiteral("okButton"))));
    EXPECT_TRUE(WaitFor([] { return UnitPatch(cChannelMapperBase::AEC_CHANNEL_PATCH, 9) == sAudioSource(); }));
    EXPECT_TRUE(WaitShown("insertForm"));
}

TEST_F(E2EProcessingTools, TheDirectOutputsPageFollowsAndSetsTheUnit)
{
    ASSERT_TRUE(OpenInputs());
    cParamHub* unit = Mirror("Global Direct Outputs", 4);
    cParamHubBoolDriver* followAll = unit->BoolDriverForParam(0x1003);
    ASSERT_TRUE(Click("channelTab3"));
    ASSERT_TRUE(WaitShown("directOutForm"));
    ASSERT_TRUE(WaitShown("directOutName"));
    EXPECT_TRUE(Shown("directOutRow_followChFader"));
    Screenshot(QStringLiteral("direct_outputs"));
    // Read just before the click, so that the check is for a change and not for a fixed value.
    bool const before = followAll->value();
    ASSERT_TRUE(Click("directOutToggle_followAllSwitch"));
    EXPECT_TRUE(WaitFor([&] { return followAll->value() != before; }));
    // The channel's own row shows only while the global switch is off: if it was false before, it
    // is now true and the row must be gone.
    EXPECT_TRUE(WaitFor([&] { return Shown("directOutRow_followChFader") == before; }));
    Screenshot(QStringLiteral("direct_outputs_follow_all"));
}

TEST_F(E2EProcessingTools, TheSixteenInputUnitHasNoEchoCancellerAndNoMixerCount)
{
    ASSERT_TRUE(OpenInputs(QStringLiteral("runOfflineZRX16Button")));
    ASSERT_TRUE(OpenColumn(2, QStringLiteral("insertABox")));
    ASSERT_TRUE(WaitShown("insertForm"));
    // An absent item also counts as not shown, so this means something only after the wait for the
    // form; the same holds for ammNumberRow and the settings page below.
    EXPECT_FALSE(Shown("insertAssignAECButton"));
    ASSERT_TRUE(Click("head8"));
    ASSERT_TRUE(WaitShown("ammManager"));
    // The Settings tab follows the mixers' tabs, however many the unit has.
    int const mixers = Find(QStringLiteral("ammManager"))->property("numberOfAMMs").toInt();
    ASSERT_TRUE(Click(QStringLiteral("ammTab%1").arg(mixers)));
    ASSERT_TRUE(WaitShown("ammSettings"));
    EXPECT_FALSE(Shown("ammNumberRow"));
    Screenshot(QStringLiteral("amm_settings_zrx16"));
}

} // namespace

}  // namespace test_e2e_processing_tools
