// The insert send and return pickers of the strips of an offline unit in this process: their
// titles, tabs, grid shapes, cells and initial state as the unit's router stands, the marks
// of destinations fed elsewhere or missing, the confirmation texts, and the refresh while a
// picker is open.
#include "InsertUnitFixture.h"

#include "LogCapture.h"
#include "PortBCardReports.h"
#include "SystemManager/MixerPages/InputChannelBackend.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace test_insert_pickers {

namespace
{

using cInsertPickerTest = cInsertUnitFixture;

constexpr int LOCAL = cChannelMapperBase::LOCAL_OUTPUT_PATCH;
constexpr int IO_PORT = cChannelMapperBase::IO_PORT_OUTPUT_PATCH;
constexpr int RETURN_A = cChannelMapperBase::INPUT_INSERT_RETURN_A_PATCH;
constexpr int RETURN_B = cChannelMapperBase::INPUT_INSERT_RETURN_B_PATCH;
QString const NOTE = QStringLiteral("\n(*: currently assigned elsewhere)");

struct sShape {
    QString title;
    int columns, width, height, cells;
    QString first, last;
};

std::vector<sShape> Shapes(cGridSelectionTabsBackend* picker)
{
    std::vector<sShape> shapes;
    for (int t = 0; picker && t < picker->grids()->count(); ++t) {
        cGridSelectionBackend* tab = picker->grids()->at(t);
        auto* cells = tab->items();
        shapes.push_back({tab->title(), tab->columns(), tab->itemWidth(), tab->itemHeight(), cells->count(),
                          cells->count() ? cells->at(0)->text() : QString(),
                          cells->count() ? cells->at(cells->count() - 1)->text() : QString()});
    }
    return shapes;
}

void ExpectShapes(cGridSelectionTabsBackend* picker, std::vector<sShape> const& expected)
{
    std::vector<sShape> const shapes = Shapes(picker);
    ASSERT_EQ(shapes.size(), expected.size());
    for (size_t t = 0; t < shapes.size(); ++t) {
        SCOPED_TRACE(expected[t].title.toStdString());
        EXPECT_EQ(shapes[t].title, expected[t].title);
        EXPECT_EQ(shapes[t].columns, expected[t].columns);
        EXPECT_EQ(shapes[t].width, expected[t].width);
        EXPECT_EQ(shapes[t].height, expected[t].height);
        EXPECT_EQ(shapes[t].cells, expected[t].cells);
        EXPECT_EQ(shapes[t].first, expected[t].first);
        EXPECT_EQ(shapes[t].last, expected[t].last);
    }
}

// On a ZRX-64 (with its Mirobus port): every tab, its grid and its cells, for a mono input,
// the left of a pair and a zone.
TEST_F(cInsertPickerTest, PickersOfferTheUnitsPointsInGridsShapedByTheirCount)
{
    mUnitStereoPairs = {2};
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_64_BRINDLET, [this] { SM().InputStereoChanged(2, true); }));
    ASSERT_NE(SM().tavlexStatusBackendUnit(), nullptr);

    cGridSelectionTabsBackend* send = Keep(Strip(2)->createInsertSendGridSelection(1));
    EXPECT_EQ(send->title(), QStringLiteral("Insert B Send for Input 3") + NOTE);
    EXPECT_EQ(send->gridType(), 2);
    EXPECT_TRUE(send->isSingleSelectionMode());
    EXPECT_TRUE(send->mayNeedConfirm());
    EXPECT_EQ(send->topLevelChoice(), QStringLiteral("Unassigned"));
    EXPECT_TRUE(send->topLevelChoiceActive());
    EXPECT_EQ(send->topLevelChoiceParam1(), -1);
    EXPECT_EQ(send->topLevelChoiceParam2(), -1);
    EXPECT_EQ(send->initialTab(), 0);
    ExpectShapes(send, {{"Local Outputs", 4, 100, 30, 12, "1", "12"},
                        {"Mirobus Outputs", 16, 37, 25, 128, "1", "128"},
                        {"I/O Port Outputs", 16, 37, 25, 128, "1", "128"}});
    EXPECT_TRUE(Tab(send, 0)->elideLabels());
    EXPECT_EQ(Tab(send, 0)->rows(), 3);
    EXPECT_EQ(Tab(send, 2)->rows(), 8);
    cGridSelectionBackendItem* cell = Cell(send, IO_PORT, 4);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->selectable());
    EXPECT_FALSE(cell->selected());
    EXPECT_EQ(cell->minimumPixelSize(), 10);
    EXPECT_TRUE(Highlighted(send).isEmpty());

    cGridSelectionTabsBackend* mono = Keep(Strip(2)->createInsertReturnGridSelection(0));
    EXPECT_EQ(mono->title(), QStringLiteral("Insert A Return for Input 3"));
    EXPECT_EQ(mono->gridType(), 3);
    EXPECT_FALSE(mono->mayNeedConfirm());
    EXPECT_EQ(mono->topLevelChoiceParam1(), 1);
    EXPECT_EQ(mono->topLevelChoiceParam2(), 0);
    ExpectShapes(mono, {{"Local Inputs", 6, 50, 30, 12, "1", "12"},
                        {"Mirobus Inputs", 16, 37, 25, 128, "1", "128"},
                        {"I/O Port Inputs", 16, 37, 25, 128, "1", "128"}});

    cGridSelectionTabsBackend* pair = Keep(Strip(4)->createInsertReturnGridSelection(1));
    EXPECT_EQ(pair->title(), QStringLiteral("Insert B Return for Input 5/6"));
    ExpectShapes(pair, {{"Local Inputs", 3, 100, 30, 6, "1/2", "11/12"},
                        {"Mirobus Inputs", 8, 74, 25, 64, "1/2", "127/128"},
                        {"I/O Port Inputs", 8, 74, 25, 64, "1/2", "127/128"}});
    EXPECT_EQ(Cell(pair, AUDIO_SOURCE_IO_PORT_INPUT, 1), nullptr);   // odd channels have no cell
    EXPECT_NE(Cell(pair, AUDIO_SOURCE_IO_PORT_INPUT, 2), nullptr);

    struct sTitle {
        cGridSelectionTabsBackend* picker;
        QString title;
    } const titles[] = {
        {Keep(Strip(4)->createInsertSendGridSelection(0)), QStringLiteral("Insert A Send for Input 5/6 Left") + NOTE},
        {Keep(Strip(5)->createInsertSendGridSelection(1)), QStringLiteral("Insert B Send for Input 5/6 Right") + NOTE},
        {Keep(Strip(5)->createInsertReturnGridSelection(0)), QStringLiteral("Insert A Return for Input 6")},
        {Keep(SM().zoneChannelBackend(2)->createInsertSendGridSelection(0)),
         QStringLiteral("Insert Send for Zone 3") + NOTE},
        {Keep(SM().zoneChannelBackend(2)->createInsertReturnGridSelection(0)), QStringLiteral("Insert Return for Zone 3")},
    };
    for (sTitle const& t : titles)
        EXPECT_EQ(t.picker->title(), t.title);

    // Zones 5/6 paired: both halves name the pair.
    PairZones(4);
    EXPECT_EQ(Keep(SM().zoneChannelBackend(5)->createInsertSendGridSelection(0))->title(),
              QStringLiteral("Insert Send for Zone 5/6 Right") + NOTE);
    EXPECT_EQ(Keep(SM().zoneChannelBackend(4)->createInsertSendGridSelection(0))->title(),
              QStringLiteral("Insert Send for Zone 5/6 Left") + NOTE);
    cGridSelectionTabsBackend* zoneReturn = Keep(SM().zoneChannelBackend(4)->createInsertReturnGridSelection(0));
    EXPECT_EQ(zoneReturn->title(), QStringLiteral("Insert Return for Zone 5/6"));
    EXPECT_EQ(zoneReturn->gridType(), 1);
}

// On a ZRX-16 (no Mirobus port): the pickers open where the insert's patch is.
TEST_F(cInsertPickerTest, PickersOpenOnTheTabOfTheCurrentPatchWithItsCellHighlighted)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    ASSERT_EQ(SM().tavlexStatusBackendUnit(), nullptr);
    cInputChannelBackend* strip = Strip(1);
    PatchOnUnit(IO_PORT, {{4, Src(AUDIO_SOURCE_INPUT_INSERT_SEND_A, 1)}});
    PatchOnUnit(RETURN_A, {{1, Src(AUDIO_SOURCE_IO_PORT_INPUT, 6)}});
    PatchOnUnit(RETURN_B, {{1, Src(AUDIO_SOURCE_ZONE_INSERT_SEND, 0)}});

    cGridSelectionTabsBackend* send = Keep(strip->createInsertSendGridSelection(0));
    EXPECT_EQ(TabTitles(send), QStringList({"Local Outputs", "I/O Port Outputs"}));
    EXPECT_EQ(send->initialTab(), 1);
    EXPECT_FALSE(send->topLevelChoiceActive());
    ASSERT_EQ(Highlighted(send).size(), 1);
    EXPECT_EQ(Highlighted(send).first(), Cell(send, IO_PORT, 4));
    EXPECT_EQ(Cell(send, IO_PORT, 4)->text(), QStringLiteral("5"));   // its own send: no mark

    struct sReturn {
        int insert;
        QStringList tabs;
        int initialTab;
        bool unassignedActive;
        int highlightedType, highlightedChannel;   // -1: none
    } const returns[] = {
        {0, {"Local Inputs", "I/O Port Inputs"}, 1, false, AUDIO_SOURCE_IO_PORT_INPUT, 6},
        {1, {"Local Inputs", "I/O Port Inputs"}, 0, false, -1, -1},   // fed by a source it does not offer
    };
    for (sReturn const& r : returns) {
        SCOPED_TRACE(r.insert);
        cGridSelectionTabsBackend* picker = Keep(strip->createInsertReturnGridSelection(r.insert));
        EXPECT_EQ(TabTitles(picker), r.tabs);
        EXPECT_EQ(picker->initialTab(), r.initialTab);
        EXPECT_EQ(picker->topLevelChoiceActive(), r.unassignedActive);
        QList<cGridSelectionBackendItem*> const lit = Highlighted(picker);
        if (r.highlightedType < 0)
            EXPECT_TRUE(lit.isEmpty());
        else
            EXPECT_EQ(lit, QList<cGridSelectionBackendItem*>{Cell(picker, r.highlightedType, r.highlightedChannel)});
    }
    // A source the return picker does not offer is named as the patch grid names it.
    EXPECT_EQ(strip->insertBReturnLabel(), QStringLiteral("Zone 1 Insert Send"));
    ExpectShapes(Keep(strip->createInsertReturnGridSelection(0)),
                 {{"Local Inputs", 4, 50, 30, 8, "1", "8"}, {"I/O Port Inputs", 16, 37, 25, 128, "1", "128"}});
}

// Destinations fed by something else are marked, missing ones dimmed; a choice of either asks
// first, and the marks follow the unit while the picker is open.
TEST_F(cInsertPickerTest, SendCellsMarkDestinationsFedElsewhereOrMissingAndAskBeforeTakingThem)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cInputChannelBackend* strip = Strip(0);
    cChannelStatusBackend* status = SM().ChannelStatusBackend();
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(SM().zoneChannelBackend(0)->numberOfXOvers(), 0);
    int const beyond = SM().numberOfZones();   // the first mix that is no zone now
    ASSERT_LT(beyond, 16);
    PatchOnUnit(LOCAL, {{1, Src(AUDIO_SOURCE_ZONE_INSERT_SEND, 5)},      // another zone's insert send
                        {3, Src(AUDIO_SOURCE_ZONE_XOVER_OUTPUT, 1)},     // zone 1's way 2, and it has none
                        {4, Src(AUDIO_SOURCE_ZONE_OUTPUT, beyond)},      // a mix that is no zone
                        {5, Src(AUDIO_SOURCE_INPUT_INSERT_SEND_B, 0)}}); // this input's other insert
    // The unit's slot has no card: its outputs are missing.
    PatchOnUnit(IO_PORT, {{7, Src(AUDIO_SOURCE_ZONE_INSERT_SEND, 5)}});
    EXPECT_FALSE(status->OutputChannelPresent(cChannelMapperBase::IO_PORT_OUTPUT_PATCH, 6));

    cGridSelectionTabsBackend* picker = Keep(strip->createInsertSendGridSelection(0));
    QString const elsewhere = QStringLiteral("Local Output 2 currently assigned to Zone 6 Insert Send");
    QString const otherInsert = QStringLiteral("Local Output 6 currently assigned to Input 1 Insert B Send");
    QString const missingAndTaken = QStringLiteral("I/O Port Output 8 currently assigned to Zone 6 Insert Send");
    struct sCell {
        int type, index;
        QString text;
        bool dimmed;
        QString hover;
        QString confirmation;
    } const cells[] = {
        {LOCAL, 0, "1", false, "", ""},
        {LOCAL, 1, "2*", false, elsewhere,
         "\nWARNING!\n\nThis will remove existing assignment!\n" + elsewhere + "\n\n\nApply changes anyway?"},
        {LOCAL, 3, "4", false, "", ""},
        {LOCAL, 4, "5", false, "", ""},
        {LOCAL, 5, "6*", false, otherInsert,
         "\nWARNING!\n\nThis will remove existing assignment!\n" + otherInsert + "\n\n\nApply changes anyway?"},
        {IO_PORT, 6, "7", true, "I/O Port Output 7: Unavailable",
         "\nWARNING!\n\nChannel unavailable:\n\nI/O Port Output 7\n\n\nApply changes anyway?"},
        {IO_PORT, 7, "8*", true, "I/O Port Output 8: Unavailable\n" + missingAndTaken,
         "\nWARNING!\n\nThis will remove existing assignment!\n" + missingAndTaken +
             "\n\nChannel unavailable:\n\nI/O Port Output 8\n\n\nApply changes anyway?"},
    };
    for (sCell const& c : cells) {
        SCOPED_TRACE(c.text.toStdString());
        cGridSelectionBackendItem* cell = Cell(picker, c.type, c.index);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(), c.text);
        EXPECT_EQ(cell->dimmedText(), c.dimmed);
        EXPECT_EQ(cell->hoveredInfoString(), c.hover);
        EXPECT_EQ(strip->shouldConfirmGridItemChosen(1, c.type, c.index), c.confirmation);
    }
    EXPECT_EQ(strip->shouldConfirmGridItemChosen(1, -1, -1), QString());

    // Patched by another client while the picker is open: the picker is asked to refresh
    // (once, coalesced), and each cell then reads the unit's table as it stands.
    QSignalSpy refresh(picker, &cGridSelectionTabsBackend::updateGridItems);
    PatchOnUnit(LOCAL, {{0, Src(AUDIO_SOURCE_LOCAL_INPUT, 3)}, {1, None()}});
    ASSERT_TRUE(WaitFor([&] { return refresh.count() > 0; }, 5000));
    for (int k = 0; k < 2; ++k)
        strip->updateGridItem(Cell(picker, LOCAL, k), 1);
    EXPECT_EQ(Cell(picker, LOCAL, 0)->text(), QStringLiteral("1*"));
    EXPECT_EQ(Cell(picker, LOCAL, 0)->hoveredInfoString(),
              QStringLiteral("Local Output 1 currently assigned to Local Input 4"));
    EXPECT_EQ(Cell(picker, LOCAL, 1)->text(), QStringLiteral("2"));
    EXPECT_EQ(Cell(picker, LOCAL, 1)->hoveredInfoString(), QString());
    strip->updateGridItem(nullptr, 1);   // the popup's position past the last cell
    strip->updateGridItem(picker, 2);    // not a cell
}

TEST_F(cInsertPickerTest, ReturnCellsOfMissingPortInputsAreDimmedAndFollowTheStatus)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_64_BRINDLET));
    ASSERT_NE(SM().ChannelStatusBackend(), nullptr);
    // A MADI card carries the port's first 64 inputs; the unit's expander link has no devices.
    ASSERT_TRUE(nPortBCardReports::SlotReportsCard(SM(), 42));

    cZoneChannelBackend* zone = SM().zoneChannelBackend(1);
    cGridSelectionTabsBackend* picker = Keep(zone->createInsertReturnGridSelection(0));
    EXPECT_TRUE(Cell(picker, AUDIO_SOURCE_IO_PORT_INPUT, 64)->dimmedText());
    EXPECT_EQ(Cell(picker, AUDIO_SOURCE_IO_PORT_INPUT, 64)->hoveredInfoString(),
              QStringLiteral("I/O Port Input 65: Unavailable"));
    EXPECT_EQ(Cell(picker, AUDIO_SOURCE_MIROBUS_INPUT, 0)->hoveredInfoString(),
              QStringLiteral("Mirobus Input 1: Unavailable"));
    EXPECT_FALSE(Cell(picker, AUDIO_SOURCE_LOCAL_INPUT, 0)->dimmedText());
    EXPECT_FALSE(Cell(picker, AUDIO_SOURCE_IO_PORT_INPUT, 63)->dimmedText());

    QSignalSpy refresh(picker, &cGridSelectionTabsBackend::updateGridItems);
    ASSERT_TRUE(nPortBCardReports::SlotReportsCard(SM(), 37));
    ASSERT_TRUE(refresh.count() > 0 || refresh.wait(5000));
    zone->updateGridItem(Cell(picker, AUDIO_SOURCE_IO_PORT_INPUT, 64), 1);
    EXPECT_FALSE(Cell(picker, AUDIO_SOURCE_IO_PORT_INPUT, 64)->dimmedText());
    EXPECT_EQ(Cell(picker, AUDIO_SOURCE_IO_PORT_INPUT, 64)->hoveredInfoString(), QString());

    // The zone words a confirmation for its send picker only.
    cLogCapture log;
    EXPECT_EQ(zone->shouldConfirmGridItemChosen(1, AUDIO_SOURCE_IO_PORT_INPUT, 2), QString());
    EXPECT_TRUE(log.HasError(QStringLiteral("cZoneChannelBackend::shouldConfirmGridItemChosen Only valid for grid type 0 (1)")));
}

} // namespace

}  // namespace test_insert_pickers
