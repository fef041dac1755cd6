// A recall filter shown as grids and written back: for a cell of every area exactly the flags
// behind it change (stereo copies and the OR of spare mixes included), blocks go through the
// grids unchanged where no rule derives a flag, flags no grid shows are sent as set, and each
// model has its own grids. The unit facts come once from given values (the cheap table) and
// once from offline units of each model as the system manager sees them.
#include "RecallFilterFlags.h"

#include "AppCoreFixture.h"
#include "LogCapture.h"
#include "OfflineUnit.h"

#include "Common/FileLocations.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"
#include "SystemManager/ScenePages/CheckBoxGrid.h"
#include "SystemManager/ScenePages/RecallScopeAreas.h"
#include "TWNet/Core/SystemBuilder.h"

#include <QCoreApplication>
#include <QSet>
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

namespace test_recall_scope_areas {

namespace
{
using namespace nRecallScope;
using nRecallFilterFlags::Names;
using nRecallFilterFlags::Row;

// A ZRX-32 with 12 zones of 32 mixes, zones 5 and 6 and inputs 3 and 4 stereo pairs, and
// names the labels can be checked by.
sUnitFacts ThirtyTwo()
{
    // The name and stereo lists are filled below for all 32 inputs and all 32 mixes, so the 20
    // spare mixes have names too. The stereo lists mark the right channel of a pair: index 3 is
    // input 4, the partner of input 3, and index 5 is zone 6, the partner of zone 5.
    sUnitFacts facts = sUnitFacts::ForModel(nZRXUnitType::ZRX_32_TOVEMARK, 12);
    for (int i = 0; i < facts.inputs; ++i) {
        facts.inputNames << QString("In %1").arg(i + 1);
        facts.inputStereoRHS << (i == 3);
    }
    for (int z = 0; z < facts.mixes; ++z) {
        facts.zoneNames << QString("Zone %1").arg(z + 1);
        facts.zoneStereoRHS << (z == 5);
    }
    for (int g = 0; g < cUnitSceneSafesOrRecallFilter::kGroups; ++g)
        facts.groupNames << QString("Grp %1").arg(g + 1);
    return facts;
}

// A grid set together with the QObject it is created on. The members are built in the order of
// their declaration, so page exists by the time its address goes to CreateGridSet.
struct sSet {
    explicit sSet(sUnitFacts const& facts, cUnitSceneSafesOrRecallFilter const& block)
        : set(CreateGridSet(facts, block, &page))
    {
    }
    // Carries out the deferred deletes pending in this thread, whichever object they belong to.
    // The plain tests run no event loop that would do so, and the tests here build many sets in a
    // row.
    ~sSet() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    QStringList Labels() const
    {
        QStringList labels;
        for (cSafesFilterBackend const* grid : set->Grids())
            labels << grid->label();
        return labels;
    }
    cUnitSceneSafesOrRecallFilter Collect(sUnitFacts const& facts) const
    {
        // Starting from a fresh block makes untouched flags visible: a flag the collect does not
        // write stays set, while one behind an unchecked cell comes out clear.
        cUnitSceneSafesOrRecallFilter block;   // fresh: every flag set
        ApplyAllFilters(facts, *set, block);
        return block;
    }
    QObject page;
    cCombinedSafesFiltersBackend* set;
};

cUnitSceneSafesOrRecallFilter Filled(bool value)
{
    cUnitSceneSafesOrRecallFilter block;
    nRecallFilterFlags::Fill(block, value);
    return block;
}

// Finds a leaf by its leaf index rather than by its position, since the axis also holds the root
// and the group nodes. Returns null if no node has that index, which is how the tests see that the
// right channel of a pair or a spare mix has no row or column.
cCheckBoxGridAxisNode* LeafNode(QQmlObjectListModelBase* axis, int leafIndex)
{
    for (int i = 0; i < axis->count(); ++i) {
        auto* node = qobject_cast<cCheckBoxGridAxisNode*>(axis->get(i));
        if (node->isLeaf() && node->LeafIndex() == leafIndex)
            return node;
    }
    return nullptr;
}

// Lets two lists of flag names be compared regardless of their order. Duplicates stay in, so a
// name listed twice still makes a difference.
QStringList Sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

QStringList Spares(QString const& format, int firstFlag, int lastFlag)
{
    // Indices 12 to 31 are the mixes above the 12 zones. Spares("mix[%1][%2]", 13, 13) thus stands
    // for 20 flags, mix[12][13] to mix[31][13], and a range of 32 flags for 640.
    return Names(format, 12, 31, firstFlag, lastFlag);   // the ZRX-32's spare mixes 13 to 32
}

// One cell with everything that has to follow from checking it. The leaf indices are those of the
// grid and need not match the flag numbers: in the input processing area column 5 is the gate, but
// its flag is number 2.
struct sCellCase {
    char const* area;
    int xLeaf;
    int yLeaf;
    char const* column;   // the labels of the cell's two leaves
    char const* row;
    QStringList flags;    // exactly what checking the cell sets
};

// A cell of every area, on the ZRX-32 above (unless the case's facts say otherwise).
QList<sCellCase> CellCases()
{
    // Crosspoint columns start at leaf 16, 80 and 144, with one leaf per zone. Their flags start
    // at 12, 76 and 140 in an input and at 14, 78 and 142 in a mix. Column 16 + 4 is zone 5, so on
    // input 2 it sets flags 12 + 4 = 16 and, for the paired zone 6, 17; the spare mixes follow
    // with 12 + 12 = 24 to 12 + 31 = 43. In the zone mixing area the rows of the spare mixes also
    // take the OR, towards every target, hence the long lists there.
    return {
        {INPUT_PROCESSING, 5, 0, "Gate", "1: In 1", {"input[0][2]"}},
        {INPUT_PROCESSING, 1, 2, "Stereo Image", "3: In 3", {"input[2][1]", "input[3][1]"}},
        {INPUT_PROCESSING, 8, 31, "I/P Direct Out", "32: In 32", {"input[31][10]"}},
        {INPUT_PROCESSING, 4, 4, "Name & Colour", "5: In 5", {"input[4][8]"}},
        {INPUT_PROCESSING, 0, 0, "Trim", "1: In 1", {"input[0][0]"}},
        {INPUT_PROCESSING, 2, 0, "PEQ", "1: In 1", {"input[0][3]"}},
        {INPUT_PROCESSING, 6, 0, "Compressor", "1: In 1", {"input[0][4]"}},
        {INPUT_PROCESSING, 3, 0, "Delay", "1: In 1", {"input[0][5]"}},
        {INPUT_PROCESSING, 7, 0, "Inserts Attr", "1: In 1", {"input[0][9]"}},
        {INPUT_MIXING, 1, 0, "Mute", "1: In 1", {"input[0][7]"}},
        {INPUT_MIXING, 2, 2, "Control Group Assigns", "3: In 3", {"input[2][11]", "input[3][11]"}},
        {INPUT_MIXING, 0, 7, "Level", "8: In 8", {"input[7][6]"}},
        {INPUT_MIXING, 80, 0, "On 1: Zone 1", "1: In 1", QStringList{"input[0][76]"} + Row("input[0][%1]", 88, 107)},
        {INPUT_MIXING, 16 + 4, 1, "XPt 5: Zone 5", "2: In 2",
         QStringList{"input[1][16]", "input[1][17]"} + Row("input[1][%1]", 24, 43)},
        {INPUT_MIXING, 144 + 11, 31, "Mute 12: Zone 12", "32: In 32",
         QStringList{"input[31][151]"} + Row("input[31][%1]", 152, 171)},
        {ZONE_PROCESSING, 8, 0, "ANC", "1: Zone 1", QStringList{"anc[0]"} + Row("anc[%1]", 12, 31)},
        {ZONE_PROCESSING, 9, 4, "Speaker\nProcessing", "5: Zone 5",
         QStringList{"mix[4][13]", "mix[5][13]"} + Spares("mix[%1][%2]", 13, 13)},
        {ZONE_PROCESSING, 4, 11, "Source Selector", "12: Zone 12", QStringList{"mix[11][11]"} + Spares("mix[%1][%2]", 11, 11)},
        {ZONE_PROCESSING, 6, 2, "GEQ/PEQ", "3: Zone 3", QStringList{"mix[2][3]"} + Spares("mix[%1][%2]", 3, 3)},
        {ZONE_PROCESSING, 5, 0, "Inserts Attr", "1: Zone 1", QStringList{"mix[0][1]"} + Spares("mix[%1][%2]", 1, 1)},
        {ZONE_PROCESSING, 0, 0, "PEQ", "1: Zone 1", QStringList{"mix[0][2]"} + Spares("mix[%1][%2]", 2, 2)},
        {ZONE_PROCESSING, 7, 0, "Compressor", "1: Zone 1", QStringList{"mix[0][4]"} + Spares("mix[%1][%2]", 4, 4)},
        {ZONE_PROCESSING, 1, 0, "Delay", "1: Zone 1", QStringList{"mix[0][5]"} + Spares("mix[%1][%2]", 5, 5)},
        {ZONE_PROCESSING, 2, 0, "Limiter", "1: Zone 1", QStringList{"mix[0][6]"} + Spares("mix[%1][%2]", 6, 6)},
        {ZONE_PROCESSING, 3, 0, "Name & Colour", "1: Zone 1", QStringList{"mix[0][10]"} + Spares("mix[%1][%2]", 10, 10)},
        {ZONE_MIXING, 0, 0, "Level", "1: Zone 1", QStringList{"mix[0][7]"} + Spares("mix[%1][%2]", 7, 7)},
        {ZONE_MIXING, 1, 0, "Mute", "1: Zone 1", QStringList{"mix[0][8]"} + Spares("mix[%1][%2]", 8, 8)},
        {ZONE_MIXING, 2, 0, "Balance", "1: Zone 1", QStringList{"mix[0][9]"} + Spares("mix[%1][%2]", 9, 9)},
        {ZONE_MIXING, 3, 0, "Control Group Assigns", "1: Zone 1", QStringList{"mix[0][12]"} + Spares("mix[%1][%2]", 12, 12)},
        {ZONE_MIXING, 144 + 11, 11, "Mute 12: Zone 12", "12: Zone 12",
         QStringList{"mix[11][153]"} + Row("mix[11][%1]", 154, 173) + Spares("mix[%1][%2]", 142, 173)},
        {ZONE_MIXING, 4, 1, "Priority Inputs", "2: Zone 2", QStringList{"mix[1][0]"} + Spares("mix[%1][%2]", 0, 0)},
        {ZONE_MIXING, 16 + 2, 0, "To 3: Zone 3", "1: Zone 1",
         QStringList{"mix[0][16]"} + Row("mix[0][%1]", 26, 45) + Spares("mix[%1][%2]", 14, 45)},
        {ZONE_MIXING, 80 + 5 - 1, 8, "On 5: Zone 5", "9: Zone 9",
         QStringList{"mix[8][82]", "mix[8][83]"} + Row("mix[8][%1]", 90, 109) + Spares("mix[%1][%2]", 78, 109)},
        {ZONE_MIXING, 336, 0, "Send AEC 1", "1: Zone 1", QStringList{"mix[0][206]"} + Spares("mix[%1][%2]", 206, 217)},
        {ZONE_MIXING, 208 + 11, 4, "On AEC 12", "5: Zone 5",
         QStringList{"mix[4][249]", "mix[5][249]"} + Spares("mix[%1][%2]", 238, 249)},
        {ZONE_MIXING, 272, 3, "Mute AEC 1", "4: Zone 4", QStringList{"mix[3][270]"} + Spares("mix[%1][%2]", 270, 281)},
        {CONTROL_GROUPS, 1, 31, "Mute", "32: Grp 32", {"group[31][1]"}},
        {CONTROL_GROUPS, 2, 0, "Name & Colour", "1: Grp 1", {"group[0][2]"}},
        {CONTROL_GROUPS, 0, 8, "Level", "9: Grp 9", {"group[8][0]"}},
        {UNIT_PREAMPS, 0, 11, "Preamp", "Preamp 12", {"unitpre[11]"}},
        {PORT_B_PREAMPS, 0, 127, "I/O Port Preamp", "128", {"portb[127]"}},
        {IP_CONTROLLERS, 0, 64 + 1, "Controller State", "RP6 2", {"ipc[1]"}},
        {IP_CONTROLLERS, 0, 80, "Controller State", "RP8 1", {"ipc[16]"}},
        {IP_CONTROLLERS, 0, 31, "Controller State", "RP1 32", {"ipc[63]"}},
        {GPIO_CONTROLLERS, 15, 7, "GPO 8", "GPIO 8", {"gpio[7][15]"}},
        {GPIO_CONTROLLERS, 0, 0, "GPI 1", "GPIO 1", {"gpio[0][0]"}},
        {UNIT_GPIO, 3, 0, "Unit GPO 2", "Unit GPIO", {"other[9]"}},
        {UNIT_GPIO, 0, 0, "Unit GPI 1", "Unit GPIO", {"other[6]"}},
        {PATCHBAY, 1, 0, "Insert Patchbay", "I/O Patchbay", {"patch[1]"}},
        {GPIO_CONTROLLERS, 7, 3, "GPI 8", "GPIO 4", {"gpio[3][7]"}},
        {GPIO_CONTROLLERS, 8, 3, "GPO 1", "GPIO 4", {"gpio[3][8]"}},
        {UNIT_GPIO, 1, 0, "Unit GPI 2", "Unit GPIO", {"other[7]"}},
        {UNIT_GPIO, 2, 0, "Unit GPO 1", "Unit GPIO", {"other[8]"}},
        {PATCHBAY, 0, 0, "Input Patchbay", "I/O Patchbay", {"patch[0]"}},
        {PATCHBAY, 2, 0, "Output Patchbay", "I/O Patchbay", {"patch[2]"}},
        {LEVEL_SENSING, 0, 0, "Switch 1", "Setup", {"other[10]"}},
        {OTHER, 0, 0, "I/O Port Setup", "Other", {"other[0]"}},
        {OTHER, 1, 0, "Output polarity", "Other", {"other[1]"}},
        {OTHER, 3, 0, "Priority I/P Settings", "Other", {"other[3]"}},
        {OTHER, 10, 0, "AEC 1", "Other", {"exp[0]"}},
        {LEVEL_SENSING, 9, 0, "Switch 10", "Setup", {"other[19]"}},
        {OTHER, 2, 0, "AMM", "Other", {"other[2]"}},
        {OTHER, 5, 0, "Front Panel\nBrightness", "Other", {"other[5]"}},
        {OTHER, 21, 0, "AEC 12", "Other", {"exp[11]"}},
        {FRONT_PANEL, 7, 1, "Button 8", "LED", {"other[35]"}},
        {FRONT_PANEL, 0, 0, "Button 1", "Switch", {"other[20]"}},
    };
}

// Checks cells of a grid set built from an all-clear block, one at a time: what the collect
// writes differently with the cell checked.
class cCellProbe
{
public:
    // The initialisers read mFacts, not the parameter, which has been moved from by then. The
    // baseline is what the unchecked grids give, not an all-clear block: flags without a cell come
    // out set in it, and so drop out of every difference.
    explicit cCellProbe(sUnitFacts facts) : mFacts(std::move(facts)), mGrids(mFacts, Filled(false)), mBefore(mGrids.Collect(mFacts))
    {
    }
    // A failed ASSERT leaves only this method, so the test goes on with its next cell.
    void Expect(sCellCase const& c, std::string const& where)
    {
        cSafesFilterBackend* grid = mGrids.set->Grid(QLatin1String(c.area));
        ASSERT_NE(grid, nullptr) << where;
        cCheckBoxGridAxisNode const* column = LeafNode(grid->xAxisNodes(), c.xLeaf);
        cCheckBoxGridAxisNode const* row = LeafNode(grid->yAxisNodes(), c.yLeaf);
        ASSERT_NE(column, nullptr) << where;
        ASSERT_NE(row, nullptr) << where;
        EXPECT_EQ(column->label(), QString::fromLatin1(c.column)) << where;
        EXPECT_EQ(row->label(), QString::fromLatin1(c.row)) << where;
        // If the cell were checked already, checking it below would change nothing and the
        // comparison would say little about it.
        EXPECT_FALSE(grid->GetLeafState(c.xLeaf, c.yLeaf)) << where;
        grid->SetLeafState(c.xLeaf, c.yLeaf, true);
        // The comparison works both ways: a flag that is missing fails it as much as one that
        // changed without being listed.
        EXPECT_EQ(Sorted(nRecallFilterFlags::Differences(mBefore, mGrids.Collect(mFacts))), Sorted(c.flags)) << where;
        // Puts the grids back to the state mBefore was taken from. Without it the flags of this
        // cell would show up in the differences of the next case.
        grid->SetLeafState(c.xLeaf, c.yLeaf, false);
    }

private:
    // The order of these three matters, as each is built from the ones before it: the grids from
    // the facts, the baseline from both.
    sUnitFacts mFacts;
    sSet mGrids;
    cUnitSceneSafesOrRecallFilter mBefore;
};
} // namespace

TEST(RecallScopeAreasTest, ACellOfEveryAreaSetsExactlyTheFlagsBehindIt)
{
    cCellProbe thirtyTwo(ThirtyTwo());
    for (sCellCase const& c : CellCases())
        thirtyTwo.Expect(c, std::string(c.area) + " (" + std::to_string(c.xLeaf) + ", " + std::to_string(c.yLeaf) + ")");

    // What only other models have.
    cCellProbe sixtyFour(sUnitFacts::ForModel(nZRXUnitType::ZRX_64_BRINDLET, 64));
    sixtyFour.Expect({MIROBUS_PREAMPS, 0, 0, "Mirobus Preamp", "1", {"mirobus[0]"}}, "ZRX-64 Mirobus");
    sixtyFour.Expect({MIROBUS_PREAMPS, 0, 127, "Mirobus Preamp", "128", {"mirobus[127]"}}, "ZRX-64 Mirobus 128");
    // RP1 rows start at leaf 0, RP6 at 64 and RP8 at 80, while their flags start at 32, 0 and 16.
    // RP1 64 is therefore leaf 63 and flag 32 + 63 = 95, and RP6 2 in the table above is leaf 65
    // and flag 1.
    sixtyFour.Expect({IP_CONTROLLERS, 0, 63, "Controller State", "RP1 64", {"ipc[95]"}}, "ZRX-64 RP1 64");
    cCellProbe sixteen(sUnitFacts::ForModel(nZRXUnitType::ZRX_16_DUNMOLE, 16));
    // Switch flags start at 20 and LED flags at 28, so the LED of button 4 is flag 28 + 3 = 31 on
    // this model as on the ZRX-32.
    sixteen.Expect({FRONT_PANEL, 3, 1, "Button 4", "LED", {"other[31]"}}, "ZRX-16 button 4");
}

TEST(RecallScopeAreasTest, BlocksGoThroughTheGridsUnchangedWhereNoRuleDerivesAFlag)
{
    // The fixed seed gives the same blocks in every run, so a failure can be repeated.
    std::mt19937 random(20261219);
    for (int type : {nZRXUnitType::ZRX_64_BRINDLET, nZRXUnitType::ZRX_32_TOVEMARK, nZRXUnitType::ZRX_16_DUNMOLE}) {
        // Every mix a zone, no pairs: every flag a grid shows is its own cell.
        sUnitFacts const facts = sUnitFacts::ForModel(type, 64);
        // Unchecked grids clear each flag they cover, so whatever is still set after the collect
        // has no cell behind it. The list is worked out afresh for each model, as each one shows
        // different flags.
        QStringList const uncoveredList = nRecallFilterFlags::Set(sSet(facts, Filled(false)).Collect(facts));
        QSet<QString> const uncovered(uncoveredList.begin(), uncoveredList.end());
        for (int trial = 0; trial < 8; ++trial) {
            cUnitSceneSafesOrRecallFilter block;
            nRecallFilterFlags::Randomise(block, random);
            // What no grid shows is sent as set whatever the scene held.
            nRecallFilterFlags::ForEach(block, [&](QString const& name, bool& flag) {
                // The collect returns these flags set in any case. Left at their random values,
                // those that happened to be clear would be reported as differences.
                if (uncovered.contains(name))
                    flag = true;
            });
            EXPECT_EQ(nRecallFilterFlags::Differences(block, sSet(facts, block).Collect(facts)), QStringList())
                << "model " << type << " trial " << trial;
        }
    }

    // With pairs and spare mixes the derived flags follow their rules, and a second trip
    // changes nothing.
    sUnitFacts const facts = ThirtyTwo();
    for (int trial = 0; trial < 8; ++trial) {
        cUnitSceneSafesOrRecallFilter block;
        nRecallFilterFlags::Randomise(block, random);
        // The random block itself is no yardstick here, because a right channel or a spare mix may
        // hold values its rule would not give. The first trip brings the block in line with the
        // rules, and only from then on must it stay the same.
        cUnitSceneSafesOrRecallFilter const once = sSet(facts, block).Collect(facts);
        EXPECT_EQ(nRecallFilterFlags::Differences(once, sSet(facts, once).Collect(facts)), QStringList()) << trial;
        // 204 covers all the input flags: 12 of the channel itself and three kinds of crosspoint
        // with 64 mixes each, 12 + 3 * 64. The right channel, input 4, must match input 3 in every
        // one of them.
        for (int f = 0; f < 204; ++f)
            ASSERT_EQ(once.mInputs[3].mFlags[f], once.mInputs[2].mFlags[f]) << "input flag " << f;
        // 302 is made up of 14 flags of the mix, 3 * 64 crosspoints and three runs of 32
        // echo-canceller flags that start at 206, 238 and 270.
        for (int f = 0; f < 302; ++f)
            ASSERT_EQ(once.mMixes[5].mFlags[f], once.mMixes[4].mFlags[f]) << "mix flag " << f;
        for (int i = 0; i < facts.inputs; ++i)
            for (int kind : {12, 76, 140}) {
                // Zones 5 and 6 are a pair, so each input's crosspoint to zone 6 repeats the one
                // to zone 5.
                EXPECT_EQ(once.mInputs[i].mFlags[kind + 5], once.mInputs[i].mFlags[kind + 4]);
                bool any = false;
                for (int z = 0; z < facts.zones; ++z)
                    any = any || once.mInputs[i].mFlags[kind + z];
                // For kind 76 the zones own flags 76 to 87, and flags 88 to 107 of the spare mixes
                // must each equal the OR of those twelve.
                for (int m = facts.zones; m < facts.mixes; ++m)
                    ASSERT_EQ(once.mInputs[i].mFlags[kind + m], any) << "input " << i << " kind " << kind;
            }
        // These are the flags a mix has once, ahead of its crosspoints. A spare mix gets the OR of
        // the same flag over the twelve zones.
        for (int flag : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) {
            bool any = false;
            for (int z = 0; z < facts.zones; ++z)
                any = any || once.mMixes[z].mFlags[flag];
            for (int m = facts.zones; m < facts.mixes; ++m)
                ASSERT_EQ(once.mMixes[m].mFlags[flag], any) << "mix " << m << " flag " << flag;
        }
        for (int kind : {14, 78, 142}) {
            bool anyAtAll = false;
            for (int z = 0; z < facts.zones; ++z) {
                bool any = false;
                for (int t = 0; t < facts.zones; ++t)
                    any = any || once.mMixes[z].mFlags[kind + t];
                // Within the row of a zone, the crosspoints to spare mixes hold the OR of that row
                // alone.
                for (int t = facts.zones; t < facts.mixes; ++t)
                    ASSERT_EQ(once.mMixes[z].mFlags[kind + t], any);
                anyAtAll = anyAtAll || any;
            }
            for (int m = facts.zones; m < facts.mixes; ++m)
                for (int t = 0; t < facts.mixes; ++t)
                    ASSERT_EQ(once.mMixes[m].mFlags[kind + t], anyAtAll);
        }
    }
}

TEST(RecallScopeAreasTest, FlagsNoGridShowsAreSentSetAndEachModelHasItsOwnGrids)
{
    // What one model must show. The flags were picked in many cases on both sides of a limit: the
    // ZRX-16 has cells for two RP6, two RP8 and eight RP1, so ipc[1], ipc[17] and ipc[39] follow
    // the grids, while ipc[2] and ipc[40] are sent set.
    struct sModel {
        int type;
        QStringList labels;
        QStringList sentSet;     // flags of an all-clear block that the collect sends set
        QStringList sentClear;   // and some it sends as the grids say
    };
    QStringList const common = {INPUT_PROCESSING, INPUT_MIXING, ZONE_PROCESSING, ZONE_MIXING, CONTROL_GROUPS,
                                UNIT_PREAMPS};
    QStringList const rest = {PORT_B_PREAMPS, IP_CONTROLLERS, GPIO_CONTROLLERS, UNIT_GPIO, PATCHBAY, LEVEL_SENSING, OTHER};
    sModel const models[] = {
        {nZRXUnitType::ZRX_64_BRINDLET, common + QStringList{MIROBUS_PREAMPS} + rest,
         {"other[4]", "other[5]", "other[20]", "other[35]", "exp[12]", "exp[63]", "mix[0][218]", "mix[0][301]"},
         {"exp[0]", "exp[11]", "mirobus[0]", "ipc[95]", "input[63][12]", "mix[63][75]", "mix[0][217]", "unitpre[11]"}},
        {nZRXUnitType::ZRX_32_TOVEMARK, common + rest + QStringList{FRONT_PANEL},
         {"other[4]", "mirobus[0]", "mirobus[127]", "input[32][0]", "mix[32][0]", "input[0][44]", "ipc[8]", "ipc[24]",
          "ipc[64]", "exp[12]"},
         {"other[5]", "other[27]", "other[35]", "exp[11]", "ipc[7]", "ipc[63]", "input[0][43]", "unitpre[11]"}},
        {nZRXUnitType::ZRX_16_DUNMOLE, common + rest + QStringList{FRONT_PANEL},
         {"other[4]", "other[24]", "other[27]", "other[32]", "other[35]", "exp[0]", "exp[11]", "mix[0][206]",
          "mix[15][249]", "ipc[2]", "ipc[40]", "unitpre[8]", "mirobus[5]"},
         {"other[5]", "other[23]", "other[31]", "ipc[1]", "ipc[17]", "ipc[39]", "unitpre[7]", "mix[15][13]"}},
    };
    for (sModel const& model : models) {
        sUnitFacts const facts = sUnitFacts::ForModel(model.type, 64);
        sSet grids(facts, Filled(false));
        // The lists are compared as a whole, so the order of the grids counts as well as their
        // presence.
        EXPECT_EQ(grids.Labels(), model.labels) << model.type;
        QStringList const set = nRecallFilterFlags::Set(grids.Collect(facts));
        for (QString const& flag : model.sentSet)
            EXPECT_TRUE(set.contains(flag)) << model.type << " " << flag.toStdString();
        for (QString const& flag : model.sentClear)
            EXPECT_FALSE(set.contains(flag)) << model.type << " " << flag.toStdString();

        // A fresh block shows every cell checked and comes back unchanged.
        sSet fresh(facts, cUnitSceneSafesOrRecallFilter());
        // The summary alone could hide a cell left out of it, so the loops below look at each cell
        // too, groups included.
        EXPECT_EQ(fresh.set->statusAll(), cCheckBoxGridCell::CHECKED);
        for (cSafesFilterBackend const* grid : fresh.set->Grids())
            for (int y = 0; y < grid->YCount(); ++y)
                for (int x = 0; x < grid->XCount(); ++x)
                    ASSERT_EQ(grid->CellAt(x, y)->cellStatus(), cCheckBoxGridCell::CHECKED) << grid->label().toStdString();
        EXPECT_EQ(nRecallFilterFlags::Differences(cUnitSceneSafesOrRecallFilter(), fresh.Collect(facts)), QStringList());
        // The overall status counts cells only. It reads unchecked although the collect above sent
        // a number of flags without cells as set.
        EXPECT_EQ(grids.set->statusAll(), cCheckBoxGridCell::UNCHECKED);
    }
}

TEST(RecallScopeAreasTest, TreesGroupChannelsByEightAndLeaveOutRightChannelsAndSpareMixes)
{
    sSet grids(ThirtyTwo(), cUnitSceneSafesOrRecallFilter());
    // Writes an axis as text with one dash per level, so that nesting and label are checked
    // together: the root has no dash, a group of zones one, and a zone row two, as in "--5: Zone
    // 5".
    auto labels = [](QQmlObjectListModelBase* axis) {
        QStringList list;
        for (int i = 0; i < axis->count(); ++i) {
            auto* node = qobject_cast<cCheckBoxGridAxisNode*>(axis->get(i));
            list << QString(node->depth(), QLatin1Char('-')) + node->label();
        }
        return list;
    };
    cSafesFilterBackend* zoneMixing = grids.set->Grid(ZONE_MIXING);
    QStringList const zoneRows = labels(zoneMixing->yAxisNodes());
    EXPECT_EQ(zoneRows.mid(0, 2), (QStringList{"All Zones", "-Zones 1-8"}));
    EXPECT_TRUE(zoneRows.contains("--5: Zone 5"));
    EXPECT_FALSE(zoneRows.contains("--6: Zone 6")) << "the right channel of a pair has no row";
    EXPECT_TRUE(zoneRows.contains("-Zones 9-12"));
    // One root, two groups and eleven rows, since twelve zones less the right channel of the pair
    // leave eleven.
    EXPECT_EQ(zoneRows.count(), 1 + 2 + 11);
    QStringList const zoneColumns = labels(zoneMixing->xAxisNodes());
    EXPECT_TRUE(zoneColumns.contains("-All Ons"));
    EXPECT_TRUE(zoneColumns.contains("--Ons Zones 9-12"));
    EXPECT_FALSE(zoneColumns.contains("---On 6: Zone 6"));
    EXPECT_TRUE(zoneColumns.contains("--Send AEC 12"));
    // Only roots start open.
    EXPECT_TRUE(zoneMixing->XNode(0)->childrenVisible());
    for (int x = 1; x < zoneMixing->XCount(); ++x)
        EXPECT_FALSE(zoneMixing->XNode(x)->childrenVisible()) << x;
    EXPECT_EQ(zoneMixing->XNode(zoneColumns.indexOf("--Send AEC 12"))->labelOneLine(), "Send AEC 12");

    QStringList const inputRows = labels(grids.set->Grid(INPUT_PROCESSING)->yAxisNodes());
    // One root, four groups of eight and 31 inputs, as input 4 has no row of its own.
    EXPECT_EQ(inputRows.count(), 1 + 4 + 31);
    EXPECT_EQ(inputRows.at(1), "-Inputs 1-8");
    EXPECT_EQ(inputRows.last(), "--32: In 32");

    QStringList const controllers = labels(grids.set->Grid(IP_CONTROLLERS)->yAxisNodes());
    EXPECT_EQ(controllers.mid(0, 3), (QStringList{"All IP Controllers", "-All RP1", "--RP1 1-8"}));
    EXPECT_TRUE(controllers.contains("--RP6 1-8"));
    EXPECT_TRUE(controllers.contains("---RP8 8"));
    // The root, the three type nodes, four groups and 32 rows for RP1, and one group and eight
    // rows each for RP6 and RP8 come to 58.
    EXPECT_EQ(controllers.count(), 1 + 3 + (4 + 32) + (1 + 8) + (1 + 8));

    cSafesFilterBackend* other = grids.set->Grid(OTHER);
    // No column stands for other[4], so the brightness of flag 5 comes right after the priority
    // settings of flag 3. The leaf indices keep that gap.
    EXPECT_EQ(labels(other->xAxisNodes()).mid(0, 7), (QStringList{"All Items", "-I/O Port Setup", "-Output polarity", "-AMM",
                                                                   "-Priority I/P Settings", "-Front Panel\nBrightness", "-All AEC"}));
    // XNode counts positions on the axis with the root as 0, which makes the brightness the fifth.
    // The one-line label has a space where the plain label breaks the line.
    EXPECT_EQ(other->XNode(5)->labelOneLine(), "Front Panel Brightness");

    // No zone configured: the zone grids' roots have no children and a collect clears every
    // zone flag and crosspoint they cover.
    sUnitFacts none = ThirtyTwo();
    // Names, inputs and the 32 mixes stay as they were; only the number of zones drops, which
    // turns every mix into a spare one.
    none.zones = 0;
    sSet empty(none, cUnitSceneSafesOrRecallFilter());
    EXPECT_EQ(empty.set->Grid(ZONE_PROCESSING)->YCount(), 1);
    EXPECT_EQ(empty.set->Grid(INPUT_MIXING)->rootCell()->cellStatus(), cCheckBoxGridCell::CHECKED)
        << "crosspoint groups without zones count for nothing";
    // The OR over no zones at all is false, so the spare rule clears these flags even though the
    // block behind the grids had every one of them set.
    cUnitSceneSafesOrRecallFilter const collected = empty.Collect(none);
    for (int m = 0; m < none.mixes; ++m) {
        EXPECT_FALSE(collected.mMixes[m].mFlags[13]);
        // 14 + 31 is the crosspoint to mix 32, the last target the unit has in the first kind.
        EXPECT_FALSE(collected.mMixes[m].mFlags[14 + 31]);
        EXPECT_FALSE(collected.mANC.mFlags[m]);
        EXPECT_FALSE(collected.mInputs[0].mFlags[76 + m]);
    }
    EXPECT_TRUE(collected.mMixes[32].mFlags[13]) << "mixes above the unit's count are not written";
    // The level of an input has a cell of its own that does not depend on zones, so it keeps the
    // value of the block.
    EXPECT_TRUE(collected.mInputs[0].mFlags[6]);
}

// ---- the facts as the system manager has them, on offline units

class cRecallScopeUnitTest : public cAppCoreFixture
{
protected:
    bool WithDiscovery() const override { return false; }

    void Connect(nZRXUnitType::eZRXUnitType type)
    {
        SM().RunOffline(type);
        ASSERT_TRUE(WaitFor([this] { return SM().connectedToUnit() && !SM().isBusy(); }, 120000));
        // A unit that reports itself connected may still have links waiting in the builder. A
        // builder that does not exist counts as idle.
        ASSERT_TRUE(WaitFor([] { return !gSystemBuilder || !gSystemBuilder->IsBusy(); }, 120000));
    }
    // Zones (with zones first and first + 1 a pair when pair >= 0) as the configure page sets them.
    void SetZones(int zones, int pair)
    {
        int const mixes = SM().unitNumberOfMixes();
        QList<bool> stereo;
        QList<int> ways;
        for (int m = 0; m < mixes; ++m) {
            if (m < mixes / 2)
                stereo << (m == pair / 2 && pair >= 0);
            ways << 0;
        }
        SM().setZonesConfig(zones, stereo, ways);
        // The steps wait for different things: first the system manager shows the new count, then
        // the settings of the offline unit come to rest, then the builder has no work left. A grid
        // set made earlier could be built from a half-changed unit.
        ASSERT_TRUE(WaitFor([&] { return SM().numberOfZones() == zones && !SM().isBusy(); }, 60000));
        ASSERT_TRUE(nOfflineUnit::WaitForSettingsAtRest(SM().OfflineUnit()));
        ASSERT_TRUE(WaitFor([] { return !gSystemBuilder || !gSystemBuilder->IsBusy(); }, 120000));
    }
    std::unique_ptr<QObject> mPage = std::make_unique<QObject>();
};

TEST_F(cRecallScopeUnitTest, ASixteenChannelUnitHasNoMirobusGridFourButtonsAndNoEchoCancellerColumns)
{
    Connect(nZRXUnitType::ZRX_16_DUNMOLE);
    cCombinedSafesFiltersBackend* set = CreateGridSet(SM(), cUnitSceneSafesOrRecallFilter(), mPage.get());
    QStringList labels;
    for (cSafesFilterBackend const* grid : set->Grids())
        labels << grid->label();
    // Six grids are common to all models, so index 6 is the place where a ZRX-64 has its Mirobus
    // grid.
    EXPECT_EQ(labels.indexOf(PORT_B_PREAMPS), 6);
    EXPECT_FALSE(labels.contains(MIROBUS_PREAMPS));
    EXPECT_EQ(labels.last(), FRONT_PANEL);

    cSafesFilterBackend* panel = set->Grid(FRONT_PANEL);
    EXPECT_EQ(panel->XCount(), 1 + 4);
    EXPECT_EQ(panel->XNode(4)->label(), "Button 4");
    for (char const* area : {ZONE_MIXING, OTHER})
        for (int x = 0; x < set->Grid(area)->XCount(); ++x)
            EXPECT_FALSE(set->Grid(area)->XNode(x)->label().contains("AEC")) << area;
    EXPECT_EQ(set->Grid(UNIT_PREAMPS)->YCount(), 1 + SM().unitNumberOfMicPres());
    // One root, two groups of eight and sixteen inputs, none of them the right channel of a pair.
    EXPECT_EQ(set->Grid(INPUT_PROCESSING)->YCount(), 1 + 2 + 16);
    QStringList controllers;
    for (int y = 0; y < set->Grid(IP_CONTROLLERS)->YCount(); ++y)
        controllers << set->Grid(IP_CONTROLLERS)->YNode(y)->label();
    // Group labels stop at the last controller there is, hence "RP6 1-2" rather than "RP6 1-8".
    EXPECT_EQ(controllers, (QStringList{"All IP Controllers", "All RP1", "RP1 1-8", "RP1 1", "RP1 2", "RP1 3", "RP1 4",
                                        "RP1 5", "RP1 6", "RP1 7", "RP1 8", "All RP6", "RP6 1-2", "RP6 1", "RP6 2",
                                        "All RP8", "RP8 1-2", "RP8 1", "RP8 2"}));

    // Collected through what the set keeps of the unit: front-panel flags of buttons 5 to 8
    // and the zones' echo-canceller flags are sent set, spare rows' echo-canceller flags clear.
    SetZones(10, -1);
    cCombinedSafesFiltersBackend* clear = CreateGridSet(SM(), Filled(false), mPage.get());
    cUnitSceneSafesOrRecallFilter block;
    // This form takes no facts, unlike the one the tests above use; the set supplies them itself.
    // It was therefore made anew after SetZones, as the first set dates from before the change.
    ApplyAllFilters(*clear, block);
    for (int b = 4; b < 8; ++b) {
        EXPECT_TRUE(block.mOther.mFlags[20 + b]);
        EXPECT_TRUE(block.mOther.mFlags[28 + b]);
    }
    EXPECT_FALSE(block.mOther.mFlags[20 + 3]);
    // This flag of a zone has no column on the ZRX-16, so nothing writes it and it keeps the value
    // of the fresh block.
    EXPECT_TRUE(block.mMixes[0].mFlags[206]);
    // With ten zones, mixes 11 to 16 are spare. Their rows are derived by the OR rule, and with no
    // cell checked that gives clear, even for echo-canceller flags.
    EXPECT_FALSE(block.mMixes[12].mFlags[206]);
    // 301 - 32 + 11 is 280, which lies in the last run of echo-canceller flags, 270 to 301.
    EXPECT_FALSE(block.mMixes[15].mFlags[301 - 32 + 11]);
}

TEST_F(cRecallScopeUnitTest, NamesPairsAndZonesComeFromTheConnectedUnitAndACollectCopiesPairs)
{
    Connect(nZRXUnitType::ZRX_32_TOVEMARK);
    SetZones(12, 4);
    QList<bool> inputPairs;
    // One entry per pair of inputs: entry 1 joins inputs 3 and 4, so the wait below looks at the
    // backend with index 3, the right channel.
    for (int k = 0; k < 16; ++k)
        inputPairs << (k == 1);
    SM().setInputsStereoConfig(inputPairs);
    ASSERT_TRUE(WaitFor([this] { return SM().inputChannelBackend(3)->isStereoRHS() && !SM().isBusy(); }, 60000));
    SM().inputChannelBackend(0)->setName("Lectern");
    // The set is created only after the name has come back, since the row labels checked below are
    // taken from it.
    ASSERT_TRUE(WaitFor([this] { return SM().inputChannelBackend(0)->name() == "Lectern"; }, 20000));

    cCombinedSafesFiltersBackend* set = CreateGridSet(SM(), cUnitSceneSafesOrRecallFilter(), mPage.get());
    cSafesFilterBackend* inputs = set->Grid(INPUT_MIXING);
    EXPECT_EQ(LeafNode(inputs->yAxisNodes(), 0)->label(), "1: Lectern");
    EXPECT_NE(LeafNode(inputs->yAxisNodes(), 2), nullptr);
    EXPECT_EQ(LeafNode(inputs->yAxisNodes(), 3), nullptr) << "input 4 is the right channel of a pair";
    EXPECT_EQ(LeafNode(inputs->xAxisNodes(), 80 + 5), nullptr) << "zone 6 is the right channel of a pair";
    EXPECT_NE(LeafNode(inputs->xAxisNodes(), 80 + 11), nullptr);
    EXPECT_EQ(LeafNode(inputs->xAxisNodes(), 80 + 12), nullptr) << "spare mixes have no column";
    QStringList zoneGroups;
    // Keeps the group nodes only: leaves are skipped, and so is the root at position 0.
    for (int y = 0; y < set->Grid(ZONE_MIXING)->YCount(); ++y)
        if (!set->Grid(ZONE_MIXING)->YNode(y)->isLeaf() && y > 0)
            zoneGroups << set->Grid(ZONE_MIXING)->YNode(y)->label();
    EXPECT_EQ(zoneGroups, (QStringList{"Zones 1-8", "Zones 9-12"}));

    // Unchecking input 3's level (the pair's row) and its crosspoint mute to zone 5 clears
    // both inputs of the pair, towards both zones of that pair.
    inputs->SetLeafState(0, 2, false);
    // Column 144 + 4 is the mute towards zone 5, and row 2 is input 3. Behind this one cell lie
    // four flags of configured channels: 144 and 145 in each of the two inputs.
    inputs->SetLeafState(144 + 4, 2, false);
    cUnitSceneSafesOrRecallFilter block;
    ApplyAllFilters(*set, block);
    for (int input : {2, 3}) {
        EXPECT_FALSE(block.mInputs[input].mFlags[6]) << input;
        EXPECT_FALSE(block.mInputs[input].mFlags[140 + 4]) << input;
        EXPECT_FALSE(block.mInputs[input].mFlags[140 + 5]) << input;
        // The mute towards zone 7 was left checked. It and the other zones still checked keep the
        // OR for the spare mixes true.
        EXPECT_TRUE(block.mInputs[input].mFlags[140 + 6]) << input;
        EXPECT_TRUE(block.mInputs[input].mFlags[140 + 12]) << "spare mixes OR the configured ones";
    }
    // Inputs 2 and 5 on either side of the pair show that the copy reaches no further than the
    // right channel.
    EXPECT_TRUE(block.mInputs[1].mFlags[6]);
    EXPECT_TRUE(block.mInputs[4].mFlags[6]);
}

TEST_F(cRecallScopeUnitTest, ASixtyFourChannelUnitHasAMirobusGridAndNoFrontPanel)
{
    Connect(nZRXUnitType::ZRX_64_BRINDLET);
    // The grids are created only once this backend exists; the waits in Connect do not cover it.
    ASSERT_TRUE(WaitFor([this] { return SM().tavlexStatusBackendUnit() != nullptr; }, 20000));
    cCombinedSafesFiltersBackend* set = CreateGridSet(SM(), Filled(false), mPage.get());
    QStringList labels;
    for (cSafesFilterBackend const* grid : set->Grids())
        labels << grid->label();
    // Six common grids, the Mirobus one and the seven that follow it on every model.
    EXPECT_EQ(labels.count(), 14);
    EXPECT_EQ(labels.indexOf(MIROBUS_PREAMPS), 6);
    EXPECT_FALSE(labels.contains(FRONT_PANEL));
    // The plain label holds a line break, so the comparison uses the one-line form; against the
    // plain one it could never match.
    for (int x = 0; x < set->Grid(OTHER)->XCount(); ++x)
        EXPECT_NE(set->Grid(OTHER)->XNode(x)->labelOneLine(), "Front Panel Brightness");
    EXPECT_EQ(set->Grid(INPUT_PROCESSING)->YCount(), 1 + 8 + 64);

    set->Grid(MIROBUS_PREAMPS)->SetLeafState(0, 127, true);
    cUnitSceneSafesOrRecallFilter block;
    ApplyAllFilters(*set, block);
    EXPECT_TRUE(block.mMirobusPres[127].mFlags[0]);
    // The neighbouring port stays clear, so the last row does not spill over into the one before
    // it.
    EXPECT_FALSE(block.mMirobusPres[126].mFlags[0]);
    EXPECT_TRUE(block.mOther.mFlags[5]) << "no front panel: its brightness is always kept";
    // The first twelve of these flags have columns in the last grid, so this one follows its
    // unchecked cell.
    EXPECT_FALSE(block.mExpander.mFlags[11]);
}

} // namespace test_recall_scope_areas
