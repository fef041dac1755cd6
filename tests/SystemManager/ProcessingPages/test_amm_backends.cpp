// The automatic mic mixers on an offline ZRX-64 in this process: a picker choice becomes the
// unit's slot table and the unit's table becomes the mixers' inputs, the picker refuses more
// inputs than a mixer has slots (and every choice while the number of mixers is not known),
// changes of the number of mixers are judged destructive as the slots demand, a new number
// lays the mixers out as the unit will before its table comes, and a choice made in the same
// moment holds on both sides, the unit's gains become bar heights, and short lists from the
// unit are dropped.
#include "InputStripUnitFixture.h"
#include "LogCapture.h"

#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/ProcessingPages/AMMBackend.h"
#include "SystemManager/ProcessingPages/AMMInputBackend.h"
#include "SystemManager/ProcessingPages/AMMManagerBackend.h"
#include "SystemManager/ProcessingPages/FilterPEQDriverInterface.h"

#include <QSignalSpy>

#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace test_amm_backends {

namespace
{

class cAMMTest : public cInputStripUnitFixture
{
protected:
    cAMMManagerBackend* Manager() { return SM().ammManagerBackend(); }
    // The unit's own number of mixers, through a mirror of its object.
    bool SetMixers(int n)
    {
        Manager()->numberOfAMMsDriver()->setValue(UBYTE(n));
        // The new mixers' links are made before anything is asked of them.
        return WaitFor([&] { return mUnitCount->value() == n && Manager()->NumberOfMixers() == n; }, 30000) &&
               WaitForBuilder();
    }
    void Watch()
    {
        cParamHub* unit = Mirror("Automatic Mic Mixer", 605);
        mUnitCount = unit->UBYTEDriverForParam(0x1041);
        mUnitSlots = unit->MultiUBYTEDriverForParam(0x1042, 64);
        ASSERT_TRUE(WaitForBuilder());
    }
    static QList<int> Slots(QList<int> const& table, int first, int count) { return table.mid(first, count); }
    // A slot table of n slots holding the inputs given (slot, input), the rest empty.
    static QList<int> Table(int n, std::vector<std::pair<int, int>> const& held)
    {
        QList<int> table;
        for (int slot = 0; slot < n; ++slot)
            table << 254;
        for (auto const& si : held)
            table[si.first] = si.second;
        return table;
    }

    cParamHubUBYTEDriver* mUnitCount = nullptr;
    cParamHubMultiValDriver* mUnitSlots = nullptr;
};

TEST_F(cAMMTest, PickerChoiceBecomesTheUnitsSlotTableAndComesBackAsTheMixersInputs)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_64_BRINDLET));
    Watch();
    ASSERT_TRUE(SetMixers(8));
    cAMMBackend* third = Manager()->Mixer(2);
    QList<int> const wanted = {4, 8, 254, 254, 254, 254, 254, 254};
    // Made just after the number of mixers changed: the unit's table for the new number may
    // still be on its way, and must not undo the choice.
    third->gridItemsChosen(0, {8, 4});
    EXPECT_TRUE(WaitFor([&] { return Slots(mUnitSlots->value(), 16, 8) == wanted; }, 30000))
        << mUnitSlots->value().size();
    EXPECT_TRUE(WaitFor([&] { return third->inputBackends().size() == 2; }, 30000));
    auto* input5 = static_cast<cAMMInputBackend*>(Manager()->inputBackend(4));
    EXPECT_EQ(input5->ammPresence(), 2);
    EXPECT_EQ(Strip(4)->ammInputBackend(), input5);
    EXPECT_EQ(static_cast<cAMMInputBackend*>(Manager()->inputBackend(5))->ammPresence(), -1);

    // Another client's table is what the mixers then show.
    QByteArray table(64, char(254));
    table[0] = char(9);
    ASSERT_TRUE(SendToUnit("Automatic Mic Mixer", 0x1042, table));
    EXPECT_TRUE(WaitFor([&] { return Manager()->Mixer(0)->inputBackends().size() == 1; }, 10000));
    EXPECT_TRUE(WaitFor([&] { return third->inputBackends().isEmpty(); }, 5000));
    EXPECT_EQ(static_cast<cAMMInputBackend*>(Manager()->inputBackend(9))->ammPresence(), 0);

    // Bypassed: in no mixer, switched off, or in an inactive mixer.
    auto* input10 = static_cast<cAMMInputBackend*>(Manager()->inputBackend(9));
    input10->onDriver()->setValueFromHub(true);
    Manager()->Mixer(0)->bypassDriver()->setValueFromHub(false);
    EXPECT_FALSE(input10->bypassed());
    Manager()->Mixer(0)->bypassDriver()->setValueFromHub(true);
    EXPECT_TRUE(input10->bypassed());
    Manager()->Mixer(0)->bypassDriver()->setValueFromHub(false);
    input10->onDriver()->setValueFromHub(false);
    EXPECT_TRUE(input10->bypassed());
    EXPECT_TRUE(input5->bypassed());
}

TEST_F(cAMMTest, PickerShowsTheMaximumRefusesTooManyAndLocksOtherMixersInputs)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_64_BRINDLET));
    Watch();
    ASSERT_TRUE(SetMixers(8));
    Manager()->Mixer(1)->gridItemsChosen(0, {6});
    ASSERT_TRUE(WaitFor([&] { return Manager()->ammPresence(6) == 1; }, 10000));

    std::unique_ptr<cGridSelectionTabsBackend> picker(Manager()->Mixer(0)->createAssignedInputsGridSelection());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), QStringLiteral("Select Inputs for AMM 1 (Maximum 8)"));
    EXPECT_TRUE(picker->hasValidation());
    auto const* cells = picker->grids()->at(0)->items();
    ASSERT_EQ(cells->count(), 64);
    EXPECT_FALSE(cells->at(6)->selectable());
    EXPECT_TRUE(cells->at(7)->selectable());

    QList<int> nine = {0, 1, 2, 3, 4, 5, 7, 8, 9};
    EXPECT_EQ(Manager()->Mixer(0)->validateGridItemsChosen(0, nine),
              QStringLiteral("Invalid selection: 9 Inputs selected, maximum for current AMM configuration is 8"));
    EXPECT_TRUE(Manager()->Mixer(0)->validateGridItemsChosen(0, nine.mid(0, 8)).isEmpty());

    ASSERT_TRUE(SetMixers(1));
    std::unique_ptr<cGridSelectionTabsBackend> one(Manager()->Mixer(0)->createAssignedInputsGridSelection());
    EXPECT_EQ(one->title(), QStringLiteral("Select Inputs for AMM 1"));
}

TEST_F(cAMMTest, WithoutANumberOfMixersEveryChoiceIsRefusedAndNothingDividesByZero)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_32_TOVEMARK));
    Manager()->numberOfAMMsDriver()->setValueFromHub(0);
    Manager()->InputUpdateReceived();
    EXPECT_EQ(Manager()->SlotsPerMixer(), 0);
    std::unique_ptr<cGridSelectionTabsBackend> picker(Manager()->Mixer(0)->createAssignedInputsGridSelection());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), QStringLiteral("Select Inputs for AMM 1 (Maximum 0)"));
    for (QList<int> const& choice : {QList<int>{}, QList<int>{3}, QList<int>{1, 2, 3}})
        EXPECT_EQ(Manager()->Mixer(0)->validateGridItemsChosen(0, choice),
                  QStringLiteral("Invalid selection: %1 Inputs selected, maximum for current AMM configuration is 0")
                      .arg(choice.size()));
    cLogCapture log;
    Manager()->Mixer(0)->gridItemsChosen(0, {3});
    EXPECT_TRUE(Manager()->Mixer(0)->inputBackends().isEmpty());
    EXPECT_FALSE(Manager()->changeToNumberOfAMMsIsDestructive(4));

    // Indices QML hands in are checked.
    EXPECT_EQ(Manager()->inputBackend(-1), nullptr);
    EXPECT_EQ(Manager()->inputBackend(32), nullptr);
    EXPECT_FALSE(Manager()->changeToNumberOfAMMsIsDestructive(3));
    EXPECT_GE(log.Errors().size(), 4);
}

TEST_F(cAMMTest, ChangesOfTheNumberOfMixersAreDestructiveOnlyWhenInputsWouldNotFit)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_64_BRINDLET));
    Watch();
    ASSERT_TRUE(SetMixers(4));   // 16 slots each
    QList<int> twelve;
    for (int i = 0; i < 12; ++i)
        twelve << i;
    Manager()->Mixer(0)->gridItemsChosen(0, twelve);
    ASSERT_TRUE(WaitFor([&] { return Slots(mUnitSlots->value(), 11, 1) == QList<int>{11}; }, 30000));
    EXPECT_TRUE(Manager()->changeToNumberOfAMMsIsDestructive(8));
    EXPECT_FALSE(Manager()->changeToNumberOfAMMsIsDestructive(2));
    EXPECT_FALSE(Manager()->changeToNumberOfAMMsIsDestructive(4));

    Manager()->Mixer(0)->gridItemsChosen(0, {0, 1});
    Manager()->Mixer(2)->gridItemsChosen(0, {20});
    ASSERT_TRUE(WaitFor([&] { return Manager()->ammPresence(20) == 2 && Manager()->ammPresence(11) == -1; }, 10000));
    EXPECT_FALSE(Manager()->changeToNumberOfAMMsIsDestructive(8));
    EXPECT_TRUE(Manager()->changeToNumberOfAMMsIsDestructive(2));
}

// A new number of mixers, from the unit or from this page, lays the table held out as the
// unit lays its own out (each mixer keeps the positions that still fit): read under the new
// number as it stands, mixers would show other mixers' inputs until the unit's table came,
// and a choice made meanwhile would write those inputs into the wrong mixers.
TEST_F(cAMMTest, ANewNumberOfMixersLaysTheHeldTableOutAsTheUnitWill)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    struct sCase {
        char const* what;
        int from;
        std::vector<std::pair<int, int>> held;   // slot, input
        int to;
        std::vector<std::vector<int>> mixers;     // the inputs each mixer in use then shows
        int chosenMixer;
        QList<int> choice;
        std::vector<std::pair<int, int>> written;   // the table the choice writes
    } const cases[] = {
        {"2 to 4", 2, {{0, 3}, {5, 7}, {8, 9}, {13, 12}}, 4, {{3}, {9}, {}, {}}, 2, {0}, {{0, 3}, {4, 9}, {8, 0}}},
        {"4 to 1", 4, {{1, 2}, {6, 5}, {11, 14}}, 1, {{2}}, 0, {2, 6}, {{1, 2}, {0, 6}}},
        {"1 to 2", 1, {{2, 4}, {9, 1}}, 2, {{4}, {}}, 1, {1}, {{2, 4}, {8, 1}}},
    };
    cLogCapture log;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Manager()->numberOfAMMsDriver()->setValueFromHub(UBYTE(c.from));
        Manager()->SlotTableDriver()->setValueFromHub(Table(16, c.held));
        Manager()->numberOfAMMsDriver()->setValueFromHub(UBYTE(c.to));
        for (int m = 0; m < c.to; ++m) {
            QList<int> shown;
            for (int i = 0; i < 16; ++i)
                if (Manager()->Mixer(m)->HoldsInput(i))
                    shown << i;
            EXPECT_EQ(shown, QList<int>(c.mixers[size_t(m)].begin(), c.mixers[size_t(m)].end())) << "mixer " << m;
        }
        Manager()->Mixer(c.chosenMixer)->gridItemsChosen(0, c.choice);
        EXPECT_EQ(Manager()->SlotTableDriver()->value(), Table(16, c.written));
    }
    EXPECT_TRUE(log.Errors().isEmpty()) << log.Errors().join("\n").toStdString();
}

// A choice made in the same moment as a new number of mixers: both reach the unit on one
// tick, the unit's table for the new number crosses the choice on its way back, and yet the
// unit and the page end with the choice, the other mixers keep their inputs where the unit
// moved them (so the unit does not take them out and put them back, which would reset their
// switches), and a choice of an input another mixer holds moves it instead of writing it
// twice.
TEST_F(cAMMTest, AChoiceMadeWithANewNumberOfMixersHoldsOnTheUnitAndThePage)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_64_BRINDLET));
    Watch();
    cParamHubBoolDriver* unitChair = Mirror("Automatic Mic Mixer", 605)->BoolDriverForParam(0x10C9 + 31);
    ASSERT_TRUE(WaitForBuilder());
    ASSERT_TRUE(SetMixers(2));   // 32 slots each
    // Another client's table: input 31 sits in mixer 1 at position 1, and is a chair.
    QByteArray table(64, char(254));
    table[0] = char(30);
    table[33] = char(31);
    ASSERT_TRUE(SendToUnit("Automatic Mic Mixer", 0x1042, table));
    ASSERT_TRUE(WaitFor([&] { return Manager()->ammPresence(31) == 1 && Manager()->ammPresence(30) == 0; }, 10000));
    ASSERT_TRUE(SendToUnit("Automatic Mic Mixer", 0x10C9 + 31, QByteArray(1, char(1))));
    ASSERT_TRUE(WaitFor([&] { return unitChair->value(); }, 10000));

    Manager()->numberOfAMMsDriver()->setValue(8);
    // Before the unit has answered: mixer 1's input is where the unit will put it (slot 9),
    // not in mixer 4, which slot 33 belongs to under eight mixers.
    EXPECT_TRUE(Manager()->Mixer(1)->HoldsInput(31));
    EXPECT_TRUE(Manager()->Mixer(4)->inputBackends().isEmpty());
    Manager()->Mixer(7)->gridItemsChosen(0, {8, 4});

    QList<int> wanted = Table(64, {{0, 30}, {9, 31}, {56, 4}, {57, 8}});
    EXPECT_TRUE(WaitFor([&] { return mUnitSlots->value() == wanted; }, 30000)) << mUnitSlots->value().size();
    EXPECT_TRUE(WaitFor([&] { return Manager()->SlotTableDriver()->value() == wanted; }, 30000));
    EXPECT_EQ(Manager()->Mixer(7)->inputBackends().size(), 2);
    EXPECT_EQ(Manager()->ammPresence(31), 1);
    EXPECT_TRUE(unitChair->value());

    // An input of mixer 1 chosen for mixer 0 (a picker opened before it was taken) moves.
    Manager()->Mixer(0)->gridItemsChosen(0, {30, 31});
    EXPECT_FALSE(Manager()->Mixer(1)->HoldsInput(31));
    wanted[1] = 31;
    wanted[9] = 254;
    EXPECT_TRUE(WaitFor([&] { return mUnitSlots->value() == wanted; }, 30000));
    EXPECT_TRUE(WaitFor([&] { return Manager()->SlotTableDriver()->value() == wanted; }, 30000));
}

TEST_F(cAMMTest, UnitGainsBecomeBarHeightsAndShortListsAreDropped)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    auto input = [this](int i) { return static_cast<cAMMInputBackend*>(Manager()->inputBackend(i)); };
    EXPECT_NEAR(input(0)->outputGainZeroToOne(), 6.0f / 7.0f, 1e-6);
    QList<int> gains;
    for (int i = 0; i < 16; ++i)
        gains << 0;
    gains[1] = -80 * 256;
    gains[2] = 12 * 256;
    gains[3] = -30 * 256;
    Manager()->OutputGainDriver()->setValueFromHub(gains);
    EXPECT_NEAR(input(0)->outputGainZeroToOne(), 0.857f, 1e-3);
    EXPECT_FLOAT_EQ(input(1)->outputGainZeroToOne(), 0.0f);
    EXPECT_FLOAT_EQ(input(2)->outputGainZeroToOne(), 1.0f);
    EXPECT_NEAR(input(3)->outputGainZeroToOne(), 30.0f / 70.0f, 1e-6);

    cLogCapture log;
    Manager()->OutputGainDriver()->setValueFromHub({0, 0, 0});
    EXPECT_FLOAT_EQ(input(2)->outputGainZeroToOne(), 1.0f);
    EXPECT_TRUE(log.HasError(QStringLiteral("3 output gains for 16 inputs")));

    Manager()->numberOfAMMsDriver()->setValueFromHub(2);
    Manager()->SlotTableDriver()->setValueFromHub({1, 2});
    EXPECT_EQ(Manager()->ammPresence(1), -1);
    EXPECT_TRUE(log.HasError(QStringLiteral("slot table of 2 entries")));
    // Slots holding no input of the unit are empty.
    QList<int> table;
    for (int i = 0; i < 16; ++i)
        table << 254;
    table[0] = 3;
    table[1] = 40;
    table[8] = 5;
    Manager()->SlotTableDriver()->setValueFromHub(table);
    EXPECT_EQ(Manager()->ammPresence(3), 0);
    EXPECT_EQ(Manager()->ammPresence(5), 1);
    EXPECT_EQ(Manager()->Mixer(0)->inputBackends().size(), 1);

    // The filter view: band 0 the high-pass, any other band the low-pass.
    cFilterPEQDriverInterface* filter = Manager()->Filter();
    filter->SetBandFreq(0, 12000);
    filter->SetBandFreq(1, 50000);
    EXPECT_EQ(Manager()->hpfDriver()->networkValue(), 12000);
    EXPECT_EQ(filter->GetFreq(1), 50000);
    EXPECT_EQ(filter->GetType(0), 10);
    EXPECT_EQ(filter->GetType(1), 4);
    EXPECT_EQ(filter->GetFreqMin(0), 10699);
    EXPECT_EQ(filter->GetFreqMax(1), 56622);

    // What the unit sends for either filter reaches the graph as that band's frequency.
    QSignalSpy moved(filter, &cPEQDriverInterface::FreqChanged);
    Manager()->lpfDriver()->setValueFromHub(48000);
    Manager()->hpfDriver()->setValueFromHub(14000);
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(moved.at(0).at(0).toUInt(), 1u);
    EXPECT_EQ(moved.at(0).at(1).value<UWORD>(), 48000);
    EXPECT_EQ(moved.at(1).at(0).toUInt(), 0u);
    EXPECT_EQ(moved.at(1).at(1).value<UWORD>(), 14000);
}

} // namespace

}  // namespace test_amm_backends
