// The continuous-control editor through the slot mirror against offline units in this process:
// every function chosen and edited on a rotary or fader reaches the continuous block of the
// unit's "RP6 Manager 01" / "RP8 Manager 01" and comes back into the editor; the functions
// each location offers; a record loaded and written back unchanged; the preset window; the
// range drivers; and the channel and preset pickers with their answers. The controller holder
// stays inhibited: no controller is tried.
#include "InputStripUnitFixture.h"
#include "LogCapture.h"

#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/IPController/IPCContinuousControlSettingBackend.h"
#include "SystemManager/IPController/IPCStatusHub.h"
#include "SystemManager/IPController/IPCUnitManager.h"
#include "SystemManager/MixerPages/GroupBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "UnitFirmware/Core/IPControllers/IPCtlrManager.h"

#include <QSignalSpy>
#include <functional>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

using cCC = cIPCtlrContinuousControllerSetting;

// Readable records in failure messages.
void PrintTo(cCC const& r, std::ostream* os)
{
    *os << "{fn " << int(r.mFunction) << ", ch " << int(r.mChannel) << "/" << int(r.mSecondChannel) << ", range "
        << r.mRangeMinimum << "-" << r.mRangeMaximum << ", -inf " << r.mMinusInfinityMinimum << ", zone "
        << int(r.mExtraChannel) << ", taper " << r.mAudioTaper << ", show " << r.mShowValues << "}";
}

namespace test_ipc_continuous_control_editor {

namespace {

using cEditor = cIPCContinuousControlSettingBackend;
using nSystemManagerControllers::eControllerType;

constexpr char const* MIRROR = "Test CC Editor Mirror";
constexpr int TAPER_MIN = cEditor::AUDIO_RANGE_LIMIT_MIN;
constexpr int TAPER_MAX = cEditor::AUDIO_RANGE_LIMIT_MAX;

class IPCContinuousControlEditorTest : public cInputStripUnitFixture
{
protected:
    void TearDown() override
    {
        if (mMirror && mOwnMirror)
            mMirror->UnregisterAndDeleteLater();
        mMirror = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        cInputStripUnitFixture::TearDown();
    }

    // A unit connected to as far as the controller pages need (no strips), and a mirror of
    // RP6 slot 0.
    bool OpenBare(nZRXUnitType::eZRXUnitType type)
    {
        int const channels = type == nZRXUnitType::ZRX_64_BRINDLET ? 64 : type == nZRXUnitType::ZRX_32_TOVEMARK ? 32 : 16;
        if (!BuildUnit(type))
            return false;
        TSM().PretendConnecting(mUnit, type, channels, channels, 0, 0);
        return MakeMirror();
    }
    // The whole offline connection (strips, zones, groups), and the application's own mirror,
    // the one the controller pages use.
    bool OpenOffline(nZRXUnitType::eZRXUnitType type)
    {
        if (!RunOffline(type) || !SM().ipcHub() || !SM().ipcHub()->selectedUnitManager())
            return false;
        mMirror = SM().ipcHub()->selectedUnitManager();
        mOwnMirror = false;
        return WaitFor([this] { return mMirror->totalLayers() > 0; }, 10000);
    }
    bool MakeMirror()
    {
        mMirror = new cIPCUnitManager(SM(), MIRROR, nSystemManagerControllers::RP_6_TYPE);
        return WaitForBuilder() && WaitFor([this] { return mMirror->totalLayers() > 0; }, 10000);
    }
    // Selects the control and returns the mirror's editor for it (null when the mirror shows
    // none).
    cEditor* Select(int strip, int position)
    {
        mMirror->setContinuousControlBeingConfigured(strip, position);
        return mMirror->continuousControlSettingBeingConfigured();
    }
    // The unit's slot manager, found by its name as another client would (the offline unit of
    // a whole connection belongs to the system manager).
    static cIPCtlrManager* UnitManager(int type, int slot)
    {
        QByteArray const name = QStringLiteral("%1 Manager %2")
                                    .arg(type == nSystemManagerControllers::RP_8_TYPE ? "RP8" : "RP6")
                                    .arg(slot + 1, 2, 10, QLatin1Char('0'))
                                    .toLatin1();
        UWORD const handle = gRegistryRouter ? gRegistryRouter->FindHandle(name.constData()) : 0;
        return dynamic_cast<cIPCtlrManager*>(gRegistryRouter ? gRegistryRouter->GetObject(handle) : nullptr);
    }
    cCC UnitCC(int type, int slot, int layer, int number) const
    {
        cSyscallMessagesPollLocker lock;
        cIPCtlrManager* manager = UnitManager(type, slot);
        return manager ? manager->CCSetting(UBYTE(layer), UBYTE(number)) : cCC();
    }
    bool UnitHolds(int type, int number, cCC const& expected)
    {
        return WaitFor([&] { return UnitCC(type, 0, 0, number) == expected; }, 10000);
    }

    cIPCUnitManager* mMirror = nullptr;
    bool mOwnMirror = true;
};

struct sUses {
    bool input, zone, zoneFrom, zoneTo, group, levels, scenes;
};

sUses UsesOf(cEditor const& e)
{
    return {e.usesInputChannel(), e.usesZoneChannel(), e.usesZoneFromChannel(), e.usesZoneToChannel(),
            e.usesGroupChannel(), e.usesAudioLevels(), e.usesSceneRange()};
}

bool operator==(sUses const& a, sUses const& b)
{
    return a.input == b.input && a.zone == b.zone && a.zoneFrom == b.zoneFrom && a.zoneTo == b.zoneTo &&
           a.group == b.group && a.levels == b.levels && a.scenes == b.scenes;
}

void PrintTo(sUses const& u, std::ostream* os)
{
    *os << "{in " << u.input << " zn " << u.zone << " from " << u.zoneFrom << " to " << u.zoneTo << " grp " << u.group
        << " lvl " << u.levels << " scn " << u.scenes << "}";
}

} // namespace

// One row per function: chosen on a rotary of the RP6 (or a fader of the RP8), its fields set
// the way the page sets them (setters, pickers' answers, range drivers); the record reaches
// the unit's slot manager, and the unit's report loads the editor with the same fields.
TEST_F(IPCContinuousControlEditorTest, EveryFunctionReachesTheSlotManagersContinuousBlock)
{
    ASSERT_TRUE(OpenOffline(nZRXUnitType::ZRX_64_BRINDLET));
    int const inputs = SM().unitNumberOfInputs();
    int const zones = SM().numberOfZones();
    ASSERT_GT(zones, 6);

    struct sCase {
        char const* name;
        eControllerType kind;
        int strip, position;   // the control on the page
        int function;
        sUses uses;
        int maxInput, maxZone, maxGroup, maxScene;
        std::function<void(cEditor&)> edit;
        cCC expected;
    };
    std::vector<sCase> const cases = {
        {"input level", nSystemManagerControllers::RP_6_TYPE, 0, 1, cCC::CC_INPUT_LEVEL,
         {true, false, false, false, false, true, false}, inputs, 0, 0, 0,
         [](cEditor& e) {
             e.setInputChannel(5);
             e.setAudioTaper(false);
             e.audioRangeMinDriver()->SetValue(20000);
             e.audioRangeMaxDriver()->SetValue(30000);
             e.setMinusInfMin(true);
             e.setShowValuesOnDisplay(true);
         },
         cCC(cCC::CC_INPUT_LEVEL, 5, 0, 20000, 30000, true, 0, false, true)},
        {"zone level", nSystemManagerControllers::RP_6_TYPE, 1, 1, cCC::CC_ZONE_LEVEL,
         {false, true, false, false, false, true, false}, 0, zones, 0, 0,
         [](cEditor& e) { e.gridItemChosen(cEditor::GRID_ZONE, 3, 0); },
         cCC(cCC::CC_ZONE_LEVEL, 3, 0, TAPER_MIN, TAPER_MAX, false, 0, true, false)},
        {"zone source select", nSystemManagerControllers::RP_6_TYPE, 2, 0, cCC::CC_ZONE_SOURCE_SELECT,
         {false, true, false, false, false, false, false}, 0, zones, 0, 0,
         [](cEditor& e) { e.gridItemChosen(cEditor::GRID_ZONE, 4, 0); },
         cCC(cCC::CC_ZONE_SOURCE_SELECT, 0, 0, 0, 0xFFFF, false, 4, false, false)},
        // The last preset is kept within 20 of the first.
        {"preset select", nSystemManagerControllers::RP_6_TYPE, 3, 0, cCC::CC_PRESET_SELECT,
         {false, false, false, false, false, false, true}, 0, 0, 0, 100,
         [](cEditor& e) {
             e.gridItemChosen(cEditor::GRID_SCENE_LOW, 12, 0);
             e.gridItemChosen(cEditor::GRID_SCENE_HIGH, 40, 0);
         },
         cCC(cCC::CC_PRESET_SELECT, 0, 0, 2100, 4000)},
        {"control group level", nSystemManagerControllers::RP_6_TYPE, 4, 1, cCC::CC_CONTROL_GROUP_LEVEL,
         {false, false, false, false, true, true, false}, 0, 0, 32, 0,
         [](cEditor& e) {
             e.gridItemChosen(cEditor::GRID_GROUP, 7, 0);
             e.setShowValuesOnDisplay(true);
         },
         cCC(cCC::CC_CONTROL_GROUP_LEVEL, 7, 0, TAPER_MIN, TAPER_MAX, false, 0, true, true)},
        {"input crosspoint level", nSystemManagerControllers::RP_6_TYPE, 5, 1, cCC::CC_INPUT_XPOINT_LEVEL,
         {true, true, false, false, false, true, false}, 0, 0, 0, 0,
         [](cEditor& e) {
             e.gridItemChosen(cEditor::GRID_INPUT, 2, 0);
             e.gridItemChosen(cEditor::GRID_ZONE, 6, 0);
         },
         cCC(cCC::CC_INPUT_XPOINT_LEVEL, 2, 6, TAPER_MIN, TAPER_MAX, false, 0, true, false)},
        // The zone-to default is zone index 2.
        {"zone crosspoint level", nSystemManagerControllers::RP_6_TYPE, 0, 1, cCC::CC_ZONE_XPOINT_LEVEL,
         {false, false, true, true, false, true, false}, 0, 0, 0, 0,
         [](cEditor& e) { e.gridItemChosen(cEditor::GRID_ZONE_FROM, 1, 0); },
         cCC(cCC::CC_ZONE_XPOINT_LEVEL, 1, 2, TAPER_MIN, TAPER_MAX, false, 0, true, false)},
        {"unused after a level", nSystemManagerControllers::RP_8_TYPE, 6, 2, cCC::CC_UNUSED,
         {false, false, false, false, false, false, false}, 0, 0, 0, 0, [](cEditor&) {}, cCC()},
        {"input level on a fader", nSystemManagerControllers::RP_8_TYPE, 7, 2, cCC::CC_INPUT_LEVEL,
         {true, false, false, false, false, true, false}, inputs, 0, 0, 0,
         [](cEditor& e) {
             e.gridItemChosen(cEditor::GRID_INPUT, 9, 0);
             e.setAudioTaper(false);
             e.setAudioRangeMin(18000);
         },
         cCC(cCC::CC_INPUT_LEVEL, 9, 0, 18000, TAPER_MAX, false, 0, false, false)},
    };

    for (sCase const& c : cases) {
        SCOPED_TRACE(c.name);
        if (mMirror->Kind() != c.kind) {
            mMirror->selectedSlotChanged(c.kind, 0);
            ASSERT_TRUE(WaitForBuilder());
        }
        cEditor* editor = Select(c.strip, c.position);
        ASSERT_NE(editor, nullptr);
        int const number = mMirror->CCNumber(c.strip, c.position);
        EXPECT_EQ(editor->ccIndex(), number);
        EXPECT_EQ(editor->ccLocation(), c.position);
        // Whatever the control held before does not matter: a choice resets everything. One
        // it holds already is first left, so that choosing it is a change.
        if (editor->functionIndex() == c.function)
            editor->setFunctionIndex(c.function == cCC::CC_UNUSED ? cCC::CC_INPUT_LEVEL : cCC::CC_UNUSED);
        QSignalSpy core(editor, &cEditor::coreChanged);
        editor->setFunctionIndex(c.function);
        EXPECT_GE(core.count(), 1);
        EXPECT_EQ(UsesOf(*editor), c.uses);
        EXPECT_EQ(editor->maxInputChannel(), c.maxInput);
        EXPECT_EQ(editor->maxZoneChannel(), c.maxZone);
        EXPECT_EQ(editor->maxGroupChannel(), c.maxGroup);
        EXPECT_EQ(editor->maxScene(), c.maxScene);
        EXPECT_EQ(editor->audioRangeLimitMin(), TAPER_MIN);
        EXPECT_EQ(editor->audioRangeLimitMax(), TAPER_MAX);
        c.edit(*editor);
        EXPECT_EQ(editor->ContinuousControlSetting(), c.expected);
        EXPECT_TRUE(UnitHolds(c.kind, number, c.expected))
            << ::testing::PrintToString(UnitCC(c.kind, 0, 0, number));

        // What the unit reports back is what the editor shows.
        EXPECT_TRUE(WaitFor([&] { return mMirror->GetContinuousControllerSetting(0, UWORD(number)) == c.expected; }))
            << ::testing::PrintToString(mMirror->GetContinuousControllerSetting(0, UWORD(number)));
        cEditor* again = Select(c.strip, c.position);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->functionIndex(), c.function);
        EXPECT_EQ(UsesOf(*again), c.uses);
        EXPECT_EQ(again->ContinuousControlSetting(), c.expected);
    }

    // Nothing selected: the editor is gone from the page and empty.
    cEditor* editor = Select(0, 1);
    ASSERT_NE(editor, nullptr);
    mMirror->disableControlBeingConfigured();
    EXPECT_EQ(mMirror->continuousControlSettingBeingConfigured(), nullptr);
    EXPECT_FALSE(editor->active());
    EXPECT_TRUE(editor->availableFunctions().isEmpty());
    EXPECT_EQ(editor->ccIndex(), -1);
    EXPECT_EQ(editor->ccLocation(), -1);
}

// Loading: the functions each location offers, their texts, records written back as loaded,
// preset ranges in hundreds, and an unknown function; choosing a function resets every field.
TEST_F(IPCContinuousControlEditorTest, LoadsRecordsAndResetsFieldsOnAFunctionChoice)
{
    ASSERT_TRUE(OpenBare(nZRXUnitType::ZRX_16_DUNMOLE));
    cEditor editor(SM(), *mMirror);
    EXPECT_FALSE(editor.active());
    EXPECT_EQ(editor.audioRangeLimitMin(), 17664);
    EXPECT_EQ(editor.audioRangeLimitMax(), 35328);

    editor.setFromContinuousControlSetting(6, 0, cCC());
    EXPECT_TRUE(editor.active());
    EXPECT_EQ(editor.availableFunctions(), (QList<int>{0, 3, 4}));
    editor.setFromContinuousControlSetting(0, 1, cCC());
    EXPECT_EQ(editor.availableFunctions(), (QList<int>{0, 1, 2, 5, 6, 7}));
    editor.setFromContinuousControlSetting(0, 2, cCC());
    EXPECT_EQ(editor.availableFunctions(), (QList<int>{0, 1, 2, 5, 6, 7}));

    QStringList labels;
    for (int f = -1; f <= 8; ++f)
        labels << editor.functionLabelForFunctionType(f);
    EXPECT_EQ(labels, (QStringList{"Unknown function type", "Unused", "I/P Level", "Zone Level", "Zone Source Select",
                                   "Preset Select", "Control Group Level", "I/P XPoint Level", "Zone XPoint Level",
                                   "Unknown function type"}));

    // Every function's record comes back as it went in; channel bytes a function does not
    // use are written as 0.
    cCC const records[] = {
        cCC(cCC::CC_INPUT_LEVEL, 4, 0, 18000, 34000, true, 0, false, true),
        cCC(cCC::CC_ZONE_LEVEL, 2, 0, 17664, 35328, false, 0, true, false),
        cCC(cCC::CC_ZONE_SOURCE_SELECT, 0, 0, 0, 0xFFFF, false, 7),
        cCC(cCC::CC_PRESET_SELECT, 0, 0, 300, 1500),
        cCC(cCC::CC_CONTROL_GROUP_LEVEL, 31, 0, 20000, 21000, false, 0, false, false),
        cCC(cCC::CC_INPUT_XPOINT_LEVEL, 3, 9, 17664, 30000, false, 0, false, true),
        cCC(cCC::CC_ZONE_XPOINT_LEVEL, 1, 5, 19000, 35328, true, 0, true, true),
    };
    for (cCC const& r : records) {
        editor.setFromContinuousControlSetting(1, 1, r);
        EXPECT_EQ(editor.ContinuousControlSetting(), r);
    }
    editor.setFromContinuousControlSetting(1, 1, cCC(cCC::CC_INPUT_LEVEL, 4, 8, 18000, 34000, false, 6));
    EXPECT_EQ(editor.ContinuousControlSetting(), cCC(cCC::CC_INPUT_LEVEL, 4, 0, 18000, 34000));

    // Preset ranges are kept in hundreds: 1250-1999 are presets 12 to 19, written as 1200, 1900.
    editor.setFromContinuousControlSetting(7, 0, cCC(cCC::CC_PRESET_SELECT, 0, 0, 1250, 1999));
    EXPECT_EQ(editor.sceneIndexLow(), 12);
    EXPECT_EQ(editor.sceneIndexHigh(), 19);
    EXPECT_EQ(editor.ContinuousControlSetting(), cCC(cCC::CC_PRESET_SELECT, 0, 0, 1200, 1900));

    // An unknown code uses nothing and writes an empty record with its code.
    editor.setFromContinuousControlSetting(1, 1, cCC(cCC::eIPCtlrContinuousControllerFunction(9), 3, 3, 5, 5, true));
    EXPECT_EQ(UsesOf(editor), (sUses{}));
    EXPECT_EQ(editor.functionLabelForFunctionType(editor.functionIndex()), QStringLiteral("Unknown function type"));
    EXPECT_EQ(editor.ContinuousControlSetting(), cCC(cCC::eIPCtlrContinuousControllerFunction(9)));

    // Zone crosspoint chosen over a loaded level: defaults only.
    editor.setFromContinuousControlSetting(1, 1, cCC(cCC::CC_INPUT_XPOINT_LEVEL, 3, 9, 18000, 20000, true, 0, false, true));
    QSignalSpy zoneTo(&editor, &cEditor::zoneToChannelChanged);
    QSignalSpy taper(&editor, &cEditor::audioTaperChanged);
    editor.setFunctionIndex(cCC::CC_ZONE_XPOINT_LEVEL);
    EXPECT_EQ(editor.zoneFromChannel(), 0);
    EXPECT_EQ(editor.zoneToChannel(), 2);
    EXPECT_EQ(editor.inputChannel(), 0);
    EXPECT_TRUE(editor.audioTaper());
    EXPECT_FALSE(editor.minusInfMin());
    EXPECT_FALSE(editor.showValuesOnDisplay());
    EXPECT_EQ(editor.audioRangeMin(), 17664);
    EXPECT_EQ(editor.audioRangeMax(), 35328);
    EXPECT_EQ(zoneTo.count(), 1);
    EXPECT_EQ(taper.count(), 1);
    // The same function again changes nothing.
    editor.setFromContinuousControlSetting(1, 1, editor.ContinuousControlSetting());
    editor.setZoneFromChannel(4);
    QSignalSpy function(&editor, &cEditor::functionIndexChanged);
    editor.setFunctionIndex(cCC::CC_ZONE_XPOINT_LEVEL);
    EXPECT_EQ(function.count(), 0);
    EXPECT_EQ(editor.zoneFromChannel(), 4);

    // The preset window: each end pulls the other within 20 presets.
    editor.setFromContinuousControlSetting(7, 0, cCC(cCC::CC_PRESET_SELECT, 0, 0, 1000, 1500));
    editor.setSceneIndexLow(30);
    EXPECT_EQ(editor.sceneIndexHigh(), 30);
    editor.setSceneIndexHigh(80);
    EXPECT_EQ(editor.sceneIndexLow(), 61);
    editor.setSceneIndexLow(50);
    EXPECT_EQ(editor.sceneIndexHigh(), 69);
    editor.setSceneIndexHigh(40);
    EXPECT_EQ(editor.sceneIndexLow(), 40);

    // Disabled: inactive and empty.
    editor.disable();
    EXPECT_FALSE(editor.active());
    EXPECT_EQ(editor.functionIndex(), 0);
    EXPECT_EQ(editor.sceneIndexLow(), 0);
    EXPECT_EQ(editor.ContinuousControlSetting(), cCC());
}

// The range drivers follow the fields and write through them: the same value sends nothing,
// another updates the editor, the page's value editor and the unit.
TEST_F(IPCContinuousControlEditorTest, TheRangeDriversWriteThroughTheEditor)
{
    ASSERT_TRUE(OpenBare(nZRXUnitType::ZRX_16_DUNMOLE));
    cEditor* editor = Select(1, 1);
    ASSERT_NE(editor, nullptr);
    editor->setFunctionIndex(cCC::CC_ZONE_LEVEL);
    int const number = mMirror->CCNumber(1, 1);
    cCC const level(cCC::CC_ZONE_LEVEL, 0, 0, TAPER_MIN, TAPER_MAX, false, 0, true, false);
    ASSERT_TRUE(UnitHolds(nSystemManagerControllers::RP_6_TYPE, number, level));

    cAdaptingCCDriver* min = editor->audioRangeMinDriver();
    cAdaptingCCDriver* max = editor->audioRangeMaxDriver();
    EXPECT_EQ(min->min(), 17664);
    EXPECT_EQ(min->max(), 35328);
    EXPECT_FALSE(min->zeroAtMin());
    EXPECT_EQ(max->min(), 17664);
    EXPECT_EQ(max->max(), 35328);
    EXPECT_EQ(min->parent(), editor);
    EXPECT_EQ(max->parent(), editor);

    QSignalSpy sent(mMirror, &cIPCUnitManager::CCSettingChangedInternalSignal);
    QSignalSpy minChanged(min, &cAdaptingCCDriver::networkValueChanged);
    min->SetValue(TAPER_MIN);
    max->setProperty("networkValue", TAPER_MAX);
    EXPECT_EQ(sent.count(), 0);
    EXPECT_EQ(minChanged.count(), 0);

    min->setProperty("valueUWORD", 21000);
    EXPECT_EQ(editor->audioRangeMin(), 21000);
    EXPECT_EQ(min->property("networkValue").toInt(), 21000);
    EXPECT_EQ(minChanged.count(), 1);
    EXPECT_GE(sent.count(), 1);
    cCC moved = level;
    moved.mRangeMinimum = 21000;
    EXPECT_TRUE(UnitHolds(nSystemManagerControllers::RP_6_TYPE, number, moved))
        << ::testing::PrintToString(UnitCC(nSystemManagerControllers::RP_6_TYPE, 0, 0, number));

    // A field changed by a load (the unit's report) reaches the page's value editor too.
    QSignalSpy maxChanged(max, &cAdaptingCCDriver::networkValueChanged);
    editor->setFromContinuousControlSetting(number, 1, cCC(cCC::CC_ZONE_LEVEL, 0, 0, 21000, 30000));
    EXPECT_GE(maxChanged.count(), 1);
    EXPECT_EQ(max->GetValue(), 30000);
}

// The pickers on a unit with its zones and groups: titles, grid types, one cell per channel
// (a stereo pair one cell and a hidden one), the current choice highlighted, each picker's
// answer routed to its field; answers of other grids, past the unit's channels or malformed
// are ignored.
TEST_F(IPCContinuousControlEditorTest, PickersOfferTheChannelsAndTheirAnswersSetTheFields)
{
    ASSERT_TRUE(OpenOffline(nZRXUnitType::ZRX_16_DUNMOLE));
    SM().InputStereoChanged(0, true);
    int const zones = SM().numberOfZones();
    ASSERT_GT(zones, 4);
    // An editor of the test's own: the pickers need nothing of the mirror.
    cEditor own(SM(), *mMirror);
    cEditor* editor = &own;
    editor->setFromContinuousControlSetting(0, 1, cCC());
    editor->setFunctionIndex(cCC::CC_INPUT_XPOINT_LEVEL);
    editor->setInputChannel(4);
    editor->setZoneChannel(3);

    std::unique_ptr<cGridSelectionTabsBackend> inputs(editor->createInputChannelGridSelection());
    ASSERT_NE(inputs, nullptr);
    EXPECT_EQ(inputs->title(), QStringLiteral("Select input channel"));
    EXPECT_EQ(inputs->gridType(), 0);
    EXPECT_TRUE(inputs->isSingleSelectionMode());
    EXPECT_EQ(inputs->initialTab(), 0);
    EXPECT_FALSE(inputs->hasTopLevelChoice());
    EXPECT_EQ(inputs->resultObject(), editor);
    ASSERT_EQ(inputs->grids()->count(), 1);
    cGridSelectionBackend* grid = inputs->grids()->at(0);
    EXPECT_EQ(grid->columns(), 8);
    EXPECT_EQ(grid->itemWidth(), 100);
    EXPECT_EQ(grid->itemHeight(), 30);
    ASSERT_EQ(grid->items()->count(), SM().unitNumberOfInputs());
    QString const firstName = SM().inputChannelBackend(0)->name();
    EXPECT_EQ(grid->items()->at(0)->text(), QStringLiteral("1/2: ") + firstName);
    EXPECT_FALSE(grid->items()->at(1)->visible());
    EXPECT_EQ(grid->items()->at(1)->param1(), 1);
    EXPECT_EQ(grid->items()->at(2)->text(), QStringLiteral("3: ") + SM().inputChannelBackend(2)->name());
    for (int i = 0; i < grid->items()->count(); ++i) {
        EXPECT_EQ(grid->items()->at(i)->highlighted(), i == 4) << i;
        EXPECT_EQ(grid->items()->at(i)->param1(), i);
        EXPECT_EQ(grid->items()->at(i)->param2(), 0);
    }
    EXPECT_TRUE(grid->items()->at(4)->hasBorderColour());
    EXPECT_EQ(grid->items()->at(4)->borderColour(), SM().inputChannelBackend(4)->colour());

    // Each zone picker highlights its own field.
    editor->setFromContinuousControlSetting(0, 1, cCC(cCC::CC_ZONE_XPOINT_LEVEL, 1, 3));
    struct sZonePicker {
        std::function<cGridSelectionTabsBackend*()> make;
        int gridType;
        int highlighted;
    } const zonePickers[] = {
        {[&] { return editor->createZoneChannelGridSelection(); }, 1, 0},
        {[&] { return editor->createZoneFromChannelGridSelection(); }, 5, 1},
        {[&] { return editor->createZoneToChannelGridSelection(); }, 6, 3},
        {[&] { return editor->createZoneChannelGridSelection(6); }, 6, 3},
    };
    for (sZonePicker const& z : zonePickers) {
        std::unique_ptr<cGridSelectionTabsBackend> picker(z.make());
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->title(), QStringLiteral("Select zone channel"));
        EXPECT_EQ(picker->gridType(), z.gridType);
        ASSERT_EQ(picker->grids()->count(), 1);
        ASSERT_EQ(picker->grids()->at(0)->items()->count(), zones);
        for (int i = 0; i < zones; ++i)
            EXPECT_EQ(picker->grids()->at(0)->items()->at(i)->highlighted(), i == z.highlighted) << z.gridType << " " << i;
        EXPECT_EQ(picker->grids()->at(0)->items()->at(2)->text(),
                  QStringLiteral("3: ") + SM().zoneChannelBackend(2)->name());
    }

    editor->setFromContinuousControlSetting(0, 1, cCC(cCC::CC_CONTROL_GROUP_LEVEL, 9));
    std::unique_ptr<cGridSelectionTabsBackend> groups(editor->createGroupChannelGridSelection());
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->title(), QStringLiteral("Select Control Group"));
    EXPECT_EQ(groups->gridType(), 2);
    ASSERT_EQ(groups->grids()->at(0)->items()->count(), 32);
    EXPECT_TRUE(groups->grids()->at(0)->items()->at(9)->highlighted());
    EXPECT_FALSE(groups->grids()->at(0)->items()->at(8)->highlighted());
    EXPECT_EQ(groups->grids()->at(0)->items()->at(31)->text(),
              QStringLiteral("32: ") + SM().groupBackend(31)->name());
    EXPECT_EQ(groups->grids()->at(0)->items()->at(9)->borderColour(), SM().groupBackend(9)->colour());

    editor->setFromContinuousControlSetting(6, 0, cCC(cCC::CC_PRESET_SELECT, 0, 0, 1200, 1500));
    std::unique_ptr<cGridSelectionTabsBackend> low(editor->createSceneLowGridSelection());
    std::unique_ptr<cGridSelectionTabsBackend> high(editor->createSceneHighGridSelection());
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(low->title(), QStringLiteral("Select Preset"));
    EXPECT_EQ(low->gridType(), 3);
    EXPECT_EQ(high->gridType(), 4);
    EXPECT_TRUE(low->isSingleSelectionMode());
    EXPECT_FALSE(low->hasTopLevelChoice());
    EXPECT_EQ(low->resultObject(), editor);

    // The answers, each to its field; the single-choice list form too.
    struct sAnswer {
        int gridType, param1;
        std::function<int()> field;
    } const answers[] = {
        {0, 7, [&] { return editor->inputChannel(); }},        {1, 2, [&] { return editor->zoneChannel(); }},
        {2, 30, [&] { return editor->groupChannel(); }},       {3, 14, [&] { return editor->sceneIndexLow(); }},
        {4, 20, [&] { return editor->sceneIndexHigh(); }},     {5, 3, [&] { return editor->zoneFromChannel(); }},
        {6, 1, [&] { return editor->zoneToChannel(); }},
    };
    for (sAnswer const& a : answers) {
        editor->gridItemChosen(a.gridType, a.param1, 99);
        EXPECT_EQ(a.field(), a.param1) << "grid " << a.gridType;
        editor->gridItemsChosen(a.gridType, {a.param1 + 1});
        EXPECT_EQ(a.field(), a.param1 + 1) << "grid " << a.gridType << " as a list";
    }

    cCC const before = editor->ContinuousControlSetting();
    cLogCapture log;
    editor->gridItemChosen(7, 5, 0);
    editor->gridItemChosen(0, -1, 0);
    editor->gridItemChosen(0, SM().unitNumberOfInputs(), 0);
    editor->gridItemChosen(1, zones, 0);
    editor->gridItemChosen(2, 32, 0);
    editor->gridItemChosen(3, 500, 0);
    editor->gridItemsChosen(0, {1, 2});
    editor->gridItemsChosen(0, {});
    EXPECT_EQ(editor->ContinuousControlSetting(), before);
    EXPECT_EQ(editor->inputChannel(), 8);
    EXPECT_GE(log.Errors().size(), 6);
}

} // namespace test_ipc_continuous_control_editor
