// The echo canceller in an offline unit of each type: the 64- and 32-channel units report the
// echo-cancelling module and build its channels, which answer, keep their settings across a
// rebuild of the unit on the same store and learn their far-end sources from the channel
// mapper; the 16-channel unit has none. The module's own driver is built beside them and
// left unstepped. Nothing ticks the hardware offline, so the commands stay queued and the
// meters stay 0.
#include "OfflineUnitTypeFixture.h"
#include "RecordingNetObject.h"

#include "Common/FileLocations.h"
#include "TWNet/Core/SystemBuilder.h"
#include "UnitFirmware/Core/AudioCoreDM.h"
#include "UnitFirmware/Core/MeteringDriver.h"
#include "UnitFirmware/Core/Processing/AECController.h"
#include "UnitFirmware/Core/Processing/TessunModuleDriver.h"

#include <QFile>
#include <gtest/gtest.h>

namespace test_aec_in_unit {

namespace {

class AECInUnit : public cOfflineUnitTypeFixture
{
protected:
    bool HasModule() const { return GetParam() != nZRXUnitType::ZRX_16_DUNMOLE; }
    cAECController* Controller() const { return mUnit->GetAudioCore()->GetAECController(); }
};

TEST_P(AECInUnit, TheModuleUnitsBuildTwelveChannelsThatKeepTheirSettings)
{
    QFile::remove(cFileLocations::NonVolatileFilePath());
    mUnit = nOfflineUnit::Build(GetParam());
    ASSERT_TRUE(PumpUntilLinked());
    QStringList const names = nOfflineUnit::RegisteredNames();
    for (int c = 1; c <= 12; ++c)
        EXPECT_EQ(names.contains(QStringLiteral("AEC Channel %1").arg(c)), HasModule()) << c;
    EXPECT_EQ(names.contains(QStringLiteral("AEC Ganging")), HasModule());
    if (!HasModule()) {
        EXPECT_EQ(Controller(), nullptr);
        EXPECT_EQ(mUnit->GetTessunModuleDriver(), nullptr);
        return;
    }
    // The module's own driver is there, but nothing steps it: it waits to reset the module.
    cTessunModuleDriver const* module = mUnit->GetTessunModuleDriver();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetState(), cTessunModuleDriver::STATE_RESET);
    EXPECT_EQ(module->GetDeviceCoreTemperature(0), 0.0f);
    ASSERT_NE(Controller(), nullptr);
    EXPECT_EQ(mUnit->GetAudioCore()->GetMeteringDriver()->GetMeterAECDataPointer(), Controller()->GetMeterDataPointer());
    // The ganging object came through its link: the default patch gives no channel an
    // input's insert B send, so every channel keeps its own letter.
    for (UBYTE c = 0; c < 12; ++c)
        EXPECT_EQ(Controller()->GetGangLetter(c), UBYTE('@' + c));
    EXPECT_EQ(Controller()->GetQueue(0).size(), 60u);
    EXPECT_EQ(Controller()->GetQueue(1).size(), 60u);

    cRecordingNetObject page("Page", 8);
    UWORD const channel = gRegistryRouter->FindHandle("AEC Channel 4");
    ASSERT_NE(channel, INVALID_HANDLE);
    QByteArray const trim = QByteArray::fromHex("8400");
    page.Send(LOCAL_CONNECTION_ID, channel, PARAMETER_BASE + 1, trim);
    page.Send(LOCAL_CONNECTION_ID, channel, PARAMETER_BASE + 1, trim);
    Pump();
    EXPECT_EQ(Controller()->GetQueue(0).size(), 60u) << "one entry per channel and command";
    EXPECT_EQ(Controller()->GetChannel(3)->GetValue(1), 1024);

    nOfflineUnit::TearDown(mUnit);
    mUnit = nOfflineUnit::Build(GetParam());
    ASSERT_TRUE(PumpUntilLinked());
    ASSERT_NE(Controller(), nullptr);
    EXPECT_EQ(Controller()->GetChannel(3)->GetValue(1), 1024);
    for (int i = 0; i < cAECController::METER_WORDS; ++i)
        EXPECT_EQ(Controller()->GetMeterDataPointer()[i], 0u);
}

INSTANTIATE_TEST_SUITE_P(UnitTypes, AECInUnit,
                         testing::Values(nZRXUnitType::ZRX_64_BRINDLET, nZRXUnitType::ZRX_32_TOVEMARK,
                                         nZRXUnitType::ZRX_16_DUNMOLE),
                         UnitTypeCaseName);

} // namespace

}  // namespace test_aec_in_unit
