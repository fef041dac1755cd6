// The automatic mic mixers on an offline ZRX-64 in this process: a picker choice becomes the
// unit's slot table and the unit's table becomes the mixers' inputs, the picker refuses more
// inputs than a mixer has slots (and every choice while the number of mixers is not known),
// changes of the number of mixers are judged destructive as the slots demand, the unit's
// gains become bar heights, and short lists from the unit are dropped.
#include "InputStripUnitFixture.h"
#include "LogCapture.h"

#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/ProcessingPages/AMMBackend.h"
#include "SystemManager/ProcessingPages/AMMInputBackend.h"
#include "SystemManager/ProcessingPages/AMMManagerBackend.h"
#include "SystemManager/ProcessingPages/FilterPEQDriverInterface.h"

#include <QSignalSpy>

#include <memory>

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
