// What feeds a zone's mix, on a system manager connected to an offline ZRX-64 in this
// process: the picker shows the unit's routing into the zone, tab by tab, with stereo pairs
// as one cell; its changed-only report switches the unit's crosspoints (left halves only);
// and a report the picker never makes changes nothing.
#include "ZoneRoutingUnitFixture.h"

#include "LogCapture.h"

#include "UnitFirmware/Core/Mixing/ExpanderReturnMixer.h"
#include "UnitFirmware/Core/Mixing/MixMixer.h"
#include "UnitFirmware/Core/Mixing/Mixer.h"

#include <memory>

#include <gtest/gtest.h>

namespace test_zone_mix_routing {

namespace
{

constexpr int ZONE = 1;   // zone 2, mono
constexpr int ZONES = 8;

class cZoneMixRoutingTest : public cZoneRoutingUnitFixture
{
protected:
    void SetUp() override
    {
        cZoneRoutingUnitFixture::SetUp();
        // Zones 5/6 a pair, inputs 3/4 a pair.
        ASSERT_TRUE(SetZones(ZONES, {false, false, true}, {}));
        ASSERT_TRUE(JoinInputs(2));
        Settle();
    }
    cZoneChannelBackend& Zone() { return *SM().zoneChannelBackend(ZONE); }
    static bool OnUnit(std::function<bool()> const& read)
    {
        cSyscallMessagesPollLocker lock;
        return read();
    }
    static bool InputOn(int input, int zone)
    {
        cMixer* mixer = UnitObject<cMixer>("Mixer");
        return mixer && OnUnit([&] { return mixer->GetInput(UBYTE(input))->mXPointOn[zone] != 0; });
    }
    static bool ZoneOn(int from, int to)
    {
        cMixMixer* mixer = UnitObject<cMixMixer>("Mix Mixer");
        return mixer && OnUnit([&] { return mixer->GetSendOn(UBYTE(from), UBYTE(to)); });
    }
    static QByteArray On(bool on) { return QByteArray(1, on ? '\1' : '\0'); }
};

TEST_F(cZoneMixRoutingTest, ThePickerShowsWhatTheUnitRoutesIntoTheZone)
{
    SM().inputChannelBackend(2)->setName(QStringLiteral("Choir"));
    SM().zoneChannelBackend(4)->setName(QStringLiteral("Hall"));
    // Made on the unit by another client: input 8 and zone 7 into zone 2.
    ASSERT_TRUE(SendToUnit("Mixer", UWORD(0x5000 + 64 * 7 + ZONE), On(true)));
    ASSERT_TRUE(SendToUnit("Mix Mixer", UWORD(0x5000 + 64 * 6 + ZONE), On(true)));
    ASSERT_TRUE(WaitFor([&] {
        return SM().AssignsHub()->inputToZone(7, ZONE) && SM().AssignsHub()->zoneToZone(6, ZONE) &&
               SM().inputChannelBackend(2)->name() == QStringLiteral("Choir") &&
               SM().zoneChannelBackend(4)->name() == QStringLiteral("Hall");
    }));

    std::unique_ptr<cGridSelectionTabsBackend> picker(Zone().createMixRoutingGridSelection());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), QStringLiteral("Channels routed to %1").arg(Zone().numberedName()));
    EXPECT_EQ(picker->gridType(), 2);
    EXPECT_TRUE(picker->isChangedOnlyMode());
    EXPECT_FALSE(picker->isSingleParamMode());
    EXPECT_FALSE(picker->hasTopLevelChoice());
    EXPECT_FALSE(picker->mayNeedConfirm());
    EXPECT_FALSE(picker->hasValidation());
    QStringList titles;
    for (int t = 0; t < picker->grids()->count(); ++t)
        titles << picker->grids()->at(t)->title();
    QStringList expectedTitles{QStringLiteral("Inputs"), QStringLiteral("Zones")};
    if (SM().hasAEC())
        expectedTitles << QStringLiteral("AEC SR Returns");
    EXPECT_EQ(titles, expectedTitles);

    cGridSelectionBackend* inputs = picker->grids()->at(0);
    cGridSelectionBackend* zones = picker->grids()->at(1);
    EXPECT_EQ(inputs->items()->count(), 64);
    EXPECT_EQ(zones->items()->count(), ZONES);   // the zone itself included
    for (cGridSelectionBackend* grid : {inputs, zones}) {
        EXPECT_EQ(grid->columns(), 8);
        EXPECT_EQ(grid->itemWidth(), 100);
        EXPECT_EQ(grid->itemHeight(), 30);
    }
    struct sCell {
        cGridSelectionBackend* grid;
        int index;
        QString text;
        bool visible, selected;
        int kind;
    };
    sCell const cells[] = {
        {inputs, 2, QStringLiteral("3/4: Choir"), true, false, 0},
        {inputs, 3, QString(), false, false, 0},
        {inputs, 7, QStringLiteral("8: ") + SM().inputChannelBackend(7)->name(), true, true, 0},
        {zones, ZONE, QStringLiteral("2: ") + Zone().name(), true, false, 1},
        {zones, 4, QStringLiteral("5/6: Hall"), true, false, 1},
        {zones, 5, QString(), false, false, 1},
        {zones, 6, QStringLiteral("7: ") + SM().zoneChannelBackend(6)->name(), true, true, 1},
    };
    for (sCell const& c : cells) {
        cGridSelectionBackendItem* cell = c.grid->items()->at(c.index);
        EXPECT_EQ(cell->text(), c.text) << c.index;
        EXPECT_EQ(cell->visible(), c.visible) << c.index;
        EXPECT_EQ(cell->selected(), c.selected) << c.index;
        EXPECT_EQ(cell->initialSelected(), c.selected) << c.index;
        EXPECT_EQ(cell->param1(), c.index);
        EXPECT_EQ(cell->param2(), c.kind);
        EXPECT_FALSE(cell->highlighted());
    }
    EXPECT_TRUE(inputs->items()->at(2)->hasBorderColour());
}

TEST_F(cZoneMixRoutingTest, TheReportSwitchesTheUnitsCrosspointsLeftHalvesOnly)
{
    // Input 3 (the pair's left half), input 10, zone 5 (a pair's left half) and the zone itself.
    Zone().gridItemsChanged(2, {2, 0, 9, 0, 4, 1, ZONE, 1}, {true, true, true, true});
    EXPECT_TRUE(WaitFor([&] { return InputOn(2, ZONE) && InputOn(9, ZONE) && ZoneOn(4, ZONE) && ZoneOn(ZONE, ZONE); }));
    // On the mixer hub: 0x5000 + 64 x 4 + 1 of the zone-to-zone crosspoint.
    cParamHubBoolDriver* zoneFive = SM().MixMixerHub()->BoolDriverForParam(0x5101);
    ASSERT_NE(zoneFive, nullptr);
    EXPECT_TRUE(zoneFive->value());

    // A right half's cell addresses nothing: the unit keeps its own state there.
    ASSERT_TRUE(SendToUnit("Mixer", UWORD(0x5000 + 64 * 2 + ZONE), On(false)));
    ASSERT_TRUE(WaitFor([&] { return !InputOn(2, ZONE); }));
    bool const rightBefore = InputOn(3, ZONE);
    bool const rightZoneBefore = ZoneOn(5, ZONE);   // the unit copies a pair's left half to its right
    // Input 12 goes on the same action tick: once it is on, the rest has been sent.
    Zone().gridItemsChanged(2, {3, 0, 5, 1, 11, 0}, {!rightBefore, !rightZoneBefore, true});
    ASSERT_TRUE(WaitFor([&] { return InputOn(11, ZONE); }));
    Settle();
    EXPECT_EQ(InputOn(3, ZONE), rightBefore);
    EXPECT_FALSE(InputOn(2, ZONE));
    EXPECT_EQ(ZoneOn(5, ZONE), rightZoneBefore);

    // And off again.
    Zone().gridItemsChanged(2, {9, 0, 4, 1}, {false, false});
    EXPECT_TRUE(WaitFor([&] { return !InputOn(9, ZONE) && !ZoneOn(4, ZONE); }));
    EXPECT_TRUE(ZoneOn(ZONE, ZONE));
    // A picker built now shows what the unit holds.
    std::unique_ptr<cGridSelectionTabsBackend> picker(Zone().createMixRoutingGridSelection());
    EXPECT_FALSE(picker->grids()->at(0)->items()->at(9)->selected());
    EXPECT_TRUE(picker->grids()->at(1)->items()->at(ZONE)->selected());
}

TEST_F(cZoneMixRoutingTest, AReportThePickerNeverMakesChangesNothing)
{
    cLogCapture log;
    struct sCase {
        char const* what;
        int gridType;
        QList<int> params;
        QList<bool> states;
    };
    sCase const cases[] = {
        {"nothing changed (OK at once)", 2, {}, {}},
        {"one parameter short", 2, {6, 0, 7}, {true, true}},
        {"an input past the unit's", 2, {64, 0}, {true}},
        {"a zone past the unit's", 2, {70, 1}, {true}},
        {"an expander return the unit lacks", 2, {40, 2}, {true}},
        {"a negative channel", 2, {-1, 0}, {true}},
        {"another picker's grid type", 3, {6, 0}, {true}},
    };
    for (sCase const& c : cases)
        Zone().gridItemsChanged(c.gridType, c.params, c.states);
    int const refusals = log.Errors().size();
    // A good report after them: once it has reached the unit, so would they have.
    Zone().gridItemsChanged(2, {12, 0}, {true});
    ASSERT_TRUE(WaitFor([&] { return InputOn(12, ZONE); }));
    for (int input : {6, 7})
        EXPECT_FALSE(InputOn(input, ZONE)) << input;
    EXPECT_FALSE(ZoneOn(6, ZONE));
    EXPECT_GE(refusals, 5);
}

} // namespace

}  // namespace test_zone_mix_routing
