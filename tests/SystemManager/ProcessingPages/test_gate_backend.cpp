// The gate backend of an input strip on an offline unit in this process: its edits reach the
// unit's gate, side-chain select and side-chain filter objects (the enable inverted as the
// strip's bypass), the key source reads back as a channel's name, a right half of a stereo
// pair links nothing, and meter messages reach its histories only whole.
#include "InputStripUnitFixture.h"
#include "LogCapture.h"

#include "SystemManager/ProcessingPages/GateBackend.h"
#include "SystemManager/ProcessingPages/HistoryMeterDriver.h"
#include "SystemManager/ProcessingPages/SideChainPEQDriverInterface.h"

#include "QtGUIComponents/GridSelectionBackend.h"

#include <QSignalSpy>
#include <memory>

#include <gtest/gtest.h>

namespace test_gate_backend {

namespace
{

using cGateTest = cInputStripUnitFixture;

TEST_F(cGateTest, EditsReachTheUnitsGateKeySourceAndKeyFilter)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cGateBackend* gate = Strip(2)->gateBackend();
    ASSERT_NE(gate, nullptr);
    cParamHub* unitGate = Mirror("Gate Input Channel 03 - Intermediate", 7);
    cParamHubUBYTEDriver* type = unitGate->UBYTEDriverForParam(0x1000);
    cParamHubCCDriver* threshold = unitGate->CCDriverForParam(0x1001, 0, 65535, false, false);
    cParamHubCCDriver* hold = unitGate->CCDriverForParam(0x1003, 0, 65535, false, false);
    cParamHubCCDriver* depth = unitGate->CCDriverForParam(0x1004, 0, 65535, false, false);
    cParamHubBoolDriver* enable = unitGate->BoolDriverForParam(0x1006);
    cParamHub* unitSelect = Mirror("SC Select Gate, Input Channel 03 - Intermediate", 1);
    cParamHubMultiValDriver* key = unitSelect->MultiUBYTEDriverForParam(0x1000, 2);
    cParamHub* unitFilter = Mirror("SCF Gate, Input Channel 03 - Intermediate", 18);
    cParamHubCCDriver* highPass = unitFilter->CCDriverForParam(0x1008, 0, 65535, false, false);
    cParamHubBoolDriver* bandPass = unitFilter->BoolDriverForParam(0x1001);
    cParamHubCCDriver* bandPassFreq = unitFilter->CCDriverForParam(0x1002, 0, 65535, false, false);
    ASSERT_TRUE(WaitForBuilder());

    // The strip's bypass is the unit's enable inverted.
    ASSERT_TRUE(WaitFor([gate, enable] { return gate->bypassDriver()->value() == !enable->value(); }, 5000));
    bool const off = !gate->bypassDriver()->value();
    gate->bypassDriver()->setValue(off);
    gate->typeDriver()->setValue(cGateBackend::DUCKER);
    gate->thresholdDriver()->setValueUWORD(20000);
    gate->holdDriver()->setValueUWORD(1);   // below the range: the bottom, 10 ms
    gate->depthDriver()->setValueUWORD(40000);
    gate->SideChainFilter()->SetBandFreq(0, 15000);
    gate->gridItemChosen(2, 6, 0);
    EXPECT_TRUE(WaitFor([enable, off] { return enable->value() == !off; }, 5000));
    EXPECT_TRUE(WaitFor([type] { return type->value() == 1; }, 5000));
    EXPECT_TRUE(WaitFor([threshold] { return threshold->networkValue() == 20000; }, 5000));
    EXPECT_TRUE(WaitFor([hold] { return hold->networkValue() == 23832; }, 5000));
    EXPECT_TRUE(WaitFor([depth] { return depth->networkValue() == 40000; }, 5000));
    EXPECT_TRUE(WaitFor([highPass] { return highPass->networkValue() == 15000; }, 5000));
    EXPECT_TRUE(WaitFor([key] { return key->value() == QList<int>({0, 6}); }, 5000));

    // Band-pass mode from the strip: band 0 writes the band-pass frequency now.
    static_cast<cParamHubBoolDriver*>(gate->SideChainFilter()->bandPassEnableDriver())->setValue(true);
    gate->SideChainFilter()->SetBandFreq(0, 30000);
    EXPECT_TRUE(WaitFor([bandPass] { return bandPass->value(); }, 5000));
    EXPECT_TRUE(WaitFor([bandPassFreq] { return bandPassFreq->networkValue() == 30000; }, 5000));
    EXPECT_EQ(highPass->networkValue(), 15000);

    // A second client's change reaches the strip.
    depth->setValueUWORD(45000);
    EXPECT_TRUE(WaitFor([gate] { return gate->depthDriver()->networkValue() == 45000; }, 5000));
    Strip(6)->setName(QStringLiteral("Pulpit"));
    EXPECT_TRUE(WaitFor([gate] { return gate->sideChainSourceString() == QStringLiteral("7: Pulpit"); }, 5000))
        << gate->sideChainSourceString().toStdString();
}

TEST_F(cGateTest, KeySourceReadsAsAChannelSelfKeyedOrNothingAndBadPicksAreIgnored)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cLogCapture log;
    cGateBackend* gate = Strip(4)->gateBackend();
    cParamHubMultiValDriver* source = gate->SideChainSourceDriver();
    Strip(9)->setName(QStringLiteral("Choir"));
    struct sCase {
        QList<int> value;
        QString text;
        bool bad;
    };
    QList<sCase> const cases = {
        {{0, 4}, QStringLiteral("Self Keyed"), false},
        {{0, 9}, QStringLiteral("10: Choir"), false},
        {{0, 200}, QString(), true},   // beyond the unit's inputs
        {{1, 4}, QString(), true},     // no zones configured
        {{3, 0}, QString(), true},     // no such kind
        {{0}, QString(), false},       // too short to name anything
    };
    for (sCase const& c : cases) {
        log.Clear();
        source->setValueFromHub(c.value);
        EXPECT_EQ(gate->sideChainSourceString(), c.text) << c.value.size();
        EXPECT_EQ(log.HasError(QStringLiteral("Gate for SideChainSelectDriver received bad data")), c.bad);
    }
    QSignalSpy changed(gate, &cGateBackend::sideChainSourceStringChanged);
    emit SM().anyChannelChangedNameOrStereoStatus();
    EXPECT_EQ(changed.count(), 1);

    source->setValueFromHub({0, 4});
    log.Clear();
    for (auto const& pick : {std::pair<int, int>{16, 0}, {-1, 0}, {0, 1}, {0, 7}, {300, 0}})
        gate->gridItemChosen(2, pick.first, pick.second);
    EXPECT_EQ(source->value(), QList<int>({0, 4}));
    EXPECT_EQ(log.ErrorCount(QStringLiteral("gate key source")), 5);
}

// The right half of a stereo pair links nothing (its left partner's objects serve the pair),
// shows as an invisible empty cell in the picker, and "Self Keyed" writes the gate's own input.
TEST_F(cGateTest, AStereoRightLinksNothingAndThePickerKeepsItsPlace)
{
    mUnitStereoPairs = {2};
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE, [this] { SM().InputStereoChanged(2, true); }));
    cGateBackend* right = Strip(5)->gateBackend();
    cGateBackend* left = Strip(4)->gateBackend();
    right->RecreateLinks();
    EXPECT_FALSE(right->GateHub()->HasTarget());
    EXPECT_FALSE(right->SideChainSelectHub()->HasTarget());
    EXPECT_FALSE(right->SideChainFilterHub()->HasTarget());
    EXPECT_EQ(left->GateHub()->TargetPath(), QStringLiteral("Gate Input Channel 05 - Intermediate"));
    EXPECT_EQ(left->SideChainFilterHub()->TargetPath(), QStringLiteral("SCF Gate, Input Channel 05 - Intermediate"));
    EXPECT_EQ(left->meterGateGRDriver()->netObjectName(), QStringLiteral("SM Input Meter GateGR 05"));

    cGateBackend* gate = Strip(0)->gateBackend();
    gate->SideChainSourceDriver()->setValueFromHub({0, 4});
    std::unique_ptr<cGridSelectionTabsBackend> picker(gate->createSideChainSelectGrid());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), QStringLiteral("Side Chain Source for Input 1 Gate"));
    EXPECT_EQ(picker->gridType(), 2);
    EXPECT_EQ(picker->topLevelChoice(), QStringLiteral("Self Keyed"));
    EXPECT_FALSE(picker->topLevelChoiceActive());
    EXPECT_EQ(picker->topLevelChoiceParam1(), 0);
    EXPECT_EQ(picker->topLevelChoiceParam2(), 0);
    ASSERT_EQ(picker->grids()->count(), 2);
    cGridSelectionBackend* inputs = picker->grids()->at(0);
    ASSERT_EQ(inputs->items()->count(), 16);
    EXPECT_TRUE(inputs->items()->at(4)->highlighted());
    EXPECT_TRUE(inputs->items()->at(4)->text().startsWith(QStringLiteral("5/6: ")));
    EXPECT_FALSE(inputs->items()->at(5)->visible());
    EXPECT_TRUE(inputs->items()->at(5)->text().isEmpty());
    EXPECT_EQ(inputs->items()->at(5)->param1(), 5);
    EXPECT_EQ(picker->grids()->at(1)->title(), QStringLiteral("Zones"));

    cParamHub* unitSelect = Mirror("SC Select Gate, Input Channel 01 - Intermediate", 1);
    cParamHubMultiValDriver* key = unitSelect->MultiUBYTEDriverForParam(0x1000, 2);
    ASSERT_TRUE(WaitForBuilder());
    gate->gridItemChosen(2, picker->topLevelChoiceParam1(), picker->topLevelChoiceParam2());
    EXPECT_TRUE(WaitFor([key] { return key->value() == QList<int>({0, 0}); }, 5000));
    EXPECT_TRUE(WaitFor([gate] { return gate->sideChainSourceString() == QStringLiteral("Self Keyed"); }, 5000));
}

// Meter messages reach the gate's histories through its meters' network objects: a whole
// level is kept, a message too short for one is dropped with an error.
TEST_F(cGateTest, MeterMessagesReachTheHistoryOnlyWhole)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cLogCapture log;
    cHistoryMeterDriver* reduction = Strip(0)->gateBackend()->meterGateGRDriver();
    cHistoryMeterDriver* key = Strip(0)->gateBackend()->meterGateSCDriver();
    ASSERT_EQ(reduction->netObjectName(), QStringLiteral("SM Input Meter GateGR 01"));
    ASSERT_EQ(key->netObjectName(), QStringLiteral("SM Input Meter GateSC 01"));

    // The reduction meter takes levels with ballistics (0x1000), the key meter without
    // (0x1001: level and peak). The unit's own levels arrive meanwhile: the key meter's test
    // level is one it never sends.
    ASSERT_TRUE(SendToUnit("SM Input Meter GateGR 01", 0x1000, Word(UWORD(-2560))));
    ASSERT_TRUE(SendToUnit("SM Input Meter GateGR 01", 0x1000, Byte(0xF6)));
    ASSERT_TRUE(SendToUnit("SM Input Meter GateSC 01", 0x1001, Word(UWORD(-1283)) + Word(UWORD(-1000))));
    ASSERT_TRUE(SendToUnit("SM Input Meter GateSC 01", 0x1001, Word(UWORD(-1291))));
    EXPECT_TRUE(WaitFor([&] { return key->History().contains(-1283); }, 10000));
    EXPECT_TRUE(WaitFor([&] { return log.ErrorCount(QStringLiteral("too short")) >= 2; }, 10000));
    EXPECT_EQ(log.ErrorCount(QStringLiteral("\"SM Input Meter GateGR 01\": message 0x1000 too short")), 1);
    EXPECT_EQ(log.ErrorCount(QStringLiteral("\"SM Input Meter GateSC 01\": message 0x1001 too short")), 1);
    EXPECT_FALSE(key->History().contains(-1291));
}

} // namespace

}  // namespace test_gate_backend
