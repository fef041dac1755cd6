// The compressors and gate key filters of an offline unit of each type, reached as the
// application reaches them: edits through the intermediates the audio core built, a scene
// record for a zone's compressor (under the unit's recall filter and outright), and the
// settings found again when the unit is built anew over its store (the working state of a
// band-pass transition not).
#include "OfflineUnitTypeFixture.h"
#include "RecordingNetObject.h"

#include "Common/FileLocations.h"
#include "TWNet/Core/RegistryRouter.h"
#include "UnitFirmware/Core/Processing/Compressor.h"
#include "UnitFirmware/Core/Processing/SideChainPEQ.h"

#include <QFile>
#include <gtest/gtest.h>

namespace test_offline_unit_compressors {

namespace {

class OfflineUnitCompressors : public cOfflineUnitTypeFixture
{
protected:
    template <typename T>
    static T* Find(char const* name)
    {
        UWORD const handle = gRegistryRouter->FindHandle(name);
        return handle == INVALID_HANDLE ? nullptr : dynamic_cast<T*>(gRegistryRouter->GetObject(handle));
    }
    void Send(cRecordingNetObject& from, char const* to, UWORD method, QByteArray const& data = QByteArray())
    {
        UWORD const handle = gRegistryRouter->FindHandle(to);
        ASSERT_NE(handle, INVALID_HANDLE) << to;
        from.ClearReceived();
        from.Send(LOCAL_CONNECTION_ID, handle, method, data);
        Pump();
    }
};

QByteArray Word(UWORD w)
{
    QByteArray b(2, '\0');
    b[0] = char(w >> 8);
    b[1] = char(w & 0xFF);
    return b;
}

} // namespace

TEST_P(OfflineUnitCompressors, EditsThroughTheIntermediatesSurviveARebuild)
{
    QFile::remove(cFileLocations::NonVolatileFilePath());
    mUnit = nOfflineUnit::Build(GetParam());
    ASSERT_TRUE(PumpUntilLinked(200));
    cRecordingNetObject page("Page", 64);

    Send(page, "Compressor Input Channel 01 - Intermediate", PARAMETER_BASE + cCompressor::THRESHOLD, Word(0x7000));
    Send(page, "Compressor Input Channel 01 - Intermediate", PARAMETER_BASE + cCompressor::SC_BYPASSED,
         QByteArray(1, '\0'));
    Send(page, "SCF Gate, Input Channel 01 - Intermediate", PARAMETER_BASE + 0, QByteArray(1, '\0'));
    Send(page, "SCF Gate, Input Channel 01 - Intermediate", PARAMETER_BASE + 8, Word(20000));   // band 0
    Send(page, "SCF Gate, Input Channel 01 - Intermediate", PARAMETER_BASE + 1, QByteArray(1, '\1'));
    auto* compressor = Find<cCompressor>("Compressor Input Channel 01");
    auto* filter = Find<cSideChainPEQNetObject>("SCF Gate, Input Channel 01");
    ASSERT_TRUE(compressor && filter);
    EXPECT_EQ(compressor->GetThreshold(), -4096);
    EXPECT_FALSE(compressor->SideChain().IsBypassed());
    EXPECT_EQ(filter->Unit().GetBandFrequency(0), 20000);
    EXPECT_TRUE(filter->Unit().InTransition()) << "band-pass over an active filter";

    // A scene record for a zone's compressor: manual peak, soft knee.
    Send(page, "Compressor, Zone 01", M_ALL_GET_CURRENT_STORE);
    auto const replies = page.ReceivedWithMethod(M_REPLY_OK);
    ASSERT_EQ(replies.size(), 1);
    QByteArray record = replies[0].data;
    ASSERT_EQ(record.size(), cCompressor::STATUS_LENGTH);
    record[1] = 0;
    record[18] = 1;
    auto* zone = Find<cCompressor>("Compressor, Zone 01");
    ASSERT_NE(zone, nullptr);
    // A new unit's recall filter protects every setting: the recall changes nothing; the
    // record set outright does.
    Send(page, "Compressor, Zone 01", M_ALL_SET_CURRENT_STORE_IF_NOT_SAFED, record);
    EXPECT_TRUE(zone->GetRecallFilter());
    EXPECT_EQ(zone->GetCompressType(), 1u);
    Send(page, "Compressor, Zone 01", M_ALL_SET_CURRENT_STORE, record);
    EXPECT_EQ(zone->GetCompressType(), 0u);
    EXPECT_TRUE(zone->GetKnee());

    nOfflineUnit::TearDown(mUnit);
    mUnit = nOfflineUnit::Build(GetParam());
    ASSERT_TRUE(PumpUntilLinked(200));
    compressor = Find<cCompressor>("Compressor Input Channel 01");
    filter = Find<cSideChainPEQNetObject>("SCF Gate, Input Channel 01");
    zone = Find<cCompressor>("Compressor, Zone 01");
    ASSERT_TRUE(compressor && filter && zone);
    EXPECT_EQ(compressor->GetThreshold(), -4096);
    EXPECT_FALSE(compressor->SideChain().IsBypassed());
    EXPECT_EQ(filter->Unit().GetBandFrequency(0), 20000);
    EXPECT_TRUE(filter->Unit().IsBandPass());
    EXPECT_FALSE(filter->Unit().InTransition());
    EXPECT_EQ(zone->GetCompressType(), 0u);
    EXPECT_TRUE(zone->GetKnee());
}

INSTANTIATE_TEST_SUITE_P(UnitTypes, OfflineUnitCompressors,
                         testing::Values(nZRXUnitType::ZRX_64_BRINDLET, nZRXUnitType::ZRX_32_TOVEMARK,
                                         nZRXUnitType::ZRX_16_DUNMOLE),
                         UnitTypeCaseName);

}  // namespace test_offline_unit_compressors
