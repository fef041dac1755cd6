// The signal generator backend against an offline unit in this process: its drivers edit the
// unit's generator of the chosen index, and the index moves both the hub and the level meter
// to another generator; indexes the unit does not have are refused.
#include "InputStripUnitFixture.h"
#include "LogCapture.h"

#include "Common/MeteringRepeater.h"
#include "QtGUIComponents/TWNetDrivers/SignalSlotDrivers/QtSignalSlotMeterDriver.h"
#include "SystemManager/ProcessingPages/SignalGeneratorBackend.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace test_signal_generator_backend {

namespace
{

using cSignalGeneratorTest = cInputStripUnitFixture;

// Edits go in through the backend's own drivers and are read back through separate drivers on hubs
// obtained from Mirror, so a check passes only once the value has left the backend. The same edits
// are repeated after the index moves from 0 to 3, then the meter and the refused indexes are
// checked with the index still at 3.
TEST_F(cSignalGeneratorTest, DriversEditTheChosenGeneratorAndItsMeterFollows)
{
    ASSERT_TRUE(Connect(nZRXUnitType::ZRX_16_DUNMOLE));
    ASSERT_TRUE(SendToUnit(METERING_SOURCES_OBJECT_NAME, 0x1000, Byte(0)));
    cSignalGeneratorBackend* generator = SM().signalGeneratorBackend();
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->index(), 0);
    EXPECT_EQ(generator->Hub()->TargetPath(), QStringLiteral("Signal Generator 01"));
    cParamHub* first = Mirror("Signal Generator 01", 4);
    cParamHub* fourth = Mirror("Signal Generator 04", 4);
    cParamHubUBYTEDriver* firstType = first->UBYTEDriverForParam(0x1000);
    cParamHubCCDriver* firstFrequency = first->CCDriverForParam(0x1001, 0, 65535, false, false);
    cParamHubUBYTEDriver* fourthType = fourth->UBYTEDriverForParam(0x1000);
    cParamHubBoolDriver* fourthMute = fourth->BoolDriverForParam(0x1003);
    cParamHubCCDriver* fourthGain = fourth->CCDriverForParam(0x1002, 0, 65535, false, false);
    ASSERT_TRUE(WaitForBuilder());

    generator->signalTypeDriver()->setValue(2);
    generator->frequencyDriver()->setValueUWORD(40000);
    EXPECT_TRUE(WaitFor([firstType] { return firstType->value() == 2; }, 10000));
    EXPECT_TRUE(WaitFor([firstFrequency] { return firstFrequency->networkValue() == 40000; }, 10000));

    QSignalSpy index(generator, &cSignalGeneratorBackend::indexChanged);
    generator->setIndex(3);
    // The repeated call must stay silent: the spy counts one change for two identical requests.
    generator->setIndex(3);
    EXPECT_EQ(index.count(), 1);
    EXPECT_EQ(generator->Hub()->TargetPath(), QStringLiteral("Signal Generator 04"));
    // The hub has just been given a new target path, so the edits wait until the builder is done,
    // as they did for the first generator.
    ASSERT_TRUE(WaitForBuilder());
    generator->signalTypeDriver()->setValue(3);
    // Inverting the current state means the wait below cannot succeed on a value that was already
    // there.
    bool const muted = !fourthMute->value();
    generator->muteDriver()->setValue(muted);
    generator->gainDriver()->setValueUWORD(30000);
    EXPECT_TRUE(WaitFor([fourthType] { return fourthType->value() == 3; }, 10000));
    EXPECT_TRUE(WaitFor([fourthMute, muted] { return fourthMute->value() == muted; }, 10000));
    EXPECT_TRUE(WaitFor([fourthGain] { return fourthGain->networkValue() == 30000; }, 10000));
    // Checked only after the fourth generator's values have arrived; had the type 3 edit also
    // reached the first, this would no longer read 2.
    EXPECT_EQ(firstType->value(), 2);   // the first generator keeps its own
    // The 30000 written above lies inside this range, so it arrives unchanged.
    EXPECT_EQ(generator->gainDriver()->min(), 14336);
    EXPECT_EQ(generator->gainDriver()->max(), 37376);

    // The meter shows the fourth generator's level, not the first's.
    QByteArray block;
    // Slots 0 and 3 carry different levels and the rest a third, so a meter still reading the
    // first generator would show -200 instead of -1000.
    for (int k = 0; k < 8; ++k)
        block += Word(UWORD(SWORD(k == 3 ? -1000 : k == 0 ? -200 : -12288)));
    block += QByteArray(2 * 62, char(0xD0));
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(SendToUnit(METERING_REPEATER_APP_NAME, cMeteringRepeaterBase::METHOD_MONITOR_BLOCK, block));
    cQtSignalSlotMeterDriver* meter = generator->meterDriver();
    EXPECT_TRUE(WaitFor([meter] { return meter->GetGainValue() == -1000; }, 10000)) << meter->GetGainValue();

    cLogCapture log;
    // Each refused index logs one error and emits no signal, so the spy still holds the single
    // move from 0 to 3.
    for (int bad : {8, -1, 100})
        generator->setIndex(bad);
    EXPECT_EQ(generator->index(), 3);
    EXPECT_EQ(index.count(), 1);
    EXPECT_EQ(log.ErrorCount(QStringLiteral("Signal generator")), 3);
}

} // namespace

}  // namespace test_signal_generator_backend
