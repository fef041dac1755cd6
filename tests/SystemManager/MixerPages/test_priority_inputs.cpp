// A zone's priority inputs on a system manager connected to an offline ZRX-64 in this
// process: the picker offers the unit's inputs as the ducker allows them, a choice reaches
// the unit's "Multi Priority Ducker" and comes back as the zone's input, a change made on the
// unit shows in the zone, and a report the picker never makes changes nothing.
#include "ZoneRoutingUnitFixture.h"

#include "LogCapture.h"

#include "SystemManager/MixerPages/GridSelectionPicker.h"
#include "SystemManager/MixerPages/ZonePriorityInputs.h"
#include "UnitFirmware/Core/Mixing/MultiPriorityDucker.h"

#include <QSignalSpy>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace test_priority_inputs {

namespace
{

constexpr int ZONE = 3;

class cPriorityInputsTest : public cZoneRoutingUnitFixture
{
protected:
    cZoneChannelBackend& Zone() { return *SM().zoneChannelBackend(ZONE); }
    static cMultiPriorityDucker* Ducker() { return UnitObject<cMultiPriorityDucker>("Multi Priority Ducker"); }
    static UBYTE UnitPriority(int slot)
    {
        cSyscallMessagesPollLocker lock;
        cMultiPriorityDucker* ducker = Ducker();
        if (!ducker)
            return 0;
        return slot == 0 ? ducker->GetPriority1Input(ZONE) : ducker->GetPriority2Input(ZONE);
    }
    cInputChannelBackend* Shown(int slot) { return slot == 0 ? Zone().priorityInput1() : Zone().priorityInput2(); }
    // Chooses through the picker's report and waits for the unit and the zone to agree.
    bool Choose(int slot, int input)
    {
        Zone().gridItemChosen(cZonePriorityInputs::FIRST_GRID_TYPE + slot, input, input == 255 ? -1 : 0);
        cInputChannelBackend* const expected = input == 255 ? nullptr : SM().inputChannelBackend(input);
        return WaitFor([&] { return UnitPriority(slot) == input && Shown(slot) == expected; });
    }
    static cGridSelectionBackendItem* Cell(cGridSelectionTabsBackend& picker, int index)
    {
        return picker.grids()->at(0)->items()->at(index);
    }
};

TEST_F(cPriorityInputsTest, ThePickerOffersTheInputsAsTheDuckerAllowsThem)
{
    ASSERT_TRUE(JoinInputs(4));   // inputs 5/6
    SM().inputChannelBackend(4)->setName(QStringLiteral("Lectern"));
    ASSERT_TRUE(Choose(1, 9));   // input 10 is the zone's second priority input
    ASSERT_TRUE(Choose(0, 2));

    std::unique_ptr<cGridSelectionTabsBackend> picker(Zone().createPriorityInputGridSelection(0));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), QStringLiteral("Select Priority Input 1 for %1").arg(Zone().numberedName()));
    EXPECT_EQ(picker->gridType(), 2);
    EXPECT_TRUE(picker->isSingleSelectionMode());
    EXPECT_EQ(picker->topLevelChoice(), QStringLiteral("Unassigned"));
    EXPECT_FALSE(picker->topLevelChoiceActive());
    EXPECT_EQ(picker->topLevelChoiceParam1(), 255);
    EXPECT_FALSE(picker->mayNeedConfirm());
    ASSERT_EQ(picker->grids()->count(), 1);
    cGridSelectionBackend* inputs = picker->grids()->at(0);
    EXPECT_EQ(inputs->title(), QStringLiteral("Inputs"));
    EXPECT_EQ(inputs->columns(), 8);
    EXPECT_EQ(inputs->itemWidth(), 100);
    EXPECT_EQ(inputs->itemHeight(), 30);
    ASSERT_EQ(inputs->items()->count(), 64);

    struct sCell {
        int index;
        QString text;
        bool visible, selectable, highlighted;
    };
    QString const name10 = SM().inputChannelBackend(9)->name();
    QString const name3 = SM().inputChannelBackend(2)->name();
    sCell const cells[] = {
        {2, QStringLiteral("3: ") + name3, true, true, true},      // the current choice: highlighted
        {4, QStringLiteral("5/6: Lectern"), true, true, false},    // the pair's left half stands for it
        {5, QString(), false, true, false},                        // its right half cannot be chosen
        {9, QStringLiteral("10: ") + name10, true, false, false},  // the other slot's input
    };
    for (sCell const& c : cells) {
        cGridSelectionBackendItem* cell = Cell(*picker, c.index);
        EXPECT_EQ(cell->text(), c.text) << c.index;
        EXPECT_EQ(cell->visible(), c.visible) << c.index;
        if (c.visible)
            EXPECT_EQ(cell->selectable(), c.selectable) << c.index;
        EXPECT_EQ(cell->highlighted(), c.highlighted) << c.index;
        EXPECT_FALSE(cell->selected()) << c.index;
        EXPECT_EQ(cell->param1(), c.index);
    }
    EXPECT_TRUE(Cell(*picker, 4)->hasBorderColour());

    // The second slot's picker: input 3 is taken, nothing is highlighted but input 10.
    std::unique_ptr<cGridSelectionTabsBackend> second(Zone().createPriorityInputGridSelection(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->gridType(), 3);
    EXPECT_FALSE(Cell(*second, 2)->selectable());
    EXPECT_TRUE(Cell(*second, 9)->highlighted());

    // With no choice the top-level "Unassigned" is the current one.
    ASSERT_TRUE(Choose(0, 255));
    std::unique_ptr<cGridSelectionTabsBackend> none(Zone().createPriorityInputGridSelection(0));
    EXPECT_TRUE(none->topLevelChoiceActive());
    EXPECT_FALSE(Cell(*none, 2)->highlighted());
}

TEST_F(cPriorityInputsTest, AChoiceReachesTheUnitsDuckerAndComesBackAsTheZonesInput)
{
    QSignalSpy first(&Zone(), &cZoneChannelBackend::priorityInput1Changed);
    QSignalSpy second(&Zone(), &cZoneChannelBackend::priorityInput2Changed);
    struct sStep {
        int slot;
        int input;
    };
    sStep const steps[] = {{0, 7}, {1, 12}, {0, 63}, {0, 255}, {1, 255}};
    for (sStep const& s : steps)
        EXPECT_TRUE(Choose(s.slot, s.input)) << "slot " << s.slot << " input " << s.input;
    EXPECT_GE(first.count(), 3);
    EXPECT_GE(second.count(), 2);
    EXPECT_EQ(Zone().priorityInput1(), nullptr);
    EXPECT_EQ(Zone().priorityInput2(), nullptr);
    // Another zone's slots are its own.
    EXPECT_EQ(SM().zoneChannelBackend(ZONE + 1)->priorityInput1(), nullptr);
}

TEST_F(cPriorityInputsTest, AChangeMadeOnTheUnitShowsInTheZone)
{
    QSignalSpy changed(&Zone(), &cZoneChannelBackend::priorityInput2Changed);
    ASSERT_TRUE(SendToUnit("Multi Priority Ducker", UWORD(0x1100 + ZONE), QByteArray(1, char(20))));
    ASSERT_TRUE(WaitFor([&] { return Zone().priorityInput2() == SM().inputChannelBackend(20); }));
    EXPECT_GE(changed.count(), 1);
    ASSERT_TRUE(SendToUnit("Multi Priority Ducker", UWORD(0x1100 + ZONE), QByteArray(1, char(255))));
    EXPECT_TRUE(WaitFor([&] { return Zone().priorityInput2() == nullptr; }));

    // A value the unit's inputs do not reach names no input.
    cParamHubUBYTEDriver* driver = Zone().PriorityInputs()->InputDriver(0);
    ASSERT_NE(driver, nullptr);
    driver->setValueFromHub(64);
    EXPECT_EQ(Zone().priorityInput1(), nullptr);

    cParamHubSWORDDriver* reduction = Zone().priorityInput1MeterGRDriver();
    ASSERT_NE(reduction, nullptr);
    EXPECT_EQ(reduction->min(), -12800);
    EXPECT_EQ(reduction->max(), 0);
    EXPECT_NE(Zone().priorityInput2MeterGRDriver(), reduction);
}

TEST_F(cPriorityInputsTest, AReportThePickerNeverMakesChangesNothing)
{
    ASSERT_TRUE(Choose(0, 5));
    cLogCapture log;
    struct sCall {
        char const* what;
        std::function<void()> call;
    };
    sCall const calls[] = {
        {"an input past the unit's", [&] { Zone().gridItemChosen(2, 64, 0); }},
        {"an input a byte would wrap", [&] { Zone().gridItemChosen(2, 256 + 9, 0); }},
        {"a negative input", [&] { Zone().gridItemChosen(3, -1, 0); }},
        {"a grid type of no slot", [&] { Zone().gridItemChosen(5, 9, 0); }},
    };
    for (sCall const& c : calls)
        c.call();
    int const refusals = log.Errors().size();
    // A good choice after them: once it has reached the unit, so would they have.
    ASSERT_TRUE(Choose(1, 30));
    EXPECT_EQ(UnitPriority(0), 5);
    EXPECT_EQ(Zone().priorityInput1(), SM().inputChannelBackend(5));
    EXPECT_EQ(Zone().createPriorityInputGridSelection(2), nullptr);
    EXPECT_EQ(Zone().createPriorityInputGridSelection(-1), nullptr);
    EXPECT_GE(refusals, 4);
    EXPECT_GE(log.Errors().size(), refusals + 2);
}

} // namespace

}  // namespace test_priority_inputs
