// A zone's ambient noise compensation backend on an offline unit in this process: nothing exists
// until the zone is first shown, then its drivers edit the unit's compensator and follow
// another client, its meters show the unit's levels, and the metering point's picker and
// choice keep to the unit's channels.
#include "InputStripUnitFixture.h"

#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ProcessingPages/AmbientCompensatorBackend.h"

#include "QtGUIComponents/GridSelectionBackend.h"

#include <QPointer>
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

namespace test_ambient_compensator_backend {

namespace
{

class cAmbientCompensatorTest : public cInputStripUnitFixture
{
protected:
    bool Start()
    {
        if (!RunOffline(nZRXUnitType::ZRX_16_DUNMOLE))
            return false;
        mZone = SM().zoneChannelBackend(1);
        return mZone && mZone->AmbientCompensator();
    }
    cAmbientCompensatorBackend* Anc() const { return mZone->AmbientCompensator(); }

    cZoneChannelBackend* mZone = nullptr;
};

TEST_F(cAmbientCompensatorTest, DriversComeWithTheFirstShowAndEditTheUnitsCompensator)
{
    ASSERT_TRUE(Start());
    cAmbientCompensatorBackend* anc = Anc();
    EXPECT_EQ(mZone->ambientCompensatorBackend(), anc);
    // The connection's walk shows every zone once; a backend of its own starts empty.
    cAmbientCompensatorBackend fresh(SM(), 5);
    EXPECT_EQ(fresh.Hub(), nullptr);
    EXPECT_EQ(fresh.bypassDriver(), nullptr);
    EXPECT_EQ(fresh.ambientMeterDriver(), nullptr);
    EXPECT_TRUE(fresh.ambientPointChannelName().isEmpty());

    anc->becameVisible();
    ASSERT_NE(anc->Hub(), nullptr);
    EXPECT_EQ(anc->Hub()->TargetPath(), QStringLiteral("Ambient Noise Compensator 02"));
    cParamHubCCDriver* gain = anc->ambientGainDriver();
    cQtSignalSlotMeterDriver* meter = anc->ambientMeterDriver();
    ASSERT_NE(gain, nullptr);
    ASSERT_NE(meter, nullptr);
    anc->becameVisible();   // a second show makes nothing new
    mZone->becameVisible(true);
    EXPECT_EQ(anc->ambientGainDriver(), gain);
    EXPECT_EQ(anc->ambientMeterDriver(), meter);
    EXPECT_TRUE(nOfflineUnit::RegisteredNames().contains(QStringLiteral("SM Ambient Comp Hub 2")));
    EXPECT_TRUE(nOfflineUnit::RegisteredNames().contains(QStringLiteral("SM Ambient Comp Gap Meter 2")));

    cParamHub* unit = Mirror("Ambient Noise Compensator 02", 13);
    cParamHubCCDriver* unitGain = unit->CCDriverForParam(0x1002, 0, 65535, false, false);
    cParamHubCCDriver* unitRate = unit->CCDriverForParam(0x1007, 0, 65535, false, false);
    cParamHubCCDriver* unitGapTime = unit->CCDriverForParam(0x1004, 0, 65535, false, false);
    cParamHubUBYTEDriver* unitEnable = unit->UBYTEDriverForParam(0x1008);
    ASSERT_TRUE(WaitForBuilder());
    ASSERT_TRUE(WaitFor([anc] { return anc->ambientGainDriver()->networkValue() != 0; }, 10000));

    anc->ambientGainDriver()->setValueUWORD(36000);
    anc->controlledElementRateDriver()->setValueUWORD(99);   // below its range: the rate's minimum
    anc->gapTimeDriver()->setValueUWORD(100);
    anc->bypassDriver()->setValue(false);
    EXPECT_TRUE(WaitFor([unitGain] { return unitGain->networkValue() == 36000; }, 10000));
    EXPECT_TRUE(WaitFor([unitRate] { return unitRate->networkValue() == 32819; }, 10000)) << unitRate->networkValue();
    EXPECT_TRUE(WaitFor([unitGapTime] { return unitGapTime->networkValue() == 100; }, 10000));
    EXPECT_TRUE(WaitFor([unitEnable] { return unitEnable->value() == 1; }, 10000));

    // Another client's value comes back.
    unitGain->setValueUWORD(30000);
    EXPECT_TRUE(WaitFor([anc] { return anc->ambientGainDriver()->networkValue() == 30000; }, 10000));

    // While it is on, the ambient level the unit passes on reaches the page's meter.
    ASSERT_TRUE(SendToUnit("Ambient Noise Compensator 02", 0x100B, Word(UWORD(SWORD(-3000))) + Word(UWORD(SWORD(-3000)))));
    EXPECT_TRUE(WaitFor([meter] { return meter->GetGainValue() == -3000; }, 10000)) << meter->GetGainValue();
}

// The metering point: a choice of the other kind starts at that kind's first point, one of the
// same kind keeps the point; choices the unit cannot have and other grid types do nothing.
TEST_F(cAmbientCompensatorTest, AChannelOfTheOtherKindResetsTheMeteringPoint)
{
    ASSERT_TRUE(Start());
    cAmbientCompensatorBackend* anc = Anc();
    anc->becameVisible();
    cParamHubUBYTEDriver* type = anc->ambientPointTypeDriver();
    cParamHubUBYTEDriver* index = anc->ambientPointIndexDriver();
    struct sCase {
        int typeBefore, gridType, kind, channel;
        int typeAfter, indexAfter;
    } const cases[] = {
        {2, 0, 1, 3, 11, 3},    // input post PEQ, a zone chosen
        {14, 0, 1, 0, 14, 0},   // zone post fader, another zone
        {18, 0, 0, 5, 1, 5},    // zone point, an input chosen
        {4, 0, 0, 6, 4, 6},     // input post delay, another input
        {4, 1, 1, 2, 4, 9},     // another grid type
        {4, 0, 0, 16, 4, 9},    // beyond the inputs
        {4, 0, 1, 99, 4, 9},    // beyond the zones
        {4, 0, 2, 1, 4, 9},     // no such kind
        {4, 0, 0, -1, 4, 9},
    };
    for (sCase const& c : cases) {
        type->setValue(UBYTE(c.typeBefore));
        index->setValue(9);
        anc->gridItemChosen(c.gridType, c.kind, c.channel);
        EXPECT_EQ(type->value(), c.typeAfter) << c.typeBefore << " " << c.kind << " " << c.channel;
        EXPECT_EQ(index->value(), c.indexAfter) << c.typeBefore << " " << c.kind << " " << c.channel;
    }

    // The tables between the combo and the unit's meter types.
    EXPECT_EQ(anc->inputPointModel(), (QStringList{"I/P Post Trim", "I/P Post PEQ", "I/P Post Delay"}));
    EXPECT_EQ(anc->zonePointModel(), (QStringList{"Zone Post PEQ", "Zone Post Fader", "Zone Post Limiter"}));
    int const inputs[][2] = {{0, 1}, {1, 2}, {2, 4}, {7, 4}};
    for (auto const& p : inputs) {
        EXPECT_EQ(anc->inputPointModelToMeter(p[0]), p[1]);
        EXPECT_EQ(anc->meterToInputPointModel(p[1]), std::min(p[0], 2));
    }
    int const zones[][2] = {{0, 11}, {1, 14}, {2, 18}, {-1, 18}};
    for (auto const& p : zones) {
        EXPECT_EQ(anc->zonePointModelToMeter(p[0]), p[1]);
        EXPECT_EQ(anc->meterToZonePointModel(p[1]), p[0] < 0 ? 2 : p[0]);
    }
    EXPECT_TRUE(anc->isInputPoint(4));
    EXPECT_FALSE(anc->isInputPoint(11));
}

// The picker lists every input and zone with " Left" / " Right" for the halves of a pair and
// opens on the kind of the current point with its channel highlighted.
TEST_F(cAmbientCompensatorTest, ThePickerListsBothHalvesOfAPairAndOpensOnTheCurrentKind)
{
    ASSERT_TRUE(Start());
    SM().InputStereoChanged(1, true);
    cAmbientCompensatorBackend* anc = Anc();
    anc->becameVisible();
    anc->ambientPointTypeDriver()->setValue(14);
    anc->ambientPointIndexDriver()->setValue(0);
    std::unique_ptr<cGridSelectionTabsBackend> picker(anc->createAmbientPointGridSelection());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), QStringLiteral("Select channel for Ambient Level Metering Point"));
    EXPECT_EQ(picker->initialTab(), 1);
    EXPECT_TRUE(picker->isSingleSelectionMode());
    ASSERT_EQ(picker->grids()->count(), 2);
    cGridSelectionBackend* inputs = picker->grids()->at(0);
    ASSERT_EQ(inputs->items()->count(), 16);
    EXPECT_TRUE(inputs->items()->at(2)->text().endsWith(QStringLiteral(" Left")));
    EXPECT_TRUE(inputs->items()->at(3)->text().endsWith(QStringLiteral(" Right")));
    EXPECT_TRUE(inputs->items()->at(3)->visible());
    EXPECT_TRUE(inputs->items()->at(3)->selectable());
    EXPECT_FALSE(inputs->items()->at(0)->highlighted());
    cGridSelectionBackend* zones = picker->grids()->at(1);
    EXPECT_EQ(zones->title(), QStringLiteral("Zones"));
    ASSERT_EQ(zones->items()->count(), SM().numberOfZones());
    EXPECT_TRUE(zones->items()->at(0)->highlighted());
    EXPECT_EQ(zones->items()->at(0)->param1(), 1);
    EXPECT_EQ(anc->ambientPointChannelName(), SM().zoneChannelBackend(0)->numberedName());
}

// Retiring before the first show leaves nothing to retire but the backend itself; retiring
// after it unregisters the hub and the meters at once. (Zone 41: no strip of the unit has it.)
TEST_F(cAmbientCompensatorTest, RetiringBeforeTheFirstShowDeletesOnlyTheBackend)
{
    ASSERT_TRUE(Start());
    auto const deleted = [](QPointer<cAmbientCompensatorBackend> const& anc) {
        return WaitFor([&anc] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return anc.isNull();
        }, 5000);
    };
    QStringList const names = {QStringLiteral("SM Ambient Comp Hub 41"), QStringLiteral("SM Ambient Comp Ambient Meter 41"),
                               QStringLiteral("SM Ambient Comp Gap Meter 41")};
    auto const registered = [&names] {
        QStringList const all = nOfflineUnit::RegisteredNames();
        return int(std::count_if(names.begin(), names.end(), [&all](QString const& n) { return all.contains(n); }));
    };
    int const before = nOfflineUnit::RegisteredCount();
    QPointer<cAmbientCompensatorBackend> anc = new cAmbientCompensatorBackend(SM(), 40);
    anc->UnregisterAndDeleteLater();
    EXPECT_TRUE(deleted(anc));
    EXPECT_EQ(nOfflineUnit::RegisteredCount(), before);

    anc = new cAmbientCompensatorBackend(SM(), 40);
    anc->becameVisible();
    EXPECT_EQ(registered(), 3);
    anc->UnregisterAndDeleteLater();
    EXPECT_EQ(registered(), 0);
    anc->becameVisible();   // retired: nothing comes back
    EXPECT_EQ(registered(), 0);
    EXPECT_TRUE(deleted(anc));
    EXPECT_TRUE(WaitForBuilder());
    EXPECT_EQ(nOfflineUnit::RegisteredCount(), before);
}

} // namespace

}  // namespace test_ambient_compensator_backend
