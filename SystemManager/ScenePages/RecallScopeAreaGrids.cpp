// The fifteen areas of the recall-scope grid set: each area's axis trees and the flag behind
// every cell. Roots start open, every group below them shut. Channel numbers in labels count
// from 1, leaf indices from 0; a column's leaf index is the area's own number for it and is
// not the flag's number.
#include "SystemManager/ScenePages/RecallScopeAreaGrids.h"

#include "Common/FileLocations.h"
#include "SystemManager/ScenePages/CheckBoxGrid.h"

#include <functional>

namespace nRecallScope
{
namespace
{
using tNode = cCheckBoxGridAxisNode;

// An int as the second argument makes a leaf and a list of nodes makes a group. The leaf index is
// the number SetLeafState and GetLeafState use for that column or row, so it has to match what the
// loading and applying loops pass.
tNode* Leaf(QString const& label, int leafIndex) { return new tNode(label, leafIndex); }

// Takes over a list of nodes that is already built, so trees are made from the leaves upwards.
// Nothing in this code deletes a node: each one goes into its parent's list and the two roots go
// to the grid. Without the open argument a group starts shut.
tNode* Group(QString const& label, QList<tNode*> children, bool open = false)
{
    return new tNode(label, children, open);
}

// Groups of size items over items 0..count-1, labelled with the first and last number of
// each (the last clipped to count); leaf(i) may give null for an item without a leaf.
QList<tNode*> NumberedGroups(int count, int size, QString const& groupFormat, std::function<tNode*(int)> const& leaf)
{
    // With a count of 0 the loop never runs and the list stays empty, so the caller's root group
    // is still made but has no children.
    QList<tNode*> groups;
    for (int first = 0; first < count; first += size) {
        // For 20 items in groups of 8, first takes 0, 8 and 16 and last takes 8, 16 and 20, which
        // gives the labels 1-8, 9-16 and 17-20. Without qMin the last label would read 17-24 and
        // leaf would be asked for items that do not exist.
        int const last = qMin(first + size, count);
        QList<tNode*> leaves;
        for (int i = first; i < last; ++i)
            if (tNode* node = leaf(i))
                leaves.append(node);
        // The label counts the numbers covered, not the leaves. When item 3 is a right channel and
        // gives null, the group still reads 1-8 while it holds seven leaves.
        groups.append(Group(groupFormat.arg(first + 1).arg(last), leaves));
    }
    return groups;
}

// The number is put in first and the name last. A percent sign followed by a digit inside a user's
// channel name is then not taken for a place marker, as it would be if the name went in before the
// number.
QString Numbered(QString const& format, int channel, QString const& name) { return format.arg(channel + 1).arg(name); }

// Inputs in groups of 8, the right channel of a stereo pair left out; leaf index = input.
QList<tNode*> InputGroups(sUnitFacts const& facts)
{
    // The integer division drops an incomplete last group, so 20 inputs would give rows for 16
    // only. The callback is used only while NumberedGroups runs, which is why it may hold facts by
    // reference. value() gives an empty name when the name list is shorter than the inputs.
    return NumberedGroups(facts.inputs / 8 * 8, 8, QStringLiteral("Inputs %1-%2"), [&facts](int i) -> tNode* {
        return facts.InputRHS(i) ? nullptr : Leaf(Numbered(QStringLiteral("%1: %2"), i, facts.inputNames.value(i)), i);
    });
}

// Configured zones in groups of 8 (spare mixes never shown), right channels of pairs left
// out; leaf index = base + zone.
QList<tNode*> ZoneGroups(sUnitFacts const& facts, QString const& groupFormat, QString const& leafFormat, int base)
{
    // The limit is the configured zones or the whole groups of 8 that the mixes make, whichever is
    // smaller. With 20 zones and 32 mixes 20 zones are shown, the last group being 17-20.
    int const shown = qMin(facts.zones, facts.mixes / 8 * 8);
    // The base shifts a whole kind of crosspoint along the column axis: with base 144, zone index
    // 4 becomes leaf 148 and is labelled as zone 5. Rows pass base 0, so a row's leaf index is the
    // zone index itself.
    return NumberedGroups(shown, 8, groupFormat, [&](int z) -> tNode* {
        return facts.ZoneRHS(z) ? nullptr : Leaf(Numbered(leafFormat, z, facts.zoneNames.value(z)), base + z);
    });
}

tNode* InputRows(sUnitFacts const& facts) { return Group(QStringLiteral("All Inputs"), InputGroups(facts), true); }

tNode* ZoneRows(sUnitFacts const& facts)
{
    // The base of 0 is what lets the zone areas pass the plain zone index as the row when they
    // load and read cells.
    return Group(QStringLiteral("All Zones"), ZoneGroups(facts, QStringLiteral("Zones %1-%2"), QStringLiteral("%1: %2"), 0),
                 true);
}

// A plain column: its label, leaf index and the flag of the row's record.
struct sColumn {
    // Shown as the column heading, where a line break splits it over two lines. It may be null
    // when the caller makes its own labels, as the level-sensing cells do.
    char const* label;
    int leaf;
    // Index into the mFlags array of the row's record, except for ANC_FLAG, which ZoneFlag sends
    // to another record.
    int flag;
};

// An initializer_list cannot be made from an array, so callers name the table entries one by one.
// An entry added to such a table is loaded and applied by the loops over the table, but it gets a
// visible column only once it is also named in the Leaves call.
QList<tNode*> Leaves(std::initializer_list<sColumn> columns)
{
    QList<tNode*> leaves;
    for (sColumn const& column : columns)
        leaves.append(Leaf(QString::fromLatin1(column.label), column.leaf));
    return leaves;
}

// One kind of crosspoint towards zones (or of echo-canceller channel): the column leaves
// start at leafBase, the flags at flagBase.
struct sCrosspointKind {
    // Added to the target's index to give the column leaf. The bases of one area lie 64 apart, so
    // a kind has room for 64 targets before its leaves run into those of the next kind.
    int leafBase;
    int flagBase;
};

// Every area's grid is made here, directly or through PreampGrid or UnitWideGrid. Columns come
// before rows, the same order in which SetLeafState and GetLeafState take their indices.
cSafesFilterBackend* Grid(QObject* parent, char const* label, tNode* x, tNode* y)
{
    return new cSafesFilterBackend(parent, QString::fromLatin1(label), x, y);
}

// The row a collect reads for a channel: its own, or its left partner's for the right
// channel of a pair.
int InputSource(sUnitFacts const& facts, int input) { return facts.InputRHS(input) ? input - 1 : input; }
// Relies on the right channel following its left one directly. For a pair on zone indices 4 and 5,
// both 4 and 5 give 4. The right channel has no row or column of its own, so its flag can only
// follow what the user set for the left.
int ZoneSource(sUnitFacts const& facts, int zone) { return facts.ZoneRHS(zone) ? zone - 1 : zone; }

// Decides whether the echo-canceller cells exist. The Create and Apply function of an area must
// both ask it, or Apply would read cells that were never made or loaded.
bool IsSixteen(sUnitFacts const& facts) { return facts.unitType == nZRXUnitType::ZRX_16_DUNMOLE; }
bool HasFrontPanel(sUnitFacts const& facts)
{
    return facts.unitType == nZRXUnitType::ZRX_32_TOVEMARK || IsSixteen(facts);
}

// Echo-canceller channels on the models that have them. It sets the number of columns in the zone
// mixing and Other areas, and how many flags are read and written for each kind.
constexpr int AEC_CHANNELS = 12;

// ---- input areas

sColumn const INPUT_PROCESSING_COLUMNS[] = {
    {"Trim", 0, sInputSceneSafeRecallFilter::TRIM},
    {"Stereo Image", 1, sInputSceneSafeRecallFilter::STEREO_IMAGE},
    {"Gate", 5, sInputSceneSafeRecallFilter::GATE},
    {"Inserts Attr", 7, sInputSceneSafeRecallFilter::INSERTS},
    {"PEQ", 2, sInputSceneSafeRecallFilter::PEQ},
    {"Compressor", 6, sInputSceneSafeRecallFilter::COMPRESSOR},
    {"Delay", 3, sInputSceneSafeRecallFilter::DELAY},
    {"I/P Direct Out", 8, sInputSceneSafeRecallFilter::DIRECT_OUTPUT},
    {"Name & Colour", 4, sInputSceneSafeRecallFilter::NAME_AND_COLOUR},
};

// These leaves stay below 16, where the crosspoint columns of the same grid begin: 16-79 for
// levels, 80-143 for ons and 144-207 for mutes.
sColumn const INPUT_MIXING_COLUMNS[] = {
    {"Level", 0, sInputSceneSafeRecallFilter::LEVEL},
    {"Mute", 1, sInputSceneSafeRecallFilter::MUTE},
    {"Control Group Assigns", 2, sInputSceneSafeRecallFilter::GROUP_ASSIGNMENTS},
};

// On, mute and level of the input's crosspoint towards each zone.
sCrosspointKind const INPUT_CROSSPOINTS[] = {
    {80, sInputSceneSafeRecallFilter::ON_IN_ZONE},
    {144, sInputSceneSafeRecallFilter::MUTE_IN_ZONE},
    {16, sInputSceneSafeRecallFilter::XPOINT_TO_ZONE},
};

// ---- zone areas

constexpr int ANC_FLAG = -1;   // the zone's flag in the ANC record, not in its mix record

// The order of the entries is the order of the columns on screen, while the leaf number only links
// a column to its cells. Moving an entry therefore changes nothing but the display, whereas giving
// two entries the same leaf would make them share a cell.
sColumn const ZONE_PROCESSING_COLUMNS[] = {
    {"Inserts Attr", 5, sMixSceneSafeRecallFilter::INSERTS},
    {"PEQ", 0, sMixSceneSafeRecallFilter::PEQ},
    {"GEQ/PEQ", 6, sMixSceneSafeRecallFilter::GEQ},
    {"Compressor", 7, sMixSceneSafeRecallFilter::COMPRESSOR},
    {"Delay", 1, sMixSceneSafeRecallFilter::DELAY},
    {"Limiter", 2, sMixSceneSafeRecallFilter::LIMITER},
    {"Name & Colour", 3, sMixSceneSafeRecallFilter::NAME_AND_COLOUR},
    {"Source Selector", 4, sMixSceneSafeRecallFilter::SOURCE_SELECTOR},
    {"ANC", 8, ANC_FLAG},
    {"Speaker\nProcessing", 9, sMixSceneSafeRecallFilter::SPEAKER_PROCESSING},
};

sColumn const ZONE_MIXING_COLUMNS[] = {
    {"Level", 0, sMixSceneSafeRecallFilter::LEVEL},
    {"Mute", 1, sMixSceneSafeRecallFilter::MUTE},
    {"Balance", 2, sMixSceneSafeRecallFilter::BALANCE},
    {"Control Group Assigns", 3, sMixSceneSafeRecallFilter::GROUP_ASSIGNMENTS},
    {"Priority Inputs", 4, sMixSceneSafeRecallFilter::PRIORITY_INPUTS},
};

// The leaf bases repeat the numbers CreateZoneMixing passes to ZoneGroups. A base changed in one
// place only would load the flags into cells other than those the columns show.
sCrosspointKind const ZONE_CROSSPOINTS[] = {
    {80, sMixSceneSafeRecallFilter::ON_IN_ZONE},
    {144, sMixSceneSafeRecallFilter::MUTE_IN_ZONE},
    {16, sMixSceneSafeRecallFilter::SEND_TO_ZONE},
};

// The order is on, mute, send, and CreateZoneMixing pairs it by position with its own lists of
// labels. The leaves carry on after the zone mutes, which end at 207. Channel 3 of the sends, for
// example, is leaf 336 + 2 = 338.
sCrosspointKind const AEC_KINDS[] = {
    {208, sMixSceneSafeRecallFilter::ON_IN_AEC},
    {272, sMixSceneSafeRecallFilter::MUTE_IN_AEC},
    {336, sMixSceneSafeRecallFilter::SEND_TO_AEC},
};

// Lets the zone processing loops treat the noise compensator as one more column. The test has to
// come before the mix record is indexed, since ANC_FLAG is -1 and would reach in front of the
// array. This form returns a reference so that ApplyZoneProcessing can assign through it.
bool& ZoneFlag(cUnitSceneSafesOrRecallFilter& block, int mix, int flag)
{
    return flag == ANC_FLAG ? block.mANC.mFlags[mix] : block.mMixes[mix].mFlags[flag];
}

// The reading form, chosen when a grid is loaded from a const block. Both forms must send a flag
// to the same record, or a grid would show one flag and change another.
bool ZoneFlag(cUnitSceneSafesOrRecallFilter const& block, int mix, int flag)
{
    return flag == ANC_FLAG ? block.mANC.mFlags[mix] : block.mMixes[mix].mFlags[flag];
}
} // namespace

// 1. Input processing: nine processing items per input.
cSafesFilterBackend* CreateInputProcessing(sUnitFacts const& facts, cUnitSceneSafesOrRecallFilter const& block,
                                           QObject* parent)
{
    QList<tNode*> columns;
    for (sColumn const& column : INPUT_PROCESSING_COLUMNS)
        columns.append(Leaf(QString::fromLatin1(column.label), column.leaf));
    cSafesFilterBackend* grid = Grid(parent, INPUT_PROCESSING, Group(QStringLiteral("All Items"), columns, true),
                                     InputRows(facts));
    // Cells are loaded for every input, including the right channels that InputGroups gives no
    // row. The row number is the input index, as in the leaves of InputRows.
    for (int i = 0; i < facts.inputs; ++i)
        for (sColumn const& column : INPUT_PROCESSING_COLUMNS)
            grid->SetLeafState(column.leaf, i, block.mInputs[i].mFlags[column.flag]);
    // Each Create function calls this once, after its last SetLeafState. New cells have to be
    // loaded before this call, not after it.
    grid->LeafInitCompleted();
    return grid;
}

void ApplyInputProcessing(sUnitFacts const& facts, cSafesFilterBackend const& grid, cUnitSceneSafesOrRecallFilter& block)
{
    // Both channels of a pair are written, each from the left channel's row. For a pair on input
    // indices 2 and 3, input 3 takes the cells of row 2, and whatever the block held for it before
    // is replaced.
    for (int i = 0; i < facts.inputs; ++i)
        for (sColumn const& column : INPUT_PROCESSING_COLUMNS)
            block.mInputs[i].mFlags[column.flag] = grid.GetLeafState(column.leaf, InputSource(facts, i));
}

// 2. Input mixing: level, mute, group assigns and the crosspoints towards every zone.
cSafesFilterBackend* CreateInputMixing(sUnitFacts const& facts, cUnitSceneSafesOrRecallFilter const& block,
                                       QObject* parent)
{
    QList<tNode*> columns = Leaves({INPUT_MIXING_COLUMNS[0], INPUT_MIXING_COLUMNS[1], INPUT_MIXING_COLUMNS[2]});
    // The bases 80, 144 and 16 have to equal the leafBase values in INPUT_CROSSPOINTS, which the
    // loading loop below and ApplyInputMixing go by.
    columns.append(Group(QStringLiteral("All Ons"),
                         ZoneGroups(facts, QStringLiteral("Ons Zones %1-%2"), QStringLiteral("On %1: %2"), 80)));
    columns.append(Group(QStringLiteral("All Mutes"),
                         ZoneGroups(facts, QStringLiteral("Mutes Zones %1-%2"), QStringLiteral("Mute %1: %2"), 144)));
    columns.append(Group(QStringLiteral("All XPoints"),
                         ZoneGroups(facts, QStringLiteral("XPoint Zones %1-%2"), QStringLiteral("XPt %1: %2"), 16)));
    cSafesFilterBackend* grid =
        Grid(parent, INPUT_MIXING, Group(QStringLiteral("All Items"), columns, true), InputRows(facts));
    for (int i = 0; i < facts.inputs; ++i) {
        sInputSceneSafeRecallFilter const& input = block.mInputs[i];
        for (sColumn const& column : INPUT_MIXING_COLUMNS)
            grid->SetLeafState(column.leaf, i, input.mFlags[column.flag]);
        for (sCrosspointKind const& kind : INPUT_CROSSPOINTS)
            for (int z = 0; z < facts.zones; ++z)
                grid->SetLeafState(kind.leafBase + z, i, input.mFlags[kind.flagBase + z]);
    }
    grid->LeafInitCompleted();
    return grid;
}

void ApplyInputMixing(sUnitFacts const& facts, cSafesFilterBackend const& grid, cUnitSceneSafesOrRecallFilter& block)
{
    for (int i = 0; i < facts.inputs; ++i) {
        // Only the reading side uses the partner's row. The record written is still the input's
        // own, so a right channel ends up with a copy of the left one's settings.
        int const row = InputSource(facts, i);
        sInputSceneSafeRecallFilter& input = block.mInputs[i];
        for (sColumn const& column : INPUT_MIXING_COLUMNS)
            input.mFlags[column.flag] = grid.GetLeafState(column.leaf, row);
        for (sCrosspointKind const& kind : INPUT_CROSSPOINTS) {
            // Starts afresh for each input and each kind, so an input's ons do not influence its
            // mutes or its levels, nor those of another input.
            bool any = false;
            for (int z = 0; z < facts.zones; ++z) {
                // Pairs are resolved on both axes: the column goes to the left zone and the row to
                // the left input. If zone index 5 is the right channel of 4, its on flag is read
                // from leaf 84.
                bool const flag = grid.GetLeafState(kind.leafBase + ZoneSource(facts, z), row);
                input.mFlags[kind.flagBase + z] = flag;
                any = any || flag;
            }
            // Mixes beyond the configured zones have no column, so they follow the zones: one set
            // crosspoint sets them all. With two zones set to true and false and four mixes, the
            // flags become true, false, true, true. With no zones at all they are cleared.
            for (int m = facts.zones; m < facts.mixes; ++m)
                input.mFlags[kind.flagBase + m] = any;
        }
    }
}

// 3. Zone processing: the zone's processing items and its noise compensator.
cSafesFilterBackend* CreateZoneProcessing(sUnitFacts const& facts, cUnitSceneSafesOrRecallFilter const& block,
                                          QObject* parent)
{
    QList<tNode*> columns;
    for (sColumn const& column : ZONE_PROCESSING_COLUMNS)
        columns.append(Leaf(QString::fromLatin1(column.label), column.leaf));
    cSafesFilterBackend* grid =
        Grid(parent, ZONE_PROCESSING, Group(QStringLiteral("All Items"), columns, true), ZoneRows(facts));
    // Only the configured zones are loaded. Flags of the spare mixes are not shown anywhere in the
    // grid; ApplyZoneProcessing works them out from the zones instead.
    for (int z = 0; z < facts.zones; ++z)
        for (sColumn const& column : ZONE_PROCESSING_COLUMNS)
            grid->SetLeafState(column.leaf, z, ZoneFlag(block, z, column.flag));
    grid->LeafInitCompleted();
    return grid;
}

void ApplyZoneProcessing(sUnitFacts const& facts, cSafesFilterBackend const& grid, cUnitSceneSafesOrRecallFilter& block)
{
    // The columns are the outer loop because the spare mixes need one result per column, taken
    // over all zones. That keeps a single bool enough, where ApplyZoneMixing, which goes zone by
    // zone, needs arrays.
    for (sColumn const& column : ZONE_PROCESSING_COLUMNS) {
        bool any = false;
        for (int z = 0; z < facts.zones; ++z) {
            bool const flag = grid.GetLeafState(column.leaf, ZoneSource(facts, z));
            ZoneFlag(block, z, column.flag) = flag;
            any = any || flag;
        }
        // Runs only after every zone of this column has been read, since a single set zone is
        // enough to set the item for all the spare mixes.
        for (int m = facts.zones; m < facts.mixes; ++m)
            ZoneFlag(block, m, column.flag) = any;
    }
}

// 4. Zone mixing: the zone's own mix items, its sends to other zones and, where the model
// has them, to the echo canceller's channels.
cSafesFilterBackend* CreateZoneMixing(sUnitFacts const& facts, cUnitSceneSafesOrRecallFilter const& block,
                                      QObject* parent)
{
    QList<tNode*> columns;
    for (sColumn const& column : ZONE_MIXING_COLUMNS)
        columns.append(Leaf(QString::fromLatin1(column.label), column.leaf));
    columns.append(Group(QStringLiteral("All Ons"),
                         ZoneGroups(facts, QStringLiteral("Ons Zones %1-%2"), QStringLiteral("On %1: %2"), 80)));
    columns.append(Group(QStringLiteral("All Mutes"),
                         ZoneGroups(facts, QStringLiteral("Mutes Zones %1-%2"), QStringLiteral("Mute %1: %2"), 144)));
    columns.append(Group(QStringLiteral("All XPoints"),
                         ZoneGroups(facts, QStringLiteral("To Zones %1-%2"), QStringLiteral("To %1: %2"), 16)));
    if (!IsSixteen(facts)) {
        // Both lists run in step with AEC_KINDS, as index k picks the group label, the leaf label
        // and the leaf base together. Changing the order of one means changing all three.
        char const* const groups[] = {"AEC Ons", "AEC Mutes", "AEC Sends"};
        char const* const leaves[] = {"On AEC %1", "Mute AEC %1", "Send AEC %1"};
        for (int k = 0; k < 3; ++k) {
            QList<tNode*> channels;
            for (int c = 0; c < AEC_CHANNELS; ++c)
                channels.append(Leaf(QString::fromLatin1(leaves[k]).arg(c + 1), AEC_KINDS[k].leafBase + c));
            columns.append(Group(QString::fromLatin1(groups[k]), channels));
        }
    }
    cSafesFilterBackend* grid =
        Grid(parent, ZONE_MIXING, Group(QStringLiteral("All Items"), columns, true), ZoneRows(facts));
    for (int z = 0; z < facts.zones; ++z) {
        sMixSceneSafeRecallFilter const& mix = block.mMixes[z];
        for (sColumn const& column : ZONE_MIXING_COLUMNS)
            grid->SetLeafState(column.leaf, z, mix.mFlags[column.flag]);
        // Rows are the sending zones and columns the zones sent to, so a cell at column 80 + t and
        // row z is the on flag of zone z towards zone t.
        for (sCrosspointKind const& kind : ZONE_CROSSPOINTS)
            for (int t = 0; t < facts.zones; ++t)
                grid->SetLeafState(kind.leafBase + t, z, mix.mFlags[kind.flagBase + t]);
        if (!IsSixteen(facts))
            for (sCrosspointKind const& kind : AEC_KINDS)
                for (int c = 0; c < AEC_CHANNELS; ++c)
                    grid->SetLeafState(kind.leafBase + c, z, mix.mFlags[kind.flagBase + c]);
    }
    grid->LeafInitCompleted();
    return grid;
}

void ApplyZoneMixing(sUnitFacts const& facts, cSafesFilterBackend const& grid, cUnitSceneSafesOrRecallFilter& block)
{
    // What the spare rows take: each item ORed over every configured row (and, for sends,
    // over every configured target of those rows).
    bool anyRow[std::size(ZONE_MIXING_COLUMNS)] = {};
    // One result per kind for the whole grid, while the any inside the zone loop covers a single
    // row. Both are needed: spare targets of a configured zone follow that zone, but spare zones
    // follow all of them.
    bool anySend[std::size(ZONE_CROSSPOINTS)] = {};
    bool anyAEC[std::size(AEC_KINDS)] = {};
    for (int z = 0; z < facts.zones; ++z) {
        int const row = ZoneSource(facts, z);
        sMixSceneSafeRecallFilter& mix = block.mMixes[z];
        for (size_t c = 0; c < std::size(ZONE_MIXING_COLUMNS); ++c) {
            bool const flag = grid.GetLeafState(ZONE_MIXING_COLUMNS[c].leaf, row);
            mix.mFlags[ZONE_MIXING_COLUMNS[c].flag] = flag;
            anyRow[c] = anyRow[c] || flag;
        }
        for (size_t k = 0; k < std::size(ZONE_CROSSPOINTS); ++k) {
            sCrosspointKind const& kind = ZONE_CROSSPOINTS[k];
            bool any = false;
            for (int t = 0; t < facts.zones; ++t) {
                // Target and sending zone are both taken back to their left channels, so the four
                // crosspoints between two stereo pairs are all written from one cell.
                bool const flag = grid.GetLeafState(kind.leafBase + ZoneSource(facts, t), row);
                mix.mFlags[kind.flagBase + t] = flag;
                any = any || flag;
            }
            // Take two zones, four mixes and only the on flag from zone 0 to zone 1 set. Zone 0
            // then gets false, true, true, true and zone 1 gets four times false.
            for (int t = facts.zones; t < facts.mixes; ++t)
                mix.mFlags[kind.flagBase + t] = any;
            anySend[k] = anySend[k] || any;
        }
        // On the 16-channel model the configured zones keep the echo-canceller flags the block
        // came with, as no cells exist to read them from.
        if (!IsSixteen(facts)) {
            for (size_t k = 0; k < std::size(AEC_KINDS); ++k) {
                for (int c = 0; c < AEC_CHANNELS; ++c) {
                    bool const flag = grid.GetLeafState(AEC_KINDS[k].leafBase + c, row);
                    mix.mFlags[AEC_KINDS[k].flagBase + c] = flag;
                    anyAEC[k] = anyAEC[k] || flag;
                }
            }
        }
    }
    // Has to follow the loop over the configured zones, which completes the combined results. In
    // the example above, each on flag of mixes 2 and 3 becomes true, towards the configured zones
    // as well as the spare ones.
    for (int m = facts.zones; m < facts.mixes; ++m) {
        sMixSceneSafeRecallFilter& mix = block.mMixes[m];
        for (size_t c = 0; c < std::size(ZONE_MIXING_COLUMNS); ++c)
            mix.mFlags[ZONE_MIXING_COLUMNS[c].flag] = anyRow[c];
        for (size_t k = 0; k < std::size(ZONE_CROSSPOINTS); ++k)
            for (int t = 0; t < facts.mixes; ++t)
                mix.mFlags[ZONE_CROSSPOINTS[k].flagBase + t] = anySend[k];
        // Also on the 16-channel model, where no zone row has them and they become 0.
        for (size_t k = 0; k < std::size(AEC_KINDS); ++k)
            for (int c = 0; c < AEC_CHANNELS; ++c)
                mix.mFlags[AEC_KINDS[k].flagBase + c] = anyAEC[k];
    }
}

// 5. Control groups: all 32 on every model.
namespace
{
sColumn const GROUP_COLUMNS[] = {
    {"Level", 0, sGroupSceneSafeRecallFilter::LEVEL},
    {"Mute", 1, sGroupSceneSafeRecallFilter::MUTE},
    {"Name & Colour", 2, sGroupSceneSafeRecallFilter::NAME_AND_COLOUR},
};
} // namespace

cSafesFilterBackend* CreateGroups(sUnitFacts const& facts, cUnitSceneSafesOrRecallFilter const& block, QObject* parent)
{
    // The rows do not depend on the unit's model; facts serves only for the names. A group without
    // a name in the list is labelled with its number and an empty name.
    QList<tNode*> groups =
        NumberedGroups(cUnitSceneSafesOrRecallFilter::kGroups, 8, QStringLiteral("Ctrl Grps %1-%2"), [&facts](int g) {
            return Leaf(Numbered(QStringLiteral("%1: %2"), g, facts.groupNames.value(g)), g);
        });
    cSafesFilterBackend* grid =
        Grid(parent, CONTROL_GROUPS, Group(QStringLiteral("All Items"), Leaves({GROUP_COLUMNS[0], GROUP_COLUMNS[1], GROUP_COLUMNS[2]}), true),
             Group(QStringLiteral("All Control Groups"), groups, true));
    for (int g = 0; g < cUnitSceneSafesOrRecallFilter::kGroups; ++g)
        for (sColumn const& column : GROUP_COLUMNS)
            grid->SetLeafState(column.leaf, g, block.mGroups[g].mFlags[column.flag]);
    grid->LeafInitCompleted();
    return grid;
}

void ApplyGroups(sUnitFacts const&, cSafesFilterBackend const& grid, cUnitSceneSafesOrRecallFilter& block)
{
    // Control groups have no stereo pairs and no spare rows, so each flag is read straight from
    // its own cell.
    for (int g = 0; g < cUnitSceneSafesOrRecallFilter::kGroups; ++g)
        for (sColumn const& column : GROUP_COLUMNS)
            block.mGroups[g].mFlags[column.flag] = grid.GetLeafState(column.leaf, g);
}

// 6.-8. Preamps: one column, one row per preamp.
namespace
{
// The column axis is a single leaf without a group above it, so every cell has column index 0.
// Only the first flag of each preamp's record is used. The rows must carry leaf indices from 0 to
// count - 1 to match the loop.
cSafesFilterBackend* PreampGrid(QObject* parent, char const* label, QString const& column, tNode* rows,
                                sIOSceneSafeRecallFilter const* flags, int count)
{
    cSafesFilterBackend* grid = Grid(parent, label, Leaf(column, 0), rows);
    for (int p = 0; p < count; ++p)
        grid->SetLeafState(0, p, flags[p].mFlags[0]);
    grid->LeafInitCompleted();
    return grid;
}

// The count has to be the one PreampGrid was given for the same area, so that each flag read back
// was also loaded.
void ApplyPreamps(cSafesFilterBackend const& grid, sIOSceneSafeRecallFilter* flags, int count)
{
    for (int p = 0; p < count; ++p)
        flags[p].mFlags[0] = grid.GetLeafState(0, p);
}

// The 128 channels of an expander port in groups of 16.
tNode* PortRows(QString const& root, QString const& groupFormat)
{
    // Both expander ports use these rows, and their number comes from kMirobusPres. CreatePortBIO
    // loads kPortBPres cells into them, so the two constants have to stay equal for each cell to
    // have its row.
    return Group(root, NumberedGroups(cUnitSceneSafesOrRecallFilter::kMirobusPres, 16, groupFormat,
                                      [](int c) { return Leaf(QString::number(c + 1), c); }),
                 true);
}
} // namespace

cSafesFilterBackend* CreateUnitMicPres(sUnitFacts const& facts, cUnitSceneSafesOrRecallFilter const& block,
                                       QObject* parent)
{
    QList<tNode*> preamps;
    // The rows are a flat list without groups, as many as the unit has preamps. With none, the
    // root stays empty and no cell is loaded.
    for (int p = 0; p < facts.micPres; ++p)
        preamps.append(Leaf(QStringLiteral("Preamp %1").arg(p + 1), p));
    return PreampGrid(parent, UNIT_PREAMPS, QStringLiteral("Preamp"),
                      Group(QStringLiteral("All Unit Preamps"), preamps, true), block.mUnitMicPres, facts.micPres);
}

void ApplyUnitMicPres(sUnitFacts const& facts, cSafesFilterBackend const& grid, cUnitSceneSafesOrRecallFilter& block)
{
    ApplyPreamps(grid, block.mUnitMicPres, facts.micPres);
}

cSafesFilterBackend* CreateMirobusIO(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const& block, QObject* parent)
{
    return PreampGrid(parent, MIROBUS_PREAMPS, QStringLiteral("Mirobus Preamp"),
                      PortRows(QStringLiteral("All Mirobus"), QStringLiteral("Mirobus %1-%2")), block.mMirobusPres,
                      cUnitSceneSafesOrRecallFilter::kMirobusPres);
}

void ApplyMirobusIO(sUnitFacts const&, cSafesFilterBackend const& grid, cUnitSceneSafesOrRecallFilter& block)
{
    ApplyPreamps(grid, block.mMirobusPres, cUnitSceneSafesOrRecallFilter::kMirobusPres);
}

cSafesFilterBackend* CreatePortBIO(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const& block, QObject* parent)
{
    return PreampGrid(parent, PORT_B_PREAMPS, QStringLiteral("I/O Port Preamp"),
                      PortRows(QStringLiteral("All I/O Port"), QStringLiteral("I/O Port %1-%2")), block.mPortBPres,
                      cUnitSceneSafesOrRecallFilter::kPortBPres);
}

void ApplyPortBIO(sUnitFacts const&, cSafesFilterBackend const& grid, cUnitSceneSafesOrRecallFilter& block)
{
    ApplyPreamps(grid, block.mPortBPres, cUnitSceneSafesOrRecallFilter::kPortBPres);
}

// 9. Remote controllers, as many of each kind as the model serves.
namespace
{
// Describes one block of controllers. The count is a pointer to a member function of sUnitFacts,
// so one loop can ask the unit for the number of each kind. Here leafBase shifts the row and not
// the column, since the grid has a single column.
struct sControllerKind {
    char const* name;
    int (sUnitFacts::*count)() const;
    int leafBase;
    int flagBase;
};

// The row bases leave room for 64 RP1 and 16 RP6 controllers before the next kind begins. The
// third RP6, for example, is row 64 + 2 = 66 and flag RP6 + 2. A larger count would make two kinds
// share rows.
sControllerKind const CONTROLLER_KINDS[] = {
    {"RP1", &sUnitFacts::RP1Count, 0, sIPControllersSceneSafeRecallFilter::RP1},
    {"RP6", &sUnitFacts::RP6Count, 64, sIPControllersSceneSafeRecallFilter::RP6},
    {"RP8", &sUnitFacts::RP8Count, 80, sIPControllersSceneSafeRecallFilter::RP8},
};
} // namespace

cSafesFilterBackend* CreateIPControllers(sUnitFacts const& facts, cUnitSceneSafesOrRecallFilter const& block,
                                         QObject* parent)
{
    QList<tNode*> kinds;
    // A kind the model does not serve still gets its group, only without children. The callback
    // uses name and kind by reference, which holds because NumberedGroups calls it within the same
    // pass of the loop.
    for (sControllerKind const& kind : CONTROLLER_KINDS) {
        QString const name = QString::fromLatin1(kind.name);
        kinds.append(Group(QStringLiteral("All ") + name,
                           NumberedGroups((facts.*kind.count)(), 8, name + QStringLiteral(" %1-%2"), [&](int c) {
                               return Leaf(name + QStringLiteral(" %1").arg(c + 1), kind.leafBase + c);
                           })));
    }
    cSafesFilterBackend* grid = Grid(parent, IP_CONTROLLERS, Leaf(QStringLiteral("Controller State"), 0),
                                     Group(QStringLiteral("All IP Controllers"), kinds, true));
    for (sControllerKind const& kind : CONTROLLER_KINDS)
        for (int c = 0; c < (facts.*kind.count)(); ++c)
            grid->SetLeafState(0, kind.leafBase + c, block.mIPControllers.mFlags[kind.flagBase + c]);
    grid->LeafInitCompleted();
    return grid;
}

void ApplyIPControllers(sUnitFacts const& facts, cSafesFilterBackend const& grid, cUnitSceneSafesOrRecallFilter& block)
{
    // Only flags of controllers the model serves are written; those beyond the count keep what the
    // block held.
    for (sControllerKind const& kind : CONTROLLER_KINDS)
        for (int c = 0; c < (facts.*kind.count)(); ++c)
            block.mIPControllers.mFlags[kind.flagBase + c] = grid.GetLeafState(0, kind.leafBase + c);
}

// 10. Networked GPIO boxes: eight inputs and eight outputs each.
cSafesFilterBackend* CreateGPIOControllers(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const& block,
                                           QObject* parent)
{
    // In this area the flag's own number is the leaf index. That is why loading and applying can
    // run over all flags of a box without a table that links the two.
    QList<tNode*> gpis;
    QList<tNode*> gpos;
    for (int p = 0; p < 8; ++p) {
        gpis.append(Leaf(QStringLiteral("GPI %1").arg(p + 1), sGPIOControllerSceneSafeRecallFilter::GPI + p));
        gpos.append(Leaf(QStringLiteral("GPO %1").arg(p + 1), sGPIOControllerSceneSafeRecallFilter::GPO + p));
    }
    QList<tNode*> boxes;
    for (int b = 0; b < cUnitSceneSafesOrRecallFilter::kGPIOControllers; ++b)
        boxes.append(Leaf(QStringLiteral("GPIO %1").arg(b + 1), b));
    cSafesFilterBackend* grid = Grid(
        parent, GPIO_CONTROLLERS,
        Group(QStringLiteral("All Items"), {Group(QStringLiteral("All GPI"), gpis), Group(QStringLiteral("All GPO"), gpos)}, true),
        Group(QStringLiteral("All GPIO"), boxes, true));
    for (int b = 0; b < cUnitSceneSafesOrRecallFilter::kGPIOControllers; ++b)
        for (int f = 0; f < sGPIOControllerSceneSafeRecallFilter::kFlagCount; ++f)
            grid->SetLeafState(f, b, block.mGPIOControllers[b].mFlags[f]);
    grid->LeafInitCompleted();
    return grid;
}

void ApplyGPIOControllers(sUnitFacts const&, cSafesFilterBackend const& grid, cUnitSceneSafesOrRecallFilter& block)
{
    for (int b = 0; b < cUnitSceneSafesOrRecallFilter::kGPIOControllers; ++b)
        for (int f = 0; f < sGPIOControllerSceneSafeRecallFilter::kFlagCount; ++f)
            block.mGPIOControllers[b].mFlags[f] = grid.GetLeafState(f, b);
}

// 11.-14. Unit-wide items, one row each; columns map to flags of the unit-wide record.
namespace
{
// A one-row grid over the unit-wide record.
cSafesFilterBackend* UnitWideGrid(QObject* parent, char const* label, tNode* columns, QString const& row,
                                  QList<sColumn> const& cells, bool const* flags,
                                  std::function<void(cSafesFilterBackend&)> const& loadMore = {})
{
    // The one row has leaf index 0, the row number used for every cell of the unit-wide areas. The
    // flags must belong to the record that the cells' flag numbers refer to.
    cSafesFilterBackend* grid = Grid(parent, label, columns, Leaf(row, 0));
    for (sColumn const& cell : cells)
        grid->SetLeafState(cell.leaf, 0, flags[cell.flag]);
    // For cells whose flags lie in another record than flags. The test is needed because calling
    // an empty std::function throws. It runs before LeafInitCompleted so that these cells count as
    // part of the first load.
    if (loadMore)
        loadMore(*grid);
    grid->LeafInitCompleted();
    return grid;
}

// Writes only the flags the cells name. Several areas keep their flags in the same mOther record,
// so clearing the rest here would wipe out what another area has applied.
void ApplyUnitWide(cSafesFilterBackend const& grid, QList<sColumn> const& cells, bool* flags)
{
    for (sColumn const& cell : cells)
        flags[cell.flag] = grid.GetLeafState(cell.leaf, 0);
}

QList<sColumn> const UNIT_GPIO_CELLS = {
    {"Unit GPI 1", 0, sOtherSceneSafeRecallFilter::UNIT_GPI},
    {"Unit GPI 2", 1, sOtherSceneSafeRecallFilter::UNIT_GPI + 1},
    {"Unit GPO 1", 2, sOtherSceneSafeRecallFilter::UNIT_GPO},
    {"Unit GPO 2", 3, sOtherSceneSafeRecallFilter::UNIT_GPO + 1},
};

QList<sColumn> const PATCHBAY_CELLS = {
    {"Input Patchbay", 0, sChannelMapperSceneSafeRecallFilter::INPUT_PATCH},
    {"Insert Patchbay", 1, sChannelMapperSceneSafeRecallFilter::INSERT_PATCH},
    {"Output Patchbay", 2, sChannelMapperSceneSafeRecallFilter::OUTPUT_PATCH},
};

// The label is null because CreateLevelSensing numbers the switches itself. Entry 3, for example,
// is leaf 3 and flag LEVEL_SENSING + 3 and is shown as Switch 4.
QList<sColumn> LevelSensingCells()
{
    QList<sColumn> cells;
    for (int s = 0; s < 10; ++s)
        cells.append({nullptr, s, sOtherSceneSafeRecallFilter::LEVEL_SENSING + s});
    return cells;
}

QList<sColumn> const OTHER_CELLS = {
    {"I/O Port Setup", 0, sOtherSceneSafeRecallFilter::IO_PORT_SETUP},
    {"Output polarity", 1, sOtherSceneSafeRecallFilter::OUTPUT_POLARITY},
    {"AMM", 2, sOtherSceneSafeRecallFilter::AUTO_MIC_MIXERS},
    {"Priority I/P Settings", 3, sOtherSceneSafeRecallFilter::PRIORITY_INPUT_SETTINGS},
};
// Kept out of OTHER_CELLS because only some models have it. Its leaf stays clear of 0-3, which
// those cells use, and of the echo-canceller columns that start at 10.
sColumn const BRIGHTNESS_CELL = {"Front Panel\nBrightness", 5, sOtherSceneSafeRecallFilter::FRONT_PANEL_BRIGHTNESS};
// The twelve channels take leaves 10 to 21. A further plain cell in this area needs a leaf outside
// that range.
constexpr int AEC_COLUMN_BASE = 10;
} // namespace

cSafesFilterBackend* CreateInternalGPIO(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const& block, QObject* parent)
{
    // The groups only arrange the columns; each leaf keeps the index from its cell, so the same
    // table serves for the tree, the loading and ApplyInternalGPIO.
    tNode* columns = Group(QStringLiteral("All Unit GPIO"),
                           {Group(QStringLiteral("All Unit GPI"), Leaves({UNIT_GPIO_CELLS[0], UNIT_GPIO_CELLS[1]})),
                            Group(QStringLiteral("All Unit GPO"), Leaves({UNIT_GPIO_CELLS[2], UNIT_GPIO_CELLS[3]}))},
                           true);
    return UnitWideGrid(parent, UNIT_GPIO, columns, QStringLiteral("Unit GPIO"), UNIT_GPIO_CELLS, block.mOther.mFlags);
}

void ApplyInternalGPIO(sUnitFacts const&, cSafesFilterBackend const& grid, cUnitSceneSafesOrRecallFilter& block)
{
    ApplyUnitWide(grid, UNIT_GPIO_CELLS, block.mOther.mFlags);
}

cSafesFilterBackend* CreateChannelMapper(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const& block, QObject* parent)
{
    tNode* columns = Group(QStringLiteral("All Items"), Leaves({PATCHBAY_CELLS[0], PATCHBAY_CELLS[1], PATCHBAY_CELLS[2]}), true);
    return UnitWideGrid(parent, PATCHBAY, columns, QStringLiteral("I/O Patchbay"), PATCHBAY_CELLS,
                        block.mChannelMapper.mFlags);
}

void ApplyChannelMapper(sUnitFacts const&, cSafesFilterBackend const& grid, cUnitSceneSafesOrRecallFilter& block)
{
    ApplyUnitWide(grid, PATCHBAY_CELLS, block.mChannelMapper.mFlags);
}

cSafesFilterBackend* CreateLevelSensing(sUnitFacts const&, cUnitSceneSafesOrRecallFilter const& block, QObject* parent)
{
    QList<tNode*> switches;
    // The cells are built anew at each call, which is harmless here since they hold nothing but
    // numbers. The same list gives the columns, the loading and ApplyLevelSensing.
    for (sColumn const& cell : LevelSensingCells())
        switches.append(Leaf(QStringLiteral("Switch %1").arg(cell.leaf + 1), cell.leaf));
    return UnitWideGrid(parent, LEVEL_SENSING, Group(QStringLiteral("All Level Switches"), switches, true),
                        QStringLiteral("Setup"), LevelSensingCells(), block.mOther.mFlags);
}

void ApplyLevelSensing(sUnitFacts const&, cSafesFilterBackend const& grid, cUnitSceneSafesOrRecallFilter& block)
{
    ApplyUnitWide(grid, LevelSensingCells(), block.mOther.mFlags);
}

cSafesFilterBackend* CreateOther(sUnitFacts const& facts, cUnitSceneSafesOrRecallFilter const& block, QObject* parent)
{
    // A copy, so the brightness cell can be added for this unit while the shared table stays as it
    // is for other models. The same list then makes the columns and loads their cells.
    QList<sColumn> cells = OTHER_CELLS;
    if (HasFrontPanel(facts))
        cells.append(BRIGHTNESS_CELL);
    QList<tNode*> columns;
    for (sColumn const& cell : cells)
        columns.append(Leaf(QString::fromLatin1(cell.label), cell.leaf));
    if (!IsSixteen(facts)) {
        QList<tNode*> channels;
        for (int c = 0; c < AEC_CHANNELS; ++c)
            channels.append(Leaf(QStringLiteral("AEC %1").arg(c + 1), AEC_COLUMN_BASE + c));
        columns.append(Group(QStringLiteral("All AEC"), channels));
    }
    // The echo-canceller columns are the expander-control record's first flags.
    return UnitWideGrid(parent, OTHER, Group(QStringLiteral("All Items"), columns, true), QStringLiteral("Other"), cells,
                        block.mOther.mFlags, [&](cSafesFilterBackend& grid) {
                            if (!IsSixteen(facts))
                                for (int c = 0; c < AEC_CHANNELS; ++c)
                                    grid.SetLeafState(AEC_COLUMN_BASE + c, 0, block.mExpander.mFlags[c]);
                        });
}

void ApplyOther(sUnitFacts const& facts, cSafesFilterBackend const& grid, cUnitSceneSafesOrRecallFilter& block)
{
    // The shared table lacks the brightness cell, so that flag is set on its own below for every
    // model.
    ApplyUnitWide(grid, OTHER_CELLS, block.mOther.mFlags);
    // A model without a front panel keeps its brightness whatever the scene says.
    block.mOther.mFlags[BRIGHTNESS_CELL.flag] = HasFrontPanel(facts) ? grid.GetLeafState(BRIGHTNESS_CELL.leaf, 0) : true;
    // On the 16-channel model the expander-control flags stay as they were in the block, in step
    // with CreateOther, which gives that model no such columns.
    if (!IsSixteen(facts))
        for (int c = 0; c < AEC_CHANNELS; ++c)
            block.mExpander.mFlags[c] = grid.GetLeafState(AEC_COLUMN_BASE + c, 0);
}

// 15. Front panel: a switch and a light per button (32- and 16-channel models).
cSafesFilterBackend* CreateFrontPanel(sUnitFacts const& facts, cUnitSceneSafesOrRecallFilter const& block,
                                      QObject* parent)
{
    // Here the buttons are the columns, and the switch and the light are rows 0 and 1. With no
    // buttons the column root is empty and nothing is loaded.
    QList<tNode*> buttons;
    for (int b = 0; b < facts.frontPanelButtons; ++b)
        buttons.append(Leaf(QStringLiteral("Button %1").arg(b + 1), b));
    cSafesFilterBackend* grid =
        Grid(parent, FRONT_PANEL, Group(QStringLiteral("All"), buttons, true),
             Group(QStringLiteral("Switches and LEDs"), {Leaf(QStringLiteral("Switch"), 0), Leaf(QStringLiteral("LED"), 1)}, true));
    for (int b = 0; b < facts.frontPanelButtons; ++b) {
        // Each button has two flags in separate runs of the unit-wide record. Button 5 is column
        // 4, with its switch at FRONT_PANEL_SWITCH + 4 and its light at FRONT_PANEL_LED + 4.
        grid->SetLeafState(b, 0, block.mOther.mFlags[sOtherSceneSafeRecallFilter::FRONT_PANEL_SWITCH + b]);
        grid->SetLeafState(b, 1, block.mOther.mFlags[sOtherSceneSafeRecallFilter::FRONT_PANEL_LED + b]);
    }
    grid->LeafInitCompleted();
    return grid;
}

void ApplyFrontPanel(sUnitFacts const& facts, cSafesFilterBackend const& grid, cUnitSceneSafesOrRecallFilter& block)
{
    // Goes by the number of buttons alone, so a unit with none leaves the block untouched. The
    // other flags of mOther belong to other areas and are not written.
    for (int b = 0; b < facts.frontPanelButtons; ++b) {
        block.mOther.mFlags[sOtherSceneSafeRecallFilter::FRONT_PANEL_SWITCH + b] = grid.GetLeafState(b, 0);
        block.mOther.mFlags[sOtherSceneSafeRecallFilter::FRONT_PANEL_LED + b] = grid.GetLeafState(b, 1);
    }
}
} // namespace nRecallScope
