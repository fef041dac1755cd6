// The chromatic meter editor against an offline unit in this process: a colour choice reaches
// the unit as three bytes, a reset brings the unit's defaults back to every threshold, the
// live colour is linked only while asked for, and short colours are dropped.
#include "InputStripUnitFixture.h"
#include "LogCapture.h"

#include "SystemManager/ProcessingPages/ChromaticMeterBackend.h"

#include <gtest/gtest.h>

namespace test_chromatic_meter_backend {

namespace
{

using cChromaticMeterTest = cInputStripUnitFixture;

// The cast is unchecked, so it relies on steps() holding step backends only; i has to be 0 to 4
// for the five steps the first test counts.
cChromaticMeterStepBackend* Step(cChromaticMeterBackend* b, int i)
{
    return static_cast<cChromaticMeterStepBackend*>(b->steps().at(i));
}

TEST_F(cChromaticMeterTest, ColourChoiceAndResetReachTheUnit)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cChromaticMeterBackend* meter = SM().chromaticMeterBackend();
    ASSERT_TRUE(meter);
    ASSERT_EQ(meter->steps().size(), 5);
    EXPECT_EQ(Step(meter, 4)->label(), QStringLiteral("Active 'Open Mic'"));
    // The mirror is the test's own link to the unit's object, so the checks on it see what the
    // unit reports and not just what the editor's drivers were set to.
    cParamHub* unit = Mirror("Chromatic Meter", 16);
    cParamHubMultiValDriver* colour2 = unit->MultiUBYTEDriverForParam(0x1007, 3);
    cParamHubCCDriver* threshold0 = unit->CCDriverForParam(0x1000, 0, 65535, false, false);
    ASSERT_TRUE(WaitForBuilder());
    ASSERT_TRUE(WaitFor([meter] { return meter->UnitObjectFound(); }, 10000));

    // Index 5 of the colour map is (0, 210, 0), which has to arrive as the three bytes of
    // parameter 0x1007.
    Step(meter, 2)->setMappedColour(5);
    EXPECT_TRUE(WaitFor([&] { return colour2->value() == QList<int>({0, 210, 0}); }, 10000));
    EXPECT_EQ(Step(meter, 2)->mappedColour(), 5);
    EXPECT_EQ(Step(meter, 2)->rgbColour(), QColor(0, 210, 0));

    // Both values differ from the defaults below (31232 for step 0, 17920 for step 3), so the
    // reset has something to undo.
    Step(meter, 0)->levelDriver()->setValueUWORD(30000);
    Step(meter, 3)->levelDriver()->setValueUWORD(20000);
    // The reset waits until the unit has taken the edit; otherwise the two could overlap.
    ASSERT_TRUE(WaitFor([&] { return threshold0->networkValue() == 30000; }, 10000));
    meter->reset();
    // Each default is an offset below 0x8000 in steps of 256: the first is 32768 - 1536 = 31232,
    // the last 32768 - 17408 = 15360.
    UWORD const defaults[5] = {0x8000 - 6 * 256, 0x8000 - 15 * 256, 0x8000 - 38 * 256, 0x8000 - 58 * 256,
                               0x8000 - 68 * 256};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(WaitFor([&] { return Step(meter, i)->levelDriver()->networkValue() == defaults[i]; }, 10000)) << i;
    EXPECT_TRUE(WaitFor([&] { return Step(meter, 2)->mappedColour() == 5; }, 5000));   // #00D200 is a default too
    EXPECT_TRUE(WaitFor([&] { return Step(meter, 0)->mappedColour() == 2; }, 5000));   // #FF6600
}

TEST_F(cChromaticMeterTest, LiveColourIsLinkedOnlyWhileAskedForAndShortColoursAreDropped)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    cChromaticMeterBackend* meter = SM().chromaticMeterBackend();
    EXPECT_FALSE(meter->currentStatusUpdatesActive());
    EXPECT_EQ(meter->currentStatus(), QColor(Qt::black));
    // Asking for updates creates the driver for 0x100F in the hub; before that the status reads
    // black.
    meter->setCurrentStatusUpdatesActive(true);
    EXPECT_TRUE(meter->currentStatusUpdatesActive());
    EXPECT_EQ(meter->Hub()->KindOfParam(0x100F), int(cParamHub::DRIVER_TYPE_MULTIVAL));
    auto* live = static_cast<cParamHubMultiValDriver*>(meter->Hub()->DriverOfParam(0x100F));
    // The value is fed in as if it had come from the hub, so no wait is needed.
    live->setValueFromHub({10, 20, 30});
    EXPECT_EQ(meter->currentStatus(), QColor(10, 20, 30));
    cLogCapture log;
    // Two bytes make no colour, so the last complete one stays.
    live->setValueFromHub({10, 20});
    EXPECT_EQ(meter->currentStatus(), QColor(10, 20, 30));
    // This takes the driver out of the hub again, so live is not used from here on.
    meter->setCurrentStatusUpdatesActive(false);
    EXPECT_FALSE(meter->currentStatusUpdatesActive());
    EXPECT_EQ(meter->Hub()->KindOfParam(0x100F), int(cParamHub::DRIVER_TYPE_NONE));
    EXPECT_EQ(meter->currentStatus(), QColor(Qt::black));

    cChromaticMeterStepBackend* step = Step(meter, 1);
    step->ColourDriver()->setValueFromHub({0xD2, 0x9F, 0x00});
    EXPECT_EQ(step->mappedColour(), 3);
    step->ColourDriver()->setValueFromHub({0x12});
    EXPECT_EQ(step->mappedColour(), 3);
    EXPECT_EQ(step->rgbColour(), QColor(0xD2, 0x9F, 0x00));
    // A colour outside the map reads as index -1, yet its RGB value is still shown.
    step->ColourDriver()->setValueFromHub({1, 2, 3});
    EXPECT_EQ(step->mappedColour(), -1);
    EXPECT_EQ(step->rgbColour(), QColor(1, 2, 3));
    // Neither 10 nor -1 is an index in the map, so the driver keeps its bytes.
    step->setMappedColour(10);
    step->setMappedColour(-1);
    EXPECT_EQ(step->ColourDriver()->value(), QList<int>({1, 2, 3}));
    // Four errors are due: the two short colours and the two refused indices. More are allowed, as
    // other code may log too.
    EXPECT_GE(log.Errors().size(), 4);
}

} // namespace

}  // namespace test_chromatic_meter_backend
