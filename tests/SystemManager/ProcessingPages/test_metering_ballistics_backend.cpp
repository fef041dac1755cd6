// The metering ballistics backend against an offline unit in this process: its three
// settings travel through the application's metering repeater to the unit's, the peak hold's
// maximum goes as 0, the reset loads the defaults at both repeaters, and the example meter's
// channel follows the picker and falls back to input 1 when its zone goes.
#include "InputStripUnitFixture.h"
#include "OfflineUnit.h"
#include "LogCapture.h"

#include "Common/MeteringRepeater.h"
#include "TWNet/Core/ValueConversions.h"
#include "QtGUIComponents/GridSelectionBackend.h"
#include "SystemManager/MixerPages/ZoneChannelBackend.h"
#include "SystemManager/ProcessingPages/MeteringBallisticsBackend.h"

#include <QSignalSpy>
#include <memory>

#include <gtest/gtest.h>

namespace test_metering_ballistics_backend {

namespace
{

using cMeteringBallisticsTest = cInputStripUnitFixture;

// Each edit is made on the backend's drivers and read back through a separate mirror of the unit's
// repeater, so a passing wait means the word travelled to the unit and was not just stored
// locally.
TEST_F(cMeteringBallisticsTest, SettingsReachTheUnitsRepeaterAndResetLoadsTheDefaults)
{
    ASSERT_TRUE(RunOffline(nZRXUnitType::ZRX_16_DUNMOLE));
    cMeteringBallisticsBackend* backend = SM().meteringBallisticsBackend();
    ASSERT_NE(backend, nullptr);
    cParamHub* unit = Mirror(METERING_REPEATER_UNIT_NAME, cMeteringRepeaterBase::NUMBER_OF_PARAMETERS);
    // The mirror's drivers take the whole word range, so a limited value seen on them comes from
    // the backend's side and not from the mirror.
    cParamHubCCDriver* attack = unit->CCDriverForParam(0x15D3, 0, 65535, false, false);
    cParamHubCCDriver* decay = unit->CCDriverForParam(0x15D4, 0, 65535, false, false);
    cParamHubCCDriver* hold = unit->CCDriverForParam(0x15D5, 0, 65535, false, false);
    ASSERT_TRUE(WaitForBuilder());
    // The edits below wait until the backend has found its repeater.
    ASSERT_TRUE(WaitFor([backend] { return backend->RepeaterFound(); }, 10000));

    // All three words lie inside their controls' ranges, so they must arrive unchanged.
    backend->attackDriver()->setValueUWORD(33000);
    backend->decayDriver()->setValueUWORD(32000);
    backend->peakHoldDriver()->setValueUWORD(200);
    EXPECT_TRUE(WaitFor([attack] { return attack->networkValue() == 33000; }, 10000)) << attack->networkValue();
    EXPECT_TRUE(WaitFor([decay] { return decay->networkValue() == 32000; }, 10000));
    EXPECT_TRUE(WaitFor([hold] { return hold->networkValue() == 200; }, 10000));
    // 0 holds the peak for ever: shown at the top of the control, and what a word above the
    // range becomes.
    backend->peakHoldDriver()->setValueUWORD(0);
    EXPECT_TRUE(WaitFor([hold] { return hold->networkValue() == 0; }, 10000)) << hold->networkValue();
    EXPECT_FLOAT_EQ(backend->peakHoldDriver()->value(), 1.0f);
    // 500 still passes as itself. It also moves the unit off 0, so the 0 awaited after the next
    // edit cannot be the one left from before.
    backend->peakHoldDriver()->setValueUWORD(500);
    EXPECT_TRUE(WaitFor([hold] { return hold->networkValue() == 500; }, 10000)) << hold->networkValue();
    // Too long a hold is not cut to the limit: 600 arrives as 0.
    backend->peakHoldDriver()->setValueUWORD(600);
    EXPECT_TRUE(WaitFor([hold] { return hold->networkValue() == 0; }, 10000)) << hold->networkValue();
    // Clamped to the ranges.
    backend->attackDriver()->setValueUWORD(50000);
    // Read without a wait, because the driver limits the word as it is set: 50000 becomes 43008.
    EXPECT_EQ(backend->attackDriver()->networkValue(), 43008);

    // Decay stands at 32000 and peak hold at 0 here, both different from the defaults 32384 and
    // 25, so the waits below cannot pass on old values.
    backend->reset();
    // The step defaults are gains, so they are converted to the words the drivers carry; the peak
    // hold default is compared as it is.
    EXPECT_TRUE(WaitFor([attack] { return attack->networkValue() == GainToUWORD(DEFAULT_METER_ATTACK_STEP); }, 10000));
    EXPECT_TRUE(WaitFor([decay] { return decay->networkValue() == GainToUWORD(DEFAULT_METER_DECAY_STEP); }, 10000));
    EXPECT_TRUE(WaitFor([hold] { return hold->networkValue() == DEFAULT_METER_PEAK_HOLD; }, 10000));
    EXPECT_TRUE(WaitFor([backend] { return backend->decayDriver()->networkValue() == 32384; }, 10000));
    EXPECT_EQ(backend->peakHoldDriver()->networkValue(), 25);
}

// Channels are chosen by a zero-based number and a kind, 0 for an input and 1 for a zone; the
// picker's items carry the same pair.
TEST_F(cMeteringBallisticsTest, TheExampleChannelFollowsThePickerAndFallsBackToInputOne)
{
    ASSERT_TRUE(RunOffline(nZRXUnitType::ZRX_16_DUNMOLE));
    cMeteringBallisticsBackend* backend = SM().meteringBallisticsBackend();
    EXPECT_EQ(backend->exampleChannelBackend(), SM().inputChannelBackend(0));
    int const zones = SM().numberOfZones();
    // Zone index 3 is used below, so there must be at least four zones.
    ASSERT_GE(zones, 4);

    // The caller owns the selection it is given, hence the unique_ptr.
    std::unique_ptr<cGridSelectionTabsBackend> picker(backend->createMeterSourceSelection());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), QStringLiteral("Select meter source"));
    EXPECT_TRUE(picker->isSingleSelectionMode());
    ASSERT_EQ(picker->grids()->count(), 2);
    cGridSelectionBackend* inputs = picker->grids()->at(0);
    cGridSelectionBackend* zoneTab = picker->grids()->at(1);
    EXPECT_EQ(inputs->title(), QStringLiteral("Inputs"));
    EXPECT_EQ(zoneTab->title(), QStringLiteral("Zones"));
    EXPECT_EQ(inputs->columns(), 8);
    EXPECT_EQ(inputs->itemWidth(), 100);
    EXPECT_EQ(inputs->itemHeight(), 30);
    ASSERT_EQ(inputs->items()->count(), 16);
    ASSERT_EQ(zoneTab->items()->count(), zones);
    // The picker opens with the current example, input 1, already marked.
    EXPECT_TRUE(inputs->items()->at(0)->selected());
    EXPECT_EQ(inputs->items()->at(0)->text(), SM().inputChannelBackend(0)->numberedName());
    EXPECT_EQ(zoneTab->items()->at(3)->param1(), 3);
    EXPECT_EQ(zoneTab->items()->at(3)->param2(), 1);

    QSignalSpy changed(backend, &cMeteringBallisticsBackend::exampleChannelBackendChanged);
    backend->gridItemChosen(0, 3, 1);
    EXPECT_EQ(backend->exampleChannelBackend(), SM().zoneChannelBackend(3));
    backend->gridItemChosen(0, 5, 0);
    EXPECT_EQ(backend->exampleChannelBackend(), SM().inputChannelBackend(5));
    // Each of the three choices differs from the one before, so each signals once. This last one
    // leaves zone 4 as the example for the steps that follow.
    backend->gridItemChosen(0, 3, 1);
    EXPECT_EQ(changed.count(), 3);

    cLogCapture log;
    // 16 is one past the last input index and the zone count one past the last zone; the others
    // are negative. Each is logged once and leaves zone 4 chosen.
    for (auto const& bad : {std::pair<int, int>{16, 0}, {-1, 0}, {zones, 1}, {-3, 1}})
        backend->gridItemChosen(0, bad.first, bad.second);
    EXPECT_EQ(log.ErrorCount(QStringLiteral("no such channel")), 4);
    EXPECT_EQ(backend->exampleChannelBackend(), SM().zoneChannelBackend(3));

    // Fewer zones than the example's: back to input 1. An example input stays.
    QList<bool> const stereo = SM().zonesStereoConfig();
    QList<int> ways = SM().zonesXOverConfig();
    // With two zones left, index 3 no longer exists, which forces the fallback.
    SM().setZonesConfig(2, stereo, ways);
    ASSERT_TRUE(WaitFor([this] { return SM().numberOfZones() == 2 && !SM().isBusy(); }, 60000));
    EXPECT_TRUE(nOfflineUnit::WaitForSettingsAtRest(SM().OfflineUnit()));
    EXPECT_TRUE(WaitFor([&] { return backend->exampleChannelBackend() == SM().inputChannelBackend(0); }, 10000));
    // An input is now the example while the zones go from two to one, so the change of zones must
    // not touch it.
    backend->gridItemChosen(0, 6, 0);
    SM().setZonesConfig(1, stereo, ways);
    ASSERT_TRUE(WaitFor([this] { return SM().numberOfZones() == 1 && !SM().isBusy(); }, 60000));
    EXPECT_TRUE(nOfflineUnit::WaitForSettingsAtRest(SM().OfflineUnit()));
    // Checked only after the unit has settled, so that a wrong fallback would have had time to
    // show.
    EXPECT_EQ(backend->exampleChannelBackend(), SM().inputChannelBackend(6));
}

} // namespace

}  // namespace test_metering_ballistics_backend
